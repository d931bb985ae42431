// A dialog holding one message panel (small tools, the record's table of
// lines), so that a long piece of work can show its messages and progress
// in a window of its own. The icon is the record's, else
// "32x32_message.png". The close command (wxID_CLOSE, 5001, from a tool or
// a menu item) hides the dialog; the panel lives and dies with it.
#pragma once

#include "advDialog.h"

class advPanelMessage;

class advDialogMessage : public advDialog
{
public:
    explicit advDialogMessage(const advContext& context);
    ~advDialogMessage() override;

    // Where callers add lines and progress.
    advPanelMessage* GetPanelMessage() const { return m_panel; }

    // Hides the dialog for the close identifier; the event is consumed
    // whatever its identifier.
    void OnClose(wxCommandEvent& event);

private:
    advPanelMessage* m_panel = nullptr;
};
