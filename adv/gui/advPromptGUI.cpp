#include "advPromptGUI.h"

#include <wx/choicdlg.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include "advApp.h"

namespace
{
// Runs `show` on the main thread and returns its answer: a worker's question
// waits in the application's queue; without an application, or once it
// stops, `cancelled` answers.
int OnMainThread(std::function<int()> show, int cancelled)
{
    if (wxThread::IsMain())
        return show();
    advApp* app = advApp::GetApp();
    return app ? app->AskOnMainThread(std::move(show), cancelled) : cancelled;
}

wxWindow* Parent()
{
    advApp* app = advApp::GetApp();
    advAppFrame* frame = app ? app->GetLastFrame() : nullptr;
    return frame ? frame->GetFrameWindow() : nullptr;
}
} // namespace

int advPromptGUI::Message(const wxString& text, const wxString& caption, long style)
{
    // Copies: the question may outlive the caller's own strings.
    const wxString t = text.Clone(), c = caption.Clone();
    return OnMainThread([this, t, c, style] { return ShowMessage(t, c, style); }, wxCANCEL);
}

int advPromptGUI::Choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int initial)
{
    const wxString m = message.Clone(), c = caption.Clone();
    wxArrayString list;
    for (const wxString& choice : choices)
        list.Add(choice.Clone());
    return OnMainThread([this, m, c, list, initial] { return ShowChoice(m, c, list, initial); }, -1);
}

int advPromptGUI::ShowMessage(const wxString& text, const wxString& caption, long style)
{
    return wxMessageBox(text, caption, style, Parent());
}

int advPromptGUI::ShowChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                             int initial)
{
    return wxGetSingleChoiceIndex(message, caption, choices, initial, Parent());
}
