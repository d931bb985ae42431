// The relay of bus notifications between the workstations of a race. One
// workstation runs the relay server, the others connect to it with the relay
// client (settings "main/socket_server_notification" and
// "main/socket_client_notification"). Every notification the local bus sends
// with relaying on leaves as a socket message (its payload with "key" set)
// to the peers whose key filter accepts it; every message that arrives is
// delivered on the local bus with "socket" = true and relaying off (so that
// it does not leave again), and the server passes it on to its other peers.
//
// Peers prove a shared secret (attribute "secret" of both settings nodes):
// the server sends each new connection a challenge
//   {"key": "<socket_challenge>", "challenge": "<32 hex digits>"}
// and the connection's first message must be the filter announcement
//   {"key": "<socket_filter>", "filter": code, "auth": HMAC-SHA256(secret, challenge) in hex}.
// Anything else, or a wrong proof, closes the connection with an error line;
// nothing is relayed to a connection before it has proved the secret. The
// server listens on the configured address, the local host when none is set.
//
// Filter codes: 0 every key; 1 the time and penalty notifications; 2 the
// timing impulses. A socket without filter accepts every key; a filter is
// forgotten when its connection ends.
//
// Everything runs on the main thread.
#pragma once

#include <map>
#include <set>

#include <wx/string.h>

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
    // delivery); false without server and client. The payload gets "key".
    bool RelayNotify(const wxString& key, luaTable* payload);

    // Adds the keys of filter code 1 or 2 to the socket's filter; false for
    // any other code.
    bool SetSocketFilter(const wxSocketBase* socket, int code);
    // True when the socket has no filter or its filter holds the key.
    bool IsKeyAccepted(const wxSocketBase* socket, const wxString& key) const;
    // The client's "filter" setting; 0 when missing.
    int GetNotificationClientFilter() const;
    // Whether a connection of the server has proved the secret.
    bool IsAuthenticated(const wxSocketBase* socket) const;

    // The handlers of the relay sockets.
    void SendSocketFilter(advSocketClient& client, const wxString& challenge);
    void ReadSocketClientNotification(advSocketClient& client);
    void ReadSocketServerNotification(advSocketServer& server, wxSocketBase* socket);

private:
    struct Peer
    {
        wxString challenge;
        bool authenticated = false;
    };

    wxString Setting(const wxString& section, const wxString& attribute, const wxString& defaultValue) const;
    bool IsActive(const wxString& section) const;
    void PeerAdded(advSocketServer& server, wxSocketBase* socket);
    void PeerRemoved(wxSocketBase* socket);
    // One message from a server connection; false when the connection was closed.
    bool ServerMessage(advSocketServer& server, wxSocketBase* socket, luaTable& record, const std::string& text);
    void Refuse(advSocketServer& server, wxSocketBase* socket, const wxString& why);
    void Trace(const wxString& text) const;
    // Delivers a record from another workstation on the host's bus (relay
    // off, no limit, devices on, with a reply that stays here); false when
    // there is no bus.
    bool Deliver(const wxString& key, luaTable& record);
    void SendToPeers(advSocketServer& server, const wxSocketBase* except, const wxString& key,
                     const std::string& text) const;

    advNotificationRelayHost* m_host;
    // Their addresses name this relay's sockets in the socket registries.
    const char m_serverTag = 0;
    const char m_clientTag = 0;
    std::map<const wxSocketBase*, std::set<wxString>> m_filters;
    std::map<const wxSocketBase*, Peer> m_peers;
    wxString m_serverSecret;
    wxString m_clientSecret;
    bool m_clientAnnounced = false;
};
