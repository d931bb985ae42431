// Reference look-ups (slopes, jump hills, groupings, circuit members, the
// owner of a participant code), the last timing sequence number of a run,
// the ski-school network's circuits and the type codes of points lists.
#include <cstdlib>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// Selects the row by Matricule and activity together and reads it in Record mode, so the caller
// gets only the success flag here and fetches the values from the table's record.
bool myBase::LoadPiste(int number, const wxString& activity)
{
    return ReadRow("Pistes", myBaseWhere().Int("Matricule", number).TextNotEmpty("Code_activite", activity).Str(),
                   RowMode::Record);
}

bool myBase::GetTremplin(const wxString& code)
{
    return ReadRow("Tremplin", myBaseWhere().Text("Code", code).Str(), RowMode::Record);
}

bool myBase::GetBrisalp(const wxString& code)
{
    return ReadRow("Brisalp", myBaseWhere().Text("Code", code).Str(), RowMode::Record);
}

// All four keys go into the condition, since the same code may be asked for under another
// activity, entity or season. `append` only switches the read from Record to Append mode; the
// condition stays the same.
bool myBase::GetRegroupement(const wxString& activity, const wxString& entity, const wxString& season,
                             const wxString& code, bool append)
{
    return ReadRow("Regroupement",
                   myBaseWhere()
                       .Text("Code_activite", activity)
                       .Text("Code_entite", entity)
                       .Text("Code_saison", season)
                       .Text("Code", code)
                       .Str(),
                   append ? RowMode::Append : RowMode::Record);
}

// Takes the four keys from the race's own columns, so the record must carry Code_activite,
// Code_entite, Code_saison and Code_regroupement. It reads in Record mode, never in Append mode.
bool myBase::GetRegroupementEpreuve(const sqlRecord& race)
{
    return GetRegroupement(race.GetStringByName("Code_activite"), race.GetStringByName("Code_entite"),
                           race.GetStringByName("Code_saison"), race.GetStringByName("Code_regroupement"), false);
}

// The first three letters choose the table: "QRX123" looks up Code "123" in Brisalp, "MON45" loads
// number 45 from Moniteur, and any other code goes whole to GetCoureur. The prefix test is
// case-sensitive.
sqlRecord* myBase::GetConcurrentCode(const wxString& code)
{
    if (code.StartsWith("QRX"))
    {
        GetBrisalp(code.Mid(3));
        return GetRecord("Brisalp");
    }
    if (code.StartsWith("MON"))
    {
        // atol stops at the first character that is not a digit, so "MON12A" loads number 12 and a
        // code with no digits after the prefix loads number 0.
        LoadMoniteur(static_cast<int>(std::atol(code.Mid(3).utf8_str())));
        return GetRecord("Moniteur");
    }
    return GetCoureur(code);
}

int myBase::MaxSeqChrono(int event, int run, bool locked)
{
    if (!m_engine)
        return 0;
    // SQL Server reads under a range lock held to the end of the caller's
    // transaction: a second station waits instead of reading the same value.
    // Read at every stored impulse: the texts are made once.
    static const wxString plain(L"Select max(Seq) From Resultat_Chrono Where Code_evenement = ? And Code_manche = ?");
    static const wxString ranged(L"Select max(Seq) From Resultat_Chrono With (UpdLock, HoldLock) Where "
                                 L"Code_evenement = ? And Code_manche = ?");
    // The array below holds pointers to these two locals, so they must outlive the query call.
    // Their order follows the question marks: event first, then run.
    const sqlLong eventValue(event);
    const sqlLong runValue(run);
    const sqlData* const values[] = {&eventValue, &runValue};
    // The lock hints are SQL Server syntax, so the ranged text goes out only when the caller asks
    // for the lock and the engine is ODBC; any other engine gets the plain text even with `locked`
    // set.
    return m_engine->SelectIntBound(locked && m_engine->GetKind() == sqlEngineODBC ? ranged : plain, values, 2, 0);
}

int myBase::GetMaxSeqChrono(int event, int run)
{
    // Reads without the range lock, so the value can be out of date as soon as another station
    // stores an impulse.
    return MaxSeqChrono(event, run, false);
}

wxString myBase::GetPreviousSaison() const
{
    // The season is text holding a number: "2024" gives "2023". Text that does not start with a
    // number counts as 0 and gives "-1".
    return advString::FromLong(std::atol(m_saison.utf8_str()) - 1);
}

sqlTable* myBase::GetTableCircuitQRX()
{
    bool made = false;
    sqlTable* table = GetChoiceTable("@Circuit_QRX", {{"Code", "Code", 15}, {"Libelle", "Libellé", 30}}, made);
    // A table that already exists is returned as it stands; filling it again would add every
    // circuit a second time.
    if (!made)
        return table;
    // The network's circuits; the partner circuits carry neutral names.
    const std::pair<const char*, const char*> circuits[] = {
        {"BRISALP", "Circuit Brisalp"},
        {"CLUBQRX", "Circuit des Clubs"},
        {"MEMO", "Mémorial"},
        {"TROPHEE", "Trophée des Partenaires"},
        {"STAGIAIRE", "Moniteur Stagiaire"},
        {myBase::kCircuitSurfQRX, "Circuit Glisse"},
        {"NEIGE", "Circuit Neige"},
        {"PRIVE", "Course Privée"},
        {"VKTRN", "Course VKTRN"},
        {"SOMMETS", "Circuit des Sommets"},
        {"-", "Hors Circuit"},
    };
    for (const auto& [code, label] : circuits)
    {
        const int row = table->AddRow();
        table->SetCellByName("Code", row, code);
        // The labels contain accented letters, so they are decoded explicitly as UTF-8 instead of
        // through the current locale.
        table->SetCellByName("Libelle", row, wxString::FromUTF8(label));
    }
    return table;
}

namespace
{
// The discipline's own code after the first of the prefixes it begins with;
// -1 when it begins with none.
int Prefix(const wxString& discipline, std::initializer_list<const char*> prefixes)
{
    int index = 0;
    for (const char* prefix : prefixes)
    {
        // The first match wins, so a prefix that begins another one must come after it. The index
        // returned is a position that callers match with their list of codes.
        if (discipline.StartsWith(prefix))
            return index;
        ++index;
    }
    return -1;
}

// The code at the index, else the last one (the "other" code).
wxString Pick(int index, std::initializer_list<const char*> codes)
{
    // With five codes, index -1 becomes 4, the last one. The list must not be empty and any other
    // index must be below its size, as nothing here checks the upper bound.
    const auto* chosen = codes.begin() + (index >= 0 ? index : static_cast<int>(codes.size()) - 1);
    return *chosen;
}

// The answer for codes no rule covers.
wxString Uncovered()
{
    advTools::Assert(false);
    return wxString();
}
} // namespace

wxString myBase::GetTypeClassement(const wxString& activity, const wxString& entity, const wxString& discipline,
                                   const wxString& grid)
{
    const bool fis = entity == "FIS";
    // FIS codes are built from the discipline: "GS" gives "IAGS", or "IAGSMAS" on the grid
    // "FIS-MAST". Every other entity gets one code for all disciplines.
    if (activity == "ALP")
        return fis ? "IA" + discipline + (grid == "FIS-MAST" ? "MAS" : "") : wxString("FAU");
    if (activity == "FOND")
    {
        if (fis)
            return discipline.StartsWith("KO") ? "IFSP" : "IFDI";
        return discipline == "FP" ? "FPU" : "FFU";
    }
    if (activity == "BIATH")
        return "FBU";
    if (activity == "SAUT")
        return "FTU";
    if (activity == "ROL")
        return "FOU";
    if (activity == "TM")
        return entity == "KVB" ? wxString("FMU") : "IM" + discipline;
    if (activity == "FS")
    {
        const int index = Prefix(discipline, {"BO", "SLS", "SX", "HP"});
        // Both lists follow the order of the prefixes above, with the code for other disciplines
        // last: "HP" is index 3, so IRHP for FIS and FRHP otherwise. A new prefix needs a code at
        // the same place in both.
        return fis ? Pick(index, {"IRMO", "IRSS", "IRSX", "IRHP", "IRU"})
                   : Pick(index, {"FRBO", "FRSLS", "FRSX", "FRHP", "FRU"});
    }
    if (activity == "SB")
    {
        if (entity == "KVB")
        {
            const int index = Prefix(discipline, {"SBX", "HP", "SBS"});
            // Three prefixes fold into two codes: SBX keeps index 0, HP and SBS both become 1 and
            // share FNHP, and anything else stays at -1 and takes FNPAR.
            return Pick(index < 0 ? -1 : index == 0 ? 0 : 1, {"FNBR", "FNHP", "FNPAR"});
        }
        if (fis)
            return Pick(Prefix(discipline, {"SBX", "HP", "SBS", "BA"}), {"INSBX", "INHP", "INSBS", "INBA", "INPAR"});
        return Uncovered();
    }
    if (activity == "CN")
        return "FKU";
    // An empty type is a valid answer for this pair, so it returns before the assertion that
    // Uncovered raises.
    if (activity == "QRX" && entity == "QRX")
        return wxString();
    return Uncovered();
}

// Gives one code per activity and entity for a whole list, so the discipline parameter is unnamed
// and unused. The grid matters only for FIS in the ALP and QRX branch.
wxString myBase::GetTypeClassementListe(const wxString& activity, const wxString& entity, const wxString&,
                                        const wxString& grid)
{
    const bool fis = entity == "FIS";
    if (activity == "ALP" || activity == "QRX")
        return fis ? (grid == "FIS-MAST" ? "IAMASU" : "IAU") : "FAU";
    if (activity == "FOND")
        return fis ? "IFU" : "FDZ";
    if (activity == "BIATH" || activity == "SAUT" || activity == "CN")
        return "FDZ";
    if (activity == "ROL")
        return "FOU";
    if (activity == "FS")
        return fis ? "IRU" : "FRU";
    // Any entity other than KVB gets INU here, whereas GetTypeClassement accepts only KVB and FIS
    // for this activity.
    if (activity == "SB")
        return entity == "KVB" ? "FNU" : "INU";
    if (activity == "TM")
        return entity == "KVB" ? "FMU" : "IMU";
    if (activity == "SS")
        return "FAU";
    return Uncovered();
}
