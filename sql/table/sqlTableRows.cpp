// Table rows: counts, states, ids and marks; adding, inserting, copying and
// removing rows; copies between rows and records; linear, sorted and
// primary-key look-ups.
#include <algorithm>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "advString.h"
#include "advTools.h"
#include "sqlTable.h"

// ---------------------------------------------------------------- count, access, states

void sqlTable::SetNbRows(int n)
{
    // Growing clears the table's column record first, because AddRow(nullptr) fills each new row
    // from that record: the new cells come out null, and whatever the record held is lost.
    // Shrinking cuts from the end and leaves the record alone: from 5 rows to 3 it removes 2 rows
    // starting at row 3. A negative n empties the table.
    const int count = GetNbRows();
    if (n > count)
    {
        m_columns->SetNull(-1, true);
        for (int i = count; i < n; ++i)
            AddRow(nullptr);
    }
    else if (n < count)
        RemoveRowAt(std::max(n, 0), count - std::max(n, 0));
}

// The row stays in the table's list; the caller only borrows the pointer. An index out of range
// goes through Assert, so callers for whom that is a normal case test the range first, as
// SetRowState and GetRowMark do.
sqlRow* sqlTable::GetRow(int i) const
{
    if (!advTools::Assert(i >= 0 && i < GetNbRows()))
        return nullptr;
    return m_matrix->Item(i);
}

// Reads a whole number out of a sqlLong or sqlShort cell. It returns false and leaves value
// untouched when the row is null, the cell is missing or null, or the cell is of another type, so
// a caller can tell a null from a stored 0.
bool sqlTable::ReadLongCell(const sqlRow* row, int column, int32_t& value)
{
    const sqlData* cell = row ? row->GetData(column) : nullptr;
    if (!cell)
        return false;
    // Most cells read here are of the class sqlLong itself: its object type
    // tells it without the virtual call a look-up would make on every row.
    const std::type_info& type = typeid(*cell);
    // The addresses are compared first because that is cheapest. The second test is still needed:
    // one class may have more than one type_info object when several modules are loaded.
    if (&type == &typeid(sqlLong) || type == typeid(sqlLong))
    {
        const auto* number = static_cast<const sqlLong*>(cell);
        // The class-qualified calls here and below bypass virtual dispatch. They are right only
        // because the exact class of the cell is known at this point.
        if (number->sqlData::IsNull())
            return false;
        value = number->sqlLong::GetLong(0);
        return true;
    }
    // A cell of either type is of that very class (the classes derived from
    // sqlLong answer types of their own), so the reads below are direct.
    switch (cell->GetType())
    {
    case sqlTypeLong:
    {
        const auto* number = static_cast<const sqlLong*>(cell);
        if (number->sqlData::IsNull())
            return false;
        value = number->sqlLong::GetLong(0);
        return true;
    }
    case sqlTypeShort:
    {
        const auto* number = static_cast<const sqlShort*>(cell);
        if (number->sqlData::IsNull())
            return false;
        value = number->sqlShort::GetLong(0);
        return true;
    }
    default:
        return false;
    }
}

// Searches forward from row `from`, so a caller can list the matches by passing the last answer
// plus one. Null cells match nothing, not even 0, unlike in GetIndexRowInt.
int sqlTable::FindRowLong(int column, int32_t value, int from) const
{
    if (!m_matrix || column < 0 || from < 0)
        return -1;
    // Reading a cell changes no row: the list's bounds are read once.
    const sqlRowArray& rows = m_matrix->GetRows();
    sqlRow* const* const list = rows.data();
    const size_t count = rows.size();
    for (size_t i = static_cast<size_t>(from); i < count; ++i)
    {
        int32_t cell = 0;
        if (ReadLongCell(list[i], column, cell) && cell == value)
            return static_cast<int>(i);
    }
    return -1;
}

// Compares addresses only and does not read through the pointer, so it can be asked about a row
// that may already have been deleted. The cost grows with the number of rows.
int sqlTable::GetRowIndex(const sqlRow* row) const
{
    const sqlRowArray& rows = m_matrix->GetRows();
    const auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Tells whether a row remembered by address and id is still in the table, and where. The address
// may be stale, so it is only compared, and the id is read from the row found in the list. `place`
// is a hint of the last known index, and a negative one means there is none.
int sqlTable::FindRowAt(const sqlRow* address, int rowId, int place) const
{
    // Asked for each kept row whenever a timing grid shows its rows again:
    // the row list is read directly.
    if (!m_matrix)
        return -1;
    const sqlRowArray& rows = m_matrix->GetRows();
    const int count = static_cast<int>(rows.size());
    int index = -1;
    // One row inserted or removed above shifts the row by one place, so the neighbours are tried
    // before the whole list is scanned. With place 7 the order is 7, 8, 6.
    if (place >= 0)
        for (const int at : {place, place + 1, place - 1})
            if (at >= 0 && at < count && rows[static_cast<size_t>(at)] == address)
            {
                index = at;
                break;
            }
    if (index < 0)
        index = GetRowIndex(address);
    // A matching address is not enough: a new row may occupy the memory of a deleted one, or be a
    // spare row refilled by NewRowFrom. The id tells the two apart, and a different id answers -1.
    return index >= 0 && rows[static_cast<size_t>(index)]->GetId() == rowId ? index : -1;
}

int sqlTable::GetRowId(int i) const
{
    const sqlRow* row = GetRow(i);
    return row ? row->GetId() : -1;
}

int sqlTable::GetRowState(int i) const
{
    const sqlRow* row = GetRow(i);
    return row ? row->GetState() : 6;
}

// An index out of range is ignored here, without the Assert that GetRow would raise.
void sqlTable::SetRowState(int i, int state)
{
    if (i >= 0 && i < GetNbRows())
        m_matrix->Item(i)->SetState(state);
}

int sqlTable::SetRowsState(int state)
{
    for (sqlRow* row : m_matrix->GetRows())
        row->SetState(state);
    return GetNbRows();
}

// Removes the rows in the given state, or with `other` set the rows in any other state, and
// returns how many went. The rows that stay keep their order.
int sqlTable::RemoveRowsByState(int state, bool other)
{
    sqlRowArray& rows = m_matrix->GetRows();
    sqlRowArray kept, removed;
    kept.reserve(rows.size());
    // The test is an exclusive or. With other false, a row in the state is removed; with other
    // true, that same row is kept and the rest are removed.
    for (sqlRow* row : rows)
        ((row->GetState() == state) != other ? removed : kept).push_back(row);
    if (removed.empty())
        return 0;
    // The row maps must let go of these rows while the pointers are still valid, so this comes
    // before the deletes below.
    LeaveRowMaps(removed.data(), removed.size());
    rows.swap(kept);
    // A matrix that does not own its rows only drops them from its list; deleting them here would
    // leave their owner with dead pointers.
    if (m_matrix->OwnsRows())
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            delete *it;
    return static_cast<int>(removed.size());
}

int sqlTable::GetRowMark(int i) const
{
    return i >= 0 && i < GetNbRows() ? m_matrix->Item(i)->GetMark() : 0;
}

void sqlTable::SetRowMark(int i, int value)
{
    if (sqlRow* row = GetRow(i))
        row->SetMark(value);
}

// ---------------------------------------------------------------- adding and inserting

int sqlTable::AddRow(const sqlRecord* record)
{
    // The count before the insertion is the index the new row gets.
    const int index = GetNbRows();
    InsertRow(index, record);
    return index;
}

// Builds a row from the record, or from the table's column record when none is given, and returns
// it while the matrix holds it. A record with more fields than the table has columns is taken
// whole.
sqlRow* sqlTable::InsertRow(int position, const sqlRecord* record)
{
    const sqlRecord* source = record ? record : m_columns;
    sqlRow* row;
    if (source->GetCount() < GetNbColumns())
    {
        // A shorter record fills the first cells; the others are null.
        sqlRecord full(*m_columns, true);
        // The copy of the column record brings its values along, so they are cleared before the
        // shorter record is laid over them. A record of 3 fields in a table of 5 columns thus
        // gives null cells 3 and 4.
        full.SetNull(-1, true);
        source->CopyTo(full);
        row = NewRowFrom(full);
    }
    else
        row = NewRowFrom(*source);
    // The position is clamped rather than refused: -1 inserts at the front, and anything past the
    // end appends. InsertRowCopy is stricter and refuses such positions.
    m_matrix->Insert(row, std::clamp(position, 0, GetNbRows()));
    return row;
}

sqlRow* sqlTable::NewRowFrom(const sqlRecord& record)
{
    // The id is drawn before the memory is chosen, so a reused row gets a new id just as a fresh
    // one does, and FindRowAt cannot take it for the row it was before.
    const int id = NewRowId();
    // A table filled again whole: in the memory of a row it had.
    if (sqlRow* spare = m_matrix->TakeSpare())
    {
        if (spare->Refill(record, id))
            return spare;
        // TakeSpare has handed the row over, so a spare that cannot take this record has to be
        // freed here.
        delete spare;
    }
    return new sqlRow(record, id);
}

namespace
{
// Null values of the record's kinds (none for a field without value), held
// in `blanks` and listed in `values`, one per field.
void NullValues(const sqlRecord& record, std::vector<std::unique_ptr<sqlData>>& blanks,
                std::vector<const sqlData*>& values)
{
    // `values` points at objects owned by `blanks`, so the caller must keep `blanks` alive and
    // unchanged for as long as it uses `values`.
    const int count = record.GetCount();
    blanks.clear();
    blanks.resize(static_cast<size_t>(count));
    values.assign(static_cast<size_t>(count), nullptr);
    for (int c = 0; c < count; ++c)
        if (const sqlData* v = record.GetValue(c))
        {
            // Cloning before clearing gives a null of the same kind as the column while the
            // record's own value stays as it is.
            blanks[static_cast<size_t>(c)].reset(v->Clone());
            blanks[static_cast<size_t>(c)]->SetNull(true);
            values[static_cast<size_t>(c)] = blanks[static_cast<size_t>(c)].get();
        }
}
} // namespace

// Copies rows with their state, step counter and mark, in the order given. With keepIds the copies
// take the ids of their sources, otherwise new ones. The rows returned are in no table yet: the
// caller must insert or delete them.
sqlRowArray sqlTable::NewRowCopies(const sqlRow* const* rows, size_t count, bool keepIds)
{
    sqlRowArray copies;
    if (count == 0)
        return copies;
    // With the room reserved, the push_back at the end of the loop cannot throw, so a finished
    // copy cannot be lost between its creation and the list.
    copies.reserve(count);
    const auto columns = static_cast<size_t>(m_columns->GetCount());
    // The cells a row lacks take null values of the columns' kinds, made
    // once a row lacks some (a row of the table's own width needs none),
    // with how they are copied, read once.
    // blankUnits[c]: the units of the copies of the null values from column c on.
    std::vector<std::unique_ptr<sqlData>> blanks;
    std::vector<const sqlData*> nulls;
    std::vector<sqlRow::Placement> blankPlacements;
    std::vector<size_t> blankUnits;
    const auto makeBlanks = [&] {
        NullValues(*m_columns, blanks, nulls);
        blankPlacements.assign(nulls.size(), sqlRow::Placement{});
        blankUnits.assign(nulls.size() + 1, 0);
        // Sums from the last column backwards. If the blanks of three columns take 2, 3 and 1
        // units, blankUnits becomes 6, 4, 1, 0, and a row with only its first cell adds
        // blankUnits[1], which is 4.
        for (size_t c = nulls.size(); c-- > 0;)
        {
            if (nulls[c])
                blankPlacements[c] = {nulls[c]->GetPlacementSize(), nulls[c]->IsPlacementPlain()};
            blankUnits[c] = blankUnits[c + 1] + sqlRow::PlacementUnits(blankPlacements[c].size);
        }
    };
    std::vector<const sqlData*> values;
    std::vector<sqlRow::Placement> placements;
    std::vector<std::pair<const std::type_info*, sqlRow::Placement>> seenTypes;
    sqlRowSlabs slabs;
    // Copies often take columns of their own (rankings, exports): room for
    // a quarter more cells spares each row a list of its own then.
    const size_t spare = columns / 4 + 4;
    try
    {
        for (size_t k = 0; k < count; ++k)
        {
            const sqlRow& row = *rows[k];
            const size_t own = static_cast<size_t>(row.GetCount());
            size_t units = 0;
            // A row narrower than the table starts from the blanks and has its own cells laid over
            // them below. A row as wide or wider is copied at its own width, so no cell is
            // dropped.
            if (own < columns)
            {
                if (nulls.empty())
                    makeBlanks();
                // Refilled for each row, because the loop below overwrites the first entries with
                // pointers into the previous source row.
                values.assign(nulls.begin(), nulls.end());
                placements.assign(blankPlacements.begin(), blankPlacements.end());
                units = blankUnits[own];
            }
            else
            {
                values.assign(own, nullptr);
                placements.assign(own, sqlRow::Placement{});
            }
            // The units of the cells, then those of the values copied.
            units += sqlRow::CellUnits(values.size() + spare);
            if (seenTypes.size() < own)
                seenTypes.resize(own, {nullptr, {}});
            for (size_t c = 0; c < own; ++c)
            {
                const sqlData* v = row.m_cells[c].GetData();
                values[c] = v;
                if (v)
                {
                    // The placement depends on the class alone: asked again
                    // only when the column's class differs from its last.
                    auto& [type, placement] = seenTypes[c];
                    // Comparing addresses is enough here: a second type_info object for the same
                    // class would only cause the placement to be read again.
                    if (type != &typeid(*v))
                    {
                        type = &typeid(*v);
                        placement = {v->GetPlacementSize(), v->IsPlacementPlain()};
                    }
                    placements[c] = placement;
                }
                else
                    placements[c] = sqlRow::Placement{};
                units += sqlRow::PlacementUnits(placements[c].size);
            }
            sqlRow* copy =
                sqlRow::NewPacked(values.data(), values.size(), units, 0, &slabs, placements.data(), spare);
            // NewPacked was given 0 as a provisional id; the real one is set here.
            copy->SetId(keepIds ? row.GetId() : NewRowId());
            copy->SetState(row.GetState());
            copy->SetStepCounter(row.GetStepCounter());
            copy->SetMark(row.GetMark());
            copies.push_back(copy);
        }
    }
    catch (...)
    {
        // The list holds plain pointers, which nothing else would free. Only the copies are
        // deleted; the source rows belong to their table.
        for (sqlRow* copy : copies)
            delete copy;
        throw;
    }
    return copies;
}

// Appends rows filled in place by `read`, which gets each row with all cells null. A positive
// answer keeps the row, 0 ends the reading and a negative answer reports an error. The result is
// the number of rows appended.
int sqlTable::AppendRowsRead(const std::function<int(sqlRow& row)>& read)
{
    // Null values of the column record's kinds, shared by every new row.
    const int count = GetNbColumns();
    std::vector<std::unique_ptr<sqlData>> blanks;
    std::vector<const sqlData*> values;
    NullValues(*m_columns, blanks, values);
    // All new rows start from the same null values, so their size is worked out once for the whole
    // reading.
    const size_t units = sqlRow::BlockUnits(values.data(), values.size());
    std::vector<sqlRow::Placement> placements(static_cast<size_t>(count));
    for (size_t c = 0; c < placements.size(); ++c)
        if (values[c])
            placements[c] = {values[c]->GetPlacementSize(), values[c]->IsPlacementPlain()};
    sqlRowArray& rows = m_matrix->GetRows();
    sqlRowSlabs slabs;
    int appended = 0;
    for (;;)
    {
        // A table filled again whole reads into the rows it had.
        std::unique_ptr<sqlRow> row(m_matrix->TakeSpare());
        // Refilling clears what the spare row held before. If it cannot take these values, the row
        // is dropped and a new one is made.
        if (row && !row->Refill(values.data(), values.size(), 0))
            row.reset();
        if (!row)
            row.reset(sqlRow::NewPacked(values.data(), values.size(), units, 0, &slabs, placements.data()));
        const int rc = read(*row);
        // An error after some rows returns their count, exactly as a normal end would. Only an
        // error before the first kept row gives -1.
        if (rc < 0)
            return appended == 0 ? -1 : appended;
        if (rc == 0)
            break;
        // The id is drawn only once the row is kept, so the row offered for the final call, which
        // is freed unused, takes none.
        row->SetId(NewRowId());
        // The row is released only after push_back has succeeded. If the list cannot grow and
        // throws, the pointer still owns the row and frees it.
        rows.push_back(row.get());
        row.release();
        ++appended;
    }
    return appended;
}

int sqlTable::AddRowCopy(const sqlRow* row)
{
    const int index = GetNbRows();
    return InsertRowCopy(index, row) ? index : -1;
}

bool sqlTable::InsertRowCopy(int position, const sqlRow* row)
{
    if (!advTools::Assert(row != nullptr && position >= 0 && position <= GetNbRows()))
        return false;
    // The copy is complete before the list changes, so the row may belong to this very table. It
    // gets a new id but keeps the state and mark of its source.
    m_matrix->Insert(NewRowCopies(&row, 1, false).front(), position);
    return true;
}

// Returns the index of the last row of the table after the insertion, not of the first row added.
// If the other table is empty, that is the row that was already last, or -1 when there is none.
int sqlTable::AddRows(const sqlTable* table, bool byName)
{
    return InsertRows(GetNbRows(), table, byName) ? GetNbRows() - 1 : -1;
}

// Works in one of two ways: cell for cell by position when the column counts agree and byName is
// false, otherwise by column name. The first keeps the state and marks of the rows; the second
// builds rows from values alone. Both give new ids.
bool sqlTable::InsertRows(int position, const sqlTable* table, bool byName)
{
    if (!advTools::Assert(table != nullptr) || position < 0 || position > GetNbRows())
        return false;
    // The rows as they are now: the other table may be this one.
    const sqlRowArray rows = table->m_matrix->GetRows();
    if (!byName && table->GetNbColumns() == GetNbColumns())
    {
        const sqlRowArray copies = NewRowCopies(rows.data(), rows.size(), false);
        sqlRowArray& list = m_matrix->GetRows();
        list.insert(list.begin() + position, copies.begin(), copies.end());
        return true;
    }
    // Through the column record, by column name, each name looked up once:
    // this table's columns the other lacks keep the value its column record
    // holds.
    std::vector<std::pair<int, sqlField*>> mapped; // the other's column, this table's field
    // Tables of one structure (a row copied out of a table and into another
    // made alike) hold each name in the same place: no name is looked for.
    const int count = table->GetNbColumns();
    bool aligned = count == GetNbColumns();
    for (int c = 0; aligned && c < count; ++c)
        aligned = table->m_columns->GetField(c)->GetName() == m_columns->GetField(c)->GetName();
    for (int c = 0; c < count; ++c)
    {
        // A column of the other table that this one does not have gets index -1 and is left out.
        const int index = aligned ? c : m_columns->GetIndex(table->m_columns->GetField(c)->GetName());
        if (index >= 0)
            mapped.emplace_back(c, m_columns->GetField(index));
    }
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const sqlRow* row = rows[k];
        // The column record serves as the buffer for each row, so afterwards it holds the values
        // of the last row inserted.
        for (const auto& [column, field] : mapped)
            field->SetValue(row->GetData(column));
        // Adding k keeps the order of the source: three rows inserted at 2 land at 2, 3 and 4.
        InsertRow(position + static_cast<int>(k), m_columns);
    }
    return true;
}

// Makes a table on the model of this one and adds one row: a copy of row i, or for a negative i
// the current values of the column record. An index past the end adds none. The caller owns the
// table.
sqlTable* sqlTable::NewTableWithRow(int i) const
{
    auto* table = new sqlTable(*this, false, true, true, true);
    if (i < 0)
        table->AddRow(m_columns);
    else if (const sqlRow* row = GetRow(i))
        table->AddRowCopy(row);
    return table;
}

sqlTable* sqlTable::CopyRows(int first, int last) const
{
    auto* table = new sqlTable(*this, false, true, true, true);
    if (first < 1)
        first = 0;
    // Both ends are inclusive and brought into range. Of 5 rows, CopyRows(2, 100) copies rows 2, 3
    // and 4, and a first row beyond the last copies nothing.
    last = std::min(last, GetNbRows() - 1);
    for (int r = first; r <= last; ++r)
        table->AddRowCopy(m_matrix->Item(r));
    return table;
}

// ---------------------------------------------------------------- removing

void sqlTable::RemoveRowAt(int i, int count)
{
    m_matrix->RemoveAt(i, count);
}

void sqlTable::RemoveAllRows()
{
    m_matrix->Clear();
}

bool sqlTable::RemoveRowByPrimary(const sqlRecord* record)
{
    if (!advTools::Assert(!m_primary.empty()))
        return false;
    // Without a record the key is taken from the column record. The look-up is a halving search,
    // so the rows must be in primary-key order. If several rows share the key, one of them is
    // removed.
    std::unique_ptr<sqlRecord> key(MakeKeyRecordFrom(record ? *record : *m_columns));
    const int r = FindRowByPrimaryKey(*key);
    if (r < 0)
        return false;
    RemoveRowAt(r, 1);
    return true;
}

void sqlTable::RemoveRowsByPrimary(const sqlTable* table)
{
    if (!advTools::Assert(table != nullptr && !m_primary.empty()))
        return;
    const sqlRowArray rows = table->m_matrix->GetRows();
    for (const sqlRow* row : rows)
    {
        // The key values are taken as they are (never through a display
        // text, which may round them).
        std::unique_ptr<sqlRecord> key(MakeKeyRecord(nullptr, static_cast<int>(m_primary.size())));
        // The key positions are those of this table but are read from the rows of the other, so
        // both tables need their key columns in the same places.
        for (size_t k = 0; k < m_primary.size(); ++k)
            key->GetFields()[k]->SetValue(row->GetData(m_primary[k]));
        const int r = FindRowByPrimaryKey(*key);
        if (r >= 0)
            RemoveRowAt(r, 1);
    }
}

// ---------------------------------------------------------------- rows and records

void sqlTable::CopyRowToRecord(int i, sqlRecord* record) const
{
    if (i < 0 || i >= GetNbRows())
        return;
    sqlRecord* target = record ? record : m_columns;
    const sqlRow* row = m_matrix->Item(i);
    const sqlFieldArray& fields = target->GetFields();
    // Only the columns both sides have are copied. When the row is the shorter one, the remaining
    // fields keep their earlier values.
    const size_t n = std::min(fields.size(), static_cast<size_t>(row->GetCount()));
    for (size_t c = 0; c < n; ++c)
        fields[c]->SetValue(row->GetData(static_cast<int>(c)));
}

void sqlTable::CopyRecordToRow(int i, const sqlRecord* record)
{
    if (i < 0 || i >= GetNbRows())
        return;
    const sqlRecord* source = record ? record : m_columns;
    const sqlRow* row = m_matrix->Item(i);
    const sqlFieldArray& fields = source->GetFields();
    const size_t n = std::min(fields.size(), static_cast<size_t>(row->GetCount()));
    // The values are written into the cells the row already has, so the row keeps its address, id,
    // state and mark.
    for (size_t c = 0; c < n; ++c)
        fields[c]->GetValue(row->GetData(static_cast<int>(c)));
}

// Copies the cells of a row from another table into row i, matching each source column to the
// column here named the same plus the suffix. The result is the number of source columns, whether
// or not they found a match, and also when i is out of range.
int sqlTable::SetRowFromRow(int i, const sqlRow* sourceRow, const sqlTable* sourceTable, const wxString& suffix)
{
    if (!advTools::Assert(sourceTable != nullptr && sourceRow != nullptr))
        return 0;
    const int n = sourceTable->GetNbColumns();
    if (i < 0 || i >= GetNbRows())
        return n;
    sqlRow* row = m_matrix->Item(i);
    for (int c = 0; c < n; ++c)
    {
        const int target = GetIndexColumn(sourceTable->GetColumnName(c) + suffix);
        const sqlData* from = sourceRow->GetData(c);
        sqlData* to = row->GetData(target);
        // The value travels as its unloaded text, so the two columns need not be of the same kind.
        if (from && to)
            to->Load(from->UnLoad());
    }
    return n;
}

int sqlTable::CompareRowText(const sqlRow* row, const sqlRecord& record) const
{
    if (!advTools::Assert(row != nullptr))
        return 0;
    const sqlFieldArray& fields = record.GetFields();
    const size_t n = std::min(fields.size(), static_cast<size_t>(row->GetCount()));
    for (size_t c = 0; c < n; ++c)
    {
        const sqlData* v = row->GetData(static_cast<int>(c));
        // This is an order of texts, not of values: the text "10" comes before "9". A missing cell
        // counts as an empty text, and columns that only one side has are not compared.
        const int d = (v ? v->UnLoad() : wxString()).compare(fields[c]->UnLoad());
        if (d != 0)
            return d;
    }
    return 0;
}

// For each row of the other table, finds the row here with the same key and copies its source
// cells into the target columns over there. This table is only read. Rows of the other table
// without a match keep their cells.
bool sqlTable::CopyCellsByKey(sqlTable* other, const sqlIndexArray& targetColumns, const sqlIndexArray& sourceColumns,
                              const sqlIndexArray& otherKeyColumns, const sqlIndexArray& keyColumns) const
{
    if (!advTools::Assert(other != nullptr && targetColumns.size() == sourceColumns.size() &&
                          otherKeyColumns.size() == keyColumns.size()))
        return false;
    wxString name;
    // A row map is found by its column names joined with commas, in the order of keyColumns:
    // columns A and B ask for "A,B". The map must already exist under that name.
    for (size_t k = 0; k < keyColumns.size(); ++k)
        name += (k ? "," : "") + GetColumnName(keyColumns[k]);
    const sqlRowMap* map = FindRowMap(name);
    if (!advTools::Assert(map != nullptr))
        return false;
    for (int r = 0; r < other->GetNbRows(); ++r)
    {
        // The key text is built from the other table's columns, so otherKeyColumns must list them
        // in the same order as keyColumns.
        const sqlRow* found = map->Find(sqlRowMap::KeyText(*other->m_matrix->Item(r), otherKeyColumns));
        if (!found)
            continue;
        for (size_t j = 0; j < targetColumns.size(); ++j)
            other->SetCell(targetColumns[j], r, GetRowCell(found, sourceColumns[j]), wxString());
    }
    return true;
}

bool sqlTable::CopyCellsByKeyNames(sqlTable* other, const wxString& targetList, const wxString& sourceList,
                                   const wxString& otherKeyList, const wxString& keyList) const
{
    if (!advTools::Assert(other != nullptr))
        return false;
    sqlIndexArray target, source, otherKey, key;
    // Target and key names of the other table are resolved there, source and key names of the map
    // here, because the same name may have a different index in each.
    other->GetColumnsIndex(targetList, target);
    GetColumnsIndex(sourceList, source);
    other->GetColumnsIndex(otherKeyList, otherKey);
    GetColumnsIndex(keyList, key);
    return CopyCellsByKey(other, target, source, otherKey, key);
}

// ---------------------------------------------------------------- linear look-ups

namespace
{
// The number whose decimal form, as a whole-number cell writes it without a
// pattern (advString::FromLong), is the text, if there is one.
bool DecimalOf(const wxString& text, long& value)
{
    // Eleven characters are enough for "-2147483648". Writing the number back rejects texts that
    // convert but are not in the written form: "007" gives 7, which reads "7", so no whole-number
    // cell can match it.
    return !text.empty() && text.length() <= 11 && text.ToLong(&value) && advString::FromLong(value) == text;
}
} // namespace

// Returns the first row whose cell in the column reads as the text, or -1. The rows need no order.
// Null and missing cells match the empty text on the direct paths below.
int sqlTable::GetIndexRow(int column, const wxString& text) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    const wxString& format = GetColumn(column)->GetFormat();
    // Without a pattern a text cell reads as its text and a whole number as
    // its decimal form: cells of those very classes are compared as they
    // are, without a text made for each row.
    const bool plain = format.empty();
    long number = 0;
    const bool decimal = plain && DecimalOf(text, number);
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlData* v = m_matrix->Item(r)->GetData(column);
        if (plain && v)
        {
            const std::type_info& type = typeid(*v);
            if (type == typeid(sqlChar))
            {
                const auto* cell = static_cast<const sqlChar*>(v);
                if (cell->sqlData::IsNull() ? text.empty() : cell->GetText() == text)
                    return r;
                continue;
            }
            if (type == typeid(sqlLong))
            {
                const auto* cell = static_cast<const sqlLong*>(v);
                if (cell->sqlData::IsNull() ? text.empty() : decimal && cell->sqlLong::GetLong(0) == number)
                    return r;
                // For these two classes the direct comparison is final, so a mismatch goes on to
                // the next row without formatting the cell. Classes derived from them fail the
                // exact type test and take the general path.
                continue;
            }
        }
        if ((v ? v->Format(format, wxString()) : wxString()) == text)
            return r;
    }
    return -1;
}

int sqlTable::GetIndexRowShort(int column, int16_t value) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlData* v = m_matrix->Item(r)->GetData(column);
        // Null and missing cells count as 0, so a search for 0 may stop at a row that holds no
        // value. FindRowLong is the one that skips nulls.
        if ((v && !v->IsNull() ? v->GetShort(0) : 0) == value)
            return r;
    }
    return -1;
}

int sqlTable::GetIndexRowInt(int column, int32_t value) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlData* v = m_matrix->Item(r)->GetData(column);
        if ((v && !v->IsNull() ? v->GetLong(0) : 0) == value)
            return r;
    }
    return -1;
}

int sqlTable::GetIndexRowData(int column, const sqlData& value) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlData* v = m_matrix->Item(r)->GetData(column);
        // A row without a cell in the column is passed over; how a null value compares is left to
        // the cell's own Compare.
        if (v && v->Compare(value) == 0)
            return r;
    }
    return -1;
}

sqlRow* sqlTable::GetRowByPrimary(const wxString& text) const
{
    if (!advTools::Assert(!m_primary.empty()))
        return nullptr;
    // Only the last column of the primary key is compared. With a key of several columns this
    // gives the first row matching in that column, whatever the others hold. The scan is linear,
    // so the rows need not be sorted.
    const int r = GetIndexRow(m_primary.back(), text);
    return r >= 0 ? m_matrix->Item(r) : nullptr;
}

wxString sqlTable::LookupCell(const wxString& column, const wxString& text, const wxString& resultColumn,
                              const wxString& def) const
{
    const int r = GetIndexRowByName(column, text);
    // The default stands only for a row that was not found. A row found with an empty cell gives
    // that cell's text.
    return r < 0 ? def : GetCellByName(resultColumn, r, wxString(), wxString());
}

int32_t sqlTable::LookupCellInt(const wxString& column, const wxString& text, const wxString& resultColumn,
                                int32_t def) const
{
    const int r = GetIndexRowByName(column, text);
    if (r < 0)
        return def;
    const sqlData* v = GetCellDataByName(resultColumn, r);
    // A row found with a null cell gives 0, not the default.
    return v && !v->IsNull() ? v->GetLong(0) : 0;
}

wxString sqlTable::GetPrimaryText(int i, const wxString& separator) const
{
    wxString out;
    for (size_t k = 0; k < m_primary.size(); ++k)
    {
        if (k)
            out += separator;
        // A negative i reads the key from the column record instead of a row. Key values 12 and AB
        // with the separator "/" give "12/AB".
        out += i < 0 ? m_columns->GetString(m_primary[k], wxString(), wxString())
                     : GetCell(m_primary[k], i, wxString(), wxString());
    }
    return out;
}

int sqlTable::LoadRowByKeyText(const wxString& text, const wxString& separator)
{
    // Compares the joined key text row by row, so the order of the rows does not matter. The
    // column record changes either way: it takes the row found, or is cleared entirely when there
    // is none.
    for (int r = 0; r < GetNbRows(); ++r)
        if (GetPrimaryText(r, separator) == text)
        {
            CopyRowToRecord(r, nullptr);
            return r;
        }
    m_columns->SetNull(-1, true);
    return -1;
}

// ---------------------------------------------------------------- sorted look-ups

template <typename Equal, typename After>
int sqlTable::HalvingSearch(Equal&& equal, After&& keyAfter) const
{
    // The binary search shared by all sorted look-ups. equal(r) tells a match and keyAfter(r)
    // sends the search to later rows; both must agree with the order of the rows, or existing rows
    // are missed. Among several equal rows it may return any one, so GetFirstRowByPrimary walks
    // back from the answer.
    const int n = GetNbRows();
    if (n <= 0)
        return -1;
    int step = (n + 1) / 2;
    int probe = step - 1;
    while (true)
    {
        if (equal(probe))
            return probe;
        // Steps are halved rounding up, so a step stays at 1 once it gets there. With 7 rows the
        // first probe is row 3, the next is 1 or 5, and the third is one of the even rows.
        const int next = (step + 1) / 2;
        probe += keyAfter(probe) ? next : -next;
        // Rounding up can step past an end. With 9 rows the probes 4 and 7 are followed by 9,
        // which is brought back to 8.
        probe = std::clamp(probe, 0, n - 1);
        if (step == 1)
            break;
        step = next;
    }
    // With an even count the steps may stop short of the last row: with 8 rows they visit at most
    // 3, 5 and 6. Row 7 is therefore tested on its own.
    if (n % 2 == 0 && equal(n - 1))
        return n - 1;
    return -1;
}

int sqlTable::FindRowSorted(int column, const wxString& text) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    auto cell = [&](int r) { return GetCell(column, r); };
    return HalvingSearch([&](int r) { return cell(r) == text; }, [&](int r) { return text.compare(cell(r)) < 0; });
}

int sqlTable::FindRowSortedShort(int column, int16_t value) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    auto number = [&](int r) {
        const sqlData* v = m_matrix->Item(r)->GetData(column);
        // Nulls are read as 0, so the column must be ascending with its nulls standing where 0
        // would.
        return v && !v->IsNull() ? v->GetShort(0) : 0;
    };
    return HalvingSearch([&](int r) { return number(r) == value; }, [&](int r) { return number(r) < value; });
}

int sqlTable::FindRowSortedInt(int column, int32_t value) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    auto number = [&](int r) {
        const sqlData* v = m_matrix->Item(r)->GetData(column);
        return v && !v->IsNull() ? v->GetLong(0) : 0;
    };
    return HalvingSearch([&](int r) { return number(r) == value; }, [&](int r) { return number(r) < value; });
}

int sqlTable::FindRowSortedData(int column, const sqlData& value) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return -1;
    auto order = [&](int r) {
        const sqlData* v = m_matrix->Item(r)->GetData(column);
        // A row without a cell counts as lying before the value, so the search goes on to later
        // rows.
        return v ? v->Compare(value) : -1;
    };
    return HalvingSearch([&](int r) { return order(r) == 0; }, [&](int r) { return order(r) < 0; });
}

int sqlTable::FindRowById(int id) const
{
    // Works only while the ids rise from row to row. In a list with ids 1, 9, 2 the id 2 is not
    // found, because the 9 in the middle sends the search up to row 0. GetRowIndex does not depend
    // on that order.
    auto rowId = [&](int r) { return m_matrix->Item(r)->GetId(); };
    return HalvingSearch([&](int r) { return rowId(r) == id; }, [&](int r) { return rowId(r) < id; });
}

// The rows must be in primary-key order. A key with fewer fields than the primary key matches on
// its leading columns alone.
int sqlTable::FindRowByPrimaryKey(const sqlRecord& key) const
{
    return HalvingSearch([&](int r) { return CompareRowToKey(r, key) == 0; },
                         [&](int r) { return CompareRowToKey(r, key) < 0; });
}

// ---------------------------------------------------------------- primary key

int sqlTable::CompareRowToKey(int i, const sqlRecord& key) const
{
    // Negative sends the searches and UpsertRowByPrimary on to later rows, positive means the row
    // lies after the key, and 0 is a match. An index out of range also gives 0, so callers check
    // the range first.
    if (!advTools::Assert(i >= 0 && i < GetNbRows()))
        return 0;
    const sqlRow* row = m_matrix->Item(i);
    // Comparing only the fields the key has is what allows a look-up by the first columns of a
    // longer primary key. An empty key equals every row.
    const size_t n = std::min(static_cast<size_t>(key.GetCount()), m_primary.size());
    for (size_t k = 0; k < n; ++k)
    {
        const sqlData* kv = key.GetValue(static_cast<int>(k));
        const sqlData* cv = row->GetData(m_primary[k]);
        const bool keyNull = !kv || kv->IsNull();
        const bool cellNull = !cv || cv->IsNull();
        int d;
        // Nulls sort last: two nulls are equal, a null cell lies after any key value, and a row
        // with a value lies before a null key. The rows must be ordered the same way for the
        // halving search to work.
        if (keyNull && cellNull)
            d = 0;
        else if (cellNull)
            d = 1;
        else if (keyNull)
            d = -1;
        else
            d = kv->Compare(*cv);
        // The first key column that differs decides; later ones count only among equals.
        if (d != 0)
            return d;
    }
    return 0;
}

// Builds a record with a field for each of the first `count` key columns, in key order, which the
// caller must delete. Without texts the fields are only prepared, and the callers here then set
// their values.
sqlRecord* sqlTable::MakeKeyRecord(const wxString* texts, int count) const
{
    auto* key = new sqlRecord();
    for (int k = 0; k < count && static_cast<size_t>(k) < m_primary.size(); ++k)
    {
        const sqlField* column = GetColumn(m_primary[static_cast<size_t>(k)]);
        if (!column)
            continue;
        auto* field = new sqlField(*column);
        // The text is read into a field of the column's own kind, so the key is later compared as
        // a value and not as text.
        if (texts && field->GetDataPtr())
            field->GetDataPtr()->SetString(texts[k], wxString());
        key->AddField(field);
    }
    return key;
}

sqlRecord* sqlTable::MakeKeyRecordFrom(const sqlRecord& record) const
{
    sqlRecord* key = MakeKeyRecord(nullptr, static_cast<int>(m_primary.size()));
    for (size_t k = 0; k < m_primary.size() && k < static_cast<size_t>(key->GetCount()); ++k)
        key->GetFields()[k]->SetValue(record.GetValue(m_primary[k]));
    return key;
}

// Makes a key from the texts, passes it to `use` and frees it afterwards, so the result must not
// refer to the key. Fewer texts than key columns are accepted; with more, nothing is searched and
// `refused` is returned.
template <typename Result, typename Use>
Result sqlTable::WithKeyTexts(std::initializer_list<wxString> texts, Result refused, Use&& use) const
{
    if (!advTools::Assert(m_primary.size() >= texts.size()))
        return refused;
    std::unique_ptr<sqlRecord> key(MakeKeyRecord(texts.begin(), static_cast<int>(texts.size())));
    return use(*key);
}

int sqlTable::FindRowByPrimary1(const wxString& text) const
{
    // In a table whose key has two columns, this matches the first column alone and may return any
    // row of that group. GetFirstRowByPrimary1 gives its first row.
    return WithKeyTexts({text}, -1, [this](const sqlRecord& key) { return FindRowByPrimaryKey(key); });
}

int sqlTable::FindRowByPrimary2(const wxString& text1, const wxString& text2) const
{
    return WithKeyTexts({text1, text2}, -1, [this](const sqlRecord& key) { return FindRowByPrimaryKey(key); });
}

int sqlTable::GetFirstRowByPrimary(const sqlRecord& key) const
{
    int r = FindRowByPrimaryKey(key);
    // Equal rows stand together in a sorted table, so walking back reaches the first. With keys 3,
    // 5, 5, 5, 8 the search for 5 lands on row 2 and the walk ends at row 1. An answer of -1
    // passes through unchanged.
    while (r > 0 && CompareRowToKey(r - 1, key) == 0)
        --r;
    return r;
}

int sqlTable::GetFirstRowByPrimary1(const wxString& text) const
{
    return WithKeyTexts({text}, -1, [this](const sqlRecord& key) { return GetFirstRowByPrimary(key); });
}

int sqlTable::GetFirstRowByPrimary2(const wxString& text1, const wxString& text2) const
{
    return WithKeyTexts({text1, text2}, -1, [this](const sqlRecord& key) { return GetFirstRowByPrimary(key); });
}

sqlTable* sqlTable::SelectRowsByPrimary(const sqlRecord& key) const
{
    auto* table = new sqlTable(*this, false, true, true, true);
    // Starts at the first match and stops at the first row that differs, which relies on the rows
    // being sorted. Without a match the table is still returned, with nothing copied into it; the
    // caller owns it.
    for (int r = GetFirstRowByPrimary(key); r >= 0 && r < GetNbRows() && CompareRowToKey(r, key) == 0; ++r)
        table->AddRowCopy(m_matrix->Item(r));
    return table;
}

sqlTable* sqlTable::SelectRowsByPrimary1(const wxString& text) const
{
    // Null is returned only when the primary key has no column for the text; a key that matches no
    // row still gives a table.
    return WithKeyTexts({text}, static_cast<sqlTable*>(nullptr),
                        [this](const sqlRecord& key) { return SelectRowsByPrimary(key); });
}

sqlTable* sqlTable::SelectRowsByPrimary2(const wxString& text1, const wxString& text2) const
{
    return WithKeyTexts({text1, text2}, static_cast<sqlTable*>(nullptr),
                        [this](const sqlRecord& key) { return SelectRowsByPrimary(key); });
}

int sqlTable::UpsertRowByPrimary(const sqlRecord* record, bool replace)
{
    // Without a primary key every row would compare equal: nothing is
    // written rather than the first row overwritten.
    if (!advTools::Assert(!m_primary.empty()))
        return -1;
    const sqlRecord* source = record ? record : m_columns;
    std::unique_ptr<sqlRecord> key(MakeKeyRecordFrom(*source));
    const int n = GetNbRows();
    // Scans from the top because the halving search tells nothing about where a missing key
    // belongs. For keys a, b, d in order and a new key c, the first two rows are passed and the
    // new row goes in at index 2, before d, so the table stays sorted.
    for (int r = 0; r < n; ++r)
    {
        const int d = CompareRowToKey(r, *key);
        if (d < 0)
            continue;
        if (d == 0)
        {
            // Without `replace` the existing row is left as it is, and its index is returned all
            // the same; the answer does not tell a match from an insertion.
            if (replace)
                CopyRecordToRow(r, source);
            return r;
        }
        InsertRow(r, source);
        return r;
    }
    // Reached when all rows lie before the key, and also when the table is empty.
    InsertRow(n, source);
    return n;
}

// Brings each row of the other table into this one by primary key: unknown keys are inserted in
// their place, known ones overwritten only with `replace`. Each row costs a scan of this table, so
// the work grows with the product of both row counts.
void sqlTable::MergeByPrimary(const sqlTable* table, bool replace)
{
    if (!advTools::Assert(table != nullptr && !m_primary.empty()))
        return;
    const int count = table->GetNbRows();
    for (int k = 0; k < count; ++k)
    {
        // Values pass through this table's column record by position, not by name, so both tables
        // need the same column layout. What the record held before is overwritten.
        table->CopyRowToRecord(k, m_columns);
        UpsertRowByPrimary(m_columns, replace);
    }
}
