// The accordion: fold rules per style, vetoed changes, caption metrics,
// gradient geometry, hit testing, clicks, and one painted smoke.
#include <vector>

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

#include "advAccordion.h"
#include "testGuiPump.h"
#include "widgetTestSupport.h"

namespace
{
// Clearing is what fills the bitmap with the colour, since a new wxBitmap has no defined content.
wxBitmap Square(int size, const wxColour& colour)
{
    wxBitmap bitmap(size, size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    return bitmap;
}

// Keeps a log of the accordion's events in the order they arrive, one text each: name, selection,
// old selection. "expanding 1 -1" is fold 1 about to open with nothing selected before. The bound
// handlers hold a pointer to the recorder, so it must not move or go away while the accordion can
// still send these events.
struct Recorder
{
    std::vector<wxString> events;
    bool vetoExpanding = false;
    void Attach(wxAccordion& accordion)
    {
        // One outer lambda builds the four handlers; the inner one copies the name, as a
        // wxBookCtrlEvent handler has no other way here to tell which entry to write. The entry is
        // added before the veto, so a refused opening is logged too.
        auto record = [this](const char* name) {
            return [this, name](wxBookCtrlEvent& event) {
                events.push_back(wxString::Format("%s %d %d", name, event.GetSelection(), event.GetOldSelection()));
                if (vetoExpanding && wxString(name) == "expanding")
                    event.Veto();
            };
        };
        accordion.Bind(wxEVT_ACCORDION_EXPANDING, record("expanding"));
        accordion.Bind(wxEVT_ACCORDION_EXPANDED, record("expanded"));
        accordion.Bind(wxEVT_ACCORDION_COLLAPSING, record("collapsing"));
        accordion.Bind(wxEVT_ACCORDION_COLLAPSED, record("collapsed"));
    }
};
} // namespace

// Builds the accordions under the fixture's frame and reads back the order in which the folds are
// placed.
class advAccordionTest : public WidgetTest
{
protected:
    // Returns a 300 by 400 accordion, laid out at once so that rectangles can be read without
    // showing the frame. Both 12 by 12 buttons are set because caption metrics are not computed
    // when they are missing. The pages are titled "Pli 0", "Pli 1" and so on, and the folds start
    // closed. The frame is the parent and destroys the accordion.
    advAccordion* MakeAccordion(long style, int folds = 3)
    {
        advContext context;
        context.SetParent(frame).SetStyle(style).SetSize(wxSize(300, 400));
        auto* accordion = new advAccordion(context);
        accordion->SetCollapseButton(Square(12, *wxRED));
        accordion->SetExpandButton(Square(12, *wxGREEN));
        for (int i = 0; i < folds; ++i)
        {
            auto* page = new wxPanel(accordion, wxID_ANY, wxDefaultPosition, wxSize(100, 60));
            accordion->AddPage(page, wxString::Format("Pli %d", i));
        }
        accordion->SetSize(300, 400);
        accordion->Layout();
        return accordion;
    }

    // Gives the titles from top to bottom by sorting on each fold's y, so a test can compare
    // placement with page order. Two folds at the same y would be ordered by title.
    static std::vector<wxString> FoldOrder(wxAccordion& accordion)
    {
        std::vector<std::pair<int, wxString>> ys;
        for (size_t i = 0; i < accordion.GetPageCount(); ++i)
            ys.emplace_back(accordion.GetFoldRect(i).y, accordion.GetPageText(i));
        std::sort(ys.begin(), ys.end());
        std::vector<wxString> names;
        for (const auto& y : ys)
            names.push_back(y.second);
        return names;
    }
};

TEST_F(advAccordionTest, TogglesSendVetoableEvents)
{
    advAccordion* accordion = MakeAccordion(0);
    Recorder recorder;
    recorder.Attach(*accordion);
    EXPECT_EQ(accordion->GetName(), "advAccordion");
    EXPECT_EQ(accordion->GetSelection(), -1);
    EXPECT_TRUE(accordion->IsCollapsed(0));

    // The return value is the selection before the call, so -1 here and 1 on the next call.
    EXPECT_EQ(accordion->SetSelection(1), -1);
    EXPECT_TRUE(accordion->IsExpanded(1));
    EXPECT_EQ(accordion->GetSelection(), 1);
    // A second call on the open fold closes it; the selection stays the toggled fold.
    EXPECT_EQ(accordion->SetSelection(1), 1);
    EXPECT_TRUE(accordion->IsCollapsed(1));
    EXPECT_EQ(accordion->GetSelection(), 1);
    // Closing fold 1 reports 1 as both new and old selection, since the toggled fold was already
    // selected.
    EXPECT_EQ(recorder.events, (std::vector<wxString>{"expanding 1 -1", "expanded 1 -1", "collapsing 1 1",
                                                      "collapsed 1 1"}));

    recorder.events.clear();
    recorder.vetoExpanding = true;
    // Kept to show that a refused opening leaves the layout as it was, along with the selection.
    const wxRect before = accordion->GetFoldRect(2);
    accordion->SetSelection(2);
    EXPECT_TRUE(accordion->IsCollapsed(2));
    EXPECT_EQ(accordion->GetSelection(), 1);
    EXPECT_EQ(accordion->GetFoldRect(2), before);
    EXPECT_EQ(recorder.events, (std::vector<wxString>{"expanding 2 1"}));

    // Silent changes send nothing.
    recorder.events.clear();
    // The result tells whether the fold changed: the first call opens it, the second finds it open
    // already.
    EXPECT_TRUE(accordion->Expand(0));
    EXPECT_FALSE(accordion->Expand(0));
    EXPECT_EQ(accordion->ChangeSelection(0), 0);
    EXPECT_TRUE(recorder.events.empty());

    // A disabled fold closes and ignores clicks.
    accordion->Expand(2);
    // The fold was opened just before, so that disabling it has something to close.
    EXPECT_TRUE(accordion->DisableFold(2));
    EXPECT_TRUE(accordion->IsFoldDisabled(2));
    EXPECT_TRUE(accordion->IsCollapsed(2));
    // With one click on a caption enough to toggle, the click below is ignored because the fold is
    // disabled, not because it misses the button.
    accordion->SetCaptionToggles(1);
    accordion->ClickAt(accordion->GetFoldRect(2).GetPosition() + wxPoint(3, 3));
    EXPECT_TRUE(accordion->IsCollapsed(2));
    EXPECT_TRUE(accordion->EnableFold(2));

    // Missing folds: neutral answers.
    EXPECT_FALSE(accordion->IsCollapsed(9));
    EXPECT_FALSE(accordion->IsExpanded(9));
    EXPECT_FALSE(accordion->IsFoldEnabled(9));
    EXPECT_FALSE(accordion->IsFoldDisabled(9));
    EXPECT_FALSE(accordion->SetPageText(9, "x"));
    EXPECT_EQ(accordion->GetPageText(9), "");
    EXPECT_EQ(accordion->GetPageImage(9), -1);
    // A missing index leaves the selection alone and returns it, so both sides agree whatever it
    // is at this point.
    EXPECT_EQ(accordion->SetSelection(9), accordion->GetSelection());
    EXPECT_EQ(accordion->GetFoldCollapsedStyle(9, true), nullptr);
    EXPECT_EQ(accordion->GetFoldRect(9), wxRect());
}

TEST_F(advAccordionTest, StylesArrangeFolds)
{
    advAccordion* single = MakeAccordion(wxACCORDION_SINGLE_FOLD);
    Recorder recorder;
    recorder.Attach(*single);
    single->SetSelection(0);
    // Drops the events of the first opening, so the list compared below holds those of the second
    // alone.
    recorder.events.clear();
    single->SetSelection(2);
    EXPECT_TRUE(single->IsCollapsed(0));
    EXPECT_TRUE(single->IsExpanded(2));
    // Fold 0 closed without events of its own.
    EXPECT_EQ(recorder.events, (std::vector<wxString>{"expanding 2 0", "expanded 2 0"}));

    advAccordion* bottom = MakeAccordion(wxACCORDION_ALIGN_BOTTOM);
    const wxRect last = bottom->GetFoldRect(2);
    // wxRect's GetBottom is the last row inside the rectangle, hence the + 1 to reach the first
    // row below it; one spacing then separates the last fold from the client edge.
    EXPECT_EQ(last.GetBottom() + 1 + bottom->GetFoldSpacing(), bottom->GetClientSize().y);
    EXPECT_GT(bottom->GetFoldRect(0).y, 100);
    bottom->SetSelection(0);
    // With a fold open the stack reaches the top again, even when aligned to the bottom.
    EXPECT_EQ(bottom->GetFoldRect(0).y, bottom->GetFoldSpacing());

    advAccordion* first = MakeAccordion(wxACCORDION_EXPANDED_FIRST);
    first->SetSelection(2);
    // The open fold moves ahead of the others, which keep their page order.
    EXPECT_EQ(FoldOrder(*first), (std::vector<wxString>{"Pli 2", "Pli 0", "Pli 1"}));
    // Dropping the style puts the folds back in page order without a Layout call, though fold 2 is
    // still open.
    first->SetWindowStyleFlag(0);
    EXPECT_EQ(FoldOrder(*first), (std::vector<wxString>{"Pli 0", "Pli 1", "Pli 2"}));

    // A negative spacing is held at 0. The spacing also serves as the left margin, so after the
    // layout fold 0 sits at the very corner.
    first->SetFoldSpacing(-3);
    EXPECT_EQ(first->GetFoldSpacing(), 0);
    first->Layout();
    EXPECT_EQ(first->GetFoldRect(0).y, 0);
    EXPECT_EQ(first->GetFoldRect(0).x, 0);
}

TEST_F(advAccordionTest, RemovingTheSelectedPage)
{
    advAccordion* accordion = MakeAccordion(0);
    accordion->SetSelection(1);
    // The pointer is taken first because the index no longer leads to the page once it is removed.
    // Removal neither deletes nor reparents it, so the test destroys it itself.
    wxWindow* page = accordion->GetPage(1);
    EXPECT_TRUE(accordion->RemovePage(1));
    EXPECT_EQ(accordion->GetSelection(), -1);
    EXPECT_EQ(page->GetParent(), accordion);
    EXPECT_EQ(accordion->GetPageCount(), 2u);
    // Later pages move down one index: "Pli 2" was at 2 and is now at 1.
    EXPECT_EQ(accordion->GetPageText(1), "Pli 2");
    page->Destroy();
    EXPECT_EQ(accordion->ExpandAll(), 2u);
    EXPECT_TRUE(accordion->IsExpanded(0) && accordion->IsExpanded(1));
    EXPECT_EQ(accordion->RefreshExpanded(), 2u);
    EXPECT_TRUE(accordion->IsExpanded(1));
    EXPECT_EQ(accordion->CollapseAll(), 2u);
    EXPECT_TRUE(accordion->IsCollapsed(0) && accordion->IsCollapsed(1));
}

TEST_F(advAccordionTest, CaptionMetrics)
{
    advAccordion* accordion = MakeAccordion(0);
    const int A = accordion->GetSize().x;
    // Default margins: the largest of 20, font height + 10 and button height + 10.
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    // The caption must fit the font of whichever state is tallest, so all five styles are
    // measured, not just the one in use.
    int tallest = 0;
    for (const wxAccordionStyle* style :
         {&accordion->GetCollapsedStyle(), &accordion->GetExpandedStyle(), &accordion->GetCollapsedHighlightStyle(),
          &accordion->GetExpandedHighlightStyle(), &accordion->GetDisabledStyle()})
    {
        dc.SetFont(style->GetFont());
        tallest = std::max(tallest, dc.GetFontMetrics().height);
    }
    // The 12 pixel button asks for 22, already above the floor of 20, so the result is 22 unless a
    // font is taller than 12.
    EXPECT_EQ(accordion->GetCaptionHeight(), std::max({20, tallest + 10, 12 + 10}));

    accordion->SetButtonMargins(wxSize(5, 20));
    accordion->Layout();
    const int H = accordion->GetCaptionHeight();
    // The vertical margin counts above and below the button: 12 + 2 * 20 = 52.
    EXPECT_EQ(H, std::max(52, tallest + 10));
    // With A at 300 the button starts at 300 - 10 - 5 - 12 = 273, centred in the height; the text
    // width below is 300 - 20 - 5 - 12 = 263.
    EXPECT_EQ(accordion->GetButtonRect(), wxRect(A - 10 - 5 - 12, (H - 12) / 2, 12, 12));
    EXPECT_EQ(accordion->GetTextPosition(wxAccordion::PICTURE_COLLAPSED).x, 5);
    EXPECT_EQ(accordion->GetTextWidth(), A - 2 * (5 + 5) - 5 - 12);
    // The caption spacer of every fold follows.
    EXPECT_EQ(accordion->GetFold(0)->GetSize().y, H);

    auto* images = new wxImageList(16, 16);
    images->Add(Square(16, *wxBLUE));
    // The accordion takes ownership of the list, so the test does not delete it.
    accordion->AssignImageList(images);
    accordion->SetWindowStyleFlag(wxACCORDION_BUTTON_LEFT);
    accordion->Layout();
    // From the left, each part is 5 pixels after the one before: button at 5 to 17, icon at 22 to
    // 38, text at 43.
    EXPECT_EQ(accordion->GetButtonRect().x, 5);
    EXPECT_EQ(accordion->GetIconRect(), wxRect(5 + 5 + 12, (H - 16) / 2, 16, 16));
    EXPECT_EQ(accordion->GetTextPosition(wxAccordion::PICTURE_EXPANDED).x, 5 + 5 + 5 + 12 + 16);

    // Without both buttons nothing is computed.
    advContext context;
    context.SetParent(frame);
    advAccordion bare(context);
    // Well above 20, so the height would show it if the metrics were computed.
    bare.SetMinCaptionHeight(40);
    bare.Layout();
    EXPECT_EQ(bare.GetCaptionHeight(), 20);
    EXPECT_TRUE(bare.ArePicturesOutOfDate());
}

TEST_F(advAccordionTest, GradientDirections)
{
    struct Case
    {
        double angle;
        wxPoint2DDouble start, end;
    };
    const double W = 200, H = 20;
    // Angle 0 runs top to bottom and 90 left to right; full turns are dropped, so 450 and -270
    // equal 90. At a slant the line ends level with the far corner: for 45 degrees, (200, 20)
    // projected on the diagonal is (200 + 20) / 2 = 110 on both axes. For -45 the start is at y =
    // 20 - 110 = -90, outside the picture.
    const Case cases[] = {
        {0, {0, 0}, {0, H}},     {90, {0, 0}, {W, 0}},    {450, {0, 0}, {W, 0}},  {-270, {0, 0}, {W, 0}},
        {180, {0, H}, {0, 0}},   {-180, {0, H}, {0, 0}},  {-90, {W, 0}, {0, 0}},  {270, {W, 0}, {0, 0}},
        {45, {0, 0}, {110, 110}}, {-45, {110, H - 110}, {0, H}},
    };
    for (const Case& c : cases)
    {
        wxPoint2DDouble start, end;
        wxAccordion::GradientPoints(c.angle, W, H, start, end);
        EXPECT_NEAR(start.m_x, c.start.m_x, 1e-3) << c.angle;
        EXPECT_NEAR(start.m_y, c.start.m_y, 1e-3) << c.angle;
        EXPECT_NEAR(end.m_x, c.end.m_x, 1e-3) << c.angle;
        EXPECT_NEAR(end.m_y, c.end.m_y, 1e-3) << c.angle;
    }

    // A vertical gradient: start colour on top, end colour at the bottom;
    // a transparent border leaves the rounded corners transparent.
    wxAccordionStyle style;
    style.SetStartColour(*wxRED);
    style.SetEndColour(*wxBLUE);
    style.SetBorderColour(wxTransparentColour);
    wxPoint2DDouble start, end;
    wxAccordion::GradientPoints(0, 100, 30, start, end);
    const wxImage image =
        wxAccordion::RenderPicture(100, 30, 8, start, end, style, false, wxAccordion::SHAPE_ROUNDED).ConvertToImage();
    // One row in from each edge the blend has already begun, so the test asks for a strong colour,
    // not 255.
    EXPECT_GT(image.GetRed(50, 1), 200);
    EXPECT_GT(image.GetBlue(50, 28), 200);
    ASSERT_TRUE(image.HasMask());
    EXPECT_TRUE(image.IsTransparent(0, 0));
    EXPECT_FALSE(image.IsTransparent(50, 15));

    // A visible border is drawn in its colour on the edge.
    style.SetBorderColour(*wxGREEN);
    const wxImage bordered =
        wxAccordion::RenderPicture(100, 30, 0, start, end, style, true, wxAccordion::SHAPE_TOP_ROUNDED).ConvertToImage();
    EXPECT_EQ(bordered.GetGreen(50, 0), 255);
    // The start colour is red, so no red at all shows the border covers the gradient here.
    EXPECT_EQ(bordered.GetRed(50, 0), 0);
    EXPECT_EQ(bordered.GetGreen(50, 29), 255);
}

TEST_F(advAccordionTest, HitTestingAndClicks)
{
    advAccordion* accordion = MakeAccordion(0);
    accordion->Expand(0);
    accordion->Layout();
    const wxRect fold = accordion->GetFoldRect(0);
    // The button rectangle is relative to the caption, so the fold's position is added to get a
    // point HitTest understands.
    const wxRect button = accordion->GetButtonRect();
    const int H = accordion->GetCaptionHeight();
    long flags = 0;

    // This point lies in the spacing around the folds.
    EXPECT_EQ(accordion->HitTest(wxPoint(1, 1), &flags), -1);
    EXPECT_EQ(flags, wxACCORDION_HITTEST_NOWHERE);
    EXPECT_EQ(accordion->HitTest(fold.GetPosition() + button.GetPosition() + wxPoint(1, 1), &flags), 0);
    EXPECT_EQ(flags, wxACCORDION_HITTEST_ONCAPTION | wxACCORDION_HITTEST_ONBUTTON);
    // Transparent caption borders: no border flag on the outer pixel.
    EXPECT_EQ(accordion->HitTest(fold.GetPosition(), &flags), 0);
    EXPECT_EQ(flags, wxACCORDION_HITTEST_ONCAPTION);
    // Fold 0 is open, so its expanded style decides; hit testing sees the new colour without
    // another layout.
    accordion->GetExpandedStyle().SetBorderColour(*wxBLACK);
    accordion->HitTest(fold.GetPosition(), &flags);
    EXPECT_EQ(flags, wxACCORDION_HITTEST_ONCAPTION | wxACCORDION_HITTEST_ONCAPTIONBORDER);

    // The page area: margin near the edges, border flags with a visible page border colour.
    const wxPoint page = fold.GetPosition() + wxPoint(fold.width / 2, H + 20);
    // Half the width keeps the point clear of the side margins, and 20 rows below the caption puts
    // it inside the page.
    accordion->HitTest(page, &flags);
    EXPECT_EQ(flags, wxACCORDION_HITTEST_ONPAGE);
    accordion->HitTest(fold.GetPosition() + wxPoint(2, H + 20), &flags);
    EXPECT_EQ(flags, wxACCORDION_HITTEST_ONPAGE | wxACCORDION_HITTEST_ONPAGEMARGIN);
    accordion->GetPageStyle().SetBorderColour(*wxBLACK);
    EXPECT_EQ(accordion->GetPageStyle().GetBorderColour(), *wxBLACK);
    // On the outermost column the border flag replaces the margin flag.
    accordion->HitTest(fold.GetPosition() + wxPoint(0, H + 20), &flags);
    EXPECT_EQ(flags, wxACCORDION_HITTEST_ONPAGE | wxACCORDION_HITTEST_ONPAGEBORDER);

    // Caption toggles 0: a click toggles only on the button, never on the page.
    accordion->ClickAt(page);
    EXPECT_TRUE(accordion->IsExpanded(0));
    accordion->ClickAt(fold.GetPosition() + wxPoint(2, 2));
    EXPECT_TRUE(accordion->IsExpanded(0));
    // The same spot that ignored a single click toggles on a double click.
    accordion->DoubleClickAt(fold.GetPosition() + wxPoint(2, 2));
    EXPECT_TRUE(accordion->IsCollapsed(0));
    accordion->Layout();
    accordion->ClickAt(accordion->GetFoldRect(0).GetPosition() + button.GetPosition() + wxPoint(1, 1));
    EXPECT_TRUE(accordion->IsExpanded(0));

    // Without a valid expand button a collapsed fold toggles wherever it is clicked.
    accordion->SetExpandButton(wxNullBitmap);
    accordion->Layout();
    accordion->ClickAt(accordion->GetFoldRect(1).GetPosition() + wxPoint(2, 2));
    EXPECT_TRUE(accordion->IsExpanded(1));
    // A click outside every fold does nothing.
    accordion->ClickAt(wxPoint(1, 1));
}

TEST_F(advAccordionTest, SmokePaintsCaptions)
{
    advAccordion* accordion = MakeAccordion(0);
    accordion->SetCornerRadius(4);
    accordion->SetGradientAngle(90);
    accordion->SetHighlighting(1);
    // A style of fold 1's own, used for the highlighted caption while it is closed.
    accordion->GetFoldCollapsedStyle(1, true)->SetStartColour(*wxCYAN);
    frame->Show();
    accordion->Expand(0);
    accordion->Layout();
    accordion->Refresh();
    accordion->GetFold(0)->Update();
    // The label rectangle stays empty until the caption has been painted, so it serves as the sign
    // that painting took place.
    ASSERT_TRUE(PumpUntil([&] { return !accordion->GetFold(0)->GetLabelRect().IsEmpty(); }, 5));
    EXPECT_TRUE(accordion->GetPicture(wxAccordion::PICTURE_EXPANDED).IsOk());
    EXPECT_EQ(accordion->GetPicture(wxAccordion::PICTURE_EXPANDED).GetHeight(), accordion->GetCaptionHeight());
    // The label rectangle drawn is found by hit testing.
    long flags = 0;
    const wxRect label = accordion->GetFold(0)->GetLabelRect();
    accordion->HitTest(accordion->GetFoldRect(0).GetPosition() + label.GetPosition() + wxPoint(1, 1), &flags);
    // Only this bit is tested, as a point on the label can carry other flags, such as the
    // caption's.
    EXPECT_TRUE(flags & wxACCORDION_HITTEST_ONLABEL);
}
