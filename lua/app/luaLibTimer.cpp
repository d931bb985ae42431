/*
 * Gives scripts window-library timers whose lifetime is tied to an event handler. Each luaTimer
 * hangs a tracker node on its owner, and whichever of the two goes first cleans up: deleting the
 * timer takes the node off the owner, while destroying the owner deletes the timer through the
 * node. The script functions look the timer up again from its handle at each call, then push a
 * result, or false or nil when there is no timer.
 */
#include "luaLibTimer.h"

#include <atomic>

#include <lua.hpp>
#include <wx/tracker.h>
#include <wx/window.h>

#include "advHandleTokens.h"
#include "advTools.h"
#include "luaAppHandles.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaTools.h"

namespace
{
// Raised by the constructor and lowered by the destructor alone, so it equals the number of live
// timers.
std::atomic<int> g_count{0};
} // namespace

// Deletes the timer when its owner is destroyed: no event may reach a
// destroyed window, and the script can no longer reach the timer either.
class luaTimer::OwnerNode : public wxTrackerNode
{
public:
    explicit OwnerNode(luaTimer* timer) : m_timer(timer) {}
    void OnObjectDestroy() override
    {
        // The owner already took this node off its list.
        m_timer->m_node = nullptr;
        m_timer->m_tracked = nullptr;
        // Both pointers are null by now, so Untrack in the destructor neither calls the dying
        // owner nor deletes this node, which the next line does.
        delete m_timer;
        delete this;
    }

private:
    luaTimer* m_timer;
};

luaTimer::luaTimer(wxEvtHandler* owner, int id) : wxTimer(owner, id)
{
    ++g_count;
    Track(owner);
}

// Stops first, so no tick comes during the teardown, then leaves the owner's list and retires the
// handles while the address still belongs to this timer.
luaTimer::~luaTimer()
{
    Stop();
    Untrack();
    advHandleTokens::Retire(this);
    --g_count;
}

int luaTimer::Count() { return g_count.load(); }

// Overwrites both members, so no node may be held on entry: the constructor starts with none, and
// ChangeOwner calls Untrack first. A null owner leaves the timer untracked.
void luaTimer::Track(wxEvtHandler* owner)
{
    if (!owner)
        return;
    m_node = new OwnerNode(this);
    m_tracked = owner;
    owner->AddNode(m_node);
}

void luaTimer::Untrack()
{
    if (m_tracked && m_node)
    {
        // Off the list before the delete, or the owner would later call a freed node.
        m_tracked->RemoveNode(m_node);
        delete m_node;
    }
    m_tracked = nullptr;
    m_node = nullptr;
}

// The old owner's node must go, or destroying that owner would delete a timer that now serves
// another one.
void luaTimer::ChangeOwner(wxEvtHandler* owner, int id)
{
    Untrack();
    SetOwner(owner, id);
    Track(owner);
}

// An interval of -1 makes wxTimer reuse the previous one. The mode is kept here for
// IsOneShotTimer.
bool luaTimer::StartTimer(int milliseconds, bool oneShot)
{
    m_oneShot = oneShot;
    return Start(milliseconds, oneShot ? wxTIMER_ONE_SHOT : wxTIMER_CONTINUOUS);
}

namespace
{
// The assertion does not replace the null test: callers still receive null and must answer their
// failure value.
luaTimer* CheckTimer(lua_State* L, int index)
{
    auto* timer = static_cast<luaTimer*>(luaTools::TestHandle(L, index, luaAppHandles::kMetaTimer));
    advTools::Assert(timer != nullptr);
    return timer;
}

wxEvtHandler* CheckOwner(lua_State* L, int index)
{
    wxObject* object = luaTools::CheckWnd(L, index);
    auto* owner = luaAppHandles::Cast<wxEvtHandler>(object);
    advTools::Assert(owner != nullptr);
    return owner;
}

int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int Create(lua_State* L)
{
    wxEvtHandler* owner = CheckOwner(L, 1);
    if (!owner)
    {
        lua_pushnil(L);
        return 1;
    }
    // The new timer is idle until Start or StartOnce. It lives until Delete or until its owner is
    // destroyed.
    auto* timer = new luaTimer(owner, luaTools::GetArgInt(L, 2, -1));
    luaTools::PushHandle(L, luaAppHandles::kMetaTimer, timer);
    return 1;
}

int Delete(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    if (!timer)
        return PushBool(L, false);
    delete timer;
    return PushBool(L, true);
}

int GetOwner(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    wxEvtHandler* owner = timer ? timer->GetOwner() : nullptr;
    auto* window = luaAppHandles::Cast<wxWindow>(owner);
    if (window)
        luaTools::PushWnd(L, window);
    else
        lua_pushnil(L);
    return 1;
}

int SetOwner(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    // The new owner is looked up only for a live timer. If it is refused, the timer keeps its
    // present owner and id.
    wxEvtHandler* owner = timer ? CheckOwner(L, 2) : nullptr;
    if (!owner)
        return PushBool(L, false);
    timer->ChangeOwner(owner, luaTools::GetArgInt(L, 3, -1));
    return PushBool(L, true);
}

int Start(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    // Wants exactly the timer and its interval, whereas StartOnce may omit the interval and then
    // passes -1.
    if (!advTools::Assert(lua_gettop(L) == 2) || !timer)
        return PushBool(L, false);
    timer->StartTimer(luaTools::GetArgInt(L, 2, -1), false);
    return PushBool(L, true);
}

int StartOnce(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    if (!advTools::Assert(lua_gettop(L) >= 1) || !timer)
        return PushBool(L, false);
    timer->StartTimer(luaTools::GetArgInt(L, 2, -1), true);
    return PushBool(L, true);
}

int Stop(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    if (!timer)
        return PushBool(L, false);
    timer->Stop();
    return PushBool(L, true);
}

int IsRunning(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    return PushBool(L, timer && timer->IsRunning());
}

int IsOneShot(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    return PushBool(L, timer && timer->IsOneShotTimer());
}

int GetId(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    if (timer)
        lua_pushinteger(L, timer->GetId());
    else
        lua_pushnil(L);
    return 1;
}

int GetInterval(lua_State* L)
{
    luaTimer* timer = CheckTimer(L, 1);
    if (timer)
        lua_pushinteger(L, timer->GetInterval());
    else
        lua_pushnil(L);
    return 1;
}

const luaL_Reg kFunctions[] = {{"Create", Create},       {"Delete", Delete},       {"GetOwner", GetOwner},
                               {"SetOwner", SetOwner},   {"Start", Start},         {"StartOnce", StartOnce},
                               {"Stop", Stop},           {"IsRunning", IsRunning}, {"IsOneShot", IsOneShot},
                               {"GetId", GetId},         {"GetInterval", GetInterval}, {nullptr, nullptr}};
} // namespace

void luaLibTimer::Open(lua_State* state)
{
    luaTools::RegisterLibrary(state, "timer", luaAppHandles::kMetaTimer, kFunctions);
}

void luaLibTimer::Install() { luaLibraries::Set(luaLibrary::Timer, &luaLibTimer::Open); }
