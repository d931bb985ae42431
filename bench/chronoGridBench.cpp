// The hot rows of a timing grid beside a bare wxGrid:
// - HotRowFade: 50 hot rows of a 2,000-row grid take one fade step, each
//   label cell repainted at once on the window (goal: at most 1.5x the bare
//   grid painting the same 50 label rectangles with the same blended
//   colours, and at most 1 ms per step).
// The fade's ticks come from a stepped clock, so a step is measured without
// waiting for the window library's timers. Needs a display (Xvfb).
#include <memory>

#include <benchmark/benchmark.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "advContext.h"
#include "advTools.h"
#include "benchGui.h"
#include "chronoGrid.h"
#include "chronoTestTicker.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 2000;
constexpr int kHot = 50;
constexpr int kLabelWidth = 32;
const wxSize kWindow(800, 1000);

wxFrame* Frame() { return benchGui::Frame(kWindow); }

std::unique_ptr<sqlTable> MakeTable()
{
    auto table = std::make_unique<sqlTable>("passages");
    table->AddColumnLong("Dossard");
    table->AddColumnChrono("Heure");
    for (int r = 0; r < kRows; ++r)
    {
        const int i = table->AddRow();
        table->SetCellInt(0, i, r + 1);
        table->SetCellInt(1, i, 36000000 + r * 100);
    }
    return table;
}

void HotRowFade_ours(benchmark::State& state)
{
    chronoTestTicker ticker;
    auto table = MakeTable();
    advContext context;
    context.SetParent(Frame()).SetSize(kWindow);
    auto* grid = new chronoGrid(context);
    grid->SetRowLabelColumn(advGrid::LABEL_CUSTOM_ROW, kLabelWidth);
    grid->SetTable(table.get());
    for (int r = 0; r < kHot; ++r)
        grid->SetRowHot(table->GetRow(r));
    ticker.Advance(1000); // the fades start
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int r = 0; r < kHot; ++r)
            table->GetRow(r)->SetStepCounter(4); // a step in the middle, never the last
        state.ResumeTiming();
        ticker.Advance(100);
    }
    grid->Destroy();
}

void HotRowFade_ref(benchmark::State& state)
{
    auto* grid = new wxGrid(Frame(), wxID_ANY, wxDefaultPosition, kWindow);
    grid->CreateGrid(kRows, 2);
    grid->SetRowLabelSize(kLabelWidth);
    const wxColour start(200, 200, 200), end(100, 100, 100), text(*wxBLACK);
    for (auto _ : state)
    {
        for (int r = 0; r < kHot; ++r)
        {
            wxColour from, to, colour;
            advTools::BlendColour(*wxBLACK, start, 5, 10, from);
            advTools::BlendColour(*wxBLACK, end, 5, 10, to);
            advTools::BlendColour(*wxYELLOW, text, 5, 10, colour);
            wxClientDC dc(grid->GetGridRowLabelWindow());
            int y = 0;
            grid->CalcScrolledPosition(0, 0, nullptr, &y);
            dc.SetDeviceOrigin(0, y);
            const wxRect rect(0, grid->CellToRect(r, 0).y, kLabelWidth, grid->GetRowSize(r));
            dc.GradientFillLinear(rect, from, to, wxRIGHT);
            dc.SetPen(grid->GetDefaultGridLinePen());
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(rect);
            dc.SetTextForeground(colour);
            dc.SetFont(grid->GetLabelFont());
            dc.DrawLabel(grid->GetRowLabelValue(r), rect, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);
        }
    }
    grid->Destroy();
}

BENCHMARK(HotRowFade_ref)->Name("HotRowFade/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(HotRowFade_ours)->Name("HotRowFade/ours")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Hot rows", [] {
        Line("HotRowFade: ours / bare wxGrid", Ms("HotRowFade/ours"), Ms("HotRowFade/ref"), 1.5);
        Line("HotRowFade: ours in ms / 1 ms", Ms("HotRowFade/ours"), 1, 1);
        if (Frame())
            Frame()->Destroy();
    });
}
