// The application's functions of the window library in an application host
// under a real window library: the competitor filter dialog through a test
// maker, the timing mode of a window implementing the timing interface.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "advChronoMode.h"
#include "advContext.h"
#include "advTools.h"
#include "luaAppTestSupport.h"
#include "luaWnd.h"
#include "myAppLuaWnd.h"
#include "myLibraries.h"

namespace
{
// A timing window as far as the scripts see it: a frame giving its mode.
class TimingWindow : public wxFrame, public advChronoMode
{
public:
    // The null parent makes this a top-level window, so it stands in wxTopLevelWindows until it is
    // deleted, and the fixture's destructor also catches one that a test leaves behind.
    explicit TimingWindow(int mode) : wxFrame(nullptr, wxID_ANY, "chrono"), m_mode(mode) {}
    int GetModeChrono() const override { return m_mode; }

private:
    int m_mode;
};

// The competitor filter dialog's stand-in: records each call and answers
// the next reply.
struct FilterCall
{
    wxWindow* parent;
    wxString key;
    wxString label;
    int mode;
};
std::vector<FilterCall> g_calls;
myAppLuaWnd::FilterResult g_reply{wxID_CANCEL, wxString()};

// A plain function without state of its own: a test sets g_reply before it runs the script and
// reads g_calls afterwards. Both are globals, so the fixture's constructor empties g_calls before
// each test.
myAppLuaWnd::FilterResult TestFilterDialog(const advContext& context, int mode)
{
    g_calls.push_back({context.GetParent(), context.GetKey(), context.GetLabel(), mode});
    return g_reply;
}

class myAppLuaWndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"adv_gui", "lua_wnd", "appgui"});
    }

    myAppLuaWndTest()
    {
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
        panel = new wxPanel(frame, 4000);
        host = std::make_unique<luaApp>(frame, -1, 10);
        // Scripts reach these windows by the global names given here, which is why the test chunks
        // can write "parent = panel" or "GetModeChrono(frame)".
        host->SetGlobalWnd("frame", frame);
        host->SetGlobalWnd("panel", panel);
        g_calls.clear();
    }
    ~myAppLuaWndTest() override
    {
        // The host goes first because it was given pointers to the frame and the panel. The frame
        // then leaves the application's list before it is destroyed.
        host.reset();
        advApp::GetApp()->RemoveFrame(frame);
        // Destroy() on a top-level window only schedules the deletion, so the list can be walked
        // here. The pump below then runs until the list is empty, or gives up at its limit.
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
    }

    // The value's type and text ("boolean:false", "string:std").
    wxString Result(const wxString& code)
    {
        // The type is kept beside the text so that the boolean false and the string "false"
        // differ: the first gives "boolean:false", the second "string:false".
        const wxString chunk = "local v = " + code + "\n__r = type(v) .. ':' .. tostring(v)";
        if (!host->DoString(chunk.utf8_str()))
            return "<error>";
        return host->GetGlobalString("__r", "<none>");
    }

    HostFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    std::unique_ptr<luaApp> host;
    // As a member, the hook is in place before the constructor's body runs and until after the
    // destructor's body has finished.
    myAppLuaWnd::FilterConcurrentMakerHook::Scope testDialog{&TestFilterDialog};
};

TEST_F(myAppLuaWndTest, FilterConcurrentDialogShowsTheDialogInTheModeOfTheKey)
{
    struct Case
    {
        const char* call;
        int modal;            // the dialog's answer
        const char* result;   // type:value the script gets
        int mode;             // the mode the dialog was shown in, -1 not shown
        bool parentIsPanel;   // else the host's parent window
    };
    // Only the exact key 'cmd' gives mode 2, where OK returns the filter text; 'CMD', 'liste' and
    // no key give mode 0, where OK returns true. A second argument or no argument at all is
    // refused before any dialog.
    const Case cases[] = {
        {"wnd.FilterConcurrentDialog({key = 'cmd'})", wxID_OK, "string:Sexe == 'F'", 2, false},
        {"wnd.FilterConcurrentDialog({key = 'cmd', parent = panel})", wxID_OK, "string:Sexe == 'F'", 2, true},
        {"wnd.FilterConcurrentDialog({key = 'cmd'})", wxID_CANCEL, "boolean:false", 2, false},
        {"wnd.FilterConcurrentDialog({key = 'liste', label = 'Filtre'})", wxID_OK, "boolean:true", 0, false},
        {"wnd.FilterConcurrentDialog({key = 'CMD'})", wxID_OK, "boolean:true", 0, false},
        {"wnd.FilterConcurrentDialog({})", wxID_CANCEL, "boolean:false", 0, false},
        {"wnd.FilterConcurrentDialog({})", wxID_NO, "boolean:false", 0, false},
        {"wnd.FilterConcurrentDialog({key = 'cmd'}, 2)", wxID_OK, "boolean:false", -1, false},
        {"wnd.FilterConcurrentDialog()", wxID_OK, "boolean:false", -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        g_calls.clear();
        // The reply carries the filter text in every case, even with Cancel or No, so a result of
        // "boolean:false" shows that the text is dropped unless the answer was OK.
        g_reply = {c.modal, "Sexe == 'F'"};
        const long asserts = advTools::GetAssertCount();
        EXPECT_EQ(Result(c.call), c.result);
        // Refused calls must raise an assertion and leave g_calls empty, so the checks on
        // g_calls[0] below are skipped for them.
        if (c.mode < 0)
        {
            EXPECT_TRUE(g_calls.empty());
            EXPECT_GT(advTools::GetAssertCount(), asserts);
            continue;
        }
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].mode, c.mode);
        EXPECT_EQ(g_calls[0].parent, c.parentIsPanel ? static_cast<wxWindow*>(panel) : frame);
    }
    g_calls.clear();
    // An empty filter confirmed with OK still answers true in mode 0, because the result there
    // depends on the button and not on the text.
    g_reply = {wxID_OK, ""};
    EXPECT_EQ(Result("wnd.FilterConcurrentDialog({key = 'liste', label = 'Filtre'})"), "boolean:true");
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].key, "liste");
    EXPECT_EQ(g_calls[0].label, "Filtre");
}

TEST_F(myAppLuaWndTest, FilterConcurrentDialogWithoutTheDialogAnswersFalseWithAWarning)
{
    // Takes the place of the fixture's maker for this test, so the empty g_calls at the end also
    // shows that the test dialog was not used instead.
    myAppLuaWnd::FilterConcurrentMakerHook::Scope none(nullptr);
    const size_t before = frame->pane->lines.size();
    EXPECT_EQ(Result("wnd.FilterConcurrentDialog({key = 'cmd'})"), "boolean:false");
    ASSERT_EQ(frame->pane->lines.size(), before + 1);
    EXPECT_EQ(frame->pane->lines.back().second, advMESSAGE_WARNING);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(myAppLuaWndTest, GetModeChronoNamesTheModeOfATimingWindow)
{
    struct Case
    {
        int mode;
        const char* name;
    };
    // Modes 0 to 8 have a name; 9 and -1 lie just outside that range on either side and must give
    // an empty text.
    const Case cases[] = {{0, "std"},           {1, "net_time"},          {2, "parallel_diff"},
                          {3, "parallel_total"}, {4, "parallel_lnt"},      {5, "kosystem"},
                          {6, "team_event_diff"}, {7, "team_event_total"}, {8, "duel"},
                          {9, ""},               {-1, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        auto* timing = new TimingWindow(c.mode);
        host->SetGlobalWnd("timing", timing);
        const long asserts = advTools::GetAssertCount();
        EXPECT_EQ(Result("wnd.GetModeChrono(timing)"), wxString("string:") + c.name);
        // The right side is true only for an empty name. Mode 8 ("duel") must leave the assertion
        // count unchanged, while mode 9 must raise it.
        EXPECT_EQ(advTools::GetAssertCount() > asserts, *c.name == 0);
        timing->Destroy();
    }
    // The main window, a child window, no window: an empty text.
    for (const char* call : {"wnd.GetModeChrono(frame)", "wnd.GetModeChrono(panel)", "wnd.GetModeChrono(3)",
                             "wnd.GetModeChrono()"})
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(Result(call), "string:");
    }
}
} // namespace
