// The federation's licence file read into the competition database:
// - 20,000 lines over 10,000 stored competitors on SQLite (ImportLicencies:
//   per line one look-up and one write, 500 lines to a transaction), beside
//   the same rows loaded into a table and written by ReplaceAll, 500 rows a
//   statement, in one transaction;
// - a file of 150,000 lines on SQLite and on the test MariaDB, whose times
//   are shown beside their goal (2 minutes).
// Runs in resources/ (scripts/run-bench); the MariaDB case skips without
// RT_MYSQL_*.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include "advString.h"
#include "advTools.h"
#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "sqlMySQL.h"
#include "sqlRecord.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
constexpr int kStored = 10000;
constexpr int kLines = 20000;
constexpr int kBigLines = 150000;

// The stored competitors L1 .. L<count>, synchronised on 1 January.
std::string StoredStatement(int count)
{
    return "Insert Into Coureur (Code_coureur, Nom, Prenom, Date_synchronisation) With Recursive s(n) As (Select 1 "
           "Union All Select n + 1 From s Where n < " +
           std::to_string(count) + ") Select 'L' || n, 'Ancien' || n, 'P', '2026-01-01 00:00:00' From s";
}

// A licence file of `lines` lines (L1 .. L<lines>, synchronised on 1 March):
// the first ones update stored competitors, the others are new.
std::string LicenceFile(const char* name, int lines)
{
    const std::string path = "/tmp/rt_bench_" + std::string(name) + "_" + std::to_string(getpid()) + ".txt";
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 80);
    for (int i = 1; i <= lines; ++i)
        text += "L" + std::to_string(i) + ";Nom" + std::to_string(i) + ";Prenom;" + (i % 2 ? "M" : "F") +
                ";2010/02/03;FRA;AL;" + std::to_string(i % 200) + ";;;2026/03/01 00:00:00;;\r\n";
    advTools::WriteBytes(wxString::FromUTF8(path), text.data(), text.size());
    return path;
}

// The fixture database file and the licence file of the side-by-side pair.
class Files
{
public:
    static Files* Get() { return benchFixture::Once<Files>(); }
    bool IsReady() const { return database.IsReady(); }
    Files() : database("licences", {StoredStatement(kStored)}), licences(LicenceFile("licences", kLines)) {}
    ~Files() { std::remove(licences.c_str()); }

    benchDatabaseFile database;
    std::string licences;
};

void LicenceImportOurs(benchmark::State& state)
{
    Files* files = Files::Get();
    if (!files)
    {
        state.SkipWithError("the fixture database could not be made");
        return;
    }
    for (auto _ : state)
    {
        benchDatabaseCopy copy(files->database.path);
        myBase base(copy.engine.get());
        const auto start = std::chrono::steady_clock::now();
        if (!copy.ready || !base.ImportLicencies(wxString::FromUTF8(files->licences), 0, wxString()))
            state.SkipWithError("the import failed");
        state.SetIterationTime(benchSecondsSince(start));
    }
    benchRatio::SetGoal("LicenceImport", 3.0);
}

// The same lines loaded into a table of Coureur's columns and written by
// ReplaceAll, 500 rows a statement, in one transaction.
void LicenceImportRef(benchmark::State& state)
{
    Files* files = Files::Get();
    if (!files)
    {
        state.SkipWithError("the fixture database could not be made");
        return;
    }
    for (auto _ : state)
    {
        benchDatabaseCopy copy(files->database.path);
        myBase base(copy.engine.get());
        sqlTable rows(*base.GetTable("Coureur"), false, true, false, true);
        const auto start = std::chrono::steady_clock::now();
        wxString text;
        bool ok = copy.ready && advTools::ReadFile(wxString::FromUTF8(files->licences), text, wxFONTENCODING_CP1252) &&
                  copy.engine->Begin();
        wxArrayString lines, fields;
        advString::Split(lines, text, '\n');
        sqlRecord* record = rows.GetRecord();
        for (size_t l = 0; ok && l < lines.size(); ++l)
        {
            advString::Split(fields, lines[l], ';', advString::TRIM_BOTH);
            record->SetNull(-1, true);
            for (size_t c = 0; c < fields.size() && static_cast<int>(c) < record->GetCount(); ++c)
                if (!fields[c].empty())
                    record->GetField(static_cast<int>(c))->Load(fields[c]);
            rows.AddRow(record);
            if (rows.GetNbRows() == myBase::kLicenceBatch)
            {
                ok = copy.engine->ReplaceAll(&rows);
                rows.RemoveAllRows();
            }
        }
        ok = ok && (rows.GetNbRows() == 0 || copy.engine->ReplaceAll(&rows)) && copy.engine->Commit(false);
        state.SetIterationTime(benchSecondsSince(start));
        if (!ok)
            state.SkipWithError("the reference write failed");
    }
}

// 150,000 lines over the same 10,000 stored competitors: its time beside
// its goal, on SQLite.
void LicenceImportBigSQLite(benchmark::State& state)
{
    benchDatabaseFile database("licences_big", {StoredStatement(kStored)});
    const std::string licences = LicenceFile("licences_big", kBigLines);
    for (auto _ : state)
    {
        benchDatabaseCopy copy(database.path);
        myBase base(copy.engine.get());
        const auto start = std::chrono::steady_clock::now();
        if (!database.IsReady() || !copy.ready || !base.ImportLicencies(wxString::FromUTF8(licences), 0, wxString()))
            state.SkipWithError("the import failed");
        state.SetIterationTime(benchSecondsSince(start));
    }
    std::remove(licences.c_str());
    state.counters["goal_ms"] = 120000;
}

// The same on the test MariaDB.
void LicenceImportBigMySQL(benchmark::State& state)
{
    benchMySQLDatabase<sqlMySQLChrono> db("licences_big", wxString(), false);
    if (!db.ready || !db.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql") ||
        !db.engine->RunScript(wxGetCwd() + "/database/reference.sql") ||
        !db.engine->Query(wxString::Format("Insert Into Coureur (Code_coureur, Nom, Prenom, Date_synchronisation) "
                                           "Select Concat('L', seq), Concat('Ancien', seq), 'P', "
                                           "'2026-01-01 00:00:00' From seq_1_to_%d",
                                           kStored)))
    {
        state.SkipWithError("RT_MYSQL_HOST is not set, or the database could not be made");
        return;
    }
    const std::string licences = LicenceFile("licences_big_mysql", kBigLines);
    for (auto _ : state)
    {
        myBase base(db.engine.get());
        const auto start = std::chrono::steady_clock::now();
        if (!base.ImportLicencies(wxString::FromUTF8(licences), 0, wxString()))
            state.SkipWithError("the import failed");
        state.SetIterationTime(benchSecondsSince(start));
    }
    std::remove(licences.c_str());
    state.counters["goal_ms"] = 120000;
}
} // namespace

BENCHMARK(LicenceImportOurs)->Name("LicenceImport/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LicenceImportRef)->Name("LicenceImport/ref")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LicenceImportBigSQLite)
    ->Name("LicenceImport150000SQLite")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LicenceImportBigMySQL)
    ->Name("LicenceImport150000MySQL")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
