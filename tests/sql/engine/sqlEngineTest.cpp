// The engine interface and the generic statements, run against the SQLite
// engine (an in-memory database or a file), with the statements it was given
// recorded.
#include <fstream>
#include <memory>

#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlCursorArray.h"
#include "sqlEngine.h"
#include "sqlEngineTestSupport.h"
#include "sqlODBC.h"
#include "sqlTable.h"
#include "testSupport.h"

using namespace sqlEngineTesting;

namespace
{
// T (A text primary key, B integer)
std::unique_ptr<sqlTable> MakeT()
{
    // Columns are numbered in the order they are added, so A is column 0 and B is column 1. The
    // tests below address cells by these numbers.
    auto t = std::make_unique<sqlTable>("T");
    t->AddColumnChar("A");
    t->AddColumnLong("B");
    t->SetPrimary("A");
    return t;
}

// Cells are addressed column first, then row. The returned row index is 0 for the first row of a
// new table, which is why many tests ignore it and pass 0.
int AddRowT(sqlTable& t, const wxString& a, int b)
{
    const int row = t.AddRow();
    t.SetCell(0, row, a);
    t.SetCellInt(1, row, b);
    return row;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own in-memory
// database and an empty T. Rows never carry over from one test to the next.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // database that did not open or lacks T.
        ASSERT_TRUE(db.OpenMemory());
        ASSERT_TRUE(db.Query("Create Table T (A text primary key, B integer)"));
        // Empties the record, so that the Create Table above does not turn up in the statement
        // lists the tests compare.
        db.Take();
    }
    // The default of -1 keeps a failed select apart from a count of 0. The select is recorded like
    // any other statement, so a test that compares statements must call Take() before it counts.
    int Count(const wxString& where = wxString())
    {
        return db.SelectInt("Select count(*) From T" + (where.empty() ? wxString() : " Where " + where), -1);
    }

    RecordingSQLite db;
};
} // namespace

// ---------------------------------------------------------------- error reporting

TEST(sqlEngineMessages, ErrorLinesGoToTheSink)
{
    struct Case
    {
        const char* message;
        std::vector<std::pair<wxString, int>> lines;
    };
    // Both the newline and the bar split a message. The first piece is the error and the later
    // ones are plain, each trimmed of blanks. An empty piece at the end is dropped, but one at the
    // start is kept: "|b" gives an empty error line, then b. An empty message gives no line at
    // all.
    const Case cases[] = {
        {"", {}},
        {"a\nb|c", {{"a", advMESSAGE_ERROR}, {"b", advMESSAGE_PLAIN}, {"c", advMESSAGE_PLAIN}}},
        {"a|", {{"a", advMESSAGE_ERROR}}},
        {"|b", {{"", advMESSAGE_ERROR}, {"b", advMESSAGE_PLAIN}}},
        {"  a  | b ", {{"a", advMESSAGE_ERROR}, {"b", advMESSAGE_PLAIN}}},
    };
    for (const Case& c : cases)
    {
        // A new sink for each case keeps the lines of one message out of the next comparison. It
        // is declared before the engine that points to it and so is destroyed after it.
        MessageLines sink;
        sqlSQLite engine("e", true); // not open: no detail line
        engine.SetMessage(&sink);
        engine.Error(c.message);
        EXPECT_EQ(sink.lines, c.lines) << c.message;
    }
}

TEST(sqlEngineMessages, ReportingSwitchedOffShowsNothing)
{
    MessageLines sink;
    RecordingPrompt prompt;
    sqlSQLite engine("e", true);
    engine.SetMessage(&sink);
    engine.SetReportErrors(false);
    engine.Error("a\nb");
    // Without a sink an error would become a box, so this second call checks the other way out:
    // neither the sink nor the prompt may receive anything.
    engine.SetMessage(nullptr);
    engine.Error("c");
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_FALSE(engine.IsReportErrors());
}

TEST(sqlEngineMessages, WithoutSinkErrorsAndWarningsBecomeBoxes)
{
    RecordingPrompt prompt;
    RecordingSQLite engine;
    ASSERT_TRUE(engine.OpenMemory());
    // The one failing query accounts for both boxes checked below. The three calls after it add
    // none, because information, success and plain lines need a sink to be shown.
    EXPECT_FALSE(engine.Query("Select * From Missing"));
    engine.Info("dropped");
    engine.Success("dropped");
    engine.Message("dropped", advMESSAGE_PLAIN);
    // The first line is a box; the plain lines after it have nowhere to go;
    // the engine's own detail comes as a warning box.
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[0].caption, "SQL Error");
    EXPECT_EQ(prompt.entries[0].text, "sqlSQLite::Query : Bad Request");
    EXPECT_TRUE(prompt.entries[0].style & wxICON_ERROR);
    EXPECT_EQ(prompt.entries[1].caption, "SQL Warning");
    EXPECT_EQ(prompt.entries[1].text, "Error 1 : no such table: Missing");
}

TEST(sqlEngineMessages, TheMainSinkServesEnginesWithoutOne)
{
    MessageLines mainSink;
    RecordingPrompt prompt;
    {
        // The services and the engine live only in this block. The engine goes first, then the
        // services that hold the main sink, while the sink itself outlives both and can still be
        // read below.
        TestAppServices app(&mainSink);
        sqlSQLite engine("e", true);
        engine.Error("x");
        engine.Info("i");
    }
    EXPECT_TRUE(prompt.entries.empty());
    ASSERT_EQ(mainSink.lines.size(), 2u);
    EXPECT_EQ(mainSink.lines[0], std::make_pair(wxString("x"), int(advMESSAGE_ERROR)));
    EXPECT_EQ(mainSink.lines[1], std::make_pair(wxString("i"), int(advMESSAGE_INFO)));
}

// ---------------------------------------------------------------- profile, login, handles

namespace
{
// Fills the protected profile members with values that are neither empty nor zero, so that a
// refused login can be seen to clear them. The key is the one value expected to stay.
class ProfileEngine : public sqlSQLite
{
public:
    ProfileEngine() : sqlSQLite("e", true)
    {
        m_profileTick = "t";
        m_profileGroup = "g";
        m_profileAccess = "a";
        m_profileId = 7;
        m_profileKey = "k";
    }
};
} // namespace

TEST(sqlEngineProfile, LoginChecksTheSaltedHashOfTheCode)
{
    const wxString setting = advTools::MakeSecretHash(L"s3cret-é", 1000);
    // The second argument of MakeSecretHash, 1000, reappears as the middle field of the setting,
    // between the dollar signs. The setting carries its own count and does not contain the code in
    // clear.
    EXPECT_TRUE(setting.StartsWith("pbkdf2-sha256$1000$"));
    EXPECT_FALSE(setting.Contains(L"s3cret"));
    // A fresh salt every time.
    EXPECT_NE(setting, advTools::MakeSecretHash(L"s3cret-é", 1000));
    // The setting is static and shared by all engines in the process. It is put back to empty at
    // the end, or later tests would run with this code still accepted.
    sqlEngine::SetAccessCodeSetting(setting);

    ProfileEngine engine;
    EXPECT_TRUE(engine.SetProfile("user"));
    EXPECT_EQ(engine.GetProfile(), "user");
    // A successful login replaces the group "g" given by the constructor and keeps the profile
    // name set just before.
    EXPECT_TRUE(engine.Login(L"s3cret-é"));
    EXPECT_EQ(engine.GetGroup(), "ZDPL");
    EXPECT_EQ(engine.GetProfile(), "user");

    // A refused login also undoes the earlier successful one: name, tick, group and access become
    // empty and the id becomes 0. Only the key survives.
    EXPECT_FALSE(engine.Login(L"S3cret-é")); // case-sensitive
    EXPECT_EQ(engine.GetProfile(), "");
    EXPECT_EQ(engine.GetTick(), "");
    EXPECT_EQ(engine.GetGroup(), "");
    EXPECT_EQ(engine.GetAccess(), "");
    EXPECT_EQ(engine.GetProfileId(), 0);
    EXPECT_EQ(engine.GetProfileKey(), "k");
    sqlEngine::SetAccessCodeSetting(wxString());
}

TEST(sqlEngineProfile, WithoutSettingEveryCodeIsRefused)
{
    sqlEngine::SetAccessCodeSetting(wxString());
    ProfileEngine engine;
    EXPECT_FALSE(engine.Login(""));
    EXPECT_FALSE(engine.Login("code"));
    // The typed code equals the setting here and is still refused, because the setting must be a
    // hash such as MakeSecretHash returns.
    sqlEngine::SetAccessCodeSetting("code"); // a clear value is no setting
    EXPECT_FALSE(engine.Login("code"));
    sqlEngine::SetAccessCodeSetting(wxString());
}

TEST(sqlEngineProfile, CloneAndIdentityInsert)
{
    sqlSQLite engine("e", true);
    // This engine has no clone to offer, so a caller must be ready for null. SetIdentityInsert
    // succeeds even with a null table and a closed engine.
    EXPECT_EQ(engine.Clone(), nullptr);
    EXPECT_TRUE(engine.SetIdentityInsert(nullptr, true));
    EXPECT_EQ(engine.GetKind(), sqlEngineSQLite);
    EXPECT_FALSE(engine.IsOpen());
}

TEST(sqlEngineProfile, BaseEngineHandlesDeleteWhatTheyOwn)
{
    // Flags 0: both stay (ASan would report a double delete below).
    auto* base = new sqlBase();
    auto* engine = new sqlSQLite("e", true);
    {
        // Release makes the handle forget its pointers, and a second call does no harm. Both
        // objects must survive this block, since the owner below takes them over.
        sqlBaseEngine handle(0, base, engine);
        handle.Release();
        EXPECT_EQ(handle.GetBase(), nullptr);
        handle.Release();
    }
    // Flags 3: both go (LeakSanitizer would report them otherwise).
    sqlBaseEngine owner(sqlBaseEngine::kOwnsBase | sqlBaseEngine::kOwnsEngine, base, engine);
    owner.Release();
    sqlBaseEngine other(0, new sqlBase(), new sqlSQLite("f", true));
    // Flags of 0 do not hold back the explicit calls. Each returns true while there is an object
    // to delete and false once it is gone, so repeating one is harmless.
    EXPECT_TRUE(other.DeleteBase());
    EXPECT_FALSE(other.DeleteBase());
    EXPECT_TRUE(other.DeleteEngine());
    EXPECT_FALSE(other.DeleteEngine());
}

// ---------------------------------------------------------------- statement texts

TEST(sqlCursorArray, NumbersFindsAndClosesWhatItOwns)
{
    // Stands in for a cursor: it has an id and counts its own destruction through a pointer, which
    // shows when the array really frees an element.
    struct Probe
    {
        Probe(int id, int* destroyed) : m_id(id), m_destroyed(destroyed) {}
        ~Probe() { ++*m_destroyed; }
        int m_id;
        int* m_destroyed;
    };
    int destroyed = 0;
    sqlCursorArray<Probe> cursors;
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(cursors.Add(std::make_unique<Probe>(cursors.NewId(), &destroyed)), id);
    // Ids start at 1 and positions at 0, so id 3 sits at position 2. Once id 2 is closed the
    // positions move up: ids 1 and 3 are then at 0 and 1.
    EXPECT_EQ(cursors.Index(3), 2);
    ASSERT_NE(cursors.Find(2), nullptr);
    EXPECT_TRUE(cursors.Close(2));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(cursors.Close(2));
    EXPECT_EQ(cursors.Find(2), nullptr);
    // Ids are never given twice.
    EXPECT_EQ(cursors.NewId(), 4);
    AssertCounter asserts;
    // Two elements are left, at positions 0 and 1. Position 2 is past the end, and two elements
    // from position 1 would run past it too. Both calls assert and remove nothing, not even the
    // element that is in range.
    cursors.RemoveAt(2);
    cursors.RemoveAt(1, 2);
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(cursors.size(), 2u);
    cursors.RemoveAt(0, 2);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(cursors.empty());
}

TEST_F(EngineTest, ExactStatementTexts)
{
    auto t = MakeT();
    AddRowT(*t, "x", 5);
    // No cell of this row is null, so skipping nulls leaves nothing out and both columns are
    // written.
    EXPECT_TRUE(db.TableInsert(t.get(), 0, sqlEngine::kWriteSkipNull));
    EXPECT_TRUE(db.TableUpdate(t.get(), 0, sqlEngine::kWriteNoPrimary));
    EXPECT_TRUE(db.TableDelete(t.get(), 0));
    // An engine that binds values updates through a statement it keeps
    // prepared (not a text it runs); the others run the update's text.
    const std::vector<wxString> expected = {
        "Insert Into T (A,B) Values ('x',5)",
        "Delete from T  Where A='x'",
    };
    EXPECT_EQ(db.Take(), expected);
    // The two blanks before Where come from the one added here and the one GetPrimaryWhere starts
    // with. The update text itself ends right after the last value.
    EXPECT_EQ(sqlEngine::GetUpdateSQL(*t, 0, wxString(), sqlEngine::kWriteNoPrimary) + " " + t->GetPrimaryWhere(0),
              "Update T Set B=5  Where A='x'");
}

TEST_F(EngineTest, QuotedNamesStandAsThemselves)
{
    // Names that are keywords, hold a blank or the quote itself.
    ASSERT_TRUE(db.Query("Create Table `Order` (`Group` text primary key, `Le nom` text, `a``b` integer)"));
    // The table is given the names without quotes. They are quoted, and a quote inside them
    // doubled, only when a statement is built: a`b is written as `a``b`.
    sqlTable t("Order");
    t.AddColumnChar("Group");
    t.AddColumnChar("Le nom");
    t.AddColumnLong("a`b");
    t.SetPrimary("Group");
    const int row = t.AddRow();
    t.SetCell(0, row, "g'1");
    t.SetCell(1, row, "n");
    t.SetCellInt(2, row, 7);
    db.Take();
    // Quoting is asked for in each call, the delete included. Without the flag, names go into the
    // statement as they are, and Order or Group would be read as keywords.
    const int quoted = sqlEngine::kWriteQuoteNames;
    EXPECT_TRUE(db.TableInsert(&t, row, quoted));
    t.SetCellInt(2, row, 8);
    // Unlike the update in ExactStatementTexts, this one runs as text and therefore appears in the
    // record.
    EXPECT_TRUE(db.TableUpdate(&t, row, quoted | sqlEngine::kWriteNoPrimary));
    EXPECT_EQ(db.SelectInt("Select `a``b` From `Order`", -1), 8);
    EXPECT_TRUE(db.TableDelete(&t, row, quoted));
    EXPECT_EQ(db.Take(), (std::vector<wxString>{
                             "Insert Into `Order` (`Group`,`Le nom`,`a``b`) Values ('g''1','n',7)",
                             "Update `Order` Set `Le nom`='n', `a``b`=8  Where `Group`='g''1'",
                             "Select `a``b` From `Order`",
                             "Delete from `Order`  Where `Group`='g''1'",
                         }));
    // SQL Server quotes names in double quotes.
    EXPECT_EQ(db.GetNameQuote(), '`');
    EXPECT_EQ(sqlODBC("odbc", sqlEngineODBC).GetNameQuote(), '"');
    // The quote character applies to names only. Values stay in single quotes whatever the engine,
    // with an inner one doubled: g'1 becomes 'g''1'. A quote of 0 leaves a name unquoted.
    EXPECT_EQ(t.GetPrimaryWhere(row, '"'), " Where \"Group\"='g''1'");
    EXPECT_EQ(sqlTable::QuoteName("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(sqlTable::QuoteName("plain", 0), "plain");
}

TEST_F(EngineTest, TargetNamesReplaceTheTableName)
{
    auto t = MakeT();
    AddRowT(*t, "O'Brien", 5);
    // The index array chooses the columns and also their order: {1, 0} writes B before A, and the
    // values follow the same order.
    EXPECT_EQ(sqlEngine::GetInsertSQL(*t, 0, "U", sqlIndexArray{1, 0}), "Insert Into U (B,A) Values (5,'O''Brien')");
    // The text has no Where. Run as it stands it would change all rows of U, so the caller has to
    // append the condition.
    EXPECT_EQ(sqlEngine::GetUpdateSQL(*t, 0, "U", sqlIndexArray{0, 1}), "Update U Set A='O''Brien', B=5");
    // An empty target name falls back to the table's own name.
    EXPECT_EQ(sqlEngine::GetInsertHead(*t, "", sqlIndexArray{0, 1}), "Insert Into T (A,B)");
    EXPECT_EQ(sqlEngine::GetInsertHead(*t, "U", sqlIndexArray{1}, "Replace"), "Replace Into U (B)");
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(3), "N"));
    EXPECT_EQ(sqlEngine::GetInsertSQL(record, "R", sqlIndexArray{0}), "Insert Into R (N) Values (3)");
    EXPECT_EQ(sqlEngine::GetUpdateSQL(record, "R", sqlIndexArray{0}), "Update R Set N=3");
}

TEST_F(EngineTest, WriteFlagsChooseTheColumns)
{
    // K key (text), N nullable integer, M not-null integer, G generated
    // (auto-increment) integer; every value null but the key.
    sqlTable t("W");
    t.AddColumnChar("K");
    t.AddColumnLong("N");
    t.AddColumnLong("M");
    t.AddColumnLong("G");
    t.SetPrimary("K");
    // The default style alone makes M not null. N keeps the nullable style it got from
    // AddColumnLong.
    t.SetColumnStyle(2, sqlField::kStyleDefault);
    t.SetColumnStyle(3, sqlField::kStyleDefault | sqlField::kStyleAutoIncrement);
    t.AddRow();
    t.SetCell(0, 0, "k");
    struct Case
    {
        int flags;
        const char* insert;
        const char* update;
    };
    // Flag 4 leaves null columns out, flag 1 leaves the key out of the update but not out of the
    // insert, and 5 does both. M is written as 0 in all cases because it may not be null. G is not
    // nullable either, but being generated it is sent as null or skipped.
    const Case cases[] = {
        {0, "Insert Into W (K,N,M,G) Values ('k',null,0,null)", "Update W Set K='k', N=null, M=0, G=null"},
        {4, "Insert Into W (K,M) Values ('k',0)", "Update W Set K='k', M=0"},
        {1, "Insert Into W (K,N,M,G) Values ('k',null,0,null)", "Update W Set N=null, M=0, G=null"},
        {5, "Insert Into W (K,M) Values ('k',0)", "Update W Set M=0"},
    };
    for (const Case& c : cases)
    {
        // GetInsertSQL changes the table: it turns the null in M into a 0 that stays in the cell.
        // Each case therefore has to set the null again, while the update text further down
        // already finds the 0.
        t.SetCellNull(2, 0, true);
        EXPECT_EQ(sqlEngine::GetInsertSQL(t, 0, c.flags), c.insert) << c.flags;
        // The NOT NULL cell was made not null to be written.
        EXPECT_FALSE(t.GetCellData(2, 0)->IsNull());
        EXPECT_TRUE(t.GetCellData(1, 0)->IsNull());
        EXPECT_EQ(sqlEngine::GetUpdateSQL(t, 0, "", c.flags), c.update) << c.flags;
    }
}

TEST_F(EngineTest, NullInNullableColumnIsSentOrLeftOut)
{
    auto t = MakeT();
    const int row = t->AddRow();
    t->SetCell(0, row, "y");
    // A cell that was never set, here B, is null. With no flags it is sent as null; with
    // kWriteSkipNull its column is not named at all. The delete between the two inserts avoids a
    // clash on the key.
    EXPECT_TRUE(db.TableInsert(t.get(), row, 0));
    EXPECT_TRUE(db.Query("Delete From T"));
    EXPECT_TRUE(db.TableInsert(t.get(), row, sqlEngine::kWriteSkipNull));
    const std::vector<wxString> expected = {"Insert Into T (A,B) Values ('y',null)", "Delete From T",
                                            "Insert Into T (A) Values ('y')"};
    EXPECT_EQ(db.Take(), expected);
}

TEST_F(EngineTest, UpdateAndDeleteOfAMissingRowFail)
{
    auto t = MakeT();
    AddRowT(*t, "absent", 1);
    // A statement that runs without error but touches no row counts as a failure. Callers can rely
    // on true meaning that the row was there.
    EXPECT_FALSE(db.TableUpdate(t.get(), 0, sqlEngine::kWriteNoPrimary));
    EXPECT_FALSE(db.TableUpdateColumns(t.get(), 0, "B"));
    EXPECT_FALSE(db.TableDelete(t.get(), 0));
    EXPECT_TRUE(db.TableInsert(t.get(), 0, 0));
    // Written again with the same values: the row is still touched.
    EXPECT_TRUE(db.TableUpdate(t.get(), 0, sqlEngine::kWriteNoPrimary));
    EXPECT_TRUE(db.TableDelete(t.get(), 0));
}

TEST_F(EngineTest, RowExistsAndFlushPickUpdateOrInsert)
{
    auto t = MakeT();
    AddRowT(*t, "x", 1);
    EXPECT_FALSE(db.RowExists(t.get(), 0));
    // Flush asks for the row first and then inserts or updates. With the RowExists call above,
    // that makes three counts in all: one from RowExists and one from each flush, with the insert
    // after the second.
    EXPECT_TRUE(db.TableFlush(t.get(), 0, sqlEngine::kWriteNoPrimary));
    t->SetCellInt(1, 0, 2);
    EXPECT_TRUE(db.TableFlush(t.get(), 0, sqlEngine::kWriteNoPrimary));
    // The update goes through the engine's kept statement (not recorded).
    const std::vector<wxString> expected = {
        "Select count(*) From T  Where A='x'", "Select count(*) From T  Where A='x'",
        "Insert Into T (A,B) Values ('x',1)",  "Select count(*) From T  Where A='x'",
    };
    EXPECT_EQ(db.Take(), expected);
    EXPECT_EQ(Count("B=2"), 1);

    // Without a primary key nothing is asked.
    sqlTable noKey("T");
    // The table never gets a SetPrimary call, so there is no condition to build. Both calls return
    // false before any statement is sent.
    noKey.AddColumnChar("A");
    noKey.AddRow();
    db.Take();
    EXPECT_FALSE(db.RowExists(&noKey, 0));
    EXPECT_FALSE(db.TableSelectRow(&noKey, 0));
    EXPECT_TRUE(db.Take().empty());
}

TEST_F(EngineTest, FlushColumnsAddsTheMissingKey)
{
    auto t = MakeT();
    AddRowT(*t, "x", 1);
    AddRowT(*t, "y", 2);
    // The quote, backslash, semicolon and dashes would end or alter a statement if the value were
    // pasted into its text unescaped. Reading it back unchanged below shows that it went in as a
    // bound value.
    AddRowT(*t, "q'\\;--", 3);
    EXPECT_TRUE(db.FlushAllRows(t.get(), "B"));
    // Bound statements: the update by the key, then the insert with the key
    // added; no value becomes SQL text.
    EXPECT_TRUE(db.Take().empty());
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Count("A='y' And B=2"), 1);
    EXPECT_EQ(db.SelectString("Select A From T Where B=3"), "q'\\;--");
    // Starts with B alone. The missing key A is appended at the end, so the array becomes {1, 0},
    // and the result is the number of columns added. A second call finds the key present and adds
    // none.
    sqlIndexArray columns{1};
    EXPECT_EQ(sqlEngine::AddMissingPrimaryColumns(*t, 0, columns), 1);
    EXPECT_EQ(columns, (sqlIndexArray{1, 0}));
    EXPECT_EQ(sqlEngine::AddMissingPrimaryColumns(*t, 0, columns), 0);
    t->SetCellInt(1, 1, 9);
    EXPECT_TRUE(db.TableFlushColumns(t.get(), 1, "B"));
    EXPECT_EQ(Count("A='y' And B=9"), 1);
    EXPECT_EQ(Count(), 3);
    // The same values again: the row is matched, nothing is inserted.
    EXPECT_TRUE(db.TableFlushColumns(t.get(), 1, "B"));
    EXPECT_EQ(Count(), 3);
}

TEST_F(EngineTest, SelectRowByKeyAndByExample)
{
    EXPECT_TRUE(db.Query("Insert Into T Values ('x',5),('y',6)"));
    auto t = MakeT();
    // The 0 in B plays no part in the lookup, which uses the key only. The row found goes into the
    // table's record, as the 6 read below shows; it is not read from row 0.
    AddRowT(*t, "y", 0);
    EXPECT_TRUE(db.TableSelectRow(t.get(), 0));
    EXPECT_EQ(t->GetRecord()->GetInt(1), 6);
    // Index -1 means all fields. Without this the key 'y' from the last select would stay in the
    // example, and no row has both 'y' and 5.
    t->GetRecord()->SetNull(-1);
    t->GetRecord()->SetLong(1, 5);
    // Row -1 takes the example from the record; a row number takes it from that row. Null fields
    // are left out of the condition, so here only B=5 is compared.
    EXPECT_TRUE(db.SelectByExample(t.get(), -1));
    EXPECT_EQ(t->GetRecord()->GetString(0), "x");
    db.Take();
    t->SetCellNull(1, 0);
    EXPECT_TRUE(db.SelectByExample(t.get(), 0));
    EXPECT_EQ(db.Take().back(), "Select * From T Where A='y'");
    EXPECT_EQ(t->GetRecord()->GetInt(1), 6);
}

// ---------------------------------------------------------------- bulk operations

TEST_F(EngineTest, BulkWriteThatOpenedTheTransactionRollsBackOnAFailedRow)
{
    EXPECT_TRUE(db.Query("Insert Into T Values ('b',0)"));
    auto t = MakeT();
    AddRowT(*t, "a", 1);
    AddRowT(*t, "b", 2); // already stored: the insert fails
    AddRowT(*t, "c", 3);
    MessageLines sink;
    db.SetMessage(&sink);
    EXPECT_FALSE(db.InsertAllRows(t.get()));
    // Only the 'b' stored beforehand is left: the insert of 'a' had succeeded but was rolled back
    // with the rest.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(db.GetTransactionDepth(true), 0);

    // Inside the caller's transaction the other rows go and the caller
    // decides.
    ASSERT_TRUE(db.Begin());
    EXPECT_FALSE(db.InsertAllRows(t.get()));
    EXPECT_EQ(db.GetTransactionDepth(true), 1);
    EXPECT_TRUE(db.Commit());
    // The stored 'b' plus 'a' and 'c'. The call returned false for the second 'b', yet the two
    // good rows stayed pending until the commit.
    EXPECT_EQ(Count(), 3);
}

TEST_F(EngineTest, BulkUpdateDeleteAndFlush)
{
    auto t = MakeT();
    for (int i = 0; i < 5; ++i)
        AddRowT(*t, wxString::Format("r%d", i), i);
    EXPECT_TRUE(db.FlushAllRows(t.get()));
    EXPECT_EQ(Count(), 5);
    for (int i = 0; i < 5; ++i)
        t->SetCellInt(1, i, 10 + i);
    EXPECT_TRUE(db.UpdateAll(t.get()));
    EXPECT_EQ(Count("B>=10"), 5);
    // B already holds these values in the database. The call still succeeds because rows are
    // counted as matched, not as changed.
    EXPECT_TRUE(db.UpdateColumns(t.get(), "B", ""));
    // Drops r0 and r1 from the table in memory only. The delete then covers r2 to r4, which leaves
    // the other two stored.
    t->RemoveRowAt(0, 2);
    EXPECT_TRUE(db.Delete(t.get()));
    EXPECT_EQ(Count(), 2);
    // Rows already gone: the delete touches nothing and fails, undone whole.
    EXPECT_FALSE(db.Delete(t.get()));
    // Null and empty tables.
    EXPECT_FALSE(db.Delete(nullptr));
    sqlTable empty("T");
    EXPECT_TRUE(db.Delete(&empty));
    EXPECT_TRUE(db.InsertAllRows(&empty));
    EXPECT_TRUE(db.FlushAllRows(&empty));
    db.Take();
    EXPECT_TRUE(db.UpdateAll(&empty));
    // Compares the raw list, where the transaction statements can be seen; the lists taken with
    // Take() in the other tests show none. An empty table still opens and commits a transaction.
    EXPECT_EQ(db.statements, (std::vector<wxString>{"Begin Transaction", "Commit Transaction"}));
}

// ---------------------------------------------------------------- reading

TEST_F(EngineTest, TableLoadLimitSemantics)
{
    wxString sql = "Insert Into T Values ";
    // The numbers are padded to two digits so that the text order of A is also the number order,
    // which the checks on row 9 and row 24 need.
    for (int i = 0; i < 25; ++i)
        sql += wxString::Format("%s('k%02d',%d)", i ? "," : "", i, i);
    ASSERT_TRUE(db.Query(sql));
    auto t = MakeT();
    db.Take();
    // With more rows than the limit, the result is the limit plus one while the table keeps only
    // the limit: 11 returned, 10 rows held. A caller can thus tell that there is more. A limit of
    // -1 loads all rows, and 0 empties the table without asking the database.
    EXPECT_EQ(db.TableLoad(t.get(), 10), 11);
    EXPECT_EQ(t->GetNbRows(), 10);
    EXPECT_EQ(db.Take(), (std::vector<wxString>{"Select * From T Order By A"}));
    EXPECT_EQ(t->GetCell(0, 9), "k09");
    EXPECT_EQ(db.TableLoad(t.get(), -1), 25);
    EXPECT_EQ(t->GetNbRows(), 25);
    EXPECT_EQ(t->GetCellInt(1, 24), 24);
    db.Take();
    EXPECT_EQ(db.TableLoad(t.get(), 0), 0);
    EXPECT_EQ(t->GetNbRows(), 0);
    EXPECT_TRUE(db.Take().empty());
    // Appending without clearing, and a select that fails.
    EXPECT_EQ(db.SelectIntoTable(t.get(), "Select * From T Where B<3", false, -1), 3);
    // The false keeps the rows already loaded, and the result counts only the new ones: 3 and then
    // 2, for 5 in the table. Nothing checks for duplicates, so 'k00' and 'k01' are now there
    // twice.
    EXPECT_EQ(db.SelectIntoTable(t.get(), "Select * From T Where B<2", false, 5), 2);
    EXPECT_EQ(t->GetNbRows(), 5);
    MessageLines sink;
    db.SetMessage(&sink);
    EXPECT_EQ(db.SelectIntoTable(t.get(), "Select * From Nothing", false, -1), 0);
    EXPECT_EQ(db.TableLoad(nullptr), 0);
    sqlTable unnamed;
    EXPECT_EQ(db.TableLoad(&unnamed), 0);
}

TEST_F(EngineTest, OneValueSelects)
{
    EXPECT_TRUE(db.Query("Insert Into T Values ('x',5),('y',null)"));
    EXPECT_EQ(db.SelectInt("Select B From T Where A='x'", -1), 5);
    // The default is returned for a null value as well as for a missing row, as the next line
    // shows, so the two cannot be told apart this way.
    EXPECT_EQ(db.SelectInt("Select B From T Where A='y'", -1), -1);
    EXPECT_EQ(db.SelectInt("Select B From T Where A='z'", -2), -2);
    EXPECT_EQ(db.SelectShort("Select B From T Where A='x'"), 5);
    EXPECT_DOUBLE_EQ(db.SelectDouble("Select 2.5"), 2.5);
    EXPECT_EQ(db.SelectString("Select A From T Where B=5"), "x");
    EXPECT_EQ(db.SelectString("Select count(*) From T"), "2");
    EXPECT_EQ(db.SelectString("Select A From T Where B=9", "none"), "none");

    // The caller owns the record. There are three outcomes: a filled record, a record with all
    // fields null when no row matches, and a null pointer when the statement fails.
    std::unique_ptr<sqlRecord> record(db.SelectRecord("Select A, B, B*2 As D From T Order By A"));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->GetCount(), 3);
    EXPECT_EQ(record->GetName(2), "D");
    EXPECT_EQ(record->GetString(0), "x");
    EXPECT_EQ(record->GetInt(2), 10);
    record.reset(db.SelectRecord("Select A, B From T Where 0"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->IsNull(-1));
    MessageLines sink;
    db.SetMessage(&sink);
    EXPECT_EQ(db.SelectRecord("Select nonsense"), nullptr);
    // Selects that succeeded, found nothing or failed have all closed their cursors.
    EXPECT_EQ(db.GetNbCursors(), 0);

    std::unique_ptr<sqlTable> table(db.SelectTable("Select A, B From T Order By A"));
    ASSERT_TRUE(table);
    // The columns take their names from the select, but the table gets no name of its own.
    EXPECT_EQ(table->GetName(), "");
    EXPECT_EQ(table->GetNbRows(), 2);
    EXPECT_EQ(table->GetColumnName(1), "B");
    EXPECT_TRUE(table->GetCellData(1, 1)->IsNull());
    EXPECT_EQ(db.SelectTable("Select nonsense"), nullptr);
}

TEST_F(EngineTest, InsertRecordAndColumnLists)
{
    sqlRecord record;
    // Both values start out null and B is never set, so kWriteSkipNull drops it. The second insert
    // gets the same text by listing column 0 itself.
    record.AddField(new sqlField(new sqlChar(), "A"));
    record.AddField(new sqlField(new sqlLong(), "B"));
    record.Set(0, "r");
    EXPECT_TRUE(db.InsertRecord(record, "T", sqlEngine::kWriteSkipNull));
    record.Set(0, "s");
    EXPECT_TRUE(db.InsertRecord(record, "T", sqlIndexArray{0}));
    EXPECT_EQ(db.Take(), (std::vector<wxString>{"Insert Into T (A) Values ('r')", "Insert Into T (A) Values ('s')"}));
    auto t = MakeT();
    AddRowT(*t, "u", 1);
    AddRowT(*t, "v", 2);
    // The column list goes as one statement with a group of values per row. B is not listed, so u
    // and v are stored without their numbers.
    EXPECT_TRUE(db.InsertColumns(t.get(), "A", ""));
    EXPECT_EQ(db.Take(), (std::vector<wxString>{"Insert Into T (A) Values ('u'),('v')"}));
    // Both keys exist by now, so a plain insert would fail. Replace overwrites the two rows, which
    // is why the count stays at 4: r, s, u and v.
    EXPECT_TRUE(db.ReplaceColumns(t.get(), "A,B", "T"));
    EXPECT_EQ(db.Take(), (std::vector<wxString>{"Replace Into T (A,B) Values ('u',1),('v',2)"}));
    EXPECT_EQ(Count(), 4);
}

// ---------------------------------------------------------------- scripts

TEST_F(EngineTest, ScriptsSplitOutsideQuotesAndComments)
{
    TempFolder folder;
    const std::string path = folder.Native("script.sql");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the script is run.
    std::ofstream(path) << "Insert Into T Values ('a;b', 1);;\n"
                           "-- a comment; with 'quotes\n"
                           "Insert Into T Values ('it''s; \"x\"', 2) /* ; */;\n"
                           "Insert Into T Values (\"c;d\", 3);\n"
                           "Create Table `a;b` (N int, `x``;y` int);\n"
                           "Insert Into `a;b` Values (4, 5);\n"
                           "-- the end";
    EXPECT_TRUE(db.RunScript(wxString::FromUTF8(path)));
    // Each semicolon outside quotes and comments ends a statement, so ";;" yields an empty one
    // that is sent as well. Comments stay with the statement they precede or follow, and blanks
    // around a statement are trimmed. The closing comment, with no statement after it, is not
    // sent.
    const std::vector<wxString> expected = {
        "Insert Into T Values ('a;b', 1)",
        "",
        "-- a comment; with 'quotes\nInsert Into T Values ('it''s; \"x\"', 2) /* ; */",
        "Insert Into T Values (\"c;d\", 3)",
        "Create Table `a;b` (N int, `x``;y` int)",
        "Insert Into `a;b` Values (4, 5)",
    };
    EXPECT_EQ(db.Take(), expected);
    EXPECT_EQ(db.SelectString("Select A From T Where B=2"), "it's; \"x\"");
    // Reads back the 4 and 5 from the table with the odd names, which shows that the doubled
    // backquote inside a name did not end the quoting.
    EXPECT_EQ(db.SelectString("Select N + `x``;y` From `a;b`"), "9");
    EXPECT_EQ(Count(), 3);
}

TEST_F(EngineTest, AFailingScriptIsUndoneWhole)
{
    TempFolder folder;
    const std::string path = folder.Native("script.sql");
    std::ofstream(path) << "Insert Into T Values ('a', 1);\nInsert Into Nothing Values (1);\nInsert Into T Values ('b', 2);";
    MessageLines sink;
    db.SetMessage(&sink);
    EXPECT_FALSE(db.RunScript(wxString::FromUTF8(path)));
    // The first insert had worked before the second statement failed, so a count of 0 shows that
    // it was rolled back too.
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(db.GetTransactionDepth(true), 0);
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines[0].first, "sqlSQLite::Query : Bad Request");
    AssertCounter asserts;
    EXPECT_FALSE(db.RunScript(wxString::FromUTF8(folder.Native("missing.sql"))));
}

TEST_F(EngineTest, ScriptTextsAreTheLocal8BitSet)
{
    TempFolder folder;
    const std::string path = folder.Native("script.sql");
    // The two bytes are é and € in Windows-1252 and are not valid UTF-8, so the test fails if the
    // script is read as UTF-8. Only the contents are in that set; the path is still passed as
    // UTF-8.
    std::ofstream(path) << "Insert Into T Values ('caf\xe9 \x80', 1);"; // Windows-1252
    EXPECT_TRUE(db.RunScript(wxString::FromUTF8(path)));
    EXPECT_EQ(db.SelectString("Select A From T"), wxString(L"café €"));
}

TEST_F(EngineTest, ForeignRowsAreFoundThroughTheKey)
{
    ASSERT_TRUE(db.Query("Insert Into T Values ('x',5)"));
    auto t = MakeT();
    sqlTable child("C");
    child.AddColumnLong("N");
    child.AddColumnChar("Ref");
    // Column 1 of the child, Ref, points to column 0 of T, which is A. The names of the two
    // columns need not match.
    child.AddForeignKeyColumn(1, t.get(), 0);
    child.AddRow();
    child.SetCell(1, 0, "x");
    child.AddRow();
    child.SetCell(1, 1, "O'Neil");
    db.Take();
    // The value comes from the child's row, but the count is made in the parent: the statement
    // names T and A, not C and Ref. Row 1 holds a name that is not in T, and its quote is doubled
    // in the text.
    EXPECT_TRUE(db.RowExistsForeign(&child, child.GetForeignKey(0), 0));
    EXPECT_FALSE(db.RowExistsForeign(&child, child.GetForeignKey(0), 1));
    EXPECT_EQ(db.Take().back(), "Select count(*) From T  Where A='O''Neil' ");
}
