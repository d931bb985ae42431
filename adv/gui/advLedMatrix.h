// An LED display board: a grid of coloured LEDs written with text in three
// built-in pixel fonts, images and bitmaps, and child matrices scrolled
// through a window of their parent on a timer (a marquee); and the window
// that shows a matrix as a board of small squares.
#pragma once

#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

class advContext;
class wxBitmap;
class wxImage;

class advLedMatrix : public wxObject
{
public:
    // The three built-in fonts.
    enum Font
    {
        FONT_SMALL,  // 4 x 5 cell, one byte per row (bit 3 leftmost), advance 5
        FONT_MEDIUM, // 5 x 7 cell, one byte per column (bit 0 top), advance 6
        FONT_LARGE   // 7 x 7 in an 8 x 8 cell, one byte per row (bit 0 leftmost), advance 8
    };

    advLedMatrix(int rows, int columns);
    // Stops the timer and deletes the children.
    ~advLedMatrix() override;
    advLedMatrix(const advLedMatrix&) = delete;
    advLedMatrix& operator=(const advLedMatrix&) = delete;

    // New size; the colours stored keep their linear order, new LEDs are black.
    void Resize(int rows, int columns);
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    // Row by row: the LED (x, y) is entry x + y * columns.
    const std::vector<wxColour>& GetPixels() const { return m_leds; }

    // Outside the matrix: ignored (writes) or black (reads), with a failed check.
    void SetPixel(const wxColour& colour, int x, int y);
    wxColour GetPixel(int x, int y) const;

    // Where this matrix shows inside its parent, in parent LEDs.
    void SetPlacement(const wxRect& rect) { m_placement = rect; }
    const wxRect& GetPlacement() const { return m_placement; }
    // The first source column (or row) shown in the placement.
    void SetScrollOffset(int offset) { m_offset = offset; }
    int GetScrollOffset() const { return m_offset; }
    advLedMatrix* GetParent() const { return m_parent; }

    // ---- Children (owned, in the order added) ----
    advLedMatrix* AddChild(int rows, int columns, const wxRect& rect);
    // A child 8 rows high and 8 LEDs per character, holding the text in the
    // large font (symbol mode, unlit LEDs not drawn); the placement should
    // be 8 LEDs high (a failed check otherwise, the child is made anyway).
    advLedMatrix* AddTextChild(const wxString& text, const wxColour& colour, const wxRect& rect);
    advLedMatrix* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    void DeleteChildren();

    // ---- Drawing ----
    // The text (characters without an ASCII form become "_") from (x, y),
    // the top-left LED of the first cell. In symbol mode "+ - . : [ ] _" are
    // drawn as the board's own shapes. A lit bit sets its LED to the
    // colour; an unlit bit sets it black when `drawUnlit`, else leaves it.
    void DrawTextSmall(const wxString& text, const wxColour& colour, int x, int y, bool symbol, bool drawUnlit);
    void DrawTextMedium(const wxString& text, const wxColour& colour, int x, int y, bool symbol, bool drawUnlit);
    void DrawTextLarge(const wxString& text, const wxColour& colour, int x, int y, bool symbol, bool drawUnlit);
    void DrawText(Font font, const wxString& text, const wxColour& colour, int x, int y, bool symbol,
                  bool drawUnlit);
    // Every pixel of the image to the LED (x + column, y + row).
    void DrawImage(const wxImage& image, int x, int y);
    // The top-left 16 x 16 pixels of the bitmap (those it has).
    void DrawBitmapBlock(const wxBitmap& bitmap, int x, int y);

    // The glyph bytes of a character in a font (5, 5 or 8 bytes); null for
    // a code the font does not hold.
    static const unsigned char* GetGlyph(Font font, int code);

    // ---- Marquees: called on the parent with one of its children ----
    // Copies the child's columns from its offset (wrapping) into its
    // placement, then moves the offset by the step (+1: content moves left).
    void ScrollHorizontal(advLedMatrix* child, int step);
    // The same with rows (+1: content moves up).
    void ScrollVertical(advLedMatrix* child, int step);
    // One scroll step of this matrix inside its parent at every tick of its
    // timer, whose events go to the handler; without a handler the timer
    // stays stopped.
    void StartScrollLeft(wxEvtHandler* handler, int interval) { StartScroll(handler, interval, true, 1); }
    void StartScrollRight(wxEvtHandler* handler, int interval) { StartScroll(handler, interval, true, -1); }
    void StartScrollUp(wxEvtHandler* handler, int interval) { StartScroll(handler, interval, false, 1); }
    void StartScrollDown(wxEvtHandler* handler, int interval) { StartScroll(handler, interval, false, -1); }
    bool IsScrolling() const { return m_timer.IsRunning(); }

private:
    void Scroll(advLedMatrix* child, int step, bool horizontal);
    void StartScroll(wxEvtHandler* handler, int interval, bool horizontal, int step);
    void StopScroll();
    void OnScrollTimer(wxTimerEvent& event);
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_columns && y < m_rows; }
    // Sets the LED when inside, silently otherwise (text and images clip).
    void Plot(const wxColour& colour, int x, int y)
    {
        if (Inside(x, y))
            m_leds[static_cast<size_t>(x + y * m_columns)] = colour;
    }

    int m_rows = 0;
    int m_columns = 0;
    std::vector<wxColour> m_leds;
    wxTimer m_timer;
    wxRect m_placement;
    int m_offset = 0;
    std::vector<std::unique_ptr<advLedMatrix>> m_children;
    advLedMatrix* m_parent = nullptr;
    wxWeakRef<wxEvtHandler> m_scrollHandler;
    int m_timerId = wxID_NONE;
    bool m_scrollHorizontal = true;
    int m_scrollStep = 1;
};

class advLedWnd : public wxWindow
{
public:
    // For the kind factory; Create makes the window.
    advLedWnd() = default;
    advLedWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "advLedWnd");
    ~advLedWnd() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "advLedWnd");
    // From a construction record (kind "ledwnd"): parent, id, position,
    // size, style (0 when not set), name ("advLedWnd" when empty).
    bool CreateFromContext(const advContext& context);

    // An owned matrix when the window has none, then resized.
    advLedMatrix* CreateMatrix(int rows, int columns);
    // Deletes the current matrix when owned, then takes this one.
    void SetMatrix(advLedMatrix* matrix, bool owns);
    advLedMatrix* GetMatrix() const { return m_matrix; }
    // Draws the board at every tick of the refresh timer.
    void StartRefresh(int interval);
    void StopRefresh() { m_refresh.Stop(); }
    // Draws the board at once, whatever the arguments.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // The board's geometry: 7 pixels per LED, each LED a 5 x 5 square.
    static wxRect LedRect(int x, int y) { return wxRect(2 + 7 * x, 2 + 7 * y, 5, 5); }
    static wxSize BoardSize(int columns, int rows) { return wxSize(7 * columns + 2, 7 * rows + 2); }
    // Draws the board of the matrix on the DC (client size `client`).
    static void DrawBoard(wxDC& dc, const advLedMatrix& matrix, const wxSize& client);

private:
    void Draw();
    void OnSize(wxSizeEvent& event);

    bool m_ownsMatrix = true;
    advLedMatrix* m_matrix = nullptr;
    wxTimer m_refresh;
    int m_refreshId = wxID_NONE;

    wxDECLARE_DYNAMIC_CLASS(advLedWnd);
};
