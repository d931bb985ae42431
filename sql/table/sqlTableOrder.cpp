// Ordering of table rows: order specifications, the heap sort, random order,
// saved orders and the "Order By " texts of keys.
//
// Every sort is the same heap sort, step for step: rows that compare equal
// end in the order it leaves them, and lists printed by earlier versions
// depend on that order. Only the cost of a comparison is ours to choose:
// sorts on value classes whose order is a plain integer key (integers,
// times, ranks) or a text read each cell's key once, then sort positions.
#include "sqlTable.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "advTools.h"
#include "sqlChrono.h"
#include "sqlField.h"
#include "sqlTableKey.h"

namespace
{
using sqlTableKey::Class;
using sqlTableKey::ReadSortKey;
using sqlTableKey::SortClassOf;
using sqlTableKey::SortKey;

const char* const kSaveOrderColumn = "__SAVE_ORDER_COLUMN__";

// The heap sort over positions 0..n-1. order(x, y) < 0: x goes before y;
// swap(a, b) exchanges two positions. The preference for the left child
// when both children are equal is part of the tie order. An antisymmetric
// order (order(r, l) is always -order(l, r)) is asked once per pair.
template <bool Antisymmetric, typename Order, typename Swap>
void HeapSort(int n, Order&& order, Swap&& swap)
{
    auto siftDown = [&](int p, int m)
    {
        for (;;)
        {
            const int l = 2 * p + 1;
            if (l > m - 1)
                return;
            if (l == m - 1)
            {
                if (order(p, l) < 0)
                    swap(p, l);
                return;
            }
            const int r = l + 1;
            int lr = 0;
            bool lrKnown = false;
            if (order(p, l) < 0)
            {
                lr = order(l, r);
                lrKnown = true;
                if (lr >= 0)
                {
                    swap(p, l);
                    p = l;
                    continue;
                }
            }
            if (order(p, r) < 0)
            {
                const int rl = Antisymmetric && lrKnown ? -lr : order(r, l);
                if (rl >= 0)
                {
                    swap(p, r);
                    p = r;
                    continue;
                }
            }
            return;
        }
    };
    for (int p = n / 2 - 1; p >= 0; --p)
        siftDown(p, n);
    if (n < 2)
        return;
    for (int m = n - 1; m >= 1; --m)
    {
        swap(0, m);
        siftDown(0, m);
    }
}

int SignOf(int64_t v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

bool IsNullCell(const sqlData* d)
{
    return d == nullptr || d->IsNull();
}

// The order of two cells of one key column: nulls by the nulls-last flag
// whatever the direction, then the values' own Compare. 0 when equal.
int CompareCells(const sqlData* x, const sqlData* y, bool ascending, bool nullsLast)
{
    const bool nx = IsNullCell(x), ny = IsNullCell(y);
    if (nx && ny)
        return 0;
    if (nx || ny)
        return (nx == nullsLast) ? 1 : -1;
    const int c = SignOf(x->Compare(*y));
    return ascending ? c : -c;
}

// How a key column's cells are compared during one sort.
enum class SortKind
{
    Values,  // through the values' Compare
    Integer, // by the integer key alone
    Pair,    // by the integer key, then the second one (times)
    Text     // by the text
};

struct SortColumn
{
    int column;
    bool ascending;
    SortKind kind;
};

__extension__ typedef unsigned __int128 Wide;

// Buffers kept from one sort to the next on each thread, so that sorting a
// big table again does not ask the system for fresh memory (the first touch
// of fresh pages costs more than the sort's own work).
struct Scratch
{
    std::vector<SortKey> keys;
    std::vector<uint64_t> words;
    std::vector<uint64_t> narrow;
    std::vector<Wide> wide;
    std::vector<uint32_t> positions;
    std::vector<uint64_t> records;
    std::vector<int> at;
    sqlRowArray rows;
    bool busy = false;
};

// The thread's buffers, or buffers of its own for a sort started while
// another one runs on the thread (from a value's Compare).
class ScratchLease
{
public:
    ScratchLease()
    {
        thread_local Scratch shared;
        if (shared.busy)
        {
            m_own = std::make_unique<Scratch>();
            m_scratch = m_own.get();
        }
        else
            m_scratch = &shared;
        m_scratch->busy = true;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    ~ScratchLease() { m_scratch->busy = false; }
    Scratch& Get() { return *m_scratch; }

private:
    std::unique_ptr<Scratch> m_own;
    Scratch* m_scratch;
};

SortKind KindOf(Class c)
{
    switch (c)
    {
    case Class::Integer:
    case Class::Rank: return SortKind::Integer;
    case Class::Time:
    case Class::TimeInverse: return SortKind::Pair;
    case Class::Text: return SortKind::Text;
    default: return SortKind::Values;
    }
}

// The keys of every row for the columns that have a key kind, row-major:
// cell (row, k) at row * count + k. A column keeps the kind Values when its
// cells are not all of one class with a key.
class SortKeys
{
public:
    SortKeys(const sqlRowArray& rows, std::vector<SortColumn>& columns, std::vector<SortKey>& storage)
        : m_count(columns.size()), m_keys(storage)
    {
        m_keys.resize(rows.size() * m_count);
        // Row by row, so that each row's cells are fetched from memory once.
        std::vector<const std::type_info*> first(m_count, nullptr);
        std::vector<Class> classes(m_count, Class::Integer);
        for (size_t r = 0; r < rows.size(); ++r)
        {
            const sqlRow* row = rows[r];
            for (size_t k = 0; k < m_count; ++k)
            {
                if (classes[k] == Class::Other)
                    continue;
                const sqlData* d = row->GetData(columns[k].column);
                SortKey& key = m_keys[r * m_count + k];
                key.null = IsNullCell(d);
                if (key.null)
                    continue;
                const std::type_info& t = typeid(*d);
                if (!first[k])
                {
                    first[k] = &t;
                    classes[k] = SortClassOf(t);
                }
                else if (&t != first[k] && t != *first[k])
                    classes[k] = Class::Other; // mixed classes: their own Compare decides
                if (classes[k] != Class::Other)
                    ReadSortKey(classes[k], *d, key);
            }
        }
        for (size_t k = 0; k < m_count; ++k)
            columns[k].kind = KindOf(classes[k]);
    }

    const SortKey& At(int row, size_t k) const { return m_keys[static_cast<size_t>(row) * m_count + k]; }

private:
    size_t m_count;
    std::vector<SortKey>& m_keys;
};

// The same heap sort on integer keys, with the rows' first positions moving
// alongside. Each sift-down follows the path of larger children (ties to the
// left) to its end and climbs back to the place of the moved key: for keys
// that are plain integers this puts every key exactly where the step-by-step
// sift-down puts it, with about half the comparisons and no unpredictable
// branch on the way down.
template <typename Key>
void HeapSortKeys(Key* keys, uint32_t* rows, int n)
{
    auto siftDown = [&](int p, int m)
    {
        const Key key = keys[p];
        int j = p;
        for (;;)
        {
            const int l = 2 * j + 1;
            if (l >= m)
                break;
            const int r = l + 1;
            j = (r < m && keys[r] > keys[l]) ? r : l;
        }
        while (j != p && key >= keys[j])
            j = (j - 1) / 2;
        Key carryKey = key;
        uint32_t carryRow = rows[p];
        for (int k = j; k != p; k = (k - 1) / 2)
        {
            std::swap(carryKey, keys[k]);
            std::swap(carryRow, rows[k]);
        }
        keys[p] = carryKey;
        rows[p] = carryRow;
    };
    for (int p = n / 2 - 1; p >= 0; --p)
        siftDown(p, n);
    for (int m = n - 1; m >= 1; --m)
    {
        std::swap(keys[0], keys[m]);
        std::swap(rows[0], rows[m]);
        siftDown(0, m);
    }
}

// Packs each row's words, from the first key down, into one key and sorts.
template <typename Key>
void SortPacked(int n, const std::vector<uint64_t>& words, const std::vector<int>& bits,
                const std::vector<uint64_t>& lows, std::vector<Key>& keys, std::vector<uint32_t>& rows,
                std::vector<int>& at)
{
    const size_t count = static_cast<size_t>(n);
    keys.resize(count);
    rows.resize(count);
    for (size_t r = 0; r < count; ++r)
    {
        Key key = 0;
        for (size_t k = 0; k < bits.size(); ++k)
            key = (key << bits[k]) | static_cast<Key>(words[k * count + r] - lows[k]);
        keys[r] = key;
        rows[r] = static_cast<uint32_t>(r);
    }
    HeapSortKeys(keys.data(), rows.data(), n);
    at.assign(rows.begin(), rows.end());
}

// The texts of a text column as their ranks among its distinct texts, in
// the order of wxString::compare: sorting by the ranks asks the same
// questions and gets the same answers as sorting by the texts.
static_assert(sizeof(wxStringCharType) == sizeof(wchar_t), "texts are wide strings");
using TextView = std::basic_string_view<wxStringCharType>;

TextView ViewOf(const wxString& text)
{
    return TextView(text.wx_str(), text.length());
}

void RankTexts(int n, size_t k, const SortKeys& cellKeys, std::unordered_map<TextView, uint32_t>& ids,
               std::vector<uint32_t>& rowRanks)
{
    // Each text once in the table of distinct texts; a run of rows with the
    // same text (rows already grouped by it) is looked up once.
    ids.clear();
    rowRanks.assign(static_cast<size_t>(n), 0);
    std::vector<TextView> distinct;
    TextView last;
    uint32_t lastId = 0;
    bool haveLast = false;
    for (int r = 0; r < n; ++r)
    {
        const SortKey& key = cellKeys.At(r, k);
        if (key.null)
            continue;
        const TextView text = ViewOf(*key.text);
        if (!haveLast || text != last)
        {
            const auto [entry, added] = ids.emplace(text, static_cast<uint32_t>(distinct.size()));
            if (added)
                distinct.push_back(text);
            lastId = entry->second;
            last = text;
            haveLast = true;
        }
        rowRanks[static_cast<size_t>(r)] = lastId;
    }
    std::vector<uint32_t> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return distinct[a] < distinct[b]; });
    std::vector<uint32_t> rankOf(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        rankOf[order[i]] = static_cast<uint32_t>(i);
    for (int r = 0; r < n; ++r)
        if (!cellKeys.At(r, k).null)
            rowRanks[static_cast<size_t>(r)] = rankOf[rowRanks[static_cast<size_t>(r)]];
}

int BitWidth(uint64_t v)
{
    int bits = 0;
    for (; v != 0; v >>= 1)
        ++bits;
    return bits;
}

// When every key is an integer, a time or a text, each cell's key becomes
// one unsigned word whose order is the cells' order, direction and place of
// nulls included (a text's word is its rank among the column's texts). The
// words of a row are packed, from the first key down, into one integer of 64
// or 128 bits when their ranges allow, else kept as a record of words. False
// when a key is of another kind.
bool OrderByWords(int n, const std::vector<SortColumn>& keys, const SortKeys& cellKeys, bool nullsLast,
                  Scratch& scratch)
{
    std::vector<int>& at = scratch.at;
    for (const SortColumn& c : keys)
        if (c.kind != SortKind::Integer && c.kind != SortKind::Pair && c.kind != SortKind::Text)
            return false;
    std::unordered_map<TextView, uint32_t> textIds;
    std::vector<uint32_t> textRanks;
    const size_t count = keys.size();
    const size_t rows = static_cast<size_t>(n);
    std::vector<uint64_t>& words = scratch.words; // column-major
    words.resize(count * rows);
    std::vector<int> bits(count);
    std::vector<uint64_t> lows(count);
    for (size_t k = 0; k < count; ++k)
    {
        const SortColumn& c = keys[k];
        // The groups of times and statuses a column holds (a few), by rank.
        std::vector<int64_t> majors;
        if (c.kind == SortKind::Pair)
        {
            for (int r = 0; r < n; ++r)
            {
                const SortKey& key = cellKeys.At(r, k);
                if (!key.null && (majors.empty() || majors.back() != key.number))
                    majors.push_back(key.number);
                if (majors.size() > 4096)
                {
                    std::sort(majors.begin(), majors.end());
                    majors.erase(std::unique(majors.begin(), majors.end()), majors.end());
                    if (majors.size() > 4096)
                        return false;
                }
            }
            std::sort(majors.begin(), majors.end());
            majors.erase(std::unique(majors.begin(), majors.end()), majors.end());
        }
        if (c.kind == SortKind::Text)
            RankTexts(n, k, cellKeys, textIds, textRanks);
        // Non-null words lie in [1, top]; a descending column turns them
        // over; nulls take 0 or top + 1.
        const uint64_t top = c.kind == SortKind::Pair ? uint64_t(1) << 45 : uint64_t(1) << 35;
        const uint64_t nullWord = nullsLast ? top + 1 : 0;
        uint64_t low = ~uint64_t(0), high = 0;
        int64_t lastMajor = 0;
        uint64_t lastRank = 0;
        bool haveLast = false;
        for (int r = 0; r < n; ++r)
        {
            const SortKey& key = cellKeys.At(r, k);
            uint64_t word = nullWord;
            if (!key.null)
            {
                if (c.kind == SortKind::Integer)
                    word = static_cast<uint64_t>(key.number + (int64_t(1) << 31)) + 1; // numbers from -2^31 to 2^33
                else if (c.kind == SortKind::Text)
                    word = uint64_t(textRanks[static_cast<size_t>(r)]) + 1;
                else
                {
                    if (!haveLast || key.number != lastMajor)
                    {
                        lastMajor = key.number;
                        lastRank = static_cast<uint64_t>(std::lower_bound(majors.begin(), majors.end(), lastMajor) -
                                                         majors.begin());
                        haveLast = true;
                    }
                    word = (lastRank << 32 | static_cast<uint32_t>(int64_t(key.second) + (int64_t(1) << 31))) + 1;
                }
                if (!c.ascending)
                    word = top - word;
            }
            words[k * rows + static_cast<size_t>(r)] = word;
            low = std::min(low, word);
            high = std::max(high, word);
        }
        lows[k] = low;
        bits[k] = BitWidth(high - low);
    }

    int total = 0;
    for (int b : bits)
        total += b;
    if (total <= 64)
    {
        SortPacked<uint64_t>(n, words, bits, lows, scratch.narrow, scratch.positions, at);
        return true;
    }
    if (total <= 128)
    {
        SortPacked<Wide>(n, words, bits, lows, scratch.wide, scratch.positions, at);
        return true;
    }

    // Records of words, the row's first position last.
    const size_t stride = count + 1;
    std::vector<uint64_t>& records = scratch.records;
    records.resize(rows * stride);
    for (size_t r = 0; r < rows; ++r)
    {
        for (size_t k = 0; k < count; ++k)
            records[r * stride + k] = words[k * rows + r];
        records[r * stride + count] = r;
    }
    uint64_t* base = records.data();
    auto order = [&](int x, int y) -> int
    {
        const uint64_t* a = base + static_cast<size_t>(x) * stride;
        const uint64_t* b = base + static_cast<size_t>(y) * stride;
        for (size_t k = 0; k < count; ++k)
            if (a[k] != b[k])
                return a[k] < b[k] ? -1 : 1;
        return 0;
    };
    HeapSort<true>(n, order,
                   [&](int x, int y)
                   {
                       std::swap_ranges(base + static_cast<size_t>(x) * stride,
                                        base + static_cast<size_t>(x + 1) * stride,
                                        base + static_cast<size_t>(y) * stride);
                   });
    at.resize(rows);
    for (size_t i = 0; i < rows; ++i)
        at[i] = static_cast<int>(records[i * stride + count]);
    return true;
}

// Any other keys: positions sorted by the cells' keys where the class has
// one, by the values' Compare otherwise.
void OrderByCells(const sqlRowArray& rows, const std::vector<SortColumn>& keys, const SortKeys& cellKeys,
                  bool nullsLast, std::vector<int>& at)
{
    const int n = static_cast<int>(rows.size());
    at.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        at[static_cast<size_t>(i)] = i;
    auto order = [&](int px, int py) -> int
    {
        const int x = at[static_cast<size_t>(px)], y = at[static_cast<size_t>(py)];
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const SortColumn& c = keys[k];
            int result = 0;
            if (c.kind == SortKind::Values)
                result = CompareCells(rows[static_cast<size_t>(x)]->GetData(c.column),
                                      rows[static_cast<size_t>(y)]->GetData(c.column), c.ascending, nullsLast);
            else
            {
                const SortKey& a = cellKeys.At(x, k);
                const SortKey& b = cellKeys.At(y, k);
                if (a.null || b.null)
                    result = a.null && b.null ? 0 : (a.null == nullsLast) ? 1 : -1;
                else
                {
                    if (c.kind == SortKind::Text)
                        result = SignOf(a.text->compare(*b.text));
                    else if (a.number != b.number)
                        result = a.number < b.number ? -1 : 1;
                    else if (c.kind == SortKind::Pair && a.second != b.second)
                        result = a.second < b.second ? -1 : 1;
                    if (!c.ascending)
                        result = -result;
                }
            }
            if (result != 0)
                return result;
        }
        return 0;
    };
    // Values' own Compare need not be antisymmetric: ask every question.
    const bool antisymmetric =
        std::none_of(keys.begin(), keys.end(), [](const SortColumn& c) { return c.kind == SortKind::Values; });
    auto swap = [&](int a, int b) { std::swap(at[static_cast<size_t>(a)], at[static_cast<size_t>(b)]); };
    if (antisymmetric)
        HeapSort<true>(n, order, swap);
    else
        HeapSort<false>(n, order, swap);
}
} // namespace

// ---------------------------------------------------------------- specifications

namespace
{
// A word of an order item, read where it stands in the specification.
struct OrderWord
{
    const wchar_t* text = nullptr;
    size_t length = 0;

    // The same as an upper-case ASCII keyword, whatever the case.
    bool Is(std::wstring_view keyword) const
    {
        if (length != keyword.size())
            return false;
        for (size_t i = 0; i < length; ++i)
            if (static_cast<wchar_t>(wxToupper(text[i])) != keyword[i])
                return false;
        return true;
    }
};
} // namespace

void sqlTable::ParseOrder(const wxString& order, sqlIndexArray& columns, sqlIndexArray& ascending,
                          sqlIndexArray& nullOk) const
{
    // Items apart by commas, each "name [DESC] [NULL_OK]" with words apart
    // by blanks; read in place, as orders are parsed at every sort. Nothing
    // after the last comma is no item; an empty item elsewhere is reported.
    const wchar_t* text = order.wc_str();
    const size_t n = order.length();
    for (size_t start = 0; start <= n;)
    {
        size_t end = start;
        while (end < n && text[end] != L',')
            ++end;
        OrderWord words[3];
        size_t count = 0;
        for (size_t i = start; i < end;)
        {
            while (i < end && wxIsspace(text[i]))
                ++i;
            size_t j = i;
            while (j < end && !wxIsspace(text[j]))
                ++j;
            if (j > i && count < 3)
                words[count] = {text + i, j - i};
            count += j > i ? 1 : 0;
            i = j;
        }
        const bool last = end >= n;
        start = end + 1;
        if (count == 0 && last)
            break;
        const int column = count == 0 ? -1 : GetIndexColumnWide(words[0].text, words[0].length);
        if (!advTools::Assert(column >= 0))
            continue;
        columns.push_back(column);
        ascending.push_back(count >= 2 && words[1].Is(L"DESC") ? 0 : 1);
        nullOk.push_back(count >= 3 && words[2].Is(L"NULL_OK") ? 1 : 0);
    }
    advTools::Assert(columns.size() == ascending.size() && columns.size() == nullOk.size());
}

void sqlTable::OrderBy(const wxString& order, bool nullsLast)
{
    sqlIndexArray columns, ascending, nullOk;
    ParseOrder(order, columns, ascending, nullOk);
    SortRows(columns, ascending, nullsLast);
}

void sqlTable::OrderByColumn(int column, bool ascending, bool nullsLast)
{
    SortRows(sqlIndexArray{column}, sqlIndexArray{ascending ? 1 : 0}, nullsLast);
}

// ---------------------------------------------------------------- sorting

int sqlTable::CompareRows(int x, int y, const sqlIndexArray& columns, const sqlIndexArray& ascending,
                          bool nullsLast) const
{
    if (!advTools::Assert(x >= 0 && x < GetNbRows() && y >= 0 && y < GetNbRows()))
        return 0;
    const sqlRow* rx = m_matrix->Item(x);
    const sqlRow* ry = m_matrix->Item(y);
    for (size_t k = 0; k < columns.size(); ++k)
    {
        const int column = columns[k];
        if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
            return 0;
        const bool up = k >= ascending.size() || ascending[k] != 0;
        const int c = CompareCells(rx->GetData(column), ry->GetData(column), up, nullsLast);
        if (c != 0)
            return c;
    }
    return 0;
}

void sqlTable::SortRows(const sqlIndexArray& columns, const sqlIndexArray& ascending, bool nullsLast)
{
    std::vector<uint8_t> same;
    SortRowsMarking(columns, ascending, nullsLast, 0, same);
}

void sqlTable::SortRowsMarking(const sqlIndexArray& columns, const sqlIndexArray& ascending, bool nullsLast,
                               size_t leading, std::vector<uint8_t>& same)
{
    same.clear();
    advTools::Assert(columns.size() == ascending.size());
    // A column outside the table makes every pair equal from that key on:
    // the keys after it never count.
    std::vector<SortColumn> keys;
    for (size_t k = 0; k < columns.size(); ++k)
    {
        if (!advTools::Assert(columns[k] >= 0 && columns[k] < GetNbColumns()))
            break;
        keys.push_back({columns[k], k >= ascending.size() || ascending[k] != 0, SortKind::Values});
    }
    // Without any key every row is equal to every other: the order stays.
    if (keys.empty())
        return;

    sqlRowArray& rows = m_matrix->GetRows();
    const int n = static_cast<int>(rows.size());
    if (n < 2)
        return;
    ScratchLease lease;
    Scratch& scratch = lease.Get();
    const SortKeys cellKeys(rows, keys, scratch.keys);
    // The sort moves positions; the rows take their places once at the end.
    const bool words = OrderByWords(n, keys, cellKeys, nullsLast, scratch);
    if (!words)
        OrderByCells(rows, keys, cellKeys, nullsLast, scratch.at);
    const std::vector<int>& at = scratch.at;
    // Equal words are equal keys (a text's word is its rank among the
    // column's distinct texts); unequal words may still be keys that the
    // caller counts as equal, so only "equal" is told for sure.
    leading = std::min(leading, keys.size());
    if (words && leading > 0)
    {
        const size_t count = static_cast<size_t>(n);
        const uint64_t* w = scratch.words.data();
        same.assign(count, 0);
        for (size_t i = 1; i < count; ++i)
        {
            const size_t a = static_cast<size_t>(at[i - 1]), b = static_cast<size_t>(at[i]);
            bool equal = true;
            for (size_t k = 0; k < leading && equal; ++k)
                equal = w[k * count + a] == w[k * count + b];
            same[i] = equal;
        }
    }
    sqlRowArray& sorted = scratch.rows;
    sorted.resize(rows.size());
    for (int i = 0; i < n; ++i)
        sorted[static_cast<size_t>(i)] = rows[static_cast<size_t>(at[static_cast<size_t>(i)])];
    rows.swap(sorted);
}

void sqlTable::SortRowsAscending(const sqlIndexArray& columns, bool nullsLast)
{
    SortRows(columns, sqlIndexArray(columns.size(), 1), nullsLast);
}

void sqlTable::SortRowsWith(const RowCompare& compare)
{
    if (!advTools::Assert(static_cast<bool>(compare)))
        return;
    // The function reads the rows where they stand: they move at each swap.
    HeapSort<false>(
        GetNbRows(), [&](int x, int y) { return -SignOf(compare(*this, x, y)); },
        [&](int a, int b) { SwapRows(a, b); });
}

void sqlTable::OrderByRowId()
{
    SortRowsWith([](const sqlTable& table, int x, int y)
                 { return SignOf(int64_t(table.GetRowId(y)) - table.GetRowId(x)); });
}

void sqlTable::SwapRows(int a, int b)
{
    if (!advTools::Assert(a >= 0 && a < GetNbRows() && b >= 0 && b < GetNbRows()))
        return;
    sqlRowArray& rows = m_matrix->GetRows();
    std::swap(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)]);
}

// ---------------------------------------------------------------- random and saved orders

void sqlTable::OrderRandom()
{
    // Draws (start orders, bib draws) depend on this: every order equally
    // likely, from a generator seeded by the system's entropy source.
    thread_local std::mt19937_64 generator = []
    {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    sqlRowArray& rows = m_matrix->GetRows();
    for (size_t i = rows.size(); i > 1; --i)
    {
        std::uniform_int_distribution<size_t> pick(0, i - 1);
        std::swap(rows[i - 1], rows[pick(generator)]);
    }
}

bool sqlTable::SaveOrder()
{
    int column = GetIndexColumn(kSaveOrderColumn);
    if (column < 0)
        column = AddColumnLong(kSaveOrderColumn);
    if (!advTools::Assert(column >= 0))
        return false;
    for (int i = 0; i < GetNbRows(); ++i)
        SetCellInt(column, i, i);
    return true;
}

bool sqlTable::RestoreOrder()
{
    const int column = GetIndexColumn(kSaveOrderColumn);
    if (!advTools::Assert(column >= 0))
        return false;
    OrderByColumn(column, true, true);
    RemoveColumnAt(column);
    return true;
}

void sqlTable::GatherEqualRows(int textColumn, int intColumn)
{
    if (!advTools::Assert(textColumn >= 0 && intColumn >= 0))
        return;
    int i = 0;
    while (i < GetNbRows())
    {
        if (GetCellInt(intColumn, i, 0) > 1)
            return;
        const wxString text = GetCell(textColumn, i, wxString(), wxString());
        int g = i + 1;
        for (int j = i + 1; j < GetNbRows(); ++j)
        {
            if (GetCell(textColumn, j, wxString(), wxString()) != text)
                continue;
            if (j != g)
            {
                InsertRowCopy(g, GetRow(j));
                RemoveRowAt(j + 1); // the row copied, one further down now
            }
            ++g;
        }
        i = g;
    }
}

void sqlTable::GatherEqualRowsByName(const wxString& textColumn, const wxString& intColumn)
{
    GatherEqualRows(GetIndexColumn(textColumn), GetIndexColumn(intColumn));
}

// ---------------------------------------------------------------- key texts

wxString sqlTable::OrderByPrimary(wxString& text, bool prefix, bool sort)
{
    text.clear();
    if (m_primary.empty())
        return text;
    wxString list;
    for (size_t k = 0; k < m_primary.size(); ++k)
    {
        if (k > 0)
            list += ", ";
        list += GetColumnName(m_primary[k]);
    }
    if (sort)
        OrderBy(list, true);
    text = prefix ? "Order By " + list : list;
    return text;
}

wxString sqlTable::GetForeignKeyOrderBy(const sqlForeignKey* key, bool referenced) const
{
    if (!key)
        return wxString();
    advTools::Assert(key->GetColumns().size() == key->GetReferencedColumns().size());
    const bool named = advTools::Assert(key->GetReferencedTable() != nullptr);
    if (referenced && !named)
        return wxString();
    const sqlTable* table = referenced ? key->GetReferencedTable() : this;
    const sqlIndexArray& columns = referenced ? key->GetReferencedColumns() : key->GetColumns();
    wxString text = "Order By ";
    for (size_t k = 0; k < columns.size(); ++k)
    {
        if (k > 0)
            text += ", ";
        text += table->GetColumnName(columns[k]);
    }
    return text;
}
