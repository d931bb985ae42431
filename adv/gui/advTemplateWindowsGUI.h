// The window operations of template layouts on real windows: installed by the
// windowed program at start-up so that templates measure, place, reparent
// and destroy their windows.
#pragma once

#include "advTemplateWindows.h"

class advTemplateWindowsGUI : public advTemplateWindows
{
public:
    // Installs one process-wide instance (idempotent).
    static void Install();

    bool IsWindow(const wxObject* object) const override;
    wxSize GetBestSize(wxObject* window) const override;
    wxSize GetSize(wxObject* window) const override;
    void SetRect(wxObject* window, const wxRect& rect) override;
    bool Reparent(wxObject* window, wxObject* parent) override;
    int GetId(wxObject* window) const override;
    void Destroy(wxObject* window) override;
    bool HasKind(const wxString& kind) const override;
};
