#include "sqlRecord.h"

#include <algorithm>

#include <wx/log.h>

#include "advCharset.h"
#include "advTools.h"
#include "sqlDate.h"

sqlRecord::sqlRecord(const sqlRecord& record, bool allFields) : wxObject()
{
    m_fields.reserve(record.m_fields.size());
    for (const sqlField* field : record.m_fields)
        if (allFields || !field->IsGenerated())
            m_fields.push_back(new sqlField(*field));
}

sqlRecord::~sqlRecord()
{
    RemoveAllFields();
}

wxString sqlRecord::GetSQL(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetSQL() : wxString();
}

// ---------------------------------------------------------------- structure

int sqlRecord::AddField(sqlField* field)
{
    m_fields.push_back(field);
    return GetCount() - 1;
}

void sqlRecord::InsertField(int index, sqlField* field)
{
    if (!advTools::Assert(index >= 0 && index <= GetCount()))
        index = index < 0 ? 0 : GetCount();
    m_fields.insert(m_fields.begin() + index, field);
}

void sqlRecord::AddFields(const sqlRecord& record)
{
    const sqlFieldArray source = record.m_fields; // the record may be this one
    for (const sqlField* field : source)
        m_fields.push_back(new sqlField(*field));
}

void sqlRecord::RemoveFields(int index, int count)
{
    if (index < 0 || count <= 0 || index >= GetCount())
        return;
    const int last = std::min(GetCount(), index + count);
    for (int i = index; i < last; ++i)
        delete m_fields[static_cast<size_t>(i)];
    m_fields.erase(m_fields.begin() + index, m_fields.begin() + last);
}

void sqlRecord::RemoveAllFields()
{
    for (sqlField* field : m_fields)
        delete field;
    m_fields.clear();
}

int sqlRecord::GetIndex(const wxString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->GetName() == name)
            return static_cast<int>(i);
    return -1;
}

int sqlRecord::GetIndexLocal(const char* bytes, size_t length) const
{
    if (advCharset::AsciiPrefix(bytes, length) != length)
        return GetIndex(advCharset::FromCP1252(bytes, length));
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        const wxString& name = m_fields[i]->GetName();
        if (name.length() != length)
            continue;
        const wchar_t* wide = name.wc_str();
        size_t k = 0;
        while (k < length && wide[k] == static_cast<wchar_t>(static_cast<unsigned char>(bytes[k])))
            ++k;
        if (k == length)
            return static_cast<int>(i);
    }
    return -1;
}

wxString sqlRecord::GetNames(const wxString& separator) const
{
    wxString out;
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        if (i)
            out += separator;
        out += m_fields[i]->GetName();
    }
    return out;
}

bool sqlRecord::IsEqual(const sqlRecord& record) const
{
    if (record.GetCount() != GetCount())
        return false;
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->Compare(*record.m_fields[i]) != 0)
            return false;
    return true;
}

sqlRecord* sqlRecord::ExtractFields(bool nullOnes) const
{
    auto* out = new sqlRecord();
    for (const sqlField* field : m_fields)
        if (field->IsNull() == nullOnes)
            out->m_fields.push_back(new sqlField(*field));
    return out;
}

// ---------------------------------------------------------------- value transfer

void sqlRecord::CopyTo(sqlRecord& record) const
{
    if (&record == this)
        return;
    const size_t n = std::min(m_fields.size(), record.m_fields.size());
    for (size_t i = 0; i < n; ++i)
        record.m_fields[i]->SetValue(*m_fields[i]);
}

void sqlRecord::CopyToByName(sqlRecord& record) const
{
    for (const sqlField* field : m_fields)
    {
        const int index = record.GetIndex(field->GetName());
        if (!advTools::Assert(index >= 0))
            continue;
        sqlField* target = record.m_fields[static_cast<size_t>(index)];
        if (target != field && target->GetDataPtr() && field->GetDataPtr())
            target->Load(field->UnLoad());
    }
}

void sqlRecord::CopyToMapped(sqlRecord& record, const wxString& prefix, const wxString& strip,
                             const wxString& suffix) const
{
    for (const sqlField* field : m_fields)
    {
        wxString name = field->GetName();
        if (!strip.empty())
        {
            if (!name.StartsWith(strip))
                continue;
            name = name.Mid(strip.length());
        }
        const int index = record.GetIndex(prefix + name + suffix);
        if (index >= 0)
            record.m_fields[static_cast<size_t>(index)]->SetValue(*field);
    }
}

// ---------------------------------------------------------------- text forms

bool sqlRecord::LoadFromString(const wxString& text, wxUniChar separator)
{
    const wxArrayString parts = sqlField::SplitList(text, separator);
    if (!advTools::Assert(parts.size() == m_fields.size()))
        return false;
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->Load(parts[i]);
    return true;
}

wxString sqlRecord::UnLoadLine(wxUniChar separator) const
{
    wxString out;
    for (const sqlField* field : m_fields)
    {
        out += field->UnLoad();
        out += separator;
    }
    out.Replace("\n", "<BR>");
    out.Replace("\r", "");
    return out;
}

wxString sqlRecord::GetStrings(const wxString& separator) const
{
    wxString out;
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        if (i)
            out += separator;
        out += m_fields[i]->GetString(wxString(), wxString());
    }
    return out;
}

// ---------------------------------------------------------------- accessors

sqlField* sqlRecord::Checked(int index) const
{
    if (!advTools::Assert(InRange(index)))
        return nullptr;
    return m_fields[static_cast<size_t>(index)];
}

sqlField* sqlRecord::GetField(int index) const
{
    return Checked(index);
}

sqlField* sqlRecord::GetFieldByName(const wxString& name) const
{
    return Checked(GetIndex(name));
}

sqlData* sqlRecord::GetValue(int index) const
{
    return InRange(index) ? m_fields[static_cast<size_t>(index)]->GetDataPtr() : nullptr;
}

sqlData* sqlRecord::GetValueByName(const wxString& name) const
{
    const int index = GetIndex(name);
    advTools::Assert(index >= 0);
    return GetValue(index);
}

wxString sqlRecord::GetName(int index) const
{
    if (!InRange(index))
    {
        wxLogDebug("sqlRecord::GetName(invalid argurment ...)\n");
        return wxString();
    }
    return m_fields[static_cast<size_t>(index)]->GetName();
}

wxString sqlRecord::GetLabel(int index) const
{
    return InRange(index) ? m_fields[static_cast<size_t>(index)]->GetLabel() : wxString();
}

wxString sqlRecord::GetFormat(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetFormat() : wxString();
}

wxString sqlRecord::GetTypeName(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetTypeName() : wxString();
}

int sqlRecord::GetStyle(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetStyle() : 0;
}

int sqlRecord::GetAlignment(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetAlignment() : 0;
}

int sqlRecord::GetWidth(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetWidth() : 0;
}

int sqlRecord::GetWidthActive(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetWidthActive() : 0;
}

int sqlRecord::GetType(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetType() : 0;
}

int sqlRecord::GetSize(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetSize() : 0;
}

bool sqlRecord::IsNull(int index) const
{
    if (InRange(index))
        return m_fields[static_cast<size_t>(index)]->IsNull();
    for (const sqlField* field : m_fields)
        if (!field->IsNull())
            return false;
    return true;
}

wxString sqlRecord::GetString(int index, const wxString& pattern, const wxString& nullText) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetString(pattern, nullText) : wxString();
}

int16_t sqlRecord::GetShort(int index, int16_t def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetShort(def) : def;
}

int32_t sqlRecord::GetInt(int index, int32_t def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetLong(def) : def;
}

double sqlRecord::GetDouble(int index, double def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDouble(def) : def;
}

wxDateTime sqlRecord::GetDateTime(int index, const wxDateTime& def) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDateTime(def) : def;
}

sqlDate* sqlRecord::GetDate(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDate() : nullptr;
}

sqlSmallDatetime* sqlRecord::GetSmallDatetime(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetSmallDatetime() : nullptr;
}

sqlDatetime* sqlRecord::GetDatetime(int index) const
{
    const sqlField* field = Checked(index);
    return field ? field->GetDatetime() : nullptr;
}

bool sqlRecord::Set(int index, const wxString& text, const wxString& pattern)
{
    sqlField* field = Checked(index);
    return field && field->Set(text, pattern);
}

bool sqlRecord::SetShort(int index, int16_t value)
{
    sqlField* field = Checked(index);
    return field && field->SetShort(value);
}

bool sqlRecord::SetLong(int index, int32_t value)
{
    sqlField* field = Checked(index);
    return field && field->SetLong(value);
}

bool sqlRecord::SetDouble(int index, double value)
{
    sqlField* field = Checked(index);
    return field && field->SetDouble(value);
}

bool sqlRecord::SetDateTime(int index, const wxDateTime& value)
{
    sqlField* field = Checked(index);
    return field && field->SetDateTime(value);
}

void sqlRecord::SetNull(int index, bool flag)
{
    if (InRange(index))
    {
        m_fields[static_cast<size_t>(index)]->SetNull(flag);
        return;
    }
    for (sqlField* field : m_fields)
        field->SetNull(flag);
}

void sqlRecord::SetNullByName(const wxString& name, bool flag)
{
    const int index = GetIndex(name);
    if (advTools::Assert(index >= 0))
        SetNull(index, flag);
}

bool sqlRecord::SetAny(int index, const wxAny& content)
{
    return InRange(index) && m_fields[static_cast<size_t>(index)]->SetAny(content);
}

bool sqlRecord::SetAnyByName(const wxString& name, const wxAny& content)
{
    const int index = GetIndex(name);
    return advTools::Assert(index >= 0) && SetAny(index, content);
}

bool sqlRecord::SetNode(int index, wxXmlNode* node)
{
    return InRange(index) && m_fields[static_cast<size_t>(index)]->SetNode(node);
}

bool sqlRecord::SetNodeByName(const wxString& name, wxXmlNode* node)
{
    const int index = GetIndex(name);
    return advTools::Assert(index >= 0) && SetNode(index, node);
}

bool sqlRecord::SetObject(int index, wxObject* object)
{
    return InRange(index) && m_fields[static_cast<size_t>(index)]->SetObject(object);
}

bool sqlRecord::SetObjectByName(const wxString& name, wxObject* object)
{
    const int index = GetIndex(name);
    return advTools::Assert(index >= 0) && SetObject(index, object);
}

void sqlRecord::SetName(int index, const wxString& name)
{
    if (sqlField* field = Checked(index))
        field->SetName(name);
}

void sqlRecord::SetLabel(int index, const wxString& label)
{
    if (sqlField* field = Checked(index))
        field->SetLabel(label);
}

void sqlRecord::SetFormat(int index, const wxString& format)
{
    if (sqlField* field = Checked(index))
        field->SetFormat(format);
}

void sqlRecord::SetTypeName(int index, const wxString& typeName)
{
    if (sqlField* field = Checked(index))
        field->SetTypeName(typeName);
}

void sqlRecord::SetStyle(int index, int style)
{
    if (sqlField* field = Checked(index))
        field->SetStyle(style);
}

void sqlRecord::ModifyStyle(int index, int set, int clear)
{
    if (sqlField* field = Checked(index))
        field->ModifyStyle(set, clear);
}

void sqlRecord::SetAlignment(int index, int alignment)
{
    if (sqlField* field = Checked(index))
        field->SetAlignment(alignment);
}

void sqlRecord::SetWidth(int index, int width)
{
    if (sqlField* field = Checked(index))
        field->SetWidth(width);
}

void sqlRecord::SetWidthActive(int index, int width)
{
    if (sqlField* field = Checked(index))
        field->SetWidthActive(width);
}
