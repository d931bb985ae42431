// A competitor's result of the run being timed, corrected by hand, without
// window: the run time or a status, the gates or reason of a
// disqualification and the intermediate times, as the manual time dialog
// saves them. The times go through the run-time engine (stored, ranked,
// announced as a device time would be); the gates, the manual-change mark
// and the time held before the change go to the competitor's run row with
// bound values. A text that does not read as a time is refused before
// anything is written.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

class chronoRunEngine;
class myBase;
class sqlRow;
class sqlTable;

namespace chronoManualTime
{
// A typed run time in the display format `pattern`: empty is no time (-1),
// a status word or code its status number, digits and separators a time.
// False for anything else ("abc", "12x").
bool ParseRunTime(const wxString& text, const wxString& pattern, int32_t& ms);
// A typed time field once it loses the focus: read with `pattern` and
// written back as the value shows itself without pattern (a time in
// hundredths "[P10]%-1h%-1m%2s.%2f", a status word, empty for no time). A
// text that does not read is given back as typed (saving refuses it).
wxString ReformatTime(const wxString& text, const wxString& pattern);

// What the timekeeper typed for one competitor.
struct Entry
{
    wxString time;               // run time or status word
    wxString gates;              // gates / DSQ text, stored as typed
    std::vector<wxString> inter; // intermediate times 1..n (empty: no time)
};

// The number of intermediate times of a run (0 when the run has no row)
// and of runs of the race (1 when absent).
int NbInter(myBase& base, int run);
int NbManche(myBase& base);

// The time the competitor held before a status replaced it (Reserve<r>),
// in the display format of Tps1; empty when none.
wxString PreviousTimeText(sqlTable& table, sqlRow* row, int run);

// Saves the entry of a competitor row of the engine's ranking table for
// the engine's run: every text checked first (false, `error` says which,
// nothing written); then the run time, the gates, the manual mark and the
// previous time above 0 (Reserve<r>), then the intermediates. `message`
// is the confirmation line; false with `error` when a step failed.
bool Save(chronoRunEngine& engine, sqlRow* row, const Entry& entry, wxString& message, wxString& error);
} // namespace chronoManualTime
