// The rules of the timekeeper's corrections and commands: editable cells,
// typed times of day, duplication counts, maximum times and intermediate
// counts (refused rather than guessed), device labels and lane commands.
#include <gtest/gtest.h>

#include "chronoCommandRules.h"
#include "sqlRankingStatus.h"

namespace
{
namespace C = chronoCommandRules;

TEST(ChronoCommandRules, EditableCells)
{
    struct Case
    {
        const char* column;
        const char* state;
        const char* device;
        bool editable;
    };
    // A time can be edited on a "keyboard" or "copy 17" row but not on a "cell" one, while a bib
    // can be edited on a "cell" row. "copier" shows that beginning with "cop" is not enough. The
    // state "X" locks both columns, whatever the device allows.
    const Case cases[] = {
        {"Heure", "", "keyboard", true},    {"Heure", "", "copy 17", true}, {"Heure", "", "cell", false},
        {"Heure", "", "copier", false},     {"Dossard", "", "cell", true},  {"Dossard", "X", "keyboard", false},
        {"Heure", "X", "keyboard", false},  {"Tag", "", "keyboard", false}, {"Seq", "", "keyboard", false},
        {"Dossard_anc", "", "cell", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::IsEditableCell(c.column, c.state, c.device), c.editable)
            << c.column << " / " << c.state << " / " << c.device;
}

TEST(ChronoCommandRules, TypedTimesOfDay)
{
    // The ranking statuses are loaded before parsing because the table includes a status word,
    // "Dnf", which must be refused as a time of day.
    sqlRankingStatus::Load();
    struct Case
    {
        const char* text;
        bool read;
        int32_t ms;
    };
    // The fraction is decimal: ".45" is 450 ms, so 10:00:02.45 gives 36,000,000 + 2,450 =
    // 36,002,450. "1h02:03,4" gives 3,600,000 + 120,000 + 3,400 = 3,723,400. A bare "36000", a
    // fourth decimal and 24:00 itself are refused.
    const Case cases[] = {
        {"10:00:02.45", true, 36'002'450},
        {" 10:00:01.230 ", true, 36'001'230},
        {"1h02:03,4", true, 3'723'400},
        {"59.5", true, 59'500},
        {"abc", false, 0},
        {"", false, 0},
        {"36000", false, 0},
        {"10:00:02.4567", false, 0},
        {"-10:00", false, 0},
        {"24:00:00.000", false, 0},
        {"Dnf", false, 0},
        {"10:0a:00", false, 0},
    };
    for (const Case& c : cases)
    {
        // -7 is a value no accepted row produces, so finding it afterwards proves that a refused
        // text leaves the caller's variable alone.
        int32_t ms = -7;
        EXPECT_EQ(C::ParsePassageTime(c.text, ms), c.read) << c.text;
        EXPECT_EQ(ms, c.read ? c.ms : -7) << c.text;
    }
}

TEST(ChronoCommandRules, LeadingIntegersAndDuplicationCounts)
{
    EXPECT_EQ(C::LeadingInt(" 12abc"), 12);
    EXPECT_EQ(C::LeadingInt("-5"), -5);
    EXPECT_EQ(C::LeadingInt("x"), 0);
    // A number too large for an int stops at the largest int instead of wrapping round.
    EXPECT_EQ(C::LeadingInt("99999999999"), 2147483647);
    EXPECT_EQ(C::DuplicationCount("3"), 3);
    EXPECT_EQ(C::DuplicationCount("x"), 0);
    EXPECT_EQ(C::DuplicationCount("0"), 0);
    EXPECT_EQ(C::DuplicationCount("-2"), 0);
    // Too large a count is cut down to the maximum, whereas text, zero and negative counts give 0.
    EXPECT_EQ(C::DuplicationCount("10000"), C::kMaxDuplication);
}

TEST(ChronoCommandRules, StartRangesKeepTheListedBibsInOrder)
{
    // The predicate stands for the start list and rejects only bib 6, so 4 to 8 yields four bibs
    // with a gap and no renumbering.
    const auto listed = [](const wxString& bib) { return bib != "6"; };
    const std::vector<wxString> bibs = C::StartRangeBibs(4, 8, listed);
    EXPECT_EQ(bibs, (std::vector<wxString>{"4", "5", "7", "8"}));
    EXPECT_EQ(C::StartRangeBibs(3, 3, listed), (std::vector<wxString>{"3"}));
    wxString error;
    struct Range
    {
        int min, max;
        bool ok;
    };
    // 9999 is the last upper bound accepted from 1. The extreme ranges matter because `max - min +
    // 1` would overflow an int for them. The lowest int is written as a subtraction because
    // 2147483648 does not fit in an int literal.
    for (const Range& r : {Range{1, 9999, true}, Range{1, 10000, false}, Range{0, 5, false}, Range{-3, 5, false},
                           Range{8, 4, false}, Range{1, 2147483647, false}, Range{-2147483647 - 1, 2147483647, false}})
    {
        EXPECT_EQ(C::CheckStartRange(r.min, r.max, error), r.ok) << r.min << ".." << r.max;
        EXPECT_EQ(error.empty(), r.ok) << r.min << ".." << r.max;
        if (!r.ok)
        {
            // The bib builder applies the limits itself, so a caller that skips the check gets an
            // empty list and not a loop over billions of numbers.
            EXPECT_TRUE(C::StartRangeBibs(r.min, r.max, listed).empty());
        }
    }
}

TEST(ChronoCommandRules, MaximumTimesAreWholeSeconds)
{
    struct Case
    {
        const char* text;
        bool read;
        int32_t ms;
    };
    // An empty text is a valid entry meaning 0, the reverse of FormatMaxTime(0) giving "". "90000"
    // is refused although 90,000,000 ms would still fit in the int32_t.
    const Case cases[] = {
        {"90", true, 90'000}, {" 90s", true, 90'000}, {"90 s ", true, 90'000}, {"0", true, 0},  {"", true, 0},
        {"1:30", false, 0},   {"-5", false, 0},       {"abc", false, 0},       {"s", false, 0}, {"90000", false, 0},
    };
    for (const Case& c : cases)
    {
        // Starting from 45,000 shows both outcomes: "0" and "" must overwrite it with 0, while a
        // refused text must leave it.
        int32_t ms = 45'000;
        EXPECT_EQ(C::ParseMaxTimeSeconds(c.text, ms), c.read) << c.text;
        EXPECT_EQ(ms, c.read ? c.ms : 45'000) << c.text;
    }
    EXPECT_EQ(C::FormatMaxTime(45'000), "45");
    EXPECT_EQ(C::FormatMaxTime(0), "");
}

TEST(ChronoCommandRules, IntermediateCounts)
{
    int count = -1;
    EXPECT_TRUE(C::ParseNbInter("3", count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(C::ParseNbInter("0", count));
    EXPECT_EQ(count, 0);
    for (const char* bad : {"", "-1", "21", "100000"})
    {
        // The count is reset before each bad text so that every refusal is checked on its own for
        // leaving it unchanged.
        count = 7;
        EXPECT_FALSE(C::ParseNbInter(bad, count)) << bad;
        EXPECT_EQ(count, 7);
    }
}

TEST(ChronoCommandRules, DeviceLabelsAndLaneCommands)
{
    EXPECT_EQ(C::DeviceMenuLabel("Name1", "v1"), "Name1 (v1)");
    EXPECT_EQ(C::DeviceMenuLabel("Name2", ""), "Name2 ()");
    using A = C::LaneAction;
    // Flattens the steps into pairs that compare with ==, so one check covers the timing points,
    // the actions, their order and their number.
    const auto steps = [](int mode, int id) {
        std::vector<std::pair<int, A>> out;
        for (const C::LaneStep& s : C::LaneSteps(mode, id))
            out.emplace_back(s.passage, s.action);
        return out;
    };
    using V = std::vector<std::pair<int, A>>;
    // The same command id depends on the mode: 6027 gives a DNS at points 1 and 2 in mode 3, but
    // only at the finish (-1) in mode 2. Likewise 6033 cancels in mode 2 and has no step in mode
    // 3.
    EXPECT_EQ(steps(3, 6027), (V{{1, A::Dns}, {2, A::Dns}}));
    EXPECT_EQ(steps(3, 6026), (V{{0, A::Dns}, {-1, A::Dns}}));
    EXPECT_EQ(steps(2, 6027), (V{{-1, A::Dns}}));
    EXPECT_EQ(steps(6, 6030), (V{{0, A::Dsq}}));
    EXPECT_EQ(steps(4, 6031), (V{{2, A::Dsq}}));
    EXPECT_EQ(steps(7, 6028), (V{{-1, A::Dnf}}));
    EXPECT_EQ(steps(2, 6033), (V{{-1, A::Cancel}}));
    EXPECT_TRUE(steps(3, 6032).empty());
    EXPECT_TRUE(steps(3, 6033).empty());
    EXPECT_TRUE(steps(2, 6040).empty());
}
} // namespace
