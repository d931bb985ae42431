/*
 * Serves a wxGrid from two table pointers: a source that is only borrowed, and a view that is
 * either that same table or a separate one owned here. Reads and edits of cells go through the
 * view, with FieldAt and CellAt turning grid positions into fields and values. Operations that
 * change the set or order of source rows translate view rows into source rows by row pointer, so
 * both tables stay in step. Column lists and active widths are pushed to both tables for the same
 * reason. Attaching a grid through SetView applies the font first, then widths and attributes.
 */
#include "advGridTableBase.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "advContext.h"
#include "advGrid.h"
#include "advString.h"
#include "advTools.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlRow.h"
#include "sqlTable.h"

namespace
{
// Row states the grid uses as edit markers.
constexpr int kStateInserted = 2;
constexpr int kStateUpdated = 3;
} // namespace

// The context's table starts as both source and view, so nothing is owned yet. The key and the
// column text are set before the body runs because SetVisibleColumns needs both: it first tries
// the layout saved under the key, and the empty list makes it fall back on the stored text.
advGridTableBase::advGridTableBase(const advContext& context)
    : m_source(context.GetSqlTable()), m_view(context.GetSqlTable()), m_visibleColumns(context.GetVisibleColumns()),
      m_key(context.GetKey())
{
    SetVisibleColumns(wxString());
}

// Only a separate view is freed here. The source is left to whoever supplied it.
advGridTableBase::~advGridTableBase() { DropView(); }

// Keeps the ownership rule the class rests on: m_view is owned exactly when it differs from
// m_source. Afterwards the two are equal, so a second call deletes nothing.
void advGridTableBase::DropView()
{
    if (m_view != m_source)
        delete m_view;
    m_view = m_source;
}

advGrid* advGridTableBase::GetGrid() const { return wxDynamicCast(GetView(), advGrid); }

void advGridTableBase::SetTable(sqlTable* table, const wxString& visibleColumns)
{
    // The old view must go while m_source still holds the old table. Once m_source changes, an old
    // source that was also the view would look like a separate view and be deleted.
    DropView();
    m_source = m_view = table;
    SetVisibleColumns(visibleColumns);
}

void advGridTableBase::SetViewTable(sqlTable* view)
{
    // Installing the current view again must stop here, or the delete below would free the table
    // about to be stored. Passing the source itself is allowed and leaves no owned view.
    if (view == m_view)
        return;
    if (m_view != m_source)
        delete m_view;
    m_view = view;
}

// A pointer obtained earlier from GetViewTable is dead once a separate view has been dropped, so
// callers must finish with it first.
sqlTable* advGridTableBase::ClearView()
{
    if (m_view == m_source)
        return nullptr;
    DropView();
    return m_source;
}

// Unlike SetVisibleColumns, this neither looks for a saved layout nor changes the stored column
// text, so GetVisibleColumnsText still returns the earlier list.
void advGridTableBase::ArrangeVisibleColumns(const wxString& list)
{
    ForBothTables([](sqlTable& t, const wxString& text) { t.SetVisibleColumns(text); }, list);
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and whatever they need
// travels in the text argument. A table that is both source and view is handled once, and a null
// table is skipped.
void advGridTableBase::ForBothTables(void (*apply)(sqlTable&, const wxString&), const wxString& text)
{
    if (m_source)
        apply(*m_source, text);
    if (m_view && m_view != m_source)
        apply(*m_view, text);
}

bool advGridTableBase::SetVisibleColumns(const wxString& list)
{
    if (!m_source)
        return false;
    // A saved layout takes precedence over the list passed in, which is then not stored either.
    // Without one, a non-empty list replaces the stored text: with "A,B" stored, an empty list
    // applies "A,B", while "C" applies "C" and keeps it for later calls.
    if (LoadColumnsLayout())
        return true;
    if (!list.empty())
        m_visibleColumns = list;
    ForBothTables([](sqlTable& t, const wxString& text) { t.SetVisibleColumns(text); }, m_visibleColumns);
    ForBothTables([](sqlTable& t, const wxString&) { t.ResetColumnWidthsActive(); }, wxString());
    return true;
}

// ---------------------------------------------------------------- lookups

sqlField* advGridTableBase::FieldAt(int col, bool report) const
{
    // The range is checked before the table is asked, so a bad position or a missing view gives
    // null. Callers pass report as false where a miss is an ordinary answer, and true where it
    // means a mistake by the caller.
    sqlField* field = m_view && col >= 0 && col < m_view->GetVisibleColumnsCount() ? m_view->GetVisibleColumn(col) : nullptr;
    if (report)
        advTools::Assert(field != nullptr);
    return field;
}

// Row and column are both checked against the view, so a filtered-out row cannot be reached. Note
// the order of arguments: the table takes the column before the row, the reverse of the grid's
// order.
sqlData* advGridTableBase::CellAt(int row, int col, bool report)
{
    sqlData* data = nullptr;
    if (m_view && row >= 0 && row < m_view->GetNbRows() && col >= 0 && col < m_view->GetVisibleColumnsCount())
        data = m_view->GetVisibleCellData(col, row);
    if (report)
        advTools::Assert(data != nullptr);
    return data;
}

// ---------------------------------------------------------------- wxGridTableBase

int advGridTableBase::GetNumberRows() { return m_view ? m_view->GetNbRows() : 0; }

// Asking for the count can change the tables: when no column is visible, an empty list is applied
// to both and the count is read again. The call goes straight to the tables, so the stored text
// and the active widths are not touched by this class.
int advGridTableBase::GetNumberCols()
{
    if (!m_view)
        return 0;
    if (m_view->GetVisibleColumnsCount() == 0)
        ForBothTables([](sqlTable& t, const wxString&) { t.SetVisibleColumns(wxString()); }, wxString());
    return m_view->GetVisibleColumnsCount();
}

bool advGridTableBase::IsEmptyCell(int row, int col)
{
    if (!m_view || row < 0 || row >= m_view->GetNbRows())
        return true;
    // Asked for every painted cell and for the cells left of an empty one:
    // a null value of any type shows as no text, without being formatted.
    const sqlData* data = CellAt(row, col, false);
    if (!data || data->IsNull())
        return true;
#ifdef __WXGTK3__
    // While the grid window paints, the toolkit asks only to find the texts
    // that run on into an empty neighbour, and this grid's renderers keep
    // each text within its cell: a value is not formatted for that.
    if (const wxGrid* view = GetView(); view && view->GetGridWindow()->GTKPaintContext())
        return false;
#endif
    // The dearest test comes last: bounds and null are settled without building a string. A value
    // that is not null but formats to no text also counts as empty here.
    return TextOf(data, col).empty();
}

wxString advGridTableBase::GetValue(int row, int col)
{
    return TextOf(CellAt(row, col, false), col);
}

// GetValue and IsEmptyCell both get their text here, so outside painting a cell is reported empty
// just when its shown text is empty. A missing value or field gives an empty text.
wxString advGridTableBase::TextOf(const sqlData* data, int col) const
{
    const sqlField* field = FieldAt(col, false);
    if (!data || !field)
        return wxString();
    return data->Format(field->GetFormat());
}

// The text is handed over with the same field format TextOf uses for display, so what the user
// sees is also the form expected back. The row state is not set here; OnCellChanged does that from
// the grid's event.
void advGridTableBase::SetValue(int row, int col, const wxString& value)
{
    sqlData* data = CellAt(row, col, false);
    const sqlField* field = FieldAt(col, false);
    if (data && field)
        data->SetString(value, field->GetFormat());
}

// wxGrid picks a cell's renderer and editor by this name, so the names must match those registered
// with the grid. A name set on the field wins over its type. Among numbers, doubles are tested
// first, then chronos, and the rest are plain numbers; a field that is neither number nor date is
// a string.
wxString advGridTableBase::GetTypeName(int /*row*/, int col)
{
    // Asked for every cell painted: the names are made once.
    static const wxString kString("advString"), kFloat("advFloat"), kChrono("advChrono"), kNumber("advNumber"),
        kDate("advDate");
    const sqlField* field = FieldAt(col, true);
    if (!field)
        return kString;
    if (!field->GetTypeName().empty())
        return field->GetTypeName();
    if (field->IsNumber())
    {
        if (field->IsDouble())
            return kFloat;
        return field->GetType() == sqlTypeChrono ? kChrono : kNumber;
    }
    if (field->IsDate())
        return kDate;
    return kString;
}

// Any numeric field can be read as a whole number, a double included, since GetValueAsLong cuts
// its text at the first character that is no digit. Only a double can be read as a float. Other
// names go to the toolkit's base class, which accepts the string type.
bool advGridTableBase::CanGetValueAs(int row, int col, const wxString& typeName)
{
    const sqlField* field = FieldAt(col, false);
    if (field && typeName == wxGRID_VALUE_NUMBER)
        return field->IsNumber();
    if (field && typeName == wxGRID_VALUE_FLOAT)
        return field->IsDouble();
    return wxGridTableBase::CanGetValueAs(row, col, typeName);
}

bool advGridTableBase::CanSetValueAs(int row, int col, const wxString& typeName)
{
    return CanGetValueAs(row, col, typeName);
}

long advGridTableBase::GetValueAsLong(int row, int col)
{
    const sqlData* data = CellAt(row, col, false);
    if (!data)
        return 0;
    if (data->GetType() == sqlTypeLong)
        return data->GetLong(0);
    long value = 0;
    const wxString text = data->Format(wxString(), wxString());
    size_t end = 0;
    // Keeps the leading whole number of the text, with a sign allowed only in first place. "-12.5"
    // stops at the point with end = 3 and gives -12, while "abc" stops at 0 and leaves the result
    // at 0.
    while (end < text.length() && (wxIsdigit(text[end]) || (end == 0 && (text[0] == '-' || text[0] == '+'))))
        ++end;
    text.Left(end).ToLong(&value);
    return value;
}

double advGridTableBase::GetValueAsDouble(int row, int col)
{
    const sqlData* data = CellAt(row, col, false);
    if (!data)
        return 0;
    // A stored double is returned directly, so no digits are lost through text. Other types are
    // formatted and parsed, with 0 as the fallback.
    if (data->GetType() == sqlTypeDouble)
        return data->GetDouble(0);
    return advTools::ToDouble(data->Format(wxString(), wxString()), 0);
}

void advGridTableBase::SetValueAsLong(int row, int col, long value)
{
    sqlData* data = CellAt(row, col, false);
    const sqlField* field = FieldAt(col, false);
    if (!data || !field)
        return;
    // A long cell holds 32 bits, so the value must fit that range. Other types take the number as
    // text in the column's format.
    if (data->GetType() == sqlTypeLong)
        data->SetLong(static_cast<int32_t>(value));
    else
        data->SetString(advString::FromLong(value), field->GetFormat());
}

void advGridTableBase::SetValueAsDouble(int row, int col, double value)
{
    sqlData* data = CellAt(row, col, false);
    if (!data)
        return;
    if (data->GetType() == sqlTypeDouble)
        data->SetDouble(value);
    else
        data->SetString(advString::FromDouble(value));
}

void advGridTableBase::SetView(wxGrid* grid)
{
    // The base class stores the grid first because GetGrid reads it back. When there is no grid,
    // or one that is not an advGrid, the setup below is skipped.
    wxGridTableBase::SetView(grid);
    advGrid* view = GetGrid();
    if (!view || !m_source || !m_view)
        return;
    // The font comes before the widths, since ApplyColumnWidths measures characters in the grid's
    // default cell font.
    LoadFont();
    ApplyColumnWidths();
    ApplyColumnAttributes();
    // The grid-wide floor is lowered first, because wxGrid does not accept a column minimum below
    // it.
    view->SetColMinimalAcceptableWidth(5);
    for (int c = 0; c < view->GetNumberCols(); ++c)
        view->SetColMinimalWidth(c, 5);
}

// The view is emptied before the source because it shares the source's rows and should not be left
// pointing at removed ones.
void advGridTableBase::Clear()
{
    if (m_view && m_view != m_source)
        m_view->RemoveAllRows();
    if (m_source)
        m_source->RemoveAllRows();
}

bool advGridTableBase::InsertRows(size_t pos, size_t numRows)
{
    if (!advTools::Assert(m_source && m_view))
        return false;
    // New rows are built from the source's own record, so it is set to null first; otherwise they
    // would start with the values it last held. Whatever a caller had put in that record is lost.
    m_source->GetRecord()->SetNull(-1, true);
    const int at = static_cast<int>(pos);
    for (size_t i = 0; i < numRows; ++i)
    {
        sqlRow* row = m_source->InsertRow(at, m_source->GetRecord());
        row->SetState(kStateInserted);
        // The view receives the same row object, not a copy, so edits through either table meet in
        // one row. The position is clamped because a filtered view may be shorter: with 3 rows in
        // the view, position 10 becomes 3, the end.
        if (m_view != m_source)
            m_view->GetMatrix()->Insert(row, std::clamp(at, 0, m_view->GetNbRows()));
    }
    // wxGrid keeps its own row count and learns of the change only through this message. It goes
    // out after both tables are complete, as the grid may read cells again while handling it.
    if (GetView())
    {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_INSERTED, at, static_cast<int>(numRows));
        GetView()->ProcessTableMessage(message);
    }
    return true;
}

bool advGridTableBase::AppendRows(size_t numRows)
{
    if (!advTools::Assert(m_source && m_view))
        return false;
    m_source->GetRecord()->SetNull(-1, true);
    for (size_t i = 0; i < numRows; ++i)
    {
        // The count is read afresh on each pass, so every new row lands behind the previous one
        // and the order matches the view's.
        sqlRow* row = m_source->InsertRow(m_source->GetNbRows(), m_source->GetRecord());
        row->SetState(kStateInserted);
        if (m_view != m_source)
            m_view->GetMatrix()->Add(row);
    }
    if (GetView())
    {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(numRows));
        GetView()->ProcessTableMessage(message);
    }
    return true;
}

bool advGridTableBase::DeleteRows(size_t pos, size_t numRows)
{
    if (!advTools::Assert(m_source && m_view))
        return false;
    const int at = static_cast<int>(pos);
    int removed = 0;
    if (at >= 0 && at < m_view->GetNbRows())
    {
        if (m_view == m_source)
        {
            // Cuts the request at the end of the table: with 10 rows, deleting 5 from position 8
            // removes 2.
            removed = std::min(static_cast<int>(numRows), m_source->GetNbRows() - at);
            m_source->RemoveRowAt(at, removed);
        }
        else
        {
            // A view row the source does not hold stays, and the next one is
            // looked at: the grid is told only of the rows really removed.
            int cursor = at;
            // The counter i limits how many view rows are examined, skipped ones included. After a
            // removal the cursor stays put, since the next row has moved into its place.
            for (size_t i = 0; i < numRows && cursor < m_view->GetNbRows(); ++i)
            {
                const int index = m_source->GetRowIndex(m_view->GetRow(cursor));
                if (index < 0)
                {
                    ++cursor;
                    continue;
                }
                // The view lets go of the row before the source removes it, so the view does not
                // hold a pointer to a row that is gone. The source index was looked up beforehand,
                // while the view still had the row.
                m_view->GetMatrix()->RemoveAt(cursor);
                m_source->RemoveRowAt(index);
                ++removed;
            }
        }
    }
    if (GetView() && removed > 0)
    {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, at, removed);
        GetView()->ProcessTableMessage(message);
    }
    // A request for zero rows succeeds, while a request that removed nothing fails.
    return removed > 0 || numRows == 0;
}

wxString advGridTableBase::GetRowLabelValue(int row)
{
    return advString::FromInt(row + 1);
}

wxString advGridTableBase::GetColLabelValue(int col)
{
    if (!m_view || col < 0 || col >= m_view->GetVisibleColumnsCount())
        return wxString();
    return m_view->GetVisibleColumnLabel(col);
}

wxGridCellAttr* advGridTableBase::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind)
{
    return wxGridTableBase::GetAttr(row, col, kind);
}

// ---------------------------------------------------------------- own

int advGridTableBase::GetRowId(int row)
{
    if (!m_view)
        return -1;
    if (!advTools::Assert(row >= 0 && row < m_view->GetNbRows()))
        return -1;
    return m_view->GetRowId(row);
}

sqlData* advGridTableBase::GetCellData(int row, int col) { return CellAt(row, col, true); }

// The row has no part in the lookup but must still exist, so an empty table yields null even for a
// valid column.
sqlField* advGridTableBase::GetField(int row, int col)
{
    if (!advTools::Assert(m_view && row >= 0 && row < m_view->GetNbRows()))
        return nullptr;
    return FieldAt(col, true);
}

// Takes view positions and swaps in both tables, so the new order survives when the view is
// dropped. If view rows 0 and 1 are source rows 2 and 5, the source swaps 2 with 5. Both source
// indexes are checked before the first swap, so a refusal leaves both tables as they were.
bool advGridTableBase::SwapRows(int a, int b)
{
    if (!m_source || !m_view)
        return false;
    const int count = m_view->GetNbRows();
    if (!advTools::Assert(a >= 0 && a < count && b >= 0 && b < count))
        return false;
    if (m_view != m_source)
    {
        const int sa = m_source->GetRowIndex(m_view->GetRow(a));
        const int sb = m_source->GetRowIndex(m_view->GetRow(b));
        // Nothing swapped: say so.
        if (sa < 0 || sb < 0)
            return false;
        m_source->SwapRows(sa, sb);
    }
    m_view->SwapRows(a, b);
    return true;
}

// Orders the view only, so a separate view leaves the source order alone; without one, the source
// itself is reordered. The table expects its own column index, hence the conversion from the
// visible position.
void advGridTableBase::SortByColumn(int col, bool ascending)
{
    if (!m_view || col < 0 || col >= m_view->GetVisibleColumnsCount())
        return;
    m_view->OrderByColumn(m_view->GetVisibleColumnsIndex(col), ascending);
}

// Returns a position in the visible list, not a table column index. The comparison is
// case-sensitive and the first match wins.
int advGridTableBase::GetColIndex(const wxString& name)
{
    if (!m_view)
        return -1;
    for (int c = 0; c < m_view->GetVisibleColumnsCount(); ++c)
        if (m_view->GetVisibleColumnName(c) == name)
            return c;
    return -1;
}

wxString advGridTableBase::GetColName(int col)
{
    const sqlField* field = FieldAt(col, true);
    return field ? field->GetName() : wxString();
}

wxString advGridTableBase::GetColLabel(int col)
{
    const sqlField* field = FieldAt(col, true);
    return field ? field->GetLabel() : wxString();
}

// The sign tells the unit. With characters 7 pixels wide, a width of 10 gives 70 + 14 = 84, while
// -120 gives 120 whatever the font.
int advGridTableBase::GridWidthOf(int displayWidth, int charWidth)
{
    return displayWidth < 1 ? -displayWidth : displayWidth * charWidth + 2 * charWidth;
}

void advGridTableBase::ApplyColumnWidths()
{
    advGrid* grid = GetGrid();
    if (!grid || !m_source || !m_view)
        return;
    const wxFont font = grid->GetDefaultCellFont();
    const double scale = grid->GetContentScaleFactor();
    // The initial width of 0 forces the first measurement. After that, only a new font or scale
    // needs a drawing context.
    if (m_charWidth <= 0 || scale != m_measuredScale || !(font == m_measuredFont))
    {
        wxClientDC dc(grid);
        dc.SetFont(font);
        m_charWidth = dc.GetCharWidth();
        m_measuredFont = font;
        m_measuredScale = scale;
    }
    const int charWidth = m_charWidth;
    // The grid's count and the view's can differ for a while, so only columns known to both are
    // touched.
    const int count = std::min(grid->GetNumberCols(), m_view->GetVisibleColumnsCount());
    for (int c = 0; c < count; ++c)
    {
        const sqlField* field = m_view->GetVisibleColumn(c);
        int display = field ? field->GetWidthActive() : 0;
        // sqlNoValue marks an unset width and must not reach GridWidthOf, which would take it for
        // a size.
        if (display == sqlNoValue)
            display = 0;
        const int width = GridWidthOf(display, charWidth);
        // Setting an unchanged size would only cost the grid another layout.
        if (grid->GetColSize(c) != width)
            grid->SetColSize(c, width);
    }
}

void advGridTableBase::ApplyColumnAttributes()
{
    advGrid* grid = GetGrid();
    if (!grid || !m_source || !m_view)
        return;
    const int count = std::min(grid->GetNumberCols(), m_view->GetVisibleColumnsCount());
    for (int c = 0; c < count; ++c)
    {
        // The field comes from the source, found by name because positions belong to the view's
        // visible list. A name the source lacks is reported and its column keeps its attributes.
        const sqlField* field = m_source->GetColumnByName(m_view->GetVisibleColumnName(c));
        if (!advTools::Assert(field != nullptr))
            continue;
        auto* attr = new wxGridCellAttr;
        // Keeps text inside its own cell, which the GTK shortcut in IsEmptyCell relies on.
        attr->SetOverflow(false);
        const int flags = field->GetAlignment();
        int horizontal = wxALIGN_LEFT;
        int vertical = wxALIGN_CENTRE_VERTICAL;
        // Zero means no alignment was chosen, and the type decides: numbers right, dates centred,
        // others left. In wxWidgets left and top are themselves 0 and cannot be tested as bits, so
        // they are the last choice on each axis: wxALIGN_RIGHT alone gives right and top.
        if (flags != 0)
        {
            horizontal = (flags & wxALIGN_RIGHT) ? wxALIGN_RIGHT
                         : (flags & wxALIGN_CENTRE_HORIZONTAL) ? wxALIGN_CENTRE
                                                               : wxALIGN_LEFT;
            vertical = (flags & wxALIGN_BOTTOM) ? wxALIGN_BOTTOM
                       : (flags & wxALIGN_CENTRE_VERTICAL) ? wxALIGN_CENTRE
                                                           : wxALIGN_TOP;
        }
        else if (field->IsNumber())
            horizontal = wxALIGN_RIGHT;
        else if (field->IsDate())
            horizontal = wxALIGN_CENTRE;
        attr->SetAlignment(horizontal, vertical);
        if (field->IsReadOnly())
            attr->SetReadOnly(true);
        // The grid takes over the reference to the attribute, so it is not released here.
        grid->SetColAttr(c, attr);
    }
}

// ---------------------------------------------------------------- typed accessors

bool advGridTableBase::SetCellDateTimeByName(const wxString& column, int row, const wxDateTime& value)
{
    // In this group of setters the row is a view row, so under a filter row 0 is the first row
    // shown. Without a view they return false, and they send the grid no message themselves.
    return m_view && m_view->SetCellDateTimeValueByName(column, row, value);
}
bool advGridTableBase::SetCellDateTime(int column, int row, const wxDateTime& value)
{
    return m_view && m_view->SetCellDateTimeValue(column, row, value);
}
bool advGridTableBase::SetCellDoubleByName(const wxString& column, int row, double value)
{
    return m_view && m_view->SetCellDoubleByName(column, row, value);
}
bool advGridTableBase::SetCellDouble(int column, int row, double value)
{
    return m_view && m_view->SetCellDouble(column, row, value);
}
bool advGridTableBase::SetCellIntByName(const wxString& column, int row, int32_t value)
{
    return m_view && m_view->SetCellIntByName(column, row, value);
}
bool advGridTableBase::SetCellInt(int column, int row, int32_t value)
{
    return m_view && m_view->SetCellInt(column, row, value);
}
bool advGridTableBase::SetCellShortByName(const wxString& column, int row, int16_t value)
{
    return m_view && m_view->SetCellShortByName(column, row, value);
}
bool advGridTableBase::SetCellShort(int column, int row, int16_t value)
{
    return m_view && m_view->SetCellShort(column, row, value);
}
bool advGridTableBase::SetCellByName(const wxString& column, int row, const wxString& text, const wxString& pattern)
{
    return m_view && m_view->SetCellByName(column, row, text, pattern);
}
bool advGridTableBase::SetCell(int column, int row, const wxString& text, const wxString& pattern)
{
    return m_view && m_view->SetCell(column, row, text, pattern);
}
bool advGridTableBase::SetCellNullByName(const wxString& column, int row)
{
    return m_view && m_view->SetCellNullByName(column, row);
}
bool advGridTableBase::SetCellNull(int column, int row) { return m_view && m_view->SetCellNull(column, row); }
wxString advGridTableBase::GetCellByName(const wxString& column, int row, const wxString& pattern,
                                         const wxString& nullText)
{
    // Without a view, the getters from here on return the caller's own default.
    return m_view ? m_view->GetCellByName(column, row, pattern, nullText) : nullText;
}
wxString advGridTableBase::GetCell(int column, int row, const wxString& pattern, const wxString& nullText)
{
    return m_view ? m_view->GetCell(column, row, pattern, nullText) : nullText;
}
int16_t advGridTableBase::GetCellShortByName(const wxString& column, int row, int16_t def)
{
    return m_view ? m_view->GetCellShortByName(column, row, def) : def;
}
int16_t advGridTableBase::GetCellShort(int column, int row, int16_t def)
{
    return m_view ? m_view->GetCellShort(column, row, def) : def;
}
int32_t advGridTableBase::GetCellIntByName(const wxString& column, int row, int32_t def)
{
    return m_view ? m_view->GetCellIntByName(column, row, def) : def;
}
int32_t advGridTableBase::GetCellInt(int column, int row, int32_t def)
{
    return m_view ? m_view->GetCellInt(column, row, def) : def;
}
double advGridTableBase::GetCellDoubleByName(const wxString& column, int row, double def)
{
    return m_view ? m_view->GetCellDoubleByName(column, row, def) : def;
}
double advGridTableBase::GetCellDouble(int column, int row, double def)
{
    return m_view ? m_view->GetCellDouble(column, row, def) : def;
}
wxDateTime advGridTableBase::GetCellDateTimeByName(const wxString& column, int row, const wxDateTime& def)
{
    return m_view ? m_view->GetCellDateTimeValueByName(column, row, def) : def;
}
wxDateTime advGridTableBase::GetCellDateTime(int column, int row, const wxDateTime& def)
{
    return m_view ? m_view->GetCellDateTimeValue(column, row, def) : def;
}

int advGridTableBase::GetTableRowsCount() { return m_view ? m_view->GetNbRows() : 0; }

// Counts the table's columns, hidden ones included, unlike GetNumberCols.
int advGridTableBase::GetTableColumnsCount() { return m_view ? m_view->GetNbColumns() : 0; }

void advGridTableBase::OnCellChanged(wxGridEvent& event)
{
    const int row = event.GetRow();
    if (!m_view || row < 0 || row >= m_view->GetNbRows())
        return;
    // A new row keeps its state after an edit; replacing it with the updated state would lose the
    // fact that it was inserted.
    if (m_view->GetRowState(row) != kStateInserted)
        m_view->SetRowState(row, kStateUpdated);
}

// ---------------------------------------------------------------- widths

void advGridTableBase::ResetColumnWidths()
{
    if (!m_view)
        return;
    for (int c = 0; c < m_view->GetVisibleColumnsCount(); ++c)
    {
        const wxString name = m_view->GetVisibleColumnName(c);
        // Each column is addressed by name because ForBothTables can pass on only a text.
        ForBothTables([](sqlTable& t, const wxString& n) { t.SetColumnWidthActiveByName(n, sqlNoValue); }, name);
    }
}

bool advGridTableBase::StoreColumnWidths()
{
    advGrid* grid = GetGrid();
    if (!grid || !m_source || !m_view)
        return false;
    const int count = std::min(grid->GetNumberCols(), m_view->GetVisibleColumnsCount());
    for (int c = 0; c < count; ++c)
    {
        const wxString name = m_view->GetVisibleColumnName(c);
        // Stored negative so that GridWidthOf reads it back as pixels: a column 120 pixels wide is
        // kept as -120 and restored to 120 even if the font changes.
        const int width = -grid->GetColSize(c);
        m_source->SetColumnWidthActiveByName(name, width);
        if (m_view != m_source)
            m_view->SetColumnWidthActiveByName(name, width);
    }
    return true;
}
