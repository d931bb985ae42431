// The message pane of a background job on Xvfb: made in the most recent
// frame, its "Fermer" tool disabled and its closing refused while the job
// runs (marked from the job's thread), allowed once the job has ended; a
// pane destroyed while its job still writes is never reached again.
#include <memory>
#include <thread>

#include <wx/aui/aui.h>
#include <wx/image.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advPanelMessage.h"
#include "myBaseThread.h"
#include "myJobPane.h"
#include "myLibraries.h"
#include "testGuiPump.h"

namespace
{
class JobPaneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        wxInitAllImageHandlers();
        myLibraries::Install({"adv_aui"});
    }
    void SetUp() override
    {
        frame = new advAuiFrame(nullptr, wxID_ANY, "jobs", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        advApp::GetApp()->AddFrame(frame);
    }
    void TearDown() override
    {
        advApp::GetApp()->RemoveFrame(frame);
        frame->Destroy();
        PumpUntil([] { return true; }, 1);
    }
    // The panel behind the sink: the last message pane of the frame.
    advPanelMessage* Panel() const
    {
        wxAuiPaneInfoArray& panes = frame->GetManager()->GetAllPanes();
        for (size_t i = panes.GetCount(); i-- > 0;)
            if (auto* panel = dynamic_cast<advPanelMessage*>(panes[i].window))
                return panel;
        return nullptr;
    }
    // The close the pane's button asks for; true when it was refused.
    bool CloseRefused(advPanelMessage* panel) const
    {
        wxAuiManagerEvent event(wxEVT_AUI_PANE_CLOSE);
        event.SetManager(frame->GetManager());
        event.SetPane(&frame->GetManager()->GetPane(panel));
        event.SetCanVeto(true);
        frame->GetEventHandler()->ProcessEvent(event);
        return event.GetVeto();
    }

    advAuiFrame* frame = nullptr;
};
} // namespace

TEST_F(JobPaneTest, ClosingIsRefusedWhileTheJobRuns)
{
    std::shared_ptr<myBaseJobSink> sink = myJobPane::Make("Message");
    ASSERT_TRUE(sink);
    advPanelMessage* panel = Panel();
    ASSERT_NE(panel, nullptr);
    wxToolBar* tools = panel->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->GetToolEnabled(wxID_CLOSE));
    EXPECT_FALSE(CloseRefused(panel));

    // Marked running from the job's thread: the tools follow on the main thread.
    std::thread([&] { sink->SetCancelled(false); }).join();
    ASSERT_TRUE(PumpUntil([&] { return !tools->GetToolEnabled(wxID_CLOSE); }));
    EXPECT_TRUE(tools->GetToolEnabled(wxID_CANCEL));
    EXPECT_TRUE(sink->IsRunning());
    EXPECT_TRUE(CloseRefused(panel));

    std::thread([&] {
        sink->AddLine("ligne du travail", advMESSAGE_PLAIN);
        sink->SetCancelled(true);
    }).join();
    ASSERT_TRUE(PumpUntil([&] { return tools->GetToolEnabled(wxID_CLOSE); }));
    EXPECT_FALSE(tools->GetToolEnabled(wxID_CANCEL));
    EXPECT_FALSE(CloseRefused(panel));
    wxString text;
    int type = -1;
    ASSERT_TRUE(PumpUntil([&] { return panel->GetLastLine(text, type) && text == "ligne du travail"; }));
}

TEST_F(JobPaneTest, APaneDestroyedIsNeverReachedAgain)
{
    std::shared_ptr<myBaseJobSink> sink = myJobPane::Make("Message");
    ASSERT_TRUE(sink);
    advPanelMessage* panel = Panel();
    ASSERT_NE(panel, nullptr);
    sink->SetCancelled(false);
    frame->GetManager()->DetachPane(frame->GetManager()->GetPane(panel), true);
    panel->Destroy();
    PumpUntil([] { return true; }, 1);
    EXPECT_FALSE(sink->IsAttached());
    // The job goes on writing and reads its own running flag.
    std::thread([&] {
        sink->AddLine("perdue", advMESSAGE_ERROR);
        sink->SetProgression("1");
    }).join();
    EXPECT_TRUE(sink->IsRunning());
    sink->SetCancelled(true);
    EXPECT_FALSE(sink->IsRunning());
}

TEST_F(JobPaneTest, NoFrameNoPane)
{
    advApp::GetApp()->RemoveFrame(frame);
    if (advApp::GetApp()->GetNbFrames() == 0)
    {
        EXPECT_FALSE(myJobPane::Make("Message"));
    }
    advApp::GetApp()->AddFrame(frame);
}
