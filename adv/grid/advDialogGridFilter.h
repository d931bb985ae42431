// The value filter of one grid column: the column's distinct values with
// their counts, ticked by selecting rows, narrowed by a search box (starting
// with or containing the text, with or without case). The chosen values come
// back as one filter text, the values joined by "|".
//
// Main thread only.
#pragma once

#include "advDialog.h"

class advContext;
class advGrid;
class wxCheckBox;
class wxCommandEvent;
class wxSearchCtrl;

class advDialogGridFilter : public advDialog
{
public:
    // The record gives the parent, the values table (its first column the
    // value, "Nb" the count; not owned), the style and, as its value, the
    // column's current filter text, whose values are preselected.
    explicit advDialogGridFilter(const advContext& context);
    ~advDialogGridFilter() override;

    advGrid* GetGrid() const { return m_grid; }
    wxSearchCtrl* GetSearch() const { return m_search; }
    // The values of the selected rows in row order, joined by "|".
    wxString GetFilterText();
    // Shows the values holding (or starting with) the text and selects them
    // all; an empty text shows the whole list and selects nothing.
    void Search(const wxString& text);
    void UpdateTitle();

    // The search options, shared by every filter dialog for the whole run.
    static bool matchCase;
    static bool startsWith;

private:
    void OnCommand(wxCommandEvent& event);

    advGrid* m_grid = nullptr;
    wxSearchCtrl* m_search = nullptr;
    wxCheckBox* m_case = nullptr;
    wxCheckBox* m_starts = nullptr;
};
