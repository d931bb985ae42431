// The paste dialog's rules without a window: delimiters, the parse of
// pasted lines (header matching, LF and CR LF, empty and ragged lines, big
// texts), column mapping, the unmapped-column check and the menu entries.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "advGridPasteModel.h"
#include "sqlTable.h"

namespace paste = advGridPasteModel;

namespace
{
// The targets (nom, "Nom") and (prenom, "Prénom").
void AddNamedTargets(sqlTable& targets)
{
    paste::InitTargets(targets);
    paste::AddTarget(targets, "nom", "Nom");
    paste::AddTarget(targets, "prenom", wxString::FromUTF8("Prénom"));
}

// Names of the paste table's columns, then "name/label".
std::vector<wxString> ColumnsOf(const sqlTable& table)
{
    std::vector<wxString> out;
    for (int c = 0; c < table.GetNbColumns(); ++c)
        out.push_back(table.GetColumnName(c) + "/" + table.GetColumnLabel(c));
    return out;
}

// Each row's cells joined by "|", a null cell as "~".
std::vector<wxString> CellsOf(const sqlTable& table)
{
    std::vector<wxString> out;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        wxString line;
        for (int c = 0; c < table.GetNbColumns(); ++c)
            line += (c ? "|" : "") + (table.IsCellNull(c, r) ? wxString("~") : table.GetCell(c, r));
        out.push_back(line);
    }
    return out;
}
} // namespace

TEST(advGridPasteModel, TheDelimiterOfTheOptions)
{
    EXPECT_EQ(paste::Delimiter(false, false, "|"), '\t');
    EXPECT_EQ(paste::Delimiter(true, false, "|"), ';');
    EXPECT_EQ(paste::Delimiter(false, true, "|"), '|');
    // Only the first character typed counts; an empty special text is tab.
    EXPECT_EQ(paste::Delimiter(false, true, "#!"), '#');
    EXPECT_EQ(paste::Delimiter(false, true, ""), '\t');
}

TEST(advGridPasteModel, HeaderLineMatchedAgainstTheTargets)
{
    sqlTable targets;
    AddNamedTargets(targets);
    sqlTable table;
    const wxString text = wxString::FromUTF8("Nom\tPrénom\tClub\r\nMARTIN\tLéa\tSC Annecy\r\n\r\nDURAND\tTom\r\n");
    ASSERT_TRUE(paste::Parse(text, '\t', true, targets, table));
    EXPECT_EQ(ColumnsOf(table),
              (std::vector<wxString>{"nom/Nom", wxString::FromUTF8("prenom/Prénom"), "\"Club\"/\"Club\""}));
    EXPECT_EQ(CellsOf(table),
              (std::vector<wxString>{wxString::FromUTF8("MARTIN|Léa|SC Annecy"), "~|~|~", "DURAND|Tom|~"}));
    EXPECT_EQ(table.GetColumnWidth(0), 12);
    EXPECT_EQ(paste::FirstUnmappedColumn(table), -1);
    // A header equal to a target's name takes it too; a separator matches nothing.
    sqlTable withSeparator;
    AddNamedTargets(withSeparator);
    paste::AddTarget(withSeparator, "", "");
    ASSERT_TRUE(paste::Parse("prenom;;x\n1;2;3", ';', true, withSeparator, table));
    EXPECT_EQ(ColumnsOf(table),
              (std::vector<wxString>{wxString::FromUTF8("prenom/Prénom"), "\"\"/\"\"", "\"x\"/\"x\""}));
}

TEST(advGridPasteModel, WithoutHeaderEveryColumnWaitsForItsTarget)
{
    sqlTable targets;
    AddNamedTargets(targets);
    sqlTable table;
    ASSERT_TRUE(paste::Parse("a\tb\nc\td\te\n", '\t', false, targets, table));
    EXPECT_EQ(ColumnsOf(table), (std::vector<wxString>{"_col_0/col1", "_col_1/col2"}));
    // Extra fields are dropped.
    EXPECT_EQ(CellsOf(table), (std::vector<wxString>{"a|b", "c|d"}));
    EXPECT_EQ(paste::FirstUnmappedColumn(table), 0);
    EXPECT_EQ(paste::UnmappedMessage(0), "Aucune Concordance pour la colonne 1 !");

    EXPECT_TRUE(paste::MapColumn(table, 0, targets, 1));
    EXPECT_EQ(paste::FirstUnmappedColumn(table), 1);
    EXPECT_TRUE(paste::MapColumn(table, 1, targets, 0));
    EXPECT_EQ(paste::FirstUnmappedColumn(table), -1);
    EXPECT_EQ(ColumnsOf(table), (std::vector<wxString>{wxString::FromUTF8("prenom/Prénom"), "nom/Nom"}));
    // The values never move.
    EXPECT_EQ(CellsOf(table), (std::vector<wxString>{"a|b", "c|d"}));
    for (const auto& [column, target] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
        EXPECT_FALSE(paste::MapColumn(table, column, targets, target)) << column << " " << target;
}

TEST(advGridPasteModel, LinesAndFieldsAtTheEdges)
{
    sqlTable targets;
    AddNamedTargets(targets);
    struct Case
    {
        const char* text;
        wxChar delimiter;
        std::vector<wxString> cells;
    } cases[] = {
        // LF and CR LF alike; trailing break adds no row.
        {"a;b\n", ';', {"a|b"}},
        {"a;b\r\n", ';', {"a|b"}},
        {"a;b", ';', {"a|b"}},
        // A line of CR alone, an empty line: rows of nulls.
        {"a;b\r\n\r\nc;d", ';', {"a|b", "~|~", "c|d"}},
        {"a;b\n\nc;d\n", ';', {"a|b", "~|~", "c|d"}},
        // Blanks trimmed; an empty inner field is null, fewer fields are null.
        {"  a ; b \t\n ; x\nz\n", ';', {"a|b", "~|x", "z|~"}},
        // Runs of blanks with a blank delimiter are skipped.
        {"a  b   c\n", ' ', {"a|b|c"}},
        // Quotes and backslashes are plain characters.
        {"O'Brien\tC:\\temp\\x\t\"q\"", '\t', {"O'Brien|C:\\temp\\x|\"q\""}},
    };
    for (const Case& c : cases)
    {
        sqlTable table;
        ASSERT_TRUE(paste::Parse(c.text, c.delimiter, false, targets, table)) << c.text;
        EXPECT_EQ(CellsOf(table), c.cells) << c.text;
    }
}

TEST(advGridPasteModel, NothingToParseLeavesTheTable)
{
    sqlTable targets;
    AddNamedTargets(targets);
    sqlTable table;
    ASSERT_TRUE(paste::Parse("a\tb\n1\t2", '\t', true, targets, table));
    EXPECT_FALSE(paste::Parse("", '\t', true, targets, table));
    EXPECT_EQ(table.GetNbColumns(), 2);
    EXPECT_EQ(table.GetNbRows(), 1);
    // A parse again starts from nothing: no column or row of the last one.
    ASSERT_TRUE(paste::Parse("x\n", '\t', true, targets, table));
    EXPECT_EQ(table.GetNbColumns(), 1);
    EXPECT_EQ(table.GetNbRows(), 0);
}

TEST(advGridPasteModel, MenuEntriesOfAColumn)
{
    sqlTable targets;
    AddNamedTargets(targets);
    paste::AddTarget(targets, "", "");
    paste::AddTarget(targets, "club", "Club");
    sqlTable table;
    ASSERT_TRUE(paste::Parse("Nom\tx", '\t', true, targets, table));
    const auto entries = paste::MenuEntries(targets, table, 0);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].checked);
    EXPECT_EQ(entries[0].label, "Nom");
    EXPECT_FALSE(entries[1].checked);
    EXPECT_TRUE(entries[2].separator);
    EXPECT_EQ(entries[3].target, 3);
    EXPECT_TRUE(entries[3].choosable);
}

TEST(advGridPasteModel, OnlyTheFirstTargetsCanBeChosen)
{
    sqlTable targets;
    paste::InitTargets(targets);
    for (int i = 0; i < paste::kChoosableTargets + 1; ++i)
        paste::AddTarget(targets, wxString::Format("t%d", i), wxString::Format("T%d", i));
    sqlTable table;
    ASSERT_TRUE(paste::Parse("a\n", '\t', false, targets, table));
    const auto entries = paste::MenuEntries(targets, table, 0);
    ASSERT_EQ(entries.size(), 258u);
    EXPECT_TRUE(entries[256].choosable);
    EXPECT_FALSE(entries[257].choosable);
    EXPECT_FALSE(paste::MapColumn(table, 0, targets, 257));
    EXPECT_EQ(table.GetColumnName(0), "_col_0");
    EXPECT_TRUE(paste::MapColumn(table, 0, targets, 256));
    EXPECT_EQ(table.GetColumnName(0), "t256");
}

TEST(advGridPasteModel, FiveMegabytesParseWithoutLoss)
{
    // 210 lines of 12 fields of 1,000-odd accented letters: over 5 MB as the
    // clipboard carries them (UTF-8).
    const std::wstring field(1000, L'\u00e9');
    std::wstring built;
    const int lines = 210;
    built.reserve(static_cast<size_t>(lines) * 12 * 1010);
    for (int k = 0; k < lines; ++k)
    {
        for (int i = 0; i < 12; ++i)
            built += (i ? L"\t" : L"") + std::to_wstring(k) + L":" + std::to_wstring(i) + field;
        built += L"\r\n";
    }
    const wxString text(built);
    ASSERT_GT(text.utf8_str().length(), 5u * 1000 * 1000);
    sqlTable targets;
    AddNamedTargets(targets);
    sqlTable table;
    ASSERT_TRUE(paste::Parse(text, '\t', false, targets, table));
    ASSERT_EQ(table.GetNbRows(), lines);
    ASSERT_EQ(table.GetNbColumns(), 12);
    size_t total = 0;
    for (int r = 0; r < lines; ++r)
        for (int c = 0; c < 12; ++c)
            total += table.GetCell(c, r).length();
    // Every character but the delimiters and line ends.
    EXPECT_EQ(total, text.length() - static_cast<size_t>(lines) * (11 + 2));
    EXPECT_EQ(table.GetCell(11, lines - 1), wxString::Format("%d:11", lines - 1) + wxString(field));
}
