// The application host under a real window library: its state and look-ups,
// window events, timers and notifications bound by scripts, rebuilds and
// detached or destroyed hosts, handles and typed casts, and the outside
// device libraries calling back from their own threads.
#include <memory>
#include <string>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "advFileTestSupport.h"
#include "advHandleTokens.h"
#include "advTools.h"
#include "luaAppDevices.h"
#include "luaAppHandles.h"
#include "luaAppTestSupport.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaTools.h"
#include "sqlCURL.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// The part of the window library these tests need: wnd.Bind.
void OpenTestWindowLibrary(lua_State* state)
{
    // Only Bind is provided, which leaves the host as the sole subject of the tests.
    lua_newtable(state);
    lua_pushcfunction(state, luaApp::LuaBind);
    lua_setfield(state, -2, "Bind");
    lua_setglobal(state, "wnd");
}

// Provides a registered frame with one button, and a window library cut down to wnd.Bind. A test
// calls MakeHost() when it wants a host, hands it objects as globals, lets a script bind them and
// then raises the events itself. Clicks are handled at once, while timers, replies and calls from
// other threads need PumpUntil().
class LuaAppTest : public ::testing::Test
{
protected:
    LuaAppTest()
    {
        // Replaced before any host exists, because a host opens its libraries when its state is
        // built.
        m_previous = luaLibraries::Set(luaLibrary::Window, OpenTestWindowLibrary);
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
        // The fixed identifier 5000 is what the tests look up in the host's binding rows.
        button = new wxButton(frame, 5000, "OK");
    }
    ~LuaAppTest() override
    {
        // The host goes first, while the frame and the button it is connected to still exist.
        host.reset();
        advApp::GetApp()->RemoveFrame(frame);
        frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        luaLibraries::Set(luaLibrary::Window, m_previous);
    }

    // Calling it again replaces the host: the new one is built before the old one is destroyed.
    // Pass false when a test needs no notifications, and the host is not added to the frame's
    // server.
    luaApp& MakeHost(bool asDevice = true)
    {
        host = std::make_unique<luaApp>(frame, -1, 10);
        if (asDevice)
            frame->GetNotificationServer()->AddDevice(new HostDevice(host.get()));
        return *host;
    }
    bool Run(const char* code) { return host->DoString(code); }
    // ProcessEvent runs the handlers before it returns, so a test can read the outcome straight
    // away. An unhandled command event also climbs to the parent window, so bindings on the frame
    // see it.
    void Click(wxWindow* window)
    {
        wxCommandEvent click(wxEVT_BUTTON, window->GetId());
        click.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(click);
    }

    // The frame and the button are raw pointers because the window library deletes them: the frame
    // through Destroy(), the button with its parent.
    HostFrame* frame = nullptr;
    wxButton* button = nullptr;
    std::unique_ptr<luaApp> host;

private:
    luaLibraries::Opener m_previous = nullptr;
};

// ======================================================== host and state

TEST_F(LuaAppTest, HostStateAndLookUps)
{
    luaApp alone; // no owner: the application's last frame stands in
    EXPECT_EQ(alone.GetOwner(), nullptr);
    EXPECT_EQ(alone.GetParentWindow(), frame);
    EXPECT_EQ(alone.GetMessage(), static_cast<advMessage*>(frame->pane));
    EXPECT_EQ(luaApp::GetFromState(alone.GetState()), &alone);
    EXPECT_EQ(luaApp::GetFromId(alone.GetId()), &alone);

    luaAppConsole console;
    // A console has a state and an identifier too, but it is no application host, so the look-ups
    // of luaApp must not return it.
    EXPECT_EQ(luaApp::GetFromState(console.GetState()), nullptr);
    EXPECT_EQ(luaAppConsole::FindByState(console.GetState()), &console);
    EXPECT_EQ(luaApp::GetFromId(console.GetId()), nullptr);

    ASSERT_TRUE(alone.DoString("button_type = eventType.BUTTON; modes = 0; for _ in pairs(graphicsMode) do modes = "
                               "modes + 1 end; timer_type = eventType.TIMER; curl = eventType.CURL"));
    EXPECT_EQ(alone.GetGlobalInt("button_type", 0), static_cast<int>(wxEVT_BUTTON));
    EXPECT_EQ(alone.GetGlobalInt("timer_type", 0), static_cast<int>(wxEVT_TIMER));
    EXPECT_EQ(alone.GetGlobalInt("modes", 0), 4);
    EXPECT_NE(alone.GetGlobalInt("curl", 0), 0);
    // The functions the host adds to app are there with the window library.
    EXPECT_TRUE(alone.DoString("assert(type(app.BindNotify) == 'function' and type(app.LoadDllChrono) == 'function' "
                               "and type(wnd.Bind) == 'function')"));
}

// ======================================================== window events

TEST_F(LuaAppTest, ScriptBindsButtonTimerAndBusKeyAndGetsExtraValues)
{
    MakeHost();
    // The frame receives the timer's events, and 7001 is the identifier they carry.
    wxTimer timer(frame, 7001);
    host->SetGlobalWnd("frame", frame);
    host->SetGlobalWnd("button", button);
    host->SetGlobalWnd("timer", &timer);
    // The handlers leave traces for the checks below: the event is kept beyond its call, the two
    // extra values are a table and a number, and the payload is altered to show whose copy it is.
    ASSERT_TRUE(Run(R"(
        got = {}
        ok_button = wnd.Bind(button, eventType.BUTTON, function(evt, extra)
            kept_event = evt
            got.button = extra.name .. ":" .. tostring(type(evt) == "userdata")
        end, button, {name = "start"})
        ok_timer = wnd.Bind(frame, eventType.TIMER, function(evt, extra) timer_extra = extra end, timer, 42)
        ok_notify = app.BindNotify("<bib_time>", function(key, payload)
            got.key = key
            got.bib = payload.bib
            payload.bib = 0
            return {seen = true}
        end)
    )"));
    EXPECT_TRUE(host->GetGlobalBool("ok_button", false));
    EXPECT_TRUE(host->GetGlobalBool("ok_timer", false));
    EXPECT_TRUE(host->GetGlobalBool("ok_notify", false));
    // The key of the row: identifier and type in decimal.
    EXPECT_NE(host->FindEventBinding(5000, wxEVT_BUTTON), -1);
    // The handler is bound on the frame, yet the row carries the timer's identifier, taken from
    // the fourth argument of Bind.
    EXPECT_NE(host->FindEventBinding(7001, wxEVT_TIMER), -1);

    Click(button);
    // The host's getters read globals, so the nested field is copied into one first.
    ASSERT_TRUE(Run("got_button = got.button"));
    EXPECT_EQ(host->GetGlobalString("got_button", ""), "start:true");
    // The event handle lives only during the call.
    lua_getglobal(host->GetState(), "kept_event");
    // The event was a local of Click() and is gone by now, so the kept handle must give null and
    // not the old address.
    EXPECT_EQ(luaAppHandles::CheckEvent(host->GetState(), -1), nullptr);
    lua_pop(host->GetState(), 1);

    timer.StartOnce(1);
    ASSERT_TRUE(PumpUntil([&] { return host->GetGlobalInt("timer_extra", 0) == 42; }, 10));

    luaTable payload;
    payload.SetInt("bib", 12);
    luaTable reply;
    // The reply is filled in when the call returns; no pumping is needed.
    EXPECT_EQ(frame->GetNotificationServer()->SendNotify("<bib_time>", &payload, &reply, false), 1);
    EXPECT_TRUE(Run("assert(got.key == '<bib_time>' and got.bib == 12)"));
    EXPECT_EQ(payload.GetInt("bib", -1), 12); // the script got a copy
    EXPECT_TRUE(reply.GetBool("seen", false));
}

namespace
{
// The integer, text and id of the command event at argument 1.
int PeekCommand(lua_State* L)
{
    // An expired handle or an event that is not a command event returns no values, so the script's
    // variables become nil.
    auto* event = dynamic_cast<wxCommandEvent*>(luaAppHandles::CheckEvent(L, 1));
    if (!event)
        return 0;
    lua_pushinteger(L, event->GetInt());
    // Lua copies the text, so the temporary buffer may vanish after the call.
    lua_pushstring(L, event->GetString().utf8_str());
    lua_pushinteger(L, event->GetId());
    return 3;
}
} // namespace

// An HTTP request of a script: the reply reaches its window's "CURL"
// binding as a command event (1 and the reply text), under the window's id.
TEST_F(LuaAppTest, CurlReplyReachesTheScriptsWindow)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    sqlCURLGlobal curl;
    MakeHost();
    host->SetGlobalWnd("frame", frame);
    lua_register(host->GetState(), "peek", PeekCommand);
    // The final nil of Bind accepts any identifier, so the one that arrives can be checked
    // separately afterwards.
    ASSERT_TRUE(Run(("wnd.Bind(frame, eventType.CURL, function(evt) ok, reply, id = peek(evt) end, nil); "
                     "sent = curl.AsyncGET(frame, '" +
                     base + "/slow?delay=0')")
                        .c_str()));
    // The call returns the identifier of the window that will receive the reply.
    EXPECT_EQ(host->GetGlobalInt("sent", 0), frame->GetId());
    ASSERT_TRUE(PumpUntil([&] { return host->GetGlobalString("reply", "") == "slow"; }, 10));
    EXPECT_EQ(host->GetGlobalInt("ok", -1), 1);
    EXPECT_EQ(host->GetGlobalInt("id", 0), frame->GetId());
}

// A one-shot send asked to wait: the peer's reply reaches the script bound
// to its window's "TCP_REPLY", as a command event (bytes written, reply).
TEST_F(LuaAppTest, TcpReplyReachesTheScriptsWindow)
{
    MakeHost();
    host->SetGlobalWnd("frame", frame);
    lua_register(host->GetState(), "peek", PeekCommand);
    // The peer is made of plain system sockets, so the bytes are seen exactly as they were sent.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Once it listens, the system completes a connection even before accept() is called. This lets
    // one thread play both the script and its peer.
    ASSERT_EQ(::listen(listener, 1), 0);
    // The address was bound with port 0, so the port that the system chose has to be read back, in
    // network byte order.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const std::string port = std::to_string(ntohs(a.sin_port));
    ASSERT_TRUE(Run(("ok = wnd.Bind(frame, eventType.TCP_REPLY, function(evt) written, reply, id = peek(evt) end, nil); "
                     "sent = socket.SendTcpAsync(frame, '127.0.0.1', " + port + ", 'ping', true)")
                        .c_str()));
    EXPECT_TRUE(host->GetGlobalBool("ok", false));
    EXPECT_TRUE(host->GetGlobalBool("sent", false));
    // Waiting with a limit of ten seconds turns a connection that never comes into a failure
    // rather than a hang in accept().
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    const int peer = ::accept(listener, nullptr, nullptr);
    char got[5] = {};
    size_t have = 0;
    // TCP may deliver the bytes in pieces, so reading goes on until all five are there, the peer
    // closes, or ten seconds pass in silence.
    for (pollfd q{peer, POLLIN, 0}; have < sizeof got && ::poll(&q, 1, 10000) == 1;)
    {
        const ssize_t n = ::recv(peer, got + have, sizeof got - have, 0);
        if (n <= 0)
            break;
        have += static_cast<size_t>(n);
    }
    // The text is sent with its closing zero. The explicit length 5 is needed, since a string
    // built from the literal alone would stop before it.
    EXPECT_EQ(std::string(got, have), std::string("ping\0", 5));
    // MSG_NOSIGNAL makes a closed connection an error result instead of a signal that would end
    // the program.
    ASSERT_EQ(::send(peer, "pong", 4, MSG_NOSIGNAL), 4);
    // Five bytes written: the four letters and the zero.
    ASSERT_TRUE(PumpUntil([&] { return host->GetGlobalInt("written", 0) == 5; }, 10));
    EXPECT_EQ(host->GetGlobalString("reply", ""), "pong");
    EXPECT_EQ(host->GetGlobalInt("id", 0), frame->GetId());
    ::close(peer);
    ::close(listener);
}

TEST_F(LuaAppTest, BindingRowsAndTheAnyIdentifier)
{
    MakeHost(false);
    // The result tells whether a row was added. Binding the same identifier and type again answers
    // false but replaces the function reference, so one row is left and it holds 12 instead of 11.
    EXPECT_TRUE(host->BindEvent(5000, wxEVT_BUTTON, 11));
    EXPECT_FALSE(host->BindEvent(5000, wxEVT_BUTTON, 12));
    EXPECT_EQ(host->GetEventBindingCount(), 1);
    EXPECT_EQ(host->FindEventBinding(5000, wxEVT_BUTTON), 12);
    EXPECT_EQ(host->FindEventBinding(5001, wxEVT_BUTTON), -1);

    // Bound with the identifier -1 (nil), any button of the frame calls it.
    host->SetGlobalWnd("frame", frame);
    ASSERT_TRUE(Run("n = 0; ok = wnd.Bind(frame, eventType.BUTTON, function() n = n + 1 end, nil)"));
    auto* other = new wxButton(frame, 5002, "Other");
    // The click starts at the new button, finds no handler there and climbs to the frame. The row
    // for 5000 does not match 5002, so the one for any identifier is used.
    Click(other);
    EXPECT_EQ(host->GetGlobalInt("n", 0), 1);

    // A type of no category, or a missing window, binds nothing.
    AssertCounter asserts;
    ASSERT_TRUE(Run("bad_type = wnd.Bind(frame, 999999, function() end); bad_window = wnd.Bind(nil, "
                    "eventType.BUTTON, function() end)"));
    EXPECT_FALSE(host->GetGlobalBool("bad_type", true));
    EXPECT_FALSE(host->GetGlobalBool("bad_window", true));
    // One assertion for each of the two refused calls.
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(LuaAppTest, ErrorInHandlerIsReportedAndLaterEventsStillArrive)
{
    MakeHost(false);
    host->SetGlobalWnd("button", button);
    ASSERT_TRUE(Run("n = 0; wnd.Bind(button, eventType.BUTTON, function() n = n + 1; error('boom') end)"));
    Click(button);
    // The second click shows that an error does not disconnect the handler.
    Click(button);
    EXPECT_EQ(host->GetGlobalInt("n", 0), 2);
    EXPECT_TRUE(frame->PaneHas("ERROR : LUA_ERRRUN"));
    EXPECT_TRUE(frame->PaneHas("boom"));
    // The error text must have been taken off the stack, or it would grow with each failing event.
    EXPECT_EQ(lua_gettop(host->GetState()), 0);
}

TEST_F(LuaAppTest, DestroyedOrDetachedHostsGetNothing)
{
    MakeHost(false);
    host->SetGlobalWnd("button", button);
    ASSERT_TRUE(Run("n = 0; wnd.Bind(button, eventType.BUTTON, function() n = n + 1 end); app.Detach()"));
    // Counts through both halves of the test, the detached host and the destroyed one.
    AssertCounter asserts;
    Click(button);
    // The state survives Detach(), so n can still be read. The default -1 would mean that the
    // global is missing, whereas 0 means that the handler was not called.
    EXPECT_EQ(host->GetGlobalInt("n", -1), 0);
    EXPECT_EQ(luaApp::GetFromId(host->GetId()), nullptr);

    // A destroyed host's connections are gone with it.
    MakeHost(false);
    host->SetGlobalWnd("button", button);
    ASSERT_TRUE(Run("wnd.Bind(button, eventType.BUTTON, function() end)"));
    host.reset();
    // The button outlives its host, so a connection left behind would call into a deleted object.
    Click(button);
    EXPECT_EQ(asserts.Count(), 0);
}

TEST_F(LuaAppTest, RebuiltStateKeepsNoOldBinding)
{
    MakeHost();
    host->SetGlobalWnd("button", button);
    ASSERT_TRUE(Run("wnd.Bind(button, eventType.BUTTON, function() clicked = true end); app.BindNotify('<bib_time>', "
                    "function() return {old = true} end)"));
    // The button and the notification server stay the same while the state behind them is
    // replaced; the rows must not survive it.
    ASSERT_TRUE(host->NewState());
    EXPECT_EQ(host->GetEventBindingCount(), 0);
    EXPECT_EQ(host->FindNotifyBinding("<bib_time>"), -1);
    // Functions of the new state take the references the old ones had.
    ASSERT_TRUE(Run("f1 = function() wrong = true end; f2 = function() wrong = true end; "
                    "r = {f1, f2, f1, f2}"));
    AssertCounter asserts;
    Click(button);
    luaTable reply;
    frame->GetNotificationServer()->SendNotify("<bib_time>", nullptr, &reply, false);
    // Each flag stands for a different failure: "wrong" for an old reference number that reaches a
    // new function, "clicked" for an old handler that still runs, "old" for a notification
    // answered by the former state.
    EXPECT_FALSE(host->GetGlobalBool("wrong", false));
    EXPECT_FALSE(host->GetGlobalBool("clicked", false));
    EXPECT_FALSE(reply.GetBool("old", false));
    EXPECT_EQ(asserts.Count(), 0);
}

TEST_F(LuaAppTest, UnbindAllEventsDisconnectsEveryCategory)
{
    MakeHost(false);
    host->SetGlobalWnd("button", button);
    // One function is bound to three types of different categories, so n counts the calls
    // whichever way they come.
    ASSERT_TRUE(Run("n = 0; local f = function() n = n + 1 end; wnd.Bind(button, eventType.BUTTON, f); "
                    "wnd.Bind(button, eventType.SIZE, f); wnd.Bind(button, eventType.CURL, f)"));
    wxSizeEvent size(wxSize(10, 10), button->GetId());
    size.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(size);
    // Shows that the size binding works before it is removed; without this the later check could
    // pass for the wrong reason.
    EXPECT_EQ(host->GetGlobalInt("n", 0), 1);

    // Works on the window and not on a host, which is why the host's rows are still counted at the
    // end.
    luaApp::UnbindAllEvents(button);
    Click(button);
    button->GetEventHandler()->ProcessEvent(size);
    wxThreadEvent done(sqlEVT_CURL, button->GetId());
    button->GetEventHandler()->ProcessEvent(done);
    EXPECT_EQ(host->GetGlobalInt("n", 0), 1);
    EXPECT_EQ(host->GetEventBindingCount(), 3); // the rows stay
}

// ======================================================== handles and casts

TEST_F(LuaAppTest, HandlesOfObjectsThatAreGoneTestNull)
{
    MakeHost(false);
    lua_State* L = host->GetState();
    auto* doomed = new wxButton(frame, wxID_ANY, "Doomed");
    luaTools::PushWnd(L, doomed);
    auto* table = new sqlTable;
    luaTools::PushSqlTable(L, table);
    // The button was pushed first, so it is at -2 and the table at -1.
    EXPECT_EQ(luaTools::CheckWnd(L, -2), doomed);
    EXPECT_EQ(luaTools::CheckSqlTable(L, -1), table);
    // Deleting a child window also removes it from its parent, so the frame does not delete it
    // again.
    delete doomed;
    delete table;
    EXPECT_EQ(luaTools::CheckWnd(L, -2), nullptr);
    EXPECT_EQ(luaTools::CheckSqlTable(L, -1), nullptr);
    // A new object at the same address is not reached by the old handle.
    auto* again = new sqlTable;
    // Whether the allocator hands out the same address is a matter of chance, so the check applies
    // only when it does.
    if (again == table)
    {
        EXPECT_EQ(luaTools::CheckSqlTable(L, -1), nullptr);
    }
    delete again;
    lua_settop(L, 0);

    wxMenu menu;
    // The menu owns the item and deletes it when it goes out of scope.
    wxMenuItem* item = menu.Append(6001, "Item");
    luaAppHandles::PushMenu(L, &menu);
    luaAppHandles::PushMenuItem(L, item);
    EXPECT_EQ(luaAppHandles::CheckMenu(L, 1), &menu);
    // Menus and menu items have separate metatables, so each check refuses the other's handle.
    EXPECT_EQ(luaAppHandles::CheckMenuItem(L, 1), nullptr);
    EXPECT_EQ(luaAppHandles::CheckMenuItem(L, 2), item);
    EXPECT_EQ(luaAppHandles::CheckMenu(L, 2), nullptr);
    EXPECT_EQ(luaTools::GetArgId(L, 2, 0), 6001);
    EXPECT_EQ(luaAppHandles::Test(L, 5, luaAppHandles::kMetaMenu), nullptr); // past the top
    luaTools::PushRectangle(L, 1, 2, 3, 4);
    {
        // Refers to the table on the top of the stack, so its scope ends before that table is
        // popped.
        luaTable rectangle(L, -1, false);
        // Each side gets a decimal place of its own: 1 + 10 * 2 + 100 * 3 + 1000 * 4 = 4321. Two
        // exchanged sides would change the sum.
        EXPECT_EQ(rectangle.GetInt("left", 0) + 10 * rectangle.GetInt("top", 0) + 100 * rectangle.GetInt("right", 0) +
                      1000 * rectangle.GetInt("bottom", 0),
                  4321);
    }
    lua_pop(L, 1);
    // A socket handle is no socket client: the metatables differ.
    int dummy = 0;
    // The address of an int is enough, because the look-up depends on the metatable and the
    // pointer is only compared.
    luaAppHandles::Push(L, luaAppHandles::kMetaSocket, &dummy);
    EXPECT_EQ(luaAppHandles::Test(L, -1, luaAppHandles::kMetaSocketClient), nullptr);
    EXPECT_EQ(luaAppHandles::Test(L, -1, luaAppHandles::kMetaSocket), &dummy);
    lua_settop(L, 0);
}

TEST_F(LuaAppTest, TypedCastsRefuseTheWrongKind)
{
    using luaAppHandles::Cast;
    // Held as the base class, so that the cast has to find the real kind at run time.
    wxObject* object = button;
    EXPECT_EQ(Cast<wxButton>(object), button);
    EXPECT_EQ(Cast<wxControl>(object), button); // a derived class passes
    EXPECT_EQ(Cast<wxTextCtrl>(object), nullptr);
    EXPECT_EQ(Cast<wxFrame>(object), nullptr);
    EXPECT_EQ(Cast<wxButton>(nullptr), nullptr);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    wxCommandEvent command(wxEVT_BUTTON);
    EXPECT_EQ(Cast<wxCommandEvent>(&key), nullptr);
    EXPECT_EQ(Cast<wxKeyEvent>(&key), &key);
    EXPECT_EQ(Cast<wxCommandEvent>(&command), &command);
    EXPECT_EQ(Cast<advAuiFrame>(frame), frame);
    EXPECT_EQ(luaAppHandles::FindParentOf<wxFrame>(button), frame);
    EXPECT_EQ(luaAppHandles::FindParentOf<wxDialog>(button), nullptr);
}

// ======================================================== device libraries

class DeviceLibraryTest : public LuaAppTest
{
protected:
    // Links the test library into a temporary folder under the two names that the program loads,
    // and opens it here as well so that its counters can be read.
    DeviceLibraryTest()
    {
        const wxString library = BuiltBeside(RT_FAKE_DEVICE);
        for (const char* name : {"diruruVID.dll", "timy_usb.dll"})
            EXPECT_EQ(symlink(library.fn_str(), folder.File(name).fn_str()), 0);
        // Set before any script loads a library, so that the names are looked up in the temporary
        // folder.
        luaDeviceLibrary::SetFolder(folder.path);
        // The dynamic loader recognises the same file behind the links, so this handle and the
        // program's share one set of global variables.
        m_library = dlopen(library.fn_str(), RTLD_NOW);
        EXPECT_NE(m_library, nullptr) << dlerror();
        // The counters belong to the library and not to the fixture, so they are set back before
        // each test.
        Call<void (*)()>("FakeDeviceReset")();
    }
    ~DeviceLibraryTest() override
    {
        // Done here and not left to the base class, so that the host stops its library before the
        // folder and this handle go.
        host.reset();
        luaDeviceLibrary::SetFolder(wxString());
        if (m_library)
            dlclose(m_library);
    }
    template <typename F>
    F Call(const char* name)
    {
        // Nothing checks the type: F must match the signature of the exported function exactly.
        return reinterpret_cast<F>(dlsym(m_library, name));
    }
    int Calls() { return Call<int (*)()>("FakeDeviceCalls")(); }
    // Pumps while waiting, because the library's thread gets its answer from the main thread. The
    // count is a running total since the reset, so a test asks for 1, then 2, and so on. The
    // library raises it last, after storing the answer, which makes FakeDeviceLast reliable once
    // this returns.
    bool WaitCalls(int count)
    {
        return PumpUntil([&] { return Calls() >= count; }, 20);
    }

    TempFolder folder;

private:
    void* m_library = nullptr;
};

TEST_F(DeviceLibraryTest, ImpulseFromTheLibrarysThreadReachesThePassageSubscriber)
{
    MakeHost();
    ASSERT_TRUE(Run(R"(
        lib = app.LoadDllChrono("params")
        app.BindNotify("<passage_add>", function(key, p)
            passage, time, device, signature = p.passage, p.time, p.device, p.signature
        end)
    )"));
    const wxString start = Call<const char* (*)()>("FakeDeviceStart")();
    // The library joins its start arguments with bars: window, folder, application, text, flag. A
    // window was passed, the text is the script's "params" and the flag is 1.
    EXPECT_TRUE(start.StartsWith("window|")) << start;
    EXPECT_TRUE(start.EndsWith("|params|1")) << start;

    ASSERT_TRUE(Run("assert(app.ReadBufferDllChrono(lib, 'pulse 3 45000123 T1'))"));
    ASSERT_TRUE(WaitCalls(1));
    EXPECT_EQ(Call<int (*)()>("FakeDeviceLast")(), 1); // consumed
    // Readable at once, because the library got its answer only after the script's handler had
    // run.
    EXPECT_EQ(host->GetGlobalInt("passage", 0), 3);
    EXPECT_EQ(host->GetGlobalInt("time", 0), 45000123);
    EXPECT_EQ(host->GetGlobalString("device", ""), "T1");
    EXPECT_EQ(host->GetGlobalString("signature", ""), advNotificationServer::MakeSignature(host.get()));

    // Without a device text the payload has no "device".
    ASSERT_TRUE(Run("device = nil; assert(app.ReadBufferDllChrono(lib, 'pulse 4 100'))"));
    ASSERT_TRUE(WaitCalls(2));
    // The command "pulse 4 100" has two fields only, so the library passes a null device.
    EXPECT_EQ(host->GetGlobalInt("passage", 0), 4);
    EXPECT_TRUE(Run("assert(device == nil)"));

    // From the calling (main) thread, inside ReadBufferData.
    ASSERT_TRUE(Run("assert(app.ReadBufferDllChrono(lib, 'sync pulse 5 200 S'))"));
    // The "sync" prefix makes the library call back on this very thread, so the result is there
    // without waiting or pumping.
    EXPECT_EQ(host->GetGlobalInt("passage", 0), 5);

    // Unloading stops the library; its handle then finds nothing.
    ASSERT_TRUE(Run("assert(app.UnloadDllChrono(lib)); again = app.UnloadDllChrono(lib)"));
    EXPECT_FALSE(host->GetGlobalBool("again", true));
    // After Stop() the library refuses new commands instead of queueing them.
    EXPECT_FALSE(Call<bool (*)(const char*)>("ReadBufferData")("pulse 1 1"));
}

TEST_F(DeviceLibraryTest, UntakenImpulsesUnknownHostsMessagesAndData)
{
    MakeHost();
    ASSERT_TRUE(Run("lib = app.LoadDllChrono(''); function SendData(d) data = d end"));
    // Nobody bound "<passage_add>": answered false, written as a warning.
    ASSERT_TRUE(Run("app.ReadBufferDllChrono(lib, 'pulse 9 3723004 X')"));
    ASSERT_TRUE(WaitCalls(1));
    EXPECT_EQ(Call<int (*)()>("FakeDeviceLast")(), 0);
    // The time is in milliseconds: 3723004 = 3600000 + 2 * 60000 + 3 * 1000 + 4, which is written
    // 01:02:03.004.
    EXPECT_TRUE(frame->PaneHas("Impulsion non prise en compte (aucun destinataire) : passage 9, heure 01:02:03.004, "
                        "appareil X"));

    ASSERT_TRUE(Run("app.ReadBufferDllChrono(lib, 'message one\\ntwo')"));
    ASSERT_TRUE(WaitCalls(2));
    EXPECT_EQ(Call<int (*)()>("FakeDeviceLast")(), 1);
    EXPECT_EQ(frame->pane->lines.back().first, "one\ntwo"); // one line, unsplit
    EXPECT_EQ(frame->pane->lines.back().second, advMESSAGE_PLAIN);

    ASSERT_TRUE(Run("app.ReadBufferDllChrono(lib, 'data abc')"));
    ASSERT_TRUE(WaitCalls(3));
    EXPECT_EQ(Call<int (*)()>("FakeDeviceLast")(), 1);
    // The text reaches the script's global function SendData; no binding is involved.
    EXPECT_EQ(host->GetGlobalString("data", ""), "abc");

    AssertCounter asserts;
    ASSERT_TRUE(Run("SendData = nil; app.ReadBufferDllChrono(lib, 'data abc')"));
    ASSERT_TRUE(WaitCalls(4));
    // Without that function the data is answered false, and the failed call raises an assertion.
    EXPECT_EQ(Call<int (*)()>("FakeDeviceLast")(), 0);
    EXPECT_GE(asserts.Count(), 1);

    // Called directly, without the library: an unknown host is refused, and so is a null text even
    // for a host that exists.
    EXPECT_FALSE(AddPassageFromMFC(987654, 1, 1, "X"));
    EXPECT_FALSE(MessageFromMFC(host->GetId(), nullptr));
    EXPECT_FALSE(SendDataFromMFC(host->GetId(), nullptr));
}

TEST_F(DeviceLibraryTest, ClosingTheHostStopsItsLibraryAndReleasesWaitingCalls)
{
    MakeHost();
    ASSERT_TRUE(Run("lib = app.LoadDllChrono('')"));
    // The library's thread calls while the main thread does not pump: the
    // host closes under it, and stopping the library must not wait forever.
    ASSERT_TRUE(Run("app.ReadBufferDllChrono(lib, 'burst 50')"));
    // The device in the server holds a plain pointer to the host, so it is deleted before the host
    // is.
    frame->GetNotificationServer()->GetDevices().DeleteAll();
    // Stopping the library joins its thread, which may be waiting in the burst for an answer from
    // this one. The waiting calls must be released, or the join would never return.
    host.reset();
    EXPECT_FALSE(Call<bool (*)(const char*)>("ReadBufferData")("pulse 1 1"));
    // The calls queued before the close reach nothing.
    EXPECT_TRUE(PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 5));
}

TEST_F(DeviceLibraryTest, UsbTimerLineFromItsThreadReachesOnUsb)
{
    MakeHost();
    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(Run("function OnUsb(t) line = t.data end; usb = app.UsbTimyStart(); assert(usb)"));
    // Starting the timer must leave the working directory as it was.
    EXPECT_EQ(wxGetCwd(), cwd);
    ASSERT_TRUE(PumpUntil([&] { return !host->GetGlobalString("line", "").empty(); }, 20));
    // The library sends "A1\rB2". The line ends with its carriage return, and B2, which has none,
    // is not part of it.
    EXPECT_EQ(host->GetGlobalString("line", ""), "A1\r");
    ASSERT_TRUE(Run("assert(app.UsbTimyEnd(usb)); assert(not app.UsbTimyEnd(usb))"));
}
} // namespace
