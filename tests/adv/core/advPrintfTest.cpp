/*
 * Checks that a printf pattern is applied to a value solely when it holds exactly one conversion
 * of the value's kind. The first test asks Fits directly. The others go through Integer, Real and
 * Text, where an unfit pattern gives way to the default pattern passed last, or for Text to the
 * plain text, and they compare ordinary decimal patterns with wxString::Format.
 */
#include <cstdint>

#include "advPrintf.h"
#include "testSupport.h"

using advPrintf::Kind;

TEST(advPrintf, FitsOnlyOneConversionOfTheValuesKind)
{
    // "%d %%" fits because %% prints a percent sign and takes no argument. "%*d" does not, since
    // the star would read a second argument for the width.
    struct Case
    {
        const char* pattern;
        Kind kind;
        bool fits;
    } cases[] = {
        {"%-ld", Kind::Integer, true},   {"%05d", Kind::Integer, true},   {"Dossard %d", Kind::Integer, true},
        {"%d %%", Kind::Integer, true},  {"%x", Kind::Integer, true},     {"%s", Kind::Integer, false},
        {"%d %d", Kind::Integer, false}, {"aucun", Kind::Integer, false}, {"%*d", Kind::Integer, false},
        {"%n", Kind::Integer, false},    {"%1$d", Kind::Integer, false},  {"%-.2lf", Kind::Real, true},
        {"%f", Kind::Real, true},        {"%d", Kind::Real, false},       {"%Lf", Kind::Real, true},
        {"%-20s", Kind::Text, true},     {"%s%s", Kind::Text, false},     {"%d", Kind::Text, false},
        {"%", Kind::Integer, false},     {"%99999d", Kind::Integer, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(advPrintf::Fits(c.pattern, c.kind), c.fits) << c.pattern;
}

TEST(advPrintf, UnfitPatternFallsBackToDefault)
{
    EXPECT_EQ(advPrintf::Integer("%s", 42, "%-ld"), "42");
    EXPECT_EQ(advPrintf::Integer("%s%s%s%n", 42, "%-ld"), "42");
    EXPECT_EQ(advPrintf::Integer("%04ld", 42, "%-ld"), "0042");
    EXPECT_EQ(advPrintf::Integer("%hd", -5, "%-d"), "-5");
    // Values are 32 bits wide, also in the unsigned forms.
    EXPECT_EQ(advPrintf::Integer("%x", -1, "%-ld"), "ffffffff");
    EXPECT_EQ(advPrintf::Integer("%lu", -1, "%-ld"), "4294967295");
    // INT32_MIN has just bit 31 set, so its unsigned value is 2147483648, or 2 * 8^10: a 2 and ten
    // zeros in octal. Widening with the sign first would give a longer number.
    EXPECT_EQ(advPrintf::Integer("%llo", INT32_MIN, "%-ld"), "20000000000");
    EXPECT_EQ(advPrintf::Integer("%i", INT32_MIN, "%-ld"), "-2147483648");
    EXPECT_EQ(advPrintf::Integer("%s", -1, "%x"), "ffffffff");
    EXPECT_EQ(advPrintf::Real("%d", 2.0, "%-.2lf"), "2.00");
    EXPECT_EQ(advPrintf::Real("%Lf", 2.0, "%-.2lf"), "2.000000");
    EXPECT_EQ(advPrintf::Text("[%s]", L"é€"), wxString(L"[é€]"));
    EXPECT_EQ(advPrintf::Text("%d", "texte"), "texte");
    // The width counts characters, not UTF-8 bytes: é gets three spaces to fill four places.
    EXPECT_EQ(advPrintf::Text("%-4s|", L"é"), wxString(L"é   |"));
}

TEST(advPrintf, PlainDecimalPatternsWriteWhatTheFormatterWrites)
{
    for (const char* pattern : {"", "%d", "%i", "%ld", "%-ld", "%li", "%lld", "%-d", "%hd", "%-lld"})
        for (const int32_t value : {0, 7, -5, 70000, INT32_MAX, INT32_MIN})
            EXPECT_EQ(advPrintf::Integer(pattern, value, "%-ld"), wxString::Format("%lld", static_cast<long long>(value)))
                << pattern << " " << value;
    // Widths, flags and words around the number keep the formatter's form.
    EXPECT_EQ(advPrintf::Integer("%3d", 7, "%-ld"), "  7");
    EXPECT_EQ(advPrintf::Integer("%+d", 7, "%-ld"), "+7");
    EXPECT_EQ(advPrintf::Integer("%d.", 7, "%-ld"), "7.");
    EXPECT_EQ(advPrintf::Integer("", 7, "%03d"), "007");
}
