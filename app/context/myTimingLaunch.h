// Starting the timing of a competition from the competitions list, without
// window: which window opens for the selected rows (from the activity, the
// entity, the discipline and the run count of the first one) and with which
// arguments, and the checks that must pass before a timing window opens.
//
// Choose decides; Prepare runs the checks in their order (competitors without
// bib, duplicated bibs, unfixed race tickets of the federations' races), each
// refusal told in an error box through advPrompt, then the database changes
// the chosen window needs (a ski-school duel race's Distance emptied, a
// ski-school star test of one run made a two-run race). The list's window
// shows the dialogs and opens the window the choice names.
#pragma once

#include <utility>
#include <vector>

#include <wx/string.h>

class advMessage;
class myBase;
class sqlTable;

namespace myTimingLaunch
{
// What the launch reads of one list row.
struct Row
{
    int code = -1; // Evenement.Code; -1 when null
    int race = -1; // Epreuve.Code_epreuve; -1 when null
    wxString activity;
    wxString entity;
    wxString discipline;
    int runs = 1; // Epreuve.Nombre_de_manche; 1 when null
};
// The row of the list table ("Evenement.Code" ... columns); an empty row
// (code -1) for a row out of the table.
Row ReadRow(const sqlTable& list, int row);

enum class Window
{
    None,
    Selection, // the challenge-combined selection pane
    Jumping,   // ski jumping
    Parallel,  // parallel and team events
    Duel,      // duels and knock-out formats
    Timing,    // the ordinary timing window
    Judged     // the judged freestyle formats
};

// The names under which the windows' makers are registered.
extern const char* const kMakerSelection; // "selection"
extern const char* const kMakerJumping;   // "saut"
extern const char* const kMakerParallel;  // "parallele"
extern const char* const kMakerDuel;      // "duel"
extern const char* const kMakerTiming;    // "chrono"
extern const char* const kMakerJudged;    // "slopestyle"

struct Choice
{
    Window window = Window::None;
    wxString maker; // the registry's name of the window's maker
    wxString title; // the window's title
    int code = -1;
    wxString activity, entity, discipline;
    // Bibs (and, for the federations, race tickets) checked first.
    bool checkBibs = false;
    bool checkTickets = false;
    // Ski jumping: the run dialog is shown first (several runs, or the
    // nordic combined); else run 1, start order 0, limitation 999.
    bool askJumpRun = false;
    int runs = 1;
    int run = 1;
    int order = 0;
    int limit = 999;
    // The ordinary timing window: the run dialog's answers (timing mode 0
    // "std" on the base of time, 1 "net_time"; read-only copy).
    int mode = 0;
    bool readOnly = false;
    // The ski-school duel: the race's Distance emptied before it opens.
    bool clearDistance = false;
    // The discipline windows' table: (Code_evenement, Code_epreuve) per
    // selected row; Code_epreuve -1 for every race of the event (parallel).
    std::vector<std::pair<int, int>> races;
};

// The window for the selected rows (the first one decides; an empty list
// gives Window::None). All comparisons are exact.
Choice Choose(const std::vector<Row>& rows);

// Resultat rows of the event without a bib (null or not above 0).
int CountSansDossard(myBase& base, int event);
// Resultat rows of the event whose Code_coureur starts with "TMP" (race
// tickets not yet fixed).
int CountTicketsNonFixes(myBase& base, int event);

// The checks and database changes before the window opens, in order: bibs
// missing ("Compétition n°<code> : Il y a <n> Coureur(s) sans Dossard !"),
// bibs duplicated (each listed on `sink`; "... Dossard(s) en doublon !"),
// unfixed tickets for "KVB" and "FIS" races; the first refusal is shown in
// an error box and answers false. Then for the ordinary timing window the
// races are loaded into the base and `choice.runs` is the first race's run
// count, a ski-school gold or silver star test ("VKOR", "VKARGENT") of one
// run made a two-run race in the database first; for the ski-school duel
// the Distance of the event's races is emptied. A failed update is reported
// by the engine and the launch goes on.
bool Prepare(myBase& base, Choice& choice, advMessage* sink);
} // namespace myTimingLaunch
