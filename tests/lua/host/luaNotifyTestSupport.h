// Lets a test script subscribe to notifications the way device scripts do:
// a global BindNotify(key, function) that adds a row to its console's
// notification bindings.
#pragma once

#include <lua.hpp>

#include "luaAppConsole.h"
#include "luaText.h"

inline int TestBindNotify(lua_State* state)
{
    luaAppConsole* console = luaAppConsole::FindByState(state);
    if (!console || !lua_isstring(state, 1))
        return 0;
    const wxString key = luaText::Read(state, 1);
    int function = -1;
    if (lua_isfunction(state, 2))
    {
        lua_pushvalue(state, 2);
        function = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_pushinteger(state, console->BindNotify(key, function));
    return 1;
}

inline void InstallTestBindNotify(luaAppConsole& console)
{
    console.SetGlobalFunction("BindNotify", TestBindNotify);
}
