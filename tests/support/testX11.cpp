// Compiled alone: the X headers define macros (None, Bool, Status...) that
// would leak into whatever shares its unit.
#include "testX11.h"

#include <X11/Xlib.h>

long TopWindowAt(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    const Window root = DefaultRootWindow(display);
    Window child = 0;
    int rootX = 0, rootY = 0;
    // The server answers from its window tree with each window's bounding
    // and input shapes.
    XTranslateCoordinates(display, root, root, x, y, &rootX, &rootY, &child);
    XCloseDisplay(display);
    return static_cast<long>(child);
}
