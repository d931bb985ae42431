// Shared inside the record's units: raw-state helpers and the hooks towards
// the data tables. Not for use outside lua/.
#pragma once

#include <string>

#include <wx/string.h>

struct cJSON;
struct lua_State;
class sqlTable;

namespace luaTableDetail
{
// Name of the global that pins tables of a state (see luaTable::Pin).
inline constexpr const char kPinRegistry[] = "_stackThread_";
// Key that remembers that the table libraries are registered in a state.
inline constexpr const char kCheckSqlTableGC[] = "check_metatable_sqlTableGC";
// Marker of keys that hold the table form of an sqlTable.
inline constexpr const char kSqlTableMarker[] = "<sqlTable>";

// Globals read and written raw (no metamethod can raise an error).
int GetGlobalRaw(lua_State* state, const char* name);
void SetGlobalRaw(lua_State* state, const char* name);

// The text of a key or value as the record writes keys: integers in
// decimal, strings as they are, floats in Lua's form, anything else empty.
std::string KeyBytes(lua_State* state, int index);

// The object of a light userdata when it is an sqlTable (the pointer must
// come from the program: light userdata always point to wxObject-derived
// objects).
sqlTable* SqlTableOf(void* object);
// Pushes a copy of the table owned by the state (collected handle).
bool PushSqlTableCopy(lua_State* state, const sqlTable* table);

// A JSON string node of UTF-8 text, zero bytes included.
cJSON* JsonText(const std::string& utf8);

// Deep copy of the table at sourceIndex into the table at targetIndex of
// another state (or thread). False when the nesting is too deep; the target
// may then hold part of the copy (callers clean up).
bool CopyTable(lua_State* source, int sourceIndex, lua_State* target, int targetIndex, int mode, int depth);
} // namespace luaTableDetail
