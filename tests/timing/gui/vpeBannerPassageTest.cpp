// The passage banners under a window: the light's picture through its
// clicks, the passage banner's objects for each timing point and mode, the
// pending count's colours, what each click runs on the pane, the parallel
// banner's texts and colours, a missing picture, and one picture of a start
// and a finish pane's banners.
#include <cstdlib>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include "advContext.h"
#include "advTemplateConsole.h"
#include "chronoBannerOwnerRecorder.h"
#include "chronoTimingTestSupport.h"
#include "luaAppConsole.h"
#include "testGuiPump.h"
#include "testMessageLines.h"
#include "testTempFolder.h"
#include "vpeBannerPassage.h"
#include "vpeObject.h"

namespace
{
namespace B = chronoBanners;

// Splits a 0xRRGGBB value into its three bytes: 0xFF8000 becomes red 255, green 128, blue 0. The
// casts keep the low eight bits, so anything above the red byte is dropped.
vpeColor Colour(uint32_t rgb)
{
    return vpeColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// The text object's background and text colours as the rules name them.
void ExpectColours(const vpeObjectText* text, const B::Colours& colours)
{
    // An ASSERT inside a helper leaves only the helper. It keeps the lines below from using a null
    // text, but the calling test goes on after the failure.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetBackgroundMode(), vpeBACKGROUND_GRADIENT_VERT);
    EXPECT_EQ(text->GetBackgroundColorStart(), Colour(colours.start));
    EXPECT_EQ(text->GetBackgroundColorEnd(), Colour(colours.end));
    const wxColour& font = text->GetFontColor();
    // The three font channels are put back into one 0xRRGGBB number, the reverse of Colour, so
    // that a mismatch shows as a single value.
    EXPECT_EQ(static_cast<uint32_t>(font.Red()) << 16 | font.Green() << 8 | font.Blue(), colours.text);
}

// Gives each test a frame and a panel that serves as parent of the banners it builds. Tests create
// banners with plain new and do not delete them: as children of the panel they go when Close
// destroys the frame. The mode is chosen when the frame is built, so a test that wants another
// mode calls Close and then Open.
class BannerTest : public ::testing::Test
{
protected:
    // wxWidgets reads PNG files only once their handler is registered. Without this the banners'
    // pictures would stay null.
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
    void SetUp() override { Open(chronoAuiFrame::MODE_STD); }
    void TearDown() override { Close(); }
    void Open(int mode)
    {
        frame = new StoreFrame(mode);
        pane = new wxPanel(frame, wxID_ANY);
    }
    void Close()
    {
        // Gone before the test's tables and panes: nothing painted from them afterwards.
        frame->Destroy();
        // Destroy on a top-level window only puts it on wxWidgets' list of pending deletions,
        // which is worked off in idle time. The events are pumped until the frame has left that
        // list. Only the pointer's value is compared, so it does no harm that the object is gone
        // by then.
        PumpUntil([this] { return !wxTheApp->IsScheduledForDestruction(frame); }, 5);
    }
    advContext Context(int width, int height, const wxString& label = wxString())
    {
        advContext context;
        context.SetParent(pane).SetSize(wxSize(width, height)).SetLabel(label);
        return context;
    }
    vpeBannerPassage* Passage(RecordingBannerOwner& owner)
    {
        return new vpeBannerPassage(Context(400, 32, "Arrivee"), &owner);
    }
    // Sends the left-button event straight to the banner's editor with an object id, so no mouse
    // position or visible window is needed. The id -1 plays the click that hits no object.
    bool Click(vpeBanner* banner, int id) { return banner->GetEditor()->SendObjectEvent(OBJECT_LEFT_DOWN, id); }

    StoreFrame* frame = nullptr;
    wxPanel* pane = nullptr;
};
} // namespace

TEST_F(BannerTest, TheLightStartsOrangeAndClicksGiveGreenRedOrange)
{
    int sent = 0; // every notification of the timing frame's bus
    frame->GetNotificationServer()->BindNotifyHandler("<*>", &sent, nullptr,
                                                      [&sent](const wxString&, luaTable*, luaTable*) {
        ++sent;
        return false;
    });
    auto* light = new vpeBannerLight(Context(32, 32));
    EXPECT_EQ(light->GetLight(), B::LIGHT_ORANGE);
    vpeObjectImage* picture = light->GetImageObject();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetImageName(), "./res/chrono32x32_orange.png");
    EXPECT_NE(picture->GetImage(), nullptr);
    EXPECT_EQ(picture->GetRect(), wxRect(0, 0, 32, 32));
    EXPECT_EQ(picture->GetBackgroundColorStart(), vpeColor(255, 128, 0));
    // Tooltips are looked up by the object's id written as text. "0" is the light's picture, the
    // same object that Click(light, 0) hits below.
    const vpeBanner::ToolTip* tip = light->GetToolTipEntry("0");
    ASSERT_NE(tip, nullptr);
    // The value is then the name of a template, not the text to show. The last test of this suite
    // loads the template of that name.
    EXPECT_TRUE(tip->fromTemplate);
    EXPECT_EQ(tip->value, "chrono_feu");

    // The states do not follow their numbers: from orange (1) a click leads to green (0), then to
    // red (2), then back to orange (1).
    const struct
    {
        int state;
        const char* picture;
    } clicks[] = {
        {0, "./res/chrono32x32_accept.png"}, {2, "./res/chrono32x32_stop.png"}, {1, "./res/chrono32x32_orange.png"}};
    for (const auto& c : clicks)
    {
        Click(light, 0);
        EXPECT_EQ(light->GetLight(), c.state);
        // The pointer was taken before the first click and is still used here: the light changes
        // the picture inside the same object and must not replace the object.
        EXPECT_EQ(picture->GetImageName(), c.picture);
    }
    EXPECT_EQ(sent, 0); // the pane reads the light when the next impulse comes
    // A click beside the picture, a state outside 0-2: nothing changes.
    Click(light, -1);
    // A refused state must return false and leave both the state and the picture alone, which the
    // next two checks confirm.
    EXPECT_FALSE(light->SetLight(3));
    EXPECT_EQ(light->GetLight(), B::LIGHT_ORANGE);
    EXPECT_EQ(picture->GetImageName(), "./res/chrono32x32_orange.png");
    EXPECT_TRUE(light->SetLight(B::LIGHT_RED));
    EXPECT_EQ(picture->GetImageName(), "./res/chrono32x32_stop.png");
    // A rebuilt pane starts orange again.
    light->Destroy();
    EXPECT_EQ((new vpeBannerLight(Context(32, 32)))->GetLight(), B::LIGHT_ORANGE);
}

// Builds the three kinds of passage banner in each mode and checks which command objects exist. An
// id of -1 means that the banner did not create the object.
TEST_F(BannerTest, DnsOnTheStartDnfOnTheFinishOnlyOutsideTheParallelModes)
{
    const struct
    {
        int mode;
        bool commands;
    } modes[] = {{0, true}, {1, true}, {8, true}, {2, false}, {3, false}, {7, false}};
    for (const auto& m : modes)
    {
        // SetUp has already opened a frame in the standard mode. It has to go first, because Open
        // overwrites the frame pointer and the old frame would then stay behind.
        Close();
        Open(m.mode);
        // The number is the timing point: 0 for the start, 1 for an intermediate, -1 for the
        // finish.
        RecordingBannerOwner start(0), inter(1), finish(-1);
        const B::PassageIds s = Passage(start)->GetIds();
        const B::PassageIds i = Passage(inter)->GetIds();
        const B::PassageIds f = Passage(finish)->GetIds();
        EXPECT_EQ(s.dns >= 0, m.commands) << m.mode;
        EXPECT_EQ(f.dnf >= 0, m.commands) << m.mode;
        // These four hold whatever the mode: a start has no DNF, a finish no DNS, and an
        // intermediate neither of them.
        EXPECT_EQ(s.dnf, -1);
        EXPECT_EQ(f.dns, -1);
        EXPECT_EQ(i.dns, -1);
        EXPECT_EQ(i.dnf, -1);
        for (const B::PassageIds* ids : {&s, &i, &f})
        {
            EXPECT_GE(ids->title, 0);
            EXPECT_GE(ids->pending, 0);
            EXPECT_GE(ids->manual, 0);
            EXPECT_GE(ids->cancel, 0);
            EXPECT_GE(ids->duplicate, 0);
        }
    }
    RecordingBannerOwner start(0);
    vpeBannerPassage* banner = Passage(start);
    // The id is -1 here, so the lookup asks for an entry named "-1" and has to find none.
    const vpeBanner::ToolTip* dns = banner->GetToolTipEntry(wxString::Format("%d", banner->GetIds().dns));
    // Mode 7 is the last frame: no DNS there.
    EXPECT_EQ(dns, nullptr);
    Close();
    Open(chronoAuiFrame::MODE_STD);
    banner = Passage(start);
    dns = banner->GetToolTipEntry(wxString::Format("%d", banner->GetIds().dns));
    ASSERT_NE(dns, nullptr);
    // The two escaped bytes are the UTF-8 form of the accented e. The escape ends by itself before
    // the "p", which is not a hexadecimal digit.
    EXPECT_EQ(dns->text, wxString::FromUTF8("Absent au D\xC3\xA9part"));
    EXPECT_EQ(dns->image, "./res/32x32_f11.png");
    const vpeBanner::ToolTip* title = banner->GetToolTipEntry(wxString::Format("%d", banner->GetIds().title));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Configuration du Point de Passage");
    EXPECT_EQ(banner->GetText(banner->GetIds().title)->GetText(), "Arrivee");
    EXPECT_EQ(banner->GetText(banner->GetIds().title)->GetFontRecord().face, "Calibri");
    EXPECT_EQ(banner->GetText(banner->GetIds().title)->GetFontRecord().size, 12);
    EXPECT_EQ(banner->GetText(banner->GetIds().title)->GetFontRecord().weight, 92);
}

TEST_F(BannerTest, ThePendingCountShowsYellowThenTheTitleColours)
{
    RecordingBannerOwner finish(-1);
    vpeBannerPassage* banner = Passage(finish);
    const B::PassageIds ids = banner->GetIds();
    ASSERT_TRUE(banner->SetPendingCount(3));
    EXPECT_EQ(banner->GetText(ids.pending)->GetText(), "3");
    ExpectColours(banner->GetText(ids.pending), B::kPending);
    // A click flushes the queue; the pane then clears the count.
    Click(banner, ids.pending);
    EXPECT_EQ(finish.calls, std::vector<wxString>{"flush"});
    banner->SetPendingCount(0);
    EXPECT_EQ(banner->GetText(ids.pending)->GetText(), "");
    // No colours have been given to this banner yet, so an empty count falls back to those it was
    // built with.
    ExpectColours(banner->GetText(ids.pending), B::kBuilt);
    // The timing frame gives the finish pane its red; an empty count takes it too.
    banner->SetColours(B::kFinish);
    // Going through 2 before 0 checks that the yellow of a waiting count is given up for the
    // colours set last, not for the built ones.
    banner->SetPendingCount(2);
    banner->SetPendingCount(0);
    ExpectColours(banner->GetText(ids.pending), B::kFinish);
    ExpectColours(banner->GetText(ids.title), B::kFinish);
}

TEST_F(BannerTest, ClicksRunTheirCommandsOnThePane)
{
    RecordingBannerOwner start(0);
    start.nextTitle = "Depart 2";
    vpeBannerPassage* banner = Passage(start);
    const B::PassageIds ids = banner->GetIds();

    // The recording owner answers its settings dialog from this list. After a cancel only the
    // opening of the dialog is recorded; after a validation the title is read again and the
    // settings are saved, in that order.
    start.dialogAnswers = {wxID_CANCEL};
    Click(banner, ids.title);
    EXPECT_EQ(start.calls, std::vector<wxString>{"settings"});
    start.calls.clear();
    start.dialogAnswers = {chronoBannerOwner::SETTINGS_VALIDATED};
    Click(banner, ids.title);
    EXPECT_EQ(start.calls, (std::vector<wxString>{"settings", "title", "save"}));

    start.calls.clear();
    Click(banner, ids.manual);
    // The manual entry is recorded in its own list, not in calls. That is why the calls checked
    // below begin with "cancel".
    EXPECT_EQ(start.keyboard, std::vector<int32_t>{-1});
    Click(banner, ids.cancel);
    Click(banner, ids.duplicate);
    Click(banner, ids.dns);
    Click(banner, -1);
    EXPECT_EQ(start.calls, (std::vector<wxString>{"cancel", "duplicate", "dns"}));
    // Still one entry: neither the other commands nor the click beside the objects asked for a
    // manual entry.
    EXPECT_EQ(start.keyboard.size(), 1u);
    EXPECT_TRUE(banner->SetTitle("Depart 2"));
    EXPECT_EQ(banner->GetText(ids.title)->GetText(), "Depart 2");
}

TEST_F(BannerTest, TheParallelBannerShowsTimeAndDifferenceByMode)
{
    // Mode 3 shows both texts, the passage time and the difference. Modes 2 and 6 further down
    // show the difference alone.
    auto* total = new vpeBannerParallel(Context(64, 32), 3);
    ASSERT_GE(total->GetPassageTimeId(), 0);
    ASSERT_GE(total->GetDifferenceId(), 0);
    ExpectColours(total->GetText(total->GetDifferenceId()), B::kNeutral);
    EXPECT_TRUE(total->SetPassageTime("1:02.34"));
    EXPECT_EQ(total->GetText(total->GetPassageTimeId())->GetText(), "1:02.34");
    // Only -1 and 1 have colours of their own. Zero and an unknown flag such as 7 both end on the
    // neutral ones. The text is the same in every round, so the colours can only come from the
    // flag, not from the sign of the text.
    const struct
    {
        int flag;
        B::Colours colours;
    } flags[] = {{-1, B::kBehind}, {1, B::kAhead}, {0, B::kNeutral}, {7, B::kNeutral}};
    for (const auto& f : flags)
    {
        EXPECT_TRUE(total->SetResult("+0.12", f.flag));
        EXPECT_EQ(total->GetText(total->GetDifferenceId())->GetText(), "+0.12");
        ExpectColours(total->GetText(total->GetDifferenceId()), f.colours);
    }
    for (int mode : {2, 6})
    {
        auto* diff = new vpeBannerParallel(Context(64, 32), mode);
        // An id of -1 tells that the time text was not created. Setting a time must then be
        // refused, and the editor holds just the difference.
        EXPECT_EQ(diff->GetPassageTimeId(), -1) << mode;
        EXPECT_FALSE(diff->SetPassageTime("1:02.34"));
        EXPECT_TRUE(diff->SetResult("-0.50", 1));
        EXPECT_EQ(diff->GetEditor()->GetCountObjects(), 1);
    }
}

TEST_F(BannerTest, AMissingPictureGivesAnEmptyObjectAndOneLine)
{
    TempFolder empty;
    RecordingLog log;
    vpeBannerLight* light = nullptr;
    {
        // The picture's path is relative ("./res/..."), so building the light from an empty
        // working folder is enough to make the file missing. The block keeps the other folder to
        // this one construction.
        WorkingFolder there(empty.path);
        light = new vpeBannerLight(Context(32, 32));
    }
    // The object itself must exist even without its picture, so that code which changes the light
    // later still has something to work on.
    ASSERT_NE(light->GetImageObject(), nullptr);
    EXPECT_EQ(light->GetImageObject()->GetImage(), nullptr);
    // Only lines that name the picture are counted; other log lines do not disturb the result.
    int missing = 0;
    for (const auto& line : log.lines)
        missing += line.first.Contains("chrono32x32_orange.png") ? 1 : 0;
    EXPECT_EQ(missing, 1);
}

TEST_F(BannerTest, ScreenshotOfAStartAndAFinishPanesBanners)
{
    // IsShownOnScreen, which the wait below relies on, is true only when the parent windows are
    // shown as well.
    frame->Show();
    RecordingBannerOwner start(0), finish(-1);
    auto* startBanner = Passage(start);
    auto* finishBanner = Passage(finish);
    startBanner->SetColours(B::kStart);
    finishBanner->SetColours(B::kFinish);
    finishBanner->SetPendingCount(3);
    ASSERT_TRUE(PumpUntil([&] { return finishBanner->IsShownOnScreen(); }, 5));

    // Each banner's editor painted into its half of one picture.
    wxBitmap shot(400, 64);
    {
        // The drawing context has to end before the bitmap is converted, since wxWidgets wants a
        // bitmap released from its context before it is read. The block sees to that.
        wxMemoryDC dc(shot);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        startBanner->GetEditor()->Draw(dc);
        // The editor draws from its own origin. Moving the device origin down by 32 places the
        // finish banner in the lower half, so its point (3, 3) is read as (3, 35) below.
        dc.SetDeviceOrigin(0, 32);
        finishBanner->GetEditor()->Draw(dc);
    }
    const wxImage image = shot.ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    // The picture is written to disk only when the variable is set and not empty. The colour
    // checks after it run in both cases.
    if (const char* folder = std::getenv("RT_SCREENSHOT_DIR"); folder && *folder)
        image.SaveFile(wxString::FromUTF8(folder) + "/passage-banners.png", wxBITMAP_TYPE_PNG);
    // The titles' corners: green on the start pane, red on the finish pane.
    EXPECT_GT(image.GetGreen(3, 3), 100);
    EXPECT_LT(image.GetRed(3, 3), 50);
    EXPECT_GT(image.GetRed(3, 35), 100);
    EXPECT_LT(image.GetGreen(3, 35), 50);
}

TEST_F(BannerTest, TheLightsTooltipTemplateIsShipped)
{
    advTemplateConsole tooltip;
    // Looks under root/tooltip for the entry whose name is "chrono_feu", the value the light's own
    // tooltip carries. Renaming one without the other would leave the light without its tooltip.
    ASSERT_TRUE(tooltip.LoadTemplateXML("./res/res_chrono.xml", "root/tooltip", "name", "chrono_feu"));
    luaAppConsole* console = tooltip.GetLuaConsole(false);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetGlobalString("tooltip_title", ""), "Feu du point de passage");
    EXPECT_TRUE(console->IsGlobalTable("tooltip_lines"));
}
