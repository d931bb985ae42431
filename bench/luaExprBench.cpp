// A row condition compiled once and evaluated per row, beside the same
// condition compiled in C++.
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "benchRatio.h"
#include "luaTools.h"

namespace
{
struct Row
{
    int bib;
    int time;
};

std::vector<Row> Rows()
{
    std::vector<Row> rows(10000);
    // Bibs run from 1 to 10000 and times from 50000 to 109999. Row 3 has bib 4 and time 73757 and
    // matches; row 2 has time 65838 but the odd bib 3 and does not.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {static_cast<int>(i + 1), static_cast<int>(50000 + (i * 7919) % 60000)};
    return rows;
}

void BoolExpr_ours(benchmark::State& state)
{
    const auto rows = Rows();
    // The restricted state and its instruction budget, as the row filters use them.
    lua_State* lua = luaTools::NewRestrictedState();
    // Compiled once, before the timed loop. CallBool then evaluates it for each row against the
    // globals bib and time, which must therefore be set before each call.
    if (!luaTools::LoadBool(lua, "time > 60000 and time < 90000 and bib % 2 == 0"))
    {
        state.SkipWithError("the condition does not compile");
        luaTools::CloseState(lua);
        return;
    }
    for (auto _ : state)
    {
        int matches = 0;
        for (const Row& row : rows)
        {
            luaTools::SetGlobalInt(lua, "bib", row.bib);
            luaTools::SetGlobalInt(lua, "time", row.time);
            bool isBool = false;
            matches += luaTools::CallBool(lua, isBool) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    luaTools::CloseState(lua);
}

void BoolExpr_ref(benchmark::State& state)
{
    const auto rows = Rows();
    // Must stay the same test as the Lua text above, or the two timings no longer compare.
    const auto condition = [](const Row& row) { return row.time > 60000 && row.time < 90000 && row.bib % 2 == 0; };
    for (auto _ : state)
    {
        int matches = 0;
        for (const Row& row : rows)
        {
            // Handing over each row's address keeps the compiler from folding or vectorizing the
            // loop into something unlike a per-row evaluation.
            benchmark::DoNotOptimize(&row);
            matches += condition(row) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
}
} // namespace

BENCHMARK(BoolExpr_ours)->Name("BoolExpr/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BoolExpr_ref)->Name("BoolExpr/ref")->Unit(benchmark::kMicrosecond);
