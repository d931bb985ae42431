// The page document and its engine: objects made from contexts, ids that
// are never reused, pages and their margins, paper sizes, starting again.
#include <gtest/gtest.h>

#include "testSupport.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

TEST(VpeContainerTest, ObjectsOfEveryKindFromContexts)
{
    vpeContainer document;
    vpeContext context;
    const int types[] = {vpeOBJECT_FRAME, vpeOBJECT_TEXT, vpeOBJECT_IMAGE, vpeOBJECT_LINE, vpeOBJECT_QRCODE,
                         vpeOBJECT_CHART};
    for (int type : types)
    {
        context.SetType(type).SetRect(1, 2, 3, 4).SetGroupId(7);
        vpeObject* object = document.CreateObject(context);
        ASSERT_NE(object, nullptr) << type;
        EXPECT_EQ(object->GetType(), type);
        EXPECT_EQ(object->GetRect(), wxRect(1, 2, 3, 4));
        EXPECT_EQ(object->GetGroupId(), 7);
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(vpeObject)));
    }
    AssertCounter counter;
    EXPECT_EQ(document.CreateObject(context.SetType(106)), nullptr);
    EXPECT_EQ(counter.Count(), 1);
    EXPECT_EQ(document.GetCountObjects(), 6);
    EXPECT_EQ(document.GetPage(1)->GetIdCount(), 6u);
}

TEST(VpeContainerTest, RemovedObjectsLeaveTheirSlotEmpty)
{
    vpeContainer document;
    vpeContext context;
    for (int i = 0; i < 5; ++i)
        document.CreateObject(context);
    EXPECT_TRUE(document.RemoveObjectAt(3));
    EXPECT_EQ(document.GetCountObjects(), 5);
    EXPECT_EQ(document.GetObject(3), nullptr);
    EXPECT_EQ(document.GetObject(4)->GetId(), 4);
    EXPECT_EQ(document.FindPageOfObject(3), -1);
    EXPECT_FALSE(document.RemoveObjectAt(3));
}

TEST(VpeContainerTest, PagesTakeTheirMarginsFromTheBaseContext)
{
    vpeContainer document;
    document.GetBaseContext().SetMarginLeft(33, 1).SetMarginLeft(44, 2);
    auto* text = new vpeObjectText;
    EXPECT_EQ(document.AddObject(text, 4), 0);
    EXPECT_EQ(document.GetPageCount(), 4);
    EXPECT_EQ(document.GetPage(1)->GetMarginLeft(), 33);
    EXPECT_EQ(document.GetPage(3)->GetMarginLeft(), 44);
    EXPECT_EQ(document.FindPageOfObject(0), 4);
    EXPECT_EQ(text->GetContainer(), &document);
}

TEST(VpeContainerTest, EnginePaperAndStartingAgain)
{
    vpeEditorEngine engine;
    EXPECT_EQ(engine.GetPageSize(), wxSize(2100, 2970));
    engine.SetPaperSize(12);
    engine.SetPaperOrientation(2);
    EXPECT_EQ(engine.GetPageWidth(), 4200);
    EXPECT_EQ(engine.GetPageHeight(), 2970);
    EXPECT_EQ(engine.GetBaseContext().GetPaperSize(), 12);

    engine.CreateObject(vpeContext());
    engine.RemoveAllPages();
    EXPECT_EQ(engine.GetCountObjects(), 0);
    EXPECT_EQ(engine.GetPageCount(), 1);
    EXPECT_EQ(engine.GetPageCurrent(), 1);
    EXPECT_EQ(engine.GetCursor(), wxPoint(80, 150));
    EXPECT_EQ(engine.GetMarginTop(7), 150);
    EXPECT_EQ(engine.CreateObject(vpeContext())->GetId(), 0);
    EXPECT_EQ(engine.GetObject(0)->GetEngine(), &engine);

    AssertCounter counter;
    EXPECT_FALSE(engine.SetPageCurrent(2));
    EXPECT_EQ(vpeEditorEngine::GetPaperSize(99), wxSize(2100, 2970));
    EXPECT_EQ(counter.Count(), 2);
}

TEST(VpeContainerTest, NaturalSizesCountBorderAndSpacing)
{
    vpeEditorEngine engine;
    vpeContext context;
    context.SetType(vpeOBJECT_TEXT).SetSpacing(5).SetPenSize(4).SetBorder(1 | 4).SetText("x").SetFontSize(72);
    auto* text = static_cast<vpeObjectText*>(engine.CreateObject(context));
    EXPECT_EQ(text->GetBorderExtent(), wxSize(2, 2));
    EXPECT_EQ(text->GetNaturalSize(vpeSIZE_BORDER | vpeSIZE_SPACING), wxSize(12, 12));
    // One line of a 72-point font is 254 tenths of a millimetre.
    EXPECT_EQ(text->GetNaturalHeight(vpeSIZE_ALL), 254 + 12);
    context.SetBorder(15);
    auto* framed = static_cast<vpeObjectText*>(engine.CreateObject(context));
    EXPECT_EQ(framed->GetBorderExtent(), wxSize(4, 4));
    auto* line = static_cast<vpeObjectLine*>(engine.CreateObject(context.SetType(vpeOBJECT_LINE)));
    EXPECT_EQ(line->GetNaturalSize(vpeSIZE_ALL), wxSize(4, 4));
}

TEST(VpeContainerTest, DeviceUnitsRoundHalfUpAtTheZoom)
{
    vpeEditorEngine engine;
    // 254 tenths of a millimetre are one inch: 96 pixels at 96 dpi.
    EXPECT_EQ(engine.DocToDevice(254), 96);
    EXPECT_EQ(engine.DocToDeviceEdges(wxRect(0, 0, 2100, 10)), wxRect(0, 0, 794, 4));
    engine.SetResolution(600);
    EXPECT_EQ(engine.DocToDeviceEdges(wxRect(0, 0, 2100, 10)).width, 4959);
    engine.SetZoom(5000);
    EXPECT_EQ(engine.GetZoom(), 1000);
    engine.SetDocumentMode(0);
    engine.SetViewScales(150, 10, 1000, 10, 100);
    EXPECT_EQ(engine.DocToDevice(3), 5); // 4.5 rounds up
    EXPECT_EQ(engine.DocToDevice(-3), -4); // -4.5: negatives truncate toward zero
    engine.SetFixedScale();
    EXPECT_EQ(engine.DocToDevice(77), 77);
}
