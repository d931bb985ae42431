// A results list laid out by the page engine and written as a workbook:
// - Layout2000/ours: 2,000 result rows of 15 text cells (30,000 objects,
//   about 45 A4 pages, a "Page x / @99@" header per page) laid out through
//   CreateObject at the cursor, Need, PageBreak and SetPageCountLabel;
//   beside Layout2000/ref, the same rectangles and texts pushed to plain
//   vectors with the same cursor arithmetic and the count put in at the end
//   (goal: at most 3x and 0.5 s);
// - XlsxPages45/ours: ExportSpreadsheetPages of that document, beside
//   XlsxPages45/ref, a bare libxlsxwriter loop writing the same strings into
//   the same cells with one format per distinct style (goal: at most 1.5x
//   and 5 s).
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <xlsxwriter.h>

#include "benchRatio.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

// A namespace of its own: the page engine's benchmarks share a program.
namespace layoutBench
{
constexpr int kRows = 2000, kColumns = 15;
constexpr int kMargin = 100, kRowHeight = 60, kColumnStep = 126, kCellWidth = 120, kCellHeight = 50;
constexpr int kHeaderHeight = 80;

// Rank centred, names and clubs left, times and points right; the name bold.
struct Style
{
    int align;
    int weight;
};
Style StyleOf(int column)
{
    if (column == 0)
        return {0x100 | 0x800, 90};
    if (column == 2)
        return {0x000 | 0x800, 92};
    if (column >= 9)
        return {0x200 | 0x800, 90};
    return {0x000 | 0x800, 90};
}

const char* const kNames[] = {"MARTIN Léa", "DUPONT Jean-Baptiste", "BERNARD Chloé", "LEFEBVRE Marie-Hélène"};
const char* const kClubs[] = {"SC Vallée", "Ski Club Hautes Vallées", "CS Val d'Arly", "CAN Haut-Doubs"};

// The texts of the list, made once: both sides copy them.
const std::vector<wxString>& Texts()
{
    static const std::vector<wxString> texts = [] {
        std::vector<wxString> all;
        all.reserve(static_cast<size_t>(kRows * kColumns));
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                switch (column)
                {
                case 0: all.push_back(wxString::Format("%d", row + 1)); break;
                case 1: all.push_back(wxString::Format("%d", 100 + row)); break;
                case 2: all.push_back(wxString::FromUTF8(kNames[row % 4])); break;
                case 3: all.push_back(wxString::FromUTF8(kClubs[(row / 3) % 4])); break;
                case 4: all.push_back(row % 2 ? "F" : "M"); break;
                case 5: all.push_back(wxString::Format("%d", 2010 + row % 8)); break;
                case 6: all.push_back(wxString::Format("U%d", 12 + 2 * (row % 3))); break;
                case 7: all.push_back("FRA"); break;
                case 8: all.push_back(wxString::Format("%d", 2600000 + row * 7)); break;
                default:
                    all.push_back(wxString::Format("%d:%02d.%02d", 1 + column % 3, (row * 7 + column) % 60, row % 100));
                }
            }
        return all;
    }();
    return texts;
}

void SetUp(vpeEditorEngine& engine)
{
    engine.RemoveAllPages();
    engine.SetMarginLeft(kMargin, -1);
    engine.SetMarginRight(kMargin, -1);
    engine.SetMarginTop(kMargin, -1);
    engine.SetMarginBottom(kMargin, -1);
    engine.ResetCursor();
}

void Header(vpeEditorEngine& engine)
{
    vpeContext context;
    context.SetTextObject("Page x / @99@")
        .SetRect(engine.GetCursorX(), engine.GetCursorY(), 600, kCellHeight)
        .SetAlign(0x800)
        .SetFontName("Arial")
        .SetFontSize(9);
    engine.CreateObject(context);
    engine.GetPageCountLabel();
    engine.SetCursorY(engine.GetCursorY() + kHeaderHeight);
}

// The list as the report compiler lays it: a header per page, then each row
// at the cursor after asking for its height.
void LayOut(vpeEditorEngine& engine)
{
    SetUp(engine);
    const std::vector<wxString>& texts = Texts();
    Header(engine);
    vpeContext context;
    context.SetFontName("Arial").SetFontSize(9);
    for (int row = 0; row < kRows; ++row)
    {
        if (engine.Need(kRowHeight))
            Header(engine);
        const int x = engine.GetCursorX(), y = engine.GetCursorY();
        for (int column = 0; column < kColumns; ++column)
        {
            const Style style = StyleOf(column);
            context.SetTextObject(texts[static_cast<size_t>(row * kColumns + column)])
                .SetRect(x + column * kColumnStep, y, kCellWidth, kCellHeight)
                .SetAlign(style.align)
                .SetFontWeight(style.weight);
            engine.CreateObject(context);
        }
        engine.SetCursorY(y + kRowHeight);
    }
    engine.SetPageCountLabel();
}

struct BareCell
{
    int page;
    int x, y, width, height;
    wxString text;
    int style;
};

// The same geometry on plain vectors: the page's usable height, the cursor
// moved by the same steps, the count put into the recorded headers.
std::vector<BareCell> BareLayOut()
{
    const std::vector<wxString>& texts = Texts();
    const wxSize paper = vpeEditorEngine::GetPaperSize(3);
    const int bottom = paper.GetHeight() - kMargin;
    std::vector<BareCell> cells;
    std::vector<size_t> headers;
    int page = 1, y = kMargin;
    const auto header = [&] {
        headers.push_back(cells.size());
        cells.push_back({page, kMargin, y, 600, kCellHeight, "Page x / @99@", -1});
        y += kHeaderHeight;
    };
    header();
    for (int row = 0; row < kRows; ++row)
    {
        if (y + kRowHeight > bottom)
        {
            ++page;
            y = kMargin;
            header();
        }
        for (int column = 0; column < kColumns; ++column)
            cells.push_back({page, kMargin + column * kColumnStep, y, kCellWidth, kCellHeight,
                             texts[static_cast<size_t>(row * kColumns + column)], column});
        y += kRowHeight;
    }
    const wxString count = wxString::Format("%d", page);
    for (size_t at : headers)
        cells[at].text.Replace("@99@", count);
    return cells;
}

void Layout_ours(benchmark::State& state)
{
    Texts();
    int pages = 0, objects = 0;
    for (auto _ : state)
    {
        auto engine = std::make_unique<vpeEditorEngine>(3, 1);
        LayOut(*engine);
        pages = engine->GetPageCount();
        objects = engine->GetCountObjects();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["objects"] = objects;
    state.counters["goal_ms"] = 500;
}

void Layout_ref(benchmark::State& state)
{
    Texts();
    size_t cells = 0;
    for (auto _ : state)
    {
        auto list = std::make_unique<std::vector<BareCell>>(BareLayOut());
        cells = list->size();
        benchmark::DoNotOptimize(list->data());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(cells);
}

// The laid-out document of the workbook pair, made once.
vpeEditorEngine& Document()
{
    static vpeEditorEngine* engine = [] {
        auto* made = new vpeEditorEngine(3, 1);
        LayOut(*made);
        return made;
    }();
    return *engine;
}

std::string WorkbookPath(const char* side)
{
    return "/tmp/rt_bench_xlsx_" + std::string(side) + "_" + std::to_string(getpid()) + ".xlsx";
}

void Xlsx_ours(benchmark::State& state)
{
    vpeEditorEngine& engine = Document();
    const std::string path = WorkbookPath("ours");
    for (auto _ : state)
        if (!engine.ExportSpreadsheetPages(wxString::FromUTF8(path)))
            return state.SkipWithError("the workbook was not written");
    state.counters["pages"] = engine.GetPageCount();
    state.counters["goal_ms"] = 5000;
    wxRemoveFile(wxString::FromUTF8(path));
}

// One format per distinct style, as the writer's cache makes them.
lxw_format* BareFormat(lxw_workbook* book, int style)
{
    lxw_format* format = workbook_add_format(book);
    format_set_font_name(format, "Arial");
    format_set_font_size(format, 9);
    const Style s = style < 0 ? Style{0x800, 90} : StyleOf(style);
    if (s.weight == 92)
        format_set_bold(format);
    format_set_align(format, (s.align & 0x100)   ? LXW_ALIGN_CENTER
                             : (s.align & 0x200) ? LXW_ALIGN_RIGHT
                                                 : LXW_ALIGN_LEFT);
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    format_set_font_color(format, 0x000000);
    return format;
}

void Xlsx_ref(benchmark::State& state)
{
    const std::vector<BareCell> cells = BareLayOut();
    const std::string path = WorkbookPath("ref");
    for (auto _ : state)
    {
        lxw_workbook* book = workbook_new(path.c_str());
        if (!book)
            return state.SkipWithError("the workbook was not made");
        // Header, left, bold name, centred rank, right times.
        lxw_format* formats[kColumns + 1];
        lxw_format* byKey[4] = {};
        for (int style = -1; style < kColumns; ++style)
        {
            const Style s = style < 0 ? Style{0x800, 90} : StyleOf(style);
            const int key = style < 0 ? 0 : s.weight == 92 ? 1 : (s.align & 0x100) ? 2 : (s.align & 0x200) ? 3 : 0;
            if (!byKey[key])
                byKey[key] = BareFormat(book, style);
            formats[style + 1] = byKey[key];
        }
        lxw_worksheet* sheet = nullptr;
        int page = 0, firstY = 0;
        for (const BareCell& cell : cells)
        {
            if (cell.page != page)
            {
                page = cell.page;
                firstY = cell.y;
                sheet = workbook_add_worksheet(book, ("Page " + std::to_string(page)).c_str());
                worksheet_set_column(sheet, 0, 0, 6, nullptr);
                for (int column = 0; column < kColumns; ++column)
                    worksheet_set_column(sheet, static_cast<lxw_col_t>(1 + column), static_cast<lxw_col_t>(1 + column),
                                         7, nullptr);
            }
            const int row = cell.y == firstY ? 1 : 2 + (cell.y - firstY - kHeaderHeight) / kRowHeight;
            const int column = cell.style < 0 ? 1 : 1 + cell.style;
            worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                   cell.text.utf8_str(), formats[cell.style + 1]);
        }
        if (workbook_close(book) != LXW_NO_ERROR)
            return state.SkipWithError("the workbook was not written");
    }
    state.counters["pages"] = cells.back().page;
    wxRemoveFile(wxString::FromUTF8(path));
}

const bool g_goalsSet = [] {
    benchRatio::SetGoal("Layout2000", 3.0);
    benchRatio::SetGoal("XlsxPages45", 1.5);
    return true;
}();

BENCHMARK(Layout_ours)->Name("Layout2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Layout_ref)->Name("Layout2000/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Xlsx_ours)->Name("XlsxPages45/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Xlsx_ref)->Name("XlsxPages45/ref")->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace layoutBench
