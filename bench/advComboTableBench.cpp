// The combo over a table:
// - ComboOpen: the pop-up opened on the current text and painted, then
//   closed, over 20,000 rows beside the same over 2,000 (goal: at most 2x:
//   the list is virtual, the work follows the visible rows);
// - ComboFind: a typed text found among 20,000 rows when the pop-up opens
//   (goal: at most 20 ms);
// - ComboSort: a header click sorting the pop-up's view of 20,000 rows
//   (reported, no goal).
// Needs a display (Xvfb).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "benchGui.h"
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "advComboTable.h"
#include "sqlTable.h"

namespace
{
std::unique_ptr<sqlTable> MakeTable(int rows)
{
    auto table = std::make_unique<sqlTable>("bench");
    table->AddColumnChar("Nom", 24);
    table->AddColumnLong("Dossard");
    table->AddColumnChar("Club", 20);
    for (int r = 0; r < rows; ++r)
    {
        const int i = table->AddRow();
        table->SetCell(0, i, wxString::Format("Concurrent %06d", (r * 7919) % rows));
        table->SetCellInt(1, i, rows - r);
        table->SetCell(2, i, wxString::Format("Club %d", r % 300));
    }
    return table;
}

struct Fixture
{
    wxFrame* frame = nullptr;
    std::unique_ptr<sqlTable> table;
    advComboTable* combo = nullptr;

    explicit Fixture(int rows)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(600, 400));
        table = MakeTable(rows);
        advContext context;
        context.SetParent(frame).SetSqlTable(table.get()).SetColumn("Nom").SetVisibleColumns("Nom, Dossard, Club");
        combo = new advComboTable(context);
        frame->Show();
    }
    ~Fixture() { frame->Destroy(); }
};

void Open(benchmark::State& state, int rows)
{
    Fixture fixture(rows);
    fixture.combo->SetValue(fixture.table->GetCell(0, rows / 2));
    for (auto _ : state)
    {
        fixture.combo->Popup();
        fixture.combo->GetListPopup()->Update();
        fixture.combo->HidePopup();
    }
}

void ComboOpen_ref(benchmark::State& state)
{
    Open(state, 2000);
}

void ComboOpen_ours(benchmark::State& state)
{
    Open(state, 20000);
}

void ComboFind_ours(benchmark::State& state)
{
    Fixture fixture(20000);
    const wxString last = fixture.table->GetCell(0, 19999);
    for (auto _ : state)
    {
        fixture.combo->GetListPopup()->SetSelectedRow(-1);
        fixture.combo->ChangeValue(last);
        fixture.combo->SyncPopupToText();
        benchmark::DoNotOptimize(fixture.combo->GetSelection());
    }
}

void ComboSort_ours(benchmark::State& state)
{
    Fixture fixture(20000);
    for (auto _ : state)
        fixture.combo->GetListPopup()->SortByColumn(0); // flips the direction each time
}

BENCHMARK(ComboOpen_ref)->Name("ComboOpen/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(ComboOpen_ours)->Name("ComboOpen/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ComboFind_ours)->Name("ComboFind/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ComboSort_ours)->Name("ComboSort/ours")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Combo", [] {
        Line("ComboOpen: 20,000 rows / 2,000 rows", Ms("ComboOpen/ours"), Ms("ComboOpen/ref"), 2);
        Line("ComboFind: 20,000 rows in ms / 20 ms", Ms("ComboFind/ours"), 20, 1);
        std::printf("  ComboSort: 20,000 rows %.2f ms\n", Ms("ComboSort/ours"));
    });
}
