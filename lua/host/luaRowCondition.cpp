/*
 * Compiles an expression into a Lua function once, then calls it for rows of an sqlTable to get a
 * yes/no answer or a text. Create builds a condition over the caller's state or a restricted state
 * of its own, and the compiled function then stays on top of that state's stack, so an evaluation
 * has to bring the stack back to that height. Bind sets the globals a row needs before each call.
 * Matches and Text answer one row at a time, while MatchesRows puts a range of rows into one
 * limited call and evaluates a row alone when the time limit interrupts it.
 */
#include "luaRowCondition.h"

#include <cstring>

#include <lua.hpp>

#include "advCharset.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaText.h"
#include "luaTools.h"
#include "luaToolsDetail.h"
#include "sqlTable.h"

namespace
{
// ---------------------------------------------------------------- table accessors of the restricted state

// A column argument: an integer is the index, a text the name; -1 when the
// table has no such column.
int ColumnArg(lua_State* L, const sqlTable& table, int index)
{
    int column = -1;
    if (lua_isinteger(L, index))
        column = static_cast<int>(lua_tointeger(L, index));
    else if (lua_type(L, index) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* name = lua_tolstring(L, index, &length);
        column = table.GetIndexColumnLocal(name, length);
    }
    // Both forms end in the same range test, so an unknown name, a negative index and an index
    // past the end all give -1: with 3 columns, 2 is accepted and 3 is refused.
    return column >= 0 && column < table.GetNbColumns() ? column : -1;
}

// The table, column and row of a cell accessor (table, column, row); false
// when any of them does not designate a cell.
bool CellArgs(lua_State* L, sqlTable*& table, int& column, int& row)
{
    table = luaTools::CheckSqlTable(L, 1);
    if (!table)
        return false;
    column = ColumnArg(L, *table, 2);
    // The fallback of -1 fails the row test below, so a row argument that falls back to it
    // designates no cell.
    row = luaTools::GetArgInt(L, 3, -1);
    return column >= 0 && row >= 0 && row < table->GetNbRows();
}

// GetCell(column, row, pattern, null text): the formatted cell.
int TableGetCell(lua_State* L)
{
    sqlTable* table;
    int column, row;
    const bool ok = CellArgs(L, table, column, row);
    // Most reads give neither pattern nor null text.
    static const wxString kNone;
    const int arguments = lua_gettop(L);
    const wxString nullText = arguments >= 5 ? luaTools::GetArgString(L, 5, kNone) : kNone;
    const wxString pattern = arguments >= 4 ? luaTools::GetArgString(L, 4, kNone) : kNone;
    // column and row are read only when ok is true, because CellArgs can return before it has set
    // them.
    luaText::Push(L, ok ? table->GetCell(column, row, pattern, nullText) : nullText);
    return 1;
}

// GetCellInt(column, row, default): the default, itself 0 when not given, answers for arguments
// that designate no cell and is also the fallback handed to the table's reader.
int TableGetCellInt(lua_State* L)
{
    sqlTable* table;
    int column, row;
    const bool ok = CellArgs(L, table, column, row);
    const int def = luaTools::GetArgInt(L, 4, 0);
    lua_pushinteger(L, ok ? table->GetCellInt(column, row, def) : def);
    return 1;
}

int TableGetCellDouble(lua_State* L)
{
    sqlTable* table;
    int column, row;
    const bool ok = CellArgs(L, table, column, row);
    const double def = luaTools::GetArgDouble(L, 4, 0.0);
    lua_pushnumber(L, ok ? table->GetCellDouble(column, row, def) : def);
    return 1;
}

// IsCellNull(column, row): arguments that designate no cell answer false, so false does not prove
// that the cell exists.
int TableIsCellNull(lua_State* L)
{
    sqlTable* table;
    int column, row;
    lua_pushboolean(L, CellArgs(L, table, column, row) && table->IsCellNull(column, row));
    return 1;
}

// UnLoadCell(column, row): the cell's UnLoad text, or nil when there is no such cell or the table
// returns no data for it.
int TableUnLoadCell(lua_State* L)
{
    sqlTable* table;
    int column, row;
    const sqlData* value = CellArgs(L, table, column, row) ? table->GetCellData(column, row) : nullptr;
    if (value)
        luaText::Push(L, value->UnLoad());
    else
        lua_pushnil(L);
    return 1;
}

// GetCellPrimary(column, key, pattern, null text): the cell of the first row
// whose last primary-key cell, formatted, equals the key text.
int TableGetCellPrimary(lua_State* L)
{
    const wxString nullText = luaTools::GetArgString(L, 5, wxString());
    sqlTable* table = luaTools::CheckSqlTable(L, 1);
    const int column = table ? ColumnArg(L, *table, 2) : -1;
    // The order of the tests matters: the key is asked for only once column >= 0 has shown that
    // the table is not null.
    if (column < 0 || !advTools::Assert(!table->GetPrimary().empty()))
    {
        luaText::Push(L, nullText);
        return 1;
    }
    const wxString key = luaTools::GetArgString(L, 3, wxString());
    // Only the last key column is compared: for a key on columns 0 and 2, column 2 is searched
    // from row 0 on, and the first equal row wins even when others share its value.
    const int keyColumn = table->GetPrimary().back();
    for (int row = 0; row < table->GetNbRows(); ++row)
        if (table->GetCell(keyColumn, row) == key)
        {
            luaText::Push(L, table->GetCell(column, row, luaTools::GetArgString(L, 4, wxString()), nullText));
            return 1;
        }
    luaText::Push(L, nullText);
    return 1;
}

// GetIndexColumn(name): takes a name only. Unlike ColumnArg it accepts no index, so a number gives
// -1, as a missing table does.
int TableGetIndexColumn(lua_State* L)
{
    sqlTable* table = luaTools::CheckSqlTable(L, 1);
    lua_pushinteger(L, table && lua_type(L, 2) == LUA_TSTRING ? table->GetIndexColumn(luaText::Read(L, 2)) : -1);
    return 1;
}

int TableGetNbRows(lua_State* L)
{
    sqlTable* table = luaTools::CheckSqlTable(L, 1);
    lua_pushinteger(L, table ? table->GetNbRows() : 0);
    return 1;
}

// Functions AddTableAccessors puts on the handles' metatable. Each finds the table handle as
// argument 1, so a script's own arguments start at 2.
const luaL_Reg kAccessors[] = {{"GetCell", TableGetCell},
                               {"GetCellInt", TableGetCellInt},
                               {"GetCellDouble", TableGetCellDouble},
                               {"IsCellNull", TableIsCellNull},
                               {"UnLoadCell", TableUnLoadCell},
                               {"GetCellPrimary", TableGetCellPrimary},
                               {"GetIndexColumn", TableGetIndexColumn},
                               {"GetNbRows", TableGetNbRows}};

// Sets metatable.__index to `target` (an absolute index) unless it has one.
void SetIndexIfMissing(lua_State* L, int metatable, int target)
{
    // lua_getfield pushes a value in either case, and the last pop removes it. The metatable index
    // must be absolute too, since it is used again after pushes.
    if (lua_getfield(L, metatable, "__index") == LUA_TNIL)
    {
        lua_pushvalue(L, target);
        lua_setfield(L, metatable, "__index");
    }
    lua_pop(L, 1);
}

// ---------------------------------------------------------------- values of the column form

void PushCell(lua_State* L, const sqlTable& table, int column, int row)
{
    // A null cell becomes nil, which clears the column's global when Bind stores it.
    const sqlData* value = table.GetCellData(column, row);
    if (!value || value->IsNull())
        lua_pushnil(L);
    else if (value->IsNumber())
    {
        // Lua keeps integers and floats apart: an integer cell of 5 prints as 5, a double one as
        // 5.0.
        if (value->IsDouble())
            lua_pushnumber(L, table.GetCellDouble(column, row, 0.0));
        else
            lua_pushinteger(L, table.GetCellInt(column, row, 0));
    }
    else
        luaText::Push(L, value->UnLoad());
}
} // namespace

// ================================================================ accessors

void luaRowCondition::AddTableAccessors(lua_State* L)
{
    if (!L || !lua_checkstack(L, 6))
        return;
    // Comes before the luaL_getmetatable calls, which push nil for a name that is not registered.
    luaTools::RegisterSqlTableMetatables(L);
    luaL_getmetatable(L, luaTools::kMetaSqlTable);
    const int table = lua_gettop(L);
    for (const luaL_Reg& accessor : kAccessors)
    {
        // A name the metatable already holds is kept, so a second call changes nothing.
        if (lua_getfield(L, table, accessor.name) == LUA_TNIL)
        {
            lua_pushcfunction(L, accessor.func);
            lua_setfield(L, table, accessor.name);
        }
        lua_pop(L, 1);
    }
    // With the metatable as its own __index, handle:GetCell(...) finds the functions stored in it.
    SetIndexIfMissing(L, table, table);
    // Handles of collected tables look their methods up in the same place.
    luaL_getmetatable(L, luaTools::kMetaSqlTableGC);
    SetIndexIfMissing(L, lua_gettop(L), table);
    lua_pop(L, 2);
}

// ================================================================ conditions

void luaRowCondition::Install()
{
    sqlRowCondition::SetFactory(&luaRowCondition::Create);
}

// Gives a ready condition or null: a null table, a state that could not be made and an expression
// that does not compile all end in nullptr. On the later exits the destructor closes the state or
// restores the caller's stack.
std::unique_ptr<sqlRowCondition> luaRowCondition::Create(const Request& request)
{
    if (!advTools::Assert(request.table != nullptr))
        return nullptr;
    std::unique_ptr<luaRowCondition> condition(new luaRowCondition(request));
    if (!condition->m_state)
        return nullptr;
    wxString expression = request.expression;
    // Expanded only where the constructor has set the global "self", which it does in a state of
    // its own with the Self binding.
    if (condition->m_ownsState && request.binding == Binding::Self)
        luaTools::ExpandCellReferences(expression, "self", wxString());
    if (!condition->Compile(expression))
        return nullptr;
    return condition;
}

luaRowCondition::luaRowCondition(const Request& request)
    : m_table(request.table), m_binding(request.binding), m_sink(request.sink)
{
    m_state = request.state;
    if (!m_state)
    {
        m_state = luaTools::NewRestrictedState();
        // Leaves m_state null, which Create tests for and the destructor accepts.
        if (!m_state)
            return;
        m_ownsState = true;
        // The program's additions to string and table are plain text and
        // table functions: no files, no code loading.
        luaLibraries::Open(m_state, luaLibrary::StringExtensions);
        luaLibraries::Open(m_state, luaLibrary::TableExtensions);
        AddTableAccessors(m_state);
        // "$(Table.Column)" reads the tables of the application's database.
        sqlBase* base = nullptr;
        sqlEngine* engine = nullptr;
        if (luaDataLibraries::GetCurrentBase(base, engine))
            luaTools::SetGlobalSqlBase(m_state, "base", base);
        if (m_binding == Binding::Self)
            luaTools::SetGlobalSqlTable(m_state, "self", m_table);
        else if (m_binding == Binding::Body)
            luaTools::SetGlobalSqlTable(m_state, "body", m_table);
    }
    // Taken before Compile pushes the function, because the destructor cuts a caller's stack back
    // to this height.
    m_base = lua_gettop(m_state);
    if (m_binding == Binding::Columns)
    {
        // Every column exists as a global before the first row.
        m_columns = m_table->GetNbColumns();
        lua_checkstack(m_state, 4);
        lua_createtable(m_state, m_columns, 0);
        lua_pushglobaltable(m_state);
        for (int c = 0; c < m_columns; ++c)
        {
            luaText::Push(m_state, m_table->GetColumnName(c));
            lua_pushvalue(m_state, -1);
            // The stack holds the names table, the globals, the name and its copy. The copy goes
            // into names[c + 1]; the name left over then serves as the key of the nil stored in
            // the globals, which clears a global that shares a column's name.
            lua_rawseti(m_state, -4, c + 1);
            lua_pushnil(m_state);
            lua_rawset(m_state, -3);
        }
        lua_pop(m_state, 1);
        // Bind takes the ready Lua strings from this table instead of converting each name again
        // for each row. luaL_ref pops the table, so the height is m_base again.
        m_names = luaL_ref(m_state, LUA_REGISTRYINDEX);
    }
}

luaRowCondition::~luaRowCondition()
{
    if (!m_state)
        return;
    if (m_ownsState)
    {
        // Closing the state frees the compiled function and the names reference with it.
        luaTools::CloseState(m_state);
        return;
    }
    // A caller's state gets its stack back; its globals stay as they are.
    if (m_binding == Binding::Columns)
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_names);
    lua_settop(m_state, m_base);
}

bool luaRowCondition::Compile(const wxString& expression)
{
    if (m_binding != Binding::Columns)
        return luaTools::LoadBool(m_state, expression, m_sink);
    // The column form is a chunk that returns its result itself.
    const std::string bytes = advCharset::ToCP1252(expression);
    return luaTools::Load(m_state, bytes.data(), bytes.size(), "EvalBool", "t", m_sink);
}

void luaRowCondition::Bind(int row)
{
    lua_State* L = m_state;
    lua_checkstack(L, 4);
    if (m_binding != Binding::Columns)
    {
        lua_pushinteger(L, row);
        lua_setglobal(L, "row");
        return;
    }
    // Rows are tested here because this form reads the cells itself. The column count was taken at
    // construction: a table that has lost columns since fails, and columns added later are not
    // bound.
    if (!advTools::Assert(row >= 0 && row < m_table->GetNbRows() && m_columns <= m_table->GetNbColumns()))
        return;
    lua_pushglobaltable(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_names);
    for (int c = 0; c < m_columns; ++c)
    {
        lua_rawgeti(L, -1, c + 1);
        PushCell(L, *m_table, c, row);
        // Globals, names, name and value are on the stack, which puts the globals at -4.
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
}

int luaRowCondition::Evaluate(int row)
{
    Bind(row);
    const int base = lua_gettop(m_state);
    if (!luaTools::CallTop(m_state, m_sink))
        return -1;
    int result = 0;
    // The last result decides and must be a boolean. Nil, a number or a text is asserted and
    // counts as 0, not as the -1 of a failed call.
    if (lua_gettop(m_state) > base && lua_isboolean(m_state, -1))
        result = lua_toboolean(m_state, -1) ? 1 : 0;
    else
        advTools::Assert(false);
    lua_settop(m_state, base);
    return result;
}

bool luaRowCondition::Matches(int row)
{
    return Evaluate(row) == 1;
}

// ================================================================ runs of rows

namespace
{
// Lives in MatchesRows and reaches RunRows as a light userdata. After an error its done field
// tells which row was interrupted.
struct RowsRun
{
    int first;
    int count;
    char* matches;
    int done; // rows answered so far
};

// The message handler of a run: the traceback a row's own call would give,
// without the run's driver below the row's frames.
int RowsTraceback(lua_State* L)
{
    const char* text = lua_tostring(L, 1);
    // lua_tostring gives null for an error object that is neither a string nor a number, for
    // example a table.
    if (!text)
        text = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    luaL_traceback(L, L, text, 1);
    static constexpr char kDriver[] = "\n\t[C]: in ?";
    constexpr size_t kDriverLength = sizeof(kDriver) - 1;
    size_t length = 0;
    const char* traceback = lua_tolstring(L, -1, &length);
    // Cuts one driver line, 11 characters long, and only at the very end of the text.
    if (length >= kDriverLength && std::memcmp(traceback + length - kDriverLength, kDriver, kDriverLength) == 0)
        lua_pushlstring(L, traceback, length - kDriverLength);
    return 1;
}
} // namespace

// The driver of a run (upvalues: the condition, the run; argument: the
// compiled row function): every row bound and called in turn.
int luaRowCondition::RunRows(lua_State* L)
{
    auto* condition = static_cast<luaRowCondition*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* run = static_cast<RowsRun*>(lua_touserdata(L, lua_upvalueindex(2)));
    luaToolsDetail::EvaluationSteps steps(L);
    luaL_checkstack(L, 4, nullptr);
    const int base = lua_gettop(L);
    for (; run->done < run->count; ++run->done)
    {
        // Called between rows only: a run of 3 rows calls it twice.
        if (run->done > 0)
            steps.Next();
        // done moves on only after the row's answer is stored, so an error that leaves the loop
        // here leaves it at the failing row.
        condition->Bind(run->first + run->done);
        lua_pushvalue(L, 1);
        lua_call(L, 0, LUA_MULTRET);
        const bool isBool = lua_gettop(L) > base && lua_isboolean(L, -1);
        advTools::Assert(isBool);
        run->matches[run->done] = isBool && lua_toboolean(L, -1) ? 1 : 0;
        lua_settop(L, base);
    }
    return 0;
}

// Returns how many rows from first on have an answer. A failed row counts as answered with 0 and
// ends the run: if index 3 of 10 raises an error, the result is 4.
int luaRowCondition::MatchesRows(int first, int count, char* matches)
{
    lua_State* L = m_state;
    int done = 0;
    while (done < count)
    {
        if (!lua_checkstack(L, 4))
        {
            advTools::Assert(false);
            return done;
        }
        const int function = lua_gettop(L);
        RowsRun run{first + done, count - done, matches + done, 0};
        lua_pushcfunction(L, RowsTraceback);
        lua_pushlightuserdata(L, this);
        lua_pushlightuserdata(L, &run);
        lua_pushcclosure(L, &luaRowCondition::RunRows, 2);
        lua_pushvalue(L, function);
        bool timedOut = false;
        // One argument, the copied row function, no results, and RowsTraceback at function + 1 as
        // the message handler.
        const int status = luaToolsDetail::LimitedCall(L, 1, 0, function + 1, &timedOut);
        if (status == LUA_OK)
        {
            lua_settop(L, function);
            return count;
        }
        const int failed = done + run.done;
        if (timedOut)
        {
            // The time limit covered the whole run: the interrupted row is
            // given a call of its own.
            lua_settop(L, function);
            const int result = Evaluate(first + failed);
            matches[failed] = result == 1 ? 1 : 0;
            // Example: with first 100, count 10 and an interruption at index 4, row 104 runs alone
            // and the next run covers the 5 rows from 105, writing from matches[5].
            done = failed + 1;
            if (result < 0)
                return done;
            continue;
        }
        // The error value is still on the stack here, so the stack is cut only after the report.
        luaTools::ReportError(L, status, m_sink);
        lua_settop(L, function);
        matches[failed] = 0;
        return failed + 1;
    }
    return count;
}

wxString luaRowCondition::Text(int row, bool& ok)
{
    ok = false;
    Bind(row);
    const int function = lua_gettop(m_state);
    if (!luaTools::CallTop(m_state, m_sink))
        return wxString();
    wxString text;
    if (lua_gettop(m_state) > function)
    {
        // Here the first result counts, not the last as in Evaluate. A float, a boolean or nil
        // leaves ok false and the text empty.
        if (lua_type(m_state, function + 1) == LUA_TSTRING)
        {
            text = luaText::Read(m_state, function + 1);
            ok = true;
        }
        else if (lua_isinteger(m_state, function + 1))
        {
            text = wxString::Format("%lld", static_cast<long long>(lua_tointeger(m_state, function + 1)));
            ok = true;
        }
    }
    lua_settop(m_state, function);
    return text;
}
