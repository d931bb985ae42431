// Helpers of the scripting layer's tests: a script state with the standard
// libraries, running a chunk, a canonical text of a Lua value (keys sorted)
// to compare tables across states, and filling a record from a chunk.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaTable.h"

// A state with the standard libraries, closed at scope exit.
class ScriptState
{
public:
    ScriptState() : m_state(luaL_newstate()) { luaL_openlibs(m_state); }
    ~ScriptState() { lua_close(m_state); }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;
    operator lua_State*() const { return m_state; }

    // Runs the chunk and leaves its results on the stack.
    ::testing::AssertionResult Run(const std::string& chunk, int results = 0)
    {
        if (luaL_loadstring(m_state, chunk.c_str()) != LUA_OK || lua_pcall(m_state, 0, results, 0) != LUA_OK)
        {
            std::string error = lua_tostring(m_state, -1) ? lua_tostring(m_state, -1) : "?";
            lua_pop(m_state, 1);
            return ::testing::AssertionFailure() << error;
        }
        return ::testing::AssertionSuccess();
    }

private:
    lua_State* m_state;
};

// Canonical text of a value: scalars with their type, tables as
// {key=value,...} with the keys sorted. Depth-limited.
inline std::string Canon(lua_State* L, int index, int depth = 0)
{
    index = lua_absindex(L, index);
    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
        if (lua_isinteger(L, index))
            return "i" + std::to_string(lua_tointeger(L, index));
        {
            char buf[64];
            std::snprintf(buf, sizeof buf, "f%.17g", lua_tonumber(L, index));
            return buf;
        }
    case LUA_TSTRING:
    {
        size_t n = 0;
        const char* s = lua_tolstring(L, index, &n);
        return "'" + std::string(s, n) + "'";
    }
    case LUA_TTABLE:
    {
        if (depth > 50)
            return "{...}";
        std::vector<std::pair<std::string, std::string>> items;
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            lua_pushvalue(L, -2);
            std::string key = Canon(L, -1, depth + 1);
            lua_pop(L, 1);
            items.emplace_back(key, Canon(L, -1, depth + 1));
            lua_pop(L, 1);
        }
        std::sort(items.begin(), items.end());
        std::string out = "{";
        for (const auto& [k, v] : items)
            out += k + "=" + v + ",";
        return out + "}";
    }
    default:
        return lua_typename(L, lua_type(L, index));
    }
}

// Runs a chunk on the record's own state with the record's table as its
// argument (no library is needed for table code).
inline void Fill(luaTable& record, const char* chunk)
{
    lua_State* L = record.GetState();
    ASSERT_EQ(luaL_loadstring(L, chunk), LUA_OK) << lua_tostring(L, -1);
    lua_pushvalue(L, record.GetIndex());
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), LUA_OK) << lua_tostring(L, -1);
}

inline std::string CanonOf(luaTable& record)
{
    return Canon(record.GetState(), record.GetIndex());
}
