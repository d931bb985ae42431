// Compiled alone: the X headers define macros (None, Bool, Status...) that
// would leak into whatever shares its unit.
#include "testX11.h"

#include <dlfcn.h>

#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace
{
// The X window of a top-level window, through the toolkit's own functions
// (found in the process: the toolkit is loaded, its headers are not used).
Window NativeWindow(const wxWindow* window)
{
    using WidgetWindow = void* (*)(void*);
    using WindowXid = unsigned long (*)(void*);
    static const auto widgetWindow = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto windowXid = reinterpret_cast<WindowXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    if (!window || !window->GetHandle() || !widgetWindow || !windowXid)
        return 0;
    void* native = widgetWindow(window->GetHandle());
    return native ? static_cast<Window>(windowXid(native)) : 0;
}

// Whether the point lies in one of the window's rectangles of that kind
// (the server gives the whole window when no shape of the kind is set).
bool InShape(Display* display, Window window, int kind, int x, int y)
{
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, kind, &count, &ordering);
    bool inside = false;
    for (int i = 0; i < count && !inside; ++i)
        inside = x >= rectangles[i].x && x < rectangles[i].x + rectangles[i].width && y >= rectangles[i].y &&
                 y < rectangles[i].y + rectangles[i].height;
    if (rectangles)
        XFree(rectangles);
    return inside;
}
} // namespace

int ClickReachesWindow(const wxWindow* window, int x, int y)
{
    const Window native = NativeWindow(window);
    if (!native)
        return -1;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    // Pointer events go to a window through the intersection of its
    // bounding and input shapes.
    const bool reaches = InShape(display, native, ShapeBounding, x, y) && InShape(display, native, ShapeInput, x, y);
    XCloseDisplay(display);
    return reaches ? 1 : 0;
}
