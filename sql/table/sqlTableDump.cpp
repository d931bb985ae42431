// The dump form that carries the tables of the competition backup file:
// one line per row, each cell's text followed by "|". Lines are written and
// read on the characters of the text itself: texts and whole numbers never
// pass through a string of their own, and rows read in bulk are built
// straight in their cells.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <wx/txtstrm.h>

#include "advString.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace sqlDumpForm
{
// The characters of a text are read and written as wide characters.
static_assert(std::is_same_v<wxStringCharType, wchar_t>);

// The field separator and the line ends become control characters so that
// a field never breaks its line. Those control characters, and the escape
// character itself, when a text holds them, are written with the program's
// control-character escape (character 31 and the code in two decimal
// digits), so that they come back as they were.
constexpr wchar_t kPipe = 0x08;
constexpr wchar_t kLineFeed = 0x14;
constexpr wchar_t kReturn = 0x15;
constexpr wchar_t kEscape = advString::ESCAPE_CHAR;

// How the cells of a column are written and read, told by the class of
// the column record's value once per column.
enum class Kind
{
    None,   // no value
    Text,   // sqlChar, sqlCharNumber: the text itself
    Long,   // sqlLong, sqlRanking: the number, read as SetLong stores it
    Chrono, // sqlChrono, sqlChronoInv: the same, but -1 read by Load
    Short,  // sqlShort
    Double, // sqlDouble: "%f" with a point
    Date,   // sqlDate, sqlDatetime, sqlSmallDatetime: their canonical forms
    Datetime,
    SmallDatetime,
    Other // through the class's own UnLoad and Load
};

Kind KindOf(const sqlData* value)
{
    if (!value)
        return Kind::None;
    const std::type_info& type = typeid(*value);
    if (type == typeid(sqlChar) || type == typeid(sqlCharNumber))
        return Kind::Text;
    if (type == typeid(sqlLong) || type == typeid(sqlRanking))
        return Kind::Long;
    if (type == typeid(sqlChrono) || type == typeid(sqlChronoInv))
        return Kind::Chrono;
    if (type == typeid(sqlShort))
        return Kind::Short;
    if (type == typeid(sqlDouble))
        return Kind::Double;
    if (type == typeid(sqlDate))
        return Kind::Date;
    if (type == typeid(sqlDatetime))
        return Kind::Datetime;
    if (type == typeid(sqlSmallDatetime))
        return Kind::SmallDatetime;
    return Kind::Other;
}

// The kinds of a record's columns; a value of another class than its
// column's (a cell given from outside) is told on its own.
class Kinds
{
public:
    explicit Kinds(const sqlRecord& record)
    {
        for (int c = 0; c < record.GetCount(); ++c)
        {
            const sqlData* value = record.GetValue(c);
            m_types.push_back(value ? &typeid(*value) : nullptr);
            m_kinds.push_back(KindOf(value));
        }
    }
    Kind Of(size_t column, const sqlData* value) const
    {
        if (column < m_types.size() && m_types[column] && typeid(*value) == *m_types[column])
            return m_kinds[column];
        return KindOf(value);
    }

private:
    std::vector<const std::type_info*> m_types;
    std::vector<Kind> m_kinds;
};

// Whether the writer changes the character (every such character but "|"
// is a control character).
inline bool IsSpecial(wchar_t c)
{
    return c == '|' || (c < 0x20 && (c == '\n' || c == '\r' || c == kPipe || c == kLineFeed || c == kReturn ||
                                     c == kEscape));
}

// Whether the reader changes the character.
inline bool IsEscape(wchar_t c)
{
    return c < 0x20 && (c == kPipe || c == kLineFeed || c == kReturn || c == kEscape);
}

// The characters of one line, written through a pointer into room made
// beforehand; the buffer keeps its room from line to line.
class LineWriter
{
public:
    void Clear() { m_size = 0; }
    const wchar_t* Data() const { return m_chars.data(); }
    size_t Size() const { return m_size; }

    // Appends the dump line of a row: each field's escaped text and "|",
    // then the line end.
    void AddRow(const sqlRow* row, int columns, const Kinds& kinds, bool skipNullRow)
    {
        // The backup's form: a row of nulls only has no line (its table's
        // header still counts it).
        bool empty = skipNullRow;
        for (int c = 0; c < columns && empty; ++c)
        {
            const sqlData* value = row->GetData(c);
            empty = !value || value->IsNull();
        }
        if (empty)
            return;
        for (int c = 0; c < columns; ++c)
        {
            const sqlData* value = row->GetData(c);
            if (value && !value->IsNull() && !AddValue(*value, kinds.Of(static_cast<size_t>(c), value)))
            {
                const wxString text = value->UnLoad();
                AddField(text.wx_str(), text.length());
            }
            *Room(1) = '|';
            ++m_size;
        }
        *Room(1) = '\n';
        ++m_size;
    }

private:
    // Writes the canonical text of a value of the kind; false when the
    // class's own UnLoad writes it.
    bool AddValue(const sqlData& value, Kind kind)
    {
        switch (kind)
        {
        case Kind::Text:
        {
            const wxString& text = static_cast<const sqlChar&>(value).GetText();
            AddField(text.wx_str(), text.length());
            return true;
        }
        case Kind::Long:
        case Kind::Chrono:
        case Kind::Short:
        {
            // The canonical text of the integer classes is the number.
            char digits[16];
            const char* end = std::to_chars(digits, digits + sizeof digits, value.GetLong()).ptr;
            wchar_t* to = Room(static_cast<size_t>(end - digits));
            for (const char* d = digits; d < end; ++d)
                *to++ = static_cast<wchar_t>(*d);
            m_size = static_cast<size_t>(to - m_chars.data());
            return true;
        }
        case Kind::Double:
            return AddDouble(value.GetDouble());
        case Kind::Date:
        case Kind::Datetime:
        case Kind::SmallDatetime:
            return AddDate(static_cast<const sqlGenericDate&>(value), kind);
        case Kind::None:
        case Kind::Other:
            break;
        }
        return false;
    }

    // The canonical text of a double, as the class writes it ("%f", the
    // decimal separator a point).
    bool AddDouble(double number)
    {
        char text[400];
        const int n = std::snprintf(text, sizeof text, "%f", number);
        if (n < 0 || n >= static_cast<int>(sizeof text))
            return false;
        wchar_t* to = Room(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            to[i] = text[i] == ',' ? L'.' : static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
        m_size += static_cast<size_t>(n);
        return true;
    }

    // The canonical form of a date ("%4Y/%2M/%2D", then " %2h:%2m:%2s.%3f"
    // or " %2h:%2m"); false for the years and milliseconds it does not fit,
    // which the class writes itself.
    bool AddDate(const sqlGenericDate& date, Kind kind)
    {
        const int year = date.GetYear(), millisecond = date.GetMillisecond();
        if (year < 0 || year > 9999 || millisecond < 0 || millisecond > 999)
            return false;
        wchar_t* to = Room(23);
        auto put = [&to](int number, int width) {
            for (int i = width - 1; i >= 0; --i, number /= 10)
                to[i] = static_cast<wchar_t>('0' + number % 10);
            to += width;
        };
        put(year, 4);
        *to++ = '/';
        put(date.GetMonth(), 2);
        *to++ = '/';
        put(date.GetDay(), 2);
        if (kind != Kind::Date)
        {
            *to++ = ' ';
            put(date.GetHour(), 2);
            *to++ = ':';
            put(date.GetMinute(), 2);
            if (kind == Kind::Datetime)
            {
                *to++ = ':';
                put(date.GetSecond(), 2);
                *to++ = '.';
                put(millisecond, 3);
            }
        }
        m_size = static_cast<size_t>(to - m_chars.data());
        return true;
    }

    wchar_t* Room(size_t n)
    {
        if (m_size + n > m_chars.size())
            m_chars.resize(std::max(m_chars.size() * 2, m_size + n + 256));
        return m_chars.data() + m_size;
    }

    void AddField(const wchar_t* text, size_t length)
    {
        size_t plain = 0;
        while (plain < length && !IsSpecial(text[plain]))
            ++plain;
        // An escaped character takes at most three.
        wchar_t* to = Room(plain == length ? length : plain + 3 * (length - plain));
        std::wmemcpy(to, text, plain);
        to += plain;
        for (size_t i = plain; i < length; ++i)
        {
            const wchar_t c = text[i];
            if (c == '|')
                *to++ = kPipe;
            else if (c == '\n')
                *to++ = kLineFeed;
            else if (c == '\r')
                *to++ = kReturn;
            else if (c == kPipe || c == kLineFeed || c == kReturn || c == kEscape)
            {
                *to++ = kEscape;
                *to++ = static_cast<wchar_t>('0' + c / 10);
                *to++ = static_cast<wchar_t>('0' + c % 10);
            }
            else
                *to++ = c;
        }
        m_size = static_cast<size_t>(to - m_chars.data());
    }

    std::vector<wchar_t> m_chars;
    size_t m_size = 0;
};

wxString Header(const sqlTable& table)
{
    return "\\{" + table.GetName() + "}\\" + wxString::Format("%-d", table.GetNbRows()) + "\n";
}

// "-12", "345": at most nine digits after an optional minus, which every
// reading of the text gives as the same number.
bool ReadPlainInt(const wchar_t* text, size_t length, int32_t& number)
{
    const size_t sign = length > 0 && text[0] == '-' ? 1 : 0;
    if (length == sign || length - sign > 9)
        return false;
    int32_t n = 0;
    for (size_t i = sign; i < length; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + static_cast<int32_t>(text[i] - '0');
    }
    number = sign ? -n : n;
    return true;
}

// Reads the parts of dump lines into values as their classes' Load would:
// texts and plain whole numbers straight from the characters, any other
// part through one reused string.
class PartReader
{
public:
    PartReader(const sqlRecord& columns, bool trim) : m_kinds(columns), m_trim(trim) {}

    void Read(sqlData* value, Kind kind, const wchar_t* part, size_t length)
    {
        // A plain number holds no escape.
        int32_t number = 0;
        switch (kind)
        {
        case Kind::Long:
            if (ReadPlainInt(part, length, number))
                return void(value->SetLong(number));
            break;
        case Kind::Chrono:
            // A time set to -1 would be null; its Load keeps the number.
            if (ReadPlainInt(part, length, number) && number != -1)
                return void(value->SetLong(number));
            break;
        case Kind::Short:
            if (ReadPlainInt(part, length, number) && number >= INT16_MIN && number <= INT16_MAX)
                return void(value->SetShort(static_cast<int16_t>(number)));
            break;
        case Kind::Double:
            if (ReadDouble(value, part, length))
                return;
            break;
        case Kind::Date:
        case Kind::Datetime:
        case Kind::SmallDatetime:
            if (ReadDate(static_cast<sqlGenericDate*>(value), part, length))
                return;
            break;
        case Kind::None:
        case Kind::Text:
        case Kind::Other:
            break;
        }
        for (size_t i = 0; i < length; ++i)
            if (IsEscape(part[i]))
            {
                Unescape(part, length);
                part = m_unescaped.data();
                length = m_unescaped.size();
                break;
            }
        if (kind == Kind::Text)
            static_cast<sqlChar*>(value)->LoadWide(part, length);
        else
        {
            m_text.assign(part, length);
            value->Load(m_text);
        }
    }

    // Reads the parts of a line (without its line end) into the values that
    // `at` gives for the columns 0 to count - 1 (none: the part is skipped).
    // Empty parts and those a short line lacks are left as they are;
    // surplus parts are skipped.
    template <typename At>
    void ReadLine(const wchar_t* line, size_t length, size_t count, At&& at)
    {
        size_t start = 0;
        for (size_t i = 0; i < count && start < length; ++i)
        {
            const wchar_t* bar = std::wmemchr(line + start, '|', length - start);
            const size_t end = bar ? static_cast<size_t>(bar - line) : length;
            size_t first = start, last = end;
            if (m_trim)
            {
                while (first < last && IsBlank(line[first]))
                    ++first;
                while (last > first && IsBlank(line[last - 1]))
                    --last;
            }
            if (last > first)
                if (sqlData* value = at(i))
                    Read(value, m_kinds.Of(i, value), line + first, last - first);
            start = end + 1;
        }
    }

private:
    // White space as the trimming of split texts takes it.
    static bool IsBlank(wchar_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    // A decimal number of digits, signs, points, commas (read as points) and
    // exponents, set as the class's Load sets it; false for any other text
    // and for one that Load would not take as a number.
    static bool ReadDouble(sqlData* value, const wchar_t* text, size_t length)
    {
        char chars[64];
        if (length == 0 || length >= sizeof chars)
            return false;
        for (size_t i = 0; i < length; ++i)
        {
            const wchar_t c = text[i];
            if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == 'e' || c == 'E'))
                return false;
            chars[i] = c == ',' ? '.' : static_cast<char>(c);
        }
        double number = 0.0;
        if (!sqlDouble::ReadNumber(chars, chars + length, number))
            return false;
        value->SetDouble(number);
        return true;
    }

    // A date in one of the canonical forms: "YYYY/MM/DD", "YYYY/MM/DD hh:mm"
    // or "YYYY/MM/DD hh:mm:ss.fff", every digit in its place, set as the
    // class's Load sets it (year 0 read as 1900); false for any other text.
    static bool ReadDate(sqlGenericDate* date, const wchar_t* text, size_t length)
    {
        static constexpr wchar_t kShape[] = L"9999/99/99 99:99:99.999";
        if (length != 10 && length != 16 && length != 23)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (kShape[i] == '9' ? text[i] < '0' || text[i] > '9' : text[i] != kShape[i])
                return false;
        auto number = [text](size_t at, size_t width) {
            int n = 0;
            for (size_t i = at; i < at + width; ++i)
                n = n * 10 + static_cast<int>(text[i] - '0');
            return n;
        };
        const int year = number(0, 4);
        date->Set(year < 1 ? 1900 : year, number(5, 2), number(8, 2), length > 10 ? number(11, 2) : 0,
                  length > 10 ? number(14, 2) : 0, length > 16 ? number(17, 2) : 0, length > 16 ? number(20, 3) : 0);
        return true;
    }

    void Unescape(const wchar_t* part, size_t length)
    {
        m_unescaped.clear();
        for (size_t i = 0; i < length; ++i)
        {
            const wchar_t c = part[i];
            if (c == kPipe)
                m_unescaped += '|';
            else if (c == kLineFeed)
                m_unescaped += '\n';
            else if (c == kReturn)
                m_unescaped += '\r';
            else if (c == kEscape && i + 2 < length && part[i + 1] >= '0' && part[i + 1] <= '9' &&
                     part[i + 2] >= '0' && part[i + 2] <= '9')
            {
                m_unescaped += static_cast<wchar_t>((part[i + 1] - '0') * 10 + (part[i + 2] - '0'));
                i += 2;
            }
            else
                m_unescaped += c;
        }
    }

    Kinds m_kinds;
    bool m_trim = false;
    std::wstring m_unescaped;
    wxString m_text;
};

} // namespace sqlDumpForm

// Each row passes through the column record, which is left holding the last
// one: the lines are written from the rows and the last row is copied once.

int sqlTable::GetDump(wxString& text, bool skipNullRows) const
{
    text += sqlDumpForm::Header(*this);
    const int rows = GetNbRows(), columns = GetNbColumns();
    const sqlDumpForm::Kinds kinds(*m_columns);
    sqlDumpForm::LineWriter line;
    text.reserve(text.length() + static_cast<size_t>(rows) * static_cast<size_t>(columns + 1) * 8);
    for (int r = 0; r < rows; ++r)
    {
        line.Clear();
        line.AddRow(GetRow(r), columns, kinds, skipNullRows);
        text.append(line.Data(), line.Size());
    }
    CopyRowToRecord(rows - 1, m_columns);
    return rows;
}

void sqlTable::WriteDump(wxTextOutputStream& stream) const
{
    const int rows = GetNbRows(), columns = GetNbColumns();
    if (rows == 0)
        return;
    stream.WriteString(sqlDumpForm::Header(*this));
    const sqlDumpForm::Kinds kinds(*m_columns);
    sqlDumpForm::LineWriter line;
    wxString text;
    for (int r = 0; r < rows; ++r)
    {
        line.Clear();
        line.AddRow(GetRow(r), columns, kinds, false);
        text.assign(line.Data(), line.Size());
        stream.WriteString(text);
    }
    CopyRowToRecord(rows - 1, m_columns);
}

bool sqlTable::LoadDumpLine(const wxString& line, bool trim)
{
    m_columns->SetNull(-1, true);
    sqlDumpForm::PartReader reader(*m_columns, trim);
    reader.ReadLine(line.wx_str(), line.length(), static_cast<size_t>(GetNbColumns()), [&](size_t i) {
        return m_columns->GetField(static_cast<int>(i))->GetDataPtr();
    });
    return true;
}

int sqlTable::AppendDumpLines(const wxString& text, size_t from, bool trim)
{
    const wchar_t* chars = text.wx_str();
    const size_t length = text.length(), columns = static_cast<size_t>(GetNbColumns());
    sqlDumpForm::PartReader reader(*m_columns, trim);
    size_t at = from;
    const int appended = AppendRowsRead([&](sqlRow& row) {
        if (at >= length)
            return 0;
        const wchar_t* end = std::wmemchr(chars + at, '\n', length - at);
        const size_t next = end ? static_cast<size_t>(end - chars) : length;
        reader.ReadLine(chars + at, next - at, columns, [&](size_t i) { return row.GetData(static_cast<int>(i)); });
        at = next + 1;
        return 1;
    });
    return appended < 0 ? 0 : appended;
}
