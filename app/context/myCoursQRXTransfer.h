// The pupils of the ski-school courses made competitors, without window.
//
// Each pupil row of the pupils pane becomes one Resultat row of a
// competition (and, for a member of the network's race circuit, one
// Resultat_Adresse row with the member's address), from the week tables of
// the lessons database: identity, level and its value, language, age class,
// instructor, bib, and for a member the circuit's sex, year, nation and
// points. Competitor codes: "QRX" and the membership number for a member,
// "EXT" and the last 12 characters of the lessons code otherwise.
//
// The whole transfer is one transaction of the competition database: it is
// committed only when every pupil was written; a failed write rolls
// everything back and names the pupil. Stored competitors are updated at
// once; the new rows of each table go together at the end through one
// prepared insert. A pupil row that names no pupil of
// the week is skipped (an assertion), not a failure.
//
// The lessons look-ups bind their values; within one transfer each level
// value and each instructor is asked once.
#pragma once

#include <wx/string.h>

class myBase;
class myBaseQRX;
class sqlTable;

namespace myCoursQRX
{
// "SURNAME First" of the instructor: from the lessons database's Moniteur
// table, else asked from its SQL Server engine (the row is then kept in the
// table); "???" when unknown, without the table or without lessons database.
wxString NomMoniteur(myBaseQRX* lessons, const wxString& code);
// "M" or "F" by the lessons database's family titles (letter case
// ignored); "?" without them, and for an unknown title (an assertion).
wxString SexeFromTitre(const myBaseQRX* lessons, const wxString& title);
// Valeur_Niveau_Ens of the teaching level from the SQL Server engine; 0
// without engine, for an unknown level or a null value.
int ValeurNiveauEns(const myBaseQRX* lessons, const wxString& level);
// The pupil's week row into the table's record: the first row of that code
// not yet marked "X" (it is marked), else the last of them; false (record
// all null) when the week has none.
bool FindEleve(const wxString& code, sqlTable* week);
// The first circuit-member row of that Code_eleve into the table's record;
// false (record all null) when there is none.
bool FindMembreBrisalp(const wxString& code, sqlTable* members);
// "QRX" + the membership number for a pupil of type "BRISALP" that has one;
// otherwise "EXT" + the last 12 characters of the lessons code.
wxString CompetitorCode(const wxString& type, const wxString& membership, const wxString& pupilCode);
// The Moniteur stored on a competitor written again: the stored list gains
// the new name in front only when its comma list lacks it.
wxString MergeMoniteur(const wxString& fresh, const wxString& stored);

// Writes every row of the pupils table as a competitor of the event. False
// with nothing written without the week tables, or when a write failed (the
// whole transfer rolled back; `error` names the pupil and the failure).
bool TransfertEleves(myBase& base, myBaseQRX& lessons, const sqlTable& pupils, int event, wxString* error = nullptr);

// The name of a competition made from a course row of the courses table:
// "Code_cours (N°Code_prestation) Code_specialite/Code_niveau/Code_rdv".
wxString CourseEventName(const sqlTable& courses, int row);
} // namespace myCoursQRX
