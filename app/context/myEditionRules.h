// The report panel's rules without a window: which edition menu files make
// its pages, what a leaf's "action" asks for, the document an "open " action
// may open, and the medal counts of the ski-school statistics. The panel
// (built on the page library's report panel) binds them to its notebook,
// dialogs and report frames.
#pragma once

#include <vector>

#include <wx/string.h>

class myBase;
class sqlTable;

namespace myEditionRules
{
// What a leaf of an edition menu asks for.
enum class Action
{
    Report,     // empty: the default report (or the leaf's "lua" script)
    Open,       // "open <file>": a document of the data folder
    Penalite,   // the race penalty dialog
    SautEquipe, // the jumping report by teams
    StatQRX,    // the ski-school season statistics
    ChronoSeq   // the timing records of a run
};
// The action of the text, compared with case; an unknown one is an
// assertion and the default report.
Action ParseAction(const wxString& action);

// The file name of an "open " action: the text after "open ", trimmed at
// both ends.
wxString OpenActionName(const wxString& action);
// The document an "open " action may open: a relative name under the data
// folder, without "..", with a document extension (pdf, html, htm, txt, csv,
// xlsx, xml), whose real path stays in the data folder. False (with the
// reason in `path`'s place left empty) otherwise.
bool ResolveDocument(const wxString& name, wxString& path);
// Opens the document of the action with the desktop's program for it;
// false (one error line) when the name is refused or nothing started.
bool OpenDocument(const wxString& action);

// The supplement menu beside the report file (".xml" becomes ".suppl.xml").
wxString SupplementFile(const wxString& reportFile);
// The personal menus of the report file's folder: regular files named after
// the report file's base name followed by ".perso", anything, ".xml", in
// name order; folders and other entries are left out.
std::vector<wxString> PersonalFiles(const wxString& reportFile);

// The number of runs the run question and the report's "nb_manche" read,
// from one race of the event's "Epreuve" rows: the race the filter kept
// (its code above 0), else the first row; 1 without rows or value.
int RunCount(const sqlTable* races, int filteredRace);

// A level test's result counts a medal when its time less 90000 is positive
// and ends with the digit 1.
bool CountsLevelMedal(int tpsChrono1);
// The medal column (1 to 10) of a medal label: its row in the medal labels
// plus one; 0 when absent or beyond the tenth.
int MedalColumn(const wxString& label, const std::vector<wxString>& medalLabels);

// The ranking table of the run (all runs for -1), filed in the base under
// the name (a table of that name replaced); null, nothing filed, when the
// base has no event loaded or the ranking cannot be built.
sqlTable* AddRankingTable(myBase& base, int run, const wxString& name = "body");

// What the default report gives its template besides "base", "body" and
// "params", computed on the report's copy of the base.
struct ReportGlobals
{
    int nbManche = 1;
    int manche = 0; // 0: not given (all runs)
    int nbInter = 0;
    // "nb_lap" and "nb_lap<i>" with their lap counts, in the order set.
    std::vector<std::pair<wxString, int>> laps;
    wxString tpsBase; // empty: not given
};
// The globals of the report of run `run` (-1: all runs) over the base's
// "body": "nb_manche" from the race the filter kept (`filteredRace` above
// 0), else the first; the run and its intermediates when `run` is above 0;
// with `modeLap` 1 the lap columns of each intermediate and of the finish,
// with 2 those of the run's laps, added to "body"; for a ski-school race the
// forerunners' base time in the format of "Tps1".
ReportGlobals ComputeReportGlobals(myBase& base, int event, int run, int filteredRace, int modeLap);

// The ski-school season statistics of the base's active season: the tables
// "statDiscipline" (tests by discipline) and "statTestQRX" (the tests, with
// their participants and medals counted in "Participant" and "Medaille1" to
// "Medaille10"), filed in the base. False, with an assertion, when a select
// fails.
bool BuildStatQRX(myBase& base);
} // namespace myEditionRules
