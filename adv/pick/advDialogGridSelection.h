// The program's pick list: a modal dialog showing a table in a read-only
// grid, in which the user selects one or several rows; the key values of the
// selected rows come back as text ("A,B"). Text fields with a selection
// button open it under themselves; windows open it to choose codes.
//
// Valider and a double click accept the selection only when its size lies
// between the minimum and the maximum count.
//
// Main thread only.
#pragma once

#include <wx/arrstr.h>

#include "advDialog.h"

class advContext;
class advGrid;
class advToolBar;
class sqlTable;
class wxBitmap;
class wxCommandEvent;
class wxGridEvent;
class wxWindow;

class advDialogGridSelection : public advDialog
{
public:
    // The record gives the parent, the title (label), the table, the
    // visible columns, the key column (key) and optionally an icon bitmap;
    // its style is replaced by a resizable dialog's. A maximum below 0 means
    // no limit; a maximum of 1 leaves out the select-all and clear tools.
    advDialogGridSelection(const advContext& context, int minCount, int maxCount);
    ~advDialogGridSelection() override;

    // Selects the rows whose key value is one of the comma-separated values
    // (each trimmed, compared exactly); unknown values are ignored. The
    // last selected row is scrolled into view.
    void SetSelectedText(const wxString& text);
    // Appends the key value of every selected row, ascending; the count.
    int GetSelectedValues(wxArrayString& values);
    // The key values of the selected rows joined by "," (no space).
    wxString GetSelectedText();
    // The lowest selected row, -1 without selection.
    int GetFirstSelectedRow();
    // Whether a selection of n rows lies within the minimum and maximum.
    bool AcceptsCount(int n) const;

    advGrid* GetGrid() const { return m_grid; }
    advToolBar* GetToolBar() const { return m_toolBar; }
    const wxString& GetKeyColumn() const { return m_keyColumn; }

private:
    void OnTool(wxCommandEvent& event);
    void OnDoubleClick(wxGridEvent& event);
    // The key column's index in the shown table; -1 without it.
    int KeyColumn() const;
    // Ends with OK when the selection's size is accepted.
    void TryAccept();

    advGrid* m_grid = nullptr;
    advToolBar* m_toolBar = nullptr;
    wxString m_keyColumn;
    int m_minCount = 0;
    int m_maxCount = -1;
};

// What the button of a text or search field picks from, and the opening of
// the pick list under the field.
struct advPickSource
{
    sqlTable* table = nullptr; // not owned
    wxString column;           // the key column
    wxString visibleColumns;
    wxString title;

    // Keeps the four; an empty column becomes the table's first column, an
    // empty title "Filtrage " followed by the column.
    void Set(sqlTable* pickTable, const wxString& keyColumn, const wxString& visible, const wxString& listTitle);
    // Opens the list under `control` (one row at most when `single`) with the
    // rows named by `text` preselected. True when the user confirmed: `chosen`
    // holds the key values joined by "," and `firstRow` the first chosen row.
    bool Pick(wxWindow* control, bool single, const wxString& text, const wxBitmap* icon, wxString& chosen,
              int& firstRow) const;
};
