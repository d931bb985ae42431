/*
 * Checks the functions that move values between a Lua stack and C++. Each test evaluates a Lua
 * expression list or pushes values itself, then reads them back by stack index, so the order of
 * the list decides which index a check uses. Readers with a default are tested on wrong kinds,
 * missing arguments and numbers out of range; the geometry, data value and handle functions are
 * also tested for what a refused or partial read leaves behind. An AssertCounter opened just
 * before a group of calls counts only their reports.
 */
#include <functional>
#include <string>

#include <lua.hpp>

#include "luaArgs.h"
#include "luaTestSupport.h"
#include "sqlData.h"
#include "sqlRecord.h"
#include "testSupport.h"

namespace
{
// Pushes the values of a Lua expression list and returns how many.
int PushValues(ScriptState& L, const std::string& values)
{
    // Only the growth of the stack counts, so values pushed earlier are not included: two values
    // added above three give 2.
    const int top = lua_gettop(L);
    EXPECT_TRUE(L.Run("return " + values, LUA_MULTRET));
    return lua_gettop(L) - top;
}
} // namespace

TEST(luaArgs, ReadersGiveDefaultsOnWrongKinds)
{
    ScriptState L;
    // The thirteen values take indexes 1 to 13 in this order. Indexes 0 and 20 hold nothing, and
    // -4 counts back from 13 to index 10, the number 7.
    PushValues(L, "'12abc', 'abc', true, 2.9, '3,5', {}, 'true', 2.5, '\xE9\x80', 7, '  -4x', 5000000000, '0x10'");
    struct Case
    {
        const char* what;
        std::function<bool()> check;
    } cases[] = {
        {"int '12abc'", [&] { return luaTools::GetArgInt(L, 1, -1) == 12; }},
        {"int 'abc'", [&] { return luaTools::GetArgInt(L, 2, -1) == 0; }},
        {"int boolean", [&] { return luaTools::GetArgInt(L, 3, -1) == -1; }},
        {"int 2.9", [&] { return luaTools::GetArgInt(L, 4, -1) == 2; }},
        {"int '  -4x'", [&] { return luaTools::GetArgInt(L, 11, 0) == -4; }},
        {"int table", [&] { return luaTools::GetArgInt(L, 6, -1) == -1; }},
        {"int missing", [&] { return luaTools::GetArgInt(L, 20, -1) == -1; }},
        {"int negative index", [&] { return luaTools::GetArgInt(L, -4, -1) == 7; }},
        {"double '3,5'", [&] { return luaTools::GetArgDouble(L, 5, -1) == 3.5; }},
        {"double 'abc'", [&] { return luaTools::GetArgDouble(L, 2, -1) == 0; }},
        {"double table", [&] { return luaTools::GetArgDouble(L, 6, -1) == -1; }},
        {"double '0x10'", [&] { return luaTools::GetArgDouble(L, 13, -1) == 16; }},
        {"bool 'true'", [&] { return luaTools::GetArgBool(L, 7, false) == false; }},
        {"bool true", [&] { return luaTools::GetArgBool(L, 3, false) == true; }},
        {"string 2.5", [&] { return luaTools::GetArgString(L, 8, "d") == "2.5"; }},
        {"string boolean", [&] { return luaTools::GetArgString(L, 3, "d") == "d"; }},
        {"string 7", [&] { return luaTools::GetArgString(L, 10, "d") == "7"; }},
        {"string local bytes", [&] { return luaTools::GetArgString(L, 9, "d") == wxString(L"é€"); }},
        {"string missing", [&] { return luaTools::GetArgString(L, 0, "d") == "d"; }},
        {"string big", [&] { return luaTools::GetArgString(L, 12, "d") == "5000000000"; }},
    };
    // A reader that left a converted value behind would change the top, and the negative index
    // case would then read another value.
    const int top = lua_gettop(L);
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.check()) << c.what;
        EXPECT_EQ(lua_gettop(L), top) << c.what;
    }
    // Opened after the loop, so it sees only the refusal of 5000000000, which does not fit in an
    // int although GetArgString read it as text above.
    AssertCounter asserts;
    EXPECT_EQ(luaTools::GetArgInt(L, 12, -1), -1); // beyond 32 bits: refused, not cut
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(luaTools::GetArgInt(nullptr, 1, -1), -1);
}

TEST(luaArgs, ReadersNeverRaiseLuaErrors)
{
    ScriptState L;
    // A Lua error raised by a reader would leave this function before its return and make the
    // chunk, and so Run, fail.
    lua_register(L, "probe", [](lua_State* state) -> int {
        wxRect rect;
        wxPoint point;
        // Without arguments every index here is outside the stack. With four arguments, 1 to 4
        // name them, -3 to -1 name the last three and 0 names none.
        for (int i = -3; i <= 4; ++i)
        {
            luaTools::GetArgBool(state, i, false);
            luaTools::GetArgInt(state, i, 0);
            luaTools::GetArgDouble(state, i, 0);
            luaTools::GetArgString(state, i, wxString());
            luaTools::GetArgRect(state, i, rect);
            luaTools::GetArgPoint(state, i, point);
            luaTools::CheckSqlTable(state, i);
            luaTools::CheckSqlRecord(state, i);
        }
        lua_pushboolean(state, 1);
        return 1;
    });
    EXPECT_TRUE(L.Run("assert(probe()) assert(probe(nil, {}, print, io.stdout)) "
                      "assert(probe(coroutine.create(print), 1.5, 'x', {x = 'y'}))"));
}

TEST(luaArgs, GeometryTables)
{
    ScriptState L;
    luaTools::PushPoint(L, wxPoint(3, 4));
    luaTools::PushSize(L, wxSize(5, 6));
    luaTools::PushRect(L, wxRect(1, 2, 30, 40));
    EXPECT_EQ(Canon(L, 1), "{'x'=i3,'y'=i4,}");
    EXPECT_EQ(Canon(L, 2), "{'height'=i6,'width'=i5,}");
    EXPECT_EQ(Canon(L, 3), "{'height'=i40,'width'=i30,'x'=i1,'y'=i2,}");
    // Empties the stack so that the next list starts at index 1.
    lua_settop(L, 0);

    PushValues(L, "{10, '20px', 30}, {x = 1, w = 2}, 'not a table', {7}");
    wxPoint point(-1, -1);
    // The array form is read by position: '20px' gives 20 and the third element is ignored.
    EXPECT_TRUE(luaTools::GetArgPoint(L, 1, point));
    EXPECT_EQ(point, wxPoint(10, 20));
    wxSize size(-1, -1);
    // With one element only the width is set; the height keeps the -1 it had before.
    EXPECT_TRUE(luaTools::GetArgSize(L, 4, size));
    EXPECT_EQ(size, wxSize(7, -1));
    wxRect rect(0, 0, 5, 5);
    AssertCounter asserts;
    // Only x is taken from the table. The key w leaves the width at 5 and the call raises one
    // report, yet it still returns true.
    EXPECT_TRUE(luaTools::GetArgRect(L, 2, rect));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(rect, wxRect(1, 0, 5, 5));
    EXPECT_FALSE(luaTools::GetArgRect(L, 3, rect));
    EXPECT_FALSE(luaTools::GetArgPoint(L, 9, point));
    EXPECT_EQ(lua_gettop(L), 4);
}

TEST(luaArgs, ValueFromArgument)
{
    ScriptState L;
    PushValues(L, "nil, 12, 2.5, '61.5', true, 70000, 30615.5, '\xE9\x80'");
    sqlLong along;
    sqlDouble adouble;
    sqlShort ashort;
    sqlChar text;
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &along, 2));
    EXPECT_EQ(along.GetLong(), 12);
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &along, 7)); // a fraction is rounded, never dropped to 0
    EXPECT_EQ(along.GetLong(), 30616);
    // An explicit nil is a value and makes the data null; the missing argument 20 below is refused
    // instead.
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &along, 1));
    EXPECT_TRUE(along.IsNull());
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &adouble, 3));
    EXPECT_EQ(adouble.GetDouble(), 2.5);
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &adouble, 4));
    EXPECT_EQ(adouble.GetDouble(), 61.5);
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &text, 2));
    EXPECT_EQ(text.UnLoad(), "12"); // a bib stays "12"
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &text, 3));
    EXPECT_EQ(text.UnLoad(), "2.5");
    EXPECT_TRUE(luaTools::SetDataFromArg(L, &text, 8));
    EXPECT_EQ(text.UnLoad(), wxString(L"é€"));
    // Each of the four refusals must raise one report: 70000 is above the 16-bit limit of 32767,
    // then come a boolean, a missing argument and a null target.
    AssertCounter asserts;
    EXPECT_FALSE(luaTools::SetDataFromArg(L, &ashort, 6)); // beyond 16 bits
    EXPECT_FALSE(luaTools::SetDataFromArg(L, &text, 5));   // a boolean
    EXPECT_FALSE(luaTools::SetDataFromArg(L, &text, 20));  // missing
    EXPECT_FALSE(luaTools::SetDataFromArg(L, nullptr, 2));
    EXPECT_EQ(asserts.Count(), 4);
    // The refused calls left the text as the last successful one set it.
    EXPECT_EQ(text.UnLoad(), wxString(L"é€"));
}

TEST(luaArgs, DataHandles)
{
    ScriptState L;
    sqlRecord record;
    luaTools::PushSqlRecord(L, &record);
    luaTools::PushSqlField(L, nullptr);
    EXPECT_EQ(luaTools::CheckSqlRecord(L, 1), &record);
    EXPECT_EQ(luaTools::CheckSqlRecord(L, -2), &record);
    EXPECT_EQ(luaTools::CheckSqlField(L, 1), nullptr); // another kind
    EXPECT_EQ(luaTools::CheckSqlRecord(L, 3), nullptr); // above the top
    // The userdata is of the field kind, so TestUserData finds it; CheckSqlField gives the pointer
    // held inside, which is null here.
    EXPECT_NE(luaTools::TestUserData(L, 2, luaTools::kMetaSqlField), nullptr);
    EXPECT_EQ(luaTools::CheckSqlField(L, 2), nullptr); // a handle holding nothing
    // Scripts see the handle's library metatable.
    lua_pushvalue(L, 1);
    lua_setglobal(L, "r");
    EXPECT_TRUE(L.Run("assert(getmetatable(r) == debug.getregistry().metatable_sqlRecord)"));
    lua_settop(L, 0);
}
