// The competitor window of event 1 of the filter dialogs' SQLite competition
// (tests/support/testFilterBase.h), shown on Xvfb with the libraries'
// installers and the ski-school ping answered "no".
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "advContext.h"
#include "advTemplate.h"
#include "advTools.h"
#include "myAuiFrameConcurrent.h"
#include "myCoureur.h"
#include "myLibraries.h"
#include "panelConcurrent.h"
#include "sqlEngine.h"
#include "testFilterBase.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

// The competition opened; the window opens when the case asks (Open).
class CompetitorWindowBase : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui", "appgui_filters"});
    }
    void SetUp() override
    {
        // The status pane brings the working folder back to the data folder
        // when idle: the data folder is the resources folder here.
        advTools::SetDataPath(wxGetCwd());
        ASSERT_TRUE(fixture.Open(folder.path));
        ping = std::make_unique<myAuiFrameConcurrent::PingHook::Scope>([] { return false; });
    }
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        advTools::SetDataPath(wxString());
    }
    bool Run(const wxString& sql) { return fixture.engine->Query(sql); }
    // The window of event 1 on the competition's base, shown.
    myAuiFrameConcurrent* Open()
    {
        frame = new myAuiFrameConcurrent(advContext().SetLabel("Gestion des Concurrents"));
        frame->SetSize(1200, 800);
        EXPECT_TRUE(frame->Create(1, fixture.base.get()));
        frame->Show();
        return frame;
    }

    RecordingPrompt prompt;
    TempFolder folder;
    testFilterBase fixture;
    myAuiFrameConcurrent* frame = nullptr;

private:
    std::unique_ptr<myAuiFrameConcurrent::PingHook::Scope> ping;
};

// The window opened in the set-up, with the searches' local base; a case's
// fixture adds its rows in Prepare, before the window opens.
class CompetitorWindowFixture : public CompetitorWindowBase
{
protected:
    // Rows of the case, before the window opens; false fails the set-up.
    virtual bool Prepare(sqlEngine& engine) = 0;
    virtual wxString Season() const { return "2022"; }

    void SetUp() override
    {
        CompetitorWindowBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Prepare(*fixture.engine));
        fixture.base->SetActiveSaison(Season());
        LocalSlot() = fixture.base.get();
        local = std::make_unique<myCoureur::LocalBaseHook::Scope>(&LocalBase);
        myCoureur::RechercheEnLigne = false;
        Open();
        ASSERT_FALSE(HasFailure()) << "the window opens";
        asserts = advTools::GetAssertCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(advTools::GetAssertCount(), asserts) << "no consistency check fails";
        CompetitorWindowBase::TearDown();
        local.reset();
        LocalSlot() = nullptr;
        myCoureur::RechercheEnLigne = true;
    }
    advTemplate* Identite() { return dynamic_cast<advTemplate*>(frame->GetPanelIdentite()->GetTemplate(false)); }
    // The event's registrations stored, narrowed by the condition.
    int Stored(const wxString& where)
    {
        return fixture.engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 1 " + where, -1);
    }

    long asserts = 0;

private:
    static myBase*& LocalSlot()
    {
        static myBase* base = nullptr;
        return base;
    }
    static myBase* LocalBase() { return LocalSlot(); }

    std::unique_ptr<myCoureur::LocalBaseHook::Scope> local;
};
