// The competitor search of the completion pop-up: "DUP" typed on 200,000
// licences with points in two lists (one of them the event's) on the test
// MariaDB, 25 rows, beside the same rows fetched by one hand-written prepared
// SELECT ... LIMIT 25 through the bare client library; and the runner-search
// page's unlimited search of 5,000 rows. Both sides use the same database,
// with an index on the licences' names. Runs in resources/
// (scripts/run-bench); skips without RT_MYSQL_*.
#include <memory>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <wx/filefn.h>

#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myCoureur.h"
#include "sqlMySQL.h"

namespace coureurSearchBench
{
constexpr int kLicences = 200000;

// LocalBaseHook takes the address of a function, and a plain function cannot carry an object with
// it, so the base is reached through this pointer. The LicenceServer keeps the ownership.
myBase* g_local = nullptr;
myBase* LocalBase()
{
    return g_local;
}

struct LicenceServer
{
    static LicenceServer* Get() { return benchFixture::Once<LicenceServer>(); }
    bool IsReady() const { return ready; }

    LicenceServer() : database("coureur_search", wxString(), false)
    {
        if (!database.ready)
            return;
        myBase::SetDataFolder(wxGetCwd());
        // The steps are joined with &&, so the first failure skips the rest and leaves ready
        // false. The index on Nom is created after the 200,000 inserts, which is cheaper than
        // maintaining it row by row. Each licence gets points in lists 56 and 57, 400,000 rows;
        // licence 1234 has 234 / 10 = 23.4. Event 5 names list 57, the one the reference query
        // also asks for.
        sqlEngine& engine = *database.engine;
        // Every 40th licence is a "DUP...": 5,000 of them.
        ready = database.LoadCompetition() &&
                engine.Query(wxString::Format(
                    "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance, Code_nation, Club, "
                    "Date_validite) Select Concat('KVB', seq), If(seq Mod 40 = 0, Concat('DUP', seq), Concat('NOM', "
                    "seq)), 'Prenom', If(seq Mod 2 = 0, 'F', 'M'), '2001-02-03', 'FRA', Concat('C', seq Mod 200), "
                    "'2030-01-01' From seq_1_to_%d",
                    kLicences)) &&
                engine.Query("Create Index Coureur_Nom On Coureur (Nom)") &&
                engine.Query("Insert Into Club_ZDPL (Code, Nom) Select Concat('C', seq), Concat('Club ', seq) From "
                             "seq_0_to_199") &&
                engine.Query(wxString::Format(
                    "Insert Into Classement_Coureur (Code_coureur, Type_classement, Code_liste, Point, Clt) Select "
                    "Concat('KVB', s.seq), 'FAU', l.c, s.seq Mod 1000 / 10, s.seq Mod 5000 From seq_1_to_%d s, "
                    "(Select 56 c Union Select 57) l",
                    kLicences)) &&
                engine.Query("Insert Into Evenement (Code, Code_liste) Values (5, 57)") &&
                engine.Query("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                             "Code_discipline) Values (5, 1, 'ALP', 'KVB', 'SL')");
        if (!ready)
            return;
        base = std::make_unique<myBase>(database.engine.get());
        base->SetActiveSaison("2022");
        base->LoadEvenement(5);
        base->LoadEpreuve(5, 0);
        // Set before the hook is installed, so LocalBase() has a base to return from the first
        // call on.
        g_local = base.get();
        myCoureur::LocalBaseHook::Set(&LocalBase);
    }

    benchMySQLDatabase<sqlMySQL> database;
    // Declared after database and therefore destroyed before it, since the base uses the engine
    // the database owns.
    std::unique_ptr<myBase> base;
    bool ready = false;
};

void Search(benchmark::State& state, int limit)
{
    LicenceServer* server = benchFixture::OnceOrSkip<LicenceServer>(state);
    if (!server)
        return;
    myCoureur model(server->base.get());
    model.SetSource("KVB", false);
    model.SetSearchText("Nom", "DUP");
    int rows = 0;
    for (auto _ : state)
        rows = model.Search(limit);
    // A positive limit must be reached exactly, because 5,000 names match. Without a limit the
    // expected count is 200000 / 40 = 5000. A wrong result is reported as an error, not as a fast
    // time.
    if (rows != (limit > 0 ? limit : kLicences / 40))
        state.SkipWithError("unexpected row count");
    state.counters["rows"] = rows;
}

void LicenceSearch25_ours(benchmark::State& state)
{
    Search(state, 25);
    benchRatio::SetGoal("LicenceSearch25", 1.5);
    state.counters["goal_ms"] = 100;
}

void LicenceSearch25_ref(benchmark::State& state)
{
    LicenceServer* server = benchFixture::OnceOrSkip<LicenceServer>(state);
    if (!server)
        return;
    MYSQL* bare = server->database.bare;
    // The Min() subquery yields one club name, or NULL, per licence, and the points join matches
    // one row of the seed, so neither multiplies the rows that Limit 25 counts.
    const char sql[] = "Select c.*, (Select Min(z.Nom) From Club_ZDPL z Where z.Code = c.Club), p.Point, p.Clt From "
                       "Coureur c Left Join Classement_Coureur p On p.Code_coureur = c.Code_coureur And "
                       "p.Type_classement = 'FAU' And p.Code_liste = 57 Where c.Code_coureur Like ? And c.Nom Like ? "
                       "Limit 25";
    char code[] = "KVB%";
    char name[] = "DUP%";
    // Lengths in bytes of "KVB%" and "DUP%" without the closing zero; they must follow the
    // patterns. The binds keep pointers to them, so they are declared outside the loop and are
    // still alive at execution.
    unsigned long codeLength = 4;
    unsigned long nameLength = 4;
    int rows = 0;
    for (auto _ : state)
    {
        // Preparing and closing are inside the loop, so the reference time holds the full cost of
        // one search, not just the execution.
        MYSQL_STMT* statement = mysql_stmt_init(bare);
        MYSQL_BIND binds[2] = {};
        binds[0].buffer_type = MYSQL_TYPE_STRING;
        binds[0].buffer = code;
        binds[0].length = &codeLength;
        binds[1].buffer_type = MYSQL_TYPE_STRING;
        binds[1].buffer = name;
        binds[1].length = &nameLength;
        // The calls return nonzero on failure and || stops at the first. Storing the result brings
        // the rows to the client, and without it mysql_stmt_num_rows below would not know their
        // number.
        if (mysql_stmt_prepare(statement, sql, sizeof(sql) - 1) != 0 || mysql_stmt_bind_param(statement, binds) ||
            mysql_stmt_execute(statement) || mysql_stmt_store_result(statement))
        {
            // The error text belongs to the statement, so it is read before the statement is
            // closed.
            state.SkipWithError(mysql_stmt_error(statement));
            mysql_stmt_close(statement);
            return;
        }
        rows = static_cast<int>(mysql_stmt_num_rows(statement));
        mysql_stmt_close(statement);
    }
    state.counters["rows"] = rows;
}

void LicenceSearchAll_ours(benchmark::State& state)
{
    // A limit that is not positive makes Search() expect all 5,000 matching licences.
    Search(state, -1);
    state.counters["goal_ms"] = 1000;
}
} // namespace coureurSearchBench

BENCHMARK(coureurSearchBench::LicenceSearch25_ours)->Name("LicenceSearch25/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(coureurSearchBench::LicenceSearch25_ref)->Name("LicenceSearch25/ref")->Unit(benchmark::kMillisecond);
// Fixed at five rounds, whereas the two 25-row searches leave the number to the library.
BENCHMARK(coureurSearchBench::LicenceSearchAll_ours)
    ->Name("LicenceSearch5000")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
