// A printed results list painted on screen:
// - PaintPage600: a page of 600 text cells (100 rows of rank, name, club,
//   nation, time and gap; Liberation faces through the layout aliases of
//   "Arial", "Arial Narrow" and "Calibri"; left, centred and right
//   alignments; about 40 % of the cells too wide for their box and shrunk)
//   painted into a wxMemoryDC by DrawPage, the page painted once before the
//   timing as a window does on its first paint; beside a bare loop of
//   SetFont and DrawText of the same texts at the same places, with the
//   fonts fitted beforehand (goal: at most 1.5x, and at most 30 ms a paint).
// Needs a display (Xvfb); runs in resources/ (the layout font aliases).
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>

#include "benchGui.h"
#include "vpeConvert.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
constexpr int kRows = 100, kRowHeight = 18;

struct Column
{
    int x, width, align, adjust;
    const char* face;
    int size;
};
// Rank, name, club, nation, time, gap.
constexpr Column kColumns[] = {
    {0, 40, 0x200 | 0x800, 3, "Arial", 10},      {44, 110, 0x000 | 0x800, 7, "Arial Narrow", 11},
    {158, 100, 0x000 | 0x800, 7, "Calibri", 11}, {262, 40, 0x100 | 0x800, 3, "Arial", 10},
    {306, 80, 0x200 | 0x800, 3, "Arial", 11},    {390, 70, 0x200 | 0x800, 3, "Arial Narrow", 10},
};
constexpr int kPageWidth = 464, kPageHeight = kRows * kRowHeight;

const char* const kNames[] = {"MARTIN-LEROY Léa Anne", "DUPONT-MOREAU Jean-Baptiste Alexandre", "BERNARD Chloé-Marine",
                              "LEFEBVRE-GIRAUD Marie-Hélène Sophie"};
const char* const kClubs[] = {"SC Vallée", "Ski Club des Hautes Vallées Réunies", "Club Sportif du Val d'Arly",
                              "Club Alpin Nordique du Haut-Doubs"};
const char* const kNations[] = {"Suisse", "France", "Norvège", "Allemagne"};

wxString CellText(int row, int column)
{
    switch (column)
    {
    case 0: return wxString::Format("%d", row + 1);
    case 1: return wxString::FromUTF8(kNames[row % 4]);
    case 2: return wxString::FromUTF8(kClubs[(row / 2) % 4]);
    case 3: return wxString::FromUTF8(kNations[row % 4]);
    case 4:
        // One time in five carries hours and does not fit at full size.
        return row % 5 == 0 ? wxString::Format("1:%02d:%02d.%d", row % 60, (row * 7) % 60, row % 10)
                            : wxString::Format("%d:%02d.%d", 20 + row % 20, (row * 7) % 60, row % 10);
    default: return row == 0 ? wxString("") : wxString::Format("+%d:%02d.%d", row / 10, (row * 13) % 60, row % 10);
    }
}

struct Page
{
    vpeEditorEngine engine{1, 0}; // a window canvas: document units are pixels
    std::vector<vpeObjectText*> cells;

    Page()
    {
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
            {
                const Column& c = kColumns[column];
                vpeContext context;
                context.SetTextObject(CellText(row, column)).SetRect(c.x, row * kRowHeight, c.width, kRowHeight);
                context.SetFontName(c.face).SetFontSize(c.size).SetFontAdjust(c.adjust).SetAlign(c.align);
                context.SetSpacing(0);
                cells.push_back(static_cast<vpeObjectText*>(engine.CreateObject(context)));
            }
    }
};

Page& ThePage()
{
    static Page* page = new Page; // kept to the end of the process, as a window's document
    return *page;
}

// The reference's cells: text, place and the font fitted beforehand.
struct BareCell
{
    wxString text;
    wxPoint at;
    wxFont font;
};

int s_shrunk = 0;

std::vector<BareCell> BareCells(wxDC& dc)
{
    std::vector<BareCell> cells;
    s_shrunk = 0;
    for (vpeObjectText* cell : ThePage().cells)
    {
        wxFont fitted = *cell->GetFont();
        if (cell->FitFont(dc, cell->GetText(), cell->GetRect(), cell->GetFont(), cell->GetFontAdjust(), fitted) &&
            fitted.GetPixelSize().GetHeight() < cell->GetFont()->GetPixelSize().GetHeight())
            ++s_shrunk;
        cells.push_back({cell->GetText(), cell->GetRect().GetTopLeft(), ThePage().engine.ScaleFont(fitted)});
    }
    return cells;
}

void PaintPage600_ours(benchmark::State& state)
{
    wxBitmap bitmap(kPageWidth, kPageHeight, 24);
    wxMemoryDC dc(bitmap);
    ThePage().engine.DrawPage(dc, 1); // the first paint fits the cells
    for (auto _ : state)
        ThePage().engine.DrawPage(dc, 1);
}

void PaintPage600_ref(benchmark::State& state)
{
    wxBitmap bitmap(kPageWidth, kPageHeight, 24);
    wxMemoryDC dc(bitmap);
    const std::vector<BareCell> cells = BareCells(dc);
    for (auto _ : state)
        for (const BareCell& cell : cells)
        {
            dc.SetFont(cell.font);
            dc.DrawText(cell.text, cell.at);
        }
}

BENCHMARK(PaintPage600_ref)->Name("PaintPage600/ref")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PaintPage600_ours)->Name("PaintPage600/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

int main(int argc, char** argv)
{
    // The layout faces measure alike on every machine (before the toolkit
    // starts); the benchmarks run in resources/.
    vpeUseLayoutFonts(wxGetCwd());
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Page painting", [] {
        Line("PaintPage600: ours / bare SetFont+DrawText", Ms("PaintPage600/ours"), Ms("PaintPage600/ref"), 1.5);
        if (Ms("PaintPage600/ours") > 0)
            std::printf("  %-44s %7.2f ms  (goal <= 30 ms: %s)\n", "PaintPage600/ours, one paint",
                        Ms("PaintPage600/ours"), Ms("PaintPage600/ours") <= 30 ? "met" : "NOT MET");
        std::printf("  %-44s %d of %zu\n", "PaintPage600, cells shrunk", s_shrunk, ThePage().cells.size());
    });
}
