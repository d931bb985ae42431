// The framework's string type and its stateless text helpers.
#pragma once

#include <cstdint>

#include <wx/string.h>

class advString : public wxString
{
public:
    using wxString::wxString;
    advString() = default;
    advString(const wxString& s) : wxString(s) {}

    // Numbers to text in a fixed, locale-proof form.
    static wxString FromInt(int value);
    static wxString FromUInt(unsigned int value);
    static wxString FromLong(long value);
    static wxString FromULong(unsigned long value);
    static wxString FromDouble(double value);

    // Replaces only the first ',' by '.', in place; returns the text.
    static wxString& CommaToPoint(wxString& text);
    // Removes trailing, then leading white space, in place.
    static void TrimBoth(wxString& text);
};
