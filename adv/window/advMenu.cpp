// advMenu and advMenuItemFlags: one-call appends and items from Lua tables.
#include "advMenu.h"

#include <map>
#include <string>

#include <lua.hpp>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advTools.h"
#include "luaArgs.h"

namespace
{
// The handles of menus given to scripts (the "menu" library's metatable).
constexpr const char kMenuMetatable[] = "metatable_menu";

using Setter = void (*)(advMenuItemFlags& flags, lua_State* state, int index);

// The map is a local static, so it exists from the first call whatever order the program's static
// objects are built in. It stays empty until InitAttributeTable fills it.
std::map<std::string, Setter>& AttributeTable()
{
    static std::map<std::string, Setter> table;
    return table;
}

// The window library asserts on kinds outside separator..radio: any other
// number is a normal item.
int ReadKind(lua_State* state, int index)
{
    const int kind = luaTools::GetArgInt(state, index, wxITEM_NORMAL);
    return kind >= wxITEM_SEPARATOR && kind <= wxITEM_RADIO ? kind : wxITEM_NORMAL;
}

// The range is checked again here because SetKind stores any int, so flags filled by code may hold
// a kind that never went through ReadKind.
wxItemKind ItemKind(int kind)
{
    return kind >= wxITEM_SEPARATOR && kind <= wxITEM_RADIO ? static_cast<wxItemKind>(kind) : wxITEM_NORMAL;
}
} // namespace

// ---------------------------------------------------------------- advMenuItemFlags

advMenuItemFlags::advMenuItemFlags(lua_State* state, int index)
{
    SetFromLuaTable(state, index);
}

// A non-empty map means the work is done, so repeated calls cost nothing; there is no lock, hence
// the single-thread rule. The lambdas capture nothing, which is what lets them convert to the
// plain Setter pointer.
void advMenuItemFlags::InitAttributeTable()
{
    std::map<std::string, Setter>& table = AttributeTable();
    if (!table.empty())
        return;
    table["id"] = [](advMenuItemFlags& flags, lua_State* state, int index) {
        flags.m_id = luaTools::GetArgInt(state, index, 0);
    };
    table["image"] = [](advMenuItemFlags& flags, lua_State* state, int index) {
        const wxString name = luaTools::GetArgString(state, index, wxString());
        // An empty name gives an invalid bitmap, which AppendTo leaves off the item.
        flags.m_bitmap = name.empty() ? wxBitmap() : advBitmap(name, wxBITMAP_TYPE_PNG);
    };
    table["kind"] = [](advMenuItemFlags& flags, lua_State* state, int index) { flags.m_kind = ReadKind(state, index); };
    table["label"] = [](advMenuItemFlags& flags, lua_State* state, int index) {
        flags.m_label = luaTools::GetArgString(state, index, wxString());
    };
    table["submenu"] = [](advMenuItemFlags& flags, lua_State* state, int index) {
        if (lua_type(state, index) != LUA_TUSERDATA)
            return;
        // The cast to wxMenu gives null when the handle holds another kind of object or none, and
        // the item is then made without a submenu.
        auto* object = static_cast<wxObject*>(luaTools::TestHandle(state, index, kMenuMetatable));
        flags.m_subMenu = dynamic_cast<wxMenu*>(object);
    };
    table["tooltip"] = [](advMenuItemFlags& flags, lua_State* state, int index) {
        flags.m_help = luaTools::GetArgString(state, index, wxString());
    };
}

// Attributes missing from the table keep the value they had, so reading a second table into the
// same object overlays the first. The Lua stack ends as it began.
bool advMenuItemFlags::SetFromLuaTable(lua_State* state, int index)
{
    // The state is tested first because lua_checkstack needs a valid one. The traversal takes two
    // slots, for the key and the value, and the third is spare for a setter.
    if (!advTools::Assert(state != nullptr) || !advTools::Assert(index != 0 && lua_checkstack(state, 3)))
        return false;
    // A relative index such as -1 would name another slot as soon as the traversal pushes its key,
    // so it is made absolute first.
    const int absolute = lua_absindex(state, index);
    if (!advTools::Assert(absolute >= 1 && absolute <= lua_gettop(state) && lua_istable(state, absolute)))
        return false;
    InitAttributeTable();
    const std::map<std::string, Setter>& table = AttributeTable();
    lua_pushnil(state);
    while (lua_next(state, absolute) != 0)
    {
        // Only string keys name attributes; converting another key in place
        // would break the traversal.
        if (lua_type(state, -2) == LUA_TSTRING)
        {
            const auto found = table.find(lua_tostring(state, -2));
            if (found != table.end())
                found->second(*this, state, lua_gettop(state));
        }
        // Only the value is popped: lua_next needs the key left on top to find the next entry.
        lua_pop(state, 1);
    }
    return true;
}

// ---------------------------------------------------------------- advMenu

advMenu::advMenu(const advContext& context)
    : wxMenu(context.GetLabel(), context.GetStyle(0))
{
}

// The other append methods all end here. A null menu is reported and gives null before an item is
// made, so the caller then still owns the submenu.
wxMenuItem* advMenu::AppendTo(wxMenu* menu, int id, const wxString& label, const wxString& help, wxItemKind kind,
                              wxMenu* subMenu, const wxBitmap& bitmap)
{
    if (!advTools::Assert(menu != nullptr))
        return nullptr;
    // A submenu overrides the kind: asking for wxITEM_CHECK with a submenu gives a normal item.
    auto* item = new wxMenuItem(menu, id, label, help, subMenu ? wxITEM_NORMAL : kind, subMenu);
    // The bitmap must be on the item before the item joins the menu.
    if (bitmap.IsOk() && item->GetKind() != wxITEM_SEPARATOR)
        item->SetBitmap(bitmap);
    return menu->Append(item);
}

wxMenuItem* advMenu::AppendItem(int id, const wxString& label, const wxString& help, wxItemKind kind)
{
    return AppendTo(this, id, label, help, kind, nullptr, wxNullBitmap);
}

wxMenuItem* advMenu::AppendBitmap(int id, const wxString& label, const wxString& help, const wxBitmap& bitmap,
                                  wxItemKind kind)
{
    return AppendTo(this, id, label, help, kind, nullptr, bitmap);
}

wxMenuItem* advMenu::AppendLabel(int id, const wxString& label, wxItemKind kind)
{
    return AppendTo(this, id, label, wxString(), kind, nullptr, wxNullBitmap);
}

wxMenuItem* advMenu::AppendLabelBitmap(int id, const wxString& label, wxItemKind kind, const wxBitmap& bitmap)
{
    return AppendTo(this, id, label, wxString(), kind, nullptr, bitmap);
}

// No identifier is asked for: with wxID_ANY the library generates one, as opening a submenu needs
// no handler of its own.
wxMenuItem* advMenu::AppendSubMenu(const wxString& label, wxMenu* subMenu, const wxString& help)
{
    return AppendTo(this, wxID_ANY, label, help, wxITEM_NORMAL, subMenu, wxNullBitmap);
}

wxMenuItem* advMenu::AppendSubMenuBitmap(const wxString& label, wxMenu* subMenu, const wxString& help,
                                         const wxBitmap& bitmap)
{
    return AppendTo(this, wxID_ANY, label, help, wxITEM_NORMAL, subMenu, bitmap);
}

wxMenuItem* advMenu::Append(const advMenuItemFlags& flags)
{
    return AppendTo(this, flags);
}

// Reads through the getters rather than the raw values, so their fallbacks apply: a separator
// without identifier gets wxID_SEPARATOR, and an item labelled "Open" without help shows "Open" as
// its help.
wxMenuItem* advMenu::AppendTo(wxMenu* menu, const advMenuItemFlags& flags)
{
    return AppendTo(menu, flags.GetId(), flags.GetLabel(), flags.GetHelp(), ItemKind(flags.GetKind()),
                    flags.GetSubMenu(), flags.GetBitmap());
}

void advMenu::ReplaceMenuBar(wxFrame& frame, wxMenuBar* bar)
{
    wxMenuBar* previous = frame.GetMenuBar();
    // Without this test, passing the bar already in place would delete the one the frame is still
    // using.
    if (previous == bar)
        return;
    frame.SetMenuBar(bar);
    // Deleted only after SetMenuBar has detached it from the frame. Deleting null does nothing, so
    // a frame without a bar needs no special case.
    delete previous;
}

void advMenu::Popup(wxWindow& window, wxMenu& menu, const wxPoint& at)
{
    // An empty shower converts to false, which selects the library's own pop-up.
    if (const PopupShower& shower = PopupShowerHook::Get())
        shower(window, menu, at);
    else
        window.PopupMenu(&menu, at);
}

wxPoint advMenu::MouseIn(wxWindow& window)
{
    return window.ScreenToClient(wxGetMousePosition());
}

void advMenu::PopupBelowTool(wxWindow& window, wxAuiToolBar* bar, int id, wxMenu& menu)
{
    if (!bar || !bar->FindTool(id))
    {
        Popup(window, menu, MouseIn(window));
        return;
    }
    // The tool's rectangle is in the bar's coordinates, while Popup wants those of the window,
    // which may be another one; the corner therefore goes through screen coordinates.
    const wxRect rect = bar->GetToolRect(id);
    // Popup returns only once the menu has closed, so the tool stays pressed for exactly that time
    // and is released afterwards.
    bar->SetToolSticky(id, true);
    Popup(window, menu, window.ScreenToClient(bar->ClientToScreen(rect.GetBottomLeft())));
    bar->SetToolSticky(id, false);
}
