/*
 * Turns the calculator's texts into milliseconds, computes the third time from the other two and
 * writes it back as text. ComputeText chains the steps: Read on the fields, Compute on the
 * optional values, Write on the result. A missing value travels through as nullopt and ends as an
 * empty text.
 */
#include "advTimeCalculator.h"

#include "advString.h"
#include "sqlChrono.h"

const wchar_t* const advTimeCalculator::PATTERN = L"[P1]%-1h%-1m%2s.%3f";

std::optional<int32_t> advTimeCalculator::Read(const wxString& text)
{
    wxString trimmed = text;
    advString::TrimBoth(trimmed);
    // The pattern's reader takes the digits of any text, so letters would
    // read as 0: only digits and the separators a time is written with.
    if (trimmed.find_first_of("0123456789") == wxString::npos ||
        trimmed.find_first_not_of("0123456789:.,;h ") != wxString::npos)
        return std::nullopt;
    sqlChrono value;
    if (!value.SetString(trimmed, PATTERN) || value.IsNull() || value.GetLong() < 0)
        return std::nullopt;
    return value.GetLong();
}

wxString advTimeCalculator::Write(int32_t ms)
{
    return sqlChrono::FormatTime(ms, PATTERN);
}

wxString advTimeCalculator::Normalise(const wxString& text)
{
    const std::optional<int32_t> ms = Read(text);
    return ms ? Write(*ms) : wxString();
}

std::optional<int32_t> advTimeCalculator::Compute(Computed what, std::optional<int32_t> start,
                                                  std::optional<int32_t> finish, std::optional<int32_t> time)
{
    switch (what)
    {
    case Computed::Finish:
        if (!start || !time)
            return std::nullopt;
        // The sum is made in 64 bits before it is brought into the day: 23 h plus 2 h is
        // 90,000,000 ms, which becomes 3,600,000, 1 h.
        return sqlChrono::TimeOfDay(int64_t(*start) + *time);
    case Computed::Start:
        if (!finish || !time)
            return std::nullopt;
        return sqlChrono::TimeOfDay(int64_t(*finish) - *time);
    case Computed::Time: break;
    }
    if (!start || !finish)
        return std::nullopt;
    // A finish below the start counts as the next day: from 23 h to 1 h is 7,200,000 ms.
    const int32_t elapsed = sqlChrono::ElapsedOfDay(*start, *finish);
    if (elapsed == 0)
        return std::nullopt;
    return elapsed;
}

wxString advTimeCalculator::ComputeText(Computed what, const wxString& start, const wxString& finish,
                                        const wxString& time)
{
    const std::optional<int32_t> ms = Compute(what, Read(start), Read(finish), Read(time));
    return ms ? Write(*ms) : wxString();
}
