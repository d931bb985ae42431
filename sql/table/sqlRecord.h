// An ordered list of columns, each holding its current value: the column
// definition of every table, the buffer through which rows are copied, the
// one-row result of single-value selects.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include <wx/any.h>
#include <wx/object.h>

#include "sqlField.h"

using sqlFieldArray = std::vector<sqlField*>;

class sqlRecord : public wxObject
{
public:
    sqlRecord() = default;
    // A copy of every field (with allFields false, the fields whose values
    // the database generates are left out).
    sqlRecord(const sqlRecord& record, bool allFields = true);
    sqlRecord& operator=(const sqlRecord&) = delete;
    ~sqlRecord() override;

    // The value of field i as an SQL literal; empty without a value.
    virtual wxString GetSQL(int index) const;

    // ---------------------------------------------------------------- structure
    int GetCount() const { return static_cast<int>(m_fields.size()); }
    // Appends the field (ownership taken) and answers its index.
    int AddField(sqlField* field);
    void InsertField(int index, sqlField* field);
    void AddFields(const sqlRecord& record);
    void RemoveFields(int index, int count);
    void RemoveAllFields();
    // Index of the first field of exactly that name; -1 when none.
    int GetIndex(const wxString& name) const;
    // The same for a name held elsewhere, as wide characters.
    int GetIndexWide(const wchar_t* name, size_t length) const;
    // The same for a name in the local 8-bit character set (an ASCII name is
    // compared as it is, without a text made of it).
    int GetIndexLocal(const char* bytes, size_t length) const;
    wxString GetNames(const wxString& separator) const;
    bool IsEqual(const sqlRecord& record) const;
    // A new record (the caller's) with copies of the null (or not null)
    // fields.
    sqlRecord* ExtractFields(bool nullOnes) const;

    // ---------------------------------------------------------------- value transfer
    void CopyTo(sqlRecord& record) const;
    void CopyToByName(sqlRecord& record) const;
    void CopyToMapped(sqlRecord& record, const wxString& prefix, const wxString& strip,
                      const wxString& suffix) const;

    // ---------------------------------------------------------------- text forms
    bool LoadFromString(const wxString& text, wxUniChar separator);
    wxString UnLoadLine(wxUniChar separator) const;
    wxString GetStrings(const wxString& separator) const;

    // ---------------------------------------------------------------- accessors by index and by name
    sqlField* GetField(int index) const;
    sqlField* GetFieldByName(const wxString& name) const;
    sqlData* GetValue(int index) const;
    sqlData* GetValueByName(const wxString& name) const;
    wxString GetName(int index) const;
    wxString GetLabel(int index) const;
    wxString GetFormat(int index) const;
    wxString GetFormatByName(const wxString& name) const { return GetFormat(GetIndex(name)); }
    wxString GetTypeName(int index) const;
    wxString GetTypeNameByName(const wxString& name) const { return GetTypeName(GetIndex(name)); }
    int GetStyle(int index) const;
    int GetStyleByName(const wxString& name) const { return GetStyle(GetIndex(name)); }
    int GetAlignment(int index) const;
    int GetAlignmentByName(const wxString& name) const { return GetAlignment(GetIndex(name)); }
    int GetWidth(int index) const;
    int GetWidthActive(int index) const;
    int GetType(int index) const;
    int GetSize(int index) const;
    // Out of range: whether every field is null.
    bool IsNull(int index) const;
    bool IsNullByName(const wxString& name) const { return IsNull(GetIndex(name)); }
    wxString GetString(int index, const wxString& pattern = wxString(), const wxString& nullText = wxString()) const;
    wxString GetStringByName(const wxString& name, const wxString& pattern = wxString(),
                             const wxString& nullText = wxString()) const
    {
        return GetString(GetIndex(name), pattern, nullText);
    }
    int16_t GetShort(int index, int16_t def = 0) const;
    int16_t GetShortByName(const wxString& name, int16_t def = 0) const { return GetShort(GetIndex(name), def); }
    int32_t GetInt(int index, int32_t def = 0) const;
    int32_t GetIntByName(const wxString& name, int32_t def = 0) const { return GetInt(GetIndex(name), def); }
    double GetDouble(int index, double def = 0.0) const;
    double GetDoubleByName(const wxString& name, double def = 0.0) const { return GetDouble(GetIndex(name), def); }
    wxDateTime GetDateTime(int index, const wxDateTime& def = wxDefaultDateTime) const;
    wxDateTime GetDateTimeByName(const wxString& name, const wxDateTime& def = wxDefaultDateTime) const
    {
        return GetDateTime(GetIndex(name), def);
    }
    sqlDate* GetDate(int index) const;
    sqlDate* GetDateByName(const wxString& name) const { return GetDate(GetIndex(name)); }
    sqlSmallDatetime* GetSmallDatetime(int index) const;
    sqlSmallDatetime* GetSmallDatetimeByName(const wxString& name) const { return GetSmallDatetime(GetIndex(name)); }
    sqlDatetime* GetDatetime(int index) const;
    sqlDatetime* GetDatetimeByName(const wxString& name) const { return GetDatetime(GetIndex(name)); }

    bool Set(int index, const wxString& text, const wxString& pattern = wxString());
    bool SetByName(const wxString& name, const wxString& text, const wxString& pattern = wxString())
    {
        return Set(GetIndex(name), text, pattern);
    }
    bool SetShort(int index, int16_t value);
    bool SetShortByName(const wxString& name, int16_t value) { return SetShort(GetIndex(name), value); }
    bool SetLong(int index, int32_t value);
    bool SetLongByName(const wxString& name, int32_t value) { return SetLong(GetIndex(name), value); }
    bool SetDouble(int index, double value);
    bool SetDoubleByName(const wxString& name, double value) { return SetDouble(GetIndex(name), value); }
    bool SetDateTime(int index, const wxDateTime& value);
    bool SetDateTimeByName(const wxString& name, const wxDateTime& value) { return SetDateTime(GetIndex(name), value); }
    // Out of range: every field.
    void SetNull(int index, bool flag = true);
    void SetNullByName(const wxString& name, bool flag = true);
    bool SetAny(int index, const wxAny& content);
    bool SetAnyByName(const wxString& name, const wxAny& content);
    bool SetNode(int index, wxXmlNode* node);
    bool SetNodeByName(const wxString& name, wxXmlNode* node);
    bool SetObject(int index, wxObject* object);
    bool SetObjectByName(const wxString& name, wxObject* object);
    void SetName(int index, const wxString& name);
    void SetLabel(int index, const wxString& label);
    void SetLabelByName(const wxString& name, const wxString& label) { SetLabel(GetIndex(name), label); }
    void SetFormat(int index, const wxString& format);
    void SetFormatByName(const wxString& name, const wxString& format) { SetFormat(GetIndex(name), format); }
    void SetTypeName(int index, const wxString& typeName);
    void SetTypeNameByName(const wxString& name, const wxString& typeName) { SetTypeName(GetIndex(name), typeName); }
    void SetStyle(int index, int style);
    void SetStyleByName(const wxString& name, int style) { SetStyle(GetIndex(name), style); }
    void ModifyStyle(int index, int set, int clear);
    void ModifyStyleByName(const wxString& name, int set, int clear) { ModifyStyle(GetIndex(name), set, clear); }
    void SetAlignment(int index, int alignment);
    void SetAlignmentByName(const wxString& name, int alignment) { SetAlignment(GetIndex(name), alignment); }
    void SetWidth(int index, int width);
    void SetWidthByName(const wxString& name, int width) { SetWidth(GetIndex(name), width); }
    void SetWidthActive(int index, int width);
    void SetWidthActiveByName(const wxString& name, int width) { SetWidthActive(GetIndex(name), width); }

    const sqlFieldArray& GetFields() const { return m_fields; }

private:
    friend class sqlTable; // moves fields when it moves columns
    friend class sqlField; // tells of its renames

    // The fields' names by hash, for a record of many fields looked up by
    // name often enough since its fields last changed (added, removed, moved
    // or renamed); a copy of every field shares its source's.
    class NameIndex;
    // The index, made now when it is time; none for a pass over the fields.
    const NameIndex* Names() const;
    // After a change of the fields or of a name: the index goes.
    void ForgetNames();
    // The field, held from now on.
    sqlField* Hold(sqlField* field);
    // A field the record lets go of: destroyed in the block or deleted.
    static void Destroy(sqlField* field);

    bool InRange(int index) const { return index >= 0 && index < GetCount(); }
    // The field at the index; an assertion and none when out of range.
    sqlField* Checked(int index) const;

    sqlFieldArray m_fields;
    // The copied fields of a record made as a copy, and the values among
    // theirs that could be copied in place; freed with the record.
    std::byte* m_block = nullptr;
    // Made by the first look-up that finds it is time, from whichever of
    // the threads reading the record; a change of the record (never
    // concurrent with reading it) lets it go.
    mutable std::atomic<const NameIndex*> m_names{nullptr};
    mutable std::atomic<int> m_lookups{0};
};
