// The competitors' licence check against the federation's register: the
// request file, the multipart post to the licence-check service and its
// answer turned into pairs of rows (the competitor as the organiser knows it,
// then as the federation knows it), with the texts and letters of the
// service's codes.
//
// The service's token goes only to an https address (verified), as a form
// field, never into an address or a line; the request file is written in a
// temporary folder of its own, removed once the post is done.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <cjson/cJSON.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlCURL.h"
#include "sqlTable.h"

namespace
{
// Codes of the national federation begin with it: they are sent as they are.
const char* const kFederationPrefix = "KVB";
// Label of the organiser's rows.
const char* const kOrigineLocale = "Valdrin";

// The columns added to the competitors' columns, with their presentation.
struct LicenceColumn
{
    const char* name;
    bool text;
};
const LicenceColumn kLicenceColumns[] = {
    {"json_id", false},         {"json_alternate", false},   {"json_origine", true},     {"json_validite", false},
    {"json_erreurCode", false}, {"json_erreurChamp", false}, {"json_licenceType", true}, {"json_Commentaire", true},
};
struct LicencePresentation
{
    const char* column;
    const char* label; // UTF-8
    int width;
};
const LicencePresentation kLicencePresentation[] = {
    {"json_id", "Id", 3},
    {"json_origine", "Org.", 6},
    {"Code_coureur", "Code", 12},
    {"Nom", "Nom", 18},
    {"Prenom", "Prénom", 15},
    {"Sexe", "S.", 2},
    {"An", "An", 4},
    {"json_validite", "Valid.", 6},
    {"json_erreurCode", "Code", 6},
    {"json_erreurChamp", "Champ", 6},
    {"json_licenceType", "Type", 6},
    {"json_Commentaire", "Commentaire", 25},
};
const char* const kLicenceVisible = "json_id, json_origine, Code_coureur, Nom, Prenom, Sexe, An, json_validite, "
                                    "json_erreurCode, json_erreurChamp, json_licenceType, json_Commentaire";

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// A member read as text: a string as it is, a whole number in decimal;
// false for anything else or a missing member.
bool JsonText(const cJSON* object, const char* key, wxString& text)
{
    const cJSON* item = cJSON_GetObjectItem(object, key);
    if (cJSON_IsString(item))
    {
        text = sqlCURL::JsonGetString(object, key);
        return true;
    }
    if (cJSON_IsNumber(item))
    {
        text = wxString::Format("%lld", static_cast<long long>(item->valuedouble));
        return true;
    }
    return false;
}

// "fichierValidite" accepts the file when it is true or the number 1.
bool IsFileAccepted(const cJSON* answer)
{
    const cJSON* item = cJSON_GetObjectItem(answer, "fichierValidite");
    return cJSON_IsTrue(item) || (cJSON_IsNumber(item) && item->valuedouble == 1.0);
}
} // namespace

wxString myBase::GetTexteErreurCode(int code)
{
    switch (code)
    {
    case 0: return wxString();
    case 200: return wxString::FromUTF8("Problème sur le format des données fournies");
    case 300: return "Licence inexistante";
    case 310: return "Licence non valide";
    case 320: return wxString::FromUTF8("Licence individuelle valide avec identité différente");
    case 330: return wxString::FromUTF8("Licence familiale valide avec identité différente");
    case 340: return wxString::FromUTF8("Préfixe du code coureur incorrect");
    default: return "???";
    }
}

wxString myBase::GetTexteErreurChamp(int fields)
{
    if (fields == 0)
        return wxString();
    static const std::pair<int, const char*> kFields[] = {
        {2, "-> Code Coureur "}, {4, "-> Nom "}, {8, "-> Prénom "}, {16, "-> Année de Naissance "}, {32, "-> Sexe "}};
    wxString text = "Erreur Champ ";
    for (const auto& [bit, label] : kFields)
        if (fields & bit)
            text += wxString::FromUTF8(label);
    return text;
}

wxString myBase::GetLettreErreurCode(int code)
{
    switch (code)
    {
    case 300: return "-";
    case 310: return "D";
    case 320: return "I";
    case 330: return "f";
    case 340: return "L";
    default: return wxString();
    }
}

sqlTable* myBase::NewTableCorrespondanceLicence()
{
    auto* mapping = new sqlTable("Correspondance_Licence");
    mapping->AddColumnChar("Code_local");
    mapping->AddColumnChar("Code_www");
    return mapping;
}

bool myBase::WriteVerifLicencesFile(const wxString& path, const sqlTable& competitors, sqlTable& mapping)
{
    wxString text;
    for (int row = 0; row < competitors.GetNbRows(); ++row)
    {
        wxString code = competitors.GetCellByName("Code_coureur", row);
        if (!code.StartsWith(kFederationPrefix))
        {
            const wxString federation = GetCorrespondance(code, kFederationPrefix);
            if (!federation.empty())
            {
                const int pair = mapping.AddRow();
                mapping.SetCellByName("Code_local", pair, code);
                mapping.SetCellByName("Code_www", pair, federation);
                code = federation;
            }
        }
        text += code + "|" + competitors.GetCellByName("Sexe", row) + "|" + competitors.GetCellByName("Nom", row) +
                "|" + competitors.GetCellByName("Prenom", row) + "|" + competitors.GetCellByName("An", row) + "\r\n";
    }
    const std::string bytes = advCharset::ToCP1252(text);
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.utf8_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0)
        return false;
    if (!written)
    {
        advMessage::Report(GetMessageSink(), "Ouverture Impossible du fichier temporaire " + path + " ...");
        return false;
    }
    return true;
}

sqlTable* myBase::VerifLicencesKVB(const sqlTable* competitors)
{
    if (!advTools::Assert(competitors != nullptr))
        return nullptr;
    LicenceService service;
    const LicenceServiceSource source = LicenceServiceHook::Get();
    if (!source || !source(service) || service.address.empty())
    {
        advMessage::Report(GetMessageSink(),
                           wxString::FromUTF8("Vérification des licences : service non configuré ..."));
        return nullptr;
    }
    // The token travels only where it cannot be read on the way.
    const wxString address = service.address + "/lcn-checking/server.php";
    if (!sqlCURL::IsSecureAddress(address))
    {
        advMessage::Report(GetMessageSink(), wxString::FromUTF8("Vérification des licences : adresse non sécurisée ") +
                                                 sqlCURL::ShownAddress(address));
        return nullptr;
    }

    const wxString folder = advTools::GetTempFolder();
    const wxString path = folder + "/VerifConcur.txt";
    std::unique_ptr<sqlTable> mapping(NewTableCorrespondanceLicence());
    if (folder.empty())
    {
        advMessage::Report(GetMessageSink(), "Ouverture Impossible du fichier temporaire " +
                                                 advTools::GetUserDataPath() + "/tmp/VerifConcur.txt ...");
        return nullptr;
    }
    if (!WriteVerifLicencesFile(path, *competitors, *mapping))
    {
        advTools::RemoveFolder(folder);
        return nullptr;
    }
    const sqlCURLParams files = {{"fileInput", path}};
    const sqlCURLParams fields = {
        {"version", "1.0"}, {"ident", service.ident}, {"hash", wxString()}, {"signature", service.token}};
    sqlCURLLimits limits;
    limits.transferMs = service.timeoutMs;
    limits.connectMs = service.timeoutMs;
    limits.secureRedirects = true;
    cJSON* answer = sqlCURL::JSON_POST2(address, fields, files, GetMessageSink(), wxString(), &limits);
    advTools::RemoveFolder(folder);
    if (!answer)
        return nullptr;
    return ReadVerifLicences(answer, competitors, mapping.get());
}

sqlTable* myBase::ReadVerifLicences(cJSON* answer, const sqlTable* competitors, sqlTable* mapping)
{
    const JsonPtr owned(answer, &cJSON_Delete);
    if (!advTools::Assert(competitors != nullptr))
        return nullptr;
    const cJSON* data = cJSON_GetObjectItem(answer, "fichierDonnees");
    if (!IsFileAccepted(answer) || !cJSON_IsArray(data))
        return nullptr;

    LicenceService service;
    if (const LicenceServiceSource source = LicenceServiceHook::Get())
        source(service);

    auto* result = new sqlTable(*competitors, false, false, false, true);
    result->SetName("VerifLicence");
    for (const LicenceColumn& column : kLicenceColumns)
        if (result->GetIndexColumn(column.name) < 0)
            column.text ? result->AddColumnChar(column.name) : result->AddColumnLong(column.name);

    // The mapping rows by federation code, each code's rows in table order
    // (a mapping is used once); the competitors by code, the last row of a
    // code winning.
    std::unordered_map<std::wstring, std::deque<int>> mapped;
    const int local = mapping ? mapping->GetIndexColumn("Code_local") : -1;
    const int www = mapping ? mapping->GetIndexColumn("Code_www") : -1;
    if (local >= 0 && www >= 0)
        for (int row = 0; row < mapping->GetNbRows(); ++row)
            mapped[mapping->GetCell(www, row).ToStdWstring()].push_back(row);
    std::vector<int> used;
    std::unordered_map<std::wstring, int> byCode;
    for (int row = 0; row < competitors->GetNbRows(); ++row)
        byCode[competitors->GetCellByName("Code_coureur", row).ToStdWstring()] = row;
    const bool checkManager = GetCodeDiscipline() != "FP";

    // The columns, found once.
    const auto at = [result](const char* name) { return result->GetIndexColumn(name); };
    const int id = at("json_id"), alternate = at("json_alternate"), origine = at("json_origine");
    const int validite = at("json_validite"), erreurCode = at("json_erreurCode"), erreurChamp = at("json_erreurChamp");
    const int licenceType = at("json_licenceType"), commentaire = at("json_Commentaire");
    const int code_ = at("Code_coureur");
    const int identity_[] = {at("Nom"), at("Prenom"), at("Sexe"), at("An")};
    int from[4];
    for (int i = 0; i < 4; ++i)
        from[i] = identity_[i] >= 0 ? competitors->GetIndexColumn(result->GetColumnName(identity_[i])) : -1;
    const char* const identityKeys[] = {"kvbNom", "kvbPrenom", "kvbSexe", "kvbDna"};
    const wxString locale = kOrigineLocale;

    int n = 0;
    const cJSON* object = nullptr;
    cJSON_ArrayForEach(object, data)
    {
        wxString code;
        if (!cJSON_IsObject(object) || !JsonText(object, "fichierCode", code))
            continue;
        const int L = result->AddRow();
        const int F = result->AddRow();
        ++n;
        const cJSON* valid = cJSON_GetObjectItem(object, "validite");
        for (const int row : {L, F})
        {
            result->SetCellInt(id, row, n);
            result->SetCellInt(alternate, row, n);
            if (cJSON_IsNumber(valid))
                result->SetCellInt(validite, row, valid->valueint);
        }
        result->SetCell(origine, L, locale);
        result->SetCell(origine, F, service.origine);
        const cJSON* errorCode = cJSON_GetObjectItem(object, "erreurCode");
        if (cJSON_IsNumber(errorCode))
            result->SetCellInt(erreurCode, L, errorCode->valueint);
        result->SetCell(commentaire, L, GetTexteErreurCode(cJSON_IsNumber(errorCode) ? errorCode->valueint : 0));
        const cJSON* errorFields = cJSON_GetObjectItem(object, "erreurChamp");
        if (cJSON_IsNumber(errorFields))
            result->SetCellInt(erreurChamp, L, errorFields->valueint);
        result->SetCell(commentaire, F, GetTexteErreurChamp(cJSON_IsNumber(errorFields) ? errorFields->valueint : 0));
        const wxString type = sqlCURL::JsonGetString(object, "licenceType");
        result->SetCell(licenceType, L, type);
        result->SetCell(code_, F, sqlCURL::JsonGetString(object, "licenceNumero"));
        const cJSON* identities = cJSON_GetObjectItem(object, "kvbIdentites");
        const cJSON* identity = cJSON_IsArray(identities) ? cJSON_GetArrayItem(identities, 0) : nullptr;
        bool named = false;
        if (cJSON_IsObject(identity))
            for (int i = 0; i < 4; ++i)
            {
                wxString text;
                if (identity_[i] >= 0 && JsonText(identity, identityKeys[i], text))
                {
                    result->SetCell(identity_[i], F, text);
                    named = named || (i == 0 && !text.empty());
                }
            }

        // The code sent may stand for a local code: the first unused mapping
        // row of that federation code gives it back.
        const auto found = mapped.find(code.ToStdWstring());
        if (found != mapped.end() && !found->second.empty())
        {
            const int row = found->second.front();
            found->second.pop_front();
            used.push_back(row);
            code = mapping->GetCell(local, row);
        }
        result->SetCell(code_, L, code);
        const auto competitor = byCode.find(code.ToStdWstring());
        if (competitor != byCode.end())
            for (int i = 0; i < 4; ++i)
                if (identity_[i] >= 0 && from[i] >= 0)
                    result->SetCell(identity_[i], L, competitors->GetCell(from[i], competitor->second));

        if (!named)
        {
            result->SetCellInt(validite, L, -1);
            result->SetCellInt(validite, F, -1);
        }
        if (checkManager && named && cJSON_IsNumber(valid) && valid->valueint == 1 && type == "DIR")
        {
            result->SetCellInt(validite, L, 0);
            result->SetCellInt(validite, F, 0);
            result->SetCell(commentaire, L, "Licence Dirigeant ...");
        }
    }
    // The mapping rows used are removed, the last first.
    std::sort(used.begin(), used.end());
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        mapping->RemoveRowAt(*it);

    for (const LicencePresentation& p : kLicencePresentation)
    {
        const int column = result->GetIndexColumn(p.column);
        if (column < 0)
            continue;
        result->SetColumnLabel(column, wxString::FromUTF8(p.label));
        result->SetColumnWidth(column, p.width);
    }
    result->SetVisibleColumns(kLicenceVisible);
    return result;
}
