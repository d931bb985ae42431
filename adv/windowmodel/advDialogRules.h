// What the small framework dialogs decide, apart from their windows: the
// run choice's label, bounds and remembered options, the login's
// organisation and account page, the date choice's first time of day, and
// the endpoint dialogs' enabling rules. Each dialog binds events and draws;
// it asks these functions what to show and what to do.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

class advXmlDocument;

// The run and timing-mode choice made before a timing window opens.
namespace advRunChoice
{
// The number of runs offered: a count below 1 offers one run.
int RunCount(int count);
// "Numéro de la Manche : (1-" + the count offered + ")".
wxString RunLabel(int count);
// The settings section and its two attributes ("1" or "0").
extern const char* const SECTION;
extern const char* const BASE_TIME;
extern const char* const READ_ONLY;
// Timing on the base of time unless the settings say otherwise: checked
// when "base_time" is exactly "1", or missing (no document, no file).
bool IsBaseTime(const advXmlDocument* settings);
// Writes both options under "main/chrono" and saves the settings file; a
// document without root (the file was missing or unreadable) gets a new
// "main" root, so the file is written anew. False without document or when
// the file could not be written.
bool Save(advXmlDocument* settings, bool baseTime, bool readOnly);
} // namespace advRunChoice

// The web account login.
namespace advLoginRules
{
// The organisation of a code: "ZDPL", "XJDT" and "QRX" stand; anything
// else is "KVB".
wxString Organisation(const wxString& key);
// "Valider" needs both fields.
bool CanValidate(const wxString& login, const wxString& password);
// What "Gestion du Compte" does with the account page's address: nothing
// for an empty one, opens a web address (http, https), refuses any other
// (another scheme could start any program).
enum class AccountAction
{
    Nothing,
    Open,
    Refuse
};
AccountAction AccountPage(const wxString& url);
// The refusal shown for an address that is not opened.
wxString AccountRefusal(const wxString& url);
} // namespace advLoginRules

// The date and time choice.
namespace advDateChoice
{
// The time the picker starts at: the hour of `now`, minutes, seconds and
// milliseconds 0.
wxDateTime InitialTime(const wxDateTime& now);
} // namespace advDateChoice

// The socket client and server dialogs: with the link active the address
// and the port are entered (the server needs only the port), without it
// they are greyed out and the dialog may be confirmed as it is.
namespace advSocketRules
{
struct Controls
{
    bool fieldsEnabled = true;
    bool okEnabled = false;
};
Controls Update(bool server, bool activation, const wxString& ip, const wxString& port);
} // namespace advSocketRules
