/*
 * Ties a combo's text to a row of a bound sqlTable and shows the table in a virtual list that
 * fetches each cell when asked for it. Opening the list first brings its selected row in line with
 * the text. Choosing an item turns it into a table row, stores that row, sends the selection event
 * and dismisses the list, and the close-up handler then writes the stored row's value into the
 * text. The stored row number and the item-to-row view are the state these steps share. A table
 * has to be bound before columns are built and items counted, and the view has to be rebuilt when
 * the number of rows changes.
 */
#include "advComboTable.h"

#include <algorithm>
#include <numeric>

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "advBitmap.h"
#include "advEntryStyle.h"
#include "advToolkitCall.h"
#include "advTools.h"
#include "sqlField.h"
#include "sqlTable.h"

// The run-time class information creates objects through the default constructor, so that one must
// stay beside the constructor taking a context.
wxIMPLEMENT_DYNAMIC_CLASS(advComboTable, wxComboCtrl);

// ---------------------------------------------------------------- pop-up list

advListViewComboPopup::advListViewComboPopup(advComboTable* combo) : m_comboTable(combo) {}

advListViewComboPopup::~advListViewComboPopup() = default;

bool advListViewComboPopup::Create(wxWindow* parent)
{
    // The rows are ordered by the pop-up's own view, not by the list.
    if (!wxListView::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SIMPLE))
        return false;
    // The order of the two images counts: SortByColumn uses image 0 for ascending and 1 for
    // descending. A picture that fails to load is replaced by a blank one of the same size, so the
    // numbers hold.
    auto* images = new wxImageList(16, 16, true, 2);
    const advBitmap ascending("16x16_sort_asc.png", wxBITMAP_TYPE_PNG);
    const advBitmap descending("16x16_sort_desc.png", wxBITMAP_TYPE_PNG);
    images->Add(ascending.IsOk() ? wxBitmap(ascending) : wxBitmap(16, 16));
    images->Add(descending.IsOk() ? wxBitmap(descending) : wxBitmap(16, 16));
    // Assigning, unlike setting, hands the image list to the control, which deletes it; it must
    // not be deleted here.
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    // BindTable may have run before this window existed, when BuildColumns and CatchUpCount do
    // nothing. Columns and count are therefore made here from what was bound.
    BuildColumns();
    RefreshCount();
    wxListView::Bind(wxEVT_LIST_COL_CLICK, &advListViewComboPopup::OnColumnClick, this);
    wxListView::Bind(wxEVT_MOTION, &advListViewComboPopup::OnMotion, this);
    wxListView::Bind(wxEVT_LEFT_DOWN, &advListViewComboPopup::OnLeftDown, this);
    wxListView::Bind(wxEVT_CHAR_HOOK, &advListViewComboPopup::OnListCharHook, this);
    wxListView::Bind(wxEVT_KEY_DOWN, &advListViewComboPopup::OnListKeyDown, this);
    return true;
}

// Stores the binding only: the list window changes when BuildColumns and RefreshCount follow. The
// sort is dropped because its view and column position belong to the table bound before. With a
// null table the visible columns stay empty.
void advListViewComboPopup::BindTable(sqlTable* table, const wxString& valueColumn, const wxString& visibleColumns)
{
    m_table = table;
    m_valueColumn = valueColumn;
    m_visible.clear();
    m_view.clear();
    m_sortColumn = -1;
    m_ascending = true;
    if (table == nullptr)
        return;
    advTools::Assert(table->GetIndexColumn(valueColumn) >= 0);
    if (!visibleColumns.empty())
    {
        // A list such as "code, name" gives the columns "code" and "name" in that order, the
        // blanks round each name cut off. A name the table does not know adds no column.
        wxStringTokenizer names(visibleColumns, ",");
        while (names.HasMoreTokens())
        {
            const wxString name = names.GetNextToken().Trim(true).Trim(false);
            const int column = table->GetIndexColumn(name);
            if (advTools::Assert(column >= 0))
                m_visible.push_back(column);
        }
    }
    else if (!table->GetVisibleColumns().empty())
    {
        for (int column : table->GetVisibleColumns())
            if (column >= 0 && column < table->GetNbColumns())
                m_visible.push_back(column);
    }
    else
    {
        m_visible.resize(table->GetNbColumns());
        std::iota(m_visible.begin(), m_visible.end(), 0);
    }
    advTools::Assert(!m_visible.empty());
}

// Appends the list columns in the order of m_visible, so a list position is also an index into
// m_visible; OnGetItemText and SortByColumn depend on this.
void advListViewComboPopup::BuildColumns()
{
    if (wxListView::GetParent() == nullptr) // the list window is not made yet
        return;
    DeleteAllColumns();
    if (m_table == nullptr)
        return;
    const int c = wxListView::GetCharWidth();
    for (int column : m_visible)
    {
        const sqlField* field = m_table->GetColumn(column);
        const int w = m_table->GetColumnWidth(column);
        const bool number = field != nullptr && field->IsNumber();
        const bool date = field != nullptr && field->IsDate();
        // Text gets one pixel more per character than numbers and dates. With c = 7 and a column 8
        // characters wide, a number takes 8 * 7 + 14 + 16 = 86 pixels and a text 8 * 8 + 14 + 16 =
        // 94.
        const int width = (number || date) ? w * c + 2 * c + 16 : w * (c + 1) + 2 * c + 16;
        const wxListColumnFormat align = number ? wxLIST_FORMAT_RIGHT : date ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
        AppendColumn(m_table->GetColumnLabel(column), align, width);
    }
}

// The sorted view is rebuilt at once, even for a hidden list: ItemToRow checks an item against the
// table's row count and then indexes the view, so both must have the same length.
void advListViewComboPopup::RefreshCount()
{
    if (m_sortColumn >= 0)
        SortView();
    else
        m_view.clear();
    if (wxListView::GetParent() == nullptr)
        return;
    // A new count makes the list lay its lines out again at the next idle
    // time, a drawing context made for it: a hidden list takes its count
    // when it shows or when its count is asked for, not at every change of
    // the table.
    m_countBehind = true;
    if (wxListView::IsShownOnScreen())
        CatchUpCount();
}

void advListViewComboPopup::CatchUpCount()
{
    if (!m_countBehind || wxListView::GetParent() == nullptr)
        return;
    // Cleared before the calls below: if one of them asks for GetItemCount, that call finds
    // nothing to catch up with and does not come back in here.
    m_countBehind = false;
    SetItemCount(m_table ? m_table->GetNbRows() : 0);
    wxListView::Refresh();
}

int advListViewComboPopup::GetItemCount() const
{
    // The list itself is not const: the count it is behind by is a view of
    // the table, brought up to date for whoever reads it.
    const_cast<advListViewComboPopup*>(this)->CatchUpCount();
    return wxListView::GetItemCount();
}

void advListViewComboPopup::OnPopup()
{
    CatchUpCount();
    wxComboPopup::OnPopup();
}

// The value column is looked up by name at each call. A row number left over from a longer table
// gives an empty text, not a read past the end.
wxString advListViewComboPopup::GetValueText(int row) const
{
    if (m_table == nullptr || row < 0 || row >= m_table->GetNbRows())
        return wxString();
    const int column = m_table->GetIndexColumn(m_valueColumn);
    return column < 0 ? wxString() : m_table->GetCell(column, row);
}

int advListViewComboPopup::FindValueRow(const wxString& text) const
{
    // An empty text matches no row, even when some row's value is empty. Other texts are searched
    // in table order, whatever the list's sort.
    if (m_table == nullptr || text.empty())
        return -1;
    const int column = m_table->GetIndexColumn(m_valueColumn);
    if (column < 0)
        return -1;
    for (int row = 0, rows = m_table->GetNbRows(); row < rows; ++row)
        if (m_table->GetCell(column, row) == text)
            return row;
    return -1;
}

// With rows 2 and 5 both reading "Smith" and row 5 selected, setting "Smith" keeps row 5, where a
// search would return 2. An empty text skips this test and clears the selection to -1.
void advListViewComboPopup::SetStringValue(const wxString& text)
{
    // Two rows may carry the same text: the chosen one stays chosen.
    if (m_selectedRow >= 0 && !text.empty() && GetValueText(m_selectedRow) == text)
        return;
    m_selectedRow = FindValueRow(text);
}

wxString advListViewComboPopup::GetStringValue() const
{
    return GetValueText(m_selectedRow);
}

// An empty view means item and row are the same number. For rows holding C, A, B sorted ascending
// the view is {1, 2, 0}: item 0 shows row 1, and RowToItem(0) gives item 2.
int advListViewComboPopup::ItemToRow(long item) const
{
    const int rows = m_table ? m_table->GetNbRows() : 0;
    if (item < 0 || item >= rows)
        return -1;
    return m_view.empty() ? static_cast<int>(item) : m_view[static_cast<size_t>(item)];
}

long advListViewComboPopup::RowToItem(int row) const
{
    const int rows = m_table ? m_table->GetNbRows() : 0;
    if (row < 0 || row >= rows)
        return -1;
    if (m_view.empty())
        return row;
    // The view maps items to rows only, so the way back is a linear search.
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : static_cast<long>(it - m_view.begin());
}

void advListViewComboPopup::SortView()
{
    m_view.clear();
    // Leaving the view empty here puts the list back in table order.
    if (m_table == nullptr || m_sortColumn < 0 || m_sortColumn >= static_cast<int>(m_visible.size()))
        return;
    m_view.resize(static_cast<size_t>(m_table->GetNbRows()));
    std::iota(m_view.begin(), m_view.end(), 0);
    const sqlIndexArray columns{m_visible[static_cast<size_t>(m_sortColumn)]};
    const sqlIndexArray ascending{m_ascending ? 1 : 0};
    const sqlTable& table = *m_table;
    // The sort is stable, so rows that compare equal keep their table order in both directions.
    // The comparison reads the table by row number; only the numbers in the view move.
    std::stable_sort(m_view.begin(), m_view.end(),
                     [&](int x, int y) { return table.CompareRows(x, y, columns, ascending, true) < 0; });
}

// The position is that of the list column, not the table's column index. Order and direction are
// kept even without a list window; only the header arrow needs one.
void advListViewComboPopup::SortByColumn(int position)
{
    if (position < 0 || position >= static_cast<int>(m_visible.size()))
        return;
    const bool hasList = wxListView::GetParent() != nullptr && position < GetColumnCount();
    if (position == m_sortColumn)
        m_ascending = !m_ascending;
    else
    {
        // The old column's arrow goes before m_sortColumn is overwritten, as its position is known
        // only from there.
        if (hasList && m_sortColumn >= 0 && m_sortColumn < GetColumnCount())
            ClearColumnImage(m_sortColumn);
        m_sortColumn = position;
        m_ascending = true;
    }
    if (hasList)
        SetColumnImage(position, m_ascending ? 0 : 1);
    SortView();
    if (wxListView::GetParent() != nullptr)
        wxListView::Refresh();
}

// The row is stored first because the close-up handler takes the new text from it. During the
// selection event the combo's text may still be the old one, so a handler should read the row from
// the event's integer. An item of -1 only dismisses the list.
void advListViewComboPopup::ChooseItem(long item)
{
    const int row = ItemToRow(item);
    if (row >= 0)
    {
        m_selectedRow = row;
        if (m_comboTable != nullptr)
            m_comboTable->SendSelection(row);
    }
    Dismiss();
}

wxString advListViewComboPopup::OnGetItemText(long item, long column) const
{
    // ItemToRow also answers -1 without a table, so m_table is not null once the row test has
    // passed.
    const int row = ItemToRow(item);
    if (row < 0 || column < 0 || column >= static_cast<long>(m_visible.size()))
        return wxString();
    return m_table->GetCell(m_visible[static_cast<size_t>(column)], row);
}

// The image list serves the header arrows alone. The override is needed because a virtual list
// that has an image list asks for an image for its items; -1 means none.
int advListViewComboPopup::OnGetItemImage(long) const
{
    return -1;
}

// Uses the wider text formula for numbers and dates too, so at the same character width the sum is
// at least what BuildColumns hands out. With c = 7, columns of 8 and 20 characters give 94 + 190 =
// 284.
int advListViewComboPopup::ComputeColumnsWidth(int c) const
{
    int width = 0;
    if (m_table != nullptr)
        for (int column : m_visible)
            width += m_table->GetColumnWidth(column) * (c + 1) + 2 * c + 16;
    return width;
}

wxSize advListViewComboPopup::ComputeSize(const Metrics& metrics, int columnsWidth, int rows, int minWidth,
                                          int maxHeight)
{
    // Keeps 32 pixels clear of the height offered, unless that is 64 or less, when all of it is
    // used.
    const int usable = maxHeight <= 64 ? maxHeight : maxHeight - 32;
    const int widest = metrics.display.width - 4;
    int width = std::max(minWidth, columnsWidth);
    int margin = 5;
    if (width > widest)
    {
        // Too wide for the display: the width is capped, also when minWidth asked for more, and
        // the height grows by a horizontal scroll bar.
        width = widest;
        margin += metrics.hScrollHeight;
    }
    const int line = metrics.charHeight + 4;
    // One line is added to those of the rows. With charHeight 16 a line is 20, so 10 rows need 200
    // + 5 + 20 = 225. For maxHeight 300 the usable height is 268: 10 rows fit, while 20 rows need
    // 425 and are cut to 268, with room for a vertical scroll bar added to the width.
    int height = (rows >= 0 ? rows * line : 0) + margin + line;
    if (height > usable)
    {
        height = usable;
        width = std::min(width + metrics.vScrollWidth, widest);
    }
    return wxSize(width, height);
}

int advListViewComboPopup::ComputeLeftExtent(const Metrics& metrics, int comboX, int width)
{
    // On a display from x = 0, 1920 wide, a pop-up of width 300 at 1800 gives 1800 + 300 - 1920 +
    // 1 = 181. Subtracting display.x makes this work on a second screen, whose left edge is not 0.
    const int over = comboX + width - metrics.display.x - metrics.display.width + 1;
    return over > 0 ? over : 0;
}

advListViewComboPopup::Metrics advListViewComboPopup::GetMetrics() const
{
    Metrics metrics;
    // Measures by the combo, as the list may not be on screen yet; the list itself serves only
    // when there is no combo. A window on no display falls back to display 0.
    const wxWindow* anchor = m_comboTable != nullptr ? static_cast<const wxWindow*>(m_comboTable) : this;
    const int index = wxDisplay::GetFromWindow(anchor);
    metrics.display = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    metrics.charWidth = anchor->GetCharWidth();
    metrics.charHeight = anchor->GetCharHeight();
    metrics.hScrollHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, anchor);
    metrics.vScrollWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, anchor);
    return metrics;
}

wxSize advListViewComboPopup::GetAdjustedSize(int minWidth, int prefHeight, int maxHeight)
{
    if (!advTools::Assert(m_comboTable != nullptr))
        return wxComboPopup::GetAdjustedSize(minWidth, prefHeight, maxHeight);
    const Metrics metrics = GetMetrics();
    // Rows are counted from the table, not from the list, whose own count may be behind while it
    // is hidden.
    const wxSize size = ComputeSize(metrics, ComputeColumnsWidth(metrics.charWidth),
                                    m_table ? m_table->GetNbRows() : -1, minWidth, maxHeight);
    const int extent = ComputeLeftExtent(metrics, m_comboTable->GetScreenPosition().x, size.x);
    // A pop-up that would run off the right edge is extended to the left of the combo by that many
    // pixels.
    if (extent > 0)
        m_comboTable->SetPopupExtents(extent, 0);
    return size;
}

void advListViewComboPopup::OnColumnClick(wxListEvent& event)
{
    SortByColumn(event.GetColumn());
}

// The row under the pointer becomes the list's selection, which Enter and Tab then choose.
// m_selectedRow is not touched. An item already selected is left alone, so small movements do not
// select it again.
void advListViewComboPopup::OnMotion(wxMouseEvent& event)
{
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    if (item >= 0 && !IsSelected(item))
    {
        Focus(item);
        EnsureVisible(item);
        Select(item);
    }
    event.Skip();
}

// A press outside the items takes the highlighted one; with none highlighted, ChooseItem gets -1
// and just closes the list. The event is not skipped, so the list does no press handling of its
// own.
void advListViewComboPopup::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    long item = HitTest(event.GetPosition(), flags);
    if (item < 0)
        item = GetFirstSelected();
    ChooseItem(item);
}

void advListViewComboPopup::OnListKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    // Tab chooses like Enter and is not passed on, so it does not move the focus as well.
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        ChooseItem(GetFirstSelected());
        break;
    case WXK_ESCAPE:
    case WXK_F4:
        Dismiss();
        break;
    case WXK_UP:
    case WXK_DOWN:
        break;
    default:
        event.Skip();
    }
}

// The hook runs ahead of normal key handling, so Escape closes the list before an enclosing dialog
// can take it as its cancel key.
void advListViewComboPopup::OnListCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        Dismiss();
    else
        event.Skip();
}

// ---------------------------------------------------------------- combo

namespace
{
// Construction has two steps: this makes an object without a window, and CreateComboTable gives it
// one from the context.
wxObject* MakeComboTable()
{
    return new advComboTable();
}

bool CreateComboTable(wxObject* object, const advContext& context)
{
    // The cast relies on the registration below, which ties this function to advComboTable's class
    // information.
    return static_cast<advComboTable*>(object)->CreateFromContext(context);
}
} // namespace

void advComboTable::RegisterConstruction()
{
    advContext::RegisterKind("combotable", &MakeComboTable);
    advContext::RegisterCreator(13, wxCLASSINFO(advComboTable), &CreateComboTable);
}

advComboTable::advComboTable(const advContext& context)
{
    CreateFromContext(context);
}

advComboTable::~advComboTable() = default;

bool advComboTable::CreateFromContext(const advContext& context)
{
    // When this fails m_popup stays null, a state the methods that use the pop-up test for.
    if (!wxComboCtrl::Create(context.GetParent(), context.GetId(), context.GetLabel(), context.GetPosition(),
                             context.GetSize(), context.GetStyle(wxCB_DROPDOWN | wxTE_PROCESS_ENTER),
                             context.GetValidator(), context.GetName("advComboTable")))
        return false;
    wxTextCtrl* text = GetTextCtrl();
    // The inner text keeps the base's own flags unless the record sets them.
    if (text != nullptr && context.GetStyleEx(-1) != -1)
        text->SetWindowStyleFlag(context.GetStyleEx(0));

    m_popup = new advListViewComboPopup(this);
    // Bound before SetPopupControl, because the list's Create builds its columns and count from
    // the binding.
    m_popup->BindTable(context.GetSqlTable(), context.GetColumn(), context.GetVisibleColumns());
    // The alternative pop-up window lets the list take the keyboard focus. It has to be asked for
    // before the pop-up control is set.
    UseAltPopupWindow(true);
    SetPopupControl(m_popup);
    SetPopupAnchor(wxLEFT);

    if (text != nullptr)
    {
        // Typing goes to the inner text window, so its key and focus events are bound there and
        // not on the combo. A read-only combo has no such window, hence the test.
        text->Bind(wxEVT_KEY_DOWN, &advComboTable::OnTextKeyDown, this);
        text->Bind(wxEVT_CHAR, &advComboTable::OnTextChar, this);
        text->Bind(wxEVT_KILL_FOCUS, &advComboTable::OnKillFocus, this);
        if (context.GetMaxLength() > 0)
            text->SetMaxLength(static_cast<unsigned long>(context.GetMaxLength()));
    }
    m_charFilter = context.GetCharFilter();
    Bind(wxEVT_COMBOBOX_DROPDOWN, &advComboTable::OnDropDown, this);
    Bind(wxEVT_COMBOBOX_CLOSEUP, &advComboTable::OnCloseUp, this);
    // The control's own loss of focus is handled as well as the inner text's, for when the combo
    // itself holds the focus.
    Bind(wxEVT_KILL_FOCUS, &advComboTable::OnKillFocus, this);
    Bind(wxEVT_PAINT, &advComboTable::OnPaint, this);
    return true;
}

void advComboTable::OnPaint(wxPaintEvent& event)
{
#ifdef __WXGTK__
    // The entry draws itself over the control: a repaint of its area alone
    // (its text changed) has nothing of the control's own to draw, and the
    // control's paint would make a device context for it.
    const wxTextCtrl* text = GetTextCtrl();
    if (text && text->IsShown() && GetCustomPaintWidth() == 0 && text->GetRect().Contains(GetUpdateRegion().GetBox()))
        return;
#endif
    event.Skip();
}

void advComboTable::DrawButton(wxDC& dc, const wxRect& rect, int flags)
{
    // Outside a paint the update region is empty: the button is drawn.
    const wxRegion& update = GetUpdateRegion();
    if (!update.IsEmpty() && update.Contains(rect) == wxOutRegion)
        return;
    wxComboCtrl::DrawButton(dc, rect, flags);
}

bool advComboTable::SetFont(const wxFont& font)
{
    if (const wxTextCtrl* text = GetTextCtrl())
        advEntryStyle::DropTransitions(text->GetHandle());
    return wxComboCtrl::SetFont(font);
}

void advComboTable::SetValue(const wxString& value)
{
#ifdef __WXGTK__
    if (PutChosenText(value))
        return;
#endif
    // Also the path on GTK for each case PutChosenText declines, an empty value among them.
    SetValueByUser(value);
}

#ifdef __WXGTK__
bool advComboTable::PutChosenText(const wxString& value)
{
    // The toolkit's own set removes the text, writes the new one, moves the
    // cursor behind it and back to the start: the entry lays its text out
    // again at each step. A buffer of its own holding the new text, given to
    // the entry, is one change: one layout, the cursor at the start as the set
    // leaves it. The buffer takes the old one's length limit; the text event
    // is sent as the entry sends it, and the modified flag stays as it was.
    struct EntryCalls
    {
        using NewBuffer = void* (*)(const char*, int);
        using GetBuffer = void* (*)(void*);
        using SetBuffer = void (*)(void*, void*);
        using GetMaxLength = int (*)(void*);
        using SetMaxLength = void (*)(void*, int);
        using Unref = void (*)(void*);
        NewBuffer newBuffer = advToolkitCall::Find<NewBuffer>("gtk_entry_buffer_new");
        GetBuffer getBuffer = advToolkitCall::Find<GetBuffer>("gtk_entry_get_buffer");
        SetBuffer setBuffer = advToolkitCall::Find<SetBuffer>("gtk_entry_set_buffer");
        GetMaxLength getMaxLength = advToolkitCall::Find<GetMaxLength>("gtk_entry_buffer_get_max_length");
        SetMaxLength setMaxLength = advToolkitCall::Find<SetMaxLength>("gtk_entry_buffer_set_max_length");
        Unref unref = advToolkitCall::Find<Unref>("g_object_unref");
        bool Ready() const { return newBuffer && getBuffer && setBuffer && getMaxLength && setMaxLength && unref; }
    };
    // Static, so the toolkit functions are looked up once, at the first call. If one is missing,
    // Ready is false and each call leaves the work to SetValueByUser.
    static const EntryCalls gtk;
    wxTextCtrl* text = GetTextCtrl();
    if (!gtk.Ready() || !text || value.empty() || !(GetInternalFlags() & wxCC_NO_TEXT_AUTO_SELECT) ||
        GetCustomPaintWidth() != 0 || HasFlag(wxCB_READONLY) || text->GetValue() == value)
        return false;
    void* entry = text->GetHandle();
    void* buffer = gtk.newBuffer(value.utf8_str(), -1);
    // The length limit belongs to the buffer, not to the entry: without this copy, one set by
    // SetMaxLength at creation would be lost with the old buffer.
    gtk.setMaxLength(buffer, gtk.getMaxLength(gtk.getBuffer(entry)));
    gtk.setBuffer(entry, buffer);
    // The entry holds a reference of its own by now. This gives up the one from creation, without
    // which each change of text would leak a buffer.
    gtk.unref(buffer);
    wxCommandEvent changed(wxEVT_TEXT, text->GetId());
    changed.SetEventObject(text);
    changed.SetString(value);
    text->HandleWindowEvent(changed);
    // The base's value and its pop-up's, as its OnSetValue keeps them, without
    // that call's repaint of the whole control: with an entry and no custom
    // paint the control draws nothing of the value, and the repaint would draw
    // the drop button again. The entry repaints itself.
    m_valueString = value;
    EnsurePopupControl();
    // Moves the pop-up's selected row to one carrying the new text, so that both agree after a
    // value set from code.
    if (m_popupInterface)
        m_popupInterface->SetStringValue(value);
    return true;
}
#endif

void advComboTable::SetTable(sqlTable* table, const wxString& valueColumn, const wxString& visibleColumns)
{
    // A null table is ignored and the present binding stays.
    if (m_popup == nullptr || table == nullptr)
        return;
    // The binding comes first: the columns and the count are both read from it.
    m_popup->BindTable(table, valueColumn, visibleColumns);
    m_popup->BuildColumns();
    m_popup->RefreshCount();
}

void advComboTable::SetTableFromContext(const advContext& context)
{
    SetTable(context.GetSqlTable(), context.GetColumn(), context.GetVisibleColumns());
}

sqlTable* advComboTable::GetTable() const
{
    return advTools::Assert(m_popup != nullptr) ? m_popup->GetTable() : nullptr;
}

// The text decides, since the user may have typed since a row was chosen. The selected row is
// tried before the test for an empty text, so a selected row whose value is empty still counts.
int advComboTable::GetSelection() const
{
    if (m_popup == nullptr)
        return -1;
    const wxString text = GetValue();
    const int selected = m_popup->GetSelectedRow();
    const int rows = m_popup->GetTable() ? m_popup->GetTable()->GetNbRows() : 0;
    if (selected >= 0 && selected < rows && m_popup->GetValueText(selected) == text)
        return selected;
    if (text.empty())
        return -1;
    return m_popup->FindValueRow(text);
}

void advComboTable::SetSelection(int row)
{
    if (m_popup == nullptr)
        return;
    // Set before the text: SetStringValue keeps a selected row that already carries the text. The
    // other way round, the first of several rows with equal values would be selected instead of
    // this one.
    m_popup->SetSelectedRow(row);
    SetValue(m_popup->GetValueText(row));
}

void advComboTable::SetQuietSelection(int row)
{
    if (m_popup == nullptr)
        return;
    // The row goes first for the same reason as in SetSelection; ChangeValue is the setter that
    // sends no text event.
    m_popup->SetSelectedRow(row);
    ChangeValue(m_popup->GetValueText(row));
}

bool advComboTable::RefreshList()
{
    if (m_popup == nullptr)
        return false;
    m_popup->RefreshCount();
    return true;
}

bool advComboTable::RebuildColumns()
{
    if (m_popup == nullptr)
        return false;
    m_popup->BuildColumns();
    return true;
}

wxString advComboTable::GetValueColumn() const
{
    return advTools::Assert(m_popup != nullptr) ? m_popup->GetValueColumn() : wxString();
}

wxString advComboTable::GetSelectedValue() const
{
    return advTools::Assert(m_popup != nullptr) ? m_popup->GetStringValue() : wxString();
}

void advComboTable::SendSelection(int row)
{
    // Holds back this event alone: SetValue still sends its text event while events are off.
    if (m_eventsOff)
        return;
    wxCommandEvent event(wxEVT_COMBOBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(row);
    GetEventHandler()->ProcessEvent(event);
}

void advComboTable::SyncPopupToText()
{
    if (m_popup == nullptr)
        return;
    const sqlTable* table = m_popup->GetTable();
    // The row is searched again only when the text differs from the selected row's value, so a
    // chosen row among equal ones is kept.
    const wxString text = GetValue();
    if (table != nullptr && table->GetNbRows() > 0 && text != m_popup->GetStringValue())
        m_popup->SetSelectedRow(m_popup->FindValueRow(text));
    const long item = m_popup->RowToItem(GetSelection());
    // GetItemCount also brings a hidden list's count up to date, so the item exists before it is
    // selected. Text found in no row gives -1 and leaves the list's highlight alone.
    if (item >= 0 && item < m_popup->GetItemCount())
    {
        // Selecting again in a single-selection virtual list clears every
        // row first: leave an item that is already shown alone.
        if (!m_popup->IsSelected(item))
            m_popup->Select(item);
        if (m_popup->GetFocusedItem() != item)
            m_popup->Focus(item);
        m_popup->EnsureVisible(item);
    }
}

// An open pop-up is excluded because opening it can take the focus from the text, which is not yet
// leaving the control.
void advComboTable::ApplyFocusLost()
{
    if (!m_freeText && !IsPopupShown() && GetSelection() < 0 && !GetValue().empty())
        SetValue(wxString());
}

namespace
{
// Letter case without the process locale: the Latin-1 letters are mapped
// here, the rest of Unicode by the library.
bool IsLatinLetter(int c)
{
    // 0xD7 and 0xF7, the multiplication and division signs, lie among the Latin-1 letters and are
    // left out.
    return (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || wxIsalpha(static_cast<wxChar>(c));
}

int ToUpperLetter(int c)
{
    // The lower-case letters lie 0x20 above their capitals: 0xE9 becomes 0xC9. 0xFF is the
    // exception, its capital being 0x178, outside Latin-1.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    return static_cast<int>(wxToupper(static_cast<wxChar>(c)));
}

int ToLowerLetter(int c)
{
    // Stops at 0xDE because 0xDF, the sharp s, is already lower case. 0x178 goes back to 0xFF,
    // undoing ToUpperLetter.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;
    return static_cast<int>(wxTolower(static_cast<wxChar>(c)));
}
} // namespace

int advComboTable::FilterChar(int filter, int keyCode)
{
    if (keyCode <= 0)
        return 0;
    const auto c = static_cast<wxChar>(keyCode);
    switch (filter)
    {
    case advCHAR_FILTER_UPPER:
    {
        const int upper = ToUpperLetter(keyCode);
        // A character the conversion leaves alone is passed on: with the upper filter 'a' (97)
        // returns 65 to insert, while 'A' and '5' return 0.
        return upper != keyCode ? upper : 0;
    }
    case advCHAR_FILTER_LOWER:
    {
        const int lower = ToLowerLetter(keyCode);
        return lower != keyCode ? lower : 0;
    }
    case advCHAR_FILTER_DIGITS:
        if (wxIsdigit(c))
            return 0;
        // Refuses punctuation and letters only, so '-' and 'a' give -1, while a space or a control
        // character, being neither, passes with 0.
        return (wxIspunct(c) || IsLatinLetter(keyCode)) ? -1 : 0;
    default:
        return 0;
    }
}

// Up and Down open the list. They are consumed even when it is already open, so the text field
// does not act on them.
void advComboTable::OnTextKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_UP || key == WXK_DOWN)
    {
        if (!IsPopupShown())
            Popup();
        return;
    }
    event.Skip();
}

void advComboTable::OnTextChar(wxKeyEvent& event)
{
    // Keys without a character (arrows, function keys) always pass.
    const int key = event.GetUnicodeKey() != WXK_NONE ? static_cast<int>(event.GetUnicodeKey()) : 0;
    const int answer = FilterChar(m_charFilter, key);
    if (answer == 0)
    {
        event.Skip();
        return;
    }
    // The typed event is not skipped, so only the converted character enters the text. With -1
    // nothing is written and the key is swallowed.
    if (answer > 0 && GetTextCtrl() != nullptr)
        GetTextCtrl()->WriteText(wxString(wxUniChar(static_cast<unsigned>(answer))));
}

void advComboTable::OnDropDown(wxCommandEvent& event)
{
    // Runs before the list is shown, so it opens with the current row highlighted and in view.
    SyncPopupToText();
    event.Skip();
}

// Pointing at rows does not change the selected row, only ChooseItem does while the list is open.
// Closing without a choice therefore writes back the value of the row selected at opening.
void advComboTable::OnCloseUp(wxCommandEvent&)
{
    if (m_popup != nullptr)
        SetValue(m_popup->GetStringValue());
}

void advComboTable::OnKillFocus(wxFocusEvent& event)
{
    ApplyFocusLost();
    // Skipped so that the window's own handling of the lost focus still runs.
    event.Skip();
}
