// The time calculator's arithmetic on the fields' texts, without a window.
#include <gtest/gtest.h>

#include "advTimeCalculator.h"

using advTimeCalculator::Computed;

namespace
{
constexpr int32_t H = 3600000, M = 60000, S = 1000;
}

TEST(advTimeCalculator, FieldsReadAndWriteWithThePattern)
{
    const struct
    {
        const char* text;
        const char* normalised;
    } cases[] = {{"10h01:02.345", "10h01:02.345"},
                 {"10:01:02.345", "10h01:02.345"},
                 {"23:59:00.000", "23h59:00.000"},
                 {"2:00.000", "2:00.000"},
                 {"0", "00.000"},          // midnight is a time of day
                 {" 1:02.5 ", "1:02.500"}, // blanks and a short fraction
                 {"abc", ""},              // letters would read as 0
                 {"ABD", ""},              // a status is not a time
                 {"KO", ""},
                 {"-1:00.000", ""},
                 {"h", ""},
                 {"", ""},
                 {"   ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(advTimeCalculator::Normalise(c.text), c.normalised) << c.text;
    EXPECT_EQ(advTimeCalculator::Read("10h01:02.345"), 10 * H + M + 2 * S + 345);
    EXPECT_EQ(advTimeCalculator::Read("abc"), std::nullopt);
    EXPECT_EQ(advTimeCalculator::Write(0), "00.000");
}

TEST(advTimeCalculator, TheThirdTimeFromTheOtherTwo)
{
    const struct
    {
        Computed what;
        const char* start;
        const char* finish;
        const char* time;
        const char* result;
    } cases[] = {
        // The finish from the start and the running time.
        {Computed::Finish, "10:00:00.000", "", "0:01:02.345", "10h01:02.345"},
        {Computed::Finish, "23:59:00.000", "", "2:00.000", "1:00.000"},  // past midnight: modulo a day
        {Computed::Finish, "23:00:00.000", "", "1:00:00.000", "00.000"}, // exactly midnight is written
        {Computed::Finish, "", "9:00:00.000", "1:00.000", ""},           // no start: emptied, never -1 ms
        {Computed::Finish, "10:00:00.000", "9:00:00.000", "", ""},
        // The start from the finish and the running time.
        {Computed::Start, "", "10h01:02.345", "1:02.345", "10h00:00.000"},
        {Computed::Start, "", "1:00.000", "1:00.000", "00.000"}, // a start of exactly 0 is written
        {Computed::Start, "", "00:01:00.000", "2:00.000", "23h59:00.000"},
        {Computed::Start, "8:00:00.000", "abc", "1:00.000", ""},
        // The running time from the start and the finish.
        {Computed::Time, "10:00:00.000", "10:01:02.345", "", "1:02.345"},
        {Computed::Time, "23:59:00.000", "00:01:00.000", "", "2:00.000"}, // across midnight
        {Computed::Time, "10:00:00.000", "10:00:00.000", "9:99", ""},     // equal: 0 is not written
        {Computed::Time, "10:00:00.000", "9:00:00.000", "", "23h00:00.000"},
        {Computed::Time, "", "10:00:00.000", "1:00.000", ""}, // an empty start empties the result
        {Computed::Time, "abc", "10:00:00.000", "", ""},
        {Computed::Time, "0", "1:00.000", "", "1:00.000"}, // a start at midnight is a start
    };
    for (const auto& c : cases)
        EXPECT_EQ(advTimeCalculator::ComputeText(c.what, c.start, c.finish, c.time), c.result)
            << int(c.what) << " " << c.start << " " << c.finish << " " << c.time;
}
