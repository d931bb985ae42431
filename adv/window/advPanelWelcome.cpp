/*
 * Shows a picture centred on a panel over a plain pale background, shrunk to fit when it is too
 * large but never enlarged. The constructor loads the picture once; each paint computes its place
 * from the current client size and reuses the scaled bitmap while that size holds. Resizing
 * repaints everything, since the centre moves. Without a usable picture only the background
 * appears.
 */
#include "advPanelWelcome.h"

#include <algorithm>

#include <wx/dcbuffer.h>

advPanelWelcome::advPanelWelcome(const advContext& context, const wxString& imagePath) : advPanel(context)
{
    const bool png = imagePath.Right(4).Lower() == ".png";
    if (wxFileExists(imagePath))
        m_image.LoadFile(imagePath, png ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_JPEG);
    // The paint handler covers the whole panel.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, &advPanelWelcome::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &advPanelWelcome::OnPaint, this);
    Bind(wxEVT_SIZE, &advPanelWelcome::OnSize, this);
}

// An image of 800 × 400 in 400 × 300 is limited by width (0.75 against 0.5): its height becomes
// 200 and it sits at (0, 50). In 400 × 100 the height limits it: 200 wide at (100, 0). Empty sizes
// give an empty rectangle.
wxRect advPanelWelcome::PlaceImage(const wxSize& client, const wxSize& image)
{
    const int W = client.x, H = client.y, w = image.x, h = image.y;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return wxRect();
    if (W >= w && H >= h)
        return wxRect(std::max(0, (W - w) / 2), std::max(0, (H - h) / 2), w, h);
    if (static_cast<double>(H) / h >= static_cast<double>(W) / w)
    {
        const int height = W * h / w;
        return height > 0 ? wxRect(0, std::max(0, (H - height) / 2), W, height) : wxRect();
    }
    const int width = H * w / h;
    return width > 0 ? wxRect(std::max(0, (W - width) / 2), 0, width, H) : wxRect();
}

// Left empty without Skip, so the default erase does not run and cause flicker before the paint.
void advPanelWelcome::OnEraseBackground(wxEraseEvent& /*event*/)
{
}

void advPanelWelcome::OnPaint(wxPaintEvent& /*event*/)
{
    // Created before the early returns, because a paint handler must always create a paint DC.
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 251, 253)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (!m_image.IsOk())
        return;
    const wxRect place = PlaceImage(client, m_image.GetSize());
    if (place.IsEmpty())
        return;
    // Scaling is slow: the picture is made again only when its size changes.
    if (!m_drawn.IsOk() || m_drawn.GetSize() != place.GetSize())
        m_drawn = place.GetSize() == m_image.GetSize()
                      ? wxBitmap(m_image)
                      : wxBitmap(m_image.Scale(place.width, place.height, wxIMAGE_QUALITY_HIGH));
    dc.DrawBitmap(m_drawn, place.GetPosition());
}

void advPanelWelcome::OnSize(wxSizeEvent& event)
{
    Refresh(true);
    // Skip lets the other size handlers run as well.
    event.Skip();
}
