// The relay between workstations: a relay server and relay clients, each with
// its own settings and its own delivery, in one process on loopback.
#include <memory>
#include <string>
#include <vector>

#include "relayTestSupport.h"

namespace
{
class RelayTest : public RelayLoopTest
{
};
} // namespace

TEST_F(RelayTest, NotificationsTravelBothWaysAndTheServerPassesThemOn)
{
    auto a = Client(0);
    auto b = Client(0);
    EXPECT_TRUE(a->HasLine(wxString::Format(":%d][Filter 0] OK ...", Server()->GetPort()), advMESSAGE_SUCCESS));

    a->Send("<bib_time>", 12);
    ASSERT_TRUE(PumpUntil([&] { return !m_server->delivered.empty() && !b->delivered.empty(); }));
    EXPECT_EQ(m_server->delivered[0].key, "<bib_time>");
    EXPECT_EQ(m_server->delivered[0].bib, 12);
    EXPECT_TRUE(m_server->delivered[0].socket);
    EXPECT_EQ(b->delivered[0].key, "<bib_time>");
    EXPECT_TRUE(b->delivered[0].socket);
    PumpReady();
    EXPECT_TRUE(a->delivered.empty()); // not sent back to its sender

    m_server->Send("<passage_insert>", 7);
    ASSERT_TRUE(PumpUntil([&] { return a->delivered.size() == 1 && b->delivered.size() == 2; }));
    EXPECT_EQ(a->delivered[0].bib, 7);
    EXPECT_EQ(m_server->delivered.size(), 1u); // a local send is not delivered back here
    // Only the two sends left through the relay hook: deliveries from a peer do not go back out.
    EXPECT_EQ(m_services.relayed, (std::vector<wxString>{"<bib_time>", "<passage_insert>"}));
}

TEST_F(RelayTest, FiltersApplyOnBothSides)
{
    auto times = Client(1);   // times and penalties
    auto pulses = Client(2);  // timing impulses
    auto all = Client(0);
    // Filter 1 refuses to send "<passage_insert>" and ignores it from the server.
    times->Send("<passage_insert>", 1);
    m_server->Send("<passage_insert>", 2);
    m_server->Send("<bib_time>", 3);
    ASSERT_TRUE(PumpUntil([&] { return times->delivered.size() == 1 && pulses->delivered.size() == 1 &&
                                       all->delivered.size() == 2; }));
    PumpReady();
    EXPECT_EQ(times->Keys(), std::vector<wxString>{"<bib_time>"});
    EXPECT_EQ(pulses->Keys(), std::vector<wxString>{"<passage_insert>"});
    EXPECT_TRUE(m_server->delivered.empty());

    // "<bib_time>" from one client reaches the server and only the clients that take it.
    all->Send("<bib_time>", 4);
    ASSERT_TRUE(PumpUntil([&] { return m_server->delivered.size() == 1 && times->delivered.size() == 2; }));
    PumpReady();
    EXPECT_EQ(pulses->delivered.size(), 1u);
    // "<run_erase>" belongs to both filters.
    pulses->Send("<run_erase>", 5);
    ASSERT_TRUE(PumpUntil([&] { return times->delivered.size() == 3 && all->delivered.size() == 3; }));
}

TEST_F(RelayTest, AnnouncementWithoutFilterGetsFilterOne)
{
    WirePeer peer = Proven("");
    m_server->Send("<passage_insert>", 1);
    m_server->Send("<bib_time>", 2);
    const std::string got = NextMessage(peer);
    EXPECT_NE(got.find("<bib_time>"), std::string::npos);
    EXPECT_EQ(got.find("<passage_insert>"), std::string::npos);
    // The server's first message on the connection, authenticated as said.
    const size_t at = got.rfind(",\"socket_mac\":\"");
    ASSERT_NE(at, std::string::npos);
    const std::string text = got.substr(0, at) + "}";
    EXPECT_EQ(got.substr(at),
              ",\"socket_mac\":\"" + advTools::GetHmacSHA256Bytes(peer.key, "server\n0\n" + text) + "\"}");
    // And the peer's, authenticated the same way, is taken.
    ASSERT_TRUE(peer.socket.Send(peer.Sealed(R"({"key":"<bib_time>","bib":3})", "client")));
    ASSERT_TRUE(PumpUntil([&] { return m_server->Got("<bib_time>", 3); }));
}

TEST_F(RelayTest, PeersWithoutTheSecretAreRefused)
{
    // A relay client with another secret refuses the server's proof.
    auto intruder = std::make_unique<RelayStation>(RelayClientSettings(Server()->GetPort(), 0, "devine"), m_services);
    ASSERT_TRUE(intruder->relay.StartNotificationClient());
    ASSERT_TRUE(PumpUntil(
        [&] { return intruder->HasLine(L"connexion fermée (authentification du serveur)", advMESSAGE_ERROR); }));
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 0; }));

    // A plain peer that sends a notification first.
    WirePeer forger = Challenged();
    ASSERT_TRUE(forger.socket.Send(Message(R"({"key":"<passage_insert>","bib":99})")));
    ASSERT_TRUE(PumpUntil([&] { return forger.socket.PeerClosed(); }));
    // A proof made for another challenge.
    WirePeer replay = Answered();
    ASSERT_TRUE(replay.socket.Send(Message(R"({"key":"<socket_filter>","filter":0,"auth":")" +
                                           RelayProof(kRelaySecret, "client", forger.serverNonce, replay.clientNonce) +
                                           "\"}")));
    ASSERT_TRUE(PumpUntil([&] { return replay.socket.PeerClosed(); }));
    EXPECT_EQ(m_server->CountLines(L"connexion refusée de 127.0.0.1 (authentification)", advMESSAGE_ERROR), 2);
    EXPECT_TRUE(m_server->delivered.empty());
    // Nothing is relayed to a connection that has not proved the secret.
    WirePeer waiting = Answered();
    m_server->Send("<bib_time>", 1);
    PumpReady();
    EXPECT_EQ(waiting.socket.Receive(), "");
}

TEST_F(RelayTest, ServerWithoutSecretRefusesEveryone)
{
    RelayStation open(RelayServerSettings(""), m_services);
    ASSERT_TRUE(open.relay.StartNotificationServer());
    advSocketServer* server = open.relay.GetNotificationServer();
    EXPECT_TRUE(open.HasLine(L"aucun secret partagé", advMESSAGE_WARNING));
    RelayStation client(RelayClientSettings(server->GetPort(), 0, ""), m_services);
    ASSERT_TRUE(client.relay.StartNotificationClient());
    ASSERT_TRUE(PumpUntil([&] { return open.HasLine(L"(authentification)", advMESSAGE_ERROR); }));
}

TEST_F(RelayTest, FiltersEndWithTheirConnection)
{
    auto pulses = Client(2);
    wxSocketBase* peer = Server()->GetClient(0);
    EXPECT_FALSE(m_server->relay.IsKeyAccepted(peer, "<bib_time>"));
    pulses->relay.CloseNotificationClient();
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 0; }));
    // The entry is gone: a later connection at the same address starts without filter.
    EXPECT_TRUE(m_server->relay.IsKeyAccepted(peer, "<bib_time>"));
    EXPECT_FALSE(m_server->relay.IsAuthenticated(peer));
}

TEST_F(RelayTest, WithoutBusNothingIsDeliveredOrPassedOn)
{
    auto a = Client(0);
    auto b = Client(0);
    m_server->hasBus = false;
    a->Send("<bib_time>", 1);
    m_server->trace = 1;
    a->Send("<bib_time>", 2);
    ASSERT_TRUE(PumpUntil([&] { return m_server->HasLine("trace socket : ReadSocketServerNotification {", 0); }));
    PumpReady();
    EXPECT_TRUE(b->delivered.empty());
}

TEST_F(RelayTest, SettingsDecideWhatRuns)
{
    RelayStation off("<main><socket_server_notification activation=\"yes\"/><socket_client_notification/></main>",
                     m_services);
    EXPECT_FALSE(off.relay.StartNotificationServer());
    EXPECT_FALSE(off.relay.StartNotificationClient());
    EXPECT_FALSE(off.relay.CloseNotificationServer());
    luaTable payload;
    EXPECT_FALSE(off.relay.RelayNotify("<bib_time>", &payload));
    EXPECT_TRUE(payload.IsNil("key"));
    EXPECT_EQ(off.relay.GetNotificationClientFilter(), 0);

    RelayStation odd("<main><socket_client_notification activation=\"1\" port=\"abc\" filter=\"2\"/></main>",
                     m_services);
    ASSERT_TRUE(odd.relay.StartNotificationClient());
    EXPECT_EQ(odd.relay.GetNotificationClient()->GetPort(), 0);
    EXPECT_EQ(odd.relay.GetNotificationClient()->GetHostName(), "127.0.0.1"); // never every interface by default
    EXPECT_EQ(odd.relay.GetNotificationClientFilter(), 2);
    EXPECT_FALSE(odd.relay.SetSocketFilter(odd.relay.GetNotificationClient(), 3));
    // A restart replaces the client.
    ASSERT_TRUE(odd.relay.StartNotificationClient());
    EXPECT_EQ(advSocketClient::FindByInputHandler(nullptr), nullptr);
    EXPECT_TRUE(odd.relay.CloseNotificationClient());
    EXPECT_EQ(odd.relay.GetNotificationClient(), nullptr);

    RelayStation local("<main><socket_server_notification activation=\"1\" port=\"0\"/></main>", m_services);
    ASSERT_TRUE(local.relay.StartNotificationServer());
    EXPECT_EQ(local.relay.GetNotificationServer()->GetIPAddress(), "127.0.0.1");
    EXPECT_EQ(local.relay.GetNotificationServer()->GetName(), "Socket Server Notification");
}
