// The main window: the frame every window outside the timing and discipline
// windows starts from. Its panes come with the navigation and the
// competitions lists; for now it holds its title and its notification bus,
// and closing it ends the program.
#pragma once

#include "advAuiFrame.h"

class advContext;

class myAuiFrameMain : public advAuiFrame
{
    wxDECLARE_DYNAMIC_CLASS(myAuiFrameMain);

public:
    myAuiFrameMain() = default;
    // From the record: its style (the default frame style when none) and
    // its label as title.
    explicit myAuiFrameMain(const advContext& context);

    // "<application> Version <version> - Saison <season> [<profile> : <engine>]".
    static wxString MakeTitle();

private:
    void OnClose(wxCloseEvent& event);
};
