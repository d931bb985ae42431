/*
 * Sets up the main window on the shared frame class, puts its title together from whatever
 * context, base and engine exist at that moment, and lets the program end once the window closes.
 */
#include "myAuiFrameMain.h"

#include "advContext.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlEngine.h"

wxIMPLEMENT_DYNAMIC_CLASS(myAuiFrameMain, advAuiFrame);

myAuiFrameMain::myAuiFrameMain(const advContext& context)
    : advAuiFrame(context)
{
    InitNotificationServer();
    Bind(wxEVT_CLOSE_WINDOW, &myAuiFrameMain::OnClose, this);
}

wxString myAuiFrameMain::MakeTitle()
{
    wxString title = myArtProvider::GetAppName() + wxString::Format(" Version %s", advApp::GetVersionString());
    myBaseContext* context = myApp::GetContext();
    sqlEngine* engine = myApp::GetAppEngine();
    // Without a context, base or engine the matching part stays empty: with none of them the title
    // ends in " - Saison  []".
    myBase* base = context ? context->GetBase() : nullptr;
    title += " - Saison " + (base ? base->GetActiveSaison() : wxString());
    title += " [";
    if (context && !context->GetDatabaseName().empty())
        title += context->GetDatabaseName() + " : ";
    title += (engine ? engine->GetName() : wxString()) + "]";
    return title;
}

void myAuiFrameMain::OnClose(wxCloseEvent& event)
{
    // The program ends with its main window.
    if (advApp* app = advApp::GetApp())
    {
        app->SetExitOnFrameDelete(true);
        app->RemoveFrame(this);
    }
    // Skip passes the close event on, so the handling that really closes the window still runs.
    event.Skip();
}
