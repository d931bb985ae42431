// The SQL Server side of the ODBC engine that needs no server: the MySQL to
// T-SQL rewriting, the catalog queries, the schema built from catalog rows,
// the CREATE TABLE text, the C types of the values and the transaction
// statements (against a stand-in that counts levels as SQL Server does).
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "testMessageLines.h"
#include "sqlODBC.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// ---------------------------------------------------------------- rewriting

struct Rewrite
{
    // The statement as the callers write it, in MySQL syntax; it also labels the row when a
    // comparison fails.
    const char* given;
    // The exact text expected after conversion, blanks included. For a statement that must pass
    // untouched it equals `given`.
    const char* run;
};

// The odd blanks in the results are part of the contract. The word select is replaced by " Select
// TOP n" with a leading blank of its own, so "insert into U select" comes out with two blanks
// after U. The " limit n" tail is cut together with the blank before it.
const Rewrite kRewrites[] = {
    {"select * from T where a=1 limit 10", " Select TOP 10 * from T where a=1"},
    {"insert into U select * from T limit 3", "insert into U  Select TOP 3 * from T"},
    {"create temporary table tmp select a, b from T where c=1", "select a, b Into #tmp  from T where c=1"},
    {"CREATE TEMPORARY TABLE tmp SELECT a FROM T", "SELECT a Into #tmp  FROM T"},
    {"create temporary table tmp select a from T limit 5", " Select TOP 5 a Into #tmp  from T"},
    {"drop temporary table tmp", "Drop Table #tmp"},
    {"select * from T limit 10 offset 5", "select * from T limit 10 offset 5"},
    {"select * from T limit 0", "select * from T limit 0"},
    // Anything after the count, even one blank, leaves the statement alone.
    {"select * from T limit 10;", "select * from T limit 10;"},
    {"select * from T limit 10 ", "select * from T limit 10 "},
    {"select * from T limit -4", "select * from T limit -4"},
    {"select * from T limit 5,10", "select * from T limit 5,10"},
    {"select * from T LIMIT  +7", " Select TOP 7 * from T"},
    // Names and literals keep their case.
    {"SELECT Nom FROM Coureur WHERE Nom='Dupont' LIMIT 1", " Select TOP 1 Nom FROM Coureur WHERE Nom='Dupont'"},
    {"  drop temporary table  tmp_Liste ", "Drop Table #tmp_Liste"},
    // A limit with no select before it, and no limit at all.
    {"delete from T limit 3", "delete from T limit 3"},
    {"update T set a=1", "update T set a=1"},
    // The select must lie between the table name and the from.
    {"create temporary table tmp as (select a) from T", "create temporary table tmp as (select a) from T"},
};

// Runs the complete conversion on each row. Rows with both a temporary table and a limit show that
// the two rewrites combine: "create temporary table tmp select a from T limit 5" needs the Into
// #tmp and the TOP 5 in one statement.
TEST(sqlODBCDialectTest, ConvertSQLWorkedExamples)
{
    for (const Rewrite& r : kRewrites)
    {
        // ConvertSQL rewrites its argument in place, so each row works on a string of its own and
        // the table stays as written.
        wxString sql = r.given;
        sqlODBC::ConvertSQL(sql);
        EXPECT_EQ(sql, wxString(r.run)) << r.given;
    }
}

// Calls the single steps on one string in turn, so that a wrong result of the whole conversion can
// be traced to the step that caused it.
TEST(sqlODBCDialectTest, ConvertStepsAlone)
{
    wxString sql = "create temporary table tmp select a from T limit 5";
    sqlODBC::ConvertCreateTemporary(sql);
    // The temporary-table step must leave "limit 5" where it is, because the limit step still has
    // to find it at the end of the statement.
    EXPECT_EQ(sql, "select a Into #tmp  from T limit 5");
    sqlODBC::ConvertLimit(sql);
    EXPECT_EQ(sql, " Select TOP 5 a Into #tmp  from T");

    // Text on either side of the clause is treated differently: the "x " before the drop is
    // discarded, while " where 1" after the table name is kept.
    sql = "x drop temporary table tmp where 1";
    sqlODBC::ConvertDropTemporary(sql);
    EXPECT_EQ(sql, "Drop Table #tmp where 1");

    // Non-ASCII text keeps its positions through the lower-cased copy.
    sql = L"select Prénom from Élève where Ville='ÉVIAN' limit 2";
    sqlODBC::ConvertSQL(sql);
    // The accented letters stand before the limit. If lower-casing changed the length of the text,
    // the cut and the TOP would land at shifted places, damaging the literal or a name.
    EXPECT_EQ(sql, wxString(L" Select TOP 2 Prénom from Élève where Ville='ÉVIAN'"));
}

// ---------------------------------------------------------------- catalog texts

TEST(sqlODBCDialectTest, CatalogQueries)
{
    // An empty name asks for the columns of the whole base: the query has no condition on one
    // table name, only those on the user type and the sys prefix. The text is compared to the
    // letter, so a change of spacing fails here too.
    EXPECT_EQ(sqlODBC::GetColumnsQuery(wxString()),
              "Select sysobjects.name tableName,syscolumns.name columnName,systypes.name columnType,"
              "syscolumns.length columnSize, syscolumns.status columnStatus From sysobjects, syscolumns, systypes "
              "Where sysobjects.id = syscolumns.id And syscolumns.usertype = systypes.usertype And "
              "syscolumns.xtype = systypes.xtype And sysobjects.type = 'U' And sysobjects.name not like 'sys%' "
              "Order By syscolumns.id, syscolumns.colid");
    // A given name adds one condition, and a quote inside it is doubled: O'Brien becomes
    // 'O''Brien', which keeps the literal closed at the right place.
    EXPECT_EQ(sqlODBC::GetColumnsQuery("O'Brien"),
              "Select sysobjects.name tableName,syscolumns.name columnName,systypes.name columnType,"
              "syscolumns.length columnSize, syscolumns.status columnStatus From sysobjects, syscolumns, systypes "
              "Where sysobjects.id = syscolumns.id And syscolumns.usertype = systypes.usertype And "
              "syscolumns.xtype = systypes.xtype And sysobjects.name = 'O''Brien' And sysobjects.type = 'U' "
              "And sysobjects.name not like 'sys%' Order By syscolumns.id, syscolumns.colid");
    EXPECT_EQ(sqlODBC::GetKeysQuery(wxString()),
              "Select sysobjects.name tableName,sysindexes.indid indexId,sysindexes.keycnt indexKeycnt "
              "From sysobjects, sysindexes Where sysobjects.id = sysindexes.id And sysobjects.type = 'U' "
              "And sysobjects.name not like 'sys%' And sysindexes. indid > 0 And sysindexes.status & 2048 = 2048 "
              "Order By sysobjects.id");
    EXPECT_EQ(sqlODBC::GetKeysQuery("Epreuve"),
              "Select sysobjects.name tableName,sysindexes.indid indexId,sysindexes.keycnt indexKeycnt "
              "From sysobjects, sysindexes Where sysobjects.id = sysindexes.id And sysobjects.name = 'Epreuve' "
              "And sysobjects.type = 'U' And sysobjects.name not like 'sys%' And sysindexes. indid > 0 "
              "And sysindexes.status & 2048 = 2048 Order By sysobjects.id");
    // The arguments are table, index id and position of the column within the key. The positions
    // used with it start at 1, as index_col expects.
    EXPECT_EQ(sqlODBC::GetKeyColumnQuery("Resultat", 1, 2), "Select index_col('Resultat',1,2)");
    EXPECT_EQ(sqlODBC::GetKeyColumnQuery("O'Neil", 3, 1), "Select index_col('O''Neil',3,1)");
}

// ---------------------------------------------------------------- schema from rows

struct ColumnRow
{
    // One row of the answer to the columns query. The members stand in the order of its selected
    // columns, which ColumnRows relies on when it fills a record by position.
    const char* table;
    const char* column;
    const char* type;
    int size;
    // Decides the style of the field read. In these tests 0x08 gives style 65, and 0x80 on a key
    // column gives 1 | 2 | 16.
    int status;
};

// Builds the result a server would have returned for the columns query, on the engine's own record
// layout, so BuildBase can be run without a connection.
std::unique_ptr<sqlTable> ColumnRows(const std::vector<ColumnRow>& rows)
{
    auto table = std::make_unique<sqlTable>(*sqlODBC::NewColumnsRecord());
    // One record serves for all the rows. Each pass must set all five fields, otherwise a value of
    // the row before could remain in the next one.
    sqlRecord* record = table->GetRecord();
    for (const ColumnRow& r : rows)
    {
        record->Set(0, r.table);
        record->Set(1, r.column);
        record->Set(2, r.type);
        record->SetLong(3, r.size);
        record->SetLong(4, r.status);
        table->AddRow(record);
    }
    return table;
}

struct KeyRow
{
    // One row of the answer to the keys query, again in the order of its selected columns.
    const char* table;
    int indexId;
    // The raw count from the catalog. For a nonclustered index it is one more than the columns of
    // the key, see StylesAndPrimaryKeys.
    int keyCount;
};

// Counterpart of ColumnRows for the keys query. An empty list gives a table without rows, which
// stands for a base without primary keys.
std::unique_ptr<sqlTable> KeyRows(const std::vector<KeyRow>& rows)
{
    auto table = std::make_unique<sqlTable>(*sqlODBC::NewKeysRecord());
    sqlRecord* record = table->GetRecord();
    for (const KeyRow& r : rows)
    {
        record->Set(0, r.table);
        record->SetLong(1, r.indexId);
        record->SetLong(2, r.keyCount);
        table->AddRow(record);
    }
    return table;
}

// index_col over a map of (table, index, position) to column name.
using KeyColumns = std::map<std::tuple<std::string, int, int>, std::string>;

// Replaces the round trip to the server for each key column. The map is captured by reference and
// must outlive the reader; in `Reader({})` the temporary map lives until the end of the full
// expression, which covers the BuildBase call it is passed to.
sqlODBC::KeyColumnReader Reader(const KeyColumns& keys, std::vector<wxString>* asked = nullptr)
{
    return [&keys, asked](const wxString& table, int indexId, int position) {
        // Notes the query text the engine would have to send, so a test can check which positions
        // are asked for and in what order.
        if (asked)
            asked->push_back(sqlODBC::GetKeyColumnQuery(table, indexId, position));
        const auto it = keys.find({table.ToStdString(), indexId, position});
        // A position not in the map reads as an empty name instead of failing.
        return it == keys.end() ? wxString() : wxString(it->second);
    };
}

// Gives each test an engine that is never connected: building the schema, writing CREATE TABLE and
// choosing C types work on memory alone.
class sqlODBCSchemaTest : public ::testing::Test
{
protected:
    void SetUp() override { engine.SetMessage(&sink); }

    // Declared before the engine so that it is destroyed after it; the engine is given a pointer
    // to it in SetUp.
    MessageLines sink;
    sqlODBC engine{"Base SQL-Server", sqlEngineODBC};
};

// Covers the mapping from catalog type to field type. An int column is told apart by its name:
// Tps_chrono, Heure_depart and Diff_temps become times, Clt a ranking, while Dossard and the
// lower-case tps stay plain integers.
TEST_F(sqlODBCSchemaTest, TypesFromCatalogRows)
{
    const auto columns = ColumnRows({
        {"Resultat", "Tps_chrono", "int", 4, 0x08},
        {"Resultat", "Heure_depart", "int", 4, 0x08},
        {"Resultat", "Clt", "int", 4, 0x08},
        {"Resultat", "Dossard", "int", 4, 0x08},
        {"Resultat", "tps", "int", 4, 0x08},
        {"Resultat", "Diff_temps", "int", 4, 0x08},
        {"Resultat", "Nom", "nvarchar", 80, 0x08},
        {"Resultat", "Code", "char", 6, 0},
        {"Resultat", "Remarque", "varchar", -1, 0x08},
        {"Resultat", "Ville", "varchar", 40, 0x08},
        {"Resultat", "Pays", "nchar", 6, 0x08},
        {"Resultat", "Texte", "ntext", 16, 0x08},
        {"Resultat", "Photo", "image", 16, 0x08},
        {"Resultat", "Actif", "bit", 1, 0x08},
        {"Resultat", "Rang", "smallint", 2, 0x08},
        {"Resultat", "Manche", "tinyint", 1, 0x08},
        {"Resultat", "Points", "decimal", 9, 0x08},
        {"Resultat", "Bonus", "numeric", 9, 0x08},
        {"Resultat", "Coef", "float", 8, 0x08},
        {"Resultat", "Licence", "bigint", 8, 0x08},
        {"Resultat", "Saisie", "datetime2", 8, 0x08},
        {"Resultat", "Modif", "datetime", 8, 0x08},
        {"Resultat", "Depart", "smalldatetime", 4, 0x08},
        {"Resultat", "Jour", "date", 3, 0x08},
    });
    sqlBase base;
    engine.BuildBase(&base, *columns, *KeyRows({}), Reader({}), wxString(), true);
    sqlTable* t = base.GetTable("Resultat");
    // Asserted rather than expected because the rest of the test dereferences the pointer.
    ASSERT_NE(t, nullptr);

    // Listed in the order of the rows, without Photo and Actif: 24 rows give 22 columns, and the
    // positions after a dropped column close up.
    const std::vector<std::pair<const char*, int>> expected = {
        {"Tps_chrono", sqlTypeChrono}, {"Heure_depart", sqlTypeChrono}, {"Clt", sqlTypeRanking},
        {"Dossard", sqlTypeLong},      {"tps", sqlTypeLong},            {"Diff_temps", sqlTypeChrono},
        {"Nom", sqlTypeChar},          {"Code", sqlTypeChar},           {"Remarque", sqlTypeVarchar},
        {"Ville", sqlTypeVarchar},     {"Pays", sqlTypeChar},           {"Texte", sqlTypeText},
        {"Rang", sqlTypeShort},        {"Manche", sqlTypeShort},        {"Points", sqlTypeDouble},
        {"Bonus", sqlTypeDouble},      {"Coef", sqlTypeDouble},         {"Licence", sqlTypeText},
        {"Saisie", sqlTypeDatetime},   {"Modif", sqlTypeDatetime},      {"Depart", sqlTypeDatetime},
        {"Jour", sqlTypeDate},
    };
    // Must hold before the loop, which uses the positions of `expected` as column numbers.
    ASSERT_EQ(t->GetNbColumns(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(t->GetColumnName(static_cast<int>(i)), expected[i].first);
        EXPECT_EQ(t->GetColumn(static_cast<int>(i))->GetType(), expected[i].second) << expected[i].first;
    }
    // The type code does not always tell the class of the value: Depart reports sqlTypeDatetime
    // but holds a sqlSmallDatetime, and Licence, a bigint, reports sqlTypeText but holds a
    // sqlCharNumber. Hence the casts.
    EXPECT_NE(dynamic_cast<sqlChrono*>(t->GetColumnByName("Tps_chrono")->GetDataPtr()), nullptr);
    EXPECT_NE(dynamic_cast<sqlRanking*>(t->GetColumnByName("Clt")->GetDataPtr()), nullptr);
    EXPECT_NE(dynamic_cast<sqlSmallDatetime*>(t->GetColumnByName("Depart")->GetDataPtr()), nullptr);
    EXPECT_NE(dynamic_cast<sqlCharNumber*>(t->GetColumnByName("Licence")->GetDataPtr()), nullptr);

    // The cast is unchecked, so use this only for columns whose value derives from sqlChar.
    const auto maxLength = [&](const char* name) {
        return static_cast<const sqlChar*>(t->GetColumnByName(name)->GetDataPtr())->GetMaxLength();
    };
    EXPECT_EQ(maxLength("Nom"), 80);
    EXPECT_EQ(maxLength("Code"), 6);
    // The catalog gives -1 here, and the field gets 8000 as its maximum. For the ntext column
    // below, the catalog size of 16 is not used and the maximum is -1.
    EXPECT_EQ(maxLength("Remarque"), 8000);
    EXPECT_EQ(maxLength("Ville"), 40);
    EXPECT_EQ(maxLength("Texte"), -1);

    // bit is left out with a message naming it; image silently.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::GetBase : Table Resultat Column Actif Type bit unknown");
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    // A dropped column leaves no field behind, so a lookup by its name gives null.
    EXPECT_EQ(t->GetColumnByName("Photo"), nullptr);
}

// Follows a key from the catalog rows through the reader into the field styles and the key list of
// each table.
TEST_F(sqlODBCSchemaTest, StylesAndPrimaryKeys)
{
    const auto columns = ColumnRows({
        {"Coureur", "Code", "int", 4, 0x80},
        {"Coureur", "Nom", "varchar", 30, 0x08},
        {"Resultat", "Code_evenement", "int", 4, 0},
        {"Resultat", "Code_coureur", "int", 4, 0},
        {"Resultat", "Tps", "int", 4, 0x08},
        {"Passage", "Code_evenement", "int", 4, 0},
        {"Passage", "Dossard", "int", 4, 0},
        {"Passage", "Heure", "int", 4, 0x08},
    });
    // Coureur: clustered key on Code. Resultat: clustered key of two
    // columns. Passage: nonclustered key of two columns (one more key
    // counted for the row locator).
    const auto keys = KeyRows({{"Coureur", 1, 1}, {"Resultat", 1, 2}, {"Passage", 2, 3}});
    // Position 3 of Passage is filled in on purpose: if the engine asked for it, Heure would join
    // the primary key and the checks below would fail.
    const KeyColumns names = {
        {{"Coureur", 1, 1}, "Code"},
        {{"Resultat", 1, 1}, "Code_evenement"},
        {{"Resultat", 1, 2}, "Code_coureur"},
        {{"Passage", 2, 1}, "Code_evenement"},
        {{"Passage", 2, 2}, "Dossard"},
        {{"Passage", 2, 3}, "Heure"},
    };
    std::vector<wxString> asked;
    sqlBase base;
    engine.BuildBase(&base, *columns, *keys, Reader(names, &asked), wxString(), true);

    sqlTable* coureur = base.GetTable("Coureur");
    ASSERT_NE(coureur, nullptr);
    // The 16 comes from the key: Nom and Tps, which are in no key, read as 65 without that bit.
    EXPECT_EQ(coureur->GetColumnByName("Code")->GetStyle(), 1 | 2 | 16);
    EXPECT_EQ(coureur->GetColumnByName("Nom")->GetStyle(), 65);
    EXPECT_EQ(coureur->GetPrimaryColumns(","), "Code");

    sqlTable* resultat = base.GetTable("Resultat");
    ASSERT_NE(resultat, nullptr);
    EXPECT_EQ(resultat->GetPrimaryColumns(","), "Code_evenement,Code_coureur");
    EXPECT_EQ(resultat->GetColumnByName("Tps")->GetStyle(), 65);

    sqlTable* passage = base.GetTable("Passage");
    ASSERT_NE(passage, nullptr);
    // Index id 2 with a key count of 3 gives 3 - 1 = 2 key columns, whereas index id 1 on Resultat
    // uses its count of 2 as it is.
    EXPECT_EQ(passage->GetPrimaryColumns(","), "Code_evenement,Dossard");
    EXPECT_EQ(passage->GetColumnByName("Heure")->GetStyle() & 16, 0);

    // One query for each key column, in key order: 1 for Coureur, 2 for Resultat and 2 for
    // Passage. Position 3 of Passage is not among them.
    const std::vector<wxString> expectedAsked = {
        "Select index_col('Coureur',1,1)",  "Select index_col('Resultat',1,1)", "Select index_col('Resultat',1,2)",
        "Select index_col('Passage',2,1)", "Select index_col('Passage',2,2)",
    };
    EXPECT_EQ(asked, expectedAsked);
    EXPECT_TRUE(sink.lines.empty());
}

// Reads a single table again into a base that already holds others: Coureur must be replaced as a
// whole, and Autre must not be touched.
TEST_F(sqlODBCSchemaTest, FilteredReadReplacesOneTable)
{
    sqlBase base;
    auto* other = new sqlTable("Autre");
    other->AddColumnLong("Id");
    // Autre carries the primary style but no key list, since SetPrimaryFromStyle is not called. If
    // BuildBase recomputed the keys of every table, the list would be filled and the check on it
    // would fail.
    other->GetColumn(0)->ModifyStyle(sqlField::kStylePrimary, 0);
    base.AddTable(other);
    // The earlier Coureur has a column that the new rows lack. Merging instead of replacing would
    // leave three columns where two are expected.
    auto* old = new sqlTable("Coureur");
    old->AddColumnLong("Ancien");
    base.AddTable(old);

    const auto columns = ColumnRows({{"Coureur", "Code", "int", 4, 0x80}, {"Coureur", "Nom", "char", 1, 0x08}});
    const KeyColumns names = {{{"Coureur", 1, 1}, "Code"}};
    // The text "label" ends up as the origin of the table read.
    engine.BuildBase(&base, *columns, *KeyRows({{"Coureur", 1, 1}}), Reader(names), "label", false);

    sqlTable* coureur = base.GetTable("Coureur");
    ASSERT_NE(coureur, nullptr);
    EXPECT_EQ(coureur->GetNbColumns(), 2);
    EXPECT_EQ(coureur->GetOrigin(), "label");
    // The table read gets its key list; the others are left as they were.
    EXPECT_EQ(coureur->GetPrimaryColumns(","), "Code");
    EXPECT_TRUE(base.GetTable("Autre")->GetPrimary().empty());
    // A maximum below 2 becomes 1.
    EXPECT_EQ(static_cast<const sqlChar*>(coureur->GetColumnByName("Nom")->GetDataPtr())->GetMaxLength(), 1);
}

// A key row whose table had no column rows raises one assertion and is then passed over, without
// creating an empty table for it.
TEST_F(sqlODBCSchemaTest, KeyOfATableNotReadIsSkipped)
{
    // Has to exist before BuildBase runs, so that it is there to count the assertion.
    AssertCounter asserts;
    sqlBase base;
    engine.BuildBase(&base, *ColumnRows({}), *KeyRows({{"Absente", 1, 1}}), Reader({}), wxString(), true);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(base.GetNbTables(), 0);
}

// ---------------------------------------------------------------- CREATE TABLE

TEST_F(sqlODBCSchemaTest, CreateTableSixLines)
{
    sqlTable t("T");
    auto* code = new sqlField(new sqlLong(), "Code");
    // In the text below, 1 | 2 | 16 yields "not null" and IDENTITY(1,1). The style 1 | 16 in the
    // next test yields "not null" alone, so the identity depends on the 2.
    code->SetStyle(1 | 2 | 16);
    t.AddColumn(code);
    t.AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 30, wxString()), "Nom"));
    // Derives the key list from the styles, so it must come after the columns are added and
    // styled. The PRIMARY KEY clause is written from that key.
    t.SetPrimaryFromStyle();
    wxString out;
    engine.CreateTable(out, &t, true, true, wxString());
    // The fields of a column line are separated by tabs, and the tabs stay when a field is empty.
    // A comma ends each column but the last; the key clause brings its own leading comma, so
    // leaving it out needs no other change to the text.
    EXPECT_EQ(out, "Create Table T\n"
                   "(\n"
                   "\"Code\"\tint\tnot null\tIDENTITY(1,1) ,\n"
                   "\"Nom\"\tvarchar(30)\t\t\n"
                   ", PRIMARY KEY (Code)\n"
                   ")");

    // Without the key clause.
    engine.CreateTable(out, &t, false, false, wxString());
    // `out` still held the first statement: the call replaces its content and does not append to
    // it.
    EXPECT_EQ(out, "Create Table T\n(\n\"Code\"\tint\tnot null\tIDENTITY(1,1) ,\n\"Nom\"\tvarchar(30)\t\t\n)");
}

// Pairs each value class with its SQL Server type, then checks the default and the order of the
// key clauses, foreign before primary.
TEST_F(sqlODBCSchemaTest, CreateTableTypesDefaultsAndForeignKeys)
{
    // Declared before the table that refers to it, so it is destroyed after it.
    sqlTable coureur("Coureur");
    coureur.AddColumnLong("Code");
    coureur.SetPrimaryFromStyle();

    sqlTable t("Resultat");
    // Adds one styled column. The style has to be set before SetPrimaryFromStyle is called on the
    // table.
    const auto add = [&](sqlData* value, const char* name, int style) {
        auto* field = new sqlField(value, name);
        field->SetStyle(style);
        return t.AddColumn(field);
    };
    add(new sqlLong(), "Code_coureur", 1 | 16);
    add(new sqlChar(sqlTypeChar, 3, wxString()), "Pays", 65);
    // A sqlChar without a given length has no maximum to write, so it becomes varchar(MAX).
    add(new sqlChar(), "Remarque", 65);
    add(new sqlShort(), "Manche", 65);
    add(new sqlChrono(), "Tps", 65);
    add(new sqlRanking(), "Clt", 65);
    add(new sqlDouble(), "Points", 65);
    // Dates map one step wider than the class names suggest: sqlDate is written as smalldatetime
    // and sqlSmallDatetime as datetime.
    add(new sqlDate(), "Jour", 65);
    add(new sqlSmallDatetime(), "Depart", 65);
    // The style 1 | 4 | 8 produces both "not null" and DEFAULT CURRENT_TIMESTAMP.
    add(new sqlDatetime(), "Saisie", 1 | 4 | 8);
    // SQL Server accepts at most 8000 in varchar(n), so a length of 9000 has to be written as
    // varchar(MAX).
    add(new sqlChar(sqlTypeVarchar, 9000, wxString()), "Long", 65);
    t.SetPrimaryFromStyle();
    // Ties Code_coureur to Code of Coureur, which gives the REFERENCES clause in the text below.
    t.AddForeignKeyColumn(0, &coureur, 0);

    wxString out;
    engine.CreateTable(out, &t, true, true, wxString());
    EXPECT_EQ(out, "Create Table Resultat\n(\n"
                   "\"Code_coureur\"\tint\tnot null\t,\n"
                   "\"Pays\"\tchar(3)\t\t,\n"
                   "\"Remarque\"\tvarchar(MAX)\t\t,\n"
                   "\"Manche\"\tint\t\t,\n"
                   "\"Tps\"\tint\t\t,\n"
                   "\"Clt\"\tint\t\t,\n"
                   "\"Points\"\tfloat\t\t,\n"
                   "\"Jour\"\tsmalldatetime\t\t,\n"
                   "\"Depart\"\tdatetime\t\t,\n"
                   "\"Saisie\"\tdatetime\tnot null\tDEFAULT CURRENT_TIMESTAMP ,\n"
                   "\"Long\"\tvarchar(MAX)\t\t\n"
                   ", FOREIGN KEY (Code_coureur) REFERENCES Coureur (Code) "
                   ", PRIMARY KEY (Code_coureur)\n"
                   ")");
}

TEST_F(sqlODBCSchemaTest, CreateTableEdgeCases)
{
    sqlTable empty("Vide");
    wxString out;
    engine.CreateTable(out, &empty, true, true, wxString());
    // With no columns and no keys, neither a comma nor a key clause is written, even though both
    // flags are set.
    EXPECT_EQ(out, "Create Table Vide\n(\n)");

    AssertCounter asserts;
    sqlTable t("Inv");
    // A sqlChronoInv has no column type of its own here: the engine asserts once and still
    // finishes the statement, with varchar(MAX) as the fallback.
    t.AddColumn(new sqlField(new sqlChronoInv(), "Ecart"));
    engine.CreateTable(out, &t, false, false, wxString());
    EXPECT_EQ(out, "Create Table Inv\n(\n\"Ecart\"\tvarchar(MAX)\t\t\n)");
    EXPECT_EQ(asserts.Count(), 1);
}

// ---------------------------------------------------------------- C types

TEST_F(sqlODBCSchemaTest, CTypesOfValues)
{
    // The C type tells the ODBC driver the memory layout of a bound value. The time and ranking
    // types share SQL_C_SLONG with plain integers, and both datetime codes share the timestamp
    // structure.
    const std::vector<std::pair<int, int>> cases = {
        {sqlTypeChar, SQL_C_CHAR},
        {sqlTypeVarchar, SQL_C_CHAR},
        {sqlTypeText, SQL_C_CHAR},
        {sqlTypeShort, SQL_C_SSHORT},
        {sqlTypeLong, SQL_C_SLONG},
        {sqlTypeChrono, SQL_C_SLONG},
        {sqlTypeChronoInv, SQL_C_SLONG},
        {sqlTypeRanking, SQL_C_SLONG},
        {sqlTypeDouble, SQL_C_DOUBLE},
        {sqlTypeDate, SQL_C_TYPE_DATE},
        {sqlTypeSmallDatetime, SQL_C_TYPE_TIMESTAMP},
        {sqlTypeDatetime, SQL_C_TYPE_TIMESTAMP},
        {sqlTypeBinary, SQL_C_BINARY},
    };
    for (const auto& [code, cType] : cases)
        EXPECT_EQ(engine.GetType(code), cType) << code;
    // Checked before the unknown code is tried, so the single message counted below can only come
    // from that one.
    EXPECT_TRUE(sink.lines.empty());

    // An unknown code is reported but still answered, with SQL_C_BINARY.
    EXPECT_EQ(engine.GetType(sqlTypeAny), SQL_C_BINARY);
    ASSERT_EQ(sink.lines.size(), 1u);
    // The spelling is that of the engine's message and must match it letter for letter.
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::GetType : unknwon type 14");
}

TEST(sqlODBCDialectTest, WideTexts)
{
    const wxString text = L"Zoé € \U0001F3BF";
    const std::vector<uint16_t> wide = sqlODBC::ToWide(text);
    // UTF-16 units with a closing zero. U+1F3BF lies above 0xFFFF and takes two units: 0x1F3BF -
    // 0x10000 = 0xF3BF, whose upper ten bits 0x3C give 0xD83C and lower ten bits 0x3BF give
    // 0xDFBF.
    const std::vector<uint16_t> expected = {'Z', 'o', 0xE9, ' ', 0x20AC, ' ', 0xD83C, 0xDFBF, 0};
    EXPECT_EQ(wide, expected);
    // The length passed excludes the closing zero: nine units are stored and eight are read back.
    EXPECT_EQ(sqlODBC::FromWide(wide.data(), wide.size() - 1), text);
    // A lone surrogate reads as the replacement character.
    const uint16_t lone[] = {'a', 0xD800, 'b'};
    EXPECT_EQ(sqlODBC::FromWide(lone, 3), wxString(L"a\uFFFDb"));
    // Even an empty text yields its terminator, so the buffer can be passed on as a
    // zero-terminated string.
    EXPECT_EQ(sqlODBC::ToWide(wxString()), std::vector<uint16_t>{0});
}

// ---------------------------------------------------------------- transactions

// Stands in for the server's side of the statements: counts transaction
// levels as SQL Server does (Begin Transaction adds one, Commit Transaction
// takes one off and fails without a level, Rollback ends them all) and
// answers @@trancount.
class TransactSQLStandIn : public sqlODBC
{
public:
    TransactSQLStandIn() : sqlODBC("Base SQL-Server", sqlEngineODBC) {}

    // The engine's transaction methods send their statements through this override, so they run
    // unchanged without a connection.
    bool Query(const wxString& sql) override
    {
        // Recorded before the outcome is decided, so refused statements appear in the list too.
        sent.push_back(sql);
        if (failNext)
        {
            // Works for one statement only and leaves the level count alone, as a refused
            // statement would on the server.
            failNext = false;
            return false;
        }
        if (sql == "Begin Transaction")
            ++trancount;
        else if (sql == "Commit Transaction")
        {
            if (trancount == 0)
                return false;
            --trancount;
        }
        else if (sql == "Rollback")
        {
            if (trancount == 0)
                return false;
            trancount = 0;
        }
        // Statements that do not touch the levels, such as the Update of Lock or Truncate Table,
        // simply succeed.
        return true;
    }
    bool Select(const wxString& sql, sqlRecord* record) override
    {
        sent.push_back(sql);
        if (sql == "Select @@Identity")
            return record->SetLong(0, 17);
        // The trailing blanks are there to show that GetVersion trims them.
        if (sql == "Select @@VERSION")
            return record->Set(0, "Microsoft SQL Server 2019   ");
        // With `readable` off the level query fails, which is how the tests play a server that
        // cannot tell its count.
        if (sql != "Select @@trancount" || !readable)
            return false;
        record->SetLong(0, trancount);
        return true;
    }

    int trancount = 0;
    bool failNext = false;
    bool readable = true;
    std::vector<wxString> sent;
};

// GetTransactionDepth() gives the engine's own count, and with true it asks the server. Both must
// move together through nested levels.
TEST(sqlODBCTransactionTest, NestedLevelsFollowTheServer)
{
    TransactSQLStandIn e;
    EXPECT_TRUE(e.Begin());
    EXPECT_TRUE(e.Begin());
    EXPECT_EQ(e.GetTransactionDepth(), 2);
    EXPECT_EQ(e.GetTransactionDepth(true), 2);
    EXPECT_TRUE(e.Commit());
    EXPECT_EQ(e.GetTransactionDepth(), 1);
    EXPECT_EQ(e.trancount, 1);
    EXPECT_TRUE(e.Commit());
    EXPECT_EQ(e.GetTransactionDepth(), 0);
    EXPECT_EQ(e.trancount, 0);

    // A Begin the server refuses is not counted.
    e.failNext = true;
    EXPECT_FALSE(e.Begin());
    EXPECT_EQ(e.GetTransactionDepth(), 0);

    // Nothing open: a commit or a rollback sends nothing and says so.
    e.sent.clear();
    EXPECT_FALSE(e.Commit());
    EXPECT_FALSE(e.Rollback());
    // One query for each of the two calls: the server is asked for its level first, and on 0
    // neither Commit Transaction nor Rollback is sent.
    EXPECT_EQ(e.sent, (std::vector<wxString>{"Select @@trancount", "Select @@trancount"}));
}

TEST(sqlODBCTransactionTest, CommitAllAndRollback)
{
    TransactSQLStandIn e;
    e.Begin();
    e.Begin();
    e.Begin();
    e.sent.clear();
    EXPECT_TRUE(e.Commit(true));
    // The level is read once, then one Commit Transaction follows for each of the three levels,
    // since the server takes off only one per commit.
    EXPECT_EQ(e.sent, (std::vector<wxString>{"Select @@trancount", "Commit Transaction", "Commit Transaction",
                                             "Commit Transaction"}));
    EXPECT_EQ(e.GetTransactionDepth(), 0);
    EXPECT_FALSE(e.Commit(true));

    e.Begin();
    e.Begin();
    // A single rollback ends both levels, so the engine's count must drop to 0 at once and not by
    // one.
    EXPECT_TRUE(e.Rollback());
    EXPECT_EQ(e.GetTransactionDepth(), 0);
    EXPECT_EQ(e.trancount, 0);

    // A level opened by a plain statement is found on the server.
    e.Query("Begin Transaction");
    // The statement went past Begin, so the engine counts 0 while the server has 1. The commit
    // below succeeds because it goes by the server's answer.
    EXPECT_EQ(e.GetTransactionDepth(), 0);
    EXPECT_TRUE(e.Commit());
    EXPECT_EQ(e.trancount, 0);

    // A server that cannot tell: the engine's own count is used.
    e.Begin();
    e.readable = false;
    // The -1 means unknown and must not overwrite the engine's own count, which is still 1 on the
    // next line and tells Commit how many levels to close.
    EXPECT_EQ(e.GetTransactionDepth(true), -1);
    EXPECT_EQ(e.GetTransactionDepth(), 1);
    EXPECT_TRUE(e.Commit(true));
    EXPECT_EQ(e.trancount, 0);
}

// Lock opens a transaction and sets a column to itself: the values stay the same, but the server
// holds the locks on the updated rows until the transaction ends.
TEST(sqlODBCTransactionTest, LockAndUnlock)
{
    TransactSQLStandIn e;
    EXPECT_EQ(e.Lock("Epreuve", "Code", "Code=3"), 1);
    EXPECT_EQ(e.GetTransactionDepth(), 1);
    // Without a condition the Where is left out, so the update covers the whole table. This second
    // Lock nests a second level.
    EXPECT_EQ(e.Lock("Epreuve", "Code", wxString()), 1);
    EXPECT_EQ(e.sent, (std::vector<wxString>{"Begin Transaction", "Update Epreuve Set Code=Code Where Code=3",
                                             "Begin Transaction", "Update Epreuve Set Code=Code"}));
    e.sent.clear();
    e.Unlock();
    // Unlock closes every open level: two locks, hence two commits after one reading of the level.
    EXPECT_EQ(e.sent, (std::vector<wxString>{"Select @@trancount", "Commit Transaction", "Commit Transaction"}));
    EXPECT_EQ(e.trancount, 0);
    EXPECT_EQ(e.GetTransactionDepth(), 0);
}
TEST(sqlODBCTransactionTest, ServerStatements)
{
    TransactSQLStandIn e;
    // The table name is passed to DBCC as a string literal, so its quote is doubled like those in
    // the catalog queries.
    EXPECT_TRUE(e.SetAutoIncrement("O'Brien", 5));
    EXPECT_TRUE(e.Truncate("Passage"));
    EXPECT_EQ(e.LastInsertId(), 17);
    EXPECT_EQ(e.GetVersion(), "Microsoft SQL Server 2019");
    EXPECT_EQ(e.sent, (std::vector<wxString>{"DBCC CHECKIDENT('O''Brien', RESEED, 5)", "Truncate Table Passage",
                                             "Select @@Identity", "Select @@VERSION"}));
    // The decision goes by the product name alone and needs no connection.
    EXPECT_TRUE(sqlODBC::IsTransactSQLServer("Microsoft SQL Server"));
    EXPECT_TRUE(sqlODBC::IsTransactSQLServer("SQL Server"));
    EXPECT_FALSE(sqlODBC::IsTransactSQLServer("MariaDB"));
    EXPECT_FALSE(sqlODBC::IsTransactSQLServer("MySQL"));
}

// Uses the real engine, never connected: each call must come back with its own failure value, be
// it false, 0, -1 or an empty text, rather than use a missing handle.
TEST(sqlODBCTransactionTest, ClosedEngine)
{
    MessageLines sink;
    sqlODBC e("Base SQL-Server", sqlEngineODBC);
    e.SetMessage(&sink);
    EXPECT_EQ(e.GetTransactionDepth(true), -1);
    // Counted right after the first call, before the later ones can add messages of their own.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, "sqlODBC::AllocStmt : SQLAllocHandle");
    EXPECT_FALSE(e.Query("select 1"));
    EXPECT_EQ(e.LastInsertId(), 0);
    EXPECT_EQ(e.GetVersion(), wxString());
    sqlRecord record;
    EXPECT_EQ(e.OpenCursor("select 1", &record), -1);
    EXPECT_FALSE(e.Close());
    // The failed OpenCursor must not remain counted as an open cursor.
    EXPECT_EQ(e.GetNbCursors(), 0);
}
} // namespace
