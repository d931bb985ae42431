/*
 * Presents one week of ski-school courses in a grid whose day marks are changed by clicking.
 * SetWeek fills the sqlTable the grid owns, and everything else works on that table: clicks go to
 * the myCoursQRX rules, which change the marks, and the painting code reads the marks back to
 * choose images. After a change the caller repaints what depends on it, because the rules know
 * nothing of the grid. A change of row selection pushes the matching timetable slots to the pupils
 * pane. The page around the grid adds its own copy of the competition database object.
 */
#include "panelCoursQRX.h"

#include <wx/sizer.h>
#include <wx/utils.h>

#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advContext.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advPanelMessage.h"
#include "myApp.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseQRX.h"
#include "myCoursQRXRules.h"
#include "panelEleveQRX.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace coursQRX
{
const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);
const wxColour kGreyStart(192, 192, 192);
const wxColour kGreyEnd(230, 230, 230);
// The grid's visible columns (the table's list ends with a blank the
// grid's parser trims).
const char* const kVisible = "Code_prestation, Code_cours, Code_specialite, Code_niveau, Code_langue, Code_rdv, "
                             "Code_classe_age, Heure, Jour1, Jour2, Jour3, Jour4, Jour5, Jour6, Jour7, Total ";
} // namespace coursQRX

const char* const panelCoursQRX::PANE = "panel_cours_qrx";

// ---------------------------------------------------------------- grid

advGridCoursQRX::advGridCoursQRX(const advContext& context) : advGrid(context)
{
    // Without a lessons database the grid is still built, with the web form of the table, and
    // stays empty because SetWeek then refuses to load.
    myBaseContext* databases = myApp::GetContext();
    myBaseQRX* lessons = databases ? databases->GetDatabaseQRX() : nullptr;
    // The SQL Server form numbers its courses; the web form names them.
    const bool sqlServer = lessons && lessons->GetEngine();
    m_table.reset(myBaseQRX::NewTableCoursGrid(sqlServer));
    m_table->SetName(wxString());
    m_page = dynamic_cast<advPanel*>(context.GetParent());
    m_ok.Load("16x16_dialog_ok.png", wxBITMAP_TYPE_PNG);
    m_ko.Load("16x16_dialog_ko.png", wxBITMAP_TYPE_PNG);

    SetSelectionMode(wxGrid::wxGridSelectRows);
    SetTable(m_table.get(), coursQRX::kVisible);
    EnableEditing(false);
    drawCellHighlight = true;
    // The existing label rows go first so that the two custom rows get indices 0 and 1, which the
    // drawing, the label clicks and RedrawColLabelCell rely on.
    ClearColLabelRows();
    AddColLabelRow(LABEL_CUSTOM, -1);
    AddColLabelRow(LABEL_CUSTOM, -1);
    AutoSizeRows(false);

    Bind(GRID_CELL_CONTEXT, &advGridCoursQRX::OnCellContext, this);
    Bind(wxEVT_GRID_RANGE_SELECTED, &advGridCoursQRX::OnRangeSelect, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &advGridCoursQRX::OnCellLeftClick, this);
}

// Members are destroyed before the advGrid base, so m_table would die while the base's model still
// pointed to it; the model is detached here first.
advGridCoursQRX::~advGridCoursQRX()
{
    // The model shows the table until it goes.
    if (advGridTableBase* model = GetTableBase())
        model->SetTable(nullptr, wxString());
}

int advGridCoursQRX::GetColumnOf(const wxString& name)
{
    return GetColIndex(name);
}

bool advGridCoursQRX::SetWeek(const sqlDate& first, const wxString& scenarios)
{
    myBaseContext* databases = myApp::GetContext();
    myBaseQRX* lessons = databases ? databases->GetDatabaseQRX() : nullptr;
    if (!lessons)
        return false;
    wxBusyCursor busy;
    sqlDate last;
    // The last day is inclusive: a week starting on day number 100 ends on 106, seven days for
    // Jour1 to Jour7.
    last.SetDayNumber(first.GetDayNumber() + 6);
    m_week = myCoursQRX::WeekText(first);
    // The day names are stored as column labels of the table; DrawColCustomCell reads them from
    // there for the lower label row.
    myCoursQRX::SetDayLabels(*m_table, first);
    lessons->LoadWeek(first, last, scenarios, m_table.get(), advAuiFrame::FindAuiMessageFocus(this, false));
    ClearFilters();
    return true;
}

// Takes the column before the row, the reverse of ClickCell. The mark is recomputed before the
// repaints, which read it. The lower labels are repainted too, since one row can change whether a
// whole column counts as taken.
void advGridCoursQRX::UpdateTotalSelection(int col, int row)
{
    sqlTable* table = GetTable();
    if (!table || row < 0 || row >= table->GetNbRows())
        return;
    myCoursQRX::UpdateTotalSelection(*table, row);
    RedrawColLabelCell(1, col);
    RedrawColLabelCell(1, GetColIndex("Total"));
    RefreshRow(row);
}

void advGridCoursQRX::ClickCell(int row, int col)
{
    sqlTable* table = GetTable();
    const int day = myCoursQRX::DayOfColumn(GetColName(col));
    // A click the rules turn down changes nothing, so nothing is repainted.
    if (!table || !myCoursQRX::ClickCell(*table, row, day))
        return;
    if (day != myCoursQRX::kTotal)
    {
        UpdateTotalSelection(col, row);
        return;
    }
    // Every day of the course changed.
    const int total = GetColIndex("Total");
    // The seven days must stand directly before Total, in order, as in kVisible. With Total at
    // column 15, d = 1 gives 15 - 8 + 1 = 8 (Jour1) and d = 7 gives 14 (Jour7).
    for (int d = 1; d <= 7; ++d)
        UpdateTotalSelection(total - 8 + d, row);
}

// The 0 for a column that is neither a day nor Total also tells OnCellContext to leave the cell to
// the default display.
int advGridCoursQRX::GetCellImage(int row, int col)
{
    const sqlTable* table = GetTable();
    const int day = myCoursQRX::DayOfColumn(GetColName(col));
    if (!table || !day || row < 0 || row >= table->GetNbRows())
        return 0;
    return myCoursQRX::IsTaken(*table, row, day) ? 1 : 2;
}

int advGridCoursQRX::GetLabelImage(int col)
{
    const sqlTable* table = GetTable();
    const int day = myCoursQRX::DayOfColumn(GetColName(col));
    if (!table || !day)
        return 0;
    return myCoursQRX::IsColumnTaken(*table, day) ? 1 : 2;
}

// The event is skipped at first, so cells without image keep the normal processing; the final
// Skip(false) claims the cells prepared here.
void advGridCoursQRX::OnCellContext(wxGridEvent& event)
{
    event.Skip();
    auto* c = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    const int image = GetCellImage(event.GetRow(), event.GetCol());
    if (!c || !image)
        return;
    long count = 0;
    // A count such as "12" is shown bold on white. "0", an empty text or one that is not a number
    // gives a blank grey cell, which still carries its ok or ko image.
    if (c->text.ToLong(&count) && count != 0)
    {
        c->bkColorStart = c->bkColorEnd = coursQRX::kWhite;
        c->textColor = coursQRX::kBlack;
        c->font.MakeBold();
    }
    else
    {
        c->bkColorStart = coursQRX::kGreyStart;
        c->bkColorEnd = coursQRX::kGreyEnd;
        c->text.clear();
    }
    c->bitmaps.Add(image == 1 ? m_ok : m_ko, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
    event.Skip(false);
}

void advGridCoursQRX::OnCellLeftClick(wxGridEvent& event)
{
    // The grid's own cell selection goes on.
    event.Skip();
    ClickCell(event.GetRow(), event.GetCol());
}

std::vector<int32_t> advGridCoursQRX::SendSelection()
{
    const sqlTable* table = GetTable();
    std::vector<int32_t> slots;
    if (!table)
        return slots;
    const wxArrayInt selected = GetSelectedRowArray();
    slots = myCoursQRX::SelectedSlots(*table, std::vector<int>(selected.begin(), selected.end()));
    advAuiManager* manager = advAuiFrame::FindAuiManager(this);
    // Both alternatives are existing objects, so the reference binds without a copy; IsOk() is
    // false for the null pane, which covers a missing manager as well as a missing pane.
    const wxAuiPaneInfo& pane = manager ? manager->GetPane(panelEleveQRX::PANE) : wxAuiNullPaneInfo;
    if (auto* pupils = pane.IsOk() ? dynamic_cast<panelEleveQRX*>(pane.window) : nullptr)
        pupils->GetGrid()->LoadEleves(slots);
    return slots;
}

void advGridCoursQRX::OnRangeSelect(wxGridRangeSelectEvent& /*event*/)
{
    SendSelection();
}

void advGridCoursQRX::PopupContextMenu()
{
    advMenu menu;
    AppendContextMenu(&menu);
    PopupMenu(&menu);
}

void advGridCoursQRX::OnColCustomClick(int labelRow, int col)
{
    sqlTable* table = GetTable();
    const int day = myCoursQRX::DayOfColumn(GetColName(col));
    if (labelRow != 1 || !table || !day)
        return;
    myCoursQRX::ClickLabel(*table, day);
    // A label click can change the mark of many rows, so the whole grid is repainted instead of
    // single cells as after a cell click.
    ForceRefreshAll();
}

// Merged labels are drawn in full whichever of their columns is being painted. The lower row of
// the columns before Jour1 ends in the last branch and draws nothing, because the upper row's cell
// already covers it.
void advGridCoursQRX::DrawColCustomCell(wxDC& dc, int labelRow, int col, const wxRect& rect)
{
    advGridCellContext& c = PrepareLabelContext();
    const int first = GetColIndex("Jour1");
    const int total = GetColIndex("Total");
    const int day = myCoursQRX::DayOfColumn(GetColName(col));
    const sqlTable* table = GetTable();
    wxRect area = rect;
    if (labelRow == 0 && (first < 0 || col < first))
    {
        // One cell over both rows with the column's label.
        area = GetColLabelRowRect(0, col).Union(GetColLabelRowRect(1, col));
        // The qualified call gets the wxWidgets model, which knows the column labels; the grid's
        // plain GetTable() returns the sqlTable.
        if (wxGridTableBase* model = wxGrid::GetTable())
            c.text = model->GetColLabelValue(col);
        if (IsSortingBy(col))
            c.bitmaps.Add(GetGridBitmap(IsSortOrderAscending() ? BMP_SORT_ASC : BMP_SORT_DESC), wxALIGN_RIGHT,
                          wxALIGN_CENTRE_VERTICAL);
    }
    else if (labelRow == 0 && day)
    {
        // The week over the days and the total, whichever of them is drawn.
        area = GetColLabelRowRect(0, first).Union(GetColLabelRowRect(0, total));
        c.text = m_week;
    }
    else if (labelRow == 1 && day && table)
    {
        c.text = table->GetColumnLabelByName(GetColName(col));
        c.bitmaps.Add(GetLabelImage(col) == 1 ? m_ok : m_ko, wxALIGN_LEFT, wxALIGN_CENTRE_VERTICAL);
    }
    else
        return;
    DrawCellFromContext(dc, area, c);
}

// ---------------------------------------------------------------- page

panelCoursQRX::panelCoursQRX(const advContext& context, myBase* base) : advPanel(context)
{
    // Without a base m_base stays null, which the competition methods test before they use it.
    if (base)
        m_base = std::make_unique<myBase>(*base);
    myBaseContext* databases = myApp::GetContext();
    if (myBaseQRX* lessons = databases ? databases->GetDatabaseQRX() : nullptr)
        lessons->LoadReferenceTables();
    m_grid = new advGridCoursQRX(advContext().SetParent(this));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
}

// Defined here and not in the header, where myBase is only declared: the unique_ptr needs the
// complete type to delete it.
panelCoursQRX::~panelCoursQRX() = default;

bool panelCoursQRX::SetWeek(const sqlDate& first, const wxString& scenarios)
{
    return m_grid && m_grid->SetWeek(first, scenarios);
}
