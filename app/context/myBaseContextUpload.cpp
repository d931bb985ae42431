// The federation's upload endpoint of competition backups: its address and
// account are settings of the installation ("main/upload_kvb": "server", an
// ftps:// folder ending in "/", "user", and the password stored protected
// like the profiles' ones), handed to the database object on request so that
// the password never sits in the database layer's own settings.
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseContext.h"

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
