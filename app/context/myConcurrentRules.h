// The competitor window's rules without window: the grid's visible columns
// and layout key per activity, the window title, which competitors a
// logged-in web user of the federation's database may see and whether he may
// read the registration journal, the journal's look-ups, the bib-scenario
// listing, and the bib tools (clearing a range, shifting, closing the gaps,
// saving typed bibs, the random and ordered draws, duplicates in memory).
//
// The bib tools work on the competitors of one event held in the table
// "Resultat" of a competition database object, and on the list the window
// shows (the same row objects, possibly fewer, in its own order). Every
// write of several rows runs in one transaction (unless the caller holds
// one) and stops at its first failure, which the engine reports once; the
// transaction is then rolled back, the competitors are read again and the
// answer is false. Memory changes only after the database took the change.
//
// Main thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <wx/string.h>

class myBase;
class sqlEngine;
class sqlRecord;
class sqlTable;

namespace myConcurrentRules
{
// ---------------------------------------------------------------- grid and title

// The visible columns of the competitor grid: the ski-school layout for the
// activity "QRX" (with "Etat_inscription" first on the ski-school web
// database), the federation layout for any other activity.
wxString GridColumns(const wxString& activity, bool webQrx);
// "/concurrent_" + activity; empty when the code could leave its group
// (myBase::IsCodeActiviteValid).
wxString LayoutKey(const wxString& activity);
// "./edition/edition" + activity + ".xml" under the data folder given;
// empty for a code that is not valid.
wxString ReportPath(const wxString& folder, const wxString& activity);
// The window title from the event and race records.
wxString Title(const sqlRecord& event, const sqlRecord& race);
// Bit value 4 of the registration state (the house icon) toggled (3 <-> 7).
inline int ToggleEtatInscription(int value)
{
    return value ^ 4;
}

// Writes a competitor's registration state (bound values); false when the
// statement fails.
bool StoreEtatInscription(myBase& base, int event, const wxString& code, int value);

// ---------------------------------------------------------------- identity and information pages

// The origin a new competitor's code starts with for a race: the
// international origin of the activity for an entity "FIS" ("FOND" "IFO",
// "TM" "ITM", "FS" "IFS", "SB" "ISB", "ALP" on the grid "FIS-MAST" "IMA"),
// "LIC" for the entity "ZDPL", else the entity itself.
wxString DefaultOrigine(const wxString& activity, const wxString& entity, const wxString& grid);
// A select whose "?" marks take the texts in order: bound where the engine
// binds, else (the web database) written as their literals. A new table
// (the caller's); null when the select fails.
sqlTable* SelectBound(sqlEngine& engine, const wxString& sql, const std::vector<wxString>& texts);
// The registration columns whose values the pages list: "Distance",
// "Equipe", "Groupe", "Critere", "Centre", "Moniteur", "Niveau".
bool IsListedColumn(const wxString& column);
// The base's table `name` (made once and added to the base: Nb, and the
// column as text of `width` characters, centred; visible "Nb, <column>")
// refilled with each distinct value of the column among the event's
// registrations (null being a value of its own) and its count; with a text,
// only the values containing it (LIKE, the text literal). Null, with an
// assertion, for a column not listed or without the base's event; empty
// when the select fails.
sqlTable* FillListedValues(myBase& base, const wxString& name, const wxString& column, int width,
                           const wxString& text);
// "autocomplete_Categorie_Base" (made once with the columns of
// Categorie_Base) refilled with the rows of the in-memory Categorie_Base
// whose Code contains the text (case-sensitive), in order.
sqlTable* FillCategorieCompletion(myBase& base, const wxString& text);

// ---------------------------------------------------------------- access

// The logged-in user of the federation's web database.
struct Access
{
    // The current engine is the federation's web database engine.
    bool webKvb = false;
    wxString profile;
    wxString group;
    // Comma-separated codes: committees for "CR", club numbers otherwise.
    wxString access;
    // The user's clubs (columns of Club: Code_comite, Nom_reduit); may be
    // null for none.
    const sqlTable* clubs = nullptr;
};

// The access list split on "," with each part trimmed (empty parts kept).
std::vector<wxString> SplitAccess(const wxString& access);
// Whether one of the clubs (columns Code_comite and Nom_reduit; may be
// null) has that committee and short name (exact comparisons).
bool HasClub(const sqlTable* clubs, const wxString& committee, const wxString& club);
// Whether the user may read the event's whole journal.
bool HasJournalAccess(const Access& user, const sqlRecord& event);
// Removes from the competitors (and from their addresses when given) the
// rows the user may not see; memory only. Answers the rows removed.
int FilterByAccess(const Access& user, const sqlRecord& event, sqlTable& resultat, sqlTable* adresse);

// ---------------------------------------------------------------- journal

// Loads into the base's table "Resultat_Journal" (emptied) the journal rows
// of the event, of one competitor when the code is not empty, newest first;
// the code is a bound value. The table, or null when the base has none.
sqlTable* LoadJournal(myBase& base, int event, const wxString& code);
// "JOURNAL INSCRIPTION : " name first name, then one line per journal row.
wxString JournalText(const sqlTable& journal, const wxString& nom, const wxString& prenom);

// ---------------------------------------------------------------- network

// The ping page of the ski-school network's exchange pages under the club
// site's address.
wxString PingAddress(const wxString& clubSite);
// GET of the address (myBase::PingQRXWeb): true when the reply is a JSON
// object whose "pong" is true. Only secure addresses (https, or http to this
// machine) are asked, with the peer verified; the whole request is bounded
// by `limitMs`.
bool PingQRXWeb(const wxString& address, long limitMs = 3000);

// ---------------------------------------------------------------- scenarios

// At most this many scenarios are listed (the window's identifier block).
constexpr int kMaxScenarios = 100;
// The regular files "dossard_*.lua" of the folder, by name; at most
// kMaxScenarios. Folders and other entries of that name are skipped.
std::vector<wxString> ListScenarios(const wxString& folder);

// ---------------------------------------------------------------- bibs

// A typed bib: a whole number (blanks around it allowed), 0 or above.
bool ParseDossard(const wxString& text, int& value);
// The range of the clearing dialog: two bibs, start not above end; the
// message tells what is wrong otherwise.
bool ParseDossardRange(const wxString& start, const wxString& end, int& first, int& last, wxString& message);
// The largest bib among the rows (nulls skipped); 0 when none.
int MaxDossard(const sqlTable& table);
// Each bib above 0 held by more than one row, with its count, by bib.
std::vector<std::pair<int, int>> DuplicateBibs(const sqlTable& table);
// Rows whose bib was typed and not saved (row state 3).
int CountUnsavedBibs(const sqlTable& table);

class Bibs
{
public:
    enum class ShiftResult
    {
        Done,
        NoSelection, // "Aucune ligne sélectionnée !"
        EmptyBib,    // "La Ligne sélectionnée a un dossard Vide !"
        Refused,     // the bib below is taken, or the bib is 1 (silent)
        Failed       // the database refused (reported by the engine)
    };

    // The competitors are the base's "Resultat"; the list is `shown` (null:
    // the competitors themselves).
    Bibs(myBase& base, int event, sqlTable* shown = nullptr);

    // What reads the competitors again after a failed write (default: the
    // event's rows of Resultat).
    void SetReload(std::function<void()> reload) { m_reload = std::move(reload); }

    // Clears bibs start .. end (with Reserve and Rang) in the database and
    // in memory; only rows holding a bib in range change. False when start >
    // end or the statement fails.
    bool ClearRange(int start, int end);
    // Shifts by delta (+1 or -1) every bib from the bib of the list's row
    // upwards.
    ShiftResult Shift(int listRow, int delta);
    // Renumbers the bibs 1, 2, 3 ... in bib order; rows without bib keep none.
    bool RemoveShifts();
    // Writes every competitor's bib; row states become 0.
    bool Save();
    // Gives first .. first + n - 1 in random order to the n rows of the list
    // whose bib is null or 0. `pick(k)` answers an integer in 0 .. k - 1
    // (default: the C library's generator seeded from the clock).
    bool DrawRandom(int first, const std::function<int(int)>& pick = {});
    // Gives bibs from `first` to the rows of the list without a bib above 0,
    // in list order or by points (rows without points skipped); `ties` gets
    // the message of each pair of neighbours whose points differ by 0.005 or
    // less.
    bool DrawOrdered(int first, bool byPoints, std::vector<wxString>* ties = nullptr);

private:
    sqlTable* Competitors() const;
    sqlTable* List() const;
    // Writes the bibs (0: null) of the rows of the competitors' table in one
    // transaction; on success sets them in memory.
    bool Write(const std::vector<std::pair<int, int>>& rowBibs);
    void Reload();

    myBase& m_base;
    int m_event;
    sqlTable* m_shown;
    std::function<void()> m_reload;
};
} // namespace myConcurrentRules
