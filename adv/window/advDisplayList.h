// The displays of the system as the window bases and scripts see them:
// name, current video mode, whole rectangle and client (work) area. The list is read from
// the window library unless a source is installed (tests describe several
// displays this way where the X server cannot show them). Main thread only.
#pragma once

#include <functional>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "advHook.h"

struct advDisplayInfo
{
    wxString name;
    wxSize mode;       // current video mode (width, height)
    wxRect geometry;   // whole display, screen coordinates
    wxRect clientArea; // without panels and docks
    bool primary = false;
    int bitsPerPixel = 0; // of the current mode; 0 when the system does not say
    int refresh = 0;      // refresh rate of the current mode in Hz; 0 when unknown
};

namespace advDisplayList
{
using Source = std::function<std::vector<advDisplayInfo>()>;

std::vector<advDisplayInfo> Get();
// Replaces the source; an empty one goes back to the window library.
// Returns the previous source.
using SourceHook = advHook<struct advDisplayListSourceTag, Source>;
inline Source SetSource(Source source)
{
    return SourceHook::Set(std::move(source));
}
// The index of the display whose rectangle holds the point, -1 when none.
int FindFromPoint(const wxPoint& point);
} // namespace advDisplayList
