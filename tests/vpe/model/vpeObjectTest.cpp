// Page objects without drawing: shared pen records, the selection, the
// document's font and picture caches.
#include <gtest/gtest.h>

#include <memory>

#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

// Pens are compared by address: equal values must mean one record in the document, and a setter
// must move its object to another record instead of changing the shared one.
TEST(VpeObjectTest, PenSettersShareTheDocumentsRecords)
{
    vpeContainer document;
    vpeContext context;
    context.SetType(vpeOBJECT_FRAME).SetPenSize(4).SetBorder(15);
    auto* a = static_cast<vpeObjectFrame*>(document.CreateObject(context));
    auto* b = static_cast<vpeObjectFrame*>(document.CreateObject(context));
    EXPECT_EQ(a->GetPen(), b->GetPen());
    // Had the shared record been changed in place, b would turn red too.
    a->SetPenColor(*wxRED);
    EXPECT_NE(a->GetPen(), b->GetPen());
    EXPECT_EQ(a->GetPenColor(), *wxRED);
    EXPECT_EQ(b->GetPenColor(), *wxBLACK);
    // The document finds the red record already made for a, so both share one again.
    b->SetPenColor(*wxRED);
    EXPECT_EQ(a->GetPen(), b->GetPen());
    a->SetPenSize(8);
    a->SetPenBorder(4);
    a->SetPenStyle(101);
    EXPECT_EQ(a->GetPenSize(), 8);
    EXPECT_EQ(a->GetPenBorder(), 4);
    EXPECT_EQ(a->GetPenStyle(), 101);
    EXPECT_EQ(a->GetBorderExtent(), wxSize(0, 4));

    // A frame without a pen keeps the defaults whatever is set.
    vpeObjectFrame bare(&document);
    bare.SetPenColor(*wxRED);
    bare.SetPenSize(5);
    EXPECT_EQ(bare.GetPen(), nullptr);
    EXPECT_EQ(bare.GetPenColor(), *wxBLACK);
    EXPECT_EQ(bare.GetPenSize(), 0);
    EXPECT_EQ(bare.GetPenStyle(), 100);
    EXPECT_EQ(bare.GetBackgroundMode(), 'T');
    EXPECT_EQ(bare.GetAlign(), 0x800);
}

TEST(VpeObjectTest, SelectionKeepsItsOrder)
{
    vpeContainer document;
    vpeContext context;
    vpeObject* objects[3];
    for (auto*& object : objects)
        object = document.CreateObject(context.SetType(vpeOBJECT_FRAME));
    // The second argument selects or deselects, the third keeps the rest of the selection. With
    // false the object replaces what was selected.
    document.SelectObject(objects[2], true, false);
    document.SelectObject(objects[0], true, true);
    // Selecting an object twice does not list it twice; the count stays 2. The order is that of
    // selection, so objects[2] comes before objects[0].
    document.SelectObject(objects[0], true, true);
    ASSERT_EQ(document.GetSelectedCount(), 2);
    EXPECT_EQ(document.GetSelectedObject(0), objects[2]);
    EXPECT_EQ(document.GetSelectedObject(1), objects[0]);
    EXPECT_TRUE(objects[0]->IsSelected());
    EXPECT_FALSE(objects[1]->IsSelected());
    document.SelectObject(objects[2], false, true);
    EXPECT_EQ(document.GetSelectedCount(), 1);
    // Without the keep argument objects[0] drops out and objects[1] becomes the first entry.
    document.SelectObject(objects[1], true, false);
    EXPECT_EQ(document.GetSelectedObject(0), objects[1]);
    AssertCounter counter;
    // An index past the end asserts and answers null.
    EXPECT_EQ(document.GetSelectedObject(1), nullptr);
    EXPECT_EQ(counter.Count(), 1);
    // A null object with both arguments false is the way to clear the selection.
    document.SelectObject(nullptr, false, false);
    EXPECT_EQ(document.GetSelectedCount(), 0);
    document.SelectObject(objects[1], true, false);
    // Reset must empty the selection as well, since it would otherwise point to objects the
    // document no longer has.
    document.Reset();
    EXPECT_EQ(document.GetSelectedCount(), 0);
}

TEST(VpeObjectTest, FontsAndPicturesAreShared)
{
    vpeContainer document;
    vpeFont record;
    record.face = "Arial";
    record.size = 11;
    // An equal record must give the same wxFont address, and a changed weight a different one. 92
    // is the bold weight.
    const wxFont* first = document.GetFont(record);
    EXPECT_EQ(document.GetFont(record), first);
    EXPECT_EQ(first->GetPointSize(), 11);
    record.weight = 92;
    EXPECT_NE(document.GetFont(record), first);
    EXPECT_EQ(document.GetFont(record)->GetWeight(), wxFONTWEIGHT_BOLD);

    vpeContext context;
    context.SetTextObject("x").SetFontName("Arial").SetFontSize(11).SetFontColor(vpeColor(1, 2, 3));
    auto* text = static_cast<vpeObjectText*>(document.CreateObject(context));
    // The text has a colour that the record lacks and still gets the same font: the colour is not
    // part of what tells fonts apart.
    EXPECT_EQ(text->GetFont(), first);
    EXPECT_EQ(text->GetFontColor(), wxColour(1, 2, 3));
    text->SetFontWeight(92);
    // The record had its weight set to 92 above, so both lead to the same bold font.
    EXPECT_EQ(text->GetFont(), document.GetFont(record));
    // Without a document there is no cache to take a font from, so the setter leaves it null.
    vpeObjectText detached;
    detached.SetFontWeight(92);
    EXPECT_EQ(detached.GetFont(), nullptr);

    TempFolder folder;
    // An empty name and a missing file both give null without a picture being made.
    EXPECT_EQ(document.GetImage("", wxBITMAP_TYPE_ANY), nullptr);
    EXPECT_EQ(document.GetImage(folder.path + "/none.png", wxBITMAP_TYPE_ANY), nullptr);
    EXPECT_EQ(document.GetImageName(nullptr), wxString());
}

TEST(VpeObjectTest, ClonesAreDetachedCopiesOfEveryKind)
{
    vpeContainer document;
    wxXmlNode* node = reinterpret_cast<wxXmlNode*>(&document); // compared, never read
    vpeContext context;
    // 0x1B is 0x10 + 0x08 + 0x02 + 0x01: the flags 02 and 10 are set and 04 is not, as checked on
    // the clones below.
    context.SetRect(1, 2, 30, 40).SetParentId(3).SetGroupId(4).SetObjStyle(0x1B).SetNode(node);
    context.SetBackgroundMode('S').SetBackgroundColorStart(vpeColor(1, 2, 3)).SetPenSize(6).SetBorder(5);
    context.SetSpacingLeft(7).SetAlign(0x100 | 0x400).SetText("texte").SetFontName("Arial").SetFontSize(14);
    context.SetFontAdjust(7).SetFontColor(vpeColor(9, 8, 7)).SetImageAdjust(2).SetImageType(15);
    // The fraction is chosen on purpose: the angle comes back as 45.0, cut and not rounded.
    context.GetFont().orientation = 45.9;
    // The order gives the ids: the text gets 1 and the picture 2, which the checks after the loop
    // rely on.
    const int types[] = {vpeOBJECT_FRAME, vpeOBJECT_TEXT, vpeOBJECT_IMAGE, vpeOBJECT_LINE, vpeOBJECT_QRCODE,
                         vpeOBJECT_CHART};
    for (int type : types)
    {
        vpeObject* source = document.CreateObject(context.SetType(type));
        // The clone is not in the document, hence the id -1 and the unique_ptr that must free it.
        // It still knows the document, which its container getter shows.
        std::unique_ptr<vpeObject> clone(source->Clone());
        EXPECT_EQ(clone->GetType(), type);
        EXPECT_EQ(clone->GetId(), -1);
        EXPECT_EQ(clone->GetContainer(), &document);
        EXPECT_EQ(clone->GetNode(), node);
        EXPECT_EQ(clone->GetRect(), wxRect(1, 2, 30, 40));
        EXPECT_EQ(clone->GetStyle(), 0x1B);
        EXPECT_TRUE(clone->HasFlag02());
        EXPECT_FALSE(clone->HasFlag04());
        EXPECT_TRUE(clone->HasFlag10());

        // The context made back gives the same values.
        vpeContext back;
        clone->ToContext(back);
        EXPECT_EQ(back.GetType(), type);
        EXPECT_EQ(back.GetParentId(), 3);
        EXPECT_EQ(back.GetGroupId(), 4);
        EXPECT_EQ(back.GetWidth(), 30);
        // The values below are not expected of a line.
        if (type == vpeOBJECT_LINE)
            continue;
        EXPECT_EQ(back.GetBackgroundMode(), 'S');
        EXPECT_EQ(back.GetBackgroundColorStart(), vpeColor(1, 2, 3));
        EXPECT_EQ(back.GetPen().width, 6);
        EXPECT_EQ(back.GetPen().border, 5);
        EXPECT_EQ(back.GetSpacingLeft(), 7);
        // The horizontal and vertical parts are read apart; together they must give back 0x100 +
        // 0x400.
        EXPECT_EQ(back.GetAlignHorz() | back.GetAlignVert(), 0x500);
    }
    vpeContext back;
    std::unique_ptr<vpeObject>(document.GetObject(1)->Clone())->ToContext(back);
    EXPECT_EQ(back.GetText(), "texte");
    EXPECT_EQ(back.GetFont().face, "Arial");
    EXPECT_EQ(back.GetFont().size, 14);
    EXPECT_EQ(back.GetFont().adjust, 7);
    EXPECT_EQ(back.GetFont().orientation, 45.0);
    EXPECT_EQ(back.GetFont().colour, vpeColor(9, 8, 7));
    static_cast<vpeObjectImage*>(document.GetObject(2))->ToContext(back);
    EXPECT_EQ(back.GetText(), "texte");
    EXPECT_EQ(back.GetImageAdjust(), 2);
    EXPECT_EQ(back.GetImageType(), 15);

    // Copy keeps the target detached.
    vpeObjectFrame target;
    // Copy brings the values and the container but not the id, so the target is not taken for
    // object 0.
    target.Copy(*document.GetObject(0));
    EXPECT_EQ(target.GetId(), -1);
    EXPECT_EQ(target.GetContainer(), &document);
    // The rectangle covers x 1 to 30 and y 2 to 41. One starting at 30, 41 shares a single pixel,
    // one at 31, 42 none.
    EXPECT_TRUE(target.Intersects(wxRect(30, 41, 5, 5)));
    EXPECT_FALSE(target.Intersects(wxRect(31, 42, 5, 5)));
}

TEST(VpeObjectTest, HandleRectanglesAndTheirTestingOrder)
{
    const wxRect r(100, 50, 40, 20);
    const wxSize size(8, 8);
    // Each 8 x 8 handle starts 4 before its anchor. The right edge is the last pixel, 100 + 40 - 1
    // = 139, giving 135, and the bottom is 69, giving 65. The middles are 120 and 60, giving 116
    // and 56.
    const struct
    {
        int handle;
        wxPoint topLeft;
    } rects[] = {{9, {96, 46}},  {1, {116, 46}}, {3, {135, 46}}, {2, {135, 56}},
                 {6, {135, 65}}, {4, {116, 65}}, {12, {96, 65}}, {8, {96, 56}}};
    for (const auto& c : rects)
        EXPECT_EQ(vpeObject::GetHandleRect(c.handle, r, size), wxRect(c.topLeft, size)) << c.handle;

    // On a 10 x 10 object the 8 x 8 handles overlap: where several hold the
    // point, the first in the order 9, 1, 3, 12, 4, 6, 8, 2 answers.
    vpeObjectFrame frame;
    const wxRect small(0, 0, 10, 10);
    // The comments list the handles that hold each point. At 6, 2 these are 1, 3 and 2, and 1
    // comes first in the order. The point 10, 5 is in the rectangle of handle 2, from 5, 1 to 12,
    // 8, but outside the object, and gets -1.
    const struct
    {
        wxPoint at;
        int handle;
    } hits[] = {
        {{2, 2}, 9},  // 9, 1, 8
        {{6, 0}, 1},  // 1, 3
        {{6, 2}, 1},  // 1, 3, 2
        {{9, 2}, 3},  // 3, 2
        {{2, 6}, 12}, // 8, 12, 4
        {{0, 6}, 12}, // 8, 12
        {{6, 6}, 4},  // 4, 6, 2
        {{9, 6}, 6},  // 6, 2
        {{6, 9}, 4},  // 4, 6
        {{0, 0}, 9},  {{10, 5}, -1},
    };
    for (const auto& c : hits)
        EXPECT_EQ(frame.HitTestHandle(c.at, small), c.handle) << c.at.x << "," << c.at.y;
}

namespace
{
// A parent (id 0) with a child (1) and a grandchild (2), and an unrelated
// object (3), all on page 1.
struct Family
{
    // Objects receive their ids in the order added, so the position in the arrays is the id that
    // parents refers to; -1 means no parent.
    Family()
    {
        const wxRect rects[] = {{0, 0, 100, 100}, {50, 50, 200, 20}, {300, 10, 5, 5}, {-50, -50, 10, 10}};
        const int parents[] = {-1, 0, 1, -1};
        for (size_t i = 0; i < 4; ++i)
        {
            auto* frame = new vpeObjectFrame;
            frame->SetRect(rects[i]);
            frame->SetParentId(parents[i]);
            document.AddObject(frame, 1);
        }
    }
    // The id must exist, as the pointer is used unchecked.
    vpeObject& operator[](int id) { return *document.GetObject(id); }
    vpeContainer document;
};
} // namespace

TEST(VpeObjectTest, ChildrenFollowTheirParent)
{
    Family f;
    std::vector<vpeObject*> children;
    EXPECT_EQ(f[0].GetChildren(children), 1);
    EXPECT_EQ(children.front(), &f[1]);
    EXPECT_EQ(f[0].GetChildren(children, f.document.FindPage(1)->GetIds()), 2);
    // The count covers what the vector already holds: this call adds nothing and still answers 2.
    // That is why the vector is cleared before the next check.
    EXPECT_EQ(f[1].GetChildren(children, 1), 2); // the grandchild lies beyond id 1
    // The grandchild reaches 300 + 5 = 305 and the parent keeps the height at 100. Object 3, at
    // -50, is no relation and does not count.
    EXPECT_EQ(f[0].GetBoundsWithChildren(), wxRect(0, 0, 305, 100));

    AssertCounter counter;
    children.clear();
    // The order list must contain the object itself. Without id 0 the call asserts and finds
    // nothing.
    EXPECT_EQ(f[0].GetChildren(children, std::vector<int>{1, 2, 3}), 0);
    EXPECT_EQ(counter.Count(), 1);

    // With the grandchild cut off, only the child counts: its right edge is 50 + 200 = 250 and its
    // bottom 50 + 20 = 70. The top left corner stays, and the height shrinks from 100.
    f[2].SetParentId(-1);
    f[0].FitToChildren();
    EXPECT_EQ(f[0].GetRect(), wxRect(0, 0, 250, 70));
    f[2].SetParentId(1);
    f[0].FitToChildren(f.document.FindPage(1)->GetIds());
    EXPECT_EQ(f[0].GetRect(), wxRect(0, 0, 305, 70));

    f[0].OffsetWithChildren(10, 20);
    EXPECT_EQ(f[0].GetRect().GetTopLeft(), wxPoint(10, 20));
    EXPECT_EQ(f[1].GetRect().GetTopLeft(), wxPoint(60, 70));
    EXPECT_EQ(f[2].GetRect().GetTopLeft(), wxPoint(310, 30));
    EXPECT_EQ(f[3].GetRect().GetTopLeft(), wxPoint(-50, -50));

    // The order list is the page the objects leave.
    EXPECT_TRUE(f[0].MoveToPageWithChildren(3, 1, 1, f.document.FindPage(1)->GetIds()));
    for (int id : {0, 1, 2})
        EXPECT_EQ(f[id].GetPage(), 3) << id;
    EXPECT_EQ(f[3].GetPage(), 1);
    EXPECT_EQ(f[2].GetRect().GetTopLeft(), wxPoint(311, 31));
    // Moving the child takes the grandchild along, but not the parent, which stays on page 3.
    EXPECT_TRUE(f[1].MoveToPageWithChildren(2, 0, 0));
    EXPECT_EQ(f[0].GetPage(), 3);
    EXPECT_EQ(f[2].GetPage(), 2);
    EXPECT_FALSE(f[1].MoveToPageWithChildren(0, 0, 0));
    vpeObjectFrame detached;
    EXPECT_FALSE(detached.MoveToPageWithChildren(1, 0, 0));
    EXPECT_EQ(detached.GetChildren(children), 0);
}

TEST(VpeObjectTest, AncestorDistances)
{
    Family f;
    // The distance counts steps upwards: 0 is the object itself, 1 its parent, 2 its grandparent.
    // An id that is not above it gives -1, also when it is a child, as for object 0 and id 1.
    const struct
    {
        int object, id, distance;
    } cases[] = {{2, 2, 0}, {2, 1, 1}, {2, 0, 2}, {2, 3, -1}, {0, 1, -1}, {3, 3, 0}, {2, -1, -1}, {2, 99, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(f[c.object].GetAncestorDistance(c.id), c.distance) << c.object << " " << c.id;
    // Parents that loop end the walk.
    f[0].SetParentId(2);
    EXPECT_EQ(f[2].GetAncestorDistance(3), -1);
    EXPECT_EQ(f[2].GetAncestorDistance(0), 2);
    std::vector<vpeObject*> children;
    EXPECT_EQ(f[0].GetBoundsWithChildren(f.document.FindPage(1)->GetIds()), wxRect(0, 0, 305, 100));
    // The list names each object twice, but each may move only once: the grandchild goes from 300,
    // 10 to 301, 11.
    f[0].OffsetWithChildren(1, 1, std::vector<int>{0, 1, 2, 0, 1, 2});
    EXPECT_EQ(f[2].GetRect().GetTopLeft(), wxPoint(301, 11));
}

TEST(VpeObjectTest, PageOfAnObject)
{
    Family f;
    // SetPage accepts only a page that exists, so page 2 is made first.
    f.document.GetPage(2);
    EXPECT_EQ(f[1].GetPage(), 1);
    EXPECT_TRUE(f[1].SetPage(2));
    EXPECT_EQ(f[1].GetPage(), 2);
    AssertCounter counter;
    // Page 3 is missing: the call is refused and must not create it, so the count stays 2.
    EXPECT_FALSE(f[1].SetPage(3));
    EXPECT_EQ(f.document.GetPageCount(), 2);
    vpeObjectFrame detached;
    // An object outside a document can be given no page and answers -1 for it.
    EXPECT_FALSE(detached.SetPage(1));
    EXPECT_EQ(detached.GetPage(), -1);
}
