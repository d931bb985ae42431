// The Lua libraries "chrono" (statuses, order, minimum, maximum and sum of
// time values in which zero and below are ranking statuses) and "ranking"
// (the codes and labels of the ranking-status table).
#include <cstdint>

#include <lua.hpp>

#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlRankingStatus.h"

namespace
{
using namespace luaCore;

// A real time: 1 is the status "ok", so real times start at 2 ms, as
// everywhere times are told from statuses.
constexpr int kFirstRealTime = 2;

bool IsRealTime(int value)
{
    return value >= kFirstRealTime;
}

// The order by which statuses are compared: 1 for zero and above, the
// table's order for the others.
int RankOrder(int value)
{
    return value >= 0 ? 1 : sqlRankingStatus::Order(value);
}

// Exactly one integer argument, within 32 bits; otherwise -1 (reported).
bool OneInteger(lua_State* L, int& value)
{
    const lua_Integer given = lua_gettop(L) == 1 && IsInteger(L, 1) ? lua_tointeger(L, 1) : INT64_MIN;
    if (!advTools::Assert(given >= INT32_MIN && given <= INT32_MAX))
    {
        value = -1;
        return false;
    }
    value = static_cast<int>(given);
    return true;
}

int Status(lua_State* L)
{
    int value = 0;
    if (!OneInteger(L, value))
        return Nil(L);
    return Text(L, sqlRankingStatus::Status(value));
}

int Order(lua_State* L)
{
    int value = 0;
    OneInteger(L, value);
    return Int(L, sqlRankingStatus::Order(value));
}

// A real time beats zero and every status; among real times the smaller
// (keepSmaller) or the larger wins; among statuses the smaller order, the
// earlier one on equal orders.
int Extreme(lua_State* L, bool keepSmaller)
{
    int current = -1;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i)
    {
        const int value = TimeArg(L, i, -1);
        if (IsRealTime(value))
        {
            if (!IsRealTime(current) || (keepSmaller ? current > value : current < value))
                current = value;
        }
        else if (!IsRealTime(current) && RankOrder(value) < RankOrder(current))
            current = value;
    }
    return Int(L, current);
}

int Min(lua_State* L)
{
    return Extreme(L, true);
}

int Max(lua_State* L)
{
    return Extreme(L, false);
}

// The first value of zero or below is the sum's status.
int Sum(lua_State* L)
{
    long long total = 0;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i)
    {
        const int value = TimeArg(L, i, -1);
        if (value <= 0)
            return Int(L, value);
        total += value;
    }
    return Int(L, total);
}

const luaL_Reg kChronoFunctions[] = {{"Status", Status}, {"Order", Order}, {"Min", Min},
                                     {"Max", Max},       {"Sum", Sum},     {nullptr, nullptr}};

// The status word an argument names: a text that reads entirely as a number
// names the status of that time value.
bool StatusWord(lua_State* L, wxString& word)
{
    const int type = lua_type(L, 1);
    if (lua_gettop(L) != 1 || (type != LUA_TSTRING && type != LUA_TNUMBER))
        return advTools::Assert(false);
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    int32_t value = 0;
    word = luaText::ParseInt32(text, length, value) ? sqlRankingStatus::Status(value) : luaText::Read(L, 1);
    return true;
}

int RankingText(lua_State* L, wxString (*read)(const wxString&))
{
    wxString word;
    if (!StatusWord(L, word))
        return Nil(L);
    return Text(L, read(word));
}

int Code(lua_State* L)
{
    return RankingText(L, &sqlRankingStatus::GetCode);
}

int Label(lua_State* L)
{
    return RankingText(L, &sqlRankingStatus::GetLabel);
}

int CodeInter(lua_State* L)
{
    return RankingText(L, &sqlRankingStatus::GetCodeInter);
}

int LabelInter(lua_State* L)
{
    return RankingText(L, &sqlRankingStatus::GetLabelInter);
}

const luaL_Reg kRankingFunctions[] = {
    {"Code", Code}, {"Label", Label}, {"CodeInter", CodeInter}, {"LabelInter", LabelInter}, {nullptr, nullptr}};
} // namespace

void luaCoreLibraries::OpenChrono(lua_State* state)
{
    luaTools::RegisterLibrary(state, "chrono", "metatable_chrono", kChronoFunctions);
}

void luaCoreLibraries::OpenRanking(lua_State* state)
{
    luaTools::RegisterLibrary(state, "ranking", "metatable_ranking", kRankingFunctions);
}
