// The Lua library "circularBuffer": the byte rings of serial ports, sockets
// and compiled functions, and those scripts open themselves: count, search,
// peek at signed integers, take bytes or text off the read side, append
// texts or bytes. Offsets count from the read position, from 0.
#include <string>
#include <vector>

#include <lua.hpp>

#include "advCircularBuffer.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
using namespace luaCore;

// The capacity of a buffer a script opens.
constexpr long kOpenCapacity = 1048576;

advCircularBuffer* Buffer(lua_State* L)
{
    return luaTools::CheckCircularBuffer(L, 1);
}

// A byte argument: its low 8 bits.
unsigned char ByteArg(lua_State* L, int i)
{
    return static_cast<unsigned char>(luaTools::GetArgInt(L, i, 0) & 0xFF);
}

// An offset argument, -1 when it is no number.
long OffsetArg(lua_State* L, int i)
{
    return lua_type(L, i) == LUA_TNUMBER ? luaTools::GetArgInt(L, i, -1) : -1;
}

int Open(lua_State* L)
{
    Owned* owned = OwnedBy(L);
    if (!owned)
        return RefusedNil(L);
    auto buffer = new advCircularBuffer(kOpenCapacity);
    owned->buffers.insert(buffer);
    luaTools::PushCircularBuffer(L, buffer);
    return 1;
}

// Only buffers of this state's scripts are released: those of ports and
// sockets belong to them.
int Close(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    Owned* owned = OwnedBy(L);
    if (!buffer || !owned)
        return Bool(L, false);
    if (!advTools::Assert(owned->buffers.erase(buffer) == 1))
        return Bool(L, false);
    delete buffer;
    *static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
    return Bool(L, true);
}

int GetCount(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    return Int(L, buffer ? buffer->GetCount() : 0);
}

int FindChar(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    if (!buffer || lua_gettop(L) < 2)
        return Int(L, -1);
    return Int(L, buffer->FindChar(ByteArg(L, 2), luaTools::GetArgInt(L, 3, 0)));
}

// The first occurrence of the first byte followed by all the others.
int Find(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    const int count = lua_gettop(L);
    if (!buffer || count < 2)
        return Int(L, -1);
    std::vector<unsigned char> wanted;
    for (int i = 2; i <= count; ++i)
        wanted.push_back(ByteArg(L, i));
    for (long n = 0;; ++n)
    {
        const long at = buffer->FindChar(wanted[0], n);
        if (at < 0)
            return Int(L, -1);
        bool match = true;
        for (size_t k = 1; k < wanted.size() && match; ++k)
        {
            unsigned char byte = 0;
            match = buffer->GetByte(byte, at + static_cast<long>(k)) && byte == wanted[k];
        }
        if (match)
            return Int(L, at);
    }
}

int Cut(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    if (!buffer || lua_gettop(L) != 2)
        return Bool(L, false);
    return Bool(L, buffer->Cut(luaTools::GetArgInt(L, 2, 0)));
}

// Every byte held, consumed; zero bytes shown as "|".
int ReadString(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    if (!buffer)
        return RefusedNil(L);
    const long count = buffer->GetCount();
    if (count == 0)
        return Text(L, wxString());
    if (luaTools::GetArgBool(L, 2, false))
    {
        wxString text;
        buffer->Extract(text, 0, count - 1, true, '|');
        luaText::Push(L, text);
    }
    else
    {
        // One character of the local 8-bit set per byte: the bytes as they are.
        std::string bytes;
        buffer->ExtractBytes(bytes, 0, count - 1, '|');
        lua_pushlstring(L, bytes.data(), static_cast<size_t>(count));
    }
    buffer->Cut(count);
    return 1;
}

// Bytes 0 to the last offset (every byte when it is below 0 or beyond
// them) as signed values, consumed.
int ReadByte(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    if (!buffer)
        return RefusedNil(L);
    std::vector<unsigned char> bytes;
    if (buffer->GetCount() > 0)
        buffer->GetBytes(bytes, 0, luaTools::GetArgInt(L, 2, -1));
    lua_createtable(L, static_cast<int>(bytes.size()), 0);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        lua_pushinteger(L, static_cast<signed char>(bytes[i]));
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    buffer->Cut(static_cast<long>(bytes.size()));
    return 1;
}

int GetInt8(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    unsigned char byte = 0;
    if (!buffer || lua_gettop(L) != 2 || !buffer->GetByte(byte, OffsetArg(L, 2)))
        return Int(L, 0);
    return Int(L, static_cast<signed char>(byte));
}

int GetInt16(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    const long offset = OffsetArg(L, 2);
    int16_t value = 0;
    if (!buffer || lua_gettop(L) != 2 || offset < 0 || offset >= buffer->GetCount() || !buffer->GetInt16(value, offset))
        return Int(L, 0);
    return Int(L, value);
}

int GetInt32(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    const long offset = OffsetArg(L, 2);
    int32_t value = 0;
    if (!buffer || lua_gettop(L) != 2 || offset < 0 || offset >= buffer->GetCount() || !buffer->GetInt32(value, offset))
        return Int(L, 0);
    return Int(L, value);
}

// The text's bytes in the local 8-bit set (what a Lua string holds).
int WriteString(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    size_t length = 0;
    const char* bytes = lua_gettop(L) == 2 && IsString(L, 2) ? lua_tolstring(L, 2, &length) : nullptr;
    if (!buffer || !bytes || length == 0)
    {
        advTools::Assert(false);
        return Int(L, 0);
    }
    buffer->WriteBytes(bytes, length);
    return Int(L, static_cast<lua_Integer>(length));
}

// The low byte of each integer argument and of each integer of a table
// argument; anything else is passed over.
int WriteByte(lua_State* L)
{
    advCircularBuffer* buffer = Buffer(L);
    const int count = lua_gettop(L);
    if (!buffer || count < 2)
        return Int(L, 0);
    lua_Integer written = 0;
    for (int i = 2; i <= count; ++i)
    {
        if (IsInteger(L, i))
        {
            buffer->WriteByte(static_cast<unsigned char>(lua_tointeger(L, i) & 0xFF));
            ++written;
        }
        else if (lua_istable(L, i))
        {
            lua_pushnil(L);
            while (lua_next(L, i) != 0)
            {
                if (IsInteger(L, -1))
                {
                    buffer->WriteByte(static_cast<unsigned char>(lua_tointeger(L, -1) & 0xFF));
                    ++written;
                }
                lua_pop(L, 1);
            }
        }
    }
    return Int(L, written);
}

const luaL_Reg kBufferFunctions[] = {{"Open", Open},
                               {"Close", Close},
                               {"GetCount", GetCount},
                               {"Find", Find},
                               {"FindChar", FindChar},
                               {"Cut", Cut},
                               {"ReadString", ReadString},
                               {"ReadByte", ReadByte},
                               {"GetInt8", GetInt8},
                               {"GetInt16", GetInt16},
                               {"GetInt32", GetInt32},
                               {"WriteString", WriteString},
                               {"WriteByte", WriteByte},
                               {nullptr, nullptr}};
} // namespace

void luaCoreLibraries::OpenCircularBuffer(lua_State* state)
{
    luaTools::RegisterLibrary(state, "circularBuffer", luaTools::kMetaCircularBuffer, kBufferFunctions);
}

void luaTools::PushCircularBuffer(lua_State* state, advCircularBuffer* buffer)
{
    PushHandle(state, kMetaCircularBuffer, buffer);
}

advCircularBuffer* luaTools::CheckCircularBuffer(lua_State* state, int index)
{
    return static_cast<advCircularBuffer*>(TestHandle(state, index, kMetaCircularBuffer));
}
