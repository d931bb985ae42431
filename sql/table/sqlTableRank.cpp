// Ranking: ranks written from order specifications over the whole table or
// within groups, and kept up to date one changed row at a time. A ranking of
// the whole table touches the row list's stamp: the rank index of
// UpdateRankTime (sqlTableRankIndex.cpp) is made again after it. A row's
// update moves only its key columns' times: the index forgets those columns'
// parts and keeps the rest (its rows and groups above all).
//
// Keys are defined by their canonical texts (the key-text operations), but
// ranking runs on every timing impulse: the passes below read each cell once
// into a key that compares exactly as its text would, without building
// texts.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "advString.h"
#include "advTools.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "sqlTableKey.h"

namespace
{
using namespace sqlTableKey;

// An empty list passes, which is how an update without groups gets through ValidUpdate. One index
// out of range fails the whole list, unlike RankRowsInGroups, which drops the bad column and goes
// on.
bool ValidColumns(const sqlTable& table, const sqlIndexArray& columns)
{
    for (int column : columns)
        if (column < 0 || column >= table.GetNbColumns())
            return false;
    return true;
}

// Writes the ranks of rows met in ranking order: equal keys share the rank
// of the first of them and a new key takes the row's position; a null-like
// key (outside NULL_OK columns) leaves the row unranked. With
// `unrankedTakePlaces` false the position counts the ranked rows only, so
// that an unranked row sorted among them takes no place from them.
class RankWriter
{
public:
    // The array behind `nullOk` is held by reference, so it must outlive the writer; both ranking
    // passes keep theirs in a local declared before it.
    RankWriter(const std::vector<RankColumn>& columns, const sqlIndexArray& nullOk, bool unrankedTakePlaces = true)
        : m_keys(columns), m_previous(columns), m_nullOk(nullOk), m_unrankedTakePlaces(unrankedTakePlaces)
    {
    }
    // The next row starts a new run of keys (a new group).
    void Restart()
    {
        m_havePrevious = false;
        m_ranked = 0;
    }
    // Rows must arrive sorted, since a key is compared only with the last ranked key. Keys 10, 10,
    // 12 at positions 1, 2, 3 get ranks 1, 1, 3. For keys 5, null, 7 at positions 1, 2, 3, the 7
    // gets rank 3 when unranked rows take places and rank 2 when they do not.
    void Write(sqlTable& table, sqlRow& row, int rankColumn, int position)
    {
        m_keys.Read(row);
        if (m_keys.AnyNullLike(&m_nullOk))
        {
            // The early return leaves m_previous and m_ranked as they were, so equal keys on both
            // sides of an unranked row still share one rank.
            table.SetRowCellNull(&row, rankColumn);
            return;
        }
        // Counted for tied rows too, so that the key after a tie skips places: with two rows at
        // rank 1, the next key gets 3.
        ++m_ranked;
        if (!m_unrankedTakePlaces)
            position = m_ranked;
        if (!m_havePrevious || m_keys.Compare(m_previous) != 0)
        {
            // The kept key changes only when a new run starts; the tied rows that follow are
            // compared with the first row of their run.
            m_previous.Keep(m_keys);
            m_havePrevious = true;
            m_rank = position;
        }
        table.SetRowCellInt(&row, rankColumn, m_rank);
    }

private:
    // m_keys holds the row being written, m_previous the key of the current run of equal ranks.
    RankRowKeys m_keys, m_previous;
    const sqlIndexArray& m_nullOk;
    const bool m_unrankedTakePlaces;
    bool m_havePrevious = false;
    int m_rank = 1;
    int m_ranked = 0;
};
} // namespace

// ================================================================ key texts

bool sqlTable::IsNullText(int column, const wxString& text) const
{
    if (!GetColumn(column))
        return false;
    RankKey key;
    RankKeyFromText(RankColumnOf(*this, column), text, key);
    return key.nullLike;
}

// One null-like text is enough for true. Lists of different lengths assert and give false, so
// callers that need to tell the two cases apart check the sizes first, as WithdrawRank and
// InsertRank do.
bool sqlTable::AnyNullText(const sqlIndexArray& columns, const wxArrayString& texts) const
{
    if (!advTools::Assert(columns.size() == texts.size()))
        return false;
    for (size_t k = 0; k < columns.size(); ++k)
        if (IsNullText(columns[k], texts[k]))
            return true;
    return false;
}

bool sqlTable::AnyNullTextExcept(const sqlIndexArray& columns, const sqlIndexArray& nullOk,
                                 const wxArrayString& texts) const
{
    if (!advTools::Assert(columns.size() == texts.size() && columns.size() == nullOk.size()))
        return false;
    // Only a flag of exactly 1 lets a column be null; another value leaves the column under the
    // null test.
    for (size_t k = 0; k < columns.size(); ++k)
        if (nullOk[k] != 1 && IsNullText(columns[k], texts[k]))
            return true;
    return false;
}

// Both texts are turned into keys under the column's own rules and the keys are compared, so the
// order is the column's and not that of the characters. An index outside the table asserts and
// reads as equal.
int sqlTable::CompareText(int column, const wxString& a, const wxString& b) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return 0;
    const RankColumn key = RankColumnOf(*this, column);
    RankKey ka, kb;
    RankKeyFromText(key, a, ka);
    RankKeyFromText(key, b, kb);
    return CompareRankKeys(key, ka, kb);
}

// The first column that differs decides. Lists of unequal length assert and the shorter one comes
// first: 2 texts against 3 give -1 without a look at the contents. Columns beyond the number of
// texts are not compared.
int sqlTable::CompareTexts(const sqlIndexArray& columns, const wxArrayString& a, const wxArrayString& b) const
{
    if (!advTools::Assert(a.size() == b.size()))
        return static_cast<int>(a.size()) - static_cast<int>(b.size());
    for (size_t k = 0; k < columns.size() && k < a.size(); ++k)
        if (const int c = CompareText(columns[k], a[k], b[k]))
            return c;
    return 0;
}

void sqlTable::GetRowTexts(const sqlRow& row, const sqlIndexArray& columns, wxArrayString& texts) const
{
    texts.clear();
    for (int column : columns)
    {
        const sqlData* value = row.GetData(column);
        // A column without data still adds an empty text, which keeps texts[k] in step with
        // columns[k] for the functions that compare the two sizes.
        texts.push_back(value ? value->UnLoad() : wxString());
    }
}

// A row that is not found leaves the list empty, not filled with one empty text per column, so the
// result then fails the size checks of the update methods when key columns are given.
void sqlTable::GetRowTextsAt(int row, const sqlIndexArray& columns, wxArrayString& texts) const
{
    texts.clear();
    if (const sqlRow* r = GetRow(row))
        GetRowTexts(*r, columns, texts);
}

// Sizes are checked before the first cell is loaded, so a mismatch changes nothing. After that a
// missing cell is passed over without a report: true means that the sizes agreed, not that each
// text was stored.
bool sqlTable::SetRowTexts(int row, const sqlIndexArray& columns, const wxArrayString& texts)
{
    if (!advTools::Assert(columns.size() == texts.size()))
        return false;
    for (size_t k = 0; k < columns.size(); ++k)
        if (sqlData* value = GetCellData(columns[k], row))
            value->Load(texts[k]);
    return true;
}

// ================================================================ full ranking

void sqlTable::SetRanking(const wxString& rankColumn, const wxString& order, const wxString& groups)
{
    sqlIndexArray columns, ascending, nullOk;
    ParseOrder(order, columns, ascending, nullOk);
    const int rank = GetIndexColumn(rankColumn);
    if (groups.empty())
    {
        RankRows(rank, columns, ascending, nullOk);
        return;
    }
    sqlIndexArray groupColumns;
    GetColumnsIndex(groups, groupColumns);
    RankRowsInGroups(rank, columns, ascending, nullOk, groupColumns);
}

// An empty group list makes the whole table one group, so both kinds of full ranking share a
// single pass.
void sqlTable::RankRows(int rankColumn, const sqlIndexArray& columns, const sqlIndexArray& ascending,
                        const sqlIndexArray& nullOk)
{
    RankRowsInGroups(rankColumn, columns, ascending, nullOk, sqlIndexArray());
}

void sqlTable::RankRowsByColumn(int rankColumn, int column)
{
    // Ascending, with null-like keys left unranked: the two flags are 1 for the direction and 0
    // for NULL_OK.
    RankRows(rankColumn, sqlIndexArray{column}, sqlIndexArray{1}, sqlIndexArray{0});
}

// Sorts the rows by group and key, then walks them once with a counter that starts again at each
// group. Groups A, A, B with keys 5, 7, 3 give counts 1, 2, 1 and the same ranks. The rows stay in
// the sorted order afterwards; a caller that needs the former order has to save and restore it
// around the call.
void sqlTable::RankRowsInGroups(int rankColumn, const sqlIndexArray& columns, const sqlIndexArray& ascending,
                                const sqlIndexArray& nullOk, const sqlIndexArray& groups, bool unrankedTakePlaces)
{
    // Comes before the check, so the stamp moves even when the rank column is refused.
    m_matrix->Touch();
    if (!advTools::Assert(rankColumn >= 0 && rankColumn < GetNbColumns()))
        return;
    // Columns outside the table fail the consistency check and are left
    // out; the others keep their flags.
    sqlIndexArray groupColumns, keyColumns, keyAscending, keyNullOk;
    for (int column : groups)
        if (advTools::Assert(column >= 0 && column < GetNbColumns()))
            groupColumns.push_back(column);
    for (size_t k = 0; k < columns.size(); ++k)
        if (advTools::Assert(columns[k] >= 0 && columns[k] < GetNbColumns()))
        {
            // The three lists grow together so that a dropped column takes its flags with it. In a
            // table of 20 columns, columns 4, 99, 7 with directions 1, 1, 0 become 4, 7 with 1, 0.
            // Flags missing at the end of a shorter list default to ascending and not NULL_OK.
            keyColumns.push_back(columns[k]);
            keyAscending.push_back(k < ascending.size() ? ascending[k] : 1);
            keyNullOk.push_back(k < nullOk.size() ? nullOk[k] : 0);
        }
    // The groups first (ascending), then the keys with their directions.
    sqlIndexArray sortColumns(groupColumns);
    sqlIndexArray sortAscending(groupColumns.size(), 1);
    // The groups have to lead the sort: the loop below sees a group's end only as a change between
    // neighbouring rows, so a group split in two would be ranked twice from 1.
    sortColumns.insert(sortColumns.end(), keyColumns.begin(), keyColumns.end());
    sortAscending.insert(sortAscending.end(), keyAscending.begin(), keyAscending.end());
    // The sort tells which rows surely share the previous row's group; only
    // the others have their group keys read and compared.
    std::vector<uint8_t> sameGroup;
    // The group column count tells the sort how many of the leading columns make up the group. The
    // marks are indexed by sorted position, as the loop below uses them.
    SortRowsMarking(sortColumns, sortAscending, true, groupColumns.size(), sameGroup);

    const std::vector<RankColumn> keyInfo = RankColumnsOf(*this, keyColumns);
    const std::vector<RankColumn> groupInfo = RankColumnsOf(*this, groupColumns);
    RankRowKeys group(groupInfo), previousGroup(groupInfo);
    RankWriter writer(keyInfo, keyNullOk, unrankedTakePlaces);
    int count = 0;
    const sqlRowArray& rows = m_matrix->GetRows();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        sqlRow& row = *rows[i];
        bool newGroup = i == 0;
        // A mark of 0 means "not known", not "different", so the keys still decide. An empty mark
        // list sends each row after the first through the comparison.
        if (!newGroup && (sameGroup.empty() || !sameGroup[i]))
        {
            // The previous row is read again rather than carried over, because rows skipped
            // through their mark never had their group key read and `group` may date from much
            // earlier.
            previousGroup.Read(*rows[i - 1]);
            group.Read(row);
            newGroup = group.Compare(previousGroup) != 0;
        }
        if (newGroup)
        {
            writer.Restart();
            count = 1;
        }
        else
            ++count;
        // The count includes rows that will stay unranked; whether they take a place is left to
        // the writer.
        writer.Write(*this, row, rankColumn, count);
    }
}

void sqlTable::RankRowsWhere(const wxString& rankColumn, const wxString& order, bool keepOrder,
                             const wxString& expression)
{
    RankRowsWhere(GetIndexColumn(rankColumn), order, keepOrder, expression);
}

// Ranks only the rows that meet the condition. The others keep the rank cell they had and take no
// position: if the first, third and fourth sorted rows match, they are written at positions 1, 2
// and 3. A matching row with a null-like key does take its position.
void sqlTable::RankRowsWhere(int rankColumn, const wxString& order, bool keepOrder, const wxString& expression)
{
    m_matrix->Touch();
    if (!advTools::Assert(rankColumn >= 0 && rankColumn < GetNbColumns()))
        return;
    sqlIndexArray columns, ascending, nullOk;
    ParseOrder(order, columns, ascending, nullOk);
    if (keepOrder)
        SaveOrder();
    SortRows(columns, ascending, true);
    // An empty expression, or one that does not compile, lets every row take
    // part; without an interpreter none does.
    std::unique_ptr<sqlRowCondition> condition = CompileRowExpression(expression);
    // Read together with `condition`: this value matters only when nothing was compiled. False
    // means that the loop writes no rank, so the old ones stay.
    const bool everyRow = !condition && (expression.empty() || sqlRowCondition::GetFactory());
    const std::vector<RankColumn> keyInfo = RankColumnsOf(*this, columns);
    RankWriter writer(keyInfo, nullOk);
    int count = 0;
    for (int i = 0; i < GetNbRows(); ++i)
        if (condition ? condition->Matches(i) : everyRow)
            writer.Write(*this, *m_matrix->Item(i), rankColumn, ++count);
    // Let go before the order is restored, while the rows still stand as they did when it was
    // evaluated.
    condition.reset();
    if (keepOrder)
        RestoreOrder();
}

// ================================================================ incremental ranking

namespace
{
// The rows that share the changed row's group, the changed row excepted.
class GroupMates
{
public:
    // The group key is read once, here. The row's group cells must therefore already hold the
    // group that is meant, and later changes to them have no effect on this object.
    GroupMates(const sqlTable& table, const sqlRow& row, const sqlIndexArray& groups)
        : m_columns(RankColumnsOf(table, groups)), m_group(m_columns), m_other(m_columns)
    {
        m_group.Read(row);
        m_row = &row;
    }
    template <typename Visit>
    void ForEach(const sqlRowArray& rows, Visit&& visit)
    {
        for (sqlRow* other : rows)
        {
            if (other == m_row)
                continue;
            // Without group columns each other row is a mate and no key is read.
            if (!m_columns.empty())
            {
                m_other.Read(*other);
                if (m_other.Compare(m_group) != 0)
                    continue;
            }
            visit(*other);
        }
    }

private:
    // Must stay declared before the two key readers: members are initialised in declaration order,
    // and both readers are built from this vector.
    std::vector<RankColumn> m_columns;
    RankRowKeys m_group, m_other;
    const sqlRow* m_row = nullptr;
};

// rank := rank + delta (a null rank reads as 0).
void MoveRank(sqlTable& table, sqlRow& row, int rankColumn, int delta)
{
    table.SetRowCellInt(&row, rankColumn, table.GetRowCellInt(&row, rankColumn, 0) + delta);
}

// The row, key, rank and group columns of an update; an assertion when any
// is missing.
bool ValidUpdate(const sqlTable& table, const sqlRow* row, const sqlIndexArray& keys, int rankColumn,
                 const sqlIndexArray& groups)
{
    return advTools::Assert(row && rankColumn >= 0 && rankColumn < table.GetNbColumns() &&
                            ValidColumns(table, keys) && ValidColumns(table, groups));
}

// The key readers of the one-column updates: a row's key (a null cell reads
// as 0), the changed row's key written, a key that leaves the changed row
// unranked, which key ranks ahead, and the rows each step leaves alone.
struct LongKeys
{
    using Value = int32_t;
    // The order of the two fields matters: callers fill them by position, as in LongKeys{key,
    // inverse}.
    int column;
    bool inverse; // an inverse time: the larger value ranks first

    Value Read(const sqlRow& row) const
    {
        const sqlData* value = row.GetData(column);
        return value && !value->IsNull() ? value->GetLong(0) : 0;
    }
    void Write(sqlTable& table, sqlRow& row, Value value) const { table.SetRowCellInt(&row, column, value); }
    static bool Unranked(Value value) { return value <= 0; }
    // Strict on purpose: equal values are ahead of neither side, which is how ties share a rank.
    // Of 100 and 200, 100 ranks first normally and 200 when `inverse` is set.
    bool Ahead(Value a, Value b) const { return inverse ? a > b : a < b; }
    static bool IgnoredByInsert(Value value) { return value <= 1; }
    bool IgnoredByWithdraw(Value value) const { return inverse && value < 0; }
};

// Offers the same operations as LongKeys, so WithdrawKey and InsertKey work with both. A new kind
// of key needs this whole set, including the Value type.
struct DoubleKeys
{
    using Value = double;
    int column;

    Value Read(const sqlRow& row) const
    {
        const sqlData* value = row.GetData(column);
        return value && !value->IsNull() ? value->GetDouble(0.0) : 0.0;
    }
    void Write(sqlTable& table, sqlRow& row, Value value) const { table.SetRowCellDouble(&row, column, value); }
    // The limit is -1 and not 0, so a row with 0 points still ranks, behind those with more.
    static bool Unranked(Value value) { return value <= -1; }
    // Points: the larger value ranks first.
    static bool Ahead(Value a, Value b) { return a > b; }
    static bool IgnoredByInsert(Value value) { return value <= -1; }
    static bool IgnoredByWithdraw(Value value) { return value <= -1; }
};

// Takes the changed row's old key out of its group: the rows ranked behind
// it move up one.
template <typename Keys>
void WithdrawKey(sqlTable& table, const sqlRowArray& rows, sqlRow& row, int rankColumn, const sqlIndexArray& groups,
                 const Keys& keys, typename Keys::Value oldValue)
{
    if (keys.Unranked(oldValue))
        return;
    GroupMates(table, row, groups).ForEach(rows, [&](sqlRow& mate) {
        const auto value = keys.Read(mate);
        if (!keys.IgnoredByWithdraw(value) && keys.Ahead(oldValue, value))
            MoveRank(table, mate, rankColumn, -1);
    });
}

// Writes the changed row's new key and ranks it in its group: the rows ranked
// behind it move down one; equal keys share a rank.
template <typename Keys>
void InsertKey(sqlTable& table, const sqlRowArray& rows, sqlRow& row, int rankColumn, const sqlIndexArray& groups,
               const Keys& keys, typename Keys::Value newValue)
{
    // Written before the unranked test so that the cell gets its new value in both cases.
    keys.Write(table, row, newValue);
    if (keys.Unranked(newValue))
    {
        table.SetRowCellNull(&row, rankColumn);
        return;
    }
    // The rank comes from counting the mates ahead, not from reading a neighbour's rank, so ties
    // among them need no special care.
    int ahead = 0;
    GroupMates(table, row, groups).ForEach(rows, [&](sqlRow& mate) {
        const auto value = keys.Read(mate);
        if (keys.IgnoredByInsert(value))
            return;
        if (keys.Ahead(value, newValue))
            ++ahead;
        else if (keys.Ahead(newValue, value))
            MoveRank(table, mate, rankColumn, 1);
    });
    table.SetRowCellInt(&row, rankColumn, ahead + 1);
}
} // namespace

// ---------------------------------------------------------------- several columns, texts

void sqlTable::WithdrawRank(int row, const sqlIndexArray& keys, int rankColumn, const wxArrayString& oldTexts,
                            const sqlIndexArray& groups)
{
    // Done before the checks, so the key columns' times are forgotten even when the update is
    // refused.
    ForgetRankTimes(keys);
    sqlRow* changed = GetRow(row);
    if (!ValidUpdate(*this, changed, keys, rankColumn, groups) || !advTools::Assert(keys.size() == oldTexts.size()))
        return;
    // A key with a null-like text held no rank, so there is no gap to close. One such text among
    // several is enough, as no NULL_OK flags are taken here.
    if (AnyNullText(keys, oldTexts))
        return;
    const std::vector<RankColumn> info = RankColumnsOf(*this, keys);
    RankRowKeys old(info), other(info);
    old.ReadTexts(oldTexts);
    GroupMates(*this, *changed, groups).ForEach(m_matrix->GetRows(), [&](sqlRow& mate) {
        other.Read(mate);
        if (other.Compare(old) > 0)
            MoveRank(*this, mate, rankColumn, -1);
    });
}

// Stores the new texts, then counts the mates ahead and pushes back those behind. It relies on the
// old key having been withdrawn first, and it finds the group from the row's present cells.
void sqlTable::InsertRank(int row, const sqlIndexArray& keys, int rankColumn, const wxArrayString& newTexts,
                          const sqlIndexArray& groups)
{
    ForgetRankTimes(keys);
    sqlRow* changed = GetRow(row);
    if (!ValidUpdate(*this, changed, keys, rankColumn, groups) || !advTools::Assert(keys.size() == newTexts.size()))
        return;
    SetRowTexts(row, keys, newTexts);
    if (AnyNullText(keys, newTexts))
    {
        // The mates keep their ranks: an unranked row takes no place among them.
        SetRowCellNull(changed, rankColumn);
        return;
    }
    const std::vector<RankColumn> info = RankColumnsOf(*this, keys);
    RankRowKeys key(info), other(info);
    key.ReadTexts(newTexts);
    int ahead = 0;
    GroupMates(*this, *changed, groups).ForEach(m_matrix->GetRows(), [&](sqlRow& mate) {
        other.Read(mate);
        // An unranked mate is neither counted nor moved. Moving it would turn its null rank into
        // 1, as MoveRank reads null as 0.
        if (other.AnyNullLike())
            return;
        const int c = other.Compare(key);
        if (c < 0)
            ++ahead;
        else if (c > 0)
            MoveRank(*this, mate, rankColumn, 1);
    });
    SetRowCellInt(changed, rankColumn, ahead + 1);
}

// The order is fixed: withdrawing leaves the mates ranked as if the row were absent, which is the
// state InsertRank starts from. Both halves use the same group, so this form is for a change of
// key, not of group.
void sqlTable::UpdateRank(int row, const sqlIndexArray& keys, int rankColumn, const wxArrayString& oldTexts,
                          const wxArrayString& newTexts, const sqlIndexArray& groups)
{
    WithdrawRank(row, keys, rankColumn, oldTexts, groups);
    InsertRank(row, keys, rankColumn, newTexts, groups);
}

// ---------------------------------------------------------------- one column, text

void sqlTable::WithdrawRankText(int row, int key, int rankColumn, const wxString& oldText, const sqlIndexArray& groups)
{
    WithdrawRank(row, sqlIndexArray{key}, rankColumn, wxArrayString(1, &oldText), groups);
}

void sqlTable::InsertRankText(int row, int key, int rankColumn, const wxString& newText, const sqlIndexArray& groups)
{
    InsertRank(row, sqlIndexArray{key}, rankColumn, wxArrayString(1, &newText), groups);
}

void sqlTable::UpdateRankText(int row, int key, int rankColumn, const wxString& oldText, const wxString& newText,
                              const sqlIndexArray& groups)
{
    WithdrawRankText(row, key, rankColumn, oldText, groups);
    InsertRankText(row, key, rankColumn, newText, groups);
}

// ---------------------------------------------------------------- by name

namespace
{
// Indexes resolved from names. `rank` and the lists are not checked here; ValidUpdate does that
// when the update runs.
struct NamedRank
{
    sqlIndexArray keys, groups;
    int rank = -1;
};

NamedRank ResolveNames(const sqlTable& table, const wxString& keys, const wxString& rank, const wxString& groups)
{
    NamedRank named;
    table.GetColumnsIndex(keys, named.keys);
    table.GetColumnsIndex(groups, named.groups);
    named.rank = table.GetIndexColumn(rank);
    return named;
}

// One text per key column: the whole text for one column, else its parts
// between "|".
wxArrayString KeyTexts(const wxString& text, size_t columns)
{
    // A single column keeps its text whole, so a "|" inside it is not a separator. For two columns
    // "12|A" gives "12" and "A". A number of parts other than the number of columns makes the
    // update assert and leave the ranks alone.
    if (columns == 1)
        return wxArrayString(1, &text);
    wxArrayString parts;
    advString::Split(parts, text, '|', advString::TRIM_BOTH);
    return parts;
}
} // namespace

void sqlTable::UpdateRankByName(int row, const wxString& keys, const wxString& rankColumn, const wxString& oldText,
                                const wxString& newText, const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, keys, rankColumn, groups);
    UpdateRank(row, named.keys, named.rank, KeyTexts(oldText, named.keys.size()),
               KeyTexts(newText, named.keys.size()), named.groups);
}

void sqlTable::WithdrawRankByName(int row, const wxString& keys, const wxString& rankColumn, const wxString& oldText,
                                  const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, keys, rankColumn, groups);
    WithdrawRank(row, named.keys, named.rank, KeyTexts(oldText, named.keys.size()), named.groups);
}

void sqlTable::InsertRankByName(int row, const wxString& keys, const wxString& rankColumn, const wxString& newText,
                                const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, keys, rankColumn, groups);
    InsertRank(row, named.keys, named.rank, KeyTexts(newText, named.keys.size()), named.groups);
}

// ---------------------------------------------------------------- integers

void sqlTable::WithdrawRankLong(sqlRow* row, int key, int rankColumn, int32_t oldValue, const sqlIndexArray& groups)
{
    ForgetRankTimes({key});
    if (ValidUpdate(*this, row, sqlIndexArray{key}, rankColumn, groups))
        WithdrawKey(*this, m_matrix->GetRows(), *row, rankColumn, groups,
                    LongKeys{key, GetColumnType(key) == sqlTypeChronoInv}, oldValue);
}

void sqlTable::InsertRankLong(sqlRow* row, int key, int rankColumn, int32_t newValue, const sqlIndexArray& groups)
{
    ForgetRankTimes({key});
    if (ValidUpdate(*this, row, sqlIndexArray{key}, rankColumn, groups))
        InsertKey(*this, m_matrix->GetRows(), *row, rankColumn, groups,
                  LongKeys{key, GetColumnType(key) == sqlTypeChronoInv}, newValue);
}

// Goes through the rows twice, once for each half, and compares group keys both times. For several
// updates in one group, GetGroupMates with UpdateRankLongAmong avoids these comparisons.
void sqlTable::UpdateRankLong(sqlRow* row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                              const sqlIndexArray& groups)
{
    WithdrawRankLong(row, key, rankColumn, oldValue, groups);
    InsertRankLong(row, key, rankColumn, newValue, groups);
}

// Collects pointers to the table's own rows, without the given row. The list describes the groups
// at the time of the call: it has to be made again when rows are removed or group cells change. It
// is empty when the arguments are refused.
void sqlTable::GetGroupMates(const sqlRow* row, const sqlIndexArray& groups, sqlRowArray& mates) const
{
    mates.clear();
    if (!advTools::Assert(row != nullptr && ValidColumns(*this, groups)))
        return;
    GroupMates(*this, *row, groups).ForEach(m_matrix->GetRows(), [&mates](sqlRow& mate) { mates.push_back(&mate); });
}

// The list stands for the group, so it must hold all the mates: a row left out keeps its rank and
// is not counted among those ahead. The changed row itself may be in the list, as it is skipped by
// address.
void sqlTable::UpdateRankLongAmong(sqlRow* row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                                   const sqlRowArray& mates)
{
    ForgetRankTimes({key});
    if (!ValidUpdate(*this, row, sqlIndexArray{key}, rankColumn, {}))
        return;
    const LongKeys keys{key, GetColumnType(key) == sqlTypeChronoInv};
    // Empty groups here mean that no group key is read, and each row of the list counts as a mate.
    WithdrawKey(*this, mates, *row, rankColumn, {}, keys, oldValue);
    InsertKey(*this, mates, *row, rankColumn, {}, keys, newValue);
}

// A row that is not found is passed on as null and stopped by the check in ValidUpdate.
void sqlTable::UpdateRankLong(int row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                              const sqlIndexArray& groups)
{
    UpdateRankLong(GetRow(row), key, rankColumn, oldValue, newValue, groups);
}

void sqlTable::UpdateRankLongByName(sqlRow* row, const wxString& key, const wxString& rankColumn, int32_t oldValue,
                                    int32_t newValue, const wxString& groups)
{
    // The key list is left empty because this form takes a single key column, looked up on its own
    // below.
    const NamedRank named = ResolveNames(*this, wxString(), rankColumn, groups);
    UpdateRankLong(row, GetIndexColumn(key), named.rank, oldValue, newValue, named.groups);
}

void sqlTable::UpdateRankLongByName(int row, const wxString& key, const wxString& rankColumn, int32_t oldValue,
                                    int32_t newValue, const wxString& groups)
{
    UpdateRankLongByName(GetRow(row), key, rankColumn, oldValue, newValue, groups);
}

void sqlTable::WithdrawRankLongByName(sqlRow* row, const wxString& key, const wxString& rankColumn, int32_t oldValue,
                                      const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, wxString(), rankColumn, groups);
    WithdrawRankLong(row, GetIndexColumn(key), named.rank, oldValue, named.groups);
}

void sqlTable::InsertRankLongByName(sqlRow* row, const wxString& key, const wxString& rankColumn, int32_t newValue,
                                    const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, wxString(), rankColumn, groups);
    InsertRankLong(row, GetIndexColumn(key), named.rank, newValue, named.groups);
}

// ---------------------------------------------------------------- decimals

void sqlTable::WithdrawRankDouble(sqlRow* row, int key, int rankColumn, double oldValue, const sqlIndexArray& groups)
{
    ForgetRankTimes({key});
    if (ValidUpdate(*this, row, sqlIndexArray{key}, rankColumn, groups))
        WithdrawKey(*this, m_matrix->GetRows(), *row, rankColumn, groups, DoubleKeys{key}, oldValue);
}

void sqlTable::InsertRankDouble(sqlRow* row, int key, int rankColumn, double newValue, const sqlIndexArray& groups)
{
    ForgetRankTimes({key});
    if (ValidUpdate(*this, row, sqlIndexArray{key}, rankColumn, groups))
        InsertKey(*this, m_matrix->GetRows(), *row, rankColumn, groups, DoubleKeys{key}, newValue);
}

// Larger values rank first. With 50, 40, 30 ranked 1, 2, 3, changing 30 to 45 withdraws nothing
// from the others, then finds one ahead, moves 40 to rank 3 and takes rank 2.
void sqlTable::UpdateRankDouble(sqlRow* row, int key, int rankColumn, double oldValue, double newValue,
                                const sqlIndexArray& groups)
{
    WithdrawRankDouble(row, key, rankColumn, oldValue, groups);
    InsertRankDouble(row, key, rankColumn, newValue, groups);
}

void sqlTable::UpdateRankDoubleByName(sqlRow* row, const wxString& key, const wxString& rankColumn, double oldValue,
                                      double newValue, const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, wxString(), rankColumn, groups);
    UpdateRankDouble(row, GetIndexColumn(key), named.rank, oldValue, newValue, named.groups);
}

// Half of an update, for a row that leaves its group or the ranking; its rank cell stays as it was
// until InsertRankDoubleByName or another write sets it.
void sqlTable::WithdrawRankDoubleByName(sqlRow* row, const wxString& key, const wxString& rankColumn,
                                        double oldValue, const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, wxString(), rankColumn, groups);
    WithdrawRankDouble(row, GetIndexColumn(key), named.rank, oldValue, named.groups);
}

void sqlTable::InsertRankDoubleByName(sqlRow* row, const wxString& key, const wxString& rankColumn, double newValue,
                                      const wxString& groups)
{
    const NamedRank named = ResolveNames(*this, wxString(), rankColumn, groups);
    InsertRankDouble(row, GetIndexColumn(key), named.rank, newValue, named.groups);
}
