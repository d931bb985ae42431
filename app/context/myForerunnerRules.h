// The forerunner dialog's rules without window: the base time of a
// forerunner from the typed time and handicap (a percentage) or Eurotest
// coefficient, with the texts rewritten as the dialog shows them; the mode
// of the event (races' Distance "EURO") changed only on the user's request;
// the completion over the reference table Ouvreur (code prefix, or "name,
// first name" prefixes, bound values, at most 30 rows); and the forerunner
// rows of one run, where every add, change and deletion is written to the
// database first and reaches the table in memory only once the database took
// it (a refusal is reported and leaves the table as it was).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class myBase;
class sqlEngine;
class sqlRecord;
class sqlTable;

namespace myForerunnerRules
{
inline constexpr const char kStandardTimeFormat[] = "[P10]%-1h%-1m%2s.%2f";
inline constexpr const char kHandicapFormat[] = "%-.2f";
inline constexpr const char kCoefficientFormat[] = "%-.4f";
inline constexpr const char kEurotest[] = "EURO";
inline constexpr int kCompletionRows = 30;

// A number typed by the user: a comma counts as a decimal point; text that
// is no number gives 0.
double ReadNumber(const wxString& text);
// The texts of the dialog's time, handicap, coefficient and base-time fields.
struct Fields
{
    wxString time;
    wxString handicap;
    wxString coefficient;
    wxString base;
};
// Empties the base; a time below 1 ms (empty, unreadable, a status) stops
// there. Otherwise the time is rewritten in the format (the standard one
// when the format has two characters or fewer) and, in handicap mode with a
// handicap, the handicap rewritten "12.50", the base computed and shown in
// the format, the coefficient emptied; in Eurotest mode with a coefficient,
// the coefficient rewritten "0.9345", the base shown in the standard format,
// the handicap emptied. A handicap at or below -100 or a coefficient at or
// below 0 gives no base and the message returned (empty when none).
wxString ComputeBaseTime(Fields& fields, const wxString& timeFormat, bool eurotest);
// The time format of the Tps and Base columns: the discipline's, else the
// standard one when it has two characters or fewer.
wxString TimeFormat(const wxString& disciplineFormat);

// The time typed in the format (the standard one when it has two characters
// or fewer), -1 when it is empty, unreadable or no time (a status).
int32_t ParseTime(const wxString& text, const wxString& format);

// Whether the Distance text selects Eurotest mode.
inline bool IsEurotest(const wxString& distance)
{
    return distance == kEurotest;
}
// The user changed the mode: Eurotest writes "EURO" to every race of the
// event; back to handicap empties only the Distance values that are "EURO".
bool WriteMode(sqlEngine& engine, int event, bool eurotest);

// The completion rows of the reference table for the typed text (a new
// table, the caller's; null when the text is empty or the select fails).
sqlTable* SearchOuvreur(sqlEngine& engine, const wxString& text, int limit = kCompletionRows);

// "Confirmation Suppression de la ligne sélectionnée ?" for one row, "… des
// N lignes sélectionnées ?" for several.
wxString DeleteQuestion(int count);

// The forerunners of one run of one event (race 1), in the base's table
// "Epreuve_Alpine_Manche_Ouvreur" and written at once to its database.
class List
{
public:
    List(myBase& base, int event, int run);

    // Empties and reloads the rows; the next code is the highest loaded.
    bool Load();
    sqlTable* GetTable() const { return m_table; }
    int GetNextCode() const { return m_lastCode + 1; }
    int GetEvent() const { return m_event; }
    int GetRun() const { return m_run; }

    // A new forerunner from the identity fields of `fields` (Info, Matric,
    // Nom, Prenom, Club, Handicap by name; other fields are not read): keys
    // event, 1, run and the next code; Tps, Base and Reserve null. The row
    // index, or -1 (reported by the database) with the table unchanged.
    int Add(const sqlRecord& fields);
    // The row takes the fields' values (Info, Matric, Nom, Prenom, Club,
    // Handicap, and Tps and Base in milliseconds; an empty text is null; the
    // keys stay): false with the row unchanged when the row is invalid or the
    // database refused.
    bool Modify(int row, const sqlRecord& fields);
    // Deletes the rows from the database, then from the table those the
    // database took; answers how many went.
    int Delete(const std::vector<int>& rows);

private:
    myBase& m_base;
    sqlTable* m_table = nullptr;
    int m_event;
    int m_run;
    int m_lastCode = 0;
};
} // namespace myForerunnerRules
