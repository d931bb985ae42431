// The smaller font of panels and dialogs on the small display classes.
#pragma once

class wxWindow;

namespace advWindowFont
{
// Scales the window's font by 0.8333333 when the application's display class
// for the parent window is 1 or 2.
void ScaleForDisplayClass(wxWindow* window, const wxWindow* parent);
} // namespace advWindowFont
