// The conditions of the competition database's statements, written one way:
// integers in decimal, texts as their SQL literal (quotes doubled), optional
// keys left out when they mean "all". Only the database object's own units
// include it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "advString.h"
#include "sqlData.h"

class myBaseWhere
{
public:
    // Column = integer.
    myBaseWhere& Int(const char* column, long value)
    {
        wxString literal = wxString::FromAscii(column);
        literal += L" = ";
        literal += advString::FromLong(value);
        if (value >= INT32_MIN && value <= INT32_MAX)
            return Bind(literal, column, std::make_shared<sqlLong>(static_cast<int32_t>(value)));
        m_bindable = false;
        return Add(literal);
    }
    // Only for a positive code: 0 or below means every one.
    myBaseWhere& IntAbove0(const char* column, long value) { return value > 0 ? Int(column, value) : *this; }
    // Column = text literal.
    myBaseWhere& Text(const char* column, const wxString& value)
    {
        wxString literal = wxString::FromAscii(column);
        literal += L" = ";
        literal += sqlChar::Quote(value);
        return Bind(literal, column, std::make_shared<sqlChar>(sqlTypeText, value));
    }
    // Only for a text that is not empty: empty means every one.
    myBaseWhere& TextNotEmpty(const char* column, const wxString& value)
    {
        return value.empty() ? *this : Text(column, value);
    }
    // A condition written by the database object itself (never data).
    myBaseWhere& Add(const wxString& condition)
    {
        m_sql += Joiner(m_sql);
        m_sql += condition;
        m_bound += Joiner(m_bound);
        m_bound += condition;
        return *this;
    }
    // " Where a = 1 And b = 'x'", or empty without condition.
    const wxString& Str() const { return m_sql; }

    // The same conditions with a "?" for each value, and the values in
    // order, for a statement the engine keeps prepared. Every condition is
    // bindable but an integer beyond 32 bits; without that, only Str().
    bool IsBindable() const { return m_bindable; }
    const wxString& BoundStr() const { return m_bound; }
    const std::vector<const sqlData*>& Values() const { return m_pointers; }

private:
    static const wchar_t* Joiner(const wxString& sql) { return sql.empty() ? L" Where " : L" And "; }
    myBaseWhere& Bind(const wxString& literal, const char* column, std::shared_ptr<sqlData> value)
    {
        m_sql += Joiner(m_sql);
        m_sql += literal;
        m_bound += Joiner(m_bound);
        m_bound += wxString::FromAscii(column);
        m_bound += L" = ?";
        m_pointers.push_back(value.get());
        m_values.push_back(std::move(value));
        return *this;
    }

    wxString m_sql;
    wxString m_bound;
    // Shared, so that a copy's value list stays valid.
    std::vector<std::shared_ptr<sqlData>> m_values;
    std::vector<const sqlData*> m_pointers;
    bool m_bindable = true;
};

// The comma-separated literals of integers: "1,4,6".
inline wxString myBaseIntList(const std::vector<int>& values)
{
    wxString out;
    for (const int v : values)
        out += (out.empty() ? "" : ",") + wxString::Format("%d", v);
    return out;
}
