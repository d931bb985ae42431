// What the editor window asks of its engine: pixel to document conversions,
// the current, hovered and selected objects, highlighting, and the back
// buffer that scripts draw into and show piece by piece.
#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include "advHandleTokens.h"
#include "advTools.h"
#include "vpeEditorEngine.h"

vpeEditorEngine::~vpeEditorEngine()
{
    // Scripts' "editor" handles on this engine find nothing from now on.
    advHandleTokens::Retire(this);
    m_template.reset();
    m_contexts.clear();
    // The memory context lets the bitmap go before either is deleted.
    if (m_bufferDC)
        m_bufferDC->SelectObject(wxNullBitmap);
}

// In document mode 1 the result is in tenths of a millimetre, otherwise in unzoomed pixels. At
// twice the reference zoom and 96 dots per inch, 192 pixels give 254, one inch. The products are
// formed in 64 bits so that large coordinates do not overflow. Zoom and resolution are divisors
// and must not be zero.
int vpeEditorEngine::DeviceToDoc(int v) const
{
    if (m_documentMode == 1)
    {
        const int64_t divisor = int64_t{m_zoom} * m_resolution;
        return static_cast<int>(RoundedDivide(int64_t{v} * m_zoomReference * 254, divisor));
    }
    if (m_zoom == m_zoomReference)
        return v;
    return static_cast<int>(RoundedDivide(int64_t{v} * m_zoomReference, m_zoom));
}

int vpeEditorEngine::DeviceToDocUnzoomed(int v) const
{
    return m_documentMode == 1 ? static_cast<int>(RoundedDivide(int64_t{v} * 254, m_resolution)) : v;
}

// The reverse of DeviceToDocUnzoomed, but rounding makes a round trip inexact: at 96 dots per inch
// one pixel covers about 2.65 units.
int vpeEditorEngine::DocToDeviceUnzoomed(int v) const
{
    return m_documentMode == 1 ? static_cast<int>(RoundedDivide(int64_t{v} * m_resolution, 254)) : v;
}

// The buffer comes first, then the size set from the paper, then the owner window. A buffer that
// exists but is not valid gives 0 by 0 and does not fall through to the others.
wxSize vpeEditorEngine::CanvasSize() const
{
    if (m_buffer)
        return m_buffer->IsOk() ? m_buffer->GetSize() : wxSize(0, 0);
    if (m_totalSize.GetWidth() > 0 && m_totalSize.GetHeight() > 0)
        return m_totalSize;
    if (m_owner)
        return m_owner->GetClientSize();
    return wxSize(0, 0);
}

// At 96 dots per inch, a paper of 2100 by 2970 becomes 794 by 1123 pixels, with the zoom left out.
// Orientation 2 swaps them. A paper without a size leaves the earlier total unchanged.
void vpeEditorEngine::SetTotalSizeFromPaper()
{
    const wxSize paper = GetPaperSize(m_paper);
    if (paper.GetWidth() <= 0 || paper.GetHeight() <= 0)
        return;
    const int width = static_cast<int>(RoundedDivide(int64_t{paper.GetWidth()} * m_resolution, 254));
    const int height = static_cast<int>(RoundedDivide(int64_t{paper.GetHeight()} * m_resolution, 254));
    m_totalSize = m_orientation == 2 ? wxSize(height, width) : wxSize(width, height);
}

// ---------------------------------------------------------------- objects of the editor

void vpeEditorEngine::SelectObject(vpeObject* object, bool select, bool keepOthers)
{
    if (object)
        m_document.SelectObject(object, select, keepOthers);
}

// Forgets the current and hovered objects as well; -1 stands for none.
void vpeEditorEngine::UnselectAll()
{
    m_document.ClearSelection();
    m_currentObject = -1;
    m_hoveredObject = -1;
}

// Both ids are cleared while the object can still be asked for its own, so neither goes on naming
// an object that has left the document.
bool vpeEditorEngine::RemoveObject(vpeObject* object)
{
    if (!advTools::Assert(object != nullptr))
        return false;
    if (m_hoveredObject == object->GetId())
        m_hoveredObject = -1;
    if (m_currentObject == object->GetId())
        m_currentObject = -1;
    return m_document.RemoveObject(object);
}

// Limited to texts and pictures, which also makes the cast to the frame class valid. The result is
// drawn and shown at once.
void vpeEditorEngine::SwapBackgroundColours(vpeObject* object)
{
    if (!object || (object->GetType() != vpeOBJECT_TEXT && object->GetType() != vpeOBJECT_IMAGE))
        return;
    static_cast<vpeObjectFrame*>(object)->SwapBackgroundColors();
    RedrawObject(object, true);
}

// ---------------------------------------------------------------- back buffer

bool vpeEditorEngine::CreateBuffer(wxWindow* window, int width, int height)
{
    if (m_bufferDC && m_buffer && m_buffer->IsOk() && m_buffer->GetSize() == wxSize(width, height))
        return false;
    if (!advTools::Assert(window != nullptr && width > 0 && height > 0))
        return false;
    if (m_bufferDC)
        m_bufferDC->SelectObject(wxNullBitmap);
    m_bufferDC.reset();
    m_buffer.reset();
    // A window not made yet has nothing to draw on: its buffer follows the
    // screen until then.
    if (window->GetHandle() != nullptr)
    {
        wxClientDC client(window);
        m_bufferDC = std::make_unique<wxMemoryDC>(&client);
    }
    else
        m_bufferDC = std::make_unique<wxMemoryDC>();
    m_buffer = std::make_unique<wxBitmap>(width, height);
    m_bufferDC->SelectObject(*m_buffer);
    return true;
}

wxSize vpeEditorEngine::GetBufferSize() const
{
    return m_buffer && m_buffer->IsOk() ? m_buffer->GetSize() : wxSize(0, 0);
}

// Copies one to one when the client has the buffer's size, rescales when m_scaleBuffer is set, and
// otherwise copies what fits, shifted by the client's origin. With clip set, the region is first
// cut to the bitmap.
void vpeEditorEngine::PaintBuffer(wxDC& dc, const wxRect& client, const wxRect& update, bool clip)
{
    if (!m_bufferDC || !m_buffer || !m_buffer->IsOk() || update.IsEmpty())
        return;
    const wxSize size = m_buffer->GetSize();
    wxRect region = update;
    if (clip)
    {
        region.Intersect(wxRect(size));
        if (!advTools::Assert(!region.IsEmpty()))
            return;
    }
    if (client.GetSize() == size)
    {
        dc.Blit(region.GetPosition(), region.GetSize(), m_bufferDC.get(), region.GetPosition(), wxCOPY);
        return;
    }
    if (m_scaleBuffer)
    {
        // The part of the region inside the bitmap, rescaled to the client.
        const wxRect inside = wxRect(region).Intersect(wxRect(size));
        if (inside.IsEmpty() || client.width <= 0 || client.height <= 0)
            return;
        // With a buffer 400 wide and a client of 200, the factor is 0.5: a part at x 100, 50 wide,
        // lands at x 50, 25 wide. Adding 0.5 rounds to the nearest pixel, and the minimum of 1
        // keeps a thin part from getting a size of zero.
        const double sx = static_cast<double>(client.width) / size.GetWidth();
        const double sy = static_cast<double>(client.height) / size.GetHeight();
        const int width = std::max(1, static_cast<int>(inside.width * sx + 0.5));
        const int height = std::max(1, static_cast<int>(inside.height * sy + 0.5));
        wxImage image = m_buffer->GetSubBitmap(inside).ConvertToImage();
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
        dc.DrawBitmap(wxBitmap(image), static_cast<int>(inside.x * sx + 0.5), static_cast<int>(inside.y * sy + 0.5));
        return;
    }
    const wxSize limit(std::min(client.width, region.width), std::min(client.height, region.height));
    dc.Blit(region.GetPosition() + client.GetPosition(), limit, m_bufferDC.get(), region.GetPosition(), wxCOPY);
}

void vpeEditorEngine::ShowBufferRegion(const wxRect& rect, bool clip)
{
    if (!m_bufferDC || !m_owner)
        return;
    wxClientDC dc(m_owner);
    PaintBuffer(dc, m_owner->GetClientRect(), rect, clip);
}

void vpeEditorEngine::ShowBuffer()
{
    if (m_buffer && m_buffer->IsOk())
        ShowBufferRegion(wxRect(m_buffer->GetSize()));
}

// The transparent pen keeps DrawRectangle from adding an outline in whatever pen was selected
// before. This pen and brush stay selected afterwards.
void vpeEditorEngine::FillBufferRect(const wxRect& rect)
{
    if (!m_bufferDC)
        return;
    m_bufferDC->SetPen(*wxTRANSPARENT_PEN);
    m_bufferDC->SetBrush(wxBrush(m_transparent));
    m_bufferDC->DrawRectangle(rect);
}

void vpeEditorEngine::ClearBuffer()
{
    if (m_buffer && m_buffer->IsOk())
        FillBufferRect(wxRect(m_buffer->GetSize()));
}

// Does nothing outside drawing mode 1, so a call during a PDF export, which sets mode 2, has no
// effect. With a buffer, the object is painted there and reaches the window only if show is set.
// Without one, it goes straight to the window whatever show says.
void vpeEditorEngine::RedrawObject(const vpeObject* object, bool show)
{
    if (!object || m_drawingMode != 1)
        return;
    if (m_bufferDC)
    {
        object->Paint(*m_bufferDC, *this);
        if (show)
            ShowBufferRegion(DocToDeviceEdges(object->GetRect()));
        return;
    }
    if (m_owner)
    {
        wxClientDC dc(m_owner);
        object->Paint(dc, *this);
    }
}
