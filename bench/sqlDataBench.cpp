// Canonical text of integer values beside snprintf of the same numbers.
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchRatio.h"
#include "sqlData.h"

namespace
{
std::vector<int32_t> Numbers()
{
    // Multiplying by 7919 and wrapping at 1,000,003 scatters the values: i = 1 gives 7919, i = 127
    // gives 1,005,713 - 1,000,003 = 5710. None is negative and none has more than seven digits.
    std::vector<int32_t> v(20000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<int32_t>(i * 7919 % 1000003);
    return v;
}

void LongUnLoad_ours(benchmark::State& state)
{
    const auto numbers = Numbers();
    std::vector<sqlLong> values(numbers.begin(), numbers.end());
    for (auto _ : state)
        for (const auto& v : values)
            benchmark::DoNotOptimize(v.UnLoad());
}

void LongUnLoad_ref(benchmark::State& state)
{
    const auto numbers = Numbers();
    char buf[16];
    for (auto _ : state)
        for (int32_t n : numbers)
        {
            std::snprintf(buf, sizeof buf, "%d", n);
            // A wxString is built here too, so the reference pays for more than the digits.
            benchmark::DoNotOptimize(wxString::FromAscii(buf));
        }
}
} // namespace

BENCHMARK(LongUnLoad_ours)->Name("LongUnLoad/ours");
BENCHMARK(LongUnLoad_ref)->Name("LongUnLoad/ref");
