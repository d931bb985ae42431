// The page "Piste" of the competition header editor for alpine events: the
// slope chosen among the resort's slopes (list button and completion while
// typing, case-sensitive, anywhere in the name), its federation number and
// homologation number (FIS or national by the event's entity), the start
// and finish altitudes with the drop shown, the length, the homologated
// timing device, and a slope added by hand (a new negative number the run
// then points at). Saving writes Epreuve_Alpine.Homologation_chrono of race
// 1 and the slope columns of run 1 (Code_piste, Altitude_Depart,
// Altitude_Arrivee, Longueur), nothing else.
//
// The page works on its own copy of the editor's base, which its layout
// reaches as "driver", and owns the completion pop-up of its two fields.
#pragma once

#include <memory>

#include "advPanel.h"

class advAutoCompleteFrame;
class myBase;

class panelPisteAlpine : public advPanel
{
public:
    panelPisteAlpine(const advContext& context, myBase* base);
    ~panelPisteAlpine() override;

    bool TransferDataToWindow() override;
    bool Save() override;

    // The drop into "denivelee" from the two altitudes.
    void UpdateDrop();

    void OnSlopeSelected(wxCommandEvent& event);
    void OnSlopeListChoice(wxCommandEvent& event);
    void OnAltitudeText(wxCommandEvent& event);
    void OnSlopeAdd(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAutoComplete(wxCommandEvent& event);

    myBase* GetBase() const { return m_base.get(); }
    advAutoCompleteFrame* GetAutoCompleteFrame() const { return m_completion; }

private:
    wxString GetText(const wxString& name) const;
    void SetText(const wxString& name, const wxString& text);
    // Matricule and homologation of a row of the table into their fields
    // (both emptied for a row outside it).
    void ShowSlope(const sqlTable* table, int row);

    std::unique_ptr<myBase> m_base;
    advAutoCompleteFrame* m_completion = nullptr;
    int m_event = -1;
};
