// A window event dispatched to the Lua function a script bound with wnd.Bind
// (the connection's dispatch handler, the host's look-up of the binding, the
// event handle, the protected call), beside a bare lua_pcall of the same
// function with two arguments; and a repaint of 50 x 15 grid cells whose
// context a Lua handler restyles, beside the same repaint without handler
// (goal: at most 50 ms); a screen script that draws 30 result rows into a
// page view's 1920 x 1080 memory bitmap and shows it, beside the same rows
// made and drawn by C++ through the view's operations (goal: at most 1.5
// times, 50 ms a refresh); a script selecting every other row of a 20,000-row
// grid (goal: at most 50 ms); a display script rewriting the 7 rows of a
// 7 x 20 board (wnd.MatrixSetText, wnd.MatrixRefreshRow) beside the same
// writes and redraws called on the board in C++ (goal: at most 1.5 times and
// 5 ms), and a whole redraw of a 32 x 128 board (goal: at most 50 ms). Needs
// a display (Xvfb): without DISPLAY it says
// so and measures nothing.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include "advApp.h"
#include "advContext.h"
#include "advGrid.h"
#include "advTemplateConsole.h"
#include "luaApp.h"
#include "luaGraphics.h"
#include "luaPage.h"
#include "luaWnd.h"
#include "sqlTable.h"
#include "vpeContext.h"
#include "vpeDisplayBoard.h"
#include "vpeEditor.h"
#include "vpeStatusEditor.h"

namespace
{
class BenchApp : public advApp
{
public:
    wxString GetVersion() const override { return "bench"; }
    sqlBase* GetBase() override { return nullptr; }
    sqlEngine* GetSqlEngine() override { return nullptr; }
};

constexpr const char kScript[] = "calls = 0\n"
                                 "function f(e, x) calls = calls + 1 end\n"
                                 "wnd.Bind(panel, eventType.BUTTON, f)";

struct Setup
{
    Setup()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench");
        panel = new wxPanel(frame, 4000);
        host = std::make_unique<luaApp>(frame, -1, 0);
        host->SetGlobalWnd("panel", panel);
        host->DoString(kScript);
    }
    ~Setup()
    {
        host.reset();
        frame->Destroy();
    }
    wxFrame* frame;
    wxPanel* panel;
    std::unique_ptr<luaApp> host;
};

void EventDispatch_ours(benchmark::State& state)
{
    Setup setup;
    wxCommandEvent click(wxEVT_BUTTON, 4000);
    for (auto _ : state)
        setup.panel->GetEventHandler()->ProcessEvent(click);
    if (setup.host->GetGlobalInt("calls", 0) <= 0)
        state.SkipWithError("the bound function was not called");
}

void EventDispatch_ref(benchmark::State& state)
{
    Setup setup;
    lua_State* L = setup.host->GetState();
    for (auto _ : state)
    {
        lua_getglobal(L, "f");
        lua_pushnil(L);
        lua_pushnil(L);
        if (lua_pcall(L, 2, 1, 0) != LUA_OK)
            state.SkipWithError("call failed");
        lua_pop(L, 1);
    }
}

// ------------------------------------------------------------ repaint
constexpr int kRows = 50;
constexpr int kColumns = 15;
const wxSize kWindow(1200, 1000);

std::unique_ptr<sqlTable> MakeTable()
{
    auto table = std::make_unique<sqlTable>("bench");
    for (int c = 0; c < kColumns; ++c)
        if (c % 2 == 0)
            table->AddColumnChar(wxString::Format("C%d", c), 20);
        else
            table->AddColumnLong(wxString::Format("C%d", c));
    for (int r = 0; r < kRows; ++r)
    {
        const int i = table->AddRow();
        for (int c = 0; c < kColumns; ++c)
            if (c % 2 == 0)
                table->SetCell(c, i, wxString::Format("Nom %d", r));
            else
                table->SetCellInt(c, i, r * c);
    }
    return table;
}

// Every third row restyled, every cell's text read, as a results screen does.
constexpr const char kContextScript[] =
    "function restyle(e)\n"
    "  local row = e:GetRow()\n"
    "  local text = e:GetCellContext({'text'})\n"
    "  if row % 3 == 0 then\n"
    "    e:SetCellContext({text = text, text_color = blue, bk_color_start = sand})\n"
    "  end\n"
    "end\n"
    "blue = color.Create(0, 0, 255)\n"
    "sand = color.Create(255, 240, 200)\n"
    "wnd.Bind(grid, eventType.GRID_CELL_CONTEXT, restyle, -1)";

void Repaint(benchmark::State& state, bool withHandler)
{
    auto table = MakeTable();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, kWindow);
    advContext context;
    context.SetParent(frame).SetSize(kWindow);
    auto* grid = new advGrid(context);
    grid->SetTable(table.get());
    auto host = std::make_unique<luaApp>(frame, -1, 0);
    host->SetGlobalWnd("grid", grid);
    if (withHandler && !host->DoString(kContextScript))
        state.SkipWithError("the context script did not load");
    wxBitmap picture(kWindow);
    for (auto _ : state)
    {
        wxMemoryDC dc(picture);
        grid->Render(dc, wxPoint(0, 0), kWindow, wxGridCellCoords(0, 0), wxGridCellCoords(kRows - 1, kColumns - 1),
                     wxGRID_DRAW_DEFAULT);
    }
    host.reset();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

void GridRepaintLua_ours(benchmark::State& state) { Repaint(state, true); }
void GridRepaintLua_ref(benchmark::State& state) { Repaint(state, false); }

// ------------------------------------------------------------ screen rows
const wxSize kScreen(1920, 1080);
constexpr int kScreenRows = 30;

constexpr const char kScreenScript[] =
    "function refresh()\n"
    "  wnd.RemoveAllPages(view)\n"
    "  wnd.ResetMemoryDC(view)\n"
    "  for i = 1, 30 do\n"
    "    wnd.CreateObject(view, {text = i .. '  Nom ' .. i .. '  1:0' .. (i % 10) .. '.25', x = rowX,\n"
    "                            y = rowStep * i, width = rowW, height = rowH, font_size = 14})\n"
    "  end\n"
    "  wnd.DrawMemoryDC(view)\n"
    "  wnd.ShowMemoryDC(view)\n"
    "end";

struct Screen
{
    Screen()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, kScreen);
        view = new vpeEditor();
        view->SetDocumentMode(0);
        advContext context;
        context.SetParent(frame).SetSize(kScreen);
        view->Create(context);
        view->SetGraphicsMode(vpeGRAPHICS_MEMORY_DC, kScreen.x, kScreen.y);
        host = std::make_unique<luaApp>(frame, -1, 0);
        host->SetGlobalWnd("view", view);
        // The rows' geometry in the view's document units: 40 px from the
        // left, 30 px apart, 1800 x 28 px, so that the rows cover the screen.
        const vpeEditorEngine& engine = *view->GetEngine();
        x = engine.DeviceToDoc(40);
        step = engine.DeviceToDoc(30);
        width = engine.DeviceToDoc(1800);
        height = engine.DeviceToDoc(28);
        host->DoString(wxString::Format("rowX, rowStep, rowW, rowH = %d, %d, %d, %d", x, step, width, height));
    }
    ~Screen()
    {
        host.reset();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    wxFrame* frame;
    vpeEditor* view;
    std::unique_ptr<luaApp> host;
    int x, step, width, height;
};

void ScreenRows30_ours(benchmark::State& state)
{
    Screen screen;
    if (!screen.host->DoString(kScreenScript))
        state.SkipWithError("the screen script did not load");
    for (auto _ : state)
        screen.host->DoString("refresh()");
    if (screen.view->GetCountObjects() != kScreenRows)
        state.SkipWithError("the rows were not made");
    // The rows' extent on the screen, in pixels.
    state.counters["bottom_px"] = screen.view->GetEngine()->DocToDevice(screen.step * kScreenRows + screen.height);
    state.counters["width_px"] = screen.view->GetEngine()->DocToDevice(screen.width);
}

void ScreenRows30_ref(benchmark::State& state)
{
    Screen screen;
    vpeEditor* view = screen.view;
    for (auto _ : state)
    {
        view->RemoveAllPages();
        view->ResetMemoryDC();
        for (int i = 1; i <= kScreenRows; ++i)
        {
            vpeContext row(*view->GetContext());
            row.SetTextObject(wxString::Format("%d  Nom %d  1:0%d.25", i, i, i % 10));
            row.SetX(screen.x).SetY(screen.step * i).SetWidth(screen.width).SetHeight(screen.height).SetFontSize(14);
            view->CreateObject(row);
        }
        view->DrawMemoryDC();
        view->ShowMemoryDC();
    }
}

// ------------------------------------------------------------ row selection
void SelectRows10k(benchmark::State& state)
{
    auto table = std::make_unique<sqlTable>("bench");
    table->AddColumnChar("Nom", 20);
    for (int r = 0; r < 20000; ++r)
        table->SetCell(0, table->AddRow(), wxString::Format("Nom %d", r));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, kWindow);
    advContext context;
    context.SetParent(frame).SetSize(kWindow);
    auto* grid = new advGrid(context);
    grid->SetTable(table.get());
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    auto host = std::make_unique<luaApp>(frame, -1, 0);
    host->SetGlobalWnd("grid", grid);
    host->DoString("rows = {} for i = 0, 19999, 2 do rows[#rows + 1] = i end");
    for (auto _ : state)
        host->DoString("wnd.SelectRows(grid, rows)");
    if (grid->GetSelectedRowCount() != 10000)
        state.SkipWithError("the rows were not selected");
    host.reset();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// ------------------------------------------------------------ display board
struct BoardBench
{
    explicit BoardBench(int rows, int columns)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1280, 400));
        frame->Show();
        host = std::make_unique<luaApp>(frame, -1, 0);
        host->SetGlobalWnd("frame", frame);
        host->DoString("b = wnd.CreateDisplayBoard({parent = frame, width = 1280, height = 400})");
        board = wxDynamicCast(host->GetGlobalWnd("b"), vpeDisplayBoard);
        if (board)
            board->SetMatrix(rows, columns, 16, wxString());
        host->DoString("texts = {} for r = 0, 6 do texts[r] = string.format('%-20s', r + 1 .. '. NOM Prenom') end");
    }
    ~BoardBench()
    {
        host.reset();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    wxFrame* frame;
    vpeDisplayBoard* board = nullptr;
    std::unique_ptr<luaApp> host;
};

void BoardScript_ours(benchmark::State& state)
{
    BoardBench bench(7, 20);
    if (!bench.board || !bench.host->DoString("function rows() for r = 0, 6 do wnd.MatrixSetText(b, texts[r], r, 0) "
                                              "wnd.MatrixRefreshRow(b, r) end end"))
        return state.SkipWithError("no board");
    // The script's function called by name, as the host calls a display
    // script's functions (no chunk compiled per call).
    lua_State* L = bench.host->GetState();
    for (auto _ : state)
        luaAppConsole::CallFunction(L, "rows");
}

void BoardScript_ref(benchmark::State& state)
{
    BoardBench bench(7, 20);
    if (!bench.board)
        return state.SkipWithError("no board");
    wxString texts[7];
    for (int r = 0; r < 7; ++r)
        texts[r] = wxString::Format("%-20s", wxString::Format("%d. NOM Prenom", r + 1));
    for (auto _ : state)
        for (int r = 0; r < 7; ++r)
        {
            bench.board->MatrixSetText(texts[r], r, 0, false);
            bench.board->MatrixRefreshRow(r, r);
        }
}

void WaitDrawn(vpeEditor* editor);

void BoardRefresh32x128(benchmark::State& state)
{
    BoardBench bench(32, 128);
    if (!bench.board)
        return state.SkipWithError("no board");
    // The refresh, then the paint it asks for done at once (the window
    // system would run it at its next paint): the refresh itself draws
    // nothing, so the counter of draws per refresh stays at 1.
    vpeEditor* editor = bench.board->GetEditor();
    WaitDrawn(editor);
    // Every cell holds a character: the refresh draws 4,096 of them.
    wxString text;
    for (int c = 0; c < 32 * 128; ++c)
        text += wxUniChar('A' + c % 26);
    bench.board->MatrixSetText(text, 0, 0, false);
    const int before = editor->GetDrawCount();
    for (auto _ : state)
    {
        bench.board->MatrixRefresh();
        editor->DrawNow();
    }
    state.counters["draws_per_refresh"] =
        static_cast<double>(editor->GetDrawCount() - before) / static_cast<double>(state.iterations());
}

// The window mapped and drawn once (bounded), so that an update paints.
void WaitDrawn(vpeEditor* editor)
{
    const wxLongLong until = wxGetLocalTimeMillis() + 5000;
    while ((!editor->IsShownOnScreen() || editor->GetDrawCount() == 0) && wxGetLocalTimeMillis() < until)
        wxTheApp->Yield(true);
}

// A 7 x 20 board (10 updates a second on a finish-area board): the rows
// rewritten, the board refreshed and painted.
void Board140_ours(benchmark::State& state)
{
    BoardBench bench(7, 20);
    if (!bench.board)
        return state.SkipWithError("no board");
    vpeEditor* editor = bench.board->GetEditor();
    bench.board->LayoutCells();
    WaitDrawn(editor);
    wxString texts[2][7];
    for (int r = 0; r < 7; ++r)
    {
        texts[0][r] = wxString::Format("%-20s", wxString::Format("%d. NOM Prenom", r + 1));
        texts[1][r] = wxString::Format("%-20s", wxString::Format("%d. 1'02.%02d", r + 1, r));
    }
    int turn = 0;
    const int before = editor->GetDrawCount();
    for (auto _ : state)
    {
        for (int r = 0; r < 7; ++r)
            bench.board->MatrixSetText(texts[turn][r], r, 0, false);
        turn ^= 1;
        bench.board->MatrixRefresh();
        editor->DrawNow();
    }
    state.counters["draws_per_refresh"] =
        static_cast<double>(editor->GetDrawCount() - before) / static_cast<double>(state.iterations());
}

// The floor: the same 140 cells (background, border, one character in the
// board's font) drawn by a bare loop on a memory device context.
void Board140_ref(benchmark::State& state)
{
    const wxSize cell(1280 / 20, 400 / 7);
    wxBitmap bitmap(1280, 400);
    wxMemoryDC dc(bitmap);
    wxFont font(wxFontInfo(wxSize(0, cell.y - 2)).FaceName("Consolas").Bold());
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(0, 128, 0));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxPen border(wxColour(10, 10, 10), 1);
    const wxBrush black(*wxBLACK);
    wxString texts[2];
    for (int c = 0; c < 140; ++c)
    {
        texts[0] += wxUniChar('A' + c % 26);
        texts[1] += wxUniChar('0' + c % 10);
    }
    int turn = 0;
    for (auto _ : state)
    {
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 20; ++c)
            {
                const wxRect rect(c * cell.x, r * cell.y, cell.x, cell.y);
                dc.SetPen(border);
                dc.SetBrush(black);
                dc.DrawRectangle(rect);
                wxDCClipper clip(dc, wxRect(rect).Deflate(2));
                dc.DrawLabel(wxString(texts[turn][r * 20 + c]), rect, wxALIGN_CENTRE);
            }
        turn ^= 1;
    }
}

// The status page's idle update (screens, network, message) when nothing
// changed: it runs at every idle event. The counter gives the allocations
// per update (operator new, counted while the loop runs).
std::atomic<long> g_allocations{0};
std::atomic<bool> g_countAllocations{false};

void StatusIdle(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "status", wxDefaultPosition, wxSize(900, 60));
    frame->Show();
    auto* editor = new vpeStatusEditor();
    editor->SetDocumentMode(0);
    if (!editor->Create(advContext().SetParent(frame).SetSize(wxSize(800, 24))))
        return state.SkipWithError("no status page");
    advTemplateConsole* layout = editor->GetTemplate(true);
    layout->GetTemplateMatrix();
    int x = 0;
    for (const char* name : {"text_display", "text_network", "image_info", "text_info"})
    {
        advTemplateMatrix* matrix = layout->AddMatrix(1, 1, name, wxString());
        vpeContext& base = *editor->GetContext();
        base.SetType(wxString(name).StartsWith("image") ? vpeOBJECT_IMAGE : vpeOBJECT_TEXT).SetRect(x, 0, 100, 24);
        layout->AddCell(editor->CreateObject(base), "A1", name, wxString(), matrix);
        x += 100;
    }
    editor->UpdateDisplayCount();
    editor->UpdateNetwork();
    editor->UpdateInfo();
    bool changed = false;
    g_allocations = 0;
    g_countAllocations = true;
    for (auto _ : state)
        changed |= editor->UpdateDisplayCount() | editor->UpdateNetwork() | editor->UpdateInfo();
    g_countAllocations = false;
    state.counters["allocs_per_update"] =
        static_cast<double>(g_allocations.load()) / static_cast<double>(state.iterations());
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    if (changed)
        state.SkipWithError("an unchanged update changed the page");
}

BENCHMARK(StatusIdle)->Name("StatusIdle")->Unit(benchmark::kMicrosecond);
BENCHMARK(Board140_ref)->Name("Board140/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Board140_ours)->Name("Board140/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BoardScript_ref)->Name("BoardScript/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(BoardScript_ours)->Name("BoardScript/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BoardRefresh32x128)->Name("BoardRefresh32x128")->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenRows30_ref)->Name("ScreenRows30/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenRows30_ours)->Name("ScreenRows30/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SelectRows10k)->Name("SelectRows10k")->Unit(benchmark::kMillisecond);
BENCHMARK(GridRepaintLua_ref)->Name("GridRepaintLua/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(GridRepaintLua_ours)->Name("GridRepaintLua/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(EventDispatch_ref)->Name("EventDispatch/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(EventDispatch_ours)->Name("EventDispatch/ours")->Unit(benchmark::kMicrosecond);
} // namespace

// Counts the allocations of the status benchmark's loop.
void* operator new(std::size_t size)
{
    if (g_countAllocations.load(std::memory_order_relaxed))
        ++g_allocations;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// Out of line, so that the compiler does not pair an inlined free with the
// replaced operator new.
[[gnu::noinline]] void ReleaseBlock(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block) noexcept
{
    ReleaseBlock(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    ReleaseBlock(block);
}

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf(
            "Board140, BoardScript, BoardRefresh32x128, EventDispatch, GridRepaintLua, ScreenRows30, SelectRows10k: "
            "skipped, no display (run under Xvfb)\n");
        return 0;
    }
    // The benchmark's options first: the window library refuses those it does not know.
    benchmark::Initialize(&argc, argv);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
        return 2;
    wxSetAssertHandler(nullptr);
    advContext::InitTables();
    luaWnd::Install();
    advGrid::RegisterConstruction();
    luaGraphics::Install();
    luaPage::Install();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    luaAppConsole::DeleteAll();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
