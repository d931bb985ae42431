// Which value class an integer database column gets from its name. Time and
// rank columns are plain integers in every database; the program recognises
// them by the prefix of their names, and every engine that types integer
// columns by name uses this one table, so that a column reads back with the
// same class whatever database holds it.
#pragma once

#include <wx/string.h>

#include "sqlData.h"

namespace sqlChronoTyping
{
// sqlTypeChrono for a name that starts with "Tps", "chrono", "Heure",
// "Duree" or "Diff"; sqlTypeRanking for one that starts with "Clt";
// sqlTypeLong otherwise. The prefixes are case-sensitive ("tps_total" and
// "Chrono" stay integers).
sqlType TypeOfIntegerColumn(const wxString& name);

// A new value of that class (sqlChrono, sqlRanking or sqlLong), owned by the
// caller.
sqlData* NewIntegerValue(const wxString& name);
} // namespace sqlChronoTyping
