// The addition of a competitor to an event of 2,000 registrations (SQLite):
// the identity checks, the code, the duplicate code and bib in memory and
// counted in the database, the race-ticket step, the rights, then the
// registration written with its category and distance. The added row is
// removed again outside the timing.
// Goal: an addition within 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "myBase.h"
#include "myConcurrentChecks.h"
#include "sqlRecord.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace concurrentChecksBench
{
constexpr int kRegistrations = 2000;

// Registrations run from KVB1 to KVB2000 with bibs 1 to 2000, M for odd numbers and F for even
// ones. The benchmark relies on these ranges to choose a code and a bib that are still free.
std::vector<std::string> Statements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'KVB', '2027')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Date_epreuve) Values (1, 1, 'ALP', 'KVB', '2027', 'SL', '2027-01-15')"};
    for (int n = 1; n <= kRegistrations; ++n)
        sql.push_back("Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, An, Dossard) Values (1, "
                      "'KVB" +
                      std::to_string(n) + "', 'NOM" + std::to_string(n) + "', 'Prenom', '" + (n % 2 ? "M" : "F") +
                      "', 2005, " + std::to_string(n) + ")");
    return sql;
}

class Event : public benchDatabase
{
public:
    static Event* Get() { return benchFixture::Once<Event>(); }
    Event() : benchDatabase("concurrent_checks", Statements()) {}
};

void CreationChain(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    myBase base(event->engine.get());
    base.SetActiveSaison("2027");
    // Event, races and registrations are loaded once, before the loop. Each round must therefore
    // leave both the table in memory and the database with the 2,000 registrations it started
    // from.
    base.LoadEvenement(1);
    base.LoadEpreuve(1, 0);
    base.LoadResultat(1);
    myConcurrentChecks::Page page;
    page.base = &base;
    sqlTable* resultat = base.GetTable("Resultat");
    if (!resultat || resultat->GetNbRows() != kRegistrations)
    {
        state.SkipWithError("registrations not loaded");
        return;
    }
    double worst = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The new competitor is entered in the registration table's own record. AddConcurrent gets
        // only the page, so it reaches these values through page.base.
        sqlRecord* record = resultat->GetRecord();
        record->SetNull(-1);
        // The code lies outside KVB1 to KVB2000 and the bib, 2001, is one above the highest in
        // use, so neither collides with a registration and the duplicate checks run to their end.
        record->SetByName("Code_coureur", "KVB99999");
        record->SetByName("Nom", "NOUVEAU");
        record->SetByName("Prenom", "Jean");
        record->SetByName("Sexe", "M");
        record->SetByName("An", "2006");
        record->SetLongByName("Dossard", kRegistrations + 1);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        // A refusal ends the benchmark, because a chain that stopped early would give a time for
        // only part of the work.
        if (!myConcurrentChecks::AddConcurrent(page))
        {
            state.SkipWithError("the addition was refused");
            return;
        }
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        state.PauseTiming();
        // The addition is undone in both tables of the database and then in memory. If either side
        // kept the row, the next round would meet KVB99999 as a duplicate code.
        event->engine->Query("Delete From Resultat Where Code_coureur = 'KVB99999'");
        event->engine->Query("Delete From Resultat_Adresse Where Code_coureur = 'KVB99999'");
        // The row is looked up by its code, so nothing depends on where the addition placed it in
        // the table.
        resultat->RemoveRowAt(resultat->GetIndexRowByName("Code_coureur", "KVB99999"));
        state.ResumeTiming();
    }
    // The time is held in seconds: it is multiplied by 1000 for display and compared with 0.05 for
    // the 50 ms goal.
    std::printf("CreationChain: worst %.1f ms with %d registrations (goal <= 50 ms: %s)\n", worst * 1000,
                kRegistrations, worst <= 0.05 ? "met" : "NOT MET");
}
} // namespace concurrentChecksBench

// With the count fixed at 20, the worst time covers the same number of additions on every run.
BENCHMARK(concurrentChecksBench::CreationChain)
    ->Name("CreationChain2000")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
