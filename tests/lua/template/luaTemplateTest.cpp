// The Lua library "template": placing cells by reference and by numbers,
// rows and columns, nested matrices, contexts, page objects, sizes, the
// globals of a template's state reached from another state, and Reload.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advTemplateConsole.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaTemplate.h"
#include "luaTools.h"
#include "sqlTable.h"
#include "templateTestSupport.h"
#include "testSupport.h"
#include "vpeEditorEngine.h"

namespace
{
// Registers the "template" library for the test, then runs Lua chunks in the state owned by tpl.
// Results come back through Lua globals, read by Int and Text, or through the matrices and objects
// the chunk left in tpl and engine, so a chunk's variables must be global to be checked.
class LuaTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set hands back the opener registered before, which TearDown puts back so the
        // registration does not leak into other tests. This has to come before the first
        // GetLuaConsole(true), which creates the state the chunks run in.
        m_previous = luaLibraries::Set(luaLibrary::Template, &luaTemplate::Open);
        advTemplateConsole::InitTables();
        engine.RemoveAllPages();
    }
    void TearDown() override { luaLibraries::Set(luaLibrary::Template, m_previous); }

    // Runs a chunk in the template's own state (where "tpl" and
    // "container" are set); false with the error in the sink.
    bool Run(const char* chunk) { return tpl.GetLuaConsole(true)->DoString(chunk); }
    lua_State* State() { return tpl.GetLuaConsole(true)->GetState(); }
    // The fallback -99 is a value no test expects, so a global that was never set cannot pass for
    // a result.
    int Int(const char* name) { return tpl.GetLuaConsole(true)->GetGlobalInt(name, -99); }
    // Any global as Lua writes it ("true", "nil"...).
    wxString Text(const char* name)
    {
        bool ok = false;
        // Going through Lua's tostring makes false and nil readable as "false" and "nil", so a
        // test can tell a refused call (false) from one that returned nothing (nil).
        return tpl.GetLuaConsole(true)->EvalString(wxString("tostring(") + name + ")", ok);
    }

    MainSinkLines sink;
    // Declared before tpl, which takes its address: members are destroyed in reverse order, so the
    // engine outlives the template that points to it.
    vpeEditorEngine engine;
    advTemplateConsole tpl{&engine};
    luaLibraries::Opener m_previous = nullptr;
};

// A cell's extent in zero-based tracks with both ends included: {1, 0, 2, 0} is rows 2 and 3 of
// the first column, a2..a3 in reference form.
struct Span
{
    int rowStart, colStart, rowEnd, colEnd;
    bool operator==(const Span&) const = default;
};

Span SpanOf(const advTemplateCell* cell)
{
    return {cell->GetRowStart(), cell->GetColStart(), cell->GetRowEnd(), cell->GetColEnd()};
}

// A standalone state with the template library and a full handle to a
// template under the global "t".
struct OtherState
{
    // The handle made by PushTemplate is a full userdata, unlike the light "tpl" of the template's
    // own state. lua_setglobal pops it from the stack again.
    explicit OtherState(advTemplateConsole& layout) : state(luaTools::NewState())
    {
        luaLibraries::Open(state, luaLibrary::Template);
        luaTools::PushTemplate(state, &layout);
        lua_setglobal(state, "t");
    }
    ~OtherState() { luaTools::CloseState(state); }
    // The destructor closes the state, so a copy would close the same lua_State twice.
    OtherState(const OtherState&) = delete;
    OtherState& operator=(const OtherState&) = delete;
    // False for a syntax error as well as a run-time error; the message then stays on top of the
    // state's stack.
    bool Run(const char* chunk) { return luaL_dostring(state, chunk) == LUA_OK; }
    lua_State* state;
};
} // namespace

TEST_F(LuaTemplateTest, EveryHostThatOpensLibrariesGetsTheLibrary)
{
    lua_State* state = luaTools::NewState();
    ASSERT_TRUE(luaLibraries::Open(state, luaLibrary::Template));
    // Only fields holding functions are counted, so adding or removing a library function means
    // changing the 31 below.
    ASSERT_EQ(luaL_dostring(state, "local n = 0 for k, v in pairs(template) do"
                                   " if type(v) == 'function' then n = n + 1 end end return n"),
              LUA_OK);
    EXPECT_EQ(lua_tointeger(state, -1), 31);
    // The metatable registered under this name must be the very table scripts see as "template".
    // lua_rawequal compares identity and calls no metamethod.
    luaL_getmetatable(state, "metatable_template");
    lua_getglobal(state, "template");
    EXPECT_TRUE(lua_rawequal(state, -1, -2));
    luaTools::CloseState(state);

    // A template's own state carries it as well.
    EXPECT_TRUE(Run("assert(type(template.AddCell) == 'function' and tpl ~= nil and container ~= nil)"));
}

TEST_F(LuaTemplateTest, CellsByReferenceAndByNumbers)
{
    // The stack holds ctx itself, not a copy, so the later assignments to ctx.matrix change what
    // AddCell reads without another push. With an empty matrix table and no matrix in the group
    // yet, AddCell ends up with a one by one matrix for "main" and puts the cell at its origin.
    ASSERT_TRUE(Run("ctx = { wnd={}, obj={}, matrix={}, padding={ left='2c' } }\n"
                    "stackContext_main = { ctx }\n"
                    "first = template.AddCell(tpl, template.NewObject(container, 'text'), stackContext_main, 'main')"));
    EXPECT_EQ(Text("first"), "true");
    advTemplateMatrix* main = tpl.GetMatrixByGroup("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetRowCount(), 1u);
    EXPECT_EQ(main->GetColumnCount(), 1u);
    ASSERT_EQ(main->GetCells().size(), 1u);
    EXPECT_EQ(SpanOf(main->GetCells()[0]), (Span{0, 0, 0, 0}));
    EXPECT_EQ(main->GetCells()[0]->GetPaddingLeft().GetConstant(), 2);

    // The grid gets four rows, from one size repeated 4 times, and one column. Row numbers count
    // from 1, and a negative end is added to the row count: -1 gives 4 - 1 = row 3, not the last
    // row, so the second cell covers rows 2 to 3. In 'grid:A4' the part before the colon names the
    // matrix, and the column letter may be upper case.
    ASSERT_TRUE(Run("m = template.AddMatrix(tpl, 'grid', 'band')\n"
                    "template.AddRow(m, nil, 'band', '1', 4)\n"
                    "template.AddColumn(m, nil, 'band', '1')\n"
                    "ctx.matrix = { matrix = 'grid', row_start = 2, row_end = -1 }\n"
                    "second = template.AddCell(tpl, template.NewObject(container, 'text'), stackContext_main, 'band')\n"
                    "ctx.matrix = { matrix = 'grid', row_start = 1, row_end = 5 }\n"
                    "third = template.AddCell(tpl, template.NewObject(container, 'text'), stackContext_main, 'band')\n"
                    "ctx.matrix = { cell = 'grid:A4' }\n"
                    "fourth = template.AddCell(tpl, template.NewObject(container, 'line'), stackContext_main, 'band')"));
    advTemplateMatrix* grid = tpl.GetMatrix("grid", "band");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Text("second"), "true");
    EXPECT_EQ(Text("third"), "false"); // rows 1 to 5 of 4
    EXPECT_EQ(Text("fourth"), "true");
    // The refused third cell leaves nothing behind, so the cell at A4 is the second entry.
    ASSERT_EQ(grid->GetCells().size(), 2u);
    EXPECT_EQ(SpanOf(grid->GetCells()[0]), (Span{1, 0, 2, 0})); // a2..a3
    EXPECT_EQ(SpanOf(grid->GetCells()[1]), (Span{3, 0, 3, 0}));
}

TEST_F(LuaTemplateTest, PageObjectsTakeTheStyleOfEveryContext)
{
    // The two contexts are merged from the outer to the inner: size 18 replaces 14, while the face
    // "Outer" survives because the inner context does not set one.
    ASSERT_TRUE(Run("stackContext_main = { { obj = { font_size = 14, font_name = 'Outer' } },"
                    "                      { matrix = {}, obj = { font_size = 18 }, padding = {} } }\n"
                    "obj = template.NewObject(container, 'text')\n"
                    "template.AddCell(tpl, obj, stackContext_main, 'main')\n"
                    "line = template.CreateObject(container, { type = 102, pen_size = 3 })\n"
                    "frame = template.NewObject(container, 'ellipse')"));
    lua_getglobal(State(), "obj");
    // CheckObj returns a base pointer; the cast gives null for another class, so the assertion
    // below checks the handle and the kind of object together.
    auto* text = dynamic_cast<vpeObjectText*>(luaTools::CheckObj(State(), -1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetFontRecord().size, 18);
    EXPECT_EQ(text->GetFontRecord().face, "Outer");
    lua_getglobal(State(), "line");
    auto* line = dynamic_cast<vpeObjectLine*>(luaTools::CheckObj(State(), -1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetWidth(), 3);
    lua_getglobal(State(), "frame");
    EXPECT_EQ(luaTools::CheckObj(State(), -1)->GetType(), vpeOBJECT_FRAME);
    lua_settop(State(), 0);
    EXPECT_EQ(engine.GetCountObjects(), 3);
}

TEST_F(LuaTemplateTest, RowsColumnsAndNestedMatrices)
{
    // Without a matrix handle, the template and the group name select the matrix, which is created
    // here. The list of two sizes is repeated twice, giving auto, 20, auto, 20, with auto held as
    // -1.
    ASSERT_TRUE(Run("ok = template.AddRow(nil, tpl, 'body', 'auto,20c', 2)"));
    advTemplateMatrix* body = tpl.GetMatrixByGroup("body");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetRowCount(), 4u);
    const int constants[] = {-1, 20, -1, 20};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(body->GetRows()[i]->GetConstant(), constants[i]);
    // An empty matrix context leaves "free" at the top level without a parent cell. With cell =
    // 'b1' the inner matrix is nested in the group's own matrix, at row 0 and column 1, and takes
    // fit_inside from the same context.
    ASSERT_TRUE(Run("template.AddColumn(nil, tpl, 'body', '1,1')\n"
                    "stackContext_body = { { matrix = {} } }\n"
                    "free = template.AddMatrix(tpl, 'free', 'body')\n"
                    "top = template.AddCellMatrix(tpl, free, stackContext_body, 'body')\n"
                    "stackContext_body[1].matrix = { cell = 'b1', fit_inside = false }\n"
                    "inner = template.AddMatrix(tpl, 'inner', 'body')\n"
                    "nested = template.AddCellMatrix(tpl, inner, stackContext_body, 'body')"));
    EXPECT_EQ(Text("top"), "true");
    EXPECT_EQ(tpl.GetMatrix("free", "body")->GetParentCell(), nullptr);
    advTemplateMatrix* inner = tpl.GetMatrix("inner", "body");
    ASSERT_NE(inner->GetParentCell(), nullptr);
    EXPECT_EQ(inner->GetParentCell()->GetMatrix(), body);
    EXPECT_EQ(SpanOf(inner->GetParentCell()), (Span{0, 1, 0, 1}));
    EXPECT_FALSE(inner->IsFitInside());

    // Lay a group out and measure it.
    ASSERT_TRUE(Run("g = template.AddMatrix(tpl, 'm', 'g')\n"
                    "template.AddRow(g, nil, 'g', '10c')\n"
                    "template.AddColumn(g, nil, 'g', '10c,5c')\n"
                    "template.FitInside(tpl, 0, 0, 100, 100, 'g')\n"
                    "size = template.GetSizeComputeMax(tpl, 'g')\n"
                    "w, h = size.width, size.height"));
    // The size is one less than the sum of the tracks: 10 + 5 gives 14 across, and 10 gives 9
    // down.
    EXPECT_EQ(Int("w"), 14);
    EXPECT_EQ(Int("h"), 9);

    // A matrix handle outliving its matrix is refused, not followed.
    AssertCounter counter;
    // The Lua variable g still holds its handle after the removal. The call must return false with
    // one assert.
    ASSERT_TRUE(Run("template.RemoveMatrix(tpl, 'g')\n"
                    "stale = template.AddRow(g, nil, 'g', '1')"));
    EXPECT_EQ(Text("stale"), "false");
    EXPECT_EQ(counter.Count(), 1);
}

TEST_F(LuaTemplateTest, ContextsAndSizes)
{
    AssertCounter none;
    // PushContext copies the top context in depth: writing 9 through c leaves the 3 below it
    // untouched, and the stack has two entries. A group without a stack gets one holding an empty
    // table. The last argument of PaddingContext and SpacingContext is a sum of side bits: 1 + 2
    // sets left and right, 8 sets the bottom. In GetSize, '3c' gives 3 but '2cm' gives 200.
    ASSERT_TRUE(Run("stackContext_body = { { obj = { font_size = 3 } } }\n"
                    "local c = template.PushContext('body')\n"
                    "c.obj.font_size = 9\n"
                    "kept = stackContext_body[1].obj.font_size\n"
                    "copied = (c ~= stackContext_body[1]) and #stackContext_body\n"
                    "pop1 = template.PopContext('body')\n"
                    "pop2 = template.PopContext('body')\n"
                    "fresh = template.PushContext('new')\n"
                    "empty = next(fresh) == nil and #stackContext_new\n"
                    "p = {}\n"
                    "template.PaddingContext(p, '2c', 1 + 2)\n"
                    "s = {}\n"
                    "template.SpacingContext(s, 7, 8)\n"
                    "sizes = table.concat({ template.GetSize('auto'), template.GetSize('2'), template.GetSize('0'),"
                    "                       template.GetSize('3c'), template.GetSize('2cm') }, ' ')"));
    EXPECT_EQ(Int("kept"), 3);
    EXPECT_EQ(Int("copied"), 2);
    EXPECT_EQ(Text("pop1"), "true");
    EXPECT_EQ(Text("pop2"), "true");
    EXPECT_EQ(Int("empty"), 1);
    EXPECT_EQ(Text("sizes"), "-1 2 0 3 200");
    EXPECT_EQ(none.Count(), 0);
    ASSERT_TRUE(Run("padding = table.concat({ tostring(p.left), tostring(p.right), tostring(p.top),"
                    " tostring(p.bottom), tostring(s.spacing_bottom), tostring(s.spacing_left) }, ' ')"));
    EXPECT_EQ(Text("padding"), "2c 2c nil nil 7 nil");

    AssertCounter counter;
    // Both calls must fail with one assert each: the two pops above already emptied the body
    // stack, and GetSize refuses the second argument.
    ASSERT_TRUE(Run("pop3 = template.PopContext('body')\n"
                    "noSize = template.GetSize('1', '2')"));
    EXPECT_EQ(Text("pop3"), "false");
    EXPECT_EQ(Text("noSize"), "nil");
    EXPECT_EQ(counter.Count(), 2);
}

TEST_F(LuaTemplateTest, NamesThroughBothKindsOfHandle)
{
    // Adds a full handle "t" beside the light "tpl" to the same template. SetObjectName and
    // AddMatrix take the light one, GetObjName and RemoveObjName the full one, and the wrong kind
    // gives nil and an assert.
    tpl.GetLuaConsole(true)->SetGlobalTemplate("t", &tpl);
    AssertCounter counter;
    ASSERT_TRUE(Run("obj = template.NewObject(container, 'text')\n"
                    "named = template.SetObjectName(tpl, obj, 'title')\n"
                    "twice = template.SetObjectName(tpl, obj, 'title')\n"
                    "same = template.GetObjName(t, 'title') ~= nil\n"
                    "lightRefused = template.GetObjName(tpl, 'title')\n"
                    "fullRefused = template.AddMatrix(t, 'x', 'y')\n"
                    "removed = template.RemoveObjName(t, 'title')"));
    EXPECT_EQ(Text("named"), "true");
    EXPECT_EQ(Text("twice"), "false");
    EXPECT_EQ(Text("same"), "true");
    EXPECT_EQ(Text("lightRefused"), "nil");
    EXPECT_EQ(Text("fullRefused"), "nil");
    EXPECT_EQ(Text("removed"), "true");
    // One assert each for the repeated name and the two handles of the wrong kind.
    EXPECT_EQ(counter.Count(), 3);
    // Removing the name also removes the object from the engine, here the first one created, with
    // id 0.
    EXPECT_EQ(engine.GetObject(0), nullptr);
    EXPECT_FALSE(tpl.HasObjectName("title"));
}

TEST_F(LuaTemplateTest, GlobalsOfTheTemplateFromAnotherState)
{
    OtherState other(tpl);
    sqlTable table;
    luaTools::PushSqlTable(other.state, &table);
    lua_setglobal(other.state, "rows");
    // The byte E9 is é in Latin-1 and is not valid UTF-8 here, yet the title must arrive as the
    // same character. SetEnvTable copies nested tables at the time of the call, so the later
    // change to source.a.b must not show in params.
    ASSERT_TRUE(other.Run("template.SetEnvString(t, 'title', 'R\xE9sultats')\n"
                          "template.SetEnvLong(t, 'count', 42)\n"
                          "local source = { a = { b = 1 }, 5 }\n"
                          "template.SetEnvTable(t, 'params', source)\n"
                          "source.a.b = 2\n"
                          "template.SetEnvUserDataTable(t, 'data', rows)\n"
                          "template.SetEnvString(t, 'body', 'x')\n"
                          "cleared = template.SetEnvNil(t, 'body')\n"
                          "text = template.GetEnvString(t, 'count')\n"
                          "number = template.GetEnvLong(t, 'missing', 7)\n"
                          "fallback = template.GetEnvString(t, 'missing', 'none')"));
    // Passing false asks for the console without creating one, so a non-null result shows that the
    // calls from the other state reached the template's own.
    luaAppConsole* console = tpl.GetLuaConsole(false);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetGlobalString("title", ""), wxString::FromUTF8("R\xC3\xA9sultats"));
    EXPECT_EQ(console->GetGlobalInt("count", 0), 42);
    EXPECT_TRUE(Run("copied = params.a.b * 10 + params[1]"));
    // 1 * 10 + 5 with the copied values; a table that followed the source would give 25.
    EXPECT_EQ(Int("copied"), 15);
    // The same address comes back: the table is handed over by pointer, not copied, and must
    // outlive its use in both states.
    EXPECT_EQ(console->GetGlobalSqlTable("data"), &table);
    EXPECT_EQ(console->GetGlobalString("body", "nil"), "nil");
    lua_getglobal(other.state, "text");
    EXPECT_STREQ(lua_tostring(other.state, -1), "42");
    lua_getglobal(other.state, "number");
    EXPECT_EQ(lua_tointeger(other.state, -1), 7);
    lua_getglobal(other.state, "fallback");
    EXPECT_STREQ(lua_tostring(other.state, -1), "none");
    lua_settop(other.state, 0);

    // The functions of full handles refuse a light one and plain values.
    AssertCounter counter;
    lua_pushlightuserdata(other.state, &tpl);
    lua_setglobal(other.state, "light");
    // Three refusals: a light handle, a number in place of the template, and a missing global
    // name. The count checked below must still be 42.
    ASSERT_TRUE(other.Run("a = template.GetEnvString(light, 'title')\n"
                          "b = template.SetEnvLong(42, 'count', 1)\n"
                          "c = template.SetEnvNil(t)"));
    EXPECT_EQ(counter.Count(), 3);
    EXPECT_EQ(console->GetGlobalInt("count", 0), 42);
}

namespace
{
// Counts the report band runs that Reload starts.
class BandConsole : public advTemplateConsole
{
public:
    // Counts the call and returns true in one expression. The override replaces the real band run,
    // so bare nodes without content are enough for the test.
    bool NodeReportHeader(wxXmlNode*) override { return ++header > 0; }
    bool NodeReportBody(wxXmlNode*) override { return ++body > 0; }
    int header = 0;
    int body = 0;
};
} // namespace

TEST_F(LuaTemplateTest, ReloadRunsTheBandHeldByTheNamedGlobal)
{
    BandConsole report;
    // Declared after report, so the state holding the handle is closed before the template it
    // points to is destroyed.
    OtherState other(report);
    AssertCounter noState;
    // No console has been created for report yet, so Reload has no state to look the node up in
    // and asserts.
    ASSERT_TRUE(other.Run("early = template.Reload(t)"));
    EXPECT_EQ(noState.Count(), 1);

    wxXmlNode body(wxXML_ELEMENT_NODE, "body");
    wxXmlNode header(wxXML_ELEMENT_NODE, "header");
    // The globals refer to nodes on this function's stack, which therefore have to live until the
    // last Reload.
    report.GetLuaConsole(true)->SetGlobalXmlNode("nodeBody", &body);
    report.GetLuaConsole(true)->SetGlobalXmlNode("nodeHeader", &header);
    report.GetLuaConsole(true)->SetGlobalXmlNode("nodeOther", &header);
    AssertCounter counter;
    // Without a name Reload uses nodeBody. The global's name picks the band, not the node's own:
    // nodeOther holds the valid header node and is still refused, so the header count stays at 1.
    // nodeFooter was never set and gives the second assert.
    ASSERT_TRUE(other.Run("rows = template.Reload(t)\n"
                          "head = template.Reload(t, 'nodeHeader')\n"
                          "other = template.Reload(t, 'nodeOther')\n"
                          "missing = template.Reload(t, 'nodeFooter')"));
    EXPECT_EQ(report.body, 1);
    EXPECT_EQ(report.header, 1);
    EXPECT_EQ(counter.Count(), 2);
    lua_getglobal(other.state, "rows");
    EXPECT_TRUE(lua_toboolean(other.state, -1));
    lua_getglobal(other.state, "other");
    EXPECT_FALSE(lua_toboolean(other.state, -1));

    ASSERT_TRUE(other.Run("reset = template.Reset(t)"));
    EXPECT_EQ(report.GetObjectCount(), 0u);
}
