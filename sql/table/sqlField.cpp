/*
 * Implements a column that owns one polymorphic value and shares its descriptive texts with its
 * copies. The text setters go through Write, which gives the field a block of its own before it
 * changes a shared one, while the getters read whatever block it holds. Calls about content are
 * passed on to the value; without one they fail or give a neutral answer. How the value was made
 * matters until it goes: DropValue destroys one built inside a record's block in place and deletes
 * one made on the heap.
 */
#include "sqlField.h"

#include "advString.h"
#include "advTools.h"
#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlRecord.h"

sqlField::sqlField(sqlData* value, const wxString& name)
    : m_texts(std::make_shared<Texts>(Texts{name, name, wxString(), wxString(), wxString()})),
      m_width(value ? value->GetWidth() : sqlNoValue), m_value(value)
{
}

sqlField::sqlField(const sqlField& other) : sqlField(other, nullptr)
{
    // The delegated constructor marks the copy as living in a record's block. This one does not,
    // and with the flag left on sqlRecord::Destroy would run its destructor without freeing it.
    m_placed = false;
}

// The widths are read through the getters, so an unset width becomes fixed here: a source without
// widths whose value is 10 wide gives a copy with 10 stored for both, and a later SetWidth(20) on
// the copy leaves its active width at 10.
sqlField::sqlField(const sqlField& other, void* valuePlace)
    : wxObject(), m_texts(other.m_texts), m_style(other.m_style), m_alignment(other.m_alignment),
      m_width(other.GetWidth()), m_widthActive(other.GetWidthActive()), m_placed(true)
{
    if (!other.m_value)
        return;
    // CloneAt may yield nothing, and then the heap clone below steps in; m_valuePlaced records
    // which of the two happened, since DropValue depends on it.
    m_value = valuePlace ? other.m_value->CloneAt(valuePlace) : nullptr;
    m_valuePlaced = m_value != nullptr;
    if (!m_value)
        m_value = other.m_value->Clone();
}

void sqlField::DropValue()
{
    if (m_valuePlaced)
        m_value->~sqlData();
    else
        delete m_value;
    // Both members are reset so that a value stored next counts as a heap object and a second call
    // does nothing.
    m_value = nullptr;
    m_valuePlaced = false;
}

const sqlField::Texts& sqlField::NoTexts()
{
    // The getters return references, so a field without a block needs texts that outlive the call.
    static const Texts none;
    return none;
}

sqlField::Texts& sqlField::Write()
{
    if (!m_texts)
        m_texts = std::make_shared<Texts>();
    else if (m_texts.use_count() > 1)
    {
        // The old block is kept because references handed out by the getters may still point into
        // it. It therefore stays counted as shared, and another field using it also takes a copy
        // at its own first change.
        m_sharedBefore = m_texts;
        m_texts = std::make_shared<Texts>(*m_texts);
    }
    return *m_texts;
}

sqlField::~sqlField()
{
    DropValue();
}

sqlField& sqlField::SetName(const wxString& name)
{
    // The record's name index holds the hash of the old name and would miss the new one.
    if (m_record)
        m_record->ForgetNames();
    Write().name = name;
    return *this;
}

sqlField& sqlField::SetLabel(const wxString& label)
{
    Write().label = label;
    return *this;
}

sqlField& sqlField::SetFormat(const wxString& format)
{
    Write().format = format;
    return *this;
}

sqlField& sqlField::SetDefault(const wxString& value)
{
    Write().defaultValue = value;
    return *this;
}

sqlField& sqlField::SetTypeName(const wxString& typeName)
{
    Write().typeName = typeName;
    return *this;
}

sqlField& sqlField::SetStyle(int style)
{
    m_style = style;
    return *this;
}

sqlField& sqlField::ModifyStyle(int set, int clear)
{
    // Clearing comes last and wins over setting: style 65 with set 128 and clear 64 gives 193,
    // then 129.
    m_style = (m_style | set) & ~clear;
    return *this;
}

sqlField& sqlField::SetAlignment(int alignment)
{
    m_alignment = alignment;
    return *this;
}

int sqlField::GetWidth() const
{
    if (m_width != sqlNoValue)
        return m_width;
    return m_value ? m_value->GetWidth() : sqlNoValue;
}

sqlField& sqlField::SetWidth(int width)
{
    m_width = width;
    return *this;
}

int sqlField::GetWidthActive() const
{
    return m_widthActive != sqlNoValue ? m_widthActive : GetWidth();
}

sqlField& sqlField::SetWidthActive(int width)
{
    m_widthActive = width;
    return *this;
}

sqlField& sqlField::SetReadOnly(bool on)
{
    return on ? ModifyStyle(kStyleReadOnly, 0) : ModifyStyle(0, kStyleReadOnly);
}

sqlField& sqlField::SetType(int code, int size)
{
    sqlData* value = nullptr;
    switch (code)
    {
    case sqlTypeChar:
    case sqlTypeVarchar:
    case sqlTypeText:
        value = size > 0 ? new sqlChar(code, size, wxString()) : new sqlChar(code, wxString());
        break;
    case sqlTypeShort: value = new sqlShort(); break;
    case sqlTypeLong: value = new sqlLong(); break;
    case sqlTypeDouble: value = new sqlDouble(); break;
    case sqlTypeChrono: value = new sqlChrono(); break;
    case sqlTypeRanking: value = new sqlRanking(); break;
    case sqlTypeDate: value = new sqlDate(); break;
    case sqlTypeSmallDatetime: value = new sqlSmallDatetime(); break;
    case sqlTypeDatetime: value = new sqlDatetime(); break;
    case sqlTypeAny: value = new sqlAny(); break;
    case sqlTypeObject: value = new sqlObject(); break;
    case sqlTypeNode: value = new sqlNode(); break;
    default:
        // 8 (made only directly or by Clone), 13 (no class) and unknown codes.
        advTools::Assert(false);
        // The old value is dropped further down, after the new one exists, so a refused code
        // leaves the field as it was.
        return *this;
    }
    // A field's class is chosen once; a second choice replaces the first.
    advTools::Assert(m_value == nullptr);
    DropValue();
    // Stored widths are left alone here, unlike in SetData.
    m_value = value;
    return *this;
}

sqlField& sqlField::SetData(sqlData* value)
{
    // Handing back the field's own value must not destroy it; the call then just rereads the
    // width. A different value has to come from new, because DropValue will delete it.
    if (value != m_value)
        DropValue();
    m_value = value;
    m_width = value ? value->GetWidth() : sqlNoValue;
    m_widthActive = sqlNoValue;
    return *this;
}

sqlData* sqlField::GetData() const
{
    return m_value ? m_value->Clone() : nullptr;
}

sqlDate* sqlField::GetDate() const
{
    return m_value && m_value->GetType() == sqlTypeDate ? static_cast<sqlDate*>(m_value) : nullptr;
}

sqlDatetime* sqlField::GetDatetime() const
{
    return m_value && m_value->GetType() == sqlTypeDatetime ? static_cast<sqlDatetime*>(m_value) : nullptr;
}

sqlSmallDatetime* sqlField::GetSmallDatetime() const
{
    // No value reports code 11 (a small date-time reports 12), so the class
    // itself decides.
    return dynamic_cast<sqlSmallDatetime*>(m_value);
}

bool sqlField::SetAny(const wxAny& content)
{
    auto* any = m_value && m_value->GetType() == sqlTypeAny ? static_cast<sqlAny*>(m_value) : nullptr;
    return any && any->SetAny(content);
}

bool sqlField::SetNode(wxXmlNode* node)
{
    auto* holder = m_value && m_value->GetType() == sqlTypeNode ? static_cast<sqlNode*>(m_value) : nullptr;
    return holder && holder->SetNode(node);
}

bool sqlField::SetObject(wxObject* object)
{
    auto* holder = m_value && m_value->GetType() == sqlTypeObject ? static_cast<sqlObject*>(m_value) : nullptr;
    return holder && holder->SetObject(object);
}

void sqlField::SetNull(bool flag)
{
    if (m_value)
        m_value->SetNull(flag);
}

wxString sqlField::GetString(const wxString& pattern, const wxString& nullText) const
{
    if (!m_value)
        return nullText;
    return m_value->Format(pattern.empty() ? GetFormat() : pattern, nullText);
}

bool sqlField::Set(const wxString& text, const wxString& pattern)
{
    return m_value && m_value->SetString(text, pattern.empty() ? GetFormat() : pattern);
}

namespace
{
// Copies between two values: CopyTo for the same type code, otherwise the
// target loads the source's canonical text.
bool CopyValue(const sqlData* source, sqlData* target)
{
    if (!source || !target)
        return false;
    if (source == target)
        return true;
    if (source->GetType() == target->GetType())
        return source->CopyTo(target);
    return target->Load(source->UnLoad());
}
} // namespace

bool sqlField::SetValue(const sqlData* source)
{
    return CopyValue(source, m_value);
}

bool sqlField::GetValue(sqlData* target) const
{
    return CopyValue(m_value, target);
}

int sqlField::Compare(const sqlData* other) const
{
    if (!m_value)
        return other ? -1 : 0;
    if (!other)
        return 1;
    return m_value->Compare(*other);
}

wxString sqlField::EscapeQuote(const wxString& text)
{
    return sqlChar::EscapeQuote(text);
}

wxString sqlField::EscapeBackslash(const wxString& text)
{
    wxString out;
    out.reserve(text.length() + 2);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        // The text it's becomes it\'s; other characters, backslashes included, pass unchanged.
        if (*it == '\'')
            out += '\\';
        out += *it;
    }
    return out;
}

wxArrayString sqlField::SplitList(const wxString& text, wxUniChar separator)
{
    wxArrayString parts;
    advString::Split(parts, text, static_cast<wxChar>(separator.GetValue()), advString::TRIM_BOTH);
    return parts;
}

namespace
{
// Digits with an optional sign and at most one decimal point: a text that
// can stand unquoted in SQL.
bool IsPlainNumber(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    bool digit = false, point = false;
    for (; i < t.length(); ++i)
    {
        if (t[i] >= '0' && t[i] <= '9')
            digit = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is required: -3.5, .5 and 5. pass, while an empty text, a lone sign or
    // point, 1.2.3 and 1e5 do not.
    return digit;
}
} // namespace

wxString sqlField::MakeInClause(const wxString& list, bool numeric)
{
    const wxArrayString items = SplitList(list, ',');
    if (items.size() >= 2)
    {
        wxString out = " In (";
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (i)
                out += ",";
            // Each item is judged by itself, so the list 1,x in numeric mode gives In (1,'x').
            if (numeric && IsPlainNumber(items[i]))
                out += items[i];
            else
                out += sqlChar::Quote(items[i]);
        }
        return out + ") ";
    }
    // With fewer than two items the list text itself is compared, blanks included, not the trimmed
    // item.
    if (numeric && IsPlainNumber(list))
        return " = " + list + " ";
    return " = " + sqlChar::Quote(list) + " ";
}
