/*
 * Exercises the date classes sqlDate, sqlDatetime and sqlSmallDatetime: display patterns, parsing,
 * day numbers, comparison, arithmetic and conversion to and from wxDateTime. Tables of cases feed
 * texts or parts into a value and compare its canonical text, where a null value unloads empty.
 * The three classes share the same parts and differ in how many they show, so several tests put
 * one moment through more than one class. Tests that depend on local time fix the zone with
 * ScopedTimeZone, which changes the whole process until it is destroyed.
 */
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "sqlDate.h"
#include "testSupport.h"

namespace
{
// Sets the process time zone for the scope, so that local-time results do
// not depend on the machine.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once setenv runs. m_had keeps an unset variable apart from an empty one, so the
        // destructor can remove it again.
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_previous = old;
        setenv("TZ", zone, 1);
        // The C library takes up the new zone when tzset runs; the destructor calls it too, after
        // restoring the variable.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_previous;
};
} // namespace

TEST(sqlDate, FrenchFormatLanguage)
{
    const sqlDate d(2021, 12, 10);
    const sqlDatetime t(2021, 12, 10, 8, 5, 3, 7);
    // The table points at the two values above, which outlive it. "%a3D" takes the first three
    // letters of the day name, "%3f" pads the milliseconds to three digits and "%-f" writes them
    // without padding. An empty pattern gives the class's own default layout.
    struct Case
    {
        const sqlGenericDate* value;
        const char* pattern;
        const wchar_t* text;
    } cases[] = {
        {&d, "%aD %2D %aM %4Y", L"Vendredi 10 D\u00e9cembre 2021"},
        {&d, "%a3D %2D %a3M", L"Ven 10 D\u00e9c"},
        {&d, "%2Y", L"21"},
        {&d, "%2h:%2m:%2s.%3f", L"00:00:00.000"}, // a date has no time
        {&d, "", L"10/12/2021"},
        {&t, "", L"10/12/2021 08:05:03.7"},
        {&t, "%3f|%-f", L"007|7"},
        {&t, "%x%q 100%", L"%x%q 100%"}, // no directive: the '%' is copied
        {&t, "%4Y-%2M-%2DT%2h:%2m", L"2021-12-10T08:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value->Format(c.pattern), wxString(c.text)) << c.pattern;

    // Widths pad but do not cut, except for the two-digit year, which keeps the last two digits:
    // year 5 is 05 or 0005, and 1234 milliseconds keep all four digits.
    EXPECT_EQ(sqlDate(5, 3, 1).Format("%2Y|%4Y"), "05|0005");
    EXPECT_EQ(sqlDatetime(2021, 1, 1, 0, 0, 0, 1234).Format("%3f"), "1234");
    EXPECT_EQ(sqlSmallDatetime(2021, 12, 10, 8, 5, 3, 7).Format(), "10/12/2021 08:05");
    EXPECT_EQ(sqlDate().Format("%4Y", "vide"), "vide");

    // Every month and day name.
    const wchar_t* months[] = {L"Janvier", L"F\u00e9vrier", L"Mars", L"Avril", L"Mai", L"Juin",
                               L"Juillet", L"Ao\u00fbt", L"Septembre", L"Octobre", L"Novembre", L"D\u00e9cembre"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(sqlDate(2021, m, 1).Format("%aM"), wxString(months[m - 1]));
    const wchar_t* days[] = {L"Lundi", L"Mardi", L"Mercredi", L"Jeudi", L"Vendredi", L"Samedi", L"Dimanche"};
    // Seven days in a row from that Monday meet each name once, and the short form must equal the
    // first three letters of the long one: "Lundi|Lun".
    for (int k = 0; k < 7; ++k) // 2021-12-06 was a Monday
        EXPECT_EQ(sqlDate(2021, 12, 6 + k).Format("%aD|%a3D"),
                  wxString(days[k]) + "|" + wxString(days[k]).Left(3));
}

TEST(sqlDate, DayNumbersAndDaysOfWeek)
{
    // Day 0 is 1 January 1900, a Monday, and weekdays run from 1 for Monday to 7 for Sunday. 1
    // March 1900 is day 59, that is 31 + 28, because 1900 was not a leap year. The weekday follows
    // from the number, modulo 7 plus 1: 44538 leaves 4, so Friday, 5. The 1899 row gives 1 in the
    // same way, as 364 is exactly 52 weeks.
    struct Case
    {
        int y, m, d, number, weekday;
    } cases[] = {
        {1900, 1, 1, 0, 1},      {1900, 3, 1, 59, 4},     {2000, 2, 29, 36583, 2},
        {2021, 12, 10, 44538, 5}, {1899, 12, 31, 364, 1}, // before 1900: place within its year only
    };
    for (const auto& c : cases)
    {
        const sqlDate d(c.y, c.m, c.d);
        EXPECT_EQ(d.GetDayNumber(), c.number) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(d.GetDayOfWeek(), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    }

    // The calendar walk agrees with the window library's for every day of
    // two centuries and a half.
    wxDateTime ref(1, wxDateTime::Jan, 1900, 12);
    sqlDate d;
    for (int n = 0; n < 92000; ++n, ref += wxDateSpan::Day())
    {
        d.SetDayNumber(n);
        // ASSERT stops at the first wrong day, where a single slip would otherwise repeat for the
        // days after it. wxDateTime counts months from 0, hence the + 1 below.
        ASSERT_EQ(d.GetYear(), ref.GetYear()) << n;
        ASSERT_EQ(d.GetMonth(), ref.GetMonth() + 1) << n;
        ASSERT_EQ(d.GetDay(), ref.GetDay()) << n;
        ASSERT_EQ(d.GetDayNumber(), n);
    }
    // A negative number is brought up to day 0.
    d.SetDayNumber(-5);
    EXPECT_EQ(d.UnLoad(), "1900/01/01");

    sqlDatetime t(2021, 12, 31, 10, 0, 0, 0);
    t.AddDays(1);
    EXPECT_EQ(t.UnLoad(), "2022/01/01 00:00:00.000"); // the time parts become 0
}

TEST(sqlDate, DayOfWeekFromText)
{
    // The first two letters are enough to tell the French days apart, while one is not: mardi and
    // mercredi share the m. Matching is case-sensitive, so "Lu" is refused, and -1 stands for no
    // day.
    struct Case
    {
        const char* text;
        int day;
    } cases[] = {{"lundi", 1}, {"ma", 2}, {"mer", 3}, {"je", 4}, {"ve", 5}, {"samedi", 6},
                 {"di", 7},    {"Lu", -1}, {"l", -1},  {"", -1},  {"xx", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(sqlGenericDate::DayOfWeekFromText(c.text), c.day) << c.text;
}

TEST(sqlDate, ParsersByPositionAndBySeparator)
{
    // The result and the null state are separate answers. A text that is empty, too short or
    // without usable parts gives null and still returns true; false is kept for a complete date
    // that does not exist, such as 31 February.
    struct Case
    {
        const char* name;
        bool datetime;
        const char* pattern;
        const char* text;
        const char* canonical; // nullptr: the value is null
        bool result;
    } cases[] = {
        {"two-digit year, 20xx", false, "", "10/12/21", "2021/12/10", true},
        {"two-digit year, 19xx", false, "", "10/12/75", "1975/12/10", true},
        {"day first with time", true, "", "10/12/2021 08:05:03.7", "2021/12/10 08:05:03.007", true},
        {"sql order by fifth char", true, "", "2021-12-10 08:05:03.7", "2021/12/10 08:05:03.007", true},
        {"one-digit day and month", false, "", "1/2/2021", "2021/02/01", true},
        {"one-digit parts with time", true, "%2D/%2M/%4Y", "1/2/21 8:5", "2021/02/01 08:05:00.000", true},
        {"sql one-digit parts", false, "%4Y/%2M/%2D", "2021/2/1", "2021/02/01", true},
        {"digits only, fixed positions", false, "", "10122021", "2021/12/10", true},
        // Digits only at the fixed positions of each order, the time and
        // its milliseconds included (the digit 9 fills the separators).
        {"sql positions with milliseconds", true, "%4Y/%2M/%2D", "20219129109089059039456", "2021/12/10 08:05:03.456",
         true},
        {"sql positions, canonical load", true, "", "20219129109089059039456", "2021/12/10 08:05:03.456", true},
        {"day-first positions with milliseconds", true, "%2D/%2M/%4Y", "10912920219089059039456",
         "2021/12/10 08:05:03.456", true},
        // Parts beyond their range are brought to the nearest bound.
        {"hour 24", true, "", "2021/12/10 24:00:00.000", "2021/12/10 23:00:00.000", true},
        {"hour 23 kept", true, "", "2021/12/10 23:59:59.999", "2021/12/10 23:59:59.999", true},
        {"minute and second 60", true, "", "10/12/2021 08:60:60", "2021/12/10 08:59:59.000", true},
        {"day 32", false, "", "2021/12/32", "2021/12/31", true},
        {"month 0", false, "", "2021/00/10", "2021/01/10", true},
        {"too short for day first", false, "%2D/%2M/%4Y", "1012202", nullptr, true},
        {"two parts only", false, "", "3/4", nullptr, true},
        {"sql order too short", false, "%4Y/%2M/%2D", "202", nullptr, true},
        {"four zeros", false, "%4Y/%2M/%2D", "0000", "1900/01/01", true},
        {"year alone", false, "%4Y", "2021", "2021/01/01", true},
        {"month brought into range", false, "", "10/13/2021", "2021/12/10", true},
        {"day zero brought to 1", false, "", "00/12/2021", "2021/12/01", true},
        {"31 February", false, "", "31/02/2021", nullptr, false},
        {"29 February of a leap year", false, "", "29/02/2020", "2020/02/29", true},
        {"29 February otherwise", true, "", "2021-02-29 10:00", nullptr, false},
        {"garbage", false, "%2D/%2M/%4Y", "abcdefghij", nullptr, true},
        {"empty", false, "", "", nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The value starts as a real date with every time part at 1, so a null result must come
        // from the parser, and a part left over from before would show in the canonical text.
        std::unique_ptr<sqlGenericDate> v;
        if (c.datetime)
            v = std::make_unique<sqlDatetime>(2000, 1, 1, 1, 1, 1, 1);
        else
            v = std::make_unique<sqlDate>(2000, 1, 1);
        // The row's name decides the route: a name containing "canonical load" goes through Load,
        // the others through SetString with their pattern. Renaming such a row changes what it
        // tests.
        const bool canonicalLoad = std::string(c.name).find("canonical load") != std::string::npos;
        EXPECT_EQ(canonicalLoad ? v->Load(c.text) : v->SetString(c.text, c.pattern), c.result);
        if (c.canonical)
        {
            EXPECT_FALSE(v->IsNull());
            EXPECT_EQ(v->UnLoad(), c.canonical);
        }
        else
            EXPECT_TRUE(v->IsNull());
    }
}

TEST(sqlDate, CanonicalAndDisplayTextsRoundTrip)
{
    // The years stay between 1950 and 2049, the span a two-digit year can express, and so survive
    // the "%2Y" patterns. 1950 and 2049 are its two ends.
    const sqlDatetime values[] = {
        sqlDatetime(2021, 12, 10, 8, 5, 3, 7),  sqlDatetime(1975, 1, 1, 0, 0, 0, 0),
        sqlDatetime(2049, 2, 28, 23, 59, 59, 999), sqlDatetime(1950, 6, 30, 12, 0, 1, 10),
        sqlDatetime(2000, 2, 29, 1, 2, 3, 456),
    };
    const char* datetimePatterns[] = {"%2D/%2M/%4Y %2h:%2m:%2s.%3f", "%2D/%2M/%4Y %2h:%2m:%2s.%-f",
                                      "%2D/%2M/%2Y %2h:%2m:%2s.%3f", "%4Y/%2M/%2D %2h:%2m:%2s.%3f",
                                      "%4Y-%2M-%2D %2h:%2m:%2s.%-f"};
    const char* datePatterns[] = {"%2D/%2M/%4Y", "%2D/%2M/%2Y", "%4Y/%2M/%2D", "%4Y-%2M-%2D"};
    for (const auto& v : values)
    {
        SCOPED_TRACE(v.UnLoad().ToStdString());
        for (const char* p : datetimePatterns)
        {
            sqlDatetime back;
            // The same pattern writes and reads. It works with "%-f" as well because the digits
            // are read as a count: 10 ms is written "10" and comes back as 10.
            back.SetString(v.Format(p), p);
            EXPECT_EQ(back.Compare(v), 0) << p << " " << v.Format(p);
        }
        const sqlDate date(v.GetYear(), v.GetMonth(), v.GetDay());
        for (const char* p : datePatterns)
        {
            sqlDate back;
            back.SetString(date.Format(p), p);
            EXPECT_EQ(back.Compare(date), 0) << p;
        }
        // Canonical texts of the three classes.
        sqlDatetime t;
        EXPECT_TRUE(t.Load(v.UnLoad()));
        EXPECT_EQ(t.UnLoad(), v.UnLoad());
        sqlDate d;
        EXPECT_TRUE(d.Load(date.UnLoad()));
        EXPECT_EQ(d.UnLoad(), date.UnLoad());
        // The small class drops seconds and milliseconds from its canonical text, so the texts are
        // compared here and not the full values.
        const sqlSmallDatetime small(v);
        sqlSmallDatetime s;
        EXPECT_TRUE(s.Load(small.UnLoad()));
        EXPECT_EQ(s.UnLoad(), small.UnLoad());
        EXPECT_EQ(small.UnLoad().length(), 16u); // stops at the minute
    }
    EXPECT_EQ(sqlDatetime(2021, 12, 10, 8, 5, 3, 7).UnLoad(), "2021/12/10 08:05:03.007");
    EXPECT_EQ(sqlSmallDatetime(2021, 12, 10, 8, 5, 3, 7).UnLoad(), "2021/12/10 08:05");
    // The literal of the small class keeps the seconds and milliseconds that its canonical text
    // leaves out.
    EXPECT_EQ(sqlSmallDatetime(2021, 12, 10, 8, 5, 3, 7).GetSQL(), "'2021/12/10 08:05:03.007'");
    EXPECT_EQ(sqlDate(2021, 12, 10).GetSQL(), "'2021/12/10'");
    EXPECT_EQ(sqlDate().GetSQL(), "null");
    EXPECT_EQ(sqlDate().UnLoad(), "");
    sqlDate d(2021, 1, 1);
    EXPECT_TRUE(d.Load(""));
    EXPECT_TRUE(d.IsNull());
}

TEST(sqlDate, ClassConstants)
{
    sqlDate d;
    sqlDatetime t;
    sqlSmallDatetime s;
    EXPECT_EQ(d.GetType(), sqlTypeDate);
    EXPECT_EQ(t.GetType(), sqlTypeDatetime);
    // The small class reports the same type code as the full one, so the code alone cannot tell
    // them apart.
    EXPECT_EQ(s.GetType(), sqlTypeDatetime);
    EXPECT_EQ(d.GetWidth(), 8);
    EXPECT_EQ(t.GetWidth(), 16);
    // Three 16-bit parts make 6 bytes; a datetime has six of them and a 32-bit count of
    // milliseconds, 16 bytes in all.
    EXPECT_EQ(d.GetSize(), 6);
    EXPECT_EQ(s.GetSize(), 16);
    EXPECT_TRUE(d.IsDate());
    EXPECT_TRUE(d.IsNull());
    EXPECT_EQ(sizeof(sqlDateParts), 16u);
    // The storage is that of the ODBC structures: year, month, day, ...
    sqlDatetime v(2021, 12, 10, 8, 5, 3, 7);
    const auto* parts = static_cast<const uint16_t*>(v.GetBuffer());
    EXPECT_EQ(parts[0], 2021);
    EXPECT_EQ(parts[1], 12);
    EXPECT_EQ(parts[2], 10);
    EXPECT_EQ(parts[3], 8);
    // The six 16-bit parts fill 12 bytes, so the 32-bit milliseconds start at the seventh
    // position.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(parts + 6), 7u);
}

TEST(sqlDate, CompareCalcAndCopy)
{
    EXPECT_EQ(sqlDate(2021, 12, 10).Compare(sqlDate(2021, 11, 30)), 1);
    EXPECT_LT(sqlDate(2020, 12, 10).Compare(sqlDate(2021, 1, 1)), 0);
    // The class on the left decides how far the comparison goes. A date looks at the day only and
    // finds the two equal in spite of the 08:00 on the right.
    EXPECT_EQ(sqlDate(2021, 12, 10).Compare(sqlDatetime(2021, 12, 10, 8, 0, 0, 0)), 0);
    EXPECT_LT(sqlDatetime(2021, 12, 10, 8, 0, 0, 0).Compare(sqlDatetime(2021, 12, 10, 8, 0, 0, 1)), 0);
    EXPECT_EQ(sqlDate().Compare(sqlDate(2021, 1, 1)), -1);
    EXPECT_EQ(sqlDate(2021, 1, 1).Compare(sqlDate()), 1);

    const sqlDate a(2021, 12, 10);
    const sqlDatetime aTime(2021, 12, 10, 8, 0, 0, 0);
    sqlDatetime r;
    // A null operand makes the result null, as it does for numbers; 'M' does not fall back to the
    // date that is present.
    r.Calc('M', a, sqlDate());
    EXPECT_TRUE(r.IsNull());
    r.Calc('M', a, aTime); // equal by the first operand's class: the first
    EXPECT_EQ(r.UnLoad(), "2021/12/10 00:00:00.000");
    r.Calc('m', a, aTime); // equal: the second
    EXPECT_EQ(r.UnLoad(), "2021/12/10 08:00:00.000");
    r.Calc('M', sqlDate(2020, 1, 1), sqlDate(2022, 1, 1));
    EXPECT_EQ(r.UnLoad(), "2022/01/01 00:00:00.000");
    r.Calc('M', r, sqlDate(2023, 5, 5)); // the target may be an operand
    EXPECT_EQ(r.UnLoad(), "2023/05/05 00:00:00.000");
    r.Calc('+', a, a);
    EXPECT_TRUE(r.IsNull());
    {
        AssertCounter asserts;
        sqlDate x(2021, 1, 1);
        // Adding a number to a date with CalcLong is not supported: it raises one assertion and
        // leaves the target null. The block limits the counter to this call.
        x.CalcLong('+', a, 1);
        EXPECT_TRUE(x.IsNull());
        EXPECT_EQ(asserts.Count(), 1);
    }

    // The target's own time is set to non-zero parts first, to show that copying a date clears
    // them and does not merge the two values.
    sqlDatetime target(2000, 1, 1, 5, 5, 5, 5);
    EXPECT_TRUE(a.CopyTo(&target));
    EXPECT_EQ(target.UnLoad(), "2021/12/10 00:00:00.000");
    sqlDate date;
    EXPECT_TRUE(aTime.CopyTo(&date));
    EXPECT_EQ(date.UnLoad(), "2021/12/10");
    EXPECT_TRUE(sqlDate().CopyTo(&date));
    EXPECT_TRUE(date.IsNull());
    EXPECT_FALSE(a.CopyTo(nullptr));

    std::unique_ptr<sqlData> clone(sqlSmallDatetime(2021, 12, 10, 8, 5, 3, 7).Clone());
    // Asks for the real class, since the type code is the same for both datetime classes. A clone
    // of the wrong class would show seconds in its canonical text.
    EXPECT_NE(dynamic_cast<sqlSmallDatetime*>(clone.get()), nullptr);
    EXPECT_EQ(clone->UnLoad(), "2021/12/10 08:05");
}

TEST(sqlDate, LocalDateTimes)
{
    ScopedTimeZone zone("Europe/Paris");
    const sqlDatetime t(2021, 12, 10, 8, 5, 3, 7);
    const wxDateTime dt = t.GetDateTime();
    ASSERT_TRUE(dt.IsValid());
    EXPECT_EQ(dt.GetYear(), 2021);
    EXPECT_EQ(dt.GetMonth(), wxDateTime::Dec);
    EXPECT_EQ(dt.GetDay(), 10);
    EXPECT_EQ(dt.GetHour(), 8);
    EXPECT_EQ(dt.GetMinute(), 5);
    EXPECT_EQ(dt.GetSecond(), 3);
    EXPECT_EQ(dt.GetMillisecond(), 7);
    EXPECT_EQ(dt.GetTicks(), 1639119903); // 07:05:03 UTC: Paris is one hour ahead in winter

    sqlDatetime back;
    // The instant is converted to local time as it is stored: Paris is two hours ahead of UTC in
    // July, so 10:00 becomes 12:00.
    EXPECT_TRUE(back.SetDateTime(wxDateTime(static_cast<time_t>(1625911200)))); // 2021-07-10 10:00 UTC
    EXPECT_EQ(back.UnLoad(), "2021/07/10 12:00:00.000"); // summer time
    // An invalid wxDateTime is refused and also makes the value null; the date stored just before
    // is not kept.
    EXPECT_FALSE(back.SetDateTime(wxDateTime()));
    EXPECT_TRUE(back.IsNull());

    const wxDateTime fallback(1, wxDateTime::Jan, 2000);
    EXPECT_EQ(sqlDatetime().GetDateTime(fallback), fallback);
    // GetInt on a date value is its hour, so a plain date gives 0 and a null value the default.
    EXPECT_EQ(sqlDatetime(2021, 1, 1, 13, 0, 0, 0).GetInt(-1), 13);
    EXPECT_EQ(sqlDate(2021, 1, 1).GetInt(-1), 0);
    EXPECT_EQ(sqlDate().GetInt(-1), -1);

    sqlDate now;
    EXPECT_TRUE(now.SetNow());
    EXPECT_EQ(now.GetYear(), wxDateTime::Now().GetYear());
    EXPECT_EQ(sqlDate::FormatToday(), wxDateTime::Today().Format("%d/%m/%Y"));
}

TEST(sqlDate, HourAsIntegerIsTheStoredHour)
{
    // The hour read and replaced by GetInt and SetInt is the stored one, in
    // any time zone, on a daylight-saving day and with large milliseconds.
    ScopedTimeZone zone("Europe/Paris");
    // Only the hour may change. In Paris the clocks went from 2:00 to 3:00 on 28 March 2021, so a
    // route through local time would shift 02:30. The first row holds 5000 milliseconds, which
    // must stay as they are and not be carried into the seconds.
    struct Case
    {
        const char* value;
        int hour;
        int newHour;
        const char* after;
    } cases[] = {
        {"2021/12/10 23:59:59.5000", 23, 5, "2021/12/10 05:59:59.5000"},
        {"2021/03/28 02:30:00.000", 2, 2, "2021/03/28 02:30:00.000"}, // not a local time in Paris
        {"2021/03/28 05:10:00.000", 5, 2, "2021/03/28 02:10:00.000"},
        {"2021/10/31 02:30:00.000", 2, 3, "2021/10/31 03:30:00.000"}, // a local time met twice
        {"2021/02/28 00:00:00.000", 0, 23, "2021/02/28 23:00:00.000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        sqlDatetime t;
        t.Load(c.value);
        EXPECT_EQ(t.GetInt(-1), c.hour);
        t.SetInt(c.newHour);
        EXPECT_EQ(t.UnLoad(), c.after);
        sqlSmallDatetime s;
        s.Load(c.value);
        EXPECT_EQ(s.GetInt(-1), c.hour);
        s.SetInt(c.newHour);
        // The literal is compared because the small class's canonical text stops at the minute and
        // would hide a change in the seconds or milliseconds.
        EXPECT_EQ(s.GetSQL(), wxString("'") + c.after + "'");
    }
    // Outside the hours of a day, or on a null value: reported, unchanged.
    AssertCounter asserts;
    sqlDatetime t(2021, 12, 10, 8, 0, 0, 0);
    t.SetInt(24);
    t.SetInt(-1);
    sqlDatetime none;
    none.SetInt(5);
    EXPECT_EQ(asserts.Count(), 3);
    EXPECT_EQ(t.UnLoad(), "2021/12/10 08:00:00.000");
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.GetInt(-1), -1);
}

TEST(sqlDate, SecondsAcrossMidnight)
{
    // The day moves with the seconds in both directions, over the ends of months and years, and
    // the milliseconds become 0. In the last row two days and one second before 12:00 on the 10th
    // is 11:59:59 on the 8th.
    struct Case
    {
        const char* start;
        int64_t seconds;
        const char* result;
    } cases[] = {
        {"2021/12/10 08:05:03.007", 10, "2021/12/10 08:05:13.000"},
        {"2021/12/31 23:59:50.000", 20, "2022/01/01 00:00:10.000"},
        {"2021/12/10 00:00:10.000", -20, "2021/12/09 23:59:50.000"},
        {"2021/03/01 00:00:00.000", -1, "2021/02/28 23:59:59.000"},
        {"2021/12/10 12:00:00.000", 3 * 86400, "2021/12/13 12:00:00.000"},
        {"2021/12/10 12:00:00.000", -2 * 86400 - 1, "2021/12/08 11:59:59.000"},
    };
    for (const auto& c : cases)
    {
        sqlDatetime t;
        t.Load(c.start);
        t.AddSeconds(c.seconds);
        EXPECT_EQ(t.UnLoad(), c.result) << c.start << " + " << c.seconds;
    }
    // Counted in milliseconds since midnight: 3600 + 120 + 3 = 3723 seconds, times 1000, plus 4.
    EXPECT_EQ(sqlDatetime(2021, 12, 10, 1, 2, 3, 4).GetTimeOfDay(), 3723004);
}

TEST(sqlDate, PlacedCopies)
{
    const sqlDatetime t(2021, 12, 10, 8, 5, 3, 7);
    // The array below has exactly this size, so the check has to come before CloneAt builds the
    // copy in it.
    ASSERT_EQ(t.GetPlacementSize(), sizeof(sqlDatetime));
    alignas(sqlData::kPlacementAlign) unsigned char storage[sizeof(sqlDatetime)];
    sqlData* copy = t.CloneAt(storage);
    EXPECT_EQ(copy->UnLoad(), t.UnLoad());
    // Ends the copy's life without freeing memory, as the array belongs to the test.
    copy->~sqlData();
    EXPECT_EQ(sqlSmallDatetime().GetPlacementSize(), sizeof(sqlSmallDatetime));
}
