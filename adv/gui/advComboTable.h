// A drop-down chooser over an in-memory table: the combo's text is the value
// of one column of the chosen row, the pop-up is a virtual, sortable,
// multi-column list of the table's rows.
//
// Row numbers exchanged with the owner (selection, event integer) are rows
// of the owner's table. Sorting by a header click only reorders the pop-up's
// own view of the rows, so row numbers held elsewhere stay valid.
//
// Main thread only. The table belongs to the caller and must outlive the
// binding (or be replaced through SetTable); call RefreshList after the
// table's rows changed.
#pragma once

#include <vector>

#include <wx/combo.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "advContext.h"
#include "advKeptAttributes.h"

class advComboTable;
class sqlTable;

class advListViewComboPopup : public wxListView, public wxComboPopup
{
public:
    // Character and scroll-bar metrics and the display area used to size the pop-up.
    struct Metrics
    {
        wxRect display;
        int charWidth = 8;
        int charHeight = 16;
        int hScrollHeight = 16;
        int vScrollWidth = 16;
    };

    explicit advListViewComboPopup(advComboTable* combo);
    ~advListViewComboPopup() override;

    // ---------------------------------------------------------------- wxComboPopup
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override { return this; }
    // The selected row becomes the first row carrying the text (the current
    // one when it already carries it), else -1.
    void SetStringValue(const wxString& text) override;
    wxString GetStringValue() const override;
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;
    // The list takes the count it was left behind by while hidden.
    void OnPopup() override;

    // ---------------------------------------------------------------- model
    // Binds the table (not owned); the visible columns are the trimmed names
    // of the comma-separated list, else the table's visible columns, else all.
    void BindTable(sqlTable* table, const wxString& valueColumn, const wxString& visibleColumns);
    sqlTable* GetTable() const { return m_table; }
    const wxString& GetValueColumn() const { return m_valueColumn; }
    const std::vector<int>& GetVisibleColumns() const { return m_visible; }
    // Rebuilds the list columns (nothing before the list window exists).
    void BuildColumns();
    // The item count follows the table's row count (a hidden list takes it
    // when shown or asked for it); a sorted view is sorted again.
    void RefreshCount();
    int GetItemCount() const override;

    // The value-column text of a table row; empty out of range or without a table.
    wxString GetValueText(int row) const;
    // The first table row whose value text equals the text exactly, else -1.
    int FindValueRow(const wxString& text) const;
    int GetSelectedRow() const { return m_selectedRow; }
    void SetSelectedRow(int row) { m_selectedRow = row; }

    // The view: list item <-> table row.
    int ItemToRow(long item) const;
    long RowToItem(int row) const;
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    // A header click: flips the direction of the sort column, else sorts
    // the clicked column ascending. The table's row order is not touched.
    void SortByColumn(int position);

    // A row chosen in the list (click, Tab, Enter): it becomes the selected
    // row, the combo's selection event is sent and the pop-up is dismissed.
    void ChooseItem(long item);

    // The pop-up's size for the given widths and rows (rows -1: no table).
    static wxSize ComputeSize(const Metrics& metrics, int columnsWidth, int rows, int minWidth, int maxHeight);
    // Pixels the pop-up, left-aligned at comboX, passes the display's right edge by (0 when it fits).
    static int ComputeLeftExtent(const Metrics& metrics, int comboX, int width);
    // The sum over the visible columns of the text-column width formula.
    int ComputeColumnsWidth(int charWidth) const;
    Metrics GetMetrics() const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    void SortView();
    void CatchUpCount();
    void OnColumnClick(wxListEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnListKeyDown(wxKeyEvent& event);
    void OnListCharHook(wxKeyEvent& event);

    advComboTable* m_comboTable = nullptr;
    wxImageList m_images;
    sqlTable* m_table = nullptr;
    wxString m_valueColumn;
    std::vector<int> m_visible; // table column indexes
    std::vector<int> m_view;    // item -> table row; empty when unsorted
    int m_selectedRow = -1;
    int m_sortColumn = -1;
    bool m_ascending = true;
    bool m_countBehind = false;
};

class advComboTable : public advKeptAttributes<wxComboCtrl>
{
public:
    advComboTable() = default;
    explicit advComboTable(const advContext& context);
    ~advComboTable() override;

    // Adds the kind "combotable" and its creation to the construction vocabulary.
    static void RegisterConstruction();

    bool CreateFromContext(const advContext& context);

    // Sets the text as if the user had chosen it (text-changed event sent).
    void SetValue(const wxString& value) override;
    // A font given once the control exists is shown at once by its entry.
    bool SetFont(const wxFont& font) override;

    void SetTable(sqlTable* table, const wxString& valueColumn, const wxString& visibleColumns);
    void SetTableFromContext(const advContext& context);
    sqlTable* GetTable() const;
    // The row of the current text: the selected row when it carries the text,
    // else the first row carrying it, else -1.
    int GetSelection() const;
    // Selects the row and shows its value (empty out of range) as if chosen.
    void SetSelection(int row);
    // Selects the row and shows its value without any event.
    void SetQuietSelection(int row);
    bool RefreshList();
    bool RebuildColumns();
    wxString GetValueColumn() const;
    wxString GetSelectedValue() const;

    void SetCharFilter(int filter) { m_charFilter = filter; }
    int GetCharFilter() const { return m_charFilter; }
    void SetFreeText(bool on) { m_freeText = on; }
    bool IsFreeText() const { return m_freeText; }
    void SetEventsOff(bool off) { m_eventsOff = off; }
    bool IsEventsOff() const { return m_eventsOff; }

    advListViewComboPopup* GetListPopup() const { return m_popup; }

    // Sends the selection event for a chosen row (nothing with events off).
    void SendSelection(int row);
    // What the drop-down does before showing the list: the selected row
    // follows the text, the list shows it.
    void SyncPopupToText();
    // What leaving the control does: without free text, a text carried by no row is emptied.
    void ApplyFocusLost();

    // The character filter's answer for a typed character (Unicode; 0 for a
    // key without one): 0 passes the key on,
    // -1 consumes it, any other value is the character to insert instead.
    static int FilterChar(int filter, int keyCode);

protected:
    // The drop button, left out of a paint whose update region does not
    // reach it (the text changing repaints the field alone): the theme's
    // button costs more to draw than the rest of the control, and the
    // paint's clip would hide it anyway.
    void DrawButton(wxDC& dc, const wxRect& rect, int flags = Button_PaintBackground) override;

private:
#ifdef __WXGTK__
    // SetValue's text as one change of the entry instead of four; false when
    // the toolkit's own set is to do it (same or empty text, auto-selection,
    // a read-only or custom-painted control).
    bool PutChosenText(const wxString& value);
#endif
    void OnTextKeyDown(wxKeyEvent& event);
    void OnTextChar(wxKeyEvent& event);
    void OnDropDown(wxCommandEvent& event);
    void OnCloseUp(wxCommandEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnPaint(wxPaintEvent& event);

    advListViewComboPopup* m_popup = nullptr; // owned by the combo base
    int m_charFilter = advCHAR_FILTER_NONE;
    bool m_freeText = false;
    bool m_eventsOff = false;

    wxDECLARE_DYNAMIC_CLASS(advComboTable);
};
