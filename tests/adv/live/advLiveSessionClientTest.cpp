// The live-session client against a server's ports played by plain loopback
// listeners: its channels, a lost channel and the reconnection timer, and
// the server's commands through the most recent frame.
#include <memory>
#include <string>
#include <vector>

#include "advLiveSessionClient.h"
#include "advSocketClient.h"
#include "liveTestSupport.h"
#include "luaTable.h"
#include "testSupport.h"

namespace
{
// Plays a server's four ports with plain listeners and checks what the client makes, sends and
// answers on them. One slot number ties things together: bit i of the flags, port m_base + i,
// m_listeners[i] and m_peers[i] belong to one channel (0 command, 1 broadcast, 2 flow, 3 message).
// The fixture sets up the listeners before a client opens. The tests act on one end, pump until
// the effect shows, and then look at the client, its timer or the lines in m_lines.
class LiveSessionClientTest : public LiveLoopTest
{
protected:
    void SetUp() override
    {
        LiveLoopTest::SetUp();
        for (int i = 0; i < 4; ++i)
        {
            m_listeners[i] = ListenOn(m_base + i);
            ASSERT_TRUE(m_listeners[i].IsOk());
        }
    }
    void TearDown() override
    {
        // The client goes before the base class takes down what it set up, since m_commands and
        // m_lines were handed to the client by pointer.
        m_client.reset();
        LiveLoopTest::TearDown();
    }
    // The client opened with the flags, each of its channels accepted.
    advLiveSessionClient& Open(int flags)
    {
        m_client = std::make_unique<advLiveSessionClient>();
        m_client->SetReconnectPeriod(advLiveSessionClient::kReconnectMs);
        m_opened = m_client->Open("127.0.0.1", m_base, &m_commands, &m_lines, flags);
        // 7 is 1 + 2 + 4, so slots 0, 1 and 2 are accepted and slot 3 is left alone; 15 adds slot
        // 3.
        for (int i = 0; i < 4; ++i)
            if (flags & (1 << i))
                Accept(i);
        return *m_client;
    }
    void Accept(int offset)
    {
        EXPECT_TRUE(PumpUntil([&] {
            // An attempt that finds no connection gives a socket that is not ok, so the pumping
            // goes on. A later Accept of the same slot replaces the lost peer.
            m_peers[offset] = m_listeners[offset].Accept();
            return m_peers[offset].IsOk();
        }));
    }
    bool HasExactLine(const wxString& text, int type) const
    {
        for (const auto& [t, kind] : m_lines.lines)
            if (t == text && kind == type)
                return true;
        return false;
    }

    RawSocket m_listeners[4];
    RawSocket m_peers[4];
    std::unique_ptr<advLiveSessionClient> m_client;
    int m_opened = 0;
};
} // namespace

TEST_F(LiveSessionClientTest, FlagsSevenMakeTheCommandBroadcastAndFlowChannels)
{
    advLiveSessionClient& client = Open(7);
    EXPECT_EQ(m_opened, 3);
    EXPECT_NE(client.GetSocketClientCommand(), nullptr);
    EXPECT_NE(client.GetSocketClientBroadcast(), nullptr);
    EXPECT_NE(client.GetSocketClientFlow(), nullptr);
    EXPECT_EQ(client.GetSocketClientMsg(), nullptr);
    EXPECT_FALSE(client.SendMsg("x", 1));
    EXPECT_EQ(advLiveSessionClient::GetFirstSession(), &client);
    // An accepted peer does not yet mean that the client has handled its own side of the
    // connection.
    ASSERT_TRUE(PumpUntil([&] { return client.GetSocketClientFlow()->IsConnected(); }));
    // Broadcasts and flows go as socket messages on their own channels.
    EXPECT_TRUE(client.SendBroadcastText("{\"key\":\"<a>\"}"));
    client.SendFlow("{\"key\":\"<b>\"}");
    MessageReader broadcast(m_peers[1]), flow(m_peers[2]);
    ASSERT_TRUE(PumpUntil([&] { return broadcast.Poll(1) && flow.Poll(1); }));
    EXPECT_EQ(broadcast.messages[0], "{\"key\":\"<a>\"}");
    EXPECT_EQ(flow.messages[0], "{\"key\":\"<b>\"}");
    // Close deletes the channels without starting the timer.
    EXPECT_EQ(client.Close(), 3);
    EXPECT_EQ(client.GetSocketClientCommand(), nullptr);
    EXPECT_FALSE(client.GetTimer().IsRunning());
}

TEST_F(LiveSessionClientTest, ALostChannelIsReportedAndMadeAgainAtTheNextTick)
{
    advLiveSessionClient& client = Open(7);
    ASSERT_TRUE(PumpUntil([&] { return client.GetSocketClientBroadcast()->IsConnected(); }));
    m_peers[1].Close();
    const wxString line = wxString::Format("Socket Client Broadcast [%d] Lost", m_base + 1);
    ASSERT_TRUE(PumpUntil([&] { return HasExactLine(line, advMESSAGE_ERROR); }));
    EXPECT_EQ(client.GetSocketClientBroadcast(), nullptr);
    EXPECT_NE(client.GetSocketClientCommand(), nullptr);
    EXPECT_TRUE(client.GetTimer().IsRunning());
    EXPECT_EQ(client.GetTimer().GetInterval(), 4000);
    // The tick makes only the missing channel; the timer runs on.
    const advSocketClient* command = client.GetSocketClientCommand();
    // Called by hand in place of the timer's tick, so the test does not wait 4000 ms.
    client.ConnectSockets();
    ASSERT_NE(client.GetSocketClientBroadcast(), nullptr);
    // The same pointer as before: a live channel is not torn down for the sake of a lost one.
    EXPECT_EQ(client.GetSocketClientCommand(), command);
    EXPECT_TRUE(client.GetTimer().IsRunning());
    Accept(1);
    // The next tick finds every channel: the timer stops.
    client.ConnectSockets();
    EXPECT_FALSE(client.GetTimer().IsRunning());
}

TEST_F(LiveSessionClientTest, TheMessageChannelIsLostWithoutALineAndOneMoreTick)
{
    advLiveSessionClient& client = Open(15);
    EXPECT_EQ(m_opened, 4);
    ASSERT_TRUE(PumpUntil([&] { return client.GetSocketClientMsg() && client.GetSocketClientMsg()->IsConnected(); }));
    EXPECT_TRUE(client.SendMsg("abc", 3));
    // Drops the lines of the opening, so that the empty list below speaks for the loss alone.
    m_lines.lines.clear();
    m_peers[3].Close();
    ASSERT_TRUE(PumpUntil([&] { return client.GetSocketClientMsg() == nullptr; }));
    EXPECT_TRUE(m_lines.lines.empty());
    EXPECT_TRUE(client.GetTimer().IsRunning());
    client.ConnectSockets(); // makes it again, the timer runs on
    EXPECT_NE(client.GetSocketClientMsg(), nullptr);
    EXPECT_TRUE(client.GetTimer().IsRunning());
    client.ConnectSockets();
    EXPECT_FALSE(client.GetTimer().IsRunning());
}

TEST_F(LiveSessionClientTest, AnUnreachableServerIsReportedOncePerChannel)
{
    for (RawSocket& listener : m_listeners)
        listener.Close();
    // Not made through the fixture's Open, which would wait for peers that cannot be accepted once
    // the listeners are closed.
    auto client = std::make_unique<advLiveSessionClient>();
    client->Open("127.0.0.1", m_base, &m_commands, &m_lines, 7);
    for (const char* name : {"Command", "Broadcast", "Flow"})
    {
        // The first letter picks the offset of the port: Command 0, Broadcast 1, Flow 2. A channel
        // that never connected gives the same line as one lost later.
        const wxString line = wxString::Format("Socket Client %s [%d] Lost", name,
                                               m_base + (name[0] == 'C'   ? 0
                                                         : name[0] == 'B' ? 1
                                                                          : 2));
        EXPECT_TRUE(PumpUntil([&] { return HasExactLine(line, advMESSAGE_ERROR); })) << name;
    }
    EXPECT_EQ(advSocketClient::FindByTargetAndPort(client.get(), m_base), nullptr);
    EXPECT_TRUE(client->GetTimer().IsRunning());
}

TEST_F(LiveSessionClientTest, TheServersCommandsGoThroughTheFrameAndOnlyTheRaceKeys)
{
    TestAppServices services(&m_lines);
    std::vector<wxString> asked;
    // The frame's part: returning true sends the reply, even an empty one, while false drops it,
    // as the next test shows.
    services.frameCommand = [&asked](luaTable* command, luaTable* reply) {
        const wxString key = command->GetString("key", "");
        asked.push_back(key);
        if (key == "<epreuve_load>")
            reply->SetString("key", key);
        return true; // "<race_load>": an empty reply
    };
    advLiveSessionClient& client = Open(1);
    ASSERT_TRUE(PumpUntil([&] { return client.GetSocketClientCommand()->IsConnected(); }));
    MessageReader server(m_peers[0]);
    // The key that is not forwarded goes first on the same connection, so the reply to the second
    // command shows that the first was already handled and that the list of keys asked is
    // complete.
    ASSERT_TRUE(m_peers[0].Send(Message("{\"key\":\"<passage_add>\",\"bib\":1}")));
    ASSERT_TRUE(m_peers[0].Send(Message("{\"key\":\"<race_load>\"}")));
    ASSERT_TRUE(PumpUntil([&] { return server.Poll(1); }));
    // An empty reply still goes back; the other key never reached the frame.
    EXPECT_EQ(server.messages[0], "{}");
    EXPECT_EQ(asked, std::vector<wxString>{"<race_load>"});
    EXPECT_TRUE(HasLine(L"\"<passage_add>\" du serveur ignorée", advMESSAGE_WARNING));
    // The token of the settings goes with every reply.
    client.SetToken("tok");
    ASSERT_TRUE(m_peers[0].Send(Message("{\"key\":\"<epreuve_load>\"}")));
    ASSERT_TRUE(PumpUntil([&] { return server.Poll(2); }));
    // Parsed rather than compared as text, so the order of the fields does not matter.
    luaTable reply(luaTable::kReserve);
    ASSERT_TRUE(reply.ParseJSONBytes(server.messages[1].data(), server.messages[1].size()));
    EXPECT_EQ(reply.GetString("key", ""), "<epreuve_load>");
    EXPECT_EQ(reply.GetString("token", ""), "tok");
    EXPECT_FALSE(advLiveSessionClient::IsForwardingCommand());
}

TEST_F(LiveSessionClientTest, ACommandTheFrameDoesNotAnswerGetsNoReply)
{
    TestAppServices services(&m_lines);
    services.frameCommand = [](luaTable*, luaTable* reply) {
        // Fills the reply to show that the false below decides, not the content.
        reply->SetString("x", "y");
        return false;
    };
    advLiveSessionClient& client = Open(1);
    ASSERT_TRUE(PumpUntil([&] { return client.GetSocketClientCommand()->IsConnected(); }));
    ASSERT_TRUE(m_peers[0].Send(Message("{\"key\":\"<race_load>\"}")));
    // Serves as a marker: its warning comes after "<race_load>" was handled, so a reply to that
    // one would have been sent by then.
    ASSERT_TRUE(m_peers[0].Send(Message("{\"key\":\"<unknown>\"}")));
    ASSERT_TRUE(PumpUntil([&] { return HasLine("<unknown>", advMESSAGE_WARNING); }));
    MessageReader server(m_peers[0]);
    server.Poll(0);
    EXPECT_TRUE(server.messages.empty());
}

TEST_F(LiveSessionClientTest, DeleteAllEmptiesTheRegistry)
{
    // Made with new because DeleteAll deletes them; a smart pointer here would delete them a
    // second time. Construction is enough to be registered, without Open.
    new advLiveSessionClient();
    new advLiveSessionClient();
    EXPECT_EQ(advLiveSessionClient::GetCount(), 2u);
    EXPECT_EQ(advLiveSessionClient::DeleteAll(), 2);
    EXPECT_EQ(advLiveSessionClient::GetFirstSession(), nullptr);
}
