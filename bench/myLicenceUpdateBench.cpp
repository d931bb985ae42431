// The mountain federation's licensee update: 30,000 central licensees and
// 200 clubs (a database of the test MariaDB) replacing the local ones (a
// second database of the same server holding the competition schema),
// through the database context, beside the same rows read with a bare
// cursor and written with one prepared statement per table in one
// transaction of the bare client library. Runs in resources/
// (scripts/run-bench); skips without RT_MYSQL_*.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <mysql.h>
#include <wx/filefn.h>
#include <wx/xml/xml.h>

#include "benchFixture.h"
#include "benchMySQL.h"
#include "benchRatio.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlMySQL.h"

namespace
{
// Together with kClubs this sizes both sides: the generated rows use seq 1 to 30000, and each gets
// club number seq Mod 200, so C0 to C199 all occur.
constexpr int kLicences = 30000;
constexpr int kClubs = 200;

// The central database with its licensees and clubs, and the local
// competition database, each reached by an engine and by the bare client.
class Databases
{
public:
    static Databases* Get() { return benchFixture::Once<Databases>(); }
    bool IsReady() const { return m_ready; }

    Databases() : central("zdpl", wxString(), false), local("licences", wxString(), false)
    {
        // Leaving here keeps m_ready false and context null, and m_keyPath stays empty, which the
        // destructor checks.
        if (!central.ready || !local.ready)
            return;
        myBase::SetDataFolder(wxGetCwd());
        // The chain stops at the first statement that fails, so each table exists before it is
        // filled and the schema is loaded before the reference data. For example seq 1 gives
        // number 100001, sex '2', birth 2001-02-04 and club C1, while seq 50 gives a NULL birth.
        // The clubs are numbered from 0 because seq Mod 200 runs from 0 to 199, so each licensee's
        // club code has its row.
        m_ready =
            central.engine->Query("Create Table Licences (ID_UTILISATEUR INT NULL, UTI_LICENCE_NUMERO CHAR(20), "
                                  "UTI_NOM CHAR(30), UTI_PRENOM CHAR(25), UTI_SEXE CHAR(1), UTI_NAISSANCE DATE NULL, "
                                  "Code_club CHAR(40), SURCLASSEMENT INT NULL, CERTIFICAT_MEDICAL CHAR(30))") &&
            central.engine->Query(wxString::Format(
                "Insert Into Licences Select seq, Concat(seq + 100000), Concat('Nom', seq), Concat('Prenom', seq), "
                "If(seq Mod 2 = 0, '1', '2'), If(seq Mod 50 = 0, Null, '2001-02-03' + Interval (seq Mod 3000) Day), "
                "Concat('C', seq Mod %d), If(seq Mod 7 = 0, 1, Null), 'oui' From seq_1_to_%d",
                kClubs, kLicences)) &&
            central.engine->Query("Create Table Club_ZDPL (Code CHAR(10) NOT NULL PRIMARY KEY, Nom CHAR(60))") &&
            central.engine->Query(wxString::Format(
                "Insert Into Club_ZDPL Select Concat('C', seq), Concat('Club ', seq) From seq_0_to_%d", kClubs - 1)) &&
            local.engine->RunScript(wxGetCwd() + "/database/mariadb/schema.sql") &&
            local.engine->RunScript(wxGetCwd() + "/database/reference.sql");
        if (!m_ready)
            return;
        // The context opens the local database as the program does, from a
        // profile; the central engine stands in for the federation's.
        m_keyPath = wxString::Format("/tmp/rt_bench_licences_%d.key", static_cast<int>(getpid()));
        myBaseContext::SetSecretKeyPath(m_keyPath);
        m_profile = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "Locale");
        m_profile->AddAttribute("engine", "mysql");
        m_profile->AddAttribute("server", benchFixture::Env("RT_MYSQL_HOST"));
        m_profile->AddAttribute("port", benchFixture::Env("RT_MYSQL_PORT"));
        m_profile->AddAttribute("db", local.name);
        m_profile->AddAttribute("user", benchFixture::Env("RT_MYSQL_USER"));
        m_profile->AddAttribute("pwd", benchFixture::Env("RT_MYSQL_PASSWORD"));
        context = std::make_unique<myBaseContext>();
        m_ready = context->OpenMySQL(m_profile.get());
        auto centralEngine = std::make_unique<sqlMySQLChrono>("Base Centrale ZDPL");
        // The leading m_ready keeps a failed OpenMySQL from being overwritten by a successful
        // connection here. An unset port is passed as 0.
        m_ready =
            m_ready && centralEngine->Connect(
                           benchFixture::Env("RT_MYSQL_HOST"), central.name, benchFixture::Env("RT_MYSQL_USER"),
                           benchFixture::Env("RT_MYSQL_PASSWORD"),
                           benchFixture::Env("RT_MYSQL_PORT").empty() ? 0 : wxAtoi(benchFixture::Env("RT_MYSQL_PORT")),
                           wxString());
        // release() gives up ownership only once the connection is made; after a failure the
        // unique_ptr still deletes the engine.
        if (m_ready)
            context->SetRemoteEngine(myBaseContext::KIND_CENTRAL_ZDPL, centralEngine.release());
    }
    ~Databases()
    {
        // The context goes first, by hand: m_profile is declared after it and would otherwise be
        // destroyed before it. The two databases, declared earlier, outlive both.
        context.reset();
        myBaseContext::SetSecretKeyPath(wxString());
        if (!m_keyPath.empty())
            wxRemoveFile(m_keyPath);
    }

    benchMySQLDatabase<sqlMySQLChrono> central;
    benchMySQLDatabase<sqlMySQLChrono> local;
    std::unique_ptr<myBaseContext> context;

private:
    std::unique_ptr<wxXmlNode> m_profile;
    wxString m_keyPath;
    bool m_ready = false;
};

void LicenceUpdateOurs(benchmark::State& state)
{
    Databases* db = Databases::Get();
    if (!db)
    {
        state.SkipWithError("RT_MYSQL_HOST is not set, or the databases could not be made");
        return;
    }
    for (auto _ : state)
        if (!db->context->UpdateLicenciesZDPL(nullptr))
            state.SkipWithError("the update failed");
    benchRatio::SetGoal("LicenseeUpdate", 1.5);
    // The goal is also a time of its own: under 60 s.
    state.counters["goal_ms"] = 60000;
}

// One statement prepared with `count` text parameters.
class BareInsert
{
public:
    // The four vectors get their final size here and are never resized, because Execute hands out
    // pointers to their elements. A failed init or prepare only leaves m_ok false, so callers must
    // check IsOk before executing.
    BareInsert(MYSQL* connection, const std::string& sql, size_t count)
        : m_statement(mysql_stmt_init(connection)), m_bind(count), m_values(count), m_lengths(count), m_nulls(count)
    {
        m_ok = m_statement && mysql_stmt_prepare(m_statement, sql.data(), sql.size()) == 0;
    }
    ~BareInsert()
    {
        if (m_statement)
            mysql_stmt_close(m_statement);
    }
    // A copy would close the same statement handle twice.
    BareInsert(const BareInsert&) = delete;
    BareInsert& operator=(const BareInsert&) = delete;

    bool IsOk() const { return m_ok; }
    // A null value becomes SQL NULL, whereas an empty text stays an empty text. The bytes are
    // copied, so the caller's row buffer is not needed afterwards.
    void Set(size_t index, const char* value, unsigned long length)
    {
        m_nulls[index] = value == nullptr;
        if (value)
            m_values[index].assign(value, length);
        else
            m_values[index].clear();
    }
    void SetText(size_t index, std::string value)
    {
        m_nulls[index] = 0;
        m_values[index] = std::move(value);
    }
    // The binds are rebuilt for each row, since setting a value can move a string's buffer and
    // change its length. Everything goes as text, and the server converts it for the numeric and
    // date columns.
    bool Execute()
    {
        for (size_t n = 0; n < m_bind.size(); ++n)
        {
            std::memset(&m_bind[n], 0, sizeof(MYSQL_BIND));
            m_lengths[n] = m_values[n].size();
            m_bind[n].buffer_type = MYSQL_TYPE_STRING;
            m_bind[n].buffer = m_values[n].data();
            m_bind[n].buffer_length = m_lengths[n];
            // The length and the null flag are passed by address and read when the statement
            // executes, so they live in members and not in locals.
            m_bind[n].length = &m_lengths[n];
            m_bind[n].is_null = &m_nulls[n];
        }
        return mysql_stmt_bind_param(m_statement, m_bind.data()) == 0 && mysql_stmt_execute(m_statement) == 0;
    }

private:
    MYSQL_STMT* m_statement;
    std::vector<MYSQL_BIND> m_bind;
    std::vector<std::string> m_values;
    std::vector<unsigned long> m_lengths;
    // Not vector<bool>, whose packed elements have no address to give to is_null.
    std::vector<char> m_nulls;
    bool m_ok = false;
};

bool Query(MYSQL* connection, const char* sql)
{
    return mysql_query(connection, sql) == 0;
}

// The licensees of the central database into the local one, mapped as the
// update maps them, then the clubs; one transaction.
bool BareUpdate(MYSQL* central, MYSQL* local)
{
    // Only codes starting with LIC are removed, the prefix given to the inserted rows below, so
    // other competitors stay and a repeated run replaces its own rows.
    if (!Query(local, "Start Transaction") || !Query(local, "Delete From Coureur Where Code_coureur like 'LIC%'"))
        return false;
    BareInsert licence(local,
                       "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance, Club, Id_utilisateur, "
                       "Surclassement, Certificat_Medical) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       9);
    // The columns are selected in the order of the insert's parameters, so row[n] always feeds
    // parameter n.
    bool ok =
        licence.IsOk() && Query(central, "Select UTI_LICENCE_NUMERO, UTI_NOM, UTI_PRENOM, UTI_SEXE, "
                                         "Cast(UTI_NAISSANCE As Char(10)), Code_club, ID_UTILISATEUR, SURCLASSEMENT, "
                                         "CERTIFICAT_MEDICAL From Licences");
    // The rows are streamed, not buffered: the central connection can take no other query until
    // this result is freed. The inserts can run meanwhile because they use the local connection.
    MYSQL_RES* rows = ok ? mysql_use_result(central) : nullptr;
    ok = ok && rows;
    while (ok)
    {
        MYSQL_ROW row = mysql_fetch_row(rows);
        if (!row)
            break;
        const unsigned long* lengths = mysql_fetch_lengths(rows);
        std::string number(row[0] ? row[0] : "", row[0] ? lengths[0] : 0);
        // Trailing spaces are cut before the prefix is added, so "100001 " becomes "LIC100001". A
        // number that is NULL, empty or blank ends up empty, and its row is skipped without
        // failing the update.
        while (!number.empty() && number.back() == ' ')
            number.pop_back();
        if (number.find_first_not_of(' ') == std::string::npos)
            continue;
        licence.SetText(0, "LIC" + number);
        licence.Set(1, row[1], lengths[1]);
        licence.Set(2, row[2], lengths[2]);
        // Only "1" gives M; any other value, NULL included, gives F.
        licence.SetText(3, row[3] && std::strcmp(row[3], "1") == 0 ? "M" : "F");
        // A missing, empty or zero date is stored as NULL.
        const bool noBirth = !row[4] || lengths[4] == 0 || std::strcmp(row[4], "0000-00-00") == 0;
        licence.Set(4, noBirth ? nullptr : row[4], lengths[4]);
        licence.Set(5, row[5], lengths[5]);
        // A missing user id is stored as 0, unlike the other nullable columns, which keep their
        // NULL.
        licence.SetText(6, row[6] ? std::string(row[6], lengths[6]) : "0");
        licence.Set(7, row[7], lengths[7]);
        licence.Set(8, row[8], lengths[8]);
        ok = licence.Execute();
    }
    // Also reached after a failed insert: freeing reads off the rows left over, so the connection
    // can take the clubs' query.
    if (rows)
        mysql_free_result(rows);

    BareInsert club(local, "Insert Into Club_ZDPL (Code, Nom) Values (?, ?)", 2);
    // The central query comes last because it opens a result that must be fetched; a failure
    // earlier in the chain never leaves one pending.
    ok =
        ok && club.IsOk() && Query(local, "Delete From Club_ZDPL") && Query(central, "Select Code, Nom From Club_ZDPL");
    MYSQL_RES* clubs = ok ? mysql_use_result(central) : nullptr;
    ok = ok && clubs;
    while (ok)
    {
        MYSQL_ROW row = mysql_fetch_row(clubs);
        if (!row)
            break;
        const unsigned long* lengths = mysql_fetch_lengths(clubs);
        club.Set(0, row[0], lengths[0]);
        club.Set(1, row[1], lengths[1]);
        ok = club.Execute();
    }
    if (clubs)
        mysql_free_result(clubs);
    // The query stands before ok so that the rollback is sent too. The result is true only when
    // each step passed and the commit itself succeeded.
    return Query(local, ok ? "Commit" : "Rollback") && ok;
}

// Works on the same two databases as the other benchmark, through their bare connections, so both
// handle the same central rows.
void LicenceUpdateRef(benchmark::State& state)
{
    Databases* db = Databases::Get();
    if (!db)
    {
        state.SkipWithError("RT_MYSQL_HOST is not set, or the databases could not be made");
        return;
    }
    for (auto _ : state)
        if (!BareUpdate(db->central.bare, db->local.bare))
            state.SkipWithError(mysql_error(db->local.bare));
}
} // namespace

// The iteration count is fixed, so the library does not choose its own; each iteration is a whole
// update of 30,000 licensees and 200 clubs.
BENCHMARK(LicenceUpdateOurs)->Name("LicenseeUpdate/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LicenceUpdateRef)->Name("LicenseeUpdate/ref")->Unit(benchmark::kMillisecond)->Iterations(3);
