// The arithmetic of one ski jump, without window: the numbers the judging
// page and the relay check read (',' taken as '.'), the checks of typed
// marks and lengths, the distance points from the K point and the meter
// value, the style points from five marks (the highest and the lowest one
// dropped), the gate compensation walked over the hill's gate table, and the
// jump's note. Every shown value is a text with one decimal, and every sum is
// made from those texts, so what is shown is what later sums use.
//
// A gate compensation that cannot be computed (a gate or the reference gate
// missing from the hill's table) is an error, never a zero or a partial sum:
// the jump is not stored until the gates are right.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

class sqlTable;

namespace sautScoring
{
constexpr int kJudges = 5;

// ---------------------------------------------------------------- numbers
// A number typed by an operator or received in a payload: blanks around
// allowed, ',' read as '.'; false for an empty text or no number.
bool ParseNumber(const wxString& text, double& value);
// A whole number in base 10 (blanks around allowed).
bool ParseWhole(const wxString& text, long& value);
// "%-.1f", whatever the locale.
wxString Text1(double value);
// A multiple of a half (17.5, 18, -2.5).
bool IsHalf(double value);
// A judge's mark: 0 to 20 in half points.
bool IsMark(double value);
// Tenths from a number of metres, truncated toward zero (a value typed
// with one decimal lands on its tenth whatever the binary rounding).
int32_t Tenths(double metres);
// A gate number as the lists show it: two digits at least ("05").
wxString GateText(long gate);

// ---------------------------------------------------------------- typed values
enum class Check
{
    Empty,    // nothing typed: left alone
    Accepted, // `rewritten` holds the text to show
    Refused,  // `message` says why, the text stays as typed
};
// A judge's mark or deduction (0 to 20 in halves).
Check CheckMark(const wxString& text, wxString& rewritten, wxString& message);
// A jump length in half metres.
Check CheckLength(const wxString& text, wxString& rewritten, wxString& message);
// A speed with one decimal.
Check CheckSpeed(const wxString& text, wxString& rewritten, wxString& message);

// ---------------------------------------------------------------- points
// (length - K) x meter value + 60; empty for an empty length or no number.
wxString DistancePoints(const wxString& length, double pointK, double meterValue);
// 20 minus the mark (or the deduction); empty for an empty text or no number.
wxString Complement(const wxString& text);
// The three middle marks summed; empty unless all five are numbers.
wxString StylePoints(const wxString (&marks)[kJudges]);
// Meter value x HS x 0.03, kept with two decimals.
double CompensationFactor(double meterValue, double pointJury);
// The signed distance in centimetres from the reference gate to the gate,
// over the gate table (columns "Plateforme", "Distance", ascending gates):
// the rows after the reference up to the gate subtracted for a higher gate,
// the rows before it down to the gate added for a lower one. False when
// either gate is not a row of the table.
bool GateDistance(const sqlTable& gates, long reference, long gate, double& centimetres);

// ---------------------------------------------------------------- a jump
// The race as the judging page reads it once.
struct Race
{
    double meterValue = 1.0;
    double pointK = 1.0;
    bool compensation = false;
    double factor = 1.0;
    // The hill's gate table (compensation only).
    std::shared_ptr<const sqlTable> gates;
};
// The race from the first rows of Epreuve_Nordique and the hill's
// Tremplin_Compensation (either may be null: the defaults stay).
Race ReadRace(const sqlTable* nordic, const sqlTable* gates);

// The texts of the judging page.
struct Sheet
{
    wxString gate, reference, speed, length;
    wxString marks[kJudges], deductions[kJudges];
    // Checked: the operator types deductions, the marks follow.
    bool deductionMode = true;
    wxString compensation, distance, style, note;
    // Why the compensation could not be made (the note stays empty).
    wxString error;
};
// Marks from deductions (or deductions from marks), then compensation,
// distance points, style points and note.
void ComputeNote(const Race& race, Sheet& sheet);
// Each judge's deduction from the mark.
void SetDeductionsFromMarks(Sheet& sheet);
// The judge of a letter ("a" to "e", either case); -1 for any other text.
int JudgeIndex(const wxString& letter);
} // namespace sautScoring
