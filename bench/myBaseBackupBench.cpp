// The competition backup of an event of 2,000 competitors, 3 runs and 20,000
// timing records, each side beside a floor of the same work:
// - BackupWrite/ours: the whole backup text written into memory
//   (WriteSauvegarde: every table of the event loaded and dumped, then
//   encoded); BackupWrite/ref: the same tables, loaded by bare selects into
//   tables, through WriteDump alone;
// - BackupRestore/ours: that text restored as a new event of an empty
//   database (ReadSauvegarde); BackupRestore/ref: the same rows, as the read
//   leaves them, through InsertAll in one transaction.
// - BackupRoundTrip/ours: the competitions list's save then import of the
//   event (SaveSauvegardeFile into a file, then LoadSauvegardeFile into an
//   empty database); BackupRoundTrip/ref: the same tables selected, dumped
//   into a file by WriteDump, read back by AppendDumpLines and stored by
//   InsertAll in one transaction.
// Goals: write <= 1.5x; restore <= 2x and below 10 s on SQLite; round trip
// <= 2x and below 3 s.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "myBase.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

// A namespace of its own: the benchmarks of the database model share a
// program.
namespace backupBench
{
// Rows are inserted in full blocks of 500, so this must stay a multiple of 500: with 2,100 the
// last block would still run on to competitor 2,499.
constexpr int kCompetitors = 2000;
constexpr int kRuns = 3;
// Bound to multiples of 500 for the same reason as the competitors.
constexpr int kPassages = 20000;

// The comma expression calls SetGoal three times while the program's globals are initialised,
// before main runs. The value itself is not read, hence the attribute; the keys are the benchmark
// names without their /ours or /ref ending.
[[maybe_unused]] const bool kGoals =
    (benchRatio::SetGoal("BackupWrite", 1.5), benchRatio::SetGoal("BackupRestore", 2.0),
     benchRatio::SetGoal("BackupRoundTrip", 2.0), true);

using Clock = std::chrono::steady_clock;

// The offset keeps each code at nine characters, from KVB100000 to KVB101999, so text order and
// number order agree.
std::string Code(int i)
{
    return "KVB" + std::to_string(100000 + i);
}

// With the present constants this gives 53 statements: the event, its race, 3 runs, 4 blocks of
// results and 4 of run results, and 40 blocks of timing records.
std::vector<std::string> EventStatements()
{
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Nom, Code_activite) Values (1, 'Course de vitesse', 'ALP')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Nombre_de_manche) Values (1, 1, 'ALP', 'KVB', '2022', 'GS', 3)"};
    for (int run = 1; run <= kRuns; ++run)
        sql.push_back("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche) Values (1, 1, " +
                      std::to_string(run) + ")");
    // Each pass builds two statements side by side: 500 results, and 1,500 run results since every
    // competitor has three runs.
    for (int first = 0; first < kCompetitors; first += 500)
    {
        std::string results = "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, "
                              "Club, Categ, Tps) Values ";
        std::string runs = "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, "
                           "Clt) Values ";
        for (int i = first; i < first + 500; ++i)
        {
            // A comma goes before each row but the block's first. The accented first name puts a
            // non-ASCII character into every row, so the encoding step has something to convert.
            // Times run from 120000 to 193963.
            results += std::string(i > first ? "," : "") + "(1, '" + Code(i) + "', " + std::to_string(i + 1) +
                       ", 'COUREUR" + std::to_string(i) + "', 'Prénom', 'M', 2008, 'Club des neiges " +
                       std::to_string(i % 40) + "', 'U16', " + std::to_string(120000 + 37 * i) + ")";
            // Only run 1 of the block's first competitor goes without a comma. The time differs by
            // competitor and run: competitor 1 in run 2 gets 60000 + 17 + 2 = 60019.
            for (int run = 1; run <= kRuns; ++run)
                runs += std::string(i > first || run > 1 ? "," : "") + "(1, " + std::to_string(run) + ", '" + Code(i) +
                        "', " + std::to_string(60000 + 17 * i + run) + ", " + std::to_string(i + 1) + ")";
        }
        sql.push_back(results);
        sql.push_back(runs);
    }
    for (int first = 0; first < kPassages; first += 500)
    {
        std::string passages = "Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Dossard, Heure, "
                               "Origine, Device) Values ";
        // Three records in a row share a bib, one for each run: i = 0, 1, 2 are bib 1 in runs 1,
        // 2, 3. Bibs start again at 1 from i = 6000, while Seq goes on counting over the whole
        // event and Id cycles from -1 to 4.
        for (int i = first; i < first + 500; ++i)
            passages += std::string(i > first ? "," : "") + "(1, " + std::to_string(1 + i % kRuns) + ", " +
                        std::to_string(i + 1) + ", " + std::to_string(i % 6 - 1) + ", '" +
                        std::to_string(1 + (i / kRuns) % kCompetitors) + "', " + std::to_string(36000000 + 100 * i) +
                        ", 'D', 'cellule')";
        sql.push_back(passages);
    }
    return sql;
}

// A type of its own so that benchFixture::Once can be asked for it by name; the benchmarks and
// Backup then work on the same file.
class EventFile : public benchDatabaseFile
{
public:
    EventFile() : benchDatabaseFile("backup", EventStatements()) {}
};

// No statement is given, so the database holds no event. The restores never write here: each
// iteration works on a fresh copy.
class EmptyFile : public benchDatabaseFile
{
public:
    EmptyFile() : benchDatabaseFile("backup_empty", {}) {}
};

// The event's backup text, written once by the program.
struct Backup
{
    // A failure at any step returns with bytes empty, which is what IsReady tests. The engine and
    // the base live only in this constructor; afterwards just the text remains.
    Backup()
    {
        EventFile* file = benchFixture::Once<EventFile>();
        if (!file)
            return;
        sqlSQLite engine("Base SQLite-bench", false);
        if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
            return;
        myBase base(&engine);
        wxMemoryOutputStream output;
        if (!base.WriteSauvegarde(output, wxFONTENCODING_CP1252, 1, "bench"))
            return;
        // CopyTo writes into memory the caller provides, so the vector must have its full size
        // first.
        bytes.resize(output.GetSize());
        output.CopyTo(bytes.data(), bytes.size());
    }
    bool IsReady() const { return !bytes.empty(); }
    std::vector<char> bytes;
};

// The names of the tables a backup text holds, in their order.
std::vector<wxString> BlockNames(const std::vector<char>& bytes)
{
    // A name stands between "\{" and the next "}": "\{Resultat}" gives Resultat. Names holding a
    // hyphen are left out, and RestoreRef looks up a table for each of the others.
    std::vector<wxString> names;
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find("\\{"); at != std::string::npos; at = text.find("\\{", at + 2))
    {
        const size_t end = text.find('}', at);
        // This runs before end is tested. With no closing brace the length is huge, but substr
        // cuts it at the end of the text, and the test below then drops the name.
        const std::string name = text.substr(at + 2, end - at - 2);
        if (end != std::string::npos && name.find('-') == std::string::npos)
            names.push_back(wxString::FromUTF8(name));
    }
    return names;
}

void WriteOurs(benchmark::State& state)
{
    EventFile* file = benchFixture::Once<EventFile>();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    // One base serves all the iterations, so reading the schema stays out of the measure.
    myBase base(&engine);
    // A first pass, untimed, as in the reference: the file's pages come into
    // the cache and the base learns its tables' columns.
    wxMemoryOutputStream first;
    base.WriteSauvegarde(first, wxFONTENCODING_CP1252, 1, "bench");
    size_t size = 0;
    for (auto _ : state)
    {
        // A new stream for each iteration; with a shared one the memory and the reported size
        // would grow from pass to pass.
        wxMemoryOutputStream output;
        if (!base.WriteSauvegarde(output, wxFONTENCODING_CP1252, 1, "bench"))
            return state.SkipWithError("the backup failed");
        size = output.GetSize();
    }
    // The size of the last text, set beside the same counter in WriteRef, shows whether both sides
    // wrote comparable amounts.
    state.counters["bytes"] = static_cast<double>(size);
}

void WriteRef(benchmark::State& state)
{
    EventFile* file = benchFixture::Once<EventFile>();
    if (!file)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite engine("Base SQLite-bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    size_t size = 0;
    // The file's pages into the cache first, as for the program's side.
    for (const char* name : {"Resultat", "Resultat_Manche", "Resultat_Chrono"})
        delete engine.SelectTable(wxString("Select * From ") + name);
    for (auto _ : state)
    {
        wxMemoryOutputStream output;
        // The text goes straight to UTF-8 with DOS line ends, while the program's side writes its
        // backup in CP1252.
        wxTextOutputStream text(output, wxEOL_DOS, wxConvUTF8);
        for (const char* name :
             {"Evenement", "Epreuve", "Epreuve_Alpine_Manche", "Resultat", "Resultat_Manche", "Resultat_Chrono"})
        {
            // The event's own row is found by Code; in the other five tables the event number is
            // in Code_evenement.
            const wxString key = wxString(name) == "Evenement" ? "Code" : "Code_evenement";
            std::unique_ptr<sqlTable> table(
                engine.SelectTable(wxString("Select * From ") + name + " Where " + key + " = 1"));
            if (!table)
                return state.SkipWithError("a select failed");
            // The name must be set before the dump, which puts it in the block's header;
            // RoundTripRef finds its blocks by that header.
            table->SetName(name);
            table->WriteDump(text);
        }
        size = output.GetSize();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void RestoreOurs(benchmark::State& state)
{
    Backup* backup = benchFixture::Once<Backup>();
    EmptyFile* empty = benchFixture::Once<EmptyFile>();
    if (!backup || !empty)
        return state.SkipWithError("the backup could not be prepared");
    for (auto _ : state)
    {
        // Each iteration restores into a new copy, or the second pass would meet the event stored
        // by the first. The copy is declared before the engine, so the connection is closed before
        // the copy goes.
        benchDatabaseCopy copy(empty->path, false, ".copy");
        sqlSQLite engine("Base SQLite-bench", false);
        if (!engine.Connect(wxString(), wxString::FromUTF8(copy.path), wxString(), wxString(), 0, wxString()))
            return state.SkipWithError("cannot open the database");
        myBase base(&engine);
        wxMemoryInputStream input(backup->bytes.data(), backup->bytes.size());
        // The clock starts after the file copy, the connection and the schema read, leaving only
        // the read of the text and its storing.
        const auto start = Clock::now();
        const int event = base.ReadSauvegarde(input, wxFONTENCODING_CP1252, false, false);
        state.SetIterationTime(benchSecondsSince(start));
        // A restored event has a code above 0; zero and below count as failure.
        if (event <= 0)
            return state.SkipWithError("the restore failed");
    }
    state.counters["goal_ms"] = 10000;
}

void RestoreRef(benchmark::State& state)
{
    Backup* backup = benchFixture::Once<Backup>();
    EmptyFile* empty = benchFixture::Once<EmptyFile>();
    if (!backup || !empty)
        return state.SkipWithError("the backup could not be prepared");
    // Taken once before the loop, since finding the names is no part of the inserts being timed.
    const std::vector<wxString> names = BlockNames(backup->bytes);
    for (auto _ : state)
    {
        benchDatabaseCopy copy(empty->path, false, ".copy");
        sqlSQLite engine("Base SQLite-bench", false);
        if (!engine.Connect(wxString(), wxString::FromUTF8(copy.path), wxString(), wxString(), 0, wxString()))
            return state.SkipWithError("cannot open the database");
        myBase base(&engine);
        // The tables as the read leaves them (read-only: nothing stored).
        wxMemoryInputStream input(backup->bytes.data(), backup->bytes.size());
        // The third argument is true here and false in RestoreOurs: the rows are left in the
        // base's tables and the database stays empty for the inserts timed below.
        base.ReadSauvegarde(input, wxFONTENCODING_CP1252, true, false);
        const auto start = Clock::now();
        bool ok = engine.Begin();
        // Names without a table in the base and tables without rows are passed over. After a
        // failed insert ok stays false, so the remaining names do nothing.
        for (const wxString& name : names)
            if (sqlTable* table = base.GetTable(name); ok && table && table->GetNbRows() > 0)
                ok = engine.InsertAll(table);
        // Commit is reached only when every insert succeeded.
        ok = ok && engine.Commit();
        state.SetIterationTime(benchSecondsSince(start));
        if (!ok)
            return state.SkipWithError("an insert failed");
    }
}

// The file both sides of the round trip write, removed at the end.
std::string RoundTripFile()
{
    // The process id keeps two programs running at once from writing the same file. Within one
    // program the path stays the same, so each iteration overwrites the last file.
    return (std::filesystem::temp_directory_path() / ("rt-roundtrip-" + std::to_string(getpid()) + ".sav")).string();
}

void RoundTripOurs(benchmark::State& state)
{
    EventFile* file = benchFixture::Once<EventFile>();
    EmptyFile* empty = benchFixture::Once<EmptyFile>();
    if (!file || !empty)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite source("Base SQLite-bench", false);
    if (!source.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    // The source side is opened once and reused; only the target is made new for each iteration.
    myBase from(&source);
    const wxString path = wxString::FromUTF8(RoundTripFile());
    for (auto _ : state)
    {
        benchDatabaseCopy copy(empty->path, false, ".copy");
        sqlSQLite target("Base SQLite-bench", false);
        if (!target.Connect(wxString(), wxString::FromUTF8(copy.path), wxString(), wxString(), 0, wxString()))
            return state.SkipWithError("cannot open the database");
        myBase to(&target);
        const auto start = Clock::now();
        const bool saved = from.SaveSauvegardeFile(path, 1, false, true, wxString());
        // A failed save gives -1, so the one test below covers both halves.
        const int event = saved ? to.LoadSauvegardeFile(path, false, true) : -1;
        state.SetIterationTime(benchSecondsSince(start));
        if (event <= 0)
            return state.SkipWithError("the round trip failed");
    }
    // Removed once after the loop, as the next iteration would write it again anyway.
    std::remove(path.utf8_str());
    state.counters["goal_ms"] = 3000;
}

void RoundTripRef(benchmark::State& state)
{
    EventFile* file = benchFixture::Once<EventFile>();
    EmptyFile* empty = benchFixture::Once<EmptyFile>();
    if (!file || !empty)
        return state.SkipWithError("the event could not be prepared");
    sqlSQLite source("Base SQLite-bench", false);
    if (!source.Connect(wxString(), wxString::FromUTF8(file->path), wxString(), wxString(), 0, wxString()))
        return state.SkipWithError("cannot open the database");
    const std::string path = RoundTripFile();
    // The blocks are written in this order and later searched in the same order, moving only
    // forward through the text.
    const char* const names[] = {"Evenement", "Epreuve",         "Epreuve_Alpine_Manche",
                                 "Resultat",  "Resultat_Manche", "Resultat_Chrono"};
    for (auto _ : state)
    {
        benchDatabaseCopy copy(empty->path, false, ".copy");
        sqlSQLite target("Base SQLite-bench", false);
        if (!target.Connect(wxString(), wxString::FromUTF8(copy.path), wxString(), wxString(), 0, wxString()))
            return state.SkipWithError("cannot open the database");
        const auto start = Clock::now();
        std::vector<std::unique_ptr<sqlTable>> tables;
        {
            // The inner scope matters: leaving it destroys the text stream and closes the file, so
            // its whole content is on disk before it is opened for reading below.
            wxFileOutputStream output(wxString::FromUTF8(path));
            wxTextOutputStream text(output, wxEOL_DOS, wxConvUTF8);
            for (const char* name : names)
            {
                const wxString key = wxString(name) == "Evenement" ? "Code" : "Code_evenement";
                tables.emplace_back(source.SelectTable(wxString("Select * From ") + name + " Where " + key + " = 1"));
                if (!tables.back())
                    return state.SkipWithError("a select failed");
                tables.back()->SetName(name);
                // A table with the same columns but no rows, to be filled later from the file.
                std::unique_ptr<sqlTable> dump(new sqlTable(*tables.back(), false, true, false, true));
                dump->SetName(name);
                tables.back()->WriteDump(text);
                // After the swap the list holds the empty table and dump holds the loaded one,
                // freed at the end of this pass. What gets inserted thus comes from the text and
                // not from the first select.
                tables.back().swap(dump);
            }
        }
        // Read back: one block per table, its rows into the empty table.
        wxFileInputStream input(wxString::FromUTF8(path));
        // The string stream decodes UTF-8 by default, the encoding the file was written in.
        wxStringOutputStream all;
        input.Read(all);
        const wxString text = all.GetString();
        bool ok = target.Begin();
        size_t at = 0;
        for (auto& table : tables)
        {
            // The search starts at the previous block, so a table's header is found after those
            // already read.
            const size_t block = text.find("\\{" + table->GetName() + "}", at);
            const size_t rows = block == wxString::npos ? wxString::npos : text.find('\n', block);
            if (rows == wxString::npos)
                return state.SkipWithError("a block is missing");
            // The rows run from behind the header line to the next "\{". With the header's line
            // end at 30 and the next block at 100, substr(31, 69) takes positions 31 to 99; the
            // last block has no successor and takes the rest.
            const size_t next = text.find("\\{", rows);
            table->AppendDumpLines(text.substr(rows + 1, next == wxString::npos ? wxString::npos : next - rows - 1), 0,
                                   true);
            at = rows;
            // The text is still parsed after a failed insert, but nothing more is stored.
            ok = ok && target.InsertAll(table.get());
        }
        ok = ok && target.Commit();
        state.SetIterationTime(benchSecondsSince(start));
        if (!ok)
            return state.SkipWithError("an insert failed");
    }
    std::remove(path.c_str());
}

BENCHMARK(WriteOurs)->Name("BackupWrite/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WriteRef)->Name("BackupWrite/ref")->Unit(benchmark::kMillisecond);
// UseManualTime reports the value given to SetIterationTime, which keeps the file copy and the
// connection out of the result. The count is fixed at 3 because one pass may take seconds.
BENCHMARK(RestoreOurs)->Name("BackupRestore/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RestoreRef)->Name("BackupRestore/ref")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTripOurs)->Name("BackupRoundTrip/ours")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTripRef)->Name("BackupRoundTrip/ref")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace backupBench
