// The server end of the live results. On one workstation of a race it opens
// a block of ports from a base port P:
//
//   P    TCP command server    "Socket Server Command"    (flag 0x1)
//   P+1  TCP broadcast server  "Socket Server Broadcast"  (0x2)  -> P+6
//   P+2  TCP flow server       "Socket Server Flow"       (0x4)  -> P+7
//   P+3  TCP message server    "Socket Server Msg"        (0x8)  -> P+8 (binary, read on threads)
//   P+5  websocket command server                         (0x10)
//   P+6  websocket broadcast server                       (0x20)
//   P+7  websocket flow server                            (0x40)
//   P+8  websocket binary flow server                     (0x80)
//   P+9  websocket administration server (command kind)   (0x100)
//
// (P+4 is not used.) The TCP servers serve the other workstations of the race
// with the socket message protocol; the websocket servers serve screens and
// browsers. What a workstation sends on P+1, P+2 or P+3 is forwarded to the
// browsers of the websocket twin. The administration server answers
// "[connection]" (the status of every server) and restarts or stops groups of
// servers; only a peer on this machine that also gave the shared token may
// use it.
//
// Every server listens on the session's host (127.0.0.1 when none is
// configured). The servers are not held by the session: they are in the
// registries of their kinds with the session as their target, and the
// session finds them there by port. Sessions are in a process-wide registry
// by identifier; the application keeps one at a time.
//
// The session is also the live-results output of the frames that keep it
// (broadcasts, flows and binary flows go to P+6, P+7, P+8).
//
// Main thread, except ForwardFlowBinary, which runs on the reader threads of
// the message server.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "advLiveOutput.h"

class advMessage;
class advSocketServer;
class advWebSocketCommand;
class advWebSocketServer;
class advWebSocketServerBroadcast;
class advWebSocketServerCommand;
class advWebSocketServerFlow;
class advWebSocketServerFlowBinary;
class luaTable;
class wxEvtHandler;
class wxSocketBase;

class advLiveSession : public advLiveOutput
{
public:
    // Flag bits of the servers.
    enum
    {
        SOCKET_COMMAND = 0x1,
        SOCKET_BROADCAST = 0x2,
        SOCKET_FLOW = 0x4,
        SOCKET_MSG = 0x8,
        WEBSOCKET_COMMAND = 0x10,
        WEBSOCKET_BROADCAST = 0x20,
        WEBSOCKET_FLOW = 0x40,
        WEBSOCKET_FLOW_BINARY = 0x80,
        WEBSOCKET_ADMIN = 0x100,
        ALL = 0xffff
    };
    static constexpr int kDefaultPort = 20000;
    // The host the servers listen on when none is configured.
    static const char* const DEFAULT_HOST; // "127.0.0.1"

    advLiveSession();
    advLiveSession(const advLiveSession&) = delete;
    advLiveSession& operator=(const advLiveSession&) = delete;
    // Leaves the registry, then Close.
    ~advLiveSession() override;

    // ---- Registry ----
    // The registered session with the lowest id, else null.
    static advLiveSession* GetFirstSession();
    // Deletes every session; the count.
    static int DeleteAll();
    static size_t GetCount();

    // ---- Who may do what ----
    // The shared token (browsers give it as the query parameter "token",
    // workstations as the field "token" of their uploads) and the addresses
    // of the workstations allowed to upload without it. Set before Open.
    void SetPeerRules(const wxString& token, const wxArrayString& allowed);
    const wxString& GetToken() const { return m_token; }
    // Whether a workstation's upload on P is taken: its address is allowed,
    // or the record carries the token.
    bool IsUploadAllowed(wxSocketBase* socket, luaTable& record) const;
    // Whether a browser may use the administration server: on this machine
    // and with the token.
    bool IsAdministrator(const advWebSocketCommand& connection) const;

    // ---- Opening and closing ----
    // Stores the arguments (an empty host: DEFAULT_HOST), then Close,
    // OpenWebSocketServers, OpenSocketServers and LinkServers; the number of
    // servers made (a server that could not be made reports itself).
    virtual int Open(const wxString& hostName, int port, wxEvtHandler* owner, advMessage* message, int flags);
    virtual int OpenSocketServers();
    virtual int OpenWebSocketServers();
    // Pairs each TCP server with its websocket twin (P with P+5, else P+9).
    virtual void LinkServers();
    // Forgets the links, deletes the TCP servers and stops the websocket
    // servers (waiting for their threads); the number of servers.
    virtual int Close();
    int DeleteSocketServers();
    int StopWebSocketServers();

    int GetId() const { return m_id; }
    int GetPort() const { return m_port; }
    int GetFlags() const { return m_flags; }
    const wxString& GetHostName() const { return m_hostName; }
    advMessage* GetMessage() const { return m_message; }

    // The servers of the session, null when missing (or of another kind).
    advSocketServer* GetSocketServerCommand() const;
    advSocketServer* GetSocketServerBroadcast() const;
    advSocketServer* GetSocketServerFlow() const;
    advSocketServer* GetSocketServerMsg() const;
    advWebSocketServerCommand* GetWebSocketServerCommand() const;
    advWebSocketServerBroadcast* GetWebSocketServerBroadcast() const;
    advWebSocketServerFlow* GetWebSocketServerFlow() const;
    advWebSocketServerFlowBinary* GetWebSocketServerFlowBinary() const;
    advWebSocketServerCommand* GetWebSocketServerAdmin() const;
    // The websocket port the TCP server's messages go to; 0 when none.
    int GetLinkedPort(const advSocketServer* server) const;

    // ---- Sending to the browsers (false without the server) ----
    bool SendBroadcastText(const std::string& utf8);
    bool SendFlowText(const std::string& utf8);
    bool SendFlowBytes(const void* data, size_t length);
    // advLiveOutput
    void SendBroadcast(const std::string& json) override { SendBroadcastText(json); }
    void SendFlow(const std::string& json) override { SendFlowText(json); }
    void SendFlowBinary(const void* data, size_t length) override { SendFlowBytes(data, length); }

    // ---- Forwarding from a TCP server to its twin ----
    // The record's compact JSON to the broadcast or flow twin.
    void ForwardBroadcast(luaTable& record, advSocketServer& server, wxSocketBase* socket);
    void ForwardFlow(luaTable& record, advSocketServer& server, wxSocketBase* socket);
    // The bytes as received to the binary flow twin (any thread); nothing for 0 bytes.
    void ForwardFlowBinary(const void* data, size_t length, advSocketServer& server, wxSocketBase* socket);

    // ---- Administration (handlers of P+9) ----
    // The status: the request with "web_socket_server" and "socket_server".
    void FillStatus(luaTable& reply) const;

protected:
    // Whether the server of the flag bit is made (the framework: its bit).
    virtual bool IsWanted(int bit) const { return (m_flags & bit) != 0; }
    // The handlers of a TCP server just made (the framework: forwarding).
    virtual void InstallSocketHandlers(advSocketServer& server, int bit);
    // The handlers of a websocket command server just made (the framework:
    // the administration handlers on P+9).
    virtual void InstallWebSocketHandlers(advWebSocketServerCommand& server, int bit);
    void InstallAdminHandlers(advWebSocketServerCommand& server);
    // Empties the links (under the lock).
    void ClearLinks();
    void ReportLine(const wxString& text, int type) const;

    wxString m_hostName;
    int m_port = kDefaultPort;
    wxEvtHandler* m_owner = nullptr;
    advMessage* m_message = nullptr;
    int m_flags = ALL;
    wxString m_token;
    wxArrayString m_allowed;

private:
    bool Admin(advWebSocketServerCommand& server, advWebSocketCommand& connection, const wxString& key,
               luaTable& request);

    const int m_id;
    mutable std::mutex m_lock;
    // TCP server -> the websocket port of its twin.
    std::map<const advSocketServer*, int> m_links;
};
