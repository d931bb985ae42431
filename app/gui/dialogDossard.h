// The two bib dialogs of the competitor window: the range of bibs to clear
// ("concurrent_dossard_plage": first and last bib) and the draw
// ("concurrent_dossard_tirage": the mode, 0 random, 1 by points, 2 in list
// order, and the first bib). "Valider" (or Enter) ends with wxID_OK only
// when the texts read as bibs (and, for the range, the first is not above the
// last); otherwise a box says what is wrong and the dialog stays open.
// "Annuler" or Escape end with wxID_CANCEL.
//
// Main thread only.
#pragma once

#include "advDialog.h"

class advContext;
class wxCommandEvent;

class dialogDossardPlage : public advDialog
{
public:
    dialogDossardPlage(const advContext& context, int start, int end);

    int GetDossardDebut() const { return m_start; }
    int GetDossardFin() const { return m_end; }

private:
    void OnValidate(wxCommandEvent& event);

    int m_start;
    int m_end;
};

class dialogDossardTirage : public advDialog
{
public:
    dialogDossardTirage(const advContext& context, int first);

    int GetModeTirage() const { return m_mode; }
    int GetDossardDebut() const { return m_first; }

private:
    void OnValidate(wxCommandEvent& event);

    int m_mode = 0;
    int m_first;
};
