/*
 * Answers what shape a duel bracket has: its rounds, duels, lanes, labels and sizes. While a
 * progression is selected, the answers come from the script in the template's Lua console; without
 * one, they are computed from the number of competitors. RegisterLuaFunctions opens the same
 * questions to scripts: each Lua function finds the view through the global "parent", so
 * registration must come before a script calls them. Sizes are kept as globals of the console
 * rather than in the view.
 */
#include "chronoPanelDuel.h"

#include <vector>

#include <lua.hpp>

#include "advContext.h"
#include "advHandleTokens.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "chronoDuelBracket.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaText.h"
#include "sqlChrono.h"

namespace DuelRules = chronoDuelBracket;

namespace
{
// The view named by the global "parent" of the calling state: a live window
// handle on a chronoPanelDuel, else null.
chronoPanelDuel* DuelViewOf(lua_State* L)
{
    // Lua guarantees stack room only up to a limit, so the one slot for the global is asked for
    // first.
    if (!lua_checkstack(L, 1))
        return nullptr;
    lua_getglobal(L, "parent");
    void* object = luaTools::TestHandle(L, -1, luaTools::kMetaWnd);
    lua_pop(L, 1);
    // Handles carry a wxObject pointer, so the void pointer must go back to exactly that type
    // before the dynamic_cast. The destructor retires the view under the same base pointer.
    return object ? dynamic_cast<chronoPanelDuel*>(static_cast<wxObject*>(object)) : nullptr;
}

int Arg(lua_State* L, int index)
{
    // A missing argument reads as 1: GetLabelDuel(2) from a script means round 2, duel 1.
    return luaTools::GetArgInt(L, index, 1);
}

// The view when the argument count passes, else null after a failed check.
chronoPanelDuel* CheckedView(lua_State* L, bool countOk)
{
    // With a wrong count the view is not even looked up. The callers then return 0 or an empty
    // text, so the script receives a value of the usual type.
    chronoPanelDuel* view = countOk ? DuelViewOf(L) : nullptr;
    advTools::Assert(view != nullptr);
    return view;
}

int ReturnInt(lua_State* L, int value)
{
    // The 1 returned to Lua is the number of results on the stack, not the value.
    lua_pushinteger(L, value);
    return 1;
}

int ReturnText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
    return 1;
}

int LuaGetNbTour(lua_State* L)
{
    chronoPanelDuel* view = CheckedView(L, true);
    return ReturnInt(L, view ? view->GetNbTour() : 0);
}

int LuaGetNbDuel(lua_State* L)
{
    chronoPanelDuel* view = CheckedView(L, lua_gettop(L) == 1);
    return ReturnInt(L, view ? view->GetNbDuel(Arg(L, 1)) : 0);
}

int LuaGetNbCouloir(lua_State* L)
{
    chronoPanelDuel* view = CheckedView(L, lua_gettop(L) == 2);
    return ReturnInt(L, view ? view->GetNbCouloir(Arg(L, 1), Arg(L, 2)) : 0);
}

int LuaGetLabelTour(lua_State* L)
{
    chronoPanelDuel* view = CheckedView(L, lua_gettop(L) >= 1);
    return ReturnText(L, view ? view->GetLabelTour(Arg(L, 1)) : wxString());
}

int LuaGetLabelDuel(lua_State* L)
{
    chronoPanelDuel* view = CheckedView(L, lua_gettop(L) >= 1);
    return ReturnText(L, view ? view->GetLabelDuel(Arg(L, 1), Arg(L, 2)) : wxString());
}

int LuaGetLabelDuelWidth(lua_State* L)
{
    chronoPanelDuel* view = CheckedView(L, lua_gettop(L) >= 1);
    return ReturnInt(L, view ? view->GetLabelDuelWidth(Arg(L, 1), Arg(L, 2)) : 0);
}

int LuaGetLabelProgression(lua_State* L)
{
    chronoPanelDuel* view = CheckedView(L, lua_gettop(L) >= 3);
    return ReturnText(L, view ? view->GetLabelProgression(Arg(L, 1), Arg(L, 2), Arg(L, 3)) : wxString());
}

// (tour, duel, lane, text) for column 1, or (tour, duel, lane, column, text).
int LuaGetText(lua_State* L)
{
    const int count = lua_gettop(L);
    chronoPanelDuel* view = CheckedView(L, count >= 4);
    if (!view)
        return ReturnText(L, wxString());
    // The count decides what the fourth argument is: the text when there are four, the column when
    // there are more.
    const int column = count == 4 ? 1 : Arg(L, 4);
    const wxString text = luaTools::GetArgString(L, count == 4 ? 4 : 5, wxString());
    return ReturnText(L, view->GetCellText(Arg(L, 1), Arg(L, 2), Arg(L, 3), column, text));
}
} // namespace

chronoPanelDuel::chronoPanelDuel(const advContext& context) : advScrolledWindow(context)
{
}

chronoPanelDuel::~chronoPanelDuel()
{
    // Scripts that kept the view (report consoles) find nothing from now on,
    // before the bases go.
    advHandleTokens::Retire(static_cast<const wxObject*>(this));
}

luaAppConsole* chronoPanelDuel::GetConsole(bool create)
{
    // `create` applies to both stages. With false, a missing template or console gives null and
    // nothing is built.
    advTemplateConsole* layout = GetTemplate(create);
    return layout ? layout->GetLuaConsole(create) : nullptr;
}

luaAppConsole* chronoPanelDuel::GetProgressionConsole()
{
    // The switch used throughout the shape methods: null means the default bracket. It is also
    // null when a progression is selected but no console exists yet.
    return m_progression.empty() ? nullptr : GetConsole(false);
}

// ---------------------------------------------------------------- shape

int chronoPanelDuel::GetNbTour()
{
    if (luaAppConsole* console = GetProgressionConsole())
        return DuelRules::ProgressionTours(console);
    // Without a progression GetNbCouloir ignores its arguments, so asking for duel (1, 1) is
    // enough and cannot lead back here.
    return DuelRules::DefaultTours(GetNbConcurrents(), GetNbCouloir(1, 1));
}

int chronoPanelDuel::GetNbDuel(int tour)
{
    // A script's duel count takes the B final into account; the default count depends on the
    // rounds alone.
    if (luaAppConsole* console = GetProgressionConsole())
        return DuelRules::ProgressionDuels(console, tour, HasFinalB());
    return DuelRules::DefaultDuels(GetNbTour(), tour);
}

int chronoPanelDuel::GetNbCouloir(int tour, int duel)
{
    if (luaAppConsole* console = GetProgressionConsole())
        return DuelRules::ProgressionLanes(console, tour, duel);
    return DuelRules::DefaultLanes(GetNbConcurrents());
}

int chronoPanelDuel::IsTourValid(int tour)
{
    // Rounds count from 1: with three rounds, 0 and 4 fail the assertion and give 0.
    return advTools::Assert(tour >= 1 && tour <= GetNbTour()) ? 1 : 0;
}

bool chronoPanelDuel::HasFinalB()
{
    return DuelRules::HasFinalB(GetConsole(false));
}

void chronoPanelDuel::SetFinalB(bool finalB)
{
    DuelRules::SetFinalB(GetConsole(false), finalB);
}

wxString chronoPanelDuel::GetLabelTour(int tour)
{
    return DuelRules::LabelTour(GetProgressionConsole(), tour);
}

wxString chronoPanelDuel::GetLabelDuel(int tour, int duel)
{
    return DuelRules::LabelDuel(GetProgressionConsole(), tour, duel);
}

int chronoPanelDuel::GetLabelDuelWidth(int tour, int duel)
{
    if (luaAppConsole* console = GetProgressionConsole())
        return DuelRules::LabelDuelWidth(console, tour, duel);
    // Without a script the width is in characters, with one to spare: a label of 6 characters
    // gives 7.
    return static_cast<int>(GetLabelDuel(tour, duel).length()) + 1;
}

wxString chronoPanelDuel::GetLabelProgression(int tour, int duel, int lane)
{
    if (luaAppConsole* console = GetProgressionConsole())
        return DuelRules::ProgressionText(console, tour, duel, lane);
    return wxString();
}

std::vector<wxString> chronoPanelDuel::GetLabelProgressions(int tour, int duel)
{
    if (luaAppConsole* console = GetProgressionConsole())
        return DuelRules::ProgressionTexts(console, tour, duel);
    return {};
}

// ---------------------------------------------------------------- sizes

int chronoPanelDuel::GetPrecision() const
{
    return sqlChrono::GetPrecision(m_formatChrono);
}

int chronoPanelDuel::GetHeightCouloir()
{
    // Reading a size may create the template and its console, unlike the shape methods, which
    // leave them alone.
    return DuelRules::ReadSizes(GetConsole(true)).heightCouloir;
}

int chronoPanelDuel::GetWidthDuel()
{
    return DuelRules::ReadSizes(GetConsole(true)).widthDuel;
}

void chronoPanelDuel::SetHeightCouloir(int height)
{
    // Stored as a Lua global, so the value belongs to the console.
    if (luaAppConsole* console = GetConsole(true))
        console->SetGlobalInt(DuelRules::kHeightCouloir, height);
}

void chronoPanelDuel::SetWidthDuel(int width)
{
    if (luaAppConsole* console = GetConsole(true))
        console->SetGlobalInt(DuelRules::kWidthDuel, width);
}

int chronoPanelDuel::GetHeightTour(int tour)
{
    // Lane counts are gathered duel by duel, as a progression may give each duel a different
    // number. A round without duels passes an empty list.
    std::vector<int> lanes;
    const int duels = GetNbDuel(tour);
    for (int duel = 1; duel <= duels; ++duel)
        lanes.push_back(GetNbCouloir(tour, duel));
    return DuelRules::TourHeight(DuelRules::ReadSizes(GetConsole(true)), lanes);
}

int chronoPanelDuel::GetWidthTotal()
{
    return DuelRules::TotalWidth(DuelRules::ReadSizes(GetConsole(true)), GetNbTour());
}

// ---------------------------------------------------------------- progression and Lua

bool chronoPanelDuel::LoadProgression()
{
    // The console is created only if the template already exists; loading a progression does not
    // create a template by itself.
    return DuelRules::LoadProgressionScript(GetConsole(GetTemplate(false) != nullptr));
}

wxString chronoPanelDuel::SelectProgression(int count, luaTable& criteria)
{
    // The stored result decides the source of later answers: an empty one puts the view back on
    // the default bracket.
    m_progression = DuelRules::SelectProgression(GetConsole(GetTemplate(false) != nullptr), count, criteria);
    return m_progression;
}

bool chronoPanelDuel::RegisterLuaFunctions(luaAppConsole* console)
{
    if (!advTools::Assert(console != nullptr && console->GetState() != nullptr))
        return false;
    // Set in each registered console, since the functions know no view of their own and look this
    // global up at every call.
    console->SetGlobalWnd("parent", this);
    console->SetGlobalFunction("GetNbTour", LuaGetNbTour);
    console->SetGlobalFunction("GetNbDuel", LuaGetNbDuel);
    console->SetGlobalFunction("GetNbCouloir", LuaGetNbCouloir);
    console->SetGlobalFunction("GetLabelTour", LuaGetLabelTour);
    console->SetGlobalFunction("GetLabelDuel", LuaGetLabelDuel);
    console->SetGlobalFunction("GetLabelDuelWidth", LuaGetLabelDuelWidth);
    console->SetGlobalFunction("GetLabelProgression", LuaGetLabelProgression);
    console->SetGlobalFunction("GetText", LuaGetText);
    return true;
}
