#include "myStatusPanel.h"

#include <wx/filefn.h>

#include "advTools.h"

myStatusPanel::myStatusPanel(const advContext& context) : advPanel(context)
{
    Bind(wxEVT_IDLE, &myStatusPanel::OnIdle, this);
}

void myStatusPanel::OnIdle(wxIdleEvent& event)
{
    // A failed change is tried again at the next idle event.
    const wxString folder = advTools::GetDataPath();
    if (wxGetCwd() != folder)
        wxSetWorkingDirectory(folder);
    event.Skip();
}
