// The SQLite engine against real SQLite databases, in memory and in files,
// and the real sqlite3 shell on the other side of the files.
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <sqlite3.h>

#include "advCharset.h"
#include "advString.h"
#include "sqlAny.h"
#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlEngineTestSupport.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "testTempFolder.h"

using namespace sqlEngineTesting;

namespace
{
// A path counts as existing when it can be opened for reading, so a file that is there but cannot
// be read is reported as missing.
bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The awkward texts every boundary must carry unchanged.
const wchar_t* const kAwkward[] = {
    L"O'Brien",
    L"back\\slash\\",
    L"\\'",
    L"caf\u00e9 \u20ac",
    L"tab\there",
    L"line\nfeed\r\n",
    L"ctl\x01\x1f end",
    L"''",
};
} // namespace

// ---------------------------------------------------------------- SQL functions

TEST(sqlSQLiteFunctions, TheProgramsFunctions)
{
    // The functions belong to the engine's own connection, so an empty in-memory database is
    // enough: no expression below reads a table.
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    struct Case
    {
        // Only the expression itself; the loop wraps it in Select quote(...), which keeps NULL, a
        // number and a text apart although the result is always fetched as a string.
        const char* expression;
        const char* result; // as quote() writes it
    };
    // Positions count from 1: substring('abcdef',2,3) takes b, c and d. A start of 0 is read as 1,
    // a negative start gives NULL, and one past the end gives an empty text. 2.9 is cut to 2, and
    // a negative or NULL length means up to the end. A first argument that is a number gives NULL
    // for all but concat and the date parts. concat skips NULL and blobs and writes 2.5 with six
    // decimals.
    const Case cases[] = {
        {"instr('abcabc','c')", "3"},
        {"instr('abc','')", "1"},
        {"instr('abc','z')", "0"},
        {"instr(5,'5')", "NULL"},
        {"instr('abc',NULL)", "NULL"},
        {"substring('abcdef',2,3)", "'bcd'"},
        {"substring('abcdef',0)", "'abcdef'"},
        {"substring('abcdef',1)", "'abcdef'"},
        {"substring('abcdef',-1)", "NULL"},
        {"substring('abcdef','3')", "'cdef'"},
        {"substring('abcdef','x')", "'abcdef'"},
        {"substring('abcdef',2.9,2)", "'bc'"},
        {"substring('abcdef',2,-1)", "'bcdef'"},
        {"substring('abcdef',2,NULL)", "'bcdef'"},
        {"substring('abc',10)", "''"},
        {"substring(123,1)", "NULL"},
        {"substring('abc',NULL)", "NULL"},
        {"leftstring('abc',5)", "'abc'"},
        {"leftstring('abc',0)", "NULL"},
        {"leftstring('abc',2)", "'ab'"},
        {"rightstring('abcdef',2)", "'ef'"},
        {"rightstring('abc',9)", "'abc'"},
        {"rightstring(1,2)", "NULL"},
        {"concat('a',1,2.5,NULL)", "'a12.500000'"},
        {"concat()", "''"},
        {"concat(-3,x'41','b')", "'-3b'"},
        {"year('2021/12/10')", "2021"},
        {"month('2021/12/10')", "12"},
        {"day('2021/12/10')", "10"},
        {"day('2021-12-10 08:00')", "10"},
        {"month('2021/1')", "NULL"},
        {"day('2021/12/1')", "NULL"},
        {"year(2021)", "2021"},
        {"year(2021.9)", "2021"},
        {"month(7)", "7"},
        {"year('21')", "21"},
        {"year(NULL)", "NULL"},
        {"leftstring('h\u00e9llo',2)", "'h\u00e9'"},
        {"instr('\u00e9t\u00e9','t')", "2"},
    };
    // The cases hold accented letters in narrow literals, so the expression and the expected text
    // are both decoded as UTF-8 before they are compared.
    for (const Case& c : cases)
        EXPECT_EQ(db.SelectString(wxString::FromUTF8(std::string("Select quote(") + c.expression + ")")),
                  wxString::FromUTF8(c.result))
            << c.expression;
    // Counting starts only here, so the one assertion belongs to the call with a missing argument.
    // The SQL still runs and yields NULL.
    AssertCounter asserts;
    EXPECT_EQ(db.SelectString("Select quote(substring('abc'))"), "NULL");
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(sqlSQLiteFunctions, WithoutUTF8TheFunctionsCountBytes)
{
    // The false argument opens the engine in its mode without UTF-8, where texts are stored as
    // Windows-1252 bytes.
    RecordingSQLite db(false);
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query(L"Create Table T (A text); Insert Into T Values ('h\u00e9llo \u20ac')"));
    // Each Windows-1252 byte is one character.
    EXPECT_EQ(db.SelectString("Select hex(A) From T"), "68E96C6C6F2080");
    // Two bytes are 68 and E9, a complete text in this mode. Cut from UTF-8 bytes, the same length
    // would split the accented letter, which takes two bytes there.
    EXPECT_EQ(db.SelectString("Select leftstring(A,2) From T"), wxString(L"h\u00e9"));
    EXPECT_EQ(db.SelectString("Select rightstring(A,1) From T"), wxString(L"\u20ac"));
    // The accented letter takes one byte here, so the first l is at position 3. In UTF-8 a plain
    // byte count would give 4.
    EXPECT_EQ(db.SelectInt("Select instr(A,'l') From T"), 3);
    EXPECT_EQ(db.SelectString("Select concat(A,'!') From T"), wxString(L"h\u00e9llo \u20ac!"));
}

// ---------------------------------------------------------------- typed reading

TEST(sqlSQLiteTypes, DeclaredTypesAndNamesChooseTheValueClass)
{
    // The record starts empty and OpenCursorRecord gives it one field per column of the select.
    // The types are therefore checked before the first Foreach, and the values after it.
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query("Create Table R (DiffTemps int, Temps int, Tps_x INTEGER, Clt int(11), C char(10), "
                         "V varchar(20), X text, S smallint, D double, Dt date, Ts datetime, Sdt smalldatetime, "
                         "Ch int_chrono, Rk int_ranking, Old int_clt, Heure_depart integer)"));
    ASSERT_TRUE(db.Query("Insert Into R Values (1500, 7, 61000, 3, 'abc', 'vw', 'xyz', 12, 2.5, '2021/12/10', "
                         "'2021/12/10 08:30:15.250', '2021/12/10 08:30', -2, 4, 5, 36000000)"));
    sqlRecord record;
    const int cursor = db.OpenCursorRecord("Select * From R", &record);
    ASSERT_GT(cursor, 0);
    ASSERT_EQ(record.GetCount(), 16);
    // Integer columns are told apart by name: DiffTemps, Tps_x and Heure_depart become chronos and
    // Clt a ranking, while Temps stays a long. On names that say nothing, the declared int_chrono,
    // int_ranking and int_clt choose the class (Ch, Rk, Old).
    const int expected[] = {sqlTypeChrono, sqlTypeLong,   sqlTypeChrono, sqlTypeRanking, sqlTypeChar, sqlTypeVarchar,
                            sqlTypeText,   sqlTypeShort,  sqlTypeDouble, sqlTypeDate,    sqlTypeDatetime,
                            sqlTypeDatetime, sqlTypeChrono, sqlTypeRanking, sqlTypeRanking, sqlTypeChrono};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.GetType(i), expected[i]) << record.GetName(i);
    // A small datetime reports the same type code as a datetime, so only the class of the value
    // shows that smalldatetime was recognised.
    EXPECT_NE(dynamic_cast<sqlSmallDatetime*>(record.GetValue(11)), nullptr);
    // The length in parentheses of char(10) and varchar(20) ends up as the maximum length of the
    // value.
    EXPECT_EQ(static_cast<sqlChar*>(record.GetValue(4))->GetMaxLength(), 10);
    EXPECT_EQ(static_cast<sqlChar*>(record.GetValue(5))->GetMaxLength(), 20);
    // Foreach returns the very record given at the opening, filled with the next row. What was
    // read from it before is overwritten by each step.
    ASSERT_EQ(db.Foreach(cursor), &record);
    EXPECT_EQ(record.GetInt(0), 1500);
    // 1500 thousandths of a second print as 01.50: the hours and minutes are zero and left out,
    // and the fraction is cut to hundredths.
    EXPECT_EQ(record.GetString(0, "[P10]%-1h%-1m%2s.%2f"), "01.50");
    EXPECT_EQ(record.GetInt(2), 61000);
    EXPECT_EQ(record.GetInt(3), 3);
    EXPECT_EQ(record.GetString(6), "xyz");
    EXPECT_EQ(record.GetShort(7), 12);
    EXPECT_DOUBLE_EQ(record.GetDouble(8), 2.5);
    EXPECT_EQ(record.GetDate(9)->GetYear(), 2021);
    EXPECT_EQ(record.GetDatetime(10)->GetMillisecond(), 250);
    EXPECT_EQ(record.GetDatetime(11)->GetMinute(), 30);
    EXPECT_EQ(record.GetInt(12), -2);
    // The end of the rows does not close the cursor. Its id stays valid and CloseCursor still
    // succeeds on it.
    EXPECT_EQ(db.Foreach(cursor), nullptr);
    EXPECT_TRUE(db.CloseCursor(cursor));
}

TEST(sqlSQLiteTypes, TypeMappingRules)
{
    AssertCounter asserts;
    struct Case
    {
        const char* name;
        const char* declared;
        // The storage class as SQLite numbers it: 1 integer, 2 float, 3 text, 5 null. It decides
        // only when the declared type does not.
        int storage;
        int type; // -1: no field
        // How many assertions this case alone must raise.
        long asserts;
    };
    // A known declaration wins over the storage class: int with a stored text is still a long. An
    // empty declaration, as an expression column has, falls back on the storage class. So does
    // bigint, after one assertion: text for 3, long for 1. The name rule wants more than the bare
    // word: tps and Chrono stay longs, while Tps_calc and chrono1 are chronos. Blobs get no field
    // at all.
    const Case cases[] = {
        {"DiffTemps", "int", 3, sqlTypeChrono, 0},
        {"Temps", "int", 3, sqlTypeLong, 0},
        {"tps", "int", 3, sqlTypeLong, 0},
        {"Duree_x", "int", 3, sqlTypeChrono, 0},
        {"chrono1", "integer", 3, sqlTypeChrono, 0},
        {"Chrono", "integer", 3, sqlTypeLong, 0},
        {"A", "INTEGER", 3, sqlTypeLong, 0},
        {"A", "char (4)", 3, sqlTypeChar, 0},
        {"A", "long varchar(9)", 3, sqlTypeVarchar, 0},
        {"A", "TEXT", 3, sqlTypeText, 0},
        {"A", "short", 3, sqlTypeShort, 0},
        {"A", "real", 3, sqlTypeDouble, 0},
        {"A", "numeric", 3, sqlTypeDouble, 0},
        {"A", "timestamp", 3, sqlTypeDatetime, 0},
        {"A", "bigint", 3, sqlTypeText, 1},
        {"A", "bigint", 1, sqlTypeLong, 1},
        {"A", "blob", 3, -1, 1},
        {"A", "long binary", 3, -1, 1},
        {"A", "", 1, sqlTypeLong, 0},
        {"Tps_calc", "", 1, sqlTypeChrono, 0},
        {"A", "", 2, sqlTypeDouble, 0},
        {"A", "", 5, sqlTypeText, 0},
    };
    for (const Case& c : cases)
    {
        // The counter runs across the whole table, so each case is judged by the difference and
        // not by the total.
        const long before = asserts.Count();
        // The caller owns the field, and it may be null: that is the answer for a type that has no
        // value class, such as blob.
        std::unique_ptr<sqlField> field(sqlSQLite::GetFieldFromType(c.name, c.declared, c.storage));
        EXPECT_EQ(field ? field->GetType() : -1, c.type) << c.name << " " << c.declared;
        if (field)
        {
            EXPECT_EQ(field->GetName(), c.name);
            EXPECT_TRUE(field->IsNull());
        }
        EXPECT_EQ(asserts.Count() - before, c.asserts) << c.name << " " << c.declared;
    }
}

TEST(sqlSQLiteTypes, StorageClassesIntoValues)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    // This time the record brings its own fields. The class of each field, not the column, decides
    // how the stored value is converted.
    sqlRecord record;
    record.AddField(new sqlField(new sqlChar(), "A"));
    record.AddField(new sqlField(new sqlChar(), "B"));
    record.AddField(new sqlField(new sqlShort(), "C"));
    record.AddField(new sqlField(new sqlDouble(), "D"));
    record.AddField(new sqlField(new sqlChrono(), "E"));
    record.AddField(new sqlField(new sqlLong(), "F"));
    AssertCounter asserts;
    // Columns go to fields by position, as these expressions carry none of the names A to F.
    // 5000000000 does not fit in 32 bits and must reach the text field whole, and the number 2.5
    // becomes text with six decimals.
    ASSERT_TRUE(db.Select("Select 5000000000, 2.5, 7, 3, '1:02.5', NULL", &record));
    EXPECT_EQ(record.GetString(0), "5000000000");
    EXPECT_EQ(record.GetString(1), "2.500000");
    EXPECT_EQ(record.GetShort(2), 7);
    EXPECT_DOUBLE_EQ(record.GetDouble(3), 3.0);
    EXPECT_EQ(record.GetInt(4), 1); // the canonical text of a time is its number
    EXPECT_TRUE(record.IsNull(5));
    EXPECT_EQ(asserts.Count(), 0);
    // A row that has more columns than the record is misuse.
    EXPECT_TRUE(db.Select("Select 1, 2, 3, 4, 5, 6, 7", &record));
    // The surplus column raises one assertion, but the select still succeeds.
    EXPECT_EQ(asserts.Count(), 1);
    // No row: false, silently, and the fields are null.
    MessageLines sink;
    // The sink is attached only now, so that any line found in it would come from the select
    // without a row.
    db.SetMessage(&sink);
    EXPECT_FALSE(db.Select("Select 1, 2, 3, 4, 5, 6 Where 0", &record));
    // The select before this one left numbers in the same fields. They must be null now, or a
    // caller that ignores the false result would read the values of another row.
    EXPECT_TRUE(record.IsNull(-1));
    EXPECT_TRUE(sink.lines.empty());
}

// ---------------------------------------------------------------- cursors and errors

TEST(sqlSQLiteCursors, IdsGrowAndAreNeverReused)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    sqlRecord a, b, c;
    a.AddField(new sqlField(new sqlLong(), "N"));
    // Ids start at 1. OpenCursor reads into fields the caller has made, while OpenCursorRecord
    // makes them from the select, here a single N.
    EXPECT_EQ(db.OpenCursor("Select 1", &a), 1);
    EXPECT_EQ(db.OpenCursorRecord("Select 2 As N", &b), 2);
    EXPECT_EQ(db.GetNbCursors(), 2);
    EXPECT_TRUE(db.CloseCursor(1));
    // A closed id is refused by CloseCursor and gives no row in Foreach. Both calls must cope with
    // it without touching the other cursors.
    EXPECT_FALSE(db.CloseCursor(1));
    EXPECT_EQ(db.Foreach(1), nullptr);
    // Id 1 is free again, yet the new cursor gets 3. A caller that kept an old id can therefore
    // not reach somebody else's cursor by mistake.
    EXPECT_EQ(db.OpenCursorRecord("Select 3 As N Where 0", &c), 3);
    // The fields come from the columns of the select, so they exist even when there is no row.
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(db.Foreach(3), nullptr); // no row: the cursor has no record
    // Cursor 2 was opened before the others came and went and still stands before its first row:
    // every cursor keeps its own position.
    EXPECT_EQ(db.Foreach(2)->GetInt(0), 2);
    EXPECT_EQ(db.Foreach(2), nullptr);
    MessageLines sink;
    db.SetMessage(&sink);
    sqlRecord d;
    // A select that does not prepare returns -1 and leaves nothing open. The count stays at 2, for
    // cursors 2 and 3: a cursor without rows left counts until it is closed.
    EXPECT_EQ(db.OpenCursor("Select nonsense", &a), -1);
    EXPECT_EQ(db.OpenCursorRecord("Select nonsense", &d), -1);
    EXPECT_EQ(db.GetNbCursors(), 2);
    // The engine closes what is left open.
}

// A select's statement stays prepared once its cursor ends: the next
// cursor on the same text reads the values as they are then, a table made
// again by another connection is read in its new shape, and a table dropped
// by this connection fails at the opening as a fresh statement would.
TEST(sqlSQLiteCursors, AKeptSelectFollowsValuesAndSchemaChanges)
{
    // The database is in a file because the clone further down must reach the same tables through
    // a second connection, which a private in-memory database would not allow.
    TempFolder folder;
    MessageLines sink;
    RecordingSQLite db;
    db.SetMessage(&sink);
    ASSERT_TRUE(db.OpenFile(folder.Native("kept.db")));
    ASSERT_TRUE(db.Query("Create Table T (A int, B text); Insert Into T Values (1, 'x')"));
    const wxString sql = "Select A, B From T";
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "A"));
    record.AddField(new sqlField(new sqlChar(), "B"));
    // The first value read by a new cursor on the text, "end" without row.
    const auto first = [&]() -> wxString {
        // Each call opens a cursor of its own on the same text. The result tells three cases
        // apart: the first row's values, "end" for no row and "failed" for an opening that was
        // refused.
        const int id = db.OpenCursor(sql, &record);
        if (id < 0)
            return "failed";
        const sqlRecord* row = db.Foreach(id);
        const wxString text = row ? row->GetString(0) + row->GetString(1) : wxString("end");
        // The text is taken from the record before the cursor is closed. Closing matters here:
        // SQLite refuses to drop a table while a statement of the same connection is still reading
        // it.
        db.CloseCursor(id);
        return text;
    };
    EXPECT_EQ(first(), "1x");
    ASSERT_TRUE(db.Query("Update T Set A = 2"));
    EXPECT_EQ(first(), "2x");
    // The same text while a cursor on it is still open.
    const int open = db.OpenCursor(sql, &record);
    ASSERT_GE(open, 0);
    // This cursor opens, reads and closes while the other still waits for its first row. The kept
    // statement cannot serve both at once, and the Foreach that follows shows that the waiting
    // cursor was not disturbed.
    EXPECT_EQ(first(), "2x");
    ASSERT_NE(db.Foreach(open), nullptr);
    EXPECT_TRUE(db.CloseCursor(open));

    // The clone is a second engine owned by the test. It is destroyed before db, and what it
    // changes reaches db only through the file.
    std::unique_ptr<sqlEngine> other(db.Clone());
    ASSERT_TRUE(other);
    // The new table has its columns in the other order. The select asks for A and then B, so the
    // answer must be "3y": a statement still bound to the old layout would take the values from
    // the wrong places.
    ASSERT_TRUE(other->Query("Drop Table T; Create Table T (B text, A int); Insert Into T Values ('y', 3)"));
    EXPECT_EQ(first(), "3y");
    ASSERT_TRUE(other->Query("Delete From T"));
    // "end" and not "failed": the table is empty but still there, so the text prepares and simply
    // has no row.
    EXPECT_EQ(first(), "end");
    // Dropped here: the text no longer prepares, as for a fresh statement.
    ASSERT_TRUE(db.Query("Drop Table T"));
    sink.lines.clear();
    EXPECT_EQ(first(), "failed");
    ASSERT_FALSE(sink.lines.empty());
    // The failure has to show when the cursor is opened, in the preparation, and not later in
    // Foreach, which would look like a select without rows.
    EXPECT_EQ(sink.lines[0].first, "sqlSQLite::OpenCursor : _prepare_v2");
    ASSERT_TRUE(db.Query("Create Table T (A int, B text); Insert Into T Values (4, 'z')"));
    // The failure is not remembered: once a table of that name exists again, the same text
    // prepares and reads as before.
    EXPECT_EQ(first(), "4z");
}

TEST(sqlSQLiteCursors, FailuresAreReportedWithSQLitesOwnLine)
{
    MessageLines sink;
    RecordingSQLite db;
    db.SetMessage(&sink);
    ASSERT_TRUE(db.OpenMemory());
    EXPECT_FALSE(db.Query("Insert Into Missing Values (1)"));
    // The whole list is compared, so the order and the types count as well: the method that
    // failed, the statement, SQLite's message, and last the detail line with the error code.
    const std::vector<std::pair<wxString, int>> expected = {
        {"sqlSQLite::Query : Bad Request", advMESSAGE_ERROR},
        {"Insert Into Missing Values (1)", advMESSAGE_PLAIN},
        {"no such table: Missing", advMESSAGE_PLAIN},
        {"Error 1 : no such table: Missing", advMESSAGE_WARNING},
    };
    EXPECT_EQ(sink.lines, expected);
    sink.lines.clear();
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "N"));
    EXPECT_FALSE(db.Select("Select N From Missing", &record));
    ASSERT_EQ(sink.lines.size(), 3u);
    // Each method names itself and the SQLite call that failed, so a prepare error in Select reads
    // differently from one in OpenCursor.
    EXPECT_EQ(sink.lines[0].first, "sqlSQLite::Select : _prepare_v2");

    // The detail line does not follow the report-errors flag.
    sink.lines.clear();
    // With the reports off, the error line and the plain lines go, and the warning of the detail
    // line alone is left.
    db.SetReportErrors(false);
    EXPECT_FALSE(db.Query("Drop Table Missing"));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_WARNING);
}

TEST(sqlSQLiteConnection, OpenConnectAndClose)
{
    TempFolder folder;
    MessageLines sink;
    {
        sqlSQLite db("e", true);
        db.SetMessage(&sink);
        // An empty database name is refused with a line of its own, and the engine stays closed.
        EXPECT_FALSE(db.Connect("", "", "", "", 0, ""));
        // at() fails the test by an exception when no line was written, where an index would read
        // past the end.
        EXPECT_EQ(sink.lines.at(0).first, "sqlSQLite::Open : Database Name is Empty");
        EXPECT_FALSE(db.IsOpen());
    }
    sink.lines.clear();
    const std::string junk = folder.Native("junk.db");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the engine opens the file.
    std::ofstream(junk) << "this is not a database, not at all, not even close to one";
    {
        sqlSQLite db("e", true);
        db.SetMessage(&sink);
        // SQLite's own open does not look at the content of a file, so the refusal has to come
        // from a first access made while connecting.
        EXPECT_FALSE(db.Connect("", wxString::FromUTF8(junk), "", "", 0, ""));
        EXPECT_EQ(sink.lines.at(0).first, "sqlSQLite::Open : Open Database " + wxString::FromUTF8(junk) + " failed");
        EXPECT_FALSE(db.IsOpen());
        // Closing an engine that never opened is no error, so callers can close without asking
        // first.
        EXPECT_TRUE(db.Close());
    }
    sink.lines.clear();
    RecordingSQLite db;
    db.SetMessage(&sink);
    ASSERT_TRUE(db.OpenFile(folder.Native("a.db")));
    ASSERT_TRUE(db.Query("Create Table T (A int); Insert Into T Values (1)"));
    // A second open is refused and the first connection stays in use: the select and the path
    // below still belong to a.db, and b.db must not even have been created.
    EXPECT_FALSE(db.OpenFile(folder.Native("b.db")));
    EXPECT_EQ(sink.lines.at(0).first, "sqlSQLite::Connect: already open");
    EXPECT_EQ(db.SelectInt("Select A From T"), 1);
    EXPECT_EQ(db.GetPath(), wxString::FromUTF8(folder.Native("a.db")));
    EXPECT_EQ(db.SelectString("PRAGMA journal_mode"), "wal");
    // Unlike the journal mode, which is kept in the file, this setting belongs to the connection,
    // so the engine has to make it at every open.
    EXPECT_EQ(db.SelectInt("PRAGMA synchronous"), 1); // NORMAL
    EXPECT_TRUE(db.GetVersion().StartsWith("3."));
    EXPECT_TRUE(db.Close());
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(FileExists(folder.Native("b.db")));
}

// Commits past a thousand pages of log hand the copy back into the file to
// the engine's thread: the file holds the pages while the engine is still
// open. Commits that never let the thread catch up (a bulk write) copy
// themselves past twice that, so the log stays bounded; the close folds the
// rest back as before.
TEST(sqlSQLiteConnection, TheLogIsCopiedBackOnTheEnginesThread)
{
    TempFolder folder;
    const std::string path = folder.Native("log.db");
    // Opened at its end, the stream's position is the length in bytes. -1 keeps a file that cannot
    // be opened apart from an empty one.
    const auto size = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        return in ? static_cast<long long>(in.tellg()) : -1LL;
    };
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenFile(path));
    ASSERT_TRUE(db.Query("Create Table T (N integer primary key, B blob)"));
    // A row of a page each, one commit per row: some three pages of log.
    const auto commitRows = [&db](int rows) {
        // No transaction is open, so every Insert commits by itself. 4000 random bytes nearly fill
        // a page of 4096, which gives each row a page of its own. The first failure stops the
        // writing.
        for (int i = 0; i < rows; ++i)
            if (!db.Query("Insert Into T (B) Values (randomblob(4000))"))
                return false;
        return true;
    };
    ASSERT_TRUE(commitRows(400));
    // 400 rows at some three pages each make about 1200 pages, past the thousand at which the copy
    // is asked for. SQLite does not shorten the log when it copies it back, so its size can still
    // be read even if the copy has already run.
    ASSERT_GT(size(path + "-wal"), 1000LL * 4096);
    // The rows whose log asked for the copy (a thousand pages, some 330
    // rows) reach the file without another commit; rows committed after the
    // copy began may wait for the next one. The file grows while the copy is
    // under way; the copy counts once it has returned.
    constexpr long long kCopied = 300LL * 4096;
    const auto copied = [&] { return db.GetCheckpointCount() >= 1u && size(path) >= kCopied; };
    // The copy runs on another thread, so the test polls for it and leaves the loop as soon as it
    // is done. The limit of 20 seconds only ends the waiting; the two checks after the loop tell
    // which half of the condition was not met.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !copied() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(size(path), kCopied);
    EXPECT_GE(db.GetCheckpointCount(), 1u);

    // Some six thousand pages of log, written as fast as they can be.
    ASSERT_TRUE(commitRows(2000));
    // 2000 rows write about 6000 pages, some 24 MB if nothing were copied back on the way. The
    // bound is half of that, 3000 pages or about 12 MB.
    EXPECT_LT(size(path + "-wal"), 3000LL * 4096);
    EXPECT_TRUE(db.Close());
    // Checked before the shell runs, because the shell opens the same database and may make a log
    // of its own for a moment.
    EXPECT_FALSE(FileExists(path + "-wal"));
    // 400 and 2000 rows make 2400: no commit was lost between the thread's copies, those of the
    // commits and the close.
    EXPECT_EQ(RunShell(path, "select count(*) from T; pragma integrity_check;"), "2400\nok\n");
}

TEST(sqlSQLiteConnection, AutoIncrementAndTruncate)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query("Create Table T (Id integer primary key autoincrement, A text)"));
    // This row is needed first: SQLite enters a table in sqlite_sequence at its first insert, and
    // the Update that SetAutoIncrement sends would otherwise find nothing to change.
    ASSERT_TRUE(db.Query("Insert Into T (A) Values ('a')"));
    EXPECT_EQ(db.LastInsertId(), 1);
    // The number given is the last one used, not the next: after 41 the next row gets 42.
    EXPECT_TRUE(db.SetAutoIncrement("T", 41));
    EXPECT_EQ(db.statements.back(), "Update sqlite_sequence Set Seq = 41 Where name = 'T' ");
    ASSERT_TRUE(db.Query("Insert Into T (A) Values ('b')"));
    EXPECT_EQ(db.LastInsertId(), 42);
    EXPECT_TRUE(db.Truncate("T"));
    // SQLite has no Truncate statement, so the engine sends a Delete without a condition.
    EXPECT_EQ(db.statements.back(), "Delete From T");
    EXPECT_EQ(db.SelectInt("Select count(*) From T", -1), 0);
    EXPECT_TRUE(db.FlushTable("T"));
    EXPECT_TRUE(db.FlushTables());
}

// ---------------------------------------------------------------- transactions

TEST(sqlSQLiteTransactions, OneLevelThatFollowsSQLite)
{
    MessageLines sink;
    RecordingSQLite db;
    db.SetMessage(&sink);
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query("Create Table T (A int)"));
    // Cleared so that the check below sees only what Commit itself sends, not the Create Table.
    db.statements.clear();
    {
        // A Commit without a transaction is a mistake of the caller: it raises one assertion and
        // sends nothing, yet returns true. Rollback in the same state, further down, returns false
        // and writes a line.
        AssertCounter asserts;
        EXPECT_TRUE(db.Commit());
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_TRUE(db.statements.empty());
    }
    EXPECT_TRUE(db.Begin());
    EXPECT_EQ(db.GetTransactionDepth(), 1);
    // A second level is refused and the depth stays where it was.
    EXPECT_FALSE(db.Begin());
    EXPECT_EQ(db.GetTransactionDepth(true), 1);
    EXPECT_TRUE(db.Query("Insert Into T Values (1)"));
    EXPECT_TRUE(db.Commit());
    EXPECT_EQ(db.GetTransactionDepth(true), 0);

    EXPECT_TRUE(db.Begin());
    EXPECT_TRUE(db.Query("Insert Into T Values (2)"));
    EXPECT_TRUE(db.Rollback());
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    // Only the committed row is left: the 2 went with the rollback.
    EXPECT_EQ(db.SelectInt("Select count(*) From T"), 1);
    // Nothing to roll back: said so.
    sink.lines.clear();
    EXPECT_FALSE(db.Rollback());
    EXPECT_FALSE(sink.lines.empty());

    // A transaction opened or ended by a plain statement is seen.
    EXPECT_TRUE(db.Query("Begin"));
    // Plain statements pass by Begin, Commit and Rollback, so the depth has to follow the state of
    // the connection. A mere count of those calls would be wrong here, and again below, where a
    // Begin by method is ended by a statement.
    EXPECT_EQ(db.GetTransactionDepth(true), 1);
    EXPECT_TRUE(db.Query("Commit"));
    EXPECT_EQ(db.GetTransactionDepth(true), 0);
    EXPECT_TRUE(db.Begin());
    EXPECT_TRUE(db.Query("Rollback"));
    EXPECT_EQ(db.GetTransactionDepth(true), 0);
    EXPECT_TRUE(db.Begin());
    EXPECT_TRUE(db.Commit(true));
    EXPECT_EQ(db.GetTransactionDepth(), 0);
}

TEST(sqlSQLiteTransactions, LockAndUnlock)
{
    MessageLines sink;
    RecordingSQLite db;
    db.SetMessage(&sink);
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query("Create Table T (A int, B int); Insert Into T Values (1, 2)"));
    db.statements.clear();
    // Lock begins a transaction and then sets B to itself. No value changes, but SQLite takes its
    // write lock for the update and holds it until Unlock commits. The three statements checked
    // below are the whole exchange.
    EXPECT_EQ(db.Lock("T", "B", "A=1"), 1);
    EXPECT_EQ(db.GetTransactionDepth(), 1);
    EXPECT_EQ(db.Unlock(), 1);
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_EQ(db.statements, (std::vector<wxString>{"Begin Transaction", "Update T Set B=B Where A=1",
                                                    "Commit Transaction"}));
    // Names that could carry SQL are refused before anything runs.
    db.statements.clear();
    EXPECT_EQ(db.Lock("T; Drop Table T", "B", ""), 0);
    EXPECT_EQ(db.Lock("T", "B=0 --", ""), 0);
    EXPECT_TRUE(db.statements.empty());
    // A lock that fails leaves no transaction behind.
    EXPECT_EQ(db.Lock("Missing", "B", ""), 0);
    // The transaction had already begun when the update failed on the missing table, so Lock has
    // to end it itself. Otherwise the next Begin would be refused as a second level.
    EXPECT_EQ(db.GetTransactionDepth(true), 0);
}

// ---------------------------------------------------------------- writing rows

TEST(sqlSQLiteWrites, MultiRowInsertAndReplace)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(
        db.Query("Create Table P (Id integer primary key autoincrement, Nom text, Tps int_chrono, Cree datetime "
                 "default current_timestamp)"));
    sqlBase base;
    // The table is read from the database rather than built by hand, so its columns carry the
    // styles that tell InsertAll which values SQLite fills in by itself.
    db.GetBase(&base, "", "P");
    sqlTable* p = base.GetTable("P");
    ASSERT_NE(p, nullptr);
    p->AddRow();
    // Cells are addressed by column first and then row: this is column 1, Nom, of row 0.
    p->SetCell(1, 0, "a");
    p->SetCellInt(2, 0, 1000);
    p->AddRow();
    p->SetCell(1, 1, "b");
    db.statements.clear();
    EXPECT_TRUE(db.InsertAll(p));
    // Both rows go in one statement. Id and Cree are left out for SQLite to fill in, and the Tps
    // that was never set in the second row is written as -1.
    EXPECT_EQ(db.statements, (std::vector<wxString>{"Insert Into P (Nom,Tps) Values ('a',1000),('b',-1)"}));
    EXPECT_EQ(db.SelectInt("Select count(*) From P Where Cree Is Not Null"), 2);
    // Replace: generated columns go when the first row gives them.
    p->SetCellInt(0, 0, 1);
    p->SetCellInt(0, 1, 2);
    p->SetCell(1, 1, "c");
    db.statements.clear();
    EXPECT_TRUE(db.ReplaceAll(p));
    // Id is written now that row 0 has one, while Cree, still unset, stays out. With their keys
    // given, the rows take the place of rows 1 and 2 instead of being added.
    EXPECT_EQ(db.statements, (std::vector<wxString>{"Replace Into P (Id,Nom,Tps) Values (1,'a',1000),(2,'c',-1)"}));
    EXPECT_EQ(db.SelectString("Select Nom From P Where Id=2"), "c");
    EXPECT_FALSE(db.Insert(nullptr, {}, ""));
    EXPECT_FALSE(db.ReplaceAll(nullptr));
    sqlTable empty("P");
    db.statements.clear();
    // A table without rows is a success that sends nothing, unlike a null table, which is a
    // failure.
    EXPECT_TRUE(db.Insert(&empty, {}, ""));
    EXPECT_TRUE(db.ReplaceAll(&empty));
    EXPECT_TRUE(db.statements.empty());
}

// The count is that of the statement just run, never one left by an earlier
// statement: a single-row write that touched nothing fails.
TEST(sqlSQLiteWrites, AffectedRowsAreThoseOfTheLastStatement)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query("Create Table K (Id integer primary key, B text)"));
    struct Case
    {
        const char* sql;
        int64_t affected;
    };
    // The cases share one table and depend on their order: the second Delete of row 1 finds
    // nothing because the first removed it. The last two follow an Insert that touched one row.
    // SQLite's own change counter keeps that 1 through a Select or a Create Table, so the engine
    // has to answer 0 itself.
    const Case cases[] = {
        {"Insert Into K Values (1,'x'),(2,'y'),(3,'z')", 3},
        {"Update K Set B='w' Where Id >= 2", 2},
        {"Update K Set B='w' Where Id = 99", 0},
        {"Delete From K Where Id = 1", 1},
        {"Delete From K Where Id = 1", 0},
        {"Update K Set B=B Where Id = 2", 1}, // a row that matched counts, changed or not
        {"Insert Into K Values (9,'n')", 1},
        {"Select 1", 0},
        {"Create Table U (N int)", 0},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(db.Query(c.sql)) << c.sql;
        EXPECT_EQ(db.GetAffectedRows(), c.affected) << c.sql;
    }
    sqlBase base;
    db.GetBase(&base, "", "K");
    sqlTable* k = base.GetTable("K");
    ASSERT_NE(k, nullptr);
    // TableUpdate finds its row by the primary key, so without a key read from the schema the
    // checks below would prove nothing.
    ASSERT_FALSE(k->GetPrimary().empty());
    k->AddRow();
    k->SetCellInt(0, 0, 2);
    k->SetCell(1, 0, "v");
    // Row 2 is still there after the cases above, so one row is touched and the update succeeds.
    EXPECT_TRUE(db.TableUpdate(k, 0, 0));
    k->SetCellInt(0, 0, 42); // no such row, right after a write that touched one
    EXPECT_FALSE(db.TableUpdate(k, 0, 0));
}

// ---------------------------------------------------------------- schema

TEST(sqlSQLiteSchema, ReadsColumnsStylesDefaultsAndKeys)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query("Create Table P (Code integer primary key autoincrement, Nom varchar(40) not null default "
                         "'Abc', Rang int_ranking, Tps int_chrono, Cree datetime default current_timestamp, "
                         "Jour date default current_date, Fin datetime default CURRENT_TIMESTAMP, B bigint);"
                         "Create Table K (E int not null, D int not null, N text, Primary Key (E, D))"));
    AssertCounter asserts;
    // GetNewBase hands over a new base that the caller owns; the tables taken from it below are
    // plain pointers into it.
    std::unique_ptr<sqlBase> base(db.GetNewBase("", ""));
    EXPECT_EQ(asserts.Count(), 1); // bigint
    EXPECT_EQ(base->GetNbTables(), 2); // not sqlite_sequence
    sqlTable* p = base->GetTable("P");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetNbColumns(), 8);
    // The bits as the columns here show them: 16 for a primary key, 2 for auto-increment, 4 for a
    // current timestamp and 8 for a current date as default. 64 is set on the columns declared
    // without not null, which is why Nom has 1 alone. Code says nothing about null, so it keeps
    // the 64 although it is the key.
    EXPECT_EQ(p->GetColumnStyle(0), 65 | 16 | 2);
    EXPECT_EQ(p->GetColumnType(0), sqlTypeLong);
    EXPECT_EQ(p->GetColumnStyle(1), 1);
    // A literal default is kept as written, with its quotes, so it can be put back into SQL
    // unchanged.
    EXPECT_EQ(p->GetColumn(1)->GetDefault(), "'Abc'");
    EXPECT_EQ(p->GetColumnType(1), sqlTypeVarchar);
    EXPECT_EQ(p->GetColumnType(2), sqlTypeRanking);
    EXPECT_EQ(p->GetColumnType(3), sqlTypeChrono);
    EXPECT_EQ(p->GetColumnStyle(4), 65 | 4);
    // A default of current_timestamp is held by the style bit alone and the default text stays
    // empty. The column Fin shows that the keyword is recognised in capitals too.
    EXPECT_EQ(p->GetColumn(4)->GetDefault(), "");
    EXPECT_EQ(p->GetColumnStyle(5), 65 | 8);
    EXPECT_EQ(p->GetColumnStyle(6), 65 | 4);
    EXPECT_EQ(p->GetColumnType(7), sqlTypeText);
    EXPECT_EQ(p->GetPrimary(), (sqlIndexArray{0}));
    sqlTable* k = base->GetTable("K");
    ASSERT_NE(k, nullptr);
    // The key is a list of column positions in key order, here E and then D.
    EXPECT_EQ(k->GetPrimary(), (sqlIndexArray{0, 1}));
    EXPECT_EQ(k->GetColumnStyle(0), 1 | 16); // two key columns: no auto-increment
    EXPECT_EQ(k->GetOrigin(), "");

    // One table again, with a label: its key is read too.
    sqlTable* again = db.ReloadTableSchema(base.get(), "K");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPrimary(), (sqlIndexArray{0, 1}));
    // Given an existing base, GetBase reads into it and returns the same pointer, so nothing new
    // has to be freed. The label becomes the origin of the table.
    EXPECT_EQ(db.GetBase(base.get(), "lu", "P"), base.get());
    EXPECT_EQ(base->GetTable("P")->GetOrigin(), "lu");
    EXPECT_EQ(db.ReloadTableSchema(base.get(), "Nothing"), nullptr);
}

TEST(sqlSQLiteSchema, NamesInSchemaQueriesAreLiterals)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    ASSERT_TRUE(db.Query("Create Table [it's] (A int); Create Table Other (B int)"));
    // Pasted in unescaped, this name would turn the condition into one that is true for every
    // table and find both. Taken as a literal it matches none.
    std::unique_ptr<sqlBase> base(db.GetNewBase("", "x' Or '1'='1"));
    EXPECT_EQ(base->GetNbTables(), 0);
    base.reset(db.GetNewBase("", "it's"));
    ASSERT_EQ(base->GetNbTables(), 1);
    EXPECT_EQ(base->GetTable("it's")->GetColumnName(0), "A");
}

TEST(sqlSQLiteSchema, CreateTableTextsReadBackAsWritten)
{
    sqlTable res("Res");
    // Built by hand with one column per kind, so that the text and the reading back cover each
    // declared type the engine writes here.
    res.AddColumn(new sqlField(new sqlLong(), "Code"));
    res.AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 40, wxString()), "Nom"));
    res.AddColumn(new sqlField(new sqlChar(sqlTypeChar, 3, wxString()), "Cat"));
    res.AddColumnChrono("Tps");
    res.AddColumnRanking("Clt");
    res.AddColumnShort("S");
    res.AddColumnDouble("D");
    res.AddColumnDate("Jour");
    res.AddColumnDatetime("Cree");
    // Written without the nullable style, the columns Code and Nom come out as not null. Dates
    // further down keep the style they have and only gain a bit.
    res.SetColumnStyle(0, sqlField::kStyleDefault | sqlField::kStylePrimary | sqlField::kStyleAutoIncrement);
    res.SetColumnStyle(1, sqlField::kStyleDefault);
    res.SetColumnStyle(7, res.GetColumnStyle(7) | sqlField::kStyleCurrentDate);
    res.SetColumnStyle(8, res.GetColumnStyle(8) | sqlField::kStyleCurrentTimestamp);
    res.SetPrimary("Code");
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    wxString sql;
    db.CreateTable(sql, &res, true, true, "InnoDB");
    // The key is written inside the column because SQLite accepts autoincrement only there. No
    // Primary Key clause may follow, as a table can have only one. The engine name passed last
    // leaves no trace in the text.
    EXPECT_EQ(sql, "Create Table Res\n(\n"
                   "Code\tinteger\tnot null\t primary key autoincrement ,\n"
                   "Nom\tvarchar(40)\tnot null\t,\n"
                   "Cat\tchar(3)\t\t,\n"
                   "Tps\tint_chrono\t\t,\n"
                   "Clt\tint_ranking\t\t,\n"
                   "S\tshort\t\t,\n"
                   "D\tdouble\t\t,\n"
                   "Jour\tdate\t\t default current_date ,\n"
                   "Cree\tdatetime\t\t default current_timestamp \n"
                   ")");
    ASSERT_TRUE(db.Query(sql));

    sqlTable link("Link");
    link.AddColumnLong("Code");
    link.AddColumnLong("N");
    link.SetPrimary("Code,N");
    // Column 0 of Link refers to column 0 of Res, which gives the clause Foreign Key (Code)
    // References Res (Code).
    link.AddForeignKeyColumn(0, &res, 0);
    // The string still holds the text of Res: CreateTable replaces what it is given and does not
    // append to it.
    db.CreateTable(sql, &link, true, true, "");
    // A key of two columns cannot be declared inside one of them, so it becomes a clause of its
    // own after the columns.
    EXPECT_EQ(sql, "Create Table Link\n(\nCode\tinteger\t\t,\nN\tinteger\t\t\n"
                   ", Foreign Key (Code) References Res (Code) \n"
                   ", Primary Key (Code,N)\n)");
    ASSERT_TRUE(db.Query(sql));
    // With both flags off, the foreign key and the primary key are left out and only the columns
    // remain.
    db.CreateTable(sql, &link, false, false, "");
    EXPECT_EQ(sql, "Create Table Link\n(\nCode\tinteger\t\t,\nN\tinteger\t\t\n)");

    std::unique_ptr<sqlBase> base(db.GetNewBase("", ""));
    const sqlTable* back = base->GetTable("Res");
    ASSERT_NE(back, nullptr);
    for (int c = 0; c < res.GetNbColumns(); ++c)
    {
        EXPECT_EQ(back->GetColumnName(c), res.GetColumnName(c));
        EXPECT_EQ(back->GetColumnType(c), res.GetColumnType(c)) << res.GetColumnName(c);
        // The nullable bit is masked on both sides; every other style must come back exactly as it
        // was set.
        EXPECT_EQ(back->GetColumnStyle(c) & ~sqlField::kStyleNullable,
                  res.GetColumnStyle(c) & ~sqlField::kStyleNullable)
            << res.GetColumnName(c);
    }
    EXPECT_EQ(static_cast<sqlChar*>(back->GetColumn(1)->GetDataPtr())->GetMaxLength(), 40);
    EXPECT_EQ(base->GetTable("Link")->GetPrimary(), (sqlIndexArray{0, 1}));

    AssertCounter asserts;
    sqlTable odd("Odd");
    odd.AddColumnObject("O");
    db.CreateTable(sql, &odd, true, true, "");
    EXPECT_EQ(sql, "Create Table Odd\n(\nO\t???\t\t\n)");
    EXPECT_EQ(asserts.Count(), 1);
}

// ---------------------------------------------------------------- snapshots

namespace
{
std::unique_ptr<sqlTable> VirtualTable()
{
    // The names are chosen to be unfit for plain SQL: an @ in the table's name and in the key, a
    // leading underscore, and a dot.
    auto t = std::make_unique<sqlTable>("res@1");
    t->AddColumnLong("@RANDOM");
    t->AddColumnLong("_count_");
    t->AddColumnChar("a.b");
    t->AddColumnChrono("Tps");
    t->SetPrimary("@RANDOM");
    for (int i = 0; i < 3; ++i)
    {
        t->AddRow();
        t->SetCellInt(0, i, 10 + i);
        t->SetCellInt(1, i, i);
        // Rows 0 to 2 take the awkward texts 2 to 4, so the row whose count is 1 holds
        // kAwkward[3].
        t->SetCell(2, i, wxString(kAwkward[i + 2]));
        t->SetCellInt(3, i, 1000 * (i + 1));
    }
    return t;
}
} // namespace

TEST(sqlSQLiteSnapshot, TableNamesAreMadeFitForSQL)
{
    auto t = VirtualTable();
    // The flag leaves the keys out when true. The snapshot is a new engine that the caller owns.
    std::unique_ptr<sqlSQLite> snapshot(sqlSQLite::SnapshotInMemory(t.get(), false));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->GetName(), "snapshot");
    EXPECT_TRUE(snapshot->IsUTF8());
    std::unique_ptr<sqlBase> base(snapshot->GetNewBase("", ""));
    // The @ becomes virtual_, which turns res@1 into resvirtual_1. A leading underscore gets
    // virtual before it, and the dot in a.b becomes an underscore.
    const sqlTable* back = base->GetTable("resvirtual_1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetColumnName(0), "virtual_RANDOM");
    EXPECT_EQ(back->GetColumnName(1), "virtual_count_");
    EXPECT_EQ(back->GetColumnName(2), "a_b");
    EXPECT_EQ(back->GetColumnType(3), sqlTypeChrono);
    EXPECT_EQ(back->GetPrimary(), (sqlIndexArray{0}));
    // The three rows hold 1000, 2000 and 3000, which add up to 6000.
    EXPECT_EQ(snapshot->SelectInt("Select sum(Tps) From resvirtual_1"), 6000);
    EXPECT_EQ(snapshot->SelectString("Select a_b From resvirtual_1 Where virtual_count_=1"), wxString(kAwkward[3]));
    // The source table is unchanged.
    EXPECT_EQ(t->GetName(), "res@1");
    EXPECT_EQ(t->GetColumnName(0), "@RANDOM");
    // Without keys.
    snapshot.reset(sqlSQLite::SnapshotInMemory(t.get(), true));
    // The table read earlier belongs to the old base and is gone after this line, so the new one
    // is fetched again by name.
    base.reset(snapshot->GetNewBase("", ""));
    EXPECT_TRUE(base->GetTable("resvirtual_1")->GetPrimary().empty());
}

TEST(sqlSQLiteSnapshot, DatabaseSnapshotsLeaveOutVirtualTables)
{
    sqlBase base;
    auto* a = new sqlTable("A");
    a->AddColumnLong("N");
    a->AddRow();
    a->SetCellInt(0, 0, 4);
    base.AddTable(a);
    // The base takes over the tables it is given, hence the release here and the plain new for the
    // others.
    base.AddTable(VirtualTable().release());
    auto* unnamed = new sqlTable("B");
    unnamed->AddColumnChar("T");
    base.AddTable(unnamed);
    std::unique_ptr<sqlSQLite> snapshot(sqlSQLite::SnapshotInMemory(&base, true));
    ASSERT_TRUE(snapshot);
    // The names are sorted in the inner select so that the joined text does not depend on the
    // order of creation. B has no row and is still there, while res@1 is missing, although a
    // snapshot of that table alone does write it.
    EXPECT_EQ(snapshot->SelectString("Select group_concat(name, ',') From (Select name From sqlite_master Where "
                                     "type='table' Order By name)"),
              "A,B");
    EXPECT_EQ(snapshot->SelectInt("Select N From A"), 4);
}

TEST(sqlSQLiteSnapshot, FilesAreReplacedOnlyWhenComplete)
{
    TempFolder folder;
    const std::string path = folder.Native("snap.db");
    auto t = VirtualTable();
    ASSERT_TRUE(sqlSQLite::SnapshotToFile(t.get(), wxString::FromUTF8(path), false));
    EXPECT_EQ(RunShell(path, "select count(*) from resvirtual_1;"), "3\n");
    // A finished snapshot is a single file, with neither a temporary nor a log left beside it.
    EXPECT_FALSE(FileExists(path + ".tmp"));
    EXPECT_FALSE(FileExists(path + "-wal"));

    // A table whose column cannot be written: the snapshot fails and the
    // earlier file stays.
    sqlTable bad("Bad");
    bad.AddColumnObject("O");
    MessageLines sink;
    RecordingPrompt prompt;
    AssertCounter asserts;
    EXPECT_FALSE(sqlSQLite::SnapshotToFile(&bad, wxString::FromUTF8(path), false));
    // The same answer as before the failed attempt: the earlier snapshot is still whole and
    // readable.
    EXPECT_EQ(RunShell(path, "select count(*) from resvirtual_1;"), "3\n");
    EXPECT_FALSE(FileExists(path + ".tmp"));

    // A new complete snapshot replaces it.
    sqlBase base;
    auto* a = new sqlTable("A");
    a->AddColumnLong("N");
    base.AddTable(a);
    ASSERT_TRUE(sqlSQLite::SnapshotToFile(&base, wxString::FromUTF8(path), true));
    // A is the only name left, so the file was replaced as a whole and the new table was not
    // merely added to the old snapshot.
    EXPECT_EQ(RunShell(path, "select group_concat(name) from sqlite_master;"), "A\n");
}

// ---------------------------------------------------------------- the sqlite3 shell

TEST(sqlSQLiteShell, WhatTheEngineWritesTheShellReads)
{
    TempFolder folder;
    const std::string path = folder.Native("engine.db");
    {
        RecordingSQLite db;
        ASSERT_TRUE(db.OpenFile(path));
        ASSERT_TRUE(db.Query("Create Table T (N integer primary key, A text, Tps int_chrono, D date)"));
        sqlTable t("T");
        t.AddColumnLong("N");
        t.AddColumnChar("A");
        t.AddColumnChrono("Tps");
        t.AddColumnDate("D");
        t.SetPrimary("N");
        int n = 0;
        for (const wchar_t* text : kAwkward)
        {
            const int row = t.AddRow();
            t.SetCellInt(0, row, n);
            t.SetCell(1, row, wxString(text));
            // Row 0 gets a negative value to show that such numbers are stored as they are; the
            // others get 1000 times their index.
            t.SetCellInt(2, row, n == 0 ? -3 : 1000 * n);
            t.GetCellData(3, row)->Load("2024/02/29");
            ++n;
        }
        ASSERT_TRUE(db.InsertAllRows(&t));
    } // closed: the shell sees the file alone
    // The texts hold line feeds and control characters that would blend with the shell's own line
    // ends, so they are compared as hexadecimal, one line per row.
    const std::string hex = RunShell(path, "select hex(A) from T order by N;");
    std::string expected;
    for (const wchar_t* text : kAwkward)
        expected += Hex(advCharset::ToUTF8(wxString(text))) + "\n";
    EXPECT_EQ(hex, expected);
    EXPECT_EQ(RunShell(path, "select Tps, typeof(Tps), D from T where N<2 order by N;"),
              "-3|integer|2024/02/29\n1000|integer|2024/02/29\n");
    // The journal mode is stored in the file, so the shell finds wal although it is a new
    // connection.
    EXPECT_EQ(RunShell(path, "pragma integrity_check; pragma journal_mode;"), "ok\nwal\n");
}

TEST(sqlSQLiteShell, WhatTheShellWritesTheEngineReads)
{
    TempFolder folder;
    const std::string path = folder.Native("shell.db");
    // Any start value but 0 will do: a shell that never ran must not pass for a success.
    int status = -1;
    // The first text is put together in SQL so that the tab, the character 1 and the line feed
    // reach the table through char() and not through the script. The euro sign and the accented
    // letter are given as their UTF-8 bytes.
    const std::string out = RunShell(path,
                                     "create table S (Id integer primary key autoincrement, A text not null, "
                                     "Tps_total int, Clt int_ranking, Jour date default current_date);\n"
                                     "insert into S (A, Tps_total, Clt) values ('O''Brien \\ \xe2\x82\xac\xc3\xa9' || "
                                     "char(9) || char(1) || char(10), 83400, 2);\n"
                                     "insert into S (A, Tps_total, Clt) values ('x', -2, 10);\n",
                                     &status);
    ASSERT_EQ(status, 0) << out;
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenFile(path));
    std::unique_ptr<sqlBase> base(db.GetNewBase("", ""));
    sqlTable* s = base->GetTable("S");
    ASSERT_NE(s, nullptr);
    // 18 is 16 for the primary key and 2 for auto-increment, both recognised in a table the engine
    // did not create.
    EXPECT_EQ(s->GetColumnStyle(0) & (sqlField::kStyleAutoIncrement | sqlField::kStylePrimary), 18);
    EXPECT_EQ(s->GetColumnType(2), sqlTypeChrono);
    EXPECT_EQ(s->GetColumnType(3), sqlTypeRanking);
    EXPECT_EQ(s->GetColumnStyle(4) & sqlField::kStyleCurrentDate, sqlField::kStyleCurrentDate);
    EXPECT_EQ(db.TableLoad(s), 2);
    EXPECT_EQ(s->GetCell(1, 0), wxString(L"O'Brien \\ \u20ac\u00e9\t\x01\n"));
    // 83400 thousandths are 1 minute, 23 seconds and 40 hundredths; the hours are zero and left
    // out.
    EXPECT_EQ(s->GetCell(2, 0, "[P10]%-1h%-1m%2s.%2f"), "1:23.40");
    EXPECT_EQ(s->GetCellInt(2, 1), -2);
    EXPECT_EQ(s->GetCellInt(3, 1), 10);
    // Ranks sort as numbers: 2 before 10.
    EXPECT_LT(s->GetCellData(3, 0)->Compare(*s->GetCellData(3, 1)), 0);
    EXPECT_FALSE(s->GetCellData(4, 0)->IsNull());
}

// Only the alias of the row id is generated by SQLite: a key declared "Int"
// (or "Int Not Null") must be written by whole-table inserts, or its rows
// would get no key at all.
TEST(sqlSQLiteShell, OnlyTheRowIdAliasIsGenerated)
{
    TempFolder folder;
    const std::string path = folder.Native("keys.db");
    int status = -1;
    const std::string out = RunShell(path,
                                     "create table A (Id Int Not Null Primary Key, N text);\n"
                                     "create table B (Id Integer Not Null Primary Key, N text);\n"
                                     "create table C (Id INTEGER primary key autoincrement, N text);\n"
                                     "create table D (Id bigint primary key, N text);\n"
                                     "create table E (Id integer, K integer, N text, primary key (Id, K));\n"
                                     "create table F (Id integer primary key, N text) without rowid;\n",
                                     &status);
    ASSERT_EQ(status, 0) << out;
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenFile(path));
    AssertCounter asserts; // bigint is reported and read as text
    std::unique_ptr<sqlBase> base(db.GetNewBase("", ""));
    // Only a single key declared exactly integer, in any case, in a table with row ids, is the
    // alias: B and C. Int and bigint are other words (A, D), E has two key columns, and F has no
    // row ids.
    const struct
    {
        const char* table;
        bool generated;
    } cases[] = {{"A", false}, {"B", true}, {"C", true}, {"D", false}, {"E", false}, {"F", false}};
    for (const auto& c : cases)
    {
        sqlTable* t = base->GetTable(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        EXPECT_EQ((t->GetColumnStyle(0) & sqlField::kStyleAutoIncrement) != 0, c.generated) << c.table;
        EXPECT_TRUE(t->GetColumnStyle(0) & sqlField::kStylePrimary) << c.table;
    }
    // Both keys are set by hand. Were Id taken for a generated column, InsertAll would leave it
    // out and 10 and 11 would be lost.
    sqlTable* a = base->GetTable("A");
    for (int i = 0; i < 2; ++i)
    {
        a->AddRow();
        a->SetCellInt(0, i, 10 + i);
        a->SetCell(1, i, "n");
    }
    EXPECT_TRUE(db.InsertAll(a));
    // The shell reads while the engine is still open, which the write-ahead log allows.
    EXPECT_EQ(RunShell(path, "select Id from A order by Id;"), "10\n11\n");
}

TEST(sqlSQLiteShell, AwkwardValuesSurviveEitherMode)
{
    for (const bool utf8 : {true, false})
    {
        RecordingSQLite db(utf8);
        ASSERT_TRUE(db.OpenMemory());
        ASSERT_TRUE(db.Query("Create Table T (N int primary key, A text)"));
        sqlTable t("T");
        t.AddColumnLong("N");
        t.AddColumnChar("A");
        t.SetPrimary("N");
        int n = 0;
        for (const wchar_t* text : kAwkward)
        {
            t.AddRow();
            t.SetCellInt(0, n, n);
            t.SetCell(1, n++, wxString(text));
        }
        // The columns are named one by one, so the key is written with the text.
        ASSERT_TRUE(db.Insert(&t, sqlIndexArray{0, 1}, ""));
        // Single rows too, through the generic update.
        t.SetCell(1, 0, wxString(L"O'Neil \\\u20ac\x02"));
        // Row 0 now holds a text that differs from the one inserted, so the comparison below also
        // covers what the update wrote.
        ASSERT_TRUE(db.TableUpdate(&t, 0, sqlEngine::kWriteNoPrimary));
        sqlTable back("T");
        back.AddColumnLong("N");
        back.AddColumnChar("A");
        back.SetPrimary("N");
        ASSERT_EQ(db.TableLoad(&back), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(back.GetCell(1, i), t.GetCell(1, i)) << (utf8 ? "utf8 " : "cp1252 ") << i;
        // Found again by a where clause built from the value, and by the
        // condition fragment of a list (texts that hold no list separator
        // and no blanks at their ends, which the list cuts and trims).
        EXPECT_TRUE(db.RowExists(&back, 3)) << utf8;
        for (int i = 1; i < n; ++i)
        {
            const wxString text = back.GetCell(1, i);
            // The trimming works in place, so it is done on a copy and the two are compared to
            // find the texts the list would alter.
            wxString trimmed = text;
            advString::TrimBoth(trimmed);
            if (text.Contains(",") || trimmed != text)
                continue;
            EXPECT_EQ(db.SelectInt("Select N From T Where A" + sqlField::MakeInClause(text, false), -1), i) << text;
            // The row number is the key, so getting i back proves that the quoted text matched its
            // own row and no other. The second item of the list matches nothing.
            EXPECT_EQ(db.SelectInt("Select N From T Where A In (" + sqlChar::Quote(text) + ",'-')", -1), i) << text;
        }
    }
}

TEST(sqlSQLiteTypes, BoundValuesKeepTheirKinds)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenMemory());
    sqlite3_stmt* statement = nullptr;
    // Parameter 4 appears twice but is bound once: first for its type, then for its text. The
    // statement is prepared directly on the engine's handle, so the test has to finalize it.
    ASSERT_EQ(sqlite3_prepare_v2(db.GetHandle(), "Select typeof(?1) || typeof(?2) || typeof(?3) || typeof(?4) || ?4",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    sqlLong n(5);
    sqlDouble d(2.5);
    sqlChar text(sqlTypeText, L"\u00e9'");
    EXPECT_EQ(db.BindValue(statement, 1, &n), SQLITE_OK);
    EXPECT_EQ(db.BindValue(statement, 2, &d), SQLITE_OK);
    // A null pointer in place of a value binds SQL NULL.
    EXPECT_EQ(db.BindValue(statement, 3, nullptr), SQLITE_OK);
    EXPECT_EQ(db.BindValue(statement, 4, &text), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement, so it is copied into a string before the statement is
    // finalized. The apostrophe arrives single, since a bound value is not quoted.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
              "integerrealnulltext\xc3\xa9'");
    sqlite3_finalize(statement);
}
