/*
 * Carries registrations from the window's list into one event of a target database. Transfert
 * settles which engine and "Resultat" table receive the rows, asks for the event number and a
 * confirmation, then reads the event's state from the target. Each selected row is copied into the
 * target table's current record, given the new event number and flushed, all inside one
 * transaction. Journal rows and the final message come after that transaction, because only its
 * end decides which rows count as stored.
 */
#include "myConcurrentTransfer.h"

#include <memory>

#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myConcurrentTransfer
{
namespace
{
namespace cc = myConcurrentChecks;
using myConcurrentList::Outcome;

// The literals are UTF-8; converting them explicitly keeps the accents right whatever the current
// locale is.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

const char* const kCaptionInscription = "Information Inscription";

// The target event's registration state: -1 when the event is missing
// (or cannot be read), else its Etat_inscription (null: 0).
int EventState(sqlEngine& engine, int event)
{
    std::unique_ptr<sqlTable> found(
        engine.SelectTable(wxString::Format("Select Etat_inscription From Evenement Where Code = %d", event)));
    // A failed select and an absent event give the same -1, so Transfert reports both as an event
    // that does not exist.
    if (!found || found->GetNbRows() == 0)
        return -1;
    return found->GetCellInt(0, 0, 0);
}

// The Info of the target event's first race (empty when none).
wxString FirstRaceInfo(sqlEngine& engine, int event)
{
    std::unique_ptr<sqlTable> races(engine.SelectTable(
        wxString::Format("Select Info From Epreuve Where Code_evenement = %d Order By Code_epreuve", event)));
    return races && races->GetNbRows() > 0 ? races->GetCell(0, 0) : wxString();
}

wxString NotConnected(Target kind)
{
    return kind == Target::WebQRX ? U("Vous devez être connecté sur le WEB Q.R.X. !")
                                  : U("Vous devez être connecté sur le WEB K.V.B. !");
}

// Decides three things in Transfert: whether a login is required, whether a closed event refuses
// the rows, and whether journal rows are written.
bool IsWeb(Target kind)
{
    return kind == Target::WebQRX || kind == Target::WebKVB;
}

// The ski-school rule: a login that is not the instructors' union, into a
// race that is neither private nor open, gives every row its first centre.
void SetCentres(myBase& source, const myConcurrentRules::Access& login, const wxString& info, sqlTable& shown,
                const std::vector<int>& rows)
{
    // Leaving early keeps the Centre and Equipe the rows already have. The comparisons are exact,
    // capitals included.
    if (login.group == "VKTRN" || info == "PRIVE" || info == "VARKA")
        return;
    std::vector<wxString> centres = myConcurrentRules::SplitAccess(login.access);
    if (centres.empty() || centres.front().empty())
        return;
    const wxString name = source.GetNomQrx(centres.front());
    for (int row : rows)
    {
        // Written into the shown list itself, from where the later CopyRowToRecord takes them, so
        // this must run before the rows are copied. With the access list "12, 15" every selected
        // row gets centre "12".
        shown.SetCellByName("Centre", row, centres.front());
        shown.SetCellByName("Equipe", row, name);
    }
}
} // namespace

bool MayRegisterKVB(const myConcurrentRules::Access& login, const wxString& committee, const wxString& club)
{
    if (login.group == "KVB")
        return true;
    if (login.group == "CR")
    {
        // SplitAccess keeps empty parts, so a list such as "AB,,CD" has one; without the test for
        // empty it would match a competitor who has no committee.
        for (const wxString& entry : myConcurrentRules::SplitAccess(login.access))
            if (!entry.empty() && entry == committee)
                return true;
        return false;
    }
    return login.group == "CLUB" && myConcurrentRules::HasClub(login.clubs, committee, club);
}

wxString Question(Target kind, int count, int event)
{
    const char* direction = "";
    switch (kind)
    {
    case Target::Event: direction = " concurrents sélectionnés vers la course "; break;
    case Target::Local: direction = " concurrents sélectionnés de la base Web vers la course locale "; break;
    case Target::WebQRX: direction = " concurrents sélectionnés vers la Base WEB Q.R.X. dans la course "; break;
    case Target::WebKVB: direction = " concurrents sélectionnés vers la Base WEB K.V.B. dans la course "; break;
    }
    // For 3 rows, Target::Event and event 120 the text is "Confirmation du Transfert des 3
    // concurrents sélectionnés vers la course 120 ?".
    return wxString::Format("Confirmation du Transfert des %d", count) + U(direction) +
           wxString::Format("%d ?", event);
}

wxString Summary(const Report& report)
{
    wxString text = advString::FromInt(report.stored) + U(" Concurrent(s) Transféré(s)!");
    if (!report.failed.empty())
    {
        // Appears only when a code failed. With 2 stored and the codes A1 and B2 failed, the
        // second line reads "Non transféré(s) : A1, B2".
        text += U("\nNon transféré(s) : ");
        for (size_t i = 0; i < report.failed.size(); ++i)
            text += (i ? ", " : "") + report.failed[i];
    }
    return text;
}

Outcome Transfert(cc::Page& page, Target kind, myBase* target, const myConcurrentRules::Access& login,
                  sqlTable& shown, const std::vector<int>& rows, wxWindow* parent, Report* report)
{
    Report own;
    Report& done = report ? *report : own;
    // Cleared first, so a report used for an earlier transfer does not bring its old codes along;
    // `own` stands in when the caller wants no report.
    done = Report();
    if (!page.base)
        return Outcome::Nothing;
    if (IsWeb(kind) && (!target || !target->GetEngine() || login.profile.empty()))
    {
        advPrompt::Box(NotConnected(kind), "Erreur");
        return Outcome::Refused;
    }
    // A local transfer needs a second database with an engine. Anything else is a caller's
    // mistake, hence an assertion and not a message to the user.
    if (kind == Target::Local && !advTools::Assert(target && target != page.base && target->GetEngine()))
        return Outcome::Nothing;
    // Whatever target the caller passed is replaced here: this kind stays in the window's own
    // database.
    if (kind == Target::Event)
        target = page.base;
    sqlEngine* engine = target ? target->GetEngine() : nullptr;
    sqlTable* resultat = target ? target->GetTable("Resultat") : nullptr;
    if (!engine || !resultat)
        return Outcome::Nothing;

    long event = 1;
    const bool local = kind == Target::Local;
    if (!advPrompt::Get().NumberEntry(parent, local ? U("Numéro Course Locale") : U("Numéro de l'Evénement"),
                                      local ? U("Saisir le Numéro de la course locale")
                                            : U("Saisir le Numéro de l'Evénement"),
                                      event, 1, 99999))
        return Outcome::Cancelled;
    // Row numbers outside the list are dropped before counting, so the confirmation names the
    // number of rows that will really be tried.
    std::vector<int> selected;
    for (int row : rows)
        if (row >= 0 && row < shown.GetNbRows())
            selected.push_back(row);
    if (selected.empty())
    {
        advPrompt::Box(U("Aucun Concurrent sélectionné !"), kCaptionInscription);
        return Outcome::Nothing;
    }
    if (advPrompt::Box(Question(kind, static_cast<int>(selected.size()), static_cast<int>(event)), "Confirmation",
                       wxYES_NO | wxICON_QUESTION) != wxYES)
        return Outcome::Cancelled;

    // The target event must be there, and open on a web database.
    const int state = EventState(*engine, static_cast<int>(event));
    if (state < 0)
    {
        advPrompt::Box(wxString::Format(U("L'Evénement %ld n'existe pas ! Transfert Impossible !"), event),
                       kCaptionInscription);
        return Outcome::Refused;
    }
    // Bit 0 of the state means closed: 3 (binary 11) refuses the rows, 2 (binary 10) lets them
    // through. Events of the other two kinds are not tested.
    if (IsWeb(kind) && (state & 1))
    {
        advPrompt::Box(U("La compétition est Fermée ! Ajout Impossible !"), kCaptionInscription);
        return Outcome::Refused;
    }
    // Done only after the checks on the event, so a refused transfer leaves the shown rows
    // unchanged.
    if (kind == Target::WebQRX)
        SetCentres(*page.base, login, FirstRaceInfo(*engine, static_cast<int>(event)), shown, selected);

    // The journal of a web database: its rows carry the target event.
    cc::Page journal = page;
    // Changed on a copy, so the window's page keeps its own base and profile.
    journal.base = target;
    journal.local = !IsWeb(kind);
    journal.profile = login.profile;

    // The rows pass through the target's record, which is the window's
    // current registration when the target is its own database: it is given
    // back afterwards.
    sqlRecord* record = resultat->GetRecord();
    // Declared outside the transaction's block, so the record is given back only on leaving the
    // function, after the journal rows are written.
    const myConcurrentList::KeptRecord kept(*record);
    std::vector<int> stored;
    {
        myBaseTransaction transaction(*engine);
        if (!transaction.IsOpen())
            return Outcome::Failed;
        for (int row : selected)
        {
            const wxString code = shown.GetCellByName("Code_coureur", row);
            // Rows outside the login's rights are passed over and enter neither list, so the final
            // message does not count or name them.
            if (kind == Target::WebKVB &&
                !MayRegisterKVB(login, shown.GetCellByName("Comite", row), shown.GetCellByName("Club", row)))
                continue;
            shown.CopyRowToRecord(row, record);
            // Must follow the copy, which could otherwise put the source event's number back into
            // the record.
            record->SetLongByName("Code_evenement", static_cast<int32_t>(event));
            // A refused row does not stop the loop: its code is noted and the remaining rows still
            // go into the same transaction.
            if (engine->TableFlush(resultat, -1, 0))
                stored.push_back(row);
            else
                done.failed.push_back(code);
        }
        if (!transaction.End(true))
        {
            // Nothing of it is kept.
            for (int row : stored)
                done.failed.push_back(shown.GetCellByName("Code_coureur", row));
            // Emptying the list also keeps the loop below from journalling registrations that were
            // not kept.
            stored.clear();
        }
    }
    done.stored = static_cast<int>(stored.size());
    if (IsWeb(kind))
        for (int row : stored)
            cc::AddJournal(journal, shown.GetCellByName("Code_coureur", row),
                           shown.GetCellByName("Nom", row) + " " + shown.GetCellByName("Prenom", row), cc::kCreation,
                           static_cast<int>(event));
    advPrompt::Box(Summary(done), "Information Transfert", wxOK | wxICON_INFORMATION);
    // One refused row is enough for Failed, even when others were stored; the report tells them
    // apart.
    return done.failed.empty() ? Outcome::Done : Outcome::Failed;
}
} // namespace myConcurrentTransfer
