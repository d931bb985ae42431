// The engine's data outputs read back by real readers: the text table, the
// CSV bytes, and workbooks opened with openpyxl (python3-openpyxl).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <wx/image.h>

#include "advCellGrid.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"
#include "vpeXlsxWriter.h"

namespace
{
// Builds small reports in memory, exports them and compares what comes back. Report::Text places
// the texts, whose group id tells the label band from the body band, and the text table and table
// sheets are made from those. The CSV and the body workbook instead read an sqlTable that the test
// publishes as the Lua global "body". Tables and CSV bytes are compared directly, while workbooks
// go through ReadWorkbook, whose printed lines are searched with Has or find.
std::string U8(const wxString& text)
{
    return text.utf8_string();
}

// An engine with a template whose "label" and "body" bands number texts.
struct Report
{
    vpeEditorEngine engine{3, 1};
    advTemplateConsole* console = nullptr;
    int label = 0, body = 0;

    Report()
    {
        engine.RemoveAllPages();
        console = new advTemplateConsole(&engine);
        engine.SetTemplateConsole(console);
        label = console->GetGroupId("label");
        body = console->GetGroupId("body");
    }
    // The default size suits tests where only the position and group matter. The cast is unchecked
    // and relies on SetTextObject having asked for a text. The returned pointer lets a test format
    // the object after it is created.
    vpeObjectText* Text(const wxString& text, int x, int y, int group, int width = 200, int height = 50)
    {
        vpeContext context;
        context.SetTextObject(text).SetRect(x, y, width, height).SetGroupId(group);
        return static_cast<vpeObjectText*>(engine.CreateObject(context));
    }
};

std::vector<std::vector<wxString>> Rows(const sqlTable& table)
{
    std::vector<std::vector<wxString>> rows;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        rows.emplace_back();
        // GetCell takes the column first, then the row, the reverse of how the result is indexed.
        for (int c = 0; c < table.GetNbColumns(); ++c)
            rows.back().push_back(table.GetCell(c, r));
    }
    return rows;
}

std::vector<wxString> Columns(const sqlTable& table)
{
    std::vector<wxString> names;
    for (int c = 0; c < table.GetNbColumns(); ++c)
        names.push_back(table.GetColumnName(c));
    return names;
}

// What openpyxl reads of a workbook, one fact a line, for the cases to look
// for ("sheet", "cell", "merge", "width", "image" lines).
std::string ReadWorkbook(const wxString& file)
{
    // The PY delimiter is needed because the script's regular expressions contain a parenthesis
    // followed by a quote, which would end a plain raw string. Values are printed with repr, so a
    // number stored as text shows in quotes. Border sides come in the order l, r, t, b, but the
    // style after the colon is the top side's alone. Image lines give the zero-based column and
    // row, then the size in EMU. A stored width of 5.7109375 prints as 5.
    static const char* const script = R"PY(
import sys, zipfile, re, openpyxl
from openpyxl.utils import get_column_letter
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
for ws in wb.worksheets:
    print("sheet", ws.title)
    for letter, dim in sorted(ws.column_dimensions.items()):
        if dim.width:
            print("width", letter, "%g" % round(dim.width - 0.7109375, 2))  # the writer adds 5 px of padding
    for m in ws.merged_cells.ranges:
        print("merge", m.coord)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            f = c.font
            color = f.color.rgb if f.color is not None and isinstance(f.color.rgb, str) else "-"
            b = c.border
            sides = "".join(s for s, side in (("l", b.left), ("r", b.right), ("t", b.top), ("b", b.bottom)) if side.style)
            style = b.top.style or "-"
            fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else "-"
            print("cell", c.coordinate, repr(c.value), "bold=%d" % bool(f.b), "italic=%d" % bool(f.i),
                  "underline=%s" % (f.u or "-"), "strike=%d" % bool(f.strike), "color=%s" % color,
                  "border=%s:%s" % (sides or "-", style), "fill=%s" % fill, "align=%s" % (c.alignment.horizontal or "-"))
z = zipfile.ZipFile(path)
for name in sorted(z.namelist()):
    if name.startswith("xl/drawings/drawing") and name.endswith(".xml"):
        xml = z.read(name).decode()
        for frm, ext in zip(re.findall(r"<xdr:from><xdr:col>(\d+)</xdr:col><xdr:colOff>\d+</xdr:colOff><xdr:row>(\d+)</xdr:row>", xml),
                            re.findall(r'<a:ext cx="(\d+)" cy="(\d+)"', xml)):
            print("image", frm[0], frm[1], ext[0], ext[1])
)PY";
    TempFolder folder("rt-xlsx-read");
    // Both paths are put between single quotes on the command line, so neither may contain one.
    // Standard error is joined to the output, so a Python traceback shows up in the text that
    // failing assertions print.
    const wxString py = folder.Write("read.py", script);
    // The system's python, where python3-openpyxl installs.
    return RunCommand("/usr/bin/python3 '" + py.utf8_string() + "' '" + file.utf8_string() + "' 2>&1");
}

// Matches a whole line: the newline put before the text lets the first line match too, and the one
// after the searched line keeps "width A 1" from matching "width A 11". Tests that know only part
// of a line use find instead.
bool Has(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}
} // namespace

TEST(VpeEngineExportTest, TextTableColumnsFromTheFirstLabelLine)
{
    Report report;
    report.Text("Dos.", 100, 500, report.label);
    report.Text("Nom", 300, 500, report.label);
    report.Text("Temps", 500, 500, report.label);
    // All four cells share x = 100, so they fill the columns in the order they were created, not
    // by position.
    for (const char* cell : {"1", "DUPONT", "1:02.34", "+0.00"})
        report.Text(cell, 100, 600, report.body);
    report.engine.PageBreak();
    // The label line repeated on page 2 adds no column; the body line at the
    // same y on page 2 is a line of its own.
    report.Text("Dos.", 100, 500, report.label);
    report.Text("Nom", 300, 500, report.label);
    report.Text("Temps", 500, 500, report.label);
    report.Text("2", 100, 600, report.body);
    // The table belongs to the caller, hence the unique_ptr.
    std::unique_ptr<sqlTable> table(report.engine.BuildTextTable());
    ASSERT_TRUE(table);
    // Three labels name columns 0 to 2. The fourth cell has no label above it, so its column is
    // named after its zero-based index, and the one-cell line of page 2 is padded with empty
    // cells.
    EXPECT_EQ(Columns(*table), (std::vector<wxString>{"Dos.", "Nom", "Temps", "col3"}));
    EXPECT_EQ(Rows(*table),
              (std::vector<std::vector<wxString>>{{"1", "DUPONT", "1:02.34", "+0.00"}, {"2", "", "", ""}}));
}

TEST(VpeEngineExportTest, TextTableRowsFollowTheLinesOfBodyTexts)
{
    Report report;
    report.Text("a", 100, 100, report.body);
    report.Text("b", 300, 100, report.body);
    report.Text("c", 100, 150, report.body);
    // Back at y = 100 after the line at 150. A row starts when y differs from the body text
    // before, so d opens a third row instead of joining a and b.
    report.Text("d", 100, 100, report.body);
    // Same place as a, but in the header band, so it gives neither a cell nor a row.
    report.Text("ignored", 100, 100, report.console->GetGroupId("header"));
    std::unique_ptr<sqlTable> table(report.engine.BuildTextTable());
    ASSERT_TRUE(table);
    EXPECT_EQ(Rows(*table), (std::vector<std::vector<wxString>>{{"a", "b"}, {"c", ""}, {"d", ""}}));

    // No body object, no row; no template, no table.
    Report empty;
    empty.Text("Nom", 100, 100, empty.label);
    table.reset(empty.engine.BuildTextTable());
    EXPECT_EQ(table->GetNbRows(), 0);
    // The column comes from the label alone and exists without any row.
    EXPECT_EQ(table->GetNbColumns(), 1);
    vpeEditorEngine bare(3, 1);
    // The answer is a null pointer, unlike the empty table above, so callers have to tell the two
    // apart.
    EXPECT_EQ(bare.BuildTextTable(), nullptr);
}

TEST(VpeEngineExportTest, CsvOfTheBodyTableInWindows1252)
{
    TempFolder folder;
    Report report;
    EXPECT_FALSE(report.engine.ExportCsv(folder.File("none.csv"))); // no "body"
    EXPECT_FALSE(wxFileExists(folder.File("none.csv")));
    sqlTable body("body");
    body.AddColumnChar("Dossard", 1);
    body.AddColumnChar("Nom", 1);
    for (const auto& [bib, name] : {std::pair<const char*, const wchar_t*>{"1", L"DUPONT"},
                                    {"2", L"L\u00c9A"},
                                    {"3", L"\u0141ukasz"},
                                    {"4", L"A|B"}})
    {
        // The table's own record serves as a buffer: both fields are set, then AddRow(nullptr)
        // appends them as a row.
        body.GetRecord()->Set(0, bib);
        body.GetRecord()->Set(1, name);
        body.AddRow(nullptr);
    }
    report.console->GetLuaConsole(true)->SetGlobalSqlTable("body", &body);
    // Has to exist before the export so that the warning lands in its entries.
    RecordingPrompt prompt;
    ASSERT_TRUE(report.engine.ExportCsv(folder.File("body.csv")));
    // Each cell is followed by the separator, the last one included, and a cell that contains it
    // is quoted. The literal is split after \xC9 because a hex escape takes in all the hex digits
    // that follow, and the A of the name is one.
    EXPECT_EQ(folder.Read("body.csv"), "Dossard|Nom|\r\n1|DUPONT|\r\n2|L\xC9"
                                       "A|\r\n3|?ukasz|\r\n4|\"A|B\"|\r\n");
    // One warning, with the count, for the character Windows-1252 lacks
    // (no message sink here: it goes to the user).
    ASSERT_EQ(report.console->GetLuaConsole(false)->GetMessage(), nullptr);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_NE(prompt.entries[0].text.Find("1 cellule"), wxNOT_FOUND) << prompt.entries[0].text;
    // The table is declared after the report and so destroyed before it. Clearing the global first
    // keeps the console from still naming a table that is gone.
    report.console->GetLuaConsole(false)->SetGlobalNil("body");
}

TEST(VpeEngineExportTest, GridListsAndNearestBoundaries)
{
    std::vector<int> list{0, 100, 110, 190};
    EXPECT_EQ(advCellGrid::RemoveLeadingUpTo(list, 0), 1);
    // The list is now 100, 110, 190. 110 lies 10 from 100, under the limit of 25, so it is dropped
    // and the lower value stays; 190 is far enough away. The answer counts the values dropped.
    EXPECT_EQ(advCellGrid::MergeCloseValues(list, 25), 1);
    EXPECT_EQ(list, (std::vector<int>{100, 190}));
    std::vector<int> none{-5, 0};
    // With no value above the limit the answer is 0, even though both values are at or below it.
    EXPECT_EQ(advCellGrid::RemoveLeadingUpTo(none, 0), 0);
    const std::vector<int> grid{100, 200, 300};
    // A value halfway between two boundaries goes to the lower one: 150 gives index 0 and 151
    // gives 1. Values outside the grid go to its first or last boundary.
    const std::pair<int, int> nearest[] = {{-7, 0},  {99, 0},  {149, 0}, {150, 0}, {151, 1},
                                           {250, 1}, {299, 2}, {300, 2}, {900, 2}};
    for (const auto& [value, index] : nearest)
        EXPECT_EQ(advCellGrid::NearestIndex(grid, value), index) << value;
    // An empty grid has no nearest boundary, so callers must check for -1 before indexing.
    EXPECT_EQ(advCellGrid::NearestIndex({}, 5), -1);
    // 100 x 254 / 96 is 264.58, rounded to the nearest.
    EXPECT_EQ(advCellGrid::PixelsToTenthMm(100, 96), 265);
    EXPECT_EQ(advCellGrid::PixelsToTenthMm(96, 96), 254);
}

TEST(VpeEngineExportTest, PagesOnAGridOfCells)
{
    TempFolder folder;
    Report report;
    vpeEditorEngine& engine = report.engine;
    // Boundaries 0, 100, 110, 190: a single cell B2 of widths 5 and 5.
    vpeObjectText* small = report.Text("x", 100, 100, -1, 90, 90);
    small->SetFontColor(wxColour(0, 0, 255));
    ASSERT_TRUE(engine.ExportSpreadsheetPages(folder.File("grid.xlsx")));
    std::string read = ReadWorkbook(folder.File("grid.xlsx"));
    EXPECT_TRUE(Has(read, "sheet Page 1")) << read;
    // Widths match one character for 20 units: 100 / 20 = 5 for A, and 90 / 20 = 4.5, rounded up
    // to 5, for B.
    EXPECT_TRUE(Has(read, "width A 5")) << read;
    EXPECT_TRUE(Has(read, "width B 5")) << read;
    EXPECT_NE(read.find("cell B2 'x'"), std::string::npos) << read;
    // The reader gives alpha first, then red, green and blue.
    EXPECT_NE(read.find("color=FF0000FF"), std::string::npos) << read;
    EXPECT_EQ(read.find("merge"), std::string::npos) << read;
}

TEST(VpeEngineExportTest, PageTextsKeepTheirFormats)
{
    TempFolder folder;
    Report report;
    vpeEditorEngine& engine = report.engine;
    engine.SetMarginLeft(80, -1);
    // One context serves all the objects and keeps its settings from one to the next, so each
    // object restates only what changes. Titre has to undo the weight, style and underline of
    // Temps, and Haut inherits that plain font. Weights 92 and 93 both read back as bold and 90 as
    // not; style 93 reads back as italic.
    vpeContext context;
    context.SetTextObject("Nom").SetRect(80, 100, 200, 50).SetFontWeight(92);
    engine.CreateObject(context);
    context.SetTextObject("Temps")
        .SetRect(280, 100, 300, 50)
        .SetFontWeight(93)
        .SetFontStyle(93)
        .SetFontUnderlined(true);
    engine.CreateObject(context);
    context.SetTextObject("Titre")
        .SetRect(80, 200, 500, 50)
        .SetFontWeight(90)
        .SetFontStyle(90)
        .SetFontUnderlined(false)
        .SetBorder(15)
        .SetPenSize(2)
        .SetBackgroundMode(vpeBACKGROUND_SOLID)
        .SetBackgroundColor(vpeColor(230, 230, 230));
    engine.CreateObject(context);
    context.SetTextObject("Haut").SetRect(80, 300, 200, 50).SetBorder(4).SetBackgroundMode(vpeBACKGROUND_TRANSPARENT);
    engine.CreateObject(context);
    context.SetTextObject(L"L\u00e9a M\u00fcller").SetRect(-500, 400, 100, 50).SetBorder(0);
    engine.CreateObject(context);
    ASSERT_TRUE(engine.ExportSpreadsheetPages(folder.File("formats.xlsx")));
    const std::string read = ReadWorkbook(folder.File("formats.xlsx"));
    // Columns A (0-80), B (80-280), C (280-580): widths 4, 10, 15. Black
    // is the default font colour: the reader sees none.
    EXPECT_TRUE(Has(read, "width A 4")) << read;
    EXPECT_TRUE(Has(read, "width B 10")) << read;
    EXPECT_TRUE(Has(read, "width C 15")) << read;
    EXPECT_NE(read.find("cell B2 'Nom' bold=1 italic=0 underline=-"), std::string::npos) << read;
    EXPECT_NE(read.find("cell C2 'Temps' bold=1 italic=1 underline=single"), std::string::npos) << read;
    // Titre runs from 80 to 580 and so crosses the boundary at 280, which the two texts above it
    // set: it covers B and C. Its top at 200 starts row 4, after rows ending at 100, 150 and 200.
    EXPECT_TRUE(Has(read, "merge B4:C4")) << read;
    EXPECT_NE(read.find("'Titre' bold=0 italic=0 underline=- strike=0 color=- border=lrtb:thin fill=FFE6E6E6"),
              std::string::npos)
        << read;
    // Border 15 came back on all four sides, but border 4 leaves the cell without any. The
    // transparent background gives no fill, although the context still carries the grey of Titre.
    EXPECT_NE(read.find("'Haut' bold=0 italic=0 underline=- strike=0 color=- border=-:- fill=-"), std::string::npos)
        << read;
    // Off the page to the left: still written, in the first column.
    EXPECT_NE(read.find(U8(L"'L\u00e9a M\u00fcller'")), std::string::npos) << read;
}

TEST(VpeEngineExportTest, PicturesStretchedFromTheirFirstCell)
{
    TempFolder folder;
    wxImage picture(100, 50);
    picture.SetRGB(wxRect(0, 0, 100, 50), 200, 10, 10);
    // wxImage can write or read PNG only once its handler is registered, so this comes before
    // SaveFile and before the engine loads the picture.
    wxInitAllImageHandlers();
    ASSERT_TRUE(picture.SaveFile(folder.File("logo.png"), wxBITMAP_TYPE_PNG));
    Report report;
    vpeContext context;
    // 100 x 50 pixels at 96 dpi are 265 x 132 tenths of a millimetre.
    context.SetImageObject(folder.File("logo.png")).SetRect(200, 200, 529, 264);
    // Checks that the picture was loaded, so that a missing image line further down points at the
    // export and not at the file.
    ASSERT_NE(static_cast<vpeObjectImage*>(report.engine.CreateObject(context))->GetImage(), nullptr);
    ASSERT_TRUE(report.engine.ExportSpreadsheetPages(folder.File("picture.xlsx")));
    const std::string read = ReadWorkbook(folder.File("picture.xlsx"));
    // x scale 529 / 265, y scale 2.0: 100 px x 1.996 and 50 px x 2 in EMU.
    const long cx = std::lround(100 * 529.0 / 265 * 9525), cy = 100L * 9525;
    // Column 1 and row 1 count from zero, so the picture starts in B2, whose edges are at 200. A
    // pixel at 96 dpi is 914400 / 96 = 9525 EMU, and the height is 50 x 2 = 100 pixels.
    EXPECT_NE(read.find("image 1 1 " + std::to_string(cx) + " " + std::to_string(cy)), std::string::npos) << read;
}

TEST(VpeEngineExportTest, TablesOnBorderedAndFormattedSheets)
{
    TempFolder folder;
    Report report;
    report.Text("Nom", 100, 100, report.label);
    report.Text("Temps", 300, 100, report.label);
    report.Text(L"L\u00e9a M\u00fcller", 100, 200, report.body);
    report.Text("1:02.34", 300, 200, report.body);
    ASSERT_TRUE(report.engine.ExportSpreadsheetTable(folder.File("table.xlsx")));
    std::string read = ReadWorkbook(folder.File("table.xlsx"));
    EXPECT_TRUE(Has(read, U8(L"sheet Donn\u00e9es"))) << read;
    EXPECT_NE(read.find("cell A1 'Nom' bold=1"), std::string::npos) << read;
    // The table sheet draws its own medium border; the texts were given none.
    EXPECT_NE(read.find("border=lrtb:medium"), std::string::npos) << read;
    EXPECT_NE(read.find(U8(L"cell A2 'L\u00e9a M\u00fcller' bold=0")), std::string::npos) << read;
    // The column is one character wider than its longest text: 10 + 1 = 11.
    EXPECT_TRUE(Has(read, "width A 11")) << read; // "Léa Müller" is 10 characters

    sqlTable body("body");
    body.AddColumnChar("Nom", 1);
    body.AddColumnChrono("Temps");
    body.GetRecord()->Set(0, "DUPONT");
    body.GetRecord()->Set(1, "1:02.34");
    body.AddRow(nullptr);
    EXPECT_FALSE(report.engine.ExportSpreadsheetBody(folder.File("body.xlsx"))); // no "body" yet
    report.console->GetLuaConsole(true)->SetGlobalSqlTable("body", &body);
    ASSERT_TRUE(report.engine.ExportSpreadsheetBody(folder.File("body.xlsx")));
    read = ReadWorkbook(folder.File("body.xlsx"));
    EXPECT_TRUE(Has(read, U8(L"sheet Donn\u00e9es Format\u00e9es"))) << read;
    EXPECT_TRUE(Has(read, U8(L"sheet Donn\u00e9es Brutes"))) << read;
    EXPECT_NE(read.find("cell B2 '1:02.34'"), std::string::npos) << read;
    // The raw sheet holds the time in milliseconds: 1:02.34 is 62.34 seconds, so 62340. The quotes
    // show that it is stored as text. Both sheets have a B2, so each value is looked for on its
    // own.
    EXPECT_NE(read.find("cell B2 '62340'"), std::string::npos) << read;
    // As with the CSV, the global goes before the local table does.
    report.console->GetLuaConsole(false)->SetGlobalNil("body");

    // Without a template nothing is known as a body cell: no file.
    vpeEditorEngine bare(3, 1);
    EXPECT_FALSE(bare.ExportSpreadsheetTable(folder.File("bare.xlsx")));
    EXPECT_FALSE(wxFileExists(folder.File("bare.xlsx")));
}

TEST(VpeEngineExportTest, UnwritablePathsAnswerFalse)
{
    Report report;
    report.Text("a", 100, 100, report.body);
    EXPECT_FALSE(report.engine.ExportSpreadsheetPages("/nonexistent/x.xlsx"));
    EXPECT_FALSE(report.engine.ExportSpreadsheetTable("/nonexistent/x.xlsx"));
    vpeXlsxWriter writer("/nonexistent/x.xlsx");
    EXPECT_FALSE(writer.IsOk());
    // A writer that could not open its file still takes calls: AddSheet answers null, and
    // SetColumns refuses that null sheet instead of using it.
    EXPECT_EQ(writer.AddSheet("Page 1"), nullptr);
    std::vector<int> x{1}, y{1};
    EXPECT_FALSE(writer.SetColumns(nullptr, x, y, 25));
    // Close answers true even here, so its result does not tell whether a workbook was written;
    // IsOk does.
    EXPECT_TRUE(writer.Close());
    sqlTable empty("t");
    EXPECT_FALSE(vpeXlsxWriter::SaveTable(empty, "/nonexistent/x.xlsx"));
    EXPECT_FALSE(vpeXlsxWriter::SaveTableFormattedAndRaw(empty, "/nonexistent/x.xlsx"));
}
