// The data grid's filter rules without a window: which texts a column's
// filter keeps, the view of the rows every filtered column keeps, and the
// value filter dialog's rules (which listed values the current filter
// preselects, the filter text the chosen values give, which values a search
// shows).
//
// A filter text is alternatives joined by "|", each trimmed; an empty
// alternative matches an empty cell. A decimal cell text ("12.50", "12,5")
// compares as a number with alternatives that read as numbers; any other
// text compares as it stands.
//
// No window: advGrid installs the views and advDialogGridFilter selects the
// rows. Main thread only.
#pragma once

#include <vector>

#include <wx/string.h>

#include "sqlTableFwd.h"

namespace advGridFilterModel
{
// Whether a cell's text is one of the filter's alternatives.
bool Matches(const wxString& filter, const wxString& text);

// One filtered column of a grid, by name.
struct ColumnFilter
{
    wxString column;
    wxString filter;
};
// A view (the caller's; it does not own its rows) of the source rows whose
// cells, written in their column's format, every filter matches. A filter
// that is empty or names a column the source lacks is left out.
sqlTable* FilterView(const sqlTable& source, const std::vector<ColumnFilter>& filters);

// The listed values (the dialog's rows, in order) the current filter
// preselects: each value of the filter ticks the first row showing it once;
// values no longer listed are ignored. Rows ascending.
std::vector<int> PreselectedRows(const std::vector<wxString>& listed, const wxString& filter);
// The filter the chosen values give, joined by "|" by position (an empty
// value keeps its place); empty when nothing is chosen, "|" when only the
// empty value is (an empty text would clear the filter).
wxString FilterText(const std::vector<wxString>& chosen);

// Whether a listed value holds (or starts with) the typed text, with or
// without case.
bool SearchMatches(const wxString& value, const wxString& typed, bool matchCase, bool startsWith);
// A view (the caller's) of the rows of a values table (its first column the
// value) whose value the search matches.
sqlTable* SearchView(const sqlTable& values, const wxString& typed, bool matchCase, bool startsWith);
} // namespace advGridFilterModel
