/*
 * Keeps, for each Lua state, a record of the native objects its scripts own, and supplies the
 * small result and argument helpers for bindings. The record hangs from a userdata in the
 * registry, so closing the state runs its __gc, which frees whatever is still listed. The result
 * helpers push one value and return 1, so a binding can end by returning their result; the Refused
 * pair fails a check first. IsString and IsInteger test the actual Lua type, without Lua's
 * conversions between strings and numbers.
 */
#include "luaCoreLibraries.h"

#include <cstdint>

#include <lua.hpp>

#include "advCircularBuffer.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaCoreDetail.h"
#include "luaText.h"

namespace
{
// The registry key of a state's Owned record.
const char kOwnedKey = 0;

int CollectOwned(lua_State* state)
{
    auto slot = static_cast<luaCore::Owned**>(lua_touserdata(state, 1));
    if (slot)
    {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}
} // namespace

// ---------------------------------------------------------------- ownership

luaCore::Owned::~Owned()
{
    for (advXmlDocument* document : documents)
    {
        // Must come before the delete, after which the document can no longer be asked for its
        // node.
        ForgetXmlTree(document->GetDocumentNode());
        delete document;
    }
    for (wxXmlNode* node : freeNodes)
    {
        ForgetXmlTree(node);
        delete node;
    }
    for (advCircularBuffer* buffer : buffers)
        delete buffer;
}

luaCore::Owned* luaCore::OwnedBy(lua_State* state)
{
    // Three slots cover the deepest point below: the userdata, its metatable and the __gc
    // function.
    if (!state || !lua_checkstack(state, 3))
        return nullptr;
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &kOwnedKey) == LUA_TUSERDATA)
    {
        auto owned = *static_cast<Owned**>(lua_touserdata(state, -1));
        lua_pop(state, 1);
        return owned;
    }
    lua_pop(state, 1);
    auto slot = static_cast<Owned**>(lua_newuserdatauv(state, sizeof(Owned*), 0));
    *slot = nullptr;
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, CollectOwned);
    // The field must be set before lua_setmetatable, since Lua marks an object for finalization
    // only if __gc is already there.
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    *slot = new Owned();
    lua_rawsetp(state, LUA_REGISTRYINDEX, &kOwnedKey);
    // The registry now references the userdata, so the slot stays valid after leaving the stack.
    return *slot;
}

// ------------------------------------------------------------------ results

int luaCore::Bool(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

int luaCore::Int(lua_State* state, long long value)
{
    lua_pushinteger(state, static_cast<lua_Integer>(value));
    return 1;
}

int luaCore::Nil(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

int luaCore::Text(lua_State* state, const wxString& text)
{
    luaText::Push(state, text);
    return 1;
}

int luaCore::RefusedFalse(lua_State* state)
{
    advTools::Assert(false);
    return Bool(state, false);
}

int luaCore::RefusedNil(lua_State* state)
{
    advTools::Assert(false);
    return Nil(state);
}

bool luaCore::IsString(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TSTRING;
}

bool luaCore::IsInteger(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TNUMBER && lua_isinteger(state, index);
}

int luaCore::TimeArg(lua_State* state, int index, int def)
{
    switch (lua_type(state, index))
    {
    case LUA_TNUMBER:
    {
        const double value = lua_isinteger(state, index) ? static_cast<double>(lua_tointeger(state, index))
                                                          : lua_tonumber(state, index);
        // Fractions are cut toward zero, so 1500.9 gives 1500; 3000000000 does not fit and gives
        // def, as does NaN, which fails both comparisons.
        if (value >= INT32_MIN && value <= INT32_MAX)
            return static_cast<int>(value);
        return def;
    }
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        int32_t value = 0;
        return luaText::ParseInt32(text, length, value) ? value : def;
    }
    default:
        return def;
    }
}
