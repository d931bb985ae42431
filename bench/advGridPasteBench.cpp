// The paste dialog's work on a big paste: PastePreview2000 parses 2,000
// pasted lines of 12 fields (CR LF ends, a header line matched against 12
// targets) and shows them in a data grid, its first screen painted, as the
// dialog's preview does (goal: at most 200 ms). Needs a display (Xvfb).
#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "advContext.h"
#include "advGrid.h"
#include "advGridPasteModel.h"
#include "benchGui.h"
#include "sqlTable.h"

namespace
{
constexpr int kLines = 2000;
constexpr int kFields = 12;
const wxSize kWindow(1000, 700);

wxString PastedText()
{
    wxString text;
    for (int i = 0; i < kFields; ++i)
        text << (i ? "\t" : "") << "Champ " << i;
    text << "\r\n";
    for (int k = 0; k < kLines; ++k)
    {
        for (int i = 0; i < kFields; ++i)
            text << (i ? "\t" : "")
                 << (i % 3 == 0 ? wxString::Format("%d", k * kFields + i) : wxString::Format("Texte %d-%d", k, i));
        text << "\r\n";
    }
    return text;
}

wxFrame* Frame() { return benchGui::Frame(kWindow); }

void PastePreview_ours(benchmark::State& state)
{
    const wxString text = PastedText();
    sqlTable targets;
    advGridPasteModel::InitTargets(targets);
    for (int i = 0; i < kFields; ++i)
        advGridPasteModel::AddTarget(targets, wxString::Format("c%d", i), wxString::Format("Champ %d", i));
    static wxBitmap picture(kWindow);
    // Parsed again each time, as the dialog parses again into its table.
    sqlTable paste;
    for (auto _ : state)
    {
        advContext context;
        context.SetParent(Frame()).SetSize(kWindow);
        auto* grid = new advGrid(context);
        if (!advGridPasteModel::Parse(text, '\t', true, targets, paste) || paste.GetNbRows() != kLines)
            state.SkipWithError("parse failed");
        grid->SetTable(&paste, wxString());
        wxMemoryDC dc(picture);
        grid->Render(dc, wxPoint(0, 0), kWindow, wxGridCellCoords(0, 0),
                     wxGridCellCoords(std::min(40, kLines) - 1, kFields - 1), wxGRID_DRAW_DEFAULT);
        state.PauseTiming();
        grid->Destroy();
        state.ResumeTiming();
    }
}

BENCHMARK(PastePreview_ours)->Name("PastePreview2000/ours")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return benchGui::Main(argc, argv, "Paste", [] {
        benchGui::Line("PastePreview2000: ours in ms / 200 ms", benchGui::Ms("PastePreview2000/ours"), 200, 1);
        if (Frame())
            Frame()->Destroy();
    });
}
