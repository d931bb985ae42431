// Row expressions of the data layer's tables evaluated by Lua.
//
// Install() hands the data layer the factory of these conditions; the
// application and the tests call it once at start-up (nothing installs it
// behind their back).
//
// Expressions come from outside (saved filters, templates, layouts), so a
// condition compiled without a caller's state runs in a restricted state
// (luaTools::NewRestrictedState): base functions without load, dofile,
// loadfile and require, string, math and table with the program's own
// additions, the table accessors and, as "base", the application's current
// database with its table readers (for "$(Table.Column)"); never os or io.
// Each evaluation runs under an instruction budget: a runaway expression is
// stopped, reported, and its row does not match.
//
// Until the scripting layer's table library is installed, the restricted
// state carries a small set of accessors of its own on the table handles
// (GetCell, GetCellInt, GetCellDouble, IsCellNull, UnLoadCell,
// GetCellPrimary, GetIndexColumn, GetNbRows); the library's functions take
// precedence over them once installed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sqlRowCondition.h"

class luaRowCondition : public sqlRowCondition
{
public:
    // Installs the factory into the data layer (idempotent).
    static void Install();
    static std::unique_ptr<sqlRowCondition> Create(const Request& request);

    ~luaRowCondition() override;

    bool Matches(int row) override;
    wxString Text(int row, bool& ok) override;
    // Runs of many rows in one limited call: each row keeps its own
    // instruction budget and trace lines; a run stopped by the time limit
    // evaluates the interrupted row again alone, under its own limits.
    int MatchesRows(int first, int count, char* matches) override;

    // The state the condition runs in (its own, or the caller's).
    lua_State* GetState() const { return m_state; }

    // Adds the accessors above to the table handles of a state when they
    // lack them.
    static void AddTableAccessors(lua_State* state);

private:
    explicit luaRowCondition(const Request& request);
    bool Compile(const wxString& expression);
    // Sets "row", or, in the column form, every column's global.
    void Bind(int row);
    // 1 or 0 for the row's answer, -1 when its evaluation failed (reported).
    int Evaluate(int row);
    static int RunRows(lua_State* state);

    lua_State* m_state = nullptr;
    bool m_ownsState = false;
    int m_base = 0; // stack height below the compiled chunk
    sqlTable* m_table = nullptr;
    Binding m_binding = Binding::Self;
    advMessage* m_sink = nullptr;
    int m_names = 0; // registry reference of the column names (column form)
    int m_columns = 0;
};
