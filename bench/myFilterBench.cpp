// The competitor filter over a 10,000-row ranking table: the five-criterion
// row filter the dialog builds, evaluated on every row in the restricted row
// state (what validation runs before removing rows), beside the same
// predicate written as one compiled Lua function over a plain Lua array of
// the same rows in a bare state. Also the value list of one picker (the
// distinct values of a column with their counts).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "benchRatio.h"
#include "luaRowCondition.h"
#include "myFilterRules.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 10000;

[[maybe_unused]] const bool kGoals = [] {
    benchRatio::SetGoal("FilterCompetitors10k", 3.0);
    return true;
}();

const char* const kSexes[] = {"F", "M"};
const char* const kCategs[] = {"U12", "U14", "U16", "U18", "U21", "SEN"};
const char* const kClubs[] = {"L'Envol", "Ski Club", "Les Cimes", "Montagne", "Neige", "Col"};

// Competitors with a ranking table's filtered columns; every tenth has no
// birth year and every seventh no points.
std::unique_ptr<sqlTable> Competitors()
{
    auto table = std::make_unique<sqlTable>("body");
    table->AddColumnChar("Code_coureur", 15);
    table->AddColumnChar("Sexe", 1);
    table->AddColumnChar("Categ", 10);
    table->AddColumnChar("Club", 40);
    table->AddColumnLong("An");
    table->AddColumnDouble("Point");
    table->AddColumnLong("Dossard");
    for (int i = 0; i < kRows; ++i)
    {
        const int row = table->AddRow();
        table->SetCell(0, row, wxString::Format("C%05d", i));
        table->SetCell(1, row, kSexes[i % 2]);
        table->SetCell(2, row, kCategs[(i / 2) % 6]);
        table->SetCell(3, row, wxString::FromUTF8(kClubs[(i / 3) % 6]));
        if (i % 10 != 0)
            table->SetCellInt(4, row, 2000 + i % 15);
        if (i % 7 != 0)
            table->SetCellDouble(5, row, (i % 1000) / 10.0);
        table->SetCellInt(6, row, i + 1);
    }
    return table;
}

wxString BuiltFilter()
{
    return myFilterRules::BuildFilter(
               [](const wxString& control, wxString& text) {
        if (control == "sexe")
            text = "F";
        else if (control == "categ")
            text = "U14, U16";
        else if (control == "club")
            text = "L'Envol, Ski Club, Neige";
        else if (control == "an_min")
            text = "2005";
        else if (control == "point_max")
            text = "45,5";
        else
            text.clear();
        return true;
    }).filter;
}

void FilterCompetitors10k_ours(benchmark::State& state)
{
    luaRowCondition::Install();
    std::unique_ptr<sqlTable> table = Competitors();
    const wxString filter = BuiltFilter();
    int kept = 0;
    for (auto _ : state)
    {
        wxString error;
        kept = myFilterRules::ApplyFilter(*table, filter, true, error);
        if (kept < 0)
            state.SkipWithError("the filter failed");
    }
    state.counters["kept"] = kept;
}

// The rows as Lua tables of their values (nil for a null cell).
void PushRows(lua_State* L, const sqlTable& table)
{
    lua_createtable(L, table.GetNbRows(), 0);
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        lua_createtable(L, 0, 5);
        for (const char* column : {"Sexe", "Categ", "Club"})
        {
            const std::string text = table.GetCellByName(column, row).utf8_string();
            lua_pushlstring(L, text.data(), text.size());
            lua_setfield(L, -2, column);
        }
        if (!table.IsCellNullByName("An", row))
        {
            lua_pushinteger(L, table.GetCellIntByName("An", row, 0));
            lua_setfield(L, -2, "An");
        }
        if (!table.IsCellNullByName("Point", row))
        {
            lua_pushnumber(L, table.GetCellDouble(table.GetIndexColumn("Point"), row, 0.0));
            lua_setfield(L, -2, "Point");
        }
        lua_rawseti(L, -2, row + 1);
    }
}

const char* const kReference = R"(
local function In(s, ...)
  for i = 1, select('#', ...) do if s == select(i, ...) then return true end end
  return false
end
return function(rows)
  local n = 0
  for i = 1, #rows do
    local r = rows[i]
    if In(r.Sexe, 'F') and In(r.Categ, 'U14', 'U16') and In(r.Club, "L'Envol", 'Ski Club', 'Neige')
       and (r.An or -1) >= 2005 and (r.Point or 9999.99) <= 45.50 then n = n + 1 end
  end
  return n
end)";

void FilterCompetitors10k_ref(benchmark::State& state)
{
    std::unique_ptr<sqlTable> table = Competitors();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kReference) != LUA_OK)
    {
        state.SkipWithError("the reference does not compile");
        lua_close(L);
        return;
    }
    PushRows(L, *table);
    int kept = 0;
    for (auto _ : state)
    {
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK)
            state.SkipWithError("the reference failed");
        kept = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    state.counters["kept"] = kept;
    lua_close(L);
}

// What the competitors window does with the filter dialog's answer on 2,000
// competitors, the dialog itself aside: the table copied, filtered, and the
// kept rows matched back to the window's rows by code. Printed, not paired
// (goal: at most 100 ms).
void FilterConcurrents2000(benchmark::State& state)
{
    luaRowCondition::Install();
    std::unique_ptr<sqlTable> all = Competitors();
    all->RemoveRowAt(2000, all->GetNbRows() - 2000);
    const wxString filter = BuiltFilter();
    size_t shown = 0;
    for (auto _ : state)
    {
        sqlTable copy(*all, true, true, true, true);
        wxString error;
        if (myFilterRules::ApplyFilter(copy, filter, false, error) < 0)
            state.SkipWithError("the filter failed");
        shown = myFilterRules::KeptRows(*all, copy).size();
    }
    state.counters["shown"] = static_cast<double>(shown);
}

// One picker's list: printed, not paired.
void CountValues10k(benchmark::State& state)
{
    std::unique_ptr<sqlTable> table = Competitors();
    for (auto _ : state)
    {
        std::unique_ptr<sqlTable> list(table->CountValuesByName("Club"));
        benchmark::DoNotOptimize(list.get());
    }
}
} // namespace

BENCHMARK(FilterCompetitors10k_ours)->Name("FilterCompetitors10k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FilterCompetitors10k_ref)->Name("FilterCompetitors10k/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(FilterConcurrents2000)->Name("FilterConcurrents2000")->Unit(benchmark::kMillisecond);
BENCHMARK(CountValues10k)->Name("CountValues10k")->Unit(benchmark::kMillisecond);
