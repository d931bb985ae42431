// The PDF output read back with poppler's tools: page sizes and metadata,
// texts where their cells put them, fonts embedded once, fills, borders,
// pictures and lines on the rendered page, QR codes that decode.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>

#include <set>
#include <sstream>

#include "drawTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
// The UTF-8 bytes of a text, the form in which pdftotext writes its output, so the two compare
// byte for byte.
std::string U8(const wxString& text)
{
    return text.utf8_string();
}

// An inch is 72 points and 254 tenths of a millimetre, so a cell at 200 starts about 56.7 points
// from the edge.
constexpr double kPt = 72.0 / 254.0; // points per tenth of a millimetre

// The box is measured from the top left of the page with y growing downwards, as object rectangles
// are; multiplying a rectangle's coordinate by kPt is enough to compare them.
struct Word
{
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The single quotes make the shell take the path as one argument, spaces included.
std::string Quote(const wxString& path)
{
    return "'" + path.utf8_string() + "'";
}

// Words and their boxes in points (pdftotext -bbox), on the page.
std::vector<Word> Words(const wxString& pdf, int page = 1)
{
    // The same page as first and last limits the report to that page, and the lone dash sends it
    // to standard output.
    const std::string html = RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                        " " + Quote(pdf) + " - 2>/dev/null");
    std::vector<Word> words;
    size_t at = 0;
    while ((at = html.find("<word ", at)) != std::string::npos)
    {
        Word word{};
        // The format repeats the tag literally, so the attributes must come in this order; a tag
        // that does not match leaves the box at zero.
        sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &word.xMin, &word.yMin,
               &word.xMax, &word.yMax);
        const size_t open = html.find('>', at) + 1, close = html.find("</word>", open);
        word.text = html.substr(open, close - open);
        words.push_back(word);
        // Resuming at the closing tag moves the search past this word, so the loop ends.
        at = close;
    }
    return words;
}

// Matches the whole word and returns the first one, or null. The pointer leads into the vector:
// keep the vector in a variable to read the box; a temporary one serves only for a null test
// within the same expression.
const Word* Find(const std::vector<Word>& words, const std::string& text)
{
    for (const Word& word : words)
        if (word.text == text)
            return &word;
    return nullptr;
}

// The page rendered at 254 dots per inch: one pixel per tenth of a millimetre.
wxImage Rendered(const TempFolder& folder, const wxString& pdf, int page = 1)
{
    const wxString stem = folder.File("page");
    // With -singlefile no page number is added to the name, so the result is the stem plus ".png".
    // A second call with the same folder overwrites that file, which is harmless because the
    // earlier image is already in memory.
    RunCommand("pdftoppm -r 254 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile -png " +
               Quote(pdf) + " " + Quote(stem));
    wxInitAllImageHandlers();
    return wxImage(stem + ".png", wxBITMAP_TYPE_PNG);
}

// All three channels must be low, so black pens count as dark while pure red, blue or yellow do
// not.
bool Dark(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128 && image.GetBlue(x, y) < 128;
}

// Dark within three pixels up or down (lines drawn between pixels).
bool DarkNear(const wxImage& image, int x, int y)
{
    for (int dy = -3; dy <= 3; ++dy)
        if (Dark(image, x, y + dy))
            return true;
    return false;
}

// A field of pdfinfo's report ("Pages", "Page size", "Creator").
std::string Info(const std::string& info, const std::string& key)
{
    std::istringstream lines(info);
    std::string line;
    // The key must start the line and be followed by the colon, so "Pages" does not match "Page
    // size". A key that is absent gives an empty string.
    while (std::getline(lines, line))
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(line.find_first_not_of(' ', key.size() + 1));
    return std::string();
}

struct Pdf
{
    vpeEditorEngine engine{3, 1};
    TempFolder folder{"rt-pdf"};
    // Initialised from the folder, so it must stay declared after it.
    wxString file = folder.File("out.pdf");

    Pdf() { engine.RemoveAllPages(); }
    template <class T = vpeObjectText>
    T* Add(vpeContext& context)
    {
        // The cast is unchecked: T has to fit the type set in the context, which is why frames and
        // QR codes are added as plain vpeObject.
        return static_cast<T*>(engine.CreateObject(context));
    }
    vpeObjectText* Text(const wxString& text, const wxRect& rect, int align = 0)
    {
        vpeContext context;
        // 0x800 centres the text vertically in each cell; callers add only the horizontal part,
        // 0x100 for centred or 0x200 for right.
        context.SetTextObject(text).SetRect(rect.x, rect.y, rect.width, rect.height).SetAlign(align | 0x800);
        context.SetFontName("Arial").SetFontSize(10);
        return Add(context);
    }
    bool Export() { return engine.ExportPdf(file); }
};
} // namespace

TEST(VpePdfTest, PagesSizedFromThePaperWithTheApplicationAsCreator)
{
    Pdf pdf;
    pdf.Text("Page un", wxRect(200, 300, 800, 60));
    pdf.engine.PageBreak();
    pdf.Text("Page deux", wxRect(200, 300, 800, 60));
    ASSERT_TRUE(pdf.Export());
    const std::string info = RunCommand("pdfinfo " + Quote(pdf.file));
    EXPECT_EQ(Info(info, "Pages"), "2") << info;
    // A4 is 210 x 297 mm: 210 / 25.4 * 72 = 595.276 and 297 / 25.4 * 72 = 841.89.
    EXPECT_EQ(Info(info, "Page size"), "595.276 x 841.89 pts (A4)") << info;
    EXPECT_EQ(Info(info, "Creator"), wxTheApp->GetAppName().utf8_string()) << info;
    EXPECT_FALSE(Info(info, "CreationDate").empty()) << info;
    EXPECT_TRUE(Find(Words(pdf.file, 1), "un"));
    EXPECT_FALSE(Find(Words(pdf.file, 1), "deux"));
    EXPECT_TRUE(Find(Words(pdf.file, 2), "deux"));

    Pdf a3;
    // Size 12 with orientation 2 must come out as A3 lying on its side, 420 x 297 mm.
    a3.engine.SetPaperSize(12);
    a3.engine.SetPaperOrientation(2);
    a3.Text("A3", wxRect(200, 300, 800, 60));
    ASSERT_TRUE(a3.Export());
    EXPECT_EQ(Info(RunCommand("pdfinfo " + Quote(a3.file)), "Page size"), "1190.55 x 841.89 pts (A3)");
    // The folder does not exist, so the file cannot be created and the export has to report it.
    EXPECT_FALSE(a3.engine.ExportPdf("/nonexistent/x.pdf"));
}

TEST(VpePdfTest, TextCellsPlaceTheirText)
{
    Pdf pdf;
    pdf.Text("DUPONT", wxRect(200, 300, 800, 60));
    pdf.Text("CENTRE", wxRect(200, 800, 1000, 60), 0x100);
    pdf.Text("DROITE", wxRect(200, 1000, 1000, 60), 0x200);
    pdf.Text(L"L\u00e9a M\u00fcller", wxRect(200, 1200, 1000, 60));
    ASSERT_TRUE(pdf.Export());
    const std::vector<Word> words = Words(pdf.file);
    const Word* left = Find(words, "DUPONT");
    ASSERT_TRUE(left);
    // The text may start up to 1.5 mm inside the cell's left edge, between 56.7 and 60.9 points.
    EXPECT_GE(left->xMin, 200 * kPt);
    EXPECT_LE(left->xMin, 215 * kPt);
    // The cell runs from 300 to 360, or 85.04 to 102.05 points, and the word must stay within it.
    EXPECT_GE(left->yMin, 85.0);
    EXPECT_LE(left->yMax, 102.0);
    const Word* centre = Find(words, "CENTRE");
    ASSERT_TRUE(centre);
    // The middle of the cell is 200 + 1000 / 2 = 700.
    EXPECT_NEAR((centre->xMin + centre->xMax) / 2, 700 * kPt, 1.0);
    const Word* right = Find(words, "DROITE");
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->xMax, 1190 * kPt, 1.5); // 1 mm inner margin
    EXPECT_NE(RunCommand("pdftotext " + Quote(pdf.file) + " -").find(U8(L"L\u00e9a M\u00fcller")), std::string::npos);
}

TEST(VpePdfTest, LinesOfATextShareItsHeightInWholeMillimetres)
{
    Pdf pdf;
    pdf.Text("A\nB\nC", wxRect(200, 300, 800, 90));
    // A third of 100 is 33.3, but the lines advance by whole millimetres, 30. Each is still
    // centred in a height of 33.3, so the centres are 316.7, 346.7 and 376.7.
    pdf.Text("D\nE\nF", wxRect(1200, 300, 800, 100));
    pdf.Text("\nX", wxRect(200, 1000, 800, 60));
    // The empty line takes no share: G and H split the 100 into two bands of 50, centred at 1525
    // and 1575.
    pdf.Text("G\n\n  H  ", wxRect(200, 1500, 800, 100));
    ASSERT_TRUE(pdf.Export());
    const std::vector<Word> words = Words(pdf.file);
    // Three bands of 3 mm at 0, 3 and 6 mm: centred at 1.5, 4.5, 7.5 mm.
    const std::pair<const char*, double> centres[] = {
        {"A", 315},  {"B", 345}, {"C", 375}, {"D", 300 + 100 / 6.0}, {"E", 330 + 100 / 6.0}, {"F", 360 + 100 / 6.0},
        {"G", 1525}, {"H", 1575}};
    for (const auto& [text, y] : centres)
    {
        const Word* word = Find(words, text);
        ASSERT_TRUE(word) << text;
        // 1.2 points are about 4.2 tenths of a millimetre. That still catches an unrounded advance
        // of 33.3, which would put F at 383.3 instead of 376.7.
        EXPECT_NEAR((word->yMin + word->yMax) / 2, y * kPt, 1.2) << text;
    }
    const Word* x = Find(words, "X");
    ASSERT_TRUE(x);
    EXPECT_GT(x->yMin, 1000 * kPt);
    EXPECT_LT(x->yMax, 1060 * kPt);
}

TEST(VpePdfTest, FillsBordersFramesAndHiddenObjects)
{
    Pdf pdf;
    vpeContext context;
    context.SetTextObject("JAUNE").SetRect(200, 200, 600, 100).SetFontName("Arial").SetFontSize(10);
    context.SetBackgroundMode(vpeBACKGROUND_SOLID).SetBackgroundColor(vpeColor(255, 255, 0));
    pdf.Add(context);
    // The context is reused, so font and size carry over from the cell before; the next cell
    // likewise keeps this one's pen and transparent background.
    context.SetTextObject("cadre").SetRect(200, 500, 600, 100).SetBackgroundMode(vpeBACKGROUND_TRANSPARENT);
    context.SetPenSize(5).SetBorder(4 | 1);
    pdf.Add(context);
    context.SetTextObject("haut").SetRect(200, 800, 600, 100).SetBorder(4);
    pdf.Add(context);
    vpeContext frame;
    frame.SetType(vpeOBJECT_FRAME).SetRect(1000, 200, 400, 200).SetBackgroundMode(vpeBACKGROUND_SOLID);
    // 15 is left 1, right 2, top 4 and bottom 8 together.
    frame.SetBackgroundColor(vpeColor(0, 0, 255)).SetPenSize(5).SetBorder(15).SetPenColor(vpeColor(255, 0, 0));
    pdf.Add<vpeObject>(frame);
    pdf.Text("invisible", wxRect(200, 1100, 600, 60))->SetVisible(false);
    pdf.Text("horsimpression", wxRect(200, 1200, 600, 60))->SetPrintable(false);
    ASSERT_TRUE(pdf.Export());
    const std::string text = RunCommand("pdftotext " + Quote(pdf.file) + " -");
    EXPECT_NE(text.find("JAUNE"), std::string::npos);
    EXPECT_EQ(text.find("invisible"), std::string::npos);
    EXPECT_EQ(text.find("horsimpression"), std::string::npos);
    // At one pixel per unit, the rectangles above give the pixel positions directly.
    const wxImage page = Rendered(pdf.folder, pdf.file);
    ASSERT_TRUE(page.IsOk());
    EXPECT_EQ(Pixel(page, 780, 220), wxColour(255, 255, 0));
    // Top and left sides, then the full frame of the cell: all four edges.
    EXPECT_TRUE(Dark(page, 500, 501));
    EXPECT_TRUE(Dark(page, 201, 550));
    EXPECT_TRUE(Dark(page, 500, 598));
    EXPECT_TRUE(Dark(page, 798, 550));
    // Top only: no other edge.
    EXPECT_TRUE(Dark(page, 500, 801));
    EXPECT_FALSE(Dark(page, 500, 898));
    EXPECT_FALSE(Dark(page, 798, 850));
    // The frame's fill and border.
    EXPECT_EQ(Pixel(page, 1200, 300), wxColour(0, 0, 255));
    EXPECT_EQ(Pixel(page, 1001, 300), wxColour(255, 0, 0));
}

TEST(VpePdfTest, PicturesFitTheirBoxOnce)
{
    Pdf pdf;
    wxImage picture(400, 200);
    picture.SetRGB(wxRect(0, 0, 400, 200), 200, 0, 0);
    wxInitAllImageHandlers();
    const wxString logo = pdf.folder.File("logo.png");
    ASSERT_TRUE(picture.SaveFile(logo, wxBITMAP_TYPE_PNG));
    vpeContext context;
    // Mode 3 keeps the 2:1 shape: 1000 x 500 in a box of 1000 x 1000. Centring leaves 250 above
    // and below, so the picture spans y 450 to 950, and the pixels tested lie 10 on either side of
    // those edges.
    context.SetImageObject(logo).SetRect(200, 200, 1000, 1000).SetAlign(0x100 | 0x800).SetImageAdjust(3);
    ASSERT_TRUE(pdf.Add<vpeObjectImage>(context)->GetImage());
    context.SetRect(200, 1300, 1000, 500).SetAlign(0x200).SetImageAdjust(3);
    pdf.Add<vpeObjectImage>(context);
    pdf.engine.PageBreak();
    // Mode 4 ignores the proportions and fills the box down to (500, 500); a fitted picture would
    // be only 150 high.
    context.SetRect(200, 200, 300, 300).SetImageAdjust(4);
    pdf.Add<vpeObjectImage>(context);
    // Mode 0 keeps the picture's own size instead of fitting it to the box.
    context.SetRect(200, 600, 300, 300).SetImageAdjust(0);
    pdf.Add<vpeObjectImage>(context);
    ASSERT_TRUE(pdf.Export());
    const std::string images = RunCommand("pdfimages -list " + Quote(pdf.file));
    // One picture, embedded once, drawn four times.
    std::istringstream lines(images);
    std::string line;
    // pdfimages lists a row for each drawing of a picture, but rows of a shared picture repeat its
    // object number, so the set counts the distinct embedded ones.
    std::set<std::string> objects;
    while (std::getline(lines, line))
        if (line.find(" image ") != std::string::npos)
        {
            std::istringstream fields(line);
            std::string page, num, type, width, height, color, comp, bpc, enc, interp, object, id;
            fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object >> id;
            EXPECT_EQ(width + "x" + height, "400x200") << line;
            objects.insert(object + " " + id);
        }
    EXPECT_EQ(objects.size(), 1u) << images;
    const wxImage page = Rendered(pdf.folder, pdf.file);
    ASSERT_TRUE(page.IsOk());
    // 100 x 50 mm at y + 25 mm.
    EXPECT_FALSE(Dark(page, 700, 440) || Pixel(page, 700, 440).Red() < 250);
    EXPECT_EQ(Pixel(page, 700, 460), wxColour(200, 0, 0));
    EXPECT_EQ(Pixel(page, 700, 940), wxColour(200, 0, 0));
    EXPECT_EQ(Pixel(page, 700, 960).Green(), 255);
    // 100 x 50 mm right-aligned in a 100 mm box: picture 100 wide fills it;
    // the 50 mm height box: 100 x 50 at x + 0.
    EXPECT_EQ(Pixel(page, 210, 1310), wxColour(200, 0, 0));
    const wxImage second = Rendered(pdf.folder, pdf.file, 2);
    EXPECT_EQ(Pixel(second, 490, 490), wxColour(200, 0, 0)); // stretched to 30 x 30 mm
    EXPECT_EQ(Pixel(second, 490, 610), wxColour(200, 0, 0));
}

TEST(VpePdfTest, QRCodesDecodeAndLinesFollowTheirFlags)
{
    Pdf pdf;
    vpeContext context;
    context.SetType(vpeOBJECT_QRCODE).SetText("https://x.test/1").SetRect(200, 200, 400, 400);
    pdf.Add<vpeObject>(context);
    vpeContext line;
    // With 2.65 taken off the far edges, the diagonals span 997.35 x 497.35. At x = 500 the
    // falling one is at 1000 + 500 * 0.4987 = 1249; at x = 250 the rising one is at 1497.35 - 125
    // = 1373.
    line.SetLineObject().SetRect(0, 1000, 1000, 500);
    auto* lines = pdf.Add<vpeObjectLine>(line);
    lines->SetLines(0x10 | 0x20);
    ASSERT_TRUE(pdf.Export());
    EXPECT_NE(RunCommand("pdfimages -list " + Quote(pdf.file)).find(" image "), std::string::npos);
    const wxString png = pdf.folder.File("qr");
    // Rendered under its own name, so the later page rendering does not replace the picture that
    // zbarimg reads.
    RunCommand("pdftoppm -r 150 -singlefile -png " + Quote(pdf.file) + " " + Quote(png));
    EXPECT_NE(RunCommand("zbarimg -q --raw " + Quote(png + ".png")).find("https://x.test/1"), std::string::npos);
    const wxImage page = Rendered(pdf.folder, pdf.file);
    // The far edges stand 1/96 inch inside: the falling diagonal passes
    // (500, 1249), the rising one (250, 1373).
    EXPECT_TRUE(DarkNear(page, 500, 1249));
    EXPECT_TRUE(DarkNear(page, 250, 1373));
    // Midway between the diagonals' upper arms, where neither passes.
    EXPECT_FALSE(DarkNear(page, 500, 1100));
}

TEST(VpePdfTest, LayoutFacesEmbeddedOnceAsSubsets)
{
    Pdf pdf;
    for (int i = 0; i < 3; ++i)
        pdf.Text("Arial", wxRect(200, 200 + 100 * i, 800, 60));
    vpeContext context;
    context.SetTextObject("Calibri").SetRect(200, 600, 800, 60).SetFontName("Calibri").SetFontSize(10);
    pdf.Add(context);
    // Texts with nothing to show, one of them off the page with an empty rectangle, must not make
    // the export fail.
    vpeContext empty;
    empty.SetTextObject("\n").SetRect(200, 700, 800, 60);
    pdf.Add(empty);
    empty.SetTextObject("").SetRect(-500, -500, 0, 0);
    pdf.Add(empty);
    ASSERT_TRUE(pdf.Export());
    const std::string fonts = RunCommand("pdffonts " + Quote(pdf.file));
    // Counts by substring, because an embedded subset's name carries a prefix before the font's
    // own name.
    const auto count = [&](const std::string& name) {
        size_t n = 0;
        for (size_t at = fonts.find(name); at != std::string::npos; at = fonts.find(name, at + 1))
            ++n;
        return n;
    };
    // Arial is set in Liberation Sans and Calibri in Carlito; three Arial cells still give a
    // single font entry.
    EXPECT_EQ(count("LiberationSans"), 1u) << fonts;
    EXPECT_EQ(count("Carlito"), 1u) << fonts;
    EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts; // every font embedded
}
