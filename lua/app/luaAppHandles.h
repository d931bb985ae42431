// The handles the window and device libraries hand to scripts, beyond the
// core kinds of luaArgs/luaTools, and the typed casts with which their
// functions tell what an argument holds. Every handle here refers to an
// object living outside Lua and never owns it; it carries the object's
// weak-reference token, so that a handle whose object is gone (or, for an
// event, whose call is over) tests null.
#pragma once

#include <wx/object.h>
#include <wx/window.h>

struct lua_State;
class wxAuiToolBar;
class wxAuiToolBarItem;
class wxEvent;
class wxMenu;
class wxMenuItem;
class wxToolBarToolBase;

namespace luaAppHandles
{
// Registry metatable names.
inline constexpr const char kMetaAuiManager[] = "metatable_auiManager";
inline constexpr const char kMetaAuiToolBarItem[] = "metatable_auiToolBarItem";
inline constexpr const char kMetaToolBarTool[] = "metatable_toolBarToolBase";
inline constexpr const char kMetaDatagramSocket[] = "metatable_datagramSocket";
inline constexpr const char kMetaDevice[] = "metatable_device";
inline constexpr const char kMetaDisplay[] = "metatable_display";
inline constexpr const char kMetaLibrary[] = "metatable_app";
inline constexpr const char kMetaEvent[] = "metatable_event";
inline constexpr const char kMetaMenu[] = "metatable_menu";
inline constexpr const char kMetaMouseState[] = "metatable_mouseState";
inline constexpr const char kMetaPropertyGridPage[] = "metatable_propertyGridPage";
inline constexpr const char kMetaProperty[] = "metatable_propertyPG";
inline constexpr const char kMetaSerial[] = "metatable_serial";
inline constexpr const char kMetaSocket[] = "metatable_socketBase";
inline constexpr const char kMetaSocketClient[] = "metatable_socketClient";
inline constexpr const char kMetaSocketServer[] = "metatable_socketServer";
inline constexpr const char kMetaTimer[] = "metatable_timer";

// Push (nothing without a state) and test (null unless the value at the
// index is a handle of exactly that metatable whose object is still there).
void Push(lua_State* state, const char* metatableName, void* object);
void* Test(lua_State* state, int index, const char* metatableName);

// The event being dispatched; valid during the call of the bound function.
void PushEvent(lua_State* state, wxEvent* event);
wxEvent* CheckEvent(lua_State* state, int index);
// Menus and menu items share "metatable_menu"; each test also checks the
// object's class. A menu's handles are retired when the menu is destroyed.
void PushMenu(lua_State* state, wxMenu* menu);
wxMenu* CheckMenu(lua_State* state, int index);

// Parts of a window-library object (menu items in their menu, tools in their
// tool bar, items of a docking tool bar): a handle on a part finds nothing
// once its owner is destroyed or no longer holds it (luaAppParts.cpp). An
// item without menu, a tool without bar or a null part pushes nil.
void PushMenuItem(lua_State* state, wxMenuItem* item);
wxMenuItem* CheckMenuItem(lua_State* state, int index);
void PushTool(lua_State* state, wxToolBarToolBase* tool);
wxToolBarToolBase* CheckTool(lua_State* state, int index);
void PushAuiToolBarItem(lua_State* state, wxAuiToolBarItem* item, wxAuiToolBar* bar);
// The item, and its bar through `bar` when given.
wxAuiToolBarItem* CheckAuiToolBarItem(lua_State* state, int index, wxAuiToolBar** bar = nullptr);
// A part its owner gave up at a script's request (a deleted tool-bar item):
// every handle on it finds nothing from now on.
void RetirePart(const void* part);

// The global tables of the application host: eventType (names to event type
// identifiers) and graphicsMode.
void SetEventTypeTable(lua_State* state);
void SetGraphicsModeTable(lua_State* state);

// The object when it is of class T or derives from it, else null (by the
// window library's class information, the class tested before any cast).
template <typename T>
T* Cast(wxObject* object)
{
    return object && object->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(object) : nullptr;
}
// The first window of class T met from the window up its parents (the
// window itself included), null when none.
template <typename T>
T* FindParentOf(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (T* found = Cast<T>(window))
            return found;
    return nullptr;
}
} // namespace luaAppHandles

namespace luaTools
{
// The identifier a Lua argument designates: a window or other window-library
// object (its identifier), a page object, a docking tool-bar item, a menu
// item, a tool-bar tool, a timer, a socket client or a socket server handle;
// an integer gives itself, nil -1. Anything else, or an index past the top:
// assertion and the default.
int GetArgId(lua_State* state, int index, int def);
// A new registry reference to the function at the index, else the default.
int GetArgFunctionRef(lua_State* state, int index, int def);
} // namespace luaTools
