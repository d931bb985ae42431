// The PC's time of day of live timing and the arithmetic of its offset:
// installed clocks, offsets across midnight, the clock's text.
#include <gtest/gtest.h>

#include "chronoClock.h"
#include "chronoTestClock.h"

namespace
{
constexpr int32_t kDay = 86'400'000;
using T = chronoTestClock;
} // namespace

TEST(ChronoClockTest, TestsInstallAFixedOrSteppingClockAndPutTheSystemsBack)
{
    {
        chronoTestClock clock(T::At(10, 0, 0));
        EXPECT_EQ(chronoClock::Now(), 36'000'000);
        EXPECT_EQ(chronoClock::Now(), 36'000'000);
        clock.SetStep(250);
        EXPECT_EQ(chronoClock::Now(), 36'000'000);
        EXPECT_EQ(chronoClock::Now(), 36'000'250);
        // A clock past midnight reads the next day's time of day.
        clock.Set(kDay + 5);
        EXPECT_EQ(chronoClock::Now(), 5);
    }
    const int32_t system = chronoClock::Now();
    EXPECT_GE(system, 0);
    EXPECT_LT(system, kDay);
}

TEST(ChronoClockTest, OffsetsAreTheNearestAcrossMidnight)
{
    struct Case
    {
        int32_t device, pc, offset;
    };
    const Case cases[] = {
        {T::At(10, 0, 1, 500), T::At(10, 0, 0), 1500},
        {T::At(9, 59, 58), T::At(10, 0, 0), -2000},
        // A device two seconds ahead across midnight, and one behind.
        {T::At(0, 0, 1), T::At(23, 59, 59), 2000},
        {T::At(23, 59, 59), T::At(0, 0, 1), -2000},
        // Midnight on the device is a time of day like any other.
        {0, T::At(0, 0, 0, 300), -300},
        {0, T::At(10, 0, 0), -T::At(10, 0, 0)},
        {T::At(22, 0, 0), T::At(8, 0, 0), -T::At(10, 0, 0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(chronoClock::OffsetBetween(c.device, c.pc), c.offset) << c.device << " " << c.pc;
        EXPECT_EQ(chronoClock::AddOffset(c.pc, c.offset), c.device) << c.device << " " << c.pc;
    }
}

TEST(ChronoClockTest, TheClockShowsWholePcSecondsMovedByTheOffsetWithinTheDay)
{
    struct Case
    {
        int32_t pc, offset;
        const char* text;
    };
    const Case cases[] = {
        {T::At(14, 3, 7, 999), 0, "14:03:07"}, {T::At(14, 3, 7, 999), 1500, "14:03:08"},
        {T::At(8, 5, 9), 0, "08:05:09"},       {T::At(23, 59, 59), 2000, "00:00:01"},
        {T::At(0, 0, 1), -2000, "23:59:59"},   {0, 0, "00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chronoClock::ClockText(c.pc, c.offset), c.text) << c.pc << " " << c.offset;
    chronoTestClock clock(T::At(23, 59, 59, 500));
    EXPECT_EQ(chronoClock::DeviceNow(1000), T::At(0, 0, 0, 500));
}
