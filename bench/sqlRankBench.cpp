// Ranking and row filters at the size of a big race, each beside a floor:
// - RankGrouped: 2,000 competitors ranked by time in 20 categories
//   (SetRanking with a group), beside SQLite's RANK() OVER (PARTITION BY ...
//   ORDER BY ...) over the same rows in an in-memory database;
// - UpdateRankLong: one new time re-ranked in its category among 2,000 rows,
//   beside the same two passes over a plain array;
// - LuaFilter: a row filter over 20,000 rows (compiled once, one call per
//   row), beside the same selection written in C++.
// Besides the ratios, the absolute goals are printed at the end.
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchRatio.h"
#include "luaRowCondition.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"

namespace
{
constexpr int kCompetitors = 2000;
// About 100 competitors share a category, which sets how many ranks one new time can move.
constexpr int kCategories = 20;
constexpr int kPassages = 20000;

// Mean times of the last run of each benchmark, against their goals (ms).
struct Goal
{
    double goalMs = 0;
    double meanMs = 0;
};
class Goals
{
public:
    // Runs when the static g_goals is destroyed at program exit, after the benchmarks have
    // recorded their means. The map lists them in name order.
    ~Goals()
    {
        std::printf("\nAbsolute goals:\n");
        for (const auto& [name, goal] : m_goals)
            std::printf("  %-40s %9.4f ms  (goal <= %.3f ms: %s)\n", name.c_str(), goal.meanMs, goal.goalMs,
                        goal.meanMs <= goal.goalMs ? "met" : "NOT MET");
    }
    // The library may call a benchmark several times with growing iteration counts. Each call
    // overwrites the entry, so the short trial runs leave no trace.
    void Record(const std::string& name, double goalMs, double meanMs) { m_goals[name] = {goalMs, meanMs}; }

private:
    std::map<std::string, Goal> m_goals;
};
Goals g_goals;

// Times the loop of a benchmark: the mean per iteration in milliseconds.
class LoopTimer
{
public:
    // The clock starts here, so the timer has to be created after the table is built and right
    // before the loop.
    LoopTimer() : m_start(std::chrono::steady_clock::now()) {}
    double MeanMs(const benchmark::State& state) const
    {
        // Call this once the loop has ended: 250 ms over 1000 iterations gives 0.25. It is wall
        // time and would include paused stretches; the benchmarks that use it never pause. Zero
        // iterations give 0 instead of a division by zero.
        const std::chrono::duration<double, std::milli> total = std::chrono::steady_clock::now() - m_start;
        return state.iterations() ? total.count() / static_cast<double>(state.iterations()) : 0.0;
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

struct Competitor
{
    int bib;
    int category;
    int time;
};

// Times around a minute with ties, in random categories.
std::vector<Competitor> Field(int count)
{
    // The fixed seed gives the same field on each call, so both sides of a pair rank identical
    // competitors.
    std::mt19937 random(2024);
    std::vector<Competitor> field(static_cast<size_t>(count));
    // Braces evaluate from left to right: the first draw picks the category, the second the time.
    // Times run from 55,000 to 254,990 in steps of 10, coarse enough for ties. Swapping the two
    // draws would change the whole field.
    for (int i = 0; i < count; ++i)
        field[static_cast<size_t>(i)] = {i + 1, static_cast<int>(random() % kCategories),
                                         55000 + static_cast<int>(random() % 20000) * 10};
    return field;
}

wxString CategoryName(int category)
{
    // Two digits keep the names equally long: 3 becomes C03.
    return wxString::Format("C%02d", category);
}

// A results table: bib, name, category, sex, time, rank, and a few other
// columns as real results tables carry.
std::unique_ptr<sqlTable> ResultsTable(const std::vector<Competitor>& field)
{
    sqlRankingStatus::Load();
    auto t = std::make_unique<sqlTable>("Resultat");
    // The order here fixes the indexes 0 to 9 used in the loop below.
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Nom");
    t->AddColumnChar("Categ");
    t->AddColumnChar("Sexe");
    t->AddColumnChrono("Tps");
    t->AddColumnRanking("Clt");
    t->AddColumnChrono("Tps1");
    t->AddColumnChrono("Tps2");
    t->AddColumnDouble("Pts");
    t->AddColumnChar("Club");
    for (const Competitor& c : field)
    {
        const int r = t->AddRow();
        t->SetCellInt(0, r, c.bib);
        t->SetCell(1, r, wxString::Format("Concurrent %d", c.bib));
        t->SetCell(2, r, CategoryName(c.category));
        // Odd bibs are F, so half the rows pass the first test of the row filter.
        t->SetCell(3, r, c.bib % 2 ? "F" : "M");
        t->SetCellInt(4, r, c.time);
        // The rank starts out null, as in the SQLite table.
        t->SetCellNull(5, r);
        t->SetCellInt(6, r, c.time / 2);
        // The second part is the remainder, so the two always add up to the full time.
        t->SetCellInt(7, r, c.time - c.time / 2);
        t->SetCellDouble(8, r, c.time / 1000.0);
        t->SetCell(9, r, "Club");
    }
    return t;
}

// ---------------------------------------------------------------- full ranking

void RankGrouped_ours(benchmark::State& state)
{
    auto table = ResultsTable(Field(kCompetitors));
    LoopTimer timer;
    for (auto _ : state)
    {
        // From the second pass on this ranks a table that already has ranks; the times and
        // categories stay the same, so each pass has the same input.
        table->SetRanking("Clt", "Tps", "Categ");
        benchmark::ClobberMemory();
    }
    g_goals.Record("RankGrouped/ours", 1.0, timer.MeanMs(state));
}

void RankGrouped_ref(benchmark::State& state)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
    {
        state.SkipWithError("no in-memory database");
        return;
    }
    sqlite3_exec(db,
                 "CREATE TABLE Resultat (Dossard INTEGER, Nom TEXT, Categ TEXT, Sexe TEXT, Tps INTEGER, "
                 "Clt INTEGER, Tps1 INTEGER, Tps2 INTEGER, Pts REAL, Club TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Eight parameters for ten columns: the rank is NULL and the club a literal, so parameter 6 is
    // Tps1, the seventh column.
    sqlite3_prepare_v2(db, "INSERT INTO Resultat VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?, 'Club')", -1, &insert,
                       nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Competitor& c : Field(kCompetitors))
    {
        const std::string name = "Concurrent " + std::to_string(c.bib);
        const std::string category = std::string(CategoryName(c.category).utf8_str());
        sqlite3_bind_int(insert, 1, c.bib);
        // SQLITE_TRANSIENT makes SQLite copy the text, as these strings die at the end of each
        // pass; the sex is a literal and needs no copy.
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, c.bib % 2 ? "F" : "M", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 5, c.time);
        sqlite3_bind_int(insert, 6, c.time / 2);
        sqlite3_bind_int(insert, 7, c.time - c.time / 2);
        sqlite3_bind_double(insert, 8, c.time / 1000.0);
        sqlite3_step(insert);
        // A statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_stmt* rank = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Dossard, RANK() OVER (PARTITION BY Categ ORDER BY Tps) FROM Resultat", -1, &rank,
                       nullptr);
    for (auto _ : state)
    {
        int64_t sum = 0;
        // Stepping to the end makes SQLite rank all the rows. Equal times share a rank and leave a
        // gap: 55,000, 55,000, 55,010 give 1, 1, 3. The ranks are read and summed, not stored.
        while (sqlite3_step(rank) == SQLITE_ROW)
            sum += sqlite3_column_int(rank, 1);
        sqlite3_reset(rank);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(rank);
    sqlite3_close(db);
}

// ---------------------------------------------------------------- incremental ranking

void UpdateRankLong_ours(benchmark::State& state)
{
    auto table = ResultsTable(Field(kCompetitors));
    // The incremental update starts from a complete ranking.
    table->SetRanking("Clt", "Tps", "Categ");
    const int tps = table->GetIndexColumn("Tps");
    const int clt = table->GetIndexColumn("Clt");
    const sqlIndexArray groups{table->GetIndexColumn("Categ")};
    sqlRow* row = table->GetRow(kCompetitors / 2);
    const int32_t first = table->GetRowCellInt(row, tps);
    // A first time of 200,000 gives 100,001, so each pass carries the row past the competitors of
    // its category in between.
    const int32_t second = first / 2 + 1;
    bool improved = false;
    LoopTimer timer;
    for (auto _ : state)
    {
        // The time goes down and up again: the ranks stay consistent.
        if (improved)
            table->UpdateRankLong(row, tps, clt, second, first, groups);
        else
            table->UpdateRankLong(row, tps, clt, first, second, groups);
        improved = !improved;
        benchmark::ClobberMemory();
    }
    g_goals.Record("UpdateRankLong/ours", 0.1, timer.MeanMs(state));
}

void UpdateRankLong_ref(benchmark::State& state)
{
    struct Row
    {
        int category;
        int time;
        int rank;
    };
    std::vector<Row> rows;
    // The ranks start at 0 and the other rows only move up or down by one, so they are offsets,
    // not places. Two passes bring them back.
    for (const Competitor& c : Field(kCompetitors))
        rows.push_back({c.category, c.time, 0});
    Row* changed = &rows[kCompetitors / 2];
    const int first = changed->time;
    const int second = first / 2 + 1;
    bool improved = false;
    for (auto _ : state)
    {
        const int oldTime = improved ? second : first;
        const int newTime = improved ? first : second;
        improved = !improved;
        changed->time = newTime;
        int ahead = 0;
        // One loop takes the old time out and puts the new one in. Going from 200,000 to 100,001,
        // a row at 150,000 gains 1, a row at 210,000 loses 1 and gains it back, and a row at
        // 80,000 counts as ahead.
        for (Row& row : rows)
        {
            if (&row == changed || row.category != changed->category)
                continue;
            if (row.time > oldTime)
                --row.rank;
            // Times of 1 or less take no place in the new order; Field makes none.
            if (row.time <= 1)
                continue;
            if (row.time < newTime)
                ++ahead;
            else if (row.time > newTime)
                ++row.rank;
        }
        // Only strictly faster rows are counted, so equal times share a rank.
        changed->rank = ahead + 1;
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}

// ---------------------------------------------------------------- row filter

const char* const kFilter = "$(Sexe) == 'F' and tonumber($(Dossard)) > 100";

void LuaFilter_ours(benchmark::State& state)
{
    luaRowCondition::Install();
    auto table = ResultsTable(Field(kPassages));
    LoopTimer timer;
    for (auto _ : state)
        benchmark::DoNotOptimize(table->Filter(kFilter));
    // 150 ms over 20,000 rows allows 7.5 microseconds per row.
    g_goals.Record("LuaFilter/ours", 150.0, timer.MeanMs(state));
}

void LuaFilter_ref(benchmark::State& state)
{
    auto table = ResultsTable(Field(kPassages));
    for (auto _ : state)
    {
        int count = 0;
        for (int r = 0; r < table->GetNbRows(); ++r)
        {
            // Both cells are looked up by column name on each row. The bib is read only for the
            // rows that are F.
            const bool match = table->GetCellByName("Sexe", r) == "F" && table->GetCellIntByName("Dossard", r) > 100;
            // The rows stay in the table and only their state changes, so the next pass sees all
            // 20,000 again.
            table->SetRowState(r, match ? 0 : 1);
            count += match ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
}

// The initialiser runs before main, so the goal is in place before a benchmark starts. The other
// two pairs get no ratio goal here.
const bool g_goalsSet = [] {
    benchRatio::SetGoal("RankGrouped", 1.0);
    return true;
}();
} // namespace

BENCHMARK(RankGrouped_ours)->Name("RankGrouped/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(RankGrouped_ref)->Name("RankGrouped/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateRankLong_ours)->Name("UpdateRankLong/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateRankLong_ref)->Name("UpdateRankLong/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(LuaFilter_ours)->Name("LuaFilter/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LuaFilter_ref)->Name("LuaFilter/ref")->Unit(benchmark::kMillisecond);
