// The duel bracket view, the duel window's base and the tour and duel choice:
// the view's shape by the knock-out rule and by a chosen progression, its
// sizes, its eight Lua functions (argument counts, a view gone), the frame
// finding its board in a notebook or a pane and titling itself, and the
// dialog's values, actions and title.
#include <memory>

#include <lua.hpp>
#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>

#include <gtest/gtest.h>

#include "advContext.h"
#include "advTemplateConsole.h"
#include "chronoAuiFrameDuel.h"
#include "chronoDialogTourDuel.h"
#include "chronoPanelDuel.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// A board of `competitors` whose cells read "tour/duel/lane/column:text".
class DuelViewTestBoard : public chronoPanelDuel
{
public:
    DuelViewTestBoard(wxWindow* parent, int competitors, const wxString& title = "Duel")
        : chronoPanelDuel(advContext().SetParent(parent)), competitors(competitors), title(title)
    {
    }
    // The bracket is worked out from this count at each call, so a case can reshape a live board
    // by assigning competitors: going from 32 to 24 takes GetNbTour from 4 to 3 with no rebuild.
    int GetNbConcurrents() override { return competitors; }
    wxString GetTitle() override { return title; }
    wxString GetCellText(int tour, int duel, int lane, int column, const wxString& text) override
    {
        // The text carries its own coordinates, so a check on the result proves that the arguments
        // arrived and in which order: tour 1, duel 2, lane 3, column 4 with "y" reads "1/2/3/4:y".
        return wxString::Format("%d/%d/%d/%d:", tour, duel, lane, column) + text;
    }
    int competitors;
    wxString title;
};

// Each case gets a shown frame of its own. The boards are allocated with new and never deleted by
// the cases, because a window's parent owns it and destroys it along with itself.
class ChronoDuelViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
    void SetUp() override
    {
        frame = new chronoAuiFrameDuel(advContext().SetLabel("duel").SetSize(wxSize(800, 600)));
        frame->Show();
    }
    void TearDown() override
    {
        // Gone before the next case: the templates of its windows must not
        // outlive the application's script hosts.
        frame->Destroy();
        // Destroy on a top-level window only queues the deletion, which happens once events are
        // processed. The condition just looks the pointer up in the pending list, so it stays
        // valid after the frame is deleted.
        PumpUntil([this] { return !wxTheApp->IsScheduledForDestruction(frame); }, 5);
    }
    long Eval(luaAppConsole* console, const wxString& code)
    {
        // Starts false so that an evaluation that never reports success fails the case. As ok is
        // required for each call, the functions under test must return a value even on bad
        // arguments and not raise a Lua error.
        bool ok = false;
        const long value = console->EvalInteger(code, ok, true);
        EXPECT_TRUE(ok) << code;
        return value;
    }
    wxString EvalText(luaAppConsole* console, const wxString& code)
    {
        bool ok = false;
        const wxString value = console->EvalString(code, ok, true);
        EXPECT_TRUE(ok) << code;
        return value;
    }
    luaAppConsole* Console(chronoPanelDuel* board) { return board->GetTemplate(true)->GetLuaConsole(true); }

    chronoAuiFrameDuel* frame = nullptr;
};
} // namespace

TEST_F(ChronoDuelViewTest, WithoutProgressionTheKnockOutRuleShapesTheBracket)
{
    auto* board = new DuelViewTestBoard(frame, 32);
    EXPECT_EQ(board->GetFormatChrono(), "[P1]%-1h%-1m%2s.%3f");
    EXPECT_EQ(board->GetFormatDiff(), "[DIFF]%xs.%3f");
    EXPECT_EQ(board->GetPrecision(), 1);
    // Lanes times first-tour duels covers the field: 4 lanes by 8 duels for 32 competitors, and
    // further down 6 lanes by 4 duels for 24.
    EXPECT_EQ(board->GetNbCouloir(1, 1), 4);
    ASSERT_EQ(board->GetNbTour(), 4);
    // Each tour has half the duels of the one before, down to a single one. Tours count from 1,
    // hence the index tour - 1.
    const int duels[] = {8, 4, 2, 1};
    for (int tour = 1; tour <= 4; ++tour)
    {
        EXPECT_EQ(board->GetNbDuel(tour), duels[tour - 1]);
        EXPECT_EQ(board->GetLabelTour(tour), wxString::Format("Tour %d", tour));
    }
    EXPECT_EQ(board->GetLabelDuel(1, 7), "D7");
    EXPECT_EQ(board->GetLabelDuelWidth(1, 7), 3);
    EXPECT_EQ(board->GetLabelProgression(1, 1, 1), "");
    EXPECT_TRUE(board->HasFinalB());
    EXPECT_EQ(board->IsTourValid(4), 1);
    {
        // Tours 0 and 5 lie just outside the valid range 1 to 4. Each must answer 0 and raise one
        // failed check, and the inner scope limits the count to these two calls.
        AssertCounter asserts;
        EXPECT_EQ(board->IsTourValid(5), 0);
        EXPECT_EQ(board->IsTourValid(0), 0);
        EXPECT_EQ(asserts.Count(), 2);
    }
    // Sizes: 8 duels of 4 lanes, 4 tours.
    EXPECT_EQ(board->GetHeightTour(1), 1160);
    // With 4 tours and 3 gaps of 20 between them, 1660 means a default duel width of (1660 - 60) /
    // 4 = 400. Setting it to 300 below gives 1260.
    EXPECT_EQ(board->GetWidthTotal(), 1660);
    board->SetHeightCouloir(30);
    board->SetWidthDuel(300);
    EXPECT_EQ(board->GetHeightCouloir(), 30);
    EXPECT_EQ(board->GetWidthDuel(), 300);
    EXPECT_EQ(board->GetWidthTotal(), 4 * 300 + 3 * 20);
    board->SetFinalB(false);
    EXPECT_FALSE(board->HasFinalB());

    board->competitors = 24;
    EXPECT_EQ(board->GetNbCouloir(2, 1), 6);
    EXPECT_EQ(board->GetNbTour(), 3);
    EXPECT_EQ(board->GetNbDuel(1), 4);
    // Fewer competitors than one duel of 4 lanes still gives one tour with one duel, not zero.
    board->competitors = 3;
    EXPECT_EQ(board->GetNbTour(), 1);
    EXPECT_EQ(board->GetNbDuel(1), 1);
}

TEST_F(ChronoDuelViewTest, AChosenProgressionShapesTheBracketAndTheLuaFunctionsAnswer)
{
    auto* board = new DuelViewTestBoard(frame, 8);
    // Without template nothing is chosen.
    luaTable criteria;
    EXPECT_EQ(board->SelectProgression(8, criteria), "");
    luaAppConsole* console = Console(board);
    ASSERT_TRUE(board->RegisterLuaFunctions(console));
    // The nested lists are read as tour, duel, lane, all from 1: in P2, tour 1, duel 2, lane 4 is
    // 'Q6'. GetLabelDuel raises an error on purpose, to exercise the fallback label.
    ASSERT_TRUE(console->DoString(
        "duel_progression = { P1 = { dimension = 16, dimension_min = 9, progression = { { {'a','b'} } } }, "
        "P2 = { dimension = 8, label = { 'Quarts', 'Demies' }, "
        "progression = { { {'Q1','Q8','Q4','Q5'}, {'Q2','Q7','Q3','Q6'} }, { {'V1','V2','V3','V4'}, {'P1','P2'} } }, "
        "GetLabelDuel = function(self, t, d) error('broken') end } }"));
    // 17 is above both dimensions, 16 and 8, so nothing fits. 9 is too many for P2 and exactly the
    // minimum of P1. 8 is below that minimum and fits P2, which the checks after it then read, so
    // the order of these calls matters.
    EXPECT_EQ(board->SelectProgression(17, criteria), "");
    EXPECT_EQ(board->SelectProgression(9, criteria), "P1");
    EXPECT_EQ(board->GetProgressionName(), "P1");
    EXPECT_EQ(board->SelectProgression(8, criteria), "P2");
    EXPECT_EQ(board->GetNbTour(), 2);
    EXPECT_EQ(board->GetNbDuel(2), 2);
    // Lanes are counted per duel here: in tour 2 the first duel lists four entries and the second
    // only two.
    EXPECT_EQ(board->GetNbCouloir(2, 2), 2);
    EXPECT_EQ(board->GetLabelProgression(1, 2, 4), "Q6");
    EXPECT_EQ(board->GetLabelTour(1), "Quarts");
    // Each duel takes one row of 24 more than its lanes, plus 4 and 18: 142 for four lanes, 94 for
    // two, and 260 with the 24 of the tour itself. The same sum gives the 1160 of the knock-out
    // case: 24 + 8 * 142.
    EXPECT_EQ(board->GetHeightTour(2), 20 + 4 + (5 * 24 + 4 + 18) + (3 * 24 + 4 + 18));

    lua_State* L = console->GetState();
    // Stack height before the calls. It must be the same after the good calls, the failing label
    // method and the wrong argument counts, or repeated calls would pile values up on the Lua
    // stack.
    const int top = lua_gettop(L);
    EXPECT_EQ(Eval(console, "GetNbTour()"), 2);
    EXPECT_EQ(Eval(console, "GetNbDuel(1)"), 2);
    EXPECT_EQ(Eval(console, "GetNbCouloir(1, 2)"), 4);
    EXPECT_EQ(EvalText(console, "GetLabelTour(2)"), "Demies");
    // The failing label method: "D" and the number, the stack unchanged.
    EXPECT_EQ(EvalText(console, "GetLabelDuel(1, 2)"), "D2");
    EXPECT_EQ(Eval(console, "GetLabelDuelWidth(1, 2)"), 3);
    EXPECT_EQ(EvalText(console, "GetLabelProgression(2, 1, 3)"), "V3");
    // With three numbers before the text the column defaults to 1. With four, the last one is the
    // column, and an argument after the text is ignored.
    EXPECT_EQ(EvalText(console, "GetText(1, 2, 3, 'x')"), "1/2/3/1:x");
    EXPECT_EQ(EvalText(console, "GetText(1, 2, 3, 4, 'y', 'z')"), "1/2/3/4:y");
    EXPECT_EQ(lua_gettop(L), top);
    // Final B off: the last tour has one duel, from Lua too.
    board->SetFinalB(false);
    EXPECT_EQ(Eval(console, "GetNbDuel(2)"), 1);

    // Wrong argument counts: 0 or "" and a failed check each.
    AssertCounter asserts;
    // One argument too many fails just like one too few; the extra one is not dropped as it is in
    // GetText above.
    EXPECT_EQ(Eval(console, "GetNbDuel(1, 2)"), 0);
    EXPECT_EQ(Eval(console, "GetNbDuel()"), 0);
    EXPECT_EQ(Eval(console, "GetNbCouloir(1)"), 0);
    EXPECT_EQ(EvalText(console, "GetLabelTour()"), "");
    EXPECT_EQ(EvalText(console, "GetLabelProgression(1, 1)"), "");
    EXPECT_EQ(EvalText(console, "GetText(1, 2, 3)"), "");
    EXPECT_EQ(asserts.Count(), 6);
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ChronoDuelViewTest, TheFunctionsOfAViewThatIsGoneFailWithoutTouchingIt)
{
    auto* board = new DuelViewTestBoard(frame, 32);
    // A report's console keeps the view.
    luaAppConsole report(0, 10, true, luaHostKind::Template);
    ASSERT_TRUE(board->RegisterLuaFunctions(&report));
    EXPECT_EQ(Eval(&report, "GetNbTour()"), 4);
    EXPECT_EQ(EvalText(&report, "GetLabelTour(1)"), "Tour 1");
    // The console outlives the board and still holds the registered functions, so the calls below
    // reach them with no view behind.
    board->Destroy();
    PumpUntil([] { return true; }, 1);
    AssertCounter asserts;
    EXPECT_EQ(Eval(&report, "GetNbTour()"), 0);
    EXPECT_EQ(Eval(&report, "GetNbDuel(1)"), 0);
    EXPECT_EQ(EvalText(&report, "GetText(1, 1, 1, 'x')"), "");
    EXPECT_EQ(asserts.Count(), 3);
    // A console whose "parent" is another kind of window.
    auto* panel = new wxPanel(frame);
    ASSERT_TRUE(report.SetGlobalWnd("parent", panel));
    // This window is alive but is not a board, so the call has to fail on the type and not on the
    // lifetime. The same counter goes on from 3 to 4.
    EXPECT_EQ(Eval(&report, "GetNbTour()"), 0);
    EXPECT_EQ(asserts.Count(), 4);
}

TEST_F(ChronoDuelViewTest, TheFrameFindsItsBoardAndTitlesItself)
{
    // No board anywhere: null with a failed check, "Mode Duel".
    {
        AssertCounter asserts;
        EXPECT_EQ(frame->GetPanelDuel(), nullptr);
        EXPECT_EQ(asserts.Count(), 1);
    }
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), "Mode Duel");

    // The pane "chrono_panel_duel".
    auto* board = new DuelViewTestBoard(frame, 16, "Duel U16");
    frame->GetManager()->AddPane(board, wxAuiPaneInfo().Name("chrono_panel_duel").CenterPane());
    frame->GetManager()->Update();
    EXPECT_EQ(frame->GetPanelDuel(), board);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), "Duel U16");

    // A notebook: its current page when it is a board, else none.
    auto* book = new wxNotebook(frame, wxID_ANY);
    auto* plain = new wxPanel(book);
    auto* second = new DuelViewTestBoard(book, 8, "Duel U14");
    // The plain page is selected and the board is added unselected, so the notebook holds a board
    // that is not the current page.
    book->AddPage(plain, "plain", true);
    book->AddPage(second, "board", false);
    frame->SetNotebook(book);
    // The board docked as "chrono_panel_duel" is still there, yet the answer is null: once a
    // notebook is set it alone decides, with no fallback to the pane.
    EXPECT_EQ(frame->GetPanelDuel(), nullptr);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), "Mode Duel");
    book->SetSelection(1);
    EXPECT_EQ(frame->GetPanelDuel(), second);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), "Duel U14");

    // Made by class name.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("chronoAuiFrameDuel"));
    // An unknown class name would give null, and the cast of null is null too, so this one check
    // covers both the registration and the type.
    EXPECT_NE(dynamic_cast<chronoAuiFrameDuel*>(made.get()), nullptr);
}

TEST_F(ChronoDuelViewTest, TheTourChoiceGivesTheValuesAsTheUserLeftThem)
{
    chronoDialogTourDuel dialog(advContext().SetParent(frame), 1, 4, 1, 8);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Sélection Tour - Duel"));
    EXPECT_EQ(dialog.GetTourMin(), 1);
    EXPECT_EQ(dialog.GetTourMax(), 4);
    EXPECT_EQ(dialog.GetDuelMin(), 1);
    EXPECT_EQ(dialog.GetDuelMax(), 8);
    EXPECT_FALSE(dialog.IsPortrait());
    auto* tourMin = dialog.GetTemplateObject<wxSpinCtrl>("tour_min");
    auto* tourMax = dialog.GetTemplateObject<wxSpinCtrl>("tour_max");
    auto* portrait = dialog.GetTemplateObject<wxCheckBox>("check_portrait");
    // The lambda below dereferences these pointers inside the modal loop, so a control missing
    // from the layout must stop the case here.
    ASSERT_NE(tourMin, nullptr);
    ASSERT_NE(tourMax, nullptr);
    ASSERT_NE(portrait, nullptr);
    // ShowModal blocks until the dialog ends, so the user's actions are queued first and run from
    // its event loop. The captured references stay valid because ShowModal returns before the
    // locals go out of scope.
    dialog.CallAfter([&] {
        // The ranges are not checked: first above last.
        tourMin->SetValue(3);
        tourMax->SetValue(2);
        portrait->SetValue(true);
        wxCommandEvent validate(wxEVT_MENU, chronoDialogTourDuel::ID_VALIDATE);
        dialog.ProcessWindowEvent(validate);
    });
    // The return value tells which action ended the dialog: 5100 for validate, 5101 for close.
    EXPECT_EQ(dialog.ShowModal(), 5100);
    EXPECT_EQ(dialog.GetTourMin(), 3);
    EXPECT_EQ(dialog.GetTourMax(), 2);
    EXPECT_EQ(dialog.GetDuelMax(), 8);
    EXPECT_TRUE(dialog.IsPortrait());

    // Ending the modal loop does not destroy the dialog, so the same object can be shown again for
    // the second action.
    dialog.CallAfter([&] {
        wxCommandEvent close(wxEVT_MENU, chronoDialogTourDuel::ID_CLOSE);
        dialog.ProcessWindowEvent(close);
    });
    EXPECT_EQ(dialog.ShowModal(), 5101);

    // Values beyond the layout's ranges are shown as given.
    chronoDialogTourDuel wide(advContext().SetParent(frame), 1, 7, 1, 256);
    EXPECT_EQ(wide.GetDuelMax(), 256);
}

TEST_F(ChronoDuelViewTest, ALayoutWithoutTheControlsGivesMinusOneAndFalse)
{
    // A working folder without the layout file: no template content.
    TempFolder empty;
    WorkingFolder elsewhere(empty.path);
    // If the folder had not changed, the real layout could be found and the checks below would
    // test something else.
    ASSERT_TRUE(elsewhere.IsOk());
    chronoDialogTourDuel dialog(advContext().SetParent(frame), 1, 4, 1, 8);
    // The constructor was given 1, 4, 1 and 8, but the getters read the controls and do not fall
    // back on those values. A caller must therefore expect -1.
    EXPECT_EQ(dialog.GetTourMin(), -1);
    EXPECT_EQ(dialog.GetTourMax(), -1);
    EXPECT_EQ(dialog.GetDuelMin(), -1);
    EXPECT_EQ(dialog.GetDuelMax(), -1);
    EXPECT_FALSE(dialog.IsPortrait());
}
