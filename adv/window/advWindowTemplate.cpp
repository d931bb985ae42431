#include "advWindowTemplate.h"

#include <wx/window.h>

#include "advTemplateConsole.h"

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
    FitInside(layout, window->GetClientRect());
}

advTemplateConsole* advWindowTemplate::Get(std::unique_ptr<advTemplateConsole>& layout, bool create)
{
    if (!layout && create)
        layout = std::make_unique<advTemplateConsole>(nullptr);
    return layout.get();
}

bool advWindowTemplate::Load(std::unique_ptr<advTemplateConsole>& layout, const wxString& file,
                             const wxString& path, const wxString& attribute, const wxString& value)
{
    return Get(layout, true)->LoadTemplateXML(file, path, attribute, value);
}

void advWindowTemplate::OnOwnerDestroyed(advTemplateConsole* layout)
{
    if (layout)
        layout->SetDestroying(true);
}
