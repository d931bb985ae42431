// Text forms of a 20,000-row results table:
// - the dump of the backup file written and read back, beside the same
//   texts joined and split in plain standard strings (the floor);
// - the CSV export to a file, beside the sqlite3 shell's ".mode csv" output
//   of the same rows from an in-memory database, made here through the C API
//   with the shell's quoting rule (a field is quoted when it is empty or
//   holds a control character, a blank, a quote, an apostrophe, a byte of
//   127 or more, or the separator), header line and CR LF line ends;
// - the value counts of a column with 2,000 distinct values, beside a hash
//   count of the same texts then sorted (goal: under 20 ms).
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchRatio.h"
#include "testTempFolder.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace
{
constexpr int kRows = 20000;
// Ten rows for each club.
constexpr int kClubs = 2000;

struct Source
{
    // Parallel vectors with one entry per row.
    std::vector<std::string> names, firstNames, clubs, comments;
};

const Source& Texts()
{
    static const Source texts = [] {
        Source s;
        char buf[64];
        for (int r = 0; r < kRows; ++r)
        {
            std::snprintf(buf, sizeof buf, "Concurrent%05d", r);
            s.names.emplace_back(buf);
            std::snprintf(buf, sizeof buf, "Prenom%d", r % 97);
            s.firstNames.emplace_back(buf);
            // 7 and 2,000 share no factor, so each run of 2,000 rows meets every club once, out of
            // order: rows 0, 1 and 286 give Club0000, Club0007 and Club0002.
            std::snprintf(buf, sizeof buf, "Club%04d", (r * 7) % kClubs);
            s.clubs.emplace_back(buf);
            // One row in 50 has a comma and quotes in its comment, which makes the CSV export
            // quote the field and double the quotes.
            s.comments.emplace_back(r % 50 == 0 ? "Chute, reprise \"difficile\"" : "");
        }
        return s;
    }();
    return texts;
}

// Dossard, Nom, Prenom, Sexe, Club, Tps, Clt, Points, Commentaire.
std::unique_ptr<sqlTable> MakeTable()
{
    const Source& s = Texts();
    auto t = std::make_unique<sqlTable>("Resultat");
    // The order of these calls gives the column numbers 0 to 8 used by the setters below.
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Nom");
    t->AddColumnChar("Prenom");
    t->AddColumnChar("Sexe");
    t->AddColumnChar("Club");
    t->AddColumnChrono("Tps");
    t->AddColumnRanking("Clt");
    t->AddColumnLong("Points");
    t->AddColumnChar("Commentaire");
    sqlRecord& rec = *t->GetRecord();
    for (int r = 0; r < kRows; ++r)
    {
        const size_t i = static_cast<size_t>(r);
        // The reset comes first because columns 5 and 8 are set only on some rows and would
        // otherwise keep the value of an earlier row.
        rec.SetNull(-1);
        rec.SetLong(0, r + 1);
        rec.Set(1, wxString::FromAscii(s.names[i].c_str()));
        rec.Set(2, wxString::FromAscii(s.firstNames[i].c_str()));
        rec.Set(3, r % 2 ? "F" : "H");
        rec.Set(4, wxString::FromAscii(s.clubs[i].c_str()));
        // Rows 0, 40, 80 and so on, 500 in all, stay without a time. Row 41 gets 60000 + 41 * 37 =
        // 61517.
        if (r % 40)
            rec.SetLong(5, 60000 + (r * 37) % 90000);
        rec.SetLong(6, r + 1);
        rec.SetLong(7, (r * 13) % 1000);
        // A missing comment is left null, not set to an empty text. The two differ in the
        // reference CSV: null gives nothing between the commas, an empty text gives a pair of
        // quotes.
        if (!s.comments[i].empty())
            rec.Set(8, wxString::FromUTF8(s.comments[i].c_str()));
        t->AddRow();
    }
    return t;
}

// Built once and shared read-only by all the benchmarks below. They ask for it ahead of their
// loops, so the fill is not timed.
const sqlTable& Table()
{
    static const std::unique_ptr<sqlTable> table = MakeTable();
    return *table;
}

// ---------------------------------------------------------------- dump and read back

void DumpReread_ours(benchmark::State& state)
{
    const sqlTable& table = Table();
    for (auto _ : state)
    {
        wxString dump;
        table.GetDump(dump);
        sqlTable copy(table, false, false, false, true);
        // Reading starts after the first line feed, past the heading line. Without a line feed,
        // npos + 1 wraps to 0 and the whole text would be read.
        copy.AppendDumpLines(dump, dump.find('\n') + 1);
        benchmark::DoNotOptimize(copy.GetNbRows());
    }
}

// The same cell texts joined by "|" into lines, and cut back into cells.
void DumpReread_ref(benchmark::State& state)
{
    const sqlTable& table = Table();
    // The cell texts are taken out of the table before the loop, so only joining and splitting are
    // timed. GetCellData takes the column first, then the row.
    std::vector<std::vector<std::string>> cells(static_cast<size_t>(kRows));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < table.GetNbColumns(); ++c)
            cells[static_cast<size_t>(r)].push_back(table.GetCellData(c, r)->UnLoad().utf8_string());
    for (auto _ : state)
    {
        std::string dump = "\\{Resultat}\\20000\n";
        for (const auto& row : cells)
        {
            for (const std::string& cell : row)
            {
                dump += cell;
                // The bar also follows the last cell, so the splitting loop below finds one bar
                // for each cell and needs no special case at the end of a line.
                dump += '|';
            }
            dump += '\n';
        }
        std::vector<std::vector<std::string>> back;
        back.reserve(cells.size());
        size_t start = dump.find('\n') + 1;
        while (start < dump.size())
        {
            // Every line was written with a line feed, so the search succeeds for each start below
            // the size.
            const size_t end = dump.find('\n', start);
            std::vector<std::string> row;
            size_t field = start;
            // The search may run into the next line or return npos; both are beyond end and stop
            // the loop. In "1|A|" the bars at 1 and 3 cut out "1" and "A". A cell with a bar or a
            // line feed of its own would be cut apart; the source texts have none.
            for (size_t bar = dump.find('|', field); bar < end; bar = dump.find('|', field))
            {
                row.emplace_back(dump, field, bar - field);
                field = bar + 1;
            }
            back.push_back(std::move(row));
            start = end + 1;
        }
        benchmark::DoNotOptimize(back.size());
    }
}

// ---------------------------------------------------------------- CSV export

void ExportCSV_ours(benchmark::State& state)
{
    const sqlTable& table = Table();
    // Made once, outside the loop; each pass writes to the same path again.
    TempFolder folder("rt-csv-bench");
    const std::string path = folder.Native("ours.csv");
    for (auto _ : state)
        benchmark::DoNotOptimize(table.ExportCSV(path, wxFONTENCODING_UTF8, ','));
}

bool ShellQuotes(const unsigned char* z, char separator)
{
    // An empty text is quoted so that it can be told from a null, which AppendShellField has
    // already dealt with.
    if (!*z)
        return true;
    for (; *z; ++z)
        if (*z < 32 || *z == ' ' || *z == '"' || *z == '\'' || *z >= 127 || *z == static_cast<unsigned char>(separator))
            return true;
    return false;
}

void AppendShellField(std::string& out, const unsigned char* z, char separator)
{
    // This test must come before ShellQuotes, which reads through the pointer.
    if (!z)
        return; // the shell's null text is empty
    if (!ShellQuotes(z, separator))
    {
        out += reinterpret_cast<const char*>(z);
        return;
    }
    out += '"';
    for (; *z; ++z)
    {
        // A quote inside the field is written twice, so "difficile" comes out with two quotes on
        // either side.
        if (*z == '"')
            out += '"';
        out += static_cast<char>(*z);
    }
    out += '"';
}

void ExportCSV_ref(benchmark::State& state)
{
    const sqlTable& table = Table();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "create table Resultat(Dossard integer, Nom text, Prenom text, Sexe text, Club text, Tps integer,"
                 " Clt integer, Points integer, Commentaire text)",
                 nullptr, nullptr, nullptr);
    // One transaction round all the inserts; otherwise each would be a transaction of its own and
    // the preparation would be slower.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into Resultat values(?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < table.GetNbColumns(); ++c)
        {
            // Null is tested first, so an empty cell is not bound as a number or text. Parameters
            // count from 1, hence c + 1. SQLITE_TRANSIENT makes SQLite copy the text at once,
            // which is needed because the UTF-8 buffer is a temporary that dies with the
            // statement.
            const sqlData* v = table.GetCellData(c, r);
            if (v->IsNull())
                sqlite3_bind_null(insert, c + 1);
            else if (v->IsNumber())
                sqlite3_bind_int(insert, c + 1, v->GetLong());
            else
                sqlite3_bind_text(insert, c + 1, v->UnLoad().utf8_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        // A stepped statement must be reset before it can be bound and run again. Reset keeps the
        // old bindings, but all nine are bound anew for each row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);

    TempFolder folder("rt-csv-bench");
    const std::string path = folder.Native("ref.csv");
    for (auto _ : state)
    {
        // The timed part runs from preparing the query to closing the file, with the whole output
        // gathered in memory first.
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "select * from Resultat", -1, &select, nullptr);
        const int columns = sqlite3_column_count(select);
        std::string out;
        for (int c = 0; c < columns; ++c)
        {
            if (c)
                out += ',';
            AppendShellField(out, reinterpret_cast<const unsigned char*>(sqlite3_column_name(select, c)), ',');
        }
        out += "\r\n";
        while (sqlite3_step(select) == SQLITE_ROW)
        {
            for (int c = 0; c < columns; ++c)
            {
                if (c)
                    out += ',';
                // SQLite turns integers into text here and returns a null pointer for null. The
                // text is valid only until the next step, so it is appended at once.
                AppendShellField(out, sqlite3_column_text(select, c), ',');
            }
            out += "\r\n";
        }
        // Finalized in each pass: sqlite3_close refuses to close a connection that still has
        // statements.
        sqlite3_finalize(select);
        // Binary mode keeps the CR LF pairs as they are on every platform.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
    sqlite3_close(db);
}

// ---------------------------------------------------------------- value counts

void CountValues_ours(benchmark::State& state)
{
    const sqlTable& table = Table();
    const int club = table.GetIndexColumn("Club");
    for (auto _ : state)
    {
        // The caller owns the returned table; the unique_ptr frees it within the pass, so that is
        // timed too.
        std::unique_ptr<sqlTable> counts(table.CountValues(club));
        benchmark::DoNotOptimize(counts->GetNbRows());
    }
}

struct TextHash
{
    size_t operator()(const wxString& key) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(key.wc_str(), key.length()));
    }
};

// The texts counted in a hash map, then sorted: what any count must do.
void CountValues_ref(benchmark::State& state)
{
    const sqlTable& table = Table();
    const int club = table.GetIndexColumn("Club");
    for (auto _ : state)
    {
        std::unordered_map<wxString, int, TextHash> counts;
        // A new key starts at 0, so its first row makes it 1. The end result is 2,000 clubs with a
        // count of 10 each.
        for (int r = 0; r < kRows; ++r)
            ++counts[table.GetCellData(club, r)->UnLoad()];
        std::vector<std::pair<wxString, int>> sorted(counts.begin(), counts.end());
        // Pairs compare by text first, and as the texts are distinct the count never decides.
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.size());
    }
}

// Runs before main. The goal names are the benchmark names up to the slash, so they must change
// together.
[[maybe_unused]] const bool kGoals =
    (benchRatio::SetGoal("ExportCSV", 1.5), benchRatio::SetGoal("DumpReread", 3.0), true);
} // namespace

BENCHMARK(DumpReread_ours)->Name("DumpReread/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(DumpReread_ref)->Name("DumpReread/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportCSV_ours)->Name("ExportCSV/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportCSV_ref)->Name("ExportCSV/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(CountValues_ours)->Name("CountValues/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CountValues_ref)->Name("CountValues/ref")->Unit(benchmark::kMillisecond);
