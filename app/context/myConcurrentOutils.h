// The competitor window's tools page without window: the bulk updates of the
// event's registrations from the reference tables (licences, season teams,
// clubs, ski-school clubs, points lists, instructors, the category grid),
// the distance per race, the deletion of every registration, the addresses,
// and the code renames (conversions through Correspondance, outside
// entrants to circuit members, race tickets numbered and back).
//
// Every update walks the base's in-memory "Resultat" in its order, applies
// one rule to one row (the Rule* functions), writes the row's columns, and
// sets the progression text of the sink (at most every 100 ms, and always
// at the end). A pass runs in one transaction; a row whose write fails is
// reported by the engine, counted, and the walk goes on; the count is said
// at the end. Every rename goes through myBase::ChangeCodeCoureur (bound
// codes, one transaction per rename). Questions and refusals go through
// advPrompt.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <wx/datetime.h>
#include <wx/string.h>

class advMessage;
class myBase;
class sqlTable;

namespace myConcurrentOutils
{
// The page as the rules see it.
struct Page
{
    myBase* base = nullptr;
    // The page's message grid (may be none).
    advMessage* sink = nullptr;
    // Shows (true) and ends (false) the busy cursor around the work that
    // follows the confirmations (may be empty).
    std::function<void(bool)> busy;
};

// ---------------------------------------------------------------- one row

// The reference rows of the event's registrations read once for a pass
// (licences, their national correspondences, season teams, points); without
// them each rule asks the base row by row.
struct Reads;

// What a pass computes once before its rows.
struct Facts
{
    std::shared_ptr<Reads> reads;
    wxString season;
    // UpdatePoint: the event's activity, the list type and list number.
    wxString activity, type;
    int list = -1;
    // UpdateValiditeLicence: the list number in a licence's Info form and
    // 1 October of the year before the season (invalid for a season that
    // is no number).
    wxString listInfo;
    wxDateTime limit;
};
Facts ReadFacts(myBase& base);
// The same with the reference rows of the event's registrations read in a
// few statements (false, the facts without them, when a read fails).
bool ReadFactsWithRows(myBase& base, Facts& facts);

// The national licence of a code (itself for a "KVB" code, else its
// correspondence) read into the record of Coureur: the licence code when
// found, else empty.
wxString NationalLicence(myBase& base, const Facts& facts, const wxString& code);

// Each sets the row's cells of `rows` (the base's Resultat) and answers
// whether the row's columns are to be written.
bool RuleNation(myBase& base, const Facts& facts, sqlTable& rows, int row);
bool RuleComite(myBase& base, const Facts& facts, sqlTable& rows, int row);
bool RuleClub(myBase& base, const Facts& facts, sqlTable& rows, int row);
bool RuleAn(myBase& base, const Facts& facts, sqlTable& rows, int row);
// A two-digit year pivots on the season (shown widened, not written); a
// null year stays null and gets no category.
bool RuleCategorie(myBase& base, const Facts& facts, sqlTable& rows, int row);
bool RulePoint(myBase& base, const Facts& facts, sqlTable& rows, int row);
// 0: nothing to write, 1: written once, 2: written twice (the licence's
// rule, then the international one).
int RuleValiditeLicence(myBase& base, const Facts& facts, sqlTable& rows, int row);
bool RuleEquipeQRX(myBase& base, sqlTable& rows, int row);

// ---------------------------------------------------------------- passes

enum class Update
{
    Nation,
    Comite,
    Club,
    An,
    Categorie,
    Point,
    ValiditeLicence,
    EquipeQRX
};
// One pass over every registration; false without base or Resultat, or
// when the transaction could not be opened or committed.
bool RunUpdate(Page& page, Update update);
// Nation, committee, club, year, category, points, licence validity.
bool UpdateGlobalKVB(Page& page);
// Category, then ski school.
bool UpdateGlobalQRX(Page& page);
// Each race of Epreuve asked in turn ("Non" skips that race); the number
// of races updated.
int UpdateDistance(Page& page);
// After the confirmation, every registration of the event deleted in one
// transaction (every per-competitor table), Resultat read again, and a line
// saying success or failure. False when declined or failed.
bool RemoveAllConcurrents(Page& page);
// The competitors' addresses into Resultat_Adresse (only with a
// Coureur_Adresse table).
bool UpdateAdresse(Page& page);

// ---------------------------------------------------------------- codes

// The international origin of an activity ("FOND" and "ROL": "IFO", ...);
// "FIS" for the others.
wxString InternationalOrigin(const wxString& activity);
// Whether the code's origin is an international one.
bool IsInternationalCode(const wxString& code);
// Each asks first; false when declined or refused before any change.
bool ConvertCodes(Page& page, const wxString& from, const wxString& to);
// Outside entrants ("EXT", "LCN") to circuit members: one ping of the
// exchange site per pass; offline (or an answer that is no positive
// number) the local counter, marked "***".
bool ConvertExtToQRX(Page& page);
bool FixTicketCourse(Page& page);
// Refused when the count of run-1 rows fails or a run-1 time exists.
bool UnfixTicketCourse(Page& page);
} // namespace myConcurrentOutils
