// Page objects without drawing: shared pen records, the selection, the
// document's font and picture caches.
#include <gtest/gtest.h>

#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

TEST(VpeObjectTest, PenSettersShareTheDocumentsRecords)
{
    vpeContainer document;
    vpeContext context;
    context.SetType(vpeOBJECT_FRAME).SetPenSize(4).SetBorder(15);
    auto* a = static_cast<vpeObjectFrame*>(document.CreateObject(context));
    auto* b = static_cast<vpeObjectFrame*>(document.CreateObject(context));
    // Both objects come from the same context, so the pointers are equal: equal pen settings mean
    // one record in the document, not two equal copies.
    EXPECT_EQ(a->GetPen(), b->GetPen());
    // A setter must not alter the shared record in place, or b would turn red as well. Object a
    // moves to another record, and b joins it later by asking for the same values.
    a->SetPenColor(*wxRED);
    EXPECT_NE(a->GetPen(), b->GetPen());
    EXPECT_EQ(a->GetPenColor(), *wxRED);
    EXPECT_EQ(b->GetPenColor(), *wxBLACK);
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
    // The last argument keeps the current selection when true and replaces it when false.
    // Selecting the same object twice does not list it twice, which is why the count below is 2
    // after three calls.
    document.SelectObject(objects[2], true, false);
    document.SelectObject(objects[0], true, true);
    document.SelectObject(objects[0], true, true);
    ASSERT_EQ(document.GetSelectedCount(), 2);
    EXPECT_EQ(document.GetSelectedObject(0), objects[2]);
    EXPECT_EQ(document.GetSelectedObject(1), objects[0]);
    EXPECT_TRUE(objects[0]->IsSelected());
    EXPECT_FALSE(objects[1]->IsSelected());
    document.SelectObject(objects[2], false, true);
    EXPECT_EQ(document.GetSelectedCount(), 1);
    // Selecting without keeping drops objects[0], which was still selected, so index 0 now holds
    // objects[1] and index 1 is out of range: that gives null and one assertion.
    document.SelectObject(objects[1], true, false);
    EXPECT_EQ(document.GetSelectedObject(0), objects[1]);
    AssertCounter counter;
    EXPECT_EQ(document.GetSelectedObject(1), nullptr);
    EXPECT_EQ(counter.Count(), 1);
    // A null object without keeping is the way to clear the whole selection.
    document.SelectObject(nullptr, false, false);
    EXPECT_EQ(document.GetSelectedCount(), 0);
    document.SelectObject(objects[1], true, false);
    document.Reset();
    EXPECT_EQ(document.GetSelectedCount(), 0);
}

TEST(VpeObjectTest, FontsAndPicturesAreShared)
{
    vpeContainer document;
    vpeFont record;
    record.face = "Arial";
    record.size = 11;
    // The pointer comparison matters: an equal record must return the very same font. Changing the
    // local record afterwards asks for another entry and leaves the first one as it was; weight 92
    // becomes a bold font.
    const wxFont* first = document.GetFont(record);
    EXPECT_EQ(document.GetFont(record), first);
    EXPECT_EQ(first->GetPointSize(), 11);
    record.weight = 92;
    EXPECT_NE(document.GetFont(record), first);
    EXPECT_EQ(document.GetFont(record)->GetWeight(), wxFONTWEIGHT_BOLD);

    vpeContext context;
    context.SetTextObject("x").SetFontName("Arial").SetFontSize(11).SetFontColor(vpeColor(1, 2, 3));
    auto* text = static_cast<vpeObjectText*>(document.CreateObject(context));
    // The object reaches the cached font through its context, since "Arial" at 11 gives the same
    // record. Its colour is kept apart and does not lead to another font.
    EXPECT_EQ(text->GetFont(), first);
    EXPECT_EQ(text->GetFontColor(), wxColour(1, 2, 3));
    text->SetFontWeight(92);
    EXPECT_EQ(text->GetFont(), document.GetFont(record));
    // A text built without a document has no cache to take a font from, so setting a weight must
    // be harmless and leave the font null.
    vpeObjectText detached;
    detached.SetFontWeight(92);
    EXPECT_EQ(detached.GetFont(), nullptr);

    TempFolder folder;
    EXPECT_EQ(document.GetImage("", wxBITMAP_TYPE_ANY), nullptr);
    EXPECT_EQ(document.GetImage(folder.path + "/none.png", wxBITMAP_TYPE_ANY), nullptr);
    EXPECT_EQ(document.GetImageName(nullptr), wxString());
}
