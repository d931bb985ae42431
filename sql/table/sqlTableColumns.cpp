// Table columns: look-ups, adding, inserting, retyping, moving, copying and
// removing columns with the cells of every row, column properties, the
// visible-column list and the keys.
#include <algorithm>
#include <memory>

#include "advTools.h"
#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"

// ---------------------------------------------------------------- look-ups

sqlField* sqlTable::GetColumn(int i) const
{
    // An index out of range gives nullptr without an assertion, so callers may use this as a test,
    // as SetColumnReadOnly does.
    if (i < 0 || i >= GetNbColumns())
        return nullptr;
    return m_columns->GetFields()[static_cast<size_t>(i)];
}

// Appends to indexes without clearing it, so callers wanting a fresh list must empty it first.
// Unknown names are asserted and skipped, which means the result can be shorter than the list:
// with X unknown, "A,X,B" adds two indexes, and positions no longer match the names.
void sqlTable::GetColumnsIndex(const wxString& list, sqlIndexArray& indexes) const
{
    const wxArrayString names = sqlField::SplitList(list, ',');
    for (const wxString& name : names)
    {
        const int index = GetIndexColumn(name);
        if (advTools::Assert(index >= 0))
            indexes.push_back(index);
    }
}

// ---------------------------------------------------------------- adding and inserting

int sqlTable::AddColumn(sqlField* field)
{
    // The count is read before the insertion because it is the index the new column will get. The
    // typed AddColumn methods below all end here, handing over a freshly allocated field.
    const int index = GetNbColumns();
    return InsertColumn(index, field) ? index : -1;
}

int sqlTable::AddColumnAny(const wxString& name)
{
    return AddColumn(new sqlField(new sqlAny(), name));
}

int sqlTable::AddColumnChar(const wxString& name, int width)
{
    auto* field = new sqlField(new sqlChar(), name);
    // A width of zero or less leaves the width that the field was constructed with.
    if (width > 0)
        field->SetWidth(width);
    return AddColumn(field);
}

int sqlTable::AddColumnCharNumber(const wxString& name)
{
    return AddColumn(new sqlField(new sqlCharNumber(), name));
}

int sqlTable::AddColumnShort(const wxString& name)
{
    return AddColumn(new sqlField(new sqlShort(), name));
}

int sqlTable::AddColumnLong(const wxString& name)
{
    return AddColumn(new sqlField(new sqlLong(), name));
}

int sqlTable::AddColumnDouble(const wxString& name)
{
    return AddColumn(new sqlField(new sqlDouble(), name));
}

int sqlTable::AddColumnChrono(const wxString& name)
{
    return AddColumn(new sqlField(new sqlChrono(), name));
}

int sqlTable::AddColumnRanking(const wxString& name)
{
    return AddColumn(new sqlField(new sqlRanking(), name));
}

int sqlTable::AddColumnDate(const wxString& name)
{
    return AddColumn(new sqlField(new sqlDate(), name));
}

int sqlTable::AddColumnDatetime(const wxString& name)
{
    return AddColumn(new sqlField(new sqlDatetime(), name));
}

int sqlTable::AddColumnNode(const wxString& name)
{
    return AddColumn(new sqlField(new sqlNode(), name));
}

int sqlTable::AddColumnObject(const wxString& name)
{
    return AddColumn(new sqlField(new sqlObject(), name));
}

// Copies only the column definitions of the other table, through its column record; its rows are
// not read. The result is that of AddColumnsFromRecord.
int sqlTable::AddColumns(const sqlTable& table, const wxString& prefix, const wxString& suffix)
{
    return AddColumnsFromRecord(*table.m_columns, prefix, suffix);
}

int sqlTable::AddColumnsFromRecord(const sqlRecord& record, const wxString& prefix, const wxString& suffix)
{
    InsertColumnsFromRecord(GetNbColumns(), record, prefix, suffix);
    // Returns the new total of columns, not the index of the first one added as AddColumn does. A
    // table of 3 columns given 2 more returns 5.
    return GetNbColumns();
}

// All column insertions come through here, so that the record, the cells of every row and the
// column indexes change together. On success the field belongs to the column record; on false it
// has not been taken and remains the caller's. A position equal to the column count appends.
bool sqlTable::InsertColumn(int position, sqlField* field)
{
    if (!advTools::Assert(field != nullptr) || position < 0 || position > GetNbColumns())
        return false;
    const int before = GetNbColumns();
    m_columns->InsertField(position, field);
    const sqlData* value = field->GetDataPtr();
    // Each row gets its own clone of the field's value, so rows never share a value object. A
    // field without a value produces cells without one, which is why cell data is tested for null
    // throughout.
    for (sqlRow* row : m_matrix->GetRows())
        row->InsertCell(position, value ? value->Clone() : nullptr);
    // Maps each old index to its new one and is therefore sized by the count before insertion.
    // Inserting at 1 in a table of 3 columns gives 0, 2, 3.
    std::vector<int> newIndex(static_cast<size_t>(before));
    for (int i = 0; i < before; ++i)
        newIndex[static_cast<size_t>(i)] = i < position ? i : i + 1;
    RemapColumns(newIndex);
    return true;
}

bool sqlTable::InsertColumns(int position, const sqlTable* table, const wxString& prefix, const wxString& suffix)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    return InsertColumnsFromRecord(position, *table->m_columns, prefix, suffix);
}

bool sqlTable::InsertColumnsFromRecord(int position, const sqlRecord& record, const wxString& prefix,
                                       const wxString& suffix)
{
    if (position < 0 || position > GetNbColumns())
        return false;
    // The record may be this table's own column record, which grows.
    std::unique_ptr<sqlRecord> own;
    const sqlRecord* source = &record;
    if (source == m_columns)
    {
        // Reading from a separate record keeps the loop's source fixed while m_columns gains a
        // field on each pass.
        own = std::make_unique<sqlRecord>(record, true);
        source = own.get();
    }
    const sqlFieldArray& fields = source->GetFields();
    for (size_t i = 0; i < fields.size(); ++i)
    {
        auto* copy = new sqlField(*fields[i]);
        copy->SetName(prefix + fields[i]->GetName() + suffix);
        // The i-th field goes to position + i, which keeps the source order: three fields inserted
        // at 2 land at 2, 3 and 4.
        if (!InsertColumn(position + static_cast<int>(i), copy))
        {
            // InsertColumn takes the field only when it succeeds, so the copy must be freed here.
            // Columns inserted by earlier passes stay in the table.
            delete copy;
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- changing, copying, moving, removing

bool sqlTable::ChangeColumn(int i, sqlData* value)
{
    if (!advTools::Assert(i >= 0 && i < GetNbColumns() && value != nullptr))
        return false;
    sqlField* field = GetColumn(i);
    const sqlData* old = field->GetDataPtr();
    // The old text must be read before SetData replaces the field's value.
    value->Load(old ? old->UnLoad() : wxString());
    field->SetData(value);
    // The cells get new values: the rank index keeps the old ones.
    DropRankIndex();
    for (sqlRow* row : m_matrix->GetRows())
    {
        sqlCell* cell = row->GetCell(i);
        if (!cell)
            continue;
        sqlData* now = value->Clone();
        // The clone brings the type, then Load overwrites its content with that of the cell. The
        // old data is read before SetData puts the new object in its place.
        now->Load(cell->GetData() ? cell->GetData()->UnLoad() : wxString());
        cell->SetData(now);
    }
    // Must follow the loop, once the cells hold their converted values.
    RebuildMapsOver(i);
    return true;
}

bool sqlTable::CopyColumn(int destination, int source)
{
    const int n = GetNbColumns();
    if (!advTools::Assert(destination >= 0 && destination < n && source >= 0 && source < n))
        return false;
    if (destination == source)
        return true;
    // Only the contents are copied, through CopyTo on the existing value objects. The destination
    // keeps its own field, name and type, and a pair with a missing value is skipped.
    for (sqlRow* row : m_matrix->GetRows())
    {
        const sqlData* from = row->GetData(source);
        sqlData* to = row->GetData(destination);
        if (from && to)
            from->CopyTo(to);
    }
    return true;
}

// Moves a column so that it stands in front of the one now at destination. With columns A B C D E,
// destination 4 and source 1 give target 3 and the order A C D B E. When destination is source + 1
// the column is already in place, and nothing changes.
bool sqlTable::MoveColumn(int destination, int source)
{
    const int n = GetNbColumns();
    if (!advTools::Assert(destination >= 0 && destination < n && source >= 0 && source < n))
        return false;
    if (destination == source)
        return true;
    // In front of the column at the destination: when that column lies
    // after the source, the source's leaving shifts it one place left.
    const int target = destination < source ? destination : destination - 1;
    if (target == source)
        return true;
    sqlFieldArray& fields = m_columns->m_fields;
    // The field array is reordered directly rather than through a method of the record, so the
    // record has to forget its names here.
    m_columns->ForgetNames();
    auto begin = fields.begin();
    // Each rotation moves one field and shifts those in between by one place, leaving the rest
    // alone. The rows must then make the same move, or the cells would no longer match their
    // fields.
    if (source < target)
        std::rotate(begin + source, begin + source + 1, begin + target + 1);
    else
        std::rotate(begin + target, begin + source, begin + source + 1);
    // The field and the cells move as they are (no copies), so that values
    // of every class keep their content and null flag.
    for (sqlRow* row : m_matrix->GetRows())
        row->MoveCell(source, target);
    // Describes the same move as old index to new index. For source 1 and target 3 among five
    // columns the entries are 0, 3, 1, 2, 4.
    std::vector<int> newIndex(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
    {
        int now = j;
        if (j == source)
            now = target;
        else if (source < target && j > source && j <= target)
            now = j - 1;
        else if (target < source && j >= target && j < source)
            now = j + 1;
        newIndex[static_cast<size_t>(j)] = now;
    }
    RemapColumns(newIndex);
    return true;
}

// Removes up to count columns starting at i, together with their cells. An index out of range or a
// count that is not positive is silently ignored.
void sqlTable::RemoveColumnAt(int i, int count)
{
    const int n = GetNbColumns();
    if (i < 0 || i >= n || count <= 0)
        return;
    // Limits the count to the columns that exist: with 5 columns, i 3 and count 10, two are
    // removed.
    count = std::min(count, n - i);
    m_columns->RemoveFields(i, count);
    for (sqlRow* row : m_matrix->GetRows())
        row->RemoveCells(i, count);
    std::vector<int> newIndex(static_cast<size_t>(n));
    // Removed columns are marked -1 and later ones close the gap. Removing 2 columns at 1 from 5
    // gives 0, -1, -1, 1, 2.
    for (int j = 0; j < n; ++j)
        newIndex[static_cast<size_t>(j)] = j < i ? j : j < i + count ? -1 : j - count;
    RemapColumns(newIndex);
}

void sqlTable::RemoveColumnByName(const wxString& name)
{
    // An unknown name yields a negative index, which RemoveColumnAt ignores, so no test is needed
    // here.
    RemoveColumnAt(GetIndexColumn(name), 1);
}

// ---------------------------------------------------------------- properties

wxString sqlTable::GetColumnName(int i) const
{
    return m_columns->GetName(i);
}

void sqlTable::SetColumnName(int i, const wxString& name)
{
    m_columns->SetName(i, name);
}

wxString sqlTable::GetColumnLabel(int i) const
{
    return m_columns->GetLabel(i);
}

void sqlTable::SetColumnLabel(int i, const wxString& label)
{
    m_columns->SetLabel(i, label);
}

wxString sqlTable::GetColumnFormat(int i) const
{
    return m_columns->GetFormat(i);
}

void sqlTable::SetColumnFormat(int i, const wxString& format)
{
    m_columns->SetFormat(i, format);
}

void sqlTable::SetColumnFormatByName(const wxString& name, const wxString& format)
{
    SetColumnFormat(GetIndexColumn(name), format);
}

wxString sqlTable::GetColumnTypeName(int i) const
{
    return m_columns->GetTypeName(i);
}

void sqlTable::SetColumnTypeName(int i, const wxString& typeName)
{
    m_columns->SetTypeName(i, typeName);
}

void sqlTable::SetColumnTypeNameByName(const wxString& name, const wxString& typeName)
{
    SetColumnTypeName(GetIndexColumn(name), typeName);
}

int sqlTable::GetColumnStyle(int i) const
{
    return m_columns->GetStyle(i);
}

void sqlTable::SetColumnStyle(int i, int style)
{
    m_columns->SetStyle(i, style);
}

int sqlTable::GetColumnAlignment(int i) const
{
    return m_columns->GetAlignment(i);
}

void sqlTable::SetColumnAlignment(int i, int alignment)
{
    m_columns->SetAlignment(i, alignment);
}

int sqlTable::GetColumnWidth(int i) const
{
    return m_columns->GetWidth(i);
}

void sqlTable::SetColumnWidth(int i, int width)
{
    m_columns->SetWidth(i, width);
}

int sqlTable::GetColumnWidthActive(int i) const
{
    return m_columns->GetWidthActive(i);
}

void sqlTable::SetColumnWidthActive(int i, int width)
{
    m_columns->SetWidthActive(i, width);
}

int sqlTable::GetColumnType(int i) const
{
    return m_columns->GetType(i);
}

int sqlTable::GetColumnSize(int i) const
{
    return m_columns->GetSize(i);
}

void sqlTable::ModifyColumnStyle(int i, int set, int clear)
{
    m_columns->ModifyStyle(i, set, clear);
}

void sqlTable::ModifyColumnStyleByName(const wxString& name, int set, int clear)
{
    const int i = GetIndexColumn(name);
    // An unknown name changes nothing and raises no assertion.
    if (i >= 0)
        ModifyColumnStyle(i, set, clear);
}

void sqlTable::SetColumnStyle1(int i, int on)
{
    // Only the exact value 1 sets the style bit; every other number, 2 or -1 included, clears it.
    // The remaining style bits are not part of either call.
    if (on == 1)
        ModifyColumnStyle(i, sqlField::kStyleDefault, 0);
    else
        ModifyColumnStyle(i, 0, sqlField::kStyleDefault);
}

bool sqlTable::IsColumnStyle1(int i) const
{
    return (GetColumnStyle(i) & sqlField::kStyleDefault) != 0;
}

int sqlTable::GetNbColumnsStyle1() const
{
    int n = 0;
    for (const sqlField* field : m_columns->GetFields())
        if (field->GetStyle() & sqlField::kStyleDefault)
            ++n;
    return n;
}

void sqlTable::SetColumnReadOnly(int i, int on)
{
    // Only the low byte of on counts, so 256 switches read-only off although it is not zero. An
    // invalid index is ignored.
    if (sqlField* field = GetColumn(i))
        field->SetReadOnly((on & 0xFF) != 0);
}

bool sqlTable::IsColumnReadOnly(int i) const
{
    const sqlField* field = GetColumn(i);
    return field && field->IsReadOnly();
}

int sqlTable::ResetColumnWidthsActive()
{
    // Puts sqlNoValue in the active width of every field; the ordinary widths are left as they
    // are. The result is the number of columns.
    for (sqlField* field : m_columns->GetFields())
        field->SetWidthActive(sqlNoValue);
    return GetNbColumns();
}

// ---------------------------------------------------------------- contents

int sqlTable::GetColumnMaxLength(int i) const
{
    // A negative index or a table without rows gives 0 before the assertion, so only an index that
    // is too high in a table with rows is reported.
    if (i < 0 || GetNbRows() == 0)
        return 0;
    if (!advTools::Assert(i < GetNbColumns()))
        return 0;
    size_t longest = 0;
    // Measures the formatted text that GetCell returns, in characters, not the stored value. Every
    // row is formatted, so the cost grows with the table.
    for (int r = 0; r < GetNbRows(); ++r)
        longest = std::max(longest, GetCell(i, r).length());
    return static_cast<int>(longest);
}

// Despite its name this returns the column index, or -1 when all cells are null. Column 0 gives 0
// when it is filled, so compare the result with zero or more rather than using it as a truth
// value.
int sqlTable::IsColumnFilled(int i) const
{
    if (!advTools::Assert(i >= 0 && i < GetNbColumns()))
        return -1;
    for (const sqlRow* row : m_matrix->GetRows())
    {
        const sqlData* v = row->GetData(i);
        if (v && !v->IsNull())
            return i;
    }
    return -1;
}

int sqlTable::GetFirstFilledColumn(const sqlIndexArray& indexes) const
{
    // The order of the given list decides, not the order of the columns: for 4, 1 with both filled
    // the result is 4.
    for (int i : indexes)
        if (IsColumnFilled(i) >= 0)
            return i;
    return -1;
}

int sqlTable::GetFirstFilledColumnByNames(const wxString& list) const
{
    sqlIndexArray indexes;
    GetColumnsIndex(list, indexes);
    return GetFirstFilledColumn(indexes);
}

// ---------------------------------------------------------------- new tables from columns

sqlTable* sqlTable::CloneColumns() const
{
    // Only the column record is passed on, so none of this table's rows reach the new table. The
    // caller receives the new object.
    return new sqlTable(*m_columns);
}

sqlTable* sqlTable::CopyColumnsAt(const sqlIndexArray& indexes) const
{
    auto* table = new sqlTable();
    // Pairs the two tables: column k of the copy comes from column kept[k] here. Rejected indexes
    // are left out, so k cannot be used on the original list. An index given twice produces two
    // columns.
    sqlIndexArray kept;
    for (int i : indexes)
        if (const sqlField* field = advTools::Assert(i >= 0 && i < GetNbColumns()) ? GetColumn(i) : nullptr)
        {
            table->AddColumn(new sqlField(*field));
            kept.push_back(i);
        }
    for (const sqlRow* row : m_matrix->GetRows())
    {
        // Rows are appended after all the columns exist, so each new row has a cell for every kept
        // column to copy into.
        sqlRow* copy = table->InsertRow(table->GetNbRows(), nullptr);
        for (size_t k = 0; k < kept.size(); ++k)
        {
            const sqlData* from = row->GetData(kept[k]);
            sqlData* to = copy->GetData(static_cast<int>(k));
            if (from && to)
                from->CopyTo(to);
        }
    }
    return table;
}

sqlTable* sqlTable::CopyColumns(const wxString& list) const
{
    sqlIndexArray indexes;
    GetColumnsIndex(list, indexes);
    return CopyColumnsAt(indexes);
}

// ---------------------------------------------------------------- visible columns

bool sqlTable::SetVisibleColumns(const wxString& list)
{
    // An empty list means all columns, but only while nothing is visible yet; an existing
    // selection stays as it is. Either way the result is true.
    if (list.empty())
    {
        if (m_visible.empty())
            for (int i = 0; i < GetNbColumns(); ++i)
                m_visible.push_back(i);
        return true;
    }
    m_visible.clear();
    int unknown = 0;
    const wxArrayString names = sqlField::SplitList(list, ',');
    for (const wxString& name : names)
    {
        const int index = GetIndexColumn(name);
        if (advTools::Assert(index >= 0))
            m_visible.push_back(index);
        else
            ++unknown;
    }
    // False means that at least one name was unknown. The old selection is gone by then, and the
    // known names have been stored in the order given.
    return unknown == 0;
}

bool sqlTable::AddVisibleColumn(const wxString& name)
{
    const int index = GetIndexColumn(name);
    if (!advTools::Assert(index >= 0))
        return false;
    // The column goes to the end of the list with no test for duplicates, so adding it twice shows
    // it twice.
    m_visible.push_back(index);
    return true;
}

bool sqlTable::AddVisibleColumnIndex(int i)
{
    if (!advTools::Assert(i >= 0 && i < GetNbColumns()))
        return false;
    m_visible.push_back(i);
    return true;
}

bool sqlTable::RemoveVisibleColumnAt(int position)
{
    if (position < 0 || position >= GetVisibleColumnsCount())
        return false;
    // Takes a position in the visible list, not a column index. The column itself and its cells
    // remain in the table.
    m_visible.erase(m_visible.begin() + position);
    return true;
}

// Translates a position in the visible list into a column index, and the GetVisible methods below
// rely on it. With visible columns 4, 0, 2, position 0 gives 4. A bad position gives -1.
int sqlTable::GetVisibleColumnsIndex(int position) const
{
    if (!advTools::Assert(position >= 0 && position < GetVisibleColumnsCount()))
        return -1;
    return m_visible[static_cast<size_t>(position)];
}

int sqlTable::FindVisibleColumnsIndex(int i) const
{
    if (!advTools::Assert(i >= 0))
        return -1;
    // Opposite direction to GetVisibleColumnsIndex: from column index to position. A column listed
    // more than once is found at its first position, and one that is not visible gives -1.
    const auto it = std::find(m_visible.begin(), m_visible.end(), i);
    return it == m_visible.end() ? -1 : static_cast<int>(it - m_visible.begin());
}

int sqlTable::FindVisibleColumnsIndexByName(const wxString& name) const
{
    return FindVisibleColumnsIndex(GetIndexColumn(name));
}

sqlField* sqlTable::GetVisibleColumn(int position) const
{
    const int i = GetVisibleColumnsIndex(position);
    return i >= 0 ? GetColumn(i) : nullptr;
}

wxString sqlTable::GetVisibleColumnName(int position) const
{
    const sqlField* field = GetVisibleColumn(position);
    return field ? field->GetName() : wxString();
}

wxString sqlTable::GetVisibleColumnLabel(int position) const
{
    const sqlField* field = GetVisibleColumn(position);
    return field ? field->GetLabel() : wxString();
}

int sqlTable::GetVisibleColumnWidth(int position) const
{
    const int i = GetVisibleColumnsIndex(position);
    return i >= 0 ? GetColumnWidth(i) : 0;
}

wxString sqlTable::GetVisibleCell(int position, int row) const
{
    const int i = GetVisibleColumnsIndex(position);
    return i >= 0 ? GetCell(i, row) : wxString();
}

sqlData* sqlTable::GetVisibleCellData(int position, int row) const
{
    const int i = GetVisibleColumnsIndex(position);
    return i >= 0 ? GetCellData(i, row) : nullptr;
}

// ---------------------------------------------------------------- keys

void sqlTable::SetPrimary(const wxString& list)
{
    // GetColumnsIndex appends, so the old key has to be cleared first. Unknown names are dropped,
    // which can leave a shorter key than the list asked for.
    m_primary.clear();
    GetColumnsIndex(list, m_primary);
}

int sqlTable::AddForeignKey(const sqlIndexArray& columns, sqlTable* table, const sqlIndexArray& referencedColumns)
{
    // The two lists pair up by position, so different lengths cannot form a key. The result on
    // success is the position of the new key, as used by GetForeignKey.
    if (!advTools::Assert(columns.size() == referencedColumns.size()))
        return -1;
    m_foreignKeys.push_back(new sqlForeignKey(columns, table, referencedColumns));
    return GetNbForeignKeys() - 1;
}

int sqlTable::AddForeignKeyColumn(int column, sqlTable* table, int referencedColumn)
{
    m_foreignKeys.push_back(new sqlForeignKey(column, table, referencedColumn));
    return GetNbForeignKeys() - 1;
}

sqlForeignKey* sqlTable::GetForeignKey(int position) const
{
    if (!advTools::Assert(position >= 0 && position < GetNbForeignKeys()))
        return nullptr;
    return m_foreignKeys[static_cast<size_t>(position)];
}

sqlForeignKey* sqlTable::FindForeignKey(const sqlIndexArray& columns) const
{
    if (columns.empty())
        return nullptr;
    // Matches the leading columns of a key, in order. Columns 1, 2 find a key over 1, 2, 5 but not
    // one over 2, 1. The size test comes first because std::equal would otherwise read past the
    // end of a shorter key. The first match in the list wins.
    for (sqlForeignKey* key : m_foreignKeys)
        if (key->m_columns.size() >= columns.size() &&
            std::equal(columns.begin(), columns.end(), key->m_columns.begin()))
            return key;
    return nullptr;
}

sqlForeignKey* sqlTable::FindForeignKeyByColumn(int i) const
{
    // A key made of column i alone is returned at once. Otherwise the last key that includes the
    // column is kept: with keys over 1, 2 and 1, 3, column 1 gives the second, unless a key over 1
    // alone exists.
    sqlForeignKey* among = nullptr;
    for (sqlForeignKey* key : m_foreignKeys)
    {
        if (key->m_columns.size() == 1 && key->m_columns[0] == i)
            return key;
        if (std::find(key->m_columns.begin(), key->m_columns.end(), i) != key->m_columns.end())
            among = key;
    }
    return among;
}
