// A bound on every modal dialog of the window tests: a dialog still open
// after it fails the running case and is closed, so a box nobody answers
// (an unexpected question of the program) costs a failure with its caption
// rather than the whole binary's time-out. Scripted answers
// (testModalScript.h) close their dialogs long before.
#pragma once

#include <map>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "testX11.h"

class testModalGuard : public wxModalDialogHook
{
public:
    explicit testModalGuard(int boundMs = 60000) : m_boundMs(boundMs) { Register(); }
    ~testModalGuard() override
    {
        Unregister();
        for (auto& [dialog, timer] : m_timers)
            delete timer;
    }
    testModalGuard(const testModalGuard&) = delete;
    testModalGuard& operator=(const testModalGuard&) = delete;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* timer = new wxTimer;
        timer->Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
            ADD_FAILURE() << "a modal dialog stayed open: \"" << dialog->GetTitle().utf8_string() << "\" "
                          << dialog->GetClassInfo()->GetClassName();
            CloseModalDialog(dialog);
        });
        m_timers[dialog] = timer;
        timer->StartOnce(m_boundMs);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto found = m_timers.find(dialog);
        if (found == m_timers.end())
            return;
        found->second->Stop();
        delete found->second;
        m_timers.erase(found);
    }

private:
    int m_boundMs;
    std::map<wxDialog*, wxTimer*> m_timers;
};
