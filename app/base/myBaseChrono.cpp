// Timing records: every impulse of a run becomes one Resultat_Chrono row
// numbered by Seq. Several stations store into the same run at once, so the
// number is read and used under a lock they all share: a table write lock
// on MySQL, SQLite's writing transaction (taken at its start, waiting
// through the busy time-out), a range lock inside the transaction on SQL
// Server. A number found taken all the same (a row carrying its own Seq, a
// database without locks) is replaced by the next free one: an impulse is
// never dropped for its number.
#include <algorithm>
#include <set>

#include <sqlite3.h>

#include <wx/time.h>
#include <wx/utils.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
// Attempts at storing one row whose number was found taken.
constexpr int kSeqAttempts = 20;

// The character of the passage: start, finish, intermediates 1 and 2.
const wchar_t* Origine(int id)
{
    switch (id)
    {
    case -1: return L"A";
    case 0: return L"D";
    case 1: return L"1";
    case 2: return L"2";
    default: return L"?";
    }
}

// The lock of the run's numbering, released on every path.
class SeqLock
{
public:
    explicit SeqLock(sqlEngine& engine) : m_engine(engine), m_kind(engine.GetKind()) {}
    SeqLock(const SeqLock&) = delete;
    SeqLock& operator=(const SeqLock&) = delete;
    ~SeqLock() { Release(); }

    bool Take()
    {
        switch (m_kind)
        {
        case sqlEngineMySQL:
            m_held = m_engine.Query("LOCK TABLE Resultat_Chrono WRITE");
            break;
        case sqlEngineSQLite:
            // Inside the caller's transaction the numbering is the caller's.
            if (m_engine.GetTransactionDepth(true) > 0)
                return true;
            m_held = myBase::BeginImmediate(m_engine, 0);
            break;
        default:
            // SQL Server: the range lock of the max(Seq) read lasts to the
            // commit. The web database has no transaction (nothing happens).
            if (m_engine.GetTransactionDepth(true) > 0)
                return true;
            m_held = m_engine.Begin() || m_kind == sqlEngineCURL;
            break;
        }
        return m_held;
    }

    // False when the stored rows could not be made lasting.
    bool Release()
    {
        if (!m_held)
            return true;
        m_held = false;
        if (m_kind == sqlEngineMySQL)
            return m_engine.Query("UNLOCK TABLES");
        if (m_engine.GetTransactionDepth(true) == 0)
            return true;
        if (m_engine.Commit(true))
            return true;
        m_engine.Rollback();
        return false;
    }

private:
    sqlEngine& m_engine;
    int m_kind;
    bool m_held = false;
};
} // namespace

namespace
{
// While a writing transaction is being waited for: SQLite's own busy wait
// sleeps ever longer (up to 100 ms a time), so a station that keeps storing
// can hold the lock at every one of its looks for the whole time-out. Short
// regular looks give every waiting station its turn.
struct FairWait
{
    wxLongLong deadline;
};

int FairBusy(void* context, int)
{
    const auto* wait = static_cast<const FairWait*>(context);
    if (wxGetUTCTimeMillis() >= wait->deadline)
        return 0;
    wxMilliSleep(1);
    return 1;
}
} // namespace

bool myBase::BeginImmediate(sqlEngine& engine, int waitSeconds)
{
    auto* sqlite = dynamic_cast<sqlSQLite*>(&engine);
    sqlite3* handle = sqlite ? sqlite->GetHandle() : nullptr;
    if (!handle)
        return false;
    // Waiting is not an error: the attempts go through the engine's kept
    // statement unreported, each looking again and again through the
    // engine's busy time-out; the engine's own busy wait is put back
    // afterwards.
    const wxLongLong start = wxGetUTCTimeMillis();
    int code = SQLITE_MISUSE;
    do
    {
        FairWait wait{wxGetUTCTimeMillis() + sqlite->GetBusyTimeout()};
        sqlite3_busy_handler(handle, FairBusy, &wait);
        code = sqlite->BeginImmediate();
        sqlite->SetBusyTimeout(sqlite->GetBusyTimeout());
    } while (code == SQLITE_BUSY && (wxGetUTCTimeMillis() - start).GetValue() < waitSeconds * 1000LL);
    // The engine's depth follows SQLite's own state.
    engine.GetTransactionDepth(true);
    return code == SQLITE_OK;
}

bool myBase::SeqTaken(int event, int run, int seq)
{
    myBaseWhere where;
    where.Int("Code_evenement", event).Int("Code_manche", run).Int("Seq", seq);
    return m_engine->SelectIntBound("Select Count(*) From Resultat_Chrono" + where.BoundStr(), where.Values().data(),
                                    where.Values().size(), 0) > 0;
}

int myBase::InsertResultatChrono(sqlTable* rows, int event, int run, int& seq)
{
    if (!advTools::Assert(rows != nullptr))
        return 0;
    if (m_noWrite)
        return rows->GetNbRows();
    if (!m_engine || rows->GetNbRows() == 0)
        return 0;
    // Wide literals: a narrow one would go through the locale's conversion
    // on every stored impulse.
    const int seqColumn = rows->GetIndexColumn(L"Seq");
    const int idColumn = rows->GetIndexColumn(L"Id");
    const int eventColumn = rows->GetIndexColumn(L"Code_evenement");
    const int runColumn = rows->GetIndexColumn(L"Code_manche");
    const int origineColumn = rows->GetIndexColumn(L"Origine");
    const int bibColumn = rows->GetIndexColumn(L"Dossard");
    if (!advTools::Assert(seqColumn >= 0 && idColumn >= 0 && eventColumn >= 0 && runColumn >= 0))
        return 0;

    SeqLock lock(*m_engine);
    if (!lock.Take())
    {
        m_engine->ErrorLine(wxString::Format(
            L"myBase::InsertResultatChrono : base verrouillée, %d passage(s) non enregistré(s)", rows->GetNbRows()));
        return 0;
    }
    int last = MaxSeqChrono(event, run, true);
    // The numbers the rows carry themselves are not handed out to others.
    std::set<int> carried;
    for (int row = 0; row < rows->GetNbRows(); ++row)
        if (!rows->IsCellNull(seqColumn, row))
            carried.insert(rows->GetCellInt(seqColumn, row));
    const auto next = [&]() {
        do
            ++last;
        while (carried.count(last));
        return last;
    };

    int stored = 0;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        rows->SetCellInt(eventColumn, row, event);
        rows->SetCellInt(runColumn, row, run);
        if (rows->IsCellNull(seqColumn, row))
            rows->SetCellInt(seqColumn, row, next());
        else if (SeqTaken(event, run, rows->GetCellInt(seqColumn, row)))
            rows->SetCellInt(seqColumn, row, next());
        if (rows->IsCellNull(idColumn, row))
        {
            // Every impulse belongs to a passage: the start stands in.
            advTools::Assert(false);
            rows->SetCellInt(idColumn, row, 0);
        }
        if (origineColumn >= 0)
            rows->SetCell(origineColumn, row, Origine(rows->GetCellInt(idColumn, row)));

        bool ok = false;
        for (int attempt = 0; attempt < kSeqAttempts && !ok; ++attempt)
        {
            const sqlIndexArray columns = sqlEngine::GetInsertColumns(*rows, row, sqlEngine::kWriteSkipNull);
            ok = m_engine->TableInsertColumnsBound(rows, row, columns, L"Resultat_Chrono");
            if (ok || !SeqTaken(event, run, rows->GetCellInt(seqColumn, row)))
                break;
            // Taken meanwhile (a database without locks): the next free one.
            last = std::max(last, MaxSeqChrono(event, run, true));
            rows->SetCellInt(seqColumn, row, next());
        }
        if (ok)
            ++stored;
        else
            m_engine->ErrorLine(wxString::Format(
                L"myBase::InsertResultatChrono : passage non enregistré (épreuve %d, manche %d, dossard %s)", event,
                run, bibColumn >= 0 ? rows->GetCell(bibColumn, row) : wxString()));
    }
    if (!lock.Release())
    {
        m_engine->ErrorLine(wxString::Format(
            L"myBase::InsertResultatChrono : validation impossible, %d passage(s) non enregistré(s)", stored));
        return 0;
    }
    seq = last;
    return stored;
}

namespace
{
// The presentation of the passage lists.
void PresentPassages(sqlTable* table)
{
    struct Column
    {
        const char* name;
        const char* label;
        int width; // 0: keep; below 0: pixels
        const char* format;
    };
    const Column columns[] = {
        {"Seq", "Seq", 5, nullptr},
        {"Heure", "Heure", 14, "%zero%2hh%2m:%2s.%3f"},
        {"Dossard", "Dos", 5, nullptr},
        {"Dossard_anc", "Anc", 5, nullptr},
        {"Id", "Passage", 0, nullptr},
        {"Tag", "Tag", 12, nullptr},
        {"Device", "Origine", 20, nullptr},
        {"Log", "Log", 5, nullptr},
        {"State", "E.", -18, nullptr},
    };
    wxString visible;
    for (const Column& c : columns)
    {
        const int index = table->GetIndexColumn(c.name);
        if (index < 0)
            continue;
        table->SetColumnLabel(index, c.label);
        if (c.width != 0)
            table->SetColumnWidth(index, c.width);
        if (c.format)
            table->SetColumnFormat(index, c.format);
    }
    for (const char* name : {"Seq", "Dossard", "Heure", "Device", "Dossard_anc", "State", "Tag"})
        if (table->GetIndexColumn(name) >= 0)
            visible += (visible.empty() ? "" : ",") + wxString(name);
    table->SetVisibleColumns(visible);
}
} // namespace

sqlTable* myBase::GetTableChronoPassage(int event, int run, int id, bool descending)
{
    const sqlTable* structure = GetTable("Resultat_Chrono");
    if (!structure || !m_engine)
        return nullptr;
    auto* table = new sqlTable(*structure, false, true, true, true);
    m_engine->SelectIntoTable(table,
                              "Select * From Resultat_Chrono" +
                                  myBaseWhere().Int("Code_evenement", event).Int("Code_manche", run).Int("Id", id).Str() +
                                  (descending ? " Order By Seq Desc" : " Order By Seq Asc"),
                              true, -1);
    PresentPassages(table);
    return table;
}

sqlTable* myBase::GetTableChronoSeq(int event, int run, int seq)
{
    const sqlTable* structure = GetTable("Resultat_Chrono");
    if (!structure || !m_engine)
        return nullptr;
    auto* table = new sqlTable(*structure, false, true, true, true);
    m_engine->SelectIntoTable(
        table,
        "Select * From Resultat_Chrono" +
            myBaseWhere().Int("Code_evenement", event).Int("Code_manche", run).Int("Seq", seq).Str(),
        true, -1);
    PresentPassages(table);
    return table;
}

sqlTable* myBase::GetTableChronoRun(int event, int run)
{
    const sqlTable* structure = GetTable("Resultat_Chrono");
    if (!structure || !m_engine)
        return nullptr;
    auto* table = new sqlTable(*structure, false, true, true, true);
    m_engine->SelectIntoTable(table,
                              "Select * From Resultat_Chrono" +
                                  myBaseWhere().Int("Code_evenement", event).Int("Code_manche", run).Str() +
                                  " Order By Seq",
                              true, -1);
    return table;
}

bool myBase::InsertResultatParallele(int event, int tour, int niveau, int sequence, const wxString& competitor,
                                     const wxString& info)
{
    sqlTable* table = LoadResultatParallele(event, tour, niveau, sequence);
    if (!table || table->GetNbRows() > 0)
        return false;
    sqlRecord* record = table->GetRecord();
    record->SetNull(-1, true);
    record->SetLongByName("Code_evenement", event);
    record->SetLongByName("Code_tour", tour);
    record->SetLongByName("Code_niveau", niveau);
    record->SetLongByName("Code_sequence", sequence);
    record->SetByName("Code_coureur", competitor);
    record->SetByName("Info", info);
    ClearCacheParallele(event, tour, niveau);
    return m_engine->TableInsert(table, -1, sqlEngine::kWriteSkipNull);
}

bool myBase::CanExtendPassageStore()
{
    if (m_noWrite || !m_engine || m_engine->GetTransactionDepth(true) != 0)
        return false;
    const int kind = m_engine->GetKind();
    return kind == sqlEngineSQLite || kind == sqlEngineODBC;
}

bool myBase::BeginPassageStore()
{
    if (!advTools::Assert(CanExtendPassageStore()))
        return false;
    if (m_engine->GetKind() == sqlEngineSQLite ? BeginImmediate(*m_engine, 0) : m_engine->Begin())
        return true;
    m_engine->ErrorLine(L"myBase::InsertResultatChrono : base verrouillée, passage non enregistré");
    return false;
}

int myBase::InsertResultatChronoReleasing(sqlTable* rows, int event, int run, int& seq, sqlTable* released)
{
    if (!released || m_noWrite || !m_engine)
        return InsertResultatChrono(rows, event, run, seq);
    if (!advTools::Assert(rows != nullptr))
        return 0;
    const int count = rows->GetNbRows();
    // SQLite: the numbering, the new row and the release in one writing
    // transaction (InsertResultatChrono numbers inside the caller's).
    const bool own = m_engine->GetKind() == sqlEngineSQLite && m_engine->GetTransactionDepth(true) == 0;
    if (own && !BeginImmediate(*m_engine, 0))
    {
        m_engine->ErrorLine(L"myBase::InsertResultatChrono : base verrouillée, passage non enregistré");
        return 0;
    }
    int last = seq;
    const int stored = InsertResultatChrono(rows, event, run, last);
    bool ok = stored == count && UpdateResultatChrono(released, event, run) == released->GetNbRows();
    if (own)
    {
        if (ok && !m_engine->Commit(true))
            ok = false;
        if (!ok)
            m_engine->Rollback();
        m_engine->GetTransactionDepth(true);
    }
    else if (!ok && stored > 0)
    {
        // No transaction across the table lock: the new rows go again.
        const int seqColumn = rows->GetIndexColumn("Seq");
        for (int row = 0; row < count; ++row)
            m_engine->Query("Delete From Resultat_Chrono" + myBaseWhere()
                                                              .Int("Code_evenement", event)
                                                              .Int("Code_manche", run)
                                                              .Int("Seq", rows->GetCellInt(seqColumn, row))
                                                              .Str());
    }
    if (!ok)
        return 0;
    seq = last;
    return stored;
}
