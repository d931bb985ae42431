// The program's text field and the completion source over a table column.
// The field can force what is typed to upper case, to lower case or to
// digits and can limit the length of its text; the same character filter
// serves the other text entries of the program (advApplyCharFilter).
#pragma once

#include <wx/string.h>
#include <wx/textcompleter.h>
#include <wx/textctrl.h>

#include "advContext.h"

class advTextCompleter;
class sqlTable;
class wxKeyEvent;

// Applies the filter to a typed character of the entry: the event goes on to
// the control when the character is to be entered as typed; an upper- or
// lower-case form is written in its place (the event stopped); with the
// digit filter letters and punctuation are refused (the event stopped).
void advApplyCharFilter(advCharFilter filter, wxKeyEvent& event, wxTextEntry& entry);

class advTextCtrl : public wxTextCtrl
{
public:
    advTextCtrl() = default;
    explicit advTextCtrl(const advContext& context);
    // Parent, id, value as the initial text, position, size, style (0 by
    // default), validator and name; then the record's filter and maximum
    // length (above 0; 0 and -1 leave the length free). A single-line field
    // whose record names a table and a value column completes what is typed
    // from that column (advTextCompleter; the table must outlive the field).
    bool CreateFromContext(const advContext& context);
    // The completer the field owns, null without one.
    advTextCompleter* GetCompleter() const { return m_completer; }

    void SetCharFilter(advCharFilter filter) { m_charFilter = filter; }
    advCharFilter GetCharFilter() const { return m_charFilter; }
    void OnChar(wxKeyEvent& event);

private:
    advCharFilter m_charFilter = advCHAR_FILTER_NONE;
    advTextCompleter* m_completer = nullptr;

    wxDECLARE_DYNAMIC_CLASS(advTextCtrl);
};

// Proposes, in row order, the texts of one column of a table that begin with
// what was typed (case-sensitive). Each run of proposals visits every row
// once: the scan goes on from the row after the last proposal. The table is
// not owned and must outlive the completer.
class advTextCompleter : public wxTextCompleter
{
public:
    // The record's table and value column.
    explicit advTextCompleter(const advContext& context);
    advTextCompleter(sqlTable* table, const wxString& column);

    bool Start(const wxString& prefix) override;
    // The next proposal; empty when there is no more.
    wxString GetNext() override;

private:
    bool FindNext();
    // The next matching row after m_row, or -1: texts without a column
    // format compared in place, other columns through their display form.
    int ScanPlain() const;
    int ScanCells() const;

    sqlTable* m_table = nullptr;
    wxString m_column;
    wxString m_prefix;
    int m_row = -1;
    int m_columnIndex = -1;
    bool m_plainText = false;
};
