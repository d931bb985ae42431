// A window that keeps its default font and colours. The toolkit works them
// out anew from the theme at every request (a style look-up of a few tens
// of microseconds, more for a top-level window), and every device context
// made on a window asks for all of them: a window painted at each impulse,
// and every window under it, would ask again at each paint. They are kept
// from the first request until the system's colours or the resolution
// change.
#pragma once

#include <optional>

#include <wx/event.h>
#include <wx/window.h>

template <class Window>
class advKeptAttributes : public Window
{
public:
    using Window::Window;

    wxVisualAttributes GetDefaultAttributes() const override
    {
        if (!m_kept)
            m_kept = Window::GetDefaultAttributes();
        return *m_kept;
    }

protected:
    bool TryBefore(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_SYS_COLOUR_CHANGED || type == wxEVT_DPI_CHANGED)
            m_kept.reset();
        return Window::TryBefore(event);
    }

private:
    mutable std::optional<wxVisualAttributes> m_kept;
};
