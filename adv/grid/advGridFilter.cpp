// Filtering, sorting and row selection of the data grid. A filter never
// touches the table the grid was given: it installs a view holding the
// matching source rows; sorting reorders the view only.
#include <memory>
#include <set>

#include <wx/dialog.h>

#include "advContext.h"
#include "advGrid.h"
#include "advGridFilterModel.h"
#include "advGridTableBase.h"
#include "advTools.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlRow.h"

namespace
{
// The event goes to the parent's handler and is processed before this returns, so the handler runs
// in the middle of the filter change. `count` is the number of rows shown, or -1 once filters are
// cleared. A grid without a parent reports nothing.
void SendFilterChanged(advGrid* grid, int count)
{
    if (!grid->GetParent())
        return;
    wxCommandEvent event(GRID_FILTER_CHANGED, grid->GetId());
    event.SetEventObject(grid);
    event.SetInt(count);
    grid->GetParent()->GetEventHandler()->ProcessEvent(event);
}
} // namespace

// ---------------------------------------------------------------- filters

bool advGrid::HasFilter()
{
    for (int c = 0; c < GetNumberCols(); ++c)
        if (!GetColumnFilter(GetColName(c)).empty())
            return true;
    return false;
}

void advGrid::ApplyFilter()
{
    advGridTableBase* model = GetTableBase();
    // Filtering starts from the source table, not from the view on show, so loosening a filter
    // brings back rows that an earlier one had removed.
    sqlTable* source = model ? model->GetSourceTable() : nullptr;
    if (!source)
        return;
    // With every column filter empty there is nothing to match, and the grid goes back to the
    // source rows without building a view.
    if (!HasFilter())
    {
        ClearFilters();
        return;
    }
    std::vector<advGridFilterModel::ColumnFilter> filters;
    for (int c = 0; c < GetNumberCols(); ++c)
    {
        const wxString name = GetColName(c);
        filters.push_back({name, GetColumnFilter(name)});
    }
    sqlTable* view = advGridFilterModel::FilterView(*source, filters);
    // The view must be in the model before the rows are synchronized and redrawn, since both work
    // from the model's current table. The parent hears of it last, when the grid already shows the
    // result.
    model->SetViewTable(view);
    SynchronizeRowsView(false);
    ForceRefreshAll();
    SendFilterChanged(this, view->GetNbRows());
}

void advGrid::ClearFilters()
{
    SynchronizeRowsSrc(false);
    SendFilterChanged(this, -1);
    ForceRefreshAll();
}

// ---------------------------------------------------------------- sorting

bool advGrid::SortColumn(int col)
{
    advGridTableBase* model = GetTableBase();
    if (!sortable || !model || col < 0 || col >= GetNumberCols())
        return false;
    // A column not yet sorted by starts ascending, and repeated calls on it flip the order. This
    // has to be worked out before SetSortingColumn below overwrites the state it reads.
    const bool ascending = !IsSortingBy(col) || !IsSortOrderAscending();
    model->SortByColumn(col, ascending);
    SynchronizeRowsView(false);
    SetSortingColumn(col, ascending);
    ForceRefreshAll();
    return true;
}

// ---------------------------------------------------------------- selection

wxArrayInt advGrid::GetSelectedRowArray()
{
    advTools::Assert(GetSelectionMode() == wxGridSelectRows);
    // Every selection is held as blocks (selected rows too): the rows come
    // from the blocks alone, marked once each. The toolkit's own row list
    // takes time growing with the square of the rows.
    const int count = GetNumberRows();
    std::vector<char> marked(static_cast<size_t>(std::max(count, 0)), 0);
    size_t selected = 0;
    // Blocks may overlap or reach past the rows, so each is clipped to the row count and a row is
    // counted at its first mark only: blocks 1 to 3 and 3 to 4 give four rows. The result comes
    // out in ascending order.
    for (const wxGridBlockCoords& block : GetSelectedBlocks())
        for (int r = std::max(block.GetTopRow(), 0); r <= block.GetBottomRow() && r < count; ++r)
            if (!marked[static_cast<size_t>(r)])
            {
                marked[static_cast<size_t>(r)] = 1;
                ++selected;
            }
    wxArrayInt result;
    result.reserve(selected);
    // Stops as soon as all marked rows are collected, so a selection near the top does not scan
    // the whole grid.
    for (int r = 0; r < count && result.size() < selected; ++r)
        if (marked[static_cast<size_t>(r)])
            result.push_back(r);
    return result;
}

// Builds the whole list to count it, so keep the result rather than calling this in a loop.
int advGrid::GetSelectedRowCount() { return static_cast<int>(GetSelectedRowArray().size()); }

bool advGrid::IsRowSelected(int row)
{
    advTools::Assert(GetSelectionMode() == wxGridSelectRows);
    // The blocks hold every selection: one pass over them, not over the rows.
    for (const wxGridBlockCoords& block : GetSelectedBlocks())
        if (row >= block.GetTopRow() && row <= block.GetBottomRow())
            return true;
    return false;
}

int advGrid::GetFirstSelectedRow()
{
    const wxArrayInt rows = GetSelectedRowArray();
    return rows.empty() ? -1 : rows[0];
}

// The cell in column 0 stands for its row. Unless forced, a row already selected is left alone,
// and then the rest of the selection stays too, even with `add` false.
void advGrid::SelectRowOnce(int row, bool add, bool force)
{
    if (force || !wxGrid::IsInSelection(row, 0))
        SelectRow(row, add);
}

void advGrid::SelectRows(const wxArrayInt& rows, bool add)
{
    // The rows wanted (with the selection kept when adding), each once, in
    // order, then one block per run of consecutive rows: selecting row after
    // row makes the toolkit compare each new row with every block so far.
    const int count = GetNumberRows();
    std::vector<char> wanted(static_cast<size_t>(std::max(count, 0)), 0);
    // The present selection has to be read before ClearSelection below, or adding would lose it.
    if (add)
        for (int r : GetSelectedRowArray())
            wanted[static_cast<size_t>(r)] = 1;
    // Rows out of range are ignored and duplicates collapse into one mark: 5, 2, 3, 3 becomes the
    // blocks 2 to 3 and 5 to 5.
    for (int r : rows)
        if (r >= 0 && r < count)
            wanted[static_cast<size_t>(r)] = 1;
    BeginBatch();
    ClearSelection();
    const int lastCol = std::max(0, GetNumberCols() - 1);
    for (int r = 0; r < count;)
    {
        if (!wanted[static_cast<size_t>(r)])
        {
            ++r;
            continue;
        }
        int end = r;
        while (end + 1 < count && wanted[static_cast<size_t>(end + 1)])
            ++end;
        SelectBlock(r, 0, end, lastCol, true);
        r = end + 1;
    }
    EndBatch();
}

void advGrid::SelectAllRows()
{
    BeginBatch();
    ClearSelection();
    // One block for the whole grid: the same selection as row after row,
    // without a block per row.
    if (GetNumberRows() > 0)
        SelectBlock(0, 0, GetNumberRows() - 1, std::max(0, GetNumberCols() - 1), false);
    EndBatch();
}

void advGrid::DeselectRow(int row)
{
    // The remaining rows are selected anew through SelectRows, because a block cannot simply lose
    // a row from its middle. A row that is not selected changes nothing.
    wxArrayInt rows = GetSelectedRowArray();
    const auto found = std::find(rows.begin(), rows.end(), row);
    if (found == rows.end())
        return;
    rows.erase(found);
    SelectRows(rows, false);
}

void advGrid::DeselectRows(const wxArrayInt& remove)
{
    const wxArrayInt rows = GetSelectedRowArray();
    const std::set<int> gone(remove.begin(), remove.end());
    wxArrayInt rest;
    for (int r : rows)
        if (!gone.count(r))
            rest.push_back(r);
    // Equal sizes mean none of the given rows was selected, so the selection is not rebuilt.
    if (rest.size() != rows.size())
        SelectRows(rest, false);
}

int advGrid::SelectNextRow()
{
    const int n = GetNumberRows();
    if (n <= 0)
        return -1;
    // Moves on from the topmost selected row. Without a selection it takes row 0, and on the last
    // row it stays there. The row is returned, or -1 for an empty grid.
    const int f = GetFirstSelectedRow();
    int row = 0;
    if (f < 0)
        SelectRowOnce(row, false, false);
    else if (f < n - 1)
    {
        row = f + 1;
        SelectRowOnce(row, false, false);
        ScrollToRow(row, 0, 1);
    }
    else
    {
        row = n - 1;
        if (f > row)
        {
            SelectRowOnce(row, false, false);
            ScrollToRow(row, 0, 1);
        }
    }
    return row;
}

int advGrid::SelectPreviousRow()
{
    const int n = GetNumberRows();
    if (n <= 0)
        return -1;
    const int f = GetFirstSelectedRow();
    // At the top row nothing moves and 0 is returned. Without a selection row 0 gets selected.
    if (f <= 0)
    {
        if (f < 0)
        {
            SelectRowOnce(0, false, false);
            ScrollToRow(0, 0, 1);
        }
        return 0;
    }
    const int row = f - 1;
    SelectRowOnce(row, false, false);
    ScrollToRow(row, 0, 1);
    return row;
}

int advGrid::GetCurrentRow() { return GetNumberRows() > 0 ? GetGridCursorRow() : -1; }

sqlTable* advGrid::GetSelectedTable()
{
    sqlTable* view = GetTable();
    if (!advTools::Assert(view != nullptr))
        return nullptr;
    // The caller owns the table returned. The selected rows are added to it as copies, in
    // ascending order.
    auto* copy = new sqlTable(*view, false, true, true, true);
    for (int r : GetSelectedRowArray())
        if (r < view->GetNbRows())
            copy->AddRowCopy(view->GetRow(r));
    return copy;
}

void advGrid::SetSelectedRowsState(int state)
{
    sqlTable* view = GetTable();
    if (!view)
        return;
    // The state is set on the rows of the current view. Nothing is redrawn here.
    for (int r : GetSelectedRowArray())
        if (r < view->GetNbRows())
            view->SetRowState(r, state);
}

wxGridCellCoordsArray advGrid::GetSelectedCells()
{
    advTools::Assert(GetSelectionMode() == wxGridSelectCells);
    wxGridCellCoordsArray cells;
    // A cell may be reported singly and lie in a block as well, or in two blocks. The set lets it
    // into the result once, at its first appearance.
    std::set<std::pair<int, int>> seen;
    const auto add = [&](int row, int col) {
        if (seen.insert({row, col}).second)
            cells.push_back(wxGridCellCoords(row, col));
    };
    const wxGridCellCoordsArray reported = wxGrid::GetSelectedCells();
    for (size_t i = 0; i < reported.size(); ++i)
        add(reported[i].GetRow(), reported[i].GetCol());
    const wxGridCellCoordsArray tops = GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottoms = GetSelectionBlockBottomRight();
    for (size_t b = 0; b < tops.size() && b < bottoms.size(); ++b)
        for (int r = tops[b].GetRow(); r <= bottoms[b].GetRow(); ++r)
            for (int c = tops[b].GetCol(); c <= bottoms[b].GetCol(); ++c)
                add(r, c);
    return cells;
}

// Rows come in the order their first cell appears, not sorted: cells in rows 4, 4, 2 give 4, 2.
wxArrayInt advGrid::GetRowsOfCells(const wxGridCellCoordsArray& cells)
{
    wxArrayInt rows;
    std::set<int> seen;
    for (size_t i = 0; i < cells.size(); ++i)
        if (seen.insert(cells[i].GetRow()).second)
            rows.push_back(cells[i].GetRow());
    return rows;
}

// ---------------------------------------------------------------- filter dialog

bool advGrid::OpenColumnFilter(int col)
{
    sqlTable* view = GetTable();
    const FilterDialogFunction filterDialog = ColumnDialogsHook::Get().filter;
    if (!advTools::Assert(view != nullptr) || col < 0 || col >= GetNumberCols() || !filterDialog)
        return false;
    const wxString name = GetColName(col);
    // Held here until the function returns. The record gets the bare pointer, so the table has to
    // outlive the dialog call.
    std::unique_ptr<sqlTable> values(view->CountValuesByName(name));
    if (!values)
        return false;
    values->SetName(name);
    advContext record;
    record.SetParent(this)
        .SetSqlTable(values.get())
        .SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
        .SetValue(GetColumnFilter(name));

    // Under the column, below the label rows above the filter row.
    int y = 0;
    // Adds up the label rows above the filter row: with rows of 20 and 18 before it, y is 38.
    // Without a filter row the dialog opens below all of them.
    for (int n = 0; n < GetColLabelRowsCount() && GetColLabelRowType(n) != LABEL_FILTER; ++n)
        y += GetColLabelRowSize(n);
    // Only the horizontal position follows the scrolling, as the label rows stay in place when the
    // cells move up or down.
    const wxPoint scrolled = CalcScrolledPosition(wxPoint(GetColLeft(col) + GetRowLabelSize(), 0));
    const wxPoint at = ClientToScreen(wxPoint(scrolled.x, y));
    const int height = advTools::GetDisplayClientArea(this).GetHeight() / 3;
    wxString chosen;
    // The dialog is at least 256 wide, however narrow the column. Cancelling leaves the filter as
    // it was, and the function still returns true because the dialog was shown.
    if (filterDialog(record, wxRect(at.x, at.y, std::max(GetColSize(col), 256), height), chosen) == wxID_OK)
    {
        SetColumnFilter(name, chosen);
        ApplyFilter();
    }
    return true;
}
