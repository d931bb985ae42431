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
        for (auto& [dialog, bound] : m_bounds)
            delete bound.timer;
    }
    testModalGuard(const testModalGuard&) = delete;
    testModalGuard& operator=(const testModalGuard&) = delete;

protected:
    // A dialog may pass the hook twice (a file dialog's own ShowModal, then
    // its base's): one bound per dialog, released at its last exit.
    int Enter(wxDialog* dialog) override
    {
        Bound& bound = m_bounds[dialog];
        if (bound.depth++ > 0)
            return wxID_NONE;
        bound.timer = new wxTimer;
        bound.timer->Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
            ADD_FAILURE() << "a modal dialog stayed open: \"" << dialog->GetTitle().utf8_string() << "\" "
                          << dialog->GetClassInfo()->GetClassName();
            CloseModalDialog(dialog);
        });
        bound.timer->StartOnce(m_boundMs);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto found = m_bounds.find(dialog);
        if (found == m_bounds.end() || --found->second.depth > 0)
            return;
        delete found->second.timer;
        m_bounds.erase(found);
    }

private:
    struct Bound
    {
        wxTimer* timer = nullptr;
        int depth = 0;
    };
    int m_boundMs;
    std::map<wxDialog*, Bound> m_bounds;
};
