// How texts draw in a frame (a text object's text, a chart's labels): on one
// line fitted (the font at the largest size that fits), ellipsized and
// aligned; on several lines split at line feeds, each in an equal band; or,
// for a text object, turned by its angle.
#include <algorithm>
#include <cstdint>
#include <optional>

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include "advString.h"
#include "vpeEditorEngine.h"
#include "vpeKeptText.h"
#include "vpeObject.h"

namespace vpeTextDraw
{
// The page being drawn on this thread (vpeTextPage), innermost first.
thread_local const vpeTextPage* t_page = nullptr;

bool HasLineFeed(const wxString& text)
{
    return text.find(L'\n') != wxString::npos;
}

// Restores the device context's font and text colour when drawing ends, so
// that the next object starts from what the caller set. Within a page drawn
// on the same device (vpeTextPage) the page restores them once at its end.
class TextStateSaver
{
public:
    explicit TextStateSaver(wxDC& dc) : m_dc(dc), m_page(vpeTextPage::Of(dc))
    {
        if (m_page)
            return;
        m_font = dc.GetFont();
        m_colour = dc.GetTextForeground();
    }
    // Each change of a graphics context's font or colour makes its font
    // anew: only what changed is set back.
    ~TextStateSaver()
    {
        if (m_page)
            return;
        if (!m_dc.GetFont().IsSameAs(m_font))
            m_dc.SetFont(m_font);
        if (m_dc.GetTextForeground() != m_colour)
            m_dc.SetTextForeground(m_colour);
    }
    TextStateSaver(const TextStateSaver&) = delete;
    TextStateSaver& operator=(const TextStateSaver&) = delete;

    // The text's own font, or without one the caller's: a text before this
    // one in the page may have left its font on the device.
    void UseFont(const wxFont& font)
    {
        if (font.IsOk())
        {
            if (!m_dc.GetFont().IsSameAs(font))
                m_dc.SetFont(font);
        }
        else if (m_page)
            m_page->RestoreFont();
    }

private:
    wxDC& m_dc;
    const vpeTextPage* m_page;
    wxFont m_font;
    wxColour m_colour;
};

// Clips the device to a rectangle while it lives, then gives back the clip
// it had. A device drawing through a graphics context has the context's
// state saved and restored: the device's own clipping would reset the clip
// to the whole device, set its pen and brush again and clip once more to the
// former box, three clip operations per text. Other devices, and an empty
// rectangle, go through the device's clipper.
class TextClip
{
public:
    TextClip(wxDC& dc, const wxRect& rect)
        : m_context(rect.width > 0 && rect.height > 0 ? dc.GetGraphicsContext() : nullptr)
    {
        if (!m_context)
        {
            m_clipper.emplace(dc, rect);
            return;
        }
        m_context->PushState();
        m_context->Clip(rect.x, rect.y, rect.width, rect.height);
    }
    ~TextClip()
    {
        if (m_context)
            m_context->PopState();
    }
    TextClip(const TextClip&) = delete;
    TextClip& operator=(const TextClip&) = delete;

private:
    wxGraphicsContext* m_context;
    std::optional<wxDCClipper> m_clipper;
};

wxSize Extent(wxDC& dc, const wxString& text)
{
    wxCoord width = 0, height = 0;
    if (HasLineFeed(text))
        dc.GetMultiLineTextExtent(text, &width, &height);
    else
        dc.GetTextExtent(text, &width, &height);
    return wxSize(width, height);
}
} // namespace vpeTextDraw

vpeTextPage::vpeTextPage(wxDC& dc)
    : m_dc(dc), m_font(dc.GetFont()), m_colour(dc.GetTextForeground()), m_outer(vpeTextDraw::t_page)
{
    vpeTextDraw::t_page = this;
}

vpeTextPage::~vpeTextPage()
{
    vpeTextDraw::t_page = m_outer;
    RestoreFont();
    if (m_dc.GetTextForeground() != m_colour)
        m_dc.SetTextForeground(m_colour);
}

const vpeTextPage* vpeTextPage::Of(const wxDC& dc)
{
    for (const vpeTextPage* page = vpeTextDraw::t_page; page; page = page->m_outer)
        if (&page->m_dc == &dc)
            return page;
    return nullptr;
}

void vpeTextPage::RestoreFont() const
{
    if (!m_dc.GetFont().IsSameAs(m_font))
        m_dc.SetFont(m_font);
}

wxSize vpeTextPage::GetPPI() const
{
    // A window's device asks the display server which display shows the
    // window; with one display it can only be that one.
    if (m_ppi == wxSize())
        m_ppi = m_dc.GetWindow() && wxDisplay::GetCount() == 1 ? wxDisplay(0u).GetPPI() : m_dc.GetPPI();
    return m_ppi;
}

wxFont vpeObjectFrame::DeviceFont(const wxFont& font) const
{
    const vpeEditorEngine* engine = GetEngine();
    return engine ? engine->ScaleFont(font) : font;
}

void vpeObjectText::Draw(wxDC& dc, const wxRect& rect) const
{
    DrawBackground(dc, rect);
    wxRect bordered(rect);
    DrawBorder(dc, bordered);
    if (m_text.empty())
        return;
    if (m_rotated)
        DrawRotated(dc, m_text, m_orientation, bordered, m_fontObject, m_textColour);
    else
        DrawText(dc, m_text, bordered, m_fontObject, m_textColour, m_adjust);
}

bool vpeObjectFrame::FitFont(wxDC& dc, const wxString& text, const wxRect& rect, const wxFont* font, int adjust,
                             wxFont& fitted, wxSize* measured) const
{
    if (!font || !font->IsOk() || adjust == 0 || adjust == 4)
        return false;
    const int size = font->GetPixelSize().GetHeight();
    if (size <= 2)
        return false;
    // Measured as it will be drawn: at the zoom and the printer's resolution
    // the device font is not the document font. Each size is made from the
    // font itself: a font made 2 pixels high does not grow back.
    const auto use = [&](int n) {
        fitted = *font;
        if (n != size)
            fitted.SetPixelSize(wxSize(0, n));
        dc.SetFont(DeviceFont(fitted));
    };
    const auto measure = [&](int n, wxSize& extent) {
        use(n);
        extent = vpeTextDraw::Extent(dc, text);
        const bool widthFits = !(adjust & 1) || rect.width >= extent.GetWidth() - 1;
        const bool heightFits = !(adjust & 2) || rect.height >= extent.GetHeight() - 1;
        return widthFits && heightFits;
    };
    const auto done = [&](const wxSize& extent) {
        if (measured)
            *measured = extent;
        return true;
    };
    wxSize extent;
    if (measure(size, extent))
        return done(extent);
    // The largest size below that fits, one pixel larger not fitting; 2 at
    // the least. An extent grows about as the size does: the search starts
    // from the size the first measure gives and steps from there, which
    // finds what stepping down from the top would, in a few measures.
    int guess = size - 1;
    if ((adjust & 1) && extent.GetWidth() > 1)
        guess = std::min(guess, static_cast<int>(static_cast<int64_t>(size) * (rect.width + 1) / extent.GetWidth()));
    if ((adjust & 2) && extent.GetHeight() > 1)
        guess = std::min(guess, static_cast<int>(static_cast<int64_t>(size) * (rect.height + 1) / extent.GetHeight()));
    int n = std::max(2, guess);
    if (measure(n, extent))
    {
        wxSize larger;
        while (n + 1 < size && measure(n + 1, larger))
        {
            ++n;
            extent = larger;
        }
        // The loop stopped on a measure of the size above unless it reached
        // the font's own size.
        if (n + 1 < size)
            use(n);
        return done(extent);
    }
    while (n > 2)
        if (measure(--n, extent))
            break;
    return done(extent);
}

struct vpeObjectFrame::FitMemo
{
    wxString text;
    wxSize area;
    const wxFont* font = nullptr;
    int adjust = 0;
    int zoom = 0, resolution = 0, drawingMode = 0;
    wxSize ppi;
    bool fitted = false;
    wxFont result;
    // The font set on the device (not valid: the device keeps its own).
    wxFont device;
    // For one line drawn in that font: the line as shown (ellipsized when
    // asked) and its extent.
    bool lineKnown = false;
    wxString line;
    wxSize lineExtent;

    // The same case as `other` (whose text is not set) for this text.
    bool SameCase(const FitMemo& other, const wxString& otherText) const
    {
        return area == other.area && font == other.font && adjust == other.adjust && zoom == other.zoom &&
               resolution == other.resolution && drawingMode == other.drawingMode && ppi == other.ppi &&
               text == otherText;
    }
};

namespace vpeTextDraw
{
// The line a single-line text shows in the device's current font: "." in
// a box of 10 pixels or less, else ellipsized at its end, when asked. With
// the text's extent known, a text that fits is shown whole without asking
// the ellipsizer, which would measure it again character by character (and
// the ellipsis) to find that it fits: its widths in whole pixels never sum
// to more than the text's extent.
wxString ShownLine(wxDC& dc, const wxString& text, int width, int adjust, const wxSize* extent = nullptr)
{
    if (!(adjust & 4))
        return text;
    if (width <= 10 && text.length() > 1)
        return ".";
    if (extent && extent->GetWidth() >= 0 && extent->GetWidth() <= width && width > 0)
        return text;
    return wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, width, wxELLIPSIZE_FLAGS_NONE);
}

// One line placed in the rectangle by the alignment bits as wxDC::DrawLabel
// places it, from its known extent.
void DrawLine(wxDC& dc, const wxString& line, const wxSize& extent, const wxRect& rect, int align)
{
    if (line.empty())
        return;
    int x = rect.GetLeft(), y = rect.GetTop();
    if (align & wxALIGN_RIGHT)
        x = rect.GetRight() - extent.GetWidth();
    else if (align & wxALIGN_CENTRE_HORIZONTAL)
        x = (rect.GetLeft() + rect.GetRight() + 1 - extent.GetWidth()) / 2;
    if (align & wxALIGN_BOTTOM)
        y = rect.GetBottom() - extent.GetHeight();
    else if (align & wxALIGN_CENTRE_VERTICAL)
        y = (rect.GetTop() + rect.GetBottom() + 1 - extent.GetHeight()) / 2;
    // A device drawing through a graphics context (every device on GTK 3)
    // measures each text again only to grow its bounding box; the extent is
    // known here, so the text goes to the context, the box grown from it.
    // On screen the line is drawn from its kept layout: a text shown again
    // at each paint is laid out once.
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (context && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT && dc.GetLogicalFunction() == wxCOPY)
    {
        if (vpeKeptText::DrawAsMeasured(dc, line, extent, x, y))
            return;
        context->DrawText(line, x, y);
        dc.CalcBoundingBox(x, y);
        dc.CalcBoundingBox(x + extent.GetWidth(), y + extent.GetHeight());
        return;
    }
    dc.DrawText(line, x, y);
}
} // namespace vpeTextDraw

const vpeObjectFrame::FitMemo& vpeObjectFrame::FitFontRemembered(wxDC& dc, const wxString& text, const wxRect& rect,
                                                                 const wxFont* font, int adjust) const
{
    FitMemo key;
    key.area = rect.GetSize();
    key.font = font;
    key.adjust = adjust;
    if (const vpeEditorEngine* engine = GetEngine())
    {
        key.zoom = engine->GetZoom();
        key.resolution = engine->GetResolution();
        key.drawingMode = engine->GetDrawingMode();
    }
    const vpeTextPage* page = vpeTextPage::Of(dc);
    key.ppi = page ? page->GetPPI() : dc.GetPPI();
    // A repaint of an unchanged text finds its case remembered without
    // copying the text or allocating.
    if (m_fitMemo && m_fitMemo->SameCase(key, text))
        return *m_fitMemo;
    key.text = text;
    wxSize extent = wxDefaultSize;
    key.fitted = FitFont(dc, text, rect, font, adjust, key.result, &extent);
    if (key.fitted)
        key.device = DeviceFont(key.result);
    else if (font && font->IsOk())
        key.device = DeviceFont(*font);
    // With a font of its own the line shown and its extent hold for every
    // paint of the case: measured once here.
    if (key.device.IsOk() && !vpeTextDraw::HasLineFeed(text))
    {
        // The text is measured once, by the fitting or here: shown whole, its
        // extent is the line's.
        dc.SetFont(key.device);
        if (!key.fitted)
            extent = vpeTextDraw::Extent(dc, text);
        key.line = vpeTextDraw::ShownLine(dc, text, rect.width, adjust, &extent);
        key.lineExtent = key.line == text ? extent : vpeTextDraw::Extent(dc, key.line);
        key.lineKnown = true;
    }
    m_fitMemo = std::make_shared<const FitMemo>(std::move(key));
    return *m_fitMemo;
}

void vpeObjectFrame::DrawText(wxDC& dc, const wxString& text, const wxRect& rect, const wxFont* font,
                              const wxColour& colour, int adjust) const
{
    vpeTextDraw::TextStateSaver saver(dc);
    const wxRect inner = GetInnerRect(rect);
    const FitMemo& memo = FitFontRemembered(dc, text, inner, font, adjust);
    saver.UseFont(memo.device);
    const wxColour shown = ShowsSelection() ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : colour;
    if (dc.GetTextForeground() != shown)
        dc.SetTextForeground(shown);
    const vpeTextDraw::TextClip clip(dc, inner);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int align = GetAlign();

    if (!vpeTextDraw::HasLineFeed(text))
    {
        // Without a font of its own the text is measured in the device's.
        const wxString line = memo.lineKnown ? memo.line : vpeTextDraw::ShownLine(dc, text, inner.width, adjust);
        const wxSize extent = memo.lineKnown ? memo.lineExtent : vpeTextDraw::Extent(dc, line);
        if (m_backgroundMode == vpeBACKGROUND_SOLID_TEXT)
        {
            // A plate behind the glyphs only, framed by the border when the
            // border goes all round.
            const vpeEditorEngine* engine = GetEngine();
            if (m_pen && (m_pen->border & 15) == 15 && m_pen->width > 0)
            {
                const int width = engine && engine->GetDocumentMode() == 1 ? engine->DocToDevice(m_pen->width)
                                                                          : m_pen->width;
                dc.SetPen(wxPen(vpeToColour(m_pen->colour), width, static_cast<wxPenStyle>(m_pen->style)));
            }
            dc.SetBrush(wxBrush(vpeToColour(m_backgroundStart)));
            dc.DrawRectangle(wxRect(inner.GetTopLeft(), extent));
        }
        vpeTextDraw::DrawLine(dc, line, extent, inner, align);
        return;
    }

    wxArrayString lines;
    advString::Split(lines, text, '\n', advString::TRIM_BOTH);
    if (lines.empty())
        return;
    const int height = inner.height / static_cast<int>(lines.size());
    int y = inner.y;
    for (wxString line : lines)
    {
        line.Replace("\r", wxEmptyString);
        dc.DrawLabel(line, wxNullBitmap, wxRect(inner.x, y, inner.width, height), align);
        y += height;
    }
}

void vpeObjectText::DrawRotated(wxDC& dc, const wxString& text, double angle, const wxRect& rect,
                                const wxFont* font, const wxColour& colour) const
{
    vpeTextDraw::TextStateSaver saver(dc);
    dc.SetTextForeground(ShowsSelection() ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : colour);
    const wxRect inner = GetInnerRect(rect);
    saver.UseFont(font && font->IsOk() ? DeviceFont(*font) : wxNullFont);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawRotatedText(text, inner.GetTopLeft(), angle);
}
