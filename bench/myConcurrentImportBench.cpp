// Registrations written in bulk into an empty two-run event (SQLite):
// - CompetitorImport2000/ours: the competitor text file of 2,000 lines with
//   addresses and two runs read into the event (myConcurrentImport);
//   CompetitorImport2000/ref: the same rows upserted by bare prepared
//   statements of the SQLite library in one transaction (goal: ours <= 2.0x
//   the reference and <= 5 s);
// - CompetitorExport2000: the event of 2,000 registrations written as a
//   text file (goal <= 2 s);
// - CompetitorPaste2000: 2,000 pasted lines of two runs (goal <= 5 s).
// Each iteration works on a fresh copy of the database file.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myConcurrentImport.h"
#include "sqlRecord.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace concurrentImportBench
{
// Both the text file and the pasted table carry this many registrations. TimedWrites compares its
// two counts with it, so Fields() has to give a different code for each n: two equal codes would
// fall on one row and the count would come out short.
constexpr int kLines = 2000;

// One event with one race whose Nombre_de_manche is 2, matching the two run times Fields() puts on
// a line. No registration is inserted here, so the rows counted after a write come from that write
// alone.
std::vector<std::string> Statements()
{
    return {"Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'KVB', '2027')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
            "Code_discipline, Date_epreuve, Nombre_de_manche) Values (1, 1, 'ALP', 'KVB', '2027', 'SL', '2027-01-15', "
            "2)"};
}

// A text, a number and a text (GCC 12 warns falsely on string sums here).
std::string Text(const char* before, long n, const char* after = "")
{
    // snprintf keeps at most 63 characters and the closing zero, so a longer text would be cut.
    // Text("KVB", 100001) gives "KVB100001" and Text("1:", 11, ".25") gives "1:11.25".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%ld%s", before, n, after);
    return buffer;
}

// Line n of the file: 22 fixed fields, two runs and the totals.
std::vector<std::string> Fields(int n)
{
    // Reference() and Paste() address these entries by position, counted from 1: 6 to 12 are the
    // address, 23 to 26 the first run, 27 to 30 the second, 31 to 33 the totals. Adding or
    // removing an entry shifts those positions. The seconds go from 10 to 49 and from 12 to 51, so
    // they keep two digits and stay below 60.
    return {Text("KVB", 100000 + n),
            n % 2 ? "M" : "F",
            Text("NOM", n),
            Text("Prenom", n),
            "2005",
            Text("", n, " rue des Alpes"),
            "",
            "38000",
            "Grenoble",
            "",
            "0476000000",
            Text("c", n, "@example.org"),
            Text("", n),
            "FRA",
            "AP",
            Text("Club ", n % 50),
            Text("G", n % 7),
            Text("E", n % 11),
            Text("", n % 300, ".25"),
            "",
            "U16",
            "",
            Text("1:", 10 + n % 40, ".25"),
            "",
            "",
            "",
            Text("1:", 12 + n % 40, ".50"),
            "",
            "",
            "",
            "",
            "",
            ""};
}

class Event : public benchDatabaseFile
{
public:
    static Event* Get() { return benchFixture::Once<Event>(); }
    Event() : benchDatabaseFile("concurrent_import", Statements())
    {
        text = path + ".txt";
        // Binary mode keeps "\r\n" as written; on Windows, text mode would expand the "\n" once
        // more. The stream closes as the constructor ends, so the file is complete before a
        // benchmark reads it.
        std::ofstream out(text, std::ios::binary);
        out << "# header\r\n";
        for (int n = 1; n <= kLines; ++n)
        {
            // The bar also follows the last field. Reference() stores the text in front of each
            // bar, so a line yields 33 fields, empty ones included.
            for (const std::string& field : Fields(n))
                out << field << '|';
            out << "\r\n";
        }
    }
    ~Event() { std::remove(text.c_str()); }
    std::string text;
};

// A base on a fresh copy of the event's file, the event loaded.
struct Run
{
    explicit Run(const std::string& from) : copy(from)
    {
        // If the copy failed there is no engine to build on: base stays null and nothing is
        // loaded.
        if (!copy.ready)
            return;
        base = std::make_unique<myBase>(copy.engine.get());
        base->SetActiveSaison("2027");
        base->LoadEvenement(1);
        base->LoadEpreuve(1, 0);
        base->LoadResultat(1);
        page.base = base.get();
    }
    // Members are destroyed in reverse order: page, base, then copy. The base works on the engine
    // owned by copy, so copy has to stay declared first.
    benchDatabaseCopy copy;
    std::unique_ptr<myBase> base;
    myConcurrentChecks::Page page;
};

// Counts in the table itself, so TimedWrites can check the number reported by the code under test
// against what really reached the database.
int Registered(sqlEngine& engine)
{
    return engine.SelectInt("Select Count(*) From Resultat Where Code_evenement = 1", -1);
}

// Each iteration writes into a fresh copy of the event; `write` answers
// the lines written. The worst time is printed against the goal.
void TimedWrites(benchmark::State& state, const char* name, double goal,
                 const std::function<int(Event&, Run&)>& write)
{
    Event* event = Event::Get();
    if (!event)
    {
        state.SkipWithError("no competition database");
        return;
    }
    double worst = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Copying the file and loading the event happen while the timer is paused, so neither the
        // library's figure nor `worst` includes them.
        auto run = std::make_unique<Run>(event->path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int written = write(*event, *run);
        // The library reports a mean over the iterations, while the goal is set on the slowest
        // one. That is why a second clock runs beside the library's own.
        worst = std::max(worst, benchSecondsSince(start));
        state.PauseTiming();
        // Both counts must be kLines: a run that drops lines would look fast, so it is reported as
        // an error instead of a time.
        if (written != kLines || Registered(*run->copy.engine) != kLines)
        {
            state.SkipWithError("not every line was written");
            return;
        }
        // Destroying the base and the copy is also kept out of the measured time, hence the reset
        // before the timer resumes.
        run.reset();
        state.ResumeTiming();
    }
    std::printf("%s: worst %.2f s (goal <= %.0f s: %s)\n", name, worst, goal, worst <= goal ? "met" : "NOT MET");
}

void Ours(benchmark::State& state)
{
    TimedWrites(state, "CompetitorImport2000/ours", 5, [](Event& event, Run& run) {
        myConcurrentImport::Report report;
        myConcurrentImport::ImportConcurrents(run.page, wxString::FromUTF8(event.text), &report);
        return report.written;
    });
}

// The file read and split, every row upserted through four prepared
// statements in one transaction.
bool Reference(const std::string& db, const std::string& text)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK)
        return false;
    // The three texts follow the order of statements[]: registration, address, run. The event
    // number is fixed at 1, so the placeholders start with the second column, and the conflict
    // clause turns an insert on an existing key into an update.
    const char* sql[] = {
        "Insert Into Resultat (Code_evenement, Code_coureur, Sexe, Nom, Prenom, An, Dossard, Nation, Comite, Club, "
        "Groupe, Equipe, Point, Critere, Categ, Distance) Values (1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) On Conflict "
        "(Code_evenement, Code_coureur) Do Update Set Sexe=excluded.Sexe, Nom=excluded.Nom, Prenom=excluded.Prenom, "
        "An=excluded.An, Dossard=excluded.Dossard, Nation=excluded.Nation, Comite=excluded.Comite, Club=excluded.Club, "
        "Groupe=excluded.Groupe, Equipe=excluded.Equipe, Point=excluded.Point, Critere=excluded.Critere, "
        "Categ=excluded.Categ, Distance=excluded.Distance",
        "Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Adresse1, Adresse2, Code_postal, Ville, "
        "Adresse3, Tel, Email) Values (1,?,?,?,?,?,?,?,?) On Conflict (Code_evenement, Code_coureur) Do Update Set "
        "Adresse1=excluded.Adresse1, Adresse2=excluded.Adresse2, Code_postal=excluded.Code_postal, "
        "Ville=excluded.Ville, Adresse3=excluded.Adresse3, Tel=excluded.Tel, Email=excluded.Email",
        "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono, Penalite) Values "
        "(1,?,?,?,?) On Conflict (Code_evenement, Code_manche, Code_coureur) Do Update Set "
        "Tps_chrono=excluded.Tps_chrono, Penalite=excluded.Penalite"};
    sqlite3_stmt* statements[3] = {};
    // One transaction around the whole file avoids a commit, with its disk synchronisation, for
    // each statement.
    bool ok = sqlite3_exec(handle, "Begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int k = 0; ok && k < 3; ++k)
        ok = sqlite3_prepare_v2(handle, sql[k], -1, &statements[k], nullptr) == SQLITE_OK;
    std::ifstream in(text, std::ios::binary);
    std::string line;
    // Empty fields become NULL, not empty text. SQLITE_TRANSIENT makes SQLite copy the value,
    // because a binding outlives sqlite3_reset while `fields` is destroyed at the end of each
    // line.
    const auto bind = [](sqlite3_stmt* s, int index, const std::string& value) {
        if (value.empty())
            sqlite3_bind_null(s, index);
        else
            sqlite3_bind_text(s, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    };
    // "1:10.25" in milliseconds.
    const auto time = [](const std::string& value) {
        // "1:11.25" splits at the colon into 1 and 11.25, giving 60000 + 11250 = 71250. lround
        // guards against a product a hair below the whole number, which a plain cast would cut by
        // one. A value without a colon gives -1.
        const size_t colon = value.find(':');
        if (colon == std::string::npos)
            return -1L;
        return std::stol(value.substr(0, colon)) * 60000 + std::lround(std::stod(value.substr(colon + 1)) * 1000);
    };
    while (ok && std::getline(in, line))
    {
        // getline removes only the "\n", so the "\r" of the line end is still there and has to go
        // before the line is split.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', start))
        {
            fields.push_back(line.substr(start, bar - start));
            start = bar + 1;
        }
        // 30 fields are the 22 fixed ones and two runs of four. Checking here keeps the indexed
        // accesses below within the vector.
        if (fields.size() < 30)
            return false;
        sqlite3_stmt* s = statements[0];
        int index = 1;
        // The 15 positions line up with the 15 placeholders: the code and identity from 1 to 5,
        // then 13 to 22. Positions 6 to 12 are left to the address statement.
        for (int position : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
            bind(s, index++, fields[static_cast<size_t>(position - 1)]);
        // The reset is needed before the next line can bind new values; binding a statement that
        // has been stepped but not reset is refused by SQLite.
        ok = sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
        s = statements[1];
        bind(s, 1, fields[0]);
        // Position 6 goes to placeholder 2 and position 12 to placeholder 8, since placeholder 1
        // holds the code.
        for (int position = 6; position <= 12; ++position)
            bind(s, position - 4, fields[static_cast<size_t>(position - 1)]);
        ok = ok && sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
        s = statements[2];
        for (int run = 1; ok && run <= 2; ++run)
        {
            // Run 1 starts at position 23 and run 2 at 27. Since positions count from 1 and the
            // vector from 0, fields[position - 1] is the time and fields[position] the entry after
            // it, the penalty.
            const size_t position = 23 + 4 * static_cast<size_t>(run - 1);
            sqlite3_bind_int(s, 1, run);
            bind(s, 2, fields[0]);
            sqlite3_bind_int(s, 3, static_cast<int>(time(fields[position - 1])));
            bind(s, 4, fields[position]);
            ok = sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
        }
    }
    // Statements go first because sqlite3_close refuses a connection that still has some;
    // finalizing a null entry does nothing. If ok is false the Commit is skipped, and closing the
    // connection rolls the transaction back.
    for (sqlite3_stmt* s : statements)
        sqlite3_finalize(s);
    ok = ok && sqlite3_exec(handle, "Commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

void Ref(benchmark::State& state)
{
    Event* event = Event::Get();
    if (!event)
    {
        state.SkipWithError("no competition database");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        auto copy = std::make_unique<benchDatabaseCopy>(event->path, false);
        state.ResumeTiming();
        // The timed part covers opening the database, reading and splitting the file, the upserts
        // and the commit.
        if (!Reference(copy->path, event->text))
        {
            state.SkipWithError("the reference failed");
            return;
        }
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}

void Export(benchmark::State& state)
{
    Event* event = Event::Get();
    if (!event)
    {
        state.SkipWithError("no competition database");
        return;
    }
    Run run(event->path);
    myConcurrentImport::ImportConcurrents(run.page, wxString::FromUTF8(event->text));
    // The event was loaded while it had no registrations, so they are read back from the database
    // before the export. Import and reload stand outside the loop and are not timed.
    run.base->LoadResultat(1);
    const wxString out = wxString::FromUTF8(event->path + ".out.txt");
    double worst = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!myConcurrentImport::ExportConcurrents(*run.base, out, nullptr))
        {
            state.SkipWithError("the export failed");
            return;
        }
        worst = std::max(worst, benchSecondsSince(start));
    }
    std::remove(out.utf8_string().c_str());
    std::printf("CompetitorExport2000: worst %.2f s (goal <= 2 s: %s)\n", worst, worst <= 2 ? "met" : "NOT MET");
}

void Paste(benchmark::State& state)
{
    sqlTable paste;
    const char* targets[] = {"Resultat.Code_coureur",        "Resultat.Nom",
                             "Resultat.Prenom",              "Resultat.Sexe",
                             "Resultat.An",                  "Resultat.Club",
                             "Resultat_Manche.Tps_chrono_1", "Resultat_Manche.Tps_chrono_2",
                             "Resultat_Adresse.Email"};
    // Column k of the table takes its value from positions[k] below, so the two lists must keep
    // the same order and length. For example k = 6 is Tps_chrono_1 from position 23, and k = 8 is
    // the e-mail from position 12.
    for (const char* target : targets)
        paste.AddColumnChar(target, 12);
    sqlRecord* record = paste.GetRecord();
    for (int n = 1; n <= kLines; ++n)
    {
        const std::vector<std::string> fields = Fields(n);
        const size_t positions[] = {1, 3, 4, 2, 5, 16, 23, 27, 12};
        // One record is refilled for each row. The loop sets all nine columns, so no value of the
        // previous line stays behind.
        for (size_t k = 0; k < std::size(positions); ++k)
            record->Set(static_cast<int>(k), wxString::FromUTF8(fields[positions[k] - 1]));
        paste.AddRow(record);
    }
    // The table is built once and captured by reference; it outlives the call because TimedWrites
    // runs the function before returning.
    TimedWrites(state, "CompetitorPaste2000", 5,
                [&paste](Event&, Run& run) { return myConcurrentImport::PasteRows(run.page, paste).written; });
}

// The initialiser runs during static initialisation, so the goal is set whichever benchmarks are
// then selected.
const bool kGoal = [] {
    benchRatio::SetGoal("CompetitorImport2000", 2.0);
    return true;
}();
} // namespace concurrentImportBench

// The counts are fixed, so the library does not choose them by elapsed time: three repetitions of
// three iterations make nine fresh copies, and the worst time is printed once per repetition.
BENCHMARK(concurrentImportBench::Ours)
    ->Name("CompetitorImport2000/ours")
    ->Iterations(3)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentImportBench::Ref)
    ->Name("CompetitorImport2000/ref")
    ->Iterations(3)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentImportBench::Export)->Name("CompetitorExport2000")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentImportBench::Paste)->Name("CompetitorPaste2000")->Iterations(3)->Unit(benchmark::kMillisecond);
