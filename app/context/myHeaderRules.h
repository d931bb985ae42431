// The competition header editor's rules without window: the licensed
// competitors' completion search (the national licences of Coureur by code,
// name or "name, first name" prefix, bound values only, at most a row limit),
// the earlier-season marking of a listed licence, the officials' "required"
// counts, the slope's vertical drop and the slopes added by hand (each with a
// new negative number). Main thread only.
#pragma once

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
