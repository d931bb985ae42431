/*
 * Gives Lua scripts two window functions, one running the competitor filter dialog and one naming
 * the timing mode of a window. Install registers Open as the opener of the Application library,
 * and Open adds these functions under "wnd" after those of myAppLua. The dialog itself comes from
 * a maker held in a hook, so a program without one still answers the script, with a warning and
 * false.
 */
#include "myAppLuaWnd.h"

#include <lua.hpp>

#include <wx/defs.h>
#include <wx/window.h>

#include "advChronoMode.h"
#include "advContext.h"
#include "advMessage.h"
#include "advTools.h"
#include "luaApp.h"
#include "luaAppHandles.h"
#include "luaLibraries.h"
#include "luaText.h"
#include "luaTools.h"
#include "myAppLua.h"

namespace myAppLuaWndDetail
{
// (record): false when the dialog is cancelled (or cannot be shown); on OK
// the dialog's condition when the record's key is "cmd", else true.
int FilterConcurrentDialog(lua_State* L)
{
    if (!advTools::Assert(lua_gettop(L) == 1))
    {
        lua_pushboolean(L, false);
        return 1;
    }
    advContext context(L, 1);
    // A script that names no parent gets its host's window, when the state has a host.
    if (!context.GetParent())
        if (luaApp* host = luaApp::GetFromState(L))
            context.SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
    const myAppLuaWnd::FilterConcurrentMaker maker = myAppLuaWnd::FilterConcurrentMakerHook::Get();
    if (!maker)
    {
        const wxString line = L"Le filtre des concurrents n'est pas disponible dans cette version.";
        if (luaAppConsole* console = luaAppConsole::FindByState(L))
            console->Warning(line);
        else
            advMessage::Report(nullptr, line, advMESSAGE_WARNING);
        lua_pushboolean(L, false);
        return 1;
    }
    // With the key "cmd", OK returns the condition text. An empty condition still counts as true
    // in Lua, so a script can tell it from the false of a cancelled dialog.
    const bool wantsCondition = context.GetKey() == "cmd";
    const myAppLuaWnd::FilterResult result = maker(context, wantsCondition ? 2 : 0);
    if (result.modal != wxID_OK)
        lua_pushboolean(L, false);
    else if (wantsCondition)
        luaText::Push(L, result.condition);
    else
        lua_pushboolean(L, true);
    return 1;
}

// (window): the name of its timing mode when it is a timing window, else
// (reported) an empty text.
int GetModeChrono(lua_State* L)
{
    // A call without argument gives null, which the cast below passes on, so it ends like a window
    // that has no timing mode.
    wxObject* object = lua_gettop(L) >= 1 ? luaTools::CheckWnd(L, 1) : nullptr;
    const auto* timing = dynamic_cast<const advChronoMode*>(object);
    const wxString name = timing ? myAppLuaWnd::ModeChronoName(timing->GetModeChrono()) : wxString();
    advTools::Assert(!name.empty());
    luaText::Push(L, name);
    return 1;
}
} // namespace myAppLuaWndDetail

wxString myAppLuaWnd::ModeChronoName(int mode)
{
    // The position in the list is the mode's number: 0 gives "std", 2 gives "parallel_diff" and 8
    // gives "duel", while -1 or 9 gives an empty text. A name inserted before the end would shift
    // the modes after it.
    static const char* const kNames[] = {"std",           "net_time",        "parallel_diff",
                                         "parallel_total", "parallel_lnt",    "kosystem",
                                         "team_event_diff", "team_event_total", "duel"};
    return mode >= 0 && mode < static_cast<int>(std::size(kNames)) ? wxString(kNames[mode]) : wxString();
}

void myAppLuaWnd::Install() { luaLibraries::Set(luaLibrary::Application, &myAppLuaWnd::Open); }

void myAppLuaWnd::Open(lua_State* state)
{
    static const luaL_Reg kFunctions[] = {
        {"FilterConcurrentDialog", &myAppLuaWndDetail::FilterConcurrentDialog},
        {"GetModeChrono", &myAppLuaWndDetail::GetModeChrono},
        {nullptr, nullptr},
    };
    // A null state is ignored, and nothing is registered.
    if (!state)
        return;
    myAppLua::Open(state);
    luaTools::AddFunctions(state, "wnd", kFunctions, true);
}
