// The data grid's filter rules without a window: the alternatives of a
// filter, the view of the rows filtered columns keep (cells in their
// column's format), the value dialog's preselection, its filter text and
// its search.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "advGridFilterModel.h"
#include "sqlTable.h"

namespace filter = advGridFilterModel;

namespace
{
using Texts = std::vector<wxString>;

// Nom, Dossard, Points (one decimal), Temps (a chrono in thousandths).
std::unique_ptr<sqlTable> FilterModelTable()
{
    auto table = std::make_unique<sqlTable>("t");
    table->AddColumnChar("Nom", 30);
    table->AddColumnLong("Dossard");
    table->AddColumnDouble("Points");
    table->SetColumnFormat(2, "%.1f");
    table->AddColumnChrono("Temps");
    const char* names[] = {"Abc", "cab", "XAB", "Dupont", "Abc", ""};
    for (int r = 0; r < 6; ++r)
    {
        const int i = table->AddRow();
        if (names[r][0])
            table->SetCell(0, i, names[r]);
        table->SetCellInt(1, i, 105 - r);
        table->SetCellDouble(2, i, r % 3 + 0.5);
        table->SetCellInt(3, i, 60000 + 1000 * r);
    }
    return table;
}

Texts ColumnOf(const sqlTable& table, int column)
{
    Texts texts;
    for (int r = 0; r < table.GetNbRows(); ++r)
        texts.push_back(table.GetCell(column, r));
    return texts;
}
} // namespace

// An empty alternative ("A|", "|A", "|") matches an empty cell wherever it
// stands.
TEST(GridFilterModel, AlternativesNumbersAndTexts)
{
    struct Case
    {
        const char* filter;
        const char* text;
        bool match;
    } cases[] = {
        {"12,5 | 13", "12.50", true},
        {"12,5 | 13", "12,5", true},
        {"12,5|13", "13", true},
        {"12,5|13", "013", false},
        {"abc", "0.00", false},
        {"A|B", "B", true},
        {"A|B", "b", false},
        {"A|B", "AB", false},
        {"1:00.00", "1:00.00", true},
        {"1:00.0", "1:00.00", false},
        {"0", "0.00", true},
        {"A|", "", true},
        {"|A", "", true},
        {"A||B", "", true},
        {"|", "", true},
        {"|", "A", false},
        {"A|", "A", true},
        {"A", "", false},
        {"A|B", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter::Matches(c.filter, c.text), c.match) << c.filter << " / " << c.text;
}

// The view keeps the rows every filter matches, compares the text a cell
// shows in its column's format, leaves out empty filters and unknown
// columns, and never changes the source.
TEST(GridFilterModel, TheViewKeepsRowsEveryFilterMatches)
{
    const auto table = FilterModelTable();
    struct Case
    {
        const char* what;
        std::vector<filter::ColumnFilter> filters;
        Texts names;
    };
    const Case cases[] = {
        {"alternatives", {{"Nom", "Abc | XAB"}}, {"Abc", "XAB", "Abc"}},
        {"two columns", {{"Nom", "Abc|XAB"}, {"Dossard", "105|103"}}, {"Abc", "XAB"}},
        {"number in its format", {{"Points", "1,5"}}, {"cab", "Abc"}},
        {"the empty value", {{"Nom", "|"}}, {""}},
        {"empty filter and unknown column left out",
         {{"Nom", ""}, {"Absent", "x"}},
         {"Abc", "cab", "XAB", "Dupont", "Abc", ""}},
        {"nothing matches", {{"Dossard", "999"}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<sqlTable> view(filter::FilterView(*table, c.filters));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(ColumnOf(*view, 0), c.names);
    }
    // A chrono is matched by the text it shows.
    const wxString shown = table->GetCellData(3, 2)->Format(table->GetColumn(3)->GetFormat());
    std::unique_ptr<sqlTable> byTime(filter::FilterView(*table, {{"Temps", shown}}));
    EXPECT_EQ(ColumnOf(*byTime, 0), Texts{"XAB"});
    EXPECT_EQ(table->GetNbRows(), 6);
}

// Each value of the filter ticks the first row showing it, once; values no
// longer listed are ignored; the empty value is one like the others.
TEST(GridFilterModel, TheFilterPreselectsItsValues)
{
    struct Case
    {
        const char* filter;
        Texts listed;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"Abc|Martin|Absent", {"Abc", "Dupont", "Martin", "XAB"}, {0, 2}},
        {" XAB | Abc ", {"Abc", "XAB"}, {0, 1}},
        {"Abc|Abc", {"Abc", "Abc", "x"}, {0, 1}},
        {"Abc", {"Abc", "Abc"}, {0}},
        {"|", {"", "A"}, {0}},
        {"|B", {"A", "", "B"}, {1, 2}},
        {"A|", {"A", "", "B"}, {0, 1}}, // read as it is matched: A and the empty value
        {"A||B", {"", "A", "B"}, {0, 1, 2}},
        {"", {"A", ""}, {}},
        {"abc", {"Abc"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter::PreselectedRows(c.listed, c.filter), c.rows) << c.filter;
}

// The chosen values joined by position; the empty value alone is "|", so
// that it filters for empty cells rather than clearing the filter; and what
// a text gives back preselects the same values.
TEST(GridFilterModel, TheChosenValuesGiveTheFilterText)
{
    struct Case
    {
        Texts chosen;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""}, {{"A"}, "A"}, {{"A", "B"}, "A|B"}, {{""}, "|"}, {{"", "B"}, "|B"}, {{"A", ""}, "A|"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(filter::FilterText(c.chosen), c.text);
        if (!c.chosen.empty())
        {
            std::vector<int> all(c.chosen.size());
            for (size_t i = 0; i < all.size(); ++i)
                all[i] = static_cast<int>(i);
            EXPECT_EQ(filter::PreselectedRows(c.chosen, filter::FilterText(c.chosen)), all) << c.text;
        }
    }
}

// The search holds or starts with the typed text, with or without case; the
// view keeps the values table's rows whose value it matches.
TEST(GridFilterModel, TheSearchShowsTheValuesThatHoldTheText)
{
    struct Case
    {
        const char* value;
        const char* typed;
        bool matchCase, startsWith, match;
    };
    const Case cases[] = {
        {"Abc", "ab", false, false, true}, {"cab", "ab", false, false, true}, {"cab", "ab", false, true, false},
        {"Abc", "ab", true, false, false}, {"cab", "ab", true, false, true},  {"Abc", "Ab", true, true, true},
        {"", "a", false, false, false},    {"XAB", "xa", false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter::SearchMatches(c.value, c.typed, c.matchCase, c.startsWith), c.match)
            << c.value << " / " << c.typed << " " << c.matchCase << c.startsWith;

    const auto table = FilterModelTable();
    std::unique_ptr<sqlTable> values(table->CountValuesByName("Nom"));
    ASSERT_NE(values, nullptr);
    std::unique_ptr<sqlTable> found(filter::SearchView(*values, "ab", false, false));
    Texts names = ColumnOf(*found, 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Texts{"Abc", "XAB", "cab"}));
    std::unique_ptr<sqlTable> starting(filter::SearchView(*values, "ab", false, true));
    EXPECT_EQ(ColumnOf(*starting, 0), Texts{"Abc"});
}
