/*
 * Builds a read-only grid dialog around the caller's table and reports a pick through that table's
 * record. The constructor creates the grid and, if wanted, the tool bar; a double click then
 * copies the row and ends the dialog with OK, while the close tool ends it with a code of its own.
 */
#include "advDialogTable.h"

#include <wx/sizer.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "sqlTable.h"

advDialogTable::advDialogTable(const advContext& context, bool withoutToolBar)
{
    advContext record(context);
    record.SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateFromContext(record);
    const advIcon icon("32x32_grid.png", wxBITMAP_TYPE_PNG);
    if (icon.IsOk())
        SetIcon(icon);

    // A fresh record passes on only the table and its columns; the dialog's other settings do not
    // reach the grid.
    advContext gridRecord;
    gridRecord.SetParent(this).SetSqlTable(context.GetSqlTable()).SetVisibleColumns(context.GetVisibleColumns());
    m_grid = new advGrid(gridRecord);
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_grid->EnableEditing(false);
    m_grid->stretchLastColumn = true;
    m_grid->stretchThreshold = 0;
    m_grid->drawCellHighlight = false;
    m_grid->Synchronize();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &advDialogTable::OnDoubleClick, this);
    if (!withoutToolBar)
    {
        advContext barRecord;
        barRecord.SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT);
        m_toolBar = new advToolBar(barRecord);
        m_toolBar->AddToolBitmap(wxID_CLOSE, "Fermer", advBitmap("16x16_close.png", wxBITMAP_TYPE_PNG), wxString());
        m_toolBar->Realize();
        sizer->Add(m_toolBar, 0, wxEXPAND);
        Bind(wxEVT_MENU, &advDialogTable::OnMenu, this);
    }
    SetSizer(sizer);
}

advDialogTable::~advDialogTable() = default;

void advDialogTable::OnDoubleClick(wxGridEvent&)
{
    const wxArrayInt rows = m_grid->GetSelectedRowArray();
    const sqlTable* view = m_grid->GetTable();
    const sqlTable* source = m_grid->GetSourceTable();
    // With no row or several rows selected the double click does nothing and the dialog stays
    // open.
    if (rows.size() != 1 || !view || !source)
        return;
    // A sorted or filtered view has its own record: the picked row goes to
    // the record of the caller's table.
    view->CopyRowToRecord(rows[0], source->GetRecord());
    EndModal(wxID_OK);
}

void advDialogTable::OnMenu(wxCommandEvent& event)
{
    // wxID_CLOSE lets the caller tell closing from a pick, which returns wxID_OK.
    if (event.GetId() == wxID_CLOSE)
        EndModal(wxID_CLOSE);
}
