// The conditions of the competition database's statements, written one way:
// integers in decimal, texts as their SQL literal (quotes doubled), optional
// keys left out when they mean "all". Only the database object's own units
// include it.
#pragma once

#include <vector>

#include <wx/string.h>

#include "sqlData.h"

class myBaseWhere
{
public:
    // Column = integer.
    myBaseWhere& Int(const char* column, long value)
    {
        return Add(wxString(column) + " = " + wxString::Format("%ld", value));
    }
    // Only for a positive code: 0 or below means every one.
    myBaseWhere& IntAbove0(const char* column, long value) { return value > 0 ? Int(column, value) : *this; }
    // Column = text literal.
    myBaseWhere& Text(const char* column, const wxString& value)
    {
        return Add(wxString(column) + " = " + sqlChar::Quote(value));
    }
    // Only for a text that is not empty: empty means every one.
    myBaseWhere& TextNotEmpty(const char* column, const wxString& value)
    {
        return value.empty() ? *this : Text(column, value);
    }
    // A condition written by the database object itself (never data).
    myBaseWhere& Add(const wxString& condition)
    {
        m_sql += (m_sql.empty() ? " Where " : " And ") + condition;
        return *this;
    }
    // " Where a = 1 And b = 'x'", or empty without condition.
    const wxString& Str() const { return m_sql; }

private:
    wxString m_sql;
};

// The comma-separated literals of integers: "1,4,6".
inline wxString myBaseIntList(const std::vector<int>& values)
{
    wxString out;
    for (const int v : values)
        out += (out.empty() ? "" : ",") + wxString::Format("%d", v);
    return out;
}
