/*
 * Checks the event and race grid held in the in-memory tables "Evenement" and "Epreuve", then
 * writes them to the database. An instance copies the races when it is built; Save runs the
 * checks, drops blank rows, sets the event codex and calls Write, which uses that copy to work out
 * which stored race became which row. Event, races and dependent per-race rows go through one
 * transaction, and the event comes first because the races need its code. If the write fails, the
 * in-memory tables are put back from copies. The ski-school path is static and writes a single
 * race from the table's record instead of the grid. The remaining helpers feed completion lists
 * and map a discipline, grid and circuit to a filière and back.
 */
#include "myBaseSetupSave.h"

#include <algorithm>
#include <climits>
#include <set>

#include <wx/datetime.h>

#include "advAppServices.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseCells.h"
#include "myBaseTransaction.h"
#include "myConcurrentRules.h"
#include "myCoureur.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The race state "Course" of a new race.
constexpr int kSetupRaceStateCourse = 11;
// Old race numbers are moved this far out of the way while races are renumbered.
constexpr int kSetupRaceShift = 1000;

const long kErrorBox = wxOK | wxCENTRE | wxICON_ERROR;
const long kInfoBox = wxOK | wxCENTRE;

// Accented literals pass through here so that they are decoded as UTF-8 whatever the locale of the
// machine.
wxString U8(const char* text)
{
    return wxString::FromUTF8(text);
}

// The record's value (null included) into the cell.
void SetupCellFromRecord(sqlTable& table, const char* column, int row, const sqlRecord& record)
{
    const int target = table.GetIndexColumn(column);
    const int source = record.GetIndex(column);
    // A column the table lacks is skipped silently, whereas a field the record lacks sets the cell
    // to null, just like a null value.
    if (target < 0)
        return;
    if (source < 0 || record.IsNull(source))
        table.SetCellNull(target, row);
    else
        table.GetCellData(target, row)->Load(record.GetValue(source)->UnLoad());
}

// "a,b,c" of the numbers.
wxString NumberList(const std::vector<int>& numbers)
{
    wxString out;
    for (const int n : numbers)
        out += (out.empty() ? "" : ",") + advString::FromInt(n);
    return out;
}

// A copy of the races with their rows and keys.
std::unique_ptr<sqlTable> RacesCopy(const sqlTable* races)
{
    // No table gives no copy, so users of the result test it before reading it.
    if (!races)
        return nullptr;
    return std::make_unique<sqlTable>(*races, true, true, true, true);
}

void FailedWriteBox()
{
    advPrompt::Box(U8("L'enregistrement a échoué : aucune modification n'a été écrite dans la base !"), "Erreur",
                   kErrorBox);
}

// The event record written inside the caller's transaction: a new event
// inserted and given the code the engine made (never a race under an event
// that was not stored: no code is a failure), else updated.
bool WriteEventRecord(sqlEngine& engine, sqlTable& events, bool isNew, bool& inserted)
{
    inserted = false;
    // Row -1 makes the engine work on the table's current record rather than on a grid row.
    if (!isNew)
        return engine.TableUpdate(&events, -1, sqlEngine::kWriteNoPrimary);
    // A failed insert counts as code 0, so a refused insert and a missing generated id leave by
    // the same exit.
    const int code = engine.TableInsert(&events, -1, sqlEngine::kWriteSkipNull) ? engine.LastInsertId() : 0;
    if (code <= 0)
        return false;
    inserted = true;
    // The callers read "Code" back from the record to key the races, so it has to be there before
    // they go on.
    events.GetRecord()->SetLongByName("Code", code);
    return true;
}
} // namespace

// ---------------------------------------------------------------- outside services

bool myBaseSetupSave::CheckCodexKVB(myBase& base, const wxString& codex, const wxString& activity,
                                    const wxString& discipline)
{
    // An empty codex passes here; whether a codex is required is decided in CheckRace. The hook,
    // when set, replaces the base's own check completely.
    if (codex.empty())
        return true;
    const CodexKVBCheck check = CodexKVBHook::Get();
    return check ? check(base, codex, activity, discipline) : base.CheckCodexKVB(codex, activity, discipline);
}

bool myBaseSetupSave::CheckCodexInternational(myBase& base, const wxString& codex)
{
    if (codex.empty())
        return true;
    const CodexInternationalCheck check = CodexInternationalHook::Get();
    return check ? check(base, codex) : base.CheckCodexInternational(codex);
}

// The serial is clamped before narrowing: a negative one becomes 0 and one above INT32_MAX becomes
// INT32_MAX, so the cast cannot wrap.
int32_t myBaseSetupSave::WorkstationCode()
{
    const SerialSource source = SerialHook::Get();
    const long serial = source ? source() : advTools::GetDriveSerial();
    return static_cast<int32_t>(std::clamp<long>(serial, 0, INT32_MAX));
}

// Builds a number from month, day, hour, minute and second: 3 December at 14:05:09 gives
// 1203140509. The largest, 1231235959, still fits in 32 bits. The year is left out, so values
// recur from year to year, and an invalid date gives 0.
int32_t myBaseSetupSave::LocalCode(const wxDateTime& now)
{
    long code = 0;
    if (!now.IsValid() || !now.Format("%m%d%H%M%S").ToLong(&code))
        return 0;
    return static_cast<int32_t>(code);
}

// ---------------------------------------------------------------- completion

sqlTable* myBaseSetupSave::FillCompletion(myBase& base, const wxString& key, const wxString& text,
                                          const wxString& committee, int limit)
{
    sqlEngine* engine = base.GetEngine();
    if (text.empty() || !engine)
        return nullptr;
    wxString source;
    wxString sql;
    wxString visible;
    std::vector<wxString> values;
    if (key == "Nation")
    {
        source = "Nation";
        sql = "Select * From Nation Where Code Like ? Escape '\\' Order By Code";
        visible = "Code, Libelle";
        values.push_back(myCoureur::LikePrefix(text));
    }
    else if (key == "Comite")
    {
        source = "Comite";
        sql = "Select * From Comite Where Code Like ? Escape '\\' Order By Code";
        visible = "Code, Libelle";
        values.push_back(myCoureur::LikePrefix(text));
    }
    else if (key == "Club")
    {
        source = "Club";
        // A club without committee has a null or an empty one.
        sql = committee.empty()
                  ? "Select * From Club Where (Code_comite Is Null Or Code_comite = '') And Nom_reduit Like ? "
                    "Escape '\\' Order By Nom_reduit"
                  : "Select * From Club Where Code_comite = ? And Nom_reduit Like ? Escape '\\' Order By Nom_reduit";
        visible = "Matric, Nom_reduit, Nom_complet";
        // Bound values must follow the order of the question marks: the committee first, if the
        // statement has one, then the name pattern.
        if (!committee.empty())
            values.push_back(committee);
        // The leading % finds the text anywhere in the name, while nations and committees match
        // from the start of their code.
        values.push_back("%" + myCoureur::LikePrefix(text));
    }
    else if (key == "Station")
    {
        source = "Station";
        sql = "Select Distinct Nom From Station Where Nom Like ? Escape '\\' Order By Nom";
        visible = "Nom";
        values.push_back("%" + myCoureur::LikePrefix(text));
    }
    else
        return nullptr;
    // The source table supplies the column layout for the result, so a base without it cannot
    // offer completion for this key.
    const sqlTable* shape = base.GetTable(source);
    if (!shape)
        return nullptr;
    const wxString name = "autocomplete_" + key;
    sqlTable* table = base.GetTable(name);
    if (!table)
    {
        // Stations are selected by distinct name only, so their table gets just that column; the
        // others take the layout of the whole source table.
        table = key == "Station" ? shape->CopyColumns("Nom") : new sqlTable(*shape, false, true, false, true);
        table->SetName(name);
        base.AddTable(table);
    }
    table->SetVisibleColumns(visible);
    // The table may still hold the rows of the previous search.
    table->RemoveAllRows();
    // The limit goes after Order By, so it keeps the first matches in sort order. Zero or less
    // means no limit.
    if (limit > 0)
        sql += wxString::Format(" Limit %d", limit);
    std::unique_ptr<sqlTable> rows(myConcurrentRules::SelectBound(*engine, sql, values));
    if (rows)
        table->AddRows(rows.get(), true);
    return table;
}

// The record is nulled as well as the rows, because the save paths read the event, and the values
// shared by the races, from GetRecord() and not from a row.
void myBaseSetupSave::ClearEvent(myBase& base)
{
    for (const char* name : {"Evenement", "Epreuve"})
        if (sqlTable* table = base.GetTable(name))
        {
            table->RemoveAllRows();
            table->GetRecord()->SetNull(-1, true);
        }
}

// ---------------------------------------------------------------- the federation event and its races

myBaseSetupSave::myBaseSetupSave(myBase& base) : m_base(base), m_snapshot(RacesCopy(base.GetTable("Epreuve")))
{
}

myBaseSetupSave::~myBaseSetupSave() = default;

// Tables whose rows carry a race number and so must follow when races are renumbered.
// "Resultat_Duel" is not among them, as MoveDuelResults matches its rows in another way.
const std::vector<const char*>& myBaseSetupSave::PerRaceTables()
{
    static const std::vector<const char*> tables = {"Epreuve_Alpine", "Epreuve_Alpine_Manche",
                                                    "Epreuve_Alpine_Manche_Ouvreur", "Epreuve_Nordique",
                                                    "Epreuve_Transfert"};
    return tables;
}

// An out-of-range row or a missing table counts as not filled, so callers need no bounds check of
// their own.
bool myBaseSetupSave::IsRowFilled(int row) const
{
    const sqlTable* races = m_base.GetTable("Epreuve");
    return races && row >= 0 && row < races->GetNbRows() && !races->IsRowNull(row);
}

// Checks one row and stops at the first problem, so the user sees one message at a time. Messages
// give the row counted from 1. The order matters: the codex tests further down rely on the sex
// being one of M, F or T.
bool myBaseSetupSave::CheckRace(int row)
{
    const sqlTable* races = m_base.GetTable("Epreuve");
    const sqlTable* events = m_base.GetTable("Evenement");
    if (!advTools::Assert(races != nullptr && events != nullptr && row >= 0 && row < races->GetNbRows()))
        return false;
    const int line = row + 1;
    const auto fail = [line](const char* format) {
        advPrompt::Box(wxString::Format(U8(format), line), "Erreur", kErrorBox);
        return false;
    };
    if (myBaseCells::IsEmpty(*races, "Code_discipline", row))
        return fail("Discipline vide en ligne %d !");
    if (myBaseCells::IsEmpty(*races, "Code_regroupement", row))
        return fail("Regroupement vide en ligne %d !");
    if (myBaseCells::IsEmpty(*races, "Code_niveau", row))
        return fail("Niveau vide en ligne %d !");
    if (myBaseCells::IsEmpty(*races, "Code_categorie", row))
        return fail("Catégorie vide en ligne %d !");
    const wxString sex = races->GetCellByName("Sexe", row);
    if (myBaseCells::IsEmpty(*races, "Sexe", row) || (sex != "M" && sex != "F" && sex != "T"))
        return fail("Sexe vide ou incorrecte en ligne %d !");
    const wxString codex = races->GetCellByName("Fichier_transfert", row);
    const bool homologation = races->GetCellByName("Codex_obligatoire", row) == "O";
    // Without a codex the row is valid unless homologation is asked for. Everything below can
    // therefore assume a codex that is not empty.
    if (codex.empty())
        return homologation ? fail("Codex Vide alors que l'épreuve est à homologuer en ligne %d !") : true;
    const sqlRecord* event = events->GetRecord();
    const wxString activity = event->GetStringByName("Code_activite");
    const wxString entity = event->GetStringByName("Code_entite");
    // Nordic races of a FIS committee skip the KVB and mixed-race rules that follow.
    if (myBase::IsActiviteNordique(activity) && event->GetStringByName("Code_comite") == "FIS")
        return true;
    if (entity == "KVB")
    {
        // No box is shown here when this check fails; the save just stops.
        if (!CheckCodexKVB(m_base, codex, activity, races->GetCellByName("Code_discipline", row)))
            return false;
        // The fourth character of the codex must be the sex letter: "ABCM012" suits a race with
        // sex M and is refused for F. The length is tested first so that index 3 exists.
        if (codex.length() < 4 || codex[3] != sex[0])
            return fail("Codex Invalide (Code Sexe incohérent) en ligne %d !");
    }
    if (activity == "ALP" && sex == "T" && homologation)
        return fail("Homologation non autorisée d'une course mixte (Sexe=T) en ligne %d !");
    return true;
}

// Blank rows are skipped and not counted, so a grid made only of blank rows is refused like an
// empty one.
bool myBaseSetupSave::CheckRaces()
{
    const sqlTable* races = m_base.GetTable("Epreuve");
    if (!advTools::Assert(races != nullptr))
        return false;
    int count = 0;
    for (int row = 0; row < races->GetNbRows(); ++row)
    {
        if (!IsRowFilled(row))
            continue;
        if (!CheckRace(row))
            return false;
        ++count;
    }
    if (count == 0)
    {
        advPrompt::Box("Il doit exister au moins une ligne dans la grille Epreuve !", "Information Course", kInfoBox);
        return false;
    }
    return true;
}

// Compares each filled row that has a codex with the rows below it, so each pair is met once.
// Empty codexes never clash, and the comparison is exact, case included.
bool myBaseSetupSave::CheckCodexUnique()
{
    const sqlTable* races = m_base.GetTable("Epreuve");
    if (!advTools::Assert(races != nullptr))
        return false;
    for (int i = 0; i < races->GetNbRows(); ++i)
    {
        const wxString codex = races->GetCellByName("Fichier_transfert", i);
        if (!IsRowFilled(i) || codex.empty())
            continue;
        for (int j = i + 1; j < races->GetNbRows(); ++j)
            if (races->GetCellByName("Fichier_transfert", j) == codex)
            {
                advPrompt::Box("Codex non unique !!!", "Information Course", kInfoBox);
                return false;
            }
    }
    return true;
}

// Codexes may differ from race to race but must reduce to the same event key. The first key that
// is not empty becomes the reference for the rows after it.
bool myBaseSetupSave::CheckCodexCoherent()
{
    const sqlTable* races = m_base.GetTable("Epreuve");
    if (!advTools::Assert(races != nullptr))
        return false;
    wxString reference;
    for (int row = 0; row < races->GetNbRows(); ++row)
    {
        const wxString codex = races->GetCellByName("Fichier_transfert", row);
        if (!IsRowFilled(row) || codex.empty())
            continue;
        const wxString key = myBase::GetCodexFichierTransfert(codex);
        if (reference.empty())
            reference = key;
        else if (key != reference)
        {
            advPrompt::Box(
                U8("Les Codex ne sont pas Cohérents !!! (Impossible de les ratacher à un même événement ...)"),
                "Information Course", kInfoBox);
            return false;
        }
    }
    return true;
}

// Returns true only when a codex was derived from the races and put in shown. The FIS branch
// writes the codex it was given and returns false with shown untouched, as does a grid without any
// codex, which also leaves the event's codex as it was.
bool myBaseSetupSave::UpdateEventCodex(const wxString& fisCodex, wxString& shown)
{
    sqlTable* races = m_base.GetTable("Epreuve");
    sqlTable* events = m_base.GetTable("Evenement");
    if (!advTools::Assert(races != nullptr && events != nullptr))
        return false;
    sqlRecord* event = events->GetRecord();
    if (event->GetStringByName("Code_entite") == "FIS")
    {
        event->SetByName("Codex", fisCodex);
        // With a single race the event's codex is also that race's codex. For "0123456" the two
        // text columns get all seven characters and the integer column gets "3456", the four from
        // index 3. With several races the rows keep their own.
        if (races->GetNbRows() == 1)
        {
            // Fichier_transfert_int is written where the schema has it.
            const std::pair<const char*, wxString> cells[] = {{"Fichier_transfert", fisCodex.Left(7)},
                                                              {"Codex", fisCodex.Left(7)},
                                                              {"Fichier_transfert_int", fisCodex.Mid(3, 4)}};
            for (const auto& [column, text] : cells)
            {
                if (races->GetIndexColumn(column) < 0)
                    continue;
                // An empty codex is stored as null, not as empty text.
                if (fisCodex.empty())
                    races->SetCellNullByName(column, 0);
                else
                    races->SetCellByName(column, 0, text);
            }
        }
        return false;
    }
    for (int row = 0; row < races->GetNbRows(); ++row)
    {
        const wxString codex = races->GetCellByName("Fichier_transfert", row);
        if (!IsRowFilled(row) || codex.empty())
            continue;
        // The first filled row with a codex is enough, since Save has already checked that all of
        // them reduce to the same key.
        shown = myBase::GetCodexFichierTransfert(codex);
        event->SetByName("Codex", shown);
        return true;
    }
    return false;
}

// The checks run while the blank rows are still in the grid, so the line numbers in their messages
// match what the user sees. Nothing is changed until all three have passed.
bool myBaseSetupSave::Save(const wxString& fisCodex, wxString& shown)
{
    sqlTable* races = m_base.GetTable("Epreuve");
    if (!advTools::Assert(races != nullptr))
        return false;
    if (!CheckRaces() || !CheckCodexUnique() || !CheckCodexCoherent())
        return false;
    // Goes from the last row up, so that a removal does not shift the rows still to be visited.
    // After this the row index plus 1 can serve as the race number.
    for (int row = races->GetNbRows() - 1; row >= 0; --row)
        if (races->IsRowNull(row))
            races->RemoveRowAt(row);
    shown.clear();
    UpdateEventCodex(fisCodex, shown);
    return Write();
}

// Expects a grid without blank rows, because each row's position becomes its race number. The old
// numbers have to be collected before the row loop overwrites them, and the dependent tables are
// moved after it.
bool myBaseSetupSave::Write()
{
    sqlEngine* engine = m_base.GetEngine();
    sqlTable* events = m_base.GetTable("Evenement");
    sqlTable* races = m_base.GetTable("Epreuve");
    if (!advTools::Assert(engine != nullptr && events != nullptr && races != nullptr))
        return false;
    // The copies are taken before the defaults below are filled in, so a failed save also takes
    // those back. They hold the state Save left: blank rows gone and the codex already set.
    sqlRecord* event = events->GetRecord();
    // What a failed write puts back.
    const sqlRecord eventBefore(*event, true);
    const std::unique_ptr<sqlTable> racesBefore = RacesCopy(races);

    // These three are set only when null, so an event that already has them keeps its origin and
    // identification.
    if (event->IsNullByName("Code_gestion"))
        event->SetLongByName("Code_gestion", WorkstationCode());
    if (event->IsNullByName("Code_origine"))
        event->SetByName("Code_origine", event->GetStringByName("Code_entite"));
    if (event->IsNullByName("Code_local"))
        event->SetLongByName("Code_local", LocalCode(myBase::Now()));

    myBaseTransaction transaction(*engine);
    bool ok = transaction.IsOpen();
    // Must be read before the event is written, because an insert fills in "Code" and the event
    // would then look like an old one.
    const bool isNew = event->IsNullByName("Code");
    bool inserted = false;
    ok = ok && WriteEventRecord(*engine, *events, isNew, inserted);

    const int code = event->GetIntByName("Code", 0);
    const wxString eventCode = advString::FromInt(code);
    // The number each kept race was stored under (new rows have none).
    std::set<int> loaded;
    for (int row = 0; m_snapshot && row < m_snapshot->GetNbRows(); ++row)
        if (!myBaseCells::IsEmpty(*m_snapshot, "Code_epreuve", row))
            loaded.insert(m_snapshot->GetCellIntByName("Code_epreuve", row));
    // Pairs of old and new number. With 1, 2 and 3 loaded and a grid now holding old 2, old 3 and
    // a new row, kept is (2,1) and (3,2), and removed is 1.
    std::vector<std::pair<int, int>> kept;
    std::set<int> keptOld;
    for (int row = 0; row < races->GetNbRows(); ++row)
    {
        if (myBaseCells::IsEmpty(*races, "Code_epreuve", row))
            continue;
        const int old = races->GetCellIntByName("Code_epreuve", row);
        // Only the first row with a given old number inherits its stored data. A second row with
        // that number, such as a copied one, is treated as new, as is a number that was not in the
        // snapshot.
        if (loaded.count(old) && keptOld.insert(old).second)
            kept.emplace_back(old, row + 1);
    }
    std::vector<int> removed;
    for (const int old : loaded)
        if (!keptOld.count(old))
            removed.push_back(old);

    const sqlRecord* shared = races->GetRecord();
    // Stops at the first row that cannot be written; the later steps test ok and are then skipped.
    for (int row = 0; ok && row < races->GetNbRows(); ++row)
    {
        races->SetCellIntByName("Code_evenement", row, code);
        races->SetCellIntByName("Code_epreuve", row, row + 1);
        for (const char* column : {"Code_activite", "Code_entite", "Code_saison", "Code_origine"})
        {
            // A null in the event stays null in the race instead of turning into empty text.
            if (event->IsNullByName(column))
                races->SetCellNullByName(column, row);
            else
                races->SetCellByName(column, row, event->GetStringByName(column));
        }
        // The category grid and the date come from the table's record and are the same for all
        // races of the event; the defaults after them only complete what a row lacks.
        SetupCellFromRecord(*races, "Code_grille_categorie", row, *shared);
        SetupCellFromRecord(*races, "Date_epreuve", row, *shared);
        myBaseCells::DefaultText(*races, "Code_calendrier", row, "LOCAL");
        myBaseCells::DefaultInt(*races, "Code_gestion", row, kSetupRaceStateCourse);
        myBaseCells::DefaultInt(*races, "Nombre_de_manche", row, 1);
        ok = engine->TableFlush(races, row, sqlEngine::kWriteNoPrimary);
    }
    // Rows 1 to n have just been written, so what lies above n is left from a longer grid: going
    // from 3 races to 2 deletes number 3.
    if (ok)
        ok = engine->Query("Delete From Epreuve Where Code_evenement = " + eventCode + " And Code_epreuve > " +
                           advString::FromInt(races->GetNbRows()));
    // A new event has no dependent rows yet, so there is nothing to move.
    if (ok && !isNew)
        ok = RenumberPerRaceTables(eventCode, kept, removed);
    if (ok && !isNew)
        ok = MoveDuelResults(eventCode);
    // The result of closing the transaction replaces ok, so a failure at that point is handled
    // like a failed write.
    ok = transaction.End(ok);
    if (!ok)
    {
        // On the web database what was written stays: the event keeps the
        // code it was stored under, so that the next save updates it.
        const bool keepCode = inserted && !transaction.CanUndo();
        // Read before the copy below overwrites the record with its state from before the save.
        const wxString storedCode = event->GetStringByName("Code");
        eventBefore.CopyTo(*event);
        if (keepCode)
            event->SetByName("Code", storedCode);
        // The loop above has renumbered and completed the rows, so they are reloaded from the
        // copy.
        races->RemoveAllRows();
        if (racesBefore)
            races->AddRows(racesBefore.get(), false);
        FailedWriteBox();
        return false;
    }
    // The rows now carry their new numbers. Without a fresh snapshot a second save on this object
    // would map from the old numbers and move dependent data to the wrong race.
    m_snapshot = RacesCopy(races);
    return true;
}

// Moves dependent rows in two steps, because old and new numbers overlap. With kept (2,1), (3,2)
// and removed 1, the rows first become 1001, 1002 and 1003; then 1002 becomes 1, 1003 becomes 2,
// and 1001 is deleted. In a direct swap of 1 and 2, the first update would merge the rows of both
// races. Race numbers must stay below the shift for this to work.
bool myBaseSetupSave::RenumberPerRaceTables(const wxString& event, const std::vector<std::pair<int, int>>& kept,
                                            const std::vector<int>& removed)
{
    const bool moved =
        std::any_of(kept.begin(), kept.end(), [](const std::pair<int, int>& m) { return m.first != m.second; });
    // If no number changes and no race is gone, the tables are left alone. It also means the
    // number list below is never empty.
    if (!moved && removed.empty())
        return true;
    sqlEngine* engine = m_base.GetEngine();
    std::vector<int> loaded;
    for (const auto& move : kept)
        loaded.push_back(move.first);
    // Removed races are shifted too, otherwise their rows would mix with those of the race that
    // takes their number.
    loaded.insert(loaded.end(), removed.begin(), removed.end());
    std::vector<int> shiftedRemoved;
    for (const int old : removed)
        shiftedRemoved.push_back(old + kSetupRaceShift);
    for (const char* name : PerRaceTables())
    {
        const sqlTable* table = m_base.GetTable(name);
        // Tables the base does not have, or without both key columns, are passed over and do not
        // fail the save.
        if (!table || table->GetIndexColumn("Code_evenement") < 0 || table->GetIndexColumn("Code_epreuve") < 0)
            continue;
        const wxString where = wxString(" Where Code_evenement = ") + event;
        if (!engine->Query(wxString("Update ") + name + " Set Code_epreuve = Code_epreuve + " +
                           advString::FromInt(kSetupRaceShift) + where + " And Code_epreuve In (" + NumberList(loaded) +
                           ")"))
            return false;
        for (const auto& [old, now] : kept)
            if (!engine->Query(wxString("Update ") + name + " Set Code_epreuve = " + advString::FromInt(now) + where +
                               " And Code_epreuve = " + advString::FromInt(old + kSetupRaceShift)))
                return false;
        // The test for an empty list also avoids an "In ()" without values, which is not valid
        // standard SQL.
        if (!shiftedRemoved.empty() && !engine->Query(wxString("Delete From ") + name + where +
                                                      " And Code_epreuve In (" + NumberList(shiftedRemoved) + ")"))
            return false;
    }
    return true;
}

// Reattaches duel results by comparing races on sex, category and distance, not through the kept
// pairs. It has to run after the row loop in Write, since it reads the new numbers from the grid,
// and before the snapshot is renewed, since it needs the old ones.
bool myBaseSetupSave::MoveDuelResults(const wxString& event)
{
    sqlEngine* engine = m_base.GetEngine();
    const sqlTable* races = m_base.GetTable("Epreuve");
    if (!m_snapshot || !m_base.GetTable("Resultat_Duel"))
        return true;
    if (engine->SelectInt("Select Count(*) From Resultat_Duel Where Code_evenement = " + event, 0) <= 0)
        return true;
    // All results of the event are moved out of the way first, so a new number written below
    // cannot collide with an old one still waiting.
    if (!engine->Query("Update Resultat_Duel Set Code_epreuve = Code_epreuve + 1000  Where Code_evenement = " + event))
        return false;
    for (int j = 0; j < m_snapshot->GetNbRows(); ++j)
    {
        // A snapshot race without a number counts as 0, so its results are looked for under 1000.
        const int old =
            myBaseCells::IsEmpty(*m_snapshot, "Code_epreuve", j) ? 0 : m_snapshot->GetCellIntByName("Code_epreuve", j);
        for (int row = 0; row < races->GetNbRows(); ++row)
        {
            bool same = true;
            for (const char* column : {"Sexe", "Code_categorie", "Distance"})
                same = same && races->GetCellByName(column, row) == m_snapshot->GetCellByName(column, j);
            if (!same)
                continue;
            // If old race 3 matches the first row, its results go from 1003 to 1. The first match
            // wins, hence the break below.
            const int now = races->GetCellIntByName("Code_epreuve", row);
            if (now > 0 && !engine->Query("Update Resultat_Duel Set Code_epreuve = " + advString::FromInt(now) + " " +
                                          "Where Code_evenement = " + event + " " +
                                          "And Code_epreuve = " + advString::FromInt(old + 1000)))
                return false;
            break;
        }
    }
    // What is still at 1000 or above found no race with the same sex, category and distance, and
    // is dropped.
    return engine->Query("Delete From Resultat_Duel Where Code_epreuve >= 1000 And Code_evenement = " + event);
}

// ---------------------------------------------------------------- the ski-school race

bool myBaseSetupSave::CheckGrilleCategorieQRX(myBase& base, const wxString& grid)
{
    const sqlTable* categories = base.LoadCategorie("QRX", "QRX", base.GetActiveSaison(), grid);
    sqlTable* races = base.GetTable("Epreuve");
    if (!categories || !races || categories->GetNbRows() == 0)
        return false;
    races->GetRecord()->SetByName("Code_categorie", categories->GetCellByName("Code", categories->GetNbRows() - 1));
    return true;
}

// Event and race are both taken from the current records, hence row -1 for the flush, and the race
// is always number 1. Both records are copied first, since the save fills in codes and defaults
// that a failure must take back.
bool myBaseSetupSave::SaveQRX(myBase& base, bool webDisplay)
{
    sqlEngine* engine = base.GetEngine();
    sqlTable* events = base.GetTable("Evenement");
    sqlTable* races = base.GetTable("Epreuve");
    if (!advTools::Assert(engine != nullptr && events != nullptr && races != nullptr))
        return false;
    sqlRecord* event = events->GetRecord();
    sqlRecord* race = races->GetRecord();
    const sqlRecord eventBefore(*event, true);
    const sqlRecord raceBefore(*race, true);

    const bool isNew = event->IsNullByName("Code");
    // Unlike in Write, these codes are given only to a new event; a stored one that lacks them
    // stays without.
    if (isNew && event->IsNullByName("Code_gestion"))
        event->SetLongByName("Code_gestion", WorkstationCode());
    if (isNew && event->IsNullByName("Code_local"))
        event->SetLongByName("Code_local", LocalCode(myBase::Now()));

    myBaseTransaction transaction(*engine);
    bool ok = transaction.IsOpen();
    bool inserted = false;
    ok = ok && WriteEventRecord(*engine, *events, isNew, inserted);
    if (ok)
    {
        // Only now is the event's code certain, whether it was just generated or already there.
        race->SetLongByName("Code_evenement", event->GetIntByName("Code", 0));
        race->SetLongByName("Code_epreuve", 1);
        if (race->IsNullByName("Code_calendrier"))
            race->SetByName("Code_calendrier", "LOCAL");
        if (race->IsNullByName("Code_gestion"))
            race->SetLongByName("Code_gestion", kSetupRaceStateCourse);
        for (const char* column : {"Code_niveau", "Code_regroupement"})
            if (race->IsNullByName(column))
                race->SetByName(column, "QRX");
        if (race->IsNullByName("Nombre_de_manche"))
            race->SetLongByName("Nombre_de_manche", 1);
        ok = engine->TableFlush(races, -1, sqlEngine::kWriteNoPrimary);
    }
    ok = transaction.End(ok);
    if (!ok)
    {
        // As in Write, an inserted event that cannot be undone keeps its code, so that saving
        // again updates it and does not add a second one.
        const bool keepCode = inserted && !transaction.CanUndo();
        const wxString storedCode = event->GetStringByName("Code");
        eventBefore.CopyTo(*event);
        raceBefore.CopyTo(*race);
        if (keepCode)
            event->SetByName("Code", storedCode);
        FailedWriteBox();
        return false;
    }
    // The setting is changed only once the race is stored, so a failed save leaves it as it was.
    SetWebDisplayQRX(webDisplay);
    return true;
}

bool myBaseSetupSave::GetWebDisplayQRX()
{
    advXmlDocument* settings = advAppServices::Settings();
    // Anything but "1" reads as off, and so do a missing attribute and missing settings. The
    // setter does nothing when there are no settings.
    return settings && settings->GetMainAttribute("qrx", "web_display", "0") == "1";
}

void myBaseSetupSave::SetWebDisplayQRX(bool on)
{
    if (advXmlDocument* settings = advAppServices::Settings())
        settings->SetMainAttribute("qrx", "web_display", on ? "1" : "0");
}

// Gives the text of a filter on the discipline code, or an empty string for a filière without one.
// The codes listed must stay in step with those in FiliereOf and FiliereDiscipline.
wxString myBaseSetupSave::FiliereCondition(int filiere)
{
    switch (filiere)
    {
    case kBrisalp: return "return (Code == 'F' or Code == 'C' or Code == 'FUS');";
    case kMemorial: return "return (Code == 'F' or Code == 'C'or Code == 'SL'or Code == 'GS');";
    case kSnowboard: return "return (Code == 'XB');";
    default: return wxString();
    }
}

// Discipline, grid and circuit must all agree: "GS" with "CHA/ALP" and "MEMO" gives kMemorial, but
// "GS" with "BRISALP" gives kAutre. Only kBrisalp also accepts an empty circuit. The values
// returned by FiliereGrid and FiliereCircuit have to match those tested here, or a saved choice
// would not be recognised again.
int myBaseSetupSave::FiliereOf(const wxString& discipline, const wxString& grid, const wxString& circuit)
{
    const auto in = [&discipline](std::initializer_list<const char*> codes) {
        return std::any_of(codes.begin(), codes.end(), [&discipline](const char* c) { return discipline == c; });
    };
    if (in({"F", "C", "FUS"}) && grid == "BRISALP" && (circuit == "BRISALP" || circuit.empty()))
        return kBrisalp;
    if (in({"F", "C", "SL", "GS"}) && grid == "CHA/ALP" && circuit == "MEMO")
        return kMemorial;
    if (discipline == "XB" && grid == "CHA/SURF" && circuit == myBase::kCircuitSurfQRX)
        return kSnowboard;
    return kAutre;
}

// Keeps the current discipline if the filière allows it and otherwise falls back to a default:
// "SL" stays under kMemorial but becomes "F" under kBrisalp. An unlisted filière leaves it
// unchanged.
wxString myBaseSetupSave::FiliereDiscipline(int filiere, const wxString& current)
{
    switch (filiere)
    {
    case kBrisalp: return current == "F" || current == "C" || current == "FUS" ? current : wxString("F");
    case kMemorial:
        return current == "F" || current == "C" || current == "SL" || current == "GS" ? current : wxString("GS");
    case kSnowboard: return "XB";
    default: return current;
    }
}

// An empty result means that the filière imposes no grid; FiliereCircuit does the same for the
// circuit.
wxString myBaseSetupSave::FiliereGrid(int filiere)
{
    switch (filiere)
    {
    case kBrisalp: return "BRISALP";
    case kMemorial: return "CHA/ALP";
    case kSnowboard: return "CHA/SURF";
    default: return wxString();
    }
}

wxString myBaseSetupSave::FiliereCircuit(int filiere)
{
    switch (filiere)
    {
    case kBrisalp: return "BRISALP";
    case kMemorial: return "MEMO";
    case kSnowboard: return myBase::kCircuitSurfQRX;
    default: return wxString();
    }
}
