/*
 * Tests sqlKeyValue, a table of key, value and object rows, as a store for arguments and as a text
 * that can be sent and read again. The first cases cover typed lookups with defaults, objects
 * filed under keys, and who deletes those objects. The later ones fix the text form byte by byte:
 * entries divided by control characters, with whole tables nested inside as a header line, column
 * lines and row lines. ToString and FromString are run in turn and compared, and damaged texts
 * must fail with an assertion. Reading creates tables that the caller has to free unless the
 * key-value table was told to own its objects.
 */
#include <functional>
#include <memory>
#include <string>

#include "advCharset.h"
#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlKeyValue.h"
#include "testSupport.h"

namespace
{
// The text form's control characters, spelled out.
const wxString kEntryEnd(wxUniChar(0x01));
// Stands between key and value, so the pair a and 1 is written as a, 0x02, 1, 0x01.
const wxString kKeyEnd(wxUniChar(0x02));
// Closes the whole text once, after the last entry; a text with entries but without this mark is
// refused.
const wxString kTextEnd(wxUniChar(0x06));
// Followed by the character's code as two decimal digits: a tab becomes 0x1F and "09", a newline
// 0x1F and "10".
const wxString kEscape(wxUniChar(0x1F));

// Comparing std::string values lets GoogleTest print control characters as escapes when a check
// fails.
std::string Bytes(const wxString& text)
{
    return advCharset::ToUTF8(text);
}

// Takes the tables that reading made, which a key-value table does not own
// unless told.
struct OwnedReading
{
    sqlKeyValue values;
    OwnedReading() { values.SetOwnsObjects(true); }
};

// A table with a null first cell, a null last cell and awkward texts.
std::unique_ptr<sqlTable> Awkward()
{
    // The tab in the name is also the field separator of the nested table form, so the name
    // survives only if it is escaped.
    auto t = std::make_unique<sqlTable>("Temps\tcourse");
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Nom");
    t->SetColumnLabel(1, "Nom complet");
    t->AddColumnChrono("Tps");
    t->AddColumnDate("Date");
    t->SetColumnWidth(2, 9);
    auto* inverse = new sqlField(new sqlChronoInv(), "Ecart");
    t->AddColumn(inverse);
    // A bib or time of -1 stands for a cell left null: row 0 has no Dossard and row 1 has no Tps.
    struct Row
    {
        int bib;
        const wchar_t* name;
        int time;
    } rows[] = {
        {-1, L"  lead and trail  ", 61234},
        {7, L"tab\there\nline\x01" L"one", -1},
        {8, L"", 5},
        {9, L"accentué", 1},
    };
    for (const Row& row : rows)
    {
        const int r = t->AddRow();
        if (row.bib >= 0)
            t->SetCellInt(0, r, row.bib);
        t->SetCell(1, r, row.name);
        if (row.time >= 0)
            t->SetCellInt(2, r, row.time);
        // The date goes into the row of bib 8 alone and the last column is filled for bib 9 alone,
        // so rows end both in a null cell and in a filled one.
        if (row.bib == 8)
            t->SetCell(3, r, "2024-01-31");
        if (row.bib == 9)
            t->SetCellInt(4, r, 1500);
    }
    return t;
}
} // namespace

TEST(sqlKeyValue, ColumnsAndRegistry)
{
    sqlKeyValue values("args");
    EXPECT_EQ(values.GetName(), "args");
    ASSERT_EQ(values.GetNbColumns(), 3);
    EXPECT_EQ(values.GetColumnName(0), "Key");
    EXPECT_EQ(values.GetColumnType(0), sqlTypeText);
    EXPECT_EQ(values.GetColumnWidth(0), 1);
    EXPECT_EQ(values.GetColumnName(1), "Value");
    EXPECT_EQ(values.GetColumnName(2), "Object");
    EXPECT_EQ(values.GetColumnType(2), sqlTypeObject);
    EXPECT_FALSE(values.GetOwnsObjects());

    // Creation by class name works only if the class is registered with the wxWidgets run-time
    // type system, and null would mean it is not. The caller owns the new object.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("sqlKeyValue"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(sqlTable)));
    EXPECT_NE(wxDynamicCast(made.get(), sqlKeyValue), nullptr);
}

TEST(sqlKeyValue, SettingAndReadingEntries)
{
    sqlKeyValue values;
    // The setters return the table itself, so calls can be chained. Rows are added in call order:
    // mode 0, count 1, n 2, w 3.
    values.SetText("mode", "fast").SetInt("count", 3).SetText("n", "12abc").SetText("w", "abc");
    EXPECT_EQ(values.GetNbRows(), 4);
    EXPECT_EQ(values.GetText("mode"), "fast");
    EXPECT_EQ(values.GetText("absent", "def"), "def");
    EXPECT_EQ(values.GetInt("count"), 3);
    // Leading digits are enough, so "12abc" gives 12, while "abc" gives 0. The default is for an
    // absent key, not for a text that is no number.
    EXPECT_EQ(values.GetInt("n", 5), 12);
    EXPECT_EQ(values.GetInt("w", 5), 0);
    EXPECT_EQ(values.GetInt("absent", 5), 5);
    EXPECT_TRUE(values.GetBool("count"));
    EXPECT_FALSE(values.GetBool("w", true));
    EXPECT_TRUE(values.GetBool("absent", true));
    EXPECT_EQ(values.GetTextAt(0), "fast");
    EXPECT_EQ(values.GetIntAt(1), 3);
    EXPECT_EQ(values.GetIntAt(9, -4), -4);
    EXPECT_EQ(values.GetTextAt(-1, "d"), "d");

    // Setting again keeps the row; an empty text reads as the default.
    values.SetText("mode", wxString());
    EXPECT_EQ(values.GetNbRows(), 4);
    EXPECT_EQ(values.GetText("mode", "def"), "def");
    // The two getters differ on an empty value: by key it reads as 0, by row it reads as the
    // default 5. Swapping one for the other would change results.
    EXPECT_EQ(values.GetInt("mode", 5), 0);
    EXPECT_EQ(values.GetIntAt(0, 5), 5);

    values.Remove("absent");
    EXPECT_EQ(values.GetNbRows(), 4);
    values.Remove("n");
    EXPECT_EQ(values.GetNbRows(), 3);
    EXPECT_EQ(values.GetInt("n", 5), 5);
    // Removing n moved w up to row 2, so the key comes back as a new last row, index 3, and not in
    // its old place.
    values.SetText("n", "1");
    EXPECT_EQ(values.GetTextAt(3), "1");
}

TEST(sqlKeyValue, ObjectsAreHandedOutOnlyAsWhatTheyAre)
{
    sqlTable table("T");
    sqlBase base;
    sqlKeyValue nested;
    wxObject other;
    sqlKeyValue values;
    // Each object setter also writes a tag into the value column, which is what the text getter
    // returns. The rows are 0 to 3 in this order.
    values.SetTable("t", &table).SetBase("b", &base).SetKeyValue("k", &nested).SetObject("o", &other);
    EXPECT_EQ(values.GetText("t"), "<table>");
    EXPECT_EQ(values.GetText("b"), "<base>");
    EXPECT_EQ(values.GetText("k"), "<key_value>");
    EXPECT_EQ(values.GetText("o"), "<object>");
    EXPECT_EQ(values.GetTable("t"), &table);
    EXPECT_EQ(values.GetBase("b"), &base);
    EXPECT_EQ(values.GetKeyValue("k"), &nested);
    EXPECT_EQ(values.GetObject("o"), &other);
    EXPECT_EQ(values.GetObject("absent"), nullptr);
    EXPECT_EQ(values.GetTableAt(0), &table);
    EXPECT_EQ(values.GetBaseAt(1), &base);
    EXPECT_EQ(values.GetKeyValueAt(2), &nested);
    EXPECT_EQ(values.GetObjectAt(3), &other);
    {
        // Asking by key for the wrong kind of object raises an assertion and gives null. The
        // getters by row give the same null quietly, so the count stays at 4 after five more
        // calls.
        AssertCounter asserts;
        EXPECT_EQ(values.GetTable("b"), nullptr);
        EXPECT_EQ(values.GetTable("k"), nullptr);
        EXPECT_EQ(values.GetBase("t"), nullptr);
        EXPECT_EQ(values.GetKeyValue("o"), nullptr);
        EXPECT_EQ(asserts.Count(), 4);
        EXPECT_EQ(values.GetTableAt(1), nullptr);
        EXPECT_EQ(values.GetTableAt(2), nullptr);
        EXPECT_EQ(values.GetBaseAt(0), nullptr);
        EXPECT_EQ(values.GetKeyValueAt(3), nullptr);
        EXPECT_EQ(values.GetTableAt(7), nullptr);
        EXPECT_EQ(asserts.Count(), 4);
    }
    // An entry tagged "<table>" holding something else is no table either.
    values.SetText("t", "<table>");
    values.SetObject("x", &base);
    // The tag now claims a table but the object is an sqlBase. Row 4 must give null, which shows
    // that the real class of the object decides and not the text.
    values.SetText("x", "<table>");
    EXPECT_EQ(values.GetTableAt(4), nullptr);

    nested.SetText("a", "1").SetInt("b", 2);
    // The first argument is a row of the outer table and the second a key of the nested one. Row 0
    // holds an ordinary table and row 9 does not exist, so both give the default.
    EXPECT_EQ(values.GetKeyValueTextAt(2, "a"), "1");
    EXPECT_EQ(values.GetKeyValueIntAt(2, "b"), 2);
    EXPECT_EQ(values.GetKeyValueTextAt(0, "a", "d"), "d");
    EXPECT_EQ(values.GetKeyValueIntAt(9, "b", -1), -1);

    // A text setter keeps the object; an object setter replaces it.
    values.SetText("t", "renamed");
    EXPECT_EQ(values.GetObject("t"), &table);
    sqlTable another("U");
    values.SetTable("t", &another);
    EXPECT_EQ(values.GetTable("t"), &another);
}

TEST(sqlKeyValue, OwnedObjectsDieWithTheTable)
{
    // Lives on the stack outside the inner block, so deleting it would be an error. Ownership does
    // not extend to an object of plain wxObject class.
    wxObject kept;
    auto* table = new sqlTable("T");
    {
        sqlKeyValue values;
        values.SetOwnsObjects(true);
        // The same table is filed under two keys, so the destructor has to notice the repeat
        // before deleting.
        values.SetTable("t", table).SetTable("again", table); // deleted once
        values.SetBase("b", new sqlBase());
        // The setter returns a reference to the new object, and taking its address gives back the
        // pointer. The nested table owns its own objects in turn.
        values.SetKeyValue("k", &(new sqlKeyValue())->SetOwnsObjects(true));
        values.SetObject("o", &kept); // never deleted
    }
    // The sanitizer run tells a leak or a double delete; the kept object is whole.
    EXPECT_TRUE(kept.IsKindOf(wxCLASSINFO(wxObject)));
}

TEST(sqlKeyValue, CopiesOfRows)
{
    sqlKeyValue source("src");
    source.SetText("a", "1").SetText("b", "2");
    // The cast selects the constructor that takes an sqlTable, instead of the copy constructor.
    sqlKeyValue copy(static_cast<const sqlTable&>(source));
    EXPECT_EQ(copy.GetName(), "src");
    EXPECT_EQ(copy.GetText("b"), "2");
    // Appending copies rows without comparing keys, so a and b are each present twice afterwards.
    // Setting by key is what keeps a key single.
    copy.AppendRows(source);
    EXPECT_EQ(copy.GetNbRows(), 4);
    EXPECT_EQ(copy.GetText("a"), "1");
    copy.SetText("c", "3");
    EXPECT_EQ(copy.GetNbRows(), 5);
}

// ---------------------------------------------------------------- text form

TEST(sqlKeyValue, TextFormBytes)
{
    struct Case
    {
        const char* name;
        // Fills the table for one case; the text beside it is the exact form expected.
        std::function<void(sqlKeyValue&)> fill;
        wxString text;
    } cases[] = {
        {"empty", [](sqlKeyValue&) {}, kTextEnd},
        {"text and integer", [](sqlKeyValue& v) { v.SetText("mode", "fast").SetInt("count", 3); },
         "mode" + kKeyEnd + "fast" + kEntryEnd + "count" + kKeyEnd + "3" + kEntryEnd + kTextEnd},
        {"control characters escaped", [](sqlKeyValue& v) { v.SetText("v", wxString("a\tb\nc") + wxUniChar(1)); },
         "v" + kKeyEnd + "a" + kEscape + "09b" + kEscape + "10c" + kEscape + "01" + kEntryEnd + kTextEnd},
        {"keys escaped too", [](sqlKeyValue& v) { v.SetText(wxString("k") + wxUniChar(2), "x"); },
         "k" + kEscape + "02" + kKeyEnd + "x" + kEntryEnd + kTextEnd},
        {"blanks kept", [](sqlKeyValue& v) { v.SetText(" k ", " v "); },
         " k " + kKeyEnd + " v " + kEntryEnd + kTextEnd},
        {"null value", [](sqlKeyValue& v) { v.SetText("k", ""); }, "k" + kKeyEnd + kEntryEnd + kTextEnd},
        {"empty key and value", [](sqlKeyValue& v) { v.SetText("", ""); }, kKeyEnd + kEntryEnd + kTextEnd},
        {"empty key", [](sqlKeyValue& v) { v.SetText("", "v"); }, kKeyEnd + "v" + kEntryEnd + kTextEnd},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sqlKeyValue values;
        c.fill(values);
        wxString text;
        EXPECT_TRUE(values.ToString(text));
        // An empty value leaves nothing between the key mark and the entry mark: k, 0x02, 0x01,
        // 0x06.
        EXPECT_EQ(Bytes(text), Bytes(c.text));

        // And back, whole.
        sqlKeyValue read;
        EXPECT_TRUE(read.FromString(text));
        // Stops the test when the row counts differ, since the loop would otherwise read rows that
        // are not there.
        ASSERT_EQ(read.GetNbRows(), values.GetNbRows());
        for (int r = 0; r < values.GetNbRows(); ++r)
        {
            EXPECT_EQ(Bytes(read.GetCell(0, r)), Bytes(values.GetCell(0, r)));
            EXPECT_EQ(Bytes(read.GetCell(1, r)), Bytes(values.GetCell(1, r)));
        }
    }
}

TEST(sqlKeyValue, ReadingTexts)
{
    struct Case
    {
        const char* name;
        wxString text;
        // A key without a value is accepted, but an entry with no key mark and no text is not, nor
        // is one with three parts. Characters after the end mark, even a blank, also make the
        // reading fail.
        bool ok;
        // Rows read before the error remain: "good then bad" fails and still leaves one row, so a
        // caller cannot take a failure to mean an empty table.
        int rows;
    } cases[] = {
        {"empty text", "", true, 0},
        {"end mark alone", kTextEnd, true, 0},
        {"blank after the end mark", "a" + kKeyEnd + "b" + kEntryEnd + kTextEnd + " ", false, 0},
        {"no end mark", "a" + kKeyEnd + "b" + kEntryEnd, false, 0},
        {"key alone", "a" + kEntryEnd + kTextEnd, true, 1},
        {"empty entry", kEntryEnd + kTextEnd, false, 0},
        {"three parts", "a" + kKeyEnd + "b" + kKeyEnd + "c" + kEntryEnd + kTextEnd, false, 0},
        {"good then bad", "a" + kKeyEnd + "1" + kEntryEnd + kEntryEnd + kTextEnd, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sqlKeyValue values;
        AssertCounter asserts;
        EXPECT_EQ(values.FromString(c.text), c.ok);
        EXPECT_EQ(values.GetNbRows(), c.rows);
        // The assertion and the false result must go together, in both directions.
        EXPECT_EQ(asserts.Count() > 0, !c.ok);
    }
}

TEST(sqlKeyValue, TwoTablesUnderOneEndMark)
{
    sqlKeyValue first, second;
    first.SetText("a", "1").SetText("b", "2");
    second.SetText("b", "3").SetText("c", "4");
    wxString text;
    EXPECT_TRUE(first.ToString(text));
    // Writing into a text that already holds a table adds to it: the first end mark gives way to
    // the new entries and a single one closes them all.
    EXPECT_TRUE(second.ToString(text));
    EXPECT_EQ(text.Freq(wxUniChar(0x06)), 1u);
    EXPECT_EQ(Bytes(text), Bytes("a" + kKeyEnd + "1" + kEntryEnd + "b" + kKeyEnd + "2" + kEntryEnd + "b" + kKeyEnd +
                                 "3" + kEntryEnd + "c" + kKeyEnd + "4" + kEntryEnd + kTextEnd));
    sqlKeyValue read;
    EXPECT_TRUE(read.FromString(text));
    // Four entries were written but b occurs twice, so the rows are a, b and c.
    EXPECT_EQ(read.GetNbRows(), 3);
    EXPECT_EQ(read.GetText("b"), "3"); // the later one wins
    // Reading adds to what is there.
    EXPECT_TRUE(read.FromString("d" + kKeyEnd + "5" + kEntryEnd + kTextEnd));
    EXPECT_EQ(read.GetNbRows(), 4);
}

// A key met again in one text replaces its entry; a table that reading made
// for the earlier entry is freed (leak checks see any that is not), a table
// the caller filed is left to the caller.
TEST(sqlKeyValue, ARepeatedKeyReplacesItsEntry)
{
    // Builds the form of a table without rows: 0x03 and 0x04, then name, row count 0 and column
    // count 1, then 0x05 and a column line with name, label, type and width.
    auto table = [](const char* name) {
        return wxString(wxUniChar(3)) + wxUniChar(4) + name + "\t0\t1\r" + wxUniChar(5) + "A\tA\t3\t1\r";
    };
    // Three replacements in one text: t goes from table to table, u from table to plain text, and
    // c replaces the table that the caller filed beforehand.
    const wxString text = "t" + kKeyEnd + table("first") + kEntryEnd + "t" + kKeyEnd + table("second") + kEntryEnd +
                          "u" + kKeyEnd + table("third") + kEntryEnd + "u" + kKeyEnd + "text" + kEntryEnd + "c" +
                          kKeyEnd + table("fourth") + kEntryEnd + kTextEnd;
    sqlTable mine("mine");
    sqlKeyValue values; // owns nothing: the tables go to whoever reads them
    values.SetTable("c", &mine);
    ASSERT_TRUE(values.FromString(text));
    EXPECT_EQ(values.GetNbRows(), 3);
    // The key-value table owns nothing, so the test takes the table over and frees it. The pointer
    // left in the row is not used after that.
    std::unique_ptr<sqlTable> t(values.GetTable("t"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetName(), "second");
    EXPECT_EQ(values.GetText("u"), "text");
    // A plain text read for a repeated key drops the earlier object, unlike SetText, which keeps
    // it.
    EXPECT_EQ(values.GetObject("u"), nullptr);
    std::unique_ptr<sqlTable> c(values.GetTable("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), "fourth");
    EXPECT_EQ(mine.GetName(), "mine");
}

TEST(sqlKeyValue, NestedTableRoundTrip)
{
    auto table = Awkward();
    // Does not own its objects, so the pointer lent to it is still freed by the unique_ptr alone.
    sqlKeyValue values;
    values.SetText("before", "x").SetTable("table", table.get()).SetInt("after", 2);
    wxString text;
    ASSERT_TRUE(values.ToString(text));
    // The table travels after 0x03: header, column lines, row lines.
    const wxString header = wxString(wxUniChar(3)) + wxUniChar(4) + "Temps" + kEscape + "09course\t4\t5\r";
    // The header gives 4 rows and 5 columns, and the tab in the name appears as 0x1F and "09".
    EXPECT_TRUE(text.Contains(header)) << Bytes(text);
    EXPECT_TRUE(text.Contains(wxString(wxUniChar(5)) + "Nom\tNom complet\t3\t1\r"));
    EXPECT_TRUE(text.Contains(wxString(wxUniChar(5)) + "Tps\tTps\t7\t9\r"));

    OwnedReading read;
    ASSERT_TRUE(read.values.FromString(text));
    EXPECT_EQ(read.values.GetText("before"), "x");
    EXPECT_EQ(read.values.GetText("after"), "2");
    // Belongs to the reading structure, so it is valid only as long as that is.
    const sqlTable* back = read.values.GetTable("table");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(back->GetName()), "Temps\tcourse");
    wxString message;
    EXPECT_TRUE(table->CompareTable(back, message)) << Bytes(message);
    for (int c = 0; c < table->GetNbColumns(); ++c)
    {
        EXPECT_EQ(back->GetColumnType(c), table->GetColumnType(c));
        EXPECT_EQ(back->GetColumnWidth(c), table->GetColumnWidth(c));
    }
    EXPECT_EQ(Bytes(back->GetCell(1, 0)), "  lead and trail  ");
    // Row 0 has nulls in its first and last columns, the places where a splitting mistake at the
    // ends of a line would show.
    EXPECT_TRUE(back->IsCellNull(0, 0));
    EXPECT_TRUE(back->IsCellNull(4, 0));
}

// A column shown to the minute (type 11) travels as such: it reads back as a
// minute column, and its cells come back as they were written at every round
// trip instead of gaining seconds and milliseconds.
TEST(sqlKeyValue, MinuteDateTimeColumnKeepsItsType)
{
    sqlTable table("Horaires");
    table.AddColumn(new sqlField(new sqlSmallDatetime(), "Depart"));
    table.AddColumn(new sqlField(new sqlDatetime(), "Arrivee"));
    // The first text is put into Depart and the second is what it must read as after each trip.
    // The cell with 42.5 seconds shows 23:59, cut and not rounded up.
    const struct
    {
        const char* start; // "" null
        const char* shown;
    } cells[] = {
        {"2024-01-31 10:11", "31/01/2024 10:11"},
        {"2024-01-31 23:59:42.5", "31/01/2024 23:59"},
        {"", ""},
    };
    for (const auto& cell : cells)
    {
        const int r = table.AddRow();
        if (*cell.start)
            table.SetCell(0, r, cell.start);
        table.SetCell(1, r, "2024-02-01 08:00:01.250");
    }
    wxString text;
    {
        sqlKeyValue values;
        values.SetTable("t", &table);
        ASSERT_TRUE(values.ToString(text));
    }
    // The last two fields are type and width: 11 for the minute column and 12 for the full one,
    // both 16 wide. Reading relies on the type number to tell the two apart.
    EXPECT_TRUE(text.Contains(wxString(wxUniChar(5)) + "Depart\tDepart\t11\t16\r")) << Bytes(text);
    EXPECT_TRUE(text.Contains(wxString(wxUniChar(5)) + "Arrivee\tArrivee\t12\t16\r")) << Bytes(text);
    // Each trip reads what the previous one wrote. A single trip could hide a slow change that
    // only a repeated one brings out.
    for (int trip = 1; trip <= 3; ++trip)
    {
        SCOPED_TRACE(trip);
        OwnedReading read;
        ASSERT_TRUE(read.values.FromString(text));
        const sqlTable* back = read.values.GetTable("t");
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back->GetColumn(0)->GetSmallDatetime(), nullptr);
        EXPECT_EQ(back->GetColumn(1)->GetSmallDatetime(), nullptr);
        ASSERT_EQ(back->GetNbRows(), 3);
        for (int r = 0; r < 3; ++r)
        {
            EXPECT_EQ(Bytes(back->GetCell(0, r)), cells[r].shown) << r;
            EXPECT_EQ(Bytes(back->GetCell(1, r)), "01/02/2024 08:00:01.250") << r;
        }
        EXPECT_TRUE(back->IsCellNull(0, 2));
        wxString again;
        sqlKeyValue values;
        // The setter wants a pointer that is not const, though writing only reads the table here.
        // This key-value table does not own its objects, so the table is freed once, by the
        // reading structure.
        values.SetTable("t", const_cast<sqlTable*>(back));
        ASSERT_TRUE(values.ToString(again));
        EXPECT_EQ(Bytes(again), Bytes(text));
        text = again;
    }
}

TEST(sqlKeyValue, WritingStopsAtAnObjectThatIsNoTable)
{
    sqlKeyValue nested;
    sqlKeyValue values;
    values.SetText("a", "1").SetKeyValue("k", &nested).SetText("z", "2");
    wxString text;
    AssertCounter asserts;
    EXPECT_FALSE(values.ToString(text));
    EXPECT_EQ(asserts.Count(), 1);
    // A failed write does not undo itself: the text keeps entry a and the start of k, without an
    // end mark, and z is never written. Such a text must be thrown away by the caller.
    EXPECT_EQ(Bytes(text), Bytes("a" + kKeyEnd + "1" + kEntryEnd + "k" + kKeyEnd));
}

TEST(sqlKeyValue, BrokenTableTexts)
{
    // Wraps a table text as the only entry of a complete key-value text, so that a failure can
    // only come from the table part.
    auto entry = [](const wxString& table) {
        return "t" + kKeyEnd + wxString(wxUniChar(3)) + table + kEntryEnd + kTextEnd;
    };
    // Announces 1 row and 2 columns, so the good cases need exactly two column lines and one row
    // line.
    const wxString head = wxString(wxUniChar(4)) + "T\t1\t2\r";
    const wxString columns = wxString(wxUniChar(5)) + "A\tA\t5\t6\r" + wxUniChar(5) + "B\tB\t3\t1\r";
    // Each cell ends in a tab, the last one too, so "1\tx\t\r" is two cells and "1\tx\ty\t\r" is
    // three, one too many. The other bad cases drop a field or a mark, or announce a count that
    // the lines do not match.
    struct Case
    {
        const char* name;
        wxString table;
        bool ok;
    } cases[] = {
        {"whole", head + columns + "1\tx\t\r", true},
        {"empty last cell", head + columns + "1\t\t\r", true},
        {"empty first cell", head + columns + "\tx\t\r", true},
        {"no header mark", "T\t1\t2\r" + columns + "1\tx\t\r", false},
        {"short header", wxString(wxUniChar(4)) + "T\t1\r" + columns, false},
        {"column count", wxString(wxUniChar(4)) + "T\t1\t3\r" + columns + "1\tx\t\r", false},
        {"short column line", head + wxUniChar(5) + "A\tA\t5\r", false},
        {"row count", wxString(wxUniChar(4)) + "T\t2\t2\r" + columns + "1\tx\t\r", false},
        {"cells in a row", head + columns + "1\tx\ty\t\r", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Owns what it reads, so that the partly read tables of the failing cases are freed as
        // well.
        OwnedReading read;
        AssertCounter asserts;
        EXPECT_EQ(read.values.FromString(entry(c.table)), c.ok);
        EXPECT_EQ(asserts.Count() > 0, !c.ok);
        // A failing table stays stored under its key.
        EXPECT_NE(read.values.GetTableAt(0), nullptr);
    }
}
