// The completion pop-up and the search field through their model: the search
// request and who fills the grid, a picked row reaching the owner, the busy
// and filling states, the tools, the placement above or below the parent as
// rectangles; the search field's text events, keys and focus; one shown smoke.
#include <memory>
#include <vector>

#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "advAutoCompleteFrame.h"
#include "advGrid.h"
#include "advSearchCtrl.h"
#include "advValidator.h"
#include "myLibraries.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "widgetTestSupport.h"

namespace
{
// Row i holds "Coureur i" and the number 100 + i, so a case can tell from the text which row and
// which column were used: row 4 gives "Coureur 4" or 104.
std::unique_ptr<sqlTable> MakeRunners(int rows)
{
    auto table = std::make_unique<sqlTable>("runners");
    table->AddColumnChar("Nom", 20);
    table->AddColumnLong("Dossard");
    for (int i = 0; i < rows; ++i)
    {
        const int row = table->AddRow();
        table->SetCellByName("Nom", row, wxString::Format("Coureur %d", i));
        table->SetCellIntByName("Dossard", row, 100 + i);
    }
    return table;
}

// What the pop-up's requests and picks looked like when they arrived.
struct Seen
{
    std::vector<wxString> searches;
    // Runs parallel to searches: entry i tells whether the pop-up was filling, and therefore
    // inactive, while request i was handled.
    std::vector<bool> fillingDuringSearch;
    std::vector<int> picked;
    wxWindow* searchOwner = nullptr;
    void* pickedFrame = nullptr;
    std::vector<wxString> texts;
};
} // namespace

class advAutoCompleteTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        table = MakeRunners(5);
        panel = new wxPanel(frame);
        advContext field;
        field.SetParent(panel);
        search = new advSearchCtrl(field);
        other = new wxTextCtrl(panel, wxID_ANY, wxString(), wxPoint(0, 60));
        popup = MakePopup(0, "Nom");
        search->SetAutoComplete(popup, "Nom");
        popup->SetActive(true);
        // The handlers sit on the parent panel because command events travel up from the search
        // field. This is how a program's window would hear of a pick.
        panel->Bind(advEVT_AUTOCOMPLETE_SELECTED, [this](wxCommandEvent& event) {
            seen.picked.push_back(event.GetInt());
            seen.pickedFrame = event.GetClientData();
        });
        panel->Bind(advEVT_SEARCH_TEXT, [this](wxCommandEvent& event) { seen.texts.push_back(event.GetString()); });
    }

    void TearDown() override
    {
        // The field lets go of the pop-up before the pop-up is destroyed, so it is not left
        // pointing at a deleted window. The base class cleans up last.
        search->SetAutoComplete(nullptr, wxString());
        popup->Destroy();
        WidgetTest::TearDown();
    }

    // The creating window's part: the request fills the grid and shows it;
    // a cell selection raised while filling must pick nothing.
    advAutoCompleteFrame* MakePopup(long extraStyle, const wxString& column)
    {
        advContext record;
        record.SetParent(frame).SetColumn(column).SetStyleEx(extraStyle);
        auto* made = new advAutoCompleteFrame(record);
        // Bound on the pop-up itself and run inside Open, before Open returns. The state is noted
        // first, since the calls after it change what the pop-up shows.
        made->Bind(advEVT_AUTOCOMPLETE, [this, made](wxCommandEvent& event) {
            seen.searches.push_back(event.GetString());
            seen.fillingDuringSearch.push_back(made->IsFilling() && !made->IsActive());
            seen.searchOwner = static_cast<wxWindow*>(event.GetClientData());
            // The empty column name leaves the pop-up's own column in place, so the one given in
            // the record stays in force.
            made->SetTable(table.get(), wxString());
            SelectCell(made, 1);
            made->Show();
        });
        return made;
    }

    // A click on a row as the grid reports it.
    static void SelectCell(advAutoCompleteFrame* target, int row)
    {
        advGrid* grid = target->GetGrid();
        wxGridEvent event(grid->GetId(), wxEVT_GRID_SELECT_CELL, grid, row, 0);
        // Handled on the spot rather than queued, so a case can check the result on the next line.
        grid->ProcessWindowEvent(event);
    }

    // A key as the search field sees it first; true when it went on.
    bool Hook(int key)
    {
        // The char hook reaches the field ahead of the ordinary key events. The return value tells
        // whether the field let the key go on to its usual handling.
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(search);
        search->ProcessWindowEvent(event);
        return event.GetSkipped();
    }

    std::unique_ptr<sqlTable> table;
    wxPanel* panel = nullptr;
    advSearchCtrl* search = nullptr;
    wxTextCtrl* other = nullptr;
    advAutoCompleteFrame* popup = nullptr;
    Seen seen;
};

TEST_F(advAutoCompleteTest, NewPopupIsHiddenWithGridAndNoOwner)
{
    EXPECT_FALSE(popup->IsShown());
    ASSERT_NE(popup->GetGrid(), nullptr);
    EXPECT_EQ(popup->GetGrid()->GetName(), "grid");
    // A pop-up made with the extra style 0 has no tool bar; the tools case passes 1 to get one.
    EXPECT_EQ(popup->GetToolBar(), nullptr);
    EXPECT_EQ(popup->GetOwner(), nullptr);
    EXPECT_EQ(popup->GetColumn(), "Nom");
    EXPECT_FALSE(popup->GetGrid()->IsEditable());
    EXPECT_EQ(popup->GetGrid()->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_EQ(popup->GetName(), "advAutoCompleteFrame");
}

TEST_F(advAutoCompleteTest, TypingOpensAndPickedRowReachesOwner)
{
    // WriteText counts as typing and raises the text event that opens the pop-up. SetValue does
    // not, which a case of its own checks.
    search->WriteText("Cou");
    ASSERT_EQ(seen.searches, std::vector<wxString>{"Cou"});
    // The selection raised while the grid was filled picked nothing.
    EXPECT_TRUE(seen.fillingDuringSearch[0]);
    EXPECT_TRUE(seen.picked.empty());
    EXPECT_EQ(seen.searchOwner, search);
    EXPECT_EQ(popup->GetOwner(), search);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->IsActive());
    EXPECT_FALSE(popup->IsFilling());
    EXPECT_EQ(popup->GetGrid()->GetNumberRows(), 5);

    // Row 3 is picked with the column "Nom", so the field receives "Coureur 3". The pop-up hides
    // but stays active, ready for the next typed letter.
    SelectCell(popup, 3);
    EXPECT_EQ(seen.picked, std::vector<int>{3});
    EXPECT_EQ(seen.pickedFrame, popup);
    EXPECT_EQ(search->GetValue(), "Coureur 3");
    EXPECT_FALSE(popup->IsShown());
    EXPECT_TRUE(popup->IsActive());
    // Writing the picked text did not ask for another search.
    EXPECT_EQ(seen.searches.size(), 1u);
}

TEST_F(advAutoCompleteTest, BusyAndInactivePopupPickNothing)
{
    popup->Open(search, "C");
    // A busy pop-up ignores the selection and stays open. An inactive one ignores it too, and the
    // last pick shows that nothing was left blocked.
    popup->SetBusy(true);
    SelectCell(popup, 2);
    EXPECT_TRUE(seen.picked.empty());
    EXPECT_TRUE(popup->IsShown());
    popup->SetBusy(false);
    popup->SetActive(false);
    SelectCell(popup, 2);
    EXPECT_TRUE(seen.picked.empty());
    popup->SetActive(true);
    SelectCell(popup, 2);
    EXPECT_EQ(seen.picked, std::vector<int>{2});
}

TEST_F(advAutoCompleteTest, SelectRowEdges)
{
    // No owner: nothing is raised and no request goes out.
    EXPECT_FALSE(popup->Open(nullptr, "x"));
    EXPECT_TRUE(seen.searches.empty());
    popup->SetTable(table.get(), wxString());
    // A pick without owner still hides the pop-up.
    popup->Show();
    EXPECT_TRUE(popup->SelectRow(0));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_TRUE(seen.picked.empty());

    popup->Open(search, "C");
    // Five rows have the indexes 0 to 4, so -1 and 5 are both refused, and the pop-up stays open.
    EXPECT_FALSE(popup->SelectRow(-1));
    EXPECT_FALSE(popup->SelectRow(5));
    EXPECT_TRUE(popup->IsShown());

    // An empty column leaves the owner's text alone but still tells it.
    search->SetValue("garde");
    popup->SetColumn(wxString());
    popup->Show();
    EXPECT_TRUE(popup->SelectRow(4));
    EXPECT_EQ(search->GetValue(), "garde");
    EXPECT_EQ(seen.picked, std::vector<int>{4});
    EXPECT_FALSE(popup->IsShown());

    // A column the grid does not have writes an empty text.
    popup->SetColumn("Inconnue");
    // The pop-up is hidden at this point: SelectRow does not need it to be shown.
    EXPECT_TRUE(popup->SelectRow(1));
    EXPECT_EQ(search->GetValue(), "");
}

TEST_F(advAutoCompleteTest, OwnerGoneBeforeThePick)
{
    auto* field = new wxTextCtrl(panel, wxID_ANY);
    popup->Open(field, "C");
    ASSERT_EQ(popup->GetOwner(), field);
    // Deleting a child window takes effect at once. The pop-up must notice this by itself, because
    // nobody tells it; otherwise the pick below would write into a deleted field.
    delete field;
    EXPECT_EQ(popup->GetOwner(), nullptr);
    EXPECT_TRUE(popup->SelectRow(1));
    EXPECT_TRUE(seen.picked.empty());
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(advAutoCompleteTest, ValidateSelectionAndSetTable)
{
    popup->Open(search, "C");
    popup->GetGrid()->ClearSelection();
    // With no row selected there is nothing to confirm: the call returns false and leaves the
    // pop-up open for another try.
    EXPECT_FALSE(popup->ValidateSelection());
    EXPECT_TRUE(popup->IsShown());
    popup->GetGrid()->SelectRowOnce(2, false, false);
    EXPECT_TRUE(popup->ValidateSelection());
    EXPECT_EQ(search->GetValue(), "Coureur 2");
    EXPECT_EQ(seen.picked, std::vector<int>{2});

    // The same table again refreshes the rows; a new one is bound.
    table->SetCellByName("Nom", table->AddRow(), "Coureur 5");
    // The result tells whether a different table was bound, not whether the call had an effect:
    // the same table gives false, yet the added sixth row appears and the column changes.
    EXPECT_FALSE(popup->SetTable(table.get(), "Dossard"));
    EXPECT_EQ(popup->GetGrid()->GetNumberRows(), 6);
    EXPECT_EQ(popup->GetColumn(), "Dossard");
    auto other = MakeRunners(2);
    EXPECT_TRUE(popup->SetTable(other.get(), wxString()));
    EXPECT_EQ(popup->GetGrid()->GetNumberRows(), 2);
    EXPECT_EQ(popup->GetColumn(), "Dossard");
    EXPECT_FALSE(popup->SetTable(nullptr, wxString()));
    // The fixture's table is bound again before the local one is destroyed at the end of the case,
    // so the grid does not keep a pointer to a dead table.
    popup->SetTable(table.get(), wxString());
}

TEST_F(advAutoCompleteTest, ToolsAndTabInGrid)
{
    advAutoCompleteFrame* tooled = MakePopup(1, "Dossard");
    wxToolBar* tools = tooled->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetName(), "tb");
    ASSERT_NE(tools->FindById(advAutoCompleteFrame::idValidate), nullptr);
    EXPECT_EQ(tools->FindById(advAutoCompleteFrame::idValidate)->GetLabel(), "Valider");
    EXPECT_EQ(tools->FindById(advAutoCompleteFrame::idQuit)->GetLabel(), "Quitter");

    tooled->Open(search, "1");
    tooled->GetGrid()->SelectRowOnce(4, false, false);
    // wxWidgets uses one event type for menu items and tools, so this is what a click on the tool
    // sends.
    wxCommandEvent validate(wxEVT_MENU, advAutoCompleteFrame::idValidate);
    tooled->ProcessWindowEvent(validate);
    // Row 4 with the column "Dossard" gives 100 + 4, written into the field as text.
    EXPECT_EQ(search->GetValue(), "104");
    EXPECT_FALSE(tooled->IsShown());

    tooled->Show();
    wxCommandEvent quit(wxEVT_MENU, advAutoCompleteFrame::idQuit);
    tooled->ProcessWindowEvent(quit);
    EXPECT_FALSE(tooled->IsShown());

    tooled->Show();
    wxKeyEvent tab(wxEVT_KEY_DOWN);
    tab.m_keyCode = WXK_TAB;
    tooled->GetGrid()->ProcessWindowEvent(tab);
    EXPECT_FALSE(tooled->IsShown());
    // The fixture destroys its own pop-up alone, so this second one is destroyed here.
    tooled->Destroy();
}

TEST(advAutoCompletePlace, RectanglesAboveAndBelow)
{
    advAutoCompleteFrame::Metrics m;
    m.display = wxRect(0, 0, 1280, 1024);
    m.charSize = wxSize(8, 16);
    m.hScrollHeight = 15;
    m.vScrollWidth = 14;
    m.columnChars = {20, 5};
    // Near the top: below, width from the columns, height from the rows.
    m.parent = wxRect(100, 100, 120, 24);
    m.rows = 10;
    // Each column takes 8 pixels a character plus 32: 192 for the first and 72 for the second, 264
    // in all. The height is 10 * 20 + 28 = 228.
    const int width = (20 * 8 + 16 + 16) + (5 * 8 + 16 + 16);
    const int height = 10 * 20 + 8 + 16 + 4;
    // The pop-up is centred on the parent: (200 - 1 + 120) / 2 is 159 in whole numbers, less 132
    // gives x = 27. Its top, 123, is the parent's last pixel row, 100 + 24 - 1.
    EXPECT_EQ(advAutoCompleteFrame::ComputePlace(m),
              wxRect((2 * 100 - 1 + 120) / 2 - width / 2, 123, width, height));
    // Near the bottom: above, the last row just above the parent's top.
    m.parent = wxRect(100, 900, 120, 24);
    const wxRect above = advAutoCompleteFrame::ComputePlace(m);
    EXPECT_EQ(above.GetBottom(), 899);
    EXPECT_EQ(above.height, height);
    // Many rows: exactly the larger room, a vertical scroll bar's width more.
    m.rows = 1000;
    const wxRect tall = advAutoCompleteFrame::ComputePlace(m);
    // A thousand rows need far more than the 900 pixels above the parent, so the pop-up fills that
    // room from the top of the display. Its width is 264 + 14 = 278.
    EXPECT_EQ(tall, wxRect(tall.x, 0, width + 14, 900));
    // No rows: 160 high; a narrow table is as wide as the parent.
    m.rows = 0;
    m.columnChars = {1};
    // One column of one character needs 8 + 32 = 40 pixels, less than the parent's 120, so 120 is
    // used. The left edge is 159 - 60 = 99 and the top 740.
    EXPECT_EQ(advAutoCompleteFrame::ComputePlace(m), wxRect((2 * 100 - 1 + 120) / 2 - 60, 900 - 160, 120, 160));
    // Too wide: the display less 4, a horizontal scroll bar's height more,
    // pushed back inside the display.
    m.columnChars = {400};
    m.rows = 8;
    const int scrolled = 8 * 20 + 15 + 8 + 16 + 4;
    // The column needs 3232 pixels, so the width is cut to 1276. Centred, it would start at 159 -
    // 638 = -479, hence the move to 0. The height is 160 + 15 + 28 = 203, so the top is 697.
    EXPECT_EQ(advAutoCompleteFrame::ComputePlace(m), wxRect(0, 900 - scrolled, 1276, scrolled));
    // Near the right edge: pushed back so its right side is the display's.
    m.rows = 2;
    m.parent = wxRect(1200, 100, 70, 24);
    m.columnChars = {60};
    const int wide = 60 * 8 + 32;
    // Centred on the parent, the 512 pixels would run from 978 to 1489, past the display's edge,
    // so the left side moves to 1279 - 512 = 767. Two rows need 68 pixels, which is raised to the
    // minimum of 160.
    EXPECT_EQ(advAutoCompleteFrame::ComputePlace(m), wxRect(1279 - wide, 123, wide, 160));
}

TEST_F(advAutoCompleteTest, PlaceFollowsParentRoom)
{
    popup->SetTable(table.get(), wxString());
    const wxRect display = advTools::GetDisplayClientArea(frame);
    frame->SetSize(display.x + 40, display.y + 20, 300, 80);
    // A window manager may move a window some time after SetSize returns, so the case waits for
    // the real position before placing the pop-up by it.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetScreenRect().y == display.y + 20; }, 5));
    popup->Place();
    wxRect parent = frame->GetScreenRect();
    EXPECT_EQ(popup->GetScreenRect().y, parent.GetBottom());
    EXPECT_GE(popup->GetSize().y, advAutoCompleteFrame::kMinHeight);
    EXPECT_GE(popup->GetSize().x, parent.width);

    frame->SetSize(display.x + 40, display.GetBottom() - 100, 300, 80);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetScreenRect().y == display.GetBottom() - 100; }, 5));
    popup->Place();
    parent = frame->GetScreenRect();
    EXPECT_EQ(popup->GetRect().GetBottom(), parent.y - 1);
}

TEST_F(advAutoCompleteTest, SearchTextWithoutPopup)
{
    search->SetAutoComplete(nullptr, wxString());
    // Taking the pop-up away with an empty name does not clear the column the field remembers.
    EXPECT_EQ(search->GetAutoCompleteColumn(), "Nom");
    EXPECT_FALSE(search->IsAutoCompleteActive());
    search->WriteText("a");
    search->WriteText("b");
    search->WriteText("c");
    // With no pop-up, every typed change raises the search event with the whole text so far, not
    // just the new letter.
    EXPECT_EQ(seen.texts, (std::vector<wxString>{"a", "ab", "abc"}));
    EXPECT_TRUE(seen.searches.empty());
}

TEST_F(advAutoCompleteTest, SetValueNeverOpens)
{
    search->SetValue("Cou");
    EXPECT_TRUE(seen.searches.empty());
    EXPECT_TRUE(popup->IsActive());
    EXPECT_FALSE(popup->IsShown());
    search->SetAutoCompleteActive(false);
    EXPECT_FALSE(search->IsAutoCompleteActive());
    search->SetValue("Co");
    search->WriteText("u");
    EXPECT_TRUE(seen.searches.empty());
    // Switching completion off at the field switches off the pop-up itself. Typing then raises
    // neither a request nor the search event, unlike a field that has no pop-up at all.
    EXPECT_FALSE(popup->IsActive());
    EXPECT_TRUE(seen.texts.empty());
}

TEST_F(advAutoCompleteTest, KeysSteerTheShownPopup)
{
    // Hidden: Enter does nothing to the pop-up.
    popup->SetTable(table.get(), wxString());
    popup->GetGrid()->SelectRowOnce(1, false, false);
    EXPECT_TRUE(Hook(WXK_RETURN));
    EXPECT_TRUE(seen.picked.empty());

    search->WriteText("C");
    popup->GetGrid()->ClearSelection();
    // With no row selected, Down starts at row 0. Two more go to row 2 and Up returns to row 1.
    // Moving with the keys picks nothing, as the single pick after Enter shows.
    EXPECT_TRUE(Hook(WXK_DOWN));
    EXPECT_EQ(popup->GetGrid()->GetFirstSelectedRow(), 0);
    EXPECT_TRUE(Hook(WXK_DOWN));
    EXPECT_TRUE(Hook(WXK_DOWN));
    EXPECT_TRUE(Hook(WXK_UP));
    EXPECT_EQ(popup->GetGrid()->GetFirstSelectedRow(), 1);
    // Every key tested here goes on to its usual handling, even when the pop-up has acted on it.
    EXPECT_TRUE(Hook(WXK_RETURN));
    EXPECT_EQ(seen.picked, std::vector<int>{1});
    EXPECT_EQ(search->GetValue(), "Coureur 1");
    EXPECT_FALSE(popup->IsShown());

    popup->Show();
    EXPECT_TRUE(Hook(WXK_ESCAPE));
    EXPECT_FALSE(popup->IsShown());
    popup->Show();
    EXPECT_TRUE(Hook(WXK_TAB));
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(advAutoCompleteTest, FocusLeavingHidesUnlessIntoPopup)
{
    search->WriteText("C");
    ASSERT_TRUE(popup->IsShown());
    wxFocusEvent into(wxEVT_KILL_FOCUS, search->GetId());
    // The event names the window that receives the focus. The grid's inner window lies inside the
    // pop-up, so the pop-up has to stay open for a click on a row to work.
    into.SetWindow(popup->GetGrid()->GetGridWindow());
    search->ProcessWindowEvent(into);
    EXPECT_TRUE(popup->IsShown());
    wxFocusEvent away(wxEVT_KILL_FOCUS, search->GetId());
    away.SetWindow(other);
    search->ProcessWindowEvent(away);
    EXPECT_FALSE(popup->IsShown());
    popup->Show();
    // No receiving window is set, as when the focus leaves the application; the pop-up is hidden
    // in that case too.
    wxFocusEvent nowhere(wxEVT_KILL_FOCUS, search->GetId());
    search->ProcessWindowEvent(nowhere);
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(advAutoCompleteTest, SearchCtrlByKindWithFilterAndLength)
{
    myLibraries::Install({"adv_complete"});
    std::unique_ptr<wxObject> object(advContext::NewByKind("searchctrl"));
    auto* made = dynamic_cast<advSearchCtrl*>(object.get());
    ASSERT_NE(made, nullptr);
    advContext record;
    record.SetParent(panel).SetValue("abc").SetMaxLength(5);
    record.SetCharFilter(advCHAR_FILTER_UPPER);
    ASSERT_TRUE(record.CreateWindow(made));
    // Once the window has been created it belongs to the panel, so the smart pointer must give it
    // up, or it would be deleted twice. Until then it frees the object if a check fails.
    object.release();
    EXPECT_EQ(made->GetName(), "advSearchCtrl");
    EXPECT_EQ(made->GetValue(), "abc");
    EXPECT_EQ(made->GetCharFilter(), advCHAR_FILTER_UPPER);
    EXPECT_EQ(made->GetAutoComplete(), nullptr);
    // A typed lower-case letter is entered upper case in its place.
    made->SetInsertionPointEnd();
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_uniChar = L'd';
    typed.m_keyCode = 'd';
    typed.SetEventObject(made);
    made->ProcessWindowEvent(typed);
    // The field takes the typed 'd' itself and enters 'D' in its place. Had the event gone on, the
    // lower-case letter would have been entered as well.
    EXPECT_FALSE(typed.GetSkipped());
    EXPECT_EQ(made->GetValue(), "abcD");
    // The sixth character does not fit.
    made->WriteText("E");
    made->WriteText("F");
    EXPECT_EQ(made->GetValue(), "abcDE");
}

TEST_F(advAutoCompleteTest, ValidatorMovesValueThroughSearchCtrl)
{
    sqlTable values("v");
    values.AddColumnLong("Dossard");
    const int row = values.AddRow();
    values.SetCellInt(0, row, 42);
    advValidator validator(values.GetCellData(0, row), "Dossard", wxString(), 0);
    search->SetValidator(validator);
    // wxWidgets stores a copy of the validator in the window, so the transfers go through the
    // field's copy and not through the local object.
    ASSERT_TRUE(search->GetValidator()->TransferToWindow());
    EXPECT_EQ(search->GetValue(), "42");
    EXPECT_TRUE(seen.searches.empty());
    // ChangeValue sets the text without raising a text event, so the pop-up plays no part in the
    // transfer back to the cell.
    search->ChangeValue("77");
    ASSERT_TRUE(search->GetValidator()->TransferFromWindow());
    EXPECT_EQ(values.GetCellInt(0, row), 77);
}

TEST_F(advAutoCompleteTest, PopupShownSmoke)
{
    frame->Show();
    search->WriteText("C");
    popup->Popup();
    EXPECT_TRUE(PumpUntil([&] { return popup->IsShownOnScreen() && popup->GetGrid()->IsShownOnScreen(); }, 5));
    EXPECT_EQ(popup->GetSize(), popup->GetGrid()->GetPopupRect(search).GetSize());
    EXPECT_GT(popup->GetGrid()->GetSize().y, 0);
    // The grid's own cursor move picks the row.
    popup->GetGrid()->SetGridCursor(2, 0);
    EXPECT_EQ(seen.picked, std::vector<int>{2});
    EXPECT_EQ(search->GetValue(), "Coureur 2");
    EXPECT_TRUE(PumpUntil([&] { return !popup->IsShownOnScreen(); }, 5));
}
