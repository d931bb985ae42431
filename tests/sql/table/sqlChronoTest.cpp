/*
 * Pins down how sqlChrono turns 32-bit milliseconds into text and back, and how times and statuses
 * sort. One number carries everything: positive values are times, 0 is a value of its own, -1
 * stands for null, and lower numbers are statuses looked up in the table that the fixture loads
 * before each test. Patterns drive both formatting and parsing, and their [P...] marker sets the
 * precision in milliseconds. The later tests cover clock arithmetic, the ordering in both
 * directions with its sort keys, and finally the separate rules of sqlRanking.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "testSupport.h"

namespace
{
// Every test here reads the statuses shipped in resources/res/res.xml.
class sqlChronoTest : public ::testing::Test
{
protected:
    void SetUp() override { sqlRankingStatus::Load(); }
};

// Milliseconds in an hour, a minute and a second, so 1 * H + 2 * M + 3450 is 1 h 2 min 3.45 s.
constexpr int32_t H = 3600000, M = 60000, S = 1000;

// A time that holds -1 without being null (only the canonical text makes one).
sqlChrono LoadedMinusOne()
{
    sqlChrono t;
    t.Load("-1");
    return t;
}
} // namespace

TEST_F(sqlChronoTest, DirectivesWriteTheDocumentedTexts)
{
    // 83450 is 1 min 23 s 450 ms. %-1h and %-1m write nothing while their unit and the larger ones
    // are zero, so 5 s gives "05", but 2 h 5 s gives "2h00:05" because the hours force the minutes
    // out. %2s writes the seconds within the minute and %xs all of them, so 61200 gives "61.2".
    // [DIFF] puts a sign before any time except 0.
    struct Case
    {
        int32_t ms;
        const char* pattern;
        const char* text;
    } cases[] = {
        {83450, "", "1:23.45"},
        {3450, "", "03.45"},
        {1 * H + 2 * M + 3450, "", "1h02:03.45"},
        {83450, "[P10]%-1h%-1m%2s.%2f", "1:23.45"},
        {1500, "[DIFF]%xs.%2f", "+1.50"},
        {-1500, "[DIFF]%xs.%2f", "-1.50"},
        {1500, "[DIFF]%-1m%2s.%1f", "+01.5"},
        {0, "[DIFF]%xs.%2f", "0.00"},
        {83456, "[P1]%-1h%-1m%2s.%3f", "1:23.456"},
        {12 * H + 34 * M + 56 * S + 789, "%2h:%2m:%2s.%3f", "12:34:56.789"},
        {25 * H + 1 * M + 1 * S, "%1h:%2m:%1s", "25:01:1"}, // hours are not wrapped at 24
        {3 * M + 5 * S, "%1m'%2s", "3'05"},
        {61 * S + 200, "%xs.%1f", "61.2"},
        {5 * S, "%-1h%-1m%2s", "05"},
        {2 * H + 5 * S, "%-1h%-1m%2s", "2h00:05"},
        {83450, "%inv%en[P10]%2s", "[P10]23"}, // markers write nothing; only a leading marker is skipped
        {1 * S, "%q%1s%%", "%q1%%"},          // unknown directives keep their '%'
        {1 * S, "[P10%1s", "[P101"},          // no ']': nothing skipped
        {1 * S, "[P10]", ""},
        {61500, "[DIFF][P100]%-1h%-1m%2s.%1f", "+1:01.5"},
        {-61500, "[DIFF][P100]%-1h%-1m%2s.%1f", "-1:01.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlChrono::FormatTime(c.ms, c.pattern), c.text) << c.pattern << " " << c.ms;
    // Literal text of any script goes through unchanged.
    EXPECT_EQ(sqlChrono::FormatTime(83450, L"%1m′%2s″%2f"), wxString(L"1′23″45"));
}

TEST_F(sqlChronoTest, FormatShowsNullZeroAndStatuses)
{
    // The second argument of Format replaces null, and also zero unless the pattern has %zero.
    // Statuses ignore the layout and give their code, with %en choosing the international one. A
    // loaded -1 is shown like null in a normal pattern, but under [DIFF] it is a real difference
    // of minus one millisecond, hence "-0.0".
    struct Case
    {
        const char* name;
        sqlChrono value;
        const char* pattern;
        const char* text;
        long asserts;
    } cases[] = {
        {"null", sqlChrono(), "", "-", 0},
        {"null diff", sqlChrono(), "[DIFF]%xs.%1f", "-", 0},
        {"zero", sqlChrono(0), "[P10]%-1h%-1m%2s.%2f", "-", 0},
        {"zero shown", sqlChrono(0), "%zero%2hh%2m:%2s.%3f", "00h00:00.000", 0},
        {"loaded -1", LoadedMinusOne(), "", "-", 0},
        {"loaded -1 diff", LoadedMinusOne(), "[DIFF]%xs.%1f", "-0.0", 0},
        {"dnf code", sqlChrono(-2), "", "ABD", 0},
        {"dnf international", sqlChrono(-2), "%en[P10]%-1h%-1m%2s.%2f", "DNF", 0},
        {"dsq", sqlChrono(-4), "", "DSQ", 0},
        {"intermediate", sqlChrono(-105), "", "INT5", 0},
        {"unknown status", sqlChrono(-7), "", "(-7)", 2},
    };
    for (const auto& c : cases)
    {
        // A fresh counter in each round keeps the reports of one case out of the next; only -7,
        // which has no row in the table, is expected to raise any.
        AssertCounter asserts;
        EXPECT_EQ(c.value.Format(c.pattern, "-"), c.text) << c.name;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.name;
    }
    EXPECT_EQ(sqlChrono::FormatChrono(83450, ""), "1:23.45");
    EXPECT_EQ(sqlChrono::FormatChrono(-1, "[DIFF]%xs.%1f"), ""); // made from -1: null
    EXPECT_EQ(sqlChrono::FormatChrono(-3, "%en"), "DNS");
}

TEST_F(sqlChronoTest, PrecisionAndDifferencePatterns)
{
    // The number is read only from a closed marker at the start of the pattern. With no such
    // marker the precision is 1, while a closed marker without digits gives 0.
    struct Precision
    {
        const char* pattern;
        int precision;
    } precisions[] = {
        {"", 1}, {"%2s.%3f", 1}, {"[P10]%-1h%-1m%2s.%2f", 10}, {"[P100]%2s", 100}, {"[P1000]%xs", 1000},
        {"[P]%2s", 0}, {"[Px]", 0}, {"[P100", 1}, {"P10]", 1},
    };
    for (const auto& c : precisions)
        EXPECT_EQ(sqlChrono::GetPrecision(c.pattern), c.precision) << c.pattern;

    // At precisions 1 and 10 the difference is written in total seconds with three or two
    // decimals. A pattern without a marker counts as precision 1 and so gets %3f. At 100 and 1000
    // the pattern is kept whole behind [DIFF].
    struct Diff
    {
        const char* pattern;
        const char* diff;
    } diffs[] = {
        {"[P1]%-1h%-1m%2s.%3f", "[DIFF]%xs.%3f"},
        {"%-1m%2s", "[DIFF]%xs.%3f"},
        {"[P10]%-1h%-1m%2s", "[DIFF]%xs.%2f"},
        {"[P100]%-1h%-1m%2s.%1f", "[DIFF][P100]%-1h%-1m%2s.%1f"},
        {"[P1000]%2hh%2m:%2s", "[DIFF][P1000]%2hh%2m:%2s"},
    };
    for (const auto& c : diffs)
        EXPECT_EQ(sqlChrono::GetDiffFormat(c.pattern), c.diff) << c.pattern;
}

TEST_F(sqlChronoTest, TruncateAndRound)
{
    // Truncate falls back to 10 for precisions such as 60000 or 0, so 83459 becomes 83450. Round
    // accepts 60000 and gives one minute, but leaves the value alone at 0. Halves go up: 83455
    // gives 83460. Negative values are statuses and stay untouched. Rounding 2147483647 to seconds
    // would pass the 32-bit limit, so it keeps its value.
    struct Case
    {
        int32_t ms;
        int precision;
        int32_t truncated;
        int32_t rounded;
    } cases[] = {
        {83459, 10, 83450, 83460},   {83455, 10, 83450, 83460},     {83454, 10, 83450, 83450},
        {83459, 60000, 83450, 60000}, {83459, 100, 83400, 83500},  {83449, 100, 83400, 83400},
        {83500, 1000, 83000, 84000}, {83499, 1000, 83000, 83000},  {83459, 1, 83459, 83459},
        {83459, 0, 83450, 83459},    {-5, 10, -5, -5},             {0, 10, 0, 0},
        {5, 10, 0, 10},              {2147483647, 1000, 2147483000, 2147483647},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sqlChrono::Truncate(c.ms, c.precision), c.truncated) << c.ms << " " << c.precision;
        EXPECT_EQ(sqlChrono::Round(c.ms, c.precision), c.rounded) << c.ms << " " << c.precision;
    }
    // The steps build on each other: the pattern's precision of 10 takes 83455 to 83460, and
    // truncating that to tenths leaves 83400.
    sqlChrono t(83455);
    t.SetRoundedToFormat("[P10]%-1h%-1m%2s.%2f");
    EXPECT_EQ(t.GetLong(), 83460);
    t.SetTruncated(100);
    EXPECT_EQ(t.GetLong(), 83400);
    sqlChrono none;
    none.SetRounded(10);
    EXPECT_TRUE(none.IsNull());
}

TEST_F(sqlChronoTest, FreeParse)
{
    // An empty pattern selects the free parse. The separators are interchangeable and the groups
    // are read from the right, the last being the fraction: "12" is 12 hundredths, or 120 ms, and
    // "1:05" is 1 s and 5 hundredths, or 1050 ms. A fraction of more than three digits makes the
    // parse fail. Text without digits or a known status succeeds with 0.
    struct Case
    {
        const char* text;
        bool ok;
        int32_t ms;
        bool null;
    } cases[] = {
        {"1:23.45", true, 83450, false},
        {"1.23,45", true, 83450, false},
        {"1;23;45", true, 83450, false},
        {"12.5", true, 12500, false},
        {"12", true, 120, false},
        {"1:05", true, 1050, false},
        {"1:02:03.4", true, 1 * H + 2 * M + 3400, false},
        {"9:1:02:03.4", true, 1 * H + 2 * M + 3400, false}, // parts left of the hours are ignored
        {"1h02:03.45", true, 1 * H + 2 * M + 3450, false},   // the display of an hour or more
        {"01h02:03.456", true, 1 * H + 2 * M + 3456, false},
        {"100h00:00.00", true, 100 * H, false},
        {" 1 : 23 . 45 ", true, 83450, false},
        {"abc", true, 0, false},
        {"ko", true, -1, true},
        {"KO", true, -1, true},
        {"Ko", true, -1, true},
        {"nt", true, -1, true},    // international code of "ko"
        {"dnf", true, -2, false},  // status word
        {"ABD", true, -2, false},  // code
        {"abd", true, -2, false},  // codes in any case
        {"Dns", true, -3, false},  // international code
        {"ipd3", true, -103, false},
        {"12.3456", false, 0, false},
    };
    for (const auto& c : cases)
    {
        // Starting from 5 shows that the old value never survives: even the failing "12.3456"
        // leaves 0 and a value that is not null.
        sqlChrono t(5);
        EXPECT_EQ(t.SetString(c.text, ""), c.ok) << c.text;
        EXPECT_EQ(t.GetLong(), c.ms) << c.text;
        EXPECT_EQ(t.IsNull(), c.null) << c.text;
    }
    sqlChrono t(5);
    // Empty text means null with a pattern as well, not a time of zero.
    EXPECT_TRUE(t.SetString("", "[P10]%2s"));
    EXPECT_TRUE(t.IsNull());
    // A failed parse of a null value leaves it null.
    sqlChrono none;
    EXPECT_FALSE(none.ParseFree("1.2345"));
    EXPECT_TRUE(none.IsNull());
    // Null goes into SQL as the number -1, not as the word null.
    EXPECT_EQ(none.GetSQL(), "-1");
}

TEST_F(sqlChronoTest, PatternParse)
{
    const char* hundredths = "[P10]%-1h%-1m%2s.%2f";
    // Status words are recognised before the pattern is applied. Otherwise digits without a
    // fraction separator fill the units from the right: "12345" at precision 10 is 45 hundredths,
    // 23 s and 1 min, or 83450. The precision decides what the last digits mean, even if the
    // pattern writes no fraction: "1:23" with "[P10]%-1h%-1m%2s" is 1.23 s, whereas "125" with
    // "[P1000]%xs" is 125 s.
    struct Case
    {
        const char* text;
        const char* pattern;
        int32_t ms;
    } cases[] = {
        {"1:23.456", "[P1]%-1h%-1m%2s.%3f", 83456},
        {"1:23.45", hundredths, 83450},
        {"1.23.45", hundredths, 83450},
        {"12345", hundredths, 83450},
        {"45", hundredths, 450},
        {"2345", hundredths, 23450},
        {"1h02:03.45", hundredths, 1 * H + 2 * M + 3450},
        {"123.45", "[P10]%xs.%2f", 123450},
        {"1:23", "[P10]%-1h%-1m%2s", 1230},
        {"12h34:56", "[P1000]%2hh%2m:%2s", 12 * H + 34 * M + 56 * S},
        {"12:34:56", "[P1000]%2hh%2m:%2s", 12 * H + 34 * M + 56 * S},
        {"125", "[P1000]%xs", 125000},
        {"1:23.4", "[P100]%-1h%-1m%2s.%1f", 83400},
        {"xyz", hundredths, 0},
        {"dns", hundredths, -3},
        {"DSQ", hundredths, -4},
        // A fraction typed shorter than the pattern's is completed with zeros.
        {"1:23.4", hundredths, 83400},
        {"12.5", hundredths, 12500},
        {"83.", hundredths, 83000},
        {"1:23,4", "[P1]%-1h%-1m%2s.%3f", 83400},
        {"123.4", "[P10]%xs.%2f", 123400},
        {"12:34.", "[P100]%-1h%-1m%2s.%1f", 12 * M + 34 * S},
        {"1:23.", "[P1]%-1h%-1m%2s.%3f", 83000},
        // A fraction typed longer than the pattern's loses the digits below
        // its precision (nothing is rounded).
        {"12:34.5", "[P1000]%-1h%-1m%2s", 12 * M + 34 * S},
        {"12:34,56", "[P1000]%2hh%2m:%2s", 12 * M + 34 * S},
        {"125.9", "[P1000]%xs", 125000},
        {"1:23.45", "[P100]%-1h%-1m%2s.%1f", 83400},
        {"1:23.456", hundredths, 83450},
        {"1:23.4567", "[P1]%-1h%-1m%2s.%3f", 83456},
        {"83,456", "[P10]%xs,%2f", 83450},
        {"1:23,459", "[P10]%xs,%2f", 83450},
        // Several points separate units: the digits are read as they are.
        {"12.34.56", "[P1000]%2hh%2m:%2s", 12 * H + 34 * M + 56 * S},
        {"1.23.45", hundredths, 83450},
        // Without a fraction separator the digits are read from the right as they are.
        {"1234", hundredths, 12340},
        {"1:234", hundredths, 12340},
        // The seconds-and-hundredths entry form.
        {"83,45", "[P10]%xs,%2f", 83450},
        {"1:23,45", "[P10]%xs,%2f", 83450},
        {"83", "[P10]%xs,%2f", 830},
        {"83,4", "[P10]%xs,%2f", 83400},
        {"1:23,4", "[P10]%xs,%2f", 83400},
        {":83", "[P10]%xs,%2f", 0}, // a leading ':' is no minutes separator
    };
    for (const auto& c : cases)
    {
        sqlChrono t;
        EXPECT_TRUE(t.SetString(c.text, c.pattern)) << c.text << " " << c.pattern;
        EXPECT_EQ(t.GetLong(), c.ms) << c.text << " " << c.pattern;
    }
    // Digits beyond 32 bits give the largest time rather than a wrapped one.
    sqlChrono big;
    big.SetString("99999999999999999999", hundredths);
    EXPECT_EQ(big.GetLong(), 2147483647);
}

TEST_F(sqlChronoTest, DisplayedTimesReadBack)
{
    // What a pattern writes, the parse with that pattern reads back as the
    // time at the pattern's precision; the empty pattern writes the default
    // display, which the free parse reads.
    const char* patterns[] = {"",
                              "[P10]%-1h%-1m%2s.%2f",
                              "[P1]%-1h%-1m%2s.%3f",
                              "[P100]%-1h%-1m%2s.%1f",
                              "[P1000]%-1h%-1m%2s",
                              "[P1000]%2hh%2m:%2s",
                              "[P1]%2hh%2m:%2s.%3f",
                              "[P10]%xs.%2f",
                              "[P10]%xs,%2f",
                              "[P1]%xs.%3f",
                              "[P1000]%xs"};
    // The list sits on the edges where a unit appears or carries over, such as 59999 and 60000, or
    // H - 1 and H. The last entry, 2145601234, is close to the largest 32-bit value.
    const int32_t times[] = {10,         450,        3450,           59999,          60000,         83450,
                             83456,      599999,     H - 1,          H,              H + 2 * M + 3456,
                             10 * H + 1, 23 * H + 59 * M + 59999, 99 * H + 59 * M + 59999, 596 * H + 1234};
    for (const char* pattern : patterns)
        for (const int32_t ms : times)
        {
            const wxString text = sqlChrono::FormatChrono(ms, pattern);
            const int precision = sqlChrono::GetPrecision(pattern);
            sqlChrono back;
            EXPECT_TRUE(back.SetString(text, pattern));
            // GetPrecision gives 1 for the empty pattern, but the default display writes
            // hundredths, so 10 is used there: 83456 is written "1:23.45" and comes back as 83450.
            EXPECT_EQ(back.GetLong(), sqlChrono::Truncate(ms, *pattern ? precision : 10))
                << "\"" << pattern << "\" " << text;
        }
}

TEST_F(sqlChronoTest, TypedDurationsAndClockTimes)
{
    // The same text means different things to the two parses. For "1:23.45" the elapsed parse
    // takes 45 as hundredths and gives 83450, while the clock parse takes hours, minutes and
    // seconds and gives 1 h 23 min 45 s. The clock parse uses the last three groups without
    // limiting them, so "12:34:56.789" becomes 34 h, 56 min and 789 s. Plain digits agree: "130"
    // is 1 min 30 s in both.
    struct Case
    {
        const char* text;
        int32_t elapsed;
        int32_t clock;
        long asserts; // of both parses together
    } cases[] = {
        {"1h02m03,4", 1 * H + 2 * M + 3400, 2 * H + 3 * M + 4 * S, 1},
        {"1:23.45", 83450, 1 * H + 23 * M + 45 * S, 0},
        {"12:34:56.789", 12 * H + 34 * M + 56 * S + 789, 34 * H + 56 * M + 789 * S, 1},
        {" 90 ", 90 * S, 90 * S, 0},
        {"130", 1 * M + 30 * S, 1 * M + 30 * S, 0},
        {"7:05", 7 * S + 50, 7 * M + 5 * S, 0},
        {"1.2345", 1 * S + 2345, 1 * M + 2345 * S, 1}, // a fraction of four digits counts as milliseconds
        {"dnf", -2, -2, 0},
        {"DNF", -2, -2, 0},
        {"abs", -3, -3, 0},
        {"ko", -1, -1, 0},
    };
    for (const auto& c : cases)
    {
        // Created before both parses, so the expected number is their sum.
        AssertCounter asserts;
        sqlChrono e, k;
        e.ParseElapsed(c.text);
        k.ParseClockTime(c.text);
        EXPECT_EQ(e.GetLong(), c.elapsed) << c.text;
        EXPECT_EQ(k.GetLong(), c.clock) << c.text;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.text;
    }
}

TEST_F(sqlChronoTest, NormalisedStatusWords)
{
    // A known international code is replaced by the table's own code, as "nt" by "KO", and some
    // words are shortened, as "raycf" to "RAY". A time gives "OK". Other words are only put in
    // capitals: "dnf" stays "DNF" here, although parsing it gives the status whose code is ABD.
    struct Case
    {
        const char* word;
        const char* normal;
    } cases[] = {
        {"nt", "KO"},     {"Ko", "KO"},         {"raycf", "RAY"}, {"abd", "ABD"},   {"AbsCm", "ABSCM"},
        {"abs", "ABS"},   {"RAYHCF", "RAYHCF"}, {"dis", "DIS"},   {"des", "DES"},   {"dsq", "DSQ"},
        {"1:23.45", "OK"}, {"xyz", "XYZ"},      {"dnf", "DNF"},   {"0", "0"},       {"rayc", "RAYC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlChrono::NormaliseStatus(c.word), c.normal) << c.word;
}

TEST_F(sqlChronoTest, ValueBasics)
{
    sqlChrono none;
    EXPECT_TRUE(none.IsNull());
    // A null time ignores the default passed to GetLong and gives -1, where sqlLong returns the
    // default.
    EXPECT_EQ(none.GetLong(0), -1);
    EXPECT_EQ(sqlLong().GetLong(0), 0);
    EXPECT_EQ(none.GetSQL(), "-1");
    EXPECT_EQ(none.UnLoad(), "");

    // A loaded -1 differs from null in its flag and in UnLoad, yet the two compare equal, so
    // sorting cannot tell them apart.
    sqlChrono loaded = LoadedMinusOne();
    EXPECT_FALSE(loaded.IsNull());
    EXPECT_EQ(loaded.GetLong(), -1);
    EXPECT_EQ(loaded.UnLoad(), "-1");
    EXPECT_EQ(loaded.Compare(none), 0);

    sqlChrono t;
    EXPECT_TRUE(t.Load("-3"));
    EXPECT_EQ(t.UnLoad(), "-3");
    EXPECT_TRUE(t.Load("83450"));
    EXPECT_EQ(t.GetLong(), 83450);
    // Text that is no number loads as 0 and not as null, and Load still returns true.
    EXPECT_TRUE(t.Load("abc"));
    EXPECT_EQ(t.GetLong(), 0);
    EXPECT_FALSE(t.IsNull());

    // The clone must keep the derived type, since the type decides the sort direction.
    sqlChronoInv inv(1000);
    std::unique_ptr<sqlData> copy(inv.Clone());
    EXPECT_EQ(copy->GetType(), sqlTypeChronoInv);
    EXPECT_EQ(copy->GetLong(), 1000);
    EXPECT_EQ(sqlChrono(-1).GetWidth(), 7);
    EXPECT_EQ(sqlRanking().GetWidth(), 6);
}

TEST_F(sqlChronoTest, PartsAndDateTimes)
{
    // The parts start at 9 so that the zeros written for a null time can be seen.
    int h = 9, m = 9, s = 9, ms = 9;
    EXPECT_FALSE(sqlChrono().GetTime(h, m, s, ms));
    EXPECT_EQ(h + m + s + ms, 0);
    // Hours are not reduced to a day here, unlike in GetDateTime below, which turns the same 26 h
    // into 2 o'clock.
    EXPECT_TRUE(sqlChrono(26 * H + 2 * M + 3 * S + 45).GetTime(h, m, s, ms));
    EXPECT_EQ(h, 26);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(ms, 45);

    sqlChrono t;
    t.SetTime(1, 2, 3, 450);
    EXPECT_EQ(t.GetLong(), 3723450);
    // Midnight is a valid time, so four zero parts give 0 and clear the null flag.
    t.SetTime(0, 0, 0, 0);
    EXPECT_FALSE(t.IsNull());
    EXPECT_EQ(t.GetLong(), 0);

    // The time is placed on today's date after whole days are dropped. Null gives today at
    // midnight, and a status gives the date passed as the fallback.
    const wxDateTime dt = sqlChrono(26 * H + 2 * M + 3 * S + 45).GetDateTime();
    EXPECT_EQ(dt.GetDateOnly(), wxDateTime::Today());
    EXPECT_EQ(dt.GetHour(), 2);
    EXPECT_EQ(dt.GetMinute(), 2);
    EXPECT_EQ(dt.GetSecond(), 3);
    EXPECT_EQ(dt.GetMillisecond(), 45);
    EXPECT_EQ(sqlChrono().GetDateTime(), wxDateTime::Today());
    const wxDateTime other(1, wxDateTime::Feb, 2020, 5, 6);
    EXPECT_EQ(sqlChrono(-2).GetDateTime(other), other);

    sqlChrono fromDate;
    // Only the time of day is taken; the date is dropped.
    EXPECT_TRUE(fromDate.SetDateTime(wxDateTime(1, wxDateTime::Feb, 2020, 13, 14, 15, 16)));
    EXPECT_EQ(fromDate.GetLong(), 13 * H + 14 * M + 15 * S + 16);
    EXPECT_TRUE(fromDate.SetDateTime(wxDateTime(1, wxDateTime::Feb, 2020, 0, 0, 0, 0)));
    EXPECT_FALSE(fromDate.IsNull());
    EXPECT_EQ(fromDate.GetLong(), 0);
}

TEST_F(sqlChronoTest, TimesOfDayAreTakenModuloADay)
{
    // The % of C++ keeps the sign of its left side, so negative input needs a day added to land in
    // 0 to day - 1: -1 gives 86399999. Exact multiples such as -day must still give 0 and not a
    // full day.
    const int64_t day = sqlChrono::kDayMs;
    const struct
    {
        int64_t ms;
        int32_t ofDay;
    } ofDay[] = {{0, 0},
                 {day - 1, day - 1},
                 {day, 0},
                 {day + S, S},
                 {-1, day - 1},
                 {-day, 0},
                 {-day - S, day - S},
                 {3 * day + 5, 5},
                 {INT32_MAX, INT32_MAX % day},
                 {INT32_MIN, (INT32_MIN % day) + day}};
    for (const auto& c : ofDay)
        EXPECT_EQ(sqlChrono::TimeOfDay(c.ms), c.ofDay) << c.ms;

    // A finish below the start is taken to be on the next day: 60000 - 86340000 is -86280000, and
    // adding 86400000 gives 120000, or two minutes. Both sides are first reduced to a time of day.
    const struct
    {
        int32_t start, finish, elapsed;
    } elapsed[] = {{10 * H, 10 * H + M, M},
                   {23 * H + 59 * M, M, 2 * M},            // across midnight
                   {12 * H, 12 * H, 0},                    // equal: no time
                   {0, 0, 0},                              // midnight is a time of day
                   {23 * H, 0, H},                         // finish at midnight
                   {25 * H, 2 * H, H},                     // a start past a day is its time of day
                   {S, 0, static_cast<int32_t>(day - S)}}; // a finish just below the start: almost a day
    for (const auto& c : elapsed)
        EXPECT_EQ(sqlChrono::ElapsedOfDay(c.start, c.finish), c.elapsed) << c.start << " " << c.finish;
}

TEST_F(sqlChronoTest, StatusNumbersAndMinimum)
{
    EXPECT_EQ(sqlChrono::GetDnf(), -2);
    EXPECT_EQ(sqlChrono::GetDns(), -3);
    EXPECT_EQ(sqlChrono::GetDsq(), -4);
    // This lookup is case-sensitive, unlike the parses, and gives -1 when nothing matches.
    EXPECT_EQ(sqlChrono::GetStatusValue("ipd1"), -101);
    EXPECT_EQ(sqlChrono::GetStatusValue("IPD1"), -1);

    // Only positive values count as times, so a time wins over 0 or a status. In the two rows
    // without a time the second argument comes back: -2 and -3 give -3, -1 and 0 give 0.
    struct Case
    {
        int32_t a, b, min;
    } cases[] = {{0, 5, 5}, {5, -2, 5}, {3, 5, 3}, {5, 3, 3}, {-2, -3, -3}, {-1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(sqlChrono::MinTime(c.a, c.b), c.min) << c.a << " " << c.b;
}

TEST_F(sqlChronoTest, GroupsPositionsAndKeys)
{
    // The group is the hundred a status belongs to and the position is the rest: -105 is group
    // -100, position 5. Positive times share group 1, and 0 and -1 share group -1. A lower order
    // key sorts first, so times (1) come before -105 (55), then -2 (102), 0 (900) and -1 (901).
    struct Case
    {
        int32_t value, group, position, order;
    } cases[] = {
        {83450, 1, 83450, 1}, {1, 1, 1, 1},     {0, -1, 0, 900},     {-1, -1, 0, 901},
        {-2, 0, 2, 102},      {-42, 0, 42, -1}, {-105, -100, 5, 55}, {-199, -100, 99, -1},
        {-250, -200, 50, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sqlChrono::GetStatusGroup(c.value), c.group) << c.value;
        EXPECT_EQ(sqlChrono::GetStatusPosition(c.value), c.position) << c.value;
        AssertCounter asserts;
        EXPECT_EQ(sqlChrono::OrderKey(c.value), c.order) << c.value;
        EXPECT_EQ(asserts.Count(), c.order == -1 ? 1 : 0) << c.value; // no row for the number
    }
}

TEST_F(sqlChronoTest, OrderOfTimesAndStatuses)
{
    // The inverse order flips comparisons inside a group only. Two times swap places, but 83450
    // against -2 stays -1 in both columns, so statuses remain behind the times whichever way the
    // list is sorted.
    struct Case
    {
        int32_t a, b;
        int chrono; // sign for sqlChrono
        int inv;    // sign for sqlChronoInv
    } cases[] = {
        {83450, 83460, -1, 1},
        {83450, 83450, 0, 0},
        {-105, -103, 1, -1},  // inside a group by position, reversed for the inverse order
        {-2, -3, -1, 1},
        {83450, -2, -1, -1},  // statuses placed by the table's order in both directions
        {-101, -2, -1, -1},
        {-4, 0, -1, -1},
        {83450, 0, -1, -1},   // "zero" has its own place: after every time
        {0, -1, -1, -1},
        {-1, -1, 0, 0},
        {-7, -2, 1, -1},      // an unknown status sorts inside its group
    };
    for (const auto& c : cases)
    {
        // Only the sign of a comparison has a meaning, so the size of the result is removed before
        // checking.
        auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        EXPECT_EQ(sign(sqlChrono::CompareValues(c.a, c.b)), c.chrono) << c.a << " " << c.b;
        EXPECT_EQ(sign(sqlChrono::CompareValues(c.b, c.a)), -c.chrono) << c.b << " " << c.a;
        EXPECT_EQ(sign(sqlChronoInv::CompareValues(c.a, c.b)), c.inv) << c.a << " " << c.b;
        EXPECT_EQ(sign(sqlChronoInv(c.a).Compare(sqlChronoInv(c.b))), c.a == -1 && c.b == -1 ? 0 : c.inv);
    }
    // Null is no time: it compares as -1.
    EXPECT_EQ(sqlChrono().Compare(sqlChrono(-1)), 0);
    EXPECT_LT(sqlChrono(83450).Compare(sqlChrono()), 0);
}

// Both orders of times are strict weak orders over the values: irreflexive,
// antisymmetric, transitive, and so is their equivalence. Also used by the
// ranking-status tests on tables of other contents.
void ExpectStrictWeakOrders(const std::vector<int32_t>& values);
void ExpectStrictWeakOrders(const std::vector<int32_t>& values)
{
    // Runs through every triple of values in both directions, so the work grows with the cube of
    // the list; keep the lists short. Standard sorts have undefined behaviour if any of these
    // rules is broken.
    for (bool inverse : {false, true})
    {
        auto cmp = [inverse](int32_t a, int32_t b)
        { return inverse ? sqlChronoInv::CompareValues(a, b) : sqlChrono::CompareValues(a, b); };
        for (int32_t a : values)
        {
            EXPECT_EQ(cmp(a, a), 0) << a;
            for (int32_t b : values)
            {
                EXPECT_EQ(cmp(a, b) < 0, cmp(b, a) > 0) << a << " " << b;
                for (int32_t c : values)
                {
                    if (cmp(a, b) < 0 && cmp(b, c) < 0)
                    {
                        EXPECT_LT(cmp(a, c), 0) << a << " " << b << " " << c << " " << inverse;
                    }
                    // Equivalence has to carry over too: a value equal to two others that differ
                    // would make the result depend on the input order.
                    if (cmp(a, b) == 0 && cmp(b, c) == 0)
                    {
                        EXPECT_EQ(cmp(a, c), 0) << a << " " << b << " " << c << " " << inverse;
                    }
                }
            }
        }
    }
}

TEST_F(sqlChronoTest, OrderIsAStrictWeakOrder)
{
    AssertCounter asserts; // numbers without row report, and must still sort consistently
    // The last value is the smallest 32-bit integer, written as a subtraction because 2147483648
    // does not fit an int. Its negation does not fit either, which makes it the hard case for
    // splitting into group and position.
    ExpectStrictWeakOrders({1, 2, 83450, 83460, 2147483647, 0, -1, -2, -3, -4, -7, -99, -101, -105, -109, -150, -250,
                            -2147483647 - 1});
}

TEST_F(sqlChronoTest, SortKeysGiveTheOrderOfCompare)
{
    const int32_t values[] = {1, 83450, 2147483647, 0, -1, -2, -4, -7, -101, -109, -150, -250, -2147483647 - 1};
    AssertCounter asserts;
    for (bool inverse : {false, true})
        for (int32_t a : values)
            for (int32_t b : values)
            {
                // A sort key is a pair compared by major first and by minor only on a tie. It must
                // agree with CompareValues for each pair and direction, or a sort by keys would
                // order rows differently from a sort by Compare.
                int64_t majorA, minorA, majorB, minorB;
                sqlChrono::GetSortKey(a, inverse, majorA, minorA);
                sqlChrono::GetSortKey(b, inverse, majorB, minorB);
                const int byKey = majorA != majorB ? (majorA < majorB ? -1 : 1)
                                  : minorA != minorB ? (minorA < minorB ? -1 : 1)
                                                     : 0;
                const int c = inverse ? sqlChronoInv::CompareValues(a, b) : sqlChrono::CompareValues(a, b);
                EXPECT_EQ(byKey, c < 0 ? -1 : c > 0 ? 1 : 0) << a << " " << b << " " << inverse;
            }
}

TEST_F(sqlChronoTest, RankFormatAndOrder)
{
    EXPECT_EQ(sqlRanking(3).Format(), "3");
    EXPECT_EQ(sqlRanking(3).Format("%-ld."), "3.");
    EXPECT_EQ(sqlRanking(3).Format("%s"), "3"); // a pattern of another kind falls back to the default
    // A rank of 0 means no rank and is shown with the null text.
    EXPECT_EQ(sqlRanking(0).Format("", "-"), "-");
    EXPECT_EQ(sqlRanking().Format("", "-"), "-");
    // A default-built rank is not null, unlike a default-built sqlChrono. Once set null it reads
    // as the default passed in and goes into SQL as "null", not as -1.
    sqlRanking none;
    EXPECT_FALSE(none.IsNull());
    none.SetNull(true);
    EXPECT_EQ(none.GetLong(0), 0);
    EXPECT_EQ(none.GetSQL(), "null");
    EXPECT_EQ(none.Format("", "-"), "-");

    std::vector<std::unique_ptr<sqlRanking>> ranks;
    for (int32_t r : {-1, 2, 0, 1, -5})
        ranks.push_back(std::make_unique<sqlRanking>(r));
    std::stable_sort(ranks.begin(), ranks.end(), [](const auto& a, const auto& b) { return a->Compare(*b) < 0; });
    std::vector<int32_t> order;
    for (const auto& r : ranks)
        order.push_back(r->GetLong());
    // Positive ranks come first in rising order, then 0, then the negative ones from -1 downwards.
    // A plain numeric sort would put -5 in front.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0, -1, -5}));
    EXPECT_EQ(none.Compare(sqlRanking(0)), 0); // a null rank reads as 0
}
