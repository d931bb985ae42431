// advTextCtrl: creation, the character filter; advTextCompleter.
#include "advTextCtrl.h"

#include <cwchar>
#include <locale>
#include <typeinfo>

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

namespace advTextCompleterScan
{
// The value as a text to compare in place, or none (another kind of value,
// or a cell without one: compared through its display form).
inline const sqlChar* TextOf(sqlRow* row, int column)
{
    const sqlData* data = row->GetData(column);
    // The exact type is read without a call (the usual case: plain texts).
    return data && (typeid(*data) == typeid(sqlChar) || data->IsString()) ? static_cast<const sqlChar*>(data)
                                                                           : nullptr;
}

inline bool StartsWith(const sqlChar& value, const wxString& prefix)
{
    if (value.IsNull())
        return prefix.empty();
    const wxString& text = value.GetText();
    const size_t length = prefix.length();
    if (text.length() < length)
        return false;
    if (length == 0)
        return true;
    // Most rows differ at the first character: no call for those.
    const wchar_t* chars = text.wc_str();
    const wchar_t* start = prefix.wc_str();
    return chars[0] == start[0] && std::wmemcmp(chars + 1, start + 1, length - 1) == 0;
}
} // namespace advTextCompleterScan

bool advTextCompleter::FindNext()
{
    const int found = m_columnIndex < 0 || !m_table->GetMatrix() ? -1 : m_plainText ? ScanPlain() : ScanCells();
    m_row = found;
    return found >= 0;
}

int advTextCompleter::ScanCells() const
{
    const int rows = m_table->GetNbRows();
    for (int i = m_row + 1; i < rows; ++i)
        if (m_table->GetCell(m_columnIndex, i).StartsWith(m_prefix))
            return i;
    return -1;
}

int advTextCompleter::ScanPlain() const
{
    using namespace advTextCompleterScan;
    // A row's text sits four pointers away from the row list (row, cells,
    // value, characters), each in memory of its own: a scan that waits for
    // every load in turn spends most of its time waiting. So each step asks,
    // rows ahead, for the memory the next step will read, and the values
    // found kStep rows ahead wait in a ring until their turn.
    constexpr size_t kStep = 16;
    const sqlRowArray& rows = m_table->GetMatrix()->GetRows();
    const size_t count = rows.size();
    const int column = m_columnIndex;
    const size_t from = static_cast<size_t>(m_row + 1);
    const sqlChar* ring[kStep] = {};
    for (size_t r = from; r < count && r < from + kStep; ++r)
        ring[r % kStep] = TextOf(rows[r], column);
    for (size_t i = from; i < count; ++i)
    {
        if (i + 4 * kStep < count)
        {
            // The row's cell fields may sit on the line after its first.
            const char* row = reinterpret_cast<const char*>(rows[i + 4 * kStep]);
            __builtin_prefetch(row);
            __builtin_prefetch(row + 63);
        }
        if (i + 3 * kStep < count)
            __builtin_prefetch(rows[i + 3 * kStep]->GetCell(column));
        if (i + 2 * kStep < count)
            __builtin_prefetch(rows[i + 2 * kStep]->GetData(column));
        const sqlChar* value = ring[i % kStep];
        if (i + kStep < count)
        {
            const sqlChar* ahead = TextOf(rows[i + kStep], column);
            if (ahead)
                __builtin_prefetch(ahead->GetText().wc_str());
            ring[i % kStep] = ahead;
        }
        const bool match = value ? StartsWith(*value, m_prefix)
                                 : m_table->GetCell(column, static_cast<int>(i)).StartsWith(m_prefix);
        if (match)
            return static_cast<int>(i);
    }
    return -1;
}

wxString advTextCompleter::GetNext()
{
    if (m_row < 0)
        return wxString();
    const wxString text = m_table->GetCell(m_columnIndex, m_row);
    FindNext();
    return text;
}
