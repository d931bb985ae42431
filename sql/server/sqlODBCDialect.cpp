// The MySQL constructions the program writes that SQL Server spells
// otherwise: a temporary table made from a select, its removal, and a row
// limit at the end of a select. Each step searches a lower-cased copy of the
// statement (lower-casing keeps every position) and edits the statement
// itself, so that names and literals keep their case.
#include <cstdint>

#include <wx/string.h>
#include <wx/wxcrt.h>

#include "sqlODBC.h"

namespace
{
// The whole rest of the text as a base-10 integer: blanks and a sign before
// the digits, nothing after them.
bool ReadWholeInteger(const wxString& text, int64_t& value)
{
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && wxIsspace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    const size_t digits = i;
    int64_t v = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
    {
        if (v > (INT64_MAX - 9) / 10)
            return false;
        v = v * 10 + (text[i].GetValue() - '0');
        ++i;
    }
    if (i == digits || i != n)
        return false;
    value = negative ? -v : v;
    return true;
}
} // namespace

void sqlODBC::ConvertSQL(wxString& sql)
{
    ConvertCreateTemporary(sql);
    ConvertDropTemporary(sql);
    ConvertLimit(sql);
}

void sqlODBC::ConvertCreateTemporary(wxString& sql)
{
    const wxString lower = sql.Lower();
    const size_t c = lower.find("create temporary table ");
    if (c == wxString::npos)
        return;
    const size_t s = lower.find(" select ");
    const size_t f = lower.find(" from ");
    if (s == wxString::npos || f == wxString::npos || !(c < s && s < f))
        return;
    wxString name = sql.Mid(c + 22, s - (c + 22));
    name.Trim(true).Trim(false);
    sql = sql.Left(f) + " Into #" + name + " " + sql.Mid(f);
    sql = sql.Mid(s + 1);
}

void sqlODBC::ConvertDropTemporary(wxString& sql)
{
    const size_t d = sql.Lower().find("drop temporary table ");
    if (d == wxString::npos)
        return;
    wxString name = sql.Mid(d + 20);
    name.Trim(true).Trim(false);
    sql = "Drop Table #" + name;
}

void sqlODBC::ConvertLimit(wxString& sql)
{
    const wxString lower = sql.Lower();
    const size_t p = lower.find(" limit ");
    if (p == wxString::npos || p == 0)
        return;
    int64_t count = 0;
    if (!ReadWholeInteger(sql.Mid(p + 6), count) || count <= 0)
        return;
    const size_t s = lower.find("select ");
    if (s == wxString::npos || s >= p)
        return;
    sql.Truncate(p);
    sql = sql.Left(s) + " Select TOP " + wxString::Format("%lld", static_cast<long long>(count)) + sql.Mid(s + 6);
}
