// The dump form over rich data, compared byte for byte with what the dump
// writer and reader gave before they were made faster: the fingerprints are
// the SHA-256 of the dump's UTF-8 bytes and of a description of the table
// read back (every cell's class, null flag, canonical text and literal).
#include <memory>
#include <string>
#include <vector>

#include <wx/mstream.h>
#include <wx/txtstrm.h>

#include "advCharset.h"
#include "sqlAny.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlTable.h"
#include "sqlTableDescription.h"
#include "testSupport.h"

namespace sqlTableDumpTesting
{
constexpr int kRows = 400;

const wchar_t* const kTexts[] = {
    L"Cellule arriv\u00e9e", L"O'Brien",    L"a|b",         L"line\nfeed",      L"cr\rlf\r\n", L"  blanks  ",
    L"quote\"d",             L"\u20ac \u0141", L"tab\there", L"|",               L" ",          L"x\x1f"
                                                                                                    L"08",
    L"\x08\x14\x15",         L"trailing|",  L"\u00e9\u00e8\u00ea\u00eb", L"-12", L"0042", L"1e5"};

// A table with a column of every kind a dump carries, nulls in each.
std::unique_ptr<sqlTable> NewRich(bool filled)
{
    auto t = std::make_unique<sqlTable>(L"Donn\u00e9es");
    t->AddColumnLong("Dossard");
    t->AddColumnShort("Canal");
    t->AddColumnDouble("Vitesse");
    t->AddColumnChar("Nom");
    t->AddColumnChar("Code", 8);
    t->AddColumnCharNumber("Bib");
    t->AddColumnChrono("Tps");
    t->AddColumn(new sqlField(new sqlChronoInv(), "Inv"));
    t->AddColumnRanking("Clt");
    t->AddColumnDate("Jour");
    t->AddColumnDatetime("Stamp");
    t->AddColumn(new sqlField(new sqlSmallDatetime(), "Small"));
    t->AddColumnAny("Libre");
    if (!filled)
        return t;
    const size_t texts = sizeof kTexts / sizeof kTexts[0];
    for (int i = 0; i < kRows; ++i)
    {
        const int r = t->AddRow();
        const size_t k = static_cast<size_t>(i);
        if (i % 7 != 3)
            t->SetCellInt(0, r, i % 5 == 0 ? -i * 1000003 : i * 48271);
        if (i % 6 != 1)
            t->SetCellShort(1, r, static_cast<int16_t>(i % 3 == 0 ? -i * 80 : i * 81));
        if (i % 4 != 2)
            t->SetCellDouble(2, r, i % 8 == 0 ? -1.0 / (i + 3) : i * 12345.678 + 0.1);
        if (i % 9 != 4)
            t->SetCell(3, r, kTexts[k % texts]);
        if (i % 5 != 2)
            t->SetCell(4, r, wxString::Format(L"C%d\u00e9", i));
        if (i % 3 != 2)
            t->SetCell(5, r, i % 2 ? wxString::Format("%d", i) : wxString(kTexts[(k * 7) % texts]));
        if (i % 10 != 9)
            t->SetCellInt(6, r, i % 11 == 0 ? -(i % 4) - 1 : 60000 + i * 7919);
        if (i % 8 != 7)
            t->SetCellInt(7, r, i % 13 == 0 ? -1 : 3600000 - i * 311);
        if (i % 12 != 11)
            t->SetCellInt(8, r, i % 17 == 0 ? 0 : i + 1);
        if (i % 4 == 1)
            t->GetCellData(9, r)->Load(wxString::Format("2024/%02d/%02d", 1 + i % 12, 1 + i % 28));
        if (i % 3 == 0)
            t->GetCellData(10, r)->Load(
                wxString::Format("2025-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60));
        if (i % 5 == 3)
            t->GetCellData(11, r)->Load(wxString::Format("2023-%02d-%02d %02d:%02d", 1 + i % 12, 1 + i % 28, i % 24,
                                                         i % 60));
        if (i % 4 == 0)
            t->GetCellData(12, r)->Load(kTexts[(k * 5) % texts]);
    }
    // Values beyond the usual ranges.
    t->SetCellInt(0, 0, 2147483647);
    t->SetCellInt(0, 1, -2147483647 - 1);
    t->SetCellShort(1, 2, -32768);
    t->SetCellDouble(2, 5, 1e300);
    t->SetCellInt(6, 3, -1);
    t->GetCellData(6, 4)->Load("-1"); // a time that is not null but holds -1
    t->GetCellData(7, 6)->Load("-1");
    return t;
}

using sqlTableTesting::DescribeTable;
using sqlTableTesting::Fingerprint;

// The row lines of a dump (the header left out).
std::vector<wxString> RowLines(const wxString& dump)
{
    std::vector<wxString> lines;
    size_t start = dump.find('\n') + 1;
    while (start < dump.length())
    {
        const size_t end = dump.find('\n', start);
        lines.push_back(dump.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines joined as a dump's rows are, each ending with a line feed.
wxString Joined(const std::vector<wxString>& lines)
{
    wxString text;
    for (const wxString& line : lines)
        text << line << "\n";
    return text;
}

// Rows read line by line through the column record.
std::unique_ptr<sqlTable> ReadByLines(const std::vector<wxString>& lines)
{
    auto t = NewRich(false);
    for (const wxString& line : lines)
    {
        EXPECT_TRUE(t->LoadDumpLine(line));
        t->AddRow();
    }
    return t;
}

} // namespace sqlTableDumpTesting

using namespace sqlTableDumpTesting;

TEST(sqlTableDump, RichDumpAndReadBackAsBefore)
{
    auto t = NewRich(true);
    wxString dump;
    ASSERT_EQ(t->GetDump(dump), kRows);
    const std::string bytes = advCharset::ToUTF8(dump);
    EXPECT_EQ(Fingerprint(bytes), "08cf2600e8266731e82a302b5770e21aa2d78bb70797f5f01c0797bfe0f3a1fd") << bytes.substr(0, 600);

    // The stream form writes the same bytes.
    wxMemoryOutputStream memory;
    wxTextOutputStream stream(memory, wxEOL_UNIX, wxConvUTF8);
    t->WriteDump(stream);
    stream.Flush();
    std::string streamed(memory.GetSize(), '\0');
    memory.CopyTo(streamed.data(), streamed.size());
    EXPECT_EQ(streamed, bytes);

    const std::vector<wxString> lines = RowLines(dump);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kRows));
    auto back = ReadByLines(lines);
    const std::string described = DescribeTable(*back);
    EXPECT_EQ(Fingerprint(described), "8da2ebcf6db47af0fd7ed1278dc2972fba8286dcda4f388b908f35ff65ad8939")
        << described.substr(0, 600);
    wxString message;
    EXPECT_TRUE(t->CompareTable(back.get(), message)) << advCharset::ToUTF8(message);

    // Read in bulk from the whole dump, after its header: the same rows.
    auto bulk = NewRich(false);
    EXPECT_EQ(bulk->AppendDumpLines(dump, dump.find('\n') + 1), kRows);
    EXPECT_EQ(DescribeTable(*bulk, false), DescribeTable(*back, false));
}

// Lines the writer never makes read as they always did: parts missing or in
// surplus, numbers in other forms, texts in number columns, stray escapes.
TEST(sqlTableDump, OddLinesReadAsBefore)
{
    const std::vector<wxString> lines = {
        "",
        "|",
        "1",
        "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|",
        " 12 | 3 | 4.5 |a|b|c| 100 | 200 | 3 |x|y|z|w|",
        "+7|+8|+9.5|||+10|+11|+12|+13|||||",
        "12a|7x|1,5|||0x10|1:02.3|KO|abc|2024-01-02|2024/01/02 10:11:12|bad||",
        "99999999999|99999|1e400|||99999999999|99999999999|-99999999999|99999999999|||||",
        "-|-|-|-|-|-|-|-|-|-|-|-|-|",
        "-0|-0|-0|||-0|-0|-0|-0|||||",
        "\x1f|\x1f"
        "99|\x1f"
        "08|\x1f"
        "08\x1f|\x1f"
        "3|a\x08"
        "b|\x14|\x15|\x08||||",
        "1|2|3|4|5|6|7|8|9|10|11|12|13",
        "-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|",
        "-32768|-32769|40000|||123456789|-123456789|1234567890|-1234567890|||||",
        "1|2|3|4|5|6|7|8|9|10|11|12|13|\r",
    };
    auto t = ReadByLines(lines);
    const std::string described = DescribeTable(*t);
    auto bulk = NewRich(false);
    EXPECT_EQ(bulk->AppendDumpLines(Joined(lines), 0), static_cast<int>(lines.size()));
    EXPECT_EQ(DescribeTable(*bulk, false), DescribeTable(*t, false));
    // The last line may lack its line end; an empty text adds no row.
    auto last = NewRich(false);
    EXPECT_EQ(last->AppendDumpLines("1|2\n3|4", 0), 2);
    EXPECT_EQ(last->GetCellData(0, 1)->UnLoad(), "3");
    EXPECT_EQ(last->GetCellData(1, 1)->UnLoad(), "4");
    EXPECT_EQ(last->AppendDumpLines(wxString(), 0), 0);
    EXPECT_EQ(last->AppendDumpLines("3|\n", 4), 0);
    EXPECT_EQ(last->GetNbRows(), 2);
    EXPECT_EQ(Fingerprint(described), "816d7ae4f04c10cd32da38e7924c34c6c9badb4b5654d0d1b0a8bab0b8956967") << described;
}

// Each part (without escapes) is read into every kind of column as the
// column's own Load reads the same text, whatever shortcut the reader takes.
TEST(sqlTableDump, PartsReadAsTheirClassLoadsThem)
{
    const std::vector<wxString> parts = {
        "0", "-0", "7", "-1", "-2", "2147483647", "-2147483648", "999999999", "-999999999", "1234567890",
        "32767", "-32768", "40000", "-40000", "0012", "+5", " 12", "12 ", "1.5", "-2,25", "1e3", "abc", "-",
        "2024/01/02", "2024/02/30", "2023/02/29", "2024/02/29", "0000/01/01", "9999/12/31", "2024/13/45",
        "2024/00/00", "2024/01/02 10:11", "2024/01/02 99:99", "2024/01/02 10:11:12.345",
        "2024/01/02 23:59:59.999", "2024/01/02 10:11:12.3456", "2024/01/02 10:11:12", "2024-01-02",
        "20240102", "2024/1/2", "02/01/2024", "2024/01/02T10:11", L"2024/01/02 10:11:12.34\u00e9",
        L"caf\u00e9", "KO", "1:02.3", "+1.5", ".5", "-.5", "1.", "1e400", "-1e-400", "inf", "nan", "0x10",
        "1,000.5", "1E5", "--1", "+-1", "1e", "e5", "123456789012345678901234567890"};
    auto t = NewRich(false);
    const int columns = t->GetNbColumns();
    for (const wxString& part : parts)
        for (int c = 0; c < columns; ++c)
        {
            SCOPED_TRACE(advCharset::ToUTF8(part) + " in " + advCharset::ToUTF8(t->GetColumnName(c)));
            std::unique_ptr<sqlData> expected(t->GetRecord()->GetValue(c)->Clone());
            expected->SetNull(true);
            expected->Load(part);
            const wxString line = wxString('|', static_cast<size_t>(c)) + part + "|";
            ASSERT_TRUE(t->LoadDumpLine(line));
            const sqlData* read = t->GetRecord()->GetValue(c);
            EXPECT_EQ(read->IsNull(), expected->IsNull());
            EXPECT_EQ(advCharset::ToUTF8(read->UnLoad()), advCharset::ToUTF8(expected->UnLoad()));
            EXPECT_EQ(read->GetLong(-5), expected->GetLong(-5));
            EXPECT_EQ(t->AppendDumpLines(line), 1);
            const sqlData* cell = t->GetCellData(c, t->GetNbRows() - 1);
            EXPECT_EQ(cell->IsNull(), expected->IsNull());
            EXPECT_EQ(advCharset::ToUTF8(cell->UnLoad()), advCharset::ToUTF8(expected->UnLoad()));
        }
}

// Every value is written as its class's canonical text, dates outside the
// usual years and milliseconds and large doubles included.
TEST(sqlTableDump, ValuesWrittenAsTheirCanonicalText)
{
    auto t = std::make_unique<sqlTable>("T");
    t->AddColumnDate("D");
    t->AddColumnDatetime("Dt");
    t->AddColumn(new sqlField(new sqlSmallDatetime(), "S"));
    t->AddColumnChrono("Tps");
    t->AddColumnShort("C");
    t->AddColumnDouble("V");
    const int dates[][7] = {{2024, 1, 2, 3, 4, 5, 6},     {5, 12, 31, 23, 59, 59, 999}, {1, 1, 1, 0, 0, 0, 0},
                            {-5, 6, 7, 8, 9, 10, 11},     {9999, 2, 28, 1, 2, 3, 5000}, {10000, 1, 1, 0, 0, 0, 0},
                            {2024, 2, 29, 12, 30, 45, 50}};
    for (const auto& d : dates)
    {
        const int r = t->AddRow();
        for (int c = 0; c < 3; ++c)
            static_cast<sqlGenericDate*>(t->GetCellData(c, r))->Set(d[0], d[1], d[2], d[3], d[4], d[5], d[6]);
        t->GetCellData(3, r)->Load(wxString::Format("%d", d[0] - 6));
        t->SetCellShort(4, r, static_cast<int16_t>(-d[6]));
        t->SetCellDouble(5, r, d[0] / 7.0 - d[6] * 1e10);
    }
    wxString dump;
    t->GetDump(dump);
    wxString expected = "\\{T}\\7\n";
    for (int r = 0; r < t->GetNbRows(); ++r)
    {
        for (int c = 0; c < t->GetNbColumns(); ++c)
            expected << t->GetCellData(c, r)->UnLoad() << "|";
        expected << "\n";
    }
    EXPECT_EQ(advCharset::ToUTF8(dump), advCharset::ToUTF8(expected));
}

// In the backup's form a row of nulls only writes no line, though the
// header counts it, and each part is read trimmed, so that blanks alone
// give a null.
TEST(sqlTableDump, RowOfNullsAndTrimmedParts)
{
    sqlTable t("T");
    t.AddColumnLong("N");
    t.AddColumnChar("A");
    t.AddColumnChar("B");
    int r = t.AddRow();
    t.SetCellInt(0, r, 1);
    t.SetCell(2, r, "x");
    t.AddRow();
    wxString dump;
    EXPECT_EQ(t.GetDump(dump, true), 2);
    EXPECT_EQ(dump, "\\{T}\\2\n1||x|\n");
    // The table's own form keeps a line for it.
    dump.clear();
    EXPECT_EQ(t.GetDump(dump), 2);
    EXPECT_EQ(dump, "\\{T}\\2\n1||x|\n|||\n");

    ASSERT_TRUE(t.LoadDumpLine(" 7 | abc |   |", true));
    EXPECT_EQ(t.GetRecord()->GetValue(0)->GetLong(), 7);
    EXPECT_EQ(t.GetRecord()->GetValue(1)->UnLoad(), "abc");
    EXPECT_TRUE(t.GetRecord()->GetValue(2)->IsNull());
    ASSERT_TRUE(t.LoadDumpLine(" 7 | abc |   |"));
    EXPECT_EQ(t.GetRecord()->GetValue(1)->UnLoad(), " abc ");
    EXPECT_EQ(t.AppendDumpLines("1| a\x08 |\n2|\t|", 0, true), 2);
    EXPECT_EQ(t.GetCellData(1, 2)->UnLoad(), "a|");
    EXPECT_TRUE(t.GetCellData(1, 3)->IsNull());
}
