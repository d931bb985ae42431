// Whole databases copied from one engine to another and compared table by
// table: SQLite to the MariaDB test server, and the differences a
// comparison reports.
#include <memory>

#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlCopy.h"
#include "sqlDate.h"
#include "sqlMySQLTestSupport.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
// Each ":memory:" connection is a database of its own, so two calls give two independent ones. The
// result is null when the connection fails, and callers have to test it. The engine is given the
// sink's address, so the tests declare the sink first.
std::unique_ptr<sqlSQLite> MemoryDatabase(advMessage* sink)
{
    auto engine = std::make_unique<sqlSQLite>("source", true);
    engine->SetMessage(sink);
    if (!engine->Connect("", ":memory:", "", "", 0, ""))
        engine.reset();
    return engine;
}

// Gives a text column with a stated length. The new field is passed straight to AddColumn, and no
// caller keeps the pointer.
sqlField* Varchar(const wxString& name, int length)
{
    return new sqlField(new sqlChar(sqlTypeVarchar, length, wxString()), name);
}

// Creates the table (with its primary key) on the engine and writes its rows.
bool Store(sqlEngine& engine, sqlTable& table)
{
    // CreateTable only fills in the statement, which Query then runs. If that fails no row is
    // written and the result is false.
    wxString text;
    engine.CreateTable(text, &table, true, false, wxString());
    return engine.Query(text) && engine.InsertAllRows(&table);
}

// Competitors keyed by a text code, with every kind of value.
std::unique_ptr<sqlTable> CodedCompetitors()
{
    auto table = std::make_unique<sqlTable>("Coureur");
    table->AddColumn(Varchar("Code", 8));
    table->AddColumn(Varchar("Nom", 40));
    table->AddColumnDate("Naissance");
    table->AddColumnDouble("Points");
    table->AddColumnChrono("Tps_best");
    table->AddColumnRanking("Clt_final");
    table->AddColumnShort("Manche");
    table->AddColumn(new sqlField(new sqlChar(), "Remarque"));
    // Every style is set first and the key column is then set again. In the other order the loop
    // would wipe out the primary style.
    for (int c = 0; c < table->GetNbColumns(); ++c)
        table->GetColumn(c)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleNullable);
    table->GetColumn(0)->SetStyle(sqlField::kStyleDefault | sqlField::kStylePrimary);
    table->SetPrimary("Code");
    // A trailing backslash or a quote would break a MySQL literal if it were not escaped, and Ł
    // and € lie outside Latin-1.
    const wchar_t* names[] = {L"Łukasz Nowak", L"O'Brien\\'", L"C:\\dossier\\", L"Zoé €"};
    for (int i = 0; i < 4; ++i)
    {
        const int row = table->AddRow();
        table->SetCell(0, row, wxString::Format("C%d", i));
        table->SetCell(1, row, names[i]);
        table->SetCell(2, row, wxString::Format("2001-02-%02d", i + 1));
        table->SetCellDouble(3, row, 12.5 * i);
        table->SetCellInt(4, row, 61230 + i);
        table->SetCellInt(5, row, i + 1);
        table->SetCellShort(6, row, 2);
        // The names are used in reverse, so the unbounded text column also meets each of them: C0
        // carries "Zoé €" here and "Łukasz Nowak" in Nom.
        table->SetCell(7, row, names[3 - i]);
    }
    table->SetCellNull(3, 3); // a null value travels as null
    return table;
}

std::unique_ptr<sqlTable> Passages(int rows)
{
    auto table = std::make_unique<sqlTable>("Passage");
    table->AddColumnLong("Course");
    table->AddColumnLong("Dossard");
    table->AddColumnChrono("Heure_passage");
    // Only the first two columns carry the primary style, matching the two-column key set below.
    for (int c = 0; c < 3; ++c)
        table->GetColumn(c)->SetStyle(sqlField::kStyleDefault | (c < 2 ? sqlField::kStylePrimary : 0));
    table->SetPrimary("Course,Dossard");
    for (int i = 0; i < rows; ++i)
    {
        const int row = table->AddRow();
        // Course alternates between 1 and 2 while Dossard is the row index, so every pair is
        // unique. Row 3 gives Course 2, Dossard 3 and Heure_passage 36000030.
        table->SetCellInt(0, row, 1 + i % 2);
        table->SetCellInt(1, row, i);
        table->SetCellInt(2, row, 36000000 + i * 10);
    }
    return table;
}
} // namespace

TEST(sqlCopyBase, SQLiteToMariaDBThenCompare)
{
    RT_REQUIRE_MYSQL();
    LineSink sink;
    std::unique_ptr<sqlSQLite> source = MemoryDatabase(&sink);
    ASSERT_TRUE(source);
    std::unique_ptr<sqlTable> competitors = CodedCompetitors();
    // 2500 rows make the copy report progress at 1000 and 2000 and then at the end, as checked
    // below.
    std::unique_ptr<sqlTable> passages = Passages(2500);
    ASSERT_TRUE(Store(*source, *competitors)) << sink.All();
    ASSERT_TRUE(Store(*source, *passages)) << sink.All();
    ScratchDatabase<sqlMySQLChrono> db("copybase", &sink);
    ASSERT_TRUE(db.engine);

    // The copy follows a description read from the source itself, not the two tables built above.
    // The caller owns the returned object.
    const std::unique_ptr<sqlBase> schema(source->GetNewBase(wxString(), wxString()));
    ASSERT_EQ(schema->GetNbTables(), 2);
    ASSERT_TRUE(sqlCopy::CopyBase(source.get(), db.engine.get(), schema.get(),
                                  sqlCopy::kCreate | sqlCopy::kRows | sqlCopy::kPrimaryKey, &sink))
        << sink.All();
    EXPECT_TRUE(sink.Has("Copy Base ...", advMESSAGE_PLAIN));
    EXPECT_TRUE(sink.Has("Creation Table Structure Coureur", advMESSAGE_PLAIN));
    EXPECT_TRUE(sink.Has("Copy Table Passage", advMESSAGE_PLAIN));
    EXPECT_TRUE(sink.Has("Primary Key Table Passage Key Course,Dossard", advMESSAGE_SUCCESS));
    EXPECT_TRUE(sink.Has("Copy Base End", advMESSAGE_SUCCESS));
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
    // Progress is given every 1000 rows and once at the total, so the four rows of Coureur give a
    // single entry. The whole list is compared, which also fixes the order of the tables.
    const std::vector<wxString> expected = {"Copy Table Coureur : 4", "Copy Table Passage : 1000",
                                            "Copy Table Passage : 2000", "Copy Table Passage : 2500"};
    EXPECT_EQ(sink.progressions, expected);

    // Clears the copy's messages so that the checks below can only be met by the comparison.
    sink.lines.clear();
    EXPECT_TRUE(sqlCopy::CompareBase(source.get(), db.engine.get(), &sink)) << sink.All();
    EXPECT_TRUE(sink.Has("Compare Base ...", advMESSAGE_PLAIN));
    EXPECT_TRUE(sink.Has("Table Coureur Ok ...", advMESSAGE_PLAIN)) << sink.All();
    EXPECT_TRUE(sink.Has("Table Passage Ok ...", advMESSAGE_PLAIN)) << sink.All();
    EXPECT_TRUE(sink.Has("Compare Base End", advMESSAGE_PLAIN));

    // The values came through unchanged.
    sqlMySQLChrono& e = *db.engine;
    EXPECT_EQ(e.SelectString("Select Nom From Coureur Where Code = 'C0'"), L"Łukasz Nowak");
    EXPECT_EQ(e.SelectString("Select Nom From Coureur Where Code = 'C1'"), L"O'Brien\\'");
    EXPECT_EQ(e.SelectString("Select Nom From Coureur Where Code = 'C2'"), L"C:\\dossier\\");
    EXPECT_EQ(e.SelectString("Select Remarque From Coureur Where Code = 'C0'"), L"Zoé €");
    // The only null is the Points cell of C3, which was emptied after being filled. A null turned
    // into 0 on the way would not be counted.
    EXPECT_EQ(e.SelectInt("Select count(*) From Coureur Where Points Is Null"), 1);
    // C3 is row 3, so its time is 61230 + 3.
    EXPECT_EQ(e.SelectInt("Select Tps_best From Coureur Where Code = 'C3'"), 61233);
    EXPECT_EQ(e.SelectString("Select Naissance From Coureur Where Code = 'C3'"), "2001-02-04");
    // The structure is read back from the server, to check that the two-column key and the chrono
    // type of Heure_passage survived and not only the values.
    const std::unique_ptr<sqlBase> copied(e.GetNewBase(wxString(), wxString()));
    EXPECT_EQ(copied->GetTable("Passage")->GetPrimaryColumns(","), "Course,Dossard");
    EXPECT_EQ(copied->GetTable("Passage")->GetColumnType(2), sqlTypeChrono);
    // The storage engine matters because InnoDB supports transactions, on which undoing a failed
    // write depends.
    EXPECT_EQ(e.SelectString("Select ENGINE From information_schema.TABLES Where TABLE_SCHEMA = DATABASE() "
                             "And TABLE_NAME = 'Passage'"),
              "InnoDB");
}

TEST(sqlCopyBase, SourceThatFailsLeavesTheDestination)
{
    RT_REQUIRE_MYSQL();
    LineSink sink;
    std::unique_ptr<sqlSQLite> source = MemoryDatabase(&sink);
    ASSERT_TRUE(source);
    ScratchDatabase<sqlMySQL> db("copysource", &sink);
    ASSERT_TRUE(db.engine);
    std::unique_ptr<sqlTable> passages = Passages(3);
    // The rows go to the destination only. The source has no Passage table, so reading from it has
    // to fail.
    ASSERT_TRUE(Store(*db.engine, *passages));
    AssertCounter asserts;
    EXPECT_FALSE(sqlCopy::CopyTableRows(source.get(), db.engine.get(), passages.get(), &sink));
    // The failure is expected to raise one assertion, which the counter records.
    EXPECT_EQ(asserts.Count(), 1);
    // The three rows already there must survive: the destination may not be emptied before the
    // source has been read.
    EXPECT_EQ(db.engine->SelectInt("Select count(*) From Passage"), 3);
}

TEST(sqlCopyBase, FailedRowsAreCounted)
{
    RT_REQUIRE_MYSQL();
    LineSink sink;
    std::unique_ptr<sqlSQLite> source = MemoryDatabase(&sink);
    ASSERT_TRUE(source);
    std::unique_ptr<sqlTable> passages = Passages(5);
    ASSERT_TRUE(Store(*source, *passages));
    // Dossards 1 and 3 get a time of 7, which the check on the destination (greater than 100)
    // refuses, while 0, 2 and 4 keep times near 36000000.
    ASSERT_TRUE(source->Query("Update Passage Set Heure_passage = 7 Where Dossard In (1, 3)"));
    ScratchDatabase<sqlMySQL> db("copyrows", &sink);
    ASSERT_TRUE(db.engine);
    // The destination refuses two of the rows.
    ASSERT_TRUE(db.engine->Query("Create Table Passage (Course int, Dossard int, Heure_passage int, "
                                 "Check (Heure_passage > 100))"));
    // Only the rows are copied, because the table was created by hand with its check.
    EXPECT_FALSE(sqlCopy::CopyTable(source.get(), db.engine.get(), passages.get(), sqlCopy::kRows, &sink));
    EXPECT_TRUE(sink.Has(L"Copy Table Passage : 2 / 5 lignes non copiées", advMESSAGE_ERROR)) << sink.All();
    // Unlike a bulk insert that is undone as a whole, the copy keeps the accepted rows, 5 - 2 = 3,
    // and still returns false.
    EXPECT_EQ(db.engine->SelectInt("Select count(*) From Passage"), 3);
    // No transaction may stay open after the failures, or later writes on this connection would
    // fall inside it.
    EXPECT_EQ(db.engine->GetTransactionDepth(true), 0);
}

// Needs no server, since the destination is a SQLite database in memory.
TEST(sqlCopyBase, KeysAndAutoIncrementColumns)
{
    LineSink sink;
    std::unique_ptr<sqlSQLite> destination = MemoryDatabase(&sink);
    ASSERT_TRUE(destination);
    sqlTable counted("Compte");
    counted.AddColumnLong("Id");
    counted.AddColumnLong("N");
    counted.GetColumn(0)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleAutoIncrement | sqlField::kStylePrimary);
    counted.SetPrimary("Id");
    // Only the report is checked here: the table Compte is never created on the destination.
    EXPECT_TRUE(sqlCopy::ReportAutoIncrement(destination.get(), &counted, &sink));
    EXPECT_TRUE(sink.Has("autoincrement Table Compte Field Id", advMESSAGE_SUCCESS));
    sink.lines.clear();
    EXPECT_TRUE(sqlCopy::AddPrimaryKey(destination.get(), &counted, &sink)); // nothing to do
    EXPECT_TRUE(sink.lines.empty());
    // A table with no primary key at all is also a success without any message.
    sqlTable plain("Plain");
    plain.AddColumnLong("A");
    EXPECT_TRUE(sqlCopy::AddPrimaryKey(destination.get(), &plain, &sink));
    EXPECT_TRUE(sink.lines.empty());

    AssertCounter asserts;
    // A missing engine, source or destination, gives false and one assertion per call, so the
    // counter below must reach 2.
    EXPECT_FALSE(sqlCopy::CopyBase(nullptr, destination.get(), nullptr, sqlCopy::kCreate, &sink));
    EXPECT_FALSE(sqlCopy::CompareBase(destination.get(), nullptr, &sink));
    EXPECT_EQ(asserts.Count(), 2);
}

TEST(sqlCopyBase, ComparisonReportsTheFirstDifferenceOfEachTable)
{
    LineSink sink;
    std::unique_ptr<sqlSQLite> source = MemoryDatabase(&sink);
    std::unique_ptr<sqlSQLite> destination = MemoryDatabase(&sink);
    ASSERT_TRUE(source && destination);
    // Each table differs from its counterpart in one respect, named by the table, so each message
    // can be traced to one rule. Both databases are in memory and need no server.
    const char* sourceTables[] = {
        "Create Table Absente (A integer)",
        "Create Table Colonnes (A integer, B integer)",
        "Create Table Taille (A varchar(20))",
        "Create Table Nom (A integer, B integer)",
        "Create Table Genre (A integer)",
        "Create Table Jour (A varchar(10), B integer)",
        "Create Table Cle (A integer, B integer, Primary Key (A, B))",
        "Create Table Lignes (A integer)",
        "Insert Into Lignes Values (1), (2)",
        "Insert Into Jour Values ('x', 1)",
    };
    // Absente is left out here and Seulement exists only here, which tests a table missing on
    // either side.
    const char* destinationTables[] = {
        "Create Table Colonnes (A integer, B integer, C integer)",
        "Create Table Taille (A varchar(30))",
        "Create Table Nom (A integer, C integer)",
        "Create Table Genre (A double)",
        "Create Table Jour (A date, B integer)",
        "Create Table Cle (A integer, B integer, Primary Key (A))",
        "Create Table Lignes (A integer)",
        "Insert Into Lignes Values (1)",
        "Insert Into Jour Values ('2020-01-01', 1)",
        "Create Table Seulement (A integer)",
    };
    for (const char* sql : sourceTables)
        ASSERT_TRUE(source->Query(sql)) << sql;
    for (const char* sql : destinationTables)
        ASSERT_TRUE(destination->Query(sql)) << sql;

    EXPECT_FALSE(sqlCopy::CompareBase(source.get(), destination.get(), &sink));
    const wxString lines = sink.All();
    EXPECT_TRUE(sink.Has(L"Table Absente non présente sur la base Destination", advMESSAGE_ERROR)) << lines;
    // Colonnes has three columns here against two in the source, and the message gives both
    // counts.
    EXPECT_TRUE(sink.Has(L"Table Colonnes : Nombre de colonnes différentes : Source 2, Destination 3")) << lines;
    EXPECT_TRUE(sink.Has(L"Table Taille : Colonne n°1 A non concordance de taille")) << lines;
    // Columns are numbered from 1 in the messages, so n°2 is index 1, where B meets C.
    EXPECT_TRUE(sink.Has(L"Table Nom : Colonne n°2 non concordance de nom  B/C")) << lines;
    EXPECT_TRUE(sink.Has(L"Table Genre : Colonne n°1 A non concordance de type")) << lines;
    EXPECT_TRUE(sink.Has("Table Jour Ok ...", advMESSAGE_PLAIN)) << lines; // a date column matches any type
    // The columns agree, but the key is A and B in the source and A alone in the destination.
    EXPECT_TRUE(sink.Has(L"Table Cle : Clé Primaire différente")) << lines;
    EXPECT_TRUE(sink.Has("Table Lignes : Rows 2 / 1")) << lines;
    // A table known only to the destination is not mentioned, so a successful comparison does not
    // prove that the destination has nothing more.
    EXPECT_FALSE(sink.Has("Seulement")) << lines;
    // One error for each of Absente, Colonnes, Taille, Nom, Genre, Cle and Lignes. Jour and
    // Seulement add none.
    EXPECT_EQ(sink.Errors(), 7) << lines;
    // The comparison goes on to its end despite the errors, so one run reports every differing
    // table of the source.
    EXPECT_TRUE(sink.Has("Compare Base End", advMESSAGE_PLAIN));
}
