/*
 * Turns the texts of a dialog's controls into one Lua condition, runs it over a table and drops
 * the rows that do not match. A constant criteria table drives the building: a callback supplies
 * the text of each control, and each non-empty text adds one term and one description entry.
 * Applying a filter first marks the matching rows in a byte vector, then copies the table onto
 * itself through that vector. The race selection uses the same marking on "Epreuve" before the
 * base reduces and ranks "body". Between calls only ValueLists keeps state, as a cache of one list
 * per column.
 */
#include "myFilterRules.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "advMessage.h"
#include "advTools.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlBase.h"
#include "sqlRowCondition.h"
#include "sqlTable.h"

namespace
{
using myFilterRules::Criterion;
using myFilterRules::CriterionKind;

// BuildFilter walks this table from top to bottom, so its order is also the order of the terms and
// of the description. Pickers() takes the head of the table by position: a new picker belongs
// before "dossard_min", and kPickerCount has to grow with it. A minimum and a maximum on the same
// column are two entries and give two independent terms.
constexpr Criterion kCriteria[] = {
    {"sexe", "Sexe", CriterionKind::List},
    {"categ", "Categ", CriterionKind::List},
    {"groupe", "Groupe", CriterionKind::List},
    {"equipe", "Equipe", CriterionKind::List},
    {"critere", "Critere", CriterionKind::List},
    {"nation", "Nation", CriterionKind::List},
    {"comite", "Comite", CriterionKind::List},
    {"club", "Club", CriterionKind::List},
    {"distance", "Distance", CriterionKind::List},
    {"centre", "Centre", CriterionKind::List},
    {"niveau", "Niveau", CriterionKind::List},
    {"concurrent", "Code_coureur", CriterionKind::List},
    {"dossard_min", "Dossard", CriterionKind::BibMin},
    {"dossard_max", "Dossard", CriterionKind::BibMax},
    {"an_min", "An", CriterionKind::YearMin},
    {"an_max", "An", CriterionKind::YearMax},
    {"point_min", "Point", CriterionKind::PointsMin},
    {"point_max", "Point", CriterionKind::PointsMax},
};
constexpr size_t kPickerCount = 12;

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

// Narrows the half-open range [begin, end) from both sides. A text of blanks alone ends with begin
// equal to end and gives an empty string. Line breaks are not blanks here and stay.
wxString TrimBlanks(const wxString& text)
{
    size_t begin = 0;
    size_t end = text.length();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The interpreter's report of a failed filter: a status line ("ERROR :
// LUA_ERRRUN"), the message, then the traceback, each a line of its own.
class ErrorLines : public advMessage
{
public:
    // Any line counts as a failure, whatever its kind. ApplyFilter relies on this to notice an
    // error raised while the rows are evaluated, after the condition has compiled.
    void AddLine(const wxString& text, int) override
    {
        failed = true;
        lines.push_back(text);
    }
    void AddLines(const wxArrayString& texts) override
    {
        for (const wxString& text : texts)
            AddLine(text, advMESSAGE_PLAIN);
    }
    wxString GetProgression() const override { return lines.empty() ? wxString() : lines.back(); }
    void SetProgression(const wxString&) override {}
    void Clear() override
    {
        lines.clear();
        failed = false;
    }
    void SetCancelled(bool) override {}
    bool IsRunning() const override { return true; }

    // The message: the line after the status line.
    wxString Message() const
    {
        // With "ERROR : LUA_ERRRUN", a message and a traceback, the second line is returned. A
        // single line, or a first line that is no status line, is returned itself, and the fixed
        // text serves when nothing was reported.
        if (lines.size() > 1 && lines[0].StartsWith("ERROR"))
            return lines[1];
        return lines.empty() ? wxString::FromUTF8("le filtre ne se compile pas") : lines[0];
    }

    std::vector<wxString> lines;
    bool failed = false;
};

// The number with two decimals and a point, whatever the locale (the window
// library's "C" formatting with a precision follows the locale).
wxString TwoDecimals(double value)
{
    // std::to_chars writes no terminating zero, so the length comes from the returned end pointer.
    // A number that needs more than 64 characters in fixed form gives "0.00".
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? wxString::FromAscii(buffer, static_cast<size_t>(end - buffer)) : wxString("0.00");
}

// The callback of CopyWhereFunction: `data` is a vector with one entry per row of the table being
// copied, and a nonzero entry keeps the row. The vector must have been sized from that same table,
// as the index is not checked here.
bool Kept(const sqlTable&, int row, void* data)
{
    return (*static_cast<const std::vector<char>*>(data))[static_cast<size_t>(row)] != 0;
}
} // namespace

const char* const myFilterRules::kConcurrentControl = "concurrent";
const char* const myFilterRules::kConcurrentColumns =
    "Code_coureur, Nom, Prenom, Dossard, Sexe, An, Categ, Point, Nation, Comite, Club, Equipe, Groupe, Critere, "
    "Niveau, Centre";
const wxString myFilterRules::kConcurrentTitle = wxString::FromUTF8("Sélection des Concurrents");

std::span<const Criterion> myFilterRules::Criteria()
{
    return kCriteria;
}

std::span<const Criterion> myFilterRules::Pickers()
{
    return std::span<const Criterion>(kCriteria, kPickerCount);
}

// ---------------------------------------------------------------- texts

wxString myFilterRules::LuaLiteral(const wxString& text)
{
    // For example l'an$ becomes 'l\'an\036'. The numeric escapes always have three digits because
    // Lua reads up to three: a tab followed by 5 is written \0095, where \95 would be another
    // character. The "return " replacement runs after the loop, so the backslash it inserts is not
    // escaped a second time.
    wxString body;
    body.reserve(text.length() + 2);
    for (wxUniChar c : text)
    {
        const wxUniChar::value_type v = c.GetValue();
        if (c == '\\' || c == '\'')
        {
            body += '\\';
            body += c;
        }
        // "$" too: a cell reference "$(" is expanded wherever it stands,
        // inside a literal as well.
        else if (v < 32 || v == 127 || c == '$')
            body += wxString::Format("\\%03u", static_cast<unsigned>(v));
        else
            body += c;
    }
    // A condition holding "return " is loaded as a chunk of its own
    // (luaTools::LoadBool): the space of that word inside a literal is
    // written as an escape, which reads back the same.
    body.Replace("return ", "return\\032");
    return "'" + body + "'";
}

// "A, B,,C," gives "A", "B", "" and "C". Only one trailing empty item is dropped, so "A,," still
// ends with an empty one, and an empty text gives no items.
std::vector<wxString> myFilterRules::ListItems(const wxString& text)
{
    std::vector<wxString> items;
    size_t start = 0;
    while (true)
    {
        const size_t comma = text.find(',', start);
        items.push_back(TrimBlanks(text.substr(start, comma == wxString::npos ? wxString::npos : comma - start)));
        if (comma == wxString::npos)
            break;
        start = comma + 1;
    }
    if (!items.empty() && items.back().empty())
        items.pop_back();
    return items;
}

int myFilterRules::ReadInteger(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i].GetValue() - '0');
        // Holding the value at 2147483648 keeps the multiplication from overflowing, however many
        // digits follow. That is one more than INT_MAX so that "-2147483648" can still be reached;
        // without the minus sign the final clamp brings it down to 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double myFilterRules::ReadDecimal(const wxString& text)
{
    // std::from_chars ignores the locale but does not accept a leading "+", hence its removal.
    // Reading stops at the first character that does not fit: "12,5 pts" gives 12.5, and "1,234.5"
    // becomes "1.234.5" and gives 1.234. A number out of range gives 0.
    wxString typed = TrimBlanks(text);
    typed.Replace(",", ".");
    if (typed.StartsWith("+"))
        typed.Remove(0, 1);
    const std::string bytes = typed.ToStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

// With "sexe" set to "F,M" and "dossard_max" to "50", the filter is $(Sexe):In('F','M') and
// tonumber(self:GetCell('Dossard', row, nil, '0')) <= 50, and the description is "Sexe : F,M,
// Dossard <= 50". An absent callback gives an empty filter, which ApplyFilter takes as matching
// every row.
myFilterRules::Filter myFilterRules::BuildFilter(const ControlText& read)
{
    Filter out;
    const auto add = [&out](const wxString& term, const wxString& entry) {
        out.filter += (out.filter.empty() ? "" : " and ") + term;
        out.description += (out.description.empty() ? "" : ", ") + entry;
    };
    for (const Criterion& criterion : kCriteria)
    {
        wxString text;
        if (!read || !read(criterion.control, text) || text.empty())
            continue;
        // The description repeats the text as typed, while the condition holds the value read from
        // it: "12a" as a minimum bib shows "Dossard >= 12a" but tests >= 12.
        const wxString column = criterion.column;
        // The fallbacks in the conditions decide the fate of rows without a value. Bib 0 and year
        // -1 fall below usual minimums and pass usual maximums; points of 9999.99 do the reverse,
        // so a competitor without points fails a maximum of 100.
        switch (criterion.kind)
        {
        case CriterionKind::List:
        {
            wxString literals;
            for (const wxString& item : ListItems(text))
                literals += (literals.empty() ? "" : ",") + LuaLiteral(item);
            add("$(" + column + "):In(" + literals + ")", column + " : " + text);
            break;
        }
        case CriterionKind::BibMin:
        case CriterionKind::BibMax:
        {
            const char* op = criterion.kind == CriterionKind::BibMin ? ">=" : "<=";
            add(wxString::Format("tonumber(self:GetCell('Dossard', row, nil, '0')) %s %d", op, ReadInteger(text)),
                wxString("Dossard ") + op + " " + text);
            break;
        }
        case CriterionKind::YearMin:
        case CriterionKind::YearMax:
        {
            const char* op = criterion.kind == CriterionKind::YearMin ? ">=" : "<=";
            add(wxString::Format("self:GetCellInt('An', row, -1) %s %d", op, ReadInteger(text)),
                wxString("An ") + op + " " + text);
            break;
        }
        case CriterionKind::PointsMin:
        case CriterionKind::PointsMax:
        {
            const char* op = criterion.kind == CriterionKind::PointsMin ? ">=" : "<=";
            // Two decimals with a point, whatever the locale.
            add(wxString("self:GetCellDouble('Point', row, 9999.99) ") + op + TwoDecimals(ReadDecimal(text)),
                wxString("Point ") + op + " " + text);
            break;
        }
        }
    }
    return out;
}

// ---------------------------------------------------------------- applying

int myFilterRules::ApplyFilter(sqlTable& table, const wxString& filter, bool keepRows, wxString& error)
{
    error.clear();
    const int n = table.GetNbRows();
    if (filter.empty())
        return n;
    // Collects the errors of both compiling and running. It is declared before the condition that
    // is given its address, so it is destroyed after it.
    ErrorLines lines;
    std::unique_ptr<sqlRowCondition> condition =
        sqlRowCondition::Compile(&table, filter, sqlRowCondition::Binding::Self, nullptr, &lines);
    if (!condition)
    {
        error = lines.Message();
        return -1;
    }
    // Every row is evaluated before any is removed: a filter that fails on
    // one row leaves the whole table as it was.
    std::vector<char> kept(static_cast<size_t>(n), 0);
    condition->MatchesRows(0, n, kept.data());
    // This test must come before the marks are used: after a failure they do not describe the
    // whole table.
    if (lines.failed)
    {
        error = lines.Message();
        return -1;
    }
    const int count = static_cast<int>(std::count(kept.begin(), kept.end(), 1));
    // The table is both source and destination of the copy, which is skipped when every row
    // matches. With `keepRows` the count is the same but the table is left alone.
    if (!keepRows && count < n)
        table.CopyWhereFunction(&Kept, &kept, &table);
    return count;
}

std::vector<int> myFilterRules::KeptRows(const sqlTable& full, const sqlTable& filtered)
{
    std::vector<int> rows;
    const int key = full.GetIndexColumn("Code_coureur");
    const int filteredKey = filtered.GetIndexColumn("Code_coureur");
    if (!advTools::Assert(key >= 0 && filteredKey >= 0))
        return rows;
    std::map<wxString, int> rowOf;
    // Walking upwards lets the lowest row win when a code occurs twice: for rows 2 and 5 with the
    // same code, the map ends with 2. Codes of `filtered` that `full` lacks are skipped.
    for (int row = full.GetNbRows() - 1; row >= 0; --row)
        rowOf[full.GetCell(key, row)] = row;
    for (int row = 0; row < filtered.GetNbRows(); ++row)
        if (auto found = rowOf.find(filtered.GetCell(filteredKey, row)); found != rowOf.end())
            rows.push_back(found->second);
    return rows;
}

// ---------------------------------------------------------------- picker lists

myFilterRules::ValueLists::ValueLists() : m_lists(std::make_unique<sqlBase>())
{
}

myFilterRules::ValueLists::~ValueLists() = default;

sqlTable* myFilterRules::ValueLists::Get(const sqlTable* table, const wxString& column)
{
    // The cache is keyed by the column name alone. `table` matters only until the list exists;
    // later calls return that list whatever table they pass, even null.
    if (sqlTable* list = m_lists->GetTable(column))
        return list;
    if (!table || table->GetIndexColumn(column) < 0)
        return nullptr;
    sqlTable* list = table->CountValuesByName(column);
    if (!list)
        return nullptr;
    // The name is what the lookup at the top finds on the next call, so it must be the column's. A
    // build that fails is neither stored nor counted, and the next call tries again.
    list->SetName(column);
    m_lists->AddTable(list);
    ++m_builds;
    return list;
}

// ---------------------------------------------------------------- the race filter

bool myFilterRules::CanSelectRaces(myBase& base)
{
    return base.GetTable("Epreuve") && base.GetTable("body") && base.GetTable("Categorie");
}

bool myFilterRules::SelectRaces(myBase& base, const std::vector<int>& rows)
{
    sqlTable* races = base.GetTable("Epreuve");
    sqlTable* body = base.GetTable("body");
    if (!CanSelectRaces(base))
        return false;
    // Indexes outside the table are ignored and repeated ones mark the same row: with five races,
    // {3, 9, 3} keeps row 3 alone. Nothing has been changed yet when no index is usable, so that
    // return leaves the base intact.
    std::vector<char> kept(static_cast<size_t>(races->GetNbRows()), 0);
    bool any = false;
    for (int row : rows)
        if (row >= 0 && row < races->GetNbRows())
        {
            kept[static_cast<size_t>(row)] = 1;
            any = true;
        }
    if (!any)
        return false;
    // The races must be reduced before the record is set and before "body" is filtered, since both
    // steps depend on the races that remain.
    races->CopyWhereFunction(&Kept, &kept, races);
    // The current race is the first one left.
    if (races->GetNbRows() > 0)
        races->CopyRowToRecord(0);
    base.FilterTableRankingCategorie(body);
    return true;
}

void myFilterRules::RecomputeRanks(myBase& base)
{
    if (sqlTable* body = base.GetTable("body"))
        base.CalculClassement(body, base.GetNombreDeManche());
}

// ---------------------------------------------------------------- a report's filter step

void myFilterRules::StoreReportFilter(luaTable& params, const wxString& title, myBase& base, bool raceFilter)
{
    params.SetString("title_filter", title);
    const sqlTable* races = base.GetTable("Epreuve");
    // Reads the number of races as it stands now, so the race filter must have been applied before
    // this call. With several races left, "code_epreuve" is not touched in `params`.
    if (raceFilter && races && races->GetNbRows() == 1)
        params.SetInt("code_epreuve", races->GetCellIntByName("Code_epreuve", 0, 1));
}

bool myFilterRules::NeedsRaceFilter(myBase& base)
{
    const sqlTable* races = base.GetTable("Epreuve");
    return races && races->GetNbRows() >= 2;
}
