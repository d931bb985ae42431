// The forerunner dialog's completion over 10,000 reference forerunners on
// SQLite: the typed texts of a search (a code prefix, a name prefix growing
// letter by letter, a name and first-name pair), each answered by
// myForerunnerRules::SearchOuvreur (bound prefixes, at most 30 rows into a
// table), beside the same selects through a bare prepared statement of the
// SQLite library. The time of one keystroke is shown beside its goal
// (100 ms). Runs in resources/ (scripts/run-bench).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myForerunnerRules.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace forerunnerBench
{
constexpr int kForerunners = 10000;
// The keystrokes: what the field holds after each.
const char* const kTyped[] = {"1", "12", "123", "D", "DU", "DUP", "DUPO", "DUPONT,", "DUPONT, J"};
constexpr int kKeystrokes = static_cast<int>(std::size(kTyped));

// Codes 1 .. 10000; names spread over 26 letters, a tenth of them DUPONTn.
std::string ReferenceStatement()
{
    return "Insert Into Ouvreur (Code, Nom, Prenom, Handicap_alpin) With Recursive s(n) As (Select 1 Union All "
           "Select n + 1 From s Where n < " +
           std::to_string(kForerunners) +
           ") Select n, Case When n % 10 = 0 Then 'DUPONT' || n Else char(65 + n % 26) || 'NOM' || n End, "
           "Case When n % 2 = 0 Then 'Jean' Else 'Paul' End, n % 20 From s";
}

class Reference
{
public:
    static Reference* Get() { return benchFixture::Once<Reference>(); }
    bool IsReady() const { return database.IsReady(); }
    Reference() : database("forerunners", {ReferenceStatement()}) {}
    benchDatabaseFile database;
};

using Clock = std::chrono::steady_clock;

void ForerunnerCompletionOurs(benchmark::State& state)
{
    Reference* reference = Reference::Get();
    if (!reference)
    {
        state.SkipWithError("the reference database could not be made");
        return;
    }
    sqlSQLite engine("bench", false);
    if (!engine.Connect(wxString(), wxString::FromUTF8(reference->database.path), wxString(), wxString(), 0,
                        wxString()))
    {
        state.SkipWithError("no connection");
        return;
    }
    size_t rows = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        for (const char* typed : kTyped)
        {
            std::unique_ptr<sqlTable> found(myForerunnerRules::SearchOuvreur(engine, typed));
            rows += found ? static_cast<size_t>(found->GetNbRows()) : 0;
        }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    benchmark::DoNotOptimize(rows);
    state.counters["keystroke_ms"] = ms / static_cast<double>(state.iterations() * kKeystrokes);
    state.counters["goal_ms"] = 100;
    benchRatio::SetGoal("ForerunnerCompletion", 3.0);
}

// The same selects, prepared once per text by the bare library, each row's
// columns read as texts.
void ForerunnerCompletionRef(benchmark::State& state)
{
    Reference* reference = Reference::Get();
    sqlite3* db = nullptr;
    if (!reference || sqlite3_open(reference->database.path.c_str(), &db) != SQLITE_OK)
    {
        sqlite3_close(db);
        state.SkipWithError("no database");
        return;
    }
    const std::string head = "Select Code, Nom, Prenom, Handicap_alpin, Handicap_fond, Handicap_surf, Handicap_sx "
                             "From Ouvreur Where Code Is Not Null";
    size_t rows = 0;
    std::vector<std::string> cells;
    for (auto _ : state)
        for (const char* typed : kTyped)
        {
            std::string text = typed;
            std::string sql = head;
            std::vector<std::string> values;
            if (text.find_first_not_of("0123456789") == std::string::npos)
            {
                sql += " And Code Like ? Escape '!'";
                values.push_back(text + "%");
            }
            else
            {
                const size_t comma = text.find(',');
                sql += " And Nom Like ? Escape '!'";
                values.push_back(text.substr(0, comma) + "%");
                if (comma != std::string::npos && comma + 2 < text.size())
                {
                    sql += " And Prenom Like ? Escape '!'";
                    values.push_back(text.substr(comma + 2) + "%");
                }
            }
            sql += " Limit 30";
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
            for (size_t i = 0; i < values.size(); ++i)
                sqlite3_bind_text(statement, static_cast<int>(i) + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                for (int c = 0; c < 7; ++c)
                {
                    const unsigned char* cell = sqlite3_column_text(statement, c);
                    cells.emplace_back(cell ? reinterpret_cast<const char*>(cell) : "");
                }
                ++rows;
            }
            sqlite3_finalize(statement);
            cells.clear();
        }
    benchmark::DoNotOptimize(rows);
    sqlite3_close(db);
}

BENCHMARK(ForerunnerCompletionOurs)->Name("ForerunnerCompletion/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ForerunnerCompletionRef)->Name("ForerunnerCompletion/ref")->Unit(benchmark::kMillisecond);
} // namespace forerunnerBench
