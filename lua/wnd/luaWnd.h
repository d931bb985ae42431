// The script window library "wnd", with the libraries "event",
// "mouseState", "menu", "auiManager", "auiToolBarItem" and
// "toolBarToolBase": scripts hold windows through weak handles, read and set
// their names, labels, values and geometry, create frames, panels, dialogs,
// controls and tool bars from parameter tables, draw on shaped frames, build
// pop-up menus, manage docking panes and bind Lua functions to their
// events. Every function reads its arguments leniently and answers a fixed
// failure value (reported as a consistency check) instead of raising a Lua
// error; a handle whose window is gone counts as no window.
//
// Main thread only.
#pragma once

struct lua_State;

namespace luaWnd
{
// Installs the libraries at their registration points, so that every
// application host built from then on opens them, and adds the grid's
// context events to the bindable event types. Once at start-up, after the
// window kinds are registered.
void Install();
// Registers "wnd" (also the window handles' metatable) in a state.
void OpenWindow(lua_State* state);
// Registers "event" and "mouseState".
void OpenEvent(lua_State* state);
void OpenMouseState(lua_State* state);
// The names "wnd" registers, in order (tests compare them to the list the
// scripts rely on).
const char* const* GetFunctionNames(int& count);
} // namespace luaWnd
