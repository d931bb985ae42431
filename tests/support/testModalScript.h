// Modal dialogs answered in the order they open, for window tests: each act
// runs once its dialog's loop runs; a dialog the act leaves open is ended
// after a bound as a failure, and a dialog nobody expected is ended at once
// as a failure. Also a tool or menu command sent as a tool bar sends it.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

class testModalScript : public wxModalDialogHook
{
public:
    using Act = std::function<void(wxDialog*)>;
    explicit testModalScript(std::initializer_list<Act> acts) : m_acts(acts) { Register(); }
    ~testModalScript() override
    {
        Unregister();
        EXPECT_TRUE(m_acts.empty()) << m_acts.size() << " dialog(s) never opened";
    }
    testModalScript(const testModalScript&) = delete;
    testModalScript& operator=(const testModalScript&) = delete;

    // Dialogs that opened so far.
    int entered = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++entered;
        if (m_acts.empty())
        {
            ADD_FAILURE() << "an unexpected dialog opened";
            dialog->CallAfter([dialog] { dialog->EndModal(wxID_ABORT); });
            return wxID_NONE;
        }
        Act act = m_acts.front();
        m_acts.pop_front();
        dialog->CallAfter([act, dialog] {
            act(dialog);
            if (dialog->IsModal())
                Guard(dialog);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    static void Guard(wxDialog* dialog)
    {
        auto* timer = new wxTimer;
        timer->Bind(wxEVT_TIMER, [dialog, timer](wxTimerEvent&) {
            ADD_FAILURE() << "a modal dialog was left open";
            if (dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
            timer->Stop();
            timer->CallAfter([timer] { delete timer; });
        });
        timer->StartOnce(10000);
    }

    std::deque<Act> m_acts;
};

// A tool or menu command, as the tool bar sends it.
inline void testSendCommand(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}
