// The "sqlTable" functions over a table as a whole: ordering, row filters,
// ranks, the time and points computations, counters, and the conversions
// and outputs.
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "luaDataDetail.h"
#include "luaTable.h"
#include "luaTools.h"
#include "sqlEngine.h"
#include "sqlRowCondition.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

using namespace luaDataDetail;

namespace luaLibSqlTableWhole
{
// ---- ordering ------------------------------------------------------------------------

int OrderBy(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    t->OrderBy(luaTools::GetArgString(L, 2, wxString()), true);
    return PushTrue(L);
}

int OrderRandom(lua_State* L)
{
    TABLE_OR(PushFalse, false);
    t->OrderRandom();
    return PushTrue(L);
}

// The table writes its answer into the text passed by reference, and that text is what the script
// receives. When the script leaves out the two flags they are true and false.
int OrderByPrimary(lua_State* L)
{
    TABLE_OR(PushNil, true);
    wxString text;
    t->OrderByPrimary(text, luaTools::GetArgBool(L, 2, true), luaTools::GetArgBool(L, 3, false));
    return PushText(L, text);
}

// RestoreOrder needs an order saved beforehand, as by this call, and answers false without one.
int SaveOrder(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    return PushBool(L, t->SaveOrder());
}

// Without a saved order nothing changes and the answer is false.
int RestoreOrder(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    return PushBool(L, t->RestoreOrder());
}

// ---- filters --------------------------------------------------------------------------

int Filter(lua_State* L)
{
    TABLE_OR(PushMinusOne, true);
    // A refused call answers -1, which a script can tell apart from a count of 0.
    if (Args(L) < 2)
        return Fail(L, PushMinusOne);
    wxString expression = luaTools::GetArgString(L, 2, wxString());
    const bool remove = luaTools::GetArgBool(L, 3, false);
    // The fourth argument chooses where the expression is evaluated. By default no Lua state is
    // handed over and the filter manages without the script's. With false the calling script's own
    // state is passed, so the expression can use that script's globals and functions.
    if (luaTools::GetArgBool(L, 4, true))
        return PushInt(L, t->Filter(expression, remove, nullptr));
    // In the calling script's state the table is its global "body".
    luaTools::ExpandCellReferences(expression, "body", wxString());
    // The filter runs on the script's own stack here, so its height is noted first and put back
    // afterwards. Whatever the evaluation leaves behind is dropped before the count is pushed as
    // the single result.
    const int top = lua_gettop(L);
    const int count = t->Filter(expression, remove, L);
    lua_settop(L, top);
    return PushInt(L, count);
}

// Gives the script a table holding the outcome, where Filter works on the table itself. The null
// state means the expression cannot be run in the calling script's state, a choice that only
// Filter offers.
int CopyFilter(lua_State* L)
{
    TABLE_OR(PushNil, true);
    if (Args(L) < 2)
        return Fail(L, PushNil);
    luaTools::PushSqlTable(L, t->CopyFilter(luaTools::GetArgString(L, 2, wxString()), nullptr));
    return 1;
}

// Copies an inclusive range of rows, counted from 0, into a new table. With 10 rows and the
// arguments 2 and 50, first is 2 and last is min(50, 9) = 9, so 8 rows are copied. A last argument
// left out counts as 0.
int FilterRows(lua_State* L)
{
    // Set by CheckSqlTableGC and read again at the end, where it decides how the copy is handed to
    // Lua.
    bool collected = false;
    sqlTable* t = luaTools::CheckSqlTableGC(L, 1, collected);
    if (!t)
        return Fail(L, PushNil);
    const int first = std::max(0, luaTools::GetArgInt(L, 2, 0));
    // An empty table gives last = -1 and a reversed range gives last below first. In both cases
    // the loop does not run and the script gets a table to which no row was added, not nil.
    const int last = std::min(luaTools::GetArgInt(L, 3, 0), t->GetNbRows() - 1);
    auto* copy = new sqlTable(*t, false, true, true, true);
    for (int r = first; r <= last; ++r)
        copy->AddRowCopy(t->GetRow(r));
    // The copy gets the same kind of handle as the source: a source held through the collected
    // kind yields a collected copy, and any other source a plain one.
    if (collected)
        luaTools::PushSqlTableGC(L, copy);
    else
        luaTools::PushSqlTable(L, copy);
    return 1;
}

// ---- ranks and computations -------------------------------------------------------------

int SetRanking(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    // The argument count is tested before ColumnArg is called, because ColumnArg can create the
    // ranking column. A call that is too short leaves rank at -1 and is refused without touching
    // the columns.
    const int rank = Args(L) >= 3 ? ColumnArg(L, t, 2, sqlTypeRanking) : -1;
    if (rank < 0)
        return Fail(L, PushFalse);
    // SetRanking takes a column name, so the index is turned back into one. The fourth argument is
    // optional and arrives as an empty text when left out.
    t->SetRanking(t->GetColumnName(rank), luaTools::GetArgString(L, 3, wxString()),
                  luaTools::GetArgString(L, 4, wxString()));
    return PushTrue(L);
}

// The computations over a target column (created with `type` when missing)
// and a Lua array of source names.
template <class Compute> int ComputeOver(lua_State* L, int type, Compute compute)
{
    // Argument 2 is the target and argument 3 the array of sources for every computation that goes
    // through here, so callers read their own options from argument 4 on. The boolean returned by
    // compute becomes the script's answer.
    TABLE_OR(PushFalse, true);
    const int target = ColumnArg(L, t, 2, type);
    sqlIndexArray sources;
    t->GetColumnsIndex(JoinArray(L, 3), sources);
    // Past this test compute can count on a valid target index and at least one source column.
    if (target < 0 || sources.empty())
        return Fail(L, PushFalse);
    return PushBool(L, compute(t, target, sources));
}

int ComputeTotalTime(lua_State* L)
{
    return ComputeOver(L, sqlTypeChrono,
                       [](sqlTable* t, int target, const sqlIndexArray& s) { return t->ComputeTotalTime(target, s); });
}

int ComputeBestTime(lua_State* L)
{
    return ComputeOver(L, sqlTypeChrono,
                       [](sqlTable* t, int target, const sqlIndexArray& s) { return t->ComputeBestTime(target, s); });
}

// The extra count is read before ComputeOver checks the table, then captured by value. It is 1
// when the script leaves it out.
int ComputeBestTimeX(lua_State* L)
{
    const int n = luaTools::GetArgInt(L, 4, 1);
    return ComputeOver(L, sqlTypeChrono, [n](sqlTable* t, int target, const sqlIndexArray& s) {
        return t->ComputeBestTimeX(target, s, n);
    });
}

// The target is created as a double column, since it holds points and not a time. Argument 5 is
// handed on as the sort direction and is true by default.
int ComputeBestPointX(lua_State* L)
{
    const int n = luaTools::GetArgInt(L, 4, 1);
    const bool ascending = luaTools::GetArgBool(L, 5, true);
    return ComputeOver(L, sqlTypeDouble, [n, ascending](sqlTable* t, int target, const sqlIndexArray& s) {
        return t->ComputeBestPointX(target, s, n, ascending);
    });
}

int ComputeSubtractTime(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    // Tested before the target is resolved, so that a call with too few arguments does not add a
    // column.
    if (Args(L) < 4)
        return Fail(L, PushFalse);
    // Only the target is given a type to be created with. The two operands are looked up without
    // one, and a negative index for any of the three refuses the call.
    const int target = ColumnArg(L, t, 2, sqlTypeChrono);
    const int a = ColumnArg(L, t, 3);
    const int b = ColumnArg(L, t, 4);
    if (target < 0 || a < 0 || b < 0)
        return Fail(L, PushFalse);
    return PushBool(L, t->ComputeSubtractTime(target, a, b));
}

// Fills the diff column from the time column relative to a best row. With an expression that
// compiles, both the best row and the rows written are limited to the matches. Otherwise the whole
// table is used.
int ComputeDiffTime(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    if (Args(L) < 3)
        return Fail(L, PushFalse);
    const int time = ColumnArg(L, t, 2);
    const int diff = ColumnArg(L, t, 3);
    if (time < 0 || diff < 0)
        return Fail(L, PushFalse);
    const wxString expression = luaTools::GetArgString(L, 4, wxString());
    const sqlRow* best = nullptr;
    if (!expression.empty())
    {
        // The expression sees the table as "body"; one that does not compile
        // counts every row.
        std::unique_ptr<sqlRowCondition> condition =
            sqlRowCondition::Compile(t, expression, sqlRowCondition::Binding::Body);
        // A null condition falls through to the computation over the whole table below.
        if (condition)
        {
            // One evaluation per row serves both walks.
            std::vector<sqlRow*> selected;
            // Has a meaning only once best is set, which is why the comparison below tests best
            // first.
            int32_t bestValue = 0;
            for (int r = 0; r < t->GetNbRows(); ++r)
            {
                if (!condition->Matches(r))
                    continue;
                selected.push_back(t->GetRow(r));
                const int32_t v = t->GetCellInt(time, r, 0);
                // Values below 2 cannot become the best time, but their rows stay selected and are
                // still passed to ComputeDiffRow. With matching times 0, 61200 and 60500, the 0 is
                // passed over, 61200 becomes the best and 60500 then replaces it. On a tie the
                // earlier row is kept.
                if (v >= 2 && (!best || v < bestValue))
                {
                    best = selected.back();
                    bestValue = v;
                }
            }
            // This needs a second walk because the best row is known only after all matches have
            // been seen. If no match had a time of 2 or more, best is still null here. The stored
            // row pointers require that no row is added or removed between the walks.
            for (sqlRow* row : selected)
                t->ComputeDiffRow(row, best, time, diff);
            return PushTrue(L);
        }
    }
    // Reached without an expression or with one that did not compile, so the best row is searched
    // over the whole table.
    best = t->FindBestTimeRow(nullptr, time);
    return PushBool(L, t->ComputeDiffTimeAll(best, time, diff));
}

// ---- counters --------------------------------------------------------------------------

int SetCounter(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    if (Args(L) < 2)
        return Fail(L, PushFalse);
    return PushBool(L, t->SetCounter(luaTools::GetArgString(L, 2, wxString()),
                                     luaTools::GetArgString(L, 3, wxString()), luaTools::GetArgBool(L, 4, false)));
}

int GetCounter(lua_State* L)
{
    TABLE_OR(PushNil, true);
    sqlTable* counter = t->GetCounter(luaTools::GetArgString(L, 2, wxString()), luaTools::GetArgBool(L, 3, true));
    // A null counter reaches the script as nil and not as an empty table.
    if (!counter)
        return PushNil(L);
    luaTools::PushSqlTable(L, counter);
    return 1;
}

int GetCounterValue(lua_State* L)
{
    TABLE_OR(PushZero, true);
    if (Args(L) < 3)
        return Fail(L, PushZero);
    // Only the first character counts, so ";," separates on the semicolon. An empty text has no
    // first character to take and falls back to the comma, as does a missing argument.
    const wxString separator = luaTools::GetArgString(L, 4, ",");
    return PushInt(L, t->GetCounterValue(luaTools::GetArgString(L, 2, wxString()),
                                         luaTools::GetArgString(L, 3, wxString()),
                                         separator.empty() ? wxUniChar(',') : separator[0],
                                         luaTools::GetArgBool(L, 5, true)));
}

int GetCounterCount(lua_State* L)
{
    TABLE_OR(PushZero, true);
    return PushInt(L, t->GetCounterCount(luaTools::GetArgString(L, 2, wxString())));
}

int GetCounterTotal(lua_State* L)
{
    TABLE_OR(PushZero, true);
    return PushInt(L, t->GetCounterTotal(luaTools::GetArgString(L, 2, wxString())));
}

// ---- conversions and output --------------------------------------------------------------

int ToTable(lua_State* L)
{
    TABLE_OR(PushNil, true);
    lua_newtable(L);
    // The wrapper fills the new table through its stack index. The table has to be on top again
    // when the function returns 1, since Lua takes the topmost value as the result.
    luaTable form(L, lua_gettop(L), false);
    if (!form.FromSqlTable(t))
        return Fail(L, PushNil);
    return 1;
}

int CreateAssocArray(lua_State* L)
{
    TABLE_OR(PushZero, true);
    if (Args(L) < 3)
        return Fail(L, PushZero);
    lua_newtable(L);
    luaTable form(L, lua_gettop(L), false);
    // Both columns are passed by name and resolved inside the call. Its outcome is not reported,
    // so the script gets the table in whatever state it was left.
    form.SetFromSqlColumnsByName(t, luaTools::GetArgString(L, 2, wxString()), luaTools::GetArgString(L, 3, wxString()));
    return 1;
}

// The data layer's CSV writer: cells holding the separator, a quote or a
// line end are quoted, so the file reads back cell for cell.
int ExportCSV(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const wxString file = luaTools::GetArgString(L, 2, wxString());
    if (Args(L) < 2 || file.empty())
        return Fail(L, PushFalse);
    // The separator is argument 4, after the encoding flag, and as in GetCounterValue only its
    // first character is used. Here the fallback is the vertical bar.
    const wxString separator = luaTools::GetArgString(L, 4, "|");
    // True or nothing writes UTF-8, false writes the Windows-1252 code page.
    const wxFontEncoding encoding = luaTools::GetArgBool(L, 3, true) ? wxFONTENCODING_UTF8 : wxFONTENCODING_CP1252;
    return PushBool(L, t->ExportCSV(file, encoding, separator.empty() ? wxUniChar('|') : separator[0],
                                    advAppServices::MessageMain()));
}

// Works on an XML node that the script already holds, where ExportCSV takes a file name.
int ExportXML(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    wxXmlNode* node = luaTools::CheckXmlNode(L, 2);
    if (!node)
        return Fail(L, PushFalse);
    return PushBool(L, t->ExportXML(node));
}

int Snapshot(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const wxString file = luaTools::GetArgString(L, 2, wxString());
    // The arguments are read before the table is tested, which does no harm as nothing uses the
    // table until this check has passed.
    if (!t || Args(L) < 2 || file.empty())
        return PushFalse(L);
    return PushBool(L, sqlSQLite::SnapshotToFile(t, file, luaTools::GetArgBool(L, 3, true)));
}

int GetStringCreate(lua_State* L)
{
    TABLE_OR(PushNil, true);
    sqlBaseEngine* handle = luaTools::CheckSqlBaseEngine(L, 2);
    // The text of the statement depends on the database engine, so the script has to pass a
    // connection handle besides the table. A handle without an engine is refused here because the
    // engine is dereferenced just below.
    if (!handle || !handle->GetEngine())
        return Fail(L, PushNil);
    wxString text;
    handle->GetEngine()->CreateTable(text, t, true, true, wxString());
    return PushText(L, text);
}

// Writes the table to the main message output: a line with its name and sizes, one with the column
// names, then one for each row. It returns no value to Lua, and without a table or an output it
// does nothing.
int Debug(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    advMessage* sink = advAppServices::MessageMain();
    if (!t || !sink)
        return 0;
    sink->AddLine(wxString::Format("Table %s : col=%d, row=%d", t->GetName(), t->GetNbColumns(), t->GetNbRows()),
                  advMESSAGE_PLAIN);
    wxString line;
    for (int c = 0; c < t->GetNbColumns(); ++c)
        line << (c ? "|" : "") << t->GetColumnName(c);
    sink->AddLine(line, advMESSAGE_PLAIN);
    for (int r = 0; r < t->GetNbRows(); ++r)
    {
        line.clear();
        for (int c = 0; c < t->GetNbColumns(); ++c)
        {
            // A cell without data becomes an empty field, which keeps the later fields in their
            // columns: 5, no data and 7 print as "5||7". Note that the column comes before the row
            // in this call.
            const sqlData* value = t->GetCellData(c, r);
            line << (c ? "|" : "") << (value ? value->Format(wxString(), wxString()) : wxString());
        }
        sink->AddLine(line, advMESSAGE_PLAIN);
    }
    return 0;
}

// The names on the left are what scripts call, and "totable" alone is in lower case. The null pair
// has to stay last, since luaL_setfuncs stops there.
const luaL_Reg kFunctions[] = {
    {"OrderBy", OrderBy},
    {"OrderRandom", OrderRandom},
    {"OrderByPrimary", OrderByPrimary},
    {"SaveOrder", SaveOrder},
    {"RestoreOrder", RestoreOrder},
    {"Filter", Filter},
    {"CopyFilter", CopyFilter},
    {"FilterRows", FilterRows},
    {"SetRanking", SetRanking},
    {"ComputeTotalTime", ComputeTotalTime},
    {"ComputeBestTime", ComputeBestTime},
    {"ComputeBestTimeX", ComputeBestTimeX},
    {"ComputeBestPointX", ComputeBestPointX},
    {"ComputeSubtractTime", ComputeSubtractTime},
    {"ComputeDiffTime", ComputeDiffTime},
    {"SetCounter", SetCounter},
    {"GetCounter", GetCounter},
    {"GetCounterValue", GetCounterValue},
    {"GetCounterCount", GetCounterCount},
    {"GetCounterTotal", GetCounterTotal},
    {"totable", ToTable},
    {"CreateAssocArray", CreateAssocArray},
    {"ExportCSV", ExportCSV},
    {"ExportXML", ExportXML},
    {"Snapshot", Snapshot},
    {"GetStringCreate", GetStringCreate},
    {"Debug", Debug},
    {nullptr, nullptr}};
} // namespace luaLibSqlTableWhole

// luaL_setfuncs adds the functions to the table on top of the stack, so the caller must have
// pushed that table first. It is still there afterwards, and 0 means that the functions share no
// upvalues.
void luaDataDetail::AddTableWholeFunctions(lua_State* L)
{
    luaL_setfuncs(L, luaLibSqlTableWhole::kFunctions, 0);
}
