// Compiled alone: the X headers define macros (None, Bool, Status...) that
// would leak into whatever shares its unit.
#include "testX11.h"

#include <dlfcn.h>

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

namespace
{
// One channel of a pixel, scaled to 8 bits from the visual's mask.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    const unsigned long value = (pixel >> shift) & mask;
    return static_cast<unsigned char>(value * 255 / mask);
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

wxImage ScreenPicture(const wxRect& area)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxImage();
    const int screen = DefaultScreen(display);
    const wxRect rect =
        area.Intersect(wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
    wxImage picture;
    // The root window is never unmapped nor destroyed: reading it cannot
    // race with the windows other processes open and close meanwhile.
    const auto previous = XSetErrorHandler(IgnoreErrors);
    XImage* image = rect.IsEmpty() ? nullptr
                                   : XGetImage(display, RootWindow(display, screen), rect.x, rect.y, rect.width,
                                               rect.height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image)
    {
        picture.Create(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                picture.SetRGB(x, y, Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                               Channel(pixel, image->blue_mask));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

void CloseModalDialog(wxDialog* dialog)
{
    if (dialog->IsModal())
    {
        dialog->EndModal(wxID_CANCEL);
        return;
    }
    using Respond = void (*)(void*, int);
    static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    constexpr int kResponseCancel = -6;
    if (respond && dialog->GetHandle())
        respond(dialog->GetHandle(), kResponseCancel);
}

namespace
{
// The toolkit's log, through GLib's own functions (found in the process).
constexpr int kLogCritical = 1 << 3; // G_LOG_LEVEL_CRITICAL
using LogHandler = void (*)(const char*, int, const char*, void*);
using SetHandler = unsigned (*)(const char*, int, LogHandler, void*);
using RemoveHandler = void (*)(const char*, unsigned);
} // namespace

ToolkitCriticals::ToolkitCriticals()
{
    static const auto setHandler = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "g_log_set_handler"));
    if (setHandler)
        m_handler = setHandler(
            "Gtk", kLogCritical, [](const char*, int, const char*, void* count) { ++*static_cast<int*>(count); },
            &m_count);
}

ToolkitCriticals::~ToolkitCriticals()
{
    static const auto removeHandler = reinterpret_cast<RemoveHandler>(dlsym(RTLD_DEFAULT, "g_log_remove_handler"));
    if (m_handler && removeHandler)
        removeHandler("Gtk", m_handler);
}
