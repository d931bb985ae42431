// The live rank update on a ranked table: a new run time, raw run time or
// intermediate time moves the row's ranks and those of its group to what a
// full ranking gives, the totals and best run follow, penalties are applied
// to a new raw time, and an impulse sends no statement once the race
// settings are kept.
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "luaTable.h"
#include "myBase.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlRankingStatus.h"

using namespace rankingTest;

namespace liveRankTest
{
// A row of a ranked table: its code, group, race and run times (kNull: none).
struct Entry
{
    // Only the pointer is kept. The text must outlive the entry, which string literals do and a
    // temporary std::string does not.
    const char* code;
    const char* categ;
    int race;
    // The first time belongs to run 1, the second to run 2. A shorter list leaves the later runs
    // unset.
    std::vector<int> times;
};

// A table of `runs` runs with `inters` intermediates, the rows' Tps_chrono<r>
// and Tps<r> set, their totals and best run computed and everything ranked.
std::unique_ptr<sqlTable> Ranked(myBase& base, int runs, int inters, const std::vector<Entry>& entries)
{
    auto t = MakeTable(runs, inters);
    for (const Entry& e : entries)
    {
        const int r = AddRow(*t, e.code, e.categ, "F", e.race);
        for (size_t i = 0; i < e.times.size(); ++i)
        {
            // The raw time and the run time start out equal, as for a race without penalties.
            Set(*t, r, wxString::Format("Tps_chrono%zu", i + 1), e.times[i]);
            Set(*t, r, wxString::Format("Tps%zu", i + 1), e.times[i]);
        }
    }
    // Totals and best run come before the ranking, which needs them for the ranks over the whole
    // race.
    myBase::CalculTpsChronoTotal(t.get(), runs);
    myBase::CalculTpsTotal(t.get(), runs);
    myBase::CalculTpsBest(t.get(), runs);
    base.CalculClassement(t.get(), runs);
    return t;
}

// The rank columns the live update keeps for `runs` runs of `inters`
// intermediates.
std::vector<wxString> KeptRanks(int runs, int inters)
{
    // Clt ranks the whole table, Cltc the category and Clte the race. The raw times, the best run
    // and the intermediates have no Clte column, so none is compared for them.
    std::vector<wxString> ranks{"Clt_chrono", "Cltc_chrono", "Clt", "Cltc", "Clte", "Clt_best", "Cltc_best"};
    for (int r = 1; r <= runs; ++r)
    {
        for (const char* rank : {"Clt_chrono", "Cltc_chrono", "Clt", "Cltc", "Clte"})
            ranks.push_back(wxString::Format("%s%d", rank, r));
        for (int k = 1; k <= inters; ++k)
            for (const char* rank : {"Clt", "Cltc"})
                ranks.push_back(wxString::Format("%s%d_inter%d", rank, r, k));
    }
    return ranks;
}

// Every kept rank, total and best run of the table equal, by competitor, to
// those of a copy computed in full.
::testing::AssertionResult SameAsFullRanking(myBase& base, const sqlTable& t, int runs, int inters)
{
    // The copy takes over the run times and computes the totals, best run and ranks anew, so the
    // table under test stays untouched and the copy serves as the reference.
    sqlTable copy(t, true, false, false, true);
    myBase::CalculTpsChronoTotal(&copy, runs);
    myBase::CalculTpsTotal(&copy, runs);
    myBase::CalculTpsBest(&copy, runs);
    base.CalculClassement(&copy, runs);
    std::vector<wxString> columns = KeptRanks(runs, inters);
    for (const char* time : {"Tps_chrono", "Tps", "Tps_best"})
        columns.push_back(time);
    // Values are compared by competitor code. The first column that differs ends the check and is
    // reported with both sides.
    for (const wxString& rank : columns)
        if (ByCode(t, rank) != ByCode(copy, rank))
            return ::testing::AssertionFailure()
                   << rank.ToStdString() << ": " << ByCode(t, rank) << " instead of " << ByCode(copy, rank);
    return ::testing::AssertionSuccess();
}

// The tests build a ranked table with Ranked, send one time through base and compare the ranks
// with written values, with SameAsFullRanking, or with both.
class LiveRankTest : public SQLiteCompetitionTest
{
protected:
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // An empty time is passed as -1, so dnf has to be a different value below it; otherwise
        // the cases for the two would mean the same.
        dnf = sqlChrono::GetDnf();
        ASSERT_LT(dnf, -1);
    }
    // Event 1: `inters` intermediates in runs 1 and 2.
    ::testing::AssertionResult Intermediates(int inters)
    {
        return db->Run({
            "Insert Into Evenement (Code, Code_activite) Values (1, 'ALP')",
            wxString::Format("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                             "Nb_temps_inter) Values (1, 1, 1, %d), (1, 1, 2, %d)",
                             inters, inters),
        });
    }
    int dnf = 0;
};
} // namespace liveRankTest

using namespace liveRankTest;

// ---------------------------------------------------------------- one run

TEST_F(LiveRankTest, ANewRunTimeMovesTheRanksToThoseOfAFullRanking)
{
    struct Case
    {
        const char* name;
        const char* code;
        int time;
        const char* ranks;
    };
    // The times dnf, 1, 0 and -1 all take the rank away, and the rows behind move up. Equal times
    // share a rank: D with 51000 joins B in second place and C falls to 4, not 3.
    const Case cases[] = {
        {"to the best time", "C", 50000, "A:1 B:3 C:1 D:-"},
        {"first to dnf", "A", dnf, "A:- B:1 C:2 D:-"},
        {"to ok (1 ms)", "A", 1, "A:- B:1 C:2 D:-"},
        {"to zero", "B", 0, "A:1 B:- C:2 D:-"},
        {"to empty", "C", -1, "A:1 B:2 C:- D:-"},
        {"a row without time", "D", 51000, "A:1 B:2 C:4 D:2"},
        {"to the last place", "A", 60000, "A:3 B:1 C:2 D:-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh table, so it does not depend on the moves made before it.
        auto t = Ranked(
            *base, 1, 0,
            {{"A", "U12", 1, {50000}}, {"B", "U12", 1, {51000}}, {"C", "U12", 1, {52000}}, {"D", "U12", 1, {kNull}}});
        EXPECT_TRUE(base->SetTpsManche(t.get(), RowOf(*t, c.code), c.time, 1, 1));
        EXPECT_EQ(ByCode(*t, "Clt1"), c.ranks);
        // All rows share one category and one race, so the three kinds of rank must agree.
        EXPECT_EQ(ByCode(*t, "Cltc1"), c.ranks);
        EXPECT_EQ(ByCode(*t, "Clte1"), c.ranks);
        // One run: the total is the run.
        EXPECT_EQ(ByCode(*t, "Clt"), c.ranks);
        // An empty time (-1) is a null cell.
        EXPECT_EQ(Of(*t, c.code, "Tps1"), c.time == -1 ? "-" : std::to_string(c.time));
        EXPECT_TRUE(SameAsFullRanking(*base, *t, 1, 0));
    }
}

TEST_F(LiveRankTest, TheTimeARowAlreadyHasMovesNothing)
{
    auto t = Ranked(*base, 1, 0, {{"A", "U12", 1, {50000}}, {"B", "U12", 1, {51000}}});
    // The result tells whether something changed; the time already in the cell gives false, for a
    // raw time as well as a run time.
    EXPECT_FALSE(base->SetTpsManche(t.get(), RowOf(*t, "B"), 51000, 1, 1));
    EXPECT_FALSE(base->SetTpsChronoManche(t.get(), RowOf(*t, "A"), 50000, "ALP", 1, 1));
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:2");
    EXPECT_TRUE(base->SetTpsManche(t.get(), RowOf(*t, "B"), 49000, 1, 1));
    // The comparison is with the time set by the previous call, not with the one the table was
    // built with.
    EXPECT_FALSE(base->SetTpsManche(t.get(), RowOf(*t, "B"), 49000, 1, 1));
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:2 B:1");
}

TEST_F(LiveRankTest, OtherCategoriesAndRacesKeepTheirRanks)
{
    // U12: A (race 1) and B (race 2); U14: C (race 1) and D (race 2).
    auto t = Ranked(
        *base, 1, 0,
        {{"A", "U12", 1, {50000}}, {"B", "U12", 2, {52000}}, {"C", "U14", 1, {51000}}, {"D", "U14", 2, {53000}}});
    EXPECT_EQ(ByCode(*t, "Cltc1"), "A:1 B:2 C:1 D:2");
    EXPECT_EQ(ByCode(*t, "Clte1"), "A:1 B:1 C:2 D:2");
    // D drops from 53000 to 49000 and passes everyone. In U14 it changes places with C and in race
    // 2 with B. A falls to second overall but stays first in U12 and in race 1.
    EXPECT_TRUE(base->SetTpsManche(t.get(), RowOf(*t, "D"), 49000, 1, 1));
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:2 B:4 C:3 D:1");
    EXPECT_EQ(ByCode(*t, "Cltc1"), "A:1 B:2 C:2 D:1");
    EXPECT_EQ(ByCode(*t, "Clte1"), "A:1 B:2 C:2 D:1");
    EXPECT_TRUE(SameAsFullRanking(*base, *t, 1, 0));
}

// ---------------------------------------------------------------- two runs

TEST_F(LiveRankTest, TheTotalAndTheBestRunFollowARunTime)
{
    auto t =
        Ranked(*base, 2, 0,
               {{"A", "U12", 1, {50000, 60000}}, {"B", "U12", 1, {51000, 58000}}, {"C", "U12", 1, {52000, kNull}}});
    // The totals are 110000 for A and 109000 for B. C has no second run, so it has no total, yet
    // its first run still counts as a best run.
    EXPECT_EQ(ByCode(*t, "Clt"), "A:2 B:1 C:-");
    EXPECT_EQ(ByCode(*t, "Clt_best"), "A:1 B:2 C:3");

    EXPECT_TRUE(base->SetTpsManche(t.get(), RowOf(*t, "C"), 55000, 2, 2));
    // The second run completes the total, 52000 + 55000 = 107000, and C takes the lead. The best
    // run stays 52000 because the new time is slower.
    EXPECT_EQ(Of(*t, "C", "Tps,Tps_best"), "107000/52000");
    EXPECT_EQ(ByCode(*t, "Clt"), "A:3 B:2 C:1");
    EXPECT_EQ(ByCode(*t, "Clte"), "A:3 B:2 C:1");
    EXPECT_EQ(ByCode(*t, "Clt2"), "A:3 B:2 C:1");
    EXPECT_TRUE(SameAsFullRanking(*base, *t, 2, 0));

    // A dnf in run 1 ends the total there; the best run is then run 2.
    EXPECT_TRUE(base->SetTpsManche(t.get(), RowOf(*t, "A"), dnf, 1, 2));
    // The total takes the status itself instead of a sum. The best run skips it, so 60000 is left
    // and A drops behind the 51000 of B and the 52000 of C.
    EXPECT_EQ(Of(*t, "A", "Tps,Tps_best"), std::to_string(dnf) + "/60000");
    EXPECT_EQ(ByCode(*t, "Clt"), "A:- B:2 C:1");
    EXPECT_EQ(ByCode(*t, "Clt_best"), "A:3 B:1 C:2");
    EXPECT_TRUE(SameAsFullRanking(*base, *t, 2, 0));
}

TEST_F(LiveRankTest, ANewRawTimeMovesTheRawRanksAndTheRunTime)
{
    auto t =
        Ranked(*base, 2, 0,
               {{"A", "U12", 1, {50000, 60000}}, {"B", "U12", 1, {51000, 58000}}, {"C", "U12", 1, {52000, 57000}}});
    EXPECT_TRUE(base->SetTpsChronoManche(t.get(), RowOf(*t, "C"), 49000, "ALP", 1, 2));
    // Without a penalty the run time follows the raw time, and both totals become 49000 + 57000 =
    // 106000. That beats the 109000 of B and the 110000 of A.
    EXPECT_EQ(Of(*t, "C", "Tps_chrono1,Tps1,Tps_chrono,Tps"), "49000/49000/106000/106000");
    EXPECT_EQ(ByCode(*t, "Clt_chrono1"), "A:2 B:3 C:1");
    EXPECT_EQ(ByCode(*t, "Clt_chrono"), "A:3 B:2 C:1");
    EXPECT_EQ(ByCode(*t, "Clt"), "A:3 B:2 C:1");
    EXPECT_TRUE(SameAsFullRanking(*base, *t, 2, 0));
}

// ---------------------------------------------------------------- penalties and statements

TEST(LiveRankPenalty, ABiathlonRawTimeTakesItsStagesAndSendsNoStatementOnceKept)
{
    // This test does not use the fixture because it needs an engine that counts statements; it
    // therefore loads the statuses and sets the data folder itself.
    sqlRankingStatus::Load();
    myBase::SetDataFolder(Resources());
    TempFolder folder;
    const wxString path = folder.path + "/base.db";
    ASSERT_TRUE(NewDatabaseFile(path));
    auto engine = std::make_unique<CountingSQLite>("Base SQLite-" + path, false);
    ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
    ASSERT_TRUE(engine->Query("Insert Into Evenement (Code, Code_activite) Values (1, 'BIATH')"));
    // Two shooting stages and 60 s for each penalty: these are the settings a raw time needs
    // before it can become a run time.
    ASSERT_TRUE(engine->Query("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Tir, Penalite_tir) "
                              "Values (1, 1, 'BIATH', 'c-c', '60')"));
    {
        // The inner scope ends the life of base before the engine it points to is destroyed and
        // before the data folder is reset.
        myBase base(engine.get());
        auto t = Ranked(base, 1, 0, {{"A", "U12", 1, {kNull}}, {"B", "U12", 1, {1150000}}});
        // A has one penalty at each of the two stages, which makes 2 x 60000 = 120000 to add to
        // its raw times.
        Set(*t, RowOf(*t, "A"), "Pena1_1", 1);
        Set(*t, RowOf(*t, "A"), "Pena2_1", 1);
        Set(*t, RowOf(*t, "B"), "Pena1_1", 0);
        Set(*t, RowOf(*t, "B"), "Pena2_1", 0);

        EXPECT_TRUE(base.SetTpsChronoManche(t.get(), RowOf(*t, "A"), 1100000, "BIATH", 1, 1));
        // The raw time of 1100000 leads, but 1100000 + 120000 = 1220000 is behind the 1150000 of
        // B. So the raw rank is 1 and the run rank 2.
        EXPECT_EQ(Of(*t, "A", "Tps_chrono1,Tps1,Tps,Clt_chrono1,Clt1"), "1100000/1220000/1220000/1/2");
        EXPECT_EQ(ByCode(*t, "Clt1"), "A:2 B:1");

        // The settings are kept: the following impulses send nothing.
        engine->statements = 0;
        EXPECT_TRUE(base.SetTpsChronoManche(t.get(), RowOf(*t, "B"), 1200000, "BIATH", 1, 1));
        // Now 1000000 + 120000 = 1120000 beats the 1200000 of B. The penalties are added again
        // from the settings kept, without a query.
        EXPECT_TRUE(base.SetTpsChronoManche(t.get(), RowOf(*t, "A"), 1000000, "BIATH", 1, 1));
        EXPECT_EQ(engine->statements, 0);
        EXPECT_EQ(Of(*t, "A", "Tps1,Clt1"), "1120000/1");
        EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:2");
        EXPECT_TRUE(SameAsFullRanking(base, *t, 1, 0));

        // New settings are read again once forgotten.
        ASSERT_TRUE(engine->Query("Update Epreuve Set Penalite_tir = '30'"));
        // A change in the database is not noticed by itself: the kept settings stay in use until
        // they are cleared here.
        base.ClearLiveRankCache();
        engine->statements = 0;
        // One millisecond more than the current time, so the call is not taken for a repeated one.
        EXPECT_TRUE(base.SetTpsChronoManche(t.get(), RowOf(*t, "A"), 1000001, "BIATH", 1, 1));
        // One statement is enough to read the settings again, and the new penalty applies: 1000001
        // + 2 x 30000 = 1060001.
        EXPECT_EQ(engine->statements, 1);
        EXPECT_EQ(Of(*t, "A", "Tps1"), "1060001");
    }
    // The data folder is static, so it is reset for the tests that follow.
    myBase::SetDataFolder(wxString());
}

TEST_F(LiveRankTest, AShootingPenaltyMovesTheRunTimeRanksAndDifferences)
{
    ASSERT_TRUE(db->Run({
        "Insert Into Evenement (Code, Code_activite) Values (1, 'BIATH')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Tir, Penalite_tir, Nombre_de_manche) "
        "Values (1, 1, 'BIATH', 'c-c', '60', 1)",
    }));
    // The event and the race are loaded after the inserts, so that base works with the penalty
    // settings written above.
    base->LoadEvenement(1);
    base->LoadEpreuve(1, 0);
    auto t = Ranked(*base, 1, 0, {{"A", "U12", 1, {1000000}}, {"B", "U12", 1, {1020000}}, {"C", "U12", 1, {1050000}}});
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:2 C:3");

    // One penalty at stage 1 of 2. The raw time stays at 1000000 and the run time becomes 1000000
    // + 60000 = 1060000.
    EXPECT_TRUE(base->AppliquePenaliteTir(t.get(), RowOf(*t, "A"), 1, 1, "BIATH", 1, 2, 0, true));
    EXPECT_EQ(Of(*t, "A", "Tps_chrono1,Tps1,Pena1_1,Pena_total_1"), "1000000/1060000/1/1");
    // The text has a place for each stage: 1 at the first, a blank at the second, which has not
    // been shot.
    EXPECT_EQ(t->GetCellByName("Penalite1", RowOf(*t, "A")), "1- -");
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:3 B:1 C:2");
    // B now leads with 1020000, so the differences of the other rows are computed again: 1060000 -
    // 1020000 = 40000 for A and 30000 for C.
    EXPECT_EQ(ByCode(*t, "Diff1"), "A:40000 B:0 C:30000");
    // The penalty is also written to the database, with a row for A alone.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_coureur, Penalite From Resultat_Manche"),
              std::vector<wxString>{"A/1- -"});
    EXPECT_TRUE(SameAsFullRanking(*base, *t, 1, 0));

    // Refused: nothing changes.
    AssertCounter asserts;
    // The four refusals are a negative penalty count, a null table, row 3 in a table of rows 0 to
    // 2, and stage 10. Each raises one assert.
    EXPECT_FALSE(base->AppliquePenaliteTir(t.get(), RowOf(*t, "B"), -1, 1, "BIATH", 1, 2, 0, false));
    EXPECT_FALSE(base->AppliquePenaliteTir(nullptr, 0, 1, 1, "BIATH", 1, 2, 0, false));
    EXPECT_FALSE(base->AppliquePenaliteTir(t.get(), 3, 1, 1, "BIATH", 1, 2, 0, false));
    EXPECT_FALSE(base->AppliquePenaliteTir(t.get(), RowOf(*t, "B"), 1, 10, "BIATH", 1, 2, 0, false));
    EXPECT_EQ(asserts.Count(), 4);
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:3 B:1 C:2");
    // The penalty cell of B is still null, so the refused calls did not even write a 0.
    EXPECT_EQ(Of(*t, "B", "Tps1,Pena1_1"), "1020000/-");
}

// ---------------------------------------------------------------- intermediates and records

TEST_F(LiveRankTest, AnIntermediateTimeMovesItsRanks)
{
    auto t = Ranked(*base, 1, 1, {{"A", "U12", 1, {50000}}, {"B", "U12", 1, {51000}}, {"C", "U14", 1, {52000}}});
    // Ranks appear as the times come in: the table starts without intermediate times, and each
    // call has something to move.
    for (const auto& [code, time] : {std::pair{"A", 20000}, std::pair{"B", 21000}, std::pair{"C", 22000}})
        EXPECT_TRUE(base->SetTpsInterByIndex(t.get(), RowOf(*t, code), time, 1, 1));
    EXPECT_EQ(ByCode(*t, "Clt1_inter1"), "A:1 B:2 C:3");
    EXPECT_EQ(ByCode(*t, "Cltc1_inter1"), "A:1 B:2 C:1");

    // This variant takes the row itself instead of its index. C passes the 20000 of A and the
    // 21000 of B, while its category rank stays 1 because it is alone in U14.
    EXPECT_TRUE(base->SetTpsInter(t.get(), t->GetRow(RowOf(*t, "C")), 19000, 1, 1));
    EXPECT_EQ(ByCode(*t, "Clt1_inter1"), "A:2 B:3 C:1");
    EXPECT_EQ(ByCode(*t, "Cltc1_inter1"), "A:1 B:2 C:1");
    EXPECT_FALSE(base->SetTpsInter(t.get(), t->GetRow(RowOf(*t, "C")), 19000, 1, 1));
    // The run ranks are not touched.
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:2 C:3");

    luaTable record;
    // Only the passage is given; the run is then 1, as the ranks checked below show. With 18000, B
    // passes C at 19000 and A at 20000.
    record.SetInt("passage", 1);
    EXPECT_TRUE(base->SetTpsInterParams(t.get(), t->GetRow(RowOf(*t, "B")), 18000, record));
    EXPECT_EQ(ByCode(*t, "Clt1_inter1"), "A:3 B:1 C:2");

    AssertCounter asserts;
    // Intermediates are numbered from 1, so passage 0 is refused with an assert.
    record.SetInt("passage", 0);
    EXPECT_FALSE(base->SetTpsInterParams(t.get(), t->GetRow(0), 17000, record));
    EXPECT_EQ(asserts.Count(), 1);
    // Rows 3 and -1 lie just outside the rows 0 to 2. These calls come after the assert count was
    // read, so only the result and the unchanged ranks are checked.
    EXPECT_FALSE(base->SetTpsInterByIndex(t.get(), 3, 17000, 1, 1));
    EXPECT_FALSE(base->SetTpsInterByIndex(t.get(), -1, 17000, 1, 1));
    EXPECT_EQ(ByCode(*t, "Clt1_inter1"), "A:3 B:1 C:2");
}

TEST_F(LiveRankTest, TheNotificationRecordGivesTheRunAndTheRunCount)
{
    auto t = Ranked(*base, 2, 0, {{"A", "U12", 1, {50000, 60000}}, {"B", "U12", 1, {51000, 58000}}});
    // No key: run 1 of 1 run, no activity.
    luaTable empty;
    EXPECT_TRUE(base->SetTpsChronoMancheParams(t.get(), RowOf(*t, "B"), 49000, empty));
    // The run count of 1 matters for the total: it is 49000, the first run alone, although B also
    // has 58000 in run 2.
    EXPECT_EQ(Of(*t, "B", "Tps_chrono1,Tps1,Tps_chrono,Tps"), "49000/49000/49000/49000");

    luaTable record;
    record.SetInt("code_manche", 2).SetInt("nb_manche", 2).SetString("code_activite", "ALP");
    EXPECT_TRUE(base->SetTpsChronoMancheParams(t.get(), RowOf(*t, "A"), 61000, record));
    // With a run count of 2 the total covers both runs again: 50000 + 61000 = 111000.
    EXPECT_EQ(Of(*t, "A", "Tps_chrono2,Tps2,Tps_chrono,Tps"), "61000/61000/111000/111000");
    EXPECT_TRUE(base->SetTpsMancheParams(t.get(), RowOf(*t, "B"), 50000, record));
    // The total is built from the current times, so it includes the 49000 set above: 49000 + 50000
    // = 99000.
    EXPECT_EQ(Of(*t, "B", "Tps2,Tps"), "50000/99000");
    EXPECT_EQ(ByCode(*t, "Clt"), "A:2 B:1");
}

TEST_F(LiveRankTest, WrongArgumentsMoveNothing)
{
    auto t = Ranked(*base, 1, 0, {{"A", "U12", 1, {50000}}, {"B", "U12", 1, {51000}}});
    AssertCounter asserts;
    EXPECT_FALSE(base->SetTpsManche(nullptr, 0, 40000, 1, 1));
    EXPECT_FALSE(base->SetTpsManche(t.get(), -1, 40000, 1, 1));
    // Row 2 is the first index past the end of a table with two rows.
    EXPECT_FALSE(base->SetTpsManche(t.get(), 2, 40000, 1, 1));
    EXPECT_FALSE(base->SetTpsManche(t.get(), 0, 40000, 0, 1));
    EXPECT_FALSE(base->SetTpsChronoManche(t.get(), 2, 40000, "ALP", 1, 1));
    EXPECT_FALSE(base->SetTpsInter(t.get(), nullptr, 40000, 1, 1));
    // A run the table does not have.
    EXPECT_FALSE(base->SetTpsManche(t.get(), 0, 40000, 3, 3));
    // One assert for each of the seven calls, so none of them may fail silently or report twice.
    EXPECT_EQ(asserts.Count(), 7);
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:2");
    EXPECT_EQ(Of(*t, "A", "Tps1"), "50000");
}

TEST_F(LiveRankTest, ColumnsAddedToTheTableAreFoundAgain)
{
    auto t = Ranked(*base, 1, 0, {{"A", "U12", 1, {50000}}, {"B", "U12", 1, {51000}}});
    // This first call makes base look up the columns, so the next one would hit stale indexes if
    // they were simply reused.
    EXPECT_TRUE(base->SetTpsManche(t.get(), RowOf(*t, "B"), 49000, 1, 1));
    // A column moved in front of the others: every index changes.
    t->InsertColumn(0, new sqlField(new sqlLong(), "Extra"));
    EXPECT_TRUE(base->SetTpsManche(t.get(), RowOf(*t, "A"), 48000, 1, 1));
    EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:2");
    // Had the old indexes been kept, the time would have landed one column beside Tps1 and the
    // total would not match.
    EXPECT_EQ(Of(*t, "A", "Tps1,Tps"), "48000/48000");
    EXPECT_TRUE(SameAsFullRanking(*base, *t, 1, 0));
}

// ---------------------------------------------------------------- against the full ranking

TEST_F(LiveRankTest, RandomImpulsesKeepEveryRankOfAFullRanking)
{
    ASSERT_TRUE(Intermediates(1));
    constexpr int kRuns = 2;
    constexpr int kInters = 1;
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing call number
    // can be reproduced.
    std::mt19937 random(2315);
    const int statuses[] = {dnf, sqlChrono::GetDns(), 0, 1, -1};
    const auto value = [&]() {
        // About one draw in ten gives a status or an empty time instead of a real one.
        const int roll = static_cast<int>(random() % 10);
        if (roll == 0)
            return statuses[random() % 5];
        // Few distinct times: ties are frequent.
        return 50000 + static_cast<int>(random() % 12) * 500;
    };
    std::vector<Entry> entries;
    const char* categories[] = {"U12", "U14"};
    // Entry keeps pointers into these strings. The vector is static and no longer changes once
    // filled, so the pointers stay valid.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 24; ++i)
            out.push_back("C" + std::to_string(100 + i));
        return out;
    }();
    // Category and race change at different rates, so all four pairings occur. Every fifth row has
    // no first run and every third no second, which leaves incomplete totals in the mix.
    for (int i = 0; i < 24; ++i)
        entries.push_back({codes[static_cast<size_t>(i)].c_str(),
                           categories[i % 2],
                           1 + (i / 2) % 2,
                           {i % 5 == 0 ? kNull : value(), i % 3 == 0 ? kNull : value()}});
    auto t = Ranked(*base, kRuns, kInters, entries);
    // Checked before the first impulse, so a later difference can only come from a live update.
    ASSERT_TRUE(SameAsFullRanking(*base, *t, kRuns, kInters));

    for (int call = 0; call < 200; ++call)
    {
        const int row = static_cast<int>(random() % static_cast<unsigned>(t->GetNbRows()));
        const int run = 1 + static_cast<int>(random() % kRuns);
        // Every fourth call repeats the current time.
        const bool repeat = random() % 4 == 0;
        const int kind = static_cast<int>(random() % 3);
        const wxString column = kind == 0   ? wxString::Format("Tps_chrono%d", run)
                                : kind == 1 ? wxString::Format("Tps%d", run)
                                            : wxString::Format("Tps%d_inter1", run);
        // A null cell reads as -1, the value that also stands for an empty time. Repeating an
        // empty cell therefore counts as no change.
        const int old = t->GetCellIntByName(column, row, -1);
        const int time = repeat ? old : value();
        bool moved = false;
        if (kind == 0)
            moved = base->SetTpsChronoManche(t.get(), row, time, "ALP", run, kRuns);
        else if (kind == 1)
            moved = base->SetTpsManche(t.get(), row, time, run, kRuns);
        else
            moved = base->SetTpsInterByIndex(t.get(), row, time, run, 1);
        // The result of a raw time is not predicted: it also sets the run time, which an earlier
        // call may have moved away, so a repeated raw time can still change something.
        if (kind != 0)
        {
            EXPECT_EQ(moved, time != old) << "call " << call;
        }
        // The time must be in its cell after each call, whether or not it moved a rank.
        EXPECT_EQ(t->GetCellIntByName(column, row, -1), time) << "call " << call;
        if (call % 10 == 9)
        {
            // The full ranking is costly, so it runs after every tenth call only. A failure is
            // fatal, since later calls would build on a wrong table.
            ASSERT_TRUE(SameAsFullRanking(*base, *t, kRuns, kInters)) << "call " << call;
        }
    }
    EXPECT_TRUE(SameAsFullRanking(*base, *t, kRuns, kInters));
}
