// The timing window on the races of chronoRunWindowFixture.sql (SQLite): the
// standard window of the competitions list with its menus, tool bars, panes
// and title; the net-time window; the heat layouts of the parallel and duel
// openers; the run data that a board-attached window leaves to its board;
// and a pane's request answered through the window's bus.
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/menu.h>

#include "advMenu.h"
#include "../../timing/gui/chronoTimingTestSupport.h"
#include "../../timing/run/chronoSentRecords.h"
#include "advApp.h"
#include "advAuiManager.h"
#include "advConfig.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advDevice.h"
#include "advDialogCalculator.h"
#include "advDialogDevice.h"
#include "advDialogGridSelection.h"
#include "advGrid.h"
#include "advNotificationServer.h"
#include "advTextCtrl.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "chronoBannerClock.h"
#include "chronoManualTime.h"
#include "chronoNotify.h"
#include "chronoPanelPassage.h"
#include "chronoTestClock.h"
#include "dialogConcurrentTempsManuel.h"
#include "luaDevice.h"
#include "luaLibraries.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myAuiFrameChrono.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// A duel board with its own base and ranking table of four rows.
class ChronoDuelBoardDouble : public chronoDuelBoard
{
public:
    // The base is borrowed and has to outlive the board. Its "Resultat" table is dereferenced
    // here, so it must already exist when the board is made.
    explicit ChronoDuelBoardDouble(myBase* base) : m_base(base)
    {
        table = std::make_unique<sqlTable>(*base->GetTable("Resultat"), false, true, false, true);
        for (int i = 0; i < 4; ++i)
            table->AddRow();
    }
    myBase* GetBase() override { return m_base; }
    wxString GetTitle() override { return "Duel SL"; }
    // Hands out the same table whatever the arguments, while the board keeps ownership. A window
    // that deleted it would break the checks made on the board after the window is gone.
    sqlTable* CreateRankingDuel(int, int) override { return table.get(); }
    bool SetTimeByBib(int, int, int, int32_t) override { return false; }
    std::unique_ptr<sqlTable> table;

private:
    myBase* m_base;
};

class ChronoWindowTest : public ::testing::Test
{
protected:
    // The order matters: the database file is created before the engine connects to it, and the
    // fixture script fills it before myBase is built on the engine. A failed ASSERT leaves SetUp
    // early with base still null, and GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
        myBase::SetDataFolder(wxGetCwd());
        const wxString path = folder.path + "/base.db";
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        engine = std::make_unique<sqlSQLite>("Base SQLite", false);
        ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
        // RT_SOURCE_DIR names the source tree; without it, the parent of the working folder is
        // taken, so the tests then have to be started from a direct subfolder of the tree.
        const char* source = std::getenv("RT_SOURCE_DIR");
        const wxString root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
        ASSERT_TRUE(engine->RunScript(root + "/tests/timing/run/chronoRunWindowFixture.sql"));
        base = std::make_unique<myBase>(engine.get());
    }
    void TearDown() override
    {
        // Windows go before the base and the engine, since Standard() passes them the base's
        // pointer. Those already scheduled, for instance by a close inside the test, are not
        // destroyed a second time.
        for (wxWindow* w : made)
            if (!wxTheApp->IsScheduledForDestruction(w))
                w->Destroy();
        // The condition is true from the start: the call is there to let the event loop run the
        // scheduled deletions before the base is released, not to wait for a state.
        PumpUntil([] { return true; }, 1);
        base.reset();
        engine.reset();
        myBase::SetDataFolder(wxString());
    }
    static advContext Context()
    {
        advContext context;
        context.SetLabel(L"Chronométrage").SetSize(wxSize(1200, 800));
        return context;
    }
    // Opens a window with its own event data. Event 12 has two runs and event 14 only one, which
    // the tests use to compare layouts. The frame is noted in made before Init(), so TearDown
    // handles it even if Init() goes wrong.
    myAuiFrameChrono* Standard(int mode, int event = 12)
    {
        auto* frame = new myAuiFrameChrono(Context(), event, 1, mode, false, true, nullptr, base.get());
        made.push_back(frame);
        frame->Init();
        return frame;
    }
    // Passes no event, no base and does not call Init(), so the window starts without passage
    // panes. The test then calls SetLayoutParallelMode() or SetLayoutTourDuel(), or leaves it bare
    // to check commands without panes.
    myAuiFrameChrono* Heat(int mode, int run = 1)
    {
        auto* frame = new myAuiFrameChrono(Context(), -1, run, mode, false, false, nullptr, nullptr);
        made.push_back(frame);
        return frame;
    }
    // Keeps the bar's order, so comparing the result checks positions as well as identifiers.
    // Separators, labels and embedded controls such as the clock have another kind and are left
    // out; a null bar gives an empty list.
    static std::vector<int> ToolIds(wxAuiToolBar* bar)
    {
        std::vector<int> ids;
        for (size_t i = 0; bar && i < bar->GetToolCount(); ++i)
            if (wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i)))
                if (item->GetKind() == wxITEM_NORMAL)
                    ids.push_back(item->GetId());
        return ids;
    }

    // In place for every test of the fixture, which is what lets them cast a window's passage
    // panes to RecordingPassagePane. A test that wants the real panes installs their maker over it
    // before opening the window.
    RecordingPaneMaker panes;
    TempFolder folder;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
    // Borrowed pointers that TearDown walks. A test that lets a window be deleted before TearDown
    // must clear this list first, or TearDown would call Destroy() through a dangling pointer.
    std::vector<wxWindow*> made;
};

TEST_F(ChronoWindowTest, TheStandardWindowHasItsBarsPanesAndTitle)
{
    myAuiFrameChrono* frame = Standard(chronoAuiFrame::MODE_STD);
    advAuiManager* manager = frame->GetManager();
    wxAuiToolBar* keyboard = manager->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD);
    ASSERT_NE(keyboard, nullptr);
    // The order is part of the check: 6023 and 6024 stand before 6021 and 6022, so the buttons do
    // not simply follow their numbers.
    EXPECT_EQ(ToolIds(keyboard), (std::vector<int>{6015, 6016, 6017, 6018, 6019, 6020, 6023, 6024, 6021, 6022, 6025}));
    wxAuiToolBar* main = manager->GetToolBar(myAuiFrameChrono::PANE_TOOLBAR);
    ASSERT_NE(main, nullptr);
    const std::vector<int> tools = ToolIds(main);
    ASSERT_FALSE(tools.empty());
    EXPECT_EQ(tools.front(), 6013);
    EXPECT_EQ(tools.back(), 6052);
    // Stays null if no tool holds a window. The dynamic_cast below then gives null as well, and
    // the ASSERT stops the test before the size is read.
    wxWindow* clock = nullptr;
    for (size_t i = 0; i < main->GetToolCount(); ++i)
        if (wxAuiToolBarItem* item = main->FindToolByIndex(static_cast<int>(i)); item && item->GetWindow())
            clock = item->GetWindow();
    ASSERT_NE(dynamic_cast<chronoBannerClock*>(clock), nullptr);
    EXPECT_EQ(clock->GetSize(), wxSize(150, 32));
    EXPECT_TRUE(main->GetToolDropDown(6038));
    EXPECT_TRUE(main->GetToolDropDown(6040));
    EXPECT_TRUE(main->GetToolDropDown(6045));

    wxMenuBar* menus = frame->GetMenuBar();
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->GetName(), "menu_chrono");
    EXPECT_EQ(menus->GetMenuCount(), 7u);
    ASSERT_NE(menus->FindItem(6054), nullptr);
    EXPECT_TRUE(menus->FindItem(6054)->IsChecked());

    // The date is read from the window's own base, so the check does not depend on how the fixture
    // script writes it.
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Chronométrage / Compétition n°12, Manche n°1 / SL du ") +
                                     frame->GetBase()->GetTable("Epreuve")->GetCellByName("Date_epreuve", 0));
    // In the standard window passage 0 is the start and -1 the finish, with intermediates numbered
    // from 1. The parallel modes use the same numbers for lanes instead, so a number has a meaning
    // only together with its mode.
    EXPECT_NE(frame->GetPanelPassage(0), nullptr);
    EXPECT_NE(frame->GetPanelPassage(-1), nullptr);
    EXPECT_NE(frame->GetPanelStart(), nullptr);
    EXPECT_EQ(frame->GetNbInter(), 1);

    // The keyboard bar's tool hides it and clears the menu's tick.
    wxCommandEvent hide(wxEVT_MENU, myAuiFrameChrono::ID_HIDE_KEYBOARD);
    // The event goes straight to the window and is handled before the call returns, so the pane
    // and the menu can be checked at once.
    frame->ProcessWindowEvent(hide);
    EXPECT_FALSE(manager->GetPane(myAuiFrameChrono::PANE_KEYBOARD).IsShown());
    EXPECT_FALSE(menus->FindItem(6054)->IsChecked());

    // A keyboard-bar command reaches its passage pane.
    wxCommandEvent dns(wxEVT_MENU, myAuiFrameChrono::ID_DNS_START);
    frame->ProcessWindowEvent(dns);
    EXPECT_EQ(dynamic_cast<RecordingPassagePane*>(frame->GetPanelPassage(0))->dns, 1);
}

TEST_F(ChronoWindowTest, TheNetTimeWindowHasNoKeyboardBarButItsEntryTicked)
{
    myAuiFrameChrono* frame = Standard(chronoAuiFrame::MODE_NET_TIME);
    // The menu entry stays ticked although no bar exists, so code that reads the tick cannot take
    // it as proof that the keyboard pane is there.
    EXPECT_EQ(frame->GetManager()->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD), nullptr);
    ASSERT_NE(frame->GetMenuBar()->FindItem(6054), nullptr);
    EXPECT_TRUE(frame->GetMenuBar()->FindItem(6054)->IsChecked());
}

TEST_F(ChronoWindowTest, SidePanesComeFromTheirMakerForTheRightRaces)
{
    // Declared before the hook that captures it by reference, so it outlives the hook when the
    // test's locals are destroyed in reverse order.
    std::vector<wxString> asked;
    myAuiFrameChrono::SidePaneMakerHook::Scope maker([&asked](myAuiFrameChrono& frame, const wxString& name) {
        asked.push_back(name);
        return static_cast<wxWindow*>(new wxPanel(&frame));
    });
    // Event 12 asks for the ranking statistics alone, while event 14 below also asks for the
    // second pane. The list is cleared between the two windows, so each comparison covers one
    // window.
    Standard(chronoAuiFrame::MODE_STD, 12);
    EXPECT_EQ(asked, (std::vector<wxString>{myAuiFrameChrono::PANE_STAT_RANKING}));
    asked.clear();
    myAuiFrameChrono* school = Standard(chronoAuiFrame::MODE_STD, 14);
    EXPECT_EQ(asked,
              (std::vector<wxString>{myAuiFrameChrono::PANE_STAT_RANKING, myAuiFrameChrono::PANE_INFO_OUVERTURE}));
    EXPECT_TRUE(school->GetManager()->GetPane(myAuiFrameChrono::PANE_INFO_OUVERTURE).IsFloating());
}

TEST_F(ChronoWindowTest, TrainingModeMakesNoSidePanes)
{
    // The settings as the earlier cases of the process left them come back.
    advXmlDocument* settings = advApp::GetApp()->GetXmlDocument();
    // The settings belong to the application and are shared by the whole test process. What was
    // there is noted before anything changes, so that a missing root is missing again afterwards.
    const bool hadRoot = settings->GetRoot() != nullptr;
    if (!hadRoot)
    {
        ASSERT_TRUE(settings->LoadFromString("<main/>"));
    }
    wxXmlNode* option = settings->GetMainNode("option", true);
    ASSERT_NE(option, nullptr);
    // Presence and value are kept apart, because an absent attribute and an empty one would both
    // read as an empty text but have to be restored differently.
    const bool hadTraining = option->HasAttribute("training");
    const wxString training = option->GetAttribute("training", wxString());
    // wxXmlNode::AddAttribute appends without replacing, and a lookup finds the first match. An
    // older "training" value left in place would hide the "1" added next.
    option->DeleteAttribute("training");
    option->AddAttribute("training", "1");
    ASSERT_TRUE(advApp::GetApp()->IsTraining());
    std::vector<wxString> asked;
    {
        myAuiFrameChrono::SidePaneMakerHook::Scope maker([&asked](myAuiFrameChrono& frame, const wxString& name) {
            asked.push_back(name);
            return static_cast<wxWindow*>(new wxPanel(&frame));
        });
        // Event 14 is the one that asks for both side panes outside training, so an empty list
        // here shows the effect of the training mode and not of the race.
        Standard(chronoAuiFrame::MODE_STD, 14);
    }
    // The settings are put back before the result is checked. If the root was made by this test,
    // DetachRoot() hands it over and it has to be deleted by the caller.
    option->DeleteAttribute("training");
    if (hadTraining)
        option->AddAttribute("training", training);
    if (!hadRoot)
        delete settings->DetachRoot();
    EXPECT_TRUE(asked.empty());
}

TEST_F(ChronoWindowTest, TheParallelLayoutsPlaceTheirLanes)
{
    myAuiFrameChrono* diff = Heat(chronoRunEngine::MODE_PARALLEL_DIFF);
    ASSERT_TRUE(diff->SetLayoutParallelMode(chronoRunEngine::MODE_PARALLEL_DIFF));
    advAuiManager* manager = diff->GetManager();
    const wxAuiPaneInfo& left = manager->GetPane(myAuiFrameChrono::PANE_FINISH_LEFT);
    ASSERT_TRUE(left.IsOk());
    EXPECT_EQ(left.caption, wxString::FromUTF8("Arrivée Gauche"));
    // In this mode the two finishes take passages 0 and -1, the numbers that the standard window
    // gives to its start and finish.
    EXPECT_EQ(dynamic_cast<chronoPassagePane*>(left.window)->GetPassage(), 0);
    EXPECT_EQ(dynamic_cast<RecordingPassagePane*>(left.window)->colours,
              (std::vector<uint32_t>{0x0000FF, 0x0000C8, 0xFFFFFF}));
    const wxAuiPaneInfo& right = manager->GetPane(myAuiFrameChrono::PANE_FINISH_RIGHT);
    ASSERT_TRUE(right.IsOk());
    EXPECT_EQ(dynamic_cast<chronoPassagePane*>(right.window)->GetPassage(), -1);
    EXPECT_EQ(ToolIds(manager->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD)),
              (std::vector<int>{6026, 6028, 6030, 6032, 6027, 6029, 6031, 6033}));
    EXPECT_EQ(diff->GetTitle(), wxString::FromUTF8("Mode Parallèle Standard"));
    // No passage is numbered above zero here, which fits a count of 0. The total mode below adds
    // passages 1 and 2 and reports 2.
    EXPECT_EQ(diff->GetNbInter(), 0);

    myAuiFrameChrono* total = Heat(chronoRunEngine::MODE_PARALLEL_TOTAL);
    ASSERT_TRUE(total->SetLayoutParallelMode(chronoRunEngine::MODE_PARALLEL_TOTAL));
    std::vector<int> points;
    // The names are taken as left start, right start, left finish, right finish, so the expected
    // list {0, 1, -1, 2} reads in that order. The left lane is therefore 0 and -1, the right lane
    // 1 and 2.
    for (const char* name : {myAuiFrameChrono::PANE_START_LEFT, myAuiFrameChrono::PANE_START_RIGHT,
                             myAuiFrameChrono::PANE_FINISH_LEFT, myAuiFrameChrono::PANE_FINISH_RIGHT})
    {
        const wxAuiPaneInfo& pane = total->GetManager()->GetPane(name);
        ASSERT_TRUE(pane.IsOk()) << name;
        points.push_back(dynamic_cast<chronoPassagePane*>(pane.window)->GetPassage());
    }
    EXPECT_EQ(points, (std::vector<int>{0, 1, -1, 2}));
    EXPECT_EQ(total->GetNbInter(), 2);
    // Each lane has three commands here against four in the difference mode: 6032 and 6033 are
    // absent. LaneBarsAddressTheirModesPanes sends the cancel commands to such a window all the
    // same.
    EXPECT_EQ(ToolIds(total->GetManager()->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD)),
              (std::vector<int>{6026, 6028, 6030, 6027, 6029, 6031}));

    // Another mode from the parallel opener: an assertion and no layout.
    AssertCounter asserts;
    myAuiFrameChrono* other = Heat(9);
    EXPECT_FALSE(other->SetLayoutParallelMode(9));
    EXPECT_EQ(asserts.Count(), 1);
    // The refusal must come before any pane is made, so the window is left without a half-built
    // layout.
    EXPECT_EQ(other->CountPanelsPassage(), 0);
}

TEST_F(ChronoWindowTest, ABoardAttachedWindowLeavesTheBoardsDataAlone)
{
    // Loaded before the board is built, because the board's constructor takes the structure of its
    // ranking table from this base.
    base->LoadEvenementData(15, -1, 1);
    ChronoDuelBoardDouble board(base.get());
    {
        auto* frame = Heat(chronoAuiFrame::MODE_DUEL, 100000 + 1 * 1000 + 2);
        // The board has to be attached before the layout is built, since this window was given no
        // base and takes both base and ranking table from the board.
        frame->AttachDuelBoard(&board);
        frame->SetLayoutTourDuel();
        // Comparing addresses proves that the window works on the board's own objects and not on
        // copies, which is why it must not delete them when it closes.
        EXPECT_EQ(frame->GetBase(), base.get());
        EXPECT_EQ(frame->GetRankingTable(), board.table.get());
        EXPECT_TRUE(frame->GetTitle().StartsWith(wxString::FromUTF8("Chronométrage : Duel SL / Tour ")))
            << frame->GetTitle();
        // The window is destroyed and pumped away inside the test, so its pointer must leave the
        // list before TearDown. The board is still alive here, which allows the checks that
        // follow.
        made.clear();
        frame->Destroy();
        PumpUntil([] { return true; }, 1);
    }
    // The board's base and table are still whole (ASan watches the reads).
    EXPECT_EQ(board.table->GetNbRows(), 4);
    // Reading both objects after the window is gone is the real check: a window that freed them
    // would leave dangling pointers here. The four rows are those added by the board's
    // constructor.
    EXPECT_NE(base->GetTable("Epreuve"), nullptr);
}

TEST_F(ChronoWindowTest, APanesRequestIsAnsweredThroughTheWindowsBus)
{
    myAuiFrameChrono* frame = Standard(chronoAuiFrame::MODE_STD);
    luaTable request, reply;
    request.SetString("bib", "12");
    // The reply table is filled before SendNotify() returns, so it can be read directly; the
    // result must be above zero.
    EXPECT_GT(frame->GetNotificationServer()->SendNotify(chronoNotify::BIB_LOAD, &request, &reply, false, 0, false), 0);
    EXPECT_EQ(reply.GetString("bib"), "12");
    ASSERT_NE(reply.GetSqlTable("ranking"), nullptr);

    // A "<race_load>" record reaches the window's handler on its bus.
    luaTable race, raceReply;
    EXPECT_GT(frame->GetNotificationServer()->SendNotify(chronoNotify::RACE_LOAD, &race, &raceReply, false, 0, false),
              0);
    // The value 2 is the number of runs of event 12, which shows that the reply comes from the
    // race opened in this window.
    EXPECT_EQ(raceReply.GetInt("Nb_manche"), 2);

    // The same key from a live-results client reaches the bus, where the
    // live session answers it; the window writes none of its tables.
    int reached = 0;
    // The extra handler counts its calls and leaves a mark in the reply. One call and the "race"
    // text show that OnCommand() passes the request on to the bus, and the two missing keys show
    // that the window's own answer is not mixed in.
    frame->GetNotificationServer()->BindNotifyHandler(chronoNotify::RACE_LOAD, &reached, nullptr,
                                                      [&reached](const wxString&, luaTable*, luaTable* out) {
        ++reached;
        out->SetString("race", "text");
        return true;
    });
    luaTable command, answer;
    command.SetString("key", chronoNotify::RACE_LOAD);
    EXPECT_TRUE(frame->OnCommand(&command, &answer));
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(answer.GetString("race"), "text");
    EXPECT_TRUE(answer.IsNil("tables"));
    EXPECT_TRUE(answer.IsNil("Signature_qrx"));

    // A gate penalty signed by the window itself changes nothing.
    EXPECT_TRUE(frame->IsOwnSender(frame->GetOwnSignature()));
    EXPECT_FALSE(frame->IsOwnSender("sig:x"));
    EXPECT_TRUE(frame->IsOwnSender(advNotificationServer::MakeSignature(frame->GetPanelPassage(0))));
}
} // namespace

// The program's passage panes (installed with its libraries) work in the
// window: a keyboard impulse at the finish is stored in the run's database.
TEST_F(ChronoWindowTest, TheProgramsPassagePanesStoreThroughTheWindow)
{
    // Must come before the window is opened, because Init() builds the panes with the maker in
    // force at that moment. The casts below fail if the fixture's recording panes are still used.
    chronoPanelPassage::InstallMaker();
    myAuiFrameChrono* frame = Standard(chronoAuiFrame::MODE_STD);
    auto* finish = dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(-1));
    ASSERT_NE(finish, nullptr);
    EXPECT_NE(dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(0)), nullptr);
    // Counts the records of every run of event 12. The check compares before and after, so it does
    // not depend on how many rows the fixture script holds.
    const wxString count = "Select Count(*) From Resultat_Chrono Where Code_evenement = 12";
    const long before = std::stol(engine->SelectString(count).ToStdString());
    // The impulse is in milliseconds since midnight: 36000000 is 10:00:00, so 36012345 stands for
    // 10:00:12.345.
    EXPECT_TRUE(finish->AddPassageKeyboard(36012345));
    EXPECT_EQ(std::stol(engine->SelectString(count).ToStdString()), before + 1);
}

// ---------------------------------------------------------------- commands

namespace
{
// The window's commands installed as the program installs them, a prompt
// that answers, and every notification of the window's bus kept.
class ChronoWindowCommandTest : public ChronoWindowTest
{
protected:
    void SetUp() override
    {
        ChronoWindowTest::SetUp();
        myAuiFrameChrono::InstallCommands();
        // The settings file lies in the test's temporary folder, so pane sizes written on exit
        // never reach the user's own settings. Set() returns the former object, which is kept for
        // TearDown.
        previousConfig = wxConfigBase::Set(new advConfig(folder.File("rt.ini")));
        // The window's status pane brings the working folder back to the
        // program's folder at idle time, which modal loops give it.
        advTools::SetDataPath(wxGetCwd());
    }
    void TearDown() override
    {
        // The windows close first, while the test's settings are still in force. Set() then hands
        // back the test's object to be deleted, and the temporary folder still exists at that
        // point because it is a member of the fixture.
        ChronoWindowTest::TearDown();
        advTools::SetDataPath(wxString());
        delete wxConfigBase::Set(previousConfig);
    }
    myAuiFrameChrono* Open(int mode = chronoAuiFrame::MODE_STD)
    {
        myAuiFrameChrono* frame = Standard(mode);
        // Listening starts only once the window is complete, so notifications sent while it is
        // being built do not count in the tests.
        records.Listen(*frame->GetNotificationServer(), &records);
        return frame;
    }
    // Sends the command without going through a menu item or a tool. The tests can therefore also
    // send identifiers that the current bar does not offer, and the effect is visible on return.
    static void Command(myAuiFrameChrono* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }

    // Tests queue replies in answers, texts or files before sending a command, and entries keeps
    // what was shown. An empty queue acts as Cancel, which is why some tests clear it first.
    RecordingPrompt prompt;
    chronoSentRecords records;
    wxConfigBase* previousConfig = nullptr;
};

TEST_F(ChronoWindowCommandTest, MaximumTimeTakesWholeSecondsOnly)
{
    myAuiFrameChrono* frame = Open();
    for (const char* typed : {"90", " 90s"})
    {
        // Reset before each text, so the second one cannot pass on the value left by the first.
        // Both stand for 90 seconds, stored as 90 * 1000 = 90000 milliseconds.
        frame->SetMaxTime(0);
        prompt.texts = {typed};
        Command(frame, myAuiFrameChrono::ID_MAX_TIME);
        EXPECT_EQ(frame->GetMaxTime(), 90000) << typed;
    }
    // Proposed in seconds; Cancel keeps it; a bad answer is refused.
    prompt.texts.clear();
    Command(frame, myAuiFrameChrono::ID_MAX_TIME);
    // The stored milliseconds are turned back into seconds for the proposal: 90000 becomes "90".
    EXPECT_EQ(prompt.textsAsked.back(), "90");
    EXPECT_EQ(frame->GetMaxTime(), 90000);
    for (const char* bad : {"1:30", "-5", "abc"})
    {
        // The count is taken anew for each bad text. A refusal adds exactly two entries, so a
        // command that asked again in a loop would be noticed.
        const size_t boxes = prompt.entries.size();
        prompt.texts = {bad};
        Command(frame, myAuiFrameChrono::ID_MAX_TIME);
        EXPECT_EQ(frame->GetMaxTime(), 90000) << bad;
        EXPECT_EQ(prompt.entries.size(), boxes + 2) << "the question and the refusal";
        EXPECT_EQ(prompt.entries.back().caption, "Temps Max");
    }
    // Zero is a valid answer, unlike the negative "-5" refused above, and sets the maximum back to
    // 0.
    prompt.texts = {"0"};
    Command(frame, myAuiFrameChrono::ID_MAX_TIME);
    EXPECT_EQ(frame->GetMaxTime(), 0);
}

TEST_F(ChronoWindowCommandTest, TheIntermediateCountRebuildsThePanesAndIsAnnounced)
{
    myAuiFrameChrono* frame = Open();
    ASSERT_EQ(frame->GetNbInter(), 1);
    // Only the address is kept, to tell afterwards whether the start pane is still the same object
    // or has been built again.
    wxWindow* start = dynamic_cast<wxWindow*>(frame->GetPanelPassage(0));
    prompt.texts = {"3"};
    Command(frame, myAuiFrameChrono::ID_NB_INTER);
    EXPECT_EQ(prompt.textsAsked.back(), "1");
    EXPECT_EQ(frame->GetNbInter(), 3);
    for (int inter = 1; inter <= 3; ++inter)
        EXPECT_NE(frame->GetPanelPassage(inter), nullptr) << inter;
    // The panes must stop at the new count: with 3 intermediates, passages 1 to 3 exist and 4 does
    // not, while the finish at -1 is still found.
    EXPECT_EQ(frame->GetPanelPassage(4), nullptr);
    EXPECT_NE(frame->GetPanelPassage(-1), nullptr);
    EXPECT_EQ(dynamic_cast<wxWindow*>(frame->GetPanelPassage(0)), start) << "the start pane is kept";
    ASSERT_EQ(records.Count(chronoNotify::NB_INTER), 1);
    EXPECT_EQ(records.Last(chronoNotify::NB_INTER).GetInt("nb"), 3);
    for (const char* bad : {"-1", "500", ""})
    {
        prompt.texts = {bad};
        Command(frame, myAuiFrameChrono::ID_NB_INTER);
        EXPECT_EQ(frame->GetNbInter(), 3) << bad;
    }
    prompt.texts.clear();
    Command(frame, myAuiFrameChrono::ID_NB_INTER);
    EXPECT_EQ(frame->GetNbInter(), 3);
    // Still the single announcement of the change from 1 to 3, so neither the three refused texts
    // nor the cancelled question sent anything.
    EXPECT_EQ(records.Count(chronoNotify::NB_INTER), 1);
}

TEST_F(ChronoWindowCommandTest, ErasingTheRunAsksThenEmptiesItEverywhere)
{
    myAuiFrameChrono* frame = Open();
    const wxString count = "Select Count(*) From Resultat_Chrono Where Code_evenement = 12 And Code_manche = 1";
    // The default of -1 is returned when the query gives no number, so a broken query cannot be
    // mistaken for an empty run. Starting above zero makes the later zero meaningful.
    ASSERT_GT(engine->SelectInt(count, -1), 0);
    prompt.answers = {wxNO};
    Command(frame, myAuiFrameChrono::ID_ERASE_RUN);
    EXPECT_EQ(prompt.entries.back().text, "Confirmation de la Suppression ?");
    EXPECT_GT(engine->SelectInt(count, -1), 0);
    EXPECT_EQ(records.Count(chronoNotify::RUN_ERASE), 0);

    prompt.answers = {wxYES};
    Command(frame, myAuiFrameChrono::ID_ERASE_RUN);
    EXPECT_EQ(engine->SelectInt(count, -1), 0);
    // One confirmed erase sends one erase record, and also one best-time and one ranking record,
    // so that listeners do not keep figures of the deleted passages.
    ASSERT_EQ(records.Count(chronoNotify::RUN_ERASE), 1);
    luaTable& erase = records.Last(chronoNotify::RUN_ERASE);
    EXPECT_EQ(erase.GetString("key"), chronoNotify::RUN_ERASE);
    EXPECT_EQ(erase.GetInt("code_evenement"), 12);
    EXPECT_EQ(erase.GetInt("code_manche"), 1);
    EXPECT_EQ(records.Count(chronoNotify::BEST_TIME), 1);
    EXPECT_EQ(records.Count(chronoNotify::STAT_RANKING), 1);
    // The rows in the database are not the only state: the run's engine also has to forget its
    // best row.
    EXPECT_EQ(frame->GetRun().GetEngine().GetBestRow(), nullptr);

    // A failing delete: an error box, nothing sent.
    ASSERT_TRUE(engine->Query("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure) "
                              "Values (12, 1, 90, -1, '11', 36000000)"));
    // Without this table the delete fails. The row inserted above must then still be counted, so a
    // failed erase leaves the run as it was.
    ASSERT_TRUE(engine->Query("Drop Table Resultat_Inter"));
    // Drops the records of the successful erase, so that an empty list at the end speaks for the
    // failed one alone.
    records.sent.clear();
    prompt.answers = {wxYES};
    Command(frame, myAuiFrameChrono::ID_ERASE_RUN);
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");
    EXPECT_EQ(engine->SelectInt(count, -1), 1);
    EXPECT_TRUE(records.sent.empty());
}

TEST_F(ChronoWindowCommandTest, LaneBarsAddressTheirModesPanes)
{
    myAuiFrameChrono* total = Heat(chronoRunEngine::MODE_PARALLEL_TOTAL);
    ASSERT_TRUE(total->SetLayoutParallelMode(chronoRunEngine::MODE_PARALLEL_TOTAL));
    // Reads through the cast without a check, so it may only be given passages that exist in this
    // layout and are recording panes.
    const auto dns = [total](int passage) {
        return dynamic_cast<RecordingPassagePane*>(total->GetPanelPassage(passage))->dns;
    };
    Command(total, myAuiFrameChrono::ID_DNS_RIGHT);
    // The right lane of this mode is made of passages 1 and 2, its start and its finish, and one
    // command reaches both. The left lane, 0 and -1, must not be touched.
    EXPECT_EQ(dns(1), 1);
    EXPECT_EQ(dns(2), 1);
    EXPECT_EQ(dns(0), 0);
    EXPECT_EQ(dns(-1), 0);
    // The cancel commands are not on that bar and do nothing.
    Command(total, myAuiFrameChrono::ID_CANCEL_LEFT);
    Command(total, myAuiFrameChrono::ID_CANCEL_RIGHT);
    // A command whose pane is missing does nothing.
    myAuiFrameChrono* bare = Heat(chronoRunEngine::MODE_PARALLEL_TOTAL);
    Command(bare, myAuiFrameChrono::ID_DNS_RIGHT);
}

TEST_F(ChronoWindowCommandTest, TheDropDownMenusListToolsLightsAndDevices)
{
    myAuiFrameChrono* frame = Open();
    // The menu is not attached to any window, so the caller owns it and has to delete it.
    std::unique_ptr<wxMenu> tools(frame->BuildToolsMenu());
    EXPECT_NE(tools->FindItem(myAuiFrameChrono::ID_ERASE_RUN), nullptr);
    EXPECT_NE(tools->FindItem(myAuiFrameChrono::ID_RECOMPUTE_NET), nullptr);
    EXPECT_NE(tools->FindItem(myAuiFrameChrono::ID_CLOCK_SYNC), nullptr);
    std::unique_ptr<wxMenu> lights(frame->BuildTrafficLightMenu());
    EXPECT_EQ(lights->FindItem(myAuiFrameChrono::ID_LIGHT_GREEN)->GetItemLabelText(), "Vert");
    EXPECT_EQ(lights->FindItem(myAuiFrameChrono::ID_LIGHT_RED)->GetHelp(), "Mode Feu Rouge");

    // No device: the new device's entry alone.
    std::unique_ptr<wxMenu> none(frame->BuildDeviceMenu());
    ASSERT_EQ(none->GetMenuItemCount(), 1u);
    EXPECT_EQ(none->FindItemByPosition(0)->GetId(), myAuiFrameChrono::ID_NEW_DEVICE);

    TempFolder scripts;
    // The script folder is a setting of the class and not of the window, so it is set back to
    // empty at the end of the test for those that follow.
    advDevice::SetScriptFolder(scripts.path + "/");
    advDevice::HostMakerHook::Scope noMaker(nullptr);
    const luaLibraries::Opener device = luaLibraries::Get(luaLibrary::Device);
    (void)device;
    luaDevice::Install();
    scripts.Write("one.lua", "device.GetInformation = function() return {class = 'chrono', name = 'Name1', "
                             "version = 'v1'} end\n");
    // This script gives no version, which is why its menu label ends in empty brackets: "Name2 ()"
    // beside "Name1 (v1)".
    scripts.Write("two.lua", "device.GetInformation = function() return {class = 'chrono', name = 'Name2'} end\n");
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString(
        "<main><devices><device interface='one.lua'/><device interface='two.lua'/></devices></main>"));
    advDeviceContainer& devices = frame->GetNotificationServer()->GetDevices();
    devices.DeleteAll();
    devices.OpenDevicesFromXml(frame, &settings);
    ASSERT_EQ(devices.GetCount(), 2);
    advDevice* first = devices.GetDevice(0);
    std::unique_ptr<wxMenu> two(frame->BuildDeviceMenu());
    // Two devices, a separator and the entry for a new device make 4. Device entries are numbered
    // from 6056 by position, so the second one is 6057.
    ASSERT_EQ(two->GetMenuItemCount(), 4u);
    EXPECT_EQ(two->FindItemByPosition(0)->GetItemLabelText(), "Name1 (v1)");
    EXPECT_EQ(two->FindItemByPosition(0)->GetId(), 6056);
    EXPECT_TRUE(two->FindItemByPosition(0)->IsChecked());
    EXPECT_EQ(two->FindItemByPosition(1)->GetItemLabelText(), "Name2 ()");
    EXPECT_EQ(two->FindItemByPosition(1)->GetId(), 6057);
    EXPECT_TRUE(two->FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(two->FindItemByPosition(3)->GetItemLabelText(), wxString::FromUTF8("Nouveau Périphérique"));

    // Choosing a ticked device removes it: 6057 - 6056 = 1 addresses the second device. The
    // pointer kept in first proves that the right one stayed.
    Command(frame, 6057);
    ASSERT_EQ(devices.GetCount(), 1);
    EXPECT_EQ(devices.GetDevice(0), first);
    // 6070 would be position 14, far past the one device left, so the handler has to check the
    // range before using it.
    Command(frame, 6070); // no such device: nothing
    EXPECT_EQ(devices.GetCount(), 1);
    // Devices are deleted while their script folder still exists; it is a local of this test, and
    // the window itself lives on until TearDown.
    devices.DeleteAll();
    advDevice::SetScriptFolder(wxString());
}

TEST_F(ChronoWindowCommandTest, ClockSyncTakesANewOffsetFromTheNextImpulse)
{
    // Fixes the clock at 10:00:00, which is 36000000 milliseconds since midnight, so that the
    // offsets below can be computed exactly.
    chronoTestClock clock(chronoTestClock::At(10, 0, 0));
    myAuiFrameChrono* frame = Open();
    auto* pane = dynamic_cast<wxWindow*>(frame->GetPanelPassage(-1));
    ASSERT_NE(pane, nullptr);
    // This impulse lies 500 milliseconds after the fixed clock and gives the window its first
    // offset.
    ASSERT_TRUE(chronoAuiFrame::SynchroniseClockOf(pane, 36000500));
    EXPECT_TRUE(frame->IsClockSynchronised());
    Command(frame, myAuiFrameChrono::ID_CLOCK_SYNC);
    // The command itself sets no new offset. It only clears the synchronised state, and the next
    // impulse then supplies the value.
    EXPECT_FALSE(frame->IsClockSynchronised());
    records.sent.clear();
    ASSERT_TRUE(chronoAuiFrame::SynchroniseClockOf(pane, 36002000));
    // 36002000 - 36000000 = 2000, which replaces the first offset instead of being added to it.
    // The records were cleared just before, so the one counted belongs to this impulse.
    EXPECT_EQ(frame->GetClockOffset(), 2000);
    EXPECT_EQ(records.Count("<offset_time>"), 1);
}

TEST_F(ChronoWindowCommandTest, TheBackupProposesItsNameAndNeverWritesTheWindowsCopy)
{
    myAuiFrameChrono* frame = Open();
    const wxString path = folder.File("backup.sav");
    // No file is queued, so the dialog counts as cancelled. The proposed name is still recorded
    // and contains the event's number, 12.
    Command(frame, myAuiFrameChrono::ID_SAVE_RACE);
    ASSERT_EQ(prompt.filesAsked.size(), 1u);
    EXPECT_EQ(prompt.filesAsked[0], "sos12.sav");
    EXPECT_EQ(prompt.entries.back().text, "Fichier SAV");
    EXPECT_EQ(prompt.entries.back().choices[0], "Fichier SAV (*.sav)|*.sav");
    EXPECT_FALSE(wxFileExists(path));
    // Without the application's base (no program here) nothing is written:
    // the window's own copy is never the one saved.
    prompt.files = {path};
    Command(frame, myAuiFrameChrono::ID_SAVE_RACE);
    EXPECT_FALSE(wxFileExists(path));
}

TEST_F(ChronoWindowCommandTest, ExitAsksThenWritesThePaneSizes)
{
    myAuiFrameChrono* frame = Open();
    advConfig* config = advConfig::Get();
    ASSERT_NE(config, nullptr);
    prompt.answers = {wxNO};
    Command(frame, myAuiFrameChrono::ID_EXIT);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Confirmation Sortie du Chronométrage ?"));
    // -7 is the default passed to the read. Getting it back means the key does not exist, so
    // nothing was written when the answer was No.
    EXPECT_EQ(config->ReadInt("/chrono", "height_panel_finish", -7), -7);
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    prompt.answers = {wxYES};
    // The height has to be read now, because closing the window detaches its panes from the
    // manager.
    const int finish = frame->GetManager()->GetPane(chronoAuiFrame::PANE_FINISH).window->GetSize().GetHeight();
    // The confirmed exit destroys the window itself, so TearDown must no longer hold its pointer.
    made.clear();
    Command(frame, myAuiFrameChrono::ID_EXIT);
    EXPECT_EQ(config->ReadInt("/chrono", "height_panel_finish", -7), finish);
    EXPECT_NE(config->ReadInt("/chrono", "width_panel_start", -7), -7);
}

TEST_F(ChronoWindowCommandTest, EveryCloseDeletesTheDevicesAndDetachesThePanes)
{
    myAuiFrameChrono* frame = Open();
    advNotificationServer* bus = frame->GetNotificationServer();
    ASSERT_NE(bus, nullptr);
    ASSERT_TRUE(bus->AddDevice(new advDevice));
    advAuiManager* manager = frame->GetManager();
    ASSERT_TRUE(manager->GetPane(chronoAuiFrame::PANE_FINISH).IsOk());
    ASSERT_TRUE(manager->GetPane(myAuiFrameChrono::PANE_TOOLBAR).IsOk());
    // Closed by its close box or by the program alike: never refused.
    frame->Close(false);
    // Close() has only scheduled the deletion and no events have been pumped since, so the bus and
    // the manager fetched earlier can still be read here.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_EQ(bus->GetDevices().GetCount(), 0);
    // Looking up a pane that the manager no longer holds gives an invalid pane info, so IsOk()
    // turning false shows that it was detached.
    EXPECT_FALSE(manager->GetPane(chronoAuiFrame::PANE_FINISH).IsOk());
    EXPECT_FALSE(manager->GetPane(myAuiFrameChrono::PANE_TOOLBAR).IsOk());
}

TEST_F(ChronoWindowCommandTest, AWindowWithoutBaseAnswersItsDefaults)
{
    myAuiFrameChrono* heat = Heat(chronoRunEngine::MODE_PARALLEL_DIFF);
    AssertCounter asserts;
    EXPECT_EQ(heat->GetCodeActivite(), "");
    EXPECT_EQ(heat->GetNombreDeManche(), 1);
    // One assertion for each of the two calls above, which need a base. The calls below work with
    // defaults: GetPassageTime() hands back the -3 passed to it and ImportPassages() answers
    // false.
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(heat->GetPassageTime(-1, "12", -3), -3);
    EXPECT_FALSE(heat->ImportPassages(12, -1, -1));
    EXPECT_EQ(chronoAuiFrame::GetFirstFrame(), nullptr) << "no application frame list here";
}
} // namespace

namespace
{
TEST_F(ChronoWindowCommandTest, DropDownToolsPopUpBelowTheirPressedTool)
{
    myAuiFrameChrono* frame = Open();
    wxAuiToolBar* bar = frame->GetManager()->GetToolBar(myAuiFrameChrono::PANE_TOOLBAR);
    ASSERT_NE(bar, nullptr);
    for (int id : {myAuiFrameChrono::ID_TOOLS, myAuiFrameChrono::ID_TRAFFIC_LIGHT, myAuiFrameChrono::ID_DEVICE})
    {
        ASSERT_NE(bar->FindTool(id), nullptr) << id;
        // Declared inside the loop so that each tool starts from false and zero; a menu that fails
        // to open cannot pass on the values of the previous one.
        bool pressed = false;
        wxPoint at;
        wxWindow* shownIn = nullptr;
        int first = 0;
        {
            // Stands in for the real popup, which would wait for the user. It notes the window,
            // the place and the first entry, and reads the tool's state at the moment the menu
            // would be open.
            advMenu::PopupShowerHook::Scope shower([&](wxWindow& window, wxMenu& menu, const wxPoint& point) {
                shownIn = &window;
                at = point;
                pressed =
                    (bar->FindTool(id)->GetState() & wxAUI_BUTTON_STATE_PRESSED) != 0 || bar->FindTool(id)->IsSticky();
                first = menu.GetMenuItemCount() ? menu.FindItemByPosition(0)->GetId() : 0;
            });
            Command(frame, id);
        }
        EXPECT_EQ(shownIn, frame) << id;
        EXPECT_TRUE(pressed) << id;
        // The pressed look must last only as long as the menu: it is seen inside the hook and has
        // to be gone once the command has returned.
        EXPECT_FALSE(bar->FindTool(id)->IsSticky()) << id;
        const wxRect rect = bar->GetToolRect(id);
        // The tool's rectangle is in the bar's coordinates, while the menu is placed in the
        // frame's. The bottom left corner is therefore taken to screen coordinates and back into
        // the frame.
        EXPECT_EQ(at, frame->ScreenToClient(bar->ClientToScreen(wxPoint(rect.GetLeft(), rect.GetBottom())))) << id;
        EXPECT_NE(first, 0) << id;
    }
}

TEST_F(ChronoWindowCommandTest, TheCalculatorAndTheManualTimeOpenModallyOverTheWindow)
{
    myAuiFrameChrono* frame = Open();
    wxWindow* calculatorParent = nullptr;
    wxString manualTitle;
    {
        // Each modal dialog is met by the next function of the list, so the order has to match the
        // two commands below. The script must exist before they are sent, since a command returns
        // only after its dialog has closed.
        testModalScript script({[&](wxDialog* d) {
            EXPECT_NE(dynamic_cast<advDialogCalculator*>(d), nullptr);
            calculatorParent = d->GetParent();
            d->EndModal(wxID_CANCEL);
                                },
                                [&](wxDialog* d) {
            auto* dialog = dynamic_cast<dialogConcurrentTempsManuel*>(d);
            ASSERT_NE(dialog, nullptr);
            manualTitle = d->GetTitle();
            EXPECT_EQ(dialog->GetParent(), frame);
            testSendCommand(d, 5101);
        }});
        Command(frame, myAuiFrameChrono::ID_CALCULATOR);
        Command(frame, myAuiFrameChrono::ID_MANUAL_TIME);
        // Makes sure that both dialogs really opened; without it the checks inside the functions
        // could be skipped unnoticed.
        EXPECT_EQ(script.entered, 2);
    }
    EXPECT_EQ(calculatorParent, frame);
    EXPECT_EQ(manualTitle, "Modification Temps");
}

TEST_F(ChronoWindowCommandTest, CompetitorsNeedTheApplicationsBase)
{
    myAuiFrameChrono* frame = Open();
    // A destroyed top-level window stays in wxTopLevelWindows until events are pumped, so those
    // scheduled for deletion are not counted as left open.
    const auto competitorWindows = [] {
        int n = 0;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<myAuiFrameConcurrent*>(window) && !wxTheApp->IsScheduledForDestruction(window))
                ++n;
        return n;
    };
    // No program here, so no application base: no empty window is left.
    AssertCounter asserts;
    Command(frame, myAuiFrameChrono::ID_COMPETITORS);
    EXPECT_EQ(competitorWindows(), 0);
    EXPECT_GE(asserts.Count(), 1);
}

TEST_F(ChronoWindowCommandTest, ANewDeviceReopensEveryDeviceFromTheSettings)
{
    myAuiFrameChrono* frame = Open();
    TempFolder scripts;
    advDevice::SetScriptFolder(scripts.path + "/");
    advDevice::HostMakerHook::Scope noMaker(nullptr);
    luaDevice::Install();
    scripts.Write("one.lua", "device.GetInformation = function() return {class = 'chrono', name = 'One'} end\n");
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main><devices><device interface='one.lua'/></devices></main>"));
    TestAppServices services;
    // Makes the local document the application's settings for this test. The command reads its
    // devices from there, so the document has to live as long as it is in use.
    services.settings = &settings;
    advDeviceContainer& devices = frame->GetNotificationServer()->GetDevices();
    devices.DeleteAll();
    // Two devices before; the dialog answered either way, the one of the
    // settings after.
    ASSERT_TRUE(frame->GetNotificationServer()->AddDevice(new advDevice));
    ASSERT_TRUE(frame->GetNotificationServer()->AddDevice(new advDevice));
    // Cancel is tried as well as OK because the devices are reopened whatever the dialog answers.
    // The second pass starts from the device that the first one opened.
    for (int answer : {wxID_CANCEL, wxID_OK})
    {
        wxWindow* parent = nullptr;
        {
            testModalScript script({[&](wxDialog* d) {
                EXPECT_NE(dynamic_cast<advDialogDevice*>(d), nullptr);
                parent = d->GetParent();
                d->EndModal(answer);
            }});
            Command(frame, myAuiFrameChrono::ID_NEW_DEVICE);
        }
        EXPECT_EQ(parent, frame);
        ASSERT_EQ(devices.GetCount(), 1) << answer;
        luaTable information;
        // The name comes from the script named in the settings, which tells the reopened device
        // apart from the plain ones added before.
        devices.GetDevice(0)->GetInformation(information);
        EXPECT_EQ(information.GetString("name"), "One");
    }
    devices.DeleteAll();
    advDevice::SetScriptFolder(wxString());
}
} // namespace

// ---------------------------------------------------------------- manual time

namespace
{
class ChronoManualTimeTest : public ChronoWindowCommandTest
{
protected:
    void TearDown() override
    {
        // Deleted as a modal dialog is, before its window and the scripts' states.
        dialogs.clear();
        ChronoWindowCommandTest::TearDown();
    }
    // The fixture keeps ownership and the returned pointer stays valid until TearDown. The dialog
    // works on the window's ranking table, so the window must already have one.
    dialogConcurrentTempsManuel* Dialog(myAuiFrameChrono* frame)
    {
        dialogs.push_back(std::make_unique<dialogConcurrentTempsManuel>(
            advContext().SetParent(frame).SetSqlTable(frame->GetRankingTable())));
        return dialogs.back().get();
    }
    // Loads the competitor explicitly after setting the text, so the tests do not depend on the
    // field's own events.
    static void Type(dialogConcurrentTempsManuel* dialog, const wxString& bib)
    {
        dialog->SetText("dossard", bib);
        dialog->LoadConcurrent();
    }
    // Tool 5100 saves the entry. A dialog without its bar counts as not able to save.
    static bool SaveEnabled(dialogConcurrentTempsManuel* dialog)
    {
        auto* bar = dialog->GetTemplateObject<advToolBar>("tb");
        return bar && bar->GetToolEnabled(5100);
    }

    std::vector<std::unique_ptr<dialogConcurrentTempsManuel>> dialogs;
};

TEST_F(ChronoManualTimeTest, TheRunGridHasARowPerRunAndTheTotal)
{
    myAuiFrameChrono* two = Open();
    dialogConcurrentTempsManuel* dialog = Dialog(two);
    EXPECT_EQ(dialog->GetTitle(), "Modification Temps");
    sqlTable* runs = dialog->GetRunTable();
    // Two runs and the total make 3 rows. The window of event 14 below has a single run, so there
    // is no total row and only one row remains.
    ASSERT_EQ(runs->GetNbRows(), 3);
    EXPECT_EQ(runs->GetCellByName("Manche", 0), wxString::FromUTF8("Manche n°1"));
    EXPECT_EQ(runs->GetCellByName("Manche", 1), wxString::FromUTF8("Manche n°2"));
    EXPECT_EQ(runs->GetCellByName("Manche", 2), "Total");
    EXPECT_GE(runs->GetIndexColumn("Tps_inter1"), 0);
    EXPECT_EQ(dialog->GetStatusTable()->GetNbRows(), 4);
    EXPECT_FALSE(SaveEnabled(dialog));

    myAuiFrameChrono* one = Standard(chronoAuiFrame::MODE_STD, 14);
    dialogConcurrentTempsManuel* single = Dialog(one);
    ASSERT_EQ(single->GetRunTable()->GetNbRows(), 1);
    EXPECT_EQ(single->GetRunTable()->GetCellByName("Manche", 0), wxString::FromUTF8("Manche n°1"));
    EXPECT_LT(single->GetRunTable()->GetIndexColumn("Tps_inter1"), 0);
}

// The run grid as the timekeeper reads it: every column label whole, the
// last column out to the grid's edge, the runs kept in their order.
TEST_F(ChronoManualTimeTest, TheRunGridShowsItsLabelsWholeAndKeepsTheRunsInOrder)
{
    myAuiFrameChrono* frame = Open();
    dialogConcurrentTempsManuel* dialog = Dialog(frame);
    auto* grid = dialog->GetTemplateObject<advGrid>("grid");
    ASSERT_NE(grid, nullptr);
    dialog->Show();
    // The grid gets its real size only after the dialog is shown and events have run; measuring
    // sooner would compare against a size that is not final.
    ASSERT_TRUE(PumpUntil([&] { return grid->GetGridWindow()->GetClientSize().x > 100; }, 5));
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2);
    // A click on a label sorts nothing.
    EXPECT_FALSE(grid->SortColumn(1));
    EXPECT_EQ(dialog->GetRunTable()->GetCellByName("Manche", 0), wxString::FromUTF8("Manche n°1"));
    wxClientDC dc(grid);
    dc.SetFont(grid->GetLabelFont());
    int right = 0;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
    {
        EXPECT_GE(grid->GetColSize(c), dc.GetTextExtent(grid->GetColLabelValue(c)).x) << grid->GetColLabelValue(c);
        right += grid->GetColSize(c);
    }
    // The column widths together must at least fill the visible width, otherwise an empty strip
    // would remain beside the last column.
    EXPECT_GE(right, grid->GetGridWindow()->GetClientSize().x);
    dialog->Hide();
}

TEST_F(ChronoManualTimeTest, ADisqualificationIsSavedWithTheGatesAndThePreviousTime)
{
    myAuiFrameChrono* frame = Open();
    dialogConcurrentTempsManuel* dialog = Dialog(frame);
    Type(dialog, "11");
    EXPECT_TRUE(SaveEnabled(dialog));
    EXPECT_TRUE(dialog->GetText("identite").StartsWith("11 - ")) << dialog->GetText("identite");
    EXPECT_FALSE(dialog->GetText("tps").empty());

    // A time that does not read: refused, the dialog as typed.
    dialog->SetText("tps", "abc");
    EXPECT_FALSE(dialog->SaveConcurrent());
    EXPECT_EQ(dialog->GetText("tps"), "abc");
    EXPECT_FALSE(dialog->GetText("msg").StartsWith("Enregistrement Ok"));

    dialog->SetText("tps", "dsq");
    // The quote would end a text literal in SQL put together by plain concatenation. The text has
    // to come back from the database exactly as typed, and the later reads show that the tables
    // are still usable.
    const wxString gates = "4' ; Drop Table Resultat; --";
    dialog->SetText("porte", gates);
    ASSERT_TRUE(dialog->SaveConcurrent()) << dialog->GetText("msg");
    EXPECT_TRUE(dialog->GetText("msg").StartsWith("Enregistrement Ok : 11 - ")) << dialog->GetText("msg");
    // A pattern with one place for the column name, filled in by Format() for each value read
    // below.
    const wxString stored = "Select %s From Resultat_Manche Where Code_evenement = 12 And Code_manche = 1 And "
                            "Code_coureur = 'A1'";
    EXPECT_EQ(engine->SelectString(wxString::Format(stored, "Dsq")), gates);
    EXPECT_EQ(engine->SelectString(wxString::Format(stored, "Modif_manuel")), "X");
    // The time held before the disqualification is kept in milliseconds: 61000 is 1:01.000.
    EXPECT_EQ(engine->SelectInt(wxString::Format(stored, "Reserve"), -1), 61000);
    // The time before the disqualification is offered next time.
    Type(dialog, "11");
    // The fourth status row, index 3, is the place where that kept time is offered once the
    // competitor is loaded again.
    EXPECT_FALSE(dialog->GetStatusTable()->GetCellByName("Code", 3).empty());

    // An unknown bib: nothing to save.
    Type(dialog, "999");
    EXPECT_TRUE(dialog->GetText("identite").empty());
    EXPECT_FALSE(dialog->SaveConcurrent());
    Type(dialog, "");
    EXPECT_FALSE(SaveEnabled(dialog));
}

// A time field left for another window of the dialog.
void LeaveField(dialogConcurrentTempsManuel* dialog, const wxString& name)
{
    auto* field = dialog->GetTemplateObject<advTextCtrlButton>(name);
    ASSERT_NE(field, nullptr) << name;
    wxFocusEvent left(wxEVT_KILL_FOCUS, field->GetTextCtrl()->GetId());
    left.SetEventObject(field->GetTextCtrl());
    left.SetWindow(dialog->GetTemplateObject<wxWindow>("porte"));
    field->GetTextCtrl()->GetEventHandler()->ProcessEvent(left);
}

// Presses a field's list button.
void PressList(dialogConcurrentTempsManuel* dialog, const wxString& name)
{
    auto* field = dialog->GetTemplateObject<advTextCtrlButton>(name);
    ASSERT_NE(field, nullptr) << name;
    wxCommandEvent event(wxEVT_BUTTON, field->GetButton()->GetId());
    event.SetEventObject(field->GetButton());
    field->GetButton()->GetEventHandler()->ProcessEvent(event);
}

TEST_F(ChronoManualTimeTest, TheIntermediateFieldsFollowTheRunAndShowTimesAsTheyRead)
{
    myAuiFrameChrono* frame = Open();
    ASSERT_EQ(frame->GetNbInter(), 1);
    dialogConcurrentTempsManuel* dialog = Dialog(frame);
    EXPECT_NE(dialog->GetTemplateObject<advTextCtrlButton>("inter1"), nullptr);
    // The window has one intermediate, so the dialog builds "inter1" and nothing after it.
    EXPECT_EQ(dialog->GetTemplateObject<wxWindow>("inter2"), nullptr);
    // Without a competitor the time fields are greyed.
    EXPECT_FALSE(dialog->GetTemplateObject<wxWindow>("inter1")->IsEnabled());
    Type(dialog, "11");
    EXPECT_TRUE(dialog->GetTemplateObject<wxWindow>("inter1")->IsEnabled());

    // Left fields show their text as it reads; a text that does not read stays.
    const wxString pattern = frame->GetRankingTable()->GetColumnFormatByName("Tps1");
    struct Case
    {
        const char* field;
        const char* typed;
    };
    for (const Case& c :
         {Case{"tps", "1:02.350"}, Case{"inter1", "30.5"}, Case{"tps", "dsq"}, Case{"tps", "abc"}, Case{"inter1", ""}})
    {
        dialog->SetText(c.field, c.typed);
        LeaveField(dialog, c.field);
        int32_t ms = 0;
        const bool reads = chronoManualTime::ParseRunTime(c.typed, pattern, ms);
        // The expected text is worked out with the program's own parser: what it can read is shown
        // in the standard form of sqlChrono, and what it cannot read has to stay as typed.
        EXPECT_EQ(dialog->GetText(c.field), reads ? sqlChrono(ms).Format() : wxString(c.typed)) << c.typed;
    }

    // Saved: the intermediate goes through the engine.
    dialog->SetText("tps", "1:02.35");
    dialog->SetText("inter1", "30.5");
    ASSERT_TRUE(dialog->SaveConcurrent()) << dialog->GetText("msg");
    sqlTable* ranking = frame->GetRankingTable();
    // The typed 30.5 seconds reach the ranking table as 30500 milliseconds, in the column of run 1
    // and intermediate 1 on the row of bib 11.
    EXPECT_EQ(ranking->GetRowCellIntByName(frame->GetRun().GetEngine().FindBibRow("11"), "Tps1_inter1", -1), 30500);
    Type(dialog, "11");
    EXPECT_FALSE(dialog->GetText("inter1").empty());
    // An intermediate that does not read: refused, nothing saved.
    dialog->SetText("inter1", "x1");
    EXPECT_FALSE(dialog->SaveConcurrent());
    // The message has to name the field at fault, since the dialog may hold several times.
    EXPECT_TRUE(dialog->GetText("msg").Contains("Inter 1")) << dialog->GetText("msg");
}

TEST_F(ChronoManualTimeTest, TheBibAndStatusListsFillTheirFields)
{
    myAuiFrameChrono* frame = Open();
    dialogConcurrentTempsManuel* dialog = Dialog(frame);
    sqlTable* ranking = frame->GetRankingTable();
    // The competitor list shows the ranking rows in the same order, so this index can be used to
    // select the same row in its grid.
    const int row11 = ranking->GetIndexRowByName("Dossard", "11");
    ASSERT_GE(row11, 0);
    wxString title;
    {
        testModalScript script({[&](wxDialog* d) {
            auto* list = dynamic_cast<advDialogGridSelection*>(d);
            ASSERT_NE(list, nullptr);
            title = d->GetTitle();
            // Clears whatever the dialog selected on opening, so that the row chosen next is the
            // only one when OK is sent.
            list->GetGrid()->ClearSelection();
            list->GetGrid()->SelectRowOnce(row11, true, false);
            testSendCommand(d, wxID_OK);
        }});
        PressList(dialog, "dossard");
    }
    EXPECT_EQ(title, "Selection Concurrent");
    EXPECT_EQ(dialog->GetText("dossard"), "11");
    EXPECT_TRUE(dialog->GetText("identite").StartsWith("11 - ")) << dialog->GetText("identite");

    // The statuses: Abs, Abd, Dsq and the time before a disqualification.
    {
        testModalScript script({[&](wxDialog* d) {
            auto* list = dynamic_cast<advDialogGridSelection*>(d);
            ASSERT_NE(list, nullptr);
            title = d->GetTitle();
            // Every code and label reads whole.
            advGrid* grid = list->GetGrid();
            wxClientDC dc(grid);
            dc.SetFont(grid->GetDefaultCellFont());
            for (int r = 0; r < grid->GetNumberRows(); ++r)
                for (int c = 0; c < grid->GetNumberCols(); ++c)
                    EXPECT_GE(grid->GetColSize(c), dc.GetTextExtent(grid->GetCellValue(r, c)).x)
                        << grid->GetCellValue(r, c);
            list->GetGrid()->ClearSelection();
            // Index 2 is the third status, the disqualification, whose code then appears in the
            // time field.
            list->GetGrid()->SelectRowOnce(2, true, false);
            testSendCommand(d, wxID_OK);
        }});
        PressList(dialog, "tps");
    }
    EXPECT_EQ(title, "Selection Etat Chrono.");
    EXPECT_EQ(dialog->GetText("tps"), "Dsq");
    // Cancelled: the field keeps its text.
    {
        testModalScript script({[](wxDialog* d) { d->EndModal(wxID_CANCEL); }});
        PressList(dialog, "inter1");
    }
    EXPECT_EQ(dialog->GetText("tps"), "Dsq");

    // A bib typed without text event is loaded once the field is left.
    auto* bib = dialog->GetTemplateObject<advTextCtrlButton>("dossard");
    // ChangeValue() sends no text event, unlike SetValue(), so the old competitor is still shown
    // until the field loses the focus. Bib 999 does not exist, and loading it empties the
    // identity.
    bib->GetTextCtrl()->ChangeValue("999");
    EXPECT_TRUE(dialog->GetText("identite").StartsWith("11 - "));
    LeaveField(dialog, "dossard");
    EXPECT_TRUE(dialog->GetText("identite").empty());
}
} // namespace
