// Shared inside the record's units: raw-state helpers and the hooks towards
// the data tables. Not for use outside lua/.
#pragma once

#include <string>
#include <vector>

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

// JSON text written straight into one growing buffer, laid out as cJSON's
// printer lays out its trees (members and items in the order written; the
// formatted form indents members with tabs and keeps arrays on one line).
class JsonOut
{
public:
    JsonOut(std::string& out, bool formatted) : m_out(out), m_formatted(formatted) {}
    std::string& Bytes() { return m_out; }
    void BeginObject();
    // The next member's name (UTF-8), escaped; its value follows.
    void Key(const char* utf8, size_t length);
    void EndObject();
    void BeginArray();
    // Before each item of an array.
    void Item();
    void EndArray();
    // A string value of UTF-8 bytes (zero bytes written as \u0000).
    void String(const char* utf8, size_t length);
    // A string value of a text; with `stopAtZero` the text ends at its first
    // zero character, as a zero-terminated copy would.
    void Text(const wxString& text, bool stopAtZero);
    void Raw(const char* text, size_t length) { m_out.append(text, length); }
    void Int(int value);

private:
    void AppendWide(const wchar_t* ascii, size_t length);

    std::string& m_out;
    std::string m_scratch;
    std::vector<char> m_first; // per open object or array: nothing written in it yet
    int m_level = 0;
    bool m_formatted;
};

// The table form of an sqlTable, as SqlTableToJSON builds it.
void WriteSqlTableJSON(JsonOut& out, const sqlTable* table);

// Deep copy of the table at sourceIndex into the table at targetIndex of
// another state (or thread). False when the nesting is too deep; the target
// may then hold part of the copy (callers clean up).
bool CopyTable(lua_State* source, int sourceIndex, lua_State* target, int targetIndex, int mode, int depth);
// The same within one state: texts and other plain values are shared, not
// made again; nested tables are new tables. The keys travel as CopyTable
// carries them.
bool CopyTableWithin(lua_State* state, int sourceIndex, int targetIndex, int mode, int depth);
} // namespace luaTableDetail
