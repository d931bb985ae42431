// The dialog "Sélection Tour - Duel": a range of tours, a range of duels and
// the page orientation chosen before the duel window prints its duel table.
// The layout is the panel "tour_duel_select" of "./res/res_chrono.xml"; the
// dialog reads its controls by name ("tour_min", "tour_max", "duel_min",
// "duel_max", "check_portrait", the tool bar "tb"). "Valider" ends it with
// 5100, "Fermer" with 5101; the ranges are not checked. Main thread only.
#pragma once

#include "advDialog.h"

class wxSpinCtrl;

class chronoDialogTourDuel : public advDialog
{
public:
    static constexpr int ID_VALIDATE = 5100;
    static constexpr int ID_CLOSE = 5101;

    chronoDialogTourDuel(const advContext& context, int tourMin, int tourMax, int duelMin, int duelMax);

    void OnValidate(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    // The spin control's value, -1 when the layout has no such control.
    int GetTourMin() const;
    int GetTourMax() const;
    int GetDuelMin() const;
    int GetDuelMax() const;
    // The check box's state, false when it is missing.
    bool IsPortrait() const;

private:
    int SpinValue(const char* name) const;
};
