#include "advDialogGridFilter.h"

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advSearchCtrl.h"
#include "advString.h"
#include "advTemplate.h"
#include "advTools.h"
#include "sqlData.h"
#include "sqlTable.h"

bool advDialogGridFilter::matchCase = false;
bool advDialogGridFilter::startsWith = false;

namespace advGridFilterSearch
{
struct Rule
{
    wxString text;
    bool matchCase;
    bool startsWith;
};

// The value column's text holds (or starts with) the search text.
bool ValueMatches(const sqlTable& table, int row, void* data)
{
    const auto& rule = *static_cast<const Rule*>(data);
    const sqlData* cell = table.GetCellData(0, row);
    wxString value = !cell || cell->IsNull() ? wxString() : cell->Format();
    if (!rule.matchCase)
        value.MakeUpper();
    const int at = value.Find(rule.text);
    return rule.startsWith ? at == 0 : at != wxNOT_FOUND;
}
} // namespace advGridFilterSearch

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
        // Preselection: each value of the current filter ticks the first row
        // showing it; values no longer in the list are ignored.
        wxArrayString wanted;
        advString::Split(wanted, context.GetValue(), '|', advString::TRIM_BOTH);
        for (int r = 0; r < m_grid->GetNumberRows() && !wanted.empty(); ++r)
        {
            const int found = wanted.Index(m_grid->GetCellValue(r, 1), true);
            if (found == wxNOT_FOUND)
                continue;
            m_grid->SelectRowOnce(r, true, false);
            wanted.RemoveAt(static_cast<size_t>(found));
        }
        m_grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent&) { EndModal(wxID_OK); });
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
    Bind(advEVT_SEARCH_TEXT, &advDialogGridFilter::OnSearchText, this);
    Bind(wxEVT_MENU, &advDialogGridFilter::OnMenu, this);
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, WXK_F2, wxID_OK);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
}

advDialogGridFilter::~advDialogGridFilter() = default;

int advDialogGridFilter::ShowForGrid(const advContext& record, const wxRect& place, wxString& chosen)
{
    advDialogGridFilter dialog(record);
    dialog.SetSize(place);
    const int answer = dialog.ShowModal();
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
        advGridFilterSearch::Rule rule{matchCase ? typed : typed.Upper(), matchCase, startsWith};
        model->SetViewTable(source->ViewWhereFunction(&advGridFilterSearch::ValueMatches, &rule));
        m_grid->SynchronizeRowsView(false);
        m_grid->SelectAllRows();
    }
    m_grid->ForceRefreshAll();
    UpdateTitle();
}

wxString advDialogGridFilter::GetFilterText()
{
    wxString text;
    if (!m_grid)
        return text;
    const wxArrayInt rows = m_grid->GetSelectedRowArray();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Joined by position, not by what came before: an empty value keeps
        // its place among the others.
        if (i > 0)
            text += "|";
        text += m_grid->GetCellValue(rows[i], 1);
    }
    // The empty value alone: two empty alternatives, which match empty cells
    // only, where an empty text would clear the filter.
    if (rows.size() == 1 && text.empty())
        text = "|";
    return text;
}

void advDialogGridFilter::UpdateTitle()
{
    if (m_grid)
        SetTitle(wxString::Format(wxString::FromUTF8("Sélection %d/%d"), m_grid->GetSelectedRowCount(),
                                  m_grid->GetNumberRows()));
}
