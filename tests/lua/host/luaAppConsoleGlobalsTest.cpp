// The console's global exchange and every form of call of script functions.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advMessage.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlData.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "luaToolsTestSupport.h"
#include "testSupport.h"

namespace
{
// Tests how a console moves values between C++ and the globals of its Lua state, and how C++ calls
// script functions in their various forms. A typical case runs a short script, uses one exchange
// or call method, and then checks the result from the other side, with a Lua assert or a C++
// getter. Script errors go to the recording sink, and misuse raises asserts that an AssertCounter
// counts. Many cases end by checking the height of the stack, because a method that leaves a value
// behind would shift the indexes of later calls.
class LuaConsoleGlobalsTest : public ::testing::Test
{
protected:
    // On failure the second recorded line is shown, as the first one holds just the error code.
    // The ASSERT leaves this helper and not the case, which goes on.
    void Run(const char* code) { ASSERT_TRUE(console.DoString(code)) << sink.Text(1).ToStdString(); }
    lua_State* State() { return console.GetState(); }
    int Top() { return lua_gettop(console.GetState()); }

    RecordingSink sink;
    // Declared after the sink because it holds the sink's address: members are destroyed in
    // reverse order, so the console goes first.
    TestConsole console{&sink};
};
} // namespace

// ---------------------------------------------------------------- reading

TEST_F(LuaConsoleGlobalsTest, ReadingGlobalsConvertsOrFallsBackToTheDefault)
{
    // Strings inside Lua are bytes of code page 1252: \233 is é and \128 is the euro sign.
    Run("f = 7.9; neg = -7.9; s = '7'; i = 12; b = true; t = {}; word = 'caf\\233 \\128'");
    struct IntCase
    {
        const char* name;
        int expected;
        int asserts;
    };
    // Fractions are cut towards zero, so 7.9 gives 7 and -7.9 gives -7. A missing global gives the
    // default quietly, while one of the wrong type gives the default and an assert. The text '7'
    // counts as a wrong type and is not converted.
    for (const IntCase& c : {IntCase{"f", 7, 0}, IntCase{"neg", -7, 0}, IntCase{"i", 12, 0}, IntCase{"s", -1, 1},
                             IntCase{"missing", -1, 0}, IntCase{"t", -1, 1}})
    {
        SCOPED_TRACE(c.name);
        AssertCounter asserts;
        EXPECT_EQ(console.GetGlobalInt(c.name, -1), c.expected);
        EXPECT_EQ(asserts.Count(), c.asserts);
    }
    // Numbers, on the other hand, are turned into text when a string is asked for.
    EXPECT_EQ(console.GetGlobalString("i", "d"), "12");
    EXPECT_EQ(console.GetGlobalString("f", "d"), "7.9");
    EXPECT_EQ(console.GetGlobalString("word", "d"), wxString(L"caf\u00e9 \u20ac"));
    EXPECT_EQ(console.GetGlobalString("missing", "d"), "d");
    EXPECT_TRUE(console.GetGlobalBool("b", false));
    EXPECT_TRUE(console.IsGlobalTable("t"));
    EXPECT_FALSE(console.IsGlobalFunction("t"));

    int value = 0;
    ASSERT_TRUE(console.SetGlobalPointer("ptr", &value));
    EXPECT_EQ(console.GetGlobalLightUserData("ptr"), &value);
    EXPECT_EQ(console.GetGlobalLightUserData("missing"), nullptr);
    AssertCounter asserts;
    // A missing pointer and a global of another type both read as null, but the second raises an
    // assert.
    EXPECT_EQ(console.GetGlobalLightUserData("i"), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(Top(), 0);
}

TEST_F(LuaConsoleGlobalsTest, GlobalTablesAsRecords)
{
    Run("settings = {name = 'x', count = 3}");
    // The record is made without a table of its own, and GetGlobalTable then ties it to the one in
    // the console's state.
    luaTable view(0);
    console.GetGlobalTable(view, "settings");
    EXPECT_EQ(view.GetString("name"), "x");
    EXPECT_EQ(Top(), 1); // the table stays pushed while the view is used
    // Writes into the global table itself and not into a copy, as the Lua assert below confirms.
    // Clearing the stack takes the table from under the view, which is not used after that.
    view.SetInt("count", 4);
    lua_settop(State(), 0);
    Run("assert(settings.count == 4)");

    AssertCounter asserts;
    luaTable own(0);
    console.GetGlobalTable(own, "missing");
    EXPECT_EQ(asserts.Count(), 1);
    // For a missing global the record receives an empty table in a separate state, so writing to
    // it could not touch the console's globals.
    EXPECT_NE(own.GetState(), State());
    EXPECT_TRUE(own.IsEmpty());
    EXPECT_EQ(Top(), 0);

    // The cached record of a global table.
    luaTable* env = console.GetEnvTable("settings", false);
    ASSERT_NE(env, nullptr);
    // Asking twice gives the same pointer, so the record is cached by name.
    EXPECT_EQ(console.GetEnvTable("settings", false), env);
    ASSERT_TRUE(console.NewEnvTable("settings"));
    // NewEnvTable has replaced the global with an empty table, so the record is asked for again
    // and the earlier pointer is left alone.
    luaTable* fresh = console.GetEnvTable("settings", false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsNil("name"));
    Run("assert(settings.name == nil)");
}

// ---------------------------------------------------------------- writing

TEST_F(LuaConsoleGlobalsTest, WritingGlobals)
{
    ASSERT_TRUE(console.SetGlobalBool("b", true));
    ASSERT_TRUE(console.SetGlobalInt("i", -5));
    ASSERT_TRUE(console.SetGlobalNumber("n", 2.5));
    ASSERT_TRUE(console.SetGlobalString("s", L"\u00e9t\u00e9 \u20ac"));
    ASSERT_TRUE(console.SetGlobalFunction("Twice", Twice));
    // The list ends with a pair of nulls, as Lua's registration arrays require.
    const luaL_Reg functions[] = {{"Twice", Twice}, {nullptr, nullptr}};
    ASSERT_TRUE(console.SetGlobalLibrary("lib", functions));
    // The text has five characters and also five bytes, one for each in code page 1252: é is 0xE9
    // and the euro sign 0x80. In UTF-8 the length would be 9.
    Run("assert(b == true and i == -5 and n == 2.5 and Twice(3) == 6 and lib.Twice(4) == 8)\n"
        "assert(#s == 5 and s:byte(1) == 0xE9 and s:byte(5) == 0x80)");
    ASSERT_TRUE(console.SetGlobalNil("b"));
    Run("assert(b == nil)");

    AssertCounter asserts;
    EXPECT_FALSE(console.SetGlobalInt("", 1));
    EXPECT_FALSE(console.SetGlobalPointer("", nullptr));
    EXPECT_FALSE(console.SetGlobalFromStack("x", -1)); // nothing there
    // This console has no state to write to, and its setter must answer false without a crash.
    luaAppConsole closed(-1, 10, false);
    EXPECT_FALSE(closed.SetGlobalBool("x", true));
    // The two empty names, the empty stack position and the closed console add one assert each.
    EXPECT_EQ(asserts.Count(), 4);
    EXPECT_EQ(Top(), 0);
}

TEST_F(LuaConsoleGlobalsTest, TablesAndHandlesAsGlobals)
{
    luaTable record;
    record.SetString("name", "rec").SetInt("n", 3);
    // GetTable creates the missing inner table and leaves it on the record's stack, so Pop has to
    // follow before the record is used as a whole again.
    record.GetTable("inner", true).SetInt("deep", 1);
    record.Pop();
    // The record lives in a Lua state of its own, so the whole table, with its inner one, has to
    // be carried over into the console's state.
    ASSERT_TRUE(console.SetGlobalTable("rec", record));
    Run("assert(rec.name == 'rec' and rec.n == 3 and rec.inner.deep == 1)");

    lua_newtable(State());
    lua_pushinteger(State(), 9);
    lua_setfield(State(), -2, "v");
    ASSERT_TRUE(console.SetGlobalFromStack("fromStack", -1));
    // The table is cleared from the stack before the check, so the assert sees the global alone.
    lua_settop(State(), 0);
    Run("assert(fromStack.v == 9)");

    wxXmlNode node(wxXML_ELEMENT_NODE, "node");
    ASSERT_TRUE(console.SetGlobalXmlNode("node", &node));
    // The global carries the address of the node and not a copy, so the same pointer comes back.
    EXPECT_EQ(console.GetGlobalXmlNode("node"), &node);
    // A null pointer makes the global nil, so a script can test for it.
    ASSERT_TRUE(console.SetGlobalXmlNode("none", nullptr));
    Run("assert(none == nil and type(node) == 'userdata')");

    ASSERT_TRUE(console.SetGlobalMessage("log", &sink));
    // The comma expression first pushes the global and then yields -1 as its index.
    EXPECT_EQ(luaTools::CheckMessage(State(), (lua_getglobal(State(), "log"), -1)), &sink);
    lua_settop(State(), 0);
    ASSERT_TRUE(console.SetGlobalWnd("w", nullptr));
    Run("assert(w == nil)");
    wxObject object;
    ASSERT_TRUE(console.SetGlobalWnd("w", &object));
    EXPECT_EQ(console.GetGlobalWnd("w"), &object);
    // Handles carry their kind: reading a window as an XML node gives null and not a pointer of
    // the wrong type.
    EXPECT_EQ(console.GetGlobalXmlNode("w"), nullptr); // another kind
    ASSERT_TRUE(console.SetGlobalEditor("editor", &object));
    ASSERT_TRUE(console.SetGlobalTemplate("tpl", &object));
    lua_getglobal(State(), "editor");
    // The handle is looked up by the name of its metatable, which is what tells an editor from
    // other objects.
    EXPECT_EQ(luaTools::TestHandle(State(), -1, "metatable_editor"), &object);
    lua_settop(State(), 0);
}

TEST_F(LuaConsoleGlobalsTest, DataObjectsAsGlobals)
{
    sqlTable table("Coureur");
    table.AddColumnLong("Dossard");
    table.AddColumnChar("Nom", 30);
    for (const auto& [bib, name] : {std::pair{7, L"L\u00e9a"}, std::pair{12, L"Zo\u00e9"}})
    {
        // AddRow returns the index of the new row, here 0 for 7 and 1 for 12.
        const int row = table.AddRow();
        table.SetCellInt(0, row, bib);
        table.SetCell(1, row, name);
    }
    ASSERT_TRUE(console.SetGlobalSqlTable("coureurs", &table));
    // The script gets a handle on the same table object. SetGlobalRows below makes a Lua table of
    // its rows instead.
    EXPECT_EQ(console.GetGlobalSqlTable("coureurs"), &table);

    ASSERT_TRUE(console.SetGlobalRows("", &table)); // named after the table
    // Lua counts from 1, so row 0 becomes Coureur[1]. The numbers arrive as text, hence the
    // comparison with '7'.
    Run("assert(#Coureur == 2 and Coureur[1].Dossard == '7' and Coureur[2].Nom == 'Zo\\233')");

    // Here the row is counted from 0, so 1 is the second row, and its columns become separate
    // globals.
    EXPECT_TRUE(console.SetGlobalsFromRow(&table, 1));
    Run("assert(Dossard == '12' and Nom == 'Zo\\233')");
    // Dossard is cleared first. Otherwise the value of the previous call would hide whether the
    // refused row had set anything.
    console.SetGlobalNil("Dossard");
    EXPECT_FALSE(console.SetGlobalsFromRow(&table, 2)); // beyond the table: nothing set
    Run("assert(Dossard == nil)");
    EXPECT_EQ(Top(), 0);

    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(42), "Code"));
    record.AddField(new sqlField(new sqlChar(sqlTypeVarchar, 20, wxString()), "Ville"));
    record.GetValue(1)->SetString(L"Val d'Is\u00e8re", wxString());
    ASSERT_TRUE(console.SetGlobalRecord("rec", &record));
    // The fields arrive as text, 42 as '42', and \232 is è in code page 1252.
    Run("assert(rec.Code == '42' and rec.Ville == 'Val d\\'Is\\232re')");
    // The same record is now spread out, with one global for each field and no table around them.
    ASSERT_TRUE(console.SetGlobalsFromRecord(&record));
    Run("assert(Code == '42')");
    ASSERT_TRUE(console.SetGlobalSqlRecord("r", &record));
    lua_getglobal(State(), "r");
    // In this third form the script holds a handle, and the record itself is found behind it.
    EXPECT_EQ(luaTools::CheckSqlRecord(State(), -1), &record);
    lua_settop(State(), 0);

    // One text argument per row of the column "Value".
    sqlTable values("values");
    values.AddColumnChar("Value", 10);
    for (const char* v : {"a", "b", "c"})
        values.SetCell(0, values.AddRow(), v);
    Run("function Join(...) joined = table.concat({...}, ',') end");
    // Three rows become three arguments, which Join puts together as "a,b,c". A function that
    // returns nothing still counts as a successful call.
    EXPECT_TRUE(luaAppConsole::CallFunctionValues(State(), "Join", &values));
    EXPECT_EQ(console.GetGlobalString("joined", ""), "a,b,c");
}

// ---------------------------------------------------------------- calls with a value

TEST_F(LuaConsoleGlobalsTest, CallGlobalString)
{
    // One function for each outcome: a text, a number that is turned into text, a result that
    // cannot be text, and an error in the script.
    Run("function Name() return 'caf\\233' end function Number() return 12 end "
        "function Table() return {} end function Fails() error('no') end");
    wxString text;
    EXPECT_TRUE(console.CallGlobalString("Name", text));
    EXPECT_EQ(text, wxString(L"caf\u00e9"));
    EXPECT_TRUE(console.CallGlobalString("Number", text));
    EXPECT_EQ(text, "12");
    EXPECT_FALSE(console.CallGlobalString("Table", text));
    EXPECT_FALSE(console.CallGlobalString("Fails", text));
    EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
    // A function that does not exist gives false just as the failing ones do, and the stack stays
    // empty in each case.
    EXPECT_FALSE(console.CallGlobalString("Missing", text));
    EXPECT_EQ(Top(), 0);
}

TEST_F(LuaConsoleGlobalsTest, CallGlobalXmlWritesTheTableUnderARoot)
{
    // Plain values become attributes and an inner table becomes a child element, so this layout
    // gives a root with a="1" and a child b with c="2".
    Run("function Layout() return {a = '1', b = {c = '2'}} end function Text() return 'x' end");
    wxXmlDocument document;
    ASSERT_TRUE(console.CallGlobalXml("Layout", document));
    wxXmlNode* root = document.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "root");
    EXPECT_EQ(root->GetAttribute("a"), "1");
    ASSERT_NE(root->GetChildren(), nullptr);
    EXPECT_EQ(root->GetChildren()->GetName(), "b");
    EXPECT_EQ(root->GetChildren()->GetAttribute("c"), "2");

    wxXmlDocument other;
    // A result that is no table fails, but the document still has a root without children, so the
    // result has to be checked and not the root.
    EXPECT_FALSE(console.CallGlobalXml("Text", other));
    ASSERT_NE(other.GetRoot(), nullptr);
    EXPECT_EQ(other.GetRoot()->GetChildren(), nullptr);
    EXPECT_EQ(Top(), 0);
}

TEST_F(LuaConsoleGlobalsTest, SelectDuelProgression)
{
    // A range runs from dimension_min to dimension. For 8, small (4 to 8) meets one criterion and
    // both (4 to 16) meets two, while wrong has another discipline. For 32 only big (17 to 64)
    // fits, and 100 lies beyond them all.
    Run("duel_progression = {\n"
        "  small = {dimension = 8, dimension_min = 4, discipline = 'SL'},\n"
        "  both = {dimension = 16, dimension_min = 4, discipline = 'SL', niveau = 'FIS'},\n"
        "  wrong = {dimension = 16, dimension_min = 4, discipline = 'GS', niveau = 'FIS', entite = 'X'},\n"
        "  big = {dimension = 64, dimension_min = 17},\n"
        "  fixed = {dimension = 6},\n"
        "}");
    luaTable criteria;
    for (const auto& [key, value] : {std::pair{"discipline", "SL"}, std::pair{"niveau", "FIS"}})
    {
        // The new entry is the last one, so its index equals the count. Pop follows once it is
        // filled, so that the next entry starts from a balanced stack.
        criteria.InsertNewTable();
        luaTable item = criteria.GetTableAt(criteria.GetCount());
        item.SetString("key", key).SetString("value", value);
        criteria.Pop();
    }
    EXPECT_EQ(console.SelectDuelProgression(8, criteria), "both");
    // Tables compare by identity in Lua, so the global must be the chosen table itself and not a
    // copy.
    Run("assert(current_progression == duel_progression.both)");
    EXPECT_EQ(console.SelectDuelProgression(6, criteria), "both");
    EXPECT_EQ(console.SelectDuelProgression(32, criteria), "big");

    // Cleared so that the next check can tell that a search without a result leaves the global
    // unset.
    console.SetGlobalNil("current_progression");
    EXPECT_EQ(console.SelectDuelProgression(100, criteria), "");
    Run("assert(current_progression == nil)");

    // Equal scores: the narrower range wins, whatever the traversal order.
    Run("duel_progression = {wide = {dimension = 32, dimension_min = 2}, narrow = {dimension = 8, dimension_min = 4}}");
    luaTable none;
    // No criteria are given, so both score the same, and narrow wins with a width of 8 - 4 = 4
    // against 32 - 2 = 30.
    EXPECT_EQ(console.SelectDuelProgression(6, none), "narrow");
    console.SetGlobalNil("duel_progression");
    EXPECT_EQ(console.SelectDuelProgression(6, none), "");
    EXPECT_EQ(Top(), 0);
}

// ---------------------------------------------------------------- call forms

TEST_F(LuaConsoleGlobalsTest, TableFunctionCalls)
{
    Run("device = {}\n"
        "function device.Start() started = true end\n"
        "function device.Settings(r) seen = r.port return {ok = true, echo = r.port .. '!'} end\n"
        "function device.WithNode(r, node) nodeSeen = r.port and type(node) == 'userdata' end\n"
        "function device.Node(node) onlyNode = type(node) == 'userdata' end\n"
        "function device.Fails(r) error('device failed') end\n"
        "device.value = 5");
    lua_State* state = State();
    // This value stays below everything the calls push and stands for a caller with something on
    // its stack. At the end the height must still be 1.
    lua_pushinteger(state, 1); // the caller's value stays where it is
    EXPECT_TRUE(luaAppConsole::CallTableFunction(state, "device", "Start"));
    EXPECT_TRUE(console.GetGlobalBool("started", false));

    luaTable settings;
    settings.SetString("port", "COM1");
    luaTable reply;
    // The record and the reply have states of their own, so the argument is carried into the
    // console's state and the returned table back out of it.
    EXPECT_TRUE(luaAppConsole::CallTableFunctionRecord(state, "device", "Settings", settings, &reply));
    EXPECT_EQ(console.GetGlobalString("seen", ""), "COM1");
    EXPECT_TRUE(reply.GetBool("ok"));
    EXPECT_EQ(reply.GetString("echo"), "COM1!");

    wxXmlNode node(wxXML_ELEMENT_NODE, "n");
    // The node comes second, after the record. The script sees it as userdata.
    EXPECT_TRUE(luaAppConsole::CallTableFunctionRecordXml(state, "device", "WithNode", settings, &node));
    EXPECT_TRUE(console.GetGlobalBool("nodeSeen", false));
    EXPECT_TRUE(luaAppConsole::CallTableFunctionXml(state, "device", "Node", &node));
    EXPECT_TRUE(console.GetGlobalBool("onlyNode", false));

    // Missing tables or fields, fields that are no function, failing calls.
    EXPECT_FALSE(luaAppConsole::CallTableFunction(state, "device", "Missing"));
    EXPECT_FALSE(luaAppConsole::CallTableFunction(state, "device", "value"));
    EXPECT_FALSE(luaAppConsole::CallTableFunction(state, "nothing", "Start"));
    EXPECT_FALSE(luaAppConsole::CallTableFunction(state, "", "Start"));
    // Even without a state the call answers false.
    EXPECT_FALSE(luaAppConsole::CallTableFunction(nullptr, "device", "Start"));
    sink.Clear();
    EXPECT_FALSE(luaAppConsole::CallTableFunctionRecord(state, "device", "Fails", settings, &reply));
    EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
    EXPECT_TRUE(sink.Text(1).Contains("device failed"));
    EXPECT_EQ(Top(), 1);
}

TEST_F(LuaConsoleGlobalsTest, GlobalFunctionCalls)
{
    Run("function Touch() touched = (touched or 0) + 1 end\n"
        "function Draw(r) return 'bib ' .. r.bib end\n"
        "function Show(...) shown = table.concat({...}, '|') end\n"
        "function ShowTable(t) shownTable = t[1] .. t[2] end\n"
        "function Bad() error('bad') end\n"
        "notAFunction = 3");
    lua_State* state = State();
    EXPECT_TRUE(luaAppConsole::CallFunction(state, "Touch"));
    // The script counts up from nothing, so 1 also shows that the function ran exactly once.
    EXPECT_EQ(console.GetGlobalInt("touched", 0), 1);

    luaTable bib;
    bib.SetInt("bib", 17);
    EXPECT_EQ(luaAppConsole::CallFunctionString(state, "Draw", bib), "bib 17");

    luaTable items;
    items.InsertString("a");
    items.InsertInt(2);
    items.InsertString(L"\u00e9");
    // With true the items become separate arguments: "a", 2 and "é" reach Show one by one. With
    // false, further down, ShowTable receives a single table and joins its first two items to
    // "a2".
    EXPECT_TRUE(luaAppConsole::CallFunctionArgs(state, "Show", items, true));
    EXPECT_EQ(console.GetGlobalString("shown", ""), wxString(L"a|2|\u00e9"));
    EXPECT_TRUE(luaAppConsole::CallFunctionArgs(state, "ShowTable", items, false));
    EXPECT_EQ(console.GetGlobalString("shownTable", ""), "a2");

    AssertCounter asserts;
    EXPECT_FALSE(luaAppConsole::CallFunction(state, "notAFunction"));
    EXPECT_EQ(luaAppConsole::CallFunctionString(state, "Missing", bib), "");
    EXPECT_FALSE(luaAppConsole::CallFunctionArgs(state, "Missing", items, true));
    // The three refused calls raise two asserts between them, so one of them fails quietly.
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_FALSE(luaAppConsole::CallFunction(state, "Bad"));
    // An error inside the function is reported through the sink, while a call that finds no
    // function to run returns its failure value.
    EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
    EXPECT_EQ(Top(), 0);
}

namespace
{
// Stand-in conversions for the keyvalue library: the key/value table is an
// sqlTable with "Key" and "Value" columns.
bool PushTestKeyValue(lua_State* state, sqlKeyValue* values)
{
    // The pointer really is an sqlTable that the case has cast to sqlKeyValue, and this cast
    // undoes that one. It must not be used as an sqlKeyValue anywhere in between.
    auto table = reinterpret_cast<sqlTable*>(values);
    lua_newtable(state);
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        luaText::Push(state, table->GetCell(1, r));
        // The new table lies at -2 below the pushed value. lua_setfield takes the value off, so
        // one table is left on the stack at the end.
        lua_setfield(state, -2, table->GetCell(0, r).ToStdString().c_str());
    }
    return true;
}
bool ReadTestKeyValue(lua_State* state, int index, sqlKeyValue* values)
{
    auto table = reinterpret_cast<sqlTable*>(values);
    lua_pushnil(state);
    // The index has to count from the bottom of the stack: with the key pushed on top, a negative
    // one would no longer name the table.
    while (lua_next(state, index))
    {
        const int row = table->AddRow();
        table->SetCell(0, row, luaText::ValueText(state, -2));
        table->SetCell(1, row, luaText::ValueText(state, -1));
        // Takes off the value but keeps the key, which lua_next needs to find the following pair.
        lua_pop(state, 1);
    }
    return true;
}
sqlTable* KeyValueTable()
{
    // The caller owns the table, and the case below keeps both of its tables in a unique_ptr.
    auto table = new sqlTable("kv");
    table->AddColumnChar("Key", 20);
    table->AddColumnChar("Value", 20);
    return table;
}
} // namespace

TEST_F(LuaConsoleGlobalsTest, KeyValueCallsUseTheInstalledConversions)
{
    // The conversions there before come back however the case ends.
    struct SavedForms
    {
        luaLibraries::KeyValuePush push = luaLibraries::GetKeyValuePush();
        luaLibraries::KeyValueRead read = luaLibraries::GetKeyValueRead();
        ~SavedForms() { luaLibraries::SetKeyValueForms(push, read); }
    } saved;
    luaLibraries::SetKeyValueForms(PushTestKeyValue, ReadTestKeyValue);
    std::unique_ptr<sqlTable> arguments(KeyValueTable());
    const int row = arguments->AddRow();
    arguments->SetCell(0, row, "data");
    // The carriage return checks that control characters pass through the conversions unchanged in
    // both directions.
    arguments->SetCell(1, row, "line\r");
    std::unique_ptr<sqlTable> reply(KeyValueTable());
    auto kv = [](sqlTable* t) { return reinterpret_cast<sqlKeyValue*>(t); };

    Run("device = {}\n"
        "function device.Ask(t) return {answer = t.data .. 'ok'} end\n"
        "function device.AskXml(t, node) xmlSeen = t.data ~= nil and node ~= nil end\n"
        "function OnUsb(t) usb = t.data end");
    lua_State* state = State();
    // The arguments go in through the push form, and the returned table comes back through the
    // read form, which appends one row: "answer" with "line\rok".
    EXPECT_TRUE(luaAppConsole::CallTableFunctionSqlTable(state, "device", "Ask", kv(arguments.get()), kv(reply.get())));
    ASSERT_EQ(reply->GetNbRows(), 1);
    EXPECT_EQ(reply->GetCell(1, 0), "line\rok");
    wxXmlNode node(wxXML_ELEMENT_NODE, "n");
    EXPECT_TRUE(luaAppConsole::CallTableFunctionSqlTableXml(state, "device", "AskXml", kv(arguments.get()), &node));
    EXPECT_TRUE(console.GetGlobalBool("xmlSeen", false));
    EXPECT_TRUE(luaAppConsole::CallFunctionSqlTable(state, "OnUsb", kv(arguments.get())));
    EXPECT_EQ(console.GetGlobalString("usb", ""), "line\r");
    // A missing function gives false here too, and the stack check below shows that the pushed
    // arguments were not left behind.
    EXPECT_FALSE(luaAppConsole::CallFunctionSqlTable(state, "Missing", kv(arguments.get())));
    EXPECT_EQ(Top(), 0);
}
