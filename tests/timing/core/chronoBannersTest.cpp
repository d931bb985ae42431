// The rules of the passage banners: the light's cycle and pictures, which
// command objects each timing point carries in each timing mode, what a click
// runs on the pane, and the pending and difference colours.
#include <gtest/gtest.h>

#include "chronoBannerOwnerRecorder.h"
#include "chronoBanners.h"
#include "testSupport.h"

namespace B = chronoBanners;

TEST(chronoBanners, LightCyclesOrangeGreenRedAndKeepsAnUnknownState)
{
    int state = B::LIGHT_ORANGE;
    const int expected[] = {B::LIGHT_GREEN, B::LIGHT_RED, B::LIGHT_ORANGE};
    // Each answer is stored in `state` inside the macro and becomes the next argument, so the
    // three steps form one walk that ends back on orange.
    for (int next : expected)
        EXPECT_EQ(state = B::NextLight(state), next);
    // A value outside the three lights comes back unchanged instead of being forced into the
    // cycle; 3 likewise has an empty picture path and fails IsLight.
    EXPECT_EQ(B::NextLight(7), 7);
    EXPECT_EQ(B::NextLight(-1), -1);
    EXPECT_EQ(B::LightPicture(0), "./res/chrono32x32_accept.png");
    EXPECT_EQ(B::LightPicture(1), "./res/chrono32x32_orange.png");
    EXPECT_EQ(B::LightPicture(2), "./res/chrono32x32_stop.png");
    EXPECT_EQ(B::LightPicture(3), "");
    EXPECT_FALSE(B::IsLight(3));
}

TEST(chronoBanners, DnsOnTheStartDnfOnTheFinishOutsideTheParallelModes)
{
    for (int mode = 0; mode <= 8; ++mode)
    {
        // Mode 8 counts as standard here along with 0 and 1. Modes 2, 5 and 6 carry neither the
        // DNS or DNF object nor a passage time.
        const bool standard = mode < 2 || mode == 8;
        EXPECT_EQ(B::HasDns(0, mode), standard) << mode;
        EXPECT_EQ(B::HasDnf(-1, mode), standard) << mode;
        EXPECT_FALSE(B::HasDnf(0, mode));
        EXPECT_FALSE(B::HasDns(-1, mode));
        EXPECT_FALSE(B::HasDns(1, mode));
        EXPECT_FALSE(B::HasDnf(1, mode));
        EXPECT_EQ(B::HasPassageTime(mode), mode == 3 || mode == 4 || mode == 7) << mode;
    }
}

TEST(chronoBanners, EachObjectRunsItsCommandOnThePane)
{
    B::PassageIds ids;
    ids.title = 0;
    ids.pending = 1;
    ids.dns = 2;
    ids.manual = 3;
    ids.cancel = 4;
    ids.duplicate = 5;
    RecordingBannerOwner owner;
    EXPECT_TRUE(B::RunClick(ids, 3, owner));
    // The manual click passes -1 instead of a time of day. The recorder stores it in `keyboard`,
    // not in `calls`, hence the separate check.
    EXPECT_EQ(owner.keyboard, std::vector<int32_t>{-1});
    struct Case
    {
        int id;
        const char* call;
    } cases[] = {{4, "cancel"}, {5, "duplicate"}, {2, "dns"}, {1, "flush"}};
    for (const auto& c : cases)
    {
        // Clearing first lets the comparison with a one-element vector prove that the click ran
        // this command and no other.
        owner.calls.clear();
        EXPECT_TRUE(B::RunClick(ids, c.id, owner));
        EXPECT_EQ(owner.calls, std::vector<wxString>{c.call});
    }
    // No object, an id the banner does not have (the DNF it lacks): nothing.
    owner.calls.clear();
    EXPECT_FALSE(B::RunClick(ids, -1, owner));
    EXPECT_FALSE(B::RunClick(ids, 6, owner));
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(owner.keyboard.size(), 1u);
}

TEST(chronoBanners, TheTitleOpensTheSettingsWhichOnlyAValidationSaves)
{
    B::PassageIds ids;
    ids.title = 0;
    RecordingBannerOwner owner;
    owner.nextTitle = "Depart 2";
    // 5101 is also what the recorder answers when its queue is empty, so this click behaves as a
    // cancelled dialog.
    owner.dialogAnswers = {5101};
    EXPECT_FALSE(B::RunClick(ids, 0, owner));
    EXPECT_EQ(owner.calls, std::vector<wxString>{"settings"});
    EXPECT_EQ(owner.title, "Depart");
    owner.calls.clear();
    owner.dialogAnswers = {chronoBannerOwner::SETTINGS_VALIDATED};
    EXPECT_TRUE(B::RunClick(ids, 0, owner));
    // The order matters: the title is refreshed before the save. RefreshTitle copies `nextTitle`,
    // so the "Depart" left by the cancelled dialog proves that no refresh ran then.
    EXPECT_EQ(owner.calls, (std::vector<wxString>{"settings", "title", "save"}));
    EXPECT_EQ(owner.title, "Depart 2");
}

TEST(chronoBanners, PendingAndDifferenceColours)
{
    EXPECT_EQ(B::PendingColours(3, B::kBuilt), (B::Colours{0xFFFF00, 0xE0E000, 0x000000}));
    EXPECT_EQ(B::PendingText(3), "3");
    // With nothing pending the base colours passed in come back untouched; a count of 3 replaces
    // them.
    EXPECT_EQ(B::PendingColours(0, B::kFinish), B::kFinish);
    EXPECT_EQ(B::PendingText(0), "");
    EXPECT_EQ(B::DifferenceColours(-1), (B::Colours{0xC00000, 0x800000, 0xFFFFFF}));
    EXPECT_EQ(B::DifferenceColours(1), (B::Colours{0x00C000, 0x008000, 0xFFFFFF}));
    // Only the exact values -1 and 1 have colours of their own. 7 and -2 get the neutral set, so
    // the sign alone does not decide.
    for (int flag : {0, 7, -2})
        EXPECT_EQ(B::DifferenceColours(flag), (B::Colours{0xE6E6E6, 0xE6E6E6, 0x000000})) << flag;
}
