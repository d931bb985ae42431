// The federation's upload endpoint of competition backups: its address and
// account are settings of the installation ("main/upload_kvb": "server", an
// ftps:// folder ending in "/", "user", and the password stored protected
// like the profiles' ones), handed to the database object on request so that
// the password never sits in the database layer's own settings. The
// reference-data download sites are read the same way.
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlCURL.h"

bool myBaseContext::ReadUploadAccount(myBase::UploadAccount& account)
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* node = settings ? settings->GetMainNode("upload_kvb") : nullptr;
    if (!node)
        return false;
    account.address = advXmlDocument::GetAttribute(node, "server", wxString());
    account.user = advXmlDocument::GetAttribute(node, "user", wxString());
    account.password = ReadPassword(node);
    return !account.address.empty();
}

void myBaseContext::InstallUploadAccount()
{
    myBase::SetUploadAccountSource(&ReadUploadAccount);
}

bool myBaseContext::ReadDownloadSites(myBase::DownloadSites& sites)
{
    advXmlDocument* settings = advAppServices::Settings();
    if (!settings)
        return false;
    if (wxXmlNode* node = settings->GetMainNode("download_sites"))
    {
        sites.federation = advXmlDocument::GetAttribute(node, "federation", wxString());
        sites.technique = advXmlDocument::GetAttribute(node, "technique", wxString());
    }
    if (wxXmlNode* node = settings->GetMainNode("ftp_moniteur"))
    {
        sites.ftpFolder = advXmlDocument::GetAttribute(node, "server", wxString());
        sites.ftpUser = advXmlDocument::GetAttribute(node, "user", wxString());
        sites.ftpPassword = ReadPassword(node);
        sites.fichierMoniteur = advXmlDocument::GetAttribute(node, "file", sites.fichierMoniteur);
        sites.ftpPlain = advXmlDocument::GetAttribute(node, "plain", wxString()) == "1";
    }
    sites.plainAllowed = sqlCURL::IsPlainAllowed();
    // A site without TLS only under the plain-transfer setting.
    sites.ftpPlain = sites.ftpPlain && sites.plainAllowed;
    return true;
}

void myBaseContext::InstallDownloadSites()
{
    myBase::SetDownloadSitesSource(&ReadDownloadSites);
}

bool myBaseContext::ReadLicenceService(myBase::LicenceService& service)
{
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* node = settings ? settings->GetMainNode("licence_kvb") : nullptr;
    if (!node)
        return false;
    service.address = advXmlDocument::GetAttribute(node, "server", wxString());
    service.ident = advXmlDocument::GetAttribute(node, "ident", service.ident);
    service.origine = advXmlDocument::GetAttribute(node, "origine", service.origine);
    long timeout = 0;
    if (advXmlDocument::GetAttribute(node, "timeout_ms", wxString()).ToLong(&timeout) && timeout > 0)
        service.timeoutMs = timeout;
    service.token = ReadPassword(node);
    return !service.address.empty();
}

void myBaseContext::InstallWebServices()
{
    myBase::SetLicenceServiceSource(&ReadLicenceService);
    myBase::SetExchangeSiteSource(&GetClubSiteQRX);
}
