// Saving the bibs of 2,000 competitors on the test MariaDB: the competitor
// window's save (one transaction, one prepared update per competitor)
// beside the same 2,000 updates through one prepared statement of the bare
// client library in one transaction.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <wx/filefn.h>

#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myConcurrentRules.h"
#include "sqlTable.h"

namespace concurrentBibsBench
{
constexpr int kCompetitors = 2000;

// The lambda runs during static initialisation, so the goal is registered before main starts. The
// constant exists only for that side effect. The goal's name is the part before the slash in the
// two benchmark names below.
[[maybe_unused]] const bool kGoals = [] {
    benchRatio::SetGoal("SaveBibs2000", 1.5);
    return true;
}();

class BibServer
{
public:
    static BibServer* Get() { return benchFixture::Once<BibServer>(); }
    bool IsReady() const { return ready; }

    // The schema has to be in place before the competitors can be inserted. An early return leaves
    // ready false, and ready turns true only when the insert succeeds.
    BibServer() : database("bibs", wxString(), false)
    {
        myBase::SetDataFolder(wxGetCwd());
        if (!database.ready || !database.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql"))
            return;
        wxString values;
        // One multi-row insert is built for all the competitors: i = 0 gives (1, 'C0000', 1,
        // 'N0000'), and each later row is preceded by a comma.
        for (int i = 0; i < kCompetitors; ++i)
            values += wxString::Format("%s(1, 'C%04d', %d, 'N%04d')", i ? "," : "", i, i + 1, i);
        ready = database.engine->Query("Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom) Values " +
                                       values);
    }

    benchMySQLDatabase<sqlMySQL> database;
    bool ready = false;
};

void SaveBibs2000_ours(benchmark::State& state)
{
    BibServer* server = benchFixture::OnceOrSkip<BibServer>(state);
    if (!server)
        return;
    myBase base(server->database.engine.get());
    sqlTable* resultat = base.LoadResultat(1);
    // Built once, on the same base that holds the loaded table, so the saves below pick up the
    // bibs written into that table.
    myConcurrentRules::Bibs bibs(base, 1);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++round;
        // Bibs shift by one from round to round, so that each save has a changed value in every
        // row: the first row gets 2 in round 1, 1 in round 2, then 2 again.
        for (int row = 0; row < resultat->GetNbRows(); ++row)
            resultat->SetCellIntByName("Dossard", row, row + 1 + round % 2);
        state.ResumeTiming();
        if (!bibs.Save())
            state.SkipWithError("save failed");
    }
}

// Preparing the statement, filling the values and closing the statement are all inside the timing
// here, whereas the other benchmark pauses while it fills its cells.
void SaveBibs2000_ref(benchmark::State& state)
{
    BibServer* server = benchFixture::OnceOrSkip<BibServer>(state);
    if (!server)
        return;
    MYSQL* bare = server->database.bare;
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        MYSQL_STMT* statement = mysql_stmt_init(bare);
        const char sql[] = "Update Resultat Set Dossard = ? Where Code_evenement = ? And Code_coureur = ?";
        // The length leaves out the terminating zero that sizeof counts.
        if (mysql_stmt_prepare(statement, sql, sizeof(sql) - 1) != 0)
        {
            state.SkipWithError("prepare failed");
            mysql_stmt_close(statement);
            return;
        }
        // Without an explicit transaction, autocommit would commit each of the 2,000 updates on
        // its own.
        mysql_query(bare, "Start Transaction");
        // The binds below keep the addresses of these variables, and the library reads them at
        // each execute. One bind call therefore serves all the updates, as long as the variables
        // outlive the loop.
        int bib = 0;
        int event = 1;
        char code[16] = {};
        unsigned long length = 0;
        MYSQL_BIND binds[3] = {};
        binds[0].buffer_type = MYSQL_TYPE_LONG;
        binds[0].buffer = &bib;
        binds[1].buffer_type = MYSQL_TYPE_LONG;
        binds[1].buffer = &event;
        binds[2].buffer_type = MYSQL_TYPE_STRING;
        binds[2].buffer = code;
        binds[2].length = &length;
        mysql_stmt_bind_param(statement, binds);
        for (int i = 0; i < kCompetitors; ++i)
        {
            bib = i + 1 + round % 2;
            // snprintf returns the number of characters written, which is the length the bind
            // points to: i = 7 gives "C0007" and 5. The highest code, C1999, fits the 16 bytes
            // easily.
            length = static_cast<unsigned long>(std::snprintf(code, sizeof(code), "C%04d", i));
            mysql_stmt_execute(statement);
        }
        mysql_query(bare, "Commit");
        mysql_stmt_close(statement);
    }
}
} // namespace concurrentBibsBench

BENCHMARK(concurrentBibsBench::SaveBibs2000_ours)->Name("SaveBibs2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentBibsBench::SaveBibs2000_ref)->Name("SaveBibs2000/ref")->Unit(benchmark::kMillisecond);
