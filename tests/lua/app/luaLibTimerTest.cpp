// The script library `timer`: events with the timer's id reach the owner,
// once or repeatedly, follow a new owner, stop on Delete, and die with the
// owner window; handles on a timer that is gone answer the failure value.
#include <memory>

#include <lua.hpp>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include "luaLibTimer.h"
#include "luaTools.h"
#include "testGuiPump.h"
#include "testSupport.h"

namespace
{
// A window that counts the timer events it receives, by id.
struct Owner
{
    Owner()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "timer");
        frame->Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
            ++events;
            lastId = event.GetId();
        });
    }
    wxFrame* frame;
    int events = 0;
    int lastId = 0;
};

class TimerLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        luaLibTimer::Open(L);
    }
    void TearDown() override { lua_close(L); }

    void SetWnd(const char* name, wxObject* window)
    {
        luaTools::PushWnd(L, window);
        lua_setglobal(L, name);
    }
    // Runs a chunk; its first result as text ("nil" for nil).
    std::string Run(const char* code)
    {
        if (luaL_loadstring(L, code) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string result = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return result;
    }

    lua_State* L = nullptr;
};
} // namespace

TEST_F(TimerLibrary, OnceThenRepeatingWithItsId)
{
    Owner owner;
    SetWnd("w", owner.frame);
    const int before = luaTimer::Count();
    EXPECT_EQ(Run("t = timer.Create(w, 500) return timer.IsRunning(t)"), "false");
    EXPECT_EQ(luaTimer::Count(), before + 1);
    EXPECT_EQ(Run("return timer.StartOnce(t, 20)"), "true");
    ASSERT_TRUE(PumpUntil([&] { return owner.events == 1; }));
    EXPECT_EQ(owner.lastId, 500);
    EXPECT_EQ(Run("return tostring(timer.IsRunning(t)) .. tostring(timer.IsOneShot(t))"), "falsetrue");
    EXPECT_EQ(Run("return timer.GetId(t) .. '/' .. timer.GetInterval(t)"), "500/20");

    {
        AssertCounter asserts;
        EXPECT_EQ(Run("return timer.Start(t)"), "false");
        EXPECT_EQ(asserts.Count(), 1);
    }
    // Without an interval the previous one serves.
    EXPECT_EQ(Run("return timer.StartOnce(t)"), "true");
    ASSERT_TRUE(PumpUntil([&] { return owner.events == 2; }));

    EXPECT_EQ(Run("return timer.Start(t, 5)"), "true");
    ASSERT_TRUE(PumpUntil([&] { return owner.events >= 5; }));
    EXPECT_EQ(Run("return tostring(timer.IsRunning(t)) .. tostring(timer.IsOneShot(t))"), "truefalse");
    EXPECT_EQ(Run("return timer.Stop(t)"), "true");
    EXPECT_EQ(Run("o = timer.GetOwner(t) return o ~= nil"), "true");
    lua_getglobal(L, "o");
    EXPECT_EQ(luaTools::CheckWnd(L, -1), owner.frame);
    lua_pop(L, 1);

    // A running timer is stopped by Delete; its handle then fails.
    EXPECT_EQ(Run("timer.Start(t, 5) return timer.Delete(t)"), "true");
    EXPECT_EQ(luaTimer::Count(), before);
    AssertCounter asserts;
    EXPECT_EQ(Run("return tostring(timer.IsRunning(t)) .. tostring(timer.GetId(t)) .. tostring(timer.Delete(t))"),
              "falsenilfalse");
    EXPECT_EQ(asserts.Count(), 3);
    owner.frame->Destroy();
}

TEST_F(TimerLibrary, NewOwnerReceivesLaterEvents)
{
    Owner first, second;
    SetWnd("a", first.frame);
    SetWnd("b", second.frame);
    EXPECT_EQ(Run("t = timer.Create(a, 1) return timer.SetOwner(t, b, 7)"), "true");
    EXPECT_EQ(Run("return timer.StartOnce(t, 5)"), "true");
    ASSERT_TRUE(PumpUntil([&] { return second.events == 1; }));
    EXPECT_EQ(second.lastId, 7);
    EXPECT_EQ(first.events, 0);
    // The first owner no longer holds the timer: destroying it keeps it.
    const int alive = luaTimer::Count();
    first.frame->Destroy();
    PumpUntil([] { return false; }, 0);
    EXPECT_EQ(luaTimer::Count(), alive);
    EXPECT_EQ(Run("return timer.Delete(t)"), "true");
    second.frame->Destroy();
}

TEST_F(TimerLibrary, DiesWithItsOwner)
{
    Owner owner;
    SetWnd("w", owner.frame);
    const int before = luaTimer::Count();
    EXPECT_EQ(Run("t = timer.Create(w, 3) return timer.Start(t, 5)"), "true");
    delete owner.frame;
    EXPECT_EQ(luaTimer::Count(), before);
    AssertCounter asserts;
    EXPECT_EQ(Run("return tostring(timer.GetInterval(t)) .. tostring(timer.Stop(t))"), "nilfalse");
    EXPECT_GE(asserts.Count(), 1);
}

TEST_F(TimerLibrary, OwnerThatIsNoWindow)
{
    auto handler = std::make_unique<wxEvtHandler>();
    SetWnd("h", handler.get());
    EXPECT_EQ(Run("t = timer.Create(h) return timer.GetOwner(t) == nil"), "true");
    EXPECT_EQ(Run("return timer.Delete(t)"), "true");
    AssertCounter asserts;
    EXPECT_EQ(Run("return timer.Create(nil)"), "nil");
    EXPECT_EQ(asserts.Count(), 1);
}
