// The parallel board edition's script functions, on the report state's
// database (its global "base"): who races on a course (GetCellLeft and
// GetCellRight(round, heat, run, column), with the edition's mode
// "chrono_mode", default 2, and pairing rule "type_parallel", default 0),
// a round's runs and title (GetNbRun(round), GetTourLabel(round)), a
// course's run time and gap (GetTime and GetDiff(round, heat, lane, run) in
// the globals "format_time" and "format_diff"; lane "L" is the left course,
// any other text the right one) and a team member (GetEquipier(code,
// number)).
//
// Each function checks its argument count exactly and answers nil (GetNbRun
// 1) with another count or without a base. GetNbRun has a second source:
// without "base", the board named by the global "parent" answers through
// myBase::ParallelBoardRunsHook, which the board's library installs; a board
// that is gone answers nothing and the function 1.
#include <lua.hpp>

#include "advTools.h"
#include "luaArgs.h"
#include "luaText.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlRecord.h"

namespace
{
int ParGlobalInt(lua_State* L, const char* name, int def)
{
    lua_getglobal(L, name);
    const int value = lua_isinteger(L, -1) || lua_type(L, -1) == LUA_TNUMBER ? luaTools::GetArgInt(L, -1, def) : def;
    lua_pop(L, 1);
    return value;
}

wxString ParGlobalText(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const wxString value = lua_type(L, -1) == LUA_TSTRING ? luaTools::GetArgString(L, -1, wxString()) : wxString();
    lua_pop(L, 1);
    return value;
}

// The state's "base" when the argument count is `count`, else null after a
// failed check.
myBase* ParBase(lua_State* L, int count)
{
    myBase* base = nullptr;
    if (lua_gettop(L) == count && lua_checkstack(L, 1))
    {
        lua_getglobal(L, "base");
        base = dynamic_cast<myBase*>(luaTools::CheckSqlBase(L, -1));
        lua_pop(L, 1);
    }
    advTools::Assert(base != nullptr);
    return base;
}

int ParNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int ParText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
    return 1;
}

int ParGetCell(lua_State* L, bool right)
{
    myBase* base = ParBase(L, 4);
    if (!base)
        return ParNil(L);
    const int round = luaTools::GetArgInt(L, 1, -1);
    const int heat = luaTools::GetArgInt(L, 2, -1);
    const int run = luaTools::GetArgInt(L, 3, -1);
    const wxString column = luaTools::GetArgString(L, 4, wxString());
    const int mode = ParGlobalInt(L, "chrono_mode", 2);
    const int rule = ParGlobalInt(L, "type_parallel", 0);
    return ParText(L, right ? base->GetCellParalleleRight(round, heat, run, mode, rule, column)
                            : base->GetCellParallele(round, heat, run, mode, rule, column));
}

int LuaGetCellLeft(lua_State* L)
{
    return ParGetCell(L, false);
}

int LuaGetCellRight(lua_State* L)
{
    return ParGetCell(L, true);
}

int LuaGetNbRun(lua_State* L)
{
    int runs = -1;
    if (lua_gettop(L) == 1)
    {
        const int round = luaTools::GetArgInt(L, 1, 1);
        lua_getglobal(L, "base");
        auto* base = dynamic_cast<myBase*>(luaTools::CheckSqlBase(L, -1));
        lua_pop(L, 1);
        if (base)
            runs = base->GetNbRun(round);
        else if (const auto board = myBase::ParallelBoardRunsHook::Get())
            runs = board(L, round);
    }
    advTools::Assert(runs >= 0);
    lua_pushinteger(L, runs >= 0 ? runs : 1);
    return 1;
}

int LuaGetTourLabel(lua_State* L)
{
    myBase* base = ParBase(L, 1);
    return base ? ParText(L, base->GetTourLabel(luaTools::GetArgInt(L, 1, 1))) : ParNil(L);
}

// GetTime and GetDiff: the course's run time (run gap) in the global format.
int ParTime(lua_State* L, bool gap)
{
    myBase* base = ParBase(L, 4);
    if (!base)
        return ParNil(L);
    const sqlRecord* race = base->GetRecord("Epreuve");
    const int event = race && !race->IsNullByName("Code_evenement") ? race->GetIntByName("Code_evenement", -1) : -1;
    const int round = luaTools::GetArgInt(L, 1, -1);
    const int heat = luaTools::GetArgInt(L, 2, -1);
    const int course =
        luaTools::GetArgString(L, 3, wxString()) == "L" ? myBase::kCourseLeft : myBase::kCourseRight;
    const int run = luaTools::GetArgInt(L, 4, -1);
    int time = 0;
    int chrono = -1;
    if (!base->GetTempsParallele(event, round, heat, course, run, time, chrono))
        return ParText(L, wxString());
    return ParText(L, gap ? sqlChrono::FormatChrono(time, ParGlobalText(L, "format_diff"))
                          : sqlChrono::FormatChrono(chrono, ParGlobalText(L, "format_time")));
}

int LuaGetTime(lua_State* L)
{
    return ParTime(L, false);
}

int LuaGetDiff(lua_State* L)
{
    return ParTime(L, true);
}

int LuaGetEquipier(lua_State* L)
{
    myBase* base = ParBase(L, 2);
    return base ? ParText(L, base->GetEquipier(luaTools::GetArgString(L, 1, wxString()),
                                               luaTools::GetArgString(L, 2, wxString())))
                : ParNil(L);
}
} // namespace

void myBase::RegisterLuaParallele(lua_State* state)
{
    if (!state)
        return;
    lua_register(state, "GetCellLeft", LuaGetCellLeft);
    lua_register(state, "GetCellRight", LuaGetCellRight);
    lua_register(state, "GetNbRun", LuaGetNbRun);
    lua_register(state, "GetTourLabel", LuaGetTourLabel);
    lua_register(state, "GetTime", LuaGetTime);
    lua_register(state, "GetDiff", LuaGetDiff);
    lua_register(state, "GetEquipier", LuaGetEquipier);
}

void myBase::RegisterLuaParalleleRuns(lua_State* state)
{
    if (state)
        lua_register(state, "GetNbRun", LuaGetNbRun);
}
