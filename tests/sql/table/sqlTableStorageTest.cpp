/*
 * Checks how a table stores its rows: the ids it hands out, what a copy or a view takes over, how
 * row maps follow removals, and how rows are made again in old memory. Most tests start from a
 * small table of bibs, change it through the table's own calls, then read back cells, ids or map
 * entries. Row pointers are compared as well as values, because sharing, copying and reuse differ
 * only in which row object is returned. Maps point at rows the table holds, so the removal tests
 * look keys up again after each kind of removal.
 */
#include <memory>
#include <set>

#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Dossard (long), Nom (text), Tps (chrono), with one row per bib.
std::unique_ptr<sqlTable> Passages(std::initializer_list<int> bibs)
{
    // The tests address these columns by position: 0 for Dossard, 1 for Nom, 2 for Tps. Cell calls
    // take the column first and the row second. Bib 7 gives the row 7, "N7", 7000.
    auto t = std::make_unique<sqlTable>("Passage");
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Nom");
    t->AddColumnChrono("Tps");
    for (int bib : bibs)
    {
        const int r = t->AddRow();
        t->SetCellInt(0, r, bib);
        t->SetCell(1, r, wxString::Format("N%d", bib));
        t->SetCellInt(2, r, 1000 * bib);
    }
    return t;
}

// Every entry of every row map of the table holds a row of the table.
void ExpectMapsHoldOnlyRows(const sqlTable& t, const wxString& name, const std::vector<wxString>& keys)
{
    // A key without an entry is passed over, so this catches an entry left on a removed row but
    // not an entry that is missing. Tests that need a key to be present check it themselves.
    for (const wxString& key : keys)
    {
        const sqlRow* row = t.FindRowByMap(name, key);
        if (row)
        {
            EXPECT_GE(t.GetRowIndex(row), 0) << key;
        }
    }
}
} // namespace

TEST(sqlTableStorage, RowIdsAreNeverReused)
{
    // The returned index and the id move apart after a removal. With ids 1 and 2, removing index 0
    // leaves id 2 there, and the next row gets index 1 but id 3. Emptying the table keeps the
    // counter at 3, so the following row has id 4.
    auto t = Passages({});
    EXPECT_EQ(t->AddRow(), 0);
    EXPECT_EQ(t->AddRow(), 1);
    EXPECT_EQ(t->GetRowId(0), 1);
    EXPECT_EQ(t->GetRowId(1), 2);
    t->RemoveRowAt(0);
    EXPECT_EQ(t->AddRow(), 1);
    EXPECT_EQ(t->GetRowId(1), 3);
    t->RemoveAllRows();
    t->AddRow();
    EXPECT_EQ(t->GetRowId(0), 4);
    EXPECT_EQ(t->GetRowCounter(), 4);
    EXPECT_EQ(t->GetRowState(0), 0);
    EXPECT_EQ(t->GetRowMark(0), sqlNoValue);
    EXPECT_EQ(t->GetRow(0)->GetStepCounter(), 0);
}

TEST(sqlTableStorage, CopiesAndViews)
{
    auto source = Passages({5, 7, 9});
    source->RemoveRowAt(0); // ids 2 and 3 remain, counter 3
    source->SetPrimary("Dossard");
    // The key references the very table that holds it, which lets the copy below show whether the
    // reference moves to the copy or stays on the source.
    source->AddForeignKeyColumn(0, source.get(), 0);
    source->SetVisibleColumns("Nom,Tps");
    source->AddRowMap("Dossard");
    source->SetCellSize(0, 0, 1, 2);
    source->SetRowState(0, 3);
    source->SetRowMark(0, 42);
    source->SetOrigin("schema");

    // The first flag brings the rows and the last one makes the new table own copies instead of
    // sharing the source's row objects. The two between them govern the primary key and the
    // foreign keys.
    const sqlTable withRows(*source, true, true, true, true);
    EXPECT_EQ(withRows.GetName(), "Passage");
    EXPECT_EQ(withRows.GetOrigin(), "schema");
    ASSERT_EQ(withRows.GetNbRows(), 2);
    EXPECT_EQ(withRows.GetRowId(0), 2);
    EXPECT_EQ(withRows.GetRowId(1), 3);
    EXPECT_EQ(withRows.GetRowState(0), 3);
    EXPECT_EQ(withRows.GetRowMark(0), 42);
    EXPECT_NE(withRows.GetRow(0), source->GetRow(0)); // copies
    EXPECT_EQ(withRows.GetCellInt(0, 1), 9);
    // The counter comes over with the rows, although only two remain. A row added to the copy
    // would therefore not repeat id 2 or 3.
    EXPECT_EQ(withRows.GetRowCounter(), 3);
    EXPECT_EQ(withRows.GetPrimary(), sqlIndexArray{0});
    EXPECT_EQ(withRows.GetNbForeignKeys(), 1);
    // The copied key still points at the source, not at the copy, even though it was a
    // self-reference.
    EXPECT_EQ(withRows.GetForeignKey(0)->GetReferencedTable(), source.get());
    EXPECT_EQ(withRows.GetVisibleColumns(), (sqlIndexArray{1, 2}));
    // Never copied: maps, spans, group-bys, derived tables.
    EXPECT_EQ(withRows.GetNbRowMaps(), 0);
    // Both start at 0, so the 1 by 1 result is really written by the call. The source has a span
    // of 1 by 2 on this cell.
    int rows = 0, columns = 0;
    withRows.GetCellSize(0, 0, rows, columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(withRows.GetDerivedTables(), nullptr);

    // Without rows the counter starts again at 0, so the first row added here gets id 1 although
    // the source has already reached 3.
    sqlTable empty(*source, false, false, false, true);
    EXPECT_EQ(empty.GetNbRows(), 0);
    EXPECT_EQ(empty.GetRowCounter(), 0);
    EXPECT_TRUE(empty.GetPrimary().empty());
    EXPECT_EQ(empty.GetNbForeignKeys(), 0);
    EXPECT_EQ(empty.GetVisibleColumns(), (sqlIndexArray{1, 2})); // always copied
    empty.AddRow();
    EXPECT_EQ(empty.GetRowId(0), 1);

    {
        // An empty view filled with the source's rows, then destroyed.
        sqlTable view(*source, false, true, true, false);
        // The row pointers themselves are added, not copies. Writing 11 through the view therefore
        // changes the source's bib 9, and the view's map finds the source's own row under "11".
        for (int r = 0; r < source->GetNbRows(); ++r)
            view.GetMatrix()->Add(source->GetRow(r));
        EXPECT_EQ(view.GetRow(1), source->GetRow(1));
        view.SetCellInt(0, 1, 11);
        view.AddRowMap("Dossard");
        EXPECT_EQ(view.FindRowByMap("Dossard", "11"), source->GetRow(1));
        view.RemoveRowAt(0); // only leaves the view
        EXPECT_EQ(source->GetNbRows(), 2);
    }
    // Read after the view is gone: the value written through it remains, and the row it dropped
    // still holds bib 7. Destroying a view must not delete the rows it was lent.
    EXPECT_EQ(source->GetCellInt(0, 1), 11);
    EXPECT_EQ(source->GetCellInt(0, 0), 7);
    {
        // A view made with rows shares the source's row objects.
        sqlTable view(*source, true, false, false, false);
        ASSERT_EQ(view.GetNbRows(), 2);
        EXPECT_EQ(view.GetRow(0), source->GetRow(0));
        EXPECT_FALSE(view.GetMatrix()->OwnsRows());
    }
    EXPECT_EQ(source->GetCellInt(0, 0), 7);

    // A record supplies only the columns, so the table made from it has no name and no rows.
    const sqlTable fromRecord(*source->GetRecord());
    EXPECT_EQ(fromRecord.GetName(), "");
    EXPECT_EQ(fromRecord.GetNbColumns(), 3);
    EXPECT_EQ(fromRecord.GetNbRows(), 0);
}

TEST(sqlTableStorage, RowMapBuild)
{
    // After the change to row 2 the rows are 1/N1, 2/N2, 2/Autre and 3/N3. Dossard alone then
    // gives three keys for four rows, while Dossard with Nom tells the two rows of bib 2 apart.
    auto t = Passages({1, 2, 2, 3});
    t->SetCell(1, 2, "Autre");
    sqlRowMap* one = t->AddRowMap("Dossard");
    EXPECT_EQ(one->GetName(), "Dossard");
    EXPECT_EQ(one->GetCount(), 3u);
    EXPECT_EQ(t->FindRowByMap("Dossard", "2"), t->GetRow(1)); // the first of a duplicate key
    EXPECT_EQ(t->FindRowByMap("Dossard", "4"), nullptr);
    // Nom is a column but has no map yet. Looking up a map that does not exist gives null, like a
    // key that is not found.
    EXPECT_EQ(t->FindRowByMap("Nom", "N1"), nullptr);

    // A key over several columns joins the cell texts with "|" in the order of the column list.
    // Maps are looked up by their stored name exactly, so the spelling with a blank finds nothing.
    sqlRowMap* two = t->AddRowMap("Dossard, Nom");
    EXPECT_EQ(two->GetName(), "Dossard,Nom"); // no blanks
    EXPECT_EQ(t->FindRowMap("Dossard, Nom"), nullptr);
    EXPECT_EQ(t->FindRowByMap("Dossard,Nom", "2|Autre"), t->GetRow(2));
    EXPECT_EQ(two->Find("3|N3"), t->GetRow(3));

    {
        AssertCounter asserts;
        // Each unknown column raises one assertion, yet a map is still added, nameless and empty.
        // It can be built later on a real column, and it counts among the table's maps further
        // down.
        sqlRowMap* none = t->AddRowMap("X,Y");
        EXPECT_EQ(asserts.Count(), 2);
        EXPECT_EQ(none->GetName(), "");
        EXPECT_EQ(none->GetCount(), 0u);
        EXPECT_FALSE(none->Build(nullptr, "Dossard"));
        EXPECT_TRUE(none->Build(t.get(), "Nom"));
        EXPECT_EQ(none->Find("Autre"), t->GetRow(2));
    }
    // Null cells key as the empty text, their separator stays.
    t->AddRow();
    t->SetCellNull(0, 4);
    t->SetCellNull(1, 4);
    // The key is made from the cells as they stand at this call, so the row is entered once its
    // cells have been set.
    t->AddRowToMaps(t->GetRow(4));
    EXPECT_EQ(t->FindRowByMap("Dossard,Nom", "|"), t->GetRow(4));
    EXPECT_EQ(t->FindRowByMap("Dossard", ""), t->GetRow(4));

    // Clearing drops the entries but keeps the maps, so three are still counted: the two named
    // ones and the one first asked for with unknown columns. Only the remove calls reduce that
    // number.
    t->ClearRowMap("Dossard");
    EXPECT_EQ(t->FindRowByMap("Dossard", "1"), nullptr);
    t->ClearRowMaps();
    EXPECT_EQ(t->FindRowByMap("Dossard,Nom", "|"), nullptr);
    EXPECT_EQ(t->GetNbRowMaps(), 3);
    t->RemoveRowMap("Dossard");
    EXPECT_EQ(t->GetNbRowMaps(), 2);
    EXPECT_EQ(t->FindRowMap("Dossard"), nullptr);
    t->RemoveAllRowMaps();
    EXPECT_EQ(t->GetNbRowMaps(), 0);
}

TEST(sqlTableStorage, RemovingRowsUnderLiveMaps)
{
    // A: bib 1, B: bib 1 (not in the map: A came first), C: bib 2.
    auto t = Passages({1, 1, 2});
    // Both maps are live before any removal. B shares its name N1 with A as well as its bib, so B
    // has no entry in either map.
    t->AddRowMap("Dossard");
    t->AddRowMap("Nom");
    sqlRow* a = t->GetRow(0);
    sqlRow* c = t->GetRow(2);
    t->RemoveRowAt(1); // B: A's entry stays
    EXPECT_EQ(t->FindRowByMap("Dossard", "1"), a);

    // C's bib changes and C is entered again under its new key: it is then
    // held under two keys, and its removal takes out both.
    t->SetCellInt(0, 1, 3);
    t->AddRowToMaps(c);
    EXPECT_EQ(t->FindRowByMap("Dossard", "3"), c);
    EXPECT_EQ(t->FindRowByMap("Dossard", "2"), c);
    t->RemoveRowAt(1);
    EXPECT_EQ(t->FindRowByMap("Dossard", "3"), nullptr);
    EXPECT_EQ(t->FindRowByMap("Dossard", "2"), nullptr);
    EXPECT_EQ(t->FindRowByMap("Nom", "N2"), nullptr);
    EXPECT_EQ(t->FindRowByMap("Dossard", "1"), a);

    // Taking a row out of the maps leaves it in the table, which is why the same pointer can be
    // entered again below. A null row is accepted and changes nothing.
    t->RemoveRowFromMaps(a);
    EXPECT_EQ(t->FindRowByMap("Dossard", "1"), nullptr);
    t->RemoveRowFromMaps(nullptr);
    t->AddRowToMaps(a);
    t->RemoveAllRows();
    EXPECT_EQ(t->FindRowByMap("Dossard", "1"), nullptr);
}

TEST(sqlTableStorage, BulkRemovalsUnderLiveMaps)
{
    auto t = Passages({});
    std::vector<wxString> keys;
    for (int i = 0; i < 200; ++i)
    {
        const int r = t->AddRow();
        t->SetCellInt(0, r, i % 50); // four rows per bib
        t->SetCell(1, r, wxString::Format("N%d", i));
        // Rows 0, 3, 6 up to 198 get state 1, which makes the 67 removals expected below and
        // leaves 133 rows.
        t->SetRowState(r, i % 3 == 0 ? 1 : 0);
        keys.push_back(wxString::Format("%d", i % 50));
    }
    t->AddRowMap("Dossard");
    t->AddRowMap("Dossard,Nom");
    EXPECT_EQ(t->RemoveRowsByState(1, false), 67);
    ExpectMapsHoldOnlyRows(*t, "Dossard", keys);
    // Bibs whose first row went are no longer in the map.
    EXPECT_EQ(t->FindRowByMap("Dossard", "0"), nullptr);
    // Bib 0 still has rows, made at 50 and 100, but its entry went with row 0 and was not handed
    // on to them. Bib 1 keeps its entry because row 1 has state 0.
    EXPECT_NE(t->FindRowByMap("Dossard", "1"), nullptr);

    t->GetMatrix()->RemoveAt(0, 40); // straight on the row list
    ExpectMapsHoldOnlyRows(*t, "Dossard", keys);
    t->SetNbRows(10);
    ExpectMapsHoldOnlyRows(*t, "Dossard", keys);
    EXPECT_EQ(t->GetNbRows(), 10);
    // This counts the rows their own key leads back to. Only an upper bound holds: a row loses its
    // entry to an earlier duplicate, or stays out once that duplicate is removed.
    size_t held = 0;
    for (int r = 0; r < t->GetNbRows(); ++r)
        held += t->FindRowByMap("Dossard", t->GetCell(0, r)) == t->GetRow(r);
    EXPECT_LE(held, 10u);
    // With true the call removes the rows that are not in the given state, with false those that
    // are. The ten rows left have state 0, so the first call removes none and the second all ten.
    EXPECT_EQ(t->RemoveRowsByState(0, true), 0);
    EXPECT_EQ(t->RemoveRowsByState(0, false), 10);
    EXPECT_EQ(t->FindRowMap("Dossard")->GetCount(), 0u);
    EXPECT_EQ(t->FindRowMap("Dossard,Nom")->GetCount(), 0u);
}

TEST(sqlTableStorage, CellSpans)
{
    auto t = Passages({1, 2, 3, 4});
    t->AddColumnLong("X");
    t->AddColumnLong("Y");
    // Span calls take the row first, unlike the cell calls. The span at row 1, column 1 covers
    // rows 1 to 2 and columns 1 to 3. Its first cell reports 2 by 3, the cells it covers 0 by 0,
    // and cells outside it 1 by 1.
    EXPECT_TRUE(t->SetCellSize(1, 1, 2, 3));
    struct Case
    {
        int row, column;
        bool ok;
        int rows, columns;
    } cases[] = {{1, 1, true, 2, 3}, {1, 2, true, 0, 0},  {2, 3, true, 0, 0},   {3, 1, true, 1, 1},
                 {0, 0, true, 1, 1}, {2, 4, true, 1, 1},  {4, 0, false, -1, -1}, {0, -1, false, -1, -1}};
    for (const auto& c : cases)
    {
        // 7 occurs in no expected result, so it shows that both values are written even when the
        // cell lies outside the table and the call returns false with -1.
        int rows = 7, columns = 7;
        EXPECT_EQ(t->GetCellSize(c.row, c.column, rows, columns), c.ok) << c.row << "," << c.column;
        EXPECT_EQ(rows, c.rows) << c.row << "," << c.column;
        EXPECT_EQ(columns, c.columns) << c.row << "," << c.column;
    }
}

TEST(sqlTableStorage, RunTimeClassesAndOwnedParts)
{
    // Creation by name goes through the wxWidgets class registry, so both classes must stay
    // registered and constructible without arguments. The caller owns the object returned.
    std::unique_ptr<wxObject> table(wxCreateDynamicObject("sqlTable"));
    ASSERT_NE(table.get(), nullptr);
    EXPECT_TRUE(table->IsKindOf(wxCLASSINFO(sqlTable)));
    std::unique_ptr<wxObject> map(wxCreateDynamicObject("sqlRowMap"));
    ASSERT_NE(map.get(), nullptr);
    EXPECT_TRUE(map->IsKindOf(wxCLASSINFO(sqlRowMap)));

    // Owned parts go with the table.
    auto t = Passages({1, 2});
    t->SetDerivedTables(new sqlTable("derived"));
    t->SetDerivedTables(new sqlTable("replaced"));
    auto* groupBy = new sqlGroupBy();
    groupBy->m_groups.push_back(new sqlGroup(0, 1));
    t->GetGroupBys().m_entries.push_back(new sqlGroupIndex(groupBy, "Dossard"));
    t->AddRowMap("Dossard");
    t->SetCellSize(0, 0, 1, 1);
    // The key references its own table, so the table's destruction at the end of the test also
    // covers a key that points back at it.
    t->AddForeignKey({0}, t.get(), {0});
    EXPECT_EQ(static_cast<sqlTable*>(t->GetDerivedTables())->GetName(), "replaced");
}

TEST(sqlTableStorage, RowsKeepTheirValuesInOneBlock)
{
    auto t = Passages({});
    t->AddColumnAny("Any");
    t->AddColumnDouble("D");
    sqlRecord& current = *t->GetRecord();
    // The record holds the values of the row to come: AddRow without an argument makes a row from
    // what was set here. The copy is then read by the same checks as the table itself.
    current.SetLong(0, 12);
    current.Set(1, L"Zo\u00e9 Dupont-Duval");
    current.SetLong(2, 83456);
    current.SetAny(3, wxAny(5));
    current.SetDouble(4, 1.5);
    t->AddRow();
    const sqlTable copy(*t, true, false, false, true);
    for (const sqlTable* table : {static_cast<const sqlTable*>(t.get()), &copy})
    {
        EXPECT_EQ(table->GetCellInt(0, 0), 12);
        EXPECT_EQ(table->GetCell(1, 0), L"Zo\u00e9 Dupont-Duval");
        EXPECT_EQ(table->GetCellInt(2, 0), 83456);
        EXPECT_EQ(table->GetCellAny(3, 0)->As<int>(), 5);
        EXPECT_DOUBLE_EQ(table->GetCellDouble(4, 0), 1.5);
    }
    // A value replaced later lives on its own; a removed column's placed
    // value goes with its cell.
    t->GetRow(0)->GetCell(1)->SetData(new sqlChar(sqlTypeText, "autre"));
    EXPECT_EQ(t->GetCell(1, 0), "autre");
    // The columns after the removed one move down by one, so the name is now read at 0 and the
    // time at 1.
    t->RemoveColumnAt(0);
    EXPECT_EQ(t->GetCell(0, 0), "autre");
    EXPECT_EQ(t->GetCellInt(1, 0), 83456);
}

// A table filled again whole (a reload) makes its new rows in the memory of
// the rows it had: each is a new row (new id, state, mark and step counter
// cleared, out of the row maps) holding exactly what a new row would hold.
TEST(sqlTableStorage, RowsFilledAgainAreNewRows)
{
    auto t = Passages({});
    t->AddColumnCharNumber("Code");
    t->AddColumnAny("Any");
    t->AddColumnDouble("D");
    std::set<const sqlRow*> before;
    for (int r = 0; r < 3; ++r)
    {
        t->AddRow();
        t->SetCellInt(0, r, r + 1);
        t->SetCell(1, r, wxString::Format("N%d", r + 1));
        t->SetCellInt(2, r, 1000);
        // The addresses are kept to recognise reused memory later. They are compared only, never
        // followed.
        before.insert(t->GetRow(r));
        t->SetCell(3, r, "0123456789");
        t->SetCellDouble(5, r, 2.5);
        t->SetRowState(r, 7);
        t->SetRowMark(r, 3);
        t->GetRow(r)->SetStepCounter(4);
    }
    // One cell gets a value placed outside its row's block, so the refill also meets a row whose
    // cells are not all in their first place.
    t->GetRow(1)->GetCell(1)->SetData(new sqlChar(sqlTypeText, "on its own"));
    t->AddRowMap("Dossard");
    const int counter = t->GetRowCounter();

    struct Case
    {
        int bib;
        const wchar_t* nom; // null: no value
        const wchar_t* code;
    };
    // The new texts are longer or shorter than the old ones, or missing. Anything left over from
    // "N1" or "0123456789" would show in the checks below.
    const Case cases[] = {{10, L"Dupont-Duval Zo\u00e9 Marie", L"12"}, {11, L"Li", nullptr}, {12, nullptr, L"7"}};
    {
        // Creating this object empties the table and its maps, and the rows added while it lives
        // may take over the old memory. Its scope therefore has to enclose the whole filling.
        const sqlMatrix::Refill refill(t->GetMatrix());
        EXPECT_EQ(t->GetNbRows(), 0);
        EXPECT_EQ(t->FindRowByMap("Dossard", "1"), nullptr);
        sqlRecord& record = *t->GetRecord();
        for (const Case& c : cases)
        {
            // -1 stands for every field. Without this, a case with no name or code would keep the
            // text set for the case before it.
            record.SetNull(-1, true);
            record.SetLong(0, c.bib);
            if (c.nom)
                record.Set(1, c.nom);
            if (c.code)
                record.Set(3, c.code);
            t->AddRow(&record);
        }
    }
    ASSERT_EQ(t->GetNbRows(), 3);
    int reused = 0;
    for (int r = 0; r < 3; ++r)
    {
        const Case& c = cases[r];
        reused += before.count(t->GetRow(r)) ? 1 : 0;
        EXPECT_EQ(t->GetCellInt(0, r), c.bib);
        EXPECT_EQ(t->IsCellNull(1, r), c.nom == nullptr) << r;
        EXPECT_EQ(t->GetCell(1, r), c.nom ? wxString(c.nom) : wxString()) << r;
        EXPECT_TRUE(t->IsCellNull(2, r));
        EXPECT_EQ(t->GetCell(3, r), c.code ? wxString(c.code) : wxString()) << r;
        EXPECT_TRUE(t->IsCellNull(5, r));
        // The counter stood at 3 before the refill, so a reused row may not show one of its old
        // ids.
        EXPECT_GT(t->GetRowId(r), counter);
        EXPECT_EQ(t->GetRowState(r), 0);
        EXPECT_EQ(t->GetRowMark(r), sqlNoValue);
        EXPECT_EQ(t->GetRow(r)->GetStepCounter(), 0);
    }
    EXPECT_EQ(reused, 3);
    EXPECT_EQ(t->GetCellInt(3, 0), 12); // still a number-sorting text
    ExpectMapsHoldOnlyRows(*t, "Dossard", {"1", "2", "3", "10", "11", "12"});

    // Rows read straight into their cells: a cell the reader leaves is null,
    // rows beyond the old ones are new, a narrower row is not reused.
    t->RemoveColumnAt(5);
    t->AddRow();
    {
        const sqlMatrix::Refill refill(t->GetMatrix());
        int n = 0;
        // The reader returns 1 for a row it filled and 0 at the end. Its sixth call returns 0 and
        // that row is not kept, hence the count of five. Four rows were there before, so at least
        // one is new.
        EXPECT_EQ(t->AppendRowsRead([&](sqlRow& row) {
            if (n == 5)
                return 0;
            row.GetData(0)->SetLong(100 + n++);
            return 1;
        }),
                  5);
    }
    ASSERT_EQ(t->GetNbRows(), 5);
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ(t->GetCellInt(0, r), 100 + r);
        EXPECT_TRUE(t->IsCellNull(1, r)) << r;
        EXPECT_TRUE(t->IsCellNull(3, r)) << r;
    }
    // Fewer rows than before: the others go.
    {
        const sqlMatrix::Refill refill(t->GetMatrix());
        t->AddRow();
    }
    // Checked after the block, once the refill object has been destroyed and the rows not taken up
    // again are gone.
    EXPECT_EQ(t->GetNbRows(), 1);
}
