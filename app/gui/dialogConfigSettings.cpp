// The configuration dialog's pages of settings: about, network, printing,
// and the lessons web service's category. They only read; the dialog's
// change handler stores what the user changes.
#include <curl/curl.h>
#include <lua.h>
#include <openssl/crypto.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/socket.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advBitmap.h"
#include "advPropertyGrid.h"
#include "advString.h"
#include "advTools.h"
#include "advWebSocketServer.h"
#include "advXmlDocument.h"
#include "dialogConfig.h"
#include "myApp.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myConfigRules.h"
#include "sqlEngine.h"
#include "sqlMySQL.h"

namespace
{
// Decodes UTF-8 literals independently of the locale; labels with accents have to pass through it.
wxString SettingsText(const char* text)
{
    return wxString::FromUTF8(text);
}

// The label column's share is counted against 3 parts for the value: 1 gives the label a quarter
// of the width, 2 gives it two fifths. A null manager yields a null page, which the callers test.
wxPropertyGridPage* AddSettingsPage(wxPropertyGridManager* manager, const char* label, const char* picture,
                                    int labelProportion)
{
    if (!advTools::Assert(manager != nullptr))
        return nullptr;
    wxPropertyGridPage* page = manager->AddPage(SettingsText(label), advBitmap(picture, wxBITMAP_TYPE_PNG));
    page->SetColumnProportion(0, labelProportion);
    page->SetColumnProportion(1, 3);
    return page;
}

// A wxBoolProperty is edited as a list of two values unless this attribute makes it a check box.
// The row belongs to no page yet; the caller must append it, which hands over ownership.
wxPGProperty* CheckBoxRow(const wxString& label, const wxString& name, bool on)
{
    auto* box = new wxBoolProperty(label, name, on);
    box->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    return box;
}

// A row shown only.
wxPGProperty* ReadOnly(wxPropertyGridPage* page, wxPGProperty* property)
{
    // The page owns the property from here on, and the read-only flag is then set through the
    // page.
    page->Append(property);
    page->SetPropertyReadOnly(property, true);
    return property;
}

// The label doubles as the property's name, so each label given to it must be unique on the page.
wxPGProperty* TextRow(wxPropertyGridPage* page, const wxString& label, const wxString& value)
{
    return ReadOnly(page, new wxStringProperty(label, label, value));
}

advXmlDocument& Settings()
{
    // Stands in when the application has no settings document. Being static, it outlives the call,
    // so the returned reference stays valid and callers need no null test.
    static advXmlDocument empty;
    advXmlDocument* settings = advApp::GetXmlSettings();
    return settings ? *settings : empty;
}

// A given node wins over the context's. Null remains possible when there is no context, so users
// of the result test it.
wxXmlNode* CurrentProfile(wxXmlNode* profile)
{
    if (profile)
        return profile;
    myBaseContext* context = myApp::GetContext();
    return context ? context->GetProfileNode() : nullptr;
}

wxString WxVersion()
{
    // A zero third number is left out: 1, 2 and 0 read "1.2", while 1, 2 and 3 read "1.2.3", each
    // after the library's name.
    const wxVersionInfo info = wxGetLibraryVersionInfo();
    wxString text = info.GetName() + wxString::Format(" %d.%d", info.GetMajor(), info.GetMinor());
    if (info.GetMicro() != 0)
        text += wxString::Format(".%d", info.GetMicro());
    return text;
}
} // namespace

std::vector<std::pair<wxString, wxString>> dialogConfig::GetLibraryVersions()
{
    // Read from the libraries the program runs with, not fixed texts.
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    // The order here is the order of the rows on the page. Each first text also becomes a property
    // name through TextRow and must stay unique. A missing curl version leaves its row in place
    // with an empty value.
    return {
        {"wxWidgets", WxVersion()},
        {"SQLite", wxString::FromUTF8(sqlite3_libversion())},
        {"LUA", LUA_RELEASE},
        {"libCURL", curl && curl->version ? wxString::FromUTF8(curl->version) : wxString()},
        {"Libwebsockets", advWebSocketServer::GetLibraryVersion()},
        {"OpenSSL", wxString::FromUTF8(OpenSSL_version(OPENSSL_VERSION))},
        {"Libxlsxwriter", wxString::FromUTF8(lxw_version())},
    };
}

// ---------------------------------------------------------------- about

void dialogConfig::BuildPageAPropos(wxPropertyGridManager* manager, myBase* base, wxXmlNode* profile)
{
    wxPropertyGridPage* page = AddSettingsPage(manager, "A Propos de", "32x32_about.png", 2);
    if (page)
        FillPageAPropos(page, base, profile);
}

// Appends to a page that already exists and clears nothing, so a second call on the same page
// would add the rows again.
void dialogConfig::FillPageAPropos(wxPropertyGridPage* page, myBase* base, wxXmlNode* profile)
{
    if (!advTools::Assert(page != nullptr))
        return;
    // Base and profile can both still be null after these fallbacks; the rows then show empty
    // texts, zero or an unchecked box.
    base = base ? base : myApp::GetAppBase();
    profile = CurrentProfile(profile);
    // A null application counts as not being in administrator mode, so the season and the new code
    // stay locked.
    advApp* app = advApp::GetApp();

    page->Append(new wxPropertyCategory("Logiciel"));
    ReadOnly(page, new wxStringProperty("Nom", "soft_nom", wxTheApp ? wxTheApp->GetAppName() : wxString()));
    ReadOnly(page, new wxStringProperty("Version", "soft_version", advApp::GetVersionString() + " (linux)"));
    wxPGProperty* season =
        page->Append(new wxStringProperty("Saison", "soft_saison", base ? base->GetActiveSaison() : wxString()));
    // The season changes in administrator mode only.
    page->SetPropertyReadOnly(season, !(app && app->IsAdminMode()));

    page->Append(new wxPropertyCategory(SettingsText("Base de Données")));
    sqlEngine* engine = base ? base->GetEngine() : nullptr;
    ReadOnly(page, new wxStringProperty("Nom", "base_nom", engine ? engine->GetName() : wxString()));
    ReadOnly(page, new wxStringProperty("Version", "base_version", engine ? engine->GetVersion() : wxString()));
    ReadOnly(page, new wxStringProperty(SettingsText("Mise à Jour"), "base_maj",
                                        wxString::Format("%-d", base ? base->GetBaseVersion() : 0)));
    // The two protocol rows exist for a MySQL engine only; code that looks them up by name must
    // expect to find none with another engine.
    if (engine && engine->GetKind() == sqlEngineMySQL)
    {
        // The cast gives null if the engine is of another class, and the box is then unchecked.
        auto* mysql = dynamic_cast<sqlMySQL*>(engine);
        ReadOnly(page,
                 CheckBoxRow(SettingsText("Protocole compressé"), "base_compress", mysql && mysql->IsCompressed()));
        // The options are one text, and the search includes the semicolon: "ssl=1;" anywhere in it
        // checks the box, a final "ssl=1" without the semicolon doesn't.
        const wxString options = profile ? advXmlDocument::GetAttribute(profile, "options", wxString()) : wxString();
        ReadOnly(page, CheckBoxRow("Protocole SSL", "base_ssl", options.Contains("ssl=1;")));
    }

    // The category's name is written as the program always showed it.
    page->Append(new wxPropertyCategory("Environement"));
    TextRow(page, "Operating System", wxGetOsDescription());
    const wxString host = wxGetHostName();
    TextRow(page, "Hostname", host);
    wxIPV4address address;
    // Hostname resolves the machine's name and must succeed before the address is read; on failure
    // the row stays empty.
    TextRow(page, "Adresse IP Principale", address.Hostname(host) ? address.IPAddress() : wxString());
    TextRow(page, "User Id", wxGetUserId());
    TextRow(page, "User Name", wxGetUserName());

    page->Append(new wxPropertyCategory(SettingsText("Dépendances")));
    for (const auto& [label, version] : GetLibraryVersions())
        TextRow(page, label, version);

    page->Append(new wxPropertyCategory("Ecran"));
    // From here the rows are appended directly, not through ReadOnly, so the user can edit them.
    page->Append(CheckBoxRow("Activation Tactile", "env_display_gesture", app && app->GetDisplayGesture()));
    wxPGChoices classes;
    // Each value is the count before the addition, so "Auto" is 0, "Small" 1 and so on to "Large"
    // 4. The stored option is such a number, so changing the order would change its meaning.
    for (const char* label : {"Auto", "Small", "Medium", "Standard", "Large"})
        classes.Add(label, static_cast<int>(classes.GetCount()));
    // Anything outside 0 to 4 is shown as "Auto": a stored 7 selects 0.
    const int stored = app ? app->GetDisplayClassOption() : 0;
    page->Append(
        new wxEnumProperty("Display Class", "env_display_class", classes, stored >= 0 && stored <= 4 ? stored : 0));

    page->Append(new wxPropertyCategory(SettingsText("Configuration Avancée")));
    // The administrator code is typed, never shown: the stored form is a
    // salted hash and the field is masked.
    wxPGProperty* admin = page->Append(new wxStringProperty("Admin", "env_admin", wxString()));
    admin->SetAttribute(wxPG_STRING_PASSWORD, true);
    page->SetPropertyHelpString(admin, SettingsText("Code Administrateur : active le mode administrateur "
                                                    "(vide : le désactive)"));
    wxPGProperty* code = page->Append(new wxStringProperty("Nouveau Code Admin", "env_admin_new", wxString()));
    code->SetAttribute(wxPG_STRING_PASSWORD, true);
    page->SetPropertyHelpString(code, SettingsText("Remplace le code administrateur (en mode administrateur)"));
    // Decided once, while the page is built: the row is always visible but accepts input only if
    // administrator mode was on at that moment.
    page->EnableProperty(code, app && app->IsAdminMode());
    // Only the exact text "1" in the profile checks the box; any other value, or no profile,
    // leaves it unchecked.
    page->Append(CheckBoxRow("Chiffrement Mot de Passe", "cipher_pwd",
                             profile && advXmlDocument::GetAttribute(profile, "cipher_pwd", wxString()) == "1"));
    page->Append(new wxIntProperty("Trace", "env_trace", app ? app->GetTrace() : 0));
}

// ---------------------------------------------------------------- network

void dialogConfig::BuildPageReseau(wxPropertyGridManager* manager)
{
    wxPropertyGridPage* page = AddSettingsPage(manager, "Réseau", "32x32_network.png", 1);
    if (!page)
        return;
    // One category for each link. The link's node starts the names of its rows, as in node +
    // "_port", which keeps the same four rows apart from one link to the next.
    for (const myConfigRules::NetworkLink& link : myConfigRules::NetworkLinks())
    {
        const myConfigRules::NetworkValues values = myConfigRules::ReadNetwork(Settings(), link);
        const wxString node = link.node;
        page->Append(new wxPropertyCategory(SettingsText(link.label)));
        page->Append(CheckBoxRow("Activation", node + "_activation", values.active));
        wxPGProperty* host = page->Append(new wxStringProperty("Nom ou Adresse IP", node + "_hostname", values.host));
        page->SetPropertyHelpString(host, "Si zone vide => Recherche de l'adresse IP-LAN automatique ...");
        // Host, port and filter are greyed while the link is inactive; the activation row always
        // stays usable so that the link can be switched on.
        page->EnableProperty(host, values.active);
        wxPGProperty* port = page->Append(new wxIntProperty("Port", node + "_port", values.port));
        page->EnableProperty(port, values.active);
        // Ends the turn for links without a filter, so a row meant for every link must be added
        // above this test.
        if (!link.hasFilter)
            continue;
        wxPGChoices filters;
        // The explicit numbers are the filter's values, and values.filter selects by number, not
        // by position in the list.
        filters.Add("Aucun filtre", 0);
        filters.Add(SettingsText("Uniquement les Notifications de Temps et de Pénalités"), 1);
        filters.Add("Uniquement les Notifications d'Impulsions", 2);
        wxPGProperty* filter = page->Append(new wxEnumProperty("Filtre", node + "_filter", filters, values.filter));
        page->EnableProperty(filter, values.active);
    }
}

// ---------------------------------------------------------------- printing

void dialogConfig::BuildPageImpression(wxPropertyGridManager* manager)
{
    wxPropertyGridPage* page = AddSettingsPage(manager, "Impression", "32x32_printer.png", 1);
    if (!page)
        return;
    const myConfigRules::PrintingValues values = myConfigRules::ReadPrinting(Settings());
    // Both arrays and the margin values are read with the same index and must keep one order:
    // index 2 is "Haut", "top" and the third margin.
    const char* labels[] = {"Gauche", "Droite", "Haut", "Bas"};
    const char* sides[] = {"left", "right", "top", "bottom"};
    // The last argument must point to at least four integers. The prefix separates the two sets:
    // "first_margin_top" for the first page, "margin_top" for the following ones.
    const auto margins = [&](const char* category, const char* prefix, const int* shown) {
        page->Append(new wxPropertyCategory(SettingsText(category)));
        for (int n = 0; n < 4; ++n)
            page->Append(new wxIntProperty(labels[n], wxString(prefix) + sides[n], shown[n]));
    };
    margins("Marge Première Page : (1/10 de mm)", "first_margin_", values.first);
    margins("Marge Page(s) suivante(s) : (1/10 de mm)", "margin_", values.next);
    page->Append(new wxPropertyCategory("Papier"));
    wxPGChoices sizes;
    // The choice's value is the number in its label, from 1 to 6, so a paper value of 4 selects
    // "A4".
    for (int n = 1; n <= 6; ++n)
        sizes.Add(wxString::Format("A%d", n), n);
    page->Append(new wxEnumProperty("Format", "paper_size", sizes, values.paper));
    wxPGChoices orientations;
    orientations.Add("Portrait", 0);
    orientations.Add("Paysage", 1);
    page->Append(new wxEnumProperty("Orientation", "paper_orientation", orientations, values.orientation));
}

// ---------------------------------------------------------------- lessons web service

void dialogConfig::BuildSoapZelk(wxPropertyGridPage* page, myBase* base)
{
    if (!advTools::Assert(page != nullptr))
        return;
    advXmlDocument& settings = Settings();
    wxXmlNode* web = myConfigRules::LessonsNode(settings, true);
    const bool on = myConfigRules::IsLessonsWebService(settings);
    // Kept because the scenarios are nested in this category and the whole of it is folded at the
    // end.
    wxPGProperty* category = page->Append(new wxPropertyCategory("Soap Zelk"));
    wxPGProperty* activation = page->Append(CheckBoxRow("Activation", "soapZelk_activation", on));
    page->SetPropertyHelpString(activation,
                                "OUI => Utilisation du Logiciel Zelk\nNON => Utilisation de l'ancien logiciel QRX20xx");
    wxPGProperty* url = page->Append(new wxStringProperty(
        "Url", "url_Zelk", web ? advXmlDocument::GetAttribute(web, "url", wxString()) : wxString()));
    page->SetPropertyHelpString(url, "Url Connecteur Http");
    // The address and the end-point can be edited only while the service is active, as read above;
    // the scenario rows stay editable either way.
    page->EnableProperty(url, on);
    // The base serves here just for the school's code, which EndpointChoices receives; without a
    // base it receives an empty text.
    base = base ? base : myApp::GetAppBase();
    wxPGChoices choices;
    for (const wxString& choice : myConfigRules::EndpointChoices(settings, base ? base->GetCodeEcoleQRX() : wxString()))
        choices.Add(choice);
    wxPGProperty* endpoint = page->Append(
        new advSingleChoiceProperty("End-Point", "endPoint_soapZelk", choices,
                                    web ? advXmlDocument::GetAttribute(web, "endpoint", wxString()) : wxString()));
    page->SetPropertyHelpString(endpoint, myConfigRules::EndpointHelp(settings));
    page->EnableProperty(endpoint, on);
    // Scenario numbers start at 1 and the last one is included.
    for (int n = 1; n <= myConfigRules::kScenarioCount; ++n)
        BuildScenario(n, page, category);
    // Folded after its rows are in, so the page opens with the category closed.
    page->Collapse(category);
}

// Adds one folded group of five rows inside the given category, which must already be on the page.
void dialogConfig::BuildScenario(int number, wxPropertyGridPage* page, wxPGProperty* category)
{
    if (!advTools::Assert(page != nullptr && category != nullptr))
        return;
    wxXmlNode* scenario = GetScenarioNode(number, false);
    // The absent text replaces a missing scenario node, not a missing attribute: with no node
    // "nature" shows "*", but a node is read with an empty default.
    const auto value = [scenario](const char* attribute, const char* absent) {
        return scenario ? advXmlDocument::GetAttribute(scenario, attribute, wxString()) : wxString(absent);
    };
    const wxString name = value("nom", "");
    // Scenario 2 named "Test" is headed "Scénario 2 : Test"; without a name the heading stops
    // after the number.
    wxString label = SettingsText("Scénario ") + advString::FromInt(number);
    if (!name.empty())
        label += " : " + name;
    // The explicit name depends on the number alone, so the group can be found whatever the
    // scenario is called. AppendIn nests it in the category, where Append would start a new one
    // beside it.
    wxPGProperty* group =
        page->AppendIn(category, new wxPropertyCategory(label, wxString::Format("scenario_Zelk_%d", number)));
    // A row's name is the prefix here plus the scenario number, such as "rdv_scenario_Zelk_3",
    // which keeps the rows of different scenarios distinct.
    const struct
    {
        const char* label;
        const char* name;
        const char* attribute;
        const char* absent;
        const char* help;
    } rows[] = {
        {"Nom", "name_scenario_Zelk_", "nom", "", "Nom du Scénario"},
        {"Nature", "nature_scenario_Zelk_", "nature", "*", "* => Toutes les Natures ..."},
        {"Rdv", "rdv_scenario_Zelk_", "rdv", "*", "* => Tous ou liste des RDV séparés par une virgule ..."},
        {"Niveau", "niveau_scenario_Zelk_", "niveau", "*",
         "* => Tous ou liste des Niveaux séparés par une virgule ..."},
        {"Spécialité", "specialite_scenario_Zelk_", "specialite", "*",
         "* => Tous ou liste des Spécialités séparés par une virgule ..."},
    };
    for (const auto& row : rows)
    {
        wxPGProperty* property = page->AppendIn(group, new wxStringProperty(SettingsText(row.label),
                                                                            wxString::Format("%s%d", row.name, number),
                                                                            value(row.attribute, row.absent)));
        page->SetPropertyHelpString(property, SettingsText(row.help));
    }
    page->Collapse(group);
}
