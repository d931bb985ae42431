/*
 * Reads dates and date-times from text, writes them back as text, and compares and shifts them. A
 * text is cut into parts, either year first or day first, which go through SetParts and the
 * class's own Set to StoreParts; there each part is brought into range, and a day the month lacks
 * makes the value null. The way out takes a snapshot of the parts with PartsOf and renders it with
 * FormatParts, using the caller's pattern or one supplied by the class. Day arithmetic and weekday
 * names share one count of days that starts at 1 January 1900, a Monday. Time parts are read
 * through virtual getters, so a plain date answers 0 for them.
 */
#include "sqlDate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "advString.h"
#include "advTools.h"

namespace
{
const wchar_t* const kMonthNames[] = {L"Janvier", L"F\u00e9vrier", L"Mars",      L"Avril",   L"Mai",      L"Juin",
                                      L"Juillet", L"Ao\u00fbt",    L"Septembre", L"Octobre", L"Novembre", L"D\u00e9cembre"};
const wchar_t* const kMonthAbbrev[] = {L"Jan", L"F\u00e9v", L"Mar", L"Avr", L"Mai", L"Jui",
                                      L"Jul", L"Ao\u00fb", L"Sep", L"Oct", L"Nov", L"D\u00e9c"};
// The list starts on Monday because day 0, 1 January 1900, was a Monday: a day number modulo 7 is
// the index here. The abbreviations below must keep the same order.
const wchar_t* const kDayNames[] = {L"Lundi", L"Mardi", L"Mercredi", L"Jeudi", L"Vendredi", L"Samedi", L"Dimanche"};
const wchar_t* const kDayAbbrev[] = {L"Lun", L"Mar", L"Mer", L"Jeu", L"Ven", L"Sam", L"Dim"};

enum Directive
{
    kYear4,
    kYear2,
    kMonth2,
    kMonthName,
    kMonthShortName,
    kDay2,
    kDayName,
    kDayShortName,
    kHour2,
    kMinute2,
    kSecond2,
    kMilli3,
    kMilliFree
};

// Tried in this order at every '%'; the first exact match wins.
const struct
{
    const char* text;
    Directive id;
} kDirectives[] = {{"%4Y", kYear4},      {"%2Y", kYear2},     {"%2M", kMonth2},    {"%aM", kMonthName},
                   {"%a3M", kMonthShortName}, {"%2D", kDay2},      {"%aD", kDayName},   {"%a3D", kDayShortName},
                   {"%2h", kHour2},      {"%2m", kMinute2},   {"%2s", kSecond2},   {"%3f", kMilli3},
                   {"%-f", kMilliFree}};

bool MatchesAt(const wxString& pattern, size_t pos, const char* text)
{
    // The length test comes first, so a pattern that ends in the middle of a directive, such as
    // "%4", is simply no match and is never read past its end.
    for (size_t k = 0; text[k]; ++k)
        if (pos + k >= pattern.length() || pattern[pos + k] != static_cast<wxUniChar>(text[k]))
            return false;
    return true;
}

// Decimal digits of a number, at least `width` of them, zero-padded ("%0*d").
void AppendNumber(wxString& out, int64_t value, int width)
{
    char buf[32];
    // The width is a minimum: 7 with width 3 gives "007", while 1234 keeps all its digits. A minus
    // sign counts towards the width, so -5 with width 4 gives "-005".
    const int n = std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    out.append(advString::WidenAscii(buf, n > 0 ? static_cast<size_t>(n) : 0));
}

int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : v > high ? high : v; }

// A part of a text read at a fixed position: leading base-10 integer of the
// `length` characters from `pos` (to the end when length is negative).
int64_t PartAt(const wxString& text, size_t pos, int length)
{
    if (pos >= text.length())
        return 0;
    return sqlLong::LeadingInteger(length < 0 ? text.Mid(pos) : text.Mid(pos, static_cast<size_t>(length)));
}

// A text written with separators between its parts ("1/2/2021 8:05"): the
// runs of digits, in order. False when the text (surrounding blanks aside)
// holds digits only, so that the fixed positions apply.
bool SplitBySeparators(const wxString& text, std::vector<int64_t>& parts)
{
    // Blanks are trimmed from a copy, so that they alone do not count as separators; the caller's
    // text keeps its positions.
    wxString t = text;
    t.Trim(true).Trim(false);
    bool separated = false;
    for (wxString::const_iterator it = t.begin(); it != t.end(); ++it)
        if (*it < '0' || *it > '9')
        {
            separated = true;
            break;
        }
    if (!separated)
        return false;
    parts.clear();
    bool inRun = false;
    int64_t value = 0;
    for (wxString::const_iterator it = t.begin(); it != t.end(); ++it)
    {
        if (*it >= '0' && *it <= '9')
        {
            // The cap keeps a very long run of digits from overflowing: ten times the cap plus 9
            // still fits in 64 bits. It lies far above the range of every part, so later clamping
            // gives the same result.
            value = std::min<int64_t>(value * 10 + (*it - '0'), 1000000000000LL);
            inRun = true;
        }
        else if (inRun)
        {
            // A part is stored only when a run of digits ends, so several separators in a row add
            // no empty part. "1/2/2021 8:05" gives 1, 2, 2021, 8, 5. A minus sign is a separator
            // too, hence no part is negative.
            parts.push_back(value);
            value = 0;
            inRun = false;
        }
    }
    // A run that reaches the end of the text has no separator after it to store it.
    if (inRun)
        parts.push_back(value);
    return true;
}

int64_t PartOr(const std::vector<int64_t>& parts, size_t i, int64_t absent)
{
    return i < parts.size() ? parts[i] : absent;
}

// The year limits follow the 16-bit signed year field of sqlDateParts; clamping to them comes
// before the narrowing cast.
constexpr int kMaxYear = std::numeric_limits<int16_t>::max();
constexpr int kMinYear = std::numeric_limits<int16_t>::min();
} // namespace

// ---------------------------------------------------------------- calendar

int sqlGenericDate::YearLength(int year)
{
    return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 366 : 365;
}

int sqlGenericDate::MonthLength(int year, int month)
{
    switch (month)
    {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return YearLength(year) == 366 ? 29 : 28;
    // A month outside 1 to 12 has no days, so a check of a day from 1 up against this length fails
    // for it.
    default:
        return 0;
    }
}

int sqlGenericDate::DayNumber(int year, int month, int day)
{
    // Leap years in [1, y] for y >= 0.
    auto leaps = [](int64_t y) { return y / 4 - y / 100 + y / 400; };
    // Whole years come first, then the months before this one, then the day. For 1 March 2000: 365
    // * 100 = 36500, plus 484 - 460 = 24 leap days, plus 31 + 29, plus 0, gives 36584. Parts that
    // are all 0 give -1, which callers using the result as an index must allow for.
    int64_t n = 0;
    if (year > 1900)
        n = 365LL * (year - 1900) + leaps(year - 1) - leaps(1899);
    for (int m = 1; m < month && m <= 12; ++m)
        n += MonthLength(year, m);
    n += day - 1;
    return static_cast<int>(n);
}

int sqlGenericDate::GetDayNumber() const
{
    return DayNumber(GetYear(), GetMonth(), GetDay());
}

void sqlGenericDate::SetDayNumber(int n)
{
    // The upper limit is the last day whose year fits the stored field. It is computed once, on
    // the first call.
    static const int kLast = DayNumber(kMaxYear, 12, 31);
    n = std::clamp(n, 0, kLast);
    // Start from a year that cannot lie past the date, then walk forward.
    int year = 1900 + n / 366;
    // No year is longer than 366 days, so the division can only give a year too early, never too
    // late. For n = 36584 it gives 1999, starting at day 36159; one step reaches 2000 at 36524,
    // then January and February bring the total to 36584, and the date is 1 March.
    int total = DayNumber(year, 1, 1);
    while (n >= total + YearLength(year))
    {
        total += YearLength(year);
        ++year;
    }
    int month = 1;
    while (month < 12 && n >= total + MonthLength(year, month))
    {
        total += MonthLength(year, month);
        ++month;
    }
    // The day within the month counts from 1, hence the + 1. The time is reset to midnight, so a
    // caller that wants to keep it must set it again afterwards.
    Set(year, month, n - total + 1, 0, 0, 0, 0);
}

void sqlGenericDate::AddDays(int n)
{
    // The sum is made in 64 bits because a large n could overflow an int. A target before day 0
    // ends up on 1 January 1900.
    const int64_t target = static_cast<int64_t>(GetDayNumber()) + n;
    SetDayNumber(static_cast<int>(Clamp(target, 0, std::numeric_limits<int>::max())));
}

int sqlGenericDate::GetDayOfWeek() const
{
    return GetDayNumber() % 7 + 1;
}

int sqlGenericDate::DayOfWeekFromText(const wxString& text)
{
    // The comparison is exact, so only lower-case text is recognised: "lundi" gives 1, but "Lundi"
    // gives -1.
    if (text.length() < 2)
        return -1;
    static const char* const names[] = {"lu", "ma", "me", "je", "ve", "sa", "di"};
    for (int i = 0; i < 7; ++i)
        if (text[0] == static_cast<wxUniChar>(names[i][0]) && text[1] == static_cast<wxUniChar>(names[i][1]))
            return i + 1;
    return -1;
}

// ---------------------------------------------------------------- storing parts

bool sqlGenericDate::StoreParts(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                                int64_t second, int64_t millisecond, bool withTime)
{
    // The parts are built in a local copy and reach m_parts only once the day has been checked.
    // Month and day are clamped before that check: day 45 of January 2021 becomes the 31st and is
    // kept, while day 45 of February becomes 31, exceeds 28 and makes the value null.
    sqlDateParts p;
    p.year = static_cast<int16_t>(Clamp(year, kMinYear, kMaxYear));
    p.month = static_cast<uint16_t>(Clamp(month, 1, 12));
    p.day = static_cast<uint16_t>(Clamp(day, 1, 31));
    // A day the month does not have is never kept: such a value could not be
    // handed to the date-time library nor compared as a real date.
    if (p.day > MonthLength(p.year, p.month))
    {
        SetNull(true);
        return false;
    }
    if (withTime)
    {
        p.hour = static_cast<uint16_t>(Clamp(hour, 0, 23));
        p.minute = static_cast<uint16_t>(Clamp(minute, 0, 59));
        p.second = static_cast<uint16_t>(Clamp(second, 0, 59));
        // Milliseconds are limited by the field's size, not to 999, so a larger count is kept as
        // it is.
        p.millisecond = static_cast<uint32_t>(Clamp(millisecond, 0, std::numeric_limits<uint32_t>::max()));
    }
    m_parts = p;
    m_null = false;
    return true;
}

bool sqlGenericDate::SetFrom(const sqlGenericDate& other)
{
    // Copying a null counts as a success. Otherwise the parts pass through this class's Set, so a
    // date that takes its value from a date-time drops the time.
    if (other.IsNull())
    {
        SetNull(true);
        return true;
    }
    return Set(other.GetYear(), other.GetMonth(), other.GetDay(), other.GetHour(), other.GetMinute(),
               other.GetSecond(), other.GetMillisecond());
}

bool sqlDate::Set(int year, int month, int day, int, int, int, int64_t)
{
    return StoreParts(year, month, day, 0, 0, 0, 0, false);
}

bool sqlDatetime::Set(int year, int month, int day, int hour, int minute, int second, int64_t millisecond)
{
    return StoreParts(year, month, day, hour, minute, second, millisecond, true);
}

bool sqlGenericDate::SetNow()
{
    SetDateTime(wxDateTime::UNow());
    return true;
}

// ---------------------------------------------------------------- texts

wxString sqlGenericDate::FormatParts(const wxString& pattern, const sqlDateParts& p)
{
    // Nothing here knows about null; Format, GetSQL and UnLoad test the flag before they call.
    wxString out;
    out.reserve(pattern.length() + 16);
    const size_t n = pattern.length();
    for (size_t i = 0; i < n;)
    {
        const wxUniChar c = pattern[i];
        if (c != '%')
        {
            out += c;
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto& d : kDirectives)
        {
            if (!MatchesAt(pattern, i, d.text))
                continue;
            matched = true;
            i += std::strlen(d.text);
            // The index is negative when the parts are all 0, since DayNumber then gives -1; the
            // name cases below test for that before reading their table.
            const int dayIndex = DayNumber(p.year, p.month, p.day) % 7;
            switch (d.id)
            {
            case kYear4: AppendNumber(out, p.year, 4); break;
            case kYear2:
            {
                // The year is written with at least four characters and the first two are dropped:
                // 2021 gives "21", and 5 gives "0005", then "05".
                wxString y;
                AppendNumber(y, p.year, 4);
                out += y.Mid(2);
                break;
            }
            case kMonth2: AppendNumber(out, p.month, 2); break;
            case kMonthName: out += (p.month >= 1 && p.month <= 12) ? kMonthNames[p.month - 1] : L"???"; break;
            case kMonthShortName: out += (p.month >= 1 && p.month <= 12) ? kMonthAbbrev[p.month - 1] : L"???"; break;
            case kDay2: AppendNumber(out, p.day, 2); break;
            case kDayName: out += dayIndex >= 0 ? kDayNames[dayIndex] : L"???"; break;
            case kDayShortName: out += dayIndex >= 0 ? kDayAbbrev[dayIndex] : L"???"; break;
            case kHour2: AppendNumber(out, p.hour, 2); break;
            case kMinute2: AppendNumber(out, p.minute, 2); break;
            case kSecond2: AppendNumber(out, p.second, 2); break;
            case kMilli3: AppendNumber(out, p.millisecond, 3); break;
            case kMilliFree: AppendNumber(out, p.millisecond, 1); break;
            }
            // The position has already moved past the directive, so the search must stop here;
            // going on would test the remaining directives against the text that follows it.
            break;
        }
        // A '%' that starts no known directive is copied as an ordinary character, and the scan
        // resumes just after it.
        if (!matched)
        {
            out += c;
            ++i;
        }
    }
    return out;
}

namespace
{
sqlDateParts PartsOf(const sqlGenericDate& d)
{
    // The virtual getters are used rather than m_parts, so each class decides which time parts it
    // shows.
    sqlDateParts p;
    p.year = static_cast<int16_t>(d.GetYear());
    p.month = static_cast<uint16_t>(d.GetMonth());
    p.day = static_cast<uint16_t>(d.GetDay());
    p.hour = static_cast<uint16_t>(d.GetHour());
    p.minute = static_cast<uint16_t>(d.GetMinute());
    p.second = static_cast<uint16_t>(d.GetSecond());
    p.millisecond = static_cast<uint32_t>(d.GetMillisecond());
    return p;
}
} // namespace

wxString sqlGenericDate::Format(const wxString& pattern, const wxString& nullText) const
{
    if (m_null)
        return nullText;
    return FormatParts(pattern.empty() ? wxString(DisplayPattern()) : pattern, PartsOf(*this));
}

wxString sqlGenericDate::GetSQL() const
{
    if (m_null)
        return "null";
    return "'" + FormatParts(SQLPattern(), PartsOf(*this)) + "'";
}

wxString sqlGenericDate::UnLoad() const
{
    // SetSQLString turns a text shorter than four characters into null, so this empty text loads
    // back as null.
    if (m_null)
        return wxString();
    return FormatParts(CanonicalPattern(), PartsOf(*this));
}

namespace
{
// The parts read from a text, before they are brought into range.
struct ReadParts
{
    int64_t year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;

    // The time parts: by separator from the fourth part on, or at their
    // fixed positions (11, 14, 17, 20 to the end) when the text reaches them.
    void ReadTime(const wxString& text, const std::vector<int64_t>* separated)
    {
        // The parts after the third are time parts in both the day-first and the year-first order.
        // Milliseconds are read as a whole number, not as a fraction: ".7" means 7 milliseconds,
        // which matches what "%-f" writes.
        if (separated)
        {
            hour = PartOr(*separated, 3, 0);
            minute = PartOr(*separated, 4, 0);
            second = PartOr(*separated, 5, 0);
            millisecond = PartOr(*separated, 6, 0);
            return;
        }
        const size_t n = text.length();
        // Hour, minute and second are read only when both their characters are present. A text of
        // exactly 20 characters passes the last test with nothing at position 20, and PartAt then
        // answers 0.
        hour = n > 12 ? PartAt(text, 11, 2) : 0;
        minute = n > 15 ? PartAt(text, 14, 2) : 0;
        second = n > 18 ? PartAt(text, 17, 2) : 0;
        millisecond = n > 19 ? PartAt(text, 20, -1) : 0;
    }
};
} // namespace

bool sqlGenericDate::SetParts(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                              int64_t millisecond)
{
    // Parts from a text can exceed an int, so they are narrowed here before the cast. The limits
    // -1 and 99 lie outside the valid ranges on purpose: a bad value stays bad and StoreParts
    // applies the real limits.
    return Set(static_cast<int>(Clamp(year, kMinYear, kMaxYear)), static_cast<int>(Clamp(month, -1, 99)),
               static_cast<int>(Clamp(day, -1, 99)), static_cast<int>(Clamp(hour, -1, 99)),
               static_cast<int>(Clamp(minute, -1, 99)), static_cast<int>(Clamp(second, -1, 99)), millisecond);
}

bool sqlGenericDate::SetSQLString(const wxString& text)
{
    if (text.length() < 4)
    {
        SetNull(true);
        return true;
    }
    std::vector<int64_t> parts;
    ReadParts p;
    if (SplitBySeparators(text, parts))
    {
        // A missing month or day counts as 1, so "2021/03" is 1 March 2021.
        p.year = PartOr(parts, 0, 0);
        p.month = PartOr(parts, 1, 1);
        p.day = PartOr(parts, 2, 1);
        p.ReadTime(text, &parts);
    }
    else
    {
        const size_t n = text.length();
        p.year = PartAt(text, 0, 4);
        p.month = n > 6 ? PartAt(text, 5, 2) : 1;
        p.day = n > 9 ? PartAt(text, 8, 2) : 1;
        p.ReadTime(text, nullptr);
    }
    // Year 0 also stands for a text with no digits at all, which therefore gives 1 January 1900.
    if (p.year < 1)
        p.year = 1900;
    return SetParts(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
}

bool sqlGenericDate::SetString(const wxString& text, const wxString& pattern)
{
    if (text.empty())
    {
        SetNull(true);
        return true;
    }
    bool dayFirst;
    // Without a pattern, the fifth character decides: in "2021/01/02" it is a '/', so the year
    // comes first; in "01/02/2021" it is a digit, so the day does.
    if (pattern.empty())
        dayFirst = !(text.length() > 4 && (text[4] < '0' || text[4] > '9'));
    else
        dayFirst = pattern.StartsWith("%2D/%2M/");
    if (!dayFirst)
        return SetSQLString(text);

    std::vector<int64_t> parts;
    ReadParts p;
    const bool separated = SplitBySeparators(text, parts);
    // Too short for the day, the month and the year: null.
    if (separated ? parts.size() < 3 : text.length() < 8)
    {
        SetNull(true);
        return true;
    }
    if (separated)
    {
        p.day = parts[0];
        p.month = parts[1];
        p.year = parts[2];
    }
    else
    {
        p.day = PartAt(text, 0, 2);
        p.month = PartAt(text, 3, 2);
        p.year = PartAt(text, 6, 4);
    }
    p.ReadTime(text, separated ? &parts : nullptr);
    // A two-digit year is placed between 1950 and 2049: 49 becomes 2049 and 50 becomes 1950. This
    // holds only for day-first texts.
    if (p.year <= 99)
        p.year += p.year < 50 ? 2000 : 1900;
    return SetParts(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
}

// ---------------------------------------------------------------- window library date-times

wxDateTime sqlGenericDate::GetDateTime(const wxDateTime& def) const
{
    if (m_null)
        return def;
    const int year = GetYear(), month = GetMonth(), day = GetDay();
    // GetBuffer hands out the storage itself, so the parts may not have passed through StoreParts.
    // They are checked before wxDateTime is built from them, and the caller's default is returned
    // if they make no real date.
    if (month < 1 || month > 12 || day < 1 || day > MonthLength(year, month) || GetHour() > 23 ||
        GetMinute() > 59 || GetSecond() > 59)
        return def;
    wxDateTime dt(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                  static_cast<wxDateTime::wxDateTime_t>(GetHour()), static_cast<wxDateTime::wxDateTime_t>(GetMinute()),
                  static_cast<wxDateTime::wxDateTime_t>(GetSecond()), 0);
    if (!dt.IsValid())
        return def;
    const int ms = GetMillisecond();
    // Milliseconds are added as a span because the stored count may exceed 999; 1500 then carries
    // one second over.
    if (ms != 0)
        dt += wxTimeSpan::Milliseconds(ms);
    return dt;
}

bool sqlGenericDate::SetDateTime(const wxDateTime& value)
{
    if (!value.IsValid())
    {
        SetNull(true);
        return false;
    }
    const wxDateTime::Tm tm = value.GetTm(wxDateTime::Local);
    // The library numbers months from 0, whereas this class counts from 1.
    return Set(tm.year, tm.mon + 1, tm.mday, tm.hour, tm.min, tm.sec, tm.msec);
}

// ---------------------------------------------------------------- copies, order, arithmetic

bool sqlGenericDate::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    // Between dates the parts are passed on directly; any other kind of target loads the canonical
    // text instead.
    if (auto* date = dynamic_cast<sqlGenericDate*>(target))
        return date->SetFrom(*this);
    return target->Load(UnLoad());
}

int sqlGenericDate::Compare(const sqlData& other) const
{
    // The base class decides first; only when it answers kBothValues are the parts compared.
    const int rule = sqlData::Compare(other);
    if (rule != kBothValues)
        return rule;
    const auto* o = dynamic_cast<const sqlGenericDate*>(&other);
    if (!advTools::Assert(o != nullptr))
        return UnLoad().compare(other.UnLoad());
    // Only the sign of the result has a meaning: the differences of years, months and the rest are
    // returned as they are.
    if (GetYear() != o->GetYear())
        return GetYear() - o->GetYear();
    if (GetMonth() != o->GetMonth())
        return GetMonth() - o->GetMonth();
    if (GetDay() != o->GetDay())
        return GetDay() - o->GetDay();
    // The left side decides whether the time counts. A plain date on the left compares by day
    // alone; a date-time on the left goes on to the time, and a plain date on the right then
    // counts as midnight.
    if (GetType() != sqlTypeDatetime)
        return 0;
    if (GetHour() != o->GetHour())
        return GetHour() - o->GetHour();
    if (GetMinute() != o->GetMinute())
        return GetMinute() - o->GetMinute();
    if (GetSecond() != o->GetSecond())
        return GetSecond() - o->GetSecond();
    const int64_t d = static_cast<int64_t>(GetMillisecond()) - o->GetMillisecond();
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

void sqlGenericDate::Calc(char op, const sqlData& first, const sqlData& second)
{
    const auto* a = dynamic_cast<const sqlGenericDate*>(&first);
    const auto* b = dynamic_cast<const sqlGenericDate*>(&second);
    if (!a || !b || a->IsNull() || b->IsNull() || (op != 'M' && op != 'm'))
    {
        SetNull(true);
        return;
    }
    const int c = a->Compare(*b);
    const sqlGenericDate* pick = op == 'M' ? (c >= 0 ? a : b) : (c < 0 ? a : b);
    const sqlDateParts p = PartsOf(*pick); // read before this value, maybe an operand, changes
    Set(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
}

// ---------------------------------------------------------------- date-time extras

void sqlDatetime::AddSeconds(int64_t n)
{
    const int64_t t = static_cast<int64_t>(GetHour()) * 3600 + GetMinute() * 60 + GetSecond() + n;
    // Whole days below the time, so that going back past midnight lands on
    // the evening of the day before.
    int64_t days = t / 86400;
    // Division rounds towards zero, so a negative remainder needs one more day back. From
    // 00:00:10, moving by -20 gives t = -10 and days = 0, corrected to -1; r is then 86390, which
    // is 23:59:50 on the day before.
    if (t % 86400 < 0)
        --days;
    const int64_t r = t - days * 86400;
    // AddDays resets the time to midnight, so the old time has to be read before it and the new
    // one set after it.
    AddDays(static_cast<int>(Clamp(days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    Set(GetYear(), GetMonth(), GetDay(), static_cast<int>(r / 3600), static_cast<int>(r % 3600 / 60),
        static_cast<int>(r % 60), 0);
}

int64_t sqlDatetime::GetTimeOfDay() const
{
    // 08:05:00.007 gives 485 minutes, 29100 seconds, and so 29100007.
    return ((static_cast<int64_t>(GetHour()) * 60 + GetMinute()) * 60 + GetSecond()) * 1000 + GetMillisecond();
}

wxString sqlDate::FormatToday(const wxString& pattern)
{
    sqlDate today;
    today.SetNow();
    return today.Format(pattern.empty() ? wxString("%2D/%2M/%4Y") : pattern);
}
