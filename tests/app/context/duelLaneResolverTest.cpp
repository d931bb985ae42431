// Who is in a duel lane, read from the race's stored rows in one statement on
// every engine: seeds, the ranked one of a duel, groups of duels in seed or
// time order, ambiguous ranks, stored lanes keeping their competitor; the
// ranks of a duel; and the duel board's cells, found by name and position.
#include <memory>

#include <gtest/gtest.h>

#include "duelBoardCells.h"
#include "duelLaneResolver.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace duelLaneResolverTest
{
// Eight competitors, bibs 1..8 inserted out of order (seeds A0 .. H7), a
// ninth of another event. Round 1: duel 1 A B C D, duel 2 E F G H, ranked;
// duel 2 has a tie for rank 3 only in time order (G and H both third).
const std::initializer_list<wxString> kLaneEvent = {
    "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom) Values "
    "(1, 'H', 8, 'H', 'h'), (1, 'A', 1, 'A', 'a'), (1, 'C', 3, 'C', 'c'), (1, 'B', 2, 'B', 'b'), "
    "(1, 'E', 5, 'E', 'e'), (1, 'D', 4, 'D', 'd'), (1, 'G', 7, 'G', 'g'), (1, 'F', 6, 'F', 'f'), "
    "(2, 'Z', 1, 'Z', 'z')",
    "Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, Code_duel, Code_couloir, Code_manche, "
    "Code_coureur, Tps, Clt) Values "
    "(1, 1, 1, 1, 1, 1, 'A', 40300, 4), (1, 1, 1, 1, 2, 1, 'B', 40100, 2), (1, 1, 1, 1, 3, 1, 'C', 40000, 1), "
    "(1, 1, 1, 1, 4, 1, 'D', 40200, 3), "
    "(1, 1, 1, 2, 1, 1, 'E', 39000, 1), (1, 1, 1, 2, 2, 1, 'F', 39100, 2), (1, 1, 1, 2, 3, 1, 'G', 39900, 3), "
    "(1, 1, 1, 2, 4, 1, 'H', 39800, 4), "
    "(1, 2, 1, 1, 1, 1, 'A', 1000, 1)",
};

class LaneResolverTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kLaneEvent; }
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (!db || !db->engine)
            return;
        competitors.reset(db->engine->SelectTable("Select * From Resultat Where Code_evenement = 1 Order By Dossard"));
        ASSERT_TRUE(competitors);
        resolver.SetCompetitors(*competitors);
        ASSERT_TRUE(resolver.Load(*base, 1, 1));
    }
    // The code of the competitor the text gives in a lane of round `tour`
    // (a lane without stored row), "" for none.
    wxString Who(int tour, const char* text)
    {
        const int seed = resolver.Resolve(tour, 9, 9, 1, wxString::FromUTF8(text));
        return seed < 0 ? wxString() : competitors->GetCellByName("Code_coureur", seed);
    }

    std::unique_ptr<sqlTable> competitors;
    duelLaneResolver resolver;
};

TEST_P(LaneResolverTest, ProgressionTextsFollowTheStoredRanks)
{
    // The race's rows only, in one read.
    EXPECT_EQ(resolver.GetLanes().size(), 8u);
    const struct
    {
        int tour;
        const char* text;
        const char* who;
    } cases[] = {
        {1, "3", "C"},
        {1, " 8 ", "H"},
        {1, "9", ""},
        {1, "0", ""},
        {1, "", ""},
        // The winner of duel 2 of the round before; round named from any round.
        {2, "1/2", "E"},
        {2, "2/1", "B"},
        {3, "1/2", ""},
        {3, "1/2/1", "E"},
        {1, "1/1/1", "C"},
        {2, "1/2/", "E"},
        {2, " 1 / 2 ", "E"},
        {3, "1 /2/ 1/", "E"},
        // The third in seed order of the first two of duels 1 to 4 (C B E F).
        {2, "1-2/1-4/1/3", "E"},
        {2, "1-2/1-4/1", "B"},
        {2, "1-2/1-4/1/5", ""},
        // The fastest of the third and fourth of duels 1 and 2 (D 40200, H
        // 39800, G 39900, A 40300): H, then G.
        {2, "3-4/1-2/1/1/duel", "H"},
        {2, "3-4/1-2/1/2/duel", "G"},
        // Without "duel": seed order A D G H.
        {2, "3-4/1-2/1/2", "D"},
        // A set of ranks and an open round list.
        {2, "1-3-4/2//3", "H"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Who(c.tour, c.text), wxString::FromUTF8(c.who)) << c.tour << " " << c.text;
}

TEST_P(LaneResolverTest, FewCompetitorsLeaveHighSeedsEmpty)
{
    std::unique_ptr<sqlTable> two(db->engine->SelectTable(
        "Select * From Resultat Where Code_evenement = 1 And Dossard <= 2 Order By Dossard"));
    ASSERT_TRUE(two);
    resolver.SetCompetitors(*two);
    EXPECT_EQ(resolver.ResolveText(1, 1, "3"), -1);
    EXPECT_EQ(resolver.ResolveText(1, 1, "2"), 1);
}

TEST_P(LaneResolverTest, TwoWinnersOfADuelDesignateNobody)
{
    ASSERT_TRUE(db->engine->Query("Update Resultat_Duel Set Clt = 1 Where Code_evenement = 1 And Code_epreuve = 1 "
                                  "And Code_duel = 2 And Code_couloir = 2"));
    ASSERT_TRUE(resolver.Load(*base, 1, 1));
    EXPECT_EQ(Who(2, "1/2"), "");
    EXPECT_EQ(Who(2, "1/2/1"), "");
    EXPECT_EQ(Who(2, "1/1"), "C");
}

TEST_P(LaneResolverTest, AStoredLaneKeepsItsCompetitor)
{
    // Round 2, duel 1, lane 1 stored under B although "1/1" now gives C.
    resolver.StoreTime(2, 1, 1, 1, 30000, "B");
    EXPECT_EQ(resolver.Resolve(2, 1, 1, 1, "1/1"), 1);
    // A stored competitor who is not of the race: the text decides.
    resolver.StoreTime(2, 1, 2, 1, 30000, "Z");
    EXPECT_EQ(resolver.Resolve(2, 1, 2, 1, "1/1"), 2);
    // A new rank is seen at once, without a read.
    resolver.StoreRank(1, 1, 2, 1, 1);
    resolver.StoreRank(1, 1, 3, 1, 2);
    EXPECT_EQ(Who(2, "1/1"), "B");
    resolver.EraseTour(1);
    EXPECT_EQ(Who(2, "1/1"), "");
    EXPECT_EQ(resolver.Resolve(2, 1, 1, 1, "1/1"), 1);
}

RT_ON_EVERY_ENGINE(LaneResolverTest);

TEST(DuelRankTest, TimesRankedTiesBySeedOutsideTheLastRound)
{
    using Entry = duelLaneResolver::Entry;
    const struct
    {
        std::vector<Entry> entries;
        bool last;
        std::vector<int32_t> ranks;
    } cases[] = {
        {{{40000, 3}, {39000, 2}, {41000, 0}}, false, {2, 1, 3}},
        // Equal times: the lower seed first, outside the last round only.
        {{{40000, 3}, {40000, 1}, {39000, 2}}, false, {3, 2, 1}},
        {{{40000, 3}, {40000, 1}, {39000, 2}}, true, {2, 2, 1}},
        // An unknown competitor goes after every seed.
        {{{40000, -1}, {40000, 5}}, false, {2, 1}},
        // A status, an empty time, "ok" and no time take no rank.
        {{{-500, 0}, {-1, 1}, {1, 2}, {0, 3}, {39000, 4}}, false, {0, 0, 0, 0, 1}},
        {{}, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duelLaneResolver::Rank(c.entries, c.last), c.ranks);
}

TEST(DuelRankTest, ListsReadAsValueRangeOrSet)
{
    using R = duelLaneResolver;
    EXPECT_EQ(R::ReadList(""), std::vector<int>{});
    EXPECT_EQ(R::ReadList(" 3 "), std::vector<int>{3});
    EXPECT_EQ(R::ReadList("1-4"), (std::vector<int>{1, 4}));
    EXPECT_EQ(R::ReadList(" 1 - 4 "), (std::vector<int>{1, 4}));
    EXPECT_TRUE(R::InList(R::ReadList("4-1"), 2));
    EXPECT_FALSE(R::InList(R::ReadList("1-3-5"), 2));
    EXPECT_TRUE(R::InList(R::ReadList("1-3-5"), 5));
    EXPECT_TRUE(R::InList(R::ReadList(""), 42));
    EXPECT_EQ(R::ReadList("2x-y"), (std::vector<int>{2, 0}));
}
TEST(DuelBoardCellsTest, CellsAreFoundByNameAndByPosition)
{
    duelBoardCells cells;
    // Two rounds: two duels of 4 lanes, then one of 2 lanes.
    cells.Build({{4, 4}, {2}}, {300, 20, 24}, "nation_");
    EXPECT_EQ(cells.GetNbTour(), 2);
    EXPECT_EQ(cells.GetNbDuel(1), 2);
    EXPECT_EQ(cells.GetNbCouloir(2, 1), 2);
    EXPECT_EQ(cells.GetNbCouloir(2, 2), 0);
    // Round 1: title, 2 buttons, 8 lanes of 5 cells; rows: 1 + 2 × 5.
    EXPECT_EQ(cells.GetSize(), wxSize(2 * 300 + 20, 11 * 24));
    EXPECT_EQ(cells.GetCells().size(), 2u + 2 + 8 * 5 + 1 + 2 * 5);
    const struct
    {
        const char* name;
        wxRect rect; // empty: no such cell
    } cases[] = {
        {"label_tour_2", {320, 0, 300, 24}},
        {"btn_duel_1_2", {0, 6 * 24, 300, 24}},
        {"rk_1_1_1", {0, 2 * 24, 30, 24}},
        {"bib_1_2_4", {30, 10 * 24, 40, 24}},
        {"identity_2_1_2", {320 + 70, 3 * 24, 50, 24}},
        {"nation_1_1_3", {120, 4 * 24, 80, 24}},
        {"time_2_1_1", {320 + 200, 2 * 24, 100, 24}},
        {"club_1_1_1", {}},
        {"time_2_1_3", {}},
        {"time_1_1", {}},
        {"time_1_1_1_1", {}},
        {"time_0_1_1", {}},
        {"time_1_x_1", {}},
        {"btn_duel_3_1", {}},
        {"", {}},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.name);
        const int index = cells.Find(item.name);
        if (item.rect.IsEmpty())
        {
            EXPECT_EQ(index, -1);
            EXPECT_FALSE(cells.SetText(item.name, "x"));
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(cells.GetName(index), item.name);
        EXPECT_EQ(cells.GetCell(index)->rect, item.rect);
        EXPECT_EQ(cells.HitTest(item.rect.GetBottomRight()), index);
        EXPECT_TRUE(cells.SetText(item.name, "t"));
        EXPECT_EQ(cells.GetText(item.name), "t");
    }
    // Between rounds and below the shortest round there is nothing.
    EXPECT_EQ(cells.HitTest(wxPoint(305, 30)), -1);
    EXPECT_EQ(cells.HitTest(wxPoint(330, 5 * 24)), -1);
    EXPECT_EQ(cells.GetCell(cells.Find("time_1_1_1"))->style, duelBoardCells::Style::Field);
    EXPECT_EQ(cells.GetCell(cells.Find("btn_duel_1_1"))->style, duelBoardCells::Style::Button);
}
} // namespace duelLaneResolverTest
