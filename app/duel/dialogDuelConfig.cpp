/*
 * Edits a duel board's settings and round titles in a modal dialog. The constructor fills the
 * template's controls from the board and copies the round titles into m_rounds, the table behind
 * the grid. Validate collects the controls over the values of the Epreuve record, stores them
 * through duelSettings and then has the board rebuild itself. Clearing rounds takes another path:
 * it acts on the board as soon as the operator confirms, without waiting for validation.
 */
#include "dialogDuelConfig.h"

#include <wx/busyinfo.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTemplate.h"
#include "advTools.h"
#include "duelSettings.h"
#include "myBase.h"
#include "panelDuel.h"
#include "sqlRecord.h"

namespace
{
// The label, style and size are set on a copy because the caller's context is const.
advContext DuelConfigRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel("Configuration Duel")
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSizeWH(640, 480);
    return copy;
}

// The position in this list is what Validate stores in "Tir", so reordering the entries would
// change the meaning of stored values.
const char* const kTimeFormats[] = {"Classement", "Dixième de Seconde", "Centième de Seconde"};
const char* const kPresentations[] = {"Club", "Nation", "Equipe", "Progression"};
} // namespace

dialogDuelConfig::dialogDuelConfig(const advContext& context, panelDuel* board)
    : advDialog(DuelConfigRecord(context)), m_board(board)
{
    // Without a board no template is loaded and no handler is bound here; Validate and
    // ClearSelected test m_board again for this case.
    if (!advTools::Assert(board != nullptr))
        return;
    SetIcon(advIcon("32x32_config.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res.xml", "root/panel", "name", "duel_config");
    if (auto* format = GetTemplateObject<wxComboBox>("combo_fmt_time"))
    {
        for (const char* text : kTimeFormats)
            format->Append(wxString::FromUTF8(text));
        const int precision = board->GetPrecision();
        // 1000 selects "Classement", 100 the tenths, and any other precision falls to the
        // hundredths.
        format->SetSelection(precision == 1000 ? 0 : precision == 100 ? 1 : 2);
    }
    if (auto* presentation = GetTemplateObject<wxComboBox>("combo_presentation"))
    {
        for (const char* text : kPresentations)
            presentation->Append(text);
        presentation->SetValue(board->GetPresentationLabel());
    }
    if (auto* finalB = GetTemplateObject<wxCheckBox>("check_final_b"))
        finalB->SetValue(board->HasFinalB());
    if (auto* width = GetTemplateObject<wxSpinCtrl>("spin_largeur_duel"))
    {
        // The range comes before the value, which the control would otherwise limit to its former
        // maximum.
        width->SetRange(0, 1920);
        width->SetValue(board->GetWidthDuel());
    }
    if (auto* height = GetTemplateObject<wxSpinCtrl>("spin_hauteur_couloir"))
    {
        height->SetRange(0, 1080);
        height->SetValue(board->GetHeightCouloir());
    }
    const int tourColumn = m_rounds.AddColumnLong("Tour");
    const int nameColumn = m_rounds.AddColumnChar("Name", 50);
    m_rounds.SetColumnLabel(tourColumn, "Tour");
    m_rounds.SetColumnWidth(tourColumn, 8);
    m_rounds.SetColumnLabel(nameColumn, "Titre");
    m_rounds.SetColumnWidth(nameColumn, 50);
    // Rounds are added in order from 1, so row 0 holds round 1. ClearSelected relies on this when
    // it turns a row into a round number.
    for (int tour = 1; tour <= board->GetNbTour(); ++tour)
    {
        const int row = m_rounds.AddRow();
        m_rounds.SetCellInt(tourColumn, row, tour);
        m_rounds.SetCell(nameColumn, row, board->GetLabelTour(tour));
    }
    m_grid = GetTemplateObject<advGrid>("grid");
    if (m_grid)
    {
        // The grid table works on m_rounds by address, the same table from which Validate reads
        // the titles.
        m_grid->SetGridTable(new advGridTableBase(advContext().SetSqlTable(&m_rounds)), true,
                             wxGrid::wxGridSelectRows);
        m_grid->EnableEditing(true);
        m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
        m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, &dialogDuelConfig::OnRangeSelect, this);
        m_grid->Bind(wxEVT_GRID_EDITOR_SHOWN, &dialogDuelConfig::OnEditorShown, this);
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_OK, "Valider", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Valider");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CLEAR, "Effacer", advBitmap("32x32_clear.png", wxBITMAP_TYPE_PNG), "Effacer");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Annuler", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler");
        // Nothing is selected yet; UpdateToolBar enables the tool once a row is.
        bar->EnableTool(wxID_CLEAR, false);
        bar->Realize();
    }
    // wxWidgets treats wxEVT_TOOL as a synonym of wxEVT_MENU. OnValidate and OnClear do not call
    // Skip, so a click runs them once; skipping there would let the second binding run them again.
    Bind(wxEVT_MENU, &dialogDuelConfig::OnValidate, this, wxID_OK);
    Bind(wxEVT_TOOL, &dialogDuelConfig::OnValidate, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogDuelConfig::OnClear, this, wxID_CLEAR);
    Bind(wxEVT_TOOL, &dialogDuelConfig::OnClear, this, wxID_CLEAR);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_TOOL, &advDialog::OnCancel, this, wxID_CANCEL);
    SetValidateCancelKeys();
    Fit();
    Centre(wxBOTH);
}

dialogDuelConfig::~dialogDuelConfig()
{
    // Members are destroyed before the base class destroys the child windows, so the grid must let
    // go of m_rounds here or it would outlive the table it shows.
    if (m_grid)
        m_grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
}

// Answers true when there is no board, as there is nothing to store, and false when the record is
// missing or the save fails.
bool dialogDuelConfig::Validate()
{
    if (!m_board)
        return true;
    wxBusyCursor busy;
    myBase* base = m_board->GetBase();
    const sqlRecord* race = base ? base->GetRecord("Epreuve") : nullptr;
    if (!advTools::Assert(race != nullptr))
        return false;
    // A missing control keeps its column's value.
    duelSettings::Values values;
    values.tir = race->GetStringByName("Tir");
    values.presentation = race->GetStringByName("Penalite_tir");
    // Only the text "0" means no B final; any other content, even an empty one, counts as 1.
    values.finalB = race->GetStringByName("Nb_participants") == "0" ? 0 : 1;
    if (auto* format = GetTemplateObject<wxComboBox>("combo_fmt_time"))
        values.tir = advString::FromInt(format->GetSelection());
    if (auto* presentation = GetTemplateObject<wxComboBox>("combo_presentation"))
        values.presentation = presentation->GetValue();
    if (auto* finalB = GetTemplateObject<wxCheckBox>("check_final_b"))
        values.finalB = finalB->GetValue() ? 1 : 0;
    // The two sizes are not part of `values`: they go straight to the board through its setters,
    // before the save.
    if (advTemplate* layout = dynamic_cast<advTemplate*>(GetTemplate(false)))
    {
        // A text that is no number gives 0.
        for (const auto& [name, set] :
             {std::pair<const char*, void (chronoPanelDuel::*)(int)>{"spin_largeur_duel", &chronoPanelDuel::SetWidthDuel},
              {"spin_hauteur_couloir", &chronoPanelDuel::SetHeightCouloir}})
            if (layout->HasObjectName(name))
            {
                long value = 0;
                if (!layout->GetValue(name).ToLong(&value))
                    value = 0;
                (m_board->*set)(static_cast<int>(value));
            }
    }
    // Titles are pushed in row order, so the first belongs to round 1.
    for (int row = 0; row < m_rounds.GetNbRows(); ++row)
        values.titles.push_back(m_rounds.GetCellByName("Name", row));
    // The base cannot be null here, since the record checked above came from it. The board is
    // rebuilt only after a successful save.
    if (!duelSettings::Save(*base, m_board->GetCodeEvenement(), m_board->GetCodeEpreuve(), values))
        return false;
    m_board->Rebuild();
    return true;
}

void dialogDuelConfig::OnValidate(wxCommandEvent&)
{
    // A failed store leaves the dialog open; the engine reported why.
    if (Validate())
        EndModal(wxID_OK);
}

// Returns how many rounds were deleted: 0 when no row is selected or the operator declines. One
// question covers the whole selection.
int dialogDuelConfig::ClearSelected()
{
    if (!m_grid || !m_board)
        return 0;
    const wxArrayInt rows = m_grid->GetSelectedRows();
    if (rows.empty())
        return 0;
    const wxString question =
        rows.size() == 1 ? wxString::FromUTF8("Confirmation de l'éffacement du tour selectionné ?")
                         : wxString::FromUTF8("Confirmation de l'éffacement des ") +
                               wxString::Format("%zu", rows.size()) + wxString::FromUTF8(" tours selectionnés ?");
    if (advPrompt::Box(question, "Information", wxYES_NO | wxICON_INFORMATION) != wxYES)
        return 0;
    wxBusyCursor busy;
    int count = 0;
    // Rows count from 0 and rounds from 1, so row 2 deletes round 3. A deletion the board refuses
    // is left out of the count.
    for (int row : rows)
        if (m_board->DeleteTour(row + 1))
            ++count;
    return count;
}

void dialogDuelConfig::OnClear(wxCommandEvent&)
{
    ClearSelected();
}

void dialogDuelConfig::UpdateToolBar()
{
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
        bar->EnableTool(wxID_CLEAR, m_grid && !m_grid->GetSelectedRows().empty());
}

void dialogDuelConfig::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    UpdateToolBar();
    // Skip lets the grid's other handlers see the selection change.
    event.Skip();
}

void dialogDuelConfig::OnEditorShown(wxGridEvent& event)
{
    // The round number stays read-only because it identifies the row's round; the title may be
    // edited.
    if (event.GetCol() == m_rounds.GetIndexColumn("Tour"))
        event.Veto();
    else
        event.Skip();
}
