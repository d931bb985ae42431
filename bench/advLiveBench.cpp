// The live results, each beside a bare floor:
// - LiveBroadcast: a 1 MiB ranking JSON sent to 100 loopback browsers
//   through the websocket broadcast server, until the last browser has it
//   whole, beside the same bytes written by a bare libwebsockets server loop
//   (one context on its own thread, a write turn asked for every connection
//   at the wake-up, one lws_write each) to the same kind of browsers (goal:
//   at most 1.5x, and under 200 ms). The heap one idle connection takes
//   (browser and server end, both in this process) is printed for both.
// - RaceSplit: a ranking of 2,000 rows split into its 30 category tables by
//   the live session, beside a bare loop that groups the rows by category
//   and copies their cells into plain vectors (goal: at most 2x, and under
//   100 ms).
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <libwebsockets.h>

#include "advLiveSessionNevar.h"
#include "advWebSocketServer.h"
#include "benchBareBroadcast.h"
#include "benchRatio.h"
#include "sqlBase.h"
#include "sqlData.h"
#include "sqlTable.h"
#include "wsTestClients.h"

namespace
{
constexpr int kBrowsers = 100;
constexpr size_t kRankingBytes = 1 << 20;

// A ranking as JSON, 1 MiB.
const std::string& RankingJson()
{
    static const std::string json = [] {
        std::string s = "{\"key\":\"<ranking>\",\"rows\":[";
        for (int bib = 1; s.size() < kRankingBytes - 64; ++bib)
            s += "{\"Dossard\":" + std::to_string(bib) + ",\"Nom\":\"SKIEUR " + std::to_string(bib) +
                 "\",\"Tps\":" + std::to_string(60000 + bib * 37) + "},";
        s.back() = ']';
        s += "}";
        s.resize(kRankingBytes - 1, ' ');
        s += "}";
        return s;
    }();
    return json;
}

// A free local port (nothing listens on it now).
int FreePort()
{
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(30000, 60000);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const int port = pick(random);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    return 0;
}

// The heap in use, in bytes.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

template <class Condition>
bool WaitFor(Condition condition, int seconds = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The browsers of one side, opened on the port and waited for; the memory
// one idle connection costs is printed once per side.
std::vector<WsBrowsers::Browser*> OpenBrowsers(WsBrowsers& browsers, int port, const char* side)
{
    const size_t before = HeapInUse();
    std::vector<WsBrowsers::Browser*> opened;
    for (int i = 0; i < kBrowsers; ++i)
        opened.push_back(browsers.Open(port, "lws_broadcast"));
    WaitFor([&] {
        for (auto* browser : opened)
            if (!browsers.IsConnected(browser))
                return false;
        return true;
    });
    static std::map<std::string, bool> printed;
    if (!printed[side])
    {
        printed[side] = true;
        std::printf("heap per idle connection (%s, both ends): %.1f KiB\n", side,
                    (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / kBrowsers / 1024);
    }
    return opened;
}

// Sends, then waits until every browser has the message; the time taken.
template <class SendFn>
void Broadcast(benchmark::State& state, WsBrowsers& browsers, const std::vector<WsBrowsers::Browser*>& opened,
               SendFn send)
{
    const std::string& json = RankingJson();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        send(json);
        const bool all = WaitFor([&] {
            for (auto* browser : opened)
                if (browsers.Count(browser) == 0)
                    return false;
            return true;
        });
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!all || browsers.Received(opened.back())[0].size() != json.size())
        {
            state.SkipWithError("a browser did not get the ranking whole");
            break;
        }
        for (auto* browser : opened)
            browsers.Forget(browser);
    }
}

void LiveBroadcastOurs(benchmark::State& state)
{
    benchRatio::SetGoal("LiveBroadcast", 1.5);
    const int port = FreePort();
    advWebSocketServer::Settings settings;
    settings.port = port;
    advWebSocketServerBroadcast* server = advWebSocketServerBroadcast::Create(settings);
    if (!WaitFor([&] { return server->IsListening(); }, 5))
    {
        state.SkipWithError("the server did not start");
        advWebSocketServer::StopAll();
        return;
    }
    {
        WsBrowsers browsers;
        const auto opened = OpenBrowsers(browsers, port, "ours");
        WaitFor([&] { return server->GetNbClients() == kBrowsers; });
        Broadcast(state, browsers, opened, [server](const std::string& json) { server->Send(json); });
    }
    advWebSocketServer::StopAll();
}

void LiveBroadcastRef(benchmark::State& state)
{
    const int port = FreePort();
    BareBroadcast server(port, kRankingBytes);
    if (!server.IsOk())
    {
        state.SkipWithError("the server did not start");
        return;
    }
    WsBrowsers browsers;
    const auto opened = OpenBrowsers(browsers, port, "ref");
    WaitFor([&] { return server.Connections() == kBrowsers; });
    Broadcast(state, browsers, opened, [&server](const std::string& json) { server.Send(json); });
}

// ---- RaceSplit ----

constexpr int kRows = 2000;
constexpr int kCategories = 30;

struct Race
{
    sqlTable ranking{"ranking"};
    wxArrayString labels;

    Race()
    {
        for (int c = 0; c < kCategories; ++c)
            labels.Add(wxString::Format("C%02d", c));
        ranking.AddColumnLong("Dossard");
        ranking.AddColumnChar("Nom", 60);
        ranking.AddColumnChar("Code_categorie", 40);
        ranking.AddColumnLong("Tps");
        for (int r = 0; r < kRows; ++r)
        {
            const int row = ranking.AddRow();
            ranking.SetCellInt(0, row, r + 1);
            ranking.SetCell(1, row, wxString::Format("SKIEUR %d", r + 1));
            ranking.SetCell(2, row, labels[(r * 7) % kCategories]);
            ranking.SetCellInt(3, row, 60000 + r * 37);
        }
    }
};

void RaceSplitOurs(benchmark::State& state)
{
    benchRatio::SetGoal("RaceSplit", 2.0);
    Race race;
    for (auto _ : state)
    {
        sqlBase base;
        advLiveSessionNevar::SplitByCategory(race.ranking, race.labels, base);
        benchmark::DoNotOptimize(base.GetNbTables());
    }
}

// The floor: the same rows grouped by category in one pass, each row's
// cells copied into its group (what the split must at least do).
void RaceSplitRef(benchmark::State& state)
{
    Race race;
    const int column = race.ranking.GetIndexColumn("Code_categorie");
    const int columns = race.ranking.GetNbColumns();
    for (auto _ : state)
    {
        std::unordered_map<std::wstring, std::vector<std::vector<wxString>>> groups;
        for (const wxString& label : race.labels)
            groups[label.ToStdWstring()];
        for (int r = 0; r < race.ranking.GetNbRows(); ++r)
        {
            const auto it = groups.find(race.ranking.GetCellData(column, r)->UnLoad().ToStdWstring());
            if (it == groups.end())
                continue;
            std::vector<wxString>& row = it->second.emplace_back();
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.push_back(race.ranking.GetCellData(c, r)->UnLoad());
        }
        benchmark::DoNotOptimize(groups.size());
    }
}

} // namespace

BENCHMARK(LiveBroadcastOurs)
    ->Name("LiveBroadcast/ours")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(LiveBroadcastRef)->Name("LiveBroadcast/ref")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(RaceSplitOurs)->Name("RaceSplit/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RaceSplitRef)->Name("RaceSplit/ref")->Unit(benchmark::kMillisecond);
