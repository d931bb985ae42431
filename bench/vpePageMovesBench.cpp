// Page membership of page objects at the size of big result lists:
// - PageMoves30k: 30,000 objects on 45 pages, each moved to the last page
//   and back (MoveObjectToPage), then the page of each looked up
//   (FindPageOfObject), beside the same moves on a bare page-of-object array
//   with per-page ascending id vectors;
// - PageMoves300k: the same with 300,000 objects on 450 pages (as many
//   objects per page: a page holds what fits on paper), whose time must stay
//   within 12 times the 30,000 run (no scan of all pages per look-up).
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchRatio.h"
#include "vpeContainer.h"
#include "vpeObject.h"

namespace
{
constexpr int kObjectsPerPage = 30000 / 45 + 1;

int PagesFor(int objects)
{
    return (objects + kObjectsPerPage - 1) / kObjectsPerPage;
}

// The page a list lays object i on: consecutive objects fill a page, then
// the next.
int HomePage(int id)
{
    return id / kObjectsPerPage + 1;
}

std::unique_ptr<vpeContainer> Document(int objects)
{
    auto document = std::make_unique<vpeContainer>();
    for (int id = 0; id < objects; ++id)
        document->AddObject(new vpeObjectFrame, HomePage(id));
    return document;
}

// The reference: the page of each id, and each page's ids in ascending order.
struct BarePages
{
    explicit BarePages(int objects) : pageOf(static_cast<size_t>(objects)), ids(static_cast<size_t>(PagesFor(objects)))
    {
        for (int id = 0; id < objects; ++id)
        {
            pageOf[static_cast<size_t>(id)] = HomePage(id);
            ids[static_cast<size_t>(HomePage(id) - 1)].push_back(id);
        }
    }
    void Move(int id, int page)
    {
        std::vector<int>& from = ids[static_cast<size_t>(pageOf[static_cast<size_t>(id)] - 1)];
        from.erase(std::lower_bound(from.begin(), from.end(), id));
        std::vector<int>& to = ids[static_cast<size_t>(page - 1)];
        to.insert(std::lower_bound(to.begin(), to.end(), id), id);
        pageOf[static_cast<size_t>(id)] = page;
    }
    std::vector<int> pageOf;
    std::vector<std::vector<int>> ids;
};

// The mean time per iteration of the loop, for the ratio of the two sizes.
class LoopTimer
{
public:
    LoopTimer() : m_start(std::chrono::steady_clock::now()) {}
    double MeanNs(const benchmark::State& state) const
    {
        const std::chrono::duration<double, std::nano> total = std::chrono::steady_clock::now() - m_start;
        return state.iterations() ? total.count() / static_cast<double>(state.iterations()) : 0.0;
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

const char* const kScalePair = "PageMoves 300k over 30k";

void Ours(benchmark::State& state, int objects)
{
    auto document = Document(objects);
    const int last = document->GetPageCount();
    LoopTimer timer;
    for (auto _ : state)
    {
        for (int id = 0; id < objects; ++id)
        {
            document->MoveObjectToPage(id, last);
            document->MoveObjectToPage(id, HomePage(id));
        }
        long sum = 0;
        for (int id = 0; id < objects; ++id)
            sum += document->FindPageOfObject(id);
        benchmark::DoNotOptimize(sum);
    }
    benchRatio::Record(kScalePair, objects < 300000, timer.MeanNs(state));
}

void Reference(benchmark::State& state, int objects)
{
    BarePages pages(objects);
    const int last = static_cast<int>(pages.ids.size());
    for (auto _ : state)
    {
        for (int id = 0; id < objects; ++id)
        {
            pages.Move(id, last);
            pages.Move(id, HomePage(id));
        }
        long sum = 0;
        for (int id = 0; id < objects; ++id)
            sum += pages.pageOf[static_cast<size_t>(id)];
        benchmark::DoNotOptimize(sum);
    }
}

void PageMoves30k_ours(benchmark::State& state)
{
    Ours(state, 30000);
}

void PageMoves30k_ref(benchmark::State& state)
{
    Reference(state, 30000);
}

void PageMoves300k_ours(benchmark::State& state)
{
    Ours(state, 300000);
}

void PageMoves300k_ref(benchmark::State& state)
{
    Reference(state, 300000);
}

const bool g_goalsSet = [] {
    benchRatio::SetGoal("PageMoves30k", 2.0);
    benchRatio::SetGoal("PageMoves300k", 2.0);
    benchRatio::SetGoal(kScalePair, 12.0);
    return true;
}();
} // namespace

BENCHMARK(PageMoves30k_ours)->Name("PageMoves30k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PageMoves30k_ref)->Name("PageMoves30k/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(PageMoves300k_ours)->Name("PageMoves300k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PageMoves300k_ref)->Name("PageMoves300k/ref")->Unit(benchmark::kMillisecond);
