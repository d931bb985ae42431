// The text field with a selection button: its defaults, the pick list it
// opens (one row or several, "A,B"), its two events, the press going on to
// the owner, its layout, the leave callback, the image file mode (its choice
// answered by the recording prompt) and the multiple choice.
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "advContext.h"
#include "advControls.h"
#include "advDialogGridSelection.h"
#include "advGrid.h"
#include "advTextCtrl.h"
#include "advTextCtrlButton.h"
#include "advValidator.h"
#include "myLibraries.h"
#include "sqlChrono.h"
#include "pickTestSupport.h"
#include "testGuiPump.h"
#include "testSupport.h"

namespace
{
// Fixture for the text field with a button. NewControl makes a control whose handlers log its two
// events, Choose scripts the answer to the pick list, and Press runs the whole exchange before it
// returns. Tests without a list use the same control in mode 0 or replace what its button does.
class TextCtrlButtonTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        myLibraries::Install({"adv_pick"});
        // A, B and C become rows 0, 1 and 2, the numbers passed to Choose.
        table = MakeCodeTable({{"A", "Alpha"}, {"B", "Beta"}, {"C", "Charlie"}});
        ShowFrameForPickLists(frame);
    }

    // The frame is the parent and destroys the control, so the returned pointer is only borrowed.
    // As used here, mode 0 opens no list, 1 accepts one row and 2 accepts several.
    advTextCtrlButton* NewControl(int mode)
    {
        advContext record;
        // The width of 200 is the basis of the rectangles in LayoutOnResize, and 4242 is the id
        // expected in the events.
        record.SetParent(frame).SetId(4242).SetPosition(wxPoint(10, 10)).SetSize(wxSize(200, 24));
        auto* control = new advTextCtrlButton(record);
        // The empty column and title let the control derive its own, which SelectionDefaults
        // checks.
        control->SetSelection(table.get(), "", "Code, Libelle", "");
        control->SetSelectionMode(mode);
        control->Bind(wxEVT_COMBOBOX_DROPDOWN, [this, control](wxCommandEvent& e) {
            events.push_back("dropdown " + std::to_string(e.GetId()) + " " + control->GetValue().ToStdString());
        });
        // Notes the text as it stands while the close-up is handled, which is not yet the chosen
        // one; see SeveralRowsGiveJoinedKeysWithEvents.
        control->Bind(wxEVT_COMBOBOX_CLOSEUP, [this, control](wxCommandEvent& e) {
            events.push_back("closeup " + std::to_string(e.GetId()) + " " + control->GetValue().ToStdString());
        });
        return control;
    }

    // Sends the button's event by hand, so no visible window or mouse is needed. A modal list is
    // answered within this call, hence the ModalAnswer has to exist first.
    static void Press(advTextCtrlButton* control)
    {
        wxCommandEvent event(wxEVT_BUTTON, control->GetButton()->GetId());
        event.SetEventObject(control->GetButton());
        control->GetButton()->GetEventHandler()->ProcessEvent(event);
    }

    // Answers the pick list: selects the rows, then Valider (or Annuler).
    static std::function<void(wxDialog*)> Choose(std::vector<int> rows, int tool,
                                                 std::vector<int>* preselected = nullptr)
    {
        // Static and without fixture state: the rows found go through the pointer, so its target
        // must still be alive when the dialog opens.
        return [rows, tool, preselected](wxDialog* d) {
            auto* dialog = dynamic_cast<advDialogGridSelection*>(d);
            ASSERT_NE(dialog, nullptr);
            if (preselected)
            {
                // Taken before ClearSelection, while the rows that the control selected from its
                // text are still there.
                const wxArrayInt now = dialog->GetGrid()->GetSelectedRowArray();
                preselected->assign(now.begin(), now.end());
            }
            // Makes the requested rows the whole choice, without the preselected ones.
            dialog->GetGrid()->ClearSelection();
            for (int r : rows)
                dialog->GetGrid()->SelectRowOnce(r, true, false);
            SendCommand(d, tool);
            // Still modal means that the choice was refused; the cancel closes the list so that
            // Press can return.
            if (d->IsModal())
                SendCommand(d, wxID_CANCEL);
        };
    }

    // The control receives the plain pointer, so the fixture keeps the table for the length of the
    // test.
    std::unique_ptr<sqlTable> table;
    std::vector<std::string> events;
};
} // namespace

TEST_F(TextCtrlButtonTest, SelectionDefaults)
{
    advTextCtrlButton* control = NewControl(1);
    EXPECT_EQ(control->GetSelectionColumn(), "Code");
    EXPECT_EQ(control->GetSelectionTitle(), "Filtrage Code");
    control->SetSelection(table.get(), "Libelle", "", "Choix");
    EXPECT_EQ(control->GetSelectionColumn(), "Libelle");
    EXPECT_EQ(control->GetSelectionTitle(), "Choix");
    // With no column to choose from, the default column is empty and the title is just "Filtrage "
    // with its blank.
    sqlTable empty("empty");
    control->SetSelection(&empty, "", "", "");
    EXPECT_EQ(control->GetSelectionColumn(), "");
    EXPECT_EQ(control->GetSelectionTitle(), "Filtrage ");
    // Built without a window: the mode is 0 before any creation.
    EXPECT_EQ(advTextCtrlButton().GetSelectionMode(), 0);
}

TEST_F(TextCtrlButtonTest, SeveralRowsGiveJoinedKeysWithEvents)
{
    advTextCtrlButton* control = NewControl(2);
    control->SetValue("C");
    std::vector<int> preselected;
    // Replaces the preselected row 2 with rows 0 and 1, so "C" must vanish from the result.
    ModalAnswer answer(Choose({0, 1}, wxID_OK, &preselected));
    Press(control);
    EXPECT_EQ(answer.entered, 1);
    EXPECT_EQ(preselected, std::vector<int>{2});
    EXPECT_EQ(control->GetValue(), "A,B");
    // The close-up line still shows "C": the event is sent before the field receives "A,B". A
    // handler of this event cannot read the new choice with GetValue.
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown 4242 C", "closeup 4242 C"}));
}

TEST_F(TextCtrlButtonTest, OneRowModeRefusesTwo)
{
    advTextCtrlButton* control = NewControl(1);
    control->SetValue("A");
    {
        // Two rows are refused in this mode and the list stays open until Choose cancels it. The
        // block then removes this answer to make room for the next.
        ModalAnswer answer(Choose({0, 1}, wxID_OK)); // refused, then cancelled
        Press(control);
    }
    EXPECT_EQ(control->GetValue(), "A");
    // No close-up follows, since nothing was accepted.
    EXPECT_EQ(events, std::vector<std::string>{"dropdown 4242 A"});

    events.clear();
    ModalAnswer second(Choose({2}, wxID_OK));
    Press(control);
    EXPECT_EQ(control->GetValue(), "C");
    // One drop-down and one close-up, now that a single row was accepted.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TextCtrlButtonTest, CancelKeepsTextAndSendsNoCloseUp)
{
    advTextCtrlButton* control = NewControl(2);
    control->SetValue("B");
    // Row 0 is selected and then abandoned, so "A" must not reach the field.
    ModalAnswer answer(Choose({0}, wxID_CANCEL));
    Press(control);
    EXPECT_EQ(control->GetValue(), "B");
    EXPECT_EQ(events, std::vector<std::string>{"dropdown 4242 B"});
}

TEST_F(TextCtrlButtonTest, PressGoesOnToOwnerWithoutListOrCallback)
{
    advTextCtrlButton* control = NewControl(0);
    int ownerPresses = 0;
    // With no list and no callback, the button's event climbs through the control to the frame.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++ownerPresses; });
    Press(control);
    EXPECT_EQ(ownerPresses, 1);
    EXPECT_TRUE(events.empty());

    int called = 0;
    // Adds 1 only when the callback is handed this very control, so the count checks the argument
    // as well as the call.
    control->SetClickCallback([&](advTextCtrlButton* c) { called += c == control; });
    Press(control);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(ownerPresses, 1); // the callback consumes the press
}

TEST_F(TextCtrlButtonTest, ImageFileModeChoosesThroughThePrompt)
{
    advTextCtrlButton* control = NewControl(1);
    // The control was made in one-row mode with a table; the image mode has to take precedence
    // over both.
    control->SetImageFileMode();
    control->SetValue("/srv/images/logo.png");
    RecordingPrompt prompt;
    // A queue with one answer: the first press takes it, the second finds none and counts as a
    // cancel.
    prompt.files = {wxString::FromUTF8("/srv/images/équipe.jpg")};
    // Closes a pick list opened by mistake, so that the test reports it through the count and does
    // not hang.
    ModalAnswer noList([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    Press(control);
    Press(control); // cancelled: the queue is empty
    EXPECT_EQ(noList.entered, 0); // the file choice replaced the pick list
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[0].text, "Fichier Image");
    ASSERT_EQ(prompt.entries[0].choices.size(), 1u);
    // Pairs of label and patterns separated by bars, the form wxFileDialog takes: first the
    // images, then all files.
    EXPECT_EQ(prompt.entries[0].choices[0],
              "Fichier Image (*.png;*.jpg;*.gif;*.bmp)|*.png;*.jpg;*.gif;*.bmp;|Tous les fichiers (*.*)|*.*");
    const wxString chosen = wxString::FromUTF8("/srv/images/équipe.jpg");
    // Each press proposes the current text, so the second one starts from the file chosen by the
    // first. The cancel then leaves that name in place.
    EXPECT_EQ(prompt.filesAsked, (std::vector<wxString>{"/srv/images/logo.png", chosen}));
    EXPECT_EQ(prompt.fileParents, (std::vector<wxWindow*>{control, control}));
    EXPECT_EQ(control->GetValue(), chosen);
    // The drop-down and close-up events belong to the lists; choosing a file sends neither.
    EXPECT_TRUE(events.empty());
}

TEST_F(TextCtrlButtonTest, LayoutOnResize)
{
    frame->Show();
    // The field gets what the 32 wide button leaves: 200 - 32 = 168, then 250 - 32 = 218.
    advTextCtrlButton* control = NewControl(1);
    // Laid out at creation already.
    EXPECT_EQ(control->GetTextCtrl()->GetRect(), wxRect(0, 0, 168, 24));
    EXPECT_EQ(control->GetButton()->GetRect(), wxRect(168, 0, 32, 24));
    control->SetSize(250, 30);
    EXPECT_EQ(control->GetTextCtrl()->GetRect(), wxRect(0, 0, 218, 30));
    EXPECT_EQ(control->GetButton()->GetRect(), wxRect(218, 0, 32, 30));
    // Nothing would remain for the field at 32 - 32 = 0, so the previous rectangles stay,
    // including their height of 30.
    control->SetSize(32, 24);
    EXPECT_EQ(control->GetTextCtrl()->GetRect(), wxRect(0, 0, 218, 30));
    EXPECT_EQ(control->GetButton()->GetRect(), wxRect(218, 0, 32, 30));
}

TEST_F(TextCtrlButtonTest, LeaveCallbackOnlyWhenFocusLeavesTheControl)
{
    advTextCtrlButton* control = NewControl(1);
    auto* other = new wxTextCtrl(frame, wxID_ANY);
    int left = 0;
    control->SetLeaveCallback([&](advTextCtrlButton*) { ++left; });
    // Hands the field a focus loss directly, naming the window that gains the focus; the real
    // focus need not move.
    const auto loseFocusTo = [&](wxWindow* to) {
        wxFocusEvent event(wxEVT_KILL_FOCUS, control->GetTextCtrl()->GetId());
        event.SetEventObject(control->GetTextCtrl());
        event.SetWindow(to);
        control->GetTextCtrl()->GetEventHandler()->ProcessEvent(event);
    };
    // Going from the field to its own button stays inside the control, so it is not a leave.
    loseFocusTo(control->GetButton());
    EXPECT_EQ(left, 0);
    // No gaining window is known here, and the control does not count that as a leave.
    loseFocusTo(nullptr);
    EXPECT_EQ(left, 0);
    loseFocusTo(other);
    EXPECT_EQ(left, 1);
}

TEST_F(TextCtrlButtonTest, TextEventsCarryTheControlsId)
{
    advTextCtrlButton* control = NewControl(1);
    // Starts at a value that differs from 4242, so a missing event fails the test.
    int seen = -1;
    frame->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) { seen = e.GetId(); });
    // SetValue sends a text event, unlike ChangeValue; it must reach the frame under the outer
    // control's id.
    control->SetValue(wxString::FromUTF8("Zoé"));
    EXPECT_EQ(seen, 4242);
    EXPECT_EQ(control->GetValue(), wxString::FromUTF8("Zoé"));
}

// A validator moves values through the field inside the control, with the
// value's format and the number checks of a text field.
TEST_F(TextCtrlButtonTest, ValidatorMovesValuesThroughTheField)
{
    advTextCtrlButton* control = NewControl(0);
    sqlChrono time;
    time.SetString("1:02:03.456", "%2h:%2m:%2s.%3f");
    // SetValidator stores a clone, so the temporary may go. The clone still points to time, which
    // must live as long as transfers are made.
    control->SetValidator(advValidator(&time, "t", "%2h:%2m:%2s.%3f", 0));
    control->GetValidator()->TransferToWindow();
    // The format pads the hour to two digits, so "1:02:03.456" is shown as "01:02:03.456".
    EXPECT_EQ(control->GetTextCtrl()->GetValue(), "01:02:03.456");
    control->GetTextCtrl()->ChangeValue("00:01:00.250");
    EXPECT_TRUE(control->GetValidator()->TransferFromWindow());
    // The value counts thousandths of a second: 1 minute is 60000, plus 250.
    EXPECT_EQ(time.GetLong(), 60250);

    sqlLong bibs;
    // Replaces the time validator, so the same field is now checked as a number: "douze" is
    // rejected and "12" passes.
    control->SetValidator(advValidator(&bibs, "n", "", 0));
    control->GetTextCtrl()->ChangeValue("douze");
    // Silences log messages until the end of the test, as a rejected value may report one.
    wxLogNull quiet;
    EXPECT_FALSE(control->GetValidator()->Validate(frame));
    control->GetTextCtrl()->ChangeValue("12");
    EXPECT_TRUE(control->GetValidator()->Validate(frame));
}

TEST_F(TextCtrlButtonTest, CreatedByKind)
{
    wxObject* object = advContext::NewByKind("textctrlbutton");
    ASSERT_NE(dynamic_cast<advTextCtrlButton*>(object), nullptr);
    advContext record;
    record.SetParent(frame).SetValue("X").SetCharFilter(advCHAR_FILTER_UPPER);
    // From here on the frame is the parent and will destroy the object, which is why no smart
    // pointer holds it.
    ASSERT_TRUE(record.CreateWindow(object));
    auto* control = static_cast<advTextCtrlButton*>(object);
    EXPECT_EQ(control->GetValue(), "X");
    EXPECT_EQ(control->GetTextCtrl()->GetCharFilter(), advCHAR_FILTER_UPPER);
    // The record gives no name, so the class default applies.
    EXPECT_EQ(control->GetName(), "advTextCtrlButton");
}

// Both functions are static and need no window, hence a plain TEST without the fixture.
TEST(TextCtrlButtonChoices, JoinAndParse)
{
    const wxString names[] = {"Slalom", wxString::FromUTF8("Géant"), "Descente"};
    const wxArrayString choices(3, names);
    wxArrayInt expected;
    expected.push_back(1);
    expected.push_back(0);
    // The result follows the order of the text, not of the list: "Géant" gives 1, then "Slalom"
    // gives 0. "Super" is not a choice and is dropped.
    EXPECT_EQ(advTextCtrlButtonMultiChoice::ParseChoices(choices, wxString::FromUTF8("Géant, Slalom, Super")),
              expected);
    EXPECT_EQ(advTextCtrlButtonMultiChoice::JoinChoices(choices, expected), wxString::FromUTF8("Géant, Slalom"));
    wxArrayInt outside;
    outside.push_back(2);
    outside.push_back(7);
    // Index 7 is beyond the three choices and is skipped, leaving only the name at 2.
    EXPECT_EQ(advTextCtrlButtonMultiChoice::JoinChoices(choices, outside), "Descente");
}

TEST_F(TextCtrlButtonTest, MultipleChoiceDialog)
{
    const wxString names[] = {"Slalom", wxString::FromUTF8("Géant"), "Descente"};
    wxArrayInt selected;
    // The given order 1, 0 is kept in the initial text, "Géant, Slalom".
    selected.push_back(1);
    selected.push_back(0);
    advContext record;
    record.SetParent(frame).SetId(77).SetSize(wxSize(200, 24));
    auto* control = new advTextCtrlButtonMultiChoice(record, wxArrayString(3, names), selected);
    EXPECT_EQ(control->GetValue(), wxString::FromUTF8("Géant, Slalom"));
    std::vector<wxEventType> seen;
    // These handlers keep only the event types, in order of arrival, to check which events come
    // and in what sequence.
    control->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent& e) { seen.push_back(e.GetEventType()); });
    control->Bind(wxEVT_COMBOBOX_CLOSEUP, [&](wxCommandEvent& e) { seen.push_back(e.GetEventType()); });

    wxArrayInt preselected;
    {
        ModalAnswer answer([&](wxDialog* d) {
            auto* dialog = dynamic_cast<wxMultiChoiceDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            // GetSelections returns what was last read from the list box, so the boxes ticked at
            // opening are fetched first.
            dialog->TransferDataFromWindow();
            preselected = dialog->GetSelections();
            wxArrayInt chosen;
            chosen.push_back(0);
            chosen.push_back(2);
            dialog->SetSelections(chosen);
            // Sent as a press on OK, so the dialog goes through its normal confirmation and ends
            // its modal loop.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(ok);
        });
        Press(control);
    }
    // The dialog lists ticked rows from top to bottom, so the text's order 1, 0 comes back as 0,
    // 1. Confirming therefore also puts the names in list order.
    EXPECT_EQ(std::vector<int>(preselected.begin(), preselected.end()), (std::vector<int>{0, 1}));
    EXPECT_EQ(control->GetValue(), "Slalom, Descente");
    // Queued: the close-up comes after the press has returned.
    EXPECT_NE(seen.size(), 2u);
    // Lets the event loop deliver what is still queued before the order is compared.
    EXPECT_TRUE(PumpUntil([&] { return seen.size() == 2; }, 10));
    EXPECT_EQ(seen, (std::vector<wxEventType>{wxEVT_COMBOBOX_DROPDOWN, wxEVT_COMBOBOX_CLOSEUP}));

    seen.clear();
    ModalAnswer cancel([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    Press(control);
    EXPECT_EQ(control->GetValue(), "Slalom, Descente");
    EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }, 10));
    // A cancelled dialog leaves the text alone and gives only the drop-down event.
    EXPECT_EQ(seen, std::vector<wxEventType>{wxEVT_COMBOBOX_DROPDOWN});
}
