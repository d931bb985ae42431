// What the files of the window library share: the window argument checks,
// the failure answers and the function tables of each part.
#pragma once

#include <functional>
#include <vector>

#include <lua.hpp>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "vpeContext.h"

#include "advTools.h"
#include "luaAppFont.h"
#include "luaAppHandles.h"
#include "luaTools.h"

class advContext;
class wxMenu;
class wxToolBarBase;
class wxTopLevelWindow;

namespace luaWndDetail
{
// The object held by the window handle at the index (null when the index is
// past the arguments, the value is no window handle or its window is gone).
inline wxObject* ArgObject(lua_State* state, int index)
{
    return index <= lua_gettop(state) ? luaTools::CheckWnd(state, index) : nullptr;
}
template <typename T>
T* Arg(lua_State* state, int index)
{
    return luaAppHandles::Cast<T>(ArgObject(state, index));
}
inline wxWindow* ArgWindow(lua_State* state, int index)
{
    return Arg<wxWindow>(state, index);
}

// One result: a boolean, nil, an integer.
inline int Bool(lua_State* state, bool value)
{
    lua_pushboolean(state, value);
    return 1;
}
inline int Nil(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}
inline int Int(lua_State* state, lua_Integer value)
{
    lua_pushinteger(state, value);
    return 1;
}
// A refused call: consistency report, then the failure value.
inline int FailBool(lua_State* state)
{
    advTools::Assert(false);
    return Bool(state, false);
}
inline int FailNil(lua_State* state)
{
    advTools::Assert(false);
    return Nil(state);
}

// Window fonts and the page model's font records (face, size, weight,
// style, underline; the record's colour from `colour` when it is valid).
using luaTools::FontOf;
using luaTools::RecordOf;

// Property sheets (luaWndProperty.cpp): the functions of "wnd" that act on
// a property-grid manager, the two event getters that hand out values of
// other libraries, and the opener of "propertyGridPage" and "propertyPG".
int AppendProperty(lua_State* state);
int PropertyAppendIn(lua_State* state);
int PropertyGet(lua_State* state);
int PropertyGetPage(lua_State* state);
int PropertyAddPage(lua_State* state);
int EventGetProperty(lua_State* state);
int EventGetSocket(lua_State* state);
void OpenPropertyLibraries(lua_State* state);

// Tool bars (luaWndToolBar.cpp): the icon size of a classic tool bar
// (advToolBar's, -1 for any other bar).
int ToolIconSize(const wxToolBarBase* bar);

// Menus a script made (luaWndMenu.cpp): whether the menu is one the state
// made and still owns (nobody else holds it), and the menu given away to an
// owner that deletes it (a tool's drop-down, a submenu).
bool IsScriptMenu(lua_State* state, wxMenu* menu);
void GiveMenu(lua_State* state, wxMenu* menu);
// Registers "menu", and "auiManager", "auiToolBarItem", "toolBarToolBase".
void OpenMenu(lua_State* state);
void OpenDocking(lua_State* state);

// The record's icon, else the program's default picture, when the file is
// there (luaWndCreate.cpp).
void SetDefaultIcon(wxTopLevelWindow* window, const advContext& context);

// Page views (luaWndEditor.cpp): the work areas of the displays, in the
// toolkit's order (tests put their own list in place; the previous source
// comes back), and a position counted from the top-left corner of one of
// them: false, the position as it was, for an index outside the list.
using DisplayAreas = std::function<std::vector<wxRect>()>;
DisplayAreas SetDisplayAreas(DisplayAreas source);
bool OffsetToDisplay(int index, int& x, int& y);
// A rectangle of the 1920 x 1080 design screen on a frame of that size.
wxRect ScaleDesignRect(const wxRect& rect, const wxSize& frame);
// The largest side of a drawing bitmap a script may ask for.
inline constexpr int kMaxBitmapSide = 32767;

// The function tables of each part, ended by {nullptr, nullptr}.
extern const luaL_Reg kGridFunctions[];
extern const luaL_Reg kEditorFunctions[];
extern const luaL_Reg kCoreFunctions[];
extern const luaL_Reg kCreateFunctions[];
extern const luaL_Reg kEventFunctions[];
extern const luaL_Reg kMessageFunctions[];
extern const luaL_Reg kToolBarFunctions[];
extern const luaL_Reg kEventLibrary[];
extern const luaL_Reg kMouseStateLibrary[];
// Standard dialogs (luaWndDialogs.cpp) and display boards (luaWndBoard.cpp).
extern const luaL_Reg kDialogFunctions[];
extern const luaL_Reg kBoardFunctions[];
} // namespace luaWndDetail
