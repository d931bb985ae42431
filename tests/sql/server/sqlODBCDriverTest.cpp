// The ODBC mechanics of the SQL Server engine, for real: the unixODBC driver
// manager with the MariaDB ODBC driver against the test MariaDB server,
// through a data source defined in a private odbc.ini. Only statements both
// servers understand are sent; the T-SQL side is covered by the dialect
// tests.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sqlext.h>
#include <unistd.h>
#include <wx/filename.h>

#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "testMessageLines.h"
#include "sqlODBC.h"
#include "sqlRecord.h"
#include "sqlODBCTestSupport.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
using namespace odbcTesting;

// Fixture that gives each test an open engine, a table name of its own and a sink collecting what
// the engine reports. SetUp connects and drops any leftover table, the test works through Run and
// SelectText, and TearDown drops the table again. The sink doubles as evidence: tests count its
// lines to tell a silent refusal, a refusal by the engine and a failure inside the driver apart.
class sqlODBCDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connection values come first because both the odbc.ini written below and the login
        // passed to Connect are built from them.
        RT_REQUIRE_SERVICE("RT_MYSQL_HOST", server.host);
        RT_REQUIRE_SERVICE("RT_MYSQL_PORT", server.port);
        RT_REQUIRE_SERVICE("RT_MYSQL_USER", server.user);
        RT_REQUIRE_SERVICE("RT_MYSQL_PASSWORD", server.password);
        RT_REQUIRE_SERVICE("RT_MYSQL_DATABASE", server.database);
        const std::string driver = FindMariaDBDriver();
        ASSERT_FALSE(driver.empty()) << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
        // Must precede Connect: it sets ODBCSYSINI and ODBCINI, through which the driver manager
        // finds kDataSource. The files are written by the first test that gets here; later tests
        // in the process just get true back.
        ASSERT_TRUE(DefineDataSources(server, driver));
        // Attached before Connect so that a failed connection already leaves its lines in the
        // sink.
        engine.SetMessage(&sink);
        // Just the source name and the login are given here; host, port and database stand in the
        // source's odbc.ini section.
        ASSERT_TRUE(engine.Connect(wxString(), kDataSource, server.user, server.password, 0, wxString()));
        // The test's own name keeps the tables apart, for example odbc_CursorIds. The drop that
        // follows clears what an interrupted run may have left.
        table = "odbc_" + wxString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Run("drop table if exists " + table);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp stopped at a fatal assertion, so the
        // connection may be closed and the name still empty. A test that closes the engine itself
        // skips this drop, and the one in SetUp does the work on the next run.
        if (engine.IsOpen() && !table.empty())
            engine.Query("drop table if exists " + table);
        EXPECT_EQ(asserts.Count(), 0);
    }

    // Runs a statement that has to succeed. The fatal assertion leaves this helper but not the
    // calling test, which goes on with its next line.
    void Run(const wxString& sql)
    {
        // A failing statement adds two lines, the engine's at index before and the driver's at
        // before + 1. With an empty sink that makes two lines, and lines[1] is the text worth
        // showing.
        const size_t before = sink.lines.size();
        const bool ok = engine.Query(sql);
        // The driver's diagnostic follows the engine's line.
        const wxString why = sink.lines.size() > before + 1 ? sink.lines[before + 1].first : wxString();
        ASSERT_TRUE(ok) << sql << "\n" << why;
    }

    // Reads the first column of the first row as text whatever its SQL type, so a count comes back
    // as "2". The result of Select is not looked at: a failure shows up as a text that differs
    // from the expected one.
    wxString SelectText(const wxString& sql)
    {
        sqlRecord record;
        record.AddField(new sqlField(new sqlChar(), "t"));
        engine.Select(sql, &record);
        return record.GetString(0);
    }

    AssertCounter asserts;
    Server server;
    MessageLines sink;
    // Declared after the sink on purpose: members are destroyed in reverse order, so the engine
    // goes first and its pointer to the sink stays valid to the end.
    sqlODBC engine{"Base SQL-Server", sqlEngineODBC};
    wxString table;
};

TEST_F(sqlODBCDriverTest, ConnectTwiceAndReconnect)
{
    EXPECT_TRUE(engine.IsOpen());
    EXPECT_EQ(engine.GetKind(), sqlEngineODBC);
    EXPECT_EQ(engine.GetDataSource(), kDataSource);
    EXPECT_TRUE(engine.GetVersion().Contains("MariaDB"));

    EXPECT_FALSE(engine.Connect(wxString(), kDataSource, server.user, server.password, 0, wxString()));
    // One line, not two: the engine refuses by itself before the driver has anything to say, and
    // the open connection is left alone.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::Connect : already open");
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    // The first connection still works.
    EXPECT_EQ(SelectText("select 41 + 1"), "42");

    EXPECT_TRUE(engine.Close());
    // Closing twice returns false but reports nothing; the line count at the end of the test is
    // still the 1 from the refused Connect.
    EXPECT_FALSE(engine.Close());
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_TRUE(engine.Connect(wxString(), kDataSource, server.user, server.password, 0, wxString()));
    EXPECT_EQ(SelectText("select 'encore'"), "encore");
    EXPECT_EQ(sink.lines.size(), 1u);
}

// A clone is a second connection with the same credentials: its own
// session (its own connection id), the same data; none once closed.
TEST_F(sqlODBCDriverTest, CloneConnectsASecondTime)
{
    // The caller owns the clone, hence the unique_ptr; resetting it further down ends the second
    // session and must leave the first one usable.
    std::unique_ptr<sqlEngine> clone(engine.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetKind(), sqlEngineODBC);
    Run("create table " + table + " (n int)");
    Run("insert into " + table + " values (7)");
    // The second session sees the row because the insert was committed as it ran, with no explicit
    // transaction around it.
    EXPECT_EQ(clone->SelectInt("select n from " + table, -1), 7);
    EXPECT_NE(clone->SelectInt("select connection_id()", -1), engine.SelectInt("select connection_id()", -2));
    clone.reset();
    EXPECT_EQ(SelectText("select 'encore'"), "encore");
    // Dropped here because the engine is closed next, and TearDown does nothing on a closed
    // engine.
    Run("drop table " + table);
    engine.Close();
    EXPECT_EQ(engine.Clone(), nullptr);
}

TEST_F(sqlODBCDriverTest, WrongPasswordReportsTheDriversDiagnostic)
{
    // A second engine with its own sink keeps the expected failures out of the fixture's. The sink
    // is declared first so that it outlives the engine pointing to it.
    MessageLines other;
    sqlODBC refused("Base SQL-Server", sqlEngineODBC);
    refused.SetMessage(&other);
    EXPECT_FALSE(refused.Connect(wxString(), kDataSource, server.user, "not-the-password", 0, wxString()));
    EXPECT_FALSE(refused.IsOpen());
    // A driver failure gives a pair of lines: the engine's, naming the ODBC call, then the
    // diagnostic with the server's native error number, here 1045 for a refused login.
    ASSERT_EQ(other.lines.size(), 2u);
    EXPECT_EQ(other.lines[0].first, "sqlODBC::Connect : SQLConnect");
    EXPECT_EQ(other.lines[0].second, advMESSAGE_ERROR);
    EXPECT_TRUE(other.lines[1].first.StartsWith("Error 1045 : ")) << other.lines[1].first;
    EXPECT_TRUE(other.lines[1].first.Contains("Access denied"));
    EXPECT_EQ(other.lines[1].second, advMESSAGE_ERROR);

    // An unknown data source: the driver manager's own diagnostic.
    other.Clear();
    // The same engine is used again: a failed Connect leaves it closed and ready for another
    // attempt, otherwise this would end in the single "already open" line.
    EXPECT_FALSE(refused.Connect(wxString(), "no_such_source", server.user, server.password, 0, wxString()));
    ASSERT_EQ(other.lines.size(), 2u);
    // The number is 0 because no server was reached that could supply a native error code.
    EXPECT_TRUE(other.lines[1].first.StartsWith("Error 0 : ")) << other.lines[1].first;
}

TEST_F(sqlODBCDriverTest, DiagnosticsLines)
{
    EXPECT_FALSE(engine.Query("this is not a statement"));
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::Query : SQLExecDirect");
    // 1064 is the server's number for a syntax error; 1146 further down is the one for a table
    // that does not exist.
    EXPECT_TRUE(sink.lines[1].first.StartsWith("Error 1064 : ")) << sink.lines[1].first;
    EXPECT_EQ(sink.lines[1].second, advMESSAGE_ERROR);

    sink.Clear();
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "n"));
    EXPECT_FALSE(engine.Select("select n from odbc_no_such_table", &record));
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::Select : SQLExecDirect");
    EXPECT_TRUE(sink.lines[1].first.StartsWith("Error 1146 : ")) << sink.lines[1].first;

    sink.Clear();
    // Both ways of opening a cursor return -1 on failure. Each adds its pair of lines, so the
    // engine's own are at index 0 and 2.
    EXPECT_EQ(engine.OpenCursor("select n from odbc_no_such_table", &record), -1);
    EXPECT_EQ(engine.OpenCursorRecord("select n from odbc_no_such_table", &record), -1);
    ASSERT_EQ(sink.lines.size(), 4u);
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::OpenCursor : SQLExecDirect");
    EXPECT_EQ(sink.lines[2].first, "sqlODBC::OpenCursorRecord : SQLExecDirect");

    // A select without a row is silent.
    sink.Clear();
    EXPECT_FALSE(engine.Select("select 1 from dual where 1 = 0", &record));
    // Select returns false for an empty result as it does for an error; the empty sink is what
    // tells the two apart. The field is left null.
    EXPECT_TRUE(record.IsNull(0));
    EXPECT_TRUE(sink.lines.empty());

    // Reporting switched off.
    engine.SetReportErrors(false);
    // Switching reports off silences the messages alone; the return value still tells the failure.
    EXPECT_FALSE(engine.Query("this is not a statement"));
    EXPECT_TRUE(sink.lines.empty());
}

// Every kind of value through one select, bound or read after the fetch.
void ExpectTypedRow(sqlODBC& engine, const wxString& table)
{
    // Court has a declared size and can be bound, while Longue has none and is read after the
    // fetch. Longue stands before bound columns on purpose: a driver without SQL_GD_ANY_COLUMN
    // refuses SQLGetData on a column that precedes the last bound one, so the engine has to cope
    // with that order.
    sqlRecord r;
    r.AddField(new sqlField(new sqlLong(), "Id"));
    r.AddField(new sqlField(new sqlChar(sqlTypeVarchar, 10, wxString()), "Court"));
    r.AddField(new sqlField(new sqlChar(), "Longue"));
    r.AddField(new sqlField(new sqlDouble(), "Prix"));
    r.AddField(new sqlField(new sqlDate(), "Jour"));
    r.AddField(new sqlField(new sqlDatetime(), "Saisie"));
    r.AddField(new sqlField(new sqlShort(), "Rang"));
    r.AddField(new sqlField(new sqlChrono(), "Tps"));
    r.AddField(new sqlField(new sqlRanking(), "Clt"));
    ASSERT_TRUE(engine.Select("select Id, Court, Longue, Prix, Jour, Saisie, Rang, Tps, Clt from " + table +
                                  " where Id = 1",
                              &r));
    EXPECT_EQ(r.GetInt(0), 1);
    // The row was inserted as 'abcdef' followed by three blanks; trailing blanks are cut on both
    // the bound and the unbound path.
    EXPECT_EQ(r.GetString(1), "abcdef");
    EXPECT_EQ(r.GetString(2), wxString(L"texte long é"));
    EXPECT_DOUBLE_EQ(r.GetDouble(3), 2.5);
    const sqlDate* day = r.GetDate(4);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->GetYear(), 2024);
    EXPECT_EQ(day->GetMonth(), 1);
    EXPECT_EQ(day->GetDay(), 31);
    const sqlDatetime* at = r.GetDatetime(5);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->GetYear(), 2024);
    EXPECT_EQ(at->GetHour(), 12);
    EXPECT_EQ(at->GetMinute(), 30);
    EXPECT_EQ(at->GetSecond(), 15);
    EXPECT_EQ(at->GetMillisecond(), 250);
    // Negative statuses and ranks survive the 32-bit storage.
    EXPECT_EQ(r.GetShort(6), -3);
    // A negative chrono is a status, not an absent value: it must come back as -3 and not as null.
    EXPECT_EQ(r.GetInt(7), -3);
    EXPECT_FALSE(r.IsNull(7));
    EXPECT_EQ(r.GetInt(8), 7);

    // The same record is filled again, so each null in row 2 must wipe the value row 1 left there.
    // The loop starts at 1 because Id is the one column with a value.
    ASSERT_TRUE(engine.Select("select Id, Court, Longue, Prix, Jour, Saisie, Rang, Tps, Clt from " + table +
                                  " where Id = 2",
                              &r));
    for (int i = 1; i < r.GetCount(); ++i)
        EXPECT_TRUE(r.IsNull(i)) << i;
}

TEST_F(sqlODBCDriverTest, BoundAndUnboundColumns)
{
    Run("create table " + table +
        " (Id int primary key, Court varchar(10), Longue text, Prix double, Jour date, Saisie datetime(3), "
        "Rang smallint, Tps int, Clt int) default charset=utf8mb4");
    // The trailing blanks in both texts are there to be cut, and .250 needs the three decimals of
    // datetime(3) to survive.
    Run("insert into " + table +
        L" values (1, 'abcdef   ', 'texte long é  ', 2.5, '2024-01-31', '2024-01-31 12:30:15.250', -3, -3, 7)");
    Run("insert into " + table + " values (2, null, null, null, null, null, null, null, null)");

    // This driver reads any column after the fetch, bound or not.
    EXPECT_EQ(engine.GetDataExtensions() & (SQL_GD_ANY_COLUMN | SQL_GD_BOUND),
              static_cast<uint32_t>(SQL_GD_ANY_COLUMN | SQL_GD_BOUND));
    ExpectTypedRow(engine, table);
    // As a driver that reads unbound columns only after the bound ones.
    engine.SetGetDataExtensions(0);
    // Setting the extensions to 0 changes what the engine believes about the driver, not the
    // driver itself. The same rows must come back the same way through the other reading order.
    ExpectTypedRow(engine, table);
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(sqlODBCDriverTest, LongTextsAreReadWhole)
{
    // With latin1 a character is one byte, so the lengths below count both characters and bytes.
    Run("create table " + table + " (Id int primary key, Texte longtext) default charset=latin1");
    // 5,000 bytes, with an accented letter on each side of the 1,024-byte
    // buffer's edge; 9,000 bytes, longer than any bound text buffer.
    wxString five = wxString('a', 1022) + L"éé" + wxString('b', 5000 - 1024);
    wxString nine;
    // 900 numbered blocks of ten characters make 9,000. As no two blocks are alike, a piece lost,
    // repeated or swapped between two reads changes the result.
    for (int i = 0; i < 900; ++i)
        nine += wxString::Format("%09d|", i);
    // 1,022 + 2 + 3,976 characters. A terminating zero takes one of the 1,024 bytes, so the first
    // é is the last byte of the first piece and the second é opens the next.
    ASSERT_EQ(five.length(), 5000u);
    Run("insert into " + table + " values (1, '" + five + "'), (2, '" + nine + "')");

    // The list is built once, before the first pass, so it holds the driver's real value even
    // though the body overwrites the engine's setting.
    for (const uint32_t extensions : {engine.GetDataExtensions(), 0u})
    {
        engine.SetGetDataExtensions(extensions);
        // -1 stands for a field without a size, 10 for one declared far too small. Neither may cut
        // the text: the declared size is no limit on what is read.
        for (const int maximum : {-1, 10})
        {
            sqlRecord record;
            record.AddField(new sqlField(
                maximum < 0 ? new sqlChar() : new sqlChar(sqlTypeVarchar, maximum, wxString()), "Texte"));
            ASSERT_TRUE(engine.Select("select Texte from " + table + " where Id = 1", &record));
            EXPECT_EQ(record.GetString(0), five) << maximum << " " << extensions;
            ASSERT_TRUE(engine.Select("select Texte from " + table + " where Id = 2", &record));
            EXPECT_EQ(record.GetString(0), nine) << maximum << " " << extensions;
        }
        // Typed by the result: a text of at most 8,000 characters, bound.
        sqlRecord typed;
        const int cursor = engine.OpenCursorRecord("select Texte from " + table + " order by Id", &typed);
        ASSERT_GT(cursor, 0);
        EXPECT_EQ(typed.GetType(0), sqlTypeVarchar);
        ASSERT_NE(engine.Foreach(cursor), nullptr);
        EXPECT_EQ(typed.GetString(0), five);
        // The second row has 9,000 characters, more than the bound buffer takes, so the engine
        // must notice the truncation and fetch the rest.
        ASSERT_NE(engine.Foreach(cursor), nullptr);
        EXPECT_EQ(typed.GetString(0), nine);
        EXPECT_EQ(engine.Foreach(cursor), nullptr);
        EXPECT_TRUE(engine.CloseCursor(cursor));
    }
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(sqlODBCDriverTest, NullEmptyAndBlankTexts)
{
    Run("create table " + table + " (Id int primary key, Texte varchar(20))");
    Run("insert into " + table + " values (1, null), (2, ''), (3, '    '), (4, 'x  '), (5, '  y')");
    // In the order of Id. Trailing blanks go and leading ones stay, so '    ' ends up empty while
    // '  y' is kept as it is.
    const std::vector<wxString> expected = {"", "", "", "x", "  y"};
    for (const int maximum : {-1, 10})
    {
        sqlRecord record;
        record.AddField(new sqlField(new sqlLong(), "Id"));
        record.AddField(
            new sqlField(maximum < 0 ? new sqlChar() : new sqlChar(sqlTypeVarchar, maximum, wxString()), "Texte"));
        const int cursor = engine.OpenCursor("select Id, Texte from " + table + " order by Id", &record);
        ASSERT_GT(cursor, 0);
        size_t row = 0;
        while (engine.Foreach(cursor))
        {
            // Stops before an index past the end if too many rows arrive; the count after the loop
            // catches too few.
            ASSERT_LT(row, expected.size());
            EXPECT_EQ(record.GetString(1), expected[row]) << maximum << " row " << row;
            // A text with nothing left in it reads as null.
            EXPECT_EQ(record.IsNull(1), expected[row].empty()) << maximum << " row " << row;
            ++row;
        }
        EXPECT_EQ(row, expected.size());
        // Closed before the record leaves its scope, because Foreach writes each row into the
        // record the cursor was opened with.
        engine.CloseCursor(cursor);
    }
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(sqlODBCDriverTest, CursorIds)
{
    Run("create table " + table + " (Id int primary key, Nom varchar(20))");
    Run("insert into " + table + " values (1, 'un'), (2, 'deux'), (3, 'trois')");
    sqlRecord first;
    first.AddField(new sqlField(new sqlLong(), "Id"));
    first.AddField(new sqlField(new sqlChar(sqlTypeVarchar, 20, wxString()), "Nom"));
    sqlRecord second;
    EXPECT_EQ(engine.GetNbCursors(), 0);
    const int a = engine.OpenCursor("select Id, Nom from " + table + " order by Id", &first);
    // The record is passed empty: OpenCursorRecord adds one field per result column, in the order
    // of the select. Both ways of opening share one sequence of ids, hence 1 and 2.
    const int b = engine.OpenCursorRecord("select Nom, Id from " + table + " order by Id desc", &second);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(engine.GetNbCursors(), 2);
    ASSERT_EQ(second.GetCount(), 2);
    EXPECT_EQ(second.GetName(0), "Nom");

    // Two cursors read side by side.
    std::vector<wxString> seen;
    // One cursor goes up and the other down, so the pairs cross in the middle. A row written into
    // the wrong record would break this pattern.
    while (engine.Foreach(a))
    {
        ASSERT_NE(engine.Foreach(b), nullptr);
        seen.push_back(first.GetString(1) + "/" + second.GetString(0));
    }
    EXPECT_EQ(seen, (std::vector<wxString>{"un/trois", "deux/deux", "trois/un"}));
    // At its end a cursor stays open.
    EXPECT_EQ(engine.Foreach(a), nullptr);
    EXPECT_EQ(engine.GetNbCursors(), 2);

    EXPECT_TRUE(engine.CloseCursor(a));
    EXPECT_FALSE(engine.CloseCursor(a));
    // A closed id gives the same null as a cursor at its end, and no message; a caller cannot tell
    // the two from the result.
    EXPECT_EQ(engine.Foreach(a), nullptr);
    EXPECT_FALSE(engine.CloseCursor(99));
    // Ids are never handed out twice.
    const int c = engine.OpenCursor("select Id, Nom from " + table, &first);
    // Id 1 is free again by now, yet the new cursor gets 3. A stale id therefore cannot reach a
    // cursor opened later.
    EXPECT_EQ(c, 3);
    EXPECT_EQ(engine.GetNbCursors(), 2);

    // Closing the connection leaves the cursors listed but spent.
    engine.Close();
    // This cursor had rows left to read; closing the connection ends it all the same. CloseCursor
    // is still needed to take it off the list.
    EXPECT_EQ(engine.Foreach(c), nullptr);
    EXPECT_EQ(engine.GetNbCursors(), 2);
    EXPECT_TRUE(engine.CloseCursor(b));
    EXPECT_TRUE(engine.CloseCursor(c));
    EXPECT_EQ(engine.GetNbCursors(), 0);
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(sqlODBCDriverTest, ResultColumnsAreTyped)
{
    // One column for each mapping. Tps_total and Dossard are both int but come back as chrono and
    // long, so the column's name takes part in the choice, not just its SQL type.
    Run("create table " + table +
        " (Tps_total int, Dossard int, Rang smallint, Manche tinyint, Licence bigint, Prix decimal(10,2), "
        "Coef double, Jour date, Saisie datetime, Code char(5), Nom varchar(20), Remarque text) "
        "default charset=latin1");
    Run("insert into " + table +
        " values (-3, 12, -2, 100, 9007199254740993, 12.25, 0.5, '2023-12-24', '2023-12-24 08:00:01', 'AB', "
        "'Dupont  ', 'ok')");
    sqlRecord r;
    const int cursor = engine.OpenCursorRecord("select * from " + table, &r);
    ASSERT_GT(cursor, 0);
    ASSERT_EQ(r.GetCount(), 12);
    const std::vector<int> types = {sqlTypeChrono, sqlTypeLong,   sqlTypeShort, sqlTypeShort,
                                    sqlTypeText,   sqlTypeDouble, sqlTypeDouble, sqlTypeDate,
                                    sqlTypeDatetime, sqlTypeChar, sqlTypeVarchar, sqlTypeVarchar};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r.GetType(i), types[static_cast<size_t>(i)]) << r.GetName(i);
    // Sizes are one more than declared: char(5) gives 6 and varchar(20) gives 21.
    EXPECT_EQ(r.GetSize(9), 6);
    EXPECT_EQ(r.GetSize(10), 21);
    // Opening describes the columns without delivering a row; values arrive with the first
    // Foreach.
    EXPECT_TRUE(r.IsNull(0));
    ASSERT_NE(engine.Foreach(cursor), nullptr);
    EXPECT_EQ(r.GetInt(0), -3);
    EXPECT_EQ(r.GetInt(1), 12);
    EXPECT_EQ(r.GetShort(2), -2);
    EXPECT_EQ(r.GetShort(3), 100);
    // This is 2^53 + 1, which a double cannot hold: it would turn into ...992. Reading bigint as
    // text keeps the digits.
    EXPECT_EQ(r.GetString(4), "9007199254740993");
    EXPECT_DOUBLE_EQ(r.GetDouble(5), 12.25);
    EXPECT_DOUBLE_EQ(r.GetDouble(6), 0.5);
    EXPECT_EQ(r.GetDate(7)->GetDay(), 24);
    EXPECT_EQ(r.GetDatetime(8)->GetSecond(), 1);
    EXPECT_EQ(r.GetString(9), "AB");
    EXPECT_EQ(r.GetString(10), "Dupont");
    EXPECT_EQ(r.GetString(11), "ok");
    engine.CloseCursor(cursor);
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(sqlODBCDriverTest, RewritingOnlyWhereItBelongs)
{
    Run("create table " + table + " (Id int primary key)");
    Run("insert into " + table + " values (1), (2), (3)");
    const wxString limited = "select Id from " + table + " order by Id desc limit 1";
    // Select and OpenCursorRecord send the statement as it stands ...
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "Id"));
    ASSERT_TRUE(engine.Select(limited, &record));
    EXPECT_EQ(record.GetInt(0), 3);
    sqlRecord typed;
    const int cursor = engine.OpenCursorRecord(limited, &typed);
    ASSERT_GT(cursor, 0);
    engine.CloseCursor(cursor);
    EXPECT_TRUE(sink.lines.empty());
    // ... OpenCursor and Query send its T-SQL form, which this server
    // refuses where the row count follows TOP.
    EXPECT_EQ(engine.OpenCursor(limited, &record), -1);
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::OpenCursor : SQLExecDirect");
    // The statement went out as "select top 1 Id from ...". The server takes top for a name and
    // stops at the 1, so the quoted position proves that the rewriting took place.
    EXPECT_TRUE(sink.lines[1].first.Contains("near '1 Id from")) << sink.lines[1].first;
    sink.Clear();
    EXPECT_FALSE(engine.Query(limited));
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_TRUE(sink.lines[1].first.Contains("near '1 Id from")) << sink.lines[1].first;
}

TEST_F(sqlODBCDriverTest, AffectedRowsAndInsertIds)
{
    EXPECT_EQ(engine.LastInsertId(), 0);
    Run("create table " + table + " (Id int auto_increment primary key, Nom varchar(20))");
    Run("insert into " + table + " (Nom) values ('a')");
    EXPECT_EQ(engine.GetAffectedRows(), 1);
    EXPECT_EQ(engine.LastInsertId(), 1);
    Run("insert into " + table + " (Nom) values ('b'), ('c')");
    EXPECT_EQ(engine.GetAffectedRows(), 2);

    // An update that touches no row runs, and says so.
    EXPECT_TRUE(engine.Query("update " + table + " set Nom = 'z' where Id = 99"));
    EXPECT_EQ(engine.GetAffectedRows(), 0);
    // Rows 2 and 3 really change, from 'b' and 'c' to 'z', so the count is 2 whether the server
    // counts matched or changed rows.
    EXPECT_TRUE(engine.Query("update " + table + " set Nom = 'z' where Id >= 2"));
    EXPECT_EQ(engine.GetAffectedRows(), 2);

    // So the single-row delete of a row that is not there fails.
    sqlTable rows(table);
    rows.AddColumnLong("Id");
    rows.SetPrimary("Id");
    rows.AddRow();
    rows.GetCellData(0, 0)->SetLong(99);
    EXPECT_FALSE(engine.TableDelete(&rows, 0));
    rows.GetCellData(0, 0)->SetLong(3);
    EXPECT_TRUE(engine.TableDelete(&rows, 0));
    EXPECT_TRUE(sink.lines.empty());
}

// Values travel as the parameters of a prepared statement: a text holding
// quotes and a statement stays a value; a wrong count runs nothing.
TEST_F(sqlODBCDriverTest, BoundValues)
{
    Run("create table " + table + " (Id int primary key, Nom varchar(60), Tps double)");
    const wxString evil = L"O'Brien'); drop table " + table + L"; -- \u00e9";
    // Builds a record from loose values. The unique_ptr is a temporary that lives until the end of
    // the full expression, so the record dereferenced in an argument lasts as long as the call.
    const auto record = [](std::initializer_list<sqlData*> items) {
        auto* out = new sqlRecord;
        for (sqlData* value : items)
            out->AddField(new sqlField(value, "v"));
        return std::unique_ptr<sqlRecord>(out);
    };
    EXPECT_TRUE(engine.QueryBound("insert into " + table + " values (?, ?, ?)",
                                  *record({new sqlLong(1), new sqlChar(sqlTypeText, evil), new sqlDouble(61.5)})));
    EXPECT_EQ(engine.GetAffectedRows(), 1);
    // Values built without content travel as nulls, as the null cells of the second row confirm
    // below.
    EXPECT_TRUE(engine.QueryBound("insert into " + table + " values (?, ?, ?)",
                                  *record({new sqlLong(2), new sqlChar(), new sqlDouble()})));
    // The first condition finds row 1 by its awkward text and the second finds row 2 by its Id, so
    // both parameters must reach their places. The caller owns the returned table.
    std::unique_ptr<sqlTable> found(engine.SelectTableBound(
        "select Id, Nom, Tps from " + table + " where Nom = ? or Id > ? order by Id",
        *record({new sqlChar(sqlTypeText, evil), new sqlLong(1)})));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->GetNbRows(), 2);
    // Cells are addressed by column, then row: (1, 0) is Nom in the first row.
    EXPECT_EQ(found->GetCell(1, 0), evil);
    EXPECT_EQ(found->GetCellDouble(2, 0, 0.0), 61.5);
    EXPECT_TRUE(found->IsCellNull(1, 1));
    EXPECT_TRUE(found->IsCellNull(2, 1));
    EXPECT_TRUE(sink.lines.empty());

    EXPECT_FALSE(engine.QueryBound("delete from " + table + " where Id = ?", *record({})));
    // Both rows are still there: the engine compared the number of values with the number of
    // markers and refused before sending the delete.
    EXPECT_EQ(SelectText("select count(*) from " + table), "2");
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_TRUE(sink.lines[0].first.Contains(L"0 valeurs pour 1 paramètres")) << sink.lines[0].first;
}

TEST_F(sqlODBCDriverTest, UnlockReturnsToReadCommitted)
{
    Run("create table " + table + " (Id int primary key)");
    Run("insert into " + table + " values (1)");
    const wxString isolation = "select @@session.tx_isolation";
    // The server's default, checked first so that the next two values can be put down to Lock and
    // Unlock.
    EXPECT_EQ(SelectText(isolation), "REPEATABLE-READ");
    // The transaction statements are T-SQL, which this server refuses (and
    // the engine reports); the isolation switches are the driver's.
    EXPECT_EQ(engine.Lock(table, "Id", "Id = 1"), 1);
    EXPECT_EQ(SelectText(isolation), "SERIALIZABLE");
    engine.Unlock();
    // Unlock does not put back the level found before Lock, which was REPEATABLE-READ; it sets a
    // fixed one. The sink is not checked here because the refused transaction statements do
    // report.
    EXPECT_EQ(SelectText(isolation), "READ-COMMITTED");
}

// The schema reader against stand-ins of SQL Server's catalog views, built
// as plain tables (and index_col as a function) in a database of their own.
TEST_F(sqlODBCDriverTest, SchemaFromStandInCatalog)
{
    const wxString database = CatalogDatabase();
    Run("drop database if exists " + database);
    Run("create database " + database + " default charset latin1");
    // Drops the database even when an ASSERT leaves the test early. The engine is still open at
    // that point, since TearDown runs after the test body, and the catalog engine declared later
    // is destroyed before it.
    struct DropDatabase
    {
        sqlODBC& engine;
        wxString name;
        ~DropDatabase() { engine.Query("drop database if exists " + name); }
    } dropLater{engine, database};
    const wxString d = database + ".";
    Run("create table " + d + "sysobjects (id int, name varchar(128), type char(2))");
    Run("create table " + d +
        "syscolumns (id int, colid int, name varchar(128), usertype int, xtype int, length int, status int)");
    Run("create table " + d + "systypes (name varchar(128), usertype int, xtype int)");
    Run("create table " + d + "sysindexes (id int, indid int, keycnt int, status int)");
    Run("create table " + d + "keycolumns (tname varchar(128), indid int, pos int, cname varchar(128))");
    // A stored function runs with its own database as the default one, so keycolumns needs no
    // prefix inside it.
    Run("create function " + d +
        "index_col(t varchar(128), i int, k int) returns varchar(128) reads sql data "
        "return (select cname from keycolumns where tname = t and indid = i and pos = k)");
    Run("insert into " + d +
        "systypes values ('int', 7, 56), ('nvarchar', 0, 231), ('image', 0, 34), ('datetime', 12, 61), "
        "('bit', 16, 104)");
    // Two of the four objects must come out: sysdiagrams is a table of type 'U' but is left out,
    // and Vue is left out as a view.
    Run("insert into " + d +
        "sysobjects values (10, 'Coureur', 'U'), (20, 'Epreuve', 'U'), (30, 'sysdiagrams', 'U'), "
        "(40, 'Vue', 'V')");
    Run("insert into " + d +
        "syscolumns values (10, 1, 'Code', 7, 56, 4, 128), (10, 2, 'Nom', 0, 231, 80, 8), "
        "(10, 3, 'Photo', 0, 34, 16, 8), (10, 4, 'Tps_chrono', 7, 56, 4, 8), (10, 5, 'Actif', 16, 104, 1, 8), "
        "(20, 1, 'Code_evenement', 7, 56, 4, 0), (20, 2, 'Manche', 7, 56, 4, 0), "
        "(20, 3, 'Heure_depart', 7, 56, 4, 8), (20, 4, 'Clt', 7, 56, 4, 8), (20, 5, 'Saisie', 12, 61, 8, 8), "
        "(30, 1, 'Diagramme', 7, 56, 4, 0), (40, 1, 'Vu', 7, 56, 4, 0)");
    // Epreuve's primary key comes from index 2 with status 2048, not from index 3 with status 0 on
    // Clt. Coureur's 2066 contains 2048 along with other bits, so the status has to be tested as a
    // mask.
    Run("insert into " + d +
        "sysindexes values (10, 1, 1, 2066), (20, 2, 3, 2048), (20, 3, 1, 0), (30, 1, 1, 2048)");
    Run("insert into " + d +
        "keycolumns values ('Coureur', 1, 1, 'Code'), ('Epreuve', 2, 1, 'Code_evenement'), "
        "('Epreuve', 2, 2, 'Manche'), ('Epreuve', 3, 1, 'Clt')");

    MessageLines catalogSink;
    sqlODBC catalog("Base SQL-Server", sqlEngineODBC);
    catalog.SetMessage(&catalogSink);
    // Connects after the database has been created, because kCatalogSource names it as its
    // default; the reader's plain names such as sysobjects then resolve to the tables above.
    ASSERT_TRUE(catalog.Connect(wxString(), kCatalogSource, server.user, server.password, 0, wxString()));
    sqlBase base;
    EXPECT_EQ(catalog.GetBase(&base, wxString(), wxString()), &base);
    // The cursors used to read the catalog are closed again by the time GetBase returns.
    EXPECT_EQ(catalog.GetNbCursors(), 0);
    ASSERT_EQ(base.GetNbTables(), 2);

    sqlTable* coureur = base.GetTable("Coureur");
    ASSERT_NE(coureur, nullptr);
    // Photo and Actif are left out, as neither image nor bit becomes a column here. Just Actif
    // leaves a message, checked at the end.
    EXPECT_EQ(coureur->GetRecord()->GetNames(","), "Code,Nom,Tps_chrono");
    EXPECT_EQ(coureur->GetColumnByName("Code")->GetStyle(), 1 | 2 | 16);
    EXPECT_EQ(coureur->GetColumnByName("Nom")->GetType(), sqlTypeChar);
    EXPECT_EQ(coureur->GetColumnByName("Nom")->GetSize(), 81);
    EXPECT_EQ(coureur->GetColumnByName("Tps_chrono")->GetType(), sqlTypeChrono);
    EXPECT_EQ(coureur->GetPrimaryColumns(","), "Code");

    sqlTable* epreuve = base.GetTable("Epreuve");
    ASSERT_NE(epreuve, nullptr);
    EXPECT_EQ(epreuve->GetRecord()->GetNames(","), "Code_evenement,Manche,Heure_depart,Clt,Saisie");
    EXPECT_EQ(epreuve->GetColumnByName("Heure_depart")->GetType(), sqlTypeChrono);
    // Manche, Heure_depart and Clt have the same int type in the catalog; the last two become
    // chrono and ranking through their names.
    EXPECT_EQ(epreuve->GetColumnByName("Clt")->GetType(), sqlTypeRanking);
    EXPECT_EQ(epreuve->GetColumnByName("Clt")->GetStyle(), 65);
    EXPECT_EQ(epreuve->GetColumnByName("Saisie")->GetType(), sqlTypeDatetime);
    EXPECT_EQ(epreuve->GetPrimaryColumns(","), "Code_evenement,Manche");

    // Only the bit column is reported (no date order is sent to a server
    // that does not speak T-SQL).
    ASSERT_EQ(catalogSink.lines.size(), 1u);
    EXPECT_EQ(catalogSink.lines[0].first, "sqlODBC::GetBase : Table Coureur Column Actif Type bit unknown");

    // One table again, by name.
    sqlBase one;
    // Naming a table limits the reading to it; the primary key must be the same as when the whole
    // base is read.
    catalog.GetBase(&one, wxString(), "Epreuve");
    ASSERT_EQ(one.GetNbTables(), 1);
    EXPECT_EQ(one.GetTable("Epreuve")->GetPrimaryColumns(","), "Code_evenement,Manche");
}
} // namespace
