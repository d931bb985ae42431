// The settings of a duel race as its configuration dialog stores them,
// without window: the race's "Tir" (time format: "0" whole seconds, "1"
// tenths, "2" hundredths), "Penalite_tir" (the presented column) and
// "Nb_participants" (final B 1 or 0) written alone, the other columns of
// the race untouched, and the round titles as the race's
// Epreuve_Alpine_Manche rows (Code_manche = round, Nom_traceur = title),
// replacing the ones it had. One transaction: stored whole or not at all,
// the in-memory rows then as they were.
#pragma once

#include <vector>

#include <wx/string.h>

class myBase;

namespace duelSettings
{
struct Values
{
    wxString tir;
    wxString presentation;
    int finalB = 1;
    std::vector<wxString> titles;
};

// The base's "Epreuve" record and first row (the race in hand) take the
// three values; false when the race is missing or a statement fails.
bool Save(myBase& base, int event, int race, const Values& values);
} // namespace duelSettings
