// The dialog base: Escape ends a modal dialog with Cancel, the stored
// rectangle under "/dialog_size" and its fallback, template layout on resize.
// Modal loops are ended by queued events, with a timer as a safety net.
#include <wx/panel.h>
#include <wx/timer.h>

#include "advContext.h"
#include "advDialog.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advTools.h"
#include "myLibraries.h"
#include "windowTestSupport.h"

namespace
{
class advDialogTest : public WindowTest
{
protected:
    advDialog* NewDialog()
    {
        advContext context;
        context.SetParent(frame).SetLabel("dialogue").SetSizeWH(300, 200);
        return new advDialog(context);
    }

    static bool PressEscape(wxWindow* window)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(window);
        return window->GetEventHandler()->ProcessEvent(key);
    }

    // Shows the dialog modally; `during` runs inside the modal loop. A timer
    // ends a loop that nothing else ended, with -1.
    static int RunModal(advDialog* dialog, std::function<void()> during)
    {
        wxTimer safety;
        safety.Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
            if (dialog->IsModal())
                dialog->EndModal(-1);
        });
        safety.StartOnce(20000);
        dialog->CallAfter(std::move(during));
        return dialog->ShowModal();
    }

    wxString Stored(const wxString& key) { return Config()->ReadString(advDialog::SIZE_PATH, key, "<none>"); }
    void Store(const wxString& key, const wxString& value)
    {
        Config()->WriteString(advDialog::SIZE_PATH, key, value);
    }
};
} // namespace

TEST_F(advDialogTest, EscapeEndsAModalDialogWithCancel)
{
    advDialog* dialog = NewDialog();
    EXPECT_EQ(dialog->GetName(), "advDialog");
    EXPECT_EQ(RunModal(dialog, [dialog] { PressEscape(dialog); }), wxID_CANCEL);
    EXPECT_EQ(wxID_CANCEL, 5101);

    // Not modal: Escape goes on to the controls.
    dialog->Show();
    EXPECT_FALSE(PressEscape(dialog));
    dialog->Hide();

    // Escape turned off: the dialog stays until its OK handler ends it.
    dialog->SetEscapeCloses(false);
    bool stayed = false;
    EXPECT_EQ(RunModal(dialog,
                       [dialog, &stayed] {
                           PressEscape(dialog);
                           stayed = dialog->IsModal();
                           wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                           dialog->OnOk(ok);
                       }),
              wxID_OK);
    EXPECT_TRUE(stayed);
    dialog->SetEscapeCloses(true);
    EXPECT_EQ(RunModal(dialog,
                       [dialog] {
                           wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                           dialog->OnCancel(cancel);
                       }),
              wxID_CANCEL);
    delete dialog;
}

TEST_F(advDialogTest, StoredRectangleIsRestoredElseTwoThirdsCentred)
{
    const wxRect area = advTools::GetDisplayClientArea(frame);
    ASSERT_GE(area.width, 600);
    Store("kept", "10;10;500;400");
    advDialog* kept = NewDialog();
    kept->SetSizeKey("kept");
    EXPECT_EQ(kept->GetRect(), wxRect(10, 10, 500, 400));
    // Smaller than half the display: the minimum gives way to the stored size.
    EXPECT_EQ(kept->GetMinSize(), wxSize(std::min(500, area.width / 2), std::min(400, area.height / 2)));
    delete kept;

    // Off the right edge, wrong number of parts, not numbers, empty, no size:
    // ignored silently, two thirds of the display's work area, centred.
    const wxString bad[] = {wxString::Format("%d;10;500;400", area.GetRight() - 100), "-600;10;500;400",
                            "10;10;500", "10;10;500;400;1", "", "a;b;c;d", "10;10;5OO;400", "10;;500;400",
                            "10;10;0;400"};
    const wxSize twoThirds(area.width * 2 / 3, area.height * 2 / 3);
    const wxPoint centred(area.x + (area.width - twoThirds.x) / 2, area.y + (area.height - twoThirds.y) / 2);
    for (const wxString& value : bad)
    {
        SCOPED_TRACE(value.ToStdString());
        Store("bad", value);
        AssertCounter asserts;
        advDialog* dialog = NewDialog();
        EXPECT_FALSE(dialog->RestoreSize());
        dialog->SetSizeKey("bad");
        EXPECT_EQ(dialog->GetSize(), twoThirds);
        EXPECT_LE(std::abs(dialog->GetPosition().x - centred.x), 1);
        EXPECT_LE(std::abs(dialog->GetPosition().y - centred.y), 1);
        EXPECT_EQ(asserts.Count(), 0);
        dialog->SetSizeKey(""); // nothing written for this one
        delete dialog;
    }

    // The explicit forms: the given size, or the given rectangle.
    advDialog* sized = NewDialog();
    sized->SetSizeKey(420, 310, "absent");
    EXPECT_EQ(sized->GetSize(), wxSize(420, 310));
    EXPECT_EQ(sized->GetMinSize(), wxSize(420, 310));
    sized->SetSizeKey(30, 40, 420, 310, "absent2");
    EXPECT_EQ(sized->GetRect(), wxRect(30, 40, 420, 310));
    delete sized;
}

TEST_F(advDialogTest, DestructionStoresTheRectangleOnlyWithAKey)
{
    advDialog* keyless = NewDialog();
    EXPECT_FALSE(keyless->SaveSize());
    delete keyless;
    Config()->SetPath(advDialog::SIZE_PATH);
    EXPECT_EQ(Config()->GetNumberOfEntries(), 0u);

    advDialog* dialog = NewDialog();
    dialog->SetSizeKey(30, 40, 420, 310, "saved");
    dialog->Move(50, 60);
    delete dialog;
    EXPECT_EQ(Stored("saved"), "50;60;420;310");

    // Reopened at the stored rectangle.
    advDialog* again = NewDialog();
    again->SetSizeKey("saved");
    EXPECT_EQ(again->GetRect(), wxRect(50, 60, 420, 310));
    delete again;

    wxConfigBase* held = wxConfigBase::Set(nullptr);
    advDialog* unconfigured = NewDialog();
    unconfigured->SetSizeKey(30, 40, 420, 310, "nowhere");
    EXPECT_FALSE(unconfigured->RestoreSize());
    EXPECT_FALSE(unconfigured->SaveSize());
    delete unconfigured;
    wxConfigBase::Set(held);
}

TEST_F(advDialogTest, ShownAtTheStoredRectangleUnderAWindowManager)
{
    std::string managed;
    RT_REQUIRE_SERVICE("RT_WM_DISPLAY", managed);
    if (RunAgainOnDisplay(managed))
        return;
    Store("shown", "50;60;420;310");
    advDialog* dialog = NewDialog();
    dialog->SetSizeKey("shown");
    dialog->Show();
    const wxRect stored(50, 60, 420, 310);
    EXPECT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen() && dialog->GetRect() == stored; }, 5))
        << dialog->GetRect().x << "," << dialog->GetRect().y << " " << dialog->GetRect().width << "x"
        << dialog->GetRect().height;
    delete dialog;
}

TEST_F(advDialogTest, TemplateLayoutSaveAndFindDialog)
{
    myLibraries::Install({"adv_gui"});
    advDialog* dialog = NewDialog();
    advTemplateConsole* layout = dialog->GetTemplate(true);
    EXPECT_EQ(dialog->GetTemplate(false), layout);
    advTemplateMatrix* matrix = layout->AddMatrix("1", "1", "m", "main");
    dialog->SetSize(360, 240);
    dialog->SendSizeEvent();
    EXPECT_EQ(matrix->GetRect(), dialog->GetClientRect());

    auto* child = new wxPanel(dialog);
    EXPECT_EQ(advDialog::FindDialog(child), dialog);
    EXPECT_EQ(advDialog::FindDialog(frame), nullptr);

    AssertCounter asserts;
    EXPECT_FALSE(dialog->Save());
    EXPECT_FALSE(dialog->LoadTemplate("./res/absent.xml", "root/panel", "name", "x"));
    EXPECT_GE(asserts.Count(), 1);
    delete dialog;
}
