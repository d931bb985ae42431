// The passage pane on a race of 2,000 competitors with three intermediates
// (a SQLite file), in a timing frame that stores through the run-time engine
// and answers the panes' requests (the tests' harness):
// - ImpulseToRanking/ours: a "<passage_add>" signed by a configured device
//   goes on the frame's bus: routed to the finish pane (5,000 rows), stored
//   under a new Seq, "<passage_insert>" sent, the run time computed, the
//   ranking row updated and "<bib_time>" delivered, which ends the chain
//   (checked at each impulse). The chain is timed from the record's arrival
//   on the bus to the bus's return: the device's side builds the record
//   before and drops it after. What the pane then leaves to the event loop's
//   next pass (the bib field's new text, the new row's light, the grid's
//   cursor, size and scrolling) is display work: it runs after each impulse,
//   timed apart and printed beside the chain, as ImpulseP99SQLite ends at the
//   ranking row too;
// - ImpulseToRanking/ref: bare sqlite3 prepared statements and std
//   containers doing the same work: the insert under the Seq lock, the start
//   passage read, the result written, the time moved in a sorted ranking.
//   Goal: ours <= 2x ref.
// - ImpulseP99SQLite/ours and /ref: three device threads each posting 50
//   impulses a second to the main thread for 20 s, which runs its event
//   loop (the frame paints between impulses); the time from the post
//   (arrival at the frame) to the ranking row updated, at the 99th
//   percentile, on a race of 3,600 competitors: each of the 3,000 impulses
//   takes a started bib from the finish pane's list, and each must reach
//   its ranking row. Goals: ours <= 3x ref, ours <= 20 ms.
// - ImpulseP99MariaDB/ours: the same on a fresh copy of the race on the
//   test MariaDB server (RT_MYSQL_*; skipped without it). Goal: <= 30 ms.
// - LoadBibList: an intermediate pane's bib list over 2,000 competitors and
//   2,000 rows. Goal: <= 200 ms.
// - DuplicateByRace: "Duplication Multiple par Epreuve" of a start row for
//   the 500 competitors of a race (mass start; the run's ranking table
//   gives them race 2), each copy stored, announced and timed. Goal: <= 15 s.
// Every figure is the minimum over the rounds (the machine is shared), the
// P99 figures are of one 20-second run each; each run also counts the 99th
// percentiles of its two parts apart: the wait for the main thread
// (waiting_p99_ms) and the handling (handling_p99_ms). Needs a display (Xvfb).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include "advControlsEntry.h"
#include "advDevice.h"
#include "advNotificationServer.h"
#include "advPrompt.h"
#include "advString.h"
#include "benchDatabaseFile.h"
#include "benchGui.h"
#include "benchMySQL.h"
#include "chronoNotify.h"
#include "chronoPanelPassage.h"
#include "chronoPassageTestFrame.h"
#include "luaAppConsole.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlMySQL.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kBibs = 2000;
constexpr int kRaceBibs = 500; // race 2: bibs 1 to 500, without start row
constexpr int kFinishRows = 5000;
constexpr int kInterRows = 2000;
constexpr int32_t kT10 = 36'000'000;
constexpr int kImpulses = 1000;
constexpr int kDevicesP99 = 3;
constexpr int kRatePerDevice = 50;
constexpr int kSecondsP99 = 20;
constexpr int kImpulsesP99 = kDevicesP99 * kRatePerDevice * kSecondsP99;
// The P99 runs' race: a started bib in the finish list for each impulse.
constexpr int kBibsP99 = kRaceBibs + kImpulsesP99 + 100;

std::vector<std::string> PassageRace(int bibs)
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 1), (1, 2, 'ALP', "
        "'FFS', '2025', 'SL', 'T', 1)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values "
        "(1, 1, 1, 3), (1, 2, 1, 3)"};
    int seq = 0;
    const auto passage = [&seq](int id, const std::string& bib, int32_t time) {
        return "(1, 1, " + std::to_string(++seq) + ", " + std::to_string(id) + ", " + bib + ", " +
               std::to_string(time) + ", 'cell')";
    };
    std::string values;
    const auto flush = [&sql, &values]() {
        if (!values.empty())
            sql.push_back("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, Device) "
                          "Values " +
                          values);
        values.clear();
    };
    const auto add = [&](const std::string& row) {
        values += (values.empty() ? "" : ", ") + row;
        if (values.size() > 100000)
            flush();
    };
    for (int bib = 1; bib <= bibs; ++bib)
    {
        const std::string b = std::to_string(bib);
        sql.push_back("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom) Values "
                      "(1, 'C" +
                      b + "', 1, " + b + ", 'NOM" + b + "', 'Prenom')");
        sql.push_back("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur) Values (1, 1, 'C" + b +
                      "')");
        if (bib > kRaceBibs)
            add(passage(0, "'" + b + "'", kT10 + bib * 1000));
    }
    for (int i = 0; i < kFinishRows; ++i)
        add(passage(-1, "Null", kT10 + 3'000'000 + i * 10));
    std::string inters;
    for (int i = 0; i < kInterRows; ++i)
    {
        const int32_t time = kT10 + 2'500'000 + i * 10;
        const bool timed = i < kInterRows / 2;
        const int bib = kRaceBibs + 1 + i;
        add(passage(1, timed ? std::string("'").append(std::to_string(bib)).append("'") : std::string("Null"), time));
        // The intermediate was timed when its impulse came, as in a race:
        // the finish impulse leaves it as it is.
        if (timed)
        {
            const std::string elapsed = std::to_string(time - (kT10 + bib * 1000));
            if (!inters.empty())
                inters += ", ";
            inters += "(1, 1, 1, 'C" + std::to_string(bib) + "', " + elapsed + ", " + elapsed + ", " + elapsed + ")";
        }
    }
    flush();
    sql.push_back("Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps_chrono, "
                  "Tps, Tps_cumul) Values " +
                  inters);
    return sql;
}

const benchDatabaseFile& RaceFile()
{
    static const benchDatabaseFile file("passage", PassageRace(kBibs));
    return file;
}

const benchDatabaseFile& RaceFileP99()
{
    static const benchDatabaseFile file("passage_p99", PassageRace(kBibsP99));
    return file;
}

// The P99 runs' race in a database of its own on the test MariaDB server:
// the program's schema and reference rows, then the race's rows.
struct RaceServer
{
    RaceServer() : database("passage", wxString(), false)
    {
        myBase::SetDataFolder(wxGetCwd());
        ready = database.LoadCompetition(PassageRace(kBibsP99));
    }

    benchMySQLDatabase<sqlMySQL> database;
    bool ready = false;
};

// A configured device: a host of its own, whose signature its impulses carry.
class PassageBenchDevice : public advDevice
{
public:
    PassageBenchDevice() : m_console(std::make_unique<luaAppConsole>(-1, 10, true)) { m_host = m_console.get(); }
    bool Open(wxObject*, wxXmlNode*) override { return true; }
    advDevice* NewDevice() const override { return new PassageBenchDevice; }

private:
    std::unique_ptr<luaAppConsole> m_console;
};

// Answers without asking: the race number 2, Yes to every box.
class PassageBenchPrompt : public advPrompt
{
public:
    int Message(const wxString&, const wxString&, long) override { return wxYES; }
    int Choice(const wxString&, const wxString&, const wxArrayString&, int) override { return 0; }
    bool NumberEntry(wxWindow*, const wxString&, const wxString&, long& value, long, long) override
    {
        value = 2;
        return true;
    }
};

// The race in a timing frame with its devices, on a fresh copy of the file
// or on an engine given; panes made on demand.
struct PassageWindow
{
    explicit PassageWindow(const char* suffix, const benchDatabaseFile& file = RaceFile())
        : copy(std::make_unique<benchDatabaseCopy>(file.path, true, suffix))
    {
        if (copy->ready)
            Open(copy->engine.get());
    }
    explicit PassageWindow(sqlEngine* engine) { Open(engine); }
    void Open(sqlEngine* engine)
    {
        base = std::make_unique<myBase>(engine);
        frame = new chronoPassageTestFrame(base.get());
        // What the frame sends is not kept: the copies are the tests' work.
        frame->keep = false;
        frame->Show();
        advNotificationServer* bus = frame->GetNotificationServer();
        for (int i = 0; i < kDevicesP99; ++i)
        {
            auto* device = new PassageBenchDevice;
            bus->AddDevice(device);
            signatures.push_back(advNotificationServer::MakeSignature(device->GetLuaHost()));
        }
        bus->BindNotifyHandler(chronoNotify::BIB_TIME, this, nullptr, [this](const wxString&, luaTable*, luaTable*) {
            ++bibTimes;
            return false;
        });
    }
    ~PassageWindow()
    {
        if (frame)
        {
            frame->GetNotificationServer()->UnbindObject(this);
            frame->Destroy();
            // Deleted now, before the base it reads goes.
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
    PassageWindow(const PassageWindow&) = delete;
    PassageWindow& operator=(const PassageWindow&) = delete;

    chronoPanelPassage* Pane(int passage)
    {
        auto* pane = new chronoPanelPassage(frame, "Point", passage, true);
        frame->AddPanePassage(pane, "Point");
        frame->GetManager()->Update();
        pane->SetTrafficLight(chronoPassagePane::LIGHT_GREEN);
        // Device impulses a few ms apart are all valid here.
        if (pane->GetDelayControl())
            pane->GetDelayControl()->SetValue(0);
        return pane;
    }
    // A device's impulse as it comes to the frame, and its handling there.
    void MakeImpulse(luaTable& impulse, int device, int32_t time, int bib) const
    {
        impulse.SetString("signature", signatures[device]).SetInt("passage", -1).SetInt("time", time);
        impulse.SetString("bib", advString::FromInt(bib));
    }
    void Send(luaTable& impulse)
    {
        frame->GetNotificationServer()->SendNotify(chronoNotify::PASSAGE_ADD, &impulse, nullptr, false);
    }
    bool Impulse(int device, int32_t time, int bib)
    {
        luaTable impulse;
        MakeImpulse(impulse, device, time, bib);
        Send(impulse);
        return true;
    }
    bool Ready() const { return frame != nullptr; }

    std::unique_ptr<benchDatabaseCopy> copy;
    std::unique_ptr<myBase> base;
    chronoPassageTestFrame* frame = nullptr;
    std::vector<wxString> signatures;
    long bibTimes = 0;
};

// The bare floor: prepared statements and a sorted vector of run times.
struct PassageFloor
{
    explicit PassageFloor(const char* suffix, const benchDatabaseFile& file = RaceFile())
        : copy(file.path, false, suffix)
    {
        if (sqlite3_open(copy.path.c_str(), &db) != SQLITE_OK)
            return;
        sqlite3_exec(db, "Pragma journal_mode = WAL; Pragma synchronous = NORMAL", nullptr, nullptr, nullptr);
        ready = Prepare(&begin, "Begin Immediate") && Prepare(&commit, "Commit") &&
                Prepare(&lock, "Select Ifnull(Max(Seq), 0) + 1 From Resultat_Chrono Where Code_evenement = 1 And "
                               "Code_manche = 1") &&
                Prepare(&insert, "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, "
                                 "Device) Values (1, 1, ?, -1, ?, ?, 'cell')") &&
                Prepare(&read, "Select Heure From Resultat_Chrono Where Code_evenement = 1 And Code_manche = 1 And "
                               "Id = 0 And Dossard = ? And State Is Null Order By Seq Limit 1") &&
                Prepare(&write, "Update Resultat_Manche Set Tps_chrono = ?, Tps = ? Where Code_evenement = 1 And "
                                "Code_manche = 1 And Code_coureur = ?");
        times.assign(static_cast<size_t>(kBibsP99 + 1), -1);
    }
    ~PassageFloor()
    {
        for (sqlite3_stmt* s : {begin, commit, lock, insert, read, write})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    PassageFloor(const PassageFloor&) = delete;
    PassageFloor& operator=(const PassageFloor&) = delete;

    bool Prepare(sqlite3_stmt** statement, const char* sql)
    {
        return sqlite3_prepare_v2(db, sql, -1, statement, nullptr) == SQLITE_OK;
    }
    static bool Step(sqlite3_stmt* statement)
    {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    // One finish impulse of a bib, as ours does it; the bib's rank.
    int Impulse(int32_t time, int bib)
    {
        const std::string b = std::to_string(bib);
        Step(begin);
        sqlite3_step(lock);
        const int seq = sqlite3_column_int(lock, 0);
        sqlite3_reset(lock);
        sqlite3_bind_int(insert, 1, seq);
        sqlite3_bind_text(insert, 2, b.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, time);
        Step(insert);
        Step(commit);
        sqlite3_bind_text(read, 1, b.c_str(), -1, SQLITE_TRANSIENT);
        int32_t start = -1;
        if (sqlite3_step(read) == SQLITE_ROW)
            start = sqlite3_column_int(read, 0);
        sqlite3_reset(read);
        const int32_t run = start >= 0 ? time - start : -1;
        const std::string code = "C" + b;
        sqlite3_bind_int(write, 1, run);
        sqlite3_bind_int(write, 2, run);
        sqlite3_bind_text(write, 3, code.c_str(), -1, SQLITE_TRANSIENT);
        Step(write);
        // The rank move: the old time out of the sorted list, the new one in.
        int32_t& held = times[static_cast<size_t>(bib)];
        if (held >= 0)
            ranking.erase(std::lower_bound(ranking.begin(), ranking.end(), held));
        held = run;
        const auto at = std::lower_bound(ranking.begin(), ranking.end(), run);
        const int rank = static_cast<int>(at - ranking.begin()) + 1;
        ranking.insert(at, run);
        return rank;
    }

    benchDatabaseCopy copy;
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* lock = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    std::vector<int32_t> times;
    std::vector<int32_t> ranking;
    bool ready = false;
};

double MsSince(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Minimum and last figures, printed after the run.
struct Figure
{
    double best = 0;
    double p99 = 0;
    bool ran = false;
};
Figure g_impulseOurs, g_impulseDisplay, g_impulseRef, g_p99Ours, g_p99Ref, g_p99MariaDB, g_bibList, g_byRace;

bool Skip(benchmark::State& state, bool ready)
{
    if (!ready)
        state.SkipWithError("no race database");
    return !ready;
}

// The finish impulses of bibs 501 to 1500, a second apart.
int32_t FinishTime(int k)
{
    return kT10 + 3'600'000 + k * 1000;
}

void ImpulseToRanking_ours(benchmark::State& state)
{
    PassageWindow window(".impulse");
    if (Skip(state, window.Ready()))
        return;
    window.Pane(-1);
    double best = 1e9;
    double display = 1e9;
    int k = 0;
    int late = 0;
    for (auto _ : state)
    {
        const long before = window.bibTimes;
        luaTable impulse;
        window.MakeImpulse(impulse, 0, FinishTime(k), kRaceBibs + 1 + k);
        const auto start = Clock::now();
        window.Send(impulse);
        best = std::min(best, MsSince(start));
        if (window.bibTimes != before + 1)
            ++late;
        const auto shown = Clock::now();
        wxTheApp->ProcessPendingEvents();
        display = std::min(display, MsSince(shown));
        ++k;
    }
    if (late > 0)
        state.SkipWithError("a ranking row was not updated by its impulse");
    state.counters["bib_time"] = static_cast<double>(window.bibTimes);
    g_impulseOurs = {best, 0, true};
    g_impulseDisplay = {display, 0, true};
}

void ImpulseToRanking_ref(benchmark::State& state)
{
    PassageFloor floor(".impulse_ref");
    if (Skip(state, floor.ready))
        return;
    double best = 1e9;
    int k = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(floor.Impulse(FinishTime(k), kRaceBibs + 1 + k));
        best = std::min(best, MsSince(start));
        ++k;
    }
    g_impulseRef = {best, 0, true};
}

// A run's latencies from post to handled and, apart, the two parts of each:
// the wait for the main thread (busy painting, at its timers or with another
// impulse) and the handling itself; each sorted.
struct Latencies
{
    std::vector<double> total, waiting, handling;
};

// Three device threads post 50 impulses a second each to the main thread,
// which handles them with `handle` (device, time, bib). The main thread runs
// the event loop as the program does: an impulse posted while the frame
// paints or its timers run waits for them.
template <class Handle>
Latencies RunDevices(Handle handle)
{
    const int perDevice = kRatePerDevice * kSecondsP99;
    Latencies run;
    for (std::vector<double>* v : {&run.total, &run.waiting, &run.handling})
        v->reserve(static_cast<size_t>(kImpulsesP99));
    const auto t0 = Clock::now() + std::chrono::milliseconds(50);
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevicesP99; ++d)
        devices.emplace_back([&, d] {
            for (int k = 0; k < perDevice; ++k)
            {
                const auto due = t0 + std::chrono::microseconds(k * 1'000'000 / kRatePerDevice + d * 6'667);
                std::this_thread::sleep_until(due);
                const int n = k * kDevicesP99 + d;
                const auto stamp = Clock::now();
                wxTheApp->CallAfter([&run, &handle, stamp, d, n] {
                    const auto begun = Clock::now();
                    handle(d, kT10 + 3'600'000 + n * 7, kRaceBibs + 1 + n);
                    run.total.push_back(MsSince(stamp));
                    run.handling.push_back(MsSince(begun));
                    run.waiting.push_back(run.total.back() - run.handling.back());
                });
            }
        });
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    while (static_cast<int>(run.total.size()) < kImpulsesP99)
    {
        loop.DispatchTimeout(1);
        wxTheApp->ProcessPendingEvents();
    }
    for (std::thread& t : devices)
        t.join();
    for (std::vector<double>* v : {&run.total, &run.waiting, &run.handling})
        std::sort(v->begin(), v->end());
    return run;
}

double P99(const std::vector<double>& sorted)
{
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
}

// A run's latency counters and figure.
Figure P99Figure(benchmark::State& state, const Latencies& run)
{
    const std::vector<double>& latencies = run.total;
    state.counters["p99_ms"] = P99(latencies);
    state.counters["max_ms"] = latencies.empty() ? 0 : latencies.back();
    state.counters["waiting_p99_ms"] = P99(run.waiting);
    state.counters["handling_p99_ms"] = P99(run.handling);
    return {latencies.empty() ? 0 : latencies.front(), P99(latencies), true};
}

// The devices' load on the window's finish pane; each impulse must reach
// its ranking row.
Figure WindowP99(benchmark::State& state, PassageWindow& window)
{
    window.Pane(-1);
    Latencies latencies;
    for (auto _ : state)
        latencies = RunDevices([&window](int device, int32_t time, int bib) { window.Impulse(device, time, bib); });
    state.counters["bib_time"] = static_cast<double>(window.bibTimes);
    if (window.bibTimes != kImpulsesP99)
        state.SkipWithError("an impulse did not reach a ranking row");
    return P99Figure(state, latencies);
}

void ImpulseP99SQLite_ours(benchmark::State& state)
{
    PassageWindow window(".p99", RaceFileP99());
    if (Skip(state, window.Ready()))
        return;
    g_p99Ours = WindowP99(state, window);
}

void ImpulseP99SQLite_ref(benchmark::State& state)
{
    PassageFloor floor(".p99_ref", RaceFileP99());
    if (Skip(state, floor.ready))
        return;
    Latencies latencies;
    for (auto _ : state)
        latencies = RunDevices([&floor](int, int32_t time, int bib) { floor.Impulse(time, bib); });
    g_p99Ref = P99Figure(state, latencies);
}

void ImpulseP99MariaDB_ours(benchmark::State& state)
{
    // A fresh race for each run: the impulses of one run stay on the server.
    RaceServer server;
    if (!server.ready)
    {
        state.SkipWithError("no test MariaDB server (RT_MYSQL_*)");
        return;
    }
    PassageWindow window(server.database.engine.get());
    g_p99MariaDB = WindowP99(state, window);
}

void LoadBibList(benchmark::State& state)
{
    PassageWindow window(".biblist");
    if (Skip(state, window.Ready()))
        return;
    chronoPanelPassage* inter = window.Pane(1);
    double best = 1e9;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(inter->LoadBibList());
        best = std::min(best, MsSince(start));
    }
    state.counters["rows"] = inter->GetTablePassage()->GetNbRows();
    g_bibList = {best, 0, true};
}

void DuplicateByRace(benchmark::State& state)
{
    PassageBenchPrompt prompt;
    advPrompt::Hook::Scope answers(&prompt);
    double best = 1e9;
    int rows = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto window = std::make_unique<PassageWindow>(".byrace");
        if (Skip(state, window->Ready()))
            return;
        chronoPanelPassage* start = window->Pane(0);
        start->GetGrid()->SetGridCursor(0, 0);
        // The run's race holds two groups: bibs 1 to 500 start together as race 2.
        sqlTable* ranking = window->frame->engine.GetTableRanking();
        const int race = ranking->GetIndexColumn("Code_epreuve");
        for (int bib = 1; bib <= kRaceBibs; ++bib)
            if (sqlRow* row = window->frame->engine.FindBibRow(wxString::Format("%d", bib)))
                ranking->SetRowCellInt(row, race, 2);
        state.ResumeTiming();
        const auto since = Clock::now();
        start->GetGrid()->DuplicateByRace();
        best = std::min(best, MsSince(since));
        state.PauseTiming();
        rows = start->GetTablePassage()->GetNbRows();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    if (rows != kBibs)
        state.SkipWithError("the 500 starts were not all made");
    g_byRace = {best, 0, true};
}

BENCHMARK(ImpulseToRanking_ours)->Name("ImpulseToRanking/ours")->Iterations(kImpulses)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpulseToRanking_ref)->Name("ImpulseToRanking/ref")->Iterations(kImpulses)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadBibList)->Name("LoadBibList")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(DuplicateByRace)->Name("DuplicateByRace")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpulseP99SQLite_ours)->Name("ImpulseP99SQLite/ours")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpulseP99SQLite_ref)->Name("ImpulseP99SQLite/ref")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpulseP99MariaDB_ours)->Name("ImpulseP99MariaDB/ours")->Iterations(1)->Unit(benchmark::kMillisecond);

void Goal(const char* what, double value, double goal, const char* unit)
{
    std::printf("  %-48s %9.3f %s  (goal <= %.2f %s: %s)\n", what, value, unit, goal, unit,
                value <= goal ? "met" : "NOT MET");
}
} // namespace

int main(int argc, char** argv)
{
    sqlRankingStatus::Load();
    luaRowCondition::Install();
    return benchGui::Main(argc, argv, "Passage pane", [] {
        std::printf("Minimum over the rounds (shared machine):\n");
        if (g_impulseOurs.ran && g_impulseRef.ran && g_impulseRef.best > 0)
        {
            Goal("ImpulseToRanking/ours (ms, min)", g_impulseOurs.best, 1e9, "ms");
            Goal("ImpulseToRanking/ref (ms, min)", g_impulseRef.best, 1e9, "ms");
            Goal("ImpulseToRanking: ours / ref (min)", g_impulseOurs.best / g_impulseRef.best, 2, "x");
            Goal("ImpulseToRanking/ours, display after (ms, min)", g_impulseDisplay.best, 1e9, "ms");
        }
        if (g_p99Ours.ran && g_p99Ref.ran && g_p99Ref.p99 > 0)
        {
            Goal("ImpulseP99SQLite/ours p99", g_p99Ours.p99, 20, "ms");
            Goal("ImpulseP99SQLite/ref p99", g_p99Ref.p99, 1e9, "ms");
            Goal("ImpulseP99SQLite: ours / ref (p99)", g_p99Ours.p99 / g_p99Ref.p99, 3, "x");
        }
        if (g_p99MariaDB.ran)
            Goal("ImpulseP99MariaDB/ours p99", g_p99MariaDB.p99, 30, "ms");
        if (g_bibList.ran)
            Goal("LoadBibList (min)", g_bibList.best, 200, "ms");
        if (g_byRace.ran)
            Goal("DuplicateByRace, 500 competitors (min)", g_byRace.best / 1000, 15, "s");
    });
}
