// The ski-school network's lists read into the competition database:
// - a circuit-members file of 50,000 lines into Brisalp on SQLite
//   (ImportAdherentsBrisalp: accents removed, 100 lines a batch, one
//   transaction), beside the same rows set into a table and written by
//   ReplaceAll, 100 rows a statement, in one transaction;
// - an instructors file of 30,000 lines on SQLite, its time beside its goal
//   (20 s).
// Runs in resources/ (scripts/run-bench).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include "advString.h"
#include "advTools.h"
#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
constexpr int kMembers = 50000;
constexpr int kInstructors = 30000;

// The process id in the name keeps two runs at the same time from writing to one file.
std::string TempPath(const char* name, const char* suffix)
{
    return "/tmp/rt_bench_" + std::string(name) + "_" + std::to_string(getpid()) + suffix;
}

// Members L0000000001 ...: 17 tab-separated fields, accented names.
std::string MembersFile()
{
    const std::string path = TempPath("members", ".txt");
    std::string text;
    text.reserve(static_cast<size_t>(kMembers) * 110);
    // Counting from 0, field 4 is the member's number, field 5 is left empty and field 16 is the
    // last. The accents are written as UTF-8 bytes, the encoding the reference reads the file
    // with.
    for (int i = 1; i <= kMembers; ++i)
        text += "0\tH\xC3\xA9l\xC3\xA8ne" + std::to_string(i) + "\tJos\xC3\xA9\t2010-04-05\t" + std::to_string(i) +
                "\t\t" + (i % 2 ? "M" : "F") + "\t1 rue des Pistes\t\t\t73000\tVille\tFRA\tx\tQ" +
                std::to_string(i % 90) + "\ty\t" + std::to_string(i % 300) + "\r\n";
    advTools::WriteBytes(wxString::FromUTF8(path), text.data(), text.size());
    return path;
}

std::string InstructorsFile()
{
    const std::string path = TempPath("instructors", ".csv");
    // Three short lines come before the first instructor, so the data starts on the fourth.
    // Instructor 1 reads 1;100001;Nom1;Prenom;M;Q1;Ecole;A;05/03/1982;MF;MN, and every third one
    // is Mme.
    std::string text = "a\r\nb\r\nc\r\n";
    text.reserve(static_cast<size_t>(kInstructors) * 90);
    for (int i = 1; i <= kInstructors; ++i)
        text += std::to_string(i) + ";" + std::to_string(100000 + i) + ";Nom" + std::to_string(i) + ";Prenom;" +
                (i % 3 ? "M" : "Mme") + ";Q" + std::to_string(i % 90) + ";Ecole;A;05/03/1982;MF;MN\r\n";
    advTools::WriteBytes(wxString::FromUTF8(path), text.data(), text.size());
    return path;
}

// The fixture shared by ours and ref. Each round writes to a new copy of the database, so this one
// stays as built and every import starts from the same state; the text file is removed with the
// object.
class MembersFiles
{
public:
    static MembersFiles* Get() { return benchFixture::Once<MembersFiles>(); }
    bool IsReady() const { return database.IsReady(); }
    MembersFiles() : database("members", {}), members(MembersFile()) {}
    ~MembersFiles() { std::remove(members.c_str()); }

    benchDatabaseFile database;
    std::string members;
};

void MembersImportOurs(benchmark::State& state)
{
    MembersFiles* files = MembersFiles::Get();
    if (!files || !files->database.IsReady())
    {
        state.SkipWithError("the fixture database could not be made");
        return;
    }
    for (auto _ : state)
    {
        benchDatabaseCopy copy(files->database.path);
        myBase base(copy.engine.get());
        // The clock starts once the copy is made, so making it is not timed. If the copy is not
        // ready, the test below stops before the import is called.
        const auto start = std::chrono::steady_clock::now();
        if (!copy.ready || !base.ImportAdherentsBrisalp(wxString::FromUTF8(files->members), false))
            state.SkipWithError("the import failed");
        state.SetIterationTime(benchSecondsSince(start));
    }
    benchRatio::SetGoal("MembersImport", 1.5);
}

// The same rows: the file split into lines and fields, each field set into
// its column, ReplaceAll every 100 rows, one transaction.
void MembersImportRef(benchmark::State& state)
{
    MembersFiles* files = MembersFiles::Get();
    if (!files || !files->database.IsReady())
    {
        state.SkipWithError("the fixture database could not be made");
        return;
    }
    // Indexed by field number: field 1 goes to Nom, field 10 to Code_postal. A null entry is a
    // field that is not stored, and fields 13 to 16 lie past the end and are left out too.
    const char* const columns[] = {nullptr,    "Nom",      "Prenom",   "Naissance",   nullptr, "Code", "Sexe",
                                   "Adresse1", "Adresse2", "Adresse3", "Code_postal", "Ville", "Pays"};
    for (auto _ : state)
    {
        benchDatabaseCopy copy(files->database.path);
        myBase base(copy.engine.get());
        sqlTable rows(*base.GetTable("Brisalp"), false, true, false, true);
        const auto start = std::chrono::steady_clock::now();
        wxString text;
        bool ok = copy.ready && advTools::ReadFile(wxString::FromUTF8(files->members), text, wxFONTENCODING_UTF8) &&
                  copy.engine->Begin();
        wxArrayString lines, fields;
        advString::Split(lines, text, '\n');
        sqlRecord* record = rows.GetRecord();
        for (size_t l = 0; ok && l < lines.size(); ++l)
        {
            advString::Split(fields, lines[l], '\t', advString::TRIM_BOTH);
            // A short line, such as an empty one, is skipped; the accesses to fields 4 and 5 below
            // rely on this test.
            if (fields.size() < 17)
                continue;
            // One record serves every line. It is cleared first because empty fields are passed
            // over below and would otherwise keep the value of an earlier line.
            record->SetNull(-1, true);
            // The file leaves field 5 empty: the code is made from the number in field 4, before
            // the loop below stores it under Code.
            fields[5] = myBase::CodeAdherentBrisalp(fields[4]);
            for (size_t c = 0; c < std::size(columns); ++c)
                if (columns[c] && !fields[c].empty())
                    record->SetByName(columns[c], fields[c]);
            rows.AddRow(record);
            // 50,000 members make 500 full batches; a failed write sets ok to false, which ends
            // the line loop.
            if (rows.GetNbRows() == 100)
            {
                ok = copy.engine->ReplaceAll(&rows);
                rows.RemoveAllRows();
            }
        }
        // Writes the rows of an unfilled last batch, none with 50,000 members, and commits only
        // when every earlier step succeeded.
        ok = ok && (rows.GetNbRows() == 0 || copy.engine->ReplaceAll(&rows)) && copy.engine->Commit(false);
        state.SetIterationTime(benchSecondsSince(start));
        if (!ok)
            state.SkipWithError("the reference write failed");
    }
}

// 30,000 instructors on SQLite: the time beside its goal.
void InstructorsImport(benchmark::State& state)
{
    benchDatabaseFile database("instructors", {});
    const std::string instructors = InstructorsFile();
    for (auto _ : state)
    {
        benchDatabaseCopy copy(database.path);
        myBase base(copy.engine.get());
        const auto start = std::chrono::steady_clock::now();
        // The database is tested here and not before the loop, so a fixture that failed still
        // reaches the removal of the text file below.
        if (!database.IsReady() || !copy.ready || !base.ImportMoniteurs(wxString::FromUTF8(instructors)))
            state.SkipWithError("the import failed");
        state.SetIterationTime(benchSecondsSince(start));
    }
    std::remove(instructors.c_str());
    // The goal in milliseconds, shown as a counter beside the time; missing it does not fail the
    // run.
    state.counters["goal_ms"] = 20000;
}
} // namespace

// UseManualTime reports the time given to SetIterationTime instead of the whole loop body.
// Iterations(3) fixes the count, so each of the two benchmarks fills three new copies.
BENCHMARK(MembersImportOurs)->Name("MembersImport/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MembersImportRef)->Name("MembersImport/ref")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(InstructorsImport)
    ->Name("InstructorsImport30000")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
