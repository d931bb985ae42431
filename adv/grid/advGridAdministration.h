// The administration grid: an advGrid that edits the rows of one database
// table in place. Edits, new rows and deletions only mark the rows (states 0
// unchanged, 1 deleted, 2 new, 3 updated, shown in the row-state column);
// nothing reaches the database until the owner calls Save, which writes
// every changed row in one transaction (advGridAdministrationModel::Save).
//
// Cells are locked by their row's state as they are drawn and edited: the
// key cells of rows read from the database are read-only, a new row's key
// stays editable until it is saved, and a deleted row is read-only, red on
// black, until the save takes it away. The rules live in
// advGridAdministrationModel; these classes bind events and draw.
//
// Main thread only.
#pragma once

#include "advGrid.h"
#include "advGridTableBase.h"

class sqlEngine;

// The table model of the administration grid.
class advGridTableBaseAdministration : public advGridTableBase
{
public:
    advGridTableBaseAdministration() = default;
    explicit advGridTableBaseAdministration(const advContext& context);
    ~advGridTableBaseAdministration() override;

    // Rows `pos` to `pos + numRows - 1` of the grid: a new row goes at once,
    // any other is marked deleted and stays. False (an assertion) without
    // a table.
    bool DeleteRows(size_t pos = 0, size_t numRows = 1) override;
    // The cell's attribute with its row's lock (read-only, and red on black
    // for a deleted row).
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;
    // The row's state after the edit (a new row stays new), and its marker
    // drawn again.
    void OnCellChanged(wxGridEvent& event) override;
};

class advGridAdministration : public advGrid
{
public:
    // Without a window (creation by class name or record kind).
    advGridAdministration() = default;
    explicit advGridAdministration(const advContext& context);
    ~advGridAdministration() override;

    // The grid with an administration model over the record's table.
    bool CreateFromContext(const advContext& context);
    // The kind "gridadministration" and its creation from a record.
    static void RegisterConstruction();

    using advGrid::SetTable;
    // The model, then editing on, whole rows selected (whatever the mode),
    // no row resizing by dragging, the column-label rows of names, keys and
    // filters, and the row-state column.
    bool SetTable(advGridTableBaseAdministration* model, bool takeOwnership, wxGridSelectionModes mode);
    // A new row (state 2) at the end, the cursor on its first cell.
    bool AppendRow();
    // Marks the row deleted (a new row goes at once).
    bool DeleteRow(int row);
    // Writes the changes of the grid's table through the engine; on success
    // the rows are shown again, all unchanged.
    bool Save(sqlEngine* engine);
    static bool SaveTable(advGridAdministration* window, sqlEngine* engine, sqlTable* table);

private:
    void SetUpAdministration();

    wxDECLARE_DYNAMIC_CLASS(advGridAdministration);
};
