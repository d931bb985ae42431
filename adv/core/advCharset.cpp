/*
 * Converts text to and from single-byte sets and UTF-8. For Windows-1252, one table serves both
 * directions: decoding indexes it, encoding searches it. All UTF-8 decoding and checking goes
 * through DecodeOne, so IsUTF8 rejects exactly the input for which FromUTF8 would have to
 * substitute a character. The forms that fill a caller's string do the work, and those that return
 * a UTF-8 or Windows-1252 result from text wrap them.
 */
#include "advCharset.h"

#include <cstdint>
#include <cstring>

namespace
{
// Code points of the bytes 0x80..0x9F in Windows-1252 (0 = undefined).
constexpr wchar_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives the Windows-1252 byte of a character, or -1 when there is none. U+0192 stands at index 3
// of the table and so becomes 0x83.
int ByteOf(wxUniChar::value_type cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && static_cast<wxUniChar::value_type>(kHigh[i]) == cp)
            return 0x80 + i;
    // Only a code whose slot is undefined maps to itself: U+0081 gives 0x81, but U+0080 gives -1,
    // because byte 0x80 already means U+20AC.
    if (cp >= 0x80 && cp < 0xA0)
    {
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
    const bool all = ToCP1252(text, out, replacement);
    if (ok)
        *ok = all;
    return out;
}

bool advCharset::ToCP1252(const wxString& text, std::string& out, char replacement)
{
    const size_t n = text.length();
    // One byte per wchar_t unit, so the size is known beforehand. Where wchar_t has 16 bits, a
    // surrogate pair yields two replacements.
    out.resize(n);
    const wchar_t* chars = text.wc_str();
    bool all = true;
    for (size_t i = 0; i < n; ++i)
    {
        const int b = ByteOf(static_cast<wxUniChar::value_type>(chars[i]));
        // A misfit does not stop the loop: `out` is always complete, with replacements, even when
        // the result is false.
        all = all && b >= 0;
        out[i] = b < 0 ? replacement : static_cast<char>(b);
    }
    return all;
}

wxString advCharset::FromCP1252(const char* data, size_t length)
{
    wxString out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // miss the table range.
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80])
            out += wxUniChar(static_cast<wxUniChar::value_type>(kHigh[b - 0x80]));
        else
            out += wxUniChar(static_cast<wxUniChar::value_type>(b));
    }
    return out;
}

bool advCharset::ToLatin1(const wxString& text, std::string& out)
{
    out.clear();
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const auto cp = (*it).GetValue();
        // On failure `out` keeps the characters converted before the misfit.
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

// ---------------------------------------------------------------- UTF-8

namespace
{
constexpr uint32_t kReplacement = 0xFFFD;

bool IsScalar(uint32_t code)
{
    return code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF);
}

// The character that starts at p[i] (i < n) and its length in bytes; a byte
// that does not start a well-formed sequence gives U+FFFD and 1.
uint32_t DecodeOne(const unsigned char* p, size_t n, size_t i, size_t& length)
{
    const unsigned char b = p[i];
    length = 1;
    uint32_t code;
    size_t extra;
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and above only codes past U+10FFFF,
    // so these lead bytes are refused at once, as are stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF)
        code = b & 0x1Fu, extra = 1;
    else if ((b & 0xF0) == 0xE0)
        code = b & 0x0Fu, extra = 2;
    else if (b >= 0xF0 && b <= 0xF4)
        code = b & 0x07u, extra = 3;
    else
        return kReplacement;
    // The sequence needs extra + 1 bytes; i < n keeps the subtraction from wrapping.
    if (n - i <= extra)
        return kReplacement;
    for (size_t k = 1; k <= extra; ++k)
    {
        // `length` is still 1 here, so the caller resumes at the very next byte: E2 82 41 reads as
        // U+FFFD, U+FFFD and "A".
        if ((p[i + k] & 0xC0) != 0x80)
            return kReplacement;
        code = (code << 6) | (p[i + k] & 0x3Fu);
    }
    // Smallest code that needs each number of continuation bytes. E0 80 AF decodes to 0x2F, below
    // 0x800, and is refused as overlong.
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[extra] || !IsScalar(code))
        return kReplacement;
    // Set only on success. A properly encoded U+FFFD thus returns the same code as an error but
    // with length 3, which is how IsUTF8 tells them apart.
    length = extra + 1;
    return code;
}

template <typename Wide>
void AppendCode(Wide& out, uint32_t code)
{
    // With a 16-bit wchar_t, codes from 0x10000 up are split into a surrogate pair: 0x1F600 less
    // 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
    if constexpr (sizeof(wchar_t) == 2)
    {
        if (code >= 0x10000)
        {
            code -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (code >> 10));
            out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(code);
}
} // namespace

void advCharset::AppendUTF8(std::string& out, wxUniChar::value_type code)
{
    uint32_t c = static_cast<uint32_t>(code);
    if (c < 0x80)
    {
        out += static_cast<char>(c);
        return;
    }
    if (c < 0x800)
    {
        const char bytes[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 2);
        return;
    }
    // Codes below 0x800 have already returned and are all scalar values. The substitute is below
    // 0x10000, so it leaves through the three-byte branch.
    if (!IsScalar(c))
        c = kReplacement;
    if (c < 0x10000)
    {
        // Four, six and six bits: U+20AC becomes E2 82 AC.
        const char bytes[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 3);
        return;
    }
    const char bytes[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
}

void advCharset::ToUTF8(const wxString& text, std::string& out)
{
    const wchar_t* p = text.wc_str();
    const size_t n = text.length();
    // Sized for the pure ASCII case, which then needs no appending at all.
    out.resize(n);
    size_t i = 0;
    for (; i < n && static_cast<uint32_t>(p[i]) < 0x80; ++i)
        out[i] = static_cast<char>(p[i]);
    if (i == n)
        return;
    // Keeps the ASCII prefix and drops the unfilled tail, since the rest is appended with varying
    // lengths.
    out.resize(i);
    for (; i < n; ++i)
    {
        uint32_t code = static_cast<uint32_t>(p[i]);
        if constexpr (sizeof(wchar_t) == 2)
        {
            // A surrogate pair is one character; a lone half is not.
            if (code >= 0xD800 && code <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF)
                code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(p[++i]) - 0xDC00);
        }
        AppendUTF8(out, code);
    }
}

std::string advCharset::ToUTF8(const wxString& text)
{
    std::string out;
    ToUTF8(text, out);
    return out;
}

std::string advCharset::Encode(const wxString& text, bool utf8)
{
    return utf8 ? ToUTF8(text) : ToCP1252(text);
}

void advCharset::FromUTF8(const char* data, size_t length, std::wstring& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // Enough for any input: no sequence yields more wide units than it has bytes, so the appends
    // below stay within this storage.
    out.resize(length);
    size_t i = 0;
    for (; i < length && p[i] < 0x80; ++i)
        out[i] = static_cast<wchar_t>(p[i]);
    if (i == length)
        return;
    out.resize(i);
    while (i < length)
    {
        if (p[i] < 0x80)
        {
            out += static_cast<wchar_t>(p[i++]);
            continue;
        }
        size_t n = 1;
        AppendCode(out, DecodeOne(p, length, i, n));
        i += n;
    }
}

void advCharset::FromUTF8(const char* data, size_t length, wxString& out)
{
    // One buffer per thread: its storage is reused between calls without a lock.
    thread_local std::wstring wide;
    FromUTF8(data, length, wide);
    out.assign(wide.data(), wide.size());
}

size_t advCharset::AsciiPrefix(const char* data, size_t length)
{
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        uint64_t word;
        // Copied rather than read through a cast pointer, because `data` may have any alignment.
        std::memcpy(&word, data + i, sizeof word);
        if (word & kHighBits)
            break;
    }
    // Finds the exact position inside the word that stopped the loop above, and handles the last
    // bytes when fewer than eight remain.
    while (i < length && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

bool advCharset::IsUTF8(const char* data, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = AsciiPrefix(data, length); i < length;)
    {
        size_t n = 1;
        if (p[i] >= 0x80)
        {
            DecodeOne(p, length, i, n);
            // A lead byte of 0x80 or above with length 1 can only mean a malformed sequence.
            if (n == 1)
                return false;
        }
        else
            n = AsciiPrefix(data + i, length - i);
        i += n;
    }
    return true;
}

wxString advCharset::FromUTF8(const char* data, size_t length)
{
    std::wstring wide;
    FromUTF8(data, length, wide);
    return wxString(wide.data(), wide.size());
}
