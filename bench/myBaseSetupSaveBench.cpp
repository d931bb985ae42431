// The competition setup dialog's save of an event of 50 races holding 1,000
// duel results (SQLite): every save swaps the first two races, so the 50
// races are written again and the per-race rows and duel results of the
// two swapped races follow their race, in one transaction.
// Goal: a save within 0.5 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "myBase.h"
#include "myBaseSetupSave.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace setupSaveBench
{
// Also the row count the loaded race table must have before each save, and the divisor that
// spreads the duels over the races.
constexpr int kRaces = 50;
constexpr int kDuels = 1000;

// The event comes first, then each race with its Epreuve_Alpine row, then the duels. Duel n goes
// to race 1 + n % 50, so duel 0 and duel 50 both belong to race 1 and each race gets 20 duels.
std::vector<std::string> Statements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_origine, Nom) Values (1, 'ALP', "
        "'KVB', '2027', 'KVB', 'Bench')"};
    for (int race = 1; race <= kRaces; ++race)
    {
        const std::string number = std::to_string(race);
        // Race 1 becomes category U11 for M, race 2 U12 for F, and race 8 U10, since race % 8
        // wraps to 0.
        sql.push_back("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
                      "Code_origine, Code_discipline, Code_categorie, Code_regroupement, Code_niveau, Sexe, "
                      "Code_grille_categorie, Codex_obligatoire, Nombre_de_manche) Values (1, " +
                      number + ", 'ALP', 'KVB', '2027', 'KVB', 'PSL', 'U" + std::to_string(10 + race % 8) +
                      "', 'U16', 'REG', '" + (race % 2 ? "M" : "F") + "', 'FFS-ALP', 'N', 2)");
        sql.push_back("Insert Into Epreuve_Alpine (Code_evenement, Code_epreuve) Values (1, " + number + ")");
    }
    for (int duel = 0; duel < kDuels; ++duel)
        sql.push_back("Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, "
                      "Code_manche, Code_coureur) Values (1, " +
                      std::to_string(1 + duel % kRaces) + ", 1, " + std::to_string(duel) + ", 1, 1, 'C" +
                      std::to_string(duel) + "')");
    return sql;
}

class Event : public benchDatabase
{
public:
    static Event* Get() { return benchFixture::Once<Event>(); }
    Event() : benchDatabase("setup_save", Statements()) {}
};

void SetupSave(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    myBase base(event->engine.get());
    double worst = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Loaded anew in each round, outside the timing, because the previous round's save has
        // changed the order of the races.
        base.LoadEvenement(1);
        sqlTable* races = base.LoadEpreuve(1, 0);
        if (!races || races->GetNbRows() != kRaces)
        {
            state.SkipWithError("races not loaded");
            return;
        }
        // The second race first.
        sqlTable swapped(*races, false, true, false, true);
        // The new order is gathered in a second table first, since RemoveAllRows below empties the
        // one the rows are copied from.
        swapped.AddRowCopy(races->GetRow(1));
        swapped.AddRowCopy(races->GetRow(0));
        for (int row = 2; row < kRaces; ++row)
            swapped.AddRowCopy(races->GetRow(row));
        races->RemoveAllRows();
        // The rows go back into the table that base handed out: the save receives only base, so it
        // has to find the new order there.
        races->AddRows(&swapped, false);
        state.ResumeTiming();

        // The library reports averages over the iterations; this clock keeps the slowest single
        // save. Building the save object counts as part of it.
        const auto start = std::chrono::steady_clock::now();
        myBaseSetupSave save(base);
        wxString shown;
        if (!save.Save(wxString(), shown))
        {
            state.SkipWithError("the save failed");
            return;
        }
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Checked once after the last round. It compares the number of duel results of the event, not
    // the race each one belongs to.
    if (event->engine->SelectInt("Select Count(*) From Resultat_Duel Where Code_evenement = 1", -1) != kDuels)
        state.SkipWithError("duel results lost");
    std::printf("SetupSave: worst %.3f s for %d races and %d duel results (goal <= 0.5 s: %s)\n", worst, kRaces,
                kDuels, worst <= 0.5 ? "met" : "NOT MET");
}
} // namespace setupSaveBench

// The iteration count is fixed, so the worst time is taken over ten saves on every run.
BENCHMARK(setupSaveBench::SetupSave)->Name("SetupSave50Races")->Iterations(10)->Unit(benchmark::kMillisecond);
