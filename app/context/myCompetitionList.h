// The rules of the competitions list that need no window: the select of a
// navigation node, the blocks of races of one competition, the whole
// competition a race belongs to, the sort that keeps competitions grouped,
// the searches, the rights of a web profile on a row, the registration
// toggle and the saved selection of a challenge-combined competition.
//
// Values read from a navigation node only ever reach SQL as quoted literals;
// "order" keeps only known columns, "limit" only a whole number and "sql"
// only what the condition grammar below accepts.
#pragma once

#include <utility>
#include <vector>

#include <wx/string.h>

class advMessage;
class myBaseContext;
class sqlEngine;
class sqlTable;
class wxXmlNode;

namespace myCompetitionList
{
// Rows a list read from any database but the local one holds unless its
// node gives its own "limit".
constexpr int kRemoteRowCap = 500;

// ---------------------------------------------------------------- The select of a node

// The condition a profile starts with: "calend" the calendar's negative
// codes, "web_qrx_private" the school's events (the quoted school code when
// its signature is good, else none), every other profile the codes from 0.
wxString ProfileCondition(const wxString& profile, const wxString& schoolCode, bool signatureOk);
// " In ('a','b') " for a list of several parts, " = 'a' " for one; parts
// cut at "," and trimmed, every one a quoted literal.
wxString ValueCondition(const wxString& value);
// A condition written by the installation ("sql" of a navigation node,
// the stored filter of a challenge) checked against a narrow grammar:
// columns of the list (bare, "Ev."/"Evenement.", "Ep."/"Epreuve.", parts
// optionally back-quoted), numbers, single-quoted texts (quotes doubled),
// =, <>, !=, <, >, <=, >=, [Not] Like, [Not] In (literals), Is [Not] Null,
// [Not] Between a And b, And, Or, Not and parentheses. Anything else
// (";", comments, double quotes, other words, function calls) refuses it.
// On acceptance `out` is the condition written again from its pieces
// (prefixed columns under the select's aliases Ev and Ep, texts quoted
// anew); an empty condition is accepted as empty.
bool CheckCondition(const wxString& condition, const sqlTable& list, wxString& out);
// The condition to append for a checked text: "And (" + condition + ") ";
// empty for an empty text, and for a refused one, which is then told to
// the sink as one error line naming `origin`. A leading "And" of the text
// (the form of a node's "sql") is dropped first.
wxString CheckedCondition(const wxString& condition, const sqlTable& list, const wxString& origin, advMessage* sink);
// The node's filters, each only when its (inherited) attribute is not
// empty: "sql" (checked, see CheckedCondition), "activite", "entite",
// "saison", "discipline", "regroupement", "niveau", "nation", "comite",
// "club", "circuit".
wxString NodeFilters(const wxXmlNode* node, const sqlTable& list, advMessage* sink);
// The order kept from a node's "order": items "<column> [Asc|Desc]" cut at
// ","; a column is "Ev." or "Evenement." + a column of Evenement, "Ep." or
// "Epreuve." + one of Epreuve, or a bare name one of them has. Empty (the
// default order) when any item is anything else.
wxString SafeOrder(const wxString& order, const sqlTable& list);
// The node's own "limit" (never an ancestor's) as a whole number from 0;
// -1 without one or for a text that is not one.
int NodeLimit(const wxXmlNode* node);
// "Select Ev.*, Ep.* From Evenement Ev, Epreuve Ep Where Ev.Code =
// Ep.Code_evenement " + condition, the order (then Ev.Code Desc,
// Ep.Code_epreuve), and a row cap when `limit` is not negative, written the
// engine's way (SQL Server: "Top", the others: "Limit").
wxString SelectSQL(const wxString& condition, const wxString& order, int limit, int engineKind);
// The whole select of a node: the profile's condition, the node's filters,
// its safe order, its limit, else kRemoteRowCap off the local database. A
// refused "sql" is told to the sink and left out.
wxString NodeSQL(const wxXmlNode* node, const wxString& profileCondition, const sqlTable& list, int engineKind,
                 bool local, advMessage* sink);

// ---------------------------------------------------------------- Blocks

// Numbers the blocks 1, 2, ... into Code_bloc: a block starts at a race
// numbered 1 (null counts as 1) and runs over the next rows of the same
// Evenement.Code. Answers each block of more than one row as (first row,
// row count), for the grid to merge the event columns over.
std::vector<std::pair<int, int>> MergeBlocks(sqlTable& shown);
// The consecutive rows around `row` with its Evenement.Code: how many, and
// how many of them are above it.
void GetBlockSize(const sqlTable& shown, int row, int& size, int& above);
// Every row of the table with the Evenement.Code of `row`, ascending.
std::vector<int> CompetitionRows(const sqlTable& shown, int row);
// Whether a column is one of the event's (merged over a block).
bool IsEventColumn(const wxString& name);
// The sort of a clicked column that keeps a competition's races in order.
wxString SortOrder(const wxString& column, bool descending);

// ---------------------------------------------------------------- Searches

// The first row whose Evenement.Code is `code`; -1 when none.
int FindCode(const sqlTable& shown, int code);
// A view (the caller's; it does not own its rows) of the rows whose
// Epreuve.Fichier_transfert holds the text (case-sensitive).
sqlTable* CodexView(const sqlTable& shown, const wxString& text);

// ---------------------------------------------------------------- Rights on web databases

// What the rights rules read of an engine.
struct Rights
{
    enum Kind
    {
        kOther,  // every row may be changed
        kWebKVB, // the national federation's web database
        kWebQRX  // the ski-school network's web database
    };
    Kind kind = kOther;
    wxString profile;
    wxString group;
    wxString access;
    // National web, club profile: the clubs of its access list.
    const sqlTable* clubs = nullptr;
};
// The rules' view of an engine (null: the current one). Never opens a
// database: an engine that is not open cannot be one of the web ones.
Rights RightsOf(myBaseContext& context, sqlEngine* engine);
bool HasRowRights(const sqlTable& shown, int row, const Rights& rights);
bool HasRegistrationRights(const sqlTable& shown, int row, const Rights& rights);

// ---------------------------------------------------------------- The look of a cell

// What the window knows of a cell when it asks for its look.
struct CellState
{
    wxString column;         // "Evenement.Code" ...
    wxString text;           // the cell's text as the grid wrote it
    bool selected = false;
    const wxString* activeSeason = nullptr; // the base's active season; null without a base
};
// How a cell of the list is drawn: the window applies it to the grid's
// drawing context.
struct CellLook
{
    // A cell not selected takes the colours of the grid's label style of its
    // competition's band: 1 for odd blocks, 2 for even ones; 0 keeps its own.
    int bandStyle = 0;
    // A selected cell of a race column in a block of several races shows the
    // part `sliceIndex` of `sliceCount` of its gradient, so that the block
    // shows one run; a count of 0 leaves the gradient whole.
    int sliceIndex = 0;
    int sliceCount = 0;
    bool bold = false;
    int marginLeft = 0;       // added to the cell's margin
    wxString seasonPicture;   // before the code: "ok" for the active season, else "ko"; empty: none
    bool lockPicture = false; // the event is locked: the lock after the season's picture
    wxString activityPicture; // the activity's picture, by the activity code
    // The registration state, on the web databases only: a lock when set,
    // else a tick; a box (and the picture on the left) when the profile may
    // toggle it, else no box and the picture centred.
    bool registration = false;
    bool registrationSet = false;
    bool registrationRights = false;
    wxString text;            // the text drawn
};
// The look of a shown row's cell under the current database's rights.
CellLook LookOf(const sqlTable& shown, int row, const CellState& state, const Rights& rights);
// One colour component of the part `index` of `count` of a gradient from
// `from` to `to` (its start; index + 1 gives its end).
unsigned char GradientPart(int from, int to, int index, int count);

// ---------------------------------------------------------------- Changes

// Toggles bit 0 of Evenement.Etat_inscription of the row on the engine and,
// once written, in the table. Setting it on the ski-school web database
// (`schoolWeb`) also writes the school code into Club and "T" into
// Lock_flag. False, the row unchanged, when a statement fails.
bool ToggleRegistration(sqlEngine& engine, sqlTable& shown, int row, bool schoolWeb, const wxString& schoolCode);
// The selected event codes of a challenge-combined competition into its
// Evenement_Matrice row "Evenement_selection", through the engine's own
// insert-or-replace. `matrix` is the base's Evenement_Matrice table (its
// columns and key).
bool SaveSelection(sqlEngine& engine, const sqlTable& matrix, int challenge, const wxString& codes);
} // namespace myCompetitionList
