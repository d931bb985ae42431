// The engine's drawing side: pages on any device context (screen, memory,
// printer), single objects refreshed on the owner window, and the fonts
// and text extents objects draw and measure with.
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>
#include <wx/window.h>

#include "advTools.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

void vpeEditorEngine::DrawPage(wxDC& dc, int page, const wxRegion* area)
{
    if (page < 0)
        page = m_document.GetPagePreview();
    // Drawing never creates pages: a stale page number draws nothing.
    if (page < 1 || page > m_document.GetPageCount())
        return;
    const vpePage* const sheet = m_document.GetPage(page);
    // The texts leave their font and colour to the next; the caller's come
    // back once the page is drawn.
    const vpeTextPage texts(dc);
    // Paper shows no editing marks: printing draws the selected objects as
    // any other, in their place.
    const bool showSelection = m_drawingMode != 2;
    const wxSize handle = m_document.GetHandleSize();
    const auto outside = [&](const vpeObject& object) {
        if (!area)
            return false;
        const wxRect rect = DocToDeviceEdges(object.GetRect()).Inflate(handle.GetWidth(), handle.GetHeight());
        return area->Contains(rect) == wxOutRegion;
    };
    for (size_t i = 0; i < sheet->GetIdCount(); ++i)
    {
        vpeObject* const object = m_document.GetObject(sheet->GetIdAt(i));
        if (object == nullptr || !object->IsVisible() || (m_drawingMode == 2 && !object->IsPrintable()) ||
            (showSelection && m_document.IsSelected(object)) || outside(*object))
            continue;
        object->Paint(dc, *this);
    }
    if (!showSelection)
        return;
    // Selected objects lie on top, whatever their flags, and their handles
    // over them, the focused object's last; the handles of the whole
    // selection go in one batch per colour.
    std::vector<wxRect> handles, focusHandles;
    const vpeObject* const focused = GetCurrentObject();
    for (int i = 0; i < m_document.GetSelectedCount(); ++i)
    {
        vpeObject* const object = m_document.GetSelectedObject(i);
        if (m_document.FindPageOfObject(object->GetId()) != page || outside(*object))
            continue;
        const wxRect rect = DocToDeviceEdges(object->GetRect());
        object->Draw(dc, rect);
        object->AddHandleSquares(rect, object == focused ? focusHandles : handles);
    }
    vpeObject::DrawHandleSquares(dc, handles, *wxBLUE_BRUSH);
    vpeObject::DrawHandleSquares(dc, focusHandles, *wxYELLOW_BRUSH);
}

void vpeEditorEngine::PrintPage(wxDC& dc, int page)
{
    const int resolution = m_resolution, zoom = m_zoom, drawingMode = m_drawingMode;
    m_resolution = dc.GetPPI().x;
    m_zoom = m_zoomReference;
    m_drawingMode = 2;
    if (dc.GetMapMode() != wxMM_TEXT)
        dc.SetMapMode(wxMM_TEXT);
    DrawPage(dc, page);
    m_resolution = resolution;
    m_zoom = zoom;
    m_drawingMode = drawingMode;
}

void vpeEditorEngine::RefreshObject(const vpeObject& object, bool invalidate)
{
    const vpeObject* const one = &object;
    RefreshObjects(std::span<const vpeObject* const>(&one, 1), invalidate);
}

void vpeEditorEngine::RefreshObjects(std::span<const vpeObject* const> objects, bool invalidate)
{
    const wxSize handle = m_document.GetHandleSize();
    wxRect area;
    bool any = false;
    for (const vpeObject* object : objects)
    {
        if (!object)
            continue;
        if (m_bufferDC)
            RedrawObject(object, false);
        const wxRect rect = DocToDeviceEdges(object->GetRect()).Inflate(handle.GetWidth(), handle.GetHeight());
        area = any ? area.Union(rect) : rect;
        any = true;
    }
    if (!m_owner || !any)
        return;
    m_owner->RefreshRect(area, false);
    if (!invalidate)
        m_owner->Update();
}

wxFont vpeEditorEngine::ScaleFont(const wxFont& font) const
{
    wxFont scaled(font);
    if (m_zoom == m_zoomReference && m_drawingMode != 2)
        return scaled;
    const int64_t height = RoundedDivide(int64_t{font.GetPointSize()} * m_resolution * m_zoom,
                                         int64_t{m_zoomReference} * 72);
    scaled.SetPixelSize(wxSize(0, static_cast<int>(height > 0 ? height : 1)));
    return scaled;
}

wxSize vpeEditorEngine::MeasureString(const wxString& text, const wxFont& font) const
{
    // Text is measured on a display only (a program without one measures
    // nothing).
    if (!wxTheApp || !wxTheApp->IsGUI())
        return wxSize(0, 0);
    wxCoord width = 0, height = 0;
    const auto measure = [&](wxDC& dc) {
        dc.SetFont(font);
        if (text.Contains("\n"))
            dc.GetMultiLineTextExtent(text, &width, &height);
        else
            dc.GetTextExtent(text, &width, &height);
    };
    if (m_owner)
    {
        wxClientDC dc(m_owner);
        measure(dc);
    }
    else
    {
        wxBitmap bitmap(1, 1);
        wxMemoryDC dc(bitmap);
        measure(dc);
    }
    return wxSize(DeviceToDocUnzoomed(width), DeviceToDocUnzoomed(height));
}

void vpeEditorEngine::FontToContext(const wxFont& font, vpeContext& context)
{
    vpeFontFromWx(font, context.GetFont());
}

void vpeEditorEngine::ContextToFont(const vpeContext& context, wxFont& font)
{
    advTools::Assert(!context.GetFont().face.empty());
    font = vpeFontToWx(context.GetFont());
}
