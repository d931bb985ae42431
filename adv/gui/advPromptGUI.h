// The prompt service of the windowed program: real dialogs, always shown on
// the main thread. A worker thread that asks posts its question to the main
// thread and waits for the answer.
#pragma once

#include "advPrompt.h"

class advPromptGUI : public advPrompt
{
public:
    int Message(const wxString& text, const wxString& caption, long style) override;
    int Choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
               int initial) override;

protected:
    // The dialogs themselves; called on the main thread only.
    virtual int ShowMessage(const wxString& text, const wxString& caption, long style);
    virtual int ShowChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                           int initial);
};
