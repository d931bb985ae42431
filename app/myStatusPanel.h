// The strip at the bottom of the main window. At every idle event it puts
// the working directory back to the program's folder when a dialog or a
// script has moved it, so that the program's relative paths keep resolving.
#pragma once

#include "advPanel.h"

class myStatusPanel : public advPanel
{
public:
    explicit myStatusPanel(const advContext& context);

private:
    void OnIdle(wxIdleEvent& event);
};
