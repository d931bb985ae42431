// The main window's menu bar, tool bar and command routing on Xvfb: every
// command reaches its entry, makers stand for the dialogs, the downloads
// tool opens its pop-up on the arrow only, Alt-X asks before closing, and
// the presentation window replaces the main window until it is left.
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include <wx/aui/auibar.h>
#include <wx/config.h>
#include <wx/menu.h>

#include "advMenu.h"
#include "advApp.h"
#include "advAuiManager.h"
#include "advConfig.h"
#include "advContext.h"
#include "advDevice.h"
#include "advFileTestSupport.h"
#include "advGridMessage.h"
#include "advNotificationServer.h"
#include "advPanelMessage.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaApp.h"
#include "luaWnd.h"
#include "myAuiFrameMain.h"
#include "myAuiFrameSlave.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myBaseThread.h"
#include "myMainMenu.h"
#include "myMainTools.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
using namespace myMainCommand;

// Fixture that gives each case its own main window, configuration file and temporary folder. The
// member initialisers run before SetUp, so the prompt and the hooks are already in place when the
// window is built. TearDown runs before the members are destroyed, so they still stand while the
// windows are closed.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // wxConfigBase::Set returns the configuration that was installed before; it is kept so
        // that TearDown can put it back. The new one lives in the temporary folder, away from the
        // user's own settings.
        m_previousConfig = wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        advTools::SetDataPath(resources);
        main = new myAuiFrameMain(advContext().SetLabel("main"));
        main->Show();
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion. The object goes once the event loop
        // has run, hence the pumping below.
        if (main)
            main->Destroy();
        // Every main and presentation window of the case is gone before the
        // next case (and before the hosts' registry is emptied at the end).
        PumpUntil(
            [] {
                for (wxWindow* window : wxTopLevelWindows)
                    if (dynamic_cast<myAuiFrameMain*>(window) || dynamic_cast<myAuiFrameSlave*>(window))
                        return false;
                return true;
            },
            10);
        // Set hands back the configuration installed by SetUp, which is then deleted. This comes
        // after the wait, so windows still closing find a configuration, and before the temporary
        // folder is destroyed.
        delete wxConfigBase::Set(m_previousConfig);
        advTools::SetDataPath(wxString());
    }
    // Sends a menu command straight to the main window, without a click. ProcessEvent is
    // synchronous, so the effects can be checked on return; the result is false when no handler
    // took the command or the handler skipped it.
    bool Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(main);
        return main->GetEventHandler()->ProcessEvent(event);
    }

    // Read from the working directory when the fixture is built, so the tests must be started from
    // the folder that holds the resources.
    const wxString resources = wxGetCwd();
    TempFolder folder{"rt-mainframe"};
    RecordingPrompt prompt;
    // A stray pointer event of the display server on a tool must not open
    // the device dialog or the downloads pop-up, both modal, under a case.
    myAuiFrameMain::CommandMakerHook::Scope noDeviceDialog{ID_DEVICES, [](myAuiFrameMain&, int) { return true; }};
    // Nor the configuration dialog.
    myAuiFrameMain::CommandMakerHook::Scope noSettingsDialog{ID_ZDPL_SETTINGS,
                                                             [](myAuiFrameMain&, int) { return true; }};
    myAuiFrameMain::CommandMakerHook::Scope noNetworkDialog{ID_NETWORK, [](myAuiFrameMain&, int) { return true; }};
    myAuiFrameMain::CommandMakerHook::Scope noAboutDialog{ID_ABOUT, [](myAuiFrameMain&, int) { return true; }};
    advMenu::PopupShowerHook::Scope noPopup{[](wxWindow&, wxMenu&, const wxPoint&) {}};
    // Not owned by a smart pointer: a wxWidgets window is released through Destroy, not by delete.
    myAuiFrameMain* main = nullptr;

private:
    wxConfigBase* m_previousConfig = nullptr;
};

TEST_F(MainFrameTest, EveryCommandHasItsEntryAndRoutesThroughItsMaker)
{
    wxMenuBar* bar = main->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "menu_main");
    ASSERT_EQ(bar->GetMenuCount(), 6u);
    // The table that describes the menu bar is walked, rather than a list copied here, so an entry
    // added to the table is checked too.
    for (const myMenuTable& table : myMainMenu::MenuBar("Tornbek", myMainSites()))
        for (const myMenuEntry& entry : table.entries)
        {
            // Separators all share one id, so looking one up would prove nothing about an entry.
            if (entry.id == ID_SEPARATOR)
                continue;
            wxMenuItem* item = bar->FindItem(entry.id);
            ASSERT_NE(item, nullptr) << entry.id;
            EXPECT_TRUE(item->GetBitmap().IsOk()) << entry.id;
        }
    // Alt-X is the exit's accelerator.
    std::unique_ptr<wxAcceleratorEntry> accel(bar->FindItem(ID_EXIT)->GetAccel());
    // GetAccel returns a new object, owned here by the unique_ptr, or null when the item has no
    // accelerator. The assertion stops the case before the pointer is used.
    ASSERT_TRUE(accel);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_ALT);
    EXPECT_EQ(accel->GetKeyCode(), 'X');

    // An unknown pane name gives a pane with a null window, and the cast of null is null. The one
    // check below thus covers both a missing pane and a window of another type.
    auto* tools = dynamic_cast<wxAuiToolBar*>(main->GetManager()->GetPane(myAuiFrameMain::PANE_TOOLBAR).window);
    ASSERT_NE(tools, nullptr);
    for (int id : {6000, 6007, 6008, 6009, 6014, 5014, 5006, 6066, 6069})
    {
        wxAuiToolBarItem* tool = tools->FindTool(id);
        ASSERT_NE(tool, nullptr) << id;
        EXPECT_TRUE(tool->GetBitmap().IsOk()) << id;
        // Checks both directions: the downloads tool must have the arrow, and another tool of the
        // list must not.
        EXPECT_EQ(tool->HasDropDown(), id == ID_DOWNLOADS) << id;
    }
    std::unique_ptr<wxMenu> downloads(main->CreateDownloadsMenu());
    for (int id : {6015, 6019, 6020, 6022, 6023, 6016, 6017, 6018})
        EXPECT_NE(downloads->FindItem(id), nullptr) << id;

    // Dialogs come through makers: a recorder stands for them.
    std::vector<int> made;
    const std::vector<int> stubbed = {ID_DEVICES, ID_ZDPL_SETTINGS, ID_NETWORK, ID_ABOUT, ID_LISTS_FIS};
    // Keeps the hooks installed until the end of the case. Four of these ids already have a stub
    // from the fixture; the recorders installed here must take precedence over them. Growth of the
    // vector can relocate its elements, so a Scope has to be movable.
    std::vector<myAuiFrameMain::CommandMakerHook::Scope> makers;
    for (int id : stubbed)
        makers.emplace_back(id, [&](myAuiFrameMain&, int which) {
            made.push_back(which);
            return true;
        });
    for (int id : stubbed)
        EXPECT_TRUE(Menu(id));
    // Comparing the whole vectors checks the order, that each maker ran exactly once, and that it
    // was given its own id.
    EXPECT_EQ(made, stubbed);
}

TEST_F(MainFrameTest, TheDownloadsPopUpOpensOnTheArrowOnly)
{
    auto* tools = dynamic_cast<wxAuiToolBar*>(main->GetManager()->GetPane(myAuiFrameMain::PANE_TOOLBAR).window);
    ASSERT_NE(tools, nullptr);
    std::vector<std::vector<int>> shown;
    std::vector<bool> sticky;
    // Takes the place of the fixture's silent stub for this case. The pressed state is sampled
    // inside the callback because it lasts only while the pop-up shows; after the event it is
    // already cleared.
    advMenu::PopupShowerHook::Scope shower([&](wxWindow&, wxMenu& menu, const wxPoint&) {
        std::vector<int> ids;
        for (wxMenuItem* item : menu.GetMenuItems())
            ids.push_back(item->GetId());
        shown.push_back(ids);
        sticky.push_back(tools->FindTool(ID_DOWNLOADS)->IsSticky());
    });
    // Builds the event the tool bar would send. The flag given to SetDropDownClicked is the only
    // difference between a click on the arrow and one on the main part.
    const auto dropDown = [&](bool arrow) {
        wxAuiToolBarEvent event(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, ID_DOWNLOADS);
        event.SetEventObject(tools);
        event.SetDropDownClicked(arrow);
        tools->GetEventHandler()->ProcessEvent(event);
    };
    // The tool's main part: nothing, neither pop-up nor command.
    dropDown(false);
    EXPECT_TRUE(shown.empty());
    wxCommandEvent click(wxEVT_TOOL, ID_DOWNLOADS);
    click.SetEventObject(tools);
    tools->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(prompt.entries.empty());
    // The arrow: the pop-up, the tool held pressed while it shows.
    dropDown(true);
    // Must stop the case on failure, since shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              (std::vector<int>{6015, wxID_SEPARATOR, 6019, 6020, 6022, 6023, wxID_SEPARATOR, 6016, 6017, 6018}));
    EXPECT_EQ(sticky, std::vector<bool>{true});
    EXPECT_FALSE(tools->FindTool(ID_DOWNLOADS)->IsSticky());
}

TEST_F(MainFrameTest, ExitAsksBeforeClosing)
{
    prompt.answers = {wxNO};
    // The command counts as handled even though the answer is No and the window stays open.
    EXPECT_TRUE(Menu(ID_EXIT));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Etes vous sûr de vouloir sortir de l'Application ?"));
    EXPECT_TRUE(main->IsShown());
}

// A background job of the competition database, on its own connection:
// while it runs the exit is refused; once it has ended the exit asks again.
TEST_F(MainFrameTest, ARunningJobRefusesTheExitUntilItEnds)
{
    myBase::SetDataFolder(resources);
    const wxString path = folder.File("jobs.db");
    ASSERT_TRUE(NewDatabaseFile(path));
    std::unique_ptr<sqlSQLite> engine = OpenSQLite(path);
    ASSERT_TRUE(engine);
    // The base receives a raw pointer to the engine. The engine is declared first, so it is
    // destroyed after the base.
    myBase base(engine.get());
    // Written by the test's thread and read by the job's thread, hence atomic.
    std::atomic<bool> release{false};
    // The job holds a reference to a local variable, so it has to end before the case returns; the
    // wait for a count of zero below sees to that.
    myBaseThread::RegisterJob("TEST_ATTENTE", [&release](myBase&, luaTable&) {
        // An upper bound of sixty seconds, so that a case that stops early cannot leave the job
        // spinning for ever.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!release && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return true;
    });
    luaTable parameters;
    // Must be the name given to RegisterJob, since it selects the job to run.
    parameters.SetString("Entry", "TEST_ATTENTE");
    myBaseThread* job = myBaseThread::Make(&base, &parameters);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->Start(), wxTHREAD_NO_ERROR);
    EXPECT_EQ(myBaseThread::GetRunningCount(), 1);
    // Close without force can be vetoed and then returns false. No answer has been prepared: this
    // first message states a refusal, while the one after the job ends is a real question.
    EXPECT_FALSE(main->Close());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Traitement(s) en cours ... Sortie de l'Application non autorisée ?"));
    EXPECT_TRUE(main->IsShown());
    release = true;
    // Events are pumped while waiting, instead of blocking on the thread, so that the main loop
    // can handle whatever the job's end posts to it.
    ASSERT_TRUE(PumpUntil([] { return myBaseThread::GetRunningCount() == 0; }));
    prompt.answers = {wxNO};
    EXPECT_FALSE(main->Close());
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text, wxString::FromUTF8("Etes vous sûr de vouloir sortir de l'Application ?"));
    myBase::SetDataFolder(wxString());
}

TEST_F(MainFrameTest, ThePresentationWindowStandsInForTheMainWindow)
{
    // A "client_notification.lua" device that writes its openings and
    // closings, configured in the application's settings.
    advApp* app = advApp::GetApp();
    // The settings path is derived from the data path, so this must come before the settings file
    // is written; otherwise the file would land in the resources.
    advTools::SetDataPath(folder.path);
    advDevice::SetScriptFolder(folder.path + "/");
    const wxString log = folder.File("log.txt");
    // The script appends to the log, so the order of openings and closings is kept over both
    // rounds. OnInit stores the path in a global because OnClose receives no parameters.
    ASSERT_TRUE(
        WriteBytes(folder.File("client_notification.lua"),
                   "function device.OnInit(params) local f = io.open(params.log, 'a') f:write('init\\n') "
                   "f:close() log = params.log end\n"
                   "function device.OnClose() local f = io.open(log, 'a') f:write('close\\n') f:close() end\n"));
    // The log attribute of the device element reaches the script as params.log.
    ASSERT_TRUE(WriteBytes(advXmlDocument::GetAppSettingsPath(),
                           std::string("<?xml version=\"1.0\"?>\n<main><devices><device activation=\"1\" "
                                       "interface=\"client_notification.lua\" log=\"") +
                               std::string(log.utf8_str()) + "\"/></devices></main>"));
    ASSERT_TRUE(app->LoadXmlSettings());

    // Twice in a row: a new window, the device opened again.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        // Emptied in each round so that the count of two questions at the end holds for the second
        // round as well.
        prompt.entries.clear();
        EXPECT_TRUE(Menu(ID_PRESENTATION));
        myAuiFrameSlave* slave = nullptr;
        // The window of the first round can still be in the list while it waits for deletion, so
        // windows being deleted are passed over.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<myAuiFrameSlave*>(window); found && !found->IsBeingDeleted())
                slave = found;
        ASSERT_NE(slave, nullptr);
        EXPECT_FALSE(main->IsShown());
        EXPECT_EQ(slave->GetTitle(), wxString::FromUTF8("Mode Présentation"));
        EXPECT_TRUE(slave->GetManager()->GetPane(myAuiFrameSlave::PANE_TOOLBAR).IsOk());
        ASSERT_NE(slave->GetNotificationServer(), nullptr);
        EXPECT_EQ(slave->GetNotificationServer()->GetDevices().GetCount(), 1);
        // The second round expects the first round's pair followed by a new init, which shows that
        // the device was really closed and opened again.
        EXPECT_EQ(ReadBytes(log), round == 1 ? "init\n" : "init\nclose\ninit\n");
        // No: nothing changes; Yes: the device goes, the main window comes
        // back.
        prompt.answers = {wxNO, wxYES};
        // The same event is sent twice: the first takes the No, the second the Yes. After the
        // second, slave is not used again, as the window may be gone.
        wxCommandEvent exit(wxEVT_MENU, myAuiFrameSlave::ID_EXIT_TOOL);
        slave->GetEventHandler()->ProcessEvent(exit);
        EXPECT_FALSE(main->IsShown());
        EXPECT_EQ(slave->GetNotificationServer()->GetDevices().GetCount(), 1);
        slave->GetEventHandler()->ProcessEvent(exit);
        EXPECT_TRUE(PumpUntil([&] { return main->IsShown(); }, 5));
        EXPECT_EQ(ReadBytes(log), round == 1 ? "init\nclose\n" : "init\nclose\ninit\nclose\n");
        ASSERT_EQ(prompt.entries.size(), 2u);
        EXPECT_EQ(prompt.entries[1].text, wxString::FromUTF8("Etes vous sûr de vouloir sortir ?"));
    }
    advDevice::SetScriptFolder(wxString());
    // The settings belong to the application and outlive the case. A file without devices is
    // loaded so that later cases do not open this one.
    ASSERT_TRUE(WriteBytes(advXmlDocument::GetAppSettingsPath(),
                           "<?xml version=\"1.0\"?>\n<main><option display_class=\"0\"/></main>"));
    app->LoadXmlSettings();
}

// The text of every line of the main message pane.
wxString PaneText(myAuiFrameMain* frame)
{
    // The panel can be null before anything has been written. Empty text is then returned, so a
    // waiting loop can call this from the start.
    advPanelMessage* panel = frame->GetManager()->GetMessagePanel(false);
    wxString text;
    if (!panel)
        return text;
    for (int row = 0; row < panel->GetGrid()->GetNumberRows(); ++row)
        for (int col = 0; col < panel->GetGrid()->GetNumberCols(); ++col)
            text += panel->GetGrid()->GetCellValue(row, col) + "\t";
    return text;
}

TEST_F(MainFrameTest, ALuaFileRunsInAHostThatAnswersLaterCalls)
{
    luaWnd::Install();
    // The script binds a command of the main window: the host must still be
    // there to answer it after the run.
    ASSERT_TRUE(WriteBytes(folder.File("outil.lua"), "hits = 0\n"
                                                     "wnd.Bind(wnd.GetParentFrame(), eventType.MENU, "
                                                     "function() hits = hits + 1 end, 7777)\n"));
    // One choice serves one dialog: once it is used up, the next request for a file acts as a
    // cancel, which the end of this case relies on.
    prompt.files = {folder.File("outil.lua")};
    EXPECT_TRUE(Menu(ID_LUA_SCRIPT));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Fichier LUA");
    EXPECT_EQ(prompt.entries[0].choices[0], "Fichier LUA (*.lua)|*.lua");
    ASSERT_EQ(main->GetLuaHostCount(), 1u);
    // The default of -1 tells a missing global from the 0 set by the script. The two commands sent
    // below then bring it to 2.
    EXPECT_EQ(main->GetLuaHost(0)->GetGlobalInt("hits", -1), 0);
    Menu(7777);
    Menu(7777);
    EXPECT_EQ(main->GetLuaHost(0)->GetGlobalInt("hits", -1), 2);

    // A failing script: its error and traceback in the main message pane.
    ASSERT_TRUE(WriteBytes(folder.File("faute.lua"), "local function f() error('boum lua') end\nf()\n"));
    prompt.files = {folder.File("faute.lua")};
    EXPECT_TRUE(Menu(ID_LUA_SCRIPT));
    EXPECT_TRUE(PumpUntil([&] { return PaneText(main).Contains("boum lua"); }, 5)) << PaneText(main);
    EXPECT_TRUE(PaneText(main).Contains("traceback")) << PaneText(main);
    // A cancelled choice runs nothing.
    EXPECT_TRUE(Menu(ID_LUA_SCRIPT));
    // Two runs, two hosts: the failing script's host is kept as well, and the cancelled choice
    // added none.
    EXPECT_EQ(main->GetLuaHostCount(), 2u);
}

TEST_F(MainFrameTest, TheDescriptionCheckWritesItsCountsInTheMainMessagePane)
{
    const wxString path = folder.File("desc.lua");
    ASSERT_TRUE(WriteBytes(path, "xmlDescription = { name = 'liste', colour = 'red', attributes = { { name = 'code' "
                                 "} }, children = { { name = 'coureur', field = 'T.C' }, { field = 'T.N' }, { name = "
                                 "'nom' } } }"));
    prompt.files = {path};
    EXPECT_TRUE(Menu(ID_CHECK_XML));
    // The dialog opens on the data folder's "xml" folder.
    ASSERT_EQ(prompt.filesAsked.size(), 1u);
    EXPECT_EQ(prompt.filesAsked[0], advTools::GetDataPath() + "/xml/");
    // The whole line is compared, path included, so a change of wording or of either count fails
    // the case.
    const wxString line = "Check " + path + " : 2 Error(s) / 0 Warning(s)";
    EXPECT_TRUE(PumpUntil([&] { return PaneText(main).Contains(line); }, 5)) << PaneText(main);
}

TEST_F(MainFrameTest, ReloadReadsTheSettingsFileAgain)
{
    advApp* app = advApp::GetApp();
    // Kept so that the end of the case can restore it, as the application object is shared by all
    // cases.
    const int option = app->GetDisplayClassOption();
    advTools::SetDataPath(folder.path);
    const wxString path = advXmlDocument::GetAppSettingsPath();
    // The editor's path contains spaces on purpose: it must come back whole.
    ASSERT_TRUE(WriteBytes(path, "<?xml version=\"1.0\"?>\n<main><option display_class=\"2\"/>"
                                 "<tools editor=\"/opt/un editeur/bin\"/></main>"));
    EXPECT_TRUE(Menu(ID_RELOAD_SETTINGS));
    EXPECT_EQ(app->GetDisplayClassOption(), 2);
    EXPECT_EQ(myMainTools::GetSetting("editor"), "/opt/un editeur/bin");
    ASSERT_TRUE(WriteBytes(path, "<?xml version=\"1.0\"?>\n<main><option display_class=\"0\"/></main>"));
    EXPECT_TRUE(Menu(ID_RELOAD_SETTINGS));
    EXPECT_EQ(app->GetDisplayClassOption(), 0);
    // The second file has no tools element. The earlier value must vanish, so a reload replaces
    // the settings instead of merging them.
    EXPECT_TRUE(myMainTools::GetSetting("editor").empty());
    app->SetDisplayClass(option);
}

TEST_F(MainFrameTest, DisplayClassOneGivesSixteenPixelTools)
{
    // The display class is saved with the settings: in the case's folder.
    advTools::SetDataPath(folder.path);
    advApp* app = advApp::GetApp();
    const int option = app->GetDisplayClassOption();
    struct Case
    {
        int displayClass, edge;
    };
    // Class 1 expects tools of 16 by 16 pixels, class 3 of 32 by 32.
    for (const Case c : {Case{1, 16}, Case{3, 32}})
    {
        app->SetDisplayClass(c.displayClass);
        // A new window is needed because the fixture's was built before the class changed. It is
        // never shown.
        auto* frame = new myAuiFrameMain(advContext().SetLabel("main"));
        auto* tools = dynamic_cast<wxAuiToolBar*>(frame->GetManager()->GetPane(myAuiFrameMain::PANE_TOOLBAR).window);
        ASSERT_NE(tools, nullptr);
        for (int id : {6000, 6007, 6008, 6014, 5006, 6069})
            EXPECT_EQ(tools->FindTool(id)->GetBitmap().GetSize(), wxSize(c.edge, c.edge))
                << c.displayClass << " " << id;
        // Deletion is deferred here too; TearDown waits for this window as well, since it looks
        // for any main window and not just the fixture's.
        frame->Destroy();
    }
    app->SetDisplayClass(option);
}
} // namespace
