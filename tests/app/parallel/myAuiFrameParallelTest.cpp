// The parallel window, board and configuration dialog under Xvfb: the
// board's layout objects and their texts and grounds, boards in one pane or
// a notebook, the lane banners of a team event, the timing window bound to
// its board and mode, "lnt_duel", the dialog's rows, writes, propagation
// and tour deletion, and leaving answered No.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/combobox.h>

#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advContext.h"
#include "advGrid.h"
#include "advTemplateConsole.h"
#include "luaAppConsole.h"
#include <lua.hpp>
#include "dialogParallelConfig.h"
#include "myAuiFrameChrono.h"
#include "myAuiFrameParallel.h"
#include "myBase.h"
#include "panelGridCompetition.h"
#include "panelParallel.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"

namespace parallelWindowTest
{
// Fixture for the parallel window tests. The database, the base and the recorded prompts come from
// CompetitionWindowTest; event 21 is ready before each test body, and a test adds its own rows
// before it calls Open.
class ParallelWindowTest : public CompetitionWindowTest
{
protected:
    // The base fixture goes first because Race needs its open database. The default race has four
    // competitors, which gives a bracket of two rounds.
    void SetUp() override
    {
        CompetitionWindowTest::SetUp();
        panelParallel::Install();
        Race(21, "PSL", 4, "NULL");
    }
    // The comment argument is pasted into the SQL as it stands, so a text must bring its own
    // quotes ("'Nocturne'") and an absent one is the bare word NULL. An ASSERT in this helper
    // leaves only the helper; the calling test carries on.
    void Race(int event, const char* discipline, int competitors, const char* comment)
    {
        ASSERT_TRUE(db->Run(
            {wxString::Format("Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, "
                              "Commentaire_live) Values (%d, 'ALP', 'FFS', '2025', %s)",
                              event, comment),
             wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                              "Code_saison, Code_discipline, Sexe, Nombre_de_manche) Values "
                              "(%d, 1, 'ALP', 'FFS', '2025', '%s', 'T', 1)",
                              event, discipline)}));
        // Bibs start at 11 and follow the rank: i = 2 gives C2, bib 12, rank 2, NOM2 P2. The codes
        // repeat from one event to the next, so the event number is what tells the rows apart.
        for (int i = 1; i <= competitors; ++i)
            ASSERT_TRUE(db->Run({wxString::Format(
                "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Rang, Nom, Prenom, Equipe) Values "
                "(%d, 'C%d', %d, %d, 'NOM%d', 'P%d', 'EQUIPE%d')",
                event, i, 10 + i, i, i, i, i)}));
    }
    // The window is built on the fixture's base, then loaded with the races, then shown. Insert
    // the rows a board must show before this call, as the tests below do.
    myAuiFrameParallel* Open(const myAuiFrameDiscipline::Races& races)
    {
        advContext context;
        context.SetLabel(wxString::FromUTF8("Gestion Parallèle")).SetStyle(panelGridCompetition::FrameStyle());
        frame = new myAuiFrameParallel(context, *base);
        frame->SetSize(1400, 800);
        frame->Init(races);
        frame->Show();
        return frame;
    }
    // Reads the single integer a query yields, be it a count or a column. A failed query, no row
    // or several rows give -1, so none of these can pass for a true count of 0, and a match also
    // proves that there was exactly one row.
    int Count(const wxString& sql)
    {
        std::unique_ptr<sqlTable> rows(db->engine->SelectTable(sql));
        return rows && rows->GetNbRows() == 1 ? rows->GetCellInt(0, 0, -1) : -1;
    }

    // Null until Open has run.
    myAuiFrameParallel* frame = nullptr;
};

TEST_F(ParallelWindowTest, OneEventShowsItsBoardWithItsLayout)
{
    // One stored result, for C1 with bib 11: -200 in run 1 and 50 in run 2. The texts and cell
    // states checked below come from this row.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Parallele (Code_evenement, Code_tour, Code_niveau, Code_sequence, "
                         "Code_coureur, Info, Tps1, Passage1, Tps2, Passage2) Values "
                         "(21, 1, 1, 76, 'C1', '11', -200, 1, 50, 1)"}));
    Open({{21, 1}});
    EXPECT_TRUE(frame->GetManager()->GetPane(myAuiFrameParallel::kPaneBoard).IsOk());
    // A single race sits directly in the board pane; a notebook appears when there are several.
    EXPECT_FALSE(frame->GetNotebook());
    panelParallel* board = frame->GetCurrentBoard();
    ASSERT_TRUE(board);
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Evénement n°21 / PARALLELE ECART / KVB / ms"));
    EXPECT_EQ(board->GetNbTour(), 2);
    EXPECT_EQ(board->GetObjectText("bib_1_1_L"), "11");
    EXPECT_EQ(board->GetObjectText("ident_1_1_L"), "NOM1 P1");
    // Bib 12 has no stored result, yet it already has its place on the right of heat 2 in round 1.
    EXPECT_EQ(board->GetObjectText("bib_1_2_R"), "12");
    // The cell of run 2 shows the run's own gap, then the running total: 50, then -200 + 50 =
    // -150.
    EXPECT_EQ(board->GetObjectText(panelParallel::CellName(1, 1, 'L', 2)),
              sqlChrono::FormatChrono(50, "[DIFF]%xs.%3f") + " / " +
                  sqlChrono::FormatChrono(-150, "[DIFF]%xs.%3f"));
    EXPECT_EQ(board->GetCellState(panelParallel::CellName(1, 1, 'L', 2)), 1);
    // The right lane has no stored result, so its run 1 cell stays in state 0.
    EXPECT_EQ(board->GetCellState(panelParallel::CellName(1, 1, 'R', 1)), 0);
    // The final and the small final, two runs each.
    EXPECT_NE(board->GetText(panelParallel::CellName(2, 2, 'R', 2)), nullptr);
    // Round 2 has two heats, so a third heat has no layout object and the lookup gives null.
    EXPECT_EQ(board->GetText(panelParallel::CellName(2, 3, 'R', 1)), nullptr);
    EXPECT_EQ(frame->GetBannerText(true), "Gauche");
    EXPECT_EQ(frame->GetBannerText(false), "Droit");
}

TEST_F(ParallelWindowTest, TwoEventsArePagesTitledByTheirComment)
{
    // Event 22 has a comment and event 21 has none, so both ways of titling a page are met. Event
    // 22 is also opened with -1 in place of a race number and still gets its page.
    Race(22, "PSL", 2, "'Nocturne'");
    Open({{21, 1}, {22, -1}});
    advAuiNotebook* notebook = frame->GetNotebook();
    ASSERT_TRUE(notebook);
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetPageText(0), wxString::FromUTF8("Ev n°21, Ep n+ 1"));
    EXPECT_EQ(notebook->GetPageText(1), "Nocturne");
}

TEST_F(ParallelWindowTest, TeamEventBannersAndTheBoundTimingWindow)
{
    Race(23, "TE", 2, "NULL");
    // Only C2 gets a team member, under number 2, the run opened below. The banner of C1 therefore
    // shows the text for a missing member.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Equipe (Code_evenement, Code_coureur, Numero, Nom, Prenom) Values "
                         "(23, 'C2', 2, 'MEMBRE', 'Deux')"}));
    Open({{23, 1}});
    panelParallel* board = frame->GetCurrentBoard();
    ASSERT_TRUE(board);
    // One heat only with two competitors.
    EXPECT_EQ(board->GetModel().GetNbHeat(1), 1);
    // Round 1, heat 1, run 2. Opening a heat creates the timing window, makes the heat current,
    // fills the banners and writes "lnt_duel".
    ASSERT_TRUE(board->OpenHeat(1, 1, 2));
    myAuiFrameChrono* chrono = frame->GetTimingWindow();
    ASSERT_TRUE(chrono);
    EXPECT_EQ(chrono->GetParallelBoard(), static_cast<chronoParallelBoard*>(board));
    // The heat's number starts with the round and ends with the run: 100012 is round 1, heat 1,
    // run 2.
    EXPECT_EQ(board->GetCurrentHeat(), 100012);
    // Run 2: the lanes swap (bib 12 on the left in run 1); C1 has no member.
    EXPECT_EQ(frame->GetBannerText(true), "11 - NOM1 P1 (11.2 )");
    // The part in brackets is the bib, the run and the member's name, here 12, 2 and MEMBRE Deux.
    // On the other lane the name is empty and the space before the bracket remains.
    EXPECT_EQ(frame->GetBannerText(false), "12 - NOM2 P2 (12.2 MEMBRE Deux)");
    EXPECT_EQ(Count("Select Code_duel From lnt_duel Where Id = 1"), 1);
    EXPECT_EQ(Count("Select Code_manche From lnt_duel Where Id = 1"), 2);

    // Another heat of the same board: the same timing window.
    ASSERT_TRUE(board->OpenHeat(1, 1, 1));
    // Going from run 2 to run 1 leaves the mode as it was, so the window is reused and nothing is
    // asked.
    EXPECT_EQ(frame->GetTimingWindow(), chrono);
    EXPECT_TRUE(prompt.entries.empty());

    // Another mode: asked; No keeps the window.
    board->GetBase()->GetRecord("Epreuve")->SetByName("Distance", "PARALLELE TOTAL");
    // The mode is taken from the race record, so the new value has to be set before LoadMode reads
    // it.
    ASSERT_TRUE(board->LoadMode());
    // The answer must be in place beforehand, since the question is put inside OpenHeat. After a
    // No the heat is not opened, hence the false.
    prompt.answers = {wxNO};
    EXPECT_FALSE(board->OpenHeat(1, 1, 1));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(frame->GetTimingWindow(), chrono);
    prompt.answers = {wxYES};
    EXPECT_TRUE(board->OpenHeat(1, 1, 1));
    // The old window is replaced while events are processed, so the loop has to run before the
    // check. The old pointer is compared and never dereferenced, as its window may be gone by
    // then.
    PumpUntil([this, chrono] { return frame->GetTimingWindow() != chrono; }, 5);
    EXPECT_NE(frame->GetTimingWindow(), nullptr);

    // "Sortie" answered No leaves everything.
    prompt.entries.clear();
    // The earlier question about the mode is cleared away first; a refused exit returns false and
    // leaves the timing window in place.
    prompt.answers = {wxNO};
    EXPECT_FALSE(frame->QueryExit());
    EXPECT_TRUE(frame->GetTimingWindow());
}

TEST_F(ParallelWindowTest, ConfigurationDialogWritesAndDeletes)
{
    // Round 1 has a stored title and round 2 has no row at all. Each round has one result and one
    // time; the times carry heat numbers 100011 and 200011, so they can be matched to their
    // rounds.
    ASSERT_TRUE(db->Run({"Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                         "Nom_traceur) Values (21, 1, 1, 'Demi')",
                         "Insert Into Resultat_Parallele (Code_evenement, Code_tour, Code_niveau, Code_sequence, "
                         "Code_coureur, Info) Values (21, 1, 1, 76, 'C1', '11'), (21, 2, 1, 76, 'C1', '11')",
                         "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Dossard, Heure) "
                         "Values (21, 100011, 1, 11, 1000), (21, 200011, 2, 11, 1000)"}));
    Open({{21, 1}});
    panelParallel* board = frame->GetCurrentBoard();
    ASSERT_TRUE(board);
    dialogParallelConfig dialog(advContext().SetParent(frame), board);
    sqlTable* rounds = dialog.GetRounds();
    ASSERT_TRUE(rounds);
    // One row per round: row 0 is round 1 and row 1 is round 2.
    ASSERT_EQ(rounds->GetNbRows(), 2);
    // The stored title is shown and kept; the other is generated.
    EXPECT_EQ(rounds->GetCellByName("Name", 0), "Demi");
    EXPECT_EQ(rounds->GetCellByName("Name", 1), "Finale");
    EXPECT_EQ(rounds->GetCellIntByName("Run", 1, 0), 2);
    EXPECT_EQ(rounds->GetCellIntByName("Diff", 1, 0), 500);

    // Row 1 holds the default of 500, so finding 800 there afterwards shows that the value was
    // copied down once the question was answered Yes.
    rounds->SetCellIntByName("Diff", 0, 800);
    prompt.answers = {wxYES};
    EXPECT_TRUE(dialog.Propagate(0));
    EXPECT_EQ(prompt.entries.back().text, "Propagation de la valeur vers le bas ?");
    EXPECT_EQ(rounds->GetCellIntByName("Diff", 1, 0), 800);

    advGrid* grid = dialog.GetGrid();
    ASSERT_TRUE(grid);
    grid->SelectRow(0);
    // The second argument adds to the selection; without it row 1 would replace row 0 and a single
    // round would be deleted.
    grid->SelectRow(1, true);
    prompt.answers = {wxYES};
    // Returns the number of rounds cleared, the same 2 as in the question. Both the results and
    // the times of these rounds leave the database at once, before the dialog is validated.
    EXPECT_EQ(dialog.ClearSelected(), 2);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Confirmation de l'éffacement des 2 tours selectionnés ?"));
    EXPECT_EQ(Count("Select Count(*) From Resultat_Parallele"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono"), 0);

    auto* unit = dialog.GetTemplateObject<wxComboBox>("combo_fmt_time");
    ASSERT_TRUE(unit);
    // wxWidgets sends no event for a selection set by code, so Validate has to read the control
    // itself. Entry 1 is "cs".
    unit->SetSelection(1);
    EXPECT_TRUE(dialog.Validate());
    EXPECT_EQ(Count("Select Count(*) From Epreuve Where Tir = 'cs' And Distance = 'PARALLELE ECART'"), 1);
    // The Diff column is stored in Nombre_de_portes. Two rows match although one was inserted, so
    // validating also creates the row of round 2.
    EXPECT_EQ(Count("Select Count(*) From Epreuve_Alpine_Manche Where Code_evenement = 21 And Nombre_de_portes = 800"),
              2);
    // The stored title survives the writing, and the generated "Finale" does not take its place.
    EXPECT_EQ(Count("Select Count(*) From Epreuve_Alpine_Manche Where Nom_traceur = 'Demi'"), 1);
    // Validating also refreshes the open board: hundredths give two decimals in the format and
    // "cs" at the end of the title.
    EXPECT_EQ(board->GetFormatDiff(), "[DIFF]%xs.%2f");
    EXPECT_EQ(board->GetTitle(), wxString::FromUTF8("Evénement n°21 / PARALLELE ECART / KVB / cs"));
}
TEST_F(ParallelWindowTest, ReportsAndTheLayoutsRunCount)
{
    // The mode is set before Open so that the board loads with it. The time 99999 is a marker: a
    // ranking written back to the table would replace it or add rows.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Distance = 'LNT' Where Code_evenement = 21",
                         "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
                         "(21, 1, 'C1', 99999)"}));
    Open({{21, 1}});
    panelParallel* board = frame->GetCurrentBoard();
    ASSERT_TRUE(board);
    luaAppConsole* console = board->GetTemplate(false)->GetLuaConsole(false);
    ASSERT_TRUE(console);
    lua_State* L = console->GetState();
    // The call runs in the layout's own Lua state, so it reaches the GetNbRun that the layout's
    // scripts see. Round 1 has two runs.
    ASSERT_EQ(luaL_dostring(L, "return GetNbRun(1)"), LUA_OK);
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    // Empties the stack, which belongs to the layout's console, before the prints go on using the
    // board.
    lua_settop(L, 0);
    EXPECT_TRUE(board->PrintList());
    EXPECT_TRUE(board->PrintBracket());
    // A print computes the LNT ranking in memory only.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche"), 1);
    // The row count alone would miss an update in place, so the marker is checked as well.
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche"), 99999);
}
} // namespace parallelWindowTest
