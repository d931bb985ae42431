// The console's exchange with its script: global variables read and written
// by the program, and calls of the functions the script defines.
#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Metatable names that mark the kind of a handle; SetGlobalMessage and SetGlobalEditor pass them
// through SetGlobalHandle, while the other kinds use names or push functions from luaTools.
const char kMetaMessage[] = "metatable_message";
const char kMetaEditor[] = "metatable_editor";

using luaTools::PushGlobal;
using luaTools::SetGlobalFromTop;

// Pushes the function to call: the field `function` of the global table
// `table`, or the global `function` when `table` is empty. True with exactly
// the function pushed; false with the stack as it was.
bool PushFunction(lua_State* state, const wxString& table, const wxString& function)
{
    // Refused before the stack is touched, so this exit has nothing to undo.
    if (!state || function.empty())
        return false;
    const int base = lua_gettop(state);
    if (!lua_checkstack(state, 3))
        return false;
    // An empty table name selects a plain global. The functions named CallTableFunction...
    // therefore reject an empty name themselves, or they would end up calling a global function.
    if (table.empty())
    {
        if (PushGlobal(state, function) == LUA_TFUNCTION)
            return true;
    }
    else if (PushGlobal(state, table) == LUA_TTABLE)
    {
        // The field is looked up by its CP1252 bytes, the same conversion this code applies to the
        // keys it writes into script tables.
        const std::string key = advCharset::ToCP1252(function);
        if (lua_getfield(state, -1, key.c_str()) == LUA_TFUNCTION)
        {
            // Takes the table out from under the function, which leaves the function alone at base
            // + 1. Its results will start at that same slot, where CallGlobalString and
            // CallGlobalXml read them.
            lua_remove(state, -2);
            return true;
        }
    }
    // Reached when a value of the wrong type was pushed: a global that is no function, a table
    // name that holds no table, or a field that is no function. Resetting to base drops one or two
    // values alike.
    lua_settop(state, base);
    return false;
}

// The global `function` is a function.
bool IsFunction(lua_State* state, const wxString& function)
{
    return !function.empty() && luaTools::IsGlobalFunction(state, function);
}

// Calls the function below `arguments` values; a Lua error is reported to
// the sink of the state's instance. The results stay above `base` on
// success; on failure the stack ends at `base`.
bool Invoke(lua_State* state, int base, int arguments)
{
    // LUA_MULTRET keeps every result, so afterwards the first lies at base + 1 and the last at the
    // top, and the count is the new top minus base. For this to hold, base must be the top as it
    // was before the function was pushed.
    if (luaTools::Call(state, arguments, LUA_MULTRET, luaAppConsole::GetMessageOfState(state)))
        return true;
    lua_settop(state, base);
    return false;
}

// Pushes a new table holding a copy of the record.
void PushRecordCopy(lua_State* state, luaTable& record, int mode)
{
    lua_checkstack(state, 1);
    lua_newtable(state);
    record.CopyToStack(state, -1, mode);
}

// Pushes a table built from a key/value table with the keyvalue library's
// conversion; nil when none is installed.
void PushKeyValue(lua_State* state, sqlKeyValue* values)
{
    // Leaves exactly one value, whatever happens: the converted table or nil. Callers rely on
    // this, since they announce one argument without looking at the stack.
    luaLibraries::KeyValuePush push = luaLibraries::GetKeyValuePush();
    const int top = lua_gettop(state);
    // The order of the tests matters: the conversion runs only once both pointers are known to be
    // set. A conversion that answers true but pushed no value, or more than one, counts as failed,
    // and its leftovers are removed before nil is pushed.
    if (!advTools::Assert(push != nullptr && values != nullptr) || !push(state, values) ||
        lua_gettop(state) != top + 1)
    {
        lua_settop(state, top);
        lua_checkstack(state, 1);
        lua_pushnil(state);
    }
}

} // namespace

// ---------------------------------------------------------------- reading globals

bool luaAppConsole::GetGlobalBool(const wxString& name, bool def)
{
    return HasState() ? luaTools::GetGlobalBool(m_state, name, def) : def;
}

// Returns the address stored by SetGlobalPointer. A missing global quietly gives nullptr; a value
// of another type gives nullptr too but also trips the assertion. A stored null pointer cannot be
// told from a missing global.
void* luaAppConsole::GetGlobalLightUserData(const wxString& name)
{
    if (!HasState() || !advTools::Assert(!name.empty()))
        return nullptr;
    // The guard takes care of the pushed global, which is why none of the returns below pops it.
    luaStackGuard guard(m_state);
    const int type = PushGlobal(m_state, name);
    if (type == LUA_TLIGHTUSERDATA)
        return lua_touserdata(m_state, -1);
    advTools::Assert(type == LUA_TNIL);
    return nullptr;
}

// Reads a Lua number as an int. A missing global gives `def` silently, while a wrong type or a
// float out of range gives `def` with an assertion. Integers are never refused for their size, see
// below.
int luaAppConsole::GetGlobalInt(const wxString& name, int def)
{
    if (!HasState() || !advTools::Assert(!name.empty()))
        return def;
    luaStackGuard guard(m_state);
    const int type = PushGlobal(m_state, name);
    if (type == LUA_TNIL)
        return def;
    if (type != LUA_TNUMBER)
    {
        // A text, even of digits, is not a number here.
        advTools::Assert(false);
        return def;
    }
    // A Lua integer has 64 bits as a rule; only its low 32 are kept and read as signed. So
    // 4294967295 becomes -1, which lets a script write a 32-bit mask as a positive number.
    if (lua_isinteger(m_state, -1))
        return static_cast<int32_t>(static_cast<uint32_t>(lua_tointeger(m_state, -1)));
    const double value = lua_tonumber(m_state, -1);
    // The condition is written as a negated range so that NaN, for which every comparison is
    // false, is rejected as well. The bounds are open and one beyond the int limits: 2147483647.5
    // passes and is cut to 2147483647, while 2147483648.0 is refused.
    if (!(value > INT32_MIN - 1.0 && value < INT32_MAX + 1.0))
    {
        advTools::Assert(false);
        return def;
    }
    // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. The range test
    // above must come first, because converting a double that does not fit an int is undefined.
    return static_cast<int>(value);
}

wxString luaAppConsole::GetGlobalString(const wxString& name, const wxString& def)
{
    return HasState() ? luaTools::GetGlobalString(m_state, name, def) : def;
}

luaTable* luaAppConsole::GetEnvTable(const wxString& name, bool create)
{
    return HasState() ? luaTools::GetEnvTable(m_state, name, create) : nullptr;
}

// Makes `record` stand for the global's table and returns the same reference. When the name is
// empty, there is no state or the global is no table, the assertion trips and `record` is replaced
// by one built without a state, so its former content is gone in either case.
luaTable& luaAppConsole::GetGlobalTable(luaTable& record, const wxString& name)
{
    if (m_state && !name.empty())
    {
        // On success the table is not popped here, because `record` is built from its stack slot
        // at -1. Only a value of another type is popped at once.
        if (PushGlobal(m_state, name) == LUA_TTABLE)
        {
            record = luaTable(m_state, -1, false, luaTable::kReserve);
            return record;
        }
        lua_pop(m_state, 1);
    }
    advTools::Assert(false);
    record = luaTable(luaTable::kReserve);
    return record;
}

namespace
{
// The object of the handle held by the global, read with `check`.
template <typename T, typename Check>
T* GetGlobalObject(lua_State* state, const wxString& name, Check check)
{
    // Tested here because the callers below hand over m_state without checking it.
    if (!state || name.empty())
        return nullptr;
    // `check` finds the value on top, at index -1, and decides alone whether it fits; a missing
    // global reaches it as nil. The guard stands before the push so that it covers the value.
    luaStackGuard guard(state);
    PushGlobal(state, name);
    return static_cast<T*>(check(state));
}
} // namespace

sqlBase* luaAppConsole::GetGlobalSqlBase(const wxString& name)
{
    return GetGlobalObject<sqlBase>(m_state, name, [](lua_State* state) { return luaTools::CheckSqlBase(state, -1); });
}

sqlTable* luaAppConsole::GetGlobalSqlTable(const wxString& name)
{
    return GetGlobalObject<sqlTable>(m_state, name, [](lua_State* state) { return luaTools::CheckSqlTable(state, -1); });
}

wxXmlNode* luaAppConsole::GetGlobalXmlNode(const wxString& name)
{
    return GetGlobalObject<wxXmlNode>(m_state, name, [](lua_State* state) {
        return luaTools::CheckXmlNode(state, -1);
    });
}

wxObject* luaAppConsole::GetGlobalWnd(const wxString& name)
{
    return GetGlobalObject<wxObject>(m_state, name, [](lua_State* state) {
        return luaTools::TestHandle(state, -1, luaTools::kMetaWnd);
    });
}

bool luaAppConsole::IsGlobalFunction(const wxString& name)
{
    return luaTools::IsGlobalFunction(m_state, name);
}

bool luaAppConsole::IsGlobalTable(const wxString& name)
{
    return luaTools::IsGlobalTable(m_state, name);
}

// ---------------------------------------------------------------- writing globals

bool luaAppConsole::SetGlobalBool(const wxString& name, bool value)
{
    return luaTools::SetGlobalBool(m_state, name, value);
}

bool luaAppConsole::SetGlobalInt(const wxString& name, int value)
{
    return luaTools::SetGlobalInt(m_state, name, value);
}

bool luaAppConsole::SetGlobalNumber(const wxString& name, double value)
{
    return luaTools::SetGlobalNumber(m_state, name, value);
}

bool luaAppConsole::SetGlobalString(const wxString& name, const wxString& value)
{
    return luaTools::SetGlobalString(m_state, name, value);
}

bool luaAppConsole::SetGlobalNil(const wxString& name)
{
    return luaTools::SetGlobalNil(m_state, name);
}

bool luaAppConsole::SetGlobalFunction(const wxString& name, lua_CFunction function)
{
    return luaTools::SetGlobalFunction(m_state, name, function);
}

// Stores the bare address as light userdata. Lua neither owns nor frees what it points to, so the
// object must outlive any use the script makes of it. A null pointer is stored as such, not as
// nil.
bool luaAppConsole::SetGlobalPointer(const wxString& name, void* pointer)
{
    if (!advTools::Assert(m_state != nullptr && !name.empty()))
        return false;
    lua_checkstack(m_state, 1);
    lua_pushlightuserdata(m_state, pointer);
    SetGlobalFromTop(m_state, name);
    return true;
}

bool luaAppConsole::SetGlobalLibrary(const wxString& name, const luaL_Reg* functions)
{
    if (!advTools::Assert(m_state != nullptr && !name.empty()))
        return false;
    // The converted name is a temporary that lives until the end of this full expression, so its
    // c_str() stays valid during the registration.
    return luaTools::RegisterGlobalLibrary(m_state, advCharset::ToCP1252(name).c_str(), functions);
}

// The script receives a new table filled from the record, and a value the global held before is
// replaced.
bool luaAppConsole::SetGlobalTable(const wxString& name, luaTable& record)
{
    if (!advTools::Assert(m_state != nullptr && !name.empty()))
        return false;
    PushRecordCopy(m_state, record, 0);
    SetGlobalFromTop(m_state, name);
    return true;
}

bool luaAppConsole::NewEnvTable(const wxString& name)
{
    return luaTools::NewEnvTable(m_state, name);
}

// Gives a table already on the stack a global name. The global and the caller's slot then refer to
// one and the same table, so a change through either is seen through the other. Values other than
// tables are refused.
bool luaAppConsole::SetGlobalFromStack(const wxString& name, int index)
{
    if (!advTools::Assert(m_state != nullptr && !name.empty()))
        return false;
    if (!advTools::Assert(lua_istable(m_state, index) != 0))
        return false;
    lua_checkstack(m_state, 1);
    // The assignment consumes the value on top, so a duplicate is pushed for it and the caller's
    // value stays where it was. A relative index is still right here, as nothing has been pushed
    // since the check.
    lua_pushvalue(m_state, index);
    SetGlobalFromTop(m_state, name);
    return true;
}

bool luaAppConsole::SetGlobalSqlBase(const wxString& name, sqlBase* base)
{
    return luaTools::SetGlobalSqlBase(m_state, name, base);
}

bool luaAppConsole::SetGlobalSqlTable(const wxString& name, sqlTable* table)
{
    return luaTools::SetGlobalSqlTable(m_state, name, table);
}

bool luaAppConsole::SetGlobalSqlRecord(const wxString& name, sqlRecord* record)
{
    return luaTools::SetGlobalSqlRecord(m_state, name, record);
}

namespace
{
// A handle of a reference kind as a global; nil for a null object when
// `nullIsNil`.
bool SetGlobalHandle(lua_State* state, const wxString& name, const char* metatable, void* object, bool nullIsNil)
{
    if (!advTools::Assert(state != nullptr && !name.empty()))
        return false;
    lua_checkstack(state, 1);
    // With `nullIsNil` a script can test the global against nil. Without it a null object still
    // goes to PushHandle, as happens for editors and templates.
    if (!object && nullIsNil)
        lua_pushnil(state);
    else
        luaTools::PushHandle(state, metatable, object);
    SetGlobalFromTop(state, name);
    return true;
}
} // namespace

// Follows the same rule as messages, a null node becoming nil, but nodes have a push function of
// their own and so cannot go through SetGlobalHandle.
bool luaAppConsole::SetGlobalXmlNode(const wxString& name, wxXmlNode* node)
{
    if (!advTools::Assert(m_state != nullptr && !name.empty()))
        return false;
    lua_checkstack(m_state, 1);
    if (node)
        luaTools::PushXmlNode(m_state, node);
    else
        lua_pushnil(m_state);
    SetGlobalFromTop(m_state, name);
    return true;
}

bool luaAppConsole::SetGlobalMessage(const wxString& name, advMessage* sink)
{
    return SetGlobalHandle(m_state, name, kMetaMessage, sink, true);
}

bool luaAppConsole::SetGlobalEditor(const wxString& name, wxObject* editor)
{
    return SetGlobalHandle(m_state, name, kMetaEditor, editor, false);
}

bool luaAppConsole::SetGlobalTemplate(const wxString& name, wxObject* layout)
{
    return SetGlobalHandle(m_state, name, luaTools::kMetaTemplate, layout, false);
}

bool luaAppConsole::SetGlobalWnd(const wxString& name, wxObject* window)
{
    if (!advTools::Assert(m_state != nullptr && !name.empty()))
        return false;
    luaTools::PushWnd(m_state, window);
    SetGlobalFromTop(m_state, name);
    return true;
}

// Builds one table with a field for each column of the record: a record with A = "1" and B = "2"
// can be read as name.A and name.B. If two fields share a name, the later one overwrites the
// earlier.
bool luaAppConsole::SetGlobalRecord(const wxString& name, sqlRecord* record)
{
    if (!advTools::Assert(m_state != nullptr && !name.empty() && record != nullptr))
        return false;
    lua_checkstack(m_state, 3);
    // The sizes are only hints that spare the table from growing: no array part, and one hash
    // entry for each field.
    lua_createtable(m_state, 0, record->GetCount());
    for (int i = 0; i < record->GetCount(); ++i)
    {
        luaText::Push(m_state, record->GetString(i));
        const std::string key = advCharset::ToCP1252(record->GetName(i));
        // Pops the text pushed above and leaves the table on top, so the next round again finds it
        // at -2 after its own push.
        lua_setfield(m_state, -2, key.c_str());
    }
    SetGlobalFromTop(m_state, name);
    return true;
}

// Spreads the record over separate globals, one for each named field, where SetGlobalRecord
// gathers them in a table. Fields without a name are skipped, and true says only that the state
// and the record were there.
bool luaAppConsole::SetGlobalsFromRecord(sqlRecord* record)
{
    if (!advTools::Assert(m_state != nullptr && record != nullptr))
        return false;
    for (int i = 0; i < record->GetCount(); ++i)
        if (!record->GetName(i).empty())
            luaTools::SetGlobalString(m_state, record->GetName(i), record->GetString(i));
    return true;
}

namespace
{
// Pushes the rows of a table: an array whose item i is a table of column
// name to cell text of row i - 1.
void PushRows(lua_State* state, sqlTable* table)
{
    const int rows = table->GetNbRows();
    const int columns = table->GetNbColumns();
    // The column names are converted once here rather than again for each cell of each row.
    std::vector<std::string> names;
    for (int c = 0; c < columns; ++c)
        names.push_back(advCharset::ToCP1252(table->GetColumnName(c)));
    // At the deepest point the outer table, the row table and one cell text are on the stack,
    // which fits in the four slots.
    lua_checkstack(state, 4);
    lua_createtable(state, rows, 0);
    for (int r = 0; r < rows; ++r)
    {
        lua_createtable(state, 0, columns);
        for (int c = 0; c < columns; ++c)
        {
            luaText::Push(state, table->GetCell(c, r));
            lua_setfield(state, -2, names[c].c_str());
        }
        // Lua arrays start at 1, so row 0 is stored as item 1. The call pops the finished row and
        // brings the outer table back to the top. Columns that share a name leave only the last
        // one's text in the row.
        lua_rawseti(state, -2, r + 1);
    }
}
} // namespace

bool luaAppConsole::SetGlobalRows(const wxString& name, sqlTable* table)
{
    if (!advTools::Assert(m_state != nullptr && table != nullptr))
        return false;
    // An empty name falls back to the table's own name, which is why `table` has to be checked for
    // null first and the resulting name checked again.
    const wxString global = name.empty() ? table->GetName() : name;
    if (!advTools::Assert(!global.empty()))
        return false;
    PushRows(m_state, table);
    SetGlobalFromTop(m_state, global);
    return true;
}

// Publishes all tables of the base under one global, keyed by table name and then by row: column C
// in the first row of a table T is read as table.T[1].C. The cells are copied, so later changes in
// the base do not show in the script.
bool luaAppConsole::SetGlobalBaseTables(sqlBase* base)
{
    if (!advTools::Assert(m_state != nullptr && base != nullptr) || !lua_checkstack(m_state, 4))
        return false;
    lua_newtable(m_state);
    for (int i = 0; i < base->GetNbTables(); ++i)
    {
        sqlTable* table = base->GetTableByIndex(i);
        // The name goes on the stack before the rows because lua_rawset expects the key just below
        // the value, with the target table under both at -3. It pops the pair, so each round
        // starts with the outer table on top.
        luaText::Push(m_state, table->GetName());
        PushRows(m_state, table);
        lua_rawset(m_state, -3);
    }
    SetGlobalFromTop(m_state, "table");
    return true;
}

// Makes each named column of one row a global of its own. `row` counts from 0; a row outside the
// table gives false without an assertion, and no global is changed.
bool luaAppConsole::SetGlobalsFromRow(sqlTable* table, int row)
{
    if (!advTools::Assert(m_state != nullptr && table != nullptr))
        return false;
    if (row < 0 || row >= table->GetNbRows())
        return false;
    for (int c = 0; c < table->GetNbColumns(); ++c)
        if (!table->GetColumnName(c).empty())
            luaTools::SetGlobalString(m_state, table->GetColumnName(c), table->GetCell(c, row));
    return true;
}

// ---------------------------------------------------------------- calls returning a value

namespace
{
// Calls T.F (F alone when `table` is empty) with the arguments that `push`
// leaves on the stack (it answers their count, -1 to give up); on success
// `results` reads what the call left above `base`. The stack ends as it
// began, whatever happens.
template <typename Push, typename Results>
bool CallScript(lua_State* state, const wxString& table, const wxString& function, Push push, Results results)
{
    if (!state)
        return false;
    // Taken before anything is pushed. Every later exit resets the stack to this level, and Invoke
    // and `results` use it to find what the call returned.
    const int base = lua_gettop(state);
    if (!PushFunction(state, table, function))
        return false;
    // The arguments are pushed after the function because Lua expects them directly above it. The
    // count must equal the number of values pushed, or Lua would take the wrong slot for the
    // function.
    const int count = push();
    // A negative count can come after the function and some arguments are already on the stack, so
    // both are dropped and the script is not called.
    if (count < 0)
    {
        lua_settop(state, base);
        return false;
    }
    const bool ok = Invoke(state, base, count);
    // The results are read before the stack is reset, since the reset discards them. After a Lua
    // error there are none, and `results` is not run.
    if (ok)
        results(base);
    lua_settop(state, base);
    return ok;
}

int NoArguments()
{
    return 0;
}
void NoResults(int) {}
} // namespace

// Takes the first result as text and leaves `text` as it was on failure. The answer comes from
// `ok`, not from CallScript: a call that runs well but returns nil, a boolean or nothing at all
// still gives false.
bool luaAppConsole::CallGlobalString(const wxString& name, wxString& text)
{
    bool ok = false;
    CallScript(m_state, wxString(), name, NoArguments, [&](int base) {
        // When the function returned nothing, base + 1 lies just above the top. lua_type answers
        // LUA_TNONE for such a slot, so no separate count is needed.
        const int type = lua_type(m_state, base + 1);
        std::string bytes;
        ok = (type == LUA_TSTRING || type == LUA_TNUMBER) && luaText::ValueBytes(m_state, base + 1, bytes);
        if (ok)
            text = advCharset::FromCP1252(bytes);
    });
    return ok;
}

bool luaAppConsole::CallGlobalXml(const wxString& name, wxXmlDocument& document)
{
    auto root = new wxXmlNode(wxXML_ELEMENT_NODE, "root");
    // The document owns the node from here on, so it is not deleted on failure. The former root is
    // replaced even when the call then fails, which leaves the document with this new root.
    document.SetRoot(root);
    bool ok = false;
    CallScript(m_state, wxString(), name, NoArguments,
               [&](int base) { ok = lua_istable(m_state, base + 1) && luaTools::WriteTableToXml(m_state, base + 1, root); });
    return ok;
}

// Picks from the global table duel_progression the scheme whose range of dimensions contains
// `size` and that agrees best with the criteria. It returns the scheme's key and publishes the
// scheme as current_progression. When none fits, the result is empty and current_progression keeps
// its earlier value.
wxString luaAppConsole::SelectDuelProgression(int size, luaTable& criteria)
{
    if (!m_state)
        return wxString();
    luaStackGuard guard(m_state);
    if (PushGlobal(m_state, "duel_progression") != LUA_TTABLE)
        return wxString();
    // An absolute index, because the traversal pushes keys, values and fields that would shift a
    // negative one.
    const int schemes = lua_gettop(m_state);

    // The criteria are copied into plain strings once, as they are compared again for every scheme
    // that fits the size.
    std::vector<std::pair<wxString, wxString>> wanted;
    for (int i = 1; i <= criteria.GetCount(); ++i)
        wanted.emplace_back(criteria.GetStringOfTableAt(i, "key"), criteria.GetStringOfTableAt(i, "value"));

    // Reads a field of the table on top and pops it again, leaving the stack as found. A field
    // that is no number, even a text of digits, gives `def`.
    auto intField = [this](const char* key, int def) {
        int value = def;
        if (lua_getfield(m_state, -1, key) == LUA_TNUMBER)
            value = static_cast<int>(lua_tointeger(m_state, -1));
        lua_pop(m_state, 1);
        return value;
    };

    wxString best;
    int bestScore = 0;
    int bestWidth = 0;
    lua_checkstack(m_state, 4);
    lua_pushnil(m_state);
    // lua_next takes the key on top and pushes the next key with its value. The body must
    // therefore leave that key in place and unchanged, with just the value above it. When the
    // table is exhausted it pushes nothing and the loop ends.
    while (lua_next(m_state, schemes) != 0)
    {
        if (lua_istable(m_state, -1))
        {
            const int max = intField("dimension", -1);
            // Without dimension_min the range shrinks to the single size `dimension`: 16 alone
            // fits only 16, while 9 to 16 also fits 12. Without `dimension` the upper end is -1,
            // so no size from 0 up can fit.
            const int min = intField("dimension_min", max);
            if (min <= size && size <= max)
            {
                // Starts at 1 so that a scheme that fits the size is eligible even with no
                // criteria or none it mentions; 0 is kept for schemes that contradict one.
                int score = 1;
                for (const auto& [key, value] : wanted)
                {
                    const std::string field = advCharset::ToCP1252(key);
                    const int type = lua_getfield(m_state, -1, field.c_str());
                    // A scheme that lacks the field, or holds something other than a text or
                    // number there, neither gains nor loses. Two matching criteria and one absent
                    // give a score of 3.
                    if (type == LUA_TSTRING || type == LUA_TNUMBER)
                    {
                        // Both sides are compared as texts, so a number 3 in the script matches
                        // the criterion "3". One difference rules the scheme out, however many
                        // criteria matched before.
                        if (luaText::ValueText(m_state, -1) != value)
                        {
                            // The break skips the pop at the end of the loop, so the field is
                            // dropped here. Otherwise index -2 would no longer be the scheme's key
                            // when the name is read below.
                            lua_pop(m_state, 1);
                            score = 0;
                            break;
                        }
                        ++score;
                    }
                    lua_pop(m_state, 1);
                }
                // Traversal order of a Lua table is not fixed: among equal
                // scores the narrower range wins, then the smaller name, so
                // that every workstation picks the same scheme.
                const wxString name = luaText::ValueText(m_state, -2);
                const int width = max - min;
                // For size 12, the ranges 9 to 16 (width 7) and 12 to 12 (width 0) at equal score
                // give the second; a higher score would win whatever the width. The first eligible
                // scheme always beats the initial bestScore of 0, so the starting width and name
                // are never compared.
                if (score > 0 && (score > bestScore ||
                                  (score == bestScore && (width < bestWidth || (width == bestWidth && name < best)))))
                {
                    best = name;
                    bestScore = score;
                    bestWidth = width;
                }
            }
        }
        // Drops the value but keeps the key, from which the next lua_next continues.
        lua_pop(m_state, 1);
    }
    if (!best.empty())
    {
        const std::string key = advCharset::ToCP1252(best);
        // The global refers to the scheme's own table, not to a copy, so what a script changes in
        // current_progression also changes the entry in duel_progression.
        lua_getfield(m_state, schemes, key.c_str());
        lua_setglobal(m_state, "current_progression");
    }
    return best;
}

// ---------------------------------------------------------------- calls on any state


bool luaAppConsole::CallTableFunction(lua_State* state, const wxString& table, const wxString& function)
{
    return !table.empty() && CallScript(state, table, function, NoArguments, NoResults);
}

bool luaAppConsole::CallTableFunctionRecord(lua_State* state, const wxString& table, const wxString& function,
                                            luaTable& arguments, luaTable* reply)
{
    return !table.empty() && CallScript(
                                 state, table, function,
                                 [&] {
                                     PushRecordCopy(state, arguments, 0);
                                     return 1;
                                 },
                                 [&](int base) {
                                     // Without the test against base, a function that returns
                                     // nothing would leave -1 pointing at a value of the caller.
                                     // The last result is used here, and `reply` stays untouched
                                     // when it is no table, although the call still counts as
                                     // successful.
                                     if (reply && lua_gettop(state) > base && lua_istable(state, -1))
                                         reply->CopyFromStack(state, -1, 0);
                                 });
}

bool luaAppConsole::CallTableFunctionRecordXml(lua_State* state, const wxString& table, const wxString& function,
                                               luaTable& arguments, wxXmlNode* node)
{
    return !table.empty() && CallScript(
                                 state, table, function,
                                 [&] {
                                     PushRecordCopy(state, arguments, 0);
                                     if (node)
                                         luaTools::PushXmlNode(state, node);
                                     // The count follows what was pushed: without a node the
                                     // script gets one argument and finds its second parameter
                                     // nil.
                                     return node ? 2 : 1;
                                 },
                                 NoResults);
}

bool luaAppConsole::CallTableFunctionSqlTable(lua_State* state, const wxString& table, const wxString& function,
                                              sqlKeyValue* arguments, sqlKeyValue* reply)
{
    return !table.empty() && CallScript(
                                 state, table, function,
                                 [&] {
                                     PushKeyValue(state, arguments);
                                     return 1;
                                 },
                                 [&](int base) {
                                     luaLibraries::KeyValueRead read = luaLibraries::GetKeyValueRead();
                                     // Asserts on the missing reader only when there is a table to
                                     // read and a place to put it. The reader gets the absolute
                                     // index of the last result.
                                     if (reply && lua_gettop(state) > base && lua_istable(state, -1) &&
                                         advTools::Assert(read != nullptr))
                                         read(state, lua_gettop(state), reply);
                                 });
}

bool luaAppConsole::CallTableFunctionSqlTableXml(lua_State* state, const wxString& table,
                                                 const wxString& function, sqlKeyValue* arguments, wxXmlNode* node)
{
    return !table.empty() && CallScript(
                                 state, table, function,
                                 [&] {
                                     PushKeyValue(state, arguments);
                                     if (node)
                                         luaTools::PushXmlNode(state, node);
                                     return node ? 2 : 1;
                                 },
                                 NoResults);
}

bool luaAppConsole::CallTableFunctionXml(lua_State* state, const wxString& table, const wxString& function,
                                         wxXmlNode* node)
{
    return !table.empty() && CallScript(
                                 state, table, function,
                                 [&] {
                                     luaTools::PushXmlNode(state, node);
                                     return 1;
                                 },
                                 NoResults);
}

bool luaAppConsole::CallFunction(lua_State* state, const wxString& function)
{
    return CallScript(state, wxString(), function, NoArguments, NoResults);
}

wxString luaAppConsole::CallFunctionString(lua_State* state, const wxString& function, luaTable& arguments)
{
    wxString text;
    // A missing function trips the assertion here, whereas CallScript would just answer false. A
    // null state skips this and ends in CallScript, also with an empty text.
    if (state && !IsFunction(state, function))
    {
        advTools::Assert(false);
        return text;
    }
    CallScript(
        state, wxString(), function,
        [&] {
            PushRecordCopy(state, arguments, 0);
            return 1;
        },
        [&](int base) {
            // The last result becomes the text. An empty return may thus mean no state, no
            // function, a Lua error, no result or a text that is itself empty.
            if (lua_gettop(state) > base)
                text = luaTools::GetArgString(state, -1, wxString());
        });
    return text;
}

// With `items` each item of `arguments` becomes an argument of its own, so items "a" and "b" lead
// to f("a", "b"). Otherwise the function gets a single table holding them all.
bool luaAppConsole::CallFunctionArgs(lua_State* state, const wxString& function, luaTable& arguments, bool items)
{
    if (state && !IsFunction(state, function))
        return advTools::Assert(false);
    return CallScript(
        state, wxString(), function,
        [&] {
            if (!items)
            {
                PushRecordCopy(state, arguments, 0);
                return 1;
            }
            const int count = arguments.GetCount();
            // The number of items is known only at run time, so room is requested for all of them
            // before the first push. On refusal, -1 makes CallScript drop the function without
            // calling it.
            if (!advTools::Assert(lua_checkstack(state, count + 1) != 0))
                return -1;
            for (int i = 1; i <= count; ++i)
                luaText::Push(state, arguments.GetStringAt(i));
            return count;
        },
        NoResults);
}

bool luaAppConsole::CallFunctionSqlTable(lua_State* state, const wxString& function, sqlKeyValue* arguments)
{
    return CallScript(
        state, wxString(), function,
        [&] {
            PushKeyValue(state, arguments);
            return 1;
        },
        NoResults);
}

// Calls the function with the cells of the column "Value" as separate arguments, in row order:
// three rows give three arguments, and an empty table a call without any. A table without that
// column is refused before anything is pushed.
bool luaAppConsole::CallFunctionValues(lua_State* state, const wxString& function, sqlTable* values)
{
    if (!state || !advTools::Assert(values != nullptr))
        return false;
    const int column = values->GetIndexColumn("Value");
    if (!advTools::Assert(column >= 0))
        return false;
    return CallScript(
        state, wxString(), function,
        [&] {
            const int rows = values->GetNbRows();
            // Lua limits the size of its stack, so a table with very many rows can be refused
            // here; -1 then cancels the call instead of passing only part of the values.
            if (!advTools::Assert(lua_checkstack(state, rows + 1) != 0))
                return -1;
            for (int r = 0; r < rows; ++r)
                luaText::Push(state, values->GetCell(column, r));
            return rows;
        },
        NoResults);
}
