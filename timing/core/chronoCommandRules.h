// The rules behind the timekeeper's corrections and commands, without
// window: which cells of a passage row may be edited, how a typed time of
// day, a duplication count, a maximum time and an intermediate count are
// read (and refused), the label of a device in the devices' pop-up, and
// which passage panes the lane-bar commands of the parallel layouts address.
//
// Typed answers are refused rather than guessed: a time that is not made of
// digits and separators, a maximum time that is not whole seconds, or a
// negative or huge intermediate count change nothing.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "advString.h"

namespace chronoCommandRules
{
// ---------------------------------------------------------------- passage grid

// Whether a cell of a passage row may be edited: never on a rejected row
// (State not empty); "Dossard" always; "Heure" on keyboard rows and copies
// (Device "keyboard" or beginning with "copy"); nothing else.
bool IsEditableCell(const wxString& column, const wxString& state, const wxString& device);

// A typed time of day ("10:00:02.45", "36000", "1h02:03,4"): digits and the
// separators '.', ':', ',', ';', 'h' with blanks around; at most three digits
// of fraction, below 24 hours. False (ms untouched) for anything else, an
// empty text included.
bool ParsePassageTime(const wxString& text, int32_t& ms);

// The leading integer of a text (blanks, an optional sign, decimal digits;
// reading stops at the first other character); 0 when there is none, and
// saturated to the 32-bit range.
int32_t LeadingInt(const wxString& text);

// The most copies a duplication command makes at once.
constexpr int kMaxDuplication = 9999;
// A typed duplication count: its leading integer, at most kMaxDuplication;
// 0 (nothing to do) for a count below 1 or a text without number.
int DuplicationCount(const wxString& text);

// The theoretical starts of a bib range: every bib from `bibMin` to `bibMax`
// that the start pane still lists (not started yet) leaves at the time of
// the reference start row, in bib order (a wave or mass start given by
// range). The range must hold 1 to kMaxDuplication bibs from bib 1 up;
// otherwise `error` says why and nothing is generated.
bool CheckStartRange(int bibMin, int bibMax, wxString& error);
// The bibs of the range that `isListed` keeps, in increasing order.
template <class Listed>
std::vector<wxString> StartRangeBibs(int bibMin, int bibMax, Listed isListed)
{
    std::vector<wxString> bibs;
    wxString error;
    if (!CheckStartRange(bibMin, bibMax, error))
        return bibs;
    for (int bib = bibMin; bib <= bibMax; ++bib)
        if (const wxString text = advString::FromInt(bib); isListed(text))
            bibs.push_back(text);
    return bibs;
}

// ---------------------------------------------------------------- timing window

// A typed maximum time in whole seconds ("90", " 90s", "0"): blanks and a
// trailing "s" allowed, an empty answer is 0 (no maximum). False for any
// other answer ("1:30", "-5", "abc", more than 24 hours).
bool ParseMaxTimeSeconds(const wxString& text, int32_t& ms);
// The text proposed for the maximum time: whole seconds, empty for none.
wxString FormatMaxTime(int32_t ms);

// The most intermediate timing points a run can be given.
constexpr int kMaxNbInter = 20;
// A typed intermediate count: its leading integer, 0 to kMaxNbInter. False
// for an empty text, a negative or a larger count.
bool ParseNbInter(const wxString& text, int& count);

// A device's entry in the devices' pop-up: "name (version)".
wxString DeviceMenuLabel(const wxString& name, const wxString& version);

// What a lane-bar command does on a pane.
enum class LaneAction
{
    Dns,
    Dnf,
    Dsq,
    Cancel
};
struct LaneStep
{
    int passage;
    LaneAction action;
};
// The steps of a lane-bar command (6026 to 6033) in a timing mode: in the
// parallel standard layouts (modes 2 and 6) the left lane is passage 0 and
// the right one -1; otherwise the left lane starts at 0 and finishes at -1,
// the right one starts at 1 and finishes at 2, and the cancel commands do
// nothing. Empty for any other identifier.
std::vector<LaneStep> LaneSteps(int mode, int id);
} // namespace chronoCommandRules
