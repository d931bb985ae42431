// The docking frame's live-results paths:
// - CommandRoundTrip: a command text answered by the frame (parsed, handled
//   by OnCommand, the reply written as JSON), beside the bare parse and
//   write of the same records (goal: at most 1 ms of main-thread time);
// - Broadcast1K: a record of about 1 KB sent to an attached session,
//   beside writing the record as JSON alone (goal: at most 0.2 ms).
// Needs a display (Xvfb).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "advAuiFrame.h"
#include "advLiveOutput.h"
#include "benchGui.h"
#include "luaTable.h"

namespace
{
// Keeps the last text sent, as a session hands it to its threads.
class Session : public advLiveOutput
{
public:
    void SendBroadcast(const std::string& json) override { last = json; }
    void SendFlow(const std::string& json) override { last = json; }
    void SendFlowBinary(const void*, size_t length) override { last.resize(length); }
    std::string last;
};

Session& TheSession()
{
    static Session session;
    return session;
}

advAuiFrame* Frame()
{
    static advAuiFrame* frame = nullptr;
    if (!frame)
    {
        frame = new advAuiFrame(nullptr, wxID_ANY, "bench");
        frame->SetLiveSession(&TheSession());
    }
    return frame;
}

const std::string kCommand = R"({"mode":"env","client":"tableau","version":3})";

void CommandRoundTrip_ours(benchmark::State& state)
{
    std::string reply;
    for (auto _ : state)
    {
        Frame()->AnswerCommandText(kCommand, reply);
        benchmark::DoNotOptimize(reply.data());
    }
}

void CommandRoundTrip_ref(benchmark::State& state)
{
    std::string reply;
    for (auto _ : state)
    {
        luaTable command(luaTable::kReserve);
        command.ParseJSONBytes(kCommand.data(), kCommand.size());
        luaTable answer(luaTable::kReserve);
        answer.SetString("mode", command.GetString("mode")).SetString("env", "startup");
        answer.ToJSONBytes(reply, false);
        benchmark::DoNotOptimize(reply.data());
    }
}

luaTable& Record()
{
    static luaTable record;
    if (record.IsEmpty())
    {
        record.SetString("key", "<passage_add>");
        for (int i = 0; i < 20; ++i)
            record.SetString(wxString::Format("champ%02d", i).ToStdString().c_str(),
                             wxString::Format("Dossard %04d Chrono 1:02.%03d Club des neiges", i, i));
    }
    return record;
}

void Broadcast1K_ours(benchmark::State& state)
{
    for (auto _ : state)
        Frame()->SendBroadcast(Record());
    state.counters["bytes"] = static_cast<double>(TheSession().last.size());
}

void Broadcast1K_ref(benchmark::State& state)
{
    std::string json;
    for (auto _ : state)
    {
        Record().ToJSONBytes(json, false);
        benchmark::DoNotOptimize(json.data());
    }
}

BENCHMARK(CommandRoundTrip_ref)->Name("CommandRoundTrip/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(CommandRoundTrip_ours)->Name("CommandRoundTrip/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Broadcast1K_ref)->Name("Broadcast1K/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(Broadcast1K_ours)->Name("Broadcast1K/ours")->Unit(benchmark::kMicrosecond);

void Goal(const char* what, double us, double goalUs)
{
    if (us > 0)
        std::printf("  %-44s %7.1f us  (goal <= %.0f us: %s)\n", what, us, goalUs, us <= goalUs ? "met" : "NOT MET");
}
// The cost of the frame's own work beside the bare record work (no goal).
void Ratio(const char* what, double ours, double ref)
{
    if (ours > 0 && ref > 0)
        std::printf("  %-44s %7.2fx\n", what, ours / ref);
}
} // namespace

int main(int argc, char** argv)
{
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Docking frame", [] {
        Goal("CommandRoundTrip (ours)", Ms("CommandRoundTrip/ours"), 1000);
        Goal("Broadcast1K (ours)", Ms("Broadcast1K/ours"), 200);
        Ratio("CommandRoundTrip: ours / bare records", Ms("CommandRoundTrip/ours"), Ms("CommandRoundTrip/ref"));
        Ratio("Broadcast1K: ours / JSON text alone", Ms("Broadcast1K/ours"), Ms("Broadcast1K/ref"));
        Frame()->Destroy();
    });
}
