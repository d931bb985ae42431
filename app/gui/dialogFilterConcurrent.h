// The competitor filter dialog, "Filtrage des Concurrents": the user picks
// values of eleven competitor columns and individual competitors (each
// picker's list built on its first opening), and bounds of bib, birth year
// and points; validating builds the row filter and its description
// (myFilterRules) and, unless the caller asked for the filter only, removes
// from the given table every row the filter does not hold for. A filter
// that fails to compile or run is shown as an error and the dialog stays
// open, the table untouched.
//
// Flags: 1 shows the title field (its text: GetTitle), 2 builds the results
// without filtering the table. Ends with wxID_OK (5100) after validation,
// wxID_CANCEL (5101) after "Annuler" or Escape.
//
// Main thread only.
#pragma once

#include <vector>

#include "advDialog.h"
#include "myFilterRules.h"

class advContext;
class advTextCtrlButton;
class sqlTable;
class wxCommandEvent;
class wxWindow;

class dialogFilterConcurrent : public advDialog
{
public:
    enum
    {
        FLAG_TITLE = 1,
        FLAG_NO_FILTER = 2
    };

    // The context gives the parent and the competitor table (not owned).
    dialogFilterConcurrent(const advContext& context, int flags);
    ~dialogFilterConcurrent() override;

    const wxString& GetFilter() const { return m_filter; }
    const wxString& GetDescription() const { return m_description; }
    // The text of the "title" control; empty when the panel has none. (The
    // callers' name for the result; the caption stays
    // wxTopLevelWindow::GetTitle.)
    wxString GetTitle() const override;

    sqlTable* GetTable() const { return m_table; }
    const myFilterRules::ValueLists& GetValueLists() const { return m_lists; }

    // Registers the dialog as the one the scripts' wnd.FilterConcurrentDialog
    // opens.
    static void Install();

    // The competitors window's filter: the dialog (flags 0) over a full copy
    // of its table. On OK, `shown` gets the rows of `table` whose
    // "Code_coureur" remains in the filtered copy, in the copy's order, and
    // `filtered` whether the copy lost rows (else the window shows them all).
    static int FilterConcurrents(wxWindow* parent, const sqlTable& table, std::vector<int>& shown, bool& filtered);

private:
    void OnValidate(wxCommandEvent& event);
    // Gives the picker of the column its list before it opens.
    void BindPickerList(advTextCtrlButton* control, const wxString& column);
    void BindConcurrentList(advTextCtrlButton* control);

    int m_flags = 0;
    sqlTable* m_table = nullptr;
    myFilterRules::ValueLists m_lists;
    wxString m_filter;
    wxString m_description;
};
