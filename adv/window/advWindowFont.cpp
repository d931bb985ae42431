#include "advWindowFont.h"

#include <wx/window.h>

#include "advApp.h"

void advWindowFont::ScaleForDisplayClass(wxWindow* window, const wxWindow* parent)
{
    const advApp* app = advApp::GetApp();
    if (!window || !window->GetHandle() || !app)
        return;
    const int displayClass = app->GetDisplayClass(parent);
    if (displayClass == 1 || displayClass == 2)
        window->SetFont(window->GetFont().Scaled(0.8333333f));
}
