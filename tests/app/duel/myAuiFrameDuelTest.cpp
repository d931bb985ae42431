// The duel board, its reports, its configuration dialog and the duel window
// under Xvfb: the ladder's shape, lane texts following stored ranks, times
// typed or handed over, ranks and their tie-breaks, deleting a round, the
// report globals, the stored settings and rounds, the timing window of a
// duel, the tiling and the backup's proposed file.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/toolbar.h>

#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advContext.h"
#include "advDevice.h"
#include "advGrid.h"
#include "advMenu.h"
#include "advNotificationServer.h"
#include "advTemplate.h"
#include "advTemplateConsole.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "dialogDuelConfig.h"
#include "duelBoardCells.h"
#include "luaAppConsole.h"
#include "myAuiFrameChrono.h"
#include "myAuiFrameDuel.h"
#include "myBase.h"
#include "panelDuel.h"
#include "panelGridCompetition.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

namespace duelWindowTest
{
// Eight competitors of a U16 race, bibs 1..8 (seeds 0..7); race 2 is
// U16/F/10 with nobody; race 3 has sixteen other competitors.
const char* kEightScript = "duel_progression = {\n"
                           "  P8 = { dimension = 8, dimension_min = 5,\n"
                           "    progression = { { {'1','4','5','8'}, {'2','3','6','7'} },\n"
                           "                    { {'1/1','2/1','1/2','2/2'}, {'3/1','4/1','3/2','4/2'} } },\n"
                           "    label = { 'Demi', 'Finale' } },\n"
                           "  Other = { dimension = 8, dimension_min = 1, discipline = 'XX', progression = { { {'1'} } } },\n"
                           "  NoSize = { progression = { { {'1'} } } },\n"
                           "}\n";

// Fixture for the duel window over event 12. SetUp stores three races and their competitors, and
// Open or Board then builds a window on that data. Checks look at both sides: Cell reads what the
// board shows, Stored reads the database directly, so a value kept only in memory cannot pass for
// a saved one. Changes made straight in the database reach a board only by Rebuild or by opening a
// new window.
class DuelWindowTest : public CompetitionWindowTest
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        CompetitionWindowTest::SetUp();
        // Three columns of the race carry duel settings that the tests change later: Tir picks the
        // time format ('0' ranking only, '1' tenths, '2' hundredths), Penalite_tir the
        // presentation, and Nb_participants the final B (1 keeps it, 0 drops it). The category
        // years place the competitors: 2009 to 2012 is U16, 2007 and 2008 is U18.
        ASSERT_TRUE(db->Run({
            "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values (12, 'FS', 'FFS', "
            "'2025', 'Coupe')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
            "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche, Tir, "
            "Penalite_tir, Nb_participants) Values "
            "(12, 1, 'FS', 'FFS', '2025', 'SX', 'G', 'U16', 'T', '', 2, '2', 'Club', 1), "
            "(12, 2, 'FS', 'FFS', '2025', 'SX', 'G', 'U16', 'F', '10', 2, '2', 'Club', 1), "
            "(12, 3, 'FS', 'FFS', '2025', 'SX', 'G', 'U18', 'T', '', 2, '2', 'Club', 1)",
            "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max) "
            "Values ('FS', 'FFS', '2025', 'G', 'U16', 2009, 2012), ('FS', 'FFS', '2025', 'G', 'U18', 2007, 2008)",
        }));
        // Born in 2010, these eight fall in U16, and being all 'M' they leave the 'F' race 2
        // empty. Bib, code and name share one number, so a lane's expected content can be read off
        // the progression script: position '4' is bib 4, C4, N4.
        for (int i = 1; i <= 8; ++i)
            ASSERT_TRUE(db->engine->Query(wxString::Format(
                "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Club) "
                "Values (12, 'C%d', %d, 'N%d', 'p', 'M', 2010, 'Club%d')",
                i, i, i, i)));
        // Born in 2008, these fall in U18 and so in race 3 only. Codes S1 to S16 and bibs 101 to
        // 116 keep them apart from the first eight within the same event.
        for (int i = 1; i <= 16; ++i)
            ASSERT_TRUE(db->engine->Query(wxString::Format(
                "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An) "
                "Values (12, 'S%d', %d, 'S%d', 's', 'M', 2008)",
                i, 100 + i, i)));
        // The script must be in place before a board is opened; a test that wants another
        // progression calls Script again and then opens its window.
        Script(kEightScript);
    }
    void TearDown() override
    {
        CompetitionWindowTest::TearDown();
    }
    // The progression script of a data folder of its own (none: no file).
    void Script(const char* text)
    {
        // The folder lies inside the fixture's own temporary one, so the application's real data
        // is left alone. On a second call the folders already exist and only the script is
        // replaced. The old file is removed first, which is what makes a null text mean that no
        // script exists.
        const wxString data = scripts.path + "/data";
        wxMkdir(data);
        wxMkdir(data + "/res");
        wxRemoveFile(data + "/res/progression.lua");
        if (text)
        {
            // The block ends the file's life before the data path is set, so the text is closed
            // and flushed to disk by the time a board reads it.
            wxFFile file(data + "/res/progression.lua", "w");
            file.Write(wxString::FromUTF8(text));
        }
        advTools::SetDataPath(data);
    }
    // Opens a window on the given races, working on the fixture's base. The pointer in frame is
    // replaced at each call, so a test that opens a second window destroys the first one before
    // calling again.
    myAuiFrameDuel* Open(const myAuiFrameDiscipline::Races& races)
    {
        advContext context;
        context.SetLabel("Gestion Duel").SetStyle(panelGridCompetition::FrameStyle());
        frame = new myAuiFrameDuel(context, *base);
        frame->SetSize(1400, 900);
        frame->Init(races);
        frame->Show();
        return frame;
    }
    // Opens a window on one race of event 12 and gives its board. The window stays reachable
    // through frame, which tests use for titles, timing windows and closing.
    panelDuel* Board(int race = 1)
    {
        Open({{12, race}});
        return frame->GetCurrentBoard();
    }
    // Looks only at race 1 and run 1. "none" stands for anything but exactly one matching row, a
    // failed query included, so a deleted lane reads differently from a lane stored without a
    // time, whose Tps is -1.
    wxString Stored(int tour, int duel, int lane, const char* column)
    {
        std::unique_ptr<sqlTable> rows(db->engine->SelectTable(wxString::Format(
            "Select %s From Resultat_Duel Where Code_evenement = 12 And Code_epreuve = 1 And Code_tour = %d "
            "And Code_duel = %d And Code_couloir = %d And Code_manche = 1",
            column, tour, duel, lane)));
        if (!rows || rows->GetNbRows() != 1)
            return "none";
        // Numbers as stored, not as their column's format shows them.
        return wxString(column) == "Code_coureur" ? rows->GetCell(0, 0)
                                                  : wxString::Format("%d", rows->GetCellInt(0, 0, -999));
    }
    // The "?" is handed over as the fallback text; no test expects it, so a misspelt cell name
    // does not pass as an empty cell.
    wxString Cell(panelDuel* board, const wxString& name)
    {
        return board->GetCells().GetText(name, "?");
    }
    // The reports are child windows of the board and come in the order they were opened, which
    // lets a test index them: two brackets printed first are 0 and 1, two lists printed next are 2
    // and 3. The board keeps ownership.
    std::vector<vpeFrame*> Reports(wxWindow* board)
    {
        std::vector<vpeFrame*> frames;
        for (wxWindow* child : board->GetChildren())
            if (auto* report = dynamic_cast<vpeFrame*>(child))
                frames.push_back(report);
        return frames;
    }
    // Follows report, editor, layout and Lua console, and gives null at the first missing link, so
    // the caller needs a single assertion before evaluating anything.
    luaAppConsole* ReportConsole(vpeFrame* report)
    {
        vpeEditor* editor = report ? report->GetEditor(false) : nullptr;
        advTemplateConsole* layout = editor ? editor->GetTemplate(false) : nullptr;
        return layout ? layout->GetLuaConsole(false) : nullptr;
    }

    TempFolder scripts;
    // Not deleted by the fixture: it is a window, which goes through Destroy and not through
    // delete.
    myAuiFrameDuel* frame = nullptr;
};

// With sixteen competitors and four lanes a duel, round 1 needs 16 / 4 = 4 duels. The number of
// duels halves from round to round, 4, 2, 1, which gives three rounds.
TEST_F(DuelWindowTest, WithoutProgressionTheLadderIsComputed)
{
    Script(nullptr);
    panelDuel* board = Board(3);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetProgressionName(), "");
    EXPECT_EQ(board->GetNbConcurrents(), 16);
    EXPECT_EQ(board->GetNbCouloir(1, 1), 4);
    ASSERT_EQ(board->GetNbTour(), 3);
    EXPECT_EQ(board->GetNbDuel(1), 4);
    EXPECT_EQ(board->GetNbDuel(2), 2);
    EXPECT_EQ(board->GetNbDuel(3), 1);
    // Every lane is empty: nothing is stored and no text leads anywhere.
    EXPECT_EQ(board->GetCellText(1, 1, 1, 1, "Dossard"), "");
    // The cells exist for every lane.
    EXPECT_GE(board->GetCells().Find("time_3_1_4"), 0);
    // Find gives a negative index for an unknown name. Round 3 has a single duel, so its lane 4
    // has a time cell while a second duel there has none.
    EXPECT_GE(board->GetCells().Find("btn_duel_2_2"), 0);
    EXPECT_LT(board->GetCells().Find("time_3_2_1"), 0);
}

TEST_F(DuelWindowTest, TheLadderFollowsTheProgressionAndTheFinalB)
{
    panelDuel* board = Board();
    ASSERT_TRUE(board);
    // "Other" names another discipline, "NoSize" has no dimension.
    EXPECT_EQ(board->GetProgressionName(), "P8");
    EXPECT_EQ(board->GetTitle(), wxString::FromUTF8("Evénement 12 [U16]"));
    EXPECT_EQ(frame->GetTitle(), board->GetTitle());
    // The script's second round lists two groups of lanes: the first takes ranks 1 and 2 of both
    // duels, the second ranks 3 and 4, which is the final B. Lane 2 of duel 1 is position '4' in
    // the first round, hence bib 4.
    EXPECT_EQ(board->GetNbDuel(2), 2);
    EXPECT_EQ(Cell(board, "bib_1_1_2"), "4");
    EXPECT_EQ(Cell(board, "identity_1_2_1"), "N2 p");
    EXPECT_EQ(Cell(board, "club_1_2_1"), "Club2");
    EXPECT_EQ(Cell(board, "label_tour_2"), "Finale");

    // Both settings are changed behind the open board, so a new window is needed to see them.
    // Without the final B the second group of round 2 is left out, although the script still lists
    // it, and its cells do not exist.
    ASSERT_TRUE(db->engine->Query("Update Epreuve Set Nb_participants = 0, Tir = '1' Where Code_epreuve = 1"));
    frame->Destroy();
    board = Board();
    EXPECT_EQ(board->GetNbDuel(2), 1);
    EXPECT_LT(board->GetCells().Find("time_2_2_1"), 0);
    // Tenths.
    EXPECT_EQ(board->GetPrecision(), 100);
}

TEST_F(DuelWindowTest, TimesRankDuelsAndWinnersMoveOn)
{
    panelDuel* board = Board();
    ASSERT_TRUE(board);
    // Duel 2 of round 1: seeds 2, 3, 6, 7 (bibs 2, 3, 6, 7).
    ASSERT_TRUE(board->SaveTime(1, 2, 2, 40000)); // bib 3
    EXPECT_EQ(Stored(1, 2, 2, "Code_coureur"), "C3");
    EXPECT_EQ(Cell(board, "rk_1_2_2"), "1");
    // The winner shows in round 2 at once (lane 3 of the final: "1/2").
    EXPECT_EQ(Cell(board, "bib_2_1_3"), "3");
    // An equal time outside the last round: the lower seed first.
    ASSERT_TRUE(board->SaveTime(1, 2, 1, 40000)); // bib 2
    // Bib 2 comes before bib 3 in the seeding, so it takes rank 1 at the same 40000. Distinct
    // ranks are needed here because the next round's lanes are named by rank: '1/2' turns from bib
    // 3 to bib 2, and '2/2' gets bib 3.
    EXPECT_EQ(Cell(board, "rk_1_2_1"), "1");
    EXPECT_EQ(Cell(board, "rk_1_2_2"), "2");
    EXPECT_EQ(Cell(board, "bib_2_1_3"), "2");
    EXPECT_EQ(Cell(board, "bib_2_1_4"), "3");
    // A time typed in the cell, then cleared: -1 stored, no rank.
    ASSERT_TRUE(board->SetCellValue("time_1_2_3", "39.5"));
    ASSERT_TRUE(board->OnTimeChanged("time_1_2_3"));
    EXPECT_EQ(Stored(1, 2, 3, "Tps"), "39500");
    EXPECT_EQ(Cell(board, "rk_1_2_3"), "1");
    ASSERT_TRUE(board->SetCellValue("time_1_2_3", ""));
    ASSERT_TRUE(board->OnTimeChanged("time_1_2_3"));
    EXPECT_EQ(Stored(1, 2, 3, "Tps"), "-1");
    EXPECT_EQ(Cell(board, "rk_1_2_3"), "");
    // A status: its value stored, no rank, the others ranked again.
    ASSERT_TRUE(board->SetCellValue("time_1_2_3", "Abs"));
    ASSERT_TRUE(board->OnTimeChanged("time_1_2_3"));
    sqlChrono absent;
    // The expected value is computed by the same parser instead of being written as a number. It
    // has to be -2 or lower, since -1 already means a lane without a time.
    absent.SetString("Abs", panelDuel::kFormatDefault);
    EXPECT_LE(absent.GetLong(0), -2);
    EXPECT_EQ(Stored(1, 2, 3, "Tps"), wxString::Format("%d", absent.GetLong(0)));
    EXPECT_EQ(Stored(1, 2, 3, "Clt"), "0");

    // In the last round equal times share the rank.
    ASSERT_TRUE(board->SaveTime(2, 1, 1, 30000));
    ASSERT_TRUE(board->SaveTime(2, 1, 3, 30000));
    EXPECT_EQ(Cell(board, "rk_2_1_1"), "1");
    EXPECT_EQ(Cell(board, "rk_2_1_3"), "1");
    // A stored lane keeps its competitor: lane 3 of the final stays bib 2.
    ASSERT_TRUE(board->SaveTime(1, 2, 2, 30000));
    EXPECT_EQ(Cell(board, "bib_2_1_3"), "2");

    // Out of range or badly named: nothing stored.
    AssertCounter asserts;
    EXPECT_FALSE(board->SaveTime(3, 1, 1, 1000));
    EXPECT_FALSE(board->SaveTime(1, 1, 5, 1000));
    EXPECT_FALSE(board->OnTimeChanged("nothing"));
    EXPECT_GE(asserts.Count(), 3);
    EXPECT_FALSE(board->OnButtonName("btn_1_1"));
    EXPECT_FALSE(board->OnButtonName("a_btn_duel_1_1"));
}

// Every build and refresh reads the race as it is then, whatever was read
// before: a lane stored by someone else, a changed competitor, another race
// in between, a changed progression script.
TEST_F(DuelWindowTest, EachBuildReadsTheRaceAndItsProgressionAsTheyAreThen)
{
    panelDuel* board = Board();
    ASSERT_TRUE(board);
    EXPECT_EQ(Cell(board, "bib_1_1_2"), "4");
    // The progression puts bib 4 in this lane. The stored row names C6 instead, which shows that a
    // stored lane is taken over the script's place, even when the row was not written by this
    // board.
    ASSERT_TRUE(db->engine->Query("Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, "
                                  "Code_couloir, Code_manche, Code_coureur, Tps) Values "
                                  "(12, 1, 1, 1, 2, 1, 'C6', 40000)"));
    board->Rebuild();
    EXPECT_EQ(Cell(board, "bib_1_1_2"), "6");
    EXPECT_EQ(Cell(board, "time_1_1_2"), sqlChrono::FormatChrono(40000, panelDuel::kFormatDefault));

    ASSERT_TRUE(db->engine->Query("Update Resultat Set Nom = 'M2' Where Code_coureur = 'C2'"));
    frame->Destroy();
    // Race 3 comes in between so that anything kept from race 1 would show up wrong on the way
    // back. Its sixteen competitors do not fit the script's P8 of eight, hence the empty
    // progression name.
    board = Board(3);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetNbConcurrents(), 16);
    EXPECT_EQ(board->GetProgressionName(), "");
    frame->Destroy();
    board = Board();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetNbConcurrents(), 8);
    EXPECT_EQ(Cell(board, "identity_1_2_1"), "M2 p");
    EXPECT_EQ(Cell(board, "bib_1_1_2"), "6");
    EXPECT_EQ(Cell(board, "label_tour_2"), "Finale");

    // The script changed, to a text of the same length.
    wxString script(kEightScript);
    // Keeping the length means a check of the file's size alone could not notice the change. The
    // count of one makes sure the replacement really happened; otherwise the last check would
    // compare the wrong text.
    ASSERT_EQ(script.Replace("'Finale'", "'FINALE'"), 1u);
    Script(script.utf8_str());
    frame->Destroy();
    board = Board();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetProgressionName(), "P8");
    EXPECT_EQ(Cell(board, "label_tour_2"), "FINALE");
}

TEST_F(DuelWindowTest, TheTimingWindowHandsTimesByBib)
{
    panelDuel* board = Board();
    ASSERT_TRUE(board);
    // The same bib in two lanes of the duel: the first lane gets the time.
    ASSERT_TRUE(db->engine->Query("Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, "
                                  "Code_couloir, Code_manche, Code_coureur, Tps) Values "
                                  "(12, 1, 1, 1, 4, 1, 'C4', -1)"));
    board->Rebuild();
    EXPECT_TRUE(board->SetTimeByBib(1, 1, 4, 41000));
    EXPECT_EQ(Stored(1, 1, 2, "Tps"), "41000");
    EXPECT_EQ(Stored(1, 1, 4, "Tps"), "-1");
    {
        AssertCounter asserts;
        // Bib 2 runs in duel 2 of this round, so duel 1 cannot place its time: the call fails with
        // one assert and stores nothing.
        EXPECT_FALSE(board->SetTimeByBib(1, 1, 2, 41000));
        EXPECT_EQ(asserts.Count(), 1);
    }
    // The duel's own ranking table for the timing window.
    sqlTable* ranking = board->CreateRankingDuel(1, 1);
    ASSERT_TRUE(ranking);
    EXPECT_EQ(ranking->GetName(), "Ranking_1_1");
    EXPECT_EQ(ranking->GetNbRows(), 4);
    EXPECT_GE(ranking->GetIndexColumn("Tps_chrono101001"), 0);
    EXPECT_EQ(ranking->GetCellByName("Code_epreuve", 0), "1");
}

TEST_F(DuelWindowTest, DeletingARoundEmptiesItsCellsAndKeepsLaterStoredLanes)
{
    panelDuel* board = Board();
    ASSERT_TRUE(board->SaveTime(1, 1, 1, 40000));
    ASSERT_TRUE(board->SaveTime(1, 1, 2, 41000));
    ASSERT_TRUE(board->SaveTime(2, 1, 1, 30000)); // bib 1 stored in the final
    // The final's lane 1 keeps bib 1 because its own row is stored. Lane 2 showed bib 4 only
    // through '2/1', the second rank of the deleted duel, so it empties along with that rank.
    EXPECT_TRUE(board->DeleteTour(1));
    EXPECT_EQ(Stored(1, 1, 1, "Tps"), "none");
    EXPECT_EQ(Cell(board, "time_1_1_1"), "");
    EXPECT_EQ(Cell(board, "rk_1_1_1"), "");
    EXPECT_EQ(Cell(board, "bib_2_1_1"), "1");
    EXPECT_EQ(Cell(board, "bib_2_1_2"), "");
    AssertCounter asserts;
    EXPECT_FALSE(board->DeleteTour(3));
}

TEST_F(DuelWindowTest, ReportsGetTheirGlobalsAndCopies)
{
    panelDuel* board = Board();
    ASSERT_TRUE(board->SaveTime(1, 1, 1, 40000));
    // Counted before printing and compared at the end: reports work on tables of their own and
    // must leave none behind in the board's base.
    const int tables = board->GetBase()->GetNbTables();
    // A first round or duel of 1 and a last one of -1 mean no limit and reach the report as nil;
    // only the 2 of the second call is passed on. The body has one row a lane: 2 rounds x 2 duels
    // x 4 lanes = 16, or 8 from round 2 on.
    ASSERT_TRUE(board->PrintBracket(1, -1, 1, -1, false));
    ASSERT_TRUE(board->PrintBracket(2, -1, 1, -1, true));
    std::vector<vpeFrame*> reports = Reports(board);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]->GetTitle(), "./edition/editionDuel.xml : Report duel_tableau");
    for (size_t i = 0; i < 2; ++i)
    {
        luaAppConsole* console = ReportConsole(reports[i]);
        ASSERT_TRUE(console);
        bool ok = false;
        EXPECT_EQ(console->EvalString("tostring(tour_min) .. tostring(tour_max) .. tostring(duel_min) .. "
                                      "tostring(duel_max) .. tostring(portrait) .. presentation",
                                      ok, true),
                  i == 0 ? "nilnilnilnilfalseclub" : "2nilnilniltrueclub");
        // The ladder's lanes were read through the board.
        EXPECT_EQ(console->EvalInteger("body:GetNbRows()", ok, true), i == 0 ? 16 : 8);
    }
    ASSERT_TRUE(board->PrintList());
    ASSERT_TRUE(board->PrintList());
    reports = Reports(board);
    ASSERT_EQ(reports.size(), 4u);
    luaAppConsole* first = ReportConsole(reports[2]);
    luaAppConsole* second = ReportConsole(reports[3]);
    ASSERT_TRUE(first && second);
    bool ok = false;
    EXPECT_EQ(first->EvalString("body:GetName() .. body:GetNbRows()", ok, true), "ranking8");
    // The printed form of a Lua object tells instances apart, so two different texts show that
    // each report has its own base.
    EXPECT_NE(first->EvalString("tostring(base)", ok, true), second->EvalString("tostring(base)", ok, true));
    EXPECT_EQ(board->GetBase()->GetNbTables(), tables);
    EXPECT_FALSE(board->GetBase()->GetTable("ranking"));
    // The printed list: the winner of the lone timed lane first.
    TempFolder out;
    // The PDF is turned back into text with the pdftotext command, which must be installed where
    // the tests run. On a failure the whole text is printed with the message.
    ASSERT_TRUE(reports[2]->GetEditor(false)->ExportPDF(out.path + "/liste.pdf", false));
    const std::string text = RunCommand("pdftotext -layout '" + (out.path + "/liste.pdf").utf8_string() + "' -");
    EXPECT_NE(text.find("Classement"), std::string::npos) << text;
    EXPECT_NE(text.find("N1 p"), std::string::npos) << text;
}

TEST_F(DuelWindowTest, TheDialogStoresItsSettingsAndDeletesRounds)
{
    ASSERT_TRUE(db->engine->Query("Update Epreuve Set Tir = '0', Penalite_tir = 'progression' Where Code_epreuve = 1"));
    // Rows 1 and 2 match the ladder's two rounds, row 5 matches none. Storing the dialog must
    // rename the first two after the round labels and remove the third.
    ASSERT_TRUE(db->engine->Query("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                                  "Nom_traceur) Values (12, 1, 1, 'x'), (12, 1, 2, 'y'), (12, 1, 5, 'z')"));
    panelDuel* board = Board();
    ASSERT_TRUE(board->SaveTime(1, 1, 1, 40000));
    ASSERT_TRUE(board->SaveTime(2, 1, 1, 30000));
    dialogDuelConfig dialog(advContext().SetParent(frame), board);
    auto* format = dialog.GetTemplateObject<wxComboBox>("combo_fmt_time");
    auto* presentation = dialog.GetTemplateObject<wxComboBox>("combo_presentation");
    ASSERT_TRUE(format && presentation);
    EXPECT_EQ(format->GetValue(), "Classement");
    EXPECT_EQ(presentation->GetValue(), "Progression");
    EXPECT_EQ(dialog.GetRounds().GetNbRows(), 2);
    auto* bar = dialog.GetTemplateObject<wxToolBar>("tb");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->GetToolEnabled(wxID_CLEAR));
    // The second call adds to the selection instead of replacing it. The tool bar is refreshed by
    // hand here, and its clear tool is enabled only once a round is selected.
    dialog.GetGrid()->SelectRow(0);
    dialog.GetGrid()->SelectRow(1, true);
    dialog.UpdateToolBar();
    EXPECT_TRUE(bar->GetToolEnabled(wxID_CLEAR));
    // The refused question deletes nothing and returns 0, yet it is recorded, which is why the
    // confirmed one is entry 1 further down. The return value counts the rounds deleted.
    prompt.answers = {wxNO};
    EXPECT_EQ(dialog.ClearSelected(), 0);
    EXPECT_EQ(Stored(1, 1, 1, "Tps"), "40000");
    prompt.answers = {wxYES};
    EXPECT_EQ(dialog.ClearSelected(), 2);
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text, wxString::FromUTF8("Confirmation de l'éffacement des 2 tours selectionnés ?"));
    EXPECT_EQ(Stored(1, 1, 1, "Tps"), "none");
    EXPECT_EQ(Stored(2, 1, 1, "Tps"), "none");

    ASSERT_TRUE(dialog.Validate());
    std::unique_ptr<sqlTable> race(db->engine->SelectTable(
        "Select Tir, Penalite_tir, Nb_participants, Nombre_de_manche From Epreuve Where Code_epreuve = 1"));
    ASSERT_TRUE(race);
    EXPECT_EQ(race->GetCell(0, 0), "0");
    // The column keeps ten characters; the board reads them back.
    EXPECT_EQ(race->GetCell(1, 0), "Progressio");
    EXPECT_EQ(board->GetPresentationLabel(), "Progression");
    EXPECT_EQ(race->GetCell(2, 0), "1");
    // The board's in-memory run count is never written.
    EXPECT_EQ(race->GetCell(3, 0), "2");
    std::unique_ptr<sqlTable> rounds(db->engine->SelectTable(
        "Select Code_manche, Nom_traceur From Epreuve_Alpine_Manche Where Code_epreuve = 1 Order By Code_manche"));
    ASSERT_TRUE(rounds);
    ASSERT_EQ(rounds->GetNbRows(), 2);
    EXPECT_EQ(rounds->GetCell(1, 0), "Demi");
    EXPECT_EQ(rounds->GetCell(0, 1), "2");
}

TEST_F(DuelWindowTest, AFailedStoreChangesNothing)
{
    panelDuel* board = Board();
    dialogDuelConfig dialog(advContext().SetParent(frame), board);
    // The table goes only once the dialog is built, so the failure comes while storing. Unchecking
    // the final B would write 0 to the race; both the database and the board's own record must
    // still say 1, so the store is all or nothing.
    ASSERT_TRUE(db->engine->Query("Drop Table Epreuve_Alpine_Manche"));
    auto* finalB = dialog.GetTemplateObject<wxCheckBox>("check_final_b");
    ASSERT_TRUE(finalB);
    finalB->SetValue(false);
    AssertCounter asserts;
    EXPECT_FALSE(dialog.Validate());
    std::unique_ptr<sqlTable> race(
        db->engine->SelectTable("Select Nb_participants From Epreuve Where Code_epreuve = 1"));
    ASSERT_TRUE(race);
    EXPECT_EQ(race->GetCell(0, 0), "1");
    EXPECT_EQ(board->GetBase()->GetRecord("Epreuve")->GetStringByName("Nb_participants"), "1");
}

TEST_F(DuelWindowTest, TheWindowHoldsItsBoardsAndTheTimingOfEachDuel)
{
    Open({{12, 1}, {12, 2}});
    ASSERT_TRUE(frame->GetNotebook());
    EXPECT_TRUE(frame->GetManager()->GetPane(myAuiFrameDuel::kPaneNotebook).IsOk());
    // The board opened last is the selected one and gives the window its title. With several races
    // the boards sit in a notebook pane; a single race, as below, gets a plain board pane.
    EXPECT_EQ(frame->GetNotebook()->GetSelection(), 1);
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Evénement 12 [U16/F/10]"));
    frame->Destroy();

    panelDuel* board = Board();
    EXPECT_TRUE(frame->GetManager()->GetPane(myAuiFrameDuel::kPaneBoard).IsOk());
    EXPECT_FALSE(frame->TileChronoFrames(true));
    myAuiFrameChrono* chrono = frame->CreateChrono(board, 2, 1);
    ASSERT_TRUE(chrono);
    // The code packs round and duel: 100000 + 2 x 1000 + 1 = 102001. Asking again for the same
    // duel gives the window already open, so a duel has no second timing window.
    EXPECT_EQ(chrono->GetCodeManche(), 102001);
    EXPECT_EQ(chrono->GetCodeEvenement(), 12);
    EXPECT_EQ(chrono->GetTitle(), wxString::FromUTF8("Chronométrage : Evénement 12 [U16] / Tour 2 / Duel 1"));
    EXPECT_EQ(frame->CreateChrono(board, 2, 1), chrono);
    EXPECT_EQ(myAuiFrameDuel::FindChronoFrame(12, 1, 2, 1), chrono);
    EXPECT_EQ(myAuiFrameDuel::FindChronoFrame(12, 1, 2, 2), nullptr);
    EXPECT_TRUE(board->OnButtonName("btn_duel_1_2"));
    EXPECT_TRUE(myAuiFrameDuel::FindChronoFrame(12, 1, 1, 2));
    EXPECT_EQ(frame->GetOwnTimingWindows().size(), 2u);
    EXPECT_TRUE(frame->TileChronoFrames(false));

    // Closing one duel's timing window leaves the devices of the window's
    // bus to the other duels' timing windows.
    advNotificationServer* bus = frame->GetNotificationServer();
    ASSERT_EQ(chrono->GetNotificationServer(), bus);
    ASSERT_TRUE(bus->AddDevice(new advDevice));
    chrono->Close(false);
    EXPECT_EQ(bus->GetDevices().GetCount(), 1);

    // The test prepares no file answer, so the save is given up; what counts is the proposed name,
    // built from the event's code.
    EXPECT_FALSE(frame->SaveBackup());
    EXPECT_EQ(prompt.filesAsked, std::vector<wxString>{"sos12.sav"});
}

TEST_F(DuelWindowTest, TheToolBarIsDockedOnTopAndItsEditionToolListsThePrints)
{
    Open({{12, 1}});
    const wxAuiPaneInfo& pane = frame->GetManager()->GetPane(myAuiFrameDuel::kPaneToolBar);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_TRUE(pane.IsToolbar());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(pane.caption, "Gestion Mode Duel");
    auto* bar = dynamic_cast<wxAuiToolBar*>(pane.window);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetName(), myAuiFrameDuel::kPaneToolBar);
    ASSERT_TRUE(frame->GetMenuBar());
    EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 4u);

    const int edition = frame->GetCommandId("edition");
    std::vector<int> items;
    wxPoint at;
    bool sticky = false;
    // Takes the place of the real popup, so nothing waits for a user. The pressed state is read
    // inside the callback because the tool is released again when the menu closes. The scope is
    // declared after the variables it captures, so it ends before them.
    advMenu::PopupShowerHook::Scope shower([&](wxWindow& window, wxMenu& menu, const wxPoint& point) {
        EXPECT_EQ(&window, frame);
        for (const wxMenuItem* item : menu.GetMenuItems())
            items.push_back(item->GetId());
        at = point;
        sticky = bar->GetToolSticky(edition);
    });
    wxAuiToolBarEvent event(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, edition);
    event.SetEventObject(bar);
    bar->ProcessWindowEvent(event);
    // The event is handled within the call above, so the items are already collected here; their
    // order is part of the check.
    EXPECT_EQ(items, (std::vector<int>{frame->GetCommandId("print_bracket"), frame->GetCommandId("print_range"),
                                       frame->GetCommandId("print_list"), frame->GetCommandId("print_total")}));
    // Below the tool, drawn pressed while the menu is open.
    EXPECT_EQ(at, frame->ScreenToClient(bar->ClientToScreen(bar->GetToolRect(edition).GetBottomLeft())));
    EXPECT_TRUE(sticky);
    EXPECT_FALSE(bar->GetToolSticky(edition));
}

TEST_F(DuelWindowTest, TheBoardDrawsItsCellsAndTimesAreTypedInOneField)
{
    panelDuel* board = Board();
    ASSERT_TRUE(board);
    const duelBoardCells& cells = board->GetCells();
    // No window per cell: the board draws them.
    EXPECT_TRUE(board->GetChildren().empty());
    // The window's idle time moves the working folder to the data folder,
    // which is this test's own.
    WorkingFolder here(wxGetCwd());
    board->Refresh();
    // Refresh only asks for a repaint; the event loop has to run until the board has really been
    // drawn.
    EXPECT_TRUE(PumpUntil([board] { return board->IsDrawn(); }));

    // A click on a time cell puts the entry field over it.
    const duelBoardCells::Cell* time = cells.GetCell(cells.Find("time_1_2_3"));
    ASSERT_TRUE(time);
    // Cell rectangles and ClickAt use the board's full, unscrolled area. The entry field is a real
    // window, so its place is compared after conversion to the scrolled position.
    ASSERT_TRUE(board->ClickAt(time->rect.GetTopLeft() + wxPoint(5, 5)));
    advTextCtrlButton* editor = board->GetEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(board->GetEditedCell(), cells.Find("time_1_2_3"));
    EXPECT_TRUE(editor->IsShown());
    const wxRect field(board->CalcScrolledPosition(time->rect.GetPosition()), time->rect.GetSize());
    EXPECT_TRUE(field.Contains(editor->GetRect()));
    // Leaving the field stores its text in the time format and ranks.
    editor->SetValue("39.5");
    board->FinishEdit();
    EXPECT_FALSE(editor->IsShown());
    EXPECT_EQ(board->GetEditedCell(), -1);
    EXPECT_EQ(Stored(1, 2, 3, "Tps"), "39500");
    EXPECT_EQ(Cell(board, "time_1_2_3"), "39.50");
    EXPECT_EQ(Cell(board, "rk_1_2_3"), "1");
    // Bib 6 is lane 3 of duel 2 and has its only time, so it is first there and moves to the
    // final's lane '1/2'.
    EXPECT_EQ(Cell(board, "bib_2_1_3"), "6");
    // The field moves to the next cell clicked; a click on a label or on
    // nothing only leaves it.
    const duelBoardCells::Cell* other = cells.GetCell(cells.Find("time_1_1_1"));
    ASSERT_TRUE(board->ClickAt(other->rect.GetTopLeft() + wxPoint(5, 5)));
    EXPECT_EQ(board->GetEditedCell(), cells.Find("time_1_1_1"));
    // Tab goes on to the next time cell, storing the one left; shift-tab
    // back.
    board->GetEditor()->SetValue("41.0");
    // The same event object serves both directions, with the shift flag added for the way back.
    // The stored 41000 comes back as "41.00": the field is filled from the formatted time, not
    // from the text typed.
    wxKeyEvent tab(wxEVT_CHAR_HOOK);
    tab.m_keyCode = WXK_TAB;
    board->ProcessWindowEvent(tab);
    EXPECT_EQ(board->GetEditedCell(), cells.Find("time_1_1_2"));
    EXPECT_EQ(Stored(1, 1, 1, "Tps"), "41000");
    tab.m_shiftDown = true;
    board->ProcessWindowEvent(tab);
    EXPECT_EQ(board->GetEditedCell(), cells.Find("time_1_1_1"));
    EXPECT_EQ(board->GetEditor()->GetValue(), "41.00");
    const duelBoardCells::Cell* bib = cells.GetCell(cells.Find("bib_1_1_1"));
    EXPECT_FALSE(board->ClickAt(bib->rect.GetTopLeft() + wxPoint(5, 5)));
    EXPECT_EQ(board->GetEditedCell(), -1);
    EXPECT_FALSE(board->ClickAt(wxPoint(-5, -5)));

    // A duel's button, clicked through the window's mouse event, opens its
    // timing.
    const duelBoardCells::Cell* button = cells.GetCell(cells.Find("btn_duel_1_2"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text, "D2");
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(board);
    // A mouse event carries window coordinates, so the cell's position is converted first, unlike
    // the direct ClickAt calls.
    click.SetPosition(board->CalcScrolledPosition(button->rect.GetTopLeft() + wxPoint(5, 5)));
    board->ProcessWindowEvent(click);
    myAuiFrameChrono* chrono = myAuiFrameDuel::FindChronoFrame(12, 1, 1, 2);
    ASSERT_TRUE(chrono);
    chrono->Close(false);
}

TEST(DuelTileTest, TimingWindowsShareTheDisplay)
{
    // Margins are 16 left, right and below and 80 above, leaving 1888 x 944. Side by side, 1888 /
    // 3 gives 629 and the windows start at 16, 645 and 1274; stacked, 944 / 3 gives 314, starting
    // at 80, 394 and 708. The division rounds down, so a pixel or two stays free at the far edge.
    // No windows give an empty list.
    const std::vector<wxRect> horizontal = myAuiFrameDuel::TileRects(3, 1920, 1040, true);
    EXPECT_EQ(horizontal, (std::vector<wxRect>{{16, 80, 629, 944}, {645, 80, 629, 944}, {1274, 80, 629, 944}}));
    const std::vector<wxRect> vertical = myAuiFrameDuel::TileRects(3, 1920, 1040, false);
    EXPECT_EQ(vertical, (std::vector<wxRect>{{16, 80, 1888, 314}, {16, 394, 1888, 314}, {16, 708, 1888, 314}}));
    EXPECT_TRUE(myAuiFrameDuel::TileRects(0, 1920, 1040, true).empty());
}
} // namespace duelWindowTest
