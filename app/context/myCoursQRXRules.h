// The rules of the courses dashboard and of the pupils pane, without window.
//
// Courses: each row of the courses table carries a mark per day
// (Jour1_selection .. Jour7_selection) and one for the course
// (Total_selection); "-" means not taken, anything else (null after a load,
// or "X") taken. Days are numbered 1 to 7, and the course as a whole is
// day 8 (the Total column). The marks decide which timetables a selection
// of rows sends to the pupils pane.
//
// Pupils: the club-site key of a pupil ("NOM|PRENOM|S|YYYY", names
// simplified), the points-update request and its answer applied to the
// pupils table, the record page's address, and the banner's count.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/string.h>

class sqlDate;
class sqlTable;

namespace myCoursQRX
{
constexpr int kTotal = 8;

// ---- Courses ----
// 1..7 for "Jour1".."Jour7", kTotal for "Total", 0 for any other name.
int DayOfColumn(const wxString& name);
// The mark of day 1..7 or of the course (kTotal) is not "-".
bool IsTaken(const sqlTable& courses, int row, int day);
// Total_selection: "X" when no day mark of the row is "-", else "-".
void UpdateTotalSelection(sqlTable& courses, int row);
// A click in a cell of day 1..7 turns its mark over; in the Total cell,
// every day becomes taken when the course was not, else not taken. The
// course mark follows. False (nothing changed) for another day number.
bool ClickCell(sqlTable& courses, int row, int day);
// A click on the lower label of a day (1..7) or of Total: when every row is
// taken there (also for no row) all become not taken, otherwise all
// become taken. False for another day number.
bool ClickLabel(sqlTable& courses, int day);
// Every row is taken for the day (1..7) or as a course (kTotal); true for
// an empty table.
bool IsColumnTaken(const sqlTable& courses, int day);
// The timetables the selected rows send, row by row in the given order and
// day by day: every timetable of each taken day (Jour<n>_horaires, or
// Jour<n>_horaire when that list is empty); a day without timetable sends
// nothing.
std::vector<int32_t> SelectedSlots(const sqlTable& courses, const std::vector<int>& rows);
// "Du <Jour> dd/mm/yyyy Au <Jour> dd/mm/yyyy" from the first day to six
// days later.
wxString WeekText(const sqlDate& first);
// The labels of Jour1..Jour7: the three-letter names of the week's days.
void SetDayLabels(sqlTable& courses, const sqlDate& first);

// ---- Pupils ----
// "Aucun Elève", "1 Elève", else "<n> Eleves".
wxString BannerText(int rows);
// Surname and first name from Identite cut at "," (blanks trimmed): two
// parts are the surname and the first name, anything else is the surname
// alone; both simplified, then "|" sex "|" year.
wxString ClubKey(const wxString& identite, const wxString& sexe, const wxString& an);
wxString ClubKeyOfRow(const sqlTable& pupils, int row);
// The form of the points update: one field "key_open", the keys of every
// row joined by "," (the exchange encodes it as one form value).
std::vector<std::pair<wxString, wxString>> PointsForm(const sqlTable& pupils);
// The club site's answer (Key_Open, Nom, Prenom, Sexe, An, Point) applied
// to the pupils: each row, in order, takes the first member whose key is
// its key exactly (Identite, Sexe, An and Point_net); a member serves one
// row only. Point is never changed. Answers the number of rows changed.
int ApplyPoints(sqlTable& pupils, const sqlTable& answer);
// The membership numbers an answer of the club site renumbers: for each
// member whose code reads as a network number ("L", or "KVB" read as "L"),
// the number as received and its normalised form, when they differ.
std::vector<std::pair<wxString, wxString>> RenumberedMembers(const sqlTable& answer);
// The question asked before the lessons database is renumbered: every
// change named, one a line.
wxString RenumberQuestion(const std::vector<std::pair<wxString, wxString>>& changes);
// The record page of a pupil on the club site: "<site>/resultat/palmares.php
// ?key_open=" and the key percent-encoded. Empty when the site is not an
// https address (the key names a child).
wxString PalmaresAddress(const wxString& site, const wxString& key);
} // namespace myCoursQRX
