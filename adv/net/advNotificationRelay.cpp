/*
 * Passes bus notifications between workstations over TCP, as server, client or both. On
 * connecting, each end sends a random challenge; the server proves first that it knows the shared
 * secret, then the client does so in its filter message, and both derive a session key from the
 * secret and the two challenges. From then on every message carries an HMAC over its role, number
 * and text. A valid message is filtered, checked for repeats, delivered to the local bus and, on
 * the server, passed on to the other proven peers. One timer closes links that prove nothing in
 * time.
 */
#include "advNotificationRelay.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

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
const wxString kProofKey = "<socket_proof>";
// The role enters every proof and every message MAC, so both ends must use the same two words, and
// what one end produced does not verify as coming from the other.
const char* const kServerRole = "server";
const char* const kClientRole = "client";
// Listeners and clients without a configured host stay on this machine.
const wxString kLocalHost = "127.0.0.1";
// 16 random bytes, written as 32 hexadecimal digits.
constexpr size_t kChallengeBytes = 16;
// The last member of every message of a proven connection.
constexpr std::string_view kMacMember = "\"socket_mac\":\"";
// HMAC-SHA256 yields 32 bytes, hence 64 hexadecimal digits.
constexpr size_t kMacDigits = 64;

// The stored passages go with the times: a workstation that follows the
// times also shows the rows the others store.
const char* const kFilter1[] = {"<on_course>",  "<bib_penalty>", "<penalty_add>",    "<bib_time>",      "<bib_insert>",
                                "<bib_delete>", "<run_erase>",   "<passage_insert>", "<passage_update>"};
// Each of these keys is also in the first list, so adding this filter to a connection that already
// has filter 1 changes nothing.
const char* const kFilter2[] = {"<bib_penalty>", "<penalty_add>", "<passage_update>", "<passage_insert>",
                                "<run_erase>"};

// Empty when the socket is null, not usable or has no known peer; such connections then count
// together under one empty address in LimitUnproven.
wxString PeerAddress(const wxSocketBase* socket)
{
    wxIPV4address peer;
    return socket && socket->IsOk() && socket->GetPeer(peer) ? peer.IPAddress() : wxString();
}

// A challenge as this relay makes them: fixed length, so that the texts a
// proof covers cannot be cut differently.
bool IsChallenge(const wxString& text)
{
    return text.length() == 2 * kChallengeBytes && std::all_of(text.begin(), text.end(), [](wxUniChar c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// What a proof covers: the role of the end that makes it and both challenges.
wxString ProofText(const char* role, const wxString& serverNonce, const wxString& clientNonce)
{
    return wxString(role) + "\n" + serverNonce + "\n" + clientNonce;
}

// For number 5 from the server this gives "server\n5\n{...}". With the number inside, a message
// that is repeated, dropped or moved in the sequence no longer matches what the receiver expects.
std::string MacText(const char* role, uint64_t number, std::string_view text)
{
    std::string data(role);
    data += '\n';
    data += std::to_string(number);
    data += '\n';
    data += text;
    return data;
}

// The message with its authentication as last member; empty when the text is
// not a JSON object.
std::string Seal(std::string& key, uint64_t& sent, const char* role, const std::string& text)
{
    // This test comes before the number is used up: a text that cannot be sealed must not advance
    // the sender's counter, or the receiver would reject the next message.
    if (!advTools::Assert(text.size() >= 2 && text.front() == '{' && text.back() == '}'))
        return std::string();
    // The MAC covers the text as it stands before the extra member goes in; Open has to rebuild
    // exactly these bytes.
    const std::string mac = advTools::GetHmacSHA256Bytes(key, MacText(role, sent++, text));
    // The closing brace is taken off and put back after the MAC: {"a":1} becomes
    // {"a":1,"socket_mac":"..."}, while {} becomes {"socket_mac":"..."} without a comma.
    std::string sealed(text, 0, text.size() - 1);
    if (sealed.size() > 1)
        sealed += ',';
    sealed += kMacMember;
    sealed += mac;
    sealed += "\"}";
    return sealed;
}

// The text the peer sealed, when its authentication is right and comes in
// order.
bool Open(const std::string& key, uint64_t& received, const char* role, const std::string& sealed, std::string& text)
{
    // 14 characters of member name and quotes, 64 digits and the closing quote and brace make 80,
    // so the shortest sealed message, made from {}, has 81.
    const size_t tail = kMacMember.size() + kMacDigits + 2;
    if (sealed.size() < tail + 1)
        return false;
    // Position where the MAC member must start. It is found by counting from the end, not by
    // searching, so the same characters inside a value earlier in the message do no harm.
    const size_t at = sealed.size() - tail;
    if (sealed.compare(at, kMacMember.size(), kMacMember) != 0 || sealed.compare(sealed.size() - 2, 2, "\"}") != 0)
        return false;
    // Undoes what Seal did: the comma is dropped and the brace put back. Position 1 means that
    // only the opening brace came before the MAC; anything else was not laid out by Seal.
    if (sealed[at - 1] == ',')
        text.assign(sealed, 0, at - 1).push_back('}');
    else if (at == 1)
        text = "{}";
    else
        return false;
    // The expected number is the receiver's own count, not one read from the message. The output
    // text is already filled in here, so callers may use it only when the result is true.
    if (!advTools::CheckHmacSHA256Bytes(key, MacText(role, received, text),
                                        std::string_view(sealed).substr(at + kMacMember.size(), kMacDigits)))
        return false;
    // Only an accepted message advances the count, in step with the sender's.
    ++received;
    return true;
}
} // namespace

// The origin is drawn anew for each relay, so after a restart, when its sequence begins again,
// peers do not take its messages for ones already applied. It must not be empty, since
// IsNewMessage cannot recognise messages without an origin.
advNotificationRelay::advNotificationRelay(advNotificationRelayHost* host)
    : m_host(host), m_origin(advTools::GetRandomHex(kChallengeBytes))
{
    advTools::Assert(!m_origin.empty());
    m_proofTimer.Bind(wxEVT_TIMER, &advNotificationRelay::OnProofTimer, this);
}

advNotificationRelay::~advNotificationRelay()
{
    // Both closes reschedule the timer for the links that remain, so the timer is stopped last.
    CloseNotificationClient();
    CloseNotificationServer();
    m_proofTimer.Stop();
}

// ================================================================ settings

wxString advNotificationRelay::Setting(const wxString& section, const wxString& attribute,
                                       const wxString& defaultValue) const
{
    // Read from the host at each call; the default serves for a missing document, section or
    // attribute alike.
    advXmlDocument* settings = m_host->GetRelaySettings();
    wxXmlNode* node = settings ? settings->FindNode(section) : nullptr;
    return node ? node->GetAttribute(attribute, defaultValue) : defaultValue;
}

int advNotificationRelay::SettingCount(const wxString& section, const wxString& attribute, int defaultValue) const
{
    // Zero, negative numbers and text that is no number all give the default: "250" yields 250,
    // "0" and "abc" do not count.
    const int value = wxAtoi(Setting(section, attribute, ""));
    return value > 0 ? value : defaultValue;
}

bool advNotificationRelay::IsActive(const wxString& section) const
{
    advXmlDocument* settings = m_host->GetRelaySettings();
    return settings && settings->FindNode(section) && Setting(section, "activation", "") == "1";
}

int advNotificationRelay::GetNotificationClientFilter() const
{
    // Without the attribute the code is 0, which SetSocketFilter rejects; the client then has no
    // filter set and accepts every key.
    return wxAtoi(Setting(kClientSection, "filter", "0"));
}

int advNotificationRelay::ProofTimeoutMs(const wxString& section) const
{
    return SettingCount(section, "proof_timeout_ms", kDefaultProofTimeoutMs);
}

// ================================================================ proofs

wxString advNotificationRelay::Proof(const wxString& secret, const char* role, const Link& link)
{
    return advTools::GetHmacSHA256(secret, ProofText(role, link.serverNonce, link.clientNonce));
}

// An empty secret proves nothing: without this test two ends that both lack a secret would accept
// each other.
bool advNotificationRelay::IsProof(const wxString& secret, const char* role, const Link& link, const wxString& auth)
{
    return !secret.empty() &&
           advTools::CheckHmacSHA256(secret, ProofText(role, link.serverNonce, link.clientNonce), auth);
}

// Both ends compute the same key, because the text names no role; the word "session" keeps it
// apart from the texts of the two proofs. The fresh Session also drops any earlier counters, so
// this must run at the same point of the exchange on both ends.
void advNotificationRelay::StartSession(const wxString& secret, Link& link)
{
    link.step = Step::Proven;
    link.session = Session();
    link.session.key =
        advTools::GetHmacSHA256(secret, "session\n" + link.serverNonce + "\n" + link.clientNonce).ToStdString();
}

// Arms the single timer for the earliest deadline among the unproven links, or stops it when there
// is none. It is called after each change that may add, prove or remove a link.
void advNotificationRelay::ScheduleProofTimer()
{
    std::optional<Clock::time_point> next;
    const auto consider = [&next](const Link& link) {
        if (link.step != Step::Proven && link.deadline != Clock::time_point::max() && (!next || link.deadline < *next))
            next = link.deadline;
    };
    if (advSocketServer* server = GetNotificationServer())
        for (int i = 0; i < server->GetNbClients(); ++i)
            if (const auto peer = m_peers.find(server->GetClient(i)); peer != m_peers.end())
                consider(peer->second);
    if (advSocketClient* client = GetNotificationClient(); client && client->IsConnected())
        consider(m_link);
    if (!next)
    {
        m_proofTimer.Stop();
        return;
    }
    // Rounded up so that the timer does not fire just before the deadline and find nothing late:
    // 2.3 ms becomes 3. A deadline already past gives a negative wait, raised to 1 ms.
    const long long wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
    m_proofTimer.StartOnce(static_cast<int>(std::clamp<long long>(wait, 1, INT_MAX)));
}

void advNotificationRelay::OnProofTimer(wxTimerEvent&)
{
    // The timer runs as soon as the loop is free again, before the socket
    // events queued while it was busy (a long operation on this thread): what
    // a late link has already sent is read first, and only a link still not
    // proven after that is closed.
    const auto now = Clock::now();
    // The time is taken once for the whole pass; a link that expires during the pass is left to
    // the rescheduling at the end.
    const auto late = [now](const Link& link) { return link.step != Step::Proven && link.deadline <= now; };
    if (advSocketServer* server = GetNotificationServer())
    {
        const auto latePeer = [&](wxSocketBase* socket) {
            const auto peer = m_peers.find(socket);
            return peer != m_peers.end() && late(peer->second);
        };
        // Reading one connection may close others, or the server itself.
        const auto stillLate = [&](wxSocketBase* socket) {
            // The order matters: the server pointer is compared with the registered one before it
            // is used, because it may have been deleted by a subscriber.
            return GetNotificationServer() == server && server->FindClientRecord(socket) && latePeer(socket);
        };
        // The late sockets are collected first, since removing one while walking the server's list
        // by index would shift the others.
        std::vector<wxSocketBase*> sockets;
        for (int i = 0; i < server->GetNbClients(); ++i)
            if (wxSocketBase* socket = server->GetClient(i); latePeer(socket))
                sockets.push_back(socket);
        for (wxSocketBase* socket : sockets)
        {
            if (!stillLate(socket))
                continue;
            ReadSocketServerNotification(*server, socket);
            if (stillLate(socket))
                Refuse(*server, socket, L"aucune preuve dans le délai");
        }
    }
    advSocketClient* const client = GetNotificationClient();
    // Evaluated again after the read, which may have proven, closed or deleted the client; the
    // pointer comparison comes before any use of it.
    const auto clientLate = [&] {
        return client && GetNotificationClient() == client && client->IsConnected() && late(m_link);
    };
    if (clientLate())
    {
        ReadSocketClientNotification(*client);
        if (clientLate())
            DropClient(*client, L"aucune preuve du serveur dans le délai");
    }
    ScheduleProofTimer();
}

// ================================================================ server

advSocketServer* advNotificationRelay::GetNotificationServer() const
{
    // The relay stores no pointer to its server and finds it by the address of this tag,
    // registered in SetOnInput. Code that holds a server across a callback compares it with this
    // result to learn whether it still exists.
    return advSocketServer::FindByInputHandler(&m_serverTag);
}

advSocketClient* advNotificationRelay::GetNotificationClient() const
{
    return advSocketClient::FindByInputHandler(&m_clientTag);
}

// Returns false when no server was running. The peers are cleared after the delete because
// PeerRemoved still works on them during it.
bool advNotificationRelay::CloseNotificationServer()
{
    advSocketServer* server = GetNotificationServer();
    if (!server)
        return false;
    delete server; // its connections leave through PeerRemoved
    m_peers.clear();
    ScheduleProofTimer();
    return true;
}

// Any running server is closed first, even when the settings no longer activate one, so calling
// this again also applies a deactivation. The secret, delay and limits are copied here; later
// changes to them wait for the next start.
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
    m_serverProofMs = ProofTimeoutMs(kServerSection);
    m_maxUnproven = SettingCount(kServerSection, "max_unproven", kDefaultMaxUnproven);
    m_maxUnprovenPerAddress = SettingCount(kServerSection, "max_unproven_per_address", kDefaultMaxUnprovenPerAddress);
    auto* server = new advSocketServer(m_host->GetRelayEventHandler(), address, wxSOCKET_NOWAIT, SERVER_NAME,
                                       m_host->GetRelayMessage(), this);
    // The tag given with the handler is what GetNotificationServer looks for.
    server->SetOnInput([this](advSocketServer& s, wxSocketBase* socket) { ReadSocketServerNotification(s, socket); },
                       &m_serverTag);
    server->SetOnClientAdded([this](advSocketServer& s, wxSocketBase* socket) { PeerAdded(s, socket); });
    server->SetOnClientRemoved([this](advSocketServer&, wxSocketBase* socket) { PeerRemoved(socket); });
    // The server still listens without a secret, but ServerMessage then refuses a connection at
    // its first message.
    if (m_serverSecret.empty())
        advMessage::Report(server->GetMessage(),
                           server->GetDescription() +
                               L" : aucun secret partagé (attribut \"secret\"), toute connexion sera refusée",
                           advMESSAGE_WARNING);
    return true;
}

// Starts the exchange for a new connection: the server's challenge goes out at once, without
// waiting for the client's. The record and filter are reset first, as the socket's address may be
// one that an earlier connection had.
void advNotificationRelay::PeerAdded(advSocketServer& server, wxSocketBase* socket)
{
    Peer& peer = m_peers[socket];
    peer = Peer();
    m_filters.erase(socket);
    peer.serverNonce = advTools::GetRandomHex(kChallengeBytes);
    peer.address = PeerAddress(socket);
    peer.order = ++m_lastOrder;
    peer.deadline = Clock::now() + std::chrono::milliseconds(m_serverProofMs);
    // A copy, because LimitUnproven may refuse this very connection and erase the record that
    // holds the original while the address is still in use.
    const wxString address = peer.address;
    luaTable challenge;
    challenge.SetString("key", kChallengeKey).SetString("challenge", peer.serverNonce);
    if (peer.serverNonce.empty() || !SendSocketTable(socket, challenge, false))
        Refuse(server, socket, L"défi impossible à envoyer");
    else
        LimitUnproven(server, address);
    ScheduleProofTimer();
}

// Applies the limit per address first, then the overall one. With a limit of 4, a fifth unproven
// connection makes the count 5 and the oldest is refused, so newcomers displace those that have
// waited longest. Proven peers do not count.
void advNotificationRelay::LimitUnproven(advSocketServer& server, const wxString& address)
{
    // The oldest unproven connection (of the address when given) while there
    // are more than `cap`.
    const auto oldestPast = [&](const wxString* of, int cap) -> wxSocketBase* {
        int count = 0;
        wxSocketBase* oldest = nullptr;
        uint64_t oldestOrder = 0;
        for (int i = 0; i < server.GetNbClients(); ++i)
        {
            wxSocketBase* socket = server.GetClient(i);
            const auto peer = m_peers.find(socket);
            if (peer == m_peers.end() || peer->second.step == Step::Proven || (of && peer->second.address != *of))
                continue;
            ++count;
            if (!oldest || peer->second.order < oldestOrder)
            {
                oldest = socket;
                oldestOrder = peer->second.order;
            }
        }
        return count > cap ? oldest : nullptr;
    };
    // Each round depends on Refuse taking the connection off the server, which lowers the count;
    // the list is scanned afresh because its indexes have changed.
    while (wxSocketBase* socket = oldestPast(&address, m_maxUnprovenPerAddress))
        Refuse(server, socket, L"trop de connexions en attente de preuve");
    while (wxSocketBase* socket = oldestPast(nullptr, m_maxUnproven))
        Refuse(server, socket, L"trop de connexions en attente de preuve");
}

// Both maps are keyed by the socket pointer, so the entries must go with the connection, before
// another one can receive the same address.
void advNotificationRelay::PeerRemoved(wxSocketBase* socket)
{
    m_peers.erase(socket);
    m_filters.erase(socket);
}

bool advNotificationRelay::IsAuthenticated(const wxSocketBase* socket) const
{
    const auto it = m_peers.find(socket);
    return it != m_peers.end() && it->second.step == Step::Proven;
}

// Reports, then removes the connection, which erases its peer record through PeerRemoved. A
// reference to that record is invalid afterwards, so callers return at once. The address is read
// while the socket still exists.
void advNotificationRelay::Refuse(advSocketServer& server, wxSocketBase* socket, const wxString& why)
{
    advMessage::Report(server.GetMessage(),
                       server.GetDescription() + L" : connexion refusée de " + PeerAddress(socket) + " (" + why + ")",
                       advMESSAGE_ERROR);
    server.RemoveClient(socket, true, false);
}

void advNotificationRelay::ReadSocketServerNotification(advSocketServer& server, wxSocketBase* socket)
{
    // Before its proof a connection is read a few KiB at a time and its first
    // malformed message closes it; once proven, the usual rules apply to what
    // follows, read again under them.
    while (true)
    {
        // Fixed for one pass. When ServerMessage completes the proof it stops the cutting, and the
        // next pass reads the remaining bytes with the larger limit.
        const bool proven = IsAuthenticated(socket);
        const size_t limit = proven ? advSocketMessage::GetMaxPending() : kProofFrameBytes;
        advCircularBuffer* ring = server.ReadToCircularBuffer(socket, limit);
        if (!ring)
            return;
        // The callback's result decides whether cutting goes on; false gives Stopped, which is
        // also how the loop learns that a connection may be gone.
        const auto result = advSocketMessage::CutMessages(
            *ring, server.GetMessage(), [&server] { return server.GetDescription(); },
            [&](luaTable& record, const std::string& text) { return ServerMessage(server, socket, record, text); },
            !proven, limit);
        switch (result)
        {
        case advSocketMessage::CutResult::Done: return;
        case advSocketMessage::CutResult::Stopped:
            // The relay or the connection may be gone; or the peer has just
            // proved itself.
            if (!proven && GetNotificationServer() == &server && server.FindClientRecord(socket) &&
                IsAuthenticated(socket))
                continue;
            // Reached when the connection was refused or closed, or when the server itself has
            // gone; neither may be touched any more.
            return;
        case advSocketMessage::CutResult::Malformed: Refuse(server, socket, L"message invalide"); return;
        case advSocketMessage::CutResult::Overflow:
            if (proven)
            {
                advMessage::Report(server.GetMessage(), advSocketMessage::OverflowLine(server.GetDescription(), limit),
                                   advMESSAGE_ERROR);
                server.RemoveClient(socket, true, true);
            }
            else
                Refuse(server, socket, wxString::Format(L"message de plus de %zu octets avant la preuve", limit));
            return;
        }
    }
}

// Takes one message through the step its connection has reached: client challenge, client proof,
// then sealed traffic. True lets the reader go on with the next message; false stops it, either
// because the connection may be gone or because its rules have just changed.
bool advNotificationRelay::ServerMessage(advSocketServer& server, wxSocketBase* socket, luaTable& record,
                                         const std::string& text)
{
    Trace("trace socket : ReadSocketServerNotification " + wxString::FromUTF8(text.data(), text.size()));
    const wxString key = record.GetString("key");
    auto found = m_peers.find(socket);
    if (found == m_peers.end())
        return false;
    Peer& peer = found->second;
    switch (peer.step)
    {
    case Step::Challenge:
    {
        // The client's challenge, answered with this server's proof.
        const wxString challenge = record.GetString("challenge");
        // A client that returns the server's own challenge is refused: the two must differ for
        // each end to have contributed its own random part.
        if (key != kChallengeKey || m_serverSecret.empty() || !IsChallenge(challenge) || challenge == peer.serverNonce)
        {
            Refuse(server, socket, L"authentification");
            return false;
        }
        // Stored before the proof is made, since Proof reads both challenges from the record.
        peer.clientNonce = challenge;
        luaTable proof;
        proof.SetString("key", kProofKey).SetString("auth", Proof(m_serverSecret, kServerRole, peer));
        if (!SendSocketTable(socket, proof, false))
        {
            Refuse(server, socket, L"preuve impossible à envoyer");
            return false;
        }
        // The step advances only once the proof has been sent; a failed send has already led to a
        // refusal.
        peer.step = Step::Proof;
        return true;
    }
    case Step::Proof:
        // The client's first filter message also carries its proof, so nothing is delivered from a
        // connection before this test passes.
        if (key != kFilterKey || !IsProof(m_serverSecret, kClientRole, peer, record.GetString("auth")))
        {
            Refuse(server, socket, L"authentification");
            return false;
        }
        StartSession(m_serverSecret, peer);
        // A message without a filter code counts as filter 1.
        SetSocketFilter(socket, record.GetInt("filter", 1));
        ScheduleProofTimer();
        return false; // what follows is read under the rules of a proven peer
    case Step::Proven: break;
    }
    std::string plain;
    // Any failure closes the connection: once the count or the text disagrees, the numbering
    // cannot be taken up again.
    if (!Open(peer.session.key, peer.session.received, kClientRole, text, plain))
    {
        Refuse(server, socket, L"message non authentifié");
        return false;
    }
    // The MAC belongs to this connection only and is kept from the subscribers.
    record.SetNil("socket_mac");
    if (key == kFilterKey)
    {
        SetSocketFilter(socket, record.GetInt("filter", 1));
        return true;
    }
    // The filter is tested first, so a key that is filtered out does not record its sequence
    // number as applied. Either way the message is dropped quietly and the connection goes on.
    if (!IsKeyAccepted(socket, key) || !IsNewMessage(record))
        return true;
    record.SetBool("socket", true);
    // The peer record is not used after this call, as a subscriber may have caused it to be
    // erased.
    const bool delivered = Deliver(key, record);
    // A subscriber may have closed the relay or this connection meanwhile.
    if (GetNotificationServer() != &server || !server.FindClientRecord(socket))
        return false;
    // What is forwarded is the sender's own text, with its origin and sequence number intact, so
    // that a relay that meets the message by two routes can recognise it. Without a local bus
    // nothing is forwarded.
    if (delivered)
        SendToPeers(server, socket, key, plain);
    return true;
}

// Sends to every proven peer whose filter accepts the key. The exception is the connection the
// message came from; null leaves nobody out.
void advNotificationRelay::SendToPeers(advSocketServer& server, const wxSocketBase* except, const wxString& key,
                                       const std::string& text)
{
    for (int i = 0; i < server.GetNbClients(); ++i)
    {
        wxSocketBase* socket = server.GetClient(i);
        const auto peer = m_peers.find(socket);
        if (socket == except || peer == m_peers.end() || peer->second.step != Step::Proven ||
            !IsKeyAccepted(socket, key))
            continue;
        Session& session = peer->second.session;
        // Sealed separately for each recipient, as each session has its own key and count. Peers
        // skipped above use up no number, which keeps their sequence without gaps.
        const std::string sealed = Seal(session.key, session.sent, kServerRole, text);
        if (!sealed.empty())
            advSocketMessage::SendMessageBytes(socket, sealed);
    }
}

// ================================================================ client

bool advNotificationRelay::CloseNotificationClient()
{
    advSocketClient* client = GetNotificationClient();
    if (!client)
        return false;
    // The filter is keyed by the client's address and must go before the delete, as a later object
    // may be given the same address.
    m_filters.erase(client);
    m_link = Link();
    delete client;
    ScheduleProofTimer();
    return true;
}

// Like the server's start, this closes the running client first, so it also serves to apply
// changed settings. True means that a connection was attempted, not that it succeeded;
// IsClientProven tells that.
bool advNotificationRelay::StartNotificationClient()
{
    CloseNotificationClient();
    if (!IsActive(kClientSection))
        return false;
    const wxString host = Setting(kClientSection, "hostname", "");
    const int port = wxAtoi(Setting(kClientSection, "port", "9000"));
    m_clientSecret = Setting(kClientSection, "secret", "");
    m_clientProofMs = ProofTimeoutMs(kClientSection);
    m_link = Link();
    auto* client = new advSocketClient(m_host->GetRelayEventHandler(), host.empty() ? kLocalHost : host, port,
                                       m_host->GetRelayMessage(), this);
    // The handlers are in place before Connect, so that no early event of the connection is
    // missed.
    client->SetOnConnection([this](advSocketClient& c) { ClientConnected(c); });
    client->SetOnInput([this](advSocketClient& c) { ReadSocketClientNotification(c); }, &m_clientTag);
    m_filters.erase(client);
    // Limits what this end accepts and sends; the same setting is read again for the announcement,
    // which tells the server what to send.
    SetSocketFilter(client, GetNotificationClientFilter());
    if (m_clientSecret.empty())
        advMessage::Report(client->GetMessage(),
                           L"Socket Client Notification : aucun secret partagé (attribut \"secret\"), le "
                           L"serveur refusera la connexion",
                           advMESSAGE_WARNING);
    client->Connect(wxSOCKET_NOWAIT, true, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG, false);
    return true;
}

bool advNotificationRelay::IsClientProven() const
{
    const advSocketClient* client = GetNotificationClient();
    return client && client->IsConnected() && m_link.step == Step::Proven;
}

// Runs for each connection made. The fresh link discards the key, counters and challenges of the
// previous one, none of which would fit the new exchange.
void advNotificationRelay::ClientConnected(advSocketClient& client)
{
    // The challenge goes at once; the filter waits for the server's proof.
    m_link = Link();
    m_link.clientNonce = advTools::GetRandomHex(kChallengeBytes);
    m_link.deadline = Clock::now() + std::chrono::milliseconds(m_clientProofMs);
    luaTable challenge;
    challenge.SetString("key", kChallengeKey).SetString("challenge", m_link.clientNonce);
    if (m_link.clientNonce.empty() || !SendSocketTable(&client, challenge, false))
        DropClient(client, L"défi impossible à envoyer");
    ScheduleProofTimer();
}

// Closes the connection but keeps the client object and its filter; only CloseNotificationClient
// deletes it. Callers may therefore still use the client and its buffer afterwards.
void advNotificationRelay::DropClient(advSocketClient& client, const wxString& why)
{
    advMessage::Report(client.GetMessage(),
                       "Socket Client Notification " + client.GetDescription() + L" : connexion fermée (" + why + ")",
                       advMESSAGE_ERROR);
    m_link = Link();
    // Events go off before the close, so that closing here is not reported back as a lost
    // connection.
    client.Notify(false);
    client.Close();
    ScheduleProofTimer();
}

void advNotificationRelay::ReadSocketClientNotification(advSocketClient& client)
{
    // The same rules as on the server's connections.
    while (true)
    {
        const bool proven = m_link.step == Step::Proven;
        const size_t limit = proven ? advSocketMessage::GetMaxPending() : kProofFrameBytes;
        advCircularBuffer* ring = client.ReadToCircularBuffer(limit);
        if (!ring)
            return;
        const auto result = advSocketMessage::CutMessages(
            *ring, client.GetMessage(), [&client] { return "Socket Client " + client.GetDescription(); },
            [&](luaTable& record, const std::string& text) { return ClientMessage(client, record, text); }, !proven,
            limit);
        switch (result)
        {
        case advSocketMessage::CutResult::Done: return;
        case advSocketMessage::CutResult::Stopped:
            // Tested before the client or its buffer is touched: both may have been deleted with
            // it.
            if (GetNotificationClient() != &client)
                return; // closed by a subscriber
            // Bytes left over from a closed connection must not be read as the beginning of the
            // next one.
            if (!client.IsConnected())
                ring->Clear();
            else if (!proven && m_link.step == Step::Proven)
                continue;
            return;
        // Unlike a refused peer on the server, the dropped client still exists, so its buffer is
        // emptied after the switch.
        case advSocketMessage::CutResult::Malformed: DropClient(client, L"message invalide"); break;
        case advSocketMessage::CutResult::Overflow:
            DropClient(client, proven ? wxString::Format(L"message de plus de %zu octets sans fin", limit)
                                      : wxString::Format(L"message de plus de %zu octets avant la preuve", limit));
            break;
        }
        ring->Clear();
        return;
    }
}

// The mirror of ServerMessage: server challenge, server proof, then sealed traffic, with the same
// meaning of the result. The server sends its challenge on accepting the connection, so it arrives
// ahead of the proof.
bool advNotificationRelay::ClientMessage(advSocketClient& client, luaTable& record, const std::string& text)
{
    Trace("trace socket : ReadSocketClientNotification " + wxString::FromUTF8(text.data(), text.size()));
    const wxString key = record.GetString("key");
    switch (m_link.step)
    {
    case Step::Challenge:
    {
        const wxString challenge = record.GetString("challenge");
        // The server must not answer with this client's own challenge, or only one end would have
        // contributed to the proofs and the key.
        if (key != kChallengeKey || !IsChallenge(challenge) || challenge == m_link.clientNonce)
        {
            DropClient(client, L"authentification du serveur");
            return false;
        }
        m_link.serverNonce = challenge;
        m_link.step = Step::Proof;
        return true;
    }
    case Step::Proof:
    {
        // The server has to prove itself before this client sends its own proof. An empty client
        // secret fails here, because IsProof rejects it.
        if (key != kProofKey || !IsProof(m_clientSecret, kServerRole, m_link, record.GetString("auth")))
        {
            DropClient(client, L"authentification du serveur");
            return false;
        }
        const int code = GetNotificationClientFilter();
        luaTable announcement;
        announcement.SetString("key", kFilterKey).SetInt("filter", code);
        announcement.SetString("auth", Proof(m_clientSecret, kClientRole, m_link));
        // Sent unsealed, since the server expects the proof in this form; the session, whose
        // messages are sealed and counted, begins just after it.
        if (!SendSocketTable(&client, announcement, false))
        {
            DropClient(client, L"preuve impossible à envoyer");
            return false;
        }
        StartSession(m_clientSecret, m_link);
        ScheduleProofTimer();
        advMessage::Report(
            client.GetMessage(),
            wxString::Format("Socket Client Notification %s[Filter %d] OK ...", client.GetDescription(), code),
            advMESSAGE_SUCCESS);
        return false; // what follows is read under the rules of a proven server
    }
    case Step::Proven: break;
    }
    std::string plain;
    if (!Open(m_link.session.key, m_link.session.received, kServerRole, text, plain))
    {
        DropClient(client, L"message non authentifié");
        return false;
    }
    record.SetNil("socket_mac");
    // Same order as on the server, but the message is not passed on: a client has the server as
    // its only peer.
    if (IsKeyAccepted(&client, key) && IsNewMessage(record))
    {
        record.SetBool("socket", true);
        Deliver(key, record);
    }
    // Evaluated after the delivery, in which a subscriber may have closed the connection or
    // deleted the client; false then stops the reader.
    return GetNotificationClient() == &client && client.IsConnected();
}

// ================================================================ relaying and filters

bool advNotificationRelay::IsNewMessage(luaTable& record)
{
    // A peer that names no origin cannot be told apart: its messages count.
    const wxString origin = record.IsString("origin") ? record.GetString("origin") : wxString();
    if (origin.empty())
        return true;
    // A message of this relay that came back through others has already been applied here.
    if (origin == m_origin)
        return false;
    const int seq = record.IsInteger("origin_seq") ? record.GetInt("origin_seq") : 0;
    // Keeps the highest number applied for each origin. If 7 comes first it is stored and
    // accepted; a second 7 or a late 6 is dropped; 9 is accepted even without 8, because filters
    // may have held that one back.
    const auto [last, first] = m_applied.emplace(origin, seq);
    if (first)
        return true;
    if (seq <= last->second)
        return false;
    last->second = seq;
    return true;
}

// Hands a received record to the local subscribers. False means only that the host has no bus; the
// subscribers' reply is not looked at.
bool advNotificationRelay::Deliver(const wxString& key, luaTable& record)
{
    advNotificationServer* bus = m_host->GetRelayBus();
    if (!bus)
        return false;
    luaTable reply;
    // While this is above zero RelayNotify does nothing, so the notification being delivered, or
    // one sent in reaction to it, does not go back out to the network. A counter rather than a
    // flag, because deliveries may nest.
    ++m_delivering;
    bus->SendNotify(key, &record, &reply, false, 0, true);
    --m_delivering;
    return true;
}

// Sends a local notification to the proven peers and, if this end is also a client, to its server.
// False means there was nothing to relay to, no record, or a delivery in progress; true does not
// promise that anything was sent.
bool advNotificationRelay::RelayNotify(const wxString& key, luaTable* payload)
{
    advSocketServer* server = GetNotificationServer();
    advSocketClient* client = GetNotificationClient();
    if (!payload || (!server && !client) || m_delivering > 0)
        return false;
    payload->SetString("key", key);
    // The origin goes in the message only; local subscribers see the record
    // as it was sent.
    payload->SetString("origin", m_origin).SetInt("origin_seq", ++m_originSeq);
    std::string text;
    // The text is made once for all recipients, and the origin fields are removed whether or not
    // that worked. The "key" field set above stays in the caller's record.
    const bool made = payload->ToJSONBytes(text, false);
    payload->SetNil("origin").SetNil("origin_seq");
    if (!made)
        return true;
    if (server)
        SendToPeers(*server, nullptr, key, text);
    if (client && IsClientProven() && IsKeyAccepted(client, key))
    {
        const std::string sealed = Seal(m_link.session.key, m_link.session.sent, kClientRole, text);
        if (!sealed.empty())
            advSocketMessage::SendMessageBytes(client, sealed);
    }
    return true;
}

// Unlike RelayNotify, this also works during a delivery and leaves out the connection to a remote
// server. True means that the text could be made, even if no peer was there to receive it.
bool advNotificationRelay::SendToProvenClients(const wxString& key, luaTable* record)
{
    advSocketServer* server = GetNotificationServer();
    if (!server || !record)
        return false;
    record->SetString("key", key);
    record->SetString("origin", m_origin).SetInt("origin_seq", ++m_originSeq);
    std::string text;
    const bool made = record->ToJSONBytes(text, false);
    record->SetNil("origin").SetNil("origin_seq");
    if (made)
        SendToPeers(*server, nullptr, key, text);
    return made;
}

// Adds the keys of filter 1 or 2 to those the connection already accepts; nothing is taken away.
// Another code returns before the map is touched, since merely creating an empty set would block
// every key.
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

// A connection without an entry accepts every key; one with an entry accepts only the keys listed
// there.
bool advNotificationRelay::IsKeyAccepted(const wxSocketBase* socket, const wxString& key) const
{
    const auto it = m_filters.find(socket);
    return it == m_filters.end() || it->second.count(key) > 0;
}

void advNotificationRelay::Trace(const wxString& text) const
{
    // Only bit 0 of the host's trace value counts: 1 and 3 turn this on, 2 does not.
    if (m_host->GetRelayTrace() & 1)
        advMessage::Report(m_host->GetRelayMessage(), text, advMESSAGE_PLAIN);
}
