/*
 * Turns timing modes, timing points and key presses into plain values that a window can apply:
 * words, numeric keys, pane requests and key commands. Each function depends on its arguments
 * alone and keeps no state. Heat keys are packed and unpacked by paired functions that must use
 * the same factors. Both layouts are built from one shared list of passage and order panes, and
 * ResolveKey names an action and its panes without carrying it out.
 */
#include "chronoFrameRules.h"

#include <wx/defs.h>

#include "advString.h"
#include "advTools.h"

// ================================================================ timing modes

wxString chronoFrameRules::GetTimingModeWord(int mode)
{
    // Indexed by the mode, so the order must follow the mode numbers. The words end up in settings
    // group names: changing one would cut a mode off from the settings already stored under it.
    static const char* const words[] = {"std",          "net_time", "parallel_diff",   "parallel_total",
                                        "parallel_lnt", "kosystem", "team_event_diff", "team_event_total",
                                        "duel"};
    // Also guards the array read below, since any mode outside 0 to 8 would index past the words.
    if (!advTools::Assert(mode >= MODE_STD && mode <= MODE_DUEL))
        return wxString();
    return words[mode];
}

bool chronoFrameRules::IsModeParallel(int mode)
{
    if (!advTools::Assert(mode >= MODE_STD && mode <= MODE_DUEL))
        return false;
    return mode >= 2 && mode <= 7;
}

// ================================================================ heat keys

int chronoFrameRules::MakeCodeDuel(int first, int tour, int duel)
{
    // Decimal fields: 2, 3 and 7 give 203007. The key can be split again only while duel stays
    // below 1000 and tour below 100; a larger part would carry into the next field.
    return first * 100000 + tour * 1000 + duel;
}

void chronoFrameRules::SplitCodeDuel(int key, int& first, int& tour, int& duel)
{
    // Peels the fields from the highest down, each step needing the previous ones: 203007 gives
    // first 2, then 3007 / 1000 = 3, then 7.
    first = key / 100000;
    tour = (key - first * 100000) / 1000;
    duel = key - first * 100000 - tour * 1000;
}

int chronoFrameRules::GetTourDuel(int key)
{
    int first = 0, tour = 0, duel = 0;
    SplitCodeDuel(key, first, tour, duel);
    return tour;
}

int chronoFrameRules::GetDuelDuel(int key)
{
    int first = 0, tour = 0, duel = 0;
    SplitCodeDuel(key, first, tour, duel);
    return duel;
}

int chronoFrameRules::MakeCodeParallel(int tour, int duel, int run)
{
    // Run has one digit and duel four, so run must stay below 10 and duel below 10000. Tour 2,
    // duel 15, run 1 give 200151. The factors differ from the duel key, so a key must be split by
    // the function matching its maker.
    return tour * 100000 + duel * 10 + run;
}

void chronoFrameRules::SplitCodeParallel(int key, int& tour, int& duel, int& run)
{
    // For 200151: tour 2, then 151 / 10 = 15 for the duel, and the run is the 1 left over.
    tour = key / 100000;
    duel = (key - tour * 100000) / 10;
    run = key - duel * 10 - tour * 100000;
}

int chronoFrameRules::GetTourParallel(int key)
{
    int tour = 0, duel = 0, run = 0;
    SplitCodeParallel(key, tour, duel, run);
    return tour;
}

int chronoFrameRules::GetDuelParallel(int key)
{
    int tour = 0, duel = 0, run = 0;
    SplitCodeParallel(key, tour, duel, run);
    return duel;
}

int chronoFrameRules::GetRunParallel(int key)
{
    int tour = 0, duel = 0, run = 0;
    SplitCodeParallel(key, tour, duel, run);
    return run;
}

// ================================================================ passage panes

wxString chronoFrameRules::PassagePaneName(int passage)
{
    return wxString::Format("chrono_panel_passage_%d", passage);
}

wxString chronoFrameRules::PassageCaption(int passage)
{
    // The start is matched by its constant before the sign is looked at; any negative point then
    // reads as the finish.
    if (passage == chronoNotify::PASSAGE_START)
        return L"Départ";
    if (passage < 0)
        return L"Arrivée";
    return wxString::Format("Inter %d", passage);
}

int chronoFrameRules::PassagePosition(int passage)
{
    // The finish is negative and would otherwise sort before the start. This order holds while
    // intermediate points stay below 999.
    return passage < 0 ? 999 : passage;
}

int chronoFrameRules::PassageLayer(int passage, bool vertical)
{
    if (vertical)
        return 0;
    return passage < 0 ? 9999 : passage;
}

wxString chronoFrameRules::PassageSettingsGroup(int passage, int mode)
{
    // Mode 0 and point 3 give "/chrono_passage_3_mode_std". An invalid mode has an empty word, so
    // its group would end in "_mode_".
    return L"/chrono_passage_" + advString::FromInt(passage) + L"_mode_" + GetTimingModeWord(mode);
}

// ================================================================ layouts

namespace
{
chronoPaneRequest Passage(int passage, bool newestFirst)
{
    chronoPaneRequest pane;
    pane.kind = chronoPaneKind::Passage;
    pane.caption = chronoFrameRules::PassageCaption(passage);
    pane.passage = passage;
    pane.newestFirst = newestFirst;
    return pane;
}

// The passage field keeps its default of 0 in these panes, so a reader must look at the kind
// before using it.
chronoPaneRequest Side(chronoPaneKind kind, const wxString& caption, int minHeight)
{
    chronoPaneRequest pane;
    pane.kind = kind;
    pane.caption = caption;
    pane.minHeight = minHeight;
    return pane;
}

chronoPaneRequest Ranking(const wxString& caption, int minHeight, const wxString& sortColumn, bool first, bool second)
{
    // A ranking is a side pane with three more fields; an empty sortColumn means that no column is
    // asked for.
    chronoPaneRequest pane = Side(chronoPaneKind::Ranking, caption, minHeight);
    pane.sortColumn = sortColumn;
    pane.firstFlag = first;
    pane.secondFlag = second;
    return pane;
}

// The passage panes, then the start-order, in-race and finish-order panes.
std::vector<chronoPaneRequest> PassagesAndOrders(int nbInter, bool newestFirst,
                                                 const chronoFrameRules::LayoutSizes& sizes)
{
    std::vector<chronoPaneRequest> panes;
    panes.push_back(Passage(chronoNotify::PASSAGE_START, newestFirst));
    // With nbInter at 0 or below the loop does not run, leaving the start and the finish panes.
    for (int i = 1; i <= nbInter; ++i)
        panes.push_back(Passage(i, newestFirst));
    panes.push_back(Passage(chronoNotify::PASSAGE_FINISH, newestFirst));
    // Held in a variable because it is the one order pane that also takes a minimum width.
    chronoPaneRequest start = Side(chronoPaneKind::Start, L"Départ", sizes.startHeight);
    start.minWidth = sizes.startWidth;
    panes.push_back(start);
    panes.push_back(Side(chronoPaneKind::InRace, "En Course", sizes.inRaceHeight));
    panes.push_back(Side(chronoPaneKind::Finish, L"Ordre d'Arrivée", sizes.finishHeight));
    return panes;
}
} // namespace

std::vector<chronoPaneRequest> chronoFrameRules::StandardLayout(int mode, int nbInter, bool newestFirst,
                                                                const LayoutSizes& sizes)
{
    // nbInter and newestFirst have no effect in this mode, as they concern passage panes only.
    if (mode == MODE_NET_TIME)
    {
        // Net times come from outside: no passage pane, two rankings.
        chronoPaneRequest start = Side(chronoPaneKind::Start, L"Départ", sizes.startHeight);
        start.minWidth = sizes.startWidth;
        // The two rankings are told apart by their flags: the first sets firstFlag and names no
        // column, the second sets secondFlag and sorts on "Dossard".
        return {Ranking("Classement", sizes.rankingHeight, wxString(), true, false),
                Ranking(L"Rang de Départ", sizes.rankingHeight, "Dossard", false, true), start,
                Side(chronoPaneKind::InRace, "En Course", sizes.inRaceHeight),
                Side(chronoPaneKind::Finish, L"Ordre d'Arrivée", sizes.finishHeight)};
    }
    std::vector<chronoPaneRequest> panes = PassagesAndOrders(nbInter, newestFirst, sizes);
    // Added last because the order of the list is the order of building.
    panes.push_back(Ranking("Classement", sizes.rankingHeight, wxString(), true, false));
    return panes;
}

std::vector<chronoPaneRequest> chronoFrameRules::DuelLayout(int nbInter, bool newestFirst, const LayoutSizes& sizes)
{
    return PassagesAndOrders(nbInter, newestFirst, sizes);
}

// ================================================================ traffic light

int chronoFrameRules::ToggledLight(int reference)
{
    // Repeated toggles alternate between green and orange; a light that is neither goes to green
    // first.
    return reference == chronoPassagePane::LIGHT_GREEN ? chronoPassagePane::LIGHT_ORANGE
                                                       : chronoPassagePane::LIGHT_GREEN;
}

// ================================================================ timing keys

chronoFrameRules::KeyCommand chronoFrameRules::ResolveKey(int keyCode, bool ctrl, bool shift)
{
    // Ctrl is looked at first: Ctrl+Shift acts as Ctrl.
    shift = shift && !ctrl;
    const int start = chronoNotify::PASSAGE_START;
    const int finish = chronoNotify::PASSAGE_FINISH;
    // The second pane defaults to PASSAGE_NONE, so only the ImpulseTogether cases below need to
    // name one.
    const auto on = [](KeyAction action, int passage, int second = chronoNotify::PASSAGE_NONE) {
        return KeyCommand{action, passage, second};
    };
    // F1 to F5 act on the start, F6 to F10 on the finish; with Ctrl on
    // intermediate 1 or 2.
    const int first = ctrl ? 1 : start;
    const int last = ctrl ? 2 : finish;
    switch (keyCode)
    {
    case WXK_SPACE: return on(KeyAction::Impulse, finish);
    case WXK_F1: return on(KeyAction::FocusBib, first);
    // Shift pairs the start with intermediate 1. With Ctrl+Shift, shift has already been cleared,
    // so the key is a plain impulse on intermediate 1.
    case WXK_F2: return shift ? on(KeyAction::ImpulseTogether, start, 1) : on(KeyAction::Impulse, first);
    case WXK_F3: return on(KeyAction::CancelLast, first);
    case WXK_F4: return on(KeyAction::FocusLastRow, first);
    case WXK_F5: return on(KeyAction::Duplicate, first);
    case WXK_F6: return on(KeyAction::FocusBib, last);
    // The mirror of F2: Shift pairs the finish with intermediate 2, and Ctrl alone addresses
    // intermediate 2.
    case WXK_F7: return shift ? on(KeyAction::ImpulseTogether, finish, 2) : on(KeyAction::Impulse, last);
    case WXK_F8: return on(KeyAction::CancelLast, last);
    case WXK_F9: return on(KeyAction::FocusLastRow, last);
    case WXK_F10: return on(KeyAction::Duplicate, last);
    // A default KeyCommand has the action NotUsed, so Ctrl+F11 passes on to the focused control.
    case WXK_F11: return ctrl ? KeyCommand() : on(KeyAction::Dns, start);
    case WXK_F12: return ctrl ? KeyCommand() : on(KeyAction::Dnf, finish);
    case 'F':
    case 'f':
    // Ctrl+F can arrive as the letter or as its control character, depending on the kind of key
    // event. The ctrl test lets a plain F through, so that it can still be typed in a field.
    case WXK_CONTROL_F: return ctrl ? on(KeyAction::ToggleLight, chronoNotify::PASSAGE_NONE) : KeyCommand();
    default: return KeyCommand();
    }
}
