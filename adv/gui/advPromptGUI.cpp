#include "advPromptGUI.h"

#include <future>

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

namespace
{
// Runs `show` on the main thread and returns its answer. From a worker the
// question is queued on the application and the worker waits; without an
// application to run it, `fallback` answers.
template <typename Show>
int OnMainThread(Show show, int fallback)
{
    if (wxThread::IsMain())
        return show();
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return fallback;
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    app->CallAfter([answer, show] { answer->set_value(show()); });
    return result.get();
}
} // namespace

int advPromptGUI::Message(const wxString& text, const wxString& caption, long style)
{
    // Copies: the lambda may run after a worker's temporaries are gone only
    // if the worker stopped waiting, which it never does; copies keep it simple.
    const wxString t = text, c = caption;
    return OnMainThread([this, t, c, style] { return ShowMessage(t, c, style); }, DefaultAnswer(style));
}

int advPromptGUI::Choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int initial)
{
    const wxString m = message, c = caption;
    const wxArrayString list = choices;
    return OnMainThread([this, m, c, list, initial] { return ShowChoice(m, c, list, initial); }, -1);
}

int advPromptGUI::ShowMessage(const wxString& text, const wxString& caption, long style)
{
    return wxMessageBox(text, caption, style);
}

int advPromptGUI::ShowChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                             int initial)
{
    return wxGetSingleChoiceIndex(message, caption, choices, initial);
}
