/*
 * Keeps the paper, margins, page numbers and zoom of one page document and turns its units into
 * device pixels. Paper size and orientation are stored both here and in the base context, and a
 * change of either also renews the total size. Margins come from the page when it exists, else
 * from the base context. Document mode 1 converts through the resolution; other modes only scale
 * canvas pixels by the zoom.
 */
#include "vpeEditorEngine.h"

#include <atomic>

#include <wx/dc.h>
#include <wx/dcmemory.h>

#include "advTools.h"

// Creation by class name needs a constructor callable without arguments, which the default values
// of both modes provide.
wxIMPLEMENT_DYNAMIC_CLASS(vpeEditorEngine, wxObject);

vpeEditorEngine::vpeEditorEngine(int drawingMode, int documentMode)
    : m_drawingMode(drawingMode), m_documentMode(documentMode), m_document(nullptr)
{
    static std::atomic<int> serials{0};
    // The atomic counter keeps serials distinct even when engines are made on several threads.
    m_serial = ++serials;
    m_document.SetEngine(this);
}

wxSize vpeEditorEngine::GetPaperSize(int code)
{
    switch (code)
    {
    case 0:
        return wxSize(-1, -1);
    case 3:
        return wxSize(2100, 2970);
    case 12:
        return wxSize(2970, 4200);
    case 14:
        return wxSize(1480, 2100);
    case 64:
        return wxSize(4200, 5940);
    case 68:
        return wxSize(1050, 1480);
    case 118:
        return wxSize(5940, 8410);
    default:
        // An unknown code is reported, then treated like code 3 so that callers still get a usable
        // size.
        advTools::Assert(false);
        return wxSize(2100, 2970);
    }
}

void vpeEditorEngine::SetPaperSize(int code)
{
    m_paper = code;
    GetBaseContext().SetPaperSize(code);
    SetTotalSizeFromPaper();
}

void vpeEditorEngine::SetPaperOrientation(int orientation)
{
    m_orientation = orientation;
    GetBaseContext().SetPaperOrientation(orientation);
    SetTotalSizeFromPaper();
}

int vpeEditorEngine::GetPageWidth() const
{
    if (m_documentMode != 1)
        return CanvasSize().GetWidth();
    const wxSize paper = GetPaperSize(m_paper);
    // Any orientation other than 1 swaps the sides: code 12 is 2970 wide in orientation 1 and 4200
    // otherwise.
    return m_orientation == 1 ? paper.GetWidth() : paper.GetHeight();
}

int vpeEditorEngine::GetPageHeight() const
{
    if (m_documentMode != 1)
        return CanvasSize().GetHeight();
    const wxSize paper = GetPaperSize(m_paper);
    return m_orientation == 1 ? paper.GetHeight() : paper.GetWidth();
}

// The two member pointers let the four margin getters share one rule. -1 is replaced by the
// current page before the range test, so the base context gets the page number and not -1.
int vpeEditorEngine::Margin(int page, int (vpePage::*ofPage)() const, int (vpeContext::*ofContext)(int) const)
{
    if (page == -1)
        page = GetPageCurrent();
    if (page >= 1 && page <= GetPageCount())
        return (m_document.GetPage(page)->*ofPage)();
    return (GetBaseContext().*ofContext)(page);
}

int vpeEditorEngine::GetMarginLeft(int page)
{
    return Margin(page, &vpePage::GetMarginLeft, &vpeContext::GetMarginLeft);
}

int vpeEditorEngine::GetMarginRight(int page)
{
    return Margin(page, &vpePage::GetMarginRight, &vpeContext::GetMarginRight);
}

int vpeEditorEngine::GetMarginTop(int page)
{
    return Margin(page, &vpePage::GetMarginTop, &vpeContext::GetMarginTop);
}

int vpeEditorEngine::GetMarginBottom(int page)
{
    return Margin(page, &vpePage::GetMarginBottom, &vpeContext::GetMarginBottom);
}

bool vpeEditorEngine::SetPageCurrent(int n)
{
    if (!advTools::Assert(n >= 1 && n <= GetPageCount()))
        return false;
    m_document.SetPageCurrent(n);
    return true;
}

bool vpeEditorEngine::SetPagePreview(int n)
{
    if (!advTools::Assert(n >= 1 && n <= GetPageCount()))
        return false;
    m_document.SetPagePreview(n);
    return true;
}

void vpeEditorEngine::RemoveAllPages()
{
    m_document.Reset();
    // Ids from the emptied document must not stay behind, since the current object is looked up by
    // id.
    m_currentObject = -1;
    m_hoveredObject = -1;
    m_cursor = wxPoint(GetBaseContext().GetMarginLeft(1), GetBaseContext().GetMarginTop(1));
    // Page 1 has to exist before the two setters below, which refuse a number beyond the page
    // count.
    m_document.GetPage(1);
    SetPageCurrent(1);
    SetPagePreview(1);
    m_currentObject = -1;
}

void vpeEditorEngine::ResetCursor()
{
    m_cursor = wxPoint(GetMarginLeft(), GetMarginTop());
}

int64_t vpeEditorEngine::RoundedDivide(int64_t value, int64_t divisor)
{
    if (divisor == 0)
        return 0;
    const int64_t quotient = value / divisor;
    const int64_t remainder = value % divisor;
    // 7 / 2 leaves remainder 1, and 2 >= 2 rounds up to 4. With a positive divisor a negative
    // value is never rounded away from zero: -5 / 3 gives -1.
    return remainder * 2 >= divisor ? quotient + 1 : quotient;
}

void vpeEditorEngine::SetViewScales(int zoom, int minimum, int maximum, int step, int reference)
{
    m_zoomMin = minimum;
    m_zoomMax = maximum;
    m_zoomStep = step;
    m_zoomReference = reference;
    // Comes last because SetZoom clamps to the limits stored just above.
    SetZoom(zoom);
}

void vpeEditorEngine::SetZoom(int zoom)
{
    m_zoom = zoom < m_zoomMin ? m_zoomMin : (zoom > m_zoomMax ? m_zoomMax : zoom);
}

int vpeEditorEngine::DocToDevice(int v) const
{
    // An inch is 254 tenths of a millimetre: 2100 units at 96 dpi and reference zoom give 793.7,
    // so 794 pixels. The product is 64-bit because 5940 units at zoom 1000 and 600 dpi already
    // exceed an int.
    if (m_documentMode == 1)
        return static_cast<int>(RoundedDivide(int64_t{v} * m_zoom * m_resolution, int64_t{m_zoomReference} * 254));
    if (m_zoom == m_zoomReference)
        return v;
    return static_cast<int>(RoundedDivide(int64_t{v} * m_zoom, m_zoomReference));
}

wxRect vpeEditorEngine::DocToDeviceEdges(const wxRect& rect) const
{
    const int left = DocToDevice(rect.x);
    const int top = DocToDevice(rect.y);
    // Converts the last unit inside the rectangle instead of scaling the width, so a rectangle one
    // unit wide still covers one pixel.
    const int right = DocToDevice(rect.x + rect.width - 1);
    const int bottom = DocToDevice(rect.y + rect.height - 1);
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}
