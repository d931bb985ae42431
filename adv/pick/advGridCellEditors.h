// The program's grid cell editors: a combo over a table (showing one column,
// storing another), date and time pickers writing the typed value straight
// into the cell's value object, a choice list filled from a database table's
// column, and a text field with a selection button.
//
// None of them loses what the cell held on the way back: a time keeps its
// fraction of a second, a null date or time stays null unless the user set
// one, a combo text that names no row leaves the cell as it was.
//
// Main thread only.
#pragma once

#include <wx/grid.h>

#include "advContext.h"
#include "sqlChrono.h"
#include "sqlDate.h"

class advComboTable;
class advGrid;
class advTextCtrlButton;
class sqlBase;
class sqlData;
class sqlTable;
class wxDatePickerCtrl;
class wxTimePickerCtrl;

// Applies the key that started an edit to a text entry: Backspace removes
// the last character, Delete the first, a printable character is written
// at the insertion point.
void advApplyStartingKey(wxKeyEvent& event, wxTextEntry& entry);

class advGridCellComboEditor : public wxGridCellEditor
{
public:
    // The record's table, value column (column), display column (column
    // label; empty: the value column), visible columns, style (default
    // wxBORDER_NONE | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB), extra style,
    // character filter and maximum length.
    explicit advGridCellComboEditor(const advContext& context);

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    // The combo's text, read as a display text (or, when it names no row
    // that way, as a value a choice from the list wrote). A text naming no
    // row is refused: no change, the cell keeps its value.
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    void StartingKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override;
    wxString GetValue() const override;

    advComboTable* GetCombo() const;

private:
    bool MapsColumns() const { return m_displayColumn != m_valueColumn; }
    // The text of `to` in the first row whose `from` text is the text; -1 row: not found.
    bool Map(const wxString& from, const wxString& to, const wxString& text, wxString& out) const;

    long m_style;
    long m_styleEx;
    advCharFilter m_charFilter;
    int m_maxLength;
    sqlTable* m_table;
    wxString m_valueColumn;
    wxString m_displayColumn;
    wxString m_visibleColumns;
    wxString m_shown; // what the combo showed at the start of the edit
    wxString m_value; // the value column's text to write
};

class advGridCellDateEditor : public wxGridCellEditor
{
public:
    // The record's style (default wxDP_DROPDOWN | wxDP_SHOWCENTURY).
    explicit advGridCellDateEditor(const advContext& context = advContext());
    // Makes this editor the one of the grids' date cells ("advDate") in the
    // grids created afterwards.
    static void RegisterForGrids();

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override;
    wxString GetValue() const override;

    wxDatePickerCtrl* GetPicker() const;
    const sqlDate& GetDate() const { return m_date; }

private:
    long m_style;
    sqlDate m_date;
    wxString m_format;
    bool m_touched = false;
};

class advGridCellTimeEditor : public wxGridCellEditor
{
public:
    // The record's style (default 6), the time picker's window style.
    explicit advGridCellTimeEditor(const advContext& context = advContext());

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    // The picker works in whole seconds of a day: unchanged hours, minutes
    // and seconds are no change; a changed time keeps the cell's whole days
    // and fraction of a second. A null cell stays null unless the user set a time.
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override;
    wxString GetValue() const override;

    wxTimePickerCtrl* GetPicker() const;
    const sqlChrono& GetTime() const { return m_time; }

private:
    long m_style;
    sqlChrono m_time;
    int32_t m_cellMs = -1; // the cell's milliseconds at the start, -1 null
    wxString m_format;
    bool m_touched = false;
};

// The library's choice editor over the texts of a column of a database
// table (format of the column, null as empty), each text one choice.
class advGridCellChoiceEditor : public wxGridCellChoiceEditor
{
public:
    advGridCellChoiceEditor(sqlBase* base, const wxString& tableName, const wxString& columnName);

    // The choices: every row's text of the column; none (reported) without the table.
    static wxArrayString LoadChoices(sqlBase* base, const wxString& tableName, const wxString& columnName);

private:
    sqlBase* m_base;
    wxString m_tableName;
    wxString m_columnName;
};

class advGridCellTextCtrlButtonEditor : public wxGridCellEditor
{
public:
    advGridCellTextCtrlButtonEditor(int selectionMode, sqlTable* table, const wxString& column,
                                    const wxString& visibleColumns, const wxString& title);

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    void StartingKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override;
    wxString GetValue() const override;

    advTextCtrlButton* GetTextCtrlButton() const;

private:
    wxString m_value;
    int m_selectionMode;
    sqlTable* m_table;
    wxString m_column;
    wxString m_visibleColumns;
    wxString m_title;
};
