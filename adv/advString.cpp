/*
 * Turns numbers into text through stack buffers large enough for the longest value of each type,
 * and tidies text in place.
 */
#include "advString.h"

#include <cstdio>

wxString advString::FromInt(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return wxString::FromAscii(buf);
}

wxString advString::FromUInt(unsigned int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", value);
    return wxString::FromAscii(buf);
}

wxString advString::FromLong(long value)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld", value);
    return wxString::FromAscii(buf);
}

wxString advString::FromULong(unsigned long value)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lu", value);
    return wxString::FromAscii(buf);
}

wxString advString::FromDouble(double value)
{
    // Six decimals, with the locale's decimal separator: where that is a comma, 1.5 gives
    // "1,500000" and then "1.500000". No thousands separators are asked for, so the first comma is
    // the decimal one.
    wxString s = wxString::Format("%-lf", value);
    return CommaToPoint(s);
}

wxString& advString::CommaToPoint(wxString& text)
{
    const size_t pos = text.find(',');
    if (pos != wxString::npos)
        text[pos] = '.';
    return text;
}

void advString::TrimBoth(wxString& text)
{
    text.Trim(true);
    text.Trim(false);
}
