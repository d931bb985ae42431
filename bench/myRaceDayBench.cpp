// The race day's chain, impulse by impulse, in the program as it ships (its
// resources, the shipped line chronometer script on a pty, the program's
// SQLite database, its live results), on the race day test's fixture:
// - RaceDay/ours: the two runs of the 30-bib giant slalom (88 impulses, the
//   times of day written by the feeder, no real time waited): each line
//   written on the pty until its row is stored in the timing window's pane
//   (when the window's bus announces it), the timekeeper's bib typed on it
//   (the run time computed, the ranking moved) and, for a finish, until the
//   live screen (a websocket browser) has its "<bib_time>" (when the
//   browser's thread stamps its arrival). The times are taken where things
//   happen, not when the bench's loop next looks, which may be after a
//   drawing of the window. One iteration is the whole day on a new event;
//   its time is the sum of the 88 chains.
// - RaceDay/ref: the same 88 lines on a pty of its own read by a bare
//   thread, each parsed, stored by a bare prepared INSERT in the program's
//   SQLite file (WAL, synchronous NORMAL as the program opens it) and sent
//   on a bare libwebsockets server to the same kind of browser, which must
//   have it. Goal: ours <= 3x ref.
// - RaceDayP99/ours and /ref: three chronometers (COM7-COM9) each writing 50
//   lines a second on their pty for 10 s (starts, and each finish 5 starts
//   later) while the timekeeper types each stored row's bib; the time from
//   a finish's line written to its "<bib_time>" on the screen, at the 99th
//   percentile. The reference: three bare reader threads, one SQLite
//   connection, the bare server. Goal: ours <= 50 ms.
// Every figure is printed per round and as the minimum of the rounds (the
// machine is shared). Run from resources/ under a display (Xvfb); the
// program runs as itself in a program folder of its own.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/weakref.h>

#include "advApp.h"
#include "advNotificationServer.h"
#include "advPrompt.h"
#include "advSerialPorts.h"
#include "advTools.h"
#include "benchBareBroadcast.h"
#include "chronoNotify.h"
#include "chronoPanelPassage.h"
#include "liveTestSupport.h"
#include "luaTable.h"
#include "myApp.h"
#include "myAuiFrameChrono.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myRaceDayFixture.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testPty.h"
#include "testTempFolder.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto kPause = std::chrono::microseconds(50);
constexpr int kDevices = 3;
constexpr int kRatePerDevice = 50;
constexpr int kSecondsP99 = 10;
constexpr int kFinishLag = 5; // a device's finish follows the start of 5 bibs later
constexpr int kRounds = 3;

int g_argc = 0;
char** g_argv = nullptr;
int g_livePort = 0;
TestPty* g_ptys[kDevices] = {};
RaceDayLive* g_live = nullptr;

// Per round: the mean chain per impulse (ms), and the p99 (ms).
std::map<std::string, std::vector<double>> g_rounds;
// Per round: the parts of ours's chain per impulse (ms).
std::map<std::string, std::vector<double>> g_parts;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The boxes of the program (none expected): OK, yes.
class BenchPrompt : public advPrompt
{
public:
    int Message(const wxString&, const wxString&, long style) override { return (style & wxYES_NO) ? wxYES : wxOK; }
    int Choice(const wxString&, const wxString&, const wxArrayString&, int initial) override { return initial; }
};

// A 99th percentile of latencies in seconds, in ms.
double P99(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0;
    std::sort(seconds.begin(), seconds.end());
    return seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)] * 1000;
}

// ---------------------------------------------------------- three devices

constexpr int kPerDevice = kRatePerDevice * kSecondsP99 / 2; // bibs a device times
constexpr int kBibsP99 = kPerDevice * kDevices;

// Each device's lines, in the order written: bib b = device + 1 + 3k starts
// at 09:00 + b seconds and finishes a minute later, after the starts of
// kFinishLag bibs more.
const std::vector<std::vector<RaceDayImpulse>>& DeviceLines()
{
    static const std::vector<std::vector<RaceDayImpulse>> lines = [] {
        std::vector<std::vector<RaceDayImpulse>> out(kDevices);
        for (int d = 0; d < kDevices; ++d)
            for (int k = 0; k < kPerDevice + kFinishLag; ++k)
            {
                if (k < kPerDevice)
                {
                    const int bib = d + 1 + kDevices * k;
                    const int32_t time = 9 * 3600000 + bib * 1000;
                    out[static_cast<size_t>(d)].push_back({0, time, RaceDayLine(0, time), bib});
                }
                if (k >= kFinishLag)
                {
                    const int bib = d + 1 + kDevices * (k - kFinishLag);
                    const int32_t time = 9 * 3600000 + bib * 1000 + 60000 + bib % 997;
                    out[static_cast<size_t>(d)].push_back({-1, time, RaceDayLine(-1, time), bib});
                }
            }
        return out;
    }();
    return lines;
}

// The bib of a device line, by timing point and time of day; 0 when none.
int BibOf(int passage, int32_t time)
{
    static const std::map<std::pair<int, int32_t>, int> bibs = [] {
        std::map<std::pair<int, int32_t>, int> out;
        for (const std::vector<RaceDayImpulse>& lines : DeviceLines())
            for (const RaceDayImpulse& impulse : lines)
                out[{impulse.passage, impulse.time}] = impulse.bib;
        return out;
    }();
    const auto found = bibs.find({passage, time});
    return found == bibs.end() ? 0 : found->second;
}

// The three devices writing their lines at their pace, each on its thread,
// from the start; when each finish line was written, by bib.
class Feeders
{
public:
    explicit Feeders(const std::function<TestPty&(int)>& ptyOf)
        : begin(Clock::now()), m_written(static_cast<size_t>(kBibsP99) + 1)
    {
        for (int d = 0; d < kDevices; ++d)
            m_threads.emplace_back([this, d, &pty = ptyOf(d)] {
                const auto period = std::chrono::microseconds(1000000 / kRatePerDevice);
                auto next = begin + std::chrono::microseconds(d * 1000000 / kRatePerDevice / kDevices);
                for (const RaceDayImpulse& impulse : DeviceLines()[static_cast<size_t>(d)])
                {
                    std::this_thread::sleep_until(next);
                    next += period;
                    const auto at = Clock::now();
                    pty.Write(impulse.line);
                    if (impulse.passage == -1)
                        m_written[static_cast<size_t>(impulse.bib)] = at;
                }
                ++m_done;
            });
    }
    ~Feeders()
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Feeders(const Feeders&) = delete;
    Feeders& operator=(const Feeders&) = delete;
    bool Done() const { return m_done == kDevices; }
    // After Done: when the finish of the bib was written.
    Clock::time_point Written(int bib) const { return m_written[static_cast<size_t>(bib)]; }

    const Clock::time_point begin;

private:
    // Each bib's slot is written by one device only.
    std::vector<Clock::time_point> m_written;
    std::atomic<int> m_done{0};
    std::vector<std::thread> m_threads;
};

// The first message of each finish on the screen from message `from` on
// (the statistics that follow a finish announce it again): the time from
// its line written to the message received.
std::vector<double> Latencies(WsBrowsers& browsers, WsBrowsers::Browser* screen, size_t from, const Feeders& feeders,
                              const std::function<int(const std::string&)>& bibOf)
{
    const std::vector<std::string> shown = browsers.Received(screen);
    const std::vector<Clock::time_point> at = browsers.ReceivedAt(screen);
    std::vector<double> latencies;
    std::vector<bool> seen(static_cast<size_t>(kBibsP99) + 1, false);
    for (size_t i = from; i < shown.size() && i < at.size(); ++i)
    {
        const int bib = bibOf(shown[i]);
        if (bib >= 1 && bib <= kBibsP99 && !seen[static_cast<size_t>(bib)])
        {
            seen[static_cast<size_t>(bib)] = true;
            latencies.push_back(Seconds(at[i] - feeders.Written(bib)));
        }
    }
    return latencies;
}

// ------------------------------------------------------------------ ours

// A finish's run time on the screen (a start taken announces the finish
// column too, without a time).
bool IsFinish(const std::string& message)
{
    const size_t time = message.find("\"time\":");
    return message.find("\"<bib_time>\"") != std::string::npos && message.find("\"bib\":\"") != std::string::npos &&
           message.find("\"passage\":-1") != std::string::npos && time != std::string::npos &&
           std::strtol(message.c_str() + time + 7 + (message[time + 7] == '"' ? 1 : 0), nullptr, 10) > 0;
}

// Closes the window and waits until it is gone (destroyed in the idle
// time after its close), so that no round's chain pays for it.
void CloseRun(myAuiFrameChrono* frame)
{
    wxWeakRef<wxWindow> open(frame);
    frame->Close(true);
    PumpUntil([&] { return !open && !wxTheApp->HasPendingEvents(); }, 5, kPause);
}

// A round of the race day that went through: its time, and its mean per
// impulse kept. False (the benchmark in error) when it did not.
bool KeepRound(benchmark::State& state, bool ok, double total, const char* name, double impulses)
{
    if (!ok)
    {
        state.SkipWithError("an impulse did not go through");
        return false;
    }
    state.SetIterationTime(total);
    g_rounds[name].push_back(total / impulses * 1000);
    return true;
}

// Where a round's chains went (ms per impulse, printed beside the rounds):
// from the line written to its row stored, the typing of the bib, and from
// then to the finish on the screen.
struct ChainParts
{
    Clock::duration toRow{}, typing{}, toScreen{};
};

// The rows the timing window stored, in the order its bus announced them
// ("<passage_insert>"), each with the time of the announcement: the main
// loop may look at the pane later, after a drawing of the window.
class StoredRows
{
public:
    struct Row
    {
        int passage = 0;
        int32_t time = 0;
        wxString bib;
        Clock::time_point at;
    };

    explicit StoredRows(myAuiFrameChrono& frame) : m_bus(frame.GetNotificationServer())
    {
        m_bus->BindNotifyHandler(chronoNotify::PASSAGE_INSERT, this, nullptr,
                                 [this](const wxString&, luaTable* p, luaTable*) {
            if (p)
            {
                chronoPassageRow row;
                row.Read(*p);
                m_places[{row.passage, row.time}] = m_rows.size();
                m_rows.push_back({row.passage, row.time, row.bib, Clock::now()});
            }
            return false;
        });
    }
    ~StoredRows() { m_bus->UnbindObject(this); }
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;
    const std::vector<Row>& All() const { return m_rows; }
    // The impulse's row once announced, else null.
    const Row* Of(const RaceDayImpulse& impulse) const
    {
        const auto found = m_places.find({impulse.passage, impulse.time});
        return found == m_places.end() ? nullptr : &m_rows[found->second];
    }

private:
    advNotificationServer* m_bus;
    std::vector<Row> m_rows;
    std::map<std::pair<int, int32_t>, size_t> m_places;
};

// One impulse through the program: written, stored and shown, its bib
// typed, a finish on the screen. The time it took.
[[gnu::noinline]] double Chain(myAuiFrameChrono& frame, const StoredRows& stored, const RaceDayImpulse& impulse,
                               bool& ok, ChainParts& parts)
{
    const auto start = Clock::now();
    g_ptys[0]->Write(impulse.line);
    ok = RaceDayPumpUntil([&] { return stored.Of(impulse) != nullptr; }, 10, kPause) && ok;
    const StoredRows::Row* row = stored.Of(impulse);
    const auto storedAt = row ? row->at : Clock::now();
    // The typing, then for a finish until the screen has it, as the screen
    // stamped it: the main loop may see it later, after a drawing.
    const auto typingStart = Clock::now();
    Clock::duration typing{};
    Clock::time_point end{};
    ok = RaceDayTypeBib(frame, impulse, *g_live, kPause, &typing, &end) && ok;
    const auto typed = typingStart + typing;
    if (end == Clock::time_point{})
        end = typed;
    parts.toRow += storedAt - start;
    parts.typing += typing;
    // Below 0 when the screen had the finish before the typing returned.
    parts.toScreen += end - typed;
    // What the bench did between the row stored and the typing (its own
    // look at the pane, a drawing of the window meanwhile) is not counted.
    return Seconds((storedAt - start) + (end - typingStart));
}

void RaceDayOurs(benchmark::State& state)
{
    myBase* base = myApp::GetAppBase();
    const std::vector<RaceDayImpulse> run1 = RaceDayRun1();
    const std::vector<RaceDayImpulse> run2 = RaceDayRun2(RaceDayRanking(run1));
    const double impulses = static_cast<double>(run1.size() + run2.size());
    for (auto _ : state)
    {
        const int event = base ? RaceDayCreateEvent(*base) : -1;
        if (event <= 0)
        {
            state.SkipWithError("the event was not stored");
            break;
        }
        bool ok = true;
        double total = 0;
        ChainParts parts;
        for (const auto& [run, list] : {std::pair<int, const std::vector<RaceDayImpulse>*>{1, &run1}, {2, &run2}})
        {
            myAuiFrameChrono* frame = RaceDayOpenRun(event, run);
            PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2, kPause);
            {
                const StoredRows stored(*frame);
                for (const RaceDayImpulse& impulse : *list)
                    total += Chain(*frame, stored, impulse, ok, parts);
            }
            CloseRun(frame);
        }
        if (!KeepRound(state, ok, total, "RaceDay/ours", impulses))
            break;
        g_parts["RaceDay/ours  to row"].push_back(Seconds(parts.toRow) / impulses * 1000);
        g_parts["RaceDay/ours  typing"].push_back(Seconds(parts.typing) / impulses * 1000);
        g_parts["RaceDay/ours  to screen"].push_back(Seconds(parts.toScreen) / impulses * 1000);
    }
    state.counters["impulses"] = impulses;
}

// The three chronometers at their pace for kSecondsP99; each row stored is
// typed as it comes; the latencies of the finishes, write to screen.
void RaceDayP99Ours(benchmark::State& state)
{
    myBase* base = myApp::GetAppBase();
    // A finish on the screen: its bib, 0 for another message.
    const auto finishBib = [](const std::string& message) {
        return IsFinish(message) ? static_cast<int>(std::strtol(
                                       message.c_str() + message.find("\"bib\":\"") + 7, nullptr, 10))
                                 : 0;
    };
    for (auto _ : state)
    {
        const int event = base ? RaceDayCreateEvent(*base, kBibsP99) : -1;
        if (event <= 0)
        {
            state.SkipWithError("the event was not stored");
            break;
        }
        myAuiFrameChrono* frame = RaceDayOpenRun(event, 1);
        PumpUntil([] { return !wxTheApp->HasPendingEvents(); }, 2, kPause);
        const size_t shownBefore = g_live->browsers.Count(g_live->screen);
        std::vector<double> latencies;
        size_t typed = 0;
        {
            // The rows stored, each device row without a bib typed in turn by
            // the main loop.
            const StoredRows stored(*frame);
            size_t seen = 0;
            Feeders feeders([](int d) -> TestPty& { return *g_ptys[d]; });
            size_t scanned = shownBefore;
            int finishes = 0;
            const size_t expected = static_cast<size_t>(kBibsP99) * 2;
            RaceDayPumpUntil(
                [&] {
                for (; seen < stored.All().size(); ++seen)
                {
                    const StoredRows::Row& row = stored.All()[seen];
                    if (const int bib = BibOf(row.passage, row.time); bib > 0 && row.bib.empty())
                    {
                        RaceDayEditBib(*frame, {row.passage, row.time, std::string(), bib});
                        ++typed;
                    }
                }
                if (!feeders.Done() || typed < expected)
                    return false;
                // At the end only: the finishes the screen has shown.
                if (g_live->browsers.Count(g_live->screen) > scanned)
                {
                    const std::vector<std::string> shown = g_live->browsers.Received(g_live->screen);
                    for (; scanned < shown.size(); ++scanned)
                        finishes += finishBib(shown[scanned]) > 0 ? 1 : 0;
                }
                return finishes >= kBibsP99;
                },
                kSecondsP99 + 30, kPause);
            latencies = Latencies(g_live->browsers, g_live->screen, shownBefore, feeders, finishBib);
            state.SetIterationTime(Seconds(Clock::now() - feeders.begin));
        }
        CloseRun(frame);
        state.counters["finishes"] = static_cast<double>(latencies.size());
        state.counters["typed"] = static_cast<double>(typed);
        state.counters["p99_ms"] = P99(latencies);
        g_rounds["RaceDayP99/ours"].push_back(P99(latencies));
        if (latencies.size() < static_cast<size_t>(kBibsP99))
        {
            state.SkipWithError("finishes did not reach the screen");
            break;
        }
    }
}

// ------------------------------------------------------------------- ref

// The bare chain: reader threads on ptys, one SQLite connection and its
// prepared INSERT, the bare server; each impulse stored then sent.
class BareChain
{
public:
    BareChain(const wxString& database, int port, int devices) : m_server(port, 4096)
    {
        if (sqlite3_open_v2(database.utf8_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(m_db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(m_db,
                               "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Heure, Origine) "
                               "Values (-1, ?, ?, ?, ?, 'C')",
                               -1, &m_insert, nullptr) != SQLITE_OK)
            return;
        sqlite3_exec(m_db, "Delete From Resultat_Chrono Where Code_evenement = -1", nullptr, nullptr, nullptr);
        for (int d = 0; d < devices; ++d)
        {
            m_ptys.push_back(std::make_unique<TestPty>());
            m_readers.push_back(std::make_unique<TestPortReader>(
                m_ptys.back()->path, '\n', [this](const std::string& line) { Take(line); }));
        }
        m_ok = m_server.IsOk();
    }
    ~BareChain()
    {
        m_readers.clear();
        if (m_insert)
            sqlite3_finalize(m_insert);
        if (m_db)
        {
            sqlite3_exec(m_db, "Delete From Resultat_Chrono Where Code_evenement = -1", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
        }
    }
    BareChain(const BareChain&) = delete;
    BareChain& operator=(const BareChain&) = delete;
    bool IsOk() const { return m_ok; }
    TestPty& Pty(int d) { return *m_ptys[static_cast<size_t>(d)]; }
    void SetRun(int run) { m_run = run; }

private:
    // A line of a device: parsed, stored, sent.
    void Take(const std::string& line)
    {
        int channel = 0, h = 0, m = 0, sec = 0, ms = 0;
        if (std::sscanf(line.c_str(), "%2d %2d:%2d:%2d.%3d", &channel, &h, &m, &sec, &ms) != 5)
            return;
        const int passage = channel == 99 ? -1 : channel;
        const int32_t time = ((h * 60 + m) * 60 + sec) * 1000 + ms;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            sqlite3_bind_int(m_insert, 1, m_run);
            sqlite3_bind_int(m_insert, 2, ++m_seq);
            sqlite3_bind_int(m_insert, 3, passage);
            sqlite3_bind_int(m_insert, 4, time);
            sqlite3_step(m_insert);
            sqlite3_reset(m_insert);
        }
        m_server.Send("{\"key\":\"<passage_insert>\",\"passage\":" + std::to_string(passage) +
                      ",\"time\":" + std::to_string(time) + "}");
    }

    BareBroadcast m_server;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    std::mutex m_lock;
    int m_seq = 0;
    std::atomic<int> m_run{1};
    bool m_ok = false;
    std::vector<std::unique_ptr<TestPty>> m_ptys;
    // Last members: the readers stop first.
    std::vector<std::unique_ptr<TestPortReader>> m_readers;
};

// A browser of the bare server, opened and waited for.
WsBrowsers::Browser* OpenBrowser(WsBrowsers& browsers, int port)
{
    WsBrowsers::Browser* browser = nullptr;
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < limit)
    {
        if (!browser || browsers.IsClosed(browser))
            browser = browsers.Open(port, "lws_broadcast");
        if (browsers.IsConnected(browser))
            return browser;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

// Waits, pausing as the program's side does, until the condition holds.
template <class Condition>
bool WaitFor(Condition condition, int seconds)
{
    const auto limit = Clock::now() + std::chrono::seconds(seconds);
    while (!condition())
    {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(kPause);
    }
    return true;
}

wxString DatabaseFile()
{
    return advTools::GetDataPath() + "/database/kvbski.db3";
}

void RaceDayRef(benchmark::State& state)
{
    const std::vector<RaceDayImpulse> run1 = RaceDayRun1();
    const std::vector<RaceDayImpulse> run2 = RaceDayRun2(RaceDayRanking(run1));
    const double impulses = static_cast<double>(run1.size() + run2.size());
    const int port = g_livePort + 20;
    BareChain chain(DatabaseFile(), port, 1);
    WsBrowsers browsers;
    WsBrowsers::Browser* screen = chain.IsOk() ? OpenBrowser(browsers, port) : nullptr;
    if (!screen)
    {
        state.SkipWithError("the bare chain did not start");
        return;
    }
    for (auto _ : state)
    {
        double total = 0;
        bool ok = true;
        for (const auto& [run, list] : {std::pair<int, const std::vector<RaceDayImpulse>*>{1, &run1}, {2, &run2}})
        {
            chain.SetRun(run);
            for (const RaceDayImpulse& impulse : *list)
            {
                const size_t before = browsers.Count(screen);
                const auto start = Clock::now();
                chain.Pty(0).Write(impulse.line);
                const bool sent = WaitFor([&] { return browsers.Count(screen) > before; }, 10);
                // As for ours: when the browser's thread stamped its arrival.
                total += Seconds((sent ? browsers.ReceivedAt(screen)[before] : Clock::now()) - start);
                ok = sent && ok;
            }
        }
        if (!KeepRound(state, ok, total, "RaceDay/ref", impulses))
            break;
    }
    state.counters["impulses"] = impulses;
}

void RaceDayP99Ref(benchmark::State& state)
{
    const int port = g_livePort + 21;
    BareChain chain(DatabaseFile(), port, kDevices);
    WsBrowsers browsers;
    WsBrowsers::Browser* screen = chain.IsOk() ? OpenBrowser(browsers, port) : nullptr;
    if (!screen)
    {
        state.SkipWithError("the bare chain did not start");
        return;
    }
    // A finish sent: its bib, 0 for a start.
    const auto finishBib = [](const std::string& message) {
        const size_t key = message.find("\"time\":");
        return message.find("\"passage\":-1") == std::string::npos || key == std::string::npos
                   ? 0
                   : BibOf(-1, static_cast<int32_t>(std::strtol(message.c_str() + key + 7, nullptr, 10)));
    };
    for (auto _ : state)
    {
        const size_t before = browsers.Count(screen);
        std::vector<double> latencies;
        {
            Feeders feeders([&](int d) -> TestPty& { return chain.Pty(d); });
            const size_t expected = static_cast<size_t>(kBibsP99) * 2;
            WaitFor([&] { return feeders.Done() && browsers.Count(screen) - before >= expected; }, kSecondsP99 + 30);
            latencies = Latencies(browsers, screen, before, feeders, finishBib);
            state.SetIterationTime(Seconds(Clock::now() - feeders.begin));
        }
        state.counters["finishes"] = static_cast<double>(latencies.size());
        state.counters["p99_ms"] = P99(latencies);
        g_rounds["RaceDayP99/ref"].push_back(P99(latencies));
    }
}

double Min(const char* name)
{
    const std::vector<double>& rounds = g_rounds[name];
    return rounds.empty() ? 0 : *std::min_element(rounds.begin(), rounds.end());
}

void Report()
{
    std::printf("\nRace day, per round (ms):\n");
    for (const auto& [name, rounds] : g_rounds)
    {
        std::printf("  %-18s", name.c_str());
        for (const double value : rounds)
            std::printf(" %8.3f", value);
        std::printf("\n");
    }
    for (const auto& [name, rounds] : g_parts)
    {
        std::printf("  %-24s", name.c_str());
        for (const double value : rounds)
            std::printf(" %8.3f", value);
        std::printf("\n");
    }
    const double ours = Min("RaceDay/ours"), ref = Min("RaceDay/ref"), p99 = Min("RaceDayP99/ours");
    if (ours > 0 && ref > 0)
        std::printf("RaceDay: %.3f ms per impulse (ref %.3f ms): %.2fx (goal <= 3x: %s)\n", ours, ref, ours / ref,
                    ours <= 3 * ref ? "met" : "NOT MET");
    if (p99 > 0)
        std::printf("RaceDayP99: impulse to websocket p99 %.1f ms with %d devices at %d/s (goal <= 50 ms: %s; ref "
                    "p99 %.1f ms)\n",
                    p99, kDevices, kRatePerDevice, p99 <= 50 ? "met" : "NOT MET", Min("RaceDayP99/ref"));
    std::fflush(stdout);
}

class BenchApp : public myApp
{
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return myApp::OnInit();
    }
    int OnRun() override
    {
        // The live results start with the main loop: the benchmarks run in it.
        CallAfter([this] {
            Run();
            // A forced close: the program does not ask whether to quit.
            if (myAuiFrameMain* main = GetFrameMain())
                main->Close(true);
        });
        return myApp::OnRun();
    }

private:
    void Run()
    {
        BenchPrompt prompt;
        advPrompt::Hook::Scope answering(&prompt);
        TestPty ptys[kDevices];
        for (int d = 0; d < kDevices; ++d)
        {
            g_ptys[d] = &ptys[d];
            advSerialPorts::SetPath(7 + d, ptys[d].path);
            RaceDayAddDevice(7 + d);
        }
        RaceDayLive live;
        g_live = &live;
        if (!live.Join())
        {
            std::printf("the live results could not be joined\n");
            return;
        }
        using benchmark::kMillisecond;
        benchmark::RegisterBenchmark("RaceDay/ours", RaceDayOurs)
            ->Iterations(1)
            ->Repetitions(kRounds)
            ->UseManualTime()
            ->Unit(kMillisecond);
        benchmark::RegisterBenchmark("RaceDay/ref", RaceDayRef)
            ->Iterations(1)
            ->Repetitions(kRounds)
            ->UseManualTime()
            ->Unit(kMillisecond);
        benchmark::RegisterBenchmark("RaceDayP99/ours", RaceDayP99Ours)
            ->Iterations(1)
            ->Repetitions(2)
            ->UseManualTime()
            ->Unit(kMillisecond);
        benchmark::RegisterBenchmark("RaceDayP99/ref", RaceDayP99Ref)
            ->Iterations(1)
            ->Repetitions(2)
            ->UseManualTime()
            ->Unit(kMillisecond);
        benchmark::Initialize(&g_argc, g_argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        Report();
        g_live = nullptr;
        for (TestPty*& pty : g_ptys)
            pty = nullptr;
        advSerialPorts::ClearPaths();
    }
};

wxAppConsole* CreateApp()
{
    return new BenchApp;
}
} // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("RaceDay: skipped, no display (run under Xvfb)\n");
        return 0;
    }
    g_argc = argc;
    g_argv = argv;
    // The program's folder: the live results on a free block of ports.
    TempFolder folder("rt-bench-raceday");
    g_livePort = FreePortBlock(32);
    if (g_livePort == 0 ||
        !RaceDayFolder(folder, "<websocket activation=\"1\" allow=\"127.0.0.1\" hostname=\"127.0.0.1\" port=\"" +
                                   std::to_string(g_livePort) + "\"/>"))
    {
        std::printf("RaceDay: the program folder could not be made\n");
        return 1;
    }
    setenv("RACETIMING_DATA", folder.path.utf8_str(), 1);
    wxApp::SetInitializerFunction(CreateApp);
    char* arguments[] = {argv[0], nullptr};
    return myApp::Main(1, arguments);
}
