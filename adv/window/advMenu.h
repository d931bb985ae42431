// Pop-up and menu-bar menus whose items are made in one call (label, help,
// kind, submenu, bitmap), and the description of one item that scripts give
// as a Lua table with the keys "id", "image", "kind", "label", "submenu" and
// "tooltip". Main thread only.
#pragma once

#include <functional>

#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/object.h>
#include <wx/string.h>

#include "advHook.h"

struct lua_State;
class advContext;
class wxAuiToolBar;
class wxFrame;
class wxWindow;

class advMenuItemFlags : public wxObject
{
public:
    advMenuItemFlags() = default;
    advMenuItemFlags(const advMenuItemFlags& other) = default;
    advMenuItemFlags& operator=(const advMenuItemFlags& other) = default;
    // The defaults, then the attributes of the table at the index.
    advMenuItemFlags(lua_State* state, int index);

    // Reads every known attribute of the table at the index; keys that are
    // not attributes (other spellings, array entries) are skipped and a value
    // of the wrong type gives the attribute's default, never a Lua error.
    // False (reported) when there is no table there.
    bool SetFromLuaTable(lua_State* state, int index);
    // Builds the attribute table once.
    static void InitAttributeTable();

    // The separator identifier for a separator without identifier.
    int GetId() const { return m_kind == wxITEM_SEPARATOR && m_id == wxID_ANY ? wxID_SEPARATOR : m_id; }
    // The help, or the label when there is none.
    wxString GetHelp() const { return m_help.empty() ? m_label : m_help; }
    const wxString& GetLabel() const { return m_label; }
    int GetKind() const { return m_kind; }
    wxMenu* GetSubMenu() const { return m_subMenu; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

    void SetId(int id) { m_id = id; }
    void SetLabel(const wxString& label) { m_label = label; }
    void SetHelp(const wxString& help) { m_help = help; }
    void SetKind(int kind) { m_kind = kind; }
    // Not owned: the menu item that receives it owns it.
    void SetSubMenu(wxMenu* menu) { m_subMenu = menu; }
    void SetBitmap(const wxBitmap& bitmap) { m_bitmap = bitmap; }

private:
    int m_id = wxID_ANY;
    wxString m_label;
    wxString m_help;
    int m_kind = wxITEM_NORMAL;
    wxMenu* m_subMenu = nullptr;
    wxBitmap m_bitmap;
};

class advMenu : public wxMenu
{
public:
    advMenu() = default;
    // Title from the record's label, style from its style (none when unset).
    explicit advMenu(const advContext& context);

    // Each appends a new item at the end and returns it. A submenu becomes
    // owned by its item; a valid bitmap becomes the item's bitmap.
    wxMenuItem* AppendItem(int id, const wxString& label, const wxString& help, wxItemKind kind = wxITEM_NORMAL);
    wxMenuItem* AppendBitmap(int id, const wxString& label, const wxString& help, const wxBitmap& bitmap,
                             wxItemKind kind = wxITEM_NORMAL);
    wxMenuItem* AppendLabel(int id, const wxString& label, wxItemKind kind = wxITEM_NORMAL);
    wxMenuItem* AppendLabelBitmap(int id, const wxString& label, wxItemKind kind, const wxBitmap& bitmap);
    wxMenuItem* AppendSubMenu(const wxString& label, wxMenu* subMenu, const wxString& help = wxString());
    wxMenuItem* AppendSubMenuBitmap(const wxString& label, wxMenu* subMenu, const wxString& help,
                                    const wxBitmap& bitmap);
    // With a submenu the item is a normal one whatever the flags' kind.
    wxMenuItem* Append(const advMenuItemFlags& flags);
    using wxMenu::Append;

    // The one way items are made, for any menu (the context menus that
    // frames and panels fill are given as plain menus).
    static wxMenuItem* AppendTo(wxMenu* menu, int id, const wxString& label, const wxString& help, wxItemKind kind,
                                wxMenu* subMenu = nullptr, const wxBitmap& bitmap = wxNullBitmap);
    // The item the flags describe, appended to any menu.
    static wxMenuItem* AppendTo(wxMenu* menu, const advMenuItemFlags& flags);

    // Gives the frame its new menu bar and deletes the one it had (a frame
    // only lets its old bar go).
    static void ReplaceMenuBar(wxFrame& frame, wxMenuBar* bar);

    // ---- Pop-ups ----
    // Shows a menu in a window at a point of its client area and returns once
    // it has closed: the window library's pop-up, or the shower installed
    // (tests record the window, the menu and the point, and never block).
    using PopupShower = std::function<void(wxWindow& window, wxMenu& menu, const wxPoint& at)>;
    using PopupShowerHook = advHook<struct advPopupShowerTag, PopupShower>;
    static void Popup(wxWindow& window, wxMenu& menu, const wxPoint& at);
    // The mouse position in a window's client coordinates.
    static wxPoint MouseIn(wxWindow& window);
    // A drop-down tool's menu, shown in the window at the tool's lower-left
    // corner with the tool drawn pressed while it is open; at the mouse when
    // the bar has no such tool.
    static void PopupBelowTool(wxWindow& window, wxAuiToolBar* bar, int id, wxMenu& menu);
};
