// QR code and chart objects drawn into bitmaps. The symbols are read back
// by a real reader (zbarimg), so what is drawn is a code phones decode; the
// payload is the text's UTF-8 bytes whatever the locale.
#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "drawTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace codeDrawTest
{
const wxColour kInk(0, 0, 0), kPaper(255, 255, 255), kPlainBlue(0, 0, 255);

// What zbarimg reads in the picture, with a white margin added around it
// (readers want a quiet zone that the object leaves to the page); empty
// when it reads nothing.
std::string Decode(const wxImage& picture, const wxString& folder, bool bytes = false)
{
    wxImage padded(picture);
    padded.Resize(picture.GetSize() + wxSize(80, 80), wxPoint(40, 40), 255, 255, 255);
    const wxString file = folder + "/read.png";
    if (!padded.SaveFile(file, wxBITMAP_TYPE_PNG))
        return "(not saved)";
    // Asked for the bytes, the reader prints them as they are rather than
    // guessing their character set.
    std::string text = RunCommand(std::string("zbarimg --raw -q ") + (bytes ? "-Sbinary '" : "'") + file.ToStdString() +
                                  "' 2>/dev/null");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string DecodeFile(const wxString& file, const wxString& folder)
{
    wxImage picture;
    return picture.LoadFile(file) ? Decode(picture, folder) : "(not loaded)";
}

int CountColour(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 0)
{
    int count = 0;
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x)
            count += Near(Pixel(image, x, y), colour, tolerance);
    return count;
}

// Bounding box of the pixels of a colour.
wxRect ColourBox(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 0)
{
    int left = area.GetRight() + 1, top = area.GetBottom() + 1, right = area.x - 1, bottom = area.y - 1;
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x)
            if (Near(Pixel(image, x, y), colour, tolerance))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < left ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

struct CodeCase
{
    PixelEngine p;
    vpeObjectQRCode* code = nullptr;

    CodeCase(const wxString& text, const wxRect& rect)
    {
        p.context.SetType(vpeOBJECT_QRCODE).SetText(text).SetRect(rect.x, rect.y, rect.width, rect.height);
        code = p.Add<vpeObjectQRCode>(p.context);
    }
    wxImage Draw(int width, int height)
    {
        return Render(width, height, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    }
};
} // namespace codeDrawTest

using namespace codeDrawTest;

TEST(VpeCodeDrawTest, SymbolCentredInWholePixelModules)
{
    TempFolder folder;
    CodeCase c("HELLO", wxRect(0, 0, 100, 60));
    EXPECT_EQ(c.code->GetSymbolWidth(), 0); // encoded when first drawn
    const wxImage image = c.Draw(100, 60);
    ASSERT_EQ(c.code->GetSymbolWidth(), 21);
    // 21 modules of min(100, 60) / 21 = 2 pixels, centred: a 42-pixel
    // square at (29, 9) with the finder patterns in three corners.
    EXPECT_EQ(ColourBox(image, wxRect(0, 0, 100, 60), kInk), wxRect(29, 9, 42, 42));
    EXPECT_EQ(CountColour(image, wxRect(0, 0, 100, 60), kInk) + CountColour(image, wxRect(0, 0, 100, 60), kPaper),
              100 * 60);
    // Each module is a whole square of one colour.
    for (int r = 0; r < 21; ++r)
        for (int col = 0; col < 21; ++col)
        {
            const wxRect module(29 + 2 * col, 9 + 2 * r, 2, 2);
            const int dark = CountColour(image, module, kInk);
            ASSERT_TRUE(dark == 0 || dark == 4) << r << "," << col;
        }
    EXPECT_EQ(Decode(image, folder.path), "HELLO");

    // A new text drops the symbol; the next paint encodes it.
    c.code->SetText("WORLD");
    EXPECT_EQ(c.code->GetSymbolWidth(), 0);
    EXPECT_EQ(Decode(c.Draw(100, 60), folder.path), "WORLD");

    // A copy takes the text and makes its own symbol when drawn.
    std::unique_ptr<vpeObject> clone(c.code->Clone());
    auto* copy = dynamic_cast<vpeObjectQRCode*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetText(), "WORLD");
    EXPECT_EQ(copy->GetSymbolWidth(), 0);
    EXPECT_EQ(Decode(Render(100, 60, [&](wxDC& dc) { copy->Draw(dc, wxRect(0, 0, 100, 60)); }), folder.path), "WORLD");

    // A reset object has neither text nor symbol.
    c.code->Reset();
    EXPECT_EQ(c.code->GetText(), "");
    EXPECT_EQ(c.code->GetSymbolWidth(), 0);
    vpeContext back;
    EXPECT_EQ(copy->ToContext(back).GetText(), "WORLD");
}

TEST(VpeCodeDrawTest, NamesWithAccentsReadBackUnchanged)
{
    TempFolder folder;
    for (const wxString& text : {wxString::FromUTF8("Léa Müller"), wxString::FromUTF8("Zoë Ødegård – 1:02.3")})
    {
        CodeCase c(text, wxRect(0, 0, 150, 150));
        EXPECT_EQ(wxString::FromUTF8(Decode(c.Draw(150, 150), folder.path, true)), text);
    }
}

// What is drawn without a symbol: the background and border only.
TEST(VpeCodeDrawTest, NoSymbolLeavesBackgroundAndBorder)
{
    const struct
    {
        wxString text;
        wxRect rect;
        int symbolWidth;
    } cases[] = {
        {"", {0, 0, 100, 100}, 0},                      // nothing to encode
        {wxString('a', 3000), {0, 0, 100, 100}, 0},     // beyond the largest version
        {"twenty characters!!!", {40, 40, 20, 20}, 25}, // 25 modules in 20 pixels: 0-pixel modules
        {"HELLO", {10, 10, 0, 30}, 21},                 // an empty rectangle
        {"HELLO", {50, 50, -30, -30}, 21},              // a negative one
    };
    for (const auto& c : cases)
    {
        CodeCase code(c.text, c.rect);
        code.code->SetBkMode('S');
        code.code->SetBkColorStart(vpeColor(0, 0, 255));
        const wxImage image = code.Draw(100, 100);
        EXPECT_EQ(code.code->GetSymbolWidth(), c.symbolWidth) << c.text.length();
        EXPECT_EQ(CountColour(image, wxRect(0, 0, 100, 100), kInk), 0) << c.text.length();
        if (c.rect.width > 0)
        {
            EXPECT_EQ(CountColour(image, c.rect, kPlainBlue), c.rect.width * c.rect.height) << c.text.length();
        }
        if (c.symbolWidth == 0)
        {
            EXPECT_EQ(code.code->GetQRBitmap(), nullptr);
        }
    }
}

TEST(VpeCodeDrawTest, BitmapsAndFilesOfAnyText)
{
    TempFolder folder;
    const std::unique_ptr<wxBitmap> link =
        vpeObjectQRCode::MakeQRBitmap("https://x.test/1", 200, 200, *wxWHITE, *wxBLACK);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetSize(), wxSize(200, 200));
    EXPECT_EQ(Decode(link->ConvertToImage(), folder.path), "https://x.test/1");

    const wxString file = folder.path + "/q.png";
    ASSERT_TRUE(vpeObjectQRCode::SaveQRImage(file, wxBITMAP_TYPE_PNG, "ABC", 120, 120, *wxWHITE, *wxBLUE));
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(file, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(saved.GetSize(), wxSize(120, 120));
    const wxRect all(0, 0, 120, 120);
    EXPECT_GT(CountColour(saved, all, kPlainBlue), 0);
    EXPECT_EQ(CountColour(saved, all, kPlainBlue) + CountColour(saved, all, kPaper), 120 * 120);
    EXPECT_EQ(DecodeFile(file, folder.path), "ABC");

    // Failures answer null or false and write nothing.
    EXPECT_FALSE(vpeObjectQRCode::SaveQRImage(folder.path + "/missing/q.png", wxBITMAP_TYPE_PNG, "ABC", 120, 120,
                                              *wxWHITE, *wxBLACK));
    const wxString tooLong = folder.path + "/long.png";
    EXPECT_EQ(vpeObjectQRCode::MakeQRBitmap(wxString('a', 3000), 200, 200, *wxWHITE, *wxBLACK), nullptr);
    EXPECT_FALSE(
        vpeObjectQRCode::SaveQRImage(tooLong, wxBITMAP_TYPE_PNG, wxString('a', 3000), 200, 200, *wxWHITE, *wxBLACK));
    EXPECT_FALSE(wxFileName::FileExists(tooLong));
    EXPECT_EQ(vpeObjectQRCode::MakeQRBitmap("", 200, 200, *wxWHITE, *wxBLACK), nullptr);
    EXPECT_EQ(vpeObjectQRCode::MakeQRBitmap("ABC", 0, 200, *wxWHITE, *wxBLACK), nullptr);
    // Colours that are not set: white paper, black ink.
    const std::unique_ptr<wxBitmap> plain = vpeObjectQRCode::MakeQRBitmap("ABC", 100, 100, wxColour(), wxColour());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Decode(plain->ConvertToImage(), folder.path), "ABC");
}

// The object's bitmap (the PDF output's picture) takes its background and
// pen colours; on screen the modules stay black.
TEST(VpeCodeDrawTest, ObjectBitmapInItsColours)
{
    TempFolder folder;
    const wxColour yellow(255, 255, 0), red(255, 0, 0);
    PixelEngine p;
    p.context.SetType(vpeOBJECT_QRCODE).SetText("https://x.test/results/42").SetRect(0, 0, 150, 150);
    p.context.SetBackgroundColorStart(vpeColor(255, 255, 0)).SetPenColor(vpeColor(255, 0, 0));
    auto* code = p.Add<vpeObjectQRCode>(p.context);
    // Made without a paint before: an output that comes first still has it.
    const std::unique_ptr<wxBitmap> bitmap = code->GetQRBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetSize(), wxSize(150, 150));
    const wxImage image = bitmap->ConvertToImage();
    const wxRect all(0, 0, 150, 150);
    EXPECT_GT(CountColour(image, all, red), 0);
    EXPECT_EQ(CountColour(image, all, red) + CountColour(image, all, yellow), 150 * 150);
    EXPECT_EQ(Decode(image, folder.path), "https://x.test/results/42");

    const wxImage drawn = Render(150, 150, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_GT(CountColour(drawn, all, kInk), 0);
    EXPECT_EQ(CountColour(drawn, all, red), 0);

    // In a paged document the size is the object's in device pixels.
    vpeEditorEngine paged(1, 1);
    vpeContext context;
    context.SetType(vpeOBJECT_QRCODE).SetText("ABC").SetRect(0, 0, 300, 300);
    auto* sheet = static_cast<vpeObjectQRCode*>(paged.CreateObject(context));
    const std::unique_ptr<wxBitmap> device = sheet->GetQRBitmap();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetSize(), wxSize(paged.DocToDevice(300), paged.DocToDevice(300)));
    EXPECT_LT(device->GetWidth(), 300);
}

TEST(VpeCodeDrawTest, GradientColours)
{
    const wxColour blue(0, 67, 131), orange(249, 64, 14), yellow(249, 206, 31);
    const struct
    {
        double gradient;
        wxColour colour;
    } cases[] = {{0, blue},    {21, blue},     {25.9, blue}, {26, orange},
                 {33, orange}, {42.9, orange}, {43, yellow}, {48, yellow}};
    for (const auto& c : cases)
        EXPECT_EQ(vpeObjectChart::GradientColour(c.gradient), c.colour) << c.gradient;
}

// The built-in profile over 872 x 400 pixels: about one pixel a metre.
TEST(VpeCodeDrawTest, ProfileColumnsAndLabels)
{
    PixelEngine p;
    p.context.SetType(vpeOBJECT_CHART).SetRect(0, 0, 872, 400).SetSpacing(0);
    auto* chart = p.Add<vpeObjectChart>(p.context);
    chart->SetAlign(0x200);
    const wxImage image = Render(872, 400, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
    EXPECT_EQ(chart->GetAlign(), 0x100);
    EXPECT_EQ(chart->GetDistanceSpan(), 872.8);
    EXPECT_EQ(chart->GetAltitudeRange(), 400.0);
    EXPECT_EQ(chart->GetAltitudeBase(), 1339.0);

    const wxColour blue(0, 67, 131), orange(249, 64, 14), yellow(249, 206, 31), grey(128, 128, 128);
    // The first column: 42 pixels wide (0 to 42.4 m), orange (33 %), from
    // the full height at its left (1739 m) to 386 pixels (1725 m).
    EXPECT_EQ(Pixel(image, 21, 200), orange);
    EXPECT_TRUE(Near(Pixel(image, 42, 200), grey, 10));
    EXPECT_EQ(Pixel(image, 3, 4), orange);
    EXPECT_EQ(Pixel(image, 38, 6), kPaper);
    EXPECT_EQ(Pixel(image, 38, 16), orange);
    // Columns of 21 %, 26 % and 44 % in their colours.
    EXPECT_EQ(Pixel(image, 300, 230), blue);
    EXPECT_EQ(Pixel(image, 245, 230), orange);
    EXPECT_EQ(Pixel(image, 384, 230), yellow);

    // The first column's labels: the altitude ("1739") in black at the top
    // of the column, the gradient ("33%") in white in the lower third, the
    // length ("42") in black at the bottom; each centred on the column.
    const wxRect altitude = ColourBox(image, wxRect(2, 13, 39, 80), kInk, 60);
    const wxRect gradient = ColourBox(image, wxRect(2, 266, 39, 80), kPaper, 60);
    const wxRect length = ColourBox(image, wxRect(2, 320, 39, 79), kInk, 60);
    for (const wxRect& label : {altitude, gradient, length})
    {
        ASSERT_GT(label.width, 5);
        EXPECT_NEAR(label.x + label.width / 2.0, 21, 3);
    }
    EXPECT_LT(altitude.y, 20);
    EXPECT_NEAR(gradient.y + gradient.height / 2.0, 306, 4);
    EXPECT_GT(length.GetBottom(), 390);
    // "1739" is wider than "42", "33%" wider than "42".
    EXPECT_GT(altitude.width, length.width);
    EXPECT_GT(gradient.width, length.width);

    // An empty rectangle draws no column.
    PixelEngine none;
    none.Add<vpeObjectChart>(none.context.SetType(vpeOBJECT_CHART).SetRect(10, 10, 0, 0));
    const wxImage blank = Render(50, 50, [&](wxDC& dc) { none.engine.DrawPage(dc, 1); });
    EXPECT_EQ(CountColour(blank, wxRect(0, 0, 50, 50), kPaper), 50 * 50);
}

namespace codeDrawTest
{
// Counts the window library's failed checks for its lifetime (the test
// program otherwise ignores them).
class WxAssertCounter
{
public:
    WxAssertCounter() : m_previous(wxSetAssertHandler(&WxAssertCounter::Handle)) { s_count = 0; }
    ~WxAssertCounter() { wxSetAssertHandler(m_previous); }
    WxAssertCounter(const WxAssertCounter&) = delete;
    WxAssertCounter& operator=(const WxAssertCounter&) = delete;
    int Count() const { return s_count; }
    static std::string Last() { return s_last; }

private:
    static void Handle(const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg)
    {
        ++s_count;
        s_last = (file + ":" + wxString::Format("%d", line) + " " + cond + " " + msg).ToStdString();
    }
    inline static int s_count = 0;
    inline static std::string s_last;
    wxAssertHandler_t m_previous;
};
} // namespace codeDrawTest

// Every kind drawn in empty and negative rectangles, a text without a font
// or with colours that are not set, turned a full ten times: nothing fails.
TEST(VpeCodeDrawTest, BadRectanglesAndValuesDrawWithoutFailing)
{
    TempFolder folder;
    wxImage red(20, 10);
    red.SetRGB(wxRect(0, 0, 20, 10), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(folder.path + "/red.png", wxBITMAP_TYPE_PNG));
    const wxRect rects[] = {{10, 10, 0, 0}, {10, 10, 0, 20}, {50, 50, -20, -20}, {50, 50, -20, 10}};
    const int types[] = {vpeOBJECT_FRAME, vpeOBJECT_TEXT,   vpeOBJECT_IMAGE,
                         vpeOBJECT_LINE,  vpeOBJECT_QRCODE, vpeOBJECT_CHART};
    {
        WxAssertCounter probe; // the counter sees the library's checks
        wxFAIL_MSG("probe");
        ASSERT_EQ(probe.Count(), 1);
    }
    WxAssertCounter wxAsserts;
    AssertCounter asserts;
    for (int type : types)
        for (const wxRect& r : rects)
            for (int adjust : {0, 3, 7})
            {
                PixelEngine p;
                p.context.SetType(type).SetRect(r.x, r.y, r.width, r.height).SetBackgroundMode('S');
                p.context.SetText(type == vpeOBJECT_IMAGE ? folder.path + "/red.png" : "Bad input").SetSpacing(2);
                p.context.SetFontName("Arial").SetFontAdjust(adjust).SetImageAdjust(adjust % 5);
                p.context.SetPenSize(4).SetBorder(adjust == 7 ? 15 : 5);
                p.Add(p.context);
                Render(60, 60, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
                EXPECT_EQ(wxAsserts.Count(), 0) << type << " " << r.width << "x" << r.height << " " << wxAsserts.Last();
            }

    // A detached text has no font; an unset colour; full turns both ways.
    vpeObjectText detached;
    detached.SetText("Sans police");
    detached.SetFontAdjust(7);
    detached.SetFontColor(wxColour());
    for (double angle : {0.0, 3600.0, -3600.0})
    {
        detached.SetFontOrientation(angle);
        const wxImage image = Render(100, 40, [&](wxDC& dc) { detached.Draw(dc, wxRect(0, 0, 100, 40)); });
        EXPECT_EQ(detached.IsRotated(), angle != 0.0);
    }
    EXPECT_EQ(wxAsserts.Count(), 0) << wxAsserts.Last();
    EXPECT_EQ(asserts.Count(), 0);
}

// A picture file that cannot be read draws the background only and is
// tried again at the next look-up.
TEST(VpeCodeDrawTest, CorruptPictureDrawsTheBackgroundOnly)
{
    TempFolder folder;
    const wxString file = folder.path + "/logo.png";
    {
        wxFFile bad(file, "wb");
        ASSERT_TRUE(bad.Write(wxString("\x89PNG not really")));
    }
    PixelEngine p;
    p.context.SetImageObject(file).SetRect(0, 0, 40, 40).SetBackgroundMode('S').SetImageAdjust(4);
    p.context.SetBackgroundColor(vpeColor(0, 0, 255)).SetSpacing(0);
    auto* image = p.Add<vpeObjectImage>(p.context);
    EXPECT_EQ(image->GetImage(), nullptr);
    EXPECT_EQ(Pixel(Render(40, 40, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); }), 20, 20), kPlainBlue);
    wxImage red(20, 10);
    red.SetRGB(wxRect(0, 0, 20, 10), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(file, wxBITMAP_TYPE_PNG));
    image->SetImageName(file);
    ASSERT_NE(image->GetImage(), nullptr);
    EXPECT_EQ(Pixel(Render(40, 40, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); }), 20, 20), wxColour(255, 0, 0));
}

// Pictures drawn by adjust mode in a 100 x 100 frame, centred: where the
// red picture's pixels stand.
TEST(VpeCodeDrawTest, PicturesDrawnByAdjustMode)
{
    TempFolder folder;
    const struct
    {
        wxSize picture;
        int adjust;
        wxRect drawn;
    } cases[] = {
        {{200, 100}, 3, {0, 25, 100, 50}}, {{100, 200}, 1, {25, 0, 50, 100}}, {{100, 200}, 2, {25, 0, 50, 100}},
        {{40, 20}, 0, {30, 40, 40, 20}},   {{40, 20}, 4, {0, 0, 100, 100}},
    };
    for (const auto& c : cases)
    {
        wxImage red(c.picture.GetWidth(), c.picture.GetHeight());
        red.SetRGB(wxRect(red.GetSize()), 255, 0, 0);
        const wxString file = folder.path + wxString::Format("/p%dx%d.png", red.GetWidth(), red.GetHeight());
        ASSERT_TRUE(red.SaveFile(file, wxBITMAP_TYPE_PNG));
        PixelEngine p;
        p.context.SetImageObject(file).SetRect(0, 0, 100, 100).SetImageAdjust(c.adjust).SetSpacing(0);
        p.context.SetAlign(0x100 | 0x800).SetPenSize(0);
        p.Add(p.context);
        const wxImage drawn = Render(100, 100, [&](wxDC& dc) { p.engine.DrawPage(dc, 1); });
        EXPECT_EQ(ColourBox(drawn, wxRect(0, 0, 100, 100), wxColour(255, 0, 0), 40), c.drawn)
            << c.picture.GetWidth() << "x" << c.picture.GetHeight() << " mode " << c.adjust;
    }
}
