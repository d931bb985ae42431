// Result rows written the moment a time is taken or corrected: a duel
// lane's time, competitor and rank, an intermediate time, a run's raw time
// and penalty, and its start rank. Each writes the row of exactly its keys
// and inserts it when there is none (the duel rank only updates), in one
// statement where the engine has an upsert on that key, so a row is never
// reported stored when it was not. A read-only timing station (noWrite)
// writes none of them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// What an update by keys did.
enum class KeyedUpdate
{
    Failed,
    None,
    Row
};

// One value of a written row: a whole number or a text.
struct RowValue
{
    const char* column;
    int number;
    wxString text;
    bool isText;
};

RowValue IntValue(const char* column, int value)
{
    return {column, value, wxString(), false};
}

RowValue TextValue(const char* column, const wxString& value)
{
    return {column, 0, value, true};
}

// "Update <table> Set <column> = <value>, ..." on the row of the keys. The
// values and keys are bound to a statement the engine keeps prepared (the
// web database gets their literals).
KeyedUpdate UpdateByKeys(sqlEngine& engine, const wxString& table, const std::vector<RowValue>& set,
                         const myBaseWhere& keys)
{
    std::vector<std::unique_ptr<sqlData>> owned;
    std::vector<const sqlData*> values;
    wxString assignments;
    for (const RowValue& v : set)
    {
        if (!assignments.empty())
            assignments += L", ";
        assignments += advString::WidenAscii(v.column); // ASCII, without the locale's conversion
        assignments += L" = ?";
        if (v.isText)
            owned.push_back(std::make_unique<sqlChar>(sqlTypeText, v.text));
        else
            owned.push_back(std::make_unique<sqlLong>(v.number));
        values.push_back(owned.back().get());
    }
    bool ok = false;
    if (keys.IsBindable())
    {
        values.insert(values.end(), keys.Values().begin(), keys.Values().end());
        ok = engine.QueryValues(L"Update " + table + L" Set " + assignments + keys.BoundStr(), values.data(),
                                values.size());
    }
    else
        ok = engine.Query(sqlEngine::WithLiterals(L"Update " + table + L" Set " + assignments, values.data(),
                                                  values.size()) +
                          keys.Str());
    if (!ok)
        return KeyedUpdate::Failed;
    const int64_t affected = engine.GetAffectedRows();
    if (affected >= 0)
        return affected > 0 ? KeyedUpdate::Row : KeyedUpdate::None;
    // An engine that cannot tell (the web database): the row is looked for.
    return engine.SelectInt("Select Count(*) From " + table + keys.Str(), 0) > 0 ? KeyedUpdate::Row : KeyedUpdate::None;
}

// The condition "a = ? And b = ?" on the keys' values.
myBaseWhere WhereOf(const std::vector<RowValue>& keys)
{
    myBaseWhere where;
    for (const RowValue& k : keys)
        if (k.isText)
            where.Text(k.column, k.text);
        else
            where.Int(k.column, k.number);
    return where;
}

// These values into the table's record, their columns appended.
bool FillRecord(sqlTable* table, const std::vector<RowValue>& values, sqlIndexArray& columns)
{
    sqlRecord* record = table->GetRecord();
    for (const RowValue& v : values)
    {
        const int column = record->GetIndexLocal(v.column, std::strlen(v.column));
        if (!advTools::Assert(column >= 0))
            return false;
        if (v.isText)
            record->Set(column, v.text);
        else
            record->SetLong(column, v.number);
        columns.push_back(column);
    }
    return true;
}

// The table's record with these values only, inserted with exactly these
// columns (a time of -1 is written as -1, not left out).
bool InsertValues(sqlEngine& engine, sqlTable* table, const std::vector<RowValue>& values)
{
    table->GetRecord()->SetNull(-1, true);
    sqlIndexArray columns;
    return FillRecord(table, values, columns) && engine.TableInsertColumnsBound(table, -1, columns);
}

// The row of the keys given the values `set`, inserted with both where
// there is none. One statement where the table's key in the database is
// exactly these keys and the engine has one (TableUpsertColumnsBound);
// else the update by the keys and, where it found no row, the insert.
bool WriteKeyedRow(sqlEngine& engine, sqlTable* table, const wxString& name, const std::vector<RowValue>& keys,
                   const std::vector<RowValue>& set)
{
    table->GetRecord()->SetNull(-1, true);
    sqlIndexArray columns;
    if (!FillRecord(table, keys, columns))
        return false;
    sqlIndexArray key = columns;
    sqlIndexArray primary = table->GetPrimary();
    std::sort(key.begin(), key.end());
    std::sort(primary.begin(), primary.end());
    if (key == primary && FillRecord(table, set, columns))
    {
        const int upserted = engine.TableUpsertColumnsBound(table, -1, columns);
        if (upserted >= 0)
            return upserted == 1;
    }
    const KeyedUpdate updated = UpdateByKeys(engine, name, set, WhereOf(keys));
    if (updated != KeyedUpdate::None)
        return updated == KeyedUpdate::Row;
    std::vector<RowValue> row = keys;
    row.insert(row.end(), set.begin(), set.end());
    return InsertValues(engine, table, row);
}

// The key of one lane's row of Resultat_Duel.
std::vector<RowValue> DuelLaneKeys(int event, int race, int tour, int duel, int lane, int run)
{
    return {IntValue("Code_evenement", event), IntValue("Code_epreuve", race), IntValue("Code_tour", tour),
            IntValue("Code_duel", duel),       IntValue("Code_couloir", lane), IntValue("Code_manche", run)};
}

// One column of a competitor's row of a run in Resultat_Manche, the row
// inserted when it is missing.
bool UpsertRun(sqlEngine* engine, sqlTable* table, int event, int run, const wxString& competitor,
               const RowValue& value)
{
    if (!advTools::Assert(table != nullptr && engine != nullptr && run > 0 && !competitor.empty()))
        return false;
    return WriteKeyedRow(
        *engine, table, L"Resultat_Manche",
        {IntValue("Code_evenement", event), IntValue("Code_manche", run), TextValue("Code_coureur", competitor)},
        {value});
}
} // namespace

bool myBase::UpdateResultatDuelTps(int event, int race, int tour, int duel, int lane, int run, int tps,
                                   const wxString& competitor)
{
    if (m_noWrite)
        return true;
    sqlTable* table = GetTable("Resultat_Duel");
    if (!advTools::Assert(table != nullptr && m_engine != nullptr))
        return false;
    return WriteKeyedRow(*m_engine, table, L"Resultat_Duel", DuelLaneKeys(event, race, tour, duel, lane, run),
                         {IntValue("Tps", tps), TextValue("Code_coureur", competitor)});
}

bool myBase::UpdateResultatDuelClt(int event, int race, int tour, int duel, int lane, int run, int clt)
{
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    // A lane without its row has no rank to take.
    return UpdateByKeys(*m_engine, L"Resultat_Duel", {IntValue("Clt", clt)},
                        WhereOf(DuelLaneKeys(event, race, tour, duel, lane, run))) == KeyedUpdate::Row;
}

bool myBase::UpdateResultatInter(int event, int run, int inter, const wxString& competitor, int tps)
{
    if (m_noWrite)
        return true;
    sqlTable* table = GetTable(L"Resultat_Inter");
    if (!advTools::Assert(table != nullptr && m_engine != nullptr && run > 0 && inter > 0 && !competitor.empty()))
        return false;
    return WriteKeyedRow(*m_engine, table, L"Resultat_Inter",
                         {IntValue("Code_evenement", event), IntValue("Code_manche", run),
                          IntValue("Code_inter", inter), TextValue("Code_coureur", competitor)},
                         {IntValue("Tps_chrono", tps), IntValue("Tps", tps)});
}

bool myBase::UpdateResultatMancheTpsChrono(int event, int run, const wxString& competitor, int tpsChrono)
{
    return m_noWrite || UpsertRun(m_engine, GetTable(L"Resultat_Manche"), event, run, competitor,
                                  IntValue("Tps_chrono", tpsChrono));
}

bool myBase::UpdateResultatManchePenalite(int event, int run, const wxString& competitor, const wxString& penalty)
{
    return m_noWrite ||
           UpsertRun(m_engine, GetTable(L"Resultat_Manche"), event, run, competitor, TextValue("Penalite", penalty));
}

bool myBase::UpdateResultatMancheRang(int event, int run, const wxString& competitor, int rang)
{
    return m_noWrite || UpsertRun(m_engine, GetTable(L"Resultat_Manche"), event, run, competitor, IntValue("Rang", rang));
}

bool myBase::SetRecordResultatParallele(int tour, int niveau, int sequence, int row)
{
    const sqlTable* results = GetTable("Resultat");
    sqlRecord* record = GetRecord("Resultat_Parallele");
    if (!advTools::Assert(results != nullptr && record != nullptr && row >= 0 && row < results->GetNbRows()))
        return false;
    const int event =
        results->IsCellNullByName("Code_evenement", row) ? -1 : results->GetCellIntByName("Code_evenement", row, -1);
    const wxString competitor = results->GetCellByName("Code_coureur", row);
    const wxString bib = results->GetCellByName("Dossard", row);
    record->SetNull(-1, true);
    record->SetLongByName("Code_evenement", event);
    record->SetLongByName("Code_tour", tour);
    record->SetLongByName("Code_niveau", niveau);
    record->SetLongByName("Code_sequence", sequence);
    record->SetByName("Code_coureur", competitor);
    record->SetByName("Info", bib);
    return true;
}
