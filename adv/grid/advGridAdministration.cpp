#include "advGridAdministration.h"

#include <wx/utils.h>

#include "advContext.h"
#include "advGridAdministrationModel.h"
#include "advTools.h"
#include "sqlTable.h"

namespace model = advGridAdministrationModel;

wxIMPLEMENT_DYNAMIC_CLASS(advGridAdministration, advGrid);

namespace
{
// Creators are tried by rank: below the plain grid's 14, so that an
// administration grid is created as one.
constexpr int kAdministrationRank = 13;

wxObject* MakeGridAdministration()
{
    return new advGridAdministration();
}

bool CreateGridAdministration(wxObject* object, const advContext& context)
{
    return static_cast<advGridAdministration*>(object)->CreateFromContext(context);
}
} // namespace

// ---------------------------------------------------------------- table model

advGridTableBaseAdministration::advGridTableBaseAdministration(const advContext& context) : advGridTableBase(context)
{
}

advGridTableBaseAdministration::~advGridTableBaseAdministration() = default;

bool advGridTableBaseAdministration::DeleteRows(size_t pos, size_t numRows)
{
    sqlTable* source = GetSourceTable();
    if (!advTools::Assert(source != nullptr))
        return false;
    const int removed = model::DeleteRows(source, GetViewTable(), static_cast<int>(pos), static_cast<int>(numRows));
    if (advGrid* grid = GetGrid())
    {
        // A row that went changes the grid's row count; a marked one only
        // its look.
        if (removed > 0)
            grid->SynchronizeRowsView(false);
        grid->ForceRefreshAll();
    }
    return true;
}

wxGridCellAttr* advGridTableBaseAdministration::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind)
{
    wxGridCellAttr* attr = advGridTableBase::GetAttr(row, col, kind);
    // Only the merged look-up of drawing and editing: an attribute asked to
    // be changed and stored (kind Cell) stays the stored one.
    const sqlTable* view = GetViewTable();
    const sqlTable* source = GetSourceTable();
    if (kind != wxGridCellAttr::Any || !view || !source || row < 0 || row >= view->GetNbRows() || col < 0 ||
        col >= view->GetVisibleColumnsCount())
        return attr;
    const int column = source->GetIndexColumn(view->GetVisibleColumnName(col));
    const model::CellLock lock = model::LockOf(view->GetRowState(row), model::IsKeyColumn(*source, column));
    if (lock == model::kEditable)
        return attr;
    wxGridCellAttr* locked = attr ? attr->Clone() : new wxGridCellAttr;
    if (attr)
        attr->DecRef();
    locked->SetReadOnly(true);
    if (lock == model::kDeletedRow)
    {
        locked->SetBackgroundColour(*wxBLACK);
        locked->SetTextColour(*wxRED);
    }
    return locked;
}

void advGridTableBaseAdministration::OnCellChanged(wxGridEvent& event)
{
    sqlTable* view = GetViewTable();
    const int row = event.GetRow();
    if (!view || row < 0 || row >= view->GetNbRows())
        return;
    // The event holds the cell's former text.
    const wxString now = GetValue(row, event.GetCol());
    view->SetRowState(row, model::StateAfterEdit(view->GetRowState(row), event.GetString(), now));
    if (advGrid* grid = GetGrid())
        grid->RedrawRowStateCells(row);
}

// ---------------------------------------------------------------- grid

advGridAdministration::advGridAdministration(const advContext& context)
{
    CreateFromContext(context);
}

advGridAdministration::~advGridAdministration() = default;

void advGridAdministration::RegisterConstruction()
{
    advContext::RegisterKind("gridadministration", &MakeGridAdministration);
    advContext::RegisterCreator(kAdministrationRank, wxCLASSINFO(advGridAdministration), &CreateGridAdministration);
}

bool advGridAdministration::CreateFromContext(const advContext& context)
{
    if (!advGrid::CreateFromContext(context))
        return false;
    // The record's table is edited through an administration model from
    // the start, so that a grid made from a template marks its rows too.
    SetGridTable(new advGridTableBaseAdministration(context), true, wxGridSelectRows);
    SetUpAdministration();
    return true;
}

bool advGridAdministration::SetTable(advGridTableBaseAdministration* model, bool takeOwnership,
                                     wxGridSelectionModes /*mode*/)
{
    if (!SetGridTable(model, takeOwnership, wxGridSelectRows))
        return false;
    SetUpAdministration();
    return true;
}

void advGridAdministration::SetUpAdministration()
{
    EnableEditing(true);
    SetSelectionMode(wxGridSelectRows);
    DisableDragRowSize();
    const int types[] = {LABEL_NAME, LABEL_KEY, LABEL_FILTER};
    for (int n = GetColLabelRowsCount(); n < 3; ++n)
        AddColLabelRow(types[n], -1);
    SetRowLabelColumn(LABEL_KEY, 48);
}

bool advGridAdministration::AppendRow()
{
    if (!AppendRows(1))
        return false;
    const int last = GetNumberRows() - 1;
    if (last >= 0 && GetNumberCols() > 0 && (GetGridCursorRow() != last || GetGridCursorCol() != 0))
    {
        SetGridCursor(last, 0);
        MakeCellVisible(last, 0);
    }
    return true;
}

bool advGridAdministration::DeleteRow(int row)
{
    return DeleteRows(row, 1);
}

bool advGridAdministration::Save(sqlEngine* engine)
{
    return SaveTable(this, engine, GetTable());
}

bool advGridAdministration::SaveTable(advGridAdministration* window, sqlEngine* engine, sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    wxBusyCursor busy;
    // The text being typed belongs to the save.
    if (window && window->IsCellEditControlEnabled())
    {
        window->SaveEditControlValue();
        window->DisableCellEditControl();
    }
    // The grid's whole table is saved, the rows a filter hides included.
    advGridTableBase* tableModel = window ? window->GetTableBase() : nullptr;
    const bool shown = tableModel && (tableModel->GetViewTable() == table || tableModel->GetSourceTable() == table);
    sqlTable* source = shown ? tableModel->GetSourceTable() : table;
    sqlTable* view = shown ? tableModel->GetViewTable() : nullptr;
    if (!model::Save(engine, source, view))
        return false;
    if (shown)
    {
        window->SynchronizeRowsView(false);
        window->ForceRefreshAll();
    }
    return true;
}
