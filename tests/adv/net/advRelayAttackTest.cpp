// The relay under attack, on real sockets on loopback: peers that never prove
// the secret, floods before the proof, fake servers and peers that pass the
// proof of others on. Time limits are lowered through the settings.
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relayTestSupport.h"

namespace
{
class RelayAttackTest : public RelayLoopTest
{
protected:
    int ServerLines(const wxString& part, int type = advMESSAGE_ERROR) const
    {
        return m_server->CountLines(part, type);
    }
    // The server's end of its only connection.
    wxSocketBase* OnlyConnection()
    {
        EXPECT_EQ(Server()->GetNbClients(), 1);
        return Server()->GetClient(0);
    }
    // A relay client station connected to a fake server listening on
    // `port`, and the fake's end of that connection.
    std::unique_ptr<RelayStation> ClientOf(const RawSocket& fake, int port, WirePeer& accepted,
                                           const wxString& more = wxString())
    {
        auto station = std::make_unique<RelayStation>(RelayClientSettings(port, 0, kRelaySecret, more), m_services);
        EXPECT_TRUE(station->relay.StartNotificationClient());
        EXPECT_TRUE(PumpUntil([&] {
            accepted.socket = fake.Accept();
            return accepted.socket.IsOk();
        }));
        // The client's challenge comes at once.
        luaTable challenge;
        EXPECT_TRUE(NextRecord(accepted, challenge));
        EXPECT_EQ(challenge.GetString("key"), "<socket_challenge>");
        accepted.clientNonce = challenge.GetString("challenge").ToStdString();
        EXPECT_EQ(accepted.clientNonce.size(), 32u);
        return station;
    }
    // The real peer is served: a notification goes each way.
    void Served(RelayStation& client, int bib)
    {
        client.Send("<bib_time>", bib);
        ASSERT_TRUE(PumpUntil([&] { return m_server->Got("<bib_time>", bib); }));
        m_server->Send("<bib_penalty>", bib);
        ASSERT_TRUE(PumpUntil([&] { return client.Got("<bib_penalty>", bib); }));
    }
};

std::string Challenge(const std::string& nonce)
{
    return Message(R"({"key":"<socket_challenge>","challenge":")" + nonce + "\"}");
}
} // namespace

// ============================================================ before the proof

TEST_F(RelayAttackTest, TheFirstMalformedMessageBeforeTheProofClosesWithOneLine)
{
    std::string flood;
    for (int i = 0; i < 10000; ++i)
        flood += Message("pas du JSON");
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"non-JSON flood", flood},
        {"invalid UTF-8", Message("{\"key\":\"\xff\xfe\"}") + flood},
        {"JSON array", Message("[1,2]") + flood},
        {"a notification", Message(R"({"key":"<passage_insert>","bib":99})") + flood},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int before = ServerLines(L"connexion refusée de 127.0.0.1");
        WirePeer attacker = Challenged();
        ASSERT_TRUE(attacker.socket.Send(c.bytes));
        ASSERT_TRUE(PumpUntil([&] { return attacker.socket.DrainedToEnd(); }));
        PumpReady();
        EXPECT_EQ(ServerLines(L"connexion refusée de 127.0.0.1"), before + 1);
        EXPECT_EQ(ServerLines(L"message ignoré", advMESSAGE_WARNING), 0);
        EXPECT_EQ(Server()->GetNbClients(), 0);
    }
    EXPECT_EQ(ServerLines(L"(message invalide)"), 3);
    EXPECT_EQ(ServerLines(L"(authentification)"), 1);
    EXPECT_TRUE(m_server->delivered.empty());
}

TEST_F(RelayAttackTest, BeforeTheProofOnlyAFewKiBAreHeld)
{
    // Unfinished messages: each connection is closed once it passes 4 KiB.
    std::vector<WirePeer> attackers;
    for (int i = 0; i < 20; ++i)
    {
        attackers.push_back(Challenged());
        ASSERT_TRUE(attackers.back().socket.Send("{\"key\":\"" + std::string(64 * 1024, 'a')));
    }
    // The server's line for a closing may follow the close itself.
    ASSERT_TRUE(PumpUntil([&] {
        for (const WirePeer& a : attackers)
            if (!a.socket.DrainedToEnd())
                return false;
        return ServerLines(L"(message de plus de 4096 octets avant la preuve)") >= 20;
    }));
    EXPECT_EQ(ServerLines(L"(message de plus de 4096 octets avant la preuve)"), 20);
    EXPECT_EQ(Server()->GetNbClients(), 0);

    // Just under the limit the connection stays, and its ring stays small.
    WirePeer slow = Challenged();
    ASSERT_TRUE(slow.socket.Send("{\"key\":\"" + std::string(4000, 'a')));
    ASSERT_TRUE(PumpUntil([&] {
        advSocketServerClient* record = Server()->GetNbClients() == 1 ? Server()->GetClientRecord(0) : nullptr;
        advCircularBuffer* ring = record ? record->GetBuffer(false) : nullptr;
        return ring && ring->GetCount() == 4008;
    }));
    EXPECT_LE(Server()->GetClientRecord(0)->GetBuffer(false)->GetCapacity(), 8192);
    EXPECT_FALSE(slow.socket.DrainedToEnd());

    // A proven peer may send more than that at once.
    auto client = Client(0);
    luaTable big;
    big.SetString("rows", wxString('r', 200000));
    client->Send("<bib_time>", 5, &big);
    ASSERT_TRUE(PumpUntil([&] { return m_server->Got("<bib_time>", 5); }));
}

TEST_F(RelayAttackTest, ConnectionsThatDoNotProveThemselvesInTimeAreClosed)
{
    StartServer("proof_timeout_ms=\"250\"");
    auto client = Client(0);
    // One silent, one that stops after its challenge.
    WirePeer silent = Challenged();
    WirePeer halfway = Answered();
    ASSERT_TRUE(PumpUntil([&] { return silent.socket.DrainedToEnd() && halfway.socket.DrainedToEnd(); }));
    EXPECT_EQ(ServerLines(L"connexion refusée de 127.0.0.1 (aucune preuve dans le délai)"), 2);
    // The proven peer, there before both, stays and is served.
    EXPECT_EQ(AuthenticatedPeers(), 1);
    Served(*client, 1);

    // A client waits no longer for a server that does not prove itself.
    int port = 0;
    RawSocket fake = RawSocket::Listen(port);
    WirePeer accepted;
    auto waiting = ClientOf(fake, port, accepted, "proof_timeout_ms=\"100\"");
    ASSERT_TRUE(accepted.socket.Send(Challenge(advTools::GetRandomHex(16).ToStdString())));
    ASSERT_TRUE(PumpUntil([&] { return accepted.socket.DrainedToEnd(); }));
    EXPECT_TRUE(waiting->HasLine(L"connexion fermée (aucune preuve du serveur dans le délai)", advMESSAGE_ERROR));
}

TEST_F(RelayAttackTest, AProofThatCameWhileTheLoopWasBusyCountsWhenTheDelayRunsOut)
{
    // The station's loop busy past the delay (a long operation on the main
    // thread): what the other end sent in time is read before the timer's
    // verdict.
    const auto busy = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    StartServer("proof_timeout_ms=\"100\"");
    WirePeer peer = Answered();
    ASSERT_TRUE(
        peer.socket.Send(Message(R"({"key":"<socket_filter>","filter":0,"auth":")" +
                                 RelayProof(kRelaySecret, "client", peer.serverNonce, peer.clientNonce) + "\"}")));
    busy();
    PumpReady();
    EXPECT_EQ(AuthenticatedPeers(), 1);
    EXPECT_EQ(ServerLines(L"aucune preuve dans le délai"), 0);

    int port = 0;
    RawSocket fake = RawSocket::Listen(port);
    WirePeer accepted;
    auto client = ClientOf(fake, port, accepted, "proof_timeout_ms=\"100\"");
    accepted.serverNonce = advTools::GetRandomHex(16).ToStdString();
    ASSERT_TRUE(accepted.socket.Send(
        Challenge(accepted.serverNonce) +
        Message(R"({"key":"<socket_proof>","auth":")" +
                RelayProof(kRelaySecret, "server", accepted.serverNonce, accepted.clientNonce) + "\"}")));
    busy();
    PumpReady();
    EXPECT_TRUE(client->relay.IsClientProven());
    EXPECT_EQ(client->CountLines(L"aucune preuve du serveur dans le délai", advMESSAGE_ERROR), 0);
}

TEST_F(RelayAttackTest, ThousandsOfSilentConnectionsKeepFewAndARealPeerIsServed)
{
    // Only the caps close connections here: on a loaded machine the proof
    // delay must not run out first.
    StartServer("max_unproven=\"16\" max_unproven_per_address=\"4\" proof_timeout_ms=\"600000\"");
    // A silent connection from the address, once the server has taken it
    // (its challenge has come).
    const auto silent = [this](const std::string& from) {
        RawSocket peer = RawSocket::ConnectFrom(Server()->GetPort(), from.c_str());
        EXPECT_TRUE(PumpUntil([&] { return !peer.Receive().empty(); }));
        return peer;
    };
    // From eight addresses: the total cap closes the oldest connection first.
    std::deque<RawSocket> open;
    std::unique_ptr<RelayStation> client;
    constexpr int kConnections = 1100;
    for (int i = 0; i < kConnections; ++i)
    {
        open.push_back(silent("127.0.0." + std::to_string(2 + i % 8)));
        ASSERT_TRUE(open.back().IsOk()) << i;
        if (open.size() > 16)
        {
            ASSERT_TRUE(PumpUntil([&] { return open.front().DrainedToEnd(); })) << i;
            open.pop_front();
        }
        ASSERT_LE(Server()->GetNbClients(), client ? 17 : 16) << i;
        if (i == kConnections / 2)
        {
            client = Client(0); // from 127.0.0.1, in the middle of the attack
            Served(*client, i);
        }
    }
    EXPECT_EQ(ServerLines(L"(trop de connexions en attente de preuve)"), kConnections - 16);
    EXPECT_EQ(AuthenticatedPeers(), 1);
    Served(*client, 1);

    // From one address: its cap closes its oldest, others are left alone.
    RawSocket other = silent("127.0.0.9");
    std::deque<RawSocket> one;
    for (int i = 0; i < 10; ++i)
    {
        one.push_back(silent("127.0.0.30"));
        if (one.size() > 4)
        {
            ASSERT_TRUE(PumpUntil([&] { return one.front().DrainedToEnd(); })) << i;
            one.pop_front();
        }
    }
    PumpReady();
    EXPECT_FALSE(other.DrainedToEnd());
    for (const RawSocket& p : one)
        EXPECT_FALSE(p.DrainedToEnd());
}

// ============================================================ mutual proof

TEST_F(RelayAttackTest, AFakeServerInjectsNothing)
{
    int port = 0;
    RawSocket fake = RawSocket::Listen(port);
    const std::string notification = Message(R"({"key":"<bib_time>","bib":66})");
    // What the fake server sends after its challenge, given the client's.
    const struct
    {
        const char* name;
        std::function<std::string(const WirePeer&)> bytes;
    } cases[] =
        {
            {"a notification at once", [&](const WirePeer&) { return notification; }},
            {"a notification after the challenge",
             [&](const WirePeer& p) { return Challenge(p.serverNonce) + notification; }},
            {"a proof without the secret",
             [&](const WirePeer& p) {
        return Challenge(p.serverNonce) +
               Message(R"({"key":"<socket_proof>","auth":")" +
                       RelayProof(L"devin\u00e9", "server", p.serverNonce, p.clientNonce) + "\"}") +
               notification;
             }},
            {"a proof made for the other direction",
             [&](const WirePeer& p) {
        return Challenge(p.serverNonce) +
               Message(R"({"key":"<socket_proof>","auth":")" +
                       RelayProof(kRelaySecret, "client", p.serverNonce, p.clientNonce) + "\"}") +
               notification;
             }},
      {"a proof made for another connection",
       [&](const WirePeer& p) {
        return Challenge(p.serverNonce) +
               Message(R"({"key":"<socket_proof>","auth":")" +
                       RelayProof(kRelaySecret, "server", p.serverNonce, std::string(32, '0')) + "\"}") +
               notification;
       }},
        {"the client's own challenge as the server's", [&](const WirePeer& p) { return Challenge(p.clientNonce); }},
        };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WirePeer accepted;
        auto client = ClientOf(fake, port, accepted);
        accepted.serverNonce = advTools::GetRandomHex(16).ToStdString();
        ASSERT_TRUE(accepted.socket.Send(c.bytes(accepted)));
        ASSERT_TRUE(PumpUntil([&] { return accepted.socket.DrainedToEnd(); }));
        PumpReady();
        EXPECT_TRUE(client->delivered.empty());
        EXPECT_EQ(client->CountLines(L"connexion fermée (authentification du serveur)", advMESSAGE_ERROR), 1);
        EXPECT_FALSE(client->relay.IsClientProven());
    }
}

TEST_F(RelayAttackTest, ARelayedChallengeAdmitsNobody)
{
    StartServer("proof_timeout_ms=\"250\"");
    // The attacker, without the secret, takes the real server's challenge to
    // a client that has come to it and passes everything the client says
    // back to the server.
    WirePeer toServer = Challenged();
    int port = 0;
    RawSocket fake = RawSocket::Listen(port);
    auto client = std::make_unique<RelayStation>(RelayClientSettings(port, 0, kRelaySecret), m_services);
    ASSERT_TRUE(client->relay.StartNotificationClient());
    RawSocket toClient;
    ASSERT_TRUE(PumpUntil([&] {
        toClient = fake.Accept();
        return toClient.IsOk();
    }));
    ASSERT_TRUE(toClient.Send(Challenge(toServer.serverNonce)));
    const auto pass = [&] {
        const std::string up = toClient.Receive();
        if (!up.empty())
            toServer.socket.Send(up);
    };
    // The client proves nothing to a server that has not proved itself, so
    // the attacker has nothing to show, and the server ends its wait.
    ASSERT_TRUE(PumpUntil([&] {
        pass();
        EXPECT_EQ(AuthenticatedPeers(), 0);
        return toServer.socket.DrainedToEnd();
    }));
    EXPECT_EQ(ServerLines(L"(aucune preuve dans le délai)"), 1);
    EXPECT_TRUE(m_server->delivered.empty());
    EXPECT_FALSE(client->relay.IsClientProven());
}

TEST_F(RelayAttackTest, APeerBetweenTheTwoEndsCanOnlyPassMessagesOn)
{
    // The attacker passes every byte between a real client and the real
    // server, so both ends prove themselves through it.
    WirePeer toServer;
    toServer.socket = RawSocket::Connect(Server()->GetPort());
    int port = 0;
    RawSocket fake = RawSocket::Listen(port);
    auto client = std::make_unique<RelayStation>(RelayClientSettings(port, 0, kRelaySecret), m_services);
    ASSERT_TRUE(client->relay.StartNotificationClient());
    RawSocket toClient;
    ASSERT_TRUE(PumpUntil([&] {
        toClient = fake.Accept();
        return toClient.IsOk();
    }));
    std::string fromClient; // what the client sent through the attacker
    const auto pass = [&] {
        const std::string up = toClient.Receive();
        fromClient += up;
        if (!up.empty())
            toServer.socket.Send(up);
        const std::string down = toServer.socket.Receive();
        if (!down.empty())
            toClient.Send(down);
    };
    ASSERT_TRUE(PumpUntil([&] {
        pass();
        return client->relay.IsClientProven() && AuthenticatedPeers() == 1;
    }));
    const size_t handshake = fromClient.size();
    client->Send("<bib_time>", 5);
    ASSERT_TRUE(PumpUntil([&] {
        pass();
        return m_server->Got("<bib_time>", 5);
    }));
    const std::string sealed = fromClient.substr(handshake);
    ASSERT_NE(sealed.find("\"socket_mac\":\""), std::string::npos);

    // Toward the client: a notification of the attacker's own.
    ASSERT_TRUE(toClient.Send(Message(R"({"key":"<bib_penalty>","bib":66})")));
    ASSERT_TRUE(PumpUntil([&] { return toClient.DrainedToEnd(); }));
    EXPECT_TRUE(client->delivered.empty());
    EXPECT_TRUE(client->HasLine(L"connexion fermée (message non authentifié)", advMESSAGE_ERROR));

    // Toward the server: the client's message once more.
    ASSERT_TRUE(toServer.socket.Send(sealed));
    ASSERT_TRUE(PumpUntil([&] { return toServer.socket.DrainedToEnd(); }));
    EXPECT_EQ(ServerLines(L"connexion refusée de 127.0.0.1 (message non authentifié)"), 1);
    ASSERT_EQ(m_server->delivered.size(), 1u);
}

TEST_F(RelayAttackTest, AProofPassesForNoOtherDirectionOrConnection)
{
    WirePeer other = Answered();
    const struct
    {
        const char* name;
        std::function<std::string(const WirePeer&)> proof;
    } cases[] = {
        {"the server's own proof sent back",
         [](const WirePeer& p) { return RelayProof(kRelaySecret, "server", p.serverNonce, p.clientNonce); }},
        {"a proof for another connection",
         [&](const WirePeer&) { return RelayProof(kRelaySecret, "client", other.serverNonce, other.clientNonce); }},
        {"a proof of the server's challenge alone",
         [](const WirePeer& p) { return advTools::GetHmacSHA256(kRelaySecret, p.serverNonce).ToStdString(); }},
        {"a proof without the secret",
         [](const WirePeer& p) { return RelayProof(L"devin\u00e9", "client", p.serverNonce, p.clientNonce); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WirePeer peer = Answered();
        ASSERT_TRUE(
            peer.socket.Send(Message(R"({"key":"<socket_filter>","filter":0,"auth":")" + c.proof(peer) + "\"}")));
        ASSERT_TRUE(PumpUntil([&] { return peer.socket.DrainedToEnd(); }));
    }
    EXPECT_EQ(ServerLines(L"connexion refusée de 127.0.0.1 (authentification)"), 4);

    // The server's challenge sent back as the client's.
    WirePeer mirror = Challenged();
    ASSERT_TRUE(mirror.socket.Send(Challenge(mirror.serverNonce)));
    ASSERT_TRUE(PumpUntil([&] { return mirror.socket.DrainedToEnd(); }));
    EXPECT_EQ(ServerLines(L"(authentification)"), 5);

    // The connection whose proof was used elsewhere still proves itself.
    ASSERT_TRUE(
        other.socket.Send(Message(R"({"key":"<socket_filter>","filter":0,"auth":")" +
                                  RelayProof(kRelaySecret, "client", other.serverNonce, other.clientNonce) + "\"}")));
    EXPECT_TRUE(PumpUntil([&] { return AuthenticatedPeers() == 1; }));
    EXPECT_TRUE(m_server->delivered.empty());
}
