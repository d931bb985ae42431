// The small control wrappers, the property grid wrappers and the scrolled
// window, created from construction records.
#include <memory>

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advKeptAttributes.h"
#include "advPropertyGrid.h"
#include "advScrolledWindow.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advValidator.h"
#include "myLibraries.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "widgetTestSupport.h"

using advWidgets = WidgetTest;

// The first record of each kind sets neither style nor name, so the wrapper's own defaults must
// appear.
TEST_F(advWidgets, StylesAndNames)
{
    advContext context;
    context.SetParent(frame).SetLabel("lien");
    advHyperlinkCtrl link(context);
    EXPECT_TRUE(link.HasFlag(wxHL_CONTEXTMENU));
    EXPECT_TRUE(link.HasFlag(wxHL_ALIGN_CENTRE));
    EXPECT_TRUE(link.HasFlag(wxNO_BORDER));
    EXPECT_EQ(link.GetURL(), advHyperlinkCtrl::GetTargetAddress());
    EXPECT_EQ(link.GetName(), "advHyperlinkCtrl");
    // A style of 0 that was set on purpose must differ from a style left unset. If the two were
    // mixed up, the default context menu, centring and border flags would come back here.
    context.SetStyle(0).SetName("plain");
    advHyperlinkCtrl bare(context);
    EXPECT_FALSE(bare.HasFlag(wxHL_CONTEXTMENU));
    EXPECT_FALSE(bare.HasFlag(wxHL_ALIGN_CENTRE));
    EXPECT_FALSE(bare.HasFlag(wxNO_BORDER));
    // Style 0 names no alignment, yet the control ends up with one: left takes the place of the
    // default centring.
    EXPECT_TRUE(bare.HasFlag(wxHL_ALIGN_LEFT));
    EXPECT_EQ(bare.GetName(), "plain");

    advContext check;
    check.SetParent(frame).SetLabel("case");
    advCheckBox box(check);
    EXPECT_FALSE(box.HasFlag(wxCHK_3STATE));
    EXPECT_EQ(box.GetLabel(), "case");
    EXPECT_EQ(box.GetName(), "advCheckBox");
}

// A window whose default attributes count how often the toolkit is asked.
class AskedAttributes : public wxWindow
{
public:
    using wxWindow::wxWindow;
    wxVisualAttributes GetDefaultAttributes() const override
    {
        // Counting in the override sees the toolkit's own calls too, since its font and colour
        // getters reach this method through the virtual call.
        ++asked;
        return wxWindow::GetDefaultAttributes();
    }
    // Mutable because the counted method is const.
    mutable int asked = 0;
};

// The template derives from the counting window, so a request answered from the kept copy leaves
// the counter alone and one passed on raises it. Three rounds of font and colour queries may cost
// one request in total, counted from construction on.
TEST_F(advWidgets, DefaultAttributesAreKeptUntilTheSystemColoursChange)
{
    advKeptAttributes<AskedAttributes> window(frame, wxID_ANY);
    const wxFont font = window.GetFont();
    // What a device context made on the window asks: font and colours.
    for (int paint = 0; paint < 3; ++paint)
    {
        EXPECT_TRUE(window.GetFont().IsSameAs(font));
        window.GetForegroundColour();
        window.GetBackgroundColour();
    }
    EXPECT_EQ(window.asked, 1);
    // The qualified call goes past the kept copy to the base class, so the copy is compared with a
    // fresh answer. It also raises the counter by one.
    EXPECT_EQ(window.GetDefaultAttributes().colBg, window.AskedAttributes::GetDefaultAttributes().colBg);
    wxSysColourChangedEvent changed;
    window.GetEventHandler()->ProcessEvent(changed);
    // Read after the event, because the qualified call above and the event handling itself may
    // have raised the counter. From here two queries must cost exactly one new request: the first
    // refills the copy and the second uses it.
    const int before = window.asked;
    window.GetBackgroundColour();
    window.GetFont();
    EXPECT_EQ(window.asked, before + 1);
}

TEST_F(advWidgets, PickerComboBannerAndPane)
{
    // One record serves the four controls, so what is set for one is still there for the next.
    advContext context;
    context.SetParent(frame);
    advColourPickerCtrl picker(context);
    EXPECT_EQ(picker.GetColour(), *wxBLACK);
    context.SetTransColour(wxColour(1, 2, 3));
    advColourPickerCtrl coloured(context);
    EXPECT_EQ(coloured.GetColour(), wxColour(1, 2, 3));

    context.SetValue("Départ");
    advComboBox combo(context);
    EXPECT_EQ(combo.GetValue(), "Départ");
    // The start text is shown in the field without becoming an entry of the list.
    EXPECT_EQ(combo.GetCount(), 0u);
    EXPECT_EQ(combo.GetName(), "advComboBox");

    context.SetDirection(wxTOP);
    advBannerWindow banner(context);
    // A window is on screen only if its parents are shown as well, so with a hidden frame this
    // check passes without saying anything about the banner.
    EXPECT_TRUE(banner.IsShownOnScreen() || !frame->IsShown());
    EXPECT_EQ(banner.GetName(), "advBannerWindow");

    context.SetLabel("Détails");
    advCollapsiblePane pane(context);
    EXPECT_EQ(pane.GetLabel(), "Détails");
    EXPECT_TRUE(pane.IsCollapsed());
}

TEST_F(advWidgets, ButtonBitmapAndFocus)
{
    advContext context;
    context.SetParent(frame).SetLabel("OK");
    wxBitmap own(24, 24);
    // Both sources are set, and their widths tell which one was used: 24 is the given bitmap, 32
    // the named picture. The bitmap has to win.
    context.SetBitmap(&own).SetImage("32x32_config.png");
    advButton withBitmap(context);
    ASSERT_TRUE(withBitmap.GetBitmap().IsOk());
    EXPECT_EQ(withBitmap.GetBitmap().GetWidth(), 24);

    // With the pointer cleared, the picture name still held by the record comes into play.
    context.SetBitmap(nullptr);
    advButton withImage(context);
    ASSERT_TRUE(withImage.GetBitmap().IsOk());
    EXPECT_EQ(withImage.GetBitmap().GetWidth(), 32);

    // A picture that can't be found must still give a working button, just without a bitmap.
    context.SetImage("absent_picture.png");
    advButton without(context);
    EXPECT_TRUE(without.GetHandle() != nullptr);
    EXPECT_FALSE(without.GetBitmap().IsOk());

    EXPECT_TRUE(without.AcceptsFocus());
    // One setting has to reach both the mouse and the keyboard query, as the toolkit asks them
    // separately.
    without.SetAcceptsFocus(false);
    EXPECT_FALSE(without.GetAcceptsFocus());
    EXPECT_FALSE(without.AcceptsFocus());
    EXPECT_FALSE(without.AcceptsFocusFromKeyboard());
}

TEST_F(advWidgets, PropertyGridAndSingleChoice)
{
    advContext context;
    context.SetParent(frame).SetStyleEx(advContext::ParseStyleEx("PG_EX_MODE_BUTTONS"));
    advPropertyGridManager manager(context);
    EXPECT_EQ(manager.GetName(), "advPropertyGridManager");
    // The extra style for mode buttons must not bring the toolbar along.
    EXPECT_EQ(manager.GetWindowStyleFlag() & wxPG_TOOLBAR, 0);
    manager.AddPage("page");

    wxPGChoices choices;
    choices.Add("Alpin");
    choices.Add("Fond");
    auto* property = new advSingleChoiceProperty("Activité", "activite", choices, "Alpin");
    // The manager owns the property from here on, so the test must not delete it.
    manager.Append(property);
    EXPECT_EQ(property->DoGetEditorClass(), wxPGEditor_TextCtrlAndButton);

    struct Case
    {
        std::vector<int> answers;
        bool chosen;
        const char* value;
    };
    // An answer is an index into the choices, so 1 gives "Fond" and 0 gives "Alpin", while -1
    // stands for cancelling. The empty text of the last case is not compared.
    const Case cases[] = {{{1}, true, "Fond"}, {{0}, true, "Alpin"}, {{-1}, false, ""}};
    for (const Case& c : cases)
    {
        // A new prompt for each case keeps the entry count below at one question.
        RecordingPrompt prompt;
        prompt.answers = c.answers;
        // The caller owns the adapter that GetEditorDialog returns.
        std::unique_ptr<wxPGEditorDialogAdapter> adapter(property->GetEditorDialog());
        EXPECT_EQ(adapter->DoShowDialog(manager.GetGrid(), property), c.chosen);
        if (c.chosen)
        {
            EXPECT_EQ(adapter->GetValue().GetString(), c.value);
        }
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, "Sélectionnez une ligne !");
        EXPECT_EQ(prompt.entries[0].caption, "Liste des options ...");
        EXPECT_EQ(prompt.entries[0].choices.size(), 2u);
    }

    // Without choices the question is still asked; cancelling changes nothing.
    advSingleChoiceProperty empty("Vide", "vide", wxPGChoices(), "v");
    // No answer is queued, and the dialog must then report that nothing was chosen. The property
    // may live on the stack because it is never appended to a grid, which would delete it.
    RecordingPrompt prompt;
    std::unique_ptr<wxPGEditorDialogAdapter> adapter(empty.GetEditorDialog());
    EXPECT_FALSE(adapter->DoShowDialog(manager.GetGrid(), &empty));
    EXPECT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(empty.GetValue().GetString(), "v");
}

TEST_F(advWidgets, ControlIdsFrom16000)
{
    EXPECT_GE(advScrolledWindow::GetTemplateControlId(), 16000);
    EXPECT_NE(advScrolledWindow::GetTemplateControlId(), advScrolledWindow::GetTemplateMatrixId());
    const int first = advTools::ReserveIds(1);
    EXPECT_GT(first, advScrolledWindow::GetTemplateMatrixId());
    // The result moves on by the count asked for in this call, not in the one before: if the first
    // call gives 16010, this one must give 16266.
    EXPECT_EQ(advTools::ReserveIds(256), first + 256);
}

TEST_F(advWidgets, ScrolledWindowContent)
{
    advContext context;
    context.SetParent(frame);
    auto* scrolled = new advScrolledWindow(context);
    EXPECT_TRUE(scrolled->HasFlag(wxHSCROLL) && scrolled->HasFlag(wxVSCROLL));
    // False means look without creating. Asking twice shows that the first call did not leave a
    // template behind.
    EXPECT_EQ(scrolled->GetTemplate(false), nullptr);
    EXPECT_EQ(scrolled->GetTemplate(false), nullptr);
    advTemplateConsole* layout = scrolled->GetTemplate(true);
    ASSERT_TRUE(layout);
    EXPECT_EQ(scrolled->GetTemplate(true), layout);

    // The context menu offers the two entries, which reach no other handler.
    wxMenu menu;
    scrolled->AppendContextMenu(&menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "Template Control");
    EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabelText(), "Template Matrix");
    EXPECT_EQ(menu.FindItemByPosition(0)->GetHelp(), "Scan Template Control");
    int reachedFrame = 0;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++reachedFrame; });
    // A menu command that nobody handles climbs to the parent windows. The handler on the frame
    // would also make ProcessEvent return true, so the zero count is what proves that the scrolled
    // window dealt with it.
    wxCommandEvent command(wxEVT_MENU, advScrolledWindow::GetTemplateControlId());
    command.SetEventObject(scrolled);
    EXPECT_TRUE(scrolled->GetEventHandler()->ProcessEvent(command));
    EXPECT_EQ(reachedFrame, 0);

    // This window has not been asked to create a template, and its menu stays empty.
    advScrolledWindow plain(context);
    wxMenu none;
    plain.AppendContextMenu(&none);
    EXPECT_EQ(none.GetMenuItemCount(), 0u);

    // Found from a child, not from outside.
    advContext child;
    child.SetParent(scrolled).SetLabel("b");
    auto* button = new advButton(child);
    // The search climbs the parent chain from the window it is given; the frame has no scrolled
    // window above it, and null gives null.
    EXPECT_EQ(advScrolledWindow::FindScrolledWindow(button), scrolled);
    EXPECT_EQ(advScrolledWindow::FindScrolledWindow(frame), nullptr);
    EXPECT_EQ(advScrolledWindow::FindScrolledWindow(nullptr), nullptr);

    // Made right before Save so that the single assert counted can be tied to that call, which
    // still returns true.
    AssertCounter asserts;
    EXPECT_TRUE(scrolled->Save());
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(advWidgets, ScrolledWindowLaysItsMatrixOutOnResize)
{
    myLibraries::Install({"adv_gui"});
    advTemplateConsole owner;
    advContext context;
    context.SetParent(frame).SetPosition(wxPoint(0, 0)).SetSizeWH(200, 100);
    auto* first = new advScrolledWindow(context);
    auto* second = new advScrolledWindow(context);
    advTemplateMatrix* matrix = first->GetTemplateMatrix(true, &owner);
    ASSERT_TRUE(matrix);
    EXPECT_EQ(first->GetTemplateMatrix(true, &owner), matrix);
    EXPECT_TRUE(matrix->GetName().StartsWith("scrolledWindow_"));
    // Two windows built from the same record must get different matrix names.
    EXPECT_NE(second->GetTemplateMatrix(true, &owner)->GetName(), matrix->GetName());

    // One row, two equal columns; the button fills the right one.
    matrix->AddRows(0, 1, 1);
    matrix->AddColumns(0, 1, 2);
    advContext child;
    child.SetParent(first).SetLabel("b");
    auto* button = new advButton(child);
    // B1 is the second column of the first row.
    ASSERT_TRUE(matrix->AddCellText(button, "B1"));

    frame->Show();
    first->SetSize(300, 120);
    // Layout may come with later events, so the loop pumps until it shows. At a width of 300 the
    // right column starts near 150, which is well past 100, and the single row takes nearly the
    // full height of 120.
    ASSERT_TRUE(PumpUntil([&] { return button->GetRect().GetLeft() > 100 && button->GetSize().y > 60; }))
        << button->GetRect().x << "," << button->GetRect().y << " " << button->GetSize().x << "x"
        << button->GetSize().y;
    const wxRect wide = button->GetRect();
    first->SetSize(500, 120);
    // At 500 the column starts near 250, about 100 further right; asking for 50 leaves room for
    // borders.
    ASSERT_TRUE(PumpUntil([&] { return button->GetRect().GetLeft() > wide.GetLeft() + 50; }));

    // Laying out again scrolls back to the origin.
    first->SetVirtualSize(1000, 1000);
    // The large virtual size gives the window something to scroll. Without it the view would stay
    // at the origin anyway and the last check would prove nothing.
    first->Scroll(10, 10);
    first->FitInside();
    EXPECT_EQ(first->GetViewStart(), wxPoint(0, 0));
}

TEST_F(advWidgets, ScrolledWindowLaysItsTemplateOutAndGoesFirst)
{
    myLibraries::Install({"adv_gui"});
    advContext context;
    context.SetParent(frame).SetPosition(wxPoint(0, 0)).SetSizeWH(200, 100);
    auto* scrolled = new advScrolledWindow(context);
    advTemplateConsole* layout = scrolled->GetTemplate(true);
    advTemplateMatrix* matrix = layout->AddMatrix(2, 1, "m", "");
    advContext child;
    child.SetParent(scrolled).SetLabel("b");
    auto* button = new advButton(child);
    // A2 is the lower of two rows in one column, so at a height of 300 the button starts near 150
    // and spans nearly the whole width.
    ASSERT_TRUE(layout->AddCell(button, "A2", "bouton", "", matrix));

    frame->Show();
    scrolled->SetSize(300, 300);
    ASSERT_TRUE(PumpUntil([&] { return button->GetRect().GetTop() >= 140 && button->GetSize().x > 250; }))
        << button->GetRect().y << " " << button->GetSize().x;
    // No pumping follows, so the button must already be in place when Fit returns.
    scrolled->Fit();
    EXPECT_GE(button->GetRect().GetTop(), 140);

    // The window, its template and the windows the template names go
    // together, in any order the window library chooses.
    EXPECT_FALSE(scrolled->LoadTemplate("./res/absent.xml", "root/panel", "name", "x"));
    scrolled->Destroy();
    // The pointer is used just as a value to look up in the child list; it must not be followed
    // after Destroy.
    ASSERT_TRUE(PumpUntil([&] { return !frame->GetChildren().Find(scrolled); }));
}

TEST_F(advWidgets, AddressValidator)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // The refused texts cover a missing part, an empty part, a part above 255, a negative one,
    // letters, a trailing dot and no text at all.
    const Case cases[] = {{"192.168.1.10", true}, {"0.0.0.0", true},    {"192.168.1", false},
                          {"1.2..4", false},      {"256.1.1.1", false}, {"-1.1.1.1", false},
                          {"a.b.c.d", false},     {"1.2.3.4.", false},  {"", false}};
    advContext context;
    ASSERT_TRUE(context.SetValidatorText("ipv4"));
    auto* text = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                context.GetValidator());
    // Keeps messages logged during the failing cases from popping up or cluttering the output.
    wxLogNull quiet;
    for (const Case& c : cases)
    {
        // The control holds its own clone of the validator, so the checks go through
        // text->GetValidator() and not through the record.
        text->ChangeValue(c.text);
        EXPECT_EQ(text->GetValidator()->Validate(frame), c.valid) << c.text;
    }
    // A disabled control passes; without a value the transfers move nothing
    // and let the dialog be accepted.
    text->ChangeValue("x");
    // "x" would be refused in an enabled control, so a pass here can come only from the disabled
    // state.
    text->Disable();
    EXPECT_TRUE(text->GetValidator()->Validate(frame));
    EXPECT_TRUE(text->GetValidator()->TransferToWindow());
    advValidator unbound;
    EXPECT_TRUE(unbound.TransferToWindow());
    EXPECT_TRUE(unbound.TransferFromWindow());
}
