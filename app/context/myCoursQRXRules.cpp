/*
 * Turns clicks on a week's timetable grid into stored marks, lists the timetables those marks
 * select, and matches pupils with club-site members through a text key. The course functions keep
 * no state of their own: marks live in the table passed in, and both click handlers finish a
 * changed row with UpdateTotalSelection so the course mark agrees with its seven days. For pupils,
 * PointsForm builds the request from the same keys ApplyPoints later looks up in the answer, so
 * Identite, Sexe and An should stay unchanged between the two calls.
 */
#include "myCoursQRXRules.h"

#include <unordered_map>

#include "advString.h"
#include "advTools.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace
{
const wxString kNotTaken(wxS("-"));
const wxString kTaken(wxS("X"));

// No range check here: day 3 gives "Jour3_selection", 8 gives the course column, and 9 would name
// "Jour9_selection". Callers keep day within 1 to 8.
wxString MarkColumn(int day)
{
    return day == myCoursQRX::kTotal ? wxString(wxS("Total_selection")) : wxString::Format("Jour%d_selection", day);
}

void SetMark(sqlTable& courses, int row, int day, bool taken)
{
    courses.SetCellByName(MarkColumn(day), row, taken ? kTaken : kNotTaken);
}
} // namespace

namespace myCoursQRX
{
int DayOfColumn(const wxString& name)
{
    if (name == wxS("Total"))
        return kTotal;
    long day = 0;
    // The length test limits the number to one character, so "Jour10" and "Jour1_selection" give
    // 0; the range test then drops "Jour0", "Jour8" and "Jour9".
    if (name.length() == 5 && name.StartsWith(wxS("Jour")) && name.Mid(4).ToLong(&day) && day >= 1 && day <= 7)
        return static_cast<int>(day);
    return 0;
}

bool IsTaken(const sqlTable& courses, int row, int day)
{
    return courses.GetCellByName(MarkColumn(day), row) != kNotTaken;
}

void UpdateTotalSelection(sqlTable& courses, int row)
{
    bool all = true;
    // Stops at the first day marked "-", since one is enough to clear the course mark.
    for (int day = 1; day <= 7 && all; ++day)
        all = IsTaken(courses, row, day);
    SetMark(courses, row, kTotal, all);
}

bool ClickCell(sqlTable& courses, int row, int day)
{
    if (row < 0 || row >= courses.GetNbRows())
        return false;
    if (day >= 1 && day <= 7)
        SetMark(courses, row, day, !IsTaken(courses, row, day));
    else if (day == kTotal)
    {
        // Read once before the loop, so all seven days get the same value whatever their earlier
        // marks.
        const bool take = !IsTaken(courses, row, kTotal);
        for (int d = 1; d <= 7; ++d)
            SetMark(courses, row, d, take);
    }
    else
        return false;
    // Also needed after a single day: turning off day 3 of a full course clears the course mark,
    // and turning it on again restores it.
    UpdateTotalSelection(courses, row);
    return true;
}

bool IsColumnTaken(const sqlTable& courses, int day)
{
    for (int row = 0; row < courses.GetNbRows(); ++row)
        if (!IsTaken(courses, row, day))
            return false;
    return true;
}

bool ClickLabel(sqlTable& courses, int day)
{
    if (day < 1 || day > kTotal)
        return false;
    // Decided for the whole column before any row changes. With marks X, -, X the click takes all
    // three rows; a second click clears them.
    const bool take = !IsColumnTaken(courses, day);
    for (int row = 0; row < courses.GetNbRows(); ++row)
    {
        if (day == kTotal)
            for (int d = 1; d <= 7; ++d)
                SetMark(courses, row, d, take);
        else
            SetMark(courses, row, day, take);
        UpdateTotalSelection(courses, row);
    }
    return true;
}

std::vector<int32_t> SelectedSlots(const sqlTable& courses, const std::vector<int>& rows)
{
    // Nothing is merged: a row listed twice, or a timetable shared by two days, appears in the
    // result each time.
    std::vector<int32_t> slots;
    for (int row : rows)
    {
        // Row numbers outside the table are skipped without affecting the others.
        if (row < 0 || row >= courses.GetNbRows())
            continue;
        for (int day = 1; day <= 7; ++day)
        {
            if (!IsTaken(courses, row, day))
                continue;
            wxString list = courses.GetCellByName(wxString::Format("Jour%d_horaires", day), row);
            if (list.empty())
                list = courses.GetCellByName(wxString::Format("Jour%d_horaire", day), row, "%-d");
            wxArrayString parts;
            advString::Split(parts, list, ',', advString::TRIM_BOTH);
            for (const wxString& part : parts)
            {
                // A list "12, 0, abc, 15" yields 12 and 15. The upper bound protects the narrowing
                // to int32_t where long has 64 bits.
                long slot = 0;
                // A day without timetable sends nothing: a 0 would match
                // the pupils whose list could not be read.
                if (part.ToLong(&slot) && slot > 0 && slot <= INT32_MAX)
                    slots.push_back(static_cast<int32_t>(slot));
            }
        }
    }
    return slots;
}

wxString WeekText(const sqlDate& first)
{
    sqlDate last;
    // Six, not seven, because the first day counts: day numbers n to n + 6 make the week.
    last.SetDayNumber(first.GetDayNumber() + 6);
    return "Du " + first.Format("%aD %2D/%2M/%4Y") + " Au " + last.Format("%aD %2D/%2M/%4Y");
}

void SetDayLabels(sqlTable& courses, const sqlDate& first)
{
    for (int day = 1; day <= 7; ++day)
    {
        sqlDate date;
        // Day 1 is the first date itself, hence the - 1.
        date.SetDayNumber(first.GetDayNumber() + day - 1);
        courses.SetColumnLabelByName(wxString::Format("Jour%d", day), date.Format("%a3D"));
    }
}

// ---------------------------------------------------------------- pupils

wxString BannerText(int rows)
{
    // Zero and negative counts share this text.
    if (rows <= 0)
        return wxString::FromUTF8("Aucun Elève");
    if (rows == 1)
        return wxString::FromUTF8("1 Elève");
    return wxString::Format("%d Eleves", rows);
}

wxString ClubKey(const wxString& identite, const wxString& sexe, const wxString& an)
{
    wxArrayString parts;
    advString::Split(parts, identite, ',', advString::TRIM_BOTH);
    // Default for text that doesn't split into exactly two parts: "A,B,C" is kept whole as the
    // surname, and the first name stays empty between its bars.
    wxString surname = identite;
    wxString firstName;
    if (parts.size() == 2)
    {
        surname = parts[0];
        firstName = parts[1];
    }
    return advString::GetSimplified(surname) + "|" + advString::GetSimplified(firstName) + "|" + sexe + "|" + an;
}

wxString ClubKeyOfRow(const sqlTable& pupils, int row)
{
    return ClubKey(pupils.GetCellByName("Identite", row), pupils.GetCellByName("Sexe", row),
                   pupils.GetCellByName("An", row));
}

std::vector<std::pair<wxString, wxString>> PointsForm(const sqlTable& pupils)
{
    wxString keys;
    for (int row = 0; row < pupils.GetNbRows(); ++row)
        keys += (row ? "," : "") + ClubKeyOfRow(pupils, row);
    return {{"key_open", keys}};
}

// Keys are indexed first, then the pupils are walked in order. Without a Key_Open column the index
// stays empty and no row changes.
int ApplyPoints(sqlTable& pupils, const sqlTable& answer)
{
    // The first member of each key; a key is struck off once it served.
    std::unordered_map<wxString, int> members;
    const int keyColumn = answer.GetIndexColumn("Key_Open");
    // emplace ignores a key already present, so among duplicate members the lowest row is kept.
    for (int r = 0; keyColumn >= 0 && r < answer.GetNbRows(); ++r)
        members.emplace(answer.GetCell(keyColumn, r), r);
    int changed = 0;
    for (int row = 0; row < pupils.GetNbRows() && !members.empty(); ++row)
    {
        // The key comes from the row's current cells, so the lookup must precede the writes below,
        // which may alter the name, sex or year it is built from.
        const auto found = members.find(ClubKeyOfRow(pupils, row));
        if (found == members.end())
            continue;
        // Copied before the erase, which invalidates the iterator.
        const int m = found->second;
        members.erase(found);
        pupils.SetCellByName("Identite", row, answer.GetCellByName("Nom", m) + "," + answer.GetCellByName("Prenom", m));
        pupils.SetCellByName("Sexe", row, answer.GetCellByName("Sexe", m));
        pupils.SetCellByName("An", row, answer.GetCellByName("An", m, "%-d"));
        // A missing column or null points clears Point_net, so an earlier value doesn't survive
        // the update.
        if (answer.GetIndexColumn("Point") >= 0 && !answer.IsCellNullByName("Point", m))
            pupils.SetCellDoubleByName("Point_net", row, answer.GetCellDoubleByName("Point", m));
        else
            pupils.SetCellNullByName("Point_net", row);
        ++changed;
    }
    return changed;
}

std::vector<std::pair<wxString, wxString>> RenumberedMembers(const sqlTable& answer)
{
    std::vector<std::pair<wxString, wxString>> changes;
    const int received = answer.GetIndexColumn("Code_coureur");
    const int code = answer.GetIndexColumn("Code");
    // If either column is missing its index is negative and the result is empty.
    for (int r = 0; received >= 0 && code >= 0 && r < answer.GetNbRows(); ++r)
    {
        wxString number = answer.GetCell(received, r);
        // The pair holds this rewritten form: received "KVB123" with Code "L0123" gives L123 and
        // L0123, while Code "L123" gives no change.
        if (number.StartsWith("KVB"))
            number = "L" + number.Mid(3);
        const wxString normalised = answer.GetCell(code, r);
        if (number.StartsWith("L") && normalised.StartsWith("L") && number != normalised)
            changes.emplace_back(number, normalised);
    }
    return changes;
}

wxString RenumberQuestion(const std::vector<std::pair<wxString, wxString>>& changes)
{
    wxString text = wxString::FromUTF8("Renumérotation des adhérents dans la base Q.R.X. :");
    for (const auto& [from, to] : changes)
        text += "\n" + from + wxString::FromUTF8(" → ") + to;
    return text + "\nConfirmation ?";
}

wxString PalmaresAddress(const wxString& site, const wxString& key)
{
    // Only the scheme test ignores case; the address keeps the site text as given.
    if (!site.Lower().StartsWith("https://"))
        return wxString();
    // Encoding is required because the key contains "|" and may contain other characters reserved
    // in a URL.
    const wxString address = site + "/resultat/palmares.php?key_open=" + sqlCURL::UrlEncode(key);
    return advTools::IsWebAddress(address) ? address : wxString();
}
} // namespace myCoursQRX
