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
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "chronoNotify.h"
#include "chronoRunWindow.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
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

class Race
{
public:
    static Race* Get() { return benchFixture::Once<Race>(); }
    bool IsReady() const { return engine != nullptr; }
    Race() : file("runwindow", Statements())
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
        if (!file.IsReady())
            return;
        engine = std::make_unique<sqlSQLite>("Base SQLite-" + file.path, false);
        if (!engine->Connect(wxString(), wxString::FromUTF8(file.path), wxString(), wxString(), 0, wxString()))
            engine.reset();
    }
    benchDatabaseFile file;
    std::unique_ptr<sqlSQLite> engine;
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
    Race* race = Race::Get();
    if (!race || !race->engine)
    {
        state.SkipWithError("no competition database");
        return run;
    }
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
    Race* race = Race::Get();
    if (!race || !race->engine)
    {
        state.SkipWithError("no competition database");
        return;
    }
    for (auto _ : state)
    {
        myBase base(race->engine.get());
        benchmark::DoNotOptimize(Open(base));
    }
}

const bool g_goals = (benchRatio::SetGoal("RankingLoadFilter", 1.5), true);
} // namespace runWindowBench

BENCHMARK(runWindowBench::RankingLoadFilter_ours)->Name("RankingLoadFilter/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(runWindowBench::RankingLoadFilter_ref)->Name("RankingLoadFilter/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(runWindowBench::OpenRun)->Name("OpenRun")->Unit(benchmark::kMillisecond)->Iterations(3);
