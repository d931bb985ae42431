// Prepared statements on SQLite and on the test MariaDB: values bound as
// they stand (quotes, backslashes, accents, nulls), a statement prepared once
// and run row after row, QueryBound keeping its statements prepared, a
// failing run inside the caller's transaction undone with it, wrong value
// counts and ids refused, and the engine closing with statements open.
#include <memory>
#include <optional>

#include "sqlBase.h"
#include "sqlEngineTestSupport.h"
#include "sqlMySQLTestSupport.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testSupport.h"

using namespace sqlEngineTesting;

namespace
{
const wchar_t* const kEvil = L"O'Brien \\ back\\slash '' caf\u00e9 \u20ac";

class StatementTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (IsMySQL())
        {
            RT_REQUIRE_MYSQL();
            scratch.emplace("statements", &sink);
            ASSERT_NE(scratch->engine, nullptr) << sink.All();
            engine = scratch->engine.get();
        }
        else
        {
            sqlite = std::make_unique<RecordingSQLite>(false);
            sqlite->SetMessage(&sink);
            ASSERT_TRUE(sqlite->OpenMemory());
            engine = sqlite.get();
        }
        ASSERT_TRUE(engine->Query("Create Table T (Id int primary key, Nom varchar(60), Pts double, Num int)"));
    }

    bool IsMySQL() const { return std::string(GetParam()) == "mariadb"; }

    // The stored rows, "Id/Nom/Pts/Num" with nulls empty, by Id.
    std::vector<wxString> Rows()
    {
        std::unique_ptr<sqlTable> t(engine->SelectTable("Select Id, Nom, Pts, Num From T Order By Id"));
        std::vector<wxString> out;
        for (int r = 0; t && r < t->GetNbRows(); ++r)
            out.push_back(t->GetCell(0, r) + "/" + t->GetCell(1, r) + "/" +
                          (t->IsCellNull(2, r) ? wxString() : wxString::Format("%g", t->GetCellDouble(2, r, 0))) + "/" +
                          t->GetCell(3, r));
        return out;
    }

    // An empty table of T's columns and key, as the database's schema reads
    // them (null when it does not read them).
    std::unique_ptr<sqlTable> EmptyT()
    {
        std::unique_ptr<sqlBase> schema(engine->GetNewBase("schema", "T"));
        const sqlTable* t = schema ? schema->GetTable("T") : nullptr;
        return t ? std::make_unique<sqlTable>(*t, false, true, false, true) : nullptr;
    }

    // The server's count of statements prepared on this connection.
    int Prepared()
    {
        return engine->SelectInt("Select VARIABLE_VALUE From information_schema.SESSION_STATUS "
                                 "Where VARIABLE_NAME = 'COM_STMT_PREPARE'");
    }

    LineSink sink;
    std::optional<ScratchDatabase<sqlMySQL>> scratch;
    std::unique_ptr<RecordingSQLite> sqlite;
    sqlEngine* engine = nullptr;
};

// The values of one row as the statements take them.
struct RowValues
{
    RowValues(int id, const wxString* nom, std::optional<double> pts, std::optional<int> tps) : id(id)
    {
        if (nom)
            text.SetString(*nom, wxString());
        if (pts)
            points.SetDouble(*pts);
        if (tps)
            time.SetLong(*tps);
    }
    const sqlData* const* Data() const { return list; }

    sqlLong id;
    sqlChar text;
    sqlDouble points;
    sqlLong time;
    const sqlData* list[4] = {&id, &text, &points, &time};
};
} // namespace

TEST_P(StatementTest, OnePreparedStatementWritesEveryRowAsItsValuesStand)
{
    const wxString evil(kEvil);
    const wxString accents(L"\u00e9t\u00e9 \"x\"");
    const int before = IsMySQL() ? Prepared() : 0;
    const int insert = engine->PrepareStatement("Insert Into T (Id, Nom, Pts, Num) Values (?, ?, ?, ?)");
    ASSERT_GT(insert, 0) << sink.All();
    const RowValues rows[] = {{1, &evil, 61.5, 12}, {2, nullptr, std::nullopt, std::nullopt}, {3, &accents, 0.25, -1}};
    for (const RowValues& row : rows)
    {
        EXPECT_TRUE(engine->ExecuteStatement(insert, row.Data(), 4)) << sink.All();
        EXPECT_EQ(engine->GetAffectedRows(), 1);
    }
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/" + evil + "/61.5/12", "2///", "3/" + accents + "/0.25/-1"}));
    if (IsMySQL())
    {
        EXPECT_EQ(Prepared() - before, 1);
    }

    // An update that matches no row succeeds and touches none.
    const int update = engine->PrepareStatement("Update T Set Num = ? Where Nom = ?");
    ASSERT_GT(update, 0) << sink.All();
    sqlLong time(7);
    sqlChar name(sqlTypeText, evil);
    const sqlData* values[] = {&time, &name};
    EXPECT_TRUE(engine->ExecuteStatement(update, values, 2));
    EXPECT_EQ(engine->GetAffectedRows(), 1);
    name.SetString("nobody", wxString());
    EXPECT_TRUE(engine->ExecuteStatement(update, values, 2));
    EXPECT_EQ(engine->GetAffectedRows(), 0);
    EXPECT_EQ(Rows().front(), "1/" + evil + "/61.5/7");
    EXPECT_EQ(engine->GetNbStatements(), 2);
    EXPECT_TRUE(engine->CloseStatement(insert));
    EXPECT_TRUE(engine->CloseStatement(update));
    EXPECT_FALSE(engine->CloseStatement(update));
    EXPECT_EQ(engine->GetNbStatements(), 0);
    EXPECT_TRUE(sink.lines.empty()) << sink.All();
}

TEST_P(StatementTest, QueryBoundKeepsItsStatementsPrepared)
{
    const int before = IsMySQL() ? Prepared() : 0;
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(0), "Id"));
    for (int id = 1; id <= 5; ++id)
    {
        record.SetLong(0, id);
        ASSERT_TRUE(engine->QueryBound("Insert Into T (Id) Values (?)", record)) << sink.All();
    }
    EXPECT_EQ(engine->GetNbStatements(), 1);
    if (IsMySQL())
    {
        EXPECT_EQ(Prepared() - before, 1);
    }
    // A few texts stay prepared, the least recently used give way.
    for (int k = 0; k < 20; ++k)
    {
        record.SetLong(0, k);
        ASSERT_TRUE(engine->QueryBound(wxString::Format("Update T Set Num = %d Where Id = ?", k), record));
    }
    EXPECT_LE(engine->GetNbStatements(), 8);
    EXPECT_GE(engine->GetNbStatements(), 2);
    // The engine closes with its statements prepared, and prepares again
    // once connected anew.
    if (!IsMySQL())
    {
        EXPECT_TRUE(engine->Close()) << sink.All();
        EXPECT_EQ(engine->GetNbStatements(), 0);
        ASSERT_TRUE(sqlite->OpenMemory());
        ASSERT_TRUE(engine->Query("Create Table T (Id int primary key, Nom varchar(60), Pts double, Num int)"));
        record.SetLong(0, 9);
        EXPECT_TRUE(engine->QueryBound("Insert Into T (Id) Values (?)", record)) << sink.All();
        EXPECT_EQ(Rows(), std::vector<wxString>{"9///"});
    }
    EXPECT_TRUE(sink.lines.empty()) << sink.All();
}

TEST_P(StatementTest, AFailingRunIsReportedAndUndoneWithTheTransaction)
{
    const int insert = engine->PrepareStatement("Insert Into T (Id, Nom, Pts, Num) Values (?, ?, ?, ?)");
    ASSERT_GT(insert, 0);
    const wxString name("a");
    ASSERT_TRUE(engine->Begin());
    EXPECT_TRUE(engine->ExecuteStatement(insert, RowValues(1, &name, 1.0, 1).Data(), 4));
    // The same key again.
    EXPECT_FALSE(engine->ExecuteStatement(insert, RowValues(1, &name, 2.0, 2).Data(), 4));
    EXPECT_TRUE(sink.Has("Insert Into T (Id, Nom, Pts, Num)")) << sink.All();
    EXPECT_TRUE(engine->Rollback());
    EXPECT_TRUE(Rows().empty());
    // The statement still serves.
    EXPECT_TRUE(engine->ExecuteStatement(insert, RowValues(2, &name, 3.0, 3).Data(), 4)) << sink.All();
    EXPECT_EQ(Rows(), std::vector<wxString>{"2/a/3/3"});
}

TEST_P(StatementTest, WrongValueCountsAndTextsAreRefused)
{
    const int update = engine->PrepareStatement("Update T Set Num = ? Where Id = ?");
    ASSERT_GT(update, 0);
    sqlLong one(1);
    const sqlData* values[] = {&one};
    EXPECT_FALSE(engine->ExecuteStatement(update, values, 1));
    EXPECT_TRUE(sink.Has(L"1 valeurs pour 2 paramètres")) << sink.All();
    sink.lines.clear();
    EXPECT_EQ(engine->PrepareStatement("Update Nowhere Set X = ?"), -1);
    EXPECT_TRUE(sink.Has("Update Nowhere Set X = ?")) << sink.All();
    if (!IsMySQL())
    {
        sink.lines.clear();
        EXPECT_EQ(engine->PrepareStatement("Update T Set Num = ?; Delete From T"), -1);
        EXPECT_TRUE(sink.Has(L"une seule instruction attendue")) << sink.All();
    }
    AssertCounter asserts;
    EXPECT_FALSE(engine->ExecuteStatement(update + 100, values, 1));
    EXPECT_EQ(asserts.Count(), 1);
}

// The single-row flush keeps a statement text per table and column names:
// two tables and several column lists flushed in turn, a table of the same
// name whose columns stand in another order, a text longer than its column,
// a null decimal, and the kept statements given way to others.
TEST_P(StatementTest, BoundFlushesFollowEachTableAndColumnList)
{
    ASSERT_TRUE(engine->Query("Create Table U (Id int primary key, Num int, Nom varchar(60))"));
    // Nom holds 5 characters, as varchar(5) read from a server.
    const auto nom5 = [] { return new sqlField(new sqlChar(sqlTypeVarchar, 5, wxString()), "Nom"); };
    sqlTable t("T");
    t.AddColumnLong("Id");
    t.AddColumn(nom5());
    t.AddColumnDouble("Pts");
    t.AddColumnLong("Num");
    t.SetPrimary("Id");
    // U holds Num and Nom where T holds Nom and Pts.
    sqlTable u("U");
    u.AddColumnLong("Id");
    u.AddColumnLong("Num");
    u.AddColumnChar("Nom");
    u.SetPrimary("Id");
    for (int id = 1; id <= 2; ++id)
    {
        t.SetCellInt(0, t.AddRow(), id);
        u.SetCellInt(0, u.AddRow(), id);
    }
    const auto uRows = [this] {
        std::unique_ptr<sqlTable> read(engine->SelectTable("Select Id, Num, Nom From U Order By Id"));
        std::vector<wxString> out;
        for (int r = 0; read && r < read->GetNbRows(); ++r)
            out.push_back(read->GetCell(0, r) + "/" + read->GetCell(1, r) + "/" + read->GetCell(2, r));
        return out;
    };
    const sqlIndexArray first{1, 2}, second{2}, third{1};

    t.SetCell(1, 0, "abcdefgh");
    ASSERT_TRUE(engine->TableFlushColumns(&t, 0, first)) << sink.All();
    u.SetCellInt(1, 0, 7);
    u.SetCell(2, 0, "a text longer than five");
    ASSERT_TRUE(engine->TableFlushColumns(&u, 0, first)) << sink.All();
    t.SetCellDouble(2, 0, 12.5);
    ASSERT_TRUE(engine->TableFlushColumns(&t, 0, second)) << sink.All();
    u.SetCellInt(1, 0, 8);
    ASSERT_TRUE(engine->TableFlushColumns(&u, 0, third)) << sink.All();
    t.SetCell(1, 1, "xy");
    t.SetCellDouble(2, 1, 0.25);
    ASSERT_TRUE(engine->TableFlushColumns(&t, 1, first)) << sink.All();
    t.SetCellNull(2, 0);
    ASSERT_TRUE(engine->TableFlushColumns(&t, 0, second)) << sink.All();
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/abcde//", "2/xy/0.25/"}));
    EXPECT_EQ(uRows(), std::vector<wxString>{"1/8/a text longer than five"});

    // Another table named T, its columns in another order: the same column
    // indexes name other columns.
    sqlTable other("T");
    other.AddColumnLong("Id");
    other.AddColumnLong("Num");
    other.AddColumn(nom5());
    other.AddColumnDouble("Pts");
    other.SetPrimary("Id");
    other.SetCellInt(0, other.AddRow(), 1);
    other.SetCellInt(1, 0, 5);
    ASSERT_TRUE(engine->TableFlushColumns(&other, 0, third)) << sink.All();
    other.SetCellInt(0, other.AddRow(), 3);
    other.SetCellInt(1, 1, 4);
    other.SetCell(2, 1, "okay!");
    ASSERT_TRUE(engine->TableFlushColumns(&other, 1, first)) << sink.All();
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/abcde//5", "2/xy/0.25/", "3/okay!//4"}));

    // The flush's statements give way to others and are prepared again.
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(0), "Id"));
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(engine->QueryBound(wxString::Format("Update U Set Num = %d Where Id = ?", k), record));
    t.SetCell(1, 1, "zz");
    ASSERT_TRUE(engine->TableFlushColumns(&t, 1, third)) << sink.All();
    u.SetCellInt(1, 1, 9);
    ASSERT_TRUE(engine->TableFlushColumns(&u, 1, third)) << sink.All();
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/abcde//5", "2/zz/0.25/", "3/okay!//4"}));
    EXPECT_EQ(uRows(), (std::vector<wxString>{"1/8/a text longer than five", "2/9/"}));
    EXPECT_LE(engine->GetNbStatements(), 8);
    EXPECT_TRUE(sink.lines.empty()) << sink.All();
}

// Reads through kept statements: each run reads with its own values and
// sees the rows stored since; SQLite prepares again after a schema change
// and after a new connection; a run with a wrong count fails alone.
TEST_P(StatementTest, KeptReadsFollowTheirValuesTheRowsAndTheSchema)
{
    const wxString evil(kEvil);
    const wxString other("b");
    for (const RowValues& row : {RowValues(1, &evil, 1.5, 12), RowValues(2, &other, 2.5, 7), RowValues(3, &evil, 3.5, 7)})
        ASSERT_TRUE(engine->QueryBound("Insert Into T (Id, Nom, Pts, Num) Values (?, ?, ?, ?)", row.Data(), 4));
    std::unique_ptr<sqlTable> table(engine->SelectTable("Select Id, Nom, Pts, Num From T Where Id < 0"));
    ASSERT_NE(table, nullptr);
    const auto ids = [&table] {
        wxString out;
        for (int r = 0; r < table->GetNbRows(); ++r)
            out += table->GetCell(0, r) + "/" + table->GetCell(1, r) + ";";
        return out;
    };
    const wxString byNum = "Select Id, Nom, Pts, Num From T Where Num = ? Order By Id";
    const wxString byName = "Select Id, Nom, Pts, Num From T Where Nom = ? Order By Id";
    const wxString highest = "Select max(Id) From T Where Num = ?";
    sqlLong num(7);
    sqlChar name(sqlTypeText, evil);
    const sqlData* numValue[] = {&num};
    const sqlData* nameValue[] = {&name};
    EXPECT_EQ(engine->SelectIntoTableBound(table.get(), byNum, numValue, 1, true), 2);
    EXPECT_EQ(ids(), "2/b;3/" + evil + ";");
    num.SetLong(12);
    EXPECT_EQ(engine->SelectIntoTableBound(table.get(), byNum, numValue, 1, true), 1);
    EXPECT_EQ(ids(), "1/" + evil + ";");
    EXPECT_EQ(engine->SelectIntoTableBound(table.get(), byName, nameValue, 1, false), 2);
    EXPECT_EQ(ids(), "1/" + evil + ";1/" + evil + ";3/" + evil + ";");
    EXPECT_EQ(engine->SelectIntBound(highest, numValue, 1, -1), 1);
    num.SetLong(99);
    EXPECT_EQ(engine->SelectIntBound(highest, numValue, 1, -1), -1);

    // A row stored since, and a column added since.
    ASSERT_TRUE(engine->QueryBound("Insert Into T (Id, Nom, Pts, Num) Values (?, ?, ?, ?)",
                                   RowValues(4, &other, 4.5, 99).Data(), 4));
    EXPECT_EQ(engine->SelectIntBound(highest, numValue, 1, -1), 4);
    ASSERT_TRUE(engine->Query("Alter Table T Add Column Extra int"));
    ASSERT_TRUE(engine->Query("Update T Set Num = 99 Where Id = 2"));
    EXPECT_EQ(engine->SelectIntoTableBound(table.get(), byNum, numValue, 1, true), 2);
    EXPECT_EQ(ids(), "2/b;4/b;");
    EXPECT_TRUE(sink.lines.empty()) << sink.All();

    if (!IsMySQL())
    {
        // A run with a wrong count fails alone: the next one reads. (The
        // server gets the text with the literals.)
        const sqlData* none[] = {&num, &num};
        EXPECT_EQ(engine->SelectIntoTableBound(table.get(), byNum, none, 2, true), 0);
        EXPECT_EQ(table->GetNbRows(), 0);
        EXPECT_FALSE(sink.lines.empty());
        sink.lines.clear();
        EXPECT_EQ(engine->SelectIntoTableBound(table.get(), byNum, numValue, 1, true), 2) << sink.All();

        // Another connection: the statements are prepared on it anew.
        EXPECT_TRUE(engine->Close());
        ASSERT_TRUE(sqlite->OpenMemory());
        ASSERT_TRUE(engine->Query("Create Table T (Id int primary key, Nom varchar(60), Pts double, Num int)"));
        EXPECT_EQ(engine->SelectIntBound(highest, numValue, 1, -1), -1);
        EXPECT_EQ(engine->SelectIntoTableBound(table.get(), byNum, numValue, 1, true), 0);
        EXPECT_TRUE(sink.lines.empty()) << sink.All();
    }
}

// A bound insert stores what the literal insert stores: a text cut to its
// column's width, a null that its column refuses made a value.
TEST_P(StatementTest, ABoundInsertStoresWhatTheLiteralOneStores)
{
    const std::unique_ptr<sqlTable> empty = EmptyT();
    ASSERT_NE(empty, nullptr);
    sqlTable& rows = *empty;
    const wxString longName = wxString(L'\u00e9', 50) + wxString('x', 30);
    for (int id : {1, 2, 3, 4})
    {
        const int row = rows.AddRow();
        rows.SetCellInt(0, row, id);
        rows.SetCell(1, row, id % 2 ? longName : wxString(kEvil));
        rows.SetCellInt(3, row, id * 10);
    }
    const sqlIndexArray columns{0, 1, 3};
    EXPECT_TRUE(engine->TableInsertColumns(&rows, 0, columns));
    EXPECT_TRUE(engine->TableInsertColumns(&rows, 1, columns));
    EXPECT_TRUE(engine->TableInsertColumnsBound(&rows, 2, columns)) << sink.All();
    EXPECT_TRUE(engine->TableInsertColumnsBound(&rows, 3, columns)) << sink.All();
    const wxString cut = longName.Left(60);
    const wxString evil(kEvil);
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/" + cut + "//10", "2/" + evil + "//20", "3/" + cut + "//30",
                                             "4/" + evil + "//40"}));
    // The same key again: refused and reported as any insert.
    EXPECT_FALSE(engine->TableInsertColumnsBound(&rows, 3, columns));
    EXPECT_FALSE(sink.lines.empty());
}

// A bound upsert inserts the row of a new key and writes the other columns
// it is given into the stored row of a known key, the columns it is not
// given kept; without a key column or without another column it sends
// nothing.
TEST_P(StatementTest, ABoundUpsertWritesTheRowOfItsKeyOrInsertsIt)
{
    const std::unique_ptr<sqlTable> empty = EmptyT();
    ASSERT_NE(empty, nullptr);
    sqlTable& rows = *empty;
    ASSERT_EQ(rows.GetPrimary(), sqlIndexArray{0});
    ASSERT_TRUE(engine->Query("Insert Into T (Id, Nom, Pts, Num) Values (1, 'one', 1.5, 10)"));
    const wxString evil(kEvil);
    for (int id : {1, 2})
    {
        const int row = rows.AddRow();
        rows.SetCellInt(0, row, id);
        rows.SetCell(1, row, evil);
        rows.SetCellInt(3, row, id * 100);
    }
    const sqlIndexArray columns{0, 1, 3};
    EXPECT_EQ(engine->TableUpsertColumnsBound(&rows, 0, columns), 1) << sink.All();
    EXPECT_EQ(engine->TableUpsertColumnsBound(&rows, 1, columns), 1) << sink.All();
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/" + evil + "/1.5/100", "2/" + evil + "//200"}));
    // The same rows again, one of them changed.
    rows.SetCellInt(3, 1, 201);
    EXPECT_EQ(engine->TableUpsertColumnsBound(&rows, 0, columns), 1) << sink.All();
    EXPECT_EQ(engine->TableUpsertColumnsBound(&rows, 1, columns), 1) << sink.All();
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/" + evil + "/1.5/100", "2/" + evil + "//201"}));
    EXPECT_EQ(engine->TableUpsertColumnsBound(&rows, 0, sqlIndexArray{1, 3}), -1);
    EXPECT_EQ(engine->TableUpsertColumnsBound(&rows, 0, sqlIndexArray{0}), -1);
    EXPECT_TRUE(sink.lines.empty()) << sink.All();
}

// An update by key with the names as they stand (a kept statement, its
// values bound) writes what one with quoted names (the literal statement)
// writes: a text cut to its column, a null as null, a number as its
// literal's decimals read; the same values again still find their row; a
// key no row holds is refused either way.
TEST_P(StatementTest, ABoundUpdateWritesWhatTheLiteralOneWrites)
{
    const std::unique_ptr<sqlTable> empty = EmptyT();
    ASSERT_NE(empty, nullptr);
    sqlTable& rows = *empty;
    ASSERT_EQ(rows.GetPrimary(), sqlIndexArray{0});
    ASSERT_TRUE(engine->Query("Insert Into T (Id, Nom, Pts, Num) Values (1, 'a', 1.5, 1), (2, 'b', 2.5, 2), "
                              "(3, 'c', 3.5, 3), (4, 'd', 4.5, 4)"));
    const wxString longName = wxString(L'\u00e9', 50) + wxString('x', 30);
    const wxString evil(kEvil);
    for (int id : {1, 2, 3, 4, 9})
    {
        const int row = rows.AddRow();
        rows.SetCellInt(0, row, id);
        rows.SetCell(1, row, id % 2 ? longName : evil);
        if (id % 2)
            rows.SetCellDouble(2, row, 0.1 + 0.2); // 0.30000000000000004, written 0.300000
        else
            rows.SetCellNull(2, row);
        rows.SetCellInt(3, row, id * 10);
    }
    for (const int flags : {sqlEngine::kWriteQuoteNames, 0})
    {
        const int first = flags ? 0 : 2;
        EXPECT_TRUE(engine->TableUpdate(&rows, first, flags)) << sink.All();
        EXPECT_TRUE(engine->TableUpdate(&rows, first + 1, flags)) << sink.All();
        EXPECT_TRUE(engine->TableUpdate(&rows, first + 1, flags)) << sink.All();
        EXPECT_FALSE(engine->TableUpdate(&rows, 4, flags));
    }
    const wxString cut = longName.Left(60);
    EXPECT_EQ(Rows(), (std::vector<wxString>{"1/" + cut + "/0.3/10", "2/" + evil + "//20", "3/" + cut + "/0.3/30",
                                             "4/" + evil + "//40"}));
    EXPECT_EQ(engine->SelectInt("Select count(*) From T Where Pts = 0.3", -1), 2);
    EXPECT_TRUE(sink.lines.empty()) << sink.All();
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementTest, ::testing::Values("sqlite", "mariadb"),
                         [](const auto& engineInfo) { return std::string(engineInfo.param); });
