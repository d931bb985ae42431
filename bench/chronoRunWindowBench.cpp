// The timing window's answer to a finish pane's "<ranking_load>" with a row
// filter, on a run of 2,000 competitors whose ranking table has 120 columns,
// beside a floor of the same selection:
// - RankingLoadFilter/ours: the request answered by the window's run
//   (differences of the run, the filter run in the restricted row-condition
//   interpreter, the matching rows copied into the reply's table, the lists);
// - RankingLoadFilter/ref: bare Lua 5.4: the filter compiled once, each row's
//   cells set as globals, the function called, the matching rows' cells
//   copied into a vector. Goals: ratio <= 1.5, <= 150 ms.
// - OpenRun: the run loaded as the competitions list opens the window.
//   Goal: <= 2 s.
// - EraseRun: "Effacement de tous les Passages" of a run of 20,000 passages
//   (and their times and intermediates) on the test MariaDB: the deletes in
//   one transaction, the run loaded again and "<run_erase>" sent. The rows
//   are put back between rounds, untimed. Goal: <= 2 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "advNotificationServer.h"
#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "chronoNotify.h"
#include "chronoRunWindow.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlMySQL.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace runWindowBench
{
constexpr int kBibs = 2000;
constexpr int kColumns = 120;
const char* const kFilter = "Categ == 'U16'";

std::vector<std::string> Statements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 2)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values "
        "(1, 1, 1, 2), (1, 1, 2, 2)"};
    for (int bib = 1; bib <= kBibs; ++bib)
    {
        sql.push_back("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, "
                      "An, Categ, Club) Values (1, 'C" +
                      std::to_string(bib) + "', 1, " + std::to_string(bib) + ", 'NOM" + std::to_string(bib) +
                      "', 'Prenom', '" + (bib % 2 ? "F" : "M") + "', 2010, '" + (bib % 3 ? "U14" : "U16") +
                      "', 'Club')");
        sql.push_back("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Tps) "
                      "Values (1, 1, 'C" +
                      std::to_string(bib) + "', " + std::to_string(60000 + bib * 7) + ", " +
                      std::to_string(60000 + bib * 7) + ")");
    }
    return sql;
}

class Race : public benchDatabase
{
public:
    static Race* Get() { return benchFixture::Once<Race>(); }
    Race() : benchDatabase("runwindow", Statements())
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
    }
};

// A window's run on the race, its ranking table brought to 120 columns.
std::unique_ptr<chronoRunWindow> Open(myBase& base)
{
    auto window = std::make_unique<chronoRunWindow>(nullptr, nullptr, nullptr, chronoRunEngine::MODE_STD);
    window->SetBase(&base);
    window->SetCodes(1, 1);
    if (!window->LoadRun())
        return nullptr;
    sqlTable* table = window->GetRankingTable();
    for (int i = 0; table->GetNbColumns() < kColumns; ++i)
        table->AddColumnLong(wxString::Format("Extra%d", i));
    return window;
}

// The race's base and a window's run on it; none (the benchmark skipped)
// without the database or the run.
struct OpenedRun
{
    std::unique_ptr<myBase> base;
    std::unique_ptr<chronoRunWindow> window;
};

OpenedRun OpenOrSkip(benchmark::State& state)
{
    OpenedRun run;
    Race* race = benchReady(state, Race::Get());
    if (!race)
        return run;
    run.base = std::make_unique<myBase>(race->engine.get());
    run.window = Open(*run.base);
    if (!run.window)
        state.SkipWithError("no run");
    return run;
}

void RankingLoadFilter_ours(benchmark::State& state)
{
    OpenedRun run = OpenOrSkip(state);
    if (!run.window)
        return;
    chronoRunWindow* window = run.window.get();
    int rows = 0;
    for (auto _ : state)
    {
        luaTable request, reply;
        request.SetString("filter", kFilter);
        window->OnRankingLoad(chronoNotify::RANKING_LOAD, &request, &reply);
        sqlTable* ranking = reply.GetSqlTable("ranking");
        rows = ranking ? ranking->GetNbRows() : -1;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    state.counters["columns"] = window->GetRankingTable()->GetNbColumns();
}

// The floor: the table's cells taken out once, then per round every row's
// cells set as Lua globals, the compiled filter called, matches copied.
void RankingLoadFilter_ref(benchmark::State& state)
{
    OpenedRun run = OpenOrSkip(state);
    if (!run.window)
        return;
    chronoRunWindow* window = run.window.get();
    using Cell = std::variant<std::monostate, long long, std::string>;
    const sqlTable& table = *window->GetRankingTable();
    std::vector<std::string> names;
    for (int c = 0; c < table.GetNbColumns(); ++c)
        names.push_back(table.GetColumnName(c).utf8_string());
    std::vector<std::vector<Cell>> cells(static_cast<size_t>(table.GetNbRows()));
    for (int r = 0; r < table.GetNbRows(); ++r)
        for (int c = 0; c < table.GetNbColumns(); ++c)
        {
            long long value = 0;
            const wxString text = table.GetCell(c, r);
            if (table.IsCellNull(c, r))
                cells[r].emplace_back();
            else if (text.ToLongLong(&value))
                cells[r].emplace_back(value);
            else
                cells[r].emplace_back(text.utf8_string());
        }
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const std::string chunk = std::string("return (") + kFilter + ")";
    luaL_loadstring(L, chunk.c_str());
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    size_t matches = 0;
    for (auto _ : state)
    {
        std::vector<std::vector<Cell>> out;
        for (const std::vector<Cell>& row : cells)
        {
            for (size_t c = 0; c < row.size(); ++c)
            {
                if (const auto* i = std::get_if<long long>(&row[c]))
                    lua_pushinteger(L, *i);
                else if (const auto* s = std::get_if<std::string>(&row[c]))
                    lua_pushlstring(L, s->data(), s->size());
                else
                    lua_pushnil(L);
                lua_setglobal(L, names[c].c_str());
            }
            lua_rawgeti(L, LUA_REGISTRYINDEX, function);
            lua_call(L, 0, 1);
            if (lua_toboolean(L, -1))
                out.push_back(row);
            lua_pop(L, 1);
        }
        matches = out.size();
        benchmark::DoNotOptimize(out);
    }
    lua_close(L);
    state.counters["rows"] = static_cast<double>(matches);
}

void OpenRun(benchmark::State& state)
{
    Race* race = benchReady(state, Race::Get());
    if (!race)
        return;
    for (auto _ : state)
    {
        myBase base(race->engine.get());
        benchmark::DoNotOptimize(Open(base));
    }
}

// ================================================================ EraseRun (MariaDB)

constexpr int kErasePassages = 20000;
constexpr int kEraseBibs = 2000;

// The run's 20,000 passages (ten a competitor over the start, three
// intermediates and the finish, some repeated), their run rows and
// intermediates, in batches of 1,000 rows.
bool FillErasedRun(sqlEngine& engine)
{
    // What an erase keeps of the run rows goes first.
    if (!engine.Query("Delete From Resultat_Manche Where Code_evenement = 1") ||
        !engine.Query("Delete From Resultat_Inter Where Code_evenement = 1") ||
        !engine.Query("Delete From Resultat_Chrono Where Code_evenement = 1"))
        return false;
    wxString passages;
    for (int seq = 1; seq <= kErasePassages; ++seq)
    {
        const int bib = 1 + (seq - 1) % kEraseBibs;
        const int id = (seq - 1) / kEraseBibs % 5 - 1;
        passages += wxString::Format("%s(1, 1, %d, %d, '%d', %d, 'bench')", passages.empty() ? "" : ", ", seq, id, bib,
                                     36000000 + seq * 100);
        if (seq % 1000 == 0)
        {
            if (!engine.Query("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, "
                              "Device) Values " +
                              passages))
                return false;
            passages.clear();
        }
    }
    for (int first = 1; first <= kEraseBibs; first += 500)
    {
        wxString runs;
        wxString inters;
        for (int bib = first; bib < first + 500; ++bib)
        {
            runs += wxString::Format("%s(1, 1, 'C%d', %d)", runs.empty() ? "" : ", ", bib, 60000 + bib);
            inters += wxString::Format("%s(1, 1, 'C%d', 1, %d)", inters.empty() ? "" : ", ", bib, 30000 + bib);
        }
        if (!engine.Query("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) "
                          "Values " +
                          runs) ||
            !engine.Query(
                "Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_coureur, Code_inter, Tps) Values " +
                inters))
            return false;
    }
    return true;
}

class EraseServer
{
public:
    static EraseServer* Get() { return benchFixture::Once<EraseServer>(); }
    bool IsReady() const { return ready; }

    EraseServer() : database("runerase", wxString(), false)
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
        myBase::SetDataFolder(wxGetCwd());
        if (!database.LoadCompetition())
            return;
        sqlEngine& engine = *database.engine;
        if (!engine.Query("Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', "
                          "'FFS', '2025')") ||
            !engine.Query("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                          "Code_saison, Code_discipline, Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', "
                          "'2025', 'SL', 'T', 1)") ||
            !engine.Query("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                          "Nb_temps_inter) Values (1, 1, 1, 3)"))
            return;
        wxString competitors;
        for (int bib = 1; bib <= kEraseBibs; ++bib)
        {
            competitors +=
                wxString::Format("%s(1, 'C%d', 1, %d, 'N%d')", competitors.empty() ? "" : ", ", bib, bib, bib);
            if (bib % 500 == 0)
            {
                if (!engine.Query("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom) "
                                  "Values " +
                                  competitors))
                    return;
                competitors.clear();
            }
        }
        ready = true;
    }

    benchMySQLDatabase<sqlMySQL> database;
    bool ready = false;
};

void EraseRun(benchmark::State& state)
{
    EraseServer* server = benchFixture::OnceOrSkip<EraseServer>(state);
    if (!server)
        return;
    myBase base(server->database.engine.get());
    advNotificationServer bus(nullptr);
    chronoRunWindow window(&bus, nullptr, nullptr, chronoRunEngine::MODE_STD);
    window.SetBase(&base);
    window.SetCodes(1, 1);
    if (!window.LoadRun())
    {
        state.SkipWithError("no run");
        return;
    }
    sqlEngine& engine = *server->database.engine;
    double best = 1e9;
    bool erased = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        erased = erased && FillErasedRun(engine);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        erased = erased && window.EraseRun();
        best = std::min(best, benchSecondsSince(start));
    }
    const long left = engine.SelectInt("Select Count(*) From Resultat_Chrono Where Code_evenement = 1", -1);
    if (!erased || left != 0)
        state.SkipWithError("the run was not erased");
    state.counters["passages"] = kErasePassages;
    std::printf("EraseRun: %.2f s at best for %d passages (min of %d, goal <= 2 s: %s)\n", best, kErasePassages,
                static_cast<int>(state.iterations()), best <= 2.0 ? "met" : "NOT MET");
}

const bool g_goals = (benchRatio::SetGoal("RankingLoadFilter", 1.5), true);
} // namespace runWindowBench

BENCHMARK(runWindowBench::RankingLoadFilter_ours)->Name("RankingLoadFilter/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(runWindowBench::RankingLoadFilter_ref)->Name("RankingLoadFilter/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(runWindowBench::OpenRun)->Name("OpenRun")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(runWindowBench::EraseRun)->Name("EraseRun")->Unit(benchmark::kMillisecond)->Iterations(5);
