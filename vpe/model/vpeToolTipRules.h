// Where a tooltip goes, without a window: next to the pointer, a margin away,
// flipped to the pointer's left or above it when it would cross the right or
// bottom edge of the display that holds the pointer. The tooltip window
// (vpe_wnd) measures its content and shows itself there.
#pragma once

#include <wx/gdicmn.h>

namespace vpeToolTipRules
{
// Distance between the pointer and the tooltip.
inline constexpr int kPointerMargin = 4;
// The content's frame: 10 pixels on each side of the laid-out page.
inline constexpr int kContentBorder = 10;

// The window's size for a content of that extent.
wxSize WindowSize(const wxSize& content);
// The top-left corner for a window of that size at the pointer, on the
// display's rectangle (screen coordinates, its origin included).
wxPoint Place(const wxPoint& pointer, const wxSize& size, const wxRect& display);
} // namespace vpeToolTipRules
