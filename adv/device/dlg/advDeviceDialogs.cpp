#include "advDeviceDialogs.h"

#include "advAppServices.h"
#include "advDeviceConfig.h"
#include "advPrompt.h"
#include "advXmlDocument.h"

advXmlDocument* advDeviceDialogs::Settings()
{
    return advAppServices::Settings();
}

bool advDeviceDialogs::SaveSettings()
{
    if (advDeviceList::Save(Settings()))
        return true;
    advPrompt::Box(wxString::FromUTF8("Enregistrement des paramètres impossible : le fichier reste tel qu'il était."),
                   "Erreur", wxOK | wxICON_ERROR);
    return false;
}
