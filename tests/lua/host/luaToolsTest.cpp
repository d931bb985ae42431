// Raw-state tools: registration, the standalone and restricted states,
// running code, expressions, globals, cached records, error reports and
// the rewriting of cell references.
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filename.h>

#include "advCircularBuffer.h"
#include "advMessage.h"
#include "advTools.h"
#include "luaBlockPool.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaTools.h"
#include "sqlChrono.h"
#include "luaToolsTestSupport.h"
#include "testSupport.h"

namespace
{
// Deleter that ends a state through luaTools::CloseState rather than lua_close. It serves the
// states made by luaTools as well as the bare ones from luaL_newstate. unique_ptr skips the
// deleter for a null pointer, so a state that could not be made is simply left alone.
struct StateCloser
{
    void operator()(lua_State* state) const { luaTools::CloseState(state); }
};
using State = std::unique_ptr<lua_State, StateCloser>;

// gtest builds a new fixture object for each test, so the sink starts without the lines of the
// test before. A State declared in a test body is destroyed before these members, so whatever
// closing it reports still finds the sink and the services alive.
class LuaToolsTest : public ::testing::Test
{
protected:
    RecordingSink sink;
    // Built with a null pointer. A test that calls luaTools without passing a sink first sets
    // app.mainSink to its own sink, so that it can read what was reported.
    TestAppServices app{nullptr};
};

// The pair of null pointers ends the list; Lua's registration loops stop there and would run past
// the array without it.
const luaL_Reg kTwice[] = {{"Twice", Twice}, {nullptr, nullptr}};
} // namespace

// ---------------------------------------------------------------- registration

TEST_F(LuaToolsTest, RegisterLibraryMakesTheGlobalItsOwnMetatable)
{
    State state(luaL_newstate());
    // Opens the base library alone: the scripts need assert, and the check that debug is nil holds
    // only because the other libraries stay closed. luaL_requiref also leaves the module on the
    // stack, hence the pop.
    luaL_requiref(state.get(), LUA_GNAME, luaopen_base, 1);
    lua_pop(state.get(), 1);
    ASSERT_TRUE(luaTools::RegisterLibrary(state.get(), "demo", "metatable_demo", kTwice));
    EXPECT_TRUE(luaTools::DoString(state.get(), "assert(demo.Twice(4) == 8)\n"
                                                "assert(demo.__index == demo and demo.__namespace == 'demo')\n"
                                                "assert(debug == nil)"));
    // Puts the registry's metatable and the global side by side. lua_rawequal compares identity
    // without calling metamethods, so equality here means one and the same table.
    luaL_getmetatable(state.get(), "metatable_demo");
    lua_getglobal(state.get(), "demo");
    EXPECT_TRUE(lua_rawequal(state.get(), -1, -2));
    lua_pop(state.get(), 2);

    // A second registration reuses the metatable and keeps its functions.
    const luaL_Reg more[] = {{"Other", Twice}, {nullptr, nullptr}};
    ASSERT_TRUE(luaTools::RegisterLibrary(state.get(), "demo", "metatable_demo", more));
    EXPECT_TRUE(luaTools::DoString(state.get(), "assert(demo.Twice(1) == 2 and demo.Other(2) == 4)"));
    // The pop above took away the two compared values, so a height of 0 shows that neither
    // registration nor the scripts left anything behind.
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaToolsTest, AddFunctionsExtendsAnExistingTableOnly)
{
    State state(luaL_newstate());
    luaL_openlibs(state.get());
    ASSERT_TRUE(luaTools::AddFunctions(state.get(), "string", kTwice));
    EXPECT_TRUE(luaTools::DoString(state.get(), "assert(string.Twice(3) == 6)"));
    // Counts the asserts raised from here on. An unknown table name must give both a false result
    // and exactly one assert, and the stack must stay empty.
    AssertCounter asserts;
    EXPECT_FALSE(luaTools::AddFunctions(state.get(), "missing", kTwice));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(lua_gettop(state.get()), 0);
    // Unlike RegisterLibrary, this form gives the table no metatable, as the script checks.
    ASSERT_TRUE(luaTools::RegisterGlobalLibrary(state.get(), "plain", kTwice));
    EXPECT_TRUE(luaTools::DoString(state.get(), "assert(plain.Twice(5) == 10 and getmetatable(plain) == nil)"));
}

TEST_F(LuaToolsTest, SetTableIntAndNewUserData)
{
    State state(luaL_newstate());
    lua_newtable(state.get());
    // Writes into the table on top of the stack and leaves it there, which is why the next call
    // can read the field back at index -1.
    EXPECT_TRUE(luaTools::SetTableInt(state.get(), "n", 42));
    lua_getfield(state.get(), -1, "n");
    EXPECT_EQ(lua_tointeger(state.get(), -1), 42);
    lua_settop(state.get(), 0);
    void* block = luaTools::NewUserData(state.get(), 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(lua_type(state.get(), -1), LUA_TUSERDATA);
    // lua_getiuservalue answers LUA_TNONE when the userdata has no such slot and LUA_TNIL when the
    // slot exists but is unset. LUA_TNIL therefore proves that the block was made with a user
    // value.
    EXPECT_EQ(lua_getiuservalue(state.get(), -1, 1), LUA_TNIL); // one user value slot
}

// ---------------------------------------------------------------- standalone state

TEST_F(LuaToolsTest, NewStateCarriesTheConstantTablesAndNoWindowLibrary)
{
    // With the second argument false the count of 10 has no effect: the hook mask is checked to be
    // 0 further down.
    State state(luaTools::NewState(10, false));
    ASSERT_TRUE(state);
    EXPECT_TRUE(luaTools::DoString(state.get(), "assert(sqlType.CHRONO == 7 and sqlType.NODE == 16)\n"
                                                "assert(sqlType.RANKING == 9 and sqlType[8] == nil)\n"
                                                "assert(xmlType.TEXT_NODE == 3 and xmlType.HTML_DOCUMENT_NODE == 13)\n"
                                                "assert(chrono.OK == 1 and chrono.KO == -1)\n"
                                                "assert(type(chrono.DNS) == 'number')\n"
                                                "assert(type(Trace) == 'function' and wnd == nil)\n"
                                                "assert(os ~= nil and io ~= nil)",
                                     "", &sink));
    EXPECT_TRUE(sink.lines.empty()) << sink.Text(1);
    lua_getglobal(state.get(), "chrono");
    lua_getfield(state.get(), -1, "DNF");
    // Compared with the C++ function rather than with a literal, so the script constant and the
    // program's own value cannot drift apart unnoticed.
    EXPECT_EQ(lua_tointeger(state.get(), -1), sqlChrono::GetDnf());
    lua_settop(state.get(), 0);
    EXPECT_EQ(lua_gethookmask(state.get()), 0); // no hook without trace

    State traced(luaTools::NewState(5, true));
    // With trace on, the first argument becomes the count of the hook, so 5 is read back below,
    // and the hook listens to calls, returns, lines and counts together.
    EXPECT_EQ(lua_gethook(traced.get()), &luaTools::Hook);
    EXPECT_EQ(lua_gethookmask(traced.get()), LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE | LUA_MASKCOUNT);
    EXPECT_EQ(lua_gethookcount(traced.get()), 5);
}

TEST_F(LuaToolsTest, InstalledLibrariesAreOpenedAndTheirErrorsReported)
{
    // NewState takes no sink here, so the errors raised while it opens a library can be read only
    // through the main sink.
    app.mainSink = &sink;
    auto opener = [](lua_State* state) {
        static const luaL_Reg functions[] = {{"Twice", Twice}, {nullptr, nullptr}};
        luaTools::RegisterLibrary(state, "ranking", "metatable_ranking", functions);
    };
    // The opener there before comes back however the case ends.
    struct SavedOpener
    {
        // Set returns the opener it replaces. Holding it in a destructor matters because a failing
        // ASSERT leaves the test body at once and would skip a restoring call written at the end.
        luaLibraries::Opener previous;
        ~SavedOpener() { luaLibraries::Set(luaLibrary::Ranking, previous); }
    } saved{luaLibraries::Set(luaLibrary::Ranking, opener)};
    {
        State state(luaTools::NewState());
        EXPECT_TRUE(luaTools::DoString(state.get(), "assert(ranking.Twice(21) == 42)"));
    }
    // luaL_error does not return; it jumps out of the opener. NewState has to catch that itself,
    // report it and still hand back a usable state, as the checks below require.
    luaLibraries::Set(luaLibrary::Ranking, [](lua_State* state) { luaL_error(state, "library broken"); });
    {
        State state(luaTools::NewState());
        ASSERT_TRUE(state);
        ASSERT_GE(sink.lines.size(), 2u);
        EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
        EXPECT_TRUE(sink.Text(1).Contains("library broken"));
        EXPECT_EQ(sink.Text(2), "stack traceback:");
        EXPECT_TRUE(luaTools::DoString(state.get(), "assert(chrono.KO == -1)")); // the rest was built
        EXPECT_EQ(lua_gettop(state.get()), 0);
    }
}

TEST_F(LuaToolsTest, RestrictedStateHasNoWayOutAndStopsRunaways)
{
    luaTools::RestrictedLimits limits;
    // Only the instruction limit is changed. The memory limit keeps its default, which is checked
    // near the end of the test as 64 << 20, or 67108864 bytes.
    limits.instructions = 100000;
    State state(luaTools::NewRestrictedState(limits));
    ASSERT_TRUE(state);
    EXPECT_TRUE(luaTools::DoString(state.get(),
                                   "assert(os == nil and io == nil and debug == nil and package == nil)\n"
                                   "assert(load == nil and loadfile == nil and dofile == nil and require == nil)\n"
                                   "assert(print == nil)\n"
                                   "assert(coroutine == nil)\n"
                                   "assert(string.upper('a') == 'A' and math.max(1, 2) == 2 and table.concat({1, 2}) == '12')\n"
                                   "assert(pcall ~= nil and sqlType.LONG == 5 and chrono.KO == -1)",
                                   "", &sink));
    EXPECT_TRUE(sink.lines.empty()) << sink.Text(1);

    struct Case
    {
        const char* expression;
        bool matches;
    };
    // The second row fails because os is nil in this state, so nothing is executed. The fourth
    // nests the endless loop in a pcall inside another endless loop: if pcall could swallow the
    // stop, the outer loop would start the inner one again and the evaluation would never end.
    const Case cases[] = {
        {"1 < 2", true},
        {"os.execute('touch /tmp/never')", false},
        {"return (function() while true do end end)()", false},
        {"return (function() while true do pcall(function() while true do end end) end end)()", false},
        {"string.rep('x', 10) == 'xxxxxxxxxx'", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        sink.Clear();
        AssertCounter asserts;
        ASSERT_TRUE(luaTools::LoadBool(state.get(), c.expression, &sink));
        // Set to true beforehand, so a false read after a failed case shows that CallBool wrote
        // it.
        bool isBool = true;
        EXPECT_EQ(luaTools::CallBool(state.get(), isBool, &sink), c.matches);
        EXPECT_EQ(isBool, c.matches);
        // CallBool leaves the compiled function from LoadBool on the stack so that it can be
        // called again. The caller pops it when the expression is done with.
        EXPECT_EQ(lua_gettop(state.get()), 1);
        lua_pop(state.get(), 1);
        if (!c.matches)
        {
            EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
        }
    }
    // The budget is for one evaluation: later ones run again.
    bool isBool = false;
    ASSERT_TRUE(luaTools::LoadBool(state.get(), "1 == 1"));
    EXPECT_TRUE(luaTools::CallBool(state.get(), isBool));
    // Asked after several evaluations, two of which used up their budget: the answer is the
    // configured limit, not what remains of it.
    EXPECT_EQ(luaTools::GetInstructionLimit(state.get()), 100000);
    ASSERT_NE(luaTools::GetStateLimits(state.get()), nullptr);
    EXPECT_EQ(luaTools::GetStateLimits(state.get())->memory, size_t{64} << 20);
    State plain(luaTools::NewState());
    // A null answer is how an ordinary state is told from a restricted one.
    EXPECT_EQ(luaTools::GetStateLimits(plain.get()), nullptr);
}

// Attacks from an expression: each one ends, within its limit, and fails its
// evaluation even when the expression catches the stop; ordinary uses of
// the same functions still work.
TEST_F(LuaToolsTest, RestrictedStateAttacksEndWithinTheirLimits)
{
    HangGuard guard(120);
    // Each case meets one limit only: the time is watched in a state of its
    // own, where instructions are not counted.
    luaTools::RestrictedLimits limits;
    limits.memory = size_t{16} << 20; // reached sooner than the default
    // Zero switches a limit off. The first state thus has 16 MiB and the default instruction count
    // but no time limit; the second, made from the same struct, keeps the 16 MiB, gets 100 ms and
    // counts no instructions.
    limits.milliseconds = 0;
    State state(luaTools::NewRestrictedState(limits));
    limits.milliseconds = 100;
    limits.instructions = 0;
    State timed(luaTools::NewRestrictedState(limits));
    ASSERT_TRUE(state && timed);
    struct Case
    {
        const char* expression;
        const char* status; // nullptr: the expression answers true
        const char* text;
        // The default lets the rows leave this out; only the row that needs the state with the
        // time limit sets it.
        bool timed = false; // in the state of 100 ms
    };
    // These texts hold Windows-1252 bytes and are decoded where they are compared. A hex escape in
    // C++ runs on as long as hex digits follow, so it matters that the next letter after each
    // escape here, m, n or t, is not one.
    const char* instructions = "limite d'instructions atteinte";
    const char* memory = "limite de m\xe9moire atteinte";
    const char* longString = "cha\xeene trop longue";
    // Rows ending in "or true" would answer true if catching the stop were enough, so their
    // expected failure shows that it is not. The loop building 2000 texts of about 100000 bytes
    // passes 16 MiB after some 167 of them; the appended number keeps the texts distinct and the
    // table keeps them alive. For string.rep the length of the result counts, not the number of
    // repeats: an empty text repeated 1 << 40 times is allowed, while 'x' repeated 1 << 30 times
    // is refused.
    const Case cases[] = {
        // A handler or a finalizer would run without hooks.
        {"xpcall(function() while true do end end, function() while true do end end)", "ERROR : LUA_ERRRUN",
         instructions},
        {"xpcall(error, function() while true do end end)", "ERROR : LUA_ERRRUN", instructions},
        {"return select(2, xpcall(error, function(e) return 'handled' end)) == 'handled'", nullptr, nullptr},
        {"setmetatable({}, {__gc = function() while true do end end}) ~= nil", "ERROR : LUA_ERRRUN", "__gc"},
        {"setmetatable({}, {__gc = true}) ~= nil", "ERROR : LUA_ERRRUN", "__gc"},
        {"getmetatable(setmetatable({}, {__index = {}})) ~= nil", nullptr, nullptr},
        {"pcall(function() while true do end end) or true", "ERROR : LUA_ERRRUN", instructions},
        // Costly single calls.
        {"#string.rep('x', 1 << 30) > 0", "ERROR : LUA_ERRRUN", longString},
        {"#string.rep('', 1 << 40) == 0", nullptr, nullptr},
        {"string.rep('ab', 3, ',') == 'ab,ab,ab'", nullptr, nullptr},
        {"(function() local s = 'x' while true do s = s .. s end end)()", "ERROR : LUA_ERRMEM", longString},
        {"#(string.rep('x', 600000):gsub('x', 'yy')) > 0", "ERROR : LUA_ERRMEM", longString},
        {"(function() local t = {} for i = 1, 2000 do t[i] = string.rep('x', 100000) .. i end end)()",
         "ERROR : LUA_ERRMEM", memory},
        {"pcall(function() local t = {} for i = 1, 2000 do t[i] = string.rep('x', 100000) .. i end end) or true",
         "ERROR : LUA_ERRMEM", memory},
        {"pcall(string.rep, 'x', 1 << 30) or true", "ERROR : LUA_ERRRUN", longString},
        {"string.find(string.rep('a', 5000), '.-.-.-.-b') == nil", "ERROR : LUA_ERRRUN", "motif trop co\xfbteux"},
        {"select('#', string.rep('a', 300):gsub('a*a*a*a*a*b', '')) > 0", "ERROR : LUA_ERRRUN",
         "motif trop co\xfbteux"},
        {"string.match('12:34.5', '^(%d+):(%d+)%.(%d+)$') == '12'", nullptr, nullptr},
        {"select(2, string.gsub(string.rep('a b ', 1000), '%s+', '_')) == 2000", nullptr, nullptr},
        {"table.move({}, 1, 1 << 40, 1, {}) ~= nil", "ERROR : LUA_ERRRUN", "table.move"},
        {"table.move({1, 2, 3}, 1, 3, 2)[4] == 3", nullptr, nullptr},
        // Library calls repeated on large data: stopped by the time.
        {"(function() local a = string.rep('a', 1000000) local b = string.rep('a', 999999) .. 'b' "
         "for i = 1, 200000 do local same = a == b end end)()",
         "ERROR : LUA_ERRRUN", "limite de temps atteinte", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        sink.Clear();
        lua_State* L = c.timed ? timed.get() : state.get();
        // A refused expression must still compile: the limits act when it is called, so a failure
        // here is a mistake in the row.
        ASSERT_TRUE(luaTools::LoadBool(L, c.expression, &sink)) << sink.Text(1);
        bool isBool = false;
        const bool result = luaTools::CallBool(L, isBool, &sink);
        EXPECT_EQ(lua_gettop(L), 1);
        lua_pop(L, 1);
        // Rows without a status are the ordinary uses. They must yield a real boolean true, and
        // the error checks below do not apply to them.
        if (!c.status)
        {
            EXPECT_TRUE(result && isBool) << sink.Text(0) << sink.Text(1);
            continue;
        }
        EXPECT_FALSE(result || isBool);
        EXPECT_EQ(sink.Text(0), c.status);
        // The expected bytes are turned into Unicode with the Windows-1252 converter before the
        // search. Without it the accented letters would depend on the locale of the machine
        // running the test.
        EXPECT_TRUE(sink.Has(wxString(c.text, wxCSConv(wxFONTENCODING_CP1252)))) << sink.Text(1);
        // The state is fit for the next evaluation.
        ASSERT_TRUE(luaTools::LoadBool(L, "#string.rep('z', 1000) == 1000"));
        EXPECT_TRUE(luaTools::CallBool(L, isBool, &sink)) << sink.Text(1);
        lua_pop(L, 1);
    }
}

TEST_F(LuaToolsTest, RestrictedStateTracesAFewLinesPerEvaluation)
{
    // Trace takes no sink from the script, so its lines are collected through the main sink.
    app.mainSink = &sink;
    luaTools::RestrictedLimits limits;
    limits.traceLines = 5;
    State state(luaTools::NewRestrictedState(limits));
    ASSERT_TRUE(state);
    // The first expression makes 10000 calls of one line each; the second passes 1000 lines in a
    // single call and then traces once more. Both must stop at the same point, so the limit counts
    // lines and not calls. The doubled backslash leaves the newline escape for Lua to read.
    for (const char* expression :
         {"return (function() for i = 1, 10000 do Trace('line ' .. i) end return true end)()",
          "return (function() Trace(string.rep('a\\n', 1000)) Trace('x') return true end)()"})
    {
        SCOPED_TRACE(expression);
        // The second round uses the same state. Six lines again, five and the notice, show that
        // both the allowance and the notice are renewed for each evaluation.
        for (int evaluation = 0; evaluation < 2; ++evaluation)
        {
            sink.Clear();
            ASSERT_TRUE(luaTools::LoadBool(state.get(), expression));
            bool isBool = false;
            EXPECT_TRUE(luaTools::CallBool(state.get(), isBool));
            lua_pop(state.get(), 1);
            // Five lines, then the notice once, in every evaluation.
            ASSERT_EQ(sink.lines.size(), 6u);
            EXPECT_EQ(sink.Text(5), "Trace : limite de lignes atteinte");
        }
    }
    // A state that is not restricted traces every line.
    State plain(luaTools::NewState());
    sink.Clear();
    EXPECT_TRUE(luaTools::DoString(plain.get(), "for i = 1, 20 do Trace('line') end"));
    EXPECT_EQ(sink.lines.size(), 20u);
}

// ---------------------------------------------------------------- running code

TEST_F(LuaToolsTest, ErrorsAreReportedWithTheStatusLineAndLeaveTheStackAsItWas)
{
    State state(luaTools::NewState());
    // Keeps the stack from being empty, so the height expected after each case is 1. A DoString
    // that cleared the whole stack, or left an error message or the three values of the last case
    // on it, would be noticed.
    lua_pushinteger(state.get(), 7); // something of the caller's
    struct Case
    {
        const char* text;
        bool ok;
        wxString status;
        const char* message;
        bool traceback; // a run-time error carries the call stack
    };
    // Lua puts the chunk name and the line in front of its messages; a chunk given as text appears
    // in the form [string "name"].
    const char* inChunk = "[string \"chunk\"]:1:";
    // A syntax error is status 3 and is reported by its number, while a run-time error is reported
    // by name. error({}) carries no text, so its report describes the type of the value and has no
    // position in front.
    const Case cases[] = {
        {"x = 1", true, "", "", false},
        {"x = = 1", false, L"ERROR n\u00b03", inChunk, false},
        {"error('boom')", false, "ERROR : LUA_ERRRUN", inChunk, true},
        {"local t = nil; return t.field", false, "ERROR : LUA_ERRRUN", inChunk, true},
        {"error({})", false, "ERROR : LUA_ERRRUN", "(error object is a table value)", true},
        {"return 1, 2, 3", true, "", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        sink.Clear();
        EXPECT_EQ(luaTools::DoString(state.get(), c.text, "chunk", &sink), c.ok);
        EXPECT_EQ(lua_gettop(state.get()), 1);
        if (!c.ok)
        {
            EXPECT_EQ(sink.Text(0), c.status);
            EXPECT_TRUE(sink.Text(1).StartsWith(c.message)) << sink.Text(1);
            EXPECT_EQ(sink.lines[0].second, 0);
            if (c.traceback)
            {
                // Status line, message, heading and at least one level of the call stack. A syntax
                // error gives just the first two, because the chunk never began to run.
                ASSERT_GE(sink.lines.size(), 4u);
                EXPECT_EQ(sink.Text(2), "stack traceback:");
                EXPECT_TRUE(sink.Has("[string \"chunk\"]:1: in main chunk"));
            }
            else
                EXPECT_EQ(sink.lines.size(), 2u);
        }
        else
            EXPECT_TRUE(sink.lines.empty());
    }
}

TEST_F(LuaToolsTest, DoFileTakesBytesOrConvertsFromTheGivenEncoding)
{
    TempFolder folder;
    // The bytes E9 and 80 stand for é and € in Windows-1252. The euro sign is a telling choice: in
    // Latin-1 the byte 80 is a control character, so a conversion with the wrong table shows up.
    folder.Write("local.lua", "text = '\xE9\x80'\n");        // Windows-1252
    folder.Write("utf8.lua", "text = '\xC3\xA9\xE2\x82\xAC'\n"); // the same in UTF-8
    State state(luaTools::NewState());
    // Encoding 0 runs the bytes of the file as they are; the other two values convert first, 43
    // being the one used with the UTF-8 file. All three runs must end with the same two bytes in
    // the script.
    for (const auto& [name, encoding] : {std::pair{"local.lua", 0}, std::pair{"local.lua", 33}, std::pair{"utf8.lua", 43}})
    {
        SCOPED_TRACE(name);
        // Without this reset a run that failed to set the text could pass on the value left by the
        // run before.
        luaTools::SetGlobalNil(state.get(), "text");
        ASSERT_TRUE(luaTools::DoFile(state.get(), folder.File(name), encoding, &sink));
        EXPECT_EQ(luaTools::GetGlobalString(state.get(), "text", ""), wxString(L"\u00e9\u20ac"));
        // The script holds two bytes: the local 8-bit form.
        EXPECT_TRUE(luaTools::DoString(state.get(), "assert(#text == 2 and text:byte(2) == 0x80)"));
    }
    sink.Clear();
    EXPECT_FALSE(luaTools::DoFile(state.get(), folder.File("missing.lua"), 0, &sink));
    ASSERT_EQ(sink.lines.size(), 2u);
    // Status 6 is the file error that luaL_loadfile adds to Lua's own codes in Lua 5.4.
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b06"));
    AssertCounter asserts;
    // The same missing file with an encoding also raises an assert, at least one; the exact number
    // is left open.
    EXPECT_FALSE(luaTools::DoFile(state.get(), folder.File("missing.lua"), 43, &sink));
    EXPECT_GE(asserts.Count(), 1);
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaToolsTest, AScriptCompiledOnceFollowsItsFileAndKeepsItsLines)
{
    TempFolder folder;
    folder.Write("ladder.lua", "size = 8\nfunction fail() error('boom') end\n");
    const wxString path = folder.File("ladder.lua");
    // Compiled, then run from its bytecode by a second state: the same
    // values, and errors still name the file's lines.
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        // A new state for each run, so the value of size in the second run cannot be left over
        // from the first.
        State state(luaTools::NewState());
        sink.Clear();
        ASSERT_TRUE(luaTools::DoFileCompiledOnce(state.get(), path, &sink));
        EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "size", 0), 8);
        // The call comes from a chunk named "call", yet the message has to name ladder.lua. This
        // works only if the bytecode keeps its line information.
        EXPECT_FALSE(luaTools::DoString(state.get(), "fail()", "call", &sink));
        EXPECT_TRUE(sink.Has("ladder.lua:2: boom")) << sink.Text(1);
    }
    // Other bytes of the same length: compiled again.
    folder.Write("ladder.lua", "size = 4\nfunction fail() error('boom') end\n");
    {
        State state(luaTools::NewState());
        ASSERT_TRUE(luaTools::DoFileCompiledOnce(state.get(), path, &sink));
        EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "size", 0), 4);
    }
    // A file that no longer compiles, or is gone, fails as DoFile does.
    folder.Write("ladder.lua", "size = = 4\n");
    State state(luaTools::NewState());
    sink.Clear();
    EXPECT_FALSE(luaTools::DoFileCompiledOnce(state.get(), path, &sink));
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b03"));
    // The default comes back, so a file that does not compile sets nothing, and the bytecode of
    // the earlier contents is not run in its place.
    EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "size", 0), 0);
    wxRemoveFile(path);
    sink.Clear();
    EXPECT_FALSE(luaTools::DoFileCompiledOnce(state.get(), path, &sink));
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b06"));
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaToolsTest, DoBufferRunsCompiledCodeOnlyWhenAsked)
{
    State state(luaTools::NewState());
    // luaL_loadstring compiles without running, so answer is still unset when the function is
    // dumped.
    ASSERT_EQ(luaL_loadstring(state.get(), "answer = 42"), LUA_OK);
    advCircularBuffer ring(64);
    ASSERT_TRUE(luaTools::DumpFunction(state.get(), ring));
    lua_pop(state.get(), 1);
    std::vector<unsigned char> dumped;
    ASSERT_TRUE(ring.GetBytes(dumped, 0, -1));
    // Copied into a string so that the tests below can pass any length of it and build altered
    // versions.
    const std::string compiled(dumped.begin(), dumped.end());
    const std::string text = "answer = 7";

    // Without the last argument DoBuffer refuses bytecode, and Lua's message names the binary
    // chunk. With it, text is refused instead, as the next call shows: the flag selects one form
    // and does not allow both.
    EXPECT_FALSE(luaTools::DoBuffer(state.get(), compiled.data(), compiled.size(), "c", &sink));
    EXPECT_TRUE(sink.Text(1).Contains("binary")) << sink.Text(1);
    EXPECT_FALSE(luaTools::DoBuffer(state.get(), text.data(), text.size(), "t", &sink, true));
    EXPECT_TRUE(luaTools::DoBuffer(state.get(), compiled.data(), compiled.size(), "c", &sink, true));
    EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "answer", 0), 42);
    EXPECT_TRUE(luaTools::DoBuffer(state.get(), text.data(), text.size(), "t", &sink));
    EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "answer", 0), 7);

    // Truncated or garbled precompiled bytes fail cleanly.
    for (size_t cut : {size_t(4), compiled.size() / 2, compiled.size() - 1})
    {
        // The three lengths leave Lua's four-byte signature alone, half of the dump, and all but
        // the last byte. Each must end in the syntax status instead of a read past the end.
        sink.Clear();
        EXPECT_FALSE(luaTools::DoBuffer(state.get(), compiled.data(), cut, "c", &sink, true));
        EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b03"));
    }
    // The first 12 bytes are kept so that the signature still matches and the loader goes on into
    // the altered bytes, rather than refusing the buffer at once.
    std::string garbled = compiled.substr(0, 12) + std::string(64, '\xff');
    EXPECT_FALSE(luaTools::DoBuffer(state.get(), garbled.data(), garbled.size(), "c", &sink, true));
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaToolsTest, ChunksLoadFromAndDumpToByteRings)
{
    State state(luaTools::NewState());
    // The ring is made with 4, yet it takes the 13 characters of the chunk and gives all of them
    // back to the loader.
    advCircularBuffer ring(4);
    ring.WriteChars("value = 6 * 7");
    ASSERT_EQ(lua_load(state.get(), luaTools::ReadCircularBuffer, &ring, "ring", "t"), LUA_OK);
    // The reader takes the bytes out of the ring. It has to be empty before the dump below, or the
    // binary load would find text in front of the signature.
    EXPECT_EQ(ring.GetCount(), 0);
    // A length without data is refused. lua_dump stops at any result other than 0, so -1 ends a
    // dump with an error.
    ASSERT_EQ(luaTools::WriteCircularBuffer(state.get(), nullptr, 3, &ring), -1);
    // The last argument strips the debug information. The chunk still runs and computes 42; only
    // names and lines for error messages are lost.
    ASSERT_EQ(lua_dump(state.get(), luaTools::WriteCircularBuffer, &ring, 1), 0);
    lua_pop(state.get(), 1);
    ASSERT_EQ(lua_load(state.get(), luaTools::ReadCircularBuffer, &ring, "ring", "b"), LUA_OK);
    ASSERT_EQ(lua_pcall(state.get(), 0, 0, 0), LUA_OK);
    EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "value", 0), 42);

    AssertCounter asserts;
    // With no ring the reader asserts and supplies nothing, and Lua compiles nothing as a valid
    // empty function. LUA_OK is therefore the right result here.
    EXPECT_EQ(lua_load(state.get(), luaTools::ReadCircularBuffer, nullptr, "none", "t"), LUA_OK); // empty chunk
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(luaTools::WriteCircularBuffer(state.get(), "x", 1, nullptr), -1);
    lua_settop(state.get(), 0);
}

TEST_F(LuaToolsTest, CallGlobalFunctionAndCompiledGlobals)
{
    State state(luaTools::NewState());
    wxArrayString lines;
    // The lines are joined into one chunk: each call adds one to n, and the second line returns
    // it. CallGlobalFunction drops that value, since the stack is empty afterwards.
    lines.Add("n = (n or 0) + 1");
    lines.Add("return n");
    ASSERT_TRUE(luaTools::SetGlobalChunkLines(state.get(), "Count", lines, &sink));
    EXPECT_TRUE(luaTools::IsGlobalFunction(state.get(), "Count"));
    // The default of -1 shows that n does not exist yet. The two calls below then take it to 1 and
    // to 2.
    EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "n", -1), -1); // compiled, not run
    EXPECT_TRUE(luaTools::CallGlobalFunction(state.get(), "Count", &sink));
    EXPECT_TRUE(luaTools::CallGlobalFunction(state.get(), "Count", &sink));
    EXPECT_EQ(luaTools::GetGlobalInt(state.get(), "n", -1), 2);
    EXPECT_EQ(lua_gettop(state.get()), 0);

    EXPECT_FALSE(luaTools::SetGlobalChunk(state.get(), "Broken", "return (", &sink));
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b03"));
    // The name of the global also serves as the chunk name, so a compile error tells which one was
    // at fault.
    EXPECT_TRUE(sink.Text(1).StartsWith("[string \"Broken\"]")) << sink.Text(1);
    AssertCounter asserts;
    // n exists but holds a number. This call and the empty name below raise one assert each, while
    // the compile error above raised none because it came before the counter.
    EXPECT_FALSE(luaTools::CallGlobalFunction(state.get(), "n", &sink));
    EXPECT_FALSE(luaTools::SetGlobalChunk(state.get(), "", "x = 1"));
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaToolsTest, CompiledChunksComeOnlyFromTheProgramsFolders)
{
    TempFolder allowed;
    TempFolder other;
    // The content is not bytecode and need not be: the function judges where an existing file
    // lies, not what it holds.
    allowed.Write("a.luac", "x");
    other.Write("b.luac", "x");
    // Refused until its folder has been added, which shows that the later acceptance comes from
    // AddCompiledFolder.
    EXPECT_FALSE(luaTools::IsCompiledPathAllowed(allowed.File("a.luac")));
    luaTools::AddCompiledFolder(allowed.path);
    EXPECT_TRUE(luaTools::IsCompiledPathAllowed(allowed.File("a.luac")));
    EXPECT_FALSE(luaTools::IsCompiledPathAllowed(other.File("b.luac")));
    // As text this path starts with the allowed folder, but the ".." leads into its neighbour. The
    // path has to be resolved before it is compared.
    EXPECT_FALSE(luaTools::IsCompiledPathAllowed(allowed.File("../" + wxFileName(other.path).GetFullName() + "/b.luac")));
    EXPECT_FALSE(luaTools::IsCompiledPathAllowed(allowed.File("missing.luac")));
    // The link lies in the allowed folder and its target outside; the target decides.
    ASSERT_EQ(symlink(other.File("b.luac").ToStdString().c_str(), allowed.File("link.luac").ToStdString().c_str()), 0);
    EXPECT_FALSE(luaTools::IsCompiledPathAllowed(allowed.File("link.luac")));
    EXPECT_FALSE(luaTools::IsCompiledPathAllowed("/etc/passwd"));

    // Folders are whole path components: a sibling whose name starts with
    // the folder's is another folder. The data folder's "tmp", where archives
    // from outside are unpacked, is not the program's.
    const wxString data = advTools::GetDataPath();
    struct Case
    {
        wxString folder;
        bool allowed;
    };
    // The row ending in "/tmpx" checks the excluded folder in the same way: only the whole
    // component "tmp" is left out, not names that start with it.
    const Case cases[] = {
        {allowed.path + "/sub", true}, {allowed.path + "2", false},  {allowed.path + "-x", false},
        {data, true},                  {data + "/sub", true},        {data + "/tmpx", true},
        {data + "2", false},           {data + "-x", false},         {data + "/tmp", false},
        {data + "/tmp/sub", false},
    };
    std::vector<wxString> made;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder.ToStdString());
        // Only folders made here are remembered, so the clean-up does not delete a data folder
        // that was there before the test.
        if (!wxFileName::DirExists(c.folder))
        {
            ASSERT_TRUE(wxFileName::Mkdir(c.folder, 0700, wxPATH_MKDIR_FULL));
            made.push_back(c.folder);
        }
        const wxString file = c.folder + "/chunk-test.luac";
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the path is checked.
        std::ofstream(file.ToStdString()) << "x";
        EXPECT_EQ(luaTools::IsCompiledPathAllowed(file), c.allowed);
        wxRemoveFile(file);
    }
    // Runs backwards because a parent comes before its children in the table: data + "/tmp/sub"
    // goes before data + "/tmp".
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        wxFileName::Rmdir(*it, wxPATH_RMDIR_RECURSIVE);
}

// ---------------------------------------------------------------- expressions

TEST_F(LuaToolsTest, ConditionsAreWrappedUnlessTheyReturn)
{
    State state(luaTools::NewState());
    luaTools::SetGlobalInt(state.get(), "a", 2);
    struct Case
    {
        const char* expression;
        bool compiles;
        bool result;
        bool isBool;
    };
    // LoadBool puts "return" in front unless the text already contains that word. The search does
    // not skip quoted text, so "x == 'return it'" is compiled as it stands and fails, a comparison
    // not being a statement. "return a" runs but yields the number 2, so both the result and
    // isBool are false.
    const Case cases[] = {
        {"a > 1", true, true, true},
        {"a > 5", true, false, true},
        {"return a > 1", true, true, true},
        {"local b = a * 2 return b == 4", true, true, true},
        {"return a", true, false, false},              // not a boolean
        {"x == 'return it'", false, false, false},     // plain text search: not wrapped
        {"a >", false, false, false},
        {"a.b.c", true, false, false},                 // run-time error
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        sink.Clear();
        AssertCounter asserts;
        ASSERT_EQ(luaTools::LoadBool(state.get(), c.expression, &sink), c.compiles);
        if (!c.compiles)
        {
            EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b03"));
            EXPECT_TRUE(sink.Text(1).StartsWith("[string \"EvalBool\"]")) << sink.Text(1);
            EXPECT_EQ(lua_gettop(state.get()), 0);
            continue;
        }
        // Starts as the opposite of the expected value, so the check passes only if CallBool sets
        // it.
        bool isBool = !c.isBool;
        EXPECT_EQ(luaTools::CallBool(state.get(), isBool, &sink), c.result);
        EXPECT_EQ(isBool, c.isBool);
        EXPECT_EQ(lua_gettop(state.get()), 1);
        lua_pop(state.get(), 1);
    }
}

TEST_F(LuaToolsTest, AConditionCompiledOnceIsCalledPerRow)
{
    State state(luaTools::NewState());
    // The compiled function reads the global row at each call, so changing the global is enough
    // and nothing is compiled again.
    ASSERT_TRUE(luaTools::LoadBool(state.get(), "row % 3 == 0 and row > 0"));
    int matches = 0;
    for (int row = 0; row < 30; ++row)
    {
        luaTools::SetGlobalInt(state.get(), "row", row);
        bool isBool = false;
        if (luaTools::CallBool(state.get(), isBool))
            ++matches;
        EXPECT_TRUE(isBool);
    }
    // From 0 to 29 there are ten multiples of 3; the second condition drops 0 and leaves 9.
    EXPECT_EQ(matches, 9);
    // After 30 calls only the function is on the stack, so the results do not pile up over a long
    // run of rows.
    EXPECT_EQ(lua_gettop(state.get()), 1);

    AssertCounter asserts;
    // Covers the function with a number. CallBool looks only at the top, so it must assert and
    // answer false instead of calling what lies beneath.
    lua_pushinteger(state.get(), 5);
    bool isBool = true;
    EXPECT_FALSE(luaTools::CallBool(state.get(), isBool)); // no function on top
    EXPECT_FALSE(isBool);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(LuaToolsTest, ValueExpressions)
{
    State state(luaTools::NewState());
    // Scripts hold text in the local 8-bit form. The row that appends byte 128 to this name must
    // therefore come back with a euro sign after it.
    luaTools::SetGlobalString(state.get(), "name", L"\u00e9t\u00e9");
    struct Case
    {
        const char* expression;
        bool force;
        bool ok;
        wxString text;
    };
    // "3 / 1" gives "3.0" because the division operator of Lua always yields a float. Tables and
    // nil have no text form here, so they fail with an empty result just as the run-time error
    // does.
    const Case cases[] = {
        {"1 + 2", false, true, "3"},
        {"2.5", false, true, "2.5"},
        {"3 / 1", false, true, "3.0"},
        {"name .. '\\128'", false, true, L"\u00e9t\u00e9\u20ac"},
        {"return 'x' .. 'y'", false, true, "xy"},
        {"return 5", true, false, ""}, // "return return 5" does not compile
        {"{}", false, false, ""},
        {"nil", false, false, ""},
        {"error('no')", false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        bool ok = !c.ok;
        EXPECT_EQ(luaTools::EvalString(state.get(), c.expression, ok, c.force, &sink), c.text);
        EXPECT_EQ(ok, c.ok);
        // EvalString cleans up after itself, in contrast to LoadBool and CallBool, which keep the
        // function for further calls.
        EXPECT_EQ(lua_gettop(state.get()), 0);
    }
}

// ---------------------------------------------------------------- globals

TEST_F(LuaToolsTest, GlobalReaders)
{
    State state(luaTools::NewState());
    // big is 2^32 + 5, too large for a 32-bit int.
    ASSERT_TRUE(luaTools::DoString(state.get(), "f = 2.9; g = -2.9; i = 12; big = 0x100000005; s = '7'; "
                                                "w = 'abc'; t = {}; b = true; flt = 2.5"));
    struct IntCase
    {
        const char* name;
        int expected;
        int asserts;
    };
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. For big only the low 32
    // bits remain, which is 5. The text '7' converts. A missing global quietly gives the default,
    // while a value of the wrong type gives the default and one assert.
    for (const IntCase& c : {IntCase{"f", 2, 0}, IntCase{"g", -2, 0}, IntCase{"i", 12, 0}, IntCase{"big", 5, 0},
                             IntCase{"s", 7, 0}, IntCase{"missing", -9, 0}, IntCase{"t", -9, 1},
                             IntCase{"w", -9, 1}})
    {
        SCOPED_TRACE(c.name);
        AssertCounter asserts;
        EXPECT_EQ(luaTools::GetGlobalInt(state.get(), c.name, -9), c.expected);
        EXPECT_EQ(asserts.Count(), c.asserts);
    }
    EXPECT_EQ(luaTools::GetGlobalString(state.get(), "i", "d"), "12");
    EXPECT_EQ(luaTools::GetGlobalString(state.get(), "flt", "d"), "2.5");
    EXPECT_EQ(luaTools::GetGlobalString(state.get(), "missing", "d"), "d");
    EXPECT_TRUE(luaTools::GetGlobalBool(state.get(), "b", false));
    EXPECT_TRUE(luaTools::GetGlobalBool(state.get(), "missing", true));
    AssertCounter asserts;
    // Lua would treat 12 as true, but the reader accepts only a real boolean and falls back to the
    // default. This and the table read as text make up the two asserts.
    EXPECT_FALSE(luaTools::GetGlobalBool(state.get(), "i", false));
    EXPECT_EQ(luaTools::GetGlobalString(state.get(), "t", "d"), "d");
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_TRUE(luaTools::IsGlobalTable(state.get(), "t"));
    EXPECT_FALSE(luaTools::IsGlobalFunction(state.get(), "t"));
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaToolsTest, GlobalSettersRefuseAMissingStateOrName)
{
    State state(luaTools::NewState());
    AssertCounter asserts;
    EXPECT_FALSE(luaTools::SetGlobalInt(nullptr, "x", 1));
    EXPECT_FALSE(luaTools::SetGlobalString(state.get(), "", "x"));
    EXPECT_FALSE(luaTools::SetGlobalFunction(state.get(), "f", nullptr));
    EXPECT_FALSE(luaTools::SetGlobalSqlBase(state.get(), "b", nullptr));
    // One assert for each of the four refusals: no state, no name, no function, no base.
    EXPECT_EQ(asserts.Count(), 4);
    EXPECT_TRUE(luaTools::SetGlobalNumber(state.get(), "x", 1.5));
    EXPECT_TRUE(luaTools::SetGlobalBool(state.get(), "y", true));
    EXPECT_TRUE(luaTools::SetGlobalFunction(state.get(), "Twice", Twice));
    EXPECT_TRUE(luaTools::DoString(state.get(), "assert(x == 1.5 and y == true and Twice(2) == 4)"));
    EXPECT_TRUE(luaTools::SetGlobalNil(state.get(), "x"));
    EXPECT_TRUE(luaTools::DoString(state.get(), "assert(x == nil)"));
    EXPECT_EQ(lua_gettop(state.get()), 0);
}

TEST_F(LuaToolsTest, PushGlobalTableItem)
{
    State state(luaTools::NewState());
    ASSERT_TRUE(luaTools::DoString(state.get(), "list = {{n = 1}, {n = 2}, 'three'}; scalar = 5"));
    ASSERT_TRUE(luaTools::PushGlobalTableItem(state.get(), "list", 2));
    lua_getfield(state.get(), -1, "n");
    EXPECT_EQ(lua_tointeger(state.get(), -1), 2);
    lua_settop(state.get(), 0);

    AssertCounter asserts;
    // Position 0 stands for the last item, here the text 'three'. The answer is false because it
    // is not a table, yet the item stays on the stack and the caller has to remove it. When the
    // global itself is no table, as with scalar below, nothing is left.
    EXPECT_FALSE(luaTools::PushGlobalTableItem(state.get(), "list", 0)); // last: a text
    EXPECT_EQ(lua_gettop(state.get()), 1);
    lua_settop(state.get(), 0);
    EXPECT_FALSE(luaTools::PushGlobalTableItem(state.get(), "scalar", 1));
    EXPECT_EQ(lua_gettop(state.get()), 0);
    EXPECT_TRUE(luaTools::PushGlobalTable(state.get(), "list"));
    EXPECT_FALSE(luaTools::PushGlobalTable(state.get(), "scalar"));
    // PushGlobalTable leaves the value on the stack even when it answers false, so both calls
    // count.
    EXPECT_EQ(lua_gettop(state.get()), 2);
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaToolsTest, EnvironmentRecordsAreCachedPerName)
{
    lua_State* state = luaTools::NewState();
    ASSERT_TRUE(luaTools::DoString(state, "env = {a = 1}"));
    luaTable* first = luaTools::GetEnvTable(state, "env", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(luaTools::GetEnvTable(state, "env", false), first);
    EXPECT_EQ(first->GetInt("a"), 1);
    // Written through the record and read by a script in the next line: the record works on the
    // live Lua table, not on a copy.
    first->SetInt("b", 2);
    EXPECT_TRUE(luaTools::DoString(state, "assert(env.b == 2)"));

    AssertCounter asserts;
    // The last argument decides what happens to a missing name: false gives null and an assert,
    // true makes the global table.
    EXPECT_EQ(luaTools::GetEnvTable(state, "missing", false), nullptr);
    EXPECT_EQ(asserts.Count(), 1);
    luaTable* created = luaTools::GetEnvTable(state, "made", true);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(luaTools::IsGlobalTable(state, "made"));

    ASSERT_TRUE(luaTools::NewEnvTable(state, "env"));
    // The record is asked for again after NewEnvTable instead of using the earlier pointer. The
    // new one must see the replaced table, in which a is gone.
    luaTable* renewed = luaTools::GetEnvTable(state, "env", false);
    ASSERT_NE(renewed, nullptr);
    EXPECT_TRUE(renewed->IsNil("a"));
    EXPECT_TRUE(luaTools::DoString(state, "assert(env.a == nil)"));
    EXPECT_EQ(lua_gettop(state), 0);
    luaTools::CloseState(state); // frees the cached records (checked by the sanitizer)
}

// ---------------------------------------------------------------- reporting

TEST_F(LuaToolsTest, ReportErrorWritesTheStatusLineThenTheMessageLines)
{
    State state(luaL_newstate());
    // The tab, the spaces at the end and the last newline must all disappear: the report has two
    // message lines and no empty third.
    lua_pushstring(state.get(), "chunk:1: first\n\tsecond  \n");
    EXPECT_TRUE(luaTools::ReportError(state.get(), 3, &sink));
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b03"));
    EXPECT_EQ(sink.Text(1), "chunk:1: first");
    EXPECT_EQ(sink.Text(2), "second");
    EXPECT_EQ(lua_gettop(state.get()), 1); // not popped

    sink.Clear();
    lua_settop(state.get(), 0);
    lua_newtable(state.get());
    // A table is no message, so the answer is false, but the status line is still written.
    EXPECT_FALSE(luaTools::ReportError(state.get(), 0, &sink));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b00"));

    for (const auto& [status, line] : {std::pair{LUA_ERRRUN, "ERROR : LUA_ERRRUN"},
                                       std::pair{LUA_ERRMEM, "ERROR : LUA_ERRMEM"},
                                       std::pair{LUA_ERRERR, "ERROR : LUA_ERRERR"}})
    {
        sink.Clear();
        // Without a state there is no message to read; the status line alone can still be
        // produced.
        luaTools::ReportError(nullptr, status, &sink);
        EXPECT_EQ(sink.Text(0), line);
    }
}

TEST_F(LuaToolsTest, WithoutASinkReportsGoToTheMainSink)
{
    app.mainSink = &sink;
    State state(luaTools::NewState());
    EXPECT_FALSE(luaTools::DoString(state.get(), "error('to main')"));
    ASSERT_GE(sink.lines.size(), 3u);
    EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
    // Checked from the end, since Lua puts the chunk name and line in front of the text.
    EXPECT_TRUE(sink.Text(1).EndsWith("to main"));
    EXPECT_EQ(sink.Text(2), "stack traceback:");

    sink.Clear();
    EXPECT_TRUE(luaTools::DoString(state.get(), "Trace('hello')", "t"));
    ASSERT_EQ(sink.lines.size(), 1u);
    // The traced text is followed by the chunk name and, in brackets, the line of the call.
    EXPECT_EQ(sink.Text(0), "script: hello -- at [string \"t\"](1)");

    sink.Clear();
    lua_pushstring(state.get(), "fatal");
    // Called directly rather than through lua_atpanic: after a real unprotected error Lua aborts
    // the program once the panic function returns. It only reads the message, so the stack is
    // cleared by hand below.
    luaTools::Panic(state.get());
    EXPECT_EQ(sink.Text(0), "Panic : Error: fatal");
    lua_settop(state.get(), 0);
}

TEST_F(LuaToolsTest, TheDebugHookWritesTheCallStack)
{
    app.mainSink = &sink;
    State state(luaTools::NewState(1000, true));
    EXPECT_TRUE(luaTools::DoString(state.get(), "function Named() end\nNamed()", "hooked"));
    bool named = false;
    // The hook reports several kinds of events, so the place of the wanted line is not fixed. Any
    // line showing Named at level 0, in the chunk "hooked", is enough.
    for (const auto& [text, type] : sink.lines)
        named = named || (text.StartsWith("0 global Named") && text.EndsWith("[string \"hooked\"]"));
    EXPECT_TRUE(named);
}

TEST_F(LuaToolsTest, MessageHandles)
{
    State state(luaL_newstate());
    luaTools::PushMessage(state.get(), &sink);
    EXPECT_EQ(luaTools::CheckMessage(state.get(), -1), &sink);
    // The handle is of its own kind: asked for as another sort of object it gives null. An index
    // above the top and a plain number give null too, without raising a Lua error.
    EXPECT_EQ(luaTools::CheckObj(state.get(), -1), nullptr);
    EXPECT_EQ(luaTools::CheckMessage(state.get(), 5), nullptr);
    lua_pushinteger(state.get(), 1);
    EXPECT_EQ(luaTools::CheckMessage(state.get(), -1), nullptr);
}

// ---------------------------------------------------------------- cell references

TEST_F(LuaToolsTest, CellReferencesBecomeGetCellCalls)
{
    // The variable is the object on which GetCell is called, and the suffix is added to the method
    // name, so "Int" turns it into GetCellInt.
    struct Case
    {
        const char* expression;
        const char* variable;
        const char* suffix;
        const char* expected;
    };
    // A bare column is read at the current row. One with a table goes through base:GetTable and
    // takes its row from the square brackets, or 0 without them; braces select GetCellPrimary with
    // the key instead. What follows a comma is copied with its spaces, and f(1, 2) shows that
    // inner parentheses are matched. An unclosed reference yields an unclosed call, so the result
    // will not compile as Lua.
    const Case cases[] = {
        {"$(Nom)", "body", "", "body:GetCell('Nom', row)"},
        {"max($(A), $(B,1))", "self", "", "max(self:GetCell('A', row), self:GetCell('B', row,1))"},
        {"$(T[3].C) + $(T{id}.C)", "self", "", "base:GetTable('T'):GetCell('C',3) + base:GetTable('T'):GetCellPrimary('C',id)"},
        {"$(Epreuve.Code)", "body", "", "base:GetTable('Epreuve'):GetCell('Code',0)"},
        {"$(Epreuve[2].Code)", "body", "", "base:GetTable('Epreuve'):GetCell('Code',2)"},
        {"$(Epreuve{key}.Code)", "body", "", "base:GetTable('Epreuve'):GetCellPrimary('Code',key)"},
        {"$(Tps) > 0", "self", "Int", "self:GetCellInt('Tps', row) > 0"},
        {"$(A, f(1, 2)) == 3", "self", "", "self:GetCell('A', row, f(1, 2)) == 3"},
        {"$(Open", "self", "", "self:GetCell('Open', row"},
        {"no reference", "self", "", "no reference"},
    };
    for (const Case& c : cases)
    {
        // The function rewrites its argument in place, so each case works on its own copy.
        wxString text = c.expression;
        luaTools::ExpandCellReferences(text, c.variable, c.suffix);
        EXPECT_EQ(text, c.expected) << c.expression;
    }
}

// A Lua state whose small objects live in a block pool, installed after the
// state was made: tables, texts growing and shrinking, arrays resized,
// userdata, collections, and the blocks made before the pool freed by the
// allocator that made them; the state closes before the pool goes.
TEST(LuaBlockPoolTest, AStateRunsOnThePoolFromItsCreationToItsClose)
{
    luaBlockPool pool;
    lua_State* L = luaTools::NewState(0, false);
    ASSERT_NE(L, nullptr);
    pool.Install(L);
    // Small tables and texts fill the pool, and the 300 growing texts resize one array while
    // spanning many lengths. Removing 250 of them and every odd node frees blocks in between
    // before the collection. The sum then rereads the surviving nodes, so a block handed out twice
    // or lost would change the result.
    const char* script = R"(
        local nodes = {}
        for i = 1, 20000 do
            nodes[i] = { line = i, content = "FRA" .. i, children = { code = { { content = tostring(i) } } } }
        end
        local grown = {}
        for i = 1, 300 do grown[#grown + 1] = string.rep("x", i) end
        for i = 1, 250 do table.remove(grown) end
        local text = table.concat(grown, ",")
        local files = {}
        for i = 1, 20 do files[i] = io.tmpfile() files[i]:write(text) end
        for i = 1, 20 do files[i]:close() end
        for i = 1, 20000, 2 do nodes[i] = nil end
        collectgarbage("collect")
        local sum = 0
        for i = 2, 20000, 2 do sum = sum + nodes[i].children.code[1].content + 0 end
        return sum, #text, #grown
    )";
    ASSERT_EQ(luaL_dostring(L, script), LUA_OK) << lua_tostring(L, -1);
    // The even numbers from 2 to 20000 add up to 10000 * 10001 = 100010000. The three results lie
    // on the stack in the order of the return statement.
    EXPECT_EQ(lua_tointeger(L, -3), 100010000);
    // The texts of lengths 1 to 50 remain: 1275 characters, and 49 commas between them.
    EXPECT_EQ(lua_tointeger(L, -2), 1275 + 49);
    EXPECT_EQ(lua_tointeger(L, -1), 50);
    // Shows that the pool really served the script; the results above would be the same if the
    // state had gone on with its first allocator.
    EXPECT_GT(pool.GetChunkBytes(), 0u);
    // Closing gives the remaining blocks back through the pool, so it has to come before the pool
    // is destroyed at the end of the scope.
    luaTools::CloseState(L);
}
