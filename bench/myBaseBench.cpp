// The competition database object: the schema read after connection on the
// test MariaDB (a database at the current version, so no step runs) beside
// the same schema read with one bare information_schema query; and the copy
// every window and job takes of a base holding a loaded 2,000-competitor
// event, beside a plain copy of the same cell texts. Runs in resources/
// (scripts/run-bench); the MariaDB pair skips without RT_MYSQL_*.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <wx/filefn.h>

#include "benchFixture.h"
#include "benchMySQL.h"
#include "myBase.h"
#include "sqlMySQL.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{

// A database at the current version on the test server, reached by the
// engine and by the bare client library.
class Server
{
public:
    // Both ReadBase benchmarks get the same object, so the test database is prepared once. A null
    // result makes them skip.
    static Server* Get() { return benchFixture::Once<Server>(); }
    bool IsReady() const { return m_ready; }

    Server() : db("base", wxString(), false)
    {
        // Set only after the competition schema is in place; until then the default false keeps
        // the object unusable.
        m_ready = db.LoadCompetition();
    }

    // Public because the benchmarks take both sides from it: engine for the program's own
    // connection and bare for the client library's.
    benchMySQLDatabase<sqlMySQLChrono> db;

private:
    bool m_ready = false;
};

void ReadBaseOurs(benchmark::State& state)
{
    Server* server = Server::Get();
    if (!server)
    {
        state.SkipWithError("RT_MYSQL_HOST is not set, or the server cannot be reached");
        return;
    }
    for (auto _ : state)
    {
        // The constructor reads the schema. The base also dies inside the iteration, so its
        // release is part of the time.
        myBase base(server->db.engine.get());
        if (base.GetNbTables() == 0)
            state.SkipWithError("no schema read");
    }
    // The goal is a time of its own: 500 ms.
    state.counters["goal_ms"] = 500;
}

void ReadBaseRef(benchmark::State& state)
{
    Server* server = Server::Get();
    if (!server)
    {
        state.SkipWithError("RT_MYSQL_HOST is not set, or the server cannot be reached");
        return;
    }
    // One row comes back per column of the current database. The order keeps a table's columns
    // together and in their declared positions.
    const std::string sql = "Select TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY, COLUMN_DEFAULT, "
                            "EXTRA From information_schema.COLUMNS Where TABLE_SCHEMA = Database() "
                            "Order By TABLE_NAME, ORDINAL_POSITION";
    for (auto _ : state)
    {
        size_t rows = 0;
        // mysql_store_result brings the whole answer to the client before the first fetch, so the
        // loop only walks through memory. It gives null when there is no result, and otherwise
        // must be freed.
        if (mysql_real_query(server->db.bare, sql.data(), sql.size()) == 0)
            if (MYSQL_RES* result = mysql_store_result(server->db.bare))
            {
                while (MYSQL_ROW row = mysql_fetch_row(result))
                {
                    benchmark::DoNotOptimize(row);
                    ++rows;
                }
                mysql_free_result(result);
            }
        // No rows covers a failed query, a failed store and an empty schema alike.
        if (rows == 0)
            state.SkipWithError(mysql_error(server->db.bare));
    }
}

// A base read from a new database file, holding an event of 2,000
// competitors with two runs of two intermediate points: its results, run
// results, intermediate times and timing records.
class LoadedEvent
{
public:
    static LoadedEvent* Get() { return benchFixture::Once<LoadedEvent>(); }
    // base is assigned as the last step of the constructor, so a non-null base means that the rows
    // and the plain texts are complete.
    bool IsReady() const { return base != nullptr; }

    LoadedEvent()
    {
        myBase::SetDataFolder(wxGetCwd());
        m_path = wxString::Format("/tmp/rt_bench_base_%d.db", static_cast<int>(getpid()));
        if (!myBase::CreateDatabaseFile(m_path))
            return;
        m_engine = std::make_unique<sqlSQLite>("bench", false);
        if (!m_engine->Connect(wxString(), m_path, wxString(), wxString(), 0, wxString()))
            return;
        // Held in a local until everything is filled; an early return then drops it and base stays
        // null.
        auto read = std::make_unique<myBase>(m_engine.get());
        sqlTable* resultat = read->GetTable("Resultat");
        sqlTable* manche = read->GetTable("Resultat_Manche");
        sqlTable* inter = read->GetTable("Resultat_Inter");
        sqlTable* chrono = read->GetTable("Resultat_Chrono");
        if (!resultat || !manche || !inter || !chrono)
            return;
        // The loops make 2,000 results, 4,000 run results, 8,000 intermediate times and 12,000
        // timing records, 26,000 rows in all. They exist in memory only; nothing is stored in the
        // file.
        for (int i = 0; i < 2000; ++i)
        {
            const wxString code = wxString::Format("KVB%06d", i);
            // The same variable later takes the row numbers of the other tables, so the cells of
            // the result must be set before the run loop begins.
            int row = resultat->AddRow();
            resultat->SetCellIntByName("Code_evenement", row, 1);
            resultat->SetCellByName("Code_coureur", row, code);
            resultat->SetCellIntByName("Dossard", row, i + 1);
            resultat->SetCellByName("Nom", row, wxString::Format("COUREUR%d", i));
            resultat->SetCellByName("Prenom", row, L"Prénom");
            resultat->SetCellByName("Club", row, wxString::Format("Club des neiges %d", i % 40));
            resultat->SetCellByName("Categ", row, "U16");
            resultat->SetCellIntByName("Tps", row, 120000 + i * 37);
            for (int run = 1; run <= 2; ++run)
            {
                row = manche->AddRow();
                manche->SetCellIntByName("Code_evenement", row, 1);
                manche->SetCellIntByName("Code_manche", row, run);
                manche->SetCellByName("Code_coureur", row, code);
                manche->SetCellIntByName("Tps_chrono", row, 60000 + i * 17);
                manche->SetCellIntByName("Clt", row, i + 1);
                for (int point = 1; point <= 2; ++point)
                {
                    row = inter->AddRow();
                    inter->SetCellIntByName("Code_evenement", row, 1);
                    inter->SetCellIntByName("Code_manche", row, run);
                    inter->SetCellIntByName("Code_inter", row, point);
                    inter->SetCellByName("Code_coureur", row, code);
                    // The second point is about twice as far as the first: competitor 10 gets
                    // 20070 and 40070.
                    inter->SetCellIntByName("Tps_chrono", row, 20000 * point + i * 7);
                }
                for (int passage = 0; passage < 3; ++passage)
                {
                    row = chrono->AddRow();
                    chrono->SetCellIntByName("Code_evenement", row, 1);
                    chrono->SetCellIntByName("Code_manche", row, run);
                    // The new row is already counted, so Seq starts at 1 and goes on over both
                    // runs without repeating.
                    chrono->SetCellIntByName("Seq", row, chrono->GetNbRows());
                    chrono->SetCellIntByName("Id", row, passage - 1);
                    chrono->SetCellByName("Dossard", row, wxString::Format("%d", i + 1));
                    // Competitors are 1,000 apart and the passages of one competitor 30,000 apart:
                    // competitor 5 at passage 2 gets 36065000.
                    chrono->SetCellIntByName("Heure", row, 36000000 + i * 1000 + passage * 30000);
                }
            }
        }
        for (const sqlTable* table : {resultat, manche, inter, chrono})
        {
            cells += static_cast<size_t>(table->GetNbRows()) * static_cast<size_t>(table->GetNbColumns());
            for (int r = 0; r < table->GetNbRows(); ++r)
            {
                std::vector<std::string> row;
                // The reference's data is taken from the same cells as plain strings. GetCell
                // takes the column first and the row second.
                for (int c = 0; c < table->GetNbColumns(); ++c)
                    row.push_back(table->GetCell(c, r).ToStdString());
                texts.push_back(std::move(row));
            }
        }
        base = std::move(read);
    }
    ~LoadedEvent()
    {
        // The base works through the engine, so it goes first; the engine must then let go of the
        // file before it is removed. SQLite may leave -wal and -shm files beside the database, so
        // these are looked for too.
        base.reset();
        m_engine.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            if (wxFileExists(m_path + suffix))
                wxRemoveFile(m_path + suffix);
    }

    std::unique_ptr<myBase> base;
    std::vector<std::vector<std::string>> texts;
    size_t cells = 0;

private:
    wxString m_path;
    std::unique_ptr<sqlSQLite> m_engine;
};

void CopyOurs(benchmark::State& state)
{
    LoadedEvent* event = LoadedEvent::Get();
    if (!event)
    {
        state.SkipWithError("the event could not be prepared");
        return;
    }
    for (auto _ : state)
    {
        // The copy constructor is what is measured. The copy is released with the clock stopped,
        // so freeing the cells does not count.
        auto copy = std::make_unique<myBase>(*event->base);
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(event->cells);
    // The goal is a time of its own: 150 ms.
    state.counters["goal_ms"] = 150;
}

void CopyRef(benchmark::State& state)
{
    LoadedEvent* event = LoadedEvent::Get();
    if (!event)
    {
        state.SkipWithError("the event could not be prepared");
        return;
    }
    for (auto _ : state)
    {
        // Copies each row vector and each string, the least work that gives an independent set of
        // the same texts.
        auto copy = std::make_unique<std::vector<std::vector<std::string>>>(event->texts);
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}
} // namespace

// The names pair the two sides: the same name before the slash, then ours or ref.
BENCHMARK(ReadBaseOurs)->Name("ReadBase/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBaseRef)->Name("ReadBase/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(CopyOurs)->Name("CopyBase/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CopyRef)->Name("CopyBase/ref")->Unit(benchmark::kMillisecond);
