/*
 * Reads a bracket of rounds, duels and lanes straight from a Lua table; nothing is cached here, so
 * a call sees the table as it is at that moment. The counting and lane functions go through
 * WalkProgression, which descends one index at a time. The label functions first try the table's
 * own method through CallMethod's protected call, then fall back to stored or built text. Each
 * public function opens a luaStackGuard before using the helpers, which is why these may return
 * with values left on the stack.
 */
#include "luaDuelProgression.h"

#include <algorithm>
#include <initializer_list>

#include <lua.hpp>

#include "advString.h"
#include "advTools.h"
#include "luaStackGuard.h"
#include "luaText.h"

namespace
{
// The length of the table at the index, after walking the indexes into its
// array "progression" (each counted from 1 and checked against its array);
// -1 after a failed check when a step is missing or out of range. The table
// reached is left on the stack.
int WalkProgression(lua_State* L, int progression, std::initializer_list<int> path)
{
    if (!advTools::Assert(L != nullptr && lua_istable(L, progression)))
        return -1;
    lua_checkstack(L, static_cast<int>(path.size()) + 2);
    lua_getfield(L, progression, "progression");
    // For the path {2, 3} this pushes progression[2], then progression[2][3], and the length of
    // the last one is the answer.
    for (const int index : path)
    {
        if (!advTools::Assert(lua_istable(L, -1) && index >= 1 && index <= static_cast<int>(luaL_len(L, -1))))
            return -1;
        lua_rawgeti(L, -1, index);
    }
    // A lane's text is no table and gives 0, not -1; GetProgression therefore tests for a negative
    // result and reads the value on top.
    return lua_istable(L, -1) ? static_cast<int>(luaL_len(L, -1)) : 0;
}

wxString TextAt(lua_State* L, int index)
{
    if (lua_isinteger(L, index))
        return wxString::Format("%lld", static_cast<long long>(lua_tointeger(L, index)));
    return lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER ? luaText::Read(L, index)
                                                                                  : wxString();
}

// Calls the progression's method `name` with the integer arguments; true with
// its one result on the stack when it exists and ran without error. The
// caller's guard restores the stack.
bool CallMethod(lua_State* L, int progression, const char* name, std::initializer_list<int> arguments)
{
    if (L == nullptr || !lua_istable(L, progression))
        return false;
    // A relative index such as -1 would name another value once the method is pushed, so it is
    // made absolute first.
    progression = lua_absindex(L, progression);
    lua_checkstack(L, static_cast<int>(arguments.size()) + 3);
    if (lua_getfield(L, progression, name) != LUA_TFUNCTION)
        return false;
    lua_pushvalue(L, progression);
    for (const int value : arguments)
        lua_pushinteger(L, value);
    // The extra argument is self. On an error the message takes the place of the result, and the
    // caller's guard drops it.
    return lua_pcall(L, static_cast<int>(arguments.size()) + 1, 1, 0) == LUA_OK;
}
} // namespace

int luaDuelProgression::GetNbTour(lua_State* L, int progression)
{
    luaStackGuard guard(L);
    return std::max(WalkProgression(L, progression, {}), 0);
}

int luaDuelProgression::GetNbDuelTour(lua_State* L, int progression, int round)
{
    luaStackGuard guard(L);
    return std::max(WalkProgression(L, progression, {round}), 0);
}

int luaDuelProgression::GetNbProgression(lua_State* L, int progression, int round, int duel)
{
    luaStackGuard guard(L);
    return std::max(WalkProgression(L, progression, {round, duel}), 0);
}

wxString luaDuelProgression::GetProgression(lua_State* L, int progression, int round, int duel, int item)
{
    luaStackGuard guard(L);
    if (WalkProgression(L, progression, {round, duel, item}) < 0)
        return wxString();
    return TextAt(L, -1);
}

std::vector<wxString> luaDuelProgression::GetProgressions(lua_State* L, int progression, int round, int duel)
{
    luaStackGuard guard(L);
    std::vector<wxString> texts;
    const int lanes = WalkProgression(L, progression, {round, duel});
    // Covers both the failed walk (-1) and a duel without lanes (0).
    if (lanes <= 0)
        return texts;
    lua_checkstack(L, 2);
    texts.reserve(static_cast<size_t>(lanes));
    for (int lane = 1; lane <= lanes; ++lane)
    {
        lua_rawgeti(L, -1, lane);
        texts.push_back(TextAt(L, -1));
        // Puts the duel's table back on top, where the next lua_rawgeti expects it at -1.
        lua_pop(L, 1);
    }
    return texts;
}

wxString luaDuelProgression::GetLabelTour(lua_State* L, int progression, int round)
{
    luaStackGuard guard(L);
    if (!advTools::Assert(L != nullptr && lua_istable(L, progression)))
        return wxString::Format("Tour %d", round);
    progression = lua_absindex(L, progression);
    if (CallMethod(L, progression, "GetLabelTour", {round}))
        return TextAt(L, -1);
    // Drops what the failed method call left behind, an error message or a value that is no
    // function, before the label array is tried.
    guard.Restore();
    luaStackGuard labels(L);
    // With two labels, round 2 reads the second one, while rounds 0 and 3 fall through to "Tour 0"
    // and "Tour 3".
    if (lua_getfield(L, progression, "label") == LUA_TTABLE && round >= 1 && luaL_len(L, -1) >= round)
    {
        lua_rawgeti(L, -1, round);
        return luaText::Read(L, -1);
    }
    return wxString::Format("Tour %d", round);
}

wxString luaDuelProgression::GetLabelDuel(lua_State* L, int progression, int round, int duel)
{
    luaStackGuard guard(L);
    if (CallMethod(L, progression, "GetLabelDuel", {round, duel}))
        return TextAt(L, -1);
    return "D" + advString::FromInt(duel);
}

int luaDuelProgression::GetLabelDuelWidth(lua_State* L, int progression, int round, int duel)
{
    {
        luaStackGuard guard(L);
        // lua_isnumber also accepts numeric text, so a method returning "12" gives 12; a result of
        // 7.9 is cut to 7.
        if (CallMethod(L, progression, "GetLabelDuelWidth", {round, duel}))
            return lua_isnumber(L, -1) ? static_cast<int>(lua_tonumber(L, -1)) : 0;
    }
    // Without a usable method, duel 12 labelled "D12" gives 4.
    return static_cast<int>(GetLabelDuel(L, progression, round, duel).length()) + 1;
}
