// The MySQL-dialect SQL functions the program's statements call, registered
// on every SQLite connection: instr, substring, leftstring, rightstring,
// concat, year, month and day. Text arguments are read in the engine's mode:
// UTF-8 characters, or one character per byte (the local 8-bit set), and
// text results are written back the same way.
#include <algorithm>
#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "advCharset.h"
#include "advTools.h"
#include "sqlData.h"
#include "sqlSQLite.h"

namespace
{
bool IsUtf8(sqlite3_context* context)
{
    return sqlite3_user_data(context) != nullptr;
}

wxString TextOf(sqlite3_context* context, sqlite3_value* value)
{
    const char* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const size_t n = static_cast<size_t>(sqlite3_value_bytes(value));
    if (!bytes)
        return wxString();
    return IsUtf8(context) ? advCharset::FromUTF8(bytes, n) : advCharset::FromLatin1(bytes, n);
}

void ResultText(sqlite3_context* context, const wxString& text)
{
    std::string bytes;
    if (IsUtf8(context))
        bytes = advCharset::ToUTF8(text);
    else
        advCharset::ToLatin1(text, bytes); // every character came from one byte
    sqlite3_result_text(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool IsText(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_TEXT;
}

// An integer argument: an integer, a float (truncated) or a text's leading
// decimal integer (0 when none); false for any other kind.
bool ReadInteger(sqlite3_context* context, sqlite3_value* value, int64_t& out)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(value);
        return true;
    case SQLITE_FLOAT:
        out = static_cast<int64_t>(sqlite3_value_double(value));
        return true;
    case SQLITE_TEXT:
        out = sqlLong::LeadingInteger(TextOf(context, value));
        return true;
    default:
        return false;
    }
}

bool CheckCount(sqlite3_context* context, int count, int low, int high)
{
    if (advTools::Assert(count >= low && count <= high))
        return true;
    sqlite3_result_null(context);
    return false;
}

// ---------------------------------------------------------------- The functions

void Instr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (!CheckCount(context, argc, 2, 2))
        return;
    if (!IsText(argv[0]) || !IsText(argv[1]))
        return sqlite3_result_null(context);
    const int position = TextOf(context, argv[0]).Find(TextOf(context, argv[1]));
    sqlite3_result_int(context, position == wxNOT_FOUND ? 0 : position + 1);
}

void Substring(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (!CheckCount(context, argc, 2, 3))
        return;
    int64_t start = 0;
    if (!IsText(argv[0]) || !ReadInteger(context, argv[1], start) || start < 0)
        return sqlite3_result_null(context);
    const wxString text = TextOf(context, argv[0]);
    const size_t from = start > 0 ? static_cast<size_t>(start - 1) : 0;
    int64_t length = -1;
    if (argc < 3 || !ReadInteger(context, argv[2], length) || length < 0)
        length = -1;
    if (from >= text.length())
        return ResultText(context, wxString());
    ResultText(context, length < 0 ? text.Mid(from) : text.Mid(from, static_cast<size_t>(length)));
}

void LeftOrRight(sqlite3_context* context, int argc, sqlite3_value** argv, bool left)
{
    if (!CheckCount(context, argc, 2, 2))
        return;
    int64_t n = 0;
    if (!IsText(argv[0]) || !ReadInteger(context, argv[1], n) || n < 1)
        return sqlite3_result_null(context);
    const wxString text = TextOf(context, argv[0]);
    const size_t count = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(text.length())));
    ResultText(context, left ? text.Left(count) : text.Right(count));
}

void LeftString(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    LeftOrRight(context, argc, argv, true);
}

void RightString(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    LeftOrRight(context, argc, argv, false);
}

void Concat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    wxString out;
    for (int i = 0; i < argc; ++i)
    {
        switch (sqlite3_value_type(argv[i]))
        {
        case SQLITE_INTEGER:
            out += wxString::Format("%lld", static_cast<long long>(sqlite3_value_int64(argv[i])));
            break;
        case SQLITE_FLOAT:
            out += wxString::FromCDouble(sqlite3_value_double(argv[i]), 6);
            break;
        case SQLITE_TEXT:
            out += TextOf(context, argv[i]);
            break;
        default: // null and blob
            break;
        }
    }
    ResultText(context, out);
}

// year, month and day of a number (itself) or of a date text "yyyy/mm/dd"
// (also "yyyy-mm-dd"): `position` and `length` pick the digits, `minimum` is
// the shortest text that holds them (year reads a shorter text whole).
void DatePart(sqlite3_context* context, int argc, sqlite3_value** argv, size_t position, size_t length,
              size_t minimum)
{
    if (!CheckCount(context, argc, 1, 1))
        return;
    switch (sqlite3_value_type(argv[0]))
    {
    case SQLITE_INTEGER:
        return sqlite3_result_int64(context, sqlite3_value_int64(argv[0]));
    case SQLITE_FLOAT:
        return sqlite3_result_int64(context, static_cast<int64_t>(sqlite3_value_double(argv[0])));
    case SQLITE_TEXT:
    {
        const wxString text = TextOf(context, argv[0]);
        if (text.length() >= minimum)
            return sqlite3_result_int64(context, sqlLong::LeadingInteger(text.Mid(position, length)));
        if (position == 0) // year of a short text: the whole text
            return sqlite3_result_int64(context, sqlLong::LeadingInteger(text));
        return sqlite3_result_null(context);
    }
    default:
        return sqlite3_result_null(context);
    }
}

void Year(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    DatePart(context, argc, argv, 0, 4, 4);
}

void Month(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    DatePart(context, argc, argv, 5, 2, 7);
}

void Day(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    DatePart(context, argc, argv, 8, 2, 10);
}

struct Function
{
    const char* name;
    int arguments; // -1: any number
    void (*call)(sqlite3_context*, int, sqlite3_value**);
};

constexpr Function kFunctions[] = {
    {"instr", 2, Instr},   {"substring", -1, Substring}, {"leftstring", 2, LeftString}, {"rightstring", 2, RightString},
    {"concat", -1, Concat}, {"year", 1, Year},            {"month", 1, Month},           {"day", 1, Day},
};
} // namespace

bool sqlSQLite::RegisterFunctions()
{
    bool ok = true;
    // The mode travels as the functions' user data: non-null in UTF-8 mode.
    static int utf8Marker = 0;
    void* mode = m_utf8 ? static_cast<void*>(&utf8Marker) : nullptr;
    for (const Function& f : kFunctions)
    {
        const int rc = sqlite3_create_function_v2(m_handle, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  mode, f.call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
        {
            Error(wxString("sqlSQLite::Open : UDF Function ") + f.name);
            ok = false;
        }
    }
    return ok;
}
