// The table and base libraries called from Lua beside the same operations
// called from C++: ranking and filtering 10,000 rows, and a bulk insert of
// 2,000 rows into an SQLite file in one transaction.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/filename.h>

#include "benchRatio.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaRowCondition.h"
#include "luaTools.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 10000;
constexpr int kInsertRows = 2000;

// Initialized for its side effect, before main starts, so the goals are in place when the
// benchmarks run.
[[maybe_unused]] const bool kGoals = []
{
    benchRatio::SetGoal("LuaSetRanking", 1.3);
    benchRatio::SetGoal("LuaFilter", 2.0);
    benchRatio::SetGoal("LuaBulkInsert", 1.2);
    return true;
}();

// Competitors in 20 categories with times and a few statuses.
sqlTable* Competitors(int rows)
{
    // The caller owns the result. Cells are set by column index in the order added here: 0
    // Dossard, 1 Categ, 2 Tps, 3 Clt.
    auto* table = new sqlTable("Coureur");
    table->AddColumnLong("Dossard");
    table->AddColumnChar("Categ");
    table->AddColumnChrono("Tps");
    table->AddColumnRanking("Clt");
    for (int i = 0; i < rows; ++i)
    {
        const int row = table->AddRow();
        table->SetCellInt(0, row, i + 1);
        table->SetCell(1, row, wxString::Format("C%02d", i % 20));
        // Rows 0, 97, 194 and so on hold the status -3 instead of a time. The others spread over
        // 3000000 to 3599999: row 1 gets 3007919 and row 76 wraps round to 3001844. As 7919 and
        // 600000 share no factor, no two times are equal at these row counts.
        table->SetCellInt(2, row, i % 97 == 0 ? -3 : 3000000 + (i * 7919) % 600000);
    }
    table->SetPrimary("Dossard");
    return table;
}

// A plain state with the data libraries and the table as global "t".
struct LuaTable
{
    // The state gets the table by plain pointer and the destructor closes only the state. Callers
    // declare the table's owner first, so the state is closed before the table is deleted.
    LuaTable(sqlTable* table) : state(luaL_newstate())
    {
        luaL_openlibs(state);
        luaDataLibraries::Open(state);
        luaTools::SetGlobalSqlTable(state, "t", table);
    }
    ~LuaTable() { lua_close(state); }
    // Compiles the chunk on every call, so the Lua side's timings include compilation. The chunks
    // passed here return no values, so a successful run leaves the stack as it was.
    bool Run(const char* chunk) { return luaL_dostring(state, chunk) == LUA_OK; }
    lua_State* state;
};

void LuaSetRanking_ours(benchmark::State& state)
{
    std::unique_ptr<sqlTable> table(Competitors(kRows));
    LuaTable lua(table.get());
    for (auto _ : state)
        if (!lua.Run("t:SetRanking('Clt', 'Tps', 'Categ')"))
            state.SkipWithError("the script failed");
}

void LuaSetRanking_ref(benchmark::State& state)
{
    std::unique_ptr<sqlTable> table(Competitors(kRows));
    for (auto _ : state)
        table->SetRanking("Clt", "Tps", "Categ");
}

// Used by both sides, so they filter alike. Row 50 (3395950, C10) passes; row 47 (3372193) fails
// on its category C07, row 1 (3007919) on its time, and the status rows fail too because -3 is
// below the limit.
constexpr const char kCondition[] = "self:GetCellInt('Tps', row) > 3300000 and $(Categ) ~= 'C07'";

void LuaFilter_ours(benchmark::State& state)
{
    luaRowCondition::Install();
    std::unique_ptr<sqlTable> table(Competitors(kRows));
    LuaTable lua(table.get());
    // Long brackets let the condition keep its single quotes without escaping. The string is built
    // before the loop, so joining it is not timed.
    const std::string chunk = std::string("n = t:Filter([[") + kCondition + "]])";
    for (auto _ : state)
        if (!lua.Run(chunk.c_str()))
            state.SkipWithError("the script failed");
}

void LuaFilter_ref(benchmark::State& state)
{
    luaRowCondition::Install();
    std::unique_ptr<sqlTable> table(Competitors(kRows));
    for (auto _ : state)
        benchmark::DoNotOptimize(table->Filter(kCondition));
}

// A fresh file with the empty table for every iteration (not timed).
struct InsertFile
{
    // The process id keeps two simultaneous runs from sharing a file.
    InsertFile() : path(wxString::Format("/tmp/luaDataBench-%d.db", static_cast<int>(getpid()))) {}
    ~InsertFile() { wxRemoveFile(path); }
    std::unique_ptr<sqlSQLite> Open()
    {
        // The previous engine must already be closed; callers hold it in a loop-local pointer that
        // ends with each iteration. The -wal and -shm files go too, since SQLite could otherwise
        // apply a leftover log to the new database. A failed connection or table creation returns
        // null, which callers must test.
        wxRemoveFile(path);
        wxRemoveFile(path + "-wal");
        wxRemoveFile(path + "-shm");
        auto engine = std::make_unique<sqlSQLite>("bench", true);
        if (!engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()) ||
            !engine->Query("Create Table Coureur (Dossard Integer Primary Key, Categ Text, Tps Integer, Clt Integer)"))
            engine.reset();
        return engine;
    }
    wxString path;
};

void LuaBulkInsert_ours(benchmark::State& state)
{
    std::unique_ptr<sqlTable> table(Competitors(kInsertRows));
    InsertFile file;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaDataLibraries::Open(L);
    luaTools::SetGlobalSqlTable(L, "t", table.get());
    for (auto _ : state)
    {
        // Only the transaction and the closing of the engine at the end of the body are timed.
        // Each pass needs an empty table, because inserting the same Dossard values again would
        // violate the primary key.
        state.PauseTiming();
        std::unique_ptr<sqlSQLite> engine = file.Open();
        luaTools::PushSqlBaseEngine(L, 0, nullptr, engine.get());
        lua_setglobal(L, "b");
        state.ResumeTiming();
        // The assert turns a false result from any of the three calls into a Lua error, so the
        // status check catches it.
        if (!engine || luaL_dostring(L, "assert(b:BeginTran() and b:TableBulkInsert(t) and b:EndTran())") != LUA_OK)
            state.SkipWithError("the insert failed");
    }
    lua_close(L);
}

void LuaBulkInsert_ref(benchmark::State& state)
{
    std::unique_ptr<sqlTable> table(Competitors(kInsertRows));
    InsertFile file;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<sqlSQLite> engine = file.Open();
        state.ResumeTiming();
        if (!engine || !engine->Begin() || !engine->InsertAll(table.get()) || !engine->Commit())
            state.SkipWithError("the insert failed");
    }
}
} // namespace

BENCHMARK(LuaSetRanking_ours)->Name("LuaSetRanking/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LuaSetRanking_ref)->Name("LuaSetRanking/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(LuaFilter_ours)->Name("LuaFilter/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LuaFilter_ref)->Name("LuaFilter/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(LuaBulkInsert_ours)->Name("LuaBulkInsert/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LuaBulkInsert_ref)->Name("LuaBulkInsert/ref")->Unit(benchmark::kMillisecond);
