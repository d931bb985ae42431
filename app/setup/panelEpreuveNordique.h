// The page "Paramètres" of the competition header editor for the
// cross-country activities ("FOND", "BIATH", "ROL"): one row per race of the
// event (category, sex and distance shown; style, high and low points, total
// and maximum climb, the shooting and its penalty for a biathlon race, and
// the start time edited), and for the event the place, the nordic slope
// chosen among the place's slopes with its homologation, the homologated
// timing device, the start mode and the number of runs of every race.
// Saving writes the races' columns, every race's run count and race 1's
// Epreuve_Nordique row in one transaction.
//
// The page works on its own copy of the editor's base, which its layout
// reaches as "driver", and owns the completion pop-up of its timing device.
#pragma once

#include <memory>
#include <vector>

#include <wx/longlong.h>

#include "advPanel.h"

class advAutoCompleteFrame;
class myBase;
class wxFocusEvent;

class panelEpreuveNordique : public advPanel
{
public:
    panelEpreuveNordique(const advContext& context, myBase* base);
    ~panelEpreuveNordique() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool Save() override;

    // The controls of the race at row `row` of Epreuve, in matrix row
    // Code_epreuve.
    void AddEpreuveRow(int row);
    // The slopes of the place typed into "lieu"; false (reported) without
    // "combo_piste", "lieu" or the table Pistes.
    bool RefreshPistes();

    void OnPisteDropDown(wxCommandEvent& event);
    void OnPisteKillFocus(wxFocusEvent& event);
    void OnAutoComplete(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    myBase* GetBase() const { return m_base.get(); }
    advAutoCompleteFrame* GetAutoCompleteFrame() const { return m_completion; }

    // The start time's display format.
    static constexpr const char* kTimeFormat = "[P1000]%2hh%2m:%2s";

private:
    std::unique_ptr<myBase> m_base;
    advAutoCompleteFrame* m_completion = nullptr;
    int m_event = -1;
    bool m_biathlon = false;
    // Per race row: the time shown (a null start time stays null when the
    // picker is left as it was).
    struct Shown
    {
        bool null = false;
        int ms = 0;
    };
    std::vector<Shown> m_shown;
};
