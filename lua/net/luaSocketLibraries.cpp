// "socketServer", "socketClient" and "datagramSocket": scripts' servers,
// clients and UDP endpoints. Servers and clients report to an owner window;
// one whose owner is destroyed is deleted with it (its events would have
// nowhere to go), and the handles of a closed or deleted object find nothing.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <wx/socket.h>
#include <wx/tracker.h>

#include "advCharset.h"
#include "advCircularBuffer.h"
#include "advDatagramSocket.h"
#include "advHandleTokens.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "advTcpThread.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaSocketOperations.h"
#include "luaText.h"
#include "luaTools.h"

using namespace luaSocketOperations;

namespace
{
DefaultOwner g_defaultOwner = nullptr;
WindowTarget g_windowTarget = nullptr;

// The flags the window library defines; other bits are dropped.
constexpr wxSocketFlags kKnownFlags =
    wxSOCKET_NOWAIT | wxSOCKET_WAITALL | wxSOCKET_BLOCK | wxSOCKET_REUSEADDR | wxSOCKET_BROADCAST | wxSOCKET_NOBIND;
constexpr wxSocketEventFlags kKnownNotify =
    wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG;
// How long Open waits for a connection when asked to wait, in seconds.
constexpr long kConnectWaitSeconds = 10;

int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

// The object's handle, or nil for none.
int PushBuffer(lua_State* L, advCircularBuffer* buffer)
{
    if (buffer)
        luaTools::PushCircularBuffer(L, buffer);
    else
        lua_pushnil(L);
    return 1;
}

int PushSocketOrNil(lua_State* L, wxSocketBase* socket)
{
    if (socket)
        PushSocket(L, socket);
    else
        lua_pushnil(L);
    return 1;
}

int Refused(lua_State* L)
{
    advTools::Assert(false);
    lua_pushnil(L);
    return 1;
}

// ---------------------------------------------------------------- owners

// Deletes a script's server or client when its owner is destroyed.
class OwnerNode : public wxTrackerNode
{
public:
    OwnerNode(wxEvtHandler* owner, wxObject* object, void (*destroy)(wxObject*))
        : m_owner(owner), m_object(object), m_token(advHandleTokens::Acquire(object)), m_destroy(destroy)
    {
    }
    void OnObjectDestroy() override;

    wxEvtHandler* m_owner;
    wxObject* m_object;
    // The object's token: one deleted by other means (its registry) is
    // retired, and is not deleted again.
    uint64_t m_token;
    void (*m_destroy)(wxObject*);
};

// The owner node of each object a script opened with an owner (main thread).
std::map<const wxObject*, OwnerNode*>& OwnerNodes()
{
    static auto* nodes = new std::map<const wxObject*, OwnerNode*>;
    return *nodes;
}

void OwnerNode::OnObjectDestroy()
{
    // The owner has already taken this node off its list.
    auto it = OwnerNodes().find(m_object);
    if (it != OwnerNodes().end() && it->second == this)
        OwnerNodes().erase(it);
    if (advHandleTokens::IsCurrent(m_object, m_token))
        m_destroy(m_object);
    delete this;
}

template <typename T>
void DestroyDetached(wxObject* object)
{
    auto* socket = static_cast<T*>(object);
    socket->ForgetOwner(); // the owner is going: nothing may be unbound from it
    delete socket;
}

template <typename T>
void TrackOwner(wxEvtHandler* owner, T* object)
{
    if (!owner)
        return;
    auto* node = new OwnerNode(owner, object, &DestroyDetached<T>);
    owner->AddNode(node);
    OwnerNodes()[object] = node;
}

// Deletes an object a script closes, first leaving its owner's list.
template <typename T>
void CloseTracked(T* object)
{
    auto it = OwnerNodes().find(object);
    if (it != OwnerNodes().end())
    {
        OwnerNode* node = it->second;
        OwnerNodes().erase(it);
        node->m_owner->RemoveNode(node);
        delete node;
    }
    delete object;
}

// Argument 1: a window handle, or nil for the calling host's window. False
// (asserted) for any other value.
bool OwnerArg(lua_State* L, wxEvtHandler*& owner)
{
    owner = nullptr;
    if (lua_isnoneornil(L, 1))
    {
        owner = g_defaultOwner ? g_defaultOwner(L) : nullptr;
        return true;
    }
    wxObject* object = luaTools::CheckWnd(L, 1);
    if (object && object->IsKindOf(wxCLASSINFO(wxEvtHandler)))
        owner = static_cast<wxEvtHandler*>(object);
    return advTools::Assert(owner != nullptr);
}

// ---------------------------------------------------------------- addresses

// The address of a host that names an IPv4 address (a dotted address or a
// name that resolves), resolved once here; an empty text is refused.
bool HostArg(lua_State* L, int index, wxIPV4address& address)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    const wxString host = luaText::Read(L, index);
    return !host.empty() && address.Hostname(host);
}

// A port: absent or nil gives the default; otherwise an integer from
// `lowest` to 65535 (a text or fraction is refused).
bool PortArg(lua_State* L, int index, long def, long lowest, long& port)
{
    if (lua_isnoneornil(L, index))
        port = def;
    else if (lua_isinteger(L, index))
    {
        const lua_Integer value = lua_tointeger(L, index);
        port = value < 0 || value > 65535 ? -1 : static_cast<long>(value);
    }
    else
        return false;
    return port >= lowest && port <= 65535;
}

bool IntegerArg(lua_State* L, int index, long def, long& value)
{
    if (lua_isnoneornil(L, index))
        value = def;
    else if (lua_isinteger(L, index))
        value = static_cast<long>(lua_tointeger(L, index));
    else
        return false;
    return true;
}

// ================================================================ socketServer

advSocketServer* ServerArg(lua_State* L)
{
    return static_cast<advSocketServer*>(luaTools::TestHandle(L, 1, kMetaSocketServer));
}

wxSocketBase* ServerSocket(lua_State* L)
{
    return ServerArg(L);
}

// Checked server (argument 1) and socket (argument 2).
bool ServerAndSocket(lua_State* L, advSocketServer*& server, wxSocketBase*& socket)
{
    server = ServerArg(L);
    socket = TestSocket(L, 2);
    return advTools::Assert(server != nullptr && socket != nullptr);
}

int ServerOpen(lua_State* L)
{
    wxEvtHandler* owner = nullptr;
    wxIPV4address address;
    long port = 0, flags = 0;
    if (lua_gettop(L) < 3 || !OwnerArg(L, owner) || !HostArg(L, 2, address) || !PortArg(L, 3, -1, 0, port) ||
        !IntegerArg(L, 4, wxSOCKET_NOWAIT, flags))
        return Refused(L);
    address.Service(static_cast<unsigned short>(port));
    auto* server =
        new advSocketServer(owner, address, static_cast<wxSocketFlags>(flags) & kKnownFlags, "Socket Server");
    TrackOwner(owner, server);
    luaTools::PushHandle(L, kMetaSocketServer, server);
    return 1;
}

int ServerClose(lua_State* L)
{
    advSocketServer* server = ServerArg(L);
    if (!advTools::Assert(server != nullptr))
        return PushBool(L, false);
    CloseTracked(server);
    return PushBool(L, true);
}

int ServerGetId(lua_State* L)
{
    advSocketServer* server = ServerArg(L);
    if (!advTools::Assert(server != nullptr))
        return Refused(L);
    lua_pushinteger(L, server->GetId());
    return 1;
}

int ServerAccept(lua_State* L)
{
    advSocketServer* server = ServerArg(L);
    wxSocketBase* socket = server && server->IsOk() ? server->Accept(false) : nullptr;
    advTools::Assert(socket != nullptr);
    return PushSocketOrNil(L, socket);
}

int ServerGetNbClients(lua_State* L)
{
    advSocketServer* server = ServerArg(L);
    lua_pushinteger(L, advTools::Assert(server != nullptr) ? server->GetNbClients() : 0);
    return 1;
}

int ServerGetClient(lua_State* L)
{
    advSocketServer* server = ServerArg(L);
    long index = 0;
    wxSocketBase* socket = server && IntegerArg(L, 2, 0, index) && index >= 0 && index <= 0x7FFFFFFF
                               ? server->GetClient(static_cast<int>(index))
                               : nullptr;
    advTools::Assert(socket != nullptr);
    return PushSocketOrNil(L, socket);
}

int ServerAddClient(lua_State* L)
{
    advSocketServer* server = nullptr;
    wxSocketBase* socket = nullptr;
    // A connection listed twice would be freed twice.
    if (!ServerAndSocket(L, server, socket) || !advTools::Assert(!server->FindClientRecord(socket)))
        return PushBool(L, false);
    return PushBool(L, server->AddClient(socket) != nullptr);
}

int ServerRemoveClient(lua_State* L)
{
    advSocketServer* server = nullptr;
    wxSocketBase* socket = nullptr;
    if (!ServerAndSocket(L, server, socket))
        return PushBool(L, false);
    return PushBool(L,
                    server->RemoveClient(socket, luaTools::GetArgBool(L, 3, true), luaTools::GetArgBool(L, 4, true)));
}

int ServerGetCircularBuffer(lua_State* L)
{
    advSocketServer* server = nullptr;
    wxSocketBase* socket = nullptr;
    advCircularBuffer* buffer = ServerAndSocket(L, server, socket) ? server->GetCircularBuffer(socket) : nullptr;
    return PushBuffer(L, buffer);
}

int ServerReadToCircularBuffer(lua_State* L)
{
    advSocketServer* server = nullptr;
    wxSocketBase* socket = nullptr;
    advCircularBuffer* buffer = ServerAndSocket(L, server, socket) ? server->ReadToCircularBuffer(socket) : nullptr;
    return PushBuffer(L, buffer);
}

int ServerReadAndBroadcast(lua_State* L)
{
    advSocketServer* server = nullptr;
    wxSocketBase* socket = nullptr;
    if (!ServerAndSocket(L, server, socket))
        return PushBool(L, false);
    server->ReadAndBroadcast(socket);
    return PushBool(L, true);
}

int ServerWriteString(lua_State* L)
{
    advSocketServer* server = ServerArg(L);
    std::string bytes;
    if (!advTools::Assert(server != nullptr && lua_gettop(L) == 2 && TextArg(L, 2, false, bytes)))
    {
        lua_pushinteger(L, 0);
        return 1;
    }
    server->BroadcastBytes(bytes.data(), bytes.size());
    return PushBool(L, true);
}

int ServerWriteByte(lua_State* L)
{
    advSocketServer* server = ServerArg(L);
    const int top = lua_gettop(L);
    if (!advTools::Assert(server != nullptr && top >= 2))
    {
        lua_pushinteger(L, 0);
        return 1;
    }
    std::string bytes;
    for (int i = 2; i <= top; ++i)
        AppendByteArg(L, i, bytes);
    server->BroadcastBytes(bytes.data(), bytes.size());
    lua_pushinteger(L, static_cast<lua_Integer>(bytes.size()));
    return 1;
}

// ================================================================ socketClient

advSocketClient* ClientArg(lua_State* L)
{
    return static_cast<advSocketClient*>(luaTools::TestHandle(L, 1, kMetaSocketClient));
}

wxSocketBase* ClientSocket(lua_State* L)
{
    return ClientArg(L);
}

int ClientOpen(lua_State* L)
{
    wxEvtHandler* owner = nullptr;
    long port = 0, flags = 0, notifyFlags = 0;
    // The host is only checked to be a text here: one that does not resolve
    // gives a client that failed to connect, which the script can ask.
    if (lua_gettop(L) < 3 || !OwnerArg(L, owner) || lua_type(L, 2) != LUA_TSTRING || lua_rawlen(L, 2) == 0 ||
        !PortArg(L, 3, -1, 1, port) || !IntegerArg(L, 4, wxSOCKET_NOWAIT, flags) ||
        !IntegerArg(L, 7, wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG, notifyFlags))
        return Refused(L);
    const bool wait = luaTools::GetArgBool(L, 5, false);
    const bool notify = luaTools::GetArgBool(L, 6, true);
    auto* client = new advSocketClient(owner, luaText::Read(L, 2), static_cast<int>(port));
    TrackOwner(owner, client);
    client->SetTimeout(kConnectWaitSeconds);
    client->Connect(static_cast<wxSocketFlags>(flags) & kKnownFlags, notify,
                    static_cast<wxSocketEventFlags>(notifyFlags) & kKnownNotify, wait);
    luaTools::PushHandle(L, kMetaSocketClient, client);
    return 1;
}

int ClientClose(lua_State* L)
{
    advSocketClient* client = ClientArg(L);
    if (!advTools::Assert(client != nullptr))
        return PushBool(L, false);
    CloseTracked(client);
    return PushBool(L, true);
}

int ClientGetHostName(lua_State* L)
{
    advSocketClient* client = ClientArg(L);
    const wxString host = client ? client->GetHostName() : wxString();
    advTools::Assert(!host.empty());
    luaText::Push(L, host);
    return 1;
}

int ClientGetPort(lua_State* L)
{
    advSocketClient* client = ClientArg(L);
    if (!advTools::Assert(client != nullptr))
        return Refused(L);
    lua_pushinteger(L, client->GetPort());
    return 1;
}

int ClientGetId(lua_State* L)
{
    advSocketClient* client = ClientArg(L);
    if (!advTools::Assert(client != nullptr))
        return Refused(L);
    lua_pushinteger(L, client->GetId());
    return 1;
}

int ClientGetCircularBuffer(lua_State* L)
{
    advSocketClient* client = ClientArg(L);
    advCircularBuffer* buffer = client ? client->GetCircularBuffer() : nullptr;
    advTools::Assert(buffer != nullptr);
    return PushBuffer(L, buffer);
}

int ClientReadToCircularBuffer(lua_State* L)
{
    advSocketClient* client = ClientArg(L);
    advCircularBuffer* buffer = advTools::Assert(client != nullptr) ? client->ReadToCircularBuffer() : nullptr;
    return PushBuffer(L, buffer);
}

// ================================================================ datagramSocket

advDatagramSocket* DatagramArg(lua_State* L)
{
    return static_cast<advDatagramSocket*>(luaTools::TestHandle(L, 1, kMetaDatagramSocket));
}

int DatagramOpen(lua_State* L)
{
    wxIPV4address peer, local;
    local.AnyAddress(); // without a local host
    long port = 0, flags = 0;
    if (lua_gettop(L) < 2 || !HostArg(L, 1, peer) || !PortArg(L, 2, 7000, 1, port) ||
        !IntegerArg(L, 3, wxSOCKET_REUSEADDR, flags) ||
        !(lua_isnoneornil(L, 4) || (lua_type(L, 4) == LUA_TSTRING && (lua_rawlen(L, 4) == 0 || HostArg(L, 4, local)))))
        return Refused(L);
    peer.Service(static_cast<unsigned short>(port));
    local.Service(static_cast<unsigned short>(port));
    auto* endpoint = new advDatagramSocket(local, peer, static_cast<wxSocketFlags>(flags) & kKnownFlags);
    luaTools::PushHandle(L, kMetaDatagramSocket, endpoint);
    return 1;
}

int DatagramClose(lua_State* L)
{
    advDatagramSocket* endpoint = DatagramArg(L);
    if (!advTools::Assert(endpoint != nullptr))
        return PushBool(L, false);
    delete endpoint;
    return PushBool(L, true);
}

int DatagramWriteString(lua_State* L)
{
    advDatagramSocket* endpoint = DatagramArg(L);
    std::string bytes;
    const int sent = endpoint && TextArg(L, 2, luaTools::GetArgBool(L, 3, false), bytes)
                         ? endpoint->SendBytes(bytes.data(), bytes.size())
                         : 0;
    advTools::Assert(sent > 0);
    lua_pushinteger(L, sent);
    return 1;
}

// Each integer is a datagram of one byte, each table one datagram of its
// integers (a table longer than a datagram can carry sends nothing).
int DatagramWriteByte(lua_State* L)
{
    advDatagramSocket* endpoint = DatagramArg(L);
    const int top = lua_gettop(L);
    if (!advTools::Assert(endpoint != nullptr && top >= 2))
    {
        lua_pushinteger(L, 0);
        return 1;
    }
    lua_Integer sent = 0;
    std::string bytes;
    for (int i = 2; i <= top; ++i)
    {
        bytes.clear();
        AppendByteArg(L, i, bytes);
        if (bytes.empty())
            continue;
        advTools::Assert(bytes.size() <= advDatagramSocket::kMaxDatagram);
        sent += endpoint->SendBytes(bytes.data(), bytes.size());
    }
    lua_pushinteger(L, sent);
    return 1;
}

// ================================================================ registration

// The library's own functions, then the shared operations (without their
// writes for the server, which writes to its clients).
std::vector<luaL_Reg> Join(std::initializer_list<luaL_Reg> own, const luaL_Reg* shared)
{
    std::vector<luaL_Reg> all(own);
    for (; shared && shared->name; ++shared)
        all.push_back(*shared);
    all.push_back({nullptr, nullptr});
    return all;
}

const luaL_Reg* ServerFunctions()
{
    static const std::vector<luaL_Reg> functions = Join(
        {
            {"Open", ServerOpen},
            {"Close", ServerClose},
            {"GetId", ServerGetId},
            {"Accept", ServerAccept},
            {"GetNbClients", ServerGetNbClients},
            {"GetClient", ServerGetClient},
            {"AddClient", ServerAddClient},
            {"RemoveClient", ServerRemoveClient},
            {"GetCircularBuffer", ServerGetCircularBuffer},
            {"ReadToCircularBuffer", ServerReadToCircularBuffer},
            {"ReadAndBroadcast", ServerReadAndBroadcast},
            {"WriteString", ServerWriteString},
            {"WriteByte", ServerWriteByte},
        },
        Functions<&ServerSocket>(false));
    return functions.data();
}

const luaL_Reg* ClientFunctions()
{
    static const std::vector<luaL_Reg> functions = Join(
        {
            {"Open", ClientOpen},
            {"Close", ClientClose},
            {"GetHostName", ClientGetHostName},
            {"GetPort", ClientGetPort},
            {"GetId", ClientGetId},
            {"GetCircularBuffer", ClientGetCircularBuffer},
            {"ReadToCircularBuffer", ClientReadToCircularBuffer},
        },
        Functions<&ClientSocket>(true));
    return functions.data();
}

const luaL_Reg kDatagramFunctions[] = {
    {"Open", DatagramOpen},           {"Close", DatagramClose}, {"WriteString", DatagramWriteString},
    {"WriteByte", DatagramWriteByte}, {nullptr, nullptr},
};

// SendTcpAsync(window, host, port, text, wait): the text goes as a socket
// message from a thread of its own; with wait, the peer's reply comes to
// the window as a "TCP_REPLY" event. True once the thread runs.
int SocketSendTcpAsync(lua_State* L)
{
    wxEvtHandler* handler = nullptr;
    int id = -1;
    long port = 0;
    std::string text;
    if (lua_gettop(L) < 4 || !WindowTargetArg(L, 1, handler, id) || lua_type(L, 2) != LUA_TSTRING ||
        lua_rawlen(L, 2) == 0 || !PortArg(L, 3, 7000, 1, port) || !TextArg(L, 4, false, text))
        return PushBool(L, advTools::Assert(false));
    auto* thread = new tcpThread(handler, id, luaText::Read(L, 2), static_cast<unsigned short>(port),
                                 advCharset::FromCP1252(text), luaTools::GetArgBool(L, 5, false), false);
    if (thread->Run() != wxTHREAD_NO_ERROR)
    {
        delete thread;
        return PushBool(L, advTools::Assert(false));
    }
    return PushBool(L, true);
}

void OpenAll(lua_State* L)
{
    OpenServerClientLibraries(L);
    OpenSocketLibrary(L);
    // The one function of "socket" that works on no socket of its own.
    if (lua_getglobal(L, "socket") == LUA_TTABLE)
    {
        lua_pushcfunction(L, SocketSendTcpAsync);
        lua_setfield(L, -2, "SendTcpAsync");
    }
    lua_pop(L, 1);
}
} // namespace

bool luaSocketOperations::WindowTargetArg(lua_State* L, int index, wxEvtHandler*& handler, int& id)
{
    handler = nullptr;
    id = -1;
    wxObject* window = luaTools::CheckWnd(L, index);
    if (window && g_windowTarget)
    {
        if (!g_windowTarget(window, handler, id))
            handler = nullptr;
    }
    else if (window)
        handler = dynamic_cast<wxEvtHandler*>(window);
    return handler != nullptr;
}

void luaSocketOperations::OpenServerClientLibraries(lua_State* L)
{
    luaTools::RegisterLibrary(L, "socketServer", kMetaSocketServer, ServerFunctions());
    luaTools::RegisterLibrary(L, "socketClient", kMetaSocketClient, ClientFunctions());
    luaTools::RegisterLibrary(L, "datagramSocket", kMetaDatagramSocket, kDatagramFunctions);
}

void luaSocketOperations::Install(DefaultOwner defaultOwner, WindowTarget windowTarget)
{
    g_defaultOwner = defaultOwner;
    g_windowTarget = windowTarget;
    luaLibraries::Set(luaLibrary::Sockets, &OpenAll);
}
