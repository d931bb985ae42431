/*
 * Checks how database tables travel through Lua records: as a plain form with name, columns and
 * rows, as JSON text, and as handles that either borrow a table or let the Lua state own it.
 * ResultTable builds the common sample, and Describe flattens a table into one string so that two
 * tables are compared by content and not by address. A table stored with false stays with the test
 * and has to outlive its use in the record; one stored with true is deleted by the state. The last
 * tests pass JSON and signed bytes through a byte ring.
 */
#include <memory>
#include <string>

#include <lua.hpp>

#include "advCircularBuffer.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTestSupport.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// A small results table: a bib with leading zeros, an accented name, a time
// and a null cell.
std::unique_ptr<sqlTable> ResultTable()
{
    auto table = std::make_unique<sqlTable>(L"Résultats");
    table->AddColumnChar("Dossard", 6);
    table->AddColumnChar("Nom", 30);
    table->AddColumnLong("Tps");
    table->AddColumnDouble("Points");
    // The label differs from the column's name, so a conversion that mixes up the two changes the
    // text from Describe.
    table->SetColumnLabel(1, L"Nom du coureur");
    struct Row
    {
        const wchar_t* bib;
        const wchar_t* name;
        const wchar_t* time;
        const wchar_t* points;
    } rows[] = {{L"007", L"Hélène €", L"61234", L"2.5"}, {L"12", L"", L"", L"0"}, {L"3", L"A;B=C", L"-1", L""}};
    for (const Row& r : rows)
    {
        const int row = table->AddRow(nullptr);
        table->SetCell(0, row, r.bib);
        table->SetCell(1, row, r.name);
        table->SetCell(2, row, r.time);
        table->SetCell(3, row, r.points);
    }
    return table;
}

// Every column property and every canonical cell text of a table.
std::string Describe(const sqlTable& table)
{
    // Texts go in as UTF-8, so accented names and labels are compared byte for byte.
    std::string out = std::string(table.GetName().utf8_str()) + "|";
    for (int c = 0; c < table.GetNbColumns(); ++c)
        out += std::string(table.GetColumnName(c).utf8_str()) + "," + std::string(table.GetColumnLabel(c).utf8_str()) +
               "," + std::string(table.GetColumnFormat(c).utf8_str()) + "," + std::to_string(table.GetColumnStyle(c)) +
               "," + std::string(table.GetColumnTypeName(c).utf8_str()) + "," + std::to_string(table.GetColumnType(c)) +
               "," + std::to_string(table.GetColumnSize(c)) + "," + std::to_string(table.GetColumnWidth(c)) + "," +
               std::to_string(table.GetColumnWidthActive(c)) + "," + std::to_string(table.GetColumnAlignment(c)) + ";";
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        out += "\n";
        // A null cell gets a mark of its own; otherwise it could not be told from a cell whose
        // text is the same but not null.
        for (int c = 0; c < table.GetNbColumns(); ++c)
            out += std::string(table.GetCellData(c, r)->UnLoad().utf8_str()) +
                   (table.IsCellNull(c, r) ? "(null)" : "") + "|";
    }
    return out;
}
} // namespace

TEST(luaTableSql, TableFormRoundTrips)
{
    auto source = ResultTable();
    luaTable record;
    ASSERT_TRUE(record.FromSqlTable(source.get()));
    // Only the record's own table may be left on the Lua stack: a higher top would mean the
    // conversion had left values behind.
    EXPECT_EQ(record.GetTop(), 1);
    EXPECT_EQ(record.GetString("name"), wxString(L"Résultats"));
    EXPECT_EQ(record.GetTableCount("columns"), 4);
    EXPECT_EQ(record.GetTableCount("rows"), 3);
    sqlTable rebuilt;
    ASSERT_TRUE(record.ToSqlTable(&rebuilt));
    EXPECT_EQ(Describe(rebuilt), Describe(*source));
}

TEST(luaTableSql, TableFormThroughJsonKeepsTexts)
{
    auto source = ResultTable();
    luaTable record;
    record.SetString("key", "<ranking_load>");
    record.SetSqlTable("t", source.get(), false);
    // Storing a table also sets this flag in the record, even when the handle does not own the
    // table.
    EXPECT_TRUE(record.GetBool("check_metatable_sqlTableGC"));
    EXPECT_TRUE(record.IsSqlTable("t"));
    EXPECT_EQ(record.GetSqlTable("t"), source.get());

    const wxString json = record.GetJSON(false);
    // In JSON a handle becomes the table's plain form, under its key with the mark <sqlTable>
    // added; that mark is what RestoreSqlTablesAll looks for after parsing.
    EXPECT_NE(json.find("\"t<sqlTable>\":{"), wxString::npos) << json;
    EXPECT_NE(json.find("\"007\""), wxString::npos) << json; // a bib stays a text

    luaTable received;
    ASSERT_TRUE(received.ParseJSON(json));
    // Counts the tables rebuilt: the form under "t<sqlTable>" gives one new handle under "t".
    EXPECT_EQ(received.RestoreSqlTablesAll(), 1);
    EXPECT_TRUE(received.IsTable("t<sqlTable>")); // the marked member stays
    bool collected = false;
    // The restored table belongs to the state of the receiving record, as collected reports, so
    // the test must not delete it.
    sqlTable* table = received.GetSqlTableGC("t", collected);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(collected);
    EXPECT_EQ(Describe(*table), Describe(*source));
    EXPECT_EQ(table->GetCell(0, 0), "007");

    // Unlike the handle above, this is a separate table that the caller has to delete, hence the
    // unique_ptr.
    std::unique_ptr<sqlTable> byKey(received.ToSqlTableByKey("t"));
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(Describe(*byKey), Describe(*source));
    AssertCounter asserts;
    EXPECT_EQ(received.ToSqlTableByKey("none"), nullptr);
    EXPECT_GE(asserts.Count(), 1);
    EXPECT_EQ(received.GetTop(), 1);
}

// A record holding tables opens the table functions only when code in its
// state first asks a handle for one: both kinds of handle answer then, and
// a name no table function has is nil, not an error.
TEST(luaTableSql, HandlesOfARecordFindTheirFunctionsOnFirstUse)
{
    luaDataLibraries::Install();
    auto source = ResultTable();
    // A separate copy is needed here: the state deletes the table it is given, while source is
    // deleted by its unique_ptr.
    auto* owned = new sqlTable(*source, true, true, true, true);
    luaTable record;
    record.SetSqlTable("plain", source.get(), false);
    record.SetSqlTable("owned", owned, true);
    lua_State* L = record.GetState();
    ASSERT_NE(L, nullptr);
    const int top = lua_gettop(L);
    EXPECT_EQ(lua_getglobal(L, "sqlTable"), LUA_TNIL); // not opened for holding alone
    lua_settop(L, top);
    // The loaded chunk lies below its two arguments. The call takes both and leaves four results,
    // so -4 is the row count and -1 the bib.
    ASSERT_EQ(luaL_loadstring(L, "local plain, owned = ...\n"
                                 "return plain:GetNbRows(), owned:GetNbColumns(), owned.NoSuchFunction == nil,\n"
                                 "       owned:GetCell(0, 0)"),
              LUA_OK);
    ASSERT_EQ(record.PushField("plain"), LUA_TUSERDATA);
    ASSERT_EQ(record.PushField("owned"), LUA_TUSERDATA);
    ASSERT_EQ(record.PCall(2, 4, 0), LUA_OK) << lua_tostring(L, -1);
    EXPECT_EQ(lua_tointeger(L, -4), source->GetNbRows());
    EXPECT_EQ(lua_tointeger(L, -3), source->GetNbColumns());
    EXPECT_TRUE(lua_toboolean(L, -2));
    EXPECT_STREQ(lua_tostring(L, -1), "007");
    lua_settop(L, top);
    // The first method call made by the chunk has opened the functions: the global that was nil
    // before is a table now.
    EXPECT_EQ(lua_getglobal(L, "sqlTable"), LUA_TTABLE);
    lua_settop(L, top);
    EXPECT_TRUE(record.IsSqlTable("plain"));
    EXPECT_EQ(record.GetSqlTable("owned"), owned);
}

TEST(luaTableSql, RestoreFindsMarkedKeysInSubTables)
{
    auto source = ResultTable();
    luaTable form;
    form.FromSqlTable(source.get());
    const std::string formJson = std::string(form.GetJSON(false).utf8_str());
    luaTable record;
    // Four marked keys: "a" in a sub-table and "b" in an array item are restored, which gives 2.
    // The bare mark leaves no name for a handle and is passed over without an assert, while "c"
    // has no columns and raises the only one.
    ASSERT_TRUE(record.ParseJSON(wxString::FromUTF8("{\"tables\": {\"a<sqlTable>\": " + formJson +
                                                    ", \"<sqlTable>\": " + formJson + "}, \"list\": [{\"b<sqlTable>\": " +
                                                    formJson + "}], \"c<sqlTable>\": {\"columns\": []}}")));
    AssertCounter asserts;
    EXPECT_EQ(record.RestoreSqlTablesAll(), 2);
    EXPECT_EQ(asserts.Count(), 1); // the empty column list
    luaStackGuard guard(&record);
    EXPECT_TRUE(record.GetTable("tables", false).IsSqlTable("a"));
    EXPECT_FALSE(record.GetTable("tables", false).IsSqlTable(""));
    EXPECT_TRUE(record.GetTable("list", false).GetTableAt(1).IsSqlTable("b"));
    EXPECT_FALSE(record.IsSqlTable("c"));
    // Looks inside the member "tables": the record has no "a" at its top level.
    std::unique_ptr<sqlTable> fromTables(record.ToSqlTableFromTables("a"));
    ASSERT_NE(fromTables, nullptr);
    EXPECT_EQ(Describe(*fromTables), Describe(*source));
}

TEST(luaTableSql, ShortRowsAreSkipped)
{
    luaTable record;
    // The second row has one cell for two columns, so it is dropped with one assert. The rows
    // starting with "1" and 3 remain, at indexes 0 and 1.
    ASSERT_TRUE(record.ParseJSON("{\"columns\": [[\"a\", \"a\", \"\", 65, \"\", 5, 4, 8, 8, 0], "
                                 "[\"b\", \"b\", \"\", 65, \"\", 3, -1, 10, 10, 0]],"
                                 " \"rows\": [[\"1\", \"x\"], [\"2\"], [3, \"z\"]]}"));
    // The target starts with a name and a column to show that filling it replaces both. The record
    // has no name, so the table ends up with an empty one.
    sqlTable table("old");
    table.AddColumnLong("gone");
    AssertCounter asserts;
    ASSERT_TRUE(record.ToSqlTable(&table));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(table.GetName(), "");
    EXPECT_EQ(table.GetNbColumns(), 2);
    ASSERT_EQ(table.GetNbRows(), 2);
    EXPECT_EQ(table.GetCellInt(0, 1), 3); // a number where a text is expected is read as its text
    EXPECT_EQ(table.GetCell(1, 1), "z");
    EXPECT_FALSE(record.ToSqlTable(nullptr));
}

TEST(luaTableSql, CopyModesOfTables)
{
    auto shared = ResultTable();
    luaTable payload;
    payload.SetSqlTable("plain", shared.get(), false);
    payload.SetSqlTable("owned", new sqlTable(*shared, true, true, true, true), true);
    payload.SetNewTable("list");
    {
        luaStackGuard guard(&payload);
        // A bare pointer inside an array, to check that copying also reaches tables held in
        // sub-tables and without a handle.
        payload.GetTable("list", false).InsertLightUserData(shared.get());
    }

    // Mode 0 keeps the address of a borrowed table, so that table must outlive the copy too. An
    // owned one has to be duplicated, since two states collecting the same address would delete it
    // twice.
    luaTable mode0;
    ASSERT_TRUE(payload.CopyTo(mode0, 0));
    EXPECT_EQ(mode0.GetSqlTablePointer("plain"), shared.get()); // shared by pointer
    bool collected = false;
    sqlTable* owned = mode0.GetSqlTableGC("owned", collected);
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(collected); // a table its state owns is copied, never shared
    EXPECT_NE(owned, payload.GetSqlTable("owned"));

    // Mode 1 duplicates borrowed tables as well, so the new record no longer depends on the
    // lifetime of shared.
    luaTable mode1;
    ASSERT_TRUE(payload.CopyTo(mode1, 1));
    sqlTable* copy = mode1.GetSqlTableGC("plain", collected);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(collected);
    EXPECT_NE(copy, shared.get());
    EXPECT_EQ(Describe(*copy), Describe(*shared));
    {
        luaStackGuard guard(&mode1);
        luaTable list = mode1.GetTable("list", false);
        // Pushes item 1 on the stack, where CheckSqlTable(-1) then reads it; the guard covers the
        // block for that reason.
        list.RawGetI(list.GetIndex(), 1);
        sqlTable* item = list.CheckSqlTable(-1); // an owned copy now
        EXPECT_NE(item, nullptr);
        EXPECT_NE(item, shared.get());
    }

    // A light pointer copied in mode 1 becomes an owned copy as well.
    luaTable again;
    ASSERT_TRUE(mode0.CopyTo(again, 1));
    EXPECT_NE(again.GetSqlTable("plain"), nullptr);
    EXPECT_NE(again.GetSqlTable("plain"), shared.get());
}

TEST(luaTableSql, CollectedTablesDieWithTheirState)
{
    // Run under AddressSanitizer: the state deletes its tables exactly once.
    auto* table = new sqlTable("t");
    table->AddColumnLong("n");
    {
        luaTable record;
        record.SetSqlTable("t", table, true);
        // Removes the reference to the handle, so the full collection below can delete the table.
        // The pointer in the test dangles from then on and must not be used.
        record.SetNil("t");
        lua_gc(record.GetState(), LUA_GCCOLLECT, 0); // the table goes here
        // release() gives up the test's ownership; without it both the unique_ptr and the state
        // would delete the table.
        record.SetSqlTableNamed(ResultTable().release(), true); // and this one with the state
        EXPECT_TRUE(record.IsSqlTable(L"Résultats"));
    }
    AssertCounter asserts;
    luaTable record;
    sqlTable unnamed;
    // A missing name is reported by an assert, yet the table is still stored, under the empty key.
    // It must be passed with false because it is a local object that the state may not delete.
    record.SetSqlTableNamed(&unnamed, false);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(record.IsSqlTable(""));
}

TEST(luaTableSql, KeysAndValuesFromColumns)
{
    auto table = ResultTable();
    luaTable record;
    // The first column gives the keys and the second the values. Keys stay texts: "007" keeps its
    // zeros and is not the number 7.
    ASSERT_TRUE(record.SetFromSqlColumnsByName(table.get(), "Dossard", "Nom"));
    EXPECT_EQ(record.GetString("007"), wxString(L"Hélène €"));
    EXPECT_EQ(record.GetString("12"), "");
    EXPECT_EQ(record.GetString("3"), "A;B=C");
    AssertCounter asserts;
    // The sample has columns 0 to 3, so 9 is out of range. Each of the three refusals returns
    // false and raises one assert.
    EXPECT_FALSE(record.SetFromSqlColumns(table.get(), 0, 9));
    EXPECT_FALSE(record.SetFromSqlColumnsByName(table.get(), "Dossard", "none"));
    EXPECT_FALSE(record.SetFromSqlColumns(nullptr, 0, 1));
    EXPECT_EQ(asserts.Count(), 3);
}

TEST(luaTableSql, ColumnArguments)
{
    ScriptState L;
    auto table = ResultTable();
    // The values take stack positions 1 to 6; position 9, used below, holds nothing.
    ASSERT_TRUE(L.Run("return 'Nom', 7, 'Nouvelle', '', 'absent', 2.0", LUA_MULTRET));
    EXPECT_EQ(luaTools::GetArgColumn(table.get(), L, 1, 0), 1);
    EXPECT_EQ(luaTools::GetArgColumn(table.get(), L, 2, 0), 7); // the caller checks the range
    // With a column type given, an unknown name adds a column: the sample has four, so the new one
    // gets index 4. With 0 as the type, an unknown name gives -1.
    EXPECT_EQ(luaTools::GetArgColumn(table.get(), L, 3, sqlTypeLong), 4);
    EXPECT_EQ(table->GetColumnType(4), sqlTypeLong);
    AssertCounter asserts;
    // An empty name is refused even with a type, so no nameless column is added.
    EXPECT_EQ(luaTools::GetArgColumn(table.get(), L, 4, sqlTypeLong), -1);
    EXPECT_EQ(luaTools::GetArgColumn(table.get(), L, 5, 0), -1);
    EXPECT_EQ(luaTools::GetArgColumn(table.get(), L, 9, 0), -1);
    EXPECT_EQ(luaTools::GetArgColumn(nullptr, L, 1, 0), -1);
    EXPECT_EQ(asserts.Count(), 4);
    EXPECT_EQ(luaTools::GetArgRecordColumn(table->GetRecord(), L, 1), 1);
    // Negative positions count from the top: with six values, -5 is position 2, which holds 7.
    EXPECT_EQ(luaTools::GetArgRecordColumn(table->GetRecord(), L, -5), 7);
    EXPECT_EQ(luaTools::GetArgRecordColumn(table->GetRecord(), L, 5), -1);
    EXPECT_EQ(luaTools::GetArgRecordColumn(nullptr, L, 1), -1);
    EXPECT_EQ(luaTools::GetArgColumn(table.get(), L, 6, 0), -1); // 2.0 is no integer: a name, not found
}

TEST(luaTableSql, HandlesInScripts)
{
    ScriptState L;
    auto table = ResultTable();
    luaTools::PushSqlTable(L, table.get());
    EXPECT_EQ(luaTools::CheckSqlTable(L, -1), table.get());
    // Starts as true so that the false expected below can only come from the call.
    bool collected = true;
    EXPECT_EQ(luaTools::CheckSqlTableGC(L, -1, collected), table.get());
    EXPECT_FALSE(collected);
    luaTools::PushSqlTableGC(L, new sqlTable(*table, true, true, true, true));
    EXPECT_NE(luaTools::CheckSqlTableGC(L, -1, collected), nullptr);
    EXPECT_TRUE(collected);
    lua_setglobal(L, "owned");
    // The owned handle's metatable is not the registered one itself but has that one as its own
    // metatable, hence the two steps.
    EXPECT_TRUE(L.Run("assert(getmetatable(getmetatable(owned)) == debug.getregistry().metatable_sqlTable)"));
    lua_settop(L, 0);
}

TEST(luaTableBuffer, JsonThroughAByteRing)
{
    luaTable record;
    record.SetString("name", L"é€").SetInt("n", 1);
    // The JSON takes 22 bytes, more than the 16 given here, so this also covers text longer than
    // the ring's starting size. The old bytes must be gone from the result.
    advCircularBuffer buffer(16);
    buffer.WriteChars("old bytes");
    ASSERT_TRUE(record.WriteJSON(&buffer, false));
    // Zero bytes at the end are dropped before comparing, so the test holds with or without a
    // terminator.
    std::string bytes = buffer.ReadAll();
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    // Lua does not fix the order in which a table's keys are visited, so both orders are accepted.
    EXPECT_TRUE(bytes == "{\"name\":\"\xC3\xA9\xE2\x82\xAC\",\"n\":1}" || bytes == "{\"n\":1,\"name\":\"\xC3\xA9\xE2\x82\xAC\"}")
        << bytes;

    buffer.WriteChars("{\"a\": \"x");
    // A zero byte inside the text does not end it: it is read as '|', which turns the value into
    // "x|y".
    buffer.WriteByte(0);
    buffer.WriteChars("y\"}");
    luaTable parsed;
    ASSERT_TRUE(parsed.ParseJSONBuffer(&buffer));
    EXPECT_EQ(parsed.GetString("a"), "x|y");
    EXPECT_EQ(buffer.GetCount(), 0);
    buffer.WriteChars("no json");
    // A failed parse returns false and leaves the record as it was, with its single key "a".
    EXPECT_FALSE(parsed.ParseJSONBuffer(&buffer));
    EXPECT_EQ(parsed.GetNbKeys(), 1);
}

TEST(luaTableBuffer, SignedBytes)
{
    advCircularBuffer buffer(16);
    const unsigned char bytes[] = {0x01, 0x7F, 0x80, 0xFF};
    buffer.WriteBytes(bytes, sizeof bytes);
    luaTable record;
    // Bytes are read as signed: 0x80 is 128 - 256 = -128 and 0xFF is -1. The start -3 does not
    // count back from the end, which would skip 0x01; it begins at the first byte, and -1 as the
    // end reaches the last.
    ASSERT_TRUE(record.AddCircularBufferBytes(&buffer, -3, -1));
    EXPECT_EQ(record.JoinArray(','), "1,127,-128,-1");
    luaTable part;
    // Positions start at 0, so 2 is the byte 0x80, and an end past the data stops at the last
    // byte. A start past the data, as with 5 below, is refused.
    ASSERT_TRUE(part.AddCircularBufferBytes(&buffer, 2, 99));
    EXPECT_EQ(part.JoinArray(','), "-128,-1");
    EXPECT_FALSE(part.AddCircularBufferBytes(&buffer, 5, 6));
    // Reading bytes this way leaves them in the ring, whereas ParseJSONBuffer empties it.
    EXPECT_EQ(buffer.GetCount(), 4);
}
