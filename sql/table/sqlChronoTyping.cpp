/*
 * Matches a column name against a fixed prefix table and creates the value class it selects;
 * creation asks the lookup, so the two cannot disagree.
 */
#include "sqlChronoTyping.h"

#include "sqlChrono.h"

namespace
{
struct Prefix
{
    const char* text;
    sqlType type;
};

constexpr Prefix kPrefixes[] = {
    {"Tps", sqlTypeChrono},  {"chrono", sqlTypeChrono}, {"Heure", sqlTypeChrono},
    {"Duree", sqlTypeChrono}, {"Diff", sqlTypeChrono},   {"Clt", sqlTypeRanking},
};
} // namespace

sqlType sqlChronoTyping::TypeOfIntegerColumn(const wxString& name)
{
    // The first match wins, so a longer prefix must precede a shorter one it begins with.
    for (const Prefix& p : kPrefixes)
        if (name.StartsWith(p.text))
            return p.type;
    return sqlTypeLong;
}

sqlData* sqlChronoTyping::NewIntegerValue(const wxString& name)
{
    switch (TypeOfIntegerColumn(name))
    {
    case sqlTypeChrono:
        return new sqlChrono();
    case sqlTypeRanking:
        return new sqlRanking();
    default:
        return new sqlLong();
    }
}
