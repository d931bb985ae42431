// The MySQL/MariaDB engine against the test server: connection settings,
// TLS, time-outs, statements, cursors, result typing, multi-row writes,
// transactions and texts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <typeinfo>

#include <wx/filename.h>

#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlMySQLTestSupport.h"
#include "sqlTable.h"

namespace
{
// Turns the environment value into a wxString, so that the TLS tests can append a certificate path
// to an option text with a plain +.
wxString Ssl(const char* variable)
{
    return MySQLServer::Env(variable);
}

// A table with the given rows of (Id, Nom).
sqlTable* NamesTable(const wxString& name, int rows, const wxString& prefix = "Nom")
{
    // The table is handed over to the caller, and the tests put it in a unique_ptr. With rows = 0
    // it still has both columns, which gives a table that is described but empty.
    auto* table = new sqlTable(name);
    table->AddColumnLong("Id");
    table->AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 60, wxString()), "Nom"));
    for (int i = 0; i < rows; ++i)
    {
        // Row indices start at 0 and the stored Ids at 1. NamesTable("A", 3, "a") therefore holds
        // (1, "a 1"), (2, "a 2") and (3, "a 3"), and tests that select by Id rely on this
        // numbering.
        const int row = table->AddRow();
        table->SetCellInt(0, row, i + 1);
        table->SetCell(1, row, wxString::Format("%s %d", prefix, i + 1));
    }
    return table;
}
} // namespace

// ---------------------------------------------------------------- options text

TEST(sqlMySQLOptions, KeyValueItemsAreTrimmedAndBadOnesSkipped)
{
    // Created before the parse, so that the asserts raised for the malformed items are counted.
    AssertCounter asserts;
    // Split at the semicolons this gives six items. "compress = 0" and " ssl = 2 " lose their
    // blanks, "a=b=c" has one equals sign too many, and the item between ";;" is empty. Of the
    // four that remain two name ssl, which leaves three keys.
    const auto keys = sqlMySQL::ReadKeyValues("compress = 0;a=b=c;;ssl=1; ssl = 2 ;Key=x");
    EXPECT_EQ(asserts.Count(), 2); // "a=b=c" and the empty item
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys.at("compress"), "0");
    EXPECT_EQ(keys.at("ssl"), "2"); // the later one
    EXPECT_EQ(keys.count("key"), 0u); // keys are case-sensitive
    EXPECT_EQ(keys.at("Key"), "x");
}

// The cases pin two independent rules. Compression is on for local and remote hosts alike unless
// the key is 0, and a word such as "yes" leaves it on. TLS is off for local hosts and on for
// others, and an ssl key of 0 or 1 overrides that choice in either direction.
TEST(sqlMySQLOptions, CompressionAndTlsFollowHostAndKeys)
{
    struct Case
    {
        const char* options;
        const char* host;
        bool compress;
        bool tls;
    };
    const Case cases[] = {
        {"", "127.0.0.1", true, false},
        {"compress=0", "127.0.0.1", false, false},
        {"compress=yes", "localhost", true, false},
        {"", "localhost", true, false},
        {"", "db.example.org", true, true},
        {"", "192.168.1.20", true, true},
        {"ssl=0", "db.example.org", true, false},
        {"ssl=1", "127.0.0.1", true, true},
        {"ssl=0", "::1", true, false},
    };
    for (const Case& c : cases)
    {
        const sqlMySQLSettings s = sqlMySQL::ReadOptions(c.options, c.host);
        // The options and host are printed on failure, since a line number inside the loop would
        // not tell which case went wrong.
        EXPECT_EQ(s.compress, c.compress) << c.options << " " << c.host;
        EXPECT_EQ(s.tls, c.tls) << c.options << " " << c.host;
    }
}

TEST(sqlMySQLOptions, TlsFilesTakeTheFolderInFront)
{
    // The folder is put in front of the file name as it stands: "/etc/certs/" and "client.key"
    // give "/etc/certs/client.key". The folder brings its own closing slash here.
    const sqlMySQLSettings s =
        sqlMySQL::ReadOptions("ssl=1;ssl_directory=/etc/certs/;ssl_client_key=client.key", "db.example.org");
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.clientKey, "/etc/certs/client.key");
    // Files not named are not given (the folder alone is no file).
    EXPECT_EQ(s.clientCert, "");
    // An unnamed file has to stay empty. If the folder were prefixed regardless, this would read
    // "/etc/certs/", a directory passed off as a certificate.
    EXPECT_EQ(s.caCert, "");
}

TEST(sqlMySQLOptions, TimeOutsHaveDefaultsAndKeys)
{
    const sqlMySQLSettings d = sqlMySQL::ReadOptions("", "127.0.0.1");
    // The defaults are checked just for being above zero, so their values can be tuned without
    // touching this test. A zero default would let a dead server block the caller.
    EXPECT_GT(d.connectTimeout, 0u);
    EXPECT_GT(d.readTimeout, 0u);
    EXPECT_GT(d.writeTimeout, 0u);
    // Two keys are given usable values and one is given 0. The first two are taken over as 3 and
    // 7, while the write time-out falls back to the same default that empty options gave above.
    const sqlMySQLSettings s = sqlMySQL::ReadOptions("connect_timeout=3;read_timeout=7;write_timeout=0", "x");
    EXPECT_EQ(s.connectTimeout, 3u);
    EXPECT_EQ(s.readTimeout, 7u);
    EXPECT_EQ(s.writeTimeout, d.writeTimeout); // 0 would mean none: refused
}

TEST(sqlMySQLOptions, LocalHosts)
{
    // An empty host counts as local, letter case is ignored, and the whole 127.x.x.x range is
    // accepted, not just 127.0.0.1. This decides whether TLS is on when no ssl key is given.
    for (const char* host : {"", "localhost", "LOCALHOST", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(sqlMySQL::IsLocalHost(host)) << host;
    // "127.example.org" begins like a loopback address but is a name that can resolve anywhere, so
    // looking at the prefix "127." is not enough. "::2" likewise differs from the IPv6 loopback by
    // one digit.
    for (const char* host : {"127.example.org", "10.0.0.1", "db", "::2"})
        EXPECT_FALSE(sqlMySQL::IsLocalHost(host)) << host;
}

TEST(sqlMySQLOptions, LikeLiteralMatchesOnlyItself)
{
    // Read without the C++ escapes, a_b%c becomes 'a\_b\%c': both LIKE wildcards get a backslash
    // in front. A backslash in the text is doubled for the same reason, and a quote is doubled as
    // in an ordinary SQL literal.
    EXPECT_EQ(sqlMySQL::LikeLiteral("a_b%c"), "'a\\_b\\%c'");
    EXPECT_EQ(sqlMySQL::LikeLiteral("x\\y"), "'x\\\\y'");
    EXPECT_EQ(sqlMySQL::LikeLiteral("O'x"), "'O''x'");
}

// ---------------------------------------------------------------- CREATE TABLE

TEST(sqlMySQLCreateTable, KeysAndStorageEngine)
{
    // The engine is not connected here. CreateTable builds its text from the table description
    // alone, so these tests need no server.
    sqlMySQL engine("t");
    sqlTable table("T");
    table.AddColumnLong("Id");
    table.AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 30, wxString()), "Nom"));
    // Auto-increment and primary are asked for in the style, but whether they reach the text
    // depends on the first flag passed to CreateTable, as the two calls below show.
    table.GetColumn(0)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleAutoIncrement | sqlField::kStylePrimary);
    table.GetColumn(1)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleNullable);
    table.SetPrimary("Id");

    wxString text;
    // With the first flag true the text has auto_increment and the Primary Key clause. With false,
    // as in the second call, both disappear together. An empty engine name gives INNODB.
    engine.CreateTable(text, &table, true, false, wxString());
    EXPECT_EQ(text, "Create Table T\n(\nId\tint\tnot null\tauto_increment,\nNom\tvarchar(30)\t\t\n"
                    ", Primary Key (Id)\n) ENGINE = INNODB");
    engine.CreateTable(text, &table, false, false, "MYISAM");
    // The same string is passed again and holds just the second statement, so CreateTable replaces
    // its content and does not append to it. The empty slot after "not null" keeps its tab.
    EXPECT_EQ(text, "Create Table T\n(\nId\tint\tnot null\t,\nNom\tvarchar(30)\t\t\n) ENGINE = MYISAM");
}

TEST(sqlMySQLCreateTable, TypesByCode)
{
    sqlMySQL engine("t");
    sqlTable table("D");
    table.AddColumnShort("S");
    table.AddColumnChrono("Tps");
    table.AddColumnRanking("Clt");
    table.AddColumnDouble("X");
    table.AddColumnDate("Jour");
    // Added in the same way as Quand and Stamp, yet expected as a plain date in the text. The
    // column name makes the difference, so renaming it would change the type that is created.
    table.AddColumnDatetime("date_naissance");
    table.AddColumnDatetime("Quand");
    table.AddColumnDatetime("Stamp");
    table.AddColumn(new sqlField(new sqlSmallDatetime(), "Petit")); // reports type 12
    // Without a type and length the text column becomes "text", whereas the one below, with
    // sqlTypeChar and 4, becomes "char(4)".
    table.AddColumn(new sqlField(new sqlChar(), "Texte"));
    table.AddColumn(new sqlField(new sqlChar(sqlTypeChar, 4, wxString()), "Code"));
    for (int c = 0; c < table.GetNbColumns(); ++c)
        table.GetColumn(c)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleNullable);
    // Column 7 is Stamp. The current-timestamp style turns its type from datetime into timestamp
    // and adds the default clause. Inserting a column earlier in the list would shift this index.
    table.GetColumn(7)->ModifyStyle(sqlField::kStyleCurrentTimestamp, 0);
    wxString text;
    engine.CreateTable(text, &table, false, false, wxString());
    // Chrono and ranking columns are stored as plain int. As all columns were made nullable, the
    // "not null" slot is empty and shows up as two tabs in a row.
    EXPECT_EQ(text.ToStdString(), "Create Table D\n(\nS\tsmallint\t\t,\nTps\tint\t\t,\nClt\tint\t\t,\nX\tdouble\t\t,\n"
                    "Jour\tdate\t\t,\ndate_naissance\tdate\t\t,\nQuand\tdatetime\t\t,\n"
                    "Stamp\ttimestamp\t\t DEFAULT CURRENT_TIMESTAMP ,\nPetit\tdatetime\t\t,\n"
                    "Texte\ttext\t\t,\nCode\tchar(4)\t\t\n) ENGINE = INNODB");
}

TEST(sqlMySQLCreateTable, ForeignKeysOnlyForInnoDBByName)
{
    sqlMySQL engine("t");
    sqlTable parent("P");
    parent.AddColumnLong("A");
    parent.AddColumnLong("B");
    sqlTable child("C");
    child.AddColumnLong("X");
    child.AddColumnLong("Y");
    // The index lists are matched by position: X refers to A and Y to B.
    child.AddForeignKey({0, 1}, &parent, {0, 1});
    wxString text;
    // An empty name still yields a table with ENGINE = INNODB, but the foreign keys are left out.
    // They are written when the caller names INNODB itself, as the second call does.
    engine.CreateTable(text, &child, false, true, wxString());
    EXPECT_FALSE(text.Contains("Foreign"));
    EXPECT_TRUE(text.EndsWith(" ENGINE = INNODB"));
    engine.CreateTable(text, &child, false, true, "INNODB");
    // The constraint name is made of the child table, the parent table and a number, and the
    // column indices have been turned into names.
    EXPECT_TRUE(text.Contains(", Foreign Key Fk_C_With_P_1 (X,Y) References P (A,B) \n")) << text;
}

// ---------------------------------------------------------------- without a server

TEST(sqlMySQLOffline, StatementsWithoutConnectionFailHarmlessly)
{
    LineSink sink;
    sqlMySQL engine("t");
    engine.SetMessage(&sink);
    EXPECT_EQ(engine.GetKind(), sqlEngineMySQL);
    // From here on each call must report failure in the manner of its return type: false, -1 for a
    // cursor, a null record, an empty text or 0. Callers test these values and must not find a
    // crash instead.
    EXPECT_FALSE(engine.Query("Select 1"));
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "V"));
    EXPECT_FALSE(engine.Select("Select 1", &record));
    EXPECT_EQ(engine.OpenCursor("Select 1", &record), -1);
    EXPECT_EQ(engine.Foreach(1), nullptr);
    EXPECT_FALSE(engine.CloseCursor(1));
    EXPECT_FALSE(engine.Begin());
    EXPECT_FALSE(engine.Rollback());
    EXPECT_EQ(engine.GetTransactionDepth(true), 0);
    EXPECT_EQ(engine.GetVersion(), "");
    EXPECT_EQ(engine.LastInsertId(), 0);
    EXPECT_FALSE(engine.IsCompressed());
    // A lower bound, because several of the calls above are free to fail without a message. The
    // test asks that failures are reported, not how many lines they take.
    EXPECT_GE(sink.Errors(), 4);
    // Closing an engine that was not opened counts as success, so clean-up code can call Close
    // without asking first.
    EXPECT_TRUE(engine.Close());

    // The counter starts here so that it covers just Lock and Unlock. Each of them raises one
    // assert and returns -1.
    AssertCounter asserts;
    EXPECT_EQ(engine.Lock("T", "A", ""), -1);
    EXPECT_EQ(engine.Unlock(), -1);
    EXPECT_EQ(asserts.Count(), 2);
}

TEST(sqlMySQLOffline, CredentialThatCannotBeSentFailsConnect)
{
    LineSink sink;
    sqlMySQL engine("t");
    engine.SetMessage(&sink);
    // The length is given explicitly so that the embedded null and the two letters after it stay
    // in the string. Built from the bare literal, it would end after "ab" and be an ordinary
    // password.
    const wxString password(L"ab\0cd", 5);
    EXPECT_FALSE(engine.Connect("127.0.0.1", "db", "user", password, 1, wxString()));
    EXPECT_TRUE(sink.Has("sqlMySQL::Connect : Connection failed !", advMESSAGE_ERROR)) << sink.All();
    // The message has to name the password as the cause. A failure from the port, where no
    // database is expected to answer, would also make Connect return false, so the return value
    // alone proves little.
    EXPECT_TRUE(sink.Has("mot de passe")) << sink.All();
    EXPECT_FALSE(engine.IsConnected());
}

TEST(sqlMySQLOffline, StalledServerTimesOut)
{
    // A port that accepts connections and never says a word.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    // The port is left at zero by the initialisation, which makes the system pick a free one.
    // getsockname below reads it back for the Connect call, so the test does not depend on a fixed
    // port.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // No accept is needed: the system completes the TCP connection from the listen queue. The
    // client gets through and then waits for a greeting that does not come, which is the state the
    // time-outs must end.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);

    LineSink sink;
    sqlMySQL engine("t");
    engine.SetMessage(&sink);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine.Connect("127.0.0.1", "db", "u", "p", ntohs(address.sin_port),
                                "connect_timeout=1;read_timeout=1;write_timeout=1"));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    // The limit is well above the one-second settings, so a slow machine or more than one waiting
    // step still passes. The cast drops fractions, so 8.9 seconds counts as 8.
    EXPECT_LE(seconds, 8);
    EXPECT_TRUE(sink.Has("Connection failed !")) << sink.All();
    close(listener);
}

// For tests that open their own connections. They use the server settings and the message sink of
// the base and choose the options of each Connect themselves.
class sqlMySQLConnect : public MySQLServerTest
{
};
// For tests that work on the connection given by Engine(). They create tables such as T without
// dropping them, so each test relies on a database where those names are still free.
class sqlMySQLStatements : public MySQLDatabaseTest
{
};
class sqlMySQLWrites : public MySQLDatabaseTest
{
};

// ---------------------------------------------------------------- connection

TEST_F(sqlMySQLConnect, GoodAndBadCredentials)
{
    sqlMySQL engine("Base MySQL-test");
    engine.SetMessage(&sink);
    EXPECT_FALSE(engine.Connect(server.host, server.database, server.user, server.password + "x", server.port, ""));
    EXPECT_TRUE(sink.Has("sqlMySQL::Connect : Connection failed !", advMESSAGE_ERROR)) << sink.All();
    // 1045 is the server's code for a refused login. It proves that the server was reached and
    // turned the password down, rather than that the connection failed earlier.
    EXPECT_TRUE(sink.Has("Error 1045 : ", advMESSAGE_WARNING)) << sink.All();
    // The password never shows in a message.
    EXPECT_FALSE(sink.All().Contains(server.password));
    // Still open: a new Connect needs a Close first.
    EXPECT_FALSE(engine.Connect(server.host, server.database, server.user, server.password, server.port, ""));
    EXPECT_TRUE(sink.Has("sqlMySQL::Connect : already open")) << sink.All();
    EXPECT_TRUE(engine.Close());
    // Drops the lines of the two failed attempts, so that the error count below speaks for the
    // successful connection alone.
    sink.lines.clear();
    ASSERT_TRUE(engine.Connect(server.host, server.database, server.user, server.password, server.port, ""));
    EXPECT_TRUE(engine.IsConnected());
    EXPECT_TRUE(engine.GetVersion().Contains("MariaDB")) << engine.GetVersion();
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
    EXPECT_GE(engine.GetMaxPacket(), 1024);
}

TEST_F(sqlMySQLConnect, SessionSettings)
{
    sqlMySQL engine("t");
    ASSERT_TRUE(engine.Connect(server.host, server.database, server.user, server.password, server.port, ""));
    // In this mode a backslash inside a literal is an ordinary character. Quoting that just
    // doubles the quotes depends on it: otherwise a value ending in a backslash would swallow its
    // closing quote.
    EXPECT_TRUE(engine.SelectString("Select @@sql_mode").Contains("NO_BACKSLASH_ESCAPES"));
    EXPECT_EQ(engine.SelectString("Select @@character_set_client"), "utf8mb4");
    EXPECT_EQ(engine.SelectString("Select @@character_set_results"), "utf8mb4");
    // The limit the engine holds must match the session's. Multi-row writes are split by it, and a
    // larger figure would produce statements the server rejects.
    EXPECT_EQ(engine.SelectInt("Select @@max_allowed_packet"), engine.GetMaxPacket());
    // Not local by name, so empty options compress; "compress=0" does not.
    EXPECT_TRUE(engine.IsCompressed());
    // Show Status returns a name and a value per row, so the record needs two text fields and the
    // answer is in the second one.
    auto status = [](sqlMySQL& e, const char* name) {
        sqlRecord record;
        record.AddField(new sqlField(new sqlChar(), "Name"));
        record.AddField(new sqlField(new sqlChar(), "Value"));
        e.Select(wxString("Show Session Status Like '") + name + "'", &record);
        return record.GetString(1);
    };
    EXPECT_EQ(status(engine, "Compression"), "ON");
    // A second engine is used because compression is settled while connecting. The blanks around
    // the equals sign also check that the trimmed key reaches the real connection.
    sqlMySQL plain("t");
    ASSERT_TRUE(plain.Connect(server.host, server.database, server.user, server.password, server.port,
                              "compress = 0"));
    EXPECT_FALSE(plain.IsCompressed());
    EXPECT_EQ(status(plain, "Compression"), "OFF");
}

TEST_F(sqlMySQLConnect, TlsWithVerifiedCertificate)
{
    std::string ca;
    RT_REQUIRE_SERVICE("RT_MYSQL_SSL_CA", ca);
    sqlMySQL engine("t");
    engine.SetMessage(&sink);
    ASSERT_TRUE(engine.Connect(server.host, server.database, server.user, server.password, server.port,
                               "ssl=1;ssl_ca_cert=" + Ssl("RT_MYSQL_SSL_CA")))
        << sink.All();
    sqlRecord record;
    record.AddField(new sqlField(new sqlChar(), "Name"));
    record.AddField(new sqlField(new sqlChar(), "Value"));
    ASSERT_TRUE(engine.Select("Show Session Status Like 'Ssl_version'", &record));
    // Just the beginning is compared, so any TLS protocol version the two sides agree on passes.
    // On an unencrypted connection the server reports an empty text here.
    EXPECT_TRUE(record.GetString(1).StartsWith("TLS")) << record.GetString(1);

    // The same through the folder key.
    wxString folder, file;
    // SplitPath gives the folder without its closing slash and the name without its extension, so
    // both are put back in the option text below. For "/a/b/ca.crt" it yields "/a/b" and "ca". The
    // variable must therefore name a .crt file.
    wxFileName::SplitPath(Ssl("RT_MYSQL_SSL_CA"), &folder, &file, nullptr, wxPATH_UNIX);
    sqlMySQL viaFolder("t");
    EXPECT_TRUE(viaFolder.Connect(server.host, server.database, server.user, server.password, server.port,
                                  "ssl=1;ssl_directory=" + folder + "/;ssl_ca_cert=" + file + ".crt"));
}

TEST_F(sqlMySQLConnect, TlsWithWrongAuthorityIsRefused)
{
    std::string other;
    RT_REQUIRE_SERVICE("RT_MYSQL_SSL_OTHER_CA", other);
    sqlMySQL engine("t");
    engine.SetMessage(&sink);
    EXPECT_FALSE(engine.Connect(server.host, server.database, server.user, server.password, server.port,
                                "ssl=1;ssl_ca_cert=" + Ssl("RT_MYSQL_SSL_OTHER_CA")));
    EXPECT_TRUE(sink.Has("sqlMySQL::Connect : Connection failed !")) << sink.All();
    // 2026 is the client library's code for a TLS failure. It tells a rejected certificate from a
    // wrong password or an unreachable server.
    EXPECT_TRUE(sink.Has("Error 2026 : ", advMESSAGE_WARNING)) << sink.All();
}

TEST_F(sqlMySQLConnect, StalledStatementTimesOut)
{
    sqlMySQL engine("t");
    engine.SetMessage(&sink);
    ASSERT_TRUE(engine.Connect(server.host, server.database, server.user, server.password, server.port,
                               "compress=0;read_timeout=1"));
    const auto start = std::chrono::steady_clock::now();
    // The statement takes six seconds and the client waits about one for an answer. Ending in
    // under five shows that the read time-out stopped it, not the normal end of SLEEP.
    EXPECT_FALSE(engine.Query("Select SLEEP(6)"));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5);
    EXPECT_TRUE(sink.Has("sqlMySQL::Query : Bad request", advMESSAGE_ERROR)) << sink.All();
}

TEST_F(sqlMySQLConnect, CloneOfChronoEngineIsPlainAndConnected)
{
    sqlMySQLChrono engine("Base MySQL-x");
    ASSERT_TRUE(engine.Connect(server.host, server.database, server.user, server.password, server.port, ""));
    std::unique_ptr<sqlEngine> clone(engine.Clone());
    ASSERT_NE(clone, nullptr);
    // typeid of the dereferenced pointer gives the actual class of the object. A clone that was
    // still an sqlMySQLChrono would pass the kind check below but fail here.
    EXPECT_EQ(typeid(*clone), typeid(sqlMySQL));
    EXPECT_EQ(clone->GetName(), "Base MySQL-x");
    EXPECT_EQ(clone->GetKind(), sqlEngineMySQL);
    // A query on the clone shows that it has a usable connection and has selected the same
    // database, which copied settings alone would not prove.
    EXPECT_EQ(clone->SelectString("Select DATABASE()"), server.database);
}

// ---------------------------------------------------------------- statements and cursors

TEST_F(sqlMySQLStatements, SelectRules)
{
    sqlMySQL& e = Engine();

    sqlRecord two;
    two.AddField(new sqlField(new sqlLong(), "A"));
    two.AddField(new sqlField(new sqlLong(), "B"));
    // A value is stored first so that the null check after the select means something: a record
    // left untouched would still hold 5.
    two.SetLong(0, 5);
    EXPECT_FALSE(e.Select("Select 1 From DUAL Where 1 = 0", &two));
    // Finding no row returns false and clears the record, but it is no error. Callers have to look
    // at the messages to tell it from a failed statement.
    EXPECT_TRUE(two.IsNull(-1));
    EXPECT_EQ(sink.Errors(), 0);

    // More result columns than fields is refused, since the third value would have nowhere to go.
    // The opposite case below, three columns for four fields, is accepted.
    EXPECT_FALSE(e.Select("Select 1, 2, 3", &two));
    EXPECT_TRUE(sink.Has("sqlMySQL::Select : Nombre de Champs incompatible ! (mysql_num_fields)", advMESSAGE_ERROR)) << sink.All();

    sqlRecord four;
    for (const char* n : {"A", "B", "C", "D"})
        four.AddField(new sqlField(new sqlLong(), n));
    // The 9 lies in a field the result does not reach. It must be null afterwards, or a value from
    // an earlier row would look like part of this one.
    four.SetLong(3, 9);
    EXPECT_TRUE(e.Select("Select 1, 2, NULL", &four));
    EXPECT_EQ(four.GetInt(0), 1);
    EXPECT_EQ(four.GetInt(1), 2);
    EXPECT_TRUE(four.IsNull(2));
    EXPECT_TRUE(four.IsNull(3));

    sink.lines.clear();
    EXPECT_FALSE(e.Select("Select nonsense From nowhere", &four));
    // One failure gives three lines at different levels: the heading as an error, the statement as
    // plain text and the server's reason as a warning. 1146 is the code for a table that does not
    // exist.
    EXPECT_TRUE(sink.Has("sqlMySQL::Select : Bad request", advMESSAGE_ERROR)) << sink.All();
    EXPECT_TRUE(sink.Has("Select nonsense From nowhere", advMESSAGE_PLAIN)) << sink.All();
    EXPECT_TRUE(sink.Has("Error 1146 : ", advMESSAGE_WARNING)) << sink.All();
}

TEST_F(sqlMySQLStatements, TwoCursorsAtOnce)
{
    sqlMySQL& e = Engine();
    std::unique_ptr<sqlTable> a(NamesTable("A", 3, "a"));
    std::unique_ptr<sqlTable> b(NamesTable("B", 2, "b"));
    for (sqlTable* t : {a.get(), b.get()})
    {
        wxString create;
        e.CreateTable(create, t, false, false, wxString());
        ASSERT_TRUE(e.Query(create));
        ASSERT_TRUE(e.InsertAll(t));
    }
    sqlRecord ra, rb;
    // The record is still empty here. OpenCursorRecord creates its fields from the result columns,
    // and each later Foreach on that cursor fills the same record.
    const int ca = e.OpenCursorRecord("Select Id, Nom From A Order By Id", &ra);
    const int cb = e.OpenCursorRecord("Select Id, Nom From B Order By Id", &rb);
    EXPECT_EQ(ca, 1);
    EXPECT_EQ(cb, 2);
    EXPECT_EQ(e.GetNbCursors(), 2);
    wxString seen;
    // Both cursors are read in turn on one connection, so neither result may disturb the other. B
    // has two rows and gives nothing in the third round, which is why the expected text ends with
    // "a 3" alone.
    for (int i = 0; i < 3; ++i)
    {
        if (e.Foreach(ca))
            seen << ra.GetString(1) << ";";
        if (e.Foreach(cb))
            seen << rb.GetString(1) << ";";
    }
    EXPECT_EQ(seen, "a 1;b 1;a 2;b 2;a 3;");
    EXPECT_EQ(e.Foreach(ca), nullptr);
    EXPECT_EQ(e.Foreach(99), nullptr);
    EXPECT_TRUE(e.CloseCursor(ca));
    // Closing the same id twice fails, as does reading from an id that was not given out, such as
    // 99 above.
    EXPECT_FALSE(e.CloseCursor(ca));
    sqlRecord rc;
    EXPECT_EQ(e.OpenCursorRecord("Select 1", &rc), 3); // ids are never reused
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
    // A statement without a result set gives a cursor without rows.
    sqlRecord none;
    const int cn = e.OpenCursorRecord("Set @x = 1", &none);
    EXPECT_GT(cn, 0);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(e.Foreach(cn), nullptr);
}

TEST_F(sqlMySQLStatements, ResultColumnTyping)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (t tinyint, s smallint, m mediumint, i int, b bigint, f float, d double, "
                        "dt date, dtm datetime, ts timestamp null, v varchar(30), c char(5), x text)"));
    ASSERT_TRUE(e.Query("Insert Into T Values (-7, 300, 8000000, -1, 5000000000, 1.5, 2.25, '2024-02-29', "
                        L"'2024-03-01 10:20:30', '2024-03-01 10:20:31', 'é€Ł', 'ab', 'long')"));
    sqlRecord r;
    const int c = e.OpenCursorRecord("Select * From T", &r);
    ASSERT_GT(c, 0);
    ASSERT_EQ(r.GetCount(), 13);
    // The order follows the columns of the Create Table. A tinyint becomes a short but a smallint
    // already becomes a long, and float widens to double. Timestamp is treated as datetime.
    const int types[] = {sqlTypeShort, sqlTypeLong,     sqlTypeLong,     sqlTypeLong,    sqlTypeLong,
                         sqlTypeDouble, sqlTypeDouble,  sqlTypeDate,     sqlTypeDatetime, sqlTypeDatetime,
                         sqlTypeVarchar, sqlTypeChar,   sqlTypeChar};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(r.GetType(i), types[i]) << r.GetName(i);
    // The server describes the width in bytes, up to four per character in utf8mb4. Taken as it
    // stands, varchar(30) would come out as 120.
    EXPECT_EQ(static_cast<sqlChar*>(r.GetValue(10))->GetMaxLength(), 30); // characters, not bytes
    EXPECT_EQ(static_cast<sqlChar*>(r.GetValue(11))->GetMaxLength(), 5);
    // The text column is reported as an unsupported type, yet the cursor stays open and the column
    // is read as characters: its value "long" is checked at the end.
    EXPECT_TRUE(sink.Has("sqlMySQL::OpenCursorRecord : Colonne x de type 252 non pris en compte !!!")) << sink.All();

    ASSERT_NE(e.Foreach(c), nullptr);
    EXPECT_EQ(r.GetShort(0), -7);
    EXPECT_EQ(r.GetInt(2), 8000000);
    EXPECT_EQ(r.GetInt(3), -1);
    // A value beyond 32 bits is held at the limit and reported, never wrapped.
    EXPECT_EQ(r.GetInt(4), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(sink.Has("Valeur hors limites, colonne b : 5000000000", advMESSAGE_ERROR)) << sink.All();
    EXPECT_DOUBLE_EQ(r.GetDouble(6), 2.25);
    EXPECT_EQ(r.GetDate(7)->GetDay(), 29);
    EXPECT_EQ(r.GetDate(7)->GetMonth(), 2);
    EXPECT_EQ(r.GetDatetime(8)->GetHour(), 10);
    EXPECT_EQ(r.GetString(10), L"é€Ł");
    EXPECT_EQ(r.GetString(11), "ab");
    EXPECT_EQ(r.GetString(12), "long");
}

TEST_F(sqlMySQLStatements, BackslashesAndQuotesRoundTrip)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int primary key, Nom varchar(60)) Character Set utf8mb4"));
    // Chosen for what upsets quoting: a backslash at the end, a backslash before a quote, a
    // backslash followed by n that must not turn into a line break, letters beyond ASCII, and
    // quotes that would end the literal early and change the condition.
    const wxString values[] = {"C:\\dossier\\", "O'Brien\\'", "\\", "a\\nb", L"Łukasz €uro", "x' Or '1'='1"};
    sqlTable table("T");
    table.AddColumnLong("Id");
    table.AddColumnChar("Nom", 60);
    for (size_t i = 0; i < std::size(values); ++i)
    {
        const int row = table.AddRow();
        table.SetCellInt(0, row, static_cast<int>(i));
        table.SetCell(1, row, values[i]);
    }
    ASSERT_TRUE(e.InsertAll(&table));
    EXPECT_EQ(e.GetAffectedRows(), static_cast<int64_t>(std::size(values)));
    sqlTable back("T");
    back.AddColumnLong("Id");
    back.AddColumnChar("Nom", 60);
    ASSERT_EQ(e.SelectIntoTable(&back, "Select Id, Nom From T Order By Id", true, -1),
              static_cast<int>(std::size(values)));
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(back.GetCell(1, static_cast<int>(i)), values[i]);
    EXPECT_EQ(e.SelectInt("Select CHAR_LENGTH(Nom) From T Where Id = 0"), 11);
    // "C:\dossier\" and "\" end with a backslash.
    EXPECT_EQ(e.SelectInt("Select count(*) From T Where Right(Nom, 1) = '\\'"), 2);
    // Every literal built from a value names that value: a where clause
    // from a list finds each row.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(e.SelectInt("Select Id From T Where Nom" + sqlField::MakeInClause(values[i], false), -1),
                  static_cast<int>(i))
            << values[i];
    // The text is split at the comma into O'Brien\' and a single backslash, so the clause has two
    // literals and both rows are found.
    EXPECT_EQ(e.SelectInt("Select count(*) From T Where Nom" + sqlField::MakeInClause("O'Brien\\',\\", false)), 2);
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}

TEST_F(sqlMySQLStatements, ColumnsConvertEachOnTheirOwn)
{
    sqlMySQL& e = Engine();
    // A latin1 column holds "é" and "€" (cp1252); "Ł" in another column of
    // the same statement takes nothing from them.
    ASSERT_TRUE(e.Query("Create Table T (Latin varchar(30) Character Set latin1, Wide varchar(30)) "
                        "Character Set utf8mb4"));
    ASSERT_TRUE(e.Query(L"Insert Into T Values ('Aé€', 'Łódź €')"));
    EXPECT_EQ(e.SelectString("Select Latin From T"), L"Aé€");
    EXPECT_EQ(e.SelectString("Select Wide From T"), L"Łódź €");
    // In UTF-8 the same text takes 1 + 2 + 3 = 6 bytes. Three proves that the server converted it
    // on storing, rather than keeping the bytes it was sent.
    EXPECT_EQ(e.SelectInt("Select LENGTH(Latin) From T"), 3); // one byte each in the column
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}

// ---------------------------------------------------------------- writes

TEST_F(sqlMySQLWrites, InsertAndReplaceWholeTables)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int primary key, Nom varchar(60))"));
    std::unique_ptr<sqlTable> empty(NamesTable("T", 0));
    // A table without rows is a success with nothing to write, whereas a null table is a failure.
    EXPECT_TRUE(e.InsertAll(empty.get()));
    EXPECT_FALSE(e.InsertAll(nullptr));
    std::unique_ptr<sqlTable> table(NamesTable("T", 5));
    // The list gives the column indices to write, and the empty name stands for the table's own
    // name. Passing "U" further down sends the same rows elsewhere.
    ASSERT_TRUE(e.Insert(table.get(), {0, 1}, wxString()));
    EXPECT_EQ(e.SelectInt("Select count(*) From T"), 5);
    // The same keys again: refused; replaced with Replace.
    EXPECT_FALSE(e.InsertAll(table.get()));
    // Six rows against the five stored ones: Ids 1 to 5 are replaced and 6 is added, so the count
    // of 6 and the new text of Id 3 cover both paths.
    std::unique_ptr<sqlTable> changed(NamesTable("T", 6, "Autre"));
    ASSERT_TRUE(e.ReplaceAll(changed.get()));
    EXPECT_EQ(e.SelectInt("Select count(*) From T"), 6);
    EXPECT_EQ(e.SelectString("Select Nom From T Where Id = 3"), "Autre 3");
    // Into another table of the same columns.
    ASSERT_TRUE(e.Query("Create Table U (Id int, Nom varchar(60))"));
    EXPECT_TRUE(e.Insert(changed.get(), {0, 1}, "U"));
    EXPECT_EQ(e.SelectInt("Select count(*) From U"), 6);
}

TEST_F(sqlMySQLWrites, GeneratedColumnsAndInsertId)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int auto_increment primary key, Nom varchar(20))"));
    sqlTable table("T");
    table.AddColumnLong("Id");
    table.AddColumnChar("Nom", 20);
    // Id gains auto-increment and loses nullable. The rows below set no Id, so the insert has to
    // leave that column to the server.
    table.GetColumn(0)->ModifyStyle(sqlField::kStyleAutoIncrement, sqlField::kStyleNullable);
    table.SetCell(1, table.AddRow(), "a");
    table.SetCell(1, table.AddRow(), "b");
    ASSERT_TRUE(e.InsertAll(&table));
    // For one insert of several rows the server reports the first generated id, so with ids 1 and
    // 2 this is 1. Code that needs the last one cannot read it from here.
    EXPECT_EQ(e.LastInsertId(), 1); // the first id of a multi-row insert
    EXPECT_EQ(e.SelectInt("Select max(Id) From T"), 2);
    // ReplaceAll writes the generated column when the first row gives it.
    sqlTable again("T");
    again.AddColumnLong("Id");
    again.AddColumnChar("Nom", 20);
    again.GetColumn(0)->ModifyStyle(sqlField::kStyleAutoIncrement, sqlField::kStyleNullable);
    const int row = again.AddRow();
    // Giving the Id in the first row makes the column part of the statement. Without it the server
    // would generate a fresh id, and row 2 would keep "b".
    again.SetCellInt(0, row, 2);
    again.SetCell(1, row, "B");
    ASSERT_TRUE(e.ReplaceAll(&again));
    EXPECT_EQ(e.SelectString("Select Nom From T Where Id = 2"), "B");
    EXPECT_TRUE(e.SetAutoIncrement("T", 100));
    ASSERT_TRUE(e.Query("Insert Into T (Nom) Values ('c')"));
    EXPECT_EQ(e.LastInsertId(), 100);
}

TEST_F(sqlMySQLWrites, LargeTablesAreSplitBelowThePacketLimit)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int primary key, Nom varchar(60))"));
    // The limit is lowered to 8192 bytes, while 3000 rows of about 15 characters come to more than
    // 40000. The insert therefore has to go out as several statements.
    e.SetMaxPacket(8192);
    std::unique_ptr<sqlTable> table(NamesTable("T", 3000));
    ASSERT_TRUE(e.InsertAll(table.get())) << sink.All();
    EXPECT_EQ(e.SelectInt("Select count(*) From T"), 3000);
    // The count is the sum over all pieces, not that of the last statement.
    EXPECT_EQ(e.GetAffectedRows(), 3000);
    EXPECT_EQ(e.GetTransactionDepth(true), 0);
    // A failing piece undoes the pieces before it.
    ASSERT_TRUE(e.Query("Delete From T Where Id = 2900"));
    std::unique_ptr<sqlTable> clash(NamesTable("U", 3000));
    // The extra row repeats Id 1 and stands last, so the clash comes up in the final piece, when
    // the earlier ones have already been sent. An empty table afterwards shows that they were
    // undone together.
    const int extra = clash->AddRow();
    clash->SetCellInt(0, extra, 1);
    ASSERT_TRUE(e.Query("Create Table U (Id int primary key, Nom varchar(60))"));
    EXPECT_FALSE(e.InsertAll(clash.get()));
    EXPECT_EQ(e.SelectInt("Select count(*) From U"), 0);
    EXPECT_EQ(e.GetTransactionDepth(true), 0);
}

TEST_F(sqlMySQLWrites, Transactions)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int primary key) Engine = InnoDB"));
    EXPECT_FALSE(e.Rollback()); // nothing to undo
    ASSERT_TRUE(e.Begin());
    ASSERT_TRUE(e.Begin());
    EXPECT_EQ(e.GetTransactionDepth(), 2);
    ASSERT_TRUE(e.Query("Insert Into T Values (1)"));
    // Commit at depth 2 just steps back to 1 and ends nothing on the server. That is why the
    // Rollback after it can still remove the row, leaving a count of 0.
    EXPECT_TRUE(e.Commit());
    EXPECT_EQ(e.GetTransactionDepth(true), 1);
    EXPECT_TRUE(e.Rollback());
    EXPECT_EQ(e.GetTransactionDepth(true), 0);
    EXPECT_EQ(e.SelectInt("Select count(*) From T"), 0);

    ASSERT_TRUE(e.Begin());
    ASSERT_TRUE(e.Query("Insert Into T Values (2)"));
    EXPECT_TRUE(e.Commit());
    EXPECT_EQ(e.SelectInt("Select count(*) From T"), 1);
    AssertCounter asserts;
    // A Commit without an open transaction returns true but raises an assert, unlike Rollback,
    // which returns false in that state.
    EXPECT_TRUE(e.Commit()); // below depth 0
    EXPECT_EQ(asserts.Count(), 1);

    // A transaction opened by a plain statement is seen on asking the server.
    ASSERT_TRUE(e.Query("Start Transaction"));
    EXPECT_EQ(e.GetTransactionDepth(true), 1);
    EXPECT_TRUE(e.Rollback());

    // Bulk row writes of the interface run in one transaction.
    std::unique_ptr<sqlTable> rows(new sqlTable("T"));
    rows->AddColumnLong("Id");
    // Id 2 is already stored, so the third row fails after 10 and 11 went in. The count staying at
    // 1 shows that those two were taken back.
    for (int id : {10, 11, 2})
        rows->SetCellInt(0, rows->AddRow(), id);
    EXPECT_FALSE(e.InsertAllRows(rows.get()));
    EXPECT_EQ(e.SelectInt("Select count(*) From T"), 1);
}

TEST_F(sqlMySQLWrites, UpdateOfUnchangedRowCountsIt)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int primary key, Nom varchar(60))"));
    std::unique_ptr<sqlTable> table(NamesTable("T", 2));
    // TableUpdate finds its row by the primary key, so the table must know which column that is.
    table->SetPrimary("Id");
    ASSERT_TRUE(e.InsertAll(table.get()));
    // The values equal those stored. MySQL by default counts changed rows, which would give 0 here
    // and look like a missing row, so the engine has to count the rows found.
    EXPECT_TRUE(e.TableUpdate(table.get(), 0, sqlEngine::kWriteNoPrimary));
    // Changing the Id in memory makes the update search for 77, which the database lacks. No row
    // is found and the call returns false.
    table->SetCellInt(0, 1, 77);
    EXPECT_FALSE(e.TableUpdate(table.get(), 1, sqlEngine::kWriteNoPrimary)); // no such row
}

TEST_F(sqlMySQLWrites, FlushSwitchTruncateAndCaseSetting)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int)"));
    ASSERT_TRUE(e.Query("Insert Into T Values (1), (2)"));
    EXPECT_TRUE(e.FlushTable("T"));
    EXPECT_TRUE(e.FlushTables());
    // With flushing switched off the call returns true without touching the server. A table that
    // does not exist is named on purpose: a real flush would leave an error behind.
    e.SetFlush(false);
    EXPECT_TRUE(e.FlushTable("Nowhere"));
    EXPECT_TRUE(e.Truncate("T"));
    // The -1 is returned when the select gives nothing, so a failed query cannot pass for an empty
    // table.
    EXPECT_EQ(e.SelectInt("Select count(*) From T", -1), 0);
    EXPECT_EQ(e.GetLowerCaseTableNames(), 0);
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}

// A flush would commit the open transaction on the server: inside one it
// waits, and a rollback still undoes the rows.
TEST_F(sqlMySQLWrites, AFlushInsideATransactionCommitsNothing)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int) Engine=InnoDB"));
    ASSERT_TRUE(e.Begin());
    ASSERT_TRUE(e.Query("Insert Into T Values (1)"));
    EXPECT_TRUE(e.FlushTable("T"));
    EXPECT_TRUE(e.FlushTables());
    ASSERT_TRUE(e.Rollback());
    // Had either flush reached the server inside the transaction, the row would have been
    // committed and the count would be 1.
    EXPECT_EQ(e.SelectInt("Select count(*) From T", -1), 0);
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}

TEST_F(sqlMySQLWrites, NumberLiteralsAsTheValuesWriteThem)
{
    sqlMySQL& e = Engine();
    ASSERT_TRUE(e.Query("Create Table T (Id int, S smallint, L int, Tps int, Clt int, Inv int, Fixe int not null)"));
    sqlTable table("T");
    table.AddColumnLong("Id");
    table.AddColumnShort("S");
    table.AddColumnLong("L");
    table.AddColumnChrono("Tps");
    table.AddColumnRanking("Clt");
    table.AddColumn(new sqlField(new sqlChronoInv(), "Inv"));
    table.AddColumnLong("Fixe");
    table.GetColumn(6)->ModifyStyle(0, sqlField::kStyleNullable);
    const int full = table.AddRow();
    // The values sit at the edges of the types: the smallest smallint and the smallest int, whose
    // digits without the sign do not fit an int, and a zero time that must stay apart from a null
    // one.
    const int32_t values[] = {1, -32768, std::numeric_limits<int32_t>::min(), 3723456, 12, 0, 5};
    for (int c = 0; c < 7; ++c)
        c == 1 ? table.SetCellShort(c, full, static_cast<int16_t>(values[c])) : table.SetCellInt(c, full, values[c]);
    const int empty = table.AddRow();
    table.SetCellInt(0, empty, 2);
    for (int c = 1; c < 7; ++c)
        table.SetCellNull(c, empty);
    ASSERT_TRUE(e.InsertAll(&table)) << sink.All();
    sqlTable back("T");
    back.AddColumns(table);
    ASSERT_EQ(e.SelectIntoTable(&back, "Select * From T Order By Id", true, -1), 2);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(back.GetCellInt(c, 0), values[c]) << c;
    // Null stays null, a null time is its status -1, a null value of a
    // column without nulls goes as its content.
    EXPECT_EQ(e.SelectString("Select CONCAT_WS('|', IFNULL(S, 'null'), IFNULL(L, 'null'), IFNULL(Tps, 'null'), "
                             "IFNULL(Clt, 'null'), IFNULL(Inv, 'null'), IFNULL(Fixe, 'null')) From T Where Id = 2"),
              "null|null|-1|null|-1|0");
}

TEST_F(sqlMySQLWrites, DecimalNumbersOfRowInsertsStoreAsTheirLiteralsRead)
{
    // Rows inserted one by one (bound) keep what the literal statement
    // stores: a decimal column rounds the literal's digits, not the binary
    // value (2.675 gives 2.68), an integer column rounds half away.
    sqlMySQL& e = Engine();
    // Two tables of the same shape: L is filled with the literals written into statements, T
    // through InsertAllRows. Comparing them shows whether both ways store the same.
    for (const char* name : {"T", "L"})
        ASSERT_TRUE(e.Query(wxString("Create Table ") + name + " (Id int, D double, M decimal(10,2), I int)"));
    sqlTable table("T");
    table.AddColumnLong("Id");
    for (const char* name : {"D", "M", "I"})
        table.AddColumnDouble(name);
    // Each value tests a rounding edge. 2.675 is held in binary slightly below its digits and
    // would give 2.67 if rounded from there; -0.5 and 6.5 must go to -1 and 7; 12345678.125 must
    // keep enough digits to end in .13.
    const double values[] = {6.2, 1.0 / 3.0, -0.5, 2.675, 6.5, 12345678.125};
    for (const double value : values)
    {
        const int row = table.AddRow();
        table.SetCellInt(0, row, row + 1);
        for (int c = 1; c <= 3; ++c)
            table.SetCellDouble(c, row, value);
        // The literal comes from the value object itself and is used for all three columns, so the
        // server does the rounding for each column type.
        const wxString literal = table.GetCellData(1, row)->GetSQL();
        ASSERT_TRUE(e.Query(wxString::Format("Insert Into L Values (%d, ", row + 1) + literal + ", " + literal + ", " +
                            literal + ")"));
    }
    ASSERT_TRUE(e.InsertAllRows(&table)) << sink.All();
    // Joins all rows into one text in Id order, so that one comparison covers both tables and a
    // difference shows with its Id beside it.
    const char* all = "Select Group_Concat(Concat_WS('|', Id, D, M, I) Order By Id Separator ';') From ";
    EXPECT_EQ(e.SelectString(wxString(all) + "T"), e.SelectString(wxString(all) + "L"));
    EXPECT_EQ(e.SelectString("Select Group_Concat(M Order By Id) From T"), "6.20,0.33,-0.50,2.68,6.50,12345678.13");
    EXPECT_EQ(e.SelectString("Select Group_Concat(I Order By Id) From T"), "6,0,-1,3,7,12345678");
}

TEST_F(sqlMySQLConnect, CredentialsTravelAsUTF8)
{
    ScratchDatabase<> db("credentials", &sink);
    ASSERT_TRUE(db.engine);
    // The process id keeps the names of test runs at the same time apart, since users belong to
    // the whole server and not to one database.
    const wxString user = wxString::Format("rt_u%d", static_cast<int>(getpid()));
    const wxString password = L"Łódź€é";
    ASSERT_TRUE(db.engine->Query("Create User '" + user + "'@'127.0.0.1' Identified By " + sqlChar::Quote(password)));
    ASSERT_TRUE(db.engine->Query("Grant All On " + db.name + ".* To '" + user + "'@'127.0.0.1'"));
    sqlMySQL other("t");
    other.SetMessage(&sink);
    EXPECT_TRUE(other.Connect(server.host, db.name, user, password, server.port, "")) << sink.All();
    EXPECT_EQ(other.SelectString("Select CURRENT_USER()"), user + "@127.0.0.1");
    sqlMySQL wrong("t");
    wrong.SetMessage(&sink);
    // The password differs in its last letter alone, e for é. If the conversion dropped accents or
    // replaced such letters, both would be sent alike and this login would succeed.
    EXPECT_FALSE(wrong.Connect(server.host, db.name, user, L"Łódź€e", server.port, ""));
    // The user has to be dropped by hand because removing a database leaves its users in place.
    db.engine->Query("Drop User '" + user + "'@'127.0.0.1'");
}
