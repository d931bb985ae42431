// The decisions that hang on a race's codes, kept in one place. Codes are
// compared exactly, with their case.
#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/arrstr.h>

#include "advCharset.h"
#include "advString.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
bool OneOf(const wxString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (code == c)
            return true;
    return false;
}
} // namespace

bool myBase::IsActiviteNordique(const wxString& activity)
{
    return OneOf(activity, {"FOND", "BIATH", "SAUT", "ROL", "CN"});
}

bool myBase::IsActiviteSaut(const wxString& activity)
{
    // Both codes also stand in the Nordic list, so a jumping race passes this test and
    // IsActiviteNordique alike.
    return OneOf(activity, {"SAUT", "CN"});
}

bool myBase::IsNiveauTestQRX(const wxString& entity, const wxString& level, int flag)
{
    if (entity != "QRX")
        return false;
    if (OneOf(level, {"PIKEL", "TUMIN", "VARKA1", "VARKA2", "VARKA3", "VKBRONZE", "VARKAOR", "SNOWBDA", "SNOWBD1",
                      "SNOWBD2", "SNOWBD3"}))
        return true;
    // These two levels depend on the flag, the ones above do not: "VKOR" with flag 0 is true and
    // with flag 1 false, while "VARKAOR" is true with either.
    return OneOf(level, {"VKOR", "VKARGENT"}) && flag != 1;
}

bool myBase::IsDisciplineDuel(const wxString& activity, const wxString& discipline, bool withParallelGiant)
{
    return (activity == "QRX" && discipline == "NSXP") || (activity == "FS" && discipline == "SX") ||
           (activity == "SB" && discipline == "SBX") || (activity == "SB" && discipline == "PGS" && withParallelGiant) ||
           (IsActiviteNordique(activity) && discipline == "KO");
}

bool myBase::IsDisciplineNotation(const wxString& activity, const wxString& discipline)
{
    return (activity == "SB" && OneOf(discipline, {"HP", "BA", "SBS"})) ||
           (activity == "FS" && OneOf(discipline, {"HP", "SLS"}));
}

bool myBase::IsHandicapPourcentage(const sqlTable* races) const
{
    // Without a table from the caller, the loaded race decides. Only the exact text "EURO" gives
    // false, so an empty distance, or no race table at all, counts as a percentage handicap.
    if (!races)
        races = GetTable("Epreuve");
    if (!races)
        return true;
    const wxString distance = races->GetNbRows() > 0 ? races->GetCellByName("Distance", 0)
                                                     : races->GetRecord()->GetStringByName("Distance");
    return distance != "EURO";
}

bool myBase::IsCodeActiviteValid(const wxString& activity)
{
    if (activity.empty() || activity.length() > 16)
        return false;
    // Only unaccented capitals, digits and the underscore pass: "CN_2" is valid, "cn" and "É1" are
    // not.
    for (const wxUniChar c : activity)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool myBase::HasCutSlopestyle(int course, int run) const
{
    if (course <= 0)
        return false;
    // The cut text holds one block per run, parted by '|', and each block has fields parted by
    // ';'. A run of 0 or below stands for the one after the count that
    // GetNbMancheNotationSlopestyle returns.
    wxArrayString runs;
    advString::Split(runs, GetCutNotationSlopestyle(course), '|', advString::TRIM_BOTH);
    if (run <= 0)
        run = GetNbMancheNotationSlopestyle(course) + 1;
    if (runs.size() < static_cast<size_t>(run))
        return false;
    wxArrayString fields;
    advString::Split(fields, runs[static_cast<size_t>(run - 1)], ';', advString::TRIM_BOTH);
    if (fields.size() < 4)
        return false;
    // A cut exists when the third or fourth field is above 0: "1;2;0;10" gives true, "1;2;0;0"
    // false. atol reads text without a leading number as 0, so an empty field means no cut.
    return std::atol(fields[2].utf8_str()) > 0 || std::atol(fields[3].utf8_str()) > 0;
}

bool myBase::IsFichierSauvegarde(const wxString& path)
{
    std::ifstream file(path.fn_str(), std::ios::binary);
    if (!file)
        return false;
    // Only the first line is read, and the mark may stand anywhere in it, so a carriage return
    // left by binary mode does no harm. An empty file yields an empty line and thus false.
    std::string line;
    std::getline(file, line);
    return advCharset::FromCP1252(line).Contains("\\{KVB-NEVAR-SAV-v1}\\");
}
