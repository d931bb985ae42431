// A report template run and printed:
// - ReportLayout/layout: the 2,000-row start list (a header, a first header,
//   a footer with "Page x / n", a break on the category with its title band,
//   the body doubling as the column labels) compiled and laid out by the
//   report compiler on the page engine (goal < 5 s);
// - ReportLayout/ours: the same, then written as PDF with ExportPdf
//   (goal < 10 s);
// - ReportLayout/ref: the same texts measured with pango and drawn at the
//   positions the report gave them, page by page, straight on a cairo PDF
//   surface (one layout per font). Goal: ours at most 3x ref.
// Needs a display (Xvfb); runs in resources/ (the layout font aliases).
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
#include <wx/xml/xml.h>

#include "advTemplateConsole.h"
#include "advXmlDocument.h"
#include "benchGui.h"
#include "luaAppConsole.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTemplate.h"
#include "reportEditorStandIn.h"
#include "reportStartList.h"
#include "sqlTable.h"
#include "vpeContainer.h"
#include "vpeConvert.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
constexpr int kRows = 2000;
constexpr double kPointsPerUnit = 72.0 / 254.0;
constexpr double kCellMargin = 10; // 1 mm

// A fresh copy of the data for each run (the report may sort or filter it).
std::unique_ptr<sqlTable> Body()
{
    auto table = std::make_unique<sqlTable>();
    reportStartList::Fill(*table, kRows, 100);
    return table;
}

// Runs the report on a new engine; null when it did not run.
std::unique_ptr<vpeEditorEngine> LayOut(sqlTable* body)
{
    auto engine = std::make_unique<vpeEditorEngine>(3, 1);
    auto* tpl = new advTemplateConsole(engine.get());
    engine->SetTemplateConsole(tpl);
    engine->RemoveAllPages();
    advXmlDocument document;
    if (!document.LoadFromString(wxString::FromUTF8(reportStartList::kHead) +
                                 wxString::FromUTF8(reportStartList::kTemplate)))
        return nullptr;
    tpl->GetLuaConsole(true)->SetGlobalSqlTable("body", body);
    const bool ran = tpl->NodeReport(document.FindNode("edition/report"), "start");
    engine->DeleteTemplateConsole();
    return ran ? std::move(engine) : nullptr;
}

std::string PdfPath(const char* side)
{
    return "/tmp/rt_bench_report_layout_" + std::string(side) + "_" + std::to_string(getpid()) + ".pdf";
}

int s_pages = 0;

void Layout(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<sqlTable> body = Body();
        state.ResumeTiming();
        std::unique_ptr<vpeEditorEngine> engine = LayOut(body.get());
        if (!engine)
            return state.SkipWithError("the report did not run");
        s_pages = engine->GetPageCount();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = s_pages;
}

void Ours(benchmark::State& state)
{
    const std::string path = PdfPath("ours");
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<sqlTable> body = Body();
        state.ResumeTiming();
        std::unique_ptr<vpeEditorEngine> engine = LayOut(body.get());
        if (!engine || !engine->ExportPdf(wxString::FromUTF8(path)))
            return state.SkipWithError("the PDF was not written");
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    wxRemoveFile(wxString::FromUTF8(path));
}

// The texts of one run with their pages, boxes, sizes and weights, taken
// once from a laid-out document: the floor draws exactly these.
struct Placed
{
    int page;
    std::string text;
    wxRect rect;
    int points;
    bool bold;
};

const std::vector<Placed>& Texts()
{
    static const std::vector<Placed> texts = [] {
        std::vector<Placed> all;
        std::unique_ptr<sqlTable> body = Body();
        std::unique_ptr<vpeEditorEngine> engine = LayOut(body.get());
        for (int page = 1; engine && page <= engine->GetPageCount(); ++page)
            for (int id : engine->GetContainer()->FindPage(page)->GetIds())
                if (const vpeObject* object = engine->GetObject(id); object && object->GetType() == vpeOBJECT_TEXT)
                {
                    const auto* text = static_cast<const vpeObjectText*>(object);
                    const wxFont* font = text->GetFont();
                    all.push_back({page, std::string(text->GetText().utf8_str()), object->GetRect(),
                                   font ? font->GetPointSize() : 9, font && font->GetWeight() >= wxFONTWEIGHT_BOLD});
                }
        return all;
    }();
    return texts;
}

void Ref(benchmark::State& state)
{
    const std::vector<Placed>& texts = Texts();
    const std::string path = PdfPath("ref");
    const wxSize paper = vpeEditorEngine::GetPaperSize(3);
    for (auto _ : state)
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), paper.GetWidth() * kPointsPerUnit,
                                                            paper.GetHeight() * kPointsPerUnit);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
        std::vector<std::pair<std::string, PangoLayout*>> layouts;
        const auto layoutOf = [&](int points, bool bold) {
            const std::string key = std::to_string(points) + (bold ? "b" : "");
            for (auto& [k, layout] : layouts)
                if (k == key)
                    return layout;
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_cairo_context_set_resolution(pango_layout_get_context(layout), 254.0);
            PangoFontDescription* description = pango_font_description_new();
            pango_font_description_set_family(description, "Arial");
            pango_font_description_set_size(description, points * PANGO_SCALE);
            pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
            pango_layout_set_font_description(layout, description);
            pango_font_description_free(description);
            layouts.emplace_back(key, layout);
            return layout;
        };
        int page = 1;
        for (const Placed& placed : texts)
        {
            if (placed.page != page)
            {
                cairo_show_page(cr);
                page = placed.page;
            }
            PangoLayout* layout = layoutOf(placed.points, placed.bold);
            pango_layout_set_text(layout, placed.text.data(), static_cast<int>(placed.text.size()));
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            const double height = double(logical.height) / PANGO_SCALE;
            cairo_move_to(cr, placed.rect.x + kCellMargin, placed.rect.y + (placed.rect.height - height) / 2);
            pango_cairo_show_layout(cr, layout);
        }
        cairo_show_page(cr);
        for (auto& [key, layout] : layouts)
            g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!written)
            return state.SkipWithError("the PDF was not written");
    }
    wxRemoveFile(wxString::FromUTF8(path));
}

BENCHMARK(Ref)->Name("ReportLayout/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Layout)->Name("ReportLayout/layout")->Unit(benchmark::kMillisecond);
BENCHMARK(Ours)->Name("ReportLayout/ours")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The layout faces measure alike on every machine (before the toolkit
    // starts); the benchmarks run in resources/.
    vpeUseLayoutFonts(wxGetCwd());
    luaLibraries::Set(luaLibrary::Template, &luaTemplate::Open);
    luaDataLibraries::Install();
    advTemplateConsole::InitTables();
    reportEditor::Scope editorLibrary;
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Report layout", [] {
        Line("ReportLayout: ours / bare cairo and pango", Ms("ReportLayout/ours"), Ms("ReportLayout/ref"), 3.0);
        for (const auto& [name, goal] : {std::pair<const char*, double>{"ReportLayout/layout", 5000},
                                         std::pair<const char*, double>{"ReportLayout/ours", 10000}})
            if (Ms(name) > 0)
                std::printf("  %-44s %7.2f ms  (goal < %.0f ms: %s)\n", name, Ms(name), goal,
                            Ms(name) < goal ? "met" : "NOT MET");
        std::printf("  %-44s %d\n", "ReportLayout, pages", s_pages);
    });
}
