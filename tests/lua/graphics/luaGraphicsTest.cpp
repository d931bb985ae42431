// The libraries color, font and pen.
#include <lua.hpp>

#include "luaGraphics.h"
#include "luaLibTestSupport.h"
#include "luaLibraries.h"
#include "luaTestSupport.h"
#include "luaTools.h"
#include "luaToolsTestSupport.h"
#include "testSupport.h"
#include "vpeContext.h"

namespace
{
// Exercises the Lua libraries for colours, fonts and pens on a state opened afresh for each case.
// Most checks evaluate a Lua expression through Value, which gives the results as one text with an
// i before integers and quotes around strings. Calls with wrong arguments must return nil, false
// or 0 and raise an assert, which an AssertCounter counts while it is in scope. The later cases
// work from C++: they push objects as copies, read them back from the stack or a record, and check
// which states receive the libraries.
class LuaGraphicsTest : public LuaLibTest
{
protected:
    void SetUp() override
    {
        LuaLibTest::SetUp();
        luaGraphics::Open(L);
    }
};

// The four components of a colour expression.
std::string Rgba(const std::string& colour)
{
    // The function called on the spot lets one expression yield four results while the colour is
    // created just once.
    return "(function() local c = " + colour + "; return c:Red(), c:Green(), c:Blue(), c:Alpha() end)()";
}
} // namespace

TEST_F(LuaGraphicsTest, Colours)
{
    // In a single number red is the lowest byte: 0x123456 gives 0x56 = 86, 0x34 = 52 and 0x12 =
    // 18. In a text, a part that is no number becomes 0. Components keep their low eight bits, so
    // 300 becomes 300 - 256 = 44. The name 'red' means 192 and not 255. Alpha is 255 unless given.
    const EvalCase cases[] = {
        {"255", "i255 i0 i0 i255"},
        {"65280", "i0 i255 i0 i255"},
        {"0x123456", "i86 i52 i18 i255"},
        {"'10, 20, 30'", "i10 i20 i30 i255"},
        {"'10,20,30,128'", "i10 i20 i30 i128"},
        {"'10, x, 300'", "i10 i0 i44 i255"},
        {"'red'", "i192 i0 i0 i255"},
        {"'rgb 1 2 3'", "i1 i2 i3 i255"},
        {"300, 0, 0", "i44 i0 i0 i255"},
        {"1, 2, 3, 4", "i1 i2 i3 i4"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(Rgba("color.Create(" + c.expression + ")")), c.expected) << c.expression;
    // 1 + 2 * 256 + 3 * 65536 = 197121, the same for both alphas, so GetRGB leaves alpha out. The
    // comparison below does take it into account.
    EXPECT_EQ(Value("color.Create(1, 2, 3, 9):GetRGB(), color.Create(1, 2, 3, 255):GetRGB()"), "i197121 i197121");
    EXPECT_EQ(Value("color.Create(1, 2, 3) == color.Create('1,2,3'), color.Create(1, 2, 3, 0) == color.Create(1, 2, 3)"),
              "true false");
    AssertCounter asserts;
    EXPECT_EQ(Value("color.Create(1, 2), color.Create(), color.Create(2.5), color.Red({}), color.GetRGB()"),
              "nil nil nil i0 i0");
    // Five bad calls, five asserts. Create answers with nil, while the readers fall back to 0.
    EXPECT_EQ(asserts.Count(), 5);
}

TEST_F(LuaGraphicsTest, Fonts)
{
    EXPECT_EQ(Value("(function() local f = font.Create(); return f:GetName(), f:GetSize(), f:GetWeight(), "
                    "f:GetStyle(), f:GetUnderlined(), f:GetOrientation(), f:GetAdjust(), "
                    "f:GetColor() == color.Create(0, 0, 0) end)()"),
              "'' i9 i90 i90 false i0 i4 true");
    // The getters come after the setters in the same return list, so they read what was just
    // stored.
    EXPECT_EQ(Value("(function() local f = font.Create(); return f:SetName('Arial'), f:SetSize(12), f:SetWeight(700), "
                    "f:SetStyle(2), f:SetUnderlined(true), f:SetColor(color.Create(255)), f:SetOrientation(-45), "
                    "f:SetAdjust(7), f:GetName(), f:GetSize(), f:GetWeight(), f:GetStyle(), f:GetUnderlined(), "
                    "f:GetColor():Red(), f:GetOrientation(), f:GetAdjust() end)()"),
              "true true true true true true true true 'Arial' i12 i700 i2 true i255 i-45 i7");
    AssertCounter asserts;
    // A refused value leaves the font as it was, so the size is still 9 and the orientation 0.
    // Types are strict: 1 is no boolean, and the text 'red' is no colour object here, although
    // color.Create takes it.
    EXPECT_EQ(Value("(function() local f = font.Create(); return f:SetSize(10.5), f:SetUnderlined(1), "
                    "f:SetOrientation(1.5), f:SetColor('red'), f:SetName({}), f:GetSize(), f:GetOrientation() end)()"),
              "false false false false false i9 i0");
    EXPECT_EQ(Value("font.GetSize({}), font.GetName()"), "nil nil");
    // The five refused setters and the two calls without a font give seven asserts.
    EXPECT_EQ(asserts.Count(), 7);
    // Fonts are compared by content, and upper and lower case count in the name.
    EXPECT_EQ(Value("(function() local a, b = font.Create(), font.Create(); a:SetName('Arial'); b:SetName('arial'); "
                    "local differ = a == b; b:SetName('Arial'); return differ, a == b end)()"),
              "false true");
    // Released once, even when a script calls the collector itself.
    EXPECT_EQ(Value("(function() local f = font.Create(); f:SetName(string.rep('x', 100)); f:__gc(); f:__gc(); "
                    "return f:GetName() end)()"),
              "nil");
}

TEST_F(LuaGraphicsTest, Pens)
{
    // The constructor is lenient: the text '3' passes as a size, while 2.5 and an argument that is
    // no table leave the defaults in place.
    const EvalCase cases[] = {
        {"pen.Create()", "i1 i100 true i0"},
        {"pen.Create({size = '3', style = 101, color = color.Create(255)})", "i3 i101 false i0"},
        {"pen.Create({size = 2.5})", "i1 i100 true i0"},
        {"pen.Create('x')", "i1 i100 true i0"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value("(function() local p = " + c.expression +
                        "; return p:GetSize(), p:GetStyle(), p:GetColor() == color.Create(0, 0, 0), p:GetBorder() "
                        "end)()"),
                  c.expected)
            << c.expression;
    AssertCounter asserts;
    // The setters are stricter than the constructor, so a text is refused as style. SetBorder
    // takes 257 but reads back 1, as 257 - 256 is what is left in eight bits.
    EXPECT_EQ(Value("(function() local p = pen.Create(); return p:SetSize(2.5), p:GetSize(), p:SetBorder(257), "
                    "p:GetBorder(), p:SetStyle('3'), p:SetColor(1), pen.GetSize(1) end)()"),
              "false i1 true i1 false false nil");
    // SetSize, SetStyle, SetColor and the call on a plain number each add one. SetBorder(257) adds
    // none.
    EXPECT_EQ(asserts.Count(), 4);
    // The result is put into same before b changes, so one pair of pens shows both outcomes.
    EXPECT_EQ(Value("(function() local a, b = pen.Create({size = 2}), pen.Create({size = 2}); local same = a == b; "
                    "b:SetSize(3); return same, a == b end)()"),
              "true false");
}

TEST_F(LuaGraphicsTest, RecordsAndPushedCopies)
{
    vpeColor colour(1, 2, 3, 4);
    luaTools::PushColor(L, colour);
    // Changing the original after the push must not reach the copy that Lua holds.
    colour.red = 99;
    EXPECT_EQ(luaTools::CheckColor(L, -1)->red, 1);
    vpeFont font;
    font.face = "Liberation Sans";
    luaTools::PushFont(L, font);
    luaTools::PushFont(L, font);
    // Two pushes of one font must give two separate names. If they shared one, the change below
    // would show in both.
    EXPECT_NE(&luaTools::CheckFont(L, -1)->face, &luaTools::CheckFont(L, -2)->face);
    luaTools::CheckFont(L, -1)->face = "changed";
    EXPECT_EQ(luaTools::CheckFont(L, -2)->face, "Liberation Sans");
    // The value on top is a font, so asking for a pen gives null. So does an index beyond the
    // three values on the stack.
    EXPECT_EQ(luaTools::CheckPen(L, -1), nullptr);
    EXPECT_EQ(luaTools::CheckFont(L, 10), nullptr);
    lua_settop(L, 0);

    luaTable record;
    vpePen pen;
    pen.width = 5;
    luaTools::PushPen(record.GetState(), pen);
    // The pen already lies above the table when the field is set, so the index has to name the
    // table from the bottom of the stack. lua_setfield takes the pen off again.
    lua_setfield(record.GetState(), record.GetIndex(), "border");
    ASSERT_NE(luaTools::GetRecordPen(record, "border"), nullptr);
    EXPECT_EQ(luaTools::GetRecordPen(record, "border")->width, 5);
    // A field of another kind and a missing field both read as null.
    EXPECT_EQ(luaTools::GetRecordColor(record, "border"), nullptr);
    EXPECT_EQ(luaTools::GetRecordFont(record, "none"), nullptr);
}

TEST(LuaGraphicsInstall, HostsCarryTheLibraries)
{
    // With the opener cleared first, the libraries found below can only come from Install. The old
    // opener is put back on the last line.
    auto previous = luaLibraries::Set(luaLibrary::Graphics, nullptr);
    luaGraphics::Install();
    RecordingSink sink;
    // The console has to be made after Install in order to receive the libraries.
    TestConsole console(&sink);
    bool ok = false;
    EXPECT_EQ(console.EvalString("type(color) .. type(font) .. type(pen)", ok), "tabletabletable");
    // A state made directly by luaTools::NewState is no host and must stay without them.
    lua_State* standalone = luaTools::NewState();
    lua_getglobal(standalone, "color");
    EXPECT_TRUE(lua_isnil(standalone, -1));
    luaTools::CloseState(standalone);
    luaLibraries::Set(luaLibrary::Graphics, previous);
}
