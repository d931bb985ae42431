/*
 * Builds the presentation window, feeds it from a device and takes it down again. Open makes and
 * registers the frame, then hides the main window. The constructor starts the notification server
 * before it opens the device, since the device list is reached through that server. OnExit and the
 * destructor both empty that list, so the device goes whether the user leaves through the tool or
 * the window is destroyed another way.
 */
#include "myAuiFrameSlave.h"

#include "advApp.h"
#include "advAppServices.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDevice.h"
#include "advNotificationServer.h"
#include "advPrompt.h"
#include "advXmlDocument.h"

const char* const myAuiFrameSlave::PANE_TOOLBAR = "toolbar slave";
const char* const myAuiFrameSlave::DEVICE_INTERFACE = "client_notification.lua";

myAuiFrameSlave::myAuiFrameSlave(const advContext& context) : advAuiFrame(context)
{
    advBitmap::SetWindowIcon(this, advBitmap("32x32_display.png", wxBITMAP_TYPE_PNG));
    SetMinSize(wxSize(400, 300));
    InitNotificationServer();
    auto* bar = new advAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL));
    bar->SetToolBitmapSize(wxSize(32, 32));
    bar->AddToolBitmap(ID_EXIT_TOOL, wxString(), advBitmap::Icon("32x32_close.png"),
                       wxString::FromUTF8("Sortie Mode Présentation"));
    bar->Realize();
    wxAuiPaneInfo toolbar;
    // ToolbarPane switches the gripper on as part of its defaults, so Gripper(false) has to follow
    // it; in the other order the bar would get its handle back.
    toolbar.Name(PANE_TOOLBAR).Caption("Barre d'Outils").ToolbarPane().Top().Row(0).Gripper(false).Resizable(false);
    GetManager()->AddPane(bar, toolbar);
    wxAuiPaneInfo message;
    message.Name("adv_panel_message_main")
        .Caption("Information")
        .Centre()
        .Dockable(true)
        .Show()
        .PinButton(true)
        .CloseButton(false)
        .MinSize(400, 64)
        .Icon(advBitmap("16x16_message.png", wxBITMAP_TYPE_PNG));
    GetManager()->CreateMainMessagePane(message);
    // Without such a device the window keeps its tool bar and messages.
    if (advNotificationServer* server = GetNotificationServer())
        server->GetDevices().OpenDeviceByInterface(this, advAppServices::Settings(), DEVICE_INTERFACE);
    Bind(wxEVT_MENU, &myAuiFrameSlave::OnExit, this, ID_EXIT);
    Bind(wxEVT_MENU, &myAuiFrameSlave::OnExit, this, ID_EXIT_TOOL);
    // AddPane only records a pane; the panes take their places in the frame here.
    GetManager()->Update();
}

myAuiFrameSlave::~myAuiFrameSlave()
{
    if (advNotificationServer* server = GetNotificationServer())
        server->GetDevices().DeleteAll();
}

myAuiFrameSlave* myAuiFrameSlave::Open(wxWindow* mainWindow)
{
    advContext context;
    // wxCLOSE_BOX is left out, so the title bar gives no close button that would bypass the
    // question in OnExit.
    context.SetParent(nullptr)
        .SetLabel(wxString::FromUTF8("Mode Présentation"))
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN |
                  wxBORDER_SUNKEN);
    auto* frame = new myAuiFrameSlave(context);
    if (advApp* app = advApp::GetApp())
        app->AddFrame(frame);
    frame->Maximize();
    frame->Show();
    frame->GetManager()->Update();
    // Hidden last, so that one of the two windows is on screen throughout; a null mainWindow skips
    // this.
    if (mainWindow)
        mainWindow->Hide();
    return frame;
}

void myAuiFrameSlave::OnExit(wxCommandEvent&)
{
    if (advPrompt::Box(wxString::FromUTF8("Etes vous sûr de vouloir sortir ?"), "Information",
                       wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
        return;
    if (advNotificationServer* server = GetNotificationServer())
        server->GetDevices().DeleteAll();
    advApp* app = advApp::GetApp();
    if (!app || !app->CloseFrame(this))
    {
        // Without the application the main window is found as the parent
        // frame this window was given.
        if (wxWindow* main = GetParentFrame())
            main->Show();
        // Destroy on a top-level window puts the deletion off until pending events are handled, so
        // this handler can still return through the object.
        Destroy();
    }
}
