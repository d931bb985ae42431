// Race points of a ranking table: the factor and best time, times that are
// none, the disciplines scored in part ("CS", "SC-SG") or with the largest
// points for the others ("PARET"), jump points, notes and performances, and
// the script function that adds them.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"

namespace
{
constexpr int32_t kNone = INT32_MIN;

// An event 1, race 1 of the activity and discipline given, two runs, in a
// season of its own so that its disciplines are the only ones.
std::vector<wxString> Race(const wxString& activity, const wxString& discipline, const wxString& factor,
                           const wxString& penalty = "Null", const wxString& info = "Null")
{
    return {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, '" + activity +
            "', 'FFS', '2099')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Nombre_de_manche, Penalite_appliquee) Values (1, 1, '" +
            activity + "', 'FFS', '2099', '" + discipline + "', 2, " + penalty + ")",
        "Insert Into Epreuve_Alpine (Code_evenement, Code_epreuve, Info) Values (1, 1, " + info + ")",
        "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) Values ('" + activity +
            "', 'FFS', '2099', '" + discipline + "', " + factor + ")",
    };
}

class PointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        myBase::SetDataFolder(Resources());
    }
    void TearDown() override { myBase::SetDataFolder(wxString()); }

    // A new database holding the statements, its race loaded.
    myBase& Load(const std::vector<wxString>& statements)
    {
        base.reset();
        db.reset();
        folder = std::make_unique<TempFolder>();
        db = std::make_unique<CompetitionDatabase>("sqlite", folder->path, &sink);
        EXPECT_NE(db->engine, nullptr);
        for (const wxString& sql : statements)
            EXPECT_TRUE(db->Run({sql}));
        base = std::make_unique<myBase>(db->engine);
        base->LoadEvenementData(1, 1, 1);
        return *base;
    }
    // A table of the times given in Tps, Tps1 and Tps2 alike, with Pts,
    // Pts1 and Pts2 holding 99 and Point 30.
    static std::unique_ptr<sqlTable> Times(const std::vector<int32_t>& times)
    {
        auto table = std::make_unique<sqlTable>("ranking");
        for (const char* name : {"Tps", "Tps1", "Tps2"})
            table->AddColumnChrono(name);
        for (const char* name : {"Pts", "Pts1", "Pts2", "Point"})
            table->AddColumnDouble(name);
        for (int32_t t : times)
        {
            const int row = table->AddRow();
            for (int c = 0; c < 3; ++c)
                if (t != kNone)
                    table->SetCellInt(c, row, t);
            for (int c = 3; c < 6; ++c)
                table->SetCellDouble(c, row, 99);
            table->SetCellDoubleByName("Point", row, 30);
        }
        return table;
    }
    // The cells of a column in row order, two decimals, "-" when null.
    static std::string Column(const sqlTable& table, const wxString& column)
    {
        std::string out;
        const int c = table.GetIndexColumn(column);
        if (c < 0)
            return "?";
        for (int row = 0; row < table.GetNbRows(); ++row)
            out += (table.IsCellNull(c, row) ? std::string("-")
                                             : wxString::Format("%.2f", table.GetCellDouble(c, row)).ToStdString()) +
                   " ";
        return out;
    }

    RecordingPrompt prompt;
    MessageLines sink;
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<CompetitionDatabase> db;
    std::unique_ptr<myBase> base;
};
} // namespace

TEST_F(PointsTest, TimesBehindTheBestTimesTheFactor)
{
    const int32_t dnf = sqlChrono::GetDnf();
    struct Case
    {
        const char* discipline;
        const char* factor;
        std::vector<int32_t> times;
        const char* points;
    } cases[] = {
        {"SL", "1010", {60000, 61000, 63000}, "0.00 16.83 50.50 "},
        {"GS", "880", {60000, 61000, 63000}, "0.00 14.67 44.00 "},
        // A DNF, no time, the status "ok" and 0 are no time; the best is
        // the smallest real one.
        {"SL", "1010", {dnf, kNone, 1, 0, 61000, 60000}, "- - - - 16.83 0.00 "},
        // No real time at all: the column stays as it was.
        {"SL", "1010", {dnf, 1, kNone}, "99.00 99.00 99.00 "},
        // A factor null, 0 or below: no points.
        {"SL", "Null", {60000, 61000}, "- - "},
        {"SL", "0", {60000, 61000}, "- - "},
        {"SL", "-5", {60000, 61000}, "- - "},
    };
    for (const Case& c : cases)
    {
        myBase& b = Load(Race("ALP", c.discipline, c.factor));
        auto table = Times(c.times);
        b.CalculPointsColonne(table.get(), "Tps", "Pts");
        EXPECT_EQ(Column(*table, "Pts"), c.points) << c.discipline << " " << c.factor;
    }
}

TEST_F(PointsTest, ThoseWithoutATimeTakeTheLargestPointsOnAParallelEvent)
{
    myBase& b = Load(Race("ALP", "PARET", "1000"));
    auto table = Times({50000, 55000, sqlChrono::GetDnf(), sqlChrono::GetDns(), kNone});
    b.CalculPointsColonne(table.get(), "Tps", "Pts");
    EXPECT_EQ(Column(*table, "Pts"), "0.00 100.00 100.00 120.00 100.00 ");
}

TEST_F(PointsTest, DisciplinesScoredInPart)
{
    // Alpine "CS": neither the total nor run 1 (an assertion when asked),
    // run 2 with the factor of the national discipline its alpine row names,
    // 880 when that one has none.
    std::vector<wxString> cs = Race("ALP", "CS", "1010", "Null", "'GS'");
    cs.push_back("Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) Values "
                 "('ALP', 'KVB', '2099', 'GS', Null)");
    {
        myBase& b = Load(cs);
        auto table = Times({60000, 61000});
        AssertCounter asserts;
        b.CalculPointsColonne(table.get(), "Tps", "Pts");
        b.CalculPointsColonne(table.get(), "Tps1", "Pts1");
        EXPECT_EQ(asserts.Count(), 2);
        b.CalculPointsColonne(table.get(), "Tps2", "Pts2");
        EXPECT_EQ(Column(*table, "Pts"), "99.00 99.00 ");
        EXPECT_EQ(Column(*table, "Pts1"), "99.00 99.00 ");
        EXPECT_EQ(Column(*table, "Pts2"), "0.00 14.67 ");
    }
    cs.back().Replace("Null)", "500)");
    {
        myBase& b = Load(cs);
        auto table = Times({60000, 61000});
        AssertCounter asserts;
        // The whole table skips what is never scored, without an assertion.
        b.CalculPointsRanking(table.get());
        EXPECT_EQ(asserts.Count(), 0);
        EXPECT_EQ(Column(*table, "Pts"), "99.00 99.00 ");
        EXPECT_EQ(Column(*table, "Pts1"), "99.00 99.00 ");
        EXPECT_EQ(Column(*table, "Pts2"), "0.00 8.33 ");
    }
    // "SC-SG": the runs, not the total.
    for (const char* discipline : {"SC-SG", "SC-DH"})
    {
        myBase& b = Load(Race("ALP", discipline, "1010"));
        auto table = Times({60000, 61000});
        AssertCounter asserts;
        b.CalculPointsRanking(table.get());
        EXPECT_EQ(asserts.Count(), 0);
        EXPECT_EQ(Column(*table, "Pts"), "99.00 99.00 ") << discipline;
        EXPECT_EQ(Column(*table, "Pts1"), "0.00 16.83 ") << discipline;
        EXPECT_EQ(Column(*table, "Pts2"), "0.00 16.83 ") << discipline;
        b.CalculPointsColonne(table.get(), "Tps", "Pts");
        EXPECT_EQ(asserts.Count(), 1);
    }
}

TEST_F(PointsTest, RunsAndNotesOfAWholeTable)
{
    myBase& b = Load(Race("ALP", "SL", "880", "25.5"));
    auto table = Times({60000, 61000, sqlChrono::GetDnf()});
    // Run 2 of this table has no real time (a DNF alone): 880 x 1000 /
    // 60000 on the total and run 1, run 2 as it was; a third run the race
    // does not have is not looked for.
    table->SetCellNull(2, 0);
    table->SetCellNull(2, 1);
    table->SetCellNullByName("Point", 1);
    b.CalculPointsRanking(table.get());
    EXPECT_EQ(Column(*table, "Pts"), "0.00 14.67 - ");
    EXPECT_EQ(Column(*table, "Pts1"), "0.00 14.67 - ");
    EXPECT_EQ(Column(*table, "Pts2"), "99.00 99.00 99.00 ");
    // Note and Perf are made from Pts's definition, without its label.
    EXPECT_EQ(Column(*table, "Note"), "25.50 40.17 - ");
    EXPECT_EQ(Column(*table, "Perf"), "-4.50 - - ");
    const int note = table->GetIndexColumn("Note");
    EXPECT_EQ(table->GetColumnTypeName(note), table->GetColumnTypeName(table->GetIndexColumn("Pts")));
    EXPECT_TRUE(table->GetColumnLabel(note).empty());
    // The Part's figures: 16.83 + 25.5 against 30 points.
    auto more = Times({60000, 61000});
    Load(Race("ALP", "SL", "1010", "25.5")).CalculPointsRanking(more.get());
    EXPECT_EQ(Column(*more, "Note"), "25.50 42.33 ");
    EXPECT_EQ(Column(*more, "Perf"), "-4.50 12.33 ");
    // Without an applied penalty: no notes.
    auto none = Times({60000, 61000});
    Load(Race("ALP", "SL", "1010")).CalculPointsRanking(none.get());
    EXPECT_EQ(Column(*none, "Note"), "- - ");
    EXPECT_EQ(Column(*none, "Perf"), "- - ");
    // Missing columns leave the table as it was.
    sqlTable bare("ranking");
    bare.AddColumnChrono("Tps");
    bare.SetCellInt(0, bare.AddRow(), 60000);
    AssertCounter asserts;
    base->CalculPointsRanking(&bare);
    EXPECT_EQ(bare.GetNbColumns(), 1);
    EXPECT_EQ(asserts.Count(), 0);
}

TEST_F(PointsTest, JumpPointsFromTheBestScore)
{
    myBase& b = Load(Race("SAUT", "HS", "1000", "0"));
    sqlTable table("ranking");
    table.AddColumnDouble("PtsClt");
    table.AddColumnDouble("Pts");
    table.AddColumnDouble("Point");
    for (double score : {250.0, 237.5, 200.0, 0.0, -1.0})
        table.SetCellDouble(0, table.AddRow(), score);
    table.AddRow();
    b.CalculPointsRanking(&table);
    EXPECT_EQ(Column(table, "Pts"), "0.00 50.00 200.00 - - - ");
    // Scores of 0 only: no points, nothing divided.
    sqlTable zero("ranking");
    zero.AddColumnDouble("PtsClt");
    zero.AddColumnDouble("Pts");
    zero.SetCellDouble(0, zero.AddRow(), 0);
    zero.SetCellDouble(1, 0, 5);
    b.CalculPointsSautColonne(&zero, "PtsClt", "Pts");
    EXPECT_EQ(Column(zero, "Pts"), "- ");
}
