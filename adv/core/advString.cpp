/*
 * Converts between numbers and text, cuts and joins lists, searches sorted integers and rewrites
 * text for names and 8-bit encodings. Numbers are written as ASCII bytes first and widened once by
 * WidenAscii, which keeps the locale out of them. Split, SplitTwo and SplitInts share SplitOn, and
 * differ in what becomes of empty parts; ParseIntList and SplitKeyValues build on Split. The
 * searches on integer arrays expect ascending values and do not sort them, so SortInts has to come
 * first when the order is not certain. No state is kept between calls.
 */
#include "advString.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <limits>
#include <string>

#include <wx/tokenzr.h>

#include "advCharset.h"
#include "advNumberText.h"
#include "advTools.h"

namespace
{
bool IsAsciiDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// The leading integer of a text, as the C library's atoi reads it (blanks,
// sign, digits; 0 when none), kept within int.
int LeadingInt(const wxString& text)
{
    // A character outside ASCII becomes '?', which ends the number as any other non-digit does:
    // "12€" gives 12.
    const std::string ascii = advCharset::ToAscii(text, '?');
    errno = 0;
    const long v = std::strtol(ascii.c_str(), nullptr, 10);
    // Where long is wider than int, a plain cast would wrap: "3000000000" gives INT_MAX here, not
    // a negative number.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Upper case without the locale: ASCII, the Latin-1 letters and the few
// lower-case letters Windows-1252 adds, else the C library's mapping.
wxUniChar::value_type UpperLatin(wxUniChar::value_type c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // In this Latin-1 range the capital lies 32 below, so 0xE9 gives 0xC9. 0xF7 is the division
    // sign, not a letter, and must not turn into 0xD7, the multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    // These capitals are not at the distance of 32, so each pair is written out.
    switch (c)
    {
    case 0xFF: return 0x178;  // y diaeresis
    case 0x153: return 0x152; // oe
    case 0x161: return 0x160; // s caron
    case 0x17E: return 0x17D; // z caron
    default: break;
    }
    // The remaining ASCII characters return here, so the mapping below, which depends on the C
    // locale, sees none of them.
    if (c < 0x80)
        return c;
    return static_cast<wxUniChar::value_type>(std::towupper(static_cast<wint_t>(c)));
}

// Appends `part` trimmed by `mode` unless the caller drops empty parts.
void AddPart(wxArrayString& out, wxString part, int mode, bool dropEmpty)
{
    // Trimming comes before the test, so a part made only of blanks counts as empty when the mode
    // strips them.
    advString::Trim(part, mode);
    if (dropEmpty && part.empty())
        return;
    out.Add(part);
}

// Shared walk of Split and SplitTwo. Each part is cut out whole between two
// separators: built a character at a time, a long text (a pasted clipboard
// of megabytes) took seconds.
void SplitOn(wxArrayString& out, const wxString& text, wxChar first, wxChar second, int mode, bool dropEmptyOnBlank)
{
    // Runs before the text is read, so `text` must not be an element of `out`.
    out.Clear();
    const wxString separators = first == second ? wxString(first) : wxString(first) + second;
    size_t start = 0;
    // An empty part between separators is kept unless the separator that ends it is a blank and
    // the caller asked to drop those. With ';', "a;;b" gives "a", "", "b"; with a blank, Split
    // turns "a  b" into "a", "b".
    for (size_t at = text.find_first_of(separators); at != wxString::npos;
         start = at + 1, at = text.find_first_of(separators, start))
        AddPart(out, text.substr(start, at - start), mode, dropEmptyOnBlank && text[at] == ' ');
    // What follows the last separator is dropped when empty, whatever the caller asked. "a;b;"
    // therefore gives two parts, and an empty text gives none.
    AddPart(out, text.substr(start), mode, true);
}

// Escape of one control code, plain or bracketed.
std::string EncodeControlBytes(const wxString& text, bool bracketed)
{
    const std::string bytes = advCharset::ToCP1252(text, '?');
    std::string out;
    out.reserve(bytes.size() + 8);
    for (unsigned char b : bytes)
    {
        if (b > 31)
        {
            out += static_cast<char>(b);
            continue;
        }
        // The longest form is a bracket, the escape character, two digits, a bracket and the
        // terminator: six bytes. Codes stop at 31, so two digits are enough, and the zero padding
        // gives the fixed width that DecodeControlChars counts on: a tab is written as 09.
        char esc[8];
        std::snprintf(esc, sizeof esc, bracketed ? "[%c%02d]" : "%c%02d", advString::ESCAPE_CHAR, static_cast<int>(b));
        out += esc;
    }
    return out;
}
} // namespace

// Two comparisons give 1, 0 or -1. The shorter first - second would overflow for values far apart,
// such as INT_MIN and 1.
int advCompareIntAscending(int first, int second) { return (first > second) - (first < second); }
int advCompareIntDescending(int first, int second) { return (second > first) - (second < first); }

// ---------------------------------------------------------------- Numbers to text

int64_t advString::LeadingInteger(const wxString& text)
{
    // Blanks, one optional sign, then digits up to the first other character; without digits the
    // result is 0. A number out of range stops at the nearest end of the 64-bit range instead of
    // wrapping.
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\v' ||
                     text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t magnitude = 0;
    // The negative side reaches one further than the positive one, so the digits are gathered
    // unsigned against a limit chosen by the sign.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const unsigned digit = static_cast<unsigned>(text[i].GetValue() - '0');
        // Tests before multiplying, so the product cannot overflow. Once the limit is reached,
        // each further digit fails this test again and the value stays there.
        if (magnitude > (limit - digit) / 10)
            magnitude = limit;
        else
            magnitude = magnitude * 10 + digit;
    }
    // The magnitude 2^63 does not fit int64_t and could not be cast and then negated, so the
    // minimum is returned directly.
    if (negative)
        return magnitude == uint64_t(std::numeric_limits<int64_t>::max()) + 1 ? std::numeric_limits<int64_t>::min()
                                                                              : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

wxString advString::WidenAscii(const char* text)
{
    return WidenAscii(text, std::strlen(text));
}

// Each char is converted to a wide character by value, without a charset. The input has to be
// ASCII: where char is signed, a byte above 127 would become a wrong code.
wxString advString::WidenAscii(const char* text, size_t n)
{
    // Short ones widen on the stack: the text is allocated once.
    wchar_t wide[256];
    // Exactly 256 characters still fit the array, because the length is passed on and no
    // terminator is stored.
    if (n > std::size(wide))
        return wxString(std::wstring(text, text + n));
    std::copy(text, text + n, wide);
    return wxString(wide, n);
}

namespace
{

template <typename Integer>
wxString IntegerText(Integer value)
{
    // The longest 64-bit text has 20 characters, sign included, so the conversion cannot run out
    // of room and its error code is not tested.
    char buf[24];
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    return advString::WidenAscii(buf, static_cast<size_t>(written.ptr - buf));
}
} // namespace

wxString advString::FromInt(int value) { return IntegerText(value); }
wxString advString::FromUInt(unsigned int value) { return IntegerText(value); }
wxString advString::FromLong(long value) { return IntegerText(value); }
wxString advString::FromULong(unsigned long value) { return IntegerText(value); }

bool advString::HasLineBreak(const wxString& text)
{
    // A NUL counts as a line break too.
    for (wxUniChar c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            return true;
    return false;
}

// The buffer gets no terminator on the finite paths, so callers must use the returned length. A
// text that fills the buffer exactly is accepted there.
size_t advNumberText::Fixed(double value, char* buffer, size_t size)
{
    // Finite values through the standard conversion, which writes what
    // printf writes in the C locale (rounded to even on exact halves) at a
    // fraction of its cost; the others as the C library spells them.
    if (!std::isfinite(value))
    {
        // snprintf also needs room for its terminator, so a length equal to `size` means that the
        // text was cut.
        const int n = std::snprintf(buffer, size, "%f", value);
        return n < 0 || static_cast<size_t>(n) >= size ? 0 : static_cast<size_t>(n);
    }
    // A whole number of 64ths (marks, halves, whole points and distances)
    // has at most six decimals, all exact: written without the general
    // conversion, as there is nothing to round.
    const double magnitude = std::fabs(value);
    // Multiplying by a power of two only changes the exponent, so the test for a whole number is
    // exact. Below 2^43 the product stays under 2^49 and fits the integer used next.
    const double sixtyFourths = magnitude * 64.0;
    if (magnitude < 0x1p43 && sixtyFourths == std::trunc(sixtyFourths))
    {
        // For -2.75 the product is 176: 176 >> 6 is 2, the remainder 48 times 15625 is 750000, and
        // the text is "-2.750000".
        const auto units = static_cast<uint64_t>(sixtyFourths);
        char text[32];
        char* end = text;
        // Reads the sign bit instead of comparing with zero, so that negative zero keeps its sign
        // as printf writes it: "-0.000000".
        if (std::signbit(value))
            *end++ = '-';
        end = std::to_chars(end, text + sizeof text, units >> 6).ptr;
        *end++ = '.';
        // (units mod 64) / 64 = (units mod 64) * 15625 / 1,000,000.
        uint64_t micro = (units & 63) * 15625;
        // Filled from the last decimal back to the first, which puts the leading zeros in place:
        // 1/64 is 15625 and becomes "015625".
        for (int d = 5; d >= 0; --d, micro /= 10)
            end[d] = static_cast<char>('0' + micro % 10);
        end += 6;
        const auto length = static_cast<size_t>(end - text);
        if (length > size)
            return 0;
        std::memcpy(buffer, text, length);
        return length;
    }
    const auto written = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, 6);
    return written.ec == std::errc() ? static_cast<size_t>(written.ptr - buffer) : 0;
}

wxString advString::FromDouble(double value)
{
    // Bytes first (the toolkit's formatting goes through wide characters
    // and costs several times more in long copies).
    char text[400];
    // The largest double takes 317 characters (sign, 309 digits, point, six decimals), so every
    // finite value fits the 400.
    const size_t n = advNumberText::Fixed(value, text, sizeof text);
    if (n == 0)
    {
        // wxString::Format follows the current locale, which may write a decimal comma;
        // CommaToPoint restores the point.
        wxString s = wxString::Format("%-lf", value);
        return CommaToPoint(s);
    }
    return WidenAscii(text, n);
}

// Digits come out lowest first and are turned round at the end: 10 in base 2 is gathered as 0, 1,
// 0, 1 and becomes "1010". A negative value is written as a minus sign and its magnitude, not in
// two's complement. A base outside 2 to 16 gives an empty text.
wxString advString::IntToBase(long value, int base)
{
    if (base < 2 || base > 16)
        return wxString();
    static const char digits[] = "0123456789abcdef";
    // Negating in unsigned arithmetic is defined for the lowest long too, where -value would
    // overflow.
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    char buf[72];
    size_t n = 0;
    // The test comes last so that zero still writes its one digit.
    do
    {
        buf[n++] = digits[magnitude % static_cast<unsigned long>(base)];
        magnitude /= static_cast<unsigned long>(base);
    } while (magnitude != 0);
    if (value < 0)
        buf[n++] = '-';
    std::reverse(buf, buf + n);
    return WidenAscii(buf, n);
}

wxString advString::ToHex(long value, int width)
{
    wxString s = IntToBase(value, 16);
    if (width > 0)
    {
        // The width is exact: 255 on four digits is "00ff", and 0x12345 keeps only its lowest
        // four, "2345". A width of 0 or less leaves the length as it is.
        const size_t w = static_cast<size_t>(width);
        if (s.length() < w)
            s.Prepend(wxString(w - s.length(), '0'));
        else if (s.length() > w)
            s.Remove(0, s.length() - w);
    }
    return s;
}

// ---------------------------------------------------------------- Text to numbers and tests

long advString::HexToLong(const wxString& text)
{
    // Conversion stops at the first character that is not a hexadecimal digit, and gives 0 when
    // there is none; strtol also accepts a leading 0x.
    const std::string ascii = advCharset::ToAscii(text, '?');
    return std::strtol(ascii.c_str(), nullptr, 16);
}

bool advString::IsLong(const wxString& text)
{
    long v = 0;
    // ToLong succeeds only when the whole text is a number within the range of long, so "12a"
    // fails here, though LeadingInteger reads 12 from it.
    return !text.empty() && text.ToLong(&v, 10);
}

// Checks characters only: the number may be too large for any integer type, and an empty text
// passes. Test for emptiness and range before converting.
bool advString::IsInteger(const wxString& text, bool allowSign)
{
    bool first = true;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, first = false)
    {
        const wxUniChar c = *it;
        if (first && allowSign && (c == '+' || c == '-'))
            continue;
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

bool advString::StartsWithDigit(const wxString& text) { return !text.empty() && IsAsciiDigit(text[0]); }

bool advString::IsEmailAddress(const wxString& text)
{
    const size_t at = text.find('@');
    if (at == wxString::npos || at == 0)
        return false;
    const size_t dot = text.rfind('.');
    return dot != wxString::npos && dot > at && dot != text.length() - 1;
}

// ---------------------------------------------------------------- Editing

wxString& advString::CommaToPoint(wxString& text)
{
    // Only the first comma changes, which suits a single decimal number but not a list of them.
    const size_t pos = text.find(',');
    if (pos != wxString::npos)
        text[pos] = '.';
    return text;
}

int advString::BackslashToSlash(wxString& text) { return static_cast<int>(text.Replace("\\", "/")); }

void advString::TrimBoth(wxString& text)
{
    text.Trim(true);
    text.Trim(false);
}

wxString& advString::Trim(wxString& text, int mode)
{
    switch (mode)
    {
    case TRIM_LEFT: text.Trim(false); break;
    case TRIM_RIGHT: text.Trim(true); break;
    case TRIM_BOTH: TrimBoth(text); break;
    // An unknown mode leaves the text as it is.
    default: break;
    }
    return text;
}

wxString advString::Reverse(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxString::const_reverse_iterator it = text.rbegin(); it != text.rend(); ++it)
        out += *it;
    return out;
}

wxString& advString::ReverseInPlace(wxString& text)
{
    text = Reverse(text);
    return text;
}

wxString& advString::FixLength(wxString& text, size_t length, bool truncate, wxChar pad, bool padRight)
{
    // A text of exactly the right length takes this branch with an empty fill. "7" on three
    // characters with '0' on the left gives "007". A longer text is cut only when `truncate` is
    // set, so without it the result may exceed `length`.
    if (text.length() <= length)
    {
        const wxString fill(length - text.length(), pad);
        if (padRight)
            text += fill;
        else
            text.Prepend(fill);
        advTools::Assert(text.length() == length);
    }
    else if (truncate)
        text.Truncate(length);
    return text;
}

int advString::FindLast(const wxString& text, const wxString& part)
{
    // An empty part is refused here because rfind would find it at the end of the text.
    if (part.empty() || part.length() > text.length())
        return -1;
    const size_t pos = text.rfind(part);
    return pos == wxString::npos ? -1 : static_cast<int>(pos);
}

int advString::FindFirstOf(const wxString& text, const wxString& set)
{
    const size_t pos = text.find_first_of(set);
    return pos == wxString::npos ? -1 : static_cast<int>(pos);
}

// ---------------------------------------------------------------- Arrays

std::vector<std::pair<wxString, wxString>> advString::SplitKeyValues(const wxString& text)
{
    std::vector<std::pair<wxString, wxString>> out;
    wxArrayString items;
    Split(items, text, ';', TRIM_BOTH);
    for (const wxString& item : items)
    {
        // "a=1; b=2" gives (a, 1) and (b, 2), in the order of the text and with repeated keys
        // kept. "a=" yields a single part, since an empty last part is dropped, and "a=b=c" yields
        // three; neither has the two parts the test asks for.
        wxArrayString parts;
        Split(parts, item, '=', TRIM_BOTH);
        if (advTools::Assert(parts.size() == 2))
            out.emplace_back(parts[0], parts[1]);
    }
    return out;
}

void advString::Split(wxArrayString& out, const wxString& text, wxChar separator, int mode)
{
    SplitOn(out, text, separator, separator, mode, true);
}

void advString::SplitTwo(wxArrayString& out, const wxString& text, wxChar first, wxChar second, int mode)
{
    // Empty parts between separators are kept even when one of the separators is a blank, unlike
    // in Split, so positions stay meaningful.
    SplitOn(out, text, first, second, mode, false);
}

void advString::Tokenize(wxArrayString& out, const wxString& text, const wxString& delimiters, int mode)
{
    out.Clear();
    // In this mode a run of delimiters counts as one and no empty token is returned. A token of
    // blanks can still become empty through the trimming below, and it is added all the same.
    wxStringTokenizer tokens(text, delimiters, wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
    {
        wxString token = tokens.GetNextToken();
        out.Add(Trim(token, mode));
    }
}

void advString::SplitInts(wxArrayInt& out, const wxString& text, wxChar separator, int mode)
{
    wxArrayString parts;
    // Empty parts keep their place and are read as 0, so the index of a value matches its field:
    // "3;;5" gives 3, 0, 5.
    SplitOn(parts, text, separator, separator, mode, false);
    out.Clear();
    for (const wxString& part : parts)
        out.Add(LeadingInt(part));
}

// Adds to what `out` already holds, unlike SplitInts, which clears it first.
void advString::ParseIntList(wxArrayInt& out, const wxString& text)
{
    wxArrayString parts;
    Split(parts, text, ',', TRIM_BOTH);
    for (const wxString& part : parts)
    {
        long v = 0;
        // The range is tested on the long, before the cast to int could lose bits.
        if (advTools::Assert(part.ToLong(&v, 10) && v >= INT_MIN && v <= INT_MAX))
            out.Add(static_cast<int>(v));
    }
}

wxString advString::Join(const wxArrayString& texts, const wxString& separator)
{
    wxString out;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (i > 0)
            out += separator;
        out += texts[i];
    }
    return out;
}

wxString advString::JoinRange(const wxArrayString& texts, wxChar separator, int first, int last)
{
    const int count = static_cast<int>(texts.size());
    // A negative `last` counts from the end, -1 being the last text. With four texts, first 1 and
    // last -2 join the texts at 1 and 2.
    if (last < 0)
        last += count;
    // Both ends are clamped to the array. An empty array gives last = -1, so the loop does not
    // run.
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    wxString out;
    for (int i = first; i <= last; ++i)
    {
        // Tests the text built so far, not the index, so empty texts at the start of the range
        // leave no separator, whereas Join writes one for them.
        if (!out.empty())
            out += separator;
        out += texts[static_cast<size_t>(i)];
    }
    return out;
}

// A separator follows every value, the last one included: 1 and 2 with "," give "1,2,". SplitInts
// reads this back without an extra 0, because an empty last part is dropped.
wxString advString::JoinInts(const wxArrayInt& values, const wxString& separator)
{
    wxString out;
    for (int v : values)
        out << FromInt(v) << separator;
    return out;
}

wxString advString::LastOf(const wxArrayString& texts) { return texts.empty() ? wxString() : texts.Last(); }

int advString::IndexOf(const wxArrayString& texts, const wxString& text, bool caseSensitive)
{
    // A linear search that returns the first match when there are duplicates.
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].IsSameAs(text, caseSensitive))
            return static_cast<int>(i);
    return -1;
}

void advString::AddUnique(wxArrayInt& values, int value)
{
    if (values.Index(value) == wxNOT_FOUND)
        values.Add(value);
}

void advString::SortInts(wxArrayInt& values, bool ascending)
{
    using Compare = int (*)(int*, int*);
    const Compare up = [](int* a, int* b) { return advCompareIntAscending(*a, *b); };
    const Compare down = [](int* a, int* b) { return advCompareIntDescending(*a, *b); };
    values.Sort(ascending ? up : down);
}

// Needs ascending values. Returns an index, -1 for an empty array, and the first or last index
// when the value lies beyond that end.
int advString::FindNearest(const wxArrayInt& values, int value)
{
    const size_t count = values.size();
    size_t k = 0;
    // Stops at the first value greater than the one sought, so its neighbour below is smaller or
    // equal.
    while (k < count && values[k] <= value)
        ++k;
    if (k == count)
        return static_cast<int>(count) - 1;
    if (k == 0)
        return 0;
    // Widened before subtracting, as two ints far apart differ by more than an int holds.
    const long long below = static_cast<long long>(value) - values[k - 1];
    const long long above = static_cast<long long>(values[k]) - value;
    // A tie goes to the lower value: among 10, 20, 30, the value 25 is 5 from both neighbours and
    // gives index 1.
    return below <= above ? static_cast<int>(k - 1) : static_cast<int>(k);
}

// Needs ascending values. Finds the first value not below the one sought and the index before it:
// among 10, 20, 30, the value 25 gives 1 and 2, and 20 gives 0 and 1. A value at or below the
// first one gives 0 and 0.
bool advString::FindInterval(const wxArrayInt& values, int value, int& lower, int& upper)
{
    lower = 0;
    if (values.empty())
    {
        upper = 0;
        return advTools::Assert(false);
    }
    upper = static_cast<int>(values.size()) - 1;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (values[i] < value)
            lower = static_cast<int>(i);
        else
        {
            upper = static_cast<int>(i);
            return true;
        }
    }
    // Reached when every value is smaller; both indexes then point at the last one.
    return advTools::Assert(false);
}

// Needs ascending values. Equal values go as well: from 1, 5, 9, the value 5 removes two and
// leaves 9.
int advString::RemoveBelow(wxArrayInt& values, int value)
{
    size_t k = 0;
    while (k < values.size() && values[k] <= value)
        ++k;
    // When no greater value exists nothing is removed, so a filled array is never emptied here.
    if (k == values.size() || k == 0)
        return 0;
    values.RemoveAt(0, k);
    return static_cast<int>(k);
}

int advString::RemoveCloseValues(wxArrayInt& values, int gap)
{
    int removed = 0;
    // Goes from the end so that a removal does not shift the indexes still to be visited. The test
    // before the decrement ends the loop at index 1 and copes with an empty array.
    for (size_t i = values.size(); i-- > 1;)
    {
        // Each value is compared with its direct neighbour before that one is itself judged, so a
        // close chain shrinks to its first value: 1, 3, 5 with a gap of 2 leaves only 1, though 5
        // is 4 away from it.
        if (static_cast<long long>(values[i]) - values[i - 1] <= gap)
        {
            values.RemoveAt(i);
            ++removed;
        }
    }
    return removed;
}

// ---------------------------------------------------------------- Names and encodings

wxString& advString::Simplify(wxString& text)
{
    // Read as UTF-8 because its last character, the degree sign, takes two bytes.
    static const wxString removed = wxString::FromUTF8(" -_,.:'\"&=\xC2\xB0");
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (removed.find(c) != wxString::npos)
            continue;
        wxUniChar::value_type v = c.GetValue();
        // Listed accented letters, in either case, become plain capitals; the others are put in
        // upper case and keep their accent. "L'été n°1" becomes "LETEN1".
        switch (v)
        {
        case 0xE0: case 0xE2: case 0xE4: case 0xC4: case 0xC2: v = 'A'; break;
        case 0xE7: case 0xC7: v = 'C'; break;
        case 0xE9: case 0xE8: case 0xEA: case 0xEB: case 0xCA: case 0xCB: case 0xC9: case 0xC8: v = 'E'; break;
        case 0xEF: case 0xEE: case 0xCE: case 0xCF: v = 'I'; break;
        case 0xF4: case 0xF6: case 0xD4: case 0xD6: v = 'O'; break;
        case 0xF9: case 0xFC: case 0xFB: case 0xDC: case 0xDB: v = 'U'; break;
        default: v = UpperLatin(v); break;
        }
        out += wxUniChar(v);
    }
    text = out;
    return text;
}

wxString advString::GetSimplified(const wxString& text)
{
    // Works on a copy, since Simplify rewrites its argument.
    wxString copy(text);
    return Simplify(copy);
}

// Replaces character for character, so the length and positions hold, and returns how many were
// changed. Unlike Simplify it keeps the case and the punctuation.
int advString::ToPlainLetters(wxString& text)
{
    int count = 0;
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        wxUniChar::value_type v = (*it).GetValue();
        wxUniChar::value_type plain = 0;
        switch (v)
        {
        case 0xE0: case 0xE2: case 0xE4: plain = 'a'; break;
        case 0xC4: case 0xC2: plain = 'A'; break;
        case 0xC3: plain = 'E'; break;
        case 0xE7: plain = 'c'; break;
        case 0xC7: plain = 'C'; break;
        case 0xE9: case 0xE8: case 0xEA: case 0xEB: plain = 'e'; break;
        case 0xCA: case 0xCB: case 0xC9: case 0xC8: plain = 'E'; break;
        case 0xEF: case 0xEE: plain = 'i'; break;
        case 0xCE: case 0xCF: plain = 'I'; break;
        case 0xF4: case 0xF6: plain = 'o'; break;
        case 0xD4: case 0xD6: plain = 'O'; break;
        case 0xF9: case 0xFC: case 0xFB: plain = 'u'; break;
        case 0xDC: case 0xDB: plain = 'U'; break;
        default: break;
        }
        // Zero means that no plain letter was listed. The character then stays if Windows-1252 can
        // hold it, as the euro sign can, and otherwise becomes '?'.
        if (plain == 0)
        {
            bool fits = true;
            advCharset::ToCP1252(wxString(*it), '?', &fits);
            if (!fits)
                plain = '?';
        }
        if (plain != 0)
        {
            v = plain;
            ++count;
        }
        out += wxUniChar(v);
    }
    text = out;
    return count;
}

wxString advString::EncodeControlChars(const wxString& text)
{
    return advCharset::FromCP1252(EncodeControlBytes(text, false));
}

wxString advString::EncodeControlCharsBracketed(const wxString& text)
{
    return advCharset::FromCP1252(EncodeControlBytes(text, true));
}

// Undoes the plain form of EncodeControlChars: the escape character and the digits 13 become byte
// 13. The brackets of the other form are ordinary characters here and stay in the text.
wxString advString::DecodeControlChars(const wxString& text)
{
    const std::string bytes = advCharset::ToCP1252(text, '?');
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Both sides are compared as unsigned bytes, so the result does not depend on whether char
        // is signed.
        if (static_cast<unsigned char>(bytes[i]) != static_cast<unsigned char>(ESCAPE_CHAR))
        {
            out += bytes[i];
            continue;
        }
        // An escape character without two characters after it is copied as it stands, and substr
        // never gets a short piece.
        if (i + 2 >= bytes.size())
        {
            advTools::Assert(false);
            out += bytes[i];
            continue;
        }
        const std::string digits = bytes.substr(i + 1, 2);
        // Base 10 is stated because the digits may start with a zero: base 0 would read 010-like
        // forms as octal.
        out += static_cast<char>(static_cast<unsigned char>(std::strtol(digits.c_str(), nullptr, 10)));
        i += 2;
    }
    return advCharset::FromCP1252(out);
}

wxString advString::EscapeTokens(const wxString& text)
{
    // Characters outside the local 8-bit set are kept here and turned into
    // "_" below with every other non-ASCII character.
    wxString escaped;
    escaped.reserve(text.length() + 16);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        // The bar is replaced too, since it delimits the tokens: "a|b" becomes "a|OR|b". A single
        // pass over the source keeps the inserted bars from being replaced in turn.
        switch ((*it).GetValue())
        {
        case '"': escaped += "|DQ|"; break;
        case '#': escaped += "|DI|"; break;
        case '%': escaped += "|PC|"; break;
        case '&': escaped += "|AND|"; break;
        case '\'': escaped += "|SQ|"; break;
        case '+': escaped += "|PL|"; break;
        case '-': escaped += "|MI|"; break;
        case '=': escaped += "|EQ|"; break;
        case '?': escaped += "|QU|"; break;
        case '|': escaped += "|OR|"; break;
        default: escaped += *it; break;
        }
    }
    std::string latin1;
    // When everything fits Latin-1 the text is returned with its accents; the converted bytes
    // serve only for this test.
    if (advCharset::ToLatin1(escaped, latin1))
        return escaped;
    const std::string ascii = advCharset::ToAscii(escaped, '_');
    return wxString::FromAscii(ascii.c_str(), ascii.size());
}

// ---------------------------------------------------------------- advArrayInt

advArrayInt::advArrayInt(const wxString& text) { advString::ParseIntList(*this, text); }

// A field without digits becomes 0 here and keeps its place: "4;;6" split on ';' gives 4, 0, 6.
advArrayInt::advArrayInt(const wxString& text, wxChar separator, int mode)
{
    advString::SplitInts(*this, text, separator, mode);
}
