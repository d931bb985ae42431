#include "myJobPane.h"

#include <wx/aui/framemanager.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include "advApp.h"
#include "advAppFrame.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advPanelMessage.h"
#include "myBaseThread.h"

std::shared_ptr<myBaseJobSink> myJobPane::Make(const wxString& caption)
{
    advApp* app = advApp::GetApp();
    advAppFrame* last = app && app->GetNbFrames() > 0 ? app->GetLastFrame() : nullptr;
    wxWindow* frame = last ? last->GetFrameWindow() : nullptr;
    advAuiManager* manager = frame ? advAuiFrame::FindAuiManager(frame) : nullptr;
    if (!manager)
        return nullptr;
    auto* panel = dynamic_cast<advPanelMessage*>(manager->AddMessagePane(caption, wxString()));
    if (!panel)
        return nullptr;
    panel->SetCloseLockedWhileRunning(true);
    auto sink = std::make_shared<myBaseJobSink>(panel);
    // Destroyed (its frame closed, the pane closed once its job ended): the
    // job, which may still hold the sink, no longer reaches it.
    panel->Bind(wxEVT_DESTROY, [sink, panel](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == panel)
            sink->Detach();
        event.Skip();
    });
    // The pane's close button follows its "Fermer" tool. The manager is
    // the first handler of its frame: it hears the close before the frame.
    // (The event's CanVeto answers false until vetoed: it is not asked.)
    wxWeakRef<advPanelMessage> watched(panel);
    manager->Bind(wxEVT_AUI_PANE_CLOSE, [watched](wxAuiManagerEvent& event) {
        advPanelMessage* pane = watched.get();
        wxToolBar* tools = pane ? pane->GetToolBar() : nullptr;
        if (pane && event.GetPane() && event.GetPane()->window == pane && tools && !tools->GetToolEnabled(wxID_CLOSE))
        {
            event.Veto();
            return;
        }
        event.Skip();
    });
    return sink;
}

void myJobPane::Install()
{
    myBaseThread::SetPaneFactory(&myJobPane::Make);
}
