#include "advFrameShaped.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/region.h>
#ifdef __WXGTK3__
#include <cairo.h>
#endif

#include "advContext.h"
#include "advTools.h"

wxIMPLEMENT_DYNAMIC_CLASS(advFrameShaped, advFrame);

// Top-level windows are made hidden: the creator shows it.
advFrameShaped::advFrameShaped(const advContext& context)
{
    CreateFromContext(context);
}

advFrameShaped::~advFrameShaped()
{
    if (HasCapture())
        ReleaseMouse();
}

bool advFrameShaped::CreateFromContext(const advContext& context)
{
    constexpr long kStyle = wxNO_BORDER | wxSTAY_ON_TOP | wxFRAME_SHAPED | wxFRAME_NO_TASKBAR;
    if (!wxFrame::Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(),
                         wxSize(0, 0), kStyle, context.GetName("advFrameShaped")))
        return false;
    Bind(wxEVT_PAINT, &advFrameShaped::OnPaint, this);
    Bind(wxEVT_SIZE, &advFrameShaped::OnSize, this);
    Bind(wxEVT_MOTION, &advFrameShaped::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &advFrameShaped::OnLeftUp, this);
    Bind(wxEVT_LEFT_DOWN, &advFrameShaped::OnLeftDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &advFrameShaped::OnCaptureLost, this);
    return true;
}

bool advFrameShaped::SetShape(const wxString& file, const wxColour& transparent)
{
    if (file.empty())
    {
        m_transparent = transparent;
        return true;
    }
    wxBitmap bitmap;
    if (wxFileExists(file))
    {
        wxLogNull quiet; // a corrupt file is seen through IsOk, not a log box
        bitmap.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
    return SetShapeBitmap(bitmap, transparent);
}

bool advFrameShaped::SetShapeBitmap(const wxBitmap& bitmap, const wxColour& transparent)
{
    m_shape = bitmap;
    m_transparent = transparent;
    if (!advTools::Assert(bitmap.IsOk()))
        return false;
    SetSize(bitmap.GetWidth(), bitmap.GetHeight());
    SetClientSize(bitmap.GetWidth(), bitmap.GetHeight());
    // The region takes the colour as see-through; an unset colour keeps
    // every pixel inside.
    const wxRegion region = transparent.IsOk() ? wxRegion(bitmap, transparent, 0) : wxRegion(bitmap);
    wxNonOwnedWindow::SetShape(region);
    return true;
}

void advFrameShaped::DrawBackground()
{
    if (!m_shape.IsOk())
        return;
    wxClientDC dc(this);
    dc.DrawBitmap(m_shape, 0, 0, true);
}

wxBitmapType advFrameShaped::ImageTypeOf(const wxString& file)
{
    const wxString end = file.Right(4).Upper();
    if (end == ".JPG")
        return wxBITMAP_TYPE_JPEG;
    if (end == ".GIF")
        return wxBITMAP_TYPE_GIF;
    return wxBITMAP_TYPE_PNG;
}

wxSize advFrameShaped::ScaledSize(const wxSize& image, int width, int height)
{
    const advScaleRules::Size size = advScaleRules::PictureSize({image.x, image.y}, width, height);
    return {size.width, size.height};
}

void advFrameShaped::DrawImage(const wxString& file, int x, int y, int width, int height)
{
    wxImage image;
    if (wxFileExists(file))
    {
        wxLogNull quiet;
        image.LoadFile(file, ImageTypeOf(file), 0);
    }
    if (!image.IsOk())
        return;
    const wxSize size = ScaledSize(image.GetSize(), width, height);
    if (size.x <= 0 || size.y <= 0)
        return;
    if (size != image.GetSize())
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
    const wxBitmap bitmap(image);
    if (m_memoryDC)
    {
        if (m_memoryDC->IsOk())
            m_memoryDC->DrawBitmap(bitmap, x, y, false);
        return;
    }
    wxClientDC dc(this);
    dc.DrawBitmap(bitmap, x, y, false);
}

namespace
{
// Text drawing goes to the drawing pass when one was started, else to the
// window; between passes the context holds no canvas and draws nothing.
template <typename Draw>
void WithTextDC(wxWindow* window, wxMemoryDC* memory, const wxFont& font, const wxColour& colour, Draw draw)
{
    auto apply = [&](wxDC& dc) {
        if (font.IsOk())
            dc.SetFont(font);
        if (colour.IsOk())
            dc.SetTextForeground(colour);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        draw(dc);
    };
    if (memory)
    {
        if (memory->IsOk())
            apply(*memory);
        return;
    }
    wxClientDC dc(window);
    apply(dc);
}
} // namespace

void advFrameShaped::DrawLabel(const wxString& text, const wxFont& font, const wxColour& colour, int x, int y,
                               int width, int height, int alignment)
{
    WithTextDC(this, m_memoryDC.get(), font, colour,
               [&](wxDC& dc) { dc.DrawLabel(text, wxNullBitmap, wxRect(x, y, width, height), alignment); });
}

void advFrameShaped::DrawText(const wxString& text, const wxFont& font, const wxColour& colour, int x, int y)
{
    WithTextDC(this, m_memoryDC.get(), font, colour, [&](wxDC& dc) { dc.DrawText(text, x, y); });
}

void advFrameShaped::ResetMemoryDC()
{
    m_memoryDC = std::make_unique<wxMemoryDC>();
    if (!m_canvas)
        m_canvas = std::make_unique<wxBitmap>(kCanvasWidth, kCanvasHeight);
    m_memoryDC->SelectObject(*m_canvas);
    m_memoryDC->SetPen(*wxTRANSPARENT_PEN);
    m_memoryDC->SetBrush(m_bkMode == kModeTransparent ? *wxTRANSPARENT_BRUSH : wxBrush(m_bkColour));
    m_memoryDC->DrawRectangle(0, 0, kCanvasWidth, kCanvasHeight);
    m_memoryDC->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (m_shape.IsOk())
        m_memoryDC->DrawBitmap(m_shape, 0, 0, true);
}

wxBitmap advFrameShaped::RenderCanvas() const
{
    if (!m_canvas)
        return wxBitmap();
    const wxSize size = GetSize();
    if (advScaleRules::CanvasShownAsIs({size.x, size.y}))
        return *m_canvas;
    if (size.x <= 0 || size.y <= 0)
        return wxBitmap();
#ifdef __WXGTK3__
    // The toolkit keeps the canvas as a cairo surface: reading it back as an
    // image converts every pixel, five times the cost of the resampling
    // itself. Cairo resamples the surface in place: a box filter when
    // reducing (what the image rescale does then), its best one when
    // enlarging.
    wxBitmap shown(size.x, size.y, m_canvas->GetDepth());
    cairo_t* cr = shown.CairoCreate();
    cairo_scale(cr, static_cast<double>(size.x) / kCanvasWidth, static_cast<double>(size.y) / kCanvasHeight);
    m_canvas->SetSourceSurface(cr, 0, 0);
    const bool reducing = size.x <= kCanvasWidth && size.y <= kCanvasHeight;
    cairo_pattern_set_filter(cairo_get_source(cr), reducing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_destroy(cr);
    return shown;
#else
    return wxBitmap(m_canvas->ConvertToImage().Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
#endif
}

void advFrameShaped::ShowMemoryDC()
{
    if (!m_memoryDC || !m_memoryDC->IsOk())
        return;
    if (m_view && m_drawView)
        m_drawView(*m_memoryDC);
    // The canvas leaves the context before it is read: the toolkit reads a
    // bitmap selected into a context only after the drawing is flushed.
    m_memoryDC->SelectObject(wxNullBitmap);
    const wxBitmap shown = RenderCanvas();
    if (shown.IsOk())
    {
        wxClientDC dc(this);
        dc.DrawBitmap(shown, 0, 0, false);
    }
}

void advFrameShaped::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_shape.IsOk())
        dc.DrawBitmap(m_shape, 0, 0, true);
}

void advFrameShaped::SetView(wxWindow* view, std::function<void(wxDC&)> drawPage)
{
    m_view = view;
    m_drawView = view ? std::move(drawPage) : nullptr;
    if (view && GetClientSize().x > 0 && GetClientSize().y > 0)
        view->SetSize(GetClientRect());
}

void advFrameShaped::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    if (size.x > 0 && size.y > 0 && m_view)
        m_view->SetSize(GetClientRect());
    event.Skip();
}

void advFrameShaped::OnLeftDown(wxMouseEvent& event)
{
    if (!HasCapture())
        CaptureMouse();
    // The pressed point of the frame, reckoned on the client area the display
    // reports: the toolkit's own idea of the frame's corner can lag behind the
    // display (after a move not yet applied, or a placement it did not hear
    // of), and the frame would jump by the difference. The frame has no
    // border, so its corner is its client area's.
    m_dragOffset = event.GetPosition();
}

void advFrameShaped::OnMotion(wxMouseEvent& event)
{
    if (event.Dragging() && event.LeftIsDown())
        Move(ClientToScreen(event.GetPosition()) - m_dragOffset);
}

void advFrameShaped::OnLeftUp(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
}

void advFrameShaped::OnCaptureLost(wxMouseCaptureLostEvent&)
{
}

// ------------------------------------------------------------ container
advFrameShaped* advFrameShapedContainer::Item(int index) const
{
    return index >= 0 && index < static_cast<int>(m_frames.size()) ? m_frames[static_cast<size_t>(index)].get()
                                                                   : nullptr;
}

bool advFrameShapedContainer::Remove(advFrameShaped* frame)
{
    if (!frame)
        return false;
    const auto found = std::find_if(m_frames.begin(), m_frames.end(),
                                    [frame](const wxWeakRef<advFrameShaped>& held) { return held.get() == frame; });
    if (found == m_frames.end())
        return false;
    m_frames.erase(found);
    return true;
}

void advFrameShapedContainer::ShowOnlyLabel(const wxString& label)
{
    for (const wxWeakRef<advFrameShaped>& frame : m_frames)
        if (frame)
            frame->Show(frame->GetLabel() == label);
}

void advFrameShapedContainer::ShowOnlyIndex(int index)
{
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i])
            m_frames[i]->Show(static_cast<int>(i) == index);
}
