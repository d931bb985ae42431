// printf-style patterns that come from outside the program (column formats
// from scripts, layouts and databases). A pattern is used only when it holds
// exactly one conversion of the kind of the value; otherwise the caller's
// default form is used. No pattern can make the formatter read an argument
// it was not given.
#pragma once

#include <cstdint>

#include <wx/string.h>

namespace advPrintf
{
enum class Kind
{
    Integer, // d i u x X o
    Real,    // f F e E g G a A
    Text     // s
};

// True when the pattern holds exactly one conversion of the kind (with flags,
// width and precision, no '*', no positional argument) plus literal text and
// "%%".
bool Fits(const wxString& pattern, Kind kind);

// Each formats the value with the pattern when it fits, else with the
// fallback pattern (which the program itself supplies and which must fit).
// Integers are 32-bit values (a 16-bit value is passed as an int): the
// unsigned forms u, x, X and o show those 32 bits.
wxString Integer(const wxString& pattern, int32_t value, const char* fallback);
wxString Real(const wxString& pattern, double value, const char* fallback);
wxString Text(const wxString& pattern, const wxString& value);
} // namespace advPrintf
