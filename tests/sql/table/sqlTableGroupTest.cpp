/*
 * Checks how sqlTable groups rows: counters kept per key, counts of distinct values, group-bys
 * over runs of equal rows, and joins that merge two sorted tables. Tables are built from short
 * literal lists, and a column is read back as one comma-separated string, so that order, nulls and
 * values are compared together. Some of these calls sort the table they work on, so an expected
 * row order depends on the calls made before it in the same test.
 */
#include <memory>
#include <vector>

#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Dossard (long), Sexe (text), Club (text), one row per entry.
struct Entry
{
    int bib;
    const char* sex; // nullptr: null
    const char* club;
};

// The tests reach the columns by the plain indexes 0, 1 and 2. A text given as nullptr is not
// written: the cell keeps the null that a new row starts with.
std::unique_ptr<sqlTable> Competitors(std::initializer_list<Entry> entries)
{
    auto t = std::make_unique<sqlTable>("Coureur");
    t->AddColumnLong("Dossard");
    t->AddColumnChar("Sexe");
    t->AddColumnChar("Club");
    for (const Entry& e : entries)
    {
        const int r = t->AddRow();
        t->SetCellInt(0, r, e.bib);
        if (e.sex)
            t->SetCell(1, r, e.sex);
        if (e.club)
            t->SetCell(2, r, e.club);
    }
    return t;
}

// Joins the cells of one column in row order, with "-" for a null cell: keys 3, 1, null come out
// as "3,1,-".
wxString Column(const sqlTable& t, int column)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out += (r ? "," : "") + t.GetCell(column, r, wxString(), "-");
    return out;
}

// A negative value leaves the key null. The text is the name plus the row's position when it was
// added, so Longs("a", {2, 1, 2}) carries a0, a1, a2 and a cell can be traced to its source row
// after a sort or a join.
std::unique_ptr<sqlTable> Longs(const char* name, std::initializer_list<int> values)
{
    auto t = std::make_unique<sqlTable>(name);
    t->AddColumnLong(wxString("K") + name);
    t->AddColumnChar(wxString("V") + name);
    for (int v : values)
    {
        const int r = t->AddRow();
        if (v >= 0)
            t->SetCellInt(0, r, v);
        t->SetCell(1, r, wxString::Format("%s%d", name, r));
    }
    return t;
}
} // namespace

// ---------------------------------------------------------------- counters

TEST(sqlTableGroup, CounterOnSexe)
{
    auto t = Competitors({{1, "F", "A"}, {2, "H", "B"}, {3, "F", "A"}, {4, nullptr, "C"}, {5, "F", nullptr}});
    EXPECT_TRUE(t->SetCounter("Sexe"));
    const sqlTable* counter = t->GetCounter("Sexe");
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(counter->GetNbColumns(), 2);
    EXPECT_EQ(counter->GetColumnName(0), "Sexe");
    EXPECT_EQ(counter->GetColumnType(0), sqlTypeText);
    EXPECT_EQ(counter->GetColumnName(1), "_count_");
    EXPECT_EQ(counter->GetColumnType(1), sqlTypeLong);
    EXPECT_EQ(counter->GetColumnWidth(1), 5);
    // One row per distinct key, in sorted order, with the null key as a group of its own at the
    // end.
    EXPECT_EQ(Column(*counter, 0), "F,H,-");
    EXPECT_EQ(Column(*counter, 1), "3,1,1");
    // The count is the number of distinct keys, the total is the sum of their counts: 3 + 1 + 1 =
    // 5.
    EXPECT_EQ(t->GetCounterCount("Sexe"), 3);
    EXPECT_EQ(t->GetCounterTotal("Sexe"), 5);
    EXPECT_EQ(t->GetCounterValue("Sexe", "F", ','), 3);
    EXPECT_EQ(t->GetCounterValue("Sexe", " H ", ','), 1);
    EXPECT_EQ(t->GetCounterValue("Sexe", "", ','), 1);
    EXPECT_EQ(t->GetCounterValue("Sexe", "X", ','), 0);
    EXPECT_EQ(t->GetCounterValueAt("Sexe", 1), 1);
    // The counter lives among the derived tables, not among the rows.
    EXPECT_NE(t->GetDerivedTables(), nullptr);
    // Without keep order the rows stay sorted by the key.
    EXPECT_EQ(Column(*t, 1), "F,F,F,H,-");
}

TEST(sqlTableGroup, CounterOverTwoColumnsNamesAndOrder)
{
    auto t = Competitors({{1, "F", "A"}, {2, "H", "B"}, {3, "F", "A"}, {4, "F", "B"}});
    EXPECT_TRUE(t->SetCounter("Sexe,Club", "parClub", true));
    // Keep order: the rows are back in their order, without the saved-order
    // column.
    EXPECT_EQ(Column(*t, 0), "1,2,3,4");
    EXPECT_EQ(t->GetNbColumns(), 3);
    EXPECT_EQ(t->GetCounterValue("parClub", "F,A", ','), 2);
    EXPECT_EQ(t->GetCounterValue("parClub", "F;B", ';'), 1);
    {
        AssertCounter asserts;
        EXPECT_EQ(t->GetCounterValue("parClub", "F", ','), 0);
        EXPECT_EQ(asserts.Count(), 1);
    }
    {
        AssertCounter asserts;
        EXPECT_EQ(t->GetCounterValue("nowhere", "F", ','), 0);
        EXPECT_EQ(t->GetCounterValueAt("parClub", 9), 0);
        EXPECT_EQ(asserts.Count(), 2);
    }
    // A counter never made is made from the columns its name lists.
    EXPECT_EQ(t->GetCounter("Club"), nullptr);
    EXPECT_EQ(t->GetCounterCount("Club"), 2);
    EXPECT_EQ(t->GetCounterValue("Club", "B", ',', true), 2);
    EXPECT_EQ(Column(*t, 0), "1,2,3,4");

    // A counter of the same name replaces the earlier one.
    t->SetCellNull(1, 1);
    // One key column plus the count makes two columns, where the replaced counter had three. The
    // row just set to null still counts in the total.
    EXPECT_TRUE(t->SetCounter("Sexe", "parClub"));
    EXPECT_EQ(t->GetCounter("parClub")->GetNbColumns(), 2);
    EXPECT_EQ(t->GetCounterTotal("parClub"), 4);

    auto empty = Competitors({});
    EXPECT_TRUE(empty->SetCounter("Sexe"));
    EXPECT_EQ(empty->GetCounterCount("Sexe"), 0);
}

// ---------------------------------------------------------------- value counts

TEST(sqlTableGroup, CountValuesIgnoresNulls)
{
    auto t = Longs("a", {3, 1, -1, 3});
    std::unique_ptr<sqlTable> counts(t->CountValues(0));
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->GetName(), "");
    EXPECT_EQ(counts->GetColumnName(0), "Ka");
    EXPECT_EQ(counts->GetColumnName(1), "Nb");
    // Shown order and stored order differ: the count is displayed first, while index 0 still
    // reaches the key.
    EXPECT_EQ(counts->GetVisibleColumnName(0), "Nb");
    EXPECT_EQ(counts->GetVisibleColumnName(1), "Ka");
    EXPECT_EQ(Column(*counts, 0), "1,3");
    EXPECT_EQ(Column(*counts, 1), "1,2");

    // Into a given target: its rows go, its columns stay.
    t->SetCellInt(0, 2, 2);
    EXPECT_EQ(t->CountValuesByName("Ka", counts.get()), counts.get());
    EXPECT_EQ(Column(*counts, 0), "1,2,3");
    // The write hit row 2, the former null, so the first count had left t in its original order:
    // the keys are now 3, 1, 2, 3. Had the rows stayed sorted, row 2 would have held one of the 3s
    // and each value would count once.
    EXPECT_EQ(Column(*counts, 1), "1,1,2");

    AssertCounter asserts;
    EXPECT_EQ(t->CountValues(7), nullptr);
    EXPECT_EQ(t->CountValuesByName("nothing"), nullptr);
    EXPECT_GE(asserts.Count(), 2);
}

TEST(sqlTableGroup, CountValuesMergesValuesThatCompareEqual)
{
    // Texts that read as the same number are one value for a numeric text.
    sqlTable t("Dossards");
    t.AddColumnCharNumber("Bib");
    for (const char* text : {"10", "9", "010", "9"})
        t.SetCell(0, t.AddRow(), text);
    std::unique_ptr<sqlTable> counts(t.CountValues(0));
    // Each value keeps the text of its first row.
    EXPECT_EQ(Column(*counts, 0), "9,10");
    // "10" and "010" make one value counted twice. As a number 9 sorts before 10, though "10"
    // comes first as text.
    EXPECT_EQ(Column(*counts, 1), "2,2");
}

// ---------------------------------------------------------------- group-bys

TEST(sqlTableGroup, GroupBysOverRunsOfEqualRows)
{
    auto t = Competitors({{1, "F", "A"}, {2, "F", "A"}, {3, "F", "B"}, {4, "H", "B"}, {5, nullptr, "B"}});
    // Each call returns the index of the new group-by. By Sexe and Club the five rows fall into
    // four runs (0-1, 2, 3, 4), by Sexe into three (0-2, 3, 4), and with no key column the whole
    // table is one run.
    EXPECT_EQ(t->GroupBy("Sexe, Club"), 0);
    EXPECT_EQ(t->GroupBy(1), 1);
    EXPECT_EQ(t->GroupBy(sqlIndexArray{}), 2);
    EXPECT_EQ(t->GetGroupByCount(), 3);
    EXPECT_EQ(t->GetGroupBys().m_entries[0]->m_name, "Sexe,Club");
    EXPECT_EQ(t->GetGroupByByName("Sexe"), t->GetGroupBy(1));
    EXPECT_EQ(t->GetGroupCount(0), 4);
    EXPECT_EQ(t->GetGroupCount(1), 3);
    EXPECT_EQ(t->GetGroupCount(2), 1);
    const sqlGroup* g = t->GetGroup(0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_first, 0);
    EXPECT_EQ(g->m_last, 1);
    g = t->GetGroup(1, 2);
    EXPECT_EQ(g->m_first, 4);
    EXPECT_EQ(g->m_last, 4);

    {
        AssertCounter asserts;
        EXPECT_EQ(t->GetGroupCount(5), 0);
        EXPECT_EQ(t->GetGroup(0, 9), nullptr);
        // A column index that does not exist asserts, yet a group-by is still added, at index 3,
        // with the whole table as one group. That is why three remain after the removal below.
        EXPECT_EQ(t->GroupBy(sqlIndexArray{-1}), 3);
        EXPECT_EQ(t->GetGroupCount(3), 1);
        EXPECT_GE(asserts.Count(), 3);
    }
    t->RemoveGroupByByName("Sexe");
    EXPECT_EQ(t->GetGroupByCount(), 3);
    EXPECT_EQ(t->GetGroupByByName("Sexe"), nullptr);
    t->RemoveGroupBy(0);
    EXPECT_EQ(t->GetGroupByCount(), 2);

    auto empty = Competitors({});
    EXPECT_EQ(empty->GetGroupCount(empty->GroupBy(1)), 0);
}

// ---------------------------------------------------------------- merge join

TEST(sqlTableGroup, MergeJoinKinds)
{
    // Kind 0 keeps the matching rows, 1 adds the unmatched rows of this side, 2 those of the other
    // side, 3 both. With keys 2,1,2 against 3,2, the single 2 on the right is repeated for each 2
    // on the left; 1 and 3 have no partner and appear beside nulls.
    struct Case
    {
        int kind;
        const char* left;  // keys of this side, "-" for none
        const char* right; // keys of the other side
    } cases[] = {
        {3, "1,2,2,-", "-,2,2,3"},
        {1, "1,2,2", "-,2,2"},
        {2, "2,2,-", "2,2,3"},
        {0, "2,2", "2,2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        auto left = Longs("a", {2, 1, 2});
        auto right = Longs("b", {3, 2});
        std::unique_ptr<sqlTable> joined(left->MergeJoin(0, right.get(), 0, c.kind));
        ASSERT_NE(joined, nullptr);
        ASSERT_EQ(joined->GetNbColumns(), 4);
        EXPECT_EQ(joined->GetColumnName(2), "Kb");
        EXPECT_EQ(Column(*joined, 0), c.left);
        EXPECT_EQ(Column(*joined, 2), c.right);
        // Both tables are left sorted, without their group-bys.
        EXPECT_EQ(Column(*left, 0), "1,2,2");
        EXPECT_EQ(Column(*right, 0), "2,3");
        EXPECT_EQ(left->GetGroupByCount(), 0);
        EXPECT_EQ(right->GetGroupByCount(), 0);
    }
}

TEST(sqlTableGroup, MergeJoinCopiesCellsAndMatchesNullKeys)
{
    auto left = Longs("a", {1, -1});
    auto right = Longs("b", {-1, 2});
    std::unique_ptr<sqlTable> joined(left->MergeJoin("Ka", right.get(), "Kb", 3));
    ASSERT_NE(joined, nullptr);
    // The null keys match each other: the third row holds a1 and b0 together. The key columns
    // alone could not show it, since an unmatched side also reads as "-".
    EXPECT_EQ(Column(*joined, 0), "1,-,-");
    EXPECT_EQ(Column(*joined, 1), "a0,-,a1");
    EXPECT_EQ(Column(*joined, 2), "-,2,-");
    EXPECT_EQ(Column(*joined, 3), "-,b1,b0");

    AssertCounter asserts;
    EXPECT_EQ(left->MergeJoin(0, right.get(), 1, 3), nullptr); // long with text
    EXPECT_EQ(left->MergeJoin(sqlIndexArray{0}, right.get(), sqlIndexArray{0, 1}, 3), nullptr);
    EXPECT_EQ(left->MergeJoin(0, nullptr, 0, 3), nullptr);
    EXPECT_EQ(asserts.Count(), 3);
}
