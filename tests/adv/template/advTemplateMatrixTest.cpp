// The layout model: size texts, sharing of the free space, auto tracks,
// splitting, inserting and deleting tracks, cell references and their
// refusals, nested matrices.
#include <gtest/gtest.h>

#include "advTemplateConsole.h"
#include "templateTestSupport.h"
#include "testSupport.h"
#include "vpeEditorEngine.h"

namespace
{
// The sizes in pixels as the last layout left them, as against the stored constant and share of
// each track.
std::vector<int> Computed(advTemplateSizeArray& tracks)
{
    std::vector<int> sizes;
    for (advTemplateSize* track : tracks)
        sizes.push_back(track->GetComputed());
    return sizes;
}

std::vector<int> Proportions(advTemplateSizeArray& tracks)
{
    std::vector<int> sizes;
    for (advTemplateSize* track : tracks)
        sizes.push_back(track->GetProportion());
    return sizes;
}

// Indexes count from 0, rows before columns, and the end is inclusive: cell B3 is {2, 1, 2, 1}.
// The defaulted comparison needs C++20.
struct Span
{
    int rowStart, colStart, rowEnd, colEnd;
    bool operator==(const Span&) const = default;
};

Span SpanOf(const advTemplateCell* cell)
{
    return {cell->GetRowStart(), cell->GetColStart(), cell->GetRowEnd(), cell->GetColEnd()};
}

// googletest finds this operator through the namespace of Span and prints a failed comparison as
// "2,1..2,1" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << s.rowStart << "," << s.colStart << ".." << s.rowEnd << "," << s.colEnd;
}
} // namespace

TEST(AdvTemplateMatrixTest, SizeTexts)
{
    struct Case
    {
        const char* text;
        int constant, proportion;
        long asserts;
    };
    // A bare number is a share, "c" and "px" give a constant, "cm" counts 100 to the unit, and
    // "auto" is the constant -1. A "+" joins a constant and a share. "1.15cm" needs rounding: 1.15
    // * 100 is slightly below 115 in binary floating point, and cutting it off would give 114. In
    // "20c+wide" the valid half is kept and only the other asserts.
    const Case cases[] = {
        {"auto", -1, 0, 0},  {"1", 0, 1, 0},       {"20c+1", 20, 1, 0},  {"35px", 35, 0, 0},
        {"2cm", 200, 0, 0},  {"auto+2p", -1, 2, 0}, {"-5", 5, 0, 0},      {"5", 0, 5, 0},
        {"5c", 5, 0, 0},     {"5px", 5, 0, 0},     {"0.5cm", 50, 0, 0},  {"1.25cm", 125, 0, 0},
        {"1.15cm", 115, 0, 0}, {"", 0, 0, 0},      {"AUTO", -1, 0, 0},   {"wide", 0, 0, 1},
        {"20c+wide", 20, 0, 1}, {"c", 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        AssertCounter counter;
        // Preset to 7, a value that no case expects, so an output left unwritten is noticed.
        int constant = 7, proportion = 7;
        advTemplateConsole::ParseSize(c.text, constant, proportion);
        EXPECT_EQ(constant, c.constant) << c.text;
        EXPECT_EQ(proportion, c.proportion) << c.text;
        EXPECT_EQ(counter.Count(), c.asserts) << c.text;
    }
}

TEST(AdvTemplateMatrixTest, FreeSpaceIsSharedByProportion)
{
    FakeWindows windows;
    advTemplateConsole tpl;
    struct Case
    {
        const char* columns;
        std::vector<int> computed;
        int contentWidth;
    };
    // In "10c+1,30c" the constants take 40 of the 100, and the only share gets the other 60 on top
    // of its 10. With "1,1,1" each column gets 33 and the pixel left over is given to none. The
    // content size is one less than the sum of the tracks: 33 * 3 - 1 = 98.
    const Case cases[] = {
        {"1,2,1", {25, 50, 25}, 99},
        {"1,1,1", {33, 33, 33}, 98},
        {"60c,1,60c", {60, 0, 60}, 119}, // constants beyond the width: no free space
        {"10c+1,30c", {70, 30}, 99},
    };
    for (const Case& c : cases)
    {
        advTemplateMatrix* m = tpl.AddMatrix("1", c.columns, wxString(), "g");
        m->SetRect(wxRect(0, 0, 100, 40), false);
        EXPECT_EQ(Computed(m->GetColumns()), c.computed) << c.columns;
        EXPECT_EQ(m->GetContentSize(), wxSize(c.contentWidth, 39)) << c.columns;
        // Removes the matrix before the next case, so that the group "g" holds one matrix at a
        // time.
        tpl.RemoveMatrices("g");
    }

    // Cells receive the rectangles of their tracks, less their paddings.
    advTemplateMatrix* m = tpl.AddMatrix("10c,1", "1,2,1", wxString(), "g");
    FakeWindow a, b;
    m->AddCellText(&a, "B2");
    advTemplateCell* spanning = m->AddCellText(&b, "A1..B2");
    spanning->GetPaddingLeft().SetConstant(3);
    spanning->GetPaddingBottom().SetConstant(2);
    // Columns of 25, 50 and 25 start at x = 10, rows of 10 and 40 at y = 20. B2 is therefore at
    // 35, 30 with 50 x 40. A1..B2 covers 75 x 50, and its paddings take 3 from the left and 2 from
    // the bottom, leaving 72 x 48 at x = 13.
    m->SetRect(wxRect(10, 20, 100, 50), false);
    EXPECT_EQ(a.rect, wxRect(35, 30, 50, 40));
    EXPECT_EQ(b.rect, wxRect(13, 20, 72, 48));
    // Left and right are both inclusive: column 1 begins at 10 + 25 = 35 and its last pixel is 35
    // + 50 - 1 = 84. Likewise the first row ends at 20 + 10 - 1 = 29.
    EXPECT_EQ(m->ColumnLeft(1), 35);
    EXPECT_EQ(m->ColumnRight(1), 84);
    EXPECT_EQ(m->RowBottom(0), 29);
}

TEST(AdvTemplateMatrixTest, UnchangedRectangleLaysNothingOut)
{
    FakeWindows windows;
    advTemplateConsole tpl;
    advTemplateMatrix* m = tpl.AddMatrix("1", "1", wxString(), "g");
    FakeWindow w;
    m->AddCellText(&w, "A1");
    m->SetRect(wxRect(0, 0, 50, 50), false);
    // Emptied by hand, so that any layout shows as a rectangle written again. The last argument of
    // SetRect forces a layout even when the rectangle is the same.
    w.rect = wxRect();
    m->SetRect(wxRect(0, 0, 50, 50), false);
    EXPECT_EQ(w.rect, wxRect());
    m->SetRect(wxRect(0, 0, 50, 50), true);
    EXPECT_EQ(w.rect, wxRect(0, 0, 50, 50));
}

TEST(AdvTemplateMatrixTest, AutoTrackIsMeasuredOnce)
{
    FakeWindows windows;
    advTemplateConsole tpl;
    advTemplateMatrix* m = tpl.AddMatrix("1", "auto,1", wxString(), "main");
    // The size given is the best size this window reports, and bestAsked counts how often it is
    // asked for.
    FakeWindow w(wxSize(80, 20));
    FakeWindow spanning(wxSize(500, 20));
    advTemplateCell* cell = m->AddCellText(&w, "A1");
    cell->GetPaddingLeft().SetConstant(2);
    cell->GetPaddingRight().SetConstant(3);
    m->AddCellText(&spanning, "A1..B1"); // spans two columns: not measured
    tpl.FitInside(wxRect(0, 0, 200, 30), "main", false);
    // 80 wide plus the paddings 2 and 3. The measured width replaces the -1 of "auto" as the
    // constant, so the track is an ordinary fixed one from then on.
    EXPECT_EQ(m->GetColumns()[0]->GetConstant(), 85);
    EXPECT_EQ(m->GetColumns()[0]->GetComputed(), 85);
    EXPECT_EQ(w.rect, wxRect(2, 0, 80, 30));
    // A wider rectangle goes to the share column only: the auto column keeps 85 and the window is
    // not asked for its size again.
    tpl.FitInside(wxRect(0, 0, 300, 30), "main", false);
    EXPECT_EQ(m->GetColumns()[0]->GetConstant(), 85);
    EXPECT_EQ(w.bestAsked, 1);
    EXPECT_EQ(spanning.bestAsked, 0);
}

TEST(AdvTemplateMatrixTest, SplittingATrackKeepsTheOtherShares)
{
    advTemplateConsole tpl;
    advTemplateMatrix* m = tpl.AddMatrix("1", "1,2,1", wxString(), "g");
    FakeWindow first, split, after;
    advTemplateCell* a = m->AddCellText(&first, "A1");
    advTemplateCell* b = m->AddCellText(&split, "B1");
    advTemplateCell* c = m->AddCellText(&after, "C1");
    // Two times -1 asks for a split. The shares 1,2,1 are doubled to 2,4,2 so that the 4 divides
    // into 2 and 2; the outer columns keep 2 of 8, the same quarter as before, in whole numbers.
    m->InsertColumn(1, -1, -1);
    EXPECT_EQ(Proportions(m->GetColumns()), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(SpanOf(a), (Span{0, 0, 0, 0}));
    EXPECT_EQ(SpanOf(b), (Span{0, 1, 0, 1})); // stays on the first half
    EXPECT_EQ(SpanOf(c), (Span{0, 3, 0, 3})); // moves with its column

    // Outside the tracks a split request appends (0, 1).
    m->InsertColumn(4, -1, -1);
    EXPECT_EQ(m->GetColumns()[4]->GetProportion(), 1);
}

TEST(AdvTemplateMatrixTest, InsertingMovesTheCellsAfterThePoint)
{
    advTemplateConsole tpl;
    advTemplateMatrix* m = tpl.AddMatrix("1,1", "1,1,1", wxString(), "g");
    FakeWindow w1, w2, w3;
    advTemplateCell* before = m->AddCellText(&w1, "A1");
    advTemplateCell* across = m->AddCellText(&w2, "A2..B2");
    advTemplateCell* after = m->AddCellText(&w3, "B1..C1");
    // The new column 1 falls between A and B. The cell that ends before it stays, the cell that
    // spans both sides grows from 0..1 to 0..2, and the cell that starts at B moves from 1..2 to
    // 2..3.
    m->InsertColumn(1, 10, 0);
    EXPECT_EQ(m->GetColumns()[1]->GetConstant(), 10);
    EXPECT_EQ(SpanOf(before), (Span{0, 0, 0, 0}));
    EXPECT_EQ(SpanOf(across), (Span{1, 0, 1, 2}));
    EXPECT_EQ(SpanOf(after), (Span{0, 2, 0, 3}));
    m->InsertRow(0, 0, 1);
    EXPECT_EQ(SpanOf(before), (Span{1, 0, 1, 0}));

    AssertCounter counter;
    // The column is still inserted, with the share set to 0: the column that stood at index 2
    // before had a share of 1.
    m->InsertColumn(2, 5, -3); // a negative share is refused
    EXPECT_EQ(m->GetColumns()[2]->GetProportion(), 0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST(AdvTemplateMatrixTest, DeletingKeepsEveryCellInsideTheMatrix)
{
    advTemplateConsole tpl;
    advTemplateMatrix* single = tpl.AddMatrix("1", "1", wxString(), "g");
    // The last remaining track cannot be deleted, since its cells would have nowhere to go.
    single->DeleteColumn(0);
    EXPECT_EQ(single->GetColumnCount(), 1u);

    advTemplateMatrix* m = tpl.AddMatrix("1", "1,1,1", wxString(), "g");
    FakeWindow w1, w2, w3;
    advTemplateCell* span = m->AddCellText(&w1, "A1..C1");
    advTemplateCell* last = m->AddCellText(&w2, "C1");
    advTemplateCell* middle = m->AddCellText(&w3, "B1");
    // The spanning cell shrinks from 0..2 to 0..1, and the cell that sat in the deleted column is
    // moved to column 1, not dropped.
    m->DeleteColumn(2);
    EXPECT_EQ(SpanOf(span), (Span{0, 0, 0, 1}));
    EXPECT_EQ(SpanOf(last), (Span{0, 1, 0, 1})); // clamped onto the new last column
    // "middle" was in column 1 of the two that are left, so it moves down to 0.
    m->DeleteColumn(0);
    EXPECT_EQ(SpanOf(middle), (Span{0, 0, 0, 0}));
    EXPECT_EQ(m->GetColumnCount(), 1u);
}

TEST(AdvTemplateMatrixTest, CellReferences)
{
    advTemplateConsole tpl;
    // Four rows and 30 columns, so the valid references run from A1 to AD4.
    advTemplateMatrix* m = tpl.AddMatrix(4, 30, wxString(), "g");
    FakeWindow w;
    struct Case
    {
        const char* reference;
        bool placed;
        Span span;
        long asserts;
    };
    // Letters give the column in either case and the number gives the row from 1; after Z comes
    // AA, index 26. A start outside the matrix is refused, while an end outside is pulled back to
    // the last track, so row 9 becomes index 3, and both assert. "11" has no letters, "A0" names
    // no row and "A1.." lacks its end.
    const Case cases[] = {
        {"B3", true, {2, 1, 2, 1}, 0},
        {"B3..B3", true, {2, 1, 2, 1}, 0},
        {"b3", true, {2, 1, 2, 1}, 0},
        {"AA1", true, {0, 26, 0, 26}, 0},
        {"a1..c2", true, {0, 0, 1, 2}, 0},
        {"A1..C9", true, {0, 0, 3, 2}, 1}, // the end is clamped
        {"B5", false, {}, 1},              // no such cell
        {"AE1", false, {}, 1},             // column 30 of 30
        {"11", false, {}, 1},
        {"A0", false, {}, 1},
        {"A1..", false, {}, 1},
        {"\xC3\xA9" "1", false, {}, 1},
    };
    for (const Case& c : cases)
    {
        AssertCounter counter;
        advTemplateCell* cell = m->AddCellText(&w, wxString::FromUTF8(c.reference));
        EXPECT_EQ(cell != nullptr, c.placed) << c.reference;
        // A refused reference gives null, so the span is compared only when there is a cell; the
        // empty spans in the table are not read.
        if (cell && c.placed)
        {
            EXPECT_EQ(SpanOf(cell), c.span) << c.reference;
        }
        EXPECT_EQ(counter.Count(), c.asserts) << c.reference;
    }

    // By numbers: a start outside becomes 0, an end outside the last track.
    AssertCounter counter;
    // Three numbers lie outside, yet two asserts are expected: the end row of -1 comes out as 0,
    // the same as the start, and not as the last row, 3. The start row 9 becomes 0 and the end
    // column 40 becomes 29.
    EXPECT_EQ(SpanOf(m->AddCellAt(&w, 9, 1, -1, 40, 0)), (Span{0, 1, 0, 29}));
    EXPECT_EQ(counter.Count(), 2);
    // With no tracks at all there is nothing to move the numbers onto, so no cell is made.
    advTemplateMatrix* empty = tpl.AddMatrix(0, 0, wxString(), "g");
    EXPECT_EQ(empty->AddCellAt(&w, 0, 0, 0, 0, 0), nullptr);

    // Through the template: the group's first matrix, or a named one.
    tpl.AddMatrix(2, 2, "side", "h");
    // The text before the colon names the matrix. Without it the first matrix of the group is
    // taken, which is m even though "g" also holds the empty one.
    EXPECT_EQ(tpl.AddCell(&w, "side:B2", wxString(), "h", nullptr)->GetMatrix()->GetName(), "side");
    EXPECT_EQ(tpl.AddCell(&w, "A1", wxString(), "g", nullptr)->GetMatrix(), m);
    AssertCounter missing;
    // An unknown matrix name and a group without matrices are each refused with one assert.
    EXPECT_EQ(tpl.AddCell(&w, "nowhere:A1", wxString(), "g", nullptr), nullptr);
    EXPECT_EQ(tpl.AddCell(&w, "A1", wxString(), "nogroup", nullptr), nullptr);
    EXPECT_EQ(missing.Count(), 2);
}

TEST(AdvTemplateMatrixTest, NestedMatricesOnAPage)
{
    vpeEditorEngine engine;
    advTemplateConsole tpl(&engine);
    // The auto tracks of the parent have to measure another matrix here, not a window.
    advTemplateMatrix* parent = tpl.AddMatrix("auto", "auto,1", wxString(), "body");
    advTemplateMatrix* child = tpl.AddMatrix("12c", "10c,20c", "inner", "body");
    ASSERT_NE(parent->AddCellText(child, "A1"), nullptr);
    EXPECT_EQ(child->GetParentCell(), parent->GetCells()[0]);
    tpl.FitInside(wxRect(0, 0, 1000, 500), "body", false);
    EXPECT_EQ(parent->GetColumns()[0]->GetConstant(), 29); // the content: one less than 30
    EXPECT_EQ(parent->GetRows()[0]->GetConstant(), 11);
    // The child is 12 high and 10 + 20 wide by its constants, but measures one less each way, and
    // gets just that as its rectangle.
    EXPECT_EQ(child->GetRect(), wxRect(0, 0, 29, 11));
    // The larger value of the group in each direction: the parent is 1000 - 1 wide but only 11 - 1
    // high, while the child's 12c row gives 12 - 1 = 11.
    EXPECT_EQ(tpl.GetSizeComputeMax("body"), wxSize(999, 11));

    advTemplateMatrix* hidden = tpl.AddMatrix("12c", "10c", "hidden", "other");
    advTemplateMatrix* holder = tpl.AddMatrix("auto", "auto", wxString(), "other");
    holder->AddCellText(hidden, "A1");
    // Switched off for fitting, the matrix measures as nothing, so the auto tracks that hold it
    // become 0 instead of 9 and 11.
    hidden->SetFitInside(false);
    tpl.FitInside(wxRect(0, 0, 1000, 500), "other", false);
    EXPECT_EQ(holder->GetColumns()[0]->GetConstant(), 0);
    EXPECT_EQ(holder->GetRows()[0]->GetConstant(), 0);

    // A matrix never goes inside itself; moving it takes it out of its old cell.
    AssertCounter counter;
    // The parent already holds the child, so this would close a circle that a layout could never
    // leave.
    EXPECT_EQ(child->AddCellText(parent, "A1"), nullptr);
    EXPECT_EQ(counter.Count(), 1);
    holder->AddCellText(child, "A1");
    EXPECT_TRUE(parent->GetCells().empty());

    // Removing a group's matrices takes the nested one out of its holder.
    tpl.RemoveMatrices("body");
    EXPECT_EQ(holder->GetCells().size(), 1u);
    EXPECT_EQ(holder->GetCells()[0]->GetObject(), hidden);
}

TEST(AdvTemplateMatrixTest, DestroyedWindowsLeaveTheirCells)
{
    FakeWindows windows;
    advTemplateConsole tpl;
    advTemplateMatrix* m = tpl.AddMatrix("1", "1", wxString(), "g");
    // The second argument is the window id, by which GetWindowById finds it once it is in the
    // template.
    auto* w = new FakeWindow(wxSize(5, 5), 42);
    advTemplateCell* cell = m->AddCellText(w, "A1");
    ASSERT_TRUE(tpl.SetObjectName(w, "name"));
    EXPECT_EQ(tpl.GetWindowById(42), w);
    delete w;
    // The cell itself stays in the matrix with a null object, so code that walks the cells has to
    // expect null.
    EXPECT_EQ(cell->GetObject(), nullptr);
    EXPECT_FALSE(tpl.HasObjectName("name"));
    m->SetRect(wxRect(0, 0, 10, 10), true); // lays out nothing, reads nothing freed

    auto* parent = new FakeWindow;
    auto* moved = new FakeWindow;
    advTemplateMatrix* outer = tpl.AddMatrix("1", "1,1", wxString(), "r");
    advTemplateMatrix* inner = tpl.AddMatrix("1", "1", wxString(), "r");
    outer->AddCellText(moved, "A1");
    outer->AddCellText(inner, "B1");
    inner->AddCellText(new FakeWindow, "A1");
    // Counts the window placed directly in "outer" and the one inside the nested matrix.
    EXPECT_EQ(outer->Reparent(parent), 2);
    EXPECT_EQ(moved->parent, parent);
    // The test kept no pointer to this window, so it is reached through its cell. The matrices do
    // not own their windows; each one is deleted here, before the parent.
    delete inner->GetCells()[0]->GetObject();
    delete moved;
    delete parent;
}

TEST(AdvTemplateMatrixTest, DraggedBordersBecomeStoredSizes)
{
    advTemplateConsole tpl;
    advTemplateMatrix* m = tpl.AddMatrix("1", "1,20c", wxString(), "g");
    // The layout has to come first, as the border moves the computed sizes, here 80 and 20.
    m->SetRect(wxRect(0, 0, 100, 10), false);
    // What the left column loses the right one gains, so the total stays 100.
    m->MoveColumnBorder(0, -10);
    EXPECT_EQ(Computed(m->GetColumns()), (std::vector<int>{70, 30}));
    // Writes the computed sizes back in the kind each track had: the share column stores its 70
    // pixels as a share, the fixed column stores 30 as a constant and stays without a share.
    m->FreezeSizes();
    EXPECT_EQ(m->GetColumns()[0]->GetProportion(), 70);
    EXPECT_EQ(m->GetColumns()[1]->GetConstant(), 30);
    EXPECT_EQ(m->GetColumns()[1]->GetProportion(), 0);
}
