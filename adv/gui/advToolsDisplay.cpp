// advTools: sizes derived from the display that shows a window. The
// arithmetic is in the framework core; this is the window side.
#include <wx/display.h>
#include <wx/window.h>

#include "advTools.h"

// Finds the usable area of the display that shows a window and feeds it to the overloads that do
// the arithmetic on plain rectangles. Width, height, two-thirds and class queries all pass through
// the window form of GetDisplaySizeRatio. A null window, or one on no display, gets the full
// primary screen size at the origin.
wxRect advTools::GetDisplayClientArea(const wxWindow* window)
{
    if (window)
    {
        const int index = wxDisplay::GetFromWindow(window);
        if (index != wxNOT_FOUND)
            return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    }
    return wxRect(wxPoint(0, 0), wxGetDisplaySize());
}

wxSize advTools::GetDisplaySizeRatio(const wxWindow* window, int multiplier, int divisor, int minWidth, int minHeight)
{
    return GetDisplaySizeRatio(GetDisplayClientArea(window), multiplier, divisor, minWidth, minHeight);
}

wxSize advTools::GetDisplaySizeTwoThirds(const wxWindow* window, int minWidth, int minHeight)
{
    return GetDisplaySizeRatio(window, 2, 3, minWidth, minHeight);
}

int advTools::GetDisplayWidthRatio(const wxWindow* window, int multiplier, int divisor, int minWidth)
{
    // The height is discarded, so its minimum is passed as 0.
    return GetDisplaySizeRatio(window, multiplier, divisor, minWidth, 0).GetWidth();
}

int advTools::GetDisplayHeightRatio(const wxWindow* window, int multiplier, int divisor, int minHeight)
{
    return GetDisplaySizeRatio(window, multiplier, divisor, 0, minHeight).GetHeight();
}

int advTools::GetDisplayClass(const wxWindow* window)
{
    return GetDisplayClass(GetDisplaySizeRatio(window, 1, 1, 0, 0).GetWidth());
}

wxRect advTools::GetPopupRect(const wxWindow* window, int width, int height)
{
    // Without a window there is nothing to place the popup against, so the requested width and
    // height go unused here.
    if (!Assert(window != nullptr))
        return wxRect(wxPoint(0, 0), wxGetDisplaySize());
    return GetPopupRect(window->GetScreenRect(), GetDisplayClientArea(window), width, height);
}
