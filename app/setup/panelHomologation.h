// The page "Homologation" of the competition header editor, for every
// activity: one row per race of the event (category, sex, distance for the
// nordic activities, transfer file, whether the race is put forward for
// homologation, its homologation date, the discipline's F factor and the
// race penalty calculated and applied), the penalty calculation of a race,
// the event's accident report, the homologation report and the
// re-homologation dialog. Saving writes every race's Code_gestion and
// Date_calendrier and race 1's transfer row in one transaction.
//
// The page works on its own copy of the editor's base, which its layout
// reaches as "driver". Races are numbered from 1 without gaps: the controls
// of race n sit in matrix row n and carry n in their names.
#pragma once

#include <memory>

#include "advPanel.h"

class myBase;

class panelHomologation : public advPanel
{
public:
    panelHomologation(const advContext& context, myBase* base);
    ~panelHomologation() override;

    bool Save() override;

    // The controls of the race at row `row` of Epreuve.
    void AddRaceRow(int row);

    void OnHomologationCheck(wxCommandEvent& event);
    void OnPenaltyButton(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnReHomologation(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);

    // The report file: the data folder's "/edition/editionHomologation.xml".
    static wxString ReportFile();
    // "homologation_nor" for a nordic activity, else "homologation_alp".
    static wxString ReportId(const wxString& activity);

    myBase* GetBase() const { return m_base.get(); }

private:
    // The race row of a clicked control's registered name, -1 for none.
    int RowOfControl(wxObject* control, const wxString& prefix) const;

    std::unique_ptr<myBase> m_base;
    int m_event = -1;
    bool m_nordic = false;
};
