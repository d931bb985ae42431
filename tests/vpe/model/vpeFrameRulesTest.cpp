// The preview frame's rules without a window: the parts and their places,
// the page control, the rulers' ticks and marker, the status texts and the
// gauge, the menus, the paper for printing and the text search over a page
// document with its stepping.
#include <gtest/gtest.h>

#include "vpeContainer.h"
#include "vpeFrameRules.h"
#include "vpeObject.h"

using namespace vpeFrameRules;

TEST(VpeFrameRulesTest, UnsetStyleHasEverythingButTheLayerBar)
{
    // -1 stands for a style never set and gives 1 + 2 + 4 + 8; bit 16, the layer bar, must be
    // asked for. A style of 0 is a real choice and shows nothing.
    EXPECT_EQ(FlagsFromStyle(-1), 15);
    EXPECT_EQ(FlagsFromStyle(1 | 16), 17);
    EXPECT_EQ(FlagsFromStyle(0), 0);
}

TEST(VpeFrameRulesTest, LayoutOfTheParts)
{
    // The rulers and the status bar are 24 pixels thick. With both rulers the editor starts at 24,
    // 24 and its height is 700 - 24 - 24 = 652; the status bar starts at 700 - 24 - 1 = 675.
    LayoutParts all;
    all.client = wxSize(1000, 700);
    all.rulerHorz = all.rulerVert = all.status = true;
    Layout layout = ComputeLayout(all);
    EXPECT_EQ(layout.corner, wxRect(0, 0, 24, 24));
    EXPECT_EQ(layout.rulerHorz, wxRect(24, 0, 976, 24));
    EXPECT_EQ(layout.rulerVert, wxRect(0, 24, 24, 652));
    EXPECT_EQ(layout.editor, wxRect(24, 24, 976, 652));
    EXPECT_EQ(layout.status, wxRect(0, 675, 1000, 24));

    // One ruler: no corner, the ruler runs the whole width.
    LayoutParts horz = all;
    horz.rulerVert = false;
    layout = ComputeLayout(horz);
    EXPECT_TRUE(layout.corner.IsEmpty());
    EXPECT_EQ(layout.rulerHorz, wxRect(0, 0, 1000, 24));
    EXPECT_EQ(layout.editor, wxRect(0, 24, 1000, 652));

    // With the vertical ruler alone it starts at the top and takes the full 700 - 24 = 676.
    LayoutParts vert = all;
    vert.rulerHorz = false;
    layout = ComputeLayout(vert);
    EXPECT_EQ(layout.rulerVert, wxRect(0, 0, 24, 676));
    EXPECT_EQ(layout.editor, wxRect(24, 0, 976, 676));

    // The layer tool bar takes its height and 2 pixels from the top; the
    // user tool bar its width from the left.
    LayoutParts bars;
    bars.client = wxSize(1000, 700);
    bars.status = true;
    bars.layerBarHeight = 40;
    layout = ComputeLayout(bars);
    // The editor starts at 40 + 2 = 42 and keeps 676 - 42 = 634.
    EXPECT_EQ(layout.editor, wxRect(0, 42, 1000, 634));
    EXPECT_EQ(layout.status, wxRect(0, 675, 1000, 24));
    bars.userBarWidth = 30;
    layout = ComputeLayout(bars);
    EXPECT_EQ(layout.editor, wxRect(30, 42, 970, 634));
    // The user bar narrows the status bar to 970 as well, but its x stays 0.
    EXPECT_EQ(layout.status, wxRect(0, 675, 970, 24));

    // Too small a frame: nothing negative.
    LayoutParts tiny = all;
    // 10 - 24 would be negative for both sides, so the sizes are held at 0.
    tiny.client = wxSize(10, 10);
    layout = ComputeLayout(tiny);
    EXPECT_EQ(layout.editor.width, 0);
    EXPECT_EQ(layout.editor.height, 0);
}

TEST(VpeFrameRulesTest, PageControlKeepsThePageWithinTheDocument)
{
    // The set flag tells whether the control must be rewritten: "9" in a 3 page document becomes
    // page 3 and the control must show it, while " 3 " already names a valid page and is left as
    // typed.
    struct Case
    {
        const char* text;
        int page;
        bool set;
    };
    const Case typed[] = {{"0", 1, true}, {"-4", 1, true}, {"9", 3, true}, {"2", 2, false}, {" 3 ", 3, false}};
    for (const Case& c : typed)
    {
        const auto choice = PageFromText(c.text, 3);
        ASSERT_TRUE(choice.has_value()) << c.text;
        EXPECT_EQ(choice->page, c.page) << c.text;
        EXPECT_EQ(choice->setControl, c.set) << c.text;
    }
    // Text that is not wholly a number gives no choice at all, rather than page 1, and so does a
    // document without pages.
    EXPECT_FALSE(PageFromText("", 3));
    EXPECT_FALSE(PageFromText("abc", 3));
    EXPECT_FALSE(PageFromText("2x", 3));
    EXPECT_FALSE(PageFromText("2", 0));

    // The spin control follows the same limits: 0 and below go to page 1, 7 goes to 3, and a page
    // in range leaves the control alone.
    EXPECT_EQ(PageFromSpin(0, 3)->page, 1);
    EXPECT_TRUE(PageFromSpin(0, 3)->setControl);
    EXPECT_EQ(PageFromSpin(-2, 3)->page, 1);
    EXPECT_EQ(PageFromSpin(7, 3)->page, 3);
    EXPECT_EQ(PageFromSpin(2, 3)->page, 2);
    EXPECT_FALSE(PageFromSpin(2, 3)->setControl);
    EXPECT_FALSE(PageFromSpin(1, 0));
}

namespace
{
// 1 cm = 100 tenths of a millimetre = `perCm` pixels.
RulerScaleFunctions Linear(int perCm)
{
    // The first function goes from document to view, the second back. Both divide whole numbers;
    // with 100 pixels per centimetre nothing is lost, which keeps the expected positions exact.
    // perCm is captured by value because the functions outlive this call.
    return {[perCm](int doc) { return doc * perCm / 100; }, [perCm](int view) { return view * 100 / perCm; }};
}
} // namespace

TEST(VpeFrameRulesTest, RulerTicksFollowTheZoom)
{
    // 30 * 100 / 120 = 25. A second argument of 0 cannot be divided by and gives 100.
    EXPECT_EQ(RulerScale(30, 120), 25);
    EXPECT_EQ(RulerScale(120, 0), 100);

    // 25 %: centimetre ticks only, no number.
    auto ticks = ComputeTicks(25, 0, 200, Linear(100));
    ASSERT_EQ(ticks.size(), 3u);
    for (const RulerTick& tick : ticks)
    {
        EXPECT_EQ(tick.length, 16);
        EXPECT_EQ(tick.label, -1);
    }
    // 50 %: numbers and half centimetres.
    ticks = ComputeTicks(50, 0, 200, Linear(100));
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks[0].label, 0);
    EXPECT_EQ(ticks[1].length, 11);
    EXPECT_EQ(ticks[1].pos, 50);
    EXPECT_EQ(ticks[2].label, 1);
    // 60 %: every millimetre.
    ticks = ComputeTicks(60, 0, 99, Linear(100));
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_EQ(ticks[1].length, 6);
    EXPECT_EQ(ticks[1].pos, 10);

    // Scrolled to 3.7 cm: the first tick is at 3.7 cm (pixel 0), the first
    // number 4 at 3 mm further.
    ticks = ComputeTicks(100, 370, 200, Linear(100));
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].pos, 0);
    EXPECT_EQ(ticks[0].label, -1);
    const auto numbered = std::find_if(ticks.begin(), ticks.end(), [](const RulerTick& t) { return t.label >= 0; });
    ASSERT_NE(numbered, ticks.end());
    EXPECT_EQ(numbered->label, 4);
    EXPECT_EQ(numbered->pos, 30);
}

TEST(VpeFrameRulesTest, RulerMarkerByEditorMode)
{
    // B is the ruler's thickness and R its length.
    const int B = 24, R = 500;
    // Mode 1 draws a triangle 4 pixels to each side of the position, with its tip on the ruler's
    // last row, B - 1. Mode 0 draws a plain line from B - 21 to the same row.
    RulerMarker marker = MarkerHorz(1, 100, R, B);
    ASSERT_TRUE(marker.shown && marker.triangle);
    EXPECT_EQ(marker.points[0], wxPoint(96, B - 17));
    EXPECT_EQ(marker.points[1], wxPoint(104, B - 17));
    EXPECT_EQ(marker.points[2], wxPoint(100, B - 1));
    marker = MarkerHorz(0, 100, R, B);
    ASSERT_TRUE(marker.shown);
    EXPECT_FALSE(marker.triangle);
    EXPECT_EQ(marker.points[0], wxPoint(100, B - 21));
    EXPECT_EQ(marker.points[1], wxPoint(100, B - 1));
    // Positions from 0 to R - 1 are shown; -1 and R itself are just outside.
    EXPECT_FALSE(MarkerHorz(0, -1, R, B).shown);
    EXPECT_FALSE(MarkerHorz(0, R, R, B).shown);

    // The vertical marker is the same triangle with x and y exchanged: the base is at x 24 - 17 =
    // 7, the tip at x 23.
    marker = MarkerVert(1, 50, 24, 300);
    ASSERT_TRUE(marker.triangle);
    EXPECT_EQ(marker.points[0], wxPoint(7, 46));
    EXPECT_EQ(marker.points[2], wxPoint(23, 50));
    EXPECT_FALSE(MarkerVert(1, 300, 24, 300).shown);

    EXPECT_EQ(CornerText(1), "cm");
    EXPECT_EQ(CornerText(0), "px");
}

TEST(VpeFrameRulesTest, StatusTextsAndCells)
{
    EXPECT_EQ(ZoomText(120), "120%");
    EXPECT_EQ(PageText(3, 12), "3/12");
    // In mode 1 the position is in tenths of a millimetre and shown in centimetres. -5 must keep
    // its sign although its whole part is 0. Mode 0 shows the numbers unchanged.
    EXPECT_EQ(MouseText(1, wxPoint(250, 100)), "2.50/1.00");
    EXPECT_EQ(MouseText(1, wxPoint(-5, 1234)), "-0.05/12.34");
    EXPECT_EQ(MouseText(0, wxPoint(120, 45)), "120/45");
    EXPECT_EQ(ReadyText(), wxString::FromUTF8("Prêt ..."));

    EXPECT_EQ(GetStatusCell(CELL_ZOOM).textX, 18);
    EXPECT_EQ(GetStatusCell(CELL_PAGE).textX, 85);
    EXPECT_EQ(GetStatusCell(CELL_MOUSE).textX, 172);
    EXPECT_EQ(GetStatusCell(CELL_MESSAGE).x, 272);
    EXPECT_EQ(GetStatusCell(CELL_MESSAGE).textX, 289);

    // The gauge starts where the message cell does, at 272, and ends at 272 + 363 = 635. The
    // message moves to 639, 4 pixels after it.
    EXPECT_EQ(GaugeRect(wxSize(1000, 24)), wxRect(272, 1, 363, 22));
    EXPECT_EQ(MessageXWithGauge(1000), 639);
    // A bar narrower than 272 leaves no room, and the width is 0 rather than negative.
    EXPECT_EQ(GaugeRect(wxSize(100, 24)).width, 0);
}

TEST(VpeFrameRulesTest, MenusInOrder)
{
    const auto& menu = ExportMenu();
    // The size is asserted because entries are read by index below.
    ASSERT_EQ(menu.size(), 9u);
    std::vector<wxString> labels;
    for (const MenuEntry& entry : menu)
        labels.push_back(wxString(entry.label) + (entry.level ? "+" : ""));
    const std::vector<wxString> expected = {
        "Imprimante",
        "PDF",
        "Tableur",
        wxString::FromUTF8("Données du Report+"),
        wxString::FromUTF8("Données de la Grille+"),
        wxString::FromUTF8("Données Complètes+"),
        "CSV",
        wxString::FromUTF8("Données de la Grille+"),
        wxString::FromUTF8("Données Complètes+"),
    };
    EXPECT_EQ(labels, expected);
    // The parent entries have a help text of their own; the grid entry under them repeats its
    // label.
    EXPECT_EQ(wxString(menu[2].help), "Tableur (.xlsx)");
    EXPECT_EQ(wxString(menu[6].help), "CSV (.csv)");
    EXPECT_EQ(wxString(menu[4].help), wxString(menu[4].label));

    EXPECT_EQ(SaveDialogFor(EXPORT_PDF).title, "Fichier PDF");
    EXPECT_EQ(SaveDialogFor(EXPORT_XLSX_GRID).filter, "Fichier XLSX (*.xlsx)|*.xlsx");
    EXPECT_EQ(SaveDialogFor(EXPORT_CSV_COMPLETE).filter, "Fichier CSV (*.csv)|*.csv");

    // Mode 0 is the preview whatever the layer name. In mode 1 the name decides: a "layer_" name
    // selects the layer entry, an empty one the edit entry, and another name such as "body" checks
    // nothing, shown by -1. An unknown mode also gives -1.
    EXPECT_EQ(CheckedMode(0, "layer_x"), MODE_PREVIEW);
    EXPECT_EQ(CheckedMode(1, "layer_logo"), MODE_LAYER);
    EXPECT_EQ(CheckedMode(1, ""), MODE_EDIT);
    EXPECT_EQ(CheckedMode(1, "body"), -1);
    EXPECT_EQ(CheckedMode(3, ""), -1);
    EXPECT_EQ(ModeLabel(MODE_EDIT), "Mode Edition");
}

TEST(VpeFrameRulesTest, PaperTheToolkitLacksGoesBySize)
{
    EXPECT_EQ(PaperForPrinting(wxPAPER_A4).paperId, wxPAPER_A4);
    EXPECT_EQ(PaperForPrinting(wxPAPER_A3).paperId, wxPAPER_A3);
    // These formats give wxPAPER_NONE, so the size in millimetres is what describes the paper to
    // the printer.
    for (auto [code, size] : {std::pair{wxPAPER_A1, wxSize(594, 841)}, std::pair{wxPAPER_A2, wxSize(420, 594)},
                              std::pair{wxPAPER_A6, wxSize(105, 148)}})
    {
        EXPECT_EQ(PaperForPrinting(code).paperId, wxPAPER_NONE);
        EXPECT_EQ(PaperForPrinting(code).sizeMM, size);
    }
}

namespace
{
// Each test gets a fresh document whose objects have the ids 0 to 5 in the order added. Hits are
// lists of these ids, so adding an object anywhere but at the end of SetUp changes the expected
// numbers.
class VpeFrameSearchTest : public ::testing::Test
{
protected:
    static constexpr int kBody = 7;
    static constexpr int kHeader = 3;

    void SetUp() override
    {
        Add("Classement DUPONT", kHeader, 1); // 0
        Add("DUPONT Marie", kBody, 1);        // 1
        // The frame uses up id 2 without being searchable, so a hit's id is not its rank among the
        // texts.
        auto* frame = new vpeObject();        // 2: not a text
        document.AddObject(frame, 1);
        Add("Martin DUPOND", kBody, 2);                  // 3
        Add(wxString::FromUTF8("dupont léa"), kBody, 2); // 4
        Add("a.*(b", kBody, 2);                          // 5
    }

    void Add(const wxString& text, int group, int page)
    {
        auto* object = new vpeObjectText();
        object->SetText(text);
        object->SetGroupId(group);
        document.AddObject(object, page);
    }

    // The typed text is put in its search form first, upper case unless case counts, and the same
    // form is stored for the messages and used for the search. The result is the number of hits.
    int Run(const wxString& typed, SearchOptions options)
    {
        const wxString form = SearchForm(typed, options.caseSensitive);
        search.SetLastText(form);
        return search.Run(document, form, options, kBody);
    }

    vpeContainer document;
    // Keeps the hits, the current one and the last text from one call to the next.
    TextSearch search;
};
} // namespace

TEST_F(VpeFrameSearchTest, BeginsWithContainsCaseAndScope)
{
    // By default a text must begin with the search text, case is ignored and only the body is
    // searched. "dup" finds 1 and 4; 0 is in the header and 3 begins with "Martin".
    SearchOptions options;
    EXPECT_EQ(Run("dup", options), 2);
    EXPECT_EQ(search.GetHits(), (std::vector<int>{1, 4}));
    EXPECT_EQ(search.Step(1), 1);
    EXPECT_EQ(search.HitText(), "Recherche DUP :  1/2");

    options.contains = true;
    // Anywhere in the text, DUPON is also in DUPOND, so object 3 joins 1 and 4.
    EXPECT_EQ(Run("DUPON", options), 3);
    // A new search forgets the step made in the previous one.
    EXPECT_EQ(search.GetCurrent(), -1);

    options.contains = false;
    options.caseSensitive = true;
    EXPECT_EQ(Run("dup", options), 1);
    EXPECT_EQ(search.GetHits(), std::vector<int>{4});

    // The whole document: the header's text too.
    options = SearchOptions();
    options.contains = true;
    options.bodyOnly = false;
    // The hits are 0, 1 and 4: DUPOND does not contain DUPONT.
    EXPECT_EQ(Run("dupont", options), 3);
    EXPECT_EQ(search.GetHits().front(), 0);
    // Accented letters are upper-cased as well.
    EXPECT_EQ(Run(wxString::FromUTF8("LÉA"), options), 1);

    // Found only after its first character: contains, not begins with.
    options.contains = false;
    EXPECT_EQ(Run("Marie", options), 0);
    options.contains = true;
    EXPECT_EQ(Run("Marie", options), 1);

    // Without a group to restrict to, every text is searched.
    options.bodyOnly = true;
    // This calls the search directly, without SearchForm, so the text must already be in upper
    // case. Group -1 lifts the restriction although bodyOnly is set.
    EXPECT_EQ(search.Run(document, "CLASSEMENT", options, -1), 1);
}

TEST_F(VpeFrameSearchTest, SearchTextIsLiteral)
{
    SearchOptions options;
    options.contains = true;
    EXPECT_EQ(Run("a.*(", options), 1);
    // As a pattern ".*" would match every text; taken literally it is found only in object 5. "["
    // would not even be a valid pattern.
    EXPECT_EQ(Run(".*", options), 1);
    EXPECT_EQ(Run("[", options), 0);
    EXPECT_EQ(Run("ZZZ", options), 0);
    EXPECT_EQ(TextSearch::NotFoundText("ZZZ"), wxString::FromUTF8("Aucun texte trouvé (ZZZ) ..."));
    // Longer than every text, empty.
    EXPECT_EQ(Run("DUPONT MARIE ET LES AUTRES", options), 0);
    EXPECT_FALSE(Matches("abc", "", options));
}

TEST_F(VpeFrameSearchTest, SteppingStopsAtBothEnds)
{
    // Without a search there is no hit to step to, and the answer is -1.
    EXPECT_EQ(search.Step(1), -1);
    SearchOptions options;
    ASSERT_EQ(Run("dup", options), 2);
    EXPECT_EQ(search.Step(1), 1);
    EXPECT_EQ(search.Step(1), 4);
    // Stepping past the last hit stays on it and does not wrap round; the same holds for the first
    // hit below.
    EXPECT_EQ(search.Step(1), 4);
    EXPECT_EQ(search.HitText(), "Recherche DUP :  2/2");
    EXPECT_EQ(search.Step(-1), 1);
    EXPECT_EQ(search.Step(-1), 1);
    EXPECT_EQ(search.HitText(), "Recherche DUP :  1/2");
    // Clear drops the hits but keeps the last text, in its upper-case form.
    search.Clear();
    EXPECT_TRUE(search.GetHits().empty());
    EXPECT_EQ(search.GetLastText(), "DUP");
}
