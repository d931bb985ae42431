// The LED board model and its window.
#include "advLedMatrix.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include "advContext.h"
#include "advTools.h"

namespace
{
// Per font: the glyph's drawn width and height, the pen's advance, and the
// rows of the symbol shapes ("+" top, "-", "." and ":" bottom, bracket height).
struct LedFontMetrics
{
    int width;
    int height;
    // One more than the width in each font, which leaves a blank column between glyphs.
    int advance;
    int plusRow;
    int minusRow;
    int dotRow;
    int bracketHeight;
};

// Indexed directly by the Font value, so the rows must stay in the order of that enum.
const LedFontMetrics LED_METRICS[] = {
    {4, 5, 5, 1, 2, 4, 5}, // small
    {5, 7, 6, 2, 3, 5, 8}, // medium
    {7, 7, 8, 2, 3, 6, 8}, // large
};

// Whether the glyph's bit at (column, row) is lit, in the font's layout.
bool LedGlyphBit(advLedMatrix::Font font, const unsigned char* glyph, int column, int row)
{
    // The small font's mask moves right from bit 3: a row byte of 9 lights columns 0 and 3. The
    // medium font is stored by column, so there the column picks the byte and the row picks the
    // bit.
    switch (font)
    {
    case advLedMatrix::FONT_SMALL:
        return glyph[row] & (8 >> column);
    case advLedMatrix::FONT_MEDIUM:
        return glyph[column] & (1 << row);
    case advLedMatrix::FONT_LARGE:
        return glyph[row] & (1 << column);
    }
    // Reached only with a value outside the enum; it then reads as unlit.
    return false;
}
} // namespace

// ---------------------------------------------------------------- advLedMatrix

advLedMatrix::advLedMatrix(int rows, int columns) { Resize(rows, columns); }

// The scroll stops first because the handler's binding holds a plain pointer to this matrix. The
// matrix is not an event handler itself, so wxWidgets would not drop that binding for it.
advLedMatrix::~advLedMatrix()
{
    StopScroll();
    m_children.clear();
}

void advLedMatrix::Resize(int rows, int columns)
{
    // Negative sizes count as 0. Colours are not moved to keep their place: going from 4 columns
    // to 3, the LED at (3, 0) is entry 3 and becomes (0, 1).
    m_rows = std::max(0, rows);
    m_columns = std::max(0, columns);
    m_leds.resize(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns), *wxBLACK);
}

void advLedMatrix::SetPixel(const wxColour& colour, int x, int y)
{
    if (advTools::Assert(Inside(x, y)))
        m_leds[static_cast<size_t>(x + y * m_columns)] = colour;
}

wxColour advLedMatrix::GetPixel(int x, int y) const
{
    if (!advTools::Assert(Inside(x, y)))
        return *wxBLACK;
    return m_leds[static_cast<size_t>(x + y * m_columns)];
}

// The pointer returned stays owned by this matrix; it survives later additions, since the vector
// holds pointers, and dies with DeleteChildren or the parent. The child has LEDs of its own, and
// nothing shows in the parent until a scroll step copies them.
advLedMatrix* advLedMatrix::AddChild(int rows, int columns, const wxRect& rect)
{
    auto child = std::make_unique<advLedMatrix>(rows, columns);
    child->m_placement = rect;
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

advLedMatrix* advLedMatrix::AddTextChild(const wxString& text, const wxColour& colour, const wxRect& rect)
{
    advTools::Assert(rect.height == 8);
    // Eight columns per character is the widest case. Symbols take fewer: "1.5" gets 24 columns,
    // and if both digits have glyphs the pen uses 8 + 2 + 8 = 18, so the last 6 stay black and
    // scroll by as a gap.
    advLedMatrix* child = AddChild(8, 8 * static_cast<int>(text.length()), rect);
    child->DrawTextLarge(text, colour, 0, 0, true, false);
    return child;
}

advLedMatrix* advLedMatrix::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[static_cast<size_t>(index)].get() : nullptr;
}

void advLedMatrix::DeleteChildren() { m_children.clear(); }

// ---------------------------------------------------------------- drawing

void advLedMatrix::DrawTextSmall(const wxString& text, const wxColour& colour, int x, int y, bool symbol,
                                 bool drawUnlit)
{
    DrawText(FONT_SMALL, text, colour, x, y, symbol, drawUnlit);
}

void advLedMatrix::DrawTextMedium(const wxString& text, const wxColour& colour, int x, int y, bool symbol,
                                  bool drawUnlit)
{
    DrawText(FONT_MEDIUM, text, colour, x, y, symbol, drawUnlit);
}

void advLedMatrix::DrawTextLarge(const wxString& text, const wxColour& colour, int x, int y, bool symbol,
                                 bool drawUnlit)
{
    DrawText(FONT_LARGE, text, colour, x, y, symbol, drawUnlit);
}

// Walks the text with a pen that starts at x. A symbol shape or a glyph is plotted at the pen,
// which then moves by that item's own advance. Plot clips, so text may start or end outside the
// matrix.
void advLedMatrix::DrawText(Font font, const wxString& text, const wxColour& colour, int x, int y, bool symbol,
                            bool drawUnlit)
{
    const LedFontMetrics& m = LED_METRICS[font];
    int pen = x;
    for (wxUniChar ch : text)
    {
        const int code = ch.GetValue() < 128 ? static_cast<int>(ch.GetValue()) : '_';
        if (symbol)
        {
            // Stays 0 for a character without a shape of its own, which then falls through to the
            // font's glyph below. The shapes plot lit LEDs only, whatever drawUnlit says.
            int advance = 0;
            switch (code)
            {
            case '+':
                // A cross of five LEDs in a 3 x 3 square. In the medium font at y = 0 it covers
                // rows 2 to 4, its bar on row 3, level with the minus sign.
                for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}})
                    Plot(colour, pen + dx, y + m.plusRow + dy);
                advance = 4;
                break;
            case '-':
                for (int dx = 0; dx < 3; ++dx)
                    Plot(colour, pen + dx, y + m.minusRow);
                advance = 4;
                break;
            case '.':
                Plot(colour, pen, y + m.dotRow);
                advance = 2;
                break;
            case ':':
                Plot(colour, pen, y + m.dotRow - 1);
                Plot(colour, pen, y + m.dotRow);
                advance = 2;
                break;
            case '[':
            case ']':
            {
                const int h = m.bracketHeight;
                // The stem is the left column for "[" and the right one for "]". Both end rows are
                // two LEDs wide, so the stem fills only rows 1 to h - 2: rows 1 to 3 for the small
                // font's height of 5.
                const int stem = code == '[' ? 0 : 1;
                Plot(colour, pen, y);
                Plot(colour, pen + 1, y);
                for (int dy = 1; dy <= h - 2; ++dy)
                    Plot(colour, pen + stem, y + dy);
                Plot(colour, pen, y + h - 1);
                Plot(colour, pen + 1, y + h - 1);
                advance = 2;
                break;
            }
            case '_':
                // Draws nothing and moves one column, a thin space. Non-ASCII characters, mapped
                // to "_" above, end here too in symbol mode.
                advance = 1;
                break;
            default:
                break;
            }
            if (advance > 0)
            {
                pen += advance;
                continue;
            }
        }
        const unsigned char* glyph = GetGlyph(font, code);
        if (!glyph)
            continue; // small and medium fonts: no cell, no gap
        // Only width x height LEDs are visited, so even with drawUnlit the gap column between two
        // glyphs keeps what it held.
        for (int row = 0; row < m.height; ++row)
            for (int column = 0; column < m.width; ++column)
            {
                if (LedGlyphBit(font, glyph, column, row))
                    Plot(colour, pen + column, y + row);
                else if (drawUnlit)
                    Plot(*wxBLACK, pen + column, y + row);
            }
        pen += m.advance;
    }
}

void advLedMatrix::DrawImage(const wxImage& image, int x, int y)
{
    const unsigned char* data = image.IsOk() ? image.GetData() : nullptr;
    if (!data)
        return;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            // Three bytes per pixel, red, green, blue, row after row: in an image 10 wide, column
            // 3 of row 2 starts at byte 3 * (2 * 10 + 3) = 69.
            const unsigned char* p = data + 3 * (static_cast<size_t>(row) * width + column);
            Plot(wxColour(p[0], p[1], p[2]), x + column, y + row);
        }
}

void advLedMatrix::DrawBitmapBlock(const wxBitmap& bitmap, int x, int y)
{
    if (!advTools::Assert(bitmap.IsOk()))
        return;
    // Pixel access needs a bitmap that is not const, hence the local copy.
    wxBitmap copy = bitmap;
    wxNativePixelData data(copy);
    if (!advTools::Assert(static_cast<bool>(data)))
        return;
    const int width = std::min(16, bitmap.GetWidth());
    const int height = std::min(16, bitmap.GetHeight());
    wxNativePixelData::Iterator rowStart(data);
    for (int row = 0; row < height; ++row)
    {
        // Each row is read with a copy of the row iterator, so rowStart stays at column 0 and
        // OffsetY moves it straight down one line.
        wxNativePixelData::Iterator p = rowStart;
        for (int column = 0; column < width; ++column, ++p)
            Plot(wxColour(p.Red(), p.Green(), p.Blue()), x + column, y + row);
        rowStart.OffsetY(data, 1);
    }
}

// ---------------------------------------------------------------- marquees

void advLedMatrix::ScrollHorizontal(advLedMatrix* child, int step) { Scroll(child, step, true); }

void advLedMatrix::ScrollVertical(advLedMatrix* child, int step) { Scroll(child, step, false); }

// One routine serves both directions: i runs along the scroll and j across it, and the flag
// decides which of them is x. The step is applied after the copy, so the first call shows the
// child at its current offset.
void advLedMatrix::Scroll(advLedMatrix* child, int step, bool horizontal)
{
    if (!child)
        return;
    const wxRect& place = child->m_placement;
    // Along the scroll: the placement's extent and the child's; across it.
    const int extent = horizontal ? place.width : place.height;
    const int across = horizontal ? place.height : place.width;
    const int length = horizontal ? child->m_columns : child->m_rows;
    advTools::Assert(extent >= (horizontal ? m_columns : m_rows));
    advTools::Assert(extent <= length);
    advTools::Assert(across <= (horizontal ? child->m_rows : child->m_columns));
    // A child without LEDs along the scroll has nothing to copy and no valid offset to wrap to.
    if (length <= 0)
        return;
    for (int i = 0; i < extent; ++i)
    {
        int source = child->m_offset + i;
        // One subtraction is enough while the offset is below the length and the extent does not
        // exceed it. With length 40 and offset 35, i = 5 gives 40, which wraps to column 0.
        if (source >= length)
            source -= length;
        for (int j = 0; j < across; ++j)
        {
            const int sx = horizontal ? source : j;
            const int sy = horizontal ? j : source;
            if (child->Inside(sx, sy))
                Plot(child->m_leds[static_cast<size_t>(sx + sy * child->m_columns)],
                     place.x + (horizontal ? i : j), place.y + (horizontal ? j : i));
        }
    }
    // With length 40, a step of +1 from 39 gives 40 and wraps to 0; a step of -1 from 0 wraps to
    // 39.
    child->m_offset += step;
    if (child->m_offset >= length)
        child->m_offset = 0;
    else if (child->m_offset < 0)
        child->m_offset = length - 1;
}

void advLedMatrix::StartScroll(wxEvtHandler* handler, int interval, bool horizontal, int step)
{
    // Unbinds from the previous handler before m_scrollHandler is replaced; otherwise that binding
    // would stay behind, pointing at this matrix. It also means that a null handler ends a running
    // scroll.
    StopScroll();
    if (!handler)
        return;
    m_scrollHorizontal = horizontal;
    m_scrollStep = step;
    m_scrollHandler = handler;
    // One id for the matrix's life: the library would draw a new one at
    // every change of owner.
    if (m_timerId == wxID_NONE)
        m_timerId = advTools::ReserveIds(1);
    m_timer.SetOwner(handler, m_timerId);
    handler->Bind(wxEVT_TIMER, &advLedMatrix::OnScrollTimer, this, m_timerId);
    m_timer.Start(interval);
}

void advLedMatrix::StopScroll()
{
    m_timer.Stop();
    // The weak reference reads null once the handler has been destroyed, and its bindings went
    // with it. The arguments must match those of the Bind in StartScroll, or nothing is removed.
    // Calling this with no scroll running does no harm.
    if (wxEvtHandler* handler = m_scrollHandler.get())
        handler->Unbind(wxEVT_TIMER, &advLedMatrix::OnScrollTimer, this, m_timerId);
    m_scrollHandler = nullptr;
}

void advLedMatrix::OnScrollTimer(wxTimerEvent& event)
{
    // The handler may serve other timers as well; their events are skipped so that its other
    // bindings still get them.
    if (&event.GetTimer() != &m_timer)
    {
        event.Skip();
        return;
    }
    // Scrolling means being copied into a parent, so a tick on a matrix without one changes
    // nothing.
    if (!m_parent)
        return;
    if (m_scrollHorizontal)
        m_parent->ScrollHorizontal(this, m_scrollStep);
    else
        m_parent->ScrollVertical(this, m_scrollStep);
}

// ---------------------------------------------------------------- advLedWnd

wxIMPLEMENT_DYNAMIC_CLASS(advLedWnd, wxWindow);

advLedWnd::advLedWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name)
{
    Create(parent, id, pos, size, style, name);
}

advLedWnd::~advLedWnd()
{
    // No tick may ask for a drawing once the matrix is gone. A matrix that is not owned is left to
    // its owner.
    m_refresh.Stop();
    if (m_ownsMatrix)
        delete m_matrix;
}

bool advLedWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
{
    if (!wxWindow::Create(parent, id, pos, size, style, name.empty() ? wxString("advLedWnd") : name))
        return false;
    Bind(wxEVT_SIZE, &advLedWnd::OnSize, this);
    return true;
}

bool advLedWnd::CreateFromContext(const advContext& context)
{
    return Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(), context.GetStyle(0),
                  context.GetName("advLedWnd"));
}

advLedMatrix* advLedWnd::CreateMatrix(int rows, int columns)
{
    // An existing matrix, owned or not, is resized in place, so pointers to it handed out earlier
    // stay valid.
    if (!m_matrix)
    {
        m_matrix = new advLedMatrix(rows, columns);
        m_ownsMatrix = true;
    }
    m_matrix->Resize(rows, columns);
    return m_matrix;
}

void advLedWnd::SetMatrix(advLedMatrix* matrix, bool owns)
{
    // Passing the current matrix again changes only who owns it; without the comparison it would
    // be deleted and then kept.
    if (m_ownsMatrix && m_matrix != matrix)
        delete m_matrix;
    m_matrix = matrix;
    m_ownsMatrix = owns;
}

void advLedWnd::StartRefresh(int interval)
{
    m_refresh.Stop();
    // The id is reserved and the tick bound on the first call only; later calls just restart the
    // timer with the new interval.
    if (m_refreshId == wxID_NONE)
    {
        m_refreshId = advTools::ReserveIds(1);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Draw(); }, m_refreshId);
    }
    m_refresh.SetOwner(this, m_refreshId);
    m_refresh.Start(interval);
}

void advLedWnd::Refresh(bool, const wxRect*) { Draw(); }

void advLedWnd::OnSize(wxSizeEvent& event)
{
    if (event.GetSize().GetWidth() > 0 && event.GetSize().GetHeight() > 0)
        Draw();
}

void advLedWnd::Draw()
{
    // IsShownOnScreen also requires the parents to be shown, so ticks on a hidden page cost no
    // drawing.
    if (!m_matrix || !IsShownOnScreen())
        return;
    wxClientDC dc(this);
    DrawBoard(dc, *m_matrix, GetClientSize());
}

// Paints in layers, each over the last: white on the whole client area, grey on the board, then
// the LEDs. The grey left uncovered forms the 2-pixel lines between them.
void advLedWnd::DrawBoard(wxDC& dc, const advLedMatrix& matrix, const wxSize& client)
{
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(wxPoint(0, 0), client);
    const int columns = matrix.GetColumns();
    const int rows = matrix.GetRows();
    // The loops below index the pixels by columns and rows; if the count does not match, only the
    // white background is drawn.
    if (!advTools::Assert(matrix.GetPixels().size() == static_cast<size_t>(columns) * static_cast<size_t>(rows)))
        return;
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxGREY_BRUSH);
    // For 32 columns by 16 rows the board is 226 x 114 pixels. The last LED column spans pixels
    // 219 to 223, which leaves the same 2-pixel border as on the left.
    dc.DrawRectangle(wxPoint(0, 0), BoardSize(columns, rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const wxColour& colour = matrix.GetPixels()[static_cast<size_t>(x + y * columns)];
            // The rectangle's outline is part of its 5 x 5 pixels, so the pen takes the LED's
            // colour too; otherwise only the inner 3 x 3 would show it.
            dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
            dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
            dc.DrawRectangle(LedRect(x, y));
        }
}
