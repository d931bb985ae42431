// The value filter of one grid column: the column's distinct values with
// their counts, ticked by selecting rows, narrowed by the search control
// (starting with or containing the text, with or without case, chosen in
// its menu). The chosen values come back as one filter text, the values
// joined by "|". The controls come from the template panel "grid_filter";
// a control the panel leaves out is skipped.
//
// Main thread only.
#pragma once

#include "advDialog.h"

class advContext;
class advGrid;
class advSearchCtrl;
class wxCommandEvent;
class wxToolBar;

class advDialogGridFilter : public advDialog
{
public:
    // The record gives the parent, the values table (its first column the
    // value, "Nb" the count; not owned), the style and, as its value, the
    // column's current filter text, whose values are preselected.
    explicit advDialogGridFilter(const advContext& context);
    ~advDialogGridFilter() override;

    advGrid* GetGrid() const { return m_grid; }
    advSearchCtrl* GetSearch() const { return m_search; }
    wxToolBar* GetToolBar() const { return m_toolBar; }
    // The values of the selected rows in row order, joined by "|"; empty
    // when nothing is selected, "|" when only the empty value is.
    wxString GetFilterText();
    // Shows the values holding (or starting with) the text and selects them
    // all; an empty text shows the whole list and selects nothing.
    void Search(const wxString& text);
    void UpdateTitle();

    // The search options, shared by every filter dialog for the whole run.
    static bool matchCase;
    static bool startsWith;
    // The menu identifiers of "Respecter la casse ", "Texte commençant par
    // ..." and "Texte incluant ...", reserved once.
    static int MenuId(int index);

    // Installs the dialog as the grids' column filter.
    static int ShowForGrid(const advContext& record, const wxRect& place, wxString& chosen);

private:
    void OnMenu(wxCommandEvent& event);
    void OnSearchText(wxCommandEvent& event);

    advGrid* m_grid = nullptr;
    advSearchCtrl* m_search = nullptr;
    wxToolBar* m_toolBar = nullptr;
};
