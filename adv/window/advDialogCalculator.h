// The timekeeper's calculator of times of day: of the start, the finish and
// the running time, the selected choice names the one computed from the
// other two ("Calculer"); the computed field is the disabled one. Leaving
// a field writes its text again with the time pattern (a text that is not a
// time is emptied) and computes. The arithmetic is advTimeCalculator's.
//
// The layout is the panel "calculator" of ./res/res_chrono.xml: the radio
// buttons "radio_hour_start", "radio_hour_finish", "radio_time", the text
// fields "hour_start", "hour_finish", "time" and the tool bar "tb". Without
// one of the six controls nothing is computed; "Fermer" still closes it.
// Shown modal; it returns nothing, the user reads the result.
#pragma once

#include "advDialog.h"
#include "advTimeCalculator.h"

class wxRadioButton;
class wxTextCtrl;
class advToolBar;

class advDialogCalculator : public advDialog
{
public:
    explicit advDialogCalculator(const advContext& context);
    ~advDialogCalculator() override;

    // Computes the field the selected choice names from the other two.
    void Compute();
    // The field the selected choice names.
    advTimeCalculator::Computed GetComputed() const;
    // False when the layout lacks one of the six controls.
    bool HasControls() const;

private:
    void OnChoice(wxCommandEvent& event);
    void OnCompute(wxCommandEvent& event);
    // A field left: its text written again with the pattern, then Compute.
    void OnLeave(wxFocusEvent& event);
    wxTextCtrl* FieldOf(advTimeCalculator::Computed what) const;

    wxRadioButton* m_choiceStart = nullptr;
    wxRadioButton* m_choiceFinish = nullptr;
    wxRadioButton* m_choiceTime = nullptr;
    wxTextCtrl* m_start = nullptr;
    wxTextCtrl* m_finish = nullptr;
    wxTextCtrl* m_time = nullptr;
    advToolBar* m_toolBar = nullptr;
};
