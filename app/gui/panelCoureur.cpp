/*
 * Shows runner searches in two places, a docked page and a completion pop-up, and registers the
 * runners chosen there. Each owner holds a myCoureur that runs the search and owns the result
 * table, while its grid displays that table through a table model. The grid therefore has to be
 * detached before the myCoureur is replaced, reset or destroyed. On the page, NewSearch prepares
 * the criteria and Search fills the grid, then Inscrire stores the selected rows and reloads the
 * registration list. The pop-up instead loads one row and tells its owner by an event.
 */
#include "panelCoureur.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advSearchCtrl.h"
#include "myApp.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myConcurrentChecks.h"
#include "myCoureur.h"
#include "panelConcurrent.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// ---------------------------------------------------------------- display

void BindCoureurGridDisplay(advGrid* grid, std::function<myCoureur*()> model)
{
    if (!grid)
        return;
    // The handlers ask for the model at each event instead of keeping a pointer, because NewSearch
    // replaces the object after the binding; a null answer leaves the cell undecorated.
    grid->Bind(GRID_CELL_CONTEXT, [grid, model](wxGridEvent& event) {
        auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
        myCoureur* coureur = model();
        const sqlTable* shown = grid->GetTable();
        if (!c || !coureur || !shown || c->isSelected)
            return;
        if (coureur->IsBoldColumn(grid->GetColName(event.GetCol())))
            c->font.MakeBold();
        if (myCoureur::IsExpired(*shown, event.GetRow()))
        {
            c->bkColorStart = wxColour(192, 0, 0);
            c->bkColorEnd = wxColour(128, 0, 0);
            c->bkDirection = wxDOWN;
            c->textColor = *wxWHITE;
        }
    });
    grid->Bind(GRID_COL_LABEL_CONTEXT, [grid, model](wxGridEvent& event) {
        auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
        myCoureur* coureur = model();
        if (c && coureur)
            c->text = coureur->ColLabelText(event.GetRow(), grid->GetColName(event.GetCol()), c->text);
    });
    grid->Bind(GRID_COL_LABEL_SPAN, [grid](wxGridEvent& event) {
        auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
        if (!c)
            return;
        const int row = event.GetRow();
        const int col = event.GetCol();
        // 0 empties the label's rectangle; 3 spreads the label over its column and the next two;
        // -2 spreads it over the first two label rows; another value keeps the span already in the
        // context.
        switch (myCoureur::ColLabelSpan(row, grid->GetColName(col)))
        {
        case 0: c->spanRect = wxRect(); break;
        case 3:
            // The end column is held at the last one: with 10 columns, column 8 would reach 10 and
            // stops at 9. The union of the first and last rectangles also covers a column between
            // them.
            c->spanRect = grid->GetColLabelRowRect(0, col).Union(
                grid->GetColLabelRowRect(0, std::min(col + 2, grid->GetNumberCols() - 1)));
            break;
        case -2: c->spanRect = grid->GetColLabelRowRect(0, col).Union(grid->GetColLabelRowRect(1, col)); break;
        default: break;
        }
    });
    grid->Bind(GRID_CORNER_LABEL_CONTEXT, [grid](wxGridEvent& event) {
        auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
        const sqlTable* source = grid->GetSourceTable();
        if (!c || event.GetRow() != 0 || !source)
            return;
        const wxString icon = myCoureur::CornerIcon(source->GetName());
        if (!icon.empty())
            c->bitmaps.Add(advBitmap::Icon(icon), wxALIGN_CENTRE_HORIZONTAL, wxALIGN_CENTRE_VERTICAL);
    });
    grid->Bind(GRID_CORNER_LABEL_SPAN, [grid](wxGridEvent& event) {
        auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
        if (!c)
            return;
        // The first corner row takes the height of the first two label rows and the other corner
        // rows get an empty rectangle; with heights of 20 and 18 the icon is centred in 38.
        if (event.GetRow() == 0)
            c->spanRect =
                wxRect(0, 0, grid->GetRowLabelSize(), grid->GetColLabelRowSize(0) + grid->GetColLabelRowSize(1));
        else
            c->spanRect = wxRect();
    });
}

namespace
{
// Installs a table model over the model's result in the grid.
void ShowResult(advGrid* grid, myCoureur* model)
{
    sqlTable* result = model ? model->GetTable() : nullptr;
    if (!grid || !result)
        return;
    advContext context;
    context.SetSqlTable(result);
    grid->SetGridTable(new advGridTableBase(context), true, wxGrid::wxGridSelectRows);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->ForceRefreshAll();
}

void SetUpGrid(advGrid* grid, int labelRows)
{
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->EnableEditing(false);
    // The spans and the corner rely on label rows 0 and 1 being there, so existing rows are
    // cleared and two custom rows come first. The filter row is added for the page, which passes
    // 3, and not for the pop-up, which passes 2.
    grid->ClearColLabelRows();
    grid->AddColLabelRow(advGrid::LABEL_CUSTOM, -1);
    grid->AddColLabelRow(advGrid::LABEL_CUSTOM, -1);
    if (labelRows > 2)
        grid->AddColLabelRow(advGrid::LABEL_FILTER, -1);
    grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
}

} // namespace

// ---------------------------------------------------------------- the runner-search page

panelCoureur::panelCoureur(const advContext& context) : advPanel(context)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_tools =
        new advToolBar(advContext().SetParent(this).SetName("tb").SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT));
    m_tools->AddToolBitmap(idInscrire, "Inscrire", advBitmap("32x32_list_add.png", wxBITMAP_TYPE_PNG), "Inscrire");
    m_tools->AddStretchableSpace();
    m_tools->AddToolBitmap(idQuitter, "Quitter", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Quitter (Esc)");
    m_tools->Realize();
    sizer->Add(m_tools, 0, wxEXPAND);
    m_grid = new advGrid(advContext().SetParent(this).SetName("grid"));
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    SetUpGrid(m_grid, 3);
    BindCoureurGridDisplay(m_grid, [this] { return m_model.get(); });
    m_grid->Bind(wxEVT_GRID_RANGE_SELECT, &panelCoureur::OnRangeSelect, this);
    // Needs both the tool bar and the grid, so it comes after their creation; nothing is selected
    // yet, which disables the register button.
    UpdateToolBar();
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Inscrire(); }, idInscrire);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
        if (advAuiManager* manager = advAuiFrame::FindAuiManager(this))
            manager->HideWindow(this);
        },
        idQuitter);
}

panelCoureur::~panelCoureur()
{
    // The grid's model refers to the result table: it goes first.
    if (m_grid)
        m_grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
}

myCoureur* panelCoureur::NewSearch(const wxString& code, bool validOnly, myBase* base)
{
    // The old result table goes away with the old myCoureur on the next statement, so the grid has
    // to let go of it first. The pointer returned stays owned by the page and is valid until the
    // next NewSearch; the caller can refine the criteria through it before calling Search.
    if (m_grid)
        m_grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
    m_model = std::make_unique<myCoureur>(base);
    m_model->SetSource(code, validOnly);
    return m_model.get();
}

void panelCoureur::Search()
{
    if (!m_grid || !m_model)
        return;
    m_model->Search(-1);
    m_model->SetupColumns();
    ShowResult(m_grid, m_model.get());
    UpdateToolBar();
    if (advAuiManager* manager = advAuiFrame::FindAuiManager(this))
    {
        wxAuiPaneInfo& pane = manager->GetPane(this);
        // GetPane answers with an invalid null pane when the manager does not know the window.
        // Otherwise the caption gets the filter label and the row count, as in "Filtre X / 12" for
        // a label X and 12 rows.
        if (pane.IsOk())
        {
            const int rows = m_model->GetTable() ? m_model->GetTable()->GetNbRows() : 0;
            pane.Caption("Filtre " + m_model->GetFilterLabel() + wxString::Format(" / %d", rows));
            manager->Update();
        }
    }
}

int panelCoureur::Inscrire()
{
    myAuiFrameConcurrent* frame = myAuiFrameConcurrent::Find(this);
    panelConcurrentGrid* list = frame ? frame->GetPanelGrid() : nullptr;
    sqlTable* shown = m_grid ? m_grid->GetTable() : nullptr;
    if (!frame || !list || !m_model || !shown)
        return 0;
    const wxArrayInt rows = m_grid->GetSelectedRowArray();
    if (rows.IsEmpty())
        return 0;
    const wxString question =
        rows.size() == 1
            ? wxString::FromUTF8("Confirmation Inscription du coureur sélectionné ?")
            : wxString::Format(wxString::FromUTF8("Confirmation Inscription des %d coureurs sélectionnés ? "),
                               static_cast<int>(rows.size()));
    if (advPrompt::Box(question, "Confirmation", wxYES_NO | wxICON_INFORMATION) != wxYES)
        return 0;
    wxBusyCursor busy;
    myConcurrentChecks::Page page = list->ChecksPage();
    int stored = 0;
    for (const int row : rows)
    {
        // Inscrire takes up the runner of that row and StoreInscription is given the page alone,
        // so the two calls have to stay paired, row by row, in this order. A row that fails in
        // either is not counted and the loop goes on: 3 selected with 1 refused returns 2.
        if (!m_model->Inscrire(row, shown))
            continue;
        const myConcurrentChecks::Stored result = myConcurrentChecks::StoreInscription(page);
        if (result == myConcurrentChecks::Stored::Created || result == myConcurrentChecks::Stored::Updated)
            ++stored;
    }
    if (advAuiManager* manager = advAuiFrame::FindAuiManager(this))
        manager->HideWindow(this);
    list->ReloadConcurrents();
    list->SetFocus();
    return stored;
}

void panelCoureur::OnRangeSelect(wxGridRangeSelectEvent& event)
{
    UpdateToolBar();
    event.Skip();
}

void panelCoureur::UpdateToolBar()
{
    if (!m_tools || !m_grid)
        return;
    m_tools->EnableTool(idInscrire, !m_grid->GetSelectedRowArray().IsEmpty());
    m_tools->Refresh();
}

void panelCoureur::RefreshGrid()
{
    if (!m_grid)
        return;
    // The view over the rows is cleared before they are synchronised, then the grid is redrawn;
    // the pop-up's Search follows the same order when it keeps its table.
    if (advGridTableBase* model = m_grid->GetTableBase())
        model->ClearView();
    m_grid->SynchronizeRowsSrc(false);
    m_grid->ForceRefreshAll();
}

// ---------------------------------------------------------------- the completion pop-up

advAutoCompleteFrameCoureur::advAutoCompleteFrameCoureur(const advContext& context, myCoureur* model) : m_model(model)
{
    Create(context);
}

advAutoCompleteFrameCoureur::~advAutoCompleteFrameCoureur()
{
    if (advGrid* grid = GetGrid())
        grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
}

bool advAutoCompleteFrameCoureur::Create(const advContext& context)
{
    if (!CreateFromContext(context))
        return false;
    advGrid* grid = GetGrid();
    if (grid)
    {
        SetUpGrid(grid, 2);
        BindCoureurGridDisplay(grid, [this] { return m_model.get(); });
        grid->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_TAB)
                Hide();
            else
                event.Skip();
        });
    }
    Fit();
    return true;
}

void advAutoCompleteFrameCoureur::Search(const wxString& code, bool validOnly, const wxString& text, int limit,
                                         bool afresh)
{
    advGrid* grid = GetGrid();
    if (!grid || !m_model)
        return;
    // An owner that is a search control names the column to search; otherwise the pop-up's own
    // column is used.
    auto* owner = dynamic_cast<advSearchCtrl*>(GetOwner());
    const wxString field = owner ? owner->GetAutoCompleteColumn() : GetColumn();
    // A new code or afresh forces a rebuild. validOnly is not compared and is read only while
    // building, so a caller that changes it alone has to pass afresh.
    if (m_model->GetCode() != code || afresh)
    {
        grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
        m_model->Reset();
    }
    SetBusy(true);
    if (m_model->GetTable())
    {
        // The source is unchanged, so the table and its columns are kept and only the rows are
        // searched again.
        m_model->SetSearchText(field, text);
        m_model->Search(limit);
        if (advGridTableBase* model = grid->GetTableBase())
            model->ClearView();
        grid->SynchronizeRowsSrc(false);
        grid->ForceRefreshAll();
    }
    else
    {
        m_model->SetSource(code, validOnly);
        m_model->SetSearchText(field, text);
        m_model->Search(limit);
        m_model->SetupColumns();
        ShowResult(grid, m_model.get());
    }
    SetBusy(false);
}

void advAutoCompleteFrameCoureur::Reset()
{
    if (!m_model)
        return;
    if (advGrid* grid = GetGrid())
        grid->SetGridTable(nullptr, false, wxGrid::wxGridSelectRows);
    m_model->Reset();
}

bool advAutoCompleteFrameCoureur::SelectRow(int row)
{
    advGrid* grid = GetGrid();
    if (!grid || !m_model || row < 0 || row >= grid->GetNumberRows())
        return false;
    // The runner is loaded before the event is sent, so handlers find it ready. ProcessEvent runs
    // them at once, which keeps the pop-up pointer in the client data valid for them; the pop-up
    // is hidden after they return.
    m_model->Inscrire(row, grid->GetTable());
    if (wxWindow* owner = GetOwner())
    {
        wxCommandEvent selected(advEVT_AUTOCOMPLETE_SELECTED, 0);
        selected.SetInt(row);
        selected.SetClientData(this);
        selected.SetEventObject(owner);
        owner->GetEventHandler()->ProcessEvent(selected);
    }
    Hide();
    return true;
}
