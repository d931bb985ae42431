// The page editor's rules without a window: objects found at a point and by
// group on the previewed page, the focus a selection change leaves, what a
// press selects, the handle under the pointer, moving the selection,
// resizing by each handle with crossed sides, and alignment on the focus.
#include <vector>

#include <gtest/gtest.h>

#include "vpeContainer.h"
#include "vpeEditTool.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
class VpeEditToolTest : public ::testing::Test
{
protected:
    // A plain rectangle object (outlined: style bit 0x01) on page 1.
    vpeObject* AddRect(const wxRect& rect, int page = 1)
    {
        auto* object = new vpeObject();
        object->SetRect(rect);
        object->SetStyle(0x09);
        engine.GetContainer()->AddObject(object, page);
        return object;
    }
    vpeObject* Focus() const { return engine.GetCurrentObject(); }
    int Selected() { return engine.GetContainer()->GetSelectedCount(); }
    bool IsSelected(const vpeObject* object) { return engine.GetContainer()->IsSelected(object); }

    // A window canvas at the reference zoom: document units are pixels.
    vpeEditorEngine engine{1, 0};
    vpeEditTool tool{engine};
};
} // namespace

TEST_F(VpeEditToolTest, ObjectsAtAPointAndOfAGroup)
{
    vpeObject* a = AddRect(wxRect(10, 10, 40, 40));
    vpeObject* b = AddRect(wxRect(60, 10, 40, 40));
    vpeObject* c = AddRect(wxRect(30, 30, 40, 40));
    c->SetGroupId(7);
    b->SetGroupId(7);
    AddRect(wxRect(0, 0, 500, 500), 2); // another page: never found
    EXPECT_EQ(tool.FindObjectAt(wxPoint(40, 40), 0, 0, nullptr), a);
    EXPECT_EQ(tool.FindObjectAt(wxPoint(40, 40), 0, 0, a), c);
    EXPECT_EQ(tool.FindObjectAt(wxPoint(40, 40), 0, 0x100, nullptr), nullptr);
    EXPECT_EQ(tool.FindObjectAt(wxPoint(200, 200), 0, 0, nullptr), nullptr);
    EXPECT_EQ(tool.FindGroupObjectAt(wxPoint(40, 40), 7), c);
    EXPECT_EQ(tool.FindGroupObjectAt(wxPoint(20, 20), 7), nullptr);
    std::vector<vpeObject*> found;
    EXPECT_EQ(tool.CollectObjects(found, [](const vpeObject* o) { return o->GetGroupId() == 7; }), 2);
    EXPECT_EQ(found, (std::vector<vpeObject*>{b, c}));
}

// The focus follows the selected object; unselecting another one while
// keeping the rest leaves it; a press without control keeps the others only
// on a selected object; control toggles; a press on nothing unselects all,
// with control nothing.
TEST_F(VpeEditToolTest, PressesSelectAndTheFocusFollows)
{
    vpeObject* a = AddRect(wxRect(10, 10, 40, 40));
    vpeObject* b = AddRect(wxRect(60, 10, 40, 40));
    vpeObject* c = AddRect(wxRect(120, 100, 60, 40));
    EXPECT_FALSE(tool.Select(nullptr, true, true));
    EXPECT_TRUE(tool.Select(a, true, true));
    EXPECT_TRUE(tool.Select(b, true, true));
    EXPECT_EQ(Focus(), b);
    EXPECT_EQ(Selected(), 2);

    struct Case
    {
        const char* what;
        vpeObject* candidate;
        bool control;
        vpeEditTool::Press::Kind kind;
        bool select, keepOthers;
    };
    const Case cases[] = {
        {"unselected: the only one", c, false, vpeEditTool::Press::kSelect, true, false},
        {"selected: keeps the others", a, false, vpeEditTool::Press::kSelect, true, true},
        {"control on selected: out alone", a, true, vpeEditTool::Press::kSelect, false, true},
        {"control on unselected: added", c, true, vpeEditTool::Press::kSelect, true, true},
        {"nothing: all out", nullptr, false, vpeEditTool::Press::kUnselectAll, false, false},
        {"control on nothing: nothing", nullptr, true, vpeEditTool::Press::kNothing, false, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const vpeEditTool::Press press = tool.PressOn(k.candidate, k.control);
        EXPECT_EQ(press.kind, k.kind);
        EXPECT_EQ(press.object, k.kind == vpeEditTool::Press::kSelect ? k.candidate : nullptr);
        EXPECT_EQ(press.select, k.select);
        EXPECT_EQ(press.keepOthers, k.keepOthers);
    }

    // Unselecting a non-focused object, keeping the others: the focus stays.
    EXPECT_FALSE(tool.Select(a, false, true));
    EXPECT_FALSE(IsSelected(a));
    EXPECT_EQ(Focus(), b);
    // Unselecting the focused one: no focus.
    EXPECT_TRUE(tool.Select(b, false, true));
    EXPECT_EQ(Focus(), nullptr);
    // Selecting alone drops the others.
    tool.Select(a, true, true);
    EXPECT_TRUE(tool.Select(c, true, false));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Focus(), c);
}

TEST_F(VpeEditToolTest, TheBodyMovesTheSelectionAndHandlesResizeTheFocus)
{
    vpeObject* a = AddRect(wxRect(10, 10, 40, 40));
    vpeObject* b = AddRect(wxRect(60, 10, 40, 40));
    vpeObject* c = AddRect(wxRect(120, 100, 60, 40));
    // Without a focus: no drag; the hovered object is the outlined one under
    // the point.
    EXPECT_FALSE(tool.Hover(wxPoint(20, 20), wxPoint(20, 20)));
    EXPECT_EQ(engine.GetHoveredObjectId(), a->GetId());
    EXPECT_FALSE(tool.Drag(wxPoint(30, 30)));
    EXPECT_EQ(a->GetRect(), wxRect(10, 10, 40, 40));

    tool.Select(a, true, false);
    tool.Select(c, true, true);
    // The body of the focus moves the whole selection, and the anchor follows.
    EXPECT_TRUE(tool.Hover(wxPoint(150, 120), wxPoint(150, 120)));
    EXPECT_EQ(tool.GetActiveHandle(), 0);
    tool.SetAnchor(wxPoint(150, 120));
    EXPECT_TRUE(tool.Drag(wxPoint(180, 100)));
    EXPECT_EQ(c->GetRect(), wxRect(150, 80, 60, 40));
    EXPECT_EQ(a->GetRect(), wxRect(40, -10, 40, 40));
    EXPECT_EQ(b->GetRect(), wxRect(60, 10, 40, 40));
    EXPECT_EQ(tool.GetAnchor(), wxPoint(180, 100));
    EXPECT_TRUE(tool.Drag(wxPoint(181, 100)));
    EXPECT_EQ(c->GetRect(), wxRect(151, 80, 60, 40));
    tool.Drag(wxPoint(180, 100));

    // The right handle: w = point - x + 1.
    tool.Hover(wxPoint(209, 100), wxPoint(209, 100));
    EXPECT_EQ(tool.GetActiveHandle(), 2);
    tool.Drag(wxPoint(500, 100));
    EXPECT_EQ(c->GetRect(), wxRect(150, 80, 500 - 150 + 1, 40));
    // The top-left corner moves the top and left sides.
    tool.Hover(wxPoint(151, 81), wxPoint(151, 81));
    EXPECT_EQ(tool.GetActiveHandle(), 9);
    tool.Drag(wxPoint(160, 90));
    EXPECT_EQ(c->GetRect(), wxRect(160, 90, 351 - 10, 30));
    // The right side dragged past the left one swaps with it and the drag
    // goes on with the left side, never below one unit.
    tool.Hover(wxPoint(500, 105), wxPoint(500, 105));
    EXPECT_EQ(tool.GetActiveHandle(), 2);
    tool.Drag(wxPoint(100, 105));
    EXPECT_EQ(c->GetRect(), wxRect(100, 90, 61, 30));
    EXPECT_EQ(tool.GetActiveHandle(), 8);
    tool.Drag(wxPoint(120, 105));
    EXPECT_EQ(c->GetRect(), wxRect(120, 90, 41, 30));
    tool.Drag(wxPoint(160, 105));
    EXPECT_EQ(c->GetRect(), wxRect(160, 90, 1, 30));
    // The bottom side dragged above the top one.
    tool.Hover(wxPoint(160, 119), wxPoint(160, 119));
    EXPECT_EQ(tool.GetActiveHandle() & 4, 4);
    tool.Drag(wxPoint(160, 50));
    EXPECT_EQ(c->GetRect().y, 50);
    EXPECT_EQ(c->GetRect().height, 41);
    EXPECT_EQ(tool.GetActiveHandle() & 1, 1);
    // Outside the focus no handle is active and a drag changes nothing.
    tool.Hover(wxPoint(400, 400), wxPoint(400, 400));
    EXPECT_EQ(tool.GetActiveHandle(), -1);
    const wxRect before = c->GetRect();
    EXPECT_TRUE(tool.Drag(wxPoint(300, 300)));
    EXPECT_EQ(c->GetRect(), before);
}

// Each side of a resize: the point may land before, on or after the fixed
// side; the length is never below one.
TEST(VpeEditToolAxis, ResizeAxisNeverGoesEmpty)
{
    struct Case
    {
        int start, length, point;
        bool nearSide;
        int newStart, newLength;
        bool crossed;
    };
    const Case cases[] = {
        {10, 20, 5, true, 5, 25, false},  // top dragged up
        {10, 20, 29, true, 29, 1, false}, // top dragged onto the bottom
        {10, 20, 40, true, 29, 12, true}, // top dragged past the bottom
        {10, 20, 50, false, 10, 41, false},
        {10, 20, 10, false, 10, 1, false},
        {10, 20, 0, false, 0, 11, true}, // bottom dragged past the top
    };
    for (const Case& c : cases)
    {
        int start = c.start, length = c.length;
        EXPECT_EQ(vpeEditTool::ResizeAxis(start, length, c.point, c.nearSide), c.crossed) << c.point;
        EXPECT_EQ(start, c.newStart) << c.point;
        EXPECT_EQ(length, c.newLength) << c.point;
    }
}

TEST_F(VpeEditToolTest, TheSelectionAlignsOnTheFocus)
{
    vpeObject* a = AddRect(wxRect(10, 10, 40, 40));
    vpeObject* b = AddRect(wxRect(60, 30, 20, 10));
    vpeObject* c = AddRect(wxRect(120, 100, 60, 40));
    // One object selected: nothing to align.
    tool.Select(c, true, false);
    EXPECT_FALSE(tool.Align(8));
    tool.Select(a, true, true);
    tool.Select(b, true, true);
    tool.Select(c, true, true); // c focused again
    struct Case
    {
        int side;
        wxRect a, b;
    };
    const Case cases[] = {
        {8, wxRect(120, 10, 40, 40), wxRect(120, 30, 20, 10)},
        {2, wxRect(140, 10, 40, 40), wxRect(160, 30, 20, 10)},
        {1, wxRect(140, 100, 40, 40), wxRect(160, 100, 20, 10)},
        {4, wxRect(140, 100, 40, 40), wxRect(160, 130, 20, 10)},
    };
    for (const Case& k : cases)
    {
        EXPECT_TRUE(tool.Align(k.side));
        EXPECT_EQ(a->GetRect(), k.a) << k.side;
        EXPECT_EQ(b->GetRect(), k.b) << k.side;
        EXPECT_EQ(c->GetRect(), wxRect(120, 100, 60, 40));
    }
    // Without a focus nothing moves.
    tool.Select(c, false, true);
    EXPECT_FALSE(tool.Align(8));
}
