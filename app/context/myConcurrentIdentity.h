// The identity of registrations against their reference, without window:
// the verification (a one-letter marker in Modif_manuel) or update of the
// selected registrations from the licence holder (Coureur), instructor
// (Moniteur, "MON" codes) or circuit member (Brisalp, "QRX" codes) their
// code names; the adoption of a circuit member found on the club site
// (code, identity and better points, the registration's rows renamed in one
// transaction); the points update of the ski-school circuit members and the
// palmares address.
//
// Every write passes the window's rights gate (myConcurrentChecks::
// CheckRights) and runs in one transaction. Questions and messages go
// through advPrompt; the palmares page opens through an installable
// launcher.
//
// Main thread only.
#pragma once

#include <vector>

#include <wx/string.h>

#include "advHook.h"
#include "myConcurrentChecks.h"
#include "myConcurrentList.h"

class sqlTable;

namespace myConcurrentIdentity
{
// ---------------------------------------------------------------- verification

enum class Reference
{
    Coureur,  // a licence
    Moniteur, // "MON" + the instructor's number
    Brisalp   // "QRX" + the member's code
};
Reference ReferenceOf(const wxString& code);

// The identity columns compared.
struct Identity
{
    wxString nom, prenom, sexe, an;
};

// The marker the verification leaves for a registration whose current
// marker is `marker`: "?" when the reference is not found (a licence
// problem "D" or "d" stays), "I" names, "A" year, "S" sex (see the header).
wxString Marker(Reference kind, const wxString& marker, bool found, const Identity& registration,
                const Identity& reference);

// Verification (false) or update (true) of the listed rows of the shown
// list after the confirmation; each row stored by its primary key.
myConcurrentList::Outcome VerifyIdentities(myConcurrentChecks::Page& page, sqlTable& shown,
                                           const std::vector<int>& rows, bool update);

// ---------------------------------------------------------------- adoption

// The identity key of a registration in the form of the members' Key_Open:
// simplified name "|" simplified first name "|" sex "|" year.
wxString IdentityKey(const sqlTable& table, int row);
// Empties `rows`, then lists the member rows whose Key_Open equals the key;
// answers the member count.
int FindKeyOpen(const wxString& key, const sqlTable& members, std::vector<int>& rows);
// The first listed row (-1 for none).
int FirstRow(const std::vector<int>& rows);
// The registration row takes the member's code, identity and the better
// (lower) points. Another code renames the event's result rows
// (myBase::ChangeCodeCoureur) and stores the row in one transaction; a code
// the event already holds is refused with a message line, nothing changed.
bool AdoptCodeCoureur(myConcurrentChecks::Page& page, sqlTable& registrations, int row, const sqlTable& members,
                      int member);
// Removes the listed rows from the last listed to the first; empties the
// list.
void RemoveRows(sqlTable& table, std::vector<int>& rows);

// The points update of the listed registrations from the club site's
// members (myBaseContext::DownloadBrisalpWebClubInto): each registration
// whose key a member has adopts the first such member, who is then taken
// by no other. False when the download fails (nothing changed).
bool UpdatePointsBrisalp(myConcurrentChecks::Page& page, sqlTable& shown, const std::vector<int>& rows);

// ---------------------------------------------------------------- grid decoration

// The warning colour of a registration's code and name: only on races of
// the entities "KVB" and "FIS"; a code beginning with "EXT" is red whatever
// its marker, else Modif_manuel decides: empty and "X" none, "d" and "L"
// orange, any other value red.
enum class Warning
{
    None,
    Orange,
    Red
};
Warning WarningOf(const wxString& entity, const wxString& code, const wxString& marker);

// The online licence check's letters (myBase::GetLettreErreurCode of
// json_erreurCode) written to Modif_manuel of the registrations of the
// same code, from the first row of each pair of the answer; memory only.
// Answers the rows written.
int ApplyLicenceLetters(const sqlTable& answer, sqlTable& registrations);

// ---------------------------------------------------------------- palmares

// site + "/resultat/palmares.php?key_open=" + the key percent-encoded; empty
// unless the site is an https address.
wxString PalmaresAddress(const wxString& site, const wxString& key);
// The palmares address of the registration in the row (empty for a row
// outside the table).
wxString PalmaresAddress(const wxString& site, const sqlTable& shown, int row);
// What opens the address: the default browser in a new window unless a
// launcher is installed (tests install theirs).
using LauncherFunction = bool (*)(const wxString& address);
using LauncherHook = advHook<struct myConcurrentIdentityLauncherTag, LauncherFunction>;
} // namespace myConcurrentIdentity
