// Text objects drawn into bitmaps: alignment, the font shrunk to fit,
// ellipsis, lines split at line feeds, rotation, selection and the plate of
// the solid-text background. Faces are bound to fixed fonts by the test
// set-up, so the extents below hold on every machine.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "drawTestSupport.h"
#include "testSupport.h"
#include "vpeKeptText.h"

namespace
{
struct TextCase
{
    PixelEngine p;
    vpeObjectText* text = nullptr;

    TextCase(const wxString& label, const wxRect& rect, int adjust = 0, int size = 12)
    {
        p.context.SetTextObject(label).SetRect(rect.x, rect.y, rect.width, rect.height);
        p.context.SetFontName("Arial").SetFontSize(size).SetFontAdjust(adjust).SetSpacing(0);
        text = p.Add<vpeObjectText>(p.context);
    }
    wxImage Draw(int width = 200, int height = 60)
    {
        return Render(width, height, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    }
};
} // namespace

TEST(VpeTextDrawTest, Alignment)
{
    const struct
    {
        int align;
        bool (*holds)(const wxRect& ink);
    } cases[] = {
        {0x000 | 0x800, [](const wxRect& ink) { return ink.x < 5 && std::abs(ink.y + ink.height / 2 - 20) < 6; }},
        {0x200 | 0x800, [](const wxRect& ink) { return ink.GetRight() > 190; }},
        {0x100 | 0x800, [](const wxRect& ink) { return std::abs(ink.x + ink.width / 2 - 100) < 4; }},
        {0x000, [](const wxRect& ink) { return ink.y < 8; }},
        {0x400, [](const wxRect& ink) { return ink.GetBottom() > 32; }},
    };
    for (const auto& c : cases)
    {
        TextCase t("Ab", wxRect(0, 0, 200, 40));
        t.text->SetAlign(c.align);
        const wxRect ink = InkBox(t.Draw(), wxRect(0, 0, 200, 40));
        ASSERT_GT(ink.width, 0) << c.align;
        EXPECT_TRUE(c.holds(ink)) << std::hex << c.align << std::dec << ": " << ink.x << "," << ink.y << " "
                                  << ink.width << "x" << ink.height;
    }
}

TEST(VpeTextDrawTest, AShownLineIsLaidOutOnceAndDrawnAgainFromItsLayout)
{
    vpeKeptText::Forget();
    TextCase t("Dossard 12", wxRect(0, 0, 200, 40));
    const wxImage first = t.Draw();
#ifdef __WXGTK3__
    EXPECT_EQ(vpeKeptText::LayoutCount(), 1u);
#endif
    const size_t kept = vpeKeptText::KeptCount();
    EXPECT_GE(kept, 1u);
    const wxImage again = t.Draw();
    EXPECT_EQ(vpeKeptText::KeptCount(), kept);
    ASSERT_EQ(first.GetSize(), again.GetSize());
    EXPECT_EQ(0, memcmp(first.GetData(), again.GetData(), 200 * 60 * 3));
    EXPECT_GT(InkBox(again, wxRect(0, 0, 200, 40)).width, 0);
    vpeKeptText::Forget();
}

// A grid showing new times keeps asking for new texts: a full font forgets
// the texts asked for longest ago, not the ones on screen.
TEST(VpeTextDrawTest, AFullFontForgetsTheTextsAskedForLongestAgo)
{
    vpeKeptText::Forget();
    wxBitmap bitmap(200, 40);
    wxMemoryDC dc(bitmap);
    const wxFont font(wxFontInfo(10).FaceName("Arial"));
    const auto draw = [&](const wxString& text) { vpeKeptText::Draw(dc, font, *wxBLACK, text, 0, 0); };
    size_t before = 0;
    int k = 0;
    for (; k < 100000; ++k)
    {
        before = vpeKeptText::KeptCount();
        draw("10:00:00.00");
        draw(wxString::Format("%d", k));
        if (vpeKeptText::KeptCount() < before)
            break;
    }
    ASSERT_LT(k, 100000) << "the font never became full";
    const size_t kept = vpeKeptText::KeptCount();
    EXPECT_GT(kept, before / 3);
    draw("10:00:00.00");
    draw(wxString::Format("%d", k - 1));
    EXPECT_EQ(vpeKeptText::KeptCount(), kept);
    draw("0");
    EXPECT_EQ(vpeKeptText::KeptCount(), kept + 1);
    vpeKeptText::Forget();
}

TEST(VpeTextDrawTest, FontShrinksOnePixelAtATimeUntilTheTextFits)
{
    const wxString wide = "WWWWWWWWWW";
    TextCase t(wide, wxRect(0, 0, 60, 40), 1, 20);
    const wxFont* font = t.text->GetFont();
    ASSERT_NE(font, nullptr);
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    wxFont fitted;

    ASSERT_TRUE(t.text->FitFont(dc, wide, wxRect(0, 0, 60, 40), font, 1, fitted));
    EXPECT_LT(fitted.GetPixelSize().GetHeight(), font->GetPixelSize().GetHeight());
    dc.SetFont(fitted);
    EXPECT_LE(dc.GetTextExtent(wide).GetWidth() - 1, 60);
    // One pixel larger would not have fitted.
    wxFont larger(fitted);
    larger.SetPixelSize(wxSize(0, fitted.GetPixelSize().GetHeight() + 1));
    dc.SetFont(larger);
    EXPECT_GT(dc.GetTextExtent(wide).GetWidth() - 1, 60);

    // A text that fits keeps the size; modes without shrinking fit nothing.
    ASSERT_TRUE(t.text->FitFont(dc, "W", wxRect(0, 0, 60, 40), font, 1, fitted));
    EXPECT_EQ(fitted.GetPixelSize().GetHeight(), font->GetPixelSize().GetHeight());
    EXPECT_FALSE(t.text->FitFont(dc, wide, wxRect(0, 0, 60, 40), font, 4, fitted));
    EXPECT_FALSE(t.text->FitFont(dc, wide, wxRect(0, 0, 60, 40), font, 0, fitted));
    EXPECT_FALSE(t.text->FitFont(dc, wide, wxRect(0, 0, 60, 40), nullptr, 1, fitted));
    // A text that never fits stops at 2 pixels.
    ASSERT_TRUE(t.text->FitFont(dc, wide, wxRect(0, 0, 3, 40), font, 1, fitted));
    EXPECT_LE(fitted.GetPixelSize().GetHeight(), 3);
    wxFont tiny(*font);
    tiny.SetPixelSize(wxSize(0, 2));
    EXPECT_FALSE(t.text->FitFont(dc, wide, wxRect(0, 0, 3, 40), &tiny, 1, fitted));
    // Height: a 10-pixel band.
    ASSERT_TRUE(t.text->FitFont(dc, "Ab", wxRect(0, 0, 200, 10), font, 2, fitted));
    dc.SetFont(fitted);
    EXPECT_LE(dc.GetTextExtent("Ab").GetHeight() - 1, 10);

    // Over widths, heights and both: the size is the one stepping down a
    // pixel at a time from the top finds.
    const auto sized = [&](int size) {
        wxFont at(*font);
        if (size != font->GetPixelSize().GetHeight())
            at.SetPixelSize(wxSize(0, size));
        return at;
    };
    const auto fits = [&](const wxString& text, const wxRect& box, int adjust, int size) {
        dc.SetFont(sized(size));
        const wxSize extent = dc.GetTextExtent(text);
        return (!(adjust & 1) || box.width >= extent.GetWidth() - 1) &&
               (!(adjust & 2) || box.height >= extent.GetHeight() - 1);
    };
    for (const wxString& text : {wide, wxString("Dossard 12"), wxString("i")})
        for (int adjust : {1, 2, 3})
            for (int side = 4; side <= 124; side += 8)
            {
                const wxRect box = adjust == 2 ? wxRect(0, 0, 200, side) : wxRect(0, 0, side, 3 + side / 4);
                int expected = font->GetPixelSize().GetHeight();
                while (expected > 2 && !fits(text, box, adjust, expected))
                    --expected;
                ASSERT_TRUE(t.text->FitFont(dc, text, box, font, adjust, fitted));
                // Below 4 pixels the toolkit rounds the size away.
                if (expected >= 4)
                    EXPECT_EQ(fitted.GetPixelSize(), sized(expected).GetPixelSize())
                        << text << " " << adjust << " " << side;
                else
                    EXPECT_LE(fitted.GetPixelSize().GetHeight(), 3) << text << " " << adjust << " " << side;
            }

    // Drawn: the whole text stands inside the box, drawn again alike.
    const wxRect ink = InkBox(t.Draw(), wxRect(0, 0, 200, 60));
    EXPECT_GT(ink.width, 30);
    EXPECT_LE(ink.GetRight(), 59);
    EXPECT_EQ(InkBox(t.Draw(), wxRect(0, 0, 200, 60)), ink);
    // A shorter text is fitted anew: it keeps the full size.
    t.text->SetText("WW");
    EXPECT_GT(InkBox(t.Draw(), wxRect(0, 0, 200, 60)).height, ink.height);
    TextCase unfitted(wide, wxRect(0, 0, 60, 40), 0, 20);
    // Without fitting, the text is cut at the box's edge.
    EXPECT_EQ(InkBox(unfitted.Draw(), wxRect(0, 0, 200, 60)).GetRight(), 59);
}

TEST(VpeTextDrawTest, Ellipsis)
{
    // A box at most 10 pixels wide shows a dot for two characters or more.
    const struct
    {
        wxString label;
        bool dot;
    } narrow[] = {{"WW", true}, {"Wide text", true}, {"W", false}};
    for (const auto& c : narrow)
    {
        TextCase t(c.label, wxRect(0, 0, 10, 40), 4, 14);
        const wxRect ink = InkBox(t.Draw(), wxRect(0, 0, 10, 40));
        ASSERT_GT(ink.height, 0) << c.label;
        EXPECT_EQ(ink.height <= 4, c.dot) << c.label << " " << ink.height;
    }
    // A long text ends in dots: its last ink columns are only dot high.
    TextCase t("Many more words than fit", wxRect(0, 0, 100, 40), 4, 14);
    const wxImage image = t.Draw();
    const wxRect ink = InkBox(image, wxRect(0, 0, 100, 40));
    ASSERT_GT(ink.width, 0);
    EXPECT_LE(InkBox(image, wxRect(ink.GetRight() - 2, 0, 3, 40)).height, 4);

    // A text as wide as its box shows whole, as the ellipsizer shows it; a
    // pixel narrower it ends in dots.
    const wxString label = "Whole words";
    TextCase wide(label, wxRect(0, 0, 190, 40), 4, 14);
    int width = 0;
    Render(10, 10, [&](wxDC& dc) {
        dc.SetFont(*wide.text->GetFont());
        width = dc.GetTextExtent(label).GetWidth();
        EXPECT_EQ(wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, width, wxELLIPSIZE_FLAGS_NONE), label);
        EXPECT_NE(wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, width - 1, wxELLIPSIZE_FLAGS_NONE), label);
    });
    ASSERT_GT(width, 10);
    const wxRect shown = InkBox(wide.Draw(), wxRect(0, 0, 190, 40));
    TextCase fits(label, wxRect(0, 0, width, 40), 4, 14);
    EXPECT_EQ(InkBox(fits.Draw(), wxRect(0, 0, width, 40)), shown);
    TextCase over(label, wxRect(0, 0, width - 1, 40), 4, 14);
    const wxImage cut = over.Draw();
    const wxRect dots = InkBox(cut, wxRect(0, 0, width - 1, 40));
    EXPECT_LE(InkBox(cut, wxRect(dots.GetRight() - 2, 0, 3, 40)).height, 4);
}

TEST(VpeTextDrawTest, LinesSplitAtLineFeedsEachInItsBand)
{
    TextCase two("a\r\nb", wxRect(0, 0, 100, 60));
    const wxImage image = two.Draw(100, 60);
    EXPECT_GT(InkBox(image, wxRect(0, 0, 100, 30)).height, 0);
    EXPECT_GT(InkBox(image, wxRect(0, 30, 100, 30)).height, 0);
    // Each line is centred in its half.
    EXPECT_NEAR(InkBox(image, wxRect(0, 0, 100, 30)).GetBottom(), 15 + 4, 5);
    TextCase one("a", wxRect(0, 0, 100, 60));
    EXPECT_EQ(InkBox(one.Draw(100, 60), wxRect(0, 0, 100, 20)).height, 0);
}

TEST(VpeTextDrawTest, Rotation)
{
    TextCase t("WWWWWW", wxRect(20, 150, 40, 20));
    t.text->SetFontOrientation(0.0005);
    EXPECT_FALSE(t.text->IsRotated());
    EXPECT_EQ(t.text->GetFontOrientation(), 0.0);
    t.text->SetFontOrientation(90);
    EXPECT_TRUE(t.text->IsRotated());
    // Drawn upwards from the inner rectangle's top-left corner, unclipped.
    const wxRect ink = InkBox(t.Draw(200, 200), wxRect(0, 0, 200, 200));
    EXPECT_GT(ink.height, 2 * ink.width);
    EXPECT_LE(ink.GetBottom(), 153);
    EXPECT_GE(ink.x, 19);

    PixelEngine p;
    p.context.SetTextObject("x").SetFontOrientation(0);
    p.context.GetFont().orientation = 45.9;
    EXPECT_EQ(p.Add<vpeObjectText>(p.context)->GetFontOrientation(), 45.0);
}

TEST(VpeTextDrawTest, SelectedTextInHighlightColours)
{
    TextCase t("WWW", wxRect(0, 0, 100, 40), 0, 16);
    t.p.engine.GetContainer()->SelectObject(t.text, true, false);
    const wxImage image = t.Draw(100, 40);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    EXPECT_EQ(Pixel(image, 80, 2), back); // beside the handles
    int glyphPixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            glyphPixels += Pixel(image, x, y) == text;
    EXPECT_GT(glyphPixels, 20);
}

TEST(VpeTextDrawTest, SolidTextPlateAndEmptyText)
{
    TextCase t("Ab", wxRect(0, 0, 200, 40));
    t.text->SetBkMode('s');
    t.text->SetBkColorStart(vpeColor(0, 0, 255));
    t.text->SetAlign(0x000);
    const wxImage image = t.Draw(200, 40);
    EXPECT_EQ(Pixel(image, 1, 1), wxColour(0, 0, 255));
    EXPECT_EQ(Pixel(image, 150, 20), wxColour(255, 255, 255));

    TextCase empty("", wxRect(0, 0, 200, 40));
    empty.text->SetBkMode('S');
    empty.text->SetBkColorStart(vpeColor(0, 0, 255));
    EXPECT_EQ(Pixel(empty.Draw(200, 40), 100, 20), wxColour(0, 0, 255));
}

TEST(VpeTextDrawTest, MeasuredSizeInDocumentUnits)
{
    vpeEditorEngine engine(1, 1);
    vpeContext context;
    context.SetTextObject("Ab\nAb").SetFontName("Arial").SetFontSize(72);
    auto* text = static_cast<vpeObjectText*>(engine.CreateObject(context));
    const wxSize one = engine.MeasureString("Ab", *text->GetFont());
    // A 72-point line is an inch (254) and a little more.
    EXPECT_GE(one.GetHeight(), 254);
    EXPECT_LE(one.GetHeight(), 330);
    EXPECT_EQ(text->GetNaturalSize(vpeSIZE_CONTENT), engine.MeasureString("Ab\nAb", *text->GetFont()));
    EXPECT_GE(text->GetNaturalHeight(vpeSIZE_CONTENT), 2 * 254);

    wxFont font;
    vpeEditorEngine::ContextToFont(context.SetFontWeight(92).SetFontStyle(93).SetFontUnderlined(true), font);
    EXPECT_EQ(font.GetFaceName(), "Arial");
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    vpeContext back;
    vpeEditorEngine::FontToContext(font, back);
    EXPECT_EQ(back.GetFont().size, 72);
    EXPECT_EQ(back.GetFont().weight, 92);
    EXPECT_EQ(back.GetFont().style, 93);
    EXPECT_TRUE(back.GetFont().underlined);
    // On a window canvas one line is the font's pixel height.
    PixelEngine canvas;
    auto* line = canvas.Add<vpeObjectText>(canvas.context.SetTextObject("Ab").SetFontName("Arial").SetFontSize(12));
    EXPECT_EQ(line->GetNaturalHeight(vpeSIZE_CONTENT), line->GetFont()->GetPixelSize().GetHeight());
    // A pixel size given to one text leaves the texts sharing its font alone.
    auto* other = static_cast<vpeObjectText*>(engine.CreateObject(context));
    auto* sized = static_cast<vpeObjectText*>(engine.CreateObject(context));
    ASSERT_EQ(other->GetFont(), sized->GetFont());
    sized->SetFontPixelSize(20);
    EXPECT_LE(sized->GetFont()->GetPixelSize().GetHeight(), 20);
    EXPECT_EQ(other->GetFont()->GetPointSize(), 72);
    // At twice the reference zoom the device font is twice as high.
    engine.SetViewScales(200, 10, 400, 10, 100);
    EXPECT_EQ(engine.ScaleFont(wxFont(wxFontInfo(12))).GetPixelSize().GetHeight() > 25, true);
}

// With an owner window, a new label repaints the text there, and texts are
// measured on that window as on a memory device.
TEST(VpeTextDrawTest, LabelsAndMeasuresOnTheOwnerWindow)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page");
    frame->Show();
    TextCase t("avant", wxRect(0, 0, 100, 40));
    const wxSize offWindow = t.p.engine.MeasureString("Ab", *t.text->GetFont());
    t.p.engine.SetOwnerWindow(frame);
    t.text->SetLabel("apres");
    EXPECT_EQ(t.text->GetText(), "apres");
    EXPECT_EQ(t.p.engine.MeasureString("Ab", *t.text->GetFont()), offWindow);
    t.p.engine.SetOwnerWindow(nullptr);
    frame->Destroy();
}

// Texts of a page leave their font and colour to the next and are clipped
// through the device's graphics state: the page looks as its texts drawn
// each on a page of its own, and the device has the caller's font, colour
// and clip again afterwards.
TEST(VpeTextDrawTest, APageOfTextsLooksAsEachTextAloneAndGivesTheDeviceBack)
{
    struct Item
    {
        const char* text;
        wxRect rect;
        int size;
        vpeColor colour;
    };
    const Item items[] = {
        {"Ab", wxRect(0, 0, 100, 30), 12, vpeColor(200, 0, 0, 255)},
        {"Wy", wxRect(100, 0, 100, 30), 20, vpeColor(0, 0, 200, 255)},
        {"Ab", wxRect(0, 30, 100, 30), 12, vpeColor(200, 0, 0, 255)},
        // Too large for its box: cut at the box.
        {"WWW", wxRect(100, 30, 30, 14), 30, vpeColor(0, 120, 0, 255)},
    };
    PixelEngine page;
    std::vector<std::unique_ptr<PixelEngine>> alone;
    for (const Item& item : items)
    {
        for (PixelEngine* p : {&page, alone.emplace_back(std::make_unique<PixelEngine>()).get()})
        {
            p->context.SetTextObject(item.text).SetRect(item.rect.x, item.rect.y, item.rect.width, item.rect.height);
            p->context.SetFontName("Arial").SetFontSize(item.size).SetFontColor(item.colour).SetSpacing(0);
            p->Add<vpeObjectText>(p->context);
        }
    }
    const wxFont callerFont(wxFontInfo(9).FaceName("Courier New"));
    bool restored = false;
    const wxImage together = Render(200, 60, [&](wxDC& dc) {
        dc.SetFont(callerFont);
        dc.SetTextForeground(*wxGREEN);
        page.engine.DrawPage(dc, 1);
        restored = dc.GetFont().IsSameAs(callerFont) && dc.GetTextForeground() == *wxGREEN;
        // No clip left behind: a text drawn now reaches past the last box.
        dc.DrawText("X", 125, 45);
    });
    EXPECT_TRUE(restored);
    const wxImage separate = Render(200, 60, [&](wxDC& dc) {
        dc.SetFont(callerFont);
        dc.SetTextForeground(*wxGREEN);
        for (const auto& p : alone)
            p->engine.DrawPage(dc, 1);
        dc.DrawText("X", 125, 45);
    });
    int different = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            different += Pixel(together, x, y) != Pixel(separate, x, y);
    EXPECT_EQ(different, 0);
    EXPECT_GT(InkBox(together, wxRect(125, 45, 20, 15)).width, 0);
    // The large text stays inside its box.
    EXPECT_EQ(InkBox(together, wxRect(131, 30, 20, 14)).width, 0);
}
