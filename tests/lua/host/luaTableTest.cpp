/*
 * Checks luaTable against live Lua states: reading and writing fields, sub-table handles, pinned
 * references, copies within and between states, and what a dropped record leaves behind. Many
 * tests fill a record, act on it, and compare the table through CanonOf, whose sorted keys make
 * the result independent of Lua's traversal order. An AssertCounter opened before the calls makes
 * the number of reported asserts part of the expected result. Stack height is checked alongside,
 * since calls that push a table leave a slot that the test must drop with Pop or a luaStackGuard.
 */
#include <cstdio>
#include <functional>
#include <string>

#include <lua.hpp>

#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTestSupport.h"
#include "luaText.h"
#include "testSupport.h"

namespace
{
// Count of pinned entries in a state.
int PinnedEntries(lua_State* L)
{
    int n = 0;
    // lua_getglobal pushes a value even when the global is absent, then nil, so the single pop at
    // the end balances both outcomes.
    if (lua_getglobal(L, "_stackThread_") == LUA_TTABLE)
    {
        lua_pushnil(L);
        while (lua_next(L, -2))
        {
            ++n;
            // Only the value goes; the key must stay on top because lua_next takes it to find the
            // following pair. The last call consumes the key and pushes nothing, which leaves just
            // the table.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return n;
}
} // namespace

// A default record's own table sits alone in slot 1, the base height that later tests compare
// with. A handle built from 0 has no state, and reading it gives the caller's default with one
// assert.
TEST(luaTable, OwnStateRecordHoldsOneTable)
{
    luaTable record;
    ASSERT_NE(record.GetState(), nullptr);
    EXPECT_EQ(record.GetMode(), luaTable::ModeOwn);
    EXPECT_EQ(record.GetIndex(), 1);
    EXPECT_EQ(record.GetTop(), 1);
    EXPECT_TRUE(record.IsEmpty());

    luaTable empty(0);
    EXPECT_EQ(empty.GetState(), nullptr);
    AssertCounter asserts;
    EXPECT_EQ(empty.GetInt("x", 9), 9);
    EXPECT_EQ(asserts.Count(), 1);
}

// For the converting readers, an absent key gives the default silently, while a present value that
// does not convert gives the default and one assert. GetLightUserData differs: it asserts on an
// absent key as well.
TEST(luaTable, ReadersConvertOrGiveTheDefault)
{
    luaTable record;
    // In Lua 3.0 is a float, not an integer, so GetInt refuses it although its value is whole.
    // 5000000000 lies beyond 2147483647, the largest 32-bit int, so GetInt refuses it too, while
    // GetString still gives all its digits.
    Fill(record, "local t = ...; t.f3 = 3.0; t.s42 = '42'; t.s4_2 = '4 2'; t.i2 = 2; t.sTRUE = 'TRUE';"
                 "t.strue = 'true'; t.s0 = '0'; t.sc = '3,5'; t.sp = '3.5'; t.b = true; t.i7 = 7; t.f25 = 2.5;"
                 "t.big = 5000000000; t.tab = {}; t.hex = '0x10'");
    // Defaults are mostly picked to differ from what a conversion would give, so the two cannot be
    // confused: GetBool of 2 has the default true and must answer false, and GetInt of 3.0 must
    // answer -1, not 3.
    struct Case
    {
        const char* what;
        std::function<bool()> check;
        int asserts;
    } cases[] = {
        {"GetInt 3.0", [&] { return record.GetInt("f3", -1) == -1; }, 1},
        {"GetInt '42'", [&] { return record.GetInt("s42", -1) == 42; }, 0},
        {"GetInt '4 2'", [&] { return record.GetInt("s4_2", -1) == -1; }, 1},
        {"GetInt absent", [&] { return record.GetInt("none", -1) == -1; }, 0},
        {"GetInt beyond 32 bits", [&] { return record.GetInt("big", -1) == -1; }, 1},
        {"GetInt table", [&] { return record.GetInt("tab", -1) == -1; }, 1},
        {"GetBool 2", [&] { return record.GetBool("i2", true) == false; }, 0},
        {"GetBool 'TRUE'", [&] { return record.GetBool("sTRUE", true) == true; }, 1},
        {"GetBool 'true'", [&] { return record.GetBool("strue", false) == true; }, 0},
        {"GetBool '0'", [&] { return record.GetBool("s0", true) == false; }, 0},
        {"GetDouble '3,5'", [&] { return record.GetDouble("sc", 0) == 3.5; }, 0},
        {"GetDouble '3.5'", [&] { return record.GetDouble("sp", 0) == 3.5; }, 0},
        {"GetDouble '0x10'", [&] { return record.GetDouble("hex", 0) == 16; }, 0},
        {"GetDouble boolean", [&] { return record.GetDouble("b", -1) == -1; }, 1},
        {"GetString boolean", [&] { return record.GetString("b", "d") == "d"; }, 1},
        {"GetString 7", [&] { return record.GetString("i7", "d") == "7"; }, 0},
        {"GetString 2.5", [&] { return record.GetString("f25", "d") == "2.5"; }, 0},
        {"GetString 3.0", [&] { return record.GetString("f3", "d") == "3.0"; }, 0},
        {"GetString big", [&] { return record.GetString("big", "d") == "5000000000"; }, 0},
        {"IsInteger '42'", [&] { return record.IsInteger("s42"); }, 0},
        {"IsInteger 3.0", [&] { return !record.IsInteger("f3"); }, 0},
        {"IsNumber '3.5'", [&] { return record.IsNumber("sp") && !record.IsNumber("sc"); }, 0},
        {"IsString 7", [&] { return record.IsString("i7") && !record.IsString("b"); }, 0},
        {"GetLightUserData absent", [&] { return record.GetLightUserData("none") == nullptr; }, 1},
        {"GetTypeName", [&] { return record.GetTypeName("tab") == "table" && record.GetTypeName("x") == "nil"; }, 0},
    };
    const int top = record.GetTop();
    for (const Case& c : cases)
    {
        // A fresh counter for each row ties the asserts to that one call. The height check shows
        // that a reader drops whatever it pushed, also when it falls back to the default.
        AssertCounter asserts;
        EXPECT_TRUE(c.check()) << c.what;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.what;
        EXPECT_EQ(record.GetTop(), top) << c.what;
    }
}

TEST(luaTable, PositionReaders)
{
    luaTable record;
    Fill(record, "local t = ...; t[1] = 1; t[2] = 2; t[3] = 'x'; t[4] = 2.5");
    // One counter runs to the end, so the expected numbers are running totals: 0, then 1 for the
    // integer 2, then 2 for position 5. The last check still finds 2, so the calls in between
    // raised none, not even the table count of an entry that is no table.
    AssertCounter asserts;
    EXPECT_TRUE(record.GetBoolAt(1, false));
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_TRUE(record.GetBoolAt(2, true)); // an integer other than 0 or 1 is no boolean
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(record.GetIntAt(5, -1), -1); // outside the array
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(record.GetStringAt(3), "x");
    EXPECT_EQ(record.GetDoubleAt(4), 2.5);
    EXPECT_EQ(record.JoinArray(','), "1,2,x,2.5");
    EXPECT_FALSE(record.IsTableAt(1));
    EXPECT_EQ(record.GetTableCountAt(1), 0);
    EXPECT_EQ(asserts.Count(), 2);
}

TEST(luaTable, TextsAreLocal8BitInsideLua)
{
    luaTable record;
    record.SetString(L"clé", L"é€");
    lua_State* L = record.GetState();
    // The plain C API goes around the conversion back to wide text, so the stored bytes themselves
    // are compared. Each of the two characters must take one byte; in UTF-8 they would take two
    // and three.
    lua_getfield(L, record.GetIndex(), "cl\xE9");
    size_t n = 0;
    const char* bytes = lua_tolstring(L, -1, &n);
    EXPECT_EQ(std::string(bytes, n), "\xE9\x80"); // Windows-1252 bytes
    lua_pop(L, 1);
    EXPECT_EQ(record.GetString(L"clé"), wxString(L"é€"));
    EXPECT_EQ(record.GetFirstKey(), wxString(L"clé"));
    // A character the local set cannot hold becomes '?'.
    record.SetString("x", L"Ł");
    EXPECT_EQ(record.GetString("x"), "?");
}

TEST(luaTable, LuaTextsReadBackWhole)
{
    // ASCII texts on both sides of the length widened without a heap
    // buffer, zero bytes kept, local 8-bit bytes widened as characters.
    const std::string longest(256, 'a'), longer(257, 'b');
    const struct
    {
        std::string bytes;
        wxString text;
    } cases[] = {
        {"", wxString()},
        {"abc", "abc"},
        {std::string("a\0b", 3), wxString(L"a\0b", 3)},
        {longest, wxString(longest)},
        {longer, wxString(longer)},
        {"\xE9\x80", wxString(L"\u00E9\u20AC")},
    };
    luaTable record;
    lua_State* L = record.GetState();
    for (const auto& c : cases)
    {
        // The explicit length carries the zero byte into Lua. Comparing lengths separately makes a
        // text cut at that byte show up as 1 against 3.
        lua_pushlstring(L, c.bytes.data(), c.bytes.size());
        const wxString read = luaText::Read(L, -1);
        EXPECT_EQ(read.length(), c.text.length()) << c.bytes.size();
        EXPECT_EQ(read, c.text) << c.bytes.size();
        lua_pop(L, 1);
    }
}

TEST(luaTable, WritingByPosition)
{
    luaTable record;
    Fill(record, "local t = ...; t[1] = 1; t[2] = 2");
    // Position 0 stands for the end of the array, and the result is the position used: 3 when two
    // entries exist. Inserting at 1 moves the later entries up, and RemoveAt(1) moves them down
    // again, so no hole appears.
    EXPECT_EQ(record.InsertInt(5, 0), 3);
    EXPECT_EQ(CanonOf(record), "{i1=i1,i2=i2,i3=i5,}");
    EXPECT_EQ(record.InsertInt(7, 1), 1);
    EXPECT_EQ(CanonOf(record), "{i1=i7,i2=i1,i3=i2,i4=i5,}");
    EXPECT_TRUE(record.RemoveAt(0)); // the last one
    EXPECT_EQ(CanonOf(record), "{i1=i7,i2=i1,i3=i2,}");
    EXPECT_TRUE(record.RemoveAt(1));
    EXPECT_EQ(CanonOf(record), "{i1=i1,i2=i2,}");
    AssertCounter asserts;
    // Setting replaces existing entries only. With two entries left, position 3 is refused with an
    // assert; growing the array is the job of the insert methods.
    EXPECT_FALSE(record.SetIntAt(3, 9));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(record.SetStringAt(2, L"€"));
    EXPECT_EQ(record.GetStringAt(2), wxString(L"€"));

    luaTable empty;
    EXPECT_FALSE(empty.RemoveAt(1));
    EXPECT_EQ(asserts.Count(), 2);
}

TEST(luaTable, SubTablesFollowTheStackDiscipline)
{
    luaTable record;
    record.SetString("x", "abc");
    const int top = record.GetTop();
    {
        // GetTable pushes the sub-table on the record's stack and returns a borrowed handle to it.
        // The test drops that slot itself with Pop, after the last use of the handle.
        luaTable x = record.GetTable("x", true); // a text is replaced by a table
        EXPECT_EQ(record.GetTop(), top + 1);
        EXPECT_EQ(x.GetMode(), luaTable::ModeBorrowed);
        x.SetInt("n", 4);
    }
    record.Pop();
    EXPECT_EQ(record.GetTop(), top);
    EXPECT_TRUE(record.IsTable("x"));
    {
        AssertCounter asserts;
        luaStackGuard guard(&record);
        // Without the create flag a missing key does not give an empty handle. Since the result
        // views the record itself, a write through it would land in the record, as the path test
        // below shows with the field n.
        luaTable missing = record.GetTable("missing", false);
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_EQ(missing.GetIndex(), record.GetIndex()); // a view of the record itself
        EXPECT_EQ(missing.GetMode(), luaTable::ModeBorrowed);
    }
    EXPECT_EQ(record.GetTop(), top);
    // The count covers array entries only: x holds just the named field n, so it is 0.
    EXPECT_EQ(record.GetTableCount("x"), 0);
    {
        // A pinned handle takes no slot on the record's stack, so neither Pop nor a guard is
        // needed afterwards.
        luaTable pinned = record.GetTablePinned("x", false);
        EXPECT_EQ(record.GetTop(), top);
        EXPECT_EQ(pinned.GetMode(), luaTable::ModePinned);
        EXPECT_EQ(pinned.GetInt("n"), 4);
    }
    // The record and its state survive every handle taken on it.
    EXPECT_EQ(record.GetTable("x", false).GetInt("n"), 4);
    record.Pop();
    AssertCounter asserts;
    record.Pop(); // never pops the record's own table
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(record.GetTop(), 1);
}

TEST(luaTable, InsertedTablesAndPaths)
{
    luaTable record;
    {
        // InsertTable leaves the new row on the stack, and the guard removes it at the end of the
        // block. The pinned variant below works without one.
        luaStackGuard guard(&record);
        luaTable row = record.InsertTable(0);
        row.SetString("name", "a");
    }
    {
        luaTable row = record.InsertTablePinned(0);
        row.SetString("name", "b");
    }
    EXPECT_EQ(record.GetStringOfTableAt(1, "name"), "a");
    EXPECT_EQ(record.GetStringOfTableAt(2, "name"), "b");
    EXPECT_EQ(record.GetStringOfTableAt(3, "name", "none"), "none");

    luaTable map;
    wxArrayString path;
    path.push_back("a");
    path.push_back("b");
    path.push_back("c");
    map.SetString("a", "text");
    // This query can change the map even when it answers false: the text stored under a is lost,
    // because each step before the last is opened as a table. Only the last step is merely tested.
    EXPECT_FALSE(map.IsTableByPath(path)); // a and b made tables on the way, c missing
    EXPECT_EQ(map.GetTop(), 1);
    EXPECT_EQ(CanonOf(map), "{'a'={'b'={},},}");
    map.GetTableByPathPinned(path).SetInt("n", 1); // c is missing: the record itself
    EXPECT_EQ(map.GetInt("n"), 1);
    path.pop_back();
    {
        luaStackGuard guard(&map);
        map.GetTableByPath(path).SetInt("z", 2);
    }
    EXPECT_TRUE(map.IsTableByPath(path));
    EXPECT_EQ(CanonOf(map), "{'a'={'b'={'z'=i2,},},'n'=i1,}");
}

TEST(luaTable, KeysAndTextForms)
{
    luaTable record;
    // The first '=' that follows a key parts key and text, so a=b=c stores b=c under a. An item
    // without '=', or one that begins with it, becomes a true flag named by the whole item, which
    // makes three keys here.
    record.SetFromArrayString(wxSplit("a=b=c,flag,=x", ','));
    EXPECT_EQ(record.GetString("a"), "b=c");
    EXPECT_TRUE(record.GetBool("flag"));
    EXPECT_TRUE(record.GetBool("=x"));
    EXPECT_EQ(record.GetNbKeys(), 3);
    EXPECT_EQ(record.FindKeyNoCase("FLAG"), "flag");
    EXPECT_TRUE(record.CopyKeyNoCase("Flag"));
    EXPECT_TRUE(record.GetBool("Flag"));
    EXPECT_FALSE(record.CopyKeyNoCase("nothing"));

    luaTable flags;
    flags.SetBool("on", true).SetBool("off", false).SetInt("n", 3);
    wxArrayString list;
    flags.ToArrayString(list);
    // Lua walks named keys in no fixed order, so the list is sorted before it is compared. A true
    // flag is written as its bare name, but a false one needs off=false, or reading it back would
    // give the caller's default.
    list.Sort();
    EXPECT_EQ(wxJoin(list, ';'), "n=3;off=false;on");
    luaTable back;
    back.SetFromArrayString(list);
    EXPECT_FALSE(back.GetBool("off", true)); // a false flag stays false
    EXPECT_TRUE(back.GetBool("on"));

    luaTable kv;
    AssertCounter asserts;
    // Blanks around keys and values are trimmed and the values stay texts, so b becomes '2' and
    // not the integer 2. The item c has no '=', so it raises the assert and is left out.
    kv.SetFromKeyValueString("a=1; b = 2;c");
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(CanonOf(kv), "{'a'='1','b'='2',}");

    luaTable split;
    // With a comma the blank middle item is kept as an empty text, while the empty end after the
    // last comma is dropped. With a space as separator, runs of spaces give no empty items, so the
    // second call adds only x and y: 3 + 2 = 5.
    split.AddSplitString(" a , ,b,", ',');
    EXPECT_EQ(CanonOf(split), "{i1='a',i2='',i3='b',}");
    split.AddSplitString("  x   y ", ' ');
    EXPECT_EQ(split.GetCount(), 5);
    wxArrayString items;
    split.GetArrayString(items);
    EXPECT_EQ(wxJoin(items, '|'), "a||b|x|y");

    luaTable keys;
    // The target gets the keys but not the values: a holds the text b=c in the record and reads as
    // true here.
    record.CopyKeysTo(keys);
    EXPECT_TRUE(keys.GetBool("a") && keys.GetBool("Flag"));
}

// A key names the same field whatever form it is given in: a literal (found
// through Lua's cache of C strings, where another text may have stood at the
// same address), a byte string with a nul inside, a wide text.
TEST(luaTable, KeysOfEveryFormNameTheSameField)
{
    luaTable record;
    record.SetInt("seq", 4);
    EXPECT_EQ(record.GetInt(std::string("seq")), 4);
    EXPECT_EQ(record.GetInt(wxString("seq")), 4);
    char buffer[8] = "seq";
    EXPECT_EQ(record.GetInt(buffer), 4);
    // The same address now holds another text. A look-up trusting the address alone would find seq
    // again and answer 4 instead of -1.
    std::snprintf(buffer, sizeof buffer, "bib");
    EXPECT_EQ(record.GetInt(buffer, -1), -1);
    record.SetInt(buffer, 12);
    EXPECT_EQ(record.GetInt("bib"), 12);
    // The length 3 keeps the part after the nul. If the key were cut there, the 7 would be stored
    // under a, and the next read of a would not give -1.
    const std::string withNul("a\0b", 3);
    record.SetInt(withNul, 7);
    EXPECT_EQ(record.GetInt("a", -1), -1);
    EXPECT_EQ(record.GetInt(withNul), 7);
    record.SetNil("seq");
    EXPECT_EQ(record.GetInt(std::string("seq"), -1), -1);
}

TEST(luaTable, PinnedHandlesSurviveTheStackAndCountReferences)
{
    ScriptState L;
    ASSERT_TRUE(L.Run("return {name = 'kept', list = {1, 2}}", 1));
    luaTable* first = new luaTable(L, -1, true, luaTable::kReserve);
    // From here on only the pin keeps the table reachable, so the full collection that follows
    // would free it if pinning had not worked.
    lua_settop(L, 0); // the script's stack unwinds
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(first->GetString("name"), "kept");
    EXPECT_EQ(first->GetRefCounter(), 1);
    EXPECT_EQ(PinnedEntries(L), 1);

    // Copies of a pinned handle share one entry and raise its count. The handles live on the heap
    // so that the test can choose the order of deletion: the one that made the pin goes first, and
    // the entry must last until the count falls from 1 to 0.
    auto* second = new luaTable(*first);
    auto* third = new luaTable(*second);
    EXPECT_EQ(first->GetRefCounter(), 3);
    delete first;
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(PinnedEntries(L), 1);
    EXPECT_EQ(third->GetTableCount("list"), 2);
    delete third;
    EXPECT_EQ(second->GetRefCounter(), 1);
    EXPECT_EQ(second->GetString("name"), "kept");
    delete second;
    EXPECT_EQ(PinnedEntries(L), 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(lua_gettop(L), 0);

    // Pinning a slot without a table leaves an empty handle.
    lua_pushinteger(L, 3);
    AssertCounter asserts;
    luaTable none(L, -1, true);
    EXPECT_EQ(none.GetState(), nullptr);
    EXPECT_GE(asserts.Count(), 1);
    lua_settop(L, 0);
}

TEST(luaTable, PinnedTableOfAnotherHandle)
{
    ScriptState L;
    ASSERT_TRUE(L.Run("return {v = 1}", 1));
    luaTable pinned(L, -1, true);
    lua_settop(L, 0);
    // Another handle on the same state finds the table through the registry.
    ASSERT_TRUE(L.Run("return {}", 1));
    luaTable borrowed(L, -1, false);
    // The state reported by the pinned handle tells which table to push. An empty table was on top
    // before, so the field v proves that the pinned one was really pushed.
    borrowed.PushPinnedTable(pinned.GetState());
    EXPECT_EQ(Canon(L, -1), "{'v'=i1,}");
    lua_settop(L, 0);
}

TEST(luaTable, RecordReachesAScriptAndComesBackInBothModes)
{
    for (int mode : {0, 1})
    {
        luaTable payload;
        payload.SetString("key", "<bib_time>").SetInt("bib", 12).SetDouble("time", 61.25);
        payload.SetString("name", L"Hélène €");
        payload.SetBool("ok", true);
        {
            luaTable list = payload.GetTablePinned("list", true);
            list.InsertInt(1);
            list.InsertString("two");
            list.GetTablePinned("nested", true).SetInt("deep", 3);
        }
        ScriptState L;
        ASSERT_TRUE(L.Run("function handle(t) t.seen = true; t.bib = t.bib + 1; return t end"));
        lua_getglobal(L, "handle");
        // The new table is both the target that CopyToStack fills and the argument of the function
        // pushed just before it, so it must still be on top when lua_pcall runs.
        lua_newtable(L);
        ASSERT_TRUE(payload.CopyToStack(L, -1, mode));
        ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK);
        luaTable reply;
        ASSERT_TRUE(reply.CopyFromStack(L, -1, 0));
        lua_settop(L, 0);
        EXPECT_TRUE(reply.GetBool("seen"));
        EXPECT_EQ(reply.GetInt("bib"), 13);
        EXPECT_EQ(reply.GetDouble("time"), 61.25);
        EXPECT_EQ(reply.GetString("name"), wxString(L"Hélène €"));
        // Undoing the script's two changes, the added seen and bib raised from 12 to 13, lets one
        // comparison cover the other fields, including the nested list.
        reply.SetNil("seen").SetInt("bib", 12);
        EXPECT_EQ(CanonOf(reply), CanonOf(payload)) << "mode " << mode;
    }
}

TEST(luaTable, CopyKeepsArrayAndNamedKeys)
{
    ScriptState L;
    ASSERT_TRUE(L.Run("return {1, 2, x = 3, [5] = 'five', [2.5] = 'f', inner = {10, nil, 30}}", 1));
    luaTable copy;
    ASSERT_TRUE(copy.CopyFromStack(L, -1, 0));
    lua_settop(L, 0);
    // Positions 1 and 2 stay integers, but 5 follows a gap and 2.5 is no position, so both become
    // text keys. Quoted keys come first because the canonical text is sorted by character.
    EXPECT_EQ(CanonOf(copy), "{'2.5'='f','5'='five','inner'={i1=i10,i3=i30,},'x'=i3,i1=i1,i2=i2,}");
    luaStackGuard guard(&copy);
    EXPECT_EQ(copy.GetTable("inner", false).GetCount(), 3); // the hole stays a hole
}

TEST(luaTable, CopyOfValuesWithoutAForm)
{
    ScriptState L;
    ASSERT_TRUE(L.Run("return {f = print, list = {print, coroutine.create(print)}, u = io.stdout}", 1));
    luaTable copy;
    AssertCounter asserts;
    ASSERT_TRUE(copy.CopyFromStack(L, -1, 0));
    lua_settop(L, 0);
    // The four are f, both entries of list, and u. Functions and the coroutine arrive as the name
    // of their type, whereas the userdata u leaves no field at all.
    EXPECT_EQ(asserts.Count(), 4);
    EXPECT_EQ(CanonOf(copy), "{'f'='function','list'={i1='function',i2='thread',},}");
}

TEST(luaTable, CopyIntoAFilledTargetMerges)
{
    luaTable source;
    source.SetInt("a", 1).SetString("b", "new");
    luaTable target;
    target.SetString("b", "old").SetInt("c", 3);
    ASSERT_TRUE(source.CopyTo(target, 0));
    EXPECT_EQ(CanonOf(target), "{'a'=i1,'b'='new','c'=i3,}");
    AssertCounter asserts;
    luaTable view(target);
    EXPECT_FALSE(target.CopyTo(view, 0)); // the same state
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(luaTable, CopyPushedOnItsOwnStateCarriesWhatACopyBetweenStatesCarries)
{
    ScriptState L;
    ASSERT_TRUE(L.Run("return {1, 2, x = 3, [5] = 'five', [2.5] = 'f', inner = {10, nil, 30}, "
                      "f = print, list = {print}}",
                      1));
    luaTable source(L, -1, false);
    const std::string before = CanonOf(source);
    AssertCounter asserts;
    // PushCopy puts the copy on the source's own stack, hence the height of 2: source below, copy
    // above. CopyTo refuses a target on the same state, as the test before shows.
    luaTable copy = source.PushCopy(0);
    ASSERT_EQ(copy.GetState(), source.GetState());
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(asserts.Count(), 2); // the functions travel as their type's name
    EXPECT_EQ(CanonOf(copy), "{'2.5'='f','5'='five','f'='function','inner'={i1=i10,i3=i30,},'list'={i1='function',},"
                             "'x'=i3,i1=i1,i2=i2,}");
    // Nested tables are tables of the copy's own: changing the copy at any
    // depth leaves the source as it was.
    copy.SetInt("x", 4).SetNil("5");
    {
        luaStackGuard guard(&copy);
        copy.GetTable("inner", false).SetInt("deep", 1);
    }
    EXPECT_EQ(CanonOf(source), before);
    lua_settop(L, 0);
}

TEST(luaTable, CopyPushedOnItsOwnStateFailsCleanlyBeyondTheNestingLimit)
{
    ScriptState L;
    ASSERT_TRUE(L.Run("local t = {} local root = t for i = 1, 500 do t.next = {} t = t.next end return root", 1));
    luaTable source(L, -1, false);
    AssertCounter asserts;
    // A failed copy gives a handle without a state, and the height returns to 1, so no half-built
    // table stays on the stack.
    luaTable copy = source.PushCopy(0);
    EXPECT_EQ(copy.GetState(), nullptr);
    EXPECT_GE(asserts.Count(), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST(luaTable, SingleLookUpReadersAnswerWhatTheTestsAndGettersAnswer)
{
    luaTable record;
    record.SetInt("n", 12).SetString("text", "34").SetString("word", "x").SetDouble("real", 2.5);
    record.SetBool("yes", true).SetBool("no", false);
    for (const char* key : {"n", "text", "word", "real", "yes", "none"})
    {
        // The start value -7 shows whether the reader wrote anything: text '34' must turn it into
        // 34, while word, real and none must leave it alone.
        int32_t value = -7;
        EXPECT_EQ(record.TryGetInt(key, value), record.IsInteger(key)) << key;
        EXPECT_EQ(value, record.IsInteger(key) ? record.GetInt(key) : -7) << key;
    }
    for (const char* key : {"yes", "no", "n", "text", "none"})
    {
        bool value = true;
        EXPECT_EQ(record.TryGetBool(key, value), record.IsBool(key)) << key;
        EXPECT_EQ(value, record.IsBool(key) ? record.GetBool(key) : true) << key;
    }
    for (const char* key : {"n", "text", "word", "real", "none"})
    {
        wxString value = "unchanged";
        EXPECT_EQ(record.TryGetString(key, value), record.IsString(key)) << key;
        EXPECT_EQ(value, record.IsString(key) ? record.GetString(key) : wxString("unchanged")) << key;
    }
}

TEST(luaTable, NestingBeyondTheLimitFailsCleanly)
{
    ScriptState L;
    // The second table contains itself, so following its fields never ends. It must be stopped by
    // the same nesting limit as the 500 nested tables.
    ASSERT_TRUE(L.Run("local t = {} local root = t for i = 1, 500 do t.next = {} t = t.next end "
                      "local loop = {name = 'loop'} loop.self = loop return root, loop",
                      2));
    for (int slot : {-2, -1})
    {
        for (bool filled : {false, true})
        {
            luaTable target;
            if (filled)
                target.SetString("keep", "me");
            // The copy is all or nothing: a failure partway must leave an empty target empty and a
            // filled one with just its old field.
            const std::string before = CanonOf(target);
            AssertCounter asserts;
            EXPECT_FALSE(target.CopyFromStack(L, slot, 0));
            EXPECT_GE(asserts.Count(), 1);
            EXPECT_EQ(CanonOf(target), before);
            EXPECT_EQ(target.GetTop(), 1);
        }
    }
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);
}

TEST(luaTable, LocalVariablesOfACallLevel)
{
    ScriptState L;
    struct Capture
    {
        static int Fn(lua_State* state)
        {
            // A Lua C function receives nothing but the state, so the address of the target
            // travels as an upvalue. Level 1 is the function that called capture; level 0 would be
            // this C function itself.
            auto* out = static_cast<luaTable*>(lua_touserdata(state, lua_upvalueindex(1)));
            *out = luaTable(state, 1);
            return 0;
        }
    };
    luaTable captured(0);
    lua_pushlightuserdata(L, &captured);
    lua_pushcclosure(L, Capture::Fn, 1);
    lua_setglobal(L, "capture");
    AssertCounter asserts;
    ASSERT_TRUE(L.Run("local function f() local n, s, b, t, none, fn = 3, 'x', true, {1, {k = 'v'}}, nil, print "
                      "capture() end f()"));
    // A function among the locals is left out with an assert, unlike in a table copy, where it
    // becomes the text 'function'. The nil local gives no field and no assert.
    EXPECT_EQ(asserts.Count(), 1); // the function local
    EXPECT_EQ(CanonOf(captured), "{'b'=true,'n'=i3,'s'='x','t'={i1=i1,i2={'k'='v',},},}");

    luaTable nothing(static_cast<lua_State*>(L), 10); // no such level: an empty record
    EXPECT_TRUE(nothing.IsEmpty());
}

TEST(luaTable, ResetOnlyForOwnState)
{
    luaTable record;
    record.SetInt("x", 1);
    EXPECT_TRUE(record.Reset());
    EXPECT_TRUE(record.IsEmpty());
    EXPECT_TRUE(record.ResetIfOwner());
    luaTable view(record);
    AssertCounter asserts;
    // On a view both forms refuse, since the state belongs to the record. Reset reports it with an
    // assert, while ResetIfOwner just answers false, so the total stays at 1.
    EXPECT_FALSE(view.Reset());
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_FALSE(view.ResetIfOwner());
    EXPECT_EQ(asserts.Count(), 1);
}

// A dropped record's state may serve the thread's next record: nothing the
// first one left shows there, and what it held is finalised at the drop.
TEST(luaTable, NextRecordStartsEmpty)
{
    // The counters are static because a lambda that serves as a Lua C function cannot capture.
    // They are set to zero again so that a repeated run in the same process starts afresh.
    static int finalised = 0;
    static int named = 0;
    finalised = 0;
    named = 0;
    {
        luaTable record;
        lua_State* L = record.GetState();
        record.SetInt("x", 1);
        lua_pushinteger(L, 7);
        lua_setglobal(L, "left");
        lua_pushliteral(L, "kept");
        luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_newmetatable(L, "leftType");
        lua_pop(L, 1);
        lua_pushliteral(L, "s");
        lua_newtable(L);
        // Strings share one metatable for the whole state, so popping this string does not undo
        // the change. The check with an empty string below looks for it.
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
        *static_cast<int*>(lua_newuserdatauv(L, sizeof(int), 0)) = 0;
        lua_newtable(L);
        lua_pushcfunction(L, [](lua_State*) {
            ++finalised;
            return 0;
        });
        // The __gc field has to be there before lua_setmetatable: Lua marks an object for
        // finalisation at that moment and ignores a field added later.
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "object");
        // Values whose finalizer finds their kind by its registered name:
        // one the globals held, one only a registry reference held.
        luaL_newmetatable(L, "namedKind");
        lua_pushcfunction(L, [](lua_State* state) {
            // The name is looked up in the registry, so the count rises only if the registry entry
            // still exists when the finalizer runs. Clearing the registry before finalising would
            // leave named below 2.
            if (luaL_testudata(state, 1, "namedKind"))
                ++named;
            return 0;
        });
        lua_setfield(L, -2, "__gc");
        lua_pop(L, 1);
        for (int i = 0; i < 2; ++i)
        {
            lua_newuserdatauv(L, 1, 0);
            luaL_setmetatable(L, "namedKind");
            if (i == 0)
                lua_setglobal(L, "named");
            else
                luaL_ref(L, LUA_REGISTRYINDEX);
        }
        // Declared after the record, this handle is destroyed before it, while the state still
        // exists.
        luaTable pinned(L, 1, true);
        EXPECT_EQ(PinnedEntries(L), 1);
        lua_pushinteger(L, 5);
    }
    EXPECT_EQ(finalised, 1);
    EXPECT_EQ(named, 2);
    for (int round = 0; round < 3; ++round)
    {
        luaTable next;
        lua_State* L = next.GetState();
        ASSERT_NE(L, nullptr);
        EXPECT_EQ(lua_gettop(L), 1);
        EXPECT_TRUE(next.IsEmpty());
        EXPECT_EQ(lua_getglobal(L, "left"), LUA_TNIL);
        EXPECT_EQ(lua_getglobal(L, "_stackThread_"), LUA_TNIL);
        lua_pop(L, 2);
        int registryKeys = 0;
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX))
        {
            ++registryKeys;
            lua_pop(L, 1);
        }
        // Only the entries Lua itself predefines, numbered up to LUA_RIDX_LAST, may remain. A
        // leftover reference or metatable name would raise the count.
        EXPECT_EQ(registryKeys, LUA_RIDX_LAST);
        lua_pushliteral(L, "");
        EXPECT_EQ(lua_getmetatable(L, -1), 0);
        lua_pop(L, 1);
        EXPECT_EQ(lua_gethook(L), nullptr);
        next.SetString("y", "z");
        EXPECT_EQ(next.GetString("y"), "z");
    }
}

// A state that grew, or got a hook, is not handed on as it is.
TEST(luaTable, StateThatGrewOrHookedIsNotKept)
{
    {
        luaTable big;
        for (int i = 1; i <= 20000; ++i)
            big.SetString(luaKey(std::to_string(i)), "a text that takes some room");
        luaTable hooked;
        lua_sethook(hooked.GetState(), [](lua_State*, lua_Debug*) {}, LUA_MASKCOUNT, 1000);
    }
    for (int round = 0; round < 2; ++round)
    {
        luaTable next;
        EXPECT_EQ(lua_gethook(next.GetState()), nullptr);
        // LUA_GCCOUNT answers in kilobytes. The 20000 distinct keys of the big record take far
        // more than 128, so its state cannot have been handed on with its memory.
        EXPECT_LT(lua_gc(next.GetState(), LUA_GCCOUNT), 128);
        EXPECT_TRUE(next.IsEmpty());
    }
}

TEST(luaTable, MovedAndAssignedHandles)
{
    luaTable record;
    record.SetInt("x", 1);
    luaTable moved(std::move(record));
    EXPECT_EQ(record.GetState(), nullptr);
    EXPECT_EQ(moved.GetInt("x"), 1);
    luaTable other;
    other = std::move(moved);
    EXPECT_EQ(other.GetInt("x"), 1);

    ScriptState L;
    ASSERT_TRUE(L.Run("return {y = 2}", 1));
    luaTable pinned(L, -1, true);
    lua_settop(L, 0);
    luaTable assigned;
    assigned = pinned;
    EXPECT_EQ(pinned.GetRefCounter(), 2);
    assigned = other; // releases the pinned reference
    EXPECT_EQ(pinned.GetRefCounter(), 1);
    EXPECT_EQ(assigned.GetInt("x"), 1);
}

TEST(luaTable, StackGuardRestoresTheHeight)
{
    ScriptState L;
    for (int i = 0; i < 3; ++i)
        lua_pushinteger(L, i);
    {
        luaStackGuard guard(static_cast<lua_State*>(L));
        for (int i = 0; i < 5; ++i)
            lua_pushinteger(L, i);
    }
    EXPECT_EQ(lua_gettop(L), 3);
    AssertCounter asserts;
    {
        // A guard can only drop values, not bring back those already popped. Finding the stack
        // below its starting height, it asserts and leaves the height at 1.
        luaStackGuard guard(static_cast<lua_State*>(L));
        lua_settop(L, 1);
    }
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    // The cast picks between the overloads for a record and for a state. Without a record the
    // guard has nothing to restore, and the explicit call must do nothing.
    luaStackGuard inactive(static_cast<luaTable*>(nullptr));
    inactive.Restore();
}

TEST(luaTable, StackLevelOperations)
{
    luaTable record;
    record.PushString(L"é");
    record.PushInt(4);
    record.PushDouble(2.5);
    record.PushBool(true);
    record.PushNil();
    // Counted from the top, the slots are nil at -1, true at -2, 2.5 at -3, 4 at -4 and the text
    // at -5. A number also passes as a string, as in Lua's own test, but a boolean reads as an
    // empty text.
    EXPECT_TRUE(record.StackIsNil(-1));
    EXPECT_TRUE(record.StackIsBool(-2));
    EXPECT_TRUE(record.StackIsNumber(-3) && !record.StackIsInteger(-3));
    EXPECT_TRUE(record.StackIsInteger(-4));
    EXPECT_TRUE(record.StackIsString(-5) && record.StackIsString(-4));
    EXPECT_EQ(record.ToString(-5), wxString(L"é"));
    EXPECT_EQ(record.ToString(-3), "2.5");
    EXPECT_EQ(record.ToString(-2), "");
    EXPECT_EQ(record.ToInteger(-4), 4);
    record.PopToTable();
    EXPECT_EQ(record.GetTop(), 1);

    // A walk as the data layer makes it.
    record.SetString("a", "1").SetInt("b", 2);
    int pairs = 0;
    record.PushNil();
    // Next leaves the key at -2 and the value at -1. Popping just the value keeps the key for the
    // next step, and the final call uses it up, so the height ends at 1.
    while (record.Next(record.GetIndex()))
    {
        EXPECT_FALSE(record.ToString(-2).empty());
        ++pairs;
        record.Pop(1);
    }
    EXPECT_EQ(pairs, 2);
    EXPECT_EQ(record.GetTop(), 1);

    record.PushInt(5);
    // SetGlobal takes the value off the stack; otherwise the last height check would find 2.
    record.SetGlobal("g");
    EXPECT_EQ(record.GetGlobal("g"), LUA_TNUMBER);
    EXPECT_EQ(record.ToInteger(-1), 5);
    record.Pop();
    record.PushField("b");
    EXPECT_EQ(record.ToInteger(-1), 2);
    record.Pop();
    EXPECT_EQ(record.TypeName(LUA_TTABLE), "table");
    EXPECT_EQ(record.GetTop(), 1);
}

TEST(luaTable, StackReserveGrows)
{
    luaTable record(4);
    // Lua's C API does not enlarge the stack on a push, so going past the reserve of 4 works only
    // because the push methods make room. The 100 values and the record's table give 101.
    for (int i = 0; i < 100; ++i)
        record.PushInt(i);
    EXPECT_EQ(record.GetTop(), 101);
    record.PopToTable();
    EXPECT_EQ(record.GetTop(), 1);
}

TEST(luaTable, HandlesHeldByTheRecord)
{
    luaTable record;
    wxObject window; // a window-library object that is no window
    int node = 0;
    record.SetWnd("w", &window);
    // Only the address counts here: the int is no node, so the pointer may be stored and compared
    // but not read through.
    record.SetXmlNode("n", reinterpret_cast<wxXmlNode*>(&node));
    record.SetWnd("none", nullptr);
    EXPECT_TRUE(record.IsWnd("w"));
    EXPECT_FALSE(record.IsWnd("n"));
    EXPECT_TRUE(record.IsXmlNode("n"));
    EXPECT_EQ(record.GetWnd("w"), &window);
    EXPECT_EQ(record.GetXmlNode("n"), reinterpret_cast<wxXmlNode*>(&node));
    // The two kinds of handle are kept apart: asking for a window where a node is stored gives
    // null. Storing a null window leaves the field nil.
    EXPECT_EQ(record.GetWnd("n"), nullptr);
    EXPECT_TRUE(record.IsNil("none"));
    EXPECT_NE(record.GetUserData("w", "metatable_wnd"), nullptr);

    // A window handle travels to another state as a handle of the same window.
    luaTable copy;
    AssertCounter asserts;
    ASSERT_TRUE(record.CopyTo(copy, 0));
    EXPECT_EQ(copy.GetWnd("w"), &window);
    EXPECT_TRUE(copy.IsNil("n")); // no form outside its state
    EXPECT_EQ(asserts.Count(), 1);
}
