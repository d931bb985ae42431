// The preview frame's text search at the size of a big result list:
// Search30k: a contains-search without case respect over the whole of a
// 45-page document of 30,000 texts (upper-casing each text as it is read),
// beside a bare loop over a vector of the same texts already upper-cased.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchRatio.h"
#include "vpeContainer.h"
#include "vpeFrameRules.h"
#include "vpeObject.h"

namespace
{
constexpr int kSearchTexts = 30000;
constexpr int kSearchPerPage = kSearchTexts / 45 + 1;

wxString SearchTextOf(int i)
{
    return wxString::Format("Nom%05d ", i) + wxString::FromUTF8("Prénom équipe ") + wxString::Format("%d", i % 97);
}

void Search30k_ours(benchmark::State& state)
{
    vpeContainer document;
    for (int i = 0; i < kSearchTexts; ++i)
    {
        auto* text = new vpeObjectText();
        text->SetText(SearchTextOf(i));
        document.AddObject(text, i / kSearchPerPage + 1);
    }
    vpeFrameRules::SearchOptions options;
    options.bodyOnly = false;
    options.contains = true;
    const wxString search = vpeFrameRules::SearchForm("nom1234", false);
    vpeFrameRules::TextSearch finder;
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.Run(document, search, options, -1));
}

// The reference loop, apart so that an instruction count can name it.
[[gnu::noinline]] void BareSearch(const std::vector<std::wstring>& texts, const std::wstring& search,
                                  std::vector<int>& hits)
{
    hits.clear();
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].find(search) != std::wstring::npos)
            hits.push_back(static_cast<int>(i));
}

void Search30k_ref(benchmark::State& state)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < kSearchTexts; ++i)
        texts.push_back(SearchTextOf(i).Upper().ToStdWstring());
    const std::wstring search = L"NOM1234";
    std::vector<int> hits;
    for (auto _ : state)
    {
        BareSearch(texts, search, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}

const bool g_searchGoalsSet = [] {
    benchRatio::SetGoal("Search30k", 2.0);
    return true;
}();
} // namespace

BENCHMARK(Search30k_ours)->Name("Search30k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Search30k_ref)->Name("Search30k/ref")->Unit(benchmark::kMillisecond);
