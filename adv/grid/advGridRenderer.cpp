/*
 * Paints grid cells of several kinds: text, check boxes, expand icons, row states, images,
 * numbered discs and tournament brackets. The text, check box and expand renderers obtain a cell
 * context through GetCellContext, which lets event handlers alter it, and then paint from that
 * context alone. A null context means nothing is painted. The others work from the cell's value,
 * the row's state or just the cell's position. A context must be fetched anew for each cell before
 * it is drawn, since handlers and the drawing code modify it in place.
 */
#include "advGridRenderer.h"

#include <wx/artprov.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>

#include "advArtProvider.h"
#include "advGrid.h"
#include "advString.h"
#include "sqlTable.h"

// ---------------------------------------------------------------- string family

advGridCellContext* advGridCellStringRenderer::GetCellContext(advGrid* grid, int row, int col,
                                                              const wxGridCellAttr* attr, bool selected)
{
    // Draw reaches the context through this virtual method, so a derived renderer can adjust it
    // without repeating the painting.
    return SendCellContext(grid, row, col, attr, selected);
}

// Has the grid prepare the context, then sends it round as the event's client object. Handlers
// change that same object, so the returned pointer already carries their changes.
advGridCellContext* SendCellContext(advGrid* grid, int row, int col, const wxGridCellAttr* attr, bool selected)
{
    if (!grid)
        return nullptr;
    advGridCellContext* context = grid->PrepareCellContext(row, col, attr, selected);
    wxGridEvent event(grid->GetId(), GRID_CELL_CONTEXT, grid, row, col, -1, -1, true);
    event.SetClientObject(context);
    grid->ProcessContextEvent(event);
    return context;
}

// Gives "one ..." for "one\ntwo", and just " ..." when the split yields no lines.
wxString advGridCellStringRenderer::FirstLine(const wxString& text)
{
    wxArrayString lines;
    advString::Split(lines, text, '\n', advString::TRIM_BOTH);
    return (lines.empty() ? wxString() : lines[0]) + " ...";
}

void advGridCellStringRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                     int col, bool isSelected)
{
    // For a grid of another class the cast gives null, SendCellContext returns null and the cell
    // is left unpainted.
    auto* own = wxDynamicCast(&grid, advGrid);
    advGridCellContext* context = GetCellContext(own, row, col, &attr, isSelected);
    if (!context)
        return;
    // The cut comes after the handlers have run, so it also applies to a text they supplied.
    if (!m_multiLine && context->text.Find('\n') != wxNOT_FOUND)
        context->text = FirstLine(context->text);
    DrawCellFromContext(dc, rect, *context, own && own->IsBackgroundShown(dc, *context));
}

// ---------------------------------------------------------------- bool

wxRect advGridCellBoolRenderer::CheckBoxRect(const wxRect& cell, const advGridCellContext& context, const wxSize& box)
{
    // Works within the text area, not the whole cell. With an area at x 10, 50 wide, and a box 16
    // wide, centring gives 10 + 17 = 27 and right alignment 10 + 50 - 16 - 1 = 43. An area
    // narrower than the box keeps a centred box at its left edge.
    const wxRect area = CellTextRect(cell, context);
    wxRect place(area.x, area.y, box.x, box.y);
    if (context.alignHorz & wxALIGN_CENTRE_HORIZONTAL)
    {
        if (area.width > box.x)
            place.x += (area.width - box.x) / 2;
    }
    else if (context.alignHorz & wxALIGN_RIGHT)
        place.x = area.x + area.width - box.x - 1;
    if (context.alignVert & wxALIGN_CENTRE_VERTICAL)
    {
        if (area.height > box.y)
            place.y += (area.height - box.y) / 2;
    }
    else if (context.alignVert & wxALIGN_BOTTOM)
        place.y = area.y + area.height - box.y - 1;
    return place;
}

void advGridCellBoolRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                   bool isSelected)
{
    advGridCellContext* context = GetCellContext(wxDynamicCast(&grid, advGrid), row, col, &attr, isSelected);
    if (!context)
        return;
    DrawCellBackground(dc, rect, *context, false);
    DrawCellBitmaps(dc, rect, *context);
    // A state of -1 means no check box at all, leaving only background and bitmaps; 0 draws an
    // empty box and other values a checked one.
    if (context->checkState == -1)
        return;
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(grid.GetGridWindow());
    wxRendererNative::Get().DrawCheckBox(grid.GetGridWindow(), dc, CheckBoxRect(rect, *context, box),
                                         context->checkState != 0 ? static_cast<int>(wxCONTROL_CHECKED) : 0);
}

// ---------------------------------------------------------------- expand

advGridCellExpandRenderer::advGridCellExpandRenderer(bool expanded)
    : advGridCellStringRenderer(false), m_expanded(expanded),
      m_plus(wxArtProvider::GetBitmap(wxART_PLUS, wxART_BUTTON, wxSize(32, 32))),
      m_minus(wxArtProvider::GetBitmap(wxART_MINUS, wxART_BUTTON, wxSize(32, 32)))
{
}

void advGridCellExpandRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                                     int col, bool isSelected)
{
    advGridCellContext* context = GetCellContext(wxDynamicCast(&grid, advGrid), row, col, &attr, isSelected);
    if (!context)
        return;
    // The cell is painted first and the icon over it. The icon has a local context of its own, so
    // the grid's context is not altered by it.
    DrawCellFromContext(dc, rect, *context);
    advGridCellContext icon;
    icon.bitmaps.Add(m_expanded ? m_minus : m_plus, wxALIGN_CENTRE, wxALIGN_CENTRE);
    DrawCellBitmaps(dc, rect, icon);
}

// ---------------------------------------------------------------- row state

void advGridCellStateRowRenderer::Draw(wxGrid& grid, wxGridCellAttr& /*attr*/, wxDC& dc, const wxRect& rect, int row,
                                       int /*col*/, bool /*isSelected*/)
{
    const advGrid* owner = wxDynamicCast(&grid, advGrid);
    const int state = owner ? owner->GetViewRowState(row) : 6;
    wxColour from, to;
    // The index stays -1 unless RowStateLook sets one; then only the colour band is drawn.
    int bitmap = -1;
    advGrid::RowStateLook(state, from, to, bitmap);
    dc.GradientFillLinear(rect, from, to, wxRIGHT);
    if (owner && bitmap >= 0 && owner->GetGridBitmap(bitmap).IsOk())
    {
        // Centres a 16 pixel icon: a cell at x 100, 40 wide, puts it at 112. A smaller cell starts
        // it at the edge.
        const int x = rect.width > 16 ? rect.x + (rect.width - 16) / 2 : rect.x;
        const int y = rect.height > 16 ? rect.y + (rect.height - 16) / 2 : rect.y;
        dc.DrawBitmap(owner->GetGridBitmap(bitmap), x, y, false);
    }
}

// ---------------------------------------------------------------- image

int advGridCellImageRenderer::ImageIndex(const wxString& text) const
{
    // Only leading digits count: "12abc" gives 12, while "abc" and "-3" have none and give 0.
    long index = 0;
    size_t end = 0;
    while (end < text.length() && wxIsdigit(text[end]))
        ++end;
    text.Left(end).ToLong(&index);
    // An index outside the list draws nothing.
    if (!m_images || index < 0 || index >= m_images->GetImageCount())
        return -1;
    return static_cast<int>(index);
}

void advGridCellImageRenderer::Draw(wxGrid& grid, wxGridCellAttr& /*attr*/, wxDC& dc, const wxRect& rect, int row,
                                    int col, bool isSelected)
{
    const wxColour white(255, 255, 255), grey(230, 230, 230);
    // Selection is shown by reversing the gradient, grey to white instead of white to grey.
    dc.GradientFillLinear(rect, isSelected ? grey : white, isSelected ? white : grey, wxDOWN);
    const int index = ImageIndex(grid.GetCellValue(row, col));
    if (index < 0)
        return;
    int width = 0, height = 0;
    // ImageIndex returns -1 without an image list, so m_images is not null from here on.
    m_images->GetSize(index, width, height);
    const int x = rect.width > width ? rect.x + (rect.width - width) / 2 : rect.x;
    const int y = rect.height > height ? rect.y + (rect.height - height) / 2 : rect.y;
    m_images->Draw(index, dc, x, y, wxIMAGELIST_DRAW_NORMAL, false);
}

// The image's own size decides; a cell without a valid image is measured as a number.
wxSize advGridCellImageRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    const int index = ImageIndex(grid.GetCellValue(row, col));
    if (index < 0)
        return wxGridCellNumberRenderer::GetBestSize(grid, attr, dc, row, col);
    int width = 0, height = 0;
    m_images->GetSize(index, width, height);
    return wxSize(width, height);
}

// ---------------------------------------------------------------- order

void advGridCellOrder::Draw(wxGrid& grid, wxGridCellAttr& /*attr*/, wxDC& dc, const wxRect& rect, int row, int col,
                            bool /*isSelected*/)
{
    if (advArtProvider* art = advArtProvider::Get())
        art->DrawBackground(dc, &grid, rect);
    dc.SetBrush(wxBrush(wxColour(128, 128, 128)));
    // Doubling before the division finds the middle pixel: x 10 and width 21 give (20 + 21 - 1) /
    // 2 = 20. The radius depends on the height alone.
    dc.DrawCircle((2 * rect.x + rect.width - 1) / 2, (2 * rect.y + rect.height - 1) / 2, rect.height / 2);
    dc.SetTextForeground(wxColour(242, 242, 0));
    // A narrow sans-serif face.
    dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Liberation Sans Narrow"));
    grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), rect, wxALIGN_CENTRE, wxALIGN_CENTRE, wxHORIZONTAL);
}

// ---------------------------------------------------------------- duel

advGridCellContext* advGridCellDuelRenderer::GetCellContext(advGrid* grid, int row, int col,
                                                            const wxGridCellAttr* attr, bool selected)
{
    return SendCellContext(grid, row, col, attr, selected);
}

// Halves the row once per column, so in column col a block of 2^col rows shares one answer. Rows 6
// and 7 in column 1 give 3, odd, and join upward; rows 4 and 5 give 2 and join downward.
bool advGridCellDuelRenderer::JoinsUpward(int row, int col)
{
    int k = row;
    for (int i = 0; i < col; ++i)
        k /= 2;
    return k % 2 == 1;
}

void advGridCellDuelRenderer::Draw(wxGrid& /*grid*/, wxGridCellAttr& /*attr*/, wxDC& dc, const wxRect& rect, int row,
                                   int col, bool /*isSelected*/)
{
    const int right = rect.x + rect.width;
    const int middle = (2 * rect.y + rect.height - 1) / 2;
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    // The white fill without an outline must come first; the box and lines are then drawn over it
    // with a black pen and no fill.
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The 16 pixels left free on the right hold the connector. In a cell at x 0, 100 wide, the box
    // ends at 83, the first line runs from there to 91, and the last one from 91 to the cell's
    // right edge.
    dc.DrawRectangle(rect.x, rect.y + 1, rect.width - 16, rect.height - 2);
    dc.DrawLine(right - 17, middle, right - 9, middle);
    if (JoinsUpward(row, col))
    {
        dc.DrawLine(right - 9, middle, right - 9, rect.y);
        dc.DrawLine(right - 9, rect.y, right - 1, rect.y);
    }
    else
    {
        // This is the cell's last pixel row, so a downward connector meets the upward one that
        // starts at the top of the cell below.
        const int bottom = rect.y + rect.height - 1;
        dc.DrawLine(right - 9, middle, right - 9, bottom);
        dc.DrawLine(right - 9, bottom, right - 1, bottom);
    }
}
