// Impulses of an outside device library, sent from the library's own thread,
// to the call of the Lua function a script bound to "<passage_add>" (the
// call carried to the main thread, the bus, the payload copy), beside a bare
// wxQueueEvent from a thread to a handler on the main thread. Each side
// measures, per impulse, the time from the main thread handing the work to
// the thread until the handler runs; both print median and 99th percentile.
// Needs a display (Xvfb): without DISPLAY it says so and measures nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/aui/framemanager.h>
#include <wx/init.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advNotificationServer.h"
#include "luaApp.h"
#include "luaAppDevices.h"

namespace
{
using Clock = std::chrono::steady_clock;
// Also the iteration count given to both benchmarks, so the reserve made from it means push_back
// does not reallocate between impulses.
constexpr int kImpulses = 10000;

class BenchApp : public advApp
{
public:
    wxString GetVersion() const override { return "bench"; }
    sqlBase* GetBase() override { return nullptr; }
    sqlEngine* GetSqlEngine() override { return nullptr; }
};

// Stands in for a configured device: Open only reports success, and the constructor's one task is
// to store the Lua host. NewDevice passes no host, so a copy made through it starts without one.
class BenchDevice : public advDevice
{
public:
    explicit BenchDevice(luaAppConsole* host) { m_host = host; }
    bool Open(wxObject*, wxXmlNode*) override { return true; }
    advDevice* NewDevice() const override { return new BenchDevice(nullptr); }
};

// Shared by both sides. Each clears it before starting the clock and its handler sets it; left
// true from the previous impulse, Spin would return at once and the sample would time nothing.
std::atomic<bool> g_called{false};

int Mark(lua_State*)
{
    g_called = true;
    return 0;
}

// No wx event loop runs in this program, so queued events are dispatched here by hand. Polling
// without a sleep keeps timer granularity out of the samples. It returns only after the handler
// has run.
void Spin()
{
    while (!g_called)
        wxTheApp->ProcessPendingEvents();
}

struct Percentiles
{
    double median = 0, p99 = 0;
};

// Sorts the caller's samples in place and needs at least one. With 10,000 samples the median is
// ns[5000] and the 99th percentile ns[9900].
Percentiles Measure(std::vector<double>& ns)
{
    std::sort(ns.begin(), ns.end());
    return {ns[ns.size() / 2], ns[std::min(ns.size() - 1, ns.size() * 99 / 100)]};
}

// Kept in nanoseconds for the summary in main. A side that was skipped leaves its zeros, and main
// then prints no comparison.
Percentiles g_ours, g_ref;

void Report(benchmark::State& state, std::vector<double>& ns, Percentiles& out)
{
    out = Measure(ns);
    state.counters["median_us"] = out.median / 1000;
    state.counters["p99_us"] = out.p99 / 1000;
}

void Impulse_ours(benchmark::State& state)
{
    auto* frame = new advAuiFrame(nullptr, wxID_ANY, "bench");
    // The server has to exist before AddDevice is called on it below.
    frame->InitNotificationServer();
    advApp::GetApp()->AddFrame(frame);
    auto host = std::make_unique<luaApp>(frame, -1, 10);
    frame->GetNotificationServer()->AddDevice(new BenchDevice(host.get()));
    host->SetGlobalFunction("mark", Mark);
    // The script does two jobs: it binds the handler that ends each sample, and it leaves the
    // library handle in the global "lib", where the C++ below picks it up.
    host->DoString("app.BindNotify('<passage_add>', function(key, p) mark() end); lib = app.LoadDllChrono('')");
    luaDeviceLibrary* library = nullptr;
    lua_State* L = host->GetState();
    lua_getglobal(L, "lib");
    // lua_touserdata gives null for anything but a userdata, so a failed load leaves library null
    // and ends in the skip below. The block stays valid after the pop because the global still
    // refers to it.
    void* block = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (block)
        library = *static_cast<luaDeviceLibrary**>(block);
    auto read = library ? reinterpret_cast<bool (*)(const char*)>(library->Symbol("ReadBufferData")) : nullptr;
    if (!read)
    {
        state.SkipWithError("the fake device library is not loaded");
        return;
    }
    std::vector<double> ns;
    ns.reserve(kImpulses);
    for (auto _ : state)
    {
        g_called = false;
        const auto start = Clock::now();
        read("pulse 1 1000 T1");
        Spin();
        const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        ns.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e9);
    }
    // The host was built on the frame and goes first. Destroy only schedules a top-level window
    // for deletion, so pending work is processed once more by hand to complete it.
    host.reset();
    advApp::GetApp()->RemoveFrame(frame);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    Report(state, ns, g_ours);
}

class Target : public wxEvtHandler
{
public:
    void OnEvent(wxThreadEvent&) { g_called = true; }
};

void Impulse_ref(benchmark::State& state)
{
    Target target;
    target.Bind(wxEVT_THREAD, &Target::OnEvent, &target);
    std::mutex mutex;
    std::condition_variable wake;
    int requests = 0;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            // The predicate covers spurious wake-ups and a request posted before the worker began
            // to wait. Stop is tested first, so it wins over requests still counted.
            wake.wait(lock, [&] { return stop || requests > 0; });
            if (stop)
                return;
            --requests;
            // wxQueueEvent takes ownership of the event, so a new one is made for each impulse.
            wxQueueEvent(&target, new wxThreadEvent(wxEVT_THREAD));
        }
    });
    std::vector<double> ns;
    ns.reserve(kImpulses);
    for (auto _ : state)
    {
        g_called = false;
        const auto start = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++requests;
        }
        wake.notify_one();
        Spin();
        const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        ns.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e9);
    }
    {
        // Set under the mutex so the change cannot fall between the worker's test and its sleep,
        // where the notification would be lost. The join must come before the target, mutex and
        // counters it uses by reference go out of scope.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_one();
    worker.join();
    Report(state, ns, g_ref);
}

BENCHMARK(Impulse_ref)->Name("DeviceImpulse/ref")->Iterations(kImpulses)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Impulse_ours)->Name("DeviceImpulse/ours")->Iterations(kImpulses)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

// Defines the application object's factory but no main, since the main below starts wx itself.
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("DeviceImpulse: skipped, no display (run under Xvfb)\n");
        return 0;
    }
    // The fake device library of the tests, built beside this program.
    char self[4096] = {0};
    // readlink writes no terminator, so the returned length bounds the text. A path such as
    // /build/bench/app gives the folder /build/bench; on failure the current directory is used.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    wxString folder = length > 0 ? wxString::FromUTF8(self, static_cast<size_t>(length)).BeforeLast('/') : ".";
    const wxString link = folder + "/device/diruruVID.dll";
    wxMkdir(folder + "/device");
    // A link left by an earlier run would make symlink fail, so it is removed first.
    unlink(link.fn_str());
    if (symlink((folder + "/fake_device.so").fn_str(), link.fn_str()) != 0)
        std::printf("DeviceImpulse: cannot link the fake device library\n");
    luaDeviceLibrary::SetFolder(folder + "/device");

    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
        return 2;
    wxSetAssertHandler(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Medians and percentiles are in nanoseconds, so 1e6 is the 1000 us goal. Medians of 30000 and
    // 20000 print as 30.0 us, 20.0 us and 1.50x, which meets the 2x goal.
    if (g_ours.median > 0 && g_ref.median > 0)
        std::printf("\nDeviceImpulse: median %.1f us (ref %.1f us, %.2fx; goal <= 2x: %s), p99 %.1f us (goal <= 1000 "
                    "us: %s; ref p99 %.1f us)\n",
                    g_ours.median / 1000, g_ref.median / 1000, g_ours.median / g_ref.median,
                    g_ours.median <= 2 * g_ref.median ? "met" : "NOT MET", g_ours.p99 / 1000,
                    g_ours.p99 <= 1e6 ? "met" : "NOT MET", g_ref.p99 / 1000);
    luaAppConsole::DeleteAll();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
