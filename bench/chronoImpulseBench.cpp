// 100,000 "<passage_add>" impulses from 8 devices, each with 50-row
// redirection and duplication tables, sent on a timing window's bus and
// routed to counting passage panes, beside the same look-ups over plain
// structs (the signature in a hash map, a scan of the rows, one call).
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "advDevice.h"
#include "advNotificationServer.h"
#include "benchRatio.h"
#include "chronoImpulseRouter.h"
#include "chronoNotify.h"
#include "chronoPanes.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "sqlTable.h"

namespace
{
// 8 devices times 4 points give 32 payloads, and 100,000 impulses go through them exactly 3,125
// times, so each of the 4 panes expects 25,000 impulses.
constexpr int kDevices = 8;
constexpr int kRows = 50;
constexpr int kImpulses = 100000;
// The impulses' points: the last reaches the finish through the last row of
// its device's redirection table, so every impulse scans the whole table.
constexpr std::array<int, 4> kPoints = {0, 1, 2, 3};
// There is no pane for point 3: its impulses are counted only if the redirection turns 3 into -1.
const std::array<int, 4> kPanes = {0, 1, 2, -1};

// A device with a host of its own (its signature) and full tables.
class TableDevice : public advDevice
{
public:
    // Rows 0 to 48 redirect 100 to 148, which no impulse uses, and row 49 redirects 3 to -1.
    // Points 0 to 2 therefore match nothing and point 3 matches last. The duplication rows start
    // from 300 to 349, so they match no impulse and add no second delivery.
    TableDevice() : m_console(std::make_unique<luaAppConsole>(-1, 10, true))
    {
        // Each device gets its own host because the signature that identifies it in a payload is
        // made from the host.
        m_host = m_console.get();
        for (int i = 0; i < kRows; ++i)
        {
            const bool last = i == kRows - 1;
            sqlTable& redirection = GetRedirectionTable();
            int row = redirection.AddRow();
            redirection.SetCellInt(0, row, last ? 3 : 100 + i);
            redirection.SetCellInt(1, row, last ? -1 : 200 + i);
            sqlTable& duplication = GetDuplicationTable();
            row = duplication.AddRow();
            duplication.SetCellInt(0, row, 300 + i);
            duplication.SetCellInt(1, row, 400 + i);
        }
    }
    bool Open(wxObject*, wxXmlNode*) override { return true; }
    advDevice* NewDevice() const override { return new TableDevice; }

private:
    std::unique_ptr<luaAppConsole> m_console;
};

// Stands in for a passage pane at the lowest cost: AddPassage only counts, and the other actions
// do nothing but satisfy the interface.
class CountingPane : public chronoPassagePane
{
public:
    explicit CountingPane(int passage) : m_passage(passage) {}
    int GetPassage() const override { return m_passage; }
    // The count is raised inside the returned expression, so the result is true for each impulse.
    bool AddPassage(luaTable&) override { return ++count > 0; }
    bool AddPassageKeyboard(int32_t) override { return true; }
    bool SendDns() override { return true; }
    bool SendDnf() override { return true; }
    bool CancelLastPassage() override { return true; }
    bool DuplicatePassage() override { return true; }
    void FocusBib() override {}
    void FocusLastRow() override {}
    bool AddPassageRow(luaTable&) override { return true; }
    bool UpdatePassageRow(luaTable&) override { return true; }
    int GetTrafficLight() const override { return 0; }
    void SetTrafficLight(int) override {}
    void SetBannerColours(uint32_t, uint32_t, uint32_t) override {}
    long count = 0;

private:
    int m_passage;
};

// The timing window of the routing: its bus with the devices, its panes.
struct Window : chronoImpulseTarget
{
    advNotificationServer bus{nullptr};
    std::vector<std::unique_ptr<CountingPane>> panes;
    chronoImpulseRouter router{*this};
    // One impulse per device and point.
    std::vector<std::unique_ptr<luaTable>> payloads;

    Window()
    {
        for (int p : kPanes)
            panes.push_back(std::make_unique<CountingPane>(p));
        // The devices must be on the bus before the payloads are made, since each payload takes
        // its signature from a device there.
        for (int i = 0; i < kDevices; ++i)
            bus.AddDevice(new TableDevice);
        bus.BindNotify(chronoNotify::PASSAGE_ADD, &router, &chronoImpulseRouter::OnPassageAdd);
        // Points are the outer loop, so consecutive impulses change device: payloads 0 to 7 are
        // point 0 of devices 0 to 7, and payloads 24 to 31 are point 3.
        for (int p : kPoints)
            for (int i = 0; i < kDevices; ++i)
            {
                auto payload = std::make_unique<luaTable>();
                payload->SetString("signature",
                                   advNotificationServer::MakeSignature(bus.GetDevices().GetDevice(i)->GetLuaHost()));
                payload->SetInt("passage", p).SetInt("time", 36000000 + i).SetString("device", "Cellule");
                payload->SetString("bib", "12");
                payloads.push_back(std::move(payload));
            }
    }
    advNotificationServer* GetImpulseBus() override { return &bus; }
    // A linear search over four panes. Null means that no pane has this passage, and the impulse
    // then goes uncounted.
    chronoPassagePane* FindPassagePane(int passage) override
    {
        for (auto& pane : panes)
            if (pane->GetPassage() == passage)
                return pane.get();
        return nullptr;
    }
    advMessage* GetImpulseSink() override { return nullptr; }
    // Summed over all panes, so it checks how many impulses arrived but not which pane took them.
    long Delivered() const
    {
        long n = 0;
        for (const auto& pane : panes)
            n += pane->count;
        return n;
    }
};

void ImpulseRouting_ours(benchmark::State& state)
{
    // Goals: at most 3x the plain look-ups, at most 0.1 ms per impulse.
    benchRatio::SetGoal("ImpulseRouting", 3.0);
    // Built before the timed loop, so tables, devices and payloads cost nothing in the measure,
    // and the pane counts start at zero.
    Window window;
    size_t i = 0;
    for (auto _ : state)
    {
        luaTable& payload = *window.payloads[i++ % window.payloads.size()];
        benchmark::DoNotOptimize(window.bus.SendNotify(chronoNotify::PASSAGE_ADD, &payload, nullptr, true, -1, true));
    }
    // Exactly one delivery per iteration is expected: a lost impulse fails the run, and so does
    // one delivered twice.
    if (window.Delivered() != static_cast<long>(state.iterations()))
        state.SkipWithError("impulses lost");
}

// The same look-ups over plain structs.
struct PlainDevice
{
    bool bib = false;
    std::vector<std::pair<int, int>> redirection;
    std::vector<std::pair<int, int>> duplication;
};

// Uses the same Window for its payloads and panes but sends nothing on the bus: the loop does the
// look-ups itself, which leaves the cost of the routing as the difference.
void ImpulseRouting_ref(benchmark::State& state)
{
    Window window;
    std::unordered_map<std::string, PlainDevice> devices;
    for (int i = 0; i < kDevices; ++i)
    {
        // Keyed by the signature's text, which must equal the bytes stored in the payload for the
        // look-up below to find the device.
        PlainDevice& device =
            devices[advNotificationServer::MakeSignature(window.bus.GetDevices().GetDevice(i)->GetLuaHost())
                        .ToStdString()];
        for (int r = 0; r < kRows; ++r)
        {
            const bool last = r == kRows - 1;
            // The same values as in TableDevice, so both sides scan equally long tables; a change
            // to one must be made in the other.
            device.redirection.emplace_back(last ? 3 : 100 + r, last ? -1 : 200 + r);
            device.duplication.emplace_back(300 + r, 400 + r);
        }
    }
    size_t i = 0;
    for (auto _ : state)
    {
        luaTable& payload = *window.payloads[i++ % window.payloads.size()];
        const auto found = devices.find(payload.GetStringBytes("signature"));
        // A skipped impulse is not counted, so the check after the loop reports it.
        if (found == devices.end())
            continue;
        // -99 stands for a missing passage: no row redirects it and no pane has it.
        int passage = payload.GetInt("passage", -99);
        for (const auto& [from, to] : found->second.redirection)
            if (from == passage)
            {
                passage = to;
                // The first matching row decides and its result is not looked up again. Point 3
                // passes 49 rows, becomes -1 at the 50th and goes to the last pane.
                break;
            }
        if (chronoPassagePane* pane = window.FindPassagePane(passage))
            benchmark::DoNotOptimize(pane->AddPassage(payload));
    }
    if (window.Delivered() != static_cast<long>(state.iterations()))
        state.SkipWithError("impulses lost");
}
} // namespace

// The iterations are fixed so that both sides route the same number of impulses. The part of the
// name before the slash must be the same on both sides and in SetGoal, as the ratio and its goal
// are paired by it.
BENCHMARK(ImpulseRouting_ours)->Name("ImpulseRouting/ours")->Iterations(kImpulses)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImpulseRouting_ref)->Name("ImpulseRouting/ref")->Iterations(kImpulses)->Unit(benchmark::kMicrosecond);
