// Property rows built from Lua description tables: every kind, the value
// read back, defaults when the value is missing or of another type, choices,
// the page object as client data, and kinds that build nothing.
#include <array>
#include <string>

#include <lua.hpp>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include <gtest/gtest.h>

#include "luaAppProperty.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "luaTools.h"
#include "testSupport.h"
#include "vpeContext.h"

namespace
{
// Each test describes a property as a Lua table, has Build() turn it into a window library
// property and inspects the result without any property grid. The state is a plain one with only
// Lua's standard libraries, so handles a test needs are set up by the test itself.
class PropertyFromTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override { lua_close(L); }

    // The property the table the chunk returns describes.
    std::unique_ptr<wxPGProperty> Build(const char* chunk)
    {
        const int top = lua_gettop(L);
        EXPECT_EQ(luaL_dostring(L, chunk), LUA_OK) << chunk;
        luaTable description(L, lua_gettop(L), false);
        // No grid takes the property over, so the unique_ptr owns it.
        std::unique_ptr<wxPGProperty> property(luaTools::NewProperty(description));
        // Drops the description and restores the stack, so that Build() can be called repeatedly
        // on one state.
        lua_settop(L, top);
        return property;
    }

    lua_State* L = nullptr;
};
} // namespace

TEST_F(PropertyFromTable, EveryKindWithItsValue)
{
    // A null value means that the row checks only the class; lists are compared further down.
    struct Case
    {
        const char* chunk;
        wxClassInfo* cls;
        const char* value;
    };
    // A value of another type falls back to the default: 12.7 for an integer gives 0, not 12. In
    // the enum row, {'b', 20, 99} is no valid choice, so 20 belongs to 'c'. An enum_string accepts
    // a text outside its choices.
    const Case cases[] = {
        {"return {kind='string', label='Nom', value='abc'}", wxCLASSINFO(wxStringProperty), "abc"},
        {"return {kind='long_string', value='long'}", wxCLASSINFO(wxLongStringProperty), "long"},
        {"return {kind='password', value='secret'}", wxCLASSINFO(wxStringProperty), "secret"},
        {"return {kind='bool', value=true}", wxCLASSINFO(wxBoolProperty), "1"},
        {"return {kind='integer', value=42}", wxCLASSINFO(wxIntProperty), "42"},
        {"return {kind='integer', value=12.7}", wxCLASSINFO(wxIntProperty), "0"},
        {"return {kind='float', value=2.5}", wxCLASSINFO(wxFloatProperty), "2.5"},
        {"return {kind='category', label='Groupe'}", wxCLASSINFO(wxPropertyCategory), nullptr},
        {"return {kind='enum', value=20, choices={{'a', 10}, {'b', 20, 99}, {'c', 20}}}", wxCLASSINFO(wxEnumProperty),
         "20"},
        {"return {kind='enum_string', value='libre', choices={'x', 'y'}}", wxCLASSINFO(wxEditEnumProperty), "libre"},
        {"return {kind='array_string', choices={'x', 'y'}}", wxCLASSINFO(wxArrayStringProperty), nullptr},
        {"return {kind='directory', value='/tmp'}", wxCLASSINFO(wxDirProperty), "/tmp"},
        {"return {kind='image_file', value='a.png'}", wxCLASSINFO(wxImageFileProperty), "a.png"},
        {"return {kind='multi_choices', value={'b'}, choices={'a', 'b'}}", wxCLASSINFO(wxMultiChoiceProperty),
         nullptr},
        {"return {kind='font'}", wxCLASSINFO(wxFontProperty), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        auto property = Build(c.chunk);
        ASSERT_NE(property, nullptr);
        EXPECT_TRUE(property->IsKindOf(c.cls)) << property->GetClassInfo()->GetClassName();
        if (c.value)
        {
            EXPECT_EQ(property->GetValue().MakeString(), c.value);
        }
    }

    auto named = Build("return {kind='string', label='Nom', name='n'}");
    EXPECT_EQ(named->GetLabel(), "Nom");
    EXPECT_EQ(named->GetName(), "n");
    // A string property described without a value holds wxPG_LABEL.
    EXPECT_EQ(named->GetValue().GetString(), wxPG_LABEL);
    auto list = Build("return {kind='array_string', choices={'x', 'y'}}");
    // The array constructor takes a count and a C array of pointers; the temporary std::array
    // lives until the end of the statement, long enough for the copy.
    EXPECT_EQ(list->GetValue().GetArrayString(), wxArrayString(2, std::array<const char*, 2>{"x", "y"}.data()));
    auto multi = Build("return {kind='multi_choices', value={'b'}, choices={'a', 'b'}}");
    EXPECT_EQ(multi->GetValue().GetArrayString(), wxArrayString(1, std::array<const char*, 1>{"b"}.data()));
    // The value selects one entry, but both choices remain on offer.
    EXPECT_EQ(multi->GetChoices().GetCount(), 2u);
    auto password = Build("return {kind='password'}");
    // The class is the same as for a plain string, so only the flag tells a password apart.
    EXPECT_TRUE(password->HasFlag(wxPG_PROP_PASSWORD));
    auto enumerated = Build("return {kind='enum', choices={{'a', 10}, {'b', 20, 99}, {'c', 30}}}");
    // The entry with three elements is left out, which moves 'c' with its value 30 to index 1.
    ASSERT_EQ(enumerated->GetChoices().GetCount(), 2u);
    EXPECT_EQ(enumerated->GetChoices().GetValue(1), 30);
}

TEST_F(PropertyFromTable, ColourFromItsHandleOrWhite)
{
    auto white = Build("return {kind='color'}");
    ASSERT_NE(white, nullptr);
    wxColour value;
    value << white->GetValue();
    EXPECT_EQ(value, *wxWHITE);

    // The colour library is not opened in this state, so its metatable is registered by hand;
    // luaL_newmetatable leaves it on the stack, hence the pop.
    luaL_newmetatable(L, "metatable_color");
    lua_pop(L, 1);
    // The colour is built inside the block that Lua owns, so the userdata holds the object itself
    // and not a pointer to it.
    new (lua_newuserdatauv(L, sizeof(vpeColor), 0)) vpeColor(10, 20, 30);
    luaL_setmetatable(L, "metatable_color");
    lua_setglobal(L, "c");
    auto coloured = Build("return {kind='color', value=c}");
    value << coloured->GetValue();
    EXPECT_EQ(value, wxColour(10, 20, 30));
}

TEST_F(PropertyFromTable, PageObjectBecomesClientData)
{
    // Only the address matters here, so any object will do.
    int object = 0;
    luaTools::PushHandle(L, "metatable_obj", &object);
    lua_setglobal(L, "o");
    auto tied = Build("return {kind='bool', obj=o}");
    EXPECT_EQ(tied->GetClientData(), &object);
    // A number is no handle: the property is still built, without client data.
    auto free = Build("return {kind='bool', obj=12}");
    EXPECT_EQ(free->GetClientData(), nullptr);
}

TEST_F(PropertyFromTable, UnknownKindsBuildNothing)
{
    // Kinds are matched by exact case, so 'Integer' fails where 'integer' works. A table without a
    // kind is refused as well.
    for (const char* chunk : {"return {kind='Integer'}", "return {kind='size'}", "return {kind='point'}",
                              "return {label='x'}", "return {kind='nope'}"})
    {
        SCOPED_TRACE(chunk);
        // A new counter for each chunk, so each must raise exactly one assertion of its own.
        AssertCounter asserts;
        EXPECT_EQ(Build(chunk), nullptr);
        EXPECT_EQ(asserts.Count(), 1);
    }
}
