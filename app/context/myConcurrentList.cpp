/*
 * Carries out the edits a user makes in the registration list and works out what the list's window
 * displays. Storing, deleting and changing a column share one shape: find the base's tables, check
 * or ask, write to the database in one go, then touch the rows in memory once the write has
 * succeeded. The record of Resultat is shared state, because the rights are checked on it;
 * deletion and column change load candidate rows into it and restore it through KeptRecord. The
 * menu, banner and tool functions turn a struct of facts into a description and change nothing.
 */
#include "myConcurrentList.h"

#include <algorithm>
#include <set>

#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlRow.h"
#include "sqlTable.h"

namespace myConcurrentList
{
namespace
{
namespace cc = myConcurrentChecks;

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

wxString Identity(const sqlTable& table, int row)
{
    return table.GetCellByName("Nom", row) + " " + table.GetCellByName("Prenom", row);
}

int EventCode(const myBase& base)
{
    // The cast is there because the base is received const; the record is read and not modified.
    // Without an Evenement record the event is 0.
    const sqlRecord* event = const_cast<myBase&>(base).GetRecord("Evenement");
    return event ? event->GetIntByName("Code", 0) : 0;
}

// The rows whose code is among the codes, removed from the last in one pass
// (the column found once: a deletion may name thousands of codes).
void RemoveRowsOfCodes(sqlTable& table, const std::set<wxString>& codes)
{
    const int column = table.GetIndexColumn("Code_coureur");
    if (column < 0)
        return;
    // Going down from the last row keeps the indexes still to visit valid. With rows 2 and 5 to
    // remove, taking 5 first leaves 2 where it was; taking 2 first would have moved 5 to 4.
    for (int row = table.GetNbRows() - 1; row >= 0; --row)
        if (codes.count(table.GetCell(column, row)) > 0)
            table.RemoveRowAt(row);
}

// The rows of the codes out of the shown list when it is a view (which
// holds the table's row objects without owning them), then out of the
// table.
void RemoveCodes(sqlTable& shown, sqlTable& table, const std::set<wxString>& codes)
{
    // When the list is the table itself, the single pass below is enough. A view has to drop its
    // rows first, while the row objects still exist in the table.
    if (&shown != &table)
        RemoveRowsOfCodes(shown, codes);
    RemoveRowsOfCodes(table, codes);
}
} // namespace

// ---------------------------------------------------------------- the current registration

void ClearRecord(myBase& base)
{
    sqlRecord* record = base.GetRecord("Resultat");
    if (!record)
        return;
    // The code is copied out before the record is emptied, since its origin is put back at the
    // end: "FIS12345" leaves "FIS", whereas a code of one or two characters leaves the field null.
    const wxString code = record->GetStringByName("Code_coureur");
    record->SetNull(-1);
    if (sqlRecord* address = base.GetRecord("Resultat_Adresse"))
        address->SetNull(-1);
    if (code.length() > 2)
        record->SetByName("Code_coureur", code.Left(3));
}

// ---------------------------------------------------------------- storing

Outcome SaveConcurrent(cc::Page& page, sqlTable& shown, int row)
{
    myBase* base = page.base;
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    sqlRecord* record = resultat ? resultat->GetRecord() : nullptr;
    // The row index counts in the shown list, which may be a filtered view, and not in Resultat.
    // The values to store come from the record.
    if (!engine || !record || row < 0 || row >= shown.GetNbRows())
        return Outcome::Nothing;
    // The checks come before anything is written: a login without the right
    // renames nothing.
    if (!cc::CheckCreationFields(page) || !cc::CheckRights(page, cc::kModification))
        return Outcome::Refused;
    // The list's row still holds the code the registration is stored under, while the record holds
    // the one just edited. Comparing the two tells whether a rename is needed.
    const wxString oldCode = shown.GetCellByName("Code_coureur", row);
    const wxString newCode = record->GetStringByName("Code_coureur");
    const int event = EventCode(*base);
    record->SetLongByName("Code_evenement", event);
    sqlTable* adresses = base->GetTable("Resultat_Adresse");
    {
        myBaseTransaction transaction(*engine);
        if (!transaction.IsOpen())
            return Outcome::Failed;
        // The rename comes before the update because the record already carries the new code, so
        // the update has to find the registration under it. Returning from here leaves the scope
        // without reaching End, so nothing is committed.
        if (oldCode != newCode && !base->ChangeCodeCoureur(oldCode, newCode, event, page.sink))
            return Outcome::Refused;
        // Row -1 stands for the table's current record instead of one of its rows; the address
        // below is written the same way.
        bool ok = engine->TableUpdate(resultat, -1, 0);
        if (ok && adresses)
        {
            sqlRecord* address = adresses->GetRecord();
            // Both keys are set from the registration, so the address follows a renamed competitor
            // whatever keys its record held before.
            address->SetLongByName("Code_evenement", event);
            address->SetByName("Code_coureur", newCode);
            ok = engine->TableFlush(adresses, -1, sqlEngine::kWriteSkipNull);
        }
        // End receives the result of the writes and gives its own: a commit that fails is reported
        // just like an update that failed.
        if (!transaction.End(ok))
        {
            advMessage::SafeAddLineError(page.sink, "Modification du Coureur " + oldCode + " impossible !");
            return Outcome::Failed;
        }
    }
    // Done after the commit, so a failure leaves the list untouched. The copy also has to precede
    // the journal line, because Identity reads the name from this row and must find the edited
    // one.
    shown.CopyRecordToRow(row, record);
    cc::AddJournal(page, newCode, Identity(shown, row), cc::kModification);
    return Outcome::Done;
}

// ---------------------------------------------------------------- deleting

wxString DeleteQuestion(int count)
{
    if (count == 1)
        return U("Confirmation suppression du concurrent sélectionné  ? ");
    return wxString::Format("Confirmation de la suppression des %d ", count) + U("concurrents sélectionnées ? ");
}

Outcome DeleteConcurrents(cc::Page& page, sqlTable& shown, const std::vector<int>& rows,
                          std::vector<wxString>* deleted)
{
    myBase* base = page.base;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    sqlRecord* record = resultat ? resultat->GetRecord() : nullptr;
    std::vector<int> selected;
    // Indexes outside the list are dropped; if none is left, the user is not asked anything.
    for (int row : rows)
        if (row >= 0 && row < shown.GetNbRows())
            selected.push_back(row);
    if (!record || selected.empty())
        return Outcome::Nothing;
    std::sort(selected.begin(), selected.end());
    // Unique removes neighbouring duplicates, hence the sort before it. Rows 4, 2, 4 become 2, 4,
    // and the question then speaks of 2 registrations instead of 3.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    if (advPrompt::Box(DeleteQuestion(static_cast<int>(selected.size())), "Confirmation",
                       wxYES_NO | wxICON_INFORMATION) != wxYES)
        return Outcome::Cancelled;

    // The loop below loads one candidate after another into the record. From here on, each way out
    // gives the registration the user was looking at back to it.
    KeptRecord kept(*record);
    // The race-ticket rule is the event's: asked once, before any row.
    const bool ticket = std::any_of(selected.begin(), selected.end(), [&shown](int row) {
        return shown.GetCellByName("Code_coureur", row).StartsWith("TIC");
    });
    if (ticket && !cc::CheckTicketCourseDeletion(page))
        return Outcome::Refused;
    std::vector<wxString> codes;
    std::vector<wxString> identities;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    {
        shown.CopyRowToRecord(*it, record);
        if (!cc::CheckRights(page, cc::kDeletion))
            continue;
        // A row refused by the rights is left out and the others go on: of 3 selected rows with 1
        // refused, 2 are deleted. Code and name are kept now, because the journal is written after
        // the deletion.
        codes.push_back(shown.GetCellByName("Code_coureur", *it));
        identities.push_back(Identity(shown, *it));
    }
    if (codes.empty())
        return Outcome::Refused;
    // The accepted codes go in a single call. When it fails, neither the journal nor the rows in
    // memory have been touched yet.
    if (!base->DeleteCoureursResultat(codes, EventCode(*base)))
    {
        advPrompt::Box(U("La suppression a échoué : aucun concurrent n'a été supprimé."), "Erreur",
                       wxOK | wxICON_ERROR);
        return Outcome::Failed;
    }
    for (size_t i = 0; i < codes.size(); ++i)
        cc::AddJournal(page, codes[i], identities[i], cc::kDeletion);
    // Memory is cleaned by code and not by the selected indexes, since the list, the registrations
    // and the addresses do not number their rows alike.
    const std::set<wxString> gone(codes.begin(), codes.end());
    RemoveCodes(shown, *resultat, gone);
    if (sqlTable* adresses = base->GetTable("Resultat_Adresse"))
        RemoveRowsOfCodes(*adresses, gone);
    // Filled on success alone; with another outcome the caller's vector stays as it was.
    if (deleted)
        *deleted = codes;
    return Outcome::Done;
}

// ---------------------------------------------------------------- one column

const std::vector<Colonne>& Colonnes()
{
    // Labels hold UTF-8 bytes and go through U() for display; the second member is the column's
    // name in the table. The menu and ChangeColonne both rely on this list, so an entry added here
    // is offered and becomes writable at once.
    static const std::vector<Colonne> colonnes = {
        {"Sexe", "Sexe"},     {"Catégorie", "Categ"}, {"Point", "Point"},       {"Equipe", "Equipe"},
        {"Groupe", "Groupe"}, {"Critère", "Critere"}, {"Centre", "Centre"},     {"Moniteur", "Moniteur"},
        {"Niveau", "Niveau"},
    };
    return colonnes;
}

Outcome ChangeColonne(cc::Page& page, sqlTable& shown, const std::vector<int>& rows, const wxString& column,
                      wxWindow* parent)
{
    const std::vector<Colonne>& colonnes = Colonnes();
    if (!advTools::Assert(std::any_of(colonnes.begin(), colonnes.end(),
                                      [&column](const Colonne& c) { return column == c.column; })))
        return Outcome::Nothing;
    myBase* base = page.base;
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    sqlTable* resultat = base ? base->GetTable("Resultat") : nullptr;
    sqlRecord* record = resultat ? resultat->GetRecord() : nullptr;
    const int columnIndex = shown.GetIndexColumn(column);
    // The column is needed on both sides: in the record, from which the database is updated, and
    // in the list, whose cells are refreshed afterwards.
    if (!engine || !record || columnIndex < 0 || record->GetIndex(column) < 0)
        return Outcome::Nothing;
    wxString answer;
    // The test for an empty answer comes before the trim. An answer of "" therefore cancels, while
    // blanks pass, are trimmed to nothing and set the column to null.
    if (!advPrompt::Get().TextEntry(parent, "Changement Colonne " + column, column, answer) || answer.empty())
        return Outcome::Cancelled;
    answer.Trim(true).Trim(false);

    KeptRecord kept(*record);
    std::vector<int> accepted;
    bool ok = true;
    {
        myBaseTransaction transaction(*engine);
        ok = transaction.IsOpen();
        // The first failed statement ends the loop, and End(ok) then gives up the earlier rows as
        // well. A row refused by the rights is no failure: it is skipped and the next one is
        // tried.
        for (size_t i = 0; ok && i < rows.size(); ++i)
        {
            const int row = rows[i];
            if (row < 0 || row >= shown.GetNbRows())
                continue;
            shown.CopyRowToRecord(row, record);
            if (!cc::CheckRights(page, cc::kModification))
                continue;
            if (answer.empty())
                record->SetNullByName(column);
            else
                record->SetByName(column, answer);
            // The whole row was loaded for the rights check, but just this column is sent to the
            // database.
            ok = engine->TableUpdateColumns(resultat, -1, column);
            accepted.push_back(row);
        }
        ok = transaction.End(ok);
    }
    if (!ok)
    {
        advMessage::SafeAddLineError(page.sink, "Changement Colonne " + column + U(" : rien n'a été modifié."));
        return Outcome::Failed;
    }
    for (int row : accepted)
    {
        if (answer.empty())
            shown.SetCellNull(columnIndex, row);
        else
            shown.SetCellByName(column, row, answer);
    }
    // Refused also covers a selection whose indexes were all outside the list: no row was written,
    // though nothing failed.
    return accepted.empty() ? Outcome::Refused : Outcome::Done;
}

// ---------------------------------------------------------------- context menu

std::vector<MenuEntry> ContextMenu(const MenuFacts& facts)
{
    const bool selection = facts.selected > 0;
    // On a web database whose registrations are closed nothing is written.
    const bool writable = facts.local || !facts.closed;
    std::vector<MenuEntry> menu;
    auto item = [&menu](Command command, const wxString& label, const char* image, bool shown, bool enabled,
                        const wxString& help = wxString()) {
        MenuEntry entry;
        entry.command = command;
        entry.label = label;
        entry.help = help.empty() ? label : help;
        entry.image = image;
        entry.shown = shown;
        entry.enabled = enabled;
        menu.push_back(entry);
        // The pointer is good until the next entry is added, as the vector may then move its
        // contents. Submenus are therefore filled right after their parent entry is created.
        return &menu.back();
    };
    auto separator = [&menu](bool shown = true) {
        MenuEntry entry;
        entry.shown = shown;
        menu.push_back(entry);
    };
    // Reading entries ask for a selection at most, writing entries also for `writable`. On a
    // closed web database with 3 rows selected, this one is greyed while the licence check stays
    // enabled.
    item(Command::Supprimer, "Supprimer", "16x16_remove.png", true, selection && writable);
    item(Command::Rechargement, "Rechargement des Concurrents", "16x16_refresh.png", true, true);
    separator();
    item(Command::PointsOpen, U("Mise à jour des points Open à partir du site ") + facts.clubHost,
         "16x16_synchro.png", facts.qrx, selection && writable,
         U("Mise à Jour des points OPEN à partir du site ") + facts.clubHost);
    item(Command::Palmares, U("Palmarès ClubQRX "), "16x16_ranking.png", facts.qrx, selection,
         U("Visualisation du Palmarès sur le site ") + facts.clubHost);
    separator(facts.qrx);
    item(Command::VerifLicences, U("Vérification des Licences KVB en ligne"), "16x16_kvb.png", true, selection);
    item(Command::VerifIdentite, U("Vérification Nom, Prénom, Sexe, Année de Naissance à partir du Code"),
         "16x16_warning.png", true, selection);
    item(Command::MajIdentite, U("Mise à jour Nom, Prénom, Sexe, Année de Naissance à partir du Code"),
         "16x16_update.png", true, selection && writable);
    separator();
    item(Command::Transfert, "Transfert des Concurrents", "16x16_transfert.png", facts.local, selection);
    item(Command::TransfertWebQRX, "Transfert des Concurrents vers le Web Q.R.X.", "16x16_transfert.png",
         facts.local && facts.qrx, selection);
    item(Command::TransfertWebKVB, "Transfert des Concurrents vers le Web K.V.B.", "16x16_transfert.png",
         facts.local && !facts.qrx, selection);
    item(Command::TransfertWebVersLocal, "Transfert des Concurrents du Web vers une course locale",
         "16x16_transfert.png", !facts.local, selection && writable);
    item(Command::JournalGlobal, "Journal Inscription Global", "16x16_info.png", !facts.local, true);
    item(Command::JournalIndividuel, "Journal Inscription Individuel", "16x16_find.png", !facts.local, true);
    separator(selection);
    MenuEntry* colonne = item(Command::Colonne, "Modification Colonne", "16x16_update.png", selection, writable);
    for (const Colonne& c : Colonnes())
    {
        MenuEntry entry;
        entry.command = Command::ColonneItem;
        entry.label = entry.help = U(c.label);
        entry.column = c.column;
        entry.enabled = writable;
        colonne->submenu.push_back(entry);
    }
    separator();
    item(Command::CollageSpecial, U("Collage Spécial"), "16x16_paste.png", true, writable);
    separator();
    MenuEntry* critere =
        item(Command::Critere, U("Transformation de la  Colonne Critère"), "16x16_calc.png", true, writable);
    const std::pair<Command, const char*> conversions[] = {{Command::CriterePoint, "De Point en Temps"},
                                                           {Command::CritereTemps, "De Temps en Temps"},
                                                           {Command::CritereClassement, "De Classement en Temps"}};
    for (const auto& [command, label] : conversions)
    {
        MenuEntry entry;
        entry.command = command;
        entry.label = entry.help = label;
        entry.enabled = writable;
        critere->submenu.push_back(entry);
    }
    separator();
    // A placeholder without label, marking where the grid's own entries go: after the last
    // separator.
    MenuEntry grid;
    grid.command = Command::GridEntries;
    menu.push_back(grid);
    return menu;
}

// ---------------------------------------------------------------- banner and tools

wxString BannerText(const BannerFacts& facts)
{
    // With 120 registrations, 45 left by the filter and 3 selected, the text is "Total : 120 /
    // Filtre : 45 / Sélection : 3". The bib count takes precedence over the search mode, so the
    // two do not appear together.
    wxString text = wxString::Format("Total : %d", facts.total);
    if (facts.filtered >= 0)
        text += wxString::Format(" / Filtre : %d", facts.filtered);
    text += U(" / Sélection : ") + advString::FromInt(facts.selected);
    if (facts.bibBar)
        text += wxString::Format(U(" / Nb Dossards affectés = %d"), facts.bibs);
    else if (facts.qrxEntity)
        text += facts.online ? " [Recherche BRISALP en ligne]" : " [Recherche BRISALP en local]";
    return text;
}

int CountDossards(const sqlTable& resultat)
{
    const int column = resultat.GetIndexColumn("Dossard");
    int count = 0;
    // The column test sits in the loop's condition: a table without Dossard gives 0. A null bib
    // reads as 0 and is not counted.
    for (int row = 0; column >= 0 && row < resultat.GetNbRows(); ++row)
        if (resultat.GetCellInt(column, row, 0) > 0)
            ++count;
    return count;
}

ToolStates Tools(const ToolFacts& facts)
{
    // Adding and modifying exclude each other: a current registration enables modifying and
    // deleting, its absence enables adding. On the local engine the result stops there, so
    // `closed` and `administrator` count on the web alone.
    ToolStates tools;
    tools.ajouter = !facts.current;
    tools.modifier = tools.supprimer = facts.current;
    if (facts.local)
        return tools;
    tools.liste = tools.dossard = tools.edition = tools.coureur = false;
    tools.outils = facts.administrator;
    if (facts.closed)
        tools.ajouter = tools.supprimer = tools.modifier = tools.raz = false;
    return tools;
}
} // namespace myConcurrentList
