// The ski-school network's exchange site: whether it answers, and a new
// circuit number for the school, with the database's counter as fallback.
// Both requests go to https addresses (or this machine) only, verified and
// bounded, so that a silent site never holds the caller for long.
#include <cstdint>
#include <memory>

#include <cjson/cJSON.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advString.h"
#include "myBase.h"
#include "sqlCURL.h"

namespace
{
// A member read as the scripts read a boolean: true, the number 1, or the
// texts "true" and "1".
bool JsonIsTrue(const cJSON* object, const char* key)
{
    const cJSON* item = cJSON_GetObjectItem(object, key);
    if (cJSON_IsTrue(item))
        return true;
    if (cJSON_IsNumber(item))
        return item->valuedouble == 1.0;
    if (cJSON_IsString(item) && item->valuestring)
    {
        const std::string text = item->valuestring;
        return text == "true" || text == "1";
    }
    return false;
}

// The leading decimal digits of the text as a number; 0 without digits or
// beyond the counter's range.
int32_t LeadingNumber(const wxString& text)
{
    int64_t value = 0;
    for (size_t i = 0; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i].GetValue() - '0');
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<int32_t>(value);
}

sqlCURLLimits ExchangeLimits(long limitMs)
{
    sqlCURLLimits limits;
    limits.transferMs = limitMs;
    limits.connectMs = limitMs;
    limits.maxReply = 64 * 1024;
    limits.secureRedirects = true;
    return limits;
}

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The reply held as one Windows-1252 character per byte, parsed again from
// its bytes; null when it is no JSON.
JsonPtr ParseReply(const wxString& reply)
{
    const std::string bytes = advCharset::ToCP1252(reply);
    return JsonPtr(cJSON_ParseWithLength(bytes.data(), bytes.size()), &cJSON_Delete);
}
} // namespace

wxString myBase::GetExchangeSiteQRX()
{
    const ExchangeSiteSource source = ExchangeSiteHook::Get();
    return source ? source() : wxString();
}

bool myBase::PingQRXWeb(const wxString& address, long limitMs)
{
    if (address.empty() || !sqlCURL::IsSecureAddress(address))
        return false;
    const sqlCURLLimits limits = ExchangeLimits(limitMs);
    wxString reply;
    if (!sqlCURL::GET(address, reply, nullptr, nullptr, wxString(), nullptr, &limits))
        return false;
    const JsonPtr json = ParseReply(reply);
    return cJSON_IsObject(json.get()) && JsonIsTrue(json.get(), "pong");
}

bool myBase::PingQRXWeb()
{
    const wxString site = GetExchangeSiteQRX();
    return !site.empty() && PingQRXWeb(site + "/resultat/echange/ping.php");
}

int myBase::GetNumeroBrisalp(bool& fromSite, advMessage* sink, bool ping)
{
    fromSite = false;
    if (!sink)
        sink = GetMessageSink();
    const wxString site = GetExchangeSiteQRX();
    if (!site.empty() && (!ping || PingQRXWeb(site + "/resultat/echange/ping.php")))
    {
        const wxString address = site + "/resultat/echange/numero_brisalp.php";
        // The school's code is a parameter: the HTTP layer percent-encodes it.
        const sqlCURLParams params = {{"qrx", GetCodeEcoleQRX()}};
        const sqlCURLLimits limits = ExchangeLimits(kExchangeLimitMs);
        wxString reply;
        wxString host;
        if (!sqlCURL::GET(address, reply, sink, &params, wxString(), nullptr, &limits))
        {
            sqlCURL::IsSecureAddress(address, &host);
            advMessage::Report(sink, wxString::FromUTF8("Erreur Accès Internet ") + host + " ...");
        }
        else
        {
            const JsonPtr json = ParseReply(reply);
            wxString number;
            const cJSON* start = cJSON_GetObjectItem(json.get(), "start_txt");
            if (cJSON_IsString(start))
                number = sqlCURL::JsonGetString(json.get(), "start_txt");
            else if (cJSON_IsNumber(start) && start->valuedouble >= 0 && start->valuedouble <= INT32_MAX)
                number = advString::FromInt(start->valueint);
            const int32_t value = LeadingNumber(number);
            if (cJSON_IsObject(json.get()) && JsonIsTrue(json.get(), "success") && value > 0)
            {
                fromSite = true;
                return value;
            }
        }
    }
    return GetNewCompteur();
}
