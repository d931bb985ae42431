/*
 * Shows a table in a row-selecting grid and turns the selected rows into key text.
 * advPickSource::Pick drives one round trip: it builds the dialog, preselects the rows of the old
 * text, runs it modally and reads the selection back. Tool and double-click handlers both go
 * through TryAccept, so the count limits hold for either way of confirming. Rows are marked and
 * read through the table the grid currently shows, with the key column looked up by name.
 */
#include "advDialogGridSelection.h"

#include <set>

#include <wx/sizer.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advString.h"
#include "sqlTable.h"

advDialogGridSelection::advDialogGridSelection(const advContext& context, int minCount, int maxCount)
    : m_keyColumn(context.GetKey()), m_minCount(minCount), m_maxCount(maxCount)
{
    advContext record(context);
    record.SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateFromContext(record);

    const wxBitmap* given = context.GetBitmap();
    advBitmap::SetWindowIcon(
        this, given && given->IsOk() ? advBitmap(*given) : advBitmap("16x16_filter.png", wxBITMAP_TYPE_PNG));

    // The grid shows the record's table and columns. The key names the
    // column given back, not a saved layout: the grid gets none.
    advContext gridRecord(context);
    // The copied record still carries the id, position, size and style given for the dialog, so
    // they are reset before the grid uses it. m_keyColumn has already kept the key that is cleared
    // here.
    gridRecord.SetParent(this)
        .SetId(wxID_ANY)
        .SetPosition(wxDefaultPosition)
        .SetSize(wxDefaultSize)
        .SetStyle(-1)
        .SetKey(wxString())
        .SetName(wxString());
    m_grid = new advGrid(gridRecord);
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_grid->EnableEditing(false);
    m_grid->stretchLastColumn = true;
    m_grid->stretchThreshold = 0;
    m_grid->Synchronize();

    advContext barRecord;
    barRecord.SetParent(this).SetStyle(wxTB_HORIZONTAL | wxTB_FLAT);
    m_toolBar = new advToolBar(barRecord);
    const auto addTool = [this](int id, const wxString& label, const char* image) {
        m_toolBar->AddToolBitmap(id, label, advBitmap(image, wxBITMAP_TYPE_PNG), label);
    };
    addTool(wxID_OK, "Valider", "16x16_ok.png");
    // With a maximum of 1, selecting every row of a longer table would only give a selection that
    // TryAccept refuses.
    if (m_maxCount != 1)
    {
        addTool(wxID_YESTOALL, "Selection Totale", "16x16_select.png");
        addTool(wxID_NOTOALL, wxString::FromUTF8("Déselection Totale"), "16x16_clear.png");
    }
    m_toolBar->AddStretchableSpace();
    m_toolBar->AddStretchableSpace();
    addTool(wxID_CANCEL, "Annuler", "16x16_close.png");
    m_toolBar->Realize();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    sizer->Add(m_toolBar, 0, wxEXPAND);
    SetSizer(sizer);
    Layout();

    Bind(wxEVT_MENU, &advDialogGridSelection::OnTool, this);
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &advDialogGridSelection::OnDoubleClick, this);
    SetValidateCancelKeys(WXK_F2);
}

advDialogGridSelection::~advDialogGridSelection() = default;

bool advDialogGridSelection::AcceptsCount(int n) const
{
    // The minimum applies even without an upper limit. With 0 and -1 any count passes, an empty
    // selection included; with 0 and 1 a selection of two rows fails.
    return n >= m_minCount && (m_maxCount < 0 || n <= m_maxCount);
}

void advDialogGridSelection::TryAccept()
{
    // A refused count leaves the dialog open with its selection unchanged.
    if (AcceptsCount(m_grid->GetSelectedRowCount()))
        EndModal(wxID_OK);
}

void advDialogGridSelection::OnTool(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case wxID_OK: TryAccept(); break;
    case wxID_CANCEL: EndModal(wxID_CANCEL); break;
    case wxID_YESTOALL: m_grid->SelectAllRows(); break;
    case wxID_NOTOALL: m_grid->ClearSelection(); break;
    default: event.Skip();
    }
}

// A double click accepts like Valider: with a maximum of 1 it must not give
// back several keys.
void advDialogGridSelection::OnDoubleClick(wxGridEvent&)
{
    TryAccept();
}

int advDialogGridSelection::KeyColumn() const
{
    // Row numbers come from the grid, so the column must be found in the same table the grid
    // shows; the name is looked up again at each call.
    const sqlTable* table = m_grid->GetTable();
    return table ? table->GetIndexColumn(m_keyColumn) : -1;
}

void advDialogGridSelection::SetSelectedText(const wxString& text)
{
    wxArrayString parts;
    advString::Split(parts, text, ',', advString::TRIM_BOTH);
    const std::set<wxString> wanted(parts.begin(), parts.end());
    const sqlTable* table = m_grid->GetTable();
    const int column = KeyColumn();
    // A column of -1 also covers a grid without a table, so the table pointer may be used after
    // this test.
    if (wanted.empty() || column < 0)
        return;
    // The smaller count keeps each row valid both for reading the table and for selecting in the
    // grid.
    const int rows = std::min(m_grid->GetNumberRows(), table->GetNbRows());
    m_grid->BeginBatch();
    int last = -1;
    for (int r = 0; r < rows; ++r)
    {
        if (wanted.count(table->GetCell(column, r)) == 0)
            continue;
        m_grid->SelectRowOnce(r, true, false);
        last = r;
    }
    m_grid->EndBatch();
    // Three rows of context above the last selected row.
    if (last >= 0)
        m_grid->ScrollToRow(last, 0, 3);
}

int advDialogGridSelection::GetSelectedValues(wxArrayString& values)
{
    const wxArrayInt rows = m_grid->GetSelectedRowArray();
    const sqlTable* table = m_grid->GetTable();
    const int column = KeyColumn();
    // Without the key column each selected row still adds an empty text, so the number of values
    // added matches the returned count.
    for (int r : rows)
        values.push_back(column < 0 ? wxString() : table->GetCell(column, r));
    return static_cast<int>(rows.size());
}

wxString advDialogGridSelection::GetSelectedText()
{
    wxArrayString values;
    GetSelectedValues(values);
    return advString::Join(values, ",");
}

int advDialogGridSelection::GetFirstSelectedRow()
{
    return m_grid->GetFirstSelectedRow();
}

void advPickSource::Set(sqlTable* pickTable, const wxString& keyColumn, const wxString& visible,
                        const wxString& listTitle)
{
    table = pickTable;
    visibleColumns = visible;
    column = keyColumn;
    title = listTitle;
    // The column is settled before the title is built from it: with an empty column and title, and
    // a first column "bib", the title becomes "Filtrage bib".
    if (column.empty() && table && table->GetNbColumns() > 0)
        column = table->GetColumnName(0);
    if (title.empty())
        title = "Filtrage " + column;
}

bool advPickSource::Pick(wxWindow* control, bool single, const wxString& text, const wxBitmap* icon,
                         wxString& chosen, int& firstRow) const
{
    advContext record;
    record.SetParent(control).SetSqlTable(table).SetVisibleColumns(visibleColumns).SetKey(column).SetLabel(title);
    // The record receives the address of this local copy, which outlives the dialog declared below
    // it.
    wxBitmap picture = icon ? *icon : wxBitmap();
    if (picture.IsOk())
        record.SetBitmap(&picture);
    // The minimum of 0 lets the user confirm with nothing selected: Pick then returns true with an
    // empty text and a first row of -1.
    advDialogGridSelection dialog(record, 0, single ? 1 : -1);
    dialog.SetSelectedText(text);
    dialog.SetSize(dialog.GetGrid()->GetPopupRect(control));
    // On any other ending the caller's chosen and firstRow keep their previous values.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetSelectedText();
    firstRow = dialog.GetFirstSelectedRow();
    return true;
}
