// The functions the application host adds to the table app (panes, the
// mouse and keyboard, outside programs, the browser, images, stopping), the
// identifiers read from every kind of handle, and the socket library of the
// host's state.
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/popupwin.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "advHandleTokens.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "luaAppHandles.h"
#include "luaAppTestSupport.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaSocketOperations.h"
#include "luaTools.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeObject.h"

namespace
{
// Gives each test a frame registered with the application and a Lua host that belongs to it.
// Scripts go through Run(), and their results come back as Lua asserts, as globals read from the
// host, or as text in the frame's pane.
class LuaAppFunctionsTest : public ::testing::Test
{
protected:
    LuaAppFunctionsTest()
    {
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
        host = std::make_unique<luaApp>(frame, -1, 10);
    }
    ~LuaAppFunctionsTest() override
    {
        // The host goes before the frame it was built on.
        host.reset();
        advApp::GetApp()->RemoveFrame(frame);
        frame->Destroy();
        // Destroying a top-level window is deferred to the event loop, so the loop is pumped until
        // no window is left for the next test to find.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
    }
    bool Run(const std::string& code) { return host->DoString(wxString::FromUTF8(code)); }

    HostFrame* frame = nullptr;
    std::unique_ptr<luaApp> host;
};

// A file that does not exist gives an empty list, so a caller can poll for one that another
// process has yet to write.
std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Puts a folder first on PATH for the life of the object.
class PathFirst
{
public:
    // The old entries stay behind the new folder, so ordinary commands such as sh and dirname are
    // still found.
    explicit PathFirst(const wxString& folder)
    {
        wxGetEnv("PATH", &m_previous);
        wxSetEnv("PATH", folder + ":" + m_previous);
    }
    ~PathFirst() { wxSetEnv("PATH", m_previous); }
    // A copy would put the old PATH back a second time, possibly while another object still relies
    // on its own.
    PathFirst(const PathFirst&) = delete;
    PathFirst& operator=(const PathFirst&) = delete;

private:
    wxString m_previous;
};
} // namespace

TEST_F(LuaAppFunctionsTest, TheAppTableHoldsTheHostsFunctions)
{
    // Checks only that each name is a function; the message of the assert names the one that is
    // missing.
    EXPECT_TRUE(Run(R"(
        for _, name in ipairs({'GetAuiFrame', 'GetFirstAuiFrame', 'GetParentFrame', 'GetAuiManager',
            'GetAuiMessage', 'SendNotify', 'BindNotify', 'Detach', 'LoadDllChrono', 'UnloadDllChrono',
            'ReadBufferDllChrono', 'UsbTimyStart', 'UsbTimyEnd', 'Stop', 'BreakPoint', 'LaunchDefaultBrowser',
            'Execute', 'GetMousePosition', 'GetMouseState', 'GetKeyState', 'GetImageSize'}) do
            assert(type(app[name]) == 'function', name)
        end)"));
}

TEST_F(LuaAppFunctionsTest, HostsCarryTheSocketLibraryUnderItsMetatable)
{
    // Nothing installed it beforehand: the host installs it itself.
    const luaLibraries::Opener previous = luaLibraries::Set(luaLibrary::Sockets, nullptr);
    // Built while no socket opener is registered, so the socket tables the scripts use below come
    // from this host.
    luaApp fresh(frame, -1, 10);
    lua_State* L = fresh.GetState();
    wxIPV4address any;
    any.Hostname("127.0.0.1");
    // Port 0 lets the system pick a free port, so that programs running side by side do not
    // collide.
    any.Service(0);
    wxSocketServer listener(any, wxSOCKET_NOWAIT);
    ASSERT_TRUE(listener.IsOk());
    luaSocketOperations::PushSocket(L, &listener);
    EXPECT_EQ(luaAppHandles::Test(L, -1, luaAppHandles::kMetaSocket), &listener);
    // The general socket metatable is not the client's, so the same handle is refused as a client.
    EXPECT_EQ(luaAppHandles::Test(L, -1, luaAppHandles::kMetaSocketClient), nullptr);
    lua_setglobal(L, "listener");
    EXPECT_TRUE(fresh.DoString("assert(type(socket) == 'table' and socket.IsOk(listener) and "
                               "socket.GetPeer ~= nil and socket.ReadString ~= nil)"));
    // A server opened without an owner reports to the host's window.
    bool toldWindow = false;
    const auto told = [&](wxThreadEvent&) { toldWindow = true; };
    frame->Bind(advEVT_SOCKET_SERVER_CREATED, told);
    EXPECT_TRUE(fresh.DoString("local s = socketServer.Open(nil, '127.0.0.1', 0) "
                               "assert(s:IsOk() and socketClient.Open and datagramSocket.Open) socketServer.Close(s)"));
    // The handler writes to a local of this test, while the frame lives until the fixture is
    // destroyed, so it must be unbound here.
    frame->Unbind(advEVT_SOCKET_SERVER_CREATED, told);
    // Nothing pumps the loop in between: the event was handled within the DoString call.
    EXPECT_TRUE(toldWindow);
    luaLibraries::Set(luaLibrary::Sockets, previous);
}

TEST_F(LuaAppFunctionsTest, ArgIdReadsEveryHandleKind)
{
    lua_State* L = host->GetState();
    // The frame owns its child and deletes it, so there is no delete here.
    auto* button = new wxButton(frame, 5100, "OK");
    wxTimer timer(frame, 7100);
    vpeObject object;
    object.SetId(4200);
    advSocketClient client(nullptr, "127.0.0.1", 1, frame->pane);
    advSocketServer server(nullptr, [] {
        wxIPV4address any;
        any.Hostname("127.0.0.1");
        any.Service(0);
        return any;
    }(), wxSOCKET_NOWAIT, "Test", frame->pane);
    // With equal identifiers the client and server rows below could not tell one handle from the
    // other.
    ASSERT_NE(client.GetId(), server.GetId());

    // The push is kept as a function, so each handle is made only when its row runs, on an empty
    // stack.
    struct Case
    {
        const char* label;
        std::function<void()> push;
        int expected;
    } cases[] = {
        {"window", [&] { luaTools::PushWnd(L, button); }, 5100},
        {"page object", [&] { luaTools::PushObject(L, &object); }, 4200},
        {"timer", [&] { luaAppHandles::Push(L, luaAppHandles::kMetaTimer, &timer); }, 7100},
        {"socket client", [&] { luaAppHandles::Push(L, luaAppHandles::kMetaSocketClient, &client); }, client.GetId()},
        {"socket server", [&] { luaAppHandles::Push(L, luaAppHandles::kMetaSocketServer, &server); }, server.GetId()},
        {"integer", [&] { lua_pushinteger(L, 17); }, 17},
        {"nil", [&] { lua_pushnil(L); }, -1},
    };
    // Starts before the loop, so that a valid kind that raises an assertion is caught. Nil counts
    // as valid: it gives -1, not the default.
    AssertCounter asserts;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        c.push();
        // The default -99 is no row's expected value, so a handle that was not recognised cannot
        // pass by chance.
        EXPECT_EQ(luaTools::GetArgId(L, lua_gettop(L), -99), c.expected);
        lua_settop(L, 0);
    }
    EXPECT_EQ(asserts.Count(), 0);
    // Anything else gives the default, with an assertion.
    lua_pushstring(L, "5100");
    // The string is not converted to 5100, although Lua itself would accept it as a number.
    EXPECT_EQ(luaTools::GetArgId(L, 1, -99), -99);
    EXPECT_EQ(luaTools::GetArgId(L, 2, -98), -98); // past the top
    EXPECT_EQ(asserts.Count(), 2);
    lua_settop(L, 0);
    // The page object is a local whose address can be reused after the test, so its handle token
    // is retired first.
    advHandleTokens::Retire(&object);
}

TEST_F(LuaAppFunctionsTest, PanesMouseAndKeyboard)
{
    lua_State* L = host->GetState();
    ASSERT_TRUE(Run("manager = app.GetAuiManager(); pane = app.GetAuiMessage()"));
    lua_getglobal(L, "manager");
    EXPECT_EQ(luaAppHandles::Test(L, -1, luaAppHandles::kMetaAuiManager), frame->GetAuiManager());
    lua_getglobal(L, "pane");
    EXPECT_EQ(luaTools::CheckWnd(L, -1), static_cast<wxObject*>(frame->pane));
    lua_settop(L, 0);

    // A frame's manager goes with its frame, and so does its handle.
    auto* other = new HostFrame;
    // The second frame is never given to AddFrame, so the fixture's frame remains the
    // application's last one. The fallback checked further down depends on this.
    luaApp otherHost(other, -1, 10);
    ASSERT_TRUE(otherHost.DoString("manager = app.GetAuiManager()"));
    lua_State* O = otherHost.GetState();
    lua_getglobal(O, "manager");
    EXPECT_EQ(luaAppHandles::Test(O, -1, luaAppHandles::kMetaAuiManager), other->GetAuiManager());
    // Destroy() only schedules the deletion; the handle turns null once the pumped loop has
    // deleted the frame.
    other->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return luaAppHandles::Test(O, -1, luaAppHandles::kMetaAuiManager) == nullptr; }, 5));
    // A host whose window is gone speaks for the application's last frame.
    lua_settop(O, 0);
    ASSERT_TRUE(otherHost.DoString("manager = app.GetAuiManager()"));
    lua_getglobal(O, "manager");
    EXPECT_EQ(luaAppHandles::Test(O, -1, luaAppHandles::kMetaAuiManager), frame->GetAuiManager());
    lua_settop(O, 0);

    // The display is shared with the other test programs: the pointer and its
    // press go to a small window of this test's own, mapped last (on top) in a
    // corner, so that no other program's window receives the click.
    auto* shield = new wxPopupWindow(frame);
    // The window covers x 1200 to 1259 and y 980 to 1009, so the point (1223, 995) used below lies
    // inside it.
    shield->SetSize(1200, 980, 60, 30);
    shield->Show();
    // The pointer must not move or click before the window is really on the screen, or the press
    // could land elsewhere.
    ASSERT_TRUE(PumpUntil([&] { return shield->IsShownOnScreen(); }, 5));
    wxUIActionSimulator input;
    ASSERT_TRUE(input.MouseMove(1223, 995));
    // Simulated input passes through the display server and takes effect a little later. Each step
    // therefore waits until the toolkit sees the new state before a script asks for it.
    ASSERT_TRUE(PumpUntil([] { return wxGetMousePosition() == wxPoint(1223, 995); }, 5));
    EXPECT_TRUE(Run("local p = app.GetMousePosition(); assert(p.x == 1223 and p.y == 995, p.x .. ',' .. p.y)"));

    // Before any press, the key, the button and a call without an argument are all answered false.
    EXPECT_TRUE(Run("assert(app.GetKeyState(" + std::to_string(WXK_SHIFT) + ") == false and app.GetKeyState() == "
                    "false and app.GetKeyState(" + std::to_string(WXK_LBUTTON) + ") == false)"));
    ASSERT_TRUE(input.KeyDown(WXK_SHIFT));
    ASSERT_TRUE(PumpUntil([] { return wxGetKeyState(WXK_SHIFT); }, 5));
    EXPECT_TRUE(Run("assert(app.GetKeyState(" + std::to_string(WXK_SHIFT) + "))"));
    // Each press is released again and the release awaited, because the display is shared and a
    // key left down would reach other programs.
    ASSERT_TRUE(input.KeyUp(WXK_SHIFT));
    ASSERT_TRUE(PumpUntil([] { return !wxGetKeyState(WXK_SHIFT); }, 5));
    ASSERT_TRUE(input.MouseDown(wxMOUSE_BTN_LEFT));
    ASSERT_TRUE(PumpUntil([] { return wxGetMouseState().LeftIsDown(); }, 5));
    EXPECT_TRUE(Run("assert(app.GetKeyState(" + std::to_string(WXK_LBUTTON) + "))"));
    ASSERT_TRUE(input.MouseUp(wxMOUSE_BTN_LEFT));
    ASSERT_TRUE(PumpUntil([] { return !wxGetMouseState().LeftIsDown(); }, 5));
    shield->Destroy();
}

TEST_F(LuaAppFunctionsTest, ImageSizeOfPicturesAndNothingForOtherFiles)
{
    TempFolder folder;
    // The GUI application registers every image handler at its start, so they are added only when
    // the PNG one is absent.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // Width and height differ in both pictures, so an exchange of the two would show.
    ASSERT_TRUE(wxImage(7, 3).SaveFile(folder.File("a.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(wxImage(5, 9).SaveFile(folder.File("b.jpg"), wxBITMAP_TYPE_JPEG));
    folder.Write("c.png", "not a picture\n");
    host->SetGlobalString("folder", folder.path);
    AssertCounter asserts;
    EXPECT_TRUE(Run(R"(
        local a = app.GetImageSize(folder .. '/a.png')
        assert(a.width == 7 and a.height == 3)
        local b = app.GetImageSize(folder .. '/b.jpg')
        assert(b.width == 5 and b.height == 9)
        assert(app.GetImageSize(folder .. '/c.png') == nil)
        assert(app.GetImageSize(folder .. '/missing.png') == nil)
        assert(app.GetImageSize() == nil))"));
    // Three calls return nil: the text file named as a picture, the missing file and the call
    // without an argument.
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaAppFunctionsTest, ExecuteRunsTheProgramWithoutAShell)
{
    TempFolder folder;
    host->SetGlobalString("folder", folder.path);
    AssertCounter asserts;
    // The separator, the expansion and the redirection are plain characters
    // of the arguments.
    EXPECT_TRUE(Run(R"(
        assert(app.Execute('touch ' .. folder .. '/one;touch ' .. folder .. '/$(id) ' .. folder .. '/x>y', 1) == 0)
        assert(app.Execute("sh -c 'exit 3'", 1) == 3)
        pid = app.Execute('touch ' .. folder .. '/later')
        assert(app.Execute('') == nil and app.Execute('   ') == nil))"));
    // The empty command and the one made of spaces account for the two assertions.
    EXPECT_EQ(asserts.Count(), 2);
    // Without the second argument the call gives a process number instead of an exit code, and the
    // program may still be running. That is why the file "later" is polled for at the end.
    EXPECT_GT(host->GetGlobalInt("pid", 0), 0);
    // Split at the spaces only, the command gives touch three arguments: one;touch, $(id) and x>y.
    // A shell would have ended the first command at the semicolon and created "one".
    EXPECT_TRUE(std::filesystem::exists(folder / "one;touch"));
    EXPECT_TRUE(std::filesystem::exists(folder / "$(id)"));
    EXPECT_TRUE(std::filesystem::exists(folder / "x>y"));
    EXPECT_FALSE(std::filesystem::exists(folder / "one"));
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder / "later"); }, 10));
}

TEST_F(LuaAppFunctionsTest, TheBrowserOpensOnlyWebAndFileAddresses)
{
    TempFolder folder;
    // The desktop's opener, as a stand-in that records its arguments.
    const std::filesystem::path opener = folder / "xdg-open";
    // Each call appends the number of arguments and the first one to "seen", so a leading 1 proves
    // that an address with a space in it arrived whole. The temporary stream closes at the end of
    // the statement, before the script is run.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"$(dirname \"$0\")/seen\"\n";
    ::chmod(opener.c_str(), 0755);
    PathFirst path(folder.path);
    AssertCounter asserts;
    EXPECT_TRUE(Run(R"(
        assert(app.LaunchDefaultBrowser('https://example.org/r?a=1&b=$(id) x'))
        assert(app.LaunchDefaultBrowser('HTTP://example.org/', 0))
        assert(app.LaunchDefaultBrowser('file:///tmp/page.html'))
        assert(not app.LaunchDefaultBrowser('javascript:alert(1)'))
        assert(not app.LaunchDefaultBrowser('/etc/passwd'))
        assert(not app.LaunchDefaultBrowser('--help'))
        assert(not app.LaunchDefaultBrowser('https://example.org/\nsecond'))
        assert(not app.LaunchDefaultBrowser('')))"));
    // Five addresses are refused but only one assertion is raised; the javascript one is looked
    // for as text in the pane instead.
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(frame->PaneHas("javascript:alert(1)"));
    // The openers are separate processes, so their lines are awaited.
    ASSERT_TRUE(PumpUntil([&] { return ReadLines(folder / "seen").size() >= 3; }, 10));
    std::vector<std::string> seen = ReadLines(folder / "seen");
    // They may also append in any order. After sorting, the capital H comes before f and h.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"1|HTTP://example.org/", "1|file:///tmp/page.html",
                                               "1|https://example.org/r?a=1&b=$(id) x"}));
}

TEST_F(LuaAppFunctionsTest, StopClosesTheStateOnceTheCallHasReturned)
{
    // The assignment after Stop() shows that the request does not cut the running chunk short.
    ASSERT_TRUE(Run("app.Stop(); after = true"));
    // The call ran to its end and the state is still there until the loop runs.
    EXPECT_TRUE(host->GetGlobalBool("after", false));
    ASSERT_TRUE(PumpUntil([&] { return host->GetState() == nullptr; }, 5));

    // A state built again after the request is not the one that asked.
    ASSERT_TRUE(host->NewState());
    // The request comes from the second state and is still pending when the third one replaces it.
    // Handling it must leave the third alone.
    ASSERT_TRUE(Run("app.Stop()"));
    ASSERT_TRUE(host->NewState());
    lua_State* rebuilt = host->GetState();
    // An empty event queue means that the request has been dealt with, so the comparison that
    // follows is meaningful.
    ASSERT_TRUE(PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 5));
    EXPECT_EQ(host->GetState(), rebuilt);
}
