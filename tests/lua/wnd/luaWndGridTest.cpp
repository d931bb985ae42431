// The grid functions of the script window library on real grids: creation,
// tables and their filtered views, resynchronisation and its event, row
// selection (also on 20,000 rows), column editors with their own boolean
// texts, sizes, message grids, and the refusals of bad arguments and of
// changes made from inside the grid's own drawing handler.
#include <memory>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/stattext.h>

#include "advContext.h"
#include "advGrid.h"
#include "advGridAdministration.h"
#include "advGridMessage.h"
#include "advGridTableBase.h"
#include "advPanelMessage.h"
#include "luaWndTestSupport.h"
#include "myLibraries.h"
#include "sqlTable.h"

namespace
{
// Column positions follow the order of the Add calls: Nom 0, Dossard 1, A 2, B 3, Temps 4.
// MakeGrid attaches the columns in the same order, so the tests can use these numbers for grid
// columns as well as the names.
std::unique_ptr<sqlTable> LuaGridRows(int rows)
{
    auto table = std::make_unique<sqlTable>("t");
    table->AddColumnChar("Nom", 30);
    table->AddColumnLong("Dossard");
    table->AddColumnChar("A", 4);
    table->AddColumnChar("B", 4);
    table->AddColumnChrono("Temps");
    for (int r = 0; r < rows; ++r)
    {
        const int i = table->AddRow();
        // Row 0 gets "Pair", row 1 "Impair" and so on, so an even number of rows splits in halves:
        // 10 rows give five of each, which is what the filter test counts.
        table->SetCell(0, i, r % 2 ? "Impair" : "Pair");
        table->SetCellInt(1, i, 100 + r);
        // A and B start empty on purpose: the boolean editors must read an empty cell as false, so
        // that the first toggle gives the true text.
        table->SetCell(2, i, "");
        table->SetCell(3, i, "");
    }
    return table;
}

class LuaWndGridTest : public LuaWndTest
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one of the base class, so the base set-up has to be
        // called by hand, here before the extra libraries are installed.
        LuaWndTest::SetUpTestSuite();
        myLibraries::Install({"lua_page", "adv_grid", "adv_pick", "adv_message"});
    }

    // The script creates the grid and attaches the table, then the native object behind it is
    // looked up, so that a test can act through Lua and check through C++, or the reverse. Tests
    // reach the same objects as g and tbl in Lua, grid and table in C++.
    void MakeGrid(int rows)
    {
        table = LuaGridRows(rows);
        host->SetGlobalSqlTable("tbl", table.get());
        ASSERT_TRUE(Run("g = wnd.CreateGrid({parent = panel, width = 500, height = 300})"
                        " ok = wnd.SetTable(g, tbl, 'Nom,Dossard,A,B,Temps')"));
        // Run's result does not carry the answer of SetTable, so the script keeps that answer in a
        // global which is checked on its own.
        ASSERT_EQ(Global("ok"), "true");
        grid = FindGrid();
        ASSERT_NE(grid, nullptr);
        grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    }
    // Gives the first grid among the panel's direct children that has a table, or null when there
    // is none. The table test passes over grids created without a model.
    advGrid* FindGrid()
    {
        for (wxWindow* child : panel->GetChildren())
            if (auto* found = dynamic_cast<advGrid*>(child); found && found->GetTable() != nullptr)
                return found;
        return nullptr;
    }

    std::unique_ptr<sqlTable> table;
    advGrid* grid = nullptr;
};
} // namespace

TEST_F(LuaWndGridTest, ColumnEditorsFollowTheKindAndRefuseBadColumns)
{
    MakeGrid(6);
    // The grid's own source table also serves as the list of choices. The combo cases show that a
    // table given as choices needs ref_column to name the column to read: without it the call is
    // refused.
    host->SetGlobalSqlTable("choices", table.get());
    // The calls run in order on one grid, so later results rest on earlier ones. Width 80 and
    // height 30 are set, then read back. The second "6/5" shows that the refused calls before it
    // left the size alone. Inserting at 6, just after the last row 5, gives 7 rows, and deleting
    // row 6 brings back 6. Reads of a bad or missing index answer 0, while refused changes answer
    // false.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.SetColAttr(g, 'Temps', {kind = 'number', min = 0, max = 10})", "true"},
        {"wnd.SetColAttr(g, 'Inconnue', {kind = 'number'})", "false"},
        {"wnd.SetColAttr(g, 99, {kind = 'number'})", "false"},
        {"wnd.SetColAttr(g, -1, {kind = 'number'})", "false"},
        {"wnd.SetColAttr(g, 1, {kind = 'combo', choices = choices})", "false"},
        {"wnd.SetColAttr(g, 1, {kind = 'Text'})", "false"},
        {"wnd.SetColAttr(g, 1, 'text')", "false"},
        {"wnd.SetColAttr(button, 1, {kind = 'text'})", "false"},
        {"wnd.SetColAttr(g, 0, {kind = 'choice', choices = {'A', 'B'}, allow_others = true})", "true"},
        {"wnd.SetColAttr(g, 'Nom', {kind = 'text', max_chars = 5})", "true"},
        {"wnd.SetColAttr(g, 1, {kind = 'combo', choices = choices, ref_column = 'Nom'})", "true"},
        {"wnd.SetColAttr(g, 'A', {kind = 'bool', value_true = 'O', value_false = 'N'})", "true"},
        {"wnd.SetColAttr(g, 'B', {kind = 'bool'})", "true"},
        {"wnd.SetColAttr(g, 0, {kind = 'time'})", "true"},
        {"wnd.GetColSize(g, 2) == wnd.GetColSize(g, 'A')", "true"},
        {"wnd.GetColSize(g)", "0"},
        {"wnd.GetColSize(g, 9)", "0"},
        {"wnd.SetColSize(g, 1)", "false"},
        {"wnd.SetColSize(g, 1, 80)", "true"},
        {"wnd.GetColSize(g, 1)", "80"},
        {"wnd.SetRowSize(g, 1, 30)", "true"},
        {"wnd.GetRowSize(g, 1)", "30"},
        {"wnd.SetRowSize(g, 1.5, 30)", "false"},
        {"wnd.GetRowSize(g, 600)", "0"},
        {"wnd.GetNumberRows(g) .. '/' .. wnd.GetNumberCols(g)", "6/5"},
        {"wnd.InsertRows(g, 'x', 1)", "false"},
        {"wnd.InsertCols(g, 0.5)", "false"},
        {"wnd.SetColSize(g, 1, '80')", "false"},
        {"wnd.AddRowLabel(g, 'x')", "false"},
        {"wnd.GetNumberRows(g) .. '/' .. wnd.GetNumberCols(g)", "6/5"},
        {"wnd.InsertRows(g, 6, 1) and wnd.GetNumberRows(g)", "7"},
        {"wnd.DeleteRows(g, 6, 1) and wnd.GetNumberRows(g)", "6"},
        {"wnd.SetGridCursor(g, 2, 1) and wnd.GetGridCursorRow(g) .. wnd.GetGridCursorCol(g)", "21"},
        {"wnd.SetGridCursor(g, 2)", "false"},
        {"wnd.SetGridCursor(g, 200, 1)", "false"},
        {"wnd.RefreshCell(g, 0, 0)", "true"},
        {"wnd.RefreshCell(g, 0, 'x')", "false"},
        {"wnd.RefreshRow(g, 500)", "false"},
        {"wnd.AddRowLabel(button)", "false"},
        {"wnd.SetColLabelSize(g, 40) and wnd.GetColLabelSize(g)", "40"},
        {"wnd.SetRowLabelSize(g, 'x')", "false"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;

    // Column 4 is Temps, which the first case gave a number editor. The refused calls after it
    // must not have replaced that editor.
    auto* number = dynamic_cast<wxGridCellNumberEditor*>(grid->GetCellEditor(0, 4));
    ASSERT_NE(number, nullptr);
    // GetCellEditor hands out a counted reference, which the caller has to give back; the toggle
    // below does the same.
    number->DecRef();

    // Column A writes its own texts; column B keeps the usual ones.
    auto toggle = [this](int col) {
        wxGridCellEditor* editor = grid->GetCellEditor(0, col);
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        // The click is simulated by calling the editor directly. TryActivate works out the new
        // value and must answer Change before DoActivate, which writes that value into the cell,
        // may be called.
        const wxGridActivationResult result = editor->TryActivate(0, col, grid, wxGridActivationSource::From(click));
        EXPECT_EQ(result.GetAction(), wxGridActivationResult::Change);
        editor->DoActivate(0, col, grid);
        editor->DecRef();
        return grid->GetCellValue(0, col);
    };
    // From the empty cell, column A goes to "O" and then to "N", its own text for false. Column B
    // has no texts of its own and goes to "1" and back to empty.
    EXPECT_EQ(toggle(2), "O");
    EXPECT_EQ(toggle(2), "N");
    EXPECT_EQ(toggle(3), "1");
    EXPECT_EQ(toggle(3), "");
}

TEST_F(LuaWndGridTest, TablesViewsAndResynchronisation)
{
    MakeGrid(10);
    // The handler counts the synchronisation events in the global seen, which the script compares
    // before and after the two calls further down.
    ASSERT_TRUE(Run("seen = 0 wnd.Bind(g, eventType.GRID_ROWS_SYNCHRONIZED, function() seen = seen + 1 end)"));
    // Of the 10 rows, 0, 2, 4, 6 and 8 hold "Pair". The current table and the view therefore count
    // 5, while the source table keeps its 10.
    grid->SetColumnFilter("Nom", "Pair");
    grid->ApplyFilter();
    EXPECT_EQ(Global("sqlTable.GetNbRows(wnd.GetTable(g))"), "5");
    EXPECT_EQ(Global("sqlTable.GetNbRows(wnd.GetTableView(g))"), "5");
    EXPECT_EQ(Global("sqlTable.GetNbRows(wnd.GetTableSrc(g))"), "10");
    // Filtering may already have raised events, so the count is noted here and the difference
    // alone is checked.
    ASSERT_TRUE(Run("before = seen"));
    EXPECT_EQ(Global("wnd.SynchronizeRowsView(g) and wnd.GetNumberRows(g)"), "5");
    // The view form keeps the filter and stays at 5 rows. This form, with false, drops it: the 10
    // rows come back and the filter text of Nom is emptied. Each of the two calls raises one
    // event, hence the 2 below.
    EXPECT_EQ(Global("wnd.SynchronizeRows(g, false) and wnd.GetNumberRows(g)"), "10");
    EXPECT_EQ(grid->GetColumnFilter("Nom"), "");
    EXPECT_EQ(Global("seen - before"), "2");

    // A view table handed out before its model was replaced is no table any more.
    grid->SetColumnFilter("Nom", "Impair");
    // A filter is set again so that the handle taken next points to a filtered copy of 5 rows and
    // not to the source table, which outlives the change of model.
    grid->ApplyFilter();
    ASSERT_TRUE(Run("old = wnd.GetTable(g)"));
    EXPECT_EQ(Global("sqlTable.GetNbRows(old)"), "5");
    // One description replaces the model, limits the grid to one column and turns sorting off. The
    // checks below read each of these effects back.
    EXPECT_EQ(Global("wnd.Set(g, {table_base = tbl, columns = 'Nom', sortable = false})"), "true");
    EXPECT_FALSE(grid->sortable);
    // The filtered copy went with its model: its handle answers the failure value.
    EXPECT_EQ(Global("sqlTable.GetNbRows(old)"), "0");
    EXPECT_EQ(grid->GetNumberCols(), 1);
    EXPECT_EQ(Global("wnd.Set(g, 5)"), "false");
    EXPECT_EQ(Global("wnd.GetTable(button)"), "nil");
    EXPECT_EQ(Global("wnd.Filter(g)"), "true");
}

TEST_F(LuaWndGridTest, SelectionAddsAndRemovesRows)
{
    MakeGrid(8);
    // The selection carries over from one case to the next. Rows 1 and 3 are joined by 5 because
    // the third argument is true, then 3 is taken out. Without that argument the selection is
    // replaced: {2, 'x', 900} leaves row 2 alone, as the text and the row beyond the last one, 7,
    // are skipped. The text '5' is not taken for row 5, although that row is selected at that
    // moment.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.SelectRows(g, {1, 3})", "true"},
        {"wnd.SelectRows(g, {5}, true) and table.concat(wnd.GetSelectedRows(g), ',')", "1,3,5"},
        {"wnd.UnselectRows(g, {3}) and table.concat(wnd.GetSelectedRows(g), ',')", "1,5"},
        {"wnd.IsSelectedRow(g, 5)", "true"},
        {"wnd.IsSelectedRow(g, 4)", "false"},
        {"wnd.IsSelectedRow(g, 400)", "false"},
        {"wnd.IsSelectedRow(g, '5')", "false"},
        {"wnd.GetSelectedRowsCount(g)", "2"},
        {"wnd.SelectRows(g, {2, 'x', 900}) and table.concat(wnd.GetSelectedRows(g), ',')", "2"},
        {"wnd.SelectRow(g, 6, true) and table.concat(wnd.GetSelectedRows(g), ',')", "2,6"},
        {"wnd.UnselectRow(g, 2) and table.concat(wnd.GetSelectedRows(g), ',')", "6"},
        {"wnd.SelectRows(g, 3)", "false"},
        {"wnd.UnselectRows(g)", "false"},
        {"wnd.SelectRow(g, nil)", "false"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
}

TEST_F(LuaWndGridTest, SelectionOfHalfTwentyThousandRowsIsLinear)
{
    MakeGrid(20000);
    // Taking every other row, 0, 2 up to 19998, gives 10,000 rows with no two adjacent, so they
    // cannot be merged into a few large blocks. This is the hardest case for a selection kept as
    // blocks.
    ASSERT_TRUE(Run("rows = {} for i = 0, 19999, 2 do rows[#rows + 1] = i end"));
    EXPECT_EQ(Global("wnd.SelectRows(g, rows) and wnd.GetSelectedRowsCount(g)"), "10000");
    // The last selected row and its unselected neighbour check the far end of the range.
    EXPECT_EQ(Global("wnd.IsSelectedRow(g, 19998) and not wnd.IsSelectedRow(g, 19999)"), "true");
    EXPECT_EQ(Global("wnd.UnselectRows(g, rows) and wnd.GetSelectedRowsCount(g)"), "0");
}

TEST_F(LuaWndGridTest, ADrawingHandlerCannotChangeItsGrid)
{
    MakeGrid(3);
    // The handler tries three changes from inside the drawing and joins their answers into one
    // text, so a single comparison covers them.
    ASSERT_TRUE(Run("answers = {} wnd.Bind(g, eventType.GRID_CELL_CONTEXT, function(e)"
                    " answers[#answers + 1] = tostring(wnd.SetTable(g, tbl)) .. tostring(wnd.SynchronizeRows(g))"
                    " .. tostring(wnd.Set(g, {})) event.Skip(e) end)"));
    // The smart pointers take over the references the grid hands out and release them at the end
    // of the test.
    wxGridCellAttrPtr attr(grid->GetOrCreateCellAttr(0, 0));
    wxGridCellRendererPtr renderer = attr->GetRendererPtr(grid, 0, 0);
    wxBitmap bitmap(100, 20);
    wxMemoryDC dc(bitmap);
    // Drawing cell 0,0 into a bitmap runs the handler at once, with no paint event to wait for.
    // The bitmap and the rectangle have the same 100 by 20 size.
    renderer->Draw(*grid, *attr, dc, wxRect(0, 0, 100, 20), 0, 0, false);
    EXPECT_EQ(Global("answers[1]"), "falsefalsefalse");
    // The same call succeeds once the drawing is over, so the refusal lasts no longer than the
    // drawing itself.
    EXPECT_EQ(Global("wnd.SynchronizeRows(g)"), "true");
}

TEST_F(LuaWndGridTest, CreationMessageGridsAndClear)
{
    advContext context;
    context.SetParent(panel);
    auto* messages = new advPanelMessage(context);
    host->SetGlobalWnd("messages", messages);
    // Windows made with new under the panel belong to it and are deleted with it, so the test does
    // not delete them.
    auto* text = new wxStaticText(panel, wxID_ANY, "t");
    host->SetGlobalWnd("label", text);
    auto* combo = new wxComboBox(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr);
    combo->Append("a");
    combo->Append("b");
    host->SetGlobalWnd("combo", combo);
    // Hidden first, so that finding the panel shown at the end proves that adding an error line
    // brought it up.
    messages->Hide();
    ASSERT_TRUE(Run("m2 = wnd.CreateGridMessage({parent = panel})"));
    // Grids created here without a table answer nil for it, and an empty description puts the grid
    // under the frame. AddLine without a text is refused and must add no row, which the row count
    // of 1 below confirms.
    const std::pair<const char*, const char*> cases[] = {
        {"wnd.AddLineError(messages, 'x', true)", "true"},
        {"wnd.AddLine(messages)", "false"},
        {"wnd.CreateGrid()", "nil"},
        {"wnd.CreateGrid({}, {})", "nil"},
        {"wnd.GetTable(wnd.CreateGrid({parent = panel}))", "nil"},
        {"wnd.GetTableSrc(wnd.CreateGrid({parent = panel}))", "nil"},
        {"wnd.GetName(wnd.GetParent(wnd.CreateGrid({}))) == wnd.GetName(frame)", "true"},
        {"wnd.Clear(label)", "false"},
        {"wnd.Clear(combo)", "true"},
        {"wnd.GetProgression(label)", ""},
        {"wnd.SetProgression(label, 'x')", "false"},
        {"wnd.GetNumberRows(wnd.CreateGridAdministration({parent = panel}))", "0"},
        {"wnd.AddLine(m2, 'y')", "true"},
        {"wnd.Clear(m2)", "true"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Global(code), expected) << code;
    EXPECT_EQ(combo->GetCount(), 0u);
    // The line and the showing are waited for while events are processed, since they need not be
    // in place as soon as the script call returns.
    EXPECT_TRUE(PumpUntil([messages] { return messages->IsShown() && messages->GetGrid()->GetNumberRows() == 1; }, 5));
    EXPECT_EQ(Global("wnd.GetProgression(messages)"), "x");
    int administration = 0;
    // Each match adds 1. The single administration grid created by the cases must be a direct
    // child of the panel and of the right type.
    for (wxWindow* child : panel->GetChildren())
        administration += dynamic_cast<advGridAdministration*>(child) != nullptr;
    EXPECT_EQ(administration, 1);
}
