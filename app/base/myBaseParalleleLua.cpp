// The parallel board edition's script functions that tell who races on a
// course: GetCellLeft and GetCellRight(round, heat, run, column), on the
// report state's database (its global "base") with the edition's mode
// ("chrono_mode", default 2) and pairing rule ("type_parallel", default 0).
#include <lua.hpp>

#include "luaArgs.h"
#include "luaText.h"
#include "myBase.h"

namespace
{
int ParGlobalInt(lua_State* L, const char* name, int def)
{
    lua_getglobal(L, name);
    const int value = lua_isinteger(L, -1) || lua_type(L, -1) == LUA_TNUMBER ? luaTools::GetArgInt(L, -1, def) : def;
    lua_pop(L, 1);
    return value;
}

// Four arguments exactly; an empty text without them or without a base.
int ParGetCell(lua_State* L, bool right)
{
    wxString text;
    if (lua_gettop(L) == 4)
    {
        lua_getglobal(L, "base");
        auto* base = dynamic_cast<myBase*>(luaTools::CheckSqlBase(L, -1));
        lua_pop(L, 1);
        if (base)
        {
            const int round = luaTools::GetArgInt(L, 1, -1);
            const int heat = luaTools::GetArgInt(L, 2, -1);
            const int run = luaTools::GetArgInt(L, 3, -1);
            const wxString column = luaTools::GetArgString(L, 4, wxString());
            const int mode = ParGlobalInt(L, "chrono_mode", 2);
            const int rule = ParGlobalInt(L, "type_parallel", 0);
            text = right ? base->GetCellParalleleRight(round, heat, run, mode, rule, column)
                         : base->GetCellParallele(round, heat, run, mode, rule, column);
        }
    }
    luaText::Push(L, text);
    return 1;
}

int LuaGetCellLeft(lua_State* L)
{
    return ParGetCell(L, false);
}

int LuaGetCellRight(lua_State* L)
{
    return ParGetCell(L, true);
}
} // namespace

void myBase::RegisterLuaParallele(lua_State* state)
{
    if (!state)
        return;
    lua_register(state, "GetCellLeft", LuaGetCellLeft);
    lua_register(state, "GetCellRight", LuaGetCellRight);
}
