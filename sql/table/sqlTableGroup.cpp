// Condensing rows by equal values: counter tables kept among the derived
// tables, value counts, group-bys over runs of equal rows and the merge join
// built on them.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "advString.h"
#include "advTools.h"
#include "sqlTable.h"

namespace
{
// Values in the order rows are sorted with nulls last: a missing or null
// value after every other, two of them equal.
int CompareNullsLast(const sqlData* a, const sqlData* b)
{
    // A missing value and a null one count as the same thing here, so Compare is called only on
    // two values that are both present and not null.
    const bool aNull = !a || a->IsNull(), bNull = !b || b->IsNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : aNull ? 1 : -1;
    return a->Compare(*b);
}

// The first key pair of two rows that differs decides.
int CompareKeys(const sqlRow& a, const sqlIndexArray& aKeys, const sqlRow& b, const sqlIndexArray& bKeys)
{
    // The comparison stops at the end of the shorter list. With no keys at all, any two rows are
    // equal.
    for (size_t k = 0; k < aKeys.size() && k < bKeys.size(); ++k)
        if (const int c = CompareNullsLast(a.GetData(aKeys[k]), b.GetData(bKeys[k])))
            return c;
    return 0;
}

// This column is added after the keys, and the readers of a counter find it as the last column,
// not by its name.
const char kCounterColumn[] = "_count_";

// The tables derived from a table (its counters), owned and filed by name
// as a database keeps its tables: a table filed under a name already taken
// replaces the one there. Kept here rather than in an sqlBase so that tables
// need nothing from the in-memory bases built on them.
class DerivedTables : public wxObject
{
public:
    bool AddTable(sqlTable* table)
    {
        if (!advTools::Assert(table != nullptr))
            return false;
        auto& slot = m_tables[table->GetName()];
        // Filing the same table again must leave the slot alone: resetting it to the pointer it
        // already holds would delete the table and keep the dead pointer.
        if (slot.get() != table)
            slot.reset(table);
        return true;
    }
    sqlTable* GetTable(const wxString& name) const
    {
        // The table stays owned by the map. The pointer is good until another table is filed under
        // the same name.
        const auto it = m_tables.find(name);
        return it == m_tables.end() ? nullptr : it->second.get();
    }

private:
    std::map<wxString, std::unique_ptr<sqlTable>> m_tables;
};

// The table's derived tables, when it has them.
DerivedTables* DerivedBase(wxObject* derived)
{
    // The result is null both when there is no object and when the object is of another class.
    return dynamic_cast<DerivedTables*>(derived);
}

// Orders values through their own comparison, for the value counts.
struct ValueLess
{
    // Both pointers are followed without a check, so null pointers must be left out before
    // sorting, as CountValues does.
    bool operator()(const sqlData* a, const sqlData* b) const { return a->Compare(*b) < 0; }
};
} // namespace

// ---------------------------------------------------------------- counters

bool sqlTable::SetCounter(const wxString& keyColumns, const wxString& name, bool keepOrder)
{
    // Sorts the rows by the keys, then writes one counter row for each run of equal keys. Keys 2,
    // 1, 2, null, 1 give 1 counted twice, 2 counted twice and null counted once.
    sqlIndexArray keys;
    GetColumnsIndex(keyColumns, keys);
    auto* derived = DerivedBase(m_derived);
    if (!derived)
    {
        derived = new DerivedTables();
        SetDerivedTables(derived);
    }
    // Without a name the counter is filed under the text of its key columns, which is how
    // GetCounter finds one it has just had made.
    auto* counter = new sqlTable(name.empty() ? keyColumns : name);
    for (int c : keys)
        counter->AddColumn(new sqlField(*GetColumn(c)));
    const int countColumn = counter->AddColumnLong(kCounterColumn);
    counter->SetColumnWidth(countColumn, 5);

    // The sort moves the rows of this table itself. Without keepOrder they stay sorted by the
    // keys.
    if (keepOrder)
        SaveOrder();
    SortRowsAscending(keys, true);
    sqlRecord* record = counter->GetRecord();
    auto appendRun = [&](const sqlRow* first, int count) {
        // The record is reused for each run, so it is cleared first: a null key is skipped below
        // and would otherwise keep the previous run's value.
        record->SetNull(-1, true);
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const sqlData* value = first->GetData(keys[k]);
            if (value && !value->IsNull())
                record->GetField(static_cast<int>(k))->Load(value->UnLoad());
        }
        record->SetLong(countColumn, count);
        counter->AddRow(record);
    };
    const sqlRow* runFirst = nullptr;
    int count = 0;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlRow* row = GetRow(r);
        // Each row is compared with the first row of the current run, whose keys are also the ones
        // written to the counter.
        if (runFirst && CompareKeys(*runFirst, keys, *row, keys) == 0)
        {
            ++count;
            continue;
        }
        if (runFirst)
            appendRun(runFirst, count);
        runFirst = row;
        count = 1;
    }
    // No later row closes the last run, so it is written here. An empty table has no run and gives
    // a counter without rows.
    if (runFirst)
        appendRun(runFirst, count);
    if (keepOrder)
        RestoreOrder();
    // The counter now belongs to the derived tables. An older one of the same name is deleted, and
    // pointers to it obtained from GetCounter are then dead.
    return derived->AddTable(counter);
}

sqlTable* sqlTable::GetCounter(const wxString& name, bool create)
{
    auto* derived = DerivedBase(m_derived);
    sqlTable* counter = derived ? derived->GetTable(name) : nullptr;
    // A counter already filed is returned as it stands, without counting the rows again.
    if (counter || !create)
        return counter;
    // The name serves as the list of key columns here, so only a counter named after its columns
    // can be made on demand. The order of this table's rows is restored afterwards.
    SetCounter(name, wxString(), true);
    // Looked up again because SetCounter creates the derived tables when the table had none.
    derived = DerivedBase(m_derived);
    return derived ? derived->GetTable(name) : nullptr;
}

int sqlTable::GetCounterCount(const wxString& name)
{
    const sqlTable* counter = GetCounter(name, true);
    // One row stands for each distinct combination of keys, so this is the number of combinations,
    // those with nulls included.
    return advTools::Assert(counter != nullptr) ? counter->GetNbRows() : 0;
}

int sqlTable::GetCounterTotal(const wxString& name)
{
    const sqlTable* counter = GetCounter(name, true);
    if (!advTools::Assert(counter != nullptr))
        return 0;
    // For a counter made by SetCounter, the sum of the last column is the number of rows the table
    // had when it was counted.
    const int countColumn = counter->GetNbColumns() - 1;
    int total = 0;
    for (int r = 0; r < counter->GetNbRows(); ++r)
        total += counter->GetCellInt(countColumn, r);
    return total;
}

int sqlTable::GetCounterValue(const wxString& name, const wxString& keyText, wxUniChar separator, bool create)
{
    const sqlTable* counter = GetCounter(name, create);
    if (!advTools::Assert(counter != nullptr))
        return 0;
    // The number of key columns is also the index of the count column that follows them: with two
    // keys, these are columns 0 and 1 and the count is column 2.
    const int keys = counter->GetNbColumns() - 1;
    wxArrayString parts;
    if (!keyText.empty())
    {
        // One part is needed for each key, in the order of the counter's columns. With two keys
        // and the separator ";", "12; A" gives "12" and "A", while "12" alone gives the result 0.
        advString::Split(parts, keyText, static_cast<wxChar>(separator.GetValue()), advString::TRIM_BOTH);
        if (!advTools::Assert(static_cast<int>(parts.size()) == keys))
            return 0;
    }
    for (int r = 0; r < counter->GetNbRows(); ++r)
    {
        const sqlRow* row = counter->GetRow(r);
        bool match = true;
        for (int k = 0; k < keys && match; ++k)
        {
            const sqlData* value = row->GetData(k);
            const wxString text = value ? value->UnLoad() : wxString();
            // Keys are compared as text, in the form UnLoad writes: for a whole number 7, "7"
            // matches and "07" does not. An empty keyText looks for the row whose key texts are
            // all empty.
            match = keyText.empty() ? text.empty() : text == parts[static_cast<size_t>(k)];
        }
        if (match)
            return counter->GetCellInt(keys, r);
    }
    // A combination that was not found gives 0, the same result as a missing counter.
    return 0;
}

int sqlTable::GetCounterValueAt(const wxString& name, int row, bool create)
{
    const sqlTable* counter = GetCounter(name, create);
    // The row is a position in the counter, not in this table.
    if (!advTools::Assert(counter != nullptr && row >= 0 && row < counter->GetNbRows()))
        return 0;
    return counter->GetCellInt(counter->GetNbColumns() - 1, row);
}

// ---------------------------------------------------------------- value counts

sqlTable* sqlTable::CountValues(int column, sqlTable* target) const
{
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return nullptr;
    // A given target keeps its columns. It needs one named "Nb" for the counts, and its column 0
    // receives the values.
    if (target)
        target->RemoveAllRows();
    else
    {
        target = new sqlTable();
        target->AddColumn(new sqlField(*GetColumn(column)));
        target->AddColumnLong("Nb");
        // The count is shown before the value, though the value is stored first.
        target->AddVisibleColumnIndex(1);
        target->AddVisibleColumnIndex(0);
    }
    // Looked up by name because a given target may hold the counts at another position than 1.
    const int nb = target->GetIndexColumn("Nb");
    if (!advTools::Assert(nb >= 0 && target->GetNbColumns() > 0))
        return target;

    // The values in their own order, equal ones side by side; the sort is
    // stable, so each class keeps the value of its first row.
    std::vector<const sqlData*> values;
    // Only pointers to the cells of this table are gathered and sorted; the rows themselves do not
    // move.
    values.reserve(static_cast<size_t>(GetNbRows()));
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlData* value = GetRow(r)->GetData(column);
        // Nulls are not counted here, whereas SetCounter gives them a row of their own.
        if (value && !value->IsNull())
            values.push_back(value);
    }
    std::stable_sort(values.begin(), values.end(), ValueLess());
    std::vector<std::pair<const sqlData*, int>> classes;
    // Each value needs comparing only with the latest class, as equal ones are adjacent. Cells 3,
    // 1, null, 3 are sorted as 1, 3, 3 and give the classes (1, 1) and (3, 2).
    for (const sqlData* value : values)
        if (!classes.empty() && classes.back().first->Compare(*value) == 0)
            ++classes.back().second;
        else
            classes.emplace_back(value, 1);

    sqlRecord* record = target->GetRecord();
    for (const auto& [value, count] : classes)
    {
        record->SetNull(-1, true);
        record->GetField(0)->SetValue(value);
        record->SetLong(nb, count);
        target->AddRow(record);
    }
    // The classes come out in ascending order already whenever the values'
    // comparison is a consistent order; the table's sort stays for the others.
    bool ascending = true;
    for (size_t i = 1; i < classes.size() && ascending; ++i)
        ascending = classes[i - 1].first->Compare(*classes[i].first) < 0;
    if (!ascending)
        target->OrderByColumn(0, true, true);
    return target;
}

sqlTable* sqlTable::CountValuesByName(const wxString& column, sqlTable* target) const
{
    return CountValues(GetIndexColumn(column), target);
}

// ---------------------------------------------------------------- group-bys

int sqlTable::GroupBy(const sqlIndexArray& columns)
{
    // Only neighbouring rows are grouped and nothing is sorted here, so equal rows that lie apart
    // form separate groups. Values 5, 5, 7, 5 give the groups 0 to 1, 2 to 2 and 3 to 3.
    auto* groupBy = new sqlGroupBy();
    m_groupBys.m_entries.push_back(new sqlGroupIndex(groupBy, GetColumnNames(columns)));
    const int rows = GetNbRows();
    int start = 0;
    for (int b = 1; b < rows; ++b)
    {
        const sqlRow* first = GetRow(start);
        const sqlRow* row = GetRow(b);
        bool differs = false;
        for (int c : columns)
        {
            if (!advTools::Assert(c >= 0 && c < GetNbColumns()))
                continue;
            const sqlData* a = first->GetData(c);
            const sqlData* v = row->GetData(c);
            // When a value is missing the pointers are compared, so two missing values are equal
            // and a missing one differs from any present one. Null values that are present go
            // through Compare.
            if ((a && v) ? a->Compare(*v) != 0 : a != v)
            {
                differs = true;
                break;
            }
        }
        if (differs)
        {
            // Both bounds are inclusive: the group ends at the row before the one that differs,
            // and that row starts the next group.
            groupBy->m_groups.push_back(new sqlGroup(start, b - 1));
            start = b;
        }
    }
    // The last group is closed by the end of the table. An empty table still gets its entry, with
    // no groups in it.
    if (rows > 0)
        groupBy->m_groups.push_back(new sqlGroup(start, rows - 1));
    // The position serves the other group-by methods, and stays right only until an entry before
    // it is removed.
    return static_cast<int>(m_groupBys.m_entries.size()) - 1;
}

int sqlTable::GroupBy(const wxString& columns)
{
    sqlIndexArray indexes;
    GetColumnsIndex(columns, indexes);
    return GroupBy(indexes);
}

int sqlTable::GroupBy(int column)
{
    return GroupBy(sqlIndexArray{column});
}

int sqlTable::GetGroupByCount() const
{
    return static_cast<int>(m_groupBys.m_entries.size());
}

sqlGroupBy* sqlTable::GetGroupBy(int position) const
{
    if (!advTools::Assert(position >= 0 && position < GetGroupByCount()))
        return nullptr;
    return m_groupBys.m_entries[static_cast<size_t>(position)]->m_groupBy;
}

sqlGroupBy* sqlTable::GetGroupByByName(const wxString& name) const
{
    // Names may repeat, as grouping twice by the same columns adds two entries; the earliest one
    // is returned.
    for (const sqlGroupIndex* entry : m_groupBys.m_entries)
        if (entry->m_name == name)
            return entry->m_groupBy;
    return nullptr;
}

int sqlTable::GetGroupCount(int groupBy) const
{
    const sqlGroupBy* g = GetGroupBy(groupBy);
    // An invalid position gives 0, as does a group-by without groups.
    return g ? static_cast<int>(g->m_groups.size()) : 0;
}

sqlGroup* sqlTable::GetGroup(int groupBy, int group) const
{
    const sqlGroupBy* g = GetGroupBy(groupBy);
    if (!g || !advTools::Assert(group >= 0 && group < static_cast<int>(g->m_groups.size())))
        return nullptr;
    return g->m_groups[static_cast<size_t>(group)];
}

void sqlTable::RemoveGroupBy(int position)
{
    if (!advTools::Assert(position >= 0 && position < GetGroupByCount()))
        return;
    // The entries after this one move down by one, so positions kept for them no longer hold.
    auto it = m_groupBys.m_entries.begin() + position;
    delete *it;
    m_groupBys.m_entries.erase(it);
}

void sqlTable::RemoveGroupByByName(const wxString& name)
{
    for (size_t i = 0; i < m_groupBys.m_entries.size(); ++i)
        if (m_groupBys.m_entries[i]->m_name == name)
        {
            RemoveGroupBy(static_cast<int>(i));
            // Only the first entry of that name goes. The loop ends here because the erasure has
            // shifted the positions.
            return;
        }
}

// ---------------------------------------------------------------- merge join

sqlTable* sqlTable::MergeJoin(const sqlIndexArray& keys, sqlTable* other, const sqlIndexArray& otherKeys, int kind)
{
    if (!advTools::Assert(other != nullptr && keys.size() == otherKeys.size()))
        return nullptr;
    // Paired key columns must be of the same type, since their values are compared with each other
    // during the merge.
    for (size_t k = 0; k < keys.size(); ++k)
        if (!advTools::Assert(GetColumnType(keys[k]) == other->GetColumnType(otherKeys[k])))
            return nullptr;

    // Both tables are reordered and stay so after the join. The merge relies on the two sorts and
    // CompareKeys agreeing on the order, nulls last included.
    SortRowsAscending(keys, true);
    other->SortRowsAscending(otherKeys, true);
    // The groups are filed in the tables' own group-by lists while the merge runs and are taken
    // out again at the end.
    const int mine = GroupBy(keys);
    const int theirs = other->GroupBy(otherKeys);
    const sqlGroupArray& a = GetGroupBy(mine)->m_groups;
    const sqlGroupArray& b = other->GetGroupBy(theirs)->m_groups;

    auto* result = new sqlTable();
    result->AddColumns(*this);
    result->AddColumns(*other);
    // Result columns below this width come from this table and the rest from the other one: with a
    // width of 3, result column 4 is the other's column 1.
    const int width = GetNbColumns();
    sqlRecord* record = result->GetRecord();
    // One output row: this table's cells, then the other's; a missing side
    // gives null cells.
    auto append = [&](const sqlRow* left, const sqlRow* right) {
        for (int c = 0; c < record->GetCount(); ++c)
        {
            const sqlRow* side = c < width ? left : right;
            const sqlData* value = side ? side->GetData(c < width ? c : c - width) : nullptr;
            sqlField* field = record->GetField(c);
            // The record is reused, so a field without a value must be set to null or it would
            // repeat that of the previous output row.
            if (value)
                field->SetValue(value);
            else
                field->SetNull(true);
        }
        result->AddRow(record);
    };
    // Kind 1 also keeps the rows of this table that have no match, kind 2 those of the other table
    // and kind 3 both. With another kind, only matching rows come out.
    const bool keepMine = kind == 1 || kind == 3;
    const bool keepTheirs = kind == 2 || kind == 3;
    auto appendMine = [&](const sqlGroup* g) {
        for (int r = g->m_first; r <= g->m_last; ++r)
            append(GetRow(r), nullptr);
    };
    auto appendTheirs = [&](const sqlGroup* g) {
        for (int r = g->m_first; r <= g->m_last; ++r)
            append(nullptr, other->GetRow(r));
    };

    size_t i = 0, j = 0;
    // Each step consumes the group with the smaller key, or both when they are equal. Keys 1, 2,
    // 2, 4 against 2, 3 give two matched rows for key 2; kind 3 adds 1 and 4 from this table and 3
    // from the other, five rows in all.
    while (i < a.size())
    {
        // Once the other table's groups are used up, -1 makes each remaining group of this table
        // count as unmatched.
        const int order = j < b.size() ? CompareKeys(*GetRow(a[i]->m_first), keys, *other->GetRow(b[j]->m_first), otherKeys)
                                       : -1;
        if (order == 0)
        {
            // Each row of one group meets each row of the other, so groups of 2 and 3 rows give 6.
            // Null keys are equal to each other here and therefore join too.
            for (int r = a[i]->m_first; r <= a[i]->m_last; ++r)
                for (int s = b[j]->m_first; s <= b[j]->m_last; ++s)
                    append(GetRow(r), other->GetRow(s));
            ++i;
            ++j;
        }
        else if (order > 0)
        {
            if (keepTheirs)
                appendTheirs(b[j]);
            ++j;
        }
        else
        {
            if (keepMine)
                appendMine(a[i]);
            ++i;
        }
    }
    // The loop above ends with this table's groups, so those left in the other table have no
    // match.
    for (; keepTheirs && j < b.size(); ++j)
        appendTheirs(b[j]);

    // The other's first: on a join of a table with itself it is the later one.
    other->RemoveGroupBy(theirs);
    RemoveGroupBy(mine);
    // The result is a new table that the caller has to delete.
    return result;
}

sqlTable* sqlTable::MergeJoin(const wxString& keys, sqlTable* other, const wxString& otherKeys, int kind)
{
    if (!advTools::Assert(other != nullptr))
        return nullptr;
    // Each list of names is resolved in its own table; the overload called below checks that both
    // have the same length.
    sqlIndexArray mine, theirs;
    GetColumnsIndex(keys, mine);
    other->GetColumnsIndex(otherKeys, theirs);
    return MergeJoin(mine, other, theirs, kind);
}

sqlTable* sqlTable::MergeJoin(int key, sqlTable* other, int otherKey, int kind)
{
    return MergeJoin(sqlIndexArray{key}, other, sqlIndexArray{otherKey}, kind);
}
