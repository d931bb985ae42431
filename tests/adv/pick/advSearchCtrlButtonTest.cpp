// The search field with a list button: its defaults, the pick list it opens
// (one row or several, "A,B") with the drop-down and close-up events, the
// press going on to the owner without a list, its layout and focus, the
// search text left to the owner, the row of the typed key, creation by kind
// and a smoke on the display.
#include <wx/panel.h>

#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advDialogGridSelection.h"
#include "advGrid.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advValidator.h"
#include "myLibraries.h"
#include "pickTestSupport.h"
#include "testGuiPump.h"

namespace
{
// Fixture that scripts the modal pick list and logs what the panel reports. A test builds a panel
// with NewPanel, installs a ModalAnswer made by Choose, then calls Press; the list opens, is
// answered and closes inside that call. Afterwards events holds the drop-down and close-up lines,
// and the other members hold what the dialog showed.
class SearchCtrlButtonTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        myLibraries::Install({"adv_pick"});
        // Row numbers follow this order, A = 0, B = 1, C = 2, and the expected rows in the tests
        // rest on it.
        table = MakeCodeTable({{"A", "Alpha"}, {"B", "Beta"}, {"C", "Charlie"}});
        ShowFrameForPickLists(frame);
    }

    // Builds a panel that the frame owns as its parent, so tests never delete it. Modes used here:
    // 0 opens no list, 1 takes one row, 2 takes several.
    advSearchCtrlButton* NewPanel(int mode)
    {
        advContext record;
        // The id 4343 comes back in the logged events, and the size 200 x 24 is the starting point
        // of LayoutAndFocus.
        record.SetParent(frame).SetId(4343).SetPosition(wxPoint(10, 10)).SetSize(wxSize(200, 24));
        auto* panel = new advSearchCtrlButton(record);
        // Column and title are left empty so that the panel fills in its defaults, "Code" and
        // "Filtrage Code".
        panel->SetSelection(table.get(), "", "Code, Libelle", "");
        panel->SetButtonMode(mode);
        // Both handlers read the text at the moment of the event, so a log line also shows whether
        // the text had already changed by then.
        panel->Bind(wxEVT_COMBOBOX_DROPDOWN, [this, panel](wxCommandEvent& e) {
            events.push_back("dropdown " + std::to_string(e.GetId()) + " " + panel->GetValue().ToStdString());
        });
        // The line holds id, text, row and string, as in "closeup 4343 C 2 C".
        panel->Bind(wxEVT_COMBOBOX_CLOSEUP, [this, panel](wxCommandEvent& e) {
            events.push_back("closeup " + std::to_string(e.GetId()) + " " + panel->GetValue().ToStdString() + " " +
                             std::to_string(e.GetInt()) + " " + e.GetString().ToStdString());
        });
        return panel;
    }

    // Imitates a click on the list button. ProcessEvent is synchronous, so with a list mode the
    // call returns only once the dialog has closed; the ModalAnswer must be in place before.
    static void Press(advSearchCtrlButton* panel)
    {
        wxCommandEvent event(wxEVT_BUTTON, panel->GetButton()->GetId());
        event.SetEventObject(panel->GetButton());
        panel->GetButton()->GetEventHandler()->ProcessEvent(event);
    }

    // Answers the pick list: notes what it showed, selects the rows, then
    // Valider (or Annuler).
    std::function<void(wxDialog*)> Choose(std::vector<int> rows, int tool)
    {
        // rows and tool are captured by value because the function runs later, after Choose has
        // returned.
        return [this, rows, tool](wxDialog* d) {
            auto* dialog = dynamic_cast<advDialogGridSelection*>(d);
            ASSERT_NE(dialog, nullptr);
            // Read before the selection is cleared below, otherwise the rows preselected from the
            // text would be lost.
            const wxArrayInt now = dialog->GetGrid()->GetSelectedRowArray();
            preselected.assign(now.begin(), now.end());
            shownTitle = dialog->GetTitle();
            shownSize = dialog->GetSize();
            withSelectAll = dialog->GetToolBar()->FindById(wxID_YESTOALL) != nullptr;
            // Without this, a row preselected from the text would be added to the requested ones
            // and spoil the one-row case.
            dialog->GetGrid()->ClearSelection();
            for (int r : rows)
                dialog->GetGrid()->SelectRowOnce(r, true, false);
            SendCommand(d, tool);
            // A refused choice leaves the dialog modal, for example rows 0 and 1 in one-row mode.
            // Cancelling then ends it, or Press would never return.
            if (d->IsModal())
                SendCommand(d, wxID_CANCEL);
        };
    }

    // The panel works on this very table, not on a copy, as GetTable shows; it has to outlive any
    // use of the list.
    std::unique_ptr<sqlTable> table;
    // Filled by the handlers of NewPanel in order of arrival; tests clear it between two presses.
    std::vector<std::string> events;
    // Row numbers found selected when the list opened. This and the next three members keep their
    // last values when no list opens.
    std::vector<int> preselected;
    wxString shownTitle;
    wxSize shownSize;
    bool withSelectAll = false;
};
} // namespace

TEST_F(SearchCtrlButtonTest, SelectionDefaultsAndRowOfTheText)
{
    advSearchCtrlButton* panel = NewPanel(1);
    EXPECT_EQ(panel->GetTable(), table.get());
    EXPECT_EQ(panel->GetColumn(), "Code");
    EXPECT_EQ(panel->GetTitle(), "Filtrage Code");
    EXPECT_EQ(panel->GetVisibleColumns(), "Code, Libelle");

    // The text must equal a whole key, case included: "b" finds nothing, "Beta" belongs to the
    // other column, and "A,B" is two keys and so no single row.
    struct Case
    {
        const char* text;
        int row;
    } cases[] = {{"B", 1}, {"C", 2}, {"b", -1}, {"", -1}, {"Beta", -1}, {"A,B", -1}};
    for (const Case& c : cases)
    {
        panel->SetValue(c.text);
        EXPECT_EQ(panel->GetSelection(), c.row) << c.text;
    }
    // With Libelle as the key column, "Beta", which gave -1 above, now finds row 1.
    panel->SetSelection(table.get(), "Libelle", "", "Choix");
    panel->SetValue("Beta");
    EXPECT_EQ(panel->GetSelection(), 1);
    EXPECT_EQ(panel->GetTitle(), "Choix");

    // A table without columns has no first column to fall back on, so the column stays empty and
    // the default title ends after its prefix and blank.
    sqlTable empty("empty");
    panel->SetSelection(&empty, "", "", "");
    EXPECT_EQ(panel->GetColumn(), "");
    EXPECT_EQ(panel->GetTitle(), "Filtrage ");
    // Without a table the lookup answers -1 even though a column is named. It also replaces the
    // local table before that one goes out of scope.
    panel->SetSelection(nullptr, "Code", "", "");
    EXPECT_EQ(panel->GetSelection(), -1);
    EXPECT_EQ(advSearchCtrlButton().GetButtonMode(), 0);
}

TEST_F(SearchCtrlButtonTest, OneRowModeRefusesTwoThenTakesOne)
{
    advSearchCtrlButton* panel = NewPanel(1);
    panel->SetValue("B");
    {
        // The inner block ends this answer before the second one below is installed.
        ModalAnswer answer(Choose({0, 1}, wxID_OK)); // refused, then cancelled
        Press(panel);
        EXPECT_EQ(answer.entered, 1);
    }
    // The text "B" was turned into row 1 when the list opened.
    EXPECT_EQ(preselected, std::vector<int>{1});
    EXPECT_EQ(shownTitle, "Filtrage Code");
    EXPECT_FALSE(withSelectAll);
    EXPECT_EQ(panel->GetValue(), "B");
    // The refusal and the cancel leave only the drop-down line: a close-up is sent for a confirmed
    // choice alone.
    EXPECT_EQ(events, std::vector<std::string>{"dropdown 4343 B"});

    events.clear();
    ModalAnswer second(Choose({2}, wxID_OK));
    Press(panel);
    EXPECT_EQ(panel->GetValue(), "C");
    // The text is set before the close-up event, which carries the row and the key.
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown 4343 B", "closeup 4343 C 2 C"}));
    EXPECT_EQ(panel->GetSelection(), 2);
}

TEST_F(SearchCtrlButtonTest, SeveralRowsGiveJoinedKeys)
{
    advSearchCtrlButton* panel = NewPanel(2);
    // The text is split at the comma and the blank is dropped, so "C" still matches row 2.
    panel->SetValue("C, X");
    {
        // Selected as row 1, then row 0, yet the keys come out in table order, "A,B".
        ModalAnswer answer(Choose({1, 0}, wxID_OK));
        Press(panel);
    }
    EXPECT_EQ(preselected, std::vector<int>{2}); // the unknown X is ignored
    EXPECT_TRUE(withSelectAll);
    EXPECT_EQ(panel->GetValue(), "A,B");
    // With several rows, the event's number is the first one, 0, while its string carries all the
    // joined keys.
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown 4343 C, X", "closeup 4343 A,B 0 A,B"}));
    EXPECT_EQ(panel->GetSelection(), -1);

    // Confirming an empty choice empties the text; the row is -1.
    events.clear();
    ModalAnswer none(Choose({}, wxID_OK));
    Press(panel);
    EXPECT_EQ(panel->GetValue(), "");
    // Two blanks after the id surround the empty text, and the final blank precedes the empty
    // string.
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown 4343 A,B", "closeup 4343  -1 "}));
}

TEST_F(SearchCtrlButtonTest, CancelKeepsTextAndSendsNoCloseUp)
{
    advSearchCtrlButton* panel = NewPanel(2);
    panel->SetValue("B");
    // Row 0 is selected before the cancel, so an unchanged "B" shows that the selection itself
    // writes nothing to the field.
    ModalAnswer answer(Choose({0}, wxID_CANCEL));
    Press(panel);
    EXPECT_EQ(panel->GetValue(), "B");
    EXPECT_EQ(events, std::vector<std::string>{"dropdown 4343 B"});
}

TEST_F(SearchCtrlButtonTest, WithoutModeThePressGoesOnToTheOwner)
{
    int ownerPresses = 0;
    // Command events climb from the button through the panel to the frame, unless a handler on the
    // way keeps them.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++ownerPresses; });
    // Should a list open after all, it is cancelled at once, so the test fails on the count
    // instead of waiting for input.
    ModalAnswer answer([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    advSearchCtrlButton* never = NewPanel(0);
    Press(never);
    EXPECT_EQ(ownerPresses, 1);

    // Set to one row, then back to none: the list no longer opens.
    advSearchCtrlButton* panel = NewPanel(1);
    // NewPanel has already set mode 1. Setting it again checks that a repeat adds no second
    // handler that a single return to 0 would leave behind.
    panel->SetButtonMode(1);
    panel->SetButtonMode(0);
    Press(panel);
    EXPECT_EQ(ownerPresses, 2);
    EXPECT_EQ(answer.entered, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SearchCtrlButtonTest, LayoutAndFocus)
{
    // The button keeps a width of 32 and the field takes the rest: 200 - 32 = 168, and 260 - 32 =
    // 228 after the resize.
    advSearchCtrlButton* panel = NewPanel(1);
    // Laid out at creation already.
    EXPECT_EQ(panel->GetSearchCtrl()->GetRect(), wxRect(0, 0, 168, 24));
    EXPECT_EQ(panel->GetButton()->GetRect(), wxRect(168, 0, 32, 24));
    panel->SetSize(260, 30);
    EXPECT_EQ(panel->GetSearchCtrl()->GetRect(), wxRect(0, 0, 228, 30));
    EXPECT_EQ(panel->GetButton()->GetRect(), wxRect(228, 0, 32, 30));
    panel->SetSize(200, 24);
    EXPECT_EQ(panel->GetSearchCtrl()->GetRect(), wxRect(0, 0, 168, 24));
    EXPECT_EQ(panel->GetButton()->GetRect(), wxRect(168, 0, 32, 24));
    // A width of 32 would leave 0 for the field, so the layout does not move and both keep the
    // rectangles of the 200 x 24 size.
    panel->SetSize(32, 24);
    EXPECT_EQ(panel->GetSearchCtrl()->GetRect(), wxRect(0, 0, 168, 24));
    EXPECT_EQ(panel->GetButton()->GetRect(), wxRect(168, 0, 32, 24));

    // Tabbing stops on the field, never on the panel or its button.
    EXPECT_FALSE(panel->AcceptsFocus());
    EXPECT_FALSE(panel->GetButton()->AcceptsFocusFromKeyboard());
    EXPECT_TRUE(panel->GetSearchCtrl()->AcceptsFocusFromKeyboard());
}

TEST_F(SearchCtrlButtonTest, SearchTextGoesOnToTheOwner)
{
    advSearchCtrlButton* panel = NewPanel(1);
    std::vector<wxString> searched;
    frame->Bind(advEVT_SEARCH_TEXT, [&](wxCommandEvent& e) { searched.push_back(e.GetString()); });
    panel->SetValue("Al");
    // Puts the caret after "Al", so that the typed letter gives "Alp" wherever SetValue left it.
    panel->GetSearchCtrl()->SetInsertionPointEnd();
    panel->GetSearchCtrl()->WriteText("p");
    EXPECT_EQ(searched, (std::vector<wxString>{"Al", "Alp"}));
    EXPECT_EQ(panel->GetValue(), "Alp");
}

TEST_F(SearchCtrlButtonTest, ByKindWithTheRecordsFieldSettings)
{
    std::unique_ptr<wxObject> byClass(wxCreateDynamicObject("advSearchCtrlButton"));
    EXPECT_NE(dynamic_cast<advSearchCtrlButton*>(byClass.get()), nullptr);
    std::unique_ptr<wxObject> object(advContext::NewByKind("searchctrlbutton"));
    auto* made = dynamic_cast<advSearchCtrlButton*>(object.get());
    ASSERT_NE(made, nullptr);
    sqlTable values("v");
    values.AddColumnLong("Dossard");
    const int row = values.AddRow();
    values.SetCellInt(0, row, 42);
    // Tied to the cell itself, so transfers below read and write the table directly.
    advValidator validator(values.GetCellData(0, row), "Dossard", wxString(), 0);
    advContext record;
    record.SetParent(frame).SetId(4344).SetValue("abc").SetMaxLength(5).SetName("code").SetValidator(&validator);
    record.SetCharFilter(advCHAR_FILTER_UPPER);
    ASSERT_TRUE(record.CreateWindow(made));
    // The frame owns the window once it is created; keeping it in the unique_ptr would delete it
    // twice. Before that point, a failed creation still frees the object.
    object.release();

    // The panel keeps its class name and has no validator; the record's name and validator go to
    // the inner field, while the id is shared by both.
    EXPECT_EQ(made->GetName(), "advSearchCtrlButton");
    EXPECT_EQ(made->GetId(), 4344);
    EXPECT_EQ(made->GetValidator(), nullptr);
    advSearchCtrl* search = made->GetSearchCtrl();
    EXPECT_EQ(search->GetId(), 4344);
    EXPECT_EQ(search->GetName(), "code");
    EXPECT_EQ(made->GetValue(), "abc");
    EXPECT_EQ(search->GetCharFilter(), advCHAR_FILTER_UPPER);
    EXPECT_EQ(made->GetBestSize(), search->GetSize());
    made->GetSearchCtrl()->SetInsertionPointEnd();
    // The limit of 5 leaves room for two letters after "abc", so D and E enter and F is dropped.
    // The initial "abc" also shows that the upper-case filter leaves a value set by the record
    // alone.
    for (const char* typed : {"D", "E", "F"})
        made->GetSearchCtrl()->WriteText(typed);
    EXPECT_EQ(made->GetValue(), "abcDE");
    // The validator moves the value through the field.
    ASSERT_NE(search->GetValidator(), nullptr);
    ASSERT_TRUE(search->GetValidator()->TransferToWindow());
    EXPECT_EQ(made->GetValue(), "42");
    search->ChangeValue("77");
    ASSERT_TRUE(search->GetValidator()->TransferFromWindow());
    EXPECT_EQ(values.GetCellInt(0, row), 77);

    // Font and colours go to the field as its own.
    const wxFont font(wxFontInfo(14).Bold());
    made->SetFont(font);
    made->SetForegroundColour(*wxRED);
    made->SetBackgroundColour(*wxYELLOW);
    EXPECT_EQ(search->GetFont(), font);
    EXPECT_EQ(search->GetForegroundColour(), *wxRED);
    EXPECT_EQ(search->GetBackgroundColour(), *wxYELLOW);
    EXPECT_TRUE(search->UseForegroundColour());
}

TEST_F(SearchCtrlButtonTest, ShownSmokeWithTheListUnderThePanel)
{
    frame->Show();
    advSearchCtrlButton* panel = NewPanel(1);
    ASSERT_TRUE(PumpUntil([&] { return panel->GetSearchCtrl()->IsShownOnScreen(); }, 5));
    EXPECT_TRUE(panel->GetButton()->IsShownOnScreen());
    wxRect shown;
    // Written out instead of using Choose, because the dialog's rectangle has to be read while it
    // is on the screen.
    ModalAnswer answer([&](wxDialog* d) {
        auto* dialog = dynamic_cast<advDialogGridSelection*>(d);
        ASSERT_NE(dialog, nullptr);
        // The position is read only once the grid is visible, when the dialog has been placed.
        PumpUntil([&] { return dialog->GetGrid()->IsShownOnScreen(); }, 5);
        shown = dialog->GetScreenRect();
        dialog->GetGrid()->SelectRowOnce(0, true, false);
        SendCommand(d, wxID_OK);
    });
    Press(panel);
    EXPECT_EQ(answer.entered, 1);
    EXPECT_EQ(panel->GetValue(), "A");
    // Under the panel.
    EXPECT_GT(shown.GetHeight(), 0);
    EXPECT_GE(shown.GetTop(), panel->GetScreenRect().GetBottom());
}
