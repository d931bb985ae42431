// A report printed for real: the 2,000-row start list laid out by the report
// compiler on the page engine, written as PDF through cairo, and read back
// with poppler's tools (page count, texts of the first, a middle and the
// last page).
#include <gtest/gtest.h>

#include <wx/xml/xml.h>

#include "advTemplateConsole.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTemplate.h"
#include "reportEditorStandIn.h"
#include "reportStartList.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeEditorEngine.h"

namespace
{
// Single quotes make the shell pass the path as one word, spaces included.
std::string Quote(const wxString& path)
{
    return "'" + path.utf8_string() + "'";
}

// Pages count from 1. The same number goes to -f and -l, so one page alone is converted, and the
// lone "-" sends its text to standard output instead of a file.
std::string PageText(const wxString& pdf, int page)
{
    return RunCommand("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                      Quote(pdf) + " - 2>/dev/null");
}
} // namespace

TEST(AdvTemplateReportPdfTest, StartListPrintedAndReadBack)
{
    // The opener registered before is kept, to be put back once the report is done.
    const luaLibraries::Opener previous = luaLibraries::Set(luaLibrary::Template, &luaTemplate::Open);
    luaDataLibraries::Install();
    advTemplateConsole::InitTables();
    reportEditor::Scope editorLibrary;
    TempFolder folder;
    const wxString pdf = folder.File("vpePDF.pdf");
    int pages = 0;
    {
        // Declared before the engine, so destroyed after it: the report's Lua state is given this
        // table's address, not a table of its own.
        sqlTable table;
        reportStartList::Fill(table, 2000, 100);
        vpeEditorEngine engine;
        auto* tpl = new advTemplateConsole(&engine);
        engine.SetTemplateConsole(tpl);
        engine.RemoveAllPages();
        advXmlDocument document;
        ASSERT_TRUE(document.LoadFromString(wxString::FromUTF8(reportStartList::kHead) +
                                            wxString::FromUTF8(reportStartList::kTemplate)));
        tpl->GetLuaConsole(true)->SetGlobalSqlTable("body", &table);
        ASSERT_TRUE(tpl->NodeReport(document.FindNode("edition/report"), "start"));
        pages = engine.GetPageCount();
        // More than 20 pages also makes page 2, read further down, a true middle page.
        ASSERT_GT(pages, 20);
        ASSERT_TRUE(engine.ExportPdf(pdf));
    }
    luaLibraries::Set(luaLibrary::Template, previous);

    const std::string info = RunCommand("pdfinfo " + Quote(pdf) + " 2>/dev/null");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoi then passes over the padding and stops at the
    // line's end, so "Pages:   47" gives 47.
    EXPECT_EQ(std::stoi(info.substr(at + 6)), pages) << info;

    const std::string first = PageText(pdf, 1);
    for (const char* text : {"Course de test", "Liste de départ", "Catégorie C00", "Dossard", "NOM0001 Prénom"})
        EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
    // The total comes from the count taken after the whole layout, so page 1 must show a number
    // that was known only at the end.
    EXPECT_NE(first.find("Page 1 / " + std::to_string(pages)), std::string::npos) << first;
    EXPECT_EQ(first.find("@99@"), std::string::npos);

    // The race name and the column titles come back on page 2, the list's title does not.
    const std::string middle = PageText(pdf, 2);
    EXPECT_NE(middle.find("Course de test"), std::string::npos);
    EXPECT_EQ(middle.find("Liste de départ"), std::string::npos);
    EXPECT_NE(middle.find("Dossard"), std::string::npos);

    const std::string last = PageText(pdf, pages);
    // Row 2000 is the last one filled in, so finding it here shows that the rows reach the end of
    // the list.
    EXPECT_NE(last.find("NOM2000 Prénom"), std::string::npos) << last;
    EXPECT_NE(last.find("Page " + std::to_string(pages) + " / " + std::to_string(pages)), std::string::npos);
}
