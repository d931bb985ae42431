// Frames, borders, lines, pictures, selection handles and hit tests drawn
// into bitmaps; pages drawn and printed.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include <wx/dcsvg.h>
#include <wx/ffile.h>
#include <wx/region.h>
#include <wx/settings.h>

#include "drawTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
const wxColour kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 160, 0), kWhite(255, 255, 255);
const vpeColor kRedRecord(255, 0, 0), kBlueRecord(0, 0, 255);
} // namespace

TEST(VpeObjectDrawTest, NewFrameDrawsNothing)
{
    PixelEngine p;
    auto* frame = p.Add<vpeObjectFrame>(p.context.SetType(vpeOBJECT_FRAME).SetRect(10, 10, 80, 40));
    EXPECT_EQ(frame->GetBackgroundMode(), 'T');
    EXPECT_EQ(frame->GetPen()->border, 0);
    const wxImage image = Render(100, 60, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_FALSE(InkBox(image, wxRect(0, 0, 100, 60)).width > 0);
}

// Where the start colour (red) and the end colour (blue) show for each
// background mode, over a frame covering the 100 x 60 bitmap.
TEST(VpeObjectDrawTest, BackgroundModes)
{
    const wxColour mask = vpeToColour(vpeEditorEngine::kDefaultTransparent);
    const struct
    {
        int mode;
        wxPoint at;
        wxColour expected;
    } cases[] = {
        {'S', {50, 30}, kRed},  {'T', {50, 30}, kWhite}, {'s', {50, 30}, kWhite},
        {'H', {97, 30}, kRed},  {'H', {2, 30}, kBlue},    // toward the left: the start colour on the right
        {'V', {50, 1}, kRed},   {'V', {50, 58}, kBlue},   // downwards
        {'L', {50, 1}, kRed},   {'L', {50, 58}, kBlue},   // every direction: top to bottom
        {'E', {50, 30}, kRed},  {'E', {1, 1}, kBlue},     // from the centre outwards
        {'t', {0, 0}, mask},    {'t', {50, 30}, mask},    // no colour of its own: the engine's mask colour
    };
    for (const auto& c : cases)
    {
        PixelEngine p;
        p.context.SetType(vpeOBJECT_FRAME).SetRect(0, 0, 100, 60).SetBackgroundMode(c.mode);
        p.context.SetBackgroundColorStart(kRedRecord).SetBackgroundColorEnd(kBlueRecord);
        p.Add(p.context);
        const wxImage image = Render(100, 60, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
        EXPECT_TRUE(Near(Pixel(image, c.at.x, c.at.y), c.expected, 60))
            << char(c.mode) << " at " << c.at.x << "," << c.at.y << ": " << Pixel(image, c.at.x, c.at.y).GetAsString();
    }

    // Mode 't' fills the whole rectangle with the transparent colour, corners
    // included, and keeps its border like any other mode.
    PixelEngine p;
    p.context.SetType(vpeOBJECT_FRAME).SetRect(0, 0, 100, 60).SetBackgroundMode('t');
    p.context.SetTransparentColor(vpeColor(0, 160, 0)).SetPenSize(4).SetBorder(4).SetPenColor(kRedRecord);
    p.Add(p.context);
    const wxImage image = Render(100, 60, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 0, 59), kGreen);
    EXPECT_EQ(Pixel(image, 99, 59), kGreen);
    EXPECT_EQ(Pixel(image, 50, 30), kGreen);
    EXPECT_EQ(Pixel(image, 50, 0), kRed);
}

TEST(VpeObjectDrawTest, SelectedFrameIsHighlightedWithHandles)
{
    PixelEngine p;
    auto* frame = p.Add<vpeObjectFrame>(p.context.SetType(vpeOBJECT_FRAME).SetRect(20, 20, 60, 40));
    p.engine.GetContainer()->SelectObject(frame, true, false);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    wxImage image = Render(100, 80, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 50, 40), highlight);
    // The handles: the top-left one is centred on the corner, the
    // bottom-right one on the last pixel.
    EXPECT_EQ(Pixel(image, 20, 20), kBlue);
    EXPECT_EQ(Pixel(image, 79, 59), kBlue);
    EXPECT_TRUE(Near(Pixel(image, 16, 16), kRed)); // the handle's outline
    // The top-left handle covers pixels 16 to 23: a one-pixel red outline,
    // blue inside, nothing of it outside.
    for (const wxPoint& outline : {wxPoint(16, 16), wxPoint(23, 16), wxPoint(16, 23), wxPoint(23, 23), wxPoint(23, 19)})
        EXPECT_EQ(Pixel(image, outline.x, outline.y), kRed) << outline.x << "," << outline.y;
    EXPECT_EQ(Pixel(image, 17, 17), kBlue);
    EXPECT_EQ(Pixel(image, 22, 22), kBlue);
    EXPECT_NE(Pixel(image, 15, 19), kRed);
    EXPECT_NE(Pixel(image, 24, 19), kRed);
    EXPECT_NE(Pixel(image, 19, 24), kRed);
    // A second selected object: the focused one's handles yellow, the
    // other's blue, drawn over both objects.
    auto* other = p.Add<vpeObjectFrame>(p.context.SetType(vpeOBJECT_FRAME).SetRect(50, 10, 30, 30));
    p.engine.GetContainer()->SelectObject(other, true, true);
    p.engine.SetCurrentObject(frame);
    image = Render(100, 80, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 20, 20), wxColour(255, 255, 0));
    EXPECT_EQ(Pixel(image, 50, 10), kBlue);
    EXPECT_EQ(Pixel(image, 50, 20), wxColour(255, 255, 0)); // the top handle of the focused frame, over the other
}

// Border sides of a 10-pixel pen: what is drawn, and the content rectangle
// the border leaves (widened by one pixel, then inset by half the pen on
// each drawn side).
TEST(VpeObjectDrawTest, BorderSides)
{
    const struct
    {
        int sides;
        int mode;
        wxRect inner;
        wxPoint inked, blank;
    } cases[] = {
        {4, 'T', {10, 15, 81, 46}, {50, 10}, {50, 59}},  // top
        {8, 'T', {10, 10, 81, 46}, {50, 60}, {50, 11}},  // bottom
        {1, 'T', {15, 10, 76, 51}, {10, 40}, {89, 40}},  // left
        {2, 'T', {10, 10, 76, 51}, {90, 40}, {11, 40}},  // right
        {15, 'T', {10, 10, 81, 51}, {10, 40}, {50, 40}}, // all four: one rectangle, no inset
        {15, 's', {10, 10, 80, 50}, {-1, -1}, {10, 40}}, // solid text: no border here
    };
    for (const auto& c : cases)
    {
        PixelEngine p;
        p.context.SetType(vpeOBJECT_FRAME).SetRect(10, 10, 80, 50).SetBackgroundMode(c.mode);
        p.context.SetPenSize(10).SetBorder(c.sides).SetPenColor(kRedRecord);
        auto* frame = p.Add<vpeObjectFrame>(p.context);
        wxRect inner(10, 10, 80, 50);
        const wxImage image = Render(110, 80, [&](wxDC& dc) { frame->DrawBorder(dc, inner); });
        EXPECT_EQ(inner, c.inner) << c.sides;
        if (c.inked.x >= 0)
        {
            EXPECT_EQ(Pixel(image, c.inked.x, c.inked.y), kRed) << c.sides;
        }
        EXPECT_EQ(Pixel(image, c.blank.x, c.blank.y), kWhite) << c.sides;
    }
}

TEST(VpeObjectDrawTest, InnerRectangleLeavesTheSpacing)
{
    PixelEngine p;
    p.context.SetType(vpeOBJECT_FRAME).SetSpacingLeft(3).SetSpacingRight(5).SetSpacingTop(7).SetSpacingBottom(11);
    auto* frame = p.Add<vpeObjectFrame>(p.context);
    EXPECT_EQ(frame->GetInnerRect(wxRect(10, 20, 100, 50)), wxRect(13, 27, 92, 32));
    frame->SetAlign(0x0A00);
    EXPECT_EQ(frame->GetAlignHorz(), 0x200);
    EXPECT_EQ(frame->GetAlignVert(), 0x800);
}

// The lines a line object draws in its 60 x 40 rectangle at (10, 10).
TEST(VpeObjectDrawTest, LineFlags)
{
    const struct
    {
        int flags;
        std::vector<wxPoint> inked, blank;
    } cases[] = {
        {0, {{20, 16}, {50, 36}}, {{60, 16}}},           // the falling diagonal
        {16 | 32, {{20, 16}, {60, 16}, {39, 29}}, {{40, 12}}}, // a cross
        {64, {{20, 29}, {60, 29}}, {{20, 16}}},          // middle horizontal
        {128, {{39, 12}, {39, 45}}, {{20, 29}}},         // middle vertical
        {4 | 8, {{30, 10}, {30, 49}}, {{30, 29}}},       // top and bottom
    };
    for (const auto& c : cases)
    {
        PixelEngine p;
        p.context.SetType(vpeOBJECT_LINE).SetRect(10, 10, 60, 40).SetPenSize(1).SetBorder(c.flags);
        p.Add(p.context);
        const wxImage image = Render(80, 60, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
        // A diagonal's pixels are found within one pixel of the ideal line.
        const auto inkedNear = [&](const wxPoint& at) {
            return InkBox(image, wxRect(at.x - 1, at.y - 1, 3, 3)).width > 0;
        };
        for (const wxPoint& at : c.inked)
            EXPECT_TRUE(inkedNear(at)) << c.flags << " " << at.x << "," << at.y;
        for (const wxPoint& at : c.blank)
            EXPECT_FALSE(inkedNear(at)) << c.flags << " " << at.x << "," << at.y;
    }
}

TEST(VpeObjectDrawTest, PictureSizesByAdjustMode)
{
    const struct
    {
        int mode;
        wxSize picture, area, drawn;
    } cases[] = {
        {1, {200, 100}, {100, 100}, {100, 50}}, {2, {200, 100}, {100, 100}, {100, 50}},
        {3, {200, 100}, {100, 100}, {100, 50}}, {4, {200, 100}, {100, 100}, {100, 100}},
        {0, {200, 100}, {100, 100}, {200, 100}},
        // A portrait picture keeps its shape in every fitting mode.
        {1, {100, 200}, {100, 100}, {50, 100}}, {2, {100, 200}, {100, 100}, {50, 100}},
        {3, {100, 200}, {100, 100}, {50, 100}}, {1, {0, 0}, {100, 100}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vpeObjectImage::FitSize(c.mode, c.picture, c.area), c.drawn) << c.mode;
    AssertCounter counter;
    EXPECT_EQ(vpeObjectImage::FitSize(9, {200, 100}, {100, 100}), wxSize(0, 0));
    EXPECT_EQ(counter.Count(), 1);

    // Offsets: centred, bottom and right, and none for a picture wider than
    // the area.
    EXPECT_EQ(vpeObjectImage::GetAlignOffset(0x800, {100, 50}, {100, 100}), wxPoint(0, 25));
    EXPECT_EQ(vpeObjectImage::GetAlignOffset(0x100 | 0x400, {50, 50}, {100, 100}), wxPoint(25, 49));
    EXPECT_EQ(vpeObjectImage::GetAlignOffset(0x200, {60, 50}, {100, 100}), wxPoint(39, 0));
    EXPECT_EQ(vpeObjectImage::GetAlignOffset(0x200 | 0x100, {200, 100}, {100, 100}), wxPoint(0, 0));
}

TEST(VpeObjectDrawTest, PictureDrawnFittedAndMissingFileDrawsTheFrameOnly)
{
    TempFolder folder;
    const wxString file = folder.path + "/wide.png";
    wxImage red(200, 100);
    red.SetRGB(wxRect(0, 0, 200, 100), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(file, wxBITMAP_TYPE_PNG));

    const struct
    {
        int adjust;
        wxPoint red, white;
    } cases[] = {{1, {50, 50}, {50, 10}}, {3, {50, 30}, {50, 80}}, {4, {50, 10}, {-1, -1}}};
    for (const auto& c : cases)
    {
        PixelEngine p;
        p.context.SetImageObject(file).SetRect(0, 0, 100, 100).SetImageAdjust(c.adjust);
        p.context.SetAlign(c.adjust == 3 ? 0x000 : 0x800);
        auto* image = p.Add<vpeObjectImage>(p.context);
        ASSERT_NE(image->GetImage(), nullptr);
        EXPECT_EQ(image->GetImageSize(), wxSize(200, 100));
        const wxImage drawn = Render(100, 100, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
        EXPECT_TRUE(Near(Pixel(drawn, c.red.x, c.red.y), kRed)) << c.adjust;
        if (c.white.x >= 0)
        {
            EXPECT_EQ(Pixel(drawn, c.white.x, c.white.y), kWhite) << c.adjust;
        }
    }

    // The natural size: pixels on a window canvas, tenths of a millimetre at
    // the resolution in a paged document.
    {
        PixelEngine canvas;
        auto* image = canvas.Add<vpeObjectImage>(canvas.context.SetImageObject(file).SetRect(0, 0, 10, 10));
        EXPECT_EQ(image->GetNaturalSize(vpeSIZE_CONTENT), wxSize(200, 100));
        vpeEditorEngine paged(1, 1);
        vpeContext context;
        context.SetImageObject(file).SetRect(0, 0, 10, 10);
        auto* sheet = static_cast<vpeObjectImage*>(paged.CreateObject(context));
        ASSERT_EQ(paged.GetResolution(), 96);
        EXPECT_EQ(sheet->GetNaturalSize(vpeSIZE_CONTENT), wxSize(529, 265));
    }

    // Pictures of the same file at the same size share one bitmap.
    vpeContainer document;
    const wxImage* picture = document.GetImage(file, wxBITMAP_TYPE_ANY);
    ASSERT_NE(picture, nullptr);
    const wxBitmap& scaled = document.GetPictureBitmap(picture, wxSize(100, 50));
    EXPECT_EQ(scaled.GetSize(), wxSize(100, 50));
    EXPECT_EQ(&document.GetPictureBitmap(picture, wxSize(100, 50)), &scaled);
    EXPECT_EQ(document.GetPictureBitmap(picture, wxSize(200, 100)).GetSize(), wxSize(200, 100));

    PixelEngine p;
    p.context.SetImageObject(folder.path + "/missing.png").SetRect(0, 0, 100, 100).SetBackgroundMode('S');
    p.context.SetBackgroundColor(kBlueRecord);
    auto* image = p.Add<vpeObjectImage>(p.context);
    EXPECT_EQ(image->GetImage(), nullptr);
    const wxImage drawn = Render(100, 100, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(drawn, 50, 50), kBlue);
    // The file appears: the next look-up loads it.
    ASSERT_TRUE(red.SaveFile(folder.path + "/missing.png", wxBITMAP_TYPE_PNG));
    image->SetImageName(folder.path + "/missing.png");
    EXPECT_NE(image->GetImage(), nullptr);
}

// The transparent parts of a picture show what lies below on screen and
// print white.
TEST(VpeObjectDrawTest, TransparentPartsOfPicturesPrintWhite)
{
    TempFolder folder;
    wxImage half(20, 20);
    half.SetRGB(wxRect(0, 0, 10, 20), 255, 0, 128);
    half.SetRGB(wxRect(10, 0, 10, 20), 255, 0, 0);
    half.SetMaskColour(255, 0, 128);
    ASSERT_TRUE(half.SaveFile(folder.path + "/masked.png", wxBITMAP_TYPE_PNG));
    PixelEngine p;
    p.context.SetType(vpeOBJECT_FRAME).SetRect(0, 0, 20, 20).SetBackgroundMode('S').SetBackgroundColor(kBlueRecord);
    p.Add(p.context);
    p.context.SetImageObject(folder.path + "/masked.png").SetBackgroundMode('T').SetImageAdjust(4).SetSpacing(0);
    p.Add(p.context);
    wxImage image = Render(20, 20, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 5, 10), kBlue);
    EXPECT_TRUE(Near(Pixel(image, 15, 10), kRed));
    image = Render(20, 20, [&](wxDC& dc) { p.engine.PrintPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 5, 10), kWhite);
    EXPECT_TRUE(Near(Pixel(image, 15, 10), kRed));
}

TEST(VpeObjectDrawTest, HandleRectanglesAndHitTests)
{
    const wxRect r(100, 100, 40, 20);
    const wxSize size(8, 8);
    const struct
    {
        int handle;
        wxPoint topLeft;
    } rects[] = {{9, {96, 96}},  {1, {116, 96}},  {3, {135, 96}},  {2, {135, 106}},
                 {6, {135, 115}}, {4, {116, 115}}, {12, {96, 115}}, {8, {96, 106}}};
    for (const auto& c : rects)
        EXPECT_EQ(vpeObject::GetHandleRect(c.handle, r, size), wxRect(c.topLeft, size)) << c.handle;
    AssertCounter counter;
    EXPECT_EQ(vpeObject::GetHandleRect(5, r, size), wxRect(0, 0, 0, 0));
    EXPECT_EQ(counter.Count(), 1);

    PixelEngine p;
    auto* frame = p.Add(p.context.SetType(vpeOBJECT_FRAME).SetRect(100, 100, 40, 20));
    const struct
    {
        wxPoint at;
        int handle;
    } hits[] = {
        {{101, 101}, 9}, {{97, 97}, -1},   // inner and outer half of the top-left handle
        {{120, 101}, 1}, {{138, 118}, 6}, {{101, 110}, 8}, {{138, 110}, 2},
        {{101, 118}, 12}, {{120, 118}, 4}, {{138, 101}, 3},
        {{110, 110}, 0}, {{150, 110}, -1},
    };
    for (const auto& c : hits)
        EXPECT_EQ(frame->HitTest(c.at), c.handle) << c.at.x << "," << c.at.y;
    // On a small object the handles overlap: the top-left corner wins.
    EXPECT_EQ(frame->HitTestHandle(wxPoint(3, 3), wxRect(0, 0, 6, 6)), 9);
    frame->SetVisible(false);
    EXPECT_EQ(frame->HitTest(wxPoint(101, 101)), -1);
    const struct
    {
        int handle;
        wxStockCursor cursor;
    } cursors[] = {{0, wxCURSOR_HAND},      {1, wxCURSOR_SIZENS},     {4, wxCURSOR_SIZENS},
                   {2, wxCURSOR_SIZEWE},    {8, wxCURSOR_SIZEWE},     {3, wxCURSOR_SIZENESW},
                   {12, wxCURSOR_SIZENESW}, {6, wxCURSOR_SIZENWSE},   {9, wxCURSOR_SIZENWSE},
                   {7, wxCURSOR_ARROW},     {-1, wxCURSOR_ARROW}};
    for (const auto& c : cursors)
        EXPECT_EQ(vpeObject::GetCursorId(c.handle), c.cursor) << c.handle;
    EXPECT_TRUE(vpeObject::GetCursor(7).IsOk());
}

// Selected objects come last, above the others, even when invisible.
TEST(VpeObjectDrawTest, PageDrawsSelectedObjectsOnTop)
{
    PixelEngine p;
    p.context.SetType(vpeOBJECT_FRAME).SetRect(10, 10, 50, 50).SetBackgroundMode('S');
    auto* below = p.Add(p.context.SetBackgroundColor(kRedRecord));
    p.Add(p.context.SetBackgroundColor(kBlueRecord));
    wxImage image = Render(80, 80, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 30, 30), kBlue);
    below->SetVisible(false);
    p.engine.GetContainer()->SelectObject(below, true, false);
    image = Render(80, 80, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 30, 30), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    // A page that does not exist draws nothing and is not created.
    image = Render(80, 80, [&](wxDC& dc) { p.engine.DrawPage(dc, 5); });
    EXPECT_EQ(p.engine.GetPageCount(), 1);
    // A selected object of another page is not drawn on this one.
    vpeContainer& document = *p.engine.GetContainer();
    document.GetPage(2);
    ASSERT_TRUE(document.MoveObjectToPage(below->GetId(), 2));
    image = Render(80, 80, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 30, 30), kBlue);
    // Once the previewed page is removed, the preview shows a page that
    // exists, and drawing it makes no page.
    ASSERT_TRUE(p.engine.SetPagePreview(2));
    ASSERT_TRUE(document.RemovePage(2));
    EXPECT_EQ(document.GetPagePreview(), 1);
    image = Render(80, 80, [&](wxDC& dc) { p.engine.DrawPage(dc, -1); });
    EXPECT_EQ(Pixel(image, 30, 30), kBlue);
    EXPECT_EQ(p.engine.GetPageCount(), 1);
    below = p.Add(p.context.SetBackgroundColor(kRedRecord));
    document.SelectObject(below, true, false);
    // Removing the object takes it out of the selection.
    EXPECT_TRUE(p.engine.GetContainer()->RemoveObject(below));
    EXPECT_EQ(p.engine.GetContainer()->GetSelectedCount(), 0);
}

// A paint's uncovered area: the objects touching it are drawn (whole: the
// device clips them), the others are left as the device has them.
TEST(VpeObjectDrawTest, APageDrawnForAnAreaDrawsOnlyTheObjectsTouchingIt)
{
    PixelEngine p;
    p.context.SetType(vpeOBJECT_FRAME).SetRect(0, 0, 30, 30).SetBackgroundMode('S');
    p.Add(p.context.SetBackgroundColor(kRedRecord));
    p.Add(p.context.SetRect(60, 0, 30, 30).SetBackgroundColor(kBlueRecord));
    const wxRegion corner(25, 20, 10, 10);
    wxImage image = Render(100, 40, [&](wxDC& dc) { p.engine.DrawPage(dc, 1, &corner); });
    EXPECT_EQ(Pixel(image, 5, 5), kRed);
    EXPECT_EQ(Pixel(image, 75, 15), kWhite);
    const wxRegion both(wxRect(20, 35, 80, 5));
    image = Render(100, 40, [&](wxDC& dc) { p.engine.DrawPage(dc, 1, &both); });
    EXPECT_EQ(Pixel(image, 5, 5), kRed);
    EXPECT_EQ(Pixel(image, 75, 15), kBlue);
    image = Render(100, 40, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 75, 15), kBlue);
}

// Printing: true size at the printer's resolution whatever the zoom, and
// only printable objects. The SVG device context says what it was given.
TEST(VpeObjectDrawTest, PrintPageAtTheDeviceResolutionPrintableOnly)
{
    TempFolder folder;
    vpeEditorEngine engine(1, 1);
    engine.SetViewScales(150, 10, 400, 10, 100);
    vpeContext context;
    context.SetType(vpeOBJECT_FRAME).SetRect(0, 0, 2100, 100).SetBackgroundMode('S');
    engine.CreateObject(context.SetBackgroundColor(kRedRecord));
    engine.CreateObject(context.SetRect(0, 200, 100, 100).SetBackgroundColor(vpeColor(0, 255, 0)).SetObjStyle(0x01));

    const wxString file = folder.path + "/page.svg";
    {
        wxSVGFileDC dc(file, 4960, 7016, 600);
        engine.PrintPage(dc, 1);
    }
    wxString svg;
    ASSERT_TRUE(wxFFile(file).ReadAll(&svg));
    EXPECT_NE(svg.Find("width=\"4959\""), wxNOT_FOUND) << svg;
    EXPECT_EQ(svg.Find("#00FF00"), wxNOT_FOUND);
    EXPECT_EQ(engine.GetZoom(), 150);
    EXPECT_EQ(engine.GetResolution(), 96);
    EXPECT_EQ(engine.GetDrawingMode(), 1);

    // On screen the object that does not print is drawn.
    wxImage image = Render(200, 200, [&](wxDC& dc) { engine.DrawPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 5, 120), wxColour(0, 255, 0));
    // Paper shows no selection: neither highlight nor handles, and a
    // selected object that does not print stays off.
    engine.GetContainer()->SelectObject(engine.GetObject(0), true, false);
    engine.GetContainer()->SelectObject(engine.GetObject(1), true, true);
    image = Render(200, 200, [&](wxDC& dc) { engine.PrintPage(dc, 1); });
    EXPECT_EQ(Pixel(image, 20, 2), kRed);
    EXPECT_EQ(Pixel(image, 1, 1), kRed);
    EXPECT_EQ(Pixel(image, 5, 80), kWhite);
}

// Window shapes: a plain rectangle, what a transparent frame draws, the
// picture's pixels that are not the mask colour; scaled to another size.
TEST(VpeObjectDrawTest, RegionsForWindowShapes)
{
    PixelEngine p;
    p.context.SetType(vpeOBJECT_FRAME).SetRect(10, 20, 30, 40).SetBackgroundMode('S');
    auto* solid = p.Add(p.context);
    EXPECT_EQ(solid->GetRegion({200, 100}, {100, 100}, true).GetBox(), wxRect(20, 20, 60, 40));
    EXPECT_EQ(solid->GetRegion({200, 100}, {100, 100}, false).GetBox(), wxRect(10, 20, 30, 40));

    // A transparent frame with a top border covers the border only.
    auto* lined = p.Add(p.context.SetBackgroundMode('T').SetPenSize(4).SetBorder(4));
    wxRegion region = lined->GetRegion({100, 100}, {100, 100}, false);
    EXPECT_EQ(region.Contains(20, 20), wxInRegion);
    EXPECT_EQ(region.Contains(20, 40), wxOutRegion);
    region = lined->GetRegion({200, 100}, {100, 100}, true);
    EXPECT_EQ(region.Contains(40, 20), wxInRegion);
    EXPECT_EQ(region.Contains(40, 40), wxOutRegion);

    TempFolder folder;
    wxImage half(20, 20);
    half.SetRGB(wxRect(0, 0, 10, 20), 255, 0, 128);
    half.SetRGB(wxRect(10, 0, 10, 20), 0, 160, 0);
    ASSERT_TRUE(half.SaveFile(folder.path + "/half.png", wxBITMAP_TYPE_PNG));
    PixelEngine q;
    q.context.SetImageObject(folder.path + "/half.png").SetRect(0, 0, 20, 20).SetImageAdjust(0).SetPenSize(0);
    auto* image = q.Add<vpeObjectImage>(q.context);
    region = image->GetRegion({100, 100}, {100, 100}, false);
    EXPECT_EQ(region.Contains(15, 10), wxInRegion);
    EXPECT_EQ(region.Contains(5, 10), wxOutRegion);
    image->SetImageAdjust(4);
    region = image->GetRegion({200, 100}, {100, 100}, true);
    EXPECT_EQ(region.Contains(35, 10), wxInRegion);
    EXPECT_EQ(region.Contains(10, 10), wxOutRegion);
    // With a visible pen the image covers what it draws: the border too.
    image->SetPenSize(2);
    image->SetPenBorder(15);
    region = image->GetRegion({100, 100}, {100, 100}, false);
    EXPECT_EQ(region.Contains(0, 10), wxInRegion);
    EXPECT_EQ(region.Contains(5, 10), wxOutRegion);
}
