// The rules of the competitor and race filter dialogs without a window: the
// row filter and its description built from the texts of the dialog's
// controls, the bounds read from typed texts, the value lists its pickers
// offer (built once per column), the filter applied to a table, the race
// selection of the race filter, and what a report keeps of the dialogs'
// answers. The dialogs (appgui) only read their controls and call these.
//
// A row filter is one Lua condition over the current row of a table ("self"
// the table, "row" the row index, "$(Col)" the row's cell of that column as
// text). Typed and picked texts only ever enter it as escaped Lua string
// literals or as numbers read from them; it is evaluated in the restricted
// state of the data layer's row conditions (no os, io, load or require,
// under an instruction budget), never as SQL.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <wx/string.h>

class luaTable;
class myBase;
class sqlBase;
class sqlTable;

namespace myFilterRules
{
// ---------------------------------------------------------------- the competitor filter's criteria

enum class CriterionKind
{
    List,   // the chosen values of the column, joined by ","
    BibMin, // "Dossard", integer bounds
    BibMax,
    YearMin, // "An", integer bounds
    YearMax,
    PointsMin, // "Point", decimal bounds
    PointsMax
};

struct Criterion
{
    const char* control; // the control of the panel "filter_concurrent"
    const char* column;  // the competitor column it tests
    CriterionKind kind;
};

// The eighteen criteria in the order they are applied: the eleven value
// pickers, the competitor picker, then the bounds of bib, year and points.
std::span<const Criterion> Criteria();
// The first twelve: the pickers (value lists, then "concurrent").
std::span<const Criterion> Pickers();
// The competitor picker's control, key column and list.
extern const char* const kConcurrentControl;
extern const char* const kConcurrentColumns;
extern const wxString kConcurrentTitle;

// The text as one single-quoted Lua string literal that reads back as the
// text: "\" and "'" preceded by "\", every control character written
// "\ddd", and so is "$" (a cell reference "$(" is expanded even inside a
// literal); "return " inside is written "return\032" so that the condition is
// never taken for a chunk of its own.
wxString LuaLiteral(const wxString& text);
// A picker's text as its items: split at ",", each trimmed of spaces and
// tabs at both ends; empty items inside stay, a trailing empty one is
// dropped.
std::vector<wxString> ListItems(const wxString& text);
// The leading decimal digits with an optional sign (after spaces), clamped
// to the 32-bit range; 0 when there are none ("abc" 0, "-5" -5, "12a" 12).
int ReadInteger(const wxString& text);
// Every "," read as "."; the leading decimal number, 0 when there is none;
// the locale plays no part ("0,5" and "0.5" both 0.5).
double ReadDecimal(const wxString& text);

// The row filter and its description.
struct Filter
{
    wxString filter;
    wxString description;
};
// The texts of the controls: false when the panel lacks the control.
using ControlText = std::function<bool(const wxString& control, wxString& text)>;
// Applies the criteria in order: a missing control or an empty text adds
// nothing; terms joined by " and ", description entries by ", ".
Filter BuildFilter(const ControlText& text);

// ---------------------------------------------------------------- applying a row filter

// Evaluates the filter on every row of the table first; when it compiles
// and runs on every row, removes the rows it does not hold for (unless
// `keepRows`) and answers the number of matching rows. Otherwise answers -1
// with the interpreter's error in `error`, and the table stays as it was.
// An empty filter matches every row.
int ApplyFilter(sqlTable& table, const wxString& filter, bool keepRows, wxString& error);

// The rows of `full` whose "Code_coureur" remains in `filtered` (a filtered
// copy of it), in `filtered`'s order.
std::vector<int> KeptRows(const sqlTable& full, const sqlTable& filtered);

// ---------------------------------------------------------------- picker lists

// The value-count tables of the pickers, one per column, built on first
// use and kept (owned) for the life of the object.
class ValueLists
{
public:
    ValueLists();
    ~ValueLists();
    ValueLists(const ValueLists&) = delete;
    ValueLists& operator=(const ValueLists&) = delete;

    // The column's list over the table (built once); none without a table
    // or when the table lacks the column.
    sqlTable* Get(const sqlTable* table, const wxString& column);
    // How many lists were built so far.
    int GetBuildCount() const { return m_builds; }

private:
    std::unique_ptr<sqlBase> m_lists;
    int m_builds = 0;
};

// ---------------------------------------------------------------- the race filter

// Whether the base holds what "Sélection" works on: "Epreuve", "body" and
// "Categorie".
bool CanSelectRaces(myBase& base);
// Keeps in "Epreuve" only the given rows (indexes of its rows), makes the
// first remaining race the table's record, then keeps in "body" the
// competitors of the remaining races and ranks them again
// (myBase::FilterTableRankingCategorie). False (nothing changed) when the
// base lacks a table or no given row exists.
bool SelectRaces(myBase& base, const std::vector<int>& rows);
// Ranks "body" again over the race's number of runs.
void RecomputeRanks(myBase& base);

// ---------------------------------------------------------------- a report's filter step

// What the report keeps of a validated filter: "title_filter" the title,
// and, after the race filter, when exactly one race remains in "Epreuve",
// "code_epreuve" its integer Code_epreuve (1 when the cell is empty).
void StoreReportFilter(luaTable& params, const wxString& title, myBase& base, bool raceFilter);
// Whether the report opens the race filter (two or more races) rather than
// the competitor filter.
bool NeedsRaceFilter(myBase& base);
} // namespace myFilterRules
