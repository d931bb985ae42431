// Page objects without drawing: shared pen records, the selection, the
// document's font and picture caches.
#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_EQ(a->GetPen(), b->GetPen());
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
    document.SelectObject(objects[1], true, false);
    EXPECT_EQ(document.GetSelectedObject(0), objects[1]);
    AssertCounter counter;
    EXPECT_EQ(document.GetSelectedObject(1), nullptr);
    EXPECT_EQ(counter.Count(), 1);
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
    const wxFont* first = document.GetFont(record);
    EXPECT_EQ(document.GetFont(record), first);
    EXPECT_EQ(first->GetPointSize(), 11);
    record.weight = 92;
    EXPECT_NE(document.GetFont(record), first);
    EXPECT_EQ(document.GetFont(record)->GetWeight(), wxFONTWEIGHT_BOLD);

    vpeContext context;
    context.SetTextObject("x").SetFontName("Arial").SetFontSize(11).SetFontColor(vpeColor(1, 2, 3));
    auto* text = static_cast<vpeObjectText*>(document.CreateObject(context));
    EXPECT_EQ(text->GetFont(), first);
    EXPECT_EQ(text->GetFontColor(), wxColour(1, 2, 3));
    text->SetFontWeight(92);
    EXPECT_EQ(text->GetFont(), document.GetFont(record));
    vpeObjectText detached;
    detached.SetFontWeight(92);
    EXPECT_EQ(detached.GetFont(), nullptr);

    TempFolder folder;
    EXPECT_EQ(document.GetImage("", wxBITMAP_TYPE_ANY), nullptr);
    EXPECT_EQ(document.GetImage(folder.path + "/none.png", wxBITMAP_TYPE_ANY), nullptr);
    EXPECT_EQ(document.GetImageName(nullptr), wxString());
}

TEST(VpeObjectTest, ClonesAreDetachedCopiesOfEveryKind)
{
    vpeContainer document;
    wxXmlNode* node = reinterpret_cast<wxXmlNode*>(&document); // compared, never read
    vpeContext context;
    context.SetRect(1, 2, 30, 40).SetParentId(3).SetGroupId(4).SetObjStyle(0x1B).SetNode(node);
    context.SetBackgroundMode('S').SetBackgroundColorStart(vpeColor(1, 2, 3)).SetPenSize(6).SetBorder(5);
    context.SetSpacingLeft(7).SetAlign(0x100 | 0x400).SetText("texte").SetFontName("Arial").SetFontSize(14);
    context.SetFontAdjust(7).SetFontColor(vpeColor(9, 8, 7)).SetImageAdjust(2).SetImageType(15);
    context.GetFont().orientation = 45.9;
    const int types[] = {vpeOBJECT_FRAME, vpeOBJECT_TEXT, vpeOBJECT_IMAGE, vpeOBJECT_LINE, vpeOBJECT_QRCODE,
                         vpeOBJECT_CHART};
    for (int type : types)
    {
        vpeObject* source = document.CreateObject(context.SetType(type));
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
        if (type == vpeOBJECT_LINE)
            continue;
        EXPECT_EQ(back.GetBackgroundMode(), 'S');
        EXPECT_EQ(back.GetBackgroundColorStart(), vpeColor(1, 2, 3));
        EXPECT_EQ(back.GetPen().width, 6);
        EXPECT_EQ(back.GetPen().border, 5);
        EXPECT_EQ(back.GetSpacingLeft(), 7);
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
    target.Copy(*document.GetObject(0));
    EXPECT_EQ(target.GetId(), -1);
    EXPECT_EQ(target.GetContainer(), &document);
    EXPECT_TRUE(target.Intersects(wxRect(30, 41, 5, 5)));
    EXPECT_FALSE(target.Intersects(wxRect(31, 42, 5, 5)));
}
