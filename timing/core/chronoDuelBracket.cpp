/*
 * Answers questions about a bracket's shape, labels and sizes, either from a progression table
 * held by a Lua console or from plain arithmetic. The progression queries share one path: take the
 * console's state, set a stack guard on it, push the table, then pass its index to
 * luaDuelProgression. Without the table, shape queries fail a check and give 0 or empty, while
 * label queries build a text of their own. Nothing is cached here: sizes, the final B flag and the
 * progression are read from the console again at each call.
 */
#include "chronoDuelBracket.h"

#include <lua.hpp>
#include <wx/filefn.h>

#include "advMessage.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaDuelProgression.h"
#include "luaStackGuard.h"
#include "luaTools.h"

namespace
{
// A null console and a console without a state both come out as null, so callers have a single
// case to test.
lua_State* StateOf(luaAppConsole* console)
{
    return console ? console->GetState() : nullptr;
}

// Pushes "current_progression" and gives its index; 0 (nothing pushed beyond
// what the caller's guard restores) when the console has no such table.
int PushProgression(lua_State* L)
{
    if (!L)
        return 0;
    lua_checkstack(L, 2);
    // lua_getglobal pushes a value whatever its type, so a nil or a number is still on the stack
    // when 0 is returned. Callers therefore declare their luaStackGuard before calling this.
    if (lua_getglobal(L, chronoDuelBracket::kCurrentProgression) != LUA_TTABLE)
        return 0;
    // An absolute index, which stays right when later calls push more values, as -1 would not. Lua
    // counts stack slots from 1, so 0 is free to mean "no table".
    return lua_gettop(L);
}
} // namespace

chronoDuelBracket::Sizes chronoDuelBracket::ReadSizes(luaAppConsole* console)
{
    Sizes sizes;
    if (!StateOf(console))
        return sizes;
    // Each field is passed as its own default, so an absent global leaves the initial value of
    // Sizes in place.
    sizes.heightCouloir = console->GetGlobalInt(kHeightCouloir, sizes.heightCouloir);
    sizes.widthDuel = console->GetGlobalInt(kWidthDuel, sizes.widthDuel);
    sizes.heightLabelTour = console->GetGlobalInt(kHeightLabelTour, sizes.heightLabelTour);
    sizes.heightLabelDuel = console->GetGlobalInt(kHeightLabelDuel, sizes.heightLabelDuel);
    sizes.heightSeparatorDuel = console->GetGlobalInt(kHeightSeparatorDuel, sizes.heightSeparatorDuel);
    sizes.widthSeparatorDuel = console->GetGlobalInt(kWidthSeparatorDuel, sizes.widthSeparatorDuel);
    // Must come after the read above, whose result is its default: with only the first spelling
    // set to 30 the width is 30, and with both set this one wins.
    sizes.widthSeparatorDuel = console->GetGlobalInt(kWidthSeparatorDuelFixed, sizes.widthSeparatorDuel);
    return sizes;
}

int chronoDuelBracket::TourHeight(const Sizes& sizes, const std::vector<int>& lanesPerDuel)
{
    int height = sizes.heightLabelTour + sizes.heightSeparatorDuel;
    // With the default sizes, two duels of 4 lanes give 24 + 2 × (5 × 24 + 4 + 18) = 308. An empty
    // list leaves just the tour label and its separator, 24.
    for (const int lanes : lanesPerDuel)
        height += (lanes + 1) * sizes.heightCouloir + sizes.heightSeparatorDuel + sizes.heightLabelDuel;
    return height;
}

int chronoDuelBracket::TotalWidth(const Sizes& sizes, int tours)
{
    // Without this test, 0 tours would give minus one separator. Three tours at the default sizes
    // give 3 × 400 + 2 × 20 = 1240.
    if (tours <= 0)
        return 0;
    return sizes.widthDuel * tours + sizes.widthSeparatorDuel * (tours - 1);
}

int chronoDuelBracket::DefaultLanes(int competitors)
{
    // The test above 0 matters because 0 % 6 is also 0: no competitors gives 4 lanes, 12 gives 6
    // and 16 gives 4.
    return competitors > 0 && competitors % 6 == 0 ? 6 : 4;
}

int chronoDuelBracket::DefaultTours(int competitors, int lanes)
{
    // Competitors who all fit in one duel need a single tour, and a lane count of 0 or less never
    // reaches GetNbRounds.
    if (lanes <= 0 || competitors <= lanes)
        return 1;
    return advTools::GetNbRounds(competitors, lanes);
}

int chronoDuelBracket::DefaultDuels(int tours, int tour)
{
    // Tours count from 1. The limit of 30 keeps the shift inside an int, the largest result being
    // 2^29. With 3 tours the duels are 4, 2 and 1.
    if (tour < 1 || tour > tours || tours - tour >= 30)
        return 0;
    return 1 << (tours - tour);
}

bool chronoDuelBracket::HasFinalB(luaAppConsole* console)
{
    return StateOf(console) ? console->GetGlobalBool(kFinalB, true) : true;
}

bool chronoDuelBracket::SetFinalB(luaAppConsole* console, bool finalB)
{
    // Reading the flag has a default to fall back on, but writing it needs a state to write to,
    // hence a check here and none in HasFinalB.
    if (!advTools::Assert(StateOf(console) != nullptr))
        return false;
    return console->SetGlobalBool(kFinalB, finalB);
}

int chronoDuelBracket::ProgressionTours(luaAppConsole* console)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    if (!advTools::Assert(progression != 0))
        return 0;
    return luaDuelProgression::GetNbTour(L, progression);
}

int chronoDuelBracket::ProgressionDuels(luaAppConsole* console, int tour, bool finalB)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    if (!advTools::Assert(progression != 0))
        return 0;
    const int duels = luaDuelProgression::GetNbDuelTour(L, progression, tour);
    // Only the last tour is cut down to one duel, and the test on duels keeps a tour without duels
    // at 0 instead of raising it to 1.
    if (!finalB && duels > 0 && tour == luaDuelProgression::GetNbTour(L, progression))
        return 1;
    return duels;
}

int chronoDuelBracket::ProgressionLanes(luaAppConsole* console, int tour, int duel)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    if (!advTools::Assert(progression != 0))
        return 0;
    return luaDuelProgression::GetNbProgression(L, progression, tour, duel);
}

wxString chronoDuelBracket::ProgressionText(luaAppConsole* console, int tour, int duel, int lane)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    if (!advTools::Assert(progression != 0))
        return wxString();
    return luaDuelProgression::GetProgression(L, progression, tour, duel, lane);
}

std::vector<wxString> chronoDuelBracket::ProgressionTexts(luaAppConsole* console, int tour, int duel)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    if (!advTools::Assert(progression != 0))
        return {};
    return luaDuelProgression::GetProgressions(L, progression, tour, duel);
}

wxString chronoDuelBracket::LabelTour(luaAppConsole* console, int tour)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    // No check fails here, unlike in the shape queries: a missing progression is an ordinary case
    // for a label.
    if (progression == 0)
        return wxString::Format("Tour %d", tour);
    return luaDuelProgression::GetLabelTour(L, progression, tour);
}

wxString chronoDuelBracket::LabelDuel(luaAppConsole* console, int tour, int duel)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    if (progression == 0)
        return wxString::Format("D%d", duel);
    return luaDuelProgression::GetLabelDuel(L, progression, tour, duel);
}

int chronoDuelBracket::LabelDuelWidth(luaAppConsole* console, int tour, int duel)
{
    lua_State* L = StateOf(console);
    luaStackGuard guard(L);
    const int progression = PushProgression(L);
    // The null console forces LabelDuel onto its generated text, so the width matches what is
    // shown without a progression: duel 12 gives "D12", thus 3 + 1 = 4.
    if (progression == 0)
        return static_cast<int>(LabelDuel(nullptr, tour, duel).length()) + 1;
    return luaDuelProgression::GetLabelDuelWidth(L, progression, tour, duel);
}

bool chronoDuelBracket::LoadProgressionScript(luaAppConsole* console)
{
    if (!StateOf(console))
        return false;
    const wxString path = advTools::GetDataPath() + "/" + kProgressionScript;
    // Tested before running so that a missing script gets a message naming its path; the console
    // is known to be non-null by now.
    if (!wxFileExists(path))
    {
        advMessage::Report(console->GetMessage(), "Progression des duels introuvable : " + path);
        return false;
    }
    // Every board runs it in a state of its own: it is compiled once.
    return luaTools::DoFileCompiledOnce(StateOf(console), path, console->GetMessage());
}

wxString chronoDuelBracket::SelectProgression(luaAppConsole* console, int count, luaTable& criteria)
{
    return StateOf(console) ? console->SelectDuelProgression(count, criteria) : wxString();
}
