// The first completion proposal over a 100,000-row name column whose only
// match is the last row (the whole column scanned), beside a plain prefix
// scan of the same names in a std::vector of strings, the floor.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "advTextCtrl.h"
#include "benchRatio.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 100000;

wxString NameOf(int row) { return wxString::Format("Concurrent %06d", row); }

sqlTable& Names()
{
    static sqlTable table("Noms");
    if (table.GetNbRows() == 0)
    {
        table.AddColumnChar("Nom");
        for (int row = 0; row < kRows; ++row)
            table.SetCellByName("Nom", table.AddRow(), NameOf(row));
        table.SetCellByName("Nom", kRows - 1, "Zorro");
    }
    return table;
}

void CompleterFirstProposal(benchmark::State& state)
{
    sqlTable& table = Names();
    advTextCompleter completer(&table, "Nom");
    for (auto _ : state)
    {
        completer.Start("Zo");
        benchmark::DoNotOptimize(completer.GetNext());
    }
}
BENCHMARK(CompleterFirstProposal)->Name("completer_first/ours")->Unit(benchmark::kMillisecond);

void PrefixScan(benchmark::State& state)
{
    std::vector<std::wstring> names;
    names.reserve(kRows);
    for (int row = 0; row < kRows - 1; ++row)
        names.push_back(NameOf(row).ToStdWstring());
    names.push_back(L"Zorro");
    const std::wstring prefix = L"Zo";
    for (auto _ : state)
    {
        std::wstring found;
        for (const std::wstring& name : names)
            if (name.compare(0, prefix.size(), prefix) == 0)
            {
                found = name;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(PrefixScan)->Name("completer_first/ref")->Unit(benchmark::kMillisecond);

const bool s_goal = (benchRatio::SetGoal("completer_first", 3.0), true);
} // namespace
