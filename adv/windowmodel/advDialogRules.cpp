/*
 * Answers the small dialogs' questions with functions that keep no state between calls: each
 * result follows from the arguments, and the windows only apply it. Save alone has a lasting
 * effect, as it changes the settings document and writes it to disk.
 */
#include "advDialogRules.h"

#include <algorithm>

#include <wx/xml/xml.h>

#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"

// ---------------------------------------------------------------- run choice

const char* const advRunChoice::SECTION = "chrono";
const char* const advRunChoice::BASE_TIME = "base_time";
const char* const advRunChoice::READ_ONLY = "readonly";

int advRunChoice::RunCount(int count)
{
    return std::max(count, 1);
}

wxString advRunChoice::RunLabel(int count)
{
    return wxString(L"Numéro de la Manche : (1-") + advString::FromInt(RunCount(count)) + ")";
}

bool advRunChoice::IsBaseTime(const advXmlDocument* settings)
{
    // The comparison is with the exact text, so "0" and "true" both mean no base time.
    return !settings || settings->GetMainAttribute(SECTION, BASE_TIME, "1") == "1";
}

bool advRunChoice::Save(advXmlDocument* settings, bool baseTime, bool readOnly)
{
    if (!settings)
        return false;
    if (!settings->GetRoot())
        settings->SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "main"));
    // The chain stops at the first failure, so the file is saved only after both attributes were
    // set.
    return settings->SetMainAttribute(SECTION, BASE_TIME, baseTime ? "1" : "0") &&
           settings->SetMainAttribute(SECTION, READ_ONLY, readOnly ? "1" : "0") && settings->SaveAsAppSettings();
}

// ---------------------------------------------------------------- login

wxString advLoginRules::Organisation(const wxString& key)
{
    // Case counts: "qrx" gives "KVB".
    return key == "ZDPL" || key == "XJDT" || key == "QRX" ? key : wxString("KVB");
}

bool advLoginRules::CanValidate(const wxString& login, const wxString& password)
{
    return !login.empty() && !password.empty();
}

advLoginRules::AccountAction advLoginRules::AccountPage(const wxString& url)
{
    if (url.empty())
        return AccountAction::Nothing;
    return advTools::IsWebAddress(url) ? AccountAction::Open : AccountAction::Refuse;
}

wxString advLoginRules::AccountRefusal(const wxString& url)
{
    return wxString(L"Adresse refusée (seules les adresses http:// et https:// sont ouvertes) : ") + url;
}

// ---------------------------------------------------------------- date choice

wxDateTime advDateChoice::InitialTime(const wxDateTime& now)
{
    // The setters change the object itself, hence the copy: 14:37:52 becomes 14:00:00.
    wxDateTime time = now;
    time.SetMinute(0).SetSecond(0).SetMillisecond(0);
    return time;
}

// ---------------------------------------------------------------- socket client and server

advSocketRules::Controls advSocketRules::Update(bool server, bool activation, const wxString& ip, const wxString& port)
{
    if (!activation)
        return {false, true};
    // Only emptiness is tested. With a port but no address, a server may be confirmed and a client
    // may not.
    return {true, !port.empty() && (server || !ip.empty())};
}
