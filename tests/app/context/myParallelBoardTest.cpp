// The parallel board without window, on SQLite and MariaDB: the bracket's
// shape, seeding order, the run cells' texts and states per mode and unit,
// the pairings stored by "Fixation", the deletion of a tour, the reports'
// copy that never writes, and the edition's seven script functions.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myParallelBoard.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace
{
// Event 1, race 1 (discipline `discipline`), `n` competitors C1.. with
// ranks 1.. and bibs 11..; `distance` and `tir` as the race's mode and unit.
std::vector<wxString> ParallelEvent(int n, const char* discipline = "PSL", const char* distance = nullptr,
                                    const char* tir = nullptr)
{
    // Only builds the statements; Given() runs them. A null distance or tir becomes an unquoted
    // SQL NULL, not the text 'NULL'. With n = 0 the event and the race exist without competitors;
    // i = 3 gives C3, bib 13, rank 3, NOM3 P3.
    std::vector<wxString> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
        wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                         "Code_saison, Code_discipline, Sexe, Nombre_de_manche, Distance, Tir) Values "
                         "(1, 1, 'ALP', 'FFS', '2025', '%s', 'T', 1, %s, %s)",
                         discipline, distance ? wxString("'") + distance + "'" : wxString("NULL"),
                         tir ? wxString("'") + tir + "'" : wxString("NULL"))};
    for (int i = 1; i <= n; ++i)
        sql.push_back(wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Rang, Nom, "
                                       "Prenom, Sexe, An) Values (1, 'C%d', %d, %d, 'NOM%d', 'P%d', 'M', 2000)",
                                       i, 10 + i, i, i, i));
    return sql;
}

// The tests share one order: Given() and Course() write the rows first, then Board() is built on
// them, so whatever the board reads at construction is already there. Count() then looks at the
// database itself, apart from what the board holds in memory.
class ParallelBoardTest : public CompetitionTest
{
protected:
    // Runs the statements one at a time and stops at the first failure. The ASSERT leaves only
    // this helper, so the calling test goes on after it.
    void Given(const std::vector<wxString>& statements)
    {
        for (const wxString& sql : statements)
            ASSERT_TRUE(db->Run({sql}));
    }
    std::unique_ptr<myParallelBoard> Board()
    {
        // Event 1 and race 1 are the ones ParallelEvent() creates. The board works on the
        // fixture's base, so it must not outlive the test body.
        return std::make_unique<myParallelBoard>(*base, 1, 1);
    }
    // A course row of a heat with its run gaps (nullptr: null) and chrono
    // times; a run with a gap has its passage.
    ::testing::AssertionResult Course(int tour, int heat, char lane, const char* code, const char* bib,
                                      std::vector<const char*> gaps, std::vector<const char*> chronos = {})
    {
        // The column list and the value list grow in step. Code_sequence holds the character code
        // of the lane, 76 for 'L' and 82 for 'R'; a lane other than 'L' is stored as 82.
        wxString columns = "Code_evenement, Code_tour, Code_niveau, Code_sequence, Code_coureur, Info";
        wxString values =
            wxString::Format("1, %d, %d, %d, '%s', '%s'", tour, heat, lane == 'L' ? 76 : 82, code, bib);
        // A null gap leaves its columns out of the statement altogether. For example {nullptr,
        // "50"} adds only Tps2 and Passage2, with the values 50 and 1.
        for (size_t k = 0; k < gaps.size(); ++k)
            if (gaps[k])
            {
                columns += wxString::Format(", Tps%d, Passage%d", int(k + 1), int(k + 1));
                values += wxString(", ") + gaps[k] + ", 1";
            }
        // Chrono times are independent of the gaps and set no passage, so a run given only a
        // chrono time has no Passage value from here.
        for (size_t k = 0; k < chronos.size(); ++k)
            if (chronos[k])
            {
                columns += wxString::Format(", Tps%d_chrono", int(k + 1));
                values += wxString(", ") + chronos[k];
            }
        return db->Run({"Insert Into Resultat_Parallele (" + columns + ") Values (" + values + ")"});
    }
    // Returns the value of the first cell, not a number of rows, so it also reads single fields
    // such as Code_duel. A failed query or a result without exactly one row gives -1, which keeps
    // 0 as a real answer.
    int Count(const wxString& sql)
    {
        std::unique_ptr<sqlTable> rows(db->engine->SelectTable(sql));
        return rows && rows->GetNbRows() == 1 ? rows->GetCellInt(0, 0, -1) : -1;
    }
};

// Expected texts go through the same formatter as the board's. The tests therefore pin which
// numbers appear and how they are joined, not how the formatter writes its digits.
std::string Diff(int ms, const char* format = "[DIFF]%xs.%3f")
{
    return sqlChrono::FormatChrono(ms, format).ToStdString();
}
} // namespace

TEST_P(ParallelBoardTest, BracketShapeFollowsTheCompetitors)
{
    struct Case
    {
        int competitors;
        std::vector<int> heats;
    };
    // The field is rounded up to a power of two: 3 competitors take a bracket of 4 with two tours,
    // 5 take one of 8 with three tours of 4, 2 and 2 heats. From 3 competitors on, the last tour
    // has two heats instead of one.
    const Case cases[] = {{1, {1}}, {2, {1}}, {3, {2, 2}}, {4, {2, 2}}, {5, {4, 2, 2}}, {8, {4, 2, 2}}};
    for (const Case& c : cases)
    {
        // Each case creates event 1 again, so the previous case's rows must go first; otherwise
        // its competitors would clash with the new ones or be counted with them.
        ASSERT_TRUE(db->Run({"Delete From Resultat", "Delete From Epreuve", "Delete From Evenement"}));
        Given(ParallelEvent(c.competitors));
        const auto board = Board();
        ASSERT_EQ(board->GetNbTour(), static_cast<int>(c.heats.size())) << c.competitors;
        for (size_t t = 0; t < c.heats.size(); ++t)
            EXPECT_EQ(board->GetNbHeat(static_cast<int>(t + 1)), c.heats[t]) << c.competitors << " tour " << t + 1;
        // Without run rows: 2 runs, 500 ms, generated titles.
        EXPECT_EQ(board->GetNbRun(1), 2);
        EXPECT_EQ(board->GetNombreDePortes(1), 500);
        EXPECT_EQ(board->GetTourLabel(board->GetNbTour()), "Finale");
    }
    // The arguments are the tour and the number of tours: tour 1 of 3 is two steps before the
    // final, hence "1/4 Finale".
    EXPECT_EQ(myParallelBoard::GetRoundLabel(1, 3), "1/4 Finale");
    EXPECT_EQ(myParallelBoard::GetRoundLabel(2, 3), "1/2 Finale");
}

TEST_P(ParallelBoardTest, EqualRanksAreBrokenByBib)
{
    Given(ParallelEvent(0));
    // A and B share rank 1 and are inserted with the higher bib first, so insertion order cannot
    // give the right answer by chance. The board must place B (bib 4) before A (bib 7), and C
    // keeps rank 3.
    ASSERT_TRUE(db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Rang, Nom, Prenom) Values "
                         "(1, 'A', 7, 1, 'SEPT', 'S'), (1, 'B', 4, 1, 'QUATRE', 'Q'), (1, 'C', 9, 3, 'NEUF', 'N')"}));
    const auto board = Board();
    // This is the board's own copy of the results, where the ranks have been made distinct. The
    // closing query reads the database, where two rows still have rank 1.
    const sqlTable* results = board->GetBase()->GetTable("Resultat");
    ASSERT_EQ(results->GetNbRows(), 3);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(results->GetCellIntByName("Rang", row, -1), row + 1);
        EXPECT_EQ(results->GetCellIntByName("Dossard", row, -1), std::vector<int>({4, 7, 9})[row]);
    }
    // Nothing of it was written.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Rang = 1"), 2);
}

TEST_P(ParallelBoardTest, GapCellsShowTheRunAndTheTotal)
{
    Given(ParallelEvent(2));
    // C1 gains 200 in run 1 and loses 50 in run 2, so the total after run 2 is -200 + 50 = -150.
    // C2 has no value for run 1.
    ASSERT_TRUE(Course(1, 1, 'L', "C1", "11", {"-200", "50"}));
    ASSERT_TRUE(Course(1, 1, 'R', "C2", "12", {nullptr, "50"}));
    const auto board = Board();
    ASSERT_EQ(board->GetMode(), myParallelBoard::kModeEcart);
    const auto run1 = board->GetCell(1, 1, 'L', 1);
    EXPECT_EQ(run1.text, Diff(-200));
    EXPECT_EQ(run1.state, myParallelBoard::kStateAhead);
    const auto run2 = board->GetCell(1, 1, 'L', 2);
    EXPECT_EQ(run2.text.ToStdString(), Diff(50) + " / " + Diff(-150));
    // The state follows the total, not the run: run 2 alone is +50, which would be behind, but
    // -150 overall is still ahead.
    EXPECT_EQ(run2.state, myParallelBoard::kStateAhead);
    // Run 1 missing: the total is unknown.
    const auto right = board->GetCell(1, 1, 'R', 2);
    EXPECT_EQ(right.text.ToStdString(), Diff(50) + " / ?");
    // Run 2 is +50 here too, yet no state is given, because without run 1 there is no total to
    // judge.
    EXPECT_EQ(right.state, myParallelBoard::kStateNone);
    const auto none = board->GetCell(1, 1, 'R', 1);
    // A run without a gap shows an empty cell; the question mark stands only for an unknown total
    // beside a known run.
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.state, myParallelBoard::kStateNone);
}

TEST_P(ParallelBoardTest, TimeCellsAndHundredths)
{
    Given(ParallelEvent(2, "PSL", "PARALLELE TOTAL", "cs"));
    ASSERT_TRUE(Course(1, 1, 'L', "C1", "11", {"120"}, {"25340"}));
    const auto board = Board();
    EXPECT_EQ(board->GetMode(), myParallelBoard::kModeTotal);
    // The unit "cs" cuts the gap format to two decimals, where the default used by Diff() has
    // three.
    EXPECT_EQ(board->GetFormatDiff(), "[DIFF]%xs.%2f");
    const auto cell = board->GetCell(1, 1, 'L', 1);
    // In total mode the cell shows the run's chrono time first, with the gap in brackets after it.
    EXPECT_EQ(cell.text.ToStdString(), sqlChrono::FormatChrono(25340, "[P10]%-1h%-1m%2s.%2f").ToStdString() + " [" +
                                           Diff(120, "[DIFF]%xs.%2f") + "]");
    EXPECT_EQ(cell.state, myParallelBoard::kStateBehind);
    // KVB appears in the title although ParallelEvent() leaves Penalite_tir out of the race row.
    EXPECT_EQ(board->GetTitle(), wxString::FromUTF8("Evénement n°1 / PARALLELE TOTAL / KVB / cs"));
}

TEST_P(ParallelBoardTest, UnknownDistanceKeepsTheMode)
{
    Given(ParallelEvent(2, "PSL", "LNT"));
    const auto board = Board();
    ASSERT_EQ(board->GetMode(), myParallelBoard::kModeLNT);
    // The change is made on the board's record in memory, not in the database, and LoadMode()
    // reads it from there. An unknown text gives false and leaves the current mode as it was.
    board->GetBase()->GetRecord("Epreuve")->SetByName("Distance", "SLALOM");
    EXPECT_FALSE(board->LoadMode());
    EXPECT_EQ(board->GetMode(), myParallelBoard::kModeLNT);
    EXPECT_EQ(myParallelBoard::ModeOfText("TEAM EVENT TOTAL"), 7);
    EXPECT_EQ(myParallelBoard::TextOfMode(5), "KO-SYSTEM");
}

TEST_P(ParallelBoardTest, FixationStoresEachKnownLaneOnce)
{
    Given(ParallelEvent(4));
    // A stored lane is never overwritten.
    ASSERT_TRUE(Course(1, 2, 'L', "C3", "13", {}));
    const auto board = Board();
    // A refresh reads only.
    for (int t = 1; t <= board->GetNbTour(); ++t)
        for (int h = 1; h <= board->GetNbHeat(t); ++h)
            board->GetLaneIdentity(t, h, 'L');
    EXPECT_EQ(Count("Select Count(*) From Resultat_Parallele"), 1);
    int stored = 0;
    // StoreHeat() returns how many lanes it wrote. Tour 1 has 2 heats of 2 lanes, less the one
    // already stored, which gives 3; tour 2 adds none, since no result yet tells who advances.
    for (int t = 1; t <= board->GetNbTour(); ++t)
        for (int h = 1; h <= board->GetNbHeat(t); ++h)
            stored += board->StoreHeat(t, h);
    // Tour 1: four lanes, one of them already stored; tour 2 unknown.
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Parallele"), 4);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Parallele Where Code_tour = 1 And Code_niveau = 2 And "
                    "Code_sequence = 76 And Code_coureur = 'C3'"),
              1);
    int again = 0;
    for (int h = 1; h <= 2; ++h)
        again += board->StoreHeat(1, h);
    // A second pass writes nothing, so storing the same heats again does no harm.
    EXPECT_EQ(again, 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Parallele"), 4);
}

TEST_P(ParallelBoardTest, DeletingATourRemovesItsWholeCodeRange)
{
    Given(ParallelEvent(8));
    // The codes of tour t run from t * 100000 up to just below the next multiple. Three rows lie
    // in tour 2's range, 299999 being its last code; 100011 and 300011 belong to the neighbouring
    // tours and must survive.
    ASSERT_TRUE(db->Run(
        {"Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Dossard, Heure) Values "
         "(1, 200011, 1, 11, 1000), (1, 200300, 2, 11, 1000), (1, 299999, 3, 11, 1000), "
         "(1, 100011, 4, 11, 1000), (1, 300011, 5, 11, 1000)"}));
    ASSERT_TRUE(Course(2, 1, 'L', "C1", "11", {"10"}));
    ASSERT_TRUE(Course(1, 1, 'L', "C1", "11", {"10"}));
    const auto board = Board();
    EXPECT_TRUE(board->DeleteTour(2));
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono"), 2);
    // Together with the count of 2 above, an empty range proves that the two rows left are the
    // neighbours' and not a chance mix.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Chrono Where Code_manche >= 200000 And Code_manche < 300000"),
              0);
    // The row of tour 1 is the one that stays.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Parallele"), 1);
}

TEST_P(ParallelBoardTest, ReportsBuildTheLntRankingWithoutWriting)
{
    Given(ParallelEvent(2, "PSL", "LNT"));
    // C1 already has a ranking row with a recognisable time. If building the report wrote
    // anything, the row count or the 99999 below would change.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) "
                         "Values (1, 1, 'C1', 99999)"}));
    ASSERT_TRUE(Course(1, 1, 'L', "C1", "11", {"-10", "20"}, {"25000", "26000"}));
    ASSERT_TRUE(Course(1, 1, 'R', "C2", "12", {"10", "-20"}, {"25010", "25980"}));
    const auto board = Board();
    // The caller owns the report base, hence the unique_ptr.
    std::unique_ptr<myBase> report(board->NewReportBase());
    ASSERT_TRUE(report);
    const sqlTable* body = report->GetTable("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetNbRows(), 2);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche"), 1);
    EXPECT_EQ(Count("Select Tps_chrono From Resultat_Manche"), 99999);
    // "Fixation" stores it.
    EXPECT_TRUE(board->StoreRankingLNT());
    // The count is 2 and not 3: C2 gets a row, and C1's earlier one is not doubled.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche"), 2);
}

TEST_P(ParallelBoardTest, RankingFilterKeepsTheTwoBibs)
{
    Given(ParallelEvent(4));
    const auto board = Board();
    ASSERT_EQ(board->GetTableRanking()->GetNbRows(), 4);
    // Blanks around a bib are ignored, so " 14 " still matches.
    board->SetRankingFilter("12", " 14 ");
    EXPECT_EQ(board->GetTableRanking()->GetNbRows(), 2);
    // A text that is no bib empties the ranking; it does not fall back to showing bib 12 alone.
    board->SetRankingFilter("12", "x");
    EXPECT_EQ(board->GetTableRanking()->GetNbRows(), 0);
    // The name is found although the filter has just emptied the ranking, so the lookup does not
    // depend on the filtered rows.
    EXPECT_EQ(board->GetNameOfBib("13"), "NOM3 P3");
    EXPECT_EQ(board->GetNameOfBib("99"), "");
}

TEST_P(ParallelBoardTest, EditionFunctions)
{
    Given(ParallelEvent(4, "PSL"));
    // Gives C1 a team member number 2 and no number 3, for the two GetEquipier() checks.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Equipe (Code_evenement, Code_coureur, Numero, Nom, Prenom) Values "
                         "(1, 'C1', 2, 'MEMBRE', 'Deux')"}));
    ASSERT_TRUE(Course(1, 1, 'L', "C1", "11", {"-30"}, {"25000"}));
    ASSERT_TRUE(Course(1, 1, 'R', "C4", "14", {"30"}, {"25030"}));
    const auto board = Board();
    std::unique_ptr<myBase> copy(board->NewReportBase());
    // No standard Lua libraries are opened in this state, so the snippets can use only the
    // language itself and the registered functions.
    lua_State* L = luaL_newstate();
    myBase::RegisterLuaParallele(L);
    // Runs a snippet and turns its result into text: "nil" for nil, so that it differs from an
    // empty string, and "error: ..." on failure. The result is copied before the stack is cleared,
    // because the pointer from lua_tostring is valid only while the value stays there.
    const auto run = [L](const char* code) {
        if (luaL_dostring(L, code) != LUA_OK)
            return std::string("error: ") + lua_tostring(L, -1);
        std::string out = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, 0);
        return out;
    };
    // Without base: nil, and 1 for GetNbRun.
    EXPECT_EQ(run("return GetDiff(1, 1, 'L', 1)"), "nil");
    EXPECT_EQ(run("return GetNbRun(1)"), "1");
    // The functions find their data through the Lua global "base". copy keeps the ownership and
    // must live as long as the script uses it.
    luaTools::PushSqlBase(L, copy.get());
    lua_setglobal(L, "base");
    // The script's own globals supply the formats. "[P1]" differs from the "[P10]" of the board's
    // cells, so the GetTime() check below shows whose format is used. The final return 1 only
    // gives run() a value to read.
    ASSERT_EQ(run("format_diff = '[DIFF]%xs.%3f' format_time = '[P1]%-1h%-1m%2s.%3f' return 1"), "1");
    EXPECT_EQ(run("return GetDiff(1, 1, 'L', 1)"), Diff(-30));
    // Only a capital 'L' means the left lane: the small letter gives the right lane's +30.
    EXPECT_EQ(run("return GetDiff(1, 1, 'l', 1)"), Diff(30));
    // A run without a gap gives an empty text, not nil; nil is what a missing base or a wrong
    // argument count gives.
    EXPECT_EQ(run("return GetDiff(1, 1, 'L', 2)"), "");
    EXPECT_EQ(run("return GetTime(1, 1, 'L', 1)"),
              sqlChrono::FormatChrono(25000, "[P1]%-1h%-1m%2s.%3f").ToStdString());
    // Run 2: the left lane is run 1's right lane.
    EXPECT_EQ(run("return GetCellLeft(2, 1, 2, 'Dossard')"), "");
    // The arguments are tour, heat, run and column. In run 1 bib 11 is on the left and 14 on the
    // right, so in run 2 the left lane holds 14. The check before this one asks for tour 2, which
    // has no pairing yet.
    EXPECT_EQ(run("return GetCellLeft(1, 1, 2, 'Dossard')"), "14");
    EXPECT_EQ(run("return GetCellRight(1, 1, 1, 'Dossard')"), "14");
    EXPECT_EQ(run("return GetNbRun(1)"), std::to_string(board->GetNbRun(1)));
    EXPECT_EQ(run("return GetTourLabel(2)"), "Finale");
    EXPECT_EQ(run("return GetEquipier('C1', 2)"), "MEMBRE Deux");
    EXPECT_EQ(run("return GetEquipier('C1', 3)"), "");
    // The argument counts are exact.
    for (const char* wrong : {"return GetCellLeft(1, 1, 1)", "return GetDiff(1, 1, 'L')", "return GetTime()",
                              "return GetTourLabel(1, 2)", "return GetEquipier('C1')"})
        EXPECT_EQ(run(wrong), "nil") << wrong;
    // GetNbRun() is the exception to the nil rule: it answers 1, as it does without a base.
    EXPECT_EQ(run("return GetNbRun()"), "1");
    lua_close(L);
}

TEST_P(ParallelBoardTest, SettingsAreWrittenTogether)
{
    Given(ParallelEvent(4, "KOSYSTEM"));
    // Only tour 1 has a stored title. Tour 2 has no row, so its title "Finale" is generated, and
    // its row is created later by the save.
    ASSERT_TRUE(db->Run({"Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nom_traceur) "
                         "Values (1, 1, 1, 'Demi')"}));
    const auto board = Board();
    auto tours = board->GetTourSettings();
    ASSERT_EQ(tours.size(), 2u);
    EXPECT_EQ(tours[0].title, "Demi");
    EXPECT_EQ(tours[1].title, "Finale");
    EXPECT_EQ(tours[1].runs, 1);
    // Only the gap of tour 2 is changed; the other values go back as they were read.
    tours[1].gap = 800;
    wxString error;
    ASSERT_TRUE(board->SaveSettings("cs", "KO-SYSTEM", "QRX", tours, error)) << error;
    EXPECT_EQ(Count("Select Count(*) From Epreuve Where Tir = 'cs' And Distance = 'KO-SYSTEM' And Penalite_tir = "
                    "'QRX' And Code_origine = 'ALP'"),
              1);
    EXPECT_EQ(Count("Select Count(*) From Epreuve_Alpine_Manche"), 2);
    EXPECT_EQ(Count("Select Nombre_de_portes From Epreuve_Alpine_Manche Where Code_manche = 2"), 800);
    // The new mode is checked after an explicit LoadMode(), which takes it from the race just
    // saved.
    ASSERT_TRUE(board->LoadMode());
    EXPECT_EQ(board->GetMode(), myParallelBoard::kModeKoSystem);
    EXPECT_EQ(board->GetTypeParallel(), 1);
    EXPECT_EQ(board->GetNombreDePortes(2), 800);
    EXPECT_EQ(board->GetTourLabel(1), "Demi");

    // A title the column cannot take: nothing is kept, the error is told.
    tours[0].title = wxString('x', 400);
    tours[1].gap = 100;
    // SQLite does not enforce the declared length of a text column and would accept 400
    // characters, so the refusal can be tested on MariaDB only.
    if (GetParam() == "mariadb")
    {
        EXPECT_FALSE(board->SaveSettings("ms", "LNT", "KVB", tours, error));
        EXPECT_FALSE(error.empty());
        // The refused save carried a gap of 100 and the unit "ms". Finding 800 and 'cs' still
        // stored shows that tours and race are kept or dropped as one.
        EXPECT_EQ(Count("Select Nombre_de_portes From Epreuve_Alpine_Manche Where Code_manche = 2"), 800);
        EXPECT_EQ(Count("Select Count(*) From Epreuve Where Tir = 'cs'"), 1);
    }
}

TEST_P(ParallelBoardTest, LntDuelNamesTheHeatAndTextsOfTheWindow)
{
    Given(ParallelEvent(2));
    ASSERT_TRUE(myParallelTiming::WriteLntDuel(*base, 1, 2, 3, 1, 4));
    ASSERT_TRUE(myParallelTiming::WriteLntDuel(*base, 1, 2, 4, 2, 4));
    // The second call replaces the first one's row: one row is left, with Id 1.
    EXPECT_EQ(Count("Select Count(*) From lnt_duel"), 1);
    EXPECT_EQ(Count("Select Code_duel From lnt_duel Where Id = 1"), 4);
    EXPECT_EQ(Count("Select Code_manche From lnt_duel Where Id = 1"), 2);
    EXPECT_EQ(myParallelTiming::BannerText("12", "EQUIPE", true, 2, "MEMBRE B"), "12 - EQUIPE (12.2 MEMBRE B)");
    // A team's banner keeps the brackets and the blank even when the member's name is empty.
    // Without the team flag, in the next check, the member number is ignored.
    EXPECT_EQ(myParallelTiming::BannerText("12", "EQUIPE", true, 2, ""), "12 - EQUIPE (12.2 )");
    EXPECT_EQ(myParallelTiming::BannerText("7", "NOM P", false, 1, ""), "7 - NOM P");
    EXPECT_EQ(myParallelTiming::PageTitle(*base, 1, 1), wxString::FromUTF8("Ev n°1, Ep n+ 1"));
    // A race number of -1 leaves the race part out of the title.
    EXPECT_EQ(myParallelTiming::PageTitle(*base, 1, -1), wxString::FromUTF8("Ev n°1"));
    ASSERT_TRUE(db->Run({"Update Evenement Set Commentaire_live = 'Nocturne'"}));
    // A live comment on the event replaces the generated title entirely.
    EXPECT_EQ(myParallelTiming::PageTitle(*base, 1, -1), "Nocturne");
}

RT_ON_EVERY_ENGINE(ParallelBoardTest);
