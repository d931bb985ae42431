/*
 * Exercises the rows of sqlTable through its public calls: typed cell access, adding and removing
 * rows, copying between tables, and look-ups by scan, by halving and by primary key. Most tests
 * start from the same small four-column table, add rows to it and compare the whole code column as
 * one joined text. Two things recur: rows are addressed by index, by row object or by id, and the
 * table's own column record supplies or receives values when a call names no other record. Refused
 * calls are checked twice, by their neutral result and by the number of asserts raised while an
 * AssertCounter is in scope. Such a counter is therefore created just before the calls it has to
 * count.
 */
#include <functional>
#include <memory>
#include <vector>

#include <wx/xml/xml.h>

#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Code (long), Nom (text), Date (date), Tps (chrono).
std::unique_ptr<sqlTable> People()
{
    auto t = std::make_unique<sqlTable>("Coureur");
    t->AddColumnLong("Code");
    t->AddColumnChar("Nom");
    t->AddColumnDate("Date");
    t->AddColumnChrono("Tps");
    return t;
}

// Fills only columns 0 and 1, so the date and time cells keep what AddRow gave them. The returned
// index is the new row's place, which later insertions or removals can shift.
int AddPerson(sqlTable& t, int code, const char* name)
{
    const int r = t.AddRow();
    t.SetCellInt(0, r, code);
    t.SetCell(1, r, name);
    return r;
}

// Joins column 0 of every row with commas, so one comparison checks row count, order and values
// together. A null cell shows as "-": codes 10, null, 13 give "10,-,13". A column format would
// show up in this text too.
wxString Codes(const sqlTable& t)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out += (r ? "," : "") + t.GetCell(0, r, "", "-");
    return out;
}
} // namespace

// Every accessor must answer a coordinate outside the table with its neutral result and an assert:
// getters return the caller's default, nullptr or 0, and setters return false.
TEST(sqlTableRows, TypedGettersOnBadCoordinates)
{
    auto t = People();
    AddPerson(*t, 1, "A");
    wxDateTime fallback(1, wxDateTime::Jan, 2000);
    struct Coordinates
    {
        // The table has columns 0 to 3 and the single row 0. Each pair therefore steps just
        // outside on one side while its other coordinate stays valid, which shows that both are
        // checked and at both ends.
        int column, row;
    } bad[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 1}};
    for (const auto& at : bad)
    {
        SCOPED_TRACE(std::to_string(at.column) + "," + std::to_string(at.row));
        struct Case
        {
            const char* name;
            // Returns true when the accessor gave its neutral result. The defaults passed in (-7,
            // 3, 2.5, "nul") differ from what the cells hold, so a returned default can't be
            // mistaken for a cell's value.
            std::function<bool()> neutral;
        } cases[] = {
            {"GetCellData", [&] { return t->GetCellData(at.column, at.row) == nullptr; }},
            {"GetCell", [&] { return t->GetCell(at.column, at.row, "", "nul") == "nul"; }},
            {"GetCellInt", [&] { return t->GetCellInt(at.column, at.row, -7) == -7; }},
            {"GetCellShort", [&] { return t->GetCellShort(at.column, at.row, 3) == 3; }},
            {"GetCellDouble", [&] { return t->GetCellDouble(at.column, at.row, 2.5) == 2.5; }},
            {"GetCellDateTimeValue", [&] { return t->GetCellDateTimeValue(at.column, at.row, fallback) == fallback; }},
            {"GetCellDate", [&] { return t->GetCellDate(at.column, at.row) == nullptr; }},
            {"GetCellDatetime", [&] { return t->GetCellDatetime(at.column, at.row) == nullptr; }},
            {"GetCellSmallDatetime", [&] { return t->GetCellSmallDatetime(at.column, at.row) == nullptr; }},
            {"GetCellAny", [&] { return t->GetCellAny(at.column, at.row) == nullptr; }},
            {"GetCellObject", [&] { return t->GetCellObject(at.column, at.row) == nullptr; }},
            {"GetCellNode", [&] { return t->GetCellNode(at.column, at.row) == nullptr; }},
            {"GetCellAsInt", [&] { return t->GetCellAsInt(at.column, at.row) == 0; }},
            {"GetCellAnyInt", [&] { return t->GetCellAnyInt(at.column, at.row) == 0; }},
            {"IsCellNull", [&] { return t->IsCellNull(at.column, at.row); }},
            {"SetCell", [&] { return !t->SetCell(at.column, at.row, "5"); }},
            {"SetCellInt", [&] { return !t->SetCellInt(at.column, at.row, 5); }},
            {"SetCellShort", [&] { return !t->SetCellShort(at.column, at.row, 5); }},
            {"SetCellDouble", [&] { return !t->SetCellDouble(at.column, at.row, 5); }},
            {"SetCellDateTimeValue", [&] { return !t->SetCellDateTimeValue(at.column, at.row, fallback); }},
            {"SetCellNull", [&] { return !t->SetCellNull(at.column, at.row); }},
            {"AddToCellInt", [&] { return !t->AddToCellInt(at.column, at.row, 1); }},
            {"AddToCellShort", [&] { return !t->AddToCellShort(at.column, at.row, 1); }},
        };
        for (const auto& c : cases)
        {
            // A new counter for each accessor, so that one which stays silent can't hide behind
            // the asserts of another. The exact number is left open here; only zero fails.
            AssertCounter asserts;
            EXPECT_TRUE(c.neutral()) << c.name;
            EXPECT_GE(asserts.Count(), 1) << c.name;
        }
    }
    // By unknown names too.
    AssertCounter asserts;
    // Seven calls follow before the count is read, and each must assert exactly once. Six use a
    // column name that doesn't exist; the one on "Code" has a valid name but row 5, which is
    // missing.
    EXPECT_EQ(t->GetCellIntByName("X", 0, -7), -7);
    EXPECT_EQ(t->GetCellByName("Code", 5, "", "nul"), "nul");
    EXPECT_EQ(t->GetCellAnyByName("X", 0), nullptr);
    EXPECT_EQ(t->GetCellObjectByName("X", 0), nullptr);
    EXPECT_EQ(t->GetCellNodeByName("X", 0), nullptr);
    EXPECT_FALSE(t->SetCellAnyByName("X", 0, wxAny(1)));
    EXPECT_FALSE(t->SetCellObjectByName("X", 0, nullptr));
    EXPECT_EQ(asserts.Count(), 7);
    EXPECT_EQ(t->GetCellInt(0, 0), 1); // nothing changed
    // A missing row has fixed answers as well: state 6, id -1, no row object and mark 0. Callers
    // can tell it from a real row by the id or the null pointer, since 0 is also a possible mark.
    EXPECT_EQ(t->GetRowState(1), 6);
    EXPECT_EQ(t->GetRowState(-1), 6);
    EXPECT_EQ(t->GetRowId(1), -1);
    EXPECT_EQ(t->GetRow(1), nullptr);
    EXPECT_EQ(t->GetRowMark(1), 0);
}

TEST(sqlTableRows, TypedGettersAndSetters)
{
    auto t = People();
    // The added columns follow the four existing ones, so S is 4, D 5, Any 6, Obj 7, Node 8 and
    // Quand 9. The bare column numbers below depend on this order.
    t->AddColumnShort("S");
    t->AddColumnDouble("D");
    t->AddColumnAny("Any");
    t->AddColumnObject("Obj");
    t->AddColumnNode("Node");
    t->AddColumnDatetime("Quand");
    const int r = AddPerson(*t, 12, "Dupont");
    t->SetColumnFormat(0, "%04ld");
    EXPECT_EQ(t->GetCell(0, r), "0012"); // the column's format
    // A format given in the call takes the place of the column's format for that one read.
    EXPECT_EQ(t->GetCell(0, r, "%ld"), "12");
    EXPECT_EQ(t->GetCellByName("Tps", r, "", "nul"), "nul");
    EXPECT_EQ(t->GetCellInt(3, r, 5), -1); // a null time reads -1, its class's rule
    EXPECT_EQ(t->GetCellIntByName("S", r, 5), 5); // null: the default
    // The text is read day first: 10/12/2021 becomes 10 December, shown as 2021/12/10 in the
    // canonical form.
    EXPECT_TRUE(t->SetCell(2, r, "10/12/2021"));
    EXPECT_EQ(t->GetCellDate(2, r)->UnLoad(), "2021/12/10");
    // The two integer readings differ. GetCellAsInt gives 2021 for the date and 0 for a text
    // without digits, while GetCellAnyInt gives 0 for the date and, further down, 8 for a datetime
    // at 08:05.
    EXPECT_EQ(t->GetCellAsInt(2, r), 2021);
    EXPECT_EQ(t->GetCellAnyInt(2, r), 0);
    EXPECT_EQ(t->GetCellAsInt(1, r), 0);
    EXPECT_EQ(t->GetCellAsInt(0, r), 12);
    // The typed getter doesn't convert: a date cell asked for as a datetime gives nullptr,
    // although it holds a value.
    EXPECT_EQ(t->GetCellDatetime(2, r), nullptr);
    EXPECT_TRUE(t->SetCellByName("Quand", r, "2021/12/10 08:05:03.007"));
    EXPECT_EQ(t->GetCellDatetimeByName("Quand", r)->GetMillisecond(), 7);
    EXPECT_EQ(t->GetCellAnyIntByName("Quand", r), 8);

    EXPECT_TRUE(t->SetCellShort(4, r, 3));
    // 3 + 32767 is 32770, which doesn't fit in 16 bits; less 65536 it is -32766. The call still
    // returns true, so the caller gets no sign of the overflow.
    EXPECT_TRUE(t->AddToCellShort(4, r, 32767));
    EXPECT_EQ(t->GetCellShort(4, r), -32766); // cut to 16 bits
    EXPECT_TRUE(t->SetCellNull(4, r));
    EXPECT_TRUE(t->AddToCellShortByName("S", r, 2));
    EXPECT_EQ(t->GetCellShort(4, r), 2); // null counts as 0
    EXPECT_TRUE(t->AddToCellInt(0, r, 30));
    EXPECT_EQ(t->GetCellInt(0, r), 42);
    EXPECT_TRUE(t->SetCellDouble(5, r, 2.5));
    EXPECT_DOUBLE_EQ(t->GetCellDoubleByName("D", r), 2.5);
    // The fraction is dropped: 2.5 reads as 2.
    EXPECT_EQ(t->GetCellAsInt(5, r), 2);

    // Both live on this test's stack and go before the table does. The cells must hold bare
    // addresses, which the table neither deletes nor follows when it is destroyed.
    wxObject object;
    wxXmlNode node(wxXML_ELEMENT_NODE, "n");
    EXPECT_TRUE(t->SetCellAny(6, r, wxAny(7)));
    EXPECT_EQ(t->GetCellAny(6, r)->As<int>(), 7);
    EXPECT_TRUE(t->SetCellObjectByName("Obj", r, &object));
    EXPECT_EQ(t->GetCellObject(7, r), &object);
    EXPECT_TRUE(t->SetCellNode(8, r, &node));
    EXPECT_EQ(t->GetCellNodeByName("Node", r), &node);
    // Any, object and node cells don't stand in for one another. A setter of the wrong kind
    // returns false and leaves the cell alone, and a getter of the wrong kind gives nullptr.
    EXPECT_FALSE(t->SetCellAny(7, r, wxAny(7)));
    EXPECT_FALSE(t->SetCellObject(6, r, &object));
    {
        AssertCounter asserts;
        EXPECT_FALSE(t->SetCellNode(6, r, &node));
        EXPECT_EQ(asserts.Count(), 1);
    }
    EXPECT_EQ(t->GetCellAny(7, r), nullptr);
    EXPECT_EQ(t->GetCellObject(6, r), nullptr);

    // On a row object.
    sqlRow* row = t->GetRow(r);
    // The row-object calls reach the same cells as the index calls and still apply the column's
    // format: 12 + 30 is 42, shown as "0042". They need the table as well as the row, since names
    // and formats belong to the columns.
    EXPECT_EQ(t->GetRowCell(row, 0), "0042");
    EXPECT_EQ(t->GetRowCellByName(row, "Nom"), "Dupont");
    EXPECT_EQ(t->GetRowCellInt(row, 0), 42);
    EXPECT_EQ(t->GetRowCellShortByName(row, "S"), 2);
    EXPECT_DOUBLE_EQ(t->GetRowCellDouble(row, 5), 2.5);
    EXPECT_EQ(t->GetRowCellAny(row, 6)->As<int>(), 7);
    EXPECT_EQ(t->GetRowCellObjectByName(row, "Obj"), &object);
    EXPECT_EQ(t->GetRowCellData(row, 1), t->GetCellData(1, r));
    EXPECT_TRUE(t->SetRowCell(row, 0, "77"));
    EXPECT_TRUE(t->SetRowCellIntByName(row, "Code", 78));
    EXPECT_TRUE(t->SetRowCellShort(row, 4, 9));
    EXPECT_TRUE(t->SetRowCellDouble(row, 5, 9.5));
    EXPECT_TRUE(t->SetRowCellObject(row, 7, nullptr));
    // Column 6 is an Any column, so even a null object is refused there, whereas the object column
    // 7 has just accepted one.
    EXPECT_FALSE(t->SetRowCellObject(row, 6, nullptr));
    EXPECT_TRUE(t->SetRowCellNullByName(row, "Nom"));
    EXPECT_TRUE(t->IsCellNull(1, r));
    EXPECT_FALSE(t->SetRowCellNull(row, 99));
    // A null row is refused on writing and gives the caller's default on reading, just as a column
    // number past the end does.
    EXPECT_FALSE(t->SetRowCellInt(nullptr, 0, 1));
    EXPECT_EQ(t->GetRowCellInt(nullptr, 0, -3), -3);
    EXPECT_EQ(t->GetRowCellData(row, 99), nullptr);
    AssertCounter asserts;
    EXPECT_EQ(t->GetRowCell(nullptr, 0, "", "nul"), "nul");
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(sqlTableRows, NullsNumberingAndWholeRows)
{
    auto t = People();
    for (int i = 0; i < 4; ++i)
        AddPerson(*t, 10 + i, "X");
    t->SetCellsNull(0, 2, 1, 2); // Code and Nom of rows 1 and 2
    EXPECT_EQ(Codes(*t), "10,-,-,13");
    EXPECT_TRUE(t->IsCellNull(1, 2));
    EXPECT_FALSE(t->IsCellNull(1, 3));
    t->SetCellsNull(1, 5, -1, 0); // every row, missing cells skipped
    EXPECT_TRUE(t->IsCellNull(1, 0));
    // Numbers run from 1 in row order and overwrite what is there, nulls included: 10,-,-,13
    // becomes 1,2,3,4. The next call does the same in a text column, and a missing column returns
    // false.
    EXPECT_TRUE(t->NumberRows(0));
    EXPECT_EQ(Codes(*t), "1,2,3,4");
    EXPECT_TRUE(t->NumberRows(1));
    EXPECT_EQ(t->GetCell(1, 3), "4");
    EXPECT_FALSE(t->NumberRows(9));

    // Row 0 still holds a code and a number in Nom here. It counts as null only after both have
    // been cleared, and the missing row 9 counts as null from the start.
    EXPECT_FALSE(t->IsRowNull(0));
    t->SetCellNull(0, 0);
    EXPECT_TRUE(t->IsRowNull(1) == false);
    t->SetCellNull(1, 0);
    EXPECT_TRUE(t->IsRowNull(0));
    EXPECT_TRUE(t->IsRowNull(9));

    EXPECT_FALSE(t->IsPrimaryNull(0)); // no primary key
    t->SetPrimary("Code,Nom");
    EXPECT_TRUE(t->IsPrimaryNull(0));
    EXPECT_FALSE(t->IsPrimaryNull(1));
    // Row -1 stands for the column record. With Code 5 but Nom still null the key counts as null,
    // so a single null key column is enough; setting Nom completes the key.
    t->GetRecord()->SetLong(0, 5);
    EXPECT_TRUE(t->IsPrimaryNull(-1));
    t->GetRecord()->Set(1, "a");
    EXPECT_FALSE(t->IsPrimaryNull(-1));
}

// A row is found again by address and id wherever rows added since moved
// it, and not once it went, even when a new row took its address.
TEST(sqlTableRows, FindRowAtFollowsARowByAddressAndId)
{
    auto t = People();
    for (int code = 1; code <= 5; ++code)
        AddPerson(*t, code, "P");
    sqlRow* row = t->GetRow(2);
    const int id = row->GetId();
    struct Case
    {
        int place;
        int expected;
    };
    // The place is only a hint. The row is found at index 2 whether the hint is exact, one off on
    // either side, further away or outside the table.
    for (const Case c : {Case{2, 2}, Case{1, 2}, Case{3, 2}, Case{0, 2}, Case{-1, 2}, Case{9, 2}})
        EXPECT_EQ(t->FindRowAt(row, id, c.place), c.expected) << c.place;
    EXPECT_EQ(t->FindRowAt(row, id + 1000, 2), -1);
    t->GetRecord()->SetLong(0, 9);
    // Inserting in front moves the row from index 2 to 3 but keeps its object and id, so the
    // outdated hint 2 still leads to it.
    t->InsertRow(0);
    EXPECT_EQ(t->FindRowAt(row, id, 2), 3);
    // The address now matches but the id doesn't. Both have to agree, since an address alone may
    // belong to a later row.
    row->SetId(id + 1); // another row at the same address
    EXPECT_EQ(t->FindRowAt(row, id, 3), -1);
    EXPECT_EQ(t->FindRowAt(nullptr, id, 0), -1);
}

TEST(sqlTableRows, AddingAndInsertingRows)
{
    auto t = People();
    EXPECT_EQ(AddPerson(*t, 1, "A"), 0);
    EXPECT_EQ(AddPerson(*t, 2, "B"), 1);
    EXPECT_EQ(AddPerson(*t, 3, "C"), 2);
    // A reference to the table's own column record. InsertRow without a record takes its cell
    // values from there, so each code must be set before the insertion that uses it.
    sqlRecord& current = *t->GetRecord();
    current.SetLong(0, 7);
    // InsertRow pulls a place outside the table to the nearest end: -5 becomes 0, and 99 becomes 4
    // when four rows exist.
    EXPECT_EQ(t->GetRowIndex(t->InsertRow(-5)), 0);
    current.SetLong(0, 8);
    EXPECT_EQ(t->GetRowIndex(t->InsertRow(99)), 4);
    EXPECT_EQ(Codes(*t), "7,1,2,3,8");
    EXPECT_EQ(t->GetRowIndex(nullptr), -1);

    // The record has two fields for four columns, with names that match none of them, so values go
    // in by position. The remaining cells become nulls of their own column's class, which is why
    // the last one must be a sqlChrono.
    sqlRecord two;
    two.AddField(new sqlField(new sqlLong(5), "a"));
    two.AddField(new sqlField(new sqlChar(sqlTypeText, "E"), "b"));
    sqlRow* row = t->InsertRow(1, &two);
    EXPECT_EQ(row->GetCount(), 4);
    EXPECT_EQ(t->GetCell(0, 1), "5");
    EXPECT_EQ(t->GetCell(1, 1), "E");
    EXPECT_TRUE(t->IsCellNull(2, 1));
    EXPECT_TRUE(t->IsCellNull(3, 1));
    EXPECT_EQ(typeid(*t->GetCellData(3, 1)), typeid(sqlChrono));

    t->SetRowState(2, 3);
    t->SetRowMark(2, 99);
    t->GetRow(2)->SetStepCounter(4);
    // The copy takes over state, mark and step counter but not the id. Six rows have been created
    // so far, so it gets id 7 and, being appended, index 6.
    EXPECT_EQ(t->AddRowCopy(t->GetRow(2)), 6);
    EXPECT_EQ(t->GetRowState(6), 3);
    EXPECT_EQ(t->GetRowMark(6), 99);
    EXPECT_EQ(t->GetRow(6)->GetStepCounter(), 4);
    EXPECT_EQ(t->GetRowId(6), 7);
    AssertCounter asserts;
    EXPECT_EQ(t->AddRowCopy(nullptr), -1);
    // Unlike InsertRow, InsertRowCopy doesn't correct a place past the end: it refuses with one
    // assert.
    EXPECT_FALSE(t->InsertRowCopy(9, t->GetRow(0)));
    EXPECT_EQ(asserts.Count(), 2);

    EXPECT_EQ(t->SetRowsState(2), 7);
    EXPECT_EQ(t->GetRowState(3), 2);
    t->SetRowState(9, 1); // nothing
}

TEST(sqlTableRows, InsertingAnotherTablesRows)
{
    auto t = People();
    AddPerson(*t, 1, "A");
    auto same = People();
    AddPerson(*same, 5, "E");
    AddPerson(*same, 6, "F");
    same->SetRowState(1, 2);
    // The result is the index of the last row, not the number of rows added: one row plus two
    // gives 2. Adding the table to itself below turns five rows into ten and returns 9.
    EXPECT_EQ(t->AddRows(same.get()), 2);
    EXPECT_EQ(Codes(*t), "1,5,6");
    EXPECT_EQ(t->GetRowState(2), 2);
    // States travel with the rows, but ids are given anew by the receiving table: the row had id 2
    // in its own table and gets 3 here.
    EXPECT_EQ(t->GetRowId(2), 3);
    EXPECT_TRUE(t->InsertRows(0, same.get()));
    EXPECT_EQ(Codes(*t), "5,6,1,5,6");
    EXPECT_FALSE(t->InsertRows(9, same.get()));
    // The source grows while it is being read. The rows must be taken as they stood before the
    // call, or the copy would go on into its own additions.
    EXPECT_EQ(t->AddRows(t.get()), 9); // its own rows, as they were
    EXPECT_EQ(Codes(*t), "5,6,1,5,6,5,6,1,5,6");

    // By name: a column the other lacks takes the column record's value.
    sqlTable other;
    // The columns stand in the opposite order to the receiving table, so a copy by position would
    // put the name under Code. Only the match by name gives "9" and "I".
    other.AddColumnChar("Nom");
    other.AddColumnLong("Code");
    other.AddRow();
    other.SetCellInt(1, 0, 9);
    other.SetCell(0, 0, "I");
    auto u = People();
    // The other table has no Tps column, so this value from the receiver's column record fills
    // that cell in the added row.
    u->GetRecord()->SetLong(3, 1234);
    EXPECT_EQ(u->AddRows(&other, true), 0);
    EXPECT_EQ(u->GetCell(0, 0), "9");
    EXPECT_EQ(u->GetCell(1, 0), "I");
    EXPECT_EQ(u->GetCellInt(3, 0), 1234);
    EXPECT_TRUE(other.IsCellNull(0, 0) == false); // the other table is left as it was
    // By name between tables of one structure: each column to its own.
    EXPECT_EQ(u->AddRows(same.get(), true), 2);
    EXPECT_EQ(Codes(*u), "9,5,6");
    EXPECT_EQ(u->GetCell(1, 2), "F");
}

TEST(sqlTableRows, RowCountsStatesAndRemovals)
{
    auto t = People();
    AddPerson(*t, 1, "A");
    AddPerson(*t, 2, "B");
    t->GetRecord()->SetLong(0, 99);
    t->SetNbRows(5);
    EXPECT_EQ(Codes(*t), "1,2,-,-,-"); // the column record is made null first
    t->SetNbRows(1);
    EXPECT_EQ(Codes(*t), "1");
    // States alternate from 0, so codes 11, 13 and 15 get state 1 and are the three rows removed
    // below.
    for (int i = 0; i < 6; ++i)
        t->SetRowState(AddPerson(*t, 10 + i, "X"), i % 2);
    EXPECT_EQ(t->RemoveRowsByState(1, false), 3);
    EXPECT_EQ(Codes(*t), "1,10,12,14");
    // With true as second argument the rows of state 0 are the ones that stay, so nothing goes.
    EXPECT_EQ(t->RemoveRowsByState(0, true), 0);
    // A count beyond the end is cut to the rows that exist: from index 1 of four rows, three go. A
    // start outside the table, -1 or 1 once a single row is left, removes nothing.
    t->RemoveRowAt(1, 99);
    EXPECT_EQ(Codes(*t), "1");
    t->RemoveRowAt(-1);
    t->RemoveRowAt(1);
    EXPECT_EQ(t->GetNbRows(), 1);
    // A negative count empties the table, as 0 would.
    t->SetNbRows(-3);
    EXPECT_EQ(t->GetNbRows(), 0);
}

TEST(sqlTableRows, NewTablesFromRows)
{
    auto t = People();
    t->SetPrimary("Code");
    for (int i = 1; i <= 3; ++i)
        AddPerson(*t, i, "X");
    // After this removal and the next addition the ids are 2, 3 and 4. The copy is seen to number
    // its rows from 1 again, so an id from the source doesn't name the same row in the copy.
    t->RemoveRowAt(0);
    AddPerson(*t, 4, "Y");
    // The arguments are the first and last row, both included, and 100 is cut to the last row
    // there is. The returned table belongs to the caller. The primary key comes along.
    std::unique_ptr<sqlTable> all(t->CopyRows(0, 100));
    EXPECT_EQ(Codes(*all), "2,3,4");
    EXPECT_EQ(all->GetRowId(0), 1);
    EXPECT_EQ(all->GetRowId(2), 3);
    EXPECT_EQ(all->GetPrimary(), sqlIndexArray{0});
    // A first row after the last one gives an empty table, not a null pointer.
    std::unique_ptr<sqlTable> none(t->CopyRows(2, 1));
    EXPECT_EQ(none->GetNbRows(), 0);
    std::unique_ptr<sqlTable> tail(t->CopyRows(1, 2));
    EXPECT_EQ(Codes(*tail), "3,4");

    std::unique_ptr<sqlTable> one(t->NewTableWithRow(2));
    EXPECT_EQ(Codes(*one), "4");
    EXPECT_EQ(one->GetRowId(0), 1);
    t->GetRecord()->SetLong(0, 77);
    // Row -1 builds the single row from the column record.
    std::unique_ptr<sqlTable> fromRecord(t->NewTableWithRow(-1));
    EXPECT_EQ(Codes(*fromRecord), "77");
}

TEST(sqlTableRows, RowsAndRecords)
{
    auto t = People();
    AddPerson(*t, 1, "A");
    AddPerson(*t, 2, "B");
    sqlRecord r(*t->GetRecord());
    t->CopyRowToRecord(1, &r);
    // Each field is followed by the separator, the last one too. The two null fields add nothing
    // but their bars, so four fields give four bars.
    EXPECT_EQ(r.UnLoadLine('|'), "2|B|||");
    // Without a record as argument, the row goes into the table's own column record.
    t->CopyRowToRecord(1);
    EXPECT_EQ(t->GetRecord()->GetInt(0), 2);
    r.SetLong(0, 9);
    t->CopyRecordToRow(0, &r);
    EXPECT_EQ(Codes(*t), "9,2");
    t->CopyRowToRecord(5, &r); // nothing
    // Row 0 and the record both hold 9 and B, since the copy from the missing row 5 left the
    // record alone. Changing B to C in the record makes the row the smaller one.
    EXPECT_EQ(t->CompareRowText(t->GetRow(0), r), 0);
    r.Set(1, "C");
    EXPECT_LT(t->CompareRowText(t->GetRow(0), r), 0);

    // A shorter record of other classes: through the canonical text.
    sqlRecord text;
    // The leading digits are kept when this text goes into the whole-number column: "12abc" is
    // stored as 12.
    text.AddField(new sqlField(new sqlChar(sqlTypeText, "12abc"), "x"));
    t->CopyRecordToRow(1, &text);
    EXPECT_EQ(Codes(*t), "9,12");

    sqlTable src;
    src.AddColumnLong("Code");
    src.AddColumnChar("Nom");
    src.AddRow();
    src.SetCellInt(0, 0, 5);
    src.SetCell(1, 0, "Suffixe");
    auto u = People();
    u->AddColumnChar("Nom_2");
    u->AddRow();
    // The suffix sends the source's Nom to Nom_2, which is column 4, and the plain Nom stays null.
    // With an empty suffix the second call writes to the plain names.
    EXPECT_EQ(u->SetRowFromRow(0, src.GetRow(0), &src, "_2"), 2);
    EXPECT_EQ(u->GetCell(4, 0), "Suffixe");
    EXPECT_TRUE(u->IsCellNull(1, 0));
    EXPECT_EQ(u->SetRowFromRow(0, src.GetRow(0), &src, ""), 2);
    EXPECT_EQ(u->GetCell(0, 0), "5");
}

TEST(sqlTableRows, CopyCellsByKey)
{
    auto results = People();
    AddPerson(*results, 1, "A");
    AddPerson(*results, 2, "B");
    // The copy by key finds rows through this map, so it must exist over the same column first.
    // The refused call below, keyed on Nom, shows what happens without it.
    results->AddRowMap("Code");
    sqlTable board;
    board.AddColumnLong("Dossard");
    board.AddColumnChar("Nom");
    board.AddColumnChar("Temps");
    for (int bib : {2, 3, 1})
        board.SetCellInt(0, board.AddRow(), bib);
    // For each row of the board, Dossard is looked up in Code; Nom then takes Nom and Temps takes
    // Code as text. Bib 3 has no result, so its cells stay null while the call still returns true.
    EXPECT_TRUE(results->CopyCellsByKeyNames(&board, "Nom,Temps", "Nom,Code", "Dossard", "Code"));
    EXPECT_EQ(board.GetCell(1, 0), "B");
    EXPECT_EQ(board.GetCell(2, 0), "2");
    EXPECT_TRUE(board.IsCellNull(1, 1));
    EXPECT_EQ(board.GetCell(1, 2), "A");
    AssertCounter asserts;
    EXPECT_FALSE(results->CopyCellsByKeyNames(&board, "Nom", "Nom", "Dossard", "Nom")); // no map over Nom
    // Two target columns against one source column: the lists must have equal length, or the call
    // is refused.
    EXPECT_FALSE(results->CopyCellsByKey(&board, {1, 2}, {1}, {0}, {0}));
    EXPECT_FALSE(results->CopyCellsByKey(nullptr, {1}, {1}, {0}, {0}));
    EXPECT_EQ(asserts.Count(), 3);
}

TEST(sqlTableRows, LinearLookups)
{
    auto t = People();
    AddPerson(*t, 10, "A");
    AddPerson(*t, 20, "B");
    AddPerson(*t, 20, "C");
    t->AddRow(); // all null
    t->SetColumnFormat(0, "%03ld");
    // The scan compares shown text, so under this format 20 is found as "020" and not as "20". Of
    // the two rows with that code, the first is returned.
    EXPECT_EQ(t->GetIndexRow(0, "020"), 1);
    EXPECT_EQ(t->GetIndexRow(0, "20"), -1);
    EXPECT_EQ(t->GetIndexRowByName("Nom", "C"), 2);
    EXPECT_EQ(t->GetIndexRowByName("Nom", ""), 3);
    EXPECT_EQ(t->GetIndexRowInt(0, 20), 1);
    EXPECT_EQ(t->GetIndexRowInt(0, 0), 3); // null reads as 0
    EXPECT_EQ(t->GetIndexRowIntByName("Code", 99), -1);
    EXPECT_EQ(t->GetIndexRowData(1, sqlChar(sqlTypeText, "B")), 1);
    AssertCounter asserts;
    EXPECT_EQ(t->GetIndexRow(9, "A"), -1);
    EXPECT_EQ(t->GetIndexRowIntByName("X", 1), -1);
    EXPECT_EQ(t->GetRowByPrimary("A"), nullptr); // no primary key
    EXPECT_EQ(asserts.Count(), 3);

    EXPECT_EQ(t->LookupCell("Code", "020", "Nom", "?"), "B");
    EXPECT_EQ(t->LookupCell("Code", "030", "Nom", "?"), "?");
    EXPECT_EQ(t->LookupCellInt("Nom", "C", "Code", -1), 20);
    EXPECT_EQ(t->LookupCellInt("Nom", "Z", "Code", -1), -1);

    t->SetPrimary("Code,Nom");
    // With several key columns the text is compared with the last one only, here Nom.
    EXPECT_EQ(t->GetRowByPrimary("C"), t->GetRow(2)); // the last key column
    EXPECT_EQ(t->GetPrimaryText(2, "-"), "020-C");
    t->GetRecord()->SetLong(0, 5);
    // The column record's Nom is null and adds empty text, but the separator stays.
    EXPECT_EQ(t->GetPrimaryText(-1, "-"), "005-");
    // A hit also loads the row into the column record. A miss returns -1 and makes that whole
    // record null, so the values loaded before don't linger.
    EXPECT_EQ(t->LoadRowByKeyText("020-C", "-"), 2);
    EXPECT_EQ(t->GetRecord()->GetString(1), "C");
    EXPECT_EQ(t->LoadRowByKeyText("nothing", "-"), -1);
    EXPECT_TRUE(t->GetRecord()->IsNull(-1));
}

// A text look-up finds the first row whose cell reads as the text: a whole
// number only by its own decimal form, a null cell only by the empty text,
// whatever the cell's class.
TEST(sqlTableRows, TextLookupsMatchTheCellsShownText)
{
    sqlTable t("Liens");
    t.AddColumnLong("Long");
    t.AddColumnChar("Texte");
    t.AddColumnRanking("Clt");
    t.AddColumnCharNumber("Nombre");
    // The empty value is skipped below and leaves row 0 null in every column. The list also holds
    // both ends of the 32-bit range, a leading zero and a second "12", so the first match matters.
    const char* const values[] = {"", "12", "0", "-7", "2147483647", "-2147483648", "012", "12"};
    for (const char* value : values)
    {
        const int r = t.AddRow();
        for (int col = 0; col < 4; ++col)
            if (*value)
                t.SetCell(col, r, value);
    }
    // The long cells hold their numbers ("012" is 12): row 6 reads "12".
    const char* const texts[] = {"12",         "012", "0",   "-0",     "+12", " 12", "12 ", "-7",         "2147483647",
                                 "2147483648", "",    "1e1", "\u0661", "abc", "-",   "00",  "-2147483648"};
    for (int col = 0; col < 4; ++col)
        for (const char* text : texts)
        {
            const wxString wanted = wxString::FromUTF8(text);
            // A plain scan over the shown text supplies the expected row, stopping at the first
            // match; -1 remains if there is none.
            int expected = -1;
            for (int r = 0; r < t.GetNbRows() && expected < 0; ++r)
                if (t.GetCell(col, r) == wanted)
                    expected = r;
            EXPECT_EQ(t.GetIndexRow(col, wanted), expected) << "column " << col << " text '" << text << "'";
        }
    // These answers are fixed by hand, so they hold independently of the scan above.
    EXPECT_EQ(t.GetIndexRow(0, "12"), 1);
    EXPECT_EQ(t.GetIndexRow(0, "012"), -1);
    EXPECT_EQ(t.GetIndexRow(1, "012"), 6);
    EXPECT_EQ(t.GetIndexRow(0, ""), 0);
}

TEST(sqlTableRows, WholeNumberLookupsSkipNullsAndOtherTypes)
{
    sqlTable t("Liens");
    t.AddColumnLong("Long");
    t.AddColumnShort("Short");
    t.AddColumnChar("Texte");
    t.AddColumnChrono("Tps");
    for (int i = 0; i < 4; ++i)
        t.AddRow();
    // Row 0 all null; rows 1 and 3 hold 7 in every column; row 2 holds 0.
    for (int col = 0; col < 4; ++col)
    {
        t.SetCell(col, 1, "7");
        t.SetCell(col, 2, "0");
        t.SetCell(col, 3, "7");
    }
    // The search starts at row from, that row included: 7 is found in row 1 from 0, and in row 3
    // from 2. A start past the end or below 0 finds nothing and isn't moved into range.
    struct Case
    {
        int column;
        int32_t value;
        int from;
        int row;
    };
    const Case cases[] = {
        {0, 7, 0, 1},  {0, 7, 2, 3},  {0, 7, 4, -1}, {0, 0, 0, 2}, // a null cell is not 0
        {1, 7, 0, 1},  {1, 0, 0, 2},  {1, 8, 0, -1},               // short
        {2, 7, 0, -1}, {3, 7, 0, -1},                              // texts and times are no whole numbers
        {9, 7, 0, -1}, {-1, 7, 0, -1}, {0, 7, -1, -1},             // outside the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.FindRowLong(c.column, c.value, c.from), c.row) << c.column << " " << c.value << " " << c.from;
    // A failed read must leave the caller's variable alone. A text cell, a null row and a null
    // cell all keep -5, whereas a stored 0 is a success and overwrites it.
    int32_t value = -5;
    EXPECT_FALSE(sqlTable::ReadLongCell(t.GetRow(1), 2, value));
    EXPECT_FALSE(sqlTable::ReadLongCell(nullptr, 0, value));
    EXPECT_FALSE(sqlTable::ReadLongCell(t.GetRow(0), 1, value));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(sqlTable::ReadLongCell(t.GetRow(2), 1, value));
    EXPECT_EQ(value, 0);
}

TEST(sqlTableRows, HalvingSearchFindsEveryValue)
{
    // Every small size, and the sizes around each power of two, where the
    // halving of the row span changes its number of steps.
    std::vector<int> sizes;
    for (int n = 1; n <= 40; ++n)
        sizes.push_back(n);
    for (int power = 64; power <= 256; power *= 2)
        sizes.insert(sizes.end(), {power - 1, power, power + 1});
    for (int n : sizes)
    {
        SCOPED_TRACE(n);
        auto t = People();
        t->AddColumnShort("S");
        // Halving needs sorted cells. For n = 3 the codes are 2, 4, 6, the shorts 0, 3, 6, the ids
        // 1, 2, 3 and the texts K0003, K0002, K0001. The zero padding makes text order agree with
        // number order; without it K10 would sort before K9.
        for (int i = 0; i < n; ++i)
        {
            const int r = AddPerson(*t, 2 * (i + 1), "");
            t->SetCell(1, r, wxString::Format("K%04d", n - i)); // descending texts
            t->SetCellShort(4, r, static_cast<int16_t>(3 * i));
        }
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(t->FindRowSortedInt(0, 2 * (i + 1)), i);
            ASSERT_EQ(t->FindRowSorted(1, wxString::Format("K%04d", n - i)), i);
            ASSERT_EQ(t->FindRowSortedShort(4, static_cast<int16_t>(3 * i)), i);
            ASSERT_EQ(t->FindRowSortedData(0, sqlLong(2 * (i + 1))), i);
            ASSERT_EQ(t->FindRowById(i + 1), i);
        }
        // Values between and beyond the rows are not found.
        for (int v = 1; v <= 2 * n + 1; v += 2)
            ASSERT_EQ(t->FindRowSortedInt(0, v), -1) << v;
        // K0000 lies below every text in the column and Z above them, so the search must run out
        // at both ends. The odd codes just tried also cover the gaps between rows.
        ASSERT_EQ(t->FindRowSorted(1, "K0000"), -1);
        ASSERT_EQ(t->FindRowSorted(1, "Z"), -1);
        ASSERT_EQ(t->FindRowById(n + 1), -1);
    }
    auto empty = People();
    EXPECT_EQ(empty->FindRowSortedInt(0, 1), -1);
    EXPECT_EQ(empty->FindRowById(1), -1);
}

TEST(sqlTableRows, PrimaryKeyLookupsUpsertAndMerge)
{
    auto t = People();
    t->SetPrimary("Code");
    sqlRecord& current = *t->GetRecord();
    AssertCounter none;
    // With no record given, each upsert takes the column record. It puts new keys where the
    // descending order needs them, and the second 8 meets an existing row and adds nothing.
    for (int code : {5, 3, 8, 1, 8})
    {
        current.SetLong(0, code);
        current.Set(1, wxString::Format("v%d", code));
        t->UpsertRowByPrimary(nullptr, false);
    }
    EXPECT_EQ(Codes(*t), "8,5,3,1"); // descending, no duplicate
    EXPECT_EQ(none.Count(), 0);
    current.SetLong(0, 5);
    current.Set(1, L"remplac\u00e9");
    // The index of the matching row comes back whether or not it is overwritten. The flag decides
    // only if its cells are replaced: "v5" survives false and goes with true.
    EXPECT_EQ(t->UpsertRowByPrimary(nullptr, false), 1);
    EXPECT_EQ(t->GetCell(1, 1), "v5");
    EXPECT_EQ(t->UpsertRowByPrimary(nullptr, true), 1);
    EXPECT_EQ(t->GetCell(1, 1), wxString(L"remplac\u00e9"));
    current.SetLong(0, 0);
    // 0 is the smallest key, so it lands behind the four others, at index 4.
    EXPECT_EQ(t->UpsertRowByPrimary(nullptr, false), 4);

    EXPECT_EQ(t->FindRowByPrimary1("3"), 2);
    EXPECT_EQ(t->FindRowByPrimary1("4"), -1);
    for (int code : {8, 5, 3, 1, 0})
        EXPECT_GE(t->FindRowByPrimary1(wxString::Format("%d", code)), 0) << code;

    auto other = People();
    other->SetPrimary("Code");
    for (int code : {9, 5, 2})
        AddPerson(*other, code, "m");
    // Keys 9 and 2 are new and go to their sorted places. Key 5 exists on both sides and keeps its
    // own cells with false; the second merge, with true, takes the other table's cells without
    // adding rows.
    t->MergeByPrimary(other.get(), false);
    EXPECT_EQ(Codes(*t), "9,8,5,3,2,1,0");
    EXPECT_EQ(t->GetCell(1, 2), wxString(L"remplac\u00e9"));
    t->MergeByPrimary(other.get(), true);
    EXPECT_EQ(t->GetCell(1, 2), "m");
    EXPECT_EQ(t->GetNbRows(), 7);

    {
        AssertCounter asserts;
        t->MergeByPrimary(nullptr, true);
        auto keyless = People();
        EXPECT_EQ(keyless->UpsertRowByPrimary(nullptr, true), -1);
        EXPECT_EQ(keyless->GetNbRows(), 0);
        EXPECT_EQ(keyless->FindRowByPrimary1("1"), -1);
        EXPECT_EQ(asserts.Count(), 3);
    }

    // The row to remove is named by the key in the column record. The second call finds no such
    // key any more and returns false.
    current.SetLong(0, 3);
    EXPECT_TRUE(t->RemoveRowByPrimary());
    EXPECT_FALSE(t->RemoveRowByPrimary());
    EXPECT_EQ(Codes(*t), "9,8,5,2,1,0");
    t->RemoveRowsByPrimary(other.get());
    EXPECT_EQ(Codes(*t), "8,1,0");
}

TEST(sqlTableRows, RunsOfEqualKeys)
{
    auto t = People();
    // The look-ups need the rows in descending order over the whole key, so equal codes stand
    // together, sorted by Nom. Code 7 fills rows 1 to 3, and its first row is 1.
    t->SetPrimary("Code,Nom");
    // Descending on both key columns.
    const std::pair<int, const char*> rows[] = {{9, "z"}, {7, "c"}, {7, "b"}, {7, "a"}, {4, "x"}};
    for (const auto& [code, name] : rows)
        AddPerson(*t, code, name);
    EXPECT_EQ(t->FindRowByPrimary2("7", "b"), 2);
    EXPECT_EQ(t->FindRowByPrimary2("7", "d"), -1);
    EXPECT_EQ(t->GetFirstRowByPrimary1("7"), 1);
    EXPECT_EQ(t->GetFirstRowByPrimary1("5"), -1);
    EXPECT_EQ(t->GetFirstRowByPrimary2("7", "a"), 3);
    std::unique_ptr<sqlTable> sevens(t->SelectRowsByPrimary1("7"));
    EXPECT_EQ(Codes(*sevens), "7,7,7");
    EXPECT_EQ(sevens->GetCell(1, 2), "a");
    // A key that isn't there gives an empty table. That differs from the null pointer below, which
    // means the table has too few key columns for the question.
    std::unique_ptr<sqlTable> nothing(t->SelectRowsByPrimary1("6"));
    EXPECT_EQ(nothing->GetNbRows(), 0);
    std::unique_ptr<sqlTable> pair(t->SelectRowsByPrimary2("9", "z"));
    EXPECT_EQ(pair->GetNbRows(), 1);

    auto one = People();
    one->SetPrimary("Code");
    AssertCounter asserts;
    EXPECT_EQ(one->FindRowByPrimary2("1", "a"), -1);
    EXPECT_EQ(one->GetFirstRowByPrimary2("1", "a"), -1);
    EXPECT_EQ(one->SelectRowsByPrimary2("1", "a"), nullptr);
    EXPECT_EQ(asserts.Count(), 3);
}

// Rows copied into a table that has more columns (columns added before the
// rows) get, for the cells they lack, null values of those columns' kinds,
// ready to be written; ids, states and marks come along.
TEST(sqlTableRows, CopiesIntoAWiderTableGetNullCellsOfTheNewColumns)
{
    auto t = People();
    AddPerson(*t, 7, "Berthod");
    AddPerson(*t, 3, "Mathieu");
    t->SetRowState(1, 2);
    t->SetRowMark(1, 5);
    // The first flag is false, so the new table takes the columns without the rows. The two
    // further columns can then be added before any row arrives.
    sqlTable wide(*t, false, true, true, true);
    const int tps2 = wide.AddColumnChrono("Tps2");
    const int club = wide.AddColumnChar("Club");
    const auto every = [](const sqlTable&, int, void*) { return true; };
    // The filter accepts every row, and the call returns the target it was given.
    ASSERT_EQ(t->CopyWhereFunction(every, nullptr, &wide), &wide);
    ASSERT_EQ(wide.GetNbRows(), 2);
    for (int r = 0; r < 2; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(wide.GetRowId(r), t->GetRowId(r));
        EXPECT_EQ(wide.GetCell(1, r), t->GetCell(1, r));
        for (const int column : {tps2, club})
        {
            // Each missing cell must exist as an object of its column's type, not as a null
            // pointer, or the writes below would have nothing to write to.
            const sqlData* cell = wide.GetCellData(column, r);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->IsNull());
            EXPECT_EQ(cell->GetType(), wide.GetColumn(column)->GetDataPtr()->GetType());
        }
        EXPECT_TRUE(wide.SetCellInt(tps2, r, 1000 + r));
        EXPECT_TRUE(wide.SetCell(club, r, "Club " + wxString::Format("%d", r)));
    }
    EXPECT_EQ(wide.GetRowState(1), 2);
    EXPECT_EQ(wide.GetRowMark(1), 5);
    EXPECT_EQ(wide.GetCellInt(tps2, 1, -1), 1001);
    EXPECT_EQ(wide.GetCell(club, 0), "Club 0");
    // The source rows are untouched.
    EXPECT_EQ(t->GetNbColumns(), 4);
    // The source rows keep four cells each, so widening the copies didn't touch them.
    EXPECT_EQ(t->GetRow(0)->GetCount(), 4);
}

// Columns inserted into copied rows, at the end and in the middle, more of
// them than the rows have room for: every cell stays under its column.
TEST(sqlTableRows, ColumnsInsertedIntoCopiedRowsStayUnderTheirNames)
{
    auto t = People();
    AddPerson(*t, 7, "Berthod");
    AddPerson(*t, 3, "Mathieu");
    sqlTable copy(*t, true, true, true, true);
    for (int k = 0; k < 20; ++k)
    {
        const wxString name = wxString::Format("C%d", k);
        // Odd numbers are appended and even ones go in at index 1, so Nom moves from 1 to 11 by
        // the end while Code stays at 0. Ten of each and the first four make 24 columns.
        if (k % 2)
            copy.AddColumnLong(name);
        else
            ASSERT_TRUE(copy.InsertColumn(1, new sqlField(new sqlLong(), name)));
        // Cells are written by name because every insertion shifts the indexes. The value 100 * k
        // + r is different for each cell, for example 701 for C7 in row 1, so a cell that slipped
        // to another column would show.
        for (int r = 0; r < 2; ++r)
            copy.SetCellIntByName(name, r, 100 * k + r);
    }
    ASSERT_EQ(copy.GetNbColumns(), 24);
    for (int r = 0; r < 2; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(copy.GetRow(r)->GetCount(), 24);
        // The defaults differ, -1 against -2, so two failed reads can't pass as equal.
        EXPECT_EQ(copy.GetCellIntByName("Code", r, -1), t->GetCellInt(0, r, -2));
        EXPECT_EQ(copy.GetCellByName("Nom", r), t->GetCell(1, r));
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(copy.GetCellIntByName(wxString::Format("C%d", k), r, -1), 100 * k + r);
    }
}
