// The framework's live-results session on a free port block: its servers,
// the forwarding from the workstations' TCP channels to the browsers, and
// the administration server.
#include <memory>
#include <string>
#include <vector>

#include "advLiveSession.h"
#include "advSocketServer.h"
#include "liveTestSupport.h"
#include "luaTable.h"

namespace
{
// Runs a session on a block of ports and talks to it from both sides: raw TCP sockets play the
// workstations from m_base to m_base + 3, and websocket browsers connect from m_base + 5 to m_base
// + 9. A record goes from a workstation to its TCP server, over the link to the twin websocket
// server, and on to that server's browsers. Commands from the browser on m_base + 9 ask for the
// status or reset, stop and start the servers. The tests pump until a count, a pointer or a line
// shows that a step has happened.
class LiveSessionTest : public LiveLoopTest
{
protected:
    void TearDown() override
    {
        // The session goes before the base class takes down what it set up, since m_commands and
        // m_lines were handed to the session by pointer.
        m_session.reset();
        LiveLoopTest::TearDown();
    }
    advLiveSession& Open(int flags = advLiveSession::ALL, const wxString& token = "T0k")
    {
        m_session = std::make_unique<advLiveSession>();
        // Set before the opening, so that the servers have the token from their first connection
        // on.
        m_session->SetPeerRules(token, wxArrayString());
        m_opened = m_session->Open("127.0.0.1", m_base, &m_commands, &m_lines, flags);
        // Checked here so that a test's browsers do not connect to a server that is not listening
        // yet.
        for (advWebSocketServer* server : advWebSocketServer::GetServersOf(m_session.get()))
            EXPECT_TRUE(Listening(server));
        return *m_session;
    }
    // The administration browser (on this machine, with the token).
    WsBrowsers::Browser* Administrator(const std::string& token = "T0k")
    {
        // The token travels in the query of the address; m_base + 9 is the administration server.
        return Connected(m_base + 9, "lws_command", "/?token=" + token);
    }
    // The reply to an administration command, parsed.
    bool Ask(WsBrowsers::Browser* browser, const std::string& command, luaTable& reply)
    {
        // Counted before sending: the reply is taken to be the message that raises the count, so
        // nothing else may be sent to this browser meanwhile.
        const size_t before = m_browsers.Count(browser);
        m_browsers.Send(browser, command);
        if (!PumpUntil([&] { return m_browsers.Count(browser) > before; }))
            return false;
        const std::string text = m_browsers.Received(browser).back();
        return reply.ParseJSONBytes(text.data(), text.size());
    }

    std::unique_ptr<advLiveSession> m_session;
    int m_opened = 0;
};

// The name a TCP server gives its loopback address (the system's).
wxString LoopbackName()
{
    // The name depends on the machine's resolver, so the tests compare with what the system gives
    // and not with a fixed text.
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    return address.Hostname();
}

std::vector<wxString> Names(luaTable& reply, const char* list)
{
    std::vector<wxString> names;
    luaTable entries = reply.GetTablePinned(list, false);
    // The lists count from 1. An entry without a name gives an empty string, so it still shows up
    // in a comparison.
    for (int i = 1; i <= entries.GetCount(); ++i)
        names.push_back(entries.GetTableAtPinned(i).GetString("name", ""));
    return names;
}
} // namespace

TEST_F(LiveSessionTest, OpensNineServersAroundTheUnusedFourthPort)
{
    advLiveSession& session = Open();
    EXPECT_EQ(m_opened, 9);
    EXPECT_EQ(session.GetSocketServerCommand()->GetPort(), m_base);
    EXPECT_EQ(session.GetSocketServerBroadcast()->GetPort(), m_base + 1);
    EXPECT_EQ(session.GetSocketServerFlow()->GetPort(), m_base + 2);
    EXPECT_EQ(session.GetSocketServerMsg()->GetPort(), m_base + 3);
    EXPECT_EQ(session.GetSocketServerCommand()->GetName(), "Socket Server Command");
    EXPECT_EQ(session.GetSocketServerMsg()->GetHostName(), LoopbackName());
    EXPECT_TRUE(IsPortFree(m_base + 4));
    EXPECT_NE(session.GetWebSocketServerCommand(), nullptr);
    EXPECT_NE(session.GetWebSocketServerBroadcast(), nullptr);
    EXPECT_NE(session.GetWebSocketServerFlow(), nullptr);
    EXPECT_NE(session.GetWebSocketServerFlowBinary(), nullptr);
    EXPECT_NE(session.GetWebSocketServerAdmin(), nullptr);
    for (int offset : {0, 1, 2, 3, 5, 6, 7, 8, 9})
        EXPECT_FALSE(IsPortFree(m_base + offset)) << offset;
    // The links: P to P+5 (P+9 only without P+5), P+1..P+3 to P+6..P+8.
    EXPECT_EQ(session.GetLinkedPort(session.GetSocketServerCommand()), m_base + 5);
    EXPECT_EQ(session.GetLinkedPort(session.GetSocketServerBroadcast()), m_base + 6);
    EXPECT_EQ(session.GetLinkedPort(session.GetSocketServerFlow()), m_base + 7);
    EXPECT_EQ(session.GetLinkedPort(session.GetSocketServerMsg()), m_base + 8);
    EXPECT_EQ(advLiveSession::GetFirstSession(), &session);

    // A second opening closes every server of the first before it makes new ones.
    // By id: a new server may be made where the old one was in memory.
    const int oldAdmin = session.GetWebSocketServerAdmin()->GetId();
    // The same ports are used again, so the old servers must have let go of them before the new
    // ones bind.
    EXPECT_EQ(session.Open("127.0.0.1", m_base, &m_commands, &m_lines, advLiveSession::ALL), 9);
    for (advWebSocketServer* server : advWebSocketServer::GetServersOf(&session))
    {
        EXPECT_NE(server->GetId(), oldAdmin);
        EXPECT_TRUE(Listening(server));
    }
    // 5 and not 10: the websocket servers of the first opening are no longer registered for the
    // session.
    EXPECT_EQ(advWebSocketServer::GetServersOf(&session).size(), 5u);
    EXPECT_FALSE(HasLine("init failed", advMESSAGE_ERROR));
}

TEST_F(LiveSessionTest, TheFrameworkSessionMakesTheServersOfItsFlags)
{
    advLiveSession& session = Open(advLiveSession::SOCKET_BROADCAST | advLiveSession::WEBSOCKET_BROADCAST);
    EXPECT_EQ(m_opened, 2);
    EXPECT_EQ(session.GetSocketServerCommand(), nullptr);
    EXPECT_NE(session.GetSocketServerBroadcast(), nullptr);
    EXPECT_EQ(session.GetWebSocketServerAdmin(), nullptr);
    EXPECT_EQ(session.GetLinkedPort(session.GetSocketServerBroadcast()), m_base + 6);
    // No flow server was asked for, so the send reports false. The broadcast below reports true
    // although no browser is connected.
    EXPECT_FALSE(session.SendFlowText("{}"));
    EXPECT_TRUE(session.SendBroadcastText("{}"));
}

TEST_F(LiveSessionTest, WhatWorkstationsSendReachesTheBrowsersOfTheTwin)
{
    advLiveSession& session = Open();
    auto* broadcast = Connected(m_base + 6, "lws_broadcast");
    auto* flow = Connected(m_base + 7, "lws_flow");
    auto* binary = Connected(m_base + 8, "lws_flow_binary");
    // Waits until the servers count their browsers, because a message forwarded before that could
    // reach nobody.
    ASSERT_TRUE(PumpUntil([&] {
        return session.GetWebSocketServerBroadcast()->GetNbClients() == 1 &&
               session.GetWebSocketServerFlow()->GetNbClients() == 1 &&
               session.GetWebSocketServerFlowBinary()->GetNbClients() == 1;
    }));
    RawSocket p1 = RawSocket::Connect(m_base + 1);
    RawSocket p2 = RawSocket::Connect(m_base + 2);
    RawSocket p3 = RawSocket::Connect(m_base + 3);
    ASSERT_TRUE(PumpUntil([&] { return session.GetSocketServerMsg()->GetNbClients() == 1; }));
    // Re-serialised: the browsers get the compact JSON of the record.
    ASSERT_TRUE(p1.Send(Message("{ \"key\" : \"<bib_time>\" }")));
    ASSERT_TRUE(p2.Send(Message("{\"key\":\"<rank>\"}")));
    // A binary message of 0 bytes is not forwarded; the next one is.
    ASSERT_TRUE(p3.Send(Frame("")));
    // The length is given because the data holds a zero byte, where a plain C string would end
    // after its first byte.
    ASSERT_TRUE(p3.Send(Frame(std::string("\x01\x00\x02", 3))));
    // The empty message went first on the same connection, so a binary count of 1 holding the
    // three bytes shows that it was dropped and did not hold up the one behind it.
    ASSERT_TRUE(PumpUntil([&] {
        return m_browsers.Count(broadcast) == 1 && m_browsers.Count(flow) == 1 && m_browsers.Count(binary) == 1;
    }));
    EXPECT_EQ(m_browsers.Received(broadcast)[0], "{\"key\":\"<bib_time>\"}");
    EXPECT_EQ(m_browsers.Received(flow)[0], "{\"key\":\"<rank>\"}");
    EXPECT_EQ(m_browsers.Received(binary)[0], std::string("\x01\x00\x02", 3));
    // The frames' output goes to the same servers.
    session.SendBroadcast("{\"from\":\"frame\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(broadcast) == 2; }));
    EXPECT_EQ(m_browsers.Received(broadcast)[1], "{\"from\":\"frame\"}");
}

TEST_F(LiveSessionTest, TheStatusListsEveryServer)
{
    Open();
    auto* administrator = Administrator();
    RawSocket peer = RawSocket::Connect(m_base + 1);
    // The server must have counted the peer before the status is asked, or nb could still read 0.
    ASSERT_TRUE(PumpUntil([&] { return m_session->GetSocketServerBroadcast()->GetNbClients() == 1; }));
    luaTable status(luaTable::kReserve);
    ASSERT_TRUE(Ask(administrator, "{\"key\":\"[connection]\",\"id\":7}", status));
    // The request itself became the reply.
    EXPECT_EQ(status.GetString("key", ""), "[connection]");
    EXPECT_EQ(status.GetInt("id", 0), 7);
    // The list follows the order of the ports. "command" stands twice, for m_base + 5 and for the
    // administration on m_base + 9.
    const std::vector<wxString> webSockets = {"command", "broadcast", "flow", "flow_binary", "command"};
    EXPECT_EQ(Names(status, "web_socket_server"), webSockets);
    const std::vector<wxString> sockets = {"Socket Server Command", "Socket Server Broadcast", "Socket Server Flow",
                                           "Socket Server Msg"};
    EXPECT_EQ(Names(status, "socket_server"), sockets);
    luaTable second = status.GetTablePinned("socket_server", false).GetTableAtPinned(2);
    EXPECT_EQ(second.GetInt("port", 0), m_base + 1);
    // The default of -1 cannot pass for a real count, so a missing field fails the check. The
    // zeros expected of the flow server below need this even more.
    EXPECT_EQ(second.GetInt("nb", -1), 1);
    EXPECT_EQ(second.GetString("hostname", ""), LoopbackName());
    luaTable flow = status.GetTablePinned("web_socket_server", false).GetTableAtPinned(3);
    EXPECT_EQ(flow.GetInt("cb", -1), 0);
    EXPECT_EQ(flow.GetInt("cb_overflow", -1), 0);
    luaTable admin = status.GetTablePinned("web_socket_server", false).GetTableAtPinned(5);
    EXPECT_EQ(admin.GetInt("port", 0), m_base + 9);
    EXPECT_EQ(admin.GetInt("nb", 0), 1);
}

TEST_F(LiveSessionTest, AdministrationNeedsThisMachineAndTheToken)
{
    Open();
    for (const char* token : {"", "wrong"})
    {
        SCOPED_TRACE(token);
        auto* browser = Administrator(token);
        // Cleared in each round, so that the refusal of the empty token cannot stand for that of
        // the wrong one.
        m_lines.lines.clear();
        m_browsers.Send(browser, "{\"key\":\"[stop_sockets]\"}");
        ASSERT_TRUE(PumpUntil([&] { return HasLine(L"refusée", advMESSAGE_WARNING); }));
        EXPECT_NE(m_session->GetSocketServerCommand(), nullptr);
        // The refusal is a line on the session's side; the browser gets no reply.
        EXPECT_EQ(m_browsers.Count(browser), 0u);
    }
    // Without a token in the settings nobody administers.
    m_session.reset();
    advWebSocketServer::StopAll();
    Open(advLiveSession::ALL, "");
    // An empty token equals the empty setting and is still refused.
    auto* browser = Administrator("");
    m_lines.lines.clear();
    m_browsers.Send(browser, "{\"key\":\"[connection]\"}");
    ASSERT_TRUE(PumpUntil([&] { return HasLine(L"refusée", advMESSAGE_WARNING); }));
}

TEST_F(LiveSessionTest, AdministrationResetsStopsAndStartsGroupsOfServers)
{
    advLiveSession& session = Open();
    auto* administrator = Administrator();
    RawSocket workstation = RawSocket::Connect(m_base + 1);
    ASSERT_TRUE(PumpUntil([&] { return session.GetSocketServerBroadcast()->GetNbClients() == 1; }));

    // Reset: the TCP servers keep listening, their clients go.
    m_browsers.Send(administrator, "{\"key\":\"[reset_sockets]\"}");
    ASSERT_TRUE(PumpUntil([&] { return session.GetSocketServerBroadcast()->GetNbClients() == 0; }));
    EXPECT_TRUE(PumpUntil([&] { return workstation.DrainedToEnd(); }));
    RawSocket again = RawSocket::Connect(m_base + 1);
    EXPECT_TRUE(again.IsOk());

    // Stop the sockets: the TCP servers go and the forwarding with them.
    m_browsers.Send(administrator, "{\"key\":\"[stop_sockets]\"}");
    ASSERT_TRUE(PumpUntil([&] { return session.GetSocketServerBroadcast() == nullptr; }));
    // The getter for the broadcast server now gives null, and GetLinkedPort takes a null server
    // and answers 0.
    EXPECT_EQ(session.GetLinkedPort(nullptr), 0);
    EXPECT_FALSE(RawSocket::Connect(m_base + 1).IsOk());

    // Start them again: listening and linked.
    m_browsers.Send(administrator, "{\"key\":\"[start_sockets]\"}");
    ASSERT_TRUE(PumpUntil([&] { return session.GetSocketServerBroadcast() != nullptr; }));
    EXPECT_EQ(session.GetLinkedPort(session.GetSocketServerBroadcast()), m_base + 6);

    // Start the websockets again: the sending connection closes with them.
    advWebSocketServer* oldAdmin = session.GetWebSocketServerAdmin();
    // This command closes the server it came through, so the test waits for the closed connection
    // and not for a reply.
    m_browsers.Send(administrator, "{\"key\":\"[start_websockets]\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.IsClosed(administrator); }));
    ASSERT_TRUE(PumpUntil([&] {
        advWebSocketServer* admin = session.GetWebSocketServerAdmin();
        return admin && admin != oldAdmin && admin->IsListening();
    }));
    // Only the websockets were told to start again; the TCP server must still be linked to its
    // twin.
    EXPECT_EQ(session.GetLinkedPort(session.GetSocketServerBroadcast()), m_base + 6);

    // Stop: every server of the session goes, the administration's too.
    auto* second = Administrator();
    // Sent by a new administrator, because the first one's connection went with the restart of the
    // websockets.
    m_browsers.Send(second, "{\"key\":\"[stop]\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.IsClosed(second); }));
    EXPECT_EQ(advWebSocketServer::GetServersOf(&session).size(), 0u);
    EXPECT_EQ(session.GetSocketServerCommand(), nullptr);
}

TEST_F(LiveSessionTest, DeleteAllClosesEverySession)
{
    // Made with new because DeleteAll deletes it. The fixture's m_session stays empty, so TearDown
    // does not delete the session again.
    auto* first = new advLiveSession();
    // One pair of twins: the TCP flow server on m_base + 2 and the websocket one on m_base + 7,
    // the two ports looked at below.
    first->Open("127.0.0.1", m_base, &m_commands, &m_lines,
                advLiveSession::SOCKET_FLOW | advLiveSession::WEBSOCKET_FLOW);
    EXPECT_EQ(advLiveSession::GetCount(), 1u);
    EXPECT_EQ(advLiveSession::DeleteAll(), 1);
    EXPECT_EQ(advLiveSession::GetFirstSession(), nullptr);
    EXPECT_EQ(advWebSocketServer::GetCount(), 0u);
    // The ports must be free as soon as DeleteAll returns, with no pumping in between.
    EXPECT_TRUE(IsPortFree(m_base + 2));
    EXPECT_TRUE(IsPortFree(m_base + 7));
}

TEST_F(LiveSessionTest, AHostNameIsResolvedForTheWebSocketServers)
{
    // The library binds only addresses: "localhost" must not fail them.
    m_session = std::make_unique<advLiveSession>();
    // Opened directly, since the fixture's Open passes 127.0.0.1. No peer rules are set here, and
    // the broadcast browser below still has to connect.
    EXPECT_EQ(m_session->Open("localhost", m_base, &m_commands, &m_lines, advLiveSession::ALL), 9);
    for (advWebSocketServer* server : advWebSocketServer::GetServersOf(m_session.get()))
        EXPECT_TRUE(Listening(server)) << server->GetPort();
    EXPECT_FALSE(HasLine("init failed", advMESSAGE_ERROR));
    auto* browser = Connected(m_base + 6, "lws_broadcast");
    EXPECT_TRUE(m_browsers.IsConnected(browser));
}
