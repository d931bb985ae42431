// The competitor tools page's national update of everything (nation,
// committee, club, year, category, points, licence validity) over 2,000
// registrations with 100,000 licences, their season teams, 200 clubs and four
// points lists on SQLite, beside the same seven passes as bare prepared
// look-ups and updates of the client library, one transaction per pass.
// Beside them: 2,000 code conversions through the correspondence table, and
// 1,000 records of the federation's listing parsed.
// The same update on the test MariaDB (RT_MYSQL_*; skipped without).
// Goals: ours <= 2.0 x the bare passes and <= 10 s (on MariaDB too); the
// conversions <= 10 s; the listing <= 50 ms.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "benchDatabaseFile.h"
#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myConcurrentOutils.h"
#include "myListeRules.h"
#include "sqlMySQL.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace concurrentOutilsBench
{
// The three sizes must keep this order: registration numbers go up to 2,000, points exist for
// licences up to 20,000 and licences up to 100,000, so each registration number has a licence and
// points.
constexpr int kRegistrations = 2000;
constexpr int kLicences = 100000;
constexpr int kListEntries = 20000;
// The second letter of each name also enters the generated points, see Statements(), so the
// letters must differ for the lists to differ.
const char* const kLists[] = {"FFU", "FPU", "FBU", "FOU"};

// Code(9) is "KVB9" and Code(10) is "IFO10". The number stays the same on both sides, so IFO10
// leads to licence KVB10 through Correspondance.
std::string Code(int n)
{
    // One in ten registrations is international, its licence through the
    // correspondence.
    return n % 10 == 0 ? "IFO" + std::to_string(n) : "KVB" + std::to_string(n);
}

// The rows of 1 to n as a select of column i: SQLite's recursive list or
// MariaDB's sequence table.
std::string Numbers(bool mariadb, int first, int last)
{
    // seq_1_to_200 is a table MariaDB's Sequence engine supplies by its name alone. Both forms are
    // aliased n with a column i, so the statements below can use either one unchanged.
    if (mariadb)
        return "(Select seq As i From seq_" + std::to_string(first) + "_to_" + std::to_string(last) + ") n";
    return "(With Recursive r(i) As (Select " + std::to_string(first) + " Union All Select i + 1 From r Where i < " +
           std::to_string(last) + ") Select i From r) n";
}

// MariaDB reads || as a logical or by default, so it needs Concat(). Callers put arithmetic in
// brackets, as in (i % 30), because || binds tighter than % in SQLite.
std::string Concat(bool mariadb, const std::string& a, const std::string& b)
{
    return mariadb ? "Concat(" + a + ", " + b + ")" : "(" + a + " || " + b + ")";
}

std::vector<std::string> Statements(bool mariadb = false)
{
    // The seeded values send the look-ups down different paths. Even licences have a season team,
    // but only those divisible by 3 as well carry a team name; the others fall back to the club.
    // Every seventh licence ends on 2021-09-30, the others on 2022-10-01. Club numbers i % 200
    // match the clubs 0 to 199.
    std::vector<std::string> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_liste) Values "
        "(1, 'FOND', 'KVB', '2022', 522)",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_grille_categorie) Values (1, 1, 'FOND', 'KVB', '2022', 'CL', 'G1')",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max, Sexe, "
        "Type) Values ('FOND', 'KVB', '2022', 'G1', 'U16', 2006, 2009, 'T', 'C'), "
        "('FOND', 'KVB', '2022', 'G1', 'U21', 2001, 2005, 'T', 'C'), "
        "('FOND', 'KVB', '2022', 'G1', 'SEN', 1900, 2000, 'M', 'C'), "
        "('FOND', 'KVB', '2022', 'G1', 'SENF', 1900, 2000, 'F', 'C')",
        "Insert Into Coureur (Code_coureur, Code_nation, Code_comite, Code_club, Date_validite, Naissance, Info) "
        "Select " +
            Concat(mariadb, "'KVB'", "i") + ", 'FRA', " + Concat(mariadb, "'C'", "(i % 30)") +
            ", i % 200, Case When i % 7 = 0 Then '2021-09-30' Else '2022-10-01' End, " +
            Concat(mariadb, "(1960 + i % 50)", "'-03-04'") + ", '300' From " + Numbers(mariadb, 1, kLicences),
        "Insert Into Coureur_Equipe (matric, Code_saison, Code_comite, Nom_club) Select i, '2022', " +
            Concat(mariadb, "'E'", "(i % 30)") + ", Case When i % 3 = 0 Then " + Concat(mariadb, "'EQUIPE '", "i") +
            " Else Null End From " + Numbers(mariadb, 1, kLicences) + " Where i % 2 = 0",
        "Insert Into Club (Matric, Nom_reduit) Select i, " + Concat(mariadb, "'CLUB '", "i") + " From " +
            Numbers(mariadb, 0, 199),
    };
    // to_string(list[1]) gives the letter's character code, 70 for the F of FFU. Licence 1 then
    // has (7 + 70) % 1000 / 10.0 = 7.7 there and 7.3 in FBU (66), its lowest of the four. The 10.0
    // keeps the decimals.
    for (const char* list : kLists)
        sql.push_back("Insert Into Classement_Coureur (Code_coureur, Type_classement, Code_liste, Point) Select " +
                      Concat(mariadb, "'KVB'", "i") + ", '" + std::string(list) + "', 522, (i * 7 + " +
                      std::to_string(list[1]) + ") % 1000 / 10.0 From " + Numbers(mariadb, 1, kListEntries));
    // Both inserts are built as one statement with many rows, which costs one parse and one write
    // instead of thousands.
    std::string registrations = "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Sexe, An) Values ";
    std::string correspondences = "Insert Into Correspondance (Code1, Code2) Values ";
    for (int n = 1; n <= kRegistrations; ++n)
    {
        registrations += (n > 1 ? ", (1, '" : "(1, '") + Code(n) + "', 'NOM', '" + (n % 2 ? "M" : "F") + "', " +
                         std::to_string(1980 + n % 30) + ")";
        // The first correspondence comes at n = 10, so the comma starts after it; the
        // registrations start theirs after n = 1.
        if (n % 10 == 0)
            correspondences += (n > 10 ? ", ('" : "('") + Code(n) + "', 'KVB" + std::to_string(n) + "')";
    }
    sql.push_back(registrations);
    sql.push_back(correspondences);
    return sql;
}

class Event : public benchDatabase
{
public:
    static Event* Get() { return benchFixture::Once<Event>(); }
    Event() : benchDatabase("concurrent_outils", Statements()) {}
};

class EventMariaDB
{
public:
    static EventMariaDB* Get() { return benchFixture::Once<EventMariaDB>(); }
    EventMariaDB() : database("outils", wxString(), false)
    {
        // The schema is looked up under the working directory, so the benchmark has to be started
        // where database/mariadb lies.
        if (!database.ready || !database.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql"))
            return;
        for (const std::string& sql : Statements(true))
            if (!database.engine->Query(wxString::FromUTF8(sql)))
                return;
        // Set last: if the schema or a statement fails, engine stays null and IsReady() answers
        // false, so a half-filled database is not measured. The pointer is owned by `database`.
        engine = database.engine.get();
    }
    bool IsReady() const { return engine != nullptr; }
    benchMySQLDatabase<sqlMySQL> database;
    sqlEngine* engine = nullptr;
};

// The update of everything on the engine: the best time of the rounds.
double UpdateAll(benchmark::State& state, sqlEngine* engine)
{
    myBase base(engine);
    base.SetActiveSaison("2022");
    base.LoadEvenement(1);
    base.LoadEpreuve(1, 0);
    base.LoadResultat(1);
    // Row 0, the single race of the event, is copied into the table's record first, because the
    // next call reads the race from that record.
    base.GetTable("Epreuve")->CopyRowToRecord(0);
    base.LoadCategorieBaseEpreuve(*base.GetTable("Epreuve")->GetRecord());
    // A short load would make the update look fast, so the run stops here. Callers recognise a
    // failure by the negative result; a real time cannot be below zero.
    if (base.GetTable("Resultat")->GetNbRows() != kRegistrations)
    {
        state.SkipWithError("registrations not loaded");
        return -1;
    }
    myConcurrentOutils::Page page;
    page.base = &base;
    double best = 1e9;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!myConcurrentOutils::UpdateGlobalKVB(page))
        {
            state.SkipWithError("the update failed");
            return -1;
        }
        // The best round is kept on both sides of the ratio, which reduces the effect of
        // disturbances from the rest of the machine.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void OursMariaDB(benchmark::State& state)
{
    EventMariaDB* event = EventMariaDB::Get();
    if (!event)
    {
        state.SkipWithError("no test MariaDB (RT_MYSQL_*)");
        return;
    }
    const double best = UpdateAll(state, event->engine);
    if (best >= 0)
        std::printf("UpdateGlobalKVB2000/mariadb: best %.2f s (goal <= 10 s: %s)\n", best,
                    best <= 10 ? "met" : "NOT MET");
}

void Ours(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    const double best = UpdateAll(state, event->engine.get());
    if (best < 0)
        return;
    // Seconds times 1e9 makes nanoseconds. Reference() records its time in the same unit under the
    // same name, with the flag set to true.
    benchRatio::Record("UpdateGlobalKVB2000", false, best * 1e9);
    std::printf("UpdateGlobalKVB2000/ours: best %.2f s (goal <= 10 s: %s)\n", best, best <= 10 ? "met" : "NOT MET");
}

// The bare passes: one prepared statement per look-up and per update.
class Bare
{
public:
    // m_ok starts from the result of opening and can only turn false afterwards, so one Ok() at
    // the end covers opening, preparing, updates and Exec.
    explicit Bare(const std::string& path) { m_ok = sqlite3_open(path.c_str(), &m_db) == SQLITE_OK; }
    // A copy would finalize the same statements and close the same connection a second time.
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    ~Bare()
    {
        // The statements must go before the connection, as sqlite3_close refuses while some are
        // left. An entry that failed to prepare is null, which sqlite3_finalize accepts.
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            m_ok = false;
        m_statements.push_back(s);
        return s;
    }
    // The first column of the first row of the statement bound to one text;
    // empty without a row.
    std::string One(sqlite3_stmt* s, const std::string& key, int column = 0)
    {
        // Reset comes first because the statement may still stand on the row of the previous call,
        // and SQLite refuses to bind it in that state. A NULL column gives the same empty string
        // as a missing row, which callers use to try the next source.
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_type(s, column) == SQLITE_NULL)
            return {};
        // SQLite's text pointer lasts only until the statement is stepped, reset or finalized;
        // returning a string copies it in time.
        return reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    }
    void Update(sqlite3_stmt* s, const std::vector<std::string>& values)
    {
        sqlite3_reset(s);
        int i = 1;
        // Values bind in order from index 1, empty ones as NULL. {value, code} therefore fills Set
        // ... = ? and then Code_coureur = ?.
        for (const std::string& v : values)
            if (v.empty())
                sqlite3_bind_null(s, i++);
            else
                sqlite3_bind_text(s, i++, v.c_str(), -1, SQLITE_TRANSIENT);
        m_ok = m_ok && sqlite3_step(s) == SQLITE_DONE;
    }
    void Exec(const char* sql) { m_ok = m_ok && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool Ok() const { return m_ok; }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    bool m_ok = false;
};

void Reference(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    // Opens a connection of its own on the event's database file, so the bare passes do not go
    // through the engine that Ours() uses.
    Bare bare(event->file.path);
    sqlite3_stmt* correspondence =
        bare.Prepare("Select Code2 From Correspondance Where Code1 = ? And Code2 Like 'KVB%'");
    sqlite3_stmt* licence = bare.Prepare("Select Code_nation, Code_comite, Code_club, Naissance, Date_validite, Info "
                                         "From Coureur Where Code_coureur = ?");
    sqlite3_stmt* team =
        bare.Prepare("Select Code_comite, Nom_club From Coureur_Equipe Where matric = ? And Code_saison = '2022'");
    sqlite3_stmt* club = bare.Prepare("Select Nom_reduit From Club Where Matric = ?");
    sqlite3_stmt* points = bare.Prepare(
        "Select Point From Classement_Coureur Where Code_coureur = ? And Type_classement = ? And Code_liste = 522");
    // The index in this list is the pass number of the loop below: updates[pass] writes the column
    // computed by case `pass`, so both orders must change together.
    const char* columns[] = {"Nation", "Comite", "Club", "An", "Categ", "Point", "Modif_manuel"};
    std::vector<sqlite3_stmt*> updates;
    for (const char* column : columns)
        updates.push_back(bare.Prepare(
            ("Update Resultat Set " + std::string(column) + " = ? Where Code_evenement = 1 And Code_coureur = ?")
                .c_str()));
    if (!bare.Ok())
    {
        state.SkipWithError("statements not prepared");
        return;
    }
    std::vector<std::string> codes;
    for (int n = 1; n <= kRegistrations; ++n)
        codes.push_back(Code(n));
    // KVB codes are returned unchanged; others go through the correspondence. The callers take
    // substr(3) of the result, which throws on an empty string, so each international registration
    // needs its Correspondance row.
    const auto national = [&](const std::string& code) {
        return code.rfind("KVB", 0) == 0 ? code : bare.One(correspondence, code);
    };
    double best = 1e9;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < 7; ++pass)
        {
            bare.Exec("Begin");
            for (int n = 1; n <= kRegistrations; ++n)
            {
                const std::string& code = codes[n - 1];
                std::string value;
                switch (pass)
                {
                // Looked up by the code as it stands: an IFO code has no licence row, so its
                // nation is written as NULL.
                case 0: value = code.rfind("KVB", 0) == 0 ? "FRA" : bare.One(licence, code, 0); break;
                case 1:
                {
                    const std::string kvb = national(code);
                    // matric holds the bare number, so the three letters are dropped: "KVB12" is
                    // looked up as "12". An odd number has no team and takes the licence's
                    // committee.
                    value = bare.One(team, kvb.substr(3), 0);
                    if (value.empty())
                        value = bare.One(licence, kvb, 1);
                    break;
                }
                case 2:
                {
                    const std::string kvb = national(code);
                    // Licence 12 finds the team name "EQUIPE 12". Licence 14 has a team without a
                    // name, so its club number 14 leads to "CLUB 14".
                    value = bare.One(team, kvb.substr(3), 1);
                    if (value.empty())
                        value = bare.One(club, bare.One(licence, kvb, 2));
                    break;
                }
                // The year is the first four characters of the birth date: "1961-03-04" gives
                // "1961". Without a licence the empty string stays empty.
                case 3: value = bare.One(licence, code, 3).substr(0, 4); break;
                // No look-up here: odd n were registered as "M" and even n as "F", so the parity
                // picks the category.
                case 4: value = n % 2 ? "SEN" : "SENF"; break;
                case 5:
                    for (const char* list : kLists)
                    {
                        // Bound by hand because One() fills a single parameter. The list names are
                        // constants that live as long as the program, so SQLITE_STATIC needs no
                        // copy.
                        sqlite3_reset(points);
                        sqlite3_bind_text(points, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_text(points, 2, list, -1, SQLITE_STATIC);
                        if (sqlite3_step(points) == SQLITE_ROW)
                        {
                            const std::string p = reinterpret_cast<const char*>(sqlite3_column_text(points, 0));
                            // Keeps the lowest points of the four lists. They are compared as
                            // numbers, since as text "10.5" would sort before "9.1". With no row
                            // in a list, value is left as it was.
                            if (value.empty() || std::stod(p) < std::stod(value))
                                value = p;
                        }
                    }
                    break;
                case 6:
                    // ISO dates sort as text in calendar order. Licence 7 ends on 2021-09-30,
                    // below the limit, and gets 'D'; licence 8 ends on 2022-10-01 and gets NULL.
                    if (bare.One(licence, national(code), 4).compare("2021-10-01") < 0)
                        value.assign(1, 'D');
                    break;
                }
                // Runs even when nothing was found, so a pass makes 2,000 updates and clears older
                // values with NULL.
                bare.Update(updates[pass], {value, code});
            }
            bare.Exec("Commit");
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!bare.Ok())
        state.SkipWithError("a bare statement failed");
    benchRatio::Record("UpdateGlobalKVB2000", true, best * 1e9);
    benchRatio::SetGoal("UpdateGlobalKVB2000", 2.0);
}

void Conversions(benchmark::State& state)
{
    Event* event = benchReady(state, Event::Get());
    if (!event)
        return;
    // Gives each KVB registration a counterpart with the same number: Substr counts from 1, so
    // position 4 of "KVB12" starts "12" and the pair is IFO12, KVB12. Or Ignore passes over rows
    // that would break a unique key.
    event->engine->Query("Insert Or Ignore Into Correspondance (Code1, Code2) Select 'IFO' || Substr(Code_coureur, 4), "
                         "Code_coureur From Resultat Where Code_evenement = 1 And Code_coureur Like 'KVB%'");
    myBase base(event->engine.get());
    base.SetActiveSaison("2022");
    base.LoadEvenement(1);
    base.LoadEpreuve(1, 0);
    myConcurrentOutils::Page page;
    page.base = &base;
    double worst = 0;
    for (auto _ : state)
    {
        // Reloaded before the clock starts, so `worst` leaves the loading out, while the library's
        // own figure includes it.
        base.LoadResultat(1);
        // Both ways: every code renamed there and back.
        const auto start = std::chrono::steady_clock::now();
        const bool there = myConcurrentOutils::ConvertCodes(page, "KVB", "FIS");
        const bool back = myConcurrentOutils::ConvertCodes(page, "FIS", "KVB");
        // Halved because two conversions were timed: 3 s for the way there and back count as 1.5 s
        // per pass.
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 2;
        worst = std::max(worst, took);
        if (!there || !back)
        {
            state.SkipWithError("the conversion was refused");
            return;
        }
    }
    std::printf("ConvertCodes2000: worst %.2f s per pass of %d codes (goal <= 10 s: %s)\n", worst, kRegistrations,
                worst <= 10 ? "met" : "NOT MET");
}

void Listing(benchmark::State& state)
{
    wxString text;
    // Record 6 reads "2022;6;L0006.zip;FIS;FOND;..." and ends with <br />, the separator between
    // records. The text is built once, outside the timing.
    for (int n = 1; n <= 1000; ++n)
        text += wxString::Format("2022;%d;L%04d.zip;%s;%s;01/07/2021;30/06/2022;01/07/2021<br />", n, n,
                                 n % 2 ? "KVB" : "FIS", n % 3 ? "ALPIN" : "FOND");
    double worst = 0;
    for (auto _ : state)
    {
        // A new table for each round keeps the rows of the previous one from adding to the count
        // checked below.
        sqlTable table;
        const auto start = std::chrono::steady_clock::now();
        const int rows = myListeRules::ParseListing(text, table);
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rows != 1000)
            state.SkipWithError("records lost");
    }
    std::printf("ListingParse1000: worst %.1f ms (goal <= 50 ms: %s)\n", worst * 1000,
                worst <= 0.05 ? "met" : "NOT MET");
}
} // namespace concurrentOutilsBench

BENCHMARK(concurrentOutilsBench::Ours)->Name("UpdateGlobalKVB2000/ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentOutilsBench::OursMariaDB)
    ->Name("UpdateGlobalKVB2000/mariadb")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
// Registered after the two runs of our own update, so by default it runs after them; Iterations(3)
// equals that of the SQLite run, which gives both sides the same number of rounds to find their
// best.
BENCHMARK(concurrentOutilsBench::Reference)
    ->Name("UpdateGlobalKVB2000/ref")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentOutilsBench::Conversions)->Name("ConvertCodes2000")->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentOutilsBench::Listing)->Name("ListingParse1000")->Iterations(10)->Unit(benchmark::kMillisecond);
