// The theoretical starts dialog ("Génération Théorique des Départs") of the
// start pane: the Seq of a reference start row and a bib range. "Valider"
// (or Enter) ends it with 5100 once the three fields are filled, "Annuler"
// (or Escape) with 5101; the caller reads the values and generates the
// starts. The layout is the panel "depart_theorique" of "./res/res.xml".
// Main thread only.
#pragma once

#include "advDialog.h"

class wxTextCtrl;

class chronoDialogDepartTheorique : public advDialog
{
public:
    static constexpr int ID_VALIDATE = 5100;
    static constexpr int ID_CANCEL = 5101;

    // `sequence` is shown in "sequence_ref".
    chronoDialogDepartTheorique(const advContext& context, int sequence);

    // The fields' integer values; -1 with an assertion when a field is empty.
    int GetSequenceRef() const { return Read("sequence_ref"); }
    int GetBibMin() const { return Read("dossard_min"); }
    int GetBibMax() const { return Read("dossard_max"); }
    // "Valider" is enabled only while the three fields are filled.
    bool CanValidate() const;

private:
    int Read(const char* name) const;
    void OnText(wxCommandEvent& event);
    void OnValidate(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
};
