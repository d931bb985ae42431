// Key-value tables: named entries ("Key", "Value", "Object") found through a
// row map over "Key", the dictionary the program exchanges with scripts, and
// their one-string text form built from control characters.
#pragma once

#include <cstdint>
#include <vector>

#include "sqlTable.h"

class sqlBase;

class sqlKeyValue : public sqlTable
{
public:
    // Tags of the entries that hold an object.
    static const char* const kTagTable;    // "<table>"
    static const char* const kTagBase;     // "<base>"
    static const char* const kTagKeyValue; // "<key_value>"
    static const char* const kTagObject;   // "<object>"

    explicit sqlKeyValue(const wxString& name = wxString());
    // A copy of the rows of a table with the same three columns.
    explicit sqlKeyValue(const sqlTable& table);
    sqlKeyValue(const sqlKeyValue&) = delete;
    sqlKeyValue& operator=(const sqlKeyValue&) = delete;
    // With owns objects, deletes the objects of the entries tagged as a
    // table, a database or a key-value table (never those tagged "<object>").
    ~sqlKeyValue() override;

    sqlKeyValue& SetOwnsObjects(bool owns);
    bool GetOwnsObjects() const { return m_ownsObjects; }
    // Appends copies of the rows of a table with the same three columns.
    sqlKeyValue& AppendRows(const sqlTable& table);

    // ---------------------------------------------------------------- Setting an entry
    // A new key gets a row; an existing one keeps its
    // row: the text setters leave its object, the object setters replace it
    // (without deleting the old one).
    sqlKeyValue& SetText(const wxString& key, const wxString& text);
    sqlKeyValue& SetInt(const wxString& key, long value);
    sqlKeyValue& SetObject(const wxString& key, wxObject* object);
    sqlKeyValue& SetKeyValue(const wxString& key, sqlKeyValue* values);
    sqlKeyValue& SetBase(const wxString& key, sqlBase* base);
    sqlKeyValue& SetTable(const wxString& key, sqlTable* table);

    // ---------------------------------------------------------------- Reading by key
    // The default when the key is absent or the value null.
    wxString GetText(const wxString& key, const wxString& def = wxString()) const;
    // The leading integer of the value (0 when none); the default only for
    // an absent key.
    long GetInt(const wxString& key, long def = 0) const;
    bool GetBool(const wxString& key, bool def = false) const;
    wxObject* GetObject(const wxString& key) const;
    // The object only when the entry carries the matching tag and the object
    // is of that class; otherwise none (with an assertion when an object of
    // another kind is there).
    sqlTable* GetTable(const wxString& key) const;
    sqlBase* GetBase(const wxString& key) const;
    sqlKeyValue* GetKeyValue(const wxString& key) const;
    sqlKeyValue& Remove(const wxString& key);

    // ---------------------------------------------------------------- Reading by row
    // Outside the rows: the default, or none.
    wxString GetTextAt(int index, const wxString& def = wxString()) const;
    long GetIntAt(int index, long def = 0) const;
    wxObject* GetObjectAt(int index) const;
    sqlTable* GetTableAt(int index) const;
    sqlBase* GetBaseAt(int index) const;
    sqlKeyValue* GetKeyValueAt(int index) const;
    wxString GetKeyValueTextAt(int index, const wxString& key, const wxString& def = wxString()) const;
    long GetKeyValueIntAt(int index, const wxString& key, long def = 0) const;

    // ---------------------------------------------------------------- Text form
    // Appends the entries to the output (continuing a text already there
    // under one end mark). False, without end mark, at the first entry whose
    // object is not a table.
    bool ToString(wxString& output) const;
    // Adds the entries of a text form; false at the first entry that cannot
    // be read (the entries before it stay).
    bool FromString(const wxString& text);

    // A table's text form: header line, column lines, row lines.
    static void WriteTable(const sqlTable& table, wxString& output);
    static bool ReadTable(sqlTable& table, const wxString& text);

private:
    void MakeColumns();
    // The row of a key; none when absent.
    sqlRow* FindEntry(const wxString& key) const;
    // The row of a key, appended (and entered in the key map) when absent.
    sqlRow* Entry(const wxString& key);
    sqlKeyValue& SetTagged(const wxString& key, const char* tag, wxObject* object);
    // The row's object when the row carries the tag and the object is of
    // that class; none otherwise.
    template <typename Class>
    Class* Tagged(const sqlRow* row, const char* tag, bool check) const;
    wxString ValueOf(const sqlRow* row) const;
    // Reads one entry; `made` lists the tables this reading created.
    bool ReadEntry(const wxString& entry, std::vector<wxObject*>& made);

    bool m_ownsObjects = false;

    wxDECLARE_DYNAMIC_CLASS(sqlKeyValue);
};
