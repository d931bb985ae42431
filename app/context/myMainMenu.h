// The commands of the main window as tables, without the window: the menu
// bar, the main tool bar and the downloads pop-up (identifier, label, help
// or tooltip, picture), and the web addresses some entries name. The
// window builds its bars from them and routes each identifier.
//
// The addresses are settings, section "main/sites": "maker" (the maker's
// site), "downloads" (its downloads page), "wiki" and "wiki_name" (the
// documentation wiki), "federation" (the mountain federation's site),
// "remote_support" (the name of the second remote-support tool's site).
#pragma once

#include <vector>

#include <wx/string.h>

namespace myMainCommand
{
// Local to the main window; the same numbers mean other things elsewhere.
enum : int
{
    ID_IDENTIFICATION = 6000,
    ID_ZDPL_SETTINGS = 6007,
    ID_DEVICES = 6008,
    ID_NETWORK = 6009,
    ID_CONFIGURATION = 6010,
    ID_EDIT_SETTINGS = 6011,
    ID_RELOAD_SETTINGS = 6012,
    ID_PRESENTATION = 6013,
    ID_DOWNLOADS = 6014,
    ID_DOWNLOAD_SOFTWARE = 6015,
    ID_DOWNLOAD_FORERUNNERS = 6016,
    ID_DOWNLOAD_INSTRUCTORS = 6017,
    ID_DOWNLOAD_MEMBERS = 6018,
    ID_DOWNLOAD_CALENDAR = 6019,
    ID_DOWNLOAD_LICENSEES = 6020,
    ID_UPDATE_ZDPL = 6021,
    ID_LISTS_KVB = 6022,
    ID_LISTS_FIS = 6023,
    ID_SQL_SCRIPT = 6024,
    ID_LUA_SCRIPT = 6025,
    ID_CHECK_XML = 6026,
    ID_MESSAGES = 6029,
    // The ski-school work: the command, the courses tool bar's refresh, new
    // race and transfer, date and scenario controls.
    ID_SKI_SCHOOL = 6030,
    ID_COURSES_REFRESH = 6031,
    ID_COURSES_NEW_RACE = 6032,
    ID_COURSES_TRANSFER = 6033,
    ID_COURSES_DATE = 6034,
    ID_COURSES_SCENARIO = 6035,
    ID_REMOTE_SUPPORT_1 = 6037,
    ID_REMOTE_SUPPORT_2 = 6038,
    ID_MAKER_SITE = 6066,
    ID_FEDERATION_SITE = 6069,
    ID_EXIT = 5006,
    ID_HELP = 5009,
    ID_ABOUT = 5014,
    ID_HELP_COMMANDS = 5018,
    // Not a command: where the banner stands in the tool bar.
    ID_BANNER = -100,
    ID_SEPARATOR = -2
};
} // namespace myMainCommand

struct myMenuEntry
{
    int id = myMainCommand::ID_SEPARATOR;
    wxString label;
    wxString help; // the tooltip of a tool
    wxString icon;
    bool dropDown = false; // a tool with a drop-down arrow
};

struct myMenuTable
{
    wxString title;
    std::vector<myMenuEntry> entries;
};

struct myMainSites
{
    wxString maker, downloads, wiki, wikiName, federation, remoteSupport;
    // From "main/sites" of the application's settings.
    static myMainSites Read();
};

namespace myMainMenu
{
// "&Configuration", "&Téléchargement", "&Outils", "&Affichage", "&Sortie"
// and "&?", in order.
std::vector<myMenuTable> MenuBar(const wxString& appName, const myMainSites& sites);
// The tools in order; the banner is the entry ID_BANNER.
std::vector<myMenuEntry> ToolBar(const myMainSites& sites);
// The downloads pop-up of tool ID_DOWNLOADS.
std::vector<myMenuEntry> Downloads();
} // namespace myMainMenu
