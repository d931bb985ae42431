/*
 * Converts text between wxString and byte strings in Windows-1252, Latin-1, ASCII and UTF-8. Both
 * Windows-1252 directions use one table, searched by value to encode and indexed by byte to
 * decode, so they agree. For characters the target set lacks, ToLatin1 gives up while the
 * Windows-1252 and ASCII encoders put a replacement. UTF-8 decoding asks a strict validator first
 * and repairs byte by byte when it refuses.
 */
#include "advCharset.h"

namespace
{
// Code points of the bytes 0x80..0x9F in Windows-1252 (0 = undefined).
constexpr wchar_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives the byte for a code point, or -1 when there is none. U+00E9 keeps its value, U+20AC sits
// in slot 0 and becomes 0x80, U+2122 in slot 25 becomes 0x99.
int ByteOf(wxUniChar::value_type cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && static_cast<wxUniChar::value_type>(kHigh[i]) == cp)
            return 0x80 + i;
    if (cp >= 0x80 && cp < 0xA0)
    {
        // U+0081 finds its slot undefined and stays 0x81; U+0080 is refused, because byte 0x80
        // would read back as U+20AC.
        const int i = static_cast<int>(cp) - 0x80;
        if (!kHigh[i]) // undefined slots round-trip as their control characters
            return static_cast<int>(cp);
    }
    return -1;
}
} // namespace

std::string advCharset::ToCP1252(const wxString& text, char replacement, bool* ok)
{
    std::string out;
    out.reserve(text.length());
    bool all = true;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const int b = ByteOf((*it).GetValue());
        if (b < 0)
        {
            all = false;
            out += replacement;
        }
        else
            out += static_cast<char>(b);
    }
    if (ok)
        *ok = all;
    return out;
}

wxString advCharset::FromCP1252(const char* data, size_t length)
{
    wxString out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        // Where char is signed, 0x80 would be negative and miss both the range test and the table.
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80])
            out += wxUniChar(static_cast<wxUniChar::value_type>(kHigh[b - 0x80]));
        else
            out += wxUniChar(static_cast<wxUniChar::value_type>(b));
    }
    return out;
}

// Stops at the first character above U+00FF and leaves the bytes converted so far in `out`, so the
// result must be checked before they are used.
bool advCharset::ToLatin1(const wxString& text, std::string& out)
{
    out.clear();
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const auto cp = (*it).GetValue();
        if (cp > 0xFF)
            return false;
        out += static_cast<char>(cp);
    }
    return true;
}

wxString advCharset::FromLatin1(const char* data, size_t length)
{
    wxString out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        out += wxUniChar(static_cast<wxUniChar::value_type>(static_cast<unsigned char>(data[i])));
    return out;
}

std::string advCharset::ToAscii(const wxString& text, char replacement)
{
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const auto cp = (*it).GetValue();
        out += cp < 0x80 ? static_cast<char>(cp) : replacement;
    }
    return out;
}

std::string advCharset::ToUTF8(const wxString& text)
{
    const wxScopedCharBuffer buf = text.utf8_str();
    // The explicit length keeps NUL characters that stand inside the text.
    return std::string(buf.data(), buf.length());
}

bool advCharset::IsUTF8(const char* data, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length;)
    {
        const unsigned b = p[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        size_t n = 0;
        unsigned cp = 0;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0xF5 upwards would exceed
        // U+10FFFF, so none of them is a valid lead byte.
        if (b >= 0xC2 && b <= 0xDF)
            n = 2, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            n = 3, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            n = 4, cp = b & 0x07;
        else
            return false;
        if (i + n > length)
            return false;
        for (size_t k = 1; k < n; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms such as E0 80 80, values past U+10FFFF and surrogates.
        if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

wxString advCharset::FromUTF8(const char* data, size_t length)
{
    // The window library's decoder lets code points beyond U+10FFFF through.
    wxString s = IsUTF8(data, length) ? wxString::FromUTF8(data, length) : wxString();
    if (s.empty() && length)
    {
        // Invalid UTF-8: decode leniently, one replacement character per bad byte.
        for (size_t i = 0; i < length;)
        {
            const unsigned char b = static_cast<unsigned char>(data[i]);
            int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
            // The lead byte only proposes a length; IsUTF8 decides. In 41 C3 42, C3 asks for two
            // bytes but 42 is no continuation, so C3 alone is replaced and 42 is read again as a
            // letter.
            if (n && i + n <= length && IsUTF8(data + i, static_cast<size_t>(n)))
            {
                wxString part = wxString::FromUTF8(data + i, n);
                if (!part.empty())
                {
                    s += part;
                    i += n;
                    continue;
                }
            }
            s += wxUniChar(0xFFFD);
            ++i;
        }
    }
    return s;
}
