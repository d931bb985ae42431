// Best times, totals, differences and column statistics over time columns.
#include <memory>
#include <vector>

#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// It must differ from every value a case may hold. In particular -1 would not do, since it is what
// a null time reads as, and zero is tested as a value of its own.
constexpr int kNull = -1000000; // a null cell in the tables of cases

// One row with the given source values in chrono columns R1, R2, R3 ...
std::unique_ptr<sqlTable> Runs(const std::vector<int>& values)
{
    auto t = std::make_unique<sqlTable>("Runs");
    for (size_t i = 0; i < values.size(); ++i)
        t->AddColumnChrono(wxString::Format("R%zu", i + 1));
    // The columns are made first, so that the row has a cell for each value.
    const int r = t->AddRow();
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (values[i] == kNull)
            t->SetCellNull(static_cast<int>(i), r);
        else
            t->SetCellInt(static_cast<int>(i), r, values[i]);
    }
    return t;
}

// For a count of 3 gives "R1,R2,R3", the names Runs gives to its columns, in the form the calls by
// name expect.
wxString SourceList(size_t count)
{
    wxString list;
    for (size_t i = 0; i < count; ++i)
        list << (i ? "," : "") << "R" << (i + 1);
    return list;
}

// A one-column chrono table named "Tps" with these values.
std::unique_ptr<sqlTable> Times(const std::vector<int>& values)
{
    // A second time column, Diff, follows at index 1 and is null in each row, ready to receive the
    // differences.
    auto t = std::make_unique<sqlTable>("Times");
    t->AddColumnChrono("Tps");
    t->AddColumnChrono("Diff");
    for (int v : values)
    {
        const int r = t->AddRow();
        if (v == kNull)
            t->SetCellNull(0, r);
        else
            t->SetCellInt(0, r, v);
        t->SetCellNull(1, r);
    }
    return t;
}

// Writes a whole column as one text, such as "0,2500,null", so that a test can compare it in a
// single line. Null is asked for first, because a null time would otherwise show as -1.
wxString IntColumn(const sqlTable& t, int column)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out << (r ? "," : "") << (t.IsCellNull(column, r) ? wxString("null") : wxString() << t.GetCellInt(column, r));
    return out;
}

// The ranking statuses are loaded before each test, so they are in place when a test asks
// sqlChrono for the status codes.
class sqlTableBest : public ::testing::Test
{
protected:
    void SetUp() override { sqlRankingStatus::Load(); }
};
} // namespace

TEST_F(sqlTableBest, PerRowResults)
{
    const int dnf = sqlChrono::GetDnf();
    const int dns = sqlChrono::GetDns();
    const int dsq = sqlChrono::GetDsq();
    // The cases rest on this: a status below -1 cannot be mistaken for a null time, for zero or
    // for a real time.
    ASSERT_LT(dnf, -1);
    ASSERT_LT(dns, -1);
    ASSERT_LT(dsq, -1);
    enum Op
    {
        Best,
        BestX2,
        Total,
        Subtract
    };
    // Best takes the smallest time and passes over nulls, zeros and statuses; with no time at all,
    // both cases give what the first source holds. BestX2 adds the two smallest, 59000 + 60000 =
    // 119000, and with fewer than two gives the first status met, or null. Total needs a time in
    // each source: a single status, null or zero becomes the result. Subtract takes the second
    // from the first, passes on a status from either side, and gives null when the difference is
    // not above zero.
    struct Case
    {
        Op op;
        std::vector<int> sources;
        int expected; // kNull: null (-1)
    } cases[] = {
        {Best, {kNull, 61234, 60500}, 60500},
        {Best, {0, 61234}, 61234},   // a time beats zero
        {Best, {1, 61234}, 61234},   // and the status "ok" (1 ms is no time)
        {Total, {60000, 1}, 1},
        {Best, {dnf, kNull}, dnf},
        {Best, {kNull, dns}, kNull},
        {Best, {dns, 61000, 60000}, 60000},
        {Best, {61000}, 61000},
        {BestX2, {60000, 59000, 61000}, 119000},
        {BestX2, {60000, 59000}, 119000},              // exactly two times
        {BestX2, {kNull, 60000, dnf, 59000}, 119000},  // exactly two among statuses
        {BestX2, {60000, 60000, 60000}, 120000},       // ties
        {BestX2, {60000, 0}, kNull},                   // one time and a zero
        {BestX2, {60000, dsq, kNull}, dsq},
        {BestX2, {60000, kNull, kNull}, kNull},
        {BestX2, {60000, 0, dnf, dns}, dnf},
        {Total, {60000, 61000}, 121000},
        {Total, {60000, dnf, 61000}, dnf},
        {Total, {60000, kNull}, kNull},
        {Total, {60000, 0, 61000}, 0},
        {Subtract, {90000, 30000}, 60000},
        {Subtract, {30000, 90000}, kNull},
        {Subtract, {dns, 30000}, dns},
        {Subtract, {90000, kNull}, kNull},
        {Subtract, {90000, dsq}, dsq},
        {Subtract, {90000, 0}, kNull},
        {Subtract, {90000, 90000}, kNull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "op " << c.op << " first " << c.sources[0]);
        auto t = Runs(c.sources);
        const wxString list = SourceList(c.sources.size());
        bool ok = false;
        // Each operation writes to a column called "Best", so the checks after the switch serve
        // them all.
        switch (c.op)
        {
        case Best: ok = t->ComputeBestTimeByName("Best", list); break;
        // The last argument is how many of the best times are added.
        case BestX2: ok = t->ComputeBestTimeXByName("Best", list, 2); break;
        case Total: ok = t->ComputeTotalTimeByName("Best", list); break;
        case Subtract: ok = t->ComputeSubtractTimeByName("Best", "R1", "R2"); break;
        }
        EXPECT_TRUE(ok);
        // The missing target is created as a time column.
        ASSERT_EQ(sqlTypeChrono, t->GetColumnTypeByName("Best"));
        // Value and null state are checked separately, since a reading of -1 alone does not prove
        // that the cell is null.
        EXPECT_EQ(c.expected == kNull ? -1 : c.expected, t->GetCellIntByName("Best", 0));
        EXPECT_EQ(c.expected == kNull, t->IsCellNullByName("Best", 0));
    }
}

// Adds the best points of a row, and gives null when the row holds fewer values than asked for.
TEST_F(sqlTableBest, BestPoints)
{
    struct Case
    {
        std::vector<double> points; // negative: null
        // How many values to add. Zero adds nothing and gives 0, not null, while 4 out of three
        // values gives null.
        int count;
        // True takes the smallest values first, 9 + 12.5 = 21.5; false the largest, 14 + 12.5 =
        // 26.5.
        bool ascending;
        bool null;
        double expected;
    } cases[] = {
        {{12.5, -1, 14.0}, 3, true, true, 0},
        {{12.5, -1, 14.0}, 2, true, false, 26.5},
        {{12.5, 9.0, 14.0}, 2, true, false, 21.5},
        {{12.5, 9.0, 14.0}, 2, false, false, 26.5},
        {{12.5, 9.0, 14.0}, 0, false, false, 0},
        {{12.5, 9.0, 14.0}, 3, false, false, 35.5}, // exactly three values
        {{12.5, 9.0, 14.0}, 4, false, true, 0},
        {{9.0, 9.0, 14.0}, 2, true, false, 18.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        sqlTable t("Points");
        // The list is built along with the columns, whose names start at P0 here, not at 1 as in
        // Runs.
        wxString list;
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            t.AddColumnDouble(wxString::Format("P%zu", i));
            list << (i ? "," : "") << "P" << i;
        }
        const int r = t.AddRow();
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            if (c.points[i] < 0)
                t.SetCellNull(static_cast<int>(i), r);
            else
                t.SetCellDouble(static_cast<int>(i), r, c.points[i]);
        }
        EXPECT_TRUE(t.ComputeBestPointXByName("Total", list, c.count, c.ascending));
        ASSERT_EQ(sqlTypeDouble, t.GetColumnTypeByName("Total"));
        EXPECT_EQ(c.null, t.IsCellNullByName("Total", 0));
        // In the cases that expect null the expected number has no meaning, so it is not compared.
        if (!c.null)
        {
            EXPECT_DOUBLE_EQ(c.expected, t.GetCellDoubleByName("Total", 0));
        }
    }
}

// A bad target, a bad source or an empty list makes the call return false, and neither a cell nor
// a new column may be left behind.
TEST_F(sqlTableBest, RefusedBeforeAnyRowIsWritten)
{
    auto t = Runs({60000, 61000});
    t->AddColumnChrono("Best");
    t->SetCellNull(2, 0);
    AssertCounter asserts;
    EXPECT_FALSE(t->ComputeBestTime(-1, {0, 1}));
    EXPECT_FALSE(t->ComputeBestTime(2, {}));
    EXPECT_FALSE(t->ComputeBestTimeX(-1, {0, 1}, 1));
    EXPECT_FALSE(t->ComputeTotalTime(2, {}));
    EXPECT_FALSE(t->ComputeSubtractTime(2, -1, 1));
    EXPECT_FALSE(t->ComputeSubtractTime(2, 0, -1));
    EXPECT_FALSE(t->ComputeBestPointX(-1, {0}, 1, true));
    EXPECT_FALSE(t->ComputeSubtractTimeByName("New", "R1", "Nope"));
    EXPECT_FALSE(t->ComputeBestTimeByName("New", "Nope,Other"));
    // The calls by name create a missing target, but only once their sources are found: two
    // refused calls named "New" and it must not exist.
    EXPECT_EQ(-1, t->GetIndexColumn("New"));
    EXPECT_TRUE(t->IsCellNull(2, 0));
    // Nine calls were refused with at least one assertion each. It is a lower bound because one
    // call may raise more, as with a list of two unknown names.
    EXPECT_GE(asserts.Count(), 9);
    // A name that matches no column is skipped from the list.
    AssertCounter skipped;
    EXPECT_TRUE(t->ComputeBestTimeByName("Best", "R1,Nope,R2"));
    EXPECT_EQ(1, skipped.Count());
    EXPECT_EQ(60000, t->GetCellInt(2, 0));
}

TEST_F(sqlTableBest, BestRowAndDifferences)
{
    // Rows 0 and 1 hold no real time and row 3 is null. The best time, 54321, stands in rows 2 and
    // 5.
    auto t = Times({1, 0, 54321, kNull, 60000, 54321});
    // The first argument is a row to leave out, nullptr for none. Of two equal times the earlier
    // row wins.
    EXPECT_EQ(t->GetRow(2), t->FindBestTimeRow(nullptr, 0));
    // Skipping the best row gives the tie that follows it.
    EXPECT_EQ(t->GetRow(5), t->FindBestTimeRow(t->GetRow(2), 0));
    EXPECT_EQ(t->GetRow(2), t->GetBestTimeRow(nullptr, "Tps", wxString()));

    // Each time minus the best: 60000 - 54321 = 5679, and 0 for both rows that share the best.
    EXPECT_TRUE(t->ComputeDiffTime("Tps", "Diff"));
    // A value of 1 (the status "ok") is no time: it gets no difference.
    EXPECT_EQ("null,null,0,null,5679,0", IntColumn(*t, 1));

    // Without any time there is no best row, but the differences still succeed and are all null.
    auto none = Times({1, 0, kNull});
    EXPECT_EQ(nullptr, none->FindBestTimeRow(nullptr, 0));
    EXPECT_TRUE(none->ComputeDiffTime("Tps", "Diff"));
    EXPECT_EQ("null,null,null", IntColumn(*none, 1));
    // The names of the differences are resolved, never created.
    AssertCounter asserts;
    EXPECT_FALSE(t->ComputeDiffTime("Tps", "Nope"));
    EXPECT_EQ(-1, t->GetIndexColumn("Nope"));
    EXPECT_GT(asserts.Count(), 0);

    // One row against a given best row.
    auto single = Times({61000, 60000, kNull});
    EXPECT_TRUE(single->ComputeDiffRowByName(single->GetRow(0), single->GetRow(1), "Tps", "Diff"));
    EXPECT_EQ(1000, single->GetCellInt(1, 0));
    // Without a best row the call returns false and also clears the cell: the 1000 written just
    // before must not remain as a stale difference.
    EXPECT_FALSE(single->ComputeDiffRow(single->GetRow(0), nullptr, 0, 1));
    EXPECT_TRUE(single->IsCellNull(1, 0));
    // The same refusal when the best row has no time, then when the row itself has none.
    EXPECT_FALSE(single->ComputeDiffRow(single->GetRow(0), single->GetRow(2), 0, 1));
    EXPECT_FALSE(single->ComputeDiffRow(single->GetRow(2), single->GetRow(1), 0, 1));
}

// The best is the smallest value strictly above the threshold, and a value not above it gets no
// difference.
TEST_F(sqlTableBest, DiffToBestAbove)
{
    const int dnf = sqlChrono::GetDnf();
    struct Case
    {
        std::vector<int> values;
        // With 49000 the value 49000 is itself shut out: the best is then 50000, so 52500 gets
        // 2500 and the last row null.
        int threshold;
        const char* diffs;
    } cases[] = {
        {{50000, 52500, dnf}, 0, "0,2500,null"},
        {{kNull, 0, dnf}, 0, "null,null,null"},
        {{50000, 52500, 49000}, 49000, "0,2500,null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.diffs);
        auto t = Times(c.values);
        // "Ecart" does not exist yet and is created as a time column; the Diff column from Times
        // is not used here.
        EXPECT_TRUE(t->ComputeDiffToBestAboveByName("Tps", "Ecart", c.threshold));
        ASSERT_EQ(sqlTypeChrono, t->GetColumnTypeByName("Ecart"));
        EXPECT_EQ(c.diffs, IntColumn(*t, t->GetIndexColumn("Ecart")));
    }
    // Not a time column: reported, still computed.
    sqlTable longs("Longs");
    longs.AddColumnLong("V");
    longs.AddColumnLong("D");
    for (int v : {30, 10, 20})
        longs.SetCellInt(0, longs.AddRow(), v);
    AssertCounter asserts;
    EXPECT_TRUE(longs.ComputeDiffToBestAbove(0, 1, 0));
    EXPECT_EQ(1, asserts.Count());
    // The best is 10, so the values 30, 10 and 20 give 20, 0 and 10.
    EXPECT_EQ("20,0,10", IntColumn(longs, 1));
    EXPECT_FALSE(longs.ComputeDiffToBestAbove(-1, 1, 0));
}

// The statistics take only values strictly above the threshold: with 0, the zero and the null drop
// out and 10 and 20 remain, with sum 30 and mean 15.
TEST_F(sqlTableBest, ColumnStatistics)
{
    auto t = Times({0, 10, 20, kNull});
    EXPECT_EQ(2, t->CountAbove(0, 0));
    EXPECT_EQ(30, t->SumAbove(0, 0));
    EXPECT_DOUBLE_EQ(15.0, t->AverageAbove(0, 0));
    EXPECT_EQ(20, t->MaxAbove(0, 0));
    EXPECT_EQ(10, t->MinAbove(0, 0));
    // A null time reads -1: above a threshold of -2 it counts.
    EXPECT_EQ(4, t->CountAbove(0, -2));
    EXPECT_EQ(-1, t->MinAbove(0, -2));
    // Nothing above the threshold.
    EXPECT_DOUBLE_EQ(50.0, t->AverageAbove(0, 50));
    EXPECT_EQ(50, t->MaxAbove(0, 50));
    EXPECT_EQ(50, t->MinAbove(0, 50));
    EXPECT_DOUBLE_EQ(0.0, t->StdDevAbove(0, 50));
    // The predicate keeps rows.
    const sqlTable::RowPredicate firstRows = [](const sqlTable&, int row) { return row < 2; };
    // Only rows 0 and 1 pass, holding 0 and 10. The threshold still applies after the predicate,
    // so just one value counts.
    EXPECT_EQ(1, t->CountAbove(0, 0, firstRows));
    EXPECT_EQ(10, t->MaxAboveByName("Tps", 0, firstRows));

    auto times = Times({10000, 12000});
    // The result is in seconds: both times lie 1000 ms from their mean of 11000. The sum of
    // squares is divided by the number of values, 2, as dividing by one less would give about
    // 1.41.
    EXPECT_DOUBLE_EQ(1.0, times->StdDevAbove(0, 0));
    EXPECT_DOUBLE_EQ(1.0, times->StdDevAboveByName("Tps", 0));

    // A column that does not exist raises one assertion per call. The count and the deviation
    // answer 0, the others the threshold.
    AssertCounter asserts;
    EXPECT_EQ(0, t->CountAbove(-1, 5));
    EXPECT_EQ(5, t->SumAbove(-1, 5));
    EXPECT_DOUBLE_EQ(5.0, t->AverageAbove(-1, 5));
    EXPECT_DOUBLE_EQ(0.0, t->StdDevAbove(-1, 5));
    EXPECT_EQ(5, t->MaxAbove(-1, 5));
    EXPECT_EQ(5, t->MinAboveByName("Nope", 5));
    EXPECT_EQ(6, asserts.Count());
}

// The last argument is the default, returned when the column has no value to compare: no row yet,
// only nulls, or an index out of range.
TEST_F(sqlTableBest, ColumnExtremes)
{
    sqlTable t("Extremes");
    for (const char* name : {"A", "B", "C", "D"})
        t.AddColumnLong(name);
    EXPECT_EQ(-7, t.GetColumnMax(3, -7));
    const int r = t.AddRow();
    t.SetCellNull(0, r);
    t.SetCellInt(3, r, 42);
    EXPECT_EQ(42, t.GetColumnMax(3, -7));
    EXPECT_EQ(42, t.GetColumnMin(3, -7));
    EXPECT_EQ(-7, t.GetColumnMax(0, -7));
    // Four columns end at index 3, so 4 is the first one past them.
    EXPECT_EQ(-7, t.GetColumnMax(4, -7));
    EXPECT_EQ(-7, t.GetColumnMin(-1, -7));
    for (int v : {-5, 100})
        t.SetCellInt(3, t.AddRow(), v);
    // A fourth row, index 3, with a null in D: it must not count as a number, so the extremes
    // remain 100 and -5.
    t.AddRow();
    t.SetCellNull(3, 3);
    EXPECT_EQ(100, t.GetColumnMaxByName("D", 0));
    EXPECT_EQ(-5, t.GetColumnMinByName("D", 0));
}
