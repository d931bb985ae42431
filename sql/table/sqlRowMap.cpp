/*
 * Indexes a table's rows by the text of one or more columns. Build resolves the column names and
 * Fill enters each row under the bytes RowKeyBytes makes from its cells, while Find encodes the
 * text it is given with KeyBytes; both must produce the same bytes or lookups miss. The map does
 * not own its rows. Each entry is counted in its row's m_mapEntries, which insertions and removals
 * keep in step, so a row must outlive its entries.
 */
#include "sqlRowMap.h"

#include <algorithm>
#include <charconv>
#include <typeinfo>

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
        // The separator is written even beside a cell without value, which keeps positions apart:
        // 12, none and 7 give "12||7".
        if (k)
            key += '|';
        if (const sqlData* v = row.GetData(columns[k]))
            key += v->UnLoad();
    }
    return key;
}

void sqlRowMap::KeyBytes(const wxString& text, std::string& out)
{
    const wchar_t* chars = text.wc_str();
    const size_t length = text.length();
    for (size_t i = 0; i < length; ++i)
    {
        const uint32_t code = static_cast<uint32_t>(chars[i]);
        if (code < 0x80)
        {
            out += static_cast<char>(code);
            continue;
        }
        // No character below 0x80 produces 0xff, so it marks the four bytes of a code that follow,
        // high byte first: 0xe9 becomes ff 00 00 00 e9.
        out += '\xff';
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((code >> shift) & 0xff);
    }
}

void sqlRowMap::RowKeyBytes(const sqlRow& row, const std::vector<int>& columns, std::string& out)
{
    out.clear();
    for (size_t k = 0; k < columns.size(); ++k)
    {
        if (k)
            out += '|';
        const sqlData* v = row.GetData(columns[k]);
        if (!v)
            continue;
        // An integer's canonical text, written without a string of its own.
        // Classes are told apart by the address of their type name (once per
        // program; type_info's comparison runs strcmp on every mismatch); a
        // class not recognised this way goes through UnLoad, to the same
        // bytes.
        const char* const kind = typeid(*v).name();
        if (kind == typeid(sqlLong).name())
        {
            if (!v->IsNull())
            {
                char digits[16];
                const auto end = std::to_chars(digits, digits + sizeof digits, v->GetLong(0)).ptr;
                out.append(digits, end);
            }
            continue;
        }
        // A text is read in place: UnLoad would copy it.
        if (kind == typeid(sqlChar).name() || kind == typeid(sqlCharNumber).name())
        {
            if (!v->IsNull())
                KeyBytes(static_cast<const sqlChar*>(v)->GetText(), out);
            continue;
        }
        KeyBytes(v->UnLoad(), out);
    }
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
        // An unknown name is dropped and the rest kept: "A,X,B" without a column X gives a map on
        // A and B, named "A,B".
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
    std::string key;
    for (sqlRow* row : rows)
    {
        RowKeyBytes(*row, m_columns, key);
        InsertBytes(row, key);
    }
}

sqlRow* sqlRowMap::Find(const wxString& keyText) const
{
    std::string key;
    KeyBytes(keyText, key);
    const auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : it->second;
}

bool sqlRowMap::Insert(sqlRow* row, const wxString& keyText)
{
    std::string key;
    KeyBytes(keyText, key);
    return InsertBytes(row, key);
}

bool sqlRowMap::InsertBytes(sqlRow* row, const std::string& key)
{
    if (!row)
        return false;
    // An existing key is left alone: of several rows with equal keys the first entered stays, and
    // the later ones get false and are not counted.
    const bool entered = m_map.try_emplace(key, row).second;
    if (entered)
        ++row->m_mapEntries;
    return entered;
}

void sqlRowMap::EraseEntry(Map::iterator it)
{
    // The count drops first, because the row is reached through the entry that erase destroys.
    --it->second->m_mapEntries;
    m_map.erase(it);
}

// Without a scan the key is recomputed from the row's present cells, so this must run before they
// change.
void sqlRowMap::RemoveRow(sqlRow* row, bool scan)
{
    if (!scan)
    {
        std::string key;
        RowKeyBytes(*row, m_columns, key);
        const auto it = m_map.find(key);
        // The key may be held by another row with the same values, whose entry must stay.
        if (it != m_map.end() && it->second == row)
            EraseEntry(it);
        return;
    }
    // Comparing pointers finds the row under whatever key it was entered, including one given to
    // Insert or made from earlier values.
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

// Takes out any number of rows in one pass, instead of one search per row; m_leaving must be set
// on them beforehand.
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
