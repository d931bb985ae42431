/*
 * Keeps a time as 32-bit milliseconds in which values at or below zero stand for statuses, and
 * converts it to text, from text and into a sort order. Typed text goes through SetString, which
 * tries the status table before it reads digits; display goes through Format, which settles null
 * and status values before FormatTime interprets the pattern. Sums of hours, minutes and seconds
 * are built in 64 bits and saturated when stored. The [Pn] marker of a pattern steers both
 * rounding and digit parsing, so one pattern serves display and entry. Ranks share the number
 * storage but have their own order.
 */
#include "sqlChrono.h"

#include <limits>
#include <string>
#include <string_view>
#include <typeinfo>

#include "advPrintf.h"
#include "advString.h"
#include "advTools.h"
#include "sqlRankingStatus.h"

#if !wxUSE_UNICODE_WCHAR
#error "the chrono formatter reads wxString's wide-character storage directly"
#endif

namespace
{
constexpr int32_t kHour = 3600000;
constexpr int32_t kMinute = 60000;
constexpr int32_t kSecond = 1000;

// Used for an empty pattern: minutes and seconds with hundredths, hours
// only when there are some.
constexpr std::wstring_view kDefaultPattern = L"[P10]%-1h%-1m%2s.%2f";
constexpr std::wstring_view kDiff = L"[DIFF]";

// The view borrows the string's storage, so it must not outlive the wxString or be kept across a
// change to it.
std::wstring_view View(const wxString& text)
{
    return std::wstring_view(text.wx_str(), text.length());
}

bool Contains(const wxString& text, std::wstring_view part)
{
    return View(text).find(part) != std::wstring_view::npos;
}

int Sign(int64_t v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The leading integer of one part of a typed time, bounded so that a part
// times an hour still fits in 64 bits.
int64_t PartValue(const wxString& part)
{
    // At this bound the hour part gives 3.6e18, below the 64-bit limit of about 9.2e18, which
    // leaves room for the smaller units added to the same sum.
    constexpr int64_t kBound = 1000000000000LL;
    const int64_t v = sqlLong::LeadingInteger(part);
    return v > kBound ? kBound : v < -kBound ? -kBound : v;
}

// Output of the formatter: a buffer on the stack for the usual short texts,
// so that formatting a cell makes one allocation (the result).
class Writer
{
public:
    void Put(wchar_t c)
    {
        // Flushing waits for the character after a full buffer, so a text of exactly 96 characters
        // still needs no spill.
        if (m_length == kSize)
            Flush();
        m_buffer[m_length++] = c;
    }

    // Decimal digits of a non-negative number, zero-padded to `width`.
    void Number(int64_t value, int width)
    {
        wchar_t digits[24];
        int n = 0;
        // Testing after the first digit makes zero come out as "0" rather than as nothing.
        do
        {
            digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int i = n; i < width; ++i)
            Put(L'0');
        // The digits were collected lowest first, so they are written from the end.
        while (n > 0)
            Put(digits[--n]);
    }

    wxString Text()
    {
        // An empty spill means Flush never ran and the buffer holds the whole text.
        if (m_spill.empty())
            return wxString(m_buffer, m_length);
        Flush();
        return wxString(m_spill);
    }

private:
    void Flush()
    {
        m_spill.append(m_buffer, m_length);
        m_length = 0;
    }

    static constexpr size_t kSize = 96;
    wchar_t m_buffer[kSize];
    size_t m_length = 0;
    std::wstring m_spill;
};

// The fraction digits the pattern parse reads at a precision.
int FractionDigits(int precision)
{
    // These ranges must agree with the fraction steps of ParsePattern; otherwise the added or
    // dropped digits would move every unit to the wrong place.
    return precision < 10 ? 3 : precision < 100 ? 2 : precision < 1000 ? 1 : 0;
}

// A text typed with a fraction separator ('.' or ',') has its fraction
// fitted to the digits the precision reads, so that the digits read from the
// right land where the timekeeper meant them: a shorter fraction gets the
// missing zeros ("1:23.4" at hundredths is 83.40 s, not 12.34 s), a longer
// one loses the digits below the precision ("12:34.5" at seconds is 12:34,
// not 1:23:45; nothing is ever rounded). A text holding several points or
// commas ("12.34.56") uses them between its units, not before a fraction, and
// is read by its digits alone. Answers how many digits to add (negative: to
// drop) after the last digit of the text.
int FractionShift(std::wstring_view text, int wanted)
{
    const size_t separator = text.find_last_of(L".,");
    if (separator == std::wstring_view::npos || text.find_first_of(L".,") != separator)
        return 0;
    int typed = 0;
    // Counts digits alone, because the digit reader skips other characters too.
    for (size_t i = separator + 1; i < text.size(); ++i)
        if (text[i] >= L'0' && text[i] <= L'9')
            ++typed;
    return wanted - typed;
}
} // namespace

// ---------------------------------------------------------------- value

void sqlChrono::SetNull(bool flag)
{
    // Clearing the flag leaves the number as it is, so a null time that is made not null still
    // holds -1.
    m_null = flag;
    if (flag)
        m_value = -1;
}

wxString sqlChrono::GetSQL() const
{
    return advString::FromLong(m_null ? -1 : m_value);
}

int32_t sqlChrono::GetLong(int32_t) const
{
    return m_null ? -1 : m_value;
}

bool sqlChrono::SetLong(int32_t value)
{
    m_value = value;
    m_null = value == -1;
    return true;
}

bool sqlChrono::Load(const wxString& text)
{
    if (text.empty())
    {
        SetNull(true);
        return true;
    }
    m_value = Saturate(LeadingInteger(text));
    m_null = false;
    return true;
}

wxDateTime sqlChrono::GetDateTime(const wxDateTime& def) const
{
    // GetLong answers -1 for a null time, so null takes the same way out as the negative statuses.
    const int32_t n = GetLong();
    if (n < 0)
        return def.IsValid() ? def : wxDateTime::Today();
    int h = 0, m = 0, s = 0, ms = 0;
    SplitTime(n, h, m, s, ms);
    wxDateTime day = wxDateTime::Today();
    // Durations may exceed a day while a clock hour may not: 25 h becomes 01 h today.
    day.SetHour(static_cast<wxDateTime::wxDateTime_t>(h % 24));
    day.SetMinute(static_cast<wxDateTime::wxDateTime_t>(m));
    day.SetSecond(static_cast<wxDateTime::wxDateTime_t>(s));
    day.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(ms));
    return day;
}

bool sqlChrono::SetDateTime(const wxDateTime& value)
{
    // An invalid date is reported and leaves the stored time unchanged.
    if (!advTools::Assert(value.IsValid()))
        return false;
    StoreSum(int64_t(value.GetHour()) * kHour + int64_t(value.GetMinute()) * kMinute +
             int64_t(value.GetSecond()) * kSecond + value.GetMillisecond());
    return true;
}

void sqlChrono::StoreSum(int64_t sum)
{
    // Unlike SetLong, this does not turn a sum of -1 into null.
    m_value = Saturate(sum);
    m_null = false;
}

int sqlChrono::Compare(const sqlData& other) const
{
    return CompareOrdered(m_null ? -1 : m_value, other.GetLong(-1), false);
}

int sqlChronoInv::Compare(const sqlData& other) const
{
    return CompareOrdered(m_null ? -1 : m_value, other.GetLong(-1), true);
}

// ---------------------------------------------------------------- formatting

wxString sqlChrono::Format(const wxString& pattern, const wxString& nullText) const
{
    // In a difference the sign is a direction and zero is a real result, so this test must come
    // before the status rules below, which would read those numbers as statuses.
    if (Contains(pattern, kDiff))
        return m_null ? nullText : FormatTime(m_value, pattern);
    if (m_null)
        return nullText;
    if (m_value > 0)
        return FormatTime(m_value, pattern);
    // Zero appears as a time only when the pattern asks for it with %zero; the default pattern
    // never does.
    if (m_value == 0)
        return !pattern.empty() && Contains(pattern, L"%zero") ? FormatTime(0, pattern) : nullText;
    // Load can leave -1 in a value that is not null, and it must look the same as a null time.
    if (m_value == -1)
        return nullText;
    const wxString word = sqlRankingStatus::Status(m_value);
    // A status number without a word is reported and shown in brackets, -950 as "(-950)", so the
    // cell still tells what is stored.
    if (!advTools::Assert(!word.empty()))
        return wxString::Format("(%d)", static_cast<int>(m_value));
    return Contains(pattern, L"%en") ? sqlRankingStatus::GetCodeInter(word) : sqlRankingStatus::GetCode(word);
}

wxString sqlChrono::FormatChrono(int32_t ms, const wxString& pattern)
{
    return sqlChrono(ms).Format(pattern, wxString());
}

wxString sqlChrono::FormatTime(int32_t ms, const wxString& pattern)
{
    std::wstring_view work = pattern.empty() ? kDefaultPattern : View(pattern);
    Writer out;
    // Widened before the sign is changed, because the lowest 32-bit number has no positive
    // counterpart in 32 bits.
    int64_t n = ms;
    if (n < 0)
    {
        out.Put(L'-');
        n = -n;
    }
    else if (n > 0 && work.starts_with(kDiff))
        out.Put(L'+');

    // Declared outside the block because `work` becomes a view of it and is read until the end of
    // the method.
    std::wstring stripped;
    if (work.find(kDiff) != std::wstring_view::npos)
    {
        // Removes every [DIFF], wherever it stands, so that a [Pn] marker behind a leading one
        // comes first and is skipped below.
        for (size_t at = 0; at < work.size();)
        {
            if (work.compare(at, kDiff.size(), kDiff) == 0)
                at += kDiff.size();
            else
                stripped += work[at++];
        }
        work = stripped;
    }

    // Hours are not reduced to a day, so 30 h shows as 30.
    const int64_t hours = n / kHour;
    const int64_t minutes = n % kHour / kMinute;
    const int64_t seconds = n % kMinute / kSecond;
    const int64_t totalSeconds = n / kSecond;
    const int64_t millis = n % kSecond;

    size_t i = 0;
    // Skips one leading bracket group; without a closing bracket the text is written out as it
    // stands.
    if (!work.empty() && work[0] == L'[')
    {
        const size_t close = work.find(L']');
        if (close != std::wstring_view::npos)
            i = close + 1;
    }
    while (i < work.size())
    {
        if (work[i] != L'%')
        {
            out.Put(work[i++]);
            continue;
        }
        const std::wstring_view d = work.substr(i);
        // The usual length of a directive; the branches for longer ones set their own.
        size_t used = 3;
        if (d.starts_with(L"%2h"))
            out.Number(hours, 2);
        else if (d.starts_with(L"%1h"))
            out.Number(hours, 1);
        else if (d.starts_with(L"%-1h"))
        {
            used = 4;
            if (hours >= 1)
            {
                out.Number(hours, 1);
                out.Put(L'h');
            }
        }
        else if (d.starts_with(L"%2m"))
            out.Number(minutes, 2);
        else if (d.starts_with(L"%1m"))
            out.Number(minutes, 1);
        else if (d.starts_with(L"%-1m"))
        {
            used = 4;
            // Minutes get two digits only behind hours. With the default pattern 3723450 gives
            // "1h02:03.45", 83450 gives "1:23.45" and 5000 gives "05.00".
            if (hours != 0 || minutes != 0)
            {
                out.Number(minutes, hours != 0 ? 2 : 1);
                out.Put(L':');
            }
        }
        else if (d.starts_with(L"%xs"))
            out.Number(totalSeconds, 1);
        else if (d.starts_with(L"%2s"))
            out.Number(seconds, 2);
        else if (d.starts_with(L"%1s"))
            out.Number(seconds, 1);
        else if (d.starts_with(L"%3f"))
            out.Number(millis, 3);
        else if (d.starts_with(L"%2f"))
            out.Number(millis / 10, 2);
        else if (d.starts_with(L"%1f"))
            out.Number(millis / 100, 1);
        else if (d.starts_with(L"%zero"))
            used = 5;
        else if (d.starts_with(L"%inv"))
            used = 4;
        else if (d.starts_with(L"%en"))
            used = 3;
        else
        {
            // An unknown directive is plain text: the percent sign goes out now and its letters
            // follow in the next turns.
            out.Put(L'%');
            used = 1;
        }
        i += used;
    }
    return out.Text();
}

int sqlChrono::GetPrecision(const wxString& pattern)
{
    const std::wstring_view p = View(pattern);
    // The marker counts only at the very start, so a pattern that begins with [DIFF] answers 1
    // even if [P10] follows.
    if (!p.starts_with(L"[P"))
        return 1;
    const size_t close = p.find(L']');
    if (close == std::wstring_view::npos || close < 1)
        return 1;
    // In "[P10]" the bracket closes at 4, so two characters are read from position 2. The result
    // is clamped because the number may exceed an int.
    const int64_t v = LeadingInteger(pattern.Mid(2, close - 2));
    return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
           : v < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                  : static_cast<int>(v);
}

wxString sqlChrono::GetDiffFormat(const wxString& pattern)
{
    // Differences at thousandths and hundredths are shown in total seconds, 83450 as "+83.45".
    // Since a missing marker counts as 1, such patterns get thousandths; the others keep their own
    // layout behind [DIFF].
    switch (GetPrecision(pattern))
    {
    case 1: return "[DIFF]%xs.%3f";
    case 10: return "[DIFF]%xs.%2f";
    default: return "[DIFF]" + pattern;
    }
}

// ---------------------------------------------------------------- precision

int32_t sqlChrono::Truncate(int32_t ms, int precision)
{
    // Numbers at or below zero are statuses, and cutting them would turn one status into another.
    if (ms <= 0 || precision == 1)
        return ms;
    // Any precision other than 1, 100 and 1000 cuts to hundredths: 12345 at 10 gives 12340, and so
    // it does at 50.
    const int32_t step = precision == 100 ? 100 : precision == 1000 ? 1000 : 10;
    return ms - ms % step;
}

int32_t sqlChrono::Round(int32_t ms, int precision)
{
    // Statuses pass unchanged, and a precision of 0 must leave here because the next step divides
    // by it.
    if (ms <= 0 || precision < 2)
        return ms;
    const int64_t rest = ms % precision;
    const int64_t down = int64_t(ms) - rest;
    // A half goes up: at precision 10, 12345 becomes 12350 and 12344 becomes 12340. Rounding up
    // near the 32-bit limit can pass it, hence the 64-bit sum and the saturation.
    return Saturate(2 * rest >= precision ? down + precision : down);
}

void sqlChrono::SetTruncated(int precision)
{
    if (!m_null)
        m_value = Truncate(m_value, precision);
}

void sqlChrono::SetRounded(int precision)
{
    if (!m_null)
        m_value = Round(m_value, precision);
}

void sqlChrono::SetRoundedToFormat(const wxString& pattern)
{
    SetRounded(GetPrecision(pattern));
}

// ---------------------------------------------------------------- parts

bool sqlChrono::SplitTime(int32_t value, int& hours, int& minutes, int& seconds, int& ms)
{
    // Division truncates toward zero, so a negative number gives parts that are negative or zero:
    // -61000 splits into 0, -1, -1 and 0.
    hours = value / kHour;
    minutes = value % kHour / kMinute;
    seconds = value % kMinute / kSecond;
    ms = value % kSecond;
    return true;
}

bool sqlChrono::GetTime(int& hours, int& minutes, int& seconds, int& ms) const
{
    if (m_null)
    {
        hours = minutes = seconds = ms = 0;
        return false;
    }
    return SplitTime(m_value, hours, minutes, seconds, ms);
}

void sqlChrono::SetTime(int hours, int minutes, int seconds, int ms)
{
    // Each product is widened first: 600 h is 2160000000 ms, more than 32 bits hold, and is
    // saturated instead of wrapping. Parts need not be in range; 90 seconds simply add 90000.
    StoreSum(int64_t(hours) * kHour + int64_t(minutes) * kMinute + int64_t(seconds) * kSecond + ms);
}

// ---------------------------------------------------------------- times of day

int32_t sqlChrono::TimeOfDay(int64_t ms)
{
    const int64_t rest = ms % kDayMs;
    // The remainder takes the sign of the number, so -1000 leaves -1000 and becomes 86399000, one
    // second before midnight.
    return static_cast<int32_t>(rest < 0 ? rest + kDayMs : rest);
}

int32_t sqlChrono::ElapsedOfDay(int32_t start, int32_t finish)
{
    // Start 23:59:50 (86390000) and finish 00:00:10 (10000) differ by -86380000, which wraps to
    // 20000, the 20 seconds that passed.
    return TimeOfDay(int64_t(TimeOfDay(finish)) - TimeOfDay(start));
}

// ---------------------------------------------------------------- statuses

int32_t sqlChrono::GetDnf()
{
    return sqlRankingStatus::GetChrono(L"dnf");
}

int32_t sqlChrono::GetDns()
{
    return sqlRankingStatus::GetChrono(L"dns");
}

int32_t sqlChrono::GetDsq()
{
    return sqlRankingStatus::GetChrono(L"dsq");
}

int32_t sqlChrono::GetStatusValue(const wxString& word)
{
    return sqlRankingStatus::GetChrono(word);
}

// When neither value is a time the result is b, a status, so callers must still test it with
// IsTime.
int32_t sqlChrono::MinTime(int32_t a, int32_t b)
{
    if (!IsTime(a))
        return b;
    if (!IsTime(b))
        return a;
    return a < b ? a : b;
}

wxString sqlChrono::NormaliseStatus(const wxString& word)
{
    const wxString upper = word.Upper();
    if (upper == "NT" || upper == "KO")
        return "KO";
    if (upper == "RAYCF")
        return "RAY";
    for (const char* known : {"ABD", "ABSCM", "ABS", "RAY", "DIS", "DES", "DSQ", "RAYHCF"})
        if (upper == known)
            return upper;
    // Any other word is tried as a time. The return value can be ignored, because a rejected text
    // leaves a number that is not above zero and the upper-case word is returned.
    sqlChrono time;
    time.ParseFree(word);
    return time.GetLong() > 0 ? wxString("OK") : upper;
}

// ---------------------------------------------------------------- order

int32_t sqlChrono::GetStatusGroup(int32_t value)
{
    if (value >= 1)
        return 1;
    if (value >= -1)
        return -1;
    // -512 belongs to group -500, while -2 to -99 fall into group 0.
    return value / 100 * 100;
}

int32_t sqlChrono::GetStatusPosition(int32_t value)
{
    if (value >= 0)
        return value;
    if (value == -1)
        return 0;
    // -512 has position 12 in its group, and -500 has position 0.
    return -(value % 100);
}

int sqlChrono::OrderKey(int32_t value)
{
    // Reads the order of the single status, whereas CompareOrdered and GetSortKey read that of its
    // group, so the two keys are not interchangeable.
    return value >= 1 ? 1 : sqlRankingStatus::Order(value);
}

// Each number sorts by the key (group order, group, position): times have
// the group order 1, a status group the smallest order the table gives its
// statuses, and "zero" and "ko" the orders of their own rows. With a table
// whose groups keep to their own band of orders this is the order of
// positions inside a group and of orders between groups; whatever the table
// holds it stays a strict weak order, so that sorts never see a cycle.
int sqlChrono::CompareOrdered(int32_t a, int32_t b, bool reversed)
{
    // The common case needs no table lookup. Differences are taken in 64 bits so that they cannot
    // overflow and flip the sign.
    if (a > 0 && b > 0)
        return reversed ? Sign(int64_t(b) - a) : Sign(int64_t(a) - b);
    const int32_t ga = GetStatusGroup(a), gb = GetStatusGroup(b);
    // Zero and -1 share group -1 but have table rows of their own, so their orders are compared
    // even though the group is the same.
    if (ga != gb || ga == -1)
    {
        const int ka = a >= 1 ? 1 : sqlRankingStatus::GroupOrder(a);
        const int kb = b >= 1 ? 1 : sqlRankingStatus::GroupOrder(b);
        // `reversed` is left out on purpose: it turns the order inside a group, not the place of
        // statuses among times.
        if (ka != kb)
            return ka < kb ? -1 : 1;
        // Two groups with the same table order are kept apart by their number; mixing them by
        // position would break up the groups in a sorted list.
        if (ga != gb)
            return ga < gb ? -1 : 1;
    }
    // Inside a group -503 comes before -512, by positions 3 and 12, or after it when reversed.
    const int32_t pa = GetStatusPosition(a), pb = GetStatusPosition(b);
    return reversed ? Sign(int64_t(pb) - pa) : Sign(int64_t(pa) - pb);
}

void sqlChrono::GetSortKey(int32_t value, bool reversed, int64_t& major, int64_t& minor)
{
    const int64_t band = value >= 1 ? 1 : sqlRankingStatus::GroupOrder(value);
    const int64_t group = GetStatusGroup(value);
    // The offset moves the group into 0 to 2^32 - 1, so it can never spill into the band above it,
    // and the band decides first, as in CompareOrdered.
    major = band * (int64_t(1) << 32) + (group - std::numeric_limits<int32_t>::min());
    const int64_t position = GetStatusPosition(value);
    // Only the position is negated, which matches the reversal in CompareOrdered and leaves
    // statuses in place.
    minor = reversed ? -position : position;
}

int sqlChrono::CompareValues(int32_t a, int32_t b)
{
    return CompareOrdered(a, b, false);
}

int sqlChronoInv::CompareValues(int32_t a, int32_t b)
{
    return CompareOrdered(a, b, true);
}

// ---------------------------------------------------------------- parsers

bool sqlChrono::SetString(const wxString& text, const wxString& pattern)
{
    if (text.empty())
    {
        SetNull(true);
        return true;
    }
    if (pattern.empty())
        return ParseFree(text);
    return ParsePattern(text, GetPrecision(pattern), pattern);
}

bool sqlChrono::SetStatusText(const wxString& text)
{
    // "KO" needs no table entry, and SetLong(-1) makes the value null. When no status matches, the
    // value is left untouched for the digit readers.
    if (text.IsSameAs(L"KO", false))
    {
        SetLong(-1);
        return true;
    }
    int32_t number = 0;
    if (!sqlRankingStatus::FindStatus(text, text, number))
        return false;
    SetLong(number);
    return true;
}

bool sqlChrono::ParseFree(const wxString& text)
{
    if (SetStatusText(text))
        return true;
    wxString t = text;
    // 'h' too: the display of times of an hour or more ("1h02:03.45").
    for (wxString::iterator it = t.begin(); it != t.end(); ++it)
        if (*it == ':' || *it == ',' || *it == ';' || *it == 'h')
            *it = '.';
    // Decides what a rejected fraction leaves behind: a value that was not null reads 0, and a
    // null one stays null.
    if (!m_null)
        m_value = 0;
    wxArrayString parts;
    advString::Split(parts, t, '.', advString::TRIM_BOTH);
    if (parts.empty())
    {
        StoreSum(0);
        return true;
    }
    const wxString& fraction = parts.Last();
    // Also guards the table below, which is indexed by this length.
    if (fraction.length() > 3)
        return false;
    static constexpr int64_t kFractionUnit[] = {1, 100, 10, 1};
    // The last part is the fraction even when it stands alone, so "12" is 120 ms. "1h02:03.45"
    // gives 450 + 3000 + 120000 + 3600000 = 3723450.
    int64_t sum = PartValue(fraction) * kFractionUnit[fraction.length()];
    static constexpr int64_t kUnits[] = {kSecond, kMinute, kHour};
    const size_t count = parts.size();
    // Parts to the left of the hours are ignored.
    for (size_t k = 0; k < 3 && k + 1 < count; ++k)
        sum += PartValue(parts[count - 2 - k]) * kUnits[k];
    StoreSum(sum);
    return true;
}

bool sqlChrono::ParsePattern(const wxString& text, int precision, const wxString& pattern)
{
    if (SetStatusText(text))
        return true;
    const std::wstring_view t = View(text);

    // This exact pattern has its own reader, with optional minutes before a colon and the rest as
    // hundredths: "1:23,4" gives 60000, then 234 is fitted to 2340 hundredths, in total 83400 ms.
    if (pattern == "[P10]%xs,%2f")
    {
        int64_t sum = 0;
        std::wstring_view rest = t;
        const size_t colon = t.find(L':');
        if (colon != std::wstring_view::npos && colon >= 1)
        {
            sum += PartValue(wxString(t.substr(0, colon).data(), colon)) * kMinute;
            rest = t.substr(colon + 1);
        }
        wxString hundredths;
        for (wchar_t c : rest)
            if (c != L',' && c != L'.')
                hundredths += c;
        int64_t value = PartValue(hundredths);
        // Each turn adds a zero or drops a digit until the shift is used up: "23,456" goes from
        // 23456 to 2345 hundredths.
        for (int shift = FractionShift(rest, 2); shift != 0; shift += shift > 0 ? -1 : 1)
            value = shift > 0 ? value * 10 : value / 10;
        sum += value * 10;
        StoreSum(sum);
        return true;
    }

    // Signs and letters are dropped as well, so the result is never negative, and a text without
    // digits gives 0.
    std::wstring digits;
    for (wchar_t c : t)
        if (c >= L'0' && c <= L'9')
            digits += c;
    const int shift = FractionShift(t, FractionDigits(precision));
    // The digits to drop were counted in this same text, so the new size cannot fall below zero.
    if (shift > 0)
        digits.append(static_cast<size_t>(shift), L'0');
    else
        digits.resize(digits.size() - static_cast<size_t>(-shift));

    // Units from the right: each takes its digits, or all that are left when
    // no more remain than it takes, which ends the reading.
    const bool totalSeconds = Contains(pattern, L"%xs");
    int64_t sum = 0;
    size_t end = digits.size();
    auto take = [&](size_t count, bool all, int64_t unit) -> bool
    {
        const bool last = all || end <= count;
        const size_t from = last ? 0 : end - count;
        int64_t v = 0;
        // Further digits are ignored from 1e11 on, which keeps the value below 1e12 and its
        // product with an hour within 64 bits.
        for (size_t k = from; k < end; ++k)
            v = v < 100000000000LL ? v * 10 + (digits[k] - L'0') : v;
        sum += v * unit;
        end = from;
        return !last;
    };
    // "12345" at precision 10 reads 45 hundredths, 23 seconds and 1 minute, giving 83450. A
    // coarser precision skips the finer units: from 1000 the reading starts at seconds, from 10000
    // at minutes, from 60000 at hours.
    bool more = true;
    if (more && precision < 10)
        more = take(3, false, 1);
    if (more && precision >= 10 && precision <= 99)
        more = take(2, false, 10);
    if (more && precision >= 100 && precision <= 999)
        more = take(1, false, 100);
    // With %xs the seconds take all remaining digits, so "12345" at precision 10 is 123.45 s.
    if (more && precision < 10000)
        more = take(2, totalSeconds, kSecond);
    if (more && precision < 60000)
        more = take(2, false, kMinute);
    if (more)
        take(0, true, kHour);
    SetLong(Saturate(sum));
    return true;
}

void sqlChrono::ParseElapsed(const wxString& text)
{
    ParseTyped(text, true);
}

void sqlChrono::ParseClockTime(const wxString& text)
{
    ParseTyped(text, false);
}

void sqlChrono::ParseTyped(const wxString& text, bool withFraction)
{
    int32_t number = 0;
    if (sqlRankingStatus::FindStatus(text.Lower(), text, number))
    {
        SetLong(number);
        return;
    }
    wxString t = text;
    advString::TrimBoth(t);
    for (wxString::iterator it = t.begin(); it != t.end(); ++it)
        if (*it == ',' || *it == ':' || *it == 'h' || *it == 'm')
            *it = '.';
    wxArrayString parts;
    advString::Split(parts, t, '.', advString::TRIM_BOTH);
    // A single run of digits is read as whole seconds from the right, so "1234" is 12 min 34 s.
    // ParsePattern also catches "KO" here.
    if (parts.size() < 2)
    {
        ParsePattern(t, 1000, wxString());
        return;
    }
    size_t count = parts.size();
    int64_t sum = 0;
    if (withFraction)
    {
        const wxString& fraction = parts.Last();
        int64_t unit = 1;
        switch (fraction.length())
        {
        case 1: unit = 100; break;
        case 2: unit = 10; break;
        case 3: unit = 1; break;
        default: advTools::Assert(false); break; // read as milliseconds
        }
        sum = PartValue(fraction) * unit;
        // With the fraction gone the last counted part is the seconds, as it already is in a clock
        // time: "1h02m03,4" gives 400 + 3000 + 120000 + 3600000 = 3723400.
        --count;
    }
    // Seconds, minutes and hours; parts further left are reported and left out.
    static constexpr int64_t kUnits[] = {kSecond, kMinute, kHour};
    advTools::Assert(count <= 3);
    for (size_t k = 0; k < 3 && k < count; ++k)
        sum += PartValue(parts[count - 1 - k]) * kUnits[k];
    SetLong(Saturate(sum));
}

// ---------------------------------------------------------------- rank

bool sqlLong::IsPlainLong(const sqlData* value)
{
    // sqlRanking keeps sqlLong's number accessors.
    return value && (typeid(*value) == typeid(sqlLong) || typeid(*value) == typeid(sqlRanking));
}

void sqlRanking::SetNull(bool flag)
{
    m_null = flag;
    if (flag)
        m_value = -1;
}

wxString sqlRanking::Format(const wxString& pattern, const wxString& nullText) const
{
    if (m_null || m_value <= 0)
        return nullText;
    // Without pattern the fallback "%-ld" is the plain decimal form.
    if (pattern.empty())
        return advString::FromLong(m_value);
    return advPrintf::Integer(pattern, m_value, "%-ld");
}

int sqlRanking::Compare(const sqlData& other) const
{
    // Widened so that the differences below cannot overflow.
    const int64_t a = GetLong(0), b = other.GetLong(0);
    if (a > 0)
        return b > 0 ? Sign(a - b) : -1;
    // Without ranks the operands are swapped, which puts 0 before -1; above, rank 3 comes before
    // rank 5.
    return b > 0 ? 1 : Sign(b - a);
}
