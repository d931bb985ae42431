/*
 * Builds the race list window from a template and turns its tool bar commands into changes of the
 * report's base. The grid shows the base's own "Epreuve" table rather than a copy, so OnSelection
 * detaches it before races are removed and attaches it again afterwards. m_title gets a text only
 * from the competitor filter. ApplyReportFilter is the entry point: it chooses between this window
 * and the competitor filter, then either stores the outcome in the report's parameters or deletes
 * the base.
 */
#include "dialogFilterEpreuve.h"

#include <vector>

#include <wx/grid.h>

#include "advApp.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advTools.h"
#include "dialogFilterConcurrent.h"
#include "luaTable.h"
#include "myBase.h"
#include "myFilterRules.h"
#include "sqlTable.h"

namespace
{
const char* const kRaceColumns = "Code_epreuve, Code_categorie, Sexe, Distance, Penalite_appliquee, Fichier_transfert";

// Works on a copy, so the caller's context keeps its own label, style and size. It runs in the
// initializer list, before the base class receives the context. A height of -1 is wxWidgets'
// default coordinate: only the width is asked for.
advContext RaceRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel("Filtrage des Epreuves").SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER).SetSizeWH(640, -1);
    return copy;
}

// The rows of the table whose state is `state`.
std::vector<int> RowsInState(const sqlTable& table, int state)
{
    std::vector<int> rows;
    for (int row = 0; row < table.GetNbRows(); ++row)
        if (table.GetRowState(row) == state)
            rows.push_back(row);
    return rows;
}
} // namespace

// A null base is let through: the grid then gets a null table, and the commands that need a table
// return early.
dialogFilterEpreuve::dialogFilterEpreuve(const advContext& context, myBase* base, bool recompute)
    : advDialog(RaceRecord(context)), m_base(base), m_recompute(recompute)
{
    sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    SetIcon(advIcon("32x32_list.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res.xml", "root/panel", "name", "filter_epreuve");
    m_grid = GetTemplateObject<advGrid>("grid");
    m_toolBar = GetTemplateObject<advToolBar>("tb");
    if (m_grid)
    {
        m_grid->SetTable(races, kRaceColumns);
        m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
        m_grid->EnableEditing(false);
        m_grid->sortable = false;
        m_grid->stretchLastColumn = true;
        m_grid->stretchThreshold = 0;
        m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, &dialogFilterEpreuve::OnGridRangeSelect, this);
    }
    if (m_toolBar)
    {
        const auto add = [this](int id, const wxString& label, const char* picture, const wxString& help) {
            m_toolBar->AddToolBitmap(id, label, advBitmap(picture, wxBITMAP_TYPE_PNG), help);
        };
        add(wxID_OK, "Scratch", "32x32_ok.png", "Toutes les Epreuves");
        m_toolBar->AddStretchableSpace();
        add(ID_SELECTION, wxString::FromUTF8("Sélection"), "32x32_select.png",
            wxString::FromUTF8("Sélection des Epreuves"));
        m_toolBar->AddStretchableSpace();
        add(ID_FILTRAGE, "Filtrage", "32x32_juges.png", "Filtrage des Concurrents");
        m_toolBar->AddStretchableSpace();
        add(wxID_CANCEL, "Annuler", "vpe32x32_close.png", "Annuler");
        m_toolBar->Realize();
    }
    Bind(wxEVT_MENU, &dialogFilterEpreuve::OnScratch, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogFilterEpreuve::OnSelection, this, ID_SELECTION);
    Bind(wxEVT_MENU, &dialogFilterEpreuve::OnFilterConcurrents, this, ID_FILTRAGE);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    SetValidateCancelKeys();
    Fit();
    // Nothing is selected yet, so this first call greys the selection tool until OnGridRangeSelect
    // reports a row.
    UpdateSelectionTool();
    CentreOnParent();
}

dialogFilterEpreuve::~dialogFilterEpreuve() = default;

void dialogFilterEpreuve::UpdateSelectionTool()
{
    if (m_grid && m_toolBar)
        m_toolBar->EnableTool(ID_SELECTION, m_grid->GetSelectedRowCount() > 0);
}

void dialogFilterEpreuve::OnGridRangeSelect(wxGridRangeSelectEvent& event)
{
    UpdateSelectionTool();
    event.Skip();
}

void dialogFilterEpreuve::OnScratch(wxCommandEvent& event)
{
    (void)event;
    EndModal(wxID_OK);
}

// The guard checks that the grid really shows this base's race table, since the chosen row numbers
// are applied to that table. When a check fails the dialog stays open and nothing changes.
void dialogFilterEpreuve::OnSelection(wxCommandEvent& event)
{
    (void)event;
    sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    if (!m_grid || !races || m_grid->GetSourceTable() != races || !myFilterRules::CanSelectRaces(*m_base) ||
        m_grid->GetSelectedRowCount() == 0)
        return;
    // The grid's selection reaches the table's rows through a state of its
    // own; every row gets its earlier state back.
    constexpr int kChosen = 4;
    // States are kept by row index, which holds because no row is added or removed before they are
    // restored. With states {0, 2, 0} and the second race selected, the table passes through {0,
    // 0, 0} and {0, 4, 0}, RowsInState answers {1}, and the loop puts {0, 2, 0} back.
    std::vector<int> states;
    for (int row = 0; row < races->GetNbRows(); ++row)
        states.push_back(races->GetRowState(row));
    races->SetRowsState(0);
    m_grid->SetSelectedRowsState(kChosen);
    const std::vector<int> chosen = RowsInState(*races, kChosen);
    for (int row = 0; row < races->GetNbRows(); ++row)
        races->SetRowState(row, states[static_cast<size_t>(row)]);
    // The grid lets go of the rows before they go.
    m_grid->ClearSelection();
    m_grid->SetTable(nullptr);
    myFilterRules::SelectRaces(*m_base, chosen);
    m_grid->SetTable(races, kRaceColumns);
    EndModal(wxID_OK);
}

void dialogFilterEpreuve::OnFilterConcurrents(wxCommandEvent& event)
{
    (void)event;
    sqlTable* body = m_base ? m_base->GetTable("body") : nullptr;
    if (!body)
        return;
    advContext context;
    context.SetParent(this).SetSqlTable(body);
    dialogFilterConcurrent dialog(context, dialogFilterConcurrent::FLAG_TITLE);
    // Cancelling the inner dialog leaves this one running, so the user is back at the race list.
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!dialog.GetFilter().empty() && m_recompute)
        myFilterRules::RecomputeRanks(*m_base);
    m_title = dialog.GetTitle();
    EndModal(wxID_OK);
}

// Takes charge of the base on cancel: it is freed with delete, so it must come from new, and other
// pointers to it are dead once the answer is false.
bool dialogFilterEpreuve::ApplyReportFilter(luaTable& params, myBase*& base, bool recompute)
{
    if (!advTools::Assert(base != nullptr))
        return false;
    wxWindow* parent = dynamic_cast<wxWindow*>(params.GetWnd("parent"));
    if (!parent && advApp::GetApp() && advApp::GetApp()->GetNbFrames() > 0)
        parent = dynamic_cast<wxWindow*>(advApp::GetApp()->GetLastFrame());
    advContext context;
    context.SetParent(parent);
    int modal = wxID_CANCEL;
    wxString title;
    // Asked once, before a dialog can remove races: after a selection that leaves one race, the
    // answer handed to StoreReportFilter could otherwise differ.
    const bool raceFilter = myFilterRules::NeedsRaceFilter(*base);
    if (raceFilter)
    {
        dialogFilterEpreuve dialog(context, base, recompute);
        modal = dialog.ShowModal();
        title = dialog.GetTitle();
    }
    else
    {
        context.SetSqlTable(base->GetTable("body"));
        dialogFilterConcurrent dialog(context, dialogFilterConcurrent::FLAG_TITLE);
        modal = dialog.ShowModal();
        title = dialog.GetTitle();
        if (modal == wxID_OK && !dialog.GetFilter().empty() && recompute)
            myFilterRules::RecomputeRanks(*base);
    }
    if (modal != wxID_OK)
    {
        // The dialogs lived in the blocks above and are already destroyed, so their grids no
        // longer refer to a table of this base.
        delete base;
        base = nullptr;
        return false;
    }
    myFilterRules::StoreReportFilter(params, title, *base, raceFilter);
    return true;
}
