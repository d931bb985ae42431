// The administration grid's save against the test MariaDB server on
// loopback: AdminSave1000 writes 1,000 changed rows of a reference table
// (400 updated, 400 new, 200 deleted) through advGridAdministrationModel::Save,
// the whole of what advGridAdministration::Save does but the busy cursor and
// the grid's rows shown again; beside it, the same 1,000 statements sent
// bare through the client library in one transaction (goal: at most 1.5x,
// and at most 2 s). Reads RT_MYSQL_*; skips when the server is not there.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include "advGridAdministrationModel.h"
#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "sqlMySQL.h"
#include "sqlTable.h"

namespace
{
constexpr int kUpdated = 400;
constexpr int kInserted = 400;
constexpr int kDeleted = 200;

// The engine with the statements it is given kept while `recording`.
class RecordingMySQL : public sqlMySQL
{
public:
    using sqlMySQL::sqlMySQL;
    bool Query(const wxString& sql) override
    {
        if (recording)
            statements.push_back(sql.utf8_string());
        return sqlMySQL::Query(sql);
    }

    bool recording = false;
    std::vector<std::string> statements;
};

std::unique_ptr<sqlTable> NewLicenceTable()
{
    auto table = std::make_unique<sqlTable>("Licence");
    table->AddColumnChar("Code", 20);
    table->AddColumnChar("Nom", 40);
    table->AddColumnChar("Club", 40);
    table->AddColumnLong("Points");
    table->SetPrimary("Code");
    return table;
}

void FillRow(sqlTable& table, int row, const wxString& code, const wxString& name, int points)
{
    table.SetCell(0, row, code);
    table.SetCell(1, row, name);
    table.SetCell(2, row, wxString::Format("Ski-club %d", points % 40));
    table.SetCellInt(3, row, points);
}

class Fixture
{
public:
    static Fixture* Get() { return benchFixture::Once<Fixture>(); }
    bool IsReady() const { return m_ready; }

    Fixture() : db("admin", "compress=0", false)
    {
        if (!db.ready || !db.engine->Query("Create Table Licence (Code varchar(20) not null primary key, "
                                           "Nom varchar(40) not null, Club varchar(40) null, Points int null) "
                                           "Engine = InnoDB"))
            return;
        stored = NewLicenceTable();
        for (int i = 0; i < kUpdated + kDeleted; ++i)
            FillRow(*stored, stored->AddRow(), wxString::Format("K%04d", i), wxString::Format("Coureur %d", i), i);
        // The statements of one save, for the reference to send.
        std::unique_ptr<sqlTable> changed = Changed();
        if (!Reset())
            return;
        db.engine->recording = true;
        const bool saved = advGridAdministrationModel::Save(db.engine.get(), changed.get());
        db.engine->recording = false;
        statements.swap(db.engine->statements);
        m_ready = saved && statements.size() == static_cast<size_t>(kUpdated + kInserted + kDeleted);
    }

    // The stored rows as before any save.
    bool Reset() { return db.engine->Query("Truncate Licence") && db.engine->InsertAll(stored.get()); }

    // The grid's table after the user's edits: the stored rows, the first
    // updated and the last deleted, then the new rows.
    std::unique_ptr<sqlTable> Changed() const
    {
        std::unique_ptr<sqlTable> table = NewLicenceTable();
        table->AddRows(stored.get());
        for (int i = 0; i < kUpdated; ++i)
        {
            table->SetCell(1, i, wxString::Format("Coureur %d bis", i));
            table->SetRowState(i, advGridAdministrationModel::kUpdated);
        }
        for (int i = kUpdated; i < kUpdated + kDeleted; ++i)
            table->SetRowState(i, advGridAdministrationModel::kDeleted);
        for (int i = 0; i < kInserted; ++i)
        {
            const int row = table->AddRow();
            FillRow(*table, row, wxString::Format("N%04d", i), wxString::Format("Nouveau %d", i), i);
            table->SetRowState(row, advGridAdministrationModel::kInserted);
        }
        return table;
    }

    benchMySQLDatabase<RecordingMySQL> db;
    std::unique_ptr<sqlTable> stored;
    std::vector<std::string> statements;

private:
    bool m_ready = false;
};

Fixture* Require(benchmark::State& state)
{
    Fixture* f = Fixture::Get();
    if (!f)
        state.SkipWithError("RT_MYSQL_HOST is not set, or the server cannot be reached");
    return f;
}

void AdminSaveOurs(benchmark::State& state)
{
    benchRatio::SetGoal("AdminSave1000", 1.5);
    Fixture* f = Require(state);
    if (!f)
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<sqlTable> changed = f->Changed();
        const bool reset = f->Reset();
        state.ResumeTiming();
        if (!reset || !advGridAdministrationModel::Save(f->db.engine.get(), changed.get()))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * (kUpdated + kInserted + kDeleted));
}

void AdminSaveRef(benchmark::State& state)
{
    Fixture* f = Require(state);
    if (!f)
        return;
    MYSQL* bare = f->db.bare;
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool reset = f->Reset();
        state.ResumeTiming();
        if (!reset || mysql_query(bare, "START TRANSACTION") != 0)
            state.SkipWithError("reset failed");
        for (const std::string& sql : f->statements)
            if (mysql_real_query(bare, sql.data(), sql.size()) != 0 || mysql_affected_rows(bare) != 1)
            {
                state.SkipWithError(mysql_error(bare));
                break;
            }
        if (mysql_query(bare, "COMMIT") != 0)
            state.SkipWithError(mysql_error(bare));
    }
    state.SetItemsProcessed(state.iterations() * (kUpdated + kInserted + kDeleted));
}
} // namespace

BENCHMARK(AdminSaveOurs)->Name("AdminSave1000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(AdminSaveRef)->Name("AdminSave1000/ref")->Unit(benchmark::kMillisecond);
