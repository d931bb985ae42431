// Creating events: an event prepared in another base (an import, a script,
// an event moved from another database) stored with its races and child
// rows under the code the database gives it, and the ski-school race made
// from a date, a start time, a discipline and a circuit. A creation is one
// transaction: it is stored whole or not at all. Beside them, the tables
// of the forerunners' base times and of the medal thresholds computed from
// them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "advTools.h"
#include "myBase.h"
#include "myBaseCells.h"
#include "myBaseTransaction.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The race state "Course" of a new race.
constexpr int kRaceStateCourse = 11;

// The machine's local code as a column value.
int32_t LocalCode()
{
    // The cap comes before the narrowing cast: a serial above INT32_MAX is stored as INT32_MAX
    // instead of wrapping to another number.
    return static_cast<int32_t>(std::min<long>(advTools::GetDriveSerial(), INT32_MAX));
}

// The rows of `from` that belong to the prepared event (a Code_evenement
// null, or the event's own code when it has one), in a new table of
// `shape` (this database's columns, taken by name).
std::unique_ptr<sqlTable> EventRows(const sqlTable& shape, const sqlTable& from, bool ownCode, int code)
{
    auto out = std::make_unique<sqlTable>(shape, false, true, false, true);
    out->GetRecord()->SetNull(-1, true);
    // Looked up in the source's own columns, since its layout may differ from `shape`. When the
    // column is missing (-1), the filter below keeps the row without reading a cell.
    const int column = from.GetIndexColumn("Code_evenement");
    // Picking is done in the source's layout, so that rows can be copied as they are; the change
    // to this database's columns happens once, in the final AddRows. With own code 12, rows
    // holding null or 12 are kept and a row holding 15 is left out; without an own code the filter
    // lets every row through.
    sqlTable picked(from, false, true, false, true);
    for (int row = 0; row < from.GetNbRows(); ++row)
        if (column < 0 || !ownCode || from.IsCellNull(column, row) || from.GetCellInt(column, row) == code)
            picked.AddRowCopy(from.GetRow(row));
    out->AddRows(&picked, true);
    return out;
}

// The cell of another table, null included.
void CopyCell(sqlTable& to, const char* toColumn, int toRow, const sqlTable& from, const char* fromColumn, int fromRow)
{
    const int target = to.GetIndexColumn(toColumn);
    const int source = from.GetIndexColumn(fromColumn);
    if (target < 0)
        return;
    // A missing or null source clears the target, so a copy can erase a value. Callers that only
    // want to fill a gap must test the target with IsEmpty first.
    if (source < 0 || from.IsCellNull(source, fromRow))
        to.SetCellNull(target, toRow);
    else
        to.GetCellData(target, toRow)->Load(from.GetCellData(source, fromRow)->UnLoad());
}

// The defaults of a prepared event and its races (filled only where the
// rows leave them empty, except the race's activity, entity and season,
// which are always the event's).
void FillDefaults(sqlTable& event, sqlTable& races)
{
    myBaseCells::DefaultInt(event, "Code_gestion", 0, LocalCode());
    const bool hasRaces = races.GetNbRows() > 0;
    // The codex comes from the first race's transfer file name, reduced by
    // GetCodexFichierTransfert for the entity "KVB" and taken unchanged for the others.
    if (hasRaces && myBaseCells::IsEmpty(event, "Codex", 0) && event.GetIndexColumn("Codex") >= 0)
    {
        const wxString file = races.GetCellByName("Fichier_transfert", 0);
        event.SetCellByName(
            "Codex", 0, event.GetCellByName("Code_entite", 0) == "KVB" ? myBase::GetCodexFichierTransfert(file) : file);
    }
    if (hasRaces)
    {
        // Both dates fall back to the date of race row 0; the dates of further races are not
        // looked at.
        for (const char* column : {"Date_debut", "Date_fin"})
            if (myBaseCells::IsEmpty(event, column, 0))
                CopyCell(event, column, 0, races, "Date_epreuve", 0);
        // The opposite direction of the Codex default above: whichever of the two values is
        // present fills the other. Only race row 0 receives it.
        if (myBaseCells::IsEmpty(races, "Fichier_transfert", 0))
            CopyCell(races, "Fichier_transfert", 0, event, "Codex", 0);
    }
    // The source's code must not reach the insert: left null, it is skipped by kWriteSkipNull and
    // the database numbers the event itself. The caller has already read the old code to select
    // the child rows.
    event.SetCellNullByName("Code", 0);

    const wxString entity = event.GetCellByName("Code_entite", 0);
    for (int row = 0; row < races.GetNbRows(); ++row)
    {
        // Overwritten even when filled, and before the defaults below, because Code_origine takes
        // its default from the race's Code_entite as set here.
        for (const char* column : {"Code_activite", "Code_entite", "Code_saison"})
            CopyCell(races, column, row, event, column, 0);
        myBaseCells::DefaultText(races, "Code_origine", row, races.GetCellByName("Code_entite", row));
        // Races without a number are numbered by position from 1: rows 0, 1 and 2 get 1, 2 and 3.
        myBaseCells::DefaultInt(races, "Code_epreuve", row, row + 1);
        myBaseCells::DefaultText(races, "Code_calendrier", row, "LOCAL");
        // The same column name has another use here than in Evenement: the event holds the
        // machine's local code, the race holds its state.
        myBaseCells::DefaultInt(races, "Code_gestion", row, kRaceStateCourse);
        myBaseCells::DefaultText(races, "Code_niveau", row, entity);
        myBaseCells::DefaultText(races, "Code_regroupement", row, entity);
        myBaseCells::DefaultText(races, "Sexe", row, "T");
    }
}
} // namespace

// ---------------------------------------------------------------- a prepared event

int myBase::InsertBaseEvenement(sqlBase* source)
{
    // Returns the new event's code, or -1 when nothing was stored. The source base is only read:
    // all changes are made on copies, which are then written by this base's engine.
    const sqlTable* sourceEvents = source ? source->GetTable("Evenement") : nullptr;
    const sqlTable* sourceRaces = source ? source->GetTable("Epreuve") : nullptr;
    const sqlTable* events = GetTable("Evenement");
    if (!advTools::Assert(sourceEvents != nullptr && sourceRaces != nullptr && events != nullptr &&
                          m_engine != nullptr))
        return -1;
    // The result is deliberately not tested: with several events the method goes on with the first
    // row, and only an empty table stops it, just below.
    advTools::Assert(sourceEvents->GetNbRows() == 1);
    if (sourceEvents->GetNbRows() == 0)
        return -1;

    // The prepared event and its rows in this database's shape: only the
    // rows of that event, whatever else the source base holds.
    const bool ownCode = !myBaseCells::IsEmpty(*sourceEvents, "Code", 0);
    // Must be read from the source, since FillDefaults clears the code in the copy. The -1 is a
    // filler that EventRows does not compare when ownCode is false.
    const int sourceCode = ownCode ? sourceEvents->GetCellIntByName("Code", 0) : -1;
    auto event = std::make_unique<sqlTable>(*events, false, true, false, true);
    event->GetRecord()->SetNull(-1, true);
    {
        std::unique_ptr<sqlTable> first(sourceEvents->CopyRows(0, 0));
        event->AddRows(first.get(), true);
    }
    // Owns the copied rows until they are written. `races` points into one of these tables and
    // stays valid as the vector grows, because only the unique_ptrs move, not the tables.
    std::vector<std::unique_ptr<sqlTable>> children;
    sqlTable* races = nullptr;
    for (const sqlTable* table : GetEventTables())
    {
        // Tables are matched by name; one that the source base lacks contributes no rows. The
        // order of GetEventTables is also the order in which the rows are written later.
        const sqlTable* rows = source->GetTable(table->GetName());
        if (!rows)
            continue;
        children.push_back(EventRows(*table, *rows, ownCode, sourceCode));
        if (table->GetName() == "Epreuve")
            races = children.back().get();
    }
    if (!advTools::Assert(races != nullptr))
        return -1;
    // Done before the transaction opens, so that the preparation in memory does not lengthen it.
    FillDefaults(*event, *races);

    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return -1;
    bool ok = m_engine->TableInsert(event.get(), 0, sqlEngine::kWriteSkipNull);
    // Read straight after the event's insert, because the inserts of the child rows could replace
    // the connection's last identity.
    const int code = ok ? m_engine->LastInsertId() : -1;
    // Kept apart from `ok`, which may still turn false while the children are written: this one
    // remembers that there is an event row to remove afterwards.
    const bool inserted = ok && code > 0;
    ok = inserted;
    if (ok)
    {
        m_engine->BeginBatch();
        for (const auto& rows : children)
        {
            if (rows->GetNbRows() == 0)
                continue;
            const int eventColumn = rows->GetIndexColumn("Code_evenement");
            const int raceColumn = rows->GetIndexColumn("Code_epreuve");
            for (int row = 0; row < rows->GetNbRows(); ++row)
            {
                // The code from the source is replaced in every row, null or not, which ties the
                // children to the new event. A missing race number becomes 1, the first race; the
                // rows of Epreuve normally have theirs from FillDefaults by now.
                rows->SetCellInt(eventColumn, row, code);
                if (raceColumn >= 0 && rows->IsCellNull(raceColumn, row))
                    rows->SetCellInt(raceColumn, row, 1);
            }
            // The break leaves only the loop over the tables, so EndBatch below still closes the
            // batch after a failure.
            if (!WriteRows(rows.get(), true, "myBase::InsertBaseEvenement"))
            {
                ok = false;
                break;
            }
        }
        m_engine->EndBatch();
        // Asked after EndBatch, since a batched write can be accepted by WriteRows and still fail
        // when the batch is carried out.
        ok = ok && m_engine->IsLastBatchOk();
    }
    // The code is handed out only once the transaction has ended well; a failure at that point
    // counts like a failed insert. When the transaction cannot undo its writes, the event is
    // deleted explicitly instead.
    if (transaction.End(ok))
        return code;
    // Nothing of the new event stays.
    if (inserted && !transaction.CanUndo())
        DeleteEvenement(code);
    return -1;
}

// ---------------------------------------------------------------- a ski-school race

namespace
{
// The Evenement record of a new ski-school event (every other field null).
void PrepareEventQRX(sqlRecord* event, const wxString& season, const wxString& origin, const wxString& name)
{
    // Month, day, hour, minute and second read as one decimal number: 7 March 14:05:09 gives
    // "0307140509", so 307140509. The largest, 1231235959, still fits in 32 bits.
    long local = 0;
    myBase::Now().Format("%m%d%H%M%S").ToLong(&local);
    // The record is the shared one of the Evenement table; clearing it keeps fields of an event
    // loaded earlier out of the new row.
    event->SetNull(-1, true);
    event->SetByName("Code_activite", "QRX");
    event->SetByName("Code_entite", "QRX");
    event->SetByName("Code_saison", season);
    event->SetByName("Code_origine", origin);
    event->SetLongByName("Code_gestion", LocalCode());
    event->SetLongByName("Code_local", static_cast<int32_t>(local));
    event->SetByName("Nom", name);
}

// The Epreuve record of the single race of a ski-school event; the day is
// the text of a date ("%4Y/%2M/%2D").
void PrepareRaceQRX(sqlRecord* race, int code, const wxString& season, const wxString& day, const wxString& discipline,
                    const wxString& grid)
{
    // Clears the whole record, so callers must set their additional fields after this call, not
    // before it.
    race->SetNull(-1, true);
    race->SetLongByName("Code_evenement", code);
    race->SetLongByName("Code_epreuve", 1);
    for (const char* column : {"Code_activite", "Code_entite", "Code_origine", "Code_niveau", "Code_regroupement"})
        race->SetByName(column, "QRX");
    race->SetByName("Code_saison", season);
    race->SetByName("Sexe", "T");
    race->SetByName("Code_calendrier", "LOCAL");
    race->SetLongByName("Code_gestion", kRaceStateCourse);
    race->SetByName("Code_grille_categorie", grid);
    race->SetByName("Code_categorie", "*");
    race->SetLongByName("Nombre_de_manche", 1);
    race->SetByName("Code_discipline", discipline);
    // The only field given through its value object, which parses the text of the day; a record
    // without that column is passed over.
    if (sqlData* date = race->GetValueByName("Date_epreuve"))
        date->Load(day);
}

// The prepared Evenement record inserted, then the race that `prepareRace`
// fills for the new code, in one transaction: the new code (also left in
// the record), or -1 with nothing of the event left.
int InsertEventAndRace(myBase& base, sqlTable* events, sqlTable* races,
                       const std::function<void(int code)>& prepareRace)
{
    // Dereferenced without a test: callers must have checked that the base has an engine, as both
    // creation methods do.
    sqlEngine& engine = *base.GetEngine();
    myBaseTransaction transaction(engine);
    // Row -1 stands for the table's record, which the Prepare functions fill, not for a row of the
    // table. If the transaction did not open, no insert is tried.
    if (!transaction.IsOpen() || !engine.TableInsert(events, -1, sqlEngine::kWriteSkipNull))
    {
        transaction.End(false);
        return -1;
    }
    const int code = engine.LastInsertId();
    bool ok = code > 0;
    if (ok)
    {
        events->GetRecord()->SetLongByName("Code", code);
        // Called only now because the race needs the event's code as its Code_evenement. The
        // callback must fill the record of `races`, which is inserted next.
        prepareRace(code);
        // The race is checked: an event without its race is not left behind.
        ok = engine.TableInsert(races, -1, sqlEngine::kWriteSkipNull);
    }
    if (transaction.End(ok))
        return code;
    // Reached with a valid code when the race's insert or the end of the transaction failed;
    // without undo, the event row would otherwise remain.
    if (code > 0 && !transaction.CanUndo())
        base.DeleteEvenement(code);
    return -1;
}
} // namespace

// Creates the event and its single race for one session and returns the event's code, or -1. It
// chooses the category grid and the event's name, fills the event record, then lets
// InsertEventAndRace store both and call back for the race once the code is known.
int myBase::CreateEvenementQRX(const sqlDate& date, const wxString& startTime, const wxString& discipline,
                               const wxString& circuit)
{
    sqlTable* events = GetTable("Evenement");
    sqlTable* races = GetTable("Epreuve");
    if (!advTools::Assert(events != nullptr && races != nullptr && m_engine != nullptr))
        return -1;
    // An empty circuit is stored as "-", so the race's Info is filled in either case.
    const wxString info = circuit.empty() ? wxString("-") : circuit;
    // The order of the tests matters: the discipline "QUALSTAG" takes "CHA/ALP" even on the surf
    // circuit, and whatever matches neither test keeps "BRISALP".
    wxString grid = "BRISALP";
    if (info == "MEMO" || discipline == "QUALSTAG")
        grid = "CHA/ALP";
    else if (info == kCircuitSurfQRX)
        grid = "CHA/SURF";
    const wxString school = GetCodeEcoleQRX();
    const wxString name = GetLibelleDisciplineQRX(discipline) + " du " + date.Format("%2D/%2M/%2Y") +
                          wxString::FromUTF8(" à ") + startTime;

    PrepareEventQRX(events->GetRecord(), m_saison, school, name);
    // The lambda captures locals by reference, which holds because InsertEventAndRace calls it
    // before returning and does not keep it.
    return InsertEventAndRace(*this, events, races, [&](int code) {
        sqlRecord* race = races->GetRecord();
        PrepareRaceQRX(race, code, m_saison, date.UnLoad(), discipline, grid);
        race->SetByName("Tir", startTime);
        race->SetByName("Info", info);
    });
}

// Same path as CreateEvenementQRX, but the name is given by the caller, the grid is fixed and the
// discipline may be one that the school adds itself.
int myBase::CreateEvenementCours(const wxString& name, const wxString& date, const wxString& specialty,
                                 const wxString& label, const wxString& organiser, const wxString& resort)
{
    sqlTable* events = GetTable("Evenement");
    sqlTable* races = GetTable("Epreuve");
    if (!advTools::Assert(events != nullptr && races != nullptr && m_engine != nullptr))
        return -1;
    sqlRecord* event = events->GetRecord();
    PrepareEventQRX(event, m_saison, "QRX", name);
    // An empty organiser or resort stays null, so the insert leaves the column out instead of
    // writing an empty text.
    if (!organiser.empty())
        event->SetByName("Organisateur", organiser);
    if (!resort.empty())
        event->SetByName("Station", resort);

    const int code = InsertEventAndRace(*this, events, races, [&](int newCode) {
        // The specialty is used only with a label and once CheckDisciplineQRX has found or created
        // it; otherwise the race falls back to "F". This runs inside the open transaction, so a
        // discipline row added here belongs to the same unit as the event.
        const bool own = !specialty.empty() && !label.empty() && CheckDisciplineQRX(specialty, label);
        PrepareRaceQRX(races->GetRecord(), newCode, m_saison, date, own ? specialty : wxString("F"), "BRISALP");
    });
    if (code > 0)
        m_engine->FlushTables();
    return code;
}

// True when the discipline exists for the current season or has just been inserted; false when the
// tables or the engine are lacking or the insert fails. An existing row keeps its own label:
// `label` serves only a new one.
bool myBase::CheckDisciplineQRX(const wxString& code, const wxString& label)
{
    sqlTable* disciplines = GetTable("Discipline");
    if (!advTools::Assert(disciplines != nullptr && m_engine != nullptr))
        return false;
    LoadDiscipline("QRX", "QRX", m_saison, code);
    sqlRecord* record = disciplines->GetRecord();
    // The load leaves its result in the table's record: a null Code there means that no such
    // discipline was found.
    if (!record->IsNullByName("Code"))
        return true;
    record->SetNull(-1, true);
    record->SetByName("Code_activite", "QRX");
    record->SetByName("Code_entite", "QRX");
    record->SetByName("Code_saison", m_saison);
    record->SetByName("Code_origine", "QRX");
    record->SetByName("Code", code);
    record->SetLongByName("Ordre", 99);
    record->SetByName("Officiel", "N");
    record->SetByName("Code_international", code);
    record->SetByName("Libelle", label);
    record->SetByName("Sexe", "T");
    record->SetByName("Format_temps", ".");
    return m_engine->TableInsert(disciplines, -1, sqlEngine::kWriteSkipNull);
}

// ---------------------------------------------------------------- forerunners and medals

int32_t myBase::BaseTimeOuvreur(int32_t time, double factor, bool percent)
{
    // Stays -1 for a percentage of -100 or less, where the divisor would be zero or negative. As a
    // factor, 61234 ms x 0.98 = 60009.32 gives 60000; as a percentage, 61234 x 100 / (2 + 100) =
    // 60033.33 gives 60030.
    double value = -1;
    if (!percent)
        value = time * 1000.0 * factor / 1000.0;
    else if (factor > -100)
        value = time * 100.0 / (factor + 100.0);
    // Written as a negated range so that a NaN is refused too, and placed before the cast because
    // converting an out-of-range double to int32_t is undefined.
    if (!(value >= 0 && value < INT32_MAX))
        return -1;
    // The integer division drops the last digit: times are cut down to 10 ms, not rounded.
    return static_cast<int32_t>(value) / 10 * 10;
}

// Recomputes Base for the forerunners of one run and returns the smallest, in milliseconds, or -1
// when there is none. It also writes changed bases to the database, copies the best row into the
// table's record and reports its index through bestRow.
int myBase::CalculTempsBaseOuvreur(int run, bool percent, sqlTable* forerunners, int* bestRow)
{
    // A run of 0 or less counts as run 1.
    const int r = run > 0 ? run : 1;
    if (bestRow)
        *bestRow = -1;
    sqlTable* table = forerunners;
    // Without a table from the caller, one table per run is created on first use, registered under
    // its name and found again by later calls; its rows are reloaded on each of them. A table
    // given by the caller must already be loaded.
    if (!table)
    {
        const sqlTable* structure = GetTable("Epreuve_Alpine_Manche_Ouvreur");
        if (!advTools::Assert(structure != nullptr))
            return -1;
        const wxString name = wxString::Format("Epreuve_Alpine_Manche_Ouvreur_M%d", r);
        table = GetTable(name);
        if (!table)
        {
            table = new sqlTable(*structure, false, true, true, true);
            table->SetName(name);
            AddTable(table);
        }
        LoadEpreuveAlpineMancheOuvreur(GetCodeEvenement(), -1, r, table);
    }
    const int runColumn = table->GetIndexColumn("Code_manche");
    const int timeColumn = table->GetIndexColumn("Tps");
    const int handicapColumn = table->GetIndexColumn("Handicap");
    const int baseColumn = table->GetIndexColumn("Base");
    if (!advTools::Assert(runColumn >= 0 && timeColumn >= 0 && handicapColumn >= 0 && baseColumn >= 0))
        return -1;
    table->SetColumnFormat(handicapColumn, percent ? "%-.2lf" : "%-.4lf");

    int best = -1;
    int bestIndex = -1;
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        // A null run number reads as -1 and cannot match, since r is at least 1.
        if ((table->IsCellNull(runColumn, row) ? -1 : table->GetCellInt(runColumn, row)) != r)
            continue;
        const int32_t time = table->IsCellNull(timeColumn, row) ? -1 : table->GetCellInt(timeColumn, row);
        int64_t base = -1;
        // Only a real time (2 ms or more) has a base; a percentage of -100
        // or less has none.
        if (time >= 2 && !table->IsCellNull(handicapColumn, row))
            base = BaseTimeOuvreur(time, table->GetCellDouble(handicapColumn, row), percent);
        // A null Base counts as 0: a forerunner without a base gets -1.
        const int32_t stored = table->IsCellNull(baseColumn, row) ? 0 : table->GetCellInt(baseColumn, row);
        // Only changed values are written, so a repeated call on unchanged rows causes no updates.
        // With m_noWrite set, the table in memory still gets the new base and the database does
        // not.
        if (base != stored)
        {
            table->SetCellInt(baseColumn, row, static_cast<int32_t>(base));
            if (!m_noWrite && m_engine)
                m_engine->TableUpdateColumns(table, row, "Base", "Epreuve_Alpine_Manche_Ouvreur");
        }
        // The strict comparison keeps the first of several equal bases.
        if (base >= 0 && (best < 0 || base < best))
        {
            best = static_cast<int>(base);
            bestIndex = row;
        }
    }
    if (bestIndex >= 0)
        table->CopyRowToRecord(bestIndex);
    if (bestRow)
        *bestRow = bestIndex;
    return best;
}

// Returns a new table that is not registered with the base, so the caller owns it and must delete
// it; null when the structure table is lacking. The races are loaded first because they decide
// whether Handicap is a percentage or a factor.
sqlTable* myBase::GetTableOuvreurBase(int event, int run, bool bestOnly)
{
    const sqlTable* structure = GetTable("Epreuve_Alpine_Manche_Ouvreur");
    if (!advTools::Assert(structure != nullptr))
        return nullptr;
    const sqlTable* races = LoadEpreuve(event, -1);
    auto* table = new sqlTable(*structure, false, true, true, true);
    LoadEpreuveAlpineMancheOuvreur(event, -1, run, table);
    int best = -1;
    CalculTempsBaseOuvreur(run, IsHandicapPourcentage(races), table, &best);
    if (bestOnly)
    {
        if (best >= 0)
        {
            // The rows after the best go first, while its index still holds. With best 2 in 5
            // rows, rows 3 and 4 are removed, then rows 0 and 1, leaving one.
            table->RemoveRowAt(best + 1, table->GetNbRows() - best - 1);
            table->RemoveRowAt(0, best);
        }
        advTools::Assert(best < 0 || table->GetNbRows() == 1);
        return table;
    }
    const int baseColumn = table->GetIndexColumn("Base");
    // Runs backwards because a removal shifts the later rows down. Rows whose base is null, -1 or
    // 0 are dropped.
    for (int row = table->GetNbRows() - 1; row >= 0; --row)
        if ((table->IsCellNull(baseColumn, row) ? -1 : table->GetCellInt(baseColumn, row)) <= 0)
            table->RemoveRowAt(row);
    return table;
}

// Builds a display table with one column per medal: row 0 holds the threshold, row 1 the time it
// allows. The caller owns the result. Computing the best base goes through CalculTempsBaseOuvreur,
// so this call can also update Base in the database.
sqlTable* myBase::CreateTableOuvertureMedaille(int event, int run, const wxString& format)
{
    const sqlTable* races = LoadEpreuve(event, -1);
    const sqlTable* structure = GetTable("Epreuve_Alpine_Manche_Ouvreur");
    if (!advTools::Assert(races != nullptr && structure != nullptr))
        return nullptr;
    const bool hasRace = races->GetNbRows() > 0;
    const wxString discipline = hasRace ? races->GetCellByName("Code_discipline", 0) : wxString();
    const wxString season = hasRace ? races->GetCellByName("Code_saison", 0) : wxString();
    const int64_t climb =
        hasRace && !myBaseCells::IsEmpty(*races, "Montee_maxi", 0) ? races->GetCellIntByName("Montee_maxi", 0) : 0;

    auto* table = new sqlTable("Ouverture_Medaille");
    table->AddColumnChar("Label");
    table->AddRow();
    table->AddRow();
    table->SetCell(0, 0, "%");
    table->SetCell(0, 1, "Temps");

    std::unique_ptr<sqlTable> forerunners(new sqlTable(*structure, false, true, true, true));
    LoadEpreuveAlpineMancheOuvreur(event, -1, run, forerunners.get());
    // Held in 64 bits for the products below: 105 x a base of 30,000,000 ms is already beyond 32
    // bits.
    const int64_t best = CalculTempsBaseOuvreur(run, IsHandicapPourcentage(races), forerunners.get(), nullptr);

    // Without medals the table keeps just its label column and its two rows.
    const sqlTable* medals = LoadMedaille(discipline, season);
    for (int k = 0; medals && k < medals->GetNbRows(); ++k)
    {
        const int column = table->AddColumnChar(wxString::Format("M%d", k + 1));
        table->SetColumnLabel(column, medals->GetCellByName("Libelle", k));
        const double bound = medals->GetCellDoubleByName("Borne_sup", k);
        table->SetCell(column, 0, wxString::FromCDouble(bound));
        // Whole milliseconds: B x (100 +- bound) / 100 cut down to 10 ms.
        int64_t time = -1;
        // Here the bound is a climb per hour and the forerunners play no part: a climb of 900 at
        // 600 per hour gives 5400 s, stored as 5400000 ms. Without a climb, or with a bound of
        // 1.01 or less, there is no time.
        if (discipline == "TRACE")
        {
            if (climb >= 1 && bound > 1.01)
                time = static_cast<int64_t>(std::floor(climb * 3600.0 / bound)) * 1000;
        }
        else if (best >= 1)
        {
            // "SAUT" subtracts the bound from 100, the others add it. With a best of 60030 and a
            // bound of 5, the products are 5702850 and 6303150.
            const int64_t product = discipline == "SAUT" ? static_cast<int64_t>(std::floor((100.0 - bound) * best))
                                                         : static_cast<int64_t>(std::floor(100.0 + bound)) * best;
            // Divides by 100 for the percentage and cuts to 10 ms in one step: 6303150 gives
            // 63030. A bound above 100 for "SAUT" makes the product negative, hence no time.
            time = product >= 0 ? product / 1000 * 10 : -1;
        }
        // The range is tested in 64 bits before the cast; a medal without a usable time keeps its
        // threshold and gets no text in the time row.
        if (time >= 0 && time <= INT32_MAX)
            table->SetCell(column, 1, sqlChrono::FormatChrono(static_cast<int32_t>(time), format));
    }
    return table;
}
