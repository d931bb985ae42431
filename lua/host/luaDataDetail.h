// Shared by the data libraries' units (luaLibSql*.cpp). Not for use outside
// lua/.
#pragma once

#include <lua.hpp>
#include <wx/string.h>

#include "advTools.h"
#include "luaArgs.h"
#include "luaText.h"

class sqlTable;
class sqlRecord;

namespace luaDataDetail
{
// The failure value after an assertion report (report false: none).
inline int Fail(lua_State* L, int (*push)(lua_State*), bool report = true)
{
    if (report)
        advTools::Assert(false);
    return push(L);
}
inline int PushNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}
inline int PushFalse(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}
inline int PushTrue(lua_State* L)
{
    lua_pushboolean(L, 1);
    return 1;
}
inline int PushZero(lua_State* L)
{
    lua_pushinteger(L, 0);
    return 1;
}
inline int PushMinusOne(lua_State* L)
{
    lua_pushinteger(L, -1);
    return 1;
}
inline int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}
inline int PushInt(lua_State* L, lua_Integer value)
{
    lua_pushinteger(L, value);
    return 1;
}
inline int PushText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
    return 1;
}
// The caller's default at argument N as the failure value.
template <int N> int PushIntArg(lua_State* L)
{
    return PushInt(L, luaTools::GetArgInt(L, N, 0));
}
template <int N> int PushDoubleArg(lua_State* L)
{
    lua_pushnumber(L, luaTools::GetArgDouble(L, N, 0.0));
    return 1;
}
template <int N> int PushTextArg(lua_State* L)
{
    return PushText(L, luaTools::GetArgString(L, N, wxString()));
}
inline int Args(lua_State* L)
{
    return lua_gettop(L);
}

// The table at argument 1 as `t`, else the failure value.
#define TABLE_OR(failPush, report)                                                                                \
    sqlTable* t = luaTools::CheckSqlTable(L, 1);                                                                  \
    if (!t)                                                                                                        \
        return Fail(L, failPush, report);

// A column argument resolved against the table and checked against its
// column count: -1 (after the argument reader's report) when it names no
// column.
int ColumnArg(lua_State* L, sqlTable* table, int index, int createType = 0);
// Sets every pair of the Lua table at `index` into the record (keys name
// the fields; unknown names are reported and skipped).
void SetRecordFromPairs(lua_State* L, int index, sqlRecord* record);

// Names of a Lua array of texts joined by ',' (for the computations that
// take column lists); empty when the value is no table.
wxString JoinArray(lua_State* L, int index);

// States for outside expressions (restricted states) get the readers only.
bool IsRestricted(lua_State* L);

// The functions of the second half of sqlTable (ordering, filters, ranks,
// computations, counters, output), added to the library's table on top of
// the stack.
void AddTableWholeFunctions(lua_State* L);
} // namespace luaDataDetail
