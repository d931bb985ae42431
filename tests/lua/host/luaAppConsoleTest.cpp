// The console host: script instances found by state or id, script files run
// through their main function, compiled chunks, expressions, error reports
// and the closing function.
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filename.h>

#include "advMessage.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "luaTools.h"
#include "luaToolsTestSupport.h"
#include "testSupport.h"

namespace
{
// The counter stands outside main, so it rises each time the file's top level runs in the same
// state. '\\128' reaches Lua as the escape \128, a single byte that the tests expect back as the
// euro sign.
const char* kSumScript = "calls = (calls or 0) + 1\n"
                         "function main(args)\n"
                         "  args.a = 100 -- the caller's record is not touched\n"
                         "  return {sum = args.x + args.y, name = args.name .. '\\128', calls = calls}\n"
                         "end\n";

// The tests build their own consoles on this one sink. As a fixture member it outlives the
// consoles local to a test body, and it collects the lines of all of them, so tests with several
// cases clear it in between. In an error report Text(0) is the status and Text(1) the error text,
// which is why Text(1) is printed when a call fails unexpectedly.
class LuaAppConsoleTest : public ::testing::Test
{
protected:
    RecordingSink sink;
};
} // namespace

// ---------------------------------------------------------------- registry

TEST_F(LuaAppConsoleTest, InstancesAreNumberedAndFoundByStateOrId)
{
    auto first = std::make_unique<TestConsole>(&sink);
    auto second = std::make_unique<TestConsole>(&sink);
    EXPECT_EQ(second->GetId(), first->GetId() + 1);
    EXPECT_EQ(luaAppConsole::FindById(first->GetId()), first.get());
    EXPECT_EQ(luaAppConsole::FindByState(second->GetState()), second.get());

    lua_State* old = first->GetState();
    const int id = first->GetId();
    // The instance keeps its id while its state is replaced, and the lookup by state has to follow
    // to the new pointer.
    ASSERT_TRUE(first->NewState());
    EXPECT_EQ(first->GetId(), id);
    EXPECT_EQ(luaAppConsole::FindByState(first->GetState()), first.get());
    // The new state may be allocated at the address of the closed one. The old pointer then
    // rightly finds the instance, so the check for null makes sense only when the two differ.
    if (old != first->GetState())
    {
        EXPECT_EQ(luaAppConsole::FindByState(old), nullptr);
    }

    // A coroutine of the state leads to its instance.
    lua_State* thread = lua_newthread(first->GetState());
    EXPECT_EQ(luaAppConsole::FindByState(thread), first.get());
    // lua_newthread left the thread on the stack, which protected it from garbage collection
    // during the lookup. Popping it gives up that protection, so it must come last.
    lua_pop(first->GetState(), 1);

    // This ends the lookups only: the object still has its id and its state, and the unique_ptr
    // still deletes it.
    luaAppConsole::Unregister(second.get());
    EXPECT_EQ(luaAppConsole::FindById(second->GetId()), nullptr);
    EXPECT_EQ(luaAppConsole::FindByState(second->GetState()), nullptr);
}

TEST_F(LuaAppConsoleTest, DefaultCreationBuildsTheStateAtOnce)
{
    // wxWidgets creates the object from its class name through the default constructor, so no
    // later setup call can have built the state or set the hook count checked below.
    std::unique_ptr<wxObject> object(wxCreateDynamicObject("luaAppConsole"));
    auto console = dynamic_cast<luaAppConsole*>(object.get());
    ASSERT_NE(console, nullptr);
    EXPECT_NE(console->GetState(), nullptr);
    EXPECT_EQ(lua_gethookcount(console->GetState()), 10);
    EXPECT_EQ(wxString(console->GetClassInfo()->GetBaseClassName1()), "wxObject");
}

TEST_F(LuaAppConsoleTest, ConsoleStatesHaveTheConstantTablesAndNoWindows)
{
    TestConsole console(&sink);
    // The checks run inside Lua: a failed assert is a script error, which makes DoString return
    // false and puts lines into the sink.
    EXPECT_TRUE(console.DoString("assert(wnd == nil and menu == nil and device == nil)\n"
                                 "assert(sqlType.CHRONO == 7 and sqlType.NODE == 16)\n"
                                 "assert(chrono.KO == -1 and chrono.OK == 1)\n"
                                 "assert(xmlType.COMMENT_NODE == 8 and type(Trace) == 'function')"));
    EXPECT_TRUE(sink.lines.empty()) << sink.Text(1);
}

TEST_F(LuaAppConsoleTest, CloseRunsOnCloseOnceAndDeleteAllClosesEveryInstance)
{
    TempFolder folder;
    // The file is opened for appending, so a second run of OnClose would show as 'closed;closed;'
    // and not be overwritten unseen.
    const std::string closing = "function app.OnClose() local f = io.open(OUT, 'a') f:write('closed;') f:close() end";
    {
        TestConsole console(&sink);
        console.DoString("app = app or {}");
        console.SetGlobalString("OUT", folder.File("once.txt"));
        console.DoString(closing);
        EXPECT_TRUE(console.Close());
        EXPECT_FALSE(console.Close());
        EXPECT_EQ(console.GetState(), nullptr);
    }
    // Read after the scope has ended, so the check also covers the destructor: it must not run
    // OnClose again after an explicit Close.
    EXPECT_EQ(folder.Read("once.txt"), "closed;");

    // OnClose failing is reported and the close goes on.
    auto failing = new TestConsole(&sink);
    failing->DoString("app = app or {} function app.OnClose() error('late') end");
    auto closingOne = new TestConsole(&sink);
    closingOne->DoString("app = app or {}");
    closingOne->SetGlobalString("OUT", folder.File("all.txt"));
    closingOne->DoString(closing);
    // Kept in a local, since closingOne points to a deleted object after DeleteAll.
    const int closingId = closingOne->GetId();
    auto detached = std::make_unique<TestConsole>(&sink);
    // Taken out of the registry so that DeleteAll passes it by and the unique_ptr stays its only
    // owner.
    luaAppConsole::Unregister(detached.get());

    luaAppConsole::DeleteAll(); // deletes both registered consoles
    EXPECT_EQ(folder.Read("all.txt"), "closed;");
    EXPECT_EQ(luaAppConsole::FindById(closingId), nullptr);
    EXPECT_NE(detached->GetState(), nullptr); // its owner deletes it
}

// ---------------------------------------------------------------- running files

TEST_F(LuaAppConsoleTest, RunFileCallsMainWithACopyOfTheArguments)
{
    TempFolder folder;
    const wxString script = folder.Write("sum.lua", kSumScript);
    TestConsole console(&sink);
    luaTable args;
    // The script adds 2 + 3 = 5 and appends one byte to the name. It also sets args.a to 100 in
    // its copy, so the 1 given here must still be there after the run.
    args.SetInt("x", 2).SetInt("y", 3).SetString("name", L"\u00e9t\u00e9").SetInt("a", 1);
    luaTable reply;
    ASSERT_TRUE(console.RunFile(script, &args, 0, &reply)) << sink.Text(1);
    EXPECT_EQ(reply.GetInt("sum"), 5);
    EXPECT_EQ(reply.GetString("name"), wxString(L"\u00e9t\u00e9\u20ac"));
    EXPECT_EQ(args.GetInt("a"), 1);
    EXPECT_EQ(lua_gettop(console.GetState()), 0);

    // Without a reply record the results are dropped; the script runs again.
    ASSERT_TRUE(console.RunFile(script, &args));
    // Both runs share one state: the first set the global from nil to 1, the second raised it to
    // 2.
    EXPECT_EQ(console.GetGlobalInt("calls", 0), 2);
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(LuaAppConsoleTest, RunFileReadsTheScriptInItsEncoding)
{
    TempFolder folder;
    // The same text twice, in single bytes and in UTF-8. A hex escape in C++ takes in every hex
    // digit that follows it, so each of these ends at another backslash, a space or a quote; a
    // letter from a to f right after one would change the byte.
    const wxString local = folder.Write("local.lua", "function main(a) word = 'caf\xE9 \x80' .. a.tail return {} end");
    const wxString utf8 = folder.Write("utf8.lua", "function main(a) word = 'caf\xC3\xA9 \xE2\x82\xAC' .. a.tail return {} end");
    TestConsole console(&sink);
    luaTable args;
    args.SetString("tail", L"\u00e9");
    // The single-byte file must read the same with 0 and with 33, the UTF-8 file with 43.
    for (const auto& [path, encoding] : {std::pair{local, 0}, std::pair{local, 33}, std::pair{utf8, 43}})
    {
        // Without this, the text of the previous round could satisfy the check even if the script
        // had set nothing.
        console.SetGlobalNil("word");
        ASSERT_TRUE(console.RunFile(path, &args, encoding)) << sink.Text(1);
        // The last letter comes from the argument record and the rest from the script file, so
        // both must have reached Lua in the same encoding to give one readable text.
        EXPECT_EQ(console.GetGlobalString("word", ""), wxString(L"caf\u00e9 \u20ac\u00e9"));
    }
    // A script writes its texts in the local 8-bit form.
    console.SetGlobalString("OUT", folder.File("out.txt"));
    ASSERT_TRUE(console.DoString("local f = io.open(OUT, 'wb') f:write(word) f:close()"));
    // 'word' was left by the last round, which read the UTF-8 script. The file still has one byte
    // per character, so the text was converted when the script was loaded and not when it was
    // written.
    EXPECT_EQ(folder.Read("out.txt"), "caf\xE9 \x80\xE9");
}

TEST_F(LuaAppConsoleTest, RunFileFailuresGiveThePartLines)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        const char* script;
        wxString status;
        bool mainCalled;
    };
    // Number 3 marks text that does not compile, 0 a script that runs but defines no main. In
    // 'toplevel' main is already defined when the error comes, and called must stay false: main is
    // not tried after a failed top level.
    const Case cases[] = {
        {"syntax", "function main( return end", L"ERROR n\u00b03", false},
        {"nomain", "x = 1", L"ERROR n\u00b00", false},
        {"toplevel", "function main() called = true end error('top failed')", "ERROR : LUA_ERRRUN", false},
        {"inmain", "function main() called = true error('main failed') end", "ERROR : LUA_ERRRUN", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.Clear();
        TestConsole console(&sink);
        EXPECT_FALSE(console.RunFile(folder.Write(c.name, c.script)));
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_EQ(sink.Text(0), c.status);
        if (wxString(c.name) == "nomain")
            EXPECT_EQ(sink.lines.size(), 1u);
        else
        {
            // The chunk is named after the method and not after the script file, so the message
            // does not tell which file failed. The scripts here have a single line, hence the 1.
            EXPECT_TRUE(sink.Text(1).StartsWith("[string \"luaAppConsole::RunFile\"]:1:")) << sink.Text(1);
            // A run-time error carries the call stack; a syntax error has none.
            if (wxString(c.name) == "syntax")
                EXPECT_EQ(sink.lines.size(), 2u);
            else
                EXPECT_EQ(sink.Text(2), "stack traceback:");
        }
        // The default false stands for a global that was never set, as in the cases where main did
        // not run.
        EXPECT_EQ(console.GetGlobalBool("called", false), c.mainCalled);
        EXPECT_EQ(lua_gettop(console.GetState()), 0);
    }
    AssertCounter asserts;
    TestConsole console(&sink);
    EXPECT_FALSE(console.RunFile(folder.File("missing.lua")));
    EXPECT_GE(asserts.Count(), 1);
}

// ---------------------------------------------------------------- compiled chunks

TEST_F(LuaAppConsoleTest, CompiledMainRunsAndOnlyCompiledCodeIsAccepted)
{
    TempFolder folder;
    // RunCompiled accepts files from folders made known here; without this call the good file
    // would be refused like the one in the outside folder below.
    luaTools::AddCompiledFolder(folder.path);
    const wxString script = folder.Write("sum.lua", kSumScript);
    const wxString compiled = folder.File("sum.luac");
    {
        // Compiled in a console of its own, so that the console running the file has no main yet
        // and must get it from the compiled code.
        TestConsole compiler(&sink);
        ASSERT_TRUE(compiler.Compile(script, compiled)) << sink.Text(1);
    }
    const std::string bytes = folder.Read("sum.luac");
    // Precompiled Lua code starts with the escape character and 'Lua'.
    ASSERT_EQ(bytes.substr(0, 4), "\x1bLua");

    TestConsole console(&sink);
    luaTable args;
    args.SetInt("x", 20).SetInt("y", 22).SetString("name", "n");
    luaTable reply;
    ASSERT_TRUE(console.RunCompiled(compiled, &args, &reply)) << sink.Text(1);
    EXPECT_EQ(reply.GetInt("sum"), 42);
    EXPECT_EQ(lua_gettop(console.GetState()), 0);

    struct Bad
    {
        const char* name;
        std::string content;
    };
    // From plain source, through a file cut in half and real or bare beginnings followed by
    // filler, to an empty file: each has to end in an ordinary load error with a clean stack.
    const Bad bad[] = {
        {"source.luac", kSumScript},
        {"truncated.luac", bytes.substr(0, bytes.size() / 2)},
        {"header.luac", bytes.substr(0, 12) + std::string(40, '\x7f')},
        {"noise.luac", std::string("\x1bLua") + std::string(200, '\x03')},
        {"empty.luac", ""},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.name);
        sink.Clear();
        // Written into the accepted folder, so it is the content that gets these files rejected
        // and not their place.
        EXPECT_FALSE(console.RunCompiled(folder.Write(b.name, b.content), &args));
        EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b03"));
        EXPECT_EQ(lua_gettop(console.GetState()), 0);
    }

    // A compiled file outside the program's folders is refused before reading.
    TempFolder outside;
    // The same bytes that ran above, so the refusal can come only from the folder. It is reported
    // as one error line with the path, without the status line of a load error.
    const wxString foreign = outside.Write("sum.luac", bytes);
    sink.Clear();
    EXPECT_FALSE(console.RunCompiled(foreign, &args));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    EXPECT_TRUE(sink.Text(0).Contains(foreign));
}

TEST_F(LuaAppConsoleTest, CompileNeedsAMain)
{
    TempFolder folder;
    TestConsole console(&sink);
    EXPECT_FALSE(console.Compile(folder.Write("x.lua", "x = 1"), folder.File("x.luac")));
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b00"));
    // A failed compile must not leave an output file that could later be taken for a good one.
    EXPECT_FALSE(wxFileName::FileExists(folder.File("x.luac")));
}

// ---------------------------------------------------------------- expressions

TEST_F(LuaAppConsoleTest, BooleanExpressionsCompiledOnceCalledPerRow)
{
    TestConsole console(&sink);
    // LoadBool leaves the compiled function on the stack and CallBool reuses it, so x can change
    // between calls without a new compile. The function belongs to the caller, who pops it after
    // the last call.
    ASSERT_TRUE(console.LoadBool("x > 3"));
    int matches = 0;
    for (int x = 0; x < 10; ++x)
    {
        console.SetGlobalInt("x", x);
        bool ok = false;
        matches += console.CallBool(ok) ? 1 : 0;
        EXPECT_TRUE(ok);
    }
    // x = 4 to 9 match. ok is separate from the result: it says that the call worked, also for the
    // rows that give false.
    EXPECT_EQ(matches, 6);
    EXPECT_EQ(lua_gettop(console.GetState()), 1);
    lua_pop(console.GetState(), 1);

    bool ok = false;
    // x is still 9 from the loop, and the text brings its own return, so none is put in front.
    EXPECT_TRUE(console.EvalBool("return x > 3", ok));
    EXPECT_TRUE(ok);
    // The search for the word return does not skip quoted text. It finds the one in the string and
    // adds none, and a bare comparison is not a Lua statement.
    EXPECT_FALSE(console.EvalBool("x == 'return x'", ok)); // not wrapped: does not compile
    EXPECT_FALSE(ok);
    EXPECT_EQ(sink.Text(0), wxString(L"ERROR n\u00b03"));
    EXPECT_EQ(lua_gettop(console.GetState()), 0);
}

TEST_F(LuaAppConsoleTest, NumberIntegerAndTextResults)
{
    TestConsole console(&sink);
    struct Case
    {
        const char* expression;
        bool numberOk;
        double number;
        bool integerOk;
        long integer;
    };
    // Numeric strings count as numbers, but '7.0' is no integer although its value is whole. The
    // last value is 2^32 + 3 = 4294967299: as a number it is exact, as an integer it comes back as
    // 3, its low 32 bits, with ok still true.
    const Case cases[] = {
        {"2.5", true, 2.5, false, 0},     {"'2.5'", true, 2.5, false, 0}, {"7", true, 7, true, 7},
        {"'7'", true, 7, true, 7},        {"7.0", true, 7, false, 0},     {"'abc'", false, 0, false, 0},
        {"{}", false, 0, false, 0},       {"nil", false, 0, false, 0},    {"0x100000003", true, 4294967299.0, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        // Starts as the opposite of what is expected, so a call that never writes ok fails the
        // test.
        bool ok = !c.numberOk;
        EXPECT_DOUBLE_EQ(console.EvalNumber(c.expression, ok), c.number);
        EXPECT_EQ(ok, c.numberOk);
        ok = !c.integerOk;
        EXPECT_EQ(console.EvalInteger(c.expression, ok), c.integer);
        EXPECT_EQ(ok, c.integerOk);
        EXPECT_EQ(lua_gettop(console.GetState()), 0);
    }
    bool ok = false;
    EXPECT_EQ(console.EvalString("'a' .. 1", ok), "a1");
    EXPECT_TRUE(ok);
    // A failed evaluation returns the empty text, or 0 for a number, so ok alone tells it from a
    // real result of that value.
    EXPECT_EQ(console.EvalString("return return", ok), "");
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(console.EvalNumber("1 +", ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lua_gettop(console.GetState()), 0);
}

TEST_F(LuaAppConsoleTest, NeedsReturn)
{
    struct Case
    {
        const char* text;
        bool needs;
    };
    // Return counts only as a whole word: a letter or digit right before it makes it part of a
    // name, an opening bracket does not. A return anywhere in the text is enough, as in the if
    // statement.
    for (const Case& c : {Case{"x + 1", true}, Case{"return x", false}, Case{"if a then return x end", false},
                          Case{"noreturn x", true}, Case{"x9return y", true}, Case{"(return x)", false}})
        EXPECT_EQ(luaAppConsole::NeedsReturn(c.text), c.needs) << c.text;
}

TEST_F(LuaAppConsoleTest, PCallReportsWithTracebackAndRestoresTheStack)
{
    TestConsole console(&sink);
    lua_State* state = console.GetState();
    ASSERT_TRUE(console.DoString("function Fail(x) error('failed with ' .. x) end function Add(a, b) return a + b end"));
    // Lies below the function and its arguments; PCall must consume those and leave this value
    // alone.
    lua_pushinteger(state, 99); // the caller's
    lua_getglobal(state, "Add");
    lua_pushinteger(state, 1);
    lua_pushinteger(state, 2);
    ASSERT_TRUE(console.PCall(2, 1));
    // The 99 and the one result: function and arguments are gone.
    EXPECT_EQ(lua_gettop(state), 2);
    EXPECT_EQ(lua_tointeger(state, -1), 3);
    lua_pop(state, 1);

    lua_getglobal(state, "Fail");
    lua_pushstring(state, "x");
    EXPECT_FALSE(console.PCall(1, 0));
    EXPECT_EQ(console.GetErrorCount(), 1);
    // A failed call removes the function and its argument too and pushes nothing in their place,
    // so only the 99 is left.
    EXPECT_EQ(lua_gettop(state), 1);
    EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
    EXPECT_TRUE(sink.Has("failed with x"));
    EXPECT_TRUE(sink.Has("stack traceback:"));

    lua_pushinteger(state, 5); // not a function: nothing is called
    EXPECT_FALSE(console.PCall(0, 0));
    // Unlike after a failed call, the value stays on the stack above the 99, and the caller has to
    // remove it.
    EXPECT_EQ(lua_gettop(state), 2);
}

// Every way the program calls script code reports an error with the same
// lines: the status, the error text, then the call stack.
TEST_F(LuaAppConsoleTest, EveryCallOfScriptCodeReportsTheCallStack)
{
    TempFolder folder;
    // inner stands on the first line of every chunk, so the error text ends in ':1: deep failure'
    // whichever way it was loaded. outer calls inner without return: a tail call would drop outer
    // from the call stack.
    const std::string functions = "function inner() error('deep failure') end\n"
                                  "function outer() inner() end\n";
    const wxString runFile = folder.Write("run.lua", functions + "function main() outer() end\n");
    const wxString topLevel = folder.Write("top.lua", functions + "outer()\n");
    struct Case
    {
        const char* name;
        std::function<bool(TestConsole&)> call;
    };
    // Each entry returns what its way of calling reports, and all must give false. Compile belongs
    // here because it runs the top level of the script, where outer is called.
    const Case cases[] = {
        {"DoString", [&](TestConsole& c) { return c.DoString(functions + "outer()", "chunk"); }},
        {"RunFile", [&](TestConsole& c) { return c.RunFile(runFile); }},
        {"Compile", [&](TestConsole& c) { return c.Compile(topLevel, folder.File("top.luac")); }},
        {"PCall",
         [&](TestConsole& c) {
             lua_getglobal(c.GetState(), "outer");
             return c.PCall(0, 0);
         }},
        {"CallFunction", [&](TestConsole& c) { return luaAppConsole::CallFunction(c.GetState(), "outer"); }},
        {"EvalBool",
         [&](TestConsole& c) {
             bool ok = false;
             // False alone could be a valid result of the expression, so ok is added: the whole is
             // false only if the evaluation failed as well.
             return c.EvalBool("outer() == nil", ok) || ok;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestConsole console(&sink);
        // PCall, CallFunction and EvalBool find the functions as globals, so these must be defined
        // first. The chunks given to DoString and Compile bring their own.
        if (wxString(c.name) != "Compile" && wxString(c.name) != "DoString")
        {
            ASSERT_TRUE(console.DoString(functions));
        }
        sink.Clear();
        EXPECT_FALSE(c.call(console));
        EXPECT_EQ(lua_gettop(console.GetState()), 0);
        // The status, the error text, the traceback heading and at least one line each for inner
        // and outer.
        ASSERT_GE(sink.lines.size(), 5u);
        EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
        EXPECT_TRUE(sink.Text(1).EndsWith(":1: deep failure")) << sink.Text(1);
        EXPECT_EQ(sink.Text(2), "stack traceback:");
        // 0 means not found, which is free for this because the search starts at index 3. Each
        // keeps its first hit; a traceback lists the innermost call first, so inner at 3 and outer
        // at 4 pass.
        size_t inner = 0, outer = 0;
        for (size_t i = 3; i < sink.lines.size(); ++i)
        {
            inner = !inner && sink.Text(i).Contains("'inner'") ? i : inner;
            outer = !outer && sink.Text(i).Contains("'outer'") ? i : outer;
        }
        EXPECT_TRUE(inner > 0 && outer > inner) << sink.Text(3) << " / " << sink.Text(4);
    }
}

TEST_F(LuaAppConsoleTest, TypedLinesGoToTheInstancesSink)
{
    TestConsole console(&sink);
    console.Error("one\ntwo");
    console.Warning("three");
    console.Message("four");
    wxArrayString lines;
    lines.Add("five");
    console.AddLines(lines);
    ASSERT_EQ(sink.lines.size(), 5u);
    // The line break in the text gives two entries, and both carry the error type.
    EXPECT_EQ(sink.lines[0], std::make_pair(wxString("one"), int(advMESSAGE_ERROR)));
    EXPECT_EQ(sink.lines[1], std::make_pair(wxString("two"), int(advMESSAGE_ERROR)));
    EXPECT_EQ(sink.lines[2], std::make_pair(wxString("three"), int(advMESSAGE_WARNING)));
    EXPECT_EQ(sink.lines[3], std::make_pair(wxString("four"), 0));
    EXPECT_EQ(sink.lines[4], std::make_pair(wxString("five"), 0));

    // An error in a call on the state reaches the same sink.
    sink.Clear();
    console.DoString("function Bad() error('bad') end");
    // CallFunction is given the Lua state alone, so the report can reach this sink only by way of
    // the instance that belongs to the state.
    EXPECT_FALSE(luaAppConsole::CallFunction(console.GetState(), "Bad"));
    EXPECT_EQ(sink.Text(0), "ERROR : LUA_ERRRUN");
}
