// Rounding, integer arithmetic, knock-out tables, column letters and cell
// references, compact number codes and alignment flags.
#include <climits>
#include <cmath>
#include <vector>
#include <random>

#include <wx/defs.h>

#include "advTools.h"
#include "testSupport.h"

TEST(advToolsRounding, HalfAwayFromZeroOnTheMagnitude)
{
    // Both results start from the value itself: 2.4996 gives 2.5 in hundredths but 2 in units,
    // where rounding the 2.5 again would give 3. The tolerance below a half is small: 2.3449999999
    // counts as 2.345 and gives 2.35, while 0.0049 is too far from 0.005 and gives 0.
    struct Case
    {
        double value;
        double hundredths;
        double units;
    } cases[] = {
        {12.345, 12.35, 12},       {12.344, 12.34, 12},    {2.3449999999, 2.35, 2}, {-12.345, -12.35, -12},
        {-5.037, -5.04, -5},       {-2.3449999999, -2.35, -2},
        {2.4996, 2.5, 2},          {2.4999, 2.5, 2},       {2.5, 2.5, 3},           {-2.5, -2.5, -3},
        {-2.7, -2.7, -3},          {0, 0, 0},              {0.005, 0.01, 0},        {-0.005, -0.01, 0},
        {0.0049, 0, 0},            {1234567.894, 1234567.89, 1234568},
        // Race points: a hair below the half counts as the half; values past
        // 32 bits of thousandths round the same.
        {0.125, 0.13, 0},          {0.1249999999, 0.13, 0}, {0.1239, 0.12, 0},       {-0.125, -0.13, 0},
        {2000000.125, 2000000.13, 2000000}, {16.8333333, 16.83, 17},
    };
    for (const auto& c : cases)
    {
        // Decimals such as 12.35 have no exact binary form, so the comparison allows a few units
        // in the last place.
        EXPECT_DOUBLE_EQ(advTools::RoundHundredths(c.value), c.hundredths) << c.value;
        EXPECT_DOUBLE_EQ(advTools::RoundUnits(c.value), c.units) << c.value;
    }
    EXPECT_DOUBLE_EQ(advTools::FloorHundredths(12.349), 12.34);
    // The floor goes towards minus infinity, not towards zero: -12.341 becomes -12.35, not -12.34.
    EXPECT_DOUBLE_EQ(advTools::FloorHundredths(-12.341), -12.35);
    // Values too large for thousandths pass through unchanged.
    EXPECT_DOUBLE_EQ(advTools::RoundHundredths(1e300), 1e300);
}

TEST(advToolsRounding, SymmetricOverRandomValues)
{
    // The fixed seed repeats the same draws on each run with a given library, so a failure can be
    // reproduced.
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> values(0, 100000);
    for (int i = 0; i < 10000; ++i)
    {
        const double v = values(random);
        // Exact equality on purpose: the sign must not influence how the magnitude is rounded, not
        // even in the last bit.
        EXPECT_EQ(advTools::RoundHundredths(-v), -advTools::RoundHundredths(v)) << v;
        EXPECT_EQ(advTools::RoundUnits(-v), -advTools::RoundUnits(v)) << v;
        // Rounding moves a value by at most 0.005; the extra 0.0001 leaves room for values just
        // below a half that are rounded up, and for floating-point error.
        EXPECT_LE(std::abs(advTools::RoundHundredths(v) - v), 0.0051) << v;
    }
}

TEST(advToolsNumbers, TextsAndIntegerArithmetic)
{
    EXPECT_EQ(advTools::FormatDouble("%-.2lf", 3.14159), "3.14");
    EXPECT_EQ(advTools::FormatDouble("%s", 2.5), "2.5"); // not a real conversion: the default form
    // An empty text is skipped rather than read as 0, otherwise it would win against "3". Compare
    // "x" below, which does count as 0.
    EXPECT_EQ(advTools::MinNumericText("", "3"), "3");
    EXPECT_EQ(advTools::MinNumericText("3", ""), "3");
    // The comma is read as a decimal mark and the values are compared as numbers, since "10" would
    // come first as text. The winner is returned as it was written.
    EXPECT_EQ(advTools::MinNumericText("10", "9,5"), "9,5");
    EXPECT_EQ(advTools::MinNumericText("2.0", "2"), "2.0"); // the first on a tie
    EXPECT_EQ(advTools::MinNumericText("x", "-1"), "-1");   // no number counts as 0

    EXPECT_EQ(advTools::Power(3, 4), 81);
    EXPECT_EQ(advTools::Power(7, 0), 1);
    // A negative exponent gives the same result as exponent 0.
    EXPECT_EQ(advTools::Power(7, -2), 1);
    EXPECT_EQ(advTools::Gcd(84, 36), 12);
    EXPECT_EQ(advTools::Gcd(-84, 36), 12);
    EXPECT_EQ(advTools::Gcd(0, 5), 5);

    // Scale254 is a x 254 / b and MulDiv254 is a x b / 254, both rounded. For 1 and 3 that is 254
    // / 3 = 84.67, so 85, and 3 / 254, so 0.
    struct Case
    {
        long a, b, scaled, muldiv;
    } cases[] = {
        {10, 254, 10, 10},  {1, 2, 127, 0}, {1, 3, 85, 0},    {3, 254, 3, 3},
        {-1, 2, -127, 0},   {-1, 3, -85, 0}, {127, 1, 32258, 1}, {254, -127, -508, -127},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(advTools::Scale254(c.a, c.b), c.scaled) << c.a << " " << c.b;
        EXPECT_EQ(advTools::MulDiv254(c.a, c.b), c.muldiv) << c.a << " " << c.b;
    }
    // Halves round away from zero: 127 / 254 gives 1, -127 / 254 gives -1;
    // an exact quotient stays as it is (254 x 5 / 1, 254 x 4 / 2).
    EXPECT_EQ(advTools::Scale254(5, 1), 1270);
    EXPECT_EQ(advTools::Scale254(4, 2), 508);
    EXPECT_EQ(advTools::Scale254(1, 508), 1); // exactly a half
    // Scale254 rounds up from half the divisor in integer division, which is
    // below the real half for an odd divisor.
    struct Scaled
    {
        long a, b, scaled;
    } odd[] = {
        {2, 3, 170},   // 508 = 3 x 169 + 1, 1 >= 3 / 2
        {5, 7, 182},   // 1270 = 7 x 181 + 3, 3 >= 7 / 2
        {1, 509, 1},   // 254 = 509 x 0 + 254, 254 >= 509 / 2
        {-2, 3, -170}, // the magnitude, then the sign
        {2, -3, -170}, // either sign
        {1, 511, 0},   // 254 < 511 / 2
        {4, 3, 339},   // 1016 = 3 x 338 + 2
    };
    for (const auto& c : odd)
        EXPECT_EQ(advTools::Scale254(c.a, c.b), c.scaled) << c.a << " " << c.b;
    EXPECT_EQ(advTools::MulDiv254(1, 127), 1);
    EXPECT_EQ(advTools::MulDiv254(-1, 127), -1);
    // 126 / 254 lies just under the half and drops to 0, where 127 / 254 above reaches 1.
    EXPECT_EQ(advTools::MulDiv254(1, 126), 0);
    EXPECT_EQ(advTools::MulDiv254(1, 253), 1);
    EXPECT_EQ(advTools::MulDiv254(-1, 253), -1);
    // Created only now, so the count covers the zero divisor alone, which must give 0 and one
    // assert instead of a division.
    AssertCounter asserts;
    EXPECT_EQ(advTools::Scale254(5, 0), 0);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(advToolsKnockOut, RoundsSeedsAndNames)
{
    // The smallest power of 2 that is not below the number: 5 goes up to 8, and 2 stays.
    // GetNbRounds gives the exponent of that power, so 5 entrants need 3 rounds, as 8 do.
    EXPECT_EQ(advTools::NextPowerTimes(5, 2), 8);
    EXPECT_EQ(advTools::NextPowerTimes(2, 2), 2);
    EXPECT_EQ(advTools::GetNbRounds(8, 2), 3);
    EXPECT_EQ(advTools::GetNbRounds(5, 2), 3);
    EXPECT_EQ(advTools::GetNbRounds(2, 2), 1);
    EXPECT_EQ(advTools::GetNbRounds(64, 2), 6);

    // The second argument is the number of rounds n, for a table of 2^n positions; seeds and
    // positions both count from 1.
    EXPECT_EQ(advTools::GetSeedPosition(2, 1), 2);
    EXPECT_EQ(advTools::GetSeedPosition(3, 2), 3);
    // Eight positions from the top hold seeds 1, 8, 5, 4, 3, 6, 7, 2.
    const int top[] = {1, 8, 5, 4, 3, 6, 7, 2};
    for (int position = 1; position <= 8; ++position)
        EXPECT_EQ(advTools::GetSeedPosition(top[position - 1], 3), position) << top[position - 1];
    // Every table: a permutation whose first-round pairs add up to 2^n + 1.
    for (int n = 1; n <= 7; ++n)
    {
        const int size = 1 << n;
        // One extra element lets positions be used as indexes from 1. A 0 marks a free position,
        // which works because no seed is 0.
        std::vector<int> seedAt(size + 1, 0);
        for (int s = 1; s <= size; ++s)
        {
            const int p = advTools::GetSeedPosition(s, n);
            // The bounds must be asserted before p is used as an index, or a wrong position would
            // write outside the vector.
            ASSERT_GE(p, 1);
            ASSERT_LE(p, size);
            EXPECT_EQ(seedAt[p], 0) << "position " << p << " twice in " << size;
            seedAt[p] = s;
        }
        // Neighbours (1, 2), (3, 4) and so on meet in the first round. With 8 positions the pairs
        // are 1+8, 5+4, 3+6 and 7+2, each 9.
        for (int p = 1; p <= size; p += 2)
            EXPECT_EQ(seedAt[p] + seedAt[p + 1], size + 1) << size << " " << p;
    }

    // The name depends on the distance d between the round and the last one: 0 is the final,
    // otherwise 1/2^d. Round 0 of 4 has d = 4, hence 1/16.
    EXPECT_EQ(advTools::GetRoundName(3, 3), "Finale");
    EXPECT_EQ(advTools::GetRoundName(2, 3), "1/2 Finale");
    EXPECT_EQ(advTools::GetRoundName(1, 3), "1/4 Finale");
    EXPECT_EQ(advTools::GetRoundName(0, 4), "1/16 Finale");
}

TEST(advToolsCells, ColumnLettersAndReferences)
{
    // Column numbers count from 1 in base 26 without a zero digit. ZZ is 26 x 26 + 26 = 702, so
    // 703 needs a third letter.
    struct Letters
    {
        int n;
        const char* letters;
    } letters[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& c : letters)
    {
        EXPECT_EQ(advTools::GetColumnLetters(c.n), c.letters);
        int index = 0;
        EXPECT_TRUE(advTools::ColumnLettersToIndex(c.letters, index));
        EXPECT_EQ(index, c.n) << c.letters;
    }
    EXPECT_EQ(advTools::GetColumnLetters(0), "");
    {
        AssertCounter asserts;
        // The starting "x" shows that a failed conversion empties the output rather than leaving
        // the old text.
        wxString out = "x";
        EXPECT_FALSE(advTools::ToColumnLetters(0, out));
        EXPECT_EQ(out, "");
        EXPECT_TRUE(advTools::ToColumnLetters(27, out));
        EXPECT_EQ(out, "AA");
        int index = 0;
        // A character outside the local 8-bit set fails; other characters only count a place.
        EXPECT_FALSE(advTools::ColumnLettersToIndex(L"A\u0141", index));
        EXPECT_TRUE(advTools::ColumnLettersToIndex("-A", index));
        EXPECT_EQ(index, 1);
        // The total over the four calls since the counter was created, two of which fail.
        EXPECT_EQ(asserts.Count(), 2);
    }

    // Digits come first, then optional letters: AB is 26 + 2 = 28, and no letters give column 0.
    // On failure both outputs become 0; they start at -1 to show that they are written.
    struct Numbers
    {
        const char* text;
        bool ok;
        int number, column;
    } numbers[] = {{"12AB", true, 12, 28}, {"3", true, 3, 0}, {"0A", false, 0, 0}, {"", false, 0, 0},
                   {"A12", false, 0, 0},   {"007C", true, 7, 3}};
    for (const auto& c : numbers)
    {
        int number = -1, column = -1;
        EXPECT_EQ(advTools::ParseNumberLetters(c.text, number, column), c.ok) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
    }

    // Row and column count from 0 and the row is passed first, while the text counts from 1 and
    // puts the letters first: (11, 1) is b12.
    EXPECT_EQ(advTools::GetCellReference(11, 1), "b12");
    EXPECT_EQ(advTools::GetCellReference(0, 26), "aa1");
    EXPECT_EQ(advTools::GetCellRangeReference(0, 0, 2, 2), "a1..c3");
    EXPECT_EQ(advTools::GetCellRangeReference(4, 3, 4, 3), "d5");
    // The second corner (1, 0) becomes (4, 3) and both corners coincide, so the single-cell form
    // is written.
    EXPECT_EQ(advTools::GetCellRangeReference(4, 3, 1, 0), "d5"); // the far corner is raised to the first

    struct Reference
    {
        const char* text;
        bool ok;
        int row, column;
    } references[] = {{"B12", true, 11, 1}, {"b12", true, 11, 1}, {"aa1", true, 0, 26}, {"zz3", true, 2, 701},
                      {"a 7", true, 6, 0},   {"12", false, 0, 0},  {"a0", false, 0, 0},  {"\u00e91", false, 0, 0},
                      {"a", false, 0, 0}};
    for (const auto& c : references)
    {
        // A fresh counter for each row ties the count to one text: a refused reference asserts
        // once, an accepted one not at all.
        AssertCounter asserts;
        int row = -1, column = -1;
        EXPECT_EQ(advTools::ParseCellReference(wxString::FromUTF8(c.text), row, column), c.ok) << c.text;
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
        EXPECT_EQ(asserts.Count(), c.ok ? 0 : 1) << c.text;
    }

    int r1, c1, r2, c2;
    EXPECT_TRUE(advTools::ParseCellRange("a1..c3", r1, c1, r2, c2));
    EXPECT_EQ(wxString::Format("%d %d %d %d", r1, c1, r2, c2), "0 0 2 2");
    EXPECT_TRUE(advTools::ParseCellRange("d5", r1, c1, r2, c2));
    EXPECT_EQ(wxString::Format("%d %d %d %d", r1, c1, r2, c2), "4 3 4 3");
    // One bad corner fails the whole range, and the 4 3 4 3 left by the previous call is replaced
    // by zeros.
    EXPECT_FALSE(advTools::ParseCellRange("a1..3", r1, c1, r2, c2));
    EXPECT_EQ(wxString::Format("%d %d %d %d", r1, c1, r2, c2), "0 0 0 0");
    // Every reference written reads back.
    for (int row = 0; row < 60; row += 7)
        for (int column = 0; column < 800; column += 13)
        {
            // Columns go up to 793, so the three-letter references that start at column 702 are
            // covered too.
            int r = -1, c = -1;
            ASSERT_TRUE(advTools::ParseCellReference(advTools::GetCellReference(row, column), r, c));
            EXPECT_EQ(r, row);
            EXPECT_EQ(c, column);
        }
}

TEST(advToolsCodes, CompactNumberCodes)
{
    EXPECT_EQ(advTools::EncodeNumber2(4095), "//");
    // Two digits in base 64, high digit first: 64 is 1 and 0, written B and A. The largest value,
    // 4095, is 63 twice.
    EXPECT_EQ(advTools::EncodeNumber2(64), "BA");
    EXPECT_EQ(advTools::EncodeNumber2(4096 + 65), "BB"); // the remainder by 4096
    EXPECT_EQ(advTools::EncodeNumber6(0), "AAAAAA");
    // Six characters hold 36 bits for a 32-bit number. Five take 30 ones; the last takes the two
    // that remain, followed by four zeros: 110000 is 48, the letter w.
    EXPECT_EQ(advTools::EncodeNumber6(-1), "/////w");
    EXPECT_EQ(advTools::DecodeNumber2("B"), 64); // a missing character counts 0
    EXPECT_EQ(advTools::DecodeNumber2("!!"), 0); // characters outside the alphabet count 0
    // Room for six characters and the terminator that FromAscii needs to find the end.
    char buffer[8];
    advTools::EncodeNumber6(123456789, buffer);
    EXPECT_EQ(wxString::FromAscii(buffer), advTools::EncodeNumber6(123456789));
    advTools::EncodeNumber2(100, buffer);
    // The buffer still held the six-character code, so equality here requires a terminator written
    // after the second character. 100 is 1 x 64 + 36, hence B and k.
    EXPECT_STREQ(buffer, "Bk");

    std::mt19937 random(7);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    // Sign and range limits, byte boundaries, and a pattern with one bit set in each byte together
    // with its complement: -0x40404041 is ~0x40404040.
    const int fixed[] = {0, 1, -1, INT_MAX, INT_MIN, 255, 256, 0x40404040, -0x40404041};
    for (int v : fixed)
        EXPECT_EQ(advTools::DecodeNumber6(advTools::EncodeNumber6(v)), v) << v;
    for (int i = 0; i < 20000; ++i)
    {
        const int v = any(random);
        ASSERT_EQ(advTools::DecodeNumber6(advTools::EncodeNumber6(v)), v) << v;
    }
    // Two characters have just 4096 values, so all of them are tried instead of a sample.
    for (int v = 0; v < 4096; ++v)
        ASSERT_EQ(advTools::DecodeNumber2(advTools::EncodeNumber2(v)), v) << v;
}

TEST(advToolsAlignment, ReducedFlags)
{
    // Right or bottom wins over centring when both are set. A centred axis gives 2304, which is
    // wxALIGN_CENTER with both centring bits, not the flag of that axis alone, so callers must not
    // compare it with the single flag.
    struct Case
    {
        int flags, horizontal, vertical;
    } cases[] = {
        {0, 0, 0},
        {wxALIGN_RIGHT, wxALIGN_RIGHT, 0},
        {wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL, wxALIGN_RIGHT, 0},
        {wxALIGN_CENTER_HORIZONTAL, 2304, 0},
        {wxALIGN_CENTER_VERTICAL, 0, 2304},
        {wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL, 0, wxALIGN_BOTTOM},
        {wxALIGN_CENTER, 2304, 2304},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(advTools::HorizontalAlignment(c.flags), c.horizontal) << c.flags;
        EXPECT_EQ(advTools::VerticalAlignment(c.flags), c.vertical) << c.flags;
    }
}

TEST(advToolsColours, BlendsPackedColoursWithoutWindow)
{
    // The difference of each channel is scaled by step / steps, then added. At 1 of 4, 0x64 to
    // 0x00 gives 100 - 25 = 75 (0x4B), and 0xC8 to 0xFA gives 200 + 12 = 212 (0xD4). Steps 0 and
    // 10 of 10 return the end colours exactly.
    struct Case
    {
        uint32_t from, to;
        int step, steps;
        uint32_t blended;
    } cases[] = {
        {0x000000, 0xC8C8C8, 5, 10, 0x646464},
        {0x000000, 0x646464, 5, 10, 0x323232},
        {0xFFFF00, 0x000000, 5, 10, 0x808000}, // 255 - 255 * 5 / 10 = 128
        {0x0064C8, 0x6400FA, 1, 4, 0x194BD4},  // each channel truncated towards zero
        {0x123456, 0xABCDEF, 0, 10, 0x123456},
        {0x123456, 0xABCDEF, 10, 10, 0xABCDEF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(advTools::BlendRGB(c.from, c.to, c.step, c.steps), c.blended) << c.step;
    AssertCounter asserts;
    // Zero steps cannot be divided by: the call asserts once and returns the target colour.
    EXPECT_EQ(advTools::BlendRGB(0x000000, 0xFFFFFF, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(asserts.Count(), 1);
}
