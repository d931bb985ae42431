// The ranks and differences of a big race, beside a floor of the same work:
// - RankRace5000/ours: myBase::CalculClassement of a 5,000-row ranking
//   table, 2 runs, 40 category groups, 2 races, 3 % ties, 5 % statuses,
//   2 % empty times;
// - RankRace5000/ref: the same rank and difference columns over a plain
//   vector of structs, each rank an std::sort by group then time with the
//   same order of times and statuses.
// Goals: ratio <= 2.0 and 40 ms (release).
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchRatio.h"
#include "myBase.h"
#include "myBaseRankBench.h"
#include "sqlTable.h"

namespace rankBench
{
constexpr double kGoalMs = 40.0;

void RankRace5000_ours(benchmark::State& state)
{
    auto table = RankingTable(Field());
    myBase base(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        base.CalculClassement(table.get(), kRuns);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::milli> total = std::chrono::steady_clock::now() - start;
    const double mean = state.iterations() ? total.count() / static_cast<double>(state.iterations()) : 0.0;
    std::printf("RankRace5000/ours: %.2f ms per ranking (goal <= %.0f ms: %s)\n", mean, kGoalMs,
                mean <= kGoalMs ? "met" : "NOT MET");
}

void RankRace5000_ref(benchmark::State& state)
{
    std::vector<Row> rows = Rows(Field());
    for (auto _ : state)
    {
        int slot = 0;
        for (int run = 0; run < kRuns; ++run)
        {
            const int chrono = run == 0 ? kChrono1 : kChrono2;
            const int time = chrono + 1;
            Rank(rows, chrono, Group::None, slot++);
            Rank(rows, chrono, Group::Category, slot++);
            Rank(rows, time, Group::None, slot++);
            Rank(rows, time, Group::Category, slot++);
            Rank(rows, time, Group::Race, slot++);
        }
        Rank(rows, kChronoTotal, Group::None, slot++);
        Rank(rows, kChronoTotal, Group::Category, slot++);
        Rank(rows, kTimeTotal, Group::None, slot++);
        Rank(rows, kTimeTotal, Group::Category, slot++);
        Rank(rows, kTimeTotal, Group::Race, slot++);
        Rank(rows, kBest, Group::None, slot++);
        Rank(rows, kBest, Group::Category, slot++);
        int diff = 0;
        for (int t : {kChrono1, kTime1, kChrono2, kTime2, kChronoTotal, kTimeTotal})
            Diff(rows, t, diff++);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}

const bool g_goal = (benchRatio::SetGoal("RankRace5000", 2.0), true);
} // namespace rankBench

BENCHMARK(rankBench::RankRace5000_ours)->Name("RankRace5000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(rankBench::RankRace5000_ref)->Name("RankRace5000/ref")->Unit(benchmark::kMillisecond);
