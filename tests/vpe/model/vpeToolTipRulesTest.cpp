// A tooltip's size and place on its display, without a window.
#include <gtest/gtest.h>

#include "vpeToolTipRules.h"

TEST(VpeToolTipRules, SizeAndPlace)
{
    const wxSize size = vpeToolTipRules::WindowSize(wxSize(200, 80));
    EXPECT_EQ(size, wxSize(220, 100));
    struct Case
    {
        wxPoint pointer;
        wxRect display;
        wxPoint place;
    };
    const Case cases[] = {
        {{100, 100}, {0, 0, 1920, 1080}, {104, 104}},
        {{1900, 500}, {0, 0, 1920, 1080}, {1676, 504}},
        {{100, 1050}, {0, 0, 1920, 1080}, {104, 946}},
        {{1900, 1050}, {0, 0, 1920, 1080}, {1676, 946}},
        // Exactly reaching the edge flips.
        {{1696, 976}, {0, 0, 1920, 1080}, {1472, 872}},
        {{1695, 975}, {0, 0, 1920, 1080}, {1699, 979}},
        // A second display right of the first: its origin counts.
        {{2000, 100}, {1920, 0, 2560, 1440}, {2004, 104}},
        {{4400, 1400}, {1920, 0, 2560, 1440}, {4176, 1296}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vpeToolTipRules::Place(c.pointer, size, c.display), c.place) << c.pointer.x << "," << c.pointer.y;
}
