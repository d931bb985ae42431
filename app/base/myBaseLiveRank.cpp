// The live rank update of a ranking table: one row's new raw run time, run
// time or intermediate time written and every rank that depends on it moved
// through sqlTable's indexed incremental ranking (UpdateRankTime), with the
// column indexes and race settings kept between impulses (myBaseLiveRank).
#include "myBaseLiveRank.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "advTools.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlField.h"
#include "sqlTable.h"

// ================================================================ the kept columns

myBaseLiveRank::Table::Table(const sqlTable& table) : m_table(&table), m_columns(table.GetNbColumns())
{
    // A group column the table lacks is left out, so the category group is made of those present:
    // with Categ and Sexe alone, the category ranks are moved within pairs of these two.
    for (const wchar_t* name : {L"Categ", L"Sexe", L"Distance"})
    {
        const int column = Resolve(name);
        if (column >= 0)
            category.push_back(column);
    }
    const int code = Resolve(L"Code_epreuve");
    if (code >= 0)
        race.push_back(code);
    // A set named without its race rank column gets -1 there, through the empty default name, and
    // Impulse::Move skips that rank.
    chronoTotal = Resolve(L"Tps_chrono", L"Clt_chrono", L"Cltc_chrono");
    total = Resolve(L"Tps", L"Clt", L"Cltc", L"Clte");
    best = Resolve(L"Tps_best", L"Clt_best", L"Cltc_best");
}

// Found columns are recorded in m_kept for Matches to compare later. A missing one gives -1 and
// leaves no record: if it is added afterwards, the changed column count is what makes the entry
// stale.
int myBaseLiveRank::Table::Resolve(const wxString& name)
{
    if (name.empty())
        return -1;
    const int column = m_table->GetIndexColumn(name);
    if (column >= 0)
        m_kept.push_back(Kept{column, m_table->GetColumn(column), name});
    return column;
}

myBaseLiveRank::Ranked myBaseLiveRank::Table::Resolve(const wxString& time, const wxString& overall,
                                                      const wxString& category, const wxString& race)
{
    return Ranked{Resolve(time), Resolve(overall), Resolve(category), Resolve(race)};
}

// The address alone proves nothing, since a new table can take the place of a freed one; hence the
// count, then field and name at each kept index. The count is compared first so that the kept
// indexes are still in range. The kept field pointer is compared but not dereferenced, as its
// field may be gone.
bool myBaseLiveRank::Table::Matches(const sqlTable& table) const
{
    if (&table != m_table || table.GetNbColumns() != m_columns)
        return false;
    for (const Kept& kept : m_kept)
    {
        const sqlField* field = table.GetColumn(kept.index);
        if (field != kept.field || field->GetName() != kept.name)
            return false;
    }
    return true;
}

// Runs count from 1 and are resolved in order up to the one asked: asking for run 3 on a fresh
// entry resolves 1, 2 and 3. The callers check the range first, because 0 would index before the
// start and a huge number would resolve that many columns. Each Run sits behind its own pointer,
// so a reference to it stays valid when m_runs grows; SetTpsChronoManche relies on this while
// Sources asks for further runs.
myBaseLiveRank::Run& myBaseLiveRank::Table::GetRun(int run)
{
    while (m_runs.size() < static_cast<size_t>(run))
    {
        const int r = static_cast<int>(m_runs.size()) + 1;
        const auto name = [r](const char* base) { return wxString::Format("%s%d", base, r); };
        auto entry = std::make_unique<Run>();
        entry->number = r;
        entry->chrono = Resolve(name("Tps_chrono"), name("Clt_chrono"), name("Cltc_chrono"));
        entry->time = Resolve(name("Tps"), name("Clt"), name("Cltc"), name("Clte"));
        entry->penalties = std::make_unique<myBasePenaltyColumns>(*m_table, r);
        m_runs.push_back(std::move(entry));
    }
    return *m_runs[static_cast<size_t>(run - 1)];
}

// Filled in order like GetRun, but the intermediates are held by value: a later call that
// lengthens the list of the same run may move them, so use the reference before asking for a
// higher intermediate.
const myBaseLiveRank::Ranked& myBaseLiveRank::Table::GetInter(int run, int inter)
{
    Run& entry = GetRun(run);
    while (entry.inters.size() < static_cast<size_t>(inter))
    {
        const int k = static_cast<int>(entry.inters.size()) + 1;
        const auto name = [run, k](const char* base) { return wxString::Format("%s%d_inter%d", base, run, k); };
        entry.inters.push_back(Resolve(name("Tps"), name("Clt"), name("Cltc")));
    }
    return entry.inters[static_cast<size_t>(inter - 1)];
}

// One array is kept for each kind, raw times and run times, and refilled when the number of runs
// differs from the last call. A missing column stays in it as -1, so the completeness test is made
// on each call and not just after a refill.
const sqlIndexArray* myBaseLiveRank::Table::Sources(int runs, bool chrono)
{
    const size_t kind = chrono ? 0 : 1;
    sqlIndexArray& sources = m_sources[kind];
    if (m_sourceRuns[kind] != runs)
    {
        sources.clear();
        for (int r = 1; r <= runs; ++r)
            sources.push_back(chrono ? GetRun(r).chrono.time : GetRun(r).time.time);
        m_sourceRuns[kind] = runs;
    }
    const bool complete = std::none_of(sources.begin(), sources.end(), [](int column) { return column < 0; });
    return advTools::Assert(complete) ? &sources : nullptr;
}

// Entries are ordered by last use and the last one is dropped when a fifth table comes. With A, B,
// C kept and C asked, the order becomes C, A, B. Only the pointers move, so a Table reference
// lasts until its entry is dropped, rebuilt or cleared.
myBaseLiveRank::Table& myBaseLiveRank::Of(sqlTable& table)
{
    const auto found =
        std::find_if(m_tables.begin(), m_tables.end(), [&table](const auto& entry) { return entry->Of() == &table; });
    if (found != m_tables.end())
    {
        // A stale entry is replaced as a whole: its runs, intermediates and source arrays hold
        // indexes of the old columns too.
        if (!(*found)->Matches(table))
            *found = std::make_unique<Table>(table);
        // The most recent first.
        std::rotate(m_tables.begin(), found, found + 1);
        return *m_tables.front();
    }
    if (m_tables.size() >= kTables)
        m_tables.pop_back();
    m_tables.insert(m_tables.begin(), std::make_unique<Table>(table));
    return *m_tables.front();
}

myBaseRaceSettings& myBaseLiveRank::Settings(sqlEngine* engine)
{
    if (!m_settings || m_settingsEngine != engine)
    {
        m_settings = std::make_unique<myBaseRaceSettings>(engine);
        m_settingsEngine = engine;
    }
    return *m_settings;
}

// The penalty code writes its result into the run time cell, so the cell serves as a scratch
// place: saved, overwritten, read, restored. The null state is saved apart because a null cell
// reads as -1 here, and writing -1 back would turn a null into a value.
int32_t myBaseLiveRank::PenalisedTime(sqlTable& table, int row, const wxString& activity, Run& run, sqlEngine* engine)
{
    const int column = run.time.time;
    const bool wasNull = table.IsCellNull(column, row);
    const int32_t previous = table.GetCellInt(column, row, -1);
    run.penalties->Apply(table, row, activity, run.number, Settings(engine));
    const int32_t penalised = table.GetCellInt(column, row, -1);
    if (wasNull)
        table.SetCellNull(column, row);
    else
        table.SetCellInt(column, row, previous);
    return penalised;
}

// References obtained from Of or Settings end here; the next impulse resolves its columns and
// settings afresh.
void myBaseLiveRank::Clear()
{
    m_tables.clear();
    m_settings.reset();
    m_settingsEngine = nullptr;
}

// Defined in this unit because delete needs the complete class, which it includes.
void myBase::LiveRankDeleter::operator()(myBaseLiveRank* cache) const
{
    delete cache;
}

myBaseLiveRank& myBase::LiveRank()
{
    if (!m_liveRank)
        m_liveRank.reset(new myBaseLiveRank());
    return *m_liveRank;
}

// Empties the cache without creating one when no impulse has come yet.
void myBase::ClearLiveRankCache()
{
    if (m_liveRank)
        m_liveRank->Clear();
}

// ================================================================ moving ranks

namespace
{
using Ranked = myBaseLiveRank::Ranked;

// More runs or intermediates than this are a wrong record, not a race: they
// would make the cache resolve that many columns.
constexpr int kMaxNumber = 99;

// The checks every update makes: a table, one of its rows, a run of 1 or more.
bool ValidUpdate(const sqlTable* table, int row, int run)
{
    return advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows() && run >= 1 && run <= kMaxNumber);
}

int32_t Cell(const sqlTable& table, const sqlRow* row, int column)
{
    return column >= 0 ? table.GetRowCellInt(row, column, -1) : -1;
}

// One impulse on one row: its ranks moved column after column through the
// table's rank index (sqlTable::UpdateRankTime), which keeps each time
// column's ranked rows sorted within their groups between impulses.
class Impulse
{
public:
    // `index` is the row's index when the totals are recomputed, else -1.
    Impulse(sqlTable& table, sqlRow* row, int index, myBaseLiveRank::Table& columns)
        : table(table), index(index), row(row), columns(columns)
    {
    }

    // The row's ranks of one time column moved from the old time to the new
    // one (a value that is no time, 1 ms included, leaves the row unranked
    // and takes no place from the others), and the new time written.
    void Move(const Ranked& ranked, int32_t oldTime, int32_t newTime)
    {
        if (ranked.time < 0)
            return;
        // The rank index receives 0 for a value that is no time, while the cell further down gets
        // newTime as it came. From 61230 to a value IsTime refuses, the index is told 61230 to 0
        // and the column keeps the refused value.
        const int32_t from = sqlChrono::IsTime(oldTime) ? oldTime : 0;
        const int32_t to = sqlChrono::IsTime(newTime) ? newTime : 0;
        if (ranked.overall >= 0)
            table.UpdateRankTime(row, ranked.time, ranked.overall, from, to);
        if (ranked.category >= 0)
            table.UpdateRankTime(row, ranked.time, ranked.category, from, to, columns.category);
        if (ranked.race >= 0)
            table.UpdateRankTime(row, ranked.time, ranked.race, from, to, columns.race);
        table.SetRowCellInt(row, ranked.time, newTime);
    }
    int32_t Cell(int column) const { return ::Cell(table, row, column); }

    sqlTable& table;
    const int index;
    sqlRow* const row;
    myBaseLiveRank::Table& columns;
};

// SetTpsManche on resolved columns.
bool MoveRunTime(Impulse& impulse, int32_t time, int run, int runs)
{
    myBaseLiveRank::Table& columns = impulse.columns;
    const Ranked& runTime = columns.GetRun(run).time;
    if (!advTools::Assert(runTime.time >= 0))
        return false;
    const int32_t old = impulse.Cell(runTime.time);
    // An unchanged time ends the update before any rank is touched; the answer false therefore
    // also means that there was nothing to do.
    if (time == old)
        return false;
    // Both totals are read before anything is written: ComputeTotalTimeRow overwrites the total's
    // cell, and the old value would be lost as the starting point of the rank move.
    const int32_t oldTotal = impulse.Cell(columns.total.time);
    const int32_t oldBest = impulse.Cell(columns.best.time);
    // The run time must be in its cell before the totals, which are computed from the cells of the
    // run columns. With runs of 60000 and 62000 and the second becoming 61000, the total is moved
    // from 122000 to 121000.
    impulse.Move(runTime, old, time);
    // Without a usable number of runs the run's own ranks have still moved, so the answer is true
    // and the totals keep their values.
    if (runs < 1 || !advTools::Assert(runs <= kMaxNumber))
        return true;
    const sqlIndexArray* sources = columns.Sources(runs, false);
    if (!sources)
        return true;
    if (columns.total.time >= 0)
    {
        // The new total is written by the computation and read back from the cell, whereas the
        // best run below is returned and written by Move.
        impulse.table.ComputeTotalTimeRow(impulse.index, columns.total.time, *sources);
        impulse.Move(columns.total, oldTotal, impulse.Cell(columns.total.time));
    }
    if (columns.best.time >= 0)
        impulse.Move(columns.best, oldBest, myBaseBestRun(impulse.table, impulse.index, *sources));
    return true;
}
} // namespace

// ================================================================ the updates

bool myBase::SetTpsManche(sqlTable* table, int row, int32_t time, int run, int runs)
{
    if (!ValidUpdate(table, row, run))
        return false;
    Impulse impulse(*table, table->GetRow(row), row, LiveRank().Of(*table));
    return MoveRunTime(impulse, time, run, runs);
}

// A record without the run fields stands for run 1 of 1.
bool myBase::SetTpsMancheParams(sqlTable* table, int row, int32_t time, luaTable& record)
{
    return SetTpsManche(table, row, time, record.GetInt("code_manche", 1), record.GetInt("nb_manche", 1));
}

// The raw time and its total are moved first, then the run time is recomputed with penalties and
// goes through MoveRunTime with its own totals. Both the raw and the penalised column of the run
// must exist, or nothing is written.
bool myBase::SetTpsChronoManche(sqlTable* table, int row, int32_t time, const wxString& activity, int run, int runs)
{
    if (!ValidUpdate(table, row, run))
        return false;
    myBaseLiveRank& live = LiveRank();
    myBaseLiveRank::Table& columns = live.Of(*table);
    myBaseLiveRank::Run& entry = columns.GetRun(run);
    if (!advTools::Assert(entry.chrono.time >= 0 && entry.time.time >= 0))
        return false;
    Impulse impulse(*table, table->GetRow(row), row, columns);
    const int32_t old = impulse.Cell(entry.chrono.time);
    if (time == old)
        return false;
    const int32_t oldTotal = impulse.Cell(columns.chronoTotal.time);
    impulse.Move(entry.chrono, old, time);
    if (runs > 0 && runs <= kMaxNumber && columns.chronoTotal.time >= 0)
        if (const sqlIndexArray* sources = columns.Sources(runs, true))
        {
            table->ComputeTotalTimeRow(row, columns.chronoTotal.time, *sources);
            impulse.Move(columns.chronoTotal, oldTotal, impulse.Cell(columns.chronoTotal.time));
        }

    // Must follow the move of the raw time, since the penalised time is worked out from the raw
    // time now in the cell.
    const int32_t penalised = live.PenalisedTime(*table, row, activity, entry, m_engine);
    return MoveRunTime(impulse, penalised, run, runs);
}

bool myBase::SetTpsChronoMancheParams(sqlTable* table, int row, int32_t time, luaTable& record)
{
    return SetTpsChronoManche(table, row, time, record.GetString("code_activite"), record.GetInt("code_manche", 1),
                              record.GetInt("nb_manche", 1));
}

// Works on the row itself, without its index: an intermediate enters no total, so Impulse gets -1
// and only the ranks of this one column move.
bool myBase::SetTpsInter(sqlTable* table, sqlRow* row, int32_t time, int run, int inter)
{
    if (!advTools::Assert(table != nullptr && row != nullptr && run >= 1 && run <= kMaxNumber && inter >= 1 &&
                          inter <= kMaxNumber))
        return false;
    myBaseLiveRank::Table& columns = LiveRank().Of(*table);
    const Ranked& at = columns.GetInter(run, inter);
    if (!advTools::Assert(at.time >= 0))
        return false;
    Impulse impulse(*table, row, -1, columns);
    const int32_t old = impulse.Cell(at.time);
    if (time == old)
        return false;
    impulse.Move(at, old, time);
    return true;
}

// A missing table asserts, while a row out of range is just answered with false.
bool myBase::SetTpsInterByIndex(sqlTable* table, int row, int32_t time, int run, int inter)
{
    if (!advTools::Assert(table != nullptr) || row < 0 || row >= table->GetNbRows())
        return false;
    return SetTpsInter(table, table->GetRow(row), time, run, inter);
}

// The intermediate has no default and must be given in the record, unlike the run, which falls
// back to 1.
bool myBase::SetTpsInterParams(sqlTable* table, sqlRow* row, int32_t time, luaTable& record)
{
    const int inter = record.GetInt("passage", -1);
    if (!advTools::Assert(inter > 0))
        return false;
    return SetTpsInter(table, row, time, record.GetInt("code_manche", 1), inter);
}
