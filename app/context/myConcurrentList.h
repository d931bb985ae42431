// The registration list page of the competitor window, without window: the
// current registration emptied for a new one, the current registration
// stored (checks first, then the code change, the row and the address in one
// transaction), the selected registrations deleted (the race-ticket check
// once, the rights per row, every table in one transaction, the journal
// only once the deletion is committed), one column set for many rows, and
// the facts the window shows: the grid's context menu as a list of entries,
// the banner's text and the enabled tools.
//
// The registrations are the base's "Resultat" (its record is the current
// registration, the record of "Resultat_Adresse" its address); the list the
// grid shows is the same table or a view holding some of its row objects.
// Questions and refusals go through advPrompt.
//
// Main thread only.
#pragma once

#include <vector>

#include <wx/string.h>

#include "myConcurrentChecks.h"
#include "sqlRecord.h"

class myBase;
class sqlTable;
class wxWindow;

namespace myConcurrentList
{
// The current registration keeps the row it was given and gives it back
// when the operation ends (the rights are checked on the record).
class KeptRecord
{
public:
    explicit KeptRecord(sqlRecord& record) : m_record(record), m_saved(record) {}
    KeptRecord(const KeptRecord&) = delete;
    KeptRecord& operator=(const KeptRecord&) = delete;
    ~KeptRecord() { m_saved.CopyTo(m_record); }

private:
    sqlRecord& m_record;
    sqlRecord m_saved;
};

// ---------------------------------------------------------------- the current registration

// Every field of the registration and of its address null; a code of more
// than two characters leaves its origin (its first three) in Code_coureur.
void ClearRecord(myBase& base);

// ---------------------------------------------------------------- editing

enum class Outcome
{
    Nothing,   // no base, no row or no selection
    Cancelled, // the user said no or gave no answer
    Refused,   // a check refused (it said why)
    Failed,    // the database refused: nothing written (said)
    Done
};

// Stores the current registration over row `row` of the shown list: the
// identity fields and the modification rights first, then in one
// transaction the code change (when the code was edited), the row and the
// address; then the list's row takes the record's values and the journal
// its line. Anything refused or failed leaves the database, the row and the
// journal as they were.
Outcome SaveConcurrent(myConcurrentChecks::Page& page, sqlTable& shown, int row);

// Deletes the selected rows of the shown list after the confirmation: the
// race-ticket check once (when a code begins with "TIC") before any row is
// looked at, then the deletion rights row by row from the last, then the
// accepted codes from every registration table of the event in one
// transaction (myBase::DeleteCoureursResultat). Once it is committed, the
// journal gets one line per code and the rows leave the list, the
// registrations and their addresses in memory; `deleted` gets the codes.
Outcome DeleteConcurrents(myConcurrentChecks::Page& page, sqlTable& shown, const std::vector<int>& rows,
                          std::vector<wxString>* deleted = nullptr);
// The confirmation asked for that many rows.
wxString DeleteQuestion(int count);

// The registration columns the "Modification Colonne" menu sets, with their
// labels, in menu order.
struct Colonne
{
    const char* label; // UTF-8
    const char* column;
};
const std::vector<Colonne>& Colonnes();
// Asks the value ("Changement Colonne " + column) and writes it, trimmed
// (blanks only: null), into the column of every selected row the
// modification rights accept, in one transaction; memory follows the
// commit. Cancel or an empty answer changes nothing. A column not in
// Colonnes() is refused with an assertion.
Outcome ChangeColonne(myConcurrentChecks::Page& page, sqlTable& shown, const std::vector<int>& rows,
                      const wxString& column, wxWindow* parent = nullptr);

// ---------------------------------------------------------------- context menu

enum class Command
{
    Separator,
    Supprimer,
    Rechargement,
    PointsOpen,
    Palmares,
    VerifLicences,
    VerifIdentite,
    MajIdentite,
    Transfert,
    TransfertWebQRX,
    TransfertWebKVB,
    TransfertWebVersLocal,
    JournalGlobal,
    JournalIndividuel,
    Colonne,         // submenu of the columns
    ColonneItem,     // one column: `column`
    CollageSpecial,
    Critere,         // submenu of the conversions
    CriterePoint,
    CritereTemps,
    CritereClassement,
    GridEntries      // the grid's own entries
};

struct MenuEntry
{
    Command command = Command::Separator;
    wxString label;
    wxString help;
    wxString image;
    bool shown = true;
    bool enabled = true;
    wxString column;
    std::vector<MenuEntry> submenu;
};

struct MenuFacts
{
    // The current engine is the local one.
    bool local = true;
    // The race's activity is "QRX".
    bool qrx = false;
    int selected = 0;
    // Bit 0 of the event's Etat_inscription (counts on a web database only).
    bool closed = false;
    // The ski-school club site's host.
    wxString clubHost;
};

// The grid's context menu, every entry with whether it is shown and enabled.
std::vector<MenuEntry> ContextMenu(const MenuFacts& facts);

// ---------------------------------------------------------------- banner and tools

struct BannerFacts
{
    int total = 0;
    // Rows the filter left; -1 without a filter.
    int filtered = -1;
    int selected = 0;
    bool bibBar = false;
    // Rows with a bib above 0 (in bib mode).
    int bibs = 0;
    // The race's entity is "QRX".
    bool qrxEntity = false;
    // The circuit members are searched on line.
    bool online = false;
};
wxString BannerText(const BannerFacts& facts);
// The registrations' rows whose Dossard is above 0.
int CountDossards(const sqlTable& resultat);

struct ToolFacts
{
    bool current = false;
    bool local = true;
    bool administrator = true;
    // Bit 0 of the event's Etat_inscription.
    bool closed = false;
};
struct ToolStates
{
    bool ajouter = true, modifier = false, supprimer = false, raz = true;
    bool liste = true, dossard = true, edition = true, coureur = true, outils = true;
};
ToolStates Tools(const ToolFacts& facts);
} // namespace myConcurrentList
