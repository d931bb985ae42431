// Judged races: run scores by every judge or the middle ones, course and
// overall scores, the tie tolerance and the parity split of the ranks, the
// board's columns and the whole build from the stored marks.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"

namespace
{
// A slopestyle of four competitors (bibs 1..4): a qualification course of
// two runs and three judges, a final course of two runs (best one counts);
// the overall score sums the final courses.
const std::initializer_list<wxString> kNotationEvent = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'FS', 'FFS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values "
    "(1, 1, 'FS', 'FFS', '2025', 'SLS', 'G', 'U21', 'T', '', 1)",
    "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max) Values "
    "('FS', 'FFS', '2025', 'G', 'U21', 2000, 2010)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Nation) Values "
    "(1, 'A', 1, 'A', 'a', 'M', 2005, 'FRA'), (1, 'B', 2, 'B', 'b', 'M', 2005, 'FRA'), "
    "(1, 'C', 3, 'C', 'c', 'M', 2005, 'SUI'), (1, 'D', 4, 'D', 'd', 'M', 2005, 'ITA')",
    "Insert Into Evenement_Parametre (Code_evenement, Code_epreuve, Ordre, Code_param, Valeur) Values "
    "(1, 1, 1, 'NB_COURSE', '2'), (1, 1, 2, 'C1_NB_MANCHE', '2'), (1, 1, 3, 'C1_NB_JUGE', '3'), "
    "(1, 1, 4, 'C1_QUALIFICATION', 'Q'), (1, 1, 5, 'C1_TYPE_CLT_COURSE', '0'), "
    "(1, 1, 6, 'C2_NB_MANCHE', '2'), (1, 1, 7, 'C2_NB_JUGE', '3'), (1, 1, 8, 'C2_TYPE_CLT_COURSE', '1'), "
    "(1, 1, 9, 'TYPE_CLT_TOTAL', '0'), (1, 1, 10, 'C2_CUT', 'a;b;4;0|x|y')",
};

// Every judge's mark of a competitor in one run of one course.
wxString NotationMarks(const char* code, int course, int run, std::vector<double> marks)
{
    // Judge numbers come from the position in the vector: {8, 8, 8} writes judges 1, 2 and 3 as
    // three rows of one insert. Pass at least one mark, as an empty vector would leave nothing
    // after "Values".
    wxString sql = "Insert Into Resultat_Notation (Code_evenement, Code_coureur, Code_course, Code_manche, Code_juge, "
                   "Note) Values ";
    for (size_t j = 0; j < marks.size(); ++j)
        sql += wxString::Format("%s(1, '%s', %d, %d, %d, %.4f)", j ? ", " : "", code, course, run,
                                static_cast<int>(j + 1), marks[j]);
    return sql;
}

// A double cell of row 0 in its shortest form, empty when null.
wxString Score(const sqlTable& table, const char* column)
{
    // The %g form drops trailing zeros, so 27.0 compares as "27", and a null cell gives "" so that
    // a missing score is told apart from a score of 0.
    return table.IsCellNullByName(column, 0) ? wxString()
                                             : wxString::Format("%g", table.GetCellDoubleByName(column, 0, 0.0));
}

// Fixture on the slopestyle above. Whole builds go through Build and are read back by competitor
// code with Of, while the tests of single calculations fill small tables by hand and call the
// calculation directly.
class NotationTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kNotationEvent; }
    // Loads the event again before building, so marks and settings that a test writes with db->Run
    // must be in place before this call. The caller owns the returned table.
    std::unique_ptr<sqlTable> Build()
    {
        base->LoadEvenementData(1, 1, 1);
        return std::unique_ptr<sqlTable>(base->CreateTableRankingSlopestyle(1));
    }
    // Reads one cell as text whatever its type, so that one kind of comparison covers scores and
    // ranks. "?" means an unknown competitor or column, "" a null cell; keeping them apart stops a
    // misspelt column from passing as an empty score.
    static std::string Of(const sqlTable& table, const char* code, const wxString& column)
    {
        const int row = table.GetIndexRowByName("Code_coureur", code);
        const int c = table.GetIndexColumn(column);
        if (row < 0 || c < 0)
            return "?";
        if (table.IsCellNull(c, row))
            return "";
        // Scores are double columns and are printed in short form; other columns are read as
        // integers, where -99 would show a value that could not be read.
        if (table.GetColumnType(c) == sqlTypeDouble)
            return wxString::Format("%g", table.GetCellDouble(c, row, 0.0)).ToStdString();
        return std::to_string(table.GetCellInt(c, row, -99));
    }
    // A table of one row with the judges' columns of course 1 run 1 and the
    // run score.
    static std::unique_ptr<sqlTable> OneRun(const std::vector<const char*>& marks)
    {
        auto table = std::make_unique<sqlTable>(wxString("t"));
        // The judges' columns are added first and in order, so judge j + 1 sits at column index j.
        // The loop that fills the marks relies on this, and the score column must stay behind
        // them.
        for (size_t j = 0; j < marks.size(); ++j)
            table->AddColumnDouble(wxString::Format("Notation_C1_M1_J%d", static_cast<int>(j + 1)));
        table->AddColumnDouble("Notation_C1_M1");
        table->AddRow();
        // A nullptr mark leaves its cell null, which stands for a judge who gave no mark; it is
        // not the same as "0".
        for (size_t j = 0; j < marks.size(); ++j)
            if (marks[j])
                table->SetCellDouble(static_cast<int>(j), 0, std::atof(marks[j]));
        return table;
    }
};
} // namespace

// Checks the score of one run from its judges' marks. A counted value of 0 takes every judge,
// another value keeps that many middle marks, and "A" asks for the average instead of the sum.
TEST_F(NotationTest, RunScores)
{
    struct Case
    {
        std::vector<const char*> marks;
        int counted;
        const char* total;
        const char* score;
    };
    // With three counted out of 7, 8, 8.5, 9 and 9.5, the marks 7 and 9.5 drop out and 8 + 8.5 + 9
    // gives 25.5, or 8.5 as an average. Six marks have three to drop, here 9.5, 6 and 7, so the
    // sum is 25.5 again. With four marks only the 8 goes and 27 is left.
    const Case cases[] = {
        {{"7.0", "8.0", "8.5", "9.0", "9.5"}, 3, "", "25.5"},
        {{"7.0", "8.0", "8.5", "9.0", "9.5"}, 3, "A", "8.5"},
        {{"7.0", "8.0", "8.5", "9.0", "9.5", "6.0"}, 3, "", "25.5"}, // one highest, two lowest out
        {{nullptr, "8.0", "8.5", "9.0", "9.5"}, 3, "", "27"},        // four marks: the lowest out
        {{nullptr, nullptr, nullptr, "9.0", "9.5"}, 3, "", ""},      // fewer marks than counted
        {{"7.0", "8.0", "8.5"}, 0, "", "23.5"},
        {{"7.0", "8.0", "9.0"}, 0, "A", "8"},
        {{"7.0", nullptr, "8.5"}, 0, "", ""}, // every judge: one missing empties it
    };
    for (const Case& c : cases)
    {
        auto table = OneRun(c.marks);
        const int judges = static_cast<int>(c.marks.size());
        // True is expected even in the cases where the score stays empty: too few marks is a valid
        // outcome, not a failure.
        EXPECT_TRUE(base->CalculNotationManche(table.get(), 0, 1, 1, judges, c.counted, c.total));
        EXPECT_EQ(Score(*table, "Notation_C1_M1"), c.score) << c.counted << c.total;
    }
    // A run without its score column.
    auto table = OneRun({"7.0"});
    // Asks for run 2 of a table that has just Notation_C1_M1, so there is nowhere to put the score
    // and the call answers false.
    EXPECT_FALSE(base->CalculNotationManche(table.get(), 0, 1, 2, 1, 0, ""));
}

// Goes one level up twice: run scores into a course score, then course scores into the overall
// score. The last argument is how many of the best to add, with 0 adding them all.
TEST_F(NotationTest, CourseAndOverallScores)
{
    sqlTable table("t");
    for (const char* name :
         {"Notation_C1_M1", "Notation_C1_M2", "Notation_C1_M3", "Notation_C1", "Notation_C2", "Notation"})
        table.AddColumnDouble(name);
    table.AddRow();
    table.SetCellDoubleByName("Notation_C1_M1", 0, 60);
    table.SetCellDoubleByName("Notation_C1_M2", 0, 75);
    table.SetCellDoubleByName("Notation_C1_M3", 0, 70);
    // The best two of 60, 75 and 70 give 75 + 70 = 145; with 0 all three add up to 205.
    EXPECT_TRUE(base->CalculNotationCourse(&table, 0, 1, 3, 2));
    EXPECT_EQ(Score(table, "Notation_C1"), "145");
    EXPECT_TRUE(base->CalculNotationCourse(&table, 0, 1, 3, 0));
    EXPECT_EQ(Score(table, "Notation_C1"), "205");
    // With just the 60 left, two runs can't be found and the 145 or 205 of before must be cleared,
    // not kept. Asking for the best one still gives 60.
    table.SetCellNullByName("Notation_C1_M2", 0);
    table.SetCellNullByName("Notation_C1_M3", 0);
    EXPECT_TRUE(base->CalculNotationCourse(&table, 0, 1, 3, 2));
    EXPECT_EQ(table.GetCellByName("Notation_C1", 0), "");
    EXPECT_TRUE(base->CalculNotationCourse(&table, 0, 1, 3, 1));
    EXPECT_EQ(Score(table, "Notation_C1"), "60");
    // The table has no columns for course 3, so this is false, unlike a course whose score is
    // merely empty.
    EXPECT_FALSE(base->CalculNotationCourse(&table, 0, 3, 3, 1));

    // A qualification course never counts in the overall score.
    sqlTable courses("courses");
    // Row order ties this table to the score columns: row 0 describes Notation_C1 and row 1
    // describes Notation_C2.
    courses.AddColumnChar("Qualification", 1);
    courses.AddRow();
    courses.AddRow();
    courses.SetCellByName("Qualification", 0, "Q");
    courses.SetCellByName("Qualification", 1, "F");
    table.SetCellDoubleByName("Notation_C1", 0, 90);
    table.SetCellDoubleByName("Notation_C2", 0, 80);
    // Course 1 holds 90 but is marked "Q", so course 2 alone gives 80.
    EXPECT_TRUE(base->CalculNotationTotal(&table, 0, &courses, 0));
    EXPECT_EQ(Score(table, "Notation"), "80");
    // The best single course is still 80: the qualification course is left out before the best is
    // chosen, or this would be 90.
    EXPECT_TRUE(base->CalculNotationTotal(&table, 0, &courses, 1));
    EXPECT_EQ(Score(table, "Notation"), "80");
    // Two courses are asked for and one is eligible, so the overall score is emptied. Once course
    // 1 becomes "F", the same call gives 90 + 80 = 170.
    EXPECT_TRUE(base->CalculNotationTotal(&table, 0, &courses, 2));
    EXPECT_EQ(table.GetCellByName("Notation", 0), "");
    courses.SetCellByName("Qualification", 0, "F");
    EXPECT_TRUE(base->CalculNotationTotal(&table, 0, &courses, 2));
    EXPECT_EQ(Score(table, "Notation"), "170");
    // With 0 every eligible course is needed: the 90 of course 1 is not enough when course 2 has
    // no score.
    table.SetCellNullByName("Notation_C2", 0);
    EXPECT_TRUE(base->CalculNotationTotal(&table, 0, &courses, 0));
    EXPECT_EQ(table.GetCellByName("Notation", 0), "");
}

// Ranks the highest score first, with scores closer than the tolerance sharing a rank, then does
// the same within the even or the odd bibs alone.
TEST_F(NotationTest, RanksWithATolerance)
{
    sqlTable table("t");
    table.AddColumnLong("Dossard");
    table.AddColumnDouble("Score");
    table.AddColumnRanking("Rank");
    // The -1 is a marker of this test for "no score": the loop below leaves that cell null instead
    // of storing it.
    const double scores[] = {79.9985, 80.0, 79.9995, 60.0, -1};
    for (int i = 0; i < 5; ++i)
    {
        const int row = table.AddRow();
        table.SetCellIntByName("Dossard", row, i + 1);
        if (scores[i] >= 0)
            table.SetCellDoubleByName("Score", row, scores[i]);
    }
    EXPECT_TRUE(myBase::SetRankingToleranceByName(&table, "Rank", "Score", wxString(), wxString(), true, 0.001, false));
    // The row order is kept.
    std::vector<int> ranks;
    for (int row = 0; row < 5; ++row)
    {
        EXPECT_EQ(table.GetCellIntByName("Dossard", row, 0), row + 1);
        ranks.push_back(table.GetCellIntByName("Rank", row, -99));
    }
    // 80.0 and 79.9995 differ by 0.0005, within the tolerance of 0.001, and share rank 1. 79.9985
    // is 0.0015 below the top and comes third, as the tie uses up rank 2. The row without a score
    // gets -1.
    EXPECT_EQ(ranks, (std::vector<int>{3, 1, 1, 4, -1}));

    // Parity: each bib among its own.
    EXPECT_TRUE(myBase::SetRankingToleranceByName(&table, "Rank", "Score", "PAIR", wxString(), true, 0.001, false));
    // Among the even bibs there are just 80.0 and 60.0, so bib 4 moves from rank 4 to rank 2.
    EXPECT_EQ(table.GetCellIntByName("Rank", 1, -99), 1); // bib 2, 80.0
    EXPECT_EQ(table.GetCellIntByName("Rank", 3, -99), 2); // bib 4, 60.0
    // Puts bib 1 clearly behind bib 3, so that the odd bibs rank 79.9995, then 70.0, then the one
    // without a score.
    table.SetCellDoubleByName("Score", 0, 70.0);
    EXPECT_TRUE(myBase::SetRankingToleranceByName(&table, "Rank", "Score", "IMPAIR", wxString(), true, 0.001, false));
    EXPECT_EQ(table.GetCellIntByName("Rank", 2, -99), 1);  // bib 3, 79.9995
    EXPECT_EQ(table.GetCellIntByName("Rank", 0, -99), 2);  // bib 1, 70.0
    EXPECT_EQ(table.GetCellIntByName("Rank", 4, -99), -1); // bib 5, no score
    // Even bibs were left as they were.
    EXPECT_EQ(table.GetCellIntByName("Rank", 3, -99), 2);

    // The counter adds up over the rest of the test: 1 after the unknown column, 2 after the long
    // column.
    AssertCounter asserts;
    EXPECT_FALSE(myBase::SetRankingToleranceByName(&table, "Rank", "Nope", wxString(), wxString(), true, 0.001, false));
    EXPECT_EQ(asserts.Count(), 1);
    // A long column asserts and is ranked all the same.
    table.AddColumnLong("Whole");
    // The values run from 10 down to 6, so row 0 holds the highest and must be first.
    for (int row = 0; row < 5; ++row)
        table.SetCellIntByName("Whole", row, 10 - row);
    EXPECT_TRUE(myBase::SetRankingToleranceByName(&table, "Rank", "Whole", wxString(), wxString(), true, 0.001, false));
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(table.GetCellIntByName("Rank", 0, -99), 1);
}

TEST_F(NotationTest, TheWholeBuildFromTheStoredMarks)
{
    // Three equal marks make run scores easy to follow: A has 15 and 18 in course 1, then 24 and
    // 27 in course 2; B has 27 and 21, C has 21 alone. ZZ is not among the competitors.
    ASSERT_TRUE(db->Run({NotationMarks("A", 1, 1, {5, 5, 5}), NotationMarks("A", 1, 2, {6, 6, 6}),
                         NotationMarks("A", 2, 1, {8, 8, 8}), NotationMarks("A", 2, 2, {9, 9, 9}),
                         NotationMarks("B", 2, 1, {9, 9, 9}), NotationMarks("B", 2, 2, {7, 7, 7}),
                         NotationMarks("C", 2, 1, {7, 7, 7}), NotationMarks("ZZ", 2, 1, {1, 1, 1}),
                         // A stored course score and its ranks: the score is recomputed, Cltc kept.
                         "Insert Into Resultat_Notation (Code_evenement, Code_coureur, Code_course, Code_manche, "
                         "Code_juge, Note, Clt, Cltc) Values (1, 'D', 2, -1, 0, 99, 9, 4)"}));
    AssertCounter asserts;
    auto table = Build();
    ASSERT_TRUE(table);
    EXPECT_EQ(asserts.Count(), 0);
    // One row per competitor: the marks of ZZ add none, and D has a row without any judge's mark.
    EXPECT_EQ(table->GetNbRows(), 4);
    for (const char* column : {"Notation_C1_M2_J3", "Notation_C1_M2", "Notation_C1_M2_Clt", "Notation_C1_M2_Cltc",
                               "Notation_C1", "Notation_C2_Clt", "Notation", "Notation_Clt", "Notation_Cltc"})
        EXPECT_GE(table->GetIndexColumn(column), 0) << column;
    EXPECT_EQ(table->GetColumnLabel(table->GetIndexColumn("Notation_C1_M2_J3")), "J3");
    EXPECT_EQ(table->GetColumnLabel(table->GetIndexColumn("Notation")), "Score");
    EXPECT_EQ(table->GetIndexColumn("Notation_C1_M3"), -1);
    EXPECT_EQ(Of(*table, "A", "Notation_C1_M1"), "15");
    // Course 1 adds its two runs, 15 + 18 = 33, whereas course 2 keeps the better of its two.
    EXPECT_EQ(Of(*table, "A", "Notation_C1"), "33");
    EXPECT_EQ(Of(*table, "A", "Notation_C2"), "27"); // the best run
    EXPECT_EQ(Of(*table, "B", "Notation_C2"), "27");
    // The qualification course is left out of the overall score.
    EXPECT_EQ(Of(*table, "A", "Notation"), "27");
    // A and B tie on 27 and share rank 1, C follows with 21 at rank 3, and D without a score gets
    // -1.
    EXPECT_EQ(Of(*table, "A", "Notation_Clt"), "1");
    EXPECT_EQ(Of(*table, "B", "Notation_Clt"), "1");
    EXPECT_EQ(Of(*table, "C", "Notation_Clt"), "3");
    EXPECT_EQ(Of(*table, "D", "Notation_Clt"), "-1");
    // The stored 99 is gone because D has no marks to compute a score from, while the Cltc of 4
    // read from the same row survives.
    EXPECT_EQ(Of(*table, "D", "Notation_C2"), "");
    EXPECT_EQ(Of(*table, "D", "Notation_C2_Cltc"), "4");
    // Run 1 of course 2 is split by bib parity: A (1) and B (2) both first.
    EXPECT_EQ(Of(*table, "B", "Notation_C2_M1_Clt"), "1");
    EXPECT_EQ(Of(*table, "A", "Notation_C2_M1_Clt"), "1");
    // In that run C (bib 3) has 21 against 24 for A (bib 1), so C is second of the odd bibs; the
    // 27 of B is in the other group.
    EXPECT_EQ(Of(*table, "C", "Notation_C2_M1_Clt"), "2");
    // Course 2 itself is not split.
    EXPECT_EQ(Of(*table, "C", "Notation_C2_Clt"), "3");

    // The board's columns, rebuilt without duplicates.
    base->SetColumnsVisibleNotation(table.get());
    std::vector<wxString> first;
    for (int i = 0; i < table->GetVisibleColumnsCount(); ++i)
        first.push_back(table->GetVisibleColumnName(i));
    // A fatal check, since the lines below index up to first[4] and would read past the end of a
    // shorter list.
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(first[0], "Code_coureur");
    EXPECT_EQ(first[4], "Distance");
    EXPECT_EQ(table->GetColumnLabel(table->GetIndexColumn("Distance")), "Statut");
    EXPECT_EQ(first.back(), "Notation_Clt");
    EXPECT_EQ(std::count(first.begin(), first.end(), "Notation_C2"), 1);
    // A second call must give the same list in the same order, so the columns are replaced and not
    // added to those already shown.
    base->SetColumnsVisibleNotation(table.get());
    std::vector<wxString> second;
    for (int i = 0; i < table->GetVisibleColumnsCount(); ++i)
        second.push_back(table->GetVisibleColumnName(i));
    EXPECT_EQ(second, first);
}

TEST_F(NotationTest, RunsAboveTwentyAreNeitherColumnsNorScores)
{
    // Asks for 25 runs of one course with one judge. The updates go in before Build, which reads
    // the settings.
    ASSERT_TRUE(db->Run({"Update Evenement_Parametre Set Valeur = '25' Where Code_param = 'C1_NB_MANCHE'",
                         "Update Evenement_Parametre Set Valeur = '1' Where Code_param = 'C1_NB_JUGE'",
                         "Update Evenement_Parametre Set Valeur = '1' Where Code_param = 'NB_COURSE'"}));
    for (int r = 1; r <= 20; ++r)
        ASSERT_TRUE(db->Run({NotationMarks("A", 1, r, {1})}));
    auto table = Build();
    ASSERT_TRUE(table);
    EXPECT_GE(table->GetIndexColumn("Notation_C1_M20_J1"), 0);
    EXPECT_EQ(table->GetIndexColumn("Notation_C1_M21"), -1);
    // Every run of the table scored: the course sums twenty runs.
    EXPECT_EQ(Of(*table, "A", "Notation_C1"), "20");
}

TEST_F(NotationTest, NothingWithoutSettings)
{
    sqlTable table("t");
    // Takes away the table of settings after the fixture has set up the base, so the calculation
    // has nothing to work from and answers false.
    base->RemoveTable("Info_Notation_Slopestyle");
    EXPECT_FALSE(base->CalculNotationSlopestyle(&table));
    base->LoadEvenementData(1, 1, 1);
    auto built = Build();
    ASSERT_TRUE(built);
    // The settings are back at this point, so it is the null table alone that gives false; the
    // next line shows the same base succeeding with a real one.
    EXPECT_FALSE(base->CalculNotationSlopestyle(nullptr));
    EXPECT_TRUE(base->CalculNotationSlopestyle(built.get()));
    AssertCounter asserts;
    // The event has two courses, so course 5 has nothing to rank: the call answers false and
    // asserts once.
    EXPECT_FALSE(base->CalculClassementNotation(built.get(), 5, 1, false));
    EXPECT_EQ(asserts.Count(), 1);
}
