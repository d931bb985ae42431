// Settings of the loaded race (intermediates, runs and their course data),
// the ski school's name and signature in the database, and the shooting or
// telemark penalty of one run entered in the timing window.
#include <algorithm>
#include <memory>

#include "advTools.h"
#include "myBase.h"
#include "myBaseLiveRank.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// ================================================================ the loaded race

void myBase::SetNbTempsInter(int count)
{
    sqlTable* runs = GetTable("Epreuve_Alpine_Manche");
    if (!advTools::Assert(runs != nullptr))
        return;
    if (runs->GetNbRows() == 0)
        runs->SetNbRows(1);
    runs->SetCellIntByName("Nb_temps_inter", 0, count);
}

void myBase::SetNombreDeManche(int count)
{
    sqlTable* races = GetTable("Epreuve");
    if (!advTools::Assert(races != nullptr))
        return;
    if (races->GetNbRows() > 0)
        races->SetCellIntByName("Nombre_de_manche", 0, count);
    races->GetRecord()->SetLongByName("Nombre_de_manche", count);
}

bool myBase::SetEpreuveAlpineManches(int count)
{
    sqlTable* runs = GetTable("Epreuve_Alpine_Manche");
    if (!advTools::Assert(runs != nullptr && count >= 0))
        return false;
    runs->SetNbRows(count);
    const int code = runs->GetIndexColumn("Code_manche");
    for (int r = 0; r < count; ++r)
        runs->SetCellInt(code, r, r + 1);
    for (const char* name : {"Longueur", "Altitude_Depart", "Altitude_Arrivee"})
    {
        const int column = runs->GetIndexColumn(name);
        if (!advTools::Assert(column >= 0))
            continue;
        for (int r = 1; r < count; ++r)
            if (runs->IsCellNull(column, r) || runs->GetCell(column, r).empty())
                runs->SetCell(column, r, runs->GetCell(column, 0));
    }
    return true;
}

// ================================================================ the ski school

namespace
{
// One bound text value.
std::unique_ptr<sqlRecord> TextValue(const wxString& value)
{
    auto record = std::make_unique<sqlRecord>();
    record->AddField(new sqlField(new sqlChar(sqlTypeText, value), "v"));
    return record;
}

// The school's row of Expediteur gets the value in `column`: inserted when
// there is none, else updated; the value is bound.
bool SetEcoleQRX(sqlEngine* engine, sqlTable* senders, const wxString& column, const wxString& value)
{
    if (!advTools::Assert(engine != nullptr && senders != nullptr))
        return false;
    engine->SelectIntoTable(senders, "Select * From Expediteur Where Nation = 'QRX'", true, -1);
    const std::unique_ptr<sqlRecord> bound = TextValue(value);
    if (senders->GetNbRows() == 0)
        return engine->QueryBound("Insert Into Expediteur (Nation, " + column + ") Values ('QRX', ?)", *bound);
    return engine->QueryBound("Update Expediteur Set " + column + " = ? Where Nation = 'QRX'", *bound);
}
} // namespace

bool myBase::IsCodeEcoleQRXValid(const wxString& code)
{
    return code.length() == 3 && std::all_of(code.begin(), code.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; });
}

bool myBase::SetCodeEcoleQRX(const wxString& code)
{
    // The code is put into the network's host names and queries.
    if (!IsCodeEcoleQRXValid(code))
        return false;
    return SetEcoleQRX(m_engine, GetTable("Expediteur"), "Comite", code);
}

bool myBase::SetNomEcoleQRX(const wxString& name)
{
    return SetEcoleQRX(m_engine, GetTable("Expediteur"), "Club", name);
}

bool myBase::SetSignatureEcoleQRX(const wxString& signature)
{
    sqlTable* senders = GetTable("Expediteur");
    if (!advTools::Assert(senders != nullptr && m_engine != nullptr))
        return false;
    // The signature is the school's password on the network's site: it is
    // stored sealed under the installation's key, never in clear.
    const SecretProtection* protection = SecretProtectionHook::Get();
    const wxString sealed = protection && !signature.empty() ? protection->protect(signature) : wxString();
    if (!signature.empty() && sealed.empty())
    {
        m_engine->Error(L"Signature de l'école non enregistrée : la clé de l'installation n'est pas disponible");
        return false;
    }
    const int column = senders->GetIndexColumn("Responsable");
    const int size = column >= 0 ? senders->GetColumn(column)->GetSize() : -1;
    if (size > 0 && sealed.length() > static_cast<size_t>(size))
    {
        m_engine->Error(L"Signature de l'école non enregistrée : trop longue");
        return false;
    }
    return SetEcoleQRX(m_engine, senders, "Responsable", sealed);
}

wxString myBase::GetSignatureEcoleQRX()
{
    if (!m_engine)
        return wxString();
    const wxString stored = m_engine->SelectString("Select Responsable from Expediteur Where Nation = 'QRX'");
    const SecretProtection* protection = SecretProtectionHook::Get();
    wxString signature;
    if (!stored.empty() && protection && protection->unprotect(stored, signature))
        return signature;
    // A value stored by an older version, in clear.
    return stored;
}

// ================================================================ a penalty entered during timing

bool myBase::AppliquePenaliteTir(sqlTable* table, int row, int stage, int count, const wxString& activity, int run,
                                 int stages, int inters, bool store)
{
    if (!advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows() && stage >= 0 && run >= 1))
        return false;
    myBaseLiveRank& live = LiveRank();
    myBaseLiveRank::Table& columns = live.Of(*table);
    myBaseLiveRank::Run& entry = columns.GetRun(run);
    if (!advTools::Assert(entry.chrono.time >= 0 && entry.time.time >= 0))
        return false;
    // The counts and the text in the table first: a count that does not fit
    // changes nothing.
    if (!SetPenaliteTir(table, row, stage, count, activity, run, stages, false))
        return false;

    const int32_t penalised = live.PenalisedTime(*table, row, activity, entry, m_engine);
    SetTpsManche(table, row, penalised, run, GetNombreDeManche());
    CalculDiffManche(table, run, inters);

    if (!store || entry.penalties->text < 0)
        return true;
    return UpdateResultatManchePenalite(GetCodeEvenement(), run, table->GetCellByName("Code_coureur", row),
                                        table->GetCell(entry.penalties->text, row));
}
