// The main window's command tables: every command reachable, every picture
// shipped, the labels that carry the application's name and the settings'
// addresses, and no product name of an outside program.
#include <set>

#include <wx/filefn.h>

#include "myBaseTestSupport.h"
#include "myMainMenu.h"
#include "testSupport.h"

namespace
{
using namespace myMainCommand;

TEST(MainMenuTables, EveryCommandHasItsEntryAndItsPicture)
{
    myMainSites sites;
    sites.downloads = "https://example.org/telechargements";
    sites.maker = "https://example.org";
    std::set<int> ids;
    std::vector<myMenuEntry> all;
    const std::vector<myMenuTable> bar = myMainMenu::MenuBar("Tornbek", sites);
    std::vector<wxString> titles;
    for (const myMenuTable& menu : bar)
    {
        titles.push_back(menu.title);
        all.insert(all.end(), menu.entries.begin(), menu.entries.end());
    }
    EXPECT_EQ(titles, (std::vector<wxString>{"&Configuration", wxString::FromUTF8("&Téléchargement"), "&Outils",
                                             "&Affichage", "&Sortie", "&?"}));
    for (const auto& list : {myMainMenu::ToolBar(sites), myMainMenu::Downloads()})
        all.insert(all.end(), list.begin(), list.end());
    for (const myMenuEntry& entry : all)
    {
        if (entry.id == ID_SEPARATOR || entry.id == ID_BANNER)
            continue;
        ids.insert(entry.id);
        EXPECT_TRUE(wxFileExists(Resources() + "/res/" + entry.icon)) << entry.icon;
        for (const char* product : {"TeamViewer", "ShowMyPC", "Showmypc", "teamviewer", "showmypc", "Notepad"})
        {
            EXPECT_FALSE(entry.label.Contains(product)) << entry.label;
            EXPECT_FALSE(entry.help.Contains(product)) << entry.help;
            EXPECT_FALSE(entry.icon.Contains(product)) << entry.icon;
        }
    }
    for (int id : {6000, 6007, 6008, 6009, 6010, 6011, 6012, 6013, 6014, 6015, 6016, 6017, 6018, 6019, 6020, 6021,
                   6022, 6023, 6024, 6025, 6026, 6029, 6037, 6038, 6066, 6069, 5006, 5014, 5009, 5018})
        EXPECT_EQ(ids.count(id), 1u) << id;
    // Labels with the application's name, the accelerator, the address.
    const std::vector<myMenuEntry>& configuration = bar[0].entries;
    EXPECT_EQ(configuration[5].label, "Edition Tornbek.xml");
    EXPECT_EQ(configuration[6].label, "Rechargement Tornbek.xml");
    EXPECT_EQ(bar[4].entries[0].label, wxString::FromUTF8("Sortie de l'Application ...\tAlt-X"));
    EXPECT_EQ(bar[5].entries[2].label,
              wxString::FromUTF8("La page des téléchargements (https://example.org/telechargements)"));
    // Only the downloads tool has an arrow; the banner stands before the
    // two site tools.
    const std::vector<myMenuEntry> tools = myMainMenu::ToolBar(sites);
    for (const myMenuEntry& tool : tools)
        EXPECT_EQ(tool.dropDown, tool.id == ID_DOWNLOADS) << tool.id;
    ASSERT_EQ(tools.size(), 13u);
    EXPECT_EQ(tools[10].id, ID_BANNER);
    EXPECT_EQ(tools[11].help, wxString::FromUTF8("https://example.org\nAccès au site d'Korvel ..."));
}
} // namespace
