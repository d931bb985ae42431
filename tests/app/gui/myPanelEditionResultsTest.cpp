// The shipped results report of an alpine race ("resultats" of
// edition/editionALP.xml) printed by the report panel to PDF and read back
// with pdftotext: a giant slalom of two runs whose times come from start and
// finish times of day (one run across midnight), with a tie, a did-not-start,
// a did-not-finish and a disqualification. Ranks, totals and differences are
// computed here from the times of day, not by the ranking code.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filefn.h>

#include "advContext.h"
#include "advTreeCtrl.h"
#include "dialogTestSupport.h"
#include "luaTable.h"
#include "myBase.h"
#include "myLibraries.h"
#include "myPanelEdition.h"
#include "sqlSQLite.h"
#include "testGuiPump.h"
#include "testMessageLines.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "testTextLines.h"
#include "vpeFrame.h"

namespace
{
constexpr int32_t kDay = 86400000;
constexpr int32_t kDns = -3, kDnf = -2, kDsq = -4;

// One run of one competitor: start and finish times of day, or a status.
struct ResultsRun
{
    int32_t start = -1, finish = -1, status = 0;
    // The run time as the timing stores it: finish minus start across
    // midnight, cut to the hundredth; the status when there is one.
    int32_t Time() const
    {
        if (status != 0)
            return status;
        int32_t time = finish - start;
        if (time < 0)
            time += kDay;
        return time / 10 * 10;
    }
};

struct ResultsCompetitor
{
    const char* code;
    int bib;
    const char* name;
    const char* first;
    const char* club;
    const char* categ;
    ResultsRun runs[2];
};

// Times of day: 10:00:00.000 is 36000000.
const ResultsCompetitor kResultsField[] = {
    {"C1", 1, "ARNAUD", "Leo", "Club Alpha", "U16", {{36000000, 36071234}, {39600000, 39668005}}},
    {"C2", 2, "BERNARD", "Lou", "Club Beta", "U16", {{36060000, 36129999}, {39660000, 39729999}}},
    {"C3", 3, "CARON", "Mia", "Club Gamma", "U14", {{36120000, 36192340}, {39720000, 39786660}}},
    // Equal to C3 to the hundredth over both runs (the thousandths differ).
    {"C4", 4, "DUMAS", "Noe", "Club Alpha", "U14", {{36180000, 36252349}, {39780000, 39846669}}},
    // Run 2 across midnight: started 23:59:30.000, finished 00:00:38.120.
    {"C5", 5, "ETIENNE", "Ana", "Club Beta", "U18", {{36240000, 36310000}, {86370000, 38120}}},
    {"C6", 6, "FAURE", "Eli", "Club Gamma", "U18", {{0, 0, kDns}, {}}},
    {"C7", 7, "GIRARD", "Ivy", "Club Alpha", "U16", {{36360000, 36431000}, {0, 0, kDnf}}},
    {"C8", 8, "HENRY", "Tom", "Club Beta", "U14", {{0, 0, kDsq}, {}}},
};

// "1:11.23" for 71234 ms (the race's hundredths, cut).
std::string ResultsTime(int32_t ms)
{
    char text[32];
    const int cs = ms / 10;
    if (cs >= 6000)
        std::snprintf(text, sizeof text, "%d:%02d.%02d", cs / 6000, cs / 100 % 60, cs % 100);
    else
        std::snprintf(text, sizeof text, "%d.%02d", cs / 100, cs % 100);
    return text;
}

class myPanelEditionResultsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        myLibraries::Install({"vpe_wnd", "lua_page"});
        const char* source = std::getenv("RT_SOURCE_DIR");
        root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
        myBase::SetDataFolder(wxGetCwd());
        const wxString path = files.File("results.db");
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        engine = std::make_unique<sqlSQLite>("Base SQLite-" + path, false);
        ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
        ASSERT_TRUE(engine->Query("Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values "
                                  "(1, 'ALP', 'FFS', '2026', 'Coupe du Lac')"));
        ASSERT_TRUE(engine->Query("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                                  "Code_saison, Code_discipline, Sexe, Nombre_de_manche, Date_epreuve) Values "
                                  "(1, 1, 'ALP', 'FFS', '2026', 'GS', 'T', 2, '2026-02-01')"));
        for (const ResultsCompetitor& c : kResultsField)
        {
            ASSERT_TRUE(engine->Query(wxString::Format(
                "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An, "
                "Categ, Club) Values (1, '%s', 1, %d, '%s', '%s', 'F', 2010, '%s', '%s')",
                c.code, c.bib, c.name, c.first, c.categ, c.club)));
            for (int r = 0; r < 2; ++r)
            {
                if (c.runs[r].status == 0 && c.runs[r].finish < 0)
                    continue;
                ASSERT_TRUE(engine->Query(
                    wxString::Format("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, "
                                     "Tps_chrono, Tps) Values (1, %d, '%s', %d, %d)",
                                     r + 1, c.code, c.runs[r].Time(), c.runs[r].Time())));
            }
        }
        base = std::make_unique<myBase>(engine.get());
        data.emplace(files.path);
    }
    void TearDown() override
    {
        data.reset();
        base.reset();
        engine.reset();
        myBase::SetDataFolder(wxString());
        DialogTest::TearDown();
    }
    // The report printed through the panel's PDF variant; its text, laid out.
    std::string PrintResults(advMessage* sink = nullptr)
    {
        TestAppServices services(sink);
        services.trace = 1234;
        RecordingPrompt prompt;
        RecordingLauncher launcher;
        auto* panel = new myPanelEdition(advContext().SetParent(frame), root + "/resources/edition/editionALP.xml", 1,
                                         base.get());
        // The entry of the shipped menu, as the user picks it.
        vpePanelEditionPage* page = panel->GetCurrentPage();
        advTreeCtrl* tree = page ? page->GetFoldTree(0) : nullptr;
        if (!tree)
            return "no menu";
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        while (item.IsOk() && tree->GetItemText(item).Strip(wxString::both) != wxString::FromUTF8("Résultats"))
            item = tree->GetNextChild(tree->GetRootItem(), cookie);
        if (!item.IsOk())
            return "no entry";
        tree->SelectItem(item);
        if (!page->LaunchReport(page->GetSelectedEntry(0)))
            return "launch failed";
        const wxString pdf = files.File("vpePDF.pdf");
        if (!wxFileExists(pdf))
            return "no pdf";
        return RunCommand("pdftotext -layout '" + pdf.utf8_string() + "' - 2>/dev/null");
    }

    wxString root;
    TempFolder files;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
    std::optional<DataFolder> data;
};

} // namespace

TEST_F(myPanelEditionResultsTest, TheResultsListMatchesTheTimesOfDay)
{
    const std::string text = PrintResults();
    const std::vector<std::string> lines = SqueezedLines(text);

    // The independent ranking: totals of the two runs, equal totals share a
    // rank, differences to the best total.
    struct Ranked
    {
        const ResultsCompetitor* c;
        int32_t t1, t2, total;
    };
    std::vector<Ranked> ranked;
    for (const ResultsCompetitor& c : kResultsField)
        if (c.runs[0].Time() > 1 && c.runs[1].Time() > 1)
            ranked.push_back({&c, c.runs[0].Time(), c.runs[1].Time(), c.runs[0].Time() + c.runs[1].Time()});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.total != b.total ? a.total < b.total : a.c->bib < b.c->bib;
    });
    std::vector<std::string> expected;
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        size_t rank = i;
        while (rank > 0 && ranked[rank - 1].total == ranked[i].total)
            --rank;
        const Ranked& r = ranked[i];
        std::string line = std::to_string(rank + 1) + " " + std::to_string(r.c->bib) + " " + r.c->name + " " +
                           r.c->first + " " + r.c->club + " " + r.c->categ + " " + ResultsTime(r.t1) + " " +
                           ResultsTime(r.t2) + " " + ResultsTime(r.total);
        // The winners show no difference.
        if (const int32_t diff = r.total - ranked.front().total; diff > 0)
            line += " +" + ResultsTime(diff);
        expected.push_back(line);
    }
    // Every ranked line in order, each found as a whole line.
    size_t at = 0;
    for (const std::string& line : expected)
    {
        auto found = std::find(lines.begin() + static_cast<long>(at), lines.end(), line);
        ASSERT_NE(found, lines.end()) << line << "\n" << text;
        at = static_cast<size_t>(found - lines.begin()) + 1;
    }
    // Then the status sections in the order of the statuses: did not
    // finish, did not start, disqualified; each heading then its line.
    const std::vector<std::string> sections = {
        "Abandon",
        "7 GIRARD Ivy Club Alpha U16 1:11.00 ABD ABD",
        "Absent",
        "6 FAURE Eli Club Gamma U18 ABS ABS",
        wxString::FromUTF8("Disqualifié").utf8_string(),
        "8 HENRY Tom Club Beta U14 DSQ DSQ",
    };
    for (const std::string& line : sections)
    {
        auto found = std::find(lines.begin() + static_cast<long>(at), lines.end(), line);
        ASSERT_NE(found, lines.end()) << line << "\n" << text;
        at = static_cast<size_t>(found - lines.begin()) + 1;
    }
}

// A template naming a column the ranking lacks: the report still prints,
// the cell empty, and says so once.
TEST_F(myPanelEditionResultsTest, AColumnTheRankingLacksPrintsEmpty)
{
    wxString xml;
    {
        wxFFile in(root + "/resources/edition/editionALP.xml", "rb");
        ASSERT_TRUE(in.ReadAll(&xml, wxConvUTF8));
    }
    ASSERT_TRUE(
        xml.Replace("<text cell=\"i1\" label=\"Ecart\">$(Ecart)</text>",
                    "<text cell=\"i1\" label=\"Ecart\">($(Ecart) .. '|' .. $(Colonne_absente) .. '|')</text>") == 1);
    const wxString copy = files.File("editionALP.xml");
    {
        wxFFile out(copy, "wb");
        ASSERT_TRUE(out.Write(xml, wxConvUTF8));
    }
    root = files.path;
    ASSERT_TRUE(wxMkdir(files.File("resources")) && wxMkdir(files.File("resources/edition")));
    ASSERT_TRUE(wxRenameFile(copy, files.File("resources/edition/editionALP.xml")));
    MessageLines sink;
    const std::string text = PrintResults(&sink);
    const std::vector<std::string> lines = SqueezedLines(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 5 ETIENNE Ana Club Beta U18 1:10.00 1:08.12 2:18.12 ||"),
              lines.end())
        << text;
    int warned = 0;
    for (const auto& [line, type] : sink.lines)
        warned += line.Contains("unknown column Colonne_absente");
    EXPECT_EQ(warned, 1);
}

// The shipped list names no column the ranking of a race of one run lacks:
// it prints without a warning.
TEST_F(myPanelEditionResultsTest, AOneRunRacePrintsWithoutWarning)
{
    ASSERT_TRUE(engine->Query("Update Epreuve Set Nombre_de_manche = 1"));
    ASSERT_TRUE(engine->Query("Delete From Resultat_Manche Where Code_manche = 2"));
    MessageLines sink;
    const std::vector<std::string> lines = SqueezedLines(PrintResults(&sink));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 2 BERNARD Lou Club Beta U16 1:09.99 1:09.99"), lines.end());
    for (const auto& [line, type] : sink.lines)
        EXPECT_FALSE(line.Contains("unknown column")) << line;
}
