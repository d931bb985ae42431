// The data grid beside a bare wxGrid over a wxGridTableBase returning the
// same texts:
// - GridBind: a 20,000 x 15 table bound and its first screen painted
//   (goal: at most 1.5x the bare grid, and at most 300 ms);
// - GridRepaint: a full repaint of the ~50 x 15 visible cells with a C++
//   context handler restyling cells (goal: at most 30 ms);
// - GridBind200k: the same bind and first paint over 200,000 rows, beside
//   ours over 20,000 (goal: at most 2x: the work follows the visible rows).
// - GridFilter: two column filters applied over 20,000 rows, beside the
//   table's own view selection with the same test (goal: at most 50 ms and
//   1.5x); GridSort: a sort request beside the table's OrderByColumn (50 ms,
//   1.5x); GridDistinct: a column's distinct values with counts (30 ms);
//   GridSelectAll (100 ms); GridCopy: the copy-all text (300 ms).
// A paint is the grid's own drawing of the visible area (labels and cells
// through their renderers) into a picture the size of the window.
// Needs a display (Xvfb).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchGui.h"
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/init.h>

#include "advGrid.h"
#include "advGridFilterModel.h"
#include "advContext.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlTable.h"

namespace
{
constexpr int kColumns = 15;
constexpr int kVisibleRows = 50;
const wxSize kWindow(1200, 1000);

// Texts, numbers, times and dates, as a list of competitors.
std::unique_ptr<sqlTable> MakeTable(int rows)
{
    auto table = std::make_unique<sqlTable>("bench");
    for (int c = 0; c < kColumns; ++c)
    {
        const wxString name = wxString::Format("C%d", c);
        switch (c % 5)
        {
        case 0: table->AddColumnChar(name, 20); break;
        case 1: table->AddColumnLong(name); break;
        case 2: table->AddColumnDouble(name); break;
        case 3: table->AddColumnChrono(name); break;
        default: table->AddColumnDate(name); break;
        }
    }
    for (int r = 0; r < rows; ++r)
    {
        const int i = table->AddRow();
        for (int c = 0; c < kColumns; ++c)
            switch (c % 5)
            {
            case 0: table->SetCell(c, i, wxString::Format("Nom %d", r)); break;
            case 1: table->SetCellInt(c, i, r); break;
            case 2: table->SetCellDouble(c, i, r * 0.25); break;
            case 3: table->SetCellInt(c, i, 60000 + r); break;
            default: table->SetCell(c, i, "2001-02-03", "%Y-%m-%d"); break;
            }
    }
    return table;
}

// The floor: a bare table model answering the same texts from the table.
class BareTable : public wxGridTableBase
{
public:
    explicit BareTable(const sqlTable& table) : m_table(table) {}
    int GetNumberRows() override { return m_table.GetNbRows(); }
    int GetNumberCols() override { return m_table.GetNbColumns(); }
    wxString GetValue(int row, int col) override { return m_table.GetCell(col, row); }
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override { return m_table.GetColumnLabel(col); }

private:
    const sqlTable& m_table;
};

sqlTable& Table(int rows)
{
    static std::unique_ptr<sqlTable> small, large;
    std::unique_ptr<sqlTable>& held = rows > 20000 ? large : small;
    if (!held)
        held = MakeTable(rows);
    return *held;
}

wxFrame* Frame() { return benchGui::Frame(kWindow); }

void PaintVisible(wxGrid& grid)
{
    // One backing picture, as a window keeps its own between paints.
    static wxBitmap picture(kWindow);
    wxMemoryDC dc(picture);
    const int rows = std::min(kVisibleRows, grid.GetNumberRows());
    grid.Render(dc, wxPoint(0, 0), kWindow, wxGridCellCoords(0, 0),
                wxGridCellCoords(rows - 1, grid.GetNumberCols() - 1), wxGRID_DRAW_DEFAULT);
}

void BindOurs(benchmark::State& state, int rows)
{
    sqlTable& table = Table(rows);
    for (auto _ : state)
    {
        advContext context;
        context.SetParent(Frame()).SetSize(kWindow);
        auto* grid = new advGrid(context);
        grid->SetTable(&table);
        PaintVisible(*grid);
        state.PauseTiming();
        grid->Destroy();
        table.SetVisibleColumns(wxString());
        state.ResumeTiming();
    }
}

void GridBind_ours(benchmark::State& state) { BindOurs(state, 20000); }
void GridBind200k_ours(benchmark::State& state) { BindOurs(state, 200000); }

void GridBind_ref(benchmark::State& state)
{
    sqlTable& table = Table(20000);
    for (auto _ : state)
    {
        auto* grid = new wxGrid(Frame(), wxID_ANY, wxDefaultPosition, kWindow);
        grid->SetTable(new BareTable(table), true);
        PaintVisible(*grid);
        state.PauseTiming();
        grid->Destroy();
        state.ResumeTiming();
    }
}

void GridRepaint_ours(benchmark::State& state)
{
    advContext context;
    context.SetParent(Frame()).SetSize(kWindow);
    auto* grid = new advGrid(context);
    grid->SetTable(&Table(20000));
    grid->Bind(GRID_CELL_CONTEXT, [](wxGridEvent& event) {
        auto* cell = static_cast<advGridCellContext*>(event.GetClientObject());
        if (event.GetRow() % 3 == 0)
        {
            cell->bkColorStart = wxColour(255, 240, 200);
            cell->bkColorEnd = wxNullColour;
            cell->textColor = *wxBLUE;
        }
    });
    for (auto _ : state)
        PaintVisible(*grid);
    grid->Destroy();
}

void GridRepaint_ref(benchmark::State& state)
{
    auto* grid = new wxGrid(Frame(), wxID_ANY, wxDefaultPosition, kWindow);
    grid->SetTable(new BareTable(Table(20000)), true);
    for (auto _ : state)
        PaintVisible(*grid);
    grid->Destroy();
}

advGrid* FilterGrid()
{
    static advGrid* grid = nullptr;
    if (!grid)
    {
        advContext context;
        context.SetParent(Frame()).SetSize(kWindow);
        grid = new advGrid(context);
        grid->SetSelectionMode(wxGrid::wxGridSelectRows);
        grid->SetTable(&Table(20000));
    }
    return grid;
}

// The same two filters as the grid's, on the same displayed texts.
bool BenchKeep(const sqlTable& table, int row, void*)
{
    const wxString number = table.GetCellData(1, row)->Format(table.GetColumn(1)->GetFormat());
    const wxString name = table.GetCellData(0, row)->Format(table.GetColumn(0)->GetFormat());
    return advGridFilterModel::Matches("7|17|27|1007", number) && advGridFilterModel::Matches("Nom 7|Nom 17|Nom 1007", name);
}

void GridFilter_ours(benchmark::State& state)
{
    advGrid* grid = FilterGrid();
    for (auto _ : state)
    {
        grid->SetColumnFilter("C1", "7|17|27|1007");
        grid->SetColumnFilter("C0", "Nom 7|Nom 17|Nom 1007");
        grid->ApplyFilter();
        state.PauseTiming();
        grid->ClearFilters();
        state.ResumeTiming();
    }
}

void GridFilter_ref(benchmark::State& state)
{
    for (auto _ : state)
        delete Table(20000).ViewWhereFunction(&BenchKeep, nullptr);
}

void GridSort_ours(benchmark::State& state)
{
    advGrid* grid = FilterGrid();
    for (auto _ : state)
        grid->SortColumn(2);
}

void GridSort_ref(benchmark::State& state)
{
    bool ascending = true;
    for (auto _ : state)
    {
        Table(20000).OrderByColumn(2, ascending);
        ascending = !ascending;
    }
}

void GridDistinct_ours(benchmark::State& state)
{
    for (auto _ : state)
        delete Table(20000).CountValuesByName("C2");
}

void GridSelectAll_ours(benchmark::State& state)
{
    advGrid* grid = FilterGrid();
    for (auto _ : state)
    {
        grid->SelectAllRows();
        benchmark::DoNotOptimize(grid->GetSelectedRowCount());
    }
}

void GridCopy_ours(benchmark::State& state)
{
    advGrid* grid = FilterGrid();
    for (auto _ : state)
        benchmark::DoNotOptimize(grid->GetClipboardText(false));
}

BENCHMARK(GridFilter_ref)->Name("GridFilter/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(GridFilter_ours)->Name("GridFilter/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GridSort_ref)->Name("GridSort/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(GridSort_ours)->Name("GridSort/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GridDistinct_ours)->Name("GridDistinct/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GridSelectAll_ours)->Name("GridSelectAll/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GridCopy_ours)->Name("GridCopy/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GridBind_ref)->Name("GridBind/ref")->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(GridBind_ours)->Name("GridBind/ours")->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(GridBind200k_ours)->Name("GridBind200k/ours")->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(GridRepaint_ref)->Name("GridRepaint/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(GridRepaint_ours)->Name("GridRepaint/ours")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Grid", [] {
        Line("GridBind: ours / bare wxGrid", Ms("GridBind/ours"), Ms("GridBind/ref"), 1.5);
        Line("GridBind: ours in ms / 300 ms", Ms("GridBind/ours"), 300, 1);
        Line("GridRepaint: ours in ms / 30 ms", Ms("GridRepaint/ours"), 30, 1);
        Line("GridBind200k / GridBind (ours)", Ms("GridBind200k/ours"), Ms("GridBind/ours"), 2);
        Line("GridFilter: ours / table view selection", Ms("GridFilter/ours"), Ms("GridFilter/ref"), 1.5);
        Line("GridFilter: ours in ms / 50 ms", Ms("GridFilter/ours"), 50, 1);
        Line("GridSort: ours / OrderByColumn", Ms("GridSort/ours"), Ms("GridSort/ref"), 1.5);
        Line("GridSort: ours in ms / 50 ms", Ms("GridSort/ours"), 50, 1);
        Line("GridDistinct: ours in ms / 30 ms", Ms("GridDistinct/ours"), 30, 1);
        Line("GridSelectAll: ours in ms / 100 ms", Ms("GridSelectAll/ours"), 100, 1);
        Line("GridCopy: ours in ms / 300 ms", Ms("GridCopy/ours"), 300, 1);
        if (Frame())
            Frame()->Destroy();
    });
}
