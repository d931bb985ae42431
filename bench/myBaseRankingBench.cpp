// The write-back of a ranked event, beside a floor of the same writes:
// - RankingWriteBack/ours: the overall row of each of 2,000 competitors into
//   Resultat (FixationRowRanking, one transaction) and both runs into
//   Resultat_Manche (FixationTableRankingManches), on SQLite;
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
constexpr int kRows = 2000;
constexpr int kRuns = 2;

[[maybe_unused]] const bool kGoals = (benchRatio::SetGoal("RankingWriteBack", 1.5), true);

using Clock = std::chrono::steady_clock;

struct Values
{
    int clt, cltc, chrono, tps, diffChrono, diff;
    double pts;
};

Values ValuesOf(int row, int run)
{
    return {row + 1, row % 40 + 1, 60000 + 37 * row + run, 60500 + 37 * row + run, 37 * row, 37 * row + 500,
            row * 0.25};
}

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
    for (int row = 0; row < kRows; row += 500)
    {
        std::string results = "Insert Into Resultat (Code_evenement, Code_coureur) Values ";
        std::string runs = "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur) Values ";
        for (int r = row; r < row + 500; ++r)
        {
            results += std::string(r > row ? "," : "") + "(1, '" + Code(r) + "')";
            for (int run = 1; run <= kRuns; ++run)
                runs += std::string(r > row || run > 1 ? "," : "") + "(1, " + std::to_string(run) + ", '" + Code(r) +
                        "')";
        }
        sql.push_back(results);
        sql.push_back(runs);
    }
    return sql;
}

class EventFile
{
public:
    static EventFile* Get() { return benchFixture::Once<EventFile>(); }
    bool IsReady() const { return m_ready; }

    EventFile()
    {
        myBase::SetDataFolder(wxGetCwd());
        path = "/tmp/rt_bench_writeback_" + std::to_string(getpid()) + ".db";
        if (!myBase::CreateDatabaseFile(wxString::FromUTF8(path)))
            return;
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            return;
        m_ready = sqlite3_exec(db, "Begin", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const std::string& sql : EventStatements())
            m_ready = m_ready && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        m_ready = m_ready && sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
    }
    ~EventFile()
    {
        for (const char* end : {"", "-wal", "-shm"})
            wxRemoveFile(wxString::FromUTF8(path + end));
    }

    std::string path;

private:
    bool m_ready = false;
};

// The program's write-back of the whole ranking; false when a write failed.
bool WriteBack(myBase& base, sqlEngine& engine, sqlTable* table)
{
    const myBase::RankingColumns columns = myBase::RankingColumns::Overall(*table);
    bool ok = engine.Begin();
    for (int row = 0; ok && row < table->GetNbRows(); ++row)
        ok = base.FixationRowRanking(table, row, columns);
    ok = ok && engine.Commit();
    return ok && base.FixationTableRankingManches(table) == kRuns;
}

void Ours(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    myBase base(&engine);
    base.LoadEpreuve(1, -1);
    auto table = RankingTable();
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
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* overall = nullptr;
    sqlite3_stmt* run = nullptr;
    sqlite3_prepare_v2(db,
                       "Update Resultat Set Clt = ?, Cltc = ?, Pts = ?, PtsClt = ?, Tps_chrono = ?, Tps = ?, "
                       "Diff_chrono = ?, Diff = ? Where Code_evenement = ? And Code_coureur = ?",
                       -1, &overall, nullptr);
    sqlite3_prepare_v2(db,
                       "Update Resultat_Manche Set Clt = ?, Cltc = ?, Pts = ?, PtsClt = ?, Tps = ?, Diff_chrono = ?, "
                       "Diff = ? Where Code_evenement = ? And Code_coureur = ? And Code_manche = ?",
                       -1, &run, nullptr);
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
            sqlite3_bind_null(overall, 4);
            sqlite3_bind_int(overall, 5, v.chrono);
            sqlite3_bind_int(overall, 6, v.tps);
            sqlite3_bind_int(overall, 7, v.diffChrono);
            sqlite3_bind_int(overall, 8, v.diff);
            sqlite3_bind_int(overall, 9, 1);
            sqlite3_bind_text(overall, 10, codes[static_cast<size_t>(row)].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(overall);
            sqlite3_reset(overall);
        }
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
    sqlite3_finalize(overall);
    sqlite3_finalize(run);
    sqlite3_close(db);
}

void OursMySQL(benchmark::State& state)
{
    benchMySQLDatabase<sqlMySQLChrono> db("writeback", wxString(), false);
    if (!db.ready)
        return state.SkipWithError("no test MariaDB (RT_MYSQL_*)");
    if (!db.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql"))
        return state.SkipWithError("the schema could not be made");
    for (const std::string& sql : EventStatements())
        if (!db.engine->Query(wxString::FromUTF8(sql)))
            return state.SkipWithError("the event could not be prepared");
    myBase base(db.engine.get());
    base.LoadEpreuve(1, -1);
    auto table = RankingTable();
    for (auto _ : state)
        if (!WriteBack(base, *db.engine, table.get()))
            return state.SkipWithError("a write failed");
    state.counters["goal_ms"] = 3000;
}
} // namespace writeBackBench

BENCHMARK(writeBackBench::Ours)->Name("RankingWriteBack/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(writeBackBench::Ref)->Name("RankingWriteBack/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(writeBackBench::OursMySQL)->Name("RankingWriteBackMySQL/ours")->Iterations(2)->Unit(benchmark::kMillisecond);
