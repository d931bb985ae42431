// The page document and its engine: objects made from contexts, ids that
// are never reused, pages and their margins, paper sizes, starting again.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <vector>

#include "advHandleTokens.h"
#include "luaTools.h"
#include "testSupport.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

// One context is reused for the six types, so what CreateObject reads from it must carry over
// unchanged from one round to the next; SetType alone changes the kind of object made.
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
    // A type without an object class gives null and one assert. It uses up no id either: the count
    // stays at the six objects made above.
    EXPECT_EQ(document.CreateObject(context.SetType(106)), nullptr);
    EXPECT_EQ(counter.Count(), 1);
    EXPECT_EQ(document.GetCountObjects(), 6);
    // The contexts name no page, so the objects land on the current page, which is page 1 in a new
    // document.
    EXPECT_EQ(document.GetPage(1)->GetIdCount(), 6u);
}

// An id is an index into the document's slots. Removing an object empties its slot without closing
// the gap, so the ids of later objects stay valid.
TEST(VpeContainerTest, RemovedObjectsLeaveTheirSlotEmpty)
{
    vpeContainer document;
    vpeContext context;
    for (int i = 0; i < 5; ++i)
        document.CreateObject(context);
    EXPECT_TRUE(document.RemoveObjectAt(3));
    // The count is of slots, not of living objects: five were made, one is gone, and the answer is
    // still 5. Code that loops up to this count must therefore expect null from GetObject.
    EXPECT_EQ(document.GetCountObjects(), 5);
    EXPECT_EQ(document.GetObject(3), nullptr);
    EXPECT_EQ(document.GetObject(4)->GetId(), 4);
    EXPECT_EQ(document.FindPageOfObject(3), -1);
    // The slot is still in range but already empty, so a second removal reports false.
    EXPECT_FALSE(document.RemoveObjectAt(3));
}

TEST(VpeContainerTest, PagesTakeTheirMarginsFromTheBaseContext)
{
    vpeContainer document;
    // The margins have to be in the base context before the pages come into being, because a page
    // takes them over when it is created. The second argument picks the pages: 1 is the first
    // page, 2 the pages after it.
    document.GetBaseContext().SetMarginLeft(33, 1).SetMarginLeft(44, 2);
    auto* text = new vpeObjectText;
    // The result is the new object's id, 0 for the first slot. Asking for page 4 in an empty
    // document also creates pages 1 to 3. The document owns the object from here on, so the test
    // never deletes it.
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
    // Page sizes are in tenths of a millimetre, so the default is 210 by 297 mm, which is A4
    // upright.
    EXPECT_EQ(engine.GetPageSize(), wxSize(2100, 2970));
    engine.SetPaperSize(12);
    engine.SetPaperOrientation(2);
    // Orientation 2 lays the longer side across: paper size 12 comes out 4200 wide and 2970 high.
    EXPECT_EQ(engine.GetPageWidth(), 4200);
    EXPECT_EQ(engine.GetPageHeight(), 2970);
    EXPECT_EQ(engine.GetBaseContext().GetPaperSize(), 12);

    engine.CreateObject(vpeContext());
    // The engine's restart leaves one empty page and not zero pages, puts the page number back to
    // 1 and the cursor at the left and top margins (80, 150). Ids begin again at 0, which the next
    // CreateObject shows.
    engine.RemoveAllPages();
    EXPECT_EQ(engine.GetCountObjects(), 0);
    EXPECT_EQ(engine.GetPageCount(), 1);
    EXPECT_EQ(engine.GetPageCurrent(), 1);
    EXPECT_EQ(engine.GetCursor(), wxPoint(80, 150));
    // There is no page 7 at this point, and the margin asked for still comes out as the default
    // 150.
    EXPECT_EQ(engine.GetMarginTop(7), 150);
    EXPECT_EQ(engine.CreateObject(vpeContext())->GetId(), 0);
    EXPECT_EQ(engine.GetObject(0)->GetEngine(), &engine);

    AssertCounter counter;
    // With a single page, the engine refuses page 2 and asserts. The unknown paper size 99 falls
    // back to the default sheet, which brings the asserts to two.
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
    // A drawn side adds half the pen width. Border 1 | 4 is left and top, one side in either
    // direction, so a pen of 4 gives 2 by 2.
    EXPECT_EQ(text->GetBorderExtent(), wxSize(2, 2));
    // The spacing of 5 counts on both sides: 2 for the border plus 5 + 5 makes 12 in either
    // direction.
    EXPECT_EQ(text->GetNaturalSize(vpeSIZE_BORDER | vpeSIZE_SPACING), wxSize(12, 12));
    // One line of a 72-point font is 254 tenths of a millimetre.
    EXPECT_EQ(text->GetNaturalHeight(vpeSIZE_ALL), 254 + 12);
    // Border 15 draws all four sides, so both directions now have two halves of the pen: 2 + 2 =
    // 4.
    context.SetBorder(15);
    auto* framed = static_cast<vpeObjectText*>(engine.CreateObject(context));
    EXPECT_EQ(framed->GetBorderExtent(), wxSize(4, 4));
    auto* line = static_cast<vpeObjectLine*>(engine.CreateObject(context.SetType(vpeOBJECT_LINE)));
    // The context still carries border 15 and spacing 5, but a line's natural size is just its pen
    // width, even with vpeSIZE_ALL.
    EXPECT_EQ(line->GetNaturalSize(vpeSIZE_ALL), wxSize(4, 4));
}

TEST(VpeContainerTest, DeviceUnitsRoundHalfUpAtTheZoom)
{
    vpeEditorEngine engine;
    // 254 tenths of a millimetre are one inch: 96 pixels at 96 dpi.
    EXPECT_EQ(engine.DocToDevice(254), 96);
    // The edges are rounded to whole pixels: 2100 * 96 / 254 is 793.7 and becomes 794, and 10 * 96
    // / 254 is 3.8 and becomes 4.
    EXPECT_EQ(engine.DocToDeviceEdges(wxRect(0, 0, 2100, 10)), wxRect(0, 0, 794, 4));
    engine.SetResolution(600);
    EXPECT_EQ(engine.DocToDeviceEdges(wxRect(0, 0, 2100, 10)).width, 4959);
    // A zoom above the range is limited to 1000 and not refused.
    engine.SetZoom(5000);
    EXPECT_EQ(engine.GetZoom(), 1000);
    engine.SetDocumentMode(0);
    // These scales give a factor of 1.5, which puts 3 and -3 exactly on a half. That tells
    // rounding up apart from rounding away from zero, which would turn -4.5 into -5.
    engine.SetViewScales(150, 10, 1000, 10, 100);
    EXPECT_EQ(engine.DocToDevice(3), 5); // 4.5 rounds up
    EXPECT_EQ(engine.DocToDevice(-3), -4); // -4.5: negatives truncate toward zero
    // The fixed scale switches off the zoom and the view scales set above, so lengths pass through
    // unchanged.
    engine.SetFixedScale();
    EXPECT_EQ(engine.DocToDevice(77), 77);
}

namespace
{
// The page of every id by scanning the pages, as the document's index must
// tell it.
void ExpectIndexMatchesPages(const vpeContainer& document)
{
    // Empty slots are checked as well: no page lists their id, the scan stays at -1, and the index
    // must say -1 too.
    for (int id = 0; id < document.GetCountObjects(); ++id)
    {
        int scanned = -1;
        for (int page = 1; page <= document.GetPageCount() && scanned < 0; ++page)
            if (document.FindPage(page)->IndexOfId(id) >= 0)
                scanned = page;
        EXPECT_EQ(document.FindPageOfObject(id), scanned) << id;
    }
}

// n frames, the i-th at (i, 0) on page pages[i].
vpeContainer& Fill(vpeContainer& document, const std::vector<int>& pages)
{
    // In a fresh document the i-th frame gets id i, which the tests rely on when they name objects
    // by number. AddObject creates the pages that are still missing.
    for (size_t i = 0; i < pages.size(); ++i)
    {
        auto* frame = new vpeObjectFrame;
        frame->SetRect(wxRect(static_cast<int>(i), 0, 10, 10));
        document.AddObject(frame, pages[i]);
    }
    return document;
}
} // namespace

TEST(VpeContainerTest, OtherPagesTakeTheOtherMargins)
{
    vpeContainer document;
    // Mode -1 sets the first page and the others at once, so the right margin is 33 on all four
    // pages, while the top margin is 11 on page 1 and 22 on pages 2 to 4.
    document.GetBaseContext().SetMarginTop(11, 1).SetMarginTop(22, 2).SetMarginRight(33, -1);
    document.AddObject(new vpeObjectText, 4);
    const int tops[] = {11, 22, 22, 22};
    for (int page = 1; page <= 4; ++page)
    {
        EXPECT_EQ(document.GetPage(page)->GetMarginTop(), tops[page - 1]) << page;
        EXPECT_EQ(document.GetPage(page)->GetMarginRight(), 33) << page;
    }
    EXPECT_EQ(document.GetPageCount(), 4);
}

TEST(VpeContainerTest, MovingObjectsBetweenPages)
{
    vpeContainer document;
    Fill(document, {1, 2, 1});
    // Id 2 becomes an empty slot within the range of ids, a different failure from id 3, which
    // lies past the end.
    document.RemoveObjectAt(2);
    const struct
    {
        int id, page;
        bool moved;
        long asserts;
    } cases[] = {
        {0, 2, true, 0},   {0, 2, true, 0},        {0, 1, true, 0},   {0, 3, false, 1}, {0, 0, false, 1},
        {0, -1, false, 1}, {0, 1000000, false, 1}, {-1, 1, false, 1}, {3, 1, false, 1}, {2, 1, false, 1}, // deleted
    };
    // The cases share one document and run in order, so object 0 goes to page 2, stays there, and
    // returns to page 1. Moving an object to the page it is already on counts as success.
    for (const auto& c : cases)
    {
        AssertCounter counter;
        EXPECT_EQ(document.MoveObjectToPage(c.id, c.page), c.moved) << c.id << " to " << c.page;
        EXPECT_EQ(counter.Count(), c.asserts) << c.id << " to " << c.page;
        // A move never adds a page: page 3 is refused although it would be the very next one.
        EXPECT_EQ(document.GetPageCount(), 2);
        if (c.moved)
        {
            EXPECT_EQ(document.FindPageOfObject(c.id), c.page);
        }
    }
    // Creating pages is refused beyond the most a document holds.
    AssertCounter counter;
    EXPECT_EQ(document.GetPage(vpeContainer::kMostPages + 1), nullptr);
    EXPECT_EQ(document.GetPage(0), nullptr);
    // The page is refused but the object is not: it is stored with id 3 and belongs to no page
    // until it is given one below.
    EXPECT_EQ(document.AddObject(new vpeObjectFrame, 1000000), 3);
    EXPECT_EQ(document.FindPageOfObject(3), -1);
    EXPECT_EQ(document.AddObject(nullptr, 1), -1);
    EXPECT_EQ(counter.Count(), 4);
    EXPECT_EQ(document.GetPageCount(), 2);
    // Unlike MoveObjectToPage, SetPageOfObject creates what is missing, here pages 3 to 5, and it
    // accepts an object that had no page.
    EXPECT_TRUE(document.SetPageOfObject(3, 5));
    EXPECT_EQ(document.GetPageCount(), 5);
    ExpectIndexMatchesPages(document);
}

TEST(VpeContainerTest, PageIdsReadBackSorted)
{
    vpeContainer document;
    Fill(document, {2, 1, 2, 1, 2, 2});
    // Page 1 starts with 1, 3 and page 2 with 0, 2, 4, 5. After the three moves page 1 keeps 3,
    // and id 1 stands between 0 and 2 on page 2 although it arrived later. Ids are inserted in
    // order, not appended.
    document.MoveObjectToPage(5, 1);
    document.MoveObjectToPage(1, 2);
    document.MoveObjectToPage(5, 2);
    EXPECT_EQ(document.FindPage(1)->GetIds(), (std::vector<int>{3}));
    EXPECT_EQ(document.FindPage(2)->GetIds(), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(document.FindPage(2)->IndexOfId(4), 3);
    EXPECT_EQ(document.FindPage(2)->IndexOfId(3), -1);
    EXPECT_EQ(document.FindPage(3), nullptr);
    ExpectIndexMatchesPages(document);
}

TEST(VpeContainerTest, SwappedObjectsExchangeIdsAndPages)
{
    vpeContainer document;
    Fill(document, {1, 2, 2});
    vpeObject* a = document.GetObject(0);
    vpeObject* b = document.GetObject(2);
    // The objects trade places completely: each takes the other's id and, with it, the other's
    // page. Id 0 stays on page 1 and id 2 on page 2, so the pages' id lists need no change.
    // Pointers held by the caller keep following their object.
    EXPECT_TRUE(document.SwapObjects(0, 2));
    EXPECT_EQ(document.GetObject(0), b);
    EXPECT_EQ(document.GetObject(2), a);
    EXPECT_EQ(a->GetId(), 2);
    EXPECT_EQ(b->GetId(), 0);
    EXPECT_EQ(a->GetPage(), 2);
    EXPECT_EQ(b->GetPage(), 1);
    document.RemoveObjectAt(1);
    // A swap needs two living objects. Slot 1 has just been emptied, and -1 and 3 lie outside the
    // slots; the refusals leave the order as it was.
    EXPECT_FALSE(document.SwapObjects(0, 1));
    EXPECT_FALSE(document.SwapObjects(-1, 0));
    EXPECT_FALSE(document.SwapObjects(0, 3));
    EXPECT_EQ(document.GetObject(0), b);
    ExpectIndexMatchesPages(document);
}

TEST(VpeContainerTest, ZOrderStaysOnTheObjectsPage)
{
    // Ids 0..5 on pages 1, 2, 1, 2, 1, 2: page 1 holds 0, 2, 4.
    const struct
    {
        bool (vpeContainer::*move)(vpeObject*);
        int id;
        bool moved;
        int newId; // the object's id afterwards
    } cases[] = {
        {&vpeContainer::MoveObjectUp, 0, true, 2},      {&vpeContainer::MoveObjectUp, 4, false, 4},
        {&vpeContainer::MoveObjectDown, 4, true, 2},    {&vpeContainer::MoveObjectDown, 0, false, 0},
        {&vpeContainer::MoveObjectToFront, 0, true, 4}, {&vpeContainer::MoveObjectToFront, 4, false, 4},
        {&vpeContainer::MoveObjectToBack, 5, true, 1},  {&vpeContainer::MoveObjectToBack, 1, false, 1},
    };
    // A move swaps with a neighbour from the same page, so ids of the other page are skipped:
    // object 0 moving up becomes 2, not 1, and object 5 sent to the back of page 2 becomes 1. An
    // object already at the end returns false and keeps its id.
    for (const auto& c : cases)
    {
        // Moves change ids, so every case starts from a newly filled document.
        vpeContainer document;
        Fill(document, {1, 2, 1, 2, 1, 2});
        vpeObject* object = document.GetObject(c.id);
        const int page = object->GetPage();
        EXPECT_EQ((document.*c.move)(object), c.moved) << c.id;
        EXPECT_EQ(object->GetId(), c.newId) << c.id;
        EXPECT_EQ(object->GetPage(), page) << c.id;
        EXPECT_EQ(document.GetObject(c.newId), object);
        ExpectIndexMatchesPages(document);
    }
    vpeContainer document;
    Fill(document, {1});
    // An object that was never added to the document, or a null pointer, is refused.
    vpeObjectFrame stranger;
    EXPECT_FALSE(document.MoveObjectUp(&stranger));
    EXPECT_FALSE(document.MoveObjectDown(nullptr));
}

TEST(VpeContainerTest, DuplicatesStandOneMillimetreFurtherOnTheSamePage)
{
    vpeContainer document;
    vpeContext context;
    context.SetType(vpeOBJECT_TEXT).SetRect(100, 200, 500, 80).SetText("copie").SetGroupId(3);
    // The document accepts a current page it does not have yet, and the source is then created on
    // page 2. The current page goes back to 1 before duplicating, to show that the copy follows
    // its source and not the current page.
    document.SetPageCurrent(2);
    vpeObject* source = document.CreateObject(context);
    document.SetPageCurrent(1);
    const int id = document.DuplicateObject(source);
    ASSERT_EQ(id, 1);
    const auto* copy = static_cast<const vpeObjectText*>(document.GetObject(id));
    // One millimetre is 10 units, added to x and y; the size stays the same.
    EXPECT_EQ(copy->GetRect(), wxRect(110, 210, 500, 80));
    EXPECT_EQ(copy->GetPage(), 2);
    EXPECT_EQ(copy->GetText(), "copie");
    EXPECT_EQ(copy->GetGroupId(), 3);
    EXPECT_EQ(copy->GetFont(), static_cast<const vpeObjectText*>(source)->GetFont());

    vpeContainer other;
    vpeObject* foreign = other.CreateObject(context);
    EXPECT_EQ(document.DuplicateObject(foreign), -1);
    EXPECT_EQ(document.DuplicateObject(nullptr), -1);
    document.RemoveObjectAt(0);
    // The slot of the removed source still counts, and the two refused duplicates have added none.
    EXPECT_EQ(document.GetCountObjects(), 2);
}

TEST(VpeContainerTest, RemovingAPage)
{
    vpeContainer document;
    Fill(document, {1, 2, 3, 2, 3});
    document.SetPageCurrent(3);
    document.SetPagePreview(2);
    // The objects of the page go with it, which empties slots 1 and 3. The page behind moves
    // forward, so objects 2 and 4 are now on page 2 without having been moved themselves.
    EXPECT_TRUE(document.RemovePage(2));
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.GetCountObjects(), 5);
    EXPECT_EQ(document.GetObject(1), nullptr);
    EXPECT_EQ(document.GetObject(3), nullptr);
    EXPECT_EQ(document.FindPageOfObject(2), 2);
    EXPECT_EQ(document.FindPageOfObject(4), 2);
    EXPECT_EQ(document.FindPage(2)->GetIds(), (std::vector<int>{2, 4}));
    ExpectIndexMatchesPages(document);
    // The current page was the third, which no longer exists.
    EXPECT_EQ(document.GetPageCurrent(), 2);
    // The preview number was 2 and is still valid, but it now means the former third page.
    EXPECT_EQ(document.GetPagePreview(), 2);

    for (int page : {0, 3, -1})
    {
        AssertCounter counter;
        EXPECT_FALSE(document.RemovePage(page)) << page;
        EXPECT_EQ(counter.Count(), 1) << page;
    }
    EXPECT_TRUE(document.RemovePage(1));
    // After the first removal the remaining page has become page 1, so the same call removes it
    // too. The container may end up without pages, and the current and preview numbers then rest
    // at 1.
    EXPECT_TRUE(document.RemovePage(1));
    EXPECT_EQ(document.GetPageCount(), 0);
    EXPECT_EQ(document.GetPageCurrent(), 1);
    EXPECT_EQ(document.GetPagePreview(), 1);
    ExpectIndexMatchesPages(document);
}

TEST(VpeContainerTest, UnknownTypesMakeNoObject)
{
    vpeContainer document;
    for (int type : {106, 999, 0, -1})
    {
        AssertCounter counter;
        EXPECT_EQ(document.CreateObject(vpeContext().SetType(type)), nullptr) << type;
        EXPECT_EQ(counter.Count(), 1) << type;
    }
    EXPECT_EQ(document.GetCountObjects(), 0);
    // The type is rejected before a page is created, so a failed call leaves the document as empty
    // as it was.
    EXPECT_EQ(document.GetPageCount(), 0);
}

TEST(VpeContainerTest, FindingObjectsByStyleBit04)
{
    vpeContainer document;
    Fill(document, {1, 1, 2, 1, 2, 1});
    for (int id : {1, 3, 4})
        document.GetObject(id)->SetFlag04(true);
    // Object 4 carries the flag too, but its slot is empty from here on, so the searches in both
    // directions must stop at 3.
    document.RemoveObjectAt(4);
    EXPECT_EQ(document.FindFirstObject(), document.GetObject(1));
    EXPECT_EQ(document.FindNextObject(document.GetObject(1)), document.GetObject(3));
    EXPECT_EQ(document.FindNextObject(document.GetObject(3)), nullptr);
    EXPECT_EQ(document.FindLastObject(), document.GetObject(3));
    EXPECT_EQ(document.FindPreviousObject(document.GetObject(3)), document.GetObject(1));
    EXPECT_EQ(document.FindPreviousObject(document.GetObject(1)), nullptr);
    // The last id does not depend on the flag: object 5 is unflagged and still counts.
    EXPECT_EQ(document.GetLastObjectId(), 5);
    AssertCounter counter;
    vpeObjectFrame stranger;
    EXPECT_EQ(document.FindNextObject(&stranger), nullptr);
    EXPECT_EQ(document.FindPreviousObject(nullptr), nullptr);
    EXPECT_EQ(counter.Count(), 2);
    vpeContainer empty;
    EXPECT_EQ(empty.FindFirstObject(), nullptr);
    EXPECT_EQ(empty.FindLastObject(), nullptr);
    EXPECT_EQ(empty.GetLastObjectId(), -1);
}

TEST(VpeContainerTest, ReplacingAnObjectKeepsItsIdAndPage)
{
    vpeContainer document;
    Fill(document, {1, 2});
    auto* text = new vpeObjectText;
    // The document takes over the new object and gives it the id, container and page of the slot.
    // The object it replaces is deleted.
    EXPECT_TRUE(document.ReplaceObject(1, text));
    EXPECT_EQ(text->GetId(), 1);
    EXPECT_EQ(text->GetContainer(), &document);
    EXPECT_EQ(text->GetPage(), 2);
    // Replacing by null empties the slot, as a removal does.
    EXPECT_TRUE(document.ReplaceObject(0, nullptr));
    EXPECT_EQ(document.GetObject(0), nullptr);
    AssertCounter counter;
    auto* spare = new vpeObjectText;
    // Id 2 is past the end. A refused object still belongs to the caller, which is why the test
    // deletes it itself.
    EXPECT_FALSE(document.ReplaceObject(2, spare));
    delete spare;
    EXPECT_EQ(counter.Count(), 1);
}

TEST(VpeContainerTest, DeletedObjectsAreRetiredForScriptHandles)
{
    // Every way an object leaves the document.
    const struct
    {
        const char* path;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in one
        // table.
        void (*remove)(vpeEditorEngine&, vpeObject*);
    } paths[] = {
        {"RemoveObject", [](vpeEditorEngine& e, vpeObject* o) { e.GetContainer()->RemoveObject(o); }},
        {"RemoveObjectAt", [](vpeEditorEngine& e, vpeObject* o) { e.GetContainer()->RemoveObjectAt(o->GetId()); }},
        {"RemovePage", [](vpeEditorEngine& e, vpeObject* o) { e.GetContainer()->RemovePage(o->GetPage()); }},
        {"Reset", [](vpeEditorEngine& e, vpeObject*) { e.GetContainer()->Reset(); }},
        {"RemoveAllPages", [](vpeEditorEngine& e, vpeObject*) { e.RemoveAllPages(); }},
        {"CutObject", [](vpeEditorEngine& e, vpeObject* o) { e.GetContainer()->CutObject(o); }},
        {"ReplaceObject",
         [](vpeEditorEngine& e, vpeObject* o) { e.GetContainer()->ReplaceObject(o->GetId(), nullptr); }},
        {"engine RemoveObject", [](vpeEditorEngine& e, vpeObject* o) { e.RemoveObject(o); }},
    };
    for (const auto& p : paths)
    {
        vpeEditorEngine engine;
        vpeObject* object = engine.CreateObject(vpeContext().SetType(vpeOBJECT_FRAME));
        // The token and the script handle are both taken while the object lives, so that each can
        // be seen to lapse.
        const uint64_t token = advHandleTokens::Acquire(object);
        lua_State* state = luaL_newstate();
        luaTools::PushObject(state, object);
        // The handle has to resolve before the removal; otherwise the null expected afterwards
        // would prove nothing.
        EXPECT_EQ(luaTools::CheckObj(state, -1), object) << p.path;
        p.remove(engine, object);
        // The object may already be freed here. The test passes its address on but must not read
        // through it.
        EXPECT_FALSE(advHandleTokens::IsCurrent(object, token)) << p.path;
        EXPECT_EQ(luaTools::CheckObj(state, -1), nullptr) << p.path;
        lua_close(state);
    }
}
