// Ranks, differences, totals, best runs and cumulated intermediate times of
// a ranking table, the ranks of ski jumping and points by place.
//
// Every rank goes through sqlTable's ranking and every difference through
// its best-row and difference operations: this unit only says which columns
// are ranked or measured against which, in which groups. Column names are
// resolved once per rank or difference column, never per row.
#include <initializer_list>
#include <map>
#include <vector>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseLiveRank.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace
{
wxString RunColumn(const char* base, int run)
{
    return wxString::Format("%s%d", base, run);
}

wxString InterColumn(const char* base, int run, int inter)
{
    return wxString::Format("%s%d_inter%d", base, run, inter);
}

// The columns of the names, each missing one left out with an assertion.
sqlIndexArray PresentColumns(const sqlTable& table, std::initializer_list<const char*> names)
{
    sqlIndexArray columns;
    for (const char* name : names)
    {
        const int column = table.GetIndexColumn(name);
        if (advTools::Assert(column >= 0))
            columns.push_back(column);
    }
    return columns;
}

// The groups of the ranks: category ranks within "Categ, Sexe, Distance",
// race ranks within "Code_epreuve".
struct RankGroups
{
    explicit RankGroups(const sqlTable& table)
        : category(PresentColumns(table, {"Categ", "Sexe", "Distance"})), race(PresentColumns(table, {"Code_epreuve"}))
    {
    }
    sqlIndexArray category;
    sqlIndexArray race;
};

// Ranks `rank` by the key columns in their directions (1 ascending), within
// the groups; skipped with an assertion when a column is missing. Unranked
// rows (no time, a status, a null key) take no place from the others, even
// where the order sorts them first ("ok", 1 ms, before the times).
void RankOn(sqlTable& table, const wxString& rank, const std::vector<wxString>& keys, const sqlIndexArray& ascending,
            const sqlIndexArray& groups)
{
    const int rankColumn = table.GetIndexColumn(rank);
    sqlIndexArray keyColumns;
    for (const wxString& key : keys)
        keyColumns.push_back(table.GetIndexColumn(key));
    bool present = rankColumn >= 0;
    for (int column : keyColumns)
        present = present && column >= 0;
    if (!advTools::Assert(present))
        return;
    table.RankRowsInGroups(rankColumn, keyColumns, ascending, sqlIndexArray(keyColumns.size(), 0), groups, false);
}

// The overall rank, the category rank and, when `race` is not empty, the
// race rank of one time column.
void RankTime(sqlTable& table, const RankGroups& groups, const wxString& time, const wxString& overall,
              const wxString& category, const wxString& race = wxString())
{
    RankOn(table, overall, {time}, {1}, {});
    RankOn(table, category, {time}, {1}, groups.category);
    if (!race.empty())
        RankOn(table, race, {time}, {1}, groups.race);
}

// ---------------------------------------------------------------- differences

// The rows that share the best time of the column; none when no row has a
// time.
std::vector<const sqlRow*> Leaders(const sqlTable& table, int column)
{
    std::vector<const sqlRow*> leaders;
    int32_t best = 0;
    for (const sqlRow* row : table.GetMatrix()->GetRows())
    {
        const int32_t v = table.GetRowCellInt(row, column, -1);
        if (!sqlChrono::IsTime(v) || (!leaders.empty() && v > best))
            continue;
        if (leaders.empty() || v < best)
        {
            leaders.clear();
            best = v;
        }
        leaders.push_back(row);
    }
    return leaders;
}

// Of the leaders, the one with the best time in the column; when none has a
// time there, the first one, whose value then gives no difference. Ties on
// the leader's time thus never depend on the order of the rows.
const sqlRow* LeaderAt(const sqlTable& table, const std::vector<const sqlRow*>& leaders, int column)
{
    const sqlRow* chosen = leaders.empty() ? nullptr : leaders.front();
    bool timed = false;
    int32_t best = 0;
    for (const sqlRow* row : leaders)
    {
        const int32_t v = table.GetRowCellInt(row, column, -1);
        if (sqlChrono::IsTime(v) && (!timed || v < best))
        {
            chosen = row;
            timed = true;
            best = v;
        }
    }
    return chosen;
}

// The difference column `diff` of every row to the reference row's value of
// the time column (null without reference); skipped with an assertion when
// a column is missing.
void DiffTo(sqlTable& table, const wxString& time, const wxString& diff,
            const std::vector<const sqlRow*>* leaders = nullptr)
{
    const int timeColumn = table.GetIndexColumn(time);
    const int diffColumn = table.GetIndexColumn(diff);
    if (!advTools::Assert(timeColumn >= 0 && diffColumn >= 0))
        return;
    const sqlRow* reference =
        leaders ? LeaderAt(table, *leaders, timeColumn) : table.FindBestTimeRow(nullptr, timeColumn);
    table.ComputeDiffTimeAll(reference, timeColumn, diffColumn);
}

// Run `run`: raw and penalised times from their own best, the intermediates
// and cumulated intermediates from the run's leader.
void DiffRun(sqlTable& table, int run, int inters)
{
    DiffTo(table, RunColumn("Tps_chrono", run), RunColumn("Diff_chrono", run));
    DiffTo(table, RunColumn("Tps", run), RunColumn("Diff", run));
    const int time = table.GetIndexColumn(RunColumn("Tps", run));
    if (inters <= 0 || !advTools::Assert(time >= 0))
        return;
    const std::vector<const sqlRow*> leaders = Leaders(table, time);
    for (int k = 1; k <= inters; ++k)
    {
        DiffTo(table, InterColumn("Tps", run, k), InterColumn("Diff", run, k), &leaders);
        DiffTo(table, InterColumn("Tps_cumul", run, k), InterColumn("Diff_cumul", run, k), &leaders);
    }
}

void DiffTotals(sqlTable& table)
{
    DiffTo(table, "Tps_chrono", "Diff_chrono");
    DiffTo(table, "Tps", "Diff");
}

// ---------------------------------------------------------------- totals

// The rows a computation covers: one row, or every row for -1.
struct RowRange
{
    RowRange(const sqlTable& table, int row) : first(row < 0 ? 0 : row), end(row < 0 ? table.GetNbRows() : row + 1) {}
    int first, end;
};

// The index of a computed time column, added when missing.
int TimeTarget(sqlTable& table, const wxString& name)
{
    const int column = table.GetIndexColumn(name);
    return column >= 0 ? column : table.AddColumnChrono(name);
}

// base1..base<last> appended to the sources; false, with an assertion, when
// one is missing.
bool AppendRunColumns(const sqlTable& table, const char* base, int last, sqlIndexArray& sources)
{
    for (int i = 1; i <= last; ++i)
    {
        const int column = table.GetIndexColumn(RunColumn(base, i));
        if (!advTools::Assert(column >= 0))
            return false;
        sources.push_back(column);
    }
    return true;
}

// A total over runs 1..runs: the target column (added when missing) and the
// runs' columns; false when a run's column is missing.
bool TotalColumns(sqlTable& table, const char* target, const char* base, int runs, int& targetColumn,
                  sqlIndexArray& sources)
{
    if (!AppendRunColumns(table, base, runs, sources))
        return false;
    targetColumn = TimeTarget(table, target);
    return advTools::Assert(targetColumn >= 0);
}

// The total of one row (`row` >= 0) or of every row; 0 for no run.
void Total(sqlTable& table, int row, const char* target, const char* base, int runs)
{
    int targetColumn = -1;
    sqlIndexArray sources;
    if (!TotalColumns(table, target, base, runs, targetColumn, sources))
        return;
    const RowRange rows(table, row);
    for (int r = rows.first; r < rows.end; ++r)
    {
        if (sources.empty())
            table.SetCellInt(targetColumn, r, 0);
        else
            table.ComputeTotalTimeRow(r, targetColumn, sources);
    }
}

} // namespace

int32_t myBaseBestRun(const sqlTable& table, int row, const sqlIndexArray& runs)
{
    if (runs.empty())
        return -1;
    int32_t best = table.GetCellInt(runs[0], row, -1);
    for (size_t k = 1; k < runs.size(); ++k)
    {
        const int32_t v = table.GetCellInt(runs[k], row, -1);
        if (best == -1)
            best = v;
        else if (sqlChrono::IsTime(v) && (!sqlChrono::IsTime(best) || best > v))
            best = v;
    }
    return best;
}

namespace
{
void Best(sqlTable& table, int row, int runs)
{
    int target = -1;
    sqlIndexArray sources;
    if (!TotalColumns(table, "Tps_best", "Tps", runs, target, sources))
        return;
    const RowRange rows(table, row);
    for (int r = rows.first; r < rows.end; ++r)
        table.SetCellInt(target, r, myBaseBestRun(table, r, sources));
}

// Tps_cumul<run>_inter<inter> of one row or of every row: the raw times of
// the earlier runs, then the intermediate time.
void CumulInter(sqlTable& table, int row, int run, int inter)
{
    sqlIndexArray sources;
    if (!AppendRunColumns(table, "Tps_chrono", run - 1, sources))
        return;
    const int interColumn = table.GetIndexColumn(InterColumn("Tps", run, inter));
    if (!advTools::Assert(interColumn >= 0))
        return;
    sources.push_back(interColumn);
    const int target = TimeTarget(table, InterColumn("Tps_cumul", run, inter));
    if (!advTools::Assert(target >= 0))
        return;
    const RowRange rows(table, row);
    for (int r = rows.first; r < rows.end; ++r)
        table.ComputeTotalTimeRow(r, target, sources);
}

// A row form's checks: a table and one of its rows.
bool ValidRow(const sqlTable* table, int row)
{
    return advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows());
}

// The number of intermediates of a run of the event; none for no event.
int InterCount(myBase& base, int event, int run)
{
    return event < 0 ? 0 : base.GetNbTempsInter(event, run);
}
} // namespace

// ================================================================ ranks and differences

void myBase::CalculClassement(sqlTable* table, int runs)
{
    if (!advTools::Assert(table != nullptr) || table->GetNbRows() == 0)
        return;
    const int event = table->GetCellIntByName("Code_evenement", 0, -1);
    const RankGroups groups(*table);
    std::vector<int> inters;
    for (int i = 1; i <= runs; ++i)
    {
        RankTime(*table, groups, RunColumn("Tps_chrono", i), RunColumn("Clt_chrono", i), RunColumn("Cltc_chrono", i));
        RankTime(*table, groups, RunColumn("Tps", i), RunColumn("Clt", i), RunColumn("Cltc", i), RunColumn("Clte", i));
        inters.push_back(InterCount(*this, event, i));
        for (int k = 1; k <= inters.back(); ++k)
        {
            RankTime(*table, groups, InterColumn("Tps", i, k), InterColumn("Clt", i, k), InterColumn("Cltc", i, k));
            RankTime(*table, groups, InterColumn("Tps_cumul", i, k), InterColumn("Clt_cumul", i, k),
                     InterColumn("Cltc_cumul", i, k));
        }
    }
    RankTime(*table, groups, "Tps_chrono", "Clt_chrono", "Cltc_chrono");
    RankTime(*table, groups, "Tps", "Clt", "Cltc", "Clte");
    RankTime(*table, groups, "Tps_best", "Clt_best", "Cltc_best");

    for (int i = 1; i <= runs; ++i)
        DiffRun(*table, i, inters[static_cast<size_t>(i - 1)]);
    DiffTotals(*table);

    CalculMedaillesRuns(table, runs);
}

void myBase::CalculDiff(sqlTable* table, int runs)
{
    if (!advTools::Assert(table != nullptr) || table->GetNbRows() == 0)
        return;
    const int event = table->GetCellIntByName("Code_evenement", 0, -1);
    for (int i = 1; i <= runs; ++i)
        DiffRun(*table, i, InterCount(*this, event, i));
    DiffTotals(*table);
}

void myBase::CalculDiffManche(sqlTable* table, int run, int inters)
{
    if (!advTools::Assert(table != nullptr) || table->GetNbRows() == 0)
        return;
    DiffRun(*table, run, inters);
    DiffTotals(*table);
}

// ================================================================ totals, best run, intermediates

int myBase::CalculTpsTotal(sqlTable* table, int runs)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    Total(*table, -1, "Tps", "Tps", runs);
    return table->GetNbRows();
}

void myBase::CalculTpsTotalRow(sqlTable* table, int row, int runs)
{
    if (ValidRow(table, row))
        Total(*table, row, "Tps", "Tps", runs);
}

int myBase::CalculTpsChronoTotal(sqlTable* table, int runs)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    Total(*table, -1, "Tps_chrono", "Tps_chrono", runs);
    return table->GetNbRows();
}

void myBase::CalculTpsChronoTotalRow(sqlTable* table, int row, int runs)
{
    if (ValidRow(table, row))
        Total(*table, row, "Tps_chrono", "Tps_chrono", runs);
}

int myBase::CalculTpsBest(sqlTable* table, int runs)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    Best(*table, -1, runs);
    return table->GetNbRows();
}

void myBase::CalculTpsBestRow(sqlTable* table, int row, int runs)
{
    if (ValidRow(table, row))
        Best(*table, row, runs);
}

int myBase::CalculTpsCumulInter(sqlTable* table, int run, int inter)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    CumulInter(*table, -1, run, inter);
    return table->GetNbRows();
}

void myBase::CalculTpsCumulInterRow(sqlTable* table, int row, int run, int inter)
{
    if (ValidRow(table, row))
        CumulInter(*table, row, run, inter);
}

int myBase::CopyTpsInter(sqlTable* table, int run, int inter)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    const int source = table->GetIndexColumn(InterColumn("Tps_chrono", run, inter));
    if (!advTools::Assert(source >= 0))
        return table->GetNbRows();
    const int target = TimeTarget(*table, InterColumn("Tps", run, inter));
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        const int32_t v = table->GetCellInt(source, r, -1);
        if (v != -1)
            table->SetCellInt(target, r, v);
    }
    return table->GetNbRows();
}

// ================================================================ ski jumping, points by place

void myBase::CalculClassementSaut(sqlTable* table, int runs)
{
    if (!advTools::Assert(table != nullptr))
        return;
    const sqlIndexArray category = PresentColumns(*table, {"Categ", "Sexe", "Distance"});
    for (int i = 1; i <= runs; ++i)
    {
        const std::vector<wxString> keys{RunColumn("Note_ordre", i), RunColumn("Note", i)};
        RankOn(*table, RunColumn("Clt", i), keys, {1, 0}, {});
        RankOn(*table, RunColumn("Cltc", i), keys, {1, 0}, category);
    }
    const std::vector<wxString> keys{"PtsClt", "Pts_ordre"};
    RankOn(*table, "Clt", keys, {0, 1}, {});
    RankOn(*table, "Cltc", keys, {0, 1}, category);
}

void myBase::CalculPointsPlace(sqlTable* table, int run, double basePoints, bool bySex, bool byCategory)
{
    if (!advTools::Assert(table != nullptr))
        return;
    const wxString suffix = run > 0 ? advString::FromInt(run) : wxString();
    const int time = table->GetIndexColumn("Tps" + suffix);
    const int points = table->GetIndexColumn("Pts" + suffix);
    const int categ = table->GetIndexColumn("Categ");
    const int sexe = table->GetIndexColumn("Sexe");
    if (!advTools::Assert(time >= 0 && points >= 0 && (!byCategory || categ >= 0) && (!bySex || sexe >= 0)))
        return;

    // The group ranks, or the overall rank when there are no groups.
    if (bySex || byCategory)
    {
        sqlIndexArray groups;
        if (byCategory)
            groups.push_back(categ);
        if (bySex)
            groups.push_back(sexe);
        RankOn(*table, "Cltc" + suffix, {"Tps" + suffix}, {1}, groups);
    }
    const int place = table->GetIndexColumn((bySex || byCategory ? "Cltc" : "Clt") + suffix);
    if (!advTools::Assert(place >= 0))
        return;

    const auto key = [&](int row) {
        wxString text = byCategory ? table->GetCell(categ, row) : wxString();
        if (bySex)
            text += (text.empty() ? "" : "-") + table->GetCell(sexe, row);
        return text;
    };
    const int32_t dns = sqlChrono::GetDns();
    const auto counted = [&](int row) {
        const int32_t v = table->GetCellInt(time, row, -1);
        return v != dns && v != -1;
    };
    std::map<wxString, int> competitors;
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        table->SetCellNull(points, r);
        if (counted(r))
            ++competitors[key(r)];
    }
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        if (!counted(r))
            continue;
        const int n = competitors[key(r)];
        const int rank = table->GetCellInt(place, r, 0);
        const double p = rank >= 1 ? rank : n;
        table->SetCellDouble(points, r, advTools::RoundHundredths(basePoints + 100.0 - p * 100.0 / n));
    }
}
