/*
 * Checks how sqlTable puts its rows in order, from parsing an order text to sorting, saving and
 * restoring, shuffling and gathering. The exact place of tied rows is part of what is expected: it
 * is the one a heap sort gives, so a stable sort would fail here. SortRows is therefore compared
 * with SortRowsWith driven by CompareRows, on two tables with the same data. Many tables give
 * their rows letters as names, so that an order reads as a string such as "bdca"; the large ones
 * are compared by row id or by an id column.
 */
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
class sqlTableOrderTest : public ::testing::Test
{
protected:
    // Runs before each test, so the statuses are loaded whichever test runs first or alone.
    void SetUp() override { sqlRankingStatus::Load(); }
};

using Cell = std::optional<int>; // no value: null

// Name (text) followed by one column of the given kind per list; row r is
// named 'a' + r.
enum class Kind
{
    Long,
    Chrono,
    // Compares the other way round from Chrono: sorted ascending, larger times come first.
    ChronoInv,
    Ranking,
    Text,
    Double,
    CharNumber
};

// The lists become columns 1, 2 and so on, named K0, K1 and so on, after Name in column 0. The
// number of rows comes from the first list, so the others must be at least as long: they are
// indexed without a check.
std::unique_ptr<sqlTable> MakeTable(Kind kind, const std::vector<std::vector<Cell>>& columns)
{
    auto t = std::make_unique<sqlTable>("T");
    t->AddColumnChar("Name");
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const wxString name = "K" + std::to_string(c);
        switch (kind)
        {
        case Kind::Long: t->AddColumnLong(name); break;
        case Kind::Chrono: t->AddColumnChrono(name); break;
        case Kind::ChronoInv: t->AddColumn(new sqlField(new sqlChronoInv(), name)); break;
        case Kind::Ranking: t->AddColumnRanking(name); break;
        case Kind::Text: t->AddColumnChar(name); break;
        case Kind::Double: t->AddColumnDouble(name); break;
        case Kind::CharNumber: t->AddColumnCharNumber(name); break;
        }
    }
    const size_t rows = columns.empty() ? 0 : columns[0].size();
    for (size_t r = 0; r < rows; ++r)
    {
        const int row = t->AddRow();
        t->SetCell(0, row, wxString(wxUniChar('a' + static_cast<int>(r % 26))) + (r >= 26 ? std::to_string(r) : ""));
        for (size_t c = 0; c < columns.size(); ++c)
        {
            const int column = static_cast<int>(c) + 1;
            // Text keys are shifted by 500 so that small values sort alike as text and as numbers:
            // 9 and 10 become "509" and "510", where "10" would sort before "9". Kinds other than
            // text and double go through Load, which also takes status codes such as -2 for times.
            if (!columns[c][r])
                t->SetCellNull(column, row);
            else if (kind == Kind::Text || kind == Kind::CharNumber)
                t->SetCell(column, row, std::to_string(*columns[c][r] + 500)); // three digits
            else if (kind == Kind::Double)
                t->SetCellDouble(column, row, *columns[c][r] / 4.0);
            else
                t->GetCellData(column, row)->Load(std::to_string(*columns[c][r]));
        }
    }
    return t;
}

wxString Names(const sqlTable& t)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        out += t.GetCell(0, r);
    return out;
}

// Ids stay with their rows when a sort moves them, so they tell tied rows apart.
std::vector<int> Ids(const sqlTable& t)
{
    std::vector<int> ids;
    for (int r = 0; r < t.GetNbRows(); ++r)
        ids.push_back(t.GetRowId(r));
    return ids;
}
} // namespace

TEST_F(sqlTableOrderTest, ParsesOrderSpecifications)
{
    sqlTable t;
    for (const char* name : {"A", "B", "C", "Seq"})
        t.AddColumnLong(name);
    struct Case
    {
        const char* order;
        // Parallel lists with one entry per accepted column. ascending is 1 unless the second word
        // is DESC, in upper or lower case; nullOk is 1 when NULL_OK is the third word, so "A
        // NULL_OK" leaves it 0.
        sqlIndexArray columns, ascending, nullOk;
        long asserts;
    } cases[] = {
        {"A desc, B", {0, 1}, {0, 1}, {0, 0}, 0},
        {"A DESC NULL_OK", {0}, {0}, {1}, 0},
        {"A NULL_OK", {0}, {1}, {0}, 0},
        {"A     DESC", {0}, {0}, {0}, 0},
        {"A Asc null_ok extra words", {0}, {1}, {1}, 0},
        {"A whatever", {0}, {1}, {0}, 0},
        {"Seq Desc", {3}, {0}, {0}, 0},
        {"A, Z, B", {0, 1}, {1, 1}, {0, 0}, 1},
        {"A,", {0}, {1}, {0}, 0},
        {", A", {0}, {1}, {0}, 1},
        {"A,,B", {0, 1}, {1, 1}, {0, 0}, 1},
        {"A, ", {0}, {1}, {0}, 0},
        {" B\tdesc ,A", {1, 0}, {0, 1}, {0, 0}, 0},
        {"a", {}, {}, {}, 1},
        {"", {}, {}, {}, 0},
        {"C Desc, Seq, A DESC NULL_OK", {2, 3, 0}, {0, 1, 0}, {0, 0, 1}, 0},
    };
    // An unknown or empty part is skipped with one assert and the parts around it still count, but
    // an empty part at the very end is silent: "A,,B" asserts once, "A," does not. Column names
    // are case sensitive ("a" finds nothing), the keywords are not.
    for (const auto& c : cases)
    {
        AssertCounter asserts;
        sqlIndexArray columns{9}, ascending{9}, nullOk{9}; // the lists are appended to
        t.ParseOrder(c.order, columns, ascending, nullOk);
        columns.erase(columns.begin());
        ascending.erase(ascending.begin());
        nullOk.erase(nullOk.begin());
        EXPECT_EQ(columns, c.columns) << c.order;
        EXPECT_EQ(ascending, c.ascending) << c.order;
        EXPECT_EQ(nullOk, c.nullOk) << c.order;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.order;
    }
}

TEST_F(sqlTableOrderTest, TiesEndInTheHeapSortsOrder)
{
    // With five equal keys the heap needs no rearranging, so each step swaps the first row with
    // the last one still in the heap: abcde becomes ebcd|a, then dbc|ea, cb|dea and b|cdea, read
    // as "bcdea".
    struct Case
    {
        std::vector<Cell> keys;
        const char* names;
    } cases[] = {
        {{5, 5, 5, 5, 5}, "bcdea"},
        {{5, 5}, "ba"},
        {{2, 1, 2, 1}, "bdca"},
        {{5}, "a"},
        {{}, ""},
        {{3, 1, 2}, "bca"},
    };
    for (Kind kind : {Kind::Long, Kind::Chrono, Kind::ChronoInv, Kind::Ranking, Kind::Text, Kind::Double,
                      Kind::CharNumber})
        for (const auto& c : cases)
        {
            auto t = MakeTable(kind, {c.keys});
            // The inverse times sort larger first: sort them descending to
            // ask for the same order.
            t->OrderBy(kind == Kind::ChronoInv ? "K0 Desc" : "K0");
            EXPECT_EQ(Names(*t), c.names) << static_cast<int>(kind);
        }
}

TEST_F(sqlTableOrderTest, NullsFollowTheFlagInBothDirections)
{
    const std::vector<Cell> keys = {3, std::nullopt, 1, std::nullopt, 2};
    struct Case
    {
        const char* order;
        // true puts the null rows b and d at the end, false at the start; DESC reverses the other
        // rows and leaves the nulls on their side.
        bool nullsLast;
        const char* names;
    } cases[] = {
        {"K0", true, "ceabd"},
        {"K0 DESC", true, "aecbd"},
        {"K0", false, "bdcea"},
        {"K0 DESC", false, "bdaec"},
    };
    for (Kind kind : {Kind::Long, Kind::Chrono, Kind::Text, Kind::Double})
        for (const auto& c : cases)
        {
            auto t = MakeTable(kind, {keys});
            t->OrderBy(c.order, c.nullsLast);
            const wxString names = Names(*t);
            // Nulls compare equal among themselves: their order is the sort's.
            const wxString shown = c.nullsLast ? names.Left(3) : names.Right(3);
            const wxString nulls = c.nullsLast ? names.Right(2) : names.Left(2);
            EXPECT_EQ(shown, c.nullsLast ? wxString(c.names).Left(3) : wxString(c.names).Right(3))
                << c.order << " " << static_cast<int>(kind);
            EXPECT_TRUE(nulls == "bd" || nulls == "db") << c.order << " " << static_cast<int>(kind);
        }
}

TEST_F(sqlTableOrderTest, KeyColumnsInTurnAndUnknownNames)
{
    auto t = MakeTable(Kind::Long, {{1, 2, 1, 2, 1}, {5, 6, 7, 8, 9}});
    t->OrderBy("K0 desc, K1");
    EXPECT_EQ(Names(*t), "bdace");
    AssertCounter asserts;
    // Z is reported and skipped, and the key after it still counts: K0 ascending puts a, c, e
    // before b, d, then K1 descending turns them into e, c, a and d, b.
    t->OrderBy("K0, Z, K1 Desc");
    EXPECT_EQ(Names(*t), "ecadb");
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(sqlTableOrderTest, SortingByNothingKeepsTheOrder)
{
    auto t = MakeTable(Kind::Long, {{5, 4, 3, 2, 1}});
    AssertCounter asserts;
    t->OrderBy("Missing");
    t->OrderBy("");
    t->SortRows({}, {}, true);
    t->SortRows({7, 1}, {1, 1}, true); // a column outside the table ends the keys
    // Sorting five tied rows would end in "bcdea", so the unchanged order shows that no sort took
    // place. The two asserts come from Missing and from column 7.
    EXPECT_EQ(Names(*t), "abcde");
    EXPECT_EQ(asserts.Count(), 2);
    // A bad column after a good one: only the good one counts.
    t->SortRows({1, 7}, {1, 1}, true);
    EXPECT_EQ(Names(*t), "edcba");
}

TEST_F(sqlTableOrderTest, TimesAndStatusesOfPassages)
{
    sqlTable t("Passage");
    t.AddColumnChar("Name");
    t.AddColumnChrono("Heure_arrivee_reelle");
    t.AddColumnChrono("Heure_depart_reelle");
    t.AddColumnLong("Dossard");
    struct Row
    {
        const char* name;
        const char* arrival;
        const char* start;
        int bib;
    } rows[] = {
        {"a", "36000000", "35000000", 7}, {"b", "36000000", "35000000", 3}, {"c", "", "34000000", 1},
        {"d", "-2", "35500000", 4},       {"e", "36500000", "", 9},         {"f", "36000000", "35100000", 5},
        {"g", "0", "1", 2},               {"h", "-101", "2", 6},
    };
    for (const auto& r : rows)
    {
        const int i = t.AddRow();
        t.SetCell(0, i, r.name);
        t.GetCellData(1, i)->Load(r.arrival);
        t.GetCellData(2, i)->Load(r.start);
        t.SetCellInt(3, i, r.bib);
    }
    // The three arrivals at 36000000 show each key at work: f started latest and comes first,
    // while a and b tie on both times and go by bib, 3 before 7.
    t.OrderBy("Heure_arrivee_reelle Desc, Heure_depart_reelle Desc, Dossard");
    // Descending: statuses placed after times come first (ko, zero, dnf,
    // stopped at an intermediate), then the latest arrivals; null last.
    EXPECT_EQ(Names(t), "gdhefbac");
}

TEST_F(sqlTableOrderTest, KeysReadOnceGiveTheOrderOfCompare)
{
    // The sort reads integer, time, rank and text keys once per cell and
    // packs them as the ranges allow; its result must be the one the values'
    // own Compare gives through the step-by-step heap sort, ties included.
    std::mt19937 random(12345);
    const int statuses[] = {0, -1, -2, -3, -4, -101, -105, -109, -2};
    for (Kind kind : {Kind::Long, Kind::Chrono, Kind::ChronoInv, Kind::Ranking, Kind::Text})
        for (size_t count : {1u, 2u, 3u, 5u})
            for (bool wide : {false, true})
                for (int round = 0; round < 4; ++round)
                {
                    std::vector<std::vector<Cell>> columns(count);
                    for (auto& column : columns)
                        for (int r = 0; r < 60; ++r)
                        {
                            // One draw in twelve gives a null, and for times three more give a
                            // status. With wide, the remaining draws below 8 take a value from a
                            // very large range, positive for times. What is left falls on five
                            // values, which makes ties frequent.
                            const int pick = static_cast<int>(random() % 12);
                            const bool time = kind == Kind::Chrono || kind == Kind::ChronoInv;
                            if (pick == 0)
                                column.push_back(std::nullopt);
                            else if (pick < 4 && time)
                                column.push_back(statuses[random() % 9]);
                            else if (wide && pick < 8)
                                column.push_back(time ? static_cast<int>(random() % 2147483647) + 1
                                                      : static_cast<int>(random()));
                            else
                                column.push_back(static_cast<int>(random() % 5) - (kind == Kind::Ranking ? 2 : 0));
                        }
                    sqlIndexArray keys, up;
                    for (size_t c = 0; c < count; ++c)
                    {
                        keys.push_back(static_cast<int>(c) + 1);
                        up.push_back(static_cast<int>(random() % 2));
                    }
                    for (bool nullsLast : {true, false})
                    {
                        // Sorting works in place and ties depend on the starting order, so both
                        // tables are built anew for each setting of nullsLast.
                        auto fast = MakeTable(kind, columns);
                        auto slow = MakeTable(kind, columns);
                        fast->SortRows(keys, up, nullsLast);
                        // The signs are opposite: CompareRows is negative when x goes first,
                        // SortRowsWith expects a positive result for that, hence the minus.
                        slow->SortRowsWith([&](const sqlTable& table, int x, int y)
                                           { return -table.CompareRows(x, y, keys, up, nullsLast); });
                        ASSERT_EQ(Names(*fast), Names(*slow))
                            << static_cast<int>(kind) << " " << count << " " << wide << " " << round;
                    }
                }
}

TEST_F(sqlTableOrderTest, LargeTablesSortAsTheStepByStepHeapSort)
{
    // Enough rows for deep heaps, with many ties.
    std::mt19937 random(99);
    // There are at most 40 * 8 = 320 distinct key pairs, nulls included, for 3000 rows, so on
    // average more than nine rows share a pair.
    std::vector<std::vector<Cell>> columns(2);
    for (int r = 0; r < 3000; ++r)
    {
        columns[0].push_back(static_cast<int>(random() % 40));
        columns[1].push_back(random() % 50 == 0 ? std::nullopt : Cell(static_cast<int>(random() % 7)));
    }
    // Keys of 33 and 26 bits: too wide to share a word with the position.
    std::vector<std::vector<Cell>> wide(2);
    for (int r = 0; r < 3000; ++r)
    {
        // Every third row has 5 as its first key, so the second key has to decide among a thousand
        // rows.
        wide[0].push_back(r % 3 == 0 ? 5 : static_cast<int>(random()));
        wide[1].push_back(static_cast<int>(random() % (1 << 26)));
    }
    for (const auto& [kind, data] : {std::pair{Kind::Long, &columns}, std::pair{Kind::Chrono, &columns},
                                     std::pair{Kind::Long, &wide}})
    {
        auto fast = MakeTable(kind, *data);
        auto slow = MakeTable(kind, *data);
        const sqlIndexArray keys{1, 2}, up{0, 1};
        fast->SortRows(keys, up, true);
        slow->SortRowsWith([&](const sqlTable& table, int x, int y)
                           { return -table.CompareRows(x, y, keys, up, true); });
        // Both tables are built alike, so a row has the same id in each, and equal lists mean that
        // the ties ended in the same places too.
        EXPECT_EQ(Ids(*fast), Ids(*slow)) << static_cast<int>(kind);
    }
}

TEST_F(sqlTableOrderTest, GroupTextsThenTimesSortAsTheStepByStepHeapSort)
{
    // The keys of a category ranking: texts (accented, empty, of different
    // lengths and cases, some null) then a time with statuses, ties
    // everywhere. Texts are sorted as their ranks among the column's texts.
    std::mt19937 random(7);
    const wxString categories[] = {"U12", "U8", "u12",  wxString::FromUTF8("É14"),
                                   "",    "Z",  "U12 ", wxString::FromUTF8("Ü")};
    const int statuses[] = {0, -1, -2, -101};
    sqlTable t("T");
    t.AddColumnLong("Id");
    t.AddColumnChar("Categ");
    t.AddColumnChar("Sexe");
    t.AddColumnChrono("Tps");
    for (int r = 0; r < 2000; ++r)
    {
        const int row = t.AddRow();
        t.SetCellInt(0, row, r);
        if (random() % 40 == 0)
            t.SetCellNull(1, row);
        else
            t.SetCell(1, row, categories[random() % std::size(categories)]);
        t.SetCell(2, row, random() % 2 ? "F" : "M");
        // Of twenty draws one leaves the time null and two give a status; the rest spread over 300
        // times from 50000 to 52990 in steps of 10.
        const int pick = static_cast<int>(random() % 20);
        if (pick == 0)
            t.SetCellNull(3, row);
        else if (pick < 3)
            t.SetCellInt(3, row, statuses[random() % std::size(statuses)]);
        else
            t.SetCellInt(3, row, 50000 + static_cast<int>(random() % 300) * 10);
    }
    for (const sqlIndexArray& up : {sqlIndexArray{1, 1, 1}, sqlIndexArray{0, 1, 0}})
        for (bool nullsLast : {true, false})
        {
            // Sorting copies leaves t in its original order, so each of the four passes starts
            // from the same arrangement of ties.
            sqlTable fast(t, true, false, false, true);
            sqlTable slow(t, true, false, false, true);
            const sqlIndexArray keys{1, 2, 3};
            fast.SortRows(keys, up, nullsLast);
            slow.SortRowsWith(
                [&](const sqlTable& table, int x, int y) { return -table.CompareRows(x, y, keys, up, nullsLast); });
            std::vector<int> a, b;
            for (int r = 0; r < fast.GetNbRows(); ++r)
            {
                // Id holds the row's original position and is different for each row, so comparing
                // it covers tied rows as well.
                a.push_back(fast.GetCellInt(0, r, -1));
                b.push_back(slow.GetCellInt(0, r, -1));
            }
            EXPECT_EQ(a, b) << up[0] << nullsLast;
        }
}

TEST_F(sqlTableOrderTest, CompareRowsReportsBadArguments)
{
    auto t = MakeTable(Kind::Long, {{1, 2}});
    AssertCounter asserts;
    EXPECT_LT(t->CompareRows(0, 1, {1}, {1}, true), 0);
    EXPECT_GT(t->CompareRows(0, 1, {1}, {0}, true), 0);
    EXPECT_EQ(t->CompareRows(0, 5, {1}, {1}, true), 0);
    // The invalid column 9 ends the comparison, so column 1, where the rows differ, is not
    // reached. Like the missing row 5 above, it costs one assert.
    EXPECT_EQ(t->CompareRows(0, 1, {9, 1}, {1, 1}, true), 0);
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(sqlTableOrderTest, SaveAndRestoreOrder)
{
    auto t = MakeTable(Kind::Long, {{3, 1, 4, 1, 5}});
    const int columns = t->GetNbColumns();
    EXPECT_TRUE(t->SaveOrder());
    // The positions are kept in an extra column, which counts as a column of the table until the
    // order is restored.
    EXPECT_EQ(t->GetNbColumns(), columns + 1);
    t->OrderBy("K0 DESC");
    EXPECT_EQ(Names(*t), "ecadb");
    EXPECT_TRUE(t->SaveOrder()); // saving again overwrites the positions
    t->OrderBy("K0");
    const int added = t->AddRow(); // rows added since come last
    t->SetCell(0, added, "z");
    EXPECT_TRUE(t->RestoreOrder());
    // This is the order at the second save, by descending key. z was added after it, has no saved
    // position and goes last.
    EXPECT_EQ(Names(*t), "ecadbz");
    EXPECT_EQ(t->GetNbColumns(), columns);
    EXPECT_EQ(t->GetIndexColumn("__SAVE_ORDER_COLUMN__"), -1);

    AssertCounter asserts;
    // The first restore removed the column with the positions, so this one finds nothing to work
    // from: it asserts once, returns false and leaves the rows alone.
    EXPECT_FALSE(t->RestoreOrder());
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(Names(*t), "ecadbz");
}

TEST_F(sqlTableOrderTest, RandomOrderKeepsColumnsAndRows)
{
    auto t = MakeTable(Kind::Chrono, {{1, 2, 3, 4, 5, 6, 7, 8}});
    const int columns = t->GetNbColumns();
    const std::vector<int> before = Ids(*t);
    t->OrderRandom();
    EXPECT_EQ(t->GetNbColumns(), columns);
    EXPECT_EQ(t->GetColumnName(1), "K0");
    EXPECT_EQ(t->GetIndexColumn("@RANDOM"), -1);
    std::vector<int> after = Ids(*t);
    // The ids of the newly made table ascend, so sorting the shuffled ones is enough to compare
    // the two lists.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    for (int r = 0; r < t->GetNbRows(); ++r) // each row keeps its cells
        EXPECT_EQ(t->GetCellInt(1, r), t->GetCell(0, r)[0].GetValue() - 'a' + 1);

    sqlTable empty;
    empty.OrderRandom();
    EXPECT_EQ(empty.GetNbRows(), 0);
}

TEST_F(sqlTableOrderTest, RandomOrderIsUniform)
{
    // Each of the 6 orders of 3 rows about 1000 times in 6000 draws; the
    // bounds are six standard deviations away.
    auto t = MakeTable(Kind::Long, {{1, 2, 3}});
    std::map<wxString, int> seen;
    for (int i = 0; i < 6000; ++i)
    {
        // Each draw starts again from abc. Shuffling the previous result instead could hide a
        // bias, since repeated shuffles tend to even it out.
        t->OrderByRowId();
        t->OrderRandom();
        ++seen[Names(*t)];
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen)
    {
        // The count of one order has a standard deviation of sqrt(6000 * 1/6 * 5/6), about 28.9;
        // six of them are about 173, hence 1000 - 173 and 1000 + 173.
        EXPECT_GT(count, 827) << order;
        EXPECT_LT(count, 1173) << order;
    }
}

TEST_F(sqlTableOrderTest, RowIdOrderAndSwaps)
{
    auto t = MakeTable(Kind::Long, {{5, 4, 3, 2, 1}});
    t->OrderBy("K0");
    EXPECT_EQ(Names(*t), "edcba");
    t->OrderByRowId();
    EXPECT_EQ(Names(*t), "abcde");
    t->SwapRows(0, 4);
    EXPECT_EQ(Names(*t), "ebcda");
    AssertCounter asserts;
    t->SwapRows(0, 5);
    EXPECT_EQ(asserts.Count(), 1);
    // x's key minus y's is positive when x has the larger key, so the row with 5, named a, leads.
    t->SortRowsWith([](const sqlTable& table, int x, int y) { return table.GetCellInt(1, x) - table.GetCellInt(1, y); });
    EXPECT_EQ(Names(*t), "abcde"); // positive: the first row goes first
}

TEST_F(sqlTableOrderTest, PrimaryAndForeignKeyOrderTexts)
{
    sqlTable t("Resultat");
    t.AddColumnChar("Nom");
    t.AddColumnLong("Code_evenement");
    t.AddColumnLong("Code_coureur");
    for (int r : {2, 1, 3})
    {
        const int i = t.AddRow();
        t.SetCellInt(1, i, 1);
        t.SetCellInt(2, i, r);
        t.SetCell(0, i, wxString::Format("n%d", r));
    }
    wxString text = "old";
    // Without a primary key the old text is not kept and the rows stay unsorted, though the last
    // argument asks for a sort.
    EXPECT_EQ(t.OrderByPrimary(text, true, true), "");
    EXPECT_EQ(text, "");
    EXPECT_EQ(t.GetCell(0, 0), "n2");

    t.SetPrimary("Code_evenement, Code_coureur");
    // The second argument puts "Order By " in front, the third sorts the rows; the two are
    // independent, as this call and the next show.
    EXPECT_EQ(t.OrderByPrimary(text, true, false), "Order By Code_evenement, Code_coureur");
    EXPECT_EQ(t.GetCell(0, 0), "n2");
    EXPECT_EQ(t.OrderByPrimary(text, false, true), "Code_evenement, Code_coureur");
    EXPECT_EQ(text, "Code_evenement, Code_coureur");
    EXPECT_EQ(t.GetCell(0, 0) + t.GetCell(0, 1) + t.GetCell(0, 2), "n1n2n3");

    sqlTable people("Coureur");
    people.AddColumnLong("Code");
    people.AddColumnLong("Code_evt");
    // The key is passed directly and not added to the table. Its columns come out in the order of
    // the lists, 2 before 1, not in table order; the flag chooses between own and referenced
    // names.
    const sqlForeignKey key(sqlIndexArray{2, 1}, &people, sqlIndexArray{0, 1});
    EXPECT_EQ(t.GetForeignKeyOrderBy(nullptr, false), "");
    EXPECT_EQ(t.GetForeignKeyOrderBy(&key, false), "Order By Code_coureur, Code_evenement");
    EXPECT_EQ(t.GetForeignKeyOrderBy(&key, true), "Order By Code, Code_evt");
}

TEST_F(sqlTableOrderTest, GatherEqualRows)
{
    sqlTable t;
    t.AddColumnChar("Club");
    t.AddColumnLong("Flag");
    struct Row
    {
        const char* club;
        int flag;
    } rows[] = {{"A", 0}, {"B", 0}, {"A", 1}, {"D", 2}, {"C", 0}, {"B", 0}, {"E", 0}, {"C", 0}};
    for (const auto& r : rows)
    {
        const int i = t.AddRow();
        t.SetCell(0, i, r.club);
        t.SetCellInt(1, i, r.flag);
    }
    const std::vector<int> ids = Ids(t);
    // A draws the A of row 2 up behind it, then B draws up the B that stood after D. D itself,
    // with flag 2, ends the work, so C, E, C keep their order: the stop depends on the row being
    // gathered for, not on the rows passed over.
    t.GatherEqualRowsByName("Club", "Flag");
    wxString clubs;
    for (int r = 0; r < t.GetNbRows(); ++r)
        clubs += t.GetCell(0, r);
    // Stops at the row whose flag is above 1 (D): the Cs after it stay apart.
    EXPECT_EQ(clubs, "AABBDCEC");
    EXPECT_EQ(t.GetRowId(0), ids[0]);
    EXPECT_GT(t.GetRowId(1), ids.back()); // moved rows are copies with new ids
    EXPECT_EQ(t.GetCellInt(1, 1), 1);     // with their cells

    AssertCounter asserts;
    t.GatherEqualRows(-1, 1);
    EXPECT_EQ(asserts.Count(), 1);
}
