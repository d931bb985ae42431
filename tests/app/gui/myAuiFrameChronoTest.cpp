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
#include <wx/menu.h>

#include "../../timing/gui/chronoTimingTestSupport.h"
#include "advApp.h"
#include "advAuiManager.h"
#include "advContext.h"
#include "advNotificationServer.h"
#include "advXmlDocument.h"
#include "chronoBannerClock.h"
#include "chronoNotify.h"
#include "chronoPanelPassage.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// A duel board with its own base and ranking table of four rows.
class ChronoDuelBoardDouble : public chronoDuelBoard
{
public:
    explicit ChronoDuelBoardDouble(myBase* base) : m_base(base)
    {
        table = std::make_unique<sqlTable>(*base->GetTable("Resultat"), false, true, false, true);
        for (int i = 0; i < 4; ++i)
            table->AddRow();
    }
    myBase* GetBase() override { return m_base; }
    wxString GetTitle() override { return "Duel SL"; }
    sqlTable* CreateRankingDuel(int, int) override { return table.get(); }
    bool SetTimeByBib(int, int, int, int32_t) override { return false; }
    std::unique_ptr<sqlTable> table;

private:
    myBase* m_base;
};

class ChronoWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
        myBase::SetDataFolder(wxGetCwd());
        const wxString path = folder.path + "/base.db";
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        engine = std::make_unique<sqlSQLite>("Base SQLite", false);
        ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
        const char* source = std::getenv("RT_SOURCE_DIR");
        const wxString root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
        ASSERT_TRUE(engine->RunScript(root + "/tests/timing/run/chronoRunWindowFixture.sql"));
        base = std::make_unique<myBase>(engine.get());
    }
    void TearDown() override
    {
        for (wxWindow* w : made)
            if (!wxTheApp->IsScheduledForDestruction(w))
                w->Destroy();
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
    myAuiFrameChrono* Standard(int mode, int event = 12)
    {
        auto* frame = new myAuiFrameChrono(Context(), event, 1, mode, false, true, nullptr, base.get());
        made.push_back(frame);
        frame->Init();
        return frame;
    }
    myAuiFrameChrono* Heat(int mode, int run = 1)
    {
        auto* frame = new myAuiFrameChrono(Context(), -1, run, mode, false, false, nullptr, nullptr);
        made.push_back(frame);
        return frame;
    }
    static std::vector<int> ToolIds(wxAuiToolBar* bar)
    {
        std::vector<int> ids;
        for (size_t i = 0; bar && i < bar->GetToolCount(); ++i)
            if (wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i)))
                if (item->GetKind() == wxITEM_NORMAL)
                    ids.push_back(item->GetId());
        return ids;
    }

    RecordingPaneMaker panes;
    TempFolder folder;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
    std::vector<wxWindow*> made;
};

TEST_F(ChronoWindowTest, TheStandardWindowHasItsBarsPanesAndTitle)
{
    myAuiFrameChrono* frame = Standard(chronoAuiFrame::MODE_STD);
    advAuiManager* manager = frame->GetManager();
    wxAuiToolBar* keyboard = manager->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(ToolIds(keyboard), (std::vector<int>{6015, 6016, 6017, 6018, 6019, 6020, 6023, 6024, 6021, 6022, 6025}));
    wxAuiToolBar* main = manager->GetToolBar(myAuiFrameChrono::PANE_TOOLBAR);
    ASSERT_NE(main, nullptr);
    const std::vector<int> tools = ToolIds(main);
    ASSERT_FALSE(tools.empty());
    EXPECT_EQ(tools.front(), 6013);
    EXPECT_EQ(tools.back(), 6052);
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

    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Chronométrage / Compétition n°12, Manche n°1 / SL du ") +
                                     frame->GetBase()->GetTable("Epreuve")->GetCellByName("Date_epreuve", 0));
    EXPECT_NE(frame->GetPanelPassage(0), nullptr);
    EXPECT_NE(frame->GetPanelPassage(-1), nullptr);
    EXPECT_NE(frame->GetPanelStart(), nullptr);
    EXPECT_EQ(frame->GetNbInter(), 1);

    // The keyboard bar's tool hides it and clears the menu's tick.
    wxCommandEvent hide(wxEVT_MENU, myAuiFrameChrono::ID_HIDE_KEYBOARD);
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
    EXPECT_EQ(frame->GetManager()->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD), nullptr);
    ASSERT_NE(frame->GetMenuBar()->FindItem(6054), nullptr);
    EXPECT_TRUE(frame->GetMenuBar()->FindItem(6054)->IsChecked());
}

TEST_F(ChronoWindowTest, SidePanesComeFromTheirMakerForTheRightRaces)
{
    std::vector<wxString> asked;
    myAuiFrameChrono::SidePaneMakerHook::Scope maker([&asked](myAuiFrameChrono& frame, const wxString& name) {
        asked.push_back(name);
        return static_cast<wxWindow*>(new wxPanel(&frame));
    });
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
    const bool hadRoot = settings->GetRoot() != nullptr;
    if (!hadRoot)
    {
        ASSERT_TRUE(settings->LoadFromString("<main/>"));
    }
    wxXmlNode* option = settings->GetMainNode("option", true);
    ASSERT_NE(option, nullptr);
    const bool hadTraining = option->HasAttribute("training");
    const wxString training = option->GetAttribute("training", wxString());
    option->DeleteAttribute("training");
    option->AddAttribute("training", "1");
    ASSERT_TRUE(advApp::GetApp()->IsTraining());
    std::vector<wxString> asked;
    {
        myAuiFrameChrono::SidePaneMakerHook::Scope maker([&asked](myAuiFrameChrono& frame, const wxString& name) {
            asked.push_back(name);
            return static_cast<wxWindow*>(new wxPanel(&frame));
        });
        Standard(chronoAuiFrame::MODE_STD, 14);
    }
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
    EXPECT_EQ(dynamic_cast<chronoPassagePane*>(left.window)->GetPassage(), 0);
    EXPECT_EQ(dynamic_cast<RecordingPassagePane*>(left.window)->colours,
              (std::vector<uint32_t>{0x0000FF, 0x0000C8, 0xFFFFFF}));
    const wxAuiPaneInfo& right = manager->GetPane(myAuiFrameChrono::PANE_FINISH_RIGHT);
    ASSERT_TRUE(right.IsOk());
    EXPECT_EQ(dynamic_cast<chronoPassagePane*>(right.window)->GetPassage(), -1);
    EXPECT_EQ(ToolIds(manager->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD)),
              (std::vector<int>{6026, 6028, 6030, 6032, 6027, 6029, 6031, 6033}));
    EXPECT_EQ(diff->GetTitle(), wxString::FromUTF8("Mode Parallèle Standard"));
    EXPECT_EQ(diff->GetNbInter(), 0);

    myAuiFrameChrono* total = Heat(chronoRunEngine::MODE_PARALLEL_TOTAL);
    ASSERT_TRUE(total->SetLayoutParallelMode(chronoRunEngine::MODE_PARALLEL_TOTAL));
    std::vector<int> points;
    for (const char* name : {myAuiFrameChrono::PANE_START_LEFT, myAuiFrameChrono::PANE_START_RIGHT,
                             myAuiFrameChrono::PANE_FINISH_LEFT, myAuiFrameChrono::PANE_FINISH_RIGHT})
    {
        const wxAuiPaneInfo& pane = total->GetManager()->GetPane(name);
        ASSERT_TRUE(pane.IsOk()) << name;
        points.push_back(dynamic_cast<chronoPassagePane*>(pane.window)->GetPassage());
    }
    EXPECT_EQ(points, (std::vector<int>{0, 1, -1, 2}));
    EXPECT_EQ(total->GetNbInter(), 2);
    EXPECT_EQ(ToolIds(total->GetManager()->GetToolBar(myAuiFrameChrono::PANE_KEYBOARD)),
              (std::vector<int>{6026, 6028, 6030, 6027, 6029, 6031}));

    // Another mode from the parallel opener: an assertion and no layout.
    AssertCounter asserts;
    myAuiFrameChrono* other = Heat(9);
    EXPECT_FALSE(other->SetLayoutParallelMode(9));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(other->CountPanelsPassage(), 0);
}

TEST_F(ChronoWindowTest, ABoardAttachedWindowLeavesTheBoardsDataAlone)
{
    base->LoadEvenementData(15, -1, 1);
    ChronoDuelBoardDouble board(base.get());
    {
        auto* frame = Heat(chronoAuiFrame::MODE_DUEL, 100000 + 1 * 1000 + 2);
        frame->AttachDuelBoard(&board);
        frame->SetLayoutTourDuel();
        EXPECT_EQ(frame->GetBase(), base.get());
        EXPECT_EQ(frame->GetRankingTable(), board.table.get());
        EXPECT_TRUE(frame->GetTitle().StartsWith(wxString::FromUTF8("Chronométrage : Duel SL / Tour ")))
            << frame->GetTitle();
        made.clear();
        frame->Destroy();
        PumpUntil([] { return true; }, 1);
    }
    // The board's base and table are still whole (ASan watches the reads).
    EXPECT_EQ(board.table->GetNbRows(), 4);
    EXPECT_NE(base->GetTable("Epreuve"), nullptr);
}

TEST_F(ChronoWindowTest, APanesRequestIsAnsweredThroughTheWindowsBus)
{
    myAuiFrameChrono* frame = Standard(chronoAuiFrame::MODE_STD);
    luaTable request, reply;
    request.SetString("bib", "12");
    EXPECT_GT(frame->GetNotificationServer()->SendNotify(chronoNotify::BIB_LOAD, &request, &reply, false, 0, false), 0);
    EXPECT_EQ(reply.GetString("bib"), "12");
    ASSERT_NE(reply.GetSqlTable("ranking"), nullptr);

    // A "<race_load>" record reaches the window's handler on its bus.
    luaTable race, raceReply;
    EXPECT_GT(frame->GetNotificationServer()->SendNotify(chronoNotify::RACE_LOAD, &race, &raceReply, false, 0, false),
              0);
    EXPECT_EQ(raceReply.GetInt("Nb_manche"), 2);

    // The same key from a live-results client reaches the bus, where the
    // live session answers it; the window writes none of its tables.
    int reached = 0;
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
    chronoPanelPassage::InstallMaker();
    myAuiFrameChrono* frame = Standard(chronoAuiFrame::MODE_STD);
    auto* finish = dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(-1));
    ASSERT_NE(finish, nullptr);
    EXPECT_NE(dynamic_cast<chronoPanelPassage*>(frame->GetPanelPassage(0)), nullptr);
    const wxString count = "Select Count(*) From Resultat_Chrono Where Code_evenement = 12";
    const long before = std::stol(engine->SelectString(count).ToStdString());
    EXPECT_TRUE(finish->AddPassageKeyboard(36012345));
    EXPECT_EQ(std::stol(engine->SelectString(count).ToStdString()), before + 1);
}
