// Rounding of points and times, knock-out arithmetic, column letters and cell
// references, compact number codes and alignment flags.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <wx/defs.h>

#include "advCharset.h"
#include "advPrintf.h"
#include "advString.h"
#include "advTools.h"

namespace
{
// The order of these characters is the code itself: DigitIndex repeats it as ranges, so a change
// here must be matched there or stored codes decode to other numbers.
const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Only the low six bits of i count. EncodeNumber6 leans on this and passes whole bytes, and a
// negative i still lands inside the table.
char Digit(int i) { return kDigits[i & 63]; }

// Inverse of Digit. A character outside the alphabet reads as 0, just like 'A', so the decoders
// built on it cannot tell a malformed text from a valid one.
int DigitIndex(wxUniChar c)
{
    const wxUint32 v = c.GetValue();
    if (v >= 'A' && v <= 'Z')
        return static_cast<int>(v - 'A');
    if (v >= 'a' && v <= 'z')
        return static_cast<int>(v - 'a') + 26;
    if (v >= '0' && v <= '9')
        return static_cast<int>(v - '0') + 52;
    if (v == '+')
        return 62;
    if (v == '/')
        return 63;
    return 0;
}

// Index of the character at position i, 0 beyond the end of the text.
int DigitAt(const wxString& text, size_t i) { return i < text.length() ? DigitIndex(text[i]) : 0; }

// The leading integer of a text as int (blanks, sign, digits), held at the
// limits of int.
int LeadingInt(const wxString& text)
{
    const int64_t v = advString::LeadingInteger(text);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// |v|, also for the most negative value.
unsigned long long Magnitude(long long v)
{
    // The subtraction is done unsigned because negating the most negative long long would
    // overflow; here it wraps to the right magnitude.
    return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// numerator / divisor on the magnitudes, the quotient raised by one when the
// remainder is not zero and at least `threshold`; the sign is put back after
// (rounding away from zero).
long DivideRounded(long long numerator, long long divisor, unsigned long long threshold)
{
    const bool negative = (numerator < 0) != (divisor < 0);
    const unsigned long long n = Magnitude(numerator);
    const unsigned long long d = Magnitude(divisor);
    unsigned long long q = n / d;
    const unsigned long long r = n % d;
    // The test for r != 0 matters when the threshold is 0, as it is for Scale254 with a divisor of
    // 1 or -1: without it every exact quotient would be raised by one.
    if (r != 0 && r >= threshold)
        ++q;
    const long long signedQ = static_cast<long long>(q);
    return static_cast<long>(negative ? -signedQ : signedQ);
}
} // namespace

// ==================================================================== numbers

wxString advTools::FormatDouble(const wxString& format, double value)
{
    wxString text = advPrintf::Real(format, value, "%g");
    // Replaces every comma, not just a decimal one, so a comma written in the format itself also
    // becomes a point.
    text.Replace(",", ".");
    return text;
}

// The texts are compared by value but returned unchanged. An empty text counts as absent rather
// than as zero, and on a tie the first one wins.
wxString advTools::MinNumericText(const wxString& first, const wxString& second)
{
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return ToDouble(second, 0) < ToDouble(first, 0) ? second : first;
}

// =================================================================== rounding

double advTools::RoundHundredths(double value)
{
    const double magnitude = std::fabs(value);
    // Beyond this the thousandths no longer fit a 64-bit count.
    if (!std::isfinite(value) || magnitude >= 9.0e15)
        return value;
    int64_t ms = static_cast<int64_t>(magnitude * 1000);
    const int last = static_cast<int>(ms % 10);
    // Adding ten is enough to round up because ms / 10 drops the last digit: 0.125 gives 125, then
    // 135, then 13, so 0.13.
    if (last >= 5)
        ms += 10;
    else if (last == 4 && magnitude < 9.0e9)
    {
        // Just below the half (x.xx4999999...) counts as the half.
        const int64_t n = static_cast<int64_t>(magnitude * 1000000000.0);
        // 1.005 is stored slightly too low, so it truncates to 1004 thousandths, but its
        // billionths are 1004999999 and end in 999999. It becomes 1014 and rounds to 1.01. The
        // limit of 9.0e9 above keeps the billionths within 64 bits.
        if (n % 1000000 == 999999)
            ms += 10;
    }
    const double rounded = static_cast<double>(ms / 10) / 100;
    return value < 0 ? -rounded : rounded;
}

// Rounds halves away from zero, so -2.5 gives -3. The decision is made on truncated thousandths
// without the near-half correction of RoundHundredths: 2.4999 counts as 2499 and gives 2.
double advTools::RoundUnits(double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude >= 9.0e15)
        return value;
    const int64_t ms = static_cast<int64_t>(magnitude * 1000);
    const double rounded = static_cast<double>(ms / 1000 + (ms % 1000 >= 500 ? 1 : 0));
    return value < 0 ? -rounded : rounded;
}

// Goes towards minus infinity, not towards zero: -1.234 gives -1.24.
double advTools::FloorHundredths(double value) { return std::floor(value * 100) / 100; }

// ========================================================== integer arithmetic

long advTools::Power(long a, int n)
{
    // An exponent of zero or less skips the loop and gives 1. The product is not checked, so the
    // caller must keep it within long.
    long r = 1;
    for (int i = 0; i < n; ++i)
        r *= a;
    return r;
}

long advTools::Gcd(long a, long b)
{
    a = std::labs(a);
    b = std::labs(b);
    // Euclid's algorithm; if a is smaller than b, the first pass merely swaps them. 12 and 18
    // become (18, 12), (12, 6), (6, 0), giving 6. Two zeros give 0, so check before dividing by
    // the result.
    while (b != 0)
    {
        const long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

long advTools::Scale254(long a, long b)
{
    if (!Assert(b != 0))
        return 0;
    // The threshold is half the divisor in integer division: 508 / 3 leaves
    // 1, which is 3 / 2, so 2 x 254 / 3 gives 170.
    return DivideRounded(static_cast<long long>(a) * 254, b, Magnitude(b) / 2);
}

// Converts back what Scale254 produced with the same b: Scale254(2, 3) is 170, and 170 x 3 = 510
// leaves 2 after two times 254, giving 2 again. The product is widened first because long may have
// only 32 bits.
long advTools::MulDiv254(long a, long b)
{
    // A remainder above 126 rounds up.
    return DivideRounded(static_cast<long long>(a) * b, 254, 127);
}

// ========================================================= knock-out tables

int advTools::NextPowerTimes(int a, int b)
{
    // A zero b would stay zero when doubled and the loop below would not end for a positive a.
    if (!Assert(b > 0))
        return b;
    // Doubles b until it reaches a: 11 and 3 go 3, 6, 12. The second condition stops before int
    // overflows, in which case the result can remain below a.
    while (b < a && b <= INT_MAX / 2)
        b *= 2;
    return b;
}

int advTools::GetNbRounds(int a, int b)
{
    int c = NextPowerTimes(a, b);
    int rounds = 1;
    // c is b times a power of two, so the halving is exact and ends on b: for 11 and 3, 12, 6, 3
    // makes 3 rounds. If a is not above b the answer is 1.
    while (c > b)
    {
        c /= 2;
        ++rounds;
    }
    return rounds;
}

// Gives a position from 1 to 2^rounds, one halving of the seed per round. With two rounds, seeds
// 1, 2, 3, 4 go to positions 1, 4, 3, 2, so 1 is next to 4 and 3 next to 2. Seeds should not
// exceed 2^rounds: 5 with two rounds shares position 2 with seed 4. The bound of 31 keeps the
// shift within int.
int advTools::GetSeedPosition(int seed, int rounds)
{
    if (!Assert(seed >= 1 && rounds >= 0 && rounds < 31))
        return 0;
    while (rounds > 0)
    {
        const int b = seed % 2;
        const int c = seed % 4;
        const int next = b == 1 ? (seed + 1) / 2 : seed / 2;
        // True for seeds that leave 0 or 1 when divided by 4. The others have their position p in
        // the smaller draw mirrored to 2^rounds + 1 - p.
        const bool goOn = (c == 1 || c == 2) ? b == 1 : b == 0;
        if (!goOn)
            return (1 << rounds) - GetSeedPosition(next, rounds - 1) + 1;
        seed = next;
        --rounds;
    }
    return 1;
}

wxString advTools::GetRoundName(int round, int lastRound)
{
    if (round == lastRound)
        return "Finale";
    // Rounds left before the last one: round 3 of 5 gives 2, hence "1/4 Finale". A round after the
    // last fails the check and gives an empty text; GetFinaleLabel handles that case beforehand.
    const int shift = lastRound - round;
    if (!Assert(shift > 0 && shift < 31))
        return wxString();
    return wxString::Format("1/%-d Finale", 1 << shift);
}

wxString advTools::GetFinaleLabel(int round, int lastRound)
{
    return round > lastRound ? wxString("1/1 Finale") : GetRoundName(round, lastRound);
}

// ============================================== column letters and references

wxString advTools::GetColumnLetters(int n)
{
    wxString letters;
    while (n > 0)
    {
        // Columns count from 1 and there is no letter for zero, so n is lowered before each digit
        // is taken: 28 gives 'B' with 1 left, then 'A', so "AB". Zero or less gives an empty text.
        --n;
        letters.insert(0, 1, wxUniChar('A' + n % 26));
        n /= 26;
    }
    return letters;
}

bool advTools::ToColumnLetters(int n, wxString& letters)
{
    letters = GetColumnLetters(n);
    return Assert(n > 0);
}

// Index counted from 1, the inverse of GetColumnLetters for capitals. Other characters add nothing
// but still take a place, and only a failed conversion makes the result false; index is set even
// then. An empty text gives 1.
bool advTools::ColumnLettersToIndex(const wxString& letters, int& index)
{
    long long value = 1;
    long long weight = 1;
    bool ok = true;
    for (size_t i = letters.length(); i-- > 0;)
    {
        const wxUniChar c = letters[i];
        const wxUint32 v = c.GetValue();
        if (v >= 'A' && v <= 'Z')
        {
            // The start value of 1 makes up for the last letter counting from 0: "AB" is 1 + 1 +
            // 26 = 28. Growth stops once the value passes INT_MAX, and with the cap on weight this
            // keeps long texts from overflowing.
            if (value <= INT_MAX)
                value += weight == 1 ? (v - 'A') : weight * (v - 'A' + 1);
        }
        else
        {
            bool converted = true;
            advCharset::ToCP1252(wxString(c), '?', &converted);
            ok = ok && converted;
        }
        if (weight < (1LL << 40))
            weight *= 26;
    }
    index = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    return Assert(ok);
}

bool advTools::ParseNumberLetters(const wxString& text, int& number, int& column)
{
    number = 0;
    column = 0;
    if (text.empty() || !advString::StartsWithDigit(text))
        return false;
    size_t end = 0;
    while (end < text.length() && text[end] >= '0' && text[end] <= '9')
        ++end;
    number = LeadingInt(text.Left(end));
    if (number <= 0)
        return false;
    // The result is ignored, so odd characters after the number do not fail the parse. "12C" gives
    // 12 and 3; "12" alone leaves column at 0.
    if (end < text.length())
        ColumnLettersToIndex(text.Mid(end), column);
    return true;
}

// Row and column count from 0 here, while the letters count from 1: row 4, column 27 gives "ab5".
wxString advTools::GetCellReference(int row, int column)
{
    return GetColumnLetters(column + 1).Lower() + advString::FromInt(row + 1);
}

wxString advTools::GetCellRangeReference(int row1, int column1, int row2, int column2)
{
    // An end before the start is pulled up to the start, not swapped with it.
    if (row2 < row1)
        row2 = row1;
    if (column2 < column1)
        column2 = column1;
    const wxString first = GetCellReference(row1, column1);
    if (row1 == row2 && column1 == column2)
        return first;
    return first + ".." + GetCellReference(row2, column2);
}

bool advTools::ParseCellReference(const wxString& text, int& row, int& column)
{
    row = 0;
    column = 0;
    size_t end = 0;
    while (end < text.length() && text[end].GetValue() > '9')
        ++end;
    const wxString letters = text.Left(end).Lower();
    bool ok = !letters.empty();
    long long value = 0;
    long long weight = 1;
    for (size_t i = letters.length(); ok && i-- > 0;)
    {
        const wxUint32 v = letters[i].GetValue();
        if (v < 'a' || v > 'z')
            ok = false;
        else
        {
            // Unlike ColumnLettersToIndex this sum starts at 0, so the column counts from 0: "ab5"
            // gives column 27 and row 4.
            value += i + 1 == letters.length() ? (v - 'a') : weight * (v - 'a' + 1);
            weight *= 26;
            ok = value <= INT_MAX && weight < (1LL << 40);
        }
    }
    const int number = ok ? LeadingInt(text.Mid(end)) : 0;
    if (!Assert(ok && number >= 1))
        return false;
    row = number - 1;
    column = static_cast<int>(value);
    return true;
}

bool advTools::ParseCellRange(const wxString& text, int& row1, int& column1, int& row2, int& column2)
{
    const int dots = text.Find("..");
    bool ok;
    if (dots == wxNOT_FOUND)
    {
        ok = ParseCellReference(text, row1, column1);
        row2 = row1;
        column2 = column1;
    }
    else
        ok = ParseCellReference(text.Left(dots), row1, column1) &&
             ParseCellReference(text.Mid(dots + 2), row2, column2);
    // The first corner may already be filled in when the second fails, so all four are cleared.
    // Valid corners are not put in order: "b3..a1" keeps row1 above row2.
    if (!Assert(ok))
        row1 = column1 = row2 = column2 = 0;
    return ok;
}

// ================================================================ number codes

void advTools::EncodeNumber2(int value, char* out)
{
    // Two digits hold 12 bits, so only 0 to 4095 survive a round trip: 200 is 3 x 64 + 8, written
    // "DI". The buffer needs room for three characters.
    out[0] = Digit((value % 4096) / 64);
    out[1] = Digit(value % 64);
    out[2] = 0;
}

wxString advTools::EncodeNumber2(int value)
{
    char out[3];
    EncodeNumber2(value, out);
    return wxString::FromAscii(out);
}

int advTools::DecodeNumber2(const wxString& text) { return DigitAt(text, 0) * 64 + DigitAt(text, 1); }

void advTools::EncodeNumber6(int value, char* out)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const int b0 = v & 0xFF, b1 = (v >> 8) & 0xFF, b2 = (v >> 16) & 0xFF, b3 = (v >> 24) & 0xFF;
    out[0] = Digit(b0);
    out[1] = Digit(b1);
    out[2] = Digit(b2);
    out[3] = Digit(b3);
    // The first four characters carry the low six bits of each byte; the top two bits of b0, b1
    // and b2 are packed here and those of b3 in the next character. 200 becomes "IAAAwA": 8 is 'I'
    // and 3 x 16 = 48 is 'w'. DecodeNumber6 must unpack the pairs in the same order.
    out[4] = Digit((b0 >> 6) * 16 + (b1 >> 6) * 4 + (b2 >> 6));
    out[5] = Digit((b3 >> 6) * 16);
    out[6] = 0;
}

wxString advTools::EncodeNumber6(int value)
{
    char out[7];
    EncodeNumber6(value, out);
    return wxString::FromAscii(out);
}

int advTools::DecodeNumber6(const wxString& text)
{
    const uint32_t top = static_cast<uint32_t>(DigitAt(text, 4));
    const uint32_t b0 = static_cast<uint32_t>(DigitAt(text, 0)) | ((top >> 4) & 3) << 6;
    const uint32_t b1 = static_cast<uint32_t>(DigitAt(text, 1)) | ((top >> 2) & 3) << 6;
    const uint32_t b2 = static_cast<uint32_t>(DigitAt(text, 2)) | (top & 3) << 6;
    const uint32_t b3 = static_cast<uint32_t>(DigitAt(text, 3)) | ((static_cast<uint32_t>(DigitAt(text, 5)) >> 4) & 3)
                                                                      << 6;
    return static_cast<int>(b0 | b1 << 8 | b2 << 16 | b3 << 24);
}

// =================================================================== colours

uint32_t advTools::BlendRGB(uint32_t from, uint32_t to, int step, int steps)
{
    if (!Assert(steps > 0))
        return to & 0xFFFFFF;
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8)
    {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        // The division truncates towards zero, so halfway from 0 to 255 is 127 but halfway from
        // 255 to 0 is 128. Keep step between 0 and steps: the mask wraps an out-of-range channel
        // instead of limiting it.
        out |= static_cast<uint32_t>((a + (b - a) * step / steps) & 0xFF) << shift;
    }
    return out;
}

// =================================================================== alignment

int advTools::HorizontalAlignment(int flags)
{
    if (flags & wxALIGN_RIGHT)
        return wxALIGN_RIGHT;
    // wxALIGN_CENTER holds the bits of both axes, so combining this result with that of
    // VerticalAlignment would centre vertically too. Right wins if both flags are set, and 0
    // stands for left.
    return (flags & wxALIGN_CENTER_HORIZONTAL) ? wxALIGN_CENTER : 0;
}

int advTools::VerticalAlignment(int flags)
{
    if (flags & wxALIGN_BOTTOM)
        return wxALIGN_BOTTOM;
    // Bottom has been tested first and wins over centre; 0 stands for top.
    return (flags & wxALIGN_CENTER_VERTICAL) ? wxALIGN_CENTER : 0;
}
