// Row maps: hash indexes of a table's rows by the key text of some columns
// (the canonical texts of those cells joined by "|").
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <wx/object.h>
#include <wx/string.h>

class sqlRow;
class sqlTable;

class sqlRowMap : public wxObject
{
public:
    sqlRowMap() = default;
    // Builds the map over a comma-separated column list of the table.
    sqlRowMap(const sqlTable& table, const wxString& columnList);
    sqlRowMap(const sqlRowMap&) = delete;
    sqlRowMap& operator=(const sqlRowMap&) = delete;
    ~sqlRowMap() override;

    // Empties the map and builds it again over the rows of the table: names
    // that are not columns raise an assertion and are skipped; the first row
    // of a key text is kept. False for a null table or when no name is known.
    bool Build(const sqlTable* table, const wxString& columnList);
    // The row held under the key text, or none.
    sqlRow* Find(const wxString& keyText) const;
    // Enters a row under a key text; an entry already there stays. True when
    // the row was entered.
    bool Insert(sqlRow* row, const wxString& keyText);
    // Empties the map (the columns and the name stay).
    void Clear();

    // The key text of a row over a list of columns: the canonical texts of
    // those cells joined by "|" (nothing for a missing cell or value).
    static wxString KeyText(const sqlRow& row, const std::vector<int>& columns);

    const wxString& GetName() const { return m_name; }
    const std::vector<int>& GetColumns() const { return m_columns; }
    size_t GetCount() const { return m_map.size(); }

private:
    friend class sqlTable;

    // Keys are held as compact bytes (one byte for each character below
    // 128, five for any other), so that most keys, numbers and codes, need
    // no memory of their own.
    using Map = std::unordered_map<std::string, sqlRow*>;
    static void KeyBytes(const wxString& text, std::string& out);
    static void RowKeyBytes(const sqlRow& row, const std::vector<int>& columns, std::string& out);
    bool InsertBytes(sqlRow* row, const std::string& key);

    // Enters every row of the table under its key text.
    void Fill(const sqlTable& table);
    // Takes the row's entry under its current key text, when the entry
    // holds that row; then, when the row is still held somewhere (entered
    // under an older key), every entry holding it.
    void RemoveRow(sqlRow* row, bool scan);
    // Takes out the entries of rows flagged as leaving.
    void RemoveLeaving();
    void EraseEntry(Map::iterator it);

    std::vector<int> m_columns;
    wxString m_name;
    Map m_map;

    wxDECLARE_DYNAMIC_CLASS(sqlRowMap);
};

using sqlArrayRowMap = std::vector<sqlRowMap*>;
