// The script library `timer`: window-library timers owned by a script's
// window. A timer's events reach its owner as timer events carrying the
// timer's id (the script receives them through its window-event bindings).
// A timer whose owner window is destroyed is stopped and deleted with it;
// the script's handles on it then answer the failure value. Main thread only.
#pragma once

#include <wx/timer.h>

struct lua_State;
class wxTrackerNode;

// A script timer: follows its owner window and dies with it.
class luaTimer : public wxTimer
{
public:
    luaTimer(wxEvtHandler* owner, int id);
    luaTimer(const luaTimer&) = delete;
    luaTimer& operator=(const luaTimer&) = delete;
    // Stops the timer; handles made on it no longer reach it.
    ~luaTimer() override;

    // A new owner and id (-1: the window library assigns the id).
    void ChangeOwner(wxEvtHandler* owner, int id);
    bool IsOneShotTimer() const { return m_oneShot; }
    bool StartTimer(int milliseconds, bool oneShot);

    // Number of script timers alive (tests).
    static int Count();

private:
    class OwnerNode;
    void Track(wxEvtHandler* owner);
    void Untrack();

    wxEvtHandler* m_tracked = nullptr;
    OwnerNode* m_node = nullptr;
    bool m_oneShot = false;
};

namespace luaLibTimer
{
// Installs the opener of the library slot `timer`.
void Install();
void Open(lua_State* state);
} // namespace luaLibTimer
