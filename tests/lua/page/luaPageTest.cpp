// The page libraries in a template's own state (the host built with them):
// contexts from Lua tables and the page set-up, "editor", "objContext" and
// "obj", and handles kept after their engine or object went.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advTemplateConsole.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaLibTestSupport.h"
#include "luaLibraries.h"
#include "luaPage.h"
#include "luaTable.h"
#include "luaTestSupport.h"
#include "luaTools.h"
#include "templateTestSupport.h"
#include "testSupport.h"
#include "vpeContext.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
// Fixture for tests that run Lua chunks in the state of a template console. SetUp registers the
// page openers before anything calls L(), and TearDown puts the earlier registrations back, so one
// test's set-up does not reach the next.
class LuaPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vpeContext::InitTables();
        // Set returns the opener registered before; it is kept so that TearDown can restore it.
        m_graphics = luaLibraries::Set(luaLibrary::Graphics, &luaGraphics::Open);
        m_objects = luaLibraries::Set(luaLibrary::PageObjects, &luaPage::OpenPageObjects);
        m_editor = luaLibraries::Set(luaLibrary::Editor, &luaPage::OpenEditor);
        m_push = luaLibraries::SetObjContextPush(&luaPage::PushContext);
        // Leaves the engine with one empty page, which is why two page breaks in a test give a
        // page count of 3.
        engine.RemoveAllPages();
    }
    void TearDown() override
    {
        // Every test must leave the Lua stack as it found it. A helper that forgets a pop fails
        // here, even when the test's own checks pass.
        EXPECT_EQ(lua_gettop(L()), 0);
        luaLibraries::Set(luaLibrary::Graphics, m_graphics);
        luaLibraries::Set(luaLibrary::PageObjects, m_objects);
        luaLibraries::Set(luaLibrary::Editor, m_editor);
        luaLibraries::SetObjContextPush(m_push);
    }

    lua_State* L() { return tpl.GetLuaConsole(true)->GetState(); }

    // The chunk's results as canonical texts joined by " ", or "error: ".
    std::string Eval(const std::string& chunk)
    {
        // Results are counted from this height and the stack is cut back to it on both paths, so a
        // call stays balanced whatever lies below.
        const int top = lua_gettop(L());
        // A failed load and a failed run both leave their message on top of the stack, so one
        // branch serves both.
        if (luaL_loadstring(L(), chunk.c_str()) != LUA_OK || lua_pcall(L(), 0, LUA_MULTRET, 0) != LUA_OK)
        {
            // lua_tostring gives null for an error value that is neither string nor number, such
            // as a table, and a std::string cannot be built from null.
            std::string error = "error: " + std::string(lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "?");
            lua_settop(L(), top);
            return error;
        }
        std::string out;
        // LUA_MULTRET keeps every result, from top + 1 up to the new height. A chunk that returns
        // nothing gives an empty text.
        for (int i = top + 1; i <= lua_gettop(L()); ++i)
            out += (out.empty() ? "" : " ") + Canon(L(), i);
        lua_settop(L(), top);
        return out;
    }
    // The expression may be a comma list. The tests count on it being evaluated from left to
    // right: a setter comes first and the getter after it shows the effect. A call gives one value
    // unless it stands last, where it gives all its values.
    std::string Value(const std::string& expression) { return Eval("return " + expression); }

    // The object as the "obj" global of that name.
    void SetObject(const char* name, vpeObject* object)
    {
        // lua_setglobal pops the handle, so the stack stays balanced. The global does not own the
        // object and can outlive it.
        luaTools::PushObject(L(), object);
        lua_setglobal(L(), name);
    }

    // Objects start with a fixed, non-zero rectangle, so a test can tell a side that was kept from
    // one that was reset to 0. The engine owns the result.
    vpeObject* Create(int type, const wxString& text = wxString())
    {
        vpeContext context;
        context.SetType(type).SetText(text).SetRect(100, 200, 300, 40);
        return engine.CreateObject(context);
    }

    // A context from a Lua table expression applied to `context`.
    void Apply(vpeContext& context, const std::string& table)
    {
        // A failed ASSERT leaves only this helper, not the calling test, and then the message
        // stays on the stack for TearDown to report.
        ASSERT_EQ(luaL_dostring(L(), ("return " + table).c_str()), LUA_OK) << lua_tostring(L(), -1);
        EXPECT_TRUE(context.SetFromLuaTable(L(), -1));
        lua_pop(L(), 1);
    }

    // Members are destroyed in reverse order: tpl goes before the engine it points to, and sink
    // goes last. Keep this order.
    MainSinkLines sink;
    vpeEditorEngine engine;
    advTemplateConsole tpl{&engine};

private:
    luaLibraries::Opener m_graphics = nullptr;
    luaLibraries::Opener m_objects = nullptr;
    luaLibraries::Opener m_editor = nullptr;
    luaLibraries::ObjContextPush m_push = nullptr;
};

// The number of functions of a global table and its namespace.
const char kCountFunctions[] = "(function(t) local n = 0; for _, v in pairs(t) do if type(v) == 'function' then "
                               "n = n + 1 end end; return n, t.__namespace, t.__index == t end)";
} // namespace

// ================================================================ contexts from tables

TEST_F(LuaPageTest, ContextKeysFromATable)
{
    // A fresh context: what the table does not name, such as the end colour, must still show its
    // default afterwards.
    vpeContext c;
    Apply(c, "{font_size = 12, align = 'center', background_mode = 'solid', "
             "background_color_start = 'rgb 230 230 230'}");
    EXPECT_EQ(c.GetFont().size, 12);
    EXPECT_EQ(c.GetAlignHorz(), 0x100);
    EXPECT_EQ(c.GetAlignVert(), 0x800);
    EXPECT_EQ(c.GetBackgroundMode(), 'S');
    EXPECT_EQ(c.GetBackgroundColorStart(), vpeColor(230, 230, 230, 255));
    EXPECT_EQ(c.GetBackgroundColorEnd(), vpeColor(255, 255, 255, 255));

    {
        // 2304 is 0x900, that is 0x100 | 0x800, the very pair read back above. Given as a number
        // for this key it is not taken: one assertion, and both parts end as 0.
        AssertCounter asserts;
        vpeContext d;
        Apply(d, "{align = 2304}");
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_EQ(d.GetAlignHorz() | d.GetAlignVert(), 0);
    }

    // The size set beforehand shows that keys missing from the table leave the context alone. The
    // values are converted: 45.9 loses its fraction, '12px' gives its leading number 12, and 0x109
    // keeps its low byte, 9.
    vpeContext e;
    e.SetFontSize(20);
    Apply(e, "{font_orientation = 45.9, x = '12px', obj_style = 0x109, text_color = color.Create(255, 0, 0)}");
    EXPECT_EQ(e.GetFont().orientation, 45.0);
    EXPECT_EQ(e.GetX(), 12);
    EXPECT_EQ(e.GetObjStyle(), 9);
    EXPECT_EQ(e.GetFont().colour, vpeColor(255, 0, 0, 255));
    EXPECT_EQ(e.GetFont().size, 20);
    // A text that is no number takes the key's default; array items are skipped.
    Apply(e, "{font_size = 'abc'}");
    // 9 is the size of a fresh context; the 20 set earlier is replaced, not kept.
    EXPECT_EQ(e.GetFont().size, 9);
    Apply(e, "{font_size = 11, 5, 6}");
    EXPECT_EQ(e.GetFont().size, 11);
    Apply(e, "{font_orientation = '-30', width = true}");
    EXPECT_EQ(e.GetFont().orientation, -30.0);
    EXPECT_EQ(e.GetWidth(), 0);

    // Only the exact lower-case text 'true' counts, beside '1', the number 1 and the boolean.
    // Another number such as 2 means false.
    const std::pair<const char*, bool> underlines[] = {{"true", true},    {"'1'", true}, {"'true'", true},
                                                       {"'TRUE'", false}, {"1", true},   {"2", false},
                                                       {"false", false}};
    for (const auto& [value, expected] : underlines)
    {
        vpeContext u;
        // Starts from the opposite value, so the expected one can come only from the key and not
        // from a default.
        u.SetFontUnderlined(!expected);
        Apply(u, std::string("{font_underlined = ") + value + "}");
        EXPECT_EQ(u.GetFont().underlined, expected) << value;
    }

    // A parameter list: the entries with an "obj" table are applied in order and the one without
    // is passed over. The last size wins, 14 over 10, while the name from the first entry stays.
    ASSERT_EQ(luaL_dostring(L(), "return {{obj = {font_size = 10, font_name = 'A'}}, {wnd = {}},"
                                 " {obj = {font_size = 14}}}"),
              LUA_OK);
    vpeContext p;
    EXPECT_TRUE(p.SetFromLuaParams(L(), -1, "obj"));
    lua_pop(L(), 1);
    EXPECT_EQ(p.GetFont().size, 14);
    EXPECT_EQ(p.GetFontName(), "A");
}

// ================================================================ page set-up

namespace
{
// The two sources of a page set-up, an XML settings document and a Lua parameter table, held
// together so that each case can fill either one.
struct PageSetup
{
    explicit PageSetup(const char* settingsText)
    {
        // With a null text the settings stay an empty document. That differs from a document with
        // an empty node, which brings in defaults.
        if (settingsText)
        {
            EXPECT_TRUE(settings.LoadFromString(settingsText));
        }
    }
    // The chunk receives the parameter table as its "..." argument, hence the "local t = ..." in
    // the cases.
    void Params(const char* chunk) { Fill(params, chunk); }
    void Load(vpeContext& context) { context.LoadPageSetup(params, &settings); }

    advXmlDocument settings;
    luaTable params{1024};
};

// Left, right, top and bottom of one page. Page 1 has margins of its own; the tests read page 2
// for the pages after it.
std::string Margins(const vpeContext& c, int page)
{
    return std::to_string(c.GetMarginLeft(page)) + " " + std::to_string(c.GetMarginRight(page)) + " " +
           std::to_string(c.GetMarginTop(page)) + " " + std::to_string(c.GetMarginBottom(page));
}
} // namespace

TEST_F(LuaPageTest, PageSetupTakesTheParametersOverTheSettings)
{
    {
        // The margin node gives left 100, and its missing attributes take the defaults 80, 150 and
        // 150. There is no first_margin node, so page 1 keeps the 11 set before.
        PageSetup setup("<main><edition><margin left=\"100\"/></edition></main>");
        vpeContext c;
        c.SetMargin(11, 1);
        setup.Load(c);
        EXPECT_EQ(Margins(c, 2), "100 80 150 150");
        EXPECT_EQ(Margins(c, 1), "11 11 11 11");
        EXPECT_EQ(c.GetPaperSize(), 3);
    }
    {
        // Page 0 sets the margins of the first and the following pages at once. Without settings a
        // single parameter changes its own side only, so the other sides stay 5.
        PageSetup setup(nullptr);
        setup.Params("local t = ...; t.margin_first_top = '120'");
        vpeContext c;
        c.SetMargin(5, 0);
        setup.Load(c);
        EXPECT_EQ(Margins(c, 1), "5 5 120 5");
        EXPECT_EQ(Margins(c, 2), "5 5 5 5");
    }
    {
        // A parameter wins over its node; a non-number attribute reads 0.
        PageSetup setup("<main><edition><first_margin top=\"abc\" left=\"30\"/>"
                        "<margin/></edition></main>");
        // Page 1: the parameter 44 beats the node's 30, top "abc" reads 0, and right and bottom
        // take 80 and 150. Page 2: the empty node gives defaults, except for the bottom parameter
        // 12.
        setup.Params("local t = ...; t.margin_first_left = 44; t.margin_bottom = '12'");
        vpeContext c;
        setup.Load(c);
        EXPECT_EQ(Margins(c, 1), "44 80 0 150");
        EXPECT_EQ(Margins(c, 2), "80 80 150 12");
    }
    // The names are matched by case: 'Landscape' and 'A3' are not recognised and give the defaults
    // 1 and 3.
    const struct
    {
        const char* settings;
        const char* params;
        int orientation;
        int paper;
    } papers[] = {
        {nullptr, "local t = ...; t.paper_orientation = 'Landscape'", 1, 3},
        {nullptr, "local t = ...; t.paper_orientation = 'landscape'", 2, 3},
        {nullptr, "local t = ...; t.paper_size = 'a3'", 1, 12},
        {nullptr, "local t = ...; t.paper_size = 'A3'", 1, 3},
        {"<main><edition><paper size=\"a3\"/></edition></main>", "", 1, 12},
        {"<main><edition><paper size=\"a5\" orientation=\"landscape\"/></edition></main>", "", 2, 14},
        {"<main><edition><paper size=\"a1\"/></edition></main>", "local t = ...; t.paper_size = 'a6'", 1, 68},
        {"<main><edition><paper size=\"a2\"/></edition></main>", "", 1, 64},
        {"<main><edition><paper/></edition></main>", "", 1, 3},
    };
    for (const auto& p : papers)
    {
        PageSetup setup(p.settings);
        setup.Params(p.params);
        vpeContext c;
        // Values other than the defaults 1 and 3, so a property left untouched can be told from
        // one that was reset.
        c.SetPaperOrientation(2).SetPaperSize(12);
        setup.Load(c);
        // Without settings, a property whose parameter is missing is not touched, and the table's
        // column for it is not used. The first row lists paper 3, but 12 is expected.
        if (!p.settings && std::string(p.params).find("paper_size") == std::string::npos)
            EXPECT_EQ(c.GetPaperSize(), 12) << p.params; // no node: left as it was
        else
            EXPECT_EQ(c.GetPaperSize(), p.paper) << p.params;
        // The same rule for the orientation: the rows that give only a paper_size parameter expect
        // the preset 2, not the 1 in the table.
        if (!p.settings && std::string(p.params).find("orientation") == std::string::npos)
            EXPECT_EQ(c.GetPaperOrientation(), 2) << p.params;
        else
            EXPECT_EQ(c.GetPaperOrientation(), p.orientation) << p.params;
    }
}

// What SavePageSetup writes must be what LoadPageSetup understands, for each paper size listed and
// for margins that differ between the first and the later pages.
TEST_F(LuaPageTest, PageSetupSavedIsReadBackAtTheNextRun)
{
    for (int paper : {118, 64, 12, 3, 14, 68})
    {
        vpeContext chosen;
        chosen.SetPaperSize(paper).SetPaperOrientation(2);
        chosen.SetMarginLeft(21, 1).SetMarginTop(33, 2);
        // The edition node is empty, so saving has to add the nodes it needs. The parameters stay
        // empty too, so the fresh context below is filled from the saved settings alone.
        PageSetup setup("<main><edition/></main>");
        chosen.SavePageSetup(setup.settings);
        vpeContext next;
        setup.Load(next);
        EXPECT_EQ(next.GetPaperSize(), paper);
        EXPECT_EQ(next.GetPaperOrientation(), 2);
        EXPECT_EQ(Margins(next, 1), Margins(chosen, 1));
        EXPECT_EQ(Margins(next, 2), Margins(chosen, 2));
    }
}

// ================================================================ editor

TEST_F(LuaPageTest, EditorFunctionsDriveTheEngine)
{
    // In a template's state "editor" is a handle to the engine, so the functions are counted in
    // its metatable, which must also be its own __index for method calls to work.
    EXPECT_EQ(Value(std::string(kCountFunctions) + "(getmetatable(editor))"), "i27 'editor' true");
    EXPECT_EQ(Value("editor:GetPageSize()"), "{'height'=i2970,'width'=i2100,}");
    EXPECT_EQ(Value("editor:GetMarginTop()"), "i150");
    EXPECT_EQ(Value("editor:PageBreak(), editor:PageBreak(), editor:GetPageCount(), editor:GetPageCurrent()"),
              "true true i3 i3");
    {
        // A missing and a surplus argument are each refused with one assertion, while the number
        // text '2' is accepted.
        AssertCounter asserts;
        EXPECT_EQ(Value("editor:SetPageCurrent(), editor:SetPageCurrent('2'), editor:GetPageCurrent(), "
                        "editor:SetPageCurrent(2, 3)"),
                  "false true i2 false");
        EXPECT_EQ(asserts.Count(), 2);
    }
    // From page 2 the break goes to the last page, 3, which exists.
    EXPECT_EQ(Value("editor:SetMarginTop(200), editor:PageBreak(), editor:GetPageCount(), editor:GetMarginTop(3), "
                    "editor:GetMarginTop(1), editor:GetMarginTop(4)"),
              "true true i3 i200 i200 i200");
    // The usable width is the page width less both side margins: 2100 - 120 - 80 = 1900.
    EXPECT_EQ(Value("editor:SetMarginLeft('120abc'), editor:GetMarginLeft(), editor:GetMarginPageWidth()"),
              "true i120 i1900");
    // The height follows the same way, with the top margin set above: 2970 - 200 - 150 = 2620.
    EXPECT_EQ(Value("editor:GetMarginPageHeight(2), editor:GetPageWidth(), editor:GetPageHeight()"),
              "i2620 i2100 i2970");
    {
        // Only the first call has proper arguments; the other five assert once each. The failure
        // value depends on the function: false for actions, 0 for the page count, nil for the page
        // width.
        AssertCounter asserts;
        EXPECT_EQ(Value("editor:TranslateObj('body', 0, 10), editor:TranslateObj('body'), editor.GetPageCount(5), "
                        "editor.GetPageWidth('x'), editor:SetMarginTop(), editor:RemovePage()"),
                  "true false i0 nil false false");
        EXPECT_EQ(asserts.Count(), 5);
    }
    // The last item checks that this name does not exist; the function is called SetPagePreview,
    // as used below.
    EXPECT_EQ(Value("editor:OpenProgressBar('Calcul'), editor:SetProgressBar(5), editor:CloseProgressBar('Fin'), "
                    "editor.SetPreviewPage"),
              "true true true nil");
    EXPECT_EQ(Value("editor:RemovePage(3), editor:GetPageCount(), editor:SetPagePreview(2), editor:GetPagePreview()"),
              "true i2 true i2");
}

TEST_F(LuaPageTest, EditorFillsThePageCountPlaceholder)
{
    // '@99@' is the label the engine gives for the page count. SetPageCountLabel replaces it in
    // objects already created, so it must be called after the last page break to write the final
    // 3.
    vpeObject* text = Create(vpeOBJECT_TEXT, "Page 1 / @99@");
    EXPECT_EQ(Value("editor:GetPageCountLabel(), editor:PageBreak(), editor:PageBreak(), editor:SetPageCountLabel()"),
              "'@99@' true true true");
    // Read before RemoveAllPages below, which destroys the object that text points to.
    EXPECT_EQ(static_cast<vpeObjectText*>(text)->GetText(), "Page 1 / 3");
    EXPECT_EQ(Value("editor:RemoveAllPages(), editor:GetPageCount()"), "true i1");
}

TEST_F(LuaPageTest, TheConsoleWithoutWindowsHasTheSameLibraries)
{
    // This console has a state of its own, outside the stack check in TearDown, so the test clears
    // that stack itself. It takes the openers registered in SetUp.
    luaAppConsole console(-1, 10, true);
    lua_State* state = console.GetState();
    // No engine belongs to this console: "editor" is the library table itself here and can be
    // counted without getmetatable.
    ASSERT_EQ(luaL_dostring(state, (std::string("return ") + kCountFunctions + "(editor)").c_str()), LUA_OK);
    EXPECT_EQ(Canon(state, -3) + " " + Canon(state, -2), "i27 'editor'");
    lua_settop(state, 0);
    for (const auto& [table, expected] : {std::pair{"obj", "i52 'obj'"}, std::pair{"objContext", "i26 'objContext'"}})
    {
        ASSERT_EQ(luaL_dostring(state, (std::string("return ") + kCountFunctions + "(" + table + ")").c_str()), LUA_OK);
        EXPECT_EQ(Canon(state, 1) + " " + Canon(state, 2), expected);
        lua_settop(state, 0);
    }
}

// ================================================================ objContext

TEST_F(LuaPageTest, ObjContextValuesHoldACopy)
{
    // The defaults of a fresh context. Its alignment 2048 is 0x800, the vertical part alone with a
    // horizontal part of 0, and its type 100 is that of a text object.
    EXPECT_EQ(Value("(function() local c = objContext.Create(); return c:GetMarginTop(), c:GetMarginLeft(), "
                    "c:GetAlignVert(), c:GetAlign(), c:GetBkMode(), c:GetType(), c:GetStyle(), c:GetParentId() "
                    "end)()"),
              "i150 i80 i2048 i2048 i84 i100 i9 i-1");
    // GetFont hands out a copy: setting its size to 20 leaves the context's own font at 9.
    EXPECT_EQ(Value("(function() local c = objContext.Create(); local f = c:GetFont(); f:SetSize(20); "
                    "return f:GetName(), f:GetSize(), c:GetFont():GetSize(), c:GetBkColor() == c:GetBkColorStart(), "
                    "c:GetPen():GetSize() end)()"),
              "'Arial' i20 i9 true i2");
    {
        // A nil can be an answer or a failure, and the assertion tells them apart. A context
        // without node gives nil silently; a wrong or missing first argument gives nil with one
        // assertion.
        AssertCounter asserts;
        EXPECT_EQ(Value("objContext.Create():GetNode()"), "nil");
        EXPECT_EQ(asserts.Count(), 0);
        EXPECT_EQ(Value("objContext.GetType('x'), objContext.GetFont(), objContext.GetMarginTop(editor)"),
                  "nil nil nil");
        EXPECT_EQ(asserts.Count(), 3);
    }

    // The host's push: a copy, independent of the context it came from.
    vpeContext source;
    source.SetText("abc").SetNode(nullptr).SetFontName("Mono");
    luaTools::PushObjContext(L(), source);
    lua_setglobal(L(), "held");
    source.SetText("changed").SetFontName("Other");
    EXPECT_EQ(Value("held:GetString(), held:GetFont():GetName()"), "'abc' 'Mono'");

    // Released once, whoever calls the collector.
    AssertCounter asserts;
    // The second __gc must find nothing left to free, and using the released value is refused with
    // one assertion instead of reading freed memory.
    EXPECT_EQ(Value("(function() local c = objContext.Create(); c:__gc(); c:__gc(); return c:GetType() end)()"), "nil");
    EXPECT_EQ(asserts.Count(), 1);
    // Makes enough garbage for the collector to run within the loop as well, then collects fully
    // twice. The value released by hand above is finalized again on the way.
    EXPECT_EQ(Eval("for i = 1, 10000 do local c = objContext.Create(); c:GetFont() end; collectgarbage(); "
                   "collectgarbage()"),
              "");

    // With no push function registered the host still pushes one value, nil, so callers can count
    // on the stack height. TearDown registers the saved function again.
    luaLibraries::SetObjContextPush(nullptr);
    luaTools::PushObjContext(L(), source);
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 1);
}

// ================================================================ obj

TEST_F(LuaPageTest, ObjFunctionsOfEveryObject)
{
    vpeObject* text = Create(vpeOBJECT_TEXT, "abc");
    SetObject("T", text);
    EXPECT_EQ(Value("obj.GetId(T), obj.GetType(T), T:GetPage(), obj.GetParentId(T), obj.GetStyle(T)"),
              "i0 i100 i1 i-1 i9");
    // The table form sets the whole rectangle: sides that are not named become 0 and do not keep
    // the values from Create.
    EXPECT_EQ(Value("obj.SetRect(T, {width = 500}), obj.GetRect(T), obj.GetSize(T)"),
              "true {'height'=i0,'width'=i500,'x'=i0,'y'=i0,} {'height'=i0,'width'=i500,}");
    // The positional order is x, y, width, height; the missing height becomes 0.
    EXPECT_EQ(Value("obj.SetRect(T, 1, '2', 3), obj.GetRect(T)"), "true {'height'=i0,'width'=i3,'x'=i1,'y'=i2,}");
    {
        // A first argument that is no object makes SetRect answer false without an assertion,
        // unlike the functions checked further down. An unknown key asserts once, but the known
        // keys beside it still apply.
        AssertCounter asserts;
        EXPECT_EQ(Value("obj.SetRect(5, 1, 2, 3, 4), obj.SetRect()"), "false false");
        EXPECT_EQ(asserts.Count(), 0);
        EXPECT_EQ(Value("obj.SetRect(T, {z = 1, x = 7}), obj.GetRect(T).x"), "true i7");
        EXPECT_EQ(asserts.Count(), 1);
    }
    {
        // Each of the eight calls asserts once. The failure values differ: GetId gives nil,
        // GetType 0, GetPage -1, and the others false. 'T' is a plain text here, not the handle.
        AssertCounter asserts;
        EXPECT_EQ(Value("obj.SetPage(T, 2, 3), obj.SetVisible(T), obj.SetStyle(T), obj.SetParentId(T, 1, 2), "
                        "obj.GetId(), obj.GetType('T'), obj.GetPage({}), obj.IsVisible(4)"),
                  "false false false false nil i0 i-1 false");
        EXPECT_EQ(asserts.Count(), 8);
    }
    // Hiding the object clears the lowest style bit, so 9 becomes 8. Styles keep only their low
    // byte: 0x1FF is stored as 255.
    EXPECT_EQ(Value("obj.SetVisible(T, false), obj.IsVisible(T), obj.GetStyle(T), obj.SetStyle(T, 0x1FF), "
                    "obj.GetStyle(T), obj.SetParentId(T, '4'), obj.GetParentId(T)"),
              "true false i8 true i255 true i4");
    // Page 9 does not exist, so the move is refused and the object stays on page 2.
    EXPECT_EQ(Value("editor:PageBreak(), obj.SetPage(T, 2), obj.GetPage(T), obj.SetPage(T, 9), obj.GetPage(T)"),
              "true true i2 false i2");

    // The template node: content with and without line ends.
    auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "text");
    // The parent node owns its children and deletes them, so only the root is held by a
    // unique_ptr.
    node->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), "a\nb\r\nc"));
    {
        AssertCounter asserts;
        EXPECT_EQ(Value("obj.GetNode(T), obj.GetNodeContent(T)"), "nil ''");
        EXPECT_EQ(asserts.Count(), 0);
    }
    // The object gets a plain pointer and node keeps ownership. The SetNode(T, nil) below also
    // clears it before node is destroyed, as the object lives longer than this test body.
    text->SetNode(node.get());
    // By default the line ends are taken out and the lines joined; a second argument of false
    // returns the content unchanged.
    EXPECT_EQ(Value("obj.GetNodeContent(T), obj.GetNodeContent(T, false), xmlNode.GetName(obj.GetNode(T))"),
              "'abc' 'a\nb\r\nc' 'text'");
    EXPECT_EQ(Value("obj.SetNode(T, obj.GetNode(T)), obj.SetNode(T, nil), obj.GetNode(T)"), "true true nil");
    EXPECT_EQ(text->GetNode(), nullptr);
    AssertCounter asserts;
    // A missing argument is not the same as an explicit nil: nil clears the node, as above, while
    // leaving it out is refused.
    EXPECT_EQ(Value("obj.SetNode(T, 'x'), obj.SetNode(T)"), "false false");
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(LuaPageTest, ObjFunctionsRefuseKindsOutsideTheirGroup)
{
    SetObject("T", Create(vpeOBJECT_TEXT, "abc"));
    SetObject("Q", Create(vpeOBJECT_QRCODE, "qr"));
    SetObject("F", Create(vpeOBJECT_FRAME));
    SetObject("Ln", Create(vpeOBJECT_LINE));
    SetObject("I", Create(vpeOBJECT_IMAGE));
    // Each call names a real object of a kind the function does not serve, and must assert exactly
    // once. Getters give nil and setters false, except GetImageName, which gives false.
    const EvalCase refused[] = {
        {"obj.GetText(Q)", "nil"},         {"obj.SetText(Ln, 'x')", "false"},    {"obj.GetSpacing(F)", "nil"},
        {"obj.GetAlign(Ln)", "nil"},       {"obj.SetBkMode(Ln, 83)", "false"},   {"obj.GetFont(I)", "nil"},
        {"obj.SetFontWeight(Q)", "false"}, {"obj.GetImageName(T)", "false"},     {"obj.GetImageAdjust(F)", "nil"},
        {"obj.GetPenColor(Ln)", "nil"},    {"obj.SetPenBorder(Ln, 1)", "false"},
    };
    for (const EvalCase& c : refused)
    {
        AssertCounter asserts;
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
        EXPECT_EQ(asserts.Count(), 1) << c.expression;
    }
    // The rows share the objects and run in order, so a getter sees what earlier rows set.
    // Alignment keeps known bits only: 0x204 is stored as 0x200 (512). A missing horizontal value
    // becomes 0x100, and adding vertical 0x400 gives 0x500 (1280). SetBkMode takes numbers: the
    // text 'solid' leads to 84, unlike the same text in a context table.
    const EvalCase accepted[] = {
        {"obj.GetType(Ln), obj.GetRect(Ln).width", "i102 i300"},
        {"obj.GetAlign(Q), obj.GetText(T), obj.GetSpacing(T).left", "i2048 'abc' i8"},
        {"obj.SetBkMode(T, 'solid'), obj.GetBkMode(T), obj.SetBkMode(T, 83), obj.GetBkMode(T)", "true i84 true i83"},
        {"obj.SetAlign(F, 0x204), obj.GetAlign(F), obj.SetAlignHorz(F), obj.GetAlign(F), obj.SetAlignVert(F, 0x400), "
         "obj.GetAlign(F)",
         "true i512 true i256 true i1280"},
        {"obj.SetBkColorStart(F, color.Create(1, 2, 3)), obj.GetBkColorStart(F):Blue(), "
         "obj.SetBkColorEnd(F, 'red'), obj.GetBkColorEnd(F):Red()",
         "true i3 false i255"},
        {"obj.SetTransparentColor(Q, color.Create(9, 9, 9)), obj.GetTransparentColor(Q):Green()", "true i9"},
        {"obj.SetText(T, 'new'), obj.GetText(T), obj.SetText(T, 12), obj.GetText(T)", "true 'new' true '12'"},
        {"obj.SetImageName(I, '16x16_about.png'), obj.GetImageName(I), obj.GetText(I), obj.SetImageAdjust(I, '2'), "
         "obj.GetImageAdjust(I)",
         "true '16x16_about.png' '16x16_about.png' true i2"},
        {"obj.SetText(I, 'other.png'), obj.GetImageName(I)", "true 'other.png'"},
    };
    for (const EvalCase& c : accepted)
    {
        AssertCounter asserts;
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
        // A "false" in the expected text marks the row with one refused call: a colour given as
        // the text 'red', which leaves the old end colour in place.
        EXPECT_EQ(asserts.Count(), c.expected.find("false") == std::string::npos ? 0 : 1) << c.expression;
    }
}

TEST_F(LuaPageTest, ObjTextStyleAndPens)
{
    vpeObject* first = Create(vpeOBJECT_TEXT, "a");
    vpeObject* second = Create(vpeOBJECT_TEXT, "b");
    SetObject("T", first);
    SetObject("U", second);
    // A pen change goes through the document's cache: equal pens are shared.
    EXPECT_EQ(Value("obj.SetPenBorder(T, 15), obj.SetPenBorder(U, 15), obj.GetPenBorder(T), obj.GetPen(T):GetSize()"),
              "true true i15 i2");
    const auto* a = static_cast<vpeObjectFrame*>(first);
    const auto* b = static_cast<vpeObjectFrame*>(second);
    EXPECT_EQ(a->GetPen(), b->GetPen());
    // A missing size becomes 1 and a style that is no number becomes 100. Since the pen was
    // shared, T must move to another pen; changing the shared one would alter U, whose border is
    // still 15.
    EXPECT_EQ(Value("obj.SetPenSize(T), obj.GetPenSize(T), obj.SetPenStyle(T, 'x'), obj.GetPenStyle(T), "
                    "obj.SetPenColor(T, color.Create(0, 0, 255)), obj.GetPenColor(T):Blue(), obj.GetPenBorder(U)"),
              "true i1 true i100 true i255 i15");
    EXPECT_NE(a->GetPen(), b->GetPen());

    // Font: face, size, weight, style and underline; not the value's colour.
    EXPECT_EQ(Value("(function() local f = font.Create(); f:SetName('Mono'); f:SetSize(14); "
                    "f:SetColor(color.Create(255, 0, 0)); return obj.SetFont(T, f), obj.GetFont(T):GetName(), "
                    "obj.GetFont(T):GetSize(), obj.GetFont(T):GetColor():Red() end)()"),
              "true 'Mono' i14 i0");
    // A missing adjust value becomes 3. The orientation accepts a decimal comma: '12,5' is stored
    // as 12.5, though the font value reports it as the integer 12.
    EXPECT_EQ(Value("obj.SetFontColor(T, color.Create(0, 128, 0)), obj.GetFont(T):GetColor():Green(), "
                    "obj.SetFontAdjust(T), obj.GetFont(T):GetAdjust(), obj.SetFontOrientation(T, '12,5'), "
                    "obj.GetFont(T):GetOrientation(), obj.SetFontWeight(T, 700), obj.GetFont(T):GetWeight()"),
              "true i128 true i3 true i12 true i700");
    EXPECT_EQ(static_cast<vpeObjectText*>(first)->GetFontOrientation(), 12.5);
    AssertCounter asserts;
    EXPECT_EQ(Value("obj.SetFont(T, color.Create(1, 1, 1)), obj.SetFontColor(T, 'red'), obj.GetFont(T):GetWeight()"),
              "false false i700");
    EXPECT_EQ(asserts.Count(), 2);

    // An object without pen (outside any document).
    vpeObjectText loose;
    // This object is a local that never joined a document, so it has no pen or font to look up.
    // The global is set to null at the end because the Lua state outlives the object.
    SetObject("L", &loose);
    AssertCounter penless;
    // Without a pen the getters answer fixed values without asserting. SetPenBorder answers true
    // although there is no pen to hold the 3, so the border still reads 0.
    EXPECT_EQ(Value("obj.GetPenColor(L):Red(), obj.GetPenSize(L), obj.GetPenStyle(L), obj.GetPenBorder(L), "
                    "obj.SetPenBorder(L, 3), obj.GetPenBorder(L)"),
              "i0 i0 i100 i0 true i0");
    EXPECT_EQ(penless.Count(), 0);
    // GetPen and GetFont have no such substitute value: each gives nil with one assertion.
    EXPECT_EQ(Value("obj.GetPen(L), obj.GetFont(L)"), "nil nil");
    EXPECT_EQ(penless.Count(), 2);
    SetObject("L", nullptr);
}

// ================================================================ handles kept too long

TEST_F(LuaPageTest, HandlesOfObjectsGoneGiveTheFailureValue)
{
    SetObject("T", Create(vpeOBJECT_TEXT, "abc"));
    SetObject("I", Create(vpeOBJECT_IMAGE));
    // Kept only to compare addresses later; it is not dereferenced once the pages are removed.
    const vpeObject* old = engine.GetObject(0);
    EXPECT_EQ(Value("obj.GetId(T)"), "i0");
    AssertCounter asserts;
    // RemoveAllPages runs first in the list, so each later call meets a handle whose object is
    // gone. That is reported as a line in the log and not as an assertion.
    EXPECT_EQ(Value("editor:RemoveAllPages(), obj.GetId(T), obj.GetType(T), obj.SetText(T, 'x'), T:GetRect(), "
                    "obj.SetRect(T, 1, 2, 3, 4), obj.GetImageName(I)"),
              "true nil i0 false nil false false");
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_TRUE(sink.Has("obj.GetId"));
    EXPECT_TRUE(sink.Has("obj.SetRect"));
    // New objects, one of them perhaps where the old one was, never revive it.
    std::vector<vpeObject*> made;
    // Tries up to 50 times to get an object at the old address and stops as soon as one lands
    // there. The check below holds either way: a handle must not be recognised by its address
    // alone.
    for (int i = 0; i < 50 && (made.empty() || made.back() != old); ++i)
        made.push_back(Create(vpeOBJECT_TEXT, "new"));
    EXPECT_EQ(Value("obj.GetId(T), obj.GetText(T)"), "nil nil");
    EXPECT_EQ(asserts.Count(), 0);
}

TEST_F(LuaPageTest, EditorHandlesOfEnginesGoneGiveTheFailureValue)
{
    // An engine apart from the fixture's, so it can be destroyed while the Lua state that holds
    // its handle lives on.
    auto closed = std::make_unique<vpeEditorEngine>();
    closed->RemoveAllPages();
    luaPage::PushEditor(L(), closed.get());
    lua_setglobal(L(), "old");
    EXPECT_EQ(Value("old:GetPageCount(), old:GetPageWidth()"), "i1 i2100");
    closed.reset();
    AssertCounter asserts;
    // The same failure values as for bad arguments, 0 for the count, nil or false for the rest,
    // but logged instead of asserted.
    EXPECT_EQ(Value("old:GetPageCount(), old:GetPageWidth(), old:PageBreak(), old:GetPageCountLabel(), "
                    "old:SetMarginTop(5)"),
              "i0 nil false nil false");
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_TRUE(sink.Has("editor.GetPageCount"));
    EXPECT_TRUE(sink.Has("editor.SetMarginTop"));
    // A handle of another kind of object is refused as no engine.
    wxObject other;
    // The handle carries the editor's metatable, so only a check of the object's real type can
    // refuse it. The object is alive, which makes this a wrong argument with an assertion, not a
    // handle left over.
    luaTools::PushHandle(L(), "metatable_editor", &other);
    lua_setglobal(L(), "notEngine");
    EXPECT_EQ(Value("notEngine:GetPageCount()"), "i0");
    EXPECT_EQ(asserts.Count(), 1);
    // A null engine still pushes one value, nil, which the caller has to pop.
    luaPage::PushEditor(L(), nullptr);
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 1);
}

TEST_F(LuaPageTest, BadInputGivesTheFailureValue)
{
    SetObject("T", Create(vpeOBJECT_TEXT, "abc"));
    // The rows run in order on the same object and engine. Convertible input is taken silently:
    // 'abc' as 0, '12px' as 12, a table as an empty text. A value of the wrong kind asserts. The
    // rectangle {1, 2, 3} asserts once for each of its three unnamed items and leaves the width 0,
    // while context tables skip such items.
    const struct
    {
        const char* expression;
        const char* expected;
        int asserts;
    } cases[] = {
        // Values of another kind as argument 1.
        {"obj.GetId(objContext.Create()), obj.GetId(color.Create(1, 2, 3)), obj.GetId(editor)", "nil nil nil", 3},
        {"objContext.GetType(T), objContext.GetAlign(font.Create())", "nil nil", 2},
        {"editor.GetPageCount(T), editor.GetPageCount(objContext.Create()), editor.GetPageCount()", "i0 i0 i0", 3},
        // Texts for numbers, numbers for texts, tables, nil and missing values.
        {"obj.SetStyle(T, 'abc'), obj.GetStyle(T)", "true i0", 0},
        {"obj.SetStyle(T, '12px'), obj.GetStyle(T)", "true i12", 0},
        {"obj.SetText(T, 5), obj.GetText(T), obj.SetText(T, {}), obj.GetText(T)", "true '5' true ''", 0},
        {"obj.SetRect(T, {x = nil, width = '7'}), obj.GetRect(T).width", "true i7", 0},
        {"obj.SetRect(T, {1, 2, 3}), obj.GetRect(T).width", "true i0", 3},
        {"obj.SetPage(T, nil), obj.GetPage(T)", "true i1", 0},
        {"obj.SetBkColorStart(T), obj.SetBkColorStart(T, 255), obj.SetFont(T, 'Arial')", "false false false", 3},
        {"obj.SetParentId(T, true), obj.GetParentId(T)", "true i-1", 0},
        {"editor:SetMarginLeft(nil), editor:GetMarginLeft(), editor:SetMarginLeft('x'), editor:GetMarginLeft()",
         "true i0 true i0", 0},
        {"editor:TranslateObj({}, 'x'), editor:SetProgressBar('a', {})", "true true", 0},
    };
    for (const auto& c : cases)
    {
        // A new counter for each row, so a surplus assertion is charged to the expression that
        // raised it.
        AssertCounter asserts;
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.expression;
    }
}
