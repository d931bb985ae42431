// The relay of bus notifications between the workstations of a race. One
// workstation runs the relay server, the others connect to it with the relay
// client (settings "main/socket_server_notification" and
// "main/socket_client_notification"). Every notification the local bus sends
// with relaying on leaves as a socket message (its payload with "key" set)
// to the peers whose key filter accepts it; every message that arrives is
// delivered on the local bus with "socket" = true and relaying off (so that
// it does not leave again), and the server passes it on to its other peers,
// never back to the connection it came from.
//
// Both ends prove the shared secret (attribute "secret" of both settings
// nodes) to each other before anything is relayed. Each sends its challenge
// (16 random bytes, 32 lower-case hex digits) as soon as the connection is
// made:
//   {"key": "<socket_challenge>", "challenge": nonce}
// the server answers the client's challenge with
//   {"key": "<socket_proof>", "auth": HMAC-SHA256(secret, "server\n" + Ns + "\n" + Nc)}
// and the client, once that proof is right, announces its filter with its own
//   {"key": "<socket_filter>", "filter": code, "auth": HMAC-SHA256(secret, "client\n" + Ns + "\n" + Nc)}
// (Ns the server's challenge, Nc the client's; HMACs in lower-case hex). The
// role and both challenges are inside each proof, so a proof made for one
// direction or one connection passes for no other, and a client proves
// nothing to a server that has not proved itself first. Every later message
// carries "socket_mac": HMAC-SHA256(K, role + "\n" + n + "\n" + text) as its
// last member, where K = HMAC-SHA256(secret, "session\n" + Ns + "\n" + Nc),
// role is the sender's ("server" or "client"), n counts the messages the
// sender has sent in that direction from 0, and text is the message without
// that member: a peer that only passes bytes on between the two ends can
// neither add, change, replay nor reorder a message. A message that fails
// closes the connection with one error line.
//
// Until a connection has proved itself it costs little: it must do so within
// "proof_timeout_ms" milliseconds (default 5000, both nodes), at most 4 KiB of
// it is held, its first malformed or unexpected message closes it with one
// line, and the server keeps at most "max_unproven" such connections (default
// 64) and "max_unproven_per_address" from one address (default 8), closing
// the oldest first. Proven connections are never closed by these rules.
//
// Every relayed message names the workstation it comes from: "origin" (drawn
// at random when the relay is made) and "origin_seq" (rising with each
// message it relays). A workstation applies one (origin, origin_seq) once
// and never one of its own, so a message that reaches it twice, or comes
// back, changes nothing; and what its bus sends while it delivers a message
// from another workstation stays on it (that message goes on to the others
// through the server, what it causes is computed there again): no echo.
//
// Filter codes: 0 every key; 1 the time and penalty notifications and the
// stored passages; 2 the timing impulses. A socket without filter accepts
// every key; a filter is forgotten when its connection ends. The server
// listens on the configured address, the local host when none is set.
//
// Everything runs on the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <wx/string.h>
#include <wx/timer.h>

class advMessage;
class advNotificationServer;
class advSocketClient;
class advSocketServer;
class advXmlDocument;
class luaTable;
class wxEvtHandler;
class wxSocketBase;

// What the relay asks of the application.
class advNotificationRelayHost
{
public:
    virtual ~advNotificationRelayHost() = default;
    // The handler of the relay sockets' events (the application object).
    virtual wxEvtHandler* GetRelayEventHandler() = 0;
    virtual advXmlDocument* GetRelaySettings() = 0;
    // The sink of the main message panel (null: the application's main sink).
    virtual advMessage* GetRelayMessage() = 0;
    // The trace flags; the bit of value 1 traces the relay sockets.
    virtual int GetRelayTrace() = 0;
    // The bus that receives the notifications of other workstations (that
    // of the most recent docking frame); null when there is none.
    virtual advNotificationServer* GetRelayBus() = 0;
};

class advNotificationRelay
{
public:
    static constexpr int kDefaultPort = 9000;
    static const char* const SERVER_NAME; // "Socket Server Notification"
    // The most bytes held of a connection that has not proved itself.
    static constexpr size_t kProofFrameBytes = 4096;
    static constexpr int kDefaultProofTimeoutMs = 5000;
    static constexpr int kDefaultMaxUnproven = 64;
    static constexpr int kDefaultMaxUnprovenPerAddress = 8;

    explicit advNotificationRelay(advNotificationRelayHost* host);
    advNotificationRelay(const advNotificationRelay&) = delete;
    advNotificationRelay& operator=(const advNotificationRelay&) = delete;
    // Closes its server and client.
    ~advNotificationRelay();

    // (Re)create the server or client from the settings; false when the
    // section is missing or its "activation" is not exactly "1".
    bool StartNotificationServer();
    bool StartNotificationClient();
    // False when there was none.
    bool CloseNotificationServer();
    bool CloseNotificationClient();
    advSocketServer* GetNotificationServer() const;
    advSocketClient* GetNotificationClient() const;

    // Sends one notification to the peers (the bus calls it before its local
    // delivery); false without server and client, and while a message from
    // another workstation is being delivered. The payload gets "key".
    bool RelayNotify(const wxString& key, luaTable* payload);
    // Sends a record that never travels on the bus (the timing window's
    // on-course feed) to the server's proven connections only, sealed as
    // every relayed message; false without server or record. The record
    // gets "key".
    bool SendToProvenClients(const wxString& key, luaTable* record);
    // This workstation's name in the messages it relays.
    const wxString& GetOrigin() const { return m_origin; }

    // Adds the keys of filter code 1 or 2 to the socket's filter; false for
    // any other code.
    bool SetSocketFilter(const wxSocketBase* socket, int code);
    // True when the socket has no filter or its filter holds the key.
    bool IsKeyAccepted(const wxSocketBase* socket, const wxString& key) const;
    // The client's "filter" setting; 0 when missing.
    int GetNotificationClientFilter() const;
    // Whether a connection of the server has proved the secret.
    bool IsAuthenticated(const wxSocketBase* socket) const;
    // Whether the client's server has proved the secret (the client has
    // then proved it too and announced its filter).
    bool IsClientProven() const;

    // The handlers of the relay sockets.
    void ReadSocketClientNotification(advSocketClient& client);
    void ReadSocketServerNotification(advSocketServer& server, wxSocketBase* socket);

private:
    using Clock = std::chrono::steady_clock;

    // Where one end of a connection stands in the mutual proof.
    enum class Step
    {
        Challenge, // waits for the other end's challenge
        Proof,     // waits for the other end's proof
        Proven     // both ends have proved the secret
    };
    // The message authentication of a proven connection.
    struct Session
    {
        std::string key;
        uint64_t sent = 0;
        uint64_t received = 0;
    };
    // One end's state of a connection.
    struct Link
    {
        Step step = Step::Challenge;
        wxString serverNonce;
        wxString clientNonce;
        // When the other end must have proved itself (none before the
        // connection is made).
        Clock::time_point deadline = Clock::time_point::max();
        Session session;
    };
    struct Peer : Link
    {
        wxString address;
        // Arrival order: the oldest unproven connections are closed first.
        uint64_t order = 0;
    };

    wxString Setting(const wxString& section, const wxString& attribute, const wxString& defaultValue) const;
    // A positive whole number setting; the default when missing or not positive.
    int SettingCount(const wxString& section, const wxString& attribute, int defaultValue) const;
    bool IsActive(const wxString& section) const;
    int ProofTimeoutMs(const wxString& section) const;
    // The proof the end of that role gives for the link's challenges; whether
    // `auth` is that proof (never with an empty secret).
    static wxString Proof(const wxString& secret, const char* role, const Link& link);
    static bool IsProof(const wxString& secret, const char* role, const Link& link, const wxString& auth);
    // Both ends proven: the message key of the connection.
    static void StartSession(const wxString& secret, Link& link);

    void PeerAdded(advSocketServer& server, wxSocketBase* socket);
    void PeerRemoved(wxSocketBase* socket);
    // Closes the oldest unproven connections past the caps.
    void LimitUnproven(advSocketServer& server, const wxString& address);
    // One message from a server connection; false when the connection was
    // closed or has just proved itself (its rules change).
    bool ServerMessage(advSocketServer& server, wxSocketBase* socket, luaTable& record, const std::string& text);
    // Closes the connection with one error line.
    void Refuse(advSocketServer& server, wxSocketBase* socket, const wxString& why);
    void ClientConnected(advSocketClient& client);
    // One message from the client's server; false as for ServerMessage.
    bool ClientMessage(advSocketClient& client, luaTable& record, const std::string& text);
    // Closes the client's connection with one error line.
    void DropClient(advSocketClient& client, const wxString& why);
    // Closes what has not proved itself in time; arms the timer for the next.
    void OnProofTimer(wxTimerEvent& event);
    void ScheduleProofTimer();
    void Trace(const wxString& text) const;
    // Whether a message from another workstation is to be applied: not one
    // of this workstation's own, not one already applied.
    bool IsNewMessage(luaTable& record);
    // Delivers a record from another workstation on the host's bus (relay
    // off, no limit, devices on, with a reply that stays here); false when
    // there is no bus. What is sent meanwhile is not relayed.
    bool Deliver(const wxString& key, luaTable& record);
    void SendToPeers(advSocketServer& server, const wxSocketBase* except, const wxString& key, const std::string& text);

    advNotificationRelayHost* m_host;
    // Their addresses name this relay's sockets in the socket registries.
    const char m_serverTag = 0;
    const char m_clientTag = 0;
    std::map<const wxSocketBase*, std::set<wxString>> m_filters;
    std::map<const wxSocketBase*, Peer> m_peers;
    uint64_t m_lastOrder = 0;
    // The settings of the running server and client.
    wxString m_serverSecret;
    int m_serverProofMs = kDefaultProofTimeoutMs;
    int m_maxUnproven = kDefaultMaxUnproven;
    int m_maxUnprovenPerAddress = kDefaultMaxUnprovenPerAddress;
    wxString m_clientSecret;
    int m_clientProofMs = kDefaultProofTimeoutMs;
    Link m_link; // the client's connection
    wxTimer m_proofTimer;
    wxString m_origin;
    int m_originSeq = 0;
    // The last "origin_seq" applied of each other workstation.
    std::map<wxString, int> m_applied;
    // Deliveries of other workstations' messages under way.
    int m_delivering = 0;
};
