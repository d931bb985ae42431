// The ski-jumping settings page of one race ("Paramètres" of the header
// dialog for ski jumping and nordic combined): the hill chosen brings its
// certificate, P, K and HS points; the meter value follows the K point
// (PointMetre ranges), the gate compensation factor is shown, and the number
// of runs, the minute value and the gate compensation are set. Saving writes
// the race's Nombre_de_manche (Epreuve) and its jumping columns
// (Epreuve_Nordique) of the race the hosting dialog has current, and no
// other column.
//
// The page works on its own copy of the dialog's database, which its layout
// reaches as "driver" (the layout's controls are bound to the records of
// Epreuve and Epreuve_Nordique); "activite" holds the race's activity.
#pragma once

#include <memory>

#include "advPanel.h"

class advComboTable;
class myBase;
class wxFocusEvent;

class panelEpreuveSaut : public advPanel
{
public:
    // The race `race` of the base's event.
    panelEpreuveSaut(const advContext& context, const myBase& base, int race);
    ~panelEpreuveSaut() override;

    bool TransferDataToWindow() override;
    // Both rows written; false when a write failed (the engine told why).
    bool Save() override;

    // The chosen hill's values into the fields, then its name and the meter
    // value of its K point.
    void OnTremplinChanged();
    // The meter value whose range holds the K point; false (with its
    // message) for an empty K point or one no range holds.
    bool SelectPointMetre();
    void ComputeFacteurCompensation();
    // The chosen hill's name; false when no hill is chosen.
    bool ShowNomTremplin();

    myBase& GetBase() const { return *m_base; }
    int GetCodeEpreuve() const { return m_race; }

private:
    void SetText(const wxString& name, const wxString& text);
    wxString GetText(const wxString& name) const;
    void CreateTools();
    void OnTool(wxCommandEvent& event);
    void OnFocusLost(wxFocusEvent& event);

    std::unique_ptr<myBase> m_base;
    int m_event = -1;
    int m_race = 1;
};
