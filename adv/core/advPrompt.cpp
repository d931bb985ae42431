/*
 * Supplies the answers used when no dialog can be shown: an entry request ends in a log line and
 * false, with the caller's value left untouched. Get picks the installed service, or the log-only
 * one kept here when the hook holds null. DefaultAnswer turns a box's style flags into the button
 * that the log-only Message returns.
 */
#include "advPrompt.h"

#include <wx/log.h>

namespace
{
advPromptLog g_logPrompt;
} // namespace

advPrompt& advPrompt::Get()
{
    advPrompt* p = Hook::Get();
    return p ? *p : g_logPrompt;
}

bool advPrompt::ServerLogin(const wxString& caption, advServerLogin&)
{
    wxLogMessage("%s : aucune saisie possible", caption);
    return false;
}

bool advPrompt::FileChoice(wxWindow*, const wxString& message, const wxString&, wxString&)
{
    wxLogMessage("%s : aucune saisie possible", message);
    return false;
}

bool advPrompt::SaveFileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path)
{
    // The qualified call bypasses virtual dispatch, so a service that overrides only FileChoice
    // does not show its open dialog for a save.
    return advPrompt::FileChoice(parent, message, wildcard, path);
}

bool advPrompt::TextEntry(wxWindow*, const wxString& message, const wxString& caption, wxString&)
{
    wxLogMessage("%s : %s : aucune saisie possible", caption, message);
    return false;
}

bool advPrompt::NumberEntry(wxWindow*, const wxString& message, const wxString& caption, long&, long, long)
{
    wxLogMessage("%s : %s : aucune saisie possible", caption, message);
    return false;
}

bool advPrompt::TextEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value,
                            const advEntryPlace&)
{
    // A virtual call: a service that overrides only TextEntry answers this form too, without the
    // placement.
    return TextEntry(parent, message, caption, value);
}

bool advPrompt::NumberEntryAt(wxWindow* parent, const wxString& message, const wxString& caption, long& value, long min,
                              long max, const advEntryPlace&)
{
    return NumberEntry(parent, message, caption, value, min, max);
}

bool advPrompt::ColourEntry(wxWindow*, const wxString& caption, wxColour&)
{
    wxLogMessage("%s : aucune saisie possible", caption);
    return false;
}

int advPrompt::DefaultAnswer(long style)
{
    if (style & wxYES_NO)
    {
        // Tested before wxNO_DEFAULT, so it wins when both are set. wxYES_NO | wxNO_DEFAULT gives
        // wxNO, and wxYES_NO alone gives wxYES.
        if (style & wxCANCEL_DEFAULT)
            return wxCANCEL;
        return (style & wxNO_DEFAULT) ? wxNO : wxYES;
    }
    if ((style & wxCANCEL) && (style & wxCANCEL_DEFAULT))
        return wxCANCEL;
    return wxOK;
}

int advPromptLog::Message(const wxString& text, const wxString& caption, long style)
{
    // The joined line is passed as an argument of "%s" below, so a percent sign in it is not read
    // as a conversion.
    const wxString line = caption.empty() ? text : caption + " : " + text;
    if (style & wxICON_ERROR)
        wxLogError("%s", line);
    else if (style & wxICON_WARNING)
        wxLogWarning("%s", line);
    else
        wxLogMessage("%s", line);
    return DefaultAnswer(style);
}

int advPromptLog::Choice(const wxString& message, const wxString& caption, const wxArrayString&, int)
{
    wxLogMessage("%s : %s", caption, message);
    return -1;
}
