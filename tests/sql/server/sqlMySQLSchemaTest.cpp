// Schemas of a MySQL/MariaDB database read into a database in memory, with
// time and rank columns typed by name, and CREATE TABLE texts run on the
// server and read back.
#include <memory>

#include "sqlBase.h"
#include "sqlMySQLTestSupport.h"
#include "sqlTable.h"

namespace
{
// One expected column with its type under each engine, so that a single list can check the same
// table read by sqlMySQL and by sqlMySQLChrono. A list may differ between the two: vb below is
// text for the plain engine and -1 for the other.
struct Column
{
    const char* name;
    int type;      // -1: left out
    int chronoType; // the same for sqlMySQLChrono
};

// Looks up each listed column by name and compares its type with the one expected from the engine
// chosen by chrono. A column of the table that is not listed goes unnoticed. A failed ASSERT
// leaves only this function: the calling test runs on.
void CheckColumns(sqlBase& base, const wxString& tableName, const std::vector<Column>& columns, bool chrono)
{
    const sqlTable* table = base.GetTable(tableName);
    ASSERT_NE(table, nullptr) << tableName;
    for (const Column& c : columns)
    {
        const int expected = chrono ? c.chronoType : c.type;
        const int index = table->GetIndexColumn(c.name);
        if (expected < 0)
            EXPECT_EQ(index, -1) << c.name;
        else
        {
            // Stops before GetColumnType is given an index of -1; the columns after this one are
            // then not checked.
            ASSERT_GE(index, 0) << c.name;
            EXPECT_EQ(table->GetColumnType(index), expected) << c.name << (chrono ? " chrono" : " plain");
        }
    }
}
} // namespace

// Reads one table twice, through an engine that types integer columns by name and through the
// plain one, to show that the names matter to the first alone.
TEST(sqlMySQLSchema, IntegerColumnsTypedByName)
{
    RT_REQUIRE_MYSQL();
    // Declared before the database, which is given its address, so that it is destroyed after it.
    LineSink sink;
    ScratchDatabase<sqlMySQLChrono> db("chrononames", &sink);
    ASSERT_TRUE(db.engine);
    ASSERT_TRUE(db.engine->Query("Create Table Resultats (Tps_chrono int(11), Heure_depart int(11), Diff_best int, "
                                 "Duree_course int, chrono_x int, Clt_manche int(11), tps_total int(11), "
                                 "Chrono int(11), Tps_x bigint(20), Clt_s smallint, Dossard int)"));
    // The near misses matter as much as the matches: tps_total and Chrono stay long although
    // Tps_chrono and chrono_x become chronos, and a fitting name is not enough on another integer
    // width, as the bigint Tps_x and the smallint Clt_s show.
    const std::vector<Column> columns = {
        {"Tps_chrono", sqlTypeLong, sqlTypeChrono},   {"Heure_depart", sqlTypeLong, sqlTypeChrono},
        {"Diff_best", sqlTypeLong, sqlTypeChrono},    {"Duree_course", sqlTypeLong, sqlTypeChrono},
        {"chrono_x", sqlTypeLong, sqlTypeChrono},     {"Clt_manche", sqlTypeLong, sqlTypeRanking},
        {"tps_total", sqlTypeLong, sqlTypeLong},      {"Chrono", sqlTypeLong, sqlTypeLong},
        {"Tps_x", sqlTypeLong, sqlTypeLong},          {"Clt_s", sqlTypeShort, sqlTypeShort},
        {"Dossard", sqlTypeLong, sqlTypeLong},
    };
    sqlBase chrono;
    // GetBase fills the base it is given and returns that same pointer; its second argument comes
    // back below as the origin of the table.
    EXPECT_EQ(db.engine->GetBase(&chrono, "origine", wxString()), &chrono);
    CheckColumns(chrono, "Resultats", columns, true);
    EXPECT_EQ(chrono.GetTable("Resultats")->GetOrigin(), "origine");

    // A second connection to the same scratch database, so the table created above is read again
    // without being rebuilt.
    std::unique_ptr<sqlMySQL> plainEngine = db.Connect<sqlMySQL>(&sink);
    ASSERT_TRUE(plainEngine);
    sqlBase plain;
    plainEngine->GetBase(&plain, wxString(), wxString());
    CheckColumns(plain, "Resultats", columns, false);
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}

TEST(sqlMySQLSchema, ServerTypes)
{
    RT_REQUIRE_MYSQL();
    LineSink sink;
    ScratchDatabase<sqlMySQL> db("servertypes", &sink);
    ASSERT_TRUE(db.engine);
    ASSERT_TRUE(db.engine->Query(
        "Create Table T (c0 char(0), c5 char(5), v30 varchar(30), tx text, ti tinyint, sm smallint, "
        "su smallint unsigned, me mediumint(9), bi bigint, iu int unsigned, db double, fl float, da date, "
        "dt datetime, ts timestamp null, vb varbinary(16), de decimal(5,2), tm time)"));
    // An unsigned smallint is long, not short: it reaches 65535, past the 32767 of a signed 16-bit
    // number. The decimal and the time have no type in either engine and are left out of the
    // table.
    const std::vector<Column> columns = {
        {"c0", sqlTypeChar, sqlTypeChar},     {"c5", sqlTypeChar, sqlTypeChar},
        {"v30", sqlTypeVarchar, sqlTypeVarchar}, {"tx", sqlTypeText, sqlTypeText},
        {"ti", sqlTypeShort, sqlTypeShort},   {"sm", sqlTypeShort, sqlTypeShort},
        {"su", sqlTypeLong, sqlTypeLong},     {"me", sqlTypeLong, sqlTypeLong},
        {"bi", sqlTypeLong, sqlTypeLong},     {"iu", sqlTypeLong, sqlTypeLong},
        {"db", sqlTypeDouble, sqlTypeDouble}, {"fl", sqlTypeDouble, sqlTypeDouble},
        {"da", sqlTypeDate, sqlTypeDate},     {"dt", sqlTypeDatetime, sqlTypeDatetime},
        {"ts", sqlTypeDatetime, sqlTypeDatetime}, {"vb", sqlTypeText, -1},
        {"de", -1, -1},                       {"tm", -1, -1},
    };
    sqlBase plain;
    db.engine->GetBase(&plain, wxString(), wxString());
    CheckColumns(plain, "T", columns, false);
    const sqlTable* t = plain.GetTable("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetColumnSize(t->GetIndexColumn("c0")), 2); // a maximum length of 1
    // The size is one more than the declared width: 30 + 1 = 31.
    EXPECT_EQ(t->GetColumnSize(t->GetIndexColumn("v30")), 31);
    // Tests the single bit, as other styles may be set with it. The column was declared with
    // "timestamp null" and no default, and still carries the flag.
    EXPECT_TRUE(t->GetColumnStyleByName("ts") & sqlField::kStyleCurrentTimestamp);
    EXPECT_TRUE(sink.Has("sqlMySQL::GetBase : Table T Column de Type decimal(5,2) unknown !", advMESSAGE_ERROR))
        << sink.All();
    EXPECT_TRUE(sink.Has("sqlMySQL::GetBase : Table T Column tm Type time unknown !")) << sink.All();

    // Emptied so that the message looked for below can come only from the second engine.
    sink.lines.clear();
    std::unique_ptr<sqlMySQLChrono> chronoEngine = db.Connect<sqlMySQLChrono>(&sink);
    ASSERT_TRUE(chronoEngine);
    sqlBase chrono;
    chronoEngine->GetBase(&chrono, wxString(), wxString());
    CheckColumns(chrono, "T", columns, true);
    EXPECT_TRUE(sink.Has("sqlMySQLChrono::GetBase : Table T Column vb Type varbinary(16) unknown !")) << sink.All();
}

// Checks the style bits, defaults and keys read from the server, then reads single tables by name
// and reloads one inside a filled base.
TEST(sqlMySQLSchema, StylesDefaultsAndPrimaryKeys)
{
    RT_REQUIRE_MYSQL();
    LineSink sink;
    ScratchDatabase<sqlMySQLChrono> db("styles", &sink);
    ASSERT_TRUE(db.engine);
    ASSERT_TRUE(db.engine->Query("Create Table Coureur (Id int auto_increment, Code int not null default 0, "
                                 "Nom varchar(20) default null, Club varchar(20) default 'ASO', "
                                 "Primary Key (Id))"));
    ASSERT_TRUE(db.engine->Query("Create Table Passage (Course int, Dossard int, Tps int, "
                                 "Primary Key (Course, Dossard))"));
    // This name and the next differ only where "_" would match any character in a LIKE pattern,
    // which the read of "Passage_x" below relies on.
    ASSERT_TRUE(db.engine->Query("Create Table Passage_x (A int)"));
    ASSERT_TRUE(db.engine->Query("Create Table PassageYx (A int)"));

    sqlBase base;
    db.engine->GetBase(&base, wxString(), wxString());
    const sqlTable* coureur = base.GetTable("Coureur");
    ASSERT_NE(coureur, nullptr);
    // Compares the whole mask, so it also shows that Id is not nullable: a primary key column is
    // not null even where its declaration does not say so.
    EXPECT_EQ(coureur->GetColumnStyleByName("Id"),
              sqlField::kStyleDefault | sqlField::kStyleAutoIncrement | sqlField::kStylePrimary);
    EXPECT_EQ(coureur->GetColumnStyleByName("Code"), sqlField::kStyleDefault);
    EXPECT_EQ(coureur->GetColumnStyleByName("Nom"), sqlField::kStyleDefault | sqlField::kStyleNullable);
    EXPECT_EQ(coureur->GetColumnByName("Code")->GetDefault(), "0");
    // A default of null reads as an empty text, while 'ASO' below comes back without its quotes.
    EXPECT_EQ(coureur->GetColumnByName("Nom")->GetDefault(), "");
    EXPECT_EQ(coureur->GetColumnByName("Club")->GetDefault(), "ASO");
    EXPECT_EQ(coureur->GetPrimaryColumns(","), "Id");
    EXPECT_EQ(base.GetTable("Passage")->GetPrimaryColumns(","), "Course,Dossard");
    EXPECT_EQ(base.GetTableByIndex(0)->GetName(), "Coureur");

    // With a pattern: one table exactly ("_" is no wildcard) with its key,
    // the other tables as they were.
    sqlBase one;
    // Were "_" a wildcard, PassageYx would match too and the count would be 2.
    db.engine->GetBase(&one, wxString(), "Passage_x");
    EXPECT_EQ(one.GetNbTables(), 1);
    EXPECT_NE(one.GetTable("Passage_x"), nullptr);
    sqlBase keyed;
    // "Passage" also begins the names of two other tables; the key read must be its own, with both
    // columns in order.
    db.engine->GetBase(&keyed, wxString(), "Passage");
    EXPECT_EQ(keyed.GetTable("Passage")->GetPrimaryColumns(","), "Course,Dossard");
    // Replaces the table inside the filled base: the count stays at the 4 tables created above.
    sqlTable* reloaded = db.engine->ReloadTableSchema(&base, "Passage");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(base.GetTable("Coureur")->GetPrimaryColumns(","), "Id");
    EXPECT_EQ(base.GetNbTables(), 4);
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}

// A round trip: a table built in memory is written as a CREATE TABLE text, run on the server, read
// back and compared by position.
TEST(sqlMySQLSchema, CreateTableTextsRunAndReadBack)
{
    RT_REQUIRE_MYSQL();
    LineSink sink;
    ScratchDatabase<sqlMySQLChrono> db("create", &sink);
    ASSERT_TRUE(db.engine);
    sqlMySQLChrono& e = *db.engine;
    // The order of the columns counts: the styles below are set by index (0 is Id, 8 is Modif) and
    // the expected types are listed in the same order.
    sqlTable table("Epreuve");
    table.AddColumnLong("Id");
    table.AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 30, wxString()), L"Libellé"));
    table.AddColumn(new sqlField(new sqlChar(sqlTypeChar, 3, wxString()), "Code"));
    table.AddColumnChrono("Tps_best");
    table.AddColumnRanking("Clt_final");
    table.AddColumnShort("Manche");
    table.AddColumnDouble("Points");
    table.AddColumnDate("Jour");
    table.AddColumnDatetime("Modif");
    // Built as a datetime like Modif, but expected back as a date.
    table.AddColumnDatetime("date_course");
    table.AddColumn(new sqlField(new sqlChar(), "Remarque"));
    // Runs before the two lines below, since it would overwrite the styles they set.
    for (int c = 0; c < table.GetNbColumns(); ++c)
        table.GetColumn(c)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleNullable);
    table.GetColumn(0)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleAutoIncrement | sqlField::kStylePrimary);
    table.GetColumn(8)->ModifyStyle(sqlField::kStyleCurrentTimestamp, 0);
    table.SetPrimary("Id");
    wxString text;
    // Writes the statement into text; the Query below runs it.
    e.CreateTable(text, &table, true, true, wxString());
    ASSERT_TRUE(e.Query(text)) << sink.All();
    // information_schema covers all databases the user can see, so DATABASE() keeps the search to
    // the scratch one.
    EXPECT_EQ(e.SelectString("Select ENGINE From information_schema.TABLES Where TABLE_SCHEMA = DATABASE() "
                             "And TABLE_NAME = 'Epreuve'"),
              "InnoDB");

    sqlBase base;
    e.GetBase(&base, wxString(), wxString());
    const sqlTable* back = base.GetTable("Epreuve");
    ASSERT_NE(back, nullptr);
    // Must hold before the loop, which uses the count read back to index both the built table and
    // the 11 expected types.
    ASSERT_EQ(back->GetNbColumns(), table.GetNbColumns());
    const int expected[] = {sqlTypeLong,  sqlTypeVarchar, sqlTypeChar, sqlTypeChrono,   sqlTypeRanking, sqlTypeShort,
                            sqlTypeDouble, sqlTypeDate,   sqlTypeDatetime, sqlTypeDate, sqlTypeText};
    for (int c = 0; c < back->GetNbColumns(); ++c)
    {
        EXPECT_EQ(back->GetColumnName(c), table.GetColumnName(c));
        EXPECT_EQ(back->GetColumnType(c), expected[c]) << back->GetColumnName(c);
    }
    EXPECT_EQ(back->GetColumnSize(1), table.GetColumnSize(1));
    EXPECT_EQ(back->GetPrimaryColumns(","), "Id");
    EXPECT_TRUE(back->GetColumnStyle(0) & sqlField::kStyleAutoIncrement);
    EXPECT_TRUE(back->GetColumnStyle(8) & sqlField::kStyleCurrentTimestamp);
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}
