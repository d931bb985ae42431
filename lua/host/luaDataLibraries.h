// The scripting libraries over the data layer: "sqlTable" (tables, columns,
// rows, cells, ordering, filters, ranks, time computations, counters and
// output), "sqlTableGC" (tables the script owns), "sqlRecord", "sqlField"
// and "sqlBase" (databases in memory with an optional engine connection).
//
// Every function checks its arguments and answers a failure value (false,
// nil, -1, 0 or the caller's default), usually after an assertion report;
// none raises a Lua error. Rows and columns are numbered from 0; a column
// argument is an index when it is a Lua integer and a name otherwise.
#pragma once

#include "advHook.h"

struct lua_State;
class sqlBase;
class sqlEngine;

namespace luaDataLibraries
{
// Hands the opening functions of the five libraries to luaLibraries, so
// that every state the hosts build from then on carries them (idempotent).
void Install();

// Opens the five libraries and the constant table sqlType in one state,
// installed or not. States made for outside expressions (restricted
// states) get only the readers of "sqlTable" and of "sqlBase" (its tables
// by name or position): nothing there makes tables, rows or columns (they
// would grow outside the state's memory cap), connects or writes files.
void Open(lua_State* state);

void OpenSqlTable(lua_State* state);
void OpenSqlTableGC(lua_State* state);
void OpenSqlRecord(lua_State* state);
void OpenSqlField(lua_State* state);
void OpenSqlBase(lua_State* state);

// The application's current database and engine, for sqlBase.Clone and
// sqlBase.Reload: the application installs the provider; without one (or
// when it answers false) both functions fail.
using CurrentBaseProvider = bool (*)(sqlBase*& base, sqlEngine*& engine);
using CurrentBaseProviderHook = advHook<struct luaCurrentBaseProviderTag, CurrentBaseProvider>;
inline CurrentBaseProvider SetCurrentBaseProvider(CurrentBaseProvider provider)
{
    return CurrentBaseProviderHook::Set(provider);
}
// The provider's answer: true with a base (the engine may be none).
bool GetCurrentBase(sqlBase*& base, sqlEngine*& engine);
} // namespace luaDataLibraries
