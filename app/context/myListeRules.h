// The ranking lists without window: the federation's published listing
// (fetched with bounded time-outs, parsed, filtered by entity and activity,
// a listed file name checked before it names a download), and the lists of
// an event's ranking type that the choice dialog shows (the type a bound
// value), with the event's list found among them.
//
// Main thread only.
#pragma once

#include <wx/string.h>

class advMessage;
class myBase;
class sqlRecord;
class sqlTable;

namespace myListeRules
{
// The listing's page below the download base address.
extern const char* const kListingPath;

// The nine columns of a listing table (Saison, Numero_liste, Liste,
// Fichier, Entite, Activite, Date_debut, Date_fin, Date_depos); a table
// that has columns already is left as it is.
void InitTableListe(sqlTable& table);
// The activities of the filter, "(toutes les activités)" first, into a
// table given its one column Activite (rows replaced).
void InitTableActivites(sqlTable& table);

// The integer read from an optional sign and the leading digits after
// leading white space; 0 when none.
long LeadingInteger(const wxString& text);
// Records cut at "<br />", each trimmed (empty ones skipped), fields at
// ";" trimmed (a final empty field dropped); a record of fewer than 8
// fields is skipped. Each valid record is appended to `table` (columns
// made when missing); Liste = number x 100 + the season's last two
// characters. The number of rows appended.
int ParseListing(const wxString& text, sqlTable& table);
// Copies the rows of `full` that pass the filters to `shown` (emptied
// first): an entity filter that is not empty must equal Entite exactly;
// an activity filter that is empty or begins with "(" keeps every row,
// "NORDIQUE" keeps the nordic activities, any other must equal Activite.
// The number of rows of `full`.
int FilterListes(const sqlTable& full, sqlTable& shown, const wxString& entity, const wxString& activity);

// A plain file name of a zip: letters, digits, ".", "_" and "-" only.
bool IsSafeListFile(const wxString& name);
// GET of the listing below `baseAddress` (https with certificate checks, or
// loopback; connect 10 s, whole `transferMs`). False, with the message on
// the sink, when the address is refused, the transfer fails or the status is
// 400 or above.
constexpr long kListingTransferMs = 30000;
bool FetchListing(const wxString& baseAddress, wxString& text, advMessage* sink, long transferMs = kListingTransferMs);

// The ranking type of the event's lists: activity "QRX" read as "ALP",
// entity "QRX" as "KVB" (myBase::GetTypeClassementListe).
wxString ChoiceType(const sqlRecord& event, const sqlRecord& race);
// The base's table Liste refilled with the lists of that type (a bound
// value), ordered by Validfrom then Code_liste, labels and widths set. The
// number of rows; -1 when the statement failed (the table left empty).
int LoadListes(myBase& base, const wxString& type);
// The list code into the event's row (bound values), then into the record
// and the first row of the base's Evenement. Nothing (false) for an empty
// code or a failed write.
bool SetCodeListe(myBase& base, const wxString& code);
// The first row whose Code_liste text equals the code; -1 when none.
int FindListe(const sqlTable& lists, const wxString& code);
} // namespace myListeRules
