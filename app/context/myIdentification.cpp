/*
 * Keeps the login, password and remember flag of each web account in the configuration, and logs
 * an engine in with them. The type number ties everything together: it picks the title, the code,
 * the engine kind and the suffix of the stored keys. Data comes in through Read, goes to the
 * engine through Login, and goes back to the configuration through Write, which Login calls once
 * the engine has accepted the password. The methods hold no state of their own: what lasts is in
 * advConfig and in the engines of the context, which GetStatusText asks directly.
 */
#include "myIdentification.h"

#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advConfig.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBaseContext.h"
#include "sqlCURL.h"
#include "sqlEngine.h"

namespace myIdentificationText
{
// A stored password carries this mark; a value without it was left in clear.
const wxString kProtectedMark = "protected:";

// The type number is the suffix: Key("login", 1) gives "login1". Read and Write must build their
// keys the same way, or stored values are no longer found.
wxString Key(const char* name, int type) { return wxString::Format("%s%d", name, type); }

// A missing settings document, a missing node and a missing attribute all give an empty string,
// which GetAccountUrl turns into an empty address.
wxString Site(const char* attribute)
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* node = settings ? settings->GetMainNode("identification") : nullptr;
    return node ? advXmlDocument::GetAttribute(node, attribute, wxString()) : wxString();
}

// The profile with its group and access as the status strip shows them.
wxString WithGroup(const sqlEngine& engine)
{
    return engine.GetProfile() + " (" + engine.GetGroup() + "/" + engine.GetAccess() + ")";
}
} // namespace myIdentificationText

namespace idText = myIdentificationText;

wxString myIdentification::GetTitle(int type)
{
    switch (type)
    {
    case TYPE_KVB:
        return "Identification K.V.B.";
    case TYPE_ZDPL:
        return "Identification Z.D.P.L.";
    case TYPE_QRX:
        return "Identification Q.R.X.";
    default:
        return wxString();
    }
}

wxString myIdentification::GetKey(int type)
{
    switch (type)
    {
    case TYPE_KVB:
        return "KVB";
    case TYPE_ZDPL:
        return "ZDPL";
    case TYPE_QRX:
        return "QRX";
    default:
        return wxString();
    }
}

// An unknown type gives 0; Login checks IsType first, so it does not ask the context for that
// kind.
int myIdentification::GetEngineKind(int type)
{
    switch (type)
    {
    case TYPE_KVB:
        return myBaseContext::KIND_WEB_KVB;
    case TYPE_ZDPL:
        return myBaseContext::KIND_CENTRAL_ZDPL;
    case TYPE_QRX:
        return myBaseContext::KIND_WEB_QRX;
    default:
        return 0;
    }
}

// The comparison is case-sensitive: "zdpl" matches none of the tests and falls through to the KVB
// site.
wxString myIdentification::GetRegistrationSite(const wxString& key)
{
    if (key == "ZDPL")
        return idText::Site("site_zdpl");
    if (key == "XJDT")
        return idText::Site("site_xjdt");
    if (key == "QRX")
        return idText::Site("site_qrx");
    return idText::Site("site_kvb");
}

wxString myIdentification::GetAccountUrl(int type, const wxString& login)
{
    wxString site;
    wxString path;
    switch (type)
    {
    case TYPE_KVB:
        site = GetRegistrationSite("KVB");
        // The login is encoded because a character such as "&" or "+" would otherwise change the
        // meaning of the query.
        path = "/login.php?email=" + sqlCURL::UrlEncode(login);
        break;
    case TYPE_ZDPL:
        site = idText::Site("publisher");
        path = "/zdpl";
        break;
    case TYPE_QRX:
        site = myBaseContext::GetClubSiteQRX();
        path = "/resultat/bo/login.php";
        break;
    default:
        return wxString();
    }
    // The login travels in the address: never in clear over the network.
    while (site.EndsWith("/"))
        site.RemoveLast();
    // Each path starts with "/", so the site has just lost all its final slashes: one ending in
    // "//" still gives a single slash at the join.
    const wxString url = site + path;
    // The test is on the site, not on the address: with no site set, the address would still hold
    // the path and so not be empty.
    return !site.empty() && sqlCURL::IsSecureAddress(url) ? url : wxString();
}

// An unknown type or a missing configuration gives the defaults: empty texts and remember ticked.
myIdentification::Stored myIdentification::Read(int type)
{
    Stored stored;
    advConfig* config = advConfig::Get();
    if (!config || !IsType(type))
        return stored;
    stored.login = config->ReadString(GROUP, idText::Key("login", type), wxString());
    stored.remember = config->ReadBool(GROUP, idText::Key("remember_password", type), true);
    const wxString value = config->ReadString(GROUP, idText::Key("password", type), wxString());
    if (value.StartsWith(idText::kProtectedMark))
    {
        // Only what follows the mark is unprotected. On failure the password comes back empty,
        // while the login and the flag already read are still returned.
        if (!myBaseContext::UnprotectSecret(value.Mid(idText::kProtectedMark.length()), stored.password))
        {
            stored.password.clear();
            advAppServices::ReportLine(wxString::FromUTF8("Mot de passe mémorisé illisible (clé de l'installation "
                                                          "différente) : il doit être saisi à nouveau"),
                                       advMESSAGE_WARNING);
        }
    }
    else if (!value.empty())
    {
        // Left in clear by an older version: protected from now on.
        stored.password = value;
        const wxString sealed = myBaseContext::ProtectSecret(value);
        // An empty result means the protection failed; writing it would replace the password by
        // the bare mark.
        if (!sealed.empty())
        {
            config->WriteString(GROUP, idText::Key("password", type), idText::kProtectedMark + sealed);
            config->Flush();
        }
    }
    return stored;
}

// The flag is written in both cases. With remember off the login passed in is not stored: the one
// saved earlier stays.
bool myIdentification::Write(int type, const wxString& login, const wxString& password, bool remember)
{
    advConfig* config = advConfig::Get();
    if (!config || !IsType(type))
        return false;
    bool ok = true;
    config->WriteBool(GROUP, idText::Key("remember_password", type), remember);
    if (remember)
    {
        config->WriteString(GROUP, idText::Key("login", type), login);
        const wxString sealed = password.empty() ? wxString() : myBaseContext::ProtectSecret(password);
        // An empty password counts as success, although there is nothing to seal; the entry is
        // then deleted below, so no earlier password remains beside the new login.
        ok = password.empty() || !sealed.empty();
        if (ok && !sealed.empty())
            config->WriteString(GROUP, idText::Key("password", type), idText::kProtectedMark + sealed);
        else
        {
            // DeleteEntry receives the bare key, so the group must be made the current path first.
            // The path is not set back afterwards.
            config->SetPath(GROUP);
            config->DeleteEntry(idText::Key("password", type), false);
        }
    }
    else
    {
        // Not to be remembered: nothing of the password stays behind.
        config->SetPath(GROUP);
        config->DeleteEntry(idText::Key("password", type), false);
    }
    config->Flush();
    return ok;
}

// The steps depend on their order: the engine, then its profile, then the password, and the
// configuration last. A refused login or password therefore leaves the stored values as they were.
myIdentification::Result myIdentification::Login(myBaseContext& context, int type, const wxString& login,
                                                 const wxString& password, bool remember)
{
    sqlEngine* engine = IsType(type) ? context.GetEngineByType(GetEngineKind(type), true) : nullptr;
    if (!advTools::Assert(engine != nullptr))
        return NO_ENGINE;
    // The web engine reads "name/code" as a whole login: an account holding
    // a "/" would send its end as the password.
    if (login.empty() || login.Contains("/") || !engine->SetProfile(login))
    {
        advPrompt::Box("Email " + login + " incorrect ou inexistant ...", "Erreur Connexion", wxOK | wxICON_ERROR);
        return BAD_LOGIN;
    }
    if (!engine->Login(password))
    {
        advPrompt::Box("Mot de Passe Incorrect ...", "Erreur Connexion", wxOK | wxICON_ERROR);
        return BAD_PASSWORD;
    }
    // The result of Write does not change the outcome: the user is logged in even if the password
    // could not be kept.
    Write(type, login, password, remember);
    return LOGGED;
}

// The first engine found logged in wins, so the order of the tests is the order of priority. Each
// engine is dereferenced without a null test and relies on the matching IsLogged call just before
// it.
wxString myIdentification::GetStatusText(myBaseContext& context)
{
    if (context.IsLoggedWebKVB())
        return idText::WithGroup(*context.GetWebKVB(false));
    if (context.IsLoggedWebQRX())
    {
        const sqlEngine& engine = *context.GetWebQRX(false);
        // Unlike WithGroup, no "/" stands between the two: group "A" and access "B" show as
        // "(AB)", not "(A/B)".
        return engine.GetProfile() + " (" + engine.GetGroup() + engine.GetAccess() + ")";
    }
    if (context.IsLoggedCloud())
    {
        const sqlEngine& engine = *context.GetCloud(false);
        return engine.GetGroup() == "VKTRN" ? engine.GetProfile() + " (VKTRN)" : idText::WithGroup(engine);
    }
    if (context.IsLoggedCentralZDPL())
    {
        const sqlEngine& engine = *context.GetCentralZDPL(false);
        return engine.GetGroup() == "ZDPL" ? engine.GetProfile() + " (ZDPL)" : idText::WithGroup(engine);
    }
    return "Aucune Identification";
}
