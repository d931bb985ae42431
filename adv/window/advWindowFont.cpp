/*
 * Shrinks the font of an already created window to five sixths on display classes 1 and 2: 12
 * points become 10.
 */
#include "advWindowFont.h"

#include <wx/window.h>

#include "advAppServices.h"

void advWindowFont::ScaleForDisplayClass(wxWindow* window, const wxWindow* parent)
{
    if (!window || !window->GetHandle())
        return;
    const int displayClass = advAppServices::DisplayClass(parent);
    if (displayClass == 1 || displayClass == 2)
        window->SetFont(window->GetFont().Scaled(0.8333333f));
}
