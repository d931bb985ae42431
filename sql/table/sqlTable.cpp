// Table storage: construction, copies, destruction, cell spans, group-by
// holders, row maps and the upkeep of keys and maps when columns change.
#include "sqlTable.h"

#include <algorithm>

#include "advHandleTokens.h"
#include "advTools.h"

// Keeps together what a table owns and what merely points into it. The matrix holds the rows,
// while each row map holds plain pointers to the same row objects, so rows have to pass through
// LeaveRowMaps before they go. Keys, the visible list and row maps name columns by index, and
// RemapColumns translates them all after a layout change. Both paths also touch the matrix,
// because the rank index depends on the rows and on the column indexes.
wxIMPLEMENT_DYNAMIC_CLASS(sqlTable, wxObject);

// ---------------------------------------------------------------- group-by holders

sqlGroupBy::~sqlGroupBy()
{
    for (sqlGroup* group : m_groups)
        delete group;
}

void sqlGroupByIndex::Clear()
{
    for (sqlGroupIndex* entry : m_entries)
        delete entry;
    // Emptying the list lets Clear run twice: ~sqlTable calls it, then the member's own destructor
    // calls it again.
    m_entries.clear();
}

// ---------------------------------------------------------------- construction

sqlTable::sqlTable(const wxString& name) : m_name(name), m_columns(new sqlRecord()), m_matrix(new sqlMatrix(true))
{
    m_matrix->m_table = this;
}

sqlTable::sqlTable(const sqlRecord& record) : m_columns(new sqlRecord(record, true)), m_matrix(new sqlMatrix(true))
{
    m_matrix->m_table = this;
}

sqlTable::sqlTable(const sqlTable& source, bool copyRows, bool copyPrimaryKey, bool copyForeignKeys, bool ownsRows)
    : wxObject(), m_name(source.m_name), m_origin(source.m_origin), m_columns(new sqlRecord(*source.m_columns, true)),
      m_matrix(new sqlMatrix(ownsRows))
{
    m_matrix->m_table = this;
    if (copyRows)
    {
        // A view shares the source's row objects; an owning table holds
        // copies that keep their ids.
        const sqlRowArray& rows = source.m_matrix->GetRows();
        m_matrix->GetRows() = ownsRows ? NewRowCopies(rows.data(), rows.size(), true) : rows;
        // Copied rows keep their ids, so numbering goes on from the source: after a counter of 7,
        // NewRowId gives 8 and not a 1 that a copied row may hold.
        m_rowCounter = source.m_rowCounter;
    }
    if (copyPrimaryKey)
        m_primary = source.m_primary;
    // Each table deletes its own key objects, hence the copies; a copied key still points to the
    // same referenced table.
    if (copyForeignKeys)
        for (const sqlForeignKey* key : source.m_foreignKeys)
            m_foreignKeys.push_back(new sqlForeignKey(*key));
    m_visible = source.m_visible;
}

sqlTable::~sqlTable()
{
    // Script handles kept on the table find nothing from now on.
    advHandleTokens::Retire(this);
    // The row maps go first: they let go of the rows before the rows go.
    RemoveAllRowMaps();
    DropRankIndex();
    delete m_columns;
    delete m_matrix;
    delete m_derived;
    for (sqlForeignKey* key : m_foreignKeys)
        delete key;
    for (sqlCellSize* span : m_cellSizes)
        delete span;
    m_groupBys.Clear();
}

void sqlTable::SetDerivedTables(wxObject* base)
{
    // Setting the object already held must not delete it; any other value, null included, releases
    // the old one.
    if (base != m_derived)
        delete m_derived;
    m_derived = base;
}

// ---------------------------------------------------------------- cell spans

bool sqlTable::SetCellSize(int row, int column, int rows, int columns)
{
    m_cellSizes.push_back(new sqlCellSize(row, column, rows, columns));
    return true;
}

bool sqlTable::GetCellSize(int row, int column, int& rows, int& columns) const
{
    if (row < 0 || row >= GetNbRows() || column < 0 || column >= GetNbColumns())
    {
        rows = columns = -1;
        return false;
    }
    // Spans are tried in the order they were added, and the first that covers the cell answers.
    // With a span of 2 rows by 3 columns at row 2, column 1, cell (2, 1) gives 2 and 3, cell (3,
    // 3) gives 0 and 0, and cell (4, 1) gives 1 and 1.
    for (const sqlCellSize* s : m_cellSizes)
    {
        // Tested before the range below, which also contains the top-left cell and would answer 0
        // and 0 for it.
        if (s->m_row == row && s->m_column == column)
        {
            rows = s->m_rows;
            columns = s->m_columns;
            return true;
        }
        if (row >= s->m_row && row < s->m_row + s->m_rows && column >= s->m_column &&
            column < s->m_column + s->m_columns)
        {
            rows = columns = 0;
            return true;
        }
    }
    rows = columns = 1;
    return true;
}

// ---------------------------------------------------------------- row maps

sqlRowMap* sqlTable::AddRowMap(const wxString& list)
{
    auto* map = new sqlRowMap(*this, list);
    m_rowMaps.push_back(map);
    return map;
}

sqlRowMap* sqlTable::FindRowMap(const wxString& name) const
{
    for (sqlRowMap* map : m_rowMaps)
        if (map->GetName() == name)
            return map;
    return nullptr;
}

sqlRow* sqlTable::FindRowByMap(const wxString& name, const wxString& keyText) const
{
    const sqlRowMap* map = FindRowMap(name);
    return map ? map->Find(keyText) : nullptr;
}

void sqlTable::AddRowToMaps(sqlRow* row)
{
    if (!row)
        return;
    std::string key;
    for (sqlRowMap* map : m_rowMaps)
    {
        sqlRowMap::RowKeyBytes(*row, map->m_columns, key);
        map->InsertBytes(row, key);
    }
}

void sqlTable::RemoveRowFromMaps(sqlRow* row)
{
    if (row)
        LeaveRowMaps(&row, 1);
}

void sqlTable::LeaveRowMaps(sqlRow* const* rows, size_t count)
{
    // Rows leave the table: its rank index no longer holds.
    m_matrix->Touch();
    if (m_rowMaps.empty())
        return;
    std::vector<sqlRow*> held;
    // m_mapEntries tells how many map entries hold the row, so rows that are in no map cost
    // nothing further.
    for (size_t i = 0; i < count; ++i)
        if (rows[i] && rows[i]->m_mapEntries > 0)
            held.push_back(rows[i]);
    if (held.empty())
        return;
    if (held.size() <= 16)
    {
        // Each row's entry under its current key text; a row entered under
        // an older key (its cells changed since) is searched for.
        for (sqlRow* row : held)
        {
            for (sqlRowMap* map : m_rowMaps)
                map->RemoveRow(row, false);
            // A row entered under "12" whose cell now reads "13" is missed by the key look-up and
            // its m_mapEntries stays above 0; only then are the maps scanned, until the count
            // reaches 0.
            for (size_t m = 0; m < m_rowMaps.size() && row->m_mapEntries > 0; ++m)
                m_rowMaps[m]->RemoveRow(row, true);
        }
        return;
    }
    // For larger batches the rows are flagged once and each map is swept once, whatever keys the
    // rows were entered under: 1000 rows in 3 maps take 3 sweeps.
    for (sqlRow* row : held)
        row->m_leaving = true;
    for (sqlRowMap* map : m_rowMaps)
        map->RemoveLeaving();
    // The flag has to be down again afterwards, or a later sweep would take out entries of rows
    // that are not leaving.
    for (sqlRow* row : held)
        row->m_leaving = false;
}

void sqlTable::ClearRowMaps()
{
    for (sqlRowMap* map : m_rowMaps)
        map->Clear();
}

void sqlTable::ClearRowMap(const wxString& name)
{
    if (sqlRowMap* map = FindRowMap(name))
        map->Clear();
}

void sqlTable::RemoveRowMap(const wxString& name)
{
    for (auto it = m_rowMaps.begin(); it != m_rowMaps.end(); ++it)
        if ((*it)->GetName() == name)
        {
            delete *it;
            m_rowMaps.erase(it);
            // The erase invalidates the iterator, so the search ends with the first map of that
            // name.
            return;
        }
}

void sqlTable::RemoveAllRowMaps()
{
    for (sqlRowMap* map : m_rowMaps)
        delete map;
    m_rowMaps.clear();
}

void sqlTable::RebuildMapsOver(int column)
{
    // Entries stand under the cell texts read when they were made, so only maps keyed on this
    // column are refilled.
    for (sqlRowMap* map : m_rowMaps)
        if (std::find(map->m_columns.begin(), map->m_columns.end(), column) != map->m_columns.end())
        {
            map->Clear();
            map->Fill(*this);
        }
}

// ---------------------------------------------------------------- column layout upkeep

void sqlTable::RemapColumns(const std::vector<int>& newIndex)
{
    // The rank index names its columns by index.
    m_matrix->Touch();
    // With newIndex {0, -1, 1}, column 0 stays, 1 is gone and 2 becomes 1; an index beyond the
    // list, such as 5, is kept as it is.
    auto mapped = [&](int old) {
        return old >= 0 && static_cast<size_t>(old) < newIndex.size() ? newIndex[static_cast<size_t>(old)] : old;
    };
    // Rewrites the list in its own order without the removed columns and tells whether any was
    // dropped: {2, 1} becomes {1} and answers true.
    auto remapList = [&](sqlIndexArray& list) {
        sqlIndexArray out;
        out.reserve(list.size());
        bool removed = false;
        for (int old : list)
        {
            const int now = mapped(old);
            if (now < 0)
                removed = true;
            else
                out.push_back(now);
        }
        list.swap(out);
        return removed;
    };
    remapList(m_primary);
    remapList(m_visible);
    for (auto it = m_foreignKeys.begin(); it != m_foreignKeys.end();)
    {
        sqlForeignKey* key = *it;
        // Only the key's own columns are translated; m_referencedColumns is left as it stands.
        if (remapList(key->m_columns))
        {
            // A key over a column that is gone cannot stand for anything.
            delete key;
            it = m_foreignKeys.erase(it);
        }
        else
            ++it;
    }
    for (sqlRowMap* map : m_rowMaps)
    {
        // When no key column is lost, only the indexes move: the key texts and the name stay
        // valid, so the entries are kept.
        if (!remapList(map->m_columns))
            continue;
        // A key column is gone: the map now keys its remaining columns.
        map->Clear();
        wxString name;
        // Names are read through the new indexes, as are the cells in Fill, so the columns and
        // rows must already have their new layout. A map "A,B,C" that loses B is then found as
        // "A,C".
        for (size_t k = 0; k < map->m_columns.size(); ++k)
            name += (k ? "," : "") + GetColumnName(map->m_columns[k]);
        map->m_name = name;
        // A map that has lost all its columns stays in the list, empty and with an empty name;
        // filling it would give every row the same empty key.
        if (!map->m_columns.empty())
            map->Fill(*this);
    }
}
