// The "obj" library's call path on live handles:
// - ObjSetText100k: 100,000 obj.SetText(t, s) calls from a Lua loop on one
//   text object (argument checks, the handle's weak-reference token, the
//   kind, the text read from Lua), beside a bare C function bound in the same
//   state that takes a light userdata and sets the text directly. Goal: at
//   most twice the bare loop, and under half a second.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "benchRatio.h"
#include "luaArgs.h"
#include "luaPage.h"
#include "luaTools.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
constexpr const char kLoop[] = "local t, s = T, 'Classement general'; for i = 1, 100000 do obj.SetText(t, s) end";
constexpr const char kBareLoop[] = "local t, s = B, 'Classement general'; for i = 1, 100000 do SetTextBare(t, s) end";

int SetTextBare(lua_State* L)
{
    static_cast<vpeObjectText*>(lua_touserdata(L, 1))->SetText(luaTools::GetArgString(L, 2, wxString()));
    return 0;
}

// A state with the page libraries, a text object as the handle "T" and as
// the light userdata "B", and the bare function.
struct Page
{
    Page() : state(luaL_newstate())
    {
        luaL_openlibs(state);
        luaPage::OpenPageObjects(state);
        engine.RemoveAllPages();
        vpeContext context;
        context.SetTextObject("Depart").SetRect(100, 100, 800, 50);
        text = engine.CreateObject(context);
        luaTools::PushObject(state, text);
        lua_setglobal(state, "T");
        lua_pushlightuserdata(state, text);
        lua_setglobal(state, "B");
        lua_register(state, "SetTextBare", SetTextBare);
    }
    ~Page() { lua_close(state); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    void Run(benchmark::State& bench, const char* chunk)
    {
        if (luaL_loadstring(state, chunk) != LUA_OK)
        {
            bench.SkipWithError(lua_tostring(state, -1));
            return;
        }
        for (auto _ : bench)
        {
            lua_pushvalue(state, -1);
            if (lua_pcall(state, 0, 0, 0) != LUA_OK)
            {
                bench.SkipWithError(lua_tostring(state, -1));
                return;
            }
        }
        benchmark::DoNotOptimize(static_cast<vpeObjectText*>(text)->GetText().length());
    }

    lua_State* state;
    vpeEditorEngine engine;
    vpeObject* text = nullptr;
};

void ObjSetText100k_ours(benchmark::State& state)
{
    Page page;
    page.Run(state, kLoop);
}

void ObjSetText100k_ref(benchmark::State& state)
{
    Page page;
    page.Run(state, kBareLoop);
}

const bool g_goalsSet = [] {
    benchRatio::SetGoal("ObjSetText100k", 2.0);
    return true;
}();
} // namespace

BENCHMARK(ObjSetText100k_ours)->Name("ObjSetText100k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ObjSetText100k_ref)->Name("ObjSetText100k/ref")->Unit(benchmark::kMillisecond);
