// Window-base tests: the application, a display list described by the test,
// an INI configuration of its own, and the window library's assertions as
// test failures.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/config.h>

#include "advApp.h"
#include "advConfig.h"
#include "advDisplayList.h"
#include "advWindowTables.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "widgetTestSupport.h"

class WindowTestApp : public advApp
{
public:
    wxString GetVersion() const override { return "4.0t"; }
    sqlBase* GetBase() override { return nullptr; }
    sqlEngine* GetSqlEngine() override { return nullptr; }
};
wxDECLARE_APP(WindowTestApp);

class WindowTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        advWindowTables::Init();
        m_previousConfig = wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        m_previousSource = advDisplayList::SetSource(advDisplayList::Source());
    }

    void TearDown() override
    {
        advDisplayList::SetSource(m_previousSource);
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
    advDisplayList::Source m_previousSource;
};
