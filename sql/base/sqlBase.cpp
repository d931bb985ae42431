// The database in memory: its tables by name, copies, name paths and the XML
// document of a whole database.
#include "sqlBase.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advAtomicFile.h"
#include "advHandleTokens.h"
#include "advMessage.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "sqlTable.h"

// Owns a set of tables through a sorted map whose keys must stay equal to the tables' names, since
// lookups go by that key. The accessors work down from the map to a table, then to its column
// record or its rows, and give null or the default when the table is missing. Copying and XML
// reading both build new tables from existing ones and file them with AddTable, which is where
// ownership passes to the base. Table pointers handed out still belong to the base and die with
// their table.
wxIMPLEMENT_DYNAMIC_CLASS(sqlBase, wxObject);

// ---------------------------------------------------------------- construction

sqlBase::sqlBase(const sqlBase& source, bool withRows) : wxObject()
{
    for (const auto& [name, table] : source.m_tables)
        AddTable(new sqlTable(*table, withRows, true, true, true));
    // Runs after the loop because a key may refer to a table that is copied later; until then the
    // copied keys still point at the source's tables.
    RebindForeignKeys();
}

sqlBase::~sqlBase()
{
    advHandleTokens::Retire(this);
    RemoveAllTables();
}

sqlBase* sqlBase::Clone(bool withRows) const
{
    return new sqlBase(*this, withRows);
}

// The old target is read for its name, so the tables the keys pointed at before must still be
// alive here.
void sqlBase::RebindForeignKeys()
{
    for (const auto& [name, table] : m_tables)
        for (int k = 0; k < table->GetNbForeignKeys(); ++k)
        {
            sqlForeignKey* key = table->GetForeignKey(k);
            const sqlTable* referenced = key->GetReferencedTable();
            key->SetReferencedTable(referenced ? GetTable(referenced->GetName()) : nullptr);
        }
}

// ---------------------------------------------------------------- tables

bool sqlBase::AddTable(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    // try_emplace leaves an existing entry alone, so the old table can be deleted before its slot
    // is reused. Filing the same pointer twice changes nothing; without the pointer comparison the
    // table would be deleted and then kept.
    auto [it, added] = m_tables.try_emplace(table->GetName(), table);
    if (!added && it->second != table)
    {
        delete it->second;
        it->second = table;
    }
    return true;
}

sqlTable* sqlBase::GetTable(const wxString& name) const
{
    const auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second;
}

// Walks the map from its start, so the cost grows with the position. Positions shift when a table
// is added or removed before them.
sqlTable* sqlBase::GetTableByIndex(int position) const
{
    if (!advTools::Assert(position >= 0 && position < GetNbTables()))
        return nullptr;
    return std::next(m_tables.begin(), position)->second;
}

bool sqlBase::RemoveTable(const wxString& name)
{
    const auto it = m_tables.find(name);
    if (it == m_tables.end())
        return false;
    // The erase goes by iterator, so `name` is not read after the delete, even if it refers to
    // text inside the table.
    delete it->second;
    m_tables.erase(it);
    return true;
}

bool sqlBase::RemoveTableObject(const sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    // Only the table itself: another table filed under that name stays.
    const auto it = m_tables.find(table->GetName());
    if (it == m_tables.end() || it->second != table)
        return false;
    delete it->second;
    m_tables.erase(it);
    return true;
}

void sqlBase::RemoveAllTables()
{
    for (auto& [name, table] : m_tables)
        delete table;
    m_tables.clear();
}

bool sqlBase::RenameTable(const wxString& oldName, const wxString& newName)
{
    const auto it = m_tables.find(oldName);
    if (it == m_tables.end())
        return false;
    // Checked after the lookup, so renaming a missing table to its own name still gives false.
    if (oldName == newName)
        return true;
    // Renaming onto a name in use would delete the other table.
    if (m_tables.count(newName))
        return false;
    // Holds the table while no entry does. A map key cannot be changed in place, so the entry is
    // taken out and made again; SetName alone would leave the table filed under its old name.
    sqlTable* table = it->second;
    m_tables.erase(it);
    table->SetName(newName);
    m_tables.emplace(newName, table);
    return true;
}

void sqlBase::RemoveAllRows()
{
    for (auto& [name, table] : m_tables)
        table->RemoveAllRows();
}

void sqlBase::Truncate()
{
    for (auto& [name, table] : m_tables)
    {
        table->RemoveAllRows();
        // The index -1 lies outside the fields and means all of them.
        table->GetRecord()->SetNull(-1, true);
    }
}

void sqlBase::SetTablesOrigin(const wxString& origin)
{
    for (auto& [name, table] : m_tables)
        table->SetOrigin(origin);
}

void sqlBase::SetPrimaryFromStyle()
{
    for (auto& [name, table] : m_tables)
        table->SetPrimaryFromStyle();
}

// ---------------------------------------------------------------- columns and cells

bool sqlBase::SplitPath(const wxString& path, wxString& table, wxString& column)
{
    // " Club . Nom " gives "Club" and "Nom", while "Club" and "a.b.c" are refused with both
    // outputs untouched. An empty piece passes: ".Nom" gives an empty table name.
    const int dot = path.Find('.');
    if (dot == wxNOT_FOUND || path.find('.', static_cast<size_t>(dot) + 1) != wxString::npos)
        return false;
    table = path.Left(static_cast<size_t>(dot)).Trim(true).Trim(false);
    column = path.Mid(static_cast<size_t>(dot) + 1).Trim(true).Trim(false);
    return true;
}

sqlRecord* sqlBase::GetRecord(const wxString& table) const
{
    const sqlTable* t = GetTable(table);
    return t ? t->GetRecord() : nullptr;
}

sqlField* sqlBase::GetField(const wxString& table, const wxString& column) const
{
    const sqlRecord* record = GetRecord(table);
    return record ? record->GetFieldByName(column) : nullptr;
}

sqlField* sqlBase::GetFieldByIndex(const wxString& table, int position) const
{
    const sqlRecord* record = GetRecord(table);
    return record ? record->GetField(position) : nullptr;
}

sqlField* sqlBase::GetFieldByPath(const wxString& path) const
{
    wxString table, column;
    if (!SplitPath(path, table, column))
        return nullptr;
    const sqlTable* t = GetTable(table);
    return t ? t->GetColumn(t->GetIndexColumn(column)) : nullptr;
}

sqlData* sqlBase::GetCellData(const wxString& path, int row) const
{
    wxString table, column;
    if (!SplitPath(path, table, column))
        return nullptr;
    const sqlTable* t = GetTable(table);
    if (!t || row < 0 || row >= t->GetNbRows())
        return nullptr;
    // A negative index means the table has no such column.
    const int c = t->GetIndexColumn(column);
    return c < 0 ? nullptr : t->GetCellData(c, row);
}

sqlData* sqlBase::GetLastCellData(const wxString& path) const
{
    wxString table, column;
    if (!SplitPath(path, table, column))
        return nullptr;
    const sqlTable* t = GetTable(table);
    // An empty table asks for row -1, which GetCellData refuses, so the result is null.
    return t ? GetCellData(path, t->GetNbRows() - 1) : nullptr;
}

int sqlBase::GetIntByName(const wxString& table, const wxString& column, int def) const
{
    const sqlRecord* record = GetRecord(table);
    return record ? record->GetIntByName(column, def) : def;
}

wxString sqlBase::GetStringByName(const wxString& table, const wxString& column, const wxString& nullText) const
{
    const sqlRecord* record = GetRecord(table);
    return record ? record->GetStringByName(column, wxString(), nullText) : nullText;
}

// ---------------------------------------------------------------- XML form

bool sqlBase::ExportXML(wxXmlNode* parent) const
{
    if (!advTools::Assert(parent != nullptr))
        return false;
    // The parent owns the node once it is added. A base without tables still leaves an empty
    // "base" element.
    auto* base = new wxXmlNode(wxXML_ELEMENT_NODE, "base");
    parent->AddChild(base);
    for (const auto& [name, table] : m_tables)
        table->ExportXML(base);
    return true;
}

bool sqlBase::SaveXML(const wxString& path) const
{
    advXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "root");
    document.SetRoot(root);
    ExportXML(root);
    wxString error;
    if (!advAtomicFile::Write(
            path, [&document](wxOutputStream& out) { return document.Save(out, 2); }, &error))
    {
        wxLogError("%s", error);
        return false;
    }
    return true;
}

sqlBase* sqlBase::ImportXML(const wxXmlNode* element, bool* complete, advMessage* sink) const
{
    // The result is the caller's on every return, also when `complete` comes back false. A null
    // element gives an empty base that counts as complete.
    auto* result = new sqlBase();
    if (complete)
        *complete = true;
    if (!element)
        return result;
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "table")
            continue;
        const wxString name = child->GetAttribute("name", wxString());
        const sqlTable* model = GetTable(name);
        if (!model)
        {
            const wxString message = "sqlBase::ImportXML : table inconnue \"" + name + "\", lecture interrompue";
            advMessage::Report(sink, message);
            if (complete)
                *complete = false;
            return result;
        }
        // The copy's foreign keys keep pointing at the template's tables.
        auto* table = new sqlTable(*model, false, true, true, true);
        // Filed before it is read, so the result owns the table even when its reading fails, and
        // keeps it. A second element of the same name replaces the first one's table, because
        // AddTable deletes what was filed there.
        result->AddTable(table);
        if (!table->ImportXML(child))
        {
            if (complete)
                *complete = false;
            return result;
        }
    }
    return result;
}
