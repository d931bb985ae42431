// The band in the main tool bar: two pictures (the page of the current
// navigation node and its style band's) then the node's title, on a
// vertical gradient, in the colours of the node's style band.
#pragma once

#include <map>

#include <wx/bitmap.h>
#include <wx/control.h>

class myBanner : public wxControl
{
public:
    // `height`: the tool bar's picture size.
    myBanner(wxWindow* parent, int height);

    void SetBanner(const wxString& title, const wxString& leftPicture, const wxString& rightPicture,
                   const wxColour& text, const wxColour& start, const wxColour& end);

    const wxString& GetTitle() const { return m_title; }
    const wxString& GetLeftPicture() const { return m_left; }
    const wxString& GetRightPicture() const { return m_right; }
    const wxColour& GetTextColour() const { return m_text; }
    const wxColour& GetStartColour() const { return m_start; }
    const wxColour& GetEndColour() const { return m_end; }
    // The places of the left picture, the right picture and the title in a
    // band of that size (two squares of the band's height + 4, the title
    // taking the rest).
    static void Layout(const wxSize& size, wxRect& left, wxRect& right, wxRect& title);

private:
    const wxBitmap& Picture(const wxString& name);
    void OnPaint(wxPaintEvent& event);

    wxString m_title;
    wxString m_left;
    wxString m_right;
    wxColour m_text;
    wxColour m_start;
    wxColour m_end;
    int m_pictureSize;
    std::map<wxString, wxBitmap> m_pictures;
};
