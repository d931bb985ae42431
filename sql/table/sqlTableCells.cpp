// Table cells: typed getters and setters by column index and by name, on a
// row index or on a row object, and the whole-row null tests.
#include <algorithm>
#include <limits>

#include "advString.h"
#include "advTools.h"
#include "sqlAny.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace
{
// Checks the type tag before the static_cast, which is valid only when the tag names the object's
// real class. A null value and a value of another type both give nullptr, so callers cannot tell
// the two cases apart.
template <typename T>
T* Holder(sqlData* v, sqlType type)
{
    return v && v->GetType() == type ? static_cast<T*>(v) : nullptr;
}
} // namespace

// ---------------------------------------------------------------- access

sqlCell* sqlTable::CellAt(int column, int row) const
{
    // Column comes first and row second in the arguments. The range test runs before the matrix is
    // touched, so after a failed assertion the callers get nullptr and no row is looked up.
    if (!advTools::Assert(row >= 0 && row < GetNbRows() && column >= 0 && column < GetNbColumns()))
        return nullptr;
    return m_matrix->Item(row)->GetCell(column);
}

sqlData* sqlTable::GetCellData(int column, int row) const
{
    // Goes through CellAt, so the index-based getters and setters that call this method inherit
    // its range test. A null result means either bad indexes or a cell with no value object.
    const sqlCell* cell = CellAt(column, row);
    return cell ? cell->GetData() : nullptr;
}

// Row-object counterpart of GetCellData. It tests only the row pointer and leaves the column to
// the row, because the row may not sit in this table's matrix.
sqlData* sqlTable::RowData(const sqlRow* row, int column) const
{
    return row ? row->GetData(column) : nullptr;
}

// ---------------------------------------------------------------- getters

wxString sqlTable::GetCell(int column, int row, const wxString& pattern, const wxString& nullText) const
{
    const sqlData* v = GetCellData(column, row);
    if (!v)
        return nullText;
    // GetColumn cannot return null here: a non-null v proves that CellAt accepted the column
    // index. An empty pattern selects the column's own format.
    return v->Format(pattern.empty() ? GetColumn(column)->GetFormat() : pattern, nullText);
}

// The default is used twice: returned directly when there is no value object, and passed to the
// value's GetLong, which decides when to fall back on it. The short, double and date-time getters
// work the same way.
int32_t sqlTable::GetCellInt(int column, int row, int32_t def) const
{
    const sqlData* v = GetCellData(column, row);
    return v ? v->GetLong(def) : def;
}

int16_t sqlTable::GetCellShort(int column, int row, int16_t def) const
{
    const sqlData* v = GetCellData(column, row);
    return v ? v->GetShort(def) : def;
}

double sqlTable::GetCellDouble(int column, int row, double def) const
{
    const sqlData* v = GetCellData(column, row);
    return v ? v->GetDouble(def) : def;
}

wxDateTime sqlTable::GetCellDateTimeValue(int column, int row, const wxDateTime& def) const
{
    const sqlData* v = GetCellData(column, row);
    return v ? v->GetDateTime(def) : def;
}

// Returns the stored value object itself, not a copy, so changes made through the pointer change
// the cell. A column of another type gives nullptr without an assertion.
sqlDate* sqlTable::GetCellDate(int column, int row) const
{
    return Holder<sqlDate>(GetCellData(column, row), sqlTypeDate);
}

sqlSmallDatetime* sqlTable::GetCellSmallDatetime(int column, int row) const
{
    // A small date-time reports 12: its class decides.
    return dynamic_cast<sqlSmallDatetime*>(GetCellData(column, row));
}

sqlDatetime* sqlTable::GetCellDatetime(int column, int row) const
{
    return Holder<sqlDatetime>(GetCellData(column, row), sqlTypeDatetime);
}

// The address is that of the content held by the cell, so writing through it bypasses SetCellAny.
// Do not keep the pointer after the cell's value object has been replaced, as ChangeColumn does.
wxAny* sqlTable::GetCellAny(int column, int row) const
{
    sqlAny* any = Holder<sqlAny>(GetCellData(column, row), sqlTypeAny);
    return any ? &any->GetAny() : nullptr;
}

// An unknown column name fails the assertion and gives nullptr, and the cell is never looked up.
// The other look-ups by name below follow the same rule.
wxAny* sqlTable::GetCellAnyByName(const wxString& column, int row) const
{
    const int i = GetIndexColumn(column);
    return advTools::Assert(i >= 0) ? GetCellAny(i, row) : nullptr;
}

wxObject* sqlTable::GetCellObject(int column, int row) const
{
    const sqlObject* object = Holder<sqlObject>(GetCellData(column, row), sqlTypeObject);
    return object ? object->GetObject() : nullptr;
}

wxObject* sqlTable::GetCellObjectByName(const wxString& column, int row) const
{
    const int i = GetIndexColumn(column);
    return advTools::Assert(i >= 0) ? GetCellObject(i, row) : nullptr;
}

wxXmlNode* sqlTable::GetCellNode(int column, int row) const
{
    const sqlNode* node = Holder<sqlNode>(GetCellData(column, row), sqlTypeNode);
    return node ? node->GetNode() : nullptr;
}

wxXmlNode* sqlTable::GetCellNodeByName(const wxString& column, int row) const
{
    const int i = GetIndexColumn(column);
    return advTools::Assert(i >= 0) ? GetCellNode(i, row) : nullptr;
}

// Reduces a cell of any type to an int. Short and long values are read directly, dates give their
// year (15 March 2024 gives 2024), and types without a case of their own go through their
// formatted text. A missing or null cell gives 0, which looks the same as a stored zero.
int sqlTable::GetCellAsInt(int column, int row) const
{
    const sqlData* v = GetCellData(column, row);
    if (!v || v->IsNull())
        return 0;
    switch (v->GetType())
    {
    case sqlTypeShort:
    case sqlTypeLong:
        return v->GetLong(0);
    case sqlTypeDate:
    case sqlTypeSmallDatetime:
    case sqlTypeDatetime:
    {
        // The type tag alone does not give access to GetYear, so the class is checked as well; a
        // value that is not a sqlGenericDate yields 0.
        const auto* date = dynamic_cast<const sqlGenericDate*>(v);
        return date ? date->GetYear() : 0;
    }
    default:
    {
        const int64_t n = sqlLong::LeadingInteger(v->Format(wxString(), wxString()));
        // Clamping happens in 64 bits, before the cast, so large numbers stop at the limit instead
        // of wrapping: 5000000000 becomes 2147483647.
        return static_cast<int>(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    }
}

// Unlike GetCellAsInt, this leaves the whole conversion to the value's own GetInt, with 0 as the
// default.
int sqlTable::GetCellAnyInt(int column, int row) const
{
    const sqlData* v = GetCellData(column, row);
    return v ? v->GetInt(0) : 0;
}

bool sqlTable::IsCellNull(int column, int row) const
{
    const sqlData* v = GetCellData(column, row);
    // A cell that cannot be reached counts as null, so a true result does not prove that the cell
    // exists.
    return v ? v->IsNull() : true;
}

// ---------------------------------------------------------------- getters on a row object

sqlData* sqlTable::GetRowCellData(const sqlRow* row, int column) const
{
    return RowData(row, column);
}

wxString sqlTable::GetRowCell(const sqlRow* row, int column, const wxString& pattern, const wxString& nullText) const
{
    const sqlData* v = RowData(row, column);
    // A missing row or value is asserted here, whereas the numeric getters on a row object return
    // their default silently.
    if (!advTools::Assert(v != nullptr))
        return nullText;
    const sqlField* field = GetColumn(column);
    // The field needs its own null test because RowData does not compare the column with this
    // table's columns. Without a field, the empty pattern is passed on as it is.
    return v->Format(pattern.empty() && field ? field->GetFormat() : pattern, nullText);
}

int32_t sqlTable::GetRowCellInt(const sqlRow* row, int column, int32_t def) const
{
    const sqlData* v = RowData(row, column);
    return v ? v->GetLong(def) : def;
}

int16_t sqlTable::GetRowCellShort(const sqlRow* row, int column, int16_t def) const
{
    const sqlData* v = RowData(row, column);
    return v ? v->GetShort(def) : def;
}

double sqlTable::GetRowCellDouble(const sqlRow* row, int column, double def) const
{
    const sqlData* v = RowData(row, column);
    return v ? v->GetDouble(def) : def;
}

wxAny* sqlTable::GetRowCellAny(const sqlRow* row, int column) const
{
    sqlAny* any = Holder<sqlAny>(RowData(row, column), sqlTypeAny);
    return any ? &any->GetAny() : nullptr;
}

wxObject* sqlTable::GetRowCellObject(const sqlRow* row, int column) const
{
    const sqlObject* object = Holder<sqlObject>(RowData(row, column), sqlTypeObject);
    return object ? object->GetObject() : nullptr;
}

// ---------------------------------------------------------------- setters

bool sqlTable::SetCell(int column, int row, const wxString& text, const wxString& pattern)
{
    sqlData* v = GetCellData(column, row);
    // False covers both a missing cell and a text that the value refuses. As in GetCell, the
    // column is known to exist once v is not null.
    return v && v->SetString(text, pattern.empty() ? GetColumn(column)->GetFormat() : pattern);
}

bool sqlTable::SetCellInt(int column, int row, int32_t value)
{
    sqlData* v = GetCellData(column, row);
    return v && v->SetLong(value);
}

bool sqlTable::SetCellShort(int column, int row, int16_t value)
{
    sqlData* v = GetCellData(column, row);
    return v && v->SetShort(value);
}

bool sqlTable::SetCellDouble(int column, int row, double value)
{
    sqlData* v = GetCellData(column, row);
    return v && v->SetDouble(value);
}

bool sqlTable::SetCellDateTimeValue(int column, int row, const wxDateTime& value)
{
    sqlData* v = GetCellData(column, row);
    return v && v->SetDateTime(value);
}

// Passing false clears the null flag through the same call. The result only tells whether the cell
// was found, not whether its state changed.
bool sqlTable::SetCellNull(int column, int row, bool null)
{
    sqlData* v = GetCellData(column, row);
    if (!v)
        return false;
    v->SetNull(null);
    return true;
}

// Works only on a cell that already holds a sqlAny; a cell of another type is left untouched and
// the result is false.
bool sqlTable::SetCellAny(int column, int row, const wxAny& content)
{
    sqlAny* any = Holder<sqlAny>(GetCellData(column, row), sqlTypeAny);
    return any && any->SetAny(content);
}

bool sqlTable::SetCellAnyByName(const wxString& column, int row, const wxAny& content)
{
    const int i = GetIndexColumn(column);
    return advTools::Assert(i >= 0) && SetCellAny(i, row, content);
}

bool sqlTable::SetCellObject(int column, int row, wxObject* object)
{
    sqlObject* holder = Holder<sqlObject>(GetCellData(column, row), sqlTypeObject);
    return holder && holder->SetObject(object);
}

bool sqlTable::SetCellObjectByName(const wxString& column, int row, wxObject* object)
{
    const int i = GetIndexColumn(column);
    return advTools::Assert(i >= 0) && SetCellObject(i, row, object);
}

bool sqlTable::SetCellNode(int column, int row, wxXmlNode* node)
{
    sqlNode* holder = Holder<sqlNode>(GetCellData(column, row), sqlTypeNode);
    // A missing cell or one of another type trips the assertion here, while SetCellAny and
    // SetCellObject just return false.
    return advTools::Assert(holder != nullptr) && holder->SetNode(node);
}

bool sqlTable::AddToCellInt(int column, int row, int32_t delta)
{
    sqlData* v = GetCellData(column, row);
    if (!v)
        return false;
    // A null cell counts as 0, so adding 5 to it stores 5. The sum is formed in 64 bits, where two
    // 32-bit numbers cannot overflow.
    const int64_t now = v->IsNull() ? 0 : v->GetLong(0);
    // Going through unsigned types keeps the low 32 bits, so an overflow wraps around: 2147483647
    // plus 1 stores -2147483648.
    return v->SetLong(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(now + delta))));
}

bool sqlTable::AddToCellShort(int column, int row, int16_t delta)
{
    sqlData* v = GetCellData(column, row);
    if (!v)
        return false;
    const int now = v->IsNull() ? 0 : v->GetShort(0);
    // The sum is made as an int and cut to 16 bits, so 32767 plus 1 wraps to -32768.
    return v->SetShort(static_cast<int16_t>(static_cast<uint16_t>(now + delta)));
}

// Sets a block of cells to null: count columns from column, over rows rows from first. A first of
// exactly -1 means the whole table, and rows is then ignored.
void sqlTable::SetCellsNull(int column, int count, int first, int rows)
{
    int from = first, to = first + rows;
    if (first == -1)
    {
        from = 0;
        to = GetNbRows();
    }
    // The row range is cut to the table instead of being refused. With 10 rows, first 8 and rows 5
    // give rows 8 and 9; first -2 and rows 5 give rows 0 to 2.
    from = std::max(from, 0);
    to = std::min(to, GetNbRows());
    for (int r = from; r < to; ++r)
    {
        sqlRow* row = m_matrix->Item(r);
        for (int c = column; c < column + count; ++c)
            if (sqlData* v = row->GetData(c))
                v->SetNull(true);
    }
}

bool sqlTable::NumberRows(int column)
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return false;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        sqlData* v = m_matrix->Item(r)->GetData(column);
        if (!v)
            continue;
        const int n = r + 1;
        // Short and double are tested before the general number case so that each goes through its
        // own setter. Columns that are not numeric receive the number as text. Numbering starts at
        // 1 for row 0.
        if (v->GetType() == sqlTypeShort)
            v->SetShort(static_cast<int16_t>(n));
        else if (v->IsDouble())
            v->SetDouble(n);
        else if (v->IsNumber())
            v->SetLong(n);
        else
            v->SetString(advString::FromInt(n), wxString());
    }
    return true;
}

// ---------------------------------------------------------------- setters on a row object

bool sqlTable::SetRowCell(sqlRow* row, int column, const wxString& text, const wxString& pattern)
{
    sqlData* v = RowData(row, column);
    // The pattern is passed as given: an empty one is not replaced by the column's format, unlike
    // in SetCell.
    return v && v->SetString(text, pattern);
}

bool sqlTable::SetRowCellInt(sqlRow* row, int column, int32_t value)
{
    sqlData* v = RowData(row, column);
    return v && v->SetLong(value);
}

bool sqlTable::SetRowCellShort(sqlRow* row, int column, int16_t value)
{
    sqlData* v = RowData(row, column);
    return v && v->SetShort(value);
}

bool sqlTable::SetRowCellDouble(sqlRow* row, int column, double value)
{
    sqlData* v = RowData(row, column);
    return v && v->SetDouble(value);
}

bool sqlTable::SetRowCellNull(sqlRow* row, int column)
{
    sqlData* v = RowData(row, column);
    if (!v)
        return false;
    v->SetNull(true);
    return true;
}

bool sqlTable::SetRowCellObject(sqlRow* row, int column, wxObject* object)
{
    sqlObject* holder = Holder<sqlObject>(RowData(row, column), sqlTypeObject);
    return holder && holder->SetObject(object);
}

// ---------------------------------------------------------------- whole rows

bool sqlTable::IsRowNull(int row) const
{
    // An invalid row is reported as null, so callers that act on empty rows should check the index
    // first.
    if (!advTools::Assert(row >= 0 && row < GetNbRows()))
        return true;
    const sqlRow* r = m_matrix->Item(row);
    for (int c = 0; c < r->GetCount(); ++c)
    {
        const sqlData* v = r->GetData(c);
        // One non-null value settles the answer. Cells without a value object count as null, and
        // so does a row with no cells at all.
        if (v && !v->IsNull())
            return false;
    }
    return true;
}

bool sqlTable::IsPrimaryNull(int row) const
{
    // A negative row selects the values held by the column record instead of a row of the matrix.
    // There, a key index outside the columns counts as null.
    if (row < 0)
    {
        for (int k : m_primary)
            if (k < 0 || k >= GetNbColumns() || m_columns->IsNull(k))
                return true;
        return false;
    }
    if (!advTools::Assert(row < GetNbRows()))
        return true;
    const sqlRow* r = m_matrix->Item(row);
    // One null part makes the whole key null. A table with no primary columns has nothing to test
    // and gives false.
    for (int k : m_primary)
    {
        const sqlData* v = r->GetData(k);
        if (!v || v->IsNull())
            return true;
    }
    return false;
}
