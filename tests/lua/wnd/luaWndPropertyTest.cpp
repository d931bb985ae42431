// Property sheets from scripts against their description: every kind
// appended to a page, masked passwords, values set by the program without a
// change event, descriptions with missing or mistyped keys, and every held
// row once the grid is cleared.
#include <gtest/gtest.h>
#include <wx/propgrid/manager.h>

#include "luaWndTestSupport.h"
#include "testSupport.h"

namespace
{
using LuaWndPropertyKindsTest = LuaWndTest;
} // namespace

TEST_F(LuaWndPropertyKindsTest, EveryKindAppendsAndReadsBack)
{
    // Each description gets its label and name from its position, L1 and n1 for the first, and its
    // property is kept at the same index in rows. A case on rows[10] therefore concerns the tenth
    // kind, the enum. The counter changed records the change events of the whole sheet.
    ASSERT_TRUE(Run("m = wnd.CreatePropertyGridManager(frame, {})\n"
                    "p = wnd.AddPage(m, {label = 'Course'})\n"
                    "changed = 0\n"
                    "wnd.Bind(m, eventType.PG_CHANGED, function() changed = changed + 1 end)\n"
                    "kinds = {{kind = 'string', value = 'a'}, {kind = 'long_string', value = 'b'},\n"
                    "  {kind = 'password', value = 'abc'}, {kind = 'bool', value = true},\n"
                    "  {kind = 'integer', value = 3}, {kind = 'float', value = 2.5},\n"
                    "  {kind = 'color', value = color.Create(255, 0, 0)}, {kind = 'font'},\n"
                    "  {kind = 'category'}, {kind = 'enum', value = 2, choices = {{'Dames', 1}, {'Hommes', 2}}},\n"
                    "  {kind = 'enum_string', value = 'x', choices = {'x', 'y'}},\n"
                    "  {kind = 'array_string', choices = {'x', 'y'}}, {kind = 'directory', value = '/tmp'},\n"
                    "  {kind = 'image_file', value = 'a.png'},\n"
                    "  {kind = 'multi_choices', value = {'y'}, choices = {'x', 'y'}}}\n"
                    "rows = {}\n"
                    "for i, d in ipairs(kinds) do d.label = 'L' .. i; d.name = 'n' .. i; rows[i] = p:Append(d) end"));
    auto* manager = wxDynamicCast(host->GetGlobalWnd("m"), wxPropertyGridManager);
    ASSERT_TRUE(manager);
    // The cases run in order: integer row 5 reads 3 and later 25, and enum row 10 goes from
    // Hommes, 2, to Dames, 1. The colour reads 255 because red is the lowest byte: 255 + 0 * 256 +
    // 0 * 65536. Asking a row for a font or colour it does not hold gives nil. A mistyped value
    // does not stop the row from being made: the integer starts at 0 and the boolean at False. An
    // enum described without a value answers -1.
    const std::pair<const char*, const char*> cases[] = {
        {"#rows", "15"},
        {"rows[1]:GetValueAsString()", "a"},
        {"rows[2]:GetValueAsString()", "b"},
        // A password shows masked; its value is the text given.
        {"rows[3]:GetValueAsString()", "***"},
        {"rows[4]:GetValueAsString()", "True"},
        {"rows[5]:GetInteger()", "3"},
        {"rows[6]:GetValueAsString()", "2.5"},
        {"rows[7]:GetColor():GetRGB()", "255"},
        {"rows[8]:GetFont() ~= nil", "true"},
        {"rows[9]:GetLabel()", "L9"},
        {"rows[10]:GetValueAsString() .. rows[10]:GetInteger()", "Hommes2"},
        {"rows[11]:GetValueAsString()", "x"},
        {"rows[12]:GetValueAsString()", "x, y"},
        {"rows[13]:GetValueAsString()", "/tmp"},
        {"rows[14]:GetValueAsString()", "a.png"},
        {"rows[15]:GetValueAsString()", "\"y\""},
        {"rows[5]:GetName() .. rows[5]:GetBaseName()", "n5n5"},
        {"rows[1]:GetFont()", "nil"},
        {"rows[1]:GetColor()", "nil"},
        {"rows[1]:GetClientObj()", "nil"},
        // Set by the program: no change event.
        {"rows[5]:SetValueFromString('25') and rows[5]:GetInteger()", "25"},
        {"rows[5]:SetValueFromString('')", "false"},
        {"rows[10]:SetValueFromString('Dames') and rows[10]:GetInteger()", "1"},
        {"changed", "0"},
        // Kinds without a property, a missing kind, mistyped values.
        {"p:Append({kind = 'point', label = 'P'})", "nil"},
        {"p:Append({kind = 'size'})", "nil"},
        {"p:Append({label = 'sans'})", "nil"},
        {"p:Append({kind = 42})", "nil"},
        {"p:Append({kind = 'integer', name = 'typo', value = 'abc'}):GetInteger()", "0"},
        {"p:Append({kind = 'bool', name = 'b2', value = 'oui'}):GetValueAsString()", "False"},
        {"p:Append({kind = 'enum', name = 'e2', choices = {'a', {'b'}, {'c', 3}}}):GetInteger()", "-1"},
        {"p:Append({kind = 'color', name = 'c2', value = 12}):GetColor() ~= nil", "true"},
        {"p:Append(nil)", "nil"},
        {"propertyGridPage.Append()", "nil"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
    // The refused 'point' kind was described with the label P and no name. Looking that label up
    // on the native side shows that the refusal left no half-made property behind.
    EXPECT_EQ(manager->GetPropertyByName("P"), nullptr);

    // Cleared by the grid: every held row gives its failure value.
    EXPECT_EQ(Global("wnd.Clear(m)"), "true");
    // The rows still exist as Lua values after their properties are destroyed, so each method has
    // to notice this before using the property. Readers then answer nil and SetValueFromString
    // answers false. The page itself survives the clearing, which is why p:Expand() still gives a
    // value.
    const std::pair<const char*, const char*> gone[] = {
        {"rows[1]:GetLabel()", "nil"},
        {"rows[2]:GetName()", "nil"},
        {"rows[3]:GetBaseName()", "nil"},
        {"rows[4]:GetValueAsString()", "nil"},
        {"rows[5]:SetValueFromString('1')", "false"},
        {"rows[5]:GetInteger()", "nil"},
        {"rows[8]:GetFont()", "nil"},
        {"rows[7]:GetColor()", "nil"},
        {"rows[9]:GetClientObj()", "nil"},
        {"p:Expand() ~= nil", "true"},
    };
    for (const auto& [code, expected] : gone)
        EXPECT_EQ(Global(code), expected) << code;
}
