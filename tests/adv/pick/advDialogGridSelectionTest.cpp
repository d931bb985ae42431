// The row selection dialog through its model: tools by maximum, preselection
// from a key text, the minimum and maximum checks of Valider and of the
// double click, and the key values given back.
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogGridSelection.h"
#include "advGrid.h"
#include "pickTestSupport.h"

namespace
{
// Runs the dialog over one seven-row table: a case builds a dialog, changes the selection by key
// text, through the grid or by a tool command, then compares row numbers and the joined key text.
// Cases that need the dialog to end set up a ModalAnswer first, because ShowModal returns only
// once the dialog is closed; the callback acts while it is open. The dialogs are locals of the
// test bodies, so they are gone before the fixture's table is.
class GridSelectionTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Key A stands on rows 0 and 3, so one key text can select two rows and break a maximum of
        // 1; key C,D contains the separator itself.
        table = MakeCodeTable({{"A", "Alpha"},
                               {"B", "Beta"},
                               {"C,D", "Virgule"},
                               {"A", "Alpha bis"},
                               {"E", "Écho"},
                               {"F", "Fox"},
                               {"G", "Golf"}});
    }

    std::unique_ptr<advDialogGridSelection> NewDialog(int minCount, int maxCount, const wxString& key = "Code")
    {
        advContext record;
        record.SetParent(frame)
            .SetLabel("Codes")
            .SetSqlTable(table.get())
            .SetVisibleColumns("Code, Libelle")
            .SetKey(key);
        return std::make_unique<advDialogGridSelection>(record, minCount, maxCount);
    }

    static std::vector<int> Selected(advDialogGridSelection& dialog)
    {
        const wxArrayInt rows = dialog.GetGrid()->GetSelectedRowArray();
        return std::vector<int>(rows.begin(), rows.end());
    }

    // Sends the event straight to the grid's handler, so its effect on the dialog is there when
    // this returns. It selects nothing itself: a caller sets the selection first.
    static void DoubleClick(advGrid* grid, int row)
    {
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, row, 0);
        grid->GetEventHandler()->ProcessEvent(event);
    }

    std::unique_ptr<sqlTable> table;
};
} // namespace

TEST_F(GridSelectionTest, ToolsFollowTheMaximum)
{
    for (int maxCount : {1, -1, 3})
    {
        auto dialog = NewDialog(0, maxCount);
        advToolBar* bar = dialog->GetToolBar();
        EXPECT_NE(bar->FindById(wxID_OK), nullptr);
        EXPECT_NE(bar->FindById(wxID_CANCEL), nullptr);
        // Only a maximum of 1 drops the two tools: 3 keeps them although the table has seven rows.
        EXPECT_EQ(bar->FindById(wxID_YESTOALL) != nullptr, maxCount != 1) << maxCount;
        EXPECT_EQ(bar->FindById(wxID_NOTOALL) != nullptr, maxCount != 1) << maxCount;
        EXPECT_EQ(dialog->GetTitle(), "Codes");
        EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
        EXPECT_EQ(dialog->GetGrid()->GetNumberRows(), 7);
        EXPECT_FALSE(dialog->GetGrid()->IsEditable());
    }
}

TEST_F(GridSelectionTest, PreselectionAndValuesGivenBack)
{
    // The text given back follows the order of the rows, not of the keys typed, and repeats a key
    // for each of its selected rows.
    struct Case
    {
        const char* text;
        std::vector<int> rows;
        const char* back;
    } cases[] = {
        {"B", {1}, "B"},
        {" A, B ", {0, 1, 3}, "A,B,A"}, // trimmed; both rows keyed A
        {"Z,B,", {1}, "B"},             // unknown values ignored
        {"C,D", {}, ""},                // a key holding a comma splits
        {"\xC3\x89,E", {4}, "E"},       // exact, accents included
        {"", {}, ""},
    };
    for (const Case& c : cases)
    {
        auto dialog = NewDialog(0, -1);
        dialog->SetSelectedText(wxString::FromUTF8(c.text));
        EXPECT_EQ(Selected(*dialog), c.rows) << c.text;
        EXPECT_EQ(dialog->GetSelectedText(), c.back) << c.text;
        EXPECT_EQ(dialog->GetFirstSelectedRow(), c.rows.empty() ? -1 : c.rows[0]) << c.text;
        wxArrayString values;
        // An entry put in first shows that values are appended: for " A, B " the call returns 3,
        // the number added, while the array grows to 4.
        values.push_back("before");
        EXPECT_EQ(dialog->GetSelectedValues(values), static_cast<int>(c.rows.size()));
        EXPECT_EQ(values.size(), c.rows.size() + 1);
    }
    // The key with a comma is given back whole.
    auto dialog = NewDialog(0, -1);
    // SetSelectedText cannot reach row 2, since its key splits into C and D, so the row is
    // selected in the grid.
    dialog->GetGrid()->SelectRowOnce(2, true, false);
    EXPECT_EQ(dialog->GetSelectedText(), "C,D");
}

TEST_F(GridSelectionTest, MissingKeyColumnGivesEmptyValues)
{
    auto dialog = NewDialog(0, -1, "Absent");
    dialog->SetSelectedText("A,B");
    EXPECT_TRUE(Selected(*dialog).empty());
    dialog->GetGrid()->SelectRowOnce(0, true, false);
    dialog->GetGrid()->SelectRowOnce(1, true, false);
    EXPECT_EQ(dialog->GetSelectedText(), ",");
    wxArrayString values;
    EXPECT_EQ(dialog->GetSelectedValues(values), 2);
    EXPECT_EQ(values, wxArrayString(2, std::vector<wxString>{"", ""}.data()));
}

// The key is read from the table rather than from the shown columns: F finds row 5 although the
// grid shows Libelle alone.
TEST_F(GridSelectionTest, KeyColumnNeedNotBeShown)
{
    advContext record;
    record.SetParent(frame).SetSqlTable(table.get()).SetVisibleColumns("Libelle").SetKey("Code");
    advDialogGridSelection dialog(record, 0, -1);
    dialog.SetSelectedText("F");
    EXPECT_EQ(Selected(dialog), std::vector<int>{5});
    EXPECT_EQ(dialog.GetSelectedText(), "F");
}

TEST_F(GridSelectionTest, ValiderChecksMinimumAndMaximum)
{
    // The limits count rows, not keys: A is one key but two rows, so it passes a minimum of 2 and
    // fails a maximum of 1; A,B makes three rows and fails a maximum of 2.
    struct Case
    {
        int minCount, maxCount;
        const char* preselect;
        bool accepted;
    } cases[] = {
        {0, 1, "A", false}, // two rows keyed A
        {0, 1, "B", true},  {0, -1, "", true}, {1, -1, "", false},
        {2, 3, "B", false}, {2, 3, "A", true}, {0, 2, "A,B", false},
    };
    for (const Case& c : cases)
    {
        auto dialog = NewDialog(c.minCount, c.maxCount);
        bool stayedOpen = false;
        // Selected and validated in one step: the display is shared with
        // other tests, whose simulated clicks may land on the dialog.
        ModalAnswer answer([&](wxDialog* d) {
            dialog->SetSelectedText(c.preselect);
            SendCommand(d, wxID_OK);
            // An accepted OK has already ended the modal state here. After a refusal the dialog
            // must be cancelled, otherwise ShowModal would not return.
            stayedOpen = d->IsModal();
            if (stayedOpen)
                SendCommand(d, wxID_CANCEL);
        });
        const int result = dialog->ShowModal();
        EXPECT_EQ(result, c.accepted ? wxID_OK : wxID_CANCEL) << c.minCount << " " << c.maxCount << " " << c.preselect;
        EXPECT_EQ(stayedOpen, !c.accepted);
        EXPECT_EQ(answer.entered, 1);
    }
}

TEST_F(GridSelectionTest, DoubleClickObeysTheSameCheck)
{
    auto dialog = NewDialog(0, 1);
    bool stayedOpen = false;
    ModalAnswer answer([&](wxDialog*) {
        dialog->SetSelectedText("A"); // two rows: refused
        DoubleClick(dialog->GetGrid(), 0);
        stayedOpen = dialog->IsModal();
        // Without clearing, rows 0, 1 and 3 would be selected and the second double click refused
        // as well.
        dialog->GetGrid()->ClearSelection();
        dialog->GetGrid()->SelectRowOnce(1, true, false);
        DoubleClick(dialog->GetGrid(), 1);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog->GetSelectedText(), "B");
}

TEST_F(GridSelectionTest, SelectAllClearAndCancel)
{
    auto dialog = NewDialog(0, -1);
    dialog->SetSelectedText("B");
    std::vector<int> all, none;
    ModalAnswer answer([&](wxDialog* d) {
        SendCommand(d, wxID_YESTOALL);
        // Copied between the commands, because the next one changes the selection.
        all = Selected(*dialog);
        SendCommand(d, wxID_NOTOALL);
        none = Selected(*dialog);
        SendCommand(d, wxID_CANCEL);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(none.empty());
}

TEST_F(GridSelectionTest, SmokeShownUnderAControl)
{
    auto* field = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 24));
    frame->Move(500, 300); // away from where other tests on the display click
    frame->Show();
    auto dialog = NewDialog(0, -1);
    dialog->SetSelectedText("G");
    const wxRect rect = dialog->GetGrid()->GetPopupRect(field);
    dialog->SetSize(rect);
    bool shown = false;
    ModalAnswer answer([&](wxDialog* d) {
        // Read inside the callback, as the dialog is hidden again once ShowModal returns. Update
        // then paints at once, so drawing runs before OK closes the dialog.
        shown = d->IsShown();
        d->Update();
        SendCommand(d, wxID_OK);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog->GetSelectedText(), "G");
}
