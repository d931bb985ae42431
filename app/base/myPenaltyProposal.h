// What the race penalty dialogs show and propose, read from the records of
// the loaded event and race: the level, the stored penalties, the
// discipline's factor, the parameters of the level (and, for international
// alpine races, of the points list), the table of circuit adders and the
// title. Kept apart from the dialogs so that it is checked without a window.
#pragma once

#include <wx/string.h>

class luaTable;
class myBase;
class sqlTable;

namespace myPenaltyProposal
{
// The texts of the dialog's fields, by the names of its controls.
struct Fields
{
    wxString niveau;             // "<code> (<level>)"
    wxString penalite_calculee;  // stored, "%.2lf", empty when null
    wxString penalite_appliquee; // stored, "%.2lf", empty when null
    wxString valeur_f;           // the discipline's factor (shown, not used)
    wxString additif_circuit;    // alpine only
    wxString penalite_minimale;
    wxString penalite_maximale;
    wxString valeur_correction; // alpine only
    wxString note_forfaitaire;
};

// The alpine proposal; reads the points list's row of the discipline into
// the base's Liste_Discipline record first.
Fields Alpine(myBase& base);
// The nordic proposal: the level's bounds and flat-rate note.
Fields Nordic(myBase& base);
// "Paramètres Course n°<code> : <activity>-<entity>-<discipline> / Liste
// <list>, Niveau <level>, Catégorie <category>, Sexe <sex>".
wxString Title(myBase& base);
// The circuit adders shown beside the alpine fields (a new table, the
// caller's): FIS races the points list's four adders, other races the
// national three, telemark races none.
sqlTable* AdderRows(myBase& base);
// The parameter table of a computation: the fields' texts as they stand and
// "id" = "penalite".
void FillParams(luaTable& params, const Fields& fields, bool alpine);
} // namespace myPenaltyProposal
