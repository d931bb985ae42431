// The hot rows of a timing grid under a window: the hot label's colours and
// pixels through the fade on a stepped clock, type-1 label columns that show
// no fade, marks that do nothing, and fades that end when the grid's rows go
// or the grid itself goes. One case runs the window library's own timers.
#include <cstdlib>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include "advContext.h"
#include "chronoGrid.h"
#include "chronoTestTicker.h"
#include "sqlTable.h"
#include "testGuiPump.h"

namespace
{
using HR = chronoHotRows;

// Near the left edge a right-going gradient is within a few units of its start.
::testing::AssertionResult Near(const wxColour& pixel, const wxColour& expected)
{
    // The bound holds per channel. At x = 2 of a 32-pixel cell, a gradient from 200 to 100 has
    // moved by roughly 6, so its pixel still counts as near 200, while a fade colour of 100 does
    // not.
    const int tolerance = 8;
    if (std::abs(pixel.Red() - expected.Red()) <= tolerance &&
        std::abs(pixel.Green() - expected.Green()) <= tolerance &&
        std::abs(pixel.Blue() - expected.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pixel.GetAsString(wxC2S_CSS_SYNTAX) << " is not near "
                                         << expected.GetAsString(wxC2S_CSS_SYNTAX);
}

// The bibs follow the row index plus one: Table(3) gives rows 0, 1 and 2 the bibs 1, 2 and 3.
std::unique_ptr<sqlTable> Table(int rows)
{
    auto table = std::make_unique<sqlTable>();
    table->AddColumnLong("Dossard");
    for (int i = 0; i < rows; ++i)
        table->SetCellInt(0, table->AddRow(), i + 1);
    return table;
}

class ChronoGridTest : public ::testing::Test
{
protected:
    // The frame comes first because MakeGrid takes it as the parent of the new grid.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
        grid = MakeGrid(advGrid::LABEL_CUSTOM_ROW);
        frame->Show();
    }
    void TearDown() override
    {
        // Gone before the test's tables and panes: nothing painted from them afterwards.
        frame->Destroy();
        // Destroy on a top-level window only schedules the deletion, so the event loop has to run
        // until the frame has left that list. The fixture's tables are freed after this returns.
        PumpUntil([this] { return !wxTheApp->IsScheduledForDestruction(frame); }, 5);
    }
    // Can be called again for a second grid on the same table and frame. The style's 200 to 100
    // grey, running right, is what the pixel checks near the left edge expect of a row that is not
    // hot.
    chronoGrid* MakeGrid(int labelType)
    {
        advContext context;
        context.SetParent(frame).SetSize(wxSize(380, 260));
        auto* made = new chronoGrid(context);
        made->SetRowLabelColumn(labelType, 32);
        made->SetLabelStyle(0, {wxColour(200, 200, 200), wxColour(100, 100, 100), *wxBLACK, wxRIGHT});
        made->SetTable(table.get());
        return made;
    }
    // The label cell of a row drawn alone; the colour of its pixel (x, middle).
    wxColour LabelPixel(chronoGrid* on, int row, int x)
    {
        const wxRect cell(0, 0, 32, 20);
        wxBitmap bitmap(cell.width, cell.height);
        wxMemoryDC dc(bitmap);
        on->DrawRowLabelCell(dc, row, 0, cell);
        wxColour pixel;
        dc.GetPixel(x, cell.height / 2, &pixel);
        return pixel;
    }

    // Declared first, so it stands before SetUp makes a grid and is destroyed after the tables.
    chronoTestTicker ticker;
    std::unique_ptr<sqlTable> table = Table(3);
    // Held by the fixture, not by the case, because the grid still shows this table until
    // TearDown.
    std::unique_ptr<sqlTable> replacement;
    wxFrame* frame = nullptr;
    chronoGrid* grid = nullptr;
};
} // namespace

TEST_F(ChronoGridTest, AHotLabelIsBlackWithYellowTextThenFadesToTheLabelStyle)
{
    // An earlier state that is neither hot nor 0: the end of the fade leaves 0, not this 2.
    sqlRow* row = table->GetRow(1);
    row->SetState(2);
    ASSERT_TRUE(grid->SetRowHot(row));
    EXPECT_EQ(row->GetState(), HR::kStateHot);
    // No step has begun yet. The times in these cases fit one second of plain black, then a step
    // each 100 ms: 1300 gives step 3, 1500 gives step 5, and 2000 ends the fade.
    EXPECT_EQ(row->GetStepCounter(), -1);
    EXPECT_EQ(grid->GetHotRows().Count(), 1);

    advGridCellContext hot;
    ASSERT_TRUE(grid->GetHotLabelContext(1, hot));
    EXPECT_EQ(hot.bkColorStart, *wxBLACK);
    EXPECT_EQ(hot.bkColorEnd, *wxBLACK);
    EXPECT_EQ(hot.textColor, *wxYELLOW);
    EXPECT_EQ(hot.text, grid->GetRowLabelValue(1));
    EXPECT_EQ(hot.alignHorz, wxALIGN_RIGHT);
    EXPECT_EQ(hot.bkDirection, wxRIGHT);
    EXPECT_TRUE(Near(LabelPixel(grid, 1, 2), *wxBLACK));
    EXPECT_TRUE(Near(LabelPixel(grid, 0, 2), wxColour(200, 200, 200))); // a normal row beside it

    // Halfway from the hot colours to the style: black to 200 gives 100, black to 100 gives 50,
    // and yellow's 255 going down to black gives 128.
    ticker.Advance(1500); // step 5
    EXPECT_EQ(row->GetStepCounter(), 5);
    ASSERT_TRUE(grid->GetHotLabelContext(1, hot));
    EXPECT_EQ(hot.bkColorStart, wxColour(100, 100, 100));
    EXPECT_EQ(hot.bkColorEnd, wxColour(50, 50, 50));
    EXPECT_EQ(hot.textColor, wxColour(128, 128, 0));
    EXPECT_TRUE(Near(LabelPixel(grid, 1, 2), wxColour(100, 100, 100)));

    ticker.Advance(500);
    EXPECT_EQ(row->GetState(), 0);
    EXPECT_EQ(grid->GetHotRows().Count(), 0);
    EXPECT_FALSE(grid->GetHotLabelContext(1, hot));
    EXPECT_TRUE(Near(LabelPixel(grid, 1, 2), wxColour(200, 200, 200)));
}

TEST_F(ChronoGridTest, TypeOneLabelsChangeTheStateButDrawNoFade)
{
    // A second grid beside the fixture's, on the same table. The row's state is shared through the
    // table, but the hot rows are counted per grid.
    chronoGrid* plain = MakeGrid(advGrid::LABEL_NAME);
    sqlRow* row = table->GetRow(0);
    ASSERT_TRUE(plain->SetRowHot(row));
    EXPECT_EQ(row->GetState(), HR::kStateHot);
    EXPECT_EQ(plain->GetHotRows().Count(), 1);
    EXPECT_TRUE(Near(LabelPixel(plain, 0, 2), wxColour(200, 200, 200)));
    ticker.Advance(2000);
    EXPECT_EQ(row->GetState(), 0);
}

TEST_F(ChronoGridTest, NoMarkWithoutRowTableOrForARowOfAnotherTable)
{
    auto other = Table(2);
    EXPECT_FALSE(grid->SetRowHot(nullptr));
    EXPECT_FALSE(grid->SetRowHot(other->GetRow(0)));
    // This grid never gets a table, so even a valid row has to be refused.
    advContext context;
    context.SetParent(frame);
    auto* bare = new chronoGrid(context);
    EXPECT_FALSE(bare->SetRowHot(table->GetRow(0)));
    EXPECT_EQ(grid->GetHotRows().Count() + bare->GetHotRows().Count(), 0);
    // A refused mark must not leave a timer behind, not even a stopped one.
    EXPECT_EQ(ticker.Alive(), 0);
    EXPECT_EQ(other->GetRow(0)->GetState(), 0);
}

TEST_F(ChronoGridTest, MarkingAgainRestartsTheOneFade)
{
    sqlRow* row = table->GetRow(2);
    grid->SetRowHot(row);
    ticker.Advance(1300);
    ASSERT_EQ(row->GetStepCounter(), 3);
    // The second mark starts the two seconds over: the fade now ends at 1300 + 2000 = 3300, which
    // the next two advances approach to the last millisecond.
    grid->SetRowHot(row);
    EXPECT_EQ(grid->GetHotRows().Count(), 1);
    ticker.Advance(1999);
    EXPECT_EQ(row->GetState(), HR::kStateHot);
    ticker.Advance(1);
    EXPECT_EQ(row->GetState(), 0);
    EXPECT_EQ(ticker.Running(), 0);
}

TEST_F(ChronoGridTest, ANewTableOrRemovedRowsEndTheirFades)
{
    grid->SetRowHot(table->GetRow(0));
    grid->SetRowHot(table->GetRow(1));
    ticker.Advance(1200);
    // The pane reloads its table under the hot rows.
    table->RemoveAllRows();
    for (int i = 0; i < 3; ++i)
        table->SetCellInt(0, table->AddRow(), 10 + i);
    // The row pointers of the hot rows went with RemoveAllRows. After this call the grid must have
    // let go of them, although the table again has three rows.
    grid->SynchronizeRowsView(false);
    EXPECT_EQ(grid->GetHotRows().Count(), 0);
    // Advance returns the number of ticks fired, so 0 shows that no fade timer was still running.
    EXPECT_EQ(ticker.Advance(3000), 0);

    grid->SetRowHot(table->GetRow(2));
    replacement = Table(1);
    // Has to come before the old table is freed, as the grid drops its hot row here.
    grid->SetTable(replacement.get());
    EXPECT_EQ(grid->GetHotRows().Count(), 0);
    table.reset(); // the old table's rows are freed: nothing may read them
    EXPECT_EQ(ticker.Advance(3000), 0);
    EXPECT_EQ(replacement->GetRow(0)->GetState(), 0);
}

TEST_F(ChronoGridTest, TheGridGoneWithTwoHotRowsNoTickAfterwards)
{
    grid->SetRowHot(table->GetRow(0));
    grid->SetRowHot(table->GetRow(2));
    ticker.Advance(1100);
    // Two hot rows share one timer.
    EXPECT_EQ(ticker.Alive(), 1);
    // A child window is deleted at once by Destroy, unlike the frame, so the timer can be checked
    // without running the event loop.
    grid->Destroy();
    grid = nullptr;
    EXPECT_EQ(ticker.Alive(), 0);
    EXPECT_EQ(ticker.Advance(5000), 0);
}

TEST(ChronoTicker, TheWindowLibraryTimersTickOnTheEventLoop)
{
    int ticks = 0;
    // No test ticker exists in this case, so the timer is a real one and needs the event loop to
    // tick.
    std::unique_ptr<chronoTimer> timer = chronoTicker::Get().MakeTimer([&ticks] { ++ticks; });
    timer->Start(1, false);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_TRUE(PumpUntil([&ticks] { return ticks >= 3; }, 5));
    timer->Start(1, true);
    // Read before the loop runs again, so no tick can fall between the restart and this value. The
    // one-shot timer must then tick and stop by itself.
    const int before = ticks;
    EXPECT_TRUE(PumpUntil([&] { return ticks > before; }, 5));
    EXPECT_FALSE(timer->IsRunning());
    timer->Stop();
}
