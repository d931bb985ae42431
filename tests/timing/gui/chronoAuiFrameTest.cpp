// The timing frame's window (its rules are test_core's): the layouts in its
// docking manager, panes found docked and floated, floating and docking, the
// passage panes' layers, the traffic light, impulses and clock requests on
// its bus, the timing keys taken from a text field holding the focus, the
// bib count setting, and the frames of the application.
#include <memory>
#include <vector>

#include <wx/image.h>

#include <gtest/gtest.h>

#include "advApp.h"
#include "advConfig.h"
#include "advDevice.h"
#include "advMessage.h"
#include "advXmlDocument.h"
#include "chronoTestClock.h"
#include "chronoTimingTestSupport.h"
#include "luaApp.h"
#include "luaAppConsole.h"
#include "luaDevice.h"
#include "luaLibraries.h"
#include "testGuiPump.h"
#include "testMessageLines.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
using FC = chronoTestClock;

class ChronoFrameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
    void TearDown() override
    {
        advApp* app = advApp::GetApp();
        for (int i = app->GetNbFrames(); i-- > 0;)
            app->RemoveFrame(app->GetFrame(i));
        for (wxWindow* w : made)
            if (!wxTheApp->IsScheduledForDestruction(w))
                w->Destroy();
        PumpUntil([] { return true; }, 1);
    }
    StoreFrame* Make(int mode, int nbInter = 0)
    {
        auto* frame = new StoreFrame(mode);
        made.push_back(frame);
        frame->SetNbInter(nbInter);
        return frame;
    }
    // A standard frame with its layout, shown.
    StoreFrame* Standard(int nbInter)
    {
        StoreFrame* frame = Make(chronoAuiFrame::MODE_STD, nbInter);
        frame->CreatePanesStandard();
        frame->GetManager()->Update();
        frame->Show();
        return frame;
    }
    // A key as the window library hands it to the frame's key hook, from
    // the focused control.
    bool Key(wxWindow* focus, int code, bool ctrl = false, bool shift = false)
    {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetControlDown(ctrl);
        event.SetShiftDown(shift);
        event.SetEventObject(focus);
        return focus->GetEventHandler()->ProcessEvent(event);
    }

    RecordingPaneMaker maker;
    std::vector<wxWindow*> made;
};
} // namespace

TEST_F(ChronoFrameTest, TheStandardLayoutHasOnePassagePanePerPointAndNetTimeNone)
{
    StoreFrame* frame = Standard(2);
    EXPECT_EQ(frame->GetModeChrono(), 0);
    EXPECT_EQ(frame->CountPanelsPassage(), 4);
    struct Expected
    {
        int passage;
        const char* name;
        const wchar_t* caption;
        int position;
    };
    // Placed in order (the manager numbers the places of a dock afresh).
    const Expected panes[] = {{0, "chrono_panel_passage_0", L"Départ", 0},
                              {1, "chrono_panel_passage_1", L"Inter 1", 1},
                              {2, "chrono_panel_passage_2", L"Inter 2", 2},
                              {-1, "chrono_panel_passage_-1", L"Arrivée", 3}};
    for (const Expected& e : panes)
    {
        wxAuiPaneInfo& info = frame->GetManager()->GetPane(e.name);
        ASSERT_TRUE(info.IsOk()) << e.name;
        EXPECT_EQ(info.window, frame->GetPanelPassageWindow(e.passage));
        EXPECT_EQ(info.caption, e.caption);
        EXPECT_EQ(info.dock_pos, e.position) << e.name;
        EXPECT_EQ(info.dock_layer, 0);
        EXPECT_EQ(info.dock_direction, wxAUI_DOCK_CENTER);
        EXPECT_FALSE(info.HasCaption());
    }
    EXPECT_EQ(frame->Passage(0)->colours, (std::vector<uint32_t>{0x00C000, 0x008000, 0xFFFFFF}));
    EXPECT_EQ(frame->Passage(-1)->colours, (std::vector<uint32_t>{0xC00000, 0x800000, 0xFFFFFF}));
    ASSERT_TRUE(frame->GetPanelStart() && frame->GetPanelInRace() && frame->GetPanelFinish());
    ASSERT_TRUE(frame->GetPanelRanking(0));
    EXPECT_EQ(frame->GetPanelRanking(1), nullptr);
    EXPECT_EQ(frame->GetManager()->GetPane("chrono_panel_start").window, frame->GetPanelStart());
    wxAuiPaneInfo& ranking = frame->GetManager()->GetPane("chrono_panel_ranking");
    EXPECT_EQ(ranking.dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_GT(ranking.dock_pos, frame->GetManager()->GetPane("chrono_panel_finish").dock_pos);
    // The passage panes in order, then the others, all with the frame as parent.
    std::vector<wxString> captions;
    for (const chronoPaneRequest& r : maker.requests)
        captions.push_back(r.caption);
    EXPECT_EQ(captions, (std::vector<wxString>{L"Départ", "Inter 1", "Inter 2", L"Arrivée", L"Départ", "En Course",
                                               L"Ordre d'Arrivée", "Classement"}));

    StoreFrame* net = Make(chronoAuiFrame::MODE_NET_TIME, 2);
    net->CreatePanesStandard();
    net->GetManager()->Update();
    EXPECT_EQ(net->CountPanelsPassage(), 0);
    EXPECT_TRUE(net->GetManager()->GetPane("chrono_panel_ranking0").IsOk());
    EXPECT_TRUE(net->GetManager()->GetPane("chrono_panel_ranking1").IsOk());
    EXPECT_EQ(net->GetManager()->GetPane("chrono_panel_ranking1").window, net->GetPanelRanking(1));
    EXPECT_EQ(static_cast<RecordingPane*>(net->GetPanelRanking(1))->request.sortColumn, "Dossard");

    // The duel layout has no ranking pane.
    StoreFrame* duel = Make(chronoAuiFrame::MODE_DUEL, 0);
    duel->CreatePanesDuel();
    EXPECT_EQ(duel->CountPanelsPassage(), 2);
    EXPECT_EQ(duel->GetPanelRanking(0), nullptr);
    EXPECT_NE(duel->GetPanelFinish(), nullptr);

    // Without a pane maker no pane is made and the timekeeper is told.
    {
        MessageLines lines;
        TestAppServices services(&lines);
        chronoPaneMaker held = chronoAuiFrame::SetPaneMaker(chronoPaneMaker());
        StoreFrame* bare = Make(chronoAuiFrame::MODE_STD);
        EXPECT_EQ(bare->CreatePanelPassageStart(), nullptr);
        EXPECT_EQ(bare->CountPanelsPassage(), 0);
        chronoAuiFrame::SetPaneMaker(std::move(held));
        // The sink of the frame's bus is the application's main panel when there is one.
        EXPECT_FALSE(bare->AddPanePassage(nullptr, "x"));
    }
    {
        StoreFrame* stacked = Standard(1); // stacked or side by side
        EXPECT_TRUE(stacked->IsPassageVertical());
        const auto layers = [stacked] {
            std::vector<int> found;
            for (const char* name : {"chrono_panel_passage_0", "chrono_panel_passage_1", "chrono_panel_passage_-1"})
                found.push_back(stacked->GetManager()->GetPane(name).dock_layer);
            return found;
        };
        stacked->SetPassageVertical(false);
        EXPECT_EQ(layers(), (std::vector<int>{0, 1, 9999}));
        stacked->SetPassageVertical(true);
        EXPECT_EQ(layers(), (std::vector<int>{0, 0, 0}));

        // Detaching hides and takes out without destroying.
        wxWindow* start = stacked->GetPanelPassageWindow(0);
        EXPECT_TRUE(stacked->DetachPanelPassageStart());
        EXPECT_FALSE(stacked->GetManager()->GetPane(start).IsOk());
        EXPECT_FALSE(stacked->DetachPanelPassageStart());
        stacked->DetachAllPanes();
        EXPECT_EQ(stacked->CountPanelsPassage(), 0);
        EXPECT_EQ(stacked->GetPanelStart(), nullptr);
        EXPECT_EQ(stacked->GetPanelRanking(0), nullptr);
    }
}

TEST_F(ChronoFrameTest, FloatedPassagePanesKeepRoutingKeysAndStoringAndDockBack)
{
    StoreFrame* frame = Standard(2);
    frame->FloatPanesPassage();
    ASSERT_EQ(frame->GetFloatingCount(), 4u);
    EXPECT_EQ(frame->CountPanelsPassage(), 0);
    const int offsets[] = {0, 64, 128, 192};
    const int points[] = {0, 1, 2, -1};
    for (int i = 0; i < 4; ++i)
    {
        advFramePanel* floating = frame->FindFloatingFrame(frame->GetPanelPassageWindow(points[i]));
        ASSERT_NE(floating, nullptr) << points[i];
        EXPECT_EQ(floating->GetSize(), wxSize(800, 600));
        EXPECT_EQ(floating->GetRect().GetTopLeft(), wxPoint(offsets[i] + 100, offsets[i] + 100)) << points[i];
    }
    // The other panes stay, in the centre.
    EXPECT_EQ(frame->GetManager()->GetPane(frame->GetPanelStart()).dock_direction, wxAUI_DOCK_CENTER);

    // A floated pane still finds its frame: impulses, keys and storing go on.
    RecordingPassagePane* finish = frame->Passage(-1);
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(chronoAuiFrame::GetChronoFrame(finish), frame);
    EXPECT_EQ(chronoAuiFrame::FindChronoFrame(finish), frame);
    std::vector<wxString> inserts;
    frame->GetNotificationServer()->BindNotifyHandler("<passage_insert>", this, nullptr,
                                                      [&](const wxString& key, luaTable*, luaTable*) {
        inserts.push_back(key);
        return false;
    });
    luaTable relayed;
    relayed.SetInt("passage", -1).SetInt("time", 1000).SetBool("socket", true);
    frame->GetNotificationServer()->SendNotify("<passage_add>", &relayed, nullptr, false);
    ASSERT_EQ(finish->impulses.size(), 1u);
    EXPECT_EQ(frame->stored, 1);
    EXPECT_EQ(inserts.size(), 1u);
    EXPECT_TRUE(Key(finish->text, WXK_SPACE));
    EXPECT_EQ(finish->keyboard.size(), 1u);
    luaTable row;
    row.SetInt("passage", -1).SetInt("seq", 8).SetBool("socket", true);
    EXPECT_TRUE(frame->ForwardPassageInsert(&row));
    EXPECT_EQ(finish->rows.size(), 1u);
    // A floated pane keeps its light; docked again, it takes the frame's.
    const int kept = finish->light;
    ASSERT_NE(kept, chronoPassagePane::LIGHT_RED);
    frame->SetTrafficLight(chronoPassagePane::LIGHT_RED);
    EXPECT_EQ(finish->light, kept);
    frame->GetNotificationServer()->UnbindObject(this);

    frame->DockPanesPassage();
    EXPECT_EQ(frame->GetFloatingCount(), 0u);
    EXPECT_EQ(frame->CountPanelsPassage(), 4);
    frame->SetTrafficLight(chronoPassagePane::LIGHT_RED);
    EXPECT_EQ(finish->light, chronoPassagePane::LIGHT_RED);
    EXPECT_EQ(finish->GetParent(), frame);
    EXPECT_EQ(frame->GetManager()->GetPane("chrono_panel_passage_-1").caption, L"Arrivée");
    EXPECT_EQ(frame->GetManager()->GetPane("chrono_panel_passage_1").caption, "Inter 1");
    EXPECT_EQ(frame->GetManager()->GetPane(frame->GetPanelStart()).dock_direction, wxAUI_DOCK_RIGHT);
}

TEST_F(ChronoFrameTest, TimingKeysActOnTheirPanesEvenFromATextField)
{
    FC clock(FC::At(10, 0, 0));
    StoreFrame* frame = Standard(2);
    frame->SynchroniseClock(FC::At(10, 0, 1, 500));
    RecordingPassagePane* start = frame->Passage(0);
    RecordingPassagePane* inter1 = frame->Passage(1);
    RecordingPassagePane* inter2 = frame->Passage(2);
    RecordingPassagePane* finish = frame->Passage(-1);
    wxTextCtrl* field = start->text;

    // Space: a finish impulse whatever the modifiers, taken from the text field.
    EXPECT_TRUE(Key(field, WXK_SPACE));
    EXPECT_TRUE(Key(field, WXK_SPACE, true));
    EXPECT_EQ(finish->keyboard, (std::vector<int32_t>{-1, -1}));
    // Shift+F2: one time for the start and intermediate 1, PC time plus offset.
    clock.SetStep(7);
    EXPECT_TRUE(Key(field, WXK_F2, false, true));
    ASSERT_EQ(start->keyboard.size(), 1u);
    ASSERT_EQ(inter1->keyboard.size(), 1u);
    EXPECT_EQ(start->keyboard[0], FC::At(10, 0, 1, 500));
    EXPECT_EQ(inter1->keyboard[0], start->keyboard[0]);
    clock.SetStep(0);
    // Ctrl+Shift acts as Ctrl: intermediate 1 alone.
    EXPECT_TRUE(Key(field, WXK_F2, true, true));
    EXPECT_EQ(start->keyboard.size(), 1u);
    EXPECT_EQ(inter1->keyboard.size(), 2u);
    // Shift+F7: the finish and intermediate 2.
    EXPECT_TRUE(Key(field, WXK_F7, false, true));
    EXPECT_EQ(inter2->keyboard.size(), 1u);
    EXPECT_EQ(finish->keyboard.size(), 3u);

    // The other keys act on their panes (the whole table: test_core).
    EXPECT_TRUE(Key(field, WXK_F1, true));
    EXPECT_EQ(inter1->bibFocus, 1);
    EXPECT_TRUE(Key(field, WXK_F10));
    EXPECT_EQ(finish->duplicates, 1);
    EXPECT_TRUE(Key(field, WXK_F11, false, true));
    EXPECT_TRUE(Key(field, WXK_F12));
    // Not used: Ctrl+F11, Ctrl+F12, other keys; they go on to the field.
    EXPECT_FALSE(Key(field, WXK_F11, true));
    EXPECT_FALSE(Key(field, WXK_F12, true));
    EXPECT_FALSE(Key(field, 'a'));
    EXPECT_EQ(start->dns, 1);
    EXPECT_EQ(finish->dnf, 1);

    // Ctrl+F toggles the lights from the start pane; F alone is typed text.
    EXPECT_TRUE(Key(field, 'F', true));
    for (int p : {0, 1, 2, -1})
        EXPECT_EQ(frame->Passage(p)->light, chronoPassagePane::LIGHT_ORANGE);
    start->light = chronoPassagePane::LIGHT_RED;
    EXPECT_TRUE(Key(field, 'F', true));
    for (int p : {0, 1, 2, -1})
        EXPECT_EQ(frame->Passage(p)->light, chronoPassagePane::LIGHT_GREEN);
    EXPECT_FALSE(Key(field, 'F'));

    // A key whose pane is missing is still taken; Shift needs both panes.
    StoreFrame* bare = Standard(0);
    RecordingPassagePane* alone = bare->Passage(0);
    EXPECT_TRUE(Key(alone->text, WXK_F3, true)); // no intermediate 1
    EXPECT_TRUE(Key(alone->text, WXK_F2, false, true));
    EXPECT_TRUE(alone->keyboard.empty());
    EXPECT_TRUE(Key(alone->text, WXK_F2));
    EXPECT_EQ(alone->keyboard, std::vector<int32_t>{-1});
}

TEST_F(ChronoFrameTest, TheFramesBusRoutesDeviceImpulsesAndAnswersTheClock)
{
    FC clock(FC::At(10, 0, 0));
    TempFolder folder;
    advDevice::SetScriptFolder(folder.path + "/");
    // Device scripts run in application hosts, as in the program.
    advDevice::HostMakerHook::Scope noMaker(nullptr);
    const luaLibraries::Opener device = luaLibraries::Get(luaLibrary::Device);
    const luaLibraries::Opener serial = luaLibraries::Get(luaLibrary::Serial);
    luaDevice::Install();
    // The device script signs what it sends with its host, as every device does.
    folder.Write("cell.lua", "device.GetInformation = function() return {class = 'chrono'} end\n"
                             "function Pulse(p, t) app.SendNotify('<passage_add>', {passage = p, time = t}) end\n");
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main><devices><device interface='cell.lua'/></devices></main>"));
    StoreFrame* frame = Standard(0);
    advNotificationServer* bus = frame->GetNotificationServer();
    bus->GetDevices().OpenDevicesFromXml(frame, &settings);
    const wxString signature = advNotificationServer::MakeSignature(bus->GetDevices().GetDevice(0)->GetLuaHost());

    luaTable load;
    EXPECT_EQ(bus->SendNotify("<offset_time_load>", &load, nullptr, false), 1);
    EXPECT_EQ(load.GetInt("offset", -1), 0);
    EXPECT_EQ(load.GetInt("time"), FC::At(10, 0, 0));

    luaTable impulse;
    impulse.SetString("signature", signature).SetInt("passage", -1).SetInt("time", 36001500);
    bus->SendNotify("<passage_add>", &impulse, nullptr, false);
    EXPECT_EQ(frame->Passage(-1)->impulses.size(), 1u);
    EXPECT_EQ(frame->GetClockOffset(), 1500);
    EXPECT_EQ(chronoAuiFrame::GetClockOffsetOf(frame->Passage(-1)), 1500);
    EXPECT_EQ(chronoAuiFrame::GetClockOffsetOf(frame), 0);                          // from the parents up
    EXPECT_FALSE(chronoAuiFrame::SynchroniseClockOf(frame->Passage(-1), 36009000)); // already
    luaTable reset;
    bus->SendNotify("<offset_time_reset>", &reset, nullptr, false);
    EXPECT_TRUE(reset.GetBool("reset"));
    EXPECT_FALSE(chronoAuiFrame::SynchroniseClockOf(frame->Passage(-1), -1));
    EXPECT_TRUE(chronoAuiFrame::SynchroniseClockOf(frame->Passage(-1), FC::At(10, 0, 2)));
    EXPECT_EQ(frame->GetClockOffset(), 2000);

    // The script's own impulse, signed by its host.
    luaAppConsole* host = bus->GetDevices().GetDevice(0)->GetLuaHost();
    ASSERT_NE(dynamic_cast<luaApp*>(host), nullptr);
    EXPECT_TRUE(host->DoString("Pulse(-1, 36003000)"));
    EXPECT_EQ(frame->Passage(-1)->impulses.size(), 2u);
    EXPECT_EQ(frame->Passage(-1)->impulses.back().time, 36003000);

    // A frame sharing another's bus answers on it; its own handlers leave with it.
    const int before = bus->GetClientCount();
    auto* shared = new StoreFrame(chronoAuiFrame::MODE_STD, bus);
    EXPECT_EQ(bus->GetClientCount(), before + 3);
    delete shared;
    EXPECT_EQ(bus->GetClientCount(), before);
    bus->GetDevices().DeleteAll();
    advDevice::SetScriptFolder(wxString());
    luaLibraries::Set(luaLibrary::Device, device);
    luaLibraries::Set(luaLibrary::Serial, serial);
}

TEST_F(ChronoFrameTest, TheBibCountComesFromThePassagesSettingsOfTheMode)
{
    TempFolder folder;
    wxConfigBase* previous = wxConfigBase::Set(new advConfig(folder.File("rt.ini")));
    StoreFrame* frame = Standard(1);
    EXPECT_EQ(frame->GetBibCountMax(-1), 1);
    EXPECT_FALSE(frame->HasMultiBibPassage());
    advConfig::Get()->WriteInt("/chrono_passage_1_mode_std", "bib_count_max", 3);
    advConfig::Get()->WriteInt("/chrono_passage_-1_mode_duel", "bib_count_max", 4);
    EXPECT_EQ(frame->GetBibCountMax(1), 3);
    EXPECT_EQ(frame->GetBibCountMax(-1), 1); // another mode's
    EXPECT_TRUE(frame->HasMultiBibPassage());
    delete wxConfigBase::Set(previous);
}

TEST_F(ChronoFrameTest, TheApplicationsTimingFramesAreCountedAndClosedTogether)
{
    advApp* app = advApp::GetApp();
    StoreFrame* a = Make(chronoAuiFrame::MODE_STD);
    StoreFrame* b = Make(chronoAuiFrame::MODE_DUEL);
    auto* other = new advAuiFrame(nullptr, wxID_ANY, "autre");
    made.push_back(other);
    app->AddFrame(a);
    app->AddFrame(other);
    app->AddFrame(b);
    EXPECT_EQ(chronoAuiFrame::CountFrames(), 2);
    EXPECT_EQ(chronoAuiFrame::CloseAll(), 2);
    EXPECT_EQ(app->GetNbFrames(), 1);
    EXPECT_EQ(app->GetFrame(0), other);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(a));
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(b));
    EXPECT_EQ(chronoAuiFrame::CountFrames(), 0);
}
