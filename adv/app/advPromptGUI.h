// The prompt service of the windowed program: real dialogs, always shown on
// the main thread, over the application's most recent frame. A worker thread
// that asks queues its question on the application and waits for the answer
// (advApp::AskOnMainThread); without an application, or once it stops, the
// worker gets wxCANCEL (-1 for a choice). The server login is asked by the
// dialog registered with advPrompt::SetServerLoginDialog (the window bases').
#pragma once

#include <functional>

#include "advPrompt.h"

class wxWindow;

class advPromptGUI : public advPrompt
{
public:
    int Message(const wxString& text, const wxString& caption, long style) override;
    int Choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
               int initial) override;
    bool ServerLogin(const wxString& caption, advServerLogin& login) override;
    // The window library's file dialog (open, the file must exist).
    bool FileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path) override;
    // The same dialog to write a file, asking before it replaces one.
    bool SaveFileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path) override;
    // The window library's text and number entries, at the mouse position
    // unless placed, and its colour chooser.
    bool TextEntry(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value) override;
    bool NumberEntry(wxWindow* parent, const wxString& message, const wxString& caption, long& value, long min,
                     long max) override;
    bool TextEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value,
                     const advEntryPlace& place) override;
    bool NumberEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, long& value, long min,
                       long max, const advEntryPlace& place) override;
    bool ColourEntry(wxWindow* parent, const wxString& caption, wxColour& colour) override;

protected:
    // The dialogs themselves; called on the main thread only.
    virtual int ShowMessage(const wxString& text, const wxString& caption, long style);
    virtual int ShowChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                           int initial);
    virtual bool ShowServerLogin(const wxString& caption, advServerLogin& login);
    // `style`: the file dialog's (wxFD_OPEN | wxFD_FILE_MUST_EXIST or
    // wxFD_SAVE | wxFD_OVERWRITE_PROMPT).
    virtual bool ShowFileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path,
                                long style);
    virtual bool ShowTextEntry(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value,
                               const advEntryPlace& place);
    virtual bool ShowNumberEntry(wxWindow* parent, const wxString& message, const wxString& caption, long& value,
                                 long min, long max, const advEntryPlace& place);
    virtual bool ShowColourEntry(wxWindow* parent, const wxString& caption, wxColour& colour);

private:
    bool AskFile(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path, long style);
};
