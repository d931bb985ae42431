// The status bar and panel: their sizes by display class, and the status
// page editor a maker gives them, which takes their whole client area.
#include <gtest/gtest.h>

#include "advApp.h"
#include "advContext.h"
#include "advStatusPanel.h"
#include "testGuiPump.h"
#include "windowTestSupport.h"

namespace
{
class advStatusPanelTest : public WindowTest
{
protected:
    // Each case starts without a maker; the one it found comes back after.
    advStatusEditorHost::MakerHook::Scope noMaker{nullptr};
};

TEST_F(advStatusPanelTest, HeightAndSpacingFollowTheDisplayClass)
{
    advApp* app = advApp::GetApp();
    ASSERT_TRUE(app);
    const int option = app->GetDisplayClassOption();
    struct Case
    {
        int displayClass, height, spacing;
    };
    for (const Case c : {Case{advApp::DISPLAY_SMALL, 16, 3}, Case{advApp::DISPLAY_MEDIUM, 16, 3},
                         Case{advApp::DISPLAY_STANDARD, 24, 4}, Case{advApp::DISPLAY_LARGE, 24, 4}})
    {
        SCOPED_TRACE(c.displayClass);
        app->SetDisplayClass(c.displayClass);
        const auto* panel = new advStatusPanel(advContext().SetParent(frame));
        EXPECT_EQ(panel->GetStatusBarHeight(), c.height);
        EXPECT_EQ(panel->GetSpacing(), c.spacing);
    }
    app->SetDisplayClass(option);
    int height = 0, spacing = 0;
    advStatusPanel::SizesOfDisplayClass(7, height, spacing);
    EXPECT_EQ(height, 24);
    EXPECT_EQ(spacing, 5);
}

TEST_F(advStatusPanelTest, TheEditorTakesTheWholeClientArea)
{
    // Without a maker: no editor, and resizing is harmless.
    auto* bare = new advStatusPanel(advContext().SetParent(frame));
    EXPECT_EQ(bare->GetEditor(), nullptr);
    bare->SetSize(300, 30);

    std::vector<wxWindow*> parents;
    advStatusEditorHost::MakerHook::Scope maker([&parents](wxWindow* parent) {
        parents.push_back(parent);
        return new wxWindow(parent, wxID_ANY);
    });
    auto* panel = new advStatusPanel(advContext().SetParent(frame));
    auto* bar = new advStatusBar(frame, 0);
    ASSERT_NE(panel->GetEditor(), nullptr);
    ASSERT_NE(bar->GetEditor(), nullptr);
    EXPECT_EQ(parents, (std::vector<wxWindow*>{panel, bar}));
    EXPECT_EQ(bar->GetBestSize().y, 24);

    panel->SetSize(400, 24);
    bar->SetSize(500, 24);
    EXPECT_TRUE(PumpUntil([&] {
        return panel->GetEditor()->GetRect() == wxRect(panel->GetClientSize()) &&
               bar->GetEditor()->GetRect() == wxRect(bar->GetClientSize());
    }, 5));
    panel->SetSize(250, 16);
    EXPECT_TRUE(PumpUntil([&] { return panel->GetEditor()->GetSize() == panel->GetClientSize(); }, 5));
}
} // namespace
