// The rows of a table: cells holding values, row ids, states and marks, and
// the row list of a table (owning, or a view over another table's rows).
//
// Storage: a row keeps its cells and the values it is built with (from a
// record or from another row) in one block of memory of its own, so that a
// row costs two allocations whatever its number of columns. Values that
// replace them later (a column retyped, a value handed in from outside) live
// on the heap as usual; a cell knows which kind it holds. Once the column
// layout changes, the cells move to a list of their own.
#pragma once

#include <atomic>
#include <cstdint>

#include <memory>
#include <new>
#include <vector>

#include <wx/object.h>

#include "sqlField.h"

class sqlRecord;
class sqlTable;

// One cell: its value (owned), or none. One word: the value's address with
// two flags in its low bits (a value is aligned to at least 8), so that a
// row of many columns stays small.
class sqlCell
{
public:
    sqlCell() = default;
    // Takes ownership of a value made with new.
    explicit sqlCell(sqlData* value) : m_bits(reinterpret_cast<uintptr_t>(value)) {}
    sqlCell(sqlCell&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    sqlCell& operator=(sqlCell&& other) noexcept;
    sqlCell(const sqlCell&) = delete;
    sqlCell& operator=(const sqlCell&) = delete;
    ~sqlCell() { Free(); }

    sqlData* GetData() const { return reinterpret_cast<sqlData*>(m_bits & ~kFlags); }
    // Frees the current value and takes ownership of a value made with new.
    void SetData(sqlData* value);

private:
    friend class sqlRow;
    static constexpr uintptr_t kPlaced = 1; // the value lives in its row's block
    static constexpr uintptr_t kPlain = 2;  // ... and needs no destructor (IsPlacementPlain)
    static constexpr uintptr_t kFlags = kPlaced | kPlain;
    static_assert(alignof(sqlData) > kFlags);
    void Free();
    // A value built in the row's block.
    void SetPlaced(sqlData* value, bool plain)
    {
        m_bits = reinterpret_cast<uintptr_t>(value) | kPlaced | (plain ? kPlain : 0);
    }

    uintptr_t m_bits = 0;
};

using sqlCellArray = std::vector<sqlCell>;

// Memory shared by rows made one after another (a bulk load), so that
// making and freeing them costs a fraction of one allocation each: a slab
// is released with the last of its rows, kept for a later load (up to a
// bound) or freed.
class sqlRowSlabs
{
public:
    sqlRowSlabs() = default;
    sqlRowSlabs(const sqlRowSlabs&) = delete;
    sqlRowSlabs& operator=(const sqlRowSlabs&) = delete;
    ~sqlRowSlabs() { Release(); }

private:
    friend class sqlRow;
    struct Slab
    {
        // Rows in the slab, plus one while it is being filled. Atomic: a
        // table made on a worker thread may hand rows on, and rows of one
        // slab may then be freed on two threads.
        std::atomic<size_t> live;
        size_t size; // bytes, the head included
    };
    // `bytes` (a multiple of the row block unit) for a row of `slab`.
    void* Take(size_t bytes, Slab*& slab);
    void Release();
    static void Leave(Slab* slab);
    // Memory of a slab of at least `size` bytes (its size written back):
    // one freed earlier when one is kept, else new.
    static void* Reuse(size_t& size);
    // Keeps the memory of a freed slab for the next load, or frees it.
    static void Keep(void* memory, size_t size);

    Slab* m_slab = nullptr;
    unsigned char* m_next = nullptr;
    size_t m_left = 0;
    size_t m_size = 0; // of the last slab
};

class sqlRow : public wxObject
{
    struct alignas(sqlData::kPlacementAlign) BlockUnit
    {
        unsigned char bytes[sqlData::kPlacementAlign];
    };
    static constexpr size_t kUnit = sizeof(BlockUnit);

public:
    // A copy of another row (cells cloned; state, step counter and mark
    // copied) with the given id.
    sqlRow(const sqlRow& row, int id);
    // Cells holding copies of the record's values, one per field (a field
    // without value gives a cell without one).
    sqlRow(const sqlRecord& record, int id, int state = 0, int mark = sqlNoValue, int stepCounter = 0);
    sqlRow(const sqlRow&) = delete;
    sqlRow& operator=(const sqlRow&) = delete;
    ~sqlRow() override;

    // A row whose cells hold copies of `values` (none for a null pointer),
    // the row object, its cells and the values in one allocation: the form
    // of rows loaded in bulk. `units` is BlockUnits(values, count).
    // With `slabs`, the allocation is part of a slab shared with the rows
    // made before and after it.
    // With `placements`, placements[i] holds what values[i] answers to
    // GetPlacementSize (0 for none) and IsPlacementPlain, read once for every
    // row built from the same values. `spare` cells more are kept free in
    // the block, so that as many columns added later cost no new list.
    struct Placement
    {
        size_t size = 0;
        bool plain = false;
    };
    static sqlRow* NewPacked(const sqlData* const* values, size_t count, size_t units, int id,
                             sqlRowSlabs* slabs = nullptr, const Placement* placements = nullptr,
                             size_t spare = 0);
    // The block units that the cells (with `spare` free ones) and copies of
    // these values take.
    static size_t BlockUnits(const sqlData* const* values, size_t count, size_t spare = 0);
    // The block units of `cells` cells, and of a value copy of `size` bytes
    // (a GetPlacementSize); BlockUnits is their sum.
    static size_t CellUnits(size_t cells) { return (cells * sizeof(sqlCell) + kUnit - 1) / kUnit; }
    static size_t PlacementUnits(size_t size) { return (size + kUnit - 1) / kUnit; }

    // Rows are deleted with `delete` whichever way they were made.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(sqlRow* row, std::destroying_delete_t);
    // Frees the memory of a row whose construction threw.
    static void operator delete(void* p) { ::operator delete(p); }

    int GetCount() const { return m_count; }
    // The cell at i; none when out of range.
    sqlCell* GetCell(int i) { return i >= 0 && i < m_count ? &m_cells[i] : nullptr; }
    // The value of cell i; none when out of range or without value.
    sqlData* GetData(int i) const { return i >= 0 && i < m_count ? m_cells[i].GetData() : nullptr; }

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetStepCounter() const { return m_stepCounter; }
    void SetStepCounter(int step) { m_stepCounter = step; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    int GetMark() const { return m_mark; }
    void SetMark(int mark) { m_mark = mark; }

    // Makes the row what a row built from `values` with this id would be
    // (cells holding copies of them; state, step counter and mark cleared),
    // in the row's own memory: a text keeps the memory of its characters. A
    // table filled again whole reuses its rows this way (sqlMatrix::Refill).
    // False, the row unchanged, when its cells cannot take them (another
    // count, cells moved out of the block).
    bool Refill(const sqlData* const* values, size_t count, int id);
    // The same with the values of the record's fields.
    bool Refill(const sqlRecord& record, int id);

    // Column changes, kept in step with the table's column record.
    void InsertCell(int position, sqlData* value);
    void RemoveCells(int position, int count);
    void MoveCell(int from, int to);

private:
    friend class sqlRowMap;
    friend class sqlTable;


    explicit sqlRow(int id) : m_id(id) {}
    void Build(const sqlData* const* values, size_t count);
    // Makes the cells and the copies of the values in `block`, which holds
    // BlockUnits(values, count) units.
    void Construct(BlockUnit* block, const sqlData* const* values, size_t count,
                   const Placement* placements = nullptr, size_t spare = 0);
    // Calls `use` with the list of the values that `at` gives for 0 to
    // count - 1.
    template <typename At, typename Use>
    static decltype(auto) Gather(int count, At&& at, Use&& use)
    {
        // Most rows are narrow: their values are gathered on the stack.
        const sqlData* local[64] = {};
        std::vector<const sqlData*> heap;
        const sqlData** values = local;
        if (count > 64)
        {
            heap.resize(static_cast<size_t>(count));
            values = heap.data();
        }
        for (int i = 0; i < count; ++i)
            values[i] = at(i);
        return use(values, static_cast<size_t>(count));
    }
    // Moves the cells out of the block into a list that can grow or shrink.
    sqlCellArray& Spill();

    std::unique_ptr<BlockUnit[]> m_block; // declared first: freed after the cells
    sqlCellArray m_spilled;               // the cells once the column layout changed
    sqlCell* m_cells = nullptr;           // in the block, or in m_spilled
    int m_count = 0;
    int m_blockCells = 0; // cells the block has room for, spare ones included
    bool m_cellsInBlock = false;
    int m_state = 0;
    int m_stepCounter = 0;
    int m_id = 0;
    int m_mark = sqlNoValue;
    int m_mapEntries = 0;  // entries of row maps that hold this row
    bool m_leaving = false; // being taken out of a table's maps
    sqlRowSlabs::Slab* m_slab = nullptr; // the slab holding the row, if any
};

using sqlRowArray = std::vector<sqlRow*>;

// The rows of a table in their order. A list that owns its rows deletes them
// with itself (last to first) and when it removes them; a view's list only
// holds pointers to another table's rows.
class sqlMatrix : public wxObject
{
public:
    explicit sqlMatrix(bool ownsRows = true) : m_ownsRows(ownsRows) { Touch(); }
    sqlMatrix(const sqlMatrix&) = delete;
    sqlMatrix& operator=(const sqlMatrix&) = delete;
    ~sqlMatrix() override;

    // Appends the row object itself; answers its index.
    int Add(sqlRow* row);
    // Puts the row object at a position from 0 to the count.
    void Insert(sqlRow* row, int position);
    // Takes `count` rows from `position` out of the list (first out of every
    // row map of the table the list belongs to) and deletes them when the
    // list owns its rows.
    void RemoveAt(int position, int count = 1);
    void Clear() { RemoveAt(0, GetCount()); }
    // A list filled again whole: BeginRefill takes every row out as Clear
    // does, but keeps the rows it owns; TakeSpare hands them back, in the
    // order of their memory, to be filled again (sqlRow::Refill) by the rows
    // added next; EndRefill deletes those not taken. Only the memory is
    // shared: a row taken back is a new row. A list that does not own its
    // rows only drops them.
    void BeginRefill();
    sqlRow* TakeSpare();
    void EndRefill();
    // The refill of a table's list for a scope.
    class Refill
    {
    public:
        explicit Refill(sqlMatrix* matrix) : m_matrix(matrix)
        {
            if (m_matrix)
                m_matrix->BeginRefill();
        }
        ~Refill()
        {
            if (m_matrix)
                m_matrix->EndRefill();
        }
        Refill(const Refill&) = delete;
        Refill& operator=(const Refill&) = delete;

    private:
        sqlMatrix* m_matrix;
    };

    int GetCount() const { return static_cast<int>(m_rows.size()); }
    sqlRow* Item(int i) const { return m_rows[static_cast<size_t>(i)]; }
    bool OwnsRows() const { return m_ownsRows; }
    // The list itself, for operations that reorder rows.
    sqlRowArray& GetRows() { return m_rows; }
    const sqlRowArray& GetRows() const { return m_rows; }
    // A number no other list has had: it changes whenever rows join or
    // leave the list (and when the table is ranked whole), never when the
    // rows are only reordered.
    uint64_t GetStamp() const { return m_stamp; }
    void Touch();

private:
    friend class sqlTable;

    sqlRowArray m_rows;
    sqlRowArray m_spare; // rows taken out by BeginRefill, in memory order
    size_t m_spareNext = 0;
    bool m_ownsRows;
    uint64_t m_stamp = 0;
    sqlTable* m_table = nullptr; // whose row maps removed rows leave
};
