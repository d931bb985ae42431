// Impulses of a serial timing device: records "passage;time" ended by a
// carriage return, written one by one on the master side of a pty. Ours:
// the serial port's reader thread, its data event on the device script's
// window, the script reading the ring, cutting the record and sending
// "<passage_add>", the bus handing it to a subscriber. Reference: a bare
// poll()/read() thread on the same kind of pty that parses each record and
// queues it to the main loop. Each side measures, per record, the time from
// the write until the subscriber (or the handler) has it, and prints median
// and 99th percentile. Needs a display (Xvfb): without DISPLAY it says so
// and measures nothing.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advDevice.h"
#include "advNotificationServer.h"
#include "advSerialPorts.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaDevice.h"
#include "luaTable.h"
#include "luaWnd.h"
#include "testPty.h"
#include "testTempFolder.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kRecords = 1000;
const char kRecord[] = "1;36000000\r";

class BenchApp : public advApp
{
public:
    wxString GetVersion() const override { return "bench"; }
    sqlBase* GetBase() override { return nullptr; }
    sqlEngine* GetSqlEngine() override { return nullptr; }
};

// The device script: a serial timing device as scripts are written.
const char kScript[] = R"(
function device.OnInit(p)
    port = serial.Open(nil, 9, 115200)
    wnd.Bind(app.GetParentFrame(), eventType.SERIAL, OnSerial, serial.GetId(port))
end
function OnSerial(evt)
    if event.GetInt(evt) ~= 0 then return end
    serial.ReadToCircularBuffer(port)
    local ring = serial.GetCircularBuffer(port)
    while true do
        local at = circularBuffer.FindChar(ring, 13)
        if at < 0 then break end
        local bytes = circularBuffer.ReadByte(ring, at)
        local text = string.char(table.unpack(bytes, 1, #bytes - 1))
        local passage, time = text:match('^(%-?%d+);(%d+)$')
        app.SendNotify('<passage_add>', {passage = tonumber(passage), time = tonumber(time)})
    end
    serial.ReStartEvent(port)
end
)";

std::atomic<int> g_received{0};

// Runs the main loop until `count` records have arrived (false after 5 s).
bool Spin(int count)
{
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (g_received < count)
    {
        wxTheApp->ProcessPendingEvents();
        if (Clock::now() > limit)
            return false;
    }
    return true;
}

struct Percentiles
{
    double median = 0, p99 = 0;
};
Percentiles g_ours, g_ref;

void Report(benchmark::State& state, std::vector<double>& ns, Percentiles& out)
{
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    out = {ns[ns.size() / 2], ns[std::min(ns.size() - 1, ns.size() * 99 / 100)]};
    state.counters["median_us"] = out.median / 1000;
    state.counters["p99_us"] = out.p99 / 1000;
}

// Times each record from its write until `count` records have arrived.
void Measure(benchmark::State& state, const TestPty& pty, Percentiles& out)
{
    std::vector<double> ns;
    ns.reserve(kRecords);
    g_received = 0;
    int expected = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        pty.Write(kRecord);
        if (!Spin(++expected))
        {
            state.SkipWithError("a record did not arrive");
            break;
        }
        const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        ns.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e9);
    }
    Report(state, ns, out);
}

void SerialImpulse_ours(benchmark::State& state)
{
    TestPty pty;
    TempFolder folder("rt-bench");
    folder.Write("serial.lua", kScript);
    advDevice::SetScriptFolder(folder.path + "/");
    advSerialPorts::SetPath(9, pty.path);
    advXmlDocument settings;
    settings.LoadFromString("<main><devices><device interface='serial.lua'/></devices></main>");

    auto* frame = new advAuiFrame(nullptr, wxID_ANY, "bench");
    frame->InitNotificationServer();
    advApp::GetApp()->AddFrame(frame);
    advNotificationServer* bus = frame->GetNotificationServer();
    int subscriber = 0;
    bus->BindNotifyHandler("<passage_add>", &subscriber, nullptr, [](const wxString&, luaTable* p, luaTable*) {
        if (p && p->GetInt("time") == 36000000)
            ++g_received;
        return true;
    });
    bus->GetDevices().OpenDevicesFromXml(frame, &settings);
    // The port's opening event, handled before the first record.
    for (int i = 0; i < 100; ++i)
        wxTheApp->ProcessPendingEvents();
    Measure(state, pty, g_ours);

    bus->GetDevices().DeleteAll();
    advApp::GetApp()->RemoveFrame(frame);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    advSerialPorts::ClearPaths();
}

// The floor: a thread that reads the port and queues each record.
class Target : public wxEvtHandler
{
public:
    void OnRecord(wxThreadEvent& event)
    {
        if (event.GetExtraLong() == 36000000)
            ++g_received;
    }
};

void SerialImpulse_ref(benchmark::State& state)
{
    TestPty pty;
    Target target;
    target.Bind(wxEVT_THREAD, &Target::OnRecord, &target);
    {
        TestPortReader reader(pty.path, '\r', [&target](const std::string& record) {
            const size_t separator = record.find(';');
            auto* event = new wxThreadEvent(wxEVT_THREAD);
            event->SetInt(std::atoi(record.c_str()));
            event->SetExtraLong(std::atol(record.c_str() + separator + 1));
            wxQueueEvent(&target, event);
        });
        Measure(state, pty, g_ref);
    }
    target.DeletePendingEvents();
}

BENCHMARK(SerialImpulse_ref)
    ->Name("SerialImpulse/ref")
    ->Iterations(kRecords)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SerialImpulse_ours)
    ->Name("SerialImpulse/ours")
    ->Iterations(kRecords)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("SerialImpulse: skipped, no display (run under Xvfb)\n");
        return 0;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
        return 2;
    wxSetAssertHandler(nullptr);
    luaWnd::Install();
    luaDevice::Install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ours.median > 0 && g_ref.median > 0)
        std::printf("\nSerialImpulse: median %.1f us (ref %.1f us, %.2fx; goal <= 3x: %s), p99 %.1f us (goal <= 5000 "
                    "us: %s; ref p99 %.1f us)\n",
                    g_ours.median / 1000, g_ref.median / 1000, g_ours.median / g_ref.median,
                    g_ours.median <= 3 * g_ref.median ? "met" : "NOT MET", g_ours.p99 / 1000,
                    g_ours.p99 <= 5e6 ? "met" : "NOT MET", g_ref.p99 / 1000);
    luaAppConsole::DeleteAll();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
