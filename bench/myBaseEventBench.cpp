// The two paths a race leans on in the competition database, each beside a
// bare floor of the same work:
// - loading an event of 2,000 competitors, 2 runs of 4 intermediates and
//   20,000 timing records of the run on SQLite (LoadEvenementData), beside
//   bare sqlite3_step loops reading the same rows into std::vector rows;
// - duplicating that event with its results (CopyEvenement) beside the same
//   Insert ... Select statements run bare in one transaction, and deleting
//   the copy again (DeleteEvenement), whose time is shown beside its goal;
// - the latency from an impulse to its stored row (InsertResultatChrono)
//   with 3 stations writing into one run at once, on the test MariaDB (3
//   connections) and on SQLite (3 processes), beside a bare INSERT + COMMIT
//   of the same rows with the same number of writers;
// - the ranking table of that event (CreateTableRanking) beside a bare loop
//   joining the same loaded rows into structs through a hash map and
//   ranking them with std::sort; and the lap columns of 10 laps of every
//   competitor (AddColumnsLap), whose time is shown beside its goal.
// Runs in resources/ (scripts/run-bench); the MariaDB pair skips without
// RT_MYSQL_*.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <sqlite3.h>
#include <wx/filefn.h>

#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "sqlMySQL.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
// Ten timing records per competitor make up kPassages, so raising one of the two without the other
// gives bibs without a competitor or competitors without records.
constexpr int kCompetitors = 2000;
constexpr int kRuns = 2;
// The statements of EventFile write the 2 runs and 4 intermediate points as plain digits, so they
// must be changed together with kRuns and kInters.
constexpr int kInters = 4;
constexpr int kPassages = 20000;
constexpr int kWriters = 3;
// Also the length of each writer's slice in the shared latencies: writer 2 owns the places 400 to
// 599.
constexpr int kImpulses = 200; // per writer

// Runs at program start for the sake of the SetGoal calls. Only these three pairs get a ratio; the
// others report goals in milliseconds as counters.
[[maybe_unused]] const bool kGoals =
    (benchRatio::SetGoal("LoadEvent", 1.5), benchRatio::SetGoal("EventCopy", 1.5),
     benchRatio::SetGoal("RankingTable2000", 3.0), true);

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The 95th and 50th percentiles of latencies in milliseconds.
std::pair<double, double> Percentiles(std::vector<double> values)
{
    if (values.empty())
        return {0, 0};
    // The values came in as a copy, so sorting does not disturb the caller's order by writer.
    std::sort(values.begin(), values.end());
    // The place is q times the count, cut to a whole number and held within the vector: of 600
    // sorted latencies the 95th percentile is at index 570 and the median at 300.
    const auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))]; };
    return {at(0.95), at(0.50)};
}

// Runs `body(writer)` in each of `count` processes that start together;
// each fills its own slice of `kImpulses` latencies in a shared area.
// True when every process ended with 0.
bool RunWriterProcesses(int count, double* shared, const std::function<int(int, double*)>& body)
{
    // The pipe is a starting gate and carries no data. Each child blocks in read until the last
    // write end is closed, which gives end of file to all the children at once.
    int gate[2];
    if (pipe(gate) != 0)
        return false;
    std::vector<pid_t> children;
    for (int w = 0; w < count; ++w)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            // The child inherits the write end too. If it kept it open, its own read would never
            // see the end of file.
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0)
            {
            }
            // _exit skips the destructors of static objects. With a plain exit each child could
            // run ~EventFile and delete the database that the parent and the other children still
            // use.
            _exit(body(w, shared + w * kImpulses));
        }
        // A failed fork adds -1 here, which the pid > 0 test below turns into a failure.
        children.push_back(pid);
    }
    close(gate[0]);
    // Closing the parent's write end opens the gate, so it must come after the last fork.
    close(gate[1]);
    bool ok = true;
    for (const pid_t pid : children)
    {
        int status = 0;
        // A child counts as good only if it was forked, waited for, ended by itself and returned
        // 0.
        ok = ok && pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

// ---------------------------------------------------------------- the event

// A competition database file holding event 1 (one alpine race, its runs
// and results), written once through the bare interface.
class EventFile
{
public:
    static EventFile* Get() { return benchFixture::Once<EventFile>(); }
    bool IsReady() const { return m_ready; }

    // The program creates the schema, but the rows go in through plain SQLite calls, so the engine
    // under test has no part in preparing the data that both sides read.
    EventFile()
    {
        myBase::SetDataFolder(wxGetCwd());
        path = std::string("/tmp/rt_bench_event_") + std::to_string(getpid()) + ".db";
        if (!myBase::CreateDatabaseFile(wxString::FromUTF8(path)))
            return;
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            return;
        // This Begin is closed by the Commit at the end of the constructor. One transaction around
        // some 42,000 rows spares a commit for each.
        std::string sql =
            "Begin;"
            "Insert Into Evenement (Code, Nom, Code_activite) Values (1, 'Course de vitesse', 'ALP');"
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
            "Code_discipline, Code_grille_categorie, Nombre_de_manche) Values (1, 1, 'ALP', 'KVB', '2022', 'GS', "
            "'GR', 2);"
            "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) "
            "Values ('ALP', 'KVB', '2022', 'GS', 'Geant');"
            "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Ordre) "
            "Values ('ALP', 'KVB', '2022', 'GR', 'U16', 1), ('ALP', 'KVB', '2022', 'GR', 'SEN', 2);";
        for (int run = 1; run <= kRuns; ++run)
            sql += "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Nb_temps_inter) "
                   "Values (1, 1, " + std::to_string(run) + ", 4);";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        // Prepares a statement once and runs it count times. A statement must be reset before it
        // can be bound again; old values stay bound after a reset, so each bind function sets
        // every parameter.
        const auto each = [db](const char* insert, int count, const std::function<void(sqlite3_stmt*, int)>& bind) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, insert, -1, &statement, nullptr);
            for (int i = 0; i < count; ++i)
            {
                bind(statement, i);
                sqlite3_step(statement);
                sqlite3_reset(statement);
            }
            sqlite3_finalize(statement);
        };
        const auto code = [](int i) { return "KVB" + std::to_string(100000 + i); };
        each("Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Club, Categ, Tps) "
             "Values (1, ?, ?, ?, 'Prenom', 'M', 2008, ?, 'U16', ?)",
             kCompetitors, [&](sqlite3_stmt* s, int i) {
                 // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text at once,
                 // which is needed because the temporary string is gone before the statement is
                 // stepped.
                 sqlite3_bind_text(s, 1, code(i).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int(s, 2, i + 1);
                 sqlite3_bind_text(s, 3, ("COUREUR" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_text(s, 4, ("Club des neiges " + std::to_string(i % 40)).c_str(), -1,
                                   SQLITE_TRANSIENT);
                 sqlite3_bind_int(s, 5, 120000 + i * 37);
             });
        each("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Clt) "
             "Values (1, ?, ?, ?, ?)",
             kCompetitors * kRuns, [&](sqlite3_stmt* s, int i) {
                 // One counter is split into run and competitor: i = 5 gives run 2 of competitor 2
                 // (KVB100002), time 60085 and rank 3.
                 sqlite3_bind_int(s, 1, 1 + i % kRuns);
                 sqlite3_bind_text(s, 2, code(i / kRuns).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int(s, 3, 60000 + i * 17);
                 sqlite3_bind_int(s, 4, 1 + i / kRuns);
             });
        each("Insert Into Resultat_Inter (Code_evenement, Code_manche, Code_inter, Code_coureur, Tps_chrono) "
             "Values (1, ?, ?, ?, ?)",
             kCompetitors * kRuns * kInters, [&](sqlite3_stmt* s, int i) {
                 // The point changes fastest, then the run, then the competitor: i = 13 gives
                 // point 2 of run 2 for competitor 1, with time 30013.
                 sqlite3_bind_int(s, 1, 1 + (i / kInters) % kRuns);
                 sqlite3_bind_int(s, 2, 1 + i % kInters);
                 sqlite3_bind_text(s, 3, code(i / (kInters * kRuns)).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int(s, 4, 15000 * (1 + i % kInters) + i);
             });
        each("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, Origine, Device) "
             "Values (1, 1, ?, ?, ?, ?, 'D', 'cellule')",
             kPassages, [&](sqlite3_stmt* s, int i) {
                 // The records all belong to run 1, ten in a row for each bib: i = 25 gives Seq
                 // 26, Id 0, bib 3 and time 36002500.
                 sqlite3_bind_int(s, 1, i + 1);
                 sqlite3_bind_int(s, 2, i % 6 - 1);
                 sqlite3_bind_text(s, 3, std::to_string(1 + i / 10).c_str(), -1, SQLITE_TRANSIENT);
                 sqlite3_bind_int(s, 4, 36000000 + i * 100);
             });
        sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Reached only after the schema was created and the file opened; earlier returns leave the
        // object not ready.
        m_ready = true;
    }
    ~EventFile()
    {
        // The -wal and -shm files that SQLite may keep beside the database are removed with it;
        // std::remove on an absent file just returns an error.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((path + suffix).c_str());
    }

    std::string path;

private:
    bool m_ready = false;
};

void LoadEventOurs(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    // The base reads the schema here, outside the loop, so the time below is that of the event's
    // rows alone.
    myBase base(&engine);
    for (auto _ : state)
    {
        base.LoadEvenementData(1, 1, 1);
        // Exact counts, 20,000 records and 16,000 intermediate times, also catch a load that would
        // add to the rows of the previous iteration instead of replacing them.
        if (base.GetTable("Resultat_Chrono")->GetNbRows() != kPassages ||
            base.GetTable("Resultat_Inter")->GetNbRows() != kCompetitors * kRuns * kInters)
            state.SkipWithError("rows missing");
    }
    state.counters["goal_ms"] = 1500;
}

// A value of a bare row.
struct Cell
{
    // The type tells which of the other fields holds the value. A null leaves them at their
    // defaults, and a blob would keep its type but not its bytes.
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    std::string text;
};
using Row = std::vector<Cell>;

void ReadRows(sqlite3* db, const char* sql, std::vector<Row>& rows)
{
    // The caller reuses the vector over the iterations; without the clear the rows of each pass
    // would be added to the last.
    rows.clear();
    sqlite3_stmt* statement = nullptr;
    // When the statement cannot be prepared it stays null: the column count is then 0, the first
    // step does not give a row, and the caller gets an empty list.
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        Row row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
        {
            Cell& cell = row[static_cast<size_t>(c)];
            // The type is asked for before the value is read, because SQLite no longer defines it
            // once a read has converted the column.
            cell.type = sqlite3_column_type(statement, c);
            // The text is copied with its length in bytes, since SQLite's pointer lasts only until
            // the statement moves on.
            if (cell.type == SQLITE_INTEGER)
                cell.integer = sqlite3_column_int64(statement, c);
            else if (cell.type == SQLITE_FLOAT)
                cell.real = sqlite3_column_double(statement, c);
            else if (cell.type == SQLITE_TEXT)
                cell.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                 static_cast<size_t>(sqlite3_column_bytes(statement, c)));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
}

void LoadEventRef(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error; sqlite3_open would make a new empty
    // database in its place.
    if (sqlite3_open_v2(file->path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the database");
    // The same rows: the event, its race and runs, and its results.
    const char* const selects[] = {
        "Select * From Evenement Where Code = 1",
        "Select * From Epreuve Where Code_evenement = 1 And Code_epreuve = 1 Order By Code_epreuve",
        "Select * From Epreuve_Alpine_Manche Where Code_evenement = 1 And Code_epreuve = 1 "
        "Order By Code_epreuve, Code_manche",
        "Select * From Resultat Where Code_evenement = 1",
        "Select * From Resultat_Manche Where Code_evenement = 1",
        "Select * From Resultat_Inter Where Code_evenement = 1",
        "Select * From Resultat_Chrono Where Code_evenement = 1 And Code_manche = 1 And Dossard Is Not Null "
        "And Dossard <> ''",
    };
    // Kept outside the loop, so the row lists reuse their capacity from the second pass on.
    std::vector<std::vector<Row>> tables(std::size(selects));
    for (auto _ : state)
    {
        for (size_t t = 0; t < std::size(selects); ++t)
            ReadRows(db, selects[t], tables[t]);
        // The timing records must stay the last of the selects, as this check looks at the last
        // table only.
        if (tables.back().size() != kPassages)
            state.SkipWithError("rows missing");
    }
    sqlite3_close(db);
}

// ---------------------------------------------------------------- ranking table

void RankingTableOurs(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    myBase base(&engine);
    // Loaded once before the loop: the ranking table is built from rows already in memory, and the
    // load has its own benchmark.
    base.LoadEvenementData(1, 1, 1);
    for (auto _ : state)
    {
        // The table returned belongs to the caller, so its release at the end of the pass is
        // included in the time.
        std::unique_ptr<sqlTable> table(base.CreateTableRanking(1, wxString(), wxString(), true));
        if (!table || table->GetNbRows() != kCompetitors)
            state.SkipWithError("rows missing");
    }
    state.counters["goal_ms"] = 300;
}

// The same join and ranks by hand: per competitor the run and intermediate
// times found through a hash map of the loaded rows, the totals, and one
// sorted rank per time column.
void RankingTableRef(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    myBase base(&engine);
    // The rows come from the same load as on the program's side, so both start from the same
    // tables in memory.
    base.LoadEvenementData(1, 1, 1);
    const sqlTable* resultat = base.GetTable("Resultat");
    const sqlTable* manche = base.GetTable("Resultat_Manche");
    const sqlTable* inter = base.GetTable("Resultat_Inter");
    // Eleven columns: places 0 and 1 hold the run times, 2 to 9 the four intermediate times of
    // each run, and 10 the total.
    constexpr int kTimes = kRuns + kRuns * kInters + 1;
    struct Entry
    {
        std::string code;
        int32_t time[kTimes];
        int32_t rank[kTimes];
    };
    for (auto _ : state)
    {
        // The key is code, run and point, with 0 as the point of the run time itself:
        // "KVB100002|2|0" is the time of that competitor's second run. The map is filled inside
        // the loop because the join is part of the work being compared.
        std::unordered_map<std::string, int32_t> times;
        // Column positions are looked up once per pass, not once per row.
        const int mCode = manche->GetIndexColumn("Code_coureur"), mRun = manche->GetIndexColumn("Code_manche"),
                  mTime = manche->GetIndexColumn("Tps_chrono");
        for (int r = 0; r < manche->GetNbRows(); ++r)
            times[manche->GetCell(mCode, r).ToStdString() + "|" + std::to_string(manche->GetCellInt(mRun, r)) + "|0"] =
                manche->GetCellInt(mTime, r, -1);
        const int iCode = inter->GetIndexColumn("Code_coureur"), iRun = inter->GetIndexColumn("Code_manche"),
                  iInter = inter->GetIndexColumn("Code_inter"), iTime = inter->GetIndexColumn("Tps_chrono");
        for (int r = 0; r < inter->GetNbRows(); ++r)
            times[inter->GetCell(iCode, r).ToStdString() + "|" + std::to_string(inter->GetCellInt(iRun, r)) + "|" +
                  std::to_string(inter->GetCellInt(iInter, r))] = inter->GetCellInt(iTime, r, -1);
        std::vector<Entry> entries(static_cast<size_t>(resultat->GetNbRows()));
        const int code = resultat->GetIndexColumn("Code_coureur");
        for (size_t e = 0; e < entries.size(); ++e)
        {
            Entry& entry = entries[e];
            entry.code = resultat->GetCell(code, static_cast<int>(e)).ToStdString();
            int64_t total = 0;
            for (int run = 1; run <= kRuns; ++run)
                for (int k = 0; k <= kInters; ++k)
                {
                    // Point 0 of each run is the run time, so a single loop fills run times and
                    // intermediate times.
                    const auto found = times.find(entry.code + "|" + std::to_string(run) + "|" + std::to_string(k));
                    const int32_t t = found == times.end() ? -1 : found->second;
                    // Run 2 at point 3 goes to 2 + 1 * 4 + 3 - 1 = 8; the run times take places 0
                    // and 1.
                    entry.time[k == 0 ? run - 1 : kRuns + (run - 1) * kInters + k - 1] = t;
                    // A missing run makes the total -1, and the test on total < 0 keeps it there
                    // whatever the later runs hold. Values below 2 do not count as times. Runs of
                    // 60000 and 61000 give 121000.
                    if (k == 0)
                        total = total < 0 || t < 2 ? -1 : total + t;
                }
            entry.time[kTimes - 1] = static_cast<int32_t>(total);
        }
        // Pointers are sorted in place of the entries, which hold a string and 22 numbers each;
        // the ranks are still written into the entries themselves.
        std::vector<Entry*> order(entries.size());
        for (int column = 0; column < kTimes; ++column)
        {
            for (size_t e = 0; e < entries.size(); ++e)
                order[e] = &entries[e];
            std::sort(order.begin(), order.end(), [column](const Entry* a, const Entry* b) {
                const int32_t x = a->time[column], y = b->time[column];
                // Real times come before values below 2, and within each group the smaller value
                // comes first.
                return (x >= 2) != (y >= 2) ? x >= 2 : x < y;
            });
            // Equal times share the rank of the entry before, and the next rank skips ahead:
            // 50000, 50000, 50100 give 1, 1, 3. The walk must go upwards, since a tie reads the
            // rank just written. Entries without a time get 0.
            for (size_t e = 0; e < order.size(); ++e)
                order[e]->rank[column] = order[e]->time[column] < 2 ? 0
                                         : e > 0 && order[e - 1]->time[column] == order[e]->time[column]
                                             ? order[e - 1]->rank[column]
                                             : static_cast<int32_t>(e + 1);
        }
        benchmark::DoNotOptimize(entries.data());
    }
}

// 10 laps of every competitor, each with its start and finish records.
void LapsOurs(benchmark::State& state)
{
    constexpr int kLaps = 10;
    // No engine is given, so this benchmark needs no database. The records table may then be
    // missing and is built by hand with just the three columns filled below.
    myBase base(nullptr);
    sqlTable* chrono = base.GetTable("Resultat_Chrono");
    if (!chrono)
    {
        chrono = new sqlTable("Resultat_Chrono");
        chrono->AddColumnLong("Id");
        chrono->AddColumnChar("Dossard");
        chrono->AddColumnChrono("Heure");
        // The table is handed over to the base and not freed here.
        base.AddTable(chrono);
    }
    // 2,000 bibs x 10 laps x 2 records make 40,000 rows.
    for (int bib = 1; bib <= kCompetitors; ++bib)
        for (int lap = 1; lap <= kLaps; ++lap)
            for (const int id : {0, -1})
            {
                const int row = chrono->AddRow();
                chrono->SetCellIntByName("Id", row, id);
                // The lap is a letter behind the bib: bib 12 in lap 3 is "12C", and lap 10 ends in
                // J.
                chrono->SetCellByName("Dossard", row, wxString::Format("%d", bib) + wxString(wxUniChar('A' + lap - 1)));
                // Laps start 600000 apart, and the finish comes 60000 plus 7 times the bib after
                // the start: bib 1 takes 60007 in each lap.
                chrono->SetCellIntByName("Heure", row, 36000000 + lap * 600000 + (id ? 60000 + bib * 7 : 0));
            }
    sqlTable table("ranking");
    table.AddColumnChar("Dossard");
    table.AddColumnChrono("Tps1");
    table.AddColumnChrono("Diff1");
    for (int bib = 1; bib <= kCompetitors; ++bib)
        table.SetCellByName("Dossard", table.AddRow(), wxString::Format("%d", bib));
    for (auto _ : state)
    {
        // The same table is used throughout, so from the second pass on it already has the lap
        // columns.
        base.AddColumnsLap(&table, 1, kLaps);
        // Row 0 is bib 1, whose tenth lap must be 60007; the default -1 reports a missing column
        // or time.
        if (table.GetCellIntByName("Tps1_lap10", 0, -1) < 60000)
            state.SkipWithError("laps missing");
    }
    state.counters["goal_ms"] = 100;
}

// ---------------------------------------------------------------- impulse latency

// One impulse as a station stores it: passage, bib and time of day.
void SetImpulse(sqlTable& rows, int writer, int i)
{
    // The table is reused for each impulse, and clearing it first keeps exactly one row in it.
    rows.RemoveAllRows();
    const int row = rows.AddRow();
    rows.SetCellIntByName("Id", row, i % 6 - 1);
    // Each writer has its own range of bibs: writer 2 at impulse 5 uses 1 + 400 + 5 = 406.
    rows.SetCellByName("Dossard", row, wxString::Format("%d", 1 + writer * kImpulses + i));
    rows.SetCellIntByName("Heure", row, 36000000 + i * 250);
    rows.SetCellByName("Device", row, "cellule");
}

// Stores kImpulses impulses one at a time into the run; latencies in ms.
// 0 when every one was stored.
int StoreImpulses(sqlEngine& engine, int run, int writer, double* latencies)
{
    // The schema read falls before the first clock reading, so no latency contains it.
    myBase base(&engine);
    const sqlTable* structure = base.GetTable("Resultat_Chrono");
    if (!structure)
        return 1;
    // Takes the columns of the real table for a separate one-row table, leaving the base's own
    // table alone.
    sqlTable rows(*structure, false, true, false, true);
    int failed = 0;
    for (int i = 0; i < kImpulses; ++i)
    {
        SetImpulse(rows, writer, i);
        // No number is prepared for the record, unlike on the bare side, where each writer has a
        // fixed range of Seq values.
        int seq = 0;
        const auto start = Clock::now();
        // One stored row is the expected answer; any other value counts as a failure, and the
        // remaining impulses still run.
        failed += base.InsertResultatChrono(&rows, 2, run, seq) == 1 ? 0 : 1;
        latencies[i] = Milliseconds(Clock::now() - start);
    }
    return failed;
}

void Report(benchmark::State& state, const std::vector<double>& latencies, bool ok)
{
    if (!ok)
        state.SkipWithError("an impulse was not stored");
    const auto [p95, p50] = Percentiles(latencies);
    // The 95th percentile is reported as the iteration's time, in seconds, so the benchmark's own
    // time column shows a latency and not the length of the run: 12 ms is given as 0.012.
    state.SetIterationTime(p95 / 1000.0);
    state.counters["p95_ms"] = p95;
    state.counters["p50_ms"] = p50;
    state.counters["goal_ms"] = 20;
}

// A shared area for the latencies of the writer processes.
class SharedLatencies
{
public:
    // Memory mapped as shared stays common to parent and children after fork. In an ordinary
    // vector each child would fill its own copy and the parent would read zeros, so this must
    // exist before the writers are forked.
    SharedLatencies()
    {
        void* area = mmap(nullptr, sizeof(double) * kWriters * kImpulses, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED and not null; turning it into null lets the callers
        // test Get().
        m_values = area == MAP_FAILED ? nullptr : static_cast<double*>(area);
    }
    ~SharedLatencies()
    {
        if (m_values)
            munmap(m_values, sizeof(double) * kWriters * kImpulses);
    }
    // A copy would unmap the same area a second time.
    SharedLatencies(const SharedLatencies&) = delete;
    SharedLatencies& operator=(const SharedLatencies&) = delete;
    double* Get() const { return m_values; }
    // Needs a mapped area, which both callers check first, and is read once the writers have been
    // waited for.
    std::vector<double> Values() const { return {m_values, m_values + kWriters * kImpulses}; }

private:
    double* m_values;
};

// Counts up over both SQLite benchmarks, so an iteration writes into a run that has no records
// yet. The reference adds 1000 to keep its runs apart. Both store under event 2, which leaves the
// rows of event 1, counted by other benchmarks, as they were.
int g_sqliteRun = 0;

void ImpulseSQLiteOurs(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    SharedLatencies shared;
    if (!file || !shared.Get())
        return state.SkipWithError("the database could not be prepared");
    for (auto _ : state)
    {
        const int run = ++g_sqliteRun;
        // This body runs in the child, which opens its own connection: SQLite does not allow one
        // to be carried across a fork.
        const bool ok = RunWriterProcesses(kWriters, shared.Get(), [&](int writer, double* latencies) {
            sqlSQLite engine("Base SQLite-bench", false);
            if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
                return 1;
            // The number of failures becomes the child's exit status, so 0 means that each impulse
            // was stored.
            return StoreImpulses(engine, run, writer, latencies);
        });
        Report(state, shared.Values(), ok);
    }
}

void ImpulseSQLiteRef(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    SharedLatencies shared;
    if (!file || !shared.Get())
        return state.SkipWithError("the database could not be prepared");
    for (auto _ : state)
    {
        const int run = 1000 + ++g_sqliteRun;
        const bool ok = RunWriterProcesses(kWriters, shared.Get(), [&](int writer, double* latencies) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(file->path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return 1;
            // The three writers compete for one lock. With the timeout SQLite waits up to 5
            // seconds for it instead of failing at once as busy.
            sqlite3_busy_timeout(db, 5000);
            sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
            int failed = 0;
            for (int i = 0; i < kImpulses; ++i)
            {
                // Numbered in advance: each writer its own range.
                const std::string sql =
                    "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, Origine, "
                    "Device) Values (2, " + std::to_string(run) + ", " + std::to_string(1 + writer * kImpulses + i) +
                    ", " + std::to_string(i % 6 - 1) + ", '" + std::to_string(1 + writer * kImpulses + i) + "', " +
                    std::to_string(36000000 + i * 250) + ", 'D', 'cellule')";
                // The statement's text is built before the clock starts, so only the transaction
                // is measured.
                const auto start = Clock::now();
                // Immediate takes the write lock at the start. The wait for the other writers
                // falls here, inside the measured time, and not in the middle of the transaction.
                failed += sqlite3_exec(db, "Begin Immediate", nullptr, nullptr, nullptr) != SQLITE_OK;
                failed += sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK;
                failed += sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr) != SQLITE_OK;
                latencies[i] = Milliseconds(Clock::now() - start);
            }
            sqlite3_close(db);
            return failed;
        });
        Report(state, shared.Values(), ok);
    }
}

// The competition database at the current version on the test server.
class ImpulseServer
{
public:
    static ImpulseServer* Get() { return benchFixture::Once<ImpulseServer>(); }
    bool IsReady() const { return m_ready; }

    ImpulseServer() : db("impulse", wxString(), false)
    {
        // The scripts run only on a working connection, the schema first because the reference
        // rows need its tables. Their paths start at the current directory.
        m_ready = db.ready && db.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql") &&
                  db.engine->RunScript(wxGetCwd() + "/database/reference.sql");
    }

    // A further connection of the program to the same database.
    std::unique_ptr<sqlMySQLChrono> Connect() const
    {
        using benchFixture::Env;
        // Each writer thread needs its own connection, as one connection cannot carry the
        // transactions of several threads at the same time. The result is null when the connection
        // fails, and the caller has to test it.
        auto engine = std::make_unique<sqlMySQLChrono>("writer");
        if (!engine->Connect(Env("RT_MYSQL_HOST"), db.name, Env("RT_MYSQL_USER"), Env("RT_MYSQL_PASSWORD"),
                             std::atoi(Env("RT_MYSQL_PORT").utf8_str()), wxString()))
            engine.reset();
        return engine;
    }
    // A further bare connection.
    MYSQL* ConnectBare() const
    {
        using benchFixture::Env;
        MYSQL* bare = mysql_init(nullptr);
        // The character set must be chosen before connecting to apply to the connection.
        mysql_optionsv(bare, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (!mysql_real_connect(bare, Env("RT_MYSQL_HOST").utf8_str(), Env("RT_MYSQL_USER").utf8_str(),
                                Env("RT_MYSQL_PASSWORD").utf8_str(), db.name.utf8_str(),
                                static_cast<unsigned int>(std::atoi(Env("RT_MYSQL_PORT").utf8_str())), nullptr, 0))
        {
            // The handle from mysql_init has to be closed even when the connection failed. A
            // handle that is returned is the caller's to close.
            mysql_close(bare);
            return nullptr;
        }
        return bare;
    }

    benchMySQLDatabase<sqlMySQLChrono> db;

private:
    bool m_ready = false;
};

// Plays the part of g_sqliteRun for the two server benchmarks: a new run for each iteration, with
// the reference's runs above 1000.
int g_mysqlRun = 0;

// Runs `body(writer, latencies)` in kWriters threads that start together.
bool RunWriterThreads(std::vector<double>& latencies, const std::function<int(int, double*)>& body)
{
    // Sized before the threads start and not changed after, so the pointers into it stay valid.
    // Each thread writes only its own 200 places and needs no lock.
    latencies.assign(kWriters * kImpulses, 0.0);
    // Each thread adds itself and then waits until all three have arrived, so a thread created
    // early does not write alone for a while.
    std::atomic<int> ready{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w]() {
            ++ready;
            while (ready < kWriters)
                std::this_thread::yield();
            // The atomic sum collects the failures of the writers; the joins below come before it
            // is read.
            failed += body(w, latencies.data() + w * kImpulses);
        });
    for (std::thread& t : threads)
        t.join();
    return failed == 0;
}

void ImpulseMySQLOurs(benchmark::State& state)
{
    ImpulseServer* server = ImpulseServer::Get();
    if (!server)
        return state.SkipWithError("RT_MYSQL_HOST is not set, or the server cannot be reached");
    for (auto _ : state)
    {
        const int run = ++g_mysqlRun;
        std::vector<std::unique_ptr<sqlMySQLChrono>> engines;
        // Connections are made before the threads, so connecting is in none of the latencies. A
        // failed one stays null in its place, and its writer then returns 1.
        for (int w = 0; w < kWriters; ++w)
            engines.push_back(server->Connect());
        std::vector<double> latencies;
        const bool ok = RunWriterThreads(latencies, [&](int writer, double* out) {
            return engines[static_cast<size_t>(writer)] ? StoreImpulses(*engines[static_cast<size_t>(writer)], run,
                                                                         writer, out)
                                                        : 1;
        });
        Report(state, latencies, ok);
    }
}

void ImpulseMySQLRef(benchmark::State& state)
{
    ImpulseServer* server = ImpulseServer::Get();
    if (!server)
        return state.SkipWithError("RT_MYSQL_HOST is not set, or the server cannot be reached");
    for (auto _ : state)
    {
        const int run = 1000 + ++g_mysqlRun;
        // Kept by writer number, with null for a failed connection, so the positions still match
        // the threads.
        std::vector<MYSQL*> connections;
        for (int w = 0; w < kWriters; ++w)
            connections.push_back(server->ConnectBare());
        std::vector<double> latencies;
        const bool ok = RunWriterThreads(latencies, [&](int writer, double* out) {
            MYSQL* bare = connections[static_cast<size_t>(writer)];
            if (!bare)
                return 1;
            int failed = 0;
            for (int i = 0; i < kImpulses; ++i)
            {
                const std::string sql =
                    "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, Origine, "
                    "Device) Values (2, " + std::to_string(run) + ", " + std::to_string(1 + writer * kImpulses + i) +
                    ", " + std::to_string(i % 6 - 1) + ", '" + std::to_string(1 + writer * kImpulses + i) + "', " +
                    std::to_string(36000000 + i * 250) + ", 'D', 'cellule')";
                const auto start = Clock::now();
                // The three steps are counted separately, and the commit lies inside the clock: an
                // impulse counts as stored only once it is committed.
                failed += mysql_query(bare, "Start Transaction") != 0;
                failed += mysql_real_query(bare, sql.data(), sql.size()) != 0;
                failed += mysql_query(bare, "Commit") != 0;
                out[i] = Milliseconds(Clock::now() - start);
            }
            return failed;
        });
        // Closed only after RunWriterThreads has joined its threads, so no writer is still using
        // them.
        for (MYSQL* bare : connections)
            if (bare)
                mysql_close(bare);
        Report(state, latencies, ok);
    }
}
// ---------------------------------------------------------------- copying an event

void CopyEventOurs(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file || !file->IsReady())
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    myBase base(&engine);
    // Keeps the slowest of the deletions, as the goal is meant for each one.
    double deleteMs = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        const int code = base.CopyEvenement(1, -1, true, wxString(), false);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Outside the clock: the copy must hold all 20,000 timing records, so a quick but partial
        // copy cannot pass.
        if (code < 0 || engine.SelectInt(wxString::Format("Select Count(*) From Resultat_Chrono Where "
                                                          "Code_evenement = %d",
                                                          code),
                                         0) != kPassages)
            return state.SkipWithError("the copy is not whole");
        // Deleting the copy brings the database back to the one event, so that each iteration
        // copies into the same state. Its time goes to a counter and not into the iteration's
        // time.
        const auto deleting = Clock::now();
        if (!base.DeleteEvenement(code))
            return state.SkipWithError("the copy was not deleted");
        deleteMs = std::max(deleteMs, Milliseconds(Clock::now() - deleting));
    }
    state.counters["goal_ms"] = 5000;
    state.counters["delete_ms"] = deleteMs;
    state.counters["delete_goal_ms"] = 2000;
}

// The statements of the copy, each table's columns read once: the event
// row, then each table's rows under the new code.
void CopyEventRef(benchmark::State& state)
{
    EventFile* file = EventFile::Get();
    if (!file || !file->IsReady())
        return state.SkipWithError("the event could not be prepared");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file->path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the database");
    // The event's own row is missing here because it is inserted by itself, to obtain the new code
    // that the rows of these tables need.
    const char* const tables[] = {"Epreuve",
                                  "Epreuve_Alpine",
                                  "Epreuve_Alpine_Manche",
                                  "Epreuve_Alpine_Manche_Ouvreur",
                                  "Epreuve_Nordique",
                                  "Evenement_Officiel",
                                  "Evenement_Contact",
                                  "Evenement_Parametre",
                                  "Evenement_Inscription",
                                  "Epreuve_Intervenant_Fonction",
                                  "Evenement_Transfert",
                                  "Evenement_TicketCourse",
                                  "Epreuve_Transfert",
                                  "Evenement_Challenge",
                                  "EpreuveEvenement_Challenge",
                                  "Evenement_Matrice",
                                  "Resultat",
                                  "Resultat_Manche",
                                  "Resultat_Saut",
                                  "Resultat_Notation",
                                  "Resultat_Equipe",
                                  "Resultat_Chrono",
                                  "Depart_Chrono",
                                  "Resultat_Parallele",
                                  "Resultat_Duel",
                                  "Resultat_Inter",
                                  "Resultat_Adresse",
                                  "Resultat_Qualif"};
    // The first part is a whole insert statement with "@" where the new code goes, the second the
    // table's name for the cleanup.
    std::vector<std::pair<std::string, std::string>> copies; // columns, select list with "@" for the code
    for (const char* table : tables)
    {
        std::vector<Row> columns;
        ReadRows(db, ("Pragma table_info(" + std::string(table) + ")").c_str(), columns);
        std::string names, values;
        for (const Row& column : columns)
        {
            const std::string name = column[1].text;
            names += (names.empty() ? "" : ", ") + name;
            // Each column is copied as it is, except that the event's code becomes "@": a table
            // with Code_evenement and Seq gives "(Code_evenement, Seq) Select @, Seq From ...".
            values += (values.empty() ? "" : ", ") + (name == "Code_evenement" ? std::string("@") : name);
        }
        copies.emplace_back("Insert Into " + std::string(table) + " (" + names + ") Select " + values + " From " +
                                table + " Where Code_evenement = 1",
                            table);
    }
    for (auto _ : state)
    {
        const auto start = Clock::now();
        // The event's row goes in without a Code, so SQLite assigns one.
        bool ok = sqlite3_exec(db, "Begin", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db,
                               "Insert Into Evenement (Nom, Code_activite, Code_local) Select Nom, Code_activite, "
                               "Code From Evenement Where Code = 1",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        // Must be read right after the event's insert, because the inserts that follow change the
        // last row id.
        const std::string code = std::to_string(sqlite3_last_insert_rowid(db));
        for (const auto& [statement, table] : copies)
        {
            std::string sql = statement;
            // Each statement holds a single "@", so replacing the first is enough. The work is
            // done on a copy because the next iteration needs the mark again.
            sql.replace(sql.find('@'), 1, code);
            ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        ok = ok && sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!ok)
            return state.SkipWithError("the bare copy failed");
        // The cleanup is not timed. It removes the copied rows table by table and then the event,
        // so the next pass starts from the same single event.
        std::string cleanup = "Begin;";
        for (const auto& copy : copies)
            cleanup += "Delete From " + copy.second + " Where Code_evenement = " + code + ";";
        cleanup += "Delete From Evenement Where Code = " + code + ";Commit;";
        sqlite3_exec(db, cleanup.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}
} // namespace

// Manual time leaves the check and the deletion of the copy out of the result.
BENCHMARK(CopyEventOurs)->Name("EventCopy/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyEventRef)->Name("EventCopy/ref")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadEventOurs)->Name("LoadEvent/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadEventRef)->Name("LoadEvent/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(RankingTableOurs)->Name("RankingTable2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RankingTableRef)->Name("RankingTable2000/ref")->Unit(benchmark::kMillisecond);
// No /ours ending, since nothing stands beside it; its time is read against the goal_ms counter.
BENCHMARK(LapsOurs)->Name("Laps10x2000")->Unit(benchmark::kMillisecond);
// Manual time is required here: the value shown is the 95th percentile set by Report, not the time
// that 600 impulses take together.
BENCHMARK(ImpulseSQLiteOurs)->Name("ImpulseP95SQLite/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpulseSQLiteRef)->Name("ImpulseP95SQLite/ref")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpulseMySQLOurs)->Name("ImpulseP95MySQL/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ImpulseMySQLRef)->Name("ImpulseP95MySQL/ref")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
