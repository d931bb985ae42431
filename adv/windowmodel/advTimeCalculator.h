// The arithmetic of the time calculator: of a start time of day, a finish
// time of day and a running time, the third from the other two. Times of
// day are taken modulo 24 h (a finish below the start crossed midnight).
// A result is computed only when both of its inputs hold a time: an empty
// field never enters the arithmetic. A running time of 0 is not a result
// (the field is emptied), whereas a start or finish at midnight (0) is.
//
// The three fields are read and written with one pattern; a text that is
// not a time (letters, a status word) reads as no time.
#pragma once

#include <cstdint>
#include <optional>

#include <wx/string.h>

namespace advTimeCalculator
{
// Which field is computed: the one the dialog's selected choice names.
enum class Computed
{
    Start,
    Finish,
    Time
};

// "[P1]%-1h%-1m%2s.%3f": hours only when there are any, milliseconds.
extern const wchar_t* const PATTERN;

// The text's milliseconds: nothing for an empty text or one holding other
// characters than digits, blanks and the separators ":.,;h".
std::optional<int32_t> Read(const wxString& text);
// Milliseconds written with the pattern (0 gives "00.000").
wxString Write(int32_t ms);
// The text read and written back; empty when it is not a time.
wxString Normalise(const wxString& text);

// The computed value; nothing when an input is missing or the running time
// would be 0.
std::optional<int32_t> Compute(Computed what, std::optional<int32_t> start, std::optional<int32_t> finish,
                               std::optional<int32_t> time);
// The same on the fields' texts: the computed field's new text, empty when
// nothing is computed.
wxString ComputeText(Computed what, const wxString& start, const wxString& finish, const wxString& time);
} // namespace advTimeCalculator
