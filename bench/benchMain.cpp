#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "benchRatio.h"

namespace
{
// Every repetition of each side is kept: the ratio is that of the medians,
// which a single slow repetition on a busy machine does not move.
struct Pair
{
    std::vector<double> ours, reference;
    double goal = 0;
};

double Median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}
std::map<std::string, Pair>& Pairs()
{
    static std::map<std::string, Pair> pairs;
    return pairs;
}

// Collects the real time of every run whose name is "pair/ours" or "pair/ref".
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
        {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0)
                continue;
            // The name given, without the suffixes of fixed iterations or
            // manual time.
            const std::string name = r.run_name.function_name;
            const auto slash = name.rfind('/');
            if (slash == std::string::npos)
                continue;
            const std::string side = name.substr(slash + 1);
            const double ns = r.GetAdjustedRealTime() *
                              (r.time_unit == benchmark::kMillisecond ? 1e6 : r.time_unit == benchmark::kMicrosecond ? 1e3 : 1);
            if (side == "ours" || side == "ref")
                benchRatio::Record(name.substr(0, slash), side == "ref", ns);
        }
    }
};
} // namespace

void benchRatio::Record(const std::string& pair, bool reference, double ns)
{
    (reference ? Pairs()[pair].reference : Pairs()[pair].ours).push_back(ns);
}

void benchRatio::SetGoal(const std::string& pair, double goal) { Pairs()[pair].goal = goal; }

void benchRatio::Report()
{
    std::printf("\nRatios (ours / reference, medians of the repetitions):\n");
    for (const auto& [name, p] : Pairs())
    {
        const double ours = Median(p.ours), reference = Median(p.reference);
        if (ours <= 0 || reference <= 0)
            continue;
        const double ratio = ours / reference;
        if (p.goal > 0)
            std::printf("  %-40s %6.2fx  (goal <= %.2fx: %s)\n", name.c_str(), ratio, p.goal,
                        ratio <= p.goal ? "met" : "NOT MET");
        else
            std::printf("  %-40s %6.2fx\n", name.c_str(), ratio);
    }
}

int main(int argc, char** argv)
{
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    benchRatio::Report();
    return 0;
}
