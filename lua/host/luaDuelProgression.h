// A duel progression: a Lua table (an entry of the progression script's
// "duel_progression", copied to "current_progression") whose array
// "progression" holds rounds of duels of lanes, each lane a text (where its
// competitor comes from), counted from 1; an optional array "label" of round
// labels and optional methods GetLabelTour(self, round),
// GetLabelDuel(self, round, duel) and GetLabelDuelWidth(self, round, duel).
// The duel ranking of the competition database and the bracket view both
// read progressions through these functions.
//
// Every function leaves the stack at the height it had. A missing table or an
// index out of range gives 0 or "" after a failed check. A label method that
// runs gives its result as text ("" when it is no text or number); one that
// raises an error leaves the fallback to apply, and the error goes no further.
#pragma once

#include <vector>

#include <wx/string.h>

struct lua_State;

namespace luaDuelProgression
{
// Rounds, duels of a round, lanes of a duel.
int GetNbTour(lua_State* state, int progression);
int GetNbDuelTour(lua_State* state, int progression, int round);
int GetNbProgression(lua_State* state, int progression, int round, int duel);
// The text of a lane ("" when it is missing or not a text or number).
wxString GetProgression(lua_State* state, int progression, int round, int duel, int item);
// The texts of every lane of a duel, as GetProgression gives each; none
// (a failed check) when the duel is missing.
std::vector<wxString> GetProgressions(lua_State* state, int progression, int round, int duel);
// GetLabelTour(self, round) when it runs, else label[round], else "Tour <round>".
wxString GetLabelTour(lua_State* state, int progression, int round);
// GetLabelDuel(self, round, duel) when it runs, else "D<duel>".
wxString GetLabelDuel(lua_State* state, int progression, int round, int duel);
// GetLabelDuelWidth(self, round, duel) as an integer (0 for a result that is
// no number) when it runs, else the length of GetLabelDuel plus one.
int GetLabelDuelWidth(lua_State* state, int progression, int round, int duel);
} // namespace luaDuelProgression
