// The rank engine on a ranking table: ranks overall, by category and by
// race, differences from the best of each column and from the run's leader
// at an intermediate, totals, best runs and cumulated times, ski-jumping
// ranks, points by place, and ranks that never depend on the row order.
#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlRankingStatus.h"

using namespace rankingTest;

namespace
{
// An alpine event 1 on a new SQLite database: run 1 has `inters1`
// intermediates and run 2 `inters2`.
class RankTest : public SQLiteCompetitionTest
{
protected:
    // A fatal assertion or a skip in the parent's SetUp only leaves that function, so the state is
    // tested here before going on. The status values are read at run time, which is why the tests
    // build their case tables inside the test bodies.
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dnf = sqlChrono::GetDnf();
        dns = sqlChrono::GetDns();
        // The tests use -1, 0 and 1 as further values that are no time. Both statuses must lie
        // below -1, or a case meant to tell them apart would test the same value twice.
        ASSERT_LT(dnf, -1);
        ASSERT_LT(dns, -1);
    }
    ::testing::AssertionResult Intermediates(int inters1, int inters2)
    {
        // The rows carry event 1 and race 1 because those are the defaults of AddRow. The methods
        // called on base find the number of intermediates through this event, while the static
        // ones get it as an argument.
        return db->Run({
            "Insert Into Evenement (Code, Code_activite) Values (1, 'ALP')",
            wxString::Format("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                             "Nb_temps_inter) Values (1, 1, 1, %d), (1, 1, 2, %d)",
                             inters1, inters2),
        });
    }

    int dnf = 0;
    int dns = 0;
};
} // namespace

// ---------------------------------------------------------------- ranks

TEST_F(RankTest, RunRanksOverallByCategoryAndByRaceLeaveNonTimesUnranked)
{
    auto t = MakeTable(1, 0);
    struct Entry
    {
        const char* code;
        const char* categ;
        const char* sexe;
        const char* distance;
        int race;
        int time;
    };
    const Entry entries[] = {
        {"A", "U12", "F", "", 1, 50000}, {"B", "U12", "F", "", 1, 50000}, {"C", "U14", "M", "", 2, 51000},
        {"D", "U12", "F", "", 1, dnf},   {"E", "U14", "M", "", 2, kNull}, {"F", "U14", "M", "", 2, 0},
        {"G", "U14", "M", "", 2, 1},     {"H", "U14", "M", "", 2, 52000}, {"I", "U12", "F", "5KM", 2, 53000},
        {"J", "U12", "M", "", 1, 49000},
    };
    for (const Entry& e : entries)
    {
        const int r = AddRow(*t, e.code, e.categ, e.sexe, e.race, e.distance);
        // Raw and penalised times are equal, so the two families of ranks can be compared with
        // each other below.
        Set(*t, r, "Tps1", e.time);
        Set(*t, r, "Tps_chrono1", e.time);
    }
    base->CalculClassement(t.get(), 1);

    // J leads with 49000, A and B share place 2 with 50000, and C comes next at 4 because the tie
    // uses up place 3.
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:2 B:2 C:4 D:- E:- F:- G:- H:5 I:6 J:1");
    // Groups (U12,F,""), (U14,M,""), (U12,F,5KM), (U12,M,"").
    EXPECT_EQ(ByCode(*t, "Cltc1"), "A:1 B:1 C:1 D:- E:- F:- G:- H:2 I:1 J:1");
    EXPECT_EQ(ByCode(*t, "Clte1"), "A:2 B:2 C:1 D:- E:- F:- G:- H:2 I:3 J:1");
    EXPECT_EQ(ByCode(*t, "Clt_chrono1"), ByCode(*t, "Clt1"));
    EXPECT_EQ(ByCode(*t, "Cltc_chrono1"), ByCode(*t, "Cltc1"));
    // Measured from J's 49000, the best of the whole table and not of a group: C gets 51000 -
    // 49000 = 2000.
    EXPECT_EQ(ByCode(*t, "Diff1"), "A:1000 B:1000 C:2000 D:- E:- F:- G:- H:3000 I:4000 J:0");
    // One run: the totals are the run.
    myBase::CalculTpsTotal(t.get(), 1);
    // The ranks without a run number come from the totals, which were still null at the first
    // call. The totals must therefore be filled before ranking again.
    base->CalculClassement(t.get(), 1);
    EXPECT_EQ(ByCode(*t, "Clt"), ByCode(*t, "Clt1"));
    EXPECT_EQ(ByCode(*t, "Clte"), ByCode(*t, "Clte1"));
    EXPECT_EQ(ByCode(*t, "Diff"), ByCode(*t, "Diff1"));
}

// Places follow the "1, 1, 3" rule: equal times share a place and the next one skips as many as
// were tied. Only Tps1 is filled, so the ranks checked here can't come from the raw time.
TEST_F(RankTest, TiedTimesShareTheirPlaceAndAStatusTakesNone)
{
    struct Case
    {
        std::vector<int> times;
        const char* ranks;
    };
    // The last case sets the lower bound of a time: 2 ms and 3 ms are ranked, while 1 ms in the
    // case before is not. A and D tie at 2 ms although two rows lie between them.
    const Case cases[] = {
        {{50000, 50000, 51000, dnf}, "A:1 B:1 C:3 D:-"},
        {{50000, 51000, 51000, 52000}, "A:1 B:2 C:2 D:4"},
        {{kNull, 0, 1, -1}, "A:- B:- C:- D:-"},
        {{2, 3, dns, 2}, "A:1 B:3 C:- D:1"},
    };
    for (const Case& c : cases)
    {
        auto t = MakeTable(1, 0);
        // Codes are given in the order of the times, so the first time of a case belongs to A, the
        // second to B, and so on in the expected text.
        char code = 'A';
        for (int time : c.times)
            Set(*t, AddRow(*t, wxString(code++)), "Tps1", time);
        base->CalculClassement(t.get(), 1);
        EXPECT_EQ(ByCode(*t, "Clt1"), c.ranks);
    }
}

// ---------------------------------------------------------------- differences

TEST_F(RankTest, EveryDifferenceIsMeasuredFromTheBestOfItsOwnColumn)
{
    struct Case
    {
        std::vector<int> chrono, time;
        const char* diffChrono;
        const char* diff;
    };
    // In the penalty case A has the best raw time, 60000, but its time of 70000 is behind B's
    // 61000. Diff is then 70000 - 61000 = 9000 for A, while Diff_chrono keeps A at 0.
    const Case cases[] = {
        {{60000, 61500, 62000}, {60000, 61500, 62000}, "A:0 B:1500 C:2000", "A:0 B:1500 C:2000"},
        // Tied best both 0.
        {{60000, 60000, 62000}, {60000, 60000, 62000}, "A:0 B:0 C:2000", "A:0 B:0 C:2000"},
        // A penalty moves the best row of Tps, not that of Tps_chrono.
        {{60000, 61000, 62000}, {70000, 61000, 62000}, "A:0 B:1000 C:2000", "A:9000 B:0 C:1000"},
        // 1 ms is no time: never the best, no difference.
        {{1, 61000, dnf}, {1, 61000, dnf}, "A:- B:0 C:-", "A:- B:0 C:-"},
        {{kNull, 0, dns}, {kNull, 0, dns}, "A:- B:- C:-", "A:- B:- C:-"},
    };
    for (const Case& c : cases)
    {
        auto t = MakeTable(1, 0);
        for (size_t i = 0; i < c.time.size(); ++i)
        {
            const int r = AddRow(*t, wxString(char('A' + i)));
            Set(*t, r, "Tps_chrono1", c.chrono[i]);
            Set(*t, r, "Tps1", c.time[i]);
            // The total columns get the same values as the run, so one expected text serves both.
            Set(*t, r, "Tps_chrono", c.chrono[i]);
            Set(*t, r, "Tps", c.time[i]);
        }
        // This single call must fill the differences of the totals as well as those of the run.
        // The 0 says that there are no intermediates to handle.
        myBase::CalculDiffManche(t.get(), 1, 0);
        EXPECT_EQ(ByCode(*t, "Diff_chrono1"), c.diffChrono);
        EXPECT_EQ(ByCode(*t, "Diff1"), c.diff);
        EXPECT_EQ(ByCode(*t, "Diff_chrono"), c.diffChrono);
        EXPECT_EQ(ByCode(*t, "Diff"), c.diff);
        // Computing again over columns already filled must give the same result, so a difference
        // can't depend on what its cell held before.
        base->CalculDiff(t.get(), 1);
        EXPECT_EQ(ByCode(*t, "Diff1"), c.diff);
    }
}

// Unlike the other differences, these are not taken from the best of their own column. The
// reference is the intermediate time of whoever leads the run, so a gap can be negative.
TEST_F(RankTest, IntermediateDifferencesAreMeasuredToTheRunLeadersTimeThere)
{
    struct Case
    {
        const char* name;
        std::vector<int> time, inter;
        const char* diff;
    };
    // In the first case the reference is A's 20000, which gives B 19000 - 20000 = -1000. With tied
    // leaders it is the smaller of their times, 20000 from B, so A shows 500 although it shares
    // the lead.
    const Case cases[] = {
        // B is fastest at the intermediate, A wins the run: the gaps are A's.
        {"leader", {60000, 61000, 62000}, {20000, 19000, 21500}, "A:0 B:-1000 C:1500"},
        // The winner has no time there: no differences at all.
        {"leader without time", {60000, 61000, 62000}, {kNull, 19000, 21500}, "A:- B:- C:-"},
        {"leader with a status", {60000, 61000, 62000}, {1, 19000, 21500}, "A:- B:- C:-"},
        // Tied leaders: the better of them at the intermediate, whatever the order.
        {"tied leaders", {60000, 60000, 62000}, {20500, 20000, 21500}, "A:500 B:0 C:1500"},
        {"tied leaders, one timed", {60000, 60000, 62000}, {kNull, 20000, 21500}, "A:- B:0 C:1500"},
    };
    ASSERT_TRUE(Intermediates(1, 1));
    for (const Case& c : cases)
        for (bool reversed : {false, true})
        {
            auto t = MakeTable(2, 1);
            for (size_t k = 0; k < c.time.size(); ++k)
            {
                // Rows are added in the opposite order but keep the code that belongs to their
                // values. The expected text stays the same, and the choice between tied leaders
                // can't rest on which row comes first.
                const size_t i = reversed ? c.time.size() - 1 - k : k;
                const int r = AddRow(*t, wxString(char('A' + i)));
                // Everyone has the same raw time in run 1, so cumulating adds 30000 to each
                // intermediate and leaves the gaps unchanged. That is why Diff and Diff_cumul
                // share one expected text.
                Set(*t, r, "Tps_chrono1", 30000);
                Set(*t, r, "Tps2", c.time[i]);
                Set(*t, r, "Tps_chrono2_inter1", c.inter[i]);
            }
            // The order matters: the copy fills Tps2_inter1 from the raw column, the cumulated
            // time is built on that copy, and the differences read both results.
            myBase::CopyTpsInter(t.get(), 2, 1);
            myBase::CalculTpsCumulInter(t.get(), 2, 1);
            base->CalculDiff(t.get(), 2);
            EXPECT_EQ(ByCode(*t, "Diff2_inter1"), c.diff) << c.name;
            EXPECT_EQ(ByCode(*t, "Diff_cumul2_inter1"), c.diff) << c.name;
        }
    // CalculDiffManche takes the count from its caller.
    auto t = MakeTable(1, 1);
    for (const auto& [code, time, inter] : {std::tuple{"A", 60000, 20000}, std::tuple{"B", 61000, 19000}})
    {
        const int r = AddRow(*t, code);
        Set(*t, r, "Tps1", time);
        // The intermediate time is written directly here, not its raw column, so no copy step is
        // needed.
        Set(*t, r, "Tps1_inter1", inter);
    }
    // With a count of 0 the intermediate column stays null even though it exists and has times.
    // The next call, with a count of 1, fills it.
    myBase::CalculDiffManche(t.get(), 1, 0);
    EXPECT_EQ(ByCode(*t, "Diff1_inter1"), "A:- B:-");
    myBase::CalculDiffManche(t.get(), 1, 1);
    EXPECT_EQ(ByCode(*t, "Diff1_inter1"), "A:0 B:-1000");
}

// The table has room for two intermediates but the event declares one for run 1. The number stored
// for the event decides what is ranked, not the columns that happen to exist.
TEST_F(RankTest, IntermediatesAreRankedAsTheEventCountsThem)
{
    ASSERT_TRUE(Intermediates(1, 0));
    auto t = MakeTable(1, 2);
    const std::tuple<const char*, int, int> rows[] = {{"A", 60000, 21000}, {"B", 61000, 20000}, {"C", 62000, dnf}};
    for (const auto& [code, time, inter] : rows)
    {
        const int r = AddRow(*t, code);
        Set(*t, r, "Tps1", time);
        // Both intermediates get the same values, so the second one stays unranked only because of
        // the count, not for lack of data.
        Set(*t, r, "Tps_chrono1_inter1", inter);
        Set(*t, r, "Tps_chrono1_inter2", inter);
        // The copy takes no row and works on the whole table, so rows added earlier are simply
        // copied again. What counts is that it has run after the last row was added.
        myBase::CopyTpsInter(t.get(), 1, 1);
        myBase::CopyTpsInter(t.get(), 1, 2);
    }
    myBase::CalculTpsCumulInter(t.get(), 1, 1);
    base->CalculClassement(t.get(), 1);
    // Intermediates are ranked by their own time: B is first with 20000 although A is ahead in the
    // run.
    EXPECT_EQ(ByCode(*t, "Clt1_inter1"), "A:2 B:1 C:-");
    // No run comes before run 1, so the cumulated time equals the intermediate and gives the same
    // ranks.
    EXPECT_EQ(ByCode(*t, "Cltc_cumul1_inter1"), "A:2 B:1 C:-");
    EXPECT_EQ(ByCode(*t, "Diff1_inter1"), "A:0 B:-1000 C:-");
    // The event counts one intermediate: the second is left alone.
    EXPECT_EQ(ByCode(*t, "Clt1_inter2"), "A:- B:- C:-");
}

// ---------------------------------------------------------------- totals, best run, cumulated times

TEST_F(RankTest, TotalsBestRunsAndCumulatedTimes)
{
    struct Case
    {
        int run1, run2, total, best;
    };
    // Taking the runs in order, the first value that is no time becomes the total: dnf then dns
    // gives dnf, null then dns gives null, 50000 then 1 gives 1. The best run is the smallest
    // valid time. Without one it is the first value that isn't null, so null then dns gives dns,
    // not null.
    const Case cases[] = {
        {40000, 50000, 90000, 40000},  {40000, dnf, dnf, 40000}, {kNull, 50000, kNull, 50000}, {dnf, 55000, dnf, 55000},
        {52000, 51000, 103000, 51000}, {dnf, dns, dnf, dnf},     {kNull, dns, kNull, dns},     {0, 50000, 0, 50000},
        {1, 50000, 1, 50000},          {50000, 1, 1, 50000},
    };
    auto t = MakeTable(2, 0);
    int n = 0;
    for (const Case& c : cases)
    {
        const int r = AddRow(*t, wxString::Format("R%02d", n++));
        Set(*t, r, "Tps1", c.run1);
        Set(*t, r, "Tps2", c.run2);
        Set(*t, r, "Tps_chrono1", c.run1);
        Set(*t, r, "Tps_chrono2", c.run2);
    }
    // The copy must be made before any total is computed. Otherwise the row by row functions would
    // start from finished results and the comparison below would prove nothing.
    std::unique_ptr<sqlTable> rowByRow(new sqlTable(*t, true, false, false, true));
    // The result counts the rows handled, one for each of the ten cases, including those whose
    // total is a status or null.
    EXPECT_EQ(myBase::CalculTpsTotal(t.get(), 2), 10);
    EXPECT_EQ(myBase::CalculTpsChronoTotal(t.get(), 2), 10);
    EXPECT_EQ(myBase::CalculTpsBest(t.get(), 2), 10);
    for (int r = 0; r < rowByRow->GetNbRows(); ++r)
    {
        myBase::CalculTpsTotalRow(rowByRow.get(), r, 2);
        myBase::CalculTpsChronoTotalRow(rowByRow.get(), r, 2);
        myBase::CalculTpsBestRow(rowByRow.get(), r, 2);
    }
    // The counter restarts so that the codes are built again in the order of the cases.
    n = 0;
    for (const Case& c : cases)
    {
        const wxString code = wxString::Format("R%02d", n++);
        const auto text = [](int v) { return v == kNull ? std::string("-") : std::to_string(v); };
        EXPECT_EQ(Of(*t, code, "Tps,Tps_chrono,Tps_best"), text(c.total) + "/" + text(c.total) + "/" + text(c.best))
            << code;
        // The functions for one row must agree with those for the whole table, statuses and nulls
        // included.
        EXPECT_EQ(Of(*rowByRow, code, "Tps,Tps_chrono,Tps_best"), Of(*t, code, "Tps,Tps_chrono,Tps_best")) << code;
    }
    // No run: a total of 0 and no best run.
    myBase::CalculTpsTotal(t.get(), 0);
    myBase::CalculTpsBest(t.get(), 0);
    // R00 held 90000 and 40000 from the calls above, so this also shows that old results are
    // overwritten and not kept when there is no run.
    EXPECT_EQ(Of(*t, "R00", "Tps,Tps_best"), "0/-");
}

// The cumulated time of run 2 is the raw time of run 1 plus the intermediate of run 2. A value
// that is no time on either side is passed on instead of being added.
TEST_F(RankTest, CumulatedIntermediatesAddTheRawTimesOfEarlierRuns)
{
    struct Case
    {
        int chrono1, time1, inter, cumul;
    };
    // The raw time counts, not the time with penalties.
    const Case cases[] = {{45000, 50000, 20000, 65000},
                          {dns, dns, 20000, dns},
                          {45000, 45000, kNull, 57345},
                          {45000, 45000, dnf, dnf},
                          {kNull, 45000, 20000, kNull}};
    auto t = MakeTable(2, 1);
    int n = 0;
    for (const Case& c : cases)
    {
        const int r = AddRow(*t, wxString::Format("R%d", n++));
        Set(*t, r, "Tps_chrono1", c.chrono1);
        Set(*t, r, "Tps1", c.time1);
        Set(*t, r, "Tps_chrono2_inter1", c.inter);
        // A value already in the cell shows what the copy does: 20000 replaces it in the first
        // row, but a null raw time doesn't. The third row therefore cumulates 45000 + 12345 =
        // 57345.
        Set(*t, r, "Tps2_inter1", 12345);
    }
    myBase::CopyTpsInter(t.get(), 2, 1);
    myBase::CalculTpsCumulInter(t.get(), 2, 1);
    n = 0;
    for (const Case& c : cases)
    {
        const wxString code = wxString::Format("R%d", n++);
        const std::string cumul = c.cumul == kNull ? std::string("-") : std::to_string(c.cumul);
        EXPECT_EQ(Of(*t, code, "Tps_cumul2_inter1"), cumul) << code;
        // A null raw intermediate leaves the intermediate time as it was.
        if (c.inter == kNull)
        {
            EXPECT_EQ(Of(*t, code, "Tps2_inter1"), "12345");
        }
    }
    const int r = RowOf(*t, "R0");
    // Only the copied column changes, the raw one still holds 20000. The result of 45000 + 21000 =
    // 66000 proves that the cumulated time is built on Tps2_inter1, so the copy has to come first.
    Set(*t, r, "Tps2_inter1", 21000);
    myBase::CalculTpsCumulInterRow(t.get(), r, 2, 1);
    EXPECT_EQ(Of(*t, "R0", "Tps_cumul2_inter1"), "66000");
}

// ---------------------------------------------------------------- ski jumping, points by place

TEST_F(RankTest, JumpRanksByOrderClassThenScoreTiedAtSixDecimals)
{
    auto t = std::make_unique<sqlTable>("ranking");
    t->AddColumnChar("Code_coureur");
    for (const char* text : {"Categ", "Sexe", "Distance"})
        t->AddColumnChar(text);
    for (const char* integer : {"Note_ordre1", "Pts_ordre"})
        t->AddColumnLong(integer);
    for (const char* real : {"Note1", "PtsClt"})
        t->AddColumnDouble(real);
    for (const char* rank : {"Clt1", "Cltc1", "Clt", "Cltc"})
        t->AddColumnRanking(rank);
    struct Row
    {
        const char* code;
        const char* categ;
        int order;
        double note;
    };
    // A and B differ only in the seventh decimal and must tie. D has the highest score but order
    // class 2, which separates the run ranking from the overall one. F's negative score is a
    // marker for null and is never stored.
    const Row rows[] = {{"A", "U14", 1, 100.0000001}, {"B", "U14", 1, 100.0000002}, {"C", "U16", 1, 120.5},
                        {"D", "U14", 2, 150.0},       {"E", "U16", 1, 90.0},        {"F", "U14", 1, -1}};
    for (const Row& row : rows)
    {
        const int r = t->AddRow();
        t->SetCellByName("Code_coureur", r, row.code);
        t->SetCellByName("Categ", r, row.categ);
        t->SetCellByName("Sexe", r, "M");
        t->SetCellByName("Distance", r, "");
        t->SetCellIntByName("Note_ordre1", r, row.order);
        // Run and total get the same order class and score, so any change between their ranks
        // comes from which of the two is compared first.
        t->SetCellIntByName("Pts_ordre", r, row.order);
        if (row.note < 0)
        {
            t->SetCellNullByName("Note1", r);
            t->SetCellNullByName("PtsClt", r);
        }
        else
        {
            t->SetCellDoubleByName("Note1", r, row.note);
            t->SetCellDoubleByName("PtsClt", r, row.note);
        }
    }
    myBase::CalculClassementSaut(t.get(), 1);
    // Order class 1 comes first, by falling score: C 120.5, A and B 100, E 90. D follows in place
    // 5 despite its 150.
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:2 B:2 C:1 D:5 E:4 F:-");
    EXPECT_EQ(ByCode(*t, "Cltc1"), "A:1 B:1 C:1 D:3 E:2 F:-");
    // Overall: the total first (larger first), then the order class.
    EXPECT_EQ(ByCode(*t, "Clt"), "A:3 B:3 C:2 D:1 E:5 F:-");
    // In U14 D's 150 now beats the tied A and B, which move from place 1 to place 2. U16 keeps its
    // order, since C and E have the same order class.
    EXPECT_EQ(ByCode(*t, "Cltc"), "A:2 B:2 C:1 D:1 E:2 F:-");
}

// The points are the base plus 100 * (n - place) / n, where n is the size of the group. A dnf
// counts in n and takes the last place, while a dns or a null counts for nothing and gets no
// points.
TEST_F(RankTest, PointsByPlace)
{
    struct Row
    {
        const char* code;
        const char* categ;
        const char* sexe;
        int time;
    };
    const Row rows[] = {{"A", "U12", "F", 50000}, {"B", "U12", "F", 51000}, {"C", "U12", "F", 52000},
                        {"D", "U12", "F", dnf},   {"E", "U12", "F", dns},   {"F", "U12", "F", kNull},
                        {"G", "U14", "F", 49000}, {"H", "U12", "M", 48000}, {"I", "U12", "M", 60000}};
    struct Case
    {
        bool bySex, byCategory;
        double base;
        std::vector<const char*> points; // A .. I, "-" for none
    };
    // In the second case U12 has six members: H, A, B, C, I, then D without a time. H gets 10 +
    // 100 * 5 / 6 = 93.33, shown as 93, and D gets the base alone. G is first and last of its
    // group of one, so it also gets only the base.
    const Case cases[] = {
        // Four of a group: 75, 50, 25, and no place counts as the last.
        {true, true, 0, {"75", "50", "25", "0", "-", "-", "0", "50", "0"}},
        // By category, base 10: six of U12 (H first), G alone in U14.
        {false, true, 10, {"77", "60", "43", "10", "-", "-", "10", "93", "27"}},
        // By sex: five girls (G first), two boys.
        {true, false, 0, {"60", "40", "20", "0", "-", "-", "80", "50", "0"}},
    };
    for (const Case& c : cases)
    {
        auto t = MakeTable(1, 0);
        for (const Row& row : rows)
            Set(*t, AddRow(*t, row.code, row.categ, row.sexe), "Tps1", row.time);
        myBase::CalculPointsPlace(t.get(), 1, c.base, c.bySex, c.byCategory);
        for (size_t i = 0; i < std::size(rows); ++i)
        {
            // Rows are looked up by code again, because the computation may have moved them.
            const int r = RowOf(*t, rows[i].code);
            const wxString got = t->IsCellNullByName("Pts1", r)
                                     ? wxString("-")
                                     : wxString::Format("%.0f", t->GetCellDoubleByName("Pts1", r, -99));
            EXPECT_EQ(got, c.points[i]) << rows[i].code << " " << c.bySex << c.byCategory;
        }
    }
    // Hundredths: three of a group give 66.67, 33.33, 0.
    auto t = MakeTable(1, 0);
    for (int time : {50000, 51000, 52000})
        Set(*t, AddRow(*t, wxString::Format("T%d", time)), "Tps1", time);
    myBase::CalculPointsPlace(t.get(), 1, 0, true, false);
    // The comparison allows only a few units in the last place, so an unrounded 66.666... would
    // fail: the stored value itself must be rounded to hundredths.
    EXPECT_DOUBLE_EQ(t->GetCellDoubleByName("Pts1", RowOf(*t, "T50000"), 0), 66.67);
    EXPECT_DOUBLE_EQ(t->GetCellDoubleByName("Pts1", RowOf(*t, "T51000"), 0), 33.33);
}

// ---------------------------------------------------------------- order independence

namespace
{
// The rank a time gets among others: 1 + the times strictly before it;
// none for a value that is no time.
wxString ReferenceRank(int time, const std::vector<int>& group)
{
    if (!sqlChrono::IsTime(time))
        return "-";
    int ahead = 0;
    // The group includes the competitor itself. The strict comparison keeps it and those tied with
    // it from counting as ahead, so tied times get the same rank.
    for (int other : group)
        if (sqlChrono::IsTime(other) && other < time)
            ++ahead;
    return wxString::Format("%d", ahead + 1);
}
} // namespace

TEST_F(RankTest, TheSameRowsInAnyOrderGetTheSameRanksAndDifferences)
{
    ASSERT_TRUE(Intermediates(1, 1));
    // The seed is fixed, so a failure can be reproduced by running the same build again.
    std::mt19937 random(20240611);
    const int statuses[] = {dnf, dns, 0, 1, -1};
    // About 8 in 100 values are a status or another non-time and 4 in 100 are null. The rest are
    // 60000 plus a multiple of 250, with as many different values as the spread says.
    const auto time = [&](int spread) {
        const int roll = static_cast<int>(random() % 100);
        if (roll < 8)
            return statuses[random() % std::size(statuses)];
        if (roll < 12)
            return kNull;
        // Coarse times: ties are frequent.
        return 60000 + static_cast<int>(random() % static_cast<unsigned>(spread)) * 250;
    };
    auto source = MakeTable(2, 1);
    const char* categories[] = {"U12", "U14", "U16"};
    for (int i = 0; i < 30; ++i)
    {
        const int r = AddRow(*source, wxString::Format("C%02d", i), categories[random() % 3], random() % 2 ? "F" : "M",
                             1 + static_cast<int>(random() % 2));
        for (int run = 1; run <= 2; ++run)
        {
            const int chrono = time(12);
            Set(*source, r, wxString::Format("Tps_chrono%d", run), chrono);
            // About one valid time in four gets 500 more than its raw time, so the raw and
            // penalised rankings can differ. A status or null is carried over unchanged, never
            // increased.
            Set(*source, r, wxString::Format("Tps%d", run),
                sqlChrono::IsTime(chrono) && random() % 4 == 0 ? chrono + 500 : chrono);
            const int inter = time(40);
            // Divided by 3, a time of 60000 to 69750 becomes 20000 to 23250, well below the run
            // times. A status must keep its exact value and isn't divided.
            Set(*source, r, wxString::Format("Tps_chrono%d_inter1", run), sqlChrono::IsTime(inter) ? inter / 3 : inter);
        }
    }
    // Two leaders of run 1 tied with different intermediate times.
    Set(*source, 0, "Tps1", 50000);
    // 50000 lies below the 60000 at which the random times start, so these two rows are sure to
    // lead run 1.
    Set(*source, 1, "Tps1", 50000);
    Set(*source, 0, "Tps_chrono1_inter1", 17000);
    Set(*source, 1, "Tps_chrono1_inter1", 16000);

    const char* const columns[] = {"Clt_chrono1",
                                   "Cltc_chrono1",
                                   "Clt1",
                                   "Cltc1",
                                   "Clte1",
                                   "Clt_chrono2",
                                   "Clt2",
                                   "Cltc2",
                                   "Clte2",
                                   "Clt1_inter1",
                                   "Cltc1_inter1",
                                   "Clt_cumul2_inter1",
                                   "Cltc_cumul2_inter1",
                                   "Clt",
                                   "Cltc",
                                   "Clte",
                                   "Clt_chrono",
                                   "Cltc_chrono",
                                   "Clt_best",
                                   "Cltc_best",
                                   "Diff_chrono1",
                                   "Diff1",
                                   "Diff2",
                                   "Diff1_inter1",
                                   "Diff_cumul1_inter1",
                                   "Diff2_inter1",
                                   "Diff_cumul2_inter1",
                                   "Diff",
                                   "Diff_chrono",
                                   "Tps",
                                   "Tps_best"};
    std::vector<std::string> first;
    for (int order = 0; order < 5; ++order)
    {
        // Each order works on a fresh copy, since computing fills the result columns and may sort
        // the rows. Order 0 keeps the order of the source, 1 is by falling code, and 2 to 4 are
        // shuffled.
        std::unique_ptr<sqlTable> t(new sqlTable(*source, true, false, false, true));
        if (order == 1)
            t->OrderBy("Code_coureur DESC");
        else if (order > 1)
        {
            std::mt19937 shuffle(static_cast<unsigned>(order));
            // From the last row down, each row is swapped with one at or before its own position,
            // so the rows are rearranged but none is lost or doubled.
            for (int r = t->GetNbRows() - 1; r > 0; --r)
                t->SwapRows(r, static_cast<int>(shuffle() % static_cast<unsigned>(r + 1)));
        }
        // Ranking reads columns that these steps fill: copies first, then cumulated times, then
        // totals and best runs. A step left out would leave its ranks empty in every order, and
        // the comparison of snapshots alone would not notice.
        for (int run = 1; run <= 2; ++run)
        {
            myBase::CopyTpsInter(t.get(), run, 1);
            myBase::CalculTpsCumulInter(t.get(), run, 1);
        }
        myBase::CalculTpsChronoTotal(t.get(), 2);
        myBase::CalculTpsTotal(t.get(), 2);
        myBase::CalculTpsBest(t.get(), 2);
        base->CalculClassement(t.get(), 2);

        std::vector<std::string> snapshot;
        for (const char* column : columns)
            snapshot.push_back(std::string(column) + " " + ByCode(*t, column));
        // The first order sets the reference, and the later ones must match it in every listed
        // column.
        if (order == 0)
            first = snapshot;
        else
            EXPECT_EQ(snapshot, first) << "order " << order;

        // Each rank is 1 + the times strictly before it in its group.
        const std::pair<const char*, const char*> checks[] = {
            {"Clt1", "Tps1"}, {"Cltc1", "Tps1"}, {"Clte1", "Tps1"}, {"Clt", "Tps"}, {"Cltc_best", "Tps_best"}};
        for (const auto& [rank, column] : checks)
        {
            const wxString kind(rank);
            for (int r = 0; r < t->GetNbRows(); ++r)
            {
                std::vector<int> group;
                for (int o = 0; o < t->GetNbRows(); ++o)
                {
                    // The prefix of the rank column selects the group: Cltc by category and sex,
                    // Clte by race, anything else the whole table. Distance can be left out
                    // because no row here has one.
                    const bool same =
                        kind.StartsWith("Cltc") ? t->GetCellByName("Categ", o) == t->GetCellByName("Categ", r) &&
                                                      t->GetCellByName("Sexe", o) == t->GetCellByName("Sexe", r)
                        : kind.StartsWith("Clte")
                            ? t->GetCellIntByName("Code_epreuve", o) == t->GetCellIntByName("Code_epreuve", r)
                            : true;
                    // A null is read as -1, which is no time, so it joins the group without ever
                    // counting as ahead.
                    if (same)
                        group.push_back(t->GetCellIntByName(column, o, -1));
                }
                EXPECT_EQ(IntText(*t, t->GetIndexColumn(rank), r),
                          ReferenceRank(t->GetCellIntByName(column, r, -1), group))
                    << rank << " row " << t->GetCellByName("Code_coureur", r);
            }
        }
    }
    // The tied leaders' better intermediate is the reference.
    const auto t = std::unique_ptr<sqlTable>(new sqlTable(*source, true, false, false, true));
    myBase::CopyTpsInter(t.get(), 1, 1);
    base->CalculDiff(t.get(), 1);
    // Rows 0 and 1 of the source are C00 and C01. The reference is the smaller intermediate,
    // 16000, so C00 is 17000 - 16000 = 1000 behind although both lead the run.
    EXPECT_EQ(Of(*t, "C00", "Diff1_inter1"), "1000");
    EXPECT_EQ(Of(*t, "C01", "Diff1_inter1"), "0");
}

// ---------------------------------------------------------------- bad input

TEST_F(RankTest, MissingColumnsAreSkippedAndAnEmptyTableComputesNothing)
{
    auto t = MakeTable(1, 0);
    t->RemoveColumnByName("Cltc1");
    t->RemoveColumnByName("Diff_chrono1");
    for (const auto& [code, time] : {std::pair{"A", 50000}, std::pair{"B", 51000}})
    {
        const int r = AddRow(*t, code);
        Set(*t, r, "Tps1", time);
        Set(*t, r, "Tps_chrono1", time);
    }
    {
        AssertCounter asserts;
        base->CalculClassement(t.get(), 1);
        // At least one assert is expected for each of the two removed columns. The checks that
        // follow show that the remaining columns are still computed.
        EXPECT_GE(asserts.Count(), 2);
    }
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:2");
    EXPECT_EQ(ByCode(*t, "Clte1"), "A:1 B:2");
    EXPECT_EQ(ByCode(*t, "Diff1"), "A:0 B:1000");
    // A run whose time column is missing adds nothing to a total.
    {
        AssertCounter asserts;
        myBase::CalculTpsTotal(t.get(), 3);
        // Tps2 and Tps3 are both missing, yet exactly one assert is expected. Tps is still null,
        // as AddRow left it, although Tps1 has times.
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_EQ(ByCode(*t, "Tps"), "A:- B:-");
    }

    auto empty = MakeTable(1, 0);
    {
        AssertCounter asserts;
        // Run 2 has no columns in this table, and the call below asks for three intermediates that
        // don't exist either. With no rows, neither may raise an assert.
        base->CalculClassement(empty.get(), 2);
        base->CalculDiff(empty.get(), 2);
        myBase::CalculDiffManche(empty.get(), 1, 3);
        EXPECT_EQ(asserts.Count(), 0);
    }
    AssertCounter asserts;
    base->CalculClassement(nullptr, 1);
    myBase::CalculTpsTotalRow(t.get(), 5, 1);
    // One assert comes from the null table and one from row 5, which is beyond the two rows of the
    // table. Both calls must return without stopping the test.
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_TRUE(prompt.entries.empty());
}
