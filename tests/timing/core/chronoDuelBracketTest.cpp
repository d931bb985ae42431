// The bracket rules without window: the knock-out rule, the sizes of a tour
// and of the bracket from the console's globals, the shape and labels of a
// chosen progression (methods that fail leave the fallback and the stack as it
// was), the choice of a progression by size and criteria, and the progression
// script of the data folder.
#include <filesystem>

#include <lua.hpp>

#include <gtest/gtest.h>

#include "chronoDuelBracket.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "testMessageLines.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace DBR = chronoDuelBracket;

namespace
{
// P1 serves 9 to 16 in 2 tours; P2 serves 8 in 2 tours with labels and
// methods, one of which fails.
const char* const kDuelBracketProgressions = R"(
duel_progression = {
  P1 = { dimension = 16, dimension_min = 9, activite = 'ALP',
         progression = { { {'Q1','Q16'}, {'Q8','Q9'}, {'Q5','Q12'}, {'Q4','Q13'} }, { {'V1','V2'}, {'V3','V4'} } } },
  P2 = { dimension = 8, label = { 'Quarts', 'Demies' },
         progression = { { {'Q1','Q8','Q4','Q5'}, {'Q2','Q7','Q3','Q6'} }, { {'V1','V2','V3','V4'}, {'P1','P2'} } },
         GetLabelDuel = function(self, tour, duel) error('no label') end,
         GetLabelDuelWidth = function(self, tour, duel) return tour * 10 + duel end },
}
)";

class ChronoDuelBracketTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(console.DoString(kDuelBracketProgressions)); }
    wxString Select(int count, std::initializer_list<std::pair<const char*, const char*>> wanted = {})
    {
        luaTable criteria;
        for (const auto& [key, value] : wanted)
        {
            criteria.InsertNewTable();
            luaTable item = criteria.GetTableAt(criteria.GetCount());
            item.SetString("key", key).SetString("value", value);
            criteria.Pop();
        }
        return DBR::SelectProgression(&console, count, criteria);
    }

    luaAppConsole console{0, 10, true, luaHostKind::Template};
};
} // namespace

TEST(ChronoDuelBracketRule, TheKnockOutRuleFollowsTheCompetitors)
{
    struct Case
    {
        int competitors, lanes, tours;
        std::vector<int> duels;
    };
    const Case cases[] = {
        {32, 4, 4, {8, 4, 2, 1}}, {24, 6, 3, {4, 2, 1}}, {3, 4, 1, {1}}, {10, 4, 3, {4, 2, 1}}, {0, 4, 1, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.competitors);
        const int lanes = DBR::DefaultLanes(c.competitors);
        EXPECT_EQ(lanes, c.lanes);
        const int tours = DBR::DefaultTours(c.competitors, lanes);
        ASSERT_EQ(tours, c.tours);
        for (int tour = 1; tour <= tours; ++tour)
            EXPECT_EQ(DBR::DefaultDuels(tours, tour), c.duels[static_cast<size_t>(tour - 1)]);
        EXPECT_EQ(DBR::DefaultDuels(tours, tours + 1), 0);
        EXPECT_EQ(DBR::DefaultDuels(tours, 0), 0);
    }
    // Labels without a progression.
    EXPECT_EQ(DBR::LabelTour(nullptr, 3), "Tour 3");
    EXPECT_EQ(DBR::LabelDuel(nullptr, 1, 12), "D12");
    EXPECT_EQ(DBR::LabelDuelWidth(nullptr, 1, 12), 4);
    EXPECT_TRUE(DBR::HasFinalB(nullptr));
    AssertCounter asserts;
    EXPECT_FALSE(DBR::SetFinalB(nullptr, false));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(ChronoDuelBracketRule, SizesComeFromTheGlobalsWithTheirDefaults)
{
    const DBR::Sizes defaults = DBR::ReadSizes(nullptr);
    EXPECT_EQ(DBR::TourHeight(defaults, std::vector<int>(8, 4)), 1160);
    EXPECT_EQ(DBR::TotalWidth(defaults, 4), 1660);
    EXPECT_EQ(DBR::TotalWidth(defaults, 1), 400);
    EXPECT_EQ(DBR::TotalWidth(defaults, 0), 0);

    luaAppConsole console(0, 10, true, luaHostKind::Template);
    DBR::Sizes sizes = DBR::ReadSizes(&console);
    EXPECT_EQ(DBR::TotalWidth(sizes, 4), 1660);
    // The layouts' spelling, then the fixed one when both are there.
    ASSERT_TRUE(console.DoString("width_separaror_duel = 30 height_couloir = 10 height_label_duel = 8"));
    sizes = DBR::ReadSizes(&console);
    EXPECT_EQ(DBR::TotalWidth(sizes, 4), 1690);
    EXPECT_EQ(DBR::TourHeight(sizes, {2, 3}), 20 + 4 + (3 * 10 + 4 + 8) + (4 * 10 + 4 + 8));
    ASSERT_TRUE(console.DoString("width_separator_duel = 0"));
    EXPECT_EQ(DBR::TotalWidth(DBR::ReadSizes(&console), 4), 1600);
}

TEST_F(ChronoDuelBracketTest, TheProgressionIsChosenBySizeAndCriteria)
{
    EXPECT_EQ(Select(8), "P2");
    EXPECT_EQ(Select(9), "P1");
    EXPECT_EQ(Select(16), "P1");
    EXPECT_EQ(Select(17), "");
    // A criterion on a text field of another value rules the entry out; one
    // the entry does not have does not count.
    EXPECT_EQ(Select(9, {{"activite", "FOND"}}), "");
    EXPECT_EQ(Select(9, {{"activite", "ALP"}, {"niveau", "X"}}), "P1");
    // Equal scores: every workstation picks the same one (the narrower range,
    // then the smaller name), and it becomes "current_progression".
    ASSERT_TRUE(console.DoString("duel_progression.P3 = { dimension = 16, dimension_min = 9, activite = 'ALP', "
                                 "progression = { { {'A','B'} } } }"));
    EXPECT_EQ(Select(12, {{"activite", "ALP"}}), "P1");
    EXPECT_EQ(DBR::ProgressionTours(&console), 2);
    ASSERT_TRUE(console.DoString("duel_progression.P0 = duel_progression.P3"));
    EXPECT_EQ(Select(12, {{"activite", "ALP"}}), "P0");
    EXPECT_EQ(DBR::ProgressionTours(&console), 1);
    // Without console: nothing.
    luaTable none;
    EXPECT_EQ(DBR::SelectProgression(nullptr, 8, none), "");
}

TEST_F(ChronoDuelBracketTest, TheShapeAndLabelsComeFromTheCurrentProgression)
{
    ASSERT_EQ(Select(8), "P2");
    lua_State* L = console.GetState();
    const int top = lua_gettop(L);
    EXPECT_EQ(DBR::ProgressionTours(&console), 2);
    EXPECT_EQ(DBR::ProgressionDuels(&console, 1, true), 2);
    EXPECT_EQ(DBR::ProgressionDuels(&console, 2, true), 2);
    // Without final B the last tour has exactly one duel.
    EXPECT_EQ(DBR::ProgressionDuels(&console, 2, false), 1);
    EXPECT_EQ(DBR::ProgressionDuels(&console, 1, false), 2);
    EXPECT_EQ(DBR::ProgressionLanes(&console, 1, 2), 4);
    EXPECT_EQ(DBR::ProgressionLanes(&console, 2, 2), 2);
    EXPECT_EQ(DBR::ProgressionText(&console, 1, 2, 3), "Q3");
    EXPECT_EQ(DBR::LabelTour(&console, 2), "Demies");
    EXPECT_EQ(DBR::LabelTour(&console, 3), "Tour 3");
    // A failing label method: the default label, the stack as it was.
    EXPECT_EQ(DBR::LabelDuel(&console, 1, 2), "D2");
    EXPECT_EQ(DBR::LabelDuelWidth(&console, 2, 1), 21);
    EXPECT_EQ(lua_gettop(L), top);
    // An index out of range: 0 or "" and a failed check.
    AssertCounter asserts;
    EXPECT_EQ(DBR::ProgressionLanes(&console, 3, 1), 0);
    EXPECT_EQ(DBR::ProgressionText(&console, 1, 1, 9), "");
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(lua_gettop(L), top);

    ASSERT_EQ(Select(12), "P1");
    EXPECT_EQ(DBR::LabelTour(&console, 1), "Tour 1");
    EXPECT_EQ(DBR::LabelDuel(&console, 1, 3), "D3");
    EXPECT_EQ(DBR::LabelDuelWidth(&console, 1, 3), 3);
    // A method returning a number as label, one whose width is no number.
    ASSERT_TRUE(console.DoString("current_progression.GetLabelTour = function(self, t) return 100 + t end "
                                 "current_progression.GetLabelDuelWidth = function() return 'x' end"));
    EXPECT_EQ(DBR::LabelTour(&console, 2), "102");
    EXPECT_EQ(DBR::LabelDuelWidth(&console, 1, 1), 0);
    EXPECT_EQ(lua_gettop(L), top);
}

TEST(ChronoDuelBracketScript, TheProgressionScriptOfTheDataFolder)
{
    TempFolder folder;
    DataFolder data(folder.path);
    MessageLines sink;
    TestAppServices services(&sink);
    luaAppConsole console(0, 10, true, luaHostKind::Template);
    // Missing: one line, nothing chosen.
    EXPECT_FALSE(DBR::LoadProgressionScript(&console));
    EXPECT_EQ(sink.lines.size(), 1u);
    std::filesystem::create_directories(folder / "res");
    // Not Lua: the default rule stays.
    sink.lines.clear();
    folder.Write("res/progression.lua", "duel_progression = {");
    EXPECT_FALSE(DBR::LoadProgressionScript(&console));
    // The interpreter's report: the error with the file's line.
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_TRUE(sink.lines.back().first.Contains("progression.lua:1:")) << sink.lines.back().first;
    luaTable none;
    EXPECT_EQ(DBR::SelectProgression(&console, 8, none), "");
    // A good one.
    folder.Write("res/progression.lua", kDuelBracketProgressions);
    EXPECT_TRUE(DBR::LoadProgressionScript(&console));
    EXPECT_EQ(DBR::SelectProgression(&console, 8, none), "P2");
    EXPECT_FALSE(DBR::LoadProgressionScript(nullptr));
}
