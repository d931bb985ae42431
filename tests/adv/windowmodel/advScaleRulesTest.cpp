// The picture sizes decided without a window (tool icons, pictures on shaped
// frames, the canvas shown as is or rescaled) and the control identifiers
// scripts reserve and give back.
#include <limits>

#include <gtest/gtest.h>

#include "advReservedIds.h"
#include "advScaleRules.h"

using advScaleRules::Size;

TEST(advScaleRules, ToolPicturesTakeTheBarsIconSize)
{
    const struct
    {
        int width, height, iconSize, edge;
    } cases[] = {
        {32, 32, 16, 16}, // brought down to the icon size
        {16, 16, 16, 0},  // already that size: kept as loaded
        {16, 24, 16, 16}, // one side off is enough
        {8, 8, 16, 16},   // brought up too
        {32, 32, -1, 0},  // a bar without icon size keeps every picture
        {32, 32, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(advScaleRules::ToolIconEdge(c.width, c.height, c.iconSize), c.edge)
            << c.width << " x " << c.height << " on " << c.iconSize;
}

TEST(advScaleRules, PicturesKeepTheirProportionsFromOneSide)
{
    const struct
    {
        Size picture;
        int width, height;
        Size drawn;
    } cases[] = {
        {{200, 50}, 100, -1, {100, 25}},
        {{200, 50}, -1, -1, {200, 50}},
        {{200, 50}, 0, 0, {200, 50}},
        {{400, 300}, 200, 0, {200, 150}},
        {{400, 300}, 0, 150, {200, 150}},
        {{400, 300}, 120, 90, {120, 90}},
        {{400, 300}, 10, 20, {10, 20}}, // both given: proportions not kept
        {{3, 7}, 2, 0, {2, 4}},         // integer division
        {{0, 0}, 200, 0, {0, 0}},       // an empty picture stays empty
        {{0, 10}, 200, 0, {0, 10}},
        {{1000, 500}, 8192, 0, {8192, 4096}},
        {{1000, 500}, 8193, 0, {0, 0}},
        // Sides beyond four times the canvas: nothing is drawn.
        {{1000, 500}, 100000, 100000, {0, 0}},
        {{1000, 500}, 0, 40000, {0, 0}},
        {{10, 50000}, 400, 0, {0, 0}},
        {{20000, 10}, 0, 0, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(advScaleRules::PictureSize(c.picture, c.width, c.height), c.drawn)
            << c.picture.width << " x " << c.picture.height << " asked " << c.width << " x " << c.height;
}

TEST(advScaleRules, TheCanvasIsCopiedOnlyAtItsOwnSize)
{
    EXPECT_TRUE(advScaleRules::CanvasShownAsIs({1920, 1080}));
    EXPECT_FALSE(advScaleRules::CanvasShownAsIs({960, 540}));
    EXPECT_FALSE(advScaleRules::CanvasShownAsIs({1920, 1081}));
    EXPECT_FALSE(advScaleRules::CanvasShownAsIs({1080, 1920}));
}

TEST(advReservedIds, OnlyHeldIdentifiersAreGivenBack)
{
    advReservedIds ids;
    ids.Hold(-2000);
    ids.Hold(-2001);
    ids.Hold(-2002);
    EXPECT_EQ(ids.GetCount(), 3u);
    EXPECT_FALSE(ids.Release(5100, 1));  // never reserved by a script
    EXPECT_FALSE(ids.Release(-2003, 2)); // one of the two is not held: nothing changes
    EXPECT_TRUE(ids.IsHeld(-2002));
    EXPECT_FALSE(ids.Release(-2002, 0));
    EXPECT_FALSE(ids.Release(-2002, -1));
    EXPECT_FALSE(ids.Release(-2002, std::numeric_limits<int>::max()));
    EXPECT_TRUE(ids.Release(-2002, 2));
    EXPECT_FALSE(ids.IsHeld(-2001));
    EXPECT_FALSE(ids.Release(-2001, 1)); // given back once only
    EXPECT_TRUE(ids.Release(-2000, 1));
    EXPECT_EQ(ids.GetCount(), 0u);
    // Held again once reserved again.
    ids.Hold(-2001);
    EXPECT_TRUE(ids.Release(-2001, 1));
    ids.Hold(std::numeric_limits<int>::max());
    EXPECT_FALSE(ids.Release(std::numeric_limits<int>::max(), 2)); // would run past the largest identifier
    EXPECT_TRUE(ids.Release(std::numeric_limits<int>::max(), 1));
}
