// The run-time engine on a big race (2,000 competitors, 3 intermediates,
// 20,000 stored passages), beside a floor of the same work:
// - BibRecompute/ours: a finish stored and announced ("<passage_insert>")
//   on a SQLite file: the row inserted under the numbering lock, the bib's
//   passages read, its finish and intermediates recomputed, the ranking row
//   and its ranks moved, Resultat_Manche written, "<bib_time>" delivered;
// - BibRecompute/ref: bare sqlite3: the row inserted, the bib's rows
//   selected by Seq, Resultat_Manche updated, the rank moved in a sorted
//   std::vector. Goal: ratio <= 2.
// - RecomputeAll/ours: every bib recomputed on the test MariaDB from one
//   read of the run's passages, every finish time written (the ranking
//   table's times cleared before each round);
// - RecomputeAll/ref: the bare client: the run's passages read in Seq order,
//   each bib's finish time computed and written. Goals: ratio <= 2, <= 5 s.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <sqlite3.h>
#include <wx/filefn.h>

#include "advNotificationServer.h"
#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "chronoNotify.h"
#include "chronoRunEngine.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlMySQL.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace runEngineBench
{
// Must stay a multiple of 200, since FillRace writes whole batches: 2,050 would make bibs up to
// 2,200. BibRecompute also counts on an even number, half of the bibs being odd.
constexpr int kBibs = 2000;
// The race row in FillRace carries the same 3 as a literal in Nb_temps_inter; change both
// together.
constexpr int kInters = 3;
constexpr int32_t kStart = 36'000'000;

// The passages of bib b: its start (and a rejected one), the three
// intermediates, its finish (rejected for the odd bibs, which finish during
// BibRecompute) and four lap rows: ten rows.
int32_t FinishOf(int bib)
{
    // The multiplier shares no factor with 50,000, so every bib has its own time and the finish
    // order is not the bib order: bib 1 gets kStart + 67,919, bib 7 only kStart + 65,433. The base
    // of 60,000 keeps a finish after the last intermediate, which is at most kStart + 45,899.
    return kStart + 60000 + (bib * 7919) % 50000;
}

// Event 1, race 1, run 1 with the field and its passages, written through
// the engine in batches.
bool FillRace(sqlEngine& engine)
{
    if (!engine.Query("Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', "
                      "'FFS', '2025')") ||
        !engine.Query("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
                      "Code_discipline, Sexe, Nombre_de_manche) Values (1, 1, 'ALP', 'FFS', '2025', 'SL', 'T', 1)") ||
        !engine.Query("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                      "Nb_temps_inter) Values (1, 1, 1, 3)"))
        return false;
    // Runs on across the batches, so bib b holds Seq 10(b - 1) + 1 to 10b and the last row is
    // 20,000.
    int seq = 0;
    for (int first = 1; first <= kBibs; first += 200)
    {
        wxString competitors = "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, "
                               "Sexe, Categ) Values ";
        wxString runs = "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Rang) Values ";
        wxString passages = "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, "
                            "State) Values ";
        // The passages need a flag of their own: each bib adds ten rows, so the per-bib separator
        // would leave out the commas between them.
        bool firstPassage = true;
        for (int bib = first; bib < first + 200; ++bib)
        {
            const char* separator = bib == first ? "" : ", ";
            competitors += wxString::Format("%s(1, 'C%d', 1, %d, 'N%d', '%s', 'U%d')", separator, bib, bib, bib,
                                            bib % 2 ? "F" : "M", 10 + bib % 8);
            runs += wxString::Format("%s(1, 1, 'C%d', %d)", separator, bib, bib);
            // The state comes as SQL text, quotes included, so that the same format can write 'X'
            // or a bare Null.
            const auto row = [&](int id, const wxString& dossard, int32_t time, const char* state) {
                passages += wxString::Format("%s(1, 1, %d, %d, '%s', %d, %s)", firstPassage ? "" : ", ", ++seq, id,
                                             dossard, time, state);
                firstPassage = false;
            };
            const wxString b = wxString::Format("%d", bib);
            // The rejected start comes first both in Seq and in time, so a reader that forgot to
            // test State would take it and find 1,000 too much.
            row(0, b, kStart - 1000, "'X'");
            row(0, b, kStart, "Null");
            for (int inter = 1; inter <= kInters; ++inter)
                row(inter, b, kStart + inter * 15000 + bib % 900, "Null");
            // Odd bibs finish during the benchmark.
            row(-1, b, FinishOf(bib), bib % 2 ? "'X'" : "Null");
            // The letter makes another Dossard text ('12A' to '12D' for bib 12), so a search for
            // '12' does not return these rows, while a read of the whole run still has to go
            // through them.
            for (int lap = 0; lap < 4; ++lap)
                row(2, b + wxString(wxUniChar('A' + lap)), kStart + 5000 * (lap + 1), "Null");
        }
        if (!engine.Query(competitors) || !engine.Query(runs) || !engine.Query(passages))
            return false;
    }
    return true;
}

// ================================================================ BibRecompute (SQLite)

class RaceFile
{
public:
    static RaceFile* Get() { return benchFixture::Once<RaceFile>(); }
    // The engine is set only after the fill is committed, so a ready file holds the whole race.
    bool IsReady() const { return engine != nullptr; }

    RaceFile()
    {
        sqlRankingStatus::Load();
        myBase::SetDataFolder(wxGetCwd());
        // The process number keeps two benchmarks running at once on separate files.
        path = "/tmp/rt_bench_runengine_" + std::to_string(getpid()) + ".db";
        if (!myBase::CreateDatabaseFile(wxString::FromUTF8(path)))
            return;
        auto made = std::make_unique<sqlSQLite>("Base SQLite-" + path, false);
        // One transaction holds the whole fill; without it SQLite would commit each Insert on its
        // own. On a failure the local engine goes away on return and the member stays null.
        if (!made->Connect(wxString(), wxString::FromUTF8(path), wxString(), wxString(), 0, wxString()) ||
            !made->Begin() || !FillRace(*made) || !made->Commit(true))
            return;
        engine = std::move(made);
    }
    ~RaceFile()
    {
        // The engine goes before the files it works on are removed.
        engine.reset();
        // SQLite keeps "-wal" and "-shm" files beside a database in WAL mode and may have removed
        // them itself, hence the test before each removal.
        for (const char* end : {"", "-wal", "-shm"})
            if (wxFileExists(wxString::FromUTF8(path + end)))
                wxRemoveFile(wxString::FromUTF8(path + end));
    }

    std::unique_ptr<sqlSQLite> engine;
    // BibRecompute_ref opens the same file through this path with its own connection, so both
    // sides work on one table, rows added by the other included.
    std::string path;
};

void BibRecompute_ours(benchmark::State& state)
{
    RaceFile* file = RaceFile::Get();
    if (!file || !file->engine)
    {
        state.SkipWithError("no competition database");
        return;
    }
    myBase base(file->engine.get());
    advNotificationServer bus(nullptr);
    int delivered = 0;
    bus.BindNotifyHandler(chronoNotify::BIB_TIME, &delivered, nullptr,
                          [&delivered](const wxString&, luaTable*, luaTable*) {
        ++delivered;
        return true;
    });
    chronoRunEngine engine(&bus, nullptr, chronoRunEngine::MODE_STD);
    if (!engine.LoadRun(&base, 1, 1, 1))
    {
        state.SkipWithError("no run");
        return;
    }
    // Brings every bib up to date before the clock starts, so that a round pays for one bib only.
    engine.RecomputeAllBibs();
    // Forgets what the full recomputation may have announced; the counter then holds the measured
    // rounds only.
    delivered = 0;
    // A scratch table with the columns of a passage, emptied and given a single row that every
    // round fills again.
    std::unique_ptr<sqlTable> pane(base.GetTableChronoPassage(1, 1, -1, false));
    pane->RemoveAllRows();
    const int row = pane->AddRow();
    // Every finish of a bib that has none yet, across the benchmark's runs.
    static int i = 0;
    for (auto _ : state)
    {
        // Walks the odd bibs, whose stored finish is rejected: i = 0 gives bib 1, i = 1 bib 3, i =
        // 999 bib 1999, and i = 1,000 comes back to bib 1.
        const int bib = 1 + 2 * (i % (kBibs / 2));
        const int32_t time = FinishOf(bib);
        // Nothing of the previous bib may stay in the reused row; State in particular remains
        // null, as for an accepted passage.
        for (int c = 0; c < pane->GetNbColumns(); ++c)
            pane->SetCellNull(c, row);
        pane->SetCellIntByName("Id", row, -1);
        pane->SetCellByName("Dossard", row, wxString::Format("%d", bib));
        pane->SetCellIntByName("Heure", row, time);
        chronoPassageRow announce;
        announce.passage = -1;
        // The row has to be stored first: the announcement carries the Seq given here, and the
        // recomputation reads the passages back from the base.
        announce.seq = engine.StorePassage(pane.get(), row);
        announce.bib = wxString::Format("%d", bib);
        announce.time = time;
        luaTable record;
        announce.Write(record);
        // Called directly instead of sending the notification, so the round ends when the engine's
        // handler returns.
        engine.OnPassageInsert(&record);
        ++i;
    }
    state.counters["bib_time"] = delivered;
}

// The bare floor: the same statements by hand and a sorted vector of times.
void BibRecompute_ref(benchmark::State& state)
{
    RaceFile* file = RaceFile::Get();
    if (!file || !file->engine)
    {
        state.SkipWithError("no competition database");
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(file->path.c_str(), &db) != SQLITE_OK)
    {
        state.SkipWithError("no database");
        return;
    }
    // In WAL mode, NORMAL lets a commit return without a disk sync. The synchronous setting
    // belongs to this connection, so it has to be set here.
    sqlite3_exec(db, "Pragma journal_mode = WAL; Pragma synchronous = NORMAL", nullptr, nullptr, nullptr);
    std::vector<int32_t> ranks;
    // The odd bibs are in from the start as well, so the vector keeps 2,000 times and the cost of
    // a move does not grow with the rounds.
    for (int bib = 1; bib <= kBibs; ++bib)
        ranks.push_back(FinishOf(bib) - kStart);
    std::sort(ranks.begin(), ranks.end());
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    // Max over no rows is null, which Coalesce turns to 0, so an empty run would start at Seq 1;
    // the filled one goes on at 20,001 or later.
    sqlite3_prepare_v2(db,
                       "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure) Values "
                       "(1, 1, (Select Coalesce(Max(Seq), 0) + 1 From Resultat_Chrono Where Code_evenement = 1 And "
                       "Code_manche = 1), -1, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db,
                       "Select Id, Heure, State From Resultat_Chrono Where Code_evenement = 1 And Code_manche = 1 "
                       "And Dossard = ? Order By Seq",
                       -1, &select, nullptr);
    sqlite3_prepare_v2(db,
                       "Update Resultat_Manche Set Tps_chrono = ? Where Code_evenement = 1 And Code_manche = 1 And "
                       "Code_coureur = ?",
                       -1, &update, nullptr);
    // Starts again at bib 1 on each call, so a bib can collect several finishes; the loop over the
    // selected rows keeps the first.
    int i = 0;
    for (auto _ : state)
    {
        const int bib = 1 + 2 * (i % (kBibs / 2));
        const std::string text = std::to_string(bib);
        const int32_t time = FinishOf(bib);
        // Takes the write lock before Max(Seq) is read, so no other connection can insert the same
        // number in between.
        sqlite3_exec(db, "Begin Immediate", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, time);
        sqlite3_step(insert);
        // The statement must be reset before it can be bound and run again in the next round.
        sqlite3_reset(insert);
        sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr);
        sqlite3_bind_text(select, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        int32_t start = -1;
        int32_t finish = -1;
        while (sqlite3_step(select) == SQLITE_ROW)
        {
            // Any State rejects the passage. For an odd bib this skips the early start and the
            // finish of the fill, leaving the finish inserted by the benchmark.
            if (sqlite3_column_type(select, 2) != SQLITE_NULL)
                continue;
            const int id = sqlite3_column_int(select, 0);
            if (id == 0 && start < 0)
                start = sqlite3_column_int(select, 1);
            else if (id == -1 && finish < 0)
                finish = sqlite3_column_int(select, 1);
        }
        sqlite3_reset(select);
        // Cuts the time down to a multiple of ten: bib 1 has 67,919 and gets 67,910. Without a
        // finish after the start the result is -1.
        const int32_t elapsed = finish > start ? (finish - start) / 10 * 10 : -1;
        const std::string code = "C" + text;
        sqlite3_bind_int(update, 1, elapsed);
        sqlite3_bind_text(update, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(update);
        sqlite3_reset(update);
        // The rank moves: out at the old place, in at the new one.
        const int32_t old = FinishOf(bib) - kStart;
        const auto at = std::lower_bound(ranks.begin(), ranks.end(), old);
        // Erasing end() would be undefined, hence the test. The same time is put back below, so
        // each round finds the vector as the last one did.
        if (at != ranks.end())
            ranks.erase(at);
        ranks.insert(std::lower_bound(ranks.begin(), ranks.end(), old), old);
        benchmark::DoNotOptimize(ranks.data());
        ++i;
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// ================================================================ RecomputeAll (MariaDB)

class RaceServer
{
public:
    static RaceServer* Get() { return benchFixture::Once<RaceServer>(); }
    bool IsReady() const { return ready; }

    RaceServer() : database("runengine", wxString(), false)
    {
        sqlRankingStatus::Load();
        myBase::SetDataFolder(wxGetCwd());
        if (!database.LoadCompetition() || !FillRace(*database.engine))
            return;
        // Reached only when the schema and the whole fill succeeded. Nothing adds finishes here,
        // so the odd bibs keep only their rejected one.
        ready = true;
    }

    benchMySQLDatabase<sqlMySQL> database;
    bool ready = false;
};

void RecomputeAll_ours(benchmark::State& state)
{
    RaceServer* server = benchFixture::OnceOrSkip<RaceServer>(state);
    if (!server)
        return;
    myBase base(server->database.engine.get());
    advNotificationServer bus(nullptr);
    chronoRunEngine engine(&bus, nullptr, chronoRunEngine::MODE_STD);
    if (!engine.LoadRun(&base, 1, 1, 1))
    {
        state.SkipWithError("no run");
        return;
    }
    sqlTable* table = engine.GetTableRanking();
    const int chrono = table->GetIndexColumn("Tps_chrono1");
    // The first recomputation makes the result rows; the rounds measured
    // update them, as the floor does.
    engine.RecomputeAllBibs();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A finish is at least 60,000 after its start, so 1 never equals a computed time and the
        // next recomputation finds each finished bib changed.
        for (int r = 0; r < table->GetNbRows(); ++r)
            table->SetCellInt(chrono, r, 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine.RecomputeAllBibs());
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    // No iterations means no mean; the test avoids a division by zero.
    const double mean = state.iterations() ? total.count() / static_cast<double>(state.iterations()) : 0.0;
    std::printf("RecomputeAll/ours: %.2f s per recomputation (goal <= 5 s: %s)\n", mean,
                mean <= 5.0 ? "met" : "NOT MET");
}

void RecomputeAll_ref(benchmark::State& state)
{
    RaceServer* server = benchFixture::OnceOrSkip<RaceServer>(state);
    if (!server)
        return;
    MYSQL* bare = server->database.bare;
    for (auto _ : state)
    {
        if (mysql_query(bare, "Select Dossard, Id, Heure, State From Resultat_Chrono Where Code_evenement = 1 And "
                              "Code_manche = 1 Order By Seq") != 0)
        {
            state.SkipWithError("select failed");
            return;
        }
        // Copies the whole result to the client, which leaves the connection free for the updates
        // below.
        MYSQL_RES* result = mysql_store_result(bare);
        std::map<std::string, std::pair<int32_t, int32_t>> times;
        while (MYSQL_ROW row = mysql_fetch_row(result))
        {
            // The client gives SQL Null as a null pointer: a State that is set means rejected, and
            // a passage without a bib belongs to nobody.
            if (row[3] || !row[0])
                continue;
            // Makes the pair (-1, -1) at the bib's first passage and finds it again later; -1
            // means not seen yet, so in Seq order the first start and the first finish win.
            auto& t = times.try_emplace(row[0], -1, -1).first->second;
            const int id = std::atoi(row[1]);
            const int32_t heure = row[2] ? std::atoi(row[2]) : -1;
            if (id == 0 && t.first < 0)
                t.first = heure;
            else if (id == -1 && t.second < 0)
                t.second = heure;
        }
        mysql_free_result(result);
        for (int bib = 1; bib <= kBibs; ++bib)
        {
            // A bib without passages gets a new (0, 0) pair here, which gives -1 below because the
            // finish is not greater than the start.
            const auto& t = times[std::to_string(bib)];
            // Bib 2 runs from kStart to kStart + 75,838 and gets 75,830; the odd bibs have no
            // accepted finish and get -1.
            const int32_t elapsed = t.second > t.first && t.first >= 0 ? (t.second - t.first) / 10 * 10 : -1;
            const std::string sql = "Update Resultat_Manche Set Tps_chrono = " + std::to_string(elapsed) +
                                    " Where Code_evenement = 1 And Code_manche = 1 And Code_coureur = 'C" +
                                    std::to_string(bib) + "'";
            mysql_query(bare, sql.c_str());
        }
    }
}

// Set during static initialisation, before the benchmarks run; the comma expression only serves to
// make the calls there. The names must match the part before the slash in the registrations below.
const bool g_goals = (benchRatio::SetGoal("BibRecompute", 2.0), benchRatio::SetGoal("RecomputeAll", 2.0), true);
} // namespace runEngineBench

BENCHMARK(runEngineBench::BibRecompute_ours)->Name("BibRecompute/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(runEngineBench::BibRecompute_ref)->Name("BibRecompute/ref")->Unit(benchmark::kMillisecond);
// Three fixed rounds on both sides, as each one rewrites the whole run; BibRecompute leaves the
// number of rounds to the library.
BENCHMARK(runEngineBench::RecomputeAll_ours)->Name("RecomputeAll/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(runEngineBench::RecomputeAll_ref)->Name("RecomputeAll/ref")->Unit(benchmark::kMillisecond)->Iterations(3);
