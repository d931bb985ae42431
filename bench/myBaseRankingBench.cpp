// The write-back of a ranked event, beside a floor of the same writes:
// - RankingWriteBack/ours: the overall row of each of 2,000 competitors into
//   Resultat (FixationRowRanking) and both runs into Resultat_Manche
//   (FixationTableRankingManches), in one transaction, on SQLite;
// - RankingWriteBack/ref: the same UPDATE statements prepared once and bound
//   per row in one bare transaction, values from plain structs;
// - RankingWriteBackMySQL/ours: the same write-back on the test MariaDB
//   (skipped without RT_MYSQL_*), shown beside its goal.
// Goals: ratio <= 1.5 and below 1 s on SQLite; below 3 s on MariaDB.
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/filefn.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "sqlMySQL.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

// A namespace of its own: the benchmarks of the database model share a
// program.
namespace writeBackBench
{
// Measures how fast a computed ranking is stored, on SQLite and MariaDB, and how fast a whole
// event is recomputed. The first namespace prepares an event whose rows exist without results,
// fills a ranking table from ValuesOf and writes it through WriteBack, beside bare prepared
// statements fed with the same values. The second reuses that event and table to time
// FixationTableRanking, then builds a fuller event for RecalculClassement. Ranking table, event
// rows and reference statements meet through the code made by Code, so these must agree on it for
// an update to find its row.
constexpr int kRows = 2000;
constexpr int kRuns = 2;

// The comma expression calls SetGoal while the program's globals are initialised, before any
// benchmark runs; the bool exists just to carry that call.
[[maybe_unused]] const bool kGoals = (benchRatio::SetGoal("RankingWriteBack", 1.5), true);

using Clock = std::chrono::steady_clock;

// One competitor's results for one scope: run 0 means the overall row, 1 and 2 the single runs.
struct Values
{
    int clt, cltc, chrono, tps, diffChrono, diff;
    double pts;
};

// Computes values from the indexes alone, so both sides write the same ones without sharing data.
// Row 10, run 1 gives rank 11, group rank 11, chrono 60371, time 60871, differences 370 and 870,
// and 2.5 points. The overall values are not sums of the runs.
Values ValuesOf(int row, int run)
{
    return {row + 1, row % 40 + 1, 60000 + 37 * row + run, 60500 + 37 * row + run, 37 * row, 37 * row + 500,
            row * 0.25};
}

// Runs from C100000 to C101999, all of the same length.
std::string Code(int row)
{
    return "C" + std::to_string(100000 + row);
}

// The ranking table of the event: the overall and run columns, filled.
std::unique_ptr<sqlTable> RankingTable()
{
    auto t = std::make_unique<sqlTable>("ranking");
    t->AddColumnLong("Code_evenement");
    t->AddColumnChar("Code_coureur");
    // Adds one block of columns per scope: an empty suffix for the overall block, then 1 and 2 for
    // the runs. PtsClt gets a column but no value, and the reference statements bind NULL in its
    // place.
    const auto add = [&t](const wxString& suffix) {
        t->AddColumnRanking("Clt" + suffix);
        t->AddColumnRanking("Cltc" + suffix);
        t->AddColumnDouble("Pts" + suffix);
        t->AddColumnDouble("PtsClt" + suffix);
        t->AddColumnChrono("Tps_chrono" + suffix);
        t->AddColumnChrono("Tps" + suffix);
        t->AddColumnChrono("Diff_chrono" + suffix);
        t->AddColumnChrono("Diff" + suffix);
    };
    add(wxString());
    for (int run = 1; run <= kRuns; ++run)
        add(wxString::Format("%d", run));
    for (int row = 0; row < kRows; ++row)
    {
        const int r = t->AddRow();
        t->SetCellIntByName("Code_evenement", r, 1);
        t->SetCellByName("Code_coureur", r, Code(row));
        // Starts at 0 to fill the overall block as well, in step with the suffixes used for the
        // columns above.
        for (int run = 0; run <= kRuns; ++run)
        {
            const wxString s = run ? wxString::Format("%d", run) : wxString();
            const Values v = ValuesOf(row, run);
            t->SetCellIntByName("Clt" + s, r, v.clt);
            t->SetCellIntByName("Cltc" + s, r, v.cltc);
            t->SetCellDoubleByName("Pts" + s, r, v.pts);
            t->SetCellIntByName("Tps_chrono" + s, r, v.chrono);
            t->SetCellIntByName("Tps" + s, r, v.tps);
            t->SetCellIntByName("Diff_chrono" + s, r, v.diffChrono);
            t->SetCellIntByName("Diff" + s, r, v.diff);
        }
    }
    return t;
}

// The event's rows (Epreuve, Resultat, Resultat_Manche of both runs).
std::vector<std::string> EventStatements()
{
    std::vector<std::string> sql = {"Insert Into Evenement (Code, Nom, Code_activite) Values (1, 'Course', 'ALP')",
                                    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                                    "Code_saison, Code_discipline, Nombre_de_manche) Values (1, 1, 'ALP', 'KVB', "
                                    "'2022', 'GS', 2)"};
    // Inserts in blocks of 500 competitors, each making one statement of 500 results and one of
    // 1,000 run rows. kRows must stay a multiple of 500, or the last block would add competitors
    // the ranking table does not have.
    for (int row = 0; row < kRows; row += 500)
    {
        std::string results = "Insert Into Resultat (Code_evenement, Code_coureur) Values ";
        std::string runs = "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur) Values ";
        for (int r = row; r < row + 500; ++r)
        {
            results += std::string(r > row ? "," : "") + "(1, '" + Code(r) + "')";
            // The comma is left out before the very first pair of the statement alone, which is
            // why both the competitor and the run are tested.
            for (int run = 1; run <= kRuns; ++run)
                runs += std::string(r > row || run > 1 ? "," : "") + "(1, " + std::to_string(run) + ", '" + Code(r) +
                        "')";
        }
        sql.push_back(results);
        sql.push_back(runs);
    }
    return sql;
}

// Holds the prepared event for Ours and Ref, which both obtain it through Get and test the pointer
// for null before use.
class EventFile : public benchDatabaseFile
{
public:
    static EventFile* Get() { return benchFixture::Once<EventFile>(); }
    EventFile() : benchDatabaseFile("writeback", EventStatements()) {}
};

// The program's write-back of the whole ranking in one transaction, as the
// reference writes it; false when a write failed.
bool WriteBack(myBase& base, sqlEngine& engine, sqlTable* table)
{
    // The column lookup is done once for the table and reused for all 2,000 rows.
    const myBase::RankingColumns columns = myBase::RankingColumns::Overall(*table);
    bool ok = engine.Begin();
    // Stops at the first failed row. The run results are then not attempted, because the && below
    // skips that call.
    for (int row = 0; ok && row < table->GetNbRows(); ++row)
        ok = base.FixationRowRanking(table, row, columns);
    // The call has to report exactly kRuns; any other number counts as a failure and rolls back
    // the overall rows too.
    ok = ok && base.FixationTableRankingManches(table) == kRuns;
    if (!ok)
        engine.Rollback();
    // Success is reported only once Commit has gone through.
    return ok && engine.Commit();
}

void Ours(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    // Declared before base, which keeps its address, so that base is destroyed first.
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    myBase base(&engine);
    // Loads the race once ahead of the loop, so the measured time covers the writes and the
    // transaction alone.
    base.LoadEpreuve(1, -1);
    auto table = RankingTable();
    // Writes the same table in each iteration. After SkipWithError the function has to leave the
    // loop itself, hence the return.
    for (auto _ : state)
        if (!WriteBack(base, engine, table.get()))
            return state.SkipWithError("a write failed");
    state.counters["goal_ms"] = 1000;
}

void Ref(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlite3* db = nullptr;
    if (sqlite3_open(file->path.c_str(), &db) != SQLITE_OK)
        return state.SkipWithError("cannot open the database");
    // Stays outside the transaction, since SQLite cannot switch to WAL inside one. With
    // synchronous at NORMAL in this mode, a commit does not wait for a disk sync each time.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* overall = nullptr;
    sqlite3_stmt* run = nullptr;
    sqlite3_prepare_v2(db,
                       "Update Resultat Set Clt = ?, Cltc = ?, Pts = ?, PtsClt = ?, Tps_chrono = ?, Tps = ?, "
                       "Diff_chrono = ?, Diff = ? Where Code_evenement = ? And Code_coureur = ?",
                       -1, &overall, nullptr);
    // Unlike the overall statement this one has no Tps_chrono, so the places from Tps onward move
    // down by one, and the run number comes last as the tenth.
    sqlite3_prepare_v2(db,
                       "Update Resultat_Manche Set Clt = ?, Cltc = ?, Pts = ?, PtsClt = ?, Tps = ?, Diff_chrono = ?, "
                       "Diff = ? Where Code_evenement = ? And Code_coureur = ? And Code_manche = ?",
                       -1, &run, nullptr);
    // Made before the loop to keep string building out of the timing. The strings must stay in
    // place until the statements are done, since SQLITE_STATIC tells SQLite to use the memory
    // without copying it.
    std::vector<std::string> codes;
    for (int row = 0; row < kRows; ++row)
        codes.push_back(Code(row));
    for (auto _ : state)
    {
        sqlite3_exec(db, "Begin", nullptr, nullptr, nullptr);
        for (int row = 0; row < kRows; ++row)
        {
            const Values v = ValuesOf(row, 0);
            sqlite3_bind_int(overall, 1, v.clt);
            sqlite3_bind_int(overall, 2, v.cltc);
            sqlite3_bind_double(overall, 3, v.pts);
            // Stands for PtsClt, which the ranking table leaves without a value.
            sqlite3_bind_null(overall, 4);
            sqlite3_bind_int(overall, 5, v.chrono);
            sqlite3_bind_int(overall, 6, v.tps);
            sqlite3_bind_int(overall, 7, v.diffChrono);
            sqlite3_bind_int(overall, 8, v.diff);
            sqlite3_bind_int(overall, 9, 1);
            sqlite3_bind_text(overall, 10, codes[static_cast<size_t>(row)].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(overall);
            // A stepped statement must be reset before new values can be bound to it; the prepared
            // form is kept.
            sqlite3_reset(overall);
        }
        // Writes the runs after all overall rows, the order WriteBack uses: 2,000 + 4,000 = 6,000
        // updates per transaction.
        for (int n = 1; n <= kRuns; ++n)
            for (int row = 0; row < kRows; ++row)
            {
                const Values v = ValuesOf(row, n);
                sqlite3_bind_int(run, 1, v.clt);
                sqlite3_bind_int(run, 2, v.cltc);
                sqlite3_bind_double(run, 3, v.pts);
                sqlite3_bind_null(run, 4);
                sqlite3_bind_int(run, 5, v.tps);
                sqlite3_bind_int(run, 6, v.diffChrono);
                sqlite3_bind_int(run, 7, v.diff);
                sqlite3_bind_int(run, 8, 1);
                sqlite3_bind_text(run, 9, codes[static_cast<size_t>(row)].c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int(run, 10, n);
                sqlite3_step(run);
                sqlite3_reset(run);
            }
        sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr);
    }
    // Both statements must be finalized first, because sqlite3_close refuses to close a connection
    // that still has some.
    sqlite3_finalize(overall);
    sqlite3_finalize(run);
    sqlite3_close(db);
}

void OursMySQL(benchmark::State& state)
{
    benchMySQLDatabase<sqlMySQLChrono> db("writeback", wxString(), false);
    if (!db.ready)
        return state.SkipWithError("no test MariaDB (RT_MYSQL_*)");
    // The path starts from the current folder, so the benchmark has to be started where
    // database/mariadb lies.
    if (!db.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql"))
        return state.SkipWithError("the schema could not be made");
    for (const std::string& sql : EventStatements())
        if (!db.engine->Query(wxString::FromUTF8(sql)))
            return state.SkipWithError("the event could not be prepared");
    myBase base(db.engine.get());
    // Same preparation and loop as Ours on SQLite, so the two differ in the engine alone.
    base.LoadEpreuve(1, -1);
    auto table = RankingTable();
    for (auto _ : state)
        if (!WriteBack(base, *db.engine, table.get()))
            return state.SkipWithError("a write failed");
    // A plain number shown beside the timing, in milliseconds; nothing here compares it with the
    // result.
    state.counters["goal_ms"] = 3000;
}
} // namespace writeBackBench

BENCHMARK(writeBackBench::Ours)->Name("RankingWriteBack/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(writeBackBench::Ref)->Name("RankingWriteBack/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(writeBackBench::OursMySQL)->Name("RankingWriteBackMySQL/ours")->Iterations(2)->Unit(benchmark::kMillisecond);

// The write-back of a whole ranking (FixationTableRanking) and the whole
// recomputation of an event (RecalculClassement):
// - Fixation2000/ours: FixationTableRanking of the ranked 2,000-row table on
//   the test MariaDB, without protocol compression as on a local network;
// - Fixation2000/ref: the same 2,000 updates of the same values through one
//   statement prepared once by the bare client library, one transaction;
// - Fixation2000Compressed/ours: ours again over the connection's default
//   options for a host other than "localhost" (protocol compression on);
// - RecalculClassement2000/sqlite and /mariadb: an alpine event of 2,000
//   competitors timed in 2 runs, recomputed and stored, 2 runs each.
// Goals: ratio <= 1.5; the recomputation below 2 s on both engines.
namespace fixationBench
{
using writeBackBench::Code;
using writeBackBench::kRows;
using writeBackBench::ValuesOf;

// Uses the name that the ours and ref benchmarks carry before the slash; the compressed variant
// has a prefix of its own.
[[maybe_unused]] const bool kGoals = (benchRatio::SetGoal("Fixation2000", 1.5), true);

// An engine on a database of its own holding the event's rows; the reason
// when it could not be made. The schema and the base's maintenance files
// (maj/) are read from resources/, the working folder of the benchmarks.
template <typename Engine>
const char* PrepareMySQL(benchMySQLDatabase<Engine>& db, const std::vector<std::string>& statements)
{
    // Set before the schema script runs and before the callers create their myBase.
    myBase::SetDataFolder(wxGetCwd());
    if (!db.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql"))
        return "the schema could not be made (run from resources/)";
    for (const std::string& sql : statements)
        if (!db.engine->Query(wxString::FromUTF8(sql)))
            return "the event could not be prepared";
    // Null means success. The failure texts are string literals, so callers can pass them on
    // without copying.
    return nullptr;
}

void OursOn(benchmark::State& state, const wxString& options)
{
    benchMySQLDatabase<sqlMySQLChrono> db("fixation", options, false);
    if (!db.ready)
        return state.SkipWithError("no test MariaDB (RT_MYSQL_*)");
    // Names the other namespace because this one has its own EventStatements further down, meant
    // for the recomputation. Here the plain event is enough, since the ranking table already holds
    // the results.
    if (const char* failure = PrepareMySQL(db, writeBackBench::EventStatements()))
        return state.SkipWithError(failure);
    myBase base(db.engine.get());
    auto table = writeBackBench::RankingTable();
    for (auto _ : state)
        if (!base.FixationTableRanking(table.get()))
            return state.SkipWithError("a write failed");
    // Records what the connection really uses, so that a result can be checked against the options
    // asked for.
    state.counters["compressed"] = db.engine->IsCompressed() ? 1 : 0;
}

void Ours(benchmark::State& state)
{
    // Turns compression off, as the reference does, so that the ratio compares the same kind of
    // connection.
    OursOn(state, "compress=0");
}

void OursCompressed(benchmark::State& state)
{
    // Empty options leave the choice of compression to the connection's defaults.
    OursOn(state, wxString());
}

void Ref(benchmark::State& state)
{
    benchMySQLDatabase<sqlMySQLChrono> db("fixationref", "compress=0", false);
    if (!db.ready)
        return state.SkipWithError("no test MariaDB (RT_MYSQL_*)");
    if (const char* failure = PrepareMySQL(db, writeBackBench::EventStatements()))
        return state.SkipWithError(failure);
    const std::string sql = "Update Resultat Set Clt = ?, Cltc = ?, Pts = ?, PtsClt = ?, Tps_chrono = ?, Tps = ?, "
                            "Diff_chrono = ?, Diff = ? Where Code_evenement = ? And Code_coureur = ?";
    // Prepared once on the bare connection, so each row costs a bind and an execute but no new
    // parsing of the statement.
    MYSQL_STMT* statement = mysql_stmt_init(db.bare);
    if (!statement || mysql_stmt_prepare(statement, sql.data(), static_cast<unsigned long>(sql.size())) != 0)
        return state.SkipWithError("the statement could not be prepared");
    std::vector<std::string> codes;
    for (int row = 0; row < kRows; ++row)
        codes.push_back(Code(row));
    // The binds point at these variables, so they must live as long as the statement is executed;
    // the loop changes their values and not their addresses.
    int32_t ints[8] = {};
    double pts = 0;
    unsigned long codeLength = 0;
    // Zeroed because the client library reads the fields not set below, such as the pointers for
    // null flags.
    MYSQL_BIND binds[10] = {};
    const auto bindInt = [&binds](int i, int32_t* value) {
        binds[i].buffer_type = MYSQL_TYPE_LONG;
        binds[i].buffer = value;
    };
    bindInt(0, &ints[0]);
    bindInt(1, &ints[1]);
    binds[2].buffer_type = MYSQL_TYPE_DOUBLE;
    binds[2].buffer = &pts;
    // PtsClt is sent as NULL and needs no buffer.
    binds[3].buffer_type = MYSQL_TYPE_NULL;
    // Places 4 to 8 take ints[2] to ints[6], since the points and the NULL at places 2 and 3 use
    // no integer: Tps_chrono at place 4 reads ints[2], Code_evenement at place 8 reads ints[6].
    for (int i = 4; i < 9; ++i)
        bindInt(i, &ints[i - 2]);
    binds[9].buffer_type = MYSQL_TYPE_STRING;
    // The length is read through this pointer at execution, so codeLength has to be current for
    // each row.
    binds[9].length = &codeLength;
    for (auto _ : state)
    {
        bool ok = mysql_query(db.bare, "Begin") == 0;
        for (int row = 0; ok && row < kRows; ++row)
        {
            const writeBackBench::Values v = ValuesOf(row, 0);
            ints[0] = v.clt;
            ints[1] = v.cltc;
            pts = v.pts;
            ints[2] = v.chrono;
            ints[3] = v.tps;
            ints[4] = v.diffChrono;
            ints[5] = v.diff;
            ints[6] = 1;
            std::string& code = codes[static_cast<size_t>(row)];
            // The text's address changes from row to row. The library keeps its own copy of the
            // bind array, which is why the statement is bound again before each execution.
            binds[9].buffer = code.data();
            binds[9].buffer_length = codeLength = static_cast<unsigned long>(code.size());
            ok = mysql_stmt_bind_param(statement, binds) == 0 && mysql_stmt_execute(statement) == 0;
        }
        // The commit belongs to the iteration, so its cost is part of the measured time.
        if (!ok || mysql_query(db.bare, "Commit") != 0)
            return state.SkipWithError("a write failed");
    }
    // Closed while db still holds the connection open.
    mysql_stmt_close(statement);
}

// An alpine event 1 of one race of 2 runs, slalom of factor 1010, a grid of
// three categories, 2,000 competitors timed in both runs.
std::vector<std::string> EventStatements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Nom, Code_activite, Code_entite, Code_saison) Values (1, 'Course', 'ALP', "
        "'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values (1, 1, "
        "'ALP', 'FFS', '2025', 'SL', 'G', 'U14', 'T', '10KM', 2)",
        "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) Values ('ALP', 'FFS', "
        "'2025', 'SL', 1010)",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Type, Sexe, An_min, "
        "An_max, Ordre) Values ('ALP', 'FFS', '2025', 'G', 'U12', 'C', 'M', 2014, 2015, 1), ('ALP', 'FFS', '2025', "
        "'G', 'U12F', 'C', 'F', 2014, 2015, 2), ('ALP', 'FFS', '2025', 'G', 'U14', 'C', 'T', 2012, 2013, 3)"};
    // Works in blocks of 500 like the other EventStatements, with the same need for kRows to be a
    // multiple of 500.
    for (int row = 0; row < kRows; row += 500)
    {
        std::string results = "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An) "
                              "Values ";
        std::string runs = "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) "
                           "Values ";
        for (int r = row; r < row + 500; ++r)
        {
            // Sex and year follow from r, so all three categories get competitors: remainders 0
            // and 1 by 4 are born in 2012 and 2013 and fall in the years of U14, 2 is a boy of
            // 2014 for U12, 3 a girl of 2015 for U12F.
            results += std::string(r > row ? "," : "") + "(1, '" + Code(r) + "', " + std::to_string(r + 1) +
                       ", 'NOM', 'Prenom', '" + (r % 2 ? "F" : "M") + "', " + std::to_string(2012 + r % 4) + ")";
            // Inserts Tps_chrono and no other result, leaving the rest to the recomputation. Times
            // lie between 50000 and 69999: competitor 0 gets 54729 in run 1 and 59458 in run 2.
            // 7919 shares no factor with 20000, so no two competitors tie within a run.
            for (int run = 1; run <= 2; ++run)
                runs += std::string(r > row || run > 1 ? "," : "") + "(1, " + std::to_string(run) + ", '" + Code(r) +
                        "', " + std::to_string(50000 + (r * 7919 + run * 104729) % 20000) + ")";
        }
        sql.push_back(results);
        sql.push_back(runs);
    }
    return sql;
}

// Shared by both engines. The event is not reset between iterations, so later ones recompute an
// event that already has stored results.
void Recalcul(benchmark::State& state, sqlEngine& engine)
{
    myBase base(&engine);
    for (auto _ : state)
        if (!base.RecalculClassement(1))
            return state.SkipWithError("the recomputation failed");
    state.counters["goal_ms"] = 2000;
}

void RecalculSQLite(benchmark::State& state)
{
    myBase::SetDataFolder(wxGetCwd());
    // The process number keeps two benchmark programs running at once from using the same file.
    const std::string path = "/tmp/rt_bench_recalcul_" + std::to_string(getpid()) + ".db";
    if (!myBase::CreateDatabaseFile(wxString::FromUTF8(path)))
        return state.SkipWithError("the database could not be made");
    {
        // The inner block closes the engine before the files are removed below.
        sqlSQLite engine("Base SQLite-bench", false);
        if (!engine.Connect(wxString(), wxString::FromUTF8(path), wxString(), wxString(), 0, wxString()))
            return state.SkipWithError("cannot open the database");
        // One transaction for all inserts avoids a commit per statement; after the first failure
        // the && skips the remaining queries.
        bool ok = engine.Begin();
        for (const std::string& sql : EventStatements())
            ok = ok && engine.Query(wxString::FromUTF8(sql));
        if (!ok || !engine.Commit())
            return state.SkipWithError("the event could not be prepared");
        // A failed recomputation returns here normally, so the removal below still takes place.
        Recalcul(state, engine);
    }
    // In WAL mode SQLite keeps two side files next to the database. They may already be gone after
    // closing, hence the test before removing.
    for (const char* end : {"", "-wal", "-shm"})
        if (wxFileExists(wxString::FromUTF8(path + end)))
            wxRemoveFile(wxString::FromUTF8(path + end));
}

void RecalculMySQL(benchmark::State& state)
{
    benchMySQLDatabase<sqlMySQLChrono> db("recalcul", "compress=0", false);
    if (!db.ready)
        return state.SkipWithError("no test MariaDB (RT_MYSQL_*)");
    if (const char* failure = PrepareMySQL(db, EventStatements()))
        return state.SkipWithError(failure);
    // Passes the engine by reference; db stays its holder and must outlive the call.
    Recalcul(state, *db.engine);
}
} // namespace fixationBench

BENCHMARK(fixationBench::Ours)->Name("Fixation2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(fixationBench::Ref)->Name("Fixation2000/ref")->Unit(benchmark::kMillisecond);
// Runs exactly two iterations instead of letting the library choose a number, which bounds the
// time spent on a slow case.
BENCHMARK(fixationBench::OursCompressed)
    ->Name("Fixation2000Compressed/ours")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fixationBench::RecalculSQLite)
    ->Name("RecalculClassement2000/sqlite")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fixationBench::RecalculMySQL)
    ->Name("RecalculClassement2000/mariadb")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
