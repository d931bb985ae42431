// Window cases over a competition database (SQLiteCompetitionTest): the
// window libraries installed once per suite, the resource folder as the
// data path, and every top-level window destroyed when the case ends.
#pragma once

#include <wx/toplevel.h>
#include <wx/utils.h>

#include "advTools.h"
#include "myBaseTestSupport.h"
#include "myLibraries.h"
#include "testGuiPump.h"

class CompetitionWindowTest : public SQLiteCompetitionTest
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "vpe_wnd", "appgui"});
    }
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        advTools::SetDataPath(wxGetCwd());
    }
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        SQLiteCompetitionTest::TearDown();
        advTools::SetDataPath(wxString());
    }
};
