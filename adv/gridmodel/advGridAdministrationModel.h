// The rules of the administration grid, the grid that edits the rows of one
// database table in place: each row carries a state (unchanged, deleted, new,
// updated) that edits and deletions set, cells are locked by that state, and
// the save writes every changed row through the engine in one transaction.
//
// The save checks before it writes: a new row with an empty key, or whose
// key the table already stores, is refused with a message and nothing is
// written (a stored row is never overwritten by a new one). Any statement
// that fails rolls everything back and leaves the rows and their states as
// they were; after the commit the deleted rows leave the tables and every
// state becomes 0. Values reach SQL only as the engine's literals, names
// between the engine's quotes.
//
// No window: the grid (advGridAdministration) binds the events and draws.
// Main thread only.
#pragma once

#include <wx/string.h>

#include "sqlTableFwd.h"

class sqlEngine;

namespace advGridAdministrationModel
{
// Row states.
enum RowState : int
{
    kUnchanged = 0,
    kDeleted = 1,
    kInserted = 2,
    kUpdated = 3
};

// What may be done with a cell.
enum CellLock : int
{
    kEditable = 0,
    // A primary-key cell of a row read from the database.
    kReadOnly = 1,
    // Any cell of a deleted row: read-only, drawn red on black.
    kDeletedRow = 2
};

// The state of a row after one of its cells went from `before` to `after`:
// a new row stays new; any other row becomes updated when the texts differ
// (exact comparison) and keeps its state otherwise.
int StateAfterEdit(int state, const wxString& before, const wxString& after);

// The lock of a cell by its row's state and whether its column belongs to
// the primary key. The key cells of a new row stay editable until it is
// saved: its key has to be typed.
CellLock LockOf(int state, bool keyColumn);
// Whether the column (an index of the table) belongs to its primary key.
bool IsKeyColumn(const sqlTable& table, int column);

// Deletes the rows `first` to `first + count - 1` of the view (the grid's
// rows; a null view is the source itself), last first: a new row leaves the
// view and the source at once, any other row takes state 1 and stays.
// Positions outside the view are skipped. Answers how many rows left the
// tables; -1 (an assertion) without a source.
int DeleteRows(sqlTable* source, sqlTable* view, int first, int count);

// Writes every changed row of the source through the engine (state 1:
// delete by the primary key; 2: insert; 3: update of the non-key columns by
// the primary key), in row order and in one transaction unless the caller
// holds one (then the caller decides on a failure). Refused before anything
// is written, with a message (advPrompt, captioned "Erreur"), when a new
// row's key has a null cell ("Clé Primaire Vide à la ligne " n " ! ") or is
// already stored. A failed statement is reported by the engine, then by a
// line naming the row; the transaction is rolled back. Rows are counted
// from 1 in the source. On success the deleted rows leave the view and the
// source and every state becomes 0. False, with an assertion, without an
// engine or table, or for a table without name or primary key.
bool Save(sqlEngine* engine, sqlTable* source, sqlTable* view = nullptr);

// New rows whose keys are looked up in one statement.
constexpr int kKeysPerLookup = 200;
} // namespace advGridAdministrationModel
