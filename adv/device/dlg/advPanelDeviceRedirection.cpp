/*
 * Lets the user edit a list of input and output pairs shown in a grid. Three layers are kept in
 * step: m_list holds the numbers, m_rows holds their labels and the grid displays m_rows. AddRow
 * and DeleteRow change m_list and call Reload when it reports a change, which refills the labels
 * and resynchronizes the grid. The device element is written in WriteElements.
 */
#include "advPanelDeviceRedirection.h"

#include <wx/combobox.h>
#include <wx/toolbar.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advGrid.h"
#include "sqlTable.h"

advPanelDeviceRedirection::advPanelDeviceRedirection(const advContext& context, wxXmlNode* device,
                                                     const wxString& element)
    : advPanel(context), m_device(device), m_list(device, element), m_rows(std::make_unique<sqlTable>(element))
{
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "chrono_config_redirection");
    for (const char* name : {"Input", "Output"})
    {
        const int i = m_rows->AddColumnChar(name);
        // The labels hold accented letters, so they are converted from UTF-8 explicitly; the
        // column names stay plain because SetTable names them below.
        m_rows->SetColumnLabel(i, wxString::FromUTF8(name[0] == 'I' ? "Entrée" : "Sortie"));
        m_rows->SetColumnWidth(i, 15);
    }
    FillRows();

    m_grid = GetTemplateObject<advGrid>("grid");
    m_input = GetTemplateObject<wxComboBox>("combo_input");
    m_output = GetTemplateObject<wxComboBox>("combo_output");
    m_toolBar = GetTemplateObject<wxToolBar>("tb");
    if (m_grid)
    {
        m_grid->SetTable(m_rows.get(), "Input,Output");
        // Grid rows and m_list rows must keep the same order: DeleteRow passes a grid row number
        // straight to m_list, so sorting is off.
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

bool advPanelDeviceRedirection::WriteElements()
{
    return m_device && m_list.Write(m_device);
}

void advPanelDeviceRedirection::UpdateToolBar()
{
    // Without a grid nothing can be selected, so the remove button is disabled as well.
    if (m_toolBar)
        m_toolBar->EnableTool(wxID_REMOVE, m_grid && m_grid->GetSelectedRowCount() > 0);
}

void advPanelDeviceRedirection::FillRows()
{
    m_rows->RemoveAllRows();
    for (const auto& [input, output] : m_list.GetRows())
    {
        const int r = m_rows->AddRow();
        m_rows->SetCell(0, r, advDevicePassage::Label(input));
        m_rows->SetCell(1, r, advDevicePassage::Label(output));
    }
}

void advPanelDeviceRedirection::Reload()
{
    FillRows();
    if (m_grid)
    {
        // The old selection refers to rows that FillRows has just replaced, so it goes before the
        // grid reads the new ones.
        m_grid->ClearSelection();
        m_grid->SynchronizeRowsSrc(false);
        m_grid->ForceRefresh();
    }
    UpdateToolBar();
}

void advPanelDeviceRedirection::AddRow()
{
    // A list box the template lacks counts as having no choice.
    if (m_list.Add(m_input ? m_input->GetSelection() : wxNOT_FOUND, m_output ? m_output->GetSelection() : wxNOT_FOUND))
        Reload();
}

void advPanelDeviceRedirection::DeleteRow()
{
    if (m_grid && m_list.Remove(m_grid->GetFirstSelectedRow()))
        Reload();
}
