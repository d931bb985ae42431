/*
 * Pins the string helpers of advString by literal inputs and expected results, from number
 * formatting through splitting, joining and integer arrays to escapes and key=value lists. Small
 * local helpers build wx arrays from braces and copy them into vectors, so that a whole result is
 * compared in one assertion. Many tests are tables walked by a loop that streams the input into
 * the failure message. Where malformed input raises an assertion, an AssertCounter created before
 * the call counts it.
 */
#include <clocale>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <wx/any.h>

#include "advAny.h"
#include "advNumberText.h"
#include "advString.h"
#include "testSupport.h"

namespace
{
wxArrayString Texts(std::initializer_list<const wchar_t*> items)
{
    wxArrayString a;
    for (const wchar_t* s : items)
        a.Add(s);
    return a;
}

wxArrayInt Ints(std::initializer_list<int> items)
{
    wxArrayInt a;
    for (int v : items)
        a.Add(v);
    return a;
}

// As vectors, whole contents compare in one step and gtest prints the elements on failure.
std::vector<wxString> ToVector(const wxArrayString& a) { return std::vector<wxString>(a.begin(), a.end()); }
std::vector<int> ToVector(const wxArrayInt& a) { return std::vector<int>(a.begin(), a.end()); }

const wxChar US = advString::ESCAPE_CHAR;
} // namespace

TEST(advStringNumbers, FixedFormsWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because setlocale returns a pointer to storage that its next call may
    // overwrite.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"); // may be missing: the C locale then
    EXPECT_EQ(advString::FromDouble(2.5), "2.500000");
    EXPECT_EQ(advString::FromDouble(-0.125), "-0.125000");
    // The locale belongs to the whole process. Left changed, it could turn the decimal sign of
    // snprintf into a comma and spoil the comparisons of the next test.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(advString::FromInt(-42), "-42");
    EXPECT_EQ(advString::FromUInt(4000000000u), "4000000000");
    EXPECT_EQ(advString::FromLong(-9000000000L), "-9000000000");
    EXPECT_EQ(advString::FromULong(18446744073709551615UL), "18446744073709551615");
}

// The decimal form is the C library's "%f" of the C locale, exact halves of
// the sixth decimal rounded to even, whatever the size of the number.
TEST(advStringNumbers, DecimalFormIsTheCLibrarys)
{
    const double values[] = {0.0078125,
                             0.0234375,
                             -0.0078125,
                             -0.0,
                             1e-7,
                             123456.5,
                             0.1 + 0.2,
                             1e22,
                             1.7976931348623157e308,
                             -4.9e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double value : values)
    {
        // The largest double has 309 digits before the point; with the point, six decimals, a sign
        // and the terminator that makes 318 bytes, so 400 are enough.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", value);
        EXPECT_EQ(advString::FromDouble(value), wxString(expected)) << expected;
    }
    // Whole numbers of 64ths, the common marks and distances, near zero,
    // at the top of their range and beyond it.
    std::vector<double> sixtyFourths;
    // 1/64 is 0.015625, exactly six decimals, so these values from -312.5 to 312.5 need no
    // rounding.
    for (int i = -20000; i <= 20000; ++i)
        sixtyFourths.push_back(i / 64.0);
    for (double big : {0x1p43 - 1.0 / 64, 0x1p43 - 0.5, 0x1p43, 0x1p43 + 1, -(0x1p43 - 1.0 / 64), 0x1p42 + 0.25,
                       1e12 + 0.5, -1e12 - 0.75})
        sixtyFourths.push_back(big);
    // Differences are counted and asserted once, so that a broken formatter gives one failure
    // instead of some forty thousand.
    int differ = 0;
    for (double value : sixtyFourths)
    {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", value);
        char written[400];
        const size_t n = advNumberText::Fixed(value, written, sizeof written);
        differ += std::string(written, n) != expected;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(advString::FromDouble(-0.5), "-0.500000");
    EXPECT_EQ(advString::FromDouble(95.5), "95.500000");
    // 0.0078125 lies exactly between 0.007812 and 0.007813 and goes to the even last digit, 2;
    // 0.0234375 goes up to 8 by the same rule.
    EXPECT_EQ(advString::FromDouble(0.0078125), "0.007812");
    EXPECT_EQ(advString::FromDouble(0.0234375), "0.023438");
    // The bytes fill the buffer exactly or nothing is written.
    char small[8];
    // "1.500000" takes the eight bytes and leaves no room for a terminator, so callers must use
    // the returned length. 12.5 would need nine bytes and gives 0.
    ASSERT_EQ(advNumberText::Fixed(1.5, small, sizeof small), 8u);
    EXPECT_EQ(std::string(small, 8), "1.500000");
    EXPECT_EQ(advNumberText::Fixed(12.5, small, sizeof small), 0u);
}

TEST(advStringNumbers, BasesAndHex)
{
    // Bases 0, 1 and 17 give an empty text. LONG_MIN is the edge case: its magnitude does not fit
    // in a long, so negating it before the conversion would overflow.
    struct Case
    {
        long value;
        int base;
        const char* expected;
    } cases[] = {
        {0, 10, "0"},         {255, 16, "ff"},       {-255, 16, "-ff"},      {5, 2, "101"},
        {35, 8, "43"},        {7, 0, ""},            {7, 17, ""},            {7, 1, ""},
        {LONG_MIN, 16, "-8000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(advString::IntToBase(c.value, c.base), c.expected) << c.value << " base " << c.base;
    EXPECT_EQ(advString::ToHex(255, 4), "00ff");
    // 4660 is 0x1234. A width of 2 keeps the low digits, 34, and a width of 0 writes as many
    // digits as needed.
    EXPECT_EQ(advString::ToHex(4660, 2), "34");
    EXPECT_EQ(advString::ToHex(4660, 0), "1234");
    // Reading stops at the first character that is no hex digit: 1a is 26, and no digit at all
    // gives 0.
    EXPECT_EQ(advString::HexToLong("1aZ"), 26);
    EXPECT_EQ(advString::HexToLong("ffffffff"), 4294967295L);
    EXPECT_EQ(advString::HexToLong("zz"), 0);
}

TEST(advStringNumbers, Tests)
{
    EXPECT_TRUE(advString::IsInteger("", false));
    EXPECT_TRUE(advString::IsInteger("-12", true));
    EXPECT_FALSE(advString::IsInteger("-12", false));
    EXPECT_FALSE(advString::IsInteger("1-2", true));
    // A lone sign passes, so a true result does not prove that there is a number to convert.
    EXPECT_TRUE(advString::IsInteger("+", true));
    EXPECT_TRUE(advString::IsLong("-123"));
    EXPECT_FALSE(advString::IsLong("12a"));
    EXPECT_FALSE(advString::IsLong(""));
    EXPECT_TRUE(advString::StartsWithDigit("3 rue"));
    EXPECT_FALSE(advString::StartsWithDigit(""));
    EXPECT_FALSE(advString::StartsWithDigit("a3"));

    // A dot must follow the @ with text after it: "a.b@c" fails because its dot stands before the
    // @.
    struct Case
    {
        const char* text;
        bool expected;
    } mails[] = {
        {"a@b.fr", true}, {"@b.fr", false}, {"a@b", false}, {"a@b.", false}, {"a.b@c", false}, {"a.b@c.d", true},
    };
    for (const auto& c : mails)
        EXPECT_EQ(advString::IsEmailAddress(c.text), c.expected) << c.text;
}

TEST(advStringEditing, InPlaceOperations)
{
    wxString s = "1,5,6";
    EXPECT_EQ(advString::CommaToPoint(s), "1.5,6");
    s = "a\\b\\c";
    EXPECT_EQ(advString::BackslashToSlash(s), 2);
    EXPECT_EQ(s, "a/b/c");

    // Mode 1 strips the left end, 2 the right and 3 both. Mode 7 changes nothing, so the mode is
    // not a mask whose extra bits are ignored.
    struct TrimCase
    {
        int mode;
        const char* expected;
    } trims[] = {{0, " \tx \n"}, {1, "x \n"}, {2, " \tx"}, {3, "x"}, {7, " \tx \n"}};
    for (const auto& c : trims)
    {
        wxString t = " \tx \n";
        EXPECT_EQ(advString::Trim(t, c.mode), c.expected) << c.mode;
    }

    EXPECT_EQ(advString::Reverse("abc"), "cba");
    EXPECT_EQ(advString::Reverse(""), "");
    s = "xyz";
    EXPECT_EQ(advString::ReverseInPlace(s), "zyx");

    // Short texts are filled with '0' on the chosen side; long ones are cut only if truncate is
    // set, so "123456" can come back longer than the length asked for.
    struct FixCase
    {
        const char* text;
        size_t length;
        bool truncate;
        bool padRight;
        const char* expected;
    } fixes[] = {
        {"12", 5, false, false, "00012"}, {"12", 5, false, true, "12000"}, {"123456", 3, true, true, "123"},
        {"123456", 3, false, true, "123456"}, {"", 2, false, true, "00"},
    };
    for (const auto& c : fixes)
    {
        wxString t = c.text;
        EXPECT_EQ(advString::FixLength(t, c.length, c.truncate, '0', c.padRight), c.expected) << c.text;
    }

    EXPECT_EQ(advString::FindLast("abcabc", "bc"), 4);
    EXPECT_EQ(advString::FindLast("abc", ""), -1);
    EXPECT_EQ(advString::FindLast("ab", "abc"), -1);
    EXPECT_EQ(advString::FindLast("abc", "x"), -1);
    EXPECT_EQ(advString::FindFirstOf("hello world", "ow"), 4);
    EXPECT_EQ(advString::FindFirstOf("hello", "xyz"), -1);
}

TEST(advStringArrays, SplitRules)
{
    // Empty items between separators are kept, but a separator at the end adds no item, and a last
    // item that trims to nothing is dropped: "a, " gives just "a". With a space as separator, a
    // run of spaces counts as one. The mode trims items as in Trim, 1 for the left and 3 for both
    // ends.
    struct Case
    {
        const wchar_t* text;
        wxChar separator;
        int mode;
        std::vector<wxString> expected;
    } cases[] = {
        {L"a,,b,", ',', 3, {"a", "", "b"}},
        {L" a , b ", ',', 3, {"a", "b"}},
        {L" a , b ", ',', 0, {" a ", " b "}},
        {L" a , b ", ',', 1, {"a ", "b "}},
        {L"a  b   c ", ' ', 0, {"a", "b", "c"}},
        {L"a,\t,b", ',', 3, {"a", "", "b"}},
        {L"", ',', 3, {}},
        {L",", ',', 3, {""}},
        {L"a, ", ',', 3, {"a"}},
    };
    for (const auto& c : cases)
    {
        // The stale item must be gone afterwards: Split replaces the content of its output array.
        wxArrayString out = Texts({L"stale"});
        advString::Split(out, c.text, c.separator, c.mode);
        EXPECT_EQ(ToVector(out), c.expected) << c.text;
    }
}

TEST(advStringArrays, SplitTwoTokenizeAndInts)
{
    wxArrayString out;
    advString::SplitTwo(out, "1;2,,3", ';', ',', 3);
    EXPECT_EQ(ToVector(out), (std::vector<wxString>{"1", "2", "", "3"}));
    // Unlike Split, SplitTwo does not merge a run of spaces, so two of them enclose an empty item.
    advString::SplitTwo(out, "a  b", ' ', ';', 0);
    EXPECT_EQ(ToVector(out), (std::vector<wxString>{"a", "", "b"}));

    // Adjacent delimiters give no token, but the lone space between two of them is one and is
    // trimmed to an empty text afterwards.
    advString::Tokenize(out, "a;;b; ;c", ";", 3);
    EXPECT_EQ(ToVector(out), (std::vector<wxString>{"a", "b", "", "c"}));
    advString::Tokenize(out, " x|y ,z", "|,", 0);
    EXPECT_EQ(ToVector(out), (std::vector<wxString>{" x", "y ", "z"}));

    wxArrayInt ints;
    advString::SplitInts(ints, "1,,3", ',', 3);
    EXPECT_EQ(ToVector(ints), (std::vector<int>{1, 0, 3}));
    // The leading number of an item counts, so " 12x" gives 12, and an item without one gives 0 as
    // above.
    advString::SplitInts(ints, " 12x; -4 ;", ';', 0);
    EXPECT_EQ(ToVector(ints), (std::vector<int>{12, -4}));

    AssertCounter asserts;
    ints.Clear();
    // ParseIntList skips "x" with an assertion, where SplitInts would store a 0 for an item it
    // cannot read.
    advString::ParseIntList(ints, " 4, 5 ,x,6");
    EXPECT_EQ(ToVector(ints), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(asserts.Count(), 1);

    EXPECT_EQ(ToVector(advArrayInt("7,8")), (std::vector<int>{7, 8}));
    EXPECT_EQ(ToVector(advArrayInt("7;;9", ';', 3)), (std::vector<int>{7, 0, 9}));
}

TEST(advStringArrays, JoinAndLookups)
{
    const wxArrayString t = Texts({L"a", L"b", L"c"});
    EXPECT_EQ(advString::Join(t, ", "), "a, b, c");
    EXPECT_EQ(advString::Join(wxArrayString(), ","), "");
    EXPECT_EQ(advString::JoinRange(t, '/', 0, -1), "a/b/c");
    EXPECT_EQ(advString::JoinRange(t, '/', 1, 1), "b");
    // A negative end counts back from the last item: -1 is "c" and -2 is "b".
    EXPECT_EQ(advString::JoinRange(t, '/', 0, -2), "a/b");
    // An empty first item leaves no separator before "x".
    EXPECT_EQ(advString::JoinRange(Texts({L"", L"x", L"y"}), '/', 0, 2), "x/y");
    // JoinInts, unlike Join, writes a separator after the last item too.
    EXPECT_EQ(advString::JoinInts(Ints({1, 2}), ","), "1,2,");
    EXPECT_EQ(advString::LastOf(t), "c");
    EXPECT_EQ(advString::LastOf(wxArrayString()), "");
    EXPECT_EQ(advString::IndexOf(t, "B", true), -1);
    EXPECT_EQ(advString::IndexOf(t, "B", false), 1);

    wxArrayInt v = Ints({3});
    advString::AddUnique(v, 3);
    advString::AddUnique(v, 1);
    EXPECT_EQ(ToVector(v), (std::vector<int>{3, 1}));
    advString::SortInts(v, true);
    EXPECT_EQ(ToVector(v), (std::vector<int>{1, 3}));
    advString::SortInts(v, false);
    EXPECT_EQ(ToVector(v), (std::vector<int>{3, 1}));

    advSortedArrayInt sorted;
    sorted.Add(5);
    sorted.Add(-2);
    // Comparing by subtraction would overflow between INT_MIN and INT_MAX and misplace them.
    sorted.Add(INT_MIN);
    sorted.Add(INT_MAX);
    EXPECT_EQ(sorted[0], INT_MIN);
    EXPECT_EQ(sorted[1], -2);
    EXPECT_EQ(sorted[3], INT_MAX);
}

TEST(advStringArrays, AscendingArrayOperations)
{
    const wxArrayInt tens = Ints({10, 20});
    // The result is an index, and a tie goes to the lower one: 15 is 5 away from both values and
    // gives 0, while 16 gives 1.
    struct Near
    {
        int value;
        int expected;
    } nears[] = {{15, 0}, {16, 1}, {25, 1}, {5, 0}, {10, 0}, {20, 1}};
    for (const auto& c : nears)
        EXPECT_EQ(advString::FindNearest(tens, c.value), c.expected) << c.value;
    EXPECT_EQ(advString::FindNearest(wxArrayInt(), 3), -1);

    AssertCounter asserts;
    int lower = -1, upper = -1;
    EXPECT_TRUE(advString::FindInterval(Ints({10, 20, 30}), 25, lower, upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 2);
    // Past the last value both bounds are set to the last index. For the empty array below upper
    // is 0, which is no valid index, so callers must check the result first.
    EXPECT_FALSE(advString::FindInterval(Ints({10, 20}), 25, lower, upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 1);
    EXPECT_FALSE(advString::FindInterval(wxArrayInt(), 25, lower, upper));
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(asserts.Count(), 2);

    wxArrayInt v = Ints({1, 2, 3, 4});
    // The bound itself is removed too: 1 and 2 go. The result is the number removed.
    EXPECT_EQ(advString::RemoveBelow(v, 2), 2);
    EXPECT_EQ(ToVector(v), (std::vector<int>{3, 4}));
    EXPECT_EQ(advString::RemoveBelow(v, 9), 0);
    EXPECT_EQ(ToVector(v), (std::vector<int>{3, 4}));

    v = Ints({10, 11, 12, 20});
    // 12 goes although it is 2 away from 10, because its distance to 11 counts, even though 11 is
    // removed as well.
    EXPECT_EQ(advString::RemoveCloseValues(v, 1), 2);
    EXPECT_EQ(ToVector(v), (std::vector<int>{10, 20}));
}

TEST(advStringNames, SimplifyAndPlainLetters)
{
    // Spaces and punctuation vanish and listed accents become plain capitals, but ñ becomes Ñ, so
    // the result is not necessarily ASCII.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Jean-No\u00EBl d'\u00C9t\u00E9", L"JEANNOELDETE"},
        {L"Fran\u00E7ois_Ma\u00EEtre", L"FRANCOISMAITRE"},
        {L"a.b:c,d&e=f\"g\u00B0h", L"ABCDEFGH"},
        {L"\u00F4\u00FC\u00E0 \u00C7\u00EF\u00F9", L"OUACIU"},
        {L"Nu\u00F1ez", L"NU\u00D1EZ"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(advString::GetSimplified(c.text), c.expected) << wxString(c.text).utf8_str();
        wxString inPlace = c.text;
        advString::Simplify(inPlace);
        EXPECT_EQ(inPlace, c.expected);
    }

    wxString s = L"\u00C9t\u00E9 \u00C3 \u00E7a \u00C0 \u4E2D";
    EXPECT_EQ(advString::ToPlainLetters(s), 5);
    EXPECT_EQ(s, L"Ete E ca \u00C0 ?");
}

TEST(advStringEscapes, ControlCharsRoundTrip)
{
    const wxString tab = wxString(US) + "09";
    EXPECT_EQ(advString::EncodeControlChars("a\tb"), "a" + tab + "b");
    EXPECT_EQ(advString::EncodeControlCharsBracketed("a\tb"), "a[" + tab + "]b");
    // The length 3 is passed because a C string would end at the NUL.
    EXPECT_EQ(advString::EncodeControlChars(wxString("x\0y", 3)), "x" + wxString(US) + "00y");

    const wxString samples[] = {
        "plain",
        "line1\r\nline2",
        wxString("nul\0inside", 10),
        L"accent \u00E9\u20AC\x1f",
        "",
    };
    for (const wxString& t : samples)
        EXPECT_EQ(advString::DecodeControlChars(advString::EncodeControlChars(t)), t) << t.utf8_str();

    // The two digits are decimal, and 31 is the escape character's own code. It has to be escaped
    // as well, or one in the text would be read as the start of a code.
    EXPECT_EQ(advString::DecodeControlChars(wxString(US) + "31"), wxString(US));
    AssertCounter asserts;
    const wxString truncated = "ab" + wxString(US) + "1";
    EXPECT_EQ(advString::DecodeControlChars(truncated), truncated);
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(advStringEscapes, WebTokens)
{
    // The outcome for é depends on the whole text: it stays in "été" but becomes "_" once the text
    // also holds a euro sign.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"a=b|c", L"a|EQ|b|OR|c"},
        {L"\"#%&'+-=?|", L"|DQ||DI||PC||AND||SQ||PL||MI||EQ||QU||OR|"},
        {L"\u00E9t\u00E9", L"\u00E9t\u00E9"},
        {L"5\u20AC \u00E9", L"5_ _"},
        {L"\u4E2D?", L"_|QU|"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(advString::EscapeTokens(c.text), c.expected) << wxString(c.text).utf8_str();
}

TEST(advStringValue, KeepsItsTypeInsideAny)
{
    // wxAny matches the exact stored type, so a reader must ask for advString; GetAs into a
    // wxString fails although the text could be copied.
    wxAny any = advString("abc");
    EXPECT_TRUE(any.CheckType<advString>());
    EXPECT_FALSE(any.CheckType<wxString>());
    EXPECT_EQ(any.As<advString>(), "abc");
    wxAny copy = any;
    EXPECT_EQ(copy.As<advString>(), "abc");
    wxString converted;
    EXPECT_FALSE(any.GetAs(&converted));
}

TEST(advStringKeyValues, PairsInOrderTrimmedAndMalformedItemsSkipped)
{
    AssertCounter asserts;
    // Keys may repeat: both "ssl" pairs are kept in order, at 0 and 2, so a caller decides which
    // one counts. "a=b=c" is skipped for its second equals sign.
    const auto pairs = advString::SplitKeyValues(" ssl = 1 ;compress=0;broken;a=b=c; ssl=0 ;");
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].first, "ssl");
    EXPECT_EQ(pairs[0].second, "1");
    EXPECT_EQ(pairs[1].first, "compress");
    EXPECT_EQ(pairs[2].second, "0");
    EXPECT_EQ(asserts.Count(), 2); // "broken" and "a=b=c"
    EXPECT_TRUE(advString::SplitKeyValues("").empty());
}
