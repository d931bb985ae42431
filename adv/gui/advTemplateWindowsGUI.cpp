/*
 * Carries out the window operations of template layouts on real wxWindow objects. Install
 * registers the instance through which the layouts reach them. The operations receive plain
 * wxObject pointers and pass them through AsWindow, so a null or non-window object yields a zero
 * size, wxID_NONE, false or no action. HasKind needs no window and asks advContext.
 */
#include "advTemplateWindowsGUI.h"

#include <wx/window.h>

#include "advContext.h"

namespace
{
wxWindow* AsWindow(const wxObject* object)
{
    auto* candidate = const_cast<wxObject*>(object);
    return candidate && candidate->IsKindOf(wxCLASSINFO(wxWindow)) ? static_cast<wxWindow*>(candidate) : nullptr;
}
} // namespace

void advTemplateWindowsGUI::Install()
{
    // A function-local static lives until the program exits, so the registered pointer stays valid
    // after Install returns.
    static advTemplateWindowsGUI windows;
    advTemplateWindows::Set(&windows);
}

bool advTemplateWindowsGUI::IsWindow(const wxObject* object) const
{
    return AsWindow(object) != nullptr;
}

wxSize advTemplateWindowsGUI::GetBestSize(wxObject* window) const
{
    wxWindow* w = AsWindow(window);
    return w ? w->GetBestSize() : wxSize(0, 0);
}

wxSize advTemplateWindowsGUI::GetSize(wxObject* window) const
{
    wxWindow* w = AsWindow(window);
    return w ? w->GetSize() : wxSize(0, 0);
}

void advTemplateWindowsGUI::SetRect(wxObject* window, const wxRect& rect)
{
    if (wxWindow* w = AsWindow(window))
        w->SetSize(rect, wxSIZE_AUTO);
}

bool advTemplateWindowsGUI::Reparent(wxObject* window, wxObject* parent)
{
    wxWindow* w = AsWindow(window);
    wxWindow* p = AsWindow(parent);
    return w && p && w->Reparent(p);
}

int advTemplateWindowsGUI::GetId(wxObject* window) const
{
    wxWindow* w = AsWindow(window);
    return w ? w->GetId() : wxID_NONE;
}

void advTemplateWindowsGUI::Destroy(wxObject* window)
{
    if (wxWindow* w = AsWindow(window))
        w->Destroy();
}

bool advTemplateWindowsGUI::HasKind(const wxString& kind) const
{
    return advContext::HasKind(kind);
}
