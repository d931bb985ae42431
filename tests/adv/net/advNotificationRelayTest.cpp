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
    // Filter 1 refuses to send "<bib_next>" and ignores it from the server;
    // filter 2 refuses "<bib_time>". Both take the stored passages.
    times->Send("<bib_next>", 1);
    m_server->Send("<bib_next>", 2);
    m_server->Send("<bib_time>", 3);
    m_server->Send("<passage_insert>", 4);
    ASSERT_TRUE(PumpUntil(
        [&] { return times->delivered.size() == 2 && pulses->delivered.size() == 1 && all->delivered.size() == 3; }));
    PumpReady();
    EXPECT_EQ(times->Keys(), (std::vector<wxString>{"<bib_time>", "<passage_insert>"}));
    EXPECT_EQ(pulses->Keys(), std::vector<wxString>{"<passage_insert>"});
    EXPECT_TRUE(m_server->delivered.empty());

    // "<bib_time>" from one client reaches the server and only the clients that take it.
    all->Send("<bib_time>", 4);
    ASSERT_TRUE(PumpUntil([&] { return m_server->delivered.size() == 1 && times->delivered.size() == 3; }));
    PumpReady();
    EXPECT_EQ(pulses->delivered.size(), 1u);
    // "<run_erase>" and the stored passages belong to both filters.
    pulses->Send("<run_erase>", 5);
    times->Send("<passage_update>", 6);
    ASSERT_TRUE(PumpUntil([&] {
        return times->delivered.size() == 4 && all->delivered.size() == 5 && pulses->delivered.size() == 2 &&
               m_server->Got("<passage_update>", 6);
    }));
}

TEST_F(RelayTest, AnnouncementWithoutFilterGetsFilterOne)
{
    WirePeer peer = Proven("");
    m_server->Send("<bib_next>", 1);
    m_server->Send("<bib_time>", 2);
    const std::string got = NextMessage(peer);
    EXPECT_NE(got.find("<bib_time>"), std::string::npos);
    EXPECT_EQ(got.find("<bib_next>"), std::string::npos);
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

TEST_F(RelayTest, EveryMessageNamesItsOriginAndIsAppliedOnceNeverBackWhereItCameFrom)
{
    WirePeer peer = Proven(R"("filter":0,)");
    auto b = Client(0);
    // A station's messages carry its origin with a rising number; its own
    // subscribers see the record without them.
    luaTable sent;
    m_server->Send("<bib_time>", 1, &sent);
    EXPECT_TRUE(sent.IsNil("origin"));
    m_server->Send("<bib_time>", 2);
    luaTable first, second;
    ASSERT_TRUE(NextRecord(peer, first));
    ASSERT_TRUE(NextRecord(peer, second));
    EXPECT_EQ(first.GetString("origin"), m_server->relay.GetOrigin());
    EXPECT_EQ(first.GetString("origin").length(), 32u);
    EXPECT_GT(second.GetInt("origin_seq"), first.GetInt("origin_seq"));
    EXPECT_NE(b->relay.GetOrigin(), m_server->relay.GetOrigin());
    ASSERT_TRUE(PumpUntil([&] { return b->delivered.size() == 2; }));

    // The same (origin, origin_seq) twice, an older one, and one of the
    // server's own: each applied at most once, and only what was applied is
    // passed on.
    const std::string insert = R"({"key":"<passage_insert>","bib":5,"origin":"poste-a","origin_seq":7})";
    ASSERT_TRUE(peer.socket.Send(peer.Sealed(insert, "client")));
    ASSERT_TRUE(peer.socket.Send(peer.Sealed(insert, "client")));
    ASSERT_TRUE(peer.socket.Send(
        peer.Sealed(R"({"key":"<passage_insert>","bib":6,"origin":"poste-a","origin_seq":3})", "client")));
    ASSERT_TRUE(peer.socket.Send(peer.Sealed(R"({"key":"<passage_insert>","bib":8,"origin":")" +
                                                 m_server->relay.GetOrigin().ToStdString() + R"(","origin_seq":1})",
                                             "client")));
    ASSERT_TRUE(peer.socket.Send(
        peer.Sealed(R"({"key":"<passage_insert>","bib":9,"origin":"poste-a","origin_seq":8})", "client")));
    ASSERT_TRUE(PumpUntil([&] { return m_server->Got("<passage_insert>", 9) && b->Got("<passage_insert>", 9); }));
    const std::vector<wxString> once{"<passage_insert>", "<passage_insert>"};
    EXPECT_EQ(m_server->Keys(), once);
    EXPECT_TRUE(m_server->Got("<passage_insert>", 5));
    EXPECT_EQ(b->Keys(), (std::vector<wxString>{"<bib_time>", "<bib_time>", "<passage_insert>", "<passage_insert>"}));
    // A client drops what comes back to it with its own origin.
    ASSERT_TRUE(peer.socket.Send(peer.Sealed(R"({"key":"<bib_delete>","bib":4,"origin":")" +
                                                 b->relay.GetOrigin().ToStdString() + R"(","origin_seq":1})",
                                             "client")));
    ASSERT_TRUE(PumpUntil([&] { return m_server->Got("<bib_delete>", 4); }));
    m_server->Send("<run_erase>", 10);
    ASSERT_TRUE(PumpUntil([&] { return b->Got("<run_erase>", 10); }));
    EXPECT_FALSE(b->Got("<bib_delete>", 4));
}

TEST_F(RelayTest, WhatIsSentWhileAMessageIsDeliveredStaysLocal)
{
    auto origin = Client(0);
    auto other = Client(1);
    // The server's timing window answers a stored passage from elsewhere
    // with the bib's time, relaying on.
    m_server->bus.BindNotifyHandler("<passage_insert>", this, nullptr, [this](const wxString&, luaTable* p, luaTable*) {
        if (!p || !p->GetBool("socket"))
            return false;
        luaTable time;
        time.SetInt("bib", p->GetInt("bib"));
        m_services.sender = &m_server->relay;
        m_server->bus.SendNotify("<bib_time>", &time);
        m_services.sender = nullptr;
        return true;
    });
    origin->Send("<passage_insert>", 21);
    ASSERT_TRUE(PumpUntil([&] { return other->Got("<passage_insert>", 21); }));
    // Computed here, not sent anywhere: a marker sent after it arrives alone.
    EXPECT_EQ(m_server->Keys(), (std::vector<wxString>{"<passage_insert>", "<bib_time>"}));
    m_server->Send("<run_erase>", 22);
    ASSERT_TRUE(PumpUntil([&] { return other->Got("<run_erase>", 22) && origin->Got("<run_erase>", 22); }));
    EXPECT_EQ(other->Keys(), (std::vector<wxString>{"<passage_insert>", "<run_erase>"}));
    EXPECT_EQ(origin->Keys(), std::vector<wxString>{"<run_erase>"});
    // Outside a delivery the same send goes out.
    luaTable time;
    time.SetInt("bib", 23);
    m_services.sender = &m_server->relay;
    m_server->bus.SendNotify("<bib_time>", &time);
    m_services.sender = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return other->Got("<bib_time>", 23) && origin->Got("<bib_time>", 23); }));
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

TEST_F(RelayTest, AFeedOffTheBusReachesOnlyProvenConnections)
{
    WirePeer peer = Proven(R"("filter":0,)");
    WirePeer waiting = Answered();
    luaTable feed;
    feed.SetInt("clock", 36000000);
    luaTable rows = feed.GetTablePinned("table", true);
    luaTable row = rows.InsertTablePinned();
    row.SetString("bib", "7");
    row.SetInt("time", 12300);
    EXPECT_TRUE(m_server->relay.SendToProvenClients("<on_course>", &feed));
    luaTable got;
    ASSERT_TRUE(NextRecord(peer, got));
    EXPECT_EQ(got.GetString("key"), "<on_course>");
    EXPECT_EQ(got.GetInt("clock"), 36000000);
    EXPECT_EQ(got.GetTablePinned("table", false).GetTableAtPinned(1).GetInt("time"), 12300);
    // Nothing to a connection that has not proved the secret, nothing on the bus.
    PumpReady();
    EXPECT_EQ(waiting.socket.Receive(), "");
    EXPECT_TRUE(m_server->delivered.empty());
    EXPECT_TRUE(m_services.relayed.empty());
    // Without a server there is nowhere to send it.
    auto client = Client(0);
    luaTable other;
    EXPECT_FALSE(client->relay.SendToProvenClients("<on_course>", &other));
    EXPECT_FALSE(m_server->relay.SendToProvenClients("<on_course>", nullptr));
}
