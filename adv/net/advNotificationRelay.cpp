#include "advNotificationRelay.h"

#include <wx/socket.h>
#include <wx/xml/xml.h>

#include "advCircularBuffer.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advSocketClient.h"
#include "advSocketMessage.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaTable.h"

const char* const advNotificationRelay::SERVER_NAME = "Socket Server Notification";

namespace
{
const wxString kServerSection = "main/socket_server_notification";
const wxString kClientSection = "main/socket_client_notification";
const wxString kFilterKey = "<socket_filter>";
const wxString kChallengeKey = "<socket_challenge>";
// Listeners and clients without a configured host stay on this machine.
const wxString kLocalHost = "127.0.0.1";
constexpr size_t kChallengeBytes = 16;

const char* const kFilter1[] = {"<on_course>",  "<bib_penalty>", "<penalty_add>", "<bib_time>",
                                "<bib_insert>", "<bib_delete>",  "<run_erase>"};
const char* const kFilter2[] = {"<bib_penalty>", "<penalty_add>", "<passage_update>", "<passage_insert>",
                                "<run_erase>"};

wxString PeerAddress(const wxSocketBase* socket)
{
    wxIPV4address peer;
    return socket && socket->IsOk() && socket->GetPeer(peer) ? peer.IPAddress() : wxString();
}
} // namespace

advNotificationRelay::advNotificationRelay(advNotificationRelayHost* host) : m_host(host)
{
}

advNotificationRelay::~advNotificationRelay()
{
    CloseNotificationClient();
    CloseNotificationServer();
}

// ================================================================ settings

wxString advNotificationRelay::Setting(const wxString& section, const wxString& attribute,
                                       const wxString& defaultValue) const
{
    advXmlDocument* settings = m_host->GetRelaySettings();
    wxXmlNode* node = settings ? settings->FindNode(section) : nullptr;
    return node ? node->GetAttribute(attribute, defaultValue) : defaultValue;
}

bool advNotificationRelay::IsActive(const wxString& section) const
{
    advXmlDocument* settings = m_host->GetRelaySettings();
    return settings && settings->FindNode(section) && Setting(section, "activation", "") == "1";
}

int advNotificationRelay::GetNotificationClientFilter() const
{
    return wxAtoi(Setting(kClientSection, "filter", "0"));
}

// ================================================================ server

advSocketServer* advNotificationRelay::GetNotificationServer() const
{
    return advSocketServer::FindByInputHandler(&m_serverTag);
}

advSocketClient* advNotificationRelay::GetNotificationClient() const
{
    return advSocketClient::FindByInputHandler(&m_clientTag);
}

bool advNotificationRelay::CloseNotificationServer()
{
    advSocketServer* server = GetNotificationServer();
    if (!server)
        return false;
    delete server; // its connections leave through PeerRemoved
    m_peers.clear();
    return true;
}

bool advNotificationRelay::StartNotificationServer()
{
    CloseNotificationServer();
    if (!IsActive(kServerSection))
        return false;
    const wxString host = Setting(kServerSection, "hostname", "");
    wxIPV4address address;
    address.Hostname(host.empty() ? kLocalHost : host);
    address.Service(static_cast<unsigned short>(wxAtoi(Setting(kServerSection, "port", "9000"))));
    m_serverSecret = Setting(kServerSection, "secret", "");
    auto* server = new advSocketServer(m_host->GetRelayEventHandler(), address, wxSOCKET_NOWAIT, SERVER_NAME,
                                       m_host->GetRelayMessage(), this);
    server->SetOnInput([this](advSocketServer& s, wxSocketBase* socket) { ReadSocketServerNotification(s, socket); },
                       &m_serverTag);
    server->SetOnClientAdded([this](advSocketServer& s, wxSocketBase* socket) { PeerAdded(s, socket); });
    server->SetOnClientRemoved([this](advSocketServer&, wxSocketBase* socket) { PeerRemoved(socket); });
    if (m_serverSecret.empty())
        advMessage::Report(server->GetMessage(),
                           server->GetDescription() +
                               L" : aucun secret partagé (attribut \"secret\"), toute connexion sera refusée",
                           advMESSAGE_WARNING);
    return true;
}

void advNotificationRelay::PeerAdded(advSocketServer& server, wxSocketBase* socket)
{
    Peer& peer = m_peers[socket];
    peer = Peer();
    m_filters.erase(socket);
    peer.challenge = advTools::GetRandomHex(kChallengeBytes);
    luaTable challenge;
    challenge.SetString("key", kChallengeKey).SetString("challenge", peer.challenge);
    if (peer.challenge.empty() || !SendSocketTable(socket, challenge, false))
        Refuse(server, socket, L"défi impossible à envoyer");
}

void advNotificationRelay::PeerRemoved(wxSocketBase* socket)
{
    m_peers.erase(socket);
    m_filters.erase(socket);
}

bool advNotificationRelay::IsAuthenticated(const wxSocketBase* socket) const
{
    const auto it = m_peers.find(socket);
    return it != m_peers.end() && it->second.authenticated;
}

void advNotificationRelay::Refuse(advSocketServer& server, wxSocketBase* socket, const wxString& why)
{
    advMessage::Report(server.GetMessage(),
                       server.GetDescription() + L" : connexion refusée de " + PeerAddress(socket) + " (" + why + ")",
                       advMESSAGE_ERROR);
    server.RemoveClient(socket, true, false);
}

void advNotificationRelay::ReadSocketServerNotification(advSocketServer& server, wxSocketBase* socket)
{
    advCircularBuffer* ring = server.ReadToCircularBuffer(socket);
    if (!ring)
        return;
    const auto result = advSocketMessage::CutMessages(
        *ring, server.GetMessage(), [&server] { return server.GetDescription(); },
        [&](luaTable& record, const std::string& text) { return ServerMessage(server, socket, record, text); });
    if (result == advSocketMessage::CutResult::Overflow)
    {
        advMessage::Report(server.GetMessage(), advSocketMessage::OverflowLine(server.GetDescription()),
                           advMESSAGE_ERROR);
        server.RemoveClient(socket, true, true);
    }
}

bool advNotificationRelay::ServerMessage(advSocketServer& server, wxSocketBase* socket, luaTable& record,
                                         const std::string& text)
{
    Trace("trace socket : ReadSocketServerNotification " + wxString::FromUTF8(text.data(), text.size()));
    const wxString key = record.GetString("key");
    auto peer = m_peers.find(socket);
    if (peer == m_peers.end())
        return false;
    if (!peer->second.authenticated)
    {
        // The first message must prove the shared secret.
        if (key != kFilterKey || m_serverSecret.empty() ||
            !advTools::CheckHmacSHA256(m_serverSecret, peer->second.challenge, record.GetString("auth")))
        {
            Refuse(server, socket, L"authentification");
            return false;
        }
        peer->second.authenticated = true;
    }
    if (key == kFilterKey)
    {
        SetSocketFilter(socket, record.GetInt("filter", 1));
        return true;
    }
    if (!IsKeyAccepted(socket, key))
        return true;
    record.SetBool("socket", true);
    const bool delivered = Deliver(key, record);
    // A subscriber may have closed the relay or this connection meanwhile.
    if (GetNotificationServer() != &server || !server.FindClientRecord(socket))
        return false;
    if (delivered)
        SendToPeers(server, socket, key, text);
    return true;
}

void advNotificationRelay::SendToPeers(advSocketServer& server, const wxSocketBase* except, const wxString& key,
                                       const std::string& text) const
{
    for (int i = 0; i < server.GetNbClients(); ++i)
    {
        wxSocketBase* socket = server.GetClient(i);
        if (socket != except && IsAuthenticated(socket) && IsKeyAccepted(socket, key))
            advSocketMessage::SendMessageBytes(socket, text);
    }
}

// ================================================================ client

bool advNotificationRelay::CloseNotificationClient()
{
    advSocketClient* client = GetNotificationClient();
    if (!client)
        return false;
    m_filters.erase(client);
    m_clientAnnounced = false;
    delete client;
    return true;
}

bool advNotificationRelay::StartNotificationClient()
{
    CloseNotificationClient();
    if (!IsActive(kClientSection))
        return false;
    const wxString host = Setting(kClientSection, "hostname", "");
    const int port = wxAtoi(Setting(kClientSection, "port", "9000"));
    m_clientSecret = Setting(kClientSection, "secret", "");
    m_clientAnnounced = false;
    auto* client = new advSocketClient(m_host->GetRelayEventHandler(), host.empty() ? kLocalHost : host, port,
                                       m_host->GetRelayMessage(), this);
    // Connected: the announcement waits for the server's challenge.
    client->SetOnConnection([this](advSocketClient&) { m_clientAnnounced = false; });
    client->SetOnInput([this](advSocketClient& c) { ReadSocketClientNotification(c); }, &m_clientTag);
    m_filters.erase(client);
    SetSocketFilter(client, GetNotificationClientFilter());
    if (m_clientSecret.empty())
        advMessage::Report(client->GetMessage(),
                           L"Socket Client Notification : aucun secret partagé (attribut \"secret\"), le "
                           L"serveur refusera la connexion",
                           advMESSAGE_WARNING);
    client->Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG, false);
    return true;
}

void advNotificationRelay::SendSocketFilter(advSocketClient& client, const wxString& challenge)
{
    const int code = GetNotificationClientFilter();
    luaTable announcement;
    announcement.SetString("key", kFilterKey).SetInt("filter", code);
    announcement.SetString("auth", advTools::GetHmacSHA256(m_clientSecret, challenge));
    if (!advTools::Assert(SendSocketTable(&client, announcement, false) > 0))
        return;
    m_clientAnnounced = true;
    advMessage::Report(
        client.GetMessage(),
        wxString::Format("Socket Client Notification %s[Filter %d] OK ...", client.GetDescription(), code),
        advMESSAGE_SUCCESS);
}

void advNotificationRelay::ReadSocketClientNotification(advSocketClient& client)
{
    advCircularBuffer* ring = client.ReadToCircularBuffer();
    if (!ring)
        return;
    advSocketMessage::CutMessages(
        *ring, client.GetMessage(), [&client] { return "Socket Client " + client.GetDescription(); },
        [&](luaTable& record, const std::string& text) {
            Trace("trace socket : ReadSocketClientNotification " + wxString::FromUTF8(text.data(), text.size()));
            const wxString key = record.GetString("key");
            if (key == kChallengeKey)
            {
                SendSocketFilter(client, record.GetString("challenge"));
                return true;
            }
            if (IsKeyAccepted(&client, key))
            {
                record.SetBool("socket", true);
                Deliver(key, record);
            }
            return GetNotificationClient() == &client;
        });
}

// ================================================================ relaying and filters

bool advNotificationRelay::Deliver(const wxString& key, luaTable& record)
{
    advNotificationServer* bus = m_host->GetRelayBus();
    if (!bus)
        return false;
    luaTable reply;
    bus->SendNotify(key, &record, &reply, false, 0, true);
    return true;
}

bool advNotificationRelay::RelayNotify(const wxString& key, luaTable* payload)
{
    advSocketServer* server = GetNotificationServer();
    advSocketClient* client = GetNotificationClient();
    if (!payload || (!server && !client))
        return false;
    payload->SetString("key", key);
    std::string text;
    if (!payload->ToJSONBytes(text, false))
        return true;
    if (server)
        SendToPeers(*server, nullptr, key, text);
    if (client && m_clientAnnounced && IsKeyAccepted(client, key))
        advSocketMessage::SendMessageBytes(client, text);
    return true;
}

bool advNotificationRelay::SetSocketFilter(const wxSocketBase* socket, int code)
{
    if (!advTools::Assert(socket != nullptr))
        return false;
    if (code != 1 && code != 2)
        return false;
    std::set<wxString>& keys = m_filters[socket];
    if (code == 1)
        keys.insert(std::begin(kFilter1), std::end(kFilter1));
    else
        keys.insert(std::begin(kFilter2), std::end(kFilter2));
    return true;
}

bool advNotificationRelay::IsKeyAccepted(const wxSocketBase* socket, const wxString& key) const
{
    const auto it = m_filters.find(socket);
    return it == m_filters.end() || it->second.count(key) > 0;
}

void advNotificationRelay::Trace(const wxString& text) const
{
    if (m_host->GetRelayTrace() & 1)
        advMessage::Report(m_host->GetRelayMessage(), text, advMESSAGE_PLAIN);
}
