/*
 * Turns the typed texts of one jump into its points. ReadRace gathers the hill's constants, then
 * ComputeNote fills a Sheet in a fixed order: compensation, distance points, the marks or
 * deductions, style points, note. Each step leaves a one-decimal text that a later step parses
 * again, so an empty text means "cannot be computed" and carries through to an empty note. The
 * functions keep no state between calls; what they share travels in Race and Sheet.
 */
#include "sautScoring.h"

#include <algorithm>
#include <cmath>

#include "advTools.h"
#include "sqlTable.h"

namespace sautScoring
{
// ---------------------------------------------------------------- numbers

bool ParseNumber(const wxString& text, double& value)
{
    wxString normal = wxString(text).Strip(wxString::both);
    // ToCDouble expects a point in whatever locale. Every comma is replaced, so "1,234.5" becomes
    // "1.234.5" and is refused rather than read as a thousand.
    normal.Replace(",", ".");
    return !normal.empty() && normal.ToCDouble(&value) && std::isfinite(value);
}

bool ParseWhole(const wxString& text, long& value)
{
    const wxString trimmed = wxString(text).Strip(wxString::both);
    // A padded gate such as "08" reads as 8, while "8.0" is refused.
    return !trimmed.empty() && trimmed.ToLong(&value, 10);
}

wxString Text1(double value)
{
    // No "-0.0" for a value that rounds to zero.
    if (std::fabs(value) < 0.05)
        value = 0.0;
    return advTools::FormatDouble("%-.1f", value);
}

bool IsHalf(double value)
{
    // The doubled value must be whole within 1e-9: 17.5 gives 35 and passes, 17.3 gives 34.6 and
    // fails.
    return std::fabs(value * 2.0 - std::round(value * 2.0)) < 1e-9;
}

bool IsMark(double value)
{
    return value >= 0.0 && value <= 20.0 && IsHalf(value);
}

int32_t Tenths(double metres)
{
    const double tenths = metres * 10.0;
    // The nudge goes away from zero before the cut, so a product of 1234.9999999999 gives 1235 and
    // not 1234, while 123.4 still gives 123.
    return static_cast<int32_t>(std::trunc(tenths + (tenths >= 0 ? 1e-9 : -1e-9)));
}

wxString GateText(long gate)
{
    return wxString::Format("%02ld", gate);
}

// ---------------------------------------------------------------- typed values

namespace
{
// Shared by the three typed checks. Empty touches neither output, Accepted sets only `rewritten`,
// Refused sets only `message`. The rewritten text is normalised and rounded, so "17,5" becomes
// "17.5" and a speed of 92.46 becomes "92.5".
Check SautCheck(const wxString& text, bool (*accept)(double), const char* what, wxString& rewritten, wxString& message)
{
    if (wxString(text).Strip(wxString::both).empty())
        return Check::Empty;
    double value = 0;
    if (ParseNumber(text, value) && accept(value))
    {
        rewritten = Text1(value);
        return Check::Accepted;
    }
    message = wxString::FromUTF8("Valeur de ") + what + " Incorrecte ! " + text;
    return Check::Refused;
}
} // namespace

Check CheckMark(const wxString& text, wxString& rewritten, wxString& message)
{
    return SautCheck(text, &IsMark, "la Note", rewritten, message);
}

Check CheckLength(const wxString& text, wxString& rewritten, wxString& message)
{
    return SautCheck(text, &IsHalf, "la Longueur", rewritten, message);
}

Check CheckSpeed(const wxString& text, wxString& rewritten, wxString& message)
{
    // Any finite number passes, as ParseNumber has already turned away other text.
    return SautCheck(
        text, [](double) { return true; }, "la Vitesse", rewritten, message);
}

// ---------------------------------------------------------------- points

wxString DistancePoints(const wxString& length, double pointK, double meterValue)
{
    double value = 0;
    if (!ParseNumber(length, value))
        return wxString();
    // With K 90 and 2.0 points a metre, 94.5 m gives 4.5 x 2.0 + 60 = "69.0". Nothing clamps the
    // result, so a very short jump goes below zero.
    return Text1((value - pointK) * meterValue + 60.0);
}

wxString Complement(const wxString& text)
{
    double value = 0;
    if (!ParseNumber(text, value))
        return wxString();
    // The same subtraction serves both directions: a mark of 17.5 gives a deduction of 2.5, and
    // 2.5 gives 17.5 back.
    return Text1(20.0 - value);
}

wxString StylePoints(const wxString (&marks)[kJudges])
{
    double values[kJudges];
    for (int judge = 0; judge < kJudges; ++judge)
        if (!ParseNumber(marks[judge], values[judge]))
            return wxString();
    double sum = 0;
    for (double value : values)
        sum += value;
    const auto [lowest, highest] = std::minmax_element(std::begin(values), std::end(values));
    // One lowest and one highest are removed even when marks are equal: 18, 18, 17.5, 17, 18.5 sum
    // to 89, less 17 and 18.5 leaves 53.5, and five times 18 leaves 54.
    return Text1(sum - *lowest - *highest);
}

double CompensationFactor(double meterValue, double pointJury)
{
    double factor = 0;
    // The trip through text is what rounds the factor: 1.8 x 134 x 0.03 = 7.236 becomes 7.24.
    ParseNumber(advTools::FormatDouble("%-.2f", meterValue * pointJury * 0.03), factor);
    return factor;
}

bool GateDistance(const sqlTable& gates, long reference, long gate, double& centimetres)
{
    centimetres = 0;
    const int gateColumn = gates.GetIndexColumn("Plateforme");
    const int distanceColumn = gates.GetIndexColumn("Distance");
    if (gateColumn < 0 || distanceColumn < 0)
        return false;
    // A gate cell that is no whole number reads as -1, and an unreadable distance below counts as
    // 0.
    const auto gateOf = [&](int row) {
        long value = -1;
        return ParseWhole(gates.GetCell(gateColumn, row), value) ? value : -1;
    };
    const auto distanceOf = [&](int row) {
        double value = 0;
        return ParseNumber(gates.GetCell(distanceColumn, row), value) ? value : 0.0;
    };
    // Both gates must be found before anything is summed. `from` keeps the first row of the
    // reference.
    int from = -1;
    bool found = false;
    for (int row = 0; row < gates.GetNbRows(); ++row)
    {
        if (from < 0 && gateOf(row) == reference)
            from = row;
        if (gateOf(row) == gate)
            found = true;
    }
    if (from < 0 || !found)
        return false;
    // Both walks skip the reference's own row and include the target's. With gates 10, 11, 12 each
    // at distance 50, going from 10 to 12 gives -100 and from 12 to 10 gives +100. The result may
    // be used only when true is returned, as a failed walk leaves a partial sum in it.
    if (gate > reference)
    {
        for (int row = from + 1; row < gates.GetNbRows(); ++row)
        {
            centimetres -= distanceOf(row);
            if (gateOf(row) >= gate)
                return true;
        }
    }
    else if (gate < reference)
    {
        for (int row = from - 1; row >= 0; --row)
        {
            centimetres += distanceOf(row);
            if (gateOf(row) <= gate)
                return true;
        }
    }
    else
        return true;
    // The table is not in gate order.
    return false;
}

// ---------------------------------------------------------------- a jump

Race ReadRace(const sqlTable* nordic, const sqlTable* gates)
{
    Race race;
    if (!nordic || nordic->GetNbRows() == 0)
        return race;
    const auto number = [nordic](const char* column, double def) {
        return nordic->IsCellNullByName(column, 0) ? def : nordic->GetCellDoubleByName(column, 0, def);
    };
    race.meterValue = number("Point_metre", 1.0);
    // The K point is cut to whole metres: 94.7 counts as 94.
    race.pointK = std::trunc(number("Point_k", 1.0));
    // Only "C" turns compensation on; otherwise the factor and the gate table keep their defaults.
    if (nordic->GetCellByName("Depart", 0) == "C")
    {
        race.compensation = true;
        race.factor = CompensationFactor(race.meterValue, number("Point_jury", 0.0));
        // The race holds its own table built from the caller's, shared by copies of the Race.
        if (gates)
            race.gates = std::make_shared<const sqlTable>(*gates, true, true, true, true);
    }
    return race;
}

namespace
{
// The compensation text, or the error that keeps it from being made.
void SautCompensation(const Race& race, Sheet& sheet)
{
    // Cleared first, so that a result or error from the previous gate never survives an early
    // return.
    sheet.compensation.clear();
    sheet.error.clear();
    // An empty gate is no error, but in a compensated race it leaves the compensation empty and
    // therefore the note too.
    if (!race.compensation || wxString(sheet.gate).Strip(wxString::both).empty())
        return;
    long gate = 0;
    long reference = 0;
    if (!ParseWhole(sheet.gate, gate))
    {
        sheet.error = wxString::FromUTF8("Valeur de la Plateforme Incorrecte ! ") + sheet.gate;
        return;
    }
    if (!wxString(sheet.reference).Strip(wxString::both).empty() && !ParseWhole(sheet.reference, reference))
    {
        sheet.error = wxString::FromUTF8("Valeur de la Plateforme de référence Incorrecte ! ") + sheet.reference;
        return;
    }
    // Equal gates need no table, so this succeeds even when the race has none.
    if (gate == reference)
    {
        sheet.compensation = Text1(0.0);
        return;
    }
    double centimetres = 0;
    if (!race.gates || !GateDistance(*race.gates, reference, gate, centimetres))
    {
        sheet.error = wxString::FromUTF8("Compensation impossible : plateforme ") + GateText(gate) +
                      wxString::FromUTF8(" ou plateforme de référence ") + GateText(reference) +
                      wxString::FromUTF8(" absente du tableau de compensation du tremplin");
        return;
    }
    // The distance is in centimetres, hence the division: 7.24 x -95 / 100 = -6.878 gives "-6.9",
    // so a higher gate costs points.
    sheet.compensation = Text1(race.factor * centimetres / 100.0);
}
} // namespace

void SetDeductionsFromMarks(Sheet& sheet)
{
    for (int judge = 0; judge < kJudges; ++judge)
        sheet.deductions[judge] = Complement(sheet.marks[judge]);
}

void ComputeNote(const Race& race, Sheet& sheet)
{
    SautCompensation(race, sheet);
    sheet.distance = DistancePoints(sheet.length, race.pointK, race.meterValue);
    // The side the operator types is the source and the other is overwritten. This must come
    // before StylePoints, which reads the marks alone.
    for (int judge = 0; judge < kJudges; ++judge)
        if (sheet.deductionMode)
            sheet.marks[judge] = Complement(sheet.deductions[judge]);
        else
            sheet.deductions[judge] = Complement(sheet.marks[judge]);
    sheet.style = StylePoints(sheet.marks);

    // A race without compensation adds "0.0", since its empty compensation text would otherwise
    // block the note. Example: -6.9 + 69.0 + 53.5 gives "115.6".
    const wxString compensation = race.compensation ? sheet.compensation : Text1(0.0);
    double parts[3];
    if (ParseNumber(compensation, parts[0]) && ParseNumber(sheet.distance, parts[1]) &&
        ParseNumber(sheet.style, parts[2]))
        sheet.note = Text1(parts[0] + parts[1] + parts[2]);
    else
        sheet.note.clear();
}

int JudgeIndex(const wxString& letter)
{
    const wxString lower = letter.Lower();
    if (lower.length() != 1 || lower[0] < 'a' || lower[0] > 'e')
        return -1;
    return static_cast<int>(lower[0] - 'a');
}
} // namespace sautScoring
