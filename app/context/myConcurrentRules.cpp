/*
 * Supplies the rules behind a competitor window: column lists and titles per activity, pick lists
 * for completion, access filtering, the registration journal, and the allocation of bib numbers.
 * Most functions are free-standing and take the base, a record or a table as argument, working on
 * the base's named in-memory tables. The Bibs methods share one event and the Resultat table.
 * Those that set individual bibs collect pairs of row and number and hand them to Write, while
 * ClearRange and Shift send one statement for a whole range. In each case the database is changed
 * first and the cells in memory follow only on success.
 */
#include "myConcurrentRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/time.h>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myCoureur.h"
#include "sqlCURL.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myConcurrentRules
{
// ---------------------------------------------------------------- grid and title

wxString GridColumns(const wxString& activity, bool webQrx)
{
    // The web flag counts only for QRX, where it puts the registration state in front of the same
    // columns; for other activities it is ignored.
    if (activity == "QRX")
    {
        const wxString columns = "Code_coureur, Dossard, Nom, Prenom, Sexe, An, Categ, Point, Niveau, Ordre_niveau, "
                                 "Equipe, Centre, Groupe, Critere, Comite, Club";
        return webQrx ? "Etat_inscription, " + columns : columns;
    }
    return "Modif_manuel, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Categ, Point, Distance, Nation, Comite, Club, "
           "Groupe, Equipe, Critere";
}

wxString LayoutKey(const wxString& activity)
{
    // An invalid activity gives an empty key, so callers can tell that there is no layout to read
    // or store.
    return myBase::IsCodeActiviteValid(activity) ? "/concurrent_" + activity : wxString();
}

wxString ReportPath(const wxString& folder, const wxString& activity)
{
    // The activity becomes part of a file name, so only a code accepted by the base gets that far.
    // With folder "x" and activity "ALP" the path ends in edition/editionALP.xml.
    if (!myBase::IsCodeActiviteValid(activity))
        return wxString();
    return wxFileName(folder + "/edition", "edition" + activity + ".xml").GetFullPath();
}

wxString Title(const sqlRecord& event, const sqlRecord& race)
{
    // Event and race fields are appended only when filled, each with its own separator, so a
    // missing one leaves no dangling dash or bracket. The activity is the exception and is
    // appended in any case.
    wxString title = L"Concurrent / Compétition ";
    const wxString code = event.GetStringByName("Code");
    if (!code.empty())
        title += L" n°" + code;
    title += " : " + event.GetStringByName("Code_activite");
    if (!event.IsNullByName("Code_entite"))
        title += "-" + event.GetStringByName("Code_entite");
    if (!race.IsNullByName("Code_discipline"))
        title += "-" + race.GetStringByName("Code_discipline");
    if (!event.IsNullByName("Code_liste"))
        title += " (Liste Support = " + event.GetStringByName("Code_liste") + ")";
    if (!event.IsNullByName("Station"))
        title += " / " + event.GetStringByName("Station");
    if (!race.IsNullByName("Date_epreuve"))
        title += " le " + race.GetStringByName("Date_epreuve");
    return title;
}

bool StoreEtatInscription(myBase& base, int event, const wxString& code, int value)
{
    sqlEngine* engine = base.GetEngine();
    if (!engine)
        return false;
    // The state is bound as text although it arrives as an integer; the array below holds pointers
    // in the order of the question marks, so both must be changed together.
    sqlChar state(sqlTypeText, advString::FromInt(value));
    sqlLong number(event);
    sqlChar competitor(sqlTypeText, code);
    const sqlData* values[] = {&state, &number, &competitor};
    return engine->QueryBound("Update Resultat Set Etat_inscription = ? Where Code_evenement = ? And Code_coureur = ?",
                              values, 3);
}

// ---------------------------------------------------------------- identity and information pages

wxString DefaultOrigine(const wxString& activity, const wxString& entity, const wxString& grid)
{
    // Only the FIS entity is refined by activity; Alpine also needs the masters grid. So FIS with
    // ALP and "FIS-MAST" gives "IMA", while FIS with ALP and another grid falls through to "FIS".
    // Any other entity, apart from ZDPL, is its own origin.
    if (entity == "ZDPL")
        return "LIC";
    if (entity == "FIS")
    {
        if (activity == "FOND")
            return "IFO";
        if (activity == "ALP" && grid == "FIS-MAST")
            return "IMA";
        if (activity == "TM")
            return "ITM";
        if (activity == "FS")
            return "IFS";
        if (activity == "SB")
            return "ISB";
    }
    return entity;
}

sqlTable* SelectBound(sqlEngine& engine, const wxString& sql, const std::vector<wxString>& texts)
{
    // Texts stand for the question marks from left to right. The result is a new table that the
    // caller must delete, and it can be null, as FillListedValues allows for.
    if (texts.empty())
        return engine.SelectTable(sql);
    // This kind of engine gets the values written into the statement as quoted literals. Only the
    // original statement is scanned, so a question mark inside a value stays as it is. A question
    // mark inside a literal of the statement itself would be taken for a placeholder, so callers
    // must not write one.
    if (engine.GetKind() == sqlEngineCURL)
    {
        wxString literal;
        size_t next = 0;
        for (const wxUniChar c : sql)
            if (c == '?' && next < texts.size())
                literal += sqlChar::Quote(texts[next++]);
            else
                literal += c;
        return engine.SelectTable(literal);
    }
    // The fields are named v0, v1 and so on, but it is their order that matches the placeholders.
    sqlRecord values;
    for (size_t i = 0; i < texts.size(); ++i)
        values.AddField(new sqlField(new sqlChar(sqlTypeText, texts[i]), wxString::Format("v%zu", i)));
    return engine.SelectTableBound(sql, values);
}

bool IsListedColumn(const wxString& column)
{
    // The comparison is exact, case included. A column added here becomes usable as raw SQL text
    // in FillListedValues, so the list must hold plain column names only.
    static const char* const columns[] = {"Distance", "Equipe", "Groupe", "Critere", "Centre", "Moniteur", "Niveau"};
    return std::any_of(std::begin(columns), std::end(columns), [&column](const char* c) { return column == c; });
}

sqlTable* FillListedValues(myBase& base, const wxString& name, const wxString& column, int width,
                           const wxString& text)
{
    const sqlRecord* event = base.GetRecord("Evenement");
    sqlEngine* engine = base.GetEngine();
    // The column becomes SQL text: only the listed names ever do.
    if (!advTools::Assert(IsListedColumn(column) && event != nullptr && engine != nullptr))
        return nullptr;
    // The table is built on first use and kept in the base under its name; later calls only refill
    // it. The column is therefore fixed by the first call, and a given name must always come with
    // the same column.
    sqlTable* table = base.GetTable(name);
    if (!table)
    {
        table = new sqlTable();
        table->SetName(name);
        table->AddColumnLong("Nb");
        table->AddColumnChar(column);
        table->SetColumnWidthByName(column, width);
        table->SetColumnAlignmentByName(column, wxALIGN_CENTER);
        table->SetVisibleColumns("Nb, " + column);
        base.AddTable(table);
    }
    // Emptied before the query, so a failed read leaves an empty list and not the values of the
    // previous search.
    table->RemoveAllRows();
    wxString sql = "Select Count(*), " + column + " From Resultat " +
                   wxString::Format("Where Code_evenement = %d ", event->GetIntByName("Code", 0));
    std::vector<wxString> texts;
    // Without a text every value of the event is counted, including a group for the null ones.
    // With a text the null group disappears, since Like is never true for null.
    if (!text.empty())
    {
        sql += "And " + column + " Like ? Escape '\\' ";
        // The leading percent sign lets the text match inside the value and not just at its start.
        // The Escape clause names the backslash as the character that makes a wildcard literal.
        texts.push_back("%" + myCoureur::LikePrefix(text));
    }
    std::unique_ptr<sqlTable> rows(SelectBound(*engine, sql + "Group By " + column, texts));
    if (rows)
        table->AddRows(rows.get());
    return table;
}

sqlTable* FillCategorieCompletion(myBase& base, const wxString& text)
{
    const sqlTable* categories = base.GetTable("Categorie_Base");
    if (!categories)
        return nullptr;
    const wxString name = "autocomplete_Categorie_Base";
    sqlTable* table = base.GetTable(name);
    // The completion table takes its structure from Categorie_Base once, then stays in the base
    // and is refilled at each call.
    if (!table)
    {
        table = new sqlTable(*categories, false, true, false, true);
        table->SetName(name);
        base.AddTable(table);
    }
    table->SetVisibleColumns("Code, Libelle, An_min, An_max, Sexe, Type, Ordre");
    table->RemoveAllRows();
    const int code = categories->GetIndexColumn("Code");
    // The match is on any part of the code and respects case; an empty text lets every category
    // through.
    for (int row = 0; row < categories->GetNbRows(); ++row)
        if (categories->GetCell(code, row).Contains(text))
            table->AddRowCopy(categories->GetRow(row));
    return table;
}

// ---------------------------------------------------------------- access

std::vector<wxString> SplitAccess(const wxString& access)
{
    // Splits on commas and trims each piece: "AB, CD" gives "AB" and "CD". An empty string gives
    // no code at all, but an empty piece is kept, so "AB," gives "AB" and an empty code.
    std::vector<wxString> codes;
    if (access.empty())
        return codes;
    wxString part;
    for (const wxUniChar c : access)
    {
        if (c == ',')
        {
            codes.push_back(part.Strip(wxString::both));
            part.clear();
        }
        else
            part += c;
    }
    // The last piece has no comma after it, so it has to be added after the loop.
    codes.push_back(part.Strip(wxString::both));
    return codes;
}

namespace
{
bool Contains(const std::vector<wxString>& codes, const wxString& code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Removes the addresses whose competitor is no longer among the rows.
void KeepAddressesOf(const sqlTable& resultat, sqlTable& adresse)
{
    // Compares by competitor code, so it must run after the rows of the registrations have been
    // removed. If either table lacks the column nothing is removed.
    const int code = resultat.GetIndexColumn("Code_coureur");
    const int addressCode = adresse.GetIndexColumn("Code_coureur");
    if (code < 0 || addressCode < 0)
        return;
    std::map<wxString, bool> kept;
    for (int row = 0; row < resultat.GetNbRows(); ++row)
        kept[resultat.GetCell(code, row)] = true;
    // Walked from the end because removing a row moves the following ones up; a forward walk would
    // skip the row after each removal.
    for (int row = adresse.GetNbRows() - 1; row >= 0; --row)
        if (kept.find(adresse.GetCell(addressCode, row)) == kept.end())
            adresse.RemoveRowAt(row);
}
} // namespace

bool HasClub(const sqlTable* clubs, const wxString& committee, const wxString& club)
{
    // Committee and short name must match on the same row, as the same club name under another
    // committee does not count. No table, or one without these columns, means no club.
    if (!clubs)
        return false;
    const int committeeColumn = clubs->GetIndexColumn("Code_comite");
    const int nameColumn = clubs->GetIndexColumn("Nom_reduit");
    if (committeeColumn < 0 || nameColumn < 0)
        return false;
    for (int row = 0; row < clubs->GetNbRows(); ++row)
        if (clubs->GetCell(committeeColumn, row) == committee && clubs->GetCell(nameColumn, row) == club)
            return true;
    return false;
}

bool HasJournalAccess(const Access& user, const sqlRecord& event)
{
    // Outside the web mode there is no restriction. Within it the test narrows by group: an empty
    // profile is refused, KVB sees everything, CR needs the event's committee among its codes, and
    // any other group needs the event's organising club among its own.
    if (!user.webKvb)
        return true;
    if (user.profile.empty())
        return false;
    if (user.group == "KVB")
        return true;
    if (user.group == "CR")
        return Contains(SplitAccess(user.access), event.GetStringByName("Code_comite"));
    return HasClub(user.clubs, event.GetStringByName("Code_comite"), event.GetStringByName("Club"));
}

int FilterByAccess(const Access& user, const sqlRecord& event, sqlTable& resultat, sqlTable* adresse)
{
    // Returns the number of registrations removed, zero when the user may see them all. The rows
    // go from the table in memory; no statement is sent here.
    if (!user.webKvb || user.group == "KVB")
        return 0;
    // Only the lowest bit of the state is tested: a state of 1 or 3 leaves the list whole, a state
    // of 0 or 2 goes on to the filter.
    if ((event.GetIntByName("Etat_inscription", 0) & 1) != 0)
        return 0;
    const wxString eventCommittee = event.GetStringByName("Code_comite");
    const int committee = resultat.GetIndexColumn("Comite");
    const int club = resultat.GetIndexColumn("Club");
    if (!advTools::Assert(committee >= 0 && club >= 0))
        return 0;
    const int before = resultat.GetNbRows();
    if (user.group == "CR")
    {
        // A user whose codes include the event's own committee sees the full list. The test comes
        // before "EQ" is added, so that extra code keeps matching rows visible but does not by
        // itself open the whole event.
        std::vector<wxString> codes = SplitAccess(user.access);
        if (Contains(codes, eventCommittee))
            return 0;
        codes.push_back("EQ");
        for (int row = resultat.GetNbRows() - 1; row >= 0; --row)
            if (!Contains(codes, resultat.GetCell(committee, row)))
                resultat.RemoveRowAt(row);
    }
    else
    {
        // Same logic at club level: the organising club sees everyone, another club only its own
        // competitors.
        if (HasClub(user.clubs, eventCommittee, event.GetStringByName("Club")))
            return 0;
        for (int row = resultat.GetNbRows() - 1; row >= 0; --row)
            if (!HasClub(user.clubs, resultat.GetCell(committee, row), resultat.GetCell(club, row)))
                resultat.RemoveRowAt(row);
    }
    // Done last, because the addresses are kept according to the registrations that remain.
    if (adresse)
        KeepAddressesOf(resultat, *adresse);
    return before - resultat.GetNbRows();
}

// ---------------------------------------------------------------- journal

sqlTable* LoadJournal(myBase& base, int event, const wxString& code)
{
    sqlTable* journal = base.GetTable("Resultat_Journal");
    sqlEngine* engine = base.GetEngine();
    // Without the journal table the answer is null; without an engine the table comes back with
    // the content it already had.
    if (!journal || !engine)
        return journal;
    journal->RemoveAllRows();
    sqlRecord values;
    values.AddField(new sqlField(new sqlLong(event), "event"));
    wxString sql = "Select * From Resultat_Journal Where Code_evenement = ?";
    // An empty code asks for the journal of the whole event. The value is added right after the
    // event number because the placeholders are filled in that order.
    if (!code.empty())
    {
        values.AddField(new sqlField(new sqlChar(sqlTypeText, code), "code"));
        sql += " And Code_coureur = ?";
    }
    sql += " Order By Date_action Desc";
    const std::unique_ptr<sqlTable> rows(engine->SelectTableBound(sql, values));
    if (rows)
        journal->AddRows(rows.get(), true);
    return journal;
}

wxString JournalText(const sqlTable& journal, const wxString& nom, const wxString& prenom)
{
    wxString text = "JOURNAL INSCRIPTION : " + nom + " " + prenom + "\n";
    for (int row = 0; row < journal.GetNbRows(); ++row)
        text += journal.GetCellByName("Type_action", row) + " par " + journal.GetCellByName("Utilisateur", row) +
                " Le " + journal.GetCellByName("Date_action", row) + "\n";
    return text;
}

// ---------------------------------------------------------------- network

wxString PingAddress(const wxString& clubSite)
{
    // An empty site stays empty, so no address is built from the path alone.
    return clubSite.empty() ? wxString() : clubSite + "/resultat/echange/ping.php";
}

bool PingQRXWeb(const wxString& address, long limitMs)
{
    return myBase::PingQRXWeb(address, limitMs);
}

// ---------------------------------------------------------------- scenarios

std::vector<wxString> ListScenarios(const wxString& folder)
{
    std::vector<wxString> files;
    wxDir dir(folder);
    if (!wxDir::Exists(folder) || !dir.IsOpened())
        return files;
    wxString name;
    // Hidden files are included in the search, and each name is checked again to be an existing
    // file.
    for (bool more = dir.GetFirst(&name, "dossard_*.lua", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        if (wxFileName::FileExists(folder + "/" + name))
            files.push_back(name);
    // Sorting comes before the cut: the order in which a directory is read is not defined, so
    // cutting first could keep a different set from one call to the next.
    std::sort(files.begin(), files.end());
    if (files.size() > static_cast<size_t>(kMaxScenarios))
        files.resize(kMaxScenarios);
    return files;
}

// ---------------------------------------------------------------- bibs

bool ParseDossard(const wxString& text, int& value)
{
    // Accepts a whole number from 0 to 999999 with blanks around it: " 42 " gives 42, while "4a",
    // "-1" and an empty text are refused. The output is left untouched on refusal.
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    long number = 0;
    if (trimmed.empty() || !trimmed.ToLong(&number) || number < 0 || number > 999999)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool ParseDossardRange(const wxString& start, const wxString& end, int& first, int& last, wxString& message)
{
    // The start may already be stored when the end is refused, so both outputs count only when the
    // answer is true. Equal bounds are accepted and describe a single bib.
    if (!ParseDossard(start, first) || !ParseDossard(end, last))
    {
        message = L"Le dossard doit être un nombre entier !";
        return false;
    }
    if (first > last)
    {
        message = L"Le premier dossard est supérieur au dernier !";
        return false;
    }
    return true;
}

int MaxDossard(const sqlTable& table)
{
    const int column = table.GetIndexColumn("Dossard");
    // Starting from zero means that a table with no bib answers 0, so the maximum plus one is 1
    // for a first allocation.
    int best = 0;
    for (int row = 0; row < table.GetNbRows(); ++row)
        if (!table.IsCellNull(column, row))
            best = std::max(best, table.GetCellInt(column, row));
    return best;
}

std::vector<std::pair<int, int>> DuplicateBibs(const sqlTable& table)
{
    const int column = table.GetIndexColumn("Dossard");
    std::map<int, int> counts;
    // Null and zero both mean no bib and are left out, otherwise every competitor without a number
    // would be reported as a duplicate.
    for (int row = 0; row < table.GetNbRows(); ++row)
        if (!table.IsCellNull(column, row) && table.GetCellInt(column, row) > 0)
            ++counts[table.GetCellInt(column, row)];
    std::vector<std::pair<int, int>> out;
    // The map is ordered, so the pairs come out by ascending bib. Bibs 7, 3, 7, 0, 0, 7 give the
    // single pair (7, 3): bib 7, held three times.
    for (const auto& [bib, count] : counts)
        if (count > 1)
            out.emplace_back(bib, count);
    return out;
}

int CountUnsavedBibs(const sqlTable& table)
{
    int count = 0;
    // Counts rows by their state and not by comparing values with the database; Save sets the
    // states to 0 once its write has succeeded.
    for (int row = 0; row < table.GetNbRows(); ++row)
        if (table.GetRowState(row) == 3)
            ++count;
    return count;
}

// The shown table may be null, in which case List falls back to Resultat. When given, it decides
// which rows a draw covers and in what order, while the writes still go to Resultat.
Bibs::Bibs(myBase& base, int event, sqlTable* shown) : m_base(base), m_event(event), m_shown(shown)
{
}

sqlTable* Bibs::Competitors() const
{
    // Looked up by name at each call and not kept, so a table replaced in the base is picked up.
    return m_base.GetTable("Resultat");
}

sqlTable* Bibs::List() const
{
    return m_shown ? m_shown : Competitors();
}

void Bibs::Reload()
{
    // A reload function, when one is set, takes the place of the plain read of the event into
    // Resultat.
    if (m_reload)
        m_reload();
    else if (sqlTable* table = Competitors())
        m_base.LoadResultatInto(table, m_event);
}

// Each pair holds a row number of Resultat, not of the shown list, and the bib to give it; zero or
// less clears the bib. All pairs are stored in one transaction or the call fails. After a failure
// the table has been read again, so row numbers collected earlier must not be reused.
bool Bibs::Write(const std::vector<std::pair<int, int>>& rowBibs)
{
    sqlTable* table = Competitors();
    sqlEngine* engine = m_base.GetEngine();
    if (!advTools::Assert(table != nullptr && engine != nullptr))
        return false;
    const int code = table->GetIndexColumn("Code_coureur");
    const int bibColumn = table->GetIndexColumn("Dossard");
    if (!advTools::Assert(code >= 0 && bibColumn >= 0))
        return false;
    bool ok = true;
    {
        myBaseTransaction transaction(*engine);
        // If the transaction did not open, the loop below does not run and the call ends as a
        // failure.
        ok = transaction.IsOpen();
        const bool bound = engine->GetKind() != sqlEngineCURL;
        sqlLong bib;
        sqlLong event(m_event);
        sqlChar competitor(sqlTypeText, wxString());
        // The array keeps pointers to the three values, so changing them in the loop is enough to
        // rebind the next statement.
        const sqlData* values[] = {&bib, &event, &competitor};
        for (size_t i = 0; ok && i < rowBibs.size(); ++i)
        {
            const auto& [row, value] = rowBibs[i];
            if (bound)
            {
                if (value > 0)
                    bib.SetLong(value);
                else
                    bib.SetNull();
                competitor.SetString(table->GetCell(code, row));
                ok = engine->QueryBound("Update Resultat Set Dossard = ? Where Code_evenement = ? And Code_coureur = ?",
                                        values, 3);
            }
            else
                ok = engine->Query(
                    "Update Resultat Set Dossard = " + (value > 0 ? advString::FromInt(value) : wxString("Null")) +
                    wxString::Format(" Where Code_evenement = %d And Code_coureur = ", m_event) +
                    sqlChar::Quote(table->GetCell(code, row)));
        }
        // The result of closing the transaction replaces the flag, so a failed commit counts as a
        // failure even when every update succeeded.
        ok = transaction.End(ok);
    }
    if (!ok)
    {
        Reload();
        return false;
    }
    // The cells are changed only now that the transaction has ended well, so the table never shows
    // bibs that were not stored.
    for (const auto& [row, value] : rowBibs)
    {
        if (value > 0)
            table->SetCellInt(bibColumn, row, value);
        else
            table->SetCellNull(bibColumn, row);
    }
    return true;
}

bool Bibs::ClearRange(int start, int end)
{
    sqlTable* table = Competitors();
    sqlEngine* engine = m_base.GetEngine();
    if (start > end || !advTools::Assert(table != nullptr && engine != nullptr))
        return false;
    // Both bounds are included. Reserve and Rang are cleared along with the bib, and the loop
    // below must clear the same three columns under the same condition to keep memory in step.
    if (!engine->Query(wxString::Format("Update Resultat Set Dossard = Null, Reserve = Null, Rang = Null Where "
                                        "Code_evenement = %d And Dossard >= %d And Dossard <= %d",
                                        m_event, start, end)))
        return false;
    const int bib = table->GetIndexColumn("Dossard");
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        if (table->IsCellNull(bib, row))
            continue;
        const int value = table->GetCellInt(bib, row);
        if (value < start || value > end)
            continue;
        for (const char* column : {"Dossard", "Reserve", "Rang"})
            table->SetCellNullByName(column, row);
    }
    return true;
}

Bibs::ShiftResult Bibs::Shift(int listRow, int delta)
{
    // Moves the selected bib and all higher ones by one. With bibs 4, 5 and 8, moving up from 5
    // gives 4, 6 and 9; moving down from 8 gives 4, 5 and 7. The row comes from the shown list,
    // but the change covers the entire event, including competitors the list leaves out.
    sqlTable* table = Competitors();
    sqlTable* list = List();
    sqlEngine* engine = m_base.GetEngine();
    if (!advTools::Assert(table != nullptr && engine != nullptr && (delta == 1 || delta == -1)))
        return ShiftResult::Failed;
    if (listRow < 0 || listRow >= list->GetNbRows())
        return ShiftResult::NoSelection;
    if (list->IsCellNullByName("Dossard", listRow))
        return ShiftResult::EmptyBib;
    const int from = list->GetCellIntByName("Dossard", listRow);
    const int bib = table->GetIndexColumn("Dossard");
    if (delta < 0)
    {
        // Moving down needs a free number just below, and bib 1 has none since the result would be
        // 0. With bibs 4 and 5, moving down from 5 is refused because 4 is taken. Moving up needs
        // no such test, as everything above moves too.
        if (from == 1)
            return ShiftResult::Refused;
        for (int row = 0; row < table->GetNbRows(); ++row)
            if (!table->IsCellNull(bib, row) && table->GetCellInt(bib, row) == from + delta)
                return ShiftResult::Refused;
    }
    if (!engine->Query(wxString::Format("Update Resultat Set Dossard = Dossard %s Where Code_evenement = %d And "
                                        "Dossard >= %d",
                                        delta > 0 ? "+1" : "-1", m_event, from)))
        return ShiftResult::Failed;
    // Repeats in memory what the statement did, with the same lower bound read before the change;
    // using the already changed cell as bound would select other rows.
    for (int row = 0; row < table->GetNbRows(); ++row)
        if (!table->IsCellNull(bib, row) && table->GetCellInt(bib, row) >= from)
            table->SetCellInt(bib, row, table->GetCellInt(bib, row) + delta);
    return ShiftResult::Done;
}

bool Bibs::RemoveShifts()
{
    sqlTable* table = Competitors();
    if (!advTools::Assert(table != nullptr))
        return false;
    // Sorting first is what keeps the competitors in their present order, and the row numbers
    // collected below are valid only for this order. Bibs 3, 5, 5 and 9 become 1, 2, 3 and 4, so
    // duplicates are separated as well; rows without a bib stay without one.
    table->OrderBy("Dossard Asc");
    const int bib = table->GetIndexColumn("Dossard");
    std::vector<std::pair<int, int>> changes;
    int k = 0;
    for (int row = 0; row < table->GetNbRows(); ++row)
        if (!table->IsCellNull(bib, row))
            changes.emplace_back(row, ++k);
    return Write(changes);
}

bool Bibs::Save()
{
    sqlTable* table = Competitors();
    if (!advTools::Assert(table != nullptr))
        return false;
    const int bib = table->GetIndexColumn("Dossard");
    std::vector<std::pair<int, int>> changes;
    // Every row is written, changed or not. A null bib is passed as 0, which Write turns back into
    // null.
    for (int row = 0; row < table->GetNbRows(); ++row)
        changes.emplace_back(row, table->IsCellNull(bib, row) ? 0 : table->GetCellInt(bib, row));
    if (!Write(changes))
        return false;
    // The rows are marked as unchanged only after a successful write.
    table->SetRowsState(0);
    return true;
}

bool Bibs::DrawRandom(int first, const std::function<int(int)>& pick)
{
    sqlTable* table = Competitors();
    sqlTable* list = List();
    if (!advTools::Assert(table != nullptr))
        return false;
    std::vector<int> candidates;
    // Null reads as 0 here, so both count as having no bib. The row number is translated from the
    // list to Resultat, because the two tables may be sorted or filtered differently.
    for (int row = 0; row < list->GetNbRows(); ++row)
        if (list->GetCellIntByName("Dossard", row, 0) == 0)
            candidates.push_back(table->GetRowIndex(list->GetRow(row)));
    // The pool holds offsets from the first bib, one per candidate, so the numbers given out are
    // consecutive and each is used once.
    std::vector<int> pool(candidates.size());
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i] = static_cast<int>(i);
    // Seeded from the clock only for the built-in generator; a supplied pick function receives the
    // number of offsets left and must answer a position from 0 up to one less.
    if (!pick)
        std::srand(static_cast<unsigned>(wxGetUTCTimeMillis().GetLo()));
    std::vector<std::pair<int, int>> changes;
    for (const int row : candidates)
    {
        const int left = static_cast<int>(pool.size());
        int d = pick ? pick(left) : std::rand() % left;
        if (!advTools::Assert(d >= 0 && d < left))
            d = 0;
        changes.emplace_back(row, first + pool[static_cast<size_t>(d)]);
        // Removing the drawn offset prevents a second use. With three candidates, a first bib of
        // 10 and picks 1, 1, 0, the pool goes from {0, 1, 2} to {0, 2} to {0}, which gives bibs
        // 11, 12 and 10.
        pool.erase(pool.begin() + d);
    }
    return Write(changes);
}

bool Bibs::DrawOrdered(int first, bool byPoints, std::vector<wxString>* ties)
{
    sqlTable* table = Competitors();
    sqlTable* list = List();
    if (!advTools::Assert(table != nullptr))
        return false;
    // The sort applies to the shown list itself, so its display order changes too. Without points
    // the list is numbered in the order it already has.
    if (byPoints)
        list->OrderBy("Point ASC");
    const int point = list->GetIndexColumn("Point");
    std::vector<std::pair<int, int>> changes;
    std::vector<wxString> messages;
    int b = first;
    const int rows = list->GetNbRows();
    for (int i = 0; i < rows; ++i)
    {
        // Skipped rows use up no number: rows that already have a bib, and when drawing by points
        // those without points, leave the sequence unbroken.
        if (list->GetCellIntByName("Dossard", i, 0) > 0)
            continue;
        if (byPoints && list->IsCellNull(point, i))
            continue;
        changes.emplace_back(table->GetRowIndex(list->GetRow(i)), b);
        ++b;
        if (byPoints && i + 1 < rows && !list->IsCellNull(point, i + 1))
        {
            const double here = list->GetCellDouble(point, i);
            const double next = list->GetCellDouble(point, i + 1);
            // Points closer than 0.005 count as equal; the tiny addition absorbs rounding in the
            // subtraction, so 20.000 and 20.005 are still a tie. Only neighbours are compared, so
            // three equal competitors give two messages.
            if (std::fabs(here - next) <= 0.005 + 1e-9)
                messages.push_back("Les coureurs " + list->GetCellByName("Nom", i) + " " +
                                   list->GetCellByName("Prenom", i) + " et " + list->GetCellByName("Nom", i + 1) + " " +
                                   list->GetCellByName("Prenom", i + 1) + L" ont les mêmes points (" +
                                   wxString::Format("%-.2lf", here) + ") \nAttribution des Dossards " +
                                   wxString::Format("%d et %d", b - 1, b));
        }
    }
    if (!Write(changes))
        return false;
    // The messages are handed over only after a successful write, so on failure the caller's list
    // stays as it was.
    if (ties)
        *ties = std::move(messages);
    return true;
}
} // namespace myConcurrentRules
