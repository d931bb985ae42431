// The rulers' rules on a laid-out matrix: cells and labels, hit tests,
// context menu entries and their commands, border drags and the release.
#include <gtest/gtest.h>

#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advTemplateRulerModel.h"

namespace
{
using Model = advTemplateRulerModel;

// Columns 100, 50 and 80 wide and rows 30, 20 and 40 high, their matrix
// laid out at (24, 24), where the panel puts it beside the rulers.
class RulerModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        matrix = tpl.AddMatrix("30c,20c,40c", "100c,50c,80c", wxString(), "g");
        matrix->SetRect(wxRect(24, 24, 230, 90), true);
        columns.SetMatrix(matrix);
        rows.SetMatrix(matrix);
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (size_t i = 0; i < matrix->GetColumnCount(); ++i)
            widths.push_back(matrix->ColumnWidth(static_cast<int>(i)));
        return widths;
    }

    advTemplateConsole tpl;
    advTemplateMatrix* matrix = nullptr;
    Model columns{Model::Axis::Columns};
    Model rows{Model::Axis::Rows};
};

TEST(RulerLabels, ColumnsAreLetteredInBijectiveBase26)
{
    const std::pair<int, const char*> cases[] = {{0, "A"},   {1, "B"},   {25, "Z"},   {26, "AA"},
                                                 {27, "AB"}, {51, "AZ"}, {52, "BA"},  {701, "ZZ"},
                                                 {702, "AAA"}, {-1, ""}};
    for (const auto& [index, label] : cases)
        EXPECT_EQ(Model::ColumnLabel(index), label) << index;
}

TEST_F(RulerModelTest, CellsShareTheirBorderLines)
{
    EXPECT_EQ(columns.Cells(), (std::vector<Model::Cell>{{0, 101, "A"}, {100, 51, "B"}, {150, 81, "C"}}));
    EXPECT_EQ(rows.Cells(), (std::vector<Model::Cell>{{0, 31, "1"}, {30, 21, "2"}, {50, 41, "3"}}));
    Model none(Model::Axis::Columns);
    EXPECT_TRUE(none.Cells().empty());
    EXPECT_TRUE(none.ContextMenu(10).empty());
    EXPECT_FALSE(none.LeftUp());
}

TEST_F(RulerModelTest, HitTests)
{
    EXPECT_EQ(columns.HitTrack(0), 0);
    EXPECT_EQ(columns.HitTrack(99), 0);
    EXPECT_EQ(columns.HitTrack(100), 1);
    EXPECT_EQ(columns.HitTrack(229), 2);
    EXPECT_EQ(columns.HitTrack(230), -1);
    EXPECT_EQ(columns.InsertionIndex(240), 3);
    EXPECT_EQ(columns.InsertionIndex(-5), 0);
    // Within 2 pixels of the right edge of A (ruler 99).
    for (int x : {97, 99, 101})
        EXPECT_EQ(columns.HitBorder(x), 0) << x;
    EXPECT_EQ(columns.HitBorder(96), -1);
    EXPECT_TRUE(columns.IsResizePosition(98));
    // The edge after the last column is not a border to drag.
    EXPECT_EQ(columns.HitBorder(229), 2);
    EXPECT_FALSE(columns.IsResizePosition(229));
    EXPECT_FALSE(columns.IsResizePosition(50));
}

TEST_F(RulerModelTest, ContextMenusInsertSplitAndDelete)
{
    EXPECT_EQ(columns.ContextMenu(120),
              (std::vector<Model::MenuEntry>{{true, "Insertion Colonne B"}, {false, "Suppression Colonne B"}}));
    EXPECT_EQ(columns.GetMenuIndex(), 1);
    EXPECT_EQ(rows.ContextMenu(60),
              (std::vector<Model::MenuEntry>{{true, "Insertion Ligne 3"}, {false, "Suppression Ligne 3"}}));
    // Past the last column: one insertion, which appends.
    EXPECT_EQ(columns.ContextMenu(240), (std::vector<Model::MenuEntry>{{true, "Insertion Colonne D"}}));
    EXPECT_TRUE(columns.Insert());
    EXPECT_EQ(matrix->GetColumnCount(), 4u);
    // On B: the split halves B, the delete takes the named column.
    columns.ContextMenu(120);
    EXPECT_TRUE(columns.Insert());
    EXPECT_EQ(matrix->GetColumnCount(), 5u);
    columns.ContextMenu(0);
    EXPECT_TRUE(columns.Delete());
    EXPECT_EQ(matrix->GetColumnCount(), 4u);

    advTemplateMatrix* single = tpl.AddMatrix("1", "1", wxString(), "g");
    single->SetRect(wxRect(24, 24, 100, 40), true);
    Model one(Model::Axis::Columns);
    one.SetMatrix(single);
    EXPECT_EQ(one.ContextMenu(10), (std::vector<Model::MenuEntry>{{true, "Insertion Colonne A"}}));
}

TEST_F(RulerModelTest, ADragMovesTheBorderAndTheReleaseStoresTheSizes)
{
    columns.LeftDown(99);
    EXPECT_EQ(columns.GetDragIndex(), 0);
    EXPECT_TRUE(columns.DragTo(109));
    EXPECT_EQ(Widths(), (std::vector<int>{110, 40, 80}));
    // The border stops at the start of A and the end of B.
    EXPECT_FALSE(columns.DragTo(-24));
    EXPECT_FALSE(columns.DragTo(149));
    EXPECT_EQ(Widths(), (std::vector<int>{110, 40, 80}));
    EXPECT_TRUE(columns.LeftUp());
    EXPECT_EQ(columns.GetDragIndex(), -1);
    EXPECT_EQ(matrix->GetColumns()[0]->GetConstant(), 110);
    EXPECT_EQ(matrix->GetColumns()[1]->GetConstant(), 40);
    // A press away from any border drags nothing; the release still stores.
    columns.LeftDown(50);
    EXPECT_FALSE(columns.DragTo(60));
    EXPECT_TRUE(columns.LeftUp());
    // A matrix that went away counts as none.
    tpl.RemoveMatrices("g");
    EXPECT_EQ(columns.GetMatrix(), nullptr);
    EXPECT_FALSE(columns.LeftUp());
}
} // namespace
