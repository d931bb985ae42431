// Judges' marks: totals, status orders, and the ranks a new mark moves.
#include <memory>
#include <vector>

#include "advString.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
constexpr double kNoMark = -100; // a null cell in the tables of cases

class sqlTableMarks : public ::testing::Test
{
protected:
    void SetUp() override { sqlRankingStatus::Load(); }
};

// The columns of `judges` judges, one row per list of marks.
std::unique_ptr<sqlTable> Judged(int judges, const std::vector<std::vector<double>>& marks)
{
    auto t = std::make_unique<sqlTable>("Saut");
    for (int n = 1; n <= judges; ++n)
    {
        t->AddColumnDouble("Note" + advString::FromInt(n));
        t->AddColumnRanking("Clt" + advString::FromInt(n));
        t->AddColumnLong("Note_ordre" + advString::FromInt(n));
    }
    t->AddColumnDouble("Pts");
    t->AddColumnRanking("Clt");
    t->AddColumnLong("Pts_ordre");
    t->AddColumnDouble("PtsClt");
    for (const auto& row : marks)
    {
        const int r = t->AddRow();
        for (int c = 0; c < t->GetNbColumns(); ++c)
            t->SetCellNull(c, r);
        for (size_t n = 0; n < row.size(); ++n)
            if (row[n] != kNoMark)
                t->SetCellDoubleByName("Note" + advString::FromInt(static_cast<int>(n + 1)), r, row[n]);
    }
    return t;
}
} // namespace

TEST_F(sqlTableMarks, SumMarks)
{
    struct Case
    {
        std::vector<double> marks;
        double total;
    } cases[] = {
        {{8.5, 7.0, 9.0}, 24.5},
        {{8.5, -1, 9.0}, -1},
        {{8.5, -3, -1}, -3},
        {{8.5, kNoMark, 9.0}, 17.5}, // a cell without value reads as 0
        {{0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        auto t = Judged(3, {c.marks});
        t->SumMarks(t->GetRow(0), 3);
        EXPECT_DOUBLE_EQ(c.total, t->GetCellDoubleByName("Pts", 0));
    }
    auto t = Judged(2, {{1, 2}, {3, 4}});
    EXPECT_EQ(2, t->SumMarksAll(2));
    EXPECT_DOUBLE_EQ(3.0, t->GetCellDoubleByName("Pts", 0));
    EXPECT_DOUBLE_EQ(7.0, t->GetCellDoubleByName("Pts", 1));
    // A missing column reads as its default and is not written.
    auto bare = std::make_unique<sqlTable>("Bare");
    bare->AddColumnDouble("Note1");
    bare->SetCellDouble(0, bare->AddRow(), 5.0);
    AssertCounter asserts;
    bare->SumMarks(bare->GetRow(0), 2);
    bare->ComputeMarkTotals(bare->GetRow(0), 2);
    EXPECT_EQ(0, asserts.Count());
    EXPECT_EQ(1, bare->GetNbColumns());
}

TEST_F(sqlTableMarks, ComputeMarkTotals)
{
    const int ok = sqlRankingStatus::Order(1);
    const int ko = sqlRankingStatus::Order(-1);
    const int dns = sqlRankingStatus::Order(sqlChrono::GetDns());
    ASSERT_NE(ok, ko);

    auto t = Judged(2, {{8.5, 0.0}});
    t->ComputeMarkTotals(t->GetRow(0), 2);
    EXPECT_EQ(ok, t->GetCellIntByName("Note_ordre1", 0));
    EXPECT_TRUE(t->IsCellNullByName("Note_ordre2", 0)); // the ko order is not written
    EXPECT_EQ(ok, t->GetCellIntByName("Pts_ordre", 0));
    EXPECT_DOUBLE_EQ(8.5, t->GetCellDoubleByName("PtsClt", 0));

    // All marks 0: no total; the order of the last judge not "ok".
    auto zero = Judged(3, {{0, 0, 0}});
    zero->SetCellIntByName("Note_ordre2", 0, dns);
    zero->SetCellDoubleByName("PtsClt", 0, 12.0);
    EXPECT_EQ(1, zero->ComputeMarkTotalsAll(3));
    EXPECT_TRUE(zero->IsCellNullByName("PtsClt", 0));
    EXPECT_EQ(ko, zero->GetCellIntByName("Pts_ordre", 0));
    zero->SetCellIntByName("Note_ordre3", 0, ok);
    zero->ComputeMarkTotals(zero->GetRow(0), 3);
    EXPECT_EQ(dns, zero->GetCellIntByName("Pts_ordre", 0));

    // A judge's status order keeps the mark out of the total.
    auto status = Judged(2, {{8.0, 7.0}});
    status->SetCellIntByName("Note_ordre2", 0, dns);
    status->ComputeMarkTotals(status->GetRow(0), 2);
    EXPECT_DOUBLE_EQ(8.0, status->GetCellDoubleByName("PtsClt", 0));
    EXPECT_EQ(ok, status->GetCellIntByName("Pts_ordre", 0));

    // No judge: no total, the ok order.
    auto none = Judged(1, {{9.0}});
    none->ComputeMarkTotals(none->GetRow(0), 0);
    EXPECT_TRUE(none->IsCellNullByName("PtsClt", 0));
    EXPECT_EQ(ok, none->GetCellIntByName("Pts_ordre", 0));
}

TEST_F(sqlTableMarks, SetMarkMovesJudgeAndTotalRanks)
{
    auto t = Judged(1, {{8.5}, {8.5}});
    for (int r = 0; r < 2; ++r)
    {
        t->SetCellIntByName("Clt1", r, 1);
        t->SetCellDoubleByName("Pts", r, 8.5);
        t->SetCellIntByName("Clt", r, 1);
    }
    EXPECT_TRUE(t->SetMark(t->GetRow(0), 9.0, 1, 1));
    EXPECT_EQ(1, t->GetCellIntByName("Clt1", 0));
    EXPECT_EQ(2, t->GetCellIntByName("Clt1", 1));
    EXPECT_DOUBLE_EQ(9.0, t->GetCellDoubleByName("Pts", 0));
    EXPECT_DOUBLE_EQ(8.5, t->GetCellDoubleByName("Pts", 1));
    EXPECT_EQ(1, t->GetCellIntByName("Clt", 0));
    EXPECT_EQ(2, t->GetCellIntByName("Clt", 1));

    // The same mark again: nothing changes.
    EXPECT_FALSE(t->SetMark(t->GetRow(0), 9.0, 1, 1));
    EXPECT_EQ(1, t->GetCellIntByName("Clt1", 0));
    EXPECT_FALSE(t->SetMark(nullptr, 9.0, 1, 1));
}

TEST_F(sqlTableMarks, SetMarkWithSeveralJudges)
{
    // Two judges, three competitors, ranks and totals already consistent.
    auto t = Judged(2, {{8.0, 7.0}, {7.5, 8.0}, {6.0, 6.0}});
    t->SumMarksAll(2);
    t->SetRanking("Clt1", "Note1 DESC");
    t->SetRanking("Clt2", "Note2 DESC");
    t->SetRanking("Clt", "Pts DESC");
    t->OrderByRowId();
    // Judge 2 lowers the first competitor to 5.5: totals 13.5, 15.5, 12.
    EXPECT_TRUE(t->SetMark(t->GetRow(0), 5.5, 2, 2));
    EXPECT_DOUBLE_EQ(13.5, t->GetCellDoubleByName("Pts", 0));
    EXPECT_EQ(3, t->GetCellIntByName("Clt2", 0));
    EXPECT_EQ(1, t->GetCellIntByName("Clt2", 1));
    EXPECT_EQ(2, t->GetCellIntByName("Clt2", 2));
    EXPECT_EQ(2, t->GetCellIntByName("Clt", 0));
    EXPECT_EQ(1, t->GetCellIntByName("Clt", 1));
    EXPECT_EQ(3, t->GetCellIntByName("Clt", 2));
    // A missing mark (-1) makes the total -1 and unranks it.
    EXPECT_TRUE(t->SetMark(t->GetRow(2), -1, 1, 2));
    EXPECT_DOUBLE_EQ(-1, t->GetCellDoubleByName("Pts", 2));
    EXPECT_TRUE(t->IsCellNullByName("Clt", 2));
    EXPECT_TRUE(t->IsCellNullByName("Clt1", 2));
    EXPECT_EQ(1, t->GetCellIntByName("Clt1", 0));
    EXPECT_EQ(2, t->GetCellIntByName("Clt1", 1));
}
