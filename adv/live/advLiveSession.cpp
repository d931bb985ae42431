/*
 * Opens the live results servers on a block of ports, pairs TCP servers with websocket ones and
 * passes messages from the first to the second. Open stores the settings that later restarts reuse
 * and creates both groups before LinkServers, which pairs only servers it can find. A message on a
 * forwarding TCP server runs a Forward method, which takes the twin's port from m_links, looks the
 * twin up and sends to it. m_links is also read on reader threads, so m_lock guards it, and
 * teardown empties it before the servers go.
 */
#include "advLiveSession.h"

#include <memory>
#include <vector>

#include <wx/socket.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advSocketMessage.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "advWebSocketServer.h"
#include "luaTable.h"

const char* const advLiveSession::DEFAULT_HOST = "127.0.0.1";

namespace
{
struct SocketServerRole
{
    int bit;
    int offset;
    const char* name;
};
// The offsets are added to m_port. The getters of the servers repeat them as literals and kLinks
// uses them too, so moving a port means changing all of these.
const SocketServerRole kSocketServers[] = {
    {advLiveSession::SOCKET_COMMAND, 0, "Socket Server Command"},
    {advLiveSession::SOCKET_BROADCAST, 1, "Socket Server Broadcast"},
    {advLiveSession::SOCKET_FLOW, 2, "Socket Server Flow"},
    {advLiveSession::SOCKET_MSG, 3, "Socket Server Msg"},
};

struct WebSocketServerRole
{
    int bit;
    int offset;
    advWebSocketServer::Kind kind;
};
const WebSocketServerRole kWebSocketServers[] = {
    {advLiveSession::WEBSOCKET_COMMAND, 5, advWebSocketServer::KIND_COMMAND},
    {advLiveSession::WEBSOCKET_BROADCAST, 6, advWebSocketServer::KIND_BROADCAST},
    {advLiveSession::WEBSOCKET_FLOW, 7, advWebSocketServer::KIND_FLOW},
    {advLiveSession::WEBSOCKET_FLOW_BINARY, 8, advWebSocketServer::KIND_FLOW_BINARY},
    {advLiveSession::WEBSOCKET_ADMIN, 9, advWebSocketServer::KIND_COMMAND},
};

// TCP offset -> the websocket offsets of its twin, in order of preference.
struct LinkRole
{
    int socketOffset;
    int webSocketOffset;
};
// LinkServers takes the first pair whose two servers exist. With base port 20000 the command
// server is linked to 20005, and to 20009 only when the session has no server on 20005.
const LinkRole kLinks[] = {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {0, 9}};

// Each key also needs its branch in Admin: one listed only here would be accepted and do nothing,
// and one tested only there would get no handler from InstallAdminHandlers.
const char* const kAdminKeys[] = {"[connection]",    "[stop]",         "[start_websockets]",
                                  "[start_sockets]", "[stop_sockets]", "[reset_sockets]"};

struct SessionRegistry
{
    std::mutex lock;
    std::map<int, advLiveSession*> sessions;
};
SessionRegistry& Sessions()
{
    // Built on first use, so a session constructed during static initialisation still finds the
    // registry ready.
    static SessionRegistry registry;
    return registry;
}

// The kind test is what makes the static_cast in the callers valid: a server of another kind on
// that port counts as missing.
advWebSocketServer* WebSocketOfKind(const void* session, int port, advWebSocketServer::Kind kind)
{
    advWebSocketServer* server = advWebSocketServer::FindBySessionAndPort(session, port);
    return server && server->GetKind() == kind ? server : nullptr;
}
} // namespace

// ================================================================ registry

advLiveSession::advLiveSession() : m_id(advTools::ReserveIds(1))
{
    std::lock_guard<std::mutex> guard(Sessions().lock);
    Sessions().sessions[m_id] = this;
}

advLiveSession::~advLiveSession()
{
    {
        // Leaving the registry first keeps GetFirstSession from handing out a session that is
        // closing. After DeleteAll the map is already empty and the erase does nothing.
        std::lock_guard<std::mutex> guard(Sessions().lock);
        Sessions().sessions.erase(m_id);
    }
    // In a destructor this virtual call resolves to advLiveSession::Close, so an override in a
    // derived class does not run here; what such a class adds must be released in its own
    // destructor.
    Close();
}

advLiveSession* advLiveSession::GetFirstSession()
{
    // The lock covers the lookup, not the life of the session returned: the caller must not keep
    // the pointer across a DeleteAll.
    std::lock_guard<std::mutex> guard(Sessions().lock);
    return Sessions().sessions.empty() ? nullptr : Sessions().sessions.begin()->second;
}

int advLiveSession::DeleteAll()
{
    // The sessions are moved out before they are deleted, because each destructor takes the
    // registry lock again and std::mutex is not recursive: deleting them under the lock would
    // deadlock.
    std::map<int, advLiveSession*> taken;
    {
        std::lock_guard<std::mutex> guard(Sessions().lock);
        taken.swap(Sessions().sessions);
    }
    for (auto& [id, session] : taken)
        delete session;
    return static_cast<int>(taken.size());
}

size_t advLiveSession::GetCount()
{
    std::lock_guard<std::mutex> guard(Sessions().lock);
    return Sessions().sessions.size();
}

// ================================================================ peers

void advLiveSession::SetPeerRules(const wxString& token, const wxArrayString& allowed)
{
    m_token = token;
    m_allowed = allowed;
}

bool advLiveSession::IsUploadAllowed(wxSocketBase* socket, luaTable& record) const
{
    // An empty configured token switches this way in off. Without that test a record with no
    // token, read as "", would match it.
    if (!m_token.empty() && advTools::EqualConstantTime(record.GetString("token", ""), m_token))
        return true;
    wxIPV4address peer;
    if (!socket || !socket->GetPeer(peer))
        return false;
    // The comparison is on the text of the peer's IP address, so an entry of m_allowed given as a
    // host name does not match.
    return m_allowed.Index(peer.IPAddress()) != wxNOT_FOUND;
}

bool advLiveSession::IsAdministrator(const advWebSocketCommand& connection) const
{
    return connection.IsLoopback() && connection.HasToken();
}

void advLiveSession::ReportLine(const wxString& text, int type) const
{
    advMessage::Report(m_message ? m_message : advAppServices::MessageMain(), text, type);
}

// ================================================================ opening

int advLiveSession::Open(const wxString& hostName, int port, wxEvtHandler* owner, advMessage* message, int flags)
{
    m_hostName = hostName.empty() ? wxString(DEFAULT_HOST) : hostName;
    m_port = port;
    m_owner = owner;
    m_message = message;
    m_flags = flags;
    // Close finds the old servers by session and not by port, so it still reaches them although
    // m_port already holds the new value.
    Close();
    const int webSockets = OpenWebSocketServers();
    const int sockets = OpenSocketServers();
    // Linking comes last because it needs both groups. A message that reaches a TCP server before
    // this finds no link and is not forwarded.
    LinkServers();
    return webSockets + sockets;
}

int advLiveSession::OpenSocketServers()
{
    wxIPV4address address;
    if (!address.Hostname(m_hostName))
    {
        ReportLine("Live session : adresse \"" + m_hostName + "\" inconnue", advMESSAGE_ERROR);
        // Only the TCP group is given up: Open has already gone through the websocket servers, and
        // their count still stands.
        return 0;
    }
    int count = 0;
    for (const SocketServerRole& role : kSocketServers)
    {
        if (!IsWanted(role.bit))
            continue;
        // One address object serves all the roles; only its port changes from turn to turn, for
        // example 20000 + 3 = 20003 for the last one.
        address.Service(static_cast<unsigned short>(m_port + role.offset));
        auto* server =
            new advSocketServer(m_owner, address, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR, role.name, m_message, this);
        if (!server->IsOk())
        {
            delete server; // it has said why
            continue;
        }
        InstallSocketHandlers(*server, role.bit);
        ++count;
    }
    return count;
}

void advLiveSession::InstallSocketHandlers(advSocketServer& server, int bit)
{
    // The command server falls to the default and gets no handler here; a derived class that wants
    // to process its records overrides this method.
    switch (bit)
    {
    case SOCKET_BROADCAST:
        // The handlers capture this, so the servers must be deleted before the session's members
        // go; the destructor's Close sees to it.
        server.AddKeyHandler("*",
                             [this](luaTable& r, advSocketServer& s, wxSocketBase* c) { ForwardBroadcast(r, s, c); });
        break;
    case SOCKET_FLOW:
        server.AddKeyHandler("*", [this](luaTable& r, advSocketServer& s, wxSocketBase* c) { ForwardFlow(r, s, c); });
        break;
    case SOCKET_MSG:
        // This server hands over raw bytes instead of a record, so they reach the browsers without
        // a conversion to JSON.
        server.SetOnMessage([this](const void* data, size_t length, advSocketServer& s, wxSocketBase* c) {
            ForwardFlowBinary(data, length, s, c);
        });
        break;
    default: break;
    }
}

int advLiveSession::OpenWebSocketServers()
{
    // The library binds addresses only: a host name is resolved here, once.
    wxIPV4address address;
    // When the lookup fails the name is passed on as it was given, whereas OpenSocketServers
    // reports the error and makes no server.
    const wxString host = address.Hostname(m_hostName) ? address.IPAddress() : m_hostName;
    int count = 0;
    for (const WebSocketServerRole& role : kWebSocketServers)
    {
        if (!IsWanted(role.bit))
            continue;
        advWebSocketServer::Settings settings;
        settings.port = m_port + role.offset;
        settings.owner = m_owner;
        settings.message = m_message;
        // The session serves as the key for FindBySessionAndPort, GetServersOf and StopSession, so
        // it must be this same pointer in all of them.
        settings.session = this;
        settings.host = host;
        settings.token = m_token;
        switch (role.kind)
        {
        case advWebSocketServer::KIND_COMMAND:
            // Two roles share KIND_COMMAND, the command server and the administration server; the
            // flag bit is passed along to tell them apart.
            InstallWebSocketHandlers(*advWebSocketServerCommand::Create(settings), role.bit);
            break;
        case advWebSocketServer::KIND_BROADCAST: advWebSocketServerBroadcast::Create(settings); break;
        case advWebSocketServer::KIND_FLOW: advWebSocketServerFlow::Create(settings); break;
        case advWebSocketServer::KIND_FLOW_BINARY: advWebSocketServerFlowBinary::Create(settings); break;
        }
        ++count;
    }
    return count;
}

void advLiveSession::InstallWebSocketHandlers(advWebSocketServerCommand& server, int bit)
{
    if (bit == WEBSOCKET_ADMIN)
        InstallAdminHandlers(server);
}

void advLiveSession::LinkServers()
{
    // Reader threads may be in GetLinkedPort at this moment, so the map is emptied and refilled
    // under one lock and they see either the old links or the finished new ones.
    std::lock_guard<std::mutex> guard(m_lock);
    m_links.clear();
    for (const LinkRole& link : kLinks)
    {
        const advSocketServer* socket = advSocketServer::FindByTargetAndPort(this, m_port + link.socketOffset);
        const int port = m_port + link.webSocketOffset;
        if (!socket || m_links.count(socket) || !advWebSocketServer::FindBySessionAndPort(this, port))
            continue; // a TCP server that has a twin keeps it
        // The port is stored, not the server's address: each forward looks the twin up again, so a
        // twin stopped in the meantime is simply not found.
        m_links[socket] = port;
    }
}

void advLiveSession::ClearLinks()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_links.clear();
}

int advLiveSession::DeleteSocketServers()
{
    return advSocketServer::DeleteAllOf(this);
}

int advLiveSession::StopWebSocketServers()
{
    return advWebSocketServer::StopSession(this);
}

int advLiveSession::Close()
{
    // The order matters. Without links a reader thread still at work drops its message, and the
    // TCP servers go before the websocket servers they feed.
    ClearLinks();
    const int sockets = DeleteSocketServers();
    return sockets + StopWebSocketServers();
}

// ================================================================ servers

advSocketServer* advLiveSession::GetSocketServerCommand() const
{
    return advSocketServer::FindByTargetAndPort(this, m_port);
}

advSocketServer* advLiveSession::GetSocketServerBroadcast() const
{
    return advSocketServer::FindByTargetAndPort(this, m_port + 1);
}

advSocketServer* advLiveSession::GetSocketServerFlow() const
{
    return advSocketServer::FindByTargetAndPort(this, m_port + 2);
}

advSocketServer* advLiveSession::GetSocketServerMsg() const
{
    return advSocketServer::FindByTargetAndPort(this, m_port + 3);
}

advWebSocketServerCommand* advLiveSession::GetWebSocketServerCommand() const
{
    return static_cast<advWebSocketServerCommand*>(WebSocketOfKind(this, m_port + 5, advWebSocketServer::KIND_COMMAND));
}

advWebSocketServerBroadcast* advLiveSession::GetWebSocketServerBroadcast() const
{
    return static_cast<advWebSocketServerBroadcast*>(
        WebSocketOfKind(this, m_port + 6, advWebSocketServer::KIND_BROADCAST));
}

advWebSocketServerFlow* advLiveSession::GetWebSocketServerFlow() const
{
    return static_cast<advWebSocketServerFlow*>(WebSocketOfKind(this, m_port + 7, advWebSocketServer::KIND_FLOW));
}

advWebSocketServerFlowBinary* advLiveSession::GetWebSocketServerFlowBinary() const
{
    return static_cast<advWebSocketServerFlowBinary*>(
        WebSocketOfKind(this, m_port + 8, advWebSocketServer::KIND_FLOW_BINARY));
}

advWebSocketServerCommand* advLiveSession::GetWebSocketServerAdmin() const
{
    return static_cast<advWebSocketServerCommand*>(WebSocketOfKind(this, m_port + 9, advWebSocketServer::KIND_COMMAND));
}

int advLiveSession::GetLinkedPort(const advSocketServer* server) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The pointer is only compared, never followed. A link left behind by a deleted server could
    // match a new one allocated at the same address, which is why the links are cleared before
    // servers are deleted.
    const auto it = m_links.find(server);
    return it == m_links.end() ? 0 : it->second;
}

// ================================================================ sending

bool advLiveSession::SendBroadcastText(const std::string& utf8)
{
    // The server is looked up for each message and not remembered, since an administration command
    // can replace it between two calls.
    advWebSocketServerBroadcast* server = GetWebSocketServerBroadcast();
    return server && server->Send(utf8);
}

bool advLiveSession::SendFlowText(const std::string& utf8)
{
    advWebSocketServerFlow* server = GetWebSocketServerFlow();
    return server && server->Send(utf8);
}

bool advLiveSession::SendFlowBytes(const void* data, size_t length)
{
    advWebSocketServerFlowBinary* server = GetWebSocketServerFlowBinary();
    return server && server->Send(data, length);
}

void advLiveSession::ForwardBroadcast(luaTable& record, advSocketServer& server, wxSocketBase*)
{
    const int port = GetLinkedPort(&server);
    auto* twin = port ? WebSocketOfKind(this, port, advWebSocketServer::KIND_BROADCAST) : nullptr;
    std::string json;
    // The twin is tested first, so a record with nowhere to go is not turned into JSON; if the
    // conversion fails nothing is sent.
    if (twin && record.ToJSONBytes(json, false))
        static_cast<advWebSocketServerBroadcast*>(twin)->Send(json);
}

void advLiveSession::ForwardFlow(luaTable& record, advSocketServer& server, wxSocketBase*)
{
    const int port = GetLinkedPort(&server);
    auto* twin = port ? WebSocketOfKind(this, port, advWebSocketServer::KIND_FLOW) : nullptr;
    std::string json;
    if (twin && record.ToJSONBytes(json, false))
        static_cast<advWebSocketServerFlow*>(twin)->Send(json);
}

void advLiveSession::ForwardFlowBinary(const void* data, size_t length, advSocketServer& server, wxSocketBase*)
{
    if (!data || length == 0)
        return;
    // GetLinkedPort releases m_lock before it returns, so a long Send here does not hold up
    // LinkServers or ClearLinks on the main thread.
    const int port = GetLinkedPort(&server);
    // A reader thread: the server is held while it is used.
    const auto twin = port ? advWebSocketServer::FindSharedBySessionAndPort(this, port) : nullptr;
    if (twin && twin->GetKind() == advWebSocketServer::KIND_FLOW_BINARY)
        static_cast<advWebSocketServerFlowBinary*>(twin.get())->Send(data, length);
}

// ================================================================ administration

void advLiveSession::InstallAdminHandlers(advWebSocketServerCommand& server)
{
    for (const char* key : kAdminKeys)
    {
        // Each handler captures its own copy of the key, which lets the single method Admin serve
        // them all and tell the commands apart.
        const wxString name = key;
        server.AddHandler(name, [name](void* session, luaTable& request, advWebSocketServerCommand& s,
                                       advWebSocketCommand& connection) {
            return static_cast<advLiveSession*>(session)->Admin(s, connection, name, request);
        });
    }
}

bool advLiveSession::Admin(advWebSocketServerCommand& server, advWebSocketCommand& connection, const wxString& key,
                           luaTable& request)
{
    // This test stands before every key, so even the status is refused to other peers.
    if (!IsAdministrator(connection))
    {
        ReportLine(
            wxString::Format("Web Socket Server Admin [%d] %s : ", server.GetPort(), connection.GetPeerAddress()) +
                L"commande " + key + L" refusée (réservée à ce poste, avec le jeton)",
            advMESSAGE_WARNING);
        return false;
    }
    if (key == "[connection]")
    {
        FillStatus(request);
        return server.Reply(connection, request);
    }
    // Close also stops the administration server that delivered the command, as does
    // "[start_websockets]" below. Neither server nor connection may be used after that, and no
    // reply is sent.
    if (key == "[stop]")
        Close();
    else if (key == "[start_websockets]")
    {
        // The restart uses the host, base port, flags and token already stored. Links are dropped
        // before the servers stop and rebuilt once the new ones exist; the TCP servers keep
        // running throughout.
        ClearLinks();
        StopWebSocketServers();
        OpenWebSocketServers();
        LinkServers();
    }
    else if (key == "[start_sockets]")
    {
        // The links are keyed by the address of the TCP servers, so they must go before those
        // servers are deleted and be made again for the new ones.
        ClearLinks();
        DeleteSocketServers();
        OpenSocketServers();
        LinkServers();
    }
    else if (key == "[stop_sockets]")
    {
        ClearLinks();
        DeleteSocketServers();
    }
    else if (key == "[reset_sockets]")
    {
        // The servers and their links stay in place here. A role whose server was not opened is
        // skipped, because the lookup gives null.
        for (const SocketServerRole& role : kSocketServers)
            if (advSocketServer* socket = advSocketServer::FindByTargetAndPort(this, m_port + role.offset))
                socket->RemoveAllClients();
    }
    return true;
}

void advLiveSession::FillStatus(luaTable& reply) const
{
    luaTable webSockets = reply.GetTablePinned("web_socket_server", true);
    for (advWebSocketServer* server : advWebSocketServer::GetServersOf(this))
    {
        luaTable entry = webSockets.InsertTablePinned();
        entry.SetString("name", server->GetKindName());
        entry.SetInt("port", server->GetPort());
        entry.SetInt("nb", server->GetNbClients());
        // Only the two flow kinds report ring figures, so a reader of the status must expect "cb"
        // and "cb_overflow" to be absent from the other entries.
        if (server->GetKind() == advWebSocketServer::KIND_FLOW ||
            server->GetKind() == advWebSocketServer::KIND_FLOW_BINARY)
        {
            entry.SetInt("cb", server->GetRingCount());
            entry.SetInt("cb_overflow", server->GetRingOverflow());
        }
    }
    luaTable sockets = reply.GetTablePinned("socket_server", true);
    advSocketServer::ForEach([this, &sockets](advSocketServer* server) {
        // ForEach is not given a session, unlike GetServersOf above, so servers with another
        // target are left out here.
        if (server->GetTarget() != this)
            return;
        luaTable entry = sockets.InsertTablePinned();
        entry.SetString("name", server->GetName());
        entry.SetInt("port", server->GetPort());
        entry.SetString("hostname", server->GetHostName());
        entry.SetInt("nb", server->GetNbClients());
    });
}
