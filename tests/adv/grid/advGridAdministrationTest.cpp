// The administration grid as its owner and its user use it, on a SQLite file
// and on the test MariaDB server: cells typed through the grid's editor,
// rows appended and deleted through the grid, the locks and colours each
// row state gives its cells, and the save shown back in the grid.
#include <memory>
#include <vector>

#include <wx/textctrl.h>

#include "adminTestSupport.h"
#include "advContext.h"
#include "advGridAdministration.h"
#include "advGridAdministrationModel.h"
#include "myLibraries.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "widgetTestSupport.h"

namespace
{
class AdminGrid : public WidgetTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (std::string(GetParam()) == "MariaDB")
        {
            RT_REQUIRE_MYSQL();
        }
        ASSERT_TRUE(db.Open(GetParam(), adminTesting::CaseTag("admg"), &sink)) << sink.All();
        table = db.Load();
        ASSERT_NE(table, nullptr);
        advContext record;
        record.SetParent(frame).SetSize(wxSize(580, 360));
        grid = new advGridAdministration(record);
        // The owner's use: a model over the table read from the database.
        advContext over;
        over.SetSqlTable(table);
        ASSERT_TRUE(grid->SetTable(new advGridTableBaseAdministration(over), true, wxGrid::wxGridSelectCells));
        ASSERT_EQ(grid->GetNumberRows(), 5);
        code = grid->GetColIndex("Code");
        nom = grid->GetColIndex("Nom");
        ville = grid->GetColIndex("Ville");
        ASSERT_TRUE(code >= 0 && nom >= 0 && ville >= 0);
    }

    // Types the text into the cell through its editor, as a user does;
    // false when the cell refuses the editor (read-only).
    bool Type(int row, int col, const wxString& text)
    {
        grid->SetGridCursor(row, col);
        if (!grid->CanEnableCellControl())
            return false;
        grid->EnableCellEditControl();
        if (!grid->IsCellEditControlEnabled())
            return false;
        wxGridCellEditor* editor = grid->GetCellEditor(row, col);
        auto* control = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        editor->DecRef();
        if (!control)
            return false;
        control->SetValue(text);
        grid->SaveEditControlValue();
        grid->DisableCellEditControl();
        return true;
    }

    int State(int row) const { return table->GetRowState(row); }

    LineSink sink;
    RecordingPrompt prompt;
    adminTesting::AdminDatabase db;
    sqlTable* table = nullptr;
    advGridAdministration* grid = nullptr;
    int code = -1, nom = -1, ville = -1;
};
} // namespace

TEST_P(AdminGrid, TheGridIsSetUpForEditingRows)
{
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_TRUE(grid->IsEditable());
    EXPECT_FALSE(grid->CanDragRowSize(0));
    ASSERT_EQ(grid->GetColLabelRowsCount(), 3);
    EXPECT_EQ(grid->GetColLabelRowType(0), advGrid::LABEL_NAME);
    EXPECT_EQ(grid->GetColLabelRowType(1), advGrid::LABEL_KEY);
    EXPECT_EQ(grid->GetColLabelRowType(2), advGrid::LABEL_FILTER);
    ASSERT_EQ(grid->GetRowLabelColumnsCount(), 1);
    EXPECT_EQ(grid->GetRowLabelColumnType(0), advGrid::LABEL_KEY);
    EXPECT_EQ(grid->GetRowLabelSize(), 48);
}

TEST_P(AdminGrid, EditsDeletionsAndTheSaveAsTheUserSeesThem)
{
    // A stored row's key is read-only; its other cells take typing.
    EXPECT_TRUE(grid->IsReadOnly(0, code));
    EXPECT_FALSE(Type(0, code, "X"));
    ASSERT_TRUE(Type(0, nom, "Alpha bis"));
    EXPECT_EQ(State(0), 3);
    // Changed, then typed back: still updated.
    ASSERT_TRUE(Type(1, ville, "Cluses"));
    ASSERT_TRUE(Type(1, ville, "Bonneville"));
    EXPECT_EQ(State(1), 3);

    // A new row: its key takes typing, and it stays new.
    ASSERT_TRUE(grid->AppendRow());
    ASSERT_EQ(grid->GetNumberRows(), 6);
    EXPECT_EQ(grid->GetGridCursorRow(), 5);
    EXPECT_EQ(grid->GetGridCursorCol(), 0);
    // Rebuilt from the table, the stored rows' keys stay locked and the new
    // row's key still takes typing.
    grid->SynchronizeRowsView(false);
    ASSERT_EQ(grid->GetNumberRows(), 6);
    EXPECT_TRUE(grid->IsReadOnly(4, code));
    EXPECT_FALSE(grid->IsReadOnly(5, code));
    ASSERT_TRUE(Type(5, code, "B1"));
    ASSERT_TRUE(Type(5, nom, "Nouveau"));
    EXPECT_EQ(State(5), 2);

    // A stored row deleted stays, locked, red on black; a new one goes.
    ASSERT_TRUE(grid->DeleteRow(2));
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_EQ(State(2), 1);
    for (int col : {code, nom, ville})
    {
        EXPECT_TRUE(grid->IsReadOnly(2, col));
        EXPECT_EQ(grid->GetCellBackgroundColour(2, col), *wxBLACK);
        EXPECT_EQ(grid->GetCellTextColour(2, col), *wxRED);
    }
    EXPECT_FALSE(Type(2, nom, "X"));
    ASSERT_TRUE(grid->AppendRow());
    ASSERT_EQ(grid->GetNumberRows(), 7);
    ASSERT_TRUE(grid->DeleteRow(6));
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_EQ(table->GetNbRows(), 6);

    ASSERT_TRUE(grid->Save(db.engine)) << sink.All();
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(db.Stored(), (std::vector<wxString>{"A1|Alpha bis|1|Annecy", "A2|Bravo|2|Bonneville", "A4|Delta|4|Dijon",
                                                  "A5|Echo|5|Evian", "B1|Nouveau||"}));
    ASSERT_EQ(grid->GetNumberRows(), 5);
    EXPECT_EQ(adminTesting::States(*table), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(grid->GetCellValue(2, code), "A4");
    // Saved, the new row's key is a stored key: read-only, its colours gone.
    EXPECT_TRUE(grid->IsReadOnly(4, code));
    EXPECT_FALSE(grid->IsReadOnly(2, nom));
    EXPECT_NE(grid->GetCellBackgroundColour(2, nom), *wxBLACK);
}

TEST_P(AdminGrid, ARefusedOrFailedSaveKeepsTheGridAsItWas)
{
    ASSERT_TRUE(Type(0, nom, "Changed"));
    ASSERT_TRUE(grid->DeleteRow(1));
    // Row 3's NOT NULL name emptied: its statement fails.
    ASSERT_TRUE(Type(2, nom, ""));
    const std::vector<int> states = adminTesting::States(*table);
    EXPECT_FALSE(grid->Save(db.engine));
    EXPECT_TRUE(sink.Has("la ligne 3", advMESSAGE_ERROR)) << sink.All();
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(adminTesting::States(*table), states);

    // Mended, but a new row without its key: refused before anything is written.
    ASSERT_TRUE(Type(2, nom, "Charlie"));
    ASSERT_TRUE(grid->AppendRow());
    EXPECT_FALSE(grid->Save(db.engine));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Clé Primaire Vide à la ligne 6 ! "));
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(db.Stored(), adminTesting::InitialRows());
    EXPECT_EQ(adminTesting::States(*table), (std::vector<int>{3, 1, 3, 0, 0, 2}));
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_TRUE(grid->IsReadOnly(1, nom));
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminGrid, ::testing::Values("SQLite", "MariaDB"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

TEST(AdminGridWithoutTable, DeletingAndSavingAreRefused)
{
    AssertCounter asserts;
    advGridTableBaseAdministration model;
    EXPECT_FALSE(model.DeleteRows(0, 1));
    EXPECT_FALSE(advGridAdministration::SaveTable(nullptr, nullptr, nullptr));
    EXPECT_EQ(asserts.Count(), 2);
}

TEST(AdminGridWithoutTable, TheKindMakesAnAdministrationGrid)
{
    myLibraries::Install({"adv_gui", "adv_grid"});
    wxFrame frame(nullptr, wxID_ANY, "kind");
    wxObject* made = advContext::NewByKind("gridadministration");
    ASSERT_NE(made, nullptr);
    auto* grid = dynamic_cast<advGridAdministration*>(made);
    ASSERT_NE(grid, nullptr);
    advContext record;
    record.SetParent(&frame);
    ASSERT_TRUE(record.CreateWindow(grid));
    EXPECT_NE(dynamic_cast<advGridTableBaseAdministration*>(grid->GetTableBase()), nullptr);
    EXPECT_EQ(grid->GetColLabelRowsCount(), 3);
    EXPECT_TRUE(wxString(grid->GetClassInfo()->GetClassName()) == "advGridAdministration");
    EXPECT_TRUE(grid->IsKindOf(wxCLASSINFO(advGrid)));
}
