// The page "Manche k" of the competition header editor: the settings of one
// alpine run (course setter, gates, direction changes, intermediate times,
// temperatures, start time, weather, snow) bound to the run's record of
// Epreuve_Alpine_Manche, and its five forerunners (fields lettered a to e,
// rows Code 1 to 5 of Epreuve_Alpine_Manche_Ouvreur). Run 1's page also
// holds the race's number of runs: changing it adds or removes run pages at
// once, and saving writes it to every race of the event.
//
// The page works on its own copy of the editor's base, which its layout
// reaches as "driver"; "manche" holds the run number.
#pragma once

#include <memory>

#include "advPanel.h"

class myBase;

class panelMancheAlpine : public advPanel
{
public:
    panelMancheAlpine() = default;
    panelMancheAlpine(const advContext& context, myBase* base, int run);
    ~panelMancheAlpine() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // The run and its forerunners written; false when a write failed.
    bool Save() override;

    // Attaches the search field to the editor's completion pop-up; false
    // (reported) without the field or the editor.
    bool AttachAutoComplete(const wxString& name, const wxString& column);

    void OnSelectCoureur(wxCommandEvent& event);
    void OnNbMancheChanged(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    myBase* GetBase() const { return m_base.get(); }
    int GetRun() const { return m_run; }

private:
    wxString GetText(const wxString& name) const;
    void SetText(const wxString& name, const wxString& text);

    std::unique_ptr<myBase> m_base;
    int m_run = 1;
    int m_event = -1;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(panelMancheAlpine);
};
