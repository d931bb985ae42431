// Row expressions: small conditions over a table's rows, written in Lua by
// users, templates and scripts, compiled once per operation and evaluated
// row by row.
//
// The data layer does not hold an interpreter: the scripting layer installs
// a factory (luaRowCondition::Install) that compiles an expression for a
// table. Without one, every compilation reports one error line and gives
// nothing, so that filters select no row.
//
// Three ways of binding an expression to the table and its current row:
// - Self: "self" is the table and "row" the row index; every "$(Col)"
//   reference is first rewritten into a cell read of the current row;
// - Body: "body" is the table and "row" the row index; the text is taken as
//   it is;
// - Columns: every column name is a global holding the row's value (nil for
//   a null cell, a number for numeric columns, else the canonical text); the
//   text is a chunk that returns its result.
// Self and Body texts without "return " are conditions, wrapped into a
// chunk that returns true or false.
//
// An expression that does not compile is reported by the interpreter and
// gives no condition. A run-time error, a stopped runaway evaluation or a
// result that is not a boolean makes that row not match (reported).
#pragma once

#include <memory>

#include <wx/string.h>

#include "advHook.h"

struct lua_State;
class advMessage;
class sqlTable;

class sqlRowCondition
{
public:
    enum class Binding
    {
        Self,
        Body,
        Columns
    };

    struct Request
    {
        sqlTable* table = nullptr;
        wxString expression;
        Binding binding = Binding::Self;
        // A caller's interpreter state: the text is compiled there as a
        // condition, neither rewritten nor given a table variable (the
        // caller provides what it uses); "row" is still set per row. The
        // state stays the caller's. None: a restricted state of its own,
        // closed with the condition.
        lua_State* state = nullptr;
        // Where errors are reported (none: the application's main sink).
        advMessage* sink = nullptr;
    };

    virtual ~sqlRowCondition() = default;
    sqlRowCondition(const sqlRowCondition&) = delete;
    sqlRowCondition& operator=(const sqlRowCondition&) = delete;

    // True when the expression holds for the row at that index.
    virtual bool Matches(int row) = 0;
    // The expression's result for the row as text: a string as it is, an
    // integer in decimal; empty (ok false) for anything else or an error.
    virtual wxString Text(int row, bool& ok) = 0;
    // Matches for `count` rows from `first` into matches[0, count), in rows'
    // order, stopping after the first row whose evaluation failed (reported;
    // it does not match): the number of rows evaluated. The answers are
    // those of Matches row by row; a condition may evaluate them in fewer
    // runs of its interpreter.
    virtual int MatchesRows(int first, int count, char* matches);

    using Factory = std::unique_ptr<sqlRowCondition> (*)(const Request& request);
    // Installs the factory (nullptr removes it); returns the previous one.
    using FactoryHook = advHook<struct sqlRowConditionFactoryTag, Factory>;
    static Factory SetFactory(Factory factory) { return FactoryHook::Set(factory); }
    static Factory GetFactory() { return FactoryHook::Get(); }

    // The compiled condition; none when the expression does not compile
    // (reported) or no factory is installed (one error line).
    static std::unique_ptr<sqlRowCondition> Compile(const Request& request);
    static std::unique_ptr<sqlRowCondition> Compile(sqlTable* table, const wxString& expression, Binding binding,
                                                    lua_State* state = nullptr, advMessage* sink = nullptr);

    // One error line to the sink, else to the window library's log.
    static void ReportError(advMessage* sink, const wxString& text);

protected:
    sqlRowCondition() = default;

private:
};
