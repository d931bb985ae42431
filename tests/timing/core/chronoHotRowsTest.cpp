// The hot rows of a timing grid without window: the mark, the hold and the
// ten fade steps on a stepped clock, the label colours of each step, one fade
// per row, and fades that end without touching their rows when the rows go.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "advGridFilterModel.h"
#include "chronoHotRows.h"
#include "chronoTestTicker.h"
#include "sqlTable.h"

namespace
{
using HR = chronoHotRows;

// A grid as the fade sees it: a table (a filtered view of it, maybe) and the
// repaints asked.
class RecordingView : public chronoHotRowsView
{
public:
    sqlTable* GetHotTable() const override { return view; }
    sqlTable* GetHotSourceTable() const override { return source; }
    void RedrawHotLabel(int row) override { labels.push_back(row); }
    void RefreshHotRow(int row) override { rows.push_back(row); }

    sqlTable* view = nullptr;
    sqlTable* source = nullptr;
    std::vector<int> labels;
    std::vector<int> rows;
};

std::unique_ptr<sqlTable> Table(int rows)
{
    auto table = std::make_unique<sqlTable>();
    table->AddColumnLong("Dossard");
    for (int i = 0; i < rows; ++i)
        table->SetCellInt(0, table->AddRow(), i + 1);
    return table;
}

class HotRowsTest : public ::testing::Test
{
protected:
    void Show(sqlTable* table) { view.view = view.source = table; }

    chronoTestTicker ticker;
    RecordingView view;
};
} // namespace

TEST_F(HotRowsTest, HeldOneSecondThenTenStepsOfAHundredMillisecondsThenNormal)
{
    auto table = Table(3);
    Show(table.get());
    sqlRow* row = table->GetRow(1);
    row->SetState(2); // inserted: normal after the fade whatever it was
    HR hot(view);
    ASSERT_TRUE(hot.Mark(row));
    EXPECT_EQ(row->GetState(), HR::kStateHot);
    EXPECT_EQ(row->GetStepCounter(), -1);
    EXPECT_EQ(hot.Count(), 1);
    EXPECT_EQ(view.labels, std::vector<int>{1});

    ticker.Advance(999);
    EXPECT_EQ(row->GetStepCounter(), -1);
    ticker.Advance(1);
    EXPECT_EQ(row->GetStepCounter(), 0);
    for (int step = 1; step <= 9; ++step)
    {
        ticker.Advance(99);
        EXPECT_EQ(row->GetStepCounter(), step - 1);
        ticker.Advance(1);
        EXPECT_EQ(row->GetStepCounter(), step) << ticker.Now();
        EXPECT_EQ(row->GetState(), HR::kStateHot);
    }
    EXPECT_TRUE(view.rows.empty());
    ticker.Advance(100); // 2000 ms after the mark
    EXPECT_EQ(row->GetStepCounter(), 10);
    EXPECT_EQ(row->GetState(), HR::kStateNormal);
    EXPECT_EQ(hot.Count(), 0);
    EXPECT_EQ(view.rows, std::vector<int>{1});
    // The mark, then one repaint per tick: eleven.
    EXPECT_EQ(view.labels.size(), 12u);
    EXPECT_EQ(ticker.Advance(10000), 0);
    EXPECT_EQ(ticker.Running(), 0);
    // Only row 1 was touched.
    EXPECT_EQ(table->GetRow(0)->GetState(), 0);
    EXPECT_EQ(table->GetRow(2)->GetState(), 0);
}

// Rows marked apart each keep their own hold and steps, on the one timer.
TEST_F(HotRowsTest, RowsMarkedApartFadeEachOnItsOwnTime)
{
    auto table = Table(3);
    Show(table.get());
    HR hot(view);
    const int marks[] = {0, 50, 130};
    for (int i = 0; i < 3; ++i)
    {
        ticker.Advance(marks[i] - static_cast<int>(ticker.Now()));
        ASSERT_TRUE(hot.Mark(table->GetRow(i)));
    }
    EXPECT_EQ(ticker.Alive(), 1);
    // The step a row shows at a time after its mark (10: normal again).
    const auto expected = [](int64_t since) {
        return since < HR::kHoldMs ? -1 : static_cast<int>(std::min<int64_t>((since - HR::kHoldMs) / 100, 10));
    };
    for (const int64_t at : {999, 1000, 1049, 1050, 1129, 1130, 1555, 1999, 2000, 2049, 2050, 2129, 2130})
    {
        ticker.Advance(static_cast<int>(at - ticker.Now()));
        for (int i = 0; i < 3; ++i)
        {
            const sqlRow* row = table->GetRow(i);
            const int step = expected(at - marks[i]);
            EXPECT_EQ(row->GetStepCounter(), step) << "row " << i << " at " << at;
            EXPECT_EQ(row->GetState(), step < 10 ? HR::kStateHot : HR::kStateNormal) << "row " << i << " at " << at;
        }
    }
    EXPECT_EQ(hot.Count(), 0);
    EXPECT_EQ(ticker.Running(), 0);
    // The marks, then one repaint per step of each row.
    EXPECT_EQ(view.labels.size(), 3u + 3u * 11u);
    EXPECT_EQ(view.rows, (std::vector<int>{0, 1, 2}));
}

TEST_F(HotRowsTest, LabelColoursAtEachStep)
{
    const HR::Colours label{0xC8C8C8, 0x646464, 0x000000};
    struct Case
    {
        int step;
        HR::Colours colours;
    } cases[] = {
        {-1, {0x000000, 0x000000, 0xFFFF00}},
        {0, {0x000000, 0x000000, 0xFFFF00}},
        {5, {0x646464, 0x323232, 0x808000}},
        {9, {0xB4B4B4, 0x5A5A5A, 0x1A1A00}},
        {10, label},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HR::LabelColours(c.step, HR::kStepCount, label), c.colours) << c.step;
}

TEST_F(HotRowsTest, NothingForANullRowARowOfAnotherTableOrAGridWithoutTable)
{
    auto table = Table(3);
    auto other = Table(3);
    HR hot(view);
    EXPECT_FALSE(hot.Mark(table->GetRow(0))); // no table yet
    Show(table.get());
    EXPECT_FALSE(hot.Mark(nullptr));
    EXPECT_FALSE(hot.Mark(other->GetRow(0)));
    EXPECT_EQ(hot.Count(), 0);
    EXPECT_EQ(ticker.Alive(), 0);
    EXPECT_EQ(other->GetRow(0)->GetState(), 0);
    EXPECT_EQ(table->GetRow(0)->GetState(), 0);
    EXPECT_TRUE(view.labels.empty());
}

TEST_F(HotRowsTest, MarkingAHotRowAgainRestartsItsOneFade)
{
    auto table = Table(3);
    Show(table.get());
    sqlRow* row = table->GetRow(2);
    HR hot(view);
    hot.Mark(row);
    ticker.Advance(1300);
    EXPECT_EQ(row->GetStepCounter(), 3);
    ASSERT_TRUE(hot.Mark(row));
    EXPECT_EQ(row->GetStepCounter(), -1);
    EXPECT_EQ(hot.Count(), 1);
    EXPECT_EQ(ticker.Alive(), 1);
    ticker.Advance(1999);
    EXPECT_EQ(row->GetState(), HR::kStateHot);
    EXPECT_EQ(row->GetStepCounter(), 9);
    ticker.Advance(1);
    EXPECT_EQ(row->GetState(), HR::kStateNormal);
    EXPECT_EQ(hot.Count(), 0);
    EXPECT_EQ(ticker.Running(), 0);
}

TEST_F(HotRowsTest, FadesOfRowsThatLeftTheTableEndWithoutTouchingThem)
{
    auto table = Table(3);
    Show(table.get());
    HR hot(view);
    hot.Mark(table->GetRow(0));
    hot.Mark(table->GetRow(1));
    ticker.Advance(1200);

    // The pane reloads: its rows are freed and new ones made; the next tick
    // finds neither of the two rows and ends their fades unseen.
    table->RemoveAllRows();
    table->SetCellInt(0, table->AddRow(), 7);
    view.labels.clear();
    ticker.Advance(100);
    EXPECT_EQ(hot.Count(), 0);
    EXPECT_TRUE(view.labels.empty());
    EXPECT_EQ(table->GetRow(0)->GetState(), 0);
    EXPECT_EQ(ticker.Running(), 0);

    // A replaced table, told by the grid: the fades end at once.
    hot.Mark(table->GetRow(0));
    auto replacement = Table(2);
    Show(replacement.get());
    EXPECT_EQ(hot.EndGone(), 1);
    EXPECT_EQ(hot.Count(), 0);
    EXPECT_EQ(ticker.Advance(5000), 0);
    EXPECT_EQ(replacement->GetRow(0)->GetState(), 0);
}

TEST_F(HotRowsTest, GoneWithTheGridNoTickAfterwards)
{
    auto table = Table(3);
    Show(table.get());
    {
        HR hot(view);
        hot.Mark(table->GetRow(0));
        hot.Mark(table->GetRow(2));
        ticker.Advance(1500);
        EXPECT_EQ(ticker.Alive(), 1); // one timer serves the grid's fades
    }
    EXPECT_EQ(ticker.Alive(), 0);
    EXPECT_EQ(ticker.Advance(5000), 0);
    // Left as they were at the last tick.
    EXPECT_EQ(table->GetRow(0)->GetStepCounter(), 5);
}

TEST_F(HotRowsTest, ARowFilteredOutOfViewFadesUnseen)
{
    auto table = Table(3);
    Show(table.get());
    HR hot(view);
    hot.Mark(table->GetRow(1)); // bib 2
    std::unique_ptr<sqlTable> filtered(advGridFilterModel::FilterView(*table, {{"Dossard", "1|3"}}));
    ASSERT_EQ(filtered->GetNbRows(), 2);
    view.view = filtered.get();
    view.labels.clear();
    ticker.Advance(2000);
    EXPECT_EQ(table->GetRow(1)->GetState(), HR::kStateNormal);
    EXPECT_EQ(hot.Count(), 0);
    EXPECT_TRUE(view.labels.empty());
    EXPECT_TRUE(view.rows.empty());
}
