// The few window operations the template layout needs (best and current size,
// placing, reparenting, identifier, destruction), behind an interface so that
// the layout and compiler core links no window library. The window layer
// installs the real implementation at start-up (advTemplateWindowsGUI);
// without one no object counts as a window.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "advHook.h"

class wxObject;

class advTemplateWindows
{
public:
    virtual ~advTemplateWindows() = default;

    // Installs the implementation (null removes it) and returns the previous one.
    using Hook = advHook<struct advTemplateWindowsTag, advTemplateWindows*>;
    static advTemplateWindows* Set(advTemplateWindows* windows) { return Hook::Set(windows); }
    static advTemplateWindows* Get() { return Hook::Get(); }
    // True when an implementation is installed and the object is a window.
    static bool IsWindowObject(const wxObject* object);

    virtual bool IsWindow(const wxObject* object) const = 0;
    virtual wxSize GetBestSize(wxObject* window) const = 0;
    virtual wxSize GetSize(wxObject* window) const = 0;
    // Sizes the window with wxSIZE_AUTO.
    virtual void SetRect(wxObject* window, const wxRect& rect) = 0;
    virtual bool Reparent(wxObject* window, wxObject* parent) = 0;
    virtual int GetId(wxObject* window) const = 0;
    // Destroys the window the way its library wants it destroyed.
    virtual void Destroy(wxObject* window) = 0;
    // Whether the window library can make windows of the construction kind.
    virtual bool HasKind(const wxString& kind) const
    {
        (void)kind;
        return true;
    }
};
