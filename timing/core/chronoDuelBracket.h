// The rules of a duel or knock-out bracket without window: its shape (tours,
// duels per tour, lanes per duel, the text of a lane, the labels of tours and
// duels) from the progression "current_progression" of a Lua console, or,
// without one, from the knock-out rule on the number of competitors; the
// size parameters of its drawing, kept as Lua globals of the console; and the
// sizes of a tour column and of the whole bracket. The bracket view
// (`chronoPanelDuel`) answers its template's code through these.
#pragma once

#include <vector>

#include <wx/string.h>

class luaAppConsole;
class luaTable;

namespace chronoDuelBracket
{
// The size globals and their defaults.
inline constexpr const char kHeightCouloir[] = "height_couloir";
inline constexpr const char kWidthDuel[] = "width_duel";
inline constexpr const char kHeightLabelTour[] = "height_label_tour";
inline constexpr const char kHeightLabelDuel[] = "height_label_duel";
inline constexpr const char kHeightSeparatorDuel[] = "height_separator_duel";
// The layout files' spelling; "width_separator_duel" wins when present.
inline constexpr const char kWidthSeparatorDuel[] = "width_separaror_duel";
inline constexpr const char kWidthSeparatorDuelFixed[] = "width_separator_duel";
inline constexpr const char kFinalB[] = "final_b";
inline constexpr const char kCurrentProgression[] = "current_progression";
// The progression script ("./res/progression.lua"), in the data folder.
inline constexpr const char kProgressionScript[] = "res/progression.lua";

struct Sizes
{
    int heightCouloir = 24;
    int widthDuel = 400;
    int heightLabelTour = 20;
    int heightLabelDuel = 18;
    int heightSeparatorDuel = 4;
    int widthSeparatorDuel = 20;
};
// The console's globals, each with its default (all defaults without console).
Sizes ReadSizes(luaAppConsole* console);
// label + separator + sum over the duels of (lanes + 1) rows + separator + duel label.
int TourHeight(const Sizes& sizes, const std::vector<int>& lanesPerDuel);
// Tour columns and the separators between them.
int TotalWidth(const Sizes& sizes, int tours);

// The knock-out rule: 6 lanes when the competitors are a multiple of 6, else
// 4; tours from advTools::GetNbRounds; 2^(tours - tour) duels in a tour.
int DefaultLanes(int competitors);
int DefaultTours(int competitors, int lanes);
int DefaultDuels(int tours, int tour);

// "final_b" (true by default and without console).
bool HasFinalB(luaAppConsole* console);
// False (failed check) without console.
bool SetFinalB(luaAppConsole* console, bool finalB);

// The shape from "current_progression" of the console (which must be a
// table: otherwise 0, "" and a failed check). Without final B the last tour
// has exactly one duel.
int ProgressionTours(luaAppConsole* console);
int ProgressionDuels(luaAppConsole* console, int tour, bool finalB);
int ProgressionLanes(luaAppConsole* console, int tour, int duel);
wxString ProgressionText(luaAppConsole* console, int tour, int duel, int lane);
// The texts of every lane of a duel in one walk.
std::vector<wxString> ProgressionTexts(luaAppConsole* console, int tour, int duel);
// Labels from the progression's methods or array, else "Tour <n>", "D<n>"
// and the duel label's length + 1 (also without console or progression).
wxString LabelTour(luaAppConsole* console, int tour);
wxString LabelDuel(luaAppConsole* console, int tour, int duel);
int LabelDuelWidth(luaAppConsole* console, int tour, int duel);

// Runs the progression script of the data folder in the console; false when
// it is missing or does not run (reported to the console's sink): the
// default rule then stays.
bool LoadProgressionScript(luaAppConsole* console);
// The progression of "duel_progression" that serves the count and matches
// most criteria (records "key", "value"); it becomes "current_progression".
// Empty without console or winner.
wxString SelectProgression(luaAppConsole* console, int count, luaTable& criteria);
} // namespace chronoDuelBracket
