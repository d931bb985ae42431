// The checks of a race's codex, its reference in a federation's calendar:
// the national form (activity letter, committee, sex letter, number), the
// international form (nation, four digits, optionally a point and three or
// four digits) and the transfer to the national federation, refused while a
// race has none. Each failure is an error box and false; nothing is written.
#include <memory>

#include "myBase.h"
#include "advString.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Whether the reference table holds a row of that code; the code travels as
// a bound value, never inside the statement.
bool HasCodeRow(sqlEngine* engine, const char* table, const wxString& code)
{
    if (!engine)
        return false;
    sqlRecord values;
    values.AddField(new sqlField(new sqlChar(sqlTypeText, code), "code"));
    const std::unique_ptr<sqlTable> rows(
        engine->SelectTableBound(wxString("Select Code From ") + table + " Where Code = ?", values));
    return rows && rows->GetNbRows() > 0;
}

bool Refuse(const wxString& text)
{
    myBase::MessageErreur(text);
    return false;
}
} // namespace

bool myBase::CheckCodexKVB(const wxString& codex, const wxString& activity, const wxString& discipline)
{
    if (codex.empty())
        return true;
    if (codex.length() != 8)
        return Refuse("Longueur Codex KVB Invalide !");
    const bool combined = discipline == "FCN" || discipline == "SCN";
    if (codex.Left(1) != GetLettreIdentification(activity) && !(codex[0] == 'C' && combined))
        return Refuse(wxString::FromUTF8("Codex KVB Invalide : Lettre Activité incorrecte !"));
    const wxString committee = codex.Mid(1, 2).Upper();
    if (committee != "NA" && !HasCodeRow(m_engine, "Comite", committee))
        return Refuse(wxString::FromUTF8("Codex KVB Invalide , Clé Comité ") + committee + " Incorrecte !");
    if (codex[3] != 'T' && codex[3] != 'M' && codex[3] != 'F')
        return Refuse("Codex KVB Invalide : Lettre Sexe Incorrecte !");
    long number = 0;
    for (size_t i = 4; i < 8 && codex[i] >= '0' && codex[i] <= '9'; ++i)
        number = number * 10 + (codex[i].GetValue() - '0');
    if (number == 0)
        return Refuse("Codex KVB Invalide : Numero incorrecte !");
    if (codex[7] == '0')
        return Refuse("Codex KVB Invalide : Numero incorrecte ! (ne peut se terminer par 0) ");
    return true;
}

bool myBase::CheckCodexInternational(const wxString& codex)
{
    if (codex.empty())
        return true;
    const wxString shortForm = "Exemple Codex : FRA1234";
    const wxString pointForm = "Exemple Codex : FRA1234.123";
    const wxString bothForms = "Exemple Codex : FRA1234.123 ou FRA1234.1234";
    const wxString nation = codex.Left(3);
    if (!HasCodeRow(m_engine, "Nation", nation))
        return Refuse("CodeX Invalide , Code Nation " + nation + " Incorrect !\n" + bothForms);
    const bool point = codex.Find('.') != wxNOT_FOUND;
    if (!point && codex.length() != 7)
        return Refuse("CodeX Invalide ! (Longueur Incorrecte) \n" + shortForm);
    if (point && codex.length() != 11 && codex.length() != 12)
        return Refuse("CodeX Invalide ! (Longueur Incorrecte) \n" + bothForms);
    if (!advString::IsInteger(codex.Mid(3, 4), false))
        return Refuse("CodeX Invalide ! \n" + pointForm);
    if (codex.length() > 7 && codex[7] != '.')
        return Refuse("CodeX Invalide ! \n" + pointForm);
    if (codex.length() > 8 && !advString::IsInteger(codex.Mid(8), false))
        return Refuse("CodeX Invalide ! \n" + bothForms);
    return true;
}

bool myBase::CheckCodexTransfert()
{
    const sqlTable* races = GetTable("Epreuve");
    for (int r = 0; races && r < races->GetNbRows(); ++r)
        if (races->GetCellByName("Fichier_transfert", r).empty())
            return Refuse(wxString::FromUTF8("L'épreuve ") + advString::FromInt(r + 1) +
                          wxString::FromUTF8(" a un codex vide  !\nTransfert KVB non autorisé"));
    return true;
}
