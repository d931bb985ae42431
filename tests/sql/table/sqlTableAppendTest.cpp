/*
 * Checks how a table takes in the rows of another, matching columns by the titles in the source's
 * first row or, without titles, by position. Source builds the giving table from literal rows, all
 * as text, and Target the receiving one, whose Dossard is a long, so that appending also converts.
 * Target cells for which the source has nothing end up null.
 */
#include <memory>

#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// An all-text source whose first row may hold titles.
std::unique_ptr<sqlTable> Source(std::initializer_list<std::initializer_list<const char*>> rows)
{
    // The first row fixes the number of columns, so at least one row must be given and no later
    // row may be longer.
    auto t = std::make_unique<sqlTable>("Source");
    const size_t width = rows.begin()->size();
    for (size_t c = 0; c < width; ++c)
        t->AddColumnChar(wxString::Format("C%d", static_cast<int>(c)));
    for (const auto& row : rows)
    {
        const int r = t->AddRow();
        int c = 0;
        for (const char* text : row)
        {
            // A nullptr leaves the cell as AddRow made it, while the column still advances: in
            // {nullptr, "Durand", nullptr} the name stays in column 1.
            if (text)
                t->SetCell(c, r, text);
            ++c;
        }
    }
    return t;
}

// Nom (text), Dossard (long).
std::unique_ptr<sqlTable> Target()
{
    auto t = std::make_unique<sqlTable>("Coureur");
    t->AddColumnChar("Nom");
    t->AddColumnLong("Dossard");
    return t;
}
} // namespace

TEST(sqlTableAppend, TitledSourceFillsColumnsByName)
{
    // The titles stand in the opposite order to the target's columns, so a copy by position would
    // put 12 into Nom.
    auto source = Source({{"Dossard", "Nom", "Age"}, {"12", "Martin", "30"}, {nullptr, "Durand", nullptr}});
    auto target = Target();
    target->AddRow(); // an existing row keeps its place and id
    AssertCounter asserts;
    EXPECT_TRUE(target->AppendRowsFrom(source.get(), true));
    // "Age" names no column: reported, skipped.
    EXPECT_EQ(asserts.Count(), 1);
    // The row already there and the two data rows: the title row itself is not appended.
    ASSERT_EQ(target->GetNbRows(), 3);
    EXPECT_EQ(target->GetCell(0, 1), "Martin");
    EXPECT_EQ(target->GetCellInt(1, 1), 12);
    EXPECT_EQ(target->GetCell(0, 2), "Durand");
    EXPECT_TRUE(target->IsCellNull(1, 2));
    // New rows, new ids; the record keeps the last appended values.
    EXPECT_EQ(target->GetRowId(1), 2);
    EXPECT_EQ(target->GetRowId(2), 3);
    EXPECT_EQ(target->GetRecord()->GetString(0), "Durand");
}

TEST(sqlTableAppend, TitleCasesAndShortSources)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<sqlTable> source;
        int rows;
        long asserts;
    };
    // The sources are unique_ptr and cannot be copied, so the loop below takes each case by
    // reference.
    Case cases[] = {
        {"title row only", Source({{"Nom", "Dossard"}}), 0, 0},
        {"no row at all", std::make_unique<sqlTable>("Empty"), 0, 0},
        {"title in another case", Source({{"nom", "Dossard"}, {"x", "3"}}), 1, 1},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto target = Target();
        AssertCounter asserts;
        // Having nothing to append is no failure: the call returns true for an empty source as
        // well.
        EXPECT_TRUE(target->AppendRowsFrom(c.source.get(), true));
        EXPECT_EQ(target->GetNbRows(), c.rows);
        EXPECT_EQ(asserts.Count(), c.asserts);
    }
    // The last case again, this time for its cells: "nom" does not match "Nom", so that column
    // stays null, but the row is still appended with its Dossard.
    auto target = Target();
    target->AppendRowsFrom(Source({{"nom", "Dossard"}, {"x", "3"}}).get(), true);
    EXPECT_TRUE(target->IsCellNull(0, 0));
    EXPECT_EQ(target->GetCellInt(1, 0), 3);

    EXPECT_FALSE(target->AppendRowsFrom(nullptr, true));
    EXPECT_FALSE(target->AppendRowsFrom(nullptr, false));
}

// Without titles the first row is data like the others, and the source's third column has no
// counterpart in the target and is ignored.
TEST(sqlTableAppend, UntitledSourceFillsByPosition)
{
    auto source = Source({{"a", "1", "extra"}, {"b", "not a number", "extra"}, {nullptr, "7", nullptr}});
    auto target = Target();
    EXPECT_TRUE(target->AppendRowsFrom(source.get(), false));
    ASSERT_EQ(target->GetNbRows(), 3);
    EXPECT_EQ(target->GetCell(0, 0), "a");
    EXPECT_EQ(target->GetCellInt(1, 0), 1);
    EXPECT_EQ(target->GetCell(0, 1), "b");
    EXPECT_TRUE(target->IsCellNull(0, 2));
    EXPECT_EQ(target->GetCellInt(1, 2), 7);

    // A narrower source leaves the other columns null.
    auto narrow = Source({{"z"}});
    EXPECT_TRUE(target->AppendRowsFrom(narrow.get(), false));
    EXPECT_EQ(target->GetCell(0, 3), "z");
    EXPECT_TRUE(target->IsCellNull(1, 3));

    // Appending a table to itself copies the rows it had.
    EXPECT_TRUE(target->AppendRowsFrom(target.get(), false));
    // The three rows and the narrow one make 4, which are appended once: 8. Rows added during the
    // call must not be read in turn, or it would never end.
    EXPECT_EQ(target->GetNbRows(), 8);
}
