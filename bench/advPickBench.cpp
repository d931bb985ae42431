// The pick list over a licence table:
// - PickOpen/ours: the row selection dialog built over 100,000 licences,
//   preselected with two codes (one near the end), sized under a field,
//   shown and painted, then destroyed (goal: at most 500 ms);
// - PickOpen/ref: a bare wxGrid over a virtual table of as many rows in a
//   plain dialog, the same two rows selected, shown and painted (the floor).
// Needs a display (Xvfb).
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advDialogGridSelection.h"
#include "advGrid.h"
#include "benchGui.h"
#include "sqlTable.h"

namespace
{
// Times opening a selection dialog over a large table against a plain dialog with a bare grid. The
// licence table is filled once before the timed loop; each pass then creates, selects, shows,
// paints and destroys a dialog. Licence supplies the codes for the real table, the preselection
// and the virtual table, so both sides show the same codes in the same rows.
constexpr int kRows = 100000;

wxString Licence(int r)
{
    // 7919 shares no factor with 100,000, so the codes are all different but out of order: row 12
    // gives 95028, hence "L0095028". The largest product, 99,999 * 7919 = 791,892,081, still fits
    // a 32-bit int; a much larger kRows could overflow it.
    return wxString::Format("L%07d", (r * 7919) % kRows);
}

std::unique_ptr<sqlTable> MakeLicences()
{
    auto table = std::make_unique<sqlTable>("licences");
    table->AddColumnChar("Code", 10);
    table->AddColumnChar("Nom", 30);
    table->AddColumnChar("Prenom", 30);
    table->AddColumnChar("Club", 30);
    table->AddColumnChar("Nation", 3);
    for (int r = 0; r < kRows; ++r)
    {
        const int i = table->AddRow();
        // SetCell takes the column first, then the row.
        table->SetCell(0, i, Licence(r));
        table->SetCell(1, i, wxString::Format("NOM%d", r));
        // Names differ on every row, while first names repeat every 977 rows and clubs every 300.
        table->SetCell(2, i, wxString::Format("Prenom %d", r % 977));
        table->SetCell(3, i, wxString::Format("Club %d", r % 300));
        table->SetCell(4, i, "FRA");
    }
    return table;
}

// frame must stay declared before field, since members are initialised in that order and the field
// needs its parent. The frame also owns the field and deletes it.
struct Frame
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(600, 300));
    wxTextCtrl* field = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(20, 20), wxSize(160, 24));
    Frame() { frame->Show(); }
    ~Frame() { frame->Destroy(); }
};

void PickOpen_ours(benchmark::State& state)
{
    Frame host;
    const auto table = MakeLicences();
    // Gives "L0095028,L0060405", the codes of rows 12 and 99,995, separated by a comma. They are
    // values of the Code column, which is set as the key below.
    const wxString preselection = Licence(12) + "," + Licence(kRows - 5);
    for (auto _ : state)
    {
        advContext record;
        record.SetParent(host.frame)
            .SetLabel("Licences")
            .SetSqlTable(table.get())
            .SetVisibleColumns("Code, Nom, Prenom, Club, Nation")
            .SetKey("Code");
        auto* dialog = new advDialogGridSelection(record, 0, -1);
        dialog->SetSelectedText(preselection);
        // The rectangle comes from the dialog's own grid and the field, so it can only be asked
        // for once the dialog exists.
        dialog->SetSize(dialog->GetGrid()->GetPopupRect(host.field));
        dialog->Show();
        // Paints now what Show has only scheduled; otherwise the painting could fall outside the
        // measured pass, as no event loop runs here.
        dialog->Update();
        benchmark::DoNotOptimize(dialog->GetFirstSelectedRow());
        dialog->Destroy();
        // Destroy only queues a top-level window for deletion. Processing the pending events
        // deletes it, so dialogs do not pile up and their teardown is timed on both sides.
        wxTheApp->ProcessPendingEvents();
    }
}

// Stores nothing: each cell's text is computed when the grid asks for it, so the reference has no
// data to load. Writes are ignored.
class VirtualTable : public wxGridTableBase
{
public:
    int GetNumberRows() override { return kRows; }
    int GetNumberCols() override { return 5; }
    wxString GetValue(int row, int col) override { return col == 0 ? Licence(row) : wxString::Format("v%d", row); }
    void SetValue(int, int, const wxString&) override {}
};

void PickOpen_ref(benchmark::State& state)
{
    Frame host;
    for (auto _ : state)
    {
        auto* dialog = new wxDialog(host.frame, wxID_ANY, "Licences", wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        auto* grid = new wxGrid(dialog, wxID_ANY);
        // Passing true hands the table to the grid, which deletes it.
        grid->SetTable(new VirtualTable(), true, wxGrid::wxGridSelectRows);
        grid->SelectRow(12, true);
        // The second argument adds to the selection; with false, row 12 would be deselected.
        grid->SelectRow(kRows - 5, true);
        grid->MakeCellVisible(9, 0);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        dialog->SetSizer(sizer);
        dialog->SetSize(20, 44, 560, 400);
        dialog->Show();
        dialog->Update();
        dialog->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
}

BENCHMARK(PickOpen_ref)->Name("PickOpen/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(PickOpen_ours)->Name("PickOpen/ours")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Pick", [] {
        // The time is divided by the fixed 500, so the goal of 1 is met up to 500 ms: 400 ms gives
        // 0.8.
        Line("PickOpen: 100,000 licences in ms / 500 ms", Ms("PickOpen/ours"), 500, 1);
        std::printf("  PickOpen: bare wxGrid floor %.1f ms\n", Ms("PickOpen/ref"));
    });
}
