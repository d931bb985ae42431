// The administration grid's rules without a window: row states after edits
// and deletions (with and without a filtered view), cell locks, and the save
// on a SQLite file and on the test MariaDB server: what it writes, what it
// refuses before writing, the rollback of a failing statement, quoted names
// and awkward texts.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "adminTestSupport.h"
#include "advGridAdministrationModel.h"
#include "sqlEngineTestSupport.h"
#include "sqlRow.h"
#include "sqlTable.h"
#include "testSupport.h"

using namespace adminTesting;
namespace model = advGridAdministrationModel;

namespace
{
// Builds a table with no engine behind it: keys K0, K1 and so on, names N0, N1 and so on. No row
// state is set here, and the cases rely on such rows counting as stored and unchanged, so a case
// marks the rows it needs different.
std::unique_ptr<sqlTable> MemoryTable(int rows)
{
    auto table = std::make_unique<sqlTable>("T");
    table->AddColumnChar("Code", 10);
    table->AddColumnChar("Nom", 10);
    table->SetPrimary("Code");
    for (int r = 0; r < rows; ++r)
    {
        const int i = table->AddRow();
        table->SetCell(0, i, wxString::Format("K%d", r));
        table->SetCell(1, i, wxString::Format("N%d", r));
    }
    return table;
}

// Appends a new row (state 2) with the texts, empty ones null.
int AddNewRow(sqlTable& table, const wxString& code, const wxString& nom, const wxString& order = wxString(),
              const wxString& ville = wxString())
{
    const int row = table.AddRow();
    table.SetCellByName("Code", row, code);
    table.SetCellByName("Nom", row, nom);
    table.SetCellByName("Order", row, order);
    table.SetCellByName("Ville", row, ville);
    // The state has to be set by hand: a row that only went through AddRow passes for a stored
    // one, as in MemoryTable, and the save would not insert it.
    table.SetRowState(row, model::kInserted);
    return row;
}

// Sets a cell and marks the row as the grid would after the edit.
void Edit(sqlTable& table, int row, const wxString& column, const wxString& text)
{
    // Read before the cell is overwritten, since StateAfterEdit decides by comparing the old text
    // with the new one.
    const wxString before = table.GetCellByName(column, row);
    table.SetCellByName(column, row, text);
    table.SetRowState(row, model::StateAfterEdit(table.GetRowState(row), before, text));
}
} // namespace

// ---------------------------------------------------------------- states and locks

TEST(advGridAdministrationModel, StateAfterAnEdit)
{
    // States are 0 for stored and unchanged, 2 for new, 3 for updated. A real change turns 0 into
    // 3, and case counts, so "a" to "A" is a change. State 3 stays even when the text does not
    // change, and a new row stays 2 because it still has to be inserted.
    struct Case
    {
        int state;
        const char* before;
        const char* after;
        int expected;
    } cases[] = {
        {0, "a", "b", 3}, {0, "a", "a", 0}, {3, "a", "a", 3}, {3, "b", "a", 3},
        {2, "a", "b", 2}, {2, "", "x", 2},  {0, "a", "A", 3}, {0, "", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model::StateAfterEdit(c.state, c.before, c.after), c.expected)
            << c.state << " " << c.before << " -> " << c.after;
}

TEST(advGridAdministrationModel, LocksFollowTheRowState)
{
    auto table = MemoryTable(4);
    table->SetRowState(1, model::kDeleted);
    table->SetRowState(2, model::kInserted);
    table->SetRowState(3, model::kUpdated);
    // Key column 0: read-only but in a new row; a deleted row is locked whole.
    const model::CellLock expected[4][2] = {{model::kReadOnly, model::kEditable},
                                            {model::kDeletedRow, model::kDeletedRow},
                                            {model::kEditable, model::kEditable},
                                            {model::kReadOnly, model::kEditable}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(model::LockOf(table->GetRowState(r), model::IsKeyColumn(*table, c)), expected[r][c])
                << r << "," << c;
    // 6 is none of the states used by these cases; with such a value the key column must still
    // come out read-only.
    EXPECT_EQ(model::LockOf(6, true), model::kReadOnly);
}

// The return value counts the rows really removed, not the rows marked. Of rows 0 to 3 only the
// new row 1 leaves the table; the others stay, marked 1, so that the save can delete them in the
// database.
TEST(advGridAdministrationModel, DeletingMarksStoredRowsAndDropsNewOnes)
{
    auto table = MemoryTable(4);
    table->SetRowState(1, model::kInserted);
    table->SetRowState(3, model::kUpdated);
    // Rows 0 to 3 and a position past the end.
    EXPECT_EQ(model::DeleteRows(table.get(), nullptr, 0, 5), 1);
    EXPECT_EQ(Rows(*table).size(), 3u);
    // K2 has moved up from position 2 to 1 because the new row K1 is gone.
    EXPECT_EQ(table->GetCell(0, 1), "K2");
    // The last row went from updated to deleted: deletion takes over from a pending edit.
    EXPECT_EQ(States(*table), (std::vector<int>{1, 1, 1}));
}

TEST(advGridAdministrationModel, DeletingThroughAFilteredView)
{
    auto table = MemoryTable(5);
    table->SetRowState(3, model::kInserted);
    // The view shows rows 1, 3 and 4 of the source, sharing their objects.
    sqlTable view(*table, false, true, false, false);
    for (int r : {1, 3, 4})
        view.GetMatrix()->Add(table->GetRow(r));
    // Positions are those of the view when one is given: 0 and 1 here mean source rows 1 and 3.
    // Row 1 is stored and only marked; row 3 is new and leaves both tables, hence the result 1.
    EXPECT_EQ(model::DeleteRows(table.get(), &view, 0, 2), 1);
    EXPECT_EQ(view.GetNbRows(), 2);
    EXPECT_EQ(table->GetNbRows(), 4);
    EXPECT_EQ(view.GetCell(0, 0), "K1");
    EXPECT_EQ(table->GetRowState(1), model::kDeleted);
    // K4 moved from position 4 to 3 in the source, which shows that K3 was the row removed.
    EXPECT_EQ(table->GetCell(0, 3), "K4");
}

TEST(advGridAdministrationModel, WithoutTableNothingIsDone)
{
    AssertCounter asserts;
    sqlEngineTesting::RecordingSQLite engine;
    ASSERT_TRUE(engine.OpenMemory());
    // -1 tells a refused call apart from 0, which means that rows were handled but none was
    // removed.
    EXPECT_EQ(model::DeleteRows(nullptr, nullptr, 0, 1), -1);
    EXPECT_FALSE(model::Save(&engine, nullptr));
    EXPECT_FALSE(model::Save(nullptr, MemoryTable(1).get()));
    // A table the statements cannot address: no key.
    auto keyless = MemoryTable(1);
    keyless->SetPrimary(wxString());
    // Gives the save a pending change, so that its refusal comes from the missing key and not from
    // having nothing to write.
    keyless->SetRowState(0, model::kUpdated);
    EXPECT_FALSE(model::Save(&engine, keyless.get()));
    // One assert for each refused call: the DeleteRows and the three saves.
    EXPECT_EQ(asserts.Count(), 4);
    EXPECT_TRUE(engine.Take().empty());
}

// The statements of a save: one look-up for the new rows' keys, then one
// statement per changed row in row order, names quoted, values as literals.
TEST(advGridAdministrationModel, StatementsOfASave)
{
    TempFolder folder("rt-admin-sql");
    sqlEngineTesting::RecordingSQLite engine;
    ASSERT_TRUE(engine.OpenFile(folder.Native("s.db")));
    ASSERT_TRUE(engine.Query("Create Table T (Code varchar(10) not null primary key, Nom varchar(10))"));
    ASSERT_TRUE(engine.Query("Insert Into T Values ('K0','N0'),('K1','N1'),('K2','N2')"));
    auto table = MemoryTable(3);
    table->SetRowState(0, model::kDeleted);
    // The quote in the text must come out doubled in the recorded Update, as 'it''s'.
    Edit(*table, 1, "Nom", "it's");
    // Only the key of this row is filled, so its name is written as null in the Insert.
    const int added = table->AddRow();
    table->SetCell(0, added, "K9");
    table->SetRowState(added, model::kInserted);
    // Discards the statements recorded while setting up, so that the next Take returns those of
    // the save alone.
    engine.Take();
    ASSERT_TRUE(model::Save(&engine, table.get()));
    // Row 2 is unchanged and sends nothing. The look-up precedes the Delete so that a key already
    // stored is found before anything is written.
    EXPECT_EQ(engine.Take(), (std::vector<wxString>{
                                 "Select count(*) From `T` Where (`Code`='K9')",
                                 "Delete from `T`  Where `Code`='K0'",
                                 "Update `T` Set `Nom`='it''s'  Where `Code`='K1'",
                                 "Insert Into `T` (`Code`,`Nom`) Values ('K9',null)",
                             }));
    EXPECT_EQ(Rows(*table).size(), 3u);
}

// ---------------------------------------------------------------- saves on both engines

class AdminSave : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // Wrapped in std::string so that the text is compared; the parameter is a plain char
        // pointer and == would compare addresses.
        if (std::string(GetParam()) == "MariaDB")
        {
            RT_REQUIRE_MYSQL();
        }
        ASSERT_TRUE(db.Open(GetParam(), CaseTag("adm"), &sink)) << sink.All();
        table = db.Load();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(Rows(*table).size(), 5u);
        ASSERT_EQ(table->GetPrimary().size(), 1u);
    }

    // Declared before db, therefore destroyed after it: the engine inside db is given this
    // object's address.
    LineSink sink;
    RecordingPrompt prompt;
    AdminDatabase db;
    // Comes from db.Load(), which replaces the sqlBase behind it, so it must be assigned again
    // after each Load.
    sqlTable* table = nullptr;
};

TEST_P(AdminSave, WritesDeletesInsertsAndUpdatesThenResetsTheStates)
{
    // Row 1 deleted, row 2 updated (the keyword column too), a new row kept
    // and a new row dropped before the save.
    ASSERT_EQ(model::DeleteRows(table, nullptr, 0, 1), 0);
    // Position 1 is still A2: deleting the stored A1 only marked it, and positions do not shift
    // until the save.
    Edit(*table, 1, "Nom", "Bravo bis");
    Edit(*table, 1, "Order", "20");
    // Changed, then back: still an update.
    Edit(*table, 2, "Ville", "Cluses");
    Edit(*table, 2, "Ville", "Chamonix");
    AddNewRow(*table, "B1", "Nouveau", "7", "Sallanches");
    const int dropped = AddNewRow(*table, "B2", "Abandon");
    EXPECT_EQ(model::DeleteRows(table, nullptr, dropped, 1), 1);
    EXPECT_EQ(States(*table), (std::vector<int>{1, 3, 3, 0, 0, 2}));

    ASSERT_TRUE(model::Save(db.engine, table)) << sink.All();
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(db.Stored(), (std::vector<wxString>{"A2|Bravo bis|20|Bonneville", "A3|Charlie|3|Chamonix",
                                                  "A4|Delta|4|Dijon", "A5|Echo|5|Evian", "B1|Nouveau|7|Sallanches"}));
    // The save took the deleted row out of the table and reset the others, leaving five rows ready
    // for further edits.
    EXPECT_EQ(States(*table), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(table->GetCell(0, 0), "A2");
    EXPECT_EQ(sink.Errors(), 0) << sink.All();
}

TEST_P(AdminSave, ANewRowWithoutKeyStopsTheSaveBeforeAnyWrite)
{
    model::DeleteRows(table, nullptr, 0, 1);
    Edit(*table, 1, "Nom", "Changed");
    Edit(*table, 2, "Ville", "Changed");
    Edit(*table, 3, "Order", "40");
    // The new row is row 5, between the changed rows and the last stored one.
    table->GetRecord()->SetNull(-1, true);
    sqlRow* row = table->InsertRow(4, nullptr);
    row->SetState(model::kInserted);
    table->SetCellByName("Nom", 4, "Sans clef");
    const std::vector<int> states = States(*table);

    EXPECT_FALSE(model::Save(db.engine, table));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Clé Primaire Vide à la ligne 5 ! "));
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    // The deletion and three updates ahead of the faulty row were not written either: keys are
    // checked before the first statement.
    EXPECT_EQ(db.Stored(), InitialRows());
    EXPECT_EQ(States(*table), states);
}

TEST_P(AdminSave, ANewRowWithAStoredKeyIsRefusedAndNeverOverwrites)
{
    Edit(*table, 0, "Nom", "Changed");
    // This row is valid, yet it must not be stored when another row of the same save is refused.
    AddNewRow(*table, "B1", "Nouveau");
    // "A3" is stored: the new row would replace Charlie.
    AddNewRow(*table, "A3", "Intrus", "9", "Ailleurs");
    const std::vector<int> states = States(*table);

    EXPECT_FALSE(model::Save(db.engine, table));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Clé Primaire A3 déjà enregistrée, ligne 7 ! "));
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(db.Stored(), InitialRows());
    EXPECT_EQ(States(*table), states);
}

TEST_P(AdminSave, AFailingStatementRollsEverythingBack)
{
    model::DeleteRows(table, nullptr, 0, 1);
    Edit(*table, 1, "Nom", "Changed");
    // Row 3's NOT NULL name emptied: its update fails.
    Edit(*table, 2, "Nom", "");
    AddNewRow(*table, "B1", "Nouveau");
    const std::vector<int> states = States(*table);
    const std::vector<wxString> rows = Rows(*table);

    EXPECT_FALSE(model::Save(db.engine, table));
    // No prompt, because the key checks pass; the failure comes from the database and is reported
    // through the sink instead.
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(db.Stored(), InitialRows());
    // The deleted row is still there and the marks are kept, so the user can correct the name and
    // save again.
    EXPECT_EQ(States(*table), states);
    EXPECT_EQ(Rows(*table), rows);
    EXPECT_TRUE(sink.Has(wxString::FromUTF8("la ligne 3 (Clé Primaire A3)"), advMESSAGE_ERROR)) << sink.All();
    // Depth 0 shows that the failed save left no transaction open on the engine.
    EXPECT_EQ(db.engine->GetTransactionDepth(true), 0);
}

TEST_P(AdminSave, AUniqueIndexBrokenByANewRowWritesNothing)
{
    ASSERT_TRUE(db.engine->Query(wxString("Create Unique Index Nom_Unique On ") + kTable + " (Nom)"));
    Edit(*table, 0, "Ville", "Changed");
    // B1 is a free key, so the look-up lets it through; the name Echo already belongs to A5, and
    // only the index rejects it. The update of row 0 has run by then and must be undone.
    AddNewRow(*table, "B1", "Echo");
    EXPECT_FALSE(model::Save(db.engine, table));
    EXPECT_EQ(db.Stored(), InitialRows());
    EXPECT_GE(sink.Errors(), 2) << sink.All();
    EXPECT_EQ(States(*table), (std::vector<int>{3, 0, 0, 0, 0, 2}));
}

TEST_P(AdminSave, QuotesBackslashesAndAccentsRoundTrip)
{
    const wxString texts[] = {"O'Brien", "C:\\temp\\x", wxString::FromUTF8("Zoë")};
    for (const wxString& text : texts)
        AddNewRow(*table, text, text, "1", text);
    // Stored rows take them in non-key cells.
    Edit(*table, 0, "Nom", texts[0]);
    Edit(*table, 1, "Ville", texts[1]);
    Edit(*table, 2, "Nom", texts[2]);
    ASSERT_TRUE(model::Save(db.engine, table)) << sink.All();
    const std::vector<wxString> afterInsert = db.Stored();
    EXPECT_EQ(afterInsert, (std::vector<wxString>{"A1|O'Brien|1|Annecy", "A2|Bravo|2|C:\\temp\\x",
                                                  wxString::FromUTF8("A3|Zoë|3|Chamonix"), "A4|Delta|4|Dijon",
                                                  "A5|Echo|5|Evian", "C:\\temp\\x|C:\\temp\\x|1|C:\\temp\\x",
                                                  "O'Brien|O'Brien|1|O'Brien", wxString::FromUTF8("Zoë|Zoë|1|Zoë")}));

    // Read back, the rows are found again by those keys: updated and deleted.
    table = db.Load();
    ASSERT_NE(table, nullptr);
    // Deleting inside this loop does not disturb r, since these rows are stored and are marked,
    // not removed.
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        const wxString code = table->GetCellByName("Code", r);
        if (code == texts[0])
            model::DeleteRows(table, nullptr, r, 1);
        else if (code == texts[1] || code == texts[2])
            Edit(*table, r, "Ville", "Vu");
    }
    ASSERT_TRUE(model::Save(db.engine, table)) << sink.All();
    EXPECT_EQ(db.Stored(),
              (std::vector<wxString>{"A1|O'Brien|1|Annecy", "A2|Bravo|2|C:\\temp\\x",
                                     wxString::FromUTF8("A3|Zoë|3|Chamonix"), "A4|Delta|4|Dijon", "A5|Echo|5|Evian",
                                     "C:\\temp\\x|C:\\temp\\x|1|Vu", wxString::FromUTF8("Zoë|Zoë|1|Vu")}));
}

TEST_P(AdminSave, ManyNewRowsAreLookedUpByRuns)
{
    // More new rows than one look-up holds, the last one stored already.
    const int count = model::kKeysPerLookup + 3;
    // Adds kKeysPerLookup + 2 rows with free keys, so the clashing A5 that follows falls beyond
    // the first look-up.
    for (int i = 0; i < count - 1; ++i)
        AddNewRow(*table, wxString::Format("N%03d", i), wxString::Format("Nom %d", i));
    AddNewRow(*table, "A5", "Intrus");
    EXPECT_FALSE(model::Save(db.engine, table));
    ASSERT_EQ(prompt.entries.size(), 1u);
    // The searched text stops before the accented letter of the message, so a plain literal is
    // enough.
    EXPECT_TRUE(prompt.entries[0].text.Contains(wxString::Format("A5 d"))) << prompt.entries[0].text;
    EXPECT_TRUE(prompt.entries[0].text.Contains(wxString::Format("ligne %d ", 5 + count))) << prompt.entries[0].text;
    EXPECT_EQ(db.Stored(), InitialRows());

    // Without it, all go in.
    table->RemoveRowAt(table->GetNbRows() - 1);
    ASSERT_TRUE(model::Save(db.engine, table)) << sink.All();
    EXPECT_EQ(db.Stored().size(), static_cast<size_t>(5 + count - 1));
}

TEST_P(AdminSave, AFilteredViewLosesTheDeletedRowsToo)
{
    sqlTable view(*table, false, true, false, false);
    for (int r : {0, 2, 4})
        view.GetMatrix()->Add(table->GetRow(r));
    // Position 1 of the view is A3, source row 2. It is only marked here; the save given the view
    // then removes it from both tables.
    model::DeleteRows(table, &view, 1, 1);
    ASSERT_TRUE(model::Save(db.engine, table, &view)) << sink.All();
    EXPECT_EQ(Rows(view), (std::vector<wxString>{"A1|Alpha|1|Annecy", "A5|Echo|5|Evian"}));
    EXPECT_EQ(table->GetNbRows(), 4);
    EXPECT_EQ(db.Stored().size(), 4u);
}

// Runs each case once per engine and uses the engine name as the suffix of the test name; CaseTag
// turns the slash before it into an underscore.
INSTANTIATE_TEST_SUITE_P(Engines, AdminSave, ::testing::Values("SQLite", "MariaDB"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });
