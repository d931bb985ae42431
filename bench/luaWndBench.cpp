// A window event dispatched to the Lua function a script bound with wnd.Bind
// (the connection's dispatch handler, the host's look-up of the binding, the
// event handle, the protected call), beside a bare lua_pcall of the same
// function with two arguments. Needs a display (Xvfb): without DISPLAY it
// says so and measures nothing.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include "advApp.h"
#include "advContext.h"
#include "luaApp.h"
#include "luaWnd.h"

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

BENCHMARK(EventDispatch_ref)->Name("EventDispatch/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(EventDispatch_ours)->Name("EventDispatch/ours")->Unit(benchmark::kMicrosecond);
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("EventDispatch: skipped, no display (run under Xvfb)\n");
        return 0;
    }
    // The benchmark's options first: the window library refuses those it does not know.
    benchmark::Initialize(&argc, argv);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
        return 2;
    wxSetAssertHandler(nullptr);
    advContext::InitTables();
    luaWnd::Install();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    luaAppConsole::DeleteAll();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
