// The header editor's race pages without window: the cross-country
// settings, the race tickets, the homologation and its re-homologation
// stamp.
#include <cstdint>
#include <functional>
#include <optional>

#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advString.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myHeaderRules.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Every row of the base's Epreuve (the race columns), then `between` when
// given, then the record of `table` as race 1 of the event (the record
// columns); one transaction, every write counted.
bool SaveRacesAndRaceOne(myBase& base, int event, const char* raceColumns, const char* table, const char* recordColumns,
                         const std::function<bool(sqlEngine&)>& between)
{
    // The tables are fetched and checked before the transaction opens, so a missing one means
    // nothing is written.
    sqlEngine* engine = base.GetEngine();
    sqlTable* races = base.GetTable("Epreuve");
    sqlTable* raceOne = base.GetTable(table);
    if (!engine || !races || !raceOne)
        return false;
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    bool ok = true;
    // The flush stands left of "&& ok": the remaining rows are still attempted after a failure,
    // and ok stays false to the end.
    for (int row = 0; row < races->GetNbRows(); ++row)
        ok = engine->TableFlushColumns(races, row, raceColumns) && ok;
    if (between)
        ok = between(*engine) && ok;
    // The record already carries the page's values; only its keys are set here, whatever race it
    // designated before.
    sqlRecord* record = raceOne->GetRecord();
    record->SetLongByName("Code_evenement", event);
    record->SetLongByName("Code_epreuve", 1);
    ok = engine->TableFlushColumns(raceOne, -1, recordColumns) && ok;
    return transaction.End(ok);
}
} // namespace

namespace myHeaderRules
{
// Nombre_de_manche is not in this list: SaveNordic writes it by a separate update within the same
// transaction.
const char* const kNordicRaceColumns =
    "Point_haut,Point_bas,Montee_tot,Montee_maxi,Tir,Penalite_tir,Heure_depart,Style";
const char* const kNordicColumns = "Meteo,Nb_temps_inter,Piste,Lieu,Homologation,Homologation_chrono,Depart";

StartMode StartModeOf(const wxString& depart)
{
    if (depart == "L")
        return StartMode::Mass;
    if (depart == "A")
        return StartMode::Alpine;
    return StartMode::Individual;
}

wxString DepartOf(StartMode mode)
{
    switch (mode)
    {
    case StartMode::Mass: return "L";
    case StartMode::Alpine: return "A";
    case StartMode::Individual: break;
    }
    return "I";
}

int TimeOfDay(int32_t stored)
{
    constexpr int kDay = 86400000;
    // Adding a day before the second modulo brings negative values into range: -1 becomes
    // 86399999, then 86399000, which is 23:59:59. A value past one day wraps, 90061500 giving
    // 3661000, or 01:01:01.
    const int within = static_cast<int>((static_cast<int64_t>(stored) % kDay + kDay) % kDay);
    return within / 1000 * 1000;
}

bool SaveNordic(myBase& base, int event, int runCount)
{
    // The update is passed as a function so that it runs inside the helper's transaction, after
    // the race rows and before the record of Epreuve_Nordique.
    return SaveRacesAndRaceOne(base, event, kNordicRaceColumns, "Epreuve_Nordique", kNordicColumns,
                               [event, runCount](sqlEngine& engine) {
        return engine.Query(
            wxString::Format("Update Epreuve Set Nombre_de_manche = %d Where Code_evenement = %d", runCount, event));
    });
}

wxString TicketRangeText(bool bundle, const wxString& first, const wxString& count)
{
    if (!bundle || first.empty() || count.empty())
        return wxString();
    long long start = 0;
    long long number = 0;
    // Text that is no whole number gives no range either. First "610000001" with count "50" ends
    // at 610000050, the first number being included in the count.
    if (!first.ToLongLong(&start) || !count.ToLongLong(&number))
        return wxString();
    return "Plage de " + first + wxString::FromUTF8(" à ") + wxString::Format("%lld", start + number - 1);
}

TicketCheck CheckTicketStart(const wxString& number)
{
    // Length is tested before the prefix, so "6212" is reported as Length and "621234567" as
    // Prefix.
    if (number.length() != 9)
        return TicketCheck::Length;
    if (!number.StartsWith("61"))
        return TicketCheck::Prefix;
    return TicketCheck::Ok;
}

wxString TicketCheckMessage(TicketCheck check)
{
    switch (check)
    {
    case TicketCheck::Length: return wxString::FromUTF8("Erreur : Longueur Numéro de Départ Incorrect ! (9 Chiffres) ");
    case TicketCheck::Prefix: return wxString::FromUTF8("Erreur : Numéro de Départ doit commencer par 61 ! ");
    case TicketCheck::Ok: break;
    }
    return wxString();
}

bool SaveTicketCourse(myBase& base, int event, bool bundle, TicketCheck* check)
{
    // Set to Ok at once, so a false result with Ok still in `check` means that the tables or the
    // write failed, not that the number was refused.
    if (check)
        *check = TicketCheck::Ok;
    sqlEngine* engine = base.GetEngine();
    sqlTable* tickets = base.GetTable("Evenement_TicketCourse");
    if (!engine || !tickets)
        return false;
    sqlRecord* record = tickets->GetRecord();
    if (bundle)
    {
        // Checked before Liasse and the key are set, so a refused number leaves the record
        // unchanged. Outside bundle mode the number is not looked at.
        const TicketCheck found = CheckTicketStart(record->GetStringByName("Numero_Depart"));
        if (check)
            *check = found;
        if (found != TicketCheck::Ok)
            return false;
    }
    record->SetLongByName("Liasse", bundle ? 1 : 0);
    record->SetLongByName("Code_evenement", event);
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    return transaction.End(engine->TableFlush(tickets, -1, 0));
}

bool IsHomologable(const wxString& codex)
{
    return codex == "O";
}

bool IsPutForward(const sqlTable& races, int row)
{
    const int column = races.GetIndexColumn("Code_gestion");
    // A missing column, a row out of range or a null cell counts as not put forward. The
    // comparison is on the cell's text, "12" exactly.
    return column >= 0 && row >= 0 && row < races.GetNbRows() && !races.IsCellNull(column, row) &&
           races.GetCellByName("Code_gestion", row) == "12";
}

wxString HomologationLabel(bool putForward)
{
    return putForward ? "Homologation - OUI" : "Homologation - NON";
}

int RaceOfControl(const wxString& name, const wxString& prefix)
{
    wxString rest;
    if (prefix.empty() || !name.StartsWith(prefix, &rest) || rest.empty())
        return -1;
    long number = 0;
    // IsNumber accepts a leading sign, hence the test for negative values; the upper limit keeps
    // the number within int for the cast.
    if (!rest.IsNumber() || !rest.ToLong(&number) || number < 0 || number > 1000000)
        return -1;
    return static_cast<int>(number);
}

int TransferFileColumn(bool nordic)
{
    return nordic ? 3 : 2;
}

bool SaveHomologation(myBase& base, int event, const bool* accident)
{
    sqlTable* transfer = base.GetTable("Epreuve_Transfert");
    // Must precede the save, which writes the record as it stands. Without `accident` the column
    // is still written, with the value the record already has.
    if (transfer && accident)
        transfer->GetRecord()->SetByName("Declaration_accident", *accident ? "O" : "N");
    return SaveRacesAndRaceOne(base, event, "Code_gestion,Date_calendrier", "Epreuve_Transfert",
                               "Commentaire,Declaration_accident", {});
}

namespace
{
// The program's rule when the settings name none.
constexpr ReHomologationRule kDefaultReHomologationRule{7919, 48, 31};

// The one place the rule is kept, shared by the get, set and reset functions. Empty means that the
// settings have not been read since the start or the last reset.
std::optional<ReHomologationRule>& ReHomologationRuleInUse()
{
    static std::optional<ReHomologationRule> rule;
    return rule;
}

// An absent, unreadable or out-of-range number gives the fallback for that number alone, so one
// rule can mix settings and defaults.
int32_t ReadRuleNumber(const wxXmlNode* node, const char* name, int32_t fallback)
{
    long long value = 0;
    const wxString text = advXmlDocument::GetAttribute(node, name, wxString());
    if (text.empty() || !text.ToLongLong(&value) || value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return static_cast<int32_t>(value);
}
} // namespace

ReHomologationRule GetReHomologationRule()
{
    std::optional<ReHomologationRule>& rule = ReHomologationRuleInUse();
    // Once filled, the rule stays even if the settings change, until ResetReHomologationRule
    // empties it.
    if (!rule)
    {
        advXmlDocument* settings = advAppServices::Settings();
        const wxXmlNode* node = settings ? settings->GetMainNode("rehomologation") : nullptr;
        rule = ReHomologationRule{ReadRuleNumber(node, "addend", kDefaultReHomologationRule.addend),
                                  ReadRuleNumber(node, "base", kDefaultReHomologationRule.base),
                                  ReadRuleNumber(node, "factor", kDefaultReHomologationRule.factor)};
    }
    return *rule;
}

void SetReHomologationRule(const ReHomologationRule& rule)
{
    ReHomologationRuleInUse() = rule;
}

void ResetReHomologationRule()
{
    ReHomologationRuleInUse().reset();
}

int32_t ReHomologationCode(const wxString& key, const ReHomologationRule& rule)
{
    // Unsigned arithmetic wraps where signed would overflow.
    uint32_t code = static_cast<uint32_t>(rule.addend);
    uint32_t weight = 1;
    for (const wxUniChar character : key)
    {
        bool single = false;
        const std::string bytes = advCharset::ToCP1252(wxString(character), '?', &single);
        // A skipped character does not advance the weight either, so the key gives the same code
        // as it would without that character.
        if (!single || bytes.size() != 1)
            continue;
        // Through unsigned char, a byte above 127 keeps its positive value: "é" counts as 233, not
        // -23.
        const uint32_t byte = static_cast<unsigned char>(bytes[0]);
        // With addend 10, base 60 and factor 2, the key "AB" (bytes 65 and 66) gives 10 + 5 * 1 +
        // 6 * 2 = 27.
        code += (byte - static_cast<uint32_t>(rule.base)) * weight;
        weight *= static_cast<uint32_t>(rule.factor);
    }
    return static_cast<int32_t>(code);
}

wxString ReHomologationBanner(const wxString& committee)
{
    return wxString::FromUTF8("Comité : ") + committee;
}

wxString ReHomologationKey(const wxString& committee, const wxString& letter)
{
    // The order matters: a character's weight in the code depends on its position, and the stamp
    // takes the first two characters.
    return committee + letter;
}

bool IsReHomologationCode(const wxString& typed, const wxString& key, const ReHomologationRule& rule)
{
    // The leading whole number compared in full: a longer number never wraps
    // onto the code.
    return advString::LeadingInteger(typed) == ReHomologationCode(key, rule);
}

wxString ReHomologationStamp(const wxString& key, const wxString& machine)
{
    // "RHO-" and two key characters leave nine for the machine: key "ABX" with machine
    // "0123456789" gives "RHO-AB012345678".
    return ("RHO-" + key.Left(2) + machine).Left(15);
}

bool SaveReHomologationStamp(myBase& base, int event, const wxString& stamp)
{
    sqlEngine* engine = base.GetEngine();
    sqlTable* transfer = base.GetTable("Epreuve_Transfert");
    if (!engine || !transfer)
        return false;
    // SaveHomologation uses this same record. Only Mot_de_passe is named in the write below, so
    // changes waiting in its other columns are not part of this save.
    sqlRecord* record = transfer->GetRecord();
    record->SetByName("Mot_de_passe", stamp);
    record->SetLongByName("Code_evenement", event);
    record->SetLongByName("Code_epreuve", 1);
    myBaseTransaction transaction(*engine);
    if (!transaction.IsOpen())
        return false;
    return transaction.End(engine->TableFlushColumns(transfer, -1, "Mot_de_passe"));
}
} // namespace myHeaderRules
