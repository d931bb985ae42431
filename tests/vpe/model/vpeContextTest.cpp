// The style context: defaults, margin modes, vocabulary words, colours,
// copies, and contexts filled from Lua tables of style keys.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/xml/xml.h>

#include "luaArgs.h"
#include "testSupport.h"
#include "vpeContext.h"

namespace
{
class VpeContextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vpeContext::InitTables(); }
};

// A state holding the result of a chunk on top of its stack.
struct ScriptTable
{
    explicit ScriptTable(const char* chunk) : state(luaL_newstate())
    {
        luaL_openlibs(state);
        ok = luaL_dostring(state, chunk) == LUA_OK;
    }
    ~ScriptTable() { lua_close(state); }
    ScriptTable(const ScriptTable&) = delete;
    ScriptTable& operator=(const ScriptTable&) = delete;
    lua_State* state;
    bool ok = false;
};
} // namespace

TEST_F(VpeContextTest, NewContextHasThePageDefaults)
{
    const vpeContext c;
    EXPECT_EQ(c.GetFontName(), "Arial");
    EXPECT_EQ(c.GetFont().size, 9);
    EXPECT_EQ(c.GetFont().adjust, 4);
    EXPECT_EQ(c.GetFont().colour, vpeColor(0, 0, 0, 255));
    EXPECT_EQ(c.GetPen().width, 2);
    EXPECT_EQ(c.GetPen().style, 100);
    EXPECT_EQ(c.GetBackgroundMode(), 'T');
    EXPECT_EQ(c.GetBackgroundColorStart(), vpeColor(255, 255, 255, 255));
    EXPECT_EQ(c.GetTransparentColor(), vpeColor(0, 0, 0, 0));
    EXPECT_EQ(c.GetAlignHorz(), 0);
    EXPECT_EQ(c.GetAlignVert(), 0x800);
    EXPECT_EQ(c.GetSpacingLeft() + c.GetSpacingRight() + c.GetSpacingTop() + c.GetSpacingBottom(), 24);
    for (int page : {1, -1})
    {
        EXPECT_EQ(c.GetMarginLeft(page), 80);
        EXPECT_EQ(c.GetMarginTop(page), 150);
    }
    EXPECT_EQ(c.GetPaperSize(), 3);
    EXPECT_EQ(c.GetImageAdjust(), 3);
    EXPECT_EQ(c.GetImageType(), 50);
    EXPECT_EQ(c.GetType(), 100);
    EXPECT_EQ(c.GetObjStyle(), 9);
    EXPECT_EQ(c.GetGroupId(), -1);
    EXPECT_EQ(c.GetNode(), nullptr);
    EXPECT_EQ(vpeContext(0).GetSpacingLeft(), 0);
    EXPECT_EQ(vpeContext(0).GetPen().width, 1);
}

TEST_F(VpeContextTest, MarginModesAndAlignmentMasks)
{
    vpeContext c;
    c.SetMarginTop(200, 1);
    EXPECT_EQ(c.GetMarginTop(1), 200);
    EXPECT_EQ(c.GetMarginTop(-1), 150);
    c.SetMarginTop(210, 2);
    EXPECT_EQ(c.GetMarginTop(1), 200);
    EXPECT_EQ(c.GetMarginTop(-1), 210);
    c.SetMarginTop(220, -1);
    EXPECT_EQ(c.GetMarginTop(1), 220);
    EXPECT_EQ(c.GetMarginTop(-1), 220);

    c.SetAlign(0x900);
    EXPECT_EQ(c.GetAlignHorz(), 0x100);
    EXPECT_EQ(c.GetAlignVert(), 0x800);
    c.SetAlignVert(0).SetAlignHorz(0x900);
    EXPECT_EQ(c.GetAlignHorz(), 0x100);
    EXPECT_EQ(c.GetAlignVert(), 0);

    c.SetLine(100, 50, 10, 50);
    EXPECT_EQ(c.GetX(), 11);
    EXPECT_EQ(c.GetWidth(), 89);
    EXPECT_EQ(c.GetY(), 50);
    EXPECT_EQ(c.GetHeight(), 1);
    EXPECT_EQ(c.GetType(), 102);
}

TEST_F(VpeContextTest, WordsOfTheVocabulary)
{
    struct Case
    {
        int (*parse)(const wxString&);
        const char* text;
        int code;
        long asserts;
    };
    const Case cases[] = {
        {vpeContext::ParseAlign, "left", 0x800, 0},
        {vpeContext::ParseAlign, "left|nonsense", 0x800, 1},
        {vpeContext::ParseAlign, "", 0, 0},
        {vpeContext::ParseAlign, "center, bottom", 0xD00, 0},
        {vpeContext::ParseBorder, "*", 255, 0},
        {vpeContext::ParseBorder, "left,top", 5, 0},
        {vpeContext::ParseBorder, "2", 0, 1},
        {vpeContext::ParseBackgroundMode, "72", 'H', 0},
        {vpeContext::ParseBackgroundMode, "", 0, 0},
        {vpeContext::ParseBackgroundMode, "Solid", 'T', 1},
        {vpeContext::ParseBackgroundMode, "solid", 'S', 0},
        {vpeContext::ParseFontAdjust, "best", 7, 0},
        {vpeContext::ParseFontWeight, "bold", 92, 0},
        {vpeContext::ParsePenStyle, "-1", 100, 1},
        {vpeContext::ParseImageAdjust, "scale", 4, 0},
    };
    for (const Case& c : cases)
    {
        AssertCounter counter;
        EXPECT_EQ(c.parse(c.text), c.code) << c.text;
        EXPECT_EQ(counter.Count(), c.asserts) << c.text;
    }
}

TEST_F(VpeContextTest, ColourTexts)
{
    EXPECT_EQ(vpeContext::StringToColour("LTBLUE"), vpeColor(0, 128, 255, 255));
    EXPECT_EQ(vpeContext::StringToColour("RGB 300 20"), vpeColor(44, 20, 0, 255));
    AssertCounter counter;
    EXPECT_EQ(vpeContext::StringToColour("teal"), vpeColor(255, 255, 255, 255));
    EXPECT_EQ(counter.Count(), 1);
}

TEST_F(VpeContextTest, CopiesOwnTheirRecordsAndShareTheNode)
{
    vpeContext source;
    wxXmlNode element(wxXML_ELEMENT_NODE, "text");
    wxXmlNode* node = &element;
    source.SetFontName("Mono").SetPenSize(7).SetText("t").SetNode(node).SetMarginLeft(5, 1);
    vpeContext copy(source);
    EXPECT_EQ(copy.GetFont(), source.GetFont());
    EXPECT_EQ(copy.GetPen(), source.GetPen());
    EXPECT_EQ(copy.GetText(), "t");
    EXPECT_EQ(copy.GetNode(), node);
    EXPECT_EQ(copy.GetMarginLeft(1), 5);
    EXPECT_EQ(copy.GetMarginLeft(-1), 80);
    copy.SetFontName("Other");
    EXPECT_EQ(source.GetFontName(), "Mono");
}

TEST_F(VpeContextTest, StyleKeysFromALuaTable)
{
    ScriptTable t("return { font_size = 12, align = 'center', background_mode = 'solid',"
                  " background_color_start = 'rgb 230 230 230', font_orientation = 45.9,"
                  " font_underlined = 'TRUE', margin_top = 200, 'array item', unknown = 1 }");
    ASSERT_TRUE(t.ok);
    vpeContext c;
    EXPECT_TRUE(c.SetFromLuaTable(t.state, -1));
    EXPECT_EQ(c.GetFont().size, 12);
    EXPECT_EQ(c.GetAlignHorz(), 0x100);
    EXPECT_EQ(c.GetAlignVert(), 0x800);
    EXPECT_EQ(c.GetBackgroundMode(), 'S');
    EXPECT_EQ(c.GetBackgroundColorStart(), vpeColor(230, 230, 230, 255));
    EXPECT_EQ(c.GetBackgroundColorEnd(), vpeColor(255, 255, 255, 255));
    EXPECT_EQ(c.GetFont().orientation, 45.0);
    EXPECT_FALSE(c.GetFont().underlined);
    EXPECT_EQ(c.GetMarginTop(1), 200);
    EXPECT_EQ(c.GetMarginTop(-1), 200);

    ScriptTable numbers("return { align = 2304, font_orientation = '-30', font_underlined = true }");
    vpeContext d;
    AssertCounter counter;
    d.SetFromLuaTable(numbers.state, -1);
    EXPECT_EQ(counter.Count(), 1); // 2304 is no alignment word
    EXPECT_EQ(d.GetAlignHorz(), 0);
    EXPECT_EQ(d.GetAlignVert(), 0);
    EXPECT_EQ(d.GetFont().orientation, -30.0);
    EXPECT_TRUE(d.GetFont().underlined);
}

TEST_F(VpeContextTest, ContextStacksApplyTheirEntriesInOrder)
{
    ScriptTable t("return { { obj = { font_size = 10, font_name = 'Outer' } }, { wnd = {} },"
                  " { obj = { font_size = 14 } } }");
    vpeContext c;
    EXPECT_TRUE(c.SetFromLuaParams(t.state, -1, "obj"));
    EXPECT_EQ(c.GetFont().size, 14);
    EXPECT_EQ(c.GetFontName(), "Outer");
    AssertCounter counter;
    lua_pushinteger(t.state, 3);
    EXPECT_FALSE(c.SetFromLuaParams(t.state, -1, "obj"));
    EXPECT_EQ(counter.Count(), 1);
}
