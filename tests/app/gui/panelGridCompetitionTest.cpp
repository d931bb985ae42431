// Starting the timing from the competitions list on Xvfb, over a SQLite
// competition database opened as the program's local database: the run
// dialog then the timing window on the run chosen, a cancelled dialog, the
// bib checks that open nothing, the discipline windows through their makers
// (told when none is registered), the challenge-combined selection pane and
// the competitor window with the relay competitors through the plug-in.
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include "../../timing/gui/chronoTimingTestSupport.h"
#include "advApp.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advDialogChoiceRun.h"
#include "advTools.h"
#include "dialogParamKVB.h"
#include "luaRowCondition.h"
#include "myApp.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "panelGridCompetition.h"
#include "sqlEngine.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// Drives the competitions list over a real SQLite file, with prompts, panes and dialogs recorded
// or scripted instead of shown to a user. SetUp fills the file through an engine of its own, opens
// it as the program's local database and loads the list in a shown frame. A test then selects a
// competition, calls a list method or sends a command, and compares the prompts, windows and rows.
// Rows changed through Run bypass the list, so a test calls Reload where the list itself must show
// them.
class CompetitionLaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
        // The data path is static, hence shared by the whole process: it is kept here so that
        // TearDown can put it back for the tests that follow.
        m_previousData = advTools::GetDataPath();
        advTools::SetDataPath(folder.path);
        myBase::SetDataFolder(wxGetCwd());
        const wxString path = folder.path + "/base.db";
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        {
            // The engine lives only inside this block, so its connection has ended before the
            // context opens the same file below.
            sqlSQLite engine("Base SQLite", false);
            ASSERT_TRUE(engine.Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
            const char* source = std::getenv("RT_SOURCE_DIR");
            // Without RT_SOURCE_DIR the source root is taken as the parent of the working folder:
            // run from /src/build, the script is sought under /src/build/../tests/timing/run.
            const wxString root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
            ASSERT_TRUE(engine.RunScript(root + "/tests/timing/run/chronoRunWindowFixture.sql"));
        }
        profile.AddAttribute("db", path);
        ASSERT_NE(myApp::GetContext(), nullptr);
        // A fatal failure in SetUp skips the test body but TearDown still runs, with frame and
        // list possibly null. That is why TearDown goes through the top-level windows and uses
        // neither pointer.
        ASSERT_TRUE(myApp::GetContext()->OpenSQLite(&profile));
        frame = new advAuiFrame(advContext().SetLabel("Liste").SetSize(wxSize(1000, 700)));
        list = new panelGridCompetition(advContext().SetParent(frame), -1);
        frame->GetManager()->AddPane(list, wxAuiPaneInfo().Name("panel_grid_competitition_1").CentrePane());
        frame->GetManager()->Update();
        frame->Show();
        list->LoadNode(&node, true, 1);
    }
    void TearDown() override
    {
        advApp* app = advApp::GetApp();
        // wxWidgets puts off the deletion of a top-level window to idle time, so its list can be
        // walked while the windows are being destroyed.
        for (wxWindow* window : wxTopLevelWindows)
        {
            // A frame held by the application is taken out of its list first, or the application
            // would keep a pointer to a window about to be deleted.
            if (auto* made = dynamic_cast<advAppFrame*>(window); made && app)
                app->RemoveFrame(made);
            window->Destroy();
        }
        // Pumping events lets the pending deletions happen. The local database closes only after
        // that, because the list panel works on it while it exists.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        myApp::GetContext()->CloseLocal();
        myBase::SetDataFolder(wxString());
        advTools::SetDataPath(m_previousData);
    }
    bool Run(const wxString& sql) { return myApp::GetContext()->GetEngine()->Query(sql); }
    // Selects the competition of the code (all its races) in the list.
    void Select(int code)
    {
        const sqlTable* shown = list->GetGrid()->GetTable();
        ASSERT_NE(shown, nullptr);
        // Looks up one row of the competition; a negative index means that the code is not in the
        // list. ASSERT returns from Select only, so the calling test goes on after a failure here.
        const int row = shown->GetIndexRowByName("Evenement.Code", wxString::Format("%d", code));
        ASSERT_GE(row, 0) << code;
        list->GetGrid()->ClearSelection();
        // False replaces the selection instead of adding to it. One row is enough: for competition
        // 12 the first test then finds both of its races selected. The cursor is set separately
        // because wxGrid does not move it when a row is selected.
        list->GetGrid()->SelectRow(row, false);
        list->GetGrid()->SetGridCursor(row, 0);
    }
    static std::vector<myAuiFrameChrono*> TimingWindows()
    {
        std::vector<myAuiFrameChrono*> found;
        // A window already being deleted is left out, so the result counts the timing windows that
        // stay open.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* timing = dynamic_cast<myAuiFrameChrono*>(window); timing && !timing->IsBeingDeleted())
                found.push_back(timing);
        return found;
    }

    // These members last until the fixture is destroyed, after TearDown, so the recorders are
    // still there while the windows close and the folder object outlives the database connection.
    RecordingPaneMaker panes;
    RecordingPrompt prompt;
    TempFolder folder;
    wxXmlNode profile{wxXML_ELEMENT_NODE, "sqlite"};
    wxXmlNode node{wxXML_ELEMENT_NODE, "node"};
    // Plain pointers, never deleted here: wxWidgets owns the windows. TearDown destroys the frame,
    // and the list goes with it as its child.
    advAuiFrame* frame = nullptr;
    panelGridCompetition* list = nullptr;

private:
    wxString m_previousData;
};

// Records the launches a maker gets.
struct RecordedLaunches
{
    panelGridCompetition::WindowMaker Maker()
    {
        // The function captures this, so the RecordedLaunches must outlive the hook that holds it.
        // The tests declare it before the Scope, which is therefore destroyed first.
        return [this](panelGridCompetition&, const myTimingLaunch::Choice& choice) {
            launches.push_back(choice);
            return true;
        };
    }
    std::vector<myTimingLaunch::Choice> launches;
};
} // namespace

TEST_F(CompetitionLaunchTest, TheRunDialogThenTheTimingWindowOnTheRunChosen)
{
    Select(12);
    EXPECT_EQ(list->GetGrid()->GetSelectedRowArray().size(), 2u); // both races of the competition
    // StartTiming stays inside the modal dialog until it is answered, so the script has to be in
    // place before the call.
    testModalScript script({[](wxDialog* dialog) {
        auto* run = dynamic_cast<advDialogChoiceRun*>(dialog);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->GetRunControl()->GetMax(), 2);
        // The choices made here are traced to the window: run 2 comes back as GetCodeManche() 2,
        // and the unticked base time box as MODE_NET_TIME.
        run->GetRunControl()->SetValue(2);
        run->GetBaseTimeBox()->SetValue(false);
        testSendCommand(dialog, wxID_OK);
    }});
    ASSERT_TRUE(list->StartTiming());
    EXPECT_TRUE(prompt.entries.empty());
    const std::vector<myAuiFrameChrono*> windows = TimingWindows();
    ASSERT_EQ(windows.size(), 1u);
    myAuiFrameChrono* timing = windows[0];
    EXPECT_EQ(timing->GetCodeEvenement(), 12);
    EXPECT_EQ(timing->GetCodeManche(), 2);
    EXPECT_EQ(timing->GetTimingMode(), chronoAuiFrame::MODE_NET_TIME);
    EXPECT_TRUE(timing->IsShown());
    EXPECT_FALSE(timing->HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(timing->GetTitle().StartsWith(wxString::FromUTF8("Chronométrage")));
    // The window works on its own copy of the application's base.
    EXPECT_NE(timing->GetBase(), myApp::GetAppBase());
    ASSERT_NE(advApp::GetApp(), nullptr);
    bool held = false;
    // The application must hold the new window in its own list, which is searched by index;
    // TearDown counts on this when it removes frames from the application.
    for (int i = 0; i < advApp::GetApp()->GetNbFrames(); ++i)
        held = held || advApp::GetApp()->GetFrame(i) == timing;
    EXPECT_TRUE(held);
}

TEST_F(CompetitionLaunchTest, CancelInTheRunDialogOpensNothing)
{
    Select(12);
    // The dialog is answered before any window exists, so a cancel leaves StartTiming returning
    // false with nothing to close.
    testModalScript script({[](wxDialog* dialog) { testSendCommand(dialog, wxID_CANCEL); }});
    EXPECT_FALSE(list->StartTiming());
    EXPECT_TRUE(TimingWindows().empty());
}

TEST_F(CompetitionLaunchTest, BibChecksOpenNothing)
{
    // Two competitors without bib: the first check refuses, no dialog.
    ASSERT_TRUE(Run("Update Resultat Set Dossard = Null Where Code_evenement = 12 And Code_coureur In ('A1', 'A2')"));
    Select(12);
    EXPECT_FALSE(list->StartTiming());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Compétition n°12 : Il y a 2 Coureur(s) sans Dossard !"));
    // A duplicated bib is listed in the frame's message pane.
    ASSERT_TRUE(Run("Update Resultat Set Dossard = 13 Where Code_evenement = 12 And Code_coureur In ('A1', 'A2')"));
    prompt.entries.clear();
    // Neither Reload nor Select comes between the two calls, yet the message changes: the bibs are
    // read from the database at each start. A1 and A2 now share bib 13 and the message says 1,
    // since it counts bibs, whereas the first message counted 2 competitors.
    EXPECT_FALSE(list->StartTiming());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Compétition n°12 : Il y a 1 Dossard(s) en doublon !"));
    EXPECT_TRUE(TimingWindows().empty());
}

TEST_F(CompetitionLaunchTest, DisciplineWindowsOpenThroughTheirMakers)
{
    ASSERT_TRUE(Run("Update Epreuve Set Code_discipline = 'P' Where Code_evenement = 15"));
    // The discipline was changed behind the list, so its rows are read again before the
    // competition is selected.
    list->Reload();
    Select(15);
    // No maker: told, nothing opens.
    EXPECT_FALSE(list->StartTiming());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Fenêtre \"Gestion Parallèle\" non disponible dans cette version !"));
    // A registered maker gets the launch with its table.
    RecordedLaunches recorded;
    // The maker is registered under its key for the life of the scope only. The selection has not
    // moved since the refused call, so the maker alone makes the difference.
    panelGridCompetition::WindowMakerHook::Scope scope(myTimingLaunch::kMakerParallel, recorded.Maker());
    EXPECT_TRUE(list->StartTiming());
    ASSERT_EQ(recorded.launches.size(), 1u);
    // This title is also the one quoted in the message given when no maker was registered.
    EXPECT_EQ(recorded.launches[0].title, wxString::FromUTF8("Gestion Parallèle"));
    EXPECT_EQ(recorded.launches[0].races, (std::vector<std::pair<int, int>>{{15, -1}}));
}

TEST_F(CompetitionLaunchTest, AChallengeOpensItsSelectionPaneWithoutBibCheck)
{
    ASSERT_TRUE(Run("Update Evenement Set Code_activite = 'CHA-CMB' Where Code = 14"));
    // With every bib of competition 14 removed, the ordinary start would be refused as in
    // BibChecksOpenNothing. A true result with no prompt shows that a challenge skips that check.
    ASSERT_TRUE(Run("Update Resultat Set Dossard = Null Where Code_evenement = 14"));
    list->Reload();
    Select(14);
    EXPECT_TRUE(list->StartTiming());
    EXPECT_TRUE(prompt.entries.empty());
    // The pane is found by name, so the spelling must match the one the list gives it. The
    // reference points into the manager's own array and is not used after the second StartTiming,
    // which changes the panes.
    wxAuiPaneInfo& pane = frame->GetManager()->GetPane("panel_grid_selection_competitition");
    ASSERT_TRUE(pane.IsOk());
    auto* selection = dynamic_cast<panelGridCompetition*>(pane.window);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetChallenge(), 14);
    EXPECT_TRUE(pane.IsFloating());
    // A second one replaces the first.
    EXPECT_TRUE(list->StartTiming());
    int count = 0;
    // GetPane gives one pane however many share the name, so a leftover pane shows only by
    // counting through all of them.
    const wxAuiPaneInfoArray& all = frame->GetManager()->GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i)
        count += all.Item(i).name == "panel_grid_selection_competitition" ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(CompetitionLaunchTest, CompetitorsOpenTheirWindowOrGoToThePlugin)
{
    RecordedLaunches recorded;
    panelGridCompetition::WindowMakerHook::Scope scope(panelGridCompetition::kMakerConcurrent, recorded.Maker());
    Select(12);
    EXPECT_TRUE(list->ManageCompetitors());
    ASSERT_EQ(recorded.launches.size(), 1u);
    EXPECT_EQ(recorded.launches[0].code, 12);
    // Relay competitors go to the federation plug-in; without the library
    // nothing opens.
    ASSERT_TRUE(Run("Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Sexe) Values "
                    "('ALP', 'FFS', '2025', 'SL', 'R')"));
    // The path names no existing library, so the plug-in cannot load. The launch count staying at
    // 1 shows that the registered maker is not used as a substitute for relay competitors.
    myApp::GetContext()->SetPluginPath(folder.File("none.so"));
    EXPECT_FALSE(list->ManageCompetitors());
    EXPECT_EQ(recorded.launches.size(), 1u);
}

// ---------------------------------------------------------------- commands

namespace
{
// The tools enabled on the list's bar, in its order.
std::vector<int> EnabledTools(panelGridCompetition* list)
{
    std::vector<int> ids;
    // The ids come out in the order of RuledTools, so the vectors compared in the tests check that
    // order as well as which tools are enabled.
    for (int id : myCompetitionCommands::RuledTools())
        if (list->GetCommandBar()->GetToolEnabled(id))
            ids.push_back(id);
    return ids;
}

int ListCount(panelGridCompetition* list, int code)
{
    const sqlTable* shown = list->GetGrid()->GetTable();
    // The list has a row for each race, so this counts the races shown for the competition: 2 for
    // competition 12, and 0 once a competition is deleted.
    int count = 0;
    for (int r = 0; r < shown->GetNbRows(); ++r)
        count += shown->GetCellIntByName("Evenement.Code", r, 0) == code ? 1 : 0;
    return count;
}
} // namespace

TEST_F(CompetitionLaunchTest, TheToolBarFollowsSelectionAndLock)
{
    ASSERT_NE(list->GetCommandBar(), nullptr);
    list->GetGrid()->ClearSelection();
    // The bar is updated by hand after the selection is cleared; after Select below it is checked
    // without such a call.
    list->UpdateToolBar();
    EXPECT_EQ(EnabledTools(list), (std::vector<int>{6001, 6005}));
    Select(12);
    EXPECT_EQ(EnabledTools(list), (std::vector<int>{6001, 6002, 6003, 6004, 6051, 6052, 6056, 6053, 6005, 6006}));
    ASSERT_TRUE(Run("Update Evenement Set Lock_flag = 'X' Where Code = 12"));
    list->Reload();
    Select(12);
    // Locking takes the ten tools enabled for competition 12 down to four: 6002, 6003, 6004, 6051,
    // 6052 and 6056 go, the others stay.
    EXPECT_EQ(EnabledTools(list), (std::vector<int>{6001, 6053, 6005, 6006}));
    // The context menu of the local database: the national items.
    wxMenu menu;
    list->GetGrid()->AppendContextMenu(&menu);
    EXPECT_NE(menu.FindItem(6005), nullptr);
    EXPECT_NE(menu.FindItem(6045), nullptr);
    EXPECT_NE(menu.FindItem(6049), nullptr);
    EXPECT_NE(menu.FindItem(6014), nullptr);
    EXPECT_EQ(menu.FindItem(6011), nullptr);
}

TEST_F(CompetitionLaunchTest, DeleteLockAndDuplicateThroughTheCommands)
{
    Select(13);
    // The answer is queued before the command is sent, because the confirmation is asked while the
    // command runs.
    prompt.answers = {wxYES};
    testSendCommand(list, myCompetitionCommands::kSupprimer);
    EXPECT_EQ(ListCount(list, 13), 0);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Confirmation de la suppression de cette Compétition ? "));

    // Locking shows what the database holds; a failing update shows nothing
    // locked.
    Select(12);
    prompt.answers = {wxYES};
    testSendCommand(list, myCompetitionCommands::kVerrouillage);
    const sqlTable* shown = list->GetGrid()->GetTable();
    // The flag is stored once for the competition but shown on each of its race rows, so every row
    // of 12 is checked.
    for (int r = 0; r < shown->GetNbRows(); ++r)
        if (shown->GetCellIntByName("Evenement.Code", r, 0) == 12)
        {
            EXPECT_EQ(shown->GetCellByName("Evenement.Lock_flag", r), "X");
        }
    ASSERT_TRUE(Run("Update Evenement Set Lock_flag = ''"));
    // The database refuses the change for competition 15 alone, so locking the whole selection
    // fails part way. The trigger must come after the update that clears the flags, since that one
    // touches row 15 too and would be refused.
    ASSERT_TRUE(Run("Create Trigger Refuse15 Before Update On Evenement When New.Code = 15 Begin "
                    "Select Raise(Abort, 'refused'); End"));
    list->Reload();
    list->GetGrid()->ClearSelection();
    list->GetGrid()->SelectAll();
    prompt.answers = {wxYES};
    EXPECT_FALSE(list->LockCompetitions(true));
    for (int r = 0; r < shown->GetNbRows(); ++r)
        EXPECT_NE(list->GetGrid()->GetTable()->GetCellByName("Evenement.Lock_flag", r), "X") << r;

    // Duplicating gives a new competition, selected.
    Select(14);
    const int before = list->GetGrid()->GetTable()->GetNbRows();
    prompt.answers = {wxNO};
    testSendCommand(list, myCompetitionCommands::kDuplicationTotale);
    EXPECT_EQ(list->GetGrid()->GetTable()->GetNbRows(), before + 1);
    // The highest code used so far is 15, so a greater current code means that the cursor has
    // moved to the copy. One row was added because competition 14 has a single race.
    EXPECT_GT(list->CurrentCode(), 15);
}

TEST_F(CompetitionLaunchTest, SaveImportCopyAndPaste)
{
    // Save: one competition a backup file, two a ZIP.
    const std::vector<wxString>& proposed = prompt.filesAsked;
    Select(12);
    prompt.files = {folder.File("sos12.sav")};
    EXPECT_TRUE(list->SaveSauvegarde());
    list->GetGrid()->SelectAll();
    prompt.files = {folder.File("all.zip")};
    EXPECT_TRUE(list->SaveSauvegarde());
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[0], "sos12.sav");
    EXPECT_EQ(proposed[1].Right(4), ".zip");
    EXPECT_TRUE(myBase::IsFichierSauvegarde(folder.File("sos12.sav")));
    EXPECT_TRUE(wxFileExists(folder.File("all.zip")));

    // Import of the file: a new competition in the list.
    const int rows = list->GetGrid()->GetTable()->GetNbRows();
    prompt.files = {folder.File("sos12.sav")};
    testSendCommand(list, myCompetitionCommands::kImport);
    // Competition 12 has two races, hence two more rows for one imported competition. Pasting
    // competition 14, with its single race, brings the total to three.
    EXPECT_EQ(list->GetGrid()->GetTable()->GetNbRows(), rows + 2);

    // Copy and paste through the clipboard.
    wxString clipboard;
    // The first function reads and the second writes, both on a local string, so the desktop's
    // clipboard is not touched. Reading an empty string reports failure. The hook gets the address
    // of this object, which must therefore outlive the scope.
    panelGridCompetition::Clipboard fake{[&](wxString& text) {
        text = clipboard;
        return !text.empty();
                                         },
                                         [&](const wxString& text) {
        clipboard = text;
        return true;
    }};
    panelGridCompetition::ClipboardHook::Scope installed(&fake);
    Select(14);
    EXPECT_TRUE(list->CopyCompetition());
    EXPECT_TRUE(clipboard.Contains("KVB-NEVAR-SAV"));
    EXPECT_TRUE(list->PasteCompetition());
    EXPECT_EQ(list->GetGrid()->GetTable()->GetNbRows(), rows + 3);
    const int pasted = list->CurrentCode();
    EXPECT_GT(pasted, 15);
    // The new code alone would not prove a full copy: the two registrations counted under it show
    // that the competitors were pasted too.
    EXPECT_EQ(myApp::GetContext()->GetEngine()->SelectInt(
                  wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d", pasted), -1),
              2);
    // Text that is no backup: refused, the list as it was.
    clipboard = "Bonjour";
    EXPECT_FALSE(list->PasteCompetition());
    EXPECT_EQ(list->GetGrid()->GetTable()->GetNbRows(), rows + 3);
}

TEST_F(CompetitionLaunchTest, AddAndEditThroughTheParameterMakers)
{
    ASSERT_TRUE(Run("Update Activite Set Affichage = Null Where Code In ('ALP', 'FOND')"));
    // The activity choice cancelled: nothing.
    prompt.answers = {-1};
    EXPECT_FALSE(list->AddCompetition());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Sélection de l'Activité"));
    // Copied because the entries are cleared below while the labels are still needed.
    const wxArrayString choices = prompt.entries[0].choices;
    // The prompt is answered by position, so the label is turned into its index. A missing label
    // gives -1, which is also the answer for a cancel; the two checks below keep one from passing
    // for the other.
    const auto index = [&](const char* label) {
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == wxString::FromUTF8(label))
                return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(index("Ski alpin (ALP)"), 0);
    ASSERT_GE(index("Ski de fond (FOND)"), 0);
    // Without a registered dialog the program's setup dialog opens on a new
    // event of the chosen activity; left without saving, nothing more.
    prompt.entries.clear();
    prompt.answers = {index("Ski de fond (FOND)")};
    {
        wxString opened;
        testModalScript script({[&opened](wxDialog* dialog) {
            if (dynamic_cast<dialogParamKVB*>(dialog))
                opened = "param_kvb";
            testSendCommand(dialog, wxID_CANCEL);
        }});
        EXPECT_FALSE(list->AddCompetition());
        EXPECT_EQ(opened, "param_kvb");
    }
    EXPECT_EQ(prompt.entries.size(), 1u);
    // The new event was set up in the application's base before the dialog opened: its record
    // keeps the chosen activity even though the dialog was cancelled.
    EXPECT_EQ(myApp::GetAppBase()->GetTable("Evenement")->GetRecord()->GetStringByName("Code_activite"), "FOND");
    // The registered dialog gets the chosen activity; the list is read again.
    RecordedLaunches recorded;
    panelGridCompetition::WindowMakerHook::Scope scope("param_kvb", recorded.Maker());
    prompt.answers = {index("Ski alpin (ALP)")};
    EXPECT_TRUE(list->AddCompetition());
    ASSERT_EQ(recorded.launches.size(), 1u);
    EXPECT_EQ(recorded.launches[0].activity, "ALP");
    // A competition yet to be created has no code, so the launch carries -1 with the chosen
    // activity. Editing below sends the code and activity of the selected row instead.
    EXPECT_EQ(recorded.launches[0].code, -1);
    // Editing gives the current competition.
    Select(13);
    EXPECT_TRUE(list->EditParameters());
    ASSERT_EQ(recorded.launches.size(), 2u);
    EXPECT_EQ(recorded.launches[1].code, 13);
    EXPECT_EQ(recorded.launches[1].activity, "BIATH");
    EXPECT_EQ(list->CurrentCode(), 13);
}
