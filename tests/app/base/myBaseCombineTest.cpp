// Nordic combined on a ranking table: jump ranks and start gaps, the
// cross-country columns, the start-gap totals, the mass-start points and
// totals, each run again on the same table, the step of the general builder
// and the script functions.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaToolsTestSupport.h"
#include "myBase.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"

namespace combineTest
{
using rankingTest::kNull;

// A nordic-combined event 1 (cross-country race 1, discipline "F", minute
// value 15) of three competitors, A and B timed in run 1.
const std::initializer_list<wxString> kEvent = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'CN', 'FIS', '2025')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
    "Code_categorie, Sexe, Nombre_de_manche) Values (1, 1, 'CN', 'FIS', '2025', 'F', 'SEN', 'T', 1)",
    "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Point_suppl) Values (1, 1, 15)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, Categ) Values "
    "(1, 'A', 1, 1, 'ALPHA', 'Ann', 'F', 'SEN'), (1, 'B', 1, 2, 'BRAVO', 'Bea', 'F', 'SEN'), "
    "(1, 'C', 1, 3, 'CHARLIE', 'Cid', 'F', 'SEN')",
    "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
    "(1, 1, 'A', 1500000), (1, 1, 'B', 1583400), (1, 2, 'C', 1400000)",
};

// A table with the columns the combined operations read: codes, groups,
// the jump total and its order, the cross-country time and start time.
std::unique_ptr<sqlTable> MakeCombined()
{
    // The result columns, such as EcartFond, Clt_saut or Tps_total, are absent here, so a test can
    // see the operations add them. A test that needs one filled beforehand adds it itself.
    auto t = std::make_unique<sqlTable>("ranking");
    t->AddColumnChar("Code_coureur");
    t->AddColumnChar("Categ");
    t->AddColumnChar("Sexe");
    t->AddColumnChar("Distance");
    t->AddColumnDouble("PtsClt");
    t->AddColumnLong("Pts_ordre");
    // Times are in milliseconds: a Tps1 of 1500000 is 25 minutes, and a Heure_depart1 of 36000000
    // is 10:00:00.
    t->AddColumnChrono("Tps1");
    t->AddColumnChrono("Heure_depart1");
    return t;
}

// One row per score: codes "A", "B" ..., Pts_ordre 1 ("ok") unless given.
void AddJumpers(sqlTable& t, const std::vector<double>& scores, const std::vector<int>& orders = {})
{
    for (size_t i = 0; i < scores.size(); ++i)
    {
        // The sum is cast back to char so that it makes a one-letter code rather than a number:
        // index 0 gives "A", index 2 gives "C".
        const int r = rankingTest::AddRow(t, wxString(char('A' + i)), "SEN", "F");
        // A negative score is the mark for "no total": PtsClt is then not written at all, which
        // differs from a written 0.0.
        if (scores[i] >= 0)
            t.SetCellDoubleByName("PtsClt", r, scores[i]);
        // The orders may be shorter than the scores; the rows beyond their end get 1, so most
        // cases can leave the list empty.
        rankingTest::Set(t, r, "Pts_ordre", i < orders.size() ? orders[i] : 1);
    }
}

// A decimal cell of a competitor, "-" when null.
std::string DoubleOf(const sqlTable& t, const wxString& code, const wxString& column)
{
    const int r = rankingTest::RowOf(t, code);
    const int c = t.GetIndexColumn(column);
    // A missing row or column gives "?", so that a wrong name cannot pass for a null cell.
    if (r < 0 || c < 0)
        return "?";
    // Two decimals hide the rounding noise of computed points, so the expected values can be
    // written as plain text. The cell accessors take the column first, then the row.
    return t.IsCellNull(c, r) ? std::string("-") : wxString::Format("%.2f", t.GetCellDouble(c, r)).ToStdString();
}

// Each test works on the one race of kEvent and reaches the operations through base. The database
// rows can be changed during a test, but base has to load the event again before an operation is
// run on them.
class CombineTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kEvent; }
    void Load() { base->LoadEvenementData(1, 1, 1); }
    // The minute value stored for the race (a null text: no value), then
    // the event loaded.
    void SetMinute(const wxString& value)
    {
        // The value is pasted in as SQL text, so "Null" stores a real NULL. An Update that matches
        // no row still succeeds, so a test that deletes the Epreuve_Nordique row has to insert it
        // again before calling this.
        ASSERT_TRUE(db->Run({"Update Epreuve_Nordique Set Point_suppl = " + value}));
        Load();
    }
};

TEST_F(CombineTest, StartGapsAreTheJumpShortfallCutDownToTheTenth)
{
    // The gap is (best total - own total) * 60 / V seconds, cut, not rounded, to the tenth. With V
    // 15 a point is worth 4 s: 120 - 113.33 = 6.67 points make 26.68 s, stored as 26600. With V 12
    // it is worth 5 s: 7.25 points make 36.25 s, stored as 36200. With 999.99, 10 points come to
    // just over 0.6 s, stored as 600.
    struct Case
    {
        const char* name;
        const char* minute; // SQL value; nullptr: no Epreuve_Nordique row
        std::vector<double> scores;
        std::vector<int> orders;
        const char* gaps;
    };
    // Pts_ordre holds an order derived from a status, not the status itself, so the disqualified
    // rows take theirs from the same function as the ranking.
    const int dsq = sqlRankingStatus::Order(sqlChrono::GetDsq());
    const Case cases[] = {
        {"V 15", "15", {120.0, 110.0, 113.33}, {}, "A:0 B:40000 C:26600"},
        {"V 12", "12", {125.5, 118.25}, {}, "A:0 B:36200"},
        {"V 0 reads 999.99", "0", {120.0, 110.0}, {}, "A:0 B:600"},
        {"V empty reads 999.99", "Null", {120.0, 110.0}, {}, "A:0 B:600"},
        {"V negative reads 999.99", "-3", {120.0, 110.0}, {}, "A:0 B:600"},
        {"no nordic row", nullptr, {120.0, 110.0}, {}, "A:0 B:600"},
        // An invalid total keeps its gap (set to 9900 below) even with points.
        {"invalid jump", "15", {120.0, 110.0, 100.0}, {1, dsq, kNull}, "A:0 B:9900 C:9900"},
        // A better invalid total still sets the best.
        {"best among invalid", "15", {130.0, 110.0}, {dsq, 1}, "A:9900 B:80000"},
        {"no total reaches 0.01", "15", {0.0, -1, 0.001}, {}, "A:9900 B:9900 C:9900"},
    };
    for (const Case& c : cases)
    {
        // A null pointer means that the row itself is missing, which is a different case from a
        // row whose value is NULL.
        if (c.minute)
            SetMinute(c.minute);
        else
        {
            ASSERT_TRUE(db->Run({"Delete From Epreuve_Nordique"}));
            Load();
        }
        auto t = MakeCombined();
        AddJumpers(*t, c.scores, c.orders);
        // EcartFond is created and filled with 9900 before the call, so a cell that the operation
        // leaves alone can be told from one it sets to 0. In "best among invalid", A keeps 9900
        // while its 130 points still put B 20 points, or 80000, behind.
        t->AddColumnChrono("EcartFond");
        for (int r = 0; r < t->GetNbRows(); ++r)
            t->SetCellIntByName("EcartFond", r, 9900);
        // The result is the number of rows in the table, not of gaps written: it is 3 even when no
        // total reaches 0.01.
        EXPECT_EQ(base->CalculEcartFond(t.get()), static_cast<int>(c.scores.size())) << c.name;
        EXPECT_EQ(rankingTest::ByCode(*t, "EcartFond"), c.gaps) << c.name;
        if (!c.minute)
        {
            // The row is put back for the next case, whose SetMinute only updates.
            ASSERT_TRUE(db->Run({"Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve) Values (1, 1)"}));
        }
    }
}

TEST_F(CombineTest, JumpRanksShareEqualTotalsAndTheColumnsKeepTheirDefinitions)
{
    Load();
    const int dsq = sqlRankingStatus::Order(sqlChrono::GetDsq());
    auto t = MakeCombined();
    // A and B share the best total, so both rank 1 and C ranks 3, not 2. C's 8.5 missing points at
    // 4 s each give 34000. D and E have no total and a status order, and get neither rank nor gap.
    AddJumpers(*t, {238.5, 238.5, 230.0, -1, -1}, {1, 1, 1, dsq, sqlRankingStatus::Order(-1)});
    // Ranks are written even when no gap is.
    base->CalculEcartFond(t.get());
    EXPECT_EQ(rankingTest::ByCode(*t, "Clt_saut"), "A:1 B:1 C:3 D:- E:-");
    EXPECT_EQ(rankingTest::ByCode(*t, "Cltc_saut"), "A:1 B:1 C:3 D:- E:-");
    EXPECT_EQ(rankingTest::ByCode(*t, "EcartFond"), "A:0 B:0 C:34000 D:- E:-");
    EXPECT_EQ(t->GetColumnLabelByName("EcartFond"), "Ecart.Fond");
    EXPECT_EQ(t->GetColumnFormatByName("EcartFond"), "[DIFF]%-1m%2s.%1f");
    EXPECT_EQ(t->GetColumnTypeByName("EcartFond"), sqlTypeChrono);
    EXPECT_EQ(t->GetColumnLabelByName("Clt_saut"), "C.Saut");
    EXPECT_EQ(t->GetColumnLabelByName("Cltc_saut"), "Cc.Saut");

    // Run again after a change: the same columns, new values, the label a
    // caller gave kept.
    t->SetColumnLabelByName("EcartFond", "Gap");
    // The column count is taken after the first run, so any column added twice by the second run
    // would show.
    const int columns = t->GetNbColumns();
    // B now equals C at 230.0: both move to rank 2 and get the same gap, which shows that the old
    // ranks and gaps are overwritten.
    t->SetCellDoubleByName("PtsClt", rankingTest::RowOf(*t, "B"), 230.0);
    base->CalculEcartFond(t.get());
    EXPECT_EQ(t->GetNbColumns(), columns);
    EXPECT_EQ(t->GetColumnLabelByName("EcartFond"), "Gap");
    EXPECT_EQ(rankingTest::ByCode(*t, "Clt_saut"), "A:1 B:2 C:2 D:- E:-");
    EXPECT_EQ(rankingTest::ByCode(*t, "EcartFond"), "A:0 B:34000 C:34000 D:- E:-");
}

TEST_F(CombineTest, CrossCountryColumnsComeFromTheRunOneTimesWhenTheTableHasNone)
{
    Load();
    // The row count is kept to show that picking out the run 1 times removes nothing from the
    // loaded Resultat_Manche, which also holds C's run 2.
    const int runsLoaded = base->GetTable("Resultat_Manche")->GetNbRows();
    // This table is built without Tps1, unlike MakeCombined, so the operation has to fetch the
    // times itself and match them by Code_coureur.
    sqlTable t("ranking");
    t.AddColumnChar("Code_coureur");
    t.AddColumnChar("Categ");
    t.AddColumnChar("Sexe");
    t.AddColumnChar("Distance");
    for (const char* code : {"A", "B", "C"})
        rankingTest::AddRow(t, code, "SEN", "F");
    base->SetCombineNordiqueFond(&t);
    // C's time is of run 2: none.
    EXPECT_EQ(rankingTest::ByCode(t, "Tps1"), "A:1500000 B:1583400 C:-");
    EXPECT_EQ(rankingTest::ByCode(t, "Tps_fond"), "A:1500000 B:1583400 C:-");
    EXPECT_EQ(rankingTest::ByCode(t, "Clt_fond"), "A:1 B:2 C:-");
    EXPECT_EQ(rankingTest::ByCode(t, "Cltc_fond"), "A:1 B:2 C:-");
    EXPECT_EQ(rankingTest::ByCode(t, "Diff_fond"), "A:0 B:83400 C:-");
    // The loaded runs are left as they were.
    EXPECT_EQ(base->GetTable("Resultat_Manche")->GetNbRows(), runsLoaded);
    const std::tuple<const char*, const char*, const char*> definitions[] = {
        {"Tps_fond", "Tps.Fond", "[P100]%-1h%-1m%2s.%1f"},
        {"Clt_fond", "Clt.Fond", ""},
        {"Cltc_fond", "Cc.Fond", ""},
        {"Diff_fond", "Dif.", "[DIFF]%xs.%1f"},
    };
    for (const auto& [column, label, format] : definitions)
    {
        EXPECT_EQ(t.GetColumnLabelByName(column), label) << column;
        // An empty format in the list means that only the label is checked for that column.
        if (*format)
        {
            EXPECT_EQ(t.GetColumnFormatByName(column), format) << column;
        }
    }
}

TEST_F(CombineTest, StartGapTotalsAddTheStartGapToTheCrossCountryTime)
{
    Load();
    const int dnf = sqlChrono::GetDnf();
    struct Case
    {
        const char* name;
        std::vector<int> times, starts;
        const char *startGaps, *totals, *gaps, *ranks;
    };
    // A start gap is the own start less the earliest one, and the total is Tps1 plus that gap: B
    // starts 40000 after A, so 1520500 becomes 1560500, 60500 behind A. A status in Tps1 is
    // carried into the total without the gap being added, as "ok" stays 1 where 10000 would have
    // been due, and such a row gets no total gap and no rank.
    const Case cases[] = {
        {"start gaps",
         {1500000, 1520500, dnf},
         {36000000, 36040000, 36026600},
         "A:0 B:40000 C:26600",
         "A:1500000 B:1560500 C:-2",
         "A:0 B:60500 C:-",
         "A:1 B:2 C:-"},
        // A start at midnight is a start; "ok" (1) is no time.
        {"midnight and ok",
         {1500000, 1, 1400000},
         {0, 10000, 30000},
         "A:0 B:10000 C:30000",
         "A:1500000 B:1 C:1430000",
         "A:70000 B:- C:0",
         "A:2 B:- C:1"},
        // Without any start time the totals stay as they were (gap 7, dnf).
        {"no start time",
         {1500000, 1520500, dnf},
         {kNull, kNull, kNull},
         "A:7 B:7 C:7",
         "A:-2 B:-2 C:-2",
         "A:- B:- C:-",
         "A:- B:- C:-"},
        // A competitor without a start time keeps his cells.
        {"one without start",
         {1500000, 1520500, 1510000},
         {36000000, kNull, 36010000},
         "A:0 B:7 C:10000",
         "A:1500000 B:-2 C:1520000",
         "A:0 B:- C:20000",
         "A:1 B:- C:2"},
    };
    for (const Case& c : cases)
    {
        auto t = MakeCombined();
        // Both columns exist before the call and are filled below with 7 and dnf, values the
        // operation would not compute here, so the cells it skips can be recognized. In "one
        // without start", B keeps both although it has a time.
        t->AddColumnChrono("Ecart_depart1");
        t->AddColumnChrono("Tps_total");
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            const int r = rankingTest::AddRow(*t, wxString(char('A' + i)), "SEN", "F");
            rankingTest::Set(*t, r, "Tps1", c.times[i]);
            rankingTest::Set(*t, r, "Heure_depart1", c.starts[i]);
            rankingTest::Set(*t, r, "Ecart_depart1", 7);
            rankingTest::Set(*t, r, "Tps_total", dnf);
        }
        base->SetCombineNordiqueTotal(t.get());
        EXPECT_EQ(rankingTest::ByCode(*t, "Ecart_depart1"), c.startGaps) << c.name;
        EXPECT_EQ(rankingTest::ByCode(*t, "Tps_total"), c.totals) << c.name;
        EXPECT_EQ(rankingTest::ByCode(*t, "Ecart_total"), c.gaps) << c.name;
        EXPECT_EQ(rankingTest::ByCode(*t, "Clt_total"), c.ranks) << c.name;
        // Only the presence of these two columns is checked.
        EXPECT_GE(t->GetIndexColumn("Pts_total"), 0) << c.name;
        EXPECT_GE(t->GetIndexColumn("Cltc_total"), 0) << c.name;
    }
    // A fresh table without rows is used for the definitions, since the loop above had already
    // created two of the columns itself.
    auto t = MakeCombined();
    base->SetCombineNordiqueTotal(t.get());
    const std::tuple<const char*, const char*, const char*> definitions[] = {
        {"Ecart_depart1", "Ecart.Saut", "[DIFF]%-1m%2s.%1f"},
        {"Tps_total", "Tps.Tot", "[P100]%-1h%-1m%2s.%1f"},
        {"Ecart_total", "Ecart.Total", "[DIFF]%-1m%2s.%1f"},
        {"Clt_total", "Clt.Tot", ""},
        {"Cltc_total", "Cc.Tot", ""},
        {"Pts_total", "Pts.Tot", "%-.2lf"},
    };
    for (const auto& [column, label, format] : definitions)
    {
        EXPECT_EQ(t->GetColumnLabelByName(column), label) << column;
        if (*format)
        {
            EXPECT_EQ(t->GetColumnFormatByName(column), format) << column;
        }
    }
}

TEST_F(CombineTest, MassStartTurnsTheCrossCountryGapIntoNegativePoints)
{
    const int dnf = sqlChrono::GetDnf();
    struct Case
    {
        const char* name;
        const char* minute;
        std::vector<int> times;
        const char *points, *totals, *ranks;
    };
    // The points lost are the gap in minutes times V: 83.4 / 60 * 15 = 20.85, so B's 120 jump
    // points become 99.15. The highest total ranks first, which puts C ahead with 118. A minute
    // value of 0 or NULL takes no points here, whereas the start gaps read it as 999.99.
    const Case cases[] = {
        // A skier 83.4 s behind with V 15 loses 20.85 points; one without
        // a time keeps his jump points.
        {"V 15", "15", {1500000, 1583400, dnf}, "0.00 -20.85 0.00", "100.00 99.15 118.00", "A:2 B:3 C:1"},
        {"V 0", "0", {1500000, 1583400, dnf}, "0.00 0.00 0.00", "100.00 120.00 118.00", "A:3 B:1 C:2"},
        {"V empty", "Null", {1500000, 1583400, dnf}, "0.00 0.00 0.00", "100.00 120.00 118.00", "A:3 B:1 C:2"},
        // A status is never the fastest time: "zero" and "ok" score 0.
        {"statuses", "15", {0, 1583400, 1}, "0.00 0.00 0.00", "100.00 120.00 118.00", "A:3 B:1 C:2"},
        {"no time", "15", {kNull, kNull, kNull}, "0.00 0.00 0.00", "100.00 120.00 118.00", "A:3 B:1 C:2"},
    };
    for (const Case& c : cases)
    {
        // The event is loaded with this case's minute value before the table is built; the
        // operation then takes V from what base has loaded.
        SetMinute(c.minute);
        auto t = MakeCombined();
        AddJumpers(*t, {100.0, 120.0, 118.0});
        // AddJumpers adds the rows in order to an empty table, so row i is the competitor whose
        // time is at index i.
        for (int i = 0; i < 3; ++i)
            rankingTest::Set(*t, i, "Tps1", c.times[static_cast<size_t>(i)]);
        // The second pass must give the same figures: the total is built again from PtsClt. If the
        // points were added to the previous Pts_total, B would drop from 99.15 to 78.30.
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_TRUE(base->SetCombineNordiqueMassStartTotal(t.get()));
            const std::string points = DoubleOf(*t, "A", "Pts_mass_start") + " " + DoubleOf(*t, "B", "Pts_mass_start") +
                                       " " + DoubleOf(*t, "C", "Pts_mass_start");
            const std::string totals = DoubleOf(*t, "A", "Pts_total") + " " + DoubleOf(*t, "B", "Pts_total") + " " +
                                       DoubleOf(*t, "C", "Pts_total");
            EXPECT_EQ(points, c.points) << c.name;
            EXPECT_EQ(totals, c.totals) << c.name;
            EXPECT_EQ(rankingTest::ByCode(*t, "Clt_total"), c.ranks) << c.name;
            EXPECT_EQ(rankingTest::ByCode(*t, "Cltc_total"), c.ranks) << c.name;
        }
        // The fastest skier's points print as 0, never -0.
        EXPECT_EQ(t->GetCellByName("Pts_mass_start", rankingTest::RowOf(*t, "A")), "0.00") << c.name;
    }
    // Without a nordic row the minute value is 0: no points.
    {
        ASSERT_TRUE(db->Run({"Delete From Epreuve_Nordique"}));
        Load();
        auto t = MakeCombined();
        AddJumpers(*t, {100.0, 120.0});
        rankingTest::Set(*t, 0, "Tps1", 1500000);
        rankingTest::Set(*t, 1, "Tps1", 1583400);
        // This operation writes only the points column that the total needs, so it is checked here
        // without the total. B is 83400 behind and still loses nothing.
        EXPECT_TRUE(base->SetCombineNordiqueMassStartPointSaut(t.get()));
        EXPECT_EQ(DoubleOf(*t, "B", "Pts_mass_start"), "0.00");
        // SetMinute below needs a row to update, so the deleted one is inserted again first.
        ASSERT_TRUE(db->Run({"Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve) Values (1, 1)"}));
    }
    // Labels: the mass-start totals' own, kept by a later start-gap total.
    SetMinute("15");
    auto t = MakeCombined();
    AddJumpers(*t, {100.0});
    base->SetCombineNordiqueMassStartTotal(t.get());
    EXPECT_EQ(t->GetColumnLabelByName("Pts_mass_start"), "P.Mass-Start");
    EXPECT_EQ(t->GetColumnFormatByName("Pts_mass_start"), "%-.2lf");
    EXPECT_EQ(t->GetColumnLabelByName("Pts_total"), "P.Total");
    EXPECT_EQ(t->GetColumnLabelByName("Clt_total"), "Clt");
    EXPECT_EQ(t->GetColumnLabelByName("Cltc_total"), "Cc");
    // The order of the two calls matters: both operations define Pts_total and Clt_total with
    // different labels, and the one that creates the column first sets them. The start-gap total,
    // run alone, gives "Pts.Tot" and "Clt.Tot".
    base->SetCombineNordiqueTotal(t.get());
    EXPECT_EQ(t->GetColumnLabelByName("Pts_total"), "P.Total");
    EXPECT_EQ(t->GetColumnLabelByName("Clt_total"), "Clt");
}

TEST_F(CombineTest, TheGeneralBuilderTakesTheStartGapOrTheMassStartPath)
{
    // The builders are installed before CreateTableRanking is called, since the test expects the
    // combined columns in the table it returns.
    myBase::InstallRankingBuilders();
    // C has a jump note but a Null Note_ordre. It still gets its gap of 26600 from the builder,
    // whereas a null Pts_ordre in a hand-made table leaves the gap cell untouched.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre) "
                         "Values (1, 1, 'A', 120.0, 1), (1, 1, 'B', 110.0, 1), (1, 1, 'C', 113.33, Null)"}));
    // The flag tells whether the mass-start path is expected. "MASS" and "KM10" take it, while
    // "mass" goes to the start gaps, so the comparison is case-sensitive.
    const std::tuple<const char*, bool> cases[] = {{"F", false}, {"MASS", true}, {"KM10", true}, {"mass", false}};
    for (const auto& [discipline, mass] : cases)
    {
        ASSERT_TRUE(db->Run({wxString("Update Epreuve Set Code_discipline = '") + discipline + "'"}));
        // The discipline was changed in the database only, so the event is loaded again before the
        // table is built.
        Load();
        AssertCounter asserts;
        // The table returned by CreateTableRanking is owned by the test, and each pass frees its
        // own.
        std::unique_ptr<sqlTable> t(base->CreateTableRanking(1, wxString(), wxString(), true));
        ASSERT_TRUE(t) << discipline;
        EXPECT_EQ(asserts.Count(), 0) << discipline;
        EXPECT_EQ(DoubleOf(*t, "C", "PtsClt"), "113.33") << discipline;
        EXPECT_EQ(rankingTest::ByCode(*t, "Tps_fond"), "A:1500000 B:1583400 C:-") << discipline;
        EXPECT_EQ(t->GetColumnLabelByName("Note_ordre1"), "Etat1") << discipline;
        if (mass)
        {
            // B has 110 jump points and loses 20.85 for the 83.4 s, hence 89.15.
            EXPECT_EQ(DoubleOf(*t, "B", "Pts_total"), "89.15") << discipline;
            // A negative index means that the column does not exist: each path must leave out the
            // column that belongs to the other.
            EXPECT_LT(t->GetIndexColumn("EcartFond"), 0) << discipline;
            EXPECT_EQ(t->GetColumnLabelByName("Pts_total"), "P.Total") << discipline;
        }
        else
        {
            EXPECT_EQ(rankingTest::ByCode(*t, "EcartFond"), "A:0 B:40000 C:26600") << discipline;
            EXPECT_LT(t->GetIndexColumn("Pts_mass_start"), 0) << discipline;
            EXPECT_EQ(t->GetColumnLabelByName("Pts_total"), "Pts.Tot") << discipline;
        }
    }
}

TEST_F(CombineTest, AnEmptyTableGetsItsColumnsAndANullOneAnAssertion)
{
    Load();
    // The table has neither rows nor any time column, so the operations must add even the Tps1
    // they read from.
    sqlTable empty("ranking");
    for (const char* column : {"Code_coureur", "Categ", "Sexe", "Distance"})
        empty.AddColumnChar(column);
    empty.AddColumnDouble("PtsClt");
    empty.AddColumnLong("Pts_ordre");
    AssertCounter asserts;
    EXPECT_EQ(base->CalculEcartFond(&empty), 0);
    base->SetCombineNordiqueTotal(&empty);
    EXPECT_TRUE(base->SetCombineNordiqueMassStartTotal(&empty));
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_EQ(empty.GetNbRows(), 0);
    for (const char* column : {"EcartFond", "Clt_saut", "Tps1", "Tps_fond", "Diff_fond", "Ecart_depart1", "Tps_total",
                               "Clt_total", "Pts_total", "Pts_mass_start"})
        EXPECT_GE(empty.GetIndexColumn(column), 0) << column;

    // Each of the five calls with a null table must raise one assertion and return, with 0 or
    // false where there is a result. The counter was still 0 before them, so the final 5 belongs
    // to these calls alone.
    EXPECT_EQ(base->CalculEcartFond(nullptr), 0);
    base->SetCombineNordiqueFond(nullptr);
    base->SetCombineNordiqueTotal(nullptr);
    EXPECT_FALSE(base->SetCombineNordiqueMassStartPointSaut(nullptr));
    EXPECT_FALSE(base->SetCombineNordiqueMassStartTotal(nullptr));
    EXPECT_EQ(asserts.Count(), 5);
}

TEST_F(CombineTest, ScriptsRunEachOperationOnATableOfTheirs)
{
    SetMinute("15");
    // The library openers are shared by the whole process, so the current ones are kept here and
    // set back at the end; otherwise later tests would run with the ones installed below.
    std::vector<std::pair<luaLibrary, luaLibraries::Opener>> previous;
    for (luaLibrary kind : {luaLibrary::SqlBase, luaLibrary::CompetitionBase})
        previous.emplace_back(kind, luaLibraries::Get(kind));
    luaDataLibraries::Install();
    myBase::InstallLuaLibrary();
    auto t = MakeCombined();
    AddJumpers(*t, {100.0, 120.0});
    rankingTest::Set(*t, 0, "Tps1", 1500000);
    rankingTest::Set(*t, 1, "Tps1", 1583400);
    {
        // The sink is declared before the console that holds a pointer to it, so it is destroyed
        // after it. The block also ends the Lua state before the openers are set back.
        RecordingSink lines;
        TestConsole console(&lines);
        lua_State* state = console.GetState();
        // Each push leaves a value on the Lua stack, and lua_setglobal takes it off again under
        // the given name. The scripts work on the test's own table, which is read again after the
        // block.
        luaTools::PushSqlBase(state, base.get());
        lua_setglobal(state, "base");
        luaTools::PushSqlTable(state, t.get());
        lua_setglobal(state, "t");
        const char* const functions[] = {"CalculEcartFond", "SetCombineNordiqueFond", "SetCombineNordiqueTotal",
                                         "SetCombineNordiqueMassStartPointSaut", "SetCombineNordiqueMassStartTotal"};
        for (const char* function : functions)
        {
            AssertCounter asserts;
            const wxString name(function);
            // One chunk makes four calls: as a library function, as a method of base, with a nil
            // table and with a nil base. Lua needs no separator between these assignments.
            ASSERT_TRUE(console.DoString("done = sqlBase." + name + "(base, t) method = base:" + name +
                                         "(t) noTable = sqlBase." + name + "(base, nil) noBase = sqlBase." + name +
                                         "(nil, t)"))
                << lines.Text(0).ToStdString();
            EXPECT_TRUE(console.GetGlobalBool("done", false)) << function;
            EXPECT_TRUE(console.GetGlobalBool("method", false)) << function;
            // The value passed along is the opposite of the expected one, so a global that the
            // script never set does not pass the check.
            EXPECT_FALSE(console.GetGlobalBool("noTable", true)) << function;
            EXPECT_FALSE(console.GetGlobalBool("noBase", true)) << function;
            // The two assertions come from the nil table and the nil base; the two complete calls
            // must raise none.
            EXPECT_EQ(asserts.Count(), 2) << function;
        }
    }
    // The five functions ran one after another on the same table, so the results of both paths
    // stand side by side: B loses 20.85 points for its 83.4 s, and A, 20 jump points short at 4 s
    // each, has a gap of 80000.
    EXPECT_EQ(DoubleOf(*t, "B", "Pts_mass_start"), "-20.85");
    EXPECT_EQ(rankingTest::ByCode(*t, "EcartFond"), "A:80000 B:0");
    for (const auto& [kind, opener] : previous)
        luaLibraries::Set(kind, opener);
}
} // namespace combineTest
