// The SQLite engine on the paths a race leans on, each beside the bare
// sqlite3 C API doing the same work:
// - one passage inserted in autocommit into a file database in WAL mode (the
//   latency from a timing impulse to a stored row);
// - 20,000 passages written in one transaction;
// - TableLoad of 20,000 passages beside a plain sqlite3_step loop that reads
//   the same columns into plain structures.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchRatio.h"
#include "testTempFolder.h"
#include "sqlChrono.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
constexpr int kPassages = 20000;

// The comma operator makes the three calls during static initialisation, before main; the final
// true only gives the constant a value.
[[maybe_unused]] const bool kGoals =
    (benchRatio::SetGoal("InsertOne", 1.2), benchRatio::SetGoal("Passages20000", 1.5),
     benchRatio::SetGoal("TableLoad", 1.5), true);

// Both sides create their table from this text. There is no "If Not Exists", so it fails on a file
// that already has the table.
const char* const kCreate = "Create Table Passage (Id integer primary key autoincrement, Code_evenement integer, "
                            "Code_manche integer, Dossard integer, Heure_passage int_chrono, Tps_chrono int_chrono, "
                            "Canal integer, Source text, Commentaire text)";

// The passage table in memory, its column record holding one passage.
sqlTable* NewPassageTable()
{
    // The caller owns the table and must delete it. The columns follow the order of kCreate, which
    // the indexes in SetPassage depend on.
    auto* t = new sqlTable("Passage");
    t->AddColumnLong("Id");
    t->AddColumnLong("Code_evenement");
    t->AddColumnLong("Code_manche");
    t->AddColumnLong("Dossard");
    t->AddColumnChrono("Heure_passage");
    t->AddColumnChrono("Tps_chrono");
    t->AddColumnLong("Canal");
    t->AddColumnChar("Source");
    t->AddColumnChar("Commentaire");
    t->SetColumnStyle(0, sqlField::kStyleDefault | sqlField::kStylePrimary | sqlField::kStyleAutoIncrement);
    t->SetPrimary("Id");
    return t;
}

void SetPassage(sqlTable& t, int row, int i)
{
    // Column 0, the Id, is left alone for the database to number. With i = 1 the rest is bib 2,
    // time 36,000,137, chrono 67,919 and channel 1, the very values written out in InsertOne_ref.
    // Changing a formula here means changing both reference inserts.
    t.SetCellInt(1, row, 12);
    t.SetCellInt(2, row, 1);
    t.SetCellInt(3, row, 1 + i % 2000);
    t.SetCellInt(4, row, 36000000 + i * 137);
    t.SetCellInt(5, row, 60000 + (i * 7919) % 120000);
    t.SetCellInt(6, row, i % 8);
    t.SetCell(7, row, L"Cellule arriv\u00e9e");
    t.SetCell(8, row, wxString::Format(L"Passage n\u00b0 %d", i));
}

sqlSQLite* OpenEngine(const std::string& path)
{
    auto* db = new sqlSQLite("Base SQLite-bench", true);
    // Connecting and creating the table must both succeed, so the path has to name a new file. The
    // caller deletes the engine; null means failure and leaves nothing to free.
    if (!db->Connect("", wxString::FromUTF8(path), "", "", 0, "") || !db->Query(kCreate))
    {
        delete db;
        return nullptr;
    }
    return db;
}

sqlite3* OpenBare(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed all
        // the same.
        sqlite3_close(db);
        return nullptr;
    }
    // Has to match how the engine writes for the comparison to be fair. In WAL mode with
    // synchronous at NORMAL, a commit appends to the log without waiting for a sync each time. The
    // journal mode stays with the file, but synchronous holds for this connection only.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    return db;
}

// ---------------------------------------------------------------- one insert, autocommit

void InsertOne_ours(benchmark::State& state)
{
    // Declared before the database is opened, and the database is closed by hand at the end, so
    // the folder outlives the open file.
    TempFolder folder("rt-sqlite-bench");
    sqlSQLite* db = OpenEngine(folder.Native("ours.db"));
    if (!db)
        return state.SkipWithError("cannot open the database");
    sqlTable* t = NewPassageTable();
    t->AddRow();
    SetPassage(*t, 0, 1);
    // The same row goes in on each pass, which works only while the Id is left for the database to
    // number. No transaction is opened around it, so each insert is committed on its own.
    for (auto _ : state)
        if (!db->TableInsert(t, 0, sqlEngine::kWriteSkipNull))
            state.SkipWithError("insert failed");
    delete t;
    delete db;
}

void InsertOne_ref(benchmark::State& state)
{
    TempFolder folder("rt-sqlite-bench");
    sqlite3* db = OpenBare(folder.Native("ref.db"));
    if (!db)
        return state.SkipWithError("cannot open the database");
    // The literal is split after \xa9 because a hex escape takes all the hex digits that follow,
    // and the next letter, e, is one.
    const std::string sql = "Insert Into Passage (Code_evenement,Code_manche,Dossard,Heure_passage,Tps_chrono,Canal,"
                            "Source,Commentaire) Values (12,1,2,36000137,67919,1,'Cellule arriv\xc3\xa9" "e',"
                            "'Passage n\xc2\xb0 1')";
    for (auto _ : state)
    {
        sqlite3_stmt* statement = nullptr;
        // Preparing and finalizing stay inside the loop, so the reference also pays for parsing
        // the statement at each insert.
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        if (sqlite3_step(statement) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

// ---------------------------------------------------------------- 20,000 passages in one transaction

void Passages20000_ours(benchmark::State& state)
{
    TempFolder folder("rt-sqlite-bench");
    sqlTable* t = NewPassageTable();
    // The rows are built once, before the loop, and serve for each database.
    for (int i = 0; i < kPassages; ++i)
        SetPassage(*t, t->AddRow(), i);
    int n = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new file name per pass, since OpenEngine cannot create the table twice in one file.
        const std::string path = folder.Native("ours" + std::to_string(n++) + ".db");
        sqlSQLite* db = OpenEngine(path);
        state.ResumeTiming();
        // The row loop of the bulk insert: Begin, one statement per row, Commit.
        if (!db || !db->InsertAllRows(t))
            state.SkipWithError("bulk insert failed");
        state.PauseTiming();
        // Closing the last connection to a WAL database copies the log back into the main file;
        // that work is kept out of the measure.
        delete db;
        state.ResumeTiming();
    }
    delete t;
}

void Passages20000_ref(benchmark::State& state)
{
    TempFolder folder("rt-sqlite-bench");
    int n = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        sqlite3* db = OpenBare(folder.Native("ref" + std::to_string(n++) + ".db"));
        state.ResumeTiming();
        // Without this each of the 20,000 steps would be a transaction of its own.
        sqlite3_exec(db, "Begin Transaction", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        // Prepared once per pass and reused; only the bound values change from row to row.
        sqlite3_prepare_v2(db,
                           "Insert Into Passage (Code_evenement,Code_manche,Dossard,Heure_passage,Tps_chrono,Canal,"
                           "Source,Commentaire) Values (?,?,?,?,?,?,?,?)",
                           -1, &statement, nullptr);
        char comment[64];
        for (int i = 0; i < kPassages; ++i)
        {
            // The same formulas as SetPassage, with parameter n matching column n there, because
            // the Id is left out.
            sqlite3_bind_int(statement, 1, 12);
            sqlite3_bind_int(statement, 2, 1);
            sqlite3_bind_int(statement, 3, 1 + i % 2000);
            sqlite3_bind_int(statement, 4, 36000000 + i * 137);
            sqlite3_bind_int(statement, 5, 60000 + (i * 7919) % 120000);
            sqlite3_bind_int(statement, 6, i % 8);
            sqlite3_bind_text(statement, 7, "Cellule arriv\xc3\xa9" "e", -1, SQLITE_STATIC);
            const int length = std::snprintf(comment, sizeof comment, "Passage n\xc2\xb0 %d", i);
            // The buffer is overwritten for the next row, so SQLite is told to copy it; the source
            // text above is a literal and can be used in place. The longest comment takes 17 bytes
            // of the 64.
            sqlite3_bind_text(statement, 8, comment, length, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            // Binding to a statement that has been stepped and not reset is refused, so this comes
            // before the next row.
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        // The commit is timed: it is the point where the rows become permanent.
        sqlite3_exec(db, "Commit Transaction", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------- loading 20,000 passages

// One database file of 20,000 passages shared by both sides.
const std::string& LoadedDatabase()
{
    // Both statics are made on the first call, whichever benchmark comes first, and later calls
    // return the same path. The folder is declared first because the lambda below uses it.
    static TempFolder folder("rt-sqlite-bench");
    static const std::string path = [] {
        const std::string p = folder.Native("load.db");
        sqlSQLite* db = OpenEngine(p);
        sqlTable* t = NewPassageTable();
        for (int i = 0; i < kPassages; ++i)
            SetPassage(*t, t->AddRow(), i);
        // If opening failed the path is returned all the same; the row count checks in the two
        // load benchmarks then report the error.
        if (db)
            db->InsertAllRows(t);
        delete t;
        delete db;
        return p;
    }();
    return path;
}

void TableLoad_ours(benchmark::State& state)
{
    sqlSQLite db("Base SQLite-bench", true);
    // Connects directly instead of through OpenEngine, whose Create Table would fail on this file.
    // The call to LoadedDatabase also builds the file if needed, before the timing starts.
    if (!db.Connect("", wxString::FromUTF8(LoadedDatabase()), "", "", 0, ""))
        return state.SkipWithError("cannot open the database");
    sqlTable* t = NewPassageTable();
    // The same sqlTable takes each load, and each load has to report all 20,000 rows.
    for (auto _ : state)
        if (db.TableLoad(t) != kPassages)
            state.SkipWithError("load failed");
    delete t;
}

struct Passage
{
    int id, event, run, bib, time, chrono, channel;
    std::string source, comment;
};

void TableLoad_ref(benchmark::State& state)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(LoadedDatabase().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the database");
    std::vector<Passage> rows;
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so only the first pass pays for growing the vector.
        rows.clear();
        sqlite3_stmt* statement = nullptr;
        // The Id is an integer primary key, hence the row's own key in SQLite, and this order
        // needs no separate sort.
        sqlite3_prepare_v2(db, "Select * From Passage Order By Id", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            Passage p;
            p.id = sqlite3_column_int(statement, 0);
            p.event = sqlite3_column_int(statement, 1);
            p.run = sqlite3_column_int(statement, 2);
            p.bib = sqlite3_column_int(statement, 3);
            p.time = sqlite3_column_int(statement, 4);
            p.chrono = sqlite3_column_int(statement, 5);
            p.channel = sqlite3_column_int(statement, 6);
            // The length comes from SQLite instead of a search for the end of the string.
            // SetPassage fills both text columns, so neither pointer is null here.
            p.source.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 7)),
                            static_cast<size_t>(sqlite3_column_bytes(statement, 7)));
            p.comment.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 8)),
                             static_cast<size_t>(sqlite3_column_bytes(statement, 8)));
            rows.push_back(std::move(p));
        }
        sqlite3_finalize(statement);
        if (rows.size() != kPassages)
            state.SkipWithError("load failed");
    }
    sqlite3_close(db);
}
} // namespace

// The part before the slash matches the pair names given to SetGoal in kGoals; rename them
// together.
BENCHMARK(InsertOne_ours)->Name("InsertOne/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(InsertOne_ref)->Name("InsertOne/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(Passages20000_ours)->Name("Passages20000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Passages20000_ref)->Name("Passages20000/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(TableLoad_ours)->Name("TableLoad/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TableLoad_ref)->Name("TableLoad/ref")->Unit(benchmark::kMillisecond);
