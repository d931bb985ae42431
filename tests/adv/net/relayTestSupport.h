// What the relay tests share: workstations (a relay with its own settings,
// message panel and bus) in this process, and a peer on a plain socket that
// speaks the relay's protocol by hand, as the program's peers do on the wire.
#pragma once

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

inline const wxString kRelaySecret = L"secr\u00e8t partag\u00e9";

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
class RelayStation : public advNotificationRelayHost
{
public:
    struct Delivery
    {
        wxString key;
        int bib = 0;
        bool socket = false;
    };

    RelayStation(const wxString& settings, RelayServices& services) : relay(this), m_services(services)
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
    void Send(const wxString& key, int bib, luaTable* payload = nullptr)
    {
        luaTable own;
        luaTable& sent = payload ? *payload : own;
        sent.SetInt("bib", bib);
        const size_t before = delivered.size();
        m_services.sender = &relay;
        bus.SendNotify(key, &sent);
        m_services.sender = nullptr;
        EXPECT_EQ(sent.GetString("key"), key); // local subscribers see "key" too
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
    bool Got(const wxString& key, int bib) const
    {
        for (const Delivery& d : delivered)
            if (d.key == key && d.bib == bib && d.socket)
                return true;
        return false;
    }
    int CountLines(const wxString& part, int type) const
    {
        int n = 0;
        for (const auto& [text, kind] : lines.lines)
            n += kind == type && text.Contains(part) ? 1 : 0;
        return n;
    }
    bool HasLine(const wxString& part, int type) const { return CountLines(part, type) > 0; }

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

inline wxString RelayServerSettings(const wxString& secret, const wxString& more = wxString())
{
    return "<main><socket_server_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"0\" secret=\"" + secret +
           "\" " + more + "/></main>";
}

inline wxString RelayClientSettings(int port, int filter, const wxString& secret, const wxString& more = wxString())
{
    return wxString::Format("<main><socket_client_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"%d\" "
                            "filter=\"%d\" secret=\"%s\" %s/></main>",
                            port, filter, secret, more);
}

// ---- The protocol by hand ----

// A proof as an end of that role makes it for the two challenges.
inline std::string RelayProof(const wxString& secret, const std::string& role, const std::string& serverNonce,
                              const std::string& clientNonce)
{
    return advTools::GetHmacSHA256(secret, role + "\n" + serverNonce + "\n" + clientNonce).ToStdString();
}

// One end of a relay connection on a plain socket.
struct WirePeer
{
    RawSocket socket;
    std::string received; // bytes not cut into messages yet
    std::string serverNonce;
    std::string clientNonce;
    std::string key;
    uint64_t sent = 0;

    // Both ends proven: the message key of the connection.
    void StartSession(const wxString& secret)
    {
        key = advTools::GetHmacSHA256(secret, "session\n" + serverNonce + "\n" + clientNonce).ToStdString();
    }
    // A message of a proven connection: the text with its authentication as
    // last member.
    std::string Sealed(const std::string& json, const std::string& role)
    {
        const std::string mac = advTools::GetHmacSHA256Bytes(key, role + "\n" + std::to_string(sent++) + "\n" + json);
        return Message(json.substr(0, json.size() - 1) + ",\"socket_mac\":\"" + mac + "\"}");
    }
};

// A test with a relay server station and peers of it.
class RelayLoopTest : public SocketLoopTest
{
protected:
    // (Re)starts the server station with more settings.
    void StartServer(const wxString& more = wxString())
    {
        m_server.reset();
        m_server = std::make_unique<RelayStation>(RelayServerSettings(kRelaySecret, more), m_services);
        ASSERT_TRUE(m_server->relay.StartNotificationServer());
        ASSERT_NE(Server(), nullptr);
        ASSERT_TRUE(Server()->IsOk());
    }
    void SetUp() override { StartServer(); }

    advSocketServer* Server() { return m_server->relay.GetNotificationServer(); }
    int AuthenticatedPeers()
    {
        int n = 0;
        for (int i = 0; i < Server()->GetNbClients(); ++i)
            n += m_server->relay.IsAuthenticated(Server()->GetClient(i)) ? 1 : 0;
        return n;
    }
    // A relay client station connected and accepted by the server.
    std::unique_ptr<RelayStation> Client(int filter, const wxString& more = wxString())
    {
        const int before = AuthenticatedPeers();
        auto station = std::make_unique<RelayStation>(
            RelayClientSettings(Server()->GetPort(), filter, kRelaySecret, more), m_services);
        EXPECT_TRUE(station->relay.StartNotificationClient());
        EXPECT_TRUE(PumpUntil([&] { return AuthenticatedPeers() == before + 1 && station->relay.IsClientProven(); }));
        return station;
    }

    // The next message of the peer (its JSON text), the loop running until it
    // has come; empty when none comes.
    std::string NextMessage(WirePeer& peer, int limitMs = 10000)
    {
        PumpUntil(
            [&] {
            peer.received += peer.socket.Receive();
            return peer.received.find('\0') != std::string::npos;
            },
            limitMs);
        const size_t end = peer.received.find('\0');
        if (end == std::string::npos)
            return std::string();
        std::string text = peer.received.substr(0, end);
        peer.received.erase(0, end + 1);
        return text;
    }
    // The same, parsed; false when none came or it is no JSON object.
    bool NextRecord(WirePeer& peer, luaTable& record)
    {
        const std::string text = NextMessage(peer);
        return !text.empty() && record.ParseJSONBytes(text.data(), text.size());
    }
    // A plain peer (from the local address given) that has read the server's
    // challenge.
    WirePeer Challenged(const char* from = nullptr)
    {
        WirePeer peer;
        peer.socket =
            from ? RawSocket::ConnectFrom(Server()->GetPort(), from) : RawSocket::Connect(Server()->GetPort());
        luaTable record;
        EXPECT_TRUE(NextRecord(peer, record));
        EXPECT_EQ(record.GetString("key"), "<socket_challenge>");
        peer.serverNonce = record.GetString("challenge").ToStdString();
        EXPECT_EQ(peer.serverNonce.size(), 32u);
        return peer;
    }
    // A plain peer that has sent its challenge and checked the server's proof.
    WirePeer Answered()
    {
        WirePeer peer = Challenged();
        peer.clientNonce = advTools::GetRandomHex(16).ToStdString();
        EXPECT_TRUE(
            peer.socket.Send(Message(R"({"key":"<socket_challenge>","challenge":")" + peer.clientNonce + "\"}")));
        luaTable proof;
        EXPECT_TRUE(NextRecord(peer, proof));
        EXPECT_EQ(proof.GetString("key"), "<socket_proof>");
        EXPECT_EQ(proof.GetString("auth").ToStdString(),
                  RelayProof(kRelaySecret, "server", peer.serverNonce, peer.clientNonce));
        return peer;
    }
    // A plain peer the server has accepted; `filter` is the announcement's
    // member ("" for none).
    WirePeer Proven(const std::string& filter = R"("filter":0,)")
    {
        const int before = AuthenticatedPeers();
        WirePeer peer = Answered();
        EXPECT_TRUE(
            peer.socket.Send(Message(R"({"key":"<socket_filter>",)" + filter + R"("auth":")" +
                                     RelayProof(kRelaySecret, "client", peer.serverNonce, peer.clientNonce) + "\"}")));
        EXPECT_TRUE(PumpUntil([&] { return AuthenticatedPeers() == before + 1; }));
        peer.StartSession(kRelaySecret);
        return peer;
    }

    RelayServices m_services;
    std::unique_ptr<RelayStation> m_server;
};
