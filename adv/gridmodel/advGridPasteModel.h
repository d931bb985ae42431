// The rules of the paste dialog: rows of delimited text (as a spreadsheet
// copies them) become a table of text columns, whose columns the user then
// maps onto the target columns the caller offers. Nothing is converted:
// every value stays text (an empty field is null), typing is the caller's.
//
// Lines end in LF or CR LF: fields are trimmed at both ends, so a trailing
// CR never reaches a value and a line holding only CR is an empty line (a
// row of nulls). A final line break adds no row.
//
// No window: advDialogGridPaste reads the clipboard, shows the table and
// pops the menus up. Main thread only.
#pragma once

#include <vector>

#include <wx/string.h>

#include "sqlTableFwd.h"

namespace advGridPasteModel
{
// Targets that a menu choice can reach: identifiers F to F + 256.
constexpr int kChoosableTargets = 257;

// The target table's two text columns, "Name" and "Label".
void InitTargets(sqlTable& targets);
// Appends a target; an empty name stands for a separator.
void AddTarget(sqlTable& targets, const wxString& name, const wxString& label);

// The delimiter the options choose: ';' with the semicolon option, else the
// first character of the special text with the special option, else tab.
wxChar Delimiter(bool semicolon, bool special, const wxString& specialText);

// Builds the paste table from the text: one text column per field of the
// first line, named "_col_" + i and labelled "col" + (i + 1), width 12; with
// the header line, a column takes the name and label of the first target
// whose name, else label, equals the header field (exact), or the header
// field between double quotes. One row per further line (every line without
// the header line): fields beyond the columns are dropped, missing ones are
// null. False, with the table unchanged, when the text holds no line.
bool Parse(const wxString& text, wxChar delimiter, bool header, const sqlTable& targets, sqlTable& paste);

// The paste column takes target `target`'s name and label. False (nothing
// changes) for a column or target outside the tables, or a target beyond
// the choosable ones.
bool MapColumn(sqlTable& paste, int column, const sqlTable& targets, int target);

// The first column not mapped yet (its name begins with "_col"); -1 when
// every column is.
int FirstUnmappedColumn(const sqlTable& paste);

// The message for an unmapped column (counted from 0).
wxString UnmappedMessage(int column);

// One entry of the menu of targets for a paste column.
struct MenuEntry
{
    // The target's row; a separator has an empty label.
    int target = -1;
    bool separator = false;
    wxString label;
    // The column's name is the target's name.
    bool checked = false;
    // Within the first kChoosableTargets targets.
    bool choosable = false;
};
std::vector<MenuEntry> MenuEntries(const sqlTable& targets, const sqlTable& paste, int column);
} // namespace advGridPasteModel
