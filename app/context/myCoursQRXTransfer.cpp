/*
 * Turns the rows of a pupils table into competitors of one event, inside a single database
 * transaction. TransfertEleves indexes the week and member tables by code, then for each pupil
 * copies the matching rows into the tables' current records, fills the result and address records
 * from them, and either updates a stored row at once or queues a new one. The queues are inserted
 * after the loop, and the first failure text set on the way decides between rollback and commit.
 * Those current records are shared state: each pick overwrites the previous pupil's values, so one
 * pupil must be finished before the next is picked.
 */
#include "myCoursQRXTransfer.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/tokenzr.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseQRX.h"
#include "myBaseTransaction.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// A named namespace: the folder's units are also compiled together.
namespace qrxTransfer
{
using RowIndex = std::unordered_map<wxString, std::vector<int>>;
// RowsOf returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<int> kNoRows;
// The lessons database's instructors table, which the competition database
// also has under its own columns.
constexpr const char* kLessonsInstructors = "Moniteur";

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// The rows of each text of a column, in row order.
RowIndex IndexBy(const sqlTable& table, const wxString& column)
{
    // A missing column leaves the index empty, so later look-ups find no rows for a code instead
    // of failing.
    RowIndex index;
    const int c = table.GetIndexColumn(column);
    for (int row = 0; c >= 0 && row < table.GetNbRows(); ++row)
        index[table.GetCell(c, row)].push_back(row);
    return index;
}

// The result refers into the index itself and must not outlive it.
const std::vector<int>& RowsOf(const RowIndex& index, const wxString& code)
{
    const auto found = index.find(code);
    return found == index.end() ? kNoRows : found->second;
}

// FindEleve's choice among the week rows of one code.
bool PickEleve(sqlTable* week, const std::vector<int>& rows)
{
    // The record is cleared on a miss; otherwise it would still hold the pupil picked before.
    if (rows.empty())
    {
        week->GetRecord()->SetNull(-1, true);
        return false;
    }
    // With one code on rows 2 and 5, the first call takes row 2, the second row 5, and a third
    // gets row 5 again because both are marked. Without a Marquage column nothing can be marked
    // and the first row is taken each time.
    const int mark = week->GetIndexColumn("Marquage");
    for (int row : rows)
        if (mark < 0 || week->GetCell(mark, row) != "X")
        {
            if (mark >= 0)
                week->SetCell(mark, row, "X");
            week->CopyRowToRecord(row);
            return true;
        }
    week->CopyRowToRecord(rows.back());
    return true;
}

// Unlike PickEleve this marks nothing: a code met twice gets the same first row both times.
bool PickMembre(sqlTable* members, const std::vector<int>& rows)
{
    if (rows.empty())
    {
        members->GetRecord()->SetNull(-1, true);
        return false;
    }
    members->CopyRowToRecord(rows.front());
    return true;
}

// A record's fields by name, each name looked up once (keyed by the address
// of its literal) however many rows pass through the record.
class Fields
{
public:
    // Only a reference is kept, so the record must outlive this object.
    explicit Fields(sqlRecord& record) : m_record(record) {}
    sqlRecord* operator->() const { return &m_record; }
    const sqlRecord& Record() const { return m_record; }
    int operator[](const char* name)
    {
        // One try_emplace both searches and reserves the entry; the -1 is a placeholder until
        // GetIndex answers. The answer for an absent field is kept too, so it is not searched
        // again. Names must be literals: a reused buffer would keep its address while its text
        // changed, and get the wrong index.
        const auto [at, added] = m_indexes.try_emplace(name, -1);
        if (added)
            at->second = m_record.GetIndex(name);
        return at->second;
    }

private:
    sqlRecord& m_record;
    // The kept indexes hold only while the record's fields are neither removed nor reordered.
    std::unordered_map<const char*, int> m_indexes;
};

// A text into a field; an empty text leaves it null.
void SetText(Fields& fields, const char* field, const wxString& text)
{
    // An empty text does not clear a value already in the field. The record must therefore be set
    // to null before each pupil, and a later empty source cannot erase an earlier one.
    if (!text.empty())
        fields->Set(fields[field], text);
}

// A field of a record as text (empty when null or missing).
wxString Text(Fields& fields, const char* field, const wxString& pattern = wxString())
{
    const int index = fields[field];
    // The index is tested first, so a missing field is not passed on to IsNull.
    return index < 0 || fields->IsNull(index) ? wxString() : fields->GetString(index, pattern);
}

// The stored competitors (or addresses) of the event: code -> Moniteur.
std::unordered_map<wxString, wxString> StoredRows(sqlEngine& engine, const char* table, bool withMoniteur, int event)
{
    sqlRecord values;
    values.AddField(new sqlField(new sqlLong(event), "event"));
    // A table name cannot be a bound parameter, so it is joined into the text; the callers pass
    // literals. The event number is bound.
    const wxString sql = wxString("Select Code_coureur") + (withMoniteur ? ", Moniteur" : "") + " From " + table +
                         " Where Code_evenement = ?";
    std::unique_ptr<sqlTable> found(engine.SelectTableBound(sql, values));
    std::unordered_map<wxString, wxString> stored;
    // Both columns are trimmed so that padded database text equals the codes and names built in
    // memory. Column 1 exists only when the Moniteur was selected, hence the same flag. A select
    // that returns no table ends as an empty map, just like an event without rows.
    for (int row = 0; found && row < found->GetNbRows(); ++row)
        stored[Trimmed(found->GetCell(0, row))] = withMoniteur ? Trimmed(found->GetCell(1, row)) : wxString();
    return stored;
}

// The record over the stored row of its key, with the fields this transfer
// knows (the stored results and times stay).
bool UpdateRecord(sqlEngine& engine, sqlTable* table)
{
    // Having no column to write counts as success, since a false here would roll back the whole
    // transfer.
    if (sqlEngine::GetUpdateColumns(*table, -1, sqlEngine::kWriteSkipNull).empty())
        return true;
    return engine.TableUpdate(table, -1, sqlEngine::kWriteSkipNull);
}

// The new rows of one table, written together at the end of the transfer
// through one prepared insert (the columns the transfer may fill); a row
// written again before then is changed in place.
class PendingRows
{
public:
    PendingRows(const sqlTable& shape, std::initializer_list<const char*> columns)
        : m_rows(shape, false, true, false, true)
    {
        // Columns this database lacks are left out of the insert, so an older table layout needs
        // no list of its own.
        for (const char* column : columns)
            if (const int c = shape.GetIndexColumn(column); c >= 0)
                m_columns.push_back(c);
    }
    bool Has(const wxString& code) const { return m_byCode.count(code) > 0; }
    // The record as the row of its code; `failure` names it if it is refused.
    void Put(const wxString& code, const sqlRecord* record, const wxString& failure)
    {
        const auto found = m_byCode.find(code);
        if (found != m_byCode.end())
        {
            // Replacing the row keeps one queued row per code, so the insert does not carry the
            // same competitor twice.
            m_rows.CopyRecordToRow(found->second, record);
            m_failures[static_cast<size_t>(found->second)] = failure;
            return;
        }
        // AddRow and push_back go together: the failure text at position i belongs to row i, and
        // Write relies on that.
        m_byCode[code] = m_rows.AddRow(record);
        m_failures.push_back(failure);
    }
    // Empty when every row was written, else the failure of the first row
    // the database does not hold.
    wxString Write(sqlEngine& engine, const char* table, int event)
    {
        // An empty queue is a success and does not reach the engine.
        if (m_rows.GetNbRows() == 0 || engine.InsertAllRows(&m_rows, m_columns))
            return wxString();
        // The insert reports only that it failed, so the event's codes are read again and the
        // first queued row not among them is named. This happens before the caller rolls back.
        const auto stored = StoredRows(engine, table, false, event);
        const int code = m_rows.GetIndexColumn("Code_coureur");
        for (int row = 0; row < m_rows.GetNbRows(); ++row)
            if (!stored.count(Trimmed(m_rows.GetCell(code, row))))
                return m_failures[static_cast<size_t>(row)];
        // All rows were found although the insert failed. Some text must still be returned,
        // because the caller takes an empty one as success.
        return m_failures.front();
    }

private:
    sqlTable m_rows;
    sqlIndexArray m_columns;
    std::unordered_map<wxString, int> m_byCode;
    std::vector<wxString> m_failures;
};

// Within one transfer: each level value and each instructor asked once.
class LessonsCache
{
public:
    explicit LessonsCache(myBaseQRX& lessons) : m_lessons(lessons) {}

    int Level(const wxString& code)
    {
        const auto found = m_levels.find(code);
        if (found != m_levels.end())
            return found->second;
        // A 0 for an unknown level is kept as well, so it is not asked again.
        return m_levels[code] = myCoursQRX::ValeurNiveauEns(&m_lessons, code);
    }
    const wxString& Instructor(const wxString& code)
    {
        const auto found = m_instructors.find(code);
        if (found != m_instructors.end())
            return found->second;
        return m_instructors[code] = myCoursQRX::NomMoniteur(&m_lessons, code);
    }

private:
    myBaseQRX& m_lessons;
    std::unordered_map<wxString, int> m_levels;
    std::unordered_map<wxString, wxString> m_instructors;
};

// The failure of a pupil's write.
wxString NotWritten(Fields& pupil, const wxString& code)
{
    // Static, so the accented text is converted from UTF-8 only once although a failure text is
    // prepared for each queued row.
    static const wxString kNotWritten = wxString::FromUTF8("élève non écrit : ");
    return kNotWritten + Trimmed(Text(pupil, "Nom_Eleve") + wxS(' ') + Text(pupil, "Prenom_Eleve")) + wxS(" (") + code +
           wxS(')');
}
} // namespace qrxTransfer

namespace myCoursQRX
{
using namespace qrxTransfer;

wxString NomMoniteur(myBaseQRX* lessons, const wxString& code)
{
    sqlTable* instructors = lessons ? lessons->GetTable(kLessonsInstructors) : nullptr;
    if (!instructors)
        return "???";
    const auto name = [instructors](int row) {
        return instructors->GetCellByName("Nom_Mon", row) + " " + instructors->GetCellByName("Prenom_Mon", row);
    };
    // Without a Code_Mon column the loop does not run and the test below gives up, since a row
    // from the engine could not be filed under its code either.
    const int column = instructors->GetIndexColumn("Code_Mon");
    for (int row = 0; column >= 0 && row < instructors->GetNbRows(); ++row)
        if (instructors->GetCell(column, row) == code)
            return name(row);
    sqlEngine* engine = lessons->GetEngine();
    if (!engine || column < 0)
        return "???";
    sqlRecord values;
    values.AddField(new sqlField(new sqlChar(sqlTypeText, code), "Code_Mon"));
    std::unique_ptr<sqlTable> found(
        engine->SelectTableBound(wxString("SELECT Code_Mon, Nom_Mon, Prenom_Mon FROM ") + kLessonsInstructors +
                                     " WHERE Code_Mon = ?",
                                 values));
    // SQL Server's equality ignores trailing spaces and, depending on the collation, letter case.
    // The code is compared again exactly, so a merely similar one is refused.
    if (!found || found->GetNbRows() == 0 || Trimmed(found->GetCell(0, 0)) != code)
        return "???";
    // Kept for the next pupils of this instructor.
    const int row = instructors->AddRow();
    // The code is stored exactly as asked, so the loop above finds the row on the next call.
    instructors->SetCell(column, row, code);
    instructors->SetCellByName("Nom_Mon", row, Trimmed(found->GetCell(1, 0)));
    instructors->SetCellByName("Prenom_Mon", row, Trimmed(found->GetCell(2, 0)));
    return name(row);
}

wxString SexeFromTitre(const myBaseQRX* lessons, const wxString& title)
{
    // A missing titles table is passed on as null, which leaves the answer for that case to
    // SexeFromTitres.
    return myBaseQRX::SexeFromTitres(lessons ? lessons->GetTable("Titre_Familial") : nullptr, title);
}

int ValeurNiveauEns(const myBaseQRX* lessons, const wxString& level)
{
    sqlEngine* engine = lessons ? lessons->GetEngine() : nullptr;
    if (!engine)
        return 0;
    sqlRecord values;
    values.AddField(new sqlField(new sqlChar(sqlTypeText, level), "Code_Niveau_Ens"));
    std::unique_ptr<sqlTable> found(
        engine->SelectTableBound("SELECT Valeur_Niveau_Ens FROM Niveau_Ens WHERE Code_Niveau_Ens = ?", values));
    if (!found || found->GetNbRows() == 0 || found->IsCellNull(0, 0))
        return 0;
    long value = 0;
    // ToLong accepts only a text that is a number throughout: "12" gives 12, while "12a" or "12.5"
    // gives 0.
    return Trimmed(found->GetCell(0, 0)).ToLong(&value) ? static_cast<int>(value) : 0;
}

bool FindEleve(const wxString& code, sqlTable* week)
{
    if (!advTools::Assert(week != nullptr))
        return false;
    // Collects the rows by a scan on each call and leaves the choice to PickEleve, which
    // TransfertEleves also uses, so both pick alike. The marks outlast the call: repeated calls
    // walk through a pupil's rows until someone blanks Marquage.
    std::vector<int> rows;
    const int column = week->GetIndexColumn("Code_Eleve");
    for (int row = 0; column >= 0 && row < week->GetNbRows(); ++row)
        if (week->GetCell(column, row) == code)
            rows.push_back(row);
    return PickEleve(week, rows);
}

bool FindMembreBrisalp(const wxString& code, sqlTable* members)
{
    if (!advTools::Assert(members != nullptr))
        return false;
    // The scan stops at the first match and hands over that single row; the empty list at the end
    // makes PickMembre clear the record.
    const int column = members->GetIndexColumn("Code_eleve");
    for (int row = 0; column >= 0 && row < members->GetNbRows(); ++row)
        if (members->GetCell(column, row) == code)
            return PickMembre(members, {row});
    return PickMembre(members, {});
}

wxString CompetitorCode(const wxString& type, const wxString& membership, const wxString& pupilCode)
{
    // A member without number is written as any other pupil: "QRX" alone
    // would be one competitor for all of them.
    if (type == "BRISALP" && !membership.empty())
        return "QRX" + membership;
    // The 13-character code "1000000000042" becomes "EXT000000000042", and "4711" becomes
    // "EXT4711". Codes that differ only before their last 12 characters become equal here;
    // TransfertEleves checks for that.
    return "EXT" + (pupilCode.length() > 12 ? pupilCode.Right(12) : pupilCode);
}

wxString MergeMoniteur(const wxString& fresh, const wxString& stored)
{
    if (stored.empty())
        return fresh;
    if (fresh.empty())
        return stored;
    // Whole names are compared, letter case included, so a name that is merely part of another
    // does not count as present. With "A,B" stored, "B" leaves the list alone and "C" gives
    // "C,A,B".
    wxStringTokenizer names(stored, ",");
    while (names.HasMoreTokens())
        if (Trimmed(names.GetNextToken()) == fresh)
            return stored;
    return fresh + "," + stored;
}

bool TransfertEleves(myBase& base, myBaseQRX& lessons, const sqlTable& pupils, int event, wxString* error)
{
    sqlTable* week = lessons.GetTableEleve();
    sqlTable* members = lessons.GetTableEleveBrisalp();
    sqlTable* results = base.GetTable("Resultat");
    sqlTable* addresses = base.GetTable("Resultat_Adresse");
    sqlEngine* engine = base.GetEngine();
    // This exit leaves the error text untouched, unlike the later ones.
    if (!week || !members || !results || !addresses || !engine)
        return false;

    // Marks left by an earlier transfer or by FindEleve would make PickEleve skip rows, so all are
    // blanked first.
    const int mark = week->GetIndexColumn("Marquage");
    for (int row = 0; mark >= 0 && row < week->GetNbRows(); ++row)
        week->SetCell(mark, row, " ");
    // The indexes hold row numbers, so no row may be added to or removed from these two tables
    // during the loop. NomMoniteur adds rows only to the instructors table.
    const RowIndex weekRows = IndexBy(*week, "Code_Eleve");
    const RowIndex memberRows = IndexBy(*members, "Code_eleve");
    // This column tells which kind of week table was loaded: one that carries the instructor's
    // name itself, or one with only a code to look up.
    const bool webForm = week->GetIndexColumn("NoMoniteur") >= 0;
    const bool withCountry = addresses->GetIndexColumn("Pays") >= 0;
    const bool withBirthDate = results->GetIndexColumn("Date_Naissance") >= 0;
    const int codeColumn = pupils.GetIndexColumn("Code");
    const int typeColumn = pupils.GetIndexColumn("Type");
    const int yearColumn = pupils.GetIndexColumn("An");
    const int membershipColumn = pupils.GetIndexColumn("Code_brisalp");
    const int pointColumn = pupils.GetIndexColumn("Point");
    const auto cell = [&pupils](int column, int row) { return column < 0 ? wxString() : pupils.GetCell(column, row); };
    LessonsCache cache(lessons);

    // Opened before the stored rows are read, so the reads that choose between insert and update
    // belong to the same transaction as the writes.
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
    {
        if (error)
            *error = wxString::FromUTF8("Transfert des Elèves : la transaction n'a pas pu être ouverte");
        return false;
    }
    // During the loop this map also receives the competitors queued by this transfer, so an entry
    // means stored or already met. The address map is not extended: a repeated new member goes to
    // Put again, which replaces the queued row.
    std::unordered_map<wxString, wxString> storedResults = StoredRows(*engine, "Resultat", true, event);
    std::unordered_map<wxString, wxString> storedAddresses = StoredRows(*engine, "Resultat_Adresse", false, event);
    // The lessons code behind each "EXT" code of this transfer.
    std::unordered_map<wxString, wxString> owners;
    PendingRows newResults(*results, {"Code_evenement", "Code_coureur", "Centre", "Nom", "Prenom", "Sexe", "An",
                                      "Nation", "Date_Naissance", "Dossard", "Code_mon", "Moniteur", "Ordre_niveau",
                                      "Niveau", "Equipe", "Critere", "Groupe", "Point"});
    PendingRows newAddresses(*addresses, {"Code_evenement", "Code_coureur", "Adresse1", "Adresse2", "Adresse3",
                                          "Code_postal", "Ville", "Pays"});
    Fields result(*results->GetRecord());
    Fields address(*addresses->GetRecord());
    Fields pupil(*week->GetRecord());
    Fields member(*members->GetRecord());
    wxString failure;

    for (int r = 0; r < pupils.GetNbRows() && failure.empty(); ++r)
    {
        const wxString code = cell(codeColumn, r);
        if (!advTools::Assert(!code.empty()))
            continue;
        // The lessons code selects both source rows, and everything below reads them through the
        // pupil and member records. A missing member row is no error: its record is all null and
        // its texts come out empty.
        const bool found = PickEleve(week, RowsOf(weekRows, code));
        PickMembre(members, RowsOf(memberRows, code));
        // A pupil of the pane that is not among the week's pupils.
        if (!advTools::Assert(found))
            continue;

        // SetText skips empty texts, so without this the previous pupil's values would remain in
        // the fields this one lacks.
        result->SetNull(-1, true);
        result->SetLong(result["Code_evenement"], event);
        SetText(result, "Centre", lessons.GetCodeEcole());
        const wxString pupilCode = Text(pupil, "Code_Eleve");
        // Stays empty for other types and for members without number, which turns off the address
        // and points steps below and leads to an "EXT" code.
        const wxString membership = cell(typeColumn, r) == "BRISALP" ? cell(membershipColumn, r) : wxString();
        const wxString competitor = CompetitorCode(cell(typeColumn, r), membership, pupilCode);
        if (membership.empty())
        {
            // emplace keeps the first owner of a code. The same pupil met again passes, but
            // another lessons code behind the same "EXT" code stops the transfer, since one pupil
            // would overwrite the other.
            auto [owner, added] = owners.emplace(competitor, pupilCode);
            if (!added && owner->second != pupilCode)
            {
                failure = wxString::Format(wxString::FromUTF8("les élèves %s et %s ont le même code %s"), owner->second,
                                           pupilCode, competitor);
                break;
            }
        }
        result->Set(result["Code_coureur"], competitor);

        wxString sex = Text(pupil, "Sexe");
        if (sex.empty())
            sex = SexeFromTitre(&lessons, Text(pupil, "Titre"));
        // The year shown in the pane goes before the one in the week table.
        wxString year = cell(yearColumn, r);
        if (year.empty())
            year = Text(pupil, "An");
        SetText(result, "Nom", Text(pupil, "Nom_Eleve"));
        SetText(result, "Prenom", Text(pupil, "Prenom_Eleve"));
        SetText(result, "Sexe", sex);
        SetText(result, "An", Trimmed(year));
        // Only a whole number above 0 is taken. Otherwise the bib stays null, and an update then
        // keeps the stored one.
        long bib = 0;
        if (Trimmed(Text(pupil, "Dossard")).ToLong(&bib) && bib > 0)
            result->SetLong(result["Dossard"], static_cast<int32_t>(bib));
        if (webForm)
        {
            SetText(result, "Code_mon", Text(pupil, "NoMoniteur", "%-d"));
            SetText(result, "Moniteur",
                    Trimmed(Trimmed(Text(pupil, "NomMoniteur")) + " " + Trimmed(Text(pupil, "PrenomMoniteur"))));
        }
        else if (const wxString instructor = Trimmed(Text(pupil, "Code_Mon")); !instructor.empty())
        {
            SetText(result, "Code_mon", instructor);
            SetText(result, "Moniteur", cache.Instructor(instructor));
        }
        // The member row was found by lessons code, so its number must also match the pane's
        // before its identity replaces the week's. Empty member fields leave the values set above.
        if (!membership.empty() && Text(member, "numero open") == membership)
        {
            SetText(result, "Sexe", Text(member, "Sexe"));
            // The same date field supplies both the year alone and, where the column exists, the
            // full birth date.
            SetText(result, "An", Text(member, "annee", "%4Y"));
            SetText(result, "Nation", Text(member, "pays"));
            if (withBirthDate)
                SetText(result, "Date_Naissance", Text(member, "annee", "%4Y/%2M/%2D"));
        }
        const wxString level = Text(pupil, "Code_Niveau_Ens");
        // Written even when it is 0, so unlike the null fields it replaces the stored value on an
        // update.
        result->SetLong(result["Ordre_niveau"], cache.Level(level));
        SetText(result, "Niveau", level);
        SetText(result, "Equipe", Text(pupil, "Code_Langue"));
        SetText(result, "Critere", Text(pupil, "Code_Classe_Age"));
        SetText(result, "Groupe", Text(pupil, "Commentaire"));

        if (!membership.empty())
        {
            address->SetNull(-1, true);
            address->SetLong(address["Code_evenement"], event);
            address->Set(address["Code_coureur"], competitor);
            SetText(address, "Adresse1", Text(member, "adresse 1"));
            SetText(address, "Adresse2", Text(member, "adresse 2"));
            SetText(address, "Adresse3", Text(member, "adresse 3"));
            SetText(address, "Code_postal", Text(member, "code postal"));
            SetText(address, "Ville", Text(member, "ville"));
            // The country has no column of its own in older databases: it
            // is then left out (never into a telephone column).
            if (withCountry)
                SetText(address, "Pays", Text(member, "pays"));
            if (storedAddresses.count(competitor) == 0)
                newAddresses.Put(competitor, &address.Record(), NotWritten(pupil, pupilCode));
            else if (!UpdateRecord(*engine, addresses))
            {
                failure = NotWritten(pupil, pupilCode);
                break;
            }

            const long points =
                myBaseQRX::CircuitPoints(Text(member, "Point_open_Dorvo"), Text(member, "Point_open_Rusk"));
            // Points are counted in hundredths here: 4550 is written as 45.5. At kNoPoints or
            // above the field stays null.
            if (points < myBaseQRX::kNoPoints)
                result->SetDouble(result["Point"], points / 100.0);
            double page = 0;
            const wxString shown = wxString(cell(pointColumn, r)).Trim(true);
            // The pane's value wins only when it is lower: against 4550, "40.25" gives 4025 and is
            // written as 40.25, while "50" is ignored. ToCDouble expects a decimal point whatever
            // the locale.
            if (!shown.empty() && shown.ToCDouble(&page) && page * 100 < points)
                result->SetDouble(result["Point"], page);
        }

        // A competitor already stored, or already met in this transfer.
        const auto stored = storedResults.find(competitor);
        // Merged before the write, because both the update and the queued row take the list from
        // the record.
        if (stored != storedResults.end())
            SetText(result, "Moniteur", MergeMoniteur(Text(result, "Moniteur"), stored->second));
        // A competitor known only from this transfer's queue is not in the database yet, so an
        // update could not reach it; Put changes the queued row instead.
        if (stored == storedResults.end() || newResults.Has(competitor))
            newResults.Put(competitor, &result.Record(), NotWritten(pupil, pupilCode));
        else if (!UpdateRecord(*engine, results))
        {
            failure = NotWritten(pupil, pupilCode);
            break;
        }
        // Keeps the merged list, so a third row of the same competitor adds to the second's: "A",
        // then "B,A", then "C,B,A".
        storedResults[competitor] = Text(result, "Moniteur");
    }
    if (failure.empty())
        failure = newAddresses.Write(*engine, "Resultat_Adresse", event);
    if (failure.empty())
        failure = newResults.Write(*engine, "Resultat", event);

    if (!failure.empty())
    {
        // The rollback also takes back the updates already sent during the loop.
        transaction.End(false);
        if (error)
            *error = wxString::FromUTF8("Transfert des Elèves annulé : ") + failure;
        return false;
    }
    if (!transaction.End(true))
    {
        if (error)
            *error = wxString::FromUTF8("Transfert des Elèves annulé : la validation a échoué");
        return false;
    }
    engine->FlushTables();
    return true;
}

wxString CourseEventName(const sqlTable& courses, int row)
{
    // A row outside the table gives an empty name.
    if (row < 0 || row >= courses.GetNbRows())
        return wxString();
    const auto cell = [&](const char* column) { return courses.GetCellByName(column, row); };
    return cell("Code_cours") + wxString::FromUTF8(" (N°") + cell("Code_prestation") + ") " + cell("Code_specialite") +
           "/" + cell("Code_niveau") + "/" + cell("Code_rdv");
}
} // namespace myCoursQRX
