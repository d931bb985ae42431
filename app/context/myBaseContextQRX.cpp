// The ski-school side of the context: the school's code and signature read
// from the local database, and their check against the network's club site.
#include <cmath>
#include <memory>

#include <cjson/cJSON.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlCURL.h"

namespace
{
// The club site answers {"success": ...}: true, or a number whose integer
// part is not 0. Anything else (no object, no member, another type) is no.
bool IsSuccess(const cJSON* json)
{
    if (!cJSON_IsObject(json))
        return false;
    // cJSON matches member names ignoring letter case.
    const cJSON* success = cJSON_GetObjectItem(json, "success");
    if (cJSON_IsTrue(success))
        return true;
    return cJSON_IsNumber(success) && std::isfinite(success->valuedouble) && std::trunc(success->valuedouble) != 0;
}
} // namespace

void myBaseContext::GetRequestLimitsQRX(wxXmlNode* node, sqlCURLLimits& limits)
{
    const auto milliseconds = [node](const char* name, long fallback) {
        long value = 0;
        return node && advXmlDocument::GetAttribute(node, name, wxString()).ToLong(&value) && value > 0 ? value
                                                                                                        : fallback;
    };
    limits.connectMs = milliseconds("connect_timeout_ms", 10000);
    limits.transferMs = milliseconds("timeout_ms", 60000);
}

namespace
{
wxXmlNode* ClubSiteNode()
{
    advXmlDocument* settings = advAppServices::Settings();
    return settings ? settings->GetMainNode("club_qrx") : nullptr;
}
} // namespace

wxString myBaseContext::GetClubSiteQRX()
{
    wxXmlNode* node = ClubSiteNode();
    return node ? advXmlDocument::GetAttribute(node, "server", wxString()) : wxString();
}

void myBaseContext::CheckSignatureEcoleQRX(bool ask)
{
    m_codeEcole.clear();
    m_signatureEcole.clear();
    m_signatureOk = false;
    if (!m_localBase)
        return;
    m_codeEcole = m_localBase->GetCodeEcoleQRX();
    m_signatureEcole = m_localBase->GetSignatureEcoleQRX();
    if (m_codeEcole.empty() || !ask)
        return;
    // The signature is the school's password: it goes over verified HTTPS
    // only (plain HTTP to this machine), percent-encoded, and never into a
    // line or a log (no sink: a failure stays silent and the flag false).
    const wxString url = GetClubSiteQRX() +
                         "/resultat/service/is_signature_ok.php?qrx=" + sqlCURL::UrlEncode(m_codeEcole) +
                         "&signature=" + sqlCURL::UrlEncode(m_signatureEcole);
    if (!sqlCURL::IsSecureAddress(url))
        return;
    sqlCURLLimits limits;
    GetRequestLimitsQRX(ClubSiteNode(), limits);
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> json(sqlCURL::JSON_GETUrl(url, nullptr, wxString(), &limits),
                                                         &cJSON_Delete);
    m_signatureOk = IsSuccess(json.get());
}
