// The timing window of a ski-school race (event 14 of chronoRunWindowFixture.sql)
// with the forerunner windows installed: its side pane is the forerunner
// information pane showing the medals and the reference forerunner the
// window answers, and its command 6034 opens the forerunner dialog on its
// run, after which the new best base time goes out on its bus.
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "advAuiManager.h"
#include "advContext.h"
#include "advNotificationServer.h"
#include "chronoNotify.h"
#include "chronoPanelInfoOuverture.h"
#include "dialogOuvreur.h"
#include "luaRowCondition.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "myChronoForerunner.h"
#include "sqlRankingStatus.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
class ChronoForerunnerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        luaRowCondition::Install();
        myChronoForerunner::Install();
        myBase::SetDataFolder(wxGetCwd());
        // The window's status strip moves the working folder to the data
        // folder when idle (the modal dialog's loop runs idle events).
        data = std::make_unique<DataFolder>(wxGetCwd());
        const wxString path = folder.path + "/base.db";
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        engine = std::make_unique<sqlSQLite>("Base SQLite", false);
        ASSERT_TRUE(engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()));
        const char* source = std::getenv("RT_SOURCE_DIR");
        const wxString root = source ? wxString::FromUTF8(source) : wxGetCwd() + "/..";
        ASSERT_TRUE(engine->RunScript(root + "/tests/timing/run/chronoRunWindowFixture.sql"));
        base = std::make_unique<myBase>(engine.get());
    }
    void TearDown() override
    {
        // Gone before the next case: its panes' templates must not outlive
        // the application's script hosts.
        if (frame && !wxTheApp->IsScheduledForDestruction(frame))
            frame->Destroy();
        PumpUntil([this] { return !wxTheApp->IsScheduledForDestruction(frame); }, 5);
        base.reset();
        engine.reset();
        myBase::SetDataFolder(wxString());
        data.reset();
    }
    myAuiFrameChrono* School()
    {
        advContext context;
        context.SetLabel(L"Chronométrage").SetSize(wxSize(1200, 800));
        frame = new myAuiFrameChrono(context, 14, 1, chronoAuiFrame::MODE_STD, false, true, nullptr, base.get());
        frame->Init();
        return frame;
    }

    TempFolder folder;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;
    myAuiFrameChrono* frame = nullptr;
};
} // namespace

TEST_F(ChronoForerunnerWindowTest, TheSidePaneShowsTheMedalsAndTheReferenceForerunner)
{
    myAuiFrameChrono* window = School();
    auto* pane = dynamic_cast<chronoPanelInfoOuverture*>(
        window->GetManager()->GetPane(myAuiFrameChrono::PANE_INFO_OUVERTURE).window);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetObjectText("ouvreur_identite"), "OUVREUR Paul");
    EXPECT_EQ(pane->GetObjectText("label1"), "Or");
    EXPECT_EQ(pane->GetObjectText("label2"), "Argent");
    EXPECT_FALSE(pane->HasObject("label3"));
}

TEST_F(ChronoForerunnerWindowTest, TheForerunnerCommandOpensTheDialogOnTheRunThenSendsTheBaseTime)
{
    myAuiFrameChrono* window = School();
    int sent = 0;
    window->GetNotificationServer()->BindNotifyHandler(chronoNotify::FORERUNNER_BEST_BASE_TIME, this, nullptr,
                                                       [&sent](const wxString&, luaTable*, luaTable*) {
        ++sent;
        return false;
    });
    int rows = -1;
    const wxString cwd = wxGetCwd();
    {
        testModalScript script({[&rows](wxDialog* dialog) {
            auto* forerunners = dynamic_cast<dialogOuvreur*>(dialog);
            ASSERT_NE(forerunners, nullptr);
            rows = forerunners->GetGrid()->GetNumberRows();
            testSendCommand(dialog, dialogOuvreur::ID_QUIT);
        }});
        testSendCommand(window, myAuiFrameChrono::ID_FORERUNNERS);
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(wxGetCwd(), cwd);
}
