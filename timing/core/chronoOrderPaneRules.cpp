#include "chronoOrderPaneRules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "advString.h"
#include "advTools.h"
#include "chronoClock.h"
#include "chronoNotify.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "sqlTable.h"

namespace chronoOrderPaneRules
{
namespace
{
constexpr int32_t kDay = 86'400'000;

// A time cell: -1 (none) is kept as null.
void SetTimeCell(sqlTable& table, const wxString& column, int row, int32_t value)
{
    const int index = table.GetIndexColumn(column);
    if (index < 0)
        return;
    if (value == -1)
        table.SetCellNull(index, row);
    else
        table.SetCellInt(index, row, value);
}

// A rank cell: 0 (unranked) is kept as null.
void SetRankCell(sqlTable& table, const wxString& column, int row, int32_t value)
{
    const int index = table.GetIndexColumn(column);
    if (index < 0)
        return;
    if (value <= 0)
        table.SetCellNull(index, row);
    else
        table.SetCellInt(index, row, value);
}

void SetDiffCell(sqlTable& table, const wxString& column, int row, const std::optional<int32_t>& value)
{
    const int index = table.GetIndexColumn(column);
    if (index < 0)
        return;
    if (value)
        table.SetCellInt(index, row, *value);
    else
        table.SetCellNull(index, row);
}
} // namespace

const wxString kFinishFilter{"if (Heure_depart_reelle ~= nil and Heure_depart_reelle < 0) or (Heure_arrivee_reelle ~= "
                             "nil) then return true else return false end "};
const wxString kStartFilter{"if (Heure_depart_reelle == nil or Heure_depart_reelle == -1) and (Heure_arrivee_reelle "
                            "== nil or Heure_arrivee_reelle < 0) then return true else return false end "};
const wxString kInRaceFilter{"if Heure_depart_reelle ~= nil and Heure_depart_reelle >= 0 and Heure_arrivee_reelle == "
                             "nil then return true else return false end "};
const wxString kFinishOrder{"Heure_arrivee_reelle Desc, Heure_depart_reelle Desc, Dossard"};
const wxString kInRaceOrder{"Heure_depart_reelle Desc"};

namespace
{
// The order's comparison of two rows of a table: whether row x goes after row y.
struct RowsAfter
{
    sqlTable& table;
    sqlIndexArray columns, ascending, nullOk;
    RowsAfter(sqlTable& t, const wxString& order) : table(t) { table.ParseOrder(order, columns, ascending, nullOk); }
    bool operator()(int x, int y) const { return table.CompareRows(x, y, columns, ascending, true) > 0; }
};

// The place of row `from`, which goes after row from + 1, among the sorted
// rows after it: before the first one it does not go after.
int PlaceDown(const RowsAfter& after, int from, int rows)
{
    int low = from + 1, high = rows;
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (after(from, middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low - 1;
}

// The place of row `from`, which row `last` (its place or higher) goes
// after, among the sorted rows 0 to `last`: before the first one that goes
// after it.
int PlaceUp(const RowsAfter& after, int from, int last)
{
    int low = 0, high = last;
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (after(middle, from))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

void MoveRow(sqlTable& table, int from, int to)
{
    for (int j = from; j < to; ++j)
        table.SwapRows(j, j + 1);
    for (int j = from; j > to; --j)
        table.SwapRows(j - 1, j);
}
} // namespace

int Reorder(sqlTable& table, const wxString& order, int changed)
{
    const RowsAfter after(table, order);
    const int rows = table.GetNbRows();
    if (after.columns.empty() || rows < 2)
        return 0;
    if (changed >= 0 && changed < rows)
    {
        // The other rows are in order: the changed one goes down or up to
        // its place, as the pass below would move it.
        int to = changed;
        if (changed + 1 < rows && after(changed, changed + 1))
            to = PlaceDown(after, changed, rows);
        else if (changed > 0 && after(changed - 1, changed))
            to = PlaceUp(after, changed, changed - 1);
        MoveRow(table, changed, to);
        return std::abs(to - changed);
    }
    // More moves than a few per row: a whole sort is cheaper.
    const int64_t budget = 8 * static_cast<int64_t>(rows);
    int64_t moved = 0;
    // Rows before `i` are in order. Where row i - 1 goes after row i, one
    // of the two is out of place: row i - 1 when row i still follows the
    // row before it (it moved down: it goes down to its place among the
    // rows after it), else row i (it moved up: it goes up to its place among
    // the rows before it). Places are found by halves.
    int i = 1;
    while (i < rows)
    {
        if (!after(i - 1, i))
        {
            ++i;
            continue;
        }
        int from, to;
        if (i == 1 || !after(i - 2, i))
        {
            from = i - 1;
            to = PlaceDown(after, from, rows);
        }
        else
        {
            from = i;
            to = PlaceUp(after, from, i - 1);
            ++i;
        }
        moved += std::abs(to - from);
        if (moved > budget)
        {
            table.OrderBy(order);
            return static_cast<int>(std::min<int64_t>(moved, INT32_MAX));
        }
        MoveRow(table, from, to);
    }
    return static_cast<int>(moved);
}

wxString GridKey(const wxString& paneClass, const wxString& keyContext, bool training, bool trace)
{
    return "/" + paneClass + keyContext + (trace ? "_TRACE" : "") + (training ? "_training" : "");
}

wxString FinishColumns(const wxString& std, const wxString& ranking)
{
    return std + "," + ranking + ", Heure_arrivee_reelle";
}

wxString StartColumns(const wxString& start, const wxString& std)
{
    wxString columns = start;
    if (!std.empty())
        columns += (columns.empty() ? "" : ",") + std;
    return columns;
}

wxString InRaceColumns(const wxString& std, int run, int nbPena, const wxString& inrace)
{
    wxString columns = std;
    if (nbPena != 0)
        columns += ",Tps_tournant_chrono, Pena_total_" + advString::FromInt(run) + ", Tps_tournant";
    else
        columns += ",Tps_tournant";
    if (!inrace.empty())
        columns += "," + inrace;
    return columns;
}

wxString RankingColumns(const wxString& std, const wxString& ranking)
{
    return std + "," + ranking;
}

wxString CountText(const wxString& caption, int count)
{
    return caption + " [" + advString::FromInt(count) + "]";
}

int FillArrivalFromStart(sqlTable& table)
{
    const int arrival = table.GetIndexColumn("Heure_arrivee_reelle");
    const int start = table.GetIndexColumn("Heure_depart_reelle");
    if (arrival < 0 || start < 0)
        return 0;
    int changed = 0;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        const int32_t finish = table.IsCellNull(arrival, r) ? -1 : table.GetCellInt(arrival, r, -1);
        const int32_t begun = table.IsCellNull(start, r) ? -1 : table.GetCellInt(start, r, -1);
        if (finish <= -1 && begun >= 0)
        {
            table.SetCellInt(arrival, r, begun);
            ++changed;
        }
    }
    return changed;
}

int32_t ArrivalNow(int32_t offset)
{
    return chronoClock::DeviceNow(offset);
}

bool WriteFinishCells(sqlTable& table, int row, const chronoBibTime& time)
{
    if (!advTools::Assert(row >= 0 && row < table.GetNbRows()))
        return false;
    const wxString r = advString::FromInt(time.codeManche > 0 ? time.codeManche : 1);
    SetTimeCell(table, L"Tps_chrono" + r, row, time.timeChrono);
    SetTimeCell(table, L"Tps" + r, row, time.time);
    SetRankCell(table, L"Clt_chrono" + r, row, time.rankChrono);
    SetRankCell(table, L"Clt" + r, row, time.rank);
    SetRankCell(table, L"Cltc" + r, row, time.rankCateg);
    SetDiffCell(table, L"Diff" + r, row, time.diff);
    if (time.nbManche > 1)
    {
        SetTimeCell(table, L"Tps", row, time.totalTime);
        SetRankCell(table, L"Clt", row, time.totalRank);
        SetRankCell(table, L"Cltc", row, time.totalRankCateg);
        SetDiffCell(table, L"Diff", row, time.totalDiff);
    }
    return true;
}

wxString LapLine(int bib, int lap, int passage, const wxString& formattedTime)
{
    wxString line = advString::FromInt(bib) + (lap > 0 ? advTools::GetColumnLetters(lap) : wxString()) + " : " +
                    formattedTime + " - Lap " + advString::FromInt(lap);
    if (passage != chronoNotify::PASSAGE_FINISH)
        line += " - Inter " + advString::FromInt(passage);
    return line;
}

int32_t RunningTime(int32_t now, int32_t start)
{
    int64_t d = static_cast<int64_t>(now) - start;
    if (d < 0)
        d += kDay;
    const int32_t tenths = static_cast<int32_t>(d - d % 100);
    return tenths == 0 ? 1 : tenths;
}

Running Classify(int32_t running, int32_t maxTime)
{
    if (running <= 1)
        return Running::Started;
    if (maxTime > 0 && running > maxTime)
        return Running::OverMax;
    return Running::Listed;
}

bool DnfRequests::ShouldAsk(const sqlRow* row, int32_t start)
{
    const auto found = m_asked.find(row);
    if (found != m_asked.end() && found->second == start)
        return false;
    m_asked[row] = start;
    return true;
}

void WriteOnCourse(luaTable& record, int32_t clock, sqlTable* onCourse)
{
    record.SetString("key", chronoNotify::ON_COURSE);
    record.SetInt("clock", clock - clock % 100);
    // An array of {bib, time}: what live-results clients read. Every table
    // is a view on the record's stack, taken off again (a pinned handle per
    // row would cost ten times the row).
    luaStackGuard guard(&record);
    luaTable rows = record.GetTable("table", true);
    const int bib = onCourse ? onCourse->GetIndexColumn("bib") : -1;
    const int time = onCourse ? onCourse->GetIndexColumn("time") : -1;
    const luaKey bibKey("bib");
    const luaKey timeKey("time");
    for (int r = 0; bib >= 0 && time >= 0 && r < onCourse->GetNbRows(); ++r)
    {
        luaStackGuard item(rows.GetState());
        luaTable row = rows.InsertTable();
        row.SetString(bibKey, onCourse->GetCell(bib, r));
        row.SetInt(timeKey, onCourse->GetCellInt(time, r, 0));
    }
}

FollowRows Follow(int index, int rows, int offset)
{
    FollowRows follow;
    follow.first = index > offset ? index - offset : 0;
    follow.second = index < rows - offset - 1 ? index + offset : rows - 1;
    return follow;
}

double ReadNote(const wxString& text)
{
    if (text.Strip(wxString::both).empty())
        return -1.0;
    return advTools::ToDouble(text.Strip(wxString::both), 0.0);
}

bool SetNoteSaut(sqlTable& table, int row, int run, int runs, double note)
{
    sqlRow* target = table.GetRow(row);
    const wxString noteColumn = "Note" + advString::FromInt(run);
    const int noteIndex = table.GetIndexColumn(noteColumn);
    if (!target || noteIndex < 0)
        return false;
    const double old = table.IsCellNull(noteIndex, row) ? -1.0 : table.GetCellDouble(noteIndex, row, -1.0);
    if (old == note)
        return false;
    if (note <= -1.0)
        table.SetCellNull(noteIndex, row);
    else
        table.SetCellDouble(noteIndex, row, note);
    if (table.GetIndexColumn("Clt" + advString::FromInt(run)) >= 0)
        table.UpdateRankDoubleByName(target, noteColumn, "Clt" + advString::FromInt(run), old, note);
    const int points = table.GetIndexColumn("Pts");
    if (points < 0)
        return true;
    const double oldPoints = table.IsCellNull(points, row) ? -1.0 : table.GetCellDouble(points, row, -1.0);
    double sum = -1.0;
    for (int r = 1; r <= std::max(runs, run); ++r)
    {
        const int index = table.GetIndexColumn("Note" + advString::FromInt(r));
        if (index < 0 || table.IsCellNull(index, row))
            continue;
        const double value = table.GetCellDouble(index, row, -1.0);
        if (value > -1.0)
            sum = (sum < 0 ? 0.0 : sum) + value;
    }
    if (sum <= -1.0)
        table.SetCellNull(points, row);
    else
        table.SetCellDouble(points, row, sum);
    if (table.GetIndexColumn("Clt") >= 0)
        table.UpdateRankDoubleByName(target, "Pts", "Clt", oldPoints, sum);
    return true;
}

bool IsBoldColumn(const wxString& column, bool penalties)
{
    // Asked for every cell painted: the names are made once.
    static const wxString time = "Tps", rank = "Clt", penalty = "Pena";
    return column.StartsWith(time) || column.StartsWith(rank) || IsBibColumn(column) ||
           (penalties && column.StartsWith(penalty));
}

bool IsBibColumn(const wxString& column)
{
    static const wxString bib = "Dossard";
    return column == bib;
}

bool IsRunningColumn(const wxString& column)
{
    static const wxString running = "Tps_tournant";
    return column.StartsWith(running);
}

bool IsNoTimeText(const wxString& text)
{
    // Asked for every cell painted: the text is made once.
    static const wxString noTime = "Nt";
    return text.length() == noTime.length() && text.CmpNoCase(noTime) == 0;
}
} // namespace chronoOrderPaneRules
