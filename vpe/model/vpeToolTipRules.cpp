/*
 * Integer geometry that frames a content size and chooses each axis of a tooltip's corner on its
 * own.
 */
#include "vpeToolTipRules.h"

namespace vpeToolTipRules
{
wxSize WindowSize(const wxSize& content)
{
    return wxSize(content.x + 2 * kContentBorder, content.y + 2 * kContentBorder);
}

wxPoint Place(const wxPoint& pointer, const wxSize& size, const wxRect& display)
{
    const int m = kPointerMargin;
    const int right = display.x + display.width;
    const int bottom = display.y + display.height;
    // Pointer 1900, width 100, right edge 1920: 2004 is not below 1920, so x becomes 1796.
    const int x = pointer.x + m + size.x < right ? pointer.x + m : pointer.x - m - size.x;
    const int y = pointer.y + m + size.y < bottom ? pointer.y + m : pointer.y - m - size.y;
    return wxPoint(x, y);
}
} // namespace vpeToolTipRules
