// Cases of the framework dialogs: the window-base fixture with the window
// templates installed, modal runs answered from inside their loop by
// posted commands (a timer ends a loop that nothing ended, with -1), and
// keys handled as the toolkit handles them.
#pragma once

#include <functional>

#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "myLibraries.h"
#include "windowTestSupport.h"

class DialogTest : public WindowTest
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window", "adv_grid",
                              "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd"});
    }

    // Shows the dialog modally; `during` runs once its loop turns.
    static int RunModal(wxDialog& dialog, std::function<void()> during)
    {
        wxTimer safety;
        safety.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
            if (dialog.IsModal())
                dialog.EndModal(-1);
        });
        safety.StartOnce(20000);
        dialog.CallAfter(std::move(during));
        return dialog.ShowModal();
    }

    // A tool or menu command, handled at once.
    static bool Command(wxWindow& window, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&window);
        return window.GetEventHandler()->ProcessEvent(command);
    }
    // The same command queued: it runs when the loop turns.
    static void Post(wxWindow& window, int id)
    {
        auto* command = new wxCommandEvent(wxEVT_MENU, id);
        command->SetEventObject(&window);
        window.GetEventHandler()->QueueEvent(command);
    }
    // What the toolkit does with a key pressed in the dialog: the char hook
    // first; a key it leaves goes to the accelerator table, whose command
    // is queued.
    static void PressKey(wxWindow& window, int code)
    {
        wxKeyEvent hook(wxEVT_CHAR_HOOK);
        hook.m_keyCode = code;
        hook.SetEventObject(&window);
        if (window.GetEventHandler()->ProcessEvent(hook))
            return;
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        wxAcceleratorTable* table = window.GetAcceleratorTable();
        const int command = table && table->IsOk() ? table->GetCommand(key) : -1;
        if (command != -1)
            Post(window, command);
    }
};
