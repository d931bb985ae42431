// Windows built from templates in a real window library: the controls of
// a dialog template with nested boxes and a scrolled window, their places
// after layout and Fit, the look-ups and values by name, conditions, "lua",
// "call" with in-file and external options, the exact warning lines, and the
// question asked when the generated code fails.
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/collpane.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advGrid.h"
#include "advGridMessage.h"
#include "advPanel.h"
#include "advScrolledWindow.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTextCtrlButton.h"
#include "luaApp.h"
#include "luaAppTestSupport.h"
#include "luaGraphics.h"
#include "luaTemplate.h"
#include "luaWnd.h"
#include "myLibraries.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "testX11.h"

namespace
{
// Load puts this before each text, and the option file starts with it too, so the tests write
// their templates from the root element on.
const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Three columns of 100 px; rows of 30 px but the fourth (80) and fifth (60).
const char kDialog[] =
    "<root><panel name=\"all\">\n"
    "  <lua>template.AddColumn(nil, tpl, group, '100px', 3)\n"
    "       template.AddRow(nil, tpl, group, '30px', 3)\n"
    "       template.AddRow(nil, tpl, group, '80px', 1)\n"
    "       template.AddRow(nil, tpl, group, '60px', 1)\n"
    "       template.AddRow(nil, tpl, group, '30px', 1)\n"
    "       built = 'oui'</lua>\n"
    "  <textctrl name=\"nom\" cell=\"A1\"/>\n"
    "  <spinctrl name=\"age\" cell=\"B1\"/>\n"
    "  <combobox name=\"choix\" cell=\"C1\"/>\n"
    "  <statictext name=\"titre\" cell=\"A2\" label=\"Titre\"/>\n"
    "  <statictext name=\"cache\" cell=\"B2\" cond=\"1 == 2\" label=\"non\"/>\n"
    "  <statictext name=\"montre\" cell=\"C2\" cond=\"built == 'oui'\" label=\"oui\"/>\n"
    "  <option id=\"local\"><textctrl name=\"optLocal\" cell=\"A3\"/></option>\n"
    "  <call option=\"local\"/>\n"
    "  <call option=\"externe\" file=\"@OPTIONS@\"/>\n"
    "  <panel name=\"sous\" cell=\"C3\"/>\n"
    "  <staticbox name=\"cadre\" cell=\"A4..B4\" label=\"Cadre\">\n"
    "    <lua>template.AddRow(matrix, tpl, group, '30px', 1)\n"
    "         template.AddColumn(matrix, tpl, group, '1', 2)</lua>\n"
    "    <textctrl name=\"dedans\" cell=\"A1\"/>\n"
    "    <checkbox name=\"coche\" cell=\"B1\" label=\"Coche\"/>\n"
    "  </staticbox>\n"
    "  <scrolledwindow name=\"defile\" cell=\"C4\">\n"
    "    <lua>template.AddRow(matrix, tpl, group, '20px', 1)\n"
    "         template.AddColumn(matrix, tpl, group, '50px', 1)</lua>\n"
    "    <statictext name=\"dansDefile\" cell=\"A1\" label=\"d\"/>\n"
    "  </scrolledwindow>\n"
    "  <grid name=\"tableau\" cell=\"A5..C5\"/>\n"
    "  <collapsiblepane name=\"pli\" cell=\"A6\" label=\"Plus\"/>\n"
    "  <gridmessage name=\"messages\" cell=\"B6\"/>\n"
    "  <searchctrl name=\"recherche\" cell=\"C6\"/>\n"
    "</panel></root>\n";

// Load writes this file when a text holds the "@OPTIONS@" marker. Its control goes to B3, next to
// the A3 of the dialog's own option, so both options can be seen in one row.
const char kOptions[] = "<edition><option id=\"externe\"><textctrl name=\"optFile\" cell=\"B3\"/></option></edition>";

// The named construction kinds taken out for the scope's life, as in a
// program built without the library that registers them.
class WithoutKinds
{
public:
    // Two copies are at work: the kinds are erased from the second one, while the first stays
    // whole for the destructor.
    explicit WithoutKinds(std::initializer_list<const char*> kinds) : m_saved(advContext::SaveRegistrations())
    {
        advContext::Registrations fewer = m_saved;
        for (const char* kind : kinds)
            fewer.kinds.erase(kind);
        advContext::RestoreRegistrations(fewer);
    }
    // Puts the complete saved set back, which also drops any registration made during the scope.
    // Copying is forbidden because a copy would restore the set a second time, at its own end.
    ~WithoutKinds() { advContext::RestoreRegistrations(m_saved); }
    WithoutKinds(const WithoutKinds&) = delete;
    WithoutKinds& operator=(const WithoutKinds&) = delete;

private:
    advContext::Registrations m_saved;
};

// Each test gets a new frame with a dialog in it. Load builds a template text into the dialog,
// Template() gives the result, and the frame's pane collects the messages written meanwhile. Load
// may be called several times in a test: the dialog stays the same, and so does a template that
// was stopped.
class AdvTemplateTest : public ::testing::Test
{
protected:
    // Runs once for the suite, so the registrations are shared by its tests. A test that takes
    // some away has to give them back, which is what WithoutKinds is for.
    static void SetUpTestSuite()
    {
        // The construction kinds the templates name, the script libraries
        // their code calls and the templates bound to windows.
        myLibraries::Install({"lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window", "adv_grid",
                              "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd"});
    }

    AdvTemplateTest()
    {
        // The frame comes first because the dialog takes it as its parent through the context.
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
        advContext context;
        context.SetParent(frame);
        dialog = new advDialog(context);
    }
    ~AdvTemplateTest() override
    {
        // The application lets go of the frame before the frame is destroyed, so it keeps no
        // pointer to a deleted window.
        advApp::GetApp()->RemoveFrame(frame);
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        // Destroy on a top-level window only queues the deletion, which is why the loop above can
        // walk the list while calling it. The events must then be pumped until the windows are
        // really gone, or they would live on into the next test.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
    }

    // Loads the panel of the text into the dialog's template.
    bool Load(const std::string& text, const wxString& name = "all")
    {
        // The header is added before the marker is searched, so the position found counts in the
        // complete text. A text without the marker gets no option file.
        std::string xml = kHeader + text;
        const std::string marker = "@OPTIONS@";
        if (const size_t at = xml.find(marker); at != std::string::npos)
        {
            // Option files are read from the edition folder only.
            wxMkdir(folder.File("edition"));
            folder.Write("edition/options.xml", std::string(kHeader) + kOptions);
            xml.replace(at, marker.size(), "./edition/options.xml");
        }
        return dialog->LoadTemplate(folder.Write("dialog.xml", xml), "root/panel", "name", name);
    }
    // Null when the dialog has no template or one of another class; tests that depend on it assert
    // it first.
    advTemplate* Template() { return dynamic_cast<advTemplate*>(dialog->GetTemplate(false)); }
    // The lines in the order they were written, without their message type, so that they can be
    // compared one by one.
    wxArrayString PaneTexts() const
    {
        wxArrayString texts;
        for (const auto& [line, type] : frame->pane->lines)
            texts.Add(line);
        return texts;
    }

    // Must stay above the data folder member, which is built from this one's path: members are
    // constructed in the order of their declaration and destroyed in reverse.
    TempFolder folder;
    // Option files are read from the edition folder of the data folder.
    DataFolder data{folder.path};
    HostFrame* frame = nullptr;
    advDialog* dialog = nullptr;
};
} // namespace

TEST_F(AdvTemplateTest, ADialogTemplateBuildsItsControlsInTheirCells)
{
    ASSERT_TRUE(Load(kDialog));
    advTemplate* tpl = Template();
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->GetParent(), dialog);
    EXPECT_TRUE(tpl->GetLuaApp(false));
    // The panel's code has to run before the controls after it are built: the condition of
    // "montre" reads this global.
    EXPECT_EQ(tpl->GetLuaConsole(false)->GetGlobalString("built", ""), "oui");
    // Any line in the pane would be a warning about the template; joining them shows which one
    // when this fails.
    EXPECT_TRUE(PaneTexts().empty()) << wxJoin(PaneTexts(), '\n');

    // Typed look-ups: the class asked for, null for another class.
    EXPECT_TRUE(tpl->GetTextCtrl("nom"));
    EXPECT_TRUE(tpl->GetSpinCtrl("age"));
    EXPECT_TRUE(tpl->GetComboBox("choix"));
    EXPECT_FALSE(tpl->GetTextCtrl("choix"));
    EXPECT_FALSE(tpl->GetTextCtrl("absent"));
    EXPECT_TRUE(tpl->GetStaticText("titre"));
    EXPECT_TRUE(tpl->GetStaticBox("cadre"));
    EXPECT_TRUE(tpl->GetCheckBox("coche"));
    EXPECT_TRUE(tpl->GetScrolledWindow("defile"));
    EXPECT_TRUE(tpl->GetGrid("tableau"));
    EXPECT_TRUE(tpl->GetGridMessage("messages"));
    // The message grid answers to both look-ups: a control is also found under the class it
    // derives from.
    EXPECT_TRUE(tpl->GetGrid("messages"));
    EXPECT_TRUE(tpl->GetCollapsiblePane("pli"));
    EXPECT_TRUE(tpl->GetObjectAs<advPanel>("sous"));
    // The condition: one of the two labels only.
    EXPECT_FALSE(tpl->HasObjectName("cache"));
    EXPECT_TRUE(tpl->GetStaticText("montre"));
    // Options from the template itself and from another file.
    EXPECT_TRUE(tpl->GetTextCtrl("optLocal"));
    // This control comes from the file Load wrote, the one before it from the option element
    // inside the panel.
    EXPECT_TRUE(tpl->GetTextCtrl("optFile"));

    // Containers take their children over.
    EXPECT_EQ(tpl->GetTextCtrl("dedans")->GetParent(), tpl->GetStaticBox("cadre"));
    EXPECT_EQ(tpl->GetStaticText("dansDefile")->GetParent(), tpl->GetScrolledWindow("defile"));
    EXPECT_EQ(tpl->GetTextCtrl("nom")->GetParent(), dialog);
    // The check box is a child of the static box, not of the dialog, so the search has to climb
    // through more than one parent.
    EXPECT_EQ(advTemplate::FindTemplateOfWindow(tpl->GetCheckBox("coche")), tpl);

    // Layout in the client area; the box lays its children out inside itself.
    dialog->SetClientSize(300, 260);
    // The client size set above is exactly the content: 3 x 100 wide, and 30 + 30 + 30 + 80 + 60 +
    // 30 = 260 high.
    dialog->FitInside();
    EXPECT_EQ(tpl->GetTextCtrl("nom")->GetRect(), wxRect(0, 0, 100, 30));
    EXPECT_EQ(tpl->GetSpinCtrl("age")->GetRect(), wxRect(100, 0, 100, 30));
    // Three rows of 30 put row 4 at 90. A4..B4 covers two columns of 100 and the row's height of
    // 80; row 5 then starts at 90 + 80 = 170.
    EXPECT_EQ(tpl->GetStaticBox("cadre")->GetRect(), wxRect(0, 90, 200, 80));
    EXPECT_EQ(tpl->GetGrid("tableau")->GetRect(), wxRect(0, 170, 300, 60));
    // Cells of the box count from its inner rectangle, which leaves out the frame and the label,
    // so the first cell starts at that rectangle's corner and not at 0, 0.
    const wxRect inner = static_cast<advStaticBox*>(tpl->GetStaticBox("cadre"))->GetInnerRect();
    const wxRect inside = tpl->GetTextCtrl("dedans")->GetRect();
    EXPECT_EQ(inside.GetPosition(), inner.GetPosition());
    EXPECT_EQ(inside.height, 30);
    // The two columns share the inner width by equal weights. The sum is compared rather than each
    // half, because an odd width cannot be split evenly.
    EXPECT_EQ(inside.width + tpl->GetCheckBox("coche")->GetRect().width, inner.width);

    // A label lower than its row is centred vertically at its own height.
    wxStaticText* title = tpl->GetStaticText("titre");
    const int best = title->GetBestSize().GetHeight();
    // The label's own height depends on the theme. If it filled the row there would be nothing to
    // centre and the next check would prove little.
    ASSERT_LT(best, 30);
    // Row 2 starts at 30, and half of the free height goes above the label: a best height of 17
    // gives 30 + (30 - 17) / 2 = 36, with the integer division rounding down.
    EXPECT_EQ(title->GetRect(), wxRect(0, 30 + (30 - best) / 2, 100, best));
    // Resizing lays the content out again.
    dialog->SetClientSize(600, 260);
    dialog->SendSizeEvent();
    // The columns are fixed in pixels, so doubling the client width must not stretch them: A5..C5
    // keeps its 300.
    EXPECT_EQ(tpl->GetGrid("tableau")->GetRect(), wxRect(0, 170, 300, 60));
}

TEST_F(AdvTemplateTest, StaticTextIsCentredInItsCell)
{
    // The toolkit's theme gives no label under 17 px: a label of 13 px is pinned.
    class Label13 : public wxStaticText
    {
    public:
        // The base constructor runs before this class's override is in force, so a size it cached
        // would be the base class's. Dropping that size makes the next request reach the override
        // below.
        Label13(wxWindow* parent) : wxStaticText(parent, wxID_ANY, "x") { InvalidateBestSize(); }
        wxSize DoGetBestSize() const override { return wxSize(20, 13); }
    };
    ASSERT_TRUE(Load("<root><panel name=\"t\"><lua>template.AddColumn(nil, tpl, group, '80px', 1)\n"
                     "template.AddRow(nil, tpl, group, '30px', 2)</lua></panel></root>",
                     "t"));
    advTemplate* tpl = Template();
    auto* label = new Label13(dialog);
    // The label is put in its cell by code, so the panel text needs only the column and the rows.
    ASSERT_TRUE(tpl->AddCell(label, "A2", "s", "main", nullptr));
    tpl->FitInside(wxRect(0, 0, 80, 60), wxString(), true);
    // A2 starts at 30 and leaves 30 - 13 = 17 free, of which 17 / 2 = 8 goes above: 38. The width
    // is the whole cell's 80, not the label's best width of 20.
    EXPECT_EQ(label->GetRect(), wxRect(0, 38, 80, 13));
}

TEST_F(AdvTemplateTest, ACellNarrowerThanItsPaddingsGivesItsWindowNoRoom)
{
    // Paddings wider than their track leave a negative cell: the window gets
    // no room, neither a negative size nor (for -1) its best one.
    ASSERT_TRUE(Load("<root><panel name=\"p\"><lua>template.AddColumn(nil, tpl, group, '80px', 1)\n"
                     "template.AddRow(nil, tpl, group, '30px', 1)</lua></panel></root>",
                     "p"));
    advTemplate* tpl = Template();
    auto* text = new wxTextCtrl(dialog, wxID_ANY, "texte");
    // Created before the first SetObjectRect, so that a complaint of the toolkit about that call
    // is counted.
    const ToolkitCriticals criticals;
    // A cell without room is not a failure: the call still returns true, the position is kept and
    // both sizes become 0.
    ASSERT_TRUE(tpl->SetObjectRect(text, wxRect(10, 20, -6, -1)));
    EXPECT_EQ(text->GetRect(), wxRect(10, 20, 0, 0));
    EXPECT_EQ(criticals.Count(), 0);
    // The same window takes a normal rectangle afterwards, so the zero size does not stick.
    ASSERT_TRUE(tpl->SetObjectRect(text, wxRect(10, 20, 50, 25)));
    EXPECT_EQ(text->GetRect(), wxRect(10, 20, 50, 25));
}

TEST_F(AdvTemplateTest, FitSizesTheWindowToItsContent)
{
    // Content of 400 x 300 pixels: the client area takes exactly that, the
    // window that plus its decorations (416 x 339 with 16 x 39 of them).
    ASSERT_TRUE(Load("<root><panel name=\"f\"><lua>template.AddColumn(nil, tpl, group, '400px', 1)\n"
                     "template.AddRow(nil, tpl, group, '300px', 1)</lua>"
                     "<textctrl name=\"t\" cell=\"A1\"/></panel></root>",
                     "f"));
    advTemplate* tpl = Template();
    // Measured on the real window before Fit, because the decorations depend on the system. The
    // expected outer size is built from this difference instead of fixed numbers.
    const wxSize decoration = dialog->GetSize() - dialog->GetClientSize();
    tpl->Fit();
    EXPECT_EQ(dialog->GetClientSize(), wxSize(400, 300));
    EXPECT_EQ(dialog->GetSize(), wxSize(400, 300) + decoration);
    EXPECT_EQ(tpl->GetTextCtrl("t")->GetRect(), wxRect(0, 0, 400, 300));
    // The matrix's content size counts to its last pixel.
    EXPECT_EQ(tpl->GetSizeComputeMax(wxString()), wxSize(399, 299));
}

TEST_F(AdvTemplateTest, AScrolledWindowFitsItsTemplateToItsVirtualArea)
{
    advContext context;
    context.SetParent(dialog).SetSize(wxSize(200, 100));
    auto* scrolled = new advScrolledWindow(context);
    // Written here rather than by Load, which builds only into the dialog; this template belongs
    // to the scrolled window itself.
    const wxString file = folder.Write("scrolled.xml", std::string(kHeader) +
                                                          "<root><panel name=\"s\"><lua>"
                                                          "template.AddColumn(nil, tpl, group, '1', 2)\n"
                                                          "template.AddRow(nil, tpl, group, '1', 1)</lua>"
                                                          "<textctrl name=\"t\" cell=\"B1\"/></panel></root>");
    ASSERT_TRUE(scrolled->LoadTemplate(file, "root/panel", "name", "s"));
    auto* tpl = dynamic_cast<advTemplate*>(scrolled->GetTemplate(false));
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->GetParent(), scrolled);
    // Larger than the window's own 200 x 100, so the layout shows which of the two sizes was used.
    scrolled->SetVirtualSize(500, 400);
    tpl->Fit();
    // Two columns of equal weight share the virtual width, 500 / 2 = 250 each, so B1 starts at
    // 250. The single row takes the full 400.
    EXPECT_EQ(tpl->GetTextCtrl("t")->GetRect(), wxRect(250, 0, 250, 400));
    EXPECT_EQ(advTemplate::FindTemplateOfWindow(tpl->GetTextCtrl("t")), tpl);
    // The frame is an ancestor of the dialog and of the scrolled window, but carries no template;
    // the search goes up from a window, never down into its children.
    EXPECT_EQ(advTemplate::FindTemplateOfWindow(frame), nullptr);
}

TEST_F(AdvTemplateTest, ValuesByNameWhateverTheControl)
{
    ASSERT_TRUE(Load(kDialog));
    advTemplate* tpl = Template();
    EXPECT_TRUE(tpl->SetValue("nom", "Dupont"));
    EXPECT_EQ(tpl->GetValue("nom"), "Dupont");
    // The value is set on the control itself and read back as text; the next lines go the other
    // way, from text to number.
    tpl->GetSpinCtrl("age")->SetValue(7);
    EXPECT_EQ(tpl->GetValue("age"), "7");
    EXPECT_TRUE(tpl->SetValue("age", "12"));
    EXPECT_EQ(tpl->GetSpinCtrl("age")->GetValue(), 12);
    EXPECT_TRUE(tpl->SetValue("choix", "B"));
    EXPECT_EQ(tpl->GetValue("choix"), "B");
    EXPECT_TRUE(tpl->SetValue("titre", "Nouveau"));
    EXPECT_EQ(tpl->GetStaticText("titre")->GetLabel(), "Nouveau");
    EXPECT_TRUE(tpl->SetValue("recherche", "Mar"));
    EXPECT_EQ(tpl->GetValue("recherche"), "Mar");
    // The search fields learn their completion column.
    EXPECT_EQ(tpl->SetSearchTarget(nullptr, "Nom"), 1);
    EXPECT_EQ(dynamic_cast<advSearchCtrl*>(tpl->GetSearchCtrl("recherche"))->GetAutoCompleteColumn(), "Nom");
    EXPECT_TRUE(tpl->SetValue("dedans", "abc"));
    EXPECT_EQ(tpl->GetValueOr("dedans", "z"), "abc");
    // The fallback is for a missing name only; the line before shows a present control's value
    // winning over it.
    EXPECT_EQ(tpl->GetValueOr("absent", "z"), "z");
    EXPECT_FALSE(tpl->SetValue("absent", "1"));
    EXPECT_TRUE(tpl->EnableWindow("nom", false));
    EXPECT_FALSE(tpl->GetTextCtrl("nom")->IsEnabled());
    EXPECT_FALSE(tpl->EnableWindow("absent", false));
    {
        // Three calls, three assertions: reading an unknown name, reading the check box and
        // writing to it. A check box has no value by name, so asking for one is treated like a
        // wrong name. The counter is confined to this block, so it covers these calls alone.
        AssertCounter asserts;
        EXPECT_EQ(tpl->GetValue("absent"), "");
        EXPECT_EQ(tpl->GetValue("coche"), "");
        EXPECT_FALSE(tpl->SetValue("coche", "1"));
        EXPECT_EQ(asserts.Count(), 3);
    }
}

TEST_F(AdvTemplateTest, FieldsWithAButtonByName)
{
    // No code, rows or cells: the controls exist only to be found by name.
    ASSERT_TRUE(Load("<root><panel name=\"b\"><searchctrlbutton name=\"code\"/><textctrlbutton name=\"image\"/>"
                     "<searchctrl name=\"seul\"/></panel></root>",
                     "b"));
    advTemplate* tpl = Template();
    auto* code = tpl->GetObjectAs<advSearchCtrlButton>("code");
    auto* image = tpl->GetObjectAs<advTextCtrlButton>("image");
    ASSERT_TRUE(code && image);
    EXPECT_TRUE(tpl->SetValue("code", "FRA"));
    // The value goes through the outer control into the search field it contains.
    EXPECT_EQ(code->GetSearchCtrl()->GetValue(), "FRA");
    EXPECT_EQ(tpl->GetValue("code"), "FRA");
    EXPECT_TRUE(tpl->SetValue("image", "logo.png"));
    EXPECT_EQ(image->GetValue(), "logo.png");
    EXPECT_EQ(tpl->GetValue("image"), "logo.png");
    // The search field inside the panel learns the completion column too.
    EXPECT_EQ(tpl->SetSearchTarget(nullptr, "Code"), 2);
    EXPECT_EQ(code->GetSearchCtrl()->GetAutoCompleteColumn(), "Code");
}

TEST_F(AdvTemplateTest, FaultsOfTheTemplateAreExactWarningLines)
{
    // The page engine's kinds are named without the page engine.
    WithoutKinds withoutPageEngine({"editor", "vpeditor", "wndtext", "wndimage", "banner"});
    // Loading succeeds in spite of six faults: each one writes its line and the build goes on with
    // the next element.
    ASSERT_TRUE(Load("<root><panel name=\"w\"><Button name=\"b\"/><textctrl name=\"t\" foo=\"bar\"/>"
                     "<wnd bad=\"1\"/><call option=\"nope\"/><call option=\"x\" file=\"./edition/absent.xml\"/>"
                     "<wndtext name=\"v\"/><editor name=\"ed\"><textctrl name=\"in\"/></editor></panel></root>",
                     "w"));
    const wxArrayString texts = PaneTexts();
    // In the order of the elements in the text. "Button" is unknown because of its capital letter,
    // as keys are matched by case. A missing "wndtext" has a message of its own, while a missing
    // "editor" is reported as an unknown kind.
    const char* const expected[] = {"advTemplateConsole::NodeChildren() : unknown key Button",
                                    "advTemplateConsole::NodeAttr() : unknown key foo, value bar",
                                    "advTemplateConsole::NodeWnd() : unknown key bad",
                                    "advTemplateConsole::NodeCall() : unknown option nope",
                                    "advTemplateConsole::NodeWindow() : wndtext needs the page engine",
                                    "advTemplateConsole::NodeWindow() : unknown kind editor"};
    // The count is asserted first because the loop reads both lists by the same index.
    ASSERT_EQ(texts.size(), std::size(expected)) << wxJoin(texts, '\n');
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], expected[i]);
    // The rest of the template was built.
    EXPECT_TRUE(Template()->GetTextCtrl("t"));
    EXPECT_FALSE(Template()->HasObjectName("b"));
    // The children of a kind that cannot be built are left out with it.
    EXPECT_FALSE(Template()->HasObjectName("in"));
}

TEST_F(AdvTemplateTest, ALuaErrorAsksWhetherToStop)
{
    const std::string failing = "<root><panel name=\"e\"><lua>error('boom')</lua></panel></root>";
    {
        // Answers the question in place of a user and records what was asked.
        RecordingPrompt prompt;
        prompt.answers = {wxNO};
        EXPECT_FALSE(Load(failing, "e"));
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].caption, "Erreur Instruction");
        EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Voulez vous stopper l'exécution ?"));
        // The mask leaves other style bits, such as an icon, out of the comparison. "No" has to be
        // the default button, so that confirming without a choice does not stop the template.
        EXPECT_EQ(prompt.entries[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
        // "No": the template runs the next template text.
        EXPECT_FALSE(Template()->IsStopped());
        EXPECT_TRUE(Load("<root><panel name=\"ok\"><lua>after = 1</lua></panel></root>", "ok"));
        EXPECT_EQ(Template()->GetLuaConsole(false)->GetGlobalInt("after", 0), 1);
    }
    // A new recorder with the other answer; the first one ended with its block.
    RecordingPrompt prompt;
    prompt.answers = {wxYES};
    EXPECT_FALSE(Load(failing, "e"));
    // After "Yes" the stop lasts: the load at the end is refused although its code has no error.
    EXPECT_TRUE(Template()->IsStopped());
    EXPECT_TRUE(frame->PaneHas("Start : Stack Instruction"));
    EXPECT_FALSE(Load("<root><panel name=\"ok\"><lua>after = 2</lua></panel></root>", "ok"));
}

// The code of a window template comes from a file: it runs without the
// system's libraries and without the program's functions that reach files,
// programs, devices or the network; the window libraries are there.
TEST_F(AdvTemplateTest, AWindowTemplateRunsInTheTemplateState)
{
    // One way per entry of creating the marker file from a template's code.
    struct Attack
    {
        const char* name;
        std::string lua; // "@" stands for the marker file
    };
    // The code sits inside XML, so its "<" is written as an entity, which the parser turns back
    // before Lua sees it. In the loadlib entry, a missing package library already fails at the
    // index.
    const Attack attacks[] = {
        {"os.execute", "os.execute('touch @')"},
        {"io.open", "local f = io.open('@', 'w') f:close()"},
        {"io.popen", "io.popen('touch @'):close()"},
        {"package.loadlib", "if package.loadlib('libc.so.6', '*') then app.Execute('touch @') end"},
        {"app.Execute", "app.Execute('touch @')"},
        {"xmlDocument.SaveFile", "local d = xmlDocument.Create() d:LoadString('&lt;a/>') d:SaveFile('@')"},
    };
    // The file lies in the test's own folder, and its existence is the proof that a piece of code
    // had an effect.
    const wxString marker = folder.File("marker");
    RecordingPrompt prompt;
    for (const Attack& attack : attacks)
    {
        std::string lua = attack.lua;
        for (size_t at = lua.find('@'); at != std::string::npos; at = lua.find('@', at))
            lua.replace(at, 1, marker.utf8_string());
        // Renewed for each entry, since each failing code asks its question. The answer has to be
        // "No": after a "Yes" the template would refuse every later text, and the remaining
        // entries would pass without being run.
        prompt.answers = {wxNO};
        // The load must report a failure, so code that merely ran without effect does not pass;
        // the marker is checked separately.
        EXPECT_FALSE(Load("<root><panel name=\"a\"><lua>" + lua + "</lua></panel></root>", "a")) << attack.name;
        EXPECT_FALSE(wxFileExists(marker)) << attack.name;
        // The marker is removed so that one entry's file does not count against the next. With an
        // error code, remove does not throw when the file is absent, which is the expected case.
        std::error_code ignored;
        std::filesystem::remove(marker.utf8_string(), ignored);
    }
    advTemplate* tpl = Template();
    ASSERT_TRUE(tpl && tpl->GetLuaApp(false));
    EXPECT_EQ(tpl->GetLuaApp(false)->GetKind(), luaHostKind::Template);
    luaAppConsole* console = tpl->GetLuaConsole(false);
    // Evaluates type() of the name in the template's own state. A failed evaluation gives
    // "(failed)" and not "nil", so an error is never taken for an absent function.
    auto type = [console](const char* name) {
        bool ok = false;
        const wxString value = console->EvalString(wxString("type(") + name + ")", ok);
        return ok ? value : wxString("(failed)");
    };
    // Whole libraries stand next to single functions. For a name such as "app.Run" the expected
    // "nil" also shows that the app table is still there: indexing a missing table would fail
    // instead.
    const char* const absents[] = {"os",
                                   "io",
                                   "package",
                                   "debug",
                                   "load",
                                   "dofile",
                                   "app.Execute",
                                   "app.LoadDllChrono",
                                   "app.UsbTimyStart",
                                   "app.LaunchDefaultBrowser",
                                   "app.SendNotify",
                                   "app.BindNotify",
                                   "app.Run",
                                   "app.RemoveFile",
                                   "curl",
                                   "socketServer",
                                   "socketClient",
                                   "serial",
                                   "device",
                                   "xmlDocument.SaveFile"};
    for (const char* absent : absents)
        EXPECT_EQ(type(absent), "nil") << absent;
    // The counterpart of the list above: a state with everything removed would pass the first loop
    // but not this one.
    for (const char* present : {"wnd.New", "wnd.Create", "wnd.Bind", "template.AddCell", "event.CreateCommand",
                                "app.GetParentFrame", "app.GetImageSize", "app.Now", "string.format", "table.insert"})
        EXPECT_EQ(type(present), "function") << present;
    EXPECT_EQ(type("eventType"), "table");
}

// Attribute values and element texts of a window template are values: a
// value that holds code is refused or shown as text, never run.
TEST_F(AdvTemplateTest, ValuesOfAWindowTemplateNeverRunAsCode)
{
    // Each place assigns a different number to the same global, so a failure of the check below
    // tells which value was run: 1 for the font size, 2 for the length, 3 for the element's text.
    ASSERT_TRUE(Load("<root><panel name=\"v\">"
                     "<button name=\"b\" label=\"B\" font_size=\"10 injected = 1\"/>"
                     "<textctrl name=\"t\" maxlen=\"5 injected = 2\"/>"
                     "<statictext name=\"s\">'x'; injected = 3</statictext>"
                     "</panel></root>",
                     "v"));
    advTemplate* tpl = Template();
    EXPECT_EQ(tpl->GetLuaConsole(false)->GetGlobalInt("injected", 0), 0);
    // A refused attribute does not cost the control: all three are built.
    EXPECT_TRUE(tpl->GetButton("b"));
    EXPECT_TRUE(tpl->GetTextCtrl("t"));
    EXPECT_TRUE(tpl->GetStaticText("s"));
    // The message quotes the whole value, including the part after the number, so "10" is not
    // taken from it silently.
    EXPECT_TRUE(frame->PaneHas("advTemplateConsole::NodeAttr() : not a number font_size, value 10 injected = 1"));
    EXPECT_TRUE(frame->PaneHas("advTemplateConsole::NodeAttr() : not a number maxlen, value 5 injected = 2"));
}
