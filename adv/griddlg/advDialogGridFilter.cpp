/*
 * Lets the user pick rows from a list of column values and turns the picked rows into one filter
 * text. The constructor fills the grid from the record's table and preselects the rows named by
 * the current filter; typing in the search control swaps the rows for a narrowed view and selects
 * them. The grid's selection is the sole state behind the answer. The tool bar and the search menu
 * both report through OnMenu, which tells them apart by identifier.
 */
#include "advDialogGridFilter.h"

#include <vector>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridFilterModel.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advSearchCtrl.h"
#include "advTemplate.h"
#include "advTools.h"
#include "sqlTable.h"

bool advDialogGridFilter::matchCase = false;
bool advDialogGridFilter::startsWith = false;

// If ReserveIds answers 502, first is 500 and indexes 0 to 2 give 500 to 502; a larger index would
// leave the reserved block.
int advDialogGridFilter::MenuId(int index)
{
    // ReserveIds answers the last identifier of the block.
    static const int first = advTools::ReserveIds(3) - 2;
    return first + index;
}

advDialogGridFilter::advDialogGridFilter(const advContext& context) : advDialog(context)
{
    SetIcon(advIcon("16x16_filter.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "grid_filter");
    auto* tpl = dynamic_cast<advTemplate*>(GetTemplate(false));
    if (tpl)
    {
        m_grid = tpl->GetGrid("grid");
        m_search = tpl->GetObjectAs<advSearchCtrl>("search");
        m_toolBar = tpl->GetToolBar("tb");
    }

    if (m_grid)
    {
        m_grid->SetTable(context.GetSqlTable(), wxString());
        m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
        m_grid->EnableEditing(false);
        m_grid->sortable = false;
        m_grid->stretchLastColumn = true;
        m_grid->stretchThreshold = 0;
        // Column 1 is compared here and read back by GetFilterText, so the two must stay on the
        // same column. With A, B and C listed and a current filter of A|C, rows 0 and 2 are
        // selected.
        std::vector<wxString> listed;
        for (int r = 0; r < m_grid->GetNumberRows(); ++r)
            listed.push_back(m_grid->GetCellValue(r, 1));
        for (int r : advGridFilterModel::PreselectedRows(listed, context.GetValue()))
            m_grid->SelectRowOnce(r, true, false);
        m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent&) { EndModal(wxID_OK); });
        // Keeps the count in the title current as the selection changes; Skip lets other handlers
        // of the event run too.
        m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
            UpdateTitle();
            event.Skip();
        });
    }

    if (m_search)
    {
        m_search->SetDescriptiveText("Chercher ...");
        auto* menu = new advMenu;
        menu->AppendLabel(MenuId(0), "Respecter la casse ", wxITEM_CHECK)->Check(matchCase);
        menu->AppendSeparator();
        menu->AppendLabel(MenuId(1), wxString::FromUTF8("Texte commençant par ..."), wxITEM_RADIO);
        menu->AppendLabel(MenuId(2), "Texte incluant ...", wxITEM_RADIO);
        // The two radio items form one group, so checking one clears the other.
        menu->Check(startsWith ? MenuId(1) : MenuId(2), true);
        m_search->SetMenu(menu);
    }

    if (m_toolBar)
    {
        const auto add = [this](int id, const wxString& label, const wxString& help, const char* picture) {
            if (auto* bar = dynamic_cast<advToolBar*>(m_toolBar))
                bar->AddToolBitmap(id, label, advBitmap(picture, wxBITMAP_TYPE_PNG), help);
            else
                m_toolBar->AddTool(id, label, advBitmap(picture, wxBITMAP_TYPE_PNG), help);
        };
        add(wxID_OK, "Valider", "Valider (F2)", "16x16_ok.png");
        add(wxID_ADD, "Selection Totale", "Selection Totale", "16x16_select.png");
        const wxString clear = wxString::FromUTF8("Déselection Totale");
        add(wxID_REMOVE, clear, clear, "16x16_clear.png");
        m_toolBar->AddStretchableSpace();
        add(wxID_CANCEL, "Annuler", "Annuler (Esc)", "16x16_close.png");
        m_toolBar->Realize();
    }

    Fit();
    UpdateTitle();
    // Command events climb from the controls to the dialog, so one handler here serves both the
    // tool bar and the search menu.
    Bind(advEVT_SEARCH_TEXT, &advDialogGridFilter::OnSearchText, this);
    Bind(wxEVT_MENU, &advDialogGridFilter::OnMenu, this);
    SetValidateCancelKeys(WXK_F2);
}

advDialogGridFilter::~advDialogGridFilter() = default;

int advDialogGridFilter::ShowForGrid(const advContext& record, const wxRect& place, wxString& chosen)
{
    advDialogGridFilter dialog(record);
    dialog.SetSize(place);
    const int answer = dialog.ShowModal();
    // On any other answer the caller's text is left as it was.
    if (answer == wxID_OK)
        chosen = dialog.GetFilterText();
    return answer;
}

void advDialogGridFilter::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == wxID_OK || id == wxID_CANCEL)
        EndModal(id);
    else if ((id == wxID_ADD || id == wxID_REMOVE) && m_grid)
    {
        if (id == wxID_ADD)
            m_grid->SelectAllRows();
        else
            m_grid->ClearSelection();
        UpdateTitle();
    }
    // The window library gives a check or radio item's new state with its event.
    else if (id == MenuId(0))
        matchCase = event.IsChecked();
    else if (id == MenuId(1))
        startsWith = event.IsChecked();
    else if (id == MenuId(2))
        startsWith = !event.IsChecked();
    else
        event.Skip();
}

void advDialogGridFilter::OnSearchText(wxCommandEvent& event)
{
    if (m_search)
        Search(event.GetString());
}

// A search starts from the source table, not from the rows now shown, so shortening the text from
// ab to a brings back rows that ab had hidden. The two options are read at this moment.
void advDialogGridFilter::Search(const wxString& typed)
{
    advGridTableBase* model = m_grid ? m_grid->GetTableBase() : nullptr;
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
        model->SetViewTable(advGridFilterModel::SearchView(*source, typed, matchCase, startsWith));
        // The grid has to take in the new row set before SelectAllRows, or the selection would be
        // made against the previous rows.
        m_grid->SynchronizeRowsView(false);
        m_grid->SelectAllRows();
    }
    m_grid->ForceRefreshAll();
    UpdateTitle();
}

wxString advDialogGridFilter::GetFilterText()
{
    if (!m_grid)
        return wxString();
    std::vector<wxString> chosen;
    // Rows hidden by the search are not in the grid and add nothing to the filter, even if they
    // were selected before the text was typed.
    for (int r : m_grid->GetSelectedRowArray())
        chosen.push_back(m_grid->GetCellValue(r, 1));
    return advGridFilterModel::FilterText(chosen);
}

void advDialogGridFilter::UpdateTitle()
{
    if (m_grid)
        SetTitle(wxString::Format(wxString::FromUTF8("Sélection %d/%d"), m_grid->GetSelectedRowCount(),
                                  m_grid->GetNumberRows()));
}
