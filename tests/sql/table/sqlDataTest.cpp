/*
 * Exercises the sqlData value classes for text, integers, reals, times and rankings through the
 * interface they share. Many tests walk a table of cases: a value is made, filled by a constructor
 * or from a text, then read back as canonical text, SQL literal, display text or number. Factories
 * and base-class pointers let one loop cover several classes. RecordingPrompt and AssertCounter
 * are created before the calls they watch, since reports are checked as well as results. The
 * locale test changes process-wide state, which FrenchLocale puts back.
 */
#include <clocale>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "sqlChrono.h"
#include "sqlData.h"
#include "testSupport.h"

namespace
{
// Switches LC_ALL to a French locale for the scope (decimal comma).
class FrenchLocale
{
public:
    FrenchLocale()
    {
        // The pointer setlocale returns may be overwritten by the next call, so the name is copied
        // into a string before the loop changes the locale.
        m_previous = std::setlocale(LC_ALL, nullptr);
        // Systems spell the same locale differently, so the first name accepted wins. A refused
        // name leaves the locale as it was, and if all three are refused m_ok stays false and the
        // caller has to test Ok().
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"})
            if (std::setlocale(LC_ALL, name))
            {
                m_ok = true;
                break;
            }
    }
    ~FrenchLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool Ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

using Factory = std::function<sqlData*()>;
} // namespace

TEST(sqlData, CanonicalTextRoundTripsForEveryClass)
{
    // Each text must come back from UnLoad exactly as given, so the rows use texts that are
    // already canonical: six decimals for a double, for example. "0042" shows that a numeric text
    // keeps its leading zeros, and the varchar row that a maximum of 3 does not cut the stored
    // text.
    struct Case
    {
        const char* name;
        Factory make;
        const wchar_t* text;
        sqlType type;
    } cases[] = {
        {"char", [] { return new sqlChar(); }, L"Zoé € d'Été", sqlTypeText},
        {"varchar", [] { return new sqlChar(sqlTypeVarchar, 3, ""); }, L"longer than three", sqlTypeVarchar},
        {"charnumber", [] { return new sqlCharNumber(); }, L"0042", sqlTypeText},
        {"short", [] { return new sqlShort(); }, L"-12", sqlTypeShort},
        {"long", [] { return new sqlLong(); }, L"2147483647", sqlTypeLong},
        {"long min", [] { return new sqlLong(); }, L"-2147483648", sqlTypeLong},
        {"double", [] { return new sqlDouble(); }, L"12.500000", sqlTypeDouble},
        {"chrono", [] { return new sqlChrono(); }, L"83450", sqlTypeChrono},
        {"chrono status", [] { return new sqlChrono(); }, L"-3", sqlTypeChrono},
        {"chronoinv", [] { return new sqlChronoInv(); }, L"1000", sqlTypeChronoInv},
        {"ranking", [] { return new sqlRanking(); }, L"7", sqlTypeRanking},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<sqlData> v(c.make());
        EXPECT_EQ(v->GetType(), c.type);
        EXPECT_TRUE(v->Load(c.text));
        EXPECT_FALSE(v->IsNull());
        EXPECT_EQ(v->UnLoad(), wxString(c.text));
        // Clone hands over a new object that the caller owns. It is compared before the source is
        // emptied below, and must keep the class's type code as well as the text.
        std::unique_ptr<sqlData> copy(v->Clone());
        EXPECT_EQ(copy->UnLoad(), wxString(c.text));
        EXPECT_EQ(copy->GetType(), c.type);
        // The empty text makes every class null, and a null value unloads empty.
        EXPECT_TRUE(v->Load(""));
        EXPECT_TRUE(v->IsNull());
        EXPECT_EQ(v->UnLoad(), "");
    }
}

TEST(sqlData, NumberTextsDoNotDependOnLocale)
{
    FrenchLocale fr;
    // A machine without the locale skips the test, but with CI set to "true" the same situation is
    // a failure, so a broken setup there cannot pass unnoticed. Both macros leave the test at
    // once.
    if (!fr.Ok())
    {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "fr_FR.UTF-8 is not installed (scripts/install-deps generates it)";
        GTEST_SKIP() << "no French locale on this machine";
    }
    ASSERT_EQ(wxString::Format("%.1f", 1.5), "1,5"); // the locale is really in force
    // Canonical text and SQL literal keep the point and six decimals; the display text has two
    // decimals by default and keeps the point too.
    sqlDouble d(12.5);
    EXPECT_EQ(d.UnLoad(), "12.500000");
    EXPECT_EQ(d.GetSQL(), "12.500000");
    EXPECT_EQ(d.Format(), "12.50");
    sqlDouble back;
    back.Load("12.500000");
    EXPECT_DOUBLE_EQ(back.GetDouble(), 12.5);
    // Reading accepts the comma as well as the point, so "3,5" is 3.5.
    back.Load("3,5");
    EXPECT_DOUBLE_EQ(back.GetDouble(), 3.5);
    EXPECT_EQ(sqlLong(1234567).UnLoad(), "1234567");
}

TEST(sqlData, SqlLiterals)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<sqlData> value;
        const wchar_t* literal;
    };
    // Expected literals for null and non-null values. Text is cut to its maximum first and its
    // quotes are doubled afterwards: with a maximum of 5, O'Brien becomes O'Bri and then 'O''Bri'.
    // Doubling first could cut a pair in half. A backslash is an ordinary character and is not
    // doubled. A null time is written -1, where the other null values here are written null.
    Case cases[] = {
        {"null long", std::make_unique<sqlLong>(), L"null"},
        {"long", std::make_unique<sqlLong>(-42), L"-42"},
        {"null short", std::make_unique<sqlShort>(), L"null"},
        {"null double", std::make_unique<sqlDouble>(), L"null"},
        {"double", std::make_unique<sqlDouble>(2.0), L"2.000000"},
        {"null chrono", std::make_unique<sqlChrono>(), L"-1"},
        {"chrono", std::make_unique<sqlChrono>(61000), L"61000"},
        {"null ranking", std::make_unique<sqlRanking>(), L"null"},
        {"null text", std::make_unique<sqlChar>(), L"null"},
        {"quote doubled", std::make_unique<sqlChar>(sqlTypeText, "O'Brien"), L"'O''Brien'"},
        {"cut then doubled", std::make_unique<sqlChar>(sqlTypeVarchar, 5, "O'Brien"), L"'O''Bri'"},
        {"cut at the quote", std::make_unique<sqlChar>(sqlTypeVarchar, 2, "O'Brien"), L"'O'''"},
        {"backslash kept", std::make_unique<sqlChar>(sqlTypeText, "abc\\"), L"'abc\\'"},
        {"backslash quote kept", std::make_unique<sqlChar>(sqlTypeText, "O'Brien\\'"), L"'O''Brien\\'''"},
        {"unicode", std::make_unique<sqlChar>(sqlTypeText, L"Łukasz €"), L"'Łukasz €'"},
    };
    // A new ranking is not null; make it null to check its literal.
    cases[7].value->SetNull(true);
    for (const auto& c : cases)
        EXPECT_EQ(c.value->GetSQL(), wxString(c.literal)) << c.name;
}

// Tries each maximum from 1 to 12 on a ten-character text with single, double and triple quotes,
// so the cut falls before, inside and after each run, and finally beyond the end.
TEST(sqlData, CutLiteralNeverLeavesALoneQuote)
{
    const wxString text = "a'b''c'''d";
    for (int max = 1; max <= 12; ++max)
    {
        const wxString lit = sqlChar(sqlTypeVarchar, max, text).GetSQL();
        // Checked with ASSERT because the length minus 2 below is unsigned and would wrap on a
        // shorter literal.
        ASSERT_GE(lit.length(), 2u);
        const wxString inner = lit.Mid(1, lit.length() - 2);
        // Each quote that survives the cut must appear twice. With a maximum of 2 the text is a',
        // so the inner literal is a'' and holds two quotes for one.
        EXPECT_EQ(inner.Freq('\''), 2 * text.Left(max < 2 ? 1 : max).Freq('\'')) << max;
        // Removing the doubled pairs must leave no quote at all; one left over would end the
        // literal too early.
        wxString unquoted = inner;
        unquoted.Replace("''", "");
        EXPECT_EQ(unquoted.Freq('\''), 0) << lit;
    }
}

// Two nulls are equal and a null sorts before a value, so sorting with Compare puts nulls first.
// The base class settles only the cases with a null and answers kBothValues when both sides hold
// one, which leaves the real comparison to the derived class.
TEST(sqlData, NullCompareRule)
{
    sqlLong nul, one(1), two(2);
    EXPECT_EQ(nul.Compare(sqlLong()), 0);
    EXPECT_EQ(one.Compare(nul), 1);
    EXPECT_EQ(nul.Compare(one), -1);
    EXPECT_LT(one.Compare(two), 0);
    EXPECT_GT(two.Compare(one), 0);
    EXPECT_EQ(sqlLong(INT32_MIN).Compare(sqlLong(INT32_MAX)), -1); // no overflow of the difference
    EXPECT_EQ(sqlDouble(1.5).Compare(sqlDouble(1.5)), 0);
    EXPECT_EQ(sqlChar().Compare(sqlChar(sqlTypeText, "a")), -1);
    // Values of the generic base compare as "both hold values".
    struct Plain : sqlLong
    {
        int Compare(const sqlData& o) const override { return sqlData::Compare(o); }
    } p1, p2;
    p1.SetLong(1);
    p2.SetLong(1);
    EXPECT_EQ(p1.Compare(p2), sqlData::kBothValues);
}

// Plain text compares character by character, so "9" comes after "10". sqlCharNumber compares by
// value when both sides are integers, which puts 9 before 10 and makes "012" equal to "12", and
// falls back to text order when neither is.
TEST(sqlData, TextCompares)
{
    EXPECT_GT(sqlChar(sqlTypeText, "9").Compare(sqlChar(sqlTypeText, "10")), 0);
    EXPECT_LT(sqlCharNumber("9").Compare(sqlCharNumber("10")), 0);
    EXPECT_EQ(sqlCharNumber("12").Compare(sqlCharNumber("A1")), 1);
    EXPECT_LT(sqlCharNumber("A1").Compare(sqlCharNumber("12")), 0); // a number sorts after a text, both ways
    EXPECT_EQ(sqlCharNumber("012").Compare(sqlCharNumber("12")), 0);
    EXPECT_GT(sqlCharNumber("B").Compare(sqlCharNumber("A1")), 0);
}

TEST(sqlData, CharNumberReadsAsTheIntegerItHolds)
{
    // A ranking table's bib column is such a text: read as a number, it
    // answers the integer, or the default when it holds none.
    const struct
    {
        const char* text;
        int32_t value;
    } cases[] = {{"12", 12}, {"012", 12}, {"-3", -3}, {"A1", -7}, {"", -7}, {"1 2", -7},
                 {"2147483647", 2147483647}, {"2147483648", -7}};
    for (const auto& c : cases)
        EXPECT_EQ(sqlCharNumber(c.text).GetLong(-7), c.value) << c.text;
    sqlCharNumber null;
    null.SetNull(true);
    EXPECT_EQ(null.GetLong(-7), -7);
}

TEST(sqlData, CharNumberOrderIsAStrictWeakOrder)
{
    // A bib column mixing digits and letters: every pair answers opposite
    // signs both ways and every triple is transitive, so sorts agree.
    const char* texts[] = {"12", "A1", "9", "10", "010", "-3", "abc", " 7", "+5", "1e3", "Z", "#1", "1 2", "",
                           "9223372036854775807", "-9223372036854775808"};
    std::vector<std::unique_ptr<sqlCharNumber>> values;
    for (const char* t : texts)
        values.push_back(std::make_unique<sqlCharNumber>(t));
    // Compare promises only a sign, not a size, so results are reduced to -1, 0 or 1 before they
    // are set against each other.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const auto& a : values)
        for (const auto& b : values)
        {
            const int ab = sign(a->Compare(*b));
            // The pairs include each value with itself, where opposite signs are possible only if
            // the result is 0.
            EXPECT_EQ(ab, -sign(b->Compare(*a))) << a->UnLoad() << " / " << b->UnLoad();
            for (const auto& c : values)
            {
                const int bc = sign(b->Compare(*c)), ac = sign(a->Compare(*c));
                if (ab <= 0 && bc <= 0)
                {
                    EXPECT_LE(ac, 0) << a->UnLoad() << " / " << b->UnLoad() << " / " << c->UnLoad();
                }
                // Equality must be transitive too. "10" and "010" are different texts that compare
                // equal, so whatever equals one has to equal the other.
                if (ab == 0 && bc == 0)
                {
                    EXPECT_EQ(ac, 0) << a->UnLoad() << " / " << b->UnLoad() << " / " << c->UnLoad();
                }
            }
        }
}

TEST(sqlData, ArithmeticOperationsAndNullPropagation)
{
    // 'M' takes the larger operand and 'm' the smaller; an unknown operator gives null. Integer
    // division drops the fraction toward zero, so -7 / 2 is -3. Division by zero gives null, and
    // so does INT32_MIN / -1, whose quotient 2147483648 does not fit 32 bits.
    struct Case
    {
        char op;
        int32_t a, b;
        bool null;
        int32_t result;
    } cases[] = {
        {'*', 6, 7, false, 42},
        {'+', 6, 7, false, 13},
        {'-', 6, 7, false, -1},
        {'/', 7, 2, false, 3},
        {'/', -7, 2, false, -3},
        {'M', 6, 7, false, 7},
        {'m', 6, 7, false, 6},
        {'x', 6, 7, true, 0},
        {'/', 6, 0, true, 0},
        {'/', INT32_MIN, -1, true, 0},
        {'+', INT32_MAX, 1, false, INT32_MIN}, // 32-bit wrap, no undefined behaviour
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        sqlLong r;
        r.Calc(c.op, sqlLong(c.a), sqlLong(c.b));
        EXPECT_EQ(r.IsNull(), c.null);
        if (!c.null)
        {
            EXPECT_EQ(r.GetLong(), c.result);
        }
        sqlDouble d;
        d.Calc(c.op, sqlDouble(c.a), sqlDouble(c.b));
        // The expected column holds integer results. Doubles divide to 3.5 where integers give 3,
        // and their sum does not wrap, so those two operators are left out of the comparison.
        if (c.op != '/' && c.op != '+' && !c.null)
        {
            EXPECT_DOUBLE_EQ(d.GetDouble(), c.result);
        }
    }

    // A null operand makes the result null even for 'M', which does not fall back to the other
    // value. The target holds 5 before each call, so the null must come from Calc.
    sqlLong target(5);
    target.Calc('M', sqlLong(3), sqlLong());
    EXPECT_TRUE(target.IsNull());
    target.SetLong(5);
    target.Calc('+', sqlLong(), sqlLong(3));
    EXPECT_TRUE(target.IsNull());

    // The target may be one of the operands.
    sqlLong acc(10);
    acc.Calc('+', acc, sqlLong(5));
    EXPECT_EQ(acc.GetLong(), 15);

    sqlLong seven(7), r;
    // The double operand is cut to an integer before the operation: 1.9 becomes 1 and 7 * 1 is 7.
    // Multiplying first would give 13.
    r.CalcDouble('*', seven, 1.9);
    EXPECT_EQ(r.GetLong(), 7);
    r.CalcLong('-', seven, 10);
    EXPECT_EQ(r.GetLong(), -3);

    sqlShort s;
    s.CalcLong('+', sqlShort(32767), 1);
    EXPECT_EQ(s.GetShort(), -32768); // 16-bit results wrap
    s.CalcLong('/', sqlShort(1), 0);
    EXPECT_TRUE(s.IsNull());

    sqlDouble dd;
    // With a double on the left the integer operand is widened, so 1 / 4 keeps its fraction.
    // Dividing by 0.0 gives null, not infinity.
    dd.CalcLong('/', sqlDouble(1.0), 4);
    EXPECT_DOUBLE_EQ(dd.GetDouble(), 0.25);
    dd.CalcDouble('/', sqlDouble(1.0), 0.0);
    EXPECT_TRUE(dd.IsNull());

    // Texts know only the larger and smaller operations, by text order; '+' is no concatenation
    // and gives null.
    sqlChar t;
    t.Calc('M', sqlChar(sqlTypeText, "abc"), sqlChar(sqlTypeText, "abd"));
    EXPECT_EQ(t.UnLoad(), "abd");
    t.Calc('m', sqlChar(sqlTypeText, "abc"), sqlChar(sqlTypeText, "abd"));
    EXPECT_EQ(t.UnLoad(), "abc");
    t.Calc('+', sqlChar(sqlTypeText, "abc"), sqlChar(sqlTypeText, "abd"));
    EXPECT_TRUE(t.IsNull());
}

TEST(sqlData, ParsingTexts)
{
    // Integers read the leading digits and ignore the rest, so "12abc" is 12 and "abc" is 0, not
    // null. A double needs the whole text to be a finite number and is null otherwise. Only the
    // empty text makes an integer null.
    struct Case
    {
        const char* text;
        bool longNull;
        int32_t longValue;
        int16_t shortValue;
        bool doubleNull;
        double doubleValue;
    } cases[] = {
        {"12abc", false, 12, 12, true, 0},
        {"abc", false, 0, 0, true, 0},
        {"  -7", false, -7, -7, false, -7},
        {"3,5", false, 3, 3, false, 3.5},
        {"70000", false, 70000, 4464, false, 70000},
        // 32-bit limits: the boundary reads as itself, one beyond saturates.
        {"2147483647", false, INT32_MAX, -1, false, 2147483647.0},
        {"-2147483648", false, INT32_MIN, 0, false, -2147483648.0},
        {"2147483648", false, INT32_MAX, 0, false, 2147483648.0},
        {"-2147483649", false, INT32_MIN, -1, false, -2147483649.0},
        {"99999999999", false, INT32_MAX, static_cast<int16_t>(99999999999LL & 0xFFFF), false, 99999999999.0},
        {"-99999999999", false, INT32_MIN, static_cast<int16_t>(-99999999999LL & 0xFFFF), false, -99999999999.0},
        {"inf", false, 0, 0, true, 0},
        {"nan", false, 0, 0, true, 0},
        {"1e3", false, 1, 1, false, 1000},
        {"", true, 0, 0, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        sqlLong l;
        EXPECT_TRUE(l.SetString(c.text));
        EXPECT_EQ(l.IsNull(), c.longNull);
        if (!c.longNull)
        {
            EXPECT_EQ(l.GetLong(), c.longValue);
        }
        sqlShort s;
        // The short shares the null column of the long; its number is compared only where a value
        // is expected.
        s.Load(c.text);
        if (!c.longNull)
        {
            EXPECT_EQ(s.GetShort(), c.shortValue);
        }
        sqlDouble d;
        EXPECT_TRUE(d.SetString(c.text));
        EXPECT_EQ(d.IsNull(), c.doubleNull);
        if (!c.doubleNull)
        {
            EXPECT_DOUBLE_EQ(d.GetDouble(), c.doubleValue);
        }
    }
}

TEST(sqlData, LeadingIntegersSaturateAtTheLimits)
{
    // One text is read by four routes, each stopping at the limits of its own width: 2147483648 is
    // exact in 64 bits but becomes INT32_MAX in a time. ReadInteger answers whether the whole text
    // is an integer, and still says true when the value was clamped. LeadingInteger takes a
    // leading space and sign and stops at the first other character, so " +12x" gives 12.
    struct Case
    {
        const char* text;
        int64_t value;   // LeadingInteger
        bool whole;      // ReadInteger
        int32_t chrono;  // sqlChrono::Load
        int asInt;       // GetInt of the text
    } cases[] = {
        {"9223372036854775807", INT64_MAX, true, INT32_MAX, INT_MAX},
        {"9223372036854775808", INT64_MAX, true, INT32_MAX, INT_MAX},
        {"99999999999999999999", INT64_MAX, true, INT32_MAX, INT_MAX},
        {"-9223372036854775808", INT64_MIN, true, INT32_MIN, INT_MIN},
        {"-9223372036854775809", INT64_MIN, true, INT32_MIN, INT_MIN},
        {"2147483647", INT32_MAX, true, INT32_MAX, INT_MAX},
        {"2147483648", 2147483648LL, true, INT32_MAX, INT_MAX},
        {"-2147483648", INT32_MIN, true, INT32_MIN, INT_MIN},
        {"-2147483649", -2147483649LL, true, INT32_MIN, INT_MIN},
        {" +12x", 12, false, 12, 12},
        {"-", 0, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sqlLong::LeadingInteger(c.text), c.value);
        int64_t whole = 0;
        EXPECT_EQ(sqlLong::ReadInteger(c.text, whole), c.whole);
        if (c.whole)
        {
            EXPECT_EQ(whole, c.value);
        }
        sqlChrono t;
        t.Load(c.text);
        EXPECT_EQ(t.GetLong(), c.chrono);
        EXPECT_EQ(sqlChar(sqlTypeText, c.text).GetInt(), c.asInt);
    }
}

// An accessor that a class does not provide ends in the base version, which reports an error and
// hands back the caller's default, or false for a setter. The entries are checked in call order,
// and their count is asserted first so that the indexes are valid.
TEST(sqlData, MissingAccessorAsksTheBoxServiceAndReturnsDefault)
{
    RecordingPrompt prompt;
    sqlDouble d(1.5);
    EXPECT_EQ(d.GetLong(77), 77);
    sqlLong l(3);
    EXPECT_DOUBLE_EQ(l.GetDouble(2.5), 2.5);
    EXPECT_FALSE(sqlChar().SetLong(1));
    ASSERT_EQ(prompt.entries.size(), 3u);
    EXPECT_EQ(prompt.entries[0].text, "sqlData::GetLong Fonction virtuelle pure !");
    EXPECT_EQ(prompt.entries[0].caption, "ERROR");
    EXPECT_TRUE(prompt.entries[0].style & wxICON_ERROR);
    EXPECT_EQ(prompt.entries[1].text, "sqlData::GetDouble Fonction virtuelle pure !");
    EXPECT_EQ(prompt.entries[2].text, "sqlData::Set Long Fonction virtuelle pure !");
}

TEST(sqlData, FormatPatternsFromOutsideNeverCrash)
{
    RecordingPrompt prompt;
    // A pattern is used only when its single conversion suits the value's class; otherwise the
    // default display text is returned. Passing "%s" straight to printf with an integer would read
    // the number as a pointer, and "%d %d" would ask for an argument that is not there. Text
    // around a valid conversion is kept, as in "%.1f km".
    struct Case
    {
        std::unique_ptr<sqlData> value;
        const char* pattern;
        const wchar_t* text;
    };
    Case cases[] = {
        {std::make_unique<sqlLong>(42), "%s", L"42"},
        {std::make_unique<sqlLong>(42), "%d %d", L"42"},
        {std::make_unique<sqlLong>(42), "no conversion", L"42"},
        {std::make_unique<sqlLong>(42), "%05ld", L"00042"},
        {std::make_unique<sqlLong>(-5), "%-ld", L"-5"},
        {std::make_unique<sqlShort>(int16_t(7)), "%3d", L"  7"},
        // Unsigned forms show the value's own width: 32 bits for a long, an
        // int for a short.
        {std::make_unique<sqlLong>(-1), "%x", L"ffffffff"},
        {std::make_unique<sqlLong>(-1), "%u", L"4294967295"},
        {std::make_unique<sqlLong>(INT32_MIN), "%#X", L"0X80000000"},
        {std::make_unique<sqlLong>(-8), "%o", L"37777777770"},
        {std::make_unique<sqlLong>(INT32_MIN), "%d", L"-2147483648"},
        {std::make_unique<sqlLong>(255), "%04x", L"00ff"},
        {std::make_unique<sqlShort>(int16_t(-1)), "%x", L"ffffffff"},
        {std::make_unique<sqlShort>(int16_t(-2)), "%i", L"-2"},
        {std::make_unique<sqlRanking>(3), "%02x", L"03"},
        {std::make_unique<sqlDouble>(2.0), "", L"2.00"},
        {std::make_unique<sqlDouble>(2.0), "%s", L"2.00"},
        {std::make_unique<sqlDouble>(2.0), "%.1f km", L"2.0 km"},
        {std::make_unique<sqlChar>(sqlTypeText, "abc"), "%d", L"abc"},
        {std::make_unique<sqlChar>(sqlTypeText, "abc"), "<%s>", L"<abc>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value->Format(c.pattern, "-"), wxString(c.text)) << c.pattern;
    // A null value ignores the pattern and gives the second argument. Unsuitable patterns are
    // handled quietly, so no message may have been recorded.
    EXPECT_EQ(sqlLong().Format("%d", "vide"), "vide");
    EXPECT_TRUE(prompt.entries.empty());
}

TEST(sqlData, GetIntAndSetIntByType)
{
    // A double loses its fraction, a text gives its leading integer or 0, and the default is
    // returned for a null value.
    EXPECT_EQ(sqlShort(int16_t(-3)).GetInt(), -3);
    EXPECT_EQ(sqlLong(123456).GetInt(), 123456);
    EXPECT_EQ(sqlLong().GetInt(9), 9);
    EXPECT_EQ(sqlDouble(7.9).GetInt(), 7);
    EXPECT_EQ(sqlChar(sqlTypeText, "42 km").GetInt(), 42);
    EXPECT_EQ(sqlChar(sqlTypeText, "km").GetInt(), 0);

    sqlChar c;
    c.SetInt(15);
    EXPECT_EQ(c.UnLoad(), "15");
    sqlShort s;
    s.SetInt(70000);
    EXPECT_EQ(s.GetShort(), 4464);
}

TEST(sqlData, TextValueShapes)
{
    // A maximum of 0 is raised to 1, and the size is one more than the maximum. A value built
    // without a maximum has no buffer to hand out.
    sqlChar tiny(sqlTypeChar, 0, "xyz");
    EXPECT_EQ(tiny.GetMaxLength(), 1);
    EXPECT_EQ(tiny.GetSize(), 2);
    EXPECT_EQ(tiny.UnLoad(), "xyz"); // the maximum only bounds the literal
    EXPECT_NE(tiny.GetBuffer(), nullptr);
    EXPECT_EQ(sqlChar().GetBuffer(), nullptr);
    EXPECT_EQ(sqlChar().GetWidth(), 1);
    EXPECT_EQ(sqlChar(sqlTypeVarchar, 20, "").GetWidth(), 20);

    // Created here so that it counts from this point on: the varchar code passed without a length
    // must raise exactly one assertion.
    AssertCounter asserts;
    sqlChar wrong(sqlTypeVarchar, "x"); // a type-code/constructor mismatch is reported, the value still made
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(wrong.GetType(), sqlTypeVarchar);

    sqlChar nul;
    nul.SetString("abc");
    nul.SetNull(true);
    EXPECT_EQ(nul.GetText(), ""); // null also empties the text

    // Copies between classes go through the canonical text.
    sqlLong target;
    EXPECT_TRUE(sqlChar(sqlTypeText, "314").CopyTo(&target));
    EXPECT_EQ(target.GetLong(), 314);
    EXPECT_FALSE(sqlLong(1).CopyTo(nullptr));
    // A copy carries the flag and the number: -1 copied into a time is the
    // time that holds -1 without being null, as its canonical text gives.
    sqlChrono time;
    EXPECT_TRUE(sqlLong(-1).CopyTo(&time));
    EXPECT_FALSE(time.IsNull());
    EXPECT_EQ(time.GetLong(99), -1);
    EXPECT_EQ(time.UnLoad(), "-1");
}

TEST(sqlData, CopiesKeepTheNullFlagAndTheNumber)
{
    struct Case
    {
        const char* name;
        Factory make;
        // The null rows are paired with values such as -1 that look alike once written: a null
        // time already has the literal -1. The null flag therefore has to be compared on its own.
        const char* text; // loaded; nullptr: made null
    } cases[] = {
        {"time holding -1", [] { return new sqlChrono(); }, "-1"},
        {"null time", [] { return new sqlChrono(); }, nullptr},
        {"inverse time holding -1", [] { return new sqlChronoInv(); }, "-1"},
        {"status", [] { return new sqlChrono(); }, "-3"},
        {"null rank", [] { return new sqlRanking(); }, nullptr},
        {"no rank", [] { return new sqlRanking(); }, "-1"},
        {"rank 0", [] { return new sqlRanking(); }, "0"},
        {"rank", [] { return new sqlRanking(); }, "7"},
        {"null long", [] { return new sqlLong(); }, nullptr},
        {"long -1", [] { return new sqlLong(); }, "-1"},
        {"null short", [] { return new sqlShort(); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<sqlData> source(c.make());
        if (c.text)
            source->Load(c.text);
        else
            source->SetNull(true);
        const wxString text = source->UnLoad();
        const bool null = source->IsNull();
        // No row holds 12345, so getting it back can only mean that the default was returned.
        const int32_t number = source->GetLong(12345);
        auto same = [&](const sqlData& copy, const char* how)
        {
            EXPECT_EQ(copy.IsNull(), null) << how;
            EXPECT_EQ(copy.UnLoad(), text) << how;
            EXPECT_EQ(copy.GetLong(12345), number) << how;
            EXPECT_EQ(copy.GetSQL(), source->GetSQL()) << how;
        };
        std::unique_ptr<sqlData> clone(source->Clone());
        same(*clone, "Clone");
        std::unique_ptr<sqlData> target(c.make());
        // The target starts with another value, so anything CopyTo fails to replace, the flag or
        // the number, shows up as a difference.
        target->Load("42");
        EXPECT_TRUE(source->CopyTo(target.get()));
        same(*target, "CopyTo");
        alignas(sqlData::kPlacementAlign) unsigned char storage[sizeof(sqlChronoInv) + sizeof(sqlRanking)];
        // Must hold before CloneAt writes, as the copy is built directly in this stack array.
        // ASSERT leaves the test before the array could be overrun.
        ASSERT_LE(source->GetPlacementSize(), sizeof storage);
        sqlData* placed = source->CloneAt(storage);
        same(*placed, "CloneAt");
        // The copy does not own its memory, so its destructor is called by hand and it must not be
        // deleted.
        placed->~sqlData();
    }
}

TEST(sqlData, ReadBufferTakesWindowsCodePageAndTrims)
{
    sqlChar v(sqlTypeVarchar, 10, "");
    char* buf = static_cast<char*>(v.GetBuffer());
    // In Windows-1252 byte E9 is é and 80 is the euro sign. The text takes 7 bytes and a
    // terminator, within the maximum of 10. The inner space must stay and the two at the end must
    // go.
    std::strcpy(buf, "Zo\xE9 \x80  ");
    // The bytes were written straight into the buffer, past the setters, so the null flag is
    // cleared by hand before ReadBuffer turns them into text.
    v.SetNull(false);
    v.ReadBuffer();
    EXPECT_EQ(v.GetText(), wxString(L"Zoé €"));
}
