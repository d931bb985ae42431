// Adding the edited competitor of the competitor window to its event, without
// window: the checks (identity fields, the code and what it takes to create
// it, duplicate code and bib, race tickets, the database's rights), the
// creation of a competitor known nowhere yet (a foreign competitor in
// Coureur, a circuit member in Brisalp, a race ticket's provisional code),
// the insertion, and the registration journal.
//
// The edited competitor is the record of Resultat (and of Resultat_Adresse)
// of the window's base. Every check runs before anything is written: a
// refused addition leaves no Coureur or Brisalp row behind, and the creation
// and the registration are written in one transaction where the engine has
// one. Generated codes ("EXT", "TMP", a circuit member's) are the prefix, a
// four-digit part of the workstation's drive serial and a new value of the
// database counter, checked unused before they are given. Refusals and
// questions go through advPrompt.
//
// Main thread only.
#pragma once

#include <functional>

#include <wx/string.h>

#include "advHook.h"
#include "myConcurrentRules.h"

class advMessage;
class myBase;
class sqlTable;

namespace myConcurrentChecks
{
enum RegistrationAction
{
    kCreation = 1,
    kModification = 2,
    kDeletion = 3
};

// The database the window's base works on, as the rights see it.
enum class Database
{
    Local,
    WebQRX,
    WebKVB,
    Other
};

// The window as the checks see it.
struct Page
{
    myBase* base = nullptr;
    // The base's engine is the application's local main engine.
    bool local = true;
    Database database = Database::Local;
    // The web login: its profile, group word ("KVB", "CR", "CLUB", "VKTRN",
    // "ZDPL"), comma-separated access list and, for a national login of
    // another group, its clubs (myBaseContext::GetClubsKVB; may be none).
    myConcurrentRules::Access login;
    // The profile name of the application's current engine (journal).
    wxString profile;
    // The frame's message pane (may be none).
    advMessage* sink = nullptr;
    // "/ticket_course" "pc": the race-ticket checks apply.
    bool ticketChecks = true;
    // Focus on a control of the identity or address page (may be empty).
    std::function<void(const wxString&)> focusIdentite, focusAdresse;
};

// What the code check found must be created; written only once every check
// passed.
struct Creation
{
    enum Kind
    {
        None,
        CoureurEXT,
        MembreBrisalp
    } kind = None;
};

// The drive serial the generated codes use (tests install theirs).
using SerialFunction = long (*)();
using SerialHook = advHook<struct myConcurrentChecksSerialTag, SerialFunction>;
long DriveSerial();
// prefix + the serial's last four digits + a new counter value, unused as a
// competitor code in the database and in the event; empty when the counter
// fails or ten values were taken.
wxString NewCode(Page& page, const wxString& prefix);

// Name and sex given (not needed for an "EXT" code); a year of one or two
// digits is made whole on the base's active season (myBase::FullYear).
bool CheckCreationFields(Page& page);
// A code of three characters or fewer goes through CreateCodeConcurrent; a
// "QRX" code naming no circuit member through CreateBrisalpMember.
bool CheckCodeCoureur(Page& page, Creation& creation);
// Asks "Confirmation Création Concurrent ? ", rewrites the names' case for
// "KVB" (and "FIS" in an alpine event) and completes the code by prefix.
bool CreateCodeConcurrent(Page& page, Creation& creation);
bool CreateCoureurEXT(Page& page, Creation& creation);
// The member's fields checked and its code given before anything is written.
bool CreateBrisalpMember(Page& page, Creation& creation);
// The event's rows in memory, then the database (where a web login sees
// only part of the event): a code equal but for the case, a bib above 0.
// A failed count refuses.
bool CheckDuplicateCode(Page& page);
bool CheckDuplicateDossard(Page& page);
bool CheckNumeroTicketCourse(Page& page, const wxString& code);
bool CheckTicketCourseFields(Page& page);
// For a "TIC" code: the ticket number checked (no bundle) or, with a bundle,
// the holder's identity checked and a "TMP" code given.
bool PrepareTicketCourseCode(Page& page);
// Refused once a competitor of the event has a run-1 time (and when the
// count fails); accepted when "pc" is false.
bool CheckTicketCourseDeletion(Page& page);
// The local database accepts; the web databases by their logins' rights;
// any other database refuses (with an assertion).
bool CheckRights(Page& page, int action);
// The ski-school network's database: the instructors' union, the private
// and open races accept; otherwise the competitor's centre must be one of
// the login's (a creation takes the login's first centre and its name as
// Equipe).
bool CheckRightsWebQRX(Page& page, int action);
// The national federation's database: a creation is refused for a
// competitor registered on the same day in another event (not for jumping
// and nordic combined); then the group "KVB" accepts, "CR" by committee,
// any other by the login's clubs.
bool CheckRightsWebKVB(Page& page, int action);
// Writes the competitor or member the checks prepared.
bool WriteCreation(Page& page, const Creation& creation);

// The whole addition: checks, category and distance, creation and
// registration in one transaction, journal, the row appended to the event's
// competitors and the address written. True when registered.
bool AddConcurrent(Page& page);

// A competitor registered from a search stored in the event: inserted, or,
// when the event holds the code already, updated once the user said Yes to
// "Le Coureur <code> est déjà inscrit ! Mise à jour ?" (journal
// "Modification"), else left alone.
enum class Stored
{
    Created,
    Updated,
    Skipped,
    Failed
};
Stored StoreInscription(Page& page);

// "Création", "Modification", "Suppression" (anything else "Création").
wxString JournalAction(int action);
// A journal row on a database other than the local one, and always the line
// "<action> Coureur <code> - <identity> ok ..." to the sink. False when the
// row was refused. The row's event is `event`, or the base's current one
// when negative.
bool AddJournal(Page& page, const wxString& code, const wxString& identity, int action, int event = -1);
} // namespace myConcurrentChecks
