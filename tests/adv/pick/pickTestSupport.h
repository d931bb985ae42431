// Shared by the pick list tests: a code table and the answer to the next
// modal dialog, given from inside the dialog's own modal loop.
#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "sqlTable.h"
#include "testGuiPump.h"
#include "widgetTestSupport.h"

// Runs `act` inside the next modal dialog's loop. Should the dialog still be
// open a bounded time later (the act did not end it), it is ended with
// wxID_ABORT so that a test fails instead of hanging.
class ModalAnswer : public wxModalDialogHook
{
public:
    explicit ModalAnswer(std::function<void(wxDialog*)> act) : m_act(std::move(act)) { Register(); }
    ~ModalAnswer() override { Unregister(); }

    int entered = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++entered;
        dialog->CallAfter([this, dialog] {
            m_act(dialog);
            if (dialog->IsModal())
                m_guard = std::make_unique<Guard>(dialog);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_guard.reset(); }

private:
    struct Guard : wxTimer
    {
        explicit Guard(wxDialog* dialog) : m_dialog(dialog) { StartOnce(10000); }
        void Notify() override
        {
            ADD_FAILURE() << "a modal dialog was left open";
            if (m_dialog->IsModal())
                m_dialog->EndModal(wxID_ABORT);
        }
        wxDialog* m_dialog;
    };

    std::function<void(wxDialog*)> m_act;
    std::unique_ptr<Guard> m_guard;
};

// Code, Libelle: the rows given as pairs.
inline std::unique_ptr<sqlTable> MakeCodeTable(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    auto table = std::make_unique<sqlTable>("codes");
    table->AddColumnChar("Code", 20);
    table->AddColumnChar("Libelle", 40);
    for (const auto& [code, label] : rows)
    {
        const int r = table->AddRow();
        table->SetCell(0, r, wxString::FromUTF8(code));
        table->SetCell(1, r, wxString::FromUTF8(label));
    }
    return table;
}

// Sends a tool or menu command to a window, as its tool bar would.
inline bool SendCommand(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    return window->GetEventHandler()->ProcessEvent(event);
}

// Pick lists open under their control, away from where other tests on the
// display click; the frame is shown, else the control's place on the screen
// is unknown and the list opens at the top left.
inline void ShowFrameForPickLists(wxFrame* frame)
{
    frame->Move(500, 300);
    frame->Show();
    PumpUntil([frame] { return frame->IsShownOnScreen(); }, 5);
}
