// The relay between workstations: a relay server and relay clients, each with
// its own settings and its own delivery, in one process on loopback.
#include <memory>
#include <string>
#include <vector>

#include "advNotificationRelay.h"
#include "advNotificationServer.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaTable.h"
#include "socketTestSupport.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
const wxString kSecret = L"secr\u00e8t partag\u00e9";

// The application's relay hook: hands what a bus relays to the relay of the
// station that sends (several stations share this process) and counts it.
class RelayServices : public TestAppServices
{
public:
    void RelayNotification(const wxString& key, luaTable* payload) override
    {
        TestAppServices::RelayNotification(key, payload);
        if (sender)
            sender->RelayNotify(key, payload);
    }
    advNotificationRelay* sender = nullptr;
};

// One workstation: its settings, its message panel, its bus and what reached
// the bus's subscriber.
class Station : public advNotificationRelayHost
{
public:
    struct Delivery
    {
        wxString key;
        int bib = 0;
        bool socket = false;
    };

    Station(const wxString& settings, RelayServices& services) : relay(this), m_services(services)
    {
        EXPECT_TRUE(document.LoadFromString(settings));
        bus.BindNotifyHandler("<*>", this, nullptr, [this](const wxString& key, luaTable* payload, luaTable*) {
            if (payload)
                delivered.push_back({key, payload->GetInt("bib"), payload->GetBool("socket")});
            return false;
        });
    }

    wxEvtHandler* GetRelayEventHandler() override { return &owner; }
    advXmlDocument* GetRelaySettings() override { return &document; }
    advMessage* GetRelayMessage() override { return &lines; }
    int GetRelayTrace() override { return trace; }
    advNotificationServer* GetRelayBus() override { return hasBus ? &bus : nullptr; }

    // A send on this station's bus, relaying on.
    void Send(const wxString& key, int bib)
    {
        luaTable payload;
        payload.SetInt("bib", bib);
        const size_t before = delivered.size();
        m_services.sender = &relay;
        bus.SendNotify(key, &payload);
        m_services.sender = nullptr;
        EXPECT_EQ(payload.GetString("key"), key); // local subscribers see "key" too
        // The local delivery: the deliveries kept are those from elsewhere.
        EXPECT_EQ(delivered.size(), before + 1);
        delivered.resize(before);
    }
    std::vector<wxString> Keys() const
    {
        std::vector<wxString> keys;
        for (const Delivery& d : delivered)
            keys.push_back(d.key);
        return keys;
    }
    bool HasLine(const wxString& part, int type) const
    {
        for (const auto& [text, kind] : lines.lines)
            if (kind == type && text.Contains(part))
                return true;
        return false;
    }

    wxEvtHandler owner;
    advXmlDocument document;
    MessageLines lines;
    int trace = 0;
    bool hasBus = true;
    std::vector<Delivery> delivered;
    advNotificationServer bus{nullptr};
    advNotificationRelay relay;

private:
    RelayServices& m_services;
};

wxString ServerSettings(const wxString& secret)
{
    return "<main><socket_server_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"0\" secret=\"" + secret +
           "\"/></main>";
}

wxString ClientSettings(int port, int filter, const wxString& secret)
{
    return wxString::Format("<main><socket_client_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"%d\" "
                            "filter=\"%d\" secret=\"%s\"/></main>",
                            port, filter, secret);
}

class RelayTest : public SocketLoopTest
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<Station>(ServerSettings(kSecret), m_services);
        ASSERT_TRUE(m_server->relay.StartNotificationServer());
        ASSERT_NE(Server(), nullptr);
        ASSERT_TRUE(Server()->IsOk());
    }

    advSocketServer* Server() { return m_server->relay.GetNotificationServer(); }
    int AuthenticatedPeers()
    {
        int n = 0;
        for (int i = 0; i < Server()->GetNbClients(); ++i)
            n += m_server->relay.IsAuthenticated(Server()->GetClient(i)) ? 1 : 0;
        return n;
    }
    // A relay client station connected and accepted by the server.
    std::unique_ptr<Station> Client(int filter, const wxString& secret = kSecret)
    {
        const int before = AuthenticatedPeers();
        auto station = std::make_unique<Station>(ClientSettings(Server()->GetPort(), filter, secret), m_services);
        EXPECT_TRUE(station->relay.StartNotificationClient());
        EXPECT_TRUE(PumpUntil([&] { return AuthenticatedPeers() == before + 1; }));
        return station;
    }
    // A plain peer that has read the server's challenge.
    RawSocket RawPeer(wxString& challenge)
    {
        RawSocket peer = RawSocket::Connect(Server()->GetPort());
        std::string got;
        EXPECT_TRUE(PumpUntil([&] {
            got += peer.Receive();
            return got.find('\0') != std::string::npos;
        }));
        luaTable record;
        EXPECT_TRUE(record.ParseJSONBytes(got.data(), got.find('\0')));
        EXPECT_EQ(record.GetString("key"), "<socket_challenge>");
        challenge = record.GetString("challenge");
        EXPECT_EQ(challenge.length(), 32u);
        return peer;
    }

    RelayServices m_services;
    std::unique_ptr<Station> m_server;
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
    wxString challenge;
    RawSocket peer = RawPeer(challenge);
    ASSERT_TRUE(peer.Send(Message(R"({"key":"<socket_filter>","auth":")" +
                                  advTools::GetHmacSHA256(kSecret, challenge).ToStdString() + "\"}")));
    ASSERT_TRUE(PumpUntil([&] { return AuthenticatedPeers() == 1; }));
    m_server->Send("<passage_insert>", 1);
    m_server->Send("<bib_time>", 2);
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        got += peer.Receive();
        return got.find('\0') != std::string::npos;
    }));
    EXPECT_NE(got.find("<bib_time>"), std::string::npos);
    EXPECT_EQ(got.find("<passage_insert>"), std::string::npos);
}

TEST_F(RelayTest, PeersWithoutTheSecretAreRefused)
{
    // A relay client with another secret.
    auto intruder = std::make_unique<Station>(ClientSettings(Server()->GetPort(), 0, "devine"), m_services);
    ASSERT_TRUE(intruder->relay.StartNotificationClient());
    ASSERT_TRUE(PumpUntil([&] { return m_server->HasLine(L"connexion refusée de 127.0.0.1 (authentification)",
                                                        advMESSAGE_ERROR); }));
    ASSERT_TRUE(PumpUntil([&] { return Server()->GetNbClients() == 0; }));
    EXPECT_TRUE(PumpUntil([&] { return intruder->HasLine(" : Connection Lost", advMESSAGE_ERROR); }));

    // A plain peer that sends a notification first.
    wxString challenge;
    RawSocket forger = RawPeer(challenge);
    ASSERT_TRUE(forger.Send(Message(R"({"key":"<passage_insert>","bib":99})")));
    ASSERT_TRUE(PumpUntil([&] { return forger.PeerClosed(); }));
    // A proof made for another challenge.
    wxString other;
    RawSocket replay = RawPeer(other);
    ASSERT_TRUE(replay.Send(Message(R"({"key":"<socket_filter>","filter":0,"auth":")" +
                                    advTools::GetHmacSHA256(kSecret, challenge).ToStdString() + "\"}")));
    ASSERT_TRUE(PumpUntil([&] { return replay.PeerClosed(); }));
    EXPECT_TRUE(m_server->delivered.empty());
    // Nothing is relayed to a connection that has not proved the secret.
    wxString pending;
    RawSocket waiting = RawPeer(pending);
    m_server->Send("<bib_time>", 1);
    EXPECT_EQ(waiting.Receive(50), "");
}

TEST_F(RelayTest, ServerWithoutSecretRefusesEveryone)
{
    Station open(ServerSettings(""), m_services);
    ASSERT_TRUE(open.relay.StartNotificationServer());
    advSocketServer* server = open.relay.GetNotificationServer();
    EXPECT_TRUE(open.HasLine(L"aucun secret partagé", advMESSAGE_WARNING));
    Station client(ClientSettings(server->GetPort(), 0, ""), m_services);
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
    Station off("<main><socket_server_notification activation=\"yes\"/><socket_client_notification/></main>",
                m_services);
    EXPECT_FALSE(off.relay.StartNotificationServer());
    EXPECT_FALSE(off.relay.StartNotificationClient());
    EXPECT_FALSE(off.relay.CloseNotificationServer());
    luaTable payload;
    EXPECT_FALSE(off.relay.RelayNotify("<bib_time>", &payload));
    EXPECT_TRUE(payload.IsNil("key"));
    EXPECT_EQ(off.relay.GetNotificationClientFilter(), 0);

    Station odd("<main><socket_client_notification activation=\"1\" port=\"abc\" filter=\"2\"/></main>", m_services);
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

    Station local("<main><socket_server_notification activation=\"1\" port=\"0\"/></main>", m_services);
    ASSERT_TRUE(local.relay.StartNotificationServer());
    EXPECT_EQ(local.relay.GetNotificationServer()->GetIPAddress(), "127.0.0.1");
    EXPECT_EQ(local.relay.GetNotificationServer()->GetName(), "Socket Server Notification");
}
