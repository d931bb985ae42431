/*
 * Checks the SQL fragments and key texts that sqlTable derives from its primary and foreign keys,
 * and how it reports duplicate keys. Clauses are compared to the character, blanks included: a
 * primary key clause ends right after its last value, a foreign key clause ends with a blank.
 * Values come from a row or, with row -1, from the table's column record, which has to be filled
 * first.
 */
#include <memory>
#include <string>
#include <vector>

#include "advCharset.h"
#include "testMessageLines.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Resultat: Code_evenement (long), Dossard (long), Nom (text), Code_epreuve (long).
std::unique_ptr<sqlTable> Results()
{
    // The index lists in the tests rely on this order: {0, 3} here corresponds to {0, 1} in
    // Epreuve.
    auto t = std::make_unique<sqlTable>("Resultat");
    t->AddColumnLong("Code_evenement");
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Nom");
    t->AddColumnLong("Code_epreuve");
    return t;
}

// Epreuve: Code_evenement (long), Code (long), Libelle (text).
std::unique_ptr<sqlTable> Events()
{
    auto t = std::make_unique<sqlTable>("Epreuve");
    t->AddColumnLong("Code_evenement");
    t->AddColumnLong("Code");
    t->AddColumnChar("Libelle");
    return t;
}
} // namespace

TEST(sqlTableKeys, PrimaryColumnsAndWhere)
{
    auto t = Results();
    EXPECT_EQ(t->GetPrimaryColumns(","), "");
    // Without a primary key the keyword comes out alone, with no condition after it.
    EXPECT_EQ(t->GetPrimaryWhere(0), " Where ");
    t->SetPrimary("Code_evenement,Dossard");
    EXPECT_EQ(t->GetPrimaryColumns(","), "Code_evenement,Dossard");
    EXPECT_EQ(t->GetPrimaryColumns(" | "), "Code_evenement | Dossard");

    const int r = t->AddRow();
    t->SetCellInt(0, r, 12);
    t->SetCellInt(1, r, 7);
    EXPECT_EQ(t->GetPrimaryWhere(r), " Where Code_evenement=12 And Dossard=7");

    // The column record stands for a negative row.
    t->GetRecord()->SetLong(0, 3);
    t->GetRecord()->SetNull(1);
    EXPECT_EQ(t->GetPrimaryWhere(-1), " Where Code_evenement=3 And Dossard=null");

    // A text key carries its escaped literal.
    t->SetPrimary("Nom");
    t->SetCell(2, r, "O'Neil");
    EXPECT_EQ(t->GetPrimaryWhere(r), " Where Nom='O''Neil'");
}

TEST(sqlTableKeys, ForeignKeyWhereCases)
{
    // Own table: N (long), T (text); referenced table: RN (long), RT (text).
    struct Case
    {
        const char* name;
        int ownColumn;
        int referencedColumn;
        // true names the referenced column (RN, RT) in the clause, false the own one (N, T); the
        // value is the own cell's either way.
        bool referenced;
        bool null;
        wxString text; // the own cell's text
        wxString where;
    } cases[] = {
        {"number to number", 0, 0, false, false, "12", " Where N=12 "},
        {"number, referenced name", 0, 0, true, false, "12", " Where RN=12 "},
        {"text with a quote", 1, 1, false, false, "O'Neil", " Where T='O''Neil' "},
        {"text of a number to a numeric column", 1, 0, true, false, " 42 ", " Where RN=42 "},
        {"text that is no number to a numeric column", 1, 0, true, false, "1 or 1=1", " Where RN='1 or 1=1' "},
        {"text of a decimal to a numeric column", 1, 0, true, false, "2,5", " Where RN=2.500000 "},
        {"number to a text column", 0, 1, true, false, "12", " Where RT='12' "},
        {"null number", 0, 0, false, true, "", " Where N=null "},
        {"null text", 1, 1, false, true, "", " Where T=null "},
        {"backslash stays", 1, 1, false, false, "a\\", " Where T='a\\' "},
    };
    // The literal follows the type of the referenced column: the number 12 is quoted for RT. For
    // the numeric RN, the text " 42 " becomes 42 and "2,5" becomes 2.500000, while a text that is
    // no number as a whole stays a quoted literal.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before own and so destroyed after it, which keeps the pointer given to the
        // foreign key valid.
        sqlTable target("Ref");
        target.AddColumnLong("RN");
        target.AddColumnChar("RT");
        sqlTable own("Own");
        own.AddColumnLong("N");
        own.AddColumnChar("T");
        const int r = own.AddRow();
        if (!c.null)
            own.SetCell(c.ownColumn, r, c.text);
        own.AddForeignKeyColumn(c.ownColumn, &target, c.referencedColumn);
        EXPECT_EQ(advCharset::ToUTF8(own.GetForeignKeyWhere(own.GetForeignKey(0), r, c.referenced)),
                  advCharset::ToUTF8(c.where));
    }
}

TEST(sqlTableKeys, ForeignKeyWhereOverTwoColumnsAndTheRecord)
{
    auto events = Events();
    auto results = Results();
    // The two lists pair up by position: column 0 with 0, column 3 with 1.
    results->AddForeignKey({0, 3}, events.get(), {0, 1});
    const sqlForeignKey* key = results->GetForeignKey(0);
    const int r = results->AddRow();
    results->SetCellInt(0, r, 12);
    results->SetCellInt(3, r, 4);
    EXPECT_EQ(results->GetForeignKeyWhere(key, r, false), " Where Code_evenement=12 And Code_epreuve=4 ");
    EXPECT_EQ(results->GetForeignKeyWhere(key, r, true), " Where Code_evenement=12 And Code=4 ");
    results->CopyRowToRecord(r);
    // The record now differs from the row, 9 against 4, so the next clause shows which of them row
    // -1 reads.
    results->GetRecord()->SetLong(3, 9);
    EXPECT_EQ(results->GetForeignKeyWhere(key, -1, true), " Where Code_evenement=12 And Code=9 ");
    EXPECT_EQ(results->GetForeignKeyWhere(nullptr, r, true), "");

    EXPECT_EQ(results->GetForeignKeyText(key), "Code_evenement, Code_epreuve (Epreuve : Code_evenement, Code)");
    EXPECT_EQ(results->GetForeignKeyText(nullptr), "");

    results->RemoveAllForeignKeys();
    EXPECT_EQ(results->GetNbForeignKeys(), 0);
}

TEST(sqlTableKeys, RowKeyTextsAndColumnLists)
{
    auto t = Results();
    const int r = t->AddRow();
    t->SetCellInt(0, r, 12);
    t->SetCell(2, r, "Nom");
    // The null Dossard leaves its place empty between the two separators, so the later fields keep
    // their positions.
    EXPECT_EQ(t->GetRowKeyText(r, {0, 1, 2}), "12||Nom");
    EXPECT_EQ(t->GetRowKeyText(t->GetRow(r), {2, 0}), "Nom|12");
    t->GetRecord()->SetLong(1, 5);
    EXPECT_EQ(t->GetRowKeyText(-1, {1}), "5");

    EXPECT_EQ(t->GetColumnNames({1, 0}), "Dossard,Code_evenement");
    t->SetColumnLabel(2, "Nom complet");
    t->SetColumnLabel(1, "Dossard");
    EXPECT_EQ(t->GetColumnsList("", false), "Code_evenement,Dossard,Nom,Code_epreuve");
    // A label is added where it differs from the column's name: Nom gets one, while Dossard,
    // labelled with its own name, does not.
    EXPECT_EQ(t->GetColumnsList("r", true), "r.Code_evenement,r.Dossard,r.Nom Nom complet,r.Code_epreuve");
    EXPECT_EQ(t->GetColumnsListWithTable(false),
              "Resultat.Code_evenement,Resultat.Dossard,Resultat.Nom,Resultat.Code_epreuve");
}

TEST(sqlTableKeys, SettingThePrimaryKey)
{
    auto t = Results();
    // The key keeps the order of the list, not that of the columns in the table.
    t->SetPrimaryColumns({3, 1});
    EXPECT_EQ(t->GetPrimary(), (sqlIndexArray{3, 1}));
    t->SetPrimaryColumn(2);
    EXPECT_EQ(t->GetPrimary(), (sqlIndexArray{2}));
    {
        AssertCounter asserts;
        // Column 9 does not exist: it is reported and left out, and the valid column still becomes
        // the key.
        t->SetPrimaryColumns({0, 9});
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_EQ(t->GetPrimary(), (sqlIndexArray{0}));
    }
    const int styles[] = {65, 81, 65, 17};
    for (int c = 0; c < 4; ++c)
        t->SetColumnStyle(c, styles[c]);
    // Replaces the key {0} by the columns styled 81 and 17; the two styled 65 are left out.
    t->SetPrimaryFromStyle();
    EXPECT_EQ(t->GetPrimary(), (sqlIndexArray{1, 3}));
}

TEST(sqlTableKeys, DuplicatePrimaryKeysMakeOneReport)
{
    // Each check gets a fresh table, since CheckPrimaryDuplicates leaves the rows sorted by the
    // key.
    auto make = [](std::initializer_list<int> bibs) {
        auto t = Results();
        t->SetPrimary("Dossard");
        for (int bib : bibs)
            t->SetCellInt(1, t->AddRow(), bib);
        return t;
    };
    {
        auto t = make({3, 2, 1});
        MessageLines sink;
        EXPECT_FALSE(t->CheckPrimaryDuplicates(&sink));
        EXPECT_TRUE(sink.lines.empty());
        // Left sorted by the key.
        EXPECT_EQ(t->GetCell(1, 0), "1");
    }
    {
        auto t = make({2, 1, 3, 2});
        MessageLines sink;
        EXPECT_TRUE(t->CheckPrimaryDuplicates(&sink));
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
        // Sorted, the keys are 1, 2, 2, 3. The entry "2 2" is the row position of the repeat,
        // counted from 0 after the sort, then its key.
        EXPECT_EQ(sink.lines[0].first, "sqlTable::CheckPrimaryDuplicates : Erreur Primary : 1 doublon(s) dans la "
                                       "table Resultat : 2 2");
    }
    {
        // Hundreds of duplicates still make one line, and no box.
        RecordingPrompt prompt;
        auto t = make({});
        // Two keys, 0 and 1, with 150 rows each: the first row of each is no duplicate, so 2 * 149
        // = 298 are counted. The list of entries is cut short with an ellipsis.
        for (int i = 0; i < 300; ++i)
            t->SetCellInt(1, t->AddRow(), i % 2);
        MessageLines sink;
        EXPECT_TRUE(t->CheckPrimaryDuplicates(&sink));
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_TRUE(sink.lines[0].first.Contains(": 298 doublon(s)"));
        EXPECT_TRUE(sink.lines[0].first.EndsWith("; ..."));
        EXPECT_TRUE(prompt.entries.empty());
    }
    {
        // Without a sink: a single box.
        RecordingPrompt prompt;
        auto t = make({5, 5, 5});
        EXPECT_TRUE(t->CheckPrimaryDuplicates());
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].caption, "Erreur");
        // Three rows with key 5 give two duplicates, at sorted rows 1 and 2.
        EXPECT_TRUE(prompt.entries[0].text.EndsWith("2 doublon(s) dans la table Resultat : 1 5; 2 5"));
    }
}
