/*
 * Paints a title band with two pictures over a vertical gradient. The constructor fills the look
 * from the art provider, or from plain colours without one, and SetBanner replaces it and asks for
 * a repaint. OnPaint takes the places from Layout and the bitmaps from the cache behind Picture.
 */
#include "myBanner.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "advBitmap.h"
#include "advTools.h"
#include "myApp.h"
#include "myArtProvider.h"

myBanner::myBanner(wxWindow* parent, int height)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, height), wxBORDER_NONE), m_pictureSize(height)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also keeps the background from
    // being erased before the paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(2 * (height + 4) + 100, height));
    const myArtProvider* art = myApp::GetArtProvider();
    m_title = myArtProvider::GetAppName();
    m_left = "./res/32x32_competition.png";
    m_right = myArtProvider::GetLogoSoft32();
    m_text = art ? art->GetColourText() : *wxBLACK;
    m_start = art ? art->GetColourGradientStart() : *wxWHITE;
    m_end = art ? art->GetColourGradientEnd() : *wxLIGHT_GREY;
    const int displayClass = advTools::GetDisplayClass(parent);
    // The tool bar's label size of the display class, made smaller when the
    // band is too low for it.
    int points = displayClass == 1 ? 12 : displayClass == 2 ? 16 : 24;
    // Goes down one point at a time until the initial title fits the height, and stops at 6 points
    // even if it still does not fit.
    for (;; --points)
    {
        SetFont(wxFont(wxFontInfo(points).Bold().FaceName("Calibri")));
        if (points <= 6 || GetTextExtent(m_title).y <= height)
            break;
    }
    Bind(wxEVT_PAINT, &myBanner::OnPaint, this);
}

void myBanner::SetBanner(const wxString& title, const wxString& leftPicture, const wxString& rightPicture,
                         const wxColour& text, const wxColour& start, const wxColour& end)
{
    m_title = title;
    m_left = leftPicture;
    m_right = rightPicture;
    m_text = text;
    m_start = start;
    m_end = end;
    Refresh();
}

// At 300 x 32 the square is min(36, 150) = 36, so the title starts at 72 and is 228 wide; at 50 x
// 32 the square shrinks to 25 and the title's width is 0.
void myBanner::Layout(const wxSize& size, wxRect& left, wxRect& right, wxRect& title)
{
    const int square = std::min(size.y + 4, std::max(size.x, 0) / 2);
    left = wxRect(0, 0, square, size.y);
    right = wxRect(square, 0, square, size.y);
    title = wxRect(2 * square, 0, std::max(size.x - 2 * square, 0), size.y);
}

const wxBitmap& myBanner::Picture(const wxString& name)
{
    auto found = m_pictures.find(name);
    // A picture that fails to load is stored too, as an invalid bitmap: OnPaint skips it and the
    // file is not tried again at the next paint.
    if (found == m_pictures.end())
        found = m_pictures.emplace(name, advBitmap(name, wxBITMAP_TYPE_PNG, m_pictureSize, m_pictureSize)).first;
    return found->second;
}

void myBanner::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.GradientFillLinear(wxRect(size), m_start, m_end, wxSOUTH);
    wxRect left;
    wxRect right;
    wxRect title;
    Layout(size, left, right, title);
    for (const auto& [rect, name] : {std::make_pair(left, m_left), std::make_pair(right, m_right)})
    {
        const wxBitmap& picture = Picture(name);
        if (picture.IsOk())
            dc.DrawBitmap(picture, rect.x + (rect.width - picture.GetWidth()) / 2,
                          rect.y + (rect.height - picture.GetHeight()) / 2, true);
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_text);
    wxDCClipper clip(dc, title);
    dc.DrawLabel(m_title, title, wxALIGN_CENTER);
}
