// A panel showing one picture centred on a light background: unscaled when
// it fits, else scaled down to the panel keeping its proportions. The main
// window's home pane.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include "advPanel.h"

class advPanelWelcome : public advPanel
{
public:
    // The picture is read as PNG when the path ends in ".png" (any case),
    // else as JPEG; a picture that cannot be read leaves the background.
    advPanelWelcome(const advContext& context, const wxString& imagePath);

    const wxImage& GetImage() const { return m_image; }
    // Where the picture goes in a client area of that size (empty when
    // nothing is drawn).
    static wxRect PlaceImage(const wxSize& client, const wxSize& image);

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxImage m_image;
    // The picture as last drawn, at its place's size.
    wxBitmap m_drawn;
};
