// Registrations written in bulk into the competitor window's event, without
// window: a pasted table (paste special), the competitor text file (export,
// import, and the registrations and teams of a competition backup merged
// into the event) and the free column Critere turned into run-1 results.
//
// Every operation runs in one transaction and passes the database's rights
// (myConcurrentChecks::CheckRights) for each registration it writes; a line
// refused or failed is counted and reported at the end, the others stay. An
// existing registration, run or address row is updated only in the columns
// the paste or the line gives (and its keys), and a run row is written only
// for a run actually given. Generated "EXT" codes come from
// myConcurrentChecks::NewCode. Boxes go through advPrompt, lines to the
// page's sink. The window's current registration (the records of Resultat,
// Resultat_Adresse and Resultat_Manche) is given back as it was.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <wx/string.h>

#include "advHook.h"
#include "myConcurrentChecks.h"
#include "sqlTableFwd.h"

class myBase;
class sqlEngine;
class sqlRecord;

namespace myConcurrentImport
{
// What a bulk write did, line by line.
struct Report
{
    int written = 0;
    // Refused by the rights or by a rule of the line (reported).
    int refused = 0;
    // A statement failed (the engine reported it).
    int failed = 0;
};

// One registration built from a pasted line or a file line, then written:
// the registration's given columns and keys, a run row per run given, the
// address when one of its given fields holds a value. The base's records
// serve as the rows being built and are given back when the writer ends.
class RegistrationWriter
{
public:
    explicit RegistrationWriter(myConcurrentChecks::Page& page);
    ~RegistrationWriter();
    RegistrationWriter(const RegistrationWriter&) = delete;
    RegistrationWriter& operator=(const RegistrationWriter&) = delete;

    // The base, its engine and the three tables are there.
    bool IsReady() const { return m_ready; }
    // Every record null, nothing given.
    void Start();
    // A value (text through the column's type; empty: null) for a column of
    // Resultat, Resultat_Adresse or run n's Resultat_Manche row. False for a
    // column the table lacks (nothing given).
    bool SetResultat(const wxString& column, const wxString& text);
    bool SetAdresse(const wxString& column, const wxString& text);
    bool SetManche(int run, const wxString& column, const wxString& text);
    // SetResultat and SetAdresse by the column's index in Resultat() or
    // Adresse(), for a caller that sets the same columns line after line.
    bool SetResultatAt(int index, const wxString& text);
    bool SetAdresseAt(int index, const wxString& text);
    // Whether a given address field holds a value.
    bool HasAdresse() const;
    sqlRecord& Resultat() { return *m_resultatRecord; }
    sqlRecord& Adresse() { return *m_adresseRecord; }

    enum class Written
    {
        Done,
        Refused,
        Failed
    };
    // Writes the registration under the event and the code (trimmed), then
    // its runs and its address.
    Written Write(const wxString& code);

private:
    myConcurrentChecks::Page& m_page;
    bool m_ready = false;
    int m_event = 0;
    sqlEngine* m_engine = nullptr;
    sqlTable* m_resultat = nullptr;
    sqlTable* m_adresses = nullptr;
    sqlTable* m_manches = nullptr;
    sqlRecord* m_resultatRecord = nullptr;
    sqlRecord* m_adresseRecord = nullptr;
    // The key columns of each record, found once.
    struct Keys
    {
        int event = -1;
        int code = -1;
        int run = -1;
    };
    Keys m_resultatKeys, m_adresseKeys, m_mancheKeys;
    std::vector<int> m_resultatColumns;
    std::vector<int> m_adresseColumns;
    // run -> (column, text)
    std::map<int, std::vector<std::pair<int, wxString>>> m_runs;
    struct Saved;
    Saved* m_saved = nullptr;
};

// Ends an operation's report: one line with the lines refused and failed
// (nothing when there were none).
void ReportEnd(advMessage* sink, const wxString& what, const Report& report);

// ---------------------------------------------------------------- paste special

struct Target
{
    wxString name;
    wxString label;
};
// The targets offered to the paste dialog, in order ("" and "" for a
// separator); the run targets for runs 1 to `runs` (none when 0).
std::vector<Target> PasteTargets(int runs);
// Writes every pasted line (columns named by their targets) in one
// transaction: a line without code gets a new "EXT" code, a code already
// registered is updated. A column whose target names a column missing from
// its table fails an assertion and is skipped for every line; a run target
// whose run number is not a number of at least 1 is ignored.
Report PasteRows(myConcurrentChecks::Page& page, const sqlTable& paste);

// ---------------------------------------------------------------- the competitor text file

// The header comment line (no line end): "# Code Coureur|Sexe|...|Point
// Course|" with the four run titles for each run.
wxString HeaderLine(int runs);
// The fields of a line split on the separator, each trimmed; the empty
// field after a final separator is dropped.
std::vector<wxString> SplitLine(const wxString& line, wxUniChar separator);
// The separator of a file: the first of "|", tab and ";" that splits its
// first data line into five fields or more; 0 when none does.
wxUniChar FindSeparator(const wxString& line);
// The code rules of the import on a trimmed first field: empty stays empty
// (a new "EXT" code is the caller's); "E", "F", "I", "L" or "T" and digits
// above 0 become "ETR%", "KVB%", "FIS%", "LCN%" or "TIC%" and the number; a
// code beginning with digits gets the entity in front, and under "KVB" a
// code without licence (`licensed` false) becomes "TIC" (or "LCN" beyond 10
// characters) and the number.
wxString ImportCode(const wxString& field, const wxString& entity, const std::function<bool(const wxString&)>& licensed);
// The year of a line: empty gives empty (null), one or two digits are made
// whole on the season (myBase::FullYear), anything else stays.
wxString ImportYear(const wxString& field, const wxString& season);

// Writes the event loaded in the base (its general ranking for run 1 and
// its addresses) as a competitor text file in Windows-1252 with CR LF line
// ends. "|", CR and LF inside a value become a blank (each row concerned
// reported once); a character outside Windows-1252 becomes "?" with one
// warning giving the count. A file that cannot be created gives an error
// box naming the path. False when nothing was written.
bool ExportConcurrents(myBase& base, const wxString& path, advMessage* sink);

// The offset of the backup's team codes is taken from this clock
// (milliseconds since the epoch in UTC); tests install their own.
using Clock = int64_t (*)();
using ClockHook = advHook<struct myConcurrentImportClockTag, Clock>;
int64_t NowMs();

// Reads a competitor text file (or merges a competition backup) into the
// page's event, in one transaction; boxes for the file's faults, the
// progression and the report to the page's sink, then "Importation Terminée
// ...". False when the file could not be read.
bool ImportConcurrents(myConcurrentChecks::Page& page, const wxString& path, Report* report = nullptr);
// The backup's registrations and teams into the page's event, team codes
// "EQU" + n moved to "EQU" + (n + offset), offset from the clock.
bool ImportSauvegarde(myConcurrentChecks::Page& page, const wxString& path, Report* report = nullptr);

// ---------------------------------------------------------------- the criterion column to run 1

enum class Critere
{
    Classement, // a place
    Point,      // points
    Temps       // a time
};
// What one criterion gives.
struct CritereValue
{
    // Nothing is written for this registration (the reason is `error`).
    bool write = false;
    int32_t time = 0;
    bool hasPoints = false;
    double points = 0;
    // The criterion text (points and time), null otherwise.
    bool hasMedaille = false;
    wxString medaille;
    wxString error;
};
CritereValue ConvertCritereValue(Critere kind, const wxString& critere);
// Every registration of the base's Resultat, in the table's order, gets its
// run-1 row (Rang its position from 1) in one transaction; a criterion that
// gives no valid value writes nothing for it and a line naming it. The
// number of rows of Resultat.
int ConvertCritere(myConcurrentChecks::Page& page, Critere kind, Report* report = nullptr);
} // namespace myConcurrentImport
