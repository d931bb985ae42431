// Handles on menus and on the parts of window-library objects: menu items
// in their menu, tools of a classic tool bar, items of a docking tool bar.
//
// A part is no event handler: nothing tells when it goes. Each part a
// handle is made for is recorded with its owner, whose destruction the
// window library reports (a tracker node on the owner): then every part
// recorded under it is retired. A part the owner drops while it lives (a
// menu item deleted by the program, a tool removed) is caught when a handle
// is checked: the owner's list no longer holds that address, so the part is
// retired before anything reads it. Only addresses are compared; a part is
// read only once its owner is known to hold it.
//
// Main thread only, as every window.
#include <unordered_map>
#include <unordered_set>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/tracker.h>

#include "advHandleTokens.h"
#include "luaAppHandles.h"
#include "luaArgs.h"
#include "luaTools.h"

namespace
{
// Whether the owner's list holds the part (by address).
using Holds = bool (*)(wxEvtHandler* owner, const void* part);

struct Part
{
    wxEvtHandler* owner = nullptr;
    Holds holds = nullptr;
};

std::unordered_map<const void*, Part>& Parts()
{
    static std::unordered_map<const void*, Part> parts;
    return parts;
}

class OwnerTracker;
std::unordered_map<const wxEvtHandler*, OwnerTracker*>& Trackers()
{
    static std::unordered_map<const wxEvtHandler*, OwnerTracker*> trackers;
    return trackers;
}

// Retires the parts recorded under an owner when the owner is destroyed;
// frees itself then.
class OwnerTracker : public wxTrackerNode
{
public:
    explicit OwnerTracker(wxEvtHandler* owner) : m_owner(owner) {}

    void OnObjectDestroy() override
    {
        for (const void* part : m_parts)
        {
            advHandleTokens::Retire(part);
            Parts().erase(part);
        }
        Trackers().erase(m_owner);
        delete this;
    }

    std::unordered_set<const void*> m_parts;

private:
    wxEvtHandler* m_owner;
};

void Forget(const void* part)
{
    auto found = Parts().find(part);
    if (found == Parts().end())
        return;
    if (auto tracker = Trackers().find(found->second.owner); tracker != Trackers().end())
        tracker->second->m_parts.erase(part);
    Parts().erase(found);
    advHandleTokens::Retire(part);
}

// The owner while it still holds the part; otherwise the part is retired
// and forgotten.
wxEvtHandler* OwnerOf(const void* part)
{
    const auto found = Parts().find(part);
    if (found == Parts().end())
        return nullptr;
    if (found->second.holds(found->second.owner, part))
        return found->second.owner;
    Forget(part);
    return nullptr;
}

// Records the part under its owner before a handle is made on it. An
// address recorded before that its owner no longer holds was freed and
// taken again: the old handles are retired first, so they never reach the
// new object.
void Attach(const void* part, wxEvtHandler* owner, Holds holds)
{
    if (auto found = Parts().find(part); found != Parts().end())
    {
        if (found->second.owner == owner && holds(owner, part))
            return;
        Forget(part);
    }
    Parts()[part] = Part{owner, holds};
    OwnerTracker*& tracker = Trackers()[owner];
    if (!tracker)
    {
        tracker = new OwnerTracker(owner);
        owner->AddNode(tracker);
    }
    tracker->m_parts.insert(part);
}

bool MenuHolds(wxEvtHandler* owner, const void* part)
{
    for (const wxMenuItem* item : static_cast<wxMenu*>(owner)->GetMenuItems())
        if (static_cast<const wxObject*>(item) == part)
            return true;
    return false;
}

bool ToolBarHolds(wxEvtHandler* owner, const void* part)
{
    const auto* bar = static_cast<wxToolBarBase*>(owner);
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        if (static_cast<const wxObject*>(bar->GetToolByPos(static_cast<int>(i))) == part)
            return true;
    return false;
}

bool AuiToolBarHolds(wxEvtHandler* owner, const void* part)
{
    const auto* bar = static_cast<wxAuiToolBar*>(owner);
    for (size_t i = 0; i < bar->GetToolCount(); ++i)
        if (bar->FindToolByIndex(static_cast<int>(i)) == part)
            return true;
    return false;
}

void PushNil(lua_State* state)
{
    if (state && lua_checkstack(state, 1))
        lua_pushnil(state);
}
} // namespace

void luaAppHandles::PushMenu(lua_State* state, wxMenu* menu)
{
    // A menu at the address of a part that is gone is no part.
    OwnerOf(static_cast<wxObject*>(menu));
    luaTools::PushTrackedHandle(state, kMetaMenu, menu);
}

wxMenu* luaAppHandles::CheckMenu(lua_State* state, int index)
{
    void* object = Test(state, index, kMetaMenu);
    // Menu items share the metatable: a recorded part is never a menu.
    if (!object || Parts().count(object))
        return nullptr;
    return Cast<wxMenu>(static_cast<wxObject*>(object));
}

void luaAppHandles::PushMenuItem(lua_State* state, wxMenuItem* item)
{
    wxMenu* menu = item ? item->GetMenu() : nullptr;
    if (!menu)
        return PushNil(state);
    const void* part = static_cast<wxObject*>(item);
    Attach(part, menu, &MenuHolds);
    Push(state, kMetaMenu, static_cast<wxObject*>(item));
}

wxMenuItem* luaAppHandles::CheckMenuItem(lua_State* state, int index)
{
    void* object = Test(state, index, kMetaMenu);
    if (!object || !OwnerOf(object))
        return nullptr;
    return static_cast<wxMenuItem*>(static_cast<wxObject*>(object));
}

void luaAppHandles::PushTool(lua_State* state, wxToolBarToolBase* tool)
{
    wxToolBarBase* bar = tool ? tool->GetToolBar() : nullptr;
    if (!bar)
        return PushNil(state);
    Attach(static_cast<wxObject*>(tool), bar, &ToolBarHolds);
    Push(state, kMetaToolBarTool, static_cast<wxObject*>(tool));
}

wxToolBarToolBase* luaAppHandles::CheckTool(lua_State* state, int index)
{
    void* object = Test(state, index, kMetaToolBarTool);
    if (!object || !OwnerOf(object))
        return nullptr;
    return static_cast<wxToolBarToolBase*>(static_cast<wxObject*>(object));
}

void luaAppHandles::PushAuiToolBarItem(lua_State* state, wxAuiToolBarItem* item, wxAuiToolBar* bar)
{
    if (!item || !bar)
        return PushNil(state);
    Attach(item, bar, &AuiToolBarHolds);
    Push(state, kMetaAuiToolBarItem, item);
}

wxAuiToolBarItem* luaAppHandles::CheckAuiToolBarItem(lua_State* state, int index, wxAuiToolBar** bar)
{
    void* object = Test(state, index, kMetaAuiToolBarItem);
    wxEvtHandler* owner = object ? OwnerOf(object) : nullptr;
    if (bar)
        *bar = owner ? static_cast<wxAuiToolBar*>(owner) : nullptr;
    return owner ? static_cast<wxAuiToolBarItem*>(object) : nullptr;
}

void luaAppHandles::RetirePart(const void* part)
{
    Forget(part);
}
