// Helpers of the ranking-table tests: a ranking table with the columns the
// rank engine reads and writes, rows filled by name, and cells read back by
// competitor code (the rank engine sorts the rows, so rows are compared by
// key, never by position).
#pragma once

#include <climits>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "sqlChrono.h"
#include "sqlTable.h"

namespace rankingTest
{
// A cell that holds nothing (null).
constexpr int kNull = INT_MIN;

// A ranking table of `runs` runs with `inters` intermediates each: the
// identity and group columns, per run the raw and penalised times, their
// ranks and differences, the penalty and medal columns, per intermediate its
// times, ranks and differences, and the totals and best run.
inline std::unique_ptr<sqlTable> MakeTable(int runs, int inters)
{
    auto t = std::make_unique<sqlTable>("ranking");
    t->AddColumnLong("Code_evenement");
    t->AddColumnChar("Code_coureur");
    t->AddColumnLong("Code_epreuve");
    t->AddColumnChar("Categ");
    t->AddColumnChar("Sexe");
    t->AddColumnChar("Distance");
    for (int i = 1; i <= runs; ++i)
    {
        const auto name = [i](const char* base) { return wxString::Format("%s%d", base, i); };
        for (const char* time : {"Tps_chrono", "Tps", "Diff_chrono", "Diff", "Tps_penalite", "Tps_bonus"})
            t->AddColumnChrono(name(time));
        for (const char* rank : {"Clt_chrono", "Cltc_chrono", "Clt", "Cltc", "Clte"})
            t->AddColumnRanking(name(rank));
        t->AddColumnDouble(name("Pts"));
        t->AddColumnDouble(name("PtsClt"));
        t->AddColumnChar(name("Medaille"));
        t->AddColumnChar(name("Penalite"));
        t->AddColumnLong(wxString::Format("Pena_total_%d", i));
        for (int s = 1; s <= 4; ++s)
            t->AddColumnLong(wxString::Format("Pena%d_%d", s, i));
        for (int k = 1; k <= inters; ++k)
        {
            const auto inter = [i, k](const char* base) { return wxString::Format("%s%d_inter%d", base, i, k); };
            for (const char* time : {"Tps_chrono", "Tps", "Diff", "Tps_cumul", "Diff_cumul"})
                t->AddColumnChrono(inter(time));
            for (const char* rank : {"Clt", "Cltc", "Clt_cumul", "Cltc_cumul"})
                t->AddColumnRanking(inter(rank));
        }
    }
    for (const char* time : {"Tps_chrono", "Tps", "Diff_chrono", "Diff", "Tps_best"})
        t->AddColumnChrono(time);
    for (const char* rank : {"Clt_chrono", "Cltc_chrono", "Clt", "Cltc", "Clte", "Clt_best", "Cltc_best"})
        t->AddColumnRanking(rank);
    return t;
}

// One row: its code, category group and race; every other cell null.
inline int AddRow(sqlTable& t, const wxString& code, const wxString& categ = "U12", const wxString& sexe = "F",
                  int race = 1, const wxString& distance = wxString(), int event = 1)
{
    const int r = t.AddRow();
    for (int c = 0; c < t.GetNbColumns(); ++c)
        t.SetCellNull(c, r);
    t.SetCellIntByName("Code_evenement", r, event);
    t.SetCellByName("Code_coureur", r, code);
    t.SetCellIntByName("Code_epreuve", r, race);
    t.SetCellByName("Categ", r, categ);
    t.SetCellByName("Sexe", r, sexe);
    if (!distance.empty())
        t.SetCellByName("Distance", r, distance);
    return r;
}

// Sets a cell by name: kNull makes it null.
inline void Set(sqlTable& t, int row, const wxString& column, int value)
{
    if (value == kNull)
        t.SetCellNullByName(column, row);
    else
        t.SetCellIntByName(column, row, value);
}

// The row of a competitor code; -1 when none.
inline int RowOf(const sqlTable& t, const wxString& code)
{
    const int column = t.GetIndexColumn("Code_coureur");
    for (int r = 0; r < t.GetNbRows(); ++r)
        if (t.GetCell(column, r) == code)
            return r;
    return -1;
}

// A cell as an integer text, "-" when null.
inline wxString IntText(const sqlTable& t, int column, int row)
{
    if (column < 0 || t.IsCellNull(column, row))
        return "-";
    return wxString::Format("%d", t.GetCellInt(column, row, 0));
}

// The column's cells by competitor code: "A:1 B:1 C:3 D:-" in code order.
inline std::string ByCode(const sqlTable& t, const wxString& column)
{
    const int c = t.GetIndexColumn(column);
    const int code = t.GetIndexColumn("Code_coureur");
    std::map<wxString, wxString> cells;
    for (int r = 0; r < t.GetNbRows(); ++r)
        cells[t.GetCell(code, r)] = IntText(t, c, r);
    wxString out;
    for (const auto& [key, value] : cells)
        out += (out.empty() ? "" : " ") + key + ":" + value;
    return out.ToStdString();
}

// The cells of one competitor in the columns ("Tps1,Clt1"): "50000/1".
inline std::string Of(const sqlTable& t, const wxString& code, const wxString& columns)
{
    const int r = RowOf(t, code);
    wxString out;
    for (const wxString& name : wxSplit(columns, ','))
        out += (out.empty() ? "" : "/") + (r < 0 ? wxString("?") : IntText(t, t.GetIndexColumn(name), r));
    return out.ToStdString();
}
} // namespace rankingTest
