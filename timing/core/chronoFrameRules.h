// The timing frame's rules, apart from its window: the timing modes and
// their words, the heat keys of the parallel and duel windows, where the
// passage panes go (pane names, captions, places, layers, the offsets of the
// floated ones), the panes of the standard and duel layouts in the order they
// are built, the settings group of a timing point, the traffic light's toggle
// and what each timing key does. The frame (timing/gui) applies them to its
// docking manager, its panes and its key events.
//
// Timing modes: 0 "std", 1 "net_time" (the standard family), 2
// "parallel_diff", 3 "parallel_total", 4 "parallel_lnt", 5 "kosystem", 6
// "team_event_diff", 7 "team_event_total" (the parallel family), 8 "duel".
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "chronoNotify.h"
#include "chronoPanes.h"

// A pane of a layout, as the pane maker is asked to build it and the frame
// to place it.
struct chronoPaneRequest
{
    chronoPaneKind kind = chronoPaneKind::Passage;
    wxString caption;
    int passage = 0;         // passage panes: the timing point
    bool newestFirst = true; // passage panes: the initial row order
    wxString sortColumn;     // ranking panes
    bool firstFlag = false;  // ranking panes
    bool secondFlag = false; // ranking panes
    int minWidth = -1;       // the start-order pane
    int minHeight = -1;      // the start-order, in-race, finish-order and ranking panes
};

class chronoFrameRules
{
public:
    // ---- Timing modes ----
    static constexpr int MODE_STD = 0;
    static constexpr int MODE_NET_TIME = 1;
    static constexpr int MODE_DUEL = 8;
    // The mode's word used in setting keys; empty with an assertion outside 0 to 8.
    static wxString GetTimingModeWord(int mode);
    // True for 2 to 7, false for 0, 1 and 8; an assertion and false otherwise.
    static bool IsModeParallel(int mode);
    static bool IsModeStandard(int mode) { return mode < 2; }

    // ---- Heat keys (non-negative parts) ----
    // first × 100000 + tour × 1000 + duel, and its parts.
    static int MakeCodeDuel(int first, int tour, int duel);
    static void SplitCodeDuel(int key, int& first, int& tour, int& duel);
    static int GetTourDuel(int key);
    static int GetDuelDuel(int key);
    // tour × 100000 + duel × 10 + run, and its parts.
    static int MakeCodeParallel(int tour, int duel, int run);
    static void SplitCodeParallel(int key, int& tour, int& duel, int& run);
    static int GetTourParallel(int key);
    static int GetDuelParallel(int key);
    static int GetRunParallel(int key);

    // ---- Passage panes ----
    // "chrono_panel_passage_" followed by the point.
    static wxString PassagePaneName(int passage);
    // "Départ", "Inter n", "Arrivée".
    static wxString PassageCaption(int passage);
    // Its place in the centre: the point, the finish (any negative point) after
    // every intermediate point at 999.
    static int PassagePosition(int passage);
    // One layer for all when stacked (vertical); side by side each its own,
    // the point (9999 for the finish).
    static int PassageLayer(int passage, bool vertical);
    // A floated passage pane's frame is placed at (offset + 100, offset + 100):
    // the start at offset 0, then one step more for each pane floated.
    static constexpr int kFloatStep = 64;
    // The INI group of a timing point's settings: "/chrono_passage_<point>_mode_<word>".
    static wxString PassageSettingsGroup(int passage, int mode);

    // ---- Layouts ----
    // The sizes read from the INI file ("/chrono" or "/chrono_duel").
    struct LayoutSizes
    {
        int startWidth = -1;
        int startHeight = -1;
        int inRaceHeight = -1;
        int finishHeight = -1;
        int rankingHeight = -1;
    };
    // The panes of the standard layout, in the order they are built: one
    // passage pane per timing point (none in net_time, which has two ranking
    // panes instead), then the start-order, in-race, finish-order and
    // ranking panes.
    static std::vector<chronoPaneRequest> StandardLayout(int mode, int nbInter, bool newestFirst,
                                                         const LayoutSizes& sizes);
    // The duel layout: the same without the ranking pane.
    static std::vector<chronoPaneRequest> DuelLayout(int nbInter, bool newestFirst, const LayoutSizes& sizes);

    // ---- Traffic light (chronoPassagePane::LIGHT_*) ----
    // What every passage pane becomes when the timekeeper toggles, from the
    // reference pane's light: green becomes orange, anything else green.
    static int ToggledLight(int reference);

    // ---- Timing keys ----
    enum class KeyAction
    {
        NotUsed,         // the key goes on to the focused control
        Impulse,         // a keyboard impulse on the pane
        ImpulseTogether, // one time for two panes, both present or none
        FocusBib,
        CancelLast,
        FocusLastRow,
        Duplicate,
        Dns,
        Dnf,
        ToggleLight
    };
    struct KeyCommand
    {
        KeyAction action = KeyAction::NotUsed;
        int passage = chronoNotify::PASSAGE_NONE; // the pane acted on
        int second = chronoNotify::PASSAGE_NONE;  // ImpulseTogether: the other pane
        bool IsUsed() const { return action != KeyAction::NotUsed; }
    };
    // What a key does: Space a finish impulse whatever the modifiers; F1 to
    // F5 the start (with Ctrl intermediate 1), F6 to F10 the finish (with Ctrl
    // intermediate 2); Shift+F2 and Shift+F7 one time for both; F11 DNS and
    // F12 DNF (not with Ctrl); Ctrl+F the traffic light. Ctrl wins over Shift.
    // A used key is used even when its pane is missing.
    static KeyCommand ResolveKey(int keyCode, bool ctrl, bool shift);
};
