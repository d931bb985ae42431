/*
 * Implements the script operations that work on a plain wxSocketBase: state queries, waits, framed
 * and text reads, and raw writes. The socket comes in already resolved from argument 1 by the
 * library that registers the operation, so the script's own arguments start at index 2. A null
 * socket stands for a handle that finds nothing; it is asserted and answered with a failure value
 * instead of being dereferenced. Each operation pushes its answers and returns how many there are.
 * The byte and text helpers also serve the server and datagram libraries, which send the collected
 * bytes their own way.
 */
#include "luaSocketOperations.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <wx/socket.h>

#include "advSocketClient.h"
#include "advSocketMessage.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
// How long ReadString waits for the first data, in milliseconds. Relaxed access is enough because
// the value stands alone and orders no other data.
std::atomic<long> g_readWaitMs{2000};

// The largest buffer ReadMsg takes: the largest binary message of a server.
constexpr long kMaxMessageSize = static_cast<long>(advThreadSocketServer::kMaximumSize);

// A point in time rather than a duration, so several reads can share one limit: ReadString passes
// the same deadline for prefix and body, and a slow prefix leaves less time for the body.
advSocketMessage::Clock::time_point BodyDeadline()
{
    return advSocketMessage::Clock::now() + std::chrono::milliseconds(advSocketMessage::GetBodyTimeLimitMs());
}

// -1 seconds: the socket's own time-out.
long WaitMs(lua_State* L, wxSocketBase* socket)
{
    const long seconds = luaTools::GetArgInt(L, 2, -1);
    const long milliseconds = luaTools::GetArgInt(L, 3, 0);
    // Arguments 2 and 500 give 2500 ms. With -1 the milliseconds argument is ignored, and the
    // socket's time-out, held in seconds, is converted.
    return seconds == -1 ? socket->GetTimeout() * 1000 : seconds * 1000 + milliseconds;
}

// The failure helpers return the result count, so an operation can push its answer and leave in
// one statement.
int PushFalse(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}

int PushNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int PushZero(lua_State* L)
{
    lua_pushinteger(L, 0);
    return 1;
}

// The resolver for the "socket" library's own handles; the server and client libraries pass theirs
// to Functions in its place.
wxSocketBase* SocketOfHandle(lua_State* L)
{
    return luaSocketOperations::TestSocket(L, 1);
}
} // namespace

long luaSocketOperations::GetReadWaitMs()
{
    return g_readWaitMs.load(std::memory_order_relaxed);
}

void luaSocketOperations::SetReadWaitMs(long milliseconds)
{
    g_readWaitMs.store(milliseconds, std::memory_order_relaxed);
}

int luaSocketOperations::Error(lua_State* L, wxSocketBase* socket)
{
    // A missing socket answers true, as if in error; the short circuit keeps the null from being
    // used.
    lua_pushboolean(L, !advTools::Assert(socket != nullptr) || socket->Error());
    return 1;
}

int luaSocketOperations::LastError(lua_State* L, wxSocketBase* socket)
{
    // Nil, not 0, because 0 is wxSOCKET_NOERROR and would read as success.
    if (!advTools::Assert(socket != nullptr))
        return PushNil(L);
    lua_pushinteger(L, socket->LastError());
    return 1;
}

int luaSocketOperations::IsOk(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr))
        return PushFalse(L);
    lua_pushboolean(L, socket->IsOk());
    return 1;
}

int luaSocketOperations::IsData(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr))
        return PushFalse(L);
    // A limit of 0 only polls.
    lua_pushboolean(L, advSocketMessage::WaitReadable(*socket, 0));
    return 1;
}

int luaSocketOperations::GetPeer(lua_State* L, wxSocketBase* socket)
{
    wxIPV4address peer;
    if (!advTools::Assert(socket != nullptr && socket->IsOk() && socket->GetPeer(peer)))
        return PushNil(L);
    lua_createtable(L, 0, 2);
    luaText::Push(L, peer.IPAddress());
    lua_setfield(L, -2, "ip");
    lua_pushinteger(L, peer.Service());
    lua_setfield(L, -2, "port");
    return 1;
}

int luaSocketOperations::SetFlags(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr && lua_isinteger(L, 2)))
        return PushFalse(L);
    socket->SetFlags(static_cast<wxSocketFlags>(lua_tointeger(L, 2)));
    lua_pushboolean(L, 1);
    return 1;
}

int luaSocketOperations::SetNotify(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr))
        return PushFalse(L);
    advTools::Assert(lua_type(L, 2) == LUA_TNUMBER);
    // A mask of 0 turns the notifications off.
    const auto flags = static_cast<wxSocketEventFlags>(luaTools::GetArgInt(L, 2, 0));
    // A client remembers what it notifies.
    if (auto* client = dynamic_cast<advSocketClient*>(socket))
        client->SetNotifyFlags(flags);
    else
        socket->SetNotify(flags);
    lua_pushboolean(L, 1);
    return 1;
}

int luaSocketOperations::WaitForRead(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr))
        return PushFalse(L);
    lua_pushboolean(L, advSocketMessage::WaitReadable(*socket, WaitMs(L, socket)));
    return 1;
}

int luaSocketOperations::WaitForWrite(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr))
        return PushFalse(L);
    lua_pushboolean(L, advSocketMessage::WaitWritable(*socket, WaitMs(L, socket)));
    return 1;
}

int luaSocketOperations::ReadMsg(lua_State* L, wxSocketBase* socket)
{
    const long size = luaTools::GetArgInt(L, 2, 1024);
    if (!advTools::Assert(socket != nullptr && size >= 0 && size <= kMaxMessageSize))
        return PushNil(L);
    // What the script is expected to have seen to: checked, not enforced.
    advTools::Assert((socket->GetFlags() & wxSOCKET_WAITALL) == wxSOCKET_WAITALL);
    advTools::Assert(!socket->Error());
    advTools::Assert(advSocketMessage::WaitReadable(*socket, 0));
    // The extra byte keeps the buffer from being empty when size is 0; ReadFrame is still told
    // only size.
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    size_t length = 0, stored = 0;
    if (!advTools::Assert(advSocketMessage::ReadFrame(*socket, buffer.data(), static_cast<size_t>(size), length,
                                                      stored, BodyDeadline())))
        return PushNil(L);
    // A message that fills the buffer, such as 1024 bytes for a size of 1024, is reported but
    // still returned.
    advTools::Assert(stored < static_cast<size_t>(size));
    // Pushed by count, so zero bytes inside a binary message survive.
    lua_pushlstring(L, buffer.data(), stored);
    return 1;
}

// Reads a text sent as six decimal digits, the text itself and a zero byte. The digits count the
// text without its zero: "000005" is followed by six bytes.
int luaSocketOperations::ReadString(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr))
        return PushNil(L);
    socket->SetFlags(wxSOCKET_WAITALL);
    if (!advTools::Assert(advSocketMessage::WaitReadable(*socket, GetReadWaitMs())))
        return PushNil(L);
    const auto deadline = BodyDeadline();
    char prefix[6];
    bool ok = advSocketMessage::ReadExactly(*socket, prefix, sizeof prefix, deadline);
    long length = 0;
    // "000012" gives 12. A failed prefix read skips the loop, so unread bytes are not examined,
    // and a wrong character ends it with ok false, which makes the length worthless.
    for (size_t i = 0; ok && i < sizeof prefix; ++i)
    {
        // Six decimal digits and nothing else: the length comes from the peer.
        ok = prefix[i] >= '0' && prefix[i] <= '9';
        length = length * 10 + (prefix[i] - '0');
    }
    // Must precede the resize, since the peer's number decides how much memory is taken.
    ok = ok && length <= kMaxTextLength;
    std::string body;
    if (ok)
    {
        body.resize(static_cast<size_t>(length) + 1); // the text and its zero byte
        ok = advSocketMessage::ReadExactly(*socket, body.data(), body.size(), deadline);
    }
    // Failed reads arrive here too, because the steps above clear ok instead of returning.
    socket->SetFlags(wxSOCKET_NOWAIT);
    if (!advTools::Assert(ok))
        return PushNil(L);
    // The text ends at the first zero byte. The string's own terminator bounds the search even if
    // the peer's last byte is not zero.
    lua_pushlstring(L, body.data(), std::strlen(body.c_str()));
    return 1;
}

int luaSocketOperations::WriteMsg(lua_State* L, wxSocketBase* socket)
{
    const int type = lua_type(L, 2);
    if (!advTools::Assert(socket != nullptr && (type == LUA_TSTRING || type == LUA_TNUMBER)))
        return PushFalse(L);
    std::string bytes;
    luaText::ValueBytes(L, 2, bytes);
    if (!advTools::Assert(bytes.size() < static_cast<size_t>(kMaxTextLength)))
        return PushFalse(L);
    socket->WriteMsg(bytes.data(), static_cast<wxUint32>(bytes.size()));
    // A socket error gives the script two results, false and the error code; the refusals above
    // and a short write give false alone.
    if (socket->Error())
    {
        advTools::Assert(false);
        lua_pushboolean(L, 0);
        lua_pushinteger(L, socket->LastError());
        return 2;
    }
    lua_pushboolean(L, advTools::Assert(socket->LastWriteCount() == bytes.size()));
    return 1;
}

// Keeps the low eight bits of an integer: 300 becomes 44, and -1 becomes 255. Values that are
// neither integers nor tables add nothing, and a table's nested tables are skipped.
void luaSocketOperations::AppendByteArg(lua_State* L, int index, std::string& out)
{
    if (lua_isinteger(L, index))
        out.push_back(static_cast<char>(lua_tointeger(L, index) & 0xFF));
    else if (lua_istable(L, index) && lua_checkstack(L, 2))
    {
        // A negative index would point elsewhere once the traversal pushes its key.
        index = lua_absindex(L, index);
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            if (lua_isinteger(L, -1))
                out.push_back(static_cast<char>(lua_tointeger(L, -1) & 0xFF));
            // Removes the value but leaves the key, which lua_next needs to find the following
            // entry.
            lua_pop(L, 1);
        }
    }
}

// Replaces the content of out, unlike AppendByteArg, which adds to it.
bool luaSocketOperations::TextArg(lua_State* L, int index, bool utf8, std::string& out)
{
    out.clear();
    if (!luaText::ValueBytes(L, index, out))
        return false;
    if (utf8)
        out = luaText::LocalToUTF8(out);
    return true;
}

int luaSocketOperations::WriteString(lua_State* L, wxSocketBase* socket)
{
    if (!advTools::Assert(socket != nullptr && lua_gettop(L) >= 2))
        return PushZero(L);
    std::string bytes;
    TextArg(L, 2, luaTools::GetArgBool(L, 3, false), bytes);
    lua_pushinteger(L, advSocketMessage::WriteBytes(socket, bytes.data(), bytes.size()));
    return 1;
}

// Joins all arguments into one write: 65 and {66, 67} go out together as the bytes ABC, whereas
// the datagram version sends one datagram per argument.
int luaSocketOperations::WriteByte(lua_State* L, wxSocketBase* socket)
{
    const int top = lua_gettop(L);
    if (!advTools::Assert(socket != nullptr && top >= 2))
        return PushZero(L);
    std::string bytes;
    for (int i = 2; i <= top; ++i)
        AppendByteArg(L, i, bytes);
    lua_pushinteger(L, advSocketMessage::WriteBytes(socket, bytes.data(), bytes.size()));
    return 1;
}

// ================================================================ "socket" library

void luaSocketOperations::PushSocket(lua_State* L, wxSocketBase* socket)
{
    luaTools::PushHandle(L, kMetaSocket, socket);
}

// The metatable check is what makes the cast valid; callers must expect null.
wxSocketBase* luaSocketOperations::TestSocket(lua_State* L, int index)
{
    return static_cast<wxSocketBase*>(luaTools::TestHandle(L, index, kMetaSocket));
}

// Passing true includes the shared write operations. This must run before OpenAll adds
// SendTcpAsync, which goes into the global table registered here.
void luaSocketOperations::OpenSocketLibrary(lua_State* L)
{
    luaTools::RegisterLibrary(L, "socket", kMetaSocket, Functions<&SocketOfHandle>(true));
}
