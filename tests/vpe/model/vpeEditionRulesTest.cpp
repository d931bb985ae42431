// The edition panel's rules without a window: contexts, the launch record and
// what refuses it, the floating pane's place.
#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeEditionRules.h"

// Calls the rule functions directly on literal inputs and compares the answers. Contexts and
// launch records run through tables of cases, and the menu entry is parsed from an XML string.
// Only the launch check needs a data folder on disk, with an edition directory in it.
TEST(VpeEditionRules, ContextPieces)
{
    struct Case
    {
        const char* list;
        const char* context;
        bool shown;
    };
    // An empty list accepts an empty context as well as a named one. Otherwise one comma-separated
    // piece, blanks around it dropped, has to begin the context: ALP accepts ALPIN but not X_ALP.
    // Case counts, and a non-empty list refuses an empty context.
    const Case cases[] = {
        {"", "", true},
        {"", "ANY", true},
        {"XX , ALP", "ALP", true},
        {"XX , ALP", "ALPIN", true},
        {"XX , ALP", "XX", true},
        {"XX , ALP", "X_ALP", false},
        {"XX , ALP", "", false},
        {"ALP", "alp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vpeEditionRules::ContextAccepts(c.list, c.context), c.shown) << c.list << " / " << c.context;
}

TEST(VpeEditionRules, RecordKeysAndOverrides)
{
    advXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(
        "<edition><menu><menu title=\"Classement\" id=\"clt\" report_attr=\"name\"/></menu></edition>"));
    const wxXmlNode* entry = document.FindNode("edition/menu/menu");
    ASSERT_NE(entry, nullptr);
    const vpeEditionRules::Record record = vpeEditionRules::LaunchRecord("./edition/menu.xml", entry);
    // The entry has no report_name, so the record holds edition/report for it; report_attr comes
    // from the entry's own attribute.
    const vpeEditionRules::Record expected = {{"xml", "./edition/menu.xml"},
                                              {"report_name", "edition/report"},
                                              {"report_attr", "name"},
                                              {"title", "Classement"},
                                              {"id", "clt"}};
    EXPECT_EQ(record, expected);
    EXPECT_EQ(vpeEditionRules::Value(record, "id"), "clt");
    EXPECT_EQ(vpeEditionRules::Value(record, "missing"), "");
}

TEST(VpeEditionRules, RefusedRecords)
{
    TempFolder folder;
    DataFolder data(folder.path);
    // Only the directory is made. The accepted cases name files that are not there, so the check
    // judges the path, not the file's presence.
    ASSERT_TRUE(wxMkdir(folder.path + "/edition"));
    struct Case
    {
        const char* xml;
        const char* name;
        const char* attr;
        bool accepted;
    };
    const Case cases[] = {
        {"./edition/menu.xml", "edition/report", "id", true},
        {"edition/sub/menu.xml", "edition/report", "name", true},
        {"../evil.xml", "edition/report", "id", false},
        {"./edition/../../evil.xml", "edition/report", "id", false},
        {"/etc/passwd", "edition/report", "id", false},
        {"./other/menu.xml", "edition/report", "id", false},
        {"", "edition/report", "id", false},
        {"./edition/menu.xml", "edition/report[1]", "id", false},
        {"./edition/menu.xml", "edition//report", "id", false},
        {"./edition/menu.xml", "", "id", false},
        {"./edition/menu.xml", "edition/report/", "id", false},
        {"./edition/menu.xml", "edition/report", "id or 1", false},
        {"./edition/menu.xml", "edition/report", "", false},
        {"./edition/menu.xml", "edition/report", "@id", false},
    };
    for (const Case& c : cases)
    {
        const vpeEditionRules::Record record = {{"xml", c.xml}, {"report_name", c.name}, {"report_attr", c.attr}};
        // CheckLaunch answers with a text that is empty when the record is accepted.
        EXPECT_EQ(vpeEditionRules::CheckLaunch(record).empty(), c.accepted) << c.xml << " " << c.name << " " << c.attr;
    }
}

TEST(VpeEditionRules, FloatingPaneCentred)
{
    // Width is 800 and height nine tenths of the window's, rounded down: 1024 gives 921, and the
    // top is (1024 - 921) / 2 = 51.
    EXPECT_EQ(vpeEditionRules::FloatingPaneRect(wxSize(1920, 1080)), wxRect(560, 54, 800, 972));
    EXPECT_EQ(vpeEditionRules::FloatingPaneRect(wxSize(1280, 1024)), wxRect(240, 51, 800, 921));
}
