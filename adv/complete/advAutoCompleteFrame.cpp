// advAutoCompleteFrame: creation, the search request, picking a row into the
// owner, placement above or below the parent.
#include "advAutoCompleteFrame.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textentry.h>
#include <wx/toolbar.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advTools.h"
#include "sqlTable.h"

wxDEFINE_EVENT(advEVT_AUTOCOMPLETE, wxCommandEvent);
wxDEFINE_EVENT(advEVT_AUTOCOMPLETE_SELECTED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(advAutoCompleteFrame, advFrame);

namespace
{
constexpr long kDefaultStyle = wxBORDER_THEME | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW;
} // namespace

advAutoCompleteFrame::advAutoCompleteFrame(const advContext& context)
{
    CreateFromContext(context);
}

bool advAutoCompleteFrame::CreateFromContext(const advContext& context)
{
    advContext frame(context);
    // The changes go into a copy, so the caller's record stays as it was. The size starts at zero
    // because Fit, Place or Popup sets the real one later.
    frame.SetSize(wxSize(0, 0)).SetStyle(context.GetStyle(kDefaultStyle)).SetName(context.GetName("advAutoCompleteFrame"));
    if (!advFrame::CreateFromContext(frame))
        return false;
    Hide();
    m_column = context.GetColumn();
    const bool withTools = context.GetStyleEx(0) == 1;

    // The content: the tool bar on request above the grid.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (withTools)
    {
        advContext bar;
        bar.SetParent(this).SetName("tb").SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT);
        auto* tools = new advToolBar(bar);
        tools->AddToolBitmap(idValidate, "Valider", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG),
                             L"Validation de la Sélection");
        tools->AddStretchableSpace();
        tools->AddToolBitmap(idQuit, "Quitter", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Quitter");
        tools->Realize();
        sizer->Add(tools, 0, wxEXPAND);
        // Quit only hides the frame, which keeps its grid and rows for the next use.
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Hide(); }, idQuit);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { ValidateSelection(); }, idValidate);
    }
    advContext cells;
    cells.SetParent(this).SetName("grid");
    auto* grid = new advGrid(cells);
    sizer->Add(grid, 1, wxEXPAND);
    SetSizer(sizer);

    grid->EnableEditing(false);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->Bind(wxEVT_GRID_SELECT_CELL, &advAutoCompleteFrame::OnGridSelectCell, this);
    grid->Bind(wxEVT_KEY_DOWN, &advAutoCompleteFrame::OnGridKeyDown, this);
    Fit();
    return true;
}

wxWindow* advAutoCompleteFrame::FindContent(const wxString& name) const
{
    // Searches the direct children only, by name. The frame keeps no pointer to its grid or tool
    // bar, so a child that is gone gives null instead of a dangling pointer.
    for (wxWindow* child : GetChildren())
        if (child->GetName() == name)
            return child;
    return nullptr;
}

advGrid* advAutoCompleteFrame::GetGrid() const
{
    return dynamic_cast<advGrid*>(FindContent("grid"));
}

wxToolBar* advAutoCompleteFrame::GetToolBar() const
{
    return dynamic_cast<wxToolBar*>(FindContent("tb"));
}

bool advAutoCompleteFrame::Open(wxWindow* owner, const wxString& text)
{
    m_owner = owner;
    if (!owner || !owner->GetEventHandler())
        return false;
    // Both flags keep OnGridSelectCell from taking a selection made during the filling for the
    // user's pick.
    m_filling = true;
    m_active = false;
    wxCommandEvent event(advEVT_AUTOCOMPLETE, 0);
    event.SetString(text);
    event.SetClientData(owner);
    event.SetEventObject(this);
    // The handler runs inside this call, so the flags cover the whole filling. Its result is not
    // used: Open returns true even when nobody handled the request.
    GetEventHandler()->ProcessEvent(event);
    m_filling = false;
    m_active = true;
    return true;
}

bool advAutoCompleteFrame::SelectRow(int row)
{
    advGrid* grid = GetGrid();
    if (!grid || row < 0 || row >= grid->GetNumberRows())
        return false;
    // Null once the field has been destroyed. The pop-up then just hides, and the result is still
    // true.
    wxWindow* owner = m_owner.get();
    if (owner && owner->GetEventHandler())
    {
        if (!m_column.empty())
        {
            if (auto* entry = dynamic_cast<wxTextEntry*>(owner))
            {
                // Changing the text raises a text event in the field. With the flag down,
                // advSearchCtrl::OnText ignores it; otherwise the pick would start a new search
                // and refill the grid under the chosen row.
                m_active = false;
                // A column the grid does not have empties the field.
                entry->SetValue(grid->GetColIndex(m_column) >= 0 ? grid->GetCellValueByName(row, m_column) : wxString());
                m_active = true;
            }
        }
        // The field gets the focus before it is told, and the pop-up is hidden only after that, so
        // the handler can still read the picked row from the grid.
        owner->SetFocus();
        wxCommandEvent event(advEVT_AUTOCOMPLETE_SELECTED, 0);
        event.SetInt(row);
        event.SetClientData(this);
        event.SetEventObject(owner);
        owner->GetEventHandler()->ProcessEvent(event);
    }
    Hide();
    return true;
}

bool advAutoCompleteFrame::ValidateSelection()
{
    advGrid* grid = GetGrid();
    if (!grid)
        return false;
    const wxArrayInt rows = grid->GetSelectedRowArray();
    if (rows.empty())
        return false;
    return SelectRow(rows[0]);
}

bool advAutoCompleteFrame::SetTable(sqlTable* table, const wxString& column)
{
    // The column is stored even when the table is refused below.
    if (!column.empty())
        m_column = column;
    advGrid* grid = GetGrid();
    if (!advTools::Assert(table != nullptr && grid != nullptr))
        return false;
    if (grid->GetSourceTable() == table)
    {
        grid->SynchronizeRowsSrc(false);
        return false;
    }
    grid->SetTable(table, wxString());
    return true;
}

void advAutoCompleteFrame::Popup()
{
    advGrid* grid = GetGrid();
    if (!grid)
        return;
    // Without an owner the pop-up is shown with the size and position it already has.
    if (wxWindow* owner = m_owner.get())
        SetSize(grid->GetPopupRect(owner), wxSIZE_FORCE);
    Show();
}

void advAutoCompleteFrame::Place()
{
    advGrid* grid = GetGrid();
    wxWindow* parent = GetParent();
    if (!grid || !parent)
        return;
    Metrics metrics;
    metrics.parent = parent->GetScreenRect();
    metrics.display = advTools::GetDisplayClientArea(parent);
    // Without a table the list stays empty, and ComputePlace falls back on the parent's width.
    if (const sqlTable* table = grid->GetTable())
        for (int i = 0; i < table->GetVisibleColumnsCount(); ++i)
            metrics.columnChars.push_back(table->GetVisibleColumnWidth(i));
    metrics.rows = grid->GetNumberRows();
    wxClientDC dc(this);
    metrics.charSize = wxSize(dc.GetCharWidth(), dc.GetCharHeight());
    metrics.hScrollHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    metrics.vScrollWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    SetSize(ComputePlace(metrics), wxSIZE_FORCE);
}

// Works on its argument alone, without a window, so a placement can be checked with plain numbers.
wxRect advAutoCompleteFrame::ComputePlace(const Metrics& m)
{
    const wxRect& p = m.parent;
    const wxRect& d = m.display;
    const int maxWidth = d.width - 4;
    // Free room on each side of the parent. On a display from 0 to 1080, a parent at y 500 with
    // height 24 leaves 500 above and 556 below, so the pop-up goes below.
    const int above = p.y - d.y;
    const int below = d.y + d.height - (p.y + p.height);
    const int maxHeight = std::max(above, below);
    const int cw = m.charSize.x;
    const int ch = m.charSize.y;

    int width = 0;
    // Each column gets two spare characters and 16 pixels: 10 characters of 7 pixels take 70 + 14
    // + 16 = 100.
    for (int chars : m.columnChars)
        width += chars * cw + 2 * cw + 16;
    width = std::max(width, p.width);
    int extra = 8;
    // Columns wider than the display will need a horizontal scroll bar, so its height is added to
    // the extra space.
    if (width > maxWidth)
    {
        width = maxWidth;
        extra = m.hScrollHeight + 8;
    }
    // The rows plus one more line of the same height: 5 rows with 16-pixel characters give 5 * 20
    // + 8 + 20 = 128, which the minimum below raises to 160.
    int height = m.rows * (ch + 4) + extra + ch + 4;
    // Rows that do not fit bring a vertical scroll bar. The width grows by its thickness so that
    // it covers no column, but stays within the display.
    if (height > maxHeight)
    {
        height = maxHeight;
        width = std::min(width + m.vScrollWidth, maxWidth);
    }
    // Applied after the cap, so the minimum prevails over the free room.
    height = std::max(height, kMinHeight);

    // Centres on the parent: at x 100 with width 200 the centre is 399 / 2 = 199, and a pop-up 300
    // wide starts at 49. The tests below push it back inside the display, the left edge first.
    const int centre = (2 * p.x - 1 + p.width) / 2;
    const int half = width / 2;
    int x = centre - half;
    if (x < d.x)
        x = d.x;
    else if (centre + half > d.x + d.width - 1)
        x = d.x + d.width - 1 - width;
    // Equal room goes below. There the pop-up overlaps the parent's last pixel row; above, it ends
    // right where the parent begins.
    const int y = below >= above ? p.y + p.height - 1 : p.y - height;
    return wxRect(x, y, width, height);
}

void advAutoCompleteFrame::OnGridSelectCell(wxGridEvent& event)
{
    // The grid also raises this event for selections made by the program. Those are passed on
    // without picking a row.
    if (m_filling || !m_active || m_busy)
    {
        event.Skip();
        return;
    }
    SelectRow(event.GetRow());
}

void advAutoCompleteFrame::OnGridKeyDown(wxKeyEvent& event)
{
    // Not skipped, so the grid does not also move its cursor on Tab.
    if (event.GetKeyCode() == WXK_TAB)
    {
        Hide();
        return;
    }
    event.Skip();
}
