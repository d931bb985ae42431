/*
 * Shows a table of values in a grid and turns the selected rows into a filter text. The
 * constructor builds the controls, preselects the rows named by the incoming filter and then
 * connects the events. Typing runs Search, which gives the grid's model a narrowed view and
 * selects its rows; the buttons and a double click end the dialog or change the selection. After
 * the dialog closes, the caller reads GetFilterText. The two search options are static, so the
 * next dialog starts with them.
 */
#include "advDialogGridFilter.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/tokenzr.h>

#include "advContext.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlTable.h"

bool advDialogGridFilter::matchCase = false;
bool advDialogGridFilter::startsWith = false;

namespace
{
// Carries the search settings through the untyped data pointer of ViewWhereFunction. When case is
// ignored, text must already be in upper case, as ValueMatches converts the cell's side alone.
struct SearchRule
{
    wxString text;
    bool matchCase;
    bool startsWith;
};

// The value column's displayed text holds (or starts with) the search text.
bool ValueMatches(const sqlTable& table, int row, void* data)
{
    const auto& rule = *static_cast<const SearchRule*>(data);
    const sqlData* cell = table.GetCellData(0, row);
    // A null cell counts as empty text, which a non-empty search text cannot match.
    wxString value = !cell || cell->IsNull() ? wxString() : cell->Format(table.GetColumn(0)->GetFormat());
    if (!rule.matchCase)
        value.MakeUpper();
    // Find gives the first position: for "PAR", "PARIS" gives 0 and passes in both modes, while
    // "LEOPARD" gives 3 and passes in the containing mode alone.
    const int at = value.Find(rule.text);
    return rule.startsWith ? at == 0 : at != wxNOT_FOUND;
}
} // namespace

advDialogGridFilter::advDialogGridFilter(const advContext& context) : advDialog(context)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_search = new wxSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_search->SetDescriptiveText("Chercher ...");
    sizer->Add(m_search, 0, wxEXPAND | wxALL, 4);
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    m_case = new wxCheckBox(this, wxID_ANY, "Respecter la casse ");
    m_starts = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("Texte commençant par ..."));
    m_case->SetValue(matchCase);
    m_starts->SetValue(startsWith);
    options->Add(m_case, 0, wxALL, 4);
    options->Add(m_starts, 0, wxALL, 4);
    sizer->Add(options);

    advContext gridRecord;
    gridRecord.SetParent(this).SetSqlTable(context.GetSqlTable());
    m_grid = new advGrid(gridRecord);
    m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_grid->EnableEditing(false);
    m_grid->sortable = false;
    m_grid->stretchLastColumn = true;
    // With a threshold of 0, even one pixel of free width goes to the last column when the grid is
    // resized.
    m_grid->stretchThreshold = 0;
    m_grid->Synchronize();
    sizer->Add(m_grid, 1, wxEXPAND | wxALL, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "Valider"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_ADD, "Selection Totale"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_REMOVE, wxString::FromUTF8("Déselection Totale")), 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Annuler"), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);

    // Preselection: each value of the current filter ticks the first row
    // showing it; values no longer in the list are ignored.
    wxArrayString wanted;
    // Empty parts are skipped and blanks around a value are trimmed: "A| B||C" asks for A, B and
    // C.
    wxStringTokenizer tokens(context.GetValue(), "|", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        wanted.push_back(tokens.GetNextToken().Trim(true).Trim(false));
    for (int r = 0; r < m_grid->GetNumberRows() && !wanted.empty(); ++r)
    {
        // GetFilterText reads the same grid column, so a text made there finds its rows again
        // here.
        const int found = wanted.Index(m_grid->GetCellValue(r, 1), true);
        if (found == wxNOT_FOUND)
            continue;
        m_grid->SelectRowOnce(r, true, false);
        wanted.RemoveAt(static_cast<size_t>(found));
    }

    m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent&) { EndModal(wxID_OK); });
    // Connected after the preselection, so the rows ticked above do not update the title one by
    // one; the constructor does it once at its end.
    m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
        UpdateTitle();
        event.Skip();
    });
    m_search->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Search(m_search->GetValue()); });
    Bind(wxEVT_BUTTON, &advDialogGridFilter::OnCommand, this);
    Bind(wxEVT_CHECKBOX, &advDialogGridFilter::OnCommand, this);
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, WXK_F2, wxID_OK);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    Fit();
    UpdateTitle();
}

advDialogGridFilter::~advDialogGridFilter() = default;

void advDialogGridFilter::OnCommand(wxCommandEvent& event)
{
    const wxObject* from = event.GetEventObject();
    // An option is stored for the next Search; the rows shown now stay.
    if (from == m_case)
        matchCase = m_case->GetValue();
    else if (from == m_starts)
        startsWith = m_starts->GetValue();
    else if (event.GetId() == wxID_OK || event.GetId() == wxID_CANCEL)
        EndModal(event.GetId());
    else if (event.GetId() == wxID_ADD)
    {
        m_grid->SelectAllRows();
        UpdateTitle();
    }
    else if (event.GetId() == wxID_REMOVE)
    {
        m_grid->ClearSelection();
        UpdateTitle();
    }
    else
        event.Skip();
}

void advDialogGridFilter::Search(const wxString& typed)
{
    advGridTableBase* model = m_grid->GetTableBase();
    sqlTable* source = model ? model->GetSourceTable() : nullptr;
    if (!source || source->GetNbColumns() == 0)
        return;
    if (typed.empty())
    {
        model->SetTable(source, wxString());
        m_grid->SynchronizeRowsView(false);
    }
    else
    {
        SearchRule rule{matchCase ? typed : typed.Upper(), matchCase, startsWith};
        model->SetViewTable(source->ViewWhereFunction(&ValueMatches, &rule));
        m_grid->SynchronizeRowsView(false);
        // The matches are selected at once, so typing and then confirming takes them without
        // further clicks.
        m_grid->SelectAllRows();
    }
    m_grid->ForceRefreshAll();
    UpdateTitle();
}

wxString advDialogGridFilter::GetFilterText()
{
    wxString text;
    for (int r : m_grid->GetSelectedRowArray())
    {
        if (!text.empty())
            text += "|";
        text += m_grid->GetCellValue(r, 1);
    }
    return text;
}

void advDialogGridFilter::UpdateTitle()
{
    SetTitle(wxString::Format(wxString::FromUTF8("Sélection %d/%d"), m_grid->GetSelectedRowCount(),
                              m_grid->GetNumberRows()));
}
