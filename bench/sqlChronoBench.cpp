// Sorting passages and formatting times, beside the floors of the same work
// on plain integers: std::stable_sort of the keys, snprintf of the numbers.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchRatio.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 20000;

// The initializer runs before main, so the goals are recorded before any benchmark starts. The
// constant exists only to trigger the calls.
[[maybe_unused]] const bool kGoals = []
{
    benchRatio::SetGoal("SortPassages", 3.0);
    benchRatio::SetGoal("FormatChrono", 2.0);
    return true;
}();

// The three sort keys alone, with times in milliseconds since midnight: 36000000 is 10:00.
struct Passage
{
    int32_t arrival;
    int32_t start;
    int32_t bib;
};

// A big race's timing points: 2,000 bibs, starts every 30 s from 10:00,
// runs of 1 to 3 minutes, several passages per bib.
std::vector<Passage> Passages()
{
    // A fixed seed gives both benchmarks the same passages on every run.
    std::mt19937 random(2024);
    std::vector<Passage> passages(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        // Bibs run from 1 to 2000 and start again at i = 2000, which makes 20000 / 2000 = 10
        // passages per bib.
        const int32_t bib = i % 2000 + 1;
        const int32_t start = 36000000 + bib * 30000 + static_cast<int32_t>(random() % 1000);
        // The run lasts 60000 to 179999 ms, so the arrival is later than the start in every row.
        passages[static_cast<size_t>(i)] = {start + 60000 + static_cast<int32_t>(random() % 120000), start, bib};
    }
    return passages;
}

// Puts the passages into a typed table. The cells are set by position, so the order of the
// AddColumn calls must match the indexes 0 to 5 below.
std::unique_ptr<sqlTable> PassageTable(const std::vector<Passage>& passages)
{
    auto t = std::make_unique<sqlTable>("Passage");
    t->AddColumnLong("Code_evenement");
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Nom");
    t->AddColumnChrono("Heure_depart_reelle");
    t->AddColumnChrono("Heure_arrivee_reelle");
    t->AddColumnLong("Num_point");
    for (const Passage& p : passages)
    {
        const int r = t->AddRow();
        t->SetCellInt(0, r, 1);
        t->SetCellInt(1, r, p.bib);
        t->SetCell(2, r, "Coureur");
        t->SetCellInt(3, r, p.start);
        t->SetCellInt(4, r, p.arrival);
        t->SetCellInt(5, r, r % 4);
    }
    return t;
}

void SortPassages_ours(benchmark::State& state)
{
    sqlRankingStatus::Load();
    auto table = PassageTable(Passages());
    // A copy of the row order before any sorting, put back on each iteration; otherwise every sort
    // after the first would get rows already in order.
    const sqlRowArray original = table->GetMatrix()->GetRows();
    for (auto _ : state)
    {
        // Putting the rows back is left out of the time.
        state.PauseTiming();
        table->GetMatrix()->GetRows() = original;
        state.ResumeTiming();
        table->OrderBy("Heure_arrivee_reelle Desc, Heure_depart_reelle Desc, Dossard");
        benchmark::DoNotOptimize(table->GetRow(0));
    }
}

void SortPassages_ref(benchmark::State& state)
{
    const std::vector<Passage> original = Passages();
    std::vector<Passage> passages;
    for (auto _ : state)
    {
        state.PauseTiming();
        passages = original;
        state.ResumeTiming();
        // The comparison mirrors the OrderBy text above: latest arrival first, then latest start,
        // then smallest bib.
        std::stable_sort(passages.begin(), passages.end(),
                         [](const Passage& a, const Passage& b)
                         {
                             if (a.arrival != b.arrival)
                                 return a.arrival > b.arrival;
                             if (a.start != b.start)
                                 return a.start > b.start;
                             return a.bib < b.bib;
                         });
        benchmark::DoNotOptimize(passages.data());
    }
}

// Run times of 20,000 cells, some over an hour, shown with the usual
// hundredths format of a results column.
std::vector<int32_t> RunTimes()
{
    std::mt19937 random(7);
    std::vector<int32_t> times(kRows);
    // From 20000 to 4019999 ms, that is 20 seconds to just under 1 h 07.
    for (int32_t& t : times)
        t = 20000 + static_cast<int32_t>(random() % 4000000);
    return times;
}

void FormatChrono_ours(benchmark::State& state)
{
    // The table is filled before the loop, so only reading the cells as text is timed.
    const std::vector<int32_t> times = RunTimes();
    sqlTable table("Resultat");
    const int column = table.AddColumnChrono("Tps_chrono");
    table.SetColumnFormat(column, "[P10]%-1h%-1m%2s.%2f");
    for (int32_t t : times)
        table.SetCellInt(column, table.AddRow(), t);
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r)
            benchmark::DoNotOptimize(table.GetCell(column, r));
}

void FormatChrono_ref(benchmark::State& state)
{
    const std::vector<int32_t> times = RunTimes();
    char buffer[32];
    for (auto _ : state)
        for (int32_t t : times)
        {
            // Hundredths are cut, not rounded. 3725678 ms gives h = 1, m = 2, s = 5, cs = 67,
            // written 1h02:05.67.
            const int h = t / 3600000, m = t % 3600000 / 60000, s = t % 60000 / 1000, cs = t % 1000 / 10;
            // Leading units that are zero are dropped: 65430 ms is written 1:05.43 and 20000 ms is
            // written 20.00.
            if (h > 0)
                std::snprintf(buffer, sizeof buffer, "%dh%02d:%02d.%02d", h, m, s, cs);
            else if (m > 0)
                std::snprintf(buffer, sizeof buffer, "%d:%02d.%02d", m, s, cs);
            else
                std::snprintf(buffer, sizeof buffer, "%02d.%02d", s, cs);
            // Building a wxString is part of the floor too, not just the snprintf.
            benchmark::DoNotOptimize(wxString::FromAscii(buffer));
        }
}
} // namespace

// The part before the slash is the name its goal was set under; ours and ref are the two sides of
// the ratio.
BENCHMARK(SortPassages_ours)->Name("SortPassages/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SortPassages_ref)->Name("SortPassages/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(FormatChrono_ours)->Name("FormatChrono/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FormatChrono_ref)->Name("FormatChrono/ref")->Unit(benchmark::kMillisecond);
