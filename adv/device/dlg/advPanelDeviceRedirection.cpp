#include "advPanelDeviceRedirection.h"

#include <wx/combobox.h>
#include <wx/toolbar.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advGrid.h"
#include "advPrompt.h"
#include "sqlTable.h"

advPanelDeviceRedirection::advPanelDeviceRedirection(const advContext& context, wxXmlNode* device,
                                                     const wxString& element)
    : advPanel(context), m_device(device), m_element(element), m_rows(std::make_unique<sqlTable>(element))
{
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "chrono_config_redirection");
    for (const char* name : {"Input", "Output"})
    {
        const int i = m_rows->AddColumnChar(name);
        m_rows->SetColumnLabel(i, wxString::FromUTF8(name[0] == 'I' ? "Entrée" : "Sortie"));
        m_rows->SetColumnWidth(i, 15);
    }
    for (const auto& [input, output] : advDeviceRows::Read(device, element))
        AppendRow(input, output);

    m_grid = GetTemplateObject<advGrid>("grid");
    m_input = GetTemplateObject<wxComboBox>("combo_input");
    m_output = GetTemplateObject<wxComboBox>("combo_output");
    m_toolBar = GetTemplateObject<wxToolBar>("tb");
    if (m_grid)
    {
        m_grid->SetTable(m_rows.get(), "Input,Output");
        m_grid->sortable = false;
        m_grid->stretchLastColumn = true;
        m_grid->EnableEditing(false);
        m_grid->SetSelectionMode(wxGrid::wxGridSelectRows);
        m_grid->Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
            UpdateToolBar();
            event.Skip();
        });
    }
    if (m_input)
        m_input->Set(advDevicePassage::InputLabels());
    if (m_output)
        m_output->Set(advDevicePassage::OutputLabels());
    if (m_toolBar)
    {
        m_toolBar->SetToolBitmapSize(wxSize(32, 32));
        m_toolBar->AddTool(wxID_ADD, "Ajouter", advBitmap("32x32_list_add.png", wxBITMAP_TYPE_PNG), "Ajouter");
        m_toolBar->AddTool(wxID_REMOVE, "Supprimer", advBitmap("32x32_list_remove.png", wxBITMAP_TYPE_PNG),
                           "Supprimer");
        m_toolBar->Realize();
    }
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { AddRow(); }, wxID_ADD);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DeleteRow(); }, wxID_REMOVE);
    FitInside();
    UpdateToolBar();
}

advPanelDeviceRedirection::~advPanelDeviceRedirection()
{
    // The grid shows the rows: it goes first.
    DestroyChildren();
}

advPassageRows advPanelDeviceRedirection::GetRows() const
{
    advPassageRows rows;
    for (int r = 0; r < m_rows->GetNbRows(); ++r)
        rows.emplace_back(advDevicePassage::Number(m_rows->GetCell(0, r)),
                          advDevicePassage::Number(m_rows->GetCell(1, r)));
    return rows;
}

bool advPanelDeviceRedirection::WriteElements()
{
    return m_device && advDeviceRows::Write(m_device, m_element, GetRows());
}

void advPanelDeviceRedirection::UpdateToolBar()
{
    if (m_toolBar)
        m_toolBar->EnableTool(wxID_REMOVE, m_grid && m_grid->GetSelectedRowCount() > 0);
}

void advPanelDeviceRedirection::AppendRow(int32_t input, int32_t output)
{
    const int r = m_rows->AddRow();
    m_rows->SetCell(0, r, advDevicePassage::Label(input));
    m_rows->SetCell(1, r, advDevicePassage::Label(output));
}

void advPanelDeviceRedirection::Reload()
{
    if (!m_grid)
        return;
    m_grid->ClearSelection();
    m_grid->SynchronizeRowsSrc(false);
    m_grid->ForceRefresh();
}

void advPanelDeviceRedirection::AddRow()
{
    const int input = m_input ? m_input->GetSelection() : wxNOT_FOUND;
    const int output = m_output ? m_output->GetSelection() : wxNOT_FOUND;
    if (input == wxNOT_FOUND || output == wxNOT_FOUND)
    {
        advPrompt::Box(wxString::FromUTF8("Saisie non complète !"), "Erreur", wxOK | wxICON_ERROR);
        return;
    }
    AppendRow(advDevicePassage::Number(m_input->GetString(input)), advDevicePassage::Number(m_output->GetString(output)));
    Reload();
    UpdateToolBar();
}

void advPanelDeviceRedirection::DeleteRow()
{
    const int row = m_grid ? m_grid->GetFirstSelectedRow() : -1;
    if (row < 0 || row >= m_rows->GetNbRows())
        return;
    m_grid->ClearSelection();
    m_rows->RemoveRowAt(row);
    Reload();
    UpdateToolBar();
}
