// The table dialog: a double click on one selected row copies it into the
// table's own record (also under a filtered view) and ends with OK; several
// rows do nothing; "Fermer" ends with its identifier; without tool bar only
// the double click or Escape end it.
#include <wx/toolbar.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogTable.h"
#include "advGrid.h"
#include "pickTestSupport.h"
#include "sqlField.h"
#include "sqlRecord.h"

namespace
{
class DialogTableTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        table = MakeCodeTable({{"B", "Beta"}, {"A", "L'Été \"chaud\""}, {"C", "Charlie"}});
    }

    std::unique_ptr<advDialogTable> NewDialog(bool withoutToolBar)
    {
        advContext record;
        record.SetParent(frame).SetLabel("Journal").SetSqlTable(table.get()).SetVisibleColumns("Code, Libelle");
        return std::make_unique<advDialogTable>(record, withoutToolBar);
    }

    static void DoubleClick(advGrid* grid, int row)
    {
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, row, 0);
        grid->GetEventHandler()->ProcessEvent(event);
    }

    wxString RecordText(const char* column) const
    {
        return table->GetRecord()->GetField(table->GetIndexColumn(column))->GetDataPtr()->Format();
    }

    std::unique_ptr<sqlTable> table;
};
} // namespace

TEST_F(DialogTableTest, DoubleClickCopiesTheRowIntoTheRecord)
{
    auto dialog = NewDialog(false);
    EXPECT_EQ(dialog->GetTitle(), "Journal");
    EXPECT_FALSE(dialog->GetGrid()->IsEditable());
    ASSERT_NE(dialog->GetToolBar(), nullptr);
    EXPECT_NE(dialog->GetToolBar()->FindById(wxID_CLOSE), nullptr);
    // Filtered: view row 0 is the table's row 1.
    dialog->GetGrid()->SetColumnFilter("Code", "A|C");
    dialog->GetGrid()->ApplyFilter();
    ASSERT_EQ(dialog->GetGrid()->GetNumberRows(), 2);
    bool stayedOpen = false;
    ModalAnswer answer([&](wxDialog*) {
        advGrid* grid = dialog->GetGrid();
        grid->SelectRowOnce(0, true, false);
        grid->SelectRowOnce(1, true, false);
        DoubleClick(grid, 0); // two rows: nothing
        stayedOpen = dialog->IsModal();
        grid->ClearSelection();
        grid->SelectRowOnce(0, true, false);
        DoubleClick(grid, 0);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(RecordText("Code"), "A");
    EXPECT_EQ(RecordText("Libelle"), wxString::FromUTF8("L'Été \"chaud\""));
    // The rows are as they were.
    EXPECT_EQ(table->GetCell(0, 0), "B");
    EXPECT_EQ(table->GetCell(0, 1), "A");
    EXPECT_EQ(table->GetRowState(1), 0);
}

TEST_F(DialogTableTest, EndsByCloseToolOrEscape)
{
    {
        auto dialog = NewDialog(false);
        ModalAnswer answer([](wxDialog* d) { SendCommand(d, wxID_CLOSE); });
        EXPECT_EQ(dialog->ShowModal(), wxID_CLOSE);
    }
    auto dialog = NewDialog(true);
    EXPECT_EQ(dialog->GetToolBar(), nullptr);
    bool stayedOpen = false;
    ModalAnswer answer([&](wxDialog* d) {
        SendCommand(d, wxID_CLOSE); // no tool bar: ignored
        stayedOpen = d->IsModal();
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(d);
        d->GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(table->GetRecord()->GetField(0)->IsNull());
}
