// The docking frame and its manager through their model: the standard panes,
// panes from attribute tables, showing, hiding, detaching and closing by
// window, name and prefix, floating and docking again, lines from a worker
// thread, live-results commands and output through a recording session,
// the device reload request, the notebook and the tool bar.
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>
#include <wx/aui/aui.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advContext.h"
#include "advDisplayList.h"
#include "advGridMessage.h"
#include "advGridTableBase.h"
#include "advLiveOutput.h"
#include "advPanel.h"
#include "advPanelMessage.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "myLibraries.h"
#include "testGuiPump.h"
#include "testSupport.h"

namespace
{
// What the frame sent to a live session or client.
class RecordingOutput : public advLiveOutput
{
public:
    void SendBroadcast(const std::string& json) override { broadcasts.push_back(json); }
    void SendFlow(const std::string& json) override { flows.push_back(json); }
    void SendFlowBinary(const void* data, size_t length) override
    {
        // Building the string from pointer and length keeps zero bytes inside the data. The case
        // that sends {1, 0, 2} gets all three bytes back; a plain C-string copy would stop after
        // the first.
        binaries.emplace_back(static_cast<const char*>(data), length);
    }
    // One list per channel, in order of arrival, with the text kept as it was sent, so a case can
    // check both what went out and which way it went.
    std::vector<std::string> broadcasts, flows, binaries;
};

// A frame that records the device reloads and pane closes it receives.
class TestFrame : public advAuiFrame
{
public:
    TestFrame() : advAuiFrame(nullptr, wxID_ANY, "dock", wxDefaultPosition, wxSize(900, 700))
    {
        // The name is copied at once, because the pane belongs to the manager and may be gone when
        // the case looks at the list. An event without a pane is noted as an empty name. The veto
        // leaves the pane in the manager, so a case that closes panes can still count them
        // afterwards.
        Bind(wxEVT_AUI_PANE_CLOSE, [this](wxAuiManagerEvent& event) {
            closed.push_back(event.GetPane() ? event.GetPane()->name : wxString());
            event.Veto();
        });
    }
    // Replaces the frame's own reload and does not call it, so the host pointer is noted but not
    // used. That lets a case pass a bare luaAppConsole from its stack.
    bool ReloadDevice(luaAppConsole* host) override
    {
        reloads.push_back({host, wxThread::IsMain()});
        return true;
    }
    // What a paint of the frame would uncover (the toolkit sets it during
    // a paint only).
    void SetUncovered(const wxRegion& region) { m_updateRegion = region; }
    // Each entry pairs the host that was passed with whether the call ran on the main thread,
    // which is what the case posting from a worker has to prove.
    std::vector<std::pair<luaAppConsole*, bool>> reloads;
    std::vector<wxString> closed;
};

// A panel that records the menus it is handed.
class MenuPanel : public advPanel
{
public:
    explicit MenuPanel(wxWindow* parent) { Create(parent, wxID_ANY); }
    void AppendContextMenu(wxMenu* menu) override { menu->Append(wxID_ANY, "panel item"); }
};

// Gives each case a fresh docking frame and a fresh Lua state. The frames and windows listed in
// made are destroyed in TearDown, and state that outlives a frame (the application's frame list,
// the client configurations) is emptied there, so that one case does not change the next.
class AuiTest : public ::testing::Test
{
protected:
    // As the program does at start-up.
    static void SetUpTestSuite()
    {
        // wxWidgets can decode a PNG once its image handler is registered, and some cases name
        // "16x16_message.png" as an icon, so this comes before any frame is made.
        wxInitAllImageHandlers();
        myLibraries::Install({"adv_aui"});
    }
    void SetUp() override
    {
        frame = Make();
        L = luaL_newstate();
    }
    void TearDown() override
    {
        lua_close(L);
        advApp* app = advApp::GetApp();
        // Runs from the last index down, because removing an entry shifts the ones after it. With
        // two frames the body sees i = 1, then i = 0. The frames leave the application's list
        // before they are destroyed below, so the list holds no pointer to a dead window.
        for (int i = app->GetNbFrames(); i-- > 0;)
            app->RemoveFrame(app->GetFrame(i));
        // Destroying a top-level window schedules its deletion rather than doing it on the spot,
        // which is why the event loop is pumped after this loop.
        for (wxWindow* w : made)
            w->Destroy();
        PumpUntil([] { return true; }, 1);
        // The client configurations are reached through static functions and so do not go away
        // with a frame. One case fills the store to its bound; left full, it would refuse new ids
        // in later cases.
        advAuiFrame::ClearClientConfigs();
    }
    // Every frame made here is also entered in made, so TearDown destroys it and a case must not
    // delete it itself.
    TestFrame* Make()
    {
        auto* f = new TestFrame;
        made.push_back(f);
        return f;
    }
    advAuiManager* Manager() const { return frame->GetManager(); }
    // Adds a left-docked pane whose name and caption are the same text, shown or hidden as asked.
    // The layout is run before returning, so the panel's rectangle and visibility can be read
    // straight away. The panel is a child of the frame and goes with it.
    wxPanel* AddPane(const wxString& name, bool shown = true)
    {
        auto* panel = new wxPanel(frame);
        Manager()->AddPane(panel, wxAuiPaneInfo().Name(name).Caption(name).Left().Show(shown));
        Manager()->Update();
        return panel;
    }
    // The pane description made from a Lua table written as a chunk.
    wxAuiPaneInfo Pane(const char* table, bool* result = nullptr)
    {
        wxAuiPaneInfo info;
        // The prefix turns a table constructor into a chunk that returns it: "{float = false}" is
        // run as "return {float = false}". The table is then on top of the stack, where index -1
        // below finds it.
        EXPECT_EQ(luaL_dostring(L, (std::string("return ") + table).c_str()), LUA_OK);
        const bool ok = advAuiManager::ApplyPaneAttributes(L, -1, info);
        if (result)
            *result = ok;
        // Drops the returned table, so each call starts from an empty stack. The case that tries
        // an invalid stack index depends on this.
        lua_settop(L, 0);
        return info;
    }

    TestFrame* frame = nullptr;
    // Owns the windows a case makes at top level. Panels are left out because their parent window
    // deletes them.
    std::vector<wxWindow*> made;
    lua_State* L = nullptr;
};

// The dock art's captions, counted by caption as they are drawn.
class CountingArt : public wxAuiDefaultDockArt
{
public:
    // Counts before drawing as usual. Reading a caption that was not drawn adds it with the value
    // 0, so a case can ask for any caption without checking that it is in the map.
    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect, wxAuiPaneInfo& pane) override
    {
        ++drawn[text];
        wxAuiDefaultDockArt::DrawCaption(dc, window, text, rect, pane);
    }
    std::map<wxString, int> drawn;
};

// ------------------------------------------------------------ standard panes

TEST_F(AuiTest, AWindowFindsTheDockingFrameItIsInNow)
{
    // A pane's child; one in a frame of its own over the docking frame (as
    // a floating pane's); one moved to another docking frame; one of none.
    wxPanel* pane = AddPane("left");
    auto* child = new wxPanel(pane);
    auto* floating = new wxFrame(frame, wxID_ANY, "floating");
    made.push_back(floating);
    // Two panels deep inside a frame that is itself a child of the docking frame. The search has
    // to climb past a top-level window here; stopping at the first one would miss the docking
    // frame.
    auto* floated = new wxPanel(new wxPanel(floating));
    auto* alone = new wxFrame(nullptr, wxID_ANY, "alone");
    made.push_back(alone);
    auto* apart = new wxPanel(alone);
    const struct
    {
        wxWindow* window;
        advAuiFrame* found;
    } cases[] = {{frame, frame}, {pane, frame}, {child, frame}, {floated, frame}, {apart, nullptr}, {nullptr, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(advAuiFrame::FindAuiFrame(c.window), c.found);
    // The answer follows the present chain of parents and is not remembered: once the child has
    // moved, it finds the new frame, while its former parent pane still finds the old one.
    TestFrame* other = Make();
    ASSERT_TRUE(child->Reparent(other));
    EXPECT_EQ(advAuiFrame::FindAuiFrame(child), other);
    EXPECT_EQ(advAuiFrame::FindAuiFrame(pane), frame);
}

TEST_F(AuiTest, APaintDrawsOnlyTheCaptionsItUncovers)
{
    // The manager takes ownership of the art provider, so the case keeps a plain pointer for
    // reading the counts and does not delete it.
    auto* art = new CountingArt;
    Manager()->SetArtProvider(art);
    wxPanel* left = AddPane("left");
    Manager()->AddPane(new wxPanel(frame), wxAuiPaneInfo().Name("right").Caption("right").Right());
    Manager()->Update();
    // The rendering as a paint asks for it, on a device of the frame's size.
    const auto render = [&](const wxRegion& uncovered) {
        // Counts from the layout or from an earlier rendering are dropped, so that each check sees
        // one rendering alone.
        art->drawn.clear();
        frame->SetUncovered(uncovered);
        // The render event carries its own device, a bitmap of the frame's client size, so the
        // captions are drawn without waiting for the system to paint the frame, which is not shown
        // in this case.
        wxBitmap bitmap(frame->GetClientSize());
        wxMemoryDC dc(bitmap);
        wxAuiManagerEvent event(wxEVT_AUI_RENDER);
        event.SetManager(Manager());
        event.SetDC(&dc);
        Manager()->ProcessEvent(event);
        // Back to an empty region, the state outside a paint, so that later drawing is not limited
        // to this strip.
        frame->SetUncovered(wxRegion());
    };
    // A strip just above the left pane's window: its caption alone.
    const wxRect pane = left->GetRect();
    // The strip covers the two pixel rows pane.y - 4 and pane.y - 3 over the pane's width. It
    // stays clear of the pane's own window and of the right pane's caption.
    render(wxRegion(pane.x, pane.y - 4, pane.width, 2));
    EXPECT_EQ(art->drawn["left"], 1);
    EXPECT_EQ(art->drawn["right"], 0);
    // Outside a paint (a layout, a button state): every caption.
    render(wxRegion());
    EXPECT_EQ(art->drawn["left"], 1);
    EXPECT_EQ(art->drawn["right"], 1);
}

TEST_F(AuiTest, FrameShowsTheMainMessagePaneAndTheStatusPane)
{
    EXPECT_TRUE(frame->IsKindOf(wxCLASSINFO(advFrame)));
    // The flags are compared as one number, so adding or dropping any manager option shows up
    // here.
    EXPECT_EQ(Manager()->GetFlags(), 203u);
    advPanelMessage* message = Manager()->AddMainMessagePane();
    ASSERT_NE(message, nullptr);
    // A second call hands back the same panel and adds no pane, which the count of 1 on the next
    // line confirms.
    EXPECT_EQ(Manager()->AddMainMessagePane(), message); // once
    EXPECT_EQ(Manager()->GetAllPanes().GetCount(), 1u);
    const wxAuiPaneInfo& pane = Manager()->GetPane(advAuiManager::MESSAGE_PANE);
    EXPECT_EQ(pane.caption, "Information");
    EXPECT_TRUE(pane.IsFloating());
    // The pane starts hidden. GetMessagePanel(true) further down is what brings it up.
    EXPECT_FALSE(pane.IsShown());
    EXPECT_EQ(pane.min_size, wxSize(400, 300));
    EXPECT_EQ(pane.floating_pos, wxPoint(250, 150));

    auto* status = new advPanel;
    status->Create(frame, wxID_ANY);
    EXPECT_TRUE(Manager()->AddStatusPane(status, 24));
    const wxAuiPaneInfo& statusPane = Manager()->GetPane(advAuiManager::STATUS_PANE);
    // In wxAUI a higher layer lies further from the centre, so this large number keeps the status
    // pane outside panes of lower layers.
    EXPECT_EQ(statusPane.dock_layer, 9999);
    EXPECT_EQ(statusPane.dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_FALSE(statusPane.HasCaption());
    // The height is the 24 passed to AddStatusPane; the width -1 leaves that direction without a
    // minimum.
    EXPECT_EQ(statusPane.min_size, wxSize(-1, 24));
    EXPECT_EQ(Manager()->GetStatusPanel(), status);

    // IsShownOnScreen also asks the parents, so the frame must be shown before the status panel
    // can pass that check.
    frame->Show();
    EXPECT_EQ(Manager()->GetMessagePanel(true), message);
    EXPECT_TRUE(Manager()->GetPane(advAuiManager::MESSAGE_PANE).IsShown());
    EXPECT_TRUE(status->IsShownOnScreen());
    EXPECT_EQ(frame->GetMessageSink(false), message);
    EXPECT_EQ(advAuiFrame::FindAuiMessage(status), message);
}

TEST_F(AuiTest, AllFramesShowOneTableOfLinesAndWorkerLinesArrive)
{
    advApp::GetApp()->AddFrame(frame);
    advPanelMessage* first = Manager()->AddMainMessagePane();
    TestFrame* other = Make();
    advApp::GetApp()->AddFrame(other);
    advPanelMessage* second = other->GetManager()->AddMainMessagePane();
    ASSERT_NE(second, first);
    // Both grids are bound to the same table object, not to two copies. A line written through one
    // message panel is therefore a row of the other as well.
    EXPECT_EQ(second->GetGrid()->GetTable(), first->GetGrid()->GetTable());

    // A line posted from a worker reaches the frame, which writes it into
    // the main message pane on the main thread.
    std::thread worker([&] { advMessage::PostLine(frame, "depuis le fil", advMESSAGE_WARNING); });
    // Joining before the event loop runs also proves that PostLine does not wait for the main
    // thread: if it did, the worker and this join would block each other.
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return first->GetGrid()->GetNumberRows() > 0; }));
    EXPECT_EQ(second->GetGrid()->GetNumberRows(), 1); // the same line in the other frame
    wxString text;
    // Starts at a value that is not the expected type, so the check below shows that GetLastLine
    // filled it in.
    int type = -1;
    ASSERT_TRUE(first->GetLastLine(text, type));
    EXPECT_EQ(text, "depuis le fil");
    EXPECT_EQ(type, advMESSAGE_WARNING);
}

TEST_F(AuiTest, MessagePanesShareOneCounter)
{
    TestFrame* other = Make();
    // Asking for the number also uses it up: if it returns 4, the panes below are numbered 5 and
    // 6, although they belong to two managers. The case reads the start value because the counter
    // is shared and may have moved before.
    const int before = advAuiManager::NextMessagePaneNumber();
    wxWindow* a = Manager()->AddMessagePane("Téléchargement", "");
    wxWindow* b = other->GetManager()->AddMessagePane("Import", "16x16_message.png");
    EXPECT_EQ(Manager()->GetPane(a).name, wxString::Format("adv_panel_message_%d", before + 1));
    EXPECT_EQ(other->GetManager()->GetPane(b).name, wxString::Format("adv_panel_message_%d", before + 2));
    EXPECT_TRUE(Manager()->GetPane(a).IsFloating());
    EXPECT_FALSE(Manager()->GetPane(a).IsDockable());
}

// -------------------------------------------------------- pane attributes

TEST_F(AuiTest, PaneAttributesFromLuaTables)
{
    wxAuiPaneInfo p = Pane("{name = 'p', caption = 'Passages', direction = 'left', bestsize = {300, 200}, show = true}");
    EXPECT_EQ(p.name, "p");
    EXPECT_EQ(p.caption, "Passages");
    EXPECT_EQ(p.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(p.best_size, wxSize(300, 200));
    EXPECT_TRUE(p.IsShown());

    EXPECT_FALSE(Pane("{caption_visible = 1}").HasCaption()); // 1 is not true
    // Both words work in either direction: float = false docks the pane and dock = false floats
    // it.
    EXPECT_TRUE(Pane("{float = false}").IsDocked());
    EXPECT_TRUE(Pane("{dock = false}").IsFloating());
    // A false toolbarpane leaves the state exactly as a new description has it; a true one makes
    // it a tool-bar pane.
    EXPECT_EQ(Pane("{toolbarpane = false}").state, wxAuiPaneInfo().state);
    EXPECT_TRUE(Pane("{toolbarpane = true}").IsToolbar());
    // A size with one number sets the width and leaves the height at -1, that is, unset.
    EXPECT_EQ(Pane("{minsize = {50}}").min_size, wxSize(50, -1));
    // A number written as a string is accepted: '3' becomes layer 3.
    EXPECT_EQ(Pane("{layer = '3', row = 2, position = 1}").dock_layer, 3);
    EXPECT_EQ(Pane("{floating_position = {10, 20}, floating_size = {30, 40}}").floating_pos, wxPoint(10, 20));

    bool ok = false;
    // An unknown name and a numeric key are skipped without making the call fail, and the caption
    // in the same table is still applied.
    wxAuiPaneInfo unknown = Pane("{colour = 3, [1] = 'x', caption = 'c'}", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(unknown.caption, "c");
    {
        AssertCounter asserts;
        // Direction names are matched by case, so 'Left' raises one assertion and keeps the
        // default direction. The rest of the table is still applied.
        wxAuiPaneInfo wrong = Pane("{direction = 'Left', caption = 'kept'}");
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_EQ(wrong.dock_direction, wxAuiPaneInfo().dock_direction);
        EXPECT_EQ(wrong.caption, "kept");
    }
    {
        AssertCounter asserts;
        wxAuiPaneInfo info;
        // The stack now holds this number alone. Index -1 is thus something other than a table,
        // index 5 is beyond the top, and the third call has no state at all. Each is refused with
        // one assertion.
        lua_pushinteger(L, 3);
        EXPECT_FALSE(advAuiManager::ApplyPaneAttributes(L, -1, info));
        EXPECT_FALSE(advAuiManager::ApplyPaneAttributes(L, 5, info));
        EXPECT_FALSE(advAuiManager::ApplyPaneAttributes(nullptr, 1, info));
        EXPECT_EQ(asserts.Count(), 3);
    }
    // Pins the number of known attributes; adding or removing one means changing this value.
    EXPECT_EQ(advAuiManager::GetPaneAttributes().size(), 25u);
}

// ---------------------------------------- showing, hiding, detaching, closing

TEST_F(AuiTest, PanesByWindowNameAndPrefix)
{
    wxPanel* p1 = AddPane("P1");
    AddPane("P2", false);
    wxPanel* other = AddPane("other");
    // Counting starts at 1 and takes the first free name. P1 and P2 are in use, and a hidden pane
    // counts as in use, so the answer is P3.
    EXPECT_EQ(Manager()->UniquePaneName("P", 1), "P3");
    EXPECT_EQ(Manager()->CountPanes("P"), 2);
    // The second argument picks the state to count: one hidden (P2) and one shown (P1).
    EXPECT_EQ(Manager()->CountPanesShown("P", false), 1);
    EXPECT_EQ(Manager()->CountPanesShown("P", true), 1);
    EXPECT_EQ(Manager()->FindPaneByPrefix("oth").window, other);
    EXPECT_FALSE(Manager()->FindPaneByPrefix("none").IsOk());

    // The show and hide calls return whether something changed, so a pane already in the wanted
    // state gives false, just as a missing name does.
    EXPECT_FALSE(Manager()->ShowPaneByName("P1")); // already shown
    EXPECT_FALSE(Manager()->HidePaneByName("P2")); // already hidden
    EXPECT_FALSE(Manager()->HidePaneByName("missing"));
    EXPECT_TRUE(Manager()->HideWindow(p1));
    EXPECT_TRUE(Manager()->ShowPaneByName("P1"));
    // P1 is already shown here and P2 is hidden. One changed pane is enough for true, and both are
    // shown afterwards.
    EXPECT_TRUE(Manager()->ShowPanesByPrefix("P", true));
    EXPECT_EQ(Manager()->CountPanesShown("P", true), 2);
    EXPECT_TRUE(Manager()->ShowPanesByPrefix("P", false));
    EXPECT_EQ(Manager()->CountPanesShown("P", false), 2);
    // The name "other" does not start with "P", so hiding by that prefix left it alone.
    EXPECT_TRUE(Manager()->GetPane(other).IsShown());

    // Detached windows leave the manager, still alive and in the frame.
    EXPECT_TRUE(Manager()->DetachPanesByPrefix("P"));
    EXPECT_EQ(Manager()->CountPanes("P"), 0);
    EXPECT_EQ(p1->GetParent(), frame);
    EXPECT_FALSE(Manager()->DetachWindow(p1, true)); // no longer managed
    EXPECT_FALSE(Manager()->DetachWindow(nullptr, true));
    // The window leaves the manager and is hidden as well; it still exists, so it can be asked for
    // its state below.
    EXPECT_TRUE(Manager()->DetachPaneByName("other", true));
    EXPECT_FALSE(Manager()->GetPane(other).IsOk());
    EXPECT_FALSE(other->IsShown());
    // Left for one layout after several detaches, a window is hidden all the same.
    wxPanel* last = AddPane("last");
    EXPECT_TRUE(Manager()->DetachWindow(last, false));
    EXPECT_FALSE(Manager()->GetPane(last).IsOk());
    EXPECT_FALSE(last->IsShown());
}

TEST_F(AuiTest, ClosingGoesThroughTheFramesHandlers)
{
    wxPanel* a = AddPane("a");
    AddPane("b");
    AddPane("c");
    // True means that the close request was accepted, not that the pane is gone: the event is
    // queued, and the handler bound in TestFrame decides when the loop runs.
    EXPECT_TRUE(Manager()->CloseWindow(a));
    EXPECT_TRUE(Manager()->ClosePaneByName("b"));
    EXPECT_TRUE(Manager()->ClosePane(Manager()->FindPaneByPrefix("c")));
    EXPECT_FALSE(Manager()->ClosePaneByName("missing"));
    EXPECT_TRUE(frame->closed.empty()); // queued, handled later
    ASSERT_TRUE(PumpUntil([&] { return frame->closed.size() == 3; }));
    // The three ways of closing, by window, by name and by pane, arrive in the order they were
    // asked for.
    EXPECT_EQ(frame->closed, (std::vector<wxString>{"a", "b", "c"}));
    EXPECT_EQ(Manager()->CountPanes(""), 3); // the handler vetoed: nothing closed
}

TEST_F(AuiTest, PanesFloatInFramesOfTheirOwnAndDockAgain)
{
    wxPanel* p = AddPane("passages");
    frame->Show();
    advFramePanel* floating = frame->FloatPane(p, 64);
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetPanel(), p);
    // The panel itself moves into the new frame, and the manager forgets its pane. This differs
    // from wxAUI's own floating, where the window stays a managed pane.
    EXPECT_EQ(p->GetParent(), floating);
    EXPECT_EQ(floating->GetSize(), wxSize(800, 600));
    EXPECT_EQ(frame->FindFloatingFrame(p), floating);
    EXPECT_FALSE(Manager()->GetPane(p).IsOk());
    EXPECT_EQ(frame->FloatPane(p, 0), nullptr); // no longer a pane
    EXPECT_EQ(frame->FloatPane(nullptr, 0), nullptr);

    // The pane comes back with the description given here, so it docks on the right although it
    // was on the left before.
    EXPECT_TRUE(frame->DockFloatingPaneAs(p, wxAuiPaneInfo().Name("passages").Right(), true));
    EXPECT_EQ(p->GetParent(), frame);
    EXPECT_EQ(Manager()->GetPane("passages").window, p);
    EXPECT_EQ(frame->GetFloatingCount(), 0u);
    // Docking is possible once per float: the panel is no longer in the list of floating frames,
    // so there is nothing to put back.
    EXPECT_FALSE(frame->DockFloatingPane(p));
    // The emptied frame is deleted later by the event loop. Its pointer is only looked up in the
    // list of scheduled objects, so it does not matter that the frame may already be deleted.
    ASSERT_TRUE(PumpUntil([&] { return !wxTheApp->IsScheduledForDestruction(floating); }));

    // Floated again, then the frames closed all at once.
    ASSERT_NE(frame->FloatPane(p, 0), nullptr);
    frame->CloseFloatingFrames();
    EXPECT_EQ(frame->GetFloatingCount(), 0u);
}

TEST_F(AuiTest, ContextMenuAndDisplays)
{
    auto* panel = new MenuPanel(frame);
    Manager()->AddPane(panel, wxAuiPaneInfo().Name("centre").Caption("Chrono").CenterPane());
    Manager()->Update();
    wxMenu menu;
    frame->AppendContextMenu(&menu); // no active pane: the centre pane
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "panel item");

    wxMenu screens;
    // Without an active pane there is nothing to send to a display, so the call returns false. The
    // menu is used again below, once the pane is marked active.
    EXPECT_FALSE(Manager()->AppendScreenMenu(&screens, 100, 99));
    Manager()->GetPane(panel).SetFlag(wxAuiPaneInfo::optionActive, true);
    // The displays are put back however the case ends: the other window
    // cases see the real ones.
    advDisplayList::SourceHook::Scope displays([] {
        return std::vector<advDisplayInfo>{{"A", {1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                                           {"B", {1280, 1024}, {1920, 0, 1280, 1024}, {1920, 0, 1280, 1000}}};
    });
    EXPECT_TRUE(Manager()->AppendScreenMenu(&screens, 100, 99));
    ASSERT_EQ(screens.GetMenuItemCount(), 4u);
    // The id is the first id 100 plus the display's index 1. The text combines the pane's caption
    // with the display's name and its full size.
    EXPECT_EQ(screens.FindItem(101)->GetItemLabel(), wxString::FromUTF8("Envoi Fenêtre \"Chrono\" vers Ecran B : 1280 X 1024"));
    EXPECT_EQ(screens.FindItem(99)->GetItemLabel(), "Ancrage");

    // The active pane sent to the second display, then docked again.
    frame->Show();
    EXPECT_TRUE(Manager()->MoveActivePaneToScreen(1));
    const wxAuiPaneInfo& pane = Manager()->GetPane(panel);
    EXPECT_TRUE(pane.IsFloating());
    EXPECT_EQ(pane.floating_pos, wxPoint(1920, 0));
    // The size comes from the second display's client area, 1280 by 1000, and not from its full
    // height of 1024. The position is that area's corner, x = 1920.
    EXPECT_EQ(pane.floating_size, wxSize(1280, 1000));
    ASSERT_NE(pane.frame, nullptr);
    EXPECT_TRUE(pane.frame->HasFlag(wxFRAME_TOOL_WINDOW));
    // The two displays have the indexes 0 and 1, so 2 is out of range, and an index out of range
    // docks the pane.
    EXPECT_TRUE(Manager()->MoveActivePaneToScreen(2)); // not a display: docked
    EXPECT_TRUE(Manager()->GetPane(panel).IsDocked());
}

// ------------------------------------------------------------- commands

class CommandTest : public AuiTest
{
protected:
    void SetUp() override
    {
        // The base SetUp makes the frame, so it must run before the session can be attached to it.
        AuiTest::SetUp();
        frame->SetLiveSession(&session);
    }
    // Passes a parsed command straight to OnCommand and returns its result. The limits that apply
    // to command text are not involved here; AnswerCommandText is tested for those.
    bool Command(const char* json, luaTable& reply)
    {
        luaTable command;
        EXPECT_TRUE(command.ParseJSON(wxString::FromUTF8(json)));
        return frame->OnCommand(&command, &reply);
    }
    // A member rather than a local, because the frame keeps a pointer to it and the fixture's
    // members outlive TearDown, where the frame goes.
    RecordingOutput session;
};

TEST_F(CommandTest, ModesAnswerAsDocumented)
{
    struct Case
    {
        const char* command;
        bool result;
        std::map<std::string, wxString> reply; // every field of the reply
    };
    // The order matters. Tracing "never" finds nothing stored and returns the mode alone; the
    // config entry then stores y = 2 for "a", and the trace after it reads that value back. Modes
    // are matched by case, so "Env" is refused. A key takes precedence over a mode in the same
    // command.
    const Case cases[] = {
        {R"({"mode":"env"})", true, {{"mode", "env"}, {"env", "startup"}}},
        {R"({"mode":"Env"})", false, {{"mode", "Env"}, {"error", "invalid mode 'Env' in startup env"}}},
        {R"({})", false, {{"mode", ""}, {"error", "invalid mode '' in startup env"}}},
        {R"({"mode":"trace","id":"never"})", true, {{"mode", "trace"}}},
        {R"({"mode":"config","id":"a","y":2})", true, {{"mode", "config"}, {"id", "a"}, {"y", "2"}}},
        {R"({"mode":"trace","id":"a"})", true, {{"mode", "trace"}, {"id", "a"}, {"y", "2"}}},
        {R"({"mode":"config","id":"../x"})", false, {{"mode", "config"}, {"error", "invalid client id '../x'"}}},
        // Only the key counts; nobody subscribed.
        {R"({"key":"<race_load>","mode":"env"})", false, {}},
        {R"({"key":"<delete_all>"})", false, {{"error", "key '<delete_all>' not allowed"}}},
    };
    for (const Case& c : cases)
    {
        luaTable reply;
        EXPECT_EQ(Command(c.command, reply), c.result) << c.command;
        // Comparing the number of fields as well as their values makes an unexpected extra field
        // fail too.
        EXPECT_EQ(reply.GetNbKeys(), static_cast<int>(c.reply.size())) << c.command << " " << reply.GetJSON(false);
        for (const auto& [key, value] : c.reply)
            EXPECT_EQ(reply.GetString(key.c_str()), value) << c.command << " " << key;
    }
    EXPECT_TRUE(session.broadcasts.empty());
}

TEST_F(CommandTest, BroadcastReachesTheSessionAndTheSender)
{
    RecordingOutput client;
    frame->SetLiveSessionClient(&client);
    luaTable reply;
    // The notification's name becomes the field "key" and the mode is dropped, while other fields
    // such as x pass through unchanged.
    EXPECT_TRUE(Command(R"({"mode":"broadcast","notification":"<race_load>","x":1})", reply));
    // The reply and the record broadcast are {key = "<race_load>", x = 1}.
    ASSERT_EQ(session.broadcasts.size(), 1u);
    luaTable sent;
    // The text is parsed before it is compared, so the check does not depend on the order of the
    // fields in the JSON.
    ASSERT_TRUE(sent.ParseJSON(wxString::FromUTF8(session.broadcasts[0])));
    for (luaTable* record : {&reply, &sent})
    {
        EXPECT_EQ(record->GetNbKeys(), 2);
        EXPECT_EQ(record->GetString("key"), "<race_load>");
        EXPECT_EQ(record->GetInt("x"), 1);
    }
    EXPECT_EQ(client.broadcasts, session.broadcasts);
}

TEST_F(CommandTest, AllowedKeysReachOneSubscriber)
{
    advNotificationServer* bus = frame->InitNotificationServer();
    int calls = 0;
    // The handler fills the reply itself, and its true becomes the command's result. Without a
    // subscriber the same key gives false and an empty reply, as the table of modes shows.
    bus->BindNotifyHandler("<race_load>", this, nullptr, [&](const wxString&, luaTable* payload, luaTable* reply) {
        ++calls;
        reply->SetString("key", payload->GetString("key"));
        return true;
    });
    luaTable reply;
    EXPECT_TRUE(Command(R"({"key":"<race_load>"})", reply));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reply.GetString("key"), "<race_load>");
}

TEST_F(CommandTest, CommandTextsOutOfShapeGetNoReply)
{
    // Starts out filled, so that the empty string checked below proves that the call cleared it.
    std::string reply = "x";
    EXPECT_FALSE(frame->AnswerCommandText("not json {", reply));
    EXPECT_TRUE(reply.empty());
    // Well-formed JSON with a mode that is accepted elsewhere. The padding alone is as long as the
    // limit, so the whole text is over it, and its length is the reason for the refusal.
    std::string huge = R"({"mode":"env","pad":")" + std::string(advAppFrame::kMaxCommandLength, 'a') + "\"}";
    EXPECT_FALSE(frame->AnswerCommandText(huge, reply));
    EXPECT_TRUE(reply.empty());
    EXPECT_FALSE(frame->AnswerCommandText(R"({"mode":"nope"})", reply));
    EXPECT_TRUE(frame->AnswerCommandText(R"({"mode":"env"})", reply));
    luaTable back;
    ASSERT_TRUE(back.ParseJSON(wxString::FromUTF8(reply)));
    EXPECT_EQ(back.GetNbKeys(), 2);
    EXPECT_EQ(back.GetString("env"), "startup");
}

TEST_F(CommandTest, ClientConfigurationsAreBounded)
{
    // Asking for an unknown id creates its configuration, so this loop fills the store exactly to
    // its bound, and the next new id gets a null pointer.
    for (size_t i = 0; i < advAuiFrame::kMaxClientConfigs; ++i)
        ASSERT_NE(advAuiFrame::GetClientConfig(wxString::Format("c%zu", i)), nullptr);
    EXPECT_EQ(advAuiFrame::GetClientConfig("one-more"), nullptr);
    EXPECT_NE(advAuiFrame::GetClientConfig("c0"), nullptr); // existing ones stay reachable
    luaTable reply;
    // The value alone is as long as the bound on a configuration, so the record with its other
    // fields exceeds it, and the command is refused.
    const std::string big = R"({"mode":"config","id":"c1","v":")" + std::string(advAuiFrame::kMaxClientConfigBytes, 'v') + "\"}";
    EXPECT_FALSE(Command(big.c_str(), reply));
}

// --------------------------------------------------------- live output

TEST_F(AuiTest, OutputReachesTheAttachedSessionAndClient)
{
    luaTable record;
    record.SetString("k", "v");
    EXPECT_FALSE(frame->HasBroadcast());
    EXPECT_TRUE(frame->SendBroadcast(record)); // nothing attached: nothing sent

    RecordingOutput session, client;
    frame->SetLiveSession(&session);
    EXPECT_TRUE(frame->HasBroadcast());
    // Sent before the client is attached, so the client's list of flows stays empty in the checks
    // below.
    EXPECT_TRUE(frame->SendFlow(record));
    frame->SetLiveSessionClient(&client);
    EXPECT_TRUE(frame->SendBroadcast(record));
    const char bytes[] = {1, 0, 2};
    EXPECT_TRUE(frame->SendFlowBinary(bytes, sizeof bytes));
    {
        AssertCounter asserts;
        // A null pointer or a zero length is a caller's error: each asserts once and sends
        // nothing, so the lists below hold a single binary record.
        EXPECT_FALSE(frame->SendFlowBinary(nullptr, 3));
        EXPECT_FALSE(frame->SendFlowBinary(bytes, 0));
        EXPECT_EQ(asserts.Count(), 2);
    }
    EXPECT_EQ(session.flows, std::vector<std::string>{R"({"k":"v"})"});
    EXPECT_TRUE(client.flows.empty());
    EXPECT_EQ(session.broadcasts, std::vector<std::string>{R"({"k":"v"})"});
    EXPECT_EQ(client.broadcasts, session.broadcasts);
    // The expected string is given its length explicitly because the second byte is zero.
    EXPECT_EQ(session.binaries, std::vector<std::string>{std::string(bytes, 3)});
    EXPECT_EQ(client.binaries, session.binaries);
}

// -------------------------------------------------------------- devices

TEST_F(AuiTest, DeviceReloadPostedFromAThreadRunsOnTheMainThread)
{
    frame->InitNotificationServer();
    luaAppConsole host;
    std::thread worker([&] { frame->PostReloadDevice(&host); });
    // The worker has ended before the loop runs, so the request must have been stored as an event;
    // the frame handles it during the pump that follows.
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return !frame->reloads.empty(); }));
    EXPECT_EQ(frame->reloads[0].first, &host);
    EXPECT_TRUE(frame->reloads[0].second);

    // Anything else on the device event is left alone.
    auto* other = new wxCommandEvent(advEVT_DEVICE, frame->GetId());
    // The event carries the same host as a genuine request and differs by this number, so the
    // handler has to look at the number before it reloads.
    other->SetInt(1);
    other->SetClientData(&host);
    // The queue takes ownership of the event, which is why it is created with new and not deleted
    // here. The call goes through wxEvtHandler because wxWindow hides its own QueueEvent.
    static_cast<wxEvtHandler*>(frame)->QueueEvent(other);
    PumpUntil([] { return true; }, 1);
    EXPECT_EQ(frame->reloads.size(), 1u);
}

TEST_F(AuiTest, IconFromTheRecord)
{
    advContext context;
    context.SetLabel("icone").SetIcon("16x16_message.png");
    auto* framed = new advAuiFrame(context);
    made.push_back(framed);
    EXPECT_EQ(framed->GetIcons().GetIconCount(), 1u);
    EXPECT_EQ(framed->GetTitle(), "icone");
    EXPECT_NE(framed->GetManager(), nullptr);
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 0u); // no icon named
}

TEST_F(AuiTest, DevicesWithoutABusAssert)
{
    // The plain class is used because TestFrame replaces ReloadDevice. No notification server is
    // started on it, so all three device calls assert and return false.
    auto* plain = new advAuiFrame(nullptr, wxID_ANY, "plain");
    made.push_back(plain);
    AssertCounter asserts;
    EXPECT_FALSE(plain->ReloadDevice(nullptr));
    EXPECT_FALSE(plain->RemoveDevice(nullptr));
    EXPECT_FALSE(plain->RemoveDeviceOfApp(nullptr));
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(AuiTest, ExitConfirmation)
{
    for (const int answer : {wxYES, wxNO})
    {
        RecordingPrompt prompt;
        prompt.answers = {answer};
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
        // A close event can be refused once this is set; without it, the veto expected for the
        // answer No would itself be an error in wxWidgets.
        close.SetCanVeto(true);
        frame->OnCloseConfirm(close);
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, "Sortie ?");
        EXPECT_EQ(prompt.entries[0].caption, "Confirmation");
        // No vetoes the event. Yes skips it, so that the normal closing goes on. The handler is
        // called directly here, so the frame itself stays open.
        EXPECT_EQ(close.GetVeto(), answer == wxNO);
        EXPECT_EQ(close.GetSkipped(), answer == wxYES);
    }
}

// -------------------------------------------------------- container

TEST(AuiFrameContainer, OutOfRange)
{
    advAuiFrameContainer frames;
    auto* a = new advAuiFrame(nullptr, wxID_ANY, "a");
    frames.Add(a);
    // With one frame in the container, 0 is the sole valid index. Both neighbours, -1 and 1, give
    // a null pointer rather than an access outside the list.
    EXPECT_EQ(frames.Item(-1), nullptr);
    EXPECT_EQ(frames.Item(1), nullptr);
    EXPECT_EQ(frames.IndexOf(a), 0);
    EXPECT_FALSE(frames.RemoveAt(1));
    EXPECT_FALSE(frames.Remove(nullptr));
    EXPECT_TRUE(frames.Remove(a));
    EXPECT_EQ(frames.GetCount(), 0);
    // Removing a frame takes it out of the container without deleting it, so it is destroyed here;
    // this case has no fixture to do so.
    a->Destroy();
}

// --------------------------------------------------- notebook and tool bar

TEST_F(AuiTest, NotebookAndToolBar)
{
    advContext context;
    context.SetParent(frame);
    auto* notebook = new advAuiNotebook(context);
    // The mask checks that every default style bit is set and allows the notebook to add others.
    EXPECT_EQ(notebook->GetWindowStyleFlag() & wxAUI_NB_DEFAULT_STYLE, static_cast<long>(wxAUI_NB_DEFAULT_STYLE));
    EXPECT_EQ(wxAUI_NB_DEFAULT_STYLE, 0x2931);

    advApp* app = advApp::GetApp();
    // The display class belongs to the whole application, so it is kept here and put back after
    // the loop for the cases that follow.
    const int option = app->GetDisplayClassOption();
    wxBitmap big(32, 32);
    struct Case
    {
        int displayClass, bitmapSize, fontSize, shown;
    };
    // The 32-pixel bitmap is shown at the bar's bitmap size: 16 for the classes 1 and 2. For class
    // 3 the size is -1, meaning no fixed size, and the bitmap keeps its 32 pixels.
    for (const Case c : {Case{1, 16, 12, 16}, Case{2, 16, 16, 16}, Case{3, -1, 24, 32}})
    {
        app->SetDisplayClass(c.displayClass);
        // Made anew for each class, after the class is set, as the checks read the sizes a new bar
        // starts with.
        auto* bar = new advAuiToolBar(context);
        EXPECT_EQ(bar->GetBitmapSize(), c.bitmapSize);
        EXPECT_EQ(bar->GetFontSize(), c.fontSize);
        wxAuiToolBarItem* item = bar->AddToolBitmap(10, "t", big, "aide");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetBitmap().GetWidth(), c.shown) << c.displayClass;
    }
    app->SetDisplayClass(option);

    // A tool-bar pane is found by name and is never the active pane; the
    // bar takes the context's name.
    auto* bar = new advAuiToolBar(advContext(context).SetName("outils"));
    EXPECT_EQ(bar->GetName(), "outils");
    Manager()->AddPane(bar, wxAuiPaneInfo().Name("outils").ToolbarPane().Top());
    // The active flag is set on the tool-bar pane on purpose: GetActivePane must still find
    // nothing.
    Manager()->GetPane(bar).SetFlag(wxAuiPaneInfo::optionActive, true);
    wxPanel* plain = AddPane("plain");
    EXPECT_EQ(Manager()->GetToolBar("outils"), bar);
    // The pane exists, but its window is a plain panel, so asking for it as a tool bar gives a
    // null pointer.
    EXPECT_EQ(Manager()->GetAuiToolBar("plain"), nullptr);
    EXPECT_FALSE(Manager()->GetActivePane().IsOk());
    EXPECT_EQ(advAuiFrame::FindAuiManager(plain), Manager());
    Manager()->ShowAllPanes(false);
    EXPECT_EQ(Manager()->CountPanesShown("", true), 0);
}
} // namespace
