// Shooting and telemark penalties: the stage count and penalty value of a
// race, the run time with penalties, the penalty text of a run and its
// storing, and the race settings read once per computation.
#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseRaceSettings.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlRankingStatus.h"

using namespace rankingTest;

namespace
{
// A biathlon event 1 with races of every kind of stage list, a telemark
// event 2 and an alpine event 3.
const std::initializer_list<wxString> kRaces = {
    "Insert Into Evenement (Code, Code_activite) Values (1, 'BIATH'), (2, 'TM'), (3, 'ALP')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Tir, Penalite_tir) Values "
    "(1, 1, 'BIATH', 'c-d-c-d', '60'), (1, 2, 'BIATH', 'c-d', ' 60 / 30 '), (1, 3, 'BIATH', '', ''), "
    "(1, 4, 'BIATH', 'c-x-d', '60'), (1, 5, 'BIATH', 'C d', '60/'), (1, 6, 'BIATH', 'cdcd', 'x')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Point_bas, Point_haut) Values "
    "(2, 1, 'TM', 3, 1000), (2, 2, 'TM', 1000000000, 5), (3, 1, 'ALP', 4, 7)",
};

// Fixture for the parameterized tests. The base set-up runs first, then the ranking statuses are
// loaded, so they are ready before a test asks for the DNF value or computes a time.
class PenaltyTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        sqlRankingStatus::Load();
    }
};

// Row `code` of event `event`, race `race`: raw time of run `run` and the
// stage counts.
int PenaltyRow(sqlTable& t, const wxString& code, int event, int race, int run, int raw,
               std::initializer_list<int> stages)
{
    // The event goes last because AddRow takes it after the race; the returned index is what the
    // callers use to set further cells of the row.
    const int r = AddRow(t, code, "U12", "F", race, wxString(), event);
    Set(t, r, wxString::Format("Tps_chrono%d", run), raw);
    // Stages are numbered from 1 in the column names, so {1, 0, 2} for run 1 fills Pena1_1,
    // Pena2_1 and Pena3_1. An empty list sets no stage cell, and kNull in the list stands for a
    // stage without a count.
    int stage = 1;
    for (int count : stages)
        Set(t, r, wxString::Format("Pena%d_%d", stage++, run), count);
    return r;
}
} // namespace

// ---------------------------------------------------------------- race settings

TEST_P(PenaltyTest, StageCountsAndPenaltyValuesOfARace)
{
    ASSERT_TRUE(db->Run(kRaces));
    // Expected result for one race: the number of stages, and whether the stage list could be read
    // to its end.
    struct Stages
    {
        const char* activity;
        int event, race, count;
        bool valid;
    };
    // Every second character counts: 'c-d-c-d' gives 4, 'C d' gives 2 whatever the case or
    // separator, and 'cdcd' gives 2, not 4. An unknown letter stops the count and clears the flag,
    // so 'c-x-d' gives 1. An empty list or an absent race is valid with 0. Telemark takes
    // Point_bas, 3 here, capped at kMaxStages; the alpine race gives 0 although its Point_bas is
    // 4.
    const Stages stages[] = {
        {"BIATH", 1, 1, 4, true},
        {"BIATH", 1, 2, 2, true},
        {"BIATH", 1, 3, 0, true},
        {"BIATH", 1, 4, 1, false},
        {"BIATH", 1, 5, 2, true},
        {"BIATH", 1, 6, 2, true},
        {"BIATH", 1, 9, 0, true},
        {"TM", 2, 1, 3, true},
        {"TM", 1, 1, 0, true},
        {"ALP", 3, 1, 0, true},
        {"TM", 2, 2, myBaseRaceSettings::kMaxStages, true},
    };
    for (const Stages& c : stages)
    {
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the test.
        bool valid = !c.valid;
        EXPECT_EQ(base->GetNbTirCheck(c.activity, c.event, c.race, valid), c.count) << c.event << "/" << c.race;
        EXPECT_EQ(valid, c.valid) << c.event << "/" << c.race;
        // The form without a flag returns the same count, also for the unreadable list.
        EXPECT_EQ(base->GetNbTir(c.activity, c.event, c.race), c.count);
    }
    struct Penalty
    {
        const char* activity;
        int event, race, run, ms;
    };
    // A single value serves both runs, and with ' 60 / 30 ' run 3 takes the last one, 30 s. In
    // '60/' the second value is there but empty, so run 2 costs 0. Text that is no number, or an
    // absent race, also gives 0. Biathlon values are seconds turned into milliseconds, while the
    // telemark Point_haut of 1000 comes back unchanged as 1000 ms.
    const Penalty penalties[] = {
        {"BIATH", 1, 1, 1, 60000}, {"BIATH", 1, 1, 2, 60000}, {"BIATH", 1, 2, 1, 60000}, {"BIATH", 1, 2, 2, 30000},
        {"BIATH", 1, 2, 3, 30000}, {"BIATH", 1, 5, 1, 60000}, {"BIATH", 1, 5, 2, 0},     {"BIATH", 1, 3, 1, 0},
        {"BIATH", 1, 6, 1, 0},     {"BIATH", 1, 9, 1, 0},     {"TM", 2, 1, 1, 1000},     {"ALP", 3, 1, 1, 0},
    };
    for (const Penalty& c : penalties)
        EXPECT_EQ(base->GetPenaliteTir(c.activity, c.event, c.race, c.run), c.ms)
            << c.event << "/" << c.race << " run " << c.run;
}

// ---------------------------------------------------------------- run times

TEST_P(PenaltyTest, RunTimesWithShootingPenaltiesOrTimePenaltiesAndBonuses)
{
    ASSERT_TRUE(db->Run(kRaces));
    base->LoadEpreuve(1, 0);
    // A status is kept in the time column itself, so the computation must recognise this value and
    // not add penalties to it.
    const int dnf = sqlChrono::GetDnf();
    auto t = MakeTable(2, 0);
    PenaltyRow(*t, "A", 1, 1, 1, 1500000, {1, 0, 2, 0});
    PenaltyRow(*t, "B", 1, 1, 1, dnf, {1, 0, 2, 0});
    // Without a raw time there is no run time either, whatever the misses.
    PenaltyRow(*t, "C", 1, 1, 1, kNull, {1, 0, 2, 0});
    // An empty stage counts as no miss: 1 + 2 still makes 3 misses, the same result as row A.
    PenaltyRow(*t, "D", 1, 1, 1, 1500000, {1, kNull, 2, 0});
    // Race 3 has no stages, so the time penalty and the bonus apply instead: 1500000 + 30000 -
    // 10000 = 1520000.
    const int e = PenaltyRow(*t, "E", 1, 3, 1, 1500000, {});
    Set(*t, e, "Tps_penalite1", 30000);
    Set(*t, e, "Tps_bonus1", 10000);
    // The stage list of race 4 is invalid, so its two misses are ignored and the row is computed
    // like one without stages. The empty penalty counts as 0: 1500000 - 5000 = 1495000, and no
    // miss total is written.
    const int f = PenaltyRow(*t, "F", 1, 4, 1, 1500000, {1, 1});
    Set(*t, f, "Tps_bonus1", 5000);
    Set(*t, f, "Tps_penalite1", kNull);
    // Two misses in each run, to show that the penalty value follows the run: 2 x 60000 in run 1
    // and 2 x 30000 in run 2.
    const int g = PenaltyRow(*t, "G", 1, 2, 1, 1500000, {1, 1});
    Set(*t, g, "Tps_chrono2", 1000000);
    Set(*t, g, "Pena1_2", 1);
    Set(*t, g, "Pena2_2", 1);
    // A raw time of 1 is kept as it is: its three misses add nothing.
    PenaltyRow(*t, "H", 1, 1, 1, 1, {1, 0, 2, 0});

    // The result is the number of rows in the table, including those that have no time for the
    // run.
    EXPECT_EQ(base->CalculTpsPenaliteTir(t.get(), 1), t->GetNbRows());
    EXPECT_EQ(base->CalculTpsPenaliteTir(t.get(), 2), t->GetNbRows());
    // 25:00.0 and 3 misses at 60 s: 28:00.0.
    EXPECT_EQ(Of(*t, "A", "Tps1,Pena_total_1"), "1680000/3");
    EXPECT_EQ(Of(*t, "B", "Tps1,Pena_total_1"), std::to_string(dnf) + "/-");
    EXPECT_EQ(Of(*t, "C", "Tps1"), "-");
    EXPECT_EQ(Of(*t, "D", "Tps1,Pena_total_1"), "1680000/3");
    EXPECT_EQ(Of(*t, "E", "Tps1"), "1520000");
    EXPECT_EQ(Of(*t, "F", "Tps1,Pena_total_1"), "1495000/-");
    // "60/30": 60 s a miss in run 1, 30 s in run 2.
    EXPECT_EQ(Of(*t, "G", "Tps1,Tps2"), "1620000/1060000");
    EXPECT_EQ(Of(*t, "H", "Tps1"), "1");

    // The row forms agree.
    auto rows = std::unique_ptr<sqlTable>(new sqlTable(*t, true, false, false, true));
    // The copied run times are cleared first; otherwise the comparison below could pass on the old
    // results.
    for (int r = 0; r < rows->GetNbRows(); ++r)
        rows->SetCellNullByName("Tps1", r);
    // Odd rows go through the form that takes the activity, even rows through the biathlon form,
    // so both must match the whole-table computation.
    for (int r = 0; r < rows->GetNbRows(); ++r)
        if (r % 2)
            base->CalculTpsPenaliteTirRow(rows.get(), r, "BIATH", 1);
        else
            base->CalculTpsPenaliteBiathlonRow(rows.get(), r, 1);
    EXPECT_EQ(ByCode(*rows, "Tps1"), ByCode(*t, "Tps1"));
}

TEST_P(PenaltyTest, TelemarkPointsAndOtherActivities)
{
    ASSERT_TRUE(db->Run(kRaces));
    base->LoadEpreuve(2, 0);
    auto t = MakeTable(1, 0);
    // Point_bas gives 3 stages and Point_haut 1000 ms a point: 2 + 1 = 3 points, hence 100000 +
    // 3000.
    PenaltyRow(*t, "A", 2, 1, 1, 100000, {2, 1, kNull});
    // With no count at all the total is written as 0, not left empty.
    PenaltyRow(*t, "B", 2, 1, 1, 100000, {});
    base->CalculTpsPenaliteTir(t.get(), 1);
    EXPECT_EQ(Of(*t, "A", "Tps1,Pena_total_1"), "103000/3");
    EXPECT_EQ(Of(*t, "B", "Tps1,Pena_total_1"), "100000/0");
    // The total skips empty stages and reports them through the flag. Stage 3 is empty, so three
    // stages give 3 but incomplete; two stages give 3 and set the flag back to true.
    bool complete = true;
    EXPECT_EQ(myBase::GetTotalPenaTir(t.get(), RowOf(*t, "A"), 1, 3, complete), 3);
    EXPECT_FALSE(complete);
    EXPECT_EQ(myBase::GetTotalPenaTir(t.get(), RowOf(*t, "A"), 1, 2, complete), 3);
    EXPECT_TRUE(complete);

    // An alpine race has no stages: the run time is the raw time.
    base->LoadEpreuve(3, 0);
    auto alpine = MakeTable(1, 0);
    // The two stage counts are there to be ignored: they change neither the time nor the total.
    PenaltyRow(*alpine, "A", 3, 1, 1, 100000, {2, 1});
    base->CalculTpsPenaliteTir(alpine.get(), 1);
    EXPECT_EQ(Of(*alpine, "A", "Tps1,Pena_total_1"), "100000/-");
}

// ---------------------------------------------------------------- the penalty text

TEST_P(PenaltyTest, PenaltyTextsAlwaysReadBackToTheSameStages)
{
    // One call of SetPenaliteTir; a count of -1 empties the stage again.
    struct Step
    {
        int stage, count;
    };
    struct Case
    {
        const char* activity;
        int stages;
        std::vector<Step> steps;
        const char* text;
        const char* total;
    };
    // A biathlon field is one character and '-', a telemark field two characters, padded on the
    // right, and '/'. An empty stage is blank, which keeps it apart from a clean 0: "1-0-2-"
    // against "1- -2-", both with total 3. The other activity, FOND, uses the biathlon form.
    const Case cases[] = {
        {"BIATH", 3, {{1, 1}, {3, 2}, {2, 0}}, "1-0-2-", "3"},
        {"BIATH", 3, {{1, 1}, {3, 2}, {2, 0}, {2, -1}}, "1- -2-", "3"},
        {"BIATH", 4, {{4, 9}}, " - - -9-", "9"},
        {"TM", 2, {{1, 3}, {2, 12}}, "3 /12/", "15"},
        {"TM", 3, {{1, 2}, {2, 1}}, "2 /1 /  /", "3"},
        {"TM", 2, {{2, 99}}, "  /99/", "99"},
        {"FOND", 2, {{1, 3}}, "3- -", "3"},
    };
    for (const Case& c : cases)
    {
        auto t = MakeTable(1, 0);
        const int r = AddRow(*t, "A");
        // Stages may be set in any order, since the text is rebuilt to cover all of them each
        // time. The last argument is false: nothing is stored in the database.
        for (const Step& step : c.steps)
            EXPECT_TRUE(base->SetPenaliteTir(t.get(), r, step.stage, step.count, c.activity, 1, c.stages, false));
        EXPECT_EQ(t->GetCellByName("Penalite1", r), c.text) << c.text;
        EXPECT_EQ(Of(*t, "A", "Pena_total_1"), c.total) << c.text;
        // Read back from the text alone.
        auto back = MakeTable(1, 0);
        // A fresh row holding only the text, so the counts compared below can come from nowhere
        // but SplitPenalite.
        const int b = AddRow(*back, "A");
        back->SetCellByName("Penalite1", b, c.text);
        base->SplitPenalite(back.get(), b, c.activity, 1, c.stages);
        EXPECT_EQ(Of(*back, "A", "Pena1_1,Pena2_1,Pena3_1,Pena4_1,Pena_total_1"),
                  Of(*t, "A", "Pena1_1,Pena2_1,Pena3_1,Pena4_1,Pena_total_1"))
            << c.text;
    }
}

TEST_P(PenaltyTest, CountsThatDoNotFitTheirFieldAndBadStagesAreRefused)
{
    struct Case
    {
        const char* activity;
        int stage, count;
    };
    // Biathlon fields are one character wide, telemark fields two.
    const Case cases[] = {{"BIATH", 1, 10}, {"TM", 2, 100}, {"BIATH", -1, 1}, {"BIATH", 0, 1}, {"BIATH", 5, 1}};
    for (const Case& c : cases)
    {
        auto t = MakeTable(1, 0);
        const int r = AddRow(*t, "A");
        // A valid count first, so that a refusal has something it could damage.
        ASSERT_TRUE(base->SetPenaliteTir(t.get(), r, 1, 1, c.activity, 1, 2, false));
        const wxString before = Of(*t, "A", "Pena1_1,Pena2_1,Pena_total_1") + t->GetCellByName("Penalite1", r);
        AssertCounter asserts;
        // Storing is requested here, which gives the row count at the end of the test its meaning:
        // a refused call must not reach the database.
        EXPECT_FALSE(base->SetPenaliteTir(t.get(), r, c.stage, c.count, c.activity, 1, 2, true));
        EXPECT_GE(asserts.Count(), 1);
        EXPECT_EQ(Of(*t, "A", "Pena1_1,Pena2_1,Pena_total_1") + t->GetCellByName("Penalite1", r), before);
    }
    // A stored count that would not fit (from another source) is refused too.
    auto t = MakeTable(1, 0);
    const int r = AddRow(*t, "A");
    // Setting stage 1 rewrites the text of both stages, so the 12 in stage 2 blocks the call even
    // though the new count fits.
    Set(*t, r, "Pena2_1", 12);
    AssertCounter asserts;
    EXPECT_FALSE(base->SetPenaliteTir(t.get(), r, 1, 1, "BIATH", 1, 2, false));
    // The new count is not left behind in its cell when the text cannot be built.
    EXPECT_EQ(Of(*t, "A", "Pena1_1"), "-");
    EXPECT_EQ(myBase::GetTotalPenaTir(nullptr, 0, 1, 2), 0);
    // One assertion from the refused count and one from the null table, which gives a total of 0.
    EXPECT_EQ(asserts.Count(), 2);
    // The default of -1 keeps a failed query from passing as an empty table.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Manche", -1), 0);
}

TEST_P(PenaltyTest, StoredPenaltyTextsUpdateOrInsertTheRunRowUnlessTheBaseDoesNotWrite)
{
    ASSERT_TRUE(db->Run(kRaces));
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) "
                         "Values (1, 1, 'C1', 1500000)"}));
    base->LoadEpreuve(1, 0);
    auto t = MakeTable(1, 0);
    const int c1 = AddRow(*t, "C1");
    // The quote and the backslash check that the code is quoted properly in both the insert and
    // the later update.
    const int ob = AddRow(*t, "O'B\\");
    // "(none)" tells a missing row from a row with an empty text.
    const auto stored = [&](const wxString& code) {
        return db->engine->SelectString("Select Penalite From Resultat_Manche Where Code_evenement = 1 And "
                                        "Code_manche = 1 And Code_coureur = " +
                                            sqlChar::Quote(code),
                                        "(none)");
    };
    // C1 already has a row, so this call updates it; the next one finds none for its competitor
    // and inserts it.
    EXPECT_TRUE(base->SetPenaliteTir(t.get(), c1, 2, 1, "BIATH", 1, 2, true));
    EXPECT_TRUE(base->SetPenaliteTir(t.get(), ob, 1, 3, "TM", 1, 3, true));
    EXPECT_EQ(stored("C1"), " -1-");
    EXPECT_EQ(stored("O'B\\"), "3 /  /  /");
    // The update touches the penalty text only: the raw time already stored is still there.
    EXPECT_EQ(db->engine->SelectInt("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'C1'", 0), 1500000);
    // Again: an update of the row just inserted.
    EXPECT_TRUE(base->SetPenaliteTir(t.get(), ob, 2, 12, "TM", 1, 3, true));
    EXPECT_EQ(stored("O'B\\"), "3 /12/  /");
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Resultat_Manche", 0), 2);

    // A copy that does not write computes in memory only.
    myBase copy(*base);
    copy.SetNoWrite(true);
    // The call still succeeds and changes the table: stage 2 keeps its 1 from the earlier call,
    // giving "2-1-", while the database keeps " -1-".
    EXPECT_TRUE(copy.SetPenaliteTir(t.get(), c1, 1, 2, "BIATH", 1, 2, true));
    EXPECT_EQ(t->GetCellByName("Penalite1", c1), "2-1-");
    EXPECT_EQ(stored("C1"), " -1-");
    EXPECT_TRUE(sink.lines.empty());
}

// ---------------------------------------------------------------- one read per computation

TEST(PenaltySettings, FiveThousandRunTimesReadTheRaceSettingsOnce)
{
    // This test has no fixture, so it loads the statuses and sets the data folder itself.
    sqlRankingStatus::Load();
    myBase::SetDataFolder(Resources());
    // Declared before the engine and therefore destroyed after it, so the database is released
    // before its folder goes.
    TempFolder folder;
    const wxString path = folder.path + "/base.db";
    ASSERT_TRUE(NewDatabaseFile(path));
    auto engine = std::make_unique<CountingSQLite>("Base SQLite-" + path, false);
    ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
    for (const wxString& sql : kRaces)
        ASSERT_TRUE(engine->Query(sql));
    {
        myBase base(engine.get());
        base.LoadEpreuve(1, 0);
        auto t = MakeTable(1, 0);
        // Misses vary from row to row. Row 1 has 1 + 1 + 0 + 1 = 3, which gives the 3 x 60000
        // checked below.
        for (int i = 0; i < 5000; ++i)
            PenaltyRow(*t, wxString::Format("C%04d", i), 1, 1, 1, 1500000 + i, {i % 2, 1, 0, i % 3});

        // Reset here so that the statements of LoadEpreuve and of the set-up are not counted.
        engine->statements = 0;
        base.CalculTpsPenaliteTir(t.get(), 1);
        EXPECT_EQ(engine->statements, 1);
        EXPECT_EQ(Of(*t, "C0001", "Tps1"), std::to_string(1500001 + 3 * 60000));

        // Two races: two reads; a kept object reads nothing more.
        Set(*t, 0, "Code_epreuve", 2);
        // Owned by the caller and passed to each call, so what one computation has read is there
        // for the next.
        myBaseRaceSettings settings(engine.get());
        engine->statements = 0;
        base.CalculTpsPenaliteTir(t.get(), 1, &settings);
        // Row 1 is in race 1, already read by the call above, so this adds no statement.
        base.CalculTpsPenaliteTirRow(t.get(), 1, "BIATH", 1, &settings);
        EXPECT_EQ(engine->statements, 2);
        EXPECT_EQ(settings.GetReads(), 2);
        base.CalculTpsPenaliteTir(t.get(), 1, &settings);
        EXPECT_EQ(engine->statements, 2);
    }
    // The data folder is static and would otherwise carry over into later tests.
    myBase::SetDataFolder(wxString());
}

// Runs the parameterized tests; the settings test above is a plain one and runs once, on SQLite.
RT_ON_EVERY_ENGINE(PenaltyTest);
