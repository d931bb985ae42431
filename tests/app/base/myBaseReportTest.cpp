// The last step of a ranking report's data (medal thresholds or points,
// category grouping) and the split of shooting penalties per stage.
#include <memory>

#include <gtest/gtest.h>

#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"

namespace
{
using Texts = std::vector<wxString>;

// Each test calls Race first when it needs data, then PrepareReportBody, which reads its keys from
// the Lua parameters and works on the tables held by base. The entity passed to Race is the only
// thing that differs between the two data sets, so it alone decides between medal thresholds and
// points.
class ReportBodyTest : public SQLiteCompetitionTest
{
protected:
    // One event of one race of the entity, a forerunner of 50.00 s and a
    // medal at 14 % of the discipline; its race loaded.
    void Race(const char* entity)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, which then goes on
        // without the body table.
        ASSERT_TRUE(db->Run({
            "Insert Into Evenement (Code, Nom) Values (6, 'Ecole')",
            wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_entite, Code_discipline, "
                             "Code_saison) Values (6, 1, '%s', 'GS', '2024')",
                             entity),
            "Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, Code, Matric, Tps, "
            "Handicap) Values (6, 1, 1, 1, 'A', 50000, 0)",
            "Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('GS', 14, 'Or')",
        }));
        // The race has to be loaded after the inserts, otherwise the tables in base would not hold
        // these rows.
        base->LoadEpreuve(6, -1);
        // The table is handed to base by AddTable and is not deleted here.
        auto* body = new sqlTable("body");
        // Tps1 must stay the first column added, because its format is set by index 0. The
        // expected medal threshold is written in that same format.
        body->AddColumnChrono("Tps1");
        body->SetColumnFormat(0, "[P10]%-1h%-1m%2s.%2f");
        body->AddColumnChrono("Tps");
        body->AddColumnDouble("Pts");
        body->AddColumnDouble("Point");
        body->AddRow();
        base->AddTable(body);
    }
    // The event and run match the rows inserted by Race. With categories at 0 the body gets no
    // grouping columns, with 1 it gets both.
    luaTable Params(int categories = 0)
    {
        luaTable params;
        params.SetInt("code_evenement", 6).SetInt("code_manche", 1).SetInt("categ_regroupement", categories);
        return params;
    }
};
} // namespace

TEST_F(ReportBodyTest, ASkiSchoolRaceGetsItsMedalThresholdsAndNoPoints)
{
    Race("QRX");
    luaTable params = Params();
    ASSERT_TRUE(myBase::PrepareReportBody(params, base.get()));
    const sqlTable* medals = base->GetTable("Ouverture_Medaille");
    ASSERT_NE(medals, nullptr);
    // 57.00 s against 50.00 s is 14 %, in whole milliseconds.
    EXPECT_EQ(Cells(medals, "Label,M1"),
              (Texts{"%/14", "Temps/" + sqlChrono::FormatChrono(57000, "[P10]%-1h%-1m%2s.%2f")}));
    const sqlTable* body = base->GetTable("body");
    // A negative index means that the column does not exist.
    EXPECT_LT(body->GetIndexColumn("Note"), 0);
    EXPECT_LT(body->GetIndexColumn("Categ_regroupement"), 0);
    // Prepared again: the table is replaced, not doubled.
    ASSERT_TRUE(myBase::PrepareReportBody(params, base.get()));
    // Tables are counted by walking the whole list, since a lookup by name returns one table and
    // would not show a second of the same name.
    int count = 0;
    for (int t = 0; t < base->GetNbTables(); ++t)
        count += base->GetTableByIndex(t)->GetName() == "Ouverture_Medaille";
    EXPECT_EQ(count, 1);
}

TEST_F(ReportBodyTest, OtherRacesGetThePointsAndOnRequestTheGrouping)
{
    Race("KVB");
    luaTable params = Params(1);
    ASSERT_TRUE(myBase::PrepareReportBody(params, base.get()));
    EXPECT_EQ(base->GetTable("Ouverture_Medaille"), nullptr);
    const sqlTable* body = base->GetTable("body");
    EXPECT_GE(body->GetIndexColumn("Note"), 0);
    EXPECT_GE(body->GetIndexColumn("Perf"), 0);
    EXPECT_GE(body->GetIndexColumn("Categ_regroupement"), 0);
    EXPECT_GE(body->GetIndexColumn("Categ_regroupement_order"), 0);
}

TEST_F(ReportBodyTest, WithoutItsTablesTheReportIsRefused)
{
    // Both refusals, the missing body and the null base, must raise one assertion each, hence the
    // count of 2 at the end.
    luaTable params;
    AssertCounter asserts;
    base->RemoveTable("body");
    EXPECT_FALSE(myBase::PrepareReportBody(params, base.get()));
    EXPECT_FALSE(myBase::PrepareReportBody(params, nullptr));
    EXPECT_EQ(asserts.Count(), 2);
}

// No database is needed: the split reads the text column of the run and writes stage columns named
// by stage, then run, so Pena3_2 is stage 3 of run 2.
TEST(ShootingPenaltySplitTest, EachStageInItsColumnAndTheTotal)
{
    myBase base(nullptr);
    sqlTable ranking("ranking");
    ranking.AddColumnChar("Penalite2");
    for (int i = 1; i <= 3; ++i)
        ranking.AddColumnLong(wxString::Format("Pena%d_2", i));
    ranking.AddColumnLong("Pena_total_2");
    // Both "/" and "-" separate stages. So "a/-1/2" is read as "a", "", "1", "2": the unreadable
    // text gives 0, the empty part leaves its cell empty, 1 goes to stage 3, and the fourth part
    // is beyond the stages and not in the total of 1. Likewise "1/1/1/5" totals 3, and an empty
    // text totals 0 with empty stages.
    const struct
    {
        const char* activity;
        const char* text;
        int stages;
        const char* cells; // Pena1..3 and the total, "/" between them
    } cases[] = {
        {"BIATH", "1/0/2", 3, "1/0/2/3"}, {"ALP", "1/0/2", 3, "1/0/2/3"},     {"BIATH", "1-0-2", 3, "1/0/2/3"},
        {"FOND", "2", 3, "2///2"},        {"BIATH", "1/1/1/5", 3, "1/1/1/3"}, {"ALP", "", 3, "///0"},
        {"ALP", "a/-1/2", 3, "0//1/1"},   {"BIATH", "a/-1/2", 3, "0//1/1"},   {"ALP", " 4 / 5 ", 2, "4/5//9"},
    };
    for (const auto& c : cases)
    {
        ranking.RemoveAllRows();
        const int row = ranking.AddRow();
        ranking.SetCellByName("Penalite2", row, c.text);
        EXPECT_EQ(base.SplitPenalitesTir(&ranking, c.activity, 2, c.stages), 1);
        EXPECT_EQ(Cells(&ranking, "Pena1_2,Pena2_2,Pena3_2,Pena_total_2"), Texts{c.cells})
            << c.activity << " " << c.text;
    }
    // No stages: nothing written.
    ranking.RemoveAllRows();
    ranking.SetCellByName("Penalite2", ranking.AddRow(), "1/2");
    ranking.SetCellByName("Penalite2", ranking.AddRow(), "3");
    // The result is the number of rows in the table, 2 here, even though no cell is written.
    EXPECT_EQ(base.SplitPenalitesTir(&ranking, "BIATH", 2, 0), 2);
    EXPECT_EQ(Cells(&ranking, "Pena1_2,Pena_total_2"), (Texts{"/", "/"}));
}
