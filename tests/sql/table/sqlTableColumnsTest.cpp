/*
 * Exercises a table's column operations and checks that whatever refers to columns by index stays
 * right as columns are inserted, moved, retyped or removed. Each test builds its own tables, so no
 * data passes from one test to another, but within a test the steps build on one another and later
 * expectations depend on the order of earlier calls. Two helpers turn the column names and a row's
 * cells into comma-joined text, so one string comparison shows both order and content. Refused
 * calls are checked beside accepted ones, for their return value, for what they leave unchanged
 * and, in places, for the assertions they raise.
 */
#include <functional>
#include <memory>
#include <typeinfo>

#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Columns A, B, C (long) with rows (1, 2, 3) and (4, 5, 6).
std::unique_ptr<sqlTable> Abc()
{
    auto t = std::make_unique<sqlTable>("T");
    t->AddColumnLong("A");
    t->AddColumnLong("B");
    t->AddColumnLong("C");
    for (int r = 0; r < 2; ++r)
    {
        // The row is added before its cells are set. Cell calls take the column first and the row
        // second, and 3 * r + c + 1 gives each cell a different value (c = 2, r = 1 gives 6), so a
        // misplaced column shows up in the row text.
        t->AddRow();
        for (int c = 0; c < 3; ++c)
            t->SetCellInt(c, r, 3 * r + c + 1);
    }
    return t;
}

wxString ColumnNames(const sqlTable& t)
{
    return t.GetRecord()->GetNames(",");
}

// A null cell reads as "-", so it keeps its place in the text. The empty format argument leaves
// the column's own format in force: with "%05ld" a 7 comes out as "00007".
wxString Row(const sqlTable& t, int r)
{
    wxString out;
    for (int c = 0; c < t.GetNbColumns(); ++c)
        out += (c ? "," : "") + t.GetCell(c, r, "", "-");
    return out;
}
} // namespace

TEST(sqlTableColumns, AddingColumnsOfEveryClass)
{
    sqlTable t;
    // Each case pairs a closure that adds one column to t with the class expected in that column.
    // The closures run later, in array order, which is what makes the returned indexes
    // predictable.
    struct Case
    {
        std::function<int()> add;
        const std::type_info* cls;
    } cases[] = {
        {[&] { return t.AddColumnAny("any"); }, &typeid(sqlAny)},
        {[&] { return t.AddColumnChar("char"); }, &typeid(sqlChar)},
        {[&] { return t.AddColumnCharNumber("charnumber"); }, &typeid(sqlCharNumber)},
        {[&] { return t.AddColumnShort("short"); }, &typeid(sqlShort)},
        {[&] { return t.AddColumnLong("long"); }, &typeid(sqlLong)},
        {[&] { return t.AddColumnDouble("double"); }, &typeid(sqlDouble)},
        {[&] { return t.AddColumnChrono("chrono"); }, &typeid(sqlChrono)},
        {[&] { return t.AddColumnRanking("ranking"); }, &typeid(sqlRanking)},
        {[&] { return t.AddColumnDate("date"); }, &typeid(sqlDate)},
        {[&] { return t.AddColumnDatetime("datetime"); }, &typeid(sqlDatetime)},
        {[&] { return t.AddColumnNode("node"); }, &typeid(sqlNode)},
        {[&] { return t.AddColumnObject("object"); }, &typeid(sqlObject)},
    };
    // The row exists before the first column does, so it starts with no cells and each added
    // column has to extend it.
    t.AddRow();
    int expected = 0;
    for (const auto& c : cases)
    {
        // Adding returns the new column's index, so the twelve cases give 0 to 11.
        EXPECT_EQ(c.add(), expected);
        // Dereferencing inside typeid gives the object's actual class rather than the declared
        // type of the pointer.
        EXPECT_EQ(typeid(*t.GetColumn(expected)->GetDataPtr()), *c.cls);
        EXPECT_EQ(t.GetColumnLabel(expected), t.GetColumnName(expected));
        EXPECT_EQ(t.GetColumnStyle(expected), 65);
        // Rows gain a cell of the new class.
        EXPECT_EQ(t.GetRow(0)->GetCount(), expected + 1);
        EXPECT_EQ(typeid(*t.GetCellData(expected, 0)), *c.cls);
        ++expected;
    }
    EXPECT_EQ(t.GetNbColumns(), 12);

    // A width of zero or less is not kept: the class's own width takes its place. A positive width
    // is used as given, for both the stored and the active width.
    sqlTable w;
    w.AddColumnChar("zero", 0);
    w.AddColumnChar("negative", -4);
    w.AddColumnChar("twelve", 12);
    EXPECT_EQ(w.GetColumnWidth(0), 1); // the class's width
    EXPECT_EQ(w.GetColumnWidth(1), 1);
    EXPECT_EQ(w.GetColumnWidth(2), 12);
    EXPECT_EQ(w.GetColumnWidthActive(2), 12);
    // The active width can differ from the stored one. Resetting copies the stored width back (20
    // returns to 12) and reports the three columns of the table, not just the one that had
    // changed.
    w.SetColumnWidthActive(2, 20);
    EXPECT_EQ(w.GetColumnWidthActive(2), 20);
    EXPECT_EQ(w.ResetColumnWidthsActive(), 3);
    EXPECT_EQ(w.GetColumnWidthActive(2), 12);
    // A field whose width is explicitly unset still gets a usable active width once it is in the
    // table, 7 in this case.
    auto* unset = new sqlField(new sqlChrono(), "Tps");
    unset->SetWidth(sqlNoValue);
    w.AddColumn(unset);
    EXPECT_EQ(w.GetColumnWidthActive(3), 7);
}

TEST(sqlTableColumns, InsertingColumns)
{
    auto t = Abc();
    // An index equal to the column count appends, so 3 is valid in a table of three columns. Once
    // the insertion succeeds the table owns the field.
    EXPECT_TRUE(t->InsertColumn(3, new sqlField(new sqlChar(), "D")));
    EXPECT_EQ(ColumnNames(*t), "A,B,C,D");
    // With four columns the valid positions are 0 to 4, so 5 and -1 are refused. A refusal leaves
    // the field alive, which is why the same object can be offered twice.
    auto* refused = new sqlField(new sqlLong(), "E");
    EXPECT_FALSE(t->InsertColumn(5, refused));
    EXPECT_FALSE(t->InsertColumn(-1, refused));
    delete refused; // still the caller's
    EXPECT_EQ(ColumnNames(*t), "A,B,C,D");
    EXPECT_EQ(Row(*t, 1), "4,5,6,-");

    auto* x = new sqlField(new sqlLong(9), "X");
    EXPECT_TRUE(t->InsertColumn(1, x));
    EXPECT_EQ(Row(*t, 0), "1,9,2,3,-"); // every row has a clone of the field's value

    sqlTable other;
    other.AddColumnChar("Rang");
    other.AddColumnLong("Pts");
    // The result is the new column count, 5 + 2 = 7, not the number of columns added. The text
    // argument goes in front of each copied name; the further argument of InsertColumns goes
    // behind it.
    EXPECT_EQ(t->AddColumns(other, "T1_"), 7);
    EXPECT_EQ(ColumnNames(*t), "A,X,B,C,D,T1_Rang,T1_Pts");
    EXPECT_TRUE(t->InsertColumns(0, &other, "", "_2"));
    EXPECT_EQ(ColumnNames(*t), "Rang_2,Pts_2,A,X,B,C,D,T1_Rang,T1_Pts");
    EXPECT_FALSE(t->InsertColumns(0, nullptr));
    EXPECT_FALSE(t->InsertColumnsFromRecord(99, *other.GetRecord()));
    // Nine columns plus two make 11, which also shows that the two refused calls before this one
    // added nothing.
    EXPECT_EQ(t->AddColumnsFromRecord(*other.GetRecord()), 11);
    // A table may copy its own columns.
    sqlTable self;
    self.AddColumnLong("N");
    // Source and destination are the same table, so the copy must stop at the columns present at
    // the start and not go on to those it has just added: N gives N2 and nothing more.
    EXPECT_EQ(self.AddColumns(self, "", "2"), 2);
    EXPECT_EQ(ColumnNames(self), "N,N2");
}

TEST(sqlTableColumns, KeysListsAndMapsFollowInsertedAndRemovedColumns)
{
    auto t = Abc();
    sqlTable ref("Ref");
    ref.AddColumnLong("K");
    // Names are resolved to indexes at once and kept in the order given: the key becomes {1, 2}
    // and the visible list {2, 0}. These stored indexes are what later insertions and removals
    // must adjust.
    t->SetPrimary("B,C");
    t->SetVisibleColumns("C,A");
    t->AddForeignKeyColumn(2, &ref, 0);
    t->AddForeignKey({0, 1}, &ref, {0, 0});
    t->AddRowMap("C");
    t->AddRowMap("A,B");

    // Inserting in front shifts the stored indexes up by one: the key goes from {1, 2} to {2, 3}
    // and the visible list from {2, 0} to {3, 1}. Map lookups keep working because their key texts
    // have not changed.
    t->InsertColumn(0, new sqlField(new sqlChar(), "Z"));
    EXPECT_EQ(t->GetPrimary(), (sqlIndexArray{2, 3}));
    EXPECT_EQ(t->GetVisibleColumns(), (sqlIndexArray{3, 1}));
    EXPECT_EQ(t->FindForeignKeyByColumn(3)->GetColumns(), sqlIndexArray{3});
    EXPECT_EQ(t->FindRowMap("C")->GetColumns(), sqlIndexArray{3});
    EXPECT_EQ(t->FindRowByMap("C", "6"), t->GetRow(1));
    // A map over several columns is searched with the cell texts joined by "|", in the map's
    // column order.
    EXPECT_EQ(t->FindRowByMap("A,B", "1|2"), t->GetRow(0));
    EXPECT_EQ(t->GetPrimaryText(1, "|"), "5|6");

    // B goes: the key loses it, the foreign key over A and B goes, the map
    // over A and B now keys A alone.
    t->RemoveColumnByName("B");
    // C moves down from index 3 to 2 while A stays at 1, so the lists lose B's index and have the
    // higher one lowered.
    EXPECT_EQ(ColumnNames(*t), "Z,A,C");
    EXPECT_EQ(t->GetPrimary(), sqlIndexArray{2});
    EXPECT_EQ(t->GetVisibleColumns(), (sqlIndexArray{2, 1}));
    EXPECT_EQ(t->GetNbForeignKeys(), 1);
    EXPECT_EQ(t->GetForeignKey(0)->GetColumns(), sqlIndexArray{2});
    EXPECT_EQ(t->FindRowMap("A,B"), nullptr);
    EXPECT_EQ(t->FindRowByMap("A", "4"), t->GetRow(1));
    EXPECT_EQ(t->FindRowByMap("C", "3"), t->GetRow(0));

    t->RemoveColumnAt(1, 5); // A and C: count limited to the last column
    EXPECT_EQ(ColumnNames(*t), "Z");
    // Losing their last column leaves the key and the visible list empty, while a foreign key or a
    // map with no column left disappears.
    EXPECT_TRUE(t->GetPrimary().empty());
    EXPECT_TRUE(t->GetVisibleColumns().empty());
    EXPECT_EQ(t->GetNbForeignKeys(), 0);
    EXPECT_EQ(t->FindRowMap("C"), nullptr);
    // Positions outside the table are ignored; with Z alone left, 1 is already past the end.
    t->RemoveColumnAt(-1);
    t->RemoveColumnAt(1);
    EXPECT_EQ(t->GetNbColumns(), 1);
    t->RemoveColumnAt(0, t->GetNbColumns());
    EXPECT_EQ(t->GetNbColumns(), 0);
    // Removing the last column keeps the rows, which then hold no cells.
    EXPECT_EQ(t->GetRow(0)->GetCount(), 0);
}

TEST(sqlTableColumns, MovingColumns)
{
    // The destination comes first and is counted before the source column is taken out. Moving 0
    // to 2 therefore puts A in front of C, at final index 1, and moving 0 to 1 changes nothing. A
    // destination equal to the column count is refused, so 3 does not mean the end.
    struct Case
    {
        int destination, source;
        bool ok;
        const char* names;
        const char* row;
    } cases[] = {
        {0, 2, true, "C,A,B", "3,1,2"}, {2, 0, true, "B,A,C", "2,1,3"}, {1, 1, true, "A,B,C", "1,2,3"},
        {1, 0, true, "A,B,C", "1,2,3"}, {0, 1, true, "B,A,C", "2,1,3"}, {3, 0, false, "A,B,C", "1,2,3"},
        {0, -1, false, "A,B,C", "1,2,3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.destination) + " <- " + std::to_string(c.source));
        // A fresh table for each case keeps one move from affecting the next.
        auto t = Abc();
        EXPECT_EQ(t->MoveColumn(c.destination, c.source), c.ok);
        EXPECT_EQ(ColumnNames(*t), c.names);
        EXPECT_EQ(Row(*t, 0), c.row);
    }

    // Keys, visible list and maps follow the moved columns.
    auto t = Abc();
    t->SetPrimary("A");
    t->SetVisibleColumns("A,B,C");
    // The table refers to itself here, so the foreign key is added to the same table whose columns
    // are about to move.
    t->AddForeignKeyColumn(0, t.get(), 1);
    t->AddRowMap("A,C");
    t->MoveColumn(3 - 1, 0); // A in front of C: B, A, C
    EXPECT_EQ(ColumnNames(*t), "B,A,C");
    EXPECT_EQ(t->GetPrimary(), sqlIndexArray{1});
    // The list still shows A, B, C in that order; just the indexes behind it change, from {0, 1,
    // 2} to {1, 0, 2}.
    EXPECT_EQ(t->GetVisibleColumns(), (sqlIndexArray{1, 0, 2}));
    EXPECT_EQ(t->GetForeignKey(0)->GetColumns(), sqlIndexArray{1});
    EXPECT_EQ(t->FindRowMap("A,C")->GetColumns(), (sqlIndexArray{1, 2}));
    EXPECT_EQ(t->FindRowByMap("A,C", "4|6"), t->GetRow(1));
    EXPECT_EQ(t->GetPrimaryText(0, "|"), "1");

    // Holder values move with their content and flags.
    sqlTable h;
    h.AddColumnLong("N");
    h.AddColumnObject("O");
    h.AddRow();
    wxObject object;
    h.SetCellObject(1, 0, &object);
    // The null flag is cleared explicitly after the object is set, so the check after the move
    // covers both the pointer and the flag.
    h.SetCellNull(1, 0, false);
    EXPECT_TRUE(h.MoveColumn(0, 1));
    EXPECT_EQ(h.GetCellObject(0, 0), &object);
    EXPECT_FALSE(h.IsCellNull(0, 0));
}

TEST(sqlTableColumns, RowMapKeysAreTheCellTextsWhateverTheirCharacters)
{
    sqlTable t;
    t.AddColumnChar("Nom");
    t.AddColumnLong("N");
    t.AddColumnChrono("Tps");
    // The names cover accented letters, a text that contains the key separator, an empty text and
    // a long one.
    const wchar_t* const names[] = {L"\u00e9t\u00e9", L"\u20ac|x", L"", L"long name beyond a few bytes \u00ff"};
    for (int i = 0; i < 4; ++i)
    {
        t.AddRow();
        t.SetCell(0, i, names[i]);
        // Row 2 gets no number, so its part of the key is empty. Row 1 gets the smallest 32-bit
        // value, written as a subtraction because 2147483648 does not fit an int.
        if (i != 2)
            t.SetCellInt(1, i, i == 1 ? -2147483647 - 1 : i * 1000);
        t.SetCellInt(2, i, 61000 + i);
    }
    // The maps are created after the rows are filled, so they must take in rows that already
    // exist.
    t.AddRowMap("Nom,N");
    t.AddRowMap("N");
    t.AddRowMap("Tps");
    for (int i = 0; i < 4; ++i)
    {
        // KeyText builds the same text the map searches by, for example "long name beyond a few
        // bytes ÿ|3000" for row 3.
        const wxString key = sqlRowMap::KeyText(*t.GetRow(i), {0, 1});
        EXPECT_EQ(t.FindRowByMap("Nom,N", key), t.GetRow(i)) << key;
        EXPECT_EQ(t.FindRowByMap("N", t.GetCell(1, i)), t.GetRow(i));
        // A time is looked up by its UnLoad text, not by its displayed cell text.
        EXPECT_EQ(t.FindRowByMap("Tps", t.GetCellData(2, i)->UnLoad()), t.GetRow(i));
    }
    // The "|" inside the name is not escaped: the key is the plain name, a separator and the
    // number. Two empty parts leave the separator alone, as the next lookup shows.
    EXPECT_EQ(t.FindRowByMap("Nom,N", L"\u20ac|x|-2147483648"), t.GetRow(1));
    EXPECT_EQ(t.FindRowByMap("Nom,N", "|"), t.GetRow(2));
    EXPECT_EQ(t.FindRowByMap("N", ""), t.GetRow(2));
    // Matching is exact: a trailing blank or a capital letter in place of a small one finds
    // nothing.
    EXPECT_EQ(t.FindRowByMap("Nom,N", L"\u00e9t\u00e9|0 "), nullptr);
    EXPECT_EQ(t.FindRowByMap("Nom,N", L"\u00c9t\u00e9|0"), nullptr);
    // A row added later and a row whose key changed.
    t.AddRow();
    // The key cells are filled before the row is handed to the maps, so it is entered under its
    // final text "é|7".
    t.SetCell(0, 4, L"\u00e9");
    t.SetCellInt(1, 4, 7);
    t.AddRowToMaps(t.GetRow(4));
    EXPECT_EQ(t.FindRowByMap("Nom,N", L"\u00e9|7"), t.GetRow(4));
    // Removing a row takes it out of the maps too, so a lookup cannot return a row that is gone.
    // The count returns to the four original rows.
    t.RemoveRowAt(4);
    EXPECT_EQ(t.FindRowByMap("Nom,N", L"\u00e9|7"), nullptr);
    EXPECT_EQ(t.FindRowMap("Nom,N")->GetCount(), 4u);
}

TEST(sqlTableColumns, ChangingAndCopyingColumns)
{
    sqlTable t;
    t.AddColumnChar("Code");
    t.AddColumnLong("N");
    t.AddRow();
    t.AddRow();
    t.AddRow();
    t.SetCell(0, 0, "12");
    t.SetCell(0, 1, "0042");
    t.AddRowMap("Code");
    EXPECT_EQ(t.FindRowByMap("Code", "0042"), t.GetRow(1));
    // Each value is converted to the new class: "0042" becomes 42, and the null in row 2 stays
    // null instead of becoming 0. The width is replaced by that of the new class.
    EXPECT_TRUE(t.ChangeColumn(0, new sqlLong()));
    EXPECT_EQ(t.GetColumnType(0), sqlTypeLong);
    EXPECT_EQ(t.GetCellInt(0, 0), 12);
    EXPECT_EQ(t.GetCellInt(0, 1), 42);
    EXPECT_TRUE(t.IsCellNull(0, 2));
    EXPECT_EQ(t.GetColumnWidth(0), 6);
    // The map follows the new canonical texts.
    EXPECT_EQ(t.FindRowByMap("Code", "42"), t.GetRow(1));
    EXPECT_EQ(t.FindRowByMap("Code", "0042"), nullptr);

    // A bad index, a null value and an unknown name are all refused. The value stays with the
    // caller after a refusal, so it is offered twice and then deleted here.
    auto* refused = new sqlDouble();
    EXPECT_FALSE(t.ChangeColumn(2, refused));
    EXPECT_FALSE(t.ChangeColumn(0, nullptr));
    EXPECT_FALSE(t.ChangeColumnByName("X", refused));
    delete refused;
    EXPECT_TRUE(t.ChangeColumnByName("N", new sqlChar()));
    EXPECT_EQ(t.GetColumnType(1), sqlTypeText);

    // The destination comes first: column 0 is copied into column 1, and the numbers arrive as
    // text because the destination keeps its class.
    EXPECT_TRUE(t.CopyColumn(1, 0));
    EXPECT_EQ(t.GetCell(1, 1), "42");
    EXPECT_EQ(t.GetColumnType(1), sqlTypeText); // both keep their classes
    EXPECT_FALSE(t.CopyColumn(2, 0));
}

TEST(sqlTableColumns, PropertiesByIndexAndName)
{
    auto t = Abc();
    t->SetColumnLabelByName("A", "Alpha");
    t->SetColumnFormatByName("B", "%03ld");
    t->SetColumnTypeNameByName("C", "long");
    t->SetColumnAlignmentByName("A", 4);
    t->SetColumnWidthByName("B", 9);
    // After the rename the column answers to "Gamma", so later lookups use that name.
    t->SetColumnNameByName("C", "Gamma");
    EXPECT_EQ(t->GetColumnLabel(0), "Alpha");
    EXPECT_EQ(t->GetCell(1, 0), "002");
    EXPECT_EQ(t->GetColumnTypeName(2), "long");
    EXPECT_EQ(t->GetColumnAlignmentByName("A"), 4);
    EXPECT_EQ(t->GetColumnWidthByName("B"), 9);
    EXPECT_EQ(t->GetColumnName(2), "Gamma");
    EXPECT_EQ(t->GetColumnSize(0), 4);
    EXPECT_EQ(t->GetColumnByName("Gamma"), t->GetColumn(2));
    EXPECT_EQ(t->GetColumn(3), nullptr);
    EXPECT_EQ(t->GetColumn(-1), nullptr);

    // A bad index or unknown name gives an empty text, zero or no effect. The last member tells
    // whether the call must also raise an assertion, which differs from one property to another.
    struct Case
    {
        const char* name;
        // Setters have no result to test, so their closures return true just to fit this
        // signature; what counts for them is the assertion.
        std::function<bool()> check;
        bool asserts;
    } cases[] = {
        {"name", [&] { return t->GetColumnName(3).empty(); }, false},
        {"label", [&] { return t->GetColumnLabelByName("X").empty(); }, false},
        {"format", [&] { return t->GetColumnFormat(-1).empty(); }, true},
        {"typename", [&] { return t->GetColumnTypeNameByName("X").empty(); }, true},
        {"style", [&] { return t->GetColumnStyle(3) == 0; }, true},
        {"alignment", [&] { return t->GetColumnAlignment(3) == 0; }, true},
        {"width", [&] { return t->GetColumnWidth(3) == 0; }, true},
        {"width active", [&] { return t->GetColumnWidthActiveByName("X") == 0; }, true},
        {"type", [&] { return t->GetColumnType(3) == 0; }, true},
        {"size", [&] { return t->GetColumnSizeByName("X") == 0; }, true},
        {"set format", [&] { t->SetColumnFormatByName("X", "%d"); return true; }, true},
        {"set typename", [&] { t->SetColumnTypeNameByName("X", "x"); return true; }, true},
        {"set width", [&] { t->SetColumnWidth(3, 1); return true; }, true},
        {"read-only", [&] { return !t->IsColumnReadOnly(3); }, false},
        {"modify style by name", [&] { t->ModifyColumnStyleByName("X", 1, 0); return true; }, false},
    };
    for (const auto& c : cases)
    {
        // A new counter in each pass keeps one call's assertions from counting towards the next.
        AssertCounter asserts;
        EXPECT_TRUE(c.check()) << c.name;
        EXPECT_EQ(asserts.Count() > 0, c.asserts) << c.name;
    }

    // Style bits.
    EXPECT_EQ(t->GetNbColumnsStyle1(), 3);
    t->SetColumnStyle1(0, 0);
    t->SetColumnStyle1(1, 2); // any value but 1 clears
    EXPECT_FALSE(t->IsColumnStyle1(0));
    // Columns 0 and 1 have lost the bit, so column 2 alone still counts.
    EXPECT_EQ(t->GetNbColumnsStyle1(), 1);
    t->SetColumnStyle1(0, 1);
    EXPECT_TRUE(t->IsColumnStyle1(0));
    t->SetColumnReadOnly(1, 0x100); // low byte zero: clears
    EXPECT_FALSE(t->IsColumnReadOnly(1));
    t->SetColumnReadOnly(1, 1);
    EXPECT_TRUE(t->IsColumnReadOnly(1));
    t->SetColumnReadOnly(7, 1);
    // The second argument is the bits to set and the third the bits to clear: 65 with 16 added and
    // 64 removed gives 17.
    t->ModifyColumnStyle(2, 16, 64);
    EXPECT_EQ(t->GetColumnStyle(2), 17);
    t->SetColumnStyleByName("A", 3);
    EXPECT_EQ(t->GetColumnStyleByName("A"), 3);
}

TEST(sqlTableColumns, ContentsAndNewTables)
{
    sqlTable t;
    t.AddColumnChar("Nom");
    t.AddColumnLong("N");
    t.AddColumnLong("Vide");
    EXPECT_EQ(t.GetColumnMaxLength(0), 0);
    t.AddRow();
    t.AddRow();
    t.SetCell(0, 0, "Dupont");
    t.SetCell(0, 1, "Li");
    t.SetCellInt(1, 1, 7);
    // The length is measured on the formatted text, so the 7 counts as "00007", five characters.
    t.SetColumnFormat(1, "%05ld");
    EXPECT_EQ(t.GetColumnMaxLength(0), 6);
    EXPECT_EQ(t.GetColumnMaxLengthByName("N"), 5);
    EXPECT_EQ(t.GetColumnMaxLength(-1), 0);
    // A column with no value gives -1, not 0, so the result must not be used directly as a true or
    // false value.
    EXPECT_EQ(t.IsColumnFilled(1), 1);
    EXPECT_EQ(t.IsColumnFilled(2), -1);
    // The names are tried in the order listed: Vide holds nothing, so N answers before Nom is
    // reached.
    EXPECT_EQ(t.GetFirstFilledColumnByNames("Vide,N,Nom"), 1);
    EXPECT_EQ(t.GetFirstFilledColumn({2}), -1);

    // Both copying calls return a table the caller must delete. This one carries over the columns
    // but neither the rows nor the table's name.
    std::unique_ptr<sqlTable> clone(t.CloneColumns());
    EXPECT_EQ(ColumnNames(*clone), "Nom,N,Vide");
    EXPECT_EQ(clone->GetNbRows(), 0);
    EXPECT_EQ(clone->GetName(), "");
    // Columns come out in the order listed, with blanks around the names dropped. The rows are
    // copied, and the number format goes with its column.
    std::unique_ptr<sqlTable> some(t.CopyColumns("N, Nom"));
    EXPECT_EQ(ColumnNames(*some), "N,Nom");
    ASSERT_EQ(some->GetNbRows(), 2);
    EXPECT_EQ(Row(*some, 1), "00007,Li");
    EXPECT_EQ(Row(*some, 0), "-,Dupont");

    sqlIndexArray indexes{9};
    t.GetColumnsIndex("N, Nom", indexes);
    EXPECT_EQ(indexes, (sqlIndexArray{9, 1, 0})); // appended, not cleared
    AssertCounter asserts;
    indexes.clear();
    // An unknown name raises one assertion and is skipped, while the names that were found are
    // still appended.
    t.GetColumnsIndex("N,X", indexes);
    EXPECT_EQ(indexes, sqlIndexArray{1});
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(sqlTableColumns, VisibleColumns)
{
    auto t = Abc();
    // With no list set yet, an empty text selects every column in table order.
    EXPECT_TRUE(t->SetVisibleColumns(""));
    EXPECT_EQ(t->GetVisibleColumns(), (sqlIndexArray{0, 1, 2}));
    EXPECT_TRUE(t->SetVisibleColumns("C"));
    EXPECT_TRUE(t->SetVisibleColumns("")); // a list already set stays
    EXPECT_EQ(t->GetVisibleColumns(), sqlIndexArray{2});
    {
        AssertCounter asserts;
        EXPECT_FALSE(t->SetVisibleColumns("A,X,B"));
        EXPECT_EQ(asserts.Count(), 1);
    }
    // The failed call has still replaced the list, with the known names A and B, so a false result
    // does not mean nothing changed.
    EXPECT_EQ(t->GetVisibleColumns(), (sqlIndexArray{0, 1}));
    EXPECT_TRUE(t->AddVisibleColumn("A")); // a column may show twice
    EXPECT_FALSE(t->AddVisibleColumn("X"));
    EXPECT_TRUE(t->AddVisibleColumnIndex(2));
    EXPECT_FALSE(t->AddVisibleColumnIndex(3));
    EXPECT_EQ(t->GetVisibleColumnsCount(), 4);
    // Positions in the visible list are not column indexes: the list is now {0, 1, 0, 2}, so
    // position 3 shows column 2. Searching for column 0 gives its first position, 0, though it
    // also appears at 2.
    EXPECT_EQ(t->GetVisibleColumnsIndex(3), 2);
    EXPECT_EQ(t->GetVisibleColumnsIndex(4), -1);
    EXPECT_EQ(t->FindVisibleColumnsIndex(0), 0);
    EXPECT_EQ(t->FindVisibleColumnsIndexByName("C"), 3);
    EXPECT_EQ(t->FindVisibleColumnsIndex(-1), -1);
    EXPECT_EQ(t->GetVisibleColumn(1), t->GetColumn(1));
    EXPECT_EQ(t->GetVisibleColumnName(3), "C");
    t->SetColumnLabel(2, "Gamma");
    EXPECT_EQ(t->GetVisibleColumnLabel(3), "Gamma");
    EXPECT_EQ(t->GetVisibleColumnWidth(3), 6);
    EXPECT_EQ(t->GetVisibleCell(3, 1), "6");
    EXPECT_EQ(t->GetVisibleCellData(3, 1), t->GetCellData(2, 1));
    {
        AssertCounter asserts;
        EXPECT_EQ(t->GetVisibleColumn(9), nullptr);
        EXPECT_EQ(t->GetVisibleColumnName(9), "");
        EXPECT_EQ(t->GetVisibleColumnWidth(-1), 0);
        EXPECT_EQ(t->GetVisibleCell(9, 0), "");
        EXPECT_EQ(t->GetVisibleCellData(9, 0), nullptr);
        EXPECT_EQ(asserts.Count(), 5);
    }
    // Removal works by position, so the first A goes and its second appearance stays. Three
    // entries remain, which puts position 3 out of range.
    EXPECT_TRUE(t->RemoveVisibleColumnAt(0));
    EXPECT_FALSE(t->RemoveVisibleColumnAt(3));
    EXPECT_EQ(t->GetVisibleColumns(), (sqlIndexArray{1, 0, 2}));
    t->ClearVisibleColumns();
    EXPECT_EQ(t->GetVisibleColumnsCount(), 0);
}

TEST(sqlTableColumns, ForeignKeys)
{
    auto t = Abc();
    // The referenced table has no columns, yet keys to its columns are accepted, so adding a key
    // does not check the referenced indexes.
    sqlTable ref;
    // The result is the new key's index, or -1 when the two lists differ in length; a refused key
    // is not counted.
    EXPECT_EQ(t->AddForeignKey({0, 1}, &ref, {0, 1}), 0);
    EXPECT_EQ(t->AddForeignKeyColumn(1, &ref, 0), 1);
    EXPECT_EQ(t->AddForeignKey({1, 2}, &ref, {0, 1}), 2);
    EXPECT_EQ(t->AddForeignKey({1}, &ref, {0, 1}), -1); // unequal lists
    EXPECT_EQ(t->GetNbForeignKeys(), 3);
    EXPECT_EQ(t->FindForeignKeyByColumn(1), t->GetForeignKey(1)); // the one-column key first
    EXPECT_EQ(t->FindForeignKeyByColumn(0), t->GetForeignKey(0));
    EXPECT_EQ(t->FindForeignKeyByColumn(2), t->GetForeignKey(2));
    EXPECT_EQ(t->FindForeignKey({1}), t->GetForeignKey(1));
    // A list finds a key that begins with its columns: {0} finds {0, 1}, but {2} does not find {1,
    // 2}. An empty list finds nothing.
    EXPECT_EQ(t->FindForeignKey({0}), t->GetForeignKey(0));
    EXPECT_EQ(t->FindForeignKey({1, 2}), t->GetForeignKey(2));
    EXPECT_EQ(t->FindForeignKey({2}), nullptr);
    EXPECT_EQ(t->FindForeignKey({}), nullptr);
    EXPECT_EQ(t->GetForeignKey(0)->GetReferencedColumns(), (sqlIndexArray{0, 1}));
    // The key keeps the order of the names given, not the table's order, and the blank after the
    // comma is ignored.
    t->SetPrimary("C, A");
    EXPECT_EQ(t->GetPrimary(), (sqlIndexArray{2, 0}));
}
