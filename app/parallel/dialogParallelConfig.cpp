/*
 * Edits the time unit, mode, type and tours of a board's parallel race. The constructor fills
 * three combo boxes from the board and copies the tours into an in-memory table that the grid
 * edits. Nothing typed there reaches the race until Validate gathers the values, saves them
 * through the board's model and rebuilds the board. Clearing tours does not wait for that: once
 * confirmed it acts on the board at once, so cancelling the dialog afterwards does not undo it.
 * The table belongs to the dialog, so the grid is detached from it in the destructor.
 */
#include "dialogParallelConfig.h"

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/utils.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advPrompt.h"
#include "advTools.h"
#include "panelParallel.h"
#include "sqlTable.h"

namespace
{
// The order matters: the constructor and Validate use index 0 for "ms" and index 1 for "cs".
const char* const kUnits[] = {"Milli-Seconde", "Centième de Seconde"};
// A mode is selected and saved by its text, so these strings must match what the board's
// GetModeText returns.
const char* const kModes[] = {"LNT", "KO-SYSTEM", "PARALLELE TOTAL", "PARALLELE ECART", "TEAM EVENT TOTAL",
                              "TEAM EVENT ECART"};

advContext ParallelConfigRecord(const advContext& context)
{
    // The settings go into a copy, since the caller's context is const.
    advContext copy(context);
    copy.SetLabel("Configuration Parallele")
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSizeWH(500, 400);
    return copy;
}
} // namespace

dialogParallelConfig::dialogParallelConfig(const advContext& context, panelParallel* board)
    : advDialog(ParallelConfigRecord(context)), m_board(board)
{
    // Without a board m_rounds stays null and no control is filled; the public methods test for
    // this before they work.
    if (!advTools::Assert(board != nullptr))
        return;
    LoadTemplate("./res/res.xml", "root/panel", "name", "parallel_config");
    advBitmap::SetWindowIcon(this, advBitmap("32x32_config.png", wxBITMAP_TYPE_PNG));
    if (auto* unit = GetTemplateObject<wxComboBox>("combo_fmt_time"))
    {
        for (const char* item : kUnits)
            unit->Append(wxString::FromUTF8(item));
        // Any unit other than "ms" is shown as the second entry.
        unit->SetSelection(board->GetUnite() == "ms" ? 0 : 1);
    }
    if (auto* mode = GetTemplateObject<wxComboBox>("combo_mode"))
    {
        for (const char* item : kModes)
            mode->Append(item);
        mode->SetStringSelection(board->GetModeText());
    }
    if (auto* type = GetTemplateObject<wxComboBox>("combo_type"))
    {
        type->Append("KVB");
        type->Append("QRX");
        type->SetStringSelection(board->GetTypeText());
    }

    m_rounds = std::make_unique<sqlTable>("rounds");
    m_rounds->AddColumnLong("Tour");
    m_rounds->AddColumnChar("Name", 30);
    m_rounds->AddColumnLong("Run");
    m_rounds->AddColumnLong("Diff");
    const char* labels[][2] = {{"Tour", "Tour"}, {"Name", "Titre"}, {"Run", "Nbr. de Run"}, {"Diff", "Ecart Max (ms)"}};
    const int widths[] = {8, 30, 12, 15};
    // Labels and widths are matched by position: "Name" is entry 1 in both and gets width 30. A
    // new column needs an entry in each array and a higher bound here.
    for (int c = 0; c < 4; ++c)
    {
        m_rounds->SetColumnLabelByName(labels[c][0], labels[c][1]);
        m_rounds->SetColumnWidthByName(labels[c][0], widths[c]);
    }
    // Each tour's stored title, else its generated one.
    const auto tours = board->GetModel().GetTourSettings();
    for (size_t i = 0; i < tours.size(); ++i)
    {
        const int row = m_rounds->AddRow();
        // Tours are numbered from 1 and rows from 0, so row 0 holds tour 1; ClearSelected relies
        // on this when it turns a selected row into a tour.
        m_rounds->SetCellIntByName("Tour", row, static_cast<int>(i + 1));
        m_rounds->SetCellByName("Name", row, tours[i].title);
        m_rounds->SetCellIntByName("Run", row, tours[i].runs);
        m_rounds->SetCellIntByName("Diff", row, tours[i].gap);
    }
    if (advGrid* grid = GetGrid())
    {
        // The grid works directly on m_rounds, so an accepted edit is already in the table that
        // Validate reads.
        grid->SetGridTable(new advGridTableBase(advContext().SetSqlTable(m_rounds.get())), true,
                           wxGrid::wxGridSelectRows);
        grid->EnableEditing(true);
        grid->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
            event.Skip();
            // The update is put off until the event has been handled, so that UpdateToolBar reads
            // the selection once it has settled.
            CallAfter([this] { UpdateToolBar(); });
        });
        grid->Bind(wxEVT_GRID_RANGE_SELECT, [this](wxGridRangeSelectEvent& event) {
            event.Skip();
            CallAfter([this] { UpdateToolBar(); });
        });
        grid->Bind(wxEVT_GRID_EDITOR_SHOWN, &dialogParallelConfig::OnEditorShown, this);
        grid->Bind(wxEVT_GRID_CELL_CHANGED, &dialogParallelConfig::OnCellChanged, this);
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_OK, "Valider", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Valider");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CLEAR, "Effacer", advBitmap("32x32_clear.png", wxBITMAP_TYPE_PNG), "Effacer");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Annuler", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler");
        bar->Realize();
        // Clearing needs a selected row; UpdateToolBar enables the tool when there is one.
        bar->EnableTool(wxID_CLEAR, false);
    }
    Bind(wxEVT_MENU, &dialogParallelConfig::OnTool, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogParallelConfig::OnTool, this, wxID_CLEAR);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    // Accelerators send the same menu event as the tools, so Return and Escape reach the handlers
    // bound above.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, WXK_RETURN, wxID_OK);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    Fit();
    Centre(wxBOTH);
}

dialogParallelConfig::~dialogParallelConfig()
{
    // The grid lets the table go before the dialog does.
    if (advGrid* grid = GetGrid())
        grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
}

advGrid* dialogParallelConfig::GetGrid() const
{
    return GetTemplateObject<advGrid>("grid");
}

void dialogParallelConfig::OnTool(wxCommandEvent& event)
{
    if (event.GetId() == wxID_OK)
        Validate();
    else if (event.GetId() == wxID_CLEAR)
        ClearSelected();
}

bool dialogParallelConfig::Validate()
{
    if (!m_board || !m_rounds)
        return false;
    wxBusyCursor busy;
    // A value still being typed lives in the cell editor, not in m_rounds, and would be missed
    // without this. Saving a changed gap can also raise the cell change event, and with it the
    // question of Propagate.
    if (advGrid* grid = GetGrid(); grid && grid->IsCellEditControlEnabled())
        grid->SaveEditControlValue();
    auto* unit = GetTemplateObject<wxComboBox>("combo_fmt_time");
    auto* mode = GetTemplateObject<wxComboBox>("combo_mode");
    auto* type = GetTemplateObject<wxComboBox>("combo_type");
    // The tours are passed on in row order, so entry 0 describes tour 1.
    std::vector<myParallelBoard::TourSettings> tours;
    for (int row = 0; row < m_rounds->GetNbRows(); ++row)
        tours.push_back({m_rounds->GetCellByName("Name", row), m_rounds->GetCellIntByName("Run", row, 2),
                         m_rounds->GetCellIntByName("Diff", row, 500)});
    wxString error;
    // "cs" is sent only when the second unit is selected, "ms" in every other case. A mode or type
    // whose combo box is absent keeps the board's present value.
    if (!m_board->GetModel().SaveSettings(unit && unit->GetSelection() == 1 ? "cs" : "ms",
                                          mode ? mode->GetStringSelection() : m_board->GetModeText(),
                                          type ? type->GetStringSelection() : m_board->GetTypeText(), tours, error))
    {
        advPrompt::Box(error, "Erreur", wxOK | wxICON_ERROR);
        return false;
    }
    // Reached only after a successful save, so the board is rebuilt from settings that are stored.
    m_board->Rebuild();
    // EndModal may be called only on a dialog shown modally; otherwise just the return code is
    // recorded.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
    return true;
}

int dialogParallelConfig::ClearSelected()
{
    advGrid* grid = GetGrid();
    if (!grid || !m_board)
        return 0;
    wxArrayInt rows = grid->GetSelectedRows();
    if (rows.empty())
        return 0;
    // The grid does not promise the selected rows in order, and the loop below depends on
    // ascending order.
    rows.Sort([](int* a, int* b) { return *a - *b; });
    const wxString question =
        rows.size() == 1 ? wxString::FromUTF8("Confirmation de l'éffacement du tour selectionné ?")
                         : wxString::FromUTF8("Confirmation de l'éffacement des ") + wxString::Format("%zu", rows.size()) +
                               wxString::FromUTF8(" tours selectionnés ?");
    if (advPrompt::Box(question, "Information", wxYES_NO | wxICON_QUESTION) != wxYES)
        return 0;
    wxBusyCursor busy;
    int deleted = 0;
    // Goes from the last tour to the first: with rows 1 and 3 selected, tour 4 is deleted, then
    // tour 2. The test comes before the decrement, so the unsigned index stops at 0 without
    // wrapping round.
    for (size_t i = rows.size(); i-- > 0;)
        deleted += m_board->DeleteTour(rows[i] + 1) ? 1 : 0;
    // Counts the successful deletions, so it can be lower than the number of selected rows.
    return deleted;
}

bool dialogParallelConfig::Propagate(int row)
{
    if (!m_rounds || row < 0 || row >= m_rounds->GetNbRows())
        return false;
    if (advPrompt::Box("Propagation de la valeur vers le bas ?", "Confirmation", wxYES_NO | wxICON_QUESTION) != wxYES)
        return false;
    const wxString value = m_rounds->GetCellByName("Diff", row);
    // Only later rows change: from row 1 of 4, rows 2 and 3 are written. From the last row nothing
    // is copied, yet the result is still true.
    for (int r = row + 1; r < m_rounds->GetNbRows(); ++r)
        m_rounds->SetCellByName("Diff", r, value);
    // The values went straight into the table, so the grid has to be told to redraw. No cell
    // change event is raised for them, so Propagate does not start again.
    if (advGrid* grid = GetGrid())
        grid->ForceRefresh();
    return true;
}

void dialogParallelConfig::OnCellChanged(wxGridEvent& event)
{
    advGrid* grid = GetGrid();
    // The event comes after the new value is stored, so Propagate reads the gap just entered.
    if (grid && grid->GetColName(event.GetCol()) == "Diff")
        Propagate(event.GetRow());
    event.Skip();
}

void dialogParallelConfig::OnEditorShown(wxGridEvent& event)
{
    advGrid* grid = GetGrid();
    // The tour number identifies the row and cannot be edited; for the other columns Skip lets the
    // editor open.
    if (grid && grid->GetColName(event.GetCol()) == "Tour")
        event.Veto();
    else
        event.Skip();
}

void dialogParallelConfig::UpdateToolBar()
{
    advGrid* grid = GetGrid();
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
        bar->EnableTool(wxID_CLEAR, grid && !grid->GetSelectedRows().empty());
}
