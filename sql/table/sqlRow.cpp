#include "sqlRow.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#include "advTools.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// ---------------------------------------------------------------- sqlCell

sqlCell& sqlCell::operator=(sqlCell&& other) noexcept
{
    if (this != &other)
    {
        Free();
        m_bits = other.m_bits;
        other.m_bits = 0;
    }
    return *this;
}

void sqlCell::Free()
{
    if (sqlData* value = GetData())
    {
        if (!(m_bits & kPlaced))
            delete value;
        else if (!(m_bits & kPlain))
            value->~sqlData();
    }
    m_bits = 0;
}

void sqlCell::SetData(sqlData* value)
{
    if (value == GetData())
        return;
    Free();
    m_bits = reinterpret_cast<uintptr_t>(value);
}

// ---------------------------------------------------------------- sqlRow

size_t sqlRow::BlockUnits(const sqlData* const* values, size_t count, size_t spare)
{
    constexpr size_t unit = sizeof(BlockUnit);
    static_assert(unit % alignof(sqlCell) == 0 && sizeof(sqlCell) % alignof(sqlCell) == 0);
    size_t units = CellUnits(count + spare);
    for (size_t i = 0; i < count; ++i)
        if (values[i])
            units += PlacementUnits(values[i]->GetPlacementSize());
    return units;
}

void sqlRow::Construct(BlockUnit* block, const sqlData* const* values, size_t count, const Placement* placements,
                       size_t spare)
{
    constexpr size_t unit = sizeof(BlockUnit);
    m_cells = reinterpret_cast<sqlCell*>(block);
    m_cellsInBlock = true;
    m_blockCells = static_cast<int>(count + spare);
    BlockUnit* next = block + ((count + spare) * sizeof(sqlCell) + unit - 1) / unit;
    for (size_t i = 0; i < count; ++i)
    {
        sqlCell* cell = ::new (&m_cells[i]) sqlCell();
        m_count = static_cast<int>(i) + 1; // cells made so far, should a copy throw
        const sqlData* v = values[i];
        if (!v)
            continue;
        const size_t size = placements ? placements[i].size : v->GetPlacementSize();
        if (size == 0)
        {
            cell->m_bits = reinterpret_cast<uintptr_t>(v->Clone());
            continue;
        }
        cell->SetPlaced(v->CloneAt(next), placements ? placements[i].plain : v->IsPlacementPlain());
        next += (size + unit - 1) / unit;
    }
}

void sqlRow::Build(const sqlData* const* values, size_t count)
{
    if (count == 0)
        return;
    m_block.reset(new BlockUnit[BlockUnits(values, count)]);
    Construct(m_block.get(), values, count);
}

sqlRow* sqlRow::NewPacked(const sqlData* const* values, size_t count, size_t units, int id, sqlRowSlabs* slabs,
                          const Placement* placements, size_t spare)
{
    constexpr size_t unit = sizeof(BlockUnit);
    constexpr size_t head = (sizeof(sqlRow) + unit - 1) / unit;
    static_assert(alignof(sqlRow) <= unit);
    const size_t bytes = (head + units) * unit;
    sqlRowSlabs::Slab* slab = nullptr;
    void* memory = slabs ? slabs->Take(bytes, slab) : ::operator new(bytes);
    // From here the row frees the memory with itself (operator delete).
    sqlRow* row = ::new (memory) sqlRow(id);
    row->m_slab = slab;
    if (count + spare == 0)
        return row;
    try
    {
        row->Construct(reinterpret_cast<BlockUnit*>(memory) + head, values, count, placements, spare);
    }
    catch (...)
    {
        delete row;
        throw;
    }
    return row;
}

void sqlRow::operator delete(sqlRow* row, std::destroying_delete_t)
{
    sqlRowSlabs::Slab* slab = row->m_slab;
    row->~sqlRow();
    if (slab)
        sqlRowSlabs::Leave(slab);
    else
        ::operator delete(row);
}

// ---------------------------------------------------------------- sqlRowSlabs

namespace sqlRowSlabsMemory
{
// Slabs double from the first to the last size as a load goes on: small
// tables stay small, large loads take few allocations.
constexpr size_t kFirstSlabBytes = 8 * 1024;
constexpr size_t kLastSlabBytes = 1024 * 1024;
constexpr size_t kSlabHead = (2 * sizeof(size_t) + sqlData::kPlacementAlign - 1) / sqlData::kPlacementAlign *
                             sqlData::kPlacementAlign;
// Freed slabs kept for the next load, up to this many bytes: a table loaded
// again (the usual refresh) then takes memory already mapped and warm, and
// the allocator is not asked for large blocks between the small ones of the
// rows' texts, which would make it sort all its freed small blocks first.
constexpr size_t kKeptSlabBytes = 16 * 1024 * 1024;

struct KeptSlabs
{
    std::mutex mutex;
    std::vector<std::pair<void*, size_t>> blocks;
    size_t bytes = 0;
};

KeptSlabs& Kept()
{
    // Never destroyed: rows may be freed by other static objects' destructors.
    static auto* kept = new KeptSlabs;
    return *kept;
}
} // namespace sqlRowSlabsMemory

using namespace sqlRowSlabsMemory;

void* sqlRowSlabs::Reuse(size_t& size)
{
    {
        KeptSlabs& kept = Kept();
        const std::lock_guard<std::mutex> lock(kept.mutex);
        // The smallest that fits and is at most twice the size: a small
        // table must not hold a large block for its few rows.
        size_t best = kept.blocks.size();
        for (size_t i = 0; i < kept.blocks.size(); ++i)
        {
            const size_t bytes = kept.blocks[i].second;
            if (bytes >= size && bytes / 2 <= size && (best == kept.blocks.size() || bytes < kept.blocks[best].second))
                best = i;
        }
        if (best < kept.blocks.size())
        {
            const auto [memory, bytes] = kept.blocks[best];
            kept.blocks[best] = kept.blocks.back();
            kept.blocks.pop_back();
            kept.bytes -= bytes;
            size = bytes;
            ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
            return memory;
        }
    }
    return ::operator new(size);
}

void sqlRowSlabs::Keep(void* memory, size_t size)
{
    {
        KeptSlabs& kept = Kept();
        const std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.bytes + size <= kKeptSlabBytes)
        {
            // A row read after its slab was freed is still caught.
            ASAN_POISON_MEMORY_REGION(memory, size);
            kept.blocks.emplace_back(memory, size);
            kept.bytes += size;
            return;
        }
    }
    ::operator delete(memory);
}

void* sqlRowSlabs::Take(size_t bytes, Slab*& slab)
{
    static_assert(sizeof(Slab) <= kSlabHead && alignof(Slab) <= sqlData::kPlacementAlign);
    if (!m_slab || m_left < bytes)
    {
        Release();
        m_size = m_size == 0 ? kFirstSlabBytes : std::min(kLastSlabBytes, m_size * 2);
        size_t size = std::max(m_size, kSlabHead + bytes);
        auto* memory = static_cast<unsigned char*>(Reuse(size));
        m_slab = ::new (memory) Slab{{1}, size};
        m_next = memory + kSlabHead;
        m_left = size - kSlabHead;
    }
    void* out = m_next;
    m_next += bytes;
    m_left -= bytes;
    m_slab->live.fetch_add(1, std::memory_order_relaxed);
    slab = m_slab;
    return out;
}

void sqlRowSlabs::Release()
{
    if (m_slab)
        Leave(m_slab);
    m_slab = nullptr;
    m_next = nullptr;
    m_left = 0;
}

void sqlRowSlabs::Leave(Slab* slab)
{
    if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const size_t size = slab->size;
        slab->~Slab();
        Keep(slab, size);
    }
}

sqlRow::sqlRow(const sqlRow& row, int id)
    : wxObject(), m_state(row.m_state), m_stepCounter(row.m_stepCounter), m_id(id), m_mark(row.m_mark)
{
    Gather(row.m_count, [&](int i) { return row.m_cells[i].GetData(); },
           [this](const sqlData* const* values, size_t count) { Build(values, count); });
}

sqlRow::sqlRow(const sqlRecord& record, int id, int state, int mark, int stepCounter)
    : m_state(state), m_stepCounter(stepCounter), m_id(id), m_mark(mark)
{
    const sqlFieldArray& fields = record.GetFields();
    Gather(static_cast<int>(fields.size()), [&](int i) { return fields[static_cast<size_t>(i)]->GetDataPtr(); },
           [this](const sqlData* const* values, size_t count) { Build(values, count); });
}

bool sqlRow::Refill(const sqlRecord& record, int id)
{
    const sqlFieldArray& fields = record.GetFields();
    return Gather(static_cast<int>(fields.size()),
                  [&](int i) { return fields[static_cast<size_t>(i)]->GetDataPtr(); },
                  [&](const sqlData* const* values, size_t count) { return Refill(values, count, id); });
}

sqlRow::~sqlRow()
{
    // A row still held by a row map would leave that map pointing to freed
    // memory: the tables take rows out of their maps before deleting them.
    advTools::Assert(m_mapEntries == 0);
    if (m_cellsInBlock)
        for (int i = 0; i < m_count; ++i)
            m_cells[i].~sqlCell();
    m_spilled.clear();
}

bool sqlRow::Refill(const sqlData* const* values, size_t count, int id)
{
    if (!m_cellsInBlock || static_cast<size_t>(m_count) != count || m_mapEntries != 0)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        sqlCell& cell = m_cells[i];
        const sqlData* v = values[i];
        sqlData* d = cell.GetData();
        if (!v)
        {
            cell.Free();
            continue;
        }
        // A value of the same class built in the block is made again where
        // it lies; a text only takes the other's characters.
        if (d && (cell.m_bits & sqlCell::kPlaced) && typeid(*d) == typeid(*v) && v->GetPlacementSize() > 0)
        {
            if (sqlChar* text = sqlChar::AsPlainText(d))
            {
                text->AssignCopy(*static_cast<const sqlChar*>(v));
                continue;
            }
            const bool plain = (cell.m_bits & sqlCell::kPlain) != 0;
            cell.m_bits = 0;
            d->~sqlData();
            cell.SetPlaced(v->CloneAt(d), plain);
            continue;
        }
        cell.SetData(v->Clone());
    }
    m_state = 0;
    m_stepCounter = 0;
    m_mark = sqlNoValue;
    m_id = id;
    m_leaving = false;
    return true;
}

sqlCellArray& sqlRow::Spill()
{
    if (m_cellsInBlock)
    {
        // Room for more: a column added is seldom the last.
        m_spilled.reserve(static_cast<size_t>(m_count) + static_cast<size_t>(m_count) / 4 + 4);
        for (int i = 0; i < m_count; ++i)
        {
            m_spilled.push_back(std::move(m_cells[i]));
            m_cells[i].~sqlCell();
        }
        m_cellsInBlock = false;
    }
    return m_spilled;
}

void sqlRow::InsertCell(int position, sqlData* value)
{
    if (m_cellsInBlock && m_count < m_blockCells)
    {
        // A spare cell of the block takes the last one; the cells from the
        // position on move up by one.
        position = std::clamp(position, 0, m_count);
        ::new (&m_cells[m_count]) sqlCell();
        for (int i = m_count; i > position; --i)
            m_cells[i] = std::move(m_cells[i - 1]);
        m_cells[position] = sqlCell(value);
        ++m_count;
        return;
    }
    sqlCellArray& cells = Spill();
    position = std::clamp(position, 0, GetCount());
    cells.insert(cells.begin() + position, sqlCell(value));
    m_cells = cells.data();
    m_count = static_cast<int>(cells.size());
}

void sqlRow::RemoveCells(int position, int count)
{
    if (position < 0 || position >= GetCount() || count <= 0)
        return;
    sqlCellArray& cells = Spill();
    const int last = std::min(GetCount(), position + count);
    cells.erase(cells.begin() + position, cells.begin() + last);
    m_cells = cells.data();
    m_count = static_cast<int>(cells.size());
}

void sqlRow::MoveCell(int from, int to)
{
    if (from < 0 || from >= GetCount() || to < 0 || to >= GetCount() || from == to)
        return;
    sqlCell* begin = m_cells;
    if (from < to)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
}

// ---------------------------------------------------------------- sqlMatrix

sqlMatrix::~sqlMatrix()
{
    EndRefill();
    if (m_ownsRows)
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
            delete *it;
}

void sqlMatrix::BeginRefill()
{
    EndRefill();
    if (m_rows.empty())
        return;
    Touch();
    if (m_table)
        m_table->LeaveRowMaps(m_rows.data(), m_rows.size());
    if (m_ownsRows)
    {
        m_spare.swap(m_rows);
        // Filled again in the order of their memory.
        std::sort(m_spare.begin(), m_spare.end(), std::less<sqlRow*>());
    }
    m_rows.clear();
}

sqlRow* sqlMatrix::TakeSpare()
{
    return m_spareNext < m_spare.size() ? m_spare[m_spareNext++] : nullptr;
}

void sqlMatrix::EndRefill()
{
    for (size_t i = m_spareNext; i < m_spare.size(); ++i)
        delete m_spare[i];
    m_spare.clear();
    m_spareNext = 0;
}

void sqlMatrix::Touch()
{
    static std::atomic<uint64_t> stamps{0};
    m_stamp = ++stamps;
}

int sqlMatrix::Add(sqlRow* row)
{
    Touch();
    m_rows.push_back(row);
    return GetCount() - 1;
}

void sqlMatrix::Insert(sqlRow* row, int position)
{
    if (!advTools::Assert(position >= 0 && position <= GetCount()))
        position = std::clamp(position, 0, GetCount());
    Touch();
    m_rows.insert(m_rows.begin() + position, row);
}

void sqlMatrix::RemoveAt(int position, int count)
{
    if (position < 0 || position >= GetCount() || count <= 0)
        return;
    Touch();
    const int last = std::min(GetCount(), position + count);
    auto first = m_rows.begin() + position;
    auto end = m_rows.begin() + last;
    if (m_table)
        m_table->LeaveRowMaps(&*first, static_cast<size_t>(last - position));
    // First to last: rows loaded together lie in memory in that order, and
    // freeing them in the order they were made reads that memory forwards.
    if (m_ownsRows)
        for (auto it = first; it != end; ++it)
            delete *it;
    m_rows.erase(first, end);
}
