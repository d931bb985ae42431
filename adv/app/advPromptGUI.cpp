/*
 * Asks the user questions through modal dialogs, from whichever thread the caller is on. Each
 * public method copies its arguments, wraps the matching Show method in a function and hands it to
 * OnMainThread, which runs it at once on the main thread or has the application queue it. Answers
 * travel through a shared copy and reach the caller's variable only after a confirmation, so a
 * cancelled question leaves that variable as it was.
 */
#include "advPromptGUI.h"

#include <memory>

#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/textdlg.h>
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
    // Called by the Show methods as the dialog opens, so the frame is the last one at that moment
    // and not when the question was queued. Null when no frame is open.
    advApp* app = advApp::GetApp();
    advAppFrame* frame = app ? app->GetLastFrame() : nullptr;
    return frame ? frame->GetFrameWindow() : nullptr;
}
} // namespace

int advPromptGUI::Message(const wxString& text, const wxString& caption, long style)
{
    // Copies: the question may outlive the caller's own strings.
    const wxString t = text.Clone(), c = caption.Clone();
    // The object itself is captured as a plain pointer, so the prompt service must outlive the
    // questions still waiting.
    return OnMainThread([this, t, c, style] { return ShowMessage(t, c, style); }, wxCANCEL);
}

int advPromptGUI::Choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int initial)
{
    const wxString m = message.Clone(), c = caption.Clone();
    wxArrayString list;
    for (const wxString& choice : choices)
        list.Add(choice.Clone());
    // The fallback -1 is also what the choice dialog returns on cancel, so callers test for one
    // value.
    return OnMainThread([this, m, c, list, initial] { return ShowChoice(m, c, list, initial); }, -1);
}

bool advPromptGUI::ServerLogin(const wxString& caption, advServerLogin& login)
{
    // The dialog works on its own copy; the answer is handed back only when
    // confirmed.
    const wxString c = caption.Clone();
    // Shared between this call and the queued question: should the wait end early, the dialog
    // still writes into live memory and not into a stack frame that is gone.
    auto copy = std::make_shared<advServerLogin>(
        advServerLogin{login.server.Clone(), login.port, login.user.Clone(), login.password.Clone()});
    // The queue carries an int, so a confirmation becomes 1. Cancelling and a stopped application
    // both give 0.
    if (OnMainThread([this, c, copy] { return ShowServerLogin(c, *copy) ? 1 : 0; }, 0) != 1)
        return false;
    login = *copy;
    return true;
}

bool advPromptGUI::FileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path)
{
    return AskFile(parent, message, wildcard, path, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

bool advPromptGUI::SaveFileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard,
                                  wxString& path)
{
    return AskFile(parent, message, wildcard, path, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

bool advPromptGUI::AskFile(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path,
                           long style)
{
    const wxString m = message.Clone(), w = wildcard.Clone();
    // The path goes both ways: it is proposed in the dialog, then replaced by the file chosen. The
    // parent window is not copied and must still exist when the dialog opens.
    auto chosen = std::make_shared<wxString>(path.Clone());
    if (OnMainThread([this, parent, m, w, chosen, style] { return ShowFileChoice(parent, m, w, *chosen, style) ? 1 : 0; },
                     0) != 1)
        return false;
    path = *chosen;
    return true;
}

bool advPromptGUI::TextEntry(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value)
{
    return TextEntryAt(parent, message, caption, value, advEntryPlace());
}

bool advPromptGUI::NumberEntry(wxWindow* parent, const wxString& message, const wxString& caption, long& value,
                               long min, long max)
{
    return NumberEntryAt(parent, message, caption, value, min, max, advEntryPlace());
}

bool advPromptGUI::TextEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value,
                               const advEntryPlace& place)
{
    const wxString m = message.Clone(), c = caption.Clone();
    // The place is rebuilt field by field so that its prompt text is a separate copy too, like the
    // other strings.
    const advEntryPlace p{place.position, place.centre, place.prompt.Clone()};
    auto answer = std::make_shared<wxString>(value.Clone());
    if (OnMainThread([this, parent, m, c, p, answer] { return ShowTextEntry(parent, m, c, *answer, p) ? 1 : 0; }, 0) !=
        1)
        return false;
    value = *answer;
    return true;
}

bool advPromptGUI::NumberEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, long& value,
                                 long min, long max, const advEntryPlace& place)
{
    const wxString m = message.Clone(), c = caption.Clone();
    const advEntryPlace p{place.position, place.centre, place.prompt.Clone()};
    // Starts with the caller's number, which the dialog shows first; min and max are plain values,
    // captured as they are.
    auto answer = std::make_shared<long>(value);
    if (OnMainThread([this, parent, m, c, answer, min, max,
                      p] { return ShowNumberEntry(parent, m, c, *answer, min, max, p) ? 1 : 0; },
                     0) != 1)
        return false;
    value = *answer;
    return true;
}

bool advPromptGUI::ColourEntry(wxWindow* parent, const wxString& caption, wxColour& colour)
{
    const wxString c = caption.Clone();
    auto answer = std::make_shared<wxColour>(colour);
    if (OnMainThread([this, parent, c, answer] { return ShowColourEntry(parent, c, *answer) ? 1 : 0; }, 0) != 1)
        return false;
    colour = *answer;
    return true;
}

int advPromptGUI::ShowMessage(const wxString& text, const wxString& caption, long style)
{
    return wxMessageBox(text, caption, style, Parent());
}

int advPromptGUI::ShowChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                             int initial)
{
    // Gives the index of the chosen line, counted from 0, or -1 on cancel.
    return wxGetSingleChoiceIndex(message, caption, choices, initial, Parent());
}

bool advPromptGUI::ShowFileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard,
                                  wxString& path, long style)
{
    // The given path is passed as the default file name, with an empty default directory. A null
    // parent falls back to the last frame.
    wxFileDialog dialog(parent ? parent : Parent(), message, wxString(), path, wildcard, style);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool advPromptGUI::ShowTextEntry(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value,
                                 const advEntryPlace& place)
{
    // The point (-1, -1) means "not placed": with the mouse at (400, 300) the dialog is put there,
    // while a given (10, 20) is kept.
    const wxPoint at = place.position == wxPoint(-1, -1) ? wxGetMousePosition() : place.position;
    long style = wxTextEntryDialogStyle;
    // The library's default style already includes centring, which would override the position, so
    // it has to be cleared when not wanted.
    if (place.centre)
        style |= wxCENTRE;
    else
        style &= ~wxCENTRE;
    wxTextEntryDialog dialog(parent ? parent : Parent(), message, caption, value, style, at);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    value = dialog.GetValue();
    return true;
}

bool advPromptGUI::ShowNumberEntry(wxWindow* parent, const wxString& message, const wxString& caption, long& value,
                                   long min, long max, const advEntryPlace& place)
{
    const wxPoint at = place.position == wxPoint(-1, -1) ? wxGetMousePosition() : place.position;
    wxNumberEntryDialog dialog(parent ? parent : Parent(), message, place.prompt, caption, value, min, max, at);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const long answer = dialog.GetValue();
    // An answer outside the range counts as a cancel: with 1 to 10, a 12 returns false and value
    // keeps its old number.
    if (answer < min || answer > max)
        return false;
    value = answer;
    return true;
}

bool advPromptGUI::ShowColourEntry(wxWindow* parent, const wxString& caption, wxColour& colour)
{
    const wxColour chosen = wxGetColourFromUser(parent ? parent : Parent(), colour, caption);
    // The colour chooser reports a cancel by returning an invalid colour.
    if (!chosen.IsOk())
        return false;
    colour = chosen;
    return true;
}

bool advPromptGUI::ShowServerLogin(const wxString& caption, advServerLogin& login)
{
    const ServerLoginDialog& dialog = GetServerLoginDialog();
    // With no login dialog registered the answer is false, the same as a cancel.
    return dialog ? dialog(Parent(), caption, login) : false;
}
