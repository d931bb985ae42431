// Reports run on the page engine: a 2,000-row start list with a group break,
// header, first header, footer, automatic labels and layers, checked object
// by object on every page; the band that exactly fits; the second page's
// margins; a Lua array body; the acting keys; a failing band. The bands use
// fixed track sizes, so positions do not depend on any font.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filefn.h>
#include <wx/xml/xml.h>

#include <map>

#include "advTemplateConsole.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaRowCondition.h"
#include "luaTemplate.h"
#include "reportEditorStandIn.h"
#include "reportStartList.h"
#include "sqlRowCondition.h"
#include "sqlTable.h"
#include "templateTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

namespace
{
using reportStartList::kHead;
using reportStartList::kTemplate;

class LuaTemplateReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = luaLibraries::Set(luaLibrary::Template, &luaTemplate::Open);
        luaDataLibraries::Install();
        luaRowCondition::Install();
        advTemplateConsole::InitTables();
        tpl = new advTemplateConsole(&engine);
        engine.SetTemplateConsole(tpl);
        engine.RemoveAllPages();
    }
    void TearDown() override
    {
        engine.DeleteTemplateConsole();
        luaLibraries::Set(luaLibrary::Template, m_previous);
    }

    luaAppConsole* Console() { return tpl->GetLuaConsole(true); }

    // The start list's data: `rows` competitors, Categ changing every
    // `perCategory` rows.
    void FillStartList(int rows, int perCategory) { reportStartList::Fill(table, rows, perCategory); }

    // Loads the template text and runs the report at the path.
    bool Run(const char* text, const wxString& path = "edition/report")
    {
        EXPECT_TRUE(document.LoadFromString(wxString::FromUTF8(kHead) + wxString::FromUTF8(text)));
        if (table.GetNbColumns() > 0)
            Console()->SetGlobalSqlTable("body", &table);
        wxXmlNode* node = document.FindNode(path);
        EXPECT_NE(node, nullptr) << path;
        return tpl->NodeReport(node, "test");
    }

    struct Placed
    {
        wxString text;
        wxRect rect;
        int group;
    };
    // The page's texts in id order.
    std::vector<Placed> Page(int n)
    {
        std::vector<Placed> placed;
        const vpePage* page = engine.GetContainer()->FindPage(n);
        for (int id : page ? page->GetIds() : std::vector<int>())
            if (const vpeObject* object = engine.GetObject(id); object && object->GetType() == vpeOBJECT_TEXT)
                placed.push_back(
                    {static_cast<const vpeObjectText*>(object)->GetText(), object->GetRect(), object->GetGroupId()});
        return placed;
    }
    std::vector<Placed> OfGroup(int page, const wxString& group)
    {
        std::vector<Placed> out;
        for (const Placed& p : Page(page))
            if (p.group == tpl->GetGroupId(group))
                out.push_back(p);
        return out;
    }

    MainSinkLines sink;
    // The row condition factory found comes back after the test.
    sqlRowCondition::FactoryHook::Scope m_factory{sqlRowCondition::GetFactory()};
    reportEditor::Scope editorLibrary;
    vpeEditorEngine engine;
    advTemplateConsole* tpl = nullptr;
    advXmlDocument document;
    sqlTable table;
    luaLibraries::Opener m_previous = nullptr;
};
} // namespace

TEST_F(LuaTemplateReportTest, StartListOf2000RowsPagesItsBands)
{
    FillStartList(2000, 100);
    ASSERT_TRUE(Run(kTemplate, "edition/report"));
    EXPECT_TRUE(Console()->GetGlobalBool("label_auto", false));
    const int pages = engine.GetPageCount();
    ASSERT_GT(pages, 20);
    EXPECT_TRUE(tpl->GetMatrixArray().empty());

    int expectedBib = 1;
    wxString lastCategory;
    for (int p = 1; p <= pages; ++p)
    {
        SCOPED_TRACE(p);
        // The header at the top margin of every page, the first header
        // under it on the first page only.
        const auto header = OfGroup(p, "header");
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0].text, "Course de test");
        EXPECT_EQ(header[0].rect.y, 100);
        const auto first = OfGroup(p, "first_header");
        ASSERT_EQ(first.size(), p == 1 ? 1u : 0u);
        const int headerHeight = Console()->GetGlobalInt("heightHeader", -1);
        const int bandTop = 100 + headerHeight + (p == 1 ? Console()->GetGlobalInt("heightFirstHeader", -1) : 0);
        if (p == 1)
        {
            EXPECT_EQ(first[0].rect.y, 100 + headerHeight);
        }

        // The footer sits on the bottom margin and counts the pages.
        const auto footer = OfGroup(p, "footer");
        ASSERT_EQ(footer.size(), 1u);
        const int footerHeight = Console()->GetGlobalInt("heightFooter", -1);
        EXPECT_EQ(footer[0].rect.y, 2970 - 100 - footerHeight);
        EXPECT_EQ(footer[0].text, wxString::Format("Page %d / %d", p, pages));

        // Below the header: the column labels first (a category title may
        // come before them), then rows in order, none past the footer.
        const auto labels = OfGroup(p, "label");
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[0].text, "Dossard");
        EXPECT_EQ(labels[1].text, "Nom");
        const auto titles = OfGroup(p, "rupture_before_0");
        const int firstBandY = std::min(labels[0].rect.y, titles.empty() ? labels[0].rect.y : titles[0].rect.y);
        EXPECT_EQ(firstBandY, bandTop);
        // Every category title is followed at once by the labels.
        for (const Placed& title : titles)
        {
            bool followed = false;
            for (const Placed& label : labels)
                followed = followed || (label.text == "Dossard" && label.rect.y > title.rect.y &&
                                        label.rect.y <= title.rect.y + 60);
            EXPECT_TRUE(followed) << title.text;
        }
        EXPECT_EQ(labels.size() % 2, 0u);
        int lastBottom = 0;
        for (const Placed& placed : OfGroup(p, "body"))
        {
            EXPECT_LE(placed.rect.y + placed.rect.height, footer[0].rect.y);
            EXPECT_GE(placed.rect.y, lastBottom - 40);
            lastBottom = placed.rect.y + placed.rect.height;
            if (placed.rect.x == 100)
            {
                EXPECT_EQ(placed.text, wxString::Format("%d", expectedBib));
                ++expectedBib;
            }
        }
        for (const Placed& title : titles)
        {
            EXPECT_NE(title.text, lastCategory);
            lastCategory = title.text;
        }
    }
    EXPECT_EQ(expectedBib, 2001);
    EXPECT_EQ(lastCategory, wxString::FromUTF8("Catégorie C19"));
}

// A body band exactly as high as the room left stays; one unit less room
// moves it to a new page.
TEST_F(LuaTemplateReportTest, BandThatExactlyFitsStays)
{
    FillStartList(10, 100);
    const char report[] =
        R"X(<r><report header="0" footer="0" label="0"><body><row h="50c"/><col p="1"/><text cell="a1">$(Nom)</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    const int height = Console()->GetGlobalInt("heightBody", -1);
    ASSERT_GT(height, 0);
    for (int shift : {0, 1})
    {
        SCOPED_TRACE(shift);
        tpl->Reset();
        engine.SetMarginTop(100, -1);
        // The band area ends exactly under the tenth row (one unit higher
        // with the shift).
        engine.SetMarginBottom(2970 - 100 - 10 * height + shift, -1);
        Console()->SetGlobalNil("marginFooter");
        Console()->SetGlobalNil("marginHeader");
        ASSERT_TRUE(Run(report, "r/report"));
        EXPECT_EQ(engine.GetPageCount(), 1 + shift);
    }
}

// The first page has a left margin of 200, the others 100: the band moved
// to page 2 is laid out again with its margin, those after stay where laid.
TEST_F(LuaTemplateReportTest, SecondPageMarginsLayTheMovedBandOutAgain)
{
    FillStartList(200, 1000);
    engine.GetBaseContext().SetMarginLeft(200, 1).SetMarginLeft(100, 2);
    engine.RemoveAllPages();
    const char report[] =
        R"X(<r><report header="0" footer="0" label="0"><body><row h="300c"/><col w="3cm"/><text cell="a1">$(Dossard)</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    ASSERT_GE(engine.GetPageCount(), 3);
    for (int p = 1; p <= 3; ++p)
    {
        const auto rows = OfGroup(p, "body");
        ASSERT_FALSE(rows.empty());
        for (const Placed& placed : rows)
            EXPECT_EQ(placed.rect.x, p == 1 ? 200 : 100) << p << " " << placed.text;
    }
}

TEST_F(LuaTemplateReportTest, LuaArrayBodyHasNoLabelBand)
{
    ASSERT_TRUE(Console()->DoString("body = { {Nom = 'A', G = 1}, {Nom = 'B', G = 1}, {Nom = 'C', G = 2} }"));
    const char report[] = R"X(<r><report header="0" footer="0">
      <rupture name="g" key="G"><before><row h="40c"/><col p="1"/><text cell="a1">('G' .. body[row].G)</text></before>
        <after><row h="40c"/><col p="1"/><text cell="a1">('fin' .. row)</text></after></rupture>
      <body><row h="40c"/><col p="1"/><text cell="a1" label="Nom">(row .. body[row].Nom)</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    std::vector<wxString> texts;
    for (const Placed& placed : Page(1))
        texts.push_back(placed.text);
    EXPECT_EQ(texts, (std::vector<wxString>{"G1", "1A", "2B", "fin2", "G2", "3C", "fin3"}));
    EXPECT_TRUE(OfGroup(1, "label").empty());
}

// Skipped bands take no room; a label="0" report has no label band; the
// acting keys prepare the table in document order.
TEST_F(LuaTemplateReportTest, ActingKeysAndConditions)
{
    FillStartList(6, 3);
    const char report[] = R"X(<r><report header="0" footer="0" label="0" body="x" title="(1+1)">
      <column name="Double" type="int">$(Dossard) * 2</column>
      <filter remove="1">$(Dossard) ~= '4'</filter>
      <order key="Double DESC"/>
      <Column name="x"/>
      <body cond="$(Dossard) ~= '5'"><row h="40c"/><col p="1"/><text cell="a1">($(Double) .. '')</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    std::vector<wxString> texts;
    std::vector<int> tops;
    for (const Placed& placed : Page(1))
    {
        texts.push_back(placed.text);
        tops.push_back(placed.rect.y);
    }
    EXPECT_EQ(texts, (std::vector<wxString>{"12", "6", "4", "2"}));
    // The skipped row left no gap.
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], tops[1] - tops[0]);
    EXPECT_EQ(Console()->GetGlobalString("title", ""), "2");
    EXPECT_TRUE(sink.Has("advTemplateConsole::NodeReport() : reserved attribute body"));
    EXPECT_TRUE(sink.Has("advTemplateConsole::NodeReport() : unknown key Column"));
    EXPECT_FALSE(Console()->GetGlobalBool("label_auto", true));
}

// Layers of pages "*", "1" and "2" from the edition folder's layer file; a
// missing id and a file outside the folder are skipped with a line.
TEST_F(LuaTemplateReportTest, LayersByPage)
{
    TempFolder folder;
    wxMkdir(folder.File("edition"));
    folder.Write("edition/layer.xml",
                 std::string(kHead) +
                     "<layers>"
                     "<layer id=\"all\"><row h=\"10c\"/><col p=\"1\"/><text cell=\"a1\">tous</text></layer>"
                     "<layer id=\"one\"><row h=\"10c\"/><col p=\"1\"/><text cell=\"a1\">un</text></layer>"
                     "<layer id=\"two-b\"><row h=\"10c\"/><col p=\"1\"/><text cell=\"a1\">deux</text></layer>"
                     "</layers>");
    DataFolder data(folder.path);
    FillStartList(150, 1000);
    const char report[] = R"X(<r><report header="0" footer="0" label="0"><layers>
        <layer id="all" page="*"/><layer id="one" page="1"/><layer id="two-b" page="2"/>
        <layer id="none"/><layer id="all" file="../layer.xml"/></layers>
      <body><row h="300c"/><col p="1"/><text cell="a1">$(Dossard)</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    ASSERT_GE(engine.GetPageCount(), 3);
    for (int p = 1; p <= engine.GetPageCount(); ++p)
    {
        ASSERT_EQ(OfGroup(p, "layer_all").size(), 1u) << p;
        EXPECT_EQ(OfGroup(p, "layer_one").size(), p == 1 ? 1u : 0u) << p;
        EXPECT_EQ(OfGroup(p, "layer_two_b").size(), p == 1 ? 0u : 1u) << p;
    }
    EXPECT_TRUE(sink.Has("no layer none"));
    EXPECT_TRUE(sink.Has("file outside ./edition/ ../layer.xml"));
}

// A saved layer comes back where it was saved: its picture's name is a Lua
// literal that is parsed, never run (a text that is no literal is taken as
// it stands), its reference is matched in its normal form, a bad reference
// is refused with a line, and the scopes "*", "1", "2" and "3" lay it over
// pages 1-3, 1, 2-3 and none.
TEST_F(LuaTemplateReportTest, LayerPicturesAreLiteralsAndScopesHold)
{
    TempFolder folder;
    wxMkdir(folder.File("edition"));
    const auto layer = [](const char* id, const char* content) {
        return "<layer id=\"" + std::string(id) +
               "\"><matrix><row value=\"12.00cm, 1.50cm\"/><col value=\"2.50cm, 4.00cm\"/><image adjust=\"best\">" +
               content + "<background mode=\"transparent\"/></image></matrix></layer>";
    };
    folder.Write("edition/layer.xml", std::string(kHead) + "<layers>" + layer("Mon_logo", "'C:/img/a\\'b.png'") +
                                          layer("evil", "x'); os.exit(); --") + layer("one", "'1.png'") +
                                          layer("two", "'2.png'") + layer("three", "'3.png'") + "</layers>");
    DataFolder data(folder.path);
    FillStartList(150, 1000);
    const char report[] = R"X(<r><report header="0" footer="0" label="0"><layers>
        <layer id="Mon logo"/><layer id="evil" page="*"/><layer id="one" page="1"/><layer id="two" page="2"/>
        <layer id="three" page="3"/><layer id="a'b"/></layers>
      <body><row h="300c"/><col p="1"/><text cell="a1">$(Dossard)</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    ASSERT_GE(engine.GetPageCount(), 3);
    const auto images = [this](int page, const wxString& group) {
        std::vector<const vpeObjectImage*> found;
        const vpePage* shown = engine.GetContainer()->FindPage(page);
        for (int id : shown ? shown->GetIds() : std::vector<int>())
            if (const vpeObject* object = engine.GetObject(id);
                object && object->GetType() == vpeOBJECT_IMAGE && object->GetGroupId() == tpl->GetGroupId(group))
                found.push_back(static_cast<const vpeObjectImage*>(object));
        return found;
    };
    for (int p = 1; p <= engine.GetPageCount(); ++p)
    {
        const auto logo = images(p, "layer_Mon_logo");
        ASSERT_EQ(logo.size(), 1u) << p;
        EXPECT_EQ(logo[0]->GetImageName(), "C:/img/a'b.png");
        EXPECT_EQ(logo[0]->GetRect(), wxRect(250, 1200, 400, 150));
        EXPECT_EQ(logo[0]->GetImageAdjust(), 3);
        const auto evil = images(p, "layer_evil");
        ASSERT_EQ(evil.size(), 1u) << p;
        EXPECT_EQ(evil[0]->GetImageName(), "x'); os.exit(); --");
        EXPECT_EQ(images(p, "layer_one").size(), p == 1 ? 1u : 0u) << p;
        EXPECT_EQ(images(p, "layer_two").size(), p >= 2 ? 1u : 0u) << p;
        EXPECT_TRUE(images(p, "layer_three").empty()) << p;
    }
    EXPECT_TRUE(sink.Has("bad id a'b"));
}

// A band that fails at run time: the numbered trace, the run stops, no
// matrix is left behind.
TEST_F(LuaTemplateReportTest, FailingBandStopsTheRun)
{
    FillStartList(50, 1000);
    const char report[] = R"X(<r><report header="0" footer="0" label="0">
      <body><row h="40c"/><col p="1"/><text cell="a1">(row &lt; 5 and 'ok' or error('boom'))</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    EXPECT_TRUE(tpl->IsStopped());
    EXPECT_TRUE(sink.Has("Start : Stack Instruction"));
    EXPECT_TRUE(sink.Has("boom"));
    EXPECT_EQ(OfGroup(1, "body").size(), 5u);
    EXPECT_TRUE(tpl->GetMatrixArray().empty());
}

// With noPagebreak an overflowing band stays on the page and nothing is
// drawn a second time.
TEST_F(LuaTemplateReportTest, NoPagebreakDrawsNothingTwice)
{
    FillStartList(100, 1000);
    const char report[] =
        R"X(<r><report footer="0" label="0"><header><row h="50c"/><col p="1"/><text cell="a1">tete</text></header>
      <lua>noPagebreak = true</lua>
      <body><row h="40c"/><col p="1"/><text cell="a1">$(Dossard)</text></body></report></r>)X";
    ASSERT_TRUE(Run(report, "r/report"));
    EXPECT_EQ(engine.GetPageCount(), 1);
    EXPECT_EQ(OfGroup(1, "header").size(), 1u);
    EXPECT_EQ(OfGroup(1, "body").size(), 100u);
}

// A report loaded from its file by path and key, under the name that says so.
TEST_F(LuaTemplateReportTest, ReportLoadedFromItsFile)
{
    TempFolder folder;
    const wxString file =
        folder.Write("edition.xml", std::string(kHead) +
                                        "<edition><report id=\"a\" header=\"0\" footer=\"0\">"
                                        "<body><row h=\"40c\"/><col p=\"1\"/><text cell=\"a1\">A</text></body></report>"
                                        "<report id=\"b\" header=\"0\" footer=\"0\">"
                                        "<body><row h=\"40c\"/><col p=\"1\"/><text cell=\"a1\">B</text></body></report>"
                                        "</edition>");
    FillStartList(2, 10);
    Console()->SetGlobalSqlTable("body", &table);
    ASSERT_TRUE(tpl->LoadTemplateReportXML(file, "edition/report", "id", "b"));
    EXPECT_EQ(Console()->GetGlobalString("nameReport", ""), file + " [edition/report:id=b]");
    ASSERT_EQ(OfGroup(1, "body").size(), 2u);
    EXPECT_EQ(OfGroup(1, "body")[0].text, "B");

    AssertCounter asserts;
    EXPECT_FALSE(tpl->LoadTemplateReportXML(file, "edition/report", "id", "none"));
    EXPECT_FALSE(tpl->LoadTemplateReportXML(folder.File("missing.xml"), "edition/report"));
    EXPECT_EQ(asserts.Count(), 2);
}
