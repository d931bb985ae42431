// A ranking table narrowed before ranking and written back into Resultat and
// Resultat_Manche, on SQLite and on the test MariaDB: the "_total" columns
// first, empty cells as their neutral values, start ranks by bib (and a later
// run's from run 1), and a write that fails anywhere leaves nothing
// written.
#include <memory>

#include <gtest/gtest.h>

#include "luaRowCondition.h"
#include "myBase.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlRankingStatus.h"
#include "sqlRecord.h"

namespace
{
using RowTexts = std::vector<std::string>;
using rankingTest::kNull;

// Fixture for the tests that write a ranking back to the database. Its parameter names the engine,
// and every TEST_P runs on each of them. The helpers prepare stored rows, a trigger that makes a
// write fail, and the races held in memory.
class RankingWriteTest : public CompetitionTest
{
protected:
    // The stored rows as UTF-8 texts, readable in a failure.
    RowTexts Rows(const wxString& sql) const
    {
        // Each row becomes one text with slashes between its cells. An empty cell leaves nothing
        // between two slashes, so "A/3/0///-1" has two empty cells after the 0.
        RowTexts out;
        for (const wxString& row : StoredRows(*db->engine, sql))
            out.push_back(row.utf8_string());
        return out;
    }

    // Resultat rows of event 4 with stale values everywhere.
    void StoreCompetitors(std::initializer_list<const char*> codes)
    {
        // The values 99, 9.5, 555 and 'OLD' differ from what the tests write, so a column that was
        // left alone can be told from one that was overwritten. The code is quoted by
        // sqlChar::Quote because some codes contain a quote or a backslash.
        for (const char* code : codes)
            ASSERT_TRUE(db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Clt, Cltc, Pts, PtsClt, "
                                 "Tps_chrono, Tps, Diff_chrono, Diff, Categ, Distance) Values (4, " +
                                 sqlChar::Quote(wxString::FromUTF8(code)) +
                                 ", 99, 99, 9.5, 9.5, 99, 99, 555, 555, 'OLD', 'OLD')"}));
    }

    // A refusing trigger: any update of Resultat for that competitor fails.
    void RefuseUpdatesOf(const wxString& table, const wxString& code)
    {
        // The two engines need different triggers: SQLite takes the condition in a When clause and
        // aborts with Raise, while MariaDB tests it inside the body and signals an error. Both act
        // on updates, so rows can still be inserted.
        if (GetParam() == "sqlite")
            ASSERT_TRUE(db->Run({"Create Trigger refuse_" + table + " Before Update On " + table +
                                 " When NEW.Code_coureur = " + sqlChar::Quote(code) +
                                 " Begin Select Raise(Abort, 'refused'); End"}));
        else
            ASSERT_TRUE(db->Run({"Create Trigger refuse_" + table + " Before Update On " + table +
                                 " For Each Row Begin If NEW.Code_coureur = " + sqlChar::Quote(code) +
                                 " Then Signal Sqlstate '45000' Set Message_text = 'refused'; End If; End"}));
    }

    // The in-memory races: one per distance.
    void LoadRaces(std::initializer_list<const char*> distances, int runs)
    {
        // This fills the table held by base and not the stored one, because the write methods take
        // the number of runs and the distance from there.
        sqlTable* races = base->GetTable("Epreuve");
        ASSERT_NE(races, nullptr);
        // Emptied first, so a second call in the same test replaces the races instead of adding to
        // them.
        races->RemoveAllRows();
        int code = 1;
        for (const char* distance : distances)
        {
            const int r = races->AddRow();
            races->SetCellIntByName("Code_evenement", r, 4);
            races->SetCellIntByName("Code_epreuve", r, code++);
            races->SetCellIntByName("Nombre_de_manche", r, runs);
            races->SetCellByName("Distance", r, wxString::FromUTF8(distance));
        }
    }
};

// The overall columns a ranking table may have, "_total" forms included.
std::unique_ptr<sqlTable> OverallTable(bool totals, bool diffs)
{
    // The two flags leave out whole groups of columns, since a missing column and an empty cell
    // are treated differently by the write. The overall differences are named Ecart_chrono_total
    // and Ecart_total, unlike the other totals, which repeat the plain name.
    auto t = std::make_unique<sqlTable>("ranking");
    t->AddColumnLong("Code_evenement");
    t->AddColumnChar("Code_coureur");
    for (const char* rank : {"Clt", "Cltc"})
        t->AddColumnRanking(rank);
    t->AddColumnDouble("Pts");
    t->AddColumnDouble("PtsClt");
    t->AddColumnChrono("Tps_chrono");
    t->AddColumnChrono("Tps");
    if (diffs)
    {
        t->AddColumnChrono("Diff_chrono");
        t->AddColumnChrono("Diff");
    }
    if (totals)
    {
        for (const char* rank : {"Clt_total", "Cltc_total"})
            t->AddColumnRanking(rank);
        t->AddColumnDouble("Pts_total");
        t->AddColumnDouble("PtsClt_total");
        t->AddColumnChrono("Tps_chrono_total");
        t->AddColumnChrono("Tps_total");
        t->AddColumnChrono("Ecart_chrono_total");
        t->AddColumnChrono("Ecart_total");
    }
    return t;
}

// Adds a row of event 4, the event of StoreCompetitors, and returns its index for the values a
// test wants to set.
int AddRankedCompetitor(sqlTable& t, const wxString& code)
{
    const int r = t.AddRow();
    // Every cell is made null first, so whatever a test doesn't set is truly empty. The event and
    // the code must therefore be set after this loop.
    for (int c = 0; c < t.GetNbColumns(); ++c)
        t.SetCellNull(c, r);
    t.SetCellIntByName("Code_evenement", r, 4);
    t.SetCellByName("Code_coureur", r, code);
    return r;
}

// Every value under another name, so that no engine reads a time column's
// -1 as "no time": times as plain numbers, points as doubles.
const char* const kStoredRanking = "Select Code_coureur, Clt As a, Cltc As b, Pts As c, PtsClt As d, Tps_chrono As e, "
                                   "Tps As f, Diff_chrono As g, Diff As h From Resultat Where Code_evenement = 4 "
                                   "Order By Code_coureur";
} // namespace

// When a column has a "_total" form, that form is written. An empty cell still overwrites the
// stored value, with 0 for ranks, -1 for times and nothing for points.
TEST_P(RankingWriteTest, TheTotalColumnsWinAndEmptyCellsGetNeutralValues)
{
    // Z is stored but gets no row in the ranking table, so its values must come through unchanged.
    StoreCompetitors({"A", "O'B\\", "Z"});
    auto t = OverallTable(true, true);
    int r = AddRankedCompetitor(*t, "A");
    // The first element names the pair type because a nested brace list has no type of its own;
    // the others follow it. The plain and the total columns hold different values, so the stored
    // one tells which was used.
    for (const auto& [column, value] : {std::pair<const char*, int>{"Clt", 5},
                                        {"Clt_total", 2},
                                        {"Cltc", 4},
                                        {"Cltc_total", 1},
                                        {"Tps_chrono", 30000},
                                        {"Tps_chrono_total", 61000},
                                        {"Tps", 30500},
                                        {"Tps_total", 61500},
                                        {"Diff_chrono", 100},
                                        {"Ecart_chrono_total", 1000},
                                        {"Diff", 200},
                                        {"Ecart_total", 1500}})
        t->SetCellIntByName(column, r, value);
    // PtsClt stays empty while its total is 0.25, so the total also wins over an empty plain
    // column.
    t->SetCellDoubleByName("Pts", r, 1.0);
    t->SetCellDoubleByName("Pts_total", r, 12.5);
    t->SetCellDoubleByName("PtsClt_total", r, 0.25);
    // Every cell empty, and a code with a quote and a backslash.
    AddRankedCompetitor(*t, "O'B\\");

    // The rows are written one at a time inside a transaction opened here; the next test calls the
    // same method without one.
    ASSERT_TRUE(db->engine->Begin());
    for (int row = 0; row < t->GetNbRows(); ++row)
        EXPECT_TRUE(base->FixationRowRanking(t.get(), row)) << SinkLines(sink);
    ASSERT_TRUE(db->engine->Commit());
    // A shows the totals, for instance 61000 and not 30000. The competitor with empty cells shows
    // 0 for both ranks, no points and -1 for the four times.
    EXPECT_EQ(Rows(kStoredRanking), (RowTexts{"A/2/1/12.500000/0.250000/61000/61500/1000/1500",
                                              "O'B\\/0/0///-1/-1/-1/-1", "Z/99/99/9.500000/9.500000/99/99/555/555"}));
}

// A missing column means "leave the stored value", which is different from an empty cell. The
// stored differences stay at 555, whereas the empty Tps_chrono becomes -1.
TEST_P(RankingWriteTest, ATableWithoutDifferencesLeavesThemAlone)
{
    StoreCompetitors({"A"});
    auto t = OverallTable(false, false);
    const int r = AddRankedCompetitor(*t, "A");
    t->SetCellIntByName("Clt", r, 3);
    t->SetCellIntByName("Tps", r, 45000);
    EXPECT_TRUE(base->FixationRowRanking(t.get(), r)) << SinkLines(sink);
    EXPECT_EQ(Rows(kStoredRanking), RowTexts{"A/3/0///-1/45000/555/555"});

    // Without points columns the points stay too (reported).
    t->RemoveColumnByName("Pts");
    // With both points columns gone there are two assertions, one for each. The difference columns
    // are missing as well but aren't reported, since a table may do without them.
    t->RemoveColumnByName("PtsClt");
    // The new rank shows that the rest of the row is still written after the missing columns have
    // been reported.
    t->SetCellIntByName("Clt", r, 4);
    AssertCounter asserts;
    EXPECT_TRUE(base->FixationRowRanking(t.get(), r)) << SinkLines(sink);
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(Rows(kStoredRanking), RowTexts{"A/4/0///-1/45000/555/555"});
}

// The runs are separate writes: each has its own transaction, and the return value is the number
// of runs written, or -1 when one of them failed.
TEST_P(RankingWriteTest, RunsAreWrittenRunByRun)
{
    // The stored rows cover three situations: A has a row for run 3, which the race doesn't have,
    // B'C has none for run 2, and the 9s show what was not touched.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Clt, Pts, Tps, "
                         "Diff) Values (4, 1, 'A', 9, 9, 9, 9), (4, 2, 'A', 9, 9, 9, 9), (4, 1, 'B''C', 9, 9, 9, 9), "
                         "(4, 3, 'A', 9, 9, 9, 9)"}));
    // One race with two runs limits the write to runs 1 and 2.
    LoadRaces({""}, 2);
    auto t = rankingTest::MakeTable(2, 0);
    const int a = rankingTest::AddRow(*t, "A", "U12", "F", 1, wxString(), 4);
    t->SetCellIntByName("Clt1", a, 2);
    t->SetCellIntByName("Tps1", a, 50000);
    t->SetCellDoubleByName("Pts1", a, 3.5);
    t->SetCellIntByName("Diff1", a, 120);
    t->SetCellIntByName("Clt2", a, 1);
    t->SetCellIntByName("Tps2", a, 49000);
    rankingTest::AddRow(*t, "B'C", "U12", "F", 1, wxString(), 4);

    EXPECT_EQ(base->FixationTableRankingManches(t.get()), 2) << SinkLines(sink);
    // For A in run 1 the unset Cltc becomes 0, PtsClt nothing and Diff_chrono -1, next to the set
    // 2, 3.5, 50000 and 120. B'C still has no row for run 2, because the write updates rows and
    // adds none. Run 3 keeps its 9s.
    EXPECT_EQ(Rows("Select Code_manche, Code_coureur, Clt As a, Cltc As b, Pts As c, PtsClt As d, "
                   "Tps As e, Diff_chrono As f, Diff As g From Resultat_Manche Order By Code_manche, Code_coureur"),
              (RowTexts{"1/A/2/0/3.500000//50000/-1/120", "1/B'C/0/0///-1/-1/-1", "2/A/1/0///49000/-1/-1",
                        "3/A/9//9.000000//9//9"}));

    // A run that fails is rolled back whole; the other run is still written.
    RefuseUpdatesOf("Resultat_Manche", "B'C");
    t->SetCellIntByName("Clt1", a, 7);
    t->SetCellIntByName("Clt2", a, 7);
    // The result is -1 even though run 2 was written. In run 1 the refused row of B'C also undoes
    // the change of A, whose rank goes back from 7 to 2. Run 2 has no row of B'C, so the trigger
    // has nothing to refuse there and the 7 is stored.
    EXPECT_EQ(base->FixationTableRankingManches(t.get()), -1);
    EXPECT_EQ(Rows("Select Code_manche, Clt From Resultat_Manche Where Code_coureur = 'A' Order By Code_manche"),
              (RowTexts{"1/2", "2/7", "3/9"}));
}

// Both methods write one column for all competitors of the table, and one refused row must undo
// the whole write.
TEST_P(RankingWriteTest, CategoriesAndDistanceAreWrittenInOneTransaction)
{
    StoreCompetitors({"A", "B", "C"});
    auto t = OverallTable(false, false);
    t->AddColumnChar("Categ");
    // The inner call adds the row and returns its index for the cell to set. Each category
    // contains a quote, so a value that isn't quoted properly would break the statement.
    for (const char* code : {"A", "B", "C"})
        t->SetCellByName("Categ", AddRankedCompetitor(*t, code), wxString("U'") + code);
    // Row 2 is C. Its empty category has to replace the stored 'OLD' and not leave it in place.
    t->SetCellNullByName("Categ", 2);
    const wxString stored = "Select Code_coureur, Categ, Distance From Resultat Order By Code_coureur";

    EXPECT_TRUE(base->FixationCategRanking(t.get())) << SinkLines(sink);
    EXPECT_EQ(Rows(stored), (RowTexts{"A/U'A/OLD", "B/U'B/OLD", "C//OLD"}));

    // Two races: no distance for anybody.
    LoadRaces({"5 km", "10 km"}, 1);
    // With two races there is no single distance to give to the competitors, so the method refuses
    // and the stored values stay.
    EXPECT_FALSE(base->FixationDistanceRanking(t.get()));
    EXPECT_EQ(Rows(stored), (RowTexts{"A/U'A/OLD", "B/U'B/OLD", "C//OLD"}));
    // The quote and the backslash test the quoting on both engines, because MariaDB normally reads
    // a backslash in a text as an escape and SQLite does not.
    LoadRaces({"5'k\\"}, 1);
    EXPECT_TRUE(base->FixationDistanceRanking(t.get())) << SinkLines(sink);
    EXPECT_EQ(Rows(stored), (RowTexts{"A/U'A/5'k\\", "B/U'B/5'k\\", "C//5'k\\"}));

    // One refused row: nothing of the write stays, and it is no success.
    RefuseUpdatesOf("Resultat", "B");
    // A comes before the refused B in the table, so its new category would remain if the rows were
    // written independently.
    t->SetCellByName("Categ", 0, "NEW");
    EXPECT_FALSE(base->FixationCategRanking(t.get()));
    LoadRaces({"7 km"}, 1);
    EXPECT_FALSE(base->FixationDistanceRanking(t.get()));
    EXPECT_EQ(Rows(stored), (RowTexts{"A/U'A/5'k\\", "B/U'B/5'k\\", "C//5'k\\"}));
}

// The start rank is the place of the bib in ascending order and not the bib itself: 3, 7 and 12
// give ranks 1, 2 and 3 to B, C and A.
TEST_P(RankingWriteTest, StartRanksFollowTheBibs)
{
    StoreCompetitors({"A", "B", "C"});
    std::unique_ptr<sqlTable> t(db->engine->SelectTable("Select * From Resultat Where Code_evenement = 4"));
    ASSERT_TRUE(t);
    // The bibs are set in the table in memory and not stored, so the ranks can come from nowhere
    // but the table passed in.
    for (const auto& [code, bib] : {std::pair<const char*, int>{"A", 12}, {"B", 3}, {"C", 7}})
        t->SetCellIntByName("Dossard", t->GetIndexRowByName("Code_coureur", code), bib);
    const wxString stored = "Select Code_coureur, Rang From Resultat Order By Code_coureur";
    EXPECT_TRUE(base->FixationRangDossard(t.get())) << SinkLines(sink);
    EXPECT_EQ(Rows(stored), (RowTexts{"A/3", "B/1", "C/2"}));

    // Bib 3 already has a start rank: nothing changes.
    std::unique_ptr<sqlTable> again(db->engine->SelectTable("Select * From Resultat Where Code_evenement = 4"));
    // This table was read after the first write and therefore contains the ranks. If they were
    // computed again, A with bib 3 would move from 3 to 1.
    for (const auto& [code, bib] : {std::pair<const char*, int>{"A", 3}, {"B", 12}, {"C", 7}})
        again->SetCellIntByName("Dossard", again->GetIndexRowByName("Code_coureur", code), bib);
    EXPECT_FALSE(base->FixationRangDossard(again.get()));
    EXPECT_EQ(Rows(stored), (RowTexts{"A/3", "B/1", "C/2"}));

    sqlTable empty(*t, false, true, false, true);
    // A table without rows and a null pointer both count as nothing written, and neither may
    // crash.
    EXPECT_FALSE(base->FixationRangDossard(&empty));
    EXPECT_FALSE(base->FixationRangDossard(nullptr));
}

TEST_P(RankingWriteTest, ALaterRunStartsWithTheBestOfRun1InReverseOrder)
{
    sqlRankingStatus::Load();
    // The five cases in run 1 are a clear time, a tie, the slowest time, a status in place of a
    // time, and a competitor who already has a row for run 2.
    ASSERT_TRUE(db->Run(
        {"Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (4, 'ALP', 'FFS', '2026')",
         "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_discipline, Nombre_de_manche) Values (4, 1, 'GS', "
         "2)",
         "Insert Into Resultat (Code_evenement, Code_coureur, Dossard) Values (4, 'A', 1), (4, 'B', 2), (4, 'C', 3), "
         "(4, 'D', 4), (4, 'E''F', 5)",
         // B and C tie; D is the slowest; E'F did not finish; B has a row of
         // run 2 already.
         "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values (4, 1, 'A', "
         "50000), (4, 1, 'B', 48000), (4, 1, 'C', 48000), (4, 1, 'D', 52000), (4, 1, 'E''F', -2)",
         "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Penalite) Values (4, 2, 'B', 'x')"}));
    // The best three, the slowest first, the higher bib first among equals;
    // they keep their places in the whole order.
    EXPECT_EQ(base->FixationRangManche(4, 2, 3), 3) << SinkLines(sink);
    // The whole reverse order is E'F 1, D 2, A 3, C 4, B 5. The limit of 3 keeps the last three
    // with these places, so the ranks start at 3. The row of B was updated and not replaced, since
    // its Penalite is still 'x'.
    EXPECT_EQ(Rows("Select Code_coureur, Rang, Penalite From Resultat_Manche Where Code_manche = 2 Order By Rang"),
              (RowTexts{"A/3/", "C/4/", "B/5/x"}));
    // The order is computed from run 1 but written to run 2, so run 1 must have no start ranks.
    EXPECT_EQ(Rows("Select Count(*) From Resultat_Manche Where Code_manche = 1 And Rang Is Not Null"), RowTexts{"0"});

    // Fewer competitors than the limit: all start, the one without a time
    // first.
    ASSERT_TRUE(db->Run({"Delete From Resultat_Manche Where Code_manche = 2"}));
    // The limit is a maximum: with 15 allowed and five competitors, five ranks are written and
    // returned.
    EXPECT_EQ(base->FixationRangManche(4, 2, 15), 5);
    EXPECT_EQ(Rows("Select Code_coureur From Resultat_Manche Where Code_manche = 2 Order By Rang"),
              (RowTexts{"E'F", "D", "A", "C", "B"}));
}

// The bodies of TEST_P run just for the parameters they are instantiated with, so this line has to
// come with the suite's name for the tests above to run.
RT_ON_EVERY_ENGINE(RankingWriteTest);

// ---------------------------------------------------------------- filters

namespace
{
// Fixture for the methods that remove rows from a ranking table. The race and the categories are
// filled in memory, and the ranking tables come from Competitors or are made by the test itself.
class RankingFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Row conditions are evaluated in Lua, so the support for them is installed before a
        // filter is called.
        luaRowCondition::Install();
        myBase::SetDataFolder(Resources());
        db = std::make_unique<CompetitionDatabase>("sqlite", folder.path, &sink);
        ASSERT_NE(db->engine, nullptr);
        base = std::make_unique<myBase>(db->engine);
        sqlTable* races = base->GetTable("Epreuve");
        // One race with one run, which matches the single run of the tables made by Competitors.
        races->SetCellIntByName("Nombre_de_manche", races->AddRow(), 1);
        sqlTable* categories = base->GetTable("Categorie");
        // U14 and U16 are bounded on both sides, whereas OPEN has a null lower bound and so
        // accepts any year up to 2009.
        for (const auto& [code, min, max] :
             {std::tuple<const char*, int, int>{"U14", 2010, 2011}, {"U16", 2008, 2009}, {"OPEN", kNull, 2009}})
        {
            const int r = categories->AddRow();
            categories->SetCellByName("Code", r, code);
            rankingTest::Set(*categories, r, "An_min", min);
            rankingTest::Set(*categories, r, "An_max", max);
        }
    }
    void TearDown() override
    {
        // base was given the database's engine, so it is released before the database. The data
        // folder is a static setting and is cleared for the tests that follow.
        base.reset();
        db.reset();
        myBase::SetDataFolder(wxString());
    }

    // Competitors: code, sex, birth year, distance, run time.
    std::unique_ptr<sqlTable> Competitors()
    {
        // Every call makes a new table, because the filters change the one they are given.
        auto t = rankingTest::MakeTable(1, 0);
        t->AddColumnLong("An");
        struct Row
        {
            const char* code;
            const char* sexe;
            int an;
            const char* distance;
            int tps;
        };
        for (const Row& row : {Row{"F08", "F", 2008, "5 km", 60000}, Row{"M09", "M", 2009, "5 km", 50000},
                               Row{"F10", "F", 2010, "5 km", 40000}, Row{"F09", "F", 2009, "10 km", 55000},
                               Row{"FNA", "F", kNull, "5 km", 30000}})
        {
            // All get the category "X", so a filter by category can succeed only through the birth
            // year and not through a stored category text.
            const int r = rankingTest::AddRow(*t, row.code, "X", row.sexe, 1, row.distance);
            rankingTest::Set(*t, r, "An", row.an);
            // The raw and the final run time are equal, and the ranks are left empty, so a rank
            // that shows up later was computed by the method under test.
            t->SetCellIntByName("Tps_chrono1", r, row.tps);
            t->SetCellIntByName("Tps1", r, row.tps);
        }
        return t;
    }

    // Members are destroyed in reverse order, so the sink and the folder, which the database
    // receives in SetUp, outlive it.
    RecordingPrompt prompt;
    MessageLines sink;
    TempFolder folder;
    std::unique_ptr<CompetitionDatabase> db;
    std::unique_ptr<myBase> base;
};

// Lists the codes in the order of the table, so it also shows whether the rows were moved.
wxString KeptCodes(const sqlTable& t)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out += (out.empty() ? "" : ",") + t.GetCellByName("Code_coureur", r);
    return out;
}
} // namespace

TEST_F(RankingFilterTest, CategorySexAndDistanceSelectTheRows)
{
    struct Case
    {
        const char* categorie;
        const char* sexe;
        const char* distance;
        const char* kept;
    };
    // U16 covers 2008 and 2009, so F10 and FNA fall out, and an empty distance accepts both
    // distances. The sex T selects everybody. With OPEN and "5 km", F09 is lost by the distance
    // alone. The unknown category NONE sets no limit on years, which is why even FNA is kept.
    for (const Case& c : {
             Case{"U16", "F", "", "F08,F09"},
             Case{"U16", "T", "", "F08,M09,F09"},
             Case{"U16", "T", "10 km", "F09"},
             // A null lower bound is open: the one without birth year falls
             // in no year-bounded category, even an open one.
             Case{"OPEN", "F", "5 km", "F08"},
             Case{"NONE", "F", "", "F08,F10,F09,FNA"},
             // Quotes in the values are compared, never run.
             Case{"", "T", "A' or true or '", ""},
             Case{"", "F' or 'x' == 'x", "", ""},
             Case{"", "T", "5 km\\", ""},
         })
    {
        SCOPED_TRACE(std::string(c.categorie) + "/" + c.sexe + "/" + c.distance);
        auto t = Competitors();
        base->FilterTableRankingCategorieCode(t.get(), c.categorie, c.sexe, wxString::FromUTF8(c.distance));
        wxString kept;
        // An unfiltered table supplies the order of the codes. The filter may reorder the rows it
        // keeps, and this comparison doesn't depend on that.
        auto all = Competitors();
        for (int r = 0; r < all->GetNbRows(); ++r)
            if (rankingTest::RowOf(*t, all->GetCellByName("Code_coureur", r)) >= 0)
                kept += (kept.empty() ? "" : ",") + all->GetCellByName("Code_coureur", r);
        EXPECT_EQ(kept, c.kept);
        // Without this check, a condition broken by a quote could pass unnoticed, since it might
        // also leave no rows.
        EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
    }
}

TEST_F(RankingFilterTest, TheKeptRowsAreRankedAgain)
{
    // After the filter F09 with 55000 is first and F08 with 60000 second; M09 was faster than both
    // but no longer counts.
    auto t = Competitors();
    base->FilterTableRankingCategorieCode(t.get(), "U16", "F", wxString());
    EXPECT_EQ(rankingTest::ByCode(*t, "Clt1"), "F08:2 F09:1");

    // Nothing to filter: the table and its (absent) ranks stay.
    auto all = Competitors();
    // An unknown category, both sexes and no distance leave no criterion. The method then does
    // nothing at all: the order stays and no ranks are computed, as the "-" values show.
    base->FilterTableRankingCategorieCode(all.get(), "NONE", "T", wxString());
    EXPECT_EQ(KeptCodes(*all), "F08,M09,F10,F09,FNA");
    EXPECT_EQ(rankingTest::ByCode(*all, "Clt1"), "F08:- F09:- F10:- FNA:- M09:-");
}

TEST_F(RankingFilterTest, RowsWithoutStartRankAndTimeOfTheRunGo)
{
    auto t = rankingTest::MakeTable(2, 0);
    t->AddColumnLong("Rang2");
    struct Row
    {
        const char* code;
        int rang;
        int tps;
    };
    // RANK stays through its start rank and TIME through its time. DNS stays as well, because -500
    // is a status and counts as a result, whereas the -1 of KO doesn't. NONE and ZERO have neither
    // a rank nor a time.
    for (const Row& row : {Row{"RANK", 4, kNull}, Row{"TIME", kNull, 51000}, Row{"NONE", kNull, kNull},
                           Row{"ZERO", 0, 0}, Row{"KO", -1, -1}, Row{"DNS", 0, -500}})
    {
        const int r = rankingTest::AddRow(*t, row.code);
        rankingTest::Set(*t, r, "Rang2", row.rang);
        rankingTest::Set(*t, r, "Tps_chrono2", row.tps);
        // Run 1 says nothing about run 2.
        t->SetCellIntByName("Tps_chrono1", r, 40000);
    }
    myBase::RemoveRowsWithoutRun(t.get(), 2);
    EXPECT_EQ(KeptCodes(*t), "RANK,TIME,DNS");
}

TEST_F(RankingFilterTest, ARowOfTheRaceByItsCodeText)
{
    auto t = rankingTest::MakeTable(1, 0);
    // Race 12 contains the digit 2, so the result also shows that the code is compared as a whole.
    // The two rows of race 2 must both be found.
    for (int race : {1, 2, 12, 2})
        rankingTest::AddRow(*t, wxString::Format("R%d", race), "X", "F", race);
    const wxString race = "2";
    // The method receives its argument as a pointer that isn't const, hence the cast. The text has
    // to live until the call returns, and the new table belongs to the caller.
    std::unique_ptr<sqlTable> copy(t->CopyWhereMethod(&myBase::IsRowEpreuve, base.get(), const_cast<wxString*>(&race)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(KeptCodes(*copy), "R2,R2");
}
