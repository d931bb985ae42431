/*
 * Describes the main window's menus and tool bar as plain lists of entries, without creating a
 * window or running a command. myMainSites::Read takes the site addresses from the settings; the
 * caller passes them to MenuBar and ToolBar, which work them into the help texts. An entry is tied
 * to its action by its id alone, and the same id may stand in several lists, as ID_EXIT does in
 * the menu and the tool bar. The order of the entries is the order in which they are listed.
 */
#include "myMainMenu.h"

#include "advAppServices.h"
#include "advXmlDocument.h"

namespace
{
using namespace myMainCommand;

// The values in braces follow the order of the members of myMenuEntry, so reordering those members
// means changing this line and the banner entry in ToolBar.
myMenuEntry Item(int id, const wxString& label, const wxString& help, const char* icon)
{
    return {id, label, help, icon, false};
}
// For entries whose label says enough: the same text serves as label and as help.
myMenuEntry Same(int id, const wxString& label, const char* icon) { return Item(id, label, label, icon); }
// A separator is an entry left at its default values, so whoever reads the lists must recognise it
// by the absence of an id and a label.
myMenuEntry Separator() { return {}; }
wxString U(const char* text) { return wxString::FromUTF8(text); }
} // namespace

// Without settings or without the "sites" node, the sites come back as constructed. A missing
// attribute gives an empty text, so the menus must cope with any of them being empty.
myMainSites myMainSites::Read()
{
    myMainSites sites;
    advXmlDocument* settings = advAppServices::Settings();
    wxXmlNode* node = settings ? settings->GetMainNode("sites") : nullptr;
    if (!node)
        return sites;
    sites.maker = node->GetAttribute("maker");
    sites.downloads = node->GetAttribute("downloads");
    sites.wiki = node->GetAttribute("wiki");
    sites.wikiName = node->GetAttribute("wiki_name");
    sites.federation = node->GetAttribute("federation");
    sites.remoteSupport = node->GetAttribute("remote_support");
    return sites;
}

// The application's name is needed for the two entries that edit and reload its settings file:
// with "App" they read "Edition App.xml" and "Rechargement App.xml".
std::vector<myMenuTable> myMainMenu::MenuBar(const wxString& appName, const myMainSites& sites)
{
    // The name and the address are independent. With no name but an address A, the text is "Wiki
    // de documentation (A)"; with a name and no address, the name stands alone, without empty
    // brackets.
    const wxString wiki = (sites.wikiName.empty() ? U("Wiki de documentation") : sites.wikiName) +
                          (sites.wiki.empty() ? wxString() : " (" + sites.wiki + ")");
    // Used as help text only; the label in the menu stays the same. Without a configured tool it
    // ends in "2", to match that label.
    const wxString remote2 = U("Télémaintenance ") + (sites.remoteSupport.empty() ? "2" : sites.remoteSupport);
    // In these labels "&" marks the keyboard letter of a menu, and the text after "\t" is the
    // shortcut, as wxWidgets reads them. Both must be kept when a label is changed or translated.
    return {
        {"&Configuration",
         {Item(ID_DEVICES, U("Périphérique"), U("Gestion des Périphériques"), "16x16_link.png"),
          Item(ID_NETWORK, U("Réseau"), U("Gestion du Réseau"), "16x16_network.png"), Separator(),
          Same(ID_CONFIGURATION, U("Configuration Générale"), "16x16_tools.png"), Separator(),
          Same(ID_EDIT_SETTINGS, "Edition " + appName + ".xml", "16x16_edit.png"),
          Same(ID_RELOAD_SETTINGS, "Rechargement " + appName + ".xml", "16x16_refresh.png")}},
        {U("&Téléchargement"),
         {Item(ID_DOWNLOAD_SOFTWARE, "Logiciel", U("Téléchargement Logiciel"), "16x16_korvel.png"), Separator(),
          Item(ID_UPDATE_ZDPL, U("Licenciés ZDPL"), U("Téléchargement des Licenciés ZDPL et des Clubs"),
               "16x16_zdpl.png")}},
        {"&Outils",
         {Item(ID_REMOTE_SUPPORT_1, U("Télémaintenance 1"), U("Télémaintenance : outil 1"), "16x16_remote.png"),
          Item(ID_REMOTE_SUPPORT_2, U("Télémaintenance 2"), remote2, "16x16_remote.png"), Separator(),
          Item(ID_SQL_SCRIPT, "Script SQL", U("Exécution d'un Script SQL"), "16x16_sql.png"),
          Item(ID_LUA_SCRIPT, "Script LUA", U("Exécution d'un Script LUA"), "16x16_lua.png"), Separator(),
          Item(ID_CHECK_XML, U("Vérification Description XML"), U("Vérification Description XML Import/Export"),
               "16x16_lua.png")}},
        {"&Affichage",
         {Same(ID_PRESENTATION, U("Mode Présentation"), "16x16_display.png"),
          Same(ID_MESSAGES, U("Affichage Fenêtre Principale des Messages"), "16x16_message.png"), Separator(),
          Item(ID_SKI_SCHOOL, U("Ecole de Ski Q.R.X."), U("Tableau de bord des cours et Liste des Elèves"),
               "16x16_qrx.png")}},
        {"&Sortie", {Same(ID_EXIT, U("Sortie de l'Application ...\tAlt-X"), "16x16_quit.png")}},
        {"&?",
         {Same(ID_ABOUT, "A Propos de ...", "16x16_about.png"), Same(ID_HELP, wiki, "16x16_help.png"),
          Same(ID_HELP_COMMANDS,
               U("La page des téléchargements") + (sites.downloads.empty() ? wxString() : " (" + sites.downloads + ")"),
               "16x16_download.png")}},
    };
}

std::vector<myMenuEntry> myMainMenu::ToolBar(const myMainSites& sites)
{
    // Built apart from the list because Item leaves the drop-down flag off, and this is the one
    // button that needs it.
    myMenuEntry downloads = Item(ID_DOWNLOADS, wxString(), U("Téléchargement"), "32x32_download.png");
    downloads.dropDown = true;
    // Puts the address on a first line above the description; without an address the description
    // stands alone, so the help does not start with a blank line.
    const auto site = [](const wxString& address, const wxString& access) {
        return address.empty() ? access : address + "\n" + access;
    };
    // Only the identification button has a label; the others rely on their icon and help. The
    // ID_BANNER entry has no text or icon either, but its id tells it from a separator.
    return {Item(ID_IDENTIFICATION, "Identification", "Identification Web", "32x32_login.png"),
            Item(ID_ZDPL_SETTINGS, wxString(), U("Paramétrages Z.D.P.L.\nDisciplines, Catégories, Regroupements ..."),
                 "32x32_zdpl.png"),
            Separator(),
            Item(ID_DEVICES, wxString(), U("Gestion des Périphériques"), "32x32_link.png"),
            Item(ID_NETWORK, wxString(), U("Gestion Réseau"), "32x32_network.png"),
            Separator(),
            downloads,
            Item(ID_ABOUT, wxString(), "A propos de ...", "32x32_about.png"),
            Separator(),
            Item(ID_EXIT, wxString(), "Sortie de l'Application", "32x32_quit.png"),
            {ID_BANNER, wxString(), wxString(), wxString(), false},
            Item(ID_MAKER_SITE, wxString(), site(sites.maker, U("Accès au site d'Korvel ...")), "32x32_korvel.png"),
            Item(ID_FEDERATION_SITE, wxString(), site(sites.federation, U("Accès au site de la Z.D.P.L. ...")),
                 "32x32_zdpl.png")};
}

// The software entry uses the same id as the one in the menu bar, so both start the same command
// although their help texts differ. No site is needed here, as none of these texts shows an
// address.
std::vector<myMenuEntry> myMainMenu::Downloads()
{
    return {Same(ID_DOWNLOAD_SOFTWARE, "Logiciel", "16x16_korvel.png"),
            Separator(),
            Item(ID_DOWNLOAD_CALENDAR, "Calendrier KVB", U("Téléchargement du Calendrier KVB."), "16x16_calend.png"),
            Item(ID_DOWNLOAD_LICENSEES, U("Licenciés KVB"), U("Téléchargement des licenciés KVB."), "16x16_kvb.png"),
            Item(ID_LISTS_KVB, "Listes KVB", U("Téléchargement des listes KVB"), "16x16_kvb.png"),
            Item(ID_LISTS_FIS, "Listes FIS", U("Téléchargement des listes FIS"), "16x16_fis.png"),
            Separator(),
            Item(ID_DOWNLOAD_FORERUNNERS, "Ouvreurs", U("Téléchargement des Ouvreurs Q.R.X"), "16x16_qrx.png"),
            Item(ID_DOWNLOAD_INSTRUCTORS, "Moniteurs", U("Téléchargement des Moniteurs Q.R.X"), "16x16_qrx.png"),
            Item(ID_DOWNLOAD_MEMBERS, U("Adhérents BRISALP"), U("Téléchargement des Adhérents BRISALP"),
                 "16x16_qrx.png")};
}
