// Ranking: the key-text operations, full rankings with shared ranks,
// statuses, NULL_OK and groups, and the incremental updates of one row.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include <wx/arrstr.h>

#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
constexpr int kNullTime = -1000000;

class sqlTableRank : public ::testing::Test
{
protected:
    void SetUp() override { sqlRankingStatus::Load(); }
    void TearDown() override
    {
        sqlRankingStatus::Reset();
        sqlRankingStatus::Load();
    }
};

// "Nom" (text), "Cat" (text), "Tps" (chrono), "Pts" (double), "Clt" (rank).
std::unique_ptr<sqlTable> Standings()
{
    auto t = std::make_unique<sqlTable>("Classement");
    t->AddColumnChar("Nom");
    t->AddColumnChar("Cat");
    t->AddColumnChrono("Tps");
    t->AddColumnDouble("Pts");
    t->AddColumnRanking("Clt");
    return t;
}

int Add(sqlTable& t, const char* name, const char* category, int time, double points = -1)
{
    const int r = t.AddRow();
    t.SetCell(0, r, name);
    t.SetCell(1, r, category);
    if (time == kNullTime)
        t.SetCellNull(2, r);
    else
        t.SetCellInt(2, r, time);
    if (points < 0)
        t.SetCellNull(3, r);
    else
        t.SetCellDouble(3, r, points);
    t.SetCellNull(4, r);
    return r;
}

wxArrayString Texts(std::initializer_list<wxString> texts)
{
    wxArrayString out;
    for (const wxString& text : texts)
        out.push_back(text);
    return out;
}

// "name:rank" for every row in the table's order ("-" for unranked).
wxString Ranks(const sqlTable& t, int rankColumn = 4)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
    {
        out << (r ? " " : "") << t.GetCell(0, r) << ":";
        if (t.IsCellNull(rankColumn, r) || t.GetCellInt(rankColumn, r) <= 0)
            out << "-";
        else
            out << t.GetCellInt(rankColumn, r);
    }
    return out;
}

// The same ordered by name: rows that tie in a sort may end either way.
wxString RanksByName(const sqlTable& t, int rankColumn = 4)
{
    std::vector<wxString> parts;
    wxString all = Ranks(t, rankColumn);
    wxArrayString items = wxSplit(all, ' ');
    for (const wxString& item : items)
        parts.push_back(item);
    std::sort(parts.begin(), parts.end());
    wxString out;
    for (size_t i = 0; i < parts.size(); ++i)
        out << (i ? " " : "") << parts[i];
    return out;
}

// The rank of the row named `name`.
int RankOf(const sqlTable& t, const char* name, int rankColumn = 4)
{
    const int r = t.GetIndexRow(0, name);
    if (r < 0 || t.IsCellNull(rankColumn, r))
        return -1;
    return t.GetCellInt(rankColumn, r);
}
} // namespace

// ---------------------------------------------------------------- key texts

TEST_F(sqlTableRank, KeyTexts)
{
    auto t = Standings();
    t->AddColumnLong("Bib");
    t->AddColumn(new sqlField(new sqlChronoInv(), "Inv"));
    t->AddColumnDate("Date");
    const int bib = 5, inv = 6, date = 7;
    const wxString dnf = wxString() << sqlChrono::GetDnf();
    struct Case
    {
        int column;
        const char* a;
        wxString b;
        int sign;
    } cases[] = {
        {bib, "5", "2", 1},          {bib, "2", "5", -1},     {bib, "", "2", -1},  {bib, "", "", 0},
        {3, "12.5", "14.0", 1},      {3, "14.0", "12.5", -1}, {3, "14", "14.000000", 0},
        {2, "59000", "61000", -1},   {2, "0", "61000", -1},   {2, "61000", dnf, 1}, {2, "0", dnf, 0},
        {2, "", "-1", 0},            {0, "a", "B", 1},        {0, "", "a", -1},    {0, "B", "B", 0},
        {inv, "10000", "9000", -1},  {inv, "9000", "10000", 1}, {inv, "", "9000", -1},
        {date, "", "20240101", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.column << " " << c.a << " " << c.b);
        const int result = t->CompareText(c.column, c.a, c.b);
        EXPECT_EQ(c.sign, (result > 0) - (result < 0));
    }
    EXPECT_EQ(3, t->CompareText(bib, "5", "2"));

    EXPECT_TRUE(t->IsNullText(2, "0"));
    EXPECT_TRUE(t->IsNullText(2, dnf));
    EXPECT_TRUE(t->IsNullText(2, ""));
    EXPECT_TRUE(t->IsNullText(2, "1")); // the status "ok": times begin at 2 ms
    EXPECT_FALSE(t->IsNullText(2, "2"));
    EXPECT_TRUE(t->IsNullText(bib, ""));
    EXPECT_FALSE(t->IsNullText(bib, "0"));
    EXPECT_FALSE(t->IsNullText(inv, dnf)); // inverse times are not tested for statuses
    EXPECT_TRUE(t->IsNullText(inv, ""));
    EXPECT_FALSE(t->IsNullText(0, ""));
    EXPECT_FALSE(t->IsNullText(date, ""));

    const sqlIndexArray keys{1, 2};
    EXPECT_TRUE(t->AnyNullText(keys, Texts({"F", dnf})));
    EXPECT_FALSE(t->AnyNullText(keys, Texts({"F", "61000"})));
    EXPECT_FALSE(t->AnyNullTextExcept(keys, sqlIndexArray{0, 1}, Texts({"F", dnf})));
    EXPECT_TRUE(t->AnyNullTextExcept(keys, sqlIndexArray{0, 0}, Texts({"F", dnf})));
    EXPECT_FALSE(t->AnyNullText(sqlIndexArray(), wxArrayString()));
    EXPECT_EQ(0, t->CompareTexts(keys, Texts({"F", "61000"}), Texts({"F", "61000"})));
    EXPECT_LT(t->CompareTexts(keys, Texts({"F", "59000"}), Texts({"F", "61000"})), 0);
    EXPECT_GT(t->CompareTexts(keys, Texts({"H", "59000"}), Texts({"F", "61000"})), 0);

    AssertCounter asserts;
    EXPECT_EQ(-1, t->CompareTexts(keys, Texts({"F"}), Texts({"F", "1"})));
    EXPECT_FALSE(t->AnyNullText(keys, Texts({""})));
    EXPECT_FALSE(t->AnyNullTextExcept(keys, sqlIndexArray{0}, Texts({"F", dnf})));
    EXPECT_FALSE(t->SetRowTexts(0, keys, Texts({"F"})));
    EXPECT_EQ(4, asserts.Count());

    const int r = Add(*t, "A", "F", 61000, 9.5);
    wxArrayString texts;
    t->GetRowTextsAt(r, sqlIndexArray{0, 2, 3, 4}, texts);
    EXPECT_EQ((Texts({"A", "61000", "9.500000", ""})), texts);
    EXPECT_TRUE(t->SetRowTexts(r, sqlIndexArray{1, 2}, Texts({"H", "59000"})));
    t->GetRowTexts(*t->GetRow(r), sqlIndexArray{1, 2}, texts);
    EXPECT_EQ((Texts({"H", "59000"})), texts);
}

// ---------------------------------------------------------------- full ranking

TEST_F(sqlTableRank, SharedRanks)
{
    struct Case
    {
        const char* order;
        std::vector<int> times;
        std::vector<double> points;
        const char* ranks; // by name A, B, C ... after the sort
    } cases[] = {
        {"Tps", {61000, 59000, 59000}, {}, "A:3 B:1 C:1"},
        {"Pts DESC", {}, {12.5, 14.0, 14.0}, "A:3 B:1 C:1"},
        {"Tps", {50000, 51000, 51000, 52000}, {}, "A:1 B:2 C:2 D:4"},
        // Decimals equal at the precision of their text share a rank.
        {"Pts DESC", {}, {9.0000001, 9.0, 8.5}, "A:1 B:1 C:3"},
        // No key at all: every row is equal.
        {"", {3, 2, 1}, {}, "A:1 B:1 C:1"},
        // A null number is unranked.
        {"Pts DESC", {}, {10, -1, 11}, "A:2 B:- C:1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        auto t = Standings();
        const size_t n = std::max(c.times.size(), c.points.size());
        for (size_t i = 0; i < n; ++i)
        {
            const char name[2] = {static_cast<char>('A' + i), 0};
            Add(*t, name, "F", i < c.times.size() ? c.times[i] : 60000, i < c.points.size() ? c.points[i] : 1);
        }
        t->SetRanking("Clt", c.order);
        EXPECT_EQ(c.ranks, RanksByName(*t));
    }
}

TEST_F(sqlTableRank, StatusesAreUnrankedUnlessNullOk)
{
    const int dnf = sqlChrono::GetDnf();
    const int dns = sqlChrono::GetDns();
    struct Case
    {
        const char* order;
        const char* ranks;
    } cases[] = {
        {"Tps", "A:2 B:1 C:- D:- E:-"},
        {"Tps ASC NULL_OK", "A:2 B:1 C:3 D:3 E:3"},
        {"Tps asc null_ok", "A:2 B:1 C:3 D:3 E:3"},
        // NULL_OK counts only as third word.
        {"Tps NULL_OK", "A:2 B:1 C:- D:- E:-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        auto t = Standings();
        Add(*t, "A", "F", 61000);
        Add(*t, "B", "F", 59000);
        Add(*t, "C", "F", dnf);
        Add(*t, "D", "F", dns);
        Add(*t, "E", "F", 0);
        t->SetRanking("Clt", c.order);
        // Statuses follow the times in the shipped table's order.
        EXPECT_EQ(c.ranks, RanksByName(*t));
        EXPECT_EQ("B", t->GetCell(0, 0));
        EXPECT_EQ("A", t->GetCell(0, 1));
    }
}

TEST_F(sqlTableRank, StatusBeforeTheTimesStillTakesItsPosition)
{
    TempFolder folder;
    const wxString path = folder.Write("status.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<root><ranking_status>
  <status status="ok" chrono="1" order="10" code="OK" label="ok" code_inter="OK" label_inter="ok"/>
  <status status="early" chrono="-5" order="1" code="E" label="e" code_inter="E" label_inter="e"/>
  <status status="zero" chrono="0" order="900" code="Z" label="z" code_inter="Z" label_inter="z"/>
  <status status="ko" chrono="-1" order="901" code="KO" label="ko" code_inter="NT" label_inter="nt"/>
</ranking_status></root>)");
    sqlRankingStatus::Reset();
    sqlRankingStatus::Load(path);
    auto t = Standings();
    Add(*t, "A", "F", 61000);
    Add(*t, "B", "F", -5);
    Add(*t, "C", "F", 59000);
    t->SetRanking("Clt", "Tps");
    EXPECT_EQ("B:- C:2 A:3", Ranks(*t));
    EXPECT_EQ("A:3 B:- C:2", RanksByName(*t));

    // Results lists ask that an unranked row take no place: the same order,
    // ranks from 1. A null second key sorted before the next first key too.
    const int tps = t->GetIndexColumn("Tps"), clt = t->GetIndexColumn("Clt"), pts = t->GetIndexColumn("Pts");
    t->RankRowsInGroups(clt, sqlIndexArray{tps}, sqlIndexArray{1}, sqlIndexArray{0}, sqlIndexArray{}, false);
    EXPECT_EQ("B:- C:1 A:2", Ranks(*t));
    auto u = Standings();
    Add(*u, "A", "F", 60000, 10);
    Add(*u, "B", "F", 60000, -1);
    Add(*u, "C", "F", 61000, 12);
    Add(*u, "D", "F", 61000, 12);
    Add(*u, "E", "F", 62000, 3);
    u->RankRowsInGroups(clt, sqlIndexArray{tps, pts}, sqlIndexArray{1, 0}, sqlIndexArray{0, 0}, sqlIndexArray{}, false);
    EXPECT_EQ("A:1 B:- C:2 D:2 E:4", RanksByName(*u));
    u->RankRowsInGroups(clt, sqlIndexArray{tps, pts}, sqlIndexArray{1, 0}, sqlIndexArray{0, 0}, sqlIndexArray{});
    EXPECT_EQ("A:1 B:- C:3 D:3 E:5", RanksByName(*u));
}

TEST_F(sqlTableRank, TextAndDateKeysRankEmptyValues)
{
    auto t = Standings();
    const int date = t->AddColumnDate("Date");
    Add(*t, "A", "", 1);
    Add(*t, "B", "X", 1);
    Add(*t, "C", "", 1);
    t->SetCellNull(date, 0);
    t->SetCellDateTimeValue(date, 1, wxDateTime(1, wxDateTime::Feb, 2024));
    t->SetCellNull(date, 2);
    ASSERT_FALSE(t->IsCellNull(date, 1));
    // An empty text is a null text cell: last in the sort, yet ranked.
    t->SetRanking("Clt", "Cat");
    EXPECT_EQ("A:2 B:1 C:2", RanksByName(*t));
    t->SetRanking("Clt", "Date");
    EXPECT_EQ(1, RankOf(*t, "B"));
    EXPECT_EQ(2, RankOf(*t, "A"));
    EXPECT_EQ(2, RankOf(*t, "C"));
}

TEST_F(sqlTableRank, GroupsRestartTheCount)
{
    auto t = Standings();
    const int points = t->AddColumnLong("Points");
    struct Row
    {
        const char* name;
        const char* group;
        int value;
    } rows[] = {{"A", "F", 10}, {"B", "H", 9}, {"C", "F", 8}};
    for (const Row& row : rows)
        t->SetCellInt(points, Add(*t, row.name, row.group, 1), row.value);
    t->SetRanking("Clt", "Points", "Cat");
    EXPECT_EQ(2, RankOf(*t, "A"));
    EXPECT_EQ(1, RankOf(*t, "C"));
    EXPECT_EQ(1, RankOf(*t, "B"));
    EXPECT_EQ("C:1 A:2 B:1", Ranks(*t));

    // Two group columns, shared ranks and statuses inside the groups.
    auto u = Standings();
    const int sex = u->AddColumnChar("Sexe");
    struct Competitor
    {
        const char* name;
        const char* category;
        const char* sex;
        int time;
    } all[] = {{"A", "U16", "F", 60000}, {"B", "U16", "M", 58000}, {"C", "U16", "F", 59000},
               {"D", "U18", "F", 59000}, {"E", "U16", "F", 59000}, {"F", "U16", "F", sqlChrono::GetDnf()},
               {"G", "U18", "F", 61000}};
    for (const Competitor& c : all)
        u->SetCell(sex, Add(*u, c.name, c.category, c.time), c.sex);
    u->SetRanking("Clt", "Tps", "Cat, Sexe");
    EXPECT_EQ("A:3 B:1 C:1 D:1 E:1 F:- G:2", RanksByName(*u));
    EXPECT_EQ("F", u->GetCell(0, 3));
    EXPECT_EQ("B", u->GetCell(0, 4));
}

TEST_F(sqlTableRank, BadRankColumnDoesNothing)
{
    auto t = Standings();
    Add(*t, "A", "F", 61000);
    Add(*t, "B", "F", 59000);
    AssertCounter asserts;
    t->SetRanking("Nope", "Tps");
    t->RankRows(9, sqlIndexArray{2}, sqlIndexArray{1}, sqlIndexArray{0});
    EXPECT_EQ(2, asserts.Count());
    EXPECT_EQ("A:- B:-", Ranks(*t));
    t->RankRowsByColumn(4, 2);
    EXPECT_EQ("B:1 A:2", Ranks(*t));
}

// The fast passes give the ranks that the key-text definition gives.
TEST_F(sqlTableRank, RanksFollowTheKeyTextDefinition)
{
    std::mt19937 random(7);
    const int statuses[] = {0, -1, sqlChrono::GetDnf(), sqlChrono::GetDns(), -101};
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        auto t = Standings();
        const int bib = t->AddColumnLong("Bib");
        for (int i = 0; i < 200; ++i)
        {
            const int pick = static_cast<int>(random() % 10);
            const int time = pick == 0   ? kNullTime
                             : pick == 1 ? statuses[random() % 5]
                                         : 50000 + static_cast<int>(random() % 40) * 100;
            const double points = pick == 2 ? -1 : (random() % 20) / 2.0 + (random() % 3 == 0 ? 1e-9 : 0.0);
            const char* categories[] = {"F", "H", "", "f"};
            const int r = Add(*t, "x", categories[random() % 4], time, points);
            if (random() % 5)
                t->SetCellInt(bib, r, static_cast<int>(random() % 30));
            else
                t->SetCellNull(bib, r);
        }
        const char* orders[] = {"Tps", "Pts DESC, Tps", "Tps DESC NULL_OK", "Bib, Pts DESC NULL_OK", "Cat, Bib DESC"};
        const char* order = orders[round % 5];
        const wxString groups = round % 2 ? "Cat" : "";
        t->SetRanking("Clt", order, groups);

        sqlIndexArray keys, ascending, nullOk, groupColumns;
        t->ParseOrder(order, keys, ascending, nullOk);
        t->GetColumnsIndex(groups, groupColumns);
        wxArrayString previousGroup, previousKey, group, key;
        bool first = true, havePrevious = false;
        int count = 0, rank = 1;
        for (int r = 0; r < t->GetNbRows(); ++r)
        {
            t->GetRowTextsAt(r, groupColumns, group);
            if (first || t->CompareTexts(groupColumns, previousGroup, group) != 0)
            {
                previousGroup = group;
                havePrevious = false;
                count = 1;
            }
            else
                ++count;
            first = false;
            t->GetRowTextsAt(r, keys, key);
            if (t->AnyNullTextExcept(keys, nullOk, key))
            {
                EXPECT_TRUE(t->IsCellNull(4, r)) << r;
                continue;
            }
            if (!havePrevious || t->CompareTexts(keys, previousKey, key) != 0)
            {
                previousKey = key;
                havePrevious = true;
                rank = count;
            }
            EXPECT_EQ(rank, t->GetCellInt(4, r)) << r;
        }
    }
}

// ---------------------------------------------------------------- incremental ranking

TEST_F(sqlTableRank, IncrementalKeysOfEveryForm)
{
    // The same moves through the text form on the time column, the text
    // form over two columns (category and an integer position), and the
    // decimal form (larger points first): equal keys share a rank and the
    // next rank skips.
    struct Case
    {
        const char* name;
        int row;
        int oldValue, newValue; // in the order of the key: smaller is better
        const char* ranks;
    } cases[] = {
        // A 1 (1), B 3 (2), C 3 (2), D 6 (4), E no key.
        {"better", 3, 6, 2, "A:1 B:3 C:3 D:2 E:-"},
        {"worse", 0, 1, 4, "A:3 B:1 C:1 D:4 E:-"},
        {"tie with two", 3, 6, 3, "A:1 B:2 C:2 D:2 E:-"},
        {"tie with the first", 2, 3, 1, "A:1 B:3 C:1 D:4 E:-"},
        {"tie with the last", 0, 1, 6, "A:3 B:1 C:1 D:3 E:-"},
        {"new key", 4, 0, 2, "A:1 B:3 C:3 D:5 E:2"},
        {"new tie", 4, 0, 3, "A:1 B:2 C:2 D:5 E:2"},
        {"leaves a tie", 1, 3, 5, "A:1 B:3 C:2 D:4 E:-"},
        {"unchanged", 2, 3, 3, "A:1 B:2 C:2 D:4 E:-"},
    };
    enum Form
    {
        TimeText,
        TwoColumns,
        Points
    };
    for (const Form form : {TimeText, TwoColumns, Points})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "form " << form << ": " << c.name);
            auto t = Standings();
            const int position = t->AddColumnLong("Pos");
            // Keys of value v: time v seconds, position v, points 10 - v.
            auto timeText = [](int v) { return v ? wxString::Format("%d", v * 1000) : wxString(); };
            auto pairText = [](int v) { return v ? wxString::Format("F|%d", v) : wxString("F|"); };
            const int keys[] = {1, 3, 3, 6, 0};
            const int ranks[] = {1, 2, 2, 4, -1};
            const char* names[] = {"A", "B", "C", "D", "E"};
            for (int i = 0; i < 5; ++i)
            {
                const int r = Add(*t, names[i], "F", keys[i] ? keys[i] * 1000 : kNullTime, keys[i] ? 10 - keys[i] : -1);
                if (keys[i])
                    t->SetCellInt(position, r, keys[i]);
                else
                    t->SetCellNull(position, r);
                if (ranks[i] > 0)
                    t->SetCellInt(4, r, ranks[i]);
            }
            switch (form)
            {
            case TimeText:
                t->UpdateRankText(c.row, 2, 4, timeText(c.oldValue), timeText(c.newValue), sqlIndexArray());
                break;
            case TwoColumns:
                t->UpdateRankByName(c.row, "Cat,Pos", "Clt", pairText(c.oldValue), pairText(c.newValue), "");
                break;
            case Points:
                t->UpdateRankDouble(t->GetRow(c.row), 3, 4, c.oldValue ? 10 - c.oldValue : -1,
                                    c.newValue ? 10 - c.newValue : -1);
                break;
            }
            EXPECT_EQ(c.ranks, Ranks(*t));
        }
}

TEST_F(sqlTableRank, IncrementalDoubleKey)
{
    auto t = Standings();
    struct Row
    {
        const char* name;
        double points;
        int rank;
    } rows[] = {{"A", 9.5, 1}, {"B", 8.5, 2}, {"C", 8.5, 2}, {"D", 7.0, 4}};
    for (const Row& row : rows)
        t->SetCellInt(4, Add(*t, row.name, "F", 1, row.points), row.rank);
    t->UpdateRankDouble(t->GetRow(2), 3, 4, 8.5, 9.0);
    EXPECT_EQ("A:1 B:3 C:2 D:4", Ranks(*t));
    EXPECT_DOUBLE_EQ(9.0, t->GetCellDouble(3, 2));
    // The rows keep their order; a mark of -1 unranks the row.
    t->UpdateRankDoubleByName(t->GetRow(0), "Pts", "Clt", 9.5, -1);
    EXPECT_EQ("A:- B:2 C:1 D:3", Ranks(*t));
}

TEST_F(sqlTableRank, IncrementalLongKey)
{
    struct Case
    {
        const char* name;
        int row;
        int oldValue, newValue;
        const char* ranks;
    } cases[] = {
        // A 50000 (1), B 52000 (2), C 52000 (2), D 55000 (4), E no time.
        {"better time", 3, 55000, 51000, "A:1 B:3 C:3 D:2 E:-"},
        {"worse time", 0, 50000, 53000, "A:3 B:1 C:1 D:4 E:-"},
        {"tie", 3, 55000, 52000, "A:1 B:2 C:2 D:2 E:-"},
        {"new time", 4, 0, 51000, "A:1 B:3 C:3 D:5 E:2"},
        {"to zero", 1, 52000, 0, "A:1 B:- C:2 D:3 E:-"},
        {"status", 0, 50000, sqlChrono::GetDnf(), "A:- B:1 C:1 D:3 E:-"},
        {"unchanged", 2, 52000, 52000, "A:1 B:2 C:2 D:4 E:-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto t = Standings();
        struct Row
        {
            const char* name;
            int time;
            int rank;
        } rows[] = {{"A", 50000, 1}, {"B", 52000, 2}, {"C", 52000, 2}, {"D", 55000, 4}, {"E", kNullTime, -1}};
        for (const Row& row : rows)
        {
            const int r = Add(*t, row.name, "F", row.time);
            if (row.rank > 0)
                t->SetCellInt(4, r, row.rank);
        }
        t->UpdateRankLong(c.row, 2, 4, c.oldValue, c.newValue);
        EXPECT_EQ(c.ranks, Ranks(*t));
        EXPECT_EQ(c.newValue == -1 ? -1 : c.newValue, t->GetCellInt(2, c.row));
    }
}

TEST_F(sqlTableRank, IncrementalKeepsToTheGroup)
{
    auto t = Standings();
    struct Row
    {
        const char* name;
        const char* category;
        int time;
        int rank;
    } rows[] = {{"A", "F", 50000, 1}, {"B", "H", 51000, 1}, {"C", "F", 52000, 2}, {"D", "H", 53000, 2}};
    for (const Row& row : rows)
        t->SetCellInt(4, Add(*t, row.name, row.category, row.time), row.rank);
    t->UpdateRankLongByName(2, "Tps", "Clt", 52000, 49000, "Cat");
    EXPECT_EQ("A:2 B:1 C:1 D:2", Ranks(*t));
    t->UpdateRankLongByName(t->GetRow(3), "Tps", "Clt", 53000, 50500, "Cat");
    EXPECT_EQ("A:2 B:2 C:1 D:1", Ranks(*t));
    // The result is that of a full ranking of the groups.
    auto full = Standings();
    for (int r = 0; r < t->GetNbRows(); ++r)
        Add(*full, rows[r].name, rows[r].category, t->GetCellInt(2, r));
    full->SetRanking("Clt", "Tps", "Cat");
    for (const Row& row : rows)
        EXPECT_EQ(RankOf(*full, row.name), RankOf(*t, row.name)) << row.name;
}

TEST_F(sqlTableRank, IncrementalAmongTheGroupsRowsFoundOnce)
{
    auto t = Standings();
    struct Row
    {
        const char* name;
        const char* category;
        int time;
        int rank;
    } rows[] = {{"A", "F", 50000, 1}, {"B", "H", 51000, 1}, {"C", "F", 52000, 2}, {"D", "H", 53000, 2}};
    for (const Row& row : rows)
        t->SetCellInt(4, Add(*t, row.name, row.category, row.time), row.rank);
    // C's group, C excepted: A only.
    sqlRowArray mates;
    t->GetGroupMates(t->GetRow(2), sqlIndexArray{1}, mates);
    ASSERT_EQ(mates.size(), 1u);
    EXPECT_EQ(mates[0], t->GetRow(0));
    t->UpdateRankLongAmong(t->GetRow(2), 2, 4, 52000, 49000, mates);
    EXPECT_EQ("A:2 B:1 C:1 D:2", Ranks(*t));
    EXPECT_EQ(49000, t->GetCellInt(2, 2));
    // No groups: every other row.
    t->GetGroupMates(t->GetRow(2), {}, mates);
    EXPECT_EQ(mates.size(), 3u);
}

TEST_F(sqlTableRank, IncrementalInverseTimes)
{
    auto t = Standings();
    const int inv = t->AddColumn(new sqlField(new sqlChronoInv(), "Dist"));
    struct Row
    {
        const char* name;
        int value;
        int rank;
    } rows[] = {{"A", 9000, 2}, {"B", 10000, 1}, {"C", 8000, 3}};
    for (const Row& row : rows)
    {
        const int r = Add(*t, row.name, "F", 1);
        t->SetCellInt(inv, r, row.value);
        t->SetCellInt(4, r, row.rank);
    }
    // Larger first: C jumps from 8000 to 11000.
    t->UpdateRankLong(2, inv, 4, 8000, 11000);
    EXPECT_EQ("A:3 B:2 C:1", Ranks(*t));
    t->UpdateRankLong(1, inv, 4, 10000, 0);
    EXPECT_EQ("A:2 B:- C:1", Ranks(*t));
}

TEST_F(sqlTableRank, IncrementalTexts)
{
    auto t = Standings();
    const int run = t->AddColumnLong("Manche");
    struct Row
    {
        const char* name;
        int run;
        int time;
        int rank;
    } rows[] = {{"A", 1, 60000, 2}, {"B", 1, 59000, 1}, {"C", 2, 50000, 3}, {"D", 2, 58000, 4}};
    for (const Row& row : rows)
    {
        const int r = Add(*t, row.name, "F", row.time);
        t->SetCellInt(run, r, row.run);
        t->SetCellInt(4, r, row.rank);
    }
    // Two key columns: the texts are cut at "|".
    t->UpdateRankByName(0, "Manche, Tps", "Clt", "1|60000", "1|58000");
    EXPECT_EQ("A:1 B:2 C:3 D:4", Ranks(*t));
    EXPECT_EQ(58000, t->GetCellInt(2, 0));
    t->UpdateRankByName(3, "Manche,Tps", "Clt", "2|58000", "2|0");
    EXPECT_EQ("A:1 B:2 C:3 D:-", Ranks(*t));
    // One key column: the text is taken whole, "|" included.
    t->UpdateRankByName(2, "Nom", "Clt", "C", "A|");
    EXPECT_EQ("A|", t->GetCell(0, 2));
    EXPECT_EQ(2, t->GetCellInt(4, 2));
    EXPECT_EQ(1, t->GetCellInt(4, 0));
    EXPECT_EQ(3, t->GetCellInt(4, 1));
    // The single-column text form on a time.
    t->UpdateRankText(1, 2, 4, "59000", "0", sqlIndexArray());
    EXPECT_TRUE(t->IsCellNull(4, 1));
}

// ---------------------------------------------------------------- the rank index

namespace
{
// "Nom", "Cat", "Tps", "Pts", "Clt" (overall), "Cltc" (within "Cat").
std::unique_ptr<sqlTable> IndexedStandings(std::mt19937& random, int rows)
{
    auto t = Standings();
    t->AddColumnRanking("Cltc");
    for (int i = 0; i < rows; ++i)
        Add(*t, wxString::Format("R%03d", i).utf8_str(), i % 3 ? "F" : "H", 50000 + int(random() % 40) * 500);
    t->SetRanking("Clt", "Tps", wxString());
    t->SetRanking("Cltc", "Tps", "Cat");
    return t;
}

// A new time of a draw: a time that often ties, a status, 0, 1 ms or none.
int32_t DrawTime(std::mt19937& random)
{
    switch (random() % 8)
    {
    case 0: return sqlChrono::GetDnf();
    case 1: return random() % 2 ? 0 : 1;
    case 2: return -1;
    default: return 50000 + int(random() % 40) * 500;
    }
}

// Every cell as text, row after row in the table's order.
wxString Cells(const sqlTable& t)
{
    wxString out;
    for (int r = 0; r < t.GetNbRows(); ++r)
        for (int c = 0; c < t.GetNbColumns(); ++c)
            out << (t.IsCellNull(c, r) ? wxString("~") : t.GetCell(c, r)) << (c + 1 < t.GetNbColumns() ? "," : "\n");
    return out;
}
} // namespace

TEST_F(sqlTableRank, IndexedTimesMoveRanksAsTheScanDoes)
{
    // Two copies: one moved through the index, one through the scan of
    // every row, as a live update moves them (the overall rank, then the
    // group's), with rows reordered, added and removed and the table ranked
    // again now and then. Every cell stays equal.
    std::mt19937 random(81);
    std::mt19937 twin(81);
    auto indexed = IndexedStandings(random, 120);
    auto scanned = IndexedStandings(twin, 120);
    const sqlIndexArray category{1};
    for (int step = 0; step < 600; ++step)
    {
        SCOPED_TRACE(step);
        const int row = int(random() % indexed->GetNbRows());
        const int32_t time = DrawTime(random);
        const int32_t old = indexed->GetCellInt(2, row, -1);
        const int32_t from = sqlChrono::IsTime(old) ? old : 0;
        const int32_t to = sqlChrono::IsTime(time) ? time : 0;
        for (const auto& [rank, groups] : {std::pair{4, sqlIndexArray{}}, std::pair{5, category}})
        {
            indexed->UpdateRankTime(indexed->GetRow(row), 2, rank, from, to, groups);
            scanned->UpdateRankLong(scanned->GetRow(row), 2, rank, from, to, groups);
        }
        ASSERT_EQ(Cells(*indexed), Cells(*scanned));
        switch (step % 97)
        {
        case 20: // reordered: the index keeps its rows
            for (sqlTable* t : {indexed.get(), scanned.get()})
                t->OrderBy("Tps Desc, Nom");
            break;
        case 40: // a row joins
            for (sqlTable* t : {indexed.get(), scanned.get()})
            {
                Add(*t, wxString::Format("N%03d", step).utf8_str(), "H", 61000);
                t->SetRanking("Clt", "Tps", wxString());
                t->SetRanking("Cltc", "Tps", "Cat");
            }
            break;
        case 60: // a row leaves, ranks stale until the table is ranked
            for (sqlTable* t : {indexed.get(), scanned.get()})
            {
                t->RemoveRowAt(0);
                t->SetRanking("Clt", "Tps", wxString());
                t->SetRanking("Cltc", "Tps", "Cat");
            }
            break;
        case 80: // a time written without the update, then a full ranking
            for (sqlTable* t : {indexed.get(), scanned.get()})
            {
                t->SetCellInt(2, 1, 49000);
                t->SetRanking("Clt", "Tps", wxString());
                t->SetRanking("Cltc", "Tps", "Cat");
            }
            break;
        case 90: // the rank columns' cells get new values of their class
            for (sqlTable* t : {indexed.get(), scanned.get()})
            {
                t->ChangeColumn(4, new sqlRanking());
                t->ChangeColumn(5, new sqlRanking());
            }
            break;
        default: break;
        }
    }
    // And the result is that of a full ranking.
    auto full = std::make_unique<sqlTable>(*indexed, true, false, false, true);
    full->SetRanking("Clt", "Tps", wxString());
    full->SetRanking("Cltc", "Tps", "Cat");
    EXPECT_EQ(RanksByName(*full, 4), RanksByName(*indexed, 4));
    EXPECT_EQ(RanksByName(*full, 5), RanksByName(*indexed, 5));
}

TEST_F(sqlTableRank, TheIndexIsKeptWhenAnotherTimeIsRankedWithoutIt)
{
    // A live update moves a row's time through the index and, beside it, a
    // time the index does not hold ("Cumul") through the scan, impulse after
    // impulse: the index is made once and stays right. A scan moving an
    // indexed time makes only that column's parts again.
    std::mt19937 random(12);
    auto t = Standings();
    t->AddColumnRanking("Cltc");
    t->AddColumnChrono("Cumul");
    t->AddColumnRanking("Cltu");
    for (int i = 0; i < 60; ++i)
    {
        const int r = Add(*t, wxString::Format("R%03d", i).utf8_str(), i % 3 ? "F" : "H",
                          50000 + int(random() % 40) * 500);
        t->SetCellInt(6, r, 90000 + int(random() % 40) * 500);
    }
    const auto rankAll = [](sqlTable& table) {
        table.SetRanking("Clt", "Tps", wxString());
        table.SetRanking("Cltc", "Tps", "Cat");
        table.SetRanking("Cltu", "Cumul", wxString());
    };
    rankAll(*t);
    // The three ranks of every row, by name (a full ranking may reorder).
    const auto ranksOf = [](const sqlTable& table) {
        return RanksByName(table, 4) + "|" + RanksByName(table, 5) + "|" + RanksByName(table, 7);
    };
    const auto ranksOfAFullRanking = [&t, &rankAll, &ranksOf]() {
        sqlTable full(*t, true, false, false, true);
        rankAll(full);
        return ranksOf(full);
    };
    const sqlIndexArray category{1};
    uint64_t builds = 0;
    for (int step = 0; step < 200; ++step)
    {
        SCOPED_TRACE(step);
        sqlRow* row = t->GetRow(int(random() % t->GetNbRows()));
        const int32_t time = 50000 + int(random() % 40) * 500;
        const int32_t old = t->GetRowCellInt(row, 2, -1);
        t->UpdateRankTime(row, 2, 4, old, time);
        t->UpdateRankTime(row, 2, 5, old, time, category);
        const int32_t cumul = 90000 + int(random() % 40) * 500;
        t->UpdateRankLong(row, 6, 7, t->GetRowCellInt(row, 6, -1), cumul);
        t->SetRowCellInt(row, 6, cumul);
        if (step == 0)
            builds = t->GetRankIndexBuilds();
        ASSERT_EQ(t->GetRankIndexBuilds(), builds);
        ASSERT_EQ(ranksOf(*t), ranksOfAFullRanking());
    }
    // The index's rows, groups and both parts: made once.
    EXPECT_EQ(builds, 5u);

    // Row 3's indexed time moved by the scan: the two parts of "Tps" are
    // made again at the next indexed update, the rest is kept.
    sqlRow* moved = t->GetRow(3);
    const int32_t before = t->GetRowCellInt(moved, 2, -1);
    t->UpdateRankLong(moved, 2, 4, before, 49000);
    t->UpdateRankLong(moved, 2, 5, before, 49000, category);
    t->SetRowCellInt(moved, 2, 49000);
    ASSERT_EQ(ranksOf(*t), ranksOfAFullRanking());
    sqlRow* row = t->GetRow(7);
    const int32_t old = t->GetRowCellInt(row, 2, -1);
    t->UpdateRankTime(row, 2, 4, old, 48000);
    t->UpdateRankTime(row, 2, 5, old, 48000, category);
    EXPECT_EQ(t->GetRankIndexBuilds(), builds + 2);
    EXPECT_EQ(ranksOf(*t), ranksOfAFullRanking());
}

TEST_F(sqlTableRank, IndexedTimesFollowAnOldTimeTheyDidNotHold)
{
    // A 50000 (1), B 52000 (2), C 55000 (3).
    auto t = Standings();
    for (const auto& [name, time, rank] :
         {std::tuple{"A", 50000, 1}, std::tuple{"B", 52000, 2}, std::tuple{"C", 55000, 3}})
        t->SetCellInt(4, Add(*t, name, "F", time), rank);
    t->UpdateRankTime(t->GetRow(2), 2, 4, 55000, 51000);
    EXPECT_EQ("A:1 B:3 C:2", Ranks(*t));
    // B's time written behind the index's back, its ranks made by hand: the
    // update names B's old time, which the index did not hold.
    t->SetCellInt(2, 1, 49000);
    t->SetCellInt(4, 0, 2);
    t->SetCellInt(4, 1, 1);
    t->SetCellInt(4, 2, 3);
    t->UpdateRankTime(t->GetRow(1), 2, 4, 49000, 56000);
    EXPECT_EQ("A:1 B:3 C:2", Ranks(*t));
    // A status leaves the row unranked; the rows behind it move up.
    t->UpdateRankTime(t->GetRow(0), 2, 4, 50000, sqlChrono::GetDnf());
    EXPECT_EQ("A:- B:2 C:1", Ranks(*t));
    AssertCounter asserts;
    t->UpdateRankTime(nullptr, 2, 4, 0, 50000);
    t->UpdateRankTime(t->GetRow(0), 2, 99, 0, 50000);
    EXPECT_EQ(asserts.Count(), 2);
}
