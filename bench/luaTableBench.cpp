// The Lua-backed record: a payload's whole life (create, fill, destroy)
// beside the same work on the raw Lua interface, and the JSON form written to
// a byte ring (as the relay sends it) of a big table, and of the same rows as
// records, beside cJSON printing a tree built directly from the same texts.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cJSON.h>
#include <lua.hpp>

#include "advCircularBuffer.h"
#include "benchRatio.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 2000;

// The comma operator runs SetGoal for its effect and yields true, so the goal is registered before
// main. Of the three pairs here, only TableJSON is given a goal.
[[maybe_unused]] const bool kGoals = (benchRatio::SetGoal("TableJSON", 1.2), true);
constexpr int kColumns = 30;

const char* const kFieldNames[20] = {"key",  "bib",   "time", "device", "signature", "run",  "passage",
                                     "name", "club",  "nation", "rank", "status",    "diff", "points",
                                     "a",    "b",     "c",    "d",      "e",         "f"};

// The record is local to the loop body, so its construction and destruction are timed with the
// filling. Even indexes store a string and odd ones an integer: "key" gets "value", "bib" gets
// 1000, "device" gets 3000.
void RecordLife_ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        luaTable record;
        for (int i = 0; i < 20; ++i)
        {
            if (i % 2)
                record.SetInt(kFieldNames[i], i * 1000);
            else
                record.SetString(kFieldNames[i], "value");
        }
        benchmark::DoNotOptimize(record.GetState());
    }
}

// Must store the same fields and values as RecordLife_ours. A state is opened and closed in each
// pass to match a whole record's life.
void RecordLife_ref(benchmark::State& state)
{
    for (auto _ : state)
    {
        lua_State* L = luaL_newstate();
        lua_newtable(L);
        for (int i = 0; i < 20; ++i)
        {
            if (i % 2)
                lua_pushinteger(L, i * 1000);
            else
                lua_pushstring(L, "value");
            // In a fresh state the new table sits at stack index 1. lua_setfield pops the value,
            // so the index holds for all twenty fields.
            lua_setfield(L, 1, kFieldNames[i]);
        }
        benchmark::DoNotOptimize(L);
        lua_close(L);
    }
}

// The texts of the table: column names and the canonical text of each cell.
struct TableTexts
{
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

const TableTexts& Texts()
{
    // Built once, by the first caller, and shared afterwards. The JSON benchmarks fetch it before
    // their timed loops, so building the texts is not measured.
    static const TableTexts texts = [] {
        TableTexts t;
        for (int c = 0; c < kColumns; ++c)
            t.columns.push_back("Column_" + std::to_string(c));
        for (int r = 0; r < kRows; ++r)
        {
            std::vector<std::string> row;
            // Columns cycle through three kinds: a number, a name and a fixed text. Row 2 gives
            // "74", "Name 2", "61234", then "77" in column 3. With 30 columns there are ten of
            // each kind.
            for (int c = 0; c < kColumns; ++c)
                row.push_back(c % 3 == 0 ? std::to_string(r * 37 + c) : c % 3 == 1 ? "Name " + std::to_string(r) : "61234");
            t.rows.push_back(std::move(row));
        }
        return t;
    }();
    return texts;
}

// The same rows as records of a luaTable: {rows = {{Column_0 = ..., ...}, ...}}.
void FillRecords(luaTable& record)
{
    const TableTexts& t = Texts();
    luaStackGuard guard(&record);
    luaTable rows = record.GetTable("rows", true);
    for (const auto& cells : t.rows)
    {
        // Each InsertTable is matched by one Pop on rows before the next pass, so the row tables
        // do not pile up on the Lua stack.
        luaTable row = rows.InsertTable(0);
        // FromAscii is enough because Texts produces only ASCII.
        for (int c = 0; c < kColumns; ++c)
            row.SetString(t.columns[c], wxString::FromAscii(cells[c].c_str()));
        rows.Pop();
    }
}

// The record is filled before the loop, so only the writing is timed. The same buffer serves all
// iterations and is not read back here.
void RecordsJSON_ours(benchmark::State& state)
{
    luaTable record;
    FillRecords(record);
    advCircularBuffer buffer(1 << 20);
    for (auto _ : state)
    {
        record.WriteJSON(&buffer, false);
        benchmark::DoNotOptimize(buffer.GetCount());
    }
}

// Builds, prints and deletes the whole tree in each iteration, so its time covers more than
// printing, while RecordsJSON_ours starts from a record already filled.
void RecordsJSON_ref(benchmark::State& state)
{
    const TableTexts& t = Texts();
    for (auto _ : state)
    {
        cJSON* root = cJSON_CreateObject();
        cJSON* rows = cJSON_AddArrayToObject(root, "rows");
        for (const auto& cells : t.rows)
        {
            cJSON* row = cJSON_CreateObject();
            // Adding an item passes its ownership to the parent, so deleting the root frees the
            // whole tree. The printed text is a separate allocation with its own free.
            for (int c = 0; c < kColumns; ++c)
                cJSON_AddItemToObject(row, t.columns[c].c_str(), cJSON_CreateString(cells[c].c_str()));
            cJSON_AddItemToArray(rows, row);
        }
        char* printed = cJSON_PrintUnformatted(root);
        benchmark::DoNotOptimize(printed);
        cJSON_free(printed);
        cJSON_Delete(root);
    }
}
// The same texts in an sqlTable of text columns, carried by a record.
void TableJSON_ours(benchmark::State& state)
{
    const TableTexts& t = Texts();
    sqlTable table("Resultats");
    for (const auto& name : t.columns)
        table.AddColumnChar(wxString::FromAscii(name.c_str()), 20);
    for (const auto& cells : t.rows)
    {
        const int row = table.AddRow(nullptr);
        // SetCell takes the column before the row, the reverse of the indexing into the texts.
        for (int c = 0; c < kColumns; ++c)
            table.SetCell(c, row, wxString::FromAscii(cells[c].c_str()));
    }
    luaTable record;
    // The record carries the table under the key "t". The table is declared first, so it outlives
    // the record.
    record.SetSqlTable("t", &table, false);
    advCircularBuffer buffer(1 << 20);
    for (auto _ : state)
    {
        record.WriteJSON(&buffer, false);
        benchmark::DoNotOptimize(buffer.GetCount());
    }
}

// Rebuilds by hand the form that a record gives a table: one object under "t<sqlTable>" with the
// name, the columns and the rows. If that form changes, this tree has to change with it, or the
// two sides print different amounts of text.
void TableJSON_ref(benchmark::State& state)
{
    const TableTexts& t = Texts();
    for (auto _ : state)
    {
        cJSON* root = cJSON_CreateObject();
        cJSON* form = cJSON_AddObjectToObject(root, "t<sqlTable>");
        cJSON_AddStringToObject(form, "name", "Resultats");
        cJSON* columns = cJSON_AddArrayToObject(form, "columns");
        for (const auto& name : t.columns)
        {
            cJSON* column = cJSON_CreateArray();
            // Each column is an array of ten items in fixed order: its name twice, an empty
            // string, a number, another empty string and five numbers.
            for (const char* text : {name.c_str(), name.c_str(), ""})
                cJSON_AddItemToArray(column, cJSON_CreateString(text));
            cJSON_AddItemToArray(column, cJSON_CreateNumber(65));
            cJSON_AddItemToArray(column, cJSON_CreateString(""));
            for (double n : {2.0, 21.0, 20.0, 20.0, 0.0})
                cJSON_AddItemToArray(column, cJSON_CreateNumber(n));
            cJSON_AddItemToArray(columns, column);
        }
        cJSON* rows = cJSON_AddArrayToObject(form, "rows");
        for (const auto& cells : t.rows)
        {
            // Rows are plain arrays in column order, so the column names are not repeated for each
            // row as they are in RecordsJSON_ref.
            cJSON* row = cJSON_CreateArray();
            for (const auto& cell : cells)
                cJSON_AddItemToArray(row, cJSON_CreateString(cell.c_str()));
            cJSON_AddItemToArray(rows, row);
        }
        char* printed = cJSON_PrintUnformatted(root);
        benchmark::DoNotOptimize(printed);
        cJSON_free(printed);
        cJSON_Delete(root);
    }
}
} // namespace

// No unit is set for this pair, so it reports in the library's default nanoseconds; the JSON pairs
// use milliseconds.
BENCHMARK(RecordLife_ours)->Name("RecordLife/ours");
BENCHMARK(RecordLife_ref)->Name("RecordLife/ref");
BENCHMARK(RecordsJSON_ours)->Name("RecordsJSON/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsJSON_ref)->Name("RecordsJSON/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(TableJSON_ours)->Name("TableJSON/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TableJSON_ref)->Name("TableJSON/ref")->Unit(benchmark::kMillisecond);
