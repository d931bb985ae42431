// The frame base: its context menu, full screen, sending to a display, the
// menu bar hidden and shown, template content laid out on resize, the
// process it owns and the frame holding one panel.
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "advContext.h"
#include "advFrame.h"
#include "advMenu.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "luaAppConsole.h"
#include "myLibraries.h"
#include "windowTestSupport.h"

namespace
{
// Frames made by these tests are top-level windows which the fixture does not track, so each test
// deletes its own. The inherited frame is a plain parent window and no advFrame.
class advFrameTest : public WindowTest
{
protected:
    // The caller owns the frame. With a bar, the context menu also gains a separator and the entry
    // that hides the bar, so tests of the bare menu ask for none.
    advFrame* NewFrame(bool withMenuBar)
    {
        advContext context;
        context.SetLabel("cadre").SetPosition(wxPoint(20, 20)).SetSizeWH(400, 300);
        auto* created = new advFrame(context);
        if (withMenuBar)
        {
            auto* bar = new wxMenuBar();
            bar->Append(new wxMenu(), "Fichier");
            created->SetMenuBar(bar);
        }
        return created;
    }

    // Separators become "-", so one comparison checks entries, order and grouping together.
    // GetItemLabelText drops mnemonics and accelerators, which leaves the bare words to compare.
    static std::vector<wxString> Labels(const wxMenu& menu)
    {
        std::vector<wxString> labels;
        for (const wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        return labels;
    }

    // Delivers the command straight to the window's handlers, without opening a menu. The result
    // only tells whether a handler took the event, not that anything changed: a screen command for
    // an absent display also gives true.
    static bool Command(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        return window->GetEventHandler()->ProcessEvent(event);
    }

    // The last rectangle is the work area, 30 pixels shorter at the top than the display itself.
    // Display("B", 640, 640, 1024) thus has the work area (640, 30, 640, 994).
    static advDisplayInfo Display(const char* name, int x, int width, int height)
    {
        return {name, wxSize(width, height), wxRect(x, 0, width, height), wxRect(x, 30, width, height - 30)};
    }
};

// Counts its destruction.
class CountedConsole : public luaAppConsole
{
public:
    // Keeps a reference to the counter, which must outlive the console: the destructor writes
    // through it.
    explicit CountedConsole(int& deleted) : m_deleted(deleted) {}
    ~CountedConsole() override { ++m_deleted; }

private:
    int& m_deleted;
};
} // namespace

TEST_F(advFrameTest, IdentifiersAndCreation)
{
    // The identifiers must stay contiguous, because the entry for display i is numbered
    // idScreenFirst + i and the handler gets nothing but that number.
    EXPECT_EQ(advFrame::idMenuBar, advFrame::idFullScreen + 1);
    EXPECT_EQ(advFrame::idScreenFirst, advFrame::idMenuBar + 1);
    EXPECT_EQ(advFrame::idScreenLast, advFrame::idScreenFirst + 100);

    // Default construction makes no native window, as in the two-step creation of wxWidgets, hence
    // the null handle.
    advFrame unmade;
    EXPECT_FALSE(unmade.GetHandle());
    advFrame* made = NewFrame(false);
    EXPECT_EQ(made->GetName(), "advFrame");
    EXPECT_EQ(made->GetTitle(), "cadre");
    EXPECT_TRUE(made->HasFlag(wxDEFAULT_FRAME_STYLE));
    EXPECT_FALSE(made->ShouldPreventAppExit());
    for (const char* name : {"advFrame", "advFramePanel"})
    {
        // Lookup by name works only for classes registered with the wxWidgets run-time type
        // information. No window was created, so a plain delete is enough.
        wxObject* byName = wxCreateDynamicObject(name);
        EXPECT_TRUE(dynamic_cast<advFrame*>(byName)) << name;
        delete byName;
    }

    auto* child = new wxPanel(made);
    // A child leads to the advFrame that holds it; a window that is not inside one gives null.
    EXPECT_EQ(advFrame::FindFrame(child), made);
    EXPECT_EQ(advFrame::FindFrame(frame), nullptr);
    delete made;
}

TEST_F(advFrameTest, TheSystemDisplayListHasSizes)
{
    // Xvfb shows one screen, whose name may be empty.
    const std::vector<advDisplayInfo> displays = advDisplayList::Get();
    ASSERT_GE(displays.size(), 1u);
    EXPECT_GT(displays[0].mode.GetWidth(), 0);
    EXPECT_FALSE(displays[0].clientArea.IsEmpty());
    EXPECT_EQ(advDisplayList::FindFromPoint(displays[0].geometry.GetTopLeft()), 0);
    EXPECT_EQ(advDisplayList::FindFromPoint(wxPoint(-100000, 0)), -1);
}

TEST_F(advFrameTest, ContextMenuOnOneAndOnThreeDisplays)
{
    // The display list is set by the test, so the entries do not depend on the machine. With a
    // single display there is nowhere to send the frame, and the menu has no screen entries.
    UseDisplays({Display("A", 0, 1280, 1024)});
    advFrame* bare = NewFrame(false);
    advMenu alone;
    bare->AppendContextMenu(&alone);
    EXPECT_EQ(Labels(alone), std::vector<wxString>({"Activer le Plein Ecran"}));
    EXPECT_EQ(alone.FindItemByPosition(0)->GetId(), advFrame::idFullScreen);
    EXPECT_EQ(alone.FindItemByPosition(0)->GetHelp(), "Activer le Plein Ecran");

    advFrame* withBar = NewFrame(true);
    advMenu one;
    withBar->AppendContextMenu(&one);
    EXPECT_EQ(Labels(one), std::vector<wxString>({"Activer le Plein Ecran", "-", "Cacher le Menu"}));

    // The displays stand side by side: B starts at 1280 and the third at 1280 + 1920 = 3200. The
    // third has an empty name, which leaves two spaces between the colons of its label.
    UseDisplays({Display("A", 0, 1280, 1024), Display("B", 1280, 1920, 1080), Display("", 3200, 800, 600)});
    wxMenu three; // a plain menu is filled the same way
    three.Append(7, "avant");
    withBar->AppendContextMenu(&three);
    EXPECT_EQ(Labels(three), std::vector<wxString>({"avant", "Activer le Plein Ecran", "-",
                                                    L"Envoi vers écran n°1 : A : 1280 X 1024",
                                                    L"Envoi vers écran n°2 : B : 1920 X 1080",
                                                    L"Envoi vers écran n°3 :  : 800 X 600", "-", "Cacher le Menu"}));
    for (int i = 0; i < 3; ++i)
    {
        // Position 3 is the first screen entry, after "avant", the full screen entry and a
        // separator. Labels count from 1 but identifiers from 0, so screen n°2 has idScreenFirst +
        // 1.
        const wxMenuItem* item = three.FindItemByPosition(static_cast<size_t>(3 + i));
        EXPECT_EQ(item->GetId(), advFrame::idScreenFirst + i);
        EXPECT_TRUE(item->GetBitmap().IsOk());
    }
    delete bare;
    delete withBar;
}

TEST_F(advFrameTest, SendToScreenTakesTheDisplaysWorkArea)
{
    UseDisplays({Display("A", 0, 640, 1024), Display("B", 640, 640, 1024)});
    advFrame* target = NewFrame(false);
    target->Show();
    EXPECT_TRUE(Command(target, advFrame::idScreenFirst + 1));
    // The window system applies moves and sizes asynchronously, so the rectangle is polled while
    // events are pumped. The expected height is 1024 - 30 = 994, the work area and not the whole
    // display.
    EXPECT_TRUE(PumpUntil([&] { return target->GetRect() == wxRect(640, 30, 640, 994); }, 5))
        << target->GetRect().x << "," << target->GetRect().y << " " << target->GetRect().width << "x"
        << target->GetRect().height;
    EXPECT_FALSE(target->IsMaximized());
    // A display that no longer exists: nothing happens.
    EXPECT_TRUE(Command(target, advFrame::idScreenFirst + 5));
    EXPECT_EQ(target->GetRect(), wxRect(640, 30, 640, 994));
    delete target;
}

TEST_F(advFrameTest, FullScreenTogglesByItsOwnFlag)
{
    advFrame* target = NewFrame(false);
    target->Show();
    EXPECT_TRUE(Command(target, advFrame::idFullScreen));
    // The frame's own flag changes as soon as the command is handled, and the menu label follows
    // it. That is why this test needs neither waiting nor a window manager.
    EXPECT_TRUE(target->IsFullScreenSet());
    // AppendContextMenu adds to whatever the menu already holds, so each state is read into a new
    // menu.
    advMenu on;
    target->AppendContextMenu(&on);
    EXPECT_EQ(on.FindItemByPosition(0)->GetItemLabelText(), L"Désactiver le Plein Ecran");
    EXPECT_TRUE(Command(target, advFrame::idFullScreen));
    EXPECT_FALSE(target->IsFullScreenSet());
    advMenu off;
    target->AppendContextMenu(&off);
    EXPECT_EQ(off.FindItemByPosition(0)->GetItemLabelText(), "Activer le Plein Ecran");
    delete target;
}

TEST_F(advFrameTest, FullScreenCoversTheDisplayUnderAWindowManager)
{
    std::string managed;
    RT_REQUIRE_SERVICE("RT_WM_DISPLAY", managed);
    // A true result ends this run, as the checks below are meant for the run on the managed
    // display.
    if (RunAgainOnDisplay(managed))
        return;
    advFrame* target = NewFrame(false);
    target->Show();
    // Placed once its decorations are known.
    ASSERT_TRUE(
        PumpUntil([&] { return target->IsShownOnScreen() && target->GetClientSize() != target->GetSize(); }, 20));
    EXPECT_TRUE(Command(target, advFrame::idFullScreen));
    EXPECT_TRUE(PumpUntil([&] { return target->GetClientSize() == wxGetDisplaySize(); }, 20));
    // Back from full screen: decorated again and smaller than the display.
    // (The size it had before is not compared: under load the window manager
    // may still be settling the first placement when it is read.)
    EXPECT_TRUE(Command(target, advFrame::idFullScreen));
    // The three conditions are polled together, since the state, the decorations and the size may
    // change in separate events.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return !target->IsFullScreen() && target->GetClientSize() != target->GetSize() &&
                   target->GetClientSize() != wxGetDisplaySize();
        },
        20));
    delete target;
}

TEST_F(advFrameTest, MenuBarHiddenAndShownAgain)
{
    advFrame* target = NewFrame(true);
    wxMenuBar* bar = target->GetMenuBar();
    // Hiding moves the bar from GetMenuBar to GetSavedMenuBar without deleting it, and the second
    // command moves the same object back. In both states one of the two is null.
    EXPECT_TRUE(Command(target, advFrame::idMenuBar));
    EXPECT_EQ(target->GetMenuBar(), nullptr);
    EXPECT_EQ(target->GetSavedMenuBar(), bar);
    advMenu hidden;
    target->AppendContextMenu(&hidden);
    EXPECT_EQ(Labels(hidden), std::vector<wxString>({"Activer le Plein Ecran", "-", "Afficher le Menu"}));
    EXPECT_TRUE(Command(target, advFrame::idMenuBar));
    EXPECT_EQ(target->GetMenuBar(), bar);
    EXPECT_EQ(target->GetSavedMenuBar(), nullptr);

    // A frame without any menu bar: the command changes nothing.
    advFrame* bare = NewFrame(false);
    EXPECT_TRUE(Command(bare, advFrame::idMenuBar));
    EXPECT_EQ(bare->GetSavedMenuBar(), nullptr);
    delete bare;
    // A frame closed with its menu bar hidden takes the bar with it.
    EXPECT_TRUE(Command(target, advFrame::idMenuBar));
    EXPECT_EQ(target->GetSavedMenuBar(), bar);
    delete target;
}

TEST_F(advFrameTest, TemplateLaidOutOnResizeAndProcessesOwned)
{
    myLibraries::Install({"adv_gui"});
    advFrame* target = NewFrame(false);
    // With false the call only looks and may return null; with true it creates the template on
    // demand.
    EXPECT_EQ(target->GetTemplate(false), nullptr);
    advTemplateConsole* layout = target->GetTemplate(true);
    // One row and one column make a single cell, A1, so both the matrix and the child placed in it
    // must fill the client area.
    advTemplateMatrix* matrix = layout->AddMatrix("1", "1", "m", "main");
    auto* child = new wxPanel(target);
    ASSERT_TRUE(layout->AddCell(child, "A1", "child", "main", nullptr));
    target->SetSize(300, 200);
    // Sends the size event at once, so the layout can be checked without waiting for the native
    // one.
    target->SendSizeEvent();
    EXPECT_EQ(matrix->GetRect(), target->GetClientRect());
    EXPECT_EQ(child->GetRect().GetSize(), target->GetClientSize());

    // Reloading an absent layout file: children gone, the template cleared.
    wxWeakRef<wxWindow> gone(child);
    AssertCounter asserts;
    EXPECT_FALSE(target->ReloadTemplate("./res/absent.xml", "root/panel", "name", "x"));
    EXPECT_FALSE(gone);
    // The reload empties the existing template object and does not replace it, so the earlier
    // pointer can still be used here.
    EXPECT_TRUE(layout->GetMatrixArray().empty());
    auto* replacement = new advTemplateConsole();
    target->SetTemplate(replacement);
    EXPECT_EQ(target->GetTemplate(false), replacement);

    int deleted = 0;
    auto* kept = new CountedConsole(deleted);
    // The second argument decides ownership. With false the process outlives the frame and the
    // test deletes it, so the count is 0 and then 1; with true, further down, the frame deletes it
    // and the count reaches 2.
    target->AttachProcess(kept, false);
    EXPECT_EQ(target->GetProcess(), kept);
    delete target;
    EXPECT_EQ(deleted, 0);
    delete kept;
    EXPECT_EQ(deleted, 1);

    advFrame* owner = NewFrame(false);
    owner->AttachProcess(new CountedConsole(deleted), true);
    delete owner;
    EXPECT_EQ(deleted, 2);
}

TEST_F(advFrameTest, FramePanelHoldsOnePanel)
{
    advContext context;
    context.SetSizeWH(300, 200);
    auto* panel = new wxPanel(frame);
    // The panel starts as a child of the fixture's frame; the holder takes it over as its own
    // child.
    auto* holder = new advFramePanel(context, panel);
    EXPECT_EQ(holder->GetPanel(), panel);
    EXPECT_EQ(panel->GetParent(), holder);
    // A holder that already has a panel refuses another one, and null as well. The refused panel
    // was created as a child of the holder and is destroyed with it.
    EXPECT_FALSE(holder->SetPanel(new wxPanel(holder)));
    EXPECT_FALSE(holder->SetPanel(nullptr));
    holder->Layout();
    EXPECT_EQ(panel->GetSize(), holder->GetClientSize());

    // Detaching hands the panel to the given parent, so it survives the deletion of the holder
    // below. A second call finds nothing to detach and returns false.
    EXPECT_TRUE(holder->DetachPanel(frame));
    EXPECT_EQ(panel->GetParent(), frame);
    EXPECT_FALSE(holder->DetachPanel(frame));
    advFramePanel empty;
    EXPECT_FALSE(empty.DetachPanel(frame));
    delete holder;

    advFramePanelArray array;
    array.push_back(nullptr);
    array.RemoveAt(0);
    EXPECT_TRUE(array.empty());
    int windowAsserts = 0;
    // An assert handler is a plain function pointer, so the lambda cannot capture; it reaches the
    // local count through this static pointer.
    static int* counter = nullptr;
    counter = &windowAsserts;
    const wxAssertHandler_t previous =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString& message) {
            EXPECT_EQ(message, "bad index in advFramePanelArray::RemoveAt()");
            ++*counter;
        });
    array.RemoveAt(0);
    // The handler is global to the process and writes to a local variable, so the previous one
    // must be back before the test ends.
    wxSetAssertHandler(previous);
    EXPECT_EQ(windowAsserts, 1);
}
