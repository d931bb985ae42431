/*
 * Decides what the timing commands accept and what they run, from plain values and without state.
 * The parsers write their output only on success, so a refused text leaves the caller's value as
 * it was. LeadingInt is the lenient number reader behind DuplicationCount and ParseNbInter, which
 * add their own limits, while LaneSteps maps a command id and mode to an ordered list of steps.
 */
#include "chronoCommandRules.h"

#include <limits>

#include "advString.h"
#include "sqlChrono.h"

namespace chronoCommandRules
{
bool IsEditableCell(const wxString& column, const wxString& state, const wxString& device)
{
    // A row with a state is locked whatever the column, so this comes before the column tests.
    if (!state.empty())
        return false;
    if (column == "Dossard")
        return true;
    if (column == "Heure")
        return device == "keyboard" || device.StartsWith("copy");
    return false;
}

bool ParsePassageTime(const wxString& text, int32_t& ms)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    if (trimmed.empty())
        return false;
    bool digit = false;
    for (wxUniChar c : trimmed)
    {
        // A space is let through here but is not among the separators required below, so "12 30"
        // is still refused.
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ':' && c != ',' && c != ';' && c != 'h' && c != ' ')
            return false;
    }
    // The free form reads a number without separator as a fraction: a lone
    // number is refused rather than read as milliseconds.
    if (!digit || trimmed.find_first_of(".:,;h") == wxString::npos)
        return false;
    sqlChrono value;
    if (!value.ParseFree(trimmed))
        return false;
    // The -1 fallback is caught by the range check, which also refuses 24:00:00, since a time of
    // day stays below one full day.
    const int32_t parsed = value.GetLong(-1);
    if (parsed < 0 || parsed >= sqlChrono::kDayMs)
        return false;
    ms = parsed;
    return true;
}

int32_t LeadingInt(const wxString& text)
{
    // Reads blanks, one optional sign, then digits up to the first other character: "12abc" gives
    // 12, and text without leading digits gives 0.
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int32_t>::max())
        {
            // Stops at 2147483648, one past the largest int32_t, before more digits could overflow
            // 64 bits. Negated, it is exactly the smallest int32_t; positive, it is clamped to the
            // largest below.
            value = int64_t(std::numeric_limits<int32_t>::max()) + 1;
            break;
        }
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int DuplicationCount(const wxString& text)
{
    // Text without a leading number reads as 0 and so yields no copies, like zero or a negative;
    // larger requests are cut to kMaxDuplication rather than refused.
    const int32_t n = LeadingInt(text);
    if (n < 1)
        return 0;
    return n > kMaxDuplication ? kMaxDuplication : n;
}

bool CheckStartRange(int bibMin, int bibMax, wxString& error)
{
    if (bibMin < 1 || bibMax < bibMin)
    {
        error = wxString::Format(wxString::FromUTF8("Plage de dossards non valide : %d à %d"), bibMin, bibMax);
        return false;
    }
    // Both ends count, so 5 to 5 is one bib. The 64-bit arithmetic matters for 1 to 2147483647,
    // whose count does not fit in an int.
    if (int64_t(bibMax) - bibMin + 1 > kMaxDuplication)
    {
        error = wxString::Format(wxString::FromUTF8("Plage de dossards trop grande : %d à %d (au plus %d dossards)"),
                                 bibMin, bibMax, kMaxDuplication);
        return false;
    }
    error.clear();
    return true;
}

bool ParseMaxTimeSeconds(const wxString& text, int32_t& ms)
{
    wxString t = wxString(text).Trim(true).Trim(false);
    // Drops a single trailing "s" and the blanks before it, so "90 s" is read as 90 and gives
    // 90000.
    if (t.EndsWith("s"))
        t = t.Left(t.length() - 1).Trim(true);
    if (t.empty())
    {
        // "s" alone is no number.
        if (!wxString(text).Trim(true).Trim(false).empty())
            return false;
        ms = 0;
        return true;
    }
    int64_t seconds = 0;
    for (wxUniChar c : t)
    {
        if (c < '0' || c > '9')
            return false;
        seconds = seconds * 10 + (c.GetValue() - '0');
        // Tested at each digit, so a long number is refused before it can overflow; 86399 is the
        // largest value accepted.
        if (seconds * 1000 >= sqlChrono::kDayMs)
            return false;
    }
    ms = static_cast<int32_t>(seconds * 1000);
    return true;
}

wxString FormatMaxTime(int32_t ms)
{
    // Whole seconds only; 0 becomes empty text, which ParseMaxTimeSeconds reads back as 0.
    return ms > 0 ? advString::FromInt(ms / 1000) : wxString();
}

bool ParseNbInter(const wxString& text, int& count)
{
    // LeadingInt would turn blank text into 0, a valid count, so blanks are refused first.
    if (wxString(text).Trim(true).Trim(false).empty())
        return false;
    const int32_t n = LeadingInt(text);
    if (n < 0 || n > kMaxNbInter)
        return false;
    count = n;
    return true;
}

wxString DeviceMenuLabel(const wxString& name, const wxString& version)
{
    return name + " (" + version + ")";
}

std::vector<LaneStep> LaneSteps(int mode, int id)
{
    using A = LaneAction;
    // Modes 2 and 6 give one step per known id; the other modes may give two or none. Id 6027
    // gives DNS on -1 in mode 2, but DNS on 1 then 2 in mode 3, and 6032 gives nothing there. An
    // unknown id also gives an empty list.
    const bool standard = mode == 2 || mode == 6;
    switch (id)
    {
    case 6026: return standard ? std::vector<LaneStep>{{0, A::Dns}} : std::vector<LaneStep>{{0, A::Dns}, {-1, A::Dns}};
    case 6027: return standard ? std::vector<LaneStep>{{-1, A::Dns}} : std::vector<LaneStep>{{1, A::Dns}, {2, A::Dns}};
    case 6028: return {{standard ? 0 : -1, A::Dnf}};
    case 6029: return {{standard ? -1 : 2, A::Dnf}};
    case 6030: return {{standard ? 0 : -1, A::Dsq}};
    case 6031: return {{standard ? -1 : 2, A::Dsq}};
    case 6032: return standard ? std::vector<LaneStep>{{0, A::Cancel}} : std::vector<LaneStep>{};
    case 6033: return standard ? std::vector<LaneStep>{{-1, A::Cancel}} : std::vector<LaneStep>{};
    default: return {};
    }
}
} // namespace chronoCommandRules
