// Deep copy of tables between Lua states.
#include <lua.hpp>

#include "advTools.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "luaTableDetail.h"
#include "luaTools.h"

namespace
{
enum class Pushed
{
    Nothing, // nothing to store (nil, or a value that cannot travel)
    Value,   // one value pushed on the target
    Failed   // nesting too deep
};

// Pushes onto the target the copy of the value at index i of the source.
Pushed PushCopy(lua_State* L, int i, lua_State* T, int mode, bool arrayItem, int depth)
{
    i = lua_absindex(L, i);
    const int type = lua_type(L, i);
    switch (type)
    {
    case LUA_TNIL:
        return Pushed::Nothing;
    case LUA_TBOOLEAN:
        lua_pushboolean(T, lua_toboolean(L, i));
        return Pushed::Value;
    case LUA_TNUMBER:
        if (lua_isinteger(L, i))
            lua_pushinteger(T, lua_tointeger(L, i));
        else
            lua_pushnumber(T, lua_tonumber(L, i));
        return Pushed::Value;
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, i, &length);
        lua_pushlstring(T, bytes, length);
        return Pushed::Value;
    }
    case LUA_TTABLE:
    {
        if (depth >= luaTable::kMaxDepth)
            return Pushed::Failed;
        lua_createtable(T, static_cast<int>(lua_rawlen(L, i)), 0);
        if (!luaTableDetail::CopyTable(L, i, T, lua_gettop(T), mode, depth + 1))
        {
            lua_pop(T, 1);
            return Pushed::Failed;
        }
        return Pushed::Value;
    }
    case LUA_TLIGHTUSERDATA:
    {
        void* object = lua_touserdata(L, i);
        if (mode == 1)
            if (const sqlTable* table = luaTableDetail::SqlTableOf(object))
                return luaTableDetail::PushSqlTableCopy(T, table) ? Pushed::Value : Pushed::Nothing;
        lua_pushlightuserdata(T, object);
        return Pushed::Value;
    }
    case LUA_TUSERDATA:
    {
        bool collected = false;
        void* block = luaTools::TestUserData(L, i, luaTools::kMetaSqlTable);
        if (!block)
            collected = (block = luaTools::TestUserData(L, i, luaTools::kMetaSqlTableGC)) != nullptr;
        if (block)
        {
            auto* table = static_cast<sqlTable*>(luaTools::HandleTarget(block));
            // A table the source state owns dies with that state: sharing
            // its pointer would leave the target a dangling one, so it is
            // always copied.
            if (mode != 1 && !collected)
            {
                lua_pushlightuserdata(T, table);
                return Pushed::Value;
            }
            return advTools::Assert(table && luaTableDetail::PushSqlTableCopy(T, table)) ? Pushed::Value
                                                                                          : Pushed::Nothing;
        }
        if (wxObject* window = luaTools::CheckWnd(L, i))
        {
            luaTools::PushWnd(T, window);
            return Pushed::Value;
        }
        advTools::Assert(false);
        if (!arrayItem)
            return Pushed::Nothing;
        lua_pushstring(T, lua_typename(L, type)); // keeps the positions of the array
        return Pushed::Value;
    }
    default: // functions and threads travel as their type name
        advTools::Assert(false);
        lua_pushstring(T, lua_typename(L, type));
        return Pushed::Value;
    }
}
// Pushes onto the target the key at index i of the source as the copy
// carries it: a text as it is, other keys as their text.
void PushKey(lua_State* L, int i, lua_State* T)
{
    if (lua_type(L, i) == LUA_TSTRING)
    {
        if (L == T)
        {
            lua_pushvalue(L, i);
            return;
        }
        size_t length = 0;
        const char* bytes = lua_tolstring(L, i, &length);
        lua_pushlstring(T, bytes, length);
        return;
    }
    const std::string key = luaTableDetail::KeyBytes(L, i);
    lua_pushlstring(T, key.data(), key.size());
}

// Pushes the copy of the value at absolute index i of the same state.
Pushed PushCopyWithin(lua_State* L, int i, int mode, bool arrayItem, int depth)
{
    switch (lua_type(L, i))
    {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
        lua_pushvalue(L, i);
        return Pushed::Value;
    case LUA_TTABLE:
        if (depth >= luaTable::kMaxDepth)
            return Pushed::Failed;
        lua_createtable(L, static_cast<int>(lua_rawlen(L, i)), 0);
        if (!luaTableDetail::CopyTableWithin(L, i, lua_gettop(L), mode, depth + 1))
        {
            lua_pop(L, 1);
            return Pushed::Failed;
        }
        return Pushed::Value;
    default:
        return PushCopy(L, i, L, mode, arrayItem, depth);
    }
}
} // namespace

bool luaTableDetail::CopyTableWithin(lua_State* L, int s, int t, int mode, int depth)
{
    s = lua_absindex(L, s);
    t = lua_absindex(L, t);
    if (!advTools::Assert(lua_checkstack(L, 6)))
        return false;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, s));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_rawgeti(L, s, i);
        const Pushed pushed = PushCopyWithin(L, lua_gettop(L), mode, true, depth);
        if (pushed == Pushed::Value)
            lua_rawseti(L, t, i);
        lua_pop(L, 1);
        if (pushed == Pushed::Failed)
            return false;
    }
    lua_pushnil(L);
    while (lua_next(L, s))
    {
        const int value = lua_gettop(L);
        if (n >= 1 && lua_isinteger(L, value - 1))
        {
            const lua_Integer k = lua_tointeger(L, value - 1);
            if (k >= 1 && k <= n)
            {
                lua_pop(L, 1);
                continue;
            }
        }
        PushKey(L, value - 1, L);
        const Pushed pushed = PushCopyWithin(L, value, mode, false, depth);
        if (pushed == Pushed::Failed)
        {
            lua_settop(L, value - 2);
            return false;
        }
        if (pushed == Pushed::Value)
            lua_rawset(L, t);
        else
            lua_pop(L, 1);
        lua_pop(L, 1);
    }
    return true;
}

bool luaTableDetail::CopyTable(lua_State* L, int s, lua_State* T, int t, int mode, int depth)
{
    s = lua_absindex(L, s);
    t = lua_absindex(T, t);
    if (!advTools::Assert(lua_checkstack(L, 4) && lua_checkstack(T, 4)))
        return false;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, s));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_rawgeti(L, s, i);
        const Pushed pushed = PushCopy(L, -1, T, mode, true, depth);
        lua_pop(L, 1);
        if (pushed == Pushed::Failed)
            return false;
        if (pushed == Pushed::Value)
            lua_rawseti(T, t, i);
    }
    // Named keys (and integer keys outside the array part) travel as texts.
    lua_pushnil(L);
    while (lua_next(L, s))
    {
        if (n >= 1 && lua_isinteger(L, -2))
        {
            const lua_Integer k = lua_tointeger(L, -2);
            if (k >= 1 && k <= n)
            {
                lua_pop(L, 1);
                continue;
            }
        }
        PushKey(L, -2, T);
        const Pushed pushed = PushCopy(L, -1, T, mode, false, depth);
        lua_pop(L, 1);
        if (pushed == Pushed::Failed)
        {
            lua_pop(T, 1);
            lua_pop(L, 1);
            return false;
        }
        if (pushed == Pushed::Value)
            lua_rawset(T, t);
        else
            lua_pop(T, 1);
    }
    return true;
}
