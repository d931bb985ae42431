/*
 * Checks the competitor held in the page's Resultat record, gives it a code where it needs one,
 * and writes it to the event. AddConcurrent drives the work: field, code, duplicate, ticket and
 * rights checks run in that order and stop at the first refusal, then the writes follow. The
 * checks share the base's live records and may rewrite them (year, code, centre), so later steps
 * read what earlier ones left there. Creation carries from the code check to WriteCreation which
 * extra row has to be written. StoreInscription is a shorter path that asks before updating an
 * existing registration, and both paths end in AddJournal and the address write.
 */
#include "myConcurrentChecks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/datetime.h>

#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myConcurrentChecks
{
namespace
{
// Captions are kept as raw UTF-8 bytes; Refuse passes them through U, so hand them over
// unconverted.
const char* const kCaptionCreation = "Erreur Création Coureur";
const char* const kCaptionInscription = "Information Inscription";
const char* const kCaptionConcurrent = "Information Concurrent";
const char* const kCaptionTicket = "Information Ticket Course";
const char* const kCaptionErreur = "Erreur";

wxString U(const char* text)
{
    // The literals are UTF-8, while wxString's plain constructor from char* converts by the
    // current locale. Text with accents therefore has to come through here or it may be garbled.
    return wxString::FromUTF8(text);
}

sqlRecord* Competitor(Page& page)
{
    // The pointer belongs to the base and must not be deleted. It is null without a base, which
    // the callers use as their own test for one.
    return page.base ? page.base->GetRecord("Resultat") : nullptr;
}

sqlRecord* Address(Page& page)
{
    return page.base ? page.base->GetRecord("Resultat_Adresse") : nullptr;
}

wxString Field(Page& page, const char* name)
{
    // Reads the record anew at each call, so a code or name rewritten by an earlier check is seen
    // at once. A missing record reads as an empty field.
    sqlRecord* record = Competitor(page);
    return record ? record->GetStringByName(name) : wxString();
}

bool Refuse(const wxString& text, const char* caption)
{
    // The result is false whatever the user does with the box, so a check can show its reason and
    // fail in one return statement.
    advPrompt::Box(text, U(caption), wxOK | wxICON_ERROR);
    return false;
}

void Focus(const std::function<void(const wxString&)>& focus, const wxString& control)
{
    // Calling an empty std::function throws std::bad_function_call, and a page may leave its focus
    // callbacks unset.
    if (focus)
        focus(control);
}

// First letter upper case, every other lower case.
wxString Capitalised(const wxString& text)
{
    // Only the first character of the whole text is raised: "DUPONT" gives "Dupont" and "LE GOFF"
    // gives "Le goff".
    return text.empty() ? text : text.Left(1).Upper() + text.Mid(1).Lower();
}

// A birth date from a year written in the record: year + "/01/01".
void SetBirth(sqlRecord& record, const wxString& year)
{
    // Tables without a Naissance column and records without a year are left untouched. The year
    // "1990" is loaded as "1990/01/01".
    if (!year.empty() && record.GetIndex("Naissance") >= 0)
        if (sqlField* field = record.GetFieldByName("Naissance"))
            field->Load(year + "/01/01");
}

int EventCode(Page& page)
{
    // Gives 0 when there is no base or no event record, so queries built with it still have a
    // valid number.
    const sqlRecord* event = page.base ? page.base->GetRecord("Evenement") : nullptr;
    return event ? event->GetIntByName("Code", 0) : 0;
}

// The login's access entries, trimmed; an empty entry grants nothing.
std::vector<wxString> AccessEntries(const wxString& access)
{
    std::vector<wxString> entries = myConcurrentRules::SplitAccess(access);
    // Without this an entry left by a stray comma would equal the empty Centre or Comite of a
    // record and grant the right.
    entries.erase(std::remove(entries.begin(), entries.end(), wxString()), entries.end());
    return entries;
}

// The first row of a count: its columns as integers (null: 0); empty when
// the select fails. Each "?" of the text takes the next text.
std::vector<int> SelectCounts(sqlEngine& engine, const wxString& sql, const std::vector<wxString>& texts)
{
    // The returned table is owned here and freed on leaving. A failed select gives an empty
    // vector, whereas a count of zero gives a vector holding 0, so callers must test the size
    // before reading an element.
    const std::unique_ptr<sqlTable> rows(myConcurrentRules::SelectBound(engine, sql, texts));
    std::vector<int> counts;
    if (!rows)
        return counts;
    // One element per column even when no row came back, so the size tells success and the values
    // tell the count.
    for (int column = 0; column < rows->GetNbColumns(); ++column)
        counts.push_back(rows->GetNbRows() > 0 ? rows->GetCellInt(column, 0, 0) : 0);
    return counts;
}
} // namespace

// ---------------------------------------------------------------- generated codes

long DriveSerial()
{
    // An installed hook replaces the real drive serial, which makes generated codes predictable.
    SerialFunction serial = SerialHook::Get();
    return serial ? serial() : advTools::GetDriveSerial();
}

// Builds candidates until one is found in neither Coureur, Resultat nor the event's rows in
// memory. With prefix "EXT", serial 1234567 and counter 89 the candidate is "EXT" + "4567" + "89"
// = "EXT456789". The code is not reserved by this call: it is only taken once the caller's row is
// written.
wxString NewCode(Page& page, const wxString& prefix)
{
    if (!page.base || !page.base->GetEngine())
        return wxString();
    const sqlTable* resultat = page.base->GetTable("Resultat");
    // Padding keeps the workstation part at four digits: a serial of 42 gives "0042".
    const wxString workstation = wxString::Format("%04ld", DriveSerial() % 10000);
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // Each attempt draws a new counter value, so a rejected candidate is not tried again. A
        // negative value means failure and ends the search at once.
        const int counter = page.base->GetNewCompteur();
        if (counter < 0)
            return wxString();
        const wxString code = prefix + workstation + advString::FromInt(counter);
        // The query has two placeholders, so the same code is bound twice, once for each half of
        // the union.
        sqlRecord values;
        values.AddField(new sqlField(new sqlChar(sqlTypeText, code), "a"));
        values.AddField(new sqlField(new sqlChar(sqlTypeText, code), "b"));
        const std::unique_ptr<sqlTable> found(page.base->GetEngine()->SelectTableBound(
            "Select Code_coureur From Coureur Where Code_coureur = ? Union Select Code_coureur From Resultat "
            "Where Code_coureur = ?",
            values));
        const bool inEvent = resultat && resultat->GetIndexRowByName("Code_coureur", code) >= 0;
        // A failed select does not count as "unused": the candidate is dropped and the next
        // attempt begins.
        if (found && found->GetNbRows() == 0 && !inEvent)
            return code;
    }
    return wxString();
}

// ---------------------------------------------------------------- checks

bool CheckCreationFields(Page& page)
{
    sqlRecord* record = Competitor(page);
    if (!record)
        return false;
    // Leaves before the year is completed as well, so the An of an "EXT" competitor stays as
    // typed.
    if (Field(page, "Code_coureur").StartsWith("EXT"))
        return true;
    if (Field(page, "Nom").empty())
    {
        Refuse("Le Nom est vide ! ", kCaptionCreation);
        Focus(page.focusIdentite, "Nom");
        return false;
    }
    if (Field(page, "Sexe").empty())
    {
        Refuse(U("La zone Sexe n'est pas renseignée ! "), kCaptionCreation);
        Focus(page.focusIdentite, "Sexe");
        return false;
    }
    // A null year is left null, since reading it as an integer would give 0 and FullYear would
    // then be asked to complete a year nobody entered.
    if (!record->IsNullByName("An"))
    {
        const int an = record->GetIntByName("An", 0);
        const int whole = myBase::FullYear(an, page.base->GetActiveSaison());
        if (whole != an)
            record->SetLongByName("An", whole);
    }
    return true;
}

// Sorts the code into three cases. A bare prefix such as "EXT" is completed by
// CreateCodeConcurrent, a longer "QRX" code is looked up as a member, and other longer codes pass
// as they are. In the last case creation stays None, so WriteCreation has nothing to write.
bool CheckCodeCoureur(Page& page, Creation& creation)
{
    // Reset first, so a Creation used before cannot carry an old kind into the write.
    creation.kind = Creation::None;
    const wxString code = Field(page, "Code_coureur");
    if (code.length() <= 3)
        return CreateCodeConcurrent(page, creation);
    if (code.StartsWith("QRX"))
    {
        // The member exists when a Brisalp row has exactly that code.
        page.base->GetBrisalp(code.Mid(3));
        const sqlRecord* member = page.base->GetRecord("Brisalp");
        // The code is compared again after the lookup, so a record holding some other member is
        // not taken for a match. "QRX123" needs a row whose Code is "123".
        if (member && member->GetStringByName("Code") == code.Mid(3))
            return true;
        return CreateBrisalpMember(page, creation);
    }
    return true;
}

// Called with a code of at most three characters, so the code is the prefix itself or less.
// Answering No refuses the whole addition. After Yes, the prefix picks the creation path, and one
// that has no path here is refused too.
bool CreateCodeConcurrent(Page& page, Creation& creation)
{
    if (advPrompt::Box(U("Confirmation Création Concurrent ? "), "Confirmation", wxYES_NO | wxICON_QUESTION) != wxYES)
        return false;
    sqlRecord* record = Competitor(page);
    const wxString code = Field(page, "Code_coureur");
    if (code.StartsWith("KVB") || (page.base->GetCodeActivite() == "ALP" && code.StartsWith("FIS")))
    {
        record->SetByName("Nom", Capitalised(Field(page, "Nom")));
        record->SetByName("Prenom", Capitalised(Field(page, "Prenom")));
    }
    const wxString prefix = code.Left(3);
    if (prefix == "EXT")
        return CreateCoureurEXT(page, creation);
    if (prefix == "QRX")
        return CreateBrisalpMember(page, creation);
    // The check turns "TIC" into a "TMP" code when it succeeds with a bundle. AddConcurrent calls
    // it a second time later, and that call then returns at once because the code no longer starts
    // with "TIC".
    if (prefix == "TIC")
        return PrepareTicketCourseCode(page);
    return false;
}

// Only prepares the creation: the code goes into the competitor's record and the kind into
// creation, while the Coureur row waits for WriteCreation. A code of four characters or more is
// kept.
bool CreateCoureurEXT(Page& page, Creation& creation)
{
    if (Field(page, "Code_coureur").length() < 4)
    {
        const wxString code = NewCode(page, "EXT");
        if (code.empty())
            return false;
        Competitor(page)->SetByName("Code_coureur", code);
    }
    creation.kind = Creation::CoureurEXT;
    return true;
}

bool CreateBrisalpMember(Page& page, Creation& creation)
{
    sqlRecord* record = Competitor(page);
    // The order of the table is the order of the messages: the first empty field is reported and
    // focused, and the rest are not looked at.
    const struct
    {
        const char* field;
        const char* message;
    } required[] = {{"Nom", "Le Nom est vide ! "},
                    {"Prenom", "Le Prénom est vide ! "},
                    {"Sexe", "La zone Sexe n'est pas renseignée ! "},
                    {"An", "La zone Année de Naissance est vide ! "}};
    for (const auto& [field, message] : required)
        if (Field(page, field).empty())
        {
            Refuse(U(message), kCaptionCreation);
            Focus(page.focusIdentite, field);
            return false;
        }
    if (Field(page, "Nation").empty())
        record->SetByName("Nation", "FRA");
    const wxString code = Field(page, "Code_coureur");
    // Thirteen characters is "QRX" plus a ten-character number, which is kept as given. Any other
    // length is replaced by a generated number.
    if (code.length() != 13)
    {
        if (page.base->GetCodeEcoleQRX().empty())
            return Refuse(U("Le Code de l'Q.R.X. n'a pas été renseigné\nAttribution du Numéro de Brisalp Impossible !"),
                          kCaptionConcurrent);
        // The member is written with its code: "***" and a generated number,
        // the form a number given without the network's site takes.
        const wxString number = NewCode(page, "***");
        if (number.empty())
            return false;
        // With a serial ending in 4567 and counter 89 the record gets "QRX***456789".
        // WriteCreation later strips the first three characters again for the member's own Code.
        record->SetByName("Code_coureur", "QRX" + number);
    }
    creation.kind = Creation::MembreBrisalp;
    return true;
}

// Must run after CheckCodeCoureur, which may have replaced the code. Memory is searched first
// because it needs no query; the database is asked only when no loaded row matches.
bool CheckDuplicateCode(Page& page)
{
    const sqlTable* resultat = page.base ? page.base->GetTable("Resultat") : nullptr;
    const wxString code = Field(page, "Code_coureur");
    if (!resultat)
        return true;
    const wxString message = "Le Code coureur " + code + U(" a déjà été inscrit ! ");
    const int column = resultat->GetIndexColumn("Code_coureur");
    for (int row = 0; row < resultat->GetNbRows(); ++row)
        if (resultat->GetCell(column, row).IsSameAs(code, false))
            return Refuse(message, kCaptionInscription);
    // Rows a web login does not see are in the database only.
    sqlEngine* engine = page.base->GetEngine();
    if (!engine)
        return true;
    // Upper on both sides keeps the rule of the loop above, where "ext1" and "EXT1" are the same
    // code.
    const std::vector<int> count = SelectCounts(
        *engine,
        wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d And Upper(Code_coureur) = Upper(?)",
                         EventCode(page)),
        {code});
    if (count.empty())
        return false;
    return count[0] > 0 ? Refuse(message, kCaptionInscription) : true;
}

bool CheckDuplicateDossard(Page& page)
{
    const sqlRecord* record = Competitor(page);
    const sqlTable* resultat = page.base ? page.base->GetTable("Resultat") : nullptr;
    const int bib = record ? record->GetIntByName("Dossard", 0) : 0;
    // A null or zero bib means none was given, and any number of competitors may be without one.
    if (bib <= 0 || !resultat)
        return true;
    const wxString message = wxString::Format("Le Dossard %d", bib) + U(" a déjà été inscrit !");
    if (resultat->GetIndexRowIntByName("Dossard", bib) >= 0)
        return Refuse(message, kCaptionInscription);
    sqlEngine* engine = page.base->GetEngine();
    if (!engine)
        return true;
    const std::vector<int> count = SelectCounts(
        *engine,
        wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d And Dossard = %d", EventCode(page), bib),
        {});
    if (count.empty())
        return false;
    return count[0] > 0 ? Refuse(message, kCaptionInscription) : true;
}

// The expected form is "TIC" followed by nine characters that begin with 62, for example
// "TIC621234567": 3 + 9 = 12.
bool CheckNumeroTicketCourse(Page& page, const wxString& code)
{
    if (!page.ticketChecks)
        return true;
    if (code.length() != 12)
        return Refuse(U("La longueur du Numéro de Ticket Course est invalide !"), kCaptionConcurrent);
    if (!code.StartsWith("TIC62"))
        return Refuse(U("Le Numéro de Ticket Course est invalide (doit commencer par 62 !)"), kCaptionConcurrent);
    return true;
}

bool CheckTicketCourseFields(Page& page)
{
    if (!page.ticketChecks)
        return true;
    // The flag tells which record holds the field, and so which page receives the focus. The field
    // name doubles as the name of the control.
    const struct
    {
        bool address;
        const char* field;
        const char* message;
    } required[] = {{false, "Nom", "Le Nom est vide !"},
                    {false, "Prenom", "Le Prénom est vide !"},
                    {false, "Sexe", "La zone Sexe est vide !"},
                    {false, "An", "La zone Naissance est vide !"},
                    {false, "Nation", "La zone Nation est vide !"},
                    {true, "Ville", "La Ville est vide !"},
                    {true, "Code_postal", "Le Code Postal est vide !"}};
    for (const auto& [address, field, message] : required)
    {
        const sqlRecord* record = address ? Address(page) : Competitor(page);
        // A missing record counts as an empty field, so without an address record the check stops
        // at Ville.
        if (!record || record->GetStringByName(field).empty())
        {
            Refuse(U(message), kCaptionTicket);
            Focus(address ? page.focusAdresse : page.focusIdentite, field);
            return false;
        }
    }
    return true;
}

// Safe to call twice in one addition, because a successful bundle case leaves a code that no
// longer begins with "TIC". Without a bundle the code is only verified and stays unchanged.
bool PrepareTicketCourseCode(Page& page)
{
    const wxString code = Field(page, "Code_coureur");
    if (!code.StartsWith("TIC"))
        return true;
    if (page.base->IsTicketCourseSansLiasse())
        return CheckNumeroTicketCourse(page, code);
    if (!CheckTicketCourseFields(page))
        return false;
    const wxString provisional = NewCode(page, "TMP");
    if (provisional.empty())
        return false;
    Competitor(page)->SetByName("Code_coureur", provisional);
    return true;
}

// Compares two counts over the run-1 rows of the event: all of them, and those whose time is null
// or 0. With 40 rows and 40 untimed the deletion is accepted; with 39 untimed one time exists and
// it is refused. An event without run-1 rows accepts.
bool CheckTicketCourseDeletion(Page& page)
{
    if (!page.ticketChecks)
        return true;
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    if (!engine)
        return false;
    const wxString run1 = wxString::Format("Select count(*) From Resultat_Manche  Where Code_evenement = %d And "
                                           "Code_manche = 1 ",
                                           page.base->GetCodeEvenement());
    // A count that fails refuses: the engine has said why.
    const std::vector<int> all = SelectCounts(*engine, run1, {});
    if (all.empty())
        return false;
    if (all[0] <= 0)
        return true;
    const std::vector<int> untimed = SelectCounts(*engine, run1 + " And (Tps_chrono is null Or Tps_chrono = 0 )", {});
    if (untimed.empty())
        return false;
    if (untimed[0] == all[0])
        return true;
    return Refuse(U("La suppression d'un ticket course n'est plus autorisée apres le chronométrage !"), kCaptionErreur);
}

bool CheckRights(Page& page, int action)
{
    if (!page.base)
        return false;
    // The database kind alone picks the rule. The web rules may fill in the competitor's record as
    // well as judge it, so this is more than a pure test.
    switch (page.database)
    {
    case Database::Local: return true;
    case Database::WebQRX: return CheckRightsWebQRX(page, action);
    case Database::WebKVB: return CheckRightsWebKVB(page, action);
    default: break;
    }
    advTools::Assert(false);
    return false;
}

// Grants by the login's group first, then by the race's Info, and only then by centre. The first
// two leave before Centre and Equipe are touched, so those keep their values.
bool CheckRightsWebQRX(Page& page, int action)
{
    sqlRecord* record = Competitor(page);
    if (!record)
        return false;
    if (page.login.group == "VKTRN")
        return true;
    const sqlRecord* race = page.base->GetRecord("Epreuve");
    const wxString info = race ? race->GetStringByName("Info") : wxString();
    if (info == "PRIVE" || info == "VARKA")
        return true;
    const std::vector<wxString> centres = AccessEntries(page.login.access);
    // Fills the centre on a creation, even over an existing value, and on a modification only when
    // it is empty. With the access list "A1,B2" a creation gets "A1", which the loop below then
    // accepts. A deletion is judged on the stored centre, and a login without entries ends in the
    // refusal.
    if ((record->GetStringByName("Centre").empty() || action == kCreation) && action != kDeletion && !centres.empty())
    {
        record->SetByName("Centre", centres.front());
        record->SetByName("Equipe", page.base->GetNomQrx(centres.front()));
    }
    const wxString centre = record->GetStringByName("Centre");
    for (const wxString& entry : centres)
        if (entry == centre)
            return true;
    return Refuse("Droit Insuffisant ! ", kCaptionErreur);
}

// Two separate steps: the same-day check applies to creations only, then the login's right is
// tested for any action. A login with full rights is therefore still stopped by a same-day
// registration.
bool CheckRightsWebKVB(Page& page, int action)
{
    sqlRecord* record = Competitor(page);
    sqlEngine* engine = page.base->GetEngine();
    if (!record || !engine)
        return false;
    const wxString code = record->GetStringByName("Code_coureur");
    const sqlTable* races = page.base->GetTable("Epreuve");
    const wxString activity = page.base->GetCodeActivite();
    // Without a code or a loaded race there is nothing to compare, so the same-day check is
    // skipped rather than refused.
    if (action == kCreation && activity != "SAUT" && activity != "CN" && !code.empty() && races &&
        races->GetNbRows() > 0)
    {
        // The event and date come from the first race row, and the query leaves that event out so
        // that it cannot conflict with itself.
        const int event = races->GetCellIntByName("Code_evenement", 0, 0);
        const wxDateTime day = races->GetCellDateTimeValueByName("Date_epreuve", 0);
        const wxString date = day.IsValid() ? day.Format("%Y-%m-%d") : wxString();
        const std::vector<int> found =
            SelectCounts(*engine,
                         wxString::Format("Select Count(*) As Nb, Min(R.Code_evenement) As code_ev2 From Resultat R "
                                          "Join Epreuve E On E.Code_evenement = R.Code_evenement Where "
                                          "R.Code_coureur = ? And E.Code_epreuve = 1 And R.Code_evenement <> %d "
                                          "And E.Date_epreuve = ?",
                                          event),
                         {code, date});
        // A count that fails refuses: the engine has said why.
        if (found.size() < 2)
            return false;
        // The first column is the number of conflicting registrations, the second the lowest event
        // number among them, which the message names.
        if (found[0] > 0)
            return Refuse("Le code Coureur " + code + U(" est déja inscrit sur la course n°") +
                              advString::FromInt(found[1]) + U(" le même jour !"),
                          kCaptionErreur);
    }
    const myConcurrentRules::Access& login = page.login;
    if (login.group == "KVB")
        return true;
    if (login.group == "CR")
    {
        const wxString committee = record->GetStringByName("Comite");
        for (const wxString& entry : AccessEntries(login.access))
            if (entry == committee)
                return true;
        return Refuse("Droit Insuffisant ! ", kCaptionErreur);
    }
    if (myConcurrentRules::HasClub(login.clubs, record->GetStringByName("Comite"), record->GetStringByName("Club")))
        return true;
    return Refuse("Droit Insuffisant ! ", kCaptionErreur);
}

// ---------------------------------------------------------------- writing

bool WriteCreation(Page& page, const Creation& creation)
{
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    sqlRecord* record = Competitor(page);
    // Tested before the engine and record, so an addition that creates nothing succeeds here
    // whatever they are.
    if (creation.kind == Creation::None)
        return true;
    if (!engine || !record)
        return false;
    if (creation.kind == Creation::CoureurEXT)
    {
        sqlTable* coureur = page.base->GetTable("Coureur");
        if (!coureur)
            return false;
        sqlRecord* row = coureur->GetRecord();
        // The table's own record is reused as the write buffer, so it is cleared first to keep
        // values of an earlier row out of the new one.
        row->SetNull(-1);
        row->SetByName("Code_coureur", Field(page, "Code_coureur"));
        for (const char* field : {"Nom", "Prenom", "Sexe"})
            row->SetByName(field, Field(page, field));
        SetBirth(*row, Field(page, "An"));
        row->SetByName("Code_nation", Field(page, "Nation"));
        row->SetByName("Club", Field(page, "Club"));
        return engine->TableFlush(coureur, -1, sqlEngine::kWriteSkipNull);
    }
    // Only MembreBrisalp gets this far, the other two kinds having returned above.
    sqlTable* brisalp = page.base->GetTable("Brisalp");
    const sqlRecord* address = Address(page);
    if (!brisalp)
        return false;
    sqlRecord* row = brisalp->GetRecord();
    row->SetNull(-1);
    // Brisalp stores the number without the "QRX" prefix, the same form CheckCodeCoureur searches
    // for.
    row->SetByName("Code", Field(page, "Code_coureur").Mid(3));
    for (const char* field : {"Nom", "Prenom", "Sexe"})
        row->SetByName(field, Field(page, field));
    // Titre is written only where the table has the column: "1" for sex "M", "2" for anything
    // else.
    if (row->GetIndex("Titre") >= 0)
        row->SetByName("Titre", Field(page, "Sexe") == "M" ? "1" : "2");
    SetBirth(*row, Field(page, "An"));
    if (address)
        for (const char* field : {"Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Pays"})
            if (row->GetIndex(field) >= 0)
                row->SetByName(field, address->GetStringByName(field));
    return engine->TableInsert(brisalp, -1, sqlEngine::kWriteSkipNull);
}

// Needs the competitor's record already filled in. The order of the checks matters: the code must
// be settled before the duplicate test, and the rights come last because they may write Centre and
// Equipe. A refusal can leave the record changed in memory, for example with a generated code,
// though no competitor row is written.
bool AddConcurrent(Page& page)
{
    sqlRecord* record = Competitor(page);
    sqlTable* resultat = page.base ? page.base->GetTable("Resultat") : nullptr;
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    if (!record || !resultat || !engine)
        return false;
    Creation creation;
    if (!CheckCreationFields(page) || !CheckCodeCoureur(page, creation) || !CheckDuplicateCode(page) ||
        !CheckDuplicateDossard(page) || !PrepareTicketCourseCode(page) || !CheckRights(page, kCreation))
        return false;

    record->SetLongByName("Code_evenement", EventCode(page));
    const wxString sexe = Field(page, "Sexe");
    // Categ has to be set before the distance is looked up, since the next call reads it back from
    // the record.
    record->SetByName("Categ", page.base->GetCategorieBase(sexe, record->GetIntByName("An", 0)));
    const wxString distance = page.base->GetDistanceCategorieBase(sexe, Field(page, "Categ"));
    if (!distance.empty())
        record->SetByName("Distance", distance);

    // The creation and the registration stand or fall together.
    const bool own = engine->GetTransactionDepth() == 0;
    // Begins a transaction only when none is open. Inside a caller's transaction neither commit
    // nor rollback happens here, so that caller must roll back when the result is false.
    if (own)
        engine->Begin();
    // The competitor or member is written first, and a failure there skips the registration
    // through the short circuit.
    const bool written = WriteCreation(page, creation) && engine->TableInsert(resultat, -1, sqlEngine::kWriteSkipNull);
    if (own)
    {
        if (written)
            engine->Commit();
        else
            engine->Rollback();
    }
    if (!written)
        return false;

    // From here on the registration counts as done: the results of the journal and address writes
    // do not change the returned value.
    AddJournal(page, Field(page, "Code_coureur"), Field(page, "Nom") + " " + Field(page, "Prenom"), kCreation);
    // Added only after a successful write, so the rows in memory, which the duplicate checks
    // search, do not gain a refused competitor.
    resultat->AddRow(record);
    if (sqlTable* adresses = page.base->GetTable("Resultat_Adresse"))
    {
        sqlRecord* address = adresses->GetRecord();
        address->SetLongByName("Code_evenement", EventCode(page));
        // The code is copied now because the checks may have generated it after the address was
        // entered.
        address->SetByName("Code_coureur", Field(page, "Code_coureur"));
        engine->TableFlush(adresses, -1, sqlEngine::kWriteSkipNull);
    }
    return true;
}

// Runs the rights check but none of the identity, code or duplicate checks, and creates no Coureur
// or Brisalp row. An existing registration leads to a question instead of a refusal, and Skipped
// tells the user's No apart from a failure.
Stored StoreInscription(Page& page)
{
    sqlRecord* record = Competitor(page);
    sqlTable* resultat = page.base ? page.base->GetTable("Resultat") : nullptr;
    sqlEngine* engine = page.base ? page.base->GetEngine() : nullptr;
    if (!record || !resultat || !engine)
        return Stored::Failed;
    // Set before RowExists, so that the row is looked for in the current event and not in the one
    // the record came from.
    record->SetLongByName("Code_evenement", EventCode(page));
    const wxString code = Field(page, "Code_coureur");
    const bool existed = engine->RowExists(resultat, -1);
    // The rights are tested before the question, so a user is not asked to confirm an update the
    // login may not make. Whether the row exists matters here, because creation and modification
    // follow different rules.
    if (!CheckRights(page, existed ? kModification : kCreation))
        return Stored::Failed;
    if (existed && advPrompt::Box("Le Coureur " + code + U(" est déjà inscrit !\nMise à jour de son inscription ?"),
                                  "Confirmation", wxYES_NO | wxICON_QUESTION) != wxYES)
        return Stored::Skipped;
    // One call serves both outcomes, the insertion of a new row and the update of an existing one.
    if (!engine->TableFlush(resultat, -1, sqlEngine::kWriteSkipNull))
        return Stored::Failed;
    AddJournal(page, code, Field(page, "Nom") + " " + Field(page, "Prenom"), existed ? kModification : kCreation);
    if (sqlTable* adresses = page.base->GetTable("Resultat_Adresse"))
    {
        adresses->GetRecord()->SetLongByName("Code_evenement", EventCode(page));
        adresses->GetRecord()->SetByName("Code_coureur", code);
        engine->TableFlush(adresses, -1, sqlEngine::kWriteSkipNull);
    }
    return existed ? Stored::Updated : Stored::Created;
}

// ---------------------------------------------------------------- journal

wxString JournalAction(int action)
{
    switch (action)
    {
    case kModification: return "Modification";
    case kDeletion: return "Suppression";
    default: return U("Création");
    }
}

// The type text goes both to the journal row and to the message line. On a local base, or without
// a journal table or engine, no row is attempted and the result stays true.
bool AddJournal(Page& page, const wxString& code, const wxString& identity, int action, int event)
{
    const wxString type = JournalAction(action);
    bool ok = true;
    sqlTable* journal = page.base ? page.base->GetTable("Resultat_Journal") : nullptr;
    if (!page.local && journal && page.base->GetEngine())
    {
        sqlRecord* row = journal->GetRecord();
        row->SetNull(-1);
        // Zero is a valid explicit event here; only a negative value falls back to the base's
        // current one.
        row->SetLongByName("Code_evenement", event >= 0 ? event : EventCode(page));
        row->SetByName("Code_coureur", code);
        row->SetByName("Identite", identity);
        row->SetByName("Type_action", type);
        // UNow keeps the milliseconds that Now would drop.
        row->SetDateTimeByName("Date_action", wxDateTime::UNow());
        row->SetByName("Utilisateur", page.profile);
        ok = page.base->GetEngine()->TableInsert(journal, -1, sqlEngine::kWriteSkipNull);
    }
    advMessage::SafeAddLine(page.sink, type + " Coureur " + code + " - " + identity + " ok ...", 0);
    return ok;
}
} // namespace myConcurrentChecks
