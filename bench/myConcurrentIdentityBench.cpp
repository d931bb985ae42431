// The identity update of 2,000 licence registrations on SQLite: each
// registration's licence holder read and the registration stored with its
// marker and identity (myConcurrentIdentity::VerifyIdentities, update mode),
// beside the same look-ups and updates by bare prepared statements of the
// SQLite library in one transaction (goal: at most 2x and 5 s). Runs in
// resources/ (scripts/run-bench).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "advPrompt.h"
#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myConcurrentIdentity.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace concurrentIdentityBench
{
constexpr int kRegistrations = 2000;

// Licence holders KVB1 .. KVB2000; the registrations of event 5 carry them,
// one in five with another name, one in seven with another sex.
std::vector<std::string> Statements()
{
    const std::string n = std::to_string(kRegistrations);
    // A recursive query that yields the numbers 1 to 2000, so one insert can produce a whole
    // table. It stands between the Insert Into and its Select, and serves both the licence holders
    // and the registrations.
    const std::string series = "With Recursive s(n) As (Select 1 Union All Select n + 1 From s Where n < " + n + ") ";
    // Registration 5 is named AUTRE5 where the holder is NOM5. The sex test is true when exactly
    // one of "even" and "multiple of 7" holds: 7 gives F against the holder's M, 14 gives M
    // against F, and other numbers agree. The year is 2000 + n % 15 on both sides, so it does not
    // differ.
    return {"Insert Into Evenement (Code, Code_activite) Values (5, 'ALP')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite) Values (5, 1, 'ALP', "
            "'KVB')",
            "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance) " + series +
                "Select 'KVB' || n, 'NOM' || n, 'Prenom', Case When n % 2 = 0 Then 'F' Else 'M' End, "
                "(2000 + n % 15) || '-01-01' From s",
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, An, Dossard) " + series +
                "Select 5, 'KVB' || n, Case When n % 5 = 0 Then 'AUTRE' || n Else 'NOM' || n End, 'Prenom', "
                "Case When (n % 2 = 0) <> (n % 7 = 0) Then 'F' Else 'M' End, 2000 + n % 15, n From s"};
}

// Both benchmarks take their database from this one fixture, and each opens its own connection to
// the file by its path.
class Reference
{
public:
    static Reference* Get() { return benchFixture::Once<Reference>(); }
    bool IsReady() const { return database.IsReady(); }
    Reference() : database("identities", Statements()) {}
    benchDatabaseFile database;
};

// Answers Yes to the confirmation.
class YesPrompt : public advPrompt
{
public:
    int Message(const wxString&, const wxString&, long) override { return wxYES; }
    // Returns index 0 without asking, so that no dialog can hold up the run.
    int Choice(const wxString&, const wxString&, const wxArrayString&, int) override { return 0; }
};

using Clock = std::chrono::steady_clock;

void VerifyIdentitiesOurs(benchmark::State& state)
{
    Reference* reference = Reference::Get();
    sqlSQLite engine("bench", false);
    if (!reference || !engine.Connect(wxString(), wxString::FromUTF8(reference->database.path), wxString(),
                                      wxString(), 0, wxString()))
    {
        state.SkipWithError("no database");
        return;
    }
    YesPrompt yes;
    // The scope holds a pointer to yes, which is declared before it and so is destroyed after it.
    advPrompt::Hook::Scope prompt(&yes);
    myBase base(&engine);
    base.LoadEvenement(5);
    base.LoadEpreuve(5, 0);
    sqlTable* resultat = base.LoadResultat(5);
    // A short table would make the run look faster than it is, so the count must match exactly.
    if (!resultat || resultat->GetNbRows() != kRegistrations)
    {
        state.SkipWithError("no registrations");
        return;
    }
    // VerifyIdentities works on a list of row indexes; this one names every registration, 0 to
    // 1999.
    std::vector<int> rows;
    for (int row = 0; row < resultat->GetNbRows(); ++row)
        rows.push_back(row);
    myConcurrentChecks::Page page;
    page.base = &base;
    double worst = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        // Only this call is timed. Connecting and loading the tables happen once, before the loop.
        myConcurrentIdentity::VerifyIdentities(page, *resultat, rows, true);
        worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["worst_s"] = worst;
    state.counters["goal_s"] = 5;
    // The limit of 2.0 applies to the pair of benchmarks sharing this name before the slash. The 5
    // s goal is only shown beside the worst time as a counter.
    benchRatio::SetGoal("VerifyIdentities2000", 2.0);
}

// The same reads and writes: per registration one prepared select of its
// licence holder and one prepared update of its marker and identity.
void VerifyIdentitiesRef(benchmark::State& state)
{
    Reference* reference = Reference::Get();
    sqlite3* db = nullptr;
    if (!reference || sqlite3_open(reference->database.path.c_str(), &db) != SQLITE_OK)
    {
        // SQLite can hand back a connection even when opening fails, and it has to be closed. When
        // the fixture is missing db is still null, which sqlite3_close accepts and ignores.
        sqlite3_close(db);
        state.SkipWithError("no database");
        return;
    }
    struct Registration
    {
        // The order of the fields matches the columns of both selects below, because the rows are
        // stored by position.
        std::string code, nom, prenom, sexe, an;
    };
    std::vector<Registration> registrations;
    sqlite3_stmt* list = nullptr;
    // The registrations are read once, before the timing. They stay as read while the loop updates
    // the database, so each round works out the same markers and does the same work.
    sqlite3_prepare_v2(db, "Select Code_coureur, Nom, Prenom, Sexe, An From Resultat Where Code_evenement = 5",
                       -1, &list, nullptr);
    // A NULL cell comes back as a null pointer and becomes an empty string. The text is copied
    // because SQLite's pointer is no longer valid after the next step, reset or finalize.
    const auto text = [](sqlite3_stmt* statement, int column) {
        const unsigned char* cell = sqlite3_column_text(statement, column);
        return std::string(cell ? reinterpret_cast<const char*>(cell) : "");
    };
    while (sqlite3_step(list) == SQLITE_ROW)
        registrations.push_back({text(list, 0), text(list, 1), text(list, 2), text(list, 3), text(list, 4)});
    sqlite3_finalize(list);
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    // strftime reduces a birth date such as 2001-01-01 to "2001", so it can be compared as text
    // with the registration's An.
    sqlite3_prepare_v2(db, "Select Code_coureur, Nom, Prenom, Sexe, strftime('%Y', Naissance) From Coureur Where "
                           "Code_coureur = ?",
                       -1, &select, nullptr);
    sqlite3_prepare_v2(db, "Update Resultat Set Modif_manuel = ?, Nom = ?, Prenom = ?, Sexe = ?, An = ? Where "
                           "Code_evenement = 5 And Code_coureur = ?",
                       -1, &update, nullptr);
    for (auto _ : state)
    {
        // One transaction spans the round; otherwise each update would be committed separately,
        // and the cost of those commits would dominate the time.
        sqlite3_exec(db, "Begin", nullptr, nullptr, nullptr);
        for (Registration& r : registrations)
        {
            sqlite3_bind_text(select, 1, r.code.c_str(), -1, SQLITE_STATIC);
            // These defaults stand when no licence holder has the code: the marker is "?" and the
            // registration's own identity is written back unchanged.
            std::string marker = "?";
            Registration found = r;
            if (sqlite3_step(select) == SQLITE_ROW)
            {
                found = {text(select, 0), text(select, 1), text(select, 2), text(select, 3), text(select, 4)};
                // The first difference decides: name, then sex, then year. As inserted,
                // registration 35 differs in name and sex and gets "I", 7 differs only in sex and
                // gets "S", and 1 agrees and gets an empty marker.
                marker = r.nom + " " + r.prenom != found.nom + " " + found.prenom ? "I"
                         : r.sexe != found.sexe                                    ? "S"
                         : r.an != found.an                                        ? "A"
                                                                                    : "";
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // this must come before the next code is bound. The strings in found are copies and
            // survive it.
            sqlite3_reset(select);
            // The order follows the question marks of the update, whose indexes start at 1, hence
            // i + 1. SQLITE_STATIC means SQLite does not copy the text, so marker, found and r
            // must stay unchanged until the step is done.
            const std::string* values[] = {&marker, &found.nom, &found.prenom, &found.sexe, &found.an, &r.code};
            for (int i = 0; i < 6; ++i)
                sqlite3_bind_text(update, i + 1, values[i]->c_str(), -1, SQLITE_STATIC);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "Commit", nullptr, nullptr, nullptr);
    }
    // The statements go before the connection, since sqlite3_close refuses to close while prepared
    // statements are still open.
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// Registered inside the namespace, so the functions need no qualifier. The part of the name before
// the slash is the one passed to SetGoal above.
BENCHMARK(VerifyIdentitiesOurs)->Name("VerifyIdentities2000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyIdentitiesRef)->Name("VerifyIdentities2000/ref")->Unit(benchmark::kMillisecond);
} // namespace concurrentIdentityBench
