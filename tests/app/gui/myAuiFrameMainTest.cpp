// The main window's menu bar, tool bar and command routing on Xvfb: every
// command reaches its entry, makers stand for the dialogs, the downloads
// tool opens its pop-up on the arrow only, Alt-X asks before closing, and
// the presentation window replaces the main window until it is left.
#include <memory>
#include <set>

#include <wx/aui/auibar.h>
#include <wx/config.h>
#include <wx/menu.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advConfig.h"
#include "advContext.h"
#include "advFileTestSupport.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myAuiFrameMain.h"
#include "myAuiFrameSlave.h"
#include "myMainMenu.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
using namespace myMainCommand;

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousConfig = wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        advTools::SetDataPath(resources);
        main = new myAuiFrameMain(advContext().SetLabel("main"));
        main->Show();
    }
    void TearDown() override
    {
        if (main)
            main->Destroy();
        PumpUntil([] { return true; }, 1);
        delete wxConfigBase::Set(m_previousConfig);
        advTools::SetDataPath(wxString());
    }
    bool Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(main);
        return main->GetEventHandler()->ProcessEvent(event);
    }

    const wxString resources = wxGetCwd();
    TempFolder folder{"rt-mainframe"};
    RecordingPrompt prompt;
    myAuiFrameMain* main = nullptr;

private:
    wxConfigBase* m_previousConfig = nullptr;
};

TEST_F(MainFrameTest, EveryCommandHasItsEntryAndRoutesThroughItsMaker)
{
    wxMenuBar* bar = main->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "menu_main");
    ASSERT_EQ(bar->GetMenuCount(), 6u);
    for (const myMenuTable& table : myMainMenu::MenuBar("Tornbek", myMainSites()))
        for (const myMenuEntry& entry : table.entries)
        {
            if (entry.id == ID_SEPARATOR)
                continue;
            wxMenuItem* item = bar->FindItem(entry.id);
            ASSERT_NE(item, nullptr) << entry.id;
            EXPECT_TRUE(item->GetBitmap().IsOk()) << entry.id;
        }
    // Alt-X is the exit's accelerator.
    std::unique_ptr<wxAcceleratorEntry> accel(bar->FindItem(ID_EXIT)->GetAccel());
    ASSERT_TRUE(accel);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_ALT);
    EXPECT_EQ(accel->GetKeyCode(), 'X');

    auto* tools = dynamic_cast<wxAuiToolBar*>(main->GetManager()->GetPane(myAuiFrameMain::PANE_TOOLBAR).window);
    ASSERT_NE(tools, nullptr);
    for (int id : {6000, 6007, 6008, 6009, 6014, 5014, 5006, 6066, 6069})
    {
        wxAuiToolBarItem* tool = tools->FindTool(id);
        ASSERT_NE(tool, nullptr) << id;
        EXPECT_TRUE(tool->GetBitmap().IsOk()) << id;
        EXPECT_EQ(tool->HasDropDown(), id == ID_DOWNLOADS) << id;
    }
    std::unique_ptr<wxMenu> downloads(main->CreateDownloadsMenu());
    for (int id : {6015, 6019, 6020, 6022, 6023, 6016, 6017, 6018})
        EXPECT_NE(downloads->FindItem(id), nullptr) << id;

    // Dialogs come through makers: a recorder stands for them.
    std::vector<int> made;
    std::vector<myAuiFrameMain::CommandMaker> previous;
    const std::vector<int> stubbed = {ID_DEVICES, ID_ZDPL_SETTINGS, ID_NETWORK, ID_ABOUT, ID_LISTS_FIS};
    for (int id : stubbed)
        previous.push_back(myAuiFrameMain::SetCommandMaker(id, [&](myAuiFrameMain&, int which) {
            made.push_back(which);
            return true;
        }));
    for (int id : stubbed)
        EXPECT_TRUE(Menu(id));
    EXPECT_EQ(made, stubbed);
    for (size_t n = 0; n < stubbed.size(); ++n)
        myAuiFrameMain::SetCommandMaker(stubbed[n], std::move(previous[n]));
    // The device dialog's maker is there by default.
    EXPECT_TRUE(myAuiFrameMain::SetCommandMaker(ID_DEVICES, nullptr));
    myAuiFrameMain::SetCommandMaker(ID_DEVICES, std::move(previous[0]));
}

TEST_F(MainFrameTest, ExitAsksBeforeClosing)
{
    prompt.answers = {wxNO};
    EXPECT_TRUE(Menu(ID_EXIT));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Etes vous sûr de vouloir sortir de l'Application ?"));
    EXPECT_TRUE(main->IsShown());
}

TEST_F(MainFrameTest, ThePresentationWindowStandsInForTheMainWindow)
{
    wxWindowList before = wxTopLevelWindows;
    EXPECT_TRUE(Menu(ID_PRESENTATION));
    myAuiFrameSlave* slave = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<myAuiFrameSlave*>(window); found && !found->IsBeingDeleted())
            slave = found;
    ASSERT_NE(slave, nullptr);
    EXPECT_FALSE(main->IsShown());
    EXPECT_EQ(slave->GetTitle(), wxString::FromUTF8("Mode Présentation"));
    EXPECT_TRUE(slave->GetManager()->GetPane(myAuiFrameSlave::PANE_TOOLBAR).IsOk());
    // No: nothing changes; Yes: the main window comes back.
    prompt.answers = {wxNO, wxYES};
    wxCommandEvent exit(wxEVT_MENU, myAuiFrameSlave::ID_EXIT_TOOL);
    slave->GetEventHandler()->ProcessEvent(exit);
    EXPECT_FALSE(main->IsShown());
    slave->GetEventHandler()->ProcessEvent(exit);
    EXPECT_TRUE(PumpUntil([&] { return main->IsShown(); }, 5));
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text, wxString::FromUTF8("Etes vous sûr de vouloir sortir ?"));
}
} // namespace
