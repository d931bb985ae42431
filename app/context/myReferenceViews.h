// The reference tables the race office edits before a season (activities,
// entities, seasons, origins, disciplines and medals, category grids and
// categories, groupings, points-per-place grids and values, slopes,
// forerunners, metre and minute points, jump hills and their
// compensations), as the reference-table browser shows them: for each of the
// 17 table names, which rows it loads (conditions on the codes of the
// browser's parameter record, order), which columns it shows with which
// labels, widths and formats, and its title; and the browser's rules that
// need no window: the key cells a new row receives, official rows, the
// parameters of a nested detail browser, the forerunner completion.
//
// A view never works on the competition database's shared in-memory table:
// it fills a private copy of its shape (NewViewTable), so that browsing and
// unsaved edits leave the rest of the program's tables as they were.
// Parameter values reach SQL only as literals of sqlChar::Quote (every
// MariaDB session runs NO_BACKSLASH_ESCAPES). A condition or a column the
// database's table does not have is left out, so that a view still shows
// what the table holds.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "sqlTableFwd.h"

class luaTable;
class myBase;

namespace myReferenceViews
{
// The browser's parameter record, read once. Absent keys are empty; the
// season defaults to the database's active season.
struct Params
{
    wxString table;
    wxString entite;
    wxString activite;
    wxString saison;
    wxString grille;
    wxString discipline;
    wxString tremplin;
};

// Reads the keys "table", "code_entite", "code_activite", "code_saison",
// "code_grille", "code_discipline" and "code_tremplin" as text; an absent
// or empty "code_saison" gives `activeSeason`.
Params ReadParams(luaTable& record, const wxString& activeSeason);

// The 17 table names, in the order the browser compares them.
const std::vector<wxString>& Names();
// Whether the name is one of them (exact, case-sensitive).
bool IsView(const wxString& name);

// The statement that loads the view's rows into a table of the shape given
// (the conditions on columns the shape lacks left out); empty for a name
// outside the views. "PointMetre" and "Tremplin" load every row ordered by
// the primary key.
wxString Query(const Params& params, const sqlTable& shape);
// The dialog title.
wxString Title(const Params& params);
// The visible-columns list, only of columns the shape has; empty for
// "Tremplin" (every column of the table).
wxString VisibleColumns(const Params& params, const sqlTable& shape);
// Sets the view's labels, widths and formats on the table's columns (those
// it has).
void ApplyColumns(const Params& params, sqlTable& table);
// Whether the view is read-only outside administrator mode ("Ouvreur").
bool IsReadOnly(const wxString& name);

// A new table (the caller's) with the columns and primary key of the
// base's table of the view's name, no rows; null (an assertion) for a name
// outside the views or a base without that table.
std::unique_ptr<sqlTable> NewViewTable(myBase& base, const wxString& name);
// Refills the table with the view's rows through the base's engine. A
// failing query is reported by the engine and leaves the rows read up to
// the failure. False (an assertion) without an engine or for a name outside
// the views.
bool Load(myBase& base, const Params& params, sqlTable& table);

// ---------------------------------------------------------------- browser rules
// The key cells a new row of the view receives, by the columns the table
// has: Code_activite, Code_entite, Code_saison, Code_grille from the
// parameters, Code_origine "-", Code_discipline only in "Medaille",
// Code_tremplin only in "Tremplin_Compensation".
void FillNewRow(const Params& params, sqlTable& table, int row);
// Whether the row's "Officiel" cell (when the table has that column) is "O".
bool IsOfficial(const sqlTable& table, int row);
// The first of the rows that is official, -1 when none is.
int FirstOfficial(const sqlTable& table, const std::vector<int>& rows);

// The details command of a view: the tool's label and bitmap, empty when
// the view has none ("Détails" for the two grids, "Médailles" for
// "Discipline" of entity "QRX", "Compensations" for "Tremplin").
struct DetailsTool
{
    wxString label;
    wxString bitmap;
};
DetailsTool DetailsOf(const wxString& table, const wxString& entite);
// The nested browser's parameters from the row of the table shown, and
// whether the nested browser is read-only (the row of a grid is official);
// false (an assertion) for a table without details or a row outside it.
bool DetailsParams(const sqlTable& table, int row, luaTable& nested, bool& readOnly);

// A forerunner's Code typed in the "Ouvreur" view: the instructor whose
// number is the code's leading digits fills Nom and Prenom of the row; a
// number without an instructor empties them. False without the table
// "Moniteur" in the base.
bool CompleteOuvreur(myBase& base, sqlTable& table, int row);
} // namespace myReferenceViews
