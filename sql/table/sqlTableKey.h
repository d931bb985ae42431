// The keys that ordering and ranking read from table cells. Both read each
// cell once into a key and compare keys instead of values or texts, under
// two contracts: a sort key orders exactly as the values' own Compare
// (sqlTableOrder.cpp); a rank key compares exactly as the cells' canonical
// texts do under the key-text operations (sqlTableRank.cpp). One
// classification of the value classes serves both. Internal to the table
// units.
#pragma once

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "advTools.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace sqlTableKey
{
// The value classes a key knows.
enum class Class
{
    Other,
    Integer, // sqlShort, sqlLong (for a rank key also sqlRanking)
    Rank,
    Time,
    TimeInverse,
    Real, // sqlDouble, for a rank key only
    Text  // for a sort key sqlChar (not its subclasses, which order otherwise)
};

// ---------------------------------------------------------------- sort keys

// One cell's sort key: a number (and a second one for times) or the text.
struct SortKey
{
    union
    {
        int64_t number;
        const wxString* text;
    };
    int32_t second;
    bool null;
};

// The class whose order a sort key reproduces, by the value's exact class.
inline Class SortClassOf(const std::type_info& t)
{
    if (t == typeid(sqlLong) || t == typeid(sqlShort))
        return Class::Integer;
    if (t == typeid(sqlRanking))
        return Class::Rank;
    if (t == typeid(sqlChrono))
        return Class::Time;
    if (t == typeid(sqlChronoInv))
        return Class::TimeInverse;
    if (t == typeid(sqlChar))
        return Class::Text;
    return Class::Other;
}

inline void ReadSortKey(Class c, const sqlData& d, SortKey& key)
{
    key.second = 0;
    switch (c)
    {
    case Class::Text: key.text = &static_cast<const sqlChar&>(d).GetText(); break;
    case Class::Rank:
    {
        // Ranks first in increasing order, then the values without rank in
        // decreasing order (0 before -1).
        const int64_t rank = d.GetLong(0);
        key.number = rank > 0 ? rank : (int64_t(1) << 32) - rank;
        break;
    }
    case Class::Time:
    case Class::TimeInverse:
    {
        int64_t major = 0, minor = 0;
        sqlChrono::GetSortKey(d.GetLong(-1), c == Class::TimeInverse, major, minor);
        key.number = major;
        key.second = static_cast<int32_t>(minor);
        break;
    }
    default: key.number = d.GetLong(0); break;
    }
}

// ---------------------------------------------------------------- rank keys

// A column of rank keys, which compare by its type code: integers (short,
// long, ranking) by number; decimals larger first at the precision of their
// text; times in the order of times and statuses, statuses and 0 null-like;
// inverse times in their own order; every other type as case-sensitive text.
struct RankColumn
{
    int column = -1;
    sqlType type = sqlTypeNone;
    Class kind = Class::Text;
    bool numeric = false; // an empty text (a null cell) is null-like
};

// One cell's key. A text key points into the cell's own text when the cell
// holds one, else into `own`.
struct RankKey
{
    bool nullLike = false;
    int64_t integer = 0;
    double real = 0.0;
    const wxString* text = nullptr;
    wxString own;
};

inline RankColumn RankColumnOf(const sqlTable& table, int column)
{
    RankColumn key;
    key.column = column;
    const sqlField* field = table.GetColumn(column);
    if (!field)
        return key;
    key.type = field->GetType();
    key.numeric = field->IsNumber();
    switch (key.type)
    {
    case sqlTypeShort:
    case sqlTypeLong:
    case sqlTypeRanking: key.kind = Class::Integer; break;
    case sqlTypeDouble: key.kind = Class::Real; break;
    case sqlTypeChrono: key.kind = Class::Time; break;
    case sqlTypeChronoInv: key.kind = Class::TimeInverse; break;
    default: key.kind = Class::Text; break;
    }
    return key;
}

inline std::vector<RankColumn> RankColumnsOf(const sqlTable& table, const sqlIndexArray& columns)
{
    std::vector<RankColumn> keys;
    keys.reserve(columns.size());
    for (int column : columns)
        keys.push_back(RankColumnOf(table, column));
    return keys;
}

// A text read as a base-10 integer; 0 when it is not one.
inline int64_t TextToLong(const wxString& text)
{
    int64_t value = 0;
    return sqlLong::ReadInteger(text, value) ? value : 0;
}

// The key of a canonical text.
inline void RankKeyFromText(const RankColumn& column, const wxString& text, RankKey& key)
{
    key.own = text;
    key.text = &key.own;
    key.integer = 0;
    key.real = 0.0;
    switch (column.kind)
    {
    case Class::Integer:
    case Class::Time:
    case Class::TimeInverse: key.integer = TextToLong(text); break;
    case Class::Real: key.real = advTools::ToDouble(text, 0.0); break;
    default: break;
    }
    key.nullLike = (column.numeric && text.empty()) || (column.kind == Class::Time && key.integer < sqlChrono::kFirstTime);
}

// The key of a cell, as the key of its canonical text would be.
inline void RankKeyFromCell(const RankColumn& column, const sqlData* value, RankKey& key)
{
    if (!value || value->IsNull())
    {
        static const wxString empty;
        key.text = &empty;
        key.integer = 0;
        key.real = 0.0;
        key.nullLike = column.numeric || column.kind == Class::Time;
        return;
    }
    if (value->GetType() != column.type)
    {
        // A value of another class than its column's: through its text.
        RankKeyFromText(column, value->UnLoad(), key);
        return;
    }
    key.nullLike = false;
    switch (column.kind)
    {
    case Class::Integer:
    case Class::TimeInverse: key.integer = value->GetLong(0); break;
    case Class::Time:
        key.integer = value->GetLong(-1);
        key.nullLike = key.integer < sqlChrono::kFirstTime;
        break;
    case Class::Real:
    {
        // The canonical text holds six decimals: the key is that number.
        char digits[400];
        const auto written =
            std::to_chars(digits, digits + sizeof digits, value->GetDouble(0.0), std::chars_format::fixed, 6);
        double read = 0.0;
        if (written.ec != std::errc() || std::from_chars(digits, written.ptr, read).ec != std::errc())
            read = value->GetDouble(0.0);
        key.real = read;
        break;
    }
    case Class::Text:
        if (column.type == sqlTypeChar || column.type == sqlTypeVarchar || column.type == sqlTypeText)
            key.text = &static_cast<const sqlChar*>(value)->GetText();
        else
        {
            key.own = value->UnLoad();
            key.text = &key.own;
        }
        break;
    default: break;
    }
}

inline int Clamp(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, -INT_MAX, INT_MAX));
}

// CompareText on two keys of one column.
inline int CompareRankKeys(const RankColumn& column, const RankKey& a, const RankKey& b)
{
    if (a.nullLike || b.nullLike)
        return a.nullLike && b.nullLike ? 0 : a.nullLike ? -1 : 1;
    switch (column.kind)
    {
    case Class::Integer: return Clamp(a.integer - b.integer);
    case Class::Real: return b.real > a.real ? 1 : b.real == a.real ? 0 : -1;
    case Class::Time: return sqlChrono::CompareValues(sqlLong::Saturate(a.integer), sqlLong::Saturate(b.integer));
    case Class::TimeInverse:
        return sqlChronoInv::CompareValues(sqlLong::Saturate(a.integer), sqlLong::Saturate(b.integer));
    default: return a.text->compare(*b.text);
    }
}

// The keys of one row over a list of columns.
class RankRowKeys
{
public:
    explicit RankRowKeys(const std::vector<RankColumn>& columns) : m_columns(&columns), m_keys(columns.size()) {}

    void Read(const sqlRow& row)
    {
        for (size_t k = 0; k < m_keys.size(); ++k)
            RankKeyFromCell((*m_columns)[k], row.GetData((*m_columns)[k].column), m_keys[k]);
    }
    void ReadTexts(const wxArrayString& texts)
    {
        for (size_t k = 0; k < m_keys.size() && k < texts.size(); ++k)
            RankKeyFromText((*m_columns)[k], texts[k], m_keys[k]);
    }
    // CompareTexts over the columns.
    int Compare(const RankRowKeys& other) const
    {
        for (size_t k = 0; k < m_keys.size(); ++k)
            if (const int c = CompareRankKeys((*m_columns)[k], m_keys[k], other.m_keys[k]))
                return c;
        return 0;
    }
    bool AnyNullLike(const sqlIndexArray* nullOk = nullptr) const
    {
        for (size_t k = 0; k < m_keys.size(); ++k)
            if (m_keys[k].nullLike && !(nullOk && k < nullOk->size() && (*nullOk)[k] == 1))
                return true;
        return false;
    }
    // A copy that no longer points into the row's cells. Only text keys
    // compare by their text: the others copy no text.
    void Keep(const RankRowKeys& other)
    {
        for (size_t k = 0; k < m_keys.size(); ++k)
        {
            RankKey& mine = m_keys[k];
            const RankKey& theirs = other.m_keys[k];
            mine.nullLike = theirs.nullLike;
            mine.integer = theirs.integer;
            mine.real = theirs.real;
            if ((*m_columns)[k].kind == Class::Text)
            {
                if (theirs.text)
                    mine.own = *theirs.text;
                else
                    mine.own.clear();
            }
            mine.text = &mine.own;
        }
    }

private:
    const std::vector<RankColumn>* m_columns;
    std::vector<RankKey> m_keys;
};
} // namespace sqlTableKey
