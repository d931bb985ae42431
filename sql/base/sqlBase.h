// A database held in memory: tables owned by the base and reached by their
// names, name-path accessors to columns and cells, copies that never point
// into their source, and the XML form of a whole database.
#pragma once

#include <map>

#include <wx/object.h>
#include <wx/string.h>

class advMessage;
class sqlData;
class sqlField;
class sqlRecord;
class sqlTable;
class wxXmlNode;

class sqlBase : public wxObject
{
public:
    sqlBase() = default;
    // Copies of every table (rows only when asked; keys and visible lists
    // always); foreign keys are then bound to the copy's tables of the same
    // names, or to none when the copy lacks one.
    sqlBase(const sqlBase& source, bool withRows);
    sqlBase(const sqlBase&) = delete;
    sqlBase& operator=(const sqlBase&) = delete;
    ~sqlBase() override;

    // A copy made as above; the caller owns it.
    sqlBase* Clone(bool withRows) const;

    // ---------------------------------------------------------------- Tables
    // Takes ownership and files the table under its name, deleting a table
    // already filed there. False (with an assertion) for no table.
    bool AddTable(sqlTable* table);
    sqlTable* GetTable(const wxString& name) const;
    int GetNbTables() const { return static_cast<int>(m_tables.size()); }
    // In the base's iteration order (by name); none, with an assertion,
    // outside it.
    sqlTable* GetTableByIndex(int position) const;
    bool RemoveTable(const wxString& name);
    bool RemoveTableObject(const sqlTable* table);
    void RemoveAllTables();
    // Files the table under its new name and renames it; false when no
    // table has the old name or another table already has the new one.
    bool RenameTable(const wxString& oldName, const wxString& newName);
    void RemoveAllRows();
    // Every row of every table removed and every column record made null.
    void Truncate();
    void SetTablesOrigin(const wxString& origin);
    void SetPrimaryFromStyle();

    // ---------------------------------------------------------------- Columns and cells by name
    // A path is "table.column", both pieces
    // trimmed of blanks. These read the column records, not rows.
    sqlRecord* GetRecord(const wxString& table) const;
    // A column no table has is reported by the record.
    sqlField* GetField(const wxString& table, const wxString& column) const;
    sqlField* GetFieldByIndex(const wxString& table, int position) const;
    sqlField* GetFieldByPath(const wxString& path) const;
    sqlData* GetCellData(const wxString& path, int row) const;
    sqlData* GetLastCellData(const wxString& path) const;
    int GetIntByName(const wxString& table, const wxString& column, int def = 0) const;
    wxString GetStringByName(const wxString& table, const wxString& column,
                             const wxString& nullText = wxString()) const;

    // ---------------------------------------------------------------- XML form
    // Appends "base" with the "table" element of every table to the parent;
    // false for a null parent.
    bool ExportXML(wxXmlNode* parent) const;
    // Writes the document "root" / "base" to the file (UTF-8, indentation 2).
    bool SaveXML(const wxString& path) const;
    // A new base (the caller's) read from a "base" element, this base's
    // tables serving as templates for columns and keys. A table the
    // templates lack stops the reading: it is reported (to the sink, else
    // the window library's log) and `complete` is set false; the tables
    // read before it stay in the result.
    sqlBase* ImportXML(const wxXmlNode* element, bool* complete = nullptr, advMessage* sink = nullptr) const;

private:
    // Splits "table.column"; false unless exactly two pieces.
    static bool SplitPath(const wxString& path, wxString& table, wxString& column);
    // Points every foreign key at this base's table of the referenced name.
    void RebindForeignKeys();

    std::map<wxString, sqlTable*> m_tables;

    wxDECLARE_DYNAMIC_CLASS(sqlBase);
};
