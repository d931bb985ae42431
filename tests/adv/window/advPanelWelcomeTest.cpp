// The home picture panel: where the picture goes for each client size, and
// the picture read as PNG or JPEG by its name.
#include <gtest/gtest.h>

#include "advContext.h"
#include "advPanelWelcome.h"
#include "windowTestSupport.h"

namespace
{
TEST(advPanelWelcomePlace, CentredWhenItFitsElseScaledKeepingItsShape)
{
    struct Case
    {
        wxSize client, image;
        wxRect place;
    };
    const Case cases[] = {
        {{800, 600}, {400, 200}, {200, 200, 400, 200}}, // fits: centred, unscaled
        {{400, 200}, {400, 200}, {0, 0, 400, 200}},     // exactly
        {{200, 400}, {400, 200}, {0, 150, 200, 100}},   // too wide: full width, centred vertically
        {{400, 100}, {400, 200}, {100, 0, 200, 100}},   // too high: full height, centred horizontally
        {{0, 300}, {400, 200}, {}},                     // nothing to draw on
        {{300, 300}, {0, 0}, {}},                       // no picture
        {{1, 300}, {400, 200}, {}},                     // scaled to nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.client.x << "x" << c.client.y);
        EXPECT_EQ(advPanelWelcome::PlaceImage(c.client, c.image), c.place);
    }
}

class advPanelWelcomeTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        wxInitAllImageHandlers();
    }
};

TEST_F(advPanelWelcomeTest, ReadsThePictureByItsExtension)
{
    // The frame owns the panels.
    const auto* png = new advPanelWelcome(advContext().SetParent(frame), "./res/16x16_tree.png");
    EXPECT_EQ(png->GetImage().GetSize(), wxSize(16, 16));
    const auto* jpeg = new advPanelWelcome(advContext().SetParent(frame), "./res/Tornbek.jpg");
    EXPECT_EQ(jpeg->GetImage().GetSize(), wxSize(800, 480));
    const auto* missing = new advPanelWelcome(advContext().SetParent(frame), "./res/none.jpg");
    EXPECT_FALSE(missing->GetImage().IsOk());
}
} // namespace
