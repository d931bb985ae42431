// The layout engine: paper, units, the flow cursor's page breaks, margins per
// page and for the pages to come, the context stack, the page-count
// placeholder, objects by group and template element, colours and the
// report link (progress events: tests/vpe/wnd).
#include <gtest/gtest.h>

#include <wx/xml/xml.h>

#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "luaAppConsole.h"
#include "testSupport.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
// The cast needs SetTextObject to have made the context a text one, as CreateObject returns a
// general object. The object lands on the engine's current page, so a caller breaks the page first
// when it wants a later one.
vpeObjectText* AddText(vpeEditorEngine& engine, const wxString& text, const wxRect& rect, int group = -1)
{
    vpeContext context;
    context.SetTextObject(text).SetRect(rect.x, rect.y, rect.width, rect.height).SetGroupId(group);
    return static_cast<vpeObjectText*>(engine.CreateObject(context));
}

// A console whose report run is recorded (the report compiler runs it in
// the program).
class RecordingConsole : public advTemplateConsole
{
public:
    using advTemplateConsole::advTemplateConsole;
    // Returning true makes ReloadReport succeed once it gets this far. Only the node's address is
    // kept, so the node must outlive the checks on runs.
    bool NodeReport(wxXmlNode* node, const wxString& name) override
    {
        runs.push_back({node, name});
        return true;
    }
    std::vector<std::pair<wxXmlNode*, wxString>> runs;
};
} // namespace

TEST(VpeEngineLayoutTest, PaperSizesAndUnits)
{
    // Sizes are in tenths of a millimetre, so {2100, 2970} is A4. Code 0 has no fixed size and
    // answers -1 for both sides.
    const std::pair<int, wxSize> papers[] = {{0, {-1, -1}},      {3, {2100, 2970}},  {12, {2970, 4200}},
                                             {14, {1480, 2100}}, {64, {4200, 5940}}, {68, {1050, 1480}},
                                             {118, {5940, 8410}}};
    for (const auto& [code, size] : papers)
        EXPECT_EQ(vpeEditorEngine::GetPaperSize(code), size) << code;
    vpeEditorEngine engine(3, 1);
    engine.SetPaperSize(12);
    // Orientation 2 swaps the sides: 2970 x 4200 becomes 4200 x 2970.
    engine.SetPaperOrientation(2);
    EXPECT_EQ(engine.GetPageSize(), wxSize(4200, 2970));
    vpeEditorEngine a4;
    // 254 tenths of a millimetre are one inch, here 96 pixels. -100 gives -37.8, which is cut
    // towards zero to -37 and not rounded down to -38.
    EXPECT_EQ(a4.DocToDevice(254), 96);
    EXPECT_EQ(a4.DocToDevice(-100), -37);
    AssertCounter counter;
    // An unknown code asserts once and falls back to A4, so the caller still gets a usable size.
    EXPECT_EQ(vpeEditorEngine::GetPaperSize(7), wxSize(2100, 2970));
    EXPECT_EQ(counter.Count(), 1);
}

TEST(VpeEngineLayoutTest, NeedAndSkipBreakPagesAtTheBottomMargin)
{
    vpeEditorEngine engine(3, 1);
    engine.RemoveAllPages();
    // A4 with the bottom margin 150: 2970 - 150 = 2820.
    engine.SetCursor(300, 2700);
    // 2700 + 120 = 2820 just reaches the limit and still fits; one unit more, 2821, breaks the
    // page.
    EXPECT_FALSE(engine.Need(120, 0));
    EXPECT_EQ(engine.GetPageCount(), 1);
    EXPECT_TRUE(engine.Need(121, 0));
    EXPECT_EQ(engine.GetPageCount(), 2);
    EXPECT_EQ(engine.GetPageCurrent(), 2);
    // A break puts the cursor at the new page's left and top margins, so the 300 set before is
    // lost.
    EXPECT_EQ(engine.GetCursor(), wxPoint(80, 150));
    // The reserve counts: 100 fits alone, not with 30 kept free.
    engine.SetCursor(80, 2700);
    // 2700 + 100 + 30 = 2830 passes 2820, although the 100 alone would end at 2800.
    EXPECT_TRUE(engine.Need(100, 30));
    EXPECT_EQ(engine.GetPageCurrent(), 3);

    engine.SetCursor(300, 1000);
    // Without a break Skip adds the height, 1000 + 50, and also takes x back to the left margin.
    EXPECT_FALSE(engine.Skip(50, 0));
    EXPECT_EQ(engine.GetCursor(), wxPoint(80, 1050));
    engine.SetCursor(300, 2800);
    // 2800 + 50 = 2850 passes 2820, so Skip breaks the page.
    EXPECT_TRUE(engine.Skip(50, 0));
    EXPECT_EQ(engine.GetCursor(), wxPoint(80, 150)); // the height is not added

    // Taller than a page: one break, no loop.
    engine.ResetCursor();
    // 5000 can never fit in the 2670 between the margins. The count of 5 is the first page plus
    // one break each from the two Need calls above, Skip and this call.
    EXPECT_TRUE(engine.Need(5000, 0));
    EXPECT_EQ(engine.GetPageCount(), 5);
}

TEST(VpeEngineLayoutTest, PageBreakMakesTheLastPageCurrent)
{
    vpeEditorEngine engine(3, 1);
    engine.RemoveAllPages();
    // Asking the container for page 5 creates the missing pages up to it; the result itself is not
    // needed.
    engine.GetContainer()->GetPage(5);
    engine.SetMarginLeft(120, 5);
    engine.SetMarginTop(200, 5);
    // From page 2 the break goes straight to page 5, the last one, and adds no page. Only a break
    // made on the last page appends one, which gives the 6 below.
    ASSERT_TRUE(engine.SetPageCurrent(2));
    engine.PageBreak();
    EXPECT_EQ(engine.GetPageCount(), 5);
    EXPECT_EQ(engine.GetPageCurrent(), 5);
    // The cursor takes the margins of the page it arrives on, here those set for page 5 alone.
    EXPECT_EQ(engine.GetCursor(), wxPoint(120, 200));
    engine.PageBreak();
    EXPECT_EQ(engine.GetPageCount(), 6);

    // A window canvas has no pages: reported, then broken all the same.
    AssertCounter counter;
    engine.SetDocumentMode(0);
    engine.PageBreak();
    EXPECT_EQ(counter.Count(), 1);
    EXPECT_EQ(engine.GetPageCurrent(), 7);
    // There is no page 0: the call is refused and asserts. The counter adds up, so 2 includes the
    // assert of the break above.
    EXPECT_FALSE(engine.SetPageCurrent(0));
    EXPECT_EQ(counter.Count(), 2);
}

TEST(VpeEngineLayoutTest, MarginsOfOnePageOrOfEveryPage)
{
    vpeEditorEngine engine(3, 1);
    engine.RemoveAllPages();
    engine.GetContainer()->GetPage(3);
    // Page 7 does not exist; the margin asked for it is the general one.
    EXPECT_EQ(engine.GetMarginTop(7), 150);
    engine.SetMarginLeft(120, 2);
    EXPECT_EQ(engine.GetMarginLeft(1), 80);
    EXPECT_EQ(engine.GetMarginLeft(2), 120);
    EXPECT_EQ(engine.GetMarginLeft(3), 80);
    // Only the left margin of page 2 changed, so its width is 2100 - 120 - 80 = 1900.
    EXPECT_EQ(engine.GetMarginPageWidth(2), 2100 - 120 - 80);
    // Page -1 means the pages that exist and the base context too. Page 4, made afterwards, gets
    // its 130 from there.
    engine.SetMarginLeft(130, -1);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(engine.GetMarginLeft(page), 130) << page;
    engine.GetContainer()->GetPage(4);
    EXPECT_EQ(engine.GetMarginLeft(4), 130);
    EXPECT_EQ(engine.GetBaseContext().GetMarginLeft(1), 130);
    EXPECT_EQ(engine.GetMarginPageHeight(4), 2970 - 300);
}

TEST(VpeEngineLayoutTest, ContextStackRestoresTheBaseContext)
{
    vpeEditorEngine engine(3, 1);
    AssertCounter counter;
    // With nothing pushed the pop is refused with an assert.
    EXPECT_FALSE(engine.PopContext());
    EXPECT_EQ(counter.Count(), 1);
    engine.GetBaseContext().SetFontSize(11);
    // PushContext saves a copy of the base context and answers its index, so size 11 is kept at 0
    // and size 20 at 1.
    EXPECT_EQ(engine.PushContext(), 0);
    engine.GetBaseContext().SetFontSize(20).SetText("changed");
    EXPECT_EQ(engine.PushContext(), 1);
    // Removing an entry does not restore it. With index 1 gone the pop below takes entry 0 and
    // brings back size 11; the second removal finds no such index.
    EXPECT_TRUE(engine.RemoveContextAt(1));
    EXPECT_FALSE(engine.RemoveContextAt(1));
    EXPECT_TRUE(engine.PopContext());
    EXPECT_EQ(engine.GetBaseContext().GetFont().size, 11);
    EXPECT_EQ(engine.GetContextCount(), 0);
}

TEST(VpeEngineLayoutTest, PageCountLabelTakesTheObjectMadeBeforeTheCall)
{
    vpeEditorEngine engine(3, 1);
    engine.RemoveAllPages();
    // The placeholder stands twice in the text because both places must be filled in.
    vpeObjectText* footer = AddText(engine, "Page x / @99@ (@99@)", wxRect(0, 0, 100, 10));
    // The call records the object created last, so a report must create the text first and ask for
    // the label after. The label returned is the same fixed text each time.
    const wxString label = engine.GetPageCountLabel();
    EXPECT_EQ(label, "@99@");
    // Made after the call: not recorded, keeps its placeholder.
    vpeObjectText* later = AddText(engine, "later @99@", wxRect(0, 20, 100, 10));
    vpeContext picture;
    picture.SetImageObject("missing.png");
    engine.CreateObject(picture);
    // The picture was created after the later text, so this call records the picture and the text
    // stays unrecorded.
    engine.GetPageCountLabel(); // records the picture: left alone
    // Four breaks after the first page make 5 pages, the number written into the footer.
    for (int i = 0; i < 4; ++i)
        engine.PageBreak();
    engine.SetPageCountLabel();
    EXPECT_EQ(footer->GetText(), "Page x / 5 (5)");
    EXPECT_EQ(later->GetText(), "later @99@");
    // The record is emptied: a second call changes nothing.
    engine.PageBreak();
    engine.SetPageCountLabel();
    EXPECT_EQ(footer->GetText(), "Page x / 5 (5)");
}

TEST(VpeEngineLayoutTest, ObjectsRemovedByGroupNodeAndSelection)
{
    vpeEditorEngine engine(3, 1);
    engine.RemoveAllPages();
    // Three objects of group 4 go on page 1 and a fourth on page 2; the removal must count all 4,
    // so it works across pages.
    for (int i = 0; i < 3; ++i)
        AddText(engine, "a", wxRect(0, i * 10, 10, 10), 4);
    engine.PageBreak();
    AddText(engine, "b", wxRect(0, 0, 10, 10), 4);
    vpeObjectText* other = AddText(engine, "c", wxRect(0, 10, 10, 10), 5);
    EXPECT_EQ(engine.RemoveObjectsOfGroup(4), 4);
    EXPECT_EQ(engine.GetObject(other->GetId()), other);
    EXPECT_EQ(engine.RemoveObjectsOfNode("body"), 0); // no template

    // The console is handed to the engine and never deleted here. It is what turns an element name
    // such as "body" into a group number.
    auto* console = new advTemplateConsole(&engine);
    engine.SetTemplateConsole(console);
    // Only the id is kept, because the object is gone once its group is removed.
    const int body = AddText(engine, "d", wxRect(0, 30, 10, 10), console->GetGroupId("body"))->GetId();
    EXPECT_EQ(engine.RemoveObjectsOfNode("body"), 1);
    EXPECT_EQ(engine.GetObject(body), nullptr);

    // The id is read now: the pointer is no longer valid after the removal below.
    const int otherId = other->GetId();
    engine.SelectAll();
    engine.RemoveSelectedObjects();
    EXPECT_EQ(engine.GetObject(otherId), nullptr);
    EXPECT_EQ(engine.GetContainer()->GetSelectedCount(), 0);
}

TEST(VpeEngineLayoutTest, TranslateObjMovesTheObjectsOfTheNamedElements)
{
    vpeEditorEngine engine(3, 1);
    engine.RemoveAllPages();
    EXPECT_EQ(engine.TranslateObj("footer", 5, 5), 0); // no template
    auto* console = new advTemplateConsole(&engine);
    engine.SetTemplateConsole(console);
    advTemplateMatrix* footer = console->AddMatrix(1, 2, "footer", "report");
    advTemplateMatrix* header = console->AddMatrix(1, 1, "header", "report");
    vpeObjectText* left = AddText(engine, "l", wxRect(10, 100, 50, 10));
    vpeObjectText* right = AddText(engine, "r", wxRect(60, 100, 50, 10));
    vpeObjectText* title = AddText(engine, "t", wxRect(10, 10, 50, 10));
    // The cells tie each object to its matrix; TranslateObj finds the objects of "footer" through
    // them, not through their group.
    console->AddCell(left, "a1", wxString(), "report", footer);
    console->AddCell(right, "b1", wxString(), "report", footer);
    console->AddCell(title, "a1", wxString(), "report", header);
    engine.PageBreak();
    // The last argument is the target page, made by the break above. Both footer texts are moved
    // and counted, and y becomes 100 + 2000 = 2100.
    EXPECT_EQ(engine.TranslateObj("footer", 0, 2000, 2), 2);
    EXPECT_EQ(left->GetRect().y, 2100);
    EXPECT_EQ(left->GetPage(), 2);
    EXPECT_EQ(right->GetPage(), 2);
    EXPECT_EQ(title->GetPage(), 1);
    EXPECT_EQ(title->GetRect().y, 10);
    EXPECT_EQ(engine.TranslateObj("nothing", 1, 1), 0);
}

TEST(VpeEngineLayoutTest, ObjectColoursChangeTextsAndPicturesOnly)
{
    vpeEditorEngine engine(3, 1);
    engine.RemoveAllPages();
    vpeObjectText* text = AddText(engine, "t", wxRect(0, 0, 10, 10));
    vpeContext context;
    auto* picture = static_cast<vpeObjectImage*>(engine.CreateObject(context.SetImageObject("none.png")));
    auto* frame = static_cast<vpeObjectFrame*>(engine.CreateObject(context.SetType(vpeOBJECT_FRAME)));
    // The frame's colour is read beforehand, so the check does not depend on what the default is.
    const vpeColor before = frame->GetBackgroundColorStart();
    // The colours are the background's start, its end and the font's, in that order.
    engine.SetObjectColours(*wxRED, *wxBLUE, *wxGREEN);
    EXPECT_EQ(text->GetBackgroundColorStart(), vpeColor(255, 0, 0));
    EXPECT_EQ(text->GetBackgroundColorEnd(), vpeColor(0, 0, 255));
    EXPECT_EQ(text->GetFontColor(), *wxGREEN);
    EXPECT_EQ(picture->GetBackgroundColorStart(), vpeColor(255, 0, 0));
    EXPECT_EQ(frame->GetBackgroundColorStart(), before);
}

TEST(VpeEngineLayoutTest, ReloadReportRunsTheReportNodeAgain)
{
    vpeEditorEngine engine(3, 1);
    EXPECT_FALSE(engine.ReloadReport()); // no template
    auto* console = new RecordingConsole(&engine);
    engine.SetTemplateConsole(console);
    EXPECT_FALSE(engine.ReloadReport()); // no Lua state yet
    // Passing true creates the Lua state, which gets ReloadReport past its second condition; the
    // node is still missing.
    luaAppConsole* lua = console->GetLuaConsole(true);
    ASSERT_NE(lua, nullptr);
    EXPECT_FALSE(engine.ReloadReport()); // no "nodeReport"
    EXPECT_TRUE(console->runs.empty());
    wxXmlNode report(wxXML_ELEMENT_NODE, "report");
    // Lua holds only the address of this local node.
    lua->SetGlobalXmlNode("nodeReport", &report);
    lua->SetGlobalString("nameReport", "classement");
    EXPECT_TRUE(engine.ReloadReport());
    ASSERT_EQ(console->runs.size(), 1u);
    EXPECT_EQ(console->runs[0].first, &report);
    EXPECT_EQ(console->runs[0].second, "classement");
    // The node is destroyed before the engine, being declared after it, so the global is cleared
    // while the node still exists.
    lua->SetGlobalNil("nodeReport");
}
