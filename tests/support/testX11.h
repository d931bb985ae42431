// What the X display server itself says of a window, apart from the
// toolkit's caches: whether a click at a point of a top-level window
// reaches it, the window's shapes honoured (a point of a shaped window's
// cut-out part lets the click through to what lies below). Also the
// toolkit's own call that closes a native dialog. For the window tests,
// which run on an X display.
#pragma once

class wxDialog;
class wxWindow;

// 1 when a click at the point (in the window's coordinates) lands in the
// window's bounding and input shapes, 0 when it falls through, -1 without
// a display or a native window.
int ClickReachesWindow(const wxWindow* window, int x, int y);

class wxImage;
class wxRect;

// The pixels the display server shows in an area of the screen (clipped to
// the screen), read from the root window in this process; an empty picture
// without a display.
wxImage ScreenPicture(const wxRect& area);

// Ends a modal dialog as a cancel: a dialog of the window library through
// its loop, a native one (a message box runs the toolkit's own loop, which
// the library's EndModal does not reach) as its cancel button would.
void CloseModalDialog(wxDialog* dialog);

// Counts the toolkit's critical messages (GTK's checks of the calls made to
// it, such as a size below -1 or a call on no widget) while it lives.
class ToolkitCriticals
{
public:
    ToolkitCriticals();
    ~ToolkitCriticals();
    ToolkitCriticals(const ToolkitCriticals&) = delete;
    ToolkitCriticals& operator=(const ToolkitCriticals&) = delete;
    // The messages so far; -1 where the toolkit's log cannot be reached.
    int Count() const { return m_handler ? m_count : -1; }

private:
    unsigned m_handler = 0;
    int m_count = 0;
};
