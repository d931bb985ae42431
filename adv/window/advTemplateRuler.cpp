/*
 * Draws the rulers and passes mouse and menu events on to advTemplateRulerModel, which holds the
 * matrix and decides what changes. Pointer positions are first reduced to one coordinate along the
 * axis, so columns and rows share the same handlers. When the model reports a change, the ruler
 * redraws itself at once; releasing the left button also refreshes the parent. Painting and direct
 * redrawing copy the same rendered bitmap, so they show the same picture.
 */
#include "advTemplateRuler.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "advBitmap.h"
#include "advMenu.h"
#include "advTools.h"

namespace
{
const wxColour kRulerFill(246, 246, 246);
const wxColour kRulerSecondFill(240, 240, 240);
const wxColour kRulerBorder(105, 105, 105);
} // namespace

// Reserved once for the program, so rulers of one class share their two ids. Each ruler binds them
// on itself and pops its own menu up, so a command reaches the ruler that was clicked.
const int advTemplateRulerHorz::idInsertColumn = advTools::ReserveIds(1);
const int advTemplateRulerHorz::idDeleteColumn = advTools::ReserveIds(1);
const int advTemplateRulerVer::idInsertRow = advTools::ReserveIds(1);
const int advTemplateRulerVer::idDeleteRow = advTools::ReserveIds(1);

// ---------------------------------------------------------------- corner

advTemplateRulerCorner::advTemplateRulerCorner(wxWindow* parent, advTemplateMatrix* matrix)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr), m_matrix(matrix)
{
    // With this style wxWidgets does not erase the background, so the paint handler has to cover
    // the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &advTemplateRulerCorner::OnPaint, this);
}

wxBitmap advTemplateRulerCorner::Render() const
{
    const wxSize size = GetClientSize();
    // A bitmap needs at least one pixel each way, while a client area may still be 0 wide or high.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    wxMemoryDC dc(bitmap);
    const wxRect rect(wxPoint(0, 0), size);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(0, 0, 0, size.y);
    dc.DrawLine(0, 0, size.x, 0);
    dc.SetFont(advTemplateRuler::LabelFont(8));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel("px", rect, wxALIGN_CENTER);
    // Releases the bitmap from the drawing context before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void advTemplateRulerCorner::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(Render(), 0, 0);
}

// ---------------------------------------------------------------- rulers

wxFont advTemplateRuler::LabelFont(int points)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Liberation Sans");
}

// The derived class supplies the ids and icons; beyond those, the axis alone makes the two rulers
// differ.
advTemplateRuler::advTemplateRuler(wxWindow* parent, advTemplateMatrix* matrix, advTemplateRulerModel::Axis axis,
                                   int insertId, int deleteId, const wxString& insertIcon, const wxString& deleteIcon)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr), m_model(axis),
      m_insertId(insertId), m_deleteId(deleteId), m_insertIcon(insertIcon), m_deleteIcon(deleteIcon),
      m_divider(axis == advTemplateRulerModel::Axis::Columns ? wxColour(160, 160, 160) : wxColour(243, 243, 243))
{
    m_model.SetMatrix(matrix);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &advTemplateRuler::OnPaint, this);
    Bind(wxEVT_SIZE, &advTemplateRuler::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &advTemplateRuler::OnContextMenu, this);
    Bind(wxEVT_MENU, &advTemplateRuler::OnInsert, this, insertId);
    Bind(wxEVT_MENU, &advTemplateRuler::OnDelete, this, deleteId);
    Bind(wxEVT_MOTION, &advTemplateRuler::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &advTemplateRuler::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &advTemplateRuler::OnLeftUp, this);
}

void advTemplateRuler::SetMatrix(advTemplateMatrix* matrix)
{
    m_model.SetMatrix(matrix);
    Redraw();
}

int advTemplateRuler::Along(const wxPoint& point) const
{
    return m_model.GetAxis() == advTemplateRulerModel::Axis::Columns ? point.x : point.y;
}

void advTemplateRuler::DrawCell(wxDC& dc, const wxRect& r, const wxString& label) const
{
    const bool columns = m_model.GetAxis() == advTemplateRulerModel::Axis::Columns;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kRulerFill));
    dc.DrawRectangle(r);
    // The second half takes the remainder, so odd sizes leave no gap: a height of 25 gives an
    // upper half of 12 and a lower one of 13, starting at 12.
    dc.SetBrush(wxBrush(kRulerSecondFill));
    if (columns)
        dc.DrawRectangle(r.x, r.y + r.height / 2, r.width, r.height - r.height / 2);
    else
        dc.DrawRectangle(r.x + r.width / 2, r.y, r.width - r.width / 2, r.height);
    // The last pixel inside the cell: x 10 and width 5 give 14, and a line ending at 15 covers 10
    // to 14.
    const int right = r.x + r.width - 1;
    const int bottom = r.y + r.height - 1;
    // The divider sits where the fills meet: on the last row of the upper half for a height of 24
    // (row 11), on the first row of the lower half for 25 (row 12).
    dc.SetPen(wxPen(m_divider));
    if (columns)
        dc.DrawLine(r.x, r.y + (r.height - 1) / 2, right, r.y + (r.height - 1) / 2);
    else
        dc.DrawLine(r.x + (r.width - 1) / 2, r.y, r.x + (r.width - 1) / 2, bottom);
    // Lines end one pixel past their last point on every device.
    dc.SetPen(wxPen(kRulerBorder));
    dc.DrawLine(r.x, r.y, right + 1, r.y);
    dc.DrawLine(r.x, bottom, right + 1, bottom);
    dc.DrawLine(r.x, r.y, r.x, bottom + 1);
    dc.DrawLine(right, r.y, right, bottom + 1);
    // Draw passes an empty label for the strip behind the cells.
    if (label.empty())
        return;
    dc.SetFont(LabelFont(10));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel(label, r, wxALIGN_CENTER);
}

void advTemplateRuler::Draw(wxDC& dc) const
{
    const wxSize size = GetClientSize();
    // The whole ruler is first painted as one unlabelled cell, which fills what the tracks leave
    // uncovered; nothing else clears that area.
    DrawCell(dc, wxRect(wxPoint(0, 0), size), wxString());
    const bool columns = m_model.GetAxis() == advTemplateRulerModel::Axis::Columns;
    for (const advTemplateRulerModel::Cell& cell : m_model.Cells())
        DrawCell(dc, columns ? wxRect(cell.start, 0, cell.length, size.y) : wxRect(0, cell.start, size.x, cell.length),
                 cell.label);
}

wxBitmap advTemplateRuler::Render() const
{
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    wxMemoryDC dc(bitmap);
    Draw(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void advTemplateRuler::Redraw()
{
    // A ruler that is not on screen is left alone; its paint event renders the current state once
    // it shows.
    if (GetClientSize().x <= 0 || GetClientSize().y <= 0 || !IsShownOnScreen())
        return;
    wxClientDC dc(this);
    dc.DrawBitmap(Render(), 0, 0);
}

void advTemplateRuler::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(Render(), 0, 0);
}

void advTemplateRuler::OnSize(wxSizeEvent& event)
{
    // The whole ruler is invalidated, not just the newly exposed strip, because the divider and
    // the centred labels move with the size.
    if (event.GetSize().x > 0 && event.GetSize().y > 0)
        Refresh(false);
    event.Skip();
}

wxMenu* advTemplateRuler::CreateContextMenu(const wxPoint& point)
{
    const std::vector<advTemplateRulerModel::MenuEntry> entries = m_model.ContextMenu(Along(point));
    if (entries.empty())
        return nullptr;
    auto* menu = new wxMenu();
    for (const advTemplateRulerModel::MenuEntry& entry : entries)
        advMenu::AppendTo(menu, entry.insert ? m_insertId : m_deleteId, entry.label, entry.label, wxITEM_NORMAL,
                          nullptr, advBitmap(entry.insert ? m_insertIcon : m_deleteIcon, wxBITMAP_TYPE_PNG));
    return menu;
}

void advTemplateRuler::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint point = event.GetPosition();
    // A context menu opened from the keyboard carries wxDefaultPosition, which is no screen point
    // to convert; the ruler's origin stands in for it.
    point = point == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(point);
    wxMenu* menu = CreateContextMenu(point);
    if (!menu)
        return;
    // PopupMenu returns once the menu is closed and does not take ownership, hence the delete
    // after it.
    PopupMenu(menu, point);
    delete menu;
}

void advTemplateRuler::OnInsert(wxCommandEvent&)
{
    // When the model reports no change, the picture on screen still holds and is kept.
    if (m_model.Insert())
        Redraw();
}

void advTemplateRuler::OnDelete(wxCommandEvent&)
{
    if (m_model.Delete())
        Redraw();
}

void advTemplateRuler::OnMotion(wxMouseEvent& event)
{
    if (!m_model.GetMatrix())
        return;
    const int position = Along(event.GetPosition());
    // With the button held, the movement belongs to the drag, so the cursor keeps the shape it had
    // when the button went down.
    if (event.LeftIsDown())
    {
        if (m_model.DragTo(position))
            Redraw();
        return;
    }
    const bool columns = m_model.GetAxis() == advTemplateRulerModel::Axis::Columns;
    SetCursor(m_model.IsResizePosition(position) ? wxCursor(columns ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS)
                                                 : wxCursor(wxCURSOR_ARROW));
}

void advTemplateRuler::OnLeftDown(wxMouseEvent& event)
{
    m_model.LeftDown(Along(event.GetPosition()));
    event.Skip();
}

void advTemplateRuler::OnLeftUp(wxMouseEvent& event)
{
    // Refresh only marks the parent for painting, so the parent paints after LeftUp has stored the
    // sizes.
    if (m_model.GetMatrix() && GetParent())
        GetParent()->Refresh(true);
    m_model.LeftUp();
    Redraw();
    event.Skip();
}

advTemplateRulerHorz::advTemplateRulerHorz(wxWindow* parent, advTemplateMatrix* matrix)
    : advTemplateRuler(parent, matrix, advTemplateRulerModel::Axis::Columns, idInsertColumn, idDeleteColumn,
                       "16x16_divide_column.png", "16x16_delete_column.png")
{
}

advTemplateRulerVer::advTemplateRulerVer(wxWindow* parent, advTemplateMatrix* matrix)
    : advTemplateRuler(parent, matrix, advTemplateRulerModel::Axis::Rows, idInsertRow, idDeleteRow,
                       "16x16_divide_row.png", "16x16_delete_row.png")
{
}
