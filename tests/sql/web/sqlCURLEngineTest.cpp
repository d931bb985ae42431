// The web database engine against the server script on loopback
// (tests/services/webdb: resources/web/cloudMain.php under PHP over MariaDB).
#include <memory>
#include <random>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "sqlBase.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// An unset variable gives an empty string, because FromUTF8 must not be handed the null pointer
// that getenv returns. A missing setting therefore shows up as a failed Connect or Login and not
// as a crash.
wxString Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

// The generator is static and seeded once per process, so tests and runs that share one database
// are very unlikely to pick the same name. The eight hex digits keep leading zeros: a drawn 42
// gives T_0000002a.
wxString NewTableName()
{
    static std::mt19937 random(std::random_device{}());
    return wxString::Format("T_%08x", static_cast<unsigned>(random()));
}

// The shared engine is opened on the first call of Engine(), so a test that never calls it makes
// no login. Engines built through Connect report to the same sink, which lets a test check the
// messages of several sessions together.
class CurlEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureCurlGlobal(); }
    // The drops go through the test's own logged-in session, so they run only if a table was named
    // and the engine was opened. "If Exists" covers a test that stopped between naming its table
    // and creating it.
    void TearDown() override
    {
        if (!m_dropped.empty() && m_engine)
            for (const wxString& name : m_dropped)
                m_engine->Query("Drop Table If Exists " + name);
    }

    // A connected engine (logged in when asked), reporting to the sink.
    std::unique_ptr<sqlCURL> Connect(bool login)
    {
        // The engine is returned even when a step fails: ADD_FAILURE records the failure and
        // carries on, since the fatal ASSERT macros cannot be used in a function that returns a
        // value. Callers get a non-null pointer but not necessarily a usable session.
        auto engine = std::make_unique<sqlCURL>("web");
        engine->SetMessage(&sink);
        if (!engine->Connect(Env("RT_WEBDB_HOST"), Env("RT_WEBDB_PATH"), Env("RT_WEBDB_CONNECT"), "", 0, ""))
            ADD_FAILURE() << "Connect: " << sink.All();
        // The profile has to be set before the code is sent, and the && skips Login when
        // SetProfile fails.
        if (login && !(engine->SetProfile(Env("RT_WEBDB_PROFILE")) && engine->Login(Env("RT_WEBDB_CODE"))))
            ADD_FAILURE() << "Login: " << sink.All();
        return engine;
    }
    // The logged-in engine of the test; the tables it names are dropped at
    // the end.
    sqlCURL& Engine()
    {
        if (!m_engine)
            m_engine = Connect(true);
        return *m_engine;
    }
    wxString Table()
    {
        // The name is recorded before the table exists, so a failure halfway through a test still
        // leads to its removal. It is returned by value, so a later push_back that moves the
        // vector's storage does not affect names already handed out.
        m_dropped.push_back(NewTableName());
        return m_dropped.back();
    }

    // Declared before m_engine and so destroyed after it: the engine keeps a pointer to this sink
    // and must not outlive it.
    CurlSink sink;

private:
    std::unique_ptr<sqlCURL> m_engine;
    std::vector<wxString> m_dropped;
};

// Expands to a local declaration followed by the service check, so it belongs in the test body
// itself and can appear once per scope. A test needing a second service declares a string of its
// own, as TransferFailuresAreReported does.
#define REQUIRE_WEBDB()                                                                                         \
    std::string required_;                                                                                      \
    RT_REQUIRE_SERVICE("RT_WEBDB_HOST", required_)
} // namespace

// ---------------------------------------------------------------- sessions and login

namespace
{
// An IPv4 address of this machine that is not on loopback; empty without one.
wxString OutsideAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return wxString();
    wxString found;
    // The walk stops at the first match; found doubles as the loop's stop flag.
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next)
    {
        // ifa_addr may be null for an interface without an address, so it is tested before the
        // family is read. The family test is also what makes the cast to sockaddr_in below valid.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
    }
    // The text has been copied into found by now, so nothing still points into the list.
    freeifaddrs(list);
    return found;
}
} // namespace

// The access code goes over plain HTTP only to this machine's loopback:
// towards any other host the login is refused before anything is sent.
// (Nothing listens on port 1: every request that does go out fails.)
TEST_F(CurlEngineTest, NoAccessCodeOverPlainHttpBeyondLoopback)
{
    EnsureCurlGlobal();
    const wxString outside = OutsideAddress();
    struct Case
    {
        wxString host;
        bool refused;
    };
    std::vector<Case> cases = {
        {"http://0.0.0.0:1", true},     {"http://127.0.0.1:1", false}, {"http://127.9.8.7:1", false},
        {"http://localhost:1", false},  {"http://[::1]:1", false},
    };
    // A machine with no outside address still runs the five fixed cases.
    if (!outside.empty())
    {
        cases.push_back({"http://" + outside + ":1", true});
        cases.push_back({"HTTP://" + outside + ":1", true});
        // What stands before the @ is user information; the real host follows it. A check that
        // looked at the start of the address would take this for loopback.
        cases.push_back({"http://127.0.0.1@" + outside + ":1", true});
        // Over HTTPS the code may travel, so the request is attempted and fails at the connection
        // instead.
        cases.push_back({"https://" + outside + ":1", false});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host.ToStdString());
        CurlSink lines;
        sqlCURL engine("web");
        engine.SetMessage(&lines);
        EXPECT_FALSE(engine.Connect(c.host, "/", "WEB TEST", "", 0, ""));
        // The failed Connect has already logged a curl error. Without this clear, the check for
        // curl_easy_perform() below would find that old line even when the login was refused
        // before sending.
        lines.lines.clear();
        // A profile text with a slash carries the code after it, so this call is a login and falls
        // under the same rule as Login.
        EXPECT_FALSE(engine.SetProfile("name/secret-code"));
        EXPECT_EQ(lines.Has(L"non envoyé sans chiffrement", advMESSAGE_ERROR), c.refused) << lines.All();
        // Exactly one of the two messages may appear: a refusal together with a curl error would
        // mean that a request had gone out after all.
        EXPECT_EQ(lines.Has("curl_easy_perform() failed"), !c.refused) << lines.All();
        // A name without a code is accepted although no server can be reached.
        EXPECT_TRUE(engine.SetProfile("name"));
        EXPECT_FALSE(engine.Login("secret-code"));
        EXPECT_EQ(lines.Has(L"non envoyé sans chiffrement"), c.refused);
        // The lines of both attempts are still in the sink, so this covers SetProfile and Login
        // alike.
        EXPECT_FALSE(lines.All().Contains("secret-code"));
    }
}

TEST_F(CurlEngineTest, LoginOpensTheSessionWithTheServersProfile)
{
    REQUIRE_WEBDB();
    auto engine = Connect(false);
    // The session exists before any login; logging in authorises it.
    ASSERT_TRUE(engine->HasSession());
    EXPECT_EQ(engine->GetSession().size(), 64u) << "a random token";
    EXPECT_TRUE(engine->SetProfile(Env("RT_WEBDB_PROFILE")));
    EXPECT_TRUE(engine->Login(Env("RT_WEBDB_CODE"))) << sink.All();
    EXPECT_EQ(engine->GetProfile(), Env("RT_WEBDB_PROFILE"));
    // The id, group, access and key are the server's data for the test profile, so these
    // expectations have to change together with the data loaded there.
    EXPECT_EQ(engine->GetProfileId(), 7);
    EXPECT_EQ(engine->GetGroup(), "CLUB");
    EXPECT_EQ(engine->GetAccess(), "A01,B02");
    EXPECT_EQ(engine->GetProfileKey(), "K1");
    EXPECT_EQ(engine->GetTick(), "") << "no digest of the code travels back";
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "N"));
    // The product is computed by the database, so 42 shows that the statement really ran.
    EXPECT_TRUE(engine->Select("Select 6*7", &record));
    EXPECT_EQ(record.GetInt(0), 42);
    EXPECT_FALSE(engine->GetVersion().empty());

    // The profile text with its code, in one call.
    auto other = Connect(false);
    EXPECT_TRUE(other->SetProfile(Env("RT_WEBDB_PROFILE") + "/" + Env("RT_WEBDB_CODE"))) << sink.All();
    EXPECT_EQ(other->GetProfile(), Env("RT_WEBDB_PROFILE"));
    EXPECT_EQ(other->GetGroup(), "CLUB");
    // Both engines report to this sink, so an empty one means that neither login left a message.
    EXPECT_TRUE(sink.lines.empty()) << sink.All();
}

TEST_F(CurlEngineTest, SessionThatDidNotLogInIsRefused)
{
    REQUIRE_WEBDB();
    auto engine = Connect(false);
    // The last lines of this test look for this table through an authorised session, to show that
    // the refusal happened before the statement ran.
    EXPECT_FALSE(engine->Query("Create Table Never_Made (Id int)"));
    EXPECT_TRUE(sink.Has(L"Session non autorisée", advMESSAGE_ERROR)) << sink.All();
    sqlRecord record;
    // The field starts at 5 so that the null check below means something: a refused Select must
    // clear the record and not leave an old value that looks like a result.
    record.AddField(new sqlField(new sqlLong(5), "N"));
    EXPECT_FALSE(engine->Select("Select 1", &record));
    EXPECT_TRUE(record.IsNull(0));

    // A wrong code: refused, the profile reset, the code never shown.
    EXPECT_TRUE(engine->SetProfile(Env("RT_WEBDB_PROFILE")));
    EXPECT_FALSE(engine->Login("wrong-code-1234"));
    EXPECT_EQ(engine->GetProfile(), "");
    EXPECT_EQ(engine->GetProfileId(), 0);
    EXPECT_EQ(engine->GetGroup(), "");
    EXPECT_FALSE(sink.All().Contains("wrong-code-1234"));
    // The failed login leaves the session as unauthorised as before.
    EXPECT_FALSE(engine->Query("Select 1"));
    // A valid code does not help under a profile it does not belong to.
    EXPECT_FALSE(engine->SetProfile("nobody@example.org/" + Env("RT_WEBDB_CODE")));
    EXPECT_FALSE(engine->Login(""));

    // A session of its own opened from a session without login is not
    // authorised either; nothing was created.
    std::unique_ptr<sqlEngine> clone(engine->Clone());
    ASSERT_TRUE(clone);
    clone->SetMessage(&sink);
    EXPECT_FALSE(clone->Query("Select 1"));
    sqlBase base;
    // Engine() opens a second, logged-in session here, since the refused one could not read the
    // schema. Asking for a table that does not exist gives a base with no tables.
    Engine().GetBase(&base, "", "Never_Made");
    EXPECT_EQ(base.GetNbTables(), 0);
}

TEST_F(CurlEngineTest, SecondConnectKeepsTheSession)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    const std::string session = engine.GetSession();
    // The second Connect must fail without touching the open session: the token stays the same and
    // the query after it still works.
    EXPECT_FALSE(engine.Connect(Env("RT_WEBDB_HOST"), Env("RT_WEBDB_PATH"), "x", "", 0, ""));
    EXPECT_TRUE(sink.Has(L"sqlCURL::Connect : Connexion déja Ouverte !", advMESSAGE_ERROR)) << sink.All();
    EXPECT_EQ(engine.GetSession(), session);
    EXPECT_TRUE(engine.Query("Select 1"));
    // Close forgets it.
    engine.Close();
    EXPECT_FALSE(engine.HasSession());
}

TEST_F(CurlEngineTest, CloneSharesTheLogin)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    std::unique_ptr<sqlEngine> clone(engine.Clone());
    ASSERT_TRUE(clone) << sink.All();
    // Clone returns the base type, and the session and profile getters used below belong to
    // sqlCURL.
    auto* web = dynamic_cast<sqlCURL*>(clone.get());
    ASSERT_TRUE(web);
    // The clone has a token of its own, yet it knows the group without a call to Login.
    EXPECT_NE(web->GetSession(), engine.GetSession());
    EXPECT_EQ(web->GetGroup(), "CLUB");
    web->SetMessage(&sink);
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "N"));
    // A working query shows that the server accepts the new session, which the copied group alone
    // would not prove.
    EXPECT_TRUE(web->Select("Select 3", &record)) << sink.All();
    EXPECT_EQ(record.GetInt(0), 3);
}

TEST_F(CurlEngineTest, TransferFailuresAreReported)
{
    REQUIRE_WEBDB();
    // A separate engine is used because the shared one would already be connected, and Connect
    // refuses an engine that has a session.
    sqlCURL engine("web");
    engine.SetMessage(&sink);
    EXPECT_FALSE(engine.Connect("http://127.0.0.1:9", "/", "x", "", 0, ""));
    EXPECT_TRUE(sink.Has("sqlCURL::DoBatch : curl_easy_perform() failed", advMESSAGE_ERROR)) << sink.All();
    EXPECT_FALSE(engine.HasSession());
    std::string http;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", http);
    // Here the server does answer, so the transfer itself succeeds and the HTTP status has to make
    // Connect fail. The same engine can be used again because the first failure left no session.
    EXPECT_FALSE(engine.Connect(wxString::FromUTF8(http), "/no/", "x", "", 0, ""));
    EXPECT_TRUE(sink.Has("sqlCURL::DoBatch : HTTP 404", advMESSAGE_ERROR)) << sink.All();
}

// ---------------------------------------------------------------- the commands

TEST_F(CurlEngineTest, SchemaOfTablesAndColumns)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    const wxString name = Table();
    ASSERT_TRUE(engine.Query("Create Table " + name +
                             " (Id int not null auto_increment, Tps_Manche1 int null, Clt int not null default 0,"
                             " Nom varchar(20) not null default 'abc', Montant decimal(10,2), Code char(0),"
                             " Jour date, Primary Key (Id))"))
        << sink.All();
    sqlBase base;
    EXPECT_EQ(engine.GetBase(&base, "", name), &base);
    sqlTable* table = base.GetTable(name);
    ASSERT_TRUE(table) << sink.All();
    // Seven columns were created, but the decimal one is left out with a message, so Code moves
    // from index 5 to index 4.
    ASSERT_EQ(table->GetNbColumns(), 6);
    EXPECT_EQ(table->GetColumn(0)->GetStyle(), 19);
    // Tps_Manche1 and Clt are both plain int in the statement yet come back as chrono and ranking,
    // so the SQL type alone does not decide the column type.
    EXPECT_EQ(table->GetColumn(1)->GetType(), sqlTypeChrono);
    EXPECT_EQ(table->GetColumn(1)->GetStyle(), 65);
    EXPECT_EQ(table->GetColumn(2)->GetType(), sqlTypeRanking);
    EXPECT_EQ(table->GetColumn(2)->GetDefault(), "0");
    EXPECT_EQ(table->GetColumn(3)->GetDefault(), "abc");
    EXPECT_EQ(table->GetColumnName(4), "Code");
    // A char(0) column is given a length of 1.
    EXPECT_EQ(static_cast<const sqlChar*>(table->GetColumn(4)->GetDataPtr())->GetMaxLength(), 1);
    EXPECT_EQ(table->GetPrimary(), sqlIndexArray{0}) << "a table read alone has its key";
    EXPECT_TRUE(sink.Has("sqlCURL::jsonToBase : Table " + name + " Colonne Montant Type decimal(10,2) non pris en compte ! ",
                         advMESSAGE_ERROR))
        << sink.All();

    sqlBase whole;
    // An empty name reads the whole database. Other tables may be present, so the test looks up
    // its own and does not count them.
    engine.GetBase(&whole, "", "");
    ASSERT_TRUE(whole.GetTable(name));
    EXPECT_EQ(whole.GetTable(name)->GetPrimary(), sqlIndexArray{0});
}

TEST_F(CurlEngineTest, StatementsRecordsRowsAndCursors)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    const wxString name = Table();
    ASSERT_TRUE(engine.Query("Create Table " + name +
                             " (Id int not null auto_increment, Nom varchar(20), Primary Key (Id))"));
    for (int i = 1; i <= 8; ++i)
    {
        ASSERT_TRUE(engine.Query(wxString::Format("Insert Into %s (Nom) Values ('n%d')", name, i)));
        EXPECT_EQ(engine.LastInsertId(), i);
    }
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "Id"));
    record.AddField(new sqlField(new sqlChar(sqlTypeVarchar, 20, wxString()), "Nom"));
    EXPECT_TRUE(engine.Select("Select Id, Nom From " + name + " Where Id = 3", &record));
    EXPECT_EQ(record.GetString(1), "n3");
    // No row: the record is null, and that is no failure.
    EXPECT_TRUE(engine.Select("Select Id, Nom From " + name + " Where Id = 99", &record));
    EXPECT_TRUE(record.IsNull(0));

    sqlTable rows(record);
    // The limit of 5 cuts the eight rows to five.
    EXPECT_EQ(engine.SelectIntoTable(&rows, "Select Id, Nom From " + name + " Order By Id", true, 5), 5);
    // Cells are addressed by column and then row, so this is Nom in the fifth row.
    EXPECT_EQ(rows.GetCellData(1, 4)->UnLoad(), "n5");
    // With false the five rows already loaded stay, and -1 sets no limit: 5 + 8 = 13, the size of
    // the table and not the number of rows just read.
    EXPECT_EQ(engine.SelectIntoTable(&rows, "Select Id, Nom From " + name + " Order By Id", false, -1), 13);
    EXPECT_EQ(engine.SelectIntoTable(&rows, "Select Id, Nom From " + name, false, 0), 0);

    // The columns are built from the result, in the order of the Select list and not of the table.
    std::unique_ptr<sqlTable> selected(engine.SelectTable("Select Nom, Id, Id * 1.5 As X From " + name + " Order By Id"));
    ASSERT_EQ(selected->GetNbColumns(), 3);
    EXPECT_EQ(selected->GetColumnName(0), "Nom");
    EXPECT_EQ(selected->GetColumn(0)->GetType(), sqlTypeVarchar);
    EXPECT_EQ(selected->GetColumn(1)->GetType(), sqlTypeLong);
    EXPECT_EQ(selected->GetNbRows(), 8);
    std::unique_ptr<sqlTable> failed(engine.SelectTable("Select * From Missing_Table_x"));
    ASSERT_TRUE(failed) << "an empty table, not none";
    EXPECT_EQ(failed->GetNbRows(), 0);

    sqlRecord cursorRecord;
    cursorRecord.AddField(new sqlField(new sqlLong(), "Id"));
    // Foreach writes into the record given here and returns its address, so the record must live
    // as long as the cursor is read. With ids 1 to 8, "Id > 6" leaves rows 7 and 8, then null.
    const int cursor = engine.OpenCursor("Select Id From " + name + " Where Id > 6 Order By Id", &cursorRecord);
    ASSERT_EQ(cursor, 1);
    ASSERT_EQ(engine.Foreach(cursor), &cursorRecord);
    EXPECT_EQ(cursorRecord.GetInt(0), 7);
    ASSERT_TRUE(engine.Foreach(cursor));
    EXPECT_EQ(cursorRecord.GetInt(0), 8);
    EXPECT_EQ(engine.Foreach(cursor), nullptr);
    sqlRecord described;
    // This variant starts from an empty record and creates its fields from the result.
    const int second = engine.OpenCursorRecord("Select Nom, Id From " + name + " Order By Id Desc", &described);
    EXPECT_EQ(second, 2);
    ASSERT_EQ(described.GetCount(), 2);
    EXPECT_EQ(described.GetName(0), "Nom");
    ASSERT_TRUE(engine.Foreach(second));
    EXPECT_EQ(described.GetString(0), "n8");
    // The first cursor has run out of rows but still counts until CloseCursor.
    EXPECT_EQ(engine.GetNbCursors(), 2);
    // A failed open returns -1, adds no cursor and uses up no id: the next successful one gets 3.
    EXPECT_EQ(engine.OpenCursor("Select Nope From " + name, &cursorRecord), -1);
    EXPECT_EQ(engine.GetNbCursors(), 2);
    EXPECT_TRUE(engine.CloseCursor(cursor));
    EXPECT_FALSE(engine.CloseCursor(cursor));
    EXPECT_EQ(engine.OpenCursor("Select Id From " + name, &cursorRecord), 3) << "ids are never reused";

    // Without this the next id would be 9, after the eight rows inserted above.
    EXPECT_TRUE(engine.SetAutoIncrement(name, 100));
    EXPECT_TRUE(engine.Query("Insert Into " + name + " (Nom) Values ('cent')"));
    EXPECT_EQ(engine.LastInsertId(), 100);
    EXPECT_TRUE(engine.Truncate(name));
    EXPECT_EQ(engine.SelectInt("Select Count(*) From " + name, -1), 0);
}

// The web database binds nothing: a statement with values reaches it with
// their literals in place of its marks, a mark inside a value staying text.
TEST_F(CurlEngineTest, StatementWithValuesIsSentWithTheirLiterals)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    const wxString name = Table();
    ASSERT_TRUE(engine.Query("Create Table " + name + " (Id int not null, Nom varchar(40), Primary Key (Id))"));
    const sqlLong id(7);
    // Each special character can break a literal in its own way: the quote ends it, the trailing
    // backslash would escape the closing quote, and the question mark could be taken for another
    // mark to fill.
    const sqlChar nom(sqlTypeText, "O'Brien ? 50% \\");
    const sqlData* values[] = {&id, &nom};
    ASSERT_TRUE(engine.QueryValues("Insert Into " + name + " (Id, Nom) Values (?, ?)", values, 2)) << sink.All();
    const sqlLong other(8);
    // Values go to the marks by position: 8 into Set and 7 into Where. Swapped, the statement
    // would match no row and the Id would stay 7.
    const sqlData* update[] = {&other, &id};
    ASSERT_TRUE(engine.QueryValues("Update " + name + " Set Id = ? Where Id = ?", update, 2)) << sink.All();
    std::unique_ptr<sqlTable> rows(engine.SelectTable("Select Id, Nom From " + name));
    ASSERT_EQ(rows->GetNbRows(), 1);
    EXPECT_EQ(rows->GetCell(0, 0), "8");
    EXPECT_EQ(rows->GetCell(1, 0), "O'Brien ? 50% \\");
}

TEST_F(CurlEngineTest, BatchIsOneRequestAndTheLastIdComesAfter)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    const wxString name = Table();
    ASSERT_TRUE(engine.Query("Create Table " + name +
                             " (Id int not null auto_increment, Nom varchar(40), Primary Key (Id))"));
    sqlRecord count;
    count.AddField(new sqlField(new sqlLong(), "N"));
    // From here a true result from Query or Select means that the statement was queued, not that
    // it ran. The record given to Select is filled at EndBatch and has to live until then.
    engine.BeginBatch();
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE(engine.Query(wxString::Format("Insert Into %s (Nom) Values ('%d = 50%% + ?')", name, i)));
    EXPECT_TRUE(engine.Select("Select Count(*) From " + name, &count));
    // The last id is unknown while the inserts wait.
    EXPECT_EQ(engine.LastInsertId(), sqlNoValue);
    EXPECT_TRUE(count.IsNull(0)) << "nothing is sent before the end";
    engine.EndBatch();
    EXPECT_TRUE(engine.IsLastBatchOk()) << sink.All();
    EXPECT_EQ(engine.LastInsertId(), 500);
    // The count was queued after the inserts, so 500 also shows that the statements ran in order.
    EXPECT_EQ(count.GetInt(0), 500);
    // Ids start at 1 and i at 0, so row 500 holds 499. The signs %, + and = have a meaning in
    // URL-encoded data and must arrive unchanged.
    EXPECT_EQ(engine.SelectString("Select Nom From " + name + " Where Id = 500"), "499 = 50% + ?");

    // A failing statement in the batch: the others still run.
    engine.BeginBatch();
    // Id 1 is already taken, so this fails on the primary key. It is the first command of the
    // batch, and the message numbers commands from 1.
    engine.Query("Insert Into " + name + " (Id, Nom) Values (1, 'dup')");
    engine.Query("Insert Into " + name + " (Nom) Values ('after')");
    engine.EndBatch();
    EXPECT_FALSE(engine.IsLastBatchOk());
    EXPECT_TRUE(sink.Has("sqlCURL::DoBatch : commande 1 : ", advMESSAGE_ERROR)) << sink.All();
    // The insert after the failed one still ran and took the next id, 501.
    EXPECT_EQ(engine.LastInsertId(), 501);
}

TEST_F(CurlEngineTest, BatchedLoadIntoATableDeletedBeforeTheEndLeavesItAlone)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    const wxString name = Table();
    ASSERT_TRUE(engine.Query("Create Table " + name + " (Id int not null, Primary Key (Id))"));
    ASSERT_TRUE(engine.Query("Insert Into " + name + " (Id) Values (1), (2)"));
    engine.BeginBatch();
    // A raw pointer, because the table has to be deleted by hand between queuing and sending.
    auto* dropped = new sqlTable();
    engine.SelectIntoTable(dropped, "Select Id From " + name, true, -1);
    // Inside a batch SelectTable returns its table at once and the rows come at EndBatch. This
    // covers a table made by the engine, while dropped covers one supplied by the caller.
    sqlTable* whole = engine.SelectTable("Select Id From " + name);
    std::unique_ptr<sqlTable> kept(engine.SelectTable("Select Id From " + name));
    delete dropped; // a script let go of its table before the batch ended
    delete whole;
    // The answers for the two deleted tables must be discarded with a message, not written through
    // dangling pointers, and the third table must still receive its two rows.
    engine.EndBatch();
    EXPECT_TRUE(sink.Has("sqlCURL::DoBatch : la table ou la base de la commande a été supprimée avant la réponse",
                         advMESSAGE_ERROR))
        << sink.All();
    EXPECT_EQ(kept->GetNbRows(), 2);
}

TEST_F(CurlEngineTest, WholeTableWrittenAndReadBack)
{
    REQUIRE_WEBDB();
    sqlCURL& engine = Engine();
    // The name comes from Table(), so the table is dropped at the end like the others.
    sqlTable table(Table());
    auto* id = new sqlField(new sqlLong(), "Id");
    id->SetStyle(sqlField::kStyleDefault | sqlField::kStyleAutoIncrement | sqlField::kStylePrimary);
    table.AddColumn(id);
    table.AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 40, wxString()), "Nom"));
    table.AddColumn(new sqlField(new sqlChrono(), "Tps"));
    table.AddColumn(new sqlField(new sqlDate(), "Jour"));
    table.AddColumn(new sqlField(new sqlDouble(), "Prix"));
    table.SetPrimaryColumns({0});
    wxString create;
    // The statement is written into create and not sent; the Query below runs it.
    engine.CreateTable(create, &table, true, false, "");
    ASSERT_TRUE(engine.Query(create)) << create << sink.All();

    // The texts cover a quote, backslashes inside and at the end, accents, a character of four
    // UTF-8 bytes and signs with a meaning in URLs or SQL. The checks below rely on the positions,
    // above all on index 5.
    const wchar_t* names[] = {L"O'Brien", L"back\\slash", L"abc\\", L"Zoë \\ Ünal", L"Prix 5€ é", L"日本 😀",
                              L"50% + 1 = ? #1 & co | \"x\""};
    sqlRecord* record = table.GetRecord();
    for (int i = 0; i < 7; ++i)
    {
        // The one record is filled again for each row. Id stays null, so the server numbers the
        // rows 1 to 7, which the read-back expects as i + 1.
        record->SetNull(-1);
        record->Set(1, names[i]);
        record->SetLong(2, 61230 + i);
        record->Set(3, wxString::Format("2024/02/%02d", i + 1));
        record->SetDouble(4, 2.5 * i);
        table.AddRow(record);
    }
    ASSERT_TRUE(engine.InsertAll(&table)) << sink.All();

    std::unique_ptr<sqlTable> back(engine.SelectTable("Select Id, Nom, Tps, Jour, Prix From " + table.GetName() +
                                                      " Order By Id"));
    ASSERT_EQ(back->GetNbRows(), 7) << sink.All();
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(back->GetCellData(0, i)->GetLong(0), i + 1);
        EXPECT_EQ(back->GetCellData(1, i)->UnLoad(), wxString(names[i])) << i;
        EXPECT_EQ(back->GetCellData(2, i)->GetLong(0), 61230 + i);
        // The date is compared with the source table's own text, so the check does not depend on
        // the format UnLoad uses.
        EXPECT_EQ(back->GetCellData(3, i)->UnLoad(), table.GetCellData(3, i)->UnLoad());
        EXPECT_DOUBLE_EQ(back->GetCellData(4, i)->GetDouble(0), 2.5 * i);
    }

    // Read into the typed table, changed by key, replaced, deleted.
    table.RemoveAllRows();
    EXPECT_EQ(engine.TableLoad(&table), 7);
    ASSERT_EQ(table.GetNbRows(), 7);
    EXPECT_EQ(table.GetCellData(1, 5)->UnLoad(), wxString(names[5]));
    EXPECT_EQ(table.GetColumn(2)->GetType(), sqlTypeChrono);
    // One cell is changed, then the whole table is written back. The other rows must come through
    // the update unchanged.
    table.SetRowCell(table.GetRow(0), 1, L"D'Artagnan");
    EXPECT_TRUE(engine.UpdateAll(&table)) << sink.All();
    table.SetRowCell(table.GetRow(1), 1, L"Müller-Lüdenscheidt");
    EXPECT_TRUE(engine.ReplaceAll(&table)) << sink.All();
    // Both bounds are included, so this copies just the last row, Id 7. Delete removes the rows of
    // the table it is given, which leaves six.
    std::unique_ptr<sqlTable> one(table.CopyRows(6, 6));
    EXPECT_TRUE(engine.Delete(one.get())) << sink.All();
    std::unique_ptr<sqlTable> after(engine.SelectTable("Select Nom From " + table.GetName() + " Order By Id"));
    ASSERT_EQ(after->GetNbRows(), 6);
    EXPECT_EQ(after->GetCellData(0, 0)->UnLoad(), L"D'Artagnan");
    EXPECT_EQ(after->GetCellData(0, 1)->UnLoad(), L"Müller-Lüdenscheidt");
    // This row was never edited, yet it went through the update and the replace, so its text has
    // now survived several round trips.
    EXPECT_EQ(after->GetCellData(0, 5)->UnLoad(), wxString(names[5]));
}
