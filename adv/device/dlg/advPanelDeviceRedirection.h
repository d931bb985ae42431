// One list of a timing device's passage rows, "redirection" or
// "duplication": the rows shown in a grid as labels ("Inter-1" to
// "Arrivée" ...), an input and an output list to add a row, and "Ajouter"
// and "Supprimer". The panel edits its own copy of the rows (an
// advPassageList): the device element changes only through WriteElements
// or the chrono configuration dialog's save.
//
// The layout is the panel "chrono_config_redirection" of
// "./res/res_chrono.xml" (grid "grid", lists "combo_input" and
// "combo_output", tool bar "tb"); what the template lacks is left out.
#pragma once

#include <memory>

#include "advDeviceEditor.h"
#include "advPanel.h"

class advGrid;
class sqlTable;
class wxComboBox;
class wxToolBar;
class wxXmlNode;

class advPanelDeviceRedirection : public advPanel
{
public:
    // The record gives the parent; the rows are read from the children of
    // the device element named `element`.
    advPanelDeviceRedirection(const advContext& context, wxXmlNode* device, const wxString& element);
    ~advPanelDeviceRedirection() override;

    static wxString GetPassageLabel(int32_t number) { return advDevicePassage::Label(number); }
    static int32_t GetPassageNumber(const wxString& label) { return advDevicePassage::Number(label); }

    // The rows shown, as numbers.
    const advPassageRows& GetRows() const { return m_list.GetRows(); }
    const advPassageList& GetList() const { return m_list; }
    // Puts the rows shown into the device element (nothing when it already
    // holds them); true when it wrote.
    bool WriteElements();
    // "Supprimer" is enabled while a row is selected.
    void UpdateToolBar();
    // "Ajouter": both lists must have a choice, else "Saisie non complète !"
    // and nothing changes. The same pair may be added twice.
    void AddRow();
    // "Supprimer": the first selected row goes.
    void DeleteRow();

    const wxString& GetElementName() const { return m_list.GetElementName(); }
    advGrid* GetGrid() const { return m_grid; }
    wxComboBox* GetInputList() const { return m_input; }
    wxComboBox* GetOutputList() const { return m_output; }
    wxToolBar* GetToolBar() const { return m_toolBar; }

private:
    // The grid's rows from the list, and the grid shown again.
    void FillRows();
    void Reload();

    wxXmlNode* m_device = nullptr;
    advPassageList m_list;
    std::unique_ptr<sqlTable> m_rows;
    advGrid* m_grid = nullptr;
    wxComboBox* m_input = nullptr;
    wxComboBox* m_output = nullptr;
    wxToolBar* m_toolBar = nullptr;
};
