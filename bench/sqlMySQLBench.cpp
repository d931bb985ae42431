// The MySQL/MariaDB engine against the test server on loopback: a passage
// table of a big race (20,000 rows) written whole and read back, each beside
// the client library used bare (LOAD DATA LOCAL INFILE of the same rows, and
// a mysql_store_result loop), plus one-row inserts. Reads RT_MYSQL_*; skips
// when the server is not there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "sqlChrono.h"
#include "sqlMySQL.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 20000;

// One database for the whole run, reached by the engine and by the bare
// client library, and the rows written by both.
class Fixture
{
public:
    static Fixture* Get() { return benchFixture::Once<Fixture>(); }
    bool IsReady() const { return m_ready; }

    // Both sides without compression, as on a local network.
    Fixture() : db("passages", "compress=0", true)
    {
        // Each early return below leaves m_ready false; it turns true only once the table, the
        // rows and the file all exist.
        if (!db.ready)
            return;
        // The column order matters: cell indexes 0 to 6, the fields of the text file and the
        // select all follow it.
        if (!db.engine->Query("Create Table Passage (Id int primary key, Course int, Dossard int, Nom varchar(40), "
                           "Club varchar(30), Heure_passage int, Tps_course int) Engine = InnoDB"))
            return;
        table = std::make_unique<sqlTable>("Passage");
        table->AddColumnLong("Id");
        table->AddColumnLong("Course");
        table->AddColumnLong("Dossard");
        table->AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 40, wxString()), "Nom"));
        table->AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 30, wxString()), "Club"));
        table->AddColumnChrono("Heure_passage");
        table->AddColumnChrono("Tps_course");
        // The process id in the name keeps two runs at the same time from writing the same file.
        m_file = wxString::Format("/tmp/rt_bench_%d.tsv", static_cast<int>(getpid())).ToStdString();
        FILE* out = std::fopen(m_file.c_str(), "w");
        if (!out)
            return;
        // Each row goes both into the sqlTable and into the file, from the same expressions, so
        // the two sides write equal data. For i = 4001: Id 4002, Course 1 + 1 = 2, Dossard 1 + 1 =
        // 2, Heure_passage 36,148,037, Tps_course 104,011. A change to one formula has to be made
        // in both places.
        for (int i = 0; i < kRows; ++i)
        {
            const int row = table->AddRow();
            const wxString name = wxString::Format("Coureur %05d", i);
            const wxString club = wxString::Format("Club des neiges %d", i % 40);
            table->SetCellInt(0, row, i + 1);
            table->SetCellInt(1, row, 1 + i % 4);
            table->SetCellInt(2, row, 1 + i % 2000);
            table->SetCell(3, row, name);
            table->SetCell(4, row, club);
            table->SetCellInt(5, row, 36000000 + i * 37);
            table->SetCellInt(6, row, 60000 + i * 11);
            // Tab between fields and newline after each row are the defaults of LOAD DATA, so the
            // statement needs no format clauses. The names hold no tab or backslash and need no
            // escaping.
            std::fprintf(out, "%d\t%d\t%d\t%s\t%s\t%d\t%d\n", i + 1, 1 + i % 4, 1 + i % 2000,
                         name.utf8_str().data(), club.utf8_str().data(), 36000000 + i * 37, 60000 + i * 11);
        }
        // Closing flushes the buffered rows; a load before this could read a short file.
        std::fclose(out);
        m_ready = true;
    }

    ~Fixture()
    {
        // The name is still empty when the constructor returned before choosing it.
        if (!m_file.empty())
            std::remove(m_file.c_str());
    }

    // Ids repeat from one pass to the next, so a write into a table that was not emptied would hit
    // duplicate primary keys.
    bool Empty() { return db.engine->Query("Truncate Passage"); }
    bool Fill()
    {
        return Empty() && db.engine->InsertAll(table.get());
    }
    std::string LoadStatement() const
    {
        // LOCAL makes the client read the file and send it. With no column list, the fields fill
        // the columns of Passage in order.
        return "LOAD DATA LOCAL INFILE '" + m_file + "' INTO TABLE Passage";
    }

    benchMySQLDatabase<sqlMySQL> db;
    std::unique_ptr<sqlTable> table;

private:
    bool m_ready = false;
    std::string m_file;
};

Fixture* Require(benchmark::State& state)
{
    // A null return means the benchmark is already marked as skipped; callers must return before
    // their timing loop.
    Fixture* f = Fixture::Get();
    if (!f)
        state.SkipWithError("RT_MYSQL_HOST is not set, or the server cannot be reached");
    return f;
}

// The whole table written into the emptied table, each time.
template <typename Write>
void TimeWrites(benchmark::State& state, const char* pair, Write&& write)
{
    // The pair is the part of the registered name before the slash, as in BulkInsert/ours.
    benchRatio::SetGoal(pair, 1.5);
    Fixture* f = Require(state);
    if (!f)
        return;
    for (auto _ : state)
    {
        // Truncating is preparation that both sides need, so the clock stops around it.
        state.PauseTiming();
        f->Empty();
        state.ResumeTiming();
        if (!write(*f->db.engine, f->table.get()))
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BulkInsertOurs(benchmark::State& state)
{
    TimeWrites(state, "BulkInsert", [](sqlMySQL& db, sqlTable* t) { return db.InsertAll(t); });
}

void BulkInsertRef(benchmark::State& state)
{
    Fixture* f = Require(state);
    if (!f)
        return;
    const std::string load = f->LoadStatement();
    for (auto _ : state)
    {
        state.PauseTiming();
        f->Empty();
        state.ResumeTiming();
        // The row count is checked as well because a LOCAL load turns duplicate keys into
        // warnings: the statement can succeed with fewer than 20,000 rows stored.
        if (mysql_real_query(f->db.bare, load.data(), load.size()) != 0 || mysql_affected_rows(f->db.bare) != kRows)
            state.SkipWithError(mysql_error(f->db.bare));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Row by row in one transaction (InsertAllRows), beside the client
// library's prepared statement bound row by row.
void RowInsertOurs(benchmark::State& state)
{
    TimeWrites(state, "RowInsert", [](sqlMySQL& db, sqlTable* t) { return db.InsertAllRows(t); });
}

void RowInsertRef(benchmark::State& state)
{
    Fixture* f = Require(state);
    if (!f)
        return;
    struct Row
    {
        // Columns 0, 1, 2, 5 and 6 in that order; the two strings are columns 3 and 4.
        long long numbers[5];
        std::string name, club;
    };
    // The cells are copied out before the loop, so the timed part reads plain memory and pays
    // nothing for sqlTable access.
    std::vector<Row> rows(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        const sqlTable& t = *f->table;
        rows[i] = {{t.GetCellInt(0, i), t.GetCellInt(1, i), t.GetCellInt(2, i), t.GetCellInt(5, i),
                    t.GetCellInt(6, i)},
                   t.GetCell(3, i).utf8_string(),
                   t.GetCell(4, i).utf8_string()};
    }
    const char* sql = "Insert Into Passage (Id,Course,Dossard,Nom,Club,Heure_passage,Tps_course) "
                      "Values (?,?,?,?,?,?,?)";
    for (auto _ : state)
    {
        state.PauseTiming();
        f->Empty();
        state.ResumeTiming();
        MYSQL* bare = f->db.bare;
        MYSQL_STMT* statement = mysql_stmt_init(bare);
        // One explicit transaction spans all the rows; in autocommit each execute would be a
        // commit of its own. Preparing is timed too, but happens once per 20,000 rows.
        if (mysql_query(bare, "Begin") != 0 || mysql_stmt_prepare(statement, sql, std::strlen(sql)) != 0)
            state.SkipWithError(mysql_error(bare));
        // The zeroed fields count: with no is_null pointer a parameter is not null, and with no
        // length pointer the client library takes buffer_length as the length of a string.
        MYSQL_BIND binds[7] = {};
        for (const Row& row : rows)
        {
            // Maps the position in Row::numbers to the parameter: k = 3 is the passage time and
            // goes to parameter 5, past the two strings.
            const int numbered[5] = {0, 1, 2, 5, 6};
            for (int k = 0; k < 5; ++k)
            {
                binds[numbered[k]].buffer_type = MYSQL_TYPE_LONGLONG;
                binds[numbered[k]].buffer = const_cast<long long*>(&row.numbers[k]);
            }
            binds[3].buffer_type = MYSQL_TYPE_STRING;
            binds[3].buffer = const_cast<char*>(row.name.data());
            binds[3].buffer_length = row.name.size();
            binds[4].buffer_type = MYSQL_TYPE_STRING;
            binds[4].buffer = const_cast<char*>(row.club.data());
            binds[4].buffer_length = row.club.size();
            // The buffers point into the current row, so they are bound again for each one.
            if (mysql_stmt_bind_param(statement, binds) != 0 || mysql_stmt_execute(statement) != 0)
            {
                state.SkipWithError(mysql_stmt_error(statement));
                // Leaves the row loop only; the statement is still closed and the transaction
                // still ended below.
                break;
            }
        }
        mysql_stmt_close(statement);
        // The commit stays inside the measure, since the work InnoDB leaves until then is part of
        // storing the rows.
        if (mysql_query(bare, "Commit") != 0)
            state.SkipWithError(mysql_error(bare));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void SelectOurs(benchmark::State& state)
{
    benchRatio::SetGoal("Select", 1.5);
    Fixture* f = Require(state);
    // Filled once, outside the loop: reading does not change the rows.
    if (!f || !f->Fill())
        return;
    // Each read fills an empty table; freeing the rows read before is not
    // part of a select and stays out of the measure.
    for (auto _ : state)
    {
        state.PauseTiming();
        auto into = std::make_unique<sqlTable>("Passage");
        into->AddColumns(*f->table);
        state.ResumeTiming();
        if (f->db.engine->SelectIntoTable(into.get(), "Select * From Passage", false, -1) != kRows)
            state.SkipWithError("select failed");
        state.PauseTiming();
        // Without this reset the unique_ptr would free the rows at the end of the body, after the
        // clock has resumed.
        into.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void SelectRef(benchmark::State& state)
{
    Fixture* f = Require(state);
    if (!f || !f->Fill())
        return;
    const char* sql = "Select * From Passage";
    for (auto _ : state)
    {
        if (mysql_query(f->db.bare, sql) != 0)
            state.SkipWithError(mysql_error(f->db.bare));
        // Brings the whole result to the client at once, so the fetches below read from memory.
        MYSQL_RES* result = mysql_store_result(f->db.bare);
        size_t bytes = 0;
        int rows = 0;
        const unsigned int columns = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result))
        {
            // The lengths belong to the row just fetched and must be asked for again after each
            // fetch. A null pointer in the row is an SQL NULL and adds nothing.
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned int c = 0; c < columns; ++c)
                bytes += row[c] ? lengths[c] : 0;
            ++rows;
        }
        mysql_free_result(result);
        benchmark::DoNotOptimize(bytes);
        if (rows != kRows)
            state.SkipWithError("select failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void SingleInsertOurs(benchmark::State& state)
{
    Fixture* f = Require(state);
    // Emptied once per run, not per pass: the ids below start at 1 and rise, so they never collide
    // within a run.
    if (!f || !f->Empty())
        return;
    sqlTable* table = f->table.get();
    int id = 0;
    for (auto _ : state)
    {
        table->SetCellInt(0, 0, ++id);
        if (!f->db.engine->TableInsert(table, 0, 0))
            state.SkipWithError("insert failed");
    }
    // The fixture's table is shared, so row 0 gets its own id back. Left at 500 after 500 inserts,
    // it would clash with row 499 in a later bulk insert.
    table->SetCellInt(0, 0, 1);
}

void SingleInsertRef(benchmark::State& state)
{
    Fixture* f = Require(state);
    if (!f || !f->Empty())
        return;
    int id = 0;
    for (auto _ : state)
    {
        // The constants are those of row 0 in the fixture. The text is built inside the loop, so
        // making the statement is timed as well.
        const std::string sql = "Insert Into Passage (Id,Course,Dossard,Nom,Club,Heure_passage,Tps_course) Values (" +
                                std::to_string(++id) +
                                ",1,1,'Coureur 00000','Club des neiges 0',36000000,60000)";
        if (mysql_real_query(f->db.bare, sql.data(), sql.size()) != 0)
            state.SkipWithError(mysql_error(f->db.bare));
    }
}
} // namespace

BENCHMARK(BulkInsertOurs)->Name("BulkInsert/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BulkInsertRef)->Name("BulkInsert/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(RowInsertOurs)->Name("RowInsert/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RowInsertRef)->Name("RowInsert/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(SelectOurs)->Name("Select/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SelectRef)->Name("Select/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(SingleInsertOurs)->Name("SingleInsert/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(SingleInsertRef)->Name("SingleInsert/ref")->Unit(benchmark::kMicrosecond);
