// The presentation window: a second top-level frame that stands in for the
// main window on screen. It has a tool bar with one exit tool, a message
// pane and a notification bus of its own; what it shows comes from the
// device script "client_notification.lua" of the device settings, opened
// with the window. Leaving it (confirmed) deletes its devices and brings the
// main window back through the application.
#pragma once

#include "advAuiFrame.h"

class advContext;

class myAuiFrameSlave : public advAuiFrame
{
public:
    static constexpr int ID_EXIT_TOOL = 6000;
    static constexpr int ID_EXIT = 6001;
    static const char* const PANE_TOOLBAR;     // "toolbar slave"
    static const char* const DEVICE_INTERFACE; // "client_notification.lua"

    explicit myAuiFrameSlave(const advContext& context);
    ~myAuiFrameSlave() override;

    // Made as the main window's presentation command makes it: titled
    // "Mode Présentation", without close box, registered after the main
    // window, maximised and shown, the main window then hidden.
    static myAuiFrameSlave* Open(wxWindow* mainWindow);

    // Asks "Etes vous sûr de vouloir sortir ?"; on Yes the devices go and
    // the application closes the window, showing the main one again.
    void OnExit(wxCommandEvent& event);
};
