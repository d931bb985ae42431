// The page-view functions of the script window library on real views:
// preview frames and their placement on a display, banner objects and style
// contexts, the flow cursor's page tests, margins per page, the page-count
// label, memory bitmaps and shaped frames, and the failure values of bad
// arguments and of objects gone.
#include <gtest/gtest.h>

#include "advContext.h"
#include "advFrameShaped.h"
#include "luaWndDetail.h"
#include "luaWndTestSupport.h"
#include "myLibraries.h"
#include "vpeBanner.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeObject.h"

namespace
{
// The cases drive the library from script text and check the outcome on the C++ objects behind it.
// PagedView makes a view through the script, under the global v, and returns the same view as a
// pointer; LastFrame finds a frame the script has just opened. Most cases build up state on one
// view, so the order of their steps matters.
class LuaWndEditorTest : public LuaWndTest
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base fixture's, so the base setup has to be called by
        // hand; it runs before the script libraries are installed.
        LuaWndTest::SetUpTestSuite();
        myLibraries::Install({"lua_page", "adv_grid", "adv_message"});
    }
    // The display list is set through a free function and would outlast the case. Resetting it in
    // the destructor also covers a case that stopped early on a failed assertion.
    ~LuaWndEditorTest() override { luaWndDetail::SetDisplayAreas(nullptr); }

    // A paged view of 1000 x 2000 units with a bottom margin of 100.
    vpeEditor* PagedView()
    {
        // An EXPECT, because the fatal assertions return without a value and cannot stand in a
        // function that returns a pointer. Callers check the pointer instead.
        EXPECT_TRUE(Run("v = wnd.CreateEditor({parent = panel, rect = {x = 0, y = 0, width = 300, height = 200}})"));
        vpeEditor* view = nullptr;
        // The script call hands back no pointer, so the view is looked up among the panel's
        // children; with several, the last one found wins.
        for (wxWindow* child : panel->GetChildren())
            if (auto* found = dynamic_cast<vpeEditor*>(child))
                view = found;
        if (view)
        {
            // With a height of 2000 and a bottom margin of 100, the room on a page is easy to work
            // out. The left margin of 20 makes a return to the line start visible in the cursor's
            // position.
            view->GetEngine()->SetTotalSize(wxSize(1000, 2000));
            view->SetMarginBottom(100);
            view->SetMarginTop(0);
            view->SetMarginLeft(20);
        }
        return view;
    }

    vpeFrame* LastFrame()
    {
        vpeFrame* found = nullptr;
        // Frames opened earlier in a case are still in the toolkit's list. New top-level windows
        // are appended to it, so the last match is the newest frame.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<vpeFrame*>(window))
                found = frame;
        return found;
    }
};
} // namespace

TEST_F(LuaWndEditorTest, PreviewFramesArePagedWithoutMarginsAndPlacedOnTheirDisplay)
{
    // Two displays side by side, the second starting at x = 1920, make the placement independent
    // of the machine's real screens.
    luaWndDetail::SetDisplayAreas([] { return std::vector<wxRect>{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}; });
    ASSERT_TRUE(Run("f = wnd.CreateFrameEditor({caption = 'T'})"));
    vpeFrame* frame = LastFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "T");
    vpeEditor* view = frame->GetEditor(false);
    EXPECT_EQ(view->GetDocumentMode(), 1);
    EXPECT_EQ(view->GetContext()->GetMarginLeft(2), 0);
    EXPECT_EQ(view->GetContext()->GetSpacingTop(), 0);
    EXPECT_EQ(Global("wnd.GetEditor(f) ~= nil"), "true");

    // The pixel unit gives document mode 0, where the frame made without a unit has mode 1.
    ASSERT_TRUE(Run("f2 = wnd.CreateFrameEditor({caption = 'P', unit = 'px'})"));
    EXPECT_EQ(LastFrame()->GetEditor(false)->GetDocumentMode(), 0);

    int x = 10;
    int y = 20;
    // Display numbers count from 0, and the point is changed in place: on display 1, x becomes
    // 1920 + 10 = 1930 and y stays 20. The numbers 7 and -1 match neither display, so the call
    // returns false and leaves the point as it was.
    EXPECT_TRUE(luaWndDetail::OffsetToDisplay(1, x, y));
    EXPECT_EQ(wxPoint(x, y), wxPoint(1930, 20));
    EXPECT_FALSE(luaWndDetail::OffsetToDisplay(7, x, y));
    EXPECT_FALSE(luaWndDetail::OffsetToDisplay(-1, x, y));
    EXPECT_EQ(wxPoint(x, y), wxPoint(1930, 20));
    ASSERT_TRUE(
        Run("f3 = wnd.CreateFrameEditor({caption = 'D', display = 1, x = 10, y = 20, width = 400, height = 300})"));
    EXPECT_EQ(LastFrame()->GetPosition(), wxPoint(1930, 20));
    // An unknown display does not stop the frame from being made; its position is taken as given,
    // without an offset.
    ASSERT_TRUE(
        Run("f4 = wnd.CreateFrameEditor({caption = 'E', display = 7, x = 10, y = 20, width = 400, height = 300})"));
    EXPECT_EQ(LastFrame()->GetPosition(), wxPoint(10, 20));

    EXPECT_EQ(Global("wnd.CreateFrameEditor()"), "nil");
    EXPECT_EQ(Global("wnd.AttachProcess(f)"), "true");
    // The chain is true only if the three calls succeed, since 'and' stops at the first false.
    EXPECT_EQ(Global("wnd.OpenProgressBar(f, 'p') and wnd.SetProgressBar(f, 3) and wnd.CloseProgressBar(f, 'q')"),
              "true");
    EXPECT_EQ(Global("wnd.GetEditor(button)"), "nil");
    // A closed frame is no frame any more.
    LastFrame()->Destroy();
    // Destroying a top-level window only queues it for deletion, which happens in idle processing.
    // Without these two steps the frame would still exist when the script asks for its editor.
    PumpUntil([] { return false; }, 0);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(Global("wnd.GetEditor(f4)"), "nil");
}

TEST_F(LuaWndEditorTest, BannerObjectsAndContexts)
{
    ASSERT_TRUE(Run("b = wnd.CreateBanner({parent = panel, width = 200, height = 40})"));
    // The first two objects get consecutive numbers, the first being 0. Updating 0 succeeds, while
    // -1, 0.5 and 99 name no object and are refused. Setting the margin through the banner reaches
    // the context of its view, which is checked below.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.AddObject(b, {text = 'a'}) + 1 == wnd.AddObject(b, {text = 'b'})", "true"},
        {"wnd.AddObject(b, {text = 'a'}, 3)", "nil"},
        {"wnd.AddObject(button, {})", "nil"},
        {"wnd.UpdateObject(b, -1, {})", "false"},
        {"wnd.UpdateObject(b, 0, {text = 'z'})", "true"},
        {"wnd.UpdateObject(b, 0.5, {})", "false"},
        {"wnd.UpdateObject(b, 99, {})", "false"},
        {"wnd.SetContext(wnd.GetEditor(b), 5)", "false"},
        {"wnd.SetContext(b, {margin_left = 7})", "true"},
        {"wnd.SetContext(b)", "false"},
        {"wnd.GetContext(button)", "nil"},
        {"wnd.PushContext(button)", "false"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
    vpeBanner* banner = nullptr;
    for (wxWindow* child : panel->GetChildren())
        if (auto* found = dynamic_cast<vpeBanner*>(child))
            banner = found;
    ASSERT_NE(banner, nullptr);
    vpeEditor* view = banner->GetEditor();
    vpeContext made;
    // Reading the text back from the object shows that the update changed the object itself,
    // beyond returning true.
    EXPECT_EQ(view->GetObject(0)->ToContext(made).GetText(), "z");
    EXPECT_EQ(view->GetContext()->GetMarginLeft(2), 7);

    // A saved context comes back after a change.
    ASSERT_TRUE(Run("v = wnd.GetEditor(b) saved = wnd.GetContext(v)"));
    // The push keeps the margin of 7, the change sets 90, and the pop brings 7 back. The calls'
    // own results would not show this, so the margin is read from the view.
    EXPECT_EQ(Global("wnd.PushContext(v) and wnd.SetContext(v, {margin_left = 90}) and wnd.PopContext(v)"), "true");
    EXPECT_EQ(view->GetContext()->GetMarginLeft(2), 7);
    // The value from GetContext is a snapshot: changing the view to 3 does not alter it, and
    // setting it again restores 7.
    EXPECT_EQ(Global("wnd.SetContext(v, {margin_left = 3}) and wnd.SetContext(v, saved)"), "true");
    EXPECT_EQ(view->GetContext()->GetMarginLeft(2), 7);
}

TEST_F(LuaWndEditorTest, ObjectsAndTheirHandles)
{
    vpeEditor* view = PagedView();
    ASSERT_NE(view, nullptr);
    // These run in order on one view. The object o has number 0 until it is removed; a second
    // removal then fails, and so does drawing it. A script's handle survives its object: after
    // RemoveAllPages, asking o2 for its number gives nil. Object numbers must be real numbers
    // here, so the text '0' is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"o = wnd.CreateObject(v, {text = 'x', width = 100, height = 50}) return o ~= nil", ""},
        {"wnd.GetCountObjects(v)", "1"},
        {"wnd.GetLastObjectId(v)", "0"},
        {"obj.GetId(wnd.GetObject(v, 0))", "0"},
        {"wnd.GetObject(v, -1)", "nil"},
        {"wnd.GetObject(v)", "nil"},
        {"wnd.GetObject(v, '0')", "nil"},
        {"wnd.SelectObject(v, o) and #wnd.GetSelectedObjects(v)", "1"},
        {"obj.GetId(wnd.GetObjectFocus(v))", "0"},
        {"wnd.UnselectAllObjects(v) and #wnd.GetSelectedObjects(v)", "0"},
        {"wnd.RemoveObject(v, o)", "true"},
        {"wnd.RemoveObject(v, o)", "false"},
        {"wnd.DrawObjMemoryDC(v, o)", "false"},
        {"wnd.GetObject(v, 0)", "nil"},
        {"wnd.RemoveObjectByGroup(v, '')", "0"},
        {"wnd.RemoveObjectByGroup(v, 'g')", "0"},
        {"wnd.CreateObject(button, {})", "nil"},
        {"wnd.GetCountObjects(button)", "nil"},
        {"o2 = wnd.CreateObject(v, {text = 'y'}) return wnd.RemoveAllPages(v)", ""},
        {"obj.GetId(o2)", "nil"},
        {"type(wnd.GetContainer(v))", "userdata"},
        {"wnd.GetMode(v)", "0"},
        {"wnd.SetMode(v, 1, false) and wnd.GetMode(v)", "1"},
        {"wnd.SetMode(v)", "false"},
        {"wnd.SetRegion(v) and wnd.IsRegion(v)", "true"},
        {"wnd.SetScale(v, false) and wnd.IsScale(v)", "false"},
        {"wnd.SetTransparentColor(v, color.Create(1, 2, 3)) and color.Red(wnd.GetTransparentColor(v))", "1"},
        {"wnd.SetTotalSize(v, 1000, 2000) and wnd.GetTotalSize(v).width", "1000"},
        {"wnd.SetTotalSize(v, 1000)", "false"},
        {"wnd.UnitToPixelZoom(v, {x = 0}).width", "0"},
        {"wnd.AttachProcess(button)", "false"},
        {"wnd.OpenProgressBar(v, 'p', 10) and wnd.SetProgressBar(v, 5, 'q') and wnd.CloseProgressBar(v, 'r')", "true"},
        {"wnd.OpenProgressBar(button, 'p')", "false"},
        {"wnd.CloseProgressBar(v)", "false"},
    };
    for (const auto& [code, expected] : cases)
    {
        // An empty expected text marks a row of whole statements, such as an assignment, which is
        // run as a chunk instead of being evaluated. An empty string therefore cannot be used as
        // an expected result in this table.
        if (expected[0] == '\0')
            EXPECT_TRUE(Run(code)) << code;
        else
            EXPECT_EQ(Global(code), expected) << code;
    }
}

TEST_F(LuaWndEditorTest, FlowTestsMarginsAndPageCountFollowTheEngine)
{
    vpeEditor* view = PagedView();
    ASSERT_NE(view, nullptr);
    const int bottom = view->GetPageHeight() - view->GetMarginBottom(-1);
    // Places the cursor so that the given number of units remains above the bottom margin. The
    // column of 300 is well away from the left margin, so a move back to the margin can be seen.
    auto room = [&](int units) { view->SetCursorPosition(300, bottom - units); };

    // Skip returns true when it had to start a new page: 30 units are left and 50 are asked for.
    // With 100 left it stays on the page, moves down 50 and returns to the left margin.
    room(30);
    EXPECT_EQ(Global("wnd.Skip(v, 50)"), "true");
    EXPECT_EQ(view->GetPageCount(), 2);
    room(100);
    EXPECT_EQ(Global("wnd.Skip(v, 50)"), "false");
    EXPECT_EQ(view->GetCursorPosition(), wxPoint(view->GetMarginLeft(-1), bottom - 50));
    // Need compares the room with the sum of its two amounts: 60 is less than 50 + 20 = 70, so a
    // page is added, while 80 is enough. It also returns false for a call without amounts, so
    // false alone does not mean that there is room.
    room(60);
    EXPECT_EQ(Global("wnd.Need(v, 50, 20)"), "true");
    EXPECT_EQ(view->GetPageCount(), 3);
    room(80);
    EXPECT_EQ(Global("wnd.Need(v, 50, 20)"), "false");
    EXPECT_EQ(Global("wnd.Need(v)"), "false");
    EXPECT_EQ(Global("wnd.Skip(v, 'x')"), "false");

    // Without a page number the margin goes to the three existing pages and to the context. With
    // one, it goes to that page alone and the context keeps 150. Pages 9 and 0 do not exist, so
    // those calls are refused and change nothing.
    EXPECT_EQ(Global("wnd.SetMarginLeft(v, 150)"), "true");
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(view->GetMarginLeft(page), 150) << page;
    EXPECT_EQ(view->GetContext()->GetMarginLeft(2), 150);
    EXPECT_EQ(Global("wnd.SetMarginLeft(v, 170, 2)"), "true");
    EXPECT_EQ(view->GetMarginLeft(1), 150);
    EXPECT_EQ(view->GetMarginLeft(2), 170);
    EXPECT_EQ(view->GetMarginLeft(3), 150);
    EXPECT_EQ(Global("wnd.SetMarginLeft(v, 190, 9)"), "false");
    EXPECT_EQ(Global("wnd.SetMarginLeft(v, 190, 0)"), "false");
    EXPECT_EQ(view->GetMarginLeft(1), 150);
    EXPECT_EQ(view->GetContext()->GetMarginLeft(2), 150);
    EXPECT_EQ(Global("wnd.GetMarginLeft(v, 2)"), "170");
    EXPECT_EQ(Global("wnd.SetPageCurrent(v, 4)"), "false");
    EXPECT_EQ(Global("wnd.SetPagePreview(v, 2) and wnd.GetPagePreview(v)"), "2");
    EXPECT_EQ(Global("wnd.SetCursor(v, 5, 6) and wnd.GetCursor(v).x + wnd.GetCursorY(v)"), "11");

    // The label is a placeholder put into the text while the final count is still unknown;
    // SetPageCountLabel later replaces it with the number of pages, 3 here. Asking for the label
    // again after the object is made must not keep the first one from being replaced.
    ASSERT_TRUE(Run("lbl = wnd.GetPageCountLabel(v) t = wnd.CreateObject(v, {text = 'Page ' .. lbl})"
                    " wnd.GetPageCountLabel(v)"));
    EXPECT_EQ(Global("wnd.SetPageCountLabel(v) and obj.GetText(t)"), "Page 3");
    EXPECT_EQ(Global("wnd.PageBreak(v) and wnd.GetPageCount(v)"), "4");
    EXPECT_EQ(Global("wnd.RemovePage(v, 9)"), "false");
    EXPECT_EQ(Global("wnd.GetPageCount(button)"), "0");
}

TEST_F(LuaWndEditorTest, MemoryBitmapsAndShapes)
{
    vpeEditor* view = PagedView();
    ASSERT_NE(view, nullptr);
    // Without a size, or with 0 by 0, the buffer is 1920 by 1080. A width of 40000 and a mode of
    // 3.5 are refused, and the buffer keeps its size.
    EXPECT_EQ(Global("wnd.SetGraphicsMode(v, 3)"), "true");
    EXPECT_EQ(view->GetEngine()->GetBufferSize(), wxSize(1920, 1080));
    EXPECT_EQ(Global("wnd.SetGraphicsMode(v, 3, 0, 0) and wnd.GetGraphicsMode(v)"), "3");
    EXPECT_EQ(view->GetEngine()->GetBufferSize(), wxSize(1920, 1080));
    EXPECT_EQ(Global("wnd.SetGraphicsMode(v, 3, 40000, 10)"), "false");
    EXPECT_EQ(Global("wnd.SetGraphicsMode(v, 3.5)"), "false");
    EXPECT_EQ(view->GetEngine()->GetBufferSize(), wxSize(1920, 1080));

    // The sizes come from script globals, not from arguments. The width is widthBody plus 1; the
    // height of 251 is 11 more than 40 + 10 x 20 + 0 = 240.
    ASSERT_TRUE(Run("heightHeader = 40 heightBody = 20 heightFooter = 0 widthBody = 300"
                    " s = wnd.ResizeMemoryDC(v, 10)"));
    EXPECT_EQ(Global("s.width .. 'x' .. s.height"), "301x251");
    EXPECT_EQ(view->GetEngine()->GetBufferSize(), wxSize(301, 251));
    // Ten times 20000 is too tall for a buffer. The answer is then a size of 0 by 0, not nil, so a
    // script can still read its fields; a window that is no view gets the same.
    ASSERT_TRUE(Run("heightBody = 20000 s = wnd.ResizeMemoryDC(v, 10)"));
    EXPECT_EQ(Global("s.width .. 'x' .. s.height"), "0x0");
    EXPECT_EQ(Global("wnd.ResizeMemoryDC(button).width"), "0");

    // The area can be left out, given as a table or given as four numbers. SetShape is refused for
    // v, whose parent is a plain panel; the view made inside a shaped frame further down is
    // accepted.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.ResetMemoryDC(v)", "true"},
        {"wnd.ResetMemoryDC(v, {x = 0, y = 0, width = 10, height = 10})", "true"},
        {"wnd.ResetMemoryDC(v, 0, 0, 10, 10)", "true"},
        {"wnd.ResetMemoryDC(button)", "false"},
        {"wnd.ShowMemoryDC(button)", "false"},
        {"wnd.DrawMemoryDC(v)", "true"},
        {"wnd.DrawRectMemoryDC(v, {x = 0, y = 0, width = 5, height = 5})", "true"},
        {"wnd.DrawRectMemoryDC(v)", "false"},
        {"wnd.ShowMemoryDC(v, 0, 0, 5, 5)", "true"},
        {"wnd.SetShape(v)", "false"},
        {"wnd.SetShape(button, {})", "false"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;

    // Rectangles are given for a 1920 by 1080 design and scaled to the real size: at 960 by 540
    // each value is halved, and at the design size nothing changes.
    EXPECT_EQ(luaWndDetail::ScaleDesignRect(wxRect(100, 100, 200, 200), wxSize(960, 540)), wxRect(50, 50, 100, 100));
    EXPECT_EQ(luaWndDetail::ScaleDesignRect(wxRect(100, 100, 200, 200), wxSize(1920, 1080)),
              wxRect(100, 100, 200, 200));
    advContext context;
    context.SetParent(frame).SetSize(wxSize(960, 540));
    // Not deleted here: the frame is a child of the test's frame, and the toolkit destroys it with
    // its parent.
    auto* shaped = new advFrameShaped(context);
    shaped->SetSize(960, 540);
    host->SetGlobalWnd("shaped", shaped);
    EXPECT_EQ(Global("wnd.SetShape(shaped, {x = 100, y = 100, width = 200, height = 200}, 'absent.png', 1, 2, 7)"),
              "true");
    EXPECT_EQ(Global("wnd.SetShape(shaped)"), "false");
    // A view in memory-bitmap mode shapes its shaped frame after its objects.
    ASSERT_TRUE(
        Run("sv = wnd.CreateEditor({parent = shaped, unit = 'px', rect = {width = 200, height = 100}})"
            " wnd.SetGraphicsMode(sv, 3, 200, 100) wnd.CreateObject(sv, {text = 'a', width = 50, height = 20})"));
    EXPECT_EQ(Global("wnd.SetShape(sv)"), "true");
    EXPECT_EQ(Global("wnd.ResetMemoryDC(shaped) and wnd.ShowMemoryDC(shaped)"), "true");
}
