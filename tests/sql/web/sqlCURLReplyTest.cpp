// Decoding of the web database's replies, and what the engine does with a
// reply, without a server.
#include <memory>

#include <cjson/cJSON.h>

#include "sqlBase.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlMySQL.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// A text that does not parse records a failure but does not stop the test, so the caller goes on
// with an empty pointer. Called inside an argument list, the returned temporary lives until the
// end of that full expression, long enough for a decoder to read the tree through get().
JsonPtr Json(const char* text)
{
    JsonPtr json(cJSON_Parse(text));
    EXPECT_TRUE(json) << text;
    return json;
}

// The caller owns the record, and each field is handed to it without being deleted here. "Code"
// differs from the two others by its explicit style, kStyleDefault without kStyleNullable, so the
// tests can see how a column of that style takes a missing value.
sqlRecord* ThreeFields()
{
    auto* record = new sqlRecord;
    record->AddField(new sqlField(new sqlLong(), "Nb"));
    record->AddField(new sqlField(new sqlChar(sqlTypeVarchar, 10, wxString()), "Libre"));
    auto* strict = new sqlField(new sqlChar(sqlTypeVarchar, 10, wxString()), "Code");
    strict->SetStyle(sqlField::kStyleDefault);
    record->AddField(strict);
    return record;
}

// A base read from one schema entry of the given columns.
std::unique_ptr<sqlBase> BaseOf(const char* table, const char* columns, CurlSink* sink = nullptr)
{
    // The two arguments are pasted in without escaping, so both must already be valid inside JSON.
    // With "T" and "[]" the text becomes [{"table":"T","columns":[]}], an array with a single
    // schema entry.
    const std::string text = std::string("[{\"table\":\"") + table + "\",\"columns\":" + columns + "}]";
    JsonPtr json = Json(text.c_str());
    auto base = std::make_unique<sqlBase>();
    sqlCURL::jsonToBase(json.get(), base.get(), sink);
    return base;
}

// Reaches the reply handling of the engine.
class ReplyEngine : public sqlCURL
{
public:
    // SetMessage is called in the body because sink, a member of the derived class, is constructed
    // only after the sqlCURL part and before the body runs. The using declaration then lets a test
    // pass a reply text straight to ApplyReplies.
    ReplyEngine() : sqlCURL("test") { SetMessage(&sink); }
    using sqlCURL::ApplyReplies;
    CurlSink sink;
};
} // namespace

// ---------------------------------------------------------------- JSON forms

TEST(CurlReply, MembersAreFoundWithoutRegardToCase)
{
    JsonPtr json = Json(R"J({"Return":3,"Prix":2.5,"Nom":"\u00e9t\u00e9","n":null})J");
    EXPECT_EQ(sqlCURL::JsonGetInt(json.get(), "return", -1), 3);
    EXPECT_EQ(sqlCURL::JsonGetInt(json.get(), "absent", -1), -1);
    // 2.5 has an exact binary form, so plain equality is enough. The two string lookups at the end
    // cover members that exist but are not strings: neither null nor the number 3 is turned into
    // text.
    EXPECT_EQ(sqlCURL::JsonGetDouble(json.get(), "prix", 0), 2.5);
    EXPECT_EQ(sqlCURL::JsonGetString(json.get(), "nom"), L"été");
    EXPECT_EQ(sqlCURL::JsonGetString(json.get(), "n"), "");
    EXPECT_EQ(sqlCURL::JsonGetString(json.get(), "return"), "");
}

TEST(CurlReply, RecordTakesTextsByPositionAndLeavesTheRestNull)
{
    std::unique_ptr<sqlRecord> record(ThreeFields());
    // A stale value is put in first, so that finding field 1 null afterwards proves the decoder
    // overwrote it rather than leaving it alone.
    record->Set(1, "old");
    sqlCURL::JsonToRecord(Json(R"J(["12", "", "abc"])J").get(), record.get());
    EXPECT_EQ(record->GetInt(0), 12);
    EXPECT_TRUE(record->IsNull(1));
    EXPECT_EQ(record->GetString(2), "abc");

    // Fewer fields: the extra element is ignored.
    sqlRecord two;
    two.AddField(new sqlField(new sqlLong(), "A"));
    two.AddField(new sqlField(new sqlChar(sqlTypeVarchar, 10, wxString()), "B"));
    sqlCURL::JsonToRecord(Json(R"J(["1", "b", "c"])J").get(), &two);
    EXPECT_EQ(two.GetInt(0), 1);
    EXPECT_EQ(two.GetString(1), "b");

    // More fields: the last stays null; UTF-8 texts are decoded; a value
    // that is not a string reads as empty.
    record->AddField(new sqlField(new sqlLong(7), "D"));
    sqlCURL::JsonToRecord(Json(R"J(["5", "\u00c9sa \u20ac", null])J").get(), record.get());
    EXPECT_EQ(record->GetInt(0), 5);
    EXPECT_EQ(record->GetString(1), L"Ésa €");
    EXPECT_TRUE(record->IsNull(2));
    EXPECT_TRUE(record->IsNull(3));
}

TEST(CurlReply, RowsAreAppendedAfterThoseThere)
{
    std::unique_ptr<sqlRecord> record(ThreeFields());
    sqlTable table(*record);
    table.AddRow();
    // One row exists already, so the three decoded rows take indexes 1 to 3 and the count becomes
    // 4. The cell calls below take the column first and the row second: (1, 2) is "Libre" of the
    // second decoded row.
    sqlCURL::JsonToTable(Json(R"J([["1","a","x"],["2","","y"],["3","c","z"]])J").get(), &table);
    ASSERT_EQ(table.GetNbRows(), 4);
    EXPECT_EQ(table.GetCellData(0, 1)->GetLong(0), 1);
    EXPECT_TRUE(table.IsCellNull(1, 2));
    EXPECT_EQ(table.GetCellData(2, 3)->UnLoad(), "z");
    EXPECT_EQ(table.GetRecord()->GetString(2), "z") << "the column record holds the last row";
}

TEST(CurlReply, ResultColumnsTypedByTheirTypeCodes)
{
    sqlTable table;
    // Entry n of this array is checked against types[n] below. Codes 3 and 8 both give
    // sqlTypeLong, codes 4 and 5 both give sqlTypeDouble, while the entry with code 246 and the
    // one with no type at all fall back to sqlTypeChar.
    sqlCURL::JsonToFields(Json(R"J([
        {"name":"Nb","type":1,"length":4}, {"name":"S","type":2,"length":6}, {"name":"L","type":3,"length":11},
        {"name":"G","type":8,"length":20}, {"name":"F","type":4}, {"name":"D","type":5,"length":22},
        {"name":"T","type":7,"length":19}, {"name":"J","type":10}, {"name":"Q","type":12},
        {"name":"V","type":253,"length":20}, {"name":"C","type":254,"length":5}, {"type":246,"length":12},
        {"name":"X"}])J").get(),
                          &table);
    // A small date-time reports the date-time type; its class tells it apart.
    const sqlType types[] = {sqlTypeChar, sqlTypeShort, sqlTypeLong, sqlTypeLong, sqlTypeDouble,
                             sqlTypeDouble, sqlTypeDatetime, sqlTypeDate, sqlTypeDatetime, sqlTypeVarchar,
                             sqlTypeChar, sqlTypeChar, sqlTypeChar};
    ASSERT_EQ(table.GetNbColumns(), 13);
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(table.GetColumn(c)->GetType(), types[c]) << c;
    // The static_cast is valid only where the column's data really is a sqlChar, so the lambda is
    // called only for columns 0, 9 and 12, which the type table lists as char or varchar.
    auto maxLength = [&table](int c) { return static_cast<const sqlChar*>(table.GetColumn(c)->GetDataPtr())->GetMaxLength(); };
    EXPECT_TRUE(dynamic_cast<const sqlSmallDatetime*>(table.GetColumn(6)->GetDataPtr()));
    EXPECT_FALSE(dynamic_cast<const sqlSmallDatetime*>(table.GetColumn(8)->GetDataPtr()));
    EXPECT_EQ(maxLength(0), 4);
    EXPECT_EQ(maxLength(9), 20);
    EXPECT_EQ(maxLength(12), 1) << "no length: the smallest char";
    EXPECT_EQ(table.GetColumnName(11), "");
    // 65 is 1 + 64, the same sum that the schema test below expects for a column declared
    // nullable.
    EXPECT_EQ(table.GetColumn(2)->GetStyle(), 65);
    EXPECT_EQ(table.GetColumn(2)->GetLabel(), "L");
}

TEST(CurlReply, SchemaColumnsTypedByTypeTextAndName)
{
    // Each inner array gives name, type text, nullability, key, default and extra, the column
    // order of MySQL's SHOW COLUMNS. The J delimiter is needed because int(11)" contains a
    // parenthesis followed by a quote, which would close a plain raw string.
    auto base = BaseOf("Resultat", R"J([
        ["Tps_Manche1","int(11)","YES","","NULL",""],
        ["Clt","int","NO","","0",""],
        ["tps","int","NO","","",""],
        ["Id","int(11)","NO","PRI",null,"auto_increment"],
        ["Code","char(0)","NO","","NULL",""],
        ["Nom","varchar(40)","YES","","abc",""],
        ["Note","text","YES","",null,""],
        ["Nb","tinyint(4)","YES","",null,""],
        ["Gros","bigint(20)","YES","",null,""],
        ["Prix","double","YES","",null,""],
        ["Jour","date","YES","",null,""],
        ["Quand","datetime","YES","",null,""],
        ["Maj","timestamp","NO","","current_timestamp()",""],
        ["Bin","varbinary(16)","YES","",null,""],
        ["Duree_x","int(11)","YES","",null,""]])J");
    sqlTable* table = base->GetTable("Resultat");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->GetNbColumns(), 15);
    // The name decides between integer types. Tps_Manche1 and Duree_x become times and Clt a
    // ranking, while tps and Id, with the same kind of type text, stay plain longs. varbinary(16)
    // is expected as text.
    const sqlType types[] = {sqlTypeChrono, sqlTypeRanking, sqlTypeLong, sqlTypeLong, sqlTypeChar,
                             sqlTypeVarchar, sqlTypeText, sqlTypeShort, sqlTypeLong, sqlTypeDouble,
                             sqlTypeDate, sqlTypeDatetime, sqlTypeDatetime, sqlTypeText, sqlTypeChrono};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(table->GetColumn(c)->GetType(), types[c]) << c;

    const sqlField* tps = table->GetColumn(0);
    EXPECT_EQ(tps->GetStyle(), 1 + 64);
    EXPECT_EQ(tps->GetDefault(), "");
    EXPECT_EQ(table->GetColumn(1)->GetStyle(), 1);
    EXPECT_EQ(table->GetColumn(1)->GetDefault(), "0");
    const sqlField* id = table->GetColumn(3);
    // 19 is 1 + 18. Clt, also declared NO but with neither key nor extra, has style 1, so the
    // other 18 come from PRI and auto_increment. The 64 of a nullable column is absent.
    EXPECT_EQ(id->GetStyle(), 19);
    EXPECT_EQ(id->GetDefault(), "") << "a JSON null is not the text NULL";
    // char(0) is raised to a length of 1, the same smallest length that a result column without
    // one receives.
    EXPECT_EQ(static_cast<const sqlChar*>(table->GetColumn(4)->GetDataPtr())->GetMaxLength(), 1);
    EXPECT_EQ(static_cast<const sqlChar*>(table->GetColumn(5)->GetDataPtr())->GetMaxLength(), 40);
    EXPECT_EQ(table->GetColumn(5)->GetDefault(), "abc");
    EXPECT_TRUE(table->GetPrimary().empty()) << "the key is built by the engine, not here";
}

TEST(CurlReply, UnsupportedSchemaColumnIsSkippedWithItsMessage)
{
    CurlSink sink;
    AssertCounter asserts;
    auto base = BaseOf("Facture", R"J([
        ["Id","int(11)","NO","PRI",null,""],
        ["Montant","decimal(10,2)","YES","",null,""],
        ["H","time","YES","",null,""],
        ["U","int unsigned","YES","",null,""],
        ["Court","int(11)","YES"],
        ["Fin","date","YES","",null,""]])J",
                        &sink);
    sqlTable* table = base->GetTable("Facture");
    ASSERT_TRUE(table);
    // Of six columns, Montant, H and U are refused, which leaves Id, Court and Fin and moves Court
    // to index 1. "int unsigned" is refused although "int" is known, so the start of the type text
    // alone does not decide. The three refusals give three messages but a single assert.
    EXPECT_EQ(table->GetNbColumns(), 3);
    EXPECT_EQ(table->GetColumnName(1), "Court") << "missing texts read as empty";
    EXPECT_EQ(asserts.Count(), 1);
    ASSERT_EQ(sink.lines.size(), 3u) << sink.All();
    EXPECT_EQ(sink.lines[0].first,
              "sqlCURL::jsonToBase : Table Facture Colonne Montant Type decimal(10,2) non pris en compte ! ");
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    EXPECT_TRUE(sink.Has("Colonne U Type int unsigned"));
    // Without a sink the column is still skipped.
    auto quiet = BaseOf("Facture", R"J([["Montant","decimal(10,2)","YES","",null,""]])J");
    EXPECT_EQ(quiet->GetTable("Facture")->GetNbColumns(), 0);
}

// ---------------------------------------------------------------- the engine's use of a reply

TEST(CurlReply, BodyOfABatch)
{
    std::string body = "session=42";
    sqlCURL::AppendCommand(body, 1, 1, "Delete From T Where Code='A-1'");
    // The equals sign becomes |EQ|, the quote |SQ| and the minus |MI|; two neighbours such as ='
    // give |EQ||SQ| with a doubled bar. A bar in the text is itself escaped, as |OR| below, so it
    // cannot be taken for part of a token or for the bar that follows the command's number.
    EXPECT_EQ(body, "session=42&cmd1=1|Delete From T Where Code|EQ||SQ|A|MI|1|SQ|");
    EXPECT_EQ(sqlCURL::EscapeText("a=b&c"), "a|EQ|b|AND|c");
    EXPECT_EQ(sqlCURL::EscapeText("\"#%&'+-=?|"), "|DQ||DI||PC||AND||SQ||PL||MI||EQ||QU||OR|");
    // Texts go as UTF-8, whole.
    EXPECT_EQ(sqlCURL::EscapeText(L"Prix 5€ é"), "Prix 5\xe2\x82\xac \xc3\xa9");
    // The emoji lies outside the 16-bit range and must come out as one four-byte sequence, even
    // where wchar_t holds it as two units.
    EXPECT_EQ(sqlCURL::EscapeText(L"日本 😀"), "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80");
}

TEST(CurlReply, EveryCommandTypeFillsItsTarget)
{
    ReplyEngine engine;
    engine.BeginBatch();
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "N"));
    record.AddField(new sqlField(new sqlChar(sqlTypeVarchar, 10, wxString()), "T"));
    sqlTable rows(record);
    sqlTable limited(record);
    sqlBase base;
    EXPECT_TRUE(engine.Query("Insert Into T Values (1)"));
    EXPECT_TRUE(engine.Select("Select N, T From T", &record));
    // In a batch the call only queues, so the row count is not known yet and -1 is returned. The
    // record, tables and base passed here are filled later by ApplyReplies and must stay alive
    // until then.
    EXPECT_EQ(engine.SelectIntoTable(&rows, "Select N, T From T", false, -1), -1);
    EXPECT_EQ(engine.SelectIntoTable(&limited, "Select N, T From T", false, 2), -1);
    std::unique_ptr<sqlTable> whole(engine.SelectTable("Select N From T"));
    EXPECT_EQ(engine.GetBase(&base, "", ""), &base);
    EXPECT_EQ(engine.LastInsertId(), sqlNoValue);
    // Replies are matched to the queued calls by position. "cmd" repeats the kind of command,
    // which is why both SelectIntoTable calls are answered with 3. They get the same three rows,
    // and the limit of 2 is applied when the reply is stored, leaving two in the second table.
    EXPECT_TRUE(engine.ApplyReplies(R"J([
        {"cmd":1,"return":0,"autoincrement":17},
        {"cmd":2,"return":0,"record":["4","quatre"]},
        {"cmd":3,"return":0,"table":[["1","a"],["2","b"],["3","c"]]},
        {"cmd":3,"return":0,"table":[["1","a"],["2","b"],["3","c"]]},
        {"cmd":4,"return":0,"fields":[{"name":"N","type":3,"length":11}],"table":[["8"],["9"]]},
        {"cmd":5,"return":0,"base":[{"table":"T","columns":[["N","int(11)","NO","PRI",null,""]]}]}])J"))
        << engine.sink.All();
    // Out of batch mode without sending again.
    engine.BeginBatch();
    engine.EndBatch();
    // The same call gave sqlNoValue while the batch was open; the 17 comes from the first reply
    // and is seen once the batch is closed.
    EXPECT_EQ(engine.LastInsertId(), 17);
    EXPECT_EQ(record.GetInt(0), 4);
    EXPECT_EQ(record.GetString(1), "quatre");
    EXPECT_EQ(rows.GetNbRows(), 3);
    EXPECT_EQ(limited.GetNbRows(), 2);
    ASSERT_EQ(whole->GetNbColumns(), 1);
    EXPECT_EQ(whole->GetNbRows(), 2);
    ASSERT_TRUE(base.GetTable("T"));
    EXPECT_EQ(base.GetTable("T")->GetPrimary(), sqlIndexArray{0}) << "whole base: key rebuilt from styles";
    EXPECT_TRUE(engine.sink.lines.empty()) << engine.sink.All();
}

TEST(CurlReply, MissingRepliesFailTheRequestButFillWhatCame)
{
    ReplyEngine engine;
    AssertCounter asserts;
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "N"));
    // Both records start with a value, 99 here and 5 below, so that the 1 can only come from the
    // reply and the null only from clearing the unanswered one.
    record.Set(0, "99");
    sqlRecord second;
    second.AddField(new sqlField(new sqlLong(5), "M"));
    engine.BeginBatch();
    engine.Select("Select 1", &record);
    engine.Select("Select 2", &second);
    EXPECT_FALSE(engine.ApplyReplies(R"J([{"cmd":2,"return":0,"record":["1"]}])J"));
    EXPECT_EQ(record.GetInt(0), 1);
    EXPECT_TRUE(second.IsNull(0)) << "an unanswered select leaves its record null";
    EXPECT_EQ(asserts.Count(), 1) << "the count differs";
    EXPECT_TRUE(engine.sink.Has(L"sqlCURL::DoBatch : commande 2 : pas de réponse", advMESSAGE_ERROR))
        << engine.sink.All();
    EXPECT_TRUE(engine.sink.Has("Select 2", advMESSAGE_PLAIN));
}

TEST(CurlReply, ServerErrorsAreReportedAndFieldsStillApplied)
{
    ReplyEngine engine;
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "N"));
    engine.BeginBatch();
    engine.Query("Insert Into T Values (1)");
    engine.Select("Select N From T", &record);
    engine.Query("Insert Into T Values (1)");
    // The second command succeeds between two failures and must still fill its record. The third
    // reply fails without an error text and with its members in another order, yet its
    // autoincrement of 8 is kept. Two replies with -1 give the count of 2 in the closing message.
    EXPECT_FALSE(engine.ApplyReplies(R"J([
        {"cmd":1,"return":-1,"error":"Duplicate entry '1' for key 'PRIMARY'"},
        {"cmd":2,"return":0,"record":["3"]},
        {"return":-1,"cmd":1,"autoincrement":8}])J"));
    engine.BeginBatch();
    engine.EndBatch();
    EXPECT_EQ(record.GetInt(0), 3);
    EXPECT_EQ(engine.LastInsertId(), 8);
    ASSERT_FALSE(engine.sink.lines.empty());
    EXPECT_EQ(engine.sink.lines[0].first,
              "sqlCURL::DoBatch : commande 1 : Duplicate entry '1' for key 'PRIMARY'");
    EXPECT_TRUE(engine.sink.Has(L"2 commandes en échec")) << engine.sink.All();
}

TEST(CurlReply, ReplyThatIsNotJsonIsReportedWithIt)
{
    ReplyEngine engine;
    engine.BeginBatch();
    engine.Query("Select 1");
    // The body is repeated in the message because a server that fails before producing JSON often
    // explains itself only in that page.
    EXPECT_FALSE(engine.ApplyReplies("<html>Fatal error</html>"));
    EXPECT_TRUE(engine.sink.Has("sqlCURL::DoBatch : JSON Empty : <html>Fatal error</html>", advMESSAGE_ERROR))
        << engine.sink.All();
}

TEST(CurlReply, OperationsThatSendNothing)
{
    ReplyEngine engine;
    sqlTable table;
    // A limit of 0 rows is answered at once with 0, although no batch is open and a real request
    // would have no server to reach.
    EXPECT_EQ(engine.SelectIntoTable(&table, "Select 1", true, 0), 0);
    AssertCounter asserts;
    EXPECT_EQ(engine.Lock("T", "C", ""), -1);
    EXPECT_EQ(engine.Unlock(), -1);
    EXPECT_EQ(asserts.Count(), 2);
    // The chain stops at the first false, so this passes only if all three calls report success,
    // although the depth checked next stays 0.
    EXPECT_TRUE(engine.Begin() && engine.Commit() && engine.Rollback());
    EXPECT_EQ(engine.GetTransactionDepth(true), 0);
    EXPECT_EQ(engine.GetKind(), sqlEngineCURL);
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_FALSE(engine.CloseCursor(1));
    EXPECT_EQ(engine.Foreach(1), nullptr);
    EXPECT_TRUE(engine.Insert(&table, {}, ""));
    EXPECT_FALSE(engine.Insert(nullptr, {}, ""));
    EXPECT_TRUE(engine.ReplaceAll(&table));
    EXPECT_TRUE(engine.sink.lines.empty()) << engine.sink.All();
}

TEST(CurlReply, CreationText)
{
    ReplyEngine engine;
    sqlTable table("T");
    auto* id = new sqlField(new sqlLong(), "Id");
    id->SetStyle(sqlField::kStyleDefault | sqlField::kStyleAutoIncrement);
    table.AddColumn(id);
    table.AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 20, wxString()), "Nom"));
    table.SetPrimaryColumns({0});
    wxString text;
    engine.CreateTable(text, &table, true, false, "");
    EXPECT_EQ(text, "Create Table T\n(\nId\tint\tnot null\tauto_increment,\nNom\tvarchar(20)\t\t\n, Primary Key (Id)\n) "
                    "ENGINE = MYISAM");
    // Other types, and foreign keys only for "INNODB" itself.
    sqlTable other("U");
    other.AddColumn(new sqlField(new sqlChrono(), "Tps"));
    other.AddColumn(new sqlField(new sqlShort(), "Nb"));
    other.AddColumn(new sqlField(new sqlSmallDatetime(), "Maj"));
    auto* ref = new sqlField(new sqlLong(), "IdT");
    other.AddColumn(ref);
    // Column 3, IdT, refers to column 0 of T, which gives the clause with IdT and Id expected at
    // the end. "InnoDB" is written to the ENGINE part as it stands but brings no foreign key; only
    // the upper-case spelling does.
    other.AddForeignKey({3}, &table, {0});
    engine.CreateTable(text, &other, false, true, "InnoDB");
    EXPECT_EQ(text, "Create Table U\n(\nTps\tint\t\t,\nNb\tsmallint\t\t,\nMaj\tdatetime\t\t,\nIdT\tint\t\t\n) "
                    "ENGINE = InnoDB");
    engine.CreateTable(text, &other, false, true, "INNODB");
    EXPECT_TRUE(text.Contains(", Foreign Key Fk_U_With_T_1 (IdT) References T (Id) \n")) << text;
}

TEST(CurlReply, CreationTextTypesAreTheMySQLEngines)
{
    ReplyEngine engine;
    sqlMySQL server("t");
    sqlTable table("D");
    table.AddColumnShort("S");
    table.AddColumnChrono("Tps");
    table.AddColumn(new sqlField(new sqlChronoInv(), "Inv"));
    table.AddColumnRanking("Clt");
    table.AddColumnDouble("X");
    table.AddColumnDatetime("Date_naissance");
    table.AddColumnDatetime("Quand");
    table.AddColumn(new sqlField(new sqlChar(sqlTypeChar, 12, wxString("abc")), "Code"));
    table.AddColumn(new sqlField(new sqlChar(sqlTypeVarchar, 30, wxString()), "Nom"));
    table.AddColumn(new sqlField(new sqlChar(), "Texte"));
    // Giving every column the same nullable style keeps "not null" out of the text, so the
    // comparison of the two engines rests on the type names. Date_naissance and Quand are both
    // added as date-times, but the first is created as date because of its name.
    for (int c = 0; c < table.GetNbColumns(); ++c)
        table.GetColumn(c)->SetStyle(sqlField::kStyleDefault | sqlField::kStyleNullable);
    wxString web, mysql;
    AssertCounter asserts;
    engine.CreateTable(web, &table, false, false, "MYISAM");
    server.CreateTable(mysql, &table, false, false, "MYISAM");
    EXPECT_EQ(web, mysql);
    EXPECT_EQ(web.ToStdString(), "Create Table D\n(\nS\tsmallint\t\t,\nTps\tint\t\t,\nInv\ttext\t\t,\n"
                                 "Clt\tint\t\t,\nX\tdouble\t\t,\nDate_naissance\tdate\t\t,\n"
                                 "Quand\tdatetime\t\t,\nCode\tchar(12)\t\t,\nNom\tvarchar(30)\t\t,\n"
                                 "Texte\ttext\t\t\n) ENGINE = MYISAM");
    // The inverse time has no type in the dialect: once per engine.
    EXPECT_EQ(asserts.Count(), 2);
}
