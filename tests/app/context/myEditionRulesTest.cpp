// The report panel's rules: the actions of a leaf, the documents an "open "
// action may open (and how), the menu files of the pages, and the medal
// counts of the ski-school statistics.
#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <unistd.h>

#include "myEditionRules.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "testTempFolder.h"

using namespace myEditionRules;

// The text must match a known action exactly, except for "open ", which is a prefix followed by a
// document name.
TEST(MyEditionRulesTest, ActionsOfALeaf)
{
    const std::pair<const char*, Action> cases[] = {
        {"", Action::Report},           {"open doc.pdf", Action::Open},
        {"penalite", Action::Penalite}, {"saut_equipe", Action::SautEquipe},
        {"stat_qrx", Action::StatQRX},  {"chrono_seq", Action::ChronoSeq},
    };
    for (const auto& [text, action] : cases)
        EXPECT_EQ(ParseAction(text), action) << text;
    // Case counts; anything unknown is the default report, with an assertion.
    for (const char* text : {"Penalite", "open", "lua", "xyz"})
    {
        // A fresh counter for each text, so that an assertion missing for one cannot be hidden by
        // two for another.
        AssertCounter asserts;
        EXPECT_EQ(ParseAction(text), Action::Report) << text;
        EXPECT_EQ(asserts.Count(), 1) << text;
    }
}

// The prefix includes its space: "openx.pdf" has none and names no document. Spaces around the
// name are trimmed, and "open " alone gives an empty name.
TEST(MyEditionRulesTest, OpenTakesTheWholeNameAfterOpen)
{
    const std::pair<const char*, const char*> cases[] = {
        {"open doc.pdf", "doc.pdf"},
        {"open  doc.pdf  ", "doc.pdf"},
        {"open ./doc.pdf", "./doc.pdf"},
        {"open x", "x"},
        {"open ", ""},
        {"openx.pdf", ""},
    };
    for (const auto& [action, name] : cases)
        EXPECT_EQ(OpenActionName(action), name) << action;
}

// A document is allowed when its path stays inside the data folder and its extension is an
// accepted one, in either case. It need not exist: "rapport.HTML" is never written here and still
// passes.
TEST(MyEditionRulesTest, DocumentsOnlyUnderTheDataFolder)
{
    TempFolder folder;
    TempFolder outside;
    DataFolder data(folder.path);
    folder.Write("doc.pdf", "%PDF");
    wxMkdir(folder.File("sub"));
    folder.Write("sub/liste.csv", "a");
    outside.Write("secret.pdf", "%PDF");
    // The link lies in the data folder but leads out of it, so the name alone looks acceptable;
    // the target has to be resolved to refuse it.
    ASSERT_EQ(::symlink(outside.Native("secret.pdf").c_str(), folder.Native("lien.pdf").c_str()), 0);

    const std::pair<const char*, bool> cases[] = {
        {"doc.pdf", true},          {"./doc.pdf", true},
        {"sub/liste.csv", true},    {"rapport.HTML", true},
        {"../doc.pdf", false},      {"sub/../../x.pdf", false},
        {"/etc/passwd.txt", false}, {"doc.sh", false},
        {"programme", false},       {"", false},
        {"lien.pdf", false},        {"C:\\doc.pdf", false},
    };
    for (const auto& [name, allowed] : cases)
    {
        wxString path;
        EXPECT_EQ(ResolveDocument(name, path), allowed) << name;
        // A refusal must leave the path empty, so a caller cannot open a half-built one.
        EXPECT_EQ(path.empty(), !allowed) << name;
    }

    // "open doc.pdf" opens doc.pdf of the data folder with xdg-open, as one
    // argument; a refused name starts nothing.
    RecordingLauncher launcher;
    EXPECT_TRUE(OpenDocument("open doc.pdf"));
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0].front(), "xdg-open");
    // The temporary folder may itself be reached through a link, so the real path is compared.
    EXPECT_EQ(launcher.launched[0].back(), advTools::GetRealPath(folder.File("doc.pdf")));
    EXPECT_FALSE(OpenDocument("open ../../etc/passwd.txt"));
    EXPECT_EQ(launcher.launched.size(), 1u);
}

// The supplement's name is made by putting ".suppl" before the extension. Personal menus must
// begin with the page's own name plus ".perso" and end in ".xml"; they are returned without their
// folder.
TEST(MyEditionRulesTest, MenuFilesOfThePages)
{
    EXPECT_EQ(SupplementFile("./edition/editionALP.xml"), "./edition/editionALP.suppl.xml");
    TempFolder folder;
    for (const char* name : {"editionALP.xml", "editionALP.perso.xml", "editionALP.perso2.xml", "editionALP.persoX.txt",
                             "editionNOR.perso.xml", ".editionALP.perso3.xml"})
        folder.Write(name, "<edition/>");
    // A folder named like a menu is no menu.
    wxMkdir(folder.File("editionALP.perso9.xml"));
    EXPECT_EQ(PersonalFiles(folder.File("editionALP.xml")),
              (std::vector<wxString>{"editionALP.perso.xml", "editionALP.perso2.xml"}));
}

TEST(MyEditionRulesTest, MedalCounts)
{
    // The accepted times lie above 90000 and end in 1. Of the refused ones, 89991 ends in 1 but is
    // too low, and 90002 is high enough but ends in 2.
    for (int time : {90001, 90011, 100001})
        EXPECT_TRUE(CountsLevelMedal(time)) << time;
    for (int time : {90000, 90002, 0, -1, 89991})
        EXPECT_FALSE(CountsLevelMedal(time)) << time;
    std::vector<wxString> labels;
    for (int i = 1; i <= 12; ++i)
        labels.push_back(wxString::Format("M%d", i));
    // Columns are counted from 1 and 0 means none. Only ten exist: "M11" is the eleventh label and
    // gets 0 although it is in the list.
    EXPECT_EQ(MedalColumn("M1", labels), 1);
    EXPECT_EQ(MedalColumn("M10", labels), 10);
    EXPECT_EQ(MedalColumn("M11", labels), 0);
    EXPECT_EQ(MedalColumn("", labels), 0);
    EXPECT_EQ(MedalColumn("Or", labels), 0);
}

// One race answers the run question and "nb_manche" alike: the filtered
// one, else the first (not the last row loaded).
TEST(MyEditionRulesTest, RunCountOfOneRace)
{
    sqlTable races;
    races.AddColumnLong("Code_epreuve");
    races.AddColumnLong("Nombre_de_manche");
    // With no race to ask, whether the table is empty or null, the answer is one run.
    EXPECT_EQ(RunCount(&races, -1), 1);
    EXPECT_EQ(RunCount(nullptr, -1), 1);
    for (const auto& [code, runs] : {std::pair<int, int>{1, 2}, {2, 3}, {3, 1}})
    {
        const int row = races.AddRow();
        races.SetCellIntByName("Code_epreuve", row, code);
        races.SetCellIntByName("Nombre_de_manche", row, runs);
    }
    // The first race has 2 runs and the last has 1, so taking the last row loaded would show here.
    EXPECT_EQ(RunCount(&races, -1), 2);
    EXPECT_EQ(RunCount(&races, 2), 3);
    EXPECT_EQ(RunCount(&races, 3), 1);
    // An unknown race code falls back to the first race.
    EXPECT_EQ(RunCount(&races, 9), 2);
    // Column 1 of row 0 is the first race's number of runs; a null one counts as a single run.
    races.SetCellNull(1, 0);
    EXPECT_EQ(RunCount(&races, -1), 1);
}
