// The bulk paths of the engines (rows written in one transaction, rows
// loaded into tables) over passage-like data, compared byte for byte with
// what the same paths gave before they were made faster: the fingerprints
// below are the SHA-256 of the descriptions those earlier paths produced.
#include <mysql.h>
#include <sqlite3.h>

#include "advCharset.h"
#include "advTools.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlEngineTestSupport.h"
#include "sqlMySQLTestSupport.h"
#include "sqlODBC.h"
#include "sqlODBCTestSupport.h"
#include "sqlTable.h"
#include "sqlTableDescription.h"
#include "testSupport.h"

using namespace sqlEngineTesting;

namespace
{
// Besides sizing the data, this count is what the load tests expect back and the number of
// prepared executions the MySQL test expects, and changing it changes the fingerprints.
constexpr int kRows = 600;

// The columns stand in the order NewPassages adds them, because the tests address cells by index.
// Commentaire refuses nulls although NewPassages leaves it unset in some rows, and the write is
// still expected to succeed.
const char* const kCreate = "Create Table Passage (Id integer primary key autoincrement, Code_evenement integer, "
                            "Dossard integer, Heure_passage int_chrono, Tps_chrono int_chrono, Canal smallint, "
                            "Source text, Commentaire text not null, Vitesse double, Jour date, Nom varchar(8))";

// Quotes, a backslash, a tab, a line feed and non-ASCII letters are the texts that need care when
// written into a statement or converted. Rows pick an entry with i % 8, so the array has to keep
// eight entries, and index 4 (the tab) appears literally in the expected failure reports.
const wchar_t* const kTexts[] = {
    L"Cellule arriv\u00e9e", L"O'Brien", L"back\\slash", L"caf\u00e9 \u20ac", L"tab\there", L"line\nfeed", L"''", L"x"};

// The passage table: every kind of value a race stores, nulls included.
std::unique_ptr<sqlTable> NewPassages(bool filled)
{
    // The order of these calls fixes the indexes used below and in the tests: 0 is Id, 2 Dossard,
    // 7 Commentaire, 8 Vitesse, 10 Nom.
    auto t = std::make_unique<sqlTable>("Passage");
    t->AddColumnLong("Id");
    t->AddColumnLong("Code_evenement");
    t->AddColumnLong("Dossard");
    t->AddColumnChrono("Heure_passage");
    t->AddColumnChrono("Tps_chrono");
    t->AddColumnShort("Canal");
    t->AddColumnChar("Source");
    t->AddColumnChar("Commentaire");
    t->AddColumnDouble("Vitesse");
    t->AddColumnDate("Jour");
    t->AddColumnChar("Nom", 8);
    // No row is given an Id here, so the engine numbers them. A test that wants a key collision
    // sets cell 0 itself.
    t->SetColumnStyle(0, sqlField::kStyleDefault | sqlField::kStylePrimary | sqlField::kStyleAutoIncrement);
    t->SetColumnStyle(7, sqlField::kStyleDefault & ~sqlField::kStyleNullable);
    t->SetPrimary("Id");
    if (!filled)
        return t;
    // Each column skips rows on its own period, so nulls fall in many combinations. Row 4, for
    // example, gets Dossard 5, Heure_passage 36000000 + 4 * 137 = 36000548, Tps_chrono 60000 +
    // 31676 = 91676, Canal 2, the tab text and Nom N4é-124, with neither Vitesse nor Jour. These
    // are the values the failure tests spell out.
    for (int i = 0; i < kRows; ++i)
    {
        const int row = t->AddRow();
        t->SetCellInt(1, row, 12);
        if (i % 7 != 3)
            t->SetCellInt(2, row, 1 + i % 200);
        t->SetCellInt(3, row, 36000000 + i * 137);
        // Times spread from 60000 to 179999 without following the row order: row 16 gives 126704 %
        // 120000 = 6704, hence 66704. Multiples of 5 stay null, which the two write forms store
        // differently.
        if (i % 5 != 0)
            t->SetCellInt(4, row, 60000 + (i * 7919) % 120000);
        // Canal runs from -2 to 5, so negative and zero values are written as well.
        t->SetCellShort(5, row, static_cast<int16_t>(i % 8 - 2));
        if (i % 11 != 0)
            t->SetCell(6, row, kTexts[i % 8]);
        // In rows 0, 13, 26 and so on the cell is left unset in a column that is not nullable.
        if (i % 13 != 0)
            t->SetCell(7, row, wxString::Format(L"Passage n\u00b0 %d", i));
        // Dividing by 7 mostly gives fractions with no finite decimal form, such as -19.571428...
        // for row 3, so a change in how doubles are written shows in the fingerprint.
        if (i % 3 == 0)
            t->SetCellDouble(8, row, i / 7.0 - 20.0);
        // The day stays between 1 and 28 so that it exists in every month: row 5 gives 2024/06/06
        // and row 29 gives 2024/06/02.
        if (i % 4 == 1)
            t->GetCellData(9, row)->Load(wxString::Format("2024/%02d/%02d", 1 + i % 12, 1 + i % 28));
        // From row 33 on (N33é-1023, nine characters) the names are longer than the 8 declared for
        // the column. The longest has 11 characters, which still fits the varchar(16) of the MySQL
        // table.
        if (i % 6 != 5)
            t->SetCell(10, row, wxString::Format(L"N%d\u00e9-%d", i, i * 31));
    }
    return t;
}

// Every stored value with its storage class, in row order.
std::string DescribeFile(const std::string& path)
{
    // The file is read with the SQLite library directly, not with the engine under test, so an
    // error in the engine's own reading cannot hide one in its writing. If the file cannot be
    // opened the description is empty and the fingerprint does not match.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return out;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "Select * From Passage Order By Id", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
        {
            // The type is taken before the text is asked for, since sqlite3_column_text may
            // convert the value and leave the type undefined. An integer 12 is described as
            // "1:12|", the text 12 as "3:12|" and a null as "5:|".
            const int type = sqlite3_column_type(statement, c);
            out += std::to_string(type) + ":";
            if (type != SQLITE_NULL)
                out.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                           static_cast<size_t>(sqlite3_column_bytes(statement, c)));
            out += '|';
        }
        out += '\n';
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

using sqlTableTesting::DescribeTable;
using sqlTableTesting::Fingerprint;

// GoogleTest builds a new fixture for each test, so the databases of one test are not seen by
// another. Within a test, each database needs its own file name.
class BulkPaths : public ::testing::Test
{
protected:
    // Writes the same 600 rows into a new file, either letting the engine choose the columns or
    // naming them, and returns what the file then holds. An empty string means the database could
    // not be prepared.
    std::string Written(const char* name, bool listed)
    {
        const std::string path = folder.Native(name);
        RecordingSQLite db;
        if (!db.OpenFile(path) || !db.Query(kCreate))
            return {};
        auto t = NewPassages(true);
        // The list leaves Id out and puts Code_evenement last, so values have to be matched to
        // columns by name and not by their position in the table.
        const bool ok = listed ? db.InsertAllRows(t.get(), "Dossard,Heure_passage,Tps_chrono,Canal,Source,"
                                                           "Commentaire,Vitesse,Jour,Nom,Code_evenement")
                               : db.InsertAllRows(t.get());
        EXPECT_TRUE(ok);
        // The engine lets go of the file before DescribeFile opens it through a second connection.
        db.Close();
        return DescribeFile(path);
    }

    TempFolder folder;
};
} // namespace

TEST_F(BulkPaths, RowsWrittenInOneTransactionAreStoredAsBefore)
{
    // Two files are used so that both forms start from an empty table and number their rows from
    // 1.
    const std::string byFlags = Written("flags.db", false);
    const std::string byList = Written("list.db", true);
    // The flags form leaves null times out (stored null), the listed form
    // writes them as their literal (-1).
    EXPECT_EQ(Fingerprint(byFlags), "6b8feba9d6b0176c4de6b3f6297adfae1d8e36130769f4916c1a7fca8fb95128")
        << byFlags.substr(0, 300);
    // A row without Tps_chrono, such as row 0, reads "1:-1|" here and "5:|" in the flags form, so
    // the two fingerprints cannot be equal.
    EXPECT_EQ(Fingerprint(byList), "5bb1af3fd045be61001291f70414e1eba172254695f18ab721dc263ac0f75b35")
        << byList.substr(0, 300);
}

TEST_F(BulkPaths, AFailedRowUndoesTheWholeWriteAndIsReported)
{
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenFile(folder.Native("failed.db")) && db.Query(kCreate));
    // This row takes Id 5 and is the only one that should be left at the end.
    ASSERT_TRUE(db.Query("Insert Into Passage (Id, Commentaire) Values (5, 'avant')"));
    auto t = NewPassages(true);
    // The fifth row now asks for the Id already taken. Rows 0 to 3 are numbered after 5 and go in
    // first, so there is something to undo.
    t->SetCellInt(0, 4, 5);
    MessageLines sink;
    // The sink is attached after the preparation, so the lines compared below come from the
    // failing write.
    db.SetMessage(&sink);
    EXPECT_FALSE(db.InsertAllRows(t.get()));
    // The four rows accepted before the failure must be gone: only 'avant' is counted.
    EXPECT_EQ(db.SelectInt("Select count(*) From Passage"), 1);
    wxString lines;
    for (const auto& line : sink.lines)
        lines << line.second << ":" << line.first << "\n";
    // Each line is the message kind followed by its text. The statement names the columns that
    // have a value, so Vitesse and Jour are missing for row 4. SQLite's code 19 is a constraint
    // failure.
    EXPECT_EQ(lines,
              L"4:sqlSQLite::Query : Bad Request\n"
              L"0:Insert Into Passage (Id,Code_evenement,Dossard,Heure_passage,Tps_chrono,Canal,Source,"
              L"Commentaire,Nom) Values (5,12,5,36000548,91676,2,'tab\there','Passage n\u00b0 4','N4\u00e9-124')\n"
              L"0:UNIQUE constraint failed: Passage.Id\n"
              L"3:Error 19 : UNIQUE constraint failed: Passage.Id\n");
}

TEST_F(BulkPaths, RowsWhoseValuesCannotBeBoundGoAsTheirStatement)
{
    // A plain row, a double, then a text holding a zero character (whose
    // statement is cut short and fails).
    auto rows = [](int count) {
        // Only cells 2, 7 and 8 are ever filled, matching the column list used below. Calling with
        // 2 gives the rows that can be stored, and calling with 3 adds the one that fails.
        auto t = NewPassages(false);
        for (int i = 0; i < count; ++i)
        {
            const int row = t->AddRow();
            t->SetCellInt(2, row, 10 + i);
            t->SetCell(7, row, i == 2 ? wxString("a") + wxUniChar(0) + "b" : wxString("c"));
            if (i == 1)
                t->SetCellDouble(8, row, 2.5);
        }
        return t;
    };
    auto t = rows(3);
    const sqlIndexArray columns = {2, 7, 8};
    RecordingSQLite bulk, single;
    // One database takes the bulk write and the other takes the same rows one at a time. The
    // second serves as the reference for both the statements sent and the stored result.
    ASSERT_TRUE(bulk.OpenFile(folder.Native("bulk.db")) && bulk.Query(kCreate));
    ASSERT_TRUE(single.OpenFile(folder.Native("single.db")) && single.Query(kCreate));
    // Returns the Insert statements recorded since the previous call and empties the record, so
    // that each check sees its own write.
    auto inserts = [&] {
        std::vector<wxString> out;
        for (const wxString& sql : bulk.statements)
            if (sql.StartsWith("Insert"))
                out.push_back(sql);
        bulk.statements.clear();
        return out;
    };
    // The bound row sends no text, the double's row its statement.
    bulk.statements.clear();
    EXPECT_TRUE(bulk.InsertAllRows(rows(2).get(), columns));
    // Rows 0 and 1 of t hold the same values as the two-row table just written in bulk.
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(single.TableInsertColumns(t.get(), row, columns));
    // Exactly one statement is expected, the one for row 1 with its double. Row 0 was bound, so a
    // second entry here would mean it had gone as text.
    EXPECT_EQ(inserts(), std::vector<wxString>{single.statements.back()});
    // The zero character's row fails as its statement does, and the write
    // is undone.
    EXPECT_FALSE(bulk.InsertAllRows(t.get(), columns));
    EXPECT_FALSE(single.TableInsertColumns(t.get(), 2, columns));
    // The bulk write sends row 1 as a statement again before it reaches row 2, so only the last
    // entry is compared with the failing statement.
    EXPECT_EQ(inserts().back(), single.statements.back());
    bulk.Close();
    single.Close();
    // Both files should hold two rows, with Dossard 10 and 11: the second bulk write stored rows 0
    // and 1 again, and these must have been rolled back.
    EXPECT_EQ(DescribeFile(folder.Native("bulk.db")), DescribeFile(folder.Native("single.db")));
}

TEST_F(BulkPaths, RowsLoadedIntoTablesAreBuiltAsBefore)
{
    const std::string path = folder.Native("load.db");
    RecordingSQLite db;
    ASSERT_TRUE(db.OpenFile(path) && db.Query(kCreate));
    ASSERT_TRUE(db.InsertAllRows(NewPassages(true).get()));
    // A text in an integer column and a number in a text column read as
    // the engine reads them.
    ASSERT_TRUE(db.Query("Insert Into Passage (Dossard, Source, Commentaire, Canal, Vitesse) "
                         "Values ('12a', 42, 'c', 1.5, 'abc')"));

    auto loaded = NewPassages(false);
    // The 600 generated rows plus the one inserted by hand just above.
    EXPECT_EQ(db.TableLoad(loaded.get()), kRows + 1);
    const std::string whole = DescribeTable(*loaded);
    EXPECT_EQ(Fingerprint(whole), "04bf73aff21889452f343de5ffa0bd65c2d1893d5629c4b9876c1e78324183a4");

    // Appended to rows already there, with a limit.
    EXPECT_EQ(db.SelectIntoTable(loaded.get(), "Select * From Passage Where Id > 590 Order By Id", false, 5), 6);
    // Ids 591 to 601 match, eleven rows. With a limit of 5 the call is expected to return 6, which
    // counts the rows read by this call and not the whole table.
    const std::string appended = DescribeTable(*loaded);
    EXPECT_EQ(Fingerprint(appended), "3c57c9a227227d73c8a39563009ab422a7cb9a3224bec01681fb8ea56b48c033");

    // Read again whole into a table holding rows (their memory is reused):
    // the same rows as a table read afresh; a narrower read leaves the other
    // cells null.
    for (const char* sql : {"Select * From Passage Order By Id Desc", "Select Id, Dossard From Passage Where Id < 4"})
    {
        auto fresh = NewPassages(false);
        // Both tables start from the same row counter, taken before loaded is read again, so that
        // a difference in the counter is not mistaken for one in the rows.
        fresh->SetRowCounter(loaded->GetRowCounter());
        const int count = db.SelectIntoTable(fresh.get(), sql, true, -1);
        EXPECT_GT(count, 0) << sql;
        // The descending order gives reused rows other contents than they held. The first row
        // becomes Id 601, whose Heure_passage is null, where a time was stored before, so a value
        // left over would show in the comparison.
        EXPECT_EQ(db.SelectIntoTable(loaded.get(), sql, true, -1), count) << sql;
        EXPECT_EQ(DescribeTable(*loaded, false), DescribeTable(*fresh, false)) << sql;
    }

    // Typed from the result.
    std::unique_ptr<sqlTable> selected(db.SelectTable("Select * From Passage Order By Id Desc"));
    // No table is prepared for this read, so the columns come from the result alone. The test then
    // owns the returned table.
    ASSERT_NE(selected, nullptr);
    const std::string typed = DescribeTable(*selected);
    EXPECT_EQ(Fingerprint(typed), "b0719d9d4f4482301a9a9dafca2e935ddedd929f5bf2263404b20bf4b2d8fdb1");
}

namespace
{
// Commentaire holds 60 characters, a limit the failure tests exceed by one. The ODBC fixture
// replaces "Table Passage " in this text, so the spacing around the name has to stay.
const char* const kCreateMySQL =
    "Create Table Passage (Id integer primary key auto_increment, Code_evenement integer, "
    "Dossard integer, Heure_passage integer, Tps_chrono integer, Canal smallint, "
    "Source varchar(40), Commentaire varchar(60) not null, Vitesse double, Jour date, Nom varchar(16))";
// The same columns all as texts: integers written into texts.
const char* const kCreateMySQLTexts =
    "Create Table Passage_texte (Id integer primary key auto_increment, Code_evenement varchar(40), "
    "Dossard varchar(40), Heure_passage varchar(40), Tps_chrono varchar(40), Canal varchar(40), "
    "Source varchar(40), Commentaire varchar(60) not null, Vitesse varchar(40), Jour varchar(40), "
    "Nom varchar(40))";
// Id is left out, so the server numbers the rows, and Code_evenement comes last, out of table
// order.
const char* const kListed = "Dossard,Heure_passage,Tps_chrono,Canal,Source,Commentaire,Vitesse,Jour,Nom,Code_evenement";

// Every stored value of a server table with its column's type code, in
// Id order, as the client library hands them over.
std::string DescribeServerTable(sqlMySQL& db, const std::string& table)
{
    // Stays empty when the query fails or gives no result, which then shows as a fingerprint
    // mismatch.
    std::string out;
    const std::string sql = "Select * From " + table + " Order By Id";
    MYSQL* handle = db.GetHandle();
    if (mysql_real_query(handle, sql.data(), static_cast<unsigned long>(sql.size())) != 0)
        return out;
    // The whole result is fetched at once, which leaves the connection free for the next
    // statement.
    MYSQL_RES* result = mysql_store_result(handle);
    if (!result)
        return out;
    const unsigned int columns = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result))
    {
        // The lengths come from the library because a value may contain zero bytes and cannot be
        // measured as a C string.
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int c = 0; c < columns; ++c)
        {
            // An integer column holding 12 gives "3=12|" and a null one "3-|". An empty text keeps
            // its "=", so it is not confused with a null.
            out += std::to_string(fields[c].type);
            if (row[c])
                out.append("=").append(row[c], lengths[c]);
            else
                out += "-";
            out += '|';
        }
        out += '\n';
    }
    mysql_free_result(result);
    return out;
}
} // namespace

TEST(BulkPathsMySQL, RowsWrittenInOneTransactionAreStoredAsBefore)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> scratch("bulkwrite");
    ASSERT_NE(scratch.engine, nullptr);
    sqlMySQLChrono& db = *scratch.engine;
    ASSERT_TRUE(db.Query(kCreateMySQL) && db.Query(kCreateMySQLTexts));
    auto t = NewPassages(true);
    ASSERT_TRUE(db.InsertAllRows(t.get()));
    const std::string byFlags = DescribeServerTable(db, "Passage");
    // Truncate also resets the automatic numbering. With a Delete the listed rows would start at
    // Id 601 and the fingerprint would change.
    ASSERT_TRUE(db.Query("Truncate Passage"));
    // Reads the session's own count of prepared executions, so other connections to the server do
    // not disturb it.
    auto executed = [&] {
        return db.SelectInt("Select VARIABLE_VALUE From information_schema.SESSION_STATUS "
                            "Where VARIABLE_NAME = 'COM_STMT_EXECUTE'");
    };
    const int before = executed();
    ASSERT_TRUE(db.InsertAllRows(t.get(), kListed));
    const std::string byList = DescribeServerTable(db, "Passage");
    // Every row went through the prepared statement, a double as the
    // decimal its literal writes.
    EXPECT_EQ(executed() - before, kRows);
    // The third argument sends the rows to another table than the one named in t, and every listed
    // value lands in a text column.
    ASSERT_TRUE(db.InsertAllRows(t.get(), kListed, "Passage_texte"));
    const std::string asTexts = DescribeServerTable(db, "Passage_texte");
    EXPECT_EQ(Fingerprint(byFlags), "d4c2bf04da1d9d16a1c4bfc6f7a4200537740f2d489b351ebd33f88a0b434750")
        << byFlags.substr(0, 600);
    EXPECT_EQ(Fingerprint(byList), "8a53d25c926c3c3a7cae1c8ffa65e353ae9130aee95bc614e6e24f380884fd82")
        << byList.substr(0, 600);
    EXPECT_EQ(Fingerprint(asTexts), "d44211220c6ce2268f133173e200ecdbe62241a776cd8df6212239f2ddbe13af")
        << asTexts.substr(0, 600);
}

TEST(BulkPathsMySQL, AFailedRowUndoesTheWholeWriteAndIsReported)
{
    RT_REQUIRE_MYSQL();
    // Declared before the scratch database so that it is destroyed after the engine that reports
    // to it.
    LineSink sink;
    ScratchDatabase<sqlMySQLChrono> scratch("bulkfail");
    ASSERT_NE(scratch.engine, nullptr);
    sqlMySQLChrono& db = *scratch.engine;
    ASSERT_TRUE(db.Query(kCreateMySQL));
    ASSERT_TRUE(db.Query("Insert Into Passage (Id, Commentaire) Values (5, 'avant')"));
    auto t = NewPassages(true);
    t->SetCellInt(0, 4, 5);
    db.SetMessage(&sink);
    EXPECT_FALSE(db.InsertAllRows(t.get()));
    // The listed form, failing on a text too long for its column.
    t->SetCellInt(0, 4, 0);
    // Row 10 gets 61 characters for a column of 60, so rows 0 to 9 have already been accepted when
    // the write fails.
    t->SetCell(7, 10, wxString('x', 61));
    EXPECT_FALSE(db.InsertAllRows(t.get(), kListed));
    // Detached before the count, so that sink holds the lines of the two failed writes only.
    db.SetMessage(nullptr);
    EXPECT_EQ(db.SelectInt("Select count(*) From Passage"), 1);
    // The two statements show how the forms differ. The first omits empty columns, while the
    // second writes them all: row 10 has no Dossard, Vitesse or Jour (null) and no Tps_chrono
    // (-1).
    EXPECT_EQ(sink.All(),
              L"4: sqlMySQL::Query : Bad request\n"
              L"0: Insert Into Passage (Id,Code_evenement,Dossard,Heure_passage,Tps_chrono,Canal,Source,Commentaire,"
              L"Nom) Values (5,12,5,36000548,91676,2,'tab\there','Passage n\u00b0 4','N4\u00e9-124')\n"
              L"3: Error 1062 : Duplicate entry '5' for key 'PRIMARY'\n"
              L"0: \n"
              L"4: sqlMySQL::Query : Bad request\n"
              L"0: Insert Into Passage (Dossard,Heure_passage,Tps_chrono,Canal,Source,Commentaire,Vitesse,Jour,Nom,"
              L"Code_evenement) Values (null,36001370,-1,0,'back\\slash','" +
                  wxString('x', 61) +
                  L"',null,null,'N10\u00e9-310',12)\n"
                  L"3: Error 1406 : Data too long for column 'Commentaire' at row 1\n"
                  L"0: \n")
        << sink.All().utf8_string();
}

TEST(BulkPathsMySQL, RowsLoadedIntoTablesAreBuiltAsBefore)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<sqlMySQLChrono> scratch("bulkload");
    ASSERT_NE(scratch.engine, nullptr);
    sqlMySQLChrono& db = *scratch.engine;
    ASSERT_TRUE(db.Query(kCreateMySQL));
    ASSERT_TRUE(db.InsertAllRows(NewPassages(true).get()));

    auto loaded = NewPassages(false);
    // No row is added by hand here, unlike the SQLite test, so the count is exactly the rows
    // written.
    EXPECT_EQ(db.TableLoad(loaded.get()), kRows);
    const std::string whole = DescribeTable(*loaded);
    EXPECT_EQ(Fingerprint(whole), "4e62af93dadaf67abc4883ae02b5e0c91568ca2dbdc2fd24833407e8215c29dc")
        << whole.substr(0, 300);
    // Ten rows match, Ids 591 to 600, and the limit of 5 again gives 6.
    EXPECT_EQ(db.SelectIntoTable(loaded.get(), "Select * From Passage Where Id > 590 Order By Id", false, 5), 6);
    EXPECT_EQ(Fingerprint(DescribeTable(*loaded)), "f8b46ef345ff07b140bbbb115921fe3ae0a0cb5d5c903508b6a92e7ecef1d83e");
    // Fewer columns than the table: the others stay null.
    EXPECT_EQ(db.SelectIntoTable(loaded.get(), "Select Id, Dossard From Passage Where Id < 4", true, -1), 3);
    EXPECT_EQ(Fingerprint(DescribeTable(*loaded)), "e120fedb9f45da39648af8c06963a3688dd861d7655f868431a7a50c1500f94f");
    std::unique_ptr<sqlTable> selected(db.SelectTable("Select * From Passage Order By Id Desc"));
    ASSERT_NE(selected, nullptr);
    const std::string typed = DescribeTable(*selected);
    EXPECT_EQ(Fingerprint(typed), "cf01b0d64c2f7414de00f2b36e2c8758109b31abf0d9dd78ec2dc119d311c695")
        << typed.substr(0, 300);
}

namespace
{
// The ODBC engine through the MariaDB driver, on the test server's
// database, with tables of this process; `server` reads what was stored.
class BulkPathsODBC : public ::testing::Test
{
protected:
    // The steps depend on each other: the data sources must be defined before the engine connects
    // by name, and the native connection must be open before tables can be dropped or created.
    void SetUp() override
    {
        RT_REQUIRE_MYSQL();
        const std::string driver = odbcTesting::FindMariaDBDriver();
        ASSERT_FALSE(driver.empty()) << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
        const MySQLServer s = MySQLServer::FromEnv();
        ASSERT_TRUE(odbcTesting::DefineDataSources({s.host.utf8_string(), std::to_string(s.port), s.user.utf8_string(),
                                                    s.password.utf8_string(), s.database.utf8_string()},
                                                   driver));
        ASSERT_TRUE(server.Connect(s.host, s.database, s.user, s.password, s.port, wxString()));
        // The process id keeps test processes sharing one database off each other's tables.
        const wxString suffix = wxString::Format("_%d", static_cast<int>(getpid()));
        passages = "odbc_bulk_passage" + suffix;
        texts = "odbc_bulk_texte" + suffix;
        // Removes tables that an earlier run with the same process id may have left.
        DropTables();
        wxString create = kCreateMySQL, createTexts = kCreateMySQLTexts;
        // The trailing space is part of the match, so only the table name is replaced: "Create
        // Table Passage (" becomes "Create Table odbc_bulk_passage_123 (" for process 123.
        create.Replace("Table Passage ", "Table " + passages + " ");
        createTexts.Replace("Table Passage_texte ", "Table " + texts + " ");
        ASSERT_TRUE(server.Query(create) && server.Query(createTexts));
        engine.SetMessage(&sink);
        ASSERT_TRUE(engine.Connect(wxString(), odbcTesting::kUTF8Source, s.user, s.password, 0, wxString()));
    }
    void TearDown() override
    {
        // The engine's connection is closed first, so that it cannot hold a lock on the tables
        // about to be dropped.
        engine.Close();
        DropTables();
    }
    void DropTables()
    {
        // GoogleTest calls TearDown even when SetUp stopped early, possibly before the server was
        // connected and the names were set.
        if (server.IsConnected())
            server.Query("Drop Table If Exists " + passages + ", " + texts);
    }
    // The passages under the table name of this process.
    std::unique_ptr<sqlTable> Passages()
    {
        auto t = NewPassages(true);
        // Without a table name argument InsertAllRows writes to the table's own name, which has to
        // be the one created for this process.
        t->SetName(passages);
        return t;
    }

    // Members are destroyed in reverse order, so sink outlives the engine that holds a pointer to
    // it.
    sqlMySQL server{"server"};
    LineSink sink;
    sqlODBC engine{"Base SQL-Server", sqlEngineODBC};
    wxString passages, texts;
};
} // namespace

TEST_F(BulkPathsODBC, RowsWrittenAreStoredAsBefore)
{
    // The same rows as the MariaDB engine stores.
    auto t = Passages();
    EXPECT_TRUE(engine.InsertAllRows(t.get()));
    const std::string byFlags = DescribeServerTable(server, passages.utf8_string());
    // Restarts the Ids at 1, as in the MySQL test, whose three fingerprints are repeated here. If
    // the data changes, both tests have to be updated together.
    ASSERT_TRUE(server.Query("Truncate " + passages));
    EXPECT_TRUE(engine.InsertAllRows(t.get(), kListed));
    const std::string byList = DescribeServerTable(server, passages.utf8_string());
    EXPECT_TRUE(engine.InsertAllRows(t.get(), kListed, texts));
    const std::string asTexts = DescribeServerTable(server, texts.utf8_string());
    EXPECT_EQ(Fingerprint(byFlags),
              "d4c2bf04da1d9d16a1c4bfc6f7a4200537740f2d489b351ebd33f88a0b434750") << byFlags.substr(0, 600);
    EXPECT_EQ(Fingerprint(byList),
              "8a53d25c926c3c3a7cae1c8ffa65e353ae9130aee95bc614e6e24f380884fd82") << byList.substr(0, 600);
    EXPECT_EQ(Fingerprint(asTexts),
              "d44211220c6ce2268f133173e200ecdbe62241a776cd8df6212239f2ddbe13af") << asTexts.substr(0, 600);
}

TEST_F(BulkPathsODBC, AFailedRowIsReported)
{
    // The stand-in server has no @@trancount: the engine opens no
    // transaction there, so each failing row is reported and the others
    // are stored.
    ASSERT_TRUE(server.Query("Insert Into " + passages + " (Id, Commentaire) Values (5, 'avant')"));
    auto t = Passages();
    t->SetCellInt(0, 4, 5);
    // Drops what connecting may have reported, leaving only the lines of the two writes.
    sink.lines.clear();
    EXPECT_FALSE(engine.InsertAllRows(t.get()));
    // Removes the collision so that the second write fails for one reason only, the text of 61
    // characters in row 10.
    t->SetCellInt(0, 4, 0);
    t->SetCell(7, 10, wxString('x', 61));
    EXPECT_FALSE(engine.InsertAllRows(t.get(), kListed));
    const std::string lines = sink.All().utf8_string();
    EXPECT_EQ(Fingerprint(lines),
              "c738bddc26c779cae14351380fdf7ab4f464cf280da815ca4f4fba95df11a6e2") << lines.substr(0, 2000);
    // With one row refused in each write, the table should hold 1 + 599 + 599 = 1199 rows.
    const std::string stored = DescribeServerTable(server, passages.utf8_string());
    EXPECT_EQ(Fingerprint(stored),
              "2dcce35592798b657257713637d14392f8323e339581cac312fe0c91dcda06a7") << stored.substr(0, 600);
}
