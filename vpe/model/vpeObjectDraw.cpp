// How page objects draw themselves: the base's handles, hit tests and
// cursors, the frame's background and border, the picture of an image
// object fitted by its adjust mode, the line object's lines.
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "advTools.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace vpeObjectDraw
{
// Handles in hit-testing order: corners before the sides they touch, so
// the corner wins where handles overlap on a small object.
constexpr int kHitOrder[] = {9, 1, 3, 12, 4, 6, 8, 2};
// The same eight handles as kHitOrder with the last two swapped. The order shows in the list
// AddHandleSquares fills, not in the picture, because DrawHandleSquares fills the squares of one
// colour together.
constexpr int kDrawOrder[] = {9, 1, 3, 12, 4, 6, 2, 8};

// Column and row of each handle: 0 start, 1 middle, 2 end of the sides.
struct HandlePlace
{
    int handle, column, row;
};
// The handle numbers add up from sides: 1 top, 2 right, 4 bottom, 8 left. A corner is the sum of
// the sides it joins, so 9 = 1 + 8 is the top left and 6 = 4 + 2 the bottom right.
constexpr HandlePlace kPlaces[] = {{9, 0, 0}, {1, 1, 0}, {3, 2, 0}, {2, 2, 1},
                                   {6, 2, 2}, {4, 1, 2}, {12, 0, 2}, {8, 0, 1}};

// A gradient "in every direction" (0xF0) runs from top to bottom.
wxDirection GradientDirection(int direction)
{
    return direction == wxALL ? wxDOWN : static_cast<wxDirection>(direction);
}

// The lines the flags name inside the rectangle, in this order: 4 top,
// 8 bottom, 1 left, 2 right, 64 middle horizontal, 128 middle vertical,
// 16 rising and 32 falling diagonal.
void DrawLines(wxDC& dc, const wxRect& r, int flags)
{
    // x1 and y1 are the last column and row inside the rectangle: x = 10 with width 5 gives x1 =
    // 14 and the middle xm = (20 + 5 - 1) / 2 = 12.
    const int x = r.x, y = r.y, x1 = r.x + r.width - 1, y1 = r.y + r.height - 1;
    const int xm = (2 * r.x + r.width - 1) / 2, ym = (2 * r.y + r.height - 1) / 2;
    const struct
    {
        int flag;
        int x0, y0, x1, y1;
    } lines[] = {{4, x, y, x1, y},    {8, x, y1, x1, y1},   {1, x, y, x, y1},    {2, x1, y, x1, y1},
                 {64, x, ym, x1, ym}, {128, xm, y, xm, y1}, {16, x, y1, x1, y}, {32, x, y, x1, y1}};
    // Flags combine, so 5 draws the top and the left line. The caller sets the pen beforehand.
    for (const auto& line : lines)
        if (flags & line.flag)
            dc.DrawLine(line.x0, line.y0, line.x1, line.y1);
}

wxPen PenOf(const wxColour& colour, int width, int style)
{
    return wxPen(colour, width, static_cast<wxPenStyle>(style));
}
} // namespace vpeObjectDraw

// ---------------------------------------------------------------- base

void vpeObject::Draw(wxDC& dc, const wxRect& rect) const
{
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(rect);
}

bool vpeObject::IsSelected() const
{
    return m_container && m_container->IsSelected(this);
}

bool vpeObject::ShowsSelection() const
{
    // Drawing mode 2 hides the selection: neither handles nor highlight colours appear on paper.
    // An object without an engine shows its selection as it is.
    const vpeEditorEngine* engine = GetEngine();
    return IsSelected() && !(engine && engine->GetDrawingMode() == 2);
}

void vpeObject::Paint(wxDC& dc, const vpeEditorEngine& engine) const
{
    // One device rectangle serves both the object and its handles, so they stay aligned at any
    // zoom. The handles come last and lie over the object.
    const wxRect rect = engine.DocToDeviceEdges(GetRect());
    Draw(dc, rect);
    if (!ShowsSelection())
        return;
    if (engine.GetCurrentObject() == this)
        DrawFocusHandles(dc, rect);
    else
        DrawHandles(dc, rect);
}

wxSize vpeObject::GetHandleSize() const
{
    return m_container ? m_container->GetHandleSize() : wxSize(8, 8);
}

// Gives the w x h square centred on a handle's point. The -1 centres the far handles on the last
// pixel inside: for a rectangle at 100, 50 of 200 x 100 and 8 x 8 handles, the columns start at
// 96, 196 and 295 and the rows at 46, 96 and 145, so handle 6 is at 295, 145.
wxRect vpeObject::GetHandleRect(int handle, const wxRect& r, const wxSize& size)
{
    const int w = size.GetWidth(), h = size.GetHeight();
    // Each handle sits at the start, the middle or the end of the sides.
    const int columns[] = {r.x - w / 2, r.x + r.width / 2 - w / 2, r.x + r.width - w / 2 - 1};
    const int rows[] = {r.y - h / 2, r.y + r.height / 2 - h / 2, r.y + r.height - h / 2 - 1};
    for (const auto& place : vpeObjectDraw::kPlaces)
        if (place.handle == handle)
            return wxRect(columns[place.column], rows[place.row], w, h);
    // An unknown handle number asserts. The empty rectangle returned after it contains no point
    // and is skipped when squares are drawn.
    advTools::Assert(false);
    return wxRect(0, 0, 0, 0);
}

int vpeObject::HitTestHandle(const wxPoint& point, const wxRect& rect) const
{
    // The point must lie in the object's own rectangle, so the part of a handle that sticks out
    // beyond the edge answers vpeHANDLE_OUTSIDE.
    if (!IsVisible() || !rect.Contains(point))
        return vpeHANDLE_OUTSIDE;
    const wxSize size = GetHandleSize();
    for (int handle : vpeObjectDraw::kHitOrder)
        if (GetHandleRect(handle, rect, size).Contains(point))
            return handle;
    return vpeHANDLE_NONE;
}

// Appends without clearing, so the handles of several objects can be gathered in one list and
// drawn by a single DrawHandleSquares call.
void vpeObject::AddHandleSquares(const wxRect& rect, std::vector<wxRect>& squares) const
{
    const wxSize size = GetHandleSize();
    for (int handle : vpeObjectDraw::kDrawOrder)
        squares.push_back(GetHandleRect(handle, rect, size));
}

void vpeObject::DrawHandleSquares(wxDC& dc, const std::vector<wxRect>& squares, const wxBrush& brush)
{
    // The red squares, then their insides one pixel in: fills of whole
    // pixels are the toolkit's fast case, where a stroked outline per
    // handle made a large selection paint slowly.
    if (squares.empty())
        return;
    // The pen must be off: an outline would widen the squares and cover the one-pixel red rim that
    // the two fills leave. An 8 x 8 handle becomes 8 x 8 of red with 6 x 6 of the brush on top.
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
    {
        // The context draws in the device context's logical units already.
        for (const auto& [inset, fill] : {std::pair<int, const wxBrush*>{0, wxRED_BRUSH}, {1, &brush}})
        {
            wxGraphicsPath path = gc->CreatePath();
            for (const wxRect& square : squares)
                if (square.width > 2 * inset && square.height > 2 * inset)
                    path.AddRectangle(square.x + inset, square.y + inset, square.width - 2 * inset,
                                      square.height - 2 * inset);
            gc->SetBrush(*fill);
            // The winding rule keeps the overlap of two handles filled. With the odd-even rule,
            // overlapping squares on a small object would leave holes.
            gc->FillPath(path, wxWINDING_RULE);
        }
        return;
    }
    // Without a graphics context the squares go out as one poly-polygon: the corners lie in one
    // flat list, and counts holds a 4 for each square.
    std::vector<wxPoint> corners;
    std::vector<int> counts;
    corners.reserve(squares.size() * 4);
    counts.reserve(squares.size());
    for (const auto& [inset, fill] : {std::pair<int, const wxBrush*>{0, wxRED_BRUSH}, {1, &brush}})
    {
        // Clearing keeps the reserved memory, so the second pass does not allocate again.
        corners.clear();
        counts.clear();
        for (const wxRect& square : squares)
        {
            // Works on a copy, as the caller's squares are needed for both passes. A square 2
            // pixels wide has no inside left at inset 1 and stays plain red.
            const wxRect r = wxRect(square).Deflate(inset);
            if (r.width <= 0 || r.height <= 0)
                continue;
            // The corners run in the same direction for each square, which the winding rule needs
            // to keep overlaps filled.
            corners.insert(corners.end(), {wxPoint(r.x, r.y), wxPoint(r.x + r.width, r.y),
                                           wxPoint(r.x + r.width, r.y + r.height), wxPoint(r.x, r.y + r.height)});
            counts.push_back(4);
        }
        if (counts.empty())
            continue;
        dc.SetBrush(*fill);
        dc.DrawPolyPolygon(static_cast<int>(counts.size()), counts.data(), corners.data(), 0, 0, wxWINDING_RULE);
    }
}

void vpeObject::DrawHandleSet(wxDC& dc, const wxRect& rect, const wxBrush& brush) const
{
    std::vector<wxRect> squares;
    AddHandleSquares(rect, squares);
    DrawHandleSquares(dc, squares, brush);
}

void vpeObject::DrawHandles(wxDC& dc, const wxRect& rect) const
{
    DrawHandleSet(dc, rect, *wxBLUE_BRUSH);
}

void vpeObject::DrawFocusHandles(wxDC& dc, const wxRect& rect) const
{
    DrawHandleSet(dc, rect, *wxYELLOW_BRUSH);
}

// Opposite handles share a cursor, since both resize along the same axis. Inside the object but
// off the handles it is the hand, and a value not listed gets the arrow.
wxStockCursor vpeObject::GetCursorId(int handle)
{
    switch (handle)
    {
    case vpeHANDLE_NONE:
        return wxCURSOR_HAND;
    case vpeHANDLE_TOP:
    case vpeHANDLE_BOTTOM:
        return wxCURSOR_SIZENS;
    case vpeHANDLE_RIGHT:
    case vpeHANDLE_LEFT:
        return wxCURSOR_SIZEWE;
    case vpeHANDLE_TOP_RIGHT:
    case vpeHANDLE_BOTTOM_LEFT:
        return wxCURSOR_SIZENESW;
    case vpeHANDLE_BOTTOM_RIGHT:
    case vpeHANDLE_TOP_LEFT:
        return wxCURSOR_SIZENWSE;
    default:
        return wxCURSOR_ARROW;
    }
}

wxCursor vpeObject::GetCursor(int handle)
{
    return wxCursor(GetCursorId(handle));
}

void vpeObject::Refresh(bool invalidate)
{
    if (vpeEditorEngine* engine = GetEngine())
        engine->RefreshObject(*this, invalidate);
}

wxRect vpeObject::ScaleRect(const wxRect& rect, const wxSize& target, const wxSize& source, bool scale)
{
    // An empty source would mean a division by zero, so the rectangle then comes back unscaled.
    if (!scale || target == source || source.GetWidth() <= 0 || source.GetHeight() <= 0)
        return rect;
    // The product is taken in 64 bits because 50000 * 50000 already overflows an int. Position and
    // size are each cut to whole units on their own: from 100 to 150, x = 5 with width 5 becomes x
    // = 7 with width 7.
    const auto by = [](int v, int to, int from) { return static_cast<int>(int64_t{v} * to / from); };
    return wxRect(by(rect.x, target.GetWidth(), source.GetWidth()), by(rect.y, target.GetHeight(), source.GetHeight()),
                  by(rect.width, target.GetWidth(), source.GetWidth()),
                  by(rect.height, target.GetHeight(), source.GetHeight()));
}

wxRegion vpeObject::GetRegion(const wxSize& target, const wxSize& source, bool scale) const
{
    return wxRegion(ScaleRect(GetRect(), target, source, scale));
}

// ---------------------------------------------------------------- frame

wxColour vpeObjectFrame::GetMaskColour() const
{
    // A colour equal to a default-made vpeColor counts as not set. The engine's colour comes next,
    // then the constant for an object without an engine.
    if (m_transparent != vpeColor())
        return vpeToColour(m_transparent);
    const vpeEditorEngine* engine = GetEngine();
    return engine ? engine->GetTransparentColor() : vpeToColour(vpeEditorEngine::kDefaultTransparent);
}

wxRegion vpeObjectFrame::GetRegion(const wxSize& target, const wxSize& source, bool scale) const
{
    // Only a transparent background gives the frame a shape of its own. An empty frame also takes
    // the plain rectangle, as no bitmap can be made for it.
    if (m_backgroundMode != vpeBACKGROUND_TRANSPARENT || m_width <= 0 || m_height <= 0)
        return vpeObject::GetRegion(target, source, scale);
    // What the frame draws over its mask colour, document units as pixels.
    const wxColour mask = GetMaskColour();
    wxBitmap bitmap(m_width, m_height);
    {
        // The device context lives in its own block: it must let go of the bitmap before the
        // bitmap is converted or turned into a region.
        wxMemoryDC dc(bitmap);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(mask));
        // Each pixel starts in the mask colour, so whatever Draw leaves untouched falls outside
        // the region.
        dc.DrawRectangle(0, 0, m_width, m_height);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        Draw(dc, wxRect(0, 0, m_width, m_height));
    }
    if (scale && target != source)
    {
        const wxRect scaled = ScaleRect(GetRect(), target, source, true);
        if (scaled.width <= 0 || scaled.height <= 0)
            return wxRegion(scaled);
        const wxImage image = bitmap.ConvertToImage().Rescale(scaled.width, scaled.height, wxIMAGE_QUALITY_HIGH);
        wxRegion region(wxBitmap(image), mask, 0);
        // A picture wholly in the mask colour gives an empty region. The object then counts with
        // its full rectangle.
        if (region.IsEmpty())
            return wxRegion(scaled);
        region.Offset(scaled.x, scaled.y);
        return region;
    }
    wxRegion region(bitmap, mask, 0);
    if (!region.IsOk())
        return wxRegion(GetRect());
    // The bitmap was drawn from 0, 0, so its region has to be moved to the object's place.
    region.Offset(m_x, m_y);
    return region;
}

int vpeObjectFrame::ToDevice(int length) const
{
    const vpeEditorEngine* engine = GetEngine();
    return engine ? engine->DocToDevice(length) : length;
}

wxRect vpeObjectFrame::GetInnerRect(const wxRect& rect) const
{
    const int left = ToDevice(m_spacingLeft), right = ToDevice(m_spacingRight);
    const int top = ToDevice(m_spacingTop), bottom = ToDevice(m_spacingBottom);
    // The size is not clamped: spacings of 30 and 30 in a width of 50 give a width of -10, so
    // callers must cope with a negative size.
    return wxRect(rect.x + left, rect.y + top, rect.width - left - right, rect.height - top - bottom);
}

void vpeObjectFrame::Draw(wxDC& dc, const wxRect& rect) const
{
    DrawBackground(dc, rect);
    wxRect inner(rect);
    DrawBorder(dc, inner);
}

void vpeObjectFrame::DrawBackground(wxDC& dc, const wxRect& rect) const
{
    wxColour colour = vpeToColour(m_backgroundStart);
    int mode = m_backgroundMode;
    // The selection is tested before the transparent modes return, so a selected transparent frame
    // is still filled with the highlight colour. Forcing the solid mode also bypasses the
    // gradients.
    if (ShowsSelection())
    {
        colour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        mode = vpeBACKGROUND_SOLID;
    }
    else if (mode == vpeBACKGROUND_TRANSPARENT || mode == vpeBACKGROUND_SOLID_TEXT)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxColour start = vpeToColour(m_backgroundStart), end = vpeToColour(m_backgroundEnd);
    switch (mode)
    {
    case vpeBACKGROUND_SOLID:
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(rect);
        break;
    case vpeBACKGROUND_TRANSPARENT_COLOR:
        // Without a colour of its own the frame takes the engine's mask
        // colour, so that a window shape still leaves it out.
        dc.SetBrush(wxBrush(GetMaskColour()));
        dc.DrawRectangle(rect);
        break;
    case vpeBACKGROUND_GRADIENT_ELLIPSE:
        dc.GradientFillConcentric(rect, start, end);
        break;
    case vpeBACKGROUND_GRADIENT_HORZ:
        dc.GradientFillLinear(rect, start, end, wxLEFT);
        break;
    case vpeBACKGROUND_GRADIENT_VERT:
        dc.GradientFillLinear(rect, start, end, wxDOWN);
        break;
    case vpeBACKGROUND_GRADIENT_LINE:
        // wxALL is turned into wxDOWN, so this mode fills just as the vertical gradient does.
        dc.GradientFillLinear(rect, start, end, vpeObjectDraw::GradientDirection(wxALL));
        break;
    default:
        break;
    }
}

// The rectangle is input and output: callers pass a copy and place their content in what comes
// back. It stays as it was when no border is drawn here.
void vpeObjectFrame::DrawBorder(wxDC& dc, wxRect& rect) const
{
    const int sides = m_pen ? (m_pen->border & 15) : 0;
    // With vpeBACKGROUND_SOLID_TEXT the border belongs to the plate behind the glyphs, which
    // DrawText frames itself.
    if (!m_pen || m_pen->width <= 0 || sides == 0 || m_backgroundMode == vpeBACKGROUND_SOLID_TEXT)
        return;
    const vpeEditorEngine* engine = GetEngine();
    // The pen width is a document length only in document mode 1. Otherwise it is taken as device
    // pixels and does not follow the zoom.
    const int p = engine && engine->GetDocumentMode() == 1 ? engine->DocToDevice(m_pen->width) : m_pen->width;
    dc.SetPen(vpeObjectDraw::PenOf(vpeToColour(m_pen->colour), p, m_pen->style));
    // Grown by one so that the far lines fall just past the rectangle: x = 0 with width 100 has
    // its right line at 100, where a frame adjoining it has its left one.
    rect.width += 1;
    rect.height += 1;
    if (sides == 15)
    {
        // The brush must be transparent, or the rectangle would paint over the background already
        // drawn.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        return;
    }
    vpeObjectDraw::DrawLines(dc, rect, sides);
    // The content keeps clear of half the pen on each drawn side.
    const int half = p / 2;
    // With a pen of 4 and only top and left drawn, a rectangle at 0, 0 of 101 x 51 becomes 2, 2 of
    // 99 x 49. A pen of 1 gives half = 0 and takes nothing away.
    if (sides & 4)
    {
        rect.y += half;
        rect.height -= half;
    }
    if (sides & 8)
        rect.height -= half;
    if (sides & 1)
    {
        rect.x += half;
        rect.width -= half;
    }
    if (sides & 2)
        rect.width -= half;
}

// ---------------------------------------------------------------- image

wxSize vpeObjectImage::FitSize(int mode, const wxSize& picture, const wxSize& area)
{
    // Modes 0 and 4 return before the checks below, so the size can be empty or negative when the
    // picture or the area is. Callers test the result.
    if (mode == 0)
        return picture;
    if (mode == 4)
        return area;
    if (mode < 0 || mode > 4)
    {
        advTools::Assert(false);
        return wxSize(0, 0);
    }
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return wxSize(0, 0);
    // The ratio in floating point: a portrait picture has a ratio below 1.
    const double r = static_cast<double>(picture.GetWidth()) / picture.GetHeight();
    const double W = area.GetWidth(), H = area.GetHeight();
    // Fills the height and lets the width follow, or fills the width when that is too wide. A 400
    // x 200 picture (r = 2) in 100 x 100 would be 200 wide, so it becomes 100 x 50; a 200 x 400
    // one becomes 50 x 100.
    const auto byWidth = [&] {
        const double w = r * H;
        return w > W ? wxSize(static_cast<int>(W), static_cast<int>(W / r)) : wxSize(static_cast<int>(w), area.GetHeight());
    };
    // The same fit tried from the other side: the width is filled first, and the height limits it
    // when the result is too tall.
    const auto byHeight = [&] {
        const double h = W / r;
        return h > H ? wxSize(static_cast<int>(r * H), static_cast<int>(H)) : wxSize(area.GetWidth(), static_cast<int>(h));
    };
    if (mode == 1)
        return byWidth();
    if (mode == 2)
        return byHeight();
    const wxSize a = byWidth(), b = byHeight();
    // Mode 3 takes the larger of the two by area, compared in 64 bits so that big sizes do not
    // overflow. A tie goes to b.
    return int64_t{a.GetWidth()} * a.GetHeight() > int64_t{b.GetWidth()} * b.GetHeight() ? a : b;
}

// Moves the picture only along a side where it is smaller than the area; otherwise it starts at
// the top left. If both bits of an axis are set, centring wins. Drawn 60 wide in 100, it starts at
// 20 when centred and at 39 when right-aligned.
wxPoint vpeObjectImage::GetAlignOffset(int align, const wxSize& drawn, const wxSize& area)
{
    wxPoint offset(0, 0);
    if (drawn.GetWidth() < area.GetWidth())
    {
        if (align & 0x100)
            offset.x = (area.GetWidth() - drawn.GetWidth()) / 2;
        else if (align & 0x200)
            offset.x = area.GetWidth() - drawn.GetWidth() - 1;
    }
    if (drawn.GetHeight() < area.GetHeight())
    {
        if (align & 0x800)
            offset.y = (area.GetHeight() - drawn.GetHeight()) / 2;
        else if (align & 0x400)
            offset.y = area.GetHeight() - drawn.GetHeight() - 1;
    }
    return offset;
}

void vpeObjectImage::Draw(wxDC& dc, const wxRect& rect) const
{
    DrawBackground(dc, rect);
    wxRect bordered(rect);
    DrawBorder(dc, bordered);
    // A missing or unusable picture still leaves the background and border drawn above.
    if (!m_image || !m_image->IsOk())
        return;
    const vpeEditorEngine* engine = GetEngine();
    if (m_adjust == 0 && !engine)
        return;
    const wxRect inner = GetInnerRect(bordered);
    const wxSize size = FitSize(m_adjust, m_image->GetSize(), inner.GetSize());
    // Catches an inner area used up by the spacings, and a very flat picture whose height is cut
    // to 0: 1000 x 1 fitted into 100 x 100 gives 100 x 0.
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return;
    const wxPoint at = inner.GetTopLeft() + GetAlignOffset(GetAlign(), size, inner.GetSize());
    // The document keeps the scaled bitmap; a detached object scales anew.
    const wxBitmap& picture =
        m_container ? m_container->GetPictureBitmap(m_image, size)
                    : wxBitmap(m_image->Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH));
    if (engine && engine->GetDrawingMode() == 2)
    {
        // On paper the transparent parts print white.
        wxBitmap flat(size.GetWidth(), size.GetHeight());
        wxMemoryDC memory(flat);
        memory.SetPen(*wxTRANSPARENT_PEN);
        memory.SetBrush(*wxWHITE_BRUSH);
        // The white must be there first, as drawing the picture with its mask leaves these pixels
        // showing where it is transparent.
        memory.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
        memory.DrawBitmap(picture, 0, 0, true);
        // The flattened bitmap is copied whole, without a mask, so the device never has to deal
        // with transparency.
        dc.Blit(at, size, &memory, wxPoint(0, 0), wxCOPY, false);
        return;
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawBitmap(picture, at, true);
}

wxRegion vpeObjectImage::GetRegion(const wxSize& target, const wxSize& source, bool scale) const
{
    // The picture alone gives the shape only with a transparent background and a pen of width 0.
    // In the other cases the frame's method draws the object to find its shape.
    if (!m_image || !m_image->IsOk() || m_backgroundMode != vpeBACKGROUND_TRANSPARENT || !m_pen || m_pen->width != 0)
        return vpeObjectFrame::GetRegion(target, source, scale);
    const wxColour mask = GetMaskColour();
    const auto regionOf = [&](const wxImage& picture, const wxPoint& at) {
        wxRegion region(wxBitmap(picture), mask, 0);
        region.Offset(at.x, at.y);
        return region;
    };
    if (scale && (target != source || m_adjust != 0))
    {
        // Drawn size and place as Draw computes them in the rectangle.
        const wxSize area(m_width, m_height);
        wxSize size = m_adjust == 4 ? area : FitSize(m_adjust, m_image->GetSize(), area);
        wxPoint at(m_x, m_y);
        if (m_adjust != 0 && m_adjust != 4)
            at += GetAlignOffset(GetAlign(), size, area);
        // The picture is fitted in document units first and scaled to the target afterwards: 400 x
        // 200 in a 100 x 100 object at mode 1 is 100 x 50, and 200 x 100 when the target is twice
        // the source.
        const wxRect placed = ScaleRect(wxRect(at, size), target, source, true);
        if (placed.width <= 0 || placed.height <= 0)
            return wxRegion();
        // Scaled once, straight from the original picture, so no quality is lost in a step
        // between.
        return regionOf(m_image->Scale(placed.width, placed.height, wxIMAGE_QUALITY_HIGH), placed.GetTopLeft());
    }
    return regionOf(*m_image, wxPoint(m_x, m_y));
}

// ---------------------------------------------------------------- line

void vpeObjectLine::Draw(wxDC& dc, const wxRect& r) const
{
    const vpeEditorEngine* engine = GetEngine();
    // The width goes through the engine in any document mode, unlike a frame's border. The
    // rectangle is not grown here, so right and bottom lines run along its last pixels inside.
    dc.SetPen(vpeObjectDraw::PenOf(vpeToColour(m_colour), engine ? engine->DocToDevice(m_lineWidth) : m_lineWidth,
                                   m_penStyle));
    // Without flags: the falling diagonal.
    vpeObjectDraw::DrawLines(dc, r, m_lines == 0 ? 32 : m_lines);
}
