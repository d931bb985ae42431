/*
 * Supplies the grid's in-place editors for table-backed combos, dates, times, fixed choices and
 * texts with a pick button. In those that handle the edit themselves, Create makes the control,
 * BeginEdit loads the cell and remembers its value, EndEdit compares and stores the new value in
 * the editor, and ApplyEdit writes it to the grid. wxGrid calls ApplyEdit only after EndEdit
 * returned true, so the two share the editor's members. The date and time editors work on the
 * typed cell data instead of its text, which keeps null cells and the parts the picker cannot
 * show.
 */
#include "advGridCellEditors.h"

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

#include "advComboTable.h"
#include "advGrid.h"
#include "advTextCtrl.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "sqlBase.h"
#include "sqlField.h"
#include "sqlTable.h"

namespace
{
constexpr long kComboStyle = wxBORDER_NONE | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB;
constexpr long kPickerStyle = wxDP_DROPDOWN | wxDP_SHOWCENTURY;
// A day is 86,400,000 ms, which fits in 32 bits; an int32_t time can hold a little over 24 days.
constexpr int32_t kDayMs = 24 * 3600 * 1000;

// The typed value of a grid cell when it has the type; a consistency report
// (and null) for a grid that is no advGrid, a missing value or another type.
sqlData* TypedCell(const wxGrid* grid, int row, int col, sqlType type)
{
    const auto* adv = dynamic_cast<const advGrid*>(grid);
    sqlData* data = adv ? adv->GetCellData(row, col) : nullptr;
    return advTools::Assert(data != nullptr && data->GetType() == type) ? data : nullptr;
}

// Gives an empty format when the grid is no advGrid or the cell has no field, without a report.
wxString ColumnFormat(const wxGrid* grid, int row, int col)
{
    const auto* adv = dynamic_cast<const advGrid*>(grid);
    const sqlField* field = adv ? adv->GetField(row, col) : nullptr;
    return field ? field->GetFormat() : wxString();
}

bool AcceptsDigitOrDot(wxGridCellEditor& editor, wxKeyEvent& event)
{
    // The qualified call runs the base class test without virtual dispatch. The callers are
    // themselves overrides of IsAcceptedKey, so a plain call would come back here without end.
    if (!editor.wxGridCellEditor::IsAcceptedKey(event))
        return false;
    const int key = event.GetKeyCode();
    // Codes from 128 up, special keys among them, are refused before wxIsdigit is asked.
    return key < 128 && (wxIsdigit(key) || key == '.');
}
} // namespace

// Replays the key that opened the editor into its text field, since the control did not exist or
// have the focus when it was pressed.
void advApplyStartingKey(wxKeyEvent& event, wxTextEntry& entry)
{
    int ch = static_cast<int>(event.GetUnicodeKey());
    if (ch == WXK_NONE)
    {
        const int code = event.GetKeyCode();
        // From 300 up wxWidgets numbers its special keys, such as arrows and function keys. They
        // stand for no character, so they become WXK_NONE and leave the text alone.
        ch = code >= 32 && code < 300 ? code : WXK_NONE;
    }
    const wxString text = entry.GetValue();
    // Backspace takes away the last character and Delete the first: "abc" becomes "ab" or "bc".
    if (ch == WXK_BACK)
    {
        if (!text.empty())
            entry.Remove(text.length() - 1, text.length());
    }
    else if (ch == WXK_DELETE)
    {
        if (!text.empty())
            entry.Remove(0, 1);
    }
    else if (ch != WXK_NONE && wxIsprint(ch))
        entry.WriteText(wxString(static_cast<wxChar>(ch)));
}

// ---------------------------------------------------------------- combo

advGridCellComboEditor::advGridCellComboEditor(const advContext& context)
    : m_style(context.GetStyle(kComboStyle)), m_styleEx(context.GetStyleEx(0)), m_charFilter(context.GetCharFilter()),
      m_maxLength(context.GetMaxLength()), m_table(context.GetSqlTable()), m_valueColumn(context.GetColumn()),
      m_displayColumn(context.GetColumnLabel()), m_visibleColumns(context.GetVisibleColumns())
{
}

void advGridCellComboEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    advContext record;
    record.SetParent(parent)
        .SetId(id)
        .SetSqlTable(m_table)
        .SetColumn(m_valueColumn)
        .SetColumnLabel(m_displayColumn)
        .SetVisibleColumns(m_visibleColumns)
        .SetStyle(m_style)
        .SetStyleEx(m_styleEx);
    auto* combo = new advComboTable(record);
    if (m_charFilter != advCHAR_FILTER_NONE)
        combo->SetCharFilter(m_charFilter);
    if (m_maxLength > 0)
        combo->SetMaxLength(static_cast<unsigned long>(m_maxLength));
    // A row chosen in the list sends no selection event.
    combo->SetEventsOff(true);
    // m_control must be set before the base Create, which attaches the grid's event handler to it.
    m_control = combo;
    wxGridCellEditor::Create(parent, id, evtHandler);
}

advComboTable* advGridCellComboEditor::GetCombo() const
{
    // Valid because Create stores an advComboTable in m_control. Before Create the pointer is
    // null, so callers test m_control first.
    return static_cast<advComboTable*>(m_control);
}

// Finds the row holding `text` in one column and returns the same row's cell in the other. With a
// row of value "M" and display "Homme", mapping "M" from value to display gives "Homme". `out` is
// written only on success; a missing table, column or row returns false.
bool advGridCellComboEditor::Map(const wxString& from, const wxString& to, const wxString& text, wxString& out) const
{
    const int fromColumn = m_table ? m_table->GetIndexColumn(from) : -1;
    const int toColumn = m_table ? m_table->GetIndexColumn(to) : -1;
    if (fromColumn < 0 || toColumn < 0)
        return false;
    const int row = m_table->GetIndexRow(fromColumn, text);
    if (row < 0)
        return false;
    out = m_table->GetCell(toColumn, row);
    return true;
}

void advGridCellComboEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    if (!advTools::Assert(m_control != nullptr))
        return;
    // m_value is what the cell stores and m_shown what the combo displays; EndEdit needs both to
    // recognise a change. A stored value that names no row is shown as empty, but m_value keeps
    // it, so leaving the field untouched does not erase the cell.
    m_value = grid->GetCellValue(row, col);
    m_shown = m_value;
    if (MapsColumns() && !Map(m_valueColumn, m_displayColumn, m_value, m_shown))
        m_shown.clear();
    // Reset writes m_shown into the combo, so it comes after the mapping; called later, it brings
    // back the same starting text.
    Reset();
    m_control->SetFocus();
}

void advGridCellComboEditor::Reset()
{
    if (!m_control)
        return;
    advComboTable* combo = GetCombo();
    combo->RefreshList();
    combo->SetValue(m_shown);
    combo->SetInsertionPointEnd();
}

bool advGridCellComboEditor::EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval)
{
    if (!advTools::Assert(m_control != nullptr))
        return false;
    const wxString text = GetCombo()->GetValue();
    if (text == m_shown)
        return false;
    // When columns are mapped, the text is tried as a display text first, then as a stored value.
    // "Homme" gives "M" by the first lookup; "M" finds nothing there and is confirmed by the
    // second, which maps the value column onto itself.
    wxString value = text;
    if (MapsColumns())
    {
        // A typed display text, or the value a choice from the list wrote;
        // a text naming no row keeps the cell as it was.
        if (!Map(m_displayColumn, m_valueColumn, text, value) && !Map(m_valueColumn, m_valueColumn, text, value))
            return false;
        // A different text can still name the stored value: "M" typed over "Homme" is no change.
        if (value == m_value)
            return false;
    }
    m_value = value;
    m_shown = text;
    if (newval)
        *newval = m_value;
    return true;
}

void advGridCellComboEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    grid->SetCellValue(row, col, m_value);
}

void advGridCellComboEditor::StartingKey(wxKeyEvent& event)
{
    if (m_control)
        advApplyStartingKey(event, *GetCombo());
}

// Copies the settings only. The clone has no control and no edit state until its own Create and
// BeginEdit, and it points to the same table.
wxGridCellEditor* advGridCellComboEditor::Clone() const
{
    advContext record;
    record.SetSqlTable(m_table)
        .SetColumn(m_valueColumn)
        .SetColumnLabel(m_displayColumn)
        .SetVisibleColumns(m_visibleColumns)
        .SetStyle(m_style)
        .SetStyleEx(m_styleEx)
        .SetCharFilter(m_charFilter)
        .SetMaxLength(m_maxLength);
    return new advGridCellComboEditor(record);
}

wxString advGridCellComboEditor::GetValue() const
{
    return m_control ? GetCombo()->GetValue() : wxString();
}

// ---------------------------------------------------------------- date

advGridCellDateEditor::advGridCellDateEditor(const advContext& context) : m_style(context.GetStyle(kPickerStyle))
{
    m_date.SetNow();
}

// Registers a function and not one shared editor: each call of it makes a separate editor with the
// default picker style.
void advGridCellDateEditor::RegisterForGrids()
{
    advGrid::SetTypeEditor("advDate", [] { return new advGridCellDateEditor(); });
}

wxDatePickerCtrl* advGridCellDateEditor::GetPicker() const
{
    return static_cast<wxDatePickerCtrl*>(m_control);
}

void advGridCellDateEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    auto* picker = new wxDatePickerCtrl(parent, id, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize, m_style,
                                        wxDefaultValidator, "datectrl");
    // m_touched records that the user changed the picker. EndEdit needs it for null cells, where
    // the date shown may only be a placeholder.
    picker->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
        m_touched = true;
        event.Skip();
    });
    m_control = picker;
    wxGridCellEditor::Create(parent, id, evtHandler);
}

void advGridCellDateEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    wxASSERT_MSG(m_control, "The wxGridCellEditor must be created first!");
    const sqlData* cell = TypedCell(grid, row, col, sqlTypeDate);
    if (!cell || !m_control)
        return;
    m_date.SetNull();
    cell->CopyTo(&m_date);
    // The null state is set again after the copy, so m_date is null exactly when the cell is.
    m_date.SetNull(cell->IsNull());
    m_format = ColumnFormat(grid, row, col);
    m_touched = false;
    // A null cell shows no date where the picker allows none, else today;
    // either way it stays null unless the user picks a date.
    const wxDateTime shown = m_date.GetDateTime(wxDefaultDateTime);
    if (shown.IsValid() || GetPicker()->HasFlag(wxDP_ALLOWNONE))
        GetPicker()->SetValue(shown);
    else
        GetPicker()->SetValue(wxDateTime::Today());
    m_control->SetFocus();
}

bool advGridCellDateEditor::EndEdit(int row, int col, const wxGrid* grid, const wxString&, wxString* newval)
{
    wxASSERT_MSG(m_control, "The wxGridCellEditor must be created first!");
    const sqlData* cell = TypedCell(grid, row, col, sqlTypeDate);
    if (!cell || !m_control)
        return false;
    const wxDateTime picked = GetPicker()->GetValue();
    // For a null cell the displayed date proves nothing, as the picker may be showing today by
    // default. Only a change event makes it count; after one, the date shown is taken, even if it
    // is today.
    if (cell->IsNull())
    {
        if (!picked.IsValid() || !m_touched)
            return false;
    }
    else if (picked.IsValid() && picked.IsSameDate(cell->GetDateTime()))
        return false;
    // wxDateTime counts months from 0, hence the + 1: March is 2 there and is stored as 3.
    if (picked.IsValid())
        m_date.Set(picked.GetYear(), picked.GetMonth() + 1, picked.GetDay());
    else
        m_date.SetNull(); // emptied in a picker that allows none
    // The text is only for the caller; ApplyEdit writes the typed m_date, so the date is never
    // parsed back from the column's format.
    if (newval)
        *newval = GetValue();
    return true;
}

void advGridCellDateEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    if (sqlData* cell = TypedCell(grid, row, col, sqlTypeDate))
    {
        // The value goes first and the null state after it, so that emptying the picker makes the
        // cell null. A cell of another type is left alone.
        m_date.CopyTo(cell);
        cell->SetNull(m_date.IsNull());
    }
}

void advGridCellDateEditor::Reset()
{
    wxASSERT_MSG(m_control, "The wxGridCellEditor must be created first!");
    m_date.SetNow();
    if (m_control)
        GetPicker()->SetValue(wxDateTime::Today());
}

bool advGridCellDateEditor::IsAcceptedKey(wxKeyEvent& event)
{
    return AcceptsDigitOrDot(*this, event);
}

wxGridCellEditor* advGridCellDateEditor::Clone() const
{
    // Only the style is handed over; the format and the date are read afresh by BeginEdit.
    return new advGridCellDateEditor(advContext().SetStyle(m_style));
}

wxString advGridCellDateEditor::GetValue() const
{
    return m_date.IsNull() ? wxString() : m_date.Format(m_format);
}

// ---------------------------------------------------------------- time

advGridCellTimeEditor::advGridCellTimeEditor(const advContext& context)
    : m_style(context.GetStyle(kPickerStyle)), m_time(0)
{
}

wxTimePickerCtrl* advGridCellTimeEditor::GetPicker() const
{
    return static_cast<wxTimePickerCtrl*>(m_control);
}

void advGridCellTimeEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    auto* picker = new wxTimePickerCtrl(parent, id, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize, m_style,
                                        wxDefaultValidator, "timectrl");
    picker->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent& event) {
        m_touched = true;
        event.Skip();
    });
    m_control = picker;
    wxGridCellEditor::Create(parent, id, evtHandler);
}

void advGridCellTimeEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    wxASSERT_MSG(m_control, "The wxGridCellEditor must be created first!");
    const sqlData* cell = TypedCell(grid, row, col, sqlTypeChrono);
    if (!cell || !m_control)
        return;
    // -1 stands for null in m_cellMs, and the later tests treat any negative value that way.
    m_cellMs = cell->IsNull() ? -1 : cell->GetLong(-1);
    m_time.SetLong(m_cellMs);
    m_format = ColumnFormat(grid, row, col);
    m_touched = false;
    // The picker shows only whole seconds within one day. A cell of 93,784,567 ms is one day and
    // 02:03:04.567: the remainder 7,384,567 gives 7384 seconds, shown as 2, 3 and 4. A null cell
    // shows midnight.
    const int32_t ofDay = m_cellMs < 0 ? 0 : (m_cellMs % kDayMs) / 1000;
    GetPicker()->SetTime(ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
    m_control->SetFocus();
}

bool advGridCellTimeEditor::EndEdit(int row, int col, const wxGrid* grid, const wxString&, wxString* newval)
{
    wxASSERT_MSG(m_control, "The wxGridCellEditor must be created first!");
    if (!TypedCell(grid, row, col, sqlTypeChrono) || !m_control)
        return false;
    int h = 0, m = 0, s = 0;
    GetPicker()->GetTime(&h, &m, &s);
    const int32_t seconds = (h * 60 + m) * 60 + s;
    int32_t ms = 0;
    if (m_cellMs < 0)
    {
        if (!m_touched)
            return false; // a null time stays null unless the user set one
        ms = seconds * 1000;
    }
    else
    {
        // Compares in whole seconds of the day, the picker's own precision, so hidden days or
        // milliseconds do not count as a change.
        if (seconds == (m_cellMs % kDayMs) / 1000)
            return false;
        // Puts back the whole days and the milliseconds the picker could not show. Changing the
        // example above to 02:03:05 gives 86,400,000 + 7,385,000 + 567 = 93,785,567. The division
        // comes first, as it drops the old time of day.
        ms = m_cellMs / kDayMs * kDayMs + seconds * 1000 + m_cellMs % 1000;
    }
    m_time.SetLong(ms);
    if (newval)
        *newval = GetValue();
    return true;
}

void advGridCellTimeEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    if (sqlData* cell = TypedCell(grid, row, col, sqlTypeChrono))
        cell->SetLong(m_time.GetLong(-1));
}

void advGridCellTimeEditor::Reset()
{
    wxASSERT_MSG(m_control, "The wxGridCellEditor must be created first!");
    m_time.SetLong(0);
    if (m_control)
        GetPicker()->SetTime(0, 0, 0);
}

bool advGridCellTimeEditor::IsAcceptedKey(wxKeyEvent& event)
{
    return AcceptsDigitOrDot(*this, event);
}

wxGridCellEditor* advGridCellTimeEditor::Clone() const
{
    return new advGridCellTimeEditor(advContext().SetStyle(m_style));
}

wxString advGridCellTimeEditor::GetValue() const
{
    return m_time.Format(m_format);
}

// ---------------------------------------------------------------- choice

advGridCellChoiceEditor::advGridCellChoiceEditor(sqlBase* base, const wxString& tableName, const wxString& columnName)
    : wxGridCellChoiceEditor(LoadChoices(base, tableName, columnName), false), m_base(base), m_tableName(tableName),
      m_columnName(columnName)
{
}

// Runs while the base class is being constructed, before m_base and the names are set, so it works
// from its parameters alone. The list is read once: rows added to the table later do not appear in
// it. A missing table is reported, a missing column just gives an empty list.
wxArrayString advGridCellChoiceEditor::LoadChoices(sqlBase* base, const wxString& tableName, const wxString& columnName)
{
    wxArrayString choices;
    const sqlTable* table = base ? base->GetTable(tableName) : nullptr;
    if (!advTools::Assert(table != nullptr))
        return choices;
    const int column = table->GetIndexColumn(columnName);
    if (column < 0)
        return choices;
    // Each row gives one choice in table order, with empty and repeated values kept.
    for (int r = 0; r < table->GetNbRows(); ++r)
        choices.push_back(table->GetCell(column, r));
    return choices;
}

// ---------------------------------------------------------------- text with button

advGridCellTextCtrlButtonEditor::advGridCellTextCtrlButtonEditor(int selectionMode, sqlTable* table,
                                                                 const wxString& column, const wxString& visibleColumns,
                                                                 const wxString& title)
    : m_selectionMode(selectionMode), m_table(table), m_column(column), m_visibleColumns(visibleColumns), m_title(title)
{
}

advTextCtrlButton* advGridCellTextCtrlButtonEditor::GetTextCtrlButton() const
{
    return static_cast<advTextCtrlButton*>(m_control);
}

void advGridCellTextCtrlButtonEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    advContext record;
    record.SetParent(parent).SetId(id);
    auto* control = new advTextCtrlButton(record);
    control->SetSelectionMode(m_selectionMode);
    control->SetSelection(m_table, m_column, m_visibleColumns, m_title);
    m_control = control;
    wxGridCellEditor::Create(parent, id, evtHandler);
}

void advGridCellTextCtrlButtonEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    if (!m_control)
        return;
    m_value = grid->GetTable()->GetValue(row, col);
    advTextCtrl* text = GetTextCtrlButton()->GetTextCtrl();
    // ChangeValue sends no text event, so loading the cell is not taken for typing.
    text->ChangeValue(m_value);
    text->SetInsertionPointEnd();
    // Selecting comes after moving the insertion point, which would drop the selection; with
    // everything selected, typing replaces the old value.
    text->SelectAll();
    text->SetFocus();
}

bool advGridCellTextCtrlButtonEditor::EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval)
{
    if (!advTools::Assert(m_control != nullptr))
        return false;
    const wxString text = GetTextCtrlButton()->GetValue();
    if (text == m_value)
        return false;
    // From here m_value is the new text, waiting for ApplyEdit.
    m_value = text;
    if (newval)
        *newval = m_value;
    return true;
}

void advGridCellTextCtrlButtonEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    grid->GetTable()->SetValue(row, col, m_value);
    // The pending text is used up here, so ApplyEdit must run once for each accepted EndEdit; a
    // second call would write an empty text.
    m_value.clear();
}

void advGridCellTextCtrlButtonEditor::Reset()
{
    if (!m_control)
        return;
    // Restores the text loaded by BeginEdit, as long as EndEdit has not accepted a new one.
    GetTextCtrlButton()->GetTextCtrl()->ChangeValue(m_value);
    GetTextCtrlButton()->GetTextCtrl()->SetInsertionPointEnd();
}

void advGridCellTextCtrlButtonEditor::StartingKey(wxKeyEvent& event)
{
    if (m_control)
        advApplyStartingKey(event, *GetTextCtrlButton()->GetTextCtrl());
}

wxGridCellEditor* advGridCellTextCtrlButtonEditor::Clone() const
{
    return new advGridCellTextCtrlButtonEditor(m_selectionMode, m_table, m_column, m_visibleColumns, m_title);
}

wxString advGridCellTextCtrlButtonEditor::GetValue() const
{
    // Returns the text now in the field, accepted or not, whereas the date and time editors format
    // their stored value.
    return m_control ? GetTextCtrlButton()->GetValue() : wxString();
}
