#include "sqlRowMap.h"

#include <algorithm>

#include "advTools.h"
#include "sqlTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(sqlRowMap, wxObject);

namespace
{
// The maps start sized for about a hundred keys.
constexpr size_t kInitialKeys = 100;
} // namespace

sqlRowMap::sqlRowMap(const sqlTable& table, const wxString& columnList)
{
    Build(&table, columnList);
}

sqlRowMap::~sqlRowMap()
{
    Clear();
}

wxString sqlRowMap::KeyText(const sqlRow& row, const std::vector<int>& columns)
{
    if (columns.size() == 1)
    {
        const sqlData* v = row.GetData(columns[0]);
        return v ? v->UnLoad() : wxString();
    }
    wxString key;
    for (size_t k = 0; k < columns.size(); ++k)
    {
        if (k)
            key += '|';
        if (const sqlData* v = row.GetData(columns[k]))
            key += v->UnLoad();
    }
    return key;
}

bool sqlRowMap::Build(const sqlTable* table, const wxString& columnList)
{
    Clear();
    m_columns.clear();
    m_name.clear();
    if (!table)
        return false;
    const wxArrayString names = sqlField::SplitList(columnList, ',');
    for (const wxString& name : names)
    {
        const int index = table->GetIndexColumn(name);
        if (!advTools::Assert(index >= 0))
            continue;
        m_name += (m_columns.empty() ? "" : ",") + name;
        m_columns.push_back(index);
    }
    if (m_columns.empty())
        return false;
    Fill(*table);
    return true;
}

void sqlRowMap::Fill(const sqlTable& table)
{
    const sqlRowArray& rows = table.GetMatrix()->GetRows();
    m_map.reserve(std::max(kInitialKeys, rows.size()));
    for (sqlRow* row : rows)
        Insert(row, KeyText(*row, m_columns));
}

sqlRow* sqlRowMap::Find(const wxString& keyText) const
{
    const auto it = m_map.find(keyText);
    return it == m_map.end() ? nullptr : it->second;
}

bool sqlRowMap::Insert(sqlRow* row, const wxString& keyText)
{
    if (!row)
        return false;
    const bool entered = m_map.try_emplace(keyText, row).second;
    if (entered)
        ++row->m_mapEntries;
    return entered;
}

void sqlRowMap::EraseEntry(Map::iterator it)
{
    --it->second->m_mapEntries;
    m_map.erase(it);
}

void sqlRowMap::RemoveRow(sqlRow* row, bool scan)
{
    if (!scan)
    {
        const auto it = m_map.find(KeyText(*row, m_columns));
        if (it != m_map.end() && it->second == row)
            EraseEntry(it);
        return;
    }
    for (auto it = m_map.begin(); it != m_map.end();)
    {
        if (it->second == row)
        {
            --row->m_mapEntries;
            it = m_map.erase(it);
        }
        else
            ++it;
    }
}

void sqlRowMap::RemoveLeaving()
{
    for (auto it = m_map.begin(); it != m_map.end();)
    {
        if (it->second->m_leaving)
        {
            --it->second->m_mapEntries;
            it = m_map.erase(it);
        }
        else
            ++it;
    }
}

void sqlRowMap::Clear()
{
    for (auto& entry : m_map)
        --entry.second->m_mapEntries;
    m_map.clear();
}
