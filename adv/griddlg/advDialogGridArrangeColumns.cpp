/*
 * Lets the user choose and order a table's visible columns in two lists, one of available and one
 * of visible columns. The table's columns are described as rows of two in-memory lists owned by
 * the dialog, each shown in its own grid. Buttons and function keys move rows between the lists or
 * shift them within the visible one. The table itself is only read until ValidateColumns writes
 * the visible list back, in row order.
 */
#include "advDialogGridArrangeColumns.h"

#include <wx/button.h>
#include <wx/toolbar.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advTemplate.h"
#include "sqlRow.h"
#include "sqlTable.h"

namespace advGridArrange
{
// A free function, because the base class needs the finished record before any member of the
// dialog exists. The label holds an accent, so it is converted explicitly from UTF-8.
advContext Record(wxWindow* parent)
{
    advContext record;
    record.SetParent(parent)
        .SetLabel(wxString::FromUTF8("Réorganisation des Colonnes ..."))
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    return record;
}

// Name, label, position and display format of a column.
std::unique_ptr<sqlTable> NewList()
{
    auto list = std::make_unique<sqlTable>(wxString());
    const struct
    {
        const char* name;
        const char* label;
        int width;
        bool text;
    } columns[] = {{"Name", "Nom SQL", 32, true},
                   {"Label", "Libellé", 24, true},
                   {"Index", "Indice", 6, false},
                   {"Format", "Format", 10, true}};
    for (const auto& c : columns)
    {
        const int i = c.text ? list->AddColumnChar(c.name) : list->AddColumnLong(c.name);
        list->SetColumnLabel(i, wxString::FromUTF8(c.label));
        list->SetColumnWidth(i, c.width);
    }
    return list;
}

// Takes the source, not the view, so a filter on the grid has no effect on the dialog. A null grid
// or model gives null, and the dialog then opens with empty lists.
sqlTable* SourceOf(advGrid* grid)
{
    advGridTableBase* model = grid ? grid->GetTableBase() : nullptr;
    return model ? model->GetSourceTable() : nullptr;
}
} // namespace advGridArrange

advDialogGridArrangeColumns::advDialogGridArrangeColumns(advGrid* grid)
    : advDialogGridArrangeColumns(grid, advGridArrange::SourceOf(grid))
{
}

advDialogGridArrangeColumns::advDialogGridArrangeColumns(wxWindow* parent, sqlTable* table)
    : advDialog(advGridArrange::Record(parent)), m_table(table), m_available(advGridArrange::NewList()),
      m_visible(advGridArrange::NewList())
{
    CreateControls();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

// The lists are members and are freed as soon as this body ends, whereas the base class would
// delete the child windows only after that.
advDialogGridArrangeColumns::~advDialogGridArrangeColumns()
{
    // The grids show the lists: they go first.
    DestroyChildren();
}

// When wxID_OK comes back the table already has its new visible columns; the grid is not refreshed
// here.
int advDialogGridArrangeColumns::ShowForGrid(advGrid& grid)
{
    advDialogGridArrangeColumns dialog(&grid);
    return dialog.ShowModal();
}

// Uses m_table without a check, so it may be null only if columns is empty. CreateControls keeps
// to this by collecting indexes only when there is a table.
void advDialogGridArrangeColumns::FillList(sqlTable& list, const std::vector<int>& columns) const
{
    for (int c : columns)
    {
        const int r = list.AddRow();
        list.SetCell(0, r, m_table->GetColumnName(c));
        list.SetCell(1, r, m_table->GetColumnLabel(c));
        list.SetCellInt(2, r, c);
        list.SetCell(3, r, m_table->GetColumnFormat(c));
    }
}

void advDialogGridArrangeColumns::CreateControls()
{
    SetIcon(advIcon("16x16_columns.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "grid_arrange_columns");
    auto* tpl = dynamic_cast<advTemplate*>(GetTemplate(false));

    std::vector<int> available, visible;
    if (m_table)
    {
        // A column goes into the available list only when it is not visible now and has bit 1 in
        // its style.
        for (int c = 0; c < m_table->GetNbColumns(); ++c)
            if (m_table->FindVisibleColumnsIndex(c) < 0 && (m_table->GetColumnStyle(c) & 1) != 0)
                available.push_back(c);
        // Runs over visible positions, not table columns, so the list starts in the order now
        // displayed. Positions without a table column and columns with style bit 512 are left out.
        for (int k = 0; k < m_table->GetVisibleColumnsCount(); ++k)
        {
            const int c = m_table->GetVisibleColumnsIndex(k);
            if (c >= 0 && (m_table->GetColumnStyle(c) & 512) == 0)
                visible.push_back(c);
        }
    }
    // The lists are filled before the grids are attached, so no added rows have to be announced to
    // a grid.
    FillList(*m_available, available);
    FillList(*m_visible, visible);
    if (tpl)
    {
        m_availableGrid = tpl->GetGrid("available_columns");
        m_visibleGrid = tpl->GetGrid("visible_columns");
        const char* names[] = {"btn_add", "btn_remove", "btn_up", "btn_down"};
        for (int i = 0; i < 4; ++i)
            m_buttons[i] = tpl->GetButton(names[i]);
    }
    SetUpGrid("available_columns", m_available.get());
    SetUpGrid("visible_columns", m_visible.get());

    if (wxToolBar* bar = tpl ? tpl->GetToolBar("tb") : nullptr)
    {
        bar->AddTool(wxID_OK, "Valider (F2)", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Valider (F2)");
        bar->AddStretchableSpace();
        bar->AddTool(wxID_CANCEL, "Quitter (Esc)", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler (Esc)");
        bar->Realize();
    }
    // Toolbar tools and accelerator keys both arrive as menu commands, so this one binding serves
    // the OK tool and F2 alike.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ValidateColumns(); }, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);

    // The order must match the button names above, as one index ties name, action and key
    // together: i = 2 is btn_up, MoveUp and F7.
    const std::function<void()> actions[] = {[this] { AddColumns(); }, [this] { RemoveColumns(); },
                                             [this] { MoveUp(); }, [this] { MoveDown(); }};
    std::vector<wxAcceleratorEntry> keys;
    for (int i = 0; i < 4; ++i)
    {
        if (!m_buttons[i])
            continue;
        // Nothing is selected at first; UpdateButtons enables the button once a selection makes it
        // usable.
        m_buttons[i]->Disable();
        // The action is copied into the handler because the local array is gone when this method
        // returns.
        m_buttons[i]->Bind(wxEVT_BUTTON, [action = actions[i]](wxCommandEvent&) { action(); });
        keys.emplace_back(wxACCEL_NORMAL, WXK_F5 + i, m_buttons[i]->GetId());
        Bind(wxEVT_MENU, &advDialogGridArrangeColumns::OnButtonKey, this, m_buttons[i]->GetId());
    }
    keys.emplace_back(wxACCEL_NORMAL, WXK_F2, wxID_OK);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));

    SetSizeKey("advDialogGridArrangeColumns");
    // The stored or default size holds: the content is laid out inside it.
    FitInside();
}

// Any name other than "available_columns" selects the visible grid. Returns null when that grid is
// missing.
advGrid* advDialogGridArrangeColumns::SetUpGrid(const wxString& name, sqlTable* list)
{
    advGrid* grid = name == "available_columns" ? m_availableGrid : m_visibleGrid;
    if (!grid)
        return nullptr;
    grid->SetTable(list, "Label,Name");
    // In the visible list the row order is the result itself, so a click on a header must not sort
    // it.
    grid->sortable = false;
    grid->EnableEditing(false);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
        UpdateButtons();
        // Lets other handlers of the selection event run as well.
        event.Skip();
    });
    grid->SetRowLabelColumn(advGrid::LABEL_NAME, 48);
    grid->AddColLabelRow(advGrid::LABEL_FILTER, -1);
    grid->Synchronize();
    return grid;
}

// Relies on the selected rows being in ascending order, so the first and last entries tell whether
// an edge is touched. With 4 rows, selecting 0 and 1 disables up and leaves down enabled;
// selecting 3 does the reverse.
void advDialogGridArrangeColumns::UpdateButtons()
{
    if (m_availableGrid && m_buttons[BUTTON_ADD])
        m_buttons[BUTTON_ADD]->Enable(m_availableGrid->GetSelectedRowCount() > 0);
    if (!m_visibleGrid)
        return;
    const wxArrayInt rows = m_visibleGrid->GetSelectedRowArray();
    const bool any = !rows.empty();
    const bool first = any && rows.front() == 0;
    const bool last = any && rows.back() == m_visibleGrid->GetNumberRows() - 1;
    if (m_buttons[BUTTON_REMOVE])
        m_buttons[BUTTON_REMOVE]->Enable(any);
    if (m_buttons[BUTTON_UP])
        m_buttons[BUTTON_UP]->Enable(any && !first);
    if (m_buttons[BUTTON_DOWN])
        m_buttons[BUTTON_DOWN]->Enable(any && !last);
}

void advDialogGridArrangeColumns::OnButtonKey(wxCommandEvent& event)
{
    // A key acts as a click: not while its button is disabled.
    for (int i = 0; i < 4; ++i)
        if (m_buttons[i] && m_buttons[i]->GetId() == event.GetId() && m_buttons[i]->IsEnabled())
        {
            wxCommandEvent click(wxEVT_BUTTON, event.GetId());
            click.SetEventObject(m_buttons[i]);
            // Sent to the button's own handler, so a key runs the very action CreateControls bound
            // for a mouse click.
            m_buttons[i]->GetEventHandler()->ProcessEvent(click);
        }
}

// Selected rows are positions in the possibly filtered view, so they are first turned into row
// pointers, which are then looked up in the full list. If a filter shows list rows 2 and 5,
// selecting view row 1 removes list row 5. Does nothing without a selection.
void advDialogGridArrangeColumns::Move(advGrid* from, sqlTable* to)
{
    advGridTableBase* model = from ? from->GetTableBase() : nullptr;
    sqlTable* list = model ? model->GetSourceTable() : nullptr;
    sqlTable* shown = model ? model->GetViewTable() : nullptr;
    if (!list || !shown)
        return;
    const wxArrayInt rows = from->GetSelectedRowArray();
    if (rows.empty())
        return;
    std::vector<sqlRow*> moved;
    for (int r : rows)
        if (sqlRow* row = shown->GetRow(r))
        {
            // The target needs its own copy, since the original disappears when it is removed from
            // its list.
            to->AddRowCopy(row);
            moved.push_back(row);
        }
    // The filtered view lets go of the rows before the list frees them.
    from->ClearSelection();
    model->ClearView();
    // The index is looked up again for each row because every removal shifts the rows behind it.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        if (const int at = list->GetRowIndex(*it); at >= 0)
            list->RemoveRowAt(at);
    for (advGrid* grid : {m_availableGrid, m_visibleGrid})
        if (grid)
        {
            grid->ClearSelection();
            grid->ClearFilters();
        }
    UpdateButtons();
}

void advDialogGridArrangeColumns::AddColumns()
{
    Move(m_availableGrid, m_visible.get());
}

void advDialogGridArrangeColumns::RemoveColumns()
{
    Move(m_visibleGrid, m_available.get());
}

// Moves each selected row by one place and then selects the rows at their new positions. The order
// of the swaps matters, and it relies on the selection being in ascending order.
void advDialogGridArrangeColumns::Shift(int step)
{
    advGridTableBase* model = m_visibleGrid ? m_visibleGrid->GetTableBase() : nullptr;
    if (!model)
        return;
    wxArrayInt rows = m_visibleGrid->GetSelectedRowArray();
    if (rows.empty())
        return;
    const int count = m_visibleGrid->GetNumberRows();
    // Moving down starts with the lowest row. For rows 1 and 2, swapping 2 with 3 and then 1 with
    // 2 moves the pair to 2 and 3; starting with row 1 would carry that same row down twice and
    // leave the other behind.
    if (step > 0)
        std::reverse(rows.begin(), rows.end());
    wxArrayInt noted;
    for (int r : rows)
    {
        // A row whose target is outside the grid, or whose swap is refused, stays where it is and
        // is not selected again.
        const int to = r + step;
        if (to < 0 || to >= count || !model->SwapRows(r, to))
            continue;
        noted.push_back(to);
    }
    m_visibleGrid->ClearFilters();
    m_visibleGrid->ClearSelection();
    // Selecting comes last, because ClearSelection would undo it.
    m_visibleGrid->SelectRows(noted, true);
    UpdateButtons();
}

void advDialogGridArrangeColumns::MoveUp()
{
    Shift(-1);
}

void advDialogGridArrangeColumns::MoveDown()
{
    Shift(1);
}

// Reads the full list, not the grid's view, so columns hidden by a filter are still kept. SwapRows
// changes that list too, which is how the user's moves reach the table. The old visible list is
// cleared first, then rebuilt by name from top to bottom; without a table the dialog simply
// closes.
void advDialogGridArrangeColumns::ValidateColumns()
{
    if (m_table)
    {
        m_table->ClearVisibleColumns();
        for (int r = 0; r < m_visible->GetNbRows(); ++r)
            m_table->AddVisibleColumn(m_visible->GetCell(0, r));
    }
    EndModal(wxID_OK);
}
