// The competition header editor's rules without window: the licensed
// competitors' completion search (the national licences of Coureur by code,
// name or "name, first name" prefix, bound values only, at most a row limit),
// the earlier-season marking of a listed licence, the officials' "required"
// counts, the slope's vertical drop and the slopes added by hand (each with a
// new negative number). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

class myBase;
class sqlTable;

namespace myHeaderRules
{
// The rows of one completion search.
constexpr int kLicenceRows = 30;

// October 1 of (season - 2): the oldest validity a search lists.
wxDateTime LicenceSearchBound(const wxString& season);
// October 1 of (season - 1): a licence valid before it belongs to an earlier
// season (listed in red).
wxDateTime LicenceCurrentBound(const wxString& season);

// The statement and its bound texts for a search on `column` ("Code_coureur":
// the code after "KVB"; any other: "name", ",first name" or "name, first
// name", each part trimmed) of `text`; the validity bound is the first
// value (a date) the caller binds before them.
struct LicenceQuery
{
    wxString sql;
    std::vector<wxString> texts;
};
LicenceQuery BuildLicenceQuery(const wxString& column, const wxString& text, int limit);

// Fills the base's table Coureur (emptied first) with the matching national
// licences valid from LicenceSearchBound of the base's active season on; the
// number of rows, -1 when the statement failed (the engine reported it).
int FillLicences(myBase& base, const wxString& column, const wxString& text, int limit = kLicenceRows);

// The row's Date_validite lies before LicenceCurrentBound(season); a null
// date never does.
bool IsLicenceEarlierSeason(const sqlTable& table, int row, const wxString& season);

// "n" or "min,max" (pieces trimmed, read as integers); an empty text is "1".
void ParseRequired(const wxString& text, int& min, int& max);

// The leading whole number of a text (blanks skipped, optional sign); 0 when
// the text does not begin with one.
int LeadingInteger(const wxString& text);
// The drop start - finish in decimal, or empty when below 1.
wxString DropText(const wxString& start, const wxString& finish);

// The homologation column of a slope for the entity: "Homologation_fis" for
// "FIS", else "Homologation_kvb".
wxString HomologationColumn(const wxString& entity);

// Writes the current record of the base's "Pistes" as a new alpine slope of
// the event's resort: every field null, then Code_activite "ALP", a new
// negative Matricule (minus a new counter value), Nom_station, Nom_piste and
// the homologation column of the entity. The new Matricule, 0 when nothing
// was written.
int AddSlope(myBase& base, const wxString& station, const wxString& name, const wxString& homologation);
} // namespace myHeaderRules

namespace myHeaderRules
{
// The columns each header page writes.
extern const char* const kRunColumns;
extern const char* const kSlopeRunColumns;
extern const char* const kOfficialColumns;
extern const char* const kOfficialDetailColumns;

// Run `run` of race 1 of the event from the base's records and tables (the
// run's record of Epreuve_Alpine_Manche, the five rows of
// Epreuve_Alpine_Manche_Ouvreur given Code 1 to 5), with, for run 1, every
// race's Nombre_de_manche = runCount (counted: a failed update fails the
// save); one transaction. True when everything was written.
bool SaveRun(myBase& base, int event, int run, int runCount);
// The slope page: Epreuve_Alpine.Homologation_chrono of race 1 and the
// slope columns of run 1; one transaction.
bool SaveSlope(myBase& base, int event);
// The officials of the event: every row of `rows` (shaped as
// Evenement_Officiel) written under Ordre 1, 2, ... with the page's and the
// detail columns, then the stored rows beyond deleted; one transaction.
bool SaveOfficials(myBase& base, int event, sqlTable& rows);
} // namespace myHeaderRules

namespace myHeaderRules
{
// The kind of picture a file holds by its first bytes: "png", "jpg", "gif",
// "bmp", or empty for anything else (or an unreadable file).
wxString PictureKind(const wxString& path);
// Copies the picture at `source` into the data folder's "signatures/" under
// a new name; the stored value ("signatures/<name>.<kind>"), or empty when
// the file is no picture or cannot be copied. A value already stored
// (under "signatures/") is kept as it is.
wxString StoreSignature(const wxString& source);
// The file a stored value names: inside the data folder's "signatures/"
// only; empty for a value leaving it (an absolute path, "..", a folder).
wxString SignatureFile(const wxString& stored);
} // namespace myHeaderRules

namespace myHeaderRules
{
// ---- The cross-country settings page ----

// The start of a cross-country race (Epreuve_Nordique.Depart): "L" mass
// start, "A" alpine-style, anything else (null included) individual.
enum class StartMode
{
    Individual,
    Mass,
    Alpine
};
StartMode StartModeOf(const wxString& depart);
// "I", "L" or "A".
wxString DepartOf(StartMode mode);

// A stored start time as a time of day in milliseconds (modulo 24 h, whole
// seconds): 0 is midnight.
int TimeOfDay(int32_t stored);

// The columns the page writes.
extern const char* const kNordicRaceColumns;
extern const char* const kNordicColumns;

// Every row of the base's Epreuve (its columns kNordicRaceColumns), every
// race's Nombre_de_manche = runCount, and the record of Epreuve_Nordique as
// race 1's row (its columns kNordicColumns); one transaction, every write
// counted. True when everything was written.
bool SaveNordic(myBase& base, int event, int runCount);

// ---- The race-ticket page ----

// The number range of a bundle: "Plage de " + first as typed + " à " + the
// last number (first + count - 1); empty outside bundle mode or when either
// text is empty.
wxString TicketRangeText(bool bundle, const wxString& first, const wxString& count);

// The first number of a bundle: 9 characters beginning with "61".
enum class TicketCheck
{
    Ok,
    Length,
    Prefix
};
TicketCheck CheckTicketStart(const wxString& number);
// The message of a refused number; empty for Ok.
wxString TicketCheckMessage(TicketCheck check);

// The base's Evenement_TicketCourse record for the event: Liasse 1 in bundle
// mode (Numero_Depart checked first: nothing written when refused, the
// check's outcome in `check`), else 0; one transaction.
bool SaveTicketCourse(myBase& base, int event, bool bundle, TicketCheck* check = nullptr);

// ---- The homologation page ----

// A race can be put forward for homologation: Codex_obligatoire "O"
// (exact).
bool IsHomologable(const wxString& codex);
// Code_gestion 12 puts a race forward; anything else does not.
bool IsPutForward(const sqlTable& races, int row);
// "Homologation - OUI" / "Homologation - NON".
wxString HomologationLabel(bool putForward);
// The race code at the end of a control name that begins with the prefix
// ("check_homologation_3" -> 3); -1 for another name or no number.
int RaceOfControl(const wxString& name, const wxString& prefix);
// The matrix column of the transfer file and of the cells after it: the
// distance column exists for nordic activities only.
int TransferFileColumn(bool nordic);

// Every row of the base's Epreuve (Code_gestion, Date_calendrier), then the
// record of Epreuve_Transfert as race 1's row (Commentaire,
// Declaration_accident "O"/"N" when `accident` is given, else as it is); one
// transaction. True when everything was written.
bool SaveHomologation(myBase& base, int event, const bool* accident);

// ---- Re-homologation ----

// The rule that turns a committee's key text into its re-homologation code:
// code = addend + sum of (byte - base) * factor^i over the key's characters
// that convert to one Windows-1252 byte, in 32-bit wrapping arithmetic.
// The three numbers are a setting of the installation ("main/rehomologation":
// "addend", "base", "factor"), read once; anyone holding them can compute
// every committee's code.
struct ReHomologationRule
{
    int32_t addend = 0;
    int32_t base = 0;
    int32_t factor = 0;
};
// The rule in use: the one set, else the settings' (with the program's
// defaults for what they lack), read on first use.
ReHomologationRule GetReHomologationRule();
// Replaces the rule in use (tests); the settings are no longer read.
void SetReHomologationRule(const ReHomologationRule& rule);
// Forgets the rule in use: the settings are read again on next use.
void ResetReHomologationRule();
int32_t ReHomologationCode(const wxString& key, const ReHomologationRule& rule);

// The tries a dialog offers; after the last wrong one it closes.
constexpr int kReHomologationTries = 5;
// "Comité : " + committee.
wxString ReHomologationBanner(const wxString& committee);
// The committee followed by the activity's identification letter.
wxString ReHomologationKey(const wxString& committee, const wxString& letter);
// The typed text matches the key's code (read by its leading whole number).
bool IsReHomologationCode(const wxString& typed, const wxString& key, const ReHomologationRule& rule);
// "RHO-" + the key's first two characters + the machine identity, cut to 15.
wxString ReHomologationStamp(const wxString& key, const wxString& machine);
// The stamp into Epreuve_Transfert.Mot_de_passe of race 1 of the event (the
// row inserted when absent, from the base's Epreuve_Transfert record); one
// transaction. True when written.
bool SaveReHomologationStamp(myBase& base, int event, const wxString& stamp);
} // namespace myHeaderRules
