/*
 * Holds table rows as lists of cells and matrices as lists of row pointers, and manages the memory
 * of the values inside. A new row clones the values it is given: those that report a placement
 * size share one block owned by the row, the others are allocated one by one. Each cell remembers
 * how its value was made, because the two kinds are destroyed differently. A matrix may own its
 * rows, and RemoveAt takes them out of the table's row maps before deleting them.
 */
#include "sqlRow.h"

#include <algorithm>

#include "advTools.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// ---------------------------------------------------------------- sqlCell

sqlCell& sqlCell::operator=(sqlCell&& other) noexcept
{
    // Without this test, a cell moved onto itself would free the value it is about to take. The
    // source is left empty, so a value has one owner.
    if (this != &other)
    {
        Free();
        m_value = other.m_value;
        m_placed = other.m_placed;
        other.m_value = nullptr;
        other.m_placed = false;
    }
    return *this;
}

// A placed value lives in its row's block, so only its destructor runs and the memory goes with
// the block. Another value is deleted. The cell ends empty, which makes a second call harmless.
void sqlCell::Free()
{
    if (m_value)
    {
        if (m_placed)
            m_value->~sqlData();
        else
            delete m_value;
    }
    m_value = nullptr;
    m_placed = false;
}

// Takes ownership of a value allocated with new: Free has cleared m_placed, so the value will
// later be deleted. Setting the pointer already held must do nothing, since Free would destroy it.
void sqlCell::SetData(sqlData* value)
{
    if (value == m_value)
        return;
    Free();
    m_value = value;
}

// ---------------------------------------------------------------- sqlRow

void sqlRow::Build(const sqlData* const* values, size_t count)
{
    // Sizes are rounded up to whole units, so that each placed value starts on a unit boundary.
    // With a unit of 16 bytes, a value of 40 would take (40 + 15) / 16 = 3 units.
    constexpr size_t unit = sizeof(BlockUnit);
    size_t units = 0;
    for (size_t i = 0; i < count; ++i)
        if (values[i])
            units += (values[i]->GetPlacementSize() + unit - 1) / unit;
    if (units)
        m_block.reset(new BlockUnit[units]);
    m_cells.reserve(count);
    BlockUnit* next = m_block.get();
    for (size_t i = 0; i < count; ++i)
    {
        const sqlData* v = values[i];
        if (!v)
        {
            m_cells.emplace_back();
            continue;
        }
        const size_t size = v->GetPlacementSize();
        // Such a value added no units to the count above, so it gets an allocation of its own.
        if (size == 0)
        {
            m_cells.emplace_back(v->Clone());
            continue;
        }
        sqlCell cell;
        cell.m_value = v->CloneAt(next);
        cell.m_placed = true;
        // The step uses the same rounding as the count above; otherwise values would overlap or
        // run past the block.
        next += (size + unit - 1) / unit;
        m_cells.push_back(std::move(cell));
    }
}

sqlRow::sqlRow(const sqlRow& row, int id)
    : wxObject(), m_state(row.m_state), m_stepCounter(row.m_stepCounter), m_id(id), m_mark(row.m_mark)
{
    std::vector<const sqlData*> values(row.m_cells.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = row.m_cells[i].GetData();
    Build(values.data(), values.size());
}

sqlRow::sqlRow(const sqlRecord& record, int id, int state, int mark, int stepCounter)
    : m_state(state), m_stepCounter(stepCounter), m_id(id), m_mark(mark)
{
    const sqlFieldArray& fields = record.GetFields();
    // Most records are small: their values are gathered on the stack.
    const sqlData* local[64];
    std::vector<const sqlData*> heap;
    const sqlData** values = local;
    // 64 fields still fit the stack array; 65 go to the vector.
    if (fields.size() > std::size(local))
    {
        heap.resize(fields.size());
        values = heap.data();
    }
    for (size_t i = 0; i < fields.size(); ++i)
        values[i] = fields[i]->GetDataPtr();
    Build(values, fields.size());
}

sqlRow::~sqlRow()
{
    // A row still held by a row map would leave that map pointing to freed
    // memory: the tables take rows out of their maps before deleting them.
    advTools::Assert(m_mapEntries == 0);
    // Placed values are destroyed inside the block, so the cells must go while it still exists.
    m_cells.clear();
}

// The cell takes ownership of value. A position out of range moves to the nearer end: -1 inserts
// first, a large one appends.
void sqlRow::InsertCell(int position, sqlData* value)
{
    position = std::clamp(position, 0, GetCount());
    m_cells.insert(m_cells.begin() + position, sqlCell(value));
}

void sqlRow::RemoveCells(int position, int count)
{
    if (position < 0 || position >= GetCount() || count <= 0)
        return;
    const int last = std::min(GetCount(), position + count);
    m_cells.erase(m_cells.begin() + position, m_cells.begin() + last);
}

// The cells between the two places shift by one and keep their order. In A B C D, moving 0 to 2
// gives B C A D, and moving 2 to 0 gives C A B D.
void sqlRow::MoveCell(int from, int to)
{
    if (from < 0 || from >= GetCount() || to < 0 || to >= GetCount() || from == to)
        return;
    auto begin = m_cells.begin();
    if (from < to)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
}

// ---------------------------------------------------------------- sqlMatrix

sqlMatrix::~sqlMatrix()
{
    if (m_ownsRows)
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
            delete *it;
}

int sqlMatrix::Add(sqlRow* row)
{
    m_rows.push_back(row);
    return GetCount() - 1;
}

void sqlMatrix::Insert(sqlRow* row, int position)
{
    if (!advTools::Assert(position >= 0 && position <= GetCount()))
        position = std::clamp(position, 0, GetCount());
    m_rows.insert(m_rows.begin() + position, row);
}

void sqlMatrix::RemoveAt(int position, int count)
{
    if (position < 0 || position >= GetCount() || count <= 0)
        return;
    // The range is cut at the last row: from position 3 with count 10 in a matrix of 5, rows 3 and
    // 4 go.
    const int last = std::min(GetCount(), position + count);
    auto first = m_rows.begin() + position;
    auto end = m_rows.begin() + last;
    // This comes before the deletion, because the row's destructor asserts that no map still holds
    // it.
    if (m_table)
        m_table->LeaveRowMaps(&*first, static_cast<size_t>(last - position));
    if (m_ownsRows)
        for (auto it = end; it != first;)
            delete *--it;
    m_rows.erase(first, end);
}
