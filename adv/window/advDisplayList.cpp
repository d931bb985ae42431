/*
 * Describes the displays, from an installed source if there is one and otherwise from wxDisplay.
 * The list is built again at each call and none is kept here, so an index is good only for the
 * list it came from.
 */
#include "advDisplayList.h"

#include <utility>

#include <wx/display.h>
#include <wx/gdicmn.h>

namespace
{
std::vector<advDisplayInfo> ReadSystem()
{
    std::vector<advDisplayInfo> list;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i)
    {
        const wxDisplay display(i);
        const wxVideoMode mode = display.GetCurrentMode();
        const wxRect geometry = display.GetGeometry();
        // Some X servers report no mode: the geometry then gives its size.
        const wxSize size = mode.GetWidth() > 0 ? wxSize(mode.GetWidth(), mode.GetHeight()) : geometry.GetSize();
        // The braces fill the first four members in their declared order; reordering
        // advDisplayInfo would break this line.
        advDisplayInfo info{display.GetName(), size, geometry, display.GetClientArea()};
        info.primary = display.IsPrimary();
        // Without a mode's depth, the screen's: one X screen has one depth.
        info.bitsPerPixel = mode.GetDepth() > 0 ? mode.GetDepth() : wxDisplayDepth();
        info.refresh = mode.GetRefresh();
        list.push_back(info);
    }
    return list;
}
} // namespace

std::vector<advDisplayInfo> advDisplayList::Get()
{
    const Source source = SourceHook::Get();
    return source ? source() : ReadSystem();
}

int advDisplayList::FindFromPoint(const wxPoint& point)
{
    const std::vector<advDisplayInfo> list = Get();
    // The first match wins when displays overlap. A rectangle excludes its far edge: one 1920 wide
    // at x 0 holds 0 to 1919, and 1920 belongs to its neighbour.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].geometry.Contains(point))
            return static_cast<int>(i);
    return -1;
}
