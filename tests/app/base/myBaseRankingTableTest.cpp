// The ranking table of a loaded event: its columns, rows, display
// definitions, the competitors of a run, the result and ranking conditions
// (restricted, never trusted), the builders by format and the script
// function.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaRowCondition.h"
#include "luaToolsTestSupport.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "testRowConditions.h"

namespace
{
// An alpine event 1 of one race and two runs (run 1 with one intermediate)
// and five competitors: A and B timed in both runs, C out in run 2, D
// without run 2, E born outside the race's category.
const std::initializer_list<wxString> kEvent = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values "
    "(1, 1, 'ALP', 'FFS', '2025', 'SL', 'G', 'U12', 'T', '', 2)",
    "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max) Values "
    "('ALP', 'FFS', '2025', 'G', 'U12', 2010, 2015)",
    "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values "
    "(1, 1, 1, 1), (1, 1, 2, 0)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An, Categ) Values "
    "(1, 'A', 9, 1, 'ALPHA', 'Ann', 'F', 2012, 'U12'), (1, 'B', 9, 2, 'BRAVO', 'Bea', 'F', 2012, 'U12'), "
    "(1, 'C', 9, 3, 'CHARLIE', 'Cid', 'M', 2011, 'U12'), (1, 'D', 9, 7, 'DELTA', 'Dan', 'M', 2011, 'U12'), "
    "(1, 'E', 9, 10, 'ECHO', 'Eve', 'F', 2000, 'U12')",
    "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Rang) Values "
    "(1, 1, 'A', 50000, 1), (1, 1, 'B', 51000, 2), (1, 1, 'C', 52000, 3), (1, 1, 'D', 53000, 4), "
    "(1, 1, 'E', 54000, 5), (1, 2, 'A', 49000, 1), (1, 2, 'B', 48000, 2), (1, 2, 'C', -1, 3)",
    "Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps_chrono) Values "
    "(1, 1, 1, 'A', 20000), (1, 1, 1, 'B', 19000)",
    "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure) Values "
    "(1, 1, 1, 0, '1', 36000000), (1, 1, 2, -1, '1', 36050000)",
};

// Fixture for the tests that need event 1. It hands kEvent to the base fixture as the first
// statements, and a test that wants another situation changes the stored rows with db->Run and
// then calls Build. Codes and Of turn the resulting table into short texts, so that a failure
// shows the competitors and values at once.
class RankingTableTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kEvent; }
    // Builds the table of a run of event 1 with optional result and ranking conditions. The caller
    // owns the result, which is null when no table could be made, so tests check the pointer
    // before they read it.
    std::unique_ptr<sqlTable> Build(int run, const wxString& result = wxString(), const wxString& ranking = wxString())
    {
        // The event is loaded again on every call, so statements run since the previous Build are
        // reflected in the new table. Tests that loop over cases depend on this.
        base->LoadEvenementData(1, 1, 1);
        return std::unique_ptr<sqlTable>(base->CreateTableRanking(run, result, ranking, true));
    }
    // The codes of the rows in code order.
    static std::string Codes(const sqlTable& table)
    {
        // Sorting takes the ranking order out of the comparison. With one-letter codes the joined
        // text reads as a set: rows C, A, B give "ABC".
        std::vector<wxString> codes = Cells(&table, "Code_coureur");
        std::sort(codes.begin(), codes.end());
        wxString out;
        for (const wxString& code : codes)
            out += code;
        return out.ToStdString();
    }
    // One cell of a competitor: numbers in decimal, texts as they are, "-"
    // when null, "?" without the competitor.
    static std::string Of(const sqlTable& table, const wxString& code, const wxString& column)
    {
        const int row = table.GetIndexRowByName("Code_coureur", code);
        const int c = table.GetIndexColumn(column);
        // An unknown competitor or column gives a negative index, so it has to be caught before
        // the index is used to read a cell.
        if (row < 0 || c < 0)
            return "?";
        // Null is tested before the value is read, so an absent time or rank shows as "-" and
        // can't be confused with a stored 0 or an empty text.
        if (table.IsCellNull(c, row))
            return "-";
        const sqlData* cell = table.GetCellData(c, row);
        return (cell->IsNumber() ? wxString::Format("%d", table.GetCellInt(c, row)) : table.GetCell(c, row))
            .ToStdString();
    }

    testRowConditions conditions;
};
} // namespace

// Asking for run 1 must keep all five competitors, including D, who has no row for run 2, and E,
// whose birth year is outside the category.
TEST_F(RankingTableTest, TheWholeRaceHasEveryColumnRankAndDefinition)
{
    // The counter is created before Build, so that an assertion raised while the table is being
    // made is counted too.
    AssertCounter asserts;
    auto table = Build(1);
    ASSERT_TRUE(table);
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_EQ(table->GetName(), "ranking");
    EXPECT_EQ(Codes(*table), "ABCDE");

    // Resultat's columns first, then the runs, then the added ones.
    EXPECT_EQ(table->GetColumnName(0), "Code_evenement");
    // Diff stands for the end of Resultat's own columns; the run columns and the added ones are
    // compared with its position.
    const int lastOfResultat = table->GetIndexColumn("Diff");
    // A missing column has a negative index, so the comparison also fails for a name that isn't
    // there at all.
    for (const char* name :
         {"Code_evenement1", "Tps_chrono1", "Pena_total_1", "Tps_chrono2", "Pena_total_2", "Tps_chrono1_inter1",
          "Tps_cumul1_inter1", "Identite", "Heure_depart_reelle", "Heure_arrivee_reelle", "Heure_depart1", "Tps_inter",
          "Clt_inter", "Diff_inter", "Clte1", "Clte2", "Clt_chrono1", "Clt_best"})
        EXPECT_GT(table->GetIndexColumn(name), lastOfResultat) << name;
    // The columns go run by run: the last ones of run 1 come before the first ones of run 2.
    EXPECT_LT(table->GetIndexColumn("Pena_total_1"), table->GetIndexColumn("Tps_chrono2"));
    // These depend on how the race is set up. An alpine race has no shooting stages, run 2 has
    // Nb_temps_inter 0, and run 1 has a single intermediate, so number 2 must not appear.
    for (const char* absent : {"Pena1_1", "Tps_chrono2_inter1", "Tps_chrono1_inter2"})
        EXPECT_LT(table->GetIndexColumn(absent), 0) << absent;
    // One column of each name: the race is computed into Resultat's own.
    int races = 0;
    for (int c = 0; c < table->GetNbColumns(); ++c)
        races += table->GetColumnName(c) == "Code_epreuve" ? 1 : 0;
    EXPECT_EQ(races, 1);

    struct Cell
    {
        const char* code;
        const char* column;
        const char* text;
    };
    // Totals: A has 50000 + 49000 and B 51000 + 48000, both 99000, so both rank first. C has -1 in
    // run 2 and therefore neither total nor rank. At the intermediate B is 19000 - 20000 = -1000
    // against A, the winner of the run, although B was faster there. E, born in 2000 against 2010
    // to 2015, gets race -1 in place of the stored 9. A's start and finish times of day lie 50000
    // apart, the same as the run 1 time.
    const Cell cells[] = {
        {"A", "Tps1", "50000"},
        {"B", "Tps2", "48000"},
        {"A", "Tps", "99000"},
        {"B", "Tps", "99000"},
        {"C", "Tps", "-"},
        {"A", "Clt", "1"},
        {"B", "Clt", "1"},
        {"C", "Clt", "-"},
        {"A", "Clt1", "1"},
        {"E", "Clt1", "5"},
        {"B", "Diff1", "1000"},
        {"A", "Tps1_inter1", "20000"},
        {"B", "Diff1_inter1", "-1000"},
        {"A", "Identite", "ALPHA Ann"},
        {"E", "Code_epreuve", "-1"},
        {"A", "Code_epreuve", "1"},
        {"A", "Heure_depart_reelle", "36000000"},
        {"A", "Heure_arrivee_reelle", "36050000"},
        {"B", "Heure_depart_reelle", "-"},
        {"A", "Clte", "1"},
        {"B", "Tps_best", "48000"},
        {"A", "Clt_best", "2"},
        {"A", "Pena_total_1", "-"},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(Of(*table, c.code, c.column), c.text) << c.code << " " << c.column;

    struct Definition
    {
        const char* column;
        const char* label;
        const char* format;
    };
    // A null label or format means that this part of the definition isn't checked. The labels are
    // compared as UTF-8, because one of them has a character outside ASCII.
    const Definition definitions[] = {
        {"Dossard", "Dos.", nullptr},
        {"Tps", "Tps.Tot", "[P10]%-1h%-1m%2s.%2f"},
        {"Tps_chrono", "Chrono.Tot", "[P10]%-1h%-1m%2s.%2f"},
        {"Clt", "Clt.Tot", nullptr},
        {"Diff", "Dif.Tot", "[DIFF]%xs.%2f"},
        {"Diff1", "Dif.1", "[DIFF]%xs.%2f"},
        {"Diff_chrono2", "Dif Chrono.2", "[DIFF]%xs.%2f"},
        {"Tps1_inter1", "Inter.1", "[P10]%-1h%-1m%2s.%2f"},
        {"Diff1_inter1", nullptr, "[DIFF][P10]%-1h%-1m%2s.%2f"},
        {"Clt1_inter1", " ", nullptr},
        {"Rang2", "Rg.2", nullptr},
        {"Pena_total_1", "P.Tot", nullptr},
        {"Heure_depart_reelle", "H.D\xc3\xa9part", "[P10]%-1h%-1m%2s"},
    };
    for (const Definition& d : definitions)
    {
        // Besides skipping unchecked parts, the test keeps a null pointer out of the comparison
        // with a string.
        if (d.label)
        {
            EXPECT_EQ(table->GetColumnLabelByName(d.column).utf8_string(), d.label) << d.column;
        }
        if (d.format)
        {
            EXPECT_EQ(table->GetColumnFormatByName(d.column), d.format) << d.column;
        }
    }
    EXPECT_EQ(table->GetColumnWidthByName("Dossard"), 5);
    EXPECT_EQ(table->GetColumnTypeByName("Dossard"), sqlCharNumber().GetType());
    // Key columns are withdrawn from display, the others stay offered.
    for (const char* hidden : {"Code_coureur1", "Code_manche2", "Code_inter1_inter1", "Code_evenement1_inter1"})
        EXPECT_FALSE(table->IsColumnStyle1(table->GetIndexColumn(hidden))) << hidden;
}

// The columns come from the definition of the race and its runs, so they must be complete even
// when there is nobody to list.
TEST_F(RankingTableTest, AnEventWithoutCompetitorsHasTheColumnsAndNoRows)
{
    // The rows of Resultat_Manche are left in place. They must not bring competitors back, since
    // the rows of the table come from Resultat.
    ASSERT_TRUE(db->Run({"Delete From Resultat"}));
    auto table = Build(1);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetNbRows(), 0);
    for (const char* name : {"Tps_chrono2", "Tps1_inter1", "Identite", "Code_epreuve", "Heure_arrivee_reelle", "Clte2"})
        EXPECT_GE(table->GetIndexColumn(name), 0) << name;
}

// Tir lists four stages separated by dashes, so each run gets Pena1 to Pena4 and no fifth column.
TEST_F(RankingTableTest, ABiathlonRaceHasItsShootingStagesInEveryRun)
{
    // The activity is changed in the event, the race and the category together, so that the three
    // still match one another. The penalty update names no run and so applies to both runs of A.
    ASSERT_TRUE(db->Run({"Update Evenement Set Code_activite = 'BIATH'",
                         "Update Epreuve Set Code_activite = 'BIATH', Tir = 'c-c-d-d', Penalite_tir = '60'",
                         "Update Categorie Set Code_activite = 'BIATH'",
                         "Update Resultat_Manche Set Penalite = '1-0-2-0' Where Code_coureur = 'A'"}));
    auto table = Build(1);
    ASSERT_TRUE(table);
    for (int r = 1; r <= 2; ++r)
        for (int k = 1; k <= 4; ++k)
            EXPECT_GE(table->GetIndexColumn(wxString::Format("Pena%d_%d", k, r)), 0) << k << "_" << r;
    EXPECT_LT(table->GetIndexColumn("Pena5_1"), 0);
    EXPECT_EQ(table->GetColumnLabelByName("Pena3_1"), "P.3");
    // In '1-0-2-0' the third stage has 2 misses, and the total is 1 + 0 + 2 + 0 = 3. With 60 s for
    // each miss, run 1 becomes 50000 + 3 * 60000 = 230000.
    EXPECT_EQ(Of(*table, "A", "Pena3_1"), "2");
    EXPECT_EQ(Of(*table, "A", "Pena_total_1"), "3");
    // Three misses of 60 s on the raw time.
    EXPECT_EQ(Of(*table, "A", "Tps1"), "230000");
}

// Run 2 normally keeps those with a start rank or a time in it. D and E have no row there and go,
// while C stays through start rank 3 in spite of the time -1. Two QRX disciplines in the list are
// exceptions and keep everybody.
TEST_F(RankingTableTest, ALaterRunKeepsItsCompetitorsExceptOnATestLevel)
{
    struct Case
    {
        const char* activity;
        const char* discipline;
        int run;
        const char* codes;
    };
    // Run -1 keeps the same competitors as run 1. The QRX case with GS shows that the exception
    // depends on the discipline and not on the activity alone.
    const Case cases[] = {
        {"ALP", "SL", 1, "ABCDE"},     {"ALP", "SL", -1, "ABCDE"},  {"ALP", "SL", 2, "ABC"},
        {"QRX", "VARKA1", 2, "ABCDE"}, {"QRX", "VKOR", 2, "ABCDE"}, {"QRX", "GS", 2, "ABC"},
    };
    for (const Case& c : cases)
    {
        // The activity is stored both in the event and in the race, so both are updated. Each case
        // sets every value it depends on, which makes the order of the cases irrelevant.
        ASSERT_TRUE(db->Run({wxString::Format("Update Evenement Set Code_activite = '%s'", c.activity),
                             wxString::Format("Update Epreuve Set Code_activite = '%s', Code_discipline = '%s'",
                                              c.activity, c.discipline)}));
        auto table = Build(c.run);
        ASSERT_TRUE(table) << c.discipline;
        EXPECT_EQ(Codes(*table), c.codes) << c.activity << " " << c.discipline << " run " << c.run;
    }
}

// The two conditions act at different moments: the result condition chooses who is ranked, and the
// ranking condition chooses which ranked rows remain.
TEST_F(RankingTableTest, ConditionsSelectCompetitorsAndRanksInARestrictedInterpreter)
{
    // A file in the test's own folder serves as evidence: it would exist if a condition had
    // managed to run a command or open a file.
    const wxString marker = folder.path + "/ran";
    struct Case
    {
        wxString result;
        wxString ranking;
        const char* codes; // nullptr: no table
    };
    // With "Sexe == 'M'" C and D are left, and C is first of run 1 among them with 52000 against
    // 53000. "Clt == 1" keeps both A and B because of their equal totals. A result condition that
    // doesn't compile gives no table, whereas such a ranking condition is ignored. Conditions that
    // fail while running reject the rows, so an empty table remains, and the endless loop has to
    // be cut off for the test to finish.
    const Case cases[] = {
        {"return Dossard == 3 or Dossard == 7", "", "CD"},
        {"return (", "", nullptr},
        {"", "return (", "ABCDE"},
        // Ranked over all before the rows go.
        {"", "return Clt == 1", "AB"},
        {"", "return Clt1 == 2", "B"},
        {"return Sexe == 'M'", "return Clt1 == 1", "C"},
        {"os.execute('touch " + marker + "') return true", "", ""},
        {"", "io.open('" + marker + "', 'w') return true", ""},
        {"while true do end return true", "", ""},
    };
    for (const Case& c : cases)
    {
        auto table = Build(1, c.result, c.ranking);
        if (!c.codes)
        {
            EXPECT_FALSE(table) << c.result;
            continue;
        }
        ASSERT_TRUE(table) << c.result << c.ranking;
        EXPECT_EQ(Codes(*table), c.codes) << c.result << " | " << c.ranking;
    }
    EXPECT_FALSE(wxFileExists(marker));
    // B is the single row left but still shows rank 2: ranks are not computed again after the
    // ranking condition has removed rows.
    auto ranked = Build(1, wxString(), "return Clt1 == 2");
    ASSERT_TRUE(ranked);
    EXPECT_EQ(Of(*ranked, "B", "Clt1"), "2");
}

// The time format of the discipline decides three things: the format of the time differences, the
// type of the run times and the type of the best time.
TEST_F(RankingTableTest, TheTimeFormatGivesTheDifferenceFormatAndTheDirection)
{
    struct Case
    {
        const char* format;
        const char* diff;
        int type; // of Tps1
    };
    // The first two formats reduce to seconds with the same number of decimals, while the [P100]
    // one keeps its prefix and its hours and minutes. The ending %inv disappears from the
    // difference format and shows up as the type sqlTypeChronoInv instead.
    const Case cases[] = {
        {"[P1]%-1h%-1m%2s.%3f", "[DIFF]%xs.%3f", sqlTypeChrono},
        {"[P10]%-1h%-1m%2s.%2f", "[DIFF]%xs.%2f", sqlTypeChrono},
        {"[P100]%-1h%-1m%2s.%1f", "[DIFF][P100]%-1h%-1m%2s.%1f", sqlTypeChrono},
        {"[P10]%-1h%-1m%2s.%2f%inv", "[DIFF]%xs.%2f", sqlTypeChronoInv},
    };
    for (const Case& c : cases)
    {
        // Deleting first leaves exactly one discipline row, so a format from an earlier case can't
        // be picked up.
        ASSERT_TRUE(db->Run({"Delete From Discipline",
                             wxString::Format("Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, "
                                              "Format_temps) Values ('ALP', 'FFS', '2025', 'SL', '%s')",
                                              c.format)}));
        auto table = Build(1);
        ASSERT_TRUE(table);
        // Diff1 is compared with the helper and Diff with a literal text, so a wrong result of the
        // helper itself would still be noticed.
        EXPECT_EQ(table->GetColumnFormatByName("Diff1"), sqlChrono::GetDiffFormat(c.format)) << c.format;
        EXPECT_EQ(table->GetColumnFormatByName("Diff"), c.diff) << c.format;
        EXPECT_EQ(table->GetColumnTypeByName("Tps1"), c.type) << c.format;
        EXPECT_EQ(table->GetColumnTypeByName("Tps_best"), c.type) << c.format;
    }
}

// The same points columns change their meaning with the discipline: GS shows two decimals under a
// percentage label, TRACE whole numbers under another label.
TEST_F(RankingTableTest, SkiSchoolRacesShowTheirPointsAsPercentagesOrClimbs)
{
    struct Case
    {
        const char* discipline;
        const char* pts;
        const char* ptsClt;
        const char* format;
    };
    const Case cases[] = {{"GS", "Pourcentage", "P.Open", "%-.2f"}, {"TRACE", "Deniv.1", "Perf1", "%-.0f"}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(db->Run({"Update Evenement Set Code_activite = 'QRX', Code_entite = 'QRX'",
                             wxString::Format("Update Epreuve Set Code_activite = 'QRX', Code_entite = 'QRX', "
                                              "Code_discipline = '%s'",
                                              c.discipline)}));
        auto table = Build(1);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->GetColumnLabelByName("Pts1"), c.pts);
        EXPECT_EQ(table->GetColumnLabelByName("PtsClt1"), c.ptsClt);
        EXPECT_EQ(table->GetColumnFormatByName("Pts1"), c.format);
    }
}

// The choice depends on both codes: CN with S goes to Saut but CN with MASS to General. Pairs
// without a special format fall back to General, and so does "sb", because the codes are compared
// with their case.
TEST(RankingFormat, EachActivityAndDisciplineGoesToItsBuilder)
{
    using F = myBase::RankingFormat;
    const std::tuple<const char*, const char*, F> cases[] = {
        {"SAUT", "", F::Saut},     {"CN", "S", F::Saut},      {"CN", "MASS", F::General}, {"SB", "SBX", F::Duel},
        {"FS", "SX", F::Duel},     {"QRX", "NSXP", F::Duel},  {"FOND", "KO", F::Duel},    {"SB", "PGS", F::General},
        {"SB", "HP", F::Notation}, {"SB", "BA", F::Notation}, {"SB", "SBS", F::Notation}, {"FS", "SLS", F::Notation},
        {"ALP", "SL", F::General}, {"QRX", "GS", F::General}, {"sb", "HP", F::General},
    };
    for (const auto& [activity, discipline, format] : cases)
        EXPECT_EQ(myBase::GetRankingFormat(activity, discipline), format) << activity << " " << discipline;
}

namespace
{
// RecordingBuilder is registered as a plain function pointer and can't carry state of its own, so
// the run it received is left here for the test to read.
int g_builderRun = 0;
// Stands in for a real builder. It returns a new table under its own name, which Build takes over
// and later deletes.
sqlTable* RecordingBuilder(myBase&, int run, const wxString&, const wxString&, bool)
{
    g_builderRun = run;
    return new sqlTable("ranking_saut");
}
} // namespace

TEST_F(RankingTableTest, AnotherFormatGoesToItsBuilderOrGivesNothing)
{
    ASSERT_TRUE(db->Run({"Update Evenement Set Code_activite = 'SAUT'", "Update Epreuve Set Code_activite = 'SAUT'"}));
    // The builders are shared by the whole program, so the one registered before is kept and put
    // back later. Passing null here leaves the format without a builder.
    const myBase::RankingBuilder before = myBase::SetRankingBuilder(myBase::RankingFormat::Saut, nullptr);
    {
        AssertCounter asserts;
        // Without a builder the result is null and one assertion is raised; the table must not
        // fall back to the general format.
        EXPECT_FALSE(Build(1));
        EXPECT_EQ(asserts.Count(), 1);
    }
    myBase::SetRankingBuilder(myBase::RankingFormat::Saut, &RecordingBuilder);
    auto table = Build(2);
    // The former builder is put back before the ASSERT below, which would leave the test on
    // failure and let the recording builder reach later tests.
    myBase::SetRankingBuilder(myBase::RankingFormat::Saut, before);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetName(), "ranking_saut");
    EXPECT_EQ(g_builderRun, 2);
}

// Works on a hand-made table without a database, holding just the columns the filter reads. Their
// names end in the number of the run.
TEST(RankingTableFilter, ACompetitorWithoutStartRankOrTimeLeavesTheRun)
{
    sqlRankingStatus::Load();
    sqlTable table("ranking");
    table.AddColumnChar("Code_coureur");
    table.AddColumnLong("Rang2");
    table.AddColumnChrono("Tps_chrono2");
    // A marker of this test: a value equal to it is not written, so the cell of the new row stays
    // null.
    const int kNull = INT32_MIN;
    // One good value is enough: a start rank above 0, a positive time or a status such as
    // did-not-finish. Zero, null, a negative rank and the time -1 count as nothing, so "zero",
    // "none" and "ko" go, while "ok" stays through its time of 1 despite rank 0.
    const std::tuple<const char*, int, int, bool> cases[] = {
        {"ranked", 3, kNull, true}, {"timed", kNull, 50000, true},
        {"zero", 0, 0, false},      {"none", kNull, kNull, false},
        {"ko", -2, -1, false},      {"dnf", kNull, sqlChrono::GetDnf(), true},
        {"ok", 0, 1, true},
    };
    for (const auto& [code, rang, chrono, stays] : cases)
    {
        const int row = table.AddRow();
        table.SetCell(0, row, code);
        if (rang != kNull)
            table.SetCellInt(1, row, rang);
        if (chrono != kNull)
            table.SetCellInt(2, row, chrono);
    }
    EXPECT_EQ(myBase::RemoveRowsWithoutRun(&table, 2), 3);
    std::string kept;
    for (int row = 0; row < table.GetNbRows(); ++row)
        kept += table.GetCell(0, row).ToStdString() + " ";
    EXPECT_EQ(kept, "ranked timed dnf ok ");
    AssertCounter asserts;
    // The table has no columns for run 3. That is reported once and no row is removed, rather than
    // every row being taken as empty.
    EXPECT_EQ(myBase::RemoveRowsWithoutRun(&table, 3), 0);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(RankingTableTest, ScriptsGetTheRankingTableOfARunOfAnEvent)
{
    // The library openers are shared by the whole program. They are remembered before the
    // installation below replaces them and put back at the end, so that other tests find what they
    // expect.
    std::vector<std::pair<luaLibrary, luaLibraries::Opener>> previous;
    for (luaLibrary kind : {luaLibrary::SqlBase, luaLibrary::CompetitionBase})
        previous.emplace_back(kind, luaLibraries::Get(kind));
    luaDataLibraries::Install();
    myBase::InstallLuaLibrary();
    {
        RecordingSink lines;
        TestConsole console(&lines);
        lua_State* state = console.GetState();
        // The script works with the fixture's own base, which is still used after the console has
        // gone.
        luaTools::PushSqlBase(state, base.get());
        lua_setglobal(state, "base");
        // Points of run 1 with a factor of 1000 (B 1 s behind A's 50 s)
        // and notes with an applied penalty of 10.
        ASSERT_TRUE(db->Run({"Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) "
                             "Values ('ALP', 'FFS', '2025', 'SL', 1000)",
                             "Update Epreuve Set Penalite_appliquee = 10"}));
        // Counting starts after the preparations, so the final count covers just the script's
        // calls and the reads after it.
        AssertCounter asserts;
        // The function is called both as a method of base and through sqlBase with base as first
        // argument. Run 2 gives 3 rows and run 1 all 5, as in the tests above.
        ASSERT_TRUE(console.DoString(
            "t = base:CreateTableRanking{code_evenement = 1, code_epreuve = 1, code_manche = 2} "
            "rows = t:GetNbRows() run2 = t:GetIndexColumn('Tps_chrono2') "
            "t = sqlBase.CreateTableRanking(base, {code_evenement = 1, code_epreuve = 1, code_manche = 1}) "
            "all = t:GetNbRows() "
            "b = t:GetIndexRow('Code_coureur', 'B') "
            "pts = t:GetCellDouble('Pts1', b, -1) note = t:GetCellDouble('Note', b, -1) "
            "perf = t:GetIndexColumn('Perf') "
            "unknown = base:CreateTableRanking{code_evenement = 99, code_epreuve = 1, code_manche = 1} == nil"))
            << lines.Text(0).ToStdString();
        EXPECT_EQ(console.GetGlobalInt("rows", 0), 3);
        EXPECT_GE(console.GetGlobalInt("run2", -1), 0);
        EXPECT_EQ(console.GetGlobalInt("all", 0), 5);
        EXPECT_EQ(console.GetGlobalInt("perf", -1) >= 0, true);
        lua_getglobal(state, "pts");
        // B's run 1 points are (51000 / 50000 - 1) * 1000 = 20.
        EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 20.0);
        lua_getglobal(state, "note");
        // A and B tie on the total (99 s): both score 0, noted 10.
        EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 10.0);
        // Each lua_getglobal left one value on the stack; both are removed together.
        lua_pop(state, 2);
        EXPECT_TRUE(console.GetGlobalBool("unknown", false));
        // The unknown event alone is reported.
        EXPECT_EQ(asserts.Count(), 1);
    }
    // The result tables are emptied after each call.
    EXPECT_EQ(base->GetTable("Resultat")->GetNbRows(), 0);
    for (const auto& [kind, opener] : previous)
        luaLibraries::Set(kind, opener);
}
