// The conditions of the competition database's statements, written one way:
// integers in decimal, texts as their SQL literal (quotes doubled), optional
// keys left out when they mean "all". Only the database object's own units
// include it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
        if (value >= INT32_MIN && value <= INT32_MAX)
            return Bind(column, Literal{column, value, wxString(), Literal::Number},
                        std::make_shared<sqlLong>(static_cast<int32_t>(value)));
        m_bindable = false;
        wxString literal;
        AppendAscii(literal, column);
        literal += L" = ";
        literal += advString::FromLong(value);
        return Add(literal);
    }
    // Only for a positive code: 0 or below means every one.
    myBaseWhere& IntAbove0(const char* column, long value) { return value > 0 ? Int(column, value) : *this; }
    // Column = text literal.
    myBaseWhere& Text(const char* column, const wxString& value)
    {
        return Bind(column, Literal{column, 0, value, Literal::Text}, std::make_shared<sqlChar>(sqlTypeText, value));
    }
    // Only for a text that is not empty: empty means every one.
    myBaseWhere& TextNotEmpty(const char* column, const wxString& value)
    {
        return value.empty() ? *this : Text(column, value);
    }
    // A condition written by the database object itself (never data).
    myBaseWhere& Add(const wxString& condition)
    {
        m_literals.push_back(Literal{std::string(), 0, condition, Literal::Written});
        m_sqlMade = false;
        m_bound += Joiner(m_bound);
        m_bound += condition;
        return *this;
    }
    // " Where a = 1 And b = 'x'", or empty without condition. Written when
    // first asked: most statements bind their values.
    const wxString& Str() const
    {
        if (!m_sqlMade)
        {
            m_sql.clear();
            for (const Literal& literal : m_literals)
            {
                m_sql += Joiner(m_sql);
                if (literal.kind == Literal::Written)
                {
                    m_sql += literal.text;
                    continue;
                }
                AppendAscii(m_sql, literal.column.c_str());
                m_sql += L" = ";
                m_sql += literal.kind == Literal::Number ? advString::FromLong(literal.number)
                                                         : sqlChar::Quote(literal.text);
            }
            m_sqlMade = true;
        }
        return m_sql;
    }

    // The same conditions with a "?" for each value, and the values in
    // order, for a statement the engine keeps prepared. Every condition is
    // bindable but an integer beyond 32 bits; without that, only Str().
    bool IsBindable() const { return m_bindable; }
    const wxString& BoundStr() const { return m_bound; }
    const std::vector<const sqlData*>& Values() const { return m_pointers; }

private:
    // A condition as its literal text will show it.
    struct Literal
    {
        enum Kind
        {
            Number,
            Text,
            Written
        };
        std::string column;
        long number;
        wxString text;
        Kind kind;
    };

    static const wchar_t* Joiner(const wxString& sql) { return sql.empty() ? L" Where " : L" And "; }
    // Column names are ASCII: widened as they are, without the locale's
    // conversion, and appended at once.
    static void AppendAscii(wxString& to, const char* text)
    {
        wchar_t wide[64];
        size_t count = 0;
        for (; *text; ++text)
        {
            if (count == sizeof wide / sizeof *wide)
            {
                to.append(wide, count);
                count = 0;
            }
            wide[count++] = static_cast<wchar_t>(static_cast<unsigned char>(*text));
        }
        to.append(wide, count);
    }
    myBaseWhere& Bind(const char* column, Literal literal, std::shared_ptr<sqlData> value)
    {
        // Room for the usual few conditions at the first.
        if (m_literals.empty())
        {
            m_literals.reserve(kUsualConditions);
            m_values.reserve(kUsualConditions);
            m_pointers.reserve(kUsualConditions);
        }
        m_literals.push_back(std::move(literal));
        m_sqlMade = false;
        m_bound += Joiner(m_bound);
        AppendAscii(m_bound, column);
        m_bound += L" = ?";
        m_pointers.push_back(value.get());
        m_values.push_back(std::move(value));
        return *this;
    }

    static constexpr size_t kUsualConditions = 4;
    std::vector<Literal> m_literals;
    mutable wxString m_sql;
    mutable bool m_sqlMade = true;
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
        out += (out.empty() ? "" : ",") + advString::FromInt(v);
    return out;
}
