// The application base under a real window library: options and settings,
// the administrator code, display classes, frames, message panels, worker
// questions, live-results commands, the record store, and the whole start
// and stop on a data folder (in a child process).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include "advFileTestSupport.h"
#include "advAppThread.h"
#include "advAuiFrame.h"
#include "advCircularBuffer.h"
#include "advNotificationRelay.h"
#include "advNotificationServer.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "luaTable.h"
#include "testApp.h"
#include "testProbe.h"
#include "testSupport.h"

namespace
{
GuiTestApp& App() { return static_cast<GuiTestApp&>(*advApp::GetApp()); }

wxString ReadAll(const wxString& path) { return wxString::FromUTF8(ReadBytes(path)); }

// The test application's settings on a private data folder.
class AppSettingsTest : public ::testing::Test
{
protected:
    AppSettingsTest() { advTools::SetDataPath(folder.path); }
    ~AppSettingsTest() override
    {
        Load("<main><option trace=\"0\" display_gesture=\"0\" display_class=\"0\"/></main>");
        advTools::SetDataPath(wxString());
    }
    wxString SettingsPath() const { return folder.File(App().GetAppName() + ".xml"); }
    void WriteSettings(const char* text) { ASSERT_TRUE(WriteBytes(SettingsPath(), text)); }
    bool Load(const char* text)
    {
        if (text)
            WriteSettings(text);
        else
            wxRemoveFile(SettingsPath());
        return App().LoadXmlSettings();
    }

    TempFolder folder;
};

// A frame whose main message pane keeps its lines.
class PaneFrame : public advAuiFrame
{
public:
    explicit PaneFrame(const wxString& title, bool withPane = true) : advAuiFrame(nullptr, wxID_ANY, title)
    {
        if (withPane)
        {
            pane = new TestMessagePane(this);
            GetAuiManager()->AddPane(pane, wxAuiPaneInfo().Name(advAuiManager::MESSAGE_PANE).Bottom());
            GetAuiManager()->Update();
        }
    }
    // Read-only commands answered here; the rest as the base does.
    bool OnCommand(luaTable* command, luaTable* reply) override
    {
        const wxString mode = command->GetString("mode", "");
        if (mode == "env")
        {
            reply->SetString("env", "startup");
            return true;
        }
        if (mode == "trace")
            return true; // nothing to report
        return advAuiFrame::OnCommand(command, reply);
    }
    TestMessagePane* pane = nullptr;
};

// Frames made by a test and closed or destroyed at its end.
class FramesTest : public ::testing::Test
{
protected:
    ~FramesTest() override
    {
        // The peers a case trusts are its own, even when it stopped early.
        App().trustPeers = false;
        for (int i = App().GetNbFrames(); i-- > 0;)
            App().RemoveFrame(App().GetFrame(i));
        for (wxWindow* w : made)
            if (Listed(w) && !wxTheApp->IsScheduledForDestruction(w))
                w->Destroy();
        PumpUntil([this] {
            for (wxWindow* w : made)
                if (Exists(w))
                    return false;
            return true;
        });
    }
    PaneFrame* Make(const wxString& title, bool withPane = true)
    {
        auto* frame = new PaneFrame(title, withPane);
        made.push_back(frame);
        return frame;
    }
    static bool Listed(wxWindow* w)
    {
        for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
            if (n->GetData() == w)
                return true;
        return false;
    }
    // Not deleted yet (a destroyed window waits for the idle time).
    static bool Exists(wxWindow* w) { return Listed(w) || wxTheApp->IsScheduledForDestruction(w); }
    // Runs the main loop until the window is deleted.
    static bool Gone(wxWindow* w)
    {
        return PumpUntil([w] { return !Exists(w); }, 5);
    }
    std::vector<wxWindow*> made;
};
} // namespace

// ================================================================= settings

TEST_F(AppSettingsTest, OptionsReadFromTheSettings)
{
    struct Case
    {
        const char* label;
        const char* content; // null: no file
        bool loaded;
        int trace, gesture, displayClass;
    } cases[] = {
        {"all three", "<main><option trace=\"3\" display_gesture=\"1\" display_class=\"2\"/></main>", true, 3, 1, 2},
        {"texts without digits", "<main><option trace=\"abc\" display_gesture=\"true\" display_class=\"x\"/></main>",
         true, 0, 0, 0},
        {"leading digits, others kept", "<main><option trace=\"-2x\"/></main>", true, -2, 1, 4},
        {"a blank after 1", "<main><option display_gesture=\"1 \"/></main>", true, 7, 0, 4},
        {"no option node", "<main><navigation/></main>", true, 7, 1, 4},
        {"missing file", nullptr, false, 7, 1, 4},
        {"corrupt file", "<main><option trace=\"3\"", false, 7, 1, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(Load("<main><option trace=\"7\" display_gesture=\"1\" display_class=\"4\"/></main>"));
        AssertCounter asserts;
        EXPECT_EQ(Load(c.content), c.loaded);
        EXPECT_EQ(asserts.Count(), c.loaded ? 0 : 1);
        EXPECT_EQ(App().GetTrace(), c.trace);
        EXPECT_EQ(App().GetDisplayGesture() ? 1 : 0, c.gesture);
        EXPECT_EQ(App().GetDisplayClassOption(), c.displayClass);
    }
}

TEST_F(AppSettingsTest, OptionsTrainingAndNavigation)
{
    ASSERT_TRUE(Load("<main><navigation width=\"180\"/></main>"));
    EXPECT_EQ(App().GetOption("x", "d"), "d");
    EXPECT_FALSE(App().IsTraining());
    EXPECT_EQ(App().GetNavigation("width", "250"), "180");
    EXPECT_EQ(App().GetNavigation("height", "250"), "250");
    // Reading an option made the node in memory; a save writes it, empty.
    ASSERT_TRUE(App().SaveXmlSettings());
    EXPECT_TRUE(ReadAll(SettingsPath()).Contains("<option/>")) << ReadAll(SettingsPath());

    ASSERT_TRUE(Load("<main><option training=\"1\"/></main>"));
    EXPECT_TRUE(App().IsTraining());
    ASSERT_TRUE(Load("<main><option training=\"1 \"/></main>"));
    EXPECT_FALSE(App().IsTraining());

    AssertCounter asserts;
    EXPECT_FALSE(Load(nullptr)); // no document root
    EXPECT_EQ(App().GetOption("x", "d"), "d");
    EXPECT_EQ(App().GetNavigation("width", "250"), "250");
    EXPECT_EQ(asserts.Count(), 2); // the load and the navigation
}

TEST_F(AppSettingsTest, SettersWriteAndSaveAtOnce)
{
    ASSERT_TRUE(Load("<main/>"));
    App().SetDisplayClass(advApp::DISPLAY_LARGE);
    App().SetDisplayGesture(true);
    const wxString saved = ReadAll(SettingsPath());
    EXPECT_TRUE(saved.Contains("display_class=\"4\"")) << saved;
    EXPECT_TRUE(saved.Contains("display_gesture=\"1\"")) << saved;
    EXPECT_EQ(App().GetDisplayClassOption(), 4);
    EXPECT_EQ(App().GetDisplayClass(nullptr), 4); // only by the setting

    // A document whose root is not "main": the members change, nothing is written.
    ASSERT_TRUE(Load("<other/>"));
    App().SetDisplayClass(advApp::DISPLAY_SMALL);
    App().SetDisplayGesture(false);
    EXPECT_EQ(ReadAll(SettingsPath()), "<other/>");
    EXPECT_EQ(App().GetDisplayClassOption(), 1);
    App().SetDisplayClass(advApp::DISPLAY_AUTO);
}

TEST_F(AppSettingsTest, AdministratorCodeIsKeptProtected)
{
    ASSERT_TRUE(Load("<main/>"));
    EXPECT_EQ(App().GetAdmin(), "");
    EXPECT_FALSE(App().CheckAdmin(""));
    EXPECT_FALSE(App().CheckAdmin("ab"));

    App().SetAdminIterations(10);
    App().SetAdmin(L"ab\u00e9");
    EXPECT_TRUE(App().GetAdmin().StartsWith("pbkdf2-sha256$10$"));
    EXPECT_FALSE(ReadAll(SettingsPath()).Contains(L"ab\u00e9"));
    EXPECT_TRUE(ReadAll(SettingsPath()).Contains("pbkdf2-sha256$10$"));
    EXPECT_TRUE(App().CheckAdmin(L"ab\u00e9"));
    EXPECT_FALSE(App().CheckAdmin(L"AB\u00e9"));
    EXPECT_FALSE(App().CheckAdmin(""));

    // A code an older version stored in clear: a wrong code changes nothing,
    // the right one is accepted and stored protected at once.
    ASSERT_TRUE(Load("<main><option admin=\"xy\"/></main>"));
    EXPECT_FALSE(App().CheckAdmin("xz"));
    EXPECT_EQ(App().GetAdmin(), "xy");
    EXPECT_TRUE(App().CheckAdmin("xy"));
    EXPECT_TRUE(advTools::IsSecretHash(App().GetAdmin()));
    EXPECT_FALSE(ReadAll(SettingsPath()).Contains("\"xy\""));
    ASSERT_TRUE(App().LoadXmlSettings());
    EXPECT_TRUE(App().CheckAdmin("xy"));

    App().SetAdmin("");
    EXPECT_EQ(App().GetAdmin(), "");
    EXPECT_FALSE(ReadAll(SettingsPath()).Contains("admin"));
    App().SetAdminIterations(advTools::SECRET_ITERATIONS);
}

TEST_F(AppSettingsTest, AdministratorModeFollowsTheLastCodeGiven)
{
    ASSERT_TRUE(Load("<main/>"));
    // No stored code: no code opens the mode.
    EXPECT_FALSE(App().SetAdminMode(""));
    EXPECT_FALSE(App().SetAdminMode("ab"));
    EXPECT_FALSE(App().IsAdminMode());
    App().SetAdminIterations(10);
    App().SetAdmin("cd");
    EXPECT_TRUE(App().SetAdminMode("cd"));
    EXPECT_TRUE(App().IsAdminMode());
    // A wrong code closes it again; the mode is never written.
    EXPECT_FALSE(App().SetAdminMode("CD"));
    EXPECT_FALSE(App().IsAdminMode());
    EXPECT_TRUE(App().SetAdminMode("cd"));
    EXPECT_FALSE(ReadAll(SettingsPath()).Contains("mode"));
    App().LeaveAdminMode();
    EXPECT_FALSE(App().IsAdminMode());
    App().SetAdmin("");
    App().SetAdminIterations(advTools::SECRET_ITERATIONS);
}

TEST(advAppDisplay, ClassFromTheOptionOrTheDisplayWidth)
{
    struct Case
    {
        int option, width, expected;
    } cases[] = {{0, 800, 1}, {0, 801, 2}, {0, 1279, 2}, {0, 1280, 3}, {0, 640, 1},
                 {4, 800, 4}, {1, 1920, 1}, {2, 640, 2}, {3, 801, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(advApp::DisplayClassOf(c.option, c.width), c.expected) << c.option << " " << c.width;
    // On this display (no option set).
    EXPECT_EQ(App().GetDisplayClass(nullptr),
              advApp::DisplayClassOf(0, advTools::GetDisplayClientArea(nullptr).width));
}

TEST(advAppStatics, AccessorsOfTheRunningApplication)
{
    EXPECT_EQ(advApp::GetApp(), wxTheApp);
    EXPECT_EQ(advAppServices::Get(), advApp::GetApp());
    EXPECT_EQ(advApp::GetXmlSettings(), App().GetXmlDocument());
    EXPECT_EQ(advApp::GetCurrentBase(), nullptr);
    EXPECT_EQ(advApp::GetCurrentEngine(), nullptr);
    EXPECT_EQ(advApp::GetVersionString(), "4.0t");
    // What the scripting layer reads without linking the window library.
    EXPECT_EQ(advAppServices::Version(), "4.0t");
    EXPECT_EQ(advAppServices::Settings(), App().GetXmlDocument());
    EXPECT_EQ(advApp::GetAppNameSafe(), wxTheApp->GetAppName());
    EXPECT_EQ(advApp::GetMessageMain(), nullptr); // no frame
}

TEST(advAppStore, RecordsFiledByIdentifier)
{
    luaTable record = App().GetStoreRecord("client-a");
    record.SetString("layout", "grand");
    EXPECT_EQ(App().GetStoreValue("client-a", "layout", "d"), "grand");
    EXPECT_EQ(App().GetStoreValue("client-a", "missing", "d"), "d");
    AssertCounter asserts;
    EXPECT_EQ(App().GetStoreValue("never-filed", "layout", "d"), "d");
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(App().GetStore().IsTable("client-a"));
    EXPECT_FALSE(App().GetStore().IsTable("never-filed")); // not created by the reading
}

// ================================================================ main loop

// A device's line reaches the main thread as queued events: they are handed
// out before a drawing that a window asked for meanwhile, not after it.
TEST(advAppMainLoop, AQueuedEventGoesBeforeTheDrawingAWindowAskedFor)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "loop", wxDefaultPosition, wxSize(240, 160));
    auto* canvas = new wxWindow(frame, wxID_ANY);
    std::vector<std::string> order;
    canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(canvas);
        order.push_back("drawn");
    });
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return !order.empty(); }, 10));
    // The toolkit draws a window once a frame at most: with its last drawing
    // well past, the next one is due as soon as it is asked for.
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    PumpUntil([&] { return std::chrono::steady_clock::now() > quiet; }, 2);
    order.clear();
    canvas->Refresh();
    std::thread device([&] { wxTheApp->CallAfter([&] { order.push_back("event"); }); });
    device.join();
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (order.size() < 2 && std::chrono::steady_clock::now() < limit)
            loop.DispatchTimeout(10);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"event", "drawn"}));
    frame->Destroy();
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); });
}

// =================================================================== frames

TEST_F(FramesTest, CloseFrameShowsTheFrameThatTakesItsPlace)
{
    {
        AssertCounter asserts;
        EXPECT_FALSE(App().CloseFrame(nullptr));
        EXPECT_EQ(asserts.Count(), 1);
    }
    // The only frame: the list empties and the frame closes.
    PaneFrame* only = Make("only");
    App().AddFrame(only);
    EXPECT_TRUE(App().CloseFrame(only));
    EXPECT_EQ(App().GetNbFrames(), 0);
    EXPECT_TRUE(Gone(only));

    // The second of three: the first is shown again.
    PaneFrame* a = Make("a");
    PaneFrame* b = Make("b");
    PaneFrame* c = Make("c");
    for (PaneFrame* f : {a, b, c})
        App().AddFrame(f);
    b->Show();
    EXPECT_FALSE(a->IsShown());
    EXPECT_TRUE(App().CloseFrame(b));
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(c->IsShown());
    EXPECT_EQ(App().GetNbFrames(), 2);
    EXPECT_EQ(App().GetMainFrame(), a);
    EXPECT_EQ(App().GetLastFrame(), c);
    EXPECT_TRUE(Gone(b));

    // The first of two: the new first is shown.
    a->Hide();
    EXPECT_TRUE(App().CloseFrame(a));
    EXPECT_EQ(App().GetMainFrame(), c);
    EXPECT_TRUE(c->IsShown());
    EXPECT_TRUE(Gone(a));

    // A frame opened from another: that one is shown again.
    PaneFrame* child = Make("child");
    PaneFrame* opener = Make("opener");
    App().AddFrame(child);
    child->SetParentFrame(opener);
    EXPECT_TRUE(App().CloseFrame(child));
    EXPECT_TRUE(opener->IsShown());
    EXPECT_EQ(App().GetNbFrames(), 1);
    EXPECT_TRUE(Gone(child));

    // A close handler may refuse; the frame has left the list all the same.
    PaneFrame* stubborn = Make("stubborn");
    stubborn->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) { e.Veto(); });
    App().AddFrame(stubborn);
    EXPECT_FALSE(App().CloseFrame(stubborn));
    EXPECT_EQ(App().GetFrame(1), nullptr);
}

TEST_F(FramesTest, ShowFrameHidesTheMainFrameOnly)
{
    PaneFrame* main = Make("main");
    PaneFrame* other = Make("other");
    App().AddFrame(main);
    main->Show();
    App().ShowFrame(other, -1);
    EXPECT_EQ(App().GetNbFrames(), 2);
    EXPECT_TRUE(other->IsShown());
    EXPECT_FALSE(main->IsShown());
    App().ShowFrame(main, 0); // showing the main frame itself keeps it shown
    EXPECT_TRUE(main->IsShown());
    EXPECT_EQ(App().GetNbFrames(), 2);
    EXPECT_EQ(App().GetFrame(5), nullptr);
    EXPECT_EQ(App().GetFrame(-1), nullptr);
}

TEST_F(FramesTest, MessagesReachTheMainPanels)
{
    PaneFrame* main = Make("main");
    PaneFrame* last = Make("last", false);
    App().AddFrame(main);
    App().AddFrame(last);
    // The last frame has no pane: its lines go to the main frame's.
    EXPECT_EQ(advApp::GetMessageMain(), main->pane);
    PaneFrame* third = Make("third");
    App().AddFrame(third);
    EXPECT_EQ(advApp::GetMessageMain(), third->pane);
    EXPECT_EQ(App().GetPanelMessageMain(nullptr, false), main->pane);
    EXPECT_EQ(App().GetPanelMessageMain(last, false), main->pane);

    // Lines posted to the application (from a worker too) and the lower layers' main sink.
    std::thread worker([] { advMessage::PostLineWarning(wxTheApp, "depuis un thread"); });
    worker.join();
    advAppServices::ReportLine("rapport", advMESSAGE_ERROR);
    advMessageEvent aimed(advEVT_MESSAGE_LINE);
    aimed.SetString("visee");
    aimed.SetClientData(static_cast<wxEvtHandler*>(main->pane));
    wxTheApp->ProcessEvent(aimed);
    ASSERT_TRUE(PumpUntil([&] { return third->pane->lines.size() == 2; }));
    EXPECT_EQ(third->pane->lines[0], std::make_pair(wxString("rapport"), int(advMESSAGE_ERROR)));
    EXPECT_EQ(third->pane->lines[1], std::make_pair(wxString("depuis un thread"), int(advMESSAGE_WARNING)));
    ASSERT_EQ(main->pane->lines.size(), 1u);
    EXPECT_EQ(main->pane->lines[0].first, "visee");
}

TEST_F(FramesTest, ASharedBusLosesTheClosedFramesWindowsOnly)
{
    struct Window : wxPanel
    {
        Window(wxWindow* parent, int& count) : wxPanel(parent), calls(&count) {}
        bool On(const wxString&, luaTable*, luaTable*)
        {
            ++*calls;
            return true;
        }
        int* calls;
    };
    PaneFrame* creator = Make("creator");
    PaneFrame* timing = Make("timing");
    App().AddFrame(creator);
    App().AddFrame(timing);
    advNotificationServer* bus = creator->InitNotificationServer();
    timing->ShareNotificationServer(bus);
    EXPECT_EQ(advAuiFrame::FindNotificationServer(timing->pane), bus);
    int creatorCalls = 0, timingCalls = 0;
    auto* mine = new Window(creator, creatorCalls);
    auto* theirs = new Window(new wxPanel(timing), timingCalls);
    bus->BindNotify("<passage_add>", mine, &Window::On);
    bus->BindNotify("<passage_add>", theirs, &Window::On);
    bus->BindNotify("passage_add", theirs, &Window::On);
    // The invalid key was reported on the owner's panel.
    ASSERT_EQ(creator->pane->lines.size(), 1u);
    EXPECT_EQ(creator->pane->lines[0].first, "advTemplate::BindNotify Invalid Key passage_add !");

    EXPECT_EQ(bus->SendNotify("<passage_add>"), 2);
    EXPECT_TRUE(App().CloseFrame(timing));
    ASSERT_TRUE(Gone(timing));
    EXPECT_EQ(bus->GetClientCount(), 1);
    EXPECT_EQ(bus->SendNotify("<passage_add>"), 1);
    EXPECT_EQ(creatorCalls, 2);
    EXPECT_EQ(timingCalls, 1);
    EXPECT_EQ(creator->GetNotificationServer(), bus);
}

// ================================================== relay between workstations

namespace
{
// The other workstation of a relay: its own settings, sink and bus.
class OtherStation : public advNotificationRelayHost
{
public:
    OtherStation(int port, const wxString& secret) : relay(this)
    {
        EXPECT_TRUE(settings.LoadFromString(wxString::Format(
            "<main><socket_client_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"%d\" filter=\"0\" "
            "secret=\"%s\"/></main>",
            port, secret)));
    }
    wxEvtHandler* GetRelayEventHandler() override { return &owner; }
    advXmlDocument* GetRelaySettings() override { return &settings; }
    advMessage* GetRelayMessage() override { return &lines; }
    int GetRelayTrace() override { return 0; }
    advNotificationServer* GetRelayBus() override { return &bus; }

    wxEvtHandler owner;
    advXmlDocument settings;
    MessageLines lines;
    advNotificationServer bus{nullptr};
    advNotificationRelay relay;
};

// Records what reaches a bus: key, bib, whether it came from another workstation.
struct Received
{
    std::vector<std::tuple<wxString, int, bool>> got;
    void Listen(advNotificationServer& bus)
    {
        bus.BindNotifyHandler("<*>", this, nullptr, [this](const wxString& key, luaTable* payload, luaTable*) {
            if (payload)
                got.emplace_back(key, payload->GetInt("bib"), payload->GetBool("socket"));
            return false;
        });
    }
    bool Has(const wxString& key, int bib, bool socket) const
    {
        return std::find(got.begin(), got.end(), std::make_tuple(key, bib, socket)) != got.end();
    }
};
} // namespace

TEST_F(FramesTest, TheRelayJoinsTheLastFramesBusToAnotherWorkstation)
{
    const wxString secret = L"secret partag\u00e9";
    PaneFrame* first = Make("first");
    PaneFrame* last = Make("last");
    App().AddFrame(first);
    App().AddFrame(last);
    advNotificationServer* firstBus = first->InitNotificationServer();
    advNotificationServer* lastBus = last->InitNotificationServer();
    EXPECT_EQ(App().GetRelayBus(), lastBus);
    Received onFirst, onLast;
    onFirst.Listen(*firstBus);
    onLast.Listen(*lastBus);

    ASSERT_TRUE(App().GetXmlDocument()->LoadFromString(
        "<main><socket_server_notification activation=\"1\" hostname=\"127.0.0.1\" port=\"0\" secret=\"" + secret +
        "\"/></main>"));
    advNotificationRelay& relay = App().GetNotificationRelay();
    ASSERT_TRUE(relay.StartNotificationServer());
    advSocketServer* server = relay.GetNotificationServer();
    OtherStation other(server->GetPort(), secret);
    Received onOther;
    onOther.Listen(other.bus);
    ASSERT_TRUE(other.relay.StartNotificationClient());
    ASSERT_TRUE(PumpUntil(
        [&] { return server->GetNbClients() == 1 && relay.IsAuthenticated(server->GetClient(0)); }, 10));

    // A send on a frame's bus leaves through the application's relay hook.
    luaTable time;
    time.SetInt("bib", 12);
    EXPECT_EQ(lastBus->SendNotify("<bib_time>", &time), 0);
    ASSERT_TRUE(PumpUntil([&] { return onOther.Has("<bib_time>", 12, true); }, 10));

    // What the other workstation relays arrives on the last frame's bus only,
    // marked as relayed, and does not go out again.
    luaTable passage;
    passage.SetInt("bib", 7);
    EXPECT_TRUE(other.relay.RelayNotify("<passage_insert>", &passage));
    ASSERT_TRUE(PumpUntil([&] { return onLast.Has("<passage_insert>", 7, true); }, 10));
    luaTable marker;
    marker.SetInt("bib", 13);
    lastBus->SendNotify("<bib_time>", &marker);
    ASSERT_TRUE(PumpUntil([&] { return onOther.Has("<bib_time>", 13, true); }, 10));
    // An echo would have come before the marker on the same connection.
    EXPECT_FALSE(onOther.Has("<passage_insert>", 7, true));
    EXPECT_TRUE(onFirst.got.empty());

    other.relay.CloseNotificationClient();
    EXPECT_TRUE(relay.CloseNotificationServer());
    EXPECT_TRUE(App().GetXmlDocument()->LoadFromString(
        "<main><option trace=\"0\" display_gesture=\"0\" display_class=\"0\"/></main>"));
}

// ========================================================== worker questions

TEST(advAppWorkers, AMessageBoxFromAWorkerIsAnsweredOnTheMainThread)
{
    RecordingPrompt prompt;
    prompt.answers = {wxNO};
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = App().MessageBox("texte || avec barres", "Titre", wxYES_NO); });
    EXPECT_TRUE(PumpUntil([&] { return answer != -1; }));
    worker.join();
    EXPECT_EQ(answer, wxNO);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "texte || avec barres"); // text and caption kept apart
    EXPECT_EQ(prompt.entries[0].caption, "Titre");
    EXPECT_EQ(prompt.entries[0].style, wxYES_NO);
    // On the main thread the box is asked at once.
    EXPECT_EQ(App().MessageBox("direct", "Titre", wxOK), wxOK);
    EXPECT_EQ(prompt.entries.size(), 2u);
}

// ===================================================== live-results commands

namespace
{
struct FakeServer : advLiveCommandServer
{
    explicit FakeServer(int p) : port(p) {}
    int GetPort() const override { return port; }
    bool Dispatch(luaTable& command, void*) override
    {
        dispatched.push_back(command.GetString("mode", ""));
        return true;
    }
    void WakeConnection(void*) override { ++woken; }
    void ReportCommandLine(void*, const wxString& text, int) override { reported.push_back(text); }
    int port;
    std::vector<wxString> dispatched;
    std::vector<wxString> reported;
    int woken = 0;
};
} // namespace

TEST_F(FramesTest, LiveCommandsAreParsedCheckedAndAnswered)
{
    PaneFrame* frame = Make("live");
    App().AddFrame(frame);
    advNotificationServer* bus = frame->InitNotificationServer();
    struct Answerer : wxObject
    {
        bool On(const wxString&, luaTable*, luaTable* reply)
        {
            reply->SetInt("rang", 3);
            return true;
        }
    } answerer;
    bus->BindNotify("<rank>", &answerer, &Answerer::On);
    // Remote clients reach only the keys set for them.
    const std::set<wxString> keys = advAuiFrame::GetCommandKeys();
    advAuiFrame::SetCommandKeys({"<rank>", "<none>"});

    struct Case
    {
        const char* label;
        const char* text;
        int port;
        bool trusted;
        const char* output;
        int woken;
        int dispatched;
        bool refused;
    } cases[] = {
        {"not JSON", "pas du json", 20005, false, "", 0, 0, false},
        {"read-only, answered", "{\"mode\":\"env\"}", 20005, false, "{\"env\":\"startup\"}", 1, 0, false},
        {"read-only, empty reply", "{\"mode\":\"trace\"}", 20005, false, "", 0, 0, false},
        {"a key from an unknown peer", "{\"key\":\"<rank>\"}", 20005, false, "", 0, 0, true},
        {"a key from a trusted peer", "{\"key\":\"<rank>\"}", 20005, true, "{\"rang\":3}", 1, 0, false},
        {"nobody takes the key", "{\"key\":\"<none>\"}", 20005, true, "", 0, 0, false},
        {"a key the frame keeps from remote clients", "{\"key\":\"[connection]\"}", 20005, true, "", 0, 0, true},
        {"a mode the frame refuses", "{\"mode\":\"shell\"}", 20005, true, "", 0, 0, true},
        {"own handling, unknown peer", "{\"mode\":\"env\"}", 20009, false, "", 0, 0, true},
        {"own handling, trusted peer", "{\"mode\":\"env\"}", 20009, true, "", 0, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        FakeServer server(c.port);
        advCircularBuffer output(64);
        output.WriteString("old");
        App().trustPeers = c.trusted;
        frame->pane->lines.clear();
        int connection = 0;
        advLiveCommandEvent event(advEVT_WEBSOCKET_COMMAND);
        event.text = c.text;
        event.server = &server;
        event.connection = &connection;
        event.output = &output;
        // Queued from the server's own thread, handled on the main thread.
        std::thread([&event] { wxTheApp->QueueEvent(event.Clone()); }).join();
        ASSERT_TRUE(PumpUntil([] { return !wxTheApp->HasPendingEvents(); }));
        wxString sent;
        output.ReadString(sent, true);
        EXPECT_EQ(sent, c.output);
        EXPECT_EQ(server.woken, c.woken);
        EXPECT_EQ(static_cast<int>(server.dispatched.size()), c.dispatched);
        EXPECT_EQ(frame->pane->lines.size(), c.refused ? 1u : 0u);
        // A text that is no JSON is told on the server's own line.
        EXPECT_EQ(server.reported.size(), c.text[0] == '{' ? 0u : 1u);
    }
    App().trustPeers = false;
    advAuiFrame::SetCommandKeys(keys);

    // Events missing their server, connection or buffer are ignored.
    advLiveCommandEvent empty(advEVT_WEBSOCKET_COMMAND);
    empty.text = "{\"mode\":\"env\"}";
    App().OnWebSocketCommand(empty);
}

// ======================================================== start and stop

namespace
{
// Runs this binary in probe mode on the folder; its report as a map.
std::map<std::string, std::string> RunProbe(const wxString& folder, const char* scenario)
{
    // Both paths are the test's own (no quote in them).
    return RunProbeCommand("'" + SelfPath() + "' --app-probe '" + folder.ToStdString() + "' " + scenario);
}
} // namespace

TEST(advAppStartAndStop, OnADataFolderWithMissingValidAndCorruptSettings)
{
    const char* valid = "<main><option trace=\"3\" display_gesture=\"1\" display_class=\"2\" training=\"1\"/></main>";
    struct Case
    {
        const char* label;
        const char* settings; // null: no file
        const char* scenario;
        const char* loaded;
        const char* trace;
        const char* gesture;
        const char* displayClass;
        const char* training;
    } cases[] = {
        {"missing", nullptr, "missing", "0", "0", "0", "0", "0"},
        {"valid", valid, "valid", "1", "3", "1", "2", "1"},
        {"corrupt", "<main><option trace=\"3\"", "corrupt", "0", "0", "0", "0", "0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const wxString settings = folder.File("probe.xml");
        if (c.settings)
        {
            ASSERT_TRUE(WriteBytes(settings, c.settings));
        }
        auto report = RunProbe(folder.path, c.scenario);
        EXPECT_EQ(report["status"], "0");
        EXPECT_EQ(report["settings"], c.loaded);
        EXPECT_EQ(report["trace"], c.trace);
        EXPECT_EQ(report["gesture"], c.gesture);
        EXPECT_EQ(report["class"], c.displayClass);
        EXPECT_EQ(report["training"], c.training);
        EXPECT_EQ(report["art"], "1");
        EXPECT_EQ(report["config"], "1");
        EXPECT_EQ(report["live"], "0");
        // Shutdown: the waiting worker is cancelled while the application
        // still exists; the INI file is written; the settings are not saved.
        EXPECT_EQ(report["queued"], "1");
        EXPECT_EQ(report["worker"], "cancel");
        EXPECT_EQ(report["worker.app"], "1");
        EXPECT_EQ(report["after.app"], "0");
        EXPECT_EQ(report["after.services"], "0");
        EXPECT_EQ(report["after.art"], "0");
        EXPECT_EQ(report["after.prompt"], "default");
        EXPECT_TRUE(ReadAll(folder.File("probe.ini")).Contains(wxString("run=") + c.scenario))
            << ReadAll(folder.File("probe.ini"));
        if (c.settings)
            EXPECT_EQ(ReadAll(settings), c.settings);
        else
            EXPECT_FALSE(wxFileExists(settings));
    }
}

TEST(advAppStartAndStop, AWorkerWithoutApplicationGetsCancel)
{
    TempFolder folder;
    auto report = RunProbe(folder.path, "noapp");
    EXPECT_EQ(report["status"], "0");
    EXPECT_EQ(report["noapp"], "cancel");
}

TEST(advAppStartAndStop, TheRelayStartsFromTheSettingsOnceTheMainLoopRuns)
{
    // A free port for the workstation's relay server; its own client joins it.
    int port = 0;
    {
        wxIPV4address any;
        any.Hostname("127.0.0.1");
        any.Service(0);
        wxSocketServer probe(any);
        wxIPV4address local;
        ASSERT_TRUE(probe.IsOk() && probe.GetLocal(local));
        port = local.Service();
    }
    TempFolder folder;
    const std::string attributes =
        "activation=\"1\" hostname=\"127.0.0.1\" port=\"" + std::to_string(port) + "\" secret=\"s\u00e9same\"";
    ASSERT_TRUE(WriteBytes(folder.File("probe.xml"), "<main><socket_server_notification " + attributes +
                                                          "/><socket_client_notification " + attributes +
                                                          " filter=\"2\"/></main>"));
    auto report = RunProbe(folder.path, "relay");
    EXPECT_EQ(report["status"], "0");
    EXPECT_EQ(report["settings"], "1");
    EXPECT_EQ(report["relay.before"], "0");
    EXPECT_EQ(report["relay.server"], "1");
    EXPECT_EQ(report["relay.client"], "1");
    EXPECT_EQ(report["relay.peer"], "1");
}

TEST(advAppStartAndStop, OptionsSetDuringARunAreKept)
{
    TempFolder folder;
    const wxString settings = folder.File("probe.xml");
    ASSERT_TRUE(WriteBytes(settings, "<main><option trace=\"3\"/></main>"));
    auto first = RunProbe(folder.path, "keep");
    EXPECT_EQ(first["status"], "0");
    const wxString saved = ReadAll(settings);
    EXPECT_TRUE(saved.Contains("display_class=\"4\"")) << saved;
    EXPECT_FALSE(saved.Contains("memory_only")) << saved;
    auto second = RunProbe(folder.path, "again");
    EXPECT_EQ(second["class"], "4");
    EXPECT_EQ(second["trace"], "3");
    EXPECT_TRUE(ReadAll(folder.File("probe.ini")).Contains("run=again"));
}

// =================================================================== update

TEST_F(FramesTest, UpdateRefusedWithoutHttpsAndRestartByArgumentVector)
{
    PaneFrame* main = Make("main");
    App().AddFrame(main);
    advUpdate::Settings settings = App().GetUpdateSettings();
    EXPECT_EQ(settings.app, App().GetAppName());
    EXPECT_EQ(settings.version, "4.0t");
    EXPECT_EQ(settings.folder, wxFileName(advTools::GetExecutablePath()).GetPath());

    // On the update thread: an address that is not HTTPS is refused with a
    // line, and the thread is gone afterwards.
    App().GetXmlDocument()->SetMainAttribute("option", "update_server", "http://127.0.0.1:1");
    // The worker writes while the test reads.
    struct LockedLines : MessageLines
    {
        void AddLine(const wxString& text, int type) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            MessageLines::AddLine(text, type);
        }
        size_t Count()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return lines.size();
        }
        std::mutex mutex;
    } sink;
    settings = App().GetUpdateSettings();
    auto* thread = new advAppThread(&App(), "AUTO_UPDATE", settings, &sink);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    EXPECT_TRUE(PumpUntil([&sink] { return sink.Count() > 0 && advAppThread::GetRunningCount() == 0; }));
    EXPECT_TRUE(sink.lines[0].first.Contains("HTTPS"));

    // The restart: the executable started from an argument vector, the last
    // frame destroyed.
    wxArrayString started;
    App().SetRelaunch([&started](const wxArrayString& arguments) { started = arguments; });
    const bool exitOnDelete = App().GetExitOnFrameDelete();
    App().SetExitOnFrameDelete(false); // the test program goes on
    wxThreadEvent event(advEVT_APP_UPDATE);
    App().OnAppUpdate(event);
    EXPECT_TRUE(App().GetExitOnFrameDelete());
    App().SetExitOnFrameDelete(false);
    App().SetRelaunch(nullptr);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], advTools::GetExecutablePath());
    App().RemoveFrame(main);
    EXPECT_TRUE(Gone(main));
    App().SetExitOnFrameDelete(exitOnDelete);
}
