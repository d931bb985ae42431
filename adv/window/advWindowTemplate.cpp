/*
 * Lays a template out in a rectangle or fits a window to it.
 */
#include "advWindowTemplate.h"

#include <wx/window.h>

void advWindowTemplate::FitInside(advTemplateConsole& layout, const wxRect& rect)
{
    layout.FitInside(rect, wxString(), true);
}

void advWindowTemplate::Fit(advTemplateConsole& layout, wxWindow* window)
{
    FitInside(layout, window->GetClientRect());
    const wxSize content = layout.GetSizeComputeMax(wxString());
    if (content.x > 0 && content.y > 0)
        window->SetClientSize(content.x + 1, content.y + 1);
    // The client area has changed since the measuring pass: content 300 wide gives 301.
    FitInside(layout, window->GetClientRect());
}
