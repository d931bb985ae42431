// The rank index of a table: for each time column and group list that
// UpdateRankTime was asked about, the ranked rows of each group sorted by
// time. A new time then moves ranks by binary searches in the row's group
// and a pass over the rows between its old and new place, which are exactly
// the rows whose rank changes, where a pass over the whole table read every
// row's time and group cells twice per rank column.
//
// The index is exact while it reflects the table: it is made again when the
// row list's stamp moved (rows joined or left, the columns were laid out
// anew, or the table was ranked whole), and a column's part when the changed
// row's old time is not the one the index holds or when a row's update
// without index moved that column's times (ForgetRankTimes). Rows are named
// by their slot, their position in the list when the index was made. A part
// keeps the rank cells it moves: the cells' values stay those objects while
// the stamp stands, and a column given another class (ChangeColumn) drops
// the index.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "advTools.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "sqlTableKey.h"

class sqlTableRankIndex
{
public:
    // A ranked row of a group: its time, then its slot (ties in slot order,
    // so that every entry has one place).
    struct Entry
    {
        int32_t time;
        uint32_t slot;
        bool operator<(const Entry& other) const { return time != other.time ? time < other.time : slot < other.slot; }
    };
    // The groups of one group list: each row's group number.
    struct Grouping
    {
        sqlIndexArray columns;
        std::vector<uint32_t> groupOf;
        size_t groups = 0;
    };
    // One time column within one group list: each row's time as the index
    // holds it (0 for a row that is not ranked) and each group's ranked rows.
    struct Ranking
    {
        int column = -1;
        const Grouping* grouping = nullptr;
        std::vector<int32_t> timeOf;
        std::vector<std::vector<Entry>> groups;
        // The cells of the rank column last moved through this part, by
        // slot (none where a row has no value), and whether every one is a
        // plain whole number (sqlLong::IsPlainLong), moved in place.
        int rankColumn = -1;
        std::vector<sqlData*> rankCells;
        bool plainRanks = false;
    };

    sqlTableRankIndex(const sqlTable& table, uint64_t stamp) : stamp(stamp)
    {
        const sqlRowArray& list = table.GetMatrix()->GetRows();
        rows.assign(list.begin(), list.end());
        slots.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            slots.emplace(rows[i], static_cast<uint32_t>(i));
    }

    // The slot of a row of the table; -1 for another row.
    int64_t SlotOf(const sqlRow* row) const
    {
        const auto found = slots.find(row);
        return found == slots.end() ? -1 : found->second;
    }

    const Grouping& GroupingOf(const sqlTable& table, const sqlIndexArray& columns, uint64_t& builds)
    {
        for (const auto& grouping : groupings)
            if (grouping->columns == columns)
                return *grouping;
        ++builds;
        auto made = std::make_unique<Grouping>();
        made->columns = columns;
        made->groupOf.assign(rows.size(), 0);
        made->groups = rows.empty() ? 0 : 1;
        if (!columns.empty() && !rows.empty())
        {
            // The rows sorted by their group cells, compared as the
            // incremental ranking compares them; equal neighbours share a
            // group.
            using namespace sqlTableKey;
            const std::vector<RankColumn> info = RankColumnsOf(table, columns);
            std::vector<RankRowKeys> keys(rows.size(), RankRowKeys(info));
            std::vector<uint32_t> order(rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
            {
                keys[i].Read(*rows[i]);
                order[i] = static_cast<uint32_t>(i);
            }
            std::stable_sort(order.begin(), order.end(),
                             [&keys](uint32_t a, uint32_t b) { return keys[a].Compare(keys[b]) < 0; });
            uint32_t group = 0;
            for (size_t k = 1; k < order.size(); ++k)
            {
                if (keys[order[k]].Compare(keys[order[k - 1]]) != 0)
                    ++group;
                made->groupOf[order[k]] = group;
            }
            made->groups = group + 1;
        }
        groupings.push_back(std::move(made));
        return *groupings.back();
    }

    // The column's part within the group list; made from the cells when
    // there is none or when it holds another time for the row than `time`,
    // which is then the row's.
    Ranking& RankingOf(const sqlTable& table, int column, const Grouping& grouping, uint32_t slot, int32_t time,
                       uint64_t& builds)
    {
        Ranking* ranking = nullptr;
        for (const auto& kept : rankings)
            if (kept->column == column && kept->grouping == &grouping)
                ranking = kept.get();
        if (ranking && ranking->timeOf[slot] == time)
            return *ranking;
        ++builds;
        if (!ranking)
        {
            rankings.push_back(std::make_unique<Ranking>());
            ranking = rankings.back().get();
            ranking->column = column;
            ranking->grouping = &grouping;
        }
        ranking->timeOf.assign(rows.size(), 0);
        ranking->groups.assign(grouping.groups, {});
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const int32_t value = i == slot ? time : Ranked(table.GetRowCellInt(rows[i], column, 0));
            ranking->timeOf[i] = value;
            if (value != 0)
                ranking->groups[grouping.groupOf[i]].push_back(Entry{value, static_cast<uint32_t>(i)});
        }
        for (std::vector<Entry>& group : ranking->groups)
            std::sort(group.begin(), group.end());
        return *ranking;
    }

    // The rank cells of the part for `rankColumn`, found when the part
    // moved another column's ranks or none yet.
    void KeepRankCells(Ranking& ranking, int rankColumn) const
    {
        if (ranking.rankColumn == rankColumn && ranking.rankCells.size() == rows.size())
            return;
        ranking.rankColumn = rankColumn;
        ranking.rankCells.resize(rows.size());
        ranking.plainRanks = true;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            sqlData* cell = rows[i]->GetData(rankColumn);
            ranking.rankCells[i] = cell;
            ranking.plainRanks = ranking.plainRanks && (!cell || sqlLong::IsPlainLong(cell));
        }
    }

    // A time as the ranking reads it: 0 for a value that is no time.
    static int32_t Ranked(int32_t value) { return sqlChrono::IsTime(value) ? value : 0; }

    const uint64_t stamp;
    std::vector<sqlRow*> rows;
    std::unordered_map<const sqlRow*, uint32_t> slots;
    std::vector<std::unique_ptr<Grouping>> groupings;
    std::vector<std::unique_ptr<Ranking>> rankings;
};

void sqlTable::DropRankIndex()
{
    delete m_rankIndex;
    m_rankIndex = nullptr;
}

void sqlTable::ForgetRankTimes(const sqlIndexArray& keys)
{
    if (!m_rankIndex)
        return;
    const auto moved = [&keys](int column) { return std::find(keys.begin(), keys.end(), column) != keys.end(); };
    // A key that is also a group column moved rows between groups: the
    // index goes whole.
    for (const auto& grouping : m_rankIndex->groupings)
        if (std::any_of(grouping->columns.begin(), grouping->columns.end(), moved))
        {
            DropRankIndex();
            return;
        }
    auto& rankings = m_rankIndex->rankings;
    rankings.erase(std::remove_if(rankings.begin(), rankings.end(),
                                  [&moved](const auto& ranking) { return moved(ranking->column); }),
                   rankings.end());
}

void sqlTable::UpdateRankTime(sqlRow* row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                              const sqlIndexArray& groups)
{
    if (!advTools::Assert(row && key >= 0 && key < GetNbColumns() && rankColumn >= 0 && rankColumn < GetNbColumns()))
        return;
    for (int column : groups)
        if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
            return;
    const int32_t from = sqlTableRankIndex::Ranked(oldValue);
    const int32_t to = sqlTableRankIndex::Ranked(newValue);
    if (GetColumnType(key) == sqlTypeChronoInv)
    {
        UpdateRankLong(row, key, rankColumn, from, to, groups);
        return;
    }
    if (!m_rankIndex || m_rankIndex->stamp != m_matrix->GetStamp())
    {
        DropRankIndex();
        m_rankIndex = new sqlTableRankIndex(*this, m_matrix->GetStamp());
        ++m_rankIndexBuilds;
    }
    const int64_t slot = m_rankIndex->SlotOf(row);
    if (!advTools::Assert(slot >= 0))
        return;
    const auto at = static_cast<uint32_t>(slot);
    const sqlTableRankIndex::Grouping& grouping = m_rankIndex->GroupingOf(*this, groups, m_rankIndexBuilds);
    sqlTableRankIndex::Ranking& ranking = m_rankIndex->RankingOf(*this, key, grouping, at, from, m_rankIndexBuilds);
    std::vector<sqlTableRankIndex::Entry>& group = ranking.groups[grouping.groupOf[at]];

    // The row leaves its place; the rows it passes on its way move by one.
    if (from != 0)
    {
        const auto place = std::lower_bound(group.begin(), group.end(), sqlTableRankIndex::Entry{from, at});
        if (advTools::Assert(place != group.end() && place->slot == at))
            group.erase(place);
    }
    const auto behind = [&group](int32_t time) {
        return std::upper_bound(group.begin(), group.end(), time,
                                [](int32_t t, const sqlTableRankIndex::Entry& e) { return t < e.time; });
    };
    // Each row passed moves by one: its rank cell is changed in place (a new
    // time in front of a whole field moves every rank behind it), through
    // the cells the part keeps.
    m_rankIndex->KeepRankCells(ranking, rankColumn);
    const auto move = [&](auto first, auto last, int delta) {
        sqlData* const* cells = ranking.rankCells.data();
        if (ranking.plainRanks)
        {
            for (auto it = first; it != last; ++it)
                if (sqlData* rank = cells[it->slot])
                    static_cast<sqlLong*>(rank)->MovePlain(delta);
            return;
        }
        for (auto it = first; it != last; ++it)
            if (sqlData* rank = cells[it->slot])
                rank->SetLong(rank->GetLong(0) + delta);
    };
    if (from != 0 && to != 0)
    {
        if (to < from)
            move(behind(to), behind(from), 1);
        else if (to > from)
            move(behind(from), behind(to), -1);
    }
    else if (from != 0)
        move(behind(from), group.end(), -1);
    else if (to != 0)
        move(behind(to), group.end(), 1);

    SetRowCellInt(row, key, newValue);
    ranking.timeOf[at] = to;
    if (to == 0)
    {
        SetRowCellNull(row, rankColumn);
        return;
    }
    const sqlTableRankIndex::Entry entry{to, at};
    const auto place = std::lower_bound(group.begin(), group.end(), entry);
    // The rows ahead: every time below the row's.
    const auto ahead = std::lower_bound(group.begin(), group.end(), to,
                                        [](const sqlTableRankIndex::Entry& e, int32_t t) { return e.time < t; });
    SetRowCellInt(row, rankColumn, static_cast<int>(ahead - group.begin()) + 1);
    group.insert(place, entry);
}
