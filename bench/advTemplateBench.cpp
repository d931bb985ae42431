// Template layout and building, each beside its floor:
// - a 50 x 50 matrix with 2,500 page objects laid out, beside storing the
//   same 2,500 rectangles from precomputed track offsets;
// - SetRect with an unchanged rectangle, beside comparing two rectangles;
// - a 500-element template compiled and run, beside loading the generated
//   Lua text alone (the compiler's own cost), and compiled alone, beside the
//   same load.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advTemplateConsole.h"
#include "benchRatio.h"
#include "luaAppConsole.h"
#include "luaLibraries.h"
#include "luaTemplate.h"
#include "vpeEditorEngine.h"

namespace
{
// Used for both rows and columns, so a Grid holds 50 * 50 = 2,500 cells.
constexpr int kTracks = 50;
constexpr int kElements = 500;

// A page template with a 50 x 50 matrix, one text object per cell.
struct Grid
{
    // The objects are created row by row, so the cell in row r and column c is the (r * 50 + c)th
    // one made; Layout_ref fills its rectangles in the same order.
    Grid() : tpl(&engine)
    {
        engine.RemoveAllPages();
        matrix = tpl.AddMatrix(kTracks, kTracks, wxString(), "body");
        for (int r = 0; r < kTracks; ++r)
            for (int c = 0; c < kTracks; ++c)
                matrix->AddCellAt(engine.CreateObject(vpeContext()), r, c, r, c, 0);
    }
    // Declared before tpl because members are constructed in this order and tpl takes the engine's
    // address; on destruction tpl goes first, while the engine still exists.
    vpeEditorEngine engine;
    advTemplateConsole tpl;
    advTemplateMatrix* matrix = nullptr;
};

void Layout_ours(benchmark::State& state)
{
    Grid grid;
    // Alternates between 2000 and 2001, since repeating one width would measure the unchanged case
    // that UnchangedRect_ours times.
    int width = 2000;
    for (auto _ : state)
    {
        grid.matrix->SetRect(wxRect(0, 0, width, 2800), false);
        width = width == 2000 ? 2001 : 2000; // a changed rectangle every time
    }
}

void Layout_ref(benchmark::State& state)
{
    Grid grid;
    // The pointers are collected before the timed loop, so looking the objects up is not part of
    // the floor.
    std::vector<vpeObject*> objects;
    for (int i = 0; i < grid.engine.GetCountObjects(); ++i)
        objects.push_back(grid.engine.GetObject(i));
    // One more offset than tracks: entry i + 1 is the far edge of track i, which the last track
    // needs too.
    std::vector<int> lefts(kTracks + 1), tops(kTracks + 1);
    int width = 2000;
    for (auto _ : state)
    {
        for (int i = 0; i <= kTracks; ++i)
        {
            // Multiplying before dividing spreads the remainder and makes the last offset exactly
            // the full width: for 2001, offset 1 is 40, offset 49 is 1960 and offset 50 is 2001,
            // so the last column is 41 wide. Dividing first would end at 2000.
            lefts[static_cast<size_t>(i)] = width * i / kTracks;
            tops[static_cast<size_t>(i)] = 2800 * i / kTracks;
        }
        size_t k = 0;
        for (size_t r = 0; r < kTracks; ++r)
            for (size_t c = 0; c < kTracks; ++c)
                objects[k++]->SetRect(wxRect(lefts[c], tops[r], lefts[c + 1] - lefts[c], tops[r + 1] - tops[r]));
        benchmark::DoNotOptimize(objects.data());
        width = width == 2000 ? 2001 : 2000;
    }
}

void UnchangedRect_ours(benchmark::State& state)
{
    Grid grid;
    const wxRect rect(0, 0, 2000, 2800);
    // Sets the rectangle once untimed, so that even the first timed call meets an unchanged one.
    grid.matrix->SetRect(rect, false);
    for (auto _ : state)
        grid.matrix->SetRect(rect, false);
}

void UnchangedRect_ref(benchmark::State& state)
{
    wxRect stored(0, 0, 2000, 2800);
    const wxRect rect(0, 0, 2000, 2800);
    for (auto _ : state)
    {
        // Letting the address escape keeps the compiler from treating stored as a known constant
        // and folding the comparison away.
        benchmark::DoNotOptimize(&stored);
        bool same = stored == rect;
        benchmark::DoNotOptimize(same);
    }
}

// Element 1 makes a matrix of one row per element; every other element
// places a new text object in its row, in a context block of its own as the
// object elements' compiled code does.
wxXmlNode* MakeTemplate()
{
    auto* main = new wxXmlNode(wxXML_ELEMENT_NODE, "panel");
    // Remembering the last element lets each new one be linked directly behind it; AddChild would
    // walk the whole sibling list every time.
    wxXmlNode* last = nullptr;
    for (int i = 0; i < kElements; ++i)
    {
        // With i from 1 to 499 the cells run from a1 to a499, which gives 499 text objects. Each
        // block removes the context it pushed, so the stack is level again for the next element.
        // The do ... end also limits the scope of ctx and obj: Lua allows 200 local variables per
        // function, which two per element would soon exceed in a single chunk.
        const wxString code =
            i == 0 ? wxString::Format("template.AddRow(nil, tpl, group, '1', %d)\n"
                                      "template.AddColumn(nil, tpl, group, '1')",
                                      kElements)
                   : wxString::Format("do\n"
                                      "local ctx = { wnd={}, obj={}, matrix={}, padding={} };\n"
                                      "table.insert(stackContext_main, ctx);\n"
                                      "local obj = template.NewObject(container, 'text');\n"
                                      "ctx.obj.text = 'Dossard %d';\n"
                                      "ctx.obj.font_size = 10;\n"
                                      "ctx.matrix.cell = 'a%d';\n"
                                      "template.AddCell(tpl, obj, stackContext_main, group);\n"
                                      "table.remove(stackContext_main);\n"
                                      "end",
                                      i, i);
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "lua");
        // AddChild passes ownership to the parent, so deleting the root frees the whole tree.
        element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), code));
        if (last)
            main->InsertChildAfter(element, last);
        else
            main->AddChild(element);
        last = element;
    }
    return main;
}

struct Build
{
    // The template tree is made once, and the console is requested after the installs and before
    // any timing, so the loops that use a Build measure neither.
    Build() : tpl(&engine), main(MakeTemplate())
    {
        luaTemplate::Install();
        advTemplateConsole::InitTables();
        engine.RemoveAllPages();
        tpl.GetLuaConsole(true);
    }
    ~Build() { delete main; }
    // A copy would hold the same raw main pointer and delete the tree a second time.
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;
    vpeEditorEngine engine;
    advTemplateConsole tpl;
    wxXmlNode* main;
};

void TemplateBuild_ours(benchmark::State& state)
{
    Build build;
    for (auto _ : state)
    {
        // Every iteration starts from a reset template, so that no build adds to the one before.
        build.tpl.Reset();
        if (!build.tpl.NodeMain(build.main))
            state.SkipWithError("the template does not run");
    }
    // Read after the loop, so it shows what the engine holds once the last build is done.
    state.counters["objects"] = build.engine.GetCountObjects();
}

void LoadGenerated(benchmark::State& state)
{
    Build build;
    wxString text;
    build.tpl.NodeMain(build.main, &text);
    // The text is generated and converted once, outside the loop; only the Lua load is timed, and
    // the loaded chunk is never called.
    const std::string bytes = advCharset::ToCP1252(text);
    lua_State* lua = build.tpl.GetLuaConsole(true)->GetState();
    for (auto _ : state)
    {
        if (luaL_loadbuffer(lua, bytes.data(), bytes.size(), "instructions") != LUA_OK)
            state.SkipWithError("the generated text does not load");
        // luaL_loadbuffer pushes exactly one value, the chunk or an error message, so one pop
        // balances the stack on both paths.
        lua_pop(lua, 1);
    }
}

void TemplateCompile_ours(benchmark::State& state)
{
    Build build;
    for (auto _ : state)
    {
        // A fresh string each time, so no iteration sees text left by the previous one.
        wxString text;
        build.tpl.NodeMain(build.main, &text);
        benchmark::DoNotOptimize(text.length());
    }
}
} // namespace

BENCHMARK(Layout_ours)->Name("Layout50x50/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Layout_ref)->Name("Layout50x50/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(UnchangedRect_ours)->Name("UnchangedSetRect/ours");
BENCHMARK(UnchangedRect_ref)->Name("UnchangedSetRect/ref");
BENCHMARK(TemplateBuild_ours)->Name("TemplateBuild500/ours")->Unit(benchmark::kMillisecond);
// The same load serves as the reference for both template pairs, here and under
// TemplateCompile500, so it is registered twice under different names.
BENCHMARK(LoadGenerated)->Name("TemplateBuild500/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(TemplateCompile_ours)->Name("TemplateCompile500/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadGenerated)->Name("TemplateCompile500/ref")->Unit(benchmark::kMillisecond);
