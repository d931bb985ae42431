// Window-base tests: the application, a display list described by the test,
// an INI configuration of its own, and the window library's assertions as
// test failures.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/config.h>

#include "advConfig.h"
#include "advDisplayList.h"
#include "guiTestApp.h"
#include "myLibraries.h"
#include "testGuiPump.h"
#include "testProbe.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "widgetTestSupport.h"

// The window cases run on displays without a window manager; a case that
// needs one runs on its display (RT_WM_DISPLAY) in a process of its own:
// started elsewhere, it starts the binary again there for itself alone
// (without a display slot, which would take it off that display), checks
// that it passed and answers true (its checks are the child's).
inline bool RunAgainOnDisplay(const std::string& display)
{
    const char* current = std::getenv("DISPLAY");
    if (current && display == current)
        return false;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u RT_DISPLAY_SLOT DISPLAY='" +
                                display + "' '" + SelfPath() + "' --gtest_color=no --gtest_filter='" +
                                info->test_suite_name() + "." + info->name() + "' >&2";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return true;
}

class WindowTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        myLibraries::Install({"adv_window"});
        m_previousConfig = wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        m_systemDisplays.emplace(advDisplayList::Source());
    }

    void TearDown() override
    {
        m_systemDisplays.reset();
        delete wxConfigBase::Set(m_previousConfig);
        WidgetTest::TearDown();
    }

    // The displays the window bases see from now on.
    static void UseDisplays(std::vector<advDisplayInfo> displays)
    {
        advDisplayList::SetSource([displays] { return displays; });
    }

    static advConfig* Config() { return advConfig::Get(); }

    TempFolder folder;

private:
    wxConfigBase* m_previousConfig = nullptr;
    // The window library's displays for the case, the source found before
    // it coming back after.
    std::optional<advDisplayList::SourceHook::Scope> m_systemDisplays;
};
