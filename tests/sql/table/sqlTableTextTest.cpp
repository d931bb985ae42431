/*
 * Checks the text forms of a table: CSV, the dump form, XML, display lines, tables made from text,
 * and the messages of a comparison. Small tables give exact expected bytes, while a table of
 * awkward texts goes out and comes back, or is read by Python or the SQLite shell. Reading a dump
 * takes two steps, since a line fills the column record and a row is then made from that record.
 * Comparing tables serves as the final check of the round trips, and its own messages are tested
 * last.
 */
#include <cstdio>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/txtstrm.h>
#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advString.h"
#include "advXmlDocument.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{

// Columns A (long) and B (text).
std::unique_ptr<sqlTable> TwoColumns(const wxString& name = "T")
{
    auto t = std::make_unique<sqlTable>(name);
    t->AddColumnLong("A");
    t->AddColumnChar("B");
    return t;
}

// Texts that break naive line and field handling, and nulls.
const std::vector<wxString>& AwkwardTexts()
{
    // The list is static so that the returned reference stays valid. Its order matters: the
    // awkward table pairs each text with the one at the mirrored position.
    static const std::vector<wxString> texts = {
        "plain",        "a|b",         "line\nbreak", "cr\rlf\r\n",  "  leading and trailing  ",
        "semi;colon",   "quote\"d",    "\"",          "|",           " ",
        wxString(),     L"accentué é", "tab\there",   "trailing|",  "|leading",
    };
    return texts;
}

std::unique_ptr<sqlTable> AwkwardTable()
{
    auto t = std::make_unique<sqlTable>("Awk");
    t->AddColumnLong("N");
    t->AddColumnChar("Text");
    t->AddColumnChar("Other");
    t->AddColumnChrono("Tps");
    const auto& texts = AwkwardTexts();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const int r = t->AddRow();
        // Numbers are left null at 1, 4, 7 and so on, and times are set only at odd positions, so
        // nulls and values mix differently from row to row. Row 1 has no number and the time 1007.
        if (i % 3 != 1)
            t->SetCellInt(0, r, static_cast<int>(i));
        t->SetCell(1, r, texts[i]);
        t->SetCell(2, r, texts[texts.size() - 1 - i]);
        if (i % 2)
            t->SetCellInt(3, r, 1000 * static_cast<int>(i) + 7);
    }
    t->AddRow(); // every cell null
    return t;
}

std::string Utf8(const wxString& text)
{
    // Texts are compared and printed as UTF-8 bytes, which keeps accented characters exact
    // whatever the locale of the run.
    return advCharset::ToUTF8(text);
}
} // namespace

// ---------------------------------------------------------------- separated values and CSV

TEST(sqlTableText, CsvLinesOfHeaderAndRows)
{
    auto t = TwoColumns();
    const int r = t->AddRow();
    t->SetCellInt(0, r, 1);
    // Row -1 stands for the header. Each field is followed by the separator, the last one
    // included, so the null B gives "1;;". AppendCsv adds to the text it is given and returns the
    // number of rows without the header.
    EXPECT_EQ(t->GetCsvLine(-1, ';'), "A;B;\n");
    EXPECT_EQ(t->GetCsvLine(0, ';'), "1;;\n");
    wxString text = "before\n";
    EXPECT_EQ(t->AppendCsv(text, ';'), 1);
    EXPECT_EQ(text, "before\nA;B;\n1;;\n");

    AssertCounter asserts;
    // Row 1 does not exist: the call raises one assertion and returns an empty text, without even
    // a line end.
    EXPECT_EQ(t->GetCsvLine(1, ';'), "");
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(sqlTableText, CsvQuotesOnlyFieldsThatWouldBreakTheLine)
{
    // A field is quoted when it holds the separator, a double quote, a line feed or a carriage
    // return, and inner quotes are doubled. Commas, blanks and apostrophes leave it as it is.
    struct Case
    {
        wxString value;
        wxString field;
    } cases[] = {
        {"plain", "plain"},
        {"with,comma", "with,comma"}, // not the separator here
        {"  blanks  ", "  blanks  "},
        {"semi;colon", "\"semi;colon\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"'single'", "'single'"},
        {L"été", L"été"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.value));
        auto t = TwoColumns();
        t->AddRow();
        t->SetCell(1, 0, c.value);
        EXPECT_EQ(t->GetCsvLine(0, ';'), ";" + c.field + ";\n");
    }
    // Numbers too, when the separator is one of their characters.
    auto numbers = TwoColumns();
    numbers->AddRow();
    numbers->SetCellInt(0, 0, -12);
    // -12 holds the separator "-", so it is quoted. One separator then ends it and a second ends
    // the null B, which gives "-12" in quotes followed by two dashes.
    EXPECT_EQ(numbers->GetCsvLine(0, '-'), "\"-12\"--\n");
    EXPECT_EQ(numbers->GetCsvLine(0, '2'), "\"-12\"22\n");
    EXPECT_EQ(numbers->GetCsvLine(0, ';'), "-12;;\n");
    // Column names follow the same rule.
    sqlTable named;
    named.AddColumnChar("a;b");
    EXPECT_EQ(named.GetCsvLine(-1, ';'), "\"a;b\";\n");
}

TEST(sqlTableText, CsvFieldsOfNumbersAreTheirCanonicalTexts)
{
    sqlTable t("N");
    t.AddColumnShort("S");
    t.AddColumnLong("L");
    t.AddColumnChrono("C");
    t.AddColumn(new sqlField(new sqlChronoInv(), "I"));
    t.AddColumnRanking("R");
    t.AddColumnDouble("D");
    t.AddColumnCharNumber("T");
    // The values run up to the 32-bit limits to cover the longest texts and both signs. The first
    // five columns are filled through SetLong, the others by their own type.
    for (int value : {0, 7, -1, -3, 61234, 2147483647, -2147483647})
    {
        const int r = t.AddRow();
        for (int c = 0; c < 5; ++c)
            t.GetCellData(c, r)->SetLong(c == 0 ? value % 30000 : value);
        // Dividing by 8 stays exact in binary, as with 7 giving 0.875, so rounding plays no part
        // in the text compared.
        t.SetCellDouble(5, r, value / 8.0);
        t.SetCell(6, r, wxString::Format("%d", value));
    }
    t.AddRow(); // nulls
    for (int r = 0; r < t.GetNbRows(); ++r)
    {
        // The expected line is built from UnLoad, cell by cell, so the CSV writer may use a
        // quicker way to format numbers only if it gives the same text, nulls included.
        wxString expected;
        for (int c = 0; c < t.GetNbColumns(); ++c)
            expected += t.GetCellData(c, r)->UnLoad() + ";";
        EXPECT_EQ(t.GetCsvLine(r, ';'), expected + "\n");
    }
}

TEST(sqlTableText, CsvVisibleLineFollowsTheVisibleList)
{
    auto t = TwoColumns();
    t->AddRow();
    t->SetCellInt(0, 0, 5);
    t->SetCell(1, 0, "x");
    // The order of this list decides the order of the fields, in the header as in the rows,
    // whatever the order of the columns in the table.
    t->SetVisibleColumns("B,A");
    EXPECT_EQ(t->GetCsvVisibleLine(-1, '|'), "B|A|\n");
    EXPECT_EQ(t->GetCsvVisibleLine(0, '|'), "x|5|\n");
}

TEST(sqlTableText, ExportCsvBytesEndLinesWithCrLf)
{
    TempFolder dir;
    auto t = TwoColumns();
    t->AddRow();
    t->SetCellInt(0, 0, 1);
    t->AddRow();
    t->SetCellInt(0, 1, 2);
    t->SetCell(1, 1, L"é;\"x\"");
    const std::string path = dir.Native("out.csv");
    ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_UTF8, ';'));
    // Lines end with a bare line feed in memory and with CR LF in the file. The same é takes two
    // bytes, C3 A9, in UTF-8 and the single byte E9 in Windows-1252.
    EXPECT_EQ(FileBytes(path), "A;B;\r\n1;;\r\n2;\"\xC3\xA9;\"\"x\"\"\";\r\n");
    ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_CP1252, ';'));
    EXPECT_EQ(FileBytes(path), "A;B;\r\n1;;\r\n2;\"\xE9;\"\"x\"\"\";\r\n");

    // The missing folders are not created; the export returns false.
    EXPECT_FALSE(t->ExportCSV(dir.Native("missing/folder/out.csv"), wxFONTENCODING_UTF8, ';'));
}

TEST(sqlTableText, ExportCsvReportsCellsWindows1252CannotHold)
{
    TempFolder dir;
    auto t = TwoColumns();
    t->AddColumnChar(L"Nœud Ł");
    for (const wchar_t* text : {L"€ é", L"Łukasz", L"日本 Ł", L"plain"})
    {
        const int r = t->AddRow();
        t->SetCell(1, r, text);
        t->SetCell(2, r, L"x");
    }
    // Four cells now lose something: the header of this column, the second and third texts, and
    // this arrow. The third text loses three characters but counts once, because cells are
    // counted.
    t->SetCell(2, 3, L"→"); // an arrow: outside the set too
    const std::string path = dir.Native("out.csv");
    // The file is whole, "?" standing for each lost character, and one
    // warning line counts the cells that lost some (the header's included).
    MessageLines sink;
    ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_CP1252, ';', &sink));
    EXPECT_EQ(FileBytes(path), "A;B;N\x9Cud ?;\r\n;\x80 \xE9;x;\r\n;?ukasz;x;\r\n;?? ?;x;\r\n;plain;?;\r\n");
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_WARNING);
    EXPECT_TRUE(sink.lines[0].first.Contains(" 4 cellule(s) ")) << sink.lines[0].first;
    // Without a sink the warning is a box; UTF-8 and texts the set holds
    // need no warning.
    {
        // The prompt object records the message box in place of a user answering it, so it has to
        // exist before the export.
        RecordingPrompt prompt;
        ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_CP1252, ';'));
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_TRUE(prompt.entries[0].text.Contains(" 4 cellule(s) "));
        EXPECT_TRUE(prompt.entries[0].style & wxICON_WARNING);
    }
    MessageLines quiet;
    ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_UTF8, ';', &quiet));
    // The three are the header, the second row and the third row, all intact in UTF-8.
    EXPECT_EQ(advCharset::FromUTF8(FileBytes(path)).Freq(L'Ł'), 3);
    // Everything outside Windows-1252 is taken out here: the column with the odd header and the
    // arrow, then the texts of rows 1 and 2. The sink is the one from the UTF-8 export, so its
    // emptiness covers both exports.
    t->RemoveColumnAt(2);
    t->SetCell(1, 1, L"Zoé œ");
    t->SetCell(1, 2, L"€");
    t->RemoveRowAt(3);
    ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_CP1252, ';', &quiet));
    EXPECT_TRUE(quiet.lines.empty());
    // An encoding that cannot hold a text at all: nothing is written.
    t->SetCell(1, 0, L"日");
    // Unlike Windows-1252, where a lost character becomes "?", this encoding makes the export
    // fail, and no file is left behind.
    EXPECT_FALSE(t->ExportCSV(dir.File("latin.csv"), wxFONTENCODING_ISO8859_1, ';', &quiet));
    EXPECT_FALSE(wxFileExists(dir.File("latin.csv")));
}

TEST(sqlTableText, ExportCsvReadsBackThroughPythonsCsvModule)
{
    TempFolder dir;
    auto t = AwkwardTable();
    const std::string path = dir.Native("awk.csv");
    ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_UTF8, ';'));
    const std::string script = dir.Native("read.py");
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python runs it. newline='' stops Python from translating line ends, which would alter
    // those inside quoted fields.
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    for row in csv.reader(f, delimiter=';'):\n"
                             "        sys.stdout.write(repr(row) + '\\n')\n";
    const std::string printed = RunCommand("python3 " + script + " " + path);

    // What Python must see: every field as the table holds it, and the empty
    // field after the trailing separator.
    auto repr = [](const wxString& text) {
        // This copies Python's repr for the texts used here. None of them holds an apostrophe, for
        // which Python could switch to double quotes. Bytes above ASCII go through unchanged, so é
        // stays as its two UTF-8 bytes.
        std::string out = "'";
        for (unsigned char c : Utf8(text))
        {
            if (c == '\\' || c == '\'')
                out += std::string("\\") + static_cast<char>(c);
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else
                out += static_cast<char>(c);
        }
        return out + "'";
    };
    std::string expected = "['N', 'Text', 'Other', 'Tps', '']\n";
    for (int r = 0; r < t->GetNbRows(); ++r)
    {
        expected += "[";
        for (int c = 0; c < t->GetNbColumns(); ++c)
        {
            const sqlData* v = t->GetCellData(c, r);
            // A CSV field cannot tell null from empty, so both are expected as an empty string.
            expected += repr(v->IsNull() ? wxString() : v->UnLoad()) + ", ";
        }
        expected += "'']\n";
    }
    // Python writes quotes it needs in its own way; compare row by row.
    EXPECT_EQ(printed, expected);
}

TEST(sqlTableText, ExportCsvImportsIntoTheSqliteShell)
{
    TempFolder dir;
    auto t = AwkwardTable();
    const std::string path = dir.Native("awk.csv");
    // The comma replaces the semicolon here, so the delimiter matches the shell's CSV mode.
    ASSERT_TRUE(t->ExportCSV(path, wxFONTENCODING_UTF8, ','));
    // The shell imports the file (header included) and gives each field
    // back as hex digits, so nothing is lost in printing; it writes an
    // empty field as "".
    const std::string printed = RunCommand("sqlite3 :memory: -cmd '.mode csv' -cmd '.import " + path +
                                " t' 'select hex(Text), hex(Other) from t order by rowid' 2>&1");
    // Rows are asked for by rowid, which follows the order of the file. Error output is merged
    // into the result, so a failed import shows up in the comparison.
    std::string expected;
    // For example "a|b" becomes 617C62. Hex digits never need quoting in the shell's output, so
    // the only special case is the empty text.
    auto hex = [](const wxString& text) {
        std::string out;
        if (text.empty())
            return std::string("\"\"");
        char buf[3];
        for (unsigned char c : Utf8(text))
        {
            std::snprintf(buf, sizeof buf, "%02X", c);
            out += buf;
        }
        return out;
    };
    for (int r = 0; r < t->GetNbRows(); ++r)
        expected += hex(t->GetCellData(1, r)->UnLoad()) + "," + hex(t->GetCellData(2, r)->UnLoad()) + "\n";
    EXPECT_EQ(printed, expected);
}

TEST(sqlTableText, WriteCsvKeepsQuotedLineEndsAndRestoresTheMode)
{
    auto t = TwoColumns();
    t->AddRow();
    t->SetCell(1, 0, "a\nb");
    wxMemoryOutputStream memory;
    // In DOS mode the stream turns each line feed into CR LF, which would also change the one
    // inside the quoted cell. WriteCsv has to avoid that for cells and still end lines with CR LF,
    // then leave the mode as it found it.
    wxTextOutputStream text(memory, wxEOL_DOS);
    EXPECT_EQ(t->WriteCsv(text, ';'), 1);
    EXPECT_EQ(text.GetMode(), wxEOL_DOS);
    // The text must reach the memory stream before its size is read.
    text.Flush();
    const size_t n = memory.GetSize();
    std::string bytes(n, '\0');
    memory.CopyTo(bytes.data(), n);
    EXPECT_EQ(bytes, "A;B;\r\n;\"a\nb\";\r\n");
}

// ---------------------------------------------------------------- dump form

TEST(sqlTableText, DumpBytesWithEscapesAndAllNullRows)
{
    auto t = TwoColumns();
    t->AddRow();
    t->SetCellInt(0, 0, 1);
    t->SetCell(1, 0, "a|b\nc\rd");
    t->AddRow(); // all null
    t->AddRow();
    t->SetCell(1, 2, " x ");
    // The header gives the table's name and its row count, and each field is then ended by "|".
    // Inside a cell, "|" is written as 0x08, a line feed as 0x14 and a carriage return as 0x15, so
    // a row stays on one line. A row of nulls is just its separators.
    wxString dump;
    EXPECT_EQ(t->GetDump(dump), 3);
    EXPECT_EQ(dump, wxString("\\{T}\\3\n") + "1|a" + wxUniChar(0x08) + "b" + wxUniChar(0x14) + "c" + wxUniChar(0x15) +
                        "d|\n" + "||\n" + "| x |\n");
    // The rows went through the column record, which keeps the last one.
    EXPECT_TRUE(t->GetRecord()->IsNull(0));
    EXPECT_EQ(t->GetRecord()->GetString(1), " x ");

    wxMemoryOutputStream memory;
    // Unix line ends and UTF-8 leave the text unaltered, so the bytes can be compared with the
    // dump made in memory.
    wxTextOutputStream stream(memory, wxEOL_UNIX, wxConvUTF8);
    t->WriteDump(stream);
    stream.Flush();
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, Utf8(dump));
}

TEST(sqlTableText, EmptyTableDumps)
{
    auto t = TwoColumns("Vide");
    wxString dump;
    // The two ways differ for an empty table: GetDump still writes its header with a count of 0,
    // while WriteDump writes nothing.
    EXPECT_EQ(t->GetDump(dump), 0);
    EXPECT_EQ(dump, "\\{Vide}\\0\n");
    wxMemoryOutputStream memory;
    wxTextOutputStream stream(memory);
    t->WriteDump(stream);
    stream.Flush();
    EXPECT_EQ(memory.GetSize(), 0u);
}

TEST(sqlTableText, DumpReadsBackWhole)
{
    auto t = AwkwardTable();
    wxString dump;
    t->GetDump(dump);
    // Splitting at line feeds works only because those inside cells are escaped. Trimming is off,
    // since blanks at the ends of a line belong to its cells.
    wxArrayString lines;
    advString::Split(lines, dump, '\n', advString::TRIM_NONE);
    // The header counts every row, and every row has its line.
    ASSERT_EQ(static_cast<int>(lines.size()), t->GetNbRows() + 1);
    EXPECT_EQ(lines[0], wxString::Format("\\{Awk}\\%d", t->GetNbRows()));

    // The copy takes the columns without the rows, so it starts empty with the same types.
    auto copy = std::make_unique<sqlTable>(*t, false, false, false, true);
    for (size_t i = 1; i < lines.size(); ++i)
    {
        EXPECT_TRUE(copy->LoadDumpLine(lines[i]));
        copy->AddRow();
    }
    wxString message;
    EXPECT_TRUE(t->CompareTable(copy.get(), message)) << Utf8(message);
}

TEST(sqlTableText, LoadDumpLineCases)
{
    // Numbers are read leniently: digits are taken until something else comes, a lone minus gives
    // 0, and a value beyond 32 bits stops at 2147483647. Surplus parts and a final carriage return
    // do no harm.
    struct Case
    {
        const char* name;
        wxString line;
        std::vector<const char*> cells; // nullptr: null
    } cases[] = {
        {"full", "12|x|", {"12", "x"}},
        {"empty parts are nulls", "||", {nullptr, nullptr}},
        {"missing parts stay null", "7|", {"7", nullptr}},
        {"surplus parts are skipped", "1|y|z|w|", {"1", "y"}},
        {"blanks are kept", "3|  b  |", {"3", "  b  "}},
        {"no trailing separator", "4|q", {"4", "q"}},
        {"carriage return left by a reader", "5|r|\r", {"5", "r"}},
        {"negative number", "-7|a|", {"-7", "a"}},
        {"leading zeros", "0012|a|", {"12", "a"}},
        {"lone minus", "-|a|", {"0", "a"}},
        {"beyond 32 bits", "99999999999|a|", {"2147483647", "a"}},
        {"digits then text", "12a|a|", {"12", "a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto t = TwoColumns();
        // 99 is put there first, so an empty number field that failed to reset the record would
        // show up as 99 instead of null.
        t->GetRecord()->SetLong(0, 99);
        EXPECT_TRUE(t->LoadDumpLine(c.line));
        EXPECT_EQ(t->GetNbRows(), 0);
        for (int f = 0; f < 2; ++f)
        {
            if (c.cells[static_cast<size_t>(f)])
                EXPECT_EQ(t->GetRecord()->GetString(f), c.cells[static_cast<size_t>(f)]);
            else
                EXPECT_TRUE(t->GetRecord()->IsNull(f));
        }
    }
    auto t = TwoColumns();
    EXPECT_TRUE(t->LoadDumpLine(wxString("1|a") + wxUniChar(0x08) + "b" + wxUniChar(0x14) + wxUniChar(0x15) + "|"));
    EXPECT_EQ(t->GetRecord()->GetString(1), "a|b\n\r");
}

// Cells that hold the dump's own escape characters, or the program's
// control-character escape, come back unchanged.
TEST(sqlTableText, DumpKeepsCellsHoldingItsEscapes)
{
    // 0x1F introduces two decimal digits that give a character code: 0x08 is written as 08, 0x14
    // as 20, 0x15 as 21 and 0x1F itself as 31.
    const wxString esc(wxUniChar(0x1F));
    struct Case
    {
        wxString text;
        wxString field; // as the dump line writes it
    } cases[] = {
        {wxString(wxUniChar(0x08)), esc + "08"},
        {wxString(wxUniChar(0x14)), esc + "20"},
        {wxString(wxUniChar(0x15)), esc + "21"},
        {esc, esc + "31"},
        {esc + "08", esc + "3108"},
        {"a|b" + wxString(wxUniChar(0x08)) + "c", "a" + wxString(wxUniChar(0x08)) + "b" + esc + "08c"},
        {"x" + esc + "9", "x" + esc + "319"},
        {"x" + esc, "x" + esc + "31"},
        {wxString(wxUniChar(0x01)) + "\t", wxString(wxUniChar(0x01)) + "\t"}, // other controls stay as they are
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        auto t = TwoColumns();
        t->AddRow();
        t->SetCell(1, 0, c.text);
        wxString dump;
        t->GetDump(dump);
        // The header line is cut off first. The field for A is null, which leaves the "|" at the
        // start.
        EXPECT_EQ(Utf8(dump.AfterFirst('\n')), Utf8("|" + c.field + "|\n"));
        auto back = TwoColumns();
        EXPECT_TRUE(back->LoadDumpLine(dump.AfterFirst('\n').BeforeLast('\n')));
        EXPECT_EQ(Utf8(back->GetRecord()->GetString(1)), Utf8(c.text));
    }
    // A line written before the escape existed reads as it did.
    auto t = TwoColumns();
    // The escape is followed by the end of the field and not by two digits, so it is kept as an
    // ordinary character.
    EXPECT_TRUE(t->LoadDumpLine("|" + esc + "|"));
    EXPECT_EQ(t->GetRecord()->GetString(1), esc);
}

// ---------------------------------------------------------------- XML element

TEST(sqlTableText, XmlElementOfATable)
{
    auto t = TwoColumns("Epreuve");
    t->AddRow();
    t->SetCellInt(0, 0, 3);
    t->SetCell(1, 0, L"Slalom <géant> & co");
    t->AddRow();
    wxXmlDocument doc;
    // The document takes ownership of the root node, and the root owns its children, so nothing is
    // deleted here.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "root");
    doc.SetRoot(root);
    // A child already in place shows that the table is added after the existing ones.
    root->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "first"));
    EXPECT_TRUE(t->ExportXML(root));
    wxStringOutputStream out;
    // Indentation would add blanks between the elements, and the exact comparison below would
    // fail.
    doc.Save(out, wxXML_NO_INDENTATION);
    // The literal is split after \xA9 because a hex escape runs on as long as hex digits follow,
    // and the "a" of "ant" is one. Null cells are written as elements without content.
    EXPECT_EQ(Utf8(out.GetString()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><first/><table name=\"Epreuve\"><row><A>3</A>"
              "<B>Slalom &lt;g\xC3\xA9" "ant&gt; &amp; co</B></row><row><A></A><B></B></row></table></root>\n");

    AssertCounter asserts;
    // Without a parent node there is nowhere to put the table: the call returns false after one
    // assertion.
    EXPECT_FALSE(t->ExportXML(nullptr));
    EXPECT_EQ(asserts.Count(), 1);
}

namespace
{
// A table of TwoColumns read from the table element of an XML text.
std::unique_ptr<sqlTable> ImportedFrom(const char* xml)
{
    // Text that does not parse gives a null pointer, which callers test first. The import is
    // checked with EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    advXmlDocument doc;
    if (!doc.LoadFromString(wxString::FromUTF8(xml)))
        return nullptr;
    auto t = TwoColumns();
    EXPECT_TRUE(t->ImportXML(doc.GetRoot()));
    return t;
}
} // namespace

TEST(sqlTableText, XmlElementReadsBack)
{
    // Cells are matched by element name, so B may come before A, and Z, which has no column, is
    // skipped. The comment node makes no row, while any element does, whatever it is called.
    auto t = ImportedFrom("<table name=\"T\"><row><B>x</B><A>1</A><Z>skipped</Z></row><!-- note -->"
                          "<row><A>2</A></row><line><B>any name is a row</B></line></table>");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetNbRows(), 3);
    EXPECT_EQ(t->GetCell(0, 0), "1");
    EXPECT_EQ(t->GetCell(1, 0), "x");
    EXPECT_EQ(t->GetCell(0, 1), "2");
    // A column with no element in its row stays null; it does not keep the value read for the row
    // before.
    EXPECT_TRUE(t->IsCellNull(1, 1));
    EXPECT_TRUE(t->IsCellNull(0, 2));
    EXPECT_EQ(t->GetCell(1, 2), "any name is a row");

    // A cell written as CDATA reads as its text, markup characters and all.
    auto cdata = ImportedFrom("<table><row><A><![CDATA[7]]></A><B><![CDATA[<b>x & y</b>]]></B></row>"
                              "<row><B>\n  <![CDATA[a]]>\n</B></row></table>");
    ASSERT_TRUE(cdata);
    ASSERT_EQ(cdata->GetNbRows(), 2);
    EXPECT_EQ(cdata->GetCellInt(0, 0), 7);
    EXPECT_EQ(cdata->GetCell(1, 0), "<b>x & y</b>");
    EXPECT_EQ(cdata->GetCell(1, 1), "a"); // the blanks around it are no text of the cell

    // Through the program's document and back: every text comes back, blanks
    // only, line ends first and control characters included.
    auto source = AwkwardTable();
    // These texts go into four extra rows. The NUL is built as a character because a string
    // literal would end there.
    for (const wxString& text : {wxString("ctl") + wxUniChar(0x01) + wxUniChar(0x0B) + wxUniChar(0x1F),
                                 wxString(wxUniChar(0)) + "nul", wxString("\n\n"), wxString("\r")})
        source->SetCell(1, source->AddRow(), text);
    // XML 1.0 has no way to write characters such as 0x01 or NUL, so their return depends on the
    // program's document class encoding them on saving and decoding them on loading. That is why
    // both sides use it here.
    advXmlDocument written;
    written.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "root"));
    source->ExportXML(written.GetRoot());
    wxStringOutputStream text;
    ASSERT_TRUE(written.Save(text));
    advXmlDocument reread;
    ASSERT_TRUE(reread.LoadFromString(text.GetString()));
    auto copy = std::make_unique<sqlTable>(*source, false, false, false, true);
    // Export is given the parent node, but import is given the table element itself, here the
    // root's first child.
    copy->ImportXML(reread.GetRoot()->GetChildren());
    wxString message;
    EXPECT_TRUE(source->CompareTable(copy.get(), message)) << Utf8(message);
}

// ---------------------------------------------------------------- display lines and tables from text

TEST(sqlTableText, DisplayLines)
{
    auto t = TwoColumns();
    // The format affects GetRowLines, which gives 007, but not GetRowText or the dump with ids,
    // which give 7.
    t->SetColumnFormat(0, "%03d");
    t->AddRow();
    t->SetCellInt(0, 0, 7);
    t->SetCell(1, 0, "x");
    t->AddRow();
    EXPECT_EQ(t->GetRowText(0, " | "), "7 | x");
    EXPECT_EQ(t->GetRowText(1, ","), ",");
    // Row 5 does not exist, so the column names are returned instead, without an assertion being
    // expected.
    EXPECT_EQ(t->GetRowText(5, ","), "A,B");
    EXPECT_EQ(t->GetDumpWithIds(";"), "rowID;A;B\n1;7;x\n2;;\n");
    EXPECT_EQ(t->GetDumpWithIds(";", 1), "rowID;A;B\n1;7;x\n");
    wxArrayString lines;
    t->GetRowLines(lines, ";");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "007;x");
    // GetRowLines writes a blank for each null cell, where GetRowText leaves it empty.
    EXPECT_EQ(lines[1], " ; ");
}

TEST(sqlTableText, RowsFromText)
{
    auto t = TwoColumns();
    // Blanks around each part are trimmed. The number of parts must equal the number of columns;
    // otherwise the call returns false and adds no row.
    EXPECT_TRUE(t->AddRowFromText(" 4 ; name ", ';'));
    EXPECT_FALSE(t->AddRowFromText("1;2;3", ';'));
    EXPECT_FALSE(t->AddRowFromText("1", ';'));
    // The trailing empty part is dropped: one part for two columns.
    EXPECT_FALSE(t->AddRowFromText("5;", ';'));
    ASSERT_EQ(t->GetNbRows(), 1);
    EXPECT_EQ(t->GetCell(0, 0), "4");
    EXPECT_EQ(t->GetCell(1, 0), "name");

    // The columns are made from the text, two of them because the longest line has two parts. The
    // short line leaves its second cell null and the empty lines make no row. The caller owns the
    // table returned.
    std::unique_ptr<sqlTable> pasted(sqlTable::CreateFromText("x,y\nz\n\n", "\n", ","));
    ASSERT_EQ(pasted->GetNbColumns(), 2);
    EXPECT_EQ(pasted->GetName(), "");
    EXPECT_EQ(pasted->GetColumnName(0), "Column1");
    EXPECT_EQ(pasted->GetColumnName(1), "Column2");
    EXPECT_EQ(pasted->GetColumnWidth(1), 1);
    ASSERT_EQ(pasted->GetNbRows(), 2);
    EXPECT_EQ(pasted->GetCell(0, 0), "x");
    EXPECT_EQ(pasted->GetCell(1, 0), "y");
    EXPECT_EQ(pasted->GetCell(0, 1), "z");
    EXPECT_TRUE(pasted->IsCellNull(1, 1));
}

// ---------------------------------------------------------------- comparison

TEST(sqlTableText, CompareTableMessages)
{
    // Each call builds a fresh table, so a case changes only its own second table.
    auto base = [] {
        auto t = TwoColumns();
        for (int r = 0; r < 3; ++r)
        {
            t->AddRow();
            t->SetCellInt(0, r, r);
            t->SetCell(1, r, wxString::Format("v%d", r));
        }
        return t;
    };
    struct Case
    {
        const char* name;
        std::function<void(sqlTable&)> change;
        wxString message; // empty: equal
    } cases[] = {
        {"equal", [](sqlTable&) {}, ""},
        {"columns", [](sqlTable& t) { t.AddColumnChar("C"); },
         L"Nombre de Colonnes différent : Table 1 = 2, Table 2 = 3"},
        {"name", [](sqlTable& t) { t.SetColumnName(1, "b"); },
         L"Nom de la colonne 2 différent : Table 1 = B, Table 2 = b"},
        {"label", [](sqlTable& t) { t.SetColumnLabel(0, "Alpha"); },
         L"Libellé de la colonne 1 différent : Table 1 = A, Table 2 = Alpha"},
        {"type name", [](sqlTable& t) { t.SetColumnTypeName(1, "choice"); },
         L"Type de la colonne 2 différent : Table 1 = , Table 2 = choice"},
        {"rows", [](sqlTable& t) { t.RemoveRowAt(0); },
         L"Nombre de Ligne différent : Table 1 = 3, Table 2 = 2"},
        {"cell", [](sqlTable& t) { t.SetCell(1, 2, "w"); },
         L"Cellule (Colonne 2, Ligne 3) différente : Table 1 = v2, Table 2 = w"},
        {"null cell", [](sqlTable& t) { t.SetCellNull(0, 1); },
         L"Cellule (Colonne 1, Ligne 2) différente : Table 1 = 1, Table 2 = "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto one = base();
        auto two = base();
        c.change(*two);
        // The starting text shows that the message is left untouched when the tables are equal.
        wxString message = "unchanged";
        EXPECT_EQ(one->CompareTable(two.get(), message), c.message.empty());
        EXPECT_EQ(Utf8(message), Utf8(c.message.empty() ? wxString("unchanged") : c.message));
    }
    wxString message;
    // A null second table counts as a difference with its own message, and the comparison returns
    // false.
    EXPECT_FALSE(base()->CompareTable(nullptr, message));
    EXPECT_EQ(message, "Table 2 vide");
}
