// The style context: defaults, margin modes, vocabulary words, colours,
// copies, and contexts filled from Lua tables of style keys.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <lua.hpp>
#include <wx/xml/xml.h>

#include "luaArgs.h"
#include "testSupport.h"
#include "vpeContext.h"
#include "vpeConvert.h"
#include "vpeEditorEngine.h"

namespace
{
class VpeContextTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite, since the tests look words up in these
    // tables.
    static void SetUpTestSuite() { vpeContext::InitTables(); }
};

// A state holding the result of a chunk on top of its stack.
struct ScriptTable
{
    explicit ScriptTable(const char* chunk) : state(luaL_newstate())
    {
        luaL_openlibs(state);
        // The result of the chunk stays on the stack, where the tests reach it at index -1. If the
        // chunk fails, an error message lies there instead and ok is false.
        ok = luaL_dostring(state, chunk) == LUA_OK;
    }
    ~ScriptTable() { lua_close(state); }
    // A copy would close the same state a second time in its destructor, so copying is ruled out.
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
    // 0x800 is the code of center_vertical, so text is centred vertically unless told otherwise.
    EXPECT_EQ(c.GetAlignVert(), 0x800);
    // The four sides are 8 + 8 + 4 + 4: the left and right spacing is twice that of top and
    // bottom.
    EXPECT_EQ(c.GetSpacingLeft() + c.GetSpacingRight() + c.GetSpacingTop() + c.GetSpacingBottom(), 24);
    // When reading a margin, 1 asks for the first page and -1 for the other pages.
    for (int page : {1, -1})
    {
        EXPECT_EQ(c.GetMarginLeft(page), 80);
        EXPECT_EQ(c.GetMarginRight(page), 80);
        EXPECT_EQ(c.GetMarginTop(page), 150);
        EXPECT_EQ(c.GetMarginBottom(page), 150);
    }
    EXPECT_EQ(c.GetSpacingLeft(), 8);
    EXPECT_EQ(c.GetSpacingTop(), 4);
    EXPECT_EQ(c.GetPaperSize(), 3);
    EXPECT_EQ(c.GetPaperOrientation(), 1);
    EXPECT_EQ(c.GetParentId(), -1);
    EXPECT_EQ(c.GetHatchStyle(), -1);
    EXPECT_EQ(c.GetImageAdjust(), 3);
    EXPECT_EQ(c.GetImageType(), 50);
    EXPECT_EQ(c.GetType(), 100);
    EXPECT_EQ(c.GetObjStyle(), 9);
    EXPECT_EQ(c.GetGroupId(), -1);
    EXPECT_EQ(c.GetNode(), nullptr);
    // With argument 0 the context starts without the page defaults: no spacing, and a pen of 1
    // instead of 2.
    EXPECT_EQ(vpeContext(0).GetSpacingLeft(), 0);
    EXPECT_EQ(vpeContext(0).GetPen().width, 1);
}

TEST_F(VpeContextTest, MarginModesAndAlignmentMasks)
{
    vpeContext c;
    // Two values are kept for a margin. Setting with 1 changes the first page's, with 2 that of
    // the other pages, and with -1 both. Reading with -1 gives the value for the other pages, so
    // -1 does not mean the same in the setter and the getter.
    c.SetMarginTop(200, 1);
    EXPECT_EQ(c.GetMarginTop(1), 200);
    EXPECT_EQ(c.GetMarginTop(-1), 150);
    c.SetMarginTop(210, 2);
    EXPECT_EQ(c.GetMarginTop(1), 200);
    EXPECT_EQ(c.GetMarginTop(-1), 210);
    c.SetMarginTop(220, -1);
    EXPECT_EQ(c.GetMarginTop(1), 220);
    EXPECT_EQ(c.GetMarginTop(-1), 220);

    // One code holds both directions: 0x900 splits into 0x100 horizontally and 0x800 vertically.
    c.SetAlign(0x900);
    EXPECT_EQ(c.GetAlignHorz(), 0x100);
    EXPECT_EQ(c.GetAlignVert(), 0x800);
    // SetAlignHorz keeps just the horizontal bits of its argument. The 0x800 in 0x900 must not
    // bring back the vertical part that was cleared a moment before.
    c.SetAlignVert(0).SetAlignHorz(0x900);
    EXPECT_EQ(c.GetAlignHorz(), 0x100);
    EXPECT_EQ(c.GetAlignVert(), 0);

    // The line runs from right to left and is stored with a positive width. The numbers match a
    // size of difference plus one: 10 - 100 + 1 = -89, so the start moves to 100 - 89 = 11 and the
    // width becomes 89. The level direction gives 50 - 50 + 1 = 1.
    c.SetLine(100, 50, 10, 50);
    EXPECT_EQ(c.GetX(), 11);
    EXPECT_EQ(c.GetWidth(), 89);
    EXPECT_EQ(c.GetY(), 50);
    EXPECT_EQ(c.GetHeight(), 1);
    // SetLine also changes the type of the object to be made.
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
    // Words are joined by a comma or a bar and their codes combined: center 0x900 with bottom
    // 0x400 gives 0xD00, and border left 1 with top 4 gives 5. An unknown word adds nothing and
    // asserts once. Case matters, so "Solid" falls back to 'T'. A number can stand for a
    // background mode, 72 being the character code of 'H', whereas "2" is no border word.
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
        // A counter for each case ties the asserts to the text that caused them.
        AssertCounter counter;
        EXPECT_EQ(c.parse(c.text), c.code) << c.text;
        EXPECT_EQ(counter.Count(), c.asserts) << c.text;
    }
}

TEST_F(VpeContextTest, ColourTexts)
{
    // Names are matched without regard to case. After "rgb " up to three numbers are read: missing
    // ones are 0 and further ones are ignored. Parts that are no whole number, such as "a" or
    // "2.5", count as 0, and so does a number too long to hold, which is not limited to 255.
    // Without the blank, "rgb" is an unknown name and gives white with an assert.
    const struct
    {
        const char* text;
        vpeColor colour;
        long asserts;
    } cases[] = {
        {"LTBLUE", {0, 128, 255, 255}, 0},
        {"Red", {192, 0, 0, 255}, 0},
        {"LtGray", {230, 230, 230, 255}, 0},
        {"rgb 192 0 0", {192, 0, 0, 255}, 0},
        // The numbers follow the "rgb " found; out of range is limited.
        {"x rgb 1 2 3", {1, 2, 3, 255}, 0},
        {"RGB 300 20", {255, 20, 0, 255}, 0},
        {"rgb -5 7", {0, 7, 0, 255}, 0},
        {"rgb ", {0, 0, 0, 255}, 0},
        {"rgb 1", {1, 0, 0, 255}, 0},
        {"rgb  9   8  7 6 5", {9, 8, 7, 255}, 0},
        {"rgb a 2.5 3", {0, 0, 3, 255}, 0},
        {"rgb 99999999999999999999 1 1", {0, 1, 1, 255}, 0},
        {"teal", {255, 255, 255, 255}, 1},
        {"", {255, 255, 255, 255}, 1},
        {"rgb", {255, 255, 255, 255}, 1},
    };
    for (const auto& c : cases)
    {
        AssertCounter counter;
        EXPECT_EQ(vpeContext::StringToColour(c.text), c.colour) << c.text;
        EXPECT_EQ(counter.Count(), c.asserts) << c.text;
    }
    EXPECT_EQ(vpeContext::ColourToString(vpeColor(192, 0, 0, 255)), "Red");
    // A name is given just for an exact match, opacity included. The rgb form has no place for
    // opacity, so this colour would read back with 255 instead of 128.
    EXPECT_EQ(vpeContext::ColourToString(vpeColor(192, 0, 0, 128)), "rgb 192 0 0");
    EXPECT_EQ(vpeContext::ColourToString(vpeColor(1, 2, 3, 255)), "rgb 1 2 3");
    // Every named colour reads back under its own name.
    for (const char* name : {"Black",    "DkGray",  "Gray",      "LtGray",   "White",  "DkRed",    "Red",     "LtRed",
                             "DkOrange", "Orange",  "LtOrange",  "DkYellow", "Yellow", "LtYellow", "DkGreen", "Green",
                             "LtGreen",  "HiGreen", "BlueGreen", "Olive",    "Brown",  "DkBlue",   "Blue",    "LtBlue",
                             "LtLtBlue", "HiBlue",  "Cyan",      "DkPurple", "Purple", "Magenta"})
        EXPECT_EQ(vpeContext::ColourToString(vpeContext::StringToNamedColour(wxString(name).Upper())), name);
    AssertCounter counter;
    // This lookup knows names alone. An rgb text, which StringToColour would accept, gives white
    // and an assert.
    EXPECT_EQ(vpeContext::StringToNamedColour("rgb 1 2 3"), vpeColor(255, 255, 255, 255));
    EXPECT_EQ(counter.Count(), 1);
}

TEST_F(VpeContextTest, VocabularyTablesBothWays)
{
    using Table = std::vector<std::pair<const char*, int>>;
    const struct
    {
        const vpeContext::CodeTable& table;
        int (*parse)(const wxString&);
        // Null for the borders, which are tested in the reading direction alone.
        wxString (*name)(int);
        Table entries;
    } tables[] = {
        {vpeContext::GetAlignTable(),
         vpeContext::ParseAlign,
         vpeContext::AlignToString,
         {{"left", 0x800},
          {"right", 0xA00},
          {"top", 0},
          {"bottom", 0x400},
          {"center_horizontal", 0x100},
          {"center_vertical", 0x800},
          {"center", 0x900}}},
        {vpeContext::GetBackgroundTable(),
         vpeContext::ParseBackgroundMode,
         vpeContext::BackgroundModeToString,
         {{"transparent", 'T'},
          {"transparent_color", 't'},
          {"solid", 'S'},
          {"solid_text", 's'},
          {"gradient_line_horz", 'H'},
          {"gradient_line_vert", 'V'},
          {"gradient_line", 'L'},
          {"gradient_ellipse", 'E'}}},
        {vpeContext::GetBorderTable(),
         vpeContext::ParseBorder,
         nullptr,
         {{"none", 0},
          {"left", 1},
          {"right", 2},
          {"top", 4},
          {"bottom", 8},
          {"diag_up", 16},
          {"diag_down", 32},
          {"mid_horz", 64},
          {"mid_vert", 128},
          {"all", 15},
          {"*", 255},
          {"0", 0},
          {"1", 15}}},
        {vpeContext::GetFontAdjustTable(),
         vpeContext::ParseFontAdjust,
         vpeContext::FontAdjustToString,
         {{"none", 0}, {"width", 1}, {"height", 2}, {"ellipsize", 4}, {"both", 3}, {"max", 7}, {"best", 7}}},
        {vpeContext::GetFontStyleTable(),
         vpeContext::ParseFontStyle,
         vpeContext::FontStyleToString,
         {{"normal", 90}, {"italic", 93}, {"slant", 94}, {"max", 95}}},
        {vpeContext::GetFontWeightTable(),
         vpeContext::ParseFontWeight,
         vpeContext::FontWeightToString,
         {{"normal", 90}, {"light", 91}, {"bold", 92}, {"max", 93}}},
        {vpeContext::GetImageAdjustTable(),
         vpeContext::ParseImageAdjust,
         vpeContext::ImageAdjustToString,
         {{"none", 0}, {"width", 1}, {"height", 2}, {"best", 3}, {"scale", 4}}},
        {vpeContext::GetPenStyleTable(),
         vpeContext::ParsePenStyle,
         vpeContext::PenStyleToString,
         {{"solid", 100},
          {"dot", 101},
          {"long_dash", 102},
          {"short_dash", 103},
          {"dot_dash", 104},
          {"user_dash", 105}}},
    };
    for (const auto& t : tables)
    {
        // Exactly the listed words, each read to its code; a code gives the
        // first of its words in name order.
        EXPECT_EQ(t.table.size(), t.entries.size());
        // The way back is checked by code and not by word, because words can share a code: "left"
        // and "center_vertical" are both 0x800, so "left" comes back as "center_vertical".
        for (const auto& [word, code] : t.entries)
        {
            AssertCounter counter;
            EXPECT_EQ(t.parse(word), code) << word;
            if (!t.name)
                continue;
            const wxString back = t.name(code);
            EXPECT_EQ(t.parse(back), code) << word;
            // Compares the word given with the others of the same code; none may sort before it.
            // For font adjust 7 that means "best" and not "max".
            for (const auto& [other, otherCode] : t.entries)
                if (otherCode == code)
                {
                    EXPECT_LE(back.compare(other), 0) << word << " gives " << back;
                }
            EXPECT_EQ(counter.Count(), 0) << word;
        }
    }
    // A code without a word gives the table's fallback word and one assert. Codes are looked up
    // whole, not bit by bit: 0x200 alone has no word, since "right" is 0xA00, and so it becomes
    // "center".
    const struct
    {
        wxString (*name)(int);
        int code;
        const char* word;
        long asserts;
    } names[] = {
        {vpeContext::FontAdjustToString, 7, "best", 0},   {vpeContext::AlignToString, 0x800, "center_vertical", 0},
        {vpeContext::AlignToString, 0, "top", 0},         {vpeContext::AlignToString, 0x200, "center", 1},
        {vpeContext::PenStyleToString, 106, "solid", 1},  {vpeContext::FontWeightToString, 93, "max", 0},
        {vpeContext::FontStyleToString, 91, "normal", 1}, {vpeContext::BackgroundModeToString, 'x', "transparent", 1},
        {vpeContext::ImageAdjustToString, -1, "none", 1}, {vpeContext::FontAdjustToString, 8, "none", 1},
    };
    for (const auto& c : names)
    {
        AssertCounter counter;
        EXPECT_EQ(c.name(c.code), c.word) << c.code;
        EXPECT_EQ(counter.Count(), c.asserts) << c.code;
    }
    // Built once: a second call keeps the tables.
    const auto* before = &vpeContext::GetAlignTable().at("left");
    vpeContext::InitTables();
    // Compares the address of the entry, not its value, since rebuilt tables would hold equal
    // codes.
    EXPECT_EQ(&vpeContext::GetAlignTable().at("left"), before);
}

TEST_F(VpeContextTest, ShortForms)
{
    // The short readers take letters as well as some full words. Border letters add up: "lb" is 1
    // + 8 = 9 and "trbl" is 4 + 2 + 8 + 1 = 15. Capitals are not recognised: "LR" and "Total" give
    // 0 without an assert, while "Solid" does assert. The pen reader falls back to 106, a code
    // PenStyleToString has no word for, whereas ParsePenStyle falls back to 100.
    const struct
    {
        int (*parse)(const wxString&);
        const char* text;
        int code;
        long asserts;
    } cases[] = {
        {vpeContext::ParseFontAdjustShort, "0", 0, 0},
        {vpeContext::ParseFontAdjustShort, "1", 7, 0},
        {vpeContext::ParseFontAdjustShort, "we", 3, 0},
        {vpeContext::ParseFontAdjustShort, "height", 2, 0},
        {vpeContext::ParseFontAdjustShort, "total", 7, 0},
        {vpeContext::ParseFontAdjustShort, "Total", 0, 0},
        {vpeContext::ParseBorderLetters, "0", 0, 0},
        {vpeContext::ParseBorderLetters, "1", 15, 0},
        {vpeContext::ParseBorderLetters, "lb", 9, 0},
        {vpeContext::ParseBorderLetters, "trbl", 15, 0},
        {vpeContext::ParseBorderLetters, "LR", 0, 0},
        {vpeContext::ParseBackgroundModeShort, "t", 'T', 0},
        {vpeContext::ParseBackgroundModeShort, "s", 'S', 0},
        {vpeContext::ParseBackgroundModeShort, "gradient_line_horz", 'H', 0},
        {vpeContext::ParseBackgroundModeShort, "e", 'E', 0},
        {vpeContext::ParseBackgroundModeShort, "v", 'T', 1},
        {vpeContext::ParsePenStyleShort, "t", 106, 0},
        {vpeContext::ParsePenStyleShort, "d", 101, 0},
        {vpeContext::ParsePenStyleShort, "user_dash", 105, 0},
        {vpeContext::ParsePenStyleShort, "Solid", 106, 1},
    };
    for (const auto& c : cases)
    {
        AssertCounter counter;
        EXPECT_EQ(c.parse(c.text), c.code) << c.text;
        EXPECT_EQ(counter.Count(), c.asserts) << c.text;
    }
    // The direction is compared as a whole value. 16 and 32 are each horizontal, yet their sum 48
    // is an ellipse, as is 0; the sum of all four, 240, is the slanting line.
    const std::pair<int, int> directions[] = {{16, 'H'},  {32, 'H'}, {64, 'V'}, {128, 'V'},
                                              {240, 'L'}, {48, 'E'}, {0, 'E'}};
    for (const auto& [direction, mode] : directions)
        EXPECT_EQ(vpeContext::BackgroundModeFromDirection(direction), mode) << direction;

    // Only the parts the text makes non-zero change (0x999 marks a part
    // left alone).
    const struct
    {
        // "center" fills the direction the other word leaves open: in "right, center" it supplies
        // the vertical 0x800, in "center,bottom" the horizontal 0x100. "left" and "top" stand for
        // 0 and so change nothing. Three words together or a capital letter change nothing either.
        const char* text;
        int horizontal, vertical;
    } pairs[] = {
        {"right", 0x200, 0x999},         {"bottom", 0x999, 0x400},   {"center", 0x100, 0x800},
        {"left", 0x999, 0x999},          {"top", 0x999, 0x999},      {"center,bottom", 0x100, 0x400},
        {"right, center", 0x200, 0x800}, {"left,top", 0x999, 0x999}, {"right,bottom,center", 0x999, 0x999},
        {"Right", 0x999, 0x999},
    };
    for (const auto& c : pairs)
    {
        // Set afresh for each text, because the function leaves a part untouched when it has
        // nothing to say about it.
        int horizontal = 0x999, vertical = 0x999;
        vpeContext::ParseAlignPair(c.text, horizontal, vertical);
        EXPECT_EQ(horizontal, c.horizontal) << c.text;
        EXPECT_EQ(vertical, c.vertical) << c.text;
    }
}

TEST_F(VpeContextTest, FontWeightsAndStylesBothWays)
{
    const struct
    {
        int weight, style;
    } cases[] = {{90, 90}, {91, 93}, {92, 94}, {93, 90}};
    for (const auto& c : cases)
    {
        vpeContext context;
        context.SetFontName("Arial").SetFontSize(12).SetFontWeight(c.weight).SetFontStyle(c.style);
        wxFont font;
        vpeEditorEngine::ContextToFont(context, font);
        ASSERT_TRUE(font.IsOk());
        // A new context receives the values, so what is compared below has passed through the
        // wxFont and cannot be left over from the first context.
        vpeContext back;
        vpeEditorEngine::FontToContext(font, back);
        EXPECT_EQ(back.GetFont().weight, c.weight) << c.weight;
        EXPECT_EQ(back.GetFont().style, c.style) << c.style;
        EXPECT_EQ(back.GetFont().size, 12);
    }
    EXPECT_EQ(vpeWeightToWx(92), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(vpeWeightToWx(93), wxFONTWEIGHT_MAX);
    // The function expects the context's own codes, 90 to 93. A toolkit weight such as 700 is
    // unknown to it and becomes normal, not bold.
    EXPECT_EQ(vpeWeightToWx(700), wxFONTWEIGHT_NORMAL);
    // The way back sorts the toolkit's numbers into four codes: 100 and 300 are light, 400 and 500
    // normal, 600 and 800 bold, 1000 the maximum. 0 counts as normal. Weights in between are
    // therefore not preserved on a round trip.
    const std::pair<int, int> numeric[] = {{100, 91}, {300, 91}, {400, 90},  {500, 90},
                                           {600, 92}, {800, 92}, {1000, 93}, {0, 90}};
    for (const auto& [toolkit, record] : numeric)
        EXPECT_EQ(vpeWeightFromWx(toolkit), record) << toolkit;
}

TEST_F(VpeContextTest, ResetKeepsTextPenLookAndTransparentColour)
{
    vpeContext c;
    // These fields must survive a reset. Of the next two lines just the font weight does; the rest
    // returns to defaults, so values are chosen that differ from them.
    c.SetText("t").SetPenStyle(101).SetPenColor(vpeColor(1, 2, 3)).SetBorder(15).SetTransparentColor(vpeColor(4, 5, 6));
    c.SetFontName("Mono").SetFontSize(20).SetFontWeight(92).SetPenSize(9).SetRect(1, 2, 3, 4).SetGroupId(5);
    c.SetMargin(10, -1).SetSpacing(3).SetAlign(0x600).SetType(1).SetBackgroundMode('S');
    c.Reset(0);
    EXPECT_EQ(c.GetText(), "t");
    EXPECT_EQ(c.GetPen().style, 101);
    EXPECT_EQ(c.GetPen().colour, vpeColor(1, 2, 3));
    EXPECT_EQ(c.GetPen().border, 15);
    EXPECT_EQ(c.GetTransparentColor(), vpeColor(4, 5, 6));
    EXPECT_EQ(c.GetFontName(), "Arial");
    EXPECT_EQ(c.GetFont().size, 9);
    EXPECT_EQ(c.GetFont().weight, 92); // the font's other fields stay
    // The width is the one part of the pen that a reset changes; style, colour and border were
    // checked above.
    EXPECT_EQ(c.GetPen().width, 1);
    // The sum stands for three checks: margins and spacing are all 0 after Reset(0).
    EXPECT_EQ(c.GetMarginLeft(1) + c.GetMarginBottom(-1) + c.GetSpacingTop(), 0);
    EXPECT_EQ(c.GetX() + c.GetY() + c.GetWidth() + c.GetHeight(), 0);
    EXPECT_EQ(c.GetGroupId(), -1);
    EXPECT_EQ(c.GetAlignHorz(), 0);
    EXPECT_EQ(c.GetAlignVert(), 0x800);
    EXPECT_EQ(c.GetType(), 100);
    EXPECT_EQ(c.GetBackgroundMode(), 'T');
    // Argument 1 brings back the page defaults that a new context has: pen 2, margins 80 and 150,
    // spacing 8 and 4.
    c.Reset(1);
    EXPECT_EQ(c.GetPen().width, 2);
    EXPECT_EQ(c.GetMarginRight(1), 80);
    EXPECT_EQ(c.GetMarginBottom(2), 150);
    EXPECT_EQ(c.GetSpacingRight(), 8);
    EXPECT_EQ(c.GetSpacingBottom(), 4);
    EXPECT_EQ(c.GetPaperOrientation(), 1);
}

TEST_F(VpeContextTest, CopiesOwnTheirRecordsAndShareTheNode)
{
    vpeContext source;
    // The node lives on the stack, and two contexts point to it by the end. Neither may delete it:
    // a context borrows its node and must not outlive it in use.
    wxXmlNode element(wxXML_ELEMENT_NODE, "text");
    wxXmlNode* node = &element;
    source.SetFontName("Mono").SetPenSize(7).SetText("t").SetNode(node).SetMarginLeft(5, 1);
    vpeContext copy(source);
    EXPECT_EQ(copy.GetFont(), source.GetFont());
    EXPECT_EQ(copy.GetPen(), source.GetPen());
    EXPECT_EQ(copy.GetText(), "t");
    EXPECT_EQ(copy.GetNode(), node);
    EXPECT_EQ(copy.GetMarginLeft(1), 5);
    // Both margin values are copied, the one set for the first page and the untouched one for the
    // others.
    EXPECT_EQ(copy.GetMarginLeft(-1), 80);
    // Changing the copy must not reach the source, which would happen if both shared one font
    // record.
    copy.SetFontName("Other");
    EXPECT_EQ(source.GetFontName(), "Mono");
}

TEST_F(VpeContextTest, StyleKeysFromALuaTable)
{
    // The table mixes style keys with an array item and an unknown key. Those two are passed over,
    // and the call still returns true.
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
    // The table sets the start colour alone, so the end colour keeps its default white.
    EXPECT_EQ(c.GetBackgroundColorEnd(), vpeColor(255, 255, 255, 255));
    // The fraction is cut off, not rounded: 45.9 becomes 45.
    EXPECT_EQ(c.GetFont().orientation, 45.0);
    // The text 'TRUE' does not switch underlining on; the boolean true in the next table does.
    EXPECT_FALSE(c.GetFont().underlined);
    EXPECT_EQ(c.GetMarginTop(1), 200);
    // A margin key without a page applies to the first page and the others alike.
    EXPECT_EQ(c.GetMarginTop(-1), 200);

    // 2304 is 0x900, the code of "center", but align is read as words, so the number is rejected.
    // The alignment becomes 0 in both directions, replacing even the default 0x800. An orientation
    // given as numeric text is accepted.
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
    // The entries are applied from first to last, and just the part under the wanted name is used.
    // The last size, 14, wins over 10, while the font name from the first entry stays because
    // nothing later sets it. The entry that holds only wnd is skipped.
    ScriptTable t("return { { obj = { font_size = 10, font_name = 'Outer' } }, { wnd = {} },"
                  " { obj = { font_size = 14 } } }");
    vpeContext c;
    EXPECT_TRUE(c.SetFromLuaParams(t.state, -1, "obj"));
    EXPECT_EQ(c.GetFont().size, 14);
    EXPECT_EQ(c.GetFontName(), "Outer");
    AssertCounter counter;
    // The number now lies on top of the stack, so index -1 means it and no longer the table. A
    // value that is no table is refused with an assert.
    lua_pushinteger(t.state, 3);
    EXPECT_FALSE(c.SetFromLuaParams(t.state, -1, "obj"));
    EXPECT_EQ(counter.Count(), 1);
}
