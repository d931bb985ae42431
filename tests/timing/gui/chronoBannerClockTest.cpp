// The clock banner: its text object, the time it shows with and without a
// timing frame above it, its ticks, and no tick once it is gone.
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include "advContext.h"
#include "chronoBannerClock.h"
#include "chronoTestClock.h"
#include "chronoTimingTestSupport.h"
#include "testGuiPump.h"
#include "vpeObject.h"

namespace
{
using BC = chronoTestClock;

class BannerClockTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
    void SetUp() override
    {
        frame = new StoreFrame(chronoAuiFrame::MODE_STD);
        // The tool bar's place: a child of the frame.
        bar = new wxPanel(frame, wxID_ANY);
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpUntil([] { return true; }, 1);
    }
    chronoBannerClock* Banner(wxWindow* parent)
    {
        advContext context;
        context.SetParent(parent).SetSize(wxSize(150, 32));
        return new chronoBannerClock(context);
    }

    StoreFrame* frame = nullptr;
    wxPanel* bar = nullptr;
};
} // namespace

TEST_F(BannerClockTest, OneGreenTextOnBlackShowingThePcTimePlusTheOffsetOfItsTimingFrame)
{
    BC clock(BC::At(14, 3, 7, 999));
    chronoBannerClock* banner = Banner(bar);
    auto* text = dynamic_cast<vpeObjectText*>(banner->GetEditor()->GetObject(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(banner->GetEditor()->GetObject(1), nullptr);
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(text->GetFontRecord().face, "Calibri");
    EXPECT_EQ(text->GetFontRecord().size, 18);
    EXPECT_EQ(text->GetFontRecord().weight, 92);
    EXPECT_EQ(text->GetFontRecord().colour, vpeColor(0, 255, 0));
    EXPECT_EQ(text->GetBackgroundColorStart(), vpeColor(0, 0, 0));
    EXPECT_TRUE(banner->IsTicking());
    ASSERT_TRUE(banner->UpdateClock());
    EXPECT_EQ(banner->GetClockText(), "14:03:07");
    // Synchronised: shown at the next tick.
    frame->SynchroniseClock(BC::At(14, 3, 9, 499));
    EXPECT_EQ(frame->GetClockOffset(), 1500);
    EXPECT_EQ(banner->GetClockText(), "14:03:07");
    banner->UpdateClock();
    EXPECT_EQ(banner->GetClockText(), "14:03:08");
    // Across midnight both ways.
    clock.Set(BC::At(23, 59, 59));
    frame->ResetClock();
    frame->SynchroniseClock(BC::At(0, 0, 1));
    banner->UpdateClock();
    EXPECT_EQ(banner->GetClockText(), "00:00:01");
    clock.Set(BC::At(0, 0, 1));
    frame->ResetClock();
    frame->SynchroniseClock(BC::At(23, 59, 59));
    banner->UpdateClock();
    EXPECT_EQ(banner->GetClockText(), "23:59:59");

    // Outside a timing frame: the PC's time.
    auto* alone = new wxFrame(nullptr, wxID_ANY, "alone");
    chronoBannerClock* other = Banner(alone);
    other->UpdateClock();
    EXPECT_EQ(other->GetClockText(), "00:00:01");
    alone->Destroy();
}

TEST_F(BannerClockTest, TicksFollowTheClockAndStopWithTheBanner)
{
    BC clock(BC::At(10, 0, 0), 1000);
    chronoBannerClock* banner = Banner(bar);
    banner->SetTickInterval(5);
    // Each tick reads the stepping clock once; several may come between two
    // looks at the text.
    ASSERT_TRUE(PumpUntil([&] { return banner->GetClockText() >= "10:00:02"; }, 20));
    EXPECT_LT(banner->GetClockText(), "11:00:00");
    // A resync shows at the next tick.
    clock.SetStep(0);
    clock.Set(BC::At(10, 0, 0));
    frame->SynchroniseClock(BC::At(11, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return banner->GetClockText() == "11:00:00"; }, 20));

    // Gone: its timer goes with it (under the sanitizers a late tick would
    // touch freed memory). Another timer's ticks mark the time passing.
    banner->Destroy();
    wxTimer witness;
    int ticks = 0;
    witness.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    witness.Start(5);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 10; }, 20));
    witness.Stop();
}
