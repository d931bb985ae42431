// What the frame, dialog and panel bases do alike with the template that
// holds their content: lay it out in a rectangle, size the window to it,
// load it, and tell it that its window is going away.
#pragma once

#include <memory>

#include <wx/gdicmn.h>
#include <wx/string.h>

class advTemplateConsole;
class wxWindow;

namespace advWindowTemplate
{
// Lays every matrix of every group out inside the rectangle.
void FitInside(advTemplateConsole& layout, const wxRect& rect);
// Lays the content out, then gives the window's client area the content's
// size and lays it out there.
void Fit(advTemplateConsole& layout, wxWindow* window);
// The template, made (without page engine) when asked and missing.
advTemplateConsole* Get(std::unique_ptr<advTemplateConsole>& layout, bool create);
bool Load(std::unique_ptr<advTemplateConsole>& layout, const wxString& file, const wxString& path,
          const wxString& attribute, const wxString& value);
// The destroy event of the window itself: the template stops touching its windows.
void OnOwnerDestroyed(advTemplateConsole* layout);
} // namespace advWindowTemplate
