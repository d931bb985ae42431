// The timing window's order panes on a run of 2,000 competitors (SQLite),
// each beside a floor:
// - RankingPaneFinish/ours: one finish "<bib_time>" into a "Classement" pane
//   (the raw and run times with their ranks through the timing window's run,
//   the differences, the re-sort, the visible rows painted);
//   RankingPaneFinish/ref: a bare wxGrid over a std::vector re-sorted with
//   the same comparator (run time, then bib), its visible rows painted.
//   Goals: ratio <= 2, <= 50 ms.
// - FinishPane: one finish "<bib_time>" into the finish-order pane of the
//   2,000 arrivals (record cells, re-sort, hot row, painted). Goal: <= 20 ms.
// - InRaceTick/ours: one tick of the in-race grid with 300 competitors on
//   course (running times, their cells repainted, the on-course record
//   made and printed as JSON); InRaceTick/ref: the running times into a
//   vector, the same cells repainted on a bare wxGrid, a cJSON array printed.
//   Goals: ratio <= 2, <= 5 ms. The relay and flow sockets are left out of
//   both sides (no peers here).
// Needs a display (Xvfb).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>

#include <wx/frame.h>
#include <wx/grid.h>

#include "advContext.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "benchDatabaseFile.h"
#include "benchGui.h"
#include "chronoAuiFrame.h"
#include "chronoClock.h"
#include "chronoNotify.h"
#include "chronoOrderPaneRules.h"
#include "chronoPanelOrder.h"
#include "chronoPanelRanking.h"
#include "chronoRunWindow.h"
#include "chronoTestClock.h"
#include "chronoTestTicker.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace orderPanesBench
{
// Times here are milliseconds: kT10 is 10:00:00 of the day, and a run time of 60000 is one minute.
// The reference benchmarks take the same counts, run times and window size, so a change here moves
// both sides of each ratio.
constexpr int kBibs = 2000;
constexpr int kOnCourse = 300;
constexpr int32_t kT10 = 36'000'000;
const wxSize kWindow(900, 800);

// Builds the race as SQL, parents first: event, race, run, then two rows for each bib, joined by
// the competitor code 'C' + bib. That makes 3 + 2 x 2,000 = 4,003 statements.
std::vector<std::string> Statements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 1)",
        "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) Values "
        "(1, 1, 1, 1)"};
    for (int bib = 1; bib <= kBibs; ++bib)
    {
        const std::string b = std::to_string(bib);
        sql.push_back("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, "
                      "Categ) Values (1, 'C" + b + "', 1, " + b + ", 'NOM" + b + "', 'Prenom', '" +
                      (bib % 2 ? "F" : "M") + "', 'U16')");
        // Run times rise by 7 ms a bib, so there are no ties and the ranking starts in bib order:
        // bib 1 has 60007, bib 1000 has 67000, bib 2000 has 74000. RankingPaneFinish_ref builds
        // its rows with the same formula; keep the two in step.
        sql.push_back("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Tps) "
                      "Values (1, 1, 'C" + b + "', " + std::to_string(60000 + bib * 7) + ", " +
                      std::to_string(60000 + bib * 7) + ")");
    }
    return sql;
}

// Parent of the bare grids of the two reference benchmarks. Each destroys its own grid, and main
// destroys the frame after the report.
wxFrame* Parent() { return benchGui::Frame(kWindow); }

// A timing frame with the timing window's run and answers on its bus, its
// result hooks going to the run as the timing window's do.
class BenchFrame : public chronoAuiFrame
{
public:
    // The base frame is built before the window member, so its bus exists when the window takes
    // it. The base and the codes are set before LoadRun, which takes no arguments of its own, and
    // the handlers are bound last, so that a notification finds the run loaded.
    explicit BenchFrame(myBase& base)
        : chronoAuiFrame(advContext().SetLabel("bench").SetSize(kWindow), MODE_STD),
          window(GetNotificationServer(), nullptr, nullptr, MODE_STD)
    {
        window.SetBase(&base);
        window.SetCodes(1, 1);
        window.LoadRun();
        window.BindNotifications(*GetNotificationServer(), this, nullptr);
        Show();
    }
    myBase* GetBase() const override { return window.GetBase(); }
    // Passes the call on to the run, so a pane that asks its frame for a finish time gets the
    // run's own answer.
    bool SetRankingFinishTime(sqlTable* table, int row, luaTable& record, const sqlTable* medals,
                              const wxString& discipline) override
    {
        return window.SetRankingFinishTime(table, row, record, medals, discipline);
    }
    chronoRunWindow window;
};

// One database shared by the benchmarks that measure our panes: it is built at the first Get,
// outside their timed loops, and kept until the program ends. The reference benchmarks never call
// Get, so they run without it.
class Race : public benchDatabase
{
public:
    static Race& Get()
    {
        static Race race;
        return race;
    }
    Race() : benchDatabase("orderpanes", Statements())
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
    }
};

// The raw and the run time are set to the same value, and the bib goes in as text while the times
// go in as integers.
luaTable FinishRecord(int bib, int32_t time)
{
    luaTable record;
    record.SetInt("passage", chronoNotify::PASSAGE_FINISH).SetString("bib", advString::FromInt(bib));
    record.SetInt("time_chrono", time).SetInt("time", time).SetInt("code_manche", 1).SetInt("nb_manche", 1);
    record.SetString("code_activite", "ALP");
    return record;
}

void RankingPaneFinish_ours(benchmark::State& state)
{
    Race* ready = benchReady(state, &Race::Get());
    if (!ready)
        return;
    Race& race = *ready;
    myBase base(race.engine.get());
    auto* frame = new BenchFrame(base);
    auto* pane = new chronoPanelRanking(advContext().SetParent(frame).SetLabel("Classement").SetSize(kWindow),
                                        wxString(), true, false, true);
    pane->SetSize(kWindow);
    // The parity of i picks the time. Even passes give 50000, below the best loaded time of 60007,
    // so bib 1000 goes to rank 1; odd passes give back its loaded 67000 and rank 1000. Each pass
    // therefore moves the row past 999 others, and the re-sort never meets an unchanged order.
    int i = 0;
    for (auto _ : state)
    {
        // A competitor from the middle moves to the top and back.
        luaTable record = FinishRecord(1000, i++ % 2 ? 60000 + 1000 * 7 : 50000);
        frame->GetNotificationServer()->SendNotify(chronoNotify::BIB_TIME, &record, nullptr, false, 0, false);
        // Update paints the invalidated cells at once. Without it the painting would wait for the
        // event loop, which does not run here, and would drop out of the measure.
        pane->GetGrid()->Update();
    }
    state.counters["rows"] = pane->GetTable() ? pane->GetTable()->GetNbRows() : 0;
    frame->Destroy();
}

struct RefRow
{
    int bib;
    int32_t time;
    int rank;
};

void RankingPaneFinish_ref(benchmark::State& state)
{
    std::vector<RefRow> rows;
    for (int bib = 1; bib <= kBibs; ++bib)
        rows.push_back({bib, 60000 + bib * 7, bib});
    auto* grid = new wxGrid(Parent(), wxID_ANY, wxDefaultPosition, kWindow);
    grid->CreateGrid(kBibs, 4);
    // Writes the text of at most 40 rows from the first one, clamped to the table's end. The grid
    // is never scrolled, so these are rows 0 to 39. The batch holds back repainting until the
    // cells are all set.
    const auto fill = [&] {
        grid->BeginBatch();
        // YToRow gives -1 when no row lies at that position; the clamp keeps the index valid.
        const int first = std::max(0, grid->YToRow(0));
        for (int r = first; r < std::min(kBibs, first + 40); ++r)
        {
            grid->SetCellValue(r, 0, wxString::Format("%d", rows[r].bib));
            grid->SetCellValue(r, 1, wxString::Format("%d", rows[r].time));
            grid->SetCellValue(r, 2, wxString::Format("%d", rows[r].rank));
        }
        grid->EndBatch();
    };
    int i = 0;
    for (auto _ : state)
    {
        const int32_t time = i++ % 2 ? 60000 + 1000 * 7 : 50000;
        // The row is searched by bib because its index changes: after the sort it is at 0 on even
        // passes and at 999 on odd ones.
        for (RefRow& row : rows)
            if (row.bib == 1000)
                row.time = time;
        // The bib breaks ties, which makes the order total, so the result does not depend on
        // std::sort being unstable.
        std::sort(rows.begin(), rows.end(),
                  [](const RefRow& a, const RefRow& b) { return a.time != b.time ? a.time < b.time : a.bib < b.bib; });
        // Ranks come from the position after the sort, so they must be rewritten for the whole
        // vector before fill reads them.
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r].rank = static_cast<int>(r) + 1;
        fill();
        grid->ForceRefresh();
        grid->Update();
    }
    grid->Destroy();
}

void FinishPane(benchmark::State& state)
{
    Race* ready = benchReady(state, &Race::Get());
    if (!ready)
        return;
    Race& race = *ready;
    myBase base(race.engine.get());
    auto* frame = new BenchFrame(base);
    sqlTable* ranking = frame->window.GetRankingTable();
    // Gives each row a start and an arrival one second after the row before, with a minute between
    // the two: row 5 starts at 36,005,000 and arrives at 36,065,000. This is done before the pane
    // is made, so it is built on a run that already has its arrivals.
    for (int r = 0; r < ranking->GetNbRows(); ++r)
    {
        ranking->SetCellIntByName("Heure_depart_reelle", r, kT10 + r * 1000);
        ranking->SetCellIntByName("Heure_arrivee_reelle", r, kT10 + 60000 + r * 1000);
    }
    auto* pane = new chronoPanelFinish(advContext().SetParent(frame).SetLabel("Ordre").SetSize(kWindow));
    pane->SetSize(kWindow);
    int i = 0;
    for (auto _ : state)
    {
        // The bib steps through 1 to 2,000 and then wraps: i = 1999 gives bib 2000, i = 2000 gives
        // bib 1 again. Successive passes thus touch different rows.
        luaTable record = FinishRecord(1 + i++ % kBibs, 61000);
        frame->GetNotificationServer()->SendNotify(chronoNotify::BIB_TIME, &record, nullptr, false, 0, false);
        pane->GetGrid()->Update();
    }
    state.counters["rows"] = pane->GetTable() ? pane->GetTable()->GetNbRows() : 0;
    frame->Destroy();
}

void InRaceTick_ours(benchmark::State& state)
{
    Race* ready = benchReady(state, &Race::Get());
    if (!ready)
        return;
    Race& race = *ready;
    // The ticker and the clock are set up before the frame and the pane, so both are built with
    // them in place. The loop below calls Tick itself.
    chronoTestTicker ticker;
    chronoTestClock clock(kT10 + 600000);
    myBase base(race.engine.get());
    auto* frame = new BenchFrame(base);
    sqlTable* ranking = frame->window.GetRankingTable();
    // Only the first 300 rows get a start, from 10:00:00 to 10:04:59. The clock begins at
    // 10:10:00, so the running times are positive, from about 301 to 600 seconds.
    for (int r = 0; r < kOnCourse; ++r)
        ranking->SetCellIntByName("Heure_depart_reelle", r, kT10 + r * 1000);
    auto* pane = new chronoPanelInRace(advContext().SetParent(frame).SetLabel("En Course").SetSize(kWindow));
    pane->SetSize(kWindow);
    std::string json;
    int32_t now = kT10 + 600000;
    for (auto _ : state)
    {
        // The clock moves 100 ms before each Tick, so each running time shown in tenths changes
        // and its cell has to be repainted. The same value of now then goes into the record.
        clock.Set(now += 100);
        pane->GetInRaceGrid()->Tick();
        luaTable record;
        // GetOnCourse returns a const table and WriteOnCourse takes a non-const pointer, hence the
        // cast.
        chronoOrderPaneRules::WriteOnCourse(record, now, const_cast<sqlTable*>(&pane->GetInRaceGrid()->GetOnCourse()));
        record.ToJSONBytes(json, false);
        pane->GetGrid()->Update();
        benchmark::DoNotOptimize(json);
    }
    state.counters["on_course"] = pane->GetInRaceGrid()->GetOnCourse().GetNbRows();
    frame->Destroy();
}

void InRaceTick_ref(benchmark::State& state)
{
    std::vector<int32_t> starts;
    for (int r = 0; r < kOnCourse; ++r)
        starts.push_back(kT10 + r * 1000);
    std::vector<int32_t> running(starts.size());
    auto* grid = new wxGrid(Parent(), wxID_ANY, wxDefaultPosition, kWindow);
    grid->CreateGrid(kOnCourse, 3);
    int32_t now = kT10 + 600000;
    for (auto _ : state)
    {
        now += 100;
        cJSON* table = cJSON_CreateArray();
        for (size_t r = 0; r < starts.size(); ++r)
        {
            // Cuts the running time down to a tenth of a second. On the first pass now is
            // 36,600,100, so row 1, started at 36,001,000, gives 599,100.
            int32_t d = now - starts[r];
            d -= d % 100;
            running[r] = d;
            grid->SetCellValue(static_cast<int>(r), 2, wxString::Format("%d", d));
            cJSON* row = cJSON_CreateObject();
            cJSON_AddStringToObject(row, "bib", std::to_string(r + 1).c_str());
            cJSON_AddNumberToObject(row, "time", d);
            cJSON_AddItemToArray(table, row);
        }
        cJSON* record = cJSON_CreateObject();
        cJSON_AddStringToObject(record, "key", "<on_course>");
        cJSON_AddNumberToObject(record, "clock", now - now % 100);
        // The record takes ownership of the table, as the table did of its rows, so the single
        // cJSON_Delete below frees the whole tree. The printed text is a separate allocation with
        // its own cJSON_free.
        cJSON_AddItemToObject(record, "table", table);
        char* text = cJSON_PrintUnformatted(record);
        benchmark::DoNotOptimize(text);
        cJSON_free(text);
        cJSON_Delete(record);
        grid->Update();
    }
    grid->Destroy();
}

// The names set here are the keys main passes to Ms; rename them in both places.
BENCHMARK(RankingPaneFinish_ref)->Name("RankingPaneFinish/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(RankingPaneFinish_ours)->Name("RankingPaneFinish/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FinishPane)->Name("FinishPane")->Unit(benchmark::kMillisecond);
BENCHMARK(InRaceTick_ref)->Name("InRaceTick/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(InRaceTick_ours)->Name("InRaceTick/ours")->Unit(benchmark::kMillisecond);
} // namespace orderPanesBench

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Order panes", [] {
        Line("RankingPaneFinish: ours / bare wxGrid", Ms("RankingPaneFinish/ours"), Ms("RankingPaneFinish/ref"), 2);
        // The absolute goals use the same ratio form: the time is divided by its limit and
        // compared with 1, so 25 ms against 50 ms gives 0.5.
        Line("RankingPaneFinish: ours in ms / 50 ms", Ms("RankingPaneFinish/ours"), 50, 1);
        Line("FinishPane: in ms / 20 ms", Ms("FinishPane"), 20, 1);
        Line("InRaceTick: ours / bare", Ms("InRaceTick/ours"), Ms("InRaceTick/ref"), 2);
        Line("InRaceTick: ours in ms / 5 ms", Ms("InRaceTick/ours"), 5, 1);
        orderPanesBench::Parent()->Destroy();
    });
}
