/*
 * Reads the time of day from one replaceable source and does the offset arithmetic in 64 bits
 * before wrapping, so sums and differences cannot overflow.
 */
#include "chronoClock.h"

#include <wx/datetime.h>

#include "sqlChrono.h"

namespace
{
chronoClock::Source& InstalledSource()
{
    // Built on first use, so it exists whenever Now or SetSource is called.
    static chronoClock::Source source;
    return source;
}
} // namespace

int32_t chronoClock::SystemNow()
{
    const wxDateTime now = wxDateTime::UNow();
    return ((now.GetHour() * 60 + now.GetMinute()) * 60 + now.GetSecond()) * 1000 + now.GetMillisecond();
}

int32_t chronoClock::Now()
{
    const Source& source = InstalledSource();
    return source ? sqlChrono::TimeOfDay(source()) : SystemNow();
}

chronoClock::Source chronoClock::SetSource(Source source)
{
    Source previous = std::move(InstalledSource());
    InstalledSource() = std::move(source);
    return previous;
}

int32_t chronoClock::OffsetBetween(int32_t deviceTime, int32_t pcTime)
{
    // Across midnight: device 1000 and PC 86399000 differ by -86398000, which wraps to 2000, the
    // offset kept. A forward distance above half a day becomes negative instead.
    const int32_t forward = sqlChrono::TimeOfDay(int64_t(deviceTime) - pcTime);
    return forward > sqlChrono::kDayMs / 2 ? forward - sqlChrono::kDayMs : forward;
}

int32_t chronoClock::AddOffset(int32_t timeOfDay, int32_t offset)
{
    return sqlChrono::TimeOfDay(int64_t(timeOfDay) + offset);
}

wxString chronoClock::FormatSeconds(int64_t ms)
{
    const int32_t t = sqlChrono::TimeOfDay(ms);
    return wxString::Format("%02d:%02d:%02d", t / 3600000, t / 60000 % 60, t / 1000 % 60);
}

wxString chronoClock::ClockText(int32_t pcTime, int32_t offset)
{
    // Milliseconds are cut before the offset is added: 5999 with offset 1500 gives 6500, shown as
    // 00:00:06, not 00:00:07.
    return FormatSeconds(int64_t(pcTime) / 1000 * 1000 + offset);
}
