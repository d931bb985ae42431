// The header editor's licensed completion: "DUP" typed on 100,000 national
// licences of the test MariaDB, up to its 30 rows in the base's Coureur
// table, beside the same rows fetched by one hand-written prepared SELECT
// ... LIMIT 30 through the bare client library; and the same search on a
// SQLite file. Both sides use the same database, with an index on the
// licences' names. Runs in resources/ (scripts/run-bench); the MariaDB
// pair skips without RT_MYSQL_*.
#include <memory>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <wx/filefn.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "sqlMySQL.h"
#include "sqlTable.h"

namespace headerSearchBench
{
// Fills a MariaDB database and an SQLite file with the same pattern of licence codes and names,
// then times a search for names starting with DUP. LicenceServer and LicenceFile each make their
// data once and keep a myBase over it, with the season set to 2022. Search drives FillLicences on
// either base, while the ref benchmark sends its own SELECT over the bare connection of the same
// server.
constexpr int kLicences = 100000;

struct LicenceServer
{
    static LicenceServer* Get() { return benchFixture::Once<LicenceServer>(); }
    bool IsReady() const { return ready; }

    LicenceServer() : database("header_search", wxString(), false)
    {
        if (!database.ready)
            return;
        myBase::SetDataFolder(wxGetCwd());
        // The rows come from seq_1_to_100000, a virtual table of MariaDB's Sequence engine, so no
        // loop is needed. Licence 40 is named DUP40 and licence 41 NOM41.
        sqlEngine& engine = *database.engine;
        // Every 40th licence is a "DUP...": 2,500 of them.
        ready = engine.RunScript(wxGetCwd() + "/database/mariadb/schema.sql") &&
                engine.Query(wxString::Format(
                    "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance, Code_nation, Code_comite, "
                    "Club, Date_validite) Select Concat('KVB', seq), If(seq Mod 40 = 0, Concat('DUP', seq), "
                    "Concat('NOM', seq)), 'Prenom', If(seq Mod 2 = 0, 'F', 'M'), '2001-02-03', 'FRA', 'MB', "
                    "Concat('C', seq Mod 200), '2030-01-01' From seq_1_to_%d",
                    kLicences)) &&
                engine.Query("Create Index Coureur_Nom On Coureur (Nom)");
        // The schema, the insert and the index are chained with &&, so the first failure skips the
        // rest and leaves base null.
        if (!ready)
            return;
        base = std::make_unique<myBase>(database.engine.get());
        base->SetActiveSaison("2022");
    }

    benchMySQLDatabase<sqlMySQL> database;
    // Declared after database because it works on that engine: it is destroyed first, while the
    // engine still exists.
    std::unique_ptr<myBase> base;
    bool ready = false;
};

void Search(benchmark::State& state, myBase& base)
{
    int rows = 0;
    for (auto _ : state)
        rows = myHeaderRules::FillLicences(base, "Nom", "DUP");
    // Far more names match than the limit allows, so a working search must fill it exactly. Only
    // the count of the last iteration is checked.
    if (rows != myHeaderRules::kLicenceRows)
        state.SkipWithError("unexpected row count");
    state.counters["rows"] = rows;
}

void HeaderLicenceSearch30_ours(benchmark::State& state)
{
    LicenceServer* server = benchFixture::OnceOrSkip<LicenceServer>(state);
    if (!server)
        return;
    Search(state, *server->base);
    benchRatio::SetGoal("HeaderLicenceSearch30", 1.5);
    // Only a figure shown beside the measured time; nothing here compares the two.
    state.counters["goal_ms"] = 100;
}

void HeaderLicenceSearch30_ref(benchmark::State& state)
{
    LicenceServer* server = benchFixture::OnceOrSkip<LicenceServer>(state);
    if (!server)
        return;
    MYSQL* bare = server->database.bare;
    // Each generated licence has a KVB code and is valid until 2030, so the name is the only
    // condition that narrows the rows.
    const char sql[] = "Select * From Coureur Where Code_coureur Like 'KVB%' And Date_validite Is Not Null And "
                       "Date_validite >= '2020-10-01' And Nom Like ? Limit 30";
    char name[] = "DUP%";
    // Length of DUP% without its closing zero; it must follow any change to name.
    unsigned long nameLength = 4;
    int rows = 0;
    for (auto _ : state)
    {
        // Preparing and closing inside the loop makes each iteration pay for a complete search,
        // not just an execute.
        MYSQL_STMT* statement = mysql_stmt_init(bare);
        MYSQL_BIND bind = {};
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = name;
        bind.length = &nameLength;
        // The calls must run in this order, and the first failure stops the chain. Storing the
        // result brings all rows to the client, which lets mysql_stmt_num_rows give the full count
        // without fetching.
        if (mysql_stmt_prepare(statement, sql, sizeof(sql) - 1) != 0 || mysql_stmt_bind_param(statement, &bind) ||
            mysql_stmt_execute(statement) || mysql_stmt_store_result(statement))
        {
            // The message belongs to the statement, so it is read before the statement is closed.
            state.SkipWithError(mysql_stmt_error(statement));
            mysql_stmt_close(statement);
            return;
        }
        rows = static_cast<int>(mysql_stmt_num_rows(statement));
        mysql_stmt_close(statement);
    }
    state.counters["rows"] = rows;
}

struct LicenceFile
{
    static LicenceFile* Get() { return benchFixture::Once<LicenceFile>(); }
    bool IsReady() const { return database.IsReady(); }

    // SQLite has no sequence table here, so a recursive select counts from 1 and stops once seq
    // reaches 100000. The names follow the same rule of one DUP in 40 as on the server, but fewer
    // columns are filled.
    LicenceFile()
        : database("header_search",
                   {"With Recursive n(seq) As (Select 1 Union All Select seq + 1 From n Where seq < " +
                        std::to_string(kLicences) +
                        ") Insert Into Coureur (Code_coureur, Nom, Prenom, Code_comite, Date_validite) Select 'KVB' "
                        "|| seq, Case When seq % 40 = 0 Then 'DUP' || seq Else 'NOM' || seq End, 'Prenom', 'MB', "
                        "'2030-01-01' From n",
                    "Create Index If Not Exists Coureur_Nom On Coureur (Nom)"})
    {
        if (!database.IsReady())
            return;
        base = std::make_unique<myBase>(database.engine.get());
        base->SetActiveSaison("2022");
    }

    benchDatabase database;
    std::unique_ptr<myBase> base;
};

void HeaderLicenceSearch30Sqlite(benchmark::State& state)
{
    LicenceFile* file = LicenceFile::Get();
    // base stays null when the database could not be made, so it is tested before Search
    // dereferences it.
    if (!file || !file->base)
    {
        state.SkipWithError("no database file");
        return;
    }
    // Same typed text and same row check as on MariaDB, but with no ref counterpart.
    Search(state, *file->base);
    state.counters["goal_ms"] = 100;
}
} // namespace headerSearchBench

BENCHMARK(headerSearchBench::HeaderLicenceSearch30_ours)
    ->Name("HeaderLicenceSearch30/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(headerSearchBench::HeaderLicenceSearch30_ref)
    ->Name("HeaderLicenceSearch30/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(headerSearchBench::HeaderLicenceSearch30Sqlite)
    ->Name("HeaderLicenceSearch30Sqlite")
    ->Unit(benchmark::kMillisecond);
