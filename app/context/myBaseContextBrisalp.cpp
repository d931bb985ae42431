// The circuit members of the ski-school network's club site: one POST to its
// exchange page, the JSON reply read strictly into the base's club members
// table.
#include <cstdint>
#include <memory>

#include <cjson/cJSON.h>
#include <wx/datetime.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlCURL.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// A member's string field; any other type (or none) reads as empty.
wxString Member(const cJSON* object, const char* name)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    // Testing the type first matters because a number or a null keeps its content elsewhere in the
    // item; cJSON_IsString also answers false for the null pointer of an absent key.
    return cJSON_IsString(item) && item->valuestring ? wxString::FromUTF8(item->valuestring) : wxString();
}

// "L" followed by the leading digits after it, on nine digits.
wxString NormaliseL(const wxString& code)
{
    uint64_t value = 0;
    // The bound stops the loop before the multiplication could overflow 64 bits. "L12345AB" ends
    // at the A and gives "L000012345"; "L" alone gives nine zeros. Nine is a minimum width, so
    // longer numbers keep their extra digits.
    for (size_t i = 1; i < code.length() && wxIsdigit(code[i]) && value < UINT64_MAX / 10 - 9; ++i)
        value = value * 10 + static_cast<uint64_t>(code[i].GetValue() - '0');
    return wxString::Format("L%09llu", static_cast<unsigned long long>(value));
}
} // namespace

sqlTable* myBaseContext::DownloadBrisalpWebClubInto(myBase& base, const FormFields& form, advMessage* sink, bool quiet,
                                                    myBaseContext* lessons)
{
    if (!quiet)
        advMessage::SafeAddLine(sink, "Connexion au Club QRX ...", 0);
    const wxString address = GetClubSiteQRX() + "/resultat/echange/brisalp.php";
    cJSON* reply = nullptr;
    // The address is never empty, since the path is always appended, so the configured site is
    // tested by itself. When either test fails nothing is sent and the null reply takes the first
    // failure exit below.
    if (!GetClubSiteQRX().empty() && sqlCURL::IsSecureAddress(address))
    {
        sqlCURLLimits limits;
        advXmlDocument* settings = advAppServices::Settings();
        GetRequestLimitsQRX(settings ? settings->GetMainNode("club_qrx") : nullptr, limits);
        limits.maxReply = 16 * 1024 * 1024;
        limits.secureRedirects = true;
        reply = sqlCURL::JSON_POST(address, sqlCURL::FormEncode(form), nullptr, wxString(), &limits);
    }
    // Owns the parsed tree on every return path; reply, errors, listed and member only point into
    // it.
    const std::unique_ptr<cJSON, decltype(&cJSON_Delete)> json(reply, &cJSON_Delete);
    if (!cJSON_IsObject(reply))
    {
        advMessage::SafeAddLineError(sink, "Recherche Club QRX Impossible !");
        return nullptr;
    }
    const cJSON* errors = cJSON_GetObjectItemCaseSensitive(reply, "erreur");
    // A missing count, or one sent as a string such as "0", is refused too: without a numeric
    // count the reply cannot be taken as a success.
    if (!cJSON_IsNumber(errors))
    {
        advMessage::SafeAddLineError(sink, "Echange Connexion Internet Impossible !");
        advMessage::SafeAddLineError(sink, wxString::FromUTF8("Traitement Annulé ..."));
        return nullptr;
    }
    if (errors->valuedouble >= 1)
    {
        advMessage::SafeAddLineError(sink, wxString::Format("*** Nombre d'erreurs = %d ***", errors->valueint));
        const cJSON* messages = cJSON_GetObjectItemCaseSensitive(reply, "msg_erreur");
        const cJSON* message = nullptr;
        // The loop does nothing when "msg_erreur" is absent.
        cJSON_ArrayForEach(message, messages)
        {
            if (cJSON_IsString(message) && message->valuestring)
                advMessage::SafeAddLineError(sink, wxString::FromUTF8(message->valuestring));
        }
        advMessage::SafeAddLineError(sink, wxString::FromUTF8("Traitement Annulé ..."));
        return nullptr;
    }
    if (!quiet)
        advMessage::SafeAddLine(sink, wxString::FromUTF8("Récupération des informations ..."), 0);
    sqlTable* table = base.GetTableBrisalpWebClub();
    // Emptied only after the reply has passed every check, so a failed download leaves the earlier
    // rows in place.
    table->RemoveAllRows();
    sqlRecord* record = table->GetRecord();
    const cJSON* listed = cJSON_GetObjectItemCaseSensitive(reply, "brisalp");
    // Without the array test the loop would walk the fields of an object as if they were members.
    // No list at all still counts as success, with an empty table.
    const cJSON* members = cJSON_IsArray(listed) ? listed : nullptr;
    const cJSON* member = nullptr;
    cJSON_ArrayForEach(member, members)
    {
        if (!cJSON_IsObject(member))
            continue;
        // The same record serves every member, so a field skipped below, such as an invalid year,
        // would otherwise keep the previous member's value.
        record->SetNull(-1);
        const wxString received = Member(member, "Code_coureur");
        wxString code = received;
        // "QRXL123" and "KVB123" both become "L123", then "L000000123" below; "QRX0045" becomes
        // "0045" and is left so.
        if (code.StartsWith("QRX"))
            code = code.Mid(3);
        else if (code.StartsWith("KVB"))
            code = "L" + code.Mid(3);
        if (code.StartsWith("L"))
        {
            // Both branches give the same code; RenumberAdherent also updates the lessons rows
            // that hold the old number.
            if (lessons)
                lessons->RenumberAdherent(code);
            else
                code = NormaliseL(code);
        }
        record->SetByName("Code_coureur", received);
        record->SetByName("Code", code);
        for (const char* field :
             {"Key_Open", "Nom", "Prenom", "Sexe", "Email", "Code_postal", "Ville", "Pays", "Tel", "Fax"})
            if (record->GetIndex(field) >= 0)
                record->SetByName(field, Member(member, field));
        const wxString year = Member(member, "An");
        long an = 0;
        // Text that is not wholly a number from 1 to 9999 leaves both fields null. Only the year
        // is known, so "1987" is stored as a birth date of 1 January 1987.
        if (year.ToLong(&an) && an > 0 && an < 10000)
        {
            record->SetLongByName("An", static_cast<int32_t>(an));
            if (record->GetIndex("Naissance") >= 0)
                record->SetDateTimeByName("Naissance", wxDateTime(1, wxDateTime::Jan, static_cast<int>(an)));
        }
        if (record->GetIndex("Point") >= 0)
            record->SetByName("Point", Member(member, "Pts"));
        if (record->GetIndex("Adresse1") >= 0)
            record->SetByName("Adresse1", Member(member, "Adresse"));
        table->AddRow(record);
    }
    return table;
}

sqlTable* myBaseContext::DownloadBrisalpWebClub(const FormFields& form, advMessage* sink, bool quiet, bool writeLessons)
{
    myBase* base = GetBase();
    return base ? DownloadBrisalpWebClubInto(*base, form, sink, quiet, writeLessons ? this : nullptr) : nullptr;
}
