// The choice made before a timing window opens: the run to time (1 to the
// number of runs), timing on the base of time, and, under "Paramètres
// Avancés ...", opening read-only. The base-time box starts from the
// settings ("main/chrono" "base_time"); the read-only box starts unchecked
// at every opening, so that nobody opens a read-only timing window by a
// choice hidden in a collapsed pane. "Valider" (5100) writes both options
// into the settings file and ends the dialog; "Annuler" and Escape change
// nothing. The caller reads the three answers after 5100.
#pragma once

#include "advDialog.h"

class advCheckBox;
class advCollapsiblePane;
class advSpinCtrl;
class advToolBar;
class wxStaticText;

class advDialogChoiceRun : public advDialog
{
public:
    // A run count below 1 offers one run.
    advDialogChoiceRun(const advContext& context, int runCount);

    int GetRun() const;
    bool IsBaseTime() const;
    bool IsReadOnly() const;

    advSpinCtrl* GetRunControl() const { return m_run; }
    advCheckBox* GetBaseTimeBox() const { return m_baseTime; }
    advCollapsiblePane* GetAdvancedPane() const { return m_advanced; }
    advCheckBox* GetReadOnlyBox() const { return m_readOnly; }
    wxStaticText* GetRunLabel() const { return m_label; }

private:
    void OnValidate(wxCommandEvent& event);

    wxStaticText* m_label = nullptr;
    advSpinCtrl* m_run = nullptr;
    advCheckBox* m_baseTime = nullptr;
    advCollapsiblePane* m_advanced = nullptr;
    advCheckBox* m_readOnly = nullptr;
    advToolBar* m_toolBar = nullptr;
};
