#include "advPrintf.h"

#include <cstring>

#include <wx/string.h>
#include <wx/wxcrt.h>

#include "advString.h"

namespace
{
// Parses the pattern; on success returns the single conversion rewritten
// with the length modifier the formatter will be given ("ll" for integers,
// none for reals and texts) in `out`, with the literal parts unchanged, and
// its conversion character in `conversion`.
bool Normalise(const wxString& pattern, advPrintf::Kind kind, wxString& out, char* conversion = nullptr)
{
    out.clear();
    int conversions = 0;
    const size_t n = pattern.length();
    for (size_t i = 0; i < n; ++i)
    {
        const wxUniChar c = pattern[i];
        if (c != '%')
        {
            out += c;
            continue;
        }
        if (i + 1 < n && pattern[i + 1] == '%')
        {
            out += "%%";
            ++i;
            continue;
        }
        wxString spec = "%";
        size_t j = i + 1;
        while (j < n && wxStrchr(wxT("-+ #0"), static_cast<wxChar>(pattern[j])))
            spec += pattern[j++];
        size_t digits = 0;
        while (j < n && pattern[j] >= '0' && pattern[j] <= '9' && digits < 3)
        {
            spec += pattern[j++];
            ++digits;
        }
        if (j < n && pattern[j] >= '0' && pattern[j] <= '9')
            return false; // widths above 999 are not patterns of ours
        if (j < n && pattern[j] == '.')
        {
            spec += pattern[j++];
            digits = 0;
            while (j < n && pattern[j] >= '0' && pattern[j] <= '9' && digits < 3)
            {
                spec += pattern[j++];
                ++digits;
            }
            if (j < n && pattern[j] >= '0' && pattern[j] <= '9')
                return false;
        }
        // Length modifiers are dropped: the value's own width is supplied below.
        while (j < n && wxStrchr(wxT("hlLqjzt"), static_cast<wxChar>(pattern[j])))
            ++j;
        if (j >= n)
            return false;
        const wxUniChar conv = pattern[j];
        const char convc = conv.IsAscii() ? static_cast<char>(conv.GetValue()) : '\0';
        bool ok = false;
        switch (kind)
        {
        case advPrintf::Kind::Integer:
            ok = convc && std::strchr("diuxXo", convc);
            if (ok)
                spec += "ll";
            break;
        case advPrintf::Kind::Real:
            ok = convc && std::strchr("fFeEgGaA", convc);
            break;
        case advPrintf::Kind::Text:
            ok = convc == 's';
            break;
        }
        if (!ok)
            return false;
        spec += conv;
        out += spec;
        if (conversion)
            *conversion = convc;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}
} // namespace

bool advPrintf::Fits(const wxString& pattern, Kind kind)
{
    wxString out;
    return Normalise(pattern, kind, out);
}

namespace
{
// "%d" with nothing around it, with at most a "-" flag and length letters:
// the value's plain decimal form.
bool IsPlainDecimal(const wxString& pattern)
{
    const size_t n = pattern.length();
    if (n < 2 || pattern[0] != '%')
        return false;
    size_t i = 1;
    if (pattern[i] == '-')
        ++i;
    while (i < n && (pattern[i] == 'l' || pattern[i] == 'h'))
        ++i;
    return i + 1 == n && (pattern[i] == 'd' || pattern[i] == 'i');
}
} // namespace

wxString advPrintf::Integer(const wxString& pattern, int32_t value, const char* fallback)
{
    // Most patterns are the plain form (ranks, counts): written without the formatter.
    if (pattern.empty() ? std::strcmp(fallback, "%-ld") == 0 || std::strcmp(fallback, "%d") == 0
                        : IsPlainDecimal(pattern))
        return advString::FromLong(value);
    wxString spec;
    char conversion = 'd';
    if (!Normalise(pattern, Kind::Integer, spec, &conversion))
        Normalise(wxString::FromAscii(fallback), Kind::Integer, spec, &conversion);
    // The formatter is given 64 bits; an unsigned form shows the value's own
    // 32 bits (-1 in hexadecimal is ffffffff).
    if (conversion == 'd' || conversion == 'i')
        return wxString::Format(spec, static_cast<long long>(value));
    return wxString::Format(spec, static_cast<unsigned long long>(static_cast<uint32_t>(value)));
}

wxString advPrintf::Real(const wxString& pattern, double value, const char* fallback)
{
    wxString spec;
    if (!Normalise(pattern, Kind::Real, spec))
        Normalise(wxString::FromAscii(fallback), Kind::Real, spec);
    return wxString::Format(spec, value);
}

wxString advPrintf::Text(const wxString& pattern, const wxString& value)
{
    wxString spec;
    if (!Normalise(pattern, Kind::Text, spec))
        return value;
    return wxString::Format(spec, value);
}
