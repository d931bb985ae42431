// Lines added to a shown message grid beside the same texts appended to a
// bare wxGrid table kept at 5,000 rows:
// - MessageLines: 10,000 lines through AddLine (goal: at most 2x the bare grid);
// - MessageLines20k: 20,000 lines, beside ours over 10,000 (goal: at most
//   2.2x: adding a line costs the same however many are kept).
// Needs a display (Xvfb).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchGui.h"
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/init.h>

#include "advContext.h"
#include "advGridMessage.h"

namespace
{
wxFrame* Frame() { return benchGui::Frame(wxSize(800, 600)); }

const std::vector<wxString>& Texts(int count)
{
    static std::map<int, std::vector<wxString>> held;
    std::vector<wxString>& texts = held[count];
    if (texts.empty())
        for (int i = 0; i < count; ++i)
            texts.push_back(wxString::Format("Import du concurrent %d : dossard %d", i, 100 + i));
    return texts;
}

void AddOurs(benchmark::State& state, int count)
{
    const auto& texts = Texts(count);
    for (auto _ : state)
    {
        advContext context;
        context.SetParent(Frame()).SetSize(wxSize(800, 600));
        auto* grid = new advGridMessage(context);
        for (int i = 0; i < count; ++i)
            grid->AddLine(texts[i], i % 5);
        state.PauseTiming();
        grid->Destroy();
        state.ResumeTiming();
    }
}

void MessageLines_ours(benchmark::State& state) { AddOurs(state, 10000); }
void MessageLines20k_ours(benchmark::State& state) { AddOurs(state, 20000); }

void MessageLines_ref(benchmark::State& state)
{
    const auto& texts = Texts(10000);
    for (auto _ : state)
    {
        auto* grid = new wxGrid(Frame(), wxID_ANY, wxDefaultPosition, wxSize(800, 600));
        grid->CreateGrid(0, 1);
        for (const wxString& text : texts)
        {
            if (grid->GetNumberRows() >= advGridMessage::MAX_LINES)
                grid->DeleteRows(0, 1);
            grid->AppendRows(1);
            grid->SetCellValue(grid->GetNumberRows() - 1, 0, text);
        }
        state.PauseTiming();
        grid->Destroy();
        state.ResumeTiming();
    }
}

// For reading the linearity figure: the bare grid again, with each row given
// the message grid's height for its type (32, 16 for warnings, the default
// for plain lines). Once rows have heights of their own, the toolkit's grid
// recomputes every row's bottom on each removal at the top, so a line added
// to a full grid costs in proportion to the rows kept, with or without us.
void AddBareWithHeights(benchmark::State& state, int count)
{
    const auto& texts = Texts(count);
    for (auto _ : state)
    {
        auto* grid = new wxGrid(Frame(), wxID_ANY, wxDefaultPosition, wxSize(800, 600));
        grid->CreateGrid(0, 1);
        for (int i = 0; i < count; ++i)
        {
            if (grid->GetNumberRows() >= advGridMessage::MAX_LINES)
                grid->DeleteRows(0, 1);
            grid->AppendRows(1);
            const int row = grid->GetNumberRows() - 1;
            grid->SetCellValue(row, 0, texts[i]);
            if (const int height = advGridMessage::RowHeightOf(i % 5))
                grid->SetRowSize(row, height);
        }
        state.PauseTiming();
        grid->Destroy();
        state.ResumeTiming();
    }
}
void MessageLinesHeights_ref(benchmark::State& state) { AddBareWithHeights(state, 10000); }
void MessageLinesHeights20k_ref(benchmark::State& state) { AddBareWithHeights(state, 20000); }

BENCHMARK(MessageLines_ref)->Name("MessageLines/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(MessageLinesHeights_ref)->Name("MessageLinesHeights/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(MessageLinesHeights20k_ref)->Name("MessageLinesHeights20k/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(MessageLines_ours)->Name("MessageLines/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(MessageLines20k_ours)->Name("MessageLines20k/ours")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Message grid", [] {
        Line("MessageLines: ours / bare wxGrid", Ms("MessageLines/ours"), Ms("MessageLines/ref"), 2);
        Line("MessageLines20k / MessageLines (ours)", Ms("MessageLines20k/ours"), Ms("MessageLines/ours"), 2.2);
        if (Ms("MessageLinesHeights/ref") > 0)
            std::printf("  %-44s %7.2fx  (bare grid with the same row heights; no goal)\n",
                        "MessageLinesHeights20k / MessageLinesHeights",
                        Ms("MessageLinesHeights20k/ref") / Ms("MessageLinesHeights/ref"));
        Frame()->Destroy();
    });
}
