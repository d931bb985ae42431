// The ski-jumping window under Xvfb: the run choice dialog and its
// defaults, the window's panes and bus, the start-order page that follows
// the saves and the run reset, the ranking page and the looks of their cells.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/spinctrl.h>

#include "advAuiManager.h"
#include "advContext.h"
#include "advGrid.h"
#include "advGridRenderer.h"
#include "advNotificationServer.h"
#include "advTools.h"
#include "dialogSautManche.h"
#include "luaTable.h"
#include "myAuiFrameSaut.h"
#include "myBase.h"
#include "myLibraries.h"
#include "mySautRun.h"
#include "panelGridCompetition.h"
#include "panelSautPages.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testRowConditions.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace sautWindowTest
{
// Event 1: ski jumping of two runs, `count` jumpers J<bib>; run 1 jumped by
// all, the higher bib the better (100 + bib, 90.0 + bib metres).
std::vector<wxString> SautWindowEvent(int count)
{
    // The event, the race and its jumping data are inserted even for a count of 0, which gives a
    // valid event without jumpers.
    std::vector<wxString> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values "
        "(1, 'SAUT', 'FIS', '2025', 'Grand Prix')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
        "Code_categorie, Sexe, Nombre_de_manche) Values (1, 1, 'SAUT', 'FIS', '2025', 'HS', 'SEN', 'T', 2)",
        "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste, Point_suppl) Values (1, 1, 'T1', 15)",
    };
    for (int bib = 1; bib <= count; ++bib)
    {
        sql.push_back(
            wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, "
                             "Prenom, Sexe, Categ) Values (1, 'J%d', 1, %d, 'NOM%d', 'P', 'M', 'SEN')",
                             bib, bib, bib));
        // Lengths are stored in tenths of a metre. Bib 3 gets note 103 and length 900 + 30 + 5 =
        // 935, shown as 93.5.
        sql.push_back(wxString::Format("Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, "
                                       "Note_ordre, Longueur) Values (1, 1, 'J%d', %d, 1, %d)",
                                       bib, 100 + bib, 900 + bib * 10 + 5));
    }
    return sql;
}

// A judging page that counts the saves it is asked for.
class RecordingJudgingPage : public wxPanel
{
public:
    // A save request arrives as a menu command with the id wxID_OK. The handler counts it and does
    // not skip it, so it goes no further.
    explicit RecordingJudgingPage(wxWindow* parent) : wxPanel(parent, wxID_ANY)
    {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { ++saves; }, wxID_OK);
    }
    int saves = 0;
};

class SautWindowTest : public ::testing::Test
{
protected:
    // The libraries are installed once, before the first test of the suite, and serve all its
    // tests.
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui"});
    }
    // Each test works on a new SQLite file in its own temporary folder. The data folders are set
    // before the database is created. The base keeps to the engine it is given by pointer, so the
    // engine has to outlive it.
    void SetUp() override
    {
        sqlRankingStatus::Load();
        advTools::SetDataPath(wxGetCwd());
        myBase::SetDataFolder(wxGetCwd());
        const wxString path = folder.File("saut.db");
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        engine = std::make_unique<sqlSQLite>("Base SQLite-" + path, false);
        ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
        base = std::make_unique<myBase>(engine.get());
    }
    // Takes things down in the reverse order of their use: windows, then the base they were built
    // on, then the engine. The data folders are global and are emptied again so that they don't
    // leak into other tests.
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        // Destroy only queues a frame, which wxWidgets deletes when the loop is idle. Without this
        // wait a window could outlive the base it refers to.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        base.reset();
        engine.reset();
        advTools::SetDataPath(wxString());
        myBase::SetDataFolder(wxString());
    }
    // The statement is printed when it fails; the ASSERT then leaves this helper but not the test
    // that called it.
    void Make(int count)
    {
        for (const wxString& sql : SautWindowEvent(count))
            ASSERT_TRUE(engine->Query(sql)) << sql;
    }
    // Opens event 1, so Make has to come first. By default the order is by bib and nobody is cut.
    myAuiFrameSaut* Open(int run, int choice = mySautRun::kOrderBib, int limit = mySautRun::kNoLimit)
    {
        advContext context;
        context.SetLabel(wxString::FromUTF8("Saut à Ski : Notations"));
        frame = new myAuiFrameSaut(context, *base, 1, run, choice, limit);
        frame->SetSize(1200, 800);
        frame->Init();
        frame->Show();
        return frame;
    }
    // The "<bib_next>" bibs the bus carries from now on.
    std::vector<wxString>& RecordBibNext()
    {
        // Needs an open window, since the bus belongs to it. Being bound after Open, the handler
        // misses what was announced while the window loaded. A notification without a payload is
        // kept as "?", so it still shows up in the list compared.
        frame->GetNotificationServer()->BindNotifyHandler("<bib_next>", &announced, nullptr,
                                                          [this](const wxString&, luaTable* payload, luaTable*) {
            announced.push_back(payload ? payload->GetString("bib") : wxString("?"));
            return false;
        });
        return announced;
    }
    // The value comes back as text, which is why the tests compare it with "2" or "0".
    wxString Count(const wxString& sql) { return engine->SelectString(sql, "-"); }

    RecordingPrompt prompt;
    // Members are destroyed in reverse order, so the folder declared here outlasts the engine that
    // has a file open in it.
    TempFolder folder;
    testRowConditions conditions;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
    // Not owned: TearDown destroys it with the other top-level windows.
    myAuiFrameSaut* frame = nullptr;
    std::vector<wxString> announced;
};

// ---------------------------------------------------------------- the dialog

// A layout file holding one "saut_manche_option" panel of the controls given.
wxString SautLayout(TempFolder& folder, const wxString& controls)
{
    // The same file name is used each time, so a second call within a test replaces the first
    // layout. The file is closed when the function returns, before a dialog reads it.
    const wxString path = folder.File("layout.xml");
    wxFFile file(path, "w");
    file.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <panel name=\"saut_manche_option\">\n"
               "    <lua>template.AddColumn(nil, tpl, group, '1', 1)\n"
               "         template.AddRow(nil, tpl, group, '34px', 4)</lua>\n" +
               controls + "  </panel>\n</root>\n");
    return path;
}

TEST_F(SautWindowTest, TheRunDialogOffersTheRunsAndItsDefaults)
{
    {
        // The second argument is the number of runs and becomes the upper limit of the spin
        // control: 1 here, 3 in the next block.
        dialogSautManche dialog(advContext(), 1);
        auto* run = dialog.GetTemplateObject<wxSpinCtrl>("spin_manche");
        ASSERT_TRUE(run);
        EXPECT_EQ(run->GetMax(), 1);
        auto* order = dialog.GetTemplateObject<wxComboBox>("combo_rang");
        ASSERT_TRUE(order);
        EXPECT_EQ(order->GetCount(), 3u);
        // Counts from here on, so it covers the getters alone and not the building of the dialog.
        AssertCounter asserts;
        EXPECT_EQ(dialog.GetManche(), 1);
        EXPECT_EQ(dialog.GetRang(), 0);
        // 999 stands for no limitation.
        EXPECT_EQ(dialog.GetLimitation(), 999);
        EXPECT_EQ(asserts.Count(), 0);
        order->SetSelection(2);
        // The order is the index of the chosen entry, so the third entry gives 2.
        EXPECT_EQ(dialog.GetRang(), 2);
    }
    {
        dialogSautManche dialog(advContext(), 3);
        EXPECT_EQ(dialog.GetTemplateObject<wxSpinCtrl>("spin_manche")->GetMax(), 3);
    }
    {
        // Without the choice: bib order, no assertion.
        const wxString layout = SautLayout(folder, "    <spinctrl name=\"spin_manche\" cell=\"A1\"/>\n"
                                                   "    <spinctrl name=\"spin_limitation\" cell=\"A2\"/>\n");
        // The third argument replaces the standard layout with the file just written. A missing
        // order choice is accepted silently, unlike the missing spins below.
        dialogSautManche dialog(advContext(), 2, layout);
        AssertCounter asserts;
        EXPECT_EQ(dialog.GetRang(), 0);
        EXPECT_EQ(asserts.Count(), 0);
    }
    {
        // Without the spins: run 1 and no limitation, an assertion each.
        const wxString layout = SautLayout(folder, "    <combobox name=\"combo_rang\" cell=\"A1\"/>\n");
        dialogSautManche dialog(advContext(), 2, layout);
        AssertCounter asserts;
        EXPECT_EQ(dialog.GetManche(), 1);
        // The counter adds up: the run makes it 1, the limitation makes it 2.
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_EQ(dialog.GetLimitation(), 999);
        EXPECT_EQ(asserts.Count(), 2);
    }
}

// ---------------------------------------------------------------- the window

TEST_F(SautWindowTest, ThePagesFollowTheWindowsOrderAndItsLimitation)
{
    // Run 1 gives the notes 101 to 106, so bib 6 is the best and bib 1 the weakest.
    Make(6);
    Open(2, mySautRun::kOrderReverseRun1, 4);
    advAuiManager* manager = frame->GetManager();
    for (const char* pane : {"panel_saut_rang_depart", "panel_saut_notation", "panel_saut_classement", "toolbar_saut",
                             "toolbar_saut_banner"})
        EXPECT_TRUE(manager->GetPane(pane).IsOk()) << pane;
    // The event was inserted without a date, so the title stops after "du ".
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Grand Prix : Compétition 1 Manche 2 du "));
    // The owning window can be found from one of its pages.
    EXPECT_EQ(myAuiFrameSaut::FindFrameSaut(frame->GetStartOrderPage()), frame);

    // Limitation 4 of 6: bibs 1 and 2 (the weakest in run 1) are gone; the
    // start order runs from the weakest kept to the best.
    panelSautRangDepart* order = frame->GetStartOrderPage();
    ASSERT_TRUE(order->GetPageTable());
    std::vector<wxString> bibs;
    for (int r = 0; r < order->GetPageTable()->GetNbRows(); ++r)
        bibs.push_back(order->GetPageTable()->GetCellByName("Dossard", r));
    EXPECT_EQ(bibs, (std::vector<wxString>{"3", "4", "5", "6"}));
    ASSERT_TRUE(frame->GetRankingPage()->GetPageTable());
    // The limitation applies to the ranking page as well as to the start order.
    EXPECT_EQ(frame->GetRankingPage()->GetPageTable()->GetNbRows(), 4);
    EXPECT_EQ(order->GetGrid()->GetNumberRows(), 4);
}

TEST_F(SautWindowTest, ASaveMovesTheStartOrderOnAndTheLastRowIsAnnouncedAgain)
{
    Make(3);
    Open(1);
    RecordBibNext();
    panelSautRangDepart* order = frame->GetStartOrderPage();
    advNotificationServer* bus = frame->GetNotificationServer();
    // Sends what a judging page would after a save. The checks follow without running the event
    // loop, so they count on the handlers having finished when SendNotify returns.
    const auto save = [bus](const char* bib) {
        luaTable payload;
        payload.SetString("bib", bib);
        payload.SetString("code_coureur", wxString("J") + bib);
        bus->SendNotify("<bib_save>", &payload, nullptr, false);
    };
    // The selection begins on row 0. Saving bib 1 moves it to row 1 and announces bib 2.
    save("1");
    EXPECT_EQ(order->GetCurrentRow(), 1);
    save("2");
    save("3");
    save("3");
    // Three rows end at index 2. Saving bib 2 announces 3; each of the two saves of bib 3 finds no
    // further row, stays there and announces 3 again, which gives 2, 3, 3, 3.
    EXPECT_EQ(order->GetCurrentRow(), 2);
    EXPECT_EQ(announced, (std::vector<wxString>{"2", "3", "3", "3"}));
    // Selecting a row announces its bib.
    announced.clear();
    // Moving the grid cursor fires wxWidgets' cell selection event, the same path as a click by
    // the user.
    order->GetGrid()->SetGridCursor(0, 1);
    EXPECT_EQ(announced, (std::vector<wxString>{"1"}));
    // The window itself follows the announcements and keeps the last bib.
    EXPECT_EQ(frame->GetBib(), "1");
}

TEST_F(SautWindowTest, AResetAskedAndConfirmedReloadsThePagesInTheWindowsOrder)
{
    Make(4);
    // Two jumps of run 2 give the reset something to delete. They are inserted before Open so that
    // the pages load them.
    ASSERT_TRUE(engine->Query("Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, "
                              "Note_ordre) Values (1, 2, 'J1', 90, 1), (1, 2, 'J4', 95, 1)"));
    Open(2, mySautRun::kOrderReverseRun1);
    RecordBibNext();
    prompt.answers = {wxNO};
    EXPECT_FALSE(frame->ResetRun());
    EXPECT_EQ(Count("Select Count(*) From Resultat_Saut Where Code_manche = 2"), "2");
    // A refusal neither deletes rows nor reloads the pages, as a reload would announce the first
    // row.
    EXPECT_TRUE(announced.empty());

    prompt.answers = {wxYES};
    EXPECT_TRUE(frame->ResetRun());
    EXPECT_EQ(Count("Select Count(*) From Resultat_Saut Where Code_manche = 2"), "0");
    // The reset is confined to the window's run; the four jumps of run 1, on which the order
    // depends, remain.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Saut Where Code_manche = 1"), "4");
    // Run 2 in the reverse of run 1 ("Note1 Asc, Dossard Desc" when run 1
    // is all jumped), the first row announced.
    panelSautRangDepart* order = frame->GetStartOrderPage();
    std::vector<wxString> bibs;
    for (int r = 0; r < order->GetPageTable()->GetNbRows(); ++r)
        bibs.push_back(order->GetPageTable()->GetCellByName("Dossard", r));
    // The notes of run 1 are 101 to 104, so the weakest, bib 1, starts.
    EXPECT_EQ(bibs, (std::vector<wxString>{"1", "2", "3", "4"}));
    EXPECT_EQ(order->GetCurrentRow(), 0);
    // Exactly one announcement: the reload selects the first row once.
    EXPECT_EQ(announced, (std::vector<wxString>{"1"}));
    // The ranking page is reloaded too, so the deleted notes of run 2 no longer show.
    EXPECT_EQ(frame->GetRankingPage()->GetPageTable()->GetCellByName("Note2", 0), "");
}

TEST_F(SautWindowTest, AnEmptyStartOrderAnnouncesNothing)
{
    // The event exists but has no jumpers. A confirmed reset still succeeds, and neither it nor a
    // save for an unknown bib may look for a row to select.
    Make(0);
    Open(2);
    RecordBibNext();
    prompt.answers = {wxYES};
    EXPECT_TRUE(frame->ResetRun());
    luaTable payload;
    payload.SetString("bib", "1");
    frame->GetNotificationServer()->SendNotify("<bib_save>", &payload, nullptr, false);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(frame->GetStartOrderPage()->GetPageTable()->GetNbRows(), 0);
}

TEST_F(SautWindowTest, DistancesInMetresAndTheRanksMarked)
{
    Make(3);
    // Replaces the generated lengths of J3 and J2 (935 and 925) so that one value has three digits
    // before the decimal and the other two: 1255 becomes "125.5" and 955 becomes "95.5".
    ASSERT_TRUE(engine->Query("Update Resultat_Saut Set Longueur = 1255 Where Code_coureur = 'J3'"));
    ASSERT_TRUE(engine->Query("Update Resultat_Saut Set Longueur = 955 Where Code_coureur = 'J2'"));
    Open(2);
    panelSautClassement* ranking = frame->GetRankingPage();
    advGrid* grid = ranking->GetGrid();
    ASSERT_TRUE(grid && ranking->GetPageTable());
    const sqlTable* table = ranking->GetPageTable();
    // Finds a column by name so that the test does not depend on the column order; -1 means there
    // is none.
    const auto column = [grid](const wxString& name) {
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            if (grid->GetColName(c) == name)
                return c;
        return -1;
    };
    const int length = column("Longueur1");
    ASSERT_GE(length, 0);
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        const wxString code = table->GetCellByName("Code_coureur", r);
        // Gets the cell's text and font as they would be drawn, since the table itself still holds
        // the raw tenths.
        advGridCellContext* cell = SendCellContext(grid, r, length, nullptr, false);
        ASSERT_TRUE(cell);
        if (code == "J3")
        {
            EXPECT_EQ(cell->text, "125.5");
        }
        if (code == "J2")
        {
            EXPECT_EQ(cell->text, "95.5");
        }
    }
    // A font's size whether it is given in points or in pixels.
    const auto size = [](const wxFont& font) {
        return std::max<double>(font.GetFractionalPointSize(), font.GetPixelSize().GetHeight());
    };
    const wxFont plain = grid->GetDefaultCellFont();
    // The default font must be lighter than bold, otherwise the weight checks below would prove
    // nothing.
    EXPECT_LT(plain.GetWeight(), wxFONTWEIGHT_BOLD);
    advGridCellContext* rank = SendCellContext(grid, 0, column("Clt"), nullptr, false);
    ASSERT_TRUE(rank);
    EXPECT_GE(rank->font.GetWeight(), wxFONTWEIGHT_BOLD);
    // The rank is both bold and larger than the plain cells; the points below are bold at the
    // plain size.
    EXPECT_GT(size(rank->font), size(plain));
    advGridCellContext* points = SendCellContext(grid, 0, column("PtsClt"), nullptr, false);
    ASSERT_TRUE(points);
    EXPECT_GE(points->font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(size(points->font), size(plain));
}

TEST_F(SautWindowTest, ASaveWithAFilterRestrictsTheRankingPage)
{
    Make(5);
    Open(1);
    luaTable payload;
    // No jumper wears bib 0, so what changes on the ranking page comes from the filter.
    payload.SetString("bib", "0");
    // The filter is a piece of Lua evaluated on each row; of bibs 1 to 5 it keeps 1 and 2.
    payload.SetString("filter", "return Dossard <= 2");
    frame->GetNotificationServer()->SendNotify("<bib_save>", &payload, nullptr, false);
    EXPECT_EQ(frame->GetRankingPage()->GetPageTable()->GetNbRows(), 2);
    // The filter narrows what the page shows; the window's own ranking still holds all five.
    EXPECT_EQ(frame->GetRanking()->GetNbRows(), 5);
}

TEST_F(SautWindowTest, F2AsksTheJudgingPageToSave)
{
    Make(2);
    RecordingJudgingPage* judging = nullptr;
    // The maker has to be in place before Open, because the window asks it for the page while
    // opening. The page is a child of the window and is deleted with it; the local pointer only
    // looks at it.
    myAuiFrameSaut::JudgingPageHook::Scope maker([&judging](myAuiFrameSaut& window) {
        judging = new RecordingJudgingPage(&window);
        return judging;
    });
    Open(1);
    ASSERT_TRUE(judging);
    EXPECT_TRUE(frame->ProcessKey(WXK_F2, false));
    EXPECT_FALSE(frame->ProcessKey(WXK_F2, true));
    EXPECT_FALSE(frame->ProcessKey(WXK_F3, false));
    // One save for three keys: F2 with the flag set and F3 are both refused and never reach the
    // page.
    EXPECT_EQ(judging->saves, 1);
}

TEST_F(SautWindowTest, TheListOpensTheWindowThroughItsMaker)
{
    using Hook = panelGridCompetition::WindowMakerHook;
    // The hook is shared beyond this test, so the earlier maker is kept here and put back at the
    // end.
    const panelGridCompetition::WindowMaker previous = Hook::Get(myTimingLaunch::kMakerJumping);
    myAuiFrameSaut::Install();
    // Install is expected to register a maker under the jumping key; no window is opened here.
    EXPECT_TRUE(static_cast<bool>(Hook::Get(myTimingLaunch::kMakerJumping)));
    Hook::Set(myTimingLaunch::kMakerJumping, previous);
}
} // namespace sautWindowTest
