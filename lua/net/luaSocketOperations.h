// The Lua socket libraries and the operations they share. Each library
// ("socketServer" with its listening socket, "socketClient", "socket") finds
// the socket of its first argument and calls the operation, which reads the
// further arguments and pushes its results. No operation raises a Lua error:
// a missing socket or a wrong argument gives the documented result after an
// assertion. A closed or deleted object's handles find nothing.
//
// Texts: Lua strings hold the local 8-bit set; WriteString converts to UTF-8
// on request. Waits happen in the system, never in the event loop, so no
// event is handled while a script waits; every read is bounded in time.
#pragma once

#include <string>

#include <lua.hpp>

class wxEvtHandler;
class wxObject;
class wxSocketBase;

namespace luaSocketOperations
{
// The handles of single connections, servers, clients and UDP endpoints.
inline constexpr char kMetaSocket[] = "metatable_socketBase";
inline constexpr char kMetaSocketServer[] = "metatable_socketServer";
inline constexpr char kMetaSocketClient[] = "metatable_socketClient";
inline constexpr char kMetaDatagramSocket[] = "metatable_datagramSocket";
// The longest length a ReadString prefix may give, and the longest WriteMsg text.
inline constexpr long kMaxTextLength = 0x100000;

// Error: true when the last operation failed (true without socket).
int Error(lua_State* state, wxSocketBase* socket);
// LastError: the window library's error code (nil without socket).
int LastError(lua_State* state, wxSocketBase* socket);
int IsOk(lua_State* state, wxSocketBase* socket);
// IsData: data (or the end of the connection) can be read now.
int IsData(lua_State* state, wxSocketBase* socket);
// GetPeer: {ip = "a.b.c.d", port = n}, nil when the peer is unknown.
int GetPeer(lua_State* state, wxSocketBase* socket);
// SetFlags(flags): the flags must be an integer.
int SetFlags(lua_State* state, wxSocketBase* socket);
// SetNotify(mask).
int SetNotify(lua_State* state, wxSocketBase* socket);
// WaitForRead/WaitForWrite([seconds = -1 (the socket's time-out)], [milliseconds = 0]).
int WaitForRead(lua_State* state, wxSocketBase* socket);
int WaitForWrite(lua_State* state, wxSocketBase* socket);
// ReadMsg([size = 1024]): one message of the window library's framing, at
// most `size` bytes (a longer one is cut); nil on failure or time-out.
int ReadMsg(lua_State* state, wxSocketBase* socket);
// ReadString(): six ASCII digits giving a length n (at most 1 MiB), then n
// bytes and a zero byte; the text up to its first zero byte. The first byte
// is awaited for the read wait (2 s), the rest for the body time limit;
// nil on refusal or time-out. The socket is left in wait-all mode after a
// wait without data, in no-wait mode otherwise.
int ReadString(lua_State* state, wxSocketBase* socket);
// WriteMsg(text): one framed message (shorter than 1 MiB); true, or false
// and the error code on a socket error, false on a short write.
int WriteMsg(lua_State* state, wxSocketBase* socket);
// WriteString(text, [utf8 = false]): the bytes written.
int WriteString(lua_State* state, wxSocketBase* socket);
// WriteByte(...): each integer argument, and each integer value of a table
// argument in traversal order, as one byte; the bytes written.
int WriteByte(lua_State* state, wxSocketBase* socket);

// The bytes of the integer at the index (its low 8 bits), or of each integer
// value of the table at the index in traversal order, appended to `out`;
// other values add nothing.
void AppendByteArg(lua_State* state, int index, std::string& out);
// The bytes of the text (or number) at the index, in UTF-8 when asked, else
// in the local 8-bit set as Lua holds them; false for other values.
bool TextArg(lua_State* state, int index, bool utf8, std::string& out);

// How long ReadString waits for the first byte (2000 ms; tests lower it).
long GetReadWaitMs();
void SetReadWaitMs(long milliseconds);

using Operation = int (*)(lua_State* state, wxSocketBase* socket);
// How a library finds the socket of a call (argument 1); null when it is
// not a handle of that library.
using SocketOf = wxSocketBase* (*)(lua_State* state);

template <SocketOf socketOf, Operation operation>
int Call(lua_State* state)
{
    return operation(state, socketOf(state));
}

// The shared operations under their Lua names for a library, ended by a
// null entry. Without the writes, WriteString and WriteByte are left out
// (the server library has its own, which write to its clients).
template <SocketOf socketOf>
const luaL_Reg* Functions(bool withWrites)
{
    static const luaL_Reg functions[] = {
        {"Error", &Call<socketOf, Error>},
        {"LastError", &Call<socketOf, LastError>},
        {"IsOk", &Call<socketOf, IsOk>},
        {"IsData", &Call<socketOf, IsData>},
        {"GetPeer", &Call<socketOf, GetPeer>},
        {"SetFlags", &Call<socketOf, SetFlags>},
        {"SetNotify", &Call<socketOf, SetNotify>},
        {"WaitForRead", &Call<socketOf, WaitForRead>},
        {"WaitForWrite", &Call<socketOf, WaitForWrite>},
        {"ReadMsg", &Call<socketOf, ReadMsg>},
        {"ReadString", &Call<socketOf, ReadString>},
        {"WriteMsg", &Call<socketOf, WriteMsg>},
        {"WriteString", &Call<socketOf, WriteString>},
        {"WriteByte", &Call<socketOf, WriteByte>},
        {nullptr, nullptr},
    };
    static const luaL_Reg withoutWrites[] = {
        functions[0], functions[1], functions[2], functions[3], functions[4],  functions[5],  functions[6],
        functions[7], functions[8], functions[9], functions[10], functions[11], {nullptr, nullptr},
    };
    return withWrites ? functions : withoutWrites;
}

// ---- The libraries ----
void PushSocket(lua_State* state, wxSocketBase* socket);
// The socket of a "socket" handle at the index, else null.
wxSocketBase* TestSocket(lua_State* state, int index);
// Registers "socket" (metatable "metatable_socketBase") in the state.
void OpenSocketLibrary(lua_State* state);
// Registers "socketServer", "socketClient" and "datagramSocket".
void OpenServerClientLibraries(lua_State* state);
// The event handler that receives the events of a server or client a script
// opens without naming its owner window (the calling host's window); null
// when the state has none.
using DefaultOwner = wxEvtHandler* (*)(lua_State* state);
// The event handler and identifier of the window of a "wnd" handle (false
// when the object is no window). Without one, any event handler is taken,
// with the identifier -1.
using WindowTarget = bool (*)(wxObject* object, wxEvtHandler*& handler, int& id);
// The event handler and identifier of the window handle at the index, by
// the installed window target; false when the value is no window.
bool WindowTargetArg(lua_State* state, int index, wxEvtHandler*& handler, int& id);
// Installs the opener of luaLibrary::Sockets (the four libraries), with the
// host's ways of finding a script's window and a window's event target.
void Install(DefaultOwner defaultOwner = nullptr, WindowTarget windowTarget = nullptr);
} // namespace luaSocketOperations
