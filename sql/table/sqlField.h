// One column: name, label, display format, schema default, grid cell type,
// style bits, alignment, widths and the owned value whose class fixes the
// column's type.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/any.h>
#include <wx/arrstr.h>
#include <wx/object.h>

#include "sqlData.h"

class sqlDate;
class sqlDatetime;
class sqlSmallDatetime;
class wxXmlNode;

// Unset marker of column widths, row marks and batch-mode insert ids.
constexpr int32_t sqlNoValue = static_cast<int32_t>(0x80000030u);

class sqlRecord;

class sqlField : public wxObject
{
public:
    // Style bits. Bits 2, 4 and 8 are values the database generates.
    static constexpr int kStyleDefault = 1;
    static constexpr int kStyleAutoIncrement = 2;
    static constexpr int kStyleCurrentTimestamp = 4;
    static constexpr int kStyleCurrentDate = 8;
    static constexpr int kStylePrimary = 16;
    static constexpr int kStyleNullable = 64;
    static constexpr int kStyleReadOnly = 128;

    sqlField() = default;
    // Takes ownership of the value (which may be none); label = name; width
    // from the value.
    sqlField(sqlData* value, const wxString& name);
    // Copies the texts, style and alignment; the widths are stored as the
    // source reads them; the value is cloned. The texts are shared with the
    // source until one of the two changes one of them.
    sqlField(const sqlField& other);
    sqlField& operator=(const sqlField&) = delete;
    ~sqlField() override;

    const wxString& GetName() const { return Read().name; }
    sqlField& SetName(const wxString& name);
    const wxString& GetLabel() const { return Read().label; }
    sqlField& SetLabel(const wxString& label);
    const wxString& GetFormat() const { return Read().format; }
    sqlField& SetFormat(const wxString& format);
    const wxString& GetDefault() const { return Read().defaultValue; }
    sqlField& SetDefault(const wxString& value);
    const wxString& GetTypeName() const { return Read().typeName; }
    sqlField& SetTypeName(const wxString& typeName);
    int GetStyle() const { return m_style; }
    sqlField& SetStyle(int style);
    // style := (style | set) & ~clear
    sqlField& ModifyStyle(int set, int clear);
    int GetAlignment() const { return m_alignment; }
    sqlField& SetAlignment(int alignment);
    // The width when set, else the value's width; sqlNoValue without either.
    int GetWidth() const;
    sqlField& SetWidth(int width);
    // The active width when set, else GetWidth.
    int GetWidthActive() const;
    sqlField& SetWidthActive(int width);
    bool IsNullable() const { return (m_style & kStyleNullable) != 0; }
    bool IsAutoIncrement() const { return (m_style & kStyleAutoIncrement) != 0; }
    bool IsGenerated() const
    {
        return (m_style & (kStyleAutoIncrement | kStyleCurrentTimestamp | kStyleCurrentDate)) != 0;
    }
    bool IsReadOnly() const { return (m_style & kStyleReadOnly) != 0; }
    sqlField& SetReadOnly(bool on);

    // Creates the value of a type code in its default state (texts of codes
    // 1 to 3 with `size` as maximum length when above 0). Codes without a
    // class (8, 13, unknown) raise an assertion and create nothing.
    sqlField& SetType(int code, int size = 0);
    // Replaces the value (ownership taken); width from the new value, active
    // width unset.
    sqlField& SetData(sqlData* value);
    // A clone of the value, owned by the caller; none without a value.
    sqlData* GetData() const;
    // The value itself, still owned by the field.
    sqlData* GetDataPtr() const { return m_value; }
    sqlDate* GetDate() const;
    sqlDatetime* GetDatetime() const;
    sqlSmallDatetime* GetSmallDatetime() const;
    bool SetAny(const wxAny& content);
    bool SetNode(wxXmlNode* node);
    bool SetObject(wxObject* object);

    // Forwarded to the value, with the neutral answer without one.
    sqlType GetType() const { return m_value ? m_value->GetType() : sqlTypeNone; }
    bool IsNull() const { return m_value ? m_value->IsNull() : true; }
    void SetNull(bool flag = true);
    bool IsString() const { return m_value && m_value->IsString(); }
    bool IsNumber() const { return m_value && m_value->IsNumber(); }
    bool IsDouble() const { return m_value && m_value->IsDouble(); }
    bool IsDate() const { return m_value && m_value->IsDate(); }
    int GetSize() const { return m_value ? m_value->GetSize() : -1; }
    int16_t GetShort(int16_t def = 0) const { return m_value ? m_value->GetShort(def) : def; }
    int32_t GetLong(int32_t def = 0) const { return m_value ? m_value->GetLong(def) : def; }
    double GetDouble(double def = 0.0) const { return m_value ? m_value->GetDouble(def) : def; }
    wxDateTime GetDateTime(const wxDateTime& def = wxDefaultDateTime) const
    {
        return m_value ? m_value->GetDateTime(def) : def;
    }
    bool SetShort(int16_t value) { return m_value && m_value->SetShort(value); }
    bool SetLong(int32_t value) { return m_value && m_value->SetLong(value); }
    bool SetDouble(double value) { return m_value && m_value->SetDouble(value); }
    bool SetDateTime(const wxDateTime& value) { return m_value && m_value->SetDateTime(value); }
    // Display text; an empty pattern takes the field's format.
    wxString GetString(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const;
    // Reads a display text; an empty pattern takes the field's format.
    bool Set(const wxString& text, const wxString& pattern = wxString());
    wxString UnLoad() const { return m_value ? m_value->UnLoad() : wxString(); }
    bool Load(const wxString& text) { return m_value && m_value->Load(text); }
    wxString GetSQL() const { return m_value ? m_value->GetSQL() : wxString(); }

    // Copies a value into this field's value: CopyTo for the same type code,
    // else through the canonical text. False when either side has no value.
    bool SetValue(const sqlData* source);
    bool SetValue(const sqlField& source) { return SetValue(source.m_value); }
    // The same in the other direction.
    bool GetValue(sqlData* target) const;
    bool GetValue(sqlField& target) const { return GetValue(target.m_value); }
    // Without own value: -1 when the other has one, else 0; with own value
    // and none opposite: 1; otherwise the values' Compare.
    int Compare(const sqlData* other) const;
    int Compare(const sqlField& other) const { return Compare(other.m_value); }

    // The quoting of SQL text literals (sqlChar::EscapeQuote).
    static wxString EscapeQuote(const wxString& text);
    // A backslash before every single quote. Not an SQL literal: literals
    // are built with EscapeQuote.
    static wxString EscapeBackslash(const wxString& text);
    // " In ('a','b') " for a list of two items or more, else " = 'a' "; in
    // numeric mode an item that reads as a number stands unquoted.
    static wxString MakeInClause(const wxString& list, bool numeric);
    // Cuts a list at the separator, each part trimmed at both ends; empty
    // parts are kept (dropped when the separator is a blank) and an empty
    // last part is dropped (advString::Split).
    static wxArrayString SplitList(const wxString& text, wxUniChar separator);

private:
    // A table's copies (the structure of a reply, a row copied out of a
    // ranking) copy every column: the texts, which seldom change once a
    // column is described, are one block the copies share and a field that
    // changes one takes a block of its own.
    struct Texts
    {
        wxString name;
        wxString label;
        wxString format;
        wxString defaultValue;
        wxString typeName;
    };
    const Texts& Read() const { return m_texts ? *m_texts : NoTexts(); }
    Texts& Write();
    static const Texts& NoTexts();

    friend class sqlRecord; // holds its fields, and hears of their renames

    // A record's copy of a field, built in the record's block: the value is
    // copied in place at `valuePlace` when there is one (room for the
    // source value's placement size), cloned otherwise.
    sqlField(const sqlField& other, void* valuePlace);
    // The value goes: destroyed in place or deleted, as it was made.
    void DropValue();

    std::shared_ptr<Texts> m_texts;
    // The block this field shared before it took one of its own: a text read
    // from the field before the change stays readable while the field lives.
    std::shared_ptr<const Texts> m_sharedBefore;
    int m_style = kStyleDefault | kStyleNullable;
    int m_alignment = 0;
    int m_width = sqlNoValue;
    int m_widthActive = sqlNoValue;
    sqlData* m_value = nullptr;
    // The record that holds the field, if any.
    sqlRecord* m_record = nullptr;
    // The field lives in its record's block, and its value in that block too
    // (destroyed there, never deleted).
    bool m_placed = false;
    bool m_valuePlaced = false;
};
