// One notification sent on the bus to 50 window subscribers and 5 device
// scripts, beside a plain loop calling the same 55 handlers.
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "advNotificationServer.h"
#include "benchRatio.h"
#include "luaAppConsole.h"
#include "luaTable.h"

namespace
{
// Measures what the notification bus adds to the cost of its handlers. Both benchmarks create the
// same Setup, with windows and Lua devices bound to one key, and fill one payload that all passes
// reuse. One sends through the bus; the other calls the handlers directly from a list.
constexpr int kWindows = 50;
constexpr int kDevices = 5;
const wxString kKey = "<passage_add>";

// A minimal subscriber: counting the payloads gives the call a visible effect, and returning true
// makes it count as consumed in the plain loop.
struct Window : wxObject
{
    long seen = 0;
    bool On(const wxString&, luaTable* payload, luaTable*)
    {
        seen += payload != nullptr;
        return true;
    }
};

// A device script bound to the key, as a timing-device script binds it.
class ScriptDevice : public advDevice
{
public:
    // The order matters: the script must run before OnPassage can be fetched, and the function
    // must have its reference before it is bound. The console stays owned by m_console; m_host
    // only receives its raw pointer.
    ScriptDevice() : m_console(std::make_unique<luaAppConsole>(-1, 10, true))
    {
        m_host = m_console.get();
        m_console->DoString("calls = 0\nfunction OnPassage(key, p) calls = calls + 1 end");
        lua_State* L = m_console->GetState();
        lua_getglobal(L, "OnPassage");
        // luaL_ref pops the function from the stack and stores it in the registry. The integer it
        // returns is valid only in this console's Lua state, and Notify_ref uses it to call the
        // function directly.
        function = luaL_ref(L, LUA_REGISTRYINDEX);
        m_console->BindNotify(kKey, function);
    }
    bool Open(wxObject*, wxXmlNode*) override { return true; }
    advDevice* NewDevice() const override { return new ScriptDevice; }
    int function = -1;

private:
    std::unique_ptr<luaAppConsole> m_console;
};

// The payload of an impulse: passage, time of day, bib, device, signature.
void FillPayload(luaTable& payload)
{
    payload.SetInt("passage", 3).SetInt("time", 45123456).SetInt("bib", 42).SetInt("device", 1);
    payload.SetString("signature", "sig:0x1234");
}

struct Setup
{
    advNotificationServer bus{nullptr};
    // Windows are allocated one by one so that the addresses given to the bus stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<Window>> windows;
    std::vector<ScriptDevice*> devices;
    Setup()
    {
        for (int i = 0; i < kWindows; ++i)
        {
            windows.push_back(std::make_unique<Window>());
            bus.BindNotify(kKey, windows.back().get(), &Window::On);
        }
        for (int i = 0; i < kDevices; ++i)
        {
            devices.push_back(new ScriptDevice);
            bus.AddDevice(devices.back());
        }
    }
};

void Notify_ours(benchmark::State& state)
{
    // Goals: at most 3x the plain loop, at most 50 us per send.
    benchRatio::SetGoal("Notify", 3.0);
    Setup setup;
    luaTable payload;
    FillPayload(payload);
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.bus.SendNotify(kKey, &payload, nullptr, false, -1, true));
}

// Uses the same Setup, but sends nothing through its bus.
void Notify_ref(benchmark::State& state)
{
    Setup setup;
    luaTable payload;
    FillPayload(payload);
    std::vector<std::function<bool(const wxString&, luaTable*, luaTable*)>> handlers;
    // Each handler captures a plain pointer, so setup must outlive the list.
    for (auto& w : setup.windows)
        handlers.push_back([window = w.get()](const wxString& k, luaTable* p, luaTable* r) { return window->On(k, p, r); });
    for (ScriptDevice* d : setup.devices)
        handlers.push_back([d](const wxString& k, luaTable* p, luaTable* r) {
            // Passes the stored function reference straight to the device's own Lua host, without
            // going through the bus.
            return d->GetLuaHost()->CallNotify(d->function, k, p, r);
        });
    for (auto _ : state)
    {
        // Summing the results and handing the total to DoNotOptimize keeps the compiler from
        // dropping them as unused.
        int consumed = 0;
        for (auto& handler : handlers)
            consumed += handler(kKey, &payload, nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(consumed);
    }
}

} // namespace

// Both names share the prefix "Notify", the name under which the goal is set.
BENCHMARK(Notify_ours)->Name("Notify/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Notify_ref)->Name("Notify/ref")->Unit(benchmark::kMicrosecond);
