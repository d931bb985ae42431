// The compiler core and run time: indentation of the generated lines,
// quoting of attribute texts, the numbered trace of a failed run, groups,
// the name registry, clearing and resetting, and a small template run.
#include <random>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advTemplateConsole.h"
#include "luaAppConsole.h"
#include "luaToolsTestSupport.h"
#include "templateTestSupport.h"
#include "testSupport.h"
#include "vpeEditorEngine.h"

namespace
{
// googletest builds a new fixture object for each test, so every test starts with its own sink,
// while the static tables filled by InitTables are shared by the whole suite.
class AdvTemplateConsoleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { advTemplateConsole::InitTables(); }
    MainSinkLines sink;
};

// Makes the wxArrayString that GetLines() is compared with. The texts go through the implicit
// conversion from const char*, which depends on the locale, so keep them plain ASCII here.
wxArrayString Lines(std::initializer_list<const char*> lines)
{
    wxArrayString out;
    for (const char* line : lines)
        out.Add(line);
    return out;
}
} // namespace

TEST_F(AdvTemplateConsoleTest, IndentationOfTheGeneratedLines)
{
    struct Case
    {
        std::vector<const char*> in;
        std::vector<const char*> out;
    };
    // An opening line indents what follows it, "else" steps back for its own line only, and "end"
    // steps back before it is written. A line that opens and closes its block, as "if a then b = 1
    // end", leaves the level alone. In the last case neither "function f()" nor "elseif" moves the
    // next line.
    const Case cases[] = {
        {{"if a then", "b = 1", "else", "b = 2", "end"}, {"if a then", "\tb = 1", "else", "\tb = 2", "end"}},
        {{"if a then b = 1 end", "c = 2"}, {"if a then b = 1 end", "c = 2"}},
        {{"do", "for i = 1, 2 do", "while x do", "y()", "end", "end", "end", "z()"},
         {"do", "\tfor i = 1, 2 do", "\t\twhile x do", "\t\t\ty()", "\t\tend", "\tend", "end", "z()"}},
        {{"function f()", "elseif", "repeat"}, {"function f()", "elseif", "repeat"}},
    };
    for (const Case& c : cases)
    {
        // A new template for each case, because the lines and the current indentation accumulate
        // in the object.
        advTemplateConsole tpl;
        for (const char* line : c.in)
            tpl.AddLine(line);
        // A fatal check: with fewer lines than expected, the loop below would index past the end.
        ASSERT_EQ(tpl.GetLines().size(), c.out.size());
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(tpl.GetLines()[i], c.out[i]) << c.in[i];
    }

    // The context name becomes the suffix of a Lua global that serves as a stack. The "or {}"
    // keeps an existing stack, so a nested context of the same name is pushed on top of the outer
    // one. The local ctx lives in the do block, and the remove before "end" takes its entry off
    // again. PushContext writes four lines and PopContext two.
    advTemplateConsole tpl;
    tpl.PushContext("band");
    tpl.AddLine("x = 1");
    tpl.PopContext("band");
    EXPECT_EQ(tpl.GetLines(), Lines({"do", "\tlocal ctx = { wnd={}, obj={}, matrix={}, padding={} };",
                                     "\tstackContext_band = stackContext_band or {};",
                                     "\ttable.insert(stackContext_band, ctx);", "\tx = 1",
                                     "\ttable.remove(stackContext_band);", "end"}));
}

TEST_F(AdvTemplateConsoleTest, QuotedValues)
{
    // A text wholly in parentheses is an expression and loses them; "()" has nothing inside and
    // "(a" is not closed, so both are plain strings. The control byte is written with three digits
    // because a digit may follow it: as '\12' Lua would read one line feed instead of byte 1 and a
    // "2". The C++ literal is split for a like reason, since \x takes in every hex digit after it.
    const std::pair<const char*, const char*> cases[] = {
        {"(x + 1)", "x + 1"},       {"()", "'()'"},         {"abc", "'abc'"},
        {"", "''"},                 {"it's", "'it\\'s'"},   {"C:\\res\\a.png", "'C:\\\\res\\\\a.png'"},
        {"a\nb\r", "'a\\nb\\r'"},   {"]]", "']]'"},        {"(a", "'(a'"},
        {"\x01" "2", "'\\0012'"},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(advTemplateConsole::QuoteValue(text), quoted) << text;
}

// Any text that is not the "(expression)" form must come back from the
// generated code as it was written, whatever it holds.
TEST_F(AdvTemplateConsoleTest, QuotedTextsAlwaysLoadAndReadBack)
{
    advTemplateConsole tpl;
    // Passing true creates the console; its raw state is then used directly, so that loading and
    // running can be checked apart.
    luaAppConsole* console = tpl.GetLuaConsole(true);
    lua_State* state = console->GetState();
    // The characters that could end or upset a Lua literal: quotes, backslash, long brackets,
    // dashes, line breaks and control bytes, with digits that may land right after a numeric
    // escape. The last two, é and €, both exist in CP1252, so the conversion loses nothing.
    const wxString alphabet = wxString::FromUTF8("ab'\"\\[]]=-()\n\r\t\x01\x1f\x7f" "0129 \xC3\xA9\xE2\x82\xAC");
    // A fixed seed, and plain remainders instead of a distribution: the standard fixes the output
    // of mt19937 but not that of the distributions, so a failing text comes back on any platform.
    std::mt19937 random(20240517);
    int checked = 0;
    for (int round = 0; round < 3000; ++round)
    {
        wxString text;
        const size_t length = random() % 12;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.length()];
        // Such a text would be taken as an expression. The length test keeps "()" in play, since
        // that one is quoted as a string.
        if (text.length() > 2 && text.StartsWith("(") && text.EndsWith(")"))
            continue;
        const std::string chunk = advCharset::ToCP1252("return " + advTemplateConsole::QuoteValue(text));
        // After a failed load the error message is on top of the stack, where lua_tostring reads
        // it for the report.
        ASSERT_EQ(luaL_loadbuffer(state, chunk.data(), chunk.size(), "instructions"), LUA_OK)
            << chunk << " : " << lua_tostring(state, -1);
        ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
        size_t size = 0;
        // The pointer belongs to the Lua string, so the bytes are copied and compared before the
        // value is popped.
        const char* bytes = lua_tolstring(state, -1, &size);
        EXPECT_EQ(std::string(bytes, size), advCharset::ToCP1252(text)) << chunk;
        // Without this pop each round would leave a value behind, and 3000 of them go far beyond
        // the stack slots Lua guarantees.
        lua_pop(state, 1);
        ++checked;
    }
    // Keeps the loop from passing while testing little. With 25 characters about 3000 x 9/12 x
    // 1/625, or some four rounds, are skipped as expressions.
    EXPECT_GT(checked, 2500);
}

TEST_F(AdvTemplateConsoleTest, CompileTimeEvaluation)
{
    // The text is both input and output: an expression is replaced by its value, a plain text
    // stays and counts as success, and a failed evaluation empties the text and reports the Lua
    // error to the sink. No console has to be created beforehand, unlike for RunCode.
    advTemplateConsole tpl;
    wxString text = "(1 + 2)";
    EXPECT_TRUE(tpl.EvaluateParenthesized(text, false));
    EXPECT_EQ(text, "3");
    text = "plain";
    EXPECT_TRUE(tpl.EvaluateParenthesized(text, false));
    EXPECT_EQ(text, "plain");
    text = "(nosuch())";
    EXPECT_FALSE(tpl.EvaluateParenthesized(text, false));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(sink.Has("nosuch"));

    EXPECT_EQ(advTemplateConsole::GetCellSuffix(5), "Int");
    EXPECT_EQ(advTemplateConsole::GetCellSuffix(6), "Double");
    EXPECT_EQ(advTemplateConsole::GetCellSuffix(8), "");
    EXPECT_EQ(advTemplateConsole::GetFormatCode("chrono"), 7);
    AssertCounter counter;
    // The lookup is case-sensitive. An unknown name gives 0 and one assert.
    EXPECT_EQ(advTemplateConsole::GetFormatCode("Chrono"), 0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST_F(AdvTemplateConsoleTest, FailedRunWritesTheTraceAndStopsTheTemplate)
{
    advTemplateConsole tpl;
    AssertCounter noState;
    // There is no Lua state yet, so the run is refused with an assert and nothing is created on
    // the way.
    EXPECT_FALSE(tpl.RunCode("x = 1"));
    EXPECT_EQ(noState.Count(), 1);

    tpl.GetLuaConsole(true);
    // Counts how often the chunk really executes; the last check of the test reads it.
    tpl.AddLine("runs = (runs or 0) + 1");
    tpl.AddLine("do");
    for (int i = 0; i < 8; ++i)
        tpl.AddLine(wxString::Format("v%d = %d", i, i));
    tpl.AddLine("error('stop here')");
    tpl.AddLine("end");
    ASSERT_EQ(tpl.GetLines().size(), 12u);
    EXPECT_FALSE(tpl.RunLines());
    EXPECT_TRUE(tpl.IsStopped());
    EXPECT_TRUE(sink.Has("stop here"));

    // The Lua error is also in the sink, so the listing is looked up by its heading instead of
    // being expected at a fixed place.
    size_t start = 0;
    while (start < sink.lines.size() && sink.lines[start].first != "Start : Stack Instruction ")
        ++start;
    // Heading, 12 code lines and the closing line end at start + 13. The check also fails when no
    // heading was found.
    ASSERT_LT(start + 13, sink.lines.size());
    EXPECT_EQ(sink.lines[start].second, advMESSAGE_WARNING);
    // Code line n, counted from 1, is at start + n. The number is padded to five digits, and the
    // tab of an indented line is shown as four spaces.
    EXPECT_EQ(sink.lines[start + 1].first, "00001>runs = (runs or 0) + 1");
    EXPECT_EQ(sink.lines[start + 3].first, "00003>    v0 = 0");
    EXPECT_EQ(sink.lines[start + 11].first, "00011>    error('stop here')");
    EXPECT_EQ(sink.lines[start + 12].first, "00012>end");
    EXPECT_EQ(sink.lines[start + 13].first, "End Instruction");

    // A stopped template runs nothing any more.
    EXPECT_FALSE(tpl.RunLines());
    // Still 1: the second call returned before the chunk ran, as a second execution would have
    // made it 2.
    EXPECT_EQ(tpl.GetLuaConsole(false)->GetGlobalInt("runs", 0), 1);
}

TEST_F(AdvTemplateConsoleTest, GroupIdentifiers)
{
    // Identifiers are given out from 1 in the order in which names are first asked for, so asking
    // again for "header" gives 1. An identifier that was not given out has an empty name. Reset
    // forgets the names and starts again at 1.
    advTemplateConsole tpl;
    EXPECT_EQ(tpl.GetGroupId("header"), 1);
    EXPECT_EQ(tpl.GetGroupId("body"), 2);
    EXPECT_EQ(tpl.GetGroupId("header"), 1);
    EXPECT_EQ(tpl.GetGroupName(2), "body");
    EXPECT_EQ(tpl.GetGroupName(9), "");
    tpl.Reset();
    EXPECT_EQ(tpl.GetGroupId("footer"), 1);
}

TEST_F(AdvTemplateConsoleTest, NamesAreUniqueAndSurviveClearButNotReset)
{
    // Declared before the template, so it is destroyed after it; the two windows are declared
    // later and go first, while the template still exists.
    FakeWindows windows;
    advTemplateConsole tpl;
    FakeWindow first, second;
    EXPECT_TRUE(tpl.SetObjectName(&first, "ok"));
    AssertCounter counter;
    // Three refusals with one assert each: a name already taken, an empty name, and "matrix" for
    // the new matrix.
    EXPECT_FALSE(tpl.SetObjectName(&second, "ok"));
    EXPECT_FALSE(tpl.SetObjectName(&second, ""));
    EXPECT_FALSE(tpl.SetObjectName(tpl.AddMatrix(1, 1, "m", "g"), "matrix"));
    EXPECT_EQ(counter.Count(), 3);
    EXPECT_EQ(tpl.GetObjectByName("ok"), &first);
    // The lookups are by type: a window is found by GetWindow, while GetObjName, which finds
    // document objects, gives null for the same name.
    EXPECT_EQ(tpl.GetWindow("ok"), &first);
    EXPECT_EQ(tpl.GetObjName("ok"), nullptr);

    EXPECT_TRUE(tpl.RenameObject("ok", "renamed"));
    EXPECT_EQ(tpl.GetObjectByName("renamed"), &first);
    EXPECT_FALSE(tpl.HasObjectName("ok"));

    // The test does not delete this node: it is put into stackLayer on the next line, and Clear
    // deletes the nodes listed there.
    tpl.GetLuaConsole(true)->SetGlobalXmlNode("layerNode", new wxXmlNode(wxXML_ELEMENT_NODE, "layer"));
    // One global for each way Clear treats them: a height goes back to 0, a cursor to nil, and a
    // stackChunk_ global is dropped only when it holds a function.
    tpl.GetLuaConsole(true)->DoString("heightBand = 12; cursorY = 3; stackChunk_body = function() end;"
                                      " stackChunk_text = 'kept'; stackLayer = { { node = layerNode } }");
    AssertCounter clearing;
    tpl.Clear();
    EXPECT_EQ(clearing.Count(), 0);
    tpl.Clear(); // no stackLayer table any more: nothing to do
    EXPECT_EQ(clearing.Count(), 0);
    // Clear drops the matrices but keeps the registry, so "renamed" is still counted until Reset.
    EXPECT_TRUE(tpl.GetMatrixArray().empty());
    EXPECT_EQ(tpl.GetObjectCount(), 1u);
    luaAppConsole* console = tpl.GetLuaConsole(false);
    // The default of -1 tells a global that was set to 0 from one that is absent.
    EXPECT_EQ(console->GetGlobalInt("heightBand", -1), 0);
    EXPECT_EQ(console->GetGlobalString("cursorY", "nil"), "nil");
    EXPECT_FALSE(console->IsGlobalFunction("stackChunk_body"));
    EXPECT_EQ(console->GetGlobalString("stackChunk_text", ""), "kept");
    // The layer node was deleted and its handle emptied; the list is new.
    EXPECT_EQ(console->GetGlobalXmlNode("layerNode"), nullptr);
    bool ok = false;
    EXPECT_TRUE(console->EvalBool("#stackLayer == 0", ok));
    EXPECT_TRUE(ok);
    tpl.Reset();
    EXPECT_EQ(tpl.GetObjectCount(), 0u);
}

TEST_F(AdvTemplateConsoleTest, RemovedAndReplacedObjectsAreDeletedByTheirOwners)
{
    FakeWindows windows;
    vpeEditorEngine engine;
    advTemplateConsole tpl(&engine);
    engine.RemoveAllPages();
    advTemplateMatrix* m = tpl.AddMatrix(1, 2, wxString(), "g");
    // The text belongs to the engine's document, while the windows below are plain heap objects;
    // the test follows both kinds through removal and replacement.
    vpeObject* text = engine.CreateObject(vpeContext());
    ASSERT_NE(tpl.AddCell(text, "A1", "title", "g", nullptr), nullptr);
    EXPECT_EQ(tpl.GetObjName("title"), text);
    auto* window = new FakeWindow;
    tpl.AddCell(window, "B1", "button", "g", nullptr);

    EXPECT_TRUE(tpl.RemoveObjectByName("title"));
    EXPECT_EQ(engine.GetObject(0), nullptr); // deleted by its document
    // Only the cell of the button is left, which is why it is found at index 0 further down.
    EXPECT_EQ(m->GetCells().size(), 1u);
    EXPECT_FALSE(tpl.RemoveObjectByName("title"));

    auto* replacement = new FakeWindow;
    // The cell stays and only its object changes, and the old name is exchanged for the new one in
    // the same call. `window` must not be used after this.
    EXPECT_TRUE(tpl.ReplaceObject("button", "button2", replacement));
    EXPECT_EQ(m->GetCells()[0]->GetObject(), replacement);
    EXPECT_EQ(tpl.GetObjectByName("button2"), replacement);
    EXPECT_FALSE(tpl.HasObjectName("button"));
    // Destroying a window also takes its name out of the registry.
    delete replacement;
    EXPECT_FALSE(tpl.HasObjectName("button2"));
}

TEST_F(AdvTemplateConsoleTest, ASmallTemplateRuns)
{
    TempFolder folder;
    // "other" comes first, so the right panel is found only by its id. The Lua comment needs its
    // line break kept, else it would swallow the assignment to label. The option element must stay
    // unrun because nothing calls it.
    const wxString file = folder.Write("panel.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                    "<root><panel id=\"other\"/><panel id=\"p\">"
                                                    "<lua>total = 1 + 1\n"
                                                    "total = total * 3 -- a comment ends here\n"
                                                    "label = 'd\xC3\xA9part'</lua>"
                                                    "<!-- skipped --><Button/><option id=\"x\"><lua>never = 1</lua></option>"
                                                    "</panel></root>");
    advTemplateConsole tpl;
    ASSERT_TRUE(tpl.LoadTemplateXML(file, "root/panel", "id", "p"));
    luaAppConsole* console = tpl.GetLuaConsole(false);
    // (1 + 1) * 3: both statements ran, in order.
    EXPECT_EQ(console->GetGlobalInt("total", 0), 6);
    EXPECT_EQ(console->GetGlobalString("label", ""), wxString::FromUTF8("d\xC3\xA9part"));
    EXPECT_EQ(console->GetGlobalInt("never", 0), 0);
    // The closing code removes the context entry only; the stack table itself stays.
    EXPECT_TRUE(console->IsGlobalTable("stackContext_main"));
    EXPECT_TRUE(sink.Has("advTemplateConsole::NodeChildren() : unknown key Button"));
    EXPECT_EQ(tpl.GetLines()[0], "local group = 'main';");
    EXPECT_EQ(tpl.GetLines()[1], "do");
    EXPECT_EQ(tpl.GetLines().Last(), "end");

    wxString out;
    // An empty panel still gets the group line, the four opening lines and the two closing ones.
    // The output text ends each line with a line break, the last one too.
    EXPECT_TRUE(tpl.NodeMain(tpl.GetDocument().FindNode("root/panel", "id", "other"), &out));
    EXPECT_EQ(out, "local group = 'main';\ndo\n\tlocal ctx = { wnd={}, obj={}, matrix={}, padding={} };\n"
                   "\tstackContext_main = stackContext_main or {};\n\ttable.insert(stackContext_main, ctx);\n"
                   "\ttable.remove(stackContext_main);\nend\n");

    AssertCounter counter;
    EXPECT_FALSE(tpl.LoadTemplateXML(folder.File("missing.xml"), "root/panel"));
    EXPECT_FALSE(tpl.LoadTemplateXML(file, "root/none"));
    // The sum over both failing loads, so it does not tell how the asserts are divided between
    // them.
    EXPECT_EQ(counter.Count(), 3);
}

TEST_F(AdvTemplateConsoleTest, ReportBodyTexts)
{
    advTemplateConsole tpl;
    AssertCounter noBody;
    // Without a nodeBody global counting quietly gives 0 and only the removal asserts, hence one
    // assert for the two calls.
    EXPECT_EQ(tpl.CountBodyTexts(), 0);
    EXPECT_FALSE(tpl.RemoveBodyTexts());
    EXPECT_EQ(noBody.Count(), 1);

    // The node lives on the stack and Lua gets only a pointer to it, so the removals show in
    // `body` itself. Its destructor frees the children that are left.
    wxXmlNode body(wxXML_ELEMENT_NODE, "body");
    for (const char* name : {"text", "image", "text", "col"})
        body.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, name));
    tpl.GetLuaConsole(true)->SetGlobalXmlNode("nodeBody", &body);
    EXPECT_EQ(tpl.CountBodyTexts(), 2);
    // Taking the image out first makes the two texts neighbours, so the next removal has to delete
    // two nodes in a row without losing its place.
    EXPECT_TRUE(tpl.RemoveBodyImages());
    EXPECT_TRUE(tpl.RemoveBodyTexts());
    EXPECT_EQ(tpl.CountBodyTexts(), 0);
    ASSERT_NE(body.GetChildren(), nullptr);
    EXPECT_EQ(body.GetChildren()->GetName(), "col");
    EXPECT_EQ(body.GetChildren()->GetNext(), nullptr);
}
