// One timing impulse on a big ranked race, beside a floor of the same work:
// - NewTime5000/ours: a new raw time of run 1 (biathlon, two shooting stages,
//   the race settings kept) through myBase::SetTpsChronoManche, then
//   myBase::CalculDiffManche, on the ranked 5,000-row table of RankRace5000
//   (2 runs, 40 category groups, 2 races); the engine is asked nothing
//   during the loop (checked, "statements" below);
// - NewTime5000/ref: the same rank and difference columns recomputed from
//   scratch with std::sort over plain vectors (RankRace5000/ref's code on
//   the columns one impulse of run 1 changes).
// Goals: ratio <= 0.5 and 1.5 ms per impulse (release).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include "benchFixture.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myBaseRankBench.h"
#include "sqlTable.h"
#include "testCountingSQLite.h"

// A namespace of its own: the benchmarks of the database model share a
// program.
namespace liveRankBench
{
namespace rb = rankBench;

constexpr double kGoalMs = 1.5;
constexpr int kStages = 2;

// The raw time of impulse i: spread over the field's times, a status now and
// then.
int32_t NewRaw(int i)
{
    if (i % 50 == 49)
        return sqlChrono::GetDnf();
    return 50000 + static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % 4000000);
}

// The shooting counts of a row (0 to 2 per stage).
int Count(int row, int stage)
{
    return (row * 3 + stage * 5) % 3;
}

// A competition database with the biathlon races 1 and 2 of event 1.
class RaceFile
{
public:
    static RaceFile* Get() { return benchFixture::Once<RaceFile>(); }
    bool IsReady() const { return engine != nullptr; }

    RaceFile()
    {
        myBase::SetDataFolder(wxGetCwd());
        m_path = "/tmp/rt_bench_liverank_" + std::to_string(getpid()) + ".db";
        if (!myBase::CreateDatabaseFile(wxString::FromUTF8(m_path)))
            return;
        auto made = std::make_unique<CountingSQLite>("Base SQLite-" + m_path, false);
        if (!made->Connect(wxString(), wxString::FromUTF8(m_path), wxString(), wxString(), 0, wxString()) ||
            !made->Query("Insert Into Evenement (Code, Code_activite) Values (1, 'BIATH')") ||
            !made->Query("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Tir, Penalite_tir) "
                         "Values (1, 1, 'BIATH', 'c-c', '60'), (1, 2, 'BIATH', 'c-c', '60')"))
            return;
        engine = std::move(made);
    }
    ~RaceFile()
    {
        engine.reset();
        for (const char* end : {"", "-wal", "-shm"})
            if (wxFileExists(wxString::FromUTF8(m_path + end)))
                wxRemoveFile(wxString::FromUTF8(m_path + end));
    }

    std::unique_ptr<CountingSQLite> engine;

private:
    std::string m_path;
};

void NewTime5000_ours(benchmark::State& state)
{
    RaceFile* file = RaceFile::Get();
    if (!file)
    {
        state.SkipWithError("no competition database");
        return;
    }
    myBase base(file->engine.get());
    auto table = rb::RankingTable(rb::Field());
    for (int run = 1; run <= rb::kRuns; ++run)
    {
        table->AddColumnLong(wxString::Format("Pena_total_%d", run));
        table->AddColumnChar(wxString::Format("Penalite%d", run));
        for (int stage = 1; stage <= kStages; ++stage)
        {
            const int column = table->AddColumnLong(wxString::Format("Pena%d_%d", stage, run));
            for (int r = 0; r < table->GetNbRows(); ++r)
                table->SetCellInt(column, r, Count(r, stage));
        }
    }
    base.CalculClassement(table.get(), rb::kRuns);
    // The first impulse of each race reads its settings.
    const int race = table->GetIndexColumn("Code_epreuve");
    for (int r = 0, seen = 0; r < table->GetNbRows() && seen != 3; ++r)
    {
        const int code = table->GetCellInt(race, r, 1);
        if (seen & code)
            continue;
        seen |= code;
        base.SetTpsChronoManche(table.get(), r, NewRaw(r), "BIATH", 1, rb::kRuns);
    }

    file->engine->statements = 0;
    int i = 1;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const int row = (i * 37) % rb::kRows;
        base.SetTpsChronoManche(table.get(), row, NewRaw(i), "BIATH", 1, rb::kRuns);
        myBase::CalculDiffManche(table.get(), 1, 0);
        ++i;
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::milli> total = std::chrono::steady_clock::now() - start;
    const double mean = state.iterations() ? total.count() / static_cast<double>(state.iterations()) : 0.0;
    std::printf("NewTime5000/ours: %.3f ms per impulse over %lld (goal <= %.1f ms: %s), statements %d (goal 0)\n", mean,
                static_cast<long long>(state.iterations()), kGoalMs, mean <= kGoalMs ? "met" : "NOT MET",
                file->engine->statements);
    state.counters["statements"] = file->engine->statements;
}

void NewTime5000_ref(benchmark::State& state)
{
    std::vector<rb::Row> rows = rb::Rows(rb::Field());
    int i = 1;
    for (auto _ : state)
    {
        // The impulse: the row's raw time, its time with penalties, totals.
        rb::Row& r = rows[static_cast<size_t>((i * 37) % rb::kRows)];
        const int32_t raw = NewRaw(i);
        r.time[rb::kChrono1] = raw;
        r.time[rb::kTime1] = sqlChrono::IsTime(raw) ? raw + 60000 * ((i % 3) + (i % 2)) : raw;
        rb::TotalsOf(r);
        ++i;
        // Run 1's ranks, the totals' and the best run's, then the
        // differences of run 1 and of the totals (slots as RankRace5000).
        rb::Rank(rows, rb::kChrono1, rb::Group::None, 0);
        rb::Rank(rows, rb::kChrono1, rb::Group::Category, 1);
        rb::Rank(rows, rb::kTime1, rb::Group::None, 2);
        rb::Rank(rows, rb::kTime1, rb::Group::Category, 3);
        rb::Rank(rows, rb::kTime1, rb::Group::Race, 4);
        rb::Rank(rows, rb::kChronoTotal, rb::Group::None, 10);
        rb::Rank(rows, rb::kChronoTotal, rb::Group::Category, 11);
        rb::Rank(rows, rb::kTimeTotal, rb::Group::None, 12);
        rb::Rank(rows, rb::kTimeTotal, rb::Group::Category, 13);
        rb::Rank(rows, rb::kTimeTotal, rb::Group::Race, 14);
        rb::Rank(rows, rb::kBest, rb::Group::None, 15);
        rb::Rank(rows, rb::kBest, rb::Group::Category, 16);
        rb::Diff(rows, rb::kChrono1, 0);
        rb::Diff(rows, rb::kTime1, 1);
        rb::Diff(rows, rb::kChronoTotal, 4);
        rb::Diff(rows, rb::kTimeTotal, 5);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}

const bool g_goal = (benchRatio::SetGoal("NewTime5000", 0.5), true);
} // namespace liveRankBench

BENCHMARK(liveRankBench::NewTime5000_ours)->Name("NewTime5000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(liveRankBench::NewTime5000_ref)->Name("NewTime5000/ref")->Unit(benchmark::kMicrosecond);
