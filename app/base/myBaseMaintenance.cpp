// Work on whole events and on the rows of competitors: deleting an event
// with every row of it, purging the calendar's temporary events, deleting
// competitors, resetting run rows, duplicating an event, copying a table's
// rows under another event code, and loading every table of an event so it
// can move to another database.
//
// The per-event tables come from the schema read from the database (every
// table with a Code_evenement column), so that a table added by an upgrade
// is deleted, copied and moved with the others. Each operation of several
// statements is one transaction: it is done whole or not at all.
#include <algorithm>
#include <set>
#include <vector>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The tables of a competitor's rows in an event. Resultat_Chrono holds
// passages by bib, and the officials, the journal and the logs are not
// the competitor's results: they stay.
const char* const kCompetitorTables[] = {
    "Resultat",        "Resultat_Adresse",  "Resultat_Manche", "Resultat_Inter",  "Resultat_Saut",
    "Resultat_Qualif", "Resultat_Notation", "Resultat_Duel",   "Resultat_Equipe", "Resultat_Parallele",
};

// The codes one delete statement binds.
constexpr size_t kCodesPerStatement = 500;

// The results copied with an event, in their order.
const char* const kResultTables[] = {
    "Resultat",      "Resultat_Manche",    "Resultat_Saut", "Resultat_Notation", "Resultat_Equipe",  "Resultat_Chrono",
    "Depart_Chrono", "Resultat_Parallele", "Resultat_Duel", "Resultat_Inter",    "Resultat_Adresse", "Resultat_Qualif",
};

// The race and settings tables copied with an event, after its races.
const char* const kSettingsTables[] = {
    "Epreuve_Alpine",      "Epreuve_Alpine_Manche",      "Epreuve_Alpine_Manche_Ouvreur",
    "Epreuve_Nordique",    "Evenement_Officiel",         "Evenement_Contact",
    "Evenement_Parametre", "Evenement_Inscription",      "Epreuve_Intervenant_Fonction",
    "Evenement_Transfert", "Evenement_TicketCourse",     "Epreuve_Transfert",
    "Evenement_Challenge", "EpreuveEvenement_Challenge", "Evenement_Matrice",
};

// The in-memory result tables a ranking empties after use.
const char* const kMemoryResultTables[] = {"Resultat",      "Resultat_Manche", "Resultat_Inter",
                                           "Resultat_Saut", "Resultat_Chrono", "Resultat_Adresse"};

// The transfer password's column: never copied, never shown.
const char* const kPassword = "Mot_de_passe";

// The new race code of an old one; 0 when the race is not copied.
int NewRace(const std::vector<std::pair<int, int>>& races, int old)
{
    // Scans the pairs in order, so the first match wins. The list holds each old code at most
    // once, because CopyEvenement removes repeated race codes before it builds the pairs.
    for (const auto& [from, to] : races)
        if (from == old)
            return to;
    return 0;
}

// Keeps the rows of the copied races (renumbered) and those of no race.
void KeepRaces(sqlTable& table, const std::vector<std::pair<int, int>>& races)
{
    // An empty list means the whole event is copied with its race codes unchanged, and a table
    // without a Code_epreuve column has nothing to renumber. In both cases the rows stay as
    // loaded.
    const int column = table.GetIndexColumn("Code_epreuve");
    if (races.empty() || column < 0)
        return;
    // Goes from the last row up, because RemoveRowAt shifts the rows below the removed one:
    // counting upward would skip the row that takes its place.
    for (int row = table.GetNbRows() - 1; row >= 0; --row)
    {
        // A null, zero or negative race code marks a row of the event itself, which goes with the
        // copy whatever races were chosen.
        if (table.IsCellNull(column, row) || table.GetCellInt(column, row) <= 0)
            continue;
        // With races 2 and 5 copied as 1 and 2, a row of race 5 becomes race 2, and a row of race
        // 3 gets 0 here and is removed.
        const int race = NewRace(races, table.GetCellInt(column, row));
        if (race > 0)
            table.SetCellInt(column, row, race);
        else
            table.RemoveRowAt(row);
    }
}
} // namespace

// ---------------------------------------------------------------- writing a prepared table

bool myBase::WriteRows(sqlTable* rows, bool replace, const char* operation)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    // Nothing to write counts as success, so an event with an empty settings table can still be
    // copied.
    if (rows->GetNbRows() == 0)
        return true;
    // One auto-numbered column is enough to rule out ReplaceAll for the whole table, even when the
    // caller asked to replace.
    bool generated = false;
    for (int c = 0; c < rows->GetNbColumns(); ++c)
        generated = generated || rows->GetColumn(c)->IsAutoIncrement();
    // A failed statement would be reported with its values: not one that
    // holds a password.
    const bool secret = rows->GetIndexColumn(kPassword) >= 0;
    // The caller's reporting mode is kept, so that it can be put back after the write whether that
    // succeeds or fails.
    const bool reporting = m_engine->IsReportErrors();
    if (secret)
        m_engine->SetReportErrors(false);
    // An auto-numbered key is the database's: such rows are inserted under
    // new numbers, never written over another event's rows.
    const bool ok = replace && !generated ? m_engine->ReplaceAll(rows) : m_engine->InsertAll(rows);
    m_engine->SetReportErrors(reporting);
    // Stands in for the engine's own report, silenced above. It names the operation and the table
    // but none of the values.
    if (!ok && secret)
        m_engine->ErrorLine(wxString(operation) + L" : écriture de la table " + rows->GetName() + " impossible");
    return ok;
}

// ---------------------------------------------------------------- deleting events

bool myBase::DeleteEvenementsWhere(const wxString& condition)
{
    // The condition is the tail of a comparison, used behind two column names: "= 12" gives
    // "Code_evenement = 12" in the per-event tables and "Code = 12" in Evenement.
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    // Epreuve is held back and added last, so that the rows naming a race go before the race
    // itself, and the row in Evenement goes after them all.
    std::vector<wxString> tables;
    for (const sqlTable* table : GetEventTables())
        if (table->GetName() != "Epreuve")
            tables.push_back(table->GetName());
    if (IsDatabaseTable("Epreuve"))
        tables.push_back("Epreuve");

    // The table list is complete before the transaction opens; from here on only the deletes run.
    myBaseTransaction transaction(*m_engine);
    bool ok = transaction.IsOpen();
    // Without a transaction to undo them (the web database), every
    // statement is still sent: as much of the event goes as can.
    const bool whole = transaction.CanUndo();
    // Query stands before "&& ok" on purpose: the other way round, one failure would keep the
    // later statements from being sent when there is no undo. With an undo, the loop condition
    // stops at the first failure. In both cases one failure leaves ok false to the end.
    for (size_t t = 0; t < tables.size() && (ok || !whole); ++t)
        ok = m_engine->Query("Delete From " + tables[t] + " Where Code_evenement " + condition) && ok;
    ok = (ok || !whole) && m_engine->Query("Delete From Evenement Where Code " + condition) && ok;
    return transaction.End(ok);
}

// Takes the event out of each per-event table as well as Evenement. A code that no row carries
// deletes nothing and is not an error in itself.
bool myBase::DeleteEvenement(int code)
{
    return DeleteEvenementsWhere("= " + advString::FromInt(code));
}

// Temporary events are recognised by a negative code alone. Code 0 is not matched.
bool myBase::PurgeEvenementNegatif()
{
    return DeleteEvenementsWhere("< 0");
}

// Finds the event through its transfer key within one calendar, then deletes it whole. The key is
// looked up either among the races (Fichier_transfert) or among the events (Codex), and the
// event's code is read from the column that holds it in that table. False also means that no such
// event was found.
bool myBase::DeleteEvenementTransfert(const wxString& key, const wxString& calendar, bool byTransferFile)
{
    const wxString table = byTransferFile ? "Epreuve" : "Evenement";
    const char* column = byTransferFile ? "Code_evenement" : "Code";
    myBaseWhere where;
    where.Text(byTransferFile ? "Fichier_transfert" : "Codex", key).Text("Code_calendrier", calendar);
    if (!ReadRow(table, where.Str(), RowMode::Record))
        return false;
    const sqlRecord* record = GetRecord(table);
    // A null code names no event, so nothing is deleted rather than passing a default number on to
    // DeleteEvenement.
    if (!record || record->IsNullByName(column))
        return false;
    return DeleteEvenement(record->GetIntByName(column));
}

// ---------------------------------------------------------------- competitors' rows

bool myBase::DeleteCoureursTable(const wxString& table, const std::vector<wxString>& competitors, int event)
{
    // The statement is built with the name held by the table object, not with the caller's text,
    // and only once that name is known to be a table of the database.
    const sqlTable* own = GetTable(table);
    if (!advTools::Assert(own != nullptr && IsDatabaseTable(own->GetName()) && m_engine != nullptr))
        return false;
    // The web database binds nothing: its codes go as literals. Elsewhere
    // they are bound, kCodesPerStatement at a time (below every engine's
    // limit of bound values in one statement).
    const bool bound = m_engine->GetKind() != sqlEngineCURL;
    const wxString head = "Delete From " + own->GetName() + wxString::Format(" Where Code_evenement = %d", event) +
                          " And Code_coureur In (";
    bool ok = true;
    // 1200 competitors make three statements, of 500, 500 and 200 codes. An empty list sends none
    // and returns true. A failed batch ends the loop, but the batches before it have already run:
    // undoing them is up to the caller's transaction, as in DeleteCoureursResultat.
    for (size_t first = 0; ok && first < competitors.size(); first += kCodesPerStatement)
    {
        const size_t count = std::min(kCodesPerStatement, competitors.size() - first);
        // Grows to "?,?,?" when the codes are bound, or to the quoted codes themselves when they
        // are not. In the bound case values receives one entry per question mark, in the same
        // order.
        wxString list;
        std::vector<sqlChar> values;
        values.reserve(count);
        for (size_t i = first; i < first + count; ++i)
        {
            list += (list.empty() ? "" : ",") + (bound ? wxString("?") : sqlChar::Quote(competitors[i]));
            if (bound)
                values.emplace_back(sqlTypeText, competitors[i]);
        }
        if (!bound)
        {
            ok = m_engine->Query(head + list + ")");
            continue;
        }
        // The addresses are taken only once values is full: adding to the vector later could move
        // its elements and leave these pointers dangling. Both vectors live until QueryBound
        // returns.
        std::vector<const sqlData*> pointers;
        pointers.reserve(values.size());
        for (const sqlChar& value : values)
            pointers.push_back(&value);
        ok = m_engine->QueryBound(head + list + ")", pointers.data(), pointers.size());
    }
    return ok;
}

// Empties one table for one event, whoever the rows belong to. It opens no transaction of its own,
// so DeleteResultatEvenement can call it for several tables inside one.
bool myBase::DeleteTableEvenement(const wxString& table, int event)
{
    const sqlTable* own = GetTable(table);
    if (!advTools::Assert(own != nullptr && IsDatabaseTable(own->GetName()) && m_engine != nullptr))
        return false;
    return m_engine->Query("Delete From " + own->GetName() + myBaseWhere().Int("Code_evenement", event).Str());
}

// Removes the given competitors from each table of kCompetitorTables that the database has. An
// empty list returns true before any transaction is opened.
bool myBase::DeleteCoureursResultat(const std::vector<wxString>& competitors, int event)
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    if (competitors.empty())
        return true;
    myBaseTransaction transaction(*m_engine);
    bool ok = transaction.IsOpen();
    // Without a transaction to undo them (the web database), every table is
    // still asked, and the tables that refused are counted and said.
    const bool whole = transaction.CanUndo();
    int failed = 0;
    // The tests run from left to right, so a table the database lacks is passed over without
    // counting as a failure, and the delete is sent only when the first two tests hold.
    for (const char* table : kCompetitorTables)
        if ((ok || !whole) && IsDatabaseTable(table) && !DeleteCoureursTable(table, competitors, event))
        {
            ok = false;
            ++failed;
        }
    // Said only when nothing can be undone, since some tables may then have lost their rows while
    // others kept them. The total is the length of the list, ten, including tables this database
    // may not have.
    if (!whole && failed > 0)
        m_engine->ErrorLine(wxString::Format(L"myBase::DeleteCoureursResultat : %d table(s) sur %zu en échec", failed,
                                             std::size(kCompetitorTables)));
    return transaction.End(ok);
}

// Works on the same tables as DeleteCoureursResultat but for the whole event, with one statement
// per table and no list of codes. The event, its races and its settings stay.
bool myBase::DeleteResultatEvenement(int event)
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    myBaseTransaction transaction(*m_engine);
    bool ok = transaction.IsOpen();
    for (const char* table : kCompetitorTables)
        if (ok && IsDatabaseTable(table))
            ok = DeleteTableEvenement(table, event);
    return transaction.End(ok);
}

// ---------------------------------------------------------------- rows of a run, a competitor, a passage

bool myBase::DeleteResultatInter(int event, int run, int inter, const wxString& competitor)
{
    // A station that does not write reports success, so its callers carry on as if the rows had
    // been deleted.
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query("Delete From Resultat_Inter" + myBaseWhere()
                                                              .Int("Code_evenement", event)
                                                              .IntAbove0("Code_manche", run)
                                                              .IntAbove0("Code_inter", inter)
                                                              .TextNotEmpty("Code_coureur", competitor)
                                                              .Str());
}

// Removes the run rows themselves. To empty only the times and keep the rows, use
// ClearResultatManche.
bool myBase::DeleteResultatManche(int event, int run, const wxString& competitor)
{
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query("Delete From Resultat_Manche" + myBaseWhere()
                                                               .Int("Code_evenement", event)
                                                               .IntAbove0("Code_manche", run)
                                                               .TextNotEmpty("Code_coureur", competitor)
                                                               .Str());
}

// Sets three columns to NULL and leaves the rows in place, so the other columns of Resultat_Manche
// keep their values for the recomputation.
bool myBase::ClearResultatManche(int event, int run, const wxString& competitor)
{
    // The recomputation clears the run's times, then writes them again:
    // a read-only station, which writes nothing again, clears nothing.
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query("Update Resultat_Manche Set Tps_chrono = NULL, Tps = NULL, Penalite = NULL" +
                           myBaseWhere()
                               .Int("Code_evenement", event)
                               .IntAbove0("Code_manche", run)
                               .TextNotEmpty("Code_coureur", competitor)
                               .Str());
}

bool myBase::DeleteResultatSaut(int event, int run, const wxString& competitor)
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query("Delete From Resultat_Saut" + myBaseWhere()
                                                             .Int("Code_evenement", event)
                                                             .IntAbove0("Code_manche", run)
                                                             .TextNotEmpty("Code_coureur", competitor)
                                                             .Str());
}

// Touches Resultat only: the competitor's rows in the run, intermediate and other tables stay.
// DeleteCoureursResultat is the one that clears those too.
bool myBase::DeleteResultatCoureur(int event, const wxString& competitor)
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query("Delete From Resultat" +
                           myBaseWhere().Int("Code_evenement", event).TextNotEmpty("Code_coureur", competitor).Str());
}

// Deletes a timing passage by its Id, with the event and the run both required to match, so an Id
// met under another run is left alone.
bool myBase::DeleteResultatChronoId(int event, int run, int id)
{
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    return m_engine->Query("Delete From Resultat_Chrono" +
                           myBaseWhere().Int("Code_evenement", event).Int("Code_manche", run).Int("Id", id).Str());
}

// ---------------------------------------------------------------- copying

bool myBase::CopyTableRows(const wxString& name, int from, int to, const std::vector<std::pair<int, int>>& races)
{
    // The copy is a single "Insert Into ... Select" carried out by the database, so the rows never
    // pass through the in-memory table, which serves only for its list of columns. Rows already
    // stored under the target code are not removed first.
    const sqlTable* table = GetTable(name);
    if (!advTools::Assert(table != nullptr && IsDatabaseTable(table->GetName()) &&
                          table->GetIndexColumn("Code_evenement") >= 0 && m_engine != nullptr))
        return false;
    // Stays at -1 when the whole event is copied or the table has no race column; no column index
    // equals it, so the renumbering below is then skipped.
    const int raceColumn = races.empty() ? -1 : table->GetIndexColumn("Code_epreuve");
    wxString columns;
    wxString values;
    for (int c = 0; c < table->GetNbColumns(); ++c)
    {
        const sqlField* field = table->GetColumn(c);
        // An auto-numbered key gets a new number.
        if (field->IsAutoIncrement())
            continue;
        // Column names cannot be bound as values and go into the statement as text, so one that is
        // not a plain identifier ends the copy before anything is sent.
        const wxString column = field->GetName();
        if (!advTools::Assert(sqlEngine::IsSafeIdentifier(column)))
            return false;
        // By default a column is selected as it is; only the event code and, for chosen races, the
        // race code are replaced.
        wxString value = column;
        if (column == "Code_evenement")
            value = advString::FromInt(to);
        else if (c == raceColumn)
        {
            // Pairs 2 to 1 and 5 to 2 give "Case Code_epreuve When 2 Then 1 When 5 Then 2 Else
            // Code_epreuve End". Each row is compared by its old code, so a race just turned into
            // 2 is not renumbered again. The Else keeps null, zero and negative codes as they are.
            value = "Case Code_epreuve";
            for (const auto& [old, renumbered] : races)
                value += " When " + advString::FromInt(old) + " Then " + advString::FromInt(renumbered);
            value += " Else Code_epreuve End";
        }
        columns += (columns.empty() ? "" : ", ") + column;
        values += (values.empty() ? "" : ", ") + value;
    }
    myBaseWhere where;
    where.Int("Code_evenement", from);
    if (!races.empty())
    {
        std::vector<int> old;
        for (const auto& race : races)
            old.push_back(race.first);
        // The null test has to be written out, because in SQL a null is never matched by In or by
        // a comparison, and rows tied to no race would be lost.
        const wxString copied =
            "(Code_epreuve Is Null Or Code_epreuve <= 0 Or Code_epreuve In (" + myBaseIntList(old) + "))";
        if (raceColumn >= 0)
            where.Add(copied);
        // A competitor's rows follow the competitor: those of the copied
        // races and of no race.
        else if (table->GetIndexColumn("Code_coureur") >= 0 && table->GetName() != "Resultat" &&
                 IsDatabaseTable("Resultat"))
            where.Add("Code_coureur In (Select Code_coureur From Resultat" +
                      myBaseWhere().Int("Code_evenement", from).Add(copied).Str() + ")");
    }
    return m_engine->Query("Insert Into " + table->GetName() + " (" + columns + ") Select " + values + " From " +
                           table->GetName() + where.Str());
}

// The empty list of races means no filter and no renumbering: the event's rows are copied with
// their race codes unchanged.
bool myBase::CopyTableEvenement(const wxString& table, int from, int to)
{
    return CopyTableRows(table, from, to, {});
}

// Copies results between two events inside one transaction and stops at the first table that
// fails. Tables the database lacks are passed over.
bool myBase::CopyResultatEvenement(int from, int to)
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    myBaseTransaction transaction(*m_engine);
    bool ok = transaction.IsOpen();
    for (const char* table : kResultTables)
        if (ok && IsDatabaseTable(table))
            ok = CopyTableEvenement(table, from, to);
    return transaction.End(ok);
}

// Reads the races from text such as "3, 5" and hands them to the overload below. A blank text
// gives an empty list, which means the whole event. Returns the new event's code, or -1.
int myBase::CopyEvenement(int source, int target, bool copyResults, const wxString& races, bool toActiveSeason)
{
    std::vector<int> codes;
    if (!races.Strip(wxString::both).empty())
        for (wxString part : wxSplit(races, ','))
        {
            part.Trim(true).Trim(false);
            long code = 0;
            // Race codes only: anything else never reaches a statement.
            if (part.empty() || !advString::IsInteger(part, false) || !part.ToLong(&code) || code > INT32_MAX)
            {
                if (m_engine)
                    m_engine->ErrorLine(L"myBase::CopyEvenement : liste d'épreuves incorrecte");
                // One wrong part refuses the whole request, before anything is written: "3,,5"
                // fails on its empty part.
                return -1;
            }
            codes.push_back(static_cast<int>(code));
        }
    return CopyEvenement(source, target, copyResults, codes, toActiveSeason);
}

// Writes the event first, to learn its code, then its races, their settings and, if asked, the
// results, in one transaction. A target of 1 or more is the code to use; otherwise the database
// gives one. An empty list copies each race under its own code, while chosen races are renumbered
// from 1. The in-memory Evenement, Epreuve and settings tables are reloaded and changed on the
// way.
int myBase::CopyEvenement(int source, int target, bool copyResults, const std::vector<int>& races, bool toActiveSeason)
{
    sqlTable* events = GetTable("Evenement");
    sqlTable* raceTable = GetTable("Epreuve");
    if (!advTools::Assert(events != nullptr && raceTable != nullptr && m_engine != nullptr))
        return -1;
    // Sorting brings repeats together so that unique can drop them: 5, 2, 5 becomes 2, 5.
    std::vector<int> chosen = races;
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    LoadEvenement(source);
    if (events->GetNbRows() == 0)
    {
        m_engine->ErrorLine(wxString::Format(L"myBase::CopyEvenement : la compétition %d n'existe pas", source));
        return -1;
    }
    sqlRecord* record = events->GetRecord();
    events->CopyRowToRecord(0);
    // With no target the code is set to null, and kWriteSkipNull leaves it out of the insert, so
    // that the database numbers the new event.
    if (target >= 1)
        record->SetLongByName("Code", target);
    else
        record->SetNullByName("Code");
    // The copy keeps the code of the event it was made from.
    record->SetLongByName("Code_local", source);
    if (toActiveSeason)
        record->SetByName("Code_saison", m_saison);

    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return -1;
    // Code is normally numbered by the database, so writing a chosen value needs this switch. It
    // is on for this one insert only, and goes off again even if the insert failed.
    if (target >= 1)
        m_engine->SetIdentityInsert(events, true);
    const bool inserted = m_engine->TableInsert(events, -1, sqlEngine::kWriteSkipNull);
    if (target >= 1)
        m_engine->SetIdentityInsert(events, false);
    // The generated number is read before any other insert, which could replace it. A value of
    // zero or less counts as a failure, so no row is written under such a code.
    const int code = !inserted ? -1 : target >= 1 ? target : m_engine->LastInsertId();
    bool ok = inserted && code > 0;
    if (ok)
        record->SetLongByName("Code", code);

    // The races, then the race and settings tables of those races.
    std::vector<std::pair<int, int>> renumbered;
    if (ok)
    {
        if (chosen.empty())
            LoadEpreuve(source, -1);
        else
            LoadRows(raceTable,
                     "Select * From Epreuve" +
                         myBaseWhere()
                             .Int("Code_evenement", source)
                             .Add("Code_epreuve In (" + myBaseIntList(chosen) + ")")
                             .Str() +
                         " Order By Code_epreuve",
                     true);
        // Runs before the rows are changed below, so ImportReferenceSaison receives each race with
        // its source season and old code. The race is put in a separate record, leaving the
        // table's own one alone.
        for (int row = 0; row < raceTable->GetNbRows() && ok && toActiveSeason; ++row)
        {
            sqlRecord race(*raceTable->GetRecord());
            raceTable->CopyRowToRecord(row, &race);
            ok = ImportReferenceSaison(race);
        }
        for (int row = 0; row < raceTable->GetNbRows(); ++row)
        {
            if (!chosen.empty())
            {
                // The old code has to be noted before the next line overwrites it. New codes
                // follow the loaded rows, sorted by old code: races 2 and 5 become 1 and 2, and a
                // chosen code with no race in the source leaves no gap.
                renumbered.emplace_back(raceTable->GetCellIntByName("Code_epreuve", row), row + 1);
                raceTable->SetCellIntByName("Code_epreuve", row, row + 1);
            }
            raceTable->SetCellIntByName("Code_evenement", row, code);
            // The copied races do not take over the Codex or the calendar date of their source.
            raceTable->SetCellNullByName("Codex", row);
            raceTable->SetCellNullByName("Date_calendrier", row);
            if (toActiveSeason)
                raceTable->SetCellByName("Code_saison", row, m_saison);
        }
        ok = ok && WriteRows(raceTable, false, "myBase::CopyEvenement");
    }
    // These tables go through memory, unlike the results, because rows are dropped or renumbered
    // by KeepRaces and the password column is emptied before the insert.
    for (const char* name : kSettingsTables)
    {
        if (!ok || !IsDatabaseTable(name))
            continue;
        // Loaded under the source event; the loop below puts the new code on each row, and nothing
        // changes in the source's stored rows. A table that does not load is passed over without
        // failing the copy.
        sqlTable* table = LoadTableEpreuve(name, source, -1);
        if (!table)
            continue;
        KeepRaces(*table, renumbered);
        const int password = table->GetIndexColumn(kPassword);
        for (int row = 0; row < table->GetNbRows(); ++row)
        {
            table->SetCellIntByName("Code_evenement", row, code);
            if (password >= 0)
                table->SetCellNull(password, row);
        }
        ok = WriteRows(table, false, "myBase::CopyEvenement");
    }
    // Reads the source's rows straight from the database and applies the same renumbering as the
    // settings, so results and races agree on the new codes.
    for (const char* name : kResultTables)
        if (ok && copyResults && IsDatabaseTable(name))
            ok = CopyTableRows(name, source, code, renumbered);

    // The code is returned only once the transaction has ended well; a failure at that last step
    // makes the copy fail too.
    if (transaction.End(ok))
        return code;
    // Nothing of the copy stays; an event that already had the target
    // code is not touched.
    if (inserted && code > 0 && !transaction.CanUndo())
        DeleteEvenement(code);
    return -1;
}

// ---------------------------------------------------------------- in-memory tables

void myBase::ClearTablesResultat()
{
    // Empties memory only: nothing is deleted in the database. The row maps go first, as they
    // refer to rows about to disappear.
    for (const char* name : kMemoryResultTables)
        if (sqlTable* table = GetTable(name))
        {
            table->RemoveAllRowMaps();
            table->RemoveAllRows();
        }
}

// Loads the event, its races and runs with their own loaders, then the remaining per-event tables
// with the general one, and last the reference tables, which are chosen from the values just
// loaded. That order matters: the reference part reads the first rows of Evenement, Epreuve and
// Epreuve_Alpine_Manche.
void myBase::LoadEvenementComplet(int event)
{
    std::set<wxString> loaded;
    // Notes the name of a table already loaded, so that the general loop further down does not
    // load it a second time and lose the rows CompleteRuns added. A null table is ignored.
    const auto done = [&loaded](const sqlTable* table) {
        if (table)
            loaded.insert(table->GetName());
        return table;
    };
    done(LoadEvenement(event));
    sqlTable* races = LoadEpreuve(event, -1);
    done(races);
    // An event without race names no reference rows of an earlier one.
    if (races && races->GetNbRows() == 0)
        races->GetRecord()->SetNull(-1, true);
    done(LoadEpreuveAlpine(event, -1));
    sqlTable* runs = LoadEpreuveAlpineManche(event, -1, -1);
    done(runs);
    // Needs both the races and the runs in memory, and comes before the first run is read for its
    // slope.
    CompleteRuns(event);
    done(LoadEpreuveAlpineMancheOuvreur(event, -1, -1));
    done(LoadEpreuveNordique(event, -1));
    done(LoadEpreuveTransfert(event));
    if (IsDatabaseTable("Evenement_Officiel"))
        done(LoadTableEpreuveManche("Evenement_Officiel", event, -1));
    done(LoadResultat(event));
    done(LoadResultatSaut(event, -1));
    // Every other table of the event, whatever it is: a moved event keeps
    // all of its rows, and no table keeps rows of an event loaded before.
    for (const sqlTable* table : GetEventTables())
        if (!loaded.count(table->GetName()))
            LoadTableEpreuve(table->GetName(), event, -1);

    // Without an event row the activity, entity and season are empty texts, and the lookups below
    // still run with them.
    const sqlTable* events = GetTable("Evenement");
    const bool hasEvent = events && events->GetNbRows() > 0;
    const wxString activity = hasEvent ? events->GetCellByName("Code_activite", 0) : wxString();
    const wxString entity = hasEvent ? events->GetCellByName("Code_entite", 0) : wxString();
    const wxString season = hasEvent ? events->GetCellByName("Code_saison", 0) : wxString();
    const bool hasRace = races && races->GetNbRows() > 0;
    // The first race speaks for the event: with several races of different disciplines, only the
    // first one's reference rows are loaded here.
    const auto race = [&](const char* column) { return hasRace ? races->GetCellByName(column, 0) : wxString(); };

    LoadDiscipline(activity, entity, season, race("Code_discipline"), true);
    // Emptied first, so that rows left by an event loaded earlier do not stay beside those of this
    // one.
    for (const char* name : {"Regroupement", "Niveau"})
        if (sqlTable* table = GetTable(name))
            table->RemoveAllRows();
    GetRegroupement(activity, entity, season, race("Code_regroupement"), true);
    GetNiveau(activity, entity, season, race("Code_niveau"), true);
    // Only an alpine event with at least one run has its slope loaded, the one of the first run
    // row. Otherwise the record is set to null, so that the slope of an earlier event does not
    // remain.
    if (activity == "ALP" && runs && runs->GetNbRows() > 0)
        LoadPiste(runs->GetCellIntByName("Code_piste", 0, 0), "ALP");
    else if (sqlRecord* slope = GetRecord("Pistes"))
        slope->SetNull(-1, true);
    GetGrilleCategorie(activity, entity, season, race("Code_grille_categorie"), true);
    LoadCategorie(activity, entity, season, race("Code_grille_categorie"));
    // Takes the activity and entity of the first race, not those of the event used by the lookups
    // above.
    SetBaseFormatChrono(race("Code_activite"), race("Code_entite"), race("Code_discipline"));
}

// Makes sure that each loaded race has a row in memory for each run it counts, then fills missing
// course data from run 1. It writes nothing to the database.
void myBase::CompleteRuns(int event)
{
    const sqlTable* races = GetTable("Epreuve");
    sqlTable* runs = GetTable("Epreuve_Alpine_Manche");
    if (!races || !runs || runs->GetIndexColumn("Code_manche") < 0)
        return;
    // The default of -1 keeps a row with an empty race or run code from matching a real one. The
    // search is repeated after rows are added, so it sees them as well.
    const auto find = [runs](int race, int run) {
        for (int row = 0; row < runs->GetNbRows(); ++row)
            if (runs->GetCellIntByName("Code_epreuve", row, -1) == race &&
                runs->GetCellIntByName("Code_manche", row, -1) == run)
                return row;
        return -1;
    };
    // A separate empty record serves as the model for added rows, so the table's current record
    // keeps its values.
    sqlRecord blank(*runs->GetRecord(), true);
    blank.SetNull(-1, true);
    for (int r = 0; r < races->GetNbRows(); ++r)
    {
        const int race = races->GetCellIntByName("Code_epreuve", r, 1);
        // A missing, zero or negative number of runs counts as one, so each race ends up with at
        // least run 1.
        const int count = std::max(
            1, races->IsCellNullByName("Nombre_de_manche", r) ? 1 : races->GetCellIntByName("Nombre_de_manche", r, 1));
        // The runs the race counts, each with its row; rows stored beyond
        // them stay.
        for (int run = 1; run <= count; ++run)
            if (find(race, run) < 0)
            {
                // A race of 3 runs with only run 1 stored gets rows for runs 2 and 3. Event, race
                // and run are filled in at once, since find recognises a row by its race and run
                // codes.
                const int row = runs->AddRow(&blank);
                runs->SetCellIntByName("Code_evenement", row, event);
                runs->SetCellIntByName("Code_epreuve", row, race);
                runs->SetCellIntByName("Code_manche", row, run);
            }
        // Cannot be -1: count is at least 1, so the loop above has found or added run 1. The same
        // holds for each later run looked up below.
        const int first = find(race, 1);
        for (int run = 2; run <= count; ++run)
        {
            const int row = find(race, run);
            // Fills gaps only: if run 1 has a Longueur of 450 and run 2 has none, run 2 takes 450,
            // while a value of its own is kept. When run 1 has no value either, the cell stays
            // null.
            for (const char* column : {"Longueur", "Altitude_Depart", "Altitude_Arrivee"})
                if (runs->GetIndexColumn(column) >= 0 && runs->IsCellNullByName(column, row) &&
                    !runs->IsCellNullByName(column, first))
                    runs->SetCellIntByName(column, row, runs->GetCellIntByName(column, first));
        }
    }
}
