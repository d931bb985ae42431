// Free functions over raw Lua states: the argument readers of the program's
// Lua C functions and the handles of data objects.
//
// None of them raises a Lua error: a missing argument (an index above the
// top) or one of the wrong kind gives the caller's default, null, false or
// -1. Texts read from Lua are in the local 8-bit form (see luaText.h).
#pragma once

#include <cstdint>

#include <wx/gdicmn.h>
#include <wx/string.h>

struct lua_State;
class sqlBase;
class sqlBaseEngine;
class sqlData;
class sqlEngine;
class sqlField;
class sqlRecord;
class sqlTable;

namespace luaTools
{
// Registry metatable names of the data handles and of the handles a record
// can hold.
inline constexpr const char kMetaSqlTable[] = "metatable_sqlTable";
inline constexpr const char kMetaSqlTableGC[] = "metatable_sqlTableGC";
inline constexpr const char kMetaSqlRecord[] = "metatable_sqlRecord";
inline constexpr const char kMetaSqlField[] = "metatable_sqlField";
inline constexpr const char kMetaSqlBase[] = "metatable_sqlBase";
inline constexpr const char kMetaXmlDocument[] = "metatable_xmlDocument";
inline constexpr const char kMetaXmlNode[] = "metatable_xmlNode";
inline constexpr const char kMetaWnd[] = "metatable_wnd";
inline constexpr const char kMetaTemplate[] = "metatable_template";
inline constexpr const char kMetaXmlAttribute[] = "metatable_xmlAttribute";
inline constexpr const char kMetaCircularBuffer[] = "metatable_circularBuffer";

// ---------------------------------------------------------------- argument readers
// A boolean only; no text or number counts as one.
bool GetArgBool(lua_State* state, int index, bool def);
// An integer (its low 32 bits, see luaText for the range); a string or
// float read by its leading integer ("12abc" 12, "abc" 0, 2.9 gives 2).
int GetArgInt(lua_State* state, int index, int def);
// The same, but a string that does not begin with an integer (after blanks
// and a sign) gives def: "12px" 12, "abc" def.
int GetArgIntOr(lua_State* state, int index, int def);
// A number or numeric string; another string with ',' read as '.', 0 when
// it is no number.
double GetArgDouble(lua_State* state, int index, double def);
// An integer in decimal, a string as it is, a float in Lua's form.
wxString GetArgString(lua_State* state, int index, const wxString& def);

// ---------------------------------------------------------------- geometry tables
void PushPoint(lua_State* state, const wxPoint& point);
void PushSize(lua_State* state, const wxSize& size);
void PushRect(lua_State* state, const wxRect& rect);
// A new table with the integer fields "left", "top", "right" and "bottom"
// (spacings of page objects); nothing without a state.
void PushRectangle(lua_State* state, int left, int top, int right, int bottom);
// The first two values of the table (item order for an array).
bool GetArgPoint(lua_State* state, int index, wxPoint& point);
bool GetArgSize(lua_State* state, int index, wxSize& size);
// The keys "x", "y", "width" and "height"; other keys are reported.
bool GetArgRect(lua_State* state, int index, wxRect& rect);

// ---------------------------------------------------------------- values
// Sets a cell or field value from the argument: nil makes it null, a number
// is stored by the value's type, a string is read by the value's own text
// reading. True when the value was set.
bool SetDataFromArg(lua_State* state, sqlData* data, int index);

// ---------------------------------------------------------------- handles
// The block of a reference handle: the object and the weak-reference token
// it carried when the handle was made (advHandleTokens). The object comes
// first, so that emptying a handle is writing a null pointer at its start.
struct HandleBlock
{
    void* object;
    uint64_t token;
};
// A full userdata holding one pointer and its token, with the registry
// metatable of its library (created empty when the library is not
// registered yet).
void PushHandle(lua_State* state, const char* metatableName, void* object);
// The pointer held by a handle of exactly that metatable at the index, null
// otherwise (also for an index outside the stack, and once the object was
// retired: deleted, or no longer to be reached from scripts).
void* TestHandle(lua_State* state, int index, const char* metatableName);
// The address of the userdata block (null as above).
void* TestUserData(lua_State* state, int index, const char* metatableName);
// The object of a reference handle's block while it carries its token, else
// null (also for a null block).
void* HandleTarget(void* block);

void PushSqlTable(lua_State* state, sqlTable* table);
// The state owns the table: the handle's collector deletes it.
void PushSqlTableGC(lua_State* state, sqlTable* table);
void PushSqlRecord(lua_State* state, sqlRecord* record);
void PushSqlField(lua_State* state, sqlField* field);
// A base handle that neither owns the base nor holds an engine.
void PushSqlBase(lua_State* state, sqlBase* base);
// A base handle (sqlBaseEngine) with its ownership flags; the handle
// belongs to the userdata, whose collector releases what the flags say.
void PushSqlBaseEngine(lua_State* state, int ownerFlags, sqlBase* base, sqlEngine* engine);
// The metatable of base handles with its collector.
void RegisterSqlBaseMetatable(lua_State* state);
sqlTable* CheckSqlTable(lua_State* state, int index);
sqlTable* CheckSqlTableGC(lua_State* state, int index, bool& collected);
sqlRecord* CheckSqlRecord(lua_State* state, int index);
sqlField* CheckSqlField(lua_State* state, int index);
// The base of a base handle (null for an emptied handle).
sqlBase* CheckSqlBase(lua_State* state, int index);
sqlBaseEngine* CheckSqlBaseEngine(lua_State* state, int index);
// Makes sure the two table metatables exist in the state: the collected
// kind deletes its table when collected and has the plain kind as its own
// metatable.
void RegisterSqlTableMetatables(lua_State* state);

// ---------------------------------------------------------------- column designation
// An integer argument is the column index itself; otherwise the text names
// the column. A missing name with createType other than 0 appends a column
// of that type. -1 (and an assertion) when nothing is found.
int GetArgColumn(sqlTable* table, lua_State* state, int index, int createType);
int GetArgRecordColumn(sqlRecord* record, lua_State* state, int index);

// The Lua array at `index` as the values of a statement the engine binds
// ("?" markers), one field each: integers, numbers, texts, booleans (1, 0)
// and nil (null; item n counts from the array's "n" when it has one). False
// for any other value: the statement must not run.
bool GetBoundValues(lua_State* state, int index, sqlRecord& values);

} // namespace luaTools
