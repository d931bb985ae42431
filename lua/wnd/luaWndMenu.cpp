// The small libraries beside "wnd": "menu" (pop-up menus and their items),
// "auiManager" (the docking panes of a docking frame), "auiToolBarItem" and
// "toolBarToolBase" (the items and tools that the tool-bar functions of
// "wnd" hand out). Each library is its values' metatable, so that scripts
// call them in method form.
//
// A menu made by menu.Create belongs to its script until it is given away
// (as a submenu, or as a tool's drop-down menu: the new owner deletes it)
// or deleted by menu.Delete; the script state releases those it still owns
// when it closes. Only such a menu may be deleted or given away: a menu of
// the program, or one already given, has an owner that would free it again.
#include <new>
#include <vector>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include "advAuiManager.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advMenu.h"
#include "luaArgs.h"
#include "luaWndDetail.h"

using namespace luaWndDetail;

namespace
{
// ---------------------------------------------------------------- menus a script owns
// Kept in the state's registry inside a userdata whose collector releases
// the menus still owned when the state closes.
constexpr const char kOwnedMenusKey[] = "luaWnd.ownedMenus";

struct OwnedMenus
{
    std::vector<wxWeakRef<wxMenu>> menus;
};

int ReleaseOwnedMenus(lua_State* L)
{
    auto* owned = static_cast<OwnedMenus*>(lua_touserdata(L, 1));
    if (!owned)
        return 0;
    std::vector<wxWeakRef<wxMenu>> menus = std::move(owned->menus);
    owned->~OwnedMenus();
    for (const wxWeakRef<wxMenu>& held : menus)
        if (wxMenu* menu = held.get(); menu && !menu->GetParent() && !menu->GetMenuBar())
            delete menu;
    return 0;
}

OwnedMenus* Owned(lua_State* L, bool create)
{
    if (!lua_checkstack(L, 3))
        return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, kOwnedMenusKey);
    auto* owned = static_cast<OwnedMenus*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (owned || !create)
        return owned;
    owned = new (lua_newuserdatauv(L, sizeof(OwnedMenus), 0)) OwnedMenus;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, ReleaseOwnedMenus);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kOwnedMenusKey);
    return owned;
}

// The menu's place in the owned list, or the end.
std::vector<wxWeakRef<wxMenu>>::iterator FindOwned(OwnedMenus* owned, const wxMenu* menu)
{
    auto it = owned->menus.begin();
    while (it != owned->menus.end() && it->get() != menu)
        ++it;
    return it;
}

// Whether `ancestor` is the menu or holds it, however deep.
bool Contains(const wxMenu* ancestor, const wxMenu* menu)
{
    for (; menu; menu = menu->GetParent())
        if (menu == ancestor)
            return true;
    return false;
}

// ---------------------------------------------------------------- menu
int MenuCreate(lua_State* L)
{
    advMenu* menu = nullptr;
    if (lua_gettop(L) == 0 || lua_isnil(L, 1))
        menu = new advMenu();
    else if (lua_istable(L, 1))
        menu = new advMenu(advContext(L, 1));
    else
        return FailNil(L);
    OwnedMenus* owned = Owned(L, true);
    if (!owned)
    {
        delete menu;
        return FailNil(L);
    }
    owned->menus.emplace_back(menu);
    luaAppHandles::PushMenu(L, menu);
    return 1;
}

int MenuDelete(lua_State* L)
{
    wxMenu* menu = luaAppHandles::CheckMenu(L, 1);
    if (!menu || !IsScriptMenu(L, menu))
        return FailBool(L);
#ifdef __WXGTK__
    // Shown as a pop-up (a handler of one of its own items is running): the
    // pop-up's loop still reads it.
    if (menu->m_popupShown)
        return FailBool(L);
#endif
    GiveMenu(L, menu);
    delete menu;
    return Bool(L, true);
}

int MenuAppend(lua_State* L)
{
    wxMenu* menu = luaAppHandles::CheckMenu(L, 1);
    if (!menu || lua_gettop(L) < 2 || !lua_istable(L, 2) || !lua_checkstack(L, 2))
        return FailNil(L);
    // A submenu is given to the new item, which deletes it: it must be a
    // menu this script owns, and neither this menu nor one that holds it.
    wxMenu* submenu = nullptr;
    lua_getfield(L, 2, "submenu");
    const bool named = lua_type(L, -1) == LUA_TUSERDATA;
    if (named)
        submenu = luaAppHandles::CheckMenu(L, -1);
    lua_pop(L, 1);
    if (named && (!submenu || !IsScriptMenu(L, submenu) || Contains(submenu, menu)))
        return FailNil(L);
    const advMenuItemFlags flags(L, 2);
    wxMenuItem* item = advMenu::AppendTo(menu, flags);
    if (!item)
        return FailNil(L);
    if (submenu)
        GiveMenu(L, submenu);
    luaAppHandles::PushMenuItem(L, item);
    return 1;
}

int MenuAppendSeparator(lua_State* L)
{
    wxMenu* menu = luaAppHandles::CheckMenu(L, 1);
    if (!menu)
        return FailNil(L);
    luaAppHandles::PushMenuItem(L, menu->AppendSeparator());
    return 1;
}

// The item the call designates: with a menu and exactly three arguments,
// the menu's item of that identifier (reported when it has none); else the
// item value at 1. `at` is where the flag is read.
wxMenuItem* DesignatedItem(lua_State* L, int& at)
{
    if (wxMenu* menu = luaAppHandles::CheckMenu(L, 1))
    {
        if (lua_gettop(L) != 3)
            return nullptr;
        at = 3;
        return menu->FindItem(luaTools::GetArgInt(L, 2, -1));
    }
    at = 2;
    return luaAppHandles::CheckMenuItem(L, 1);
}

int MenuEnable(lua_State* L)
{
    int at = 0;
    wxMenuItem* item = DesignatedItem(L, at);
    if (!item)
        return FailBool(L);
    item->Enable(luaTools::GetArgBool(L, at, true));
    return Bool(L, true);
}

int MenuCheck(lua_State* L)
{
    int at = 0;
    wxMenuItem* item = DesignatedItem(L, at);
    // Only check and radio items take a mark (the window library asserts).
    if (!item || !item->IsCheckable())
        return FailBool(L);
    item->Check(luaTools::GetArgBool(L, at, true));
    return Bool(L, true);
}

int MenuFindItem(lua_State* L)
{
    wxMenu* menu = luaAppHandles::CheckMenu(L, 1);
    if (!menu || lua_gettop(L) < 2)
        return FailNil(L);
    int id = wxNOT_FOUND;
    if (lua_isinteger(L, 2))
    {
        const lua_Integer value = lua_tointeger(L, 2);
        if (value < INT_MIN || value > INT_MAX)
            return Nil(L);
        id = static_cast<int>(value);
    }
    else if (lua_type(L, 2) == LUA_TSTRING)
        id = menu->FindItem(luaTools::GetArgString(L, 2, wxString()));
    if (id == wxNOT_FOUND)
        return Nil(L);
    wxMenuItem* item = menu->FindItem(id);
    if (!item)
        return Nil(L);
    luaAppHandles::PushMenuItem(L, item);
    return 1;
}

int MenuFindItemByPosition(lua_State* L)
{
    wxMenu* menu = luaAppHandles::CheckMenu(L, 1);
    if (!menu || lua_gettop(L) != 2)
        return FailNil(L);
    const int position = luaTools::GetArgInt(L, 2, 0);
    if (position < 0 || static_cast<size_t>(position) >= menu->GetMenuItemCount())
        return Nil(L);
    luaAppHandles::PushMenuItem(L, menu->FindItemByPosition(static_cast<size_t>(position)));
    return 1;
}

int MenuGetId(lua_State* L)
{
    wxMenuItem* item = luaAppHandles::CheckMenuItem(L, 1);
    return item ? Int(L, item->GetId()) : FailNil(L);
}

const luaL_Reg kMenuLibrary[] = {
    {"Create", MenuCreate},     {"Delete", MenuDelete},
    {"Append", MenuAppend},     {"AppendSeparator", MenuAppendSeparator},
    {"Enable", MenuEnable},     {"Check", MenuCheck},
    {"FindItem", MenuFindItem}, {"FindItemByPosition", MenuFindItemByPosition},
    {"GetId", MenuGetId},       {nullptr, nullptr},
};

// ---------------------------------------------------------------- auiManager
wxAuiManager* Manager(lua_State* L, int index)
{
    auto* object = static_cast<wxObject*>(luaAppHandles::Test(L, index, luaAppHandles::kMetaAuiManager));
    return luaAppHandles::Cast<wxAuiManager>(object);
}

int AddPane(lua_State* L)
{
    wxAuiManager* manager = Manager(L, 1);
    wxWindow* window = ArgWindow(L, 2);
    if (!manager || !window)
        return FailBool(L);
    wxAuiPaneInfo info;
    if (lua_gettop(L) >= 3)
    {
        if (lua_istable(L, 3))
        {
            advAuiManager::InitPaneAttributes();
            advAuiManager::ApplyPaneAttributes(L, 3, info);
        }
        else
            advTools::Assert(false);
    }
    // A window the manager already lays out keeps its pane.
    if (manager->GetPane(window).IsOk())
        return Bool(L, false);
    return Bool(L, manager->AddPane(window, info));
}

int HidePane(lua_State* L)
{
    wxAuiManager* manager = Manager(L, 1);
    wxWindow* window = ArgWindow(L, 2);
    if (!manager || !window)
        return Bool(L, false);
    if (auto* own = dynamic_cast<advAuiManager*>(manager))
        return Bool(L, own->HideWindow(window));
    wxAuiPaneInfo& pane = manager->GetPane(window);
    if (!pane.IsOk() || !pane.IsShown())
        return Bool(L, false);
    pane.Hide();
    manager->Update();
    return Bool(L, true);
}

int DetachPane(lua_State* L)
{
    wxAuiManager* manager = Manager(L, 1);
    wxWindow* window = ArgWindow(L, 2);
    if (!manager || !window)
        return Bool(L, false);
    return Bool(L, manager->DetachPane(window));
}

// Hidden, detached, the layout updated; the window stays.
bool DeleteWindowPane(wxAuiManager* manager, wxWindow* window)
{
    if (!window)
        return false;
    if (auto* own = dynamic_cast<advAuiManager*>(manager))
        return own->DetachWindow(window, true);
    wxAuiPaneInfo& pane = manager->GetPane(window);
    if (!pane.IsOk())
        return false;
    pane.Hide();
    if (!manager->DetachPane(window))
        return false;
    manager->Update();
    return true;
}

int DeletePane(lua_State* L)
{
    wxAuiManager* manager = Manager(L, 1);
    if (!manager || lua_gettop(L) < 2)
        return FailBool(L);
    if (luaTools::CheckWnd(L, 2))
        return Bool(L, DeleteWindowPane(manager, ArgWindow(L, 2)));
    if (lua_type(L, 2) == LUA_TSTRING)
        return Bool(L, DeleteWindowPane(manager, manager->GetPane(luaTools::GetArgString(L, 2, wxString())).window));
    return FailBool(L);
}

int ManagerUpdate(lua_State* L)
{
    wxAuiManager* manager = Manager(L, 1);
    if (!manager)
        return FailBool(L);
    manager->Update();
    return Bool(L, true);
}

const luaL_Reg kAuiManagerLibrary[] = {
    {"AddPane", AddPane},       {"HidePane", HidePane},    {"DetachPane", DetachPane},
    {"DeletePane", DeletePane}, {"Update", ManagerUpdate}, {nullptr, nullptr},
};

// ---------------------------------------------------------------- auiToolBarItem
int ItemSetId(lua_State* L)
{
    wxAuiToolBarItem* item = luaAppHandles::CheckAuiToolBarItem(L, 1);
    if (!item || lua_gettop(L) != 2)
        return Bool(L, false);
    item->SetId(luaTools::GetArgInt(L, 2, -1));
    return Bool(L, true);
}

int ItemGetId(lua_State* L)
{
    wxAuiToolBarItem* item = luaAppHandles::CheckAuiToolBarItem(L, 1);
    return item ? Int(L, item->GetId()) : Nil(L);
}

int ItemGetWindow(lua_State* L)
{
    wxAuiToolBarItem* item = luaAppHandles::CheckAuiToolBarItem(L, 1);
    if (!item)
        return Nil(L);
    luaTools::PushWnd(L, item->GetWindow());
    return 1;
}

// Through the bar, by the item's place in it (identifiers need not be
// unique); its control goes once the events under way are handled, since
// the usual caller is that control's own handler.
int ItemDelete(lua_State* L)
{
    wxAuiToolBar* bar = nullptr;
    wxAuiToolBarItem* item = luaAppHandles::CheckAuiToolBarItem(L, 1, &bar);
    if (!item || !bar)
        return Bool(L, false);
    // The bar holds it (checked with the value): its place is found.
    const int count = static_cast<int>(bar->GetToolCount());
    int index = 0;
    while (index < count && bar->FindToolByIndex(index) != item)
        ++index;
    if (index == count)
        return Bool(L, false);
    wxWeakRef<wxWindow> control = item->GetWindow();
    luaAppHandles::RetirePart(item);
    bar->DeleteByIndex(index);
    if (wxWindow* window = control.get())
    {
        window->Hide();
        if (wxTheApp)
            wxTheApp->ScheduleForDestruction(window);
        else
            window->Destroy();
    }
    return Bool(L, true);
}

const luaL_Reg kAuiToolBarItemLibrary[] = {
    {"SetId", ItemSetId},   {"GetId", ItemGetId}, {"GetWindow", ItemGetWindow},
    {"Delete", ItemDelete}, {nullptr, nullptr},
};

// ---------------------------------------------------------------- toolBarToolBase
int ToolSetImage(lua_State* L)
{
    wxToolBarToolBase* tool = luaAppHandles::CheckTool(L, 1);
    const wxString name =
        lua_gettop(L) >= 2 && lua_type(L, 2) == LUA_TSTRING ? luaTools::GetArgString(L, 2, wxString()) : wxString();
    if (!tool || name.empty())
        return FailBool(L);
    const advBitmap bitmap(name, wxBITMAP_TYPE_ANY);
    if (!bitmap.IsOk())
        return FailBool(L);
    tool->SetNormalBitmap(advToolBar::FitIcon(bitmap, ToolIconSize(tool->GetToolBar())));
    return Bool(L, true);
}

int ToolGetId(lua_State* L)
{
    wxToolBarToolBase* tool = luaAppHandles::CheckTool(L, 1);
    return tool ? Int(L, tool->GetId()) : FailNil(L);
}

const luaL_Reg kToolBarToolLibrary[] = {
    {"SetImage", ToolSetImage},
    {"GetId", ToolGetId},
    {nullptr, nullptr},
};
} // namespace

bool luaWndDetail::IsScriptMenu(lua_State* state, wxMenu* menu)
{
    OwnedMenus* owned = menu ? Owned(state, false) : nullptr;
    return owned && FindOwned(owned, menu) != owned->menus.end() && !menu->GetParent() && !menu->GetMenuBar();
}

void luaWndDetail::GiveMenu(lua_State* state, wxMenu* menu)
{
    if (OwnedMenus* owned = Owned(state, false))
        if (auto it = FindOwned(owned, menu); it != owned->menus.end())
            owned->menus.erase(it);
}

void luaWndDetail::OpenMenu(lua_State* state)
{
    luaTools::RegisterLibrary(state, "menu", luaAppHandles::kMetaMenu, kMenuLibrary);
}

void luaWndDetail::OpenDocking(lua_State* state)
{
    luaTools::RegisterLibrary(state, "auiManager", luaAppHandles::kMetaAuiManager, kAuiManagerLibrary);
    luaTools::RegisterLibrary(state, "auiToolBarItem", luaAppHandles::kMetaAuiToolBarItem, kAuiToolBarItemLibrary);
    luaTools::RegisterLibrary(state, "toolBarToolBase", luaAppHandles::kMetaToolBarTool, kToolBarToolLibrary);
}
