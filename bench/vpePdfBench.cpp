// A printed results report written as PDF:
// - ReportPdf500/ours: a report of 500 rows (a header band with the logo
//   and "Page x / @99@", a label line, 8 text cells per row with the time
//   right-aligned) laid out through CreateObject at the cursor, Need,
//   PageBreak and SetPageCountLabel, then written with ExportPdf;
// - ReportPdf500/ref: a bare loop on a cairo PDF surface drawing the same
//   texts with pango layouts (one per font) in the same fonts at the same
//   places, the same page breaks and the picture painted from one surface.
// Goal: at most 1.5x and 0.5 s. The heap held by the laid-out document of
// 500 rows (mallinfo2 before and after the layout) is printed beside its
// goal of 4 MB.
// Needs a display (Xvfb); runs in resources/ (the layout font aliases).
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include "benchGui.h"
#include "vpeConvert.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
constexpr int kRows = 500, kColumns = 8;
// Rows repeat every 45 units with cells 40 high, which leaves a gap of 5. The first row of a page
// starts at 100 + 200 + 60 = 360, the value both layouts must agree on.
constexpr int kMargin = 100, kBandHeight = 200, kLabelHeight = 60, kRowHeight = 45, kCellHeight = 40;
// Layout units are tenths of a millimetre, 254 to the inch, while a cairo PDF surface counts
// points, 72 to the inch. The margin of 100 units becomes about 28.35 points.
constexpr double kPointsPerUnit = 72.0 / 254.0;
constexpr double kCellMargin = 10; // 1 mm

// x is relative to the left margin. Neighbouring columns are 5 units apart (105 + 120 = 225, the
// next starts at 230) and the last ends at 1675 + 225 = 1900, which is also where the page label
// in the band ends.
struct Column
{
    int x, width;
    int align; // 0 left, 1 centred, 2 right
    const char* face;
    const char* label;
};
// Rank, bib, name, club, nation, category, time, gap.
constexpr Column kCells[kColumns] = {
    {0, 100, 1, "Arial", "Clt"},      {105, 120, 1, "Arial", "Dos."},   {230, 520, 0, "Arial Narrow", "Nom"},
    {755, 430, 0, "Calibri", "Club"}, {1190, 120, 1, "Arial", "Nat."},  {1315, 120, 1, "Arial", "Cat."},
    {1440, 230, 2, "Arial", "Temps"}, {1675, 225, 2, "Arial", "Ecart"},
};

const char* const kNames[] = {"MARTIN Léa", "DUPONT Jean-Baptiste", "BERNARD Chloé", "LEFEBVRE Marie-Hélène"};
const char* const kClubs[] = {"SC Vallée", "Ski Club des Hautes Vallées", "CS Val d'Arly", "CAN Haut-Doubs"};

// The text depends only on row and column, so each run sets the same strings. Row 499 gives
// "2:13.99" as time and "+49.99" as gap.
wxString CellText(int row, int column)
{
    switch (column)
    {
    case 0: return wxString::Format("%d", row + 1);
    case 1: return wxString::Format("%d", 100 + row);
    case 2: return wxString::FromUTF8(kNames[row % 4]);
    // The club changes every third row and the cycle starts again after 12 rows.
    case 3: return wxString::FromUTF8(kClubs[(row / 3) % 4]);
    case 4: return "FRA";
    case 5: return wxString::Format("U%d", 12 + 2 * (row % 3));
    case 6: return wxString::Format("%d:%02d.%02d", 1 + row / 300, (row * 7) % 60, row % 100);
    // The first row has no gap, so this is the one empty text among the cells.
    default: return row ? wxString::Format("+%d.%02d", row / 10, row % 100) : wxString();
    }
}

// The texts, made once: both sides take them.
const std::vector<wxString>& Texts()
{
    // Stored row by row: the text of a cell is at row * kColumns + column, so row 2, column 6 is
    // entry 22. Both layouts index it this way, and a change of order here must be made there too.
    static const std::vector<wxString> texts = [] {
        std::vector<wxString> all;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                all.push_back(CellText(row, column));
        return all;
    }();
    return texts;
}

// A 300 x 150 pixel logo, written once (removed at the end when made).
std::string s_logoMade;
// The process id in the name keeps runs at the same time from sharing a file. s_logoMade is set
// only when the picture is made here, which tells main whether there is something to remove.
const std::string& LogoPath()
{
    static const std::string path = [] {
        const std::string made = "/tmp/rt_bench_logo_" + std::to_string(getpid()) + ".png";
        wxImage logo(300, 150);
        logo.SetRGB(wxRect(0, 0, 300, 150), 20, 60, 160);
        logo.SetRGB(wxRect(40, 30, 220, 90), 250, 250, 250);
        logo.SaveFile(wxString::FromUTF8(made), wxBITMAP_TYPE_PNG);
        s_logoMade = made;
        return made;
    }();
    return path;
}

// The box for the logo, not its drawn size: 300 x 150 pixels fitted into 400 x 160 with the
// proportions kept gives 320 x 160.
constexpr int kLogoWidth = 400, kLogoHeight = 160;

// Starts at the cursor and leaves it where the first row goes, kBandHeight + kLabelHeight further
// down. Each call creates 11 objects: the logo, the title, the page label and 8 column labels.
void Band(vpeEditorEngine& engine)
{
    const int x = engine.GetCursorX(), y = engine.GetCursorY();
    vpeContext context;
    context.SetImageObject(wxString::FromUTF8(LogoPath())).SetRect(x, y, kLogoWidth, kLogoHeight).SetImageAdjust(3);
    engine.CreateObject(context);
    vpeContext title;
    title.SetTextObject(wxString::FromUTF8("Résultats officiels"))
        .SetRect(x + 500, y, 1000, 80)
        .SetAlign(0x100 | 0x800)
        .SetFontName("Calibri")
        .SetFontSize(14)
        .SetFontWeight(92);
    engine.CreateObject(title);
    // The title's context is used again, so the face is not set a second time; the reference draws
    // this text in Calibri 9 too. The weight has to go back to 90, or the label would keep the
    // title's bold.
    title.SetTextObject("Page x / @99@").SetRect(x + 1500, y, 400, 80).SetAlign(0x200 | 0x800).SetFontSize(9);
    title.SetFontWeight(90);
    engine.CreateObject(title);
    // Called directly after the object holding "@99@" is created, once per band. SetPageCountLabel
    // follows at the end of LayOut, when the number of pages is final.
    engine.GetPageCountLabel();
    engine.SetCursorY(y + kBandHeight);
    vpeContext label;
    label.SetFontName("Arial").SetFontSize(9).SetFontWeight(92);
    for (const Column& c : kCells)
    {
        // Turns the 0, 1, 2 of Column into the engine's flags. LayOut has the same mapping for the
        // rows; the two must stay alike for labels to stand over their columns.
        const int align = c.align == 1 ? 0x100 : c.align == 2 ? 0x200 : 0;
        label.SetTextObject(c.label).SetRect(x + c.x, y + kBandHeight, c.width, kCellHeight).SetAlign(align | 0x800);
        engine.CreateObject(label);
    }
    engine.SetCursorY(y + kBandHeight + kLabelHeight);
}

// The margins are set before ResetCursor because everything after it is placed from the cursor.
// The reference has no cursor and starts from kMargin directly, so the margins here must keep that
// value.
void LayOut(vpeEditorEngine& engine)
{
    engine.RemoveAllPages();
    engine.SetMarginLeft(kMargin, -1);
    engine.SetMarginRight(kMargin, -1);
    engine.SetMarginTop(kMargin, -1);
    engine.SetMarginBottom(kMargin, -1);
    engine.ResetCursor();
    const std::vector<wxString>& texts = Texts();
    Band(engine);
    vpeContext context;
    context.SetFontSize(9);
    for (int row = 0; row < kRows; ++row)
    {
        if (engine.Need(kRowHeight))
            Band(engine);
        // Read after Need and Band, since a new page and its band move the cursor. Read earlier,
        // the first row of a page would get the position from the page before.
        const int x = engine.GetCursorX(), y = engine.GetCursorY();
        for (int column = 0; column < kColumns; ++column)
        {
            const Column& c = kCells[column];
            const int align = c.align == 1 ? 0x100 : c.align == 2 ? 0x200 : 0;
            context.SetTextObject(texts[static_cast<size_t>(row * kColumns + column)])
                .SetRect(x + c.x, y, c.width, kCellHeight)
                .SetAlign(align | 0x800)
                .SetFontName(c.face);
            engine.CreateObject(context);
        }
        engine.SetCursorY(y + kRowHeight);
    }
    engine.SetPageCountLabel();
}

std::string PdfPath(const char* side)
{
    return "/tmp/rt_bench_report_" + std::string(side) + "_" + std::to_string(getpid()) + ".pdf";
}

int s_pages = 0;

// Texts and the logo are made before the loop so that their one-time cost stays out of the timing.
// Each iteration then lays out and writes a fresh engine, and destroying it is left out of the
// time.
void Ours(benchmark::State& state)
{
    Texts();
    LogoPath();
    const std::string path = PdfPath("ours");
    for (auto _ : state)
    {
        auto engine = std::make_unique<vpeEditorEngine>(3, 1);
        LayOut(*engine);
        if (!engine->ExportPdf(wxString::FromUTF8(path)))
            return state.SkipWithError("the PDF was not written");
        s_pages = engine->GetPageCount();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = s_pages;
    state.counters["goal_ms"] = 500;
    wxRemoveFile(wxString::FromUTF8(path));
}

// The bare floor: one layout per font, the cell arithmetic of the engine's
// text cell (1 mm inner margin, the line centred in the cell's height).
class BareWriter
{
public:
    // The cairo context is only borrowed and must outlive the writer. The layouts are owned here
    // and released in the destructor.
    explicit BareWriter(cairo_t* cr) : m_cr(cr) {}
    ~BareWriter()
    {
        for (auto& [key, layout] : m_layouts)
            g_object_unref(layout);
    }
    // Returns the layout for a face, size and weight, made on first use under a key such as
    // "Arial/9b". The report needs only five, so a linear search is enough. Callers must not
    // release the result, and its text is replaced by each Cell call.
    PangoLayout* Layout(const char* face, int points, bool bold)
    {
        const std::string key = std::string(face) + "/" + std::to_string(points) + (bold ? "b" : "");
        for (auto& [k, layout] : m_layouts)
            if (k == key)
                return layout;
        PangoLayout* layout = pango_cairo_create_layout(m_cr);
        // At 254 dots per inch the layout measures in document units: 9 points become 9 / 72 * 254
        // = 31.75 units, and the page's scale of 72 / 254 brings them back to 9 points.
        pango_cairo_context_set_resolution(pango_layout_get_context(layout), 254.0);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, face);
        pango_font_description_set_size(description, points * PANGO_SCALE);
        pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, description);
        // The layout keeps its own copy of the description, so this one can be freed at once.
        pango_font_description_free(description);
        m_layouts.emplace_back(key, layout);
        return layout;
    }
    // Places one line without wrapping or clipping; a text wider than its cell runs over the edge.
    void Cell(PangoLayout* layout, const wxString& text, double x, double y, double width, double height, int align)
    {
        if (text.empty())
            return;
        const wxScopedCharBuffer utf8 = text.utf8_str();
        // The length is in bytes, not characters: "MARTIN Léa" has 10 characters but 11 bytes. The
        // named buffer keeps the data alive during the call.
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
        // Only left and right alignment use the inner margin. A text 130 wide, right-aligned in a
        // cell at 1540 of width 230, starts at 1540 + 230 - 10 - 130 = 1630.
        double at = x + kCellMargin;
        if (align == 1)
            at = x + (width - w) / 2;
        else if (align == 2)
            at = x + width - kCellMargin - w;
        // The current point is the top left corner of the layout, not the baseline, so half of the
        // spare height centres the line.
        cairo_move_to(m_cr, at, y + (height - h) / 2);
        pango_cairo_show_layout(m_cr, layout);
    }

private:
    cairo_t* m_cr;
    std::vector<std::pair<std::string, PangoLayout*>> m_layouts;
};

void Ref(benchmark::State& state)
{
    const std::vector<wxString>& texts = Texts();
    const std::string path = PdfPath("ref");
    const wxSize paper = vpeEditorEngine::GetPaperSize(3);
    const int bottom = paper.GetHeight() - kMargin;
    for (auto _ : state)
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), paper.GetWidth() * kPointsPerUnit,
                                                            paper.GetHeight() * kPointsPerUnit);
        cairo_t* cr = cairo_create(surface);
        cairo_surface_t* logo = cairo_image_surface_create_from_png(LogoPath().c_str());
        // The smaller ratio keeps the proportions: min(400 / 300, 160 / 150) is about 1.067.
        const double logoScale = std::min(double(kLogoWidth) / cairo_image_surface_get_width(logo),
                                          double(kLogoHeight) / cairo_image_surface_get_height(logo));
        {
            // The enclosing block ends the writer, and with it the layouts, before the cairo
            // context is destroyed below.
            BareWriter writer(cr);
            // The page count is known beforehand: the rows per page are fixed.
            const int perPage = (bottom - kMargin - kBandHeight - kLabelHeight) / kRowHeight;
            // Rounded up so that a part-filled last page counts. With a paper height of 2970,
            // perPage is 2510 / 45 = 55 and the count (500 + 54) / 55 = 10. The formula must match
            // the page-break test in the row loop.
            const wxString count = wxString::Format("%d", (kRows + perPage - 1) / perPage);
            int y = 0;
            // Also sets y to the first row, so it has to run before the rows of each page.
            const auto band = [&] {
                // Keeps the logo's shift and scale away from the texts that follow.
                cairo_save(cr);
                cairo_translate(cr, kMargin, kMargin);
                cairo_scale(cr, logoScale, logoScale);
                cairo_set_source_surface(cr, logo, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                writer.Cell(writer.Layout("Calibri", 14, true), wxString::FromUTF8("Résultats officiels"),
                            kMargin + 500, kMargin, 1000, 80, 1);
                writer.Cell(writer.Layout("Calibri", 9, false), "Page x / " + count, kMargin + 1500, kMargin, 400, 80,
                            2);
                PangoLayout* bold = writer.Layout("Arial", 9, true);
                for (const Column& c : kCells)
                    writer.Cell(bold, c.label, kMargin + c.x, kMargin + kBandHeight, c.width, kCellHeight, c.align);
                y = kMargin + kBandHeight + kLabelHeight;
            };
            cairo_save(cr);
            cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
            band();
            for (int row = 0; row < kRows; ++row)
            {
                if (y + kRowHeight > bottom)
                {
                    // The page scale is undone before it is applied again; otherwise the factors
                    // would multiply and each page would come out smaller than the last. One save
                    // stays open during the rows and is closed after the loop.
                    cairo_restore(cr);
                    cairo_show_page(cr);
                    cairo_save(cr);
                    cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
                    band();
                }
                for (int column = 0; column < kColumns; ++column)
                {
                    const Column& c = kCells[column];
                    writer.Cell(writer.Layout(c.face, 9, false), texts[static_cast<size_t>(row * kColumns + column)],
                                kMargin + c.x, y, c.width, kCellHeight, c.align);
                }
                y += kRowHeight;
            }
            cairo_restore(cr);
            cairo_show_page(cr);
        }
        cairo_surface_destroy(logo);
        cairo_destroy(cr);
        // Finishing writes out the rest of the file, so the status is read after it, and before
        // the surface is released.
        cairo_surface_finish(surface);
        const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!written)
            return state.SkipWithError("the PDF was not written");
    }
    wxRemoveFile(wxString::FromUTF8(path));
}

// The heap the laid-out document holds: in use after the layout less in use
// before, the engine kept alive across the second reading.
size_t s_heap = 0;
int s_objects = 0;

// The shared texts and the logo are made first, so they are not counted as part of the document.
// The warm engine is gone before the first reading.
void MeasureHeap()
{
    Texts();
    LogoPath();
    {
        // Once beforehand: fonts, caches and the picture loader are made.
        vpeEditorEngine warm(3, 1);
        LayOut(warm);
    }
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    auto engine = std::make_unique<vpeEditorEngine>(3, 1);
    LayOut(*engine);
    const size_t after = mallinfo2().uordblks;
    // The sizes are unsigned: without the test, a smaller second reading would wrap to a huge
    // number.
    s_heap = after > before ? after - before : 0;
    s_objects = engine->GetCountObjects();
}

// main looks the times up by these names, so a name has to change in both places.
BENCHMARK(Ref)->Name("ReportPdf500/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Ours)->Name("ReportPdf500/ours")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The layout faces measure alike on every machine (before the toolkit
    // starts); the benchmarks run in resources/.
    vpeUseLayoutFonts(wxGetCwd());
    using benchGui::Line;
    using benchGui::Ms;
    const int status = benchGui::Main(argc, argv, "Report PDF", [] {
        Line("ReportPdf500: ours / bare cairo and pango", Ms("ReportPdf500/ours"), Ms("ReportPdf500/ref"), 1.5);
        if (Ms("ReportPdf500/ours") > 0)
            std::printf("  %-44s %7.2f ms  (goal <= 500 ms: %s)\n", "ReportPdf500/ours, layout and PDF",
                        Ms("ReportPdf500/ours"), Ms("ReportPdf500/ours") <= 500 ? "met" : "NOT MET");
        // Runs in the report step, outside the timed loops. It lays out the document again and so
        // still needs the logo file.
        MeasureHeap();
        std::printf("  %-44s %7.2f MB for %d objects  (goal <= 4 MB: %s)\n", "ReportPdf500, laid-out document heap",
                    s_heap / 1048576.0, s_objects, s_heap <= 4u * 1048576u ? "met" : "NOT MET");
    });
    // Only after Main has returned, since the benchmarks and the heap measurement use the picture.
    // The name is empty when LogoPath was not called.
    if (!s_logoMade.empty())
        ::unlink(s_logoMade.c_str());
    return status;
}
