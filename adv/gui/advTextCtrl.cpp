// advTextCtrl: creation, the character filter; advTextCompleter.
#include "advTextCtrl.h"

#include <cwchar>
#include <locale>

#include "sqlField.h"
#include "sqlRow.h"
#include "sqlTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(advTextCtrl, wxTextCtrl);

namespace
{
// The character classes and case forms of Unicode, whatever locale the
// process runs in (the "C" locale of a bare start knows only ASCII letters).
const std::locale& CharLocale()
{
    static const std::locale locale = []
    {
        try
        {
            return std::locale("C.UTF-8");
        }
        catch (const std::runtime_error&)
        {
            return std::locale();
        }
    }();
    return locale;
}
} // namespace

void advApplyCharFilter(advCharFilter filter, wxKeyEvent& event, wxTextEntry& entry)
{
    event.Skip();
    const wchar_t c = static_cast<wchar_t>(event.GetUnicodeKey());
    if (c == WXK_NONE)
        return;
    switch (filter)
    {
    case advCHAR_FILTER_UPPER:
    case advCHAR_FILTER_LOWER:
    {
        const wchar_t mapped = filter == advCHAR_FILTER_UPPER ? std::toupper(c, CharLocale()) : std::tolower(c, CharLocale());
        if (mapped == c)
            return;
        entry.WriteText(wxString(mapped));
        event.Skip(false);
        return;
    }
    case advCHAR_FILTER_DIGITS:
        if (!(c >= L'0' && c <= L'9') && (std::ispunct(c, CharLocale()) || std::isalpha(c, CharLocale())))
            event.Skip(false);
        return;
    case advCHAR_FILTER_NONE:
        return;
    }
}

advTextCtrl::advTextCtrl(const advContext& context)
{
    CreateFromContext(context);
}

bool advTextCtrl::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetValue(), context.GetPosition(), context.GetSize(),
                context.GetStyle(0), context.GetValidator(), context.GetName("advTextCtrl")))
        return false;
    SetCharFilter(context.GetCharFilter());
    if (context.GetMaxLength() > 0)
        SetMaxLength(static_cast<unsigned long>(context.GetMaxLength()));
    // A single-line field over a table column proposes that column's texts;
    // the field owns the completer.
    if (context.GetSqlTable() && !context.GetColumn().empty() && !IsMultiLine())
    {
        auto* completer = new advTextCompleter(context);
        if (AutoComplete(completer))
            m_completer = completer;
    }
    Bind(wxEVT_CHAR, &advTextCtrl::OnChar, this);
    return true;
}

void advTextCtrl::OnChar(wxKeyEvent& event)
{
    advApplyCharFilter(m_charFilter, event, *this);
}

// ---------------------------------------------------------------- completer

advTextCompleter::advTextCompleter(const advContext& context)
    : advTextCompleter(context.GetSqlTable(), context.GetColumn())
{
}

advTextCompleter::advTextCompleter(sqlTable* table, const wxString& column) : m_table(table), m_column(column) {}

bool advTextCompleter::Start(const wxString& prefix)
{
    m_prefix = prefix;
    m_row = -1;
    // The column is looked up once per run, not once per row.
    m_columnIndex = m_table && !m_column.empty() ? m_table->GetIndexColumn(m_column) : -1;
    m_plainText = m_columnIndex >= 0 && m_table->GetColumn(m_columnIndex)->GetFormat().empty();
    return FindNext();
}

bool advTextCompleter::FindNext()
{
    if (m_columnIndex < 0)
    {
        m_row = -1;
        return false;
    }
    const int rows = m_table->GetNbRows();
    for (int i = m_row + 1; i < rows; ++i)
    {
        if (Matches(i))
        {
            m_row = i;
            return true;
        }
    }
    m_row = -1;
    return false;
}

bool advTextCompleter::Matches(int row) const
{
    // A text without a column format is its own display form: compared in
    // place, without a copy per row.
    const sqlRow* cells = m_table->GetRow(row);
    const sqlData* data = cells ? cells->GetData(m_columnIndex) : nullptr;
    if (m_plainText && data && data->IsString())
    {
        if (data->IsNull())
            return m_prefix.empty();
        const wxString& text = static_cast<const sqlChar*>(data)->GetText();
        const size_t length = m_prefix.length();
        return text.length() >= length && std::wmemcmp(text.wc_str(), m_prefix.wc_str(), length) == 0;
    }
    return m_table->GetCell(m_columnIndex, row).StartsWith(m_prefix);
}

wxString advTextCompleter::GetNext()
{
    if (m_row < 0)
        return wxString();
    const wxString text = m_table->GetCell(m_columnIndex, m_row);
    FindNext();
    return text;
}
