// The modeless "Configuration Edition" dialog of a preview's editor: paper
// and margins (applied at once), the report's four section flags (written
// at once into the report element), the layers laid over its pages, its
// sort order and the list of its body's data fields (written on "Valider",
// which then has the report compiled again). One property grid page per
// subject; a data field is edited in the property dialog beside it.
//
// What it reads and writes follows vpeReportConfig: only what the user
// edited is written back (a parenthesised sort key stays unless slot 1 is
// edited, hidden fields and pictures stay, settings entries that fill no
// slot stay). The grid is "pg" and the tool bar "tb" of the panel
// "vpe_configuration" (./res/res_chrono.xml). Main thread only.
#pragma once

#include <wx/propgrid/property.h>
#include <wx/propgrid/propgriddefs.h>

#include <vector>

#include "advDialog.h"
#include "vpeReportConfig.h"

class advContext;
class luaAppConsole;
class vpeDialogProperty;
class vpeEditor;
class wxPropertyGridEvent;
class wxPropertyGridManager;
class wxPropertyGridPage;
class wxToolBar;

class vpeDialogConfig : public advDialog
{
public:
    explicit vpeDialogConfig(const advContext& context);
    ~vpeDialogConfig() override;

    // Deletes the data copies and removes every page.
    void ClearPages();
    void AddPageMargins();
    void AddPageHeader();
    void AddPageLayers();
    void AddPageOrder();
    void AddPageData();
    void AddPageOptions();
    // ClearPages then every page, in order.
    void Rebuild();
    wxPropertyGridPage* GetPage(const wxString& label) const;

    // Writes the collected rows back.
    void ApplyLayers();
    void ApplyOrder();
    void ApplyData();

    wxPropertyGridManager* GetGrid() const { return m_grid; }
    wxToolBar* GetToolBar() const { return m_toolBar; }
    vpeDialogProperty* GetPropertyDialog() const { return m_property; }
    const wxPGChoices& GetColumnReferences() const { return m_references; }

    // The tools' handlers (the tool bar's commands).
    void OnValidate(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUp(wxCommandEvent& event);
    void OnDown(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnPageChanged(wxPropertyGridEvent& event);
    void OnPropertySelected(wxPropertyGridEvent& event);
    void OnPropertyChanged(wxPropertyGridEvent& event);

    // The editor's configuration dialog and the frame's filling of it,
    // installed with the window library.
    static void Install();

private:
    luaAppConsole* Console() const;
    wxXmlNode* Global(const char* name) const;
    wxPropertyGridPage* NewPage(const char* label, const char* bitmap, bool proportions);
    // The "Données" rows in order.
    std::vector<wxPGProperty*> DataRows() const;
    void RelabelData();
    void DeleteDataNodes();
    void HidePropertyDialog();
    // Exchanges the selected data row's field with its neighbour (-1 up, +1 down).
    void Move(int step);
    void OnCloseWindow(wxCloseEvent& event);

    vpeEditor* m_editor = nullptr;
    wxPropertyGridManager* m_grid = nullptr;
    wxToolBar* m_toolBar = nullptr;
    vpeDialogProperty* m_property = nullptr;
    bool m_busy = false;
    wxPGChoices m_references;
    int m_nextData = 0;
    bool m_dataChanged = false;
    bool m_orderChanged = false;
    bool m_layersChanged = false;
    // The sort key as the page read it, and whether slot 1 was edited.
    vpeReportConfig::SortKey m_sortRead;
    bool m_sortSlot1Edited = false;
};
