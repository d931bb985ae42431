// The one way non-GUI code asks the user something: message boxes and
// single choices. The GUI installs a service that shows the real dialogs on
// the main thread; the default service and tests never block.
#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "advHook.h"

class wxColour;
class wxWindow;

// Where an entry dialog shows: centred on `position` when `centre`, else
// with its corner there; (-1, -1) is the mouse position. A number entry
// also shows `prompt` before its field.
struct advEntryPlace
{
    wxPoint position = wxPoint(-1, -1);
    bool centre = true;
    wxString prompt;
};

// A database server's address and the login on it, as the user confirms
// them.
struct advServerLogin
{
    wxString server;
    int port = 3306;
    wxString user;
    wxString password;
};

class advPrompt
{
public:
    virtual ~advPrompt() = default;

    // A message box. `style` takes the window library's flags (wxOK, wxYES_NO,
    // wxCANCEL, wxNO_DEFAULT, wxICON_ERROR ...). Returns wxOK, wxYES, wxNO or
    // wxCANCEL.
    virtual int Message(const wxString& text, const wxString& caption, long style) = 0;

    // A single choice among `choices`; returns the index chosen or -1 when
    // the user cancels.
    virtual int Choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                       int initial) = 0;

    // Asks a database server's address, port, login and password, preset
    // from `login`; true (and `login` holds the answer) when the user
    // confirms. This one answers false: nobody can be asked.
    virtual bool ServerLogin(const wxString& caption, advServerLogin& login);

    // Asks an existing file to open, over `parent` (null: the program's
    // window). `wildcard` is in the window library's form ("Images
    // (*.png)|*.png|..."); `path` proposes a file and, when the user confirms
    // (true), holds the chosen one. This one answers false: nobody can be asked.
    virtual bool FileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path);
    // Asks a file to write, the same way; the user is asked before an
    // existing file is replaced. This one answers false.
    virtual bool SaveFileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path);

    // Asks a line of text over `parent` (null: the program's window), preset
    // with `value`; true (and `value` holds the answer) when the user
    // confirms. This one answers false: nobody can be asked.
    virtual bool TextEntry(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value);
    // Asks an integer between `min` and `max`, preset with `value`; true (and
    // `value` holds it) when the user confirms. This one answers false.
    virtual bool NumberEntry(wxWindow* parent, const wxString& message, const wxString& caption, long& value,
                             long min, long max);
    // The same two entries placed; these forward to TextEntry and
    // NumberEntry, which services that show nothing answer.
    virtual bool TextEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value,
                             const advEntryPlace& place);
    virtual bool NumberEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, long& value,
                               long min, long max, const advEntryPlace& place);
    // Asks a colour over `parent`, preset with `colour` (an invalid colour:
    // the chooser's own default); true (and `colour` holds the answer) when
    // the user confirms. This one answers false.
    virtual bool ColourEntry(wxWindow* parent, const wxString& caption, wxColour& colour);

    // The installed service (the non-interactive one when none is installed).
    static advPrompt& Get();
    // Installs a service (nullptr restores the default one) and returns the
    // previous one; the caller keeps ownership. Tests use a Hook::Scope.
    using Hook = advHook<struct advPromptTag, advPrompt*>;
    static advPrompt* Set(advPrompt* service) { return Hook::Set(service); }

    // The dialog a windowed service shows for a server login: the window
    // library that builds it registers it here (parent, caption, login in and
    // out; true when confirmed). Without one the login is cancelled.
    using ServerLoginDialog = std::function<bool(wxWindow*, const wxString&, advServerLogin&)>;
    using LoginDialogHook = advHook<struct advPromptLoginDialogTag, ServerLoginDialog>;
    static ServerLoginDialog SetServerLoginDialog(ServerLoginDialog dialog)
    {
        return LoginDialogHook::Set(std::move(dialog));
    }
    static ServerLoginDialog GetServerLoginDialog() { return LoginDialogHook::Get(); }

    // Shorthands on the installed service.
    static int Box(const wxString& text, const wxString& caption, long style = wxOK | wxICON_ERROR)
    {
        return Get().Message(text, caption, style);
    }
    static int SingleChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                            int initial = 0)
    {
        return Get().Choice(message, caption, choices, initial);
    }

    // A line of text asked on the installed service; empty when cancelled.
    static wxString GetText(wxWindow* parent, const wxString& message, const wxString& caption,
                            const wxString& value = wxString())
    {
        wxString answer = value;
        return Get().TextEntry(parent, message, caption, answer) ? answer : wxString();
    }

    // The answer of a box nobody can see: its default button.
    static int DefaultAnswer(long style);
};

// Answers without asking: messages go to the window library's log, every box
// answers its default button and every choice, server login and file choice
// is cancelled.
class advPromptLog : public advPrompt
{
public:
    int Message(const wxString& text, const wxString& caption, long style) override;
    int Choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
               int initial) override;
};
