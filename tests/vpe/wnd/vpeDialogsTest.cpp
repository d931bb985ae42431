// The preview's layer editor, configuration dialog and property dialog
// under a real window library, with a temporary "./edition/" folder and
// settings document, every question answered by the prompt service or a
// hook: choosing and creating layers, saving a layer's pictures (and what
// is refused), a saved layer laid again by its report; the configuration
// dialog's pages, paper and margins applied at once, the data list's tools,
// "Valider" writing only what changed and compiling the report once again;
// the property dialog's node mode (defaults shown, not written) and object
// mode.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/propgrid/manager.h>
#include <wx/sstream.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include "advContext.h"
#include "advPropertyGrid.h"
#include "advTemplateConsole.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "vpeContainer.h"
#include "vpeDialogConfig.h"
#include "vpeDialogProperty.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeLayerEditor.h"
#include "vpeObject.h"
#include "windowTestSupport.h"

namespace
{
const char kDialogsHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A report of two columns, a hidden field and a picture in its body, that
// counts its runs in the global "runs".
const char kDialogsReport[] = R"X(<edition><report id="r" first_header="0" footer="0">
  <order key="Nom desc, Rang"/>
  <lua>runs = (runs or 0) + 1</lua>
  <header><row h="80c"/><col p="1"/><text cell="a1">Titre</text></header>
  <body><row h="40c"/><col p="1"/><col p="1"/><col p="1"/>
    <text cell="a1" label="Nom">$(Nom)</text><text cell="b1" config="0">$(Rang)</text>
    <text cell="c1" config="1">$(Rang)</text><image cell="c1">'logo.png'</image></body>
</report></edition>)X";

// Works on a copy because the temporary document deletes its root, while the node passed in still
// belongs to the settings or to a running report. The declaration line and the final newline are
// removed, so results compare with one-line literals.
std::string DialogsXmlText(const wxXmlNode* node)
{
    wxXmlDocument document;
    document.SetRoot(new wxXmlNode(*node));
    wxStringOutputStream out;
    document.Save(out, wxXML_NO_INDENTATION);
    return out.GetString().AfterFirst('\n').Strip(wxString::trailing).utf8_string();
}

// Gives each test its own folder, settings, prompt and table. The usual path is MakeFrame, then
// RunReport where a report is needed, then opening a dialog by command and sending it events.
// Frames hold on to these members, so they must be gone before the fixture is torn down.
class VpeDialogsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"vpe_wnd", "adv_complete", "lua_graphics", "lua_page", "adv_template", "lua_template",
                              "adv_gui", "adv_window", "adv_template_wnd"});
        wxMkdir(folder.File("edition"));
        // The folder path is known once the base class is set up, so the object is built here and
        // not with the fixture; being optional, it can also be released at a chosen point in
        // TearDown.
        m_data.emplace(folder.path);
        settings.LoadFromString(std::string(kDialogsHead) +
                                "<main><edition><layers><layer id=\"Logo\"/>"
                                "<layer id=\"Pub\" file=\"./edition/layer.perso.xml\" page=\"1\"/>"
                                "</layers></edition></main>");
        // The services get a pointer and not a copy. Tests can therefore change or reload the
        // settings after this, and the code under test sees the new content.
        services.settings = &settings;
    }

    void TearDown() override
    {
        for (wxWeakRef<vpeFrame>& made : m_made)
            if (made)
                made->Destroy();
        // Destroying a top-level window only schedules its deletion, so events are pumped until
        // each weak reference has become null. Without the wait, frames would outlive the table
        // and settings they use.
        PumpUntil([this] {
            for (wxWeakRef<vpeFrame>& made : m_made)
                if (made)
                    return false;
            return true;
        });
        m_data.reset();
        WindowTest::TearDown();
    }

    // The document mode is set on the editor before the frame is created. The frame is remembered
    // by weak reference, which does not own it: TearDown destroys those still alive and skips
    // those already gone.
    vpeFrame* MakeFrame()
    {
        auto* made = new vpeFrame();
        made->GetEditor(true)->SetDocumentMode(1);
        advContext record;
        record.SetParent(frame).SetLabel("Classement");
        EXPECT_TRUE(made->Create(record));
        made->Show();
        m_made.emplace_back(made);
        return made;
    }

    // A picture of the group on a page of the editor.
    static vpeObject* Picture(vpeEditor* editor, const wxString& group, int page, const wxRect& rect,
                              const wxString& file)
    {
        vpeContext context;
        // Adjust 3 and mode 'T' are the values that a saved layer shows as "best" and
        // "transparent", which the saving test relies on.
        context.SetImageObject(file).SetRect(rect.x, rect.y, rect.width, rect.height).SetImageAdjust(3);
        context.SetBackgroundMode('T').SetGroupId(editor->GetTemplate(true)->GetGroupId(group));
        // CreateObject is given no page, so the wanted page is made current and fetched first. The
        // container stays on that page afterwards, which matters when a test lays pictures on
        // several pages.
        editor->GetContainer()->SetPageCurrent(page);
        editor->GetContainer()->GetPage(page);
        return editor->CreateObject(context);
    }

    // The frame's editor with the report run over a table of `rows` rows.
    vpeEditor* RunReport(vpeFrame* made, int rows = 3)
    {
        // Call this once per test, because it adds the columns to the fixture's table each time.
        // The rows are NOM0 with rank 1, NOM1 with rank 2 and so on.
        vpeEditor* editor = made->GetEditor(false);
        table.AddColumnChar("Nom", 20);
        table.AddColumnLong("Rang");
        for (int i = 0; i < rows; ++i)
        {
            const int row = table.AddRow();
            table.SetCell(0, row, wxString::Format("NOM%d", i));
            table.SetCellInt(1, row, i + 1);
        }
        const wxString file = folder.Write("edition/report.xml", std::string(kDialogsHead) + kDialogsReport);
        advTemplateConsole* layout = editor->GetTemplate(true);
        // The table must be known as "body" before the report is loaded, as loading also runs it.
        // The console gets the address of the fixture's member, which therefore has to outlive the
        // report.
        layout->GetLuaConsole(true)->SetGlobalSqlTable("body", &table);
        EXPECT_TRUE(layout->LoadTemplateReportXML(file, "edition/report", "id", "r"));
        return editor;
    }

    // Null as long as nothing has created the console, so it is meant for use after RunReport.
    luaAppConsole* Console(vpeEditor* editor) { return editor->GetTemplate(false)->GetLuaConsole(false); }

    TestAppServices services;
    advXmlDocument settings;
    // Questions take their replies from "answers" in order and leave text and caption in
    // "entries". The last entry is thus the latest question or message.
    RecordingPrompt prompt;
    sqlTable table;
    std::vector<wxWeakRef<vpeFrame>> m_made;
    std::optional<DataFolder> m_data;
};
} // namespace

// ---------------------------------------------------------------- layers

TEST_F(VpeDialogsTest, LayerChoiceAndNewLayer)
{
    // An entry without a file attribute is shown with ./edition/layer.xml. The line for a new
    // layer comes last, so with two layers in the settings its index is 2, the answer used further
    // down.
    const wxArrayString choices = vpeLayerEditor::ChoiceList();
    EXPECT_EQ(
        std::vector<wxString>(choices.begin(), choices.end()),
        (std::vector<wxString>{"Logo (./edition/layer.xml)", "Pub (./edition/layer.perso.xml)", "Nouveau Calque ..."}));
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);

    // -1 stands for a cancelled choice: the editor stays in preview and no layer toolbar is made.
    prompt.answers = {-1};
    made->RunCommand(vpeFrame::CMD_MODE_LAYER);
    EXPECT_EQ(editor->GetMode(), vpeMODE_PREVIEW);
    EXPECT_EQ(made->GetToolBarLayer(), nullptr);

    prompt.answers = {0};
    made->RunCommand(vpeFrame::CMD_MODE_LAYER);
    // The cancelled question was recorded too, so the second entry belongs to this choice.
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text, "Choix du Calque ...");
    EXPECT_EQ(prompt.entries[1].caption, "Calque");
    EXPECT_EQ(editor->GetMode(), vpeMODE_EDIT);
    EXPECT_EQ(editor->GetEditableGroup(), "layer_Logo");
    EXPECT_EQ(made->GetLayerFile(), "./edition/layer.xml");
    ASSERT_NE(made->GetToolBarLayer(), nullptr);
    // Nothing selected: no removing, no aligning.
    EXPECT_FALSE(made->GetToolBarLayer()->GetToolEnabled(vpeLayerEditor::ToolId(vpeLayerEditor::TOOL_REMOVE)));
    EXPECT_FALSE(made->GetToolBarLayer()->GetToolEnabled(vpeLayerEditor::ToolId(vpeLayerEditor::TOOL_ALIGN_LEFT)));
    EXPECT_TRUE(made->GetToolBarLayer()->GetToolEnabled(vpeLayerEditor::ToolId(vpeLayerEditor::TOOL_SAVE)));

    wxString asked = "Mon logo";
    // Replaces the dialog that asks for the reference as long as the scope object lives. The
    // variable is captured by reference, so assigning to it later changes the next reply without a
    // new hook.
    vpeLayerEditor::ReferenceEntryHook::Scope entry([&asked](wxWindow*, wxString& answer) {
        answer = asked;
        return true;
    });
    prompt.answers = {2};
    made->RunCommand(vpeFrame::CMD_MODE_LAYER);
    EXPECT_EQ(editor->GetEditableGroup(), "layer_Mon_logo");
    // The group is normalised at once, but the reference stays as typed until the layer is saved.
    // A new layer is directed to the personal file.
    EXPECT_EQ(made->GetLayerReference(), "Mon logo");
    EXPECT_EQ(made->GetLayerFile(), "./edition/layer.perso.xml");

    // A reference that would reach generated code is refused with a message.
    asked = "x'); os.exit(); --";
    // Two replies are needed: the line for a new layer, then the message about the refusal. The
    // checks after it show that the layer edited before is kept.
    prompt.answers = {2, wxOK};
    made->RunCommand(vpeFrame::CMD_MODE_LAYER);
    EXPECT_EQ(made->GetLayerReference(), "Mon logo");
    EXPECT_TRUE(prompt.entries.back().text.StartsWith(wxString::FromUTF8("Référence de Calque refusée")));

    // Settings entries naming files outside the edition folder are refused.
    for (const char* file : {"/etc/passwd", "../x.xml"})
    {
        // The first child is the "Logo" entry, which has no file attribute of its own. It is
        // removed again at the end of each pass, because AddAttribute appends and a second one of
        // the same name would stand beside it.
        settings.FindNode("main/edition/layers")->GetChildren()->AddAttribute("file", file);
        prompt.answers = {0, wxOK};
        // Created inside the loop so that each file starts at zero and must cause exactly one
        // assertion.
        AssertCounter asserts;
        made->RunCommand(vpeFrame::CMD_MODE_LAYER);
        EXPECT_EQ(asserts.Count(), 1) << file;
        EXPECT_EQ(made->GetLayerReference(), "Mon logo") << file;
        EXPECT_TRUE(prompt.entries.back().text.Contains(file)) << file;
        settings.FindNode("main/edition/layers")->GetChildren()->DeleteAttribute("file");
    }
}

TEST_F(VpeDialogsTest, LayerSavedAndLaidAgain)
{
    // "Pub" is there to be kept and "Mon_logo" has old content to be replaced, so the one save
    // shows both behaviours.
    folder.Write("edition/layer.perso.xml", std::string(kDialogsHead) +
                                                "<layers><layer id=\"Pub\"><matrix/></layer>"
                                                "<layer id=\"Mon_logo\"><old/></layer></layers>");
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    // Opens the layer directly, without the choice list. The name is given with a blank although
    // the file spells it with an underscore, so the save has to match them by normal form.
    ASSERT_TRUE(made->EditLayer("Mon logo", "./edition/layer.perso.xml"));
    // Of the three pictures only this one meets both conditions for saving here: it is in the
    // edited group and on page 1. The second is on another page, the third in another group, and
    // neither name may appear in the file.
    Picture(editor, "layer_Mon_logo", 1, wxRect(250, 1200, 400, 150), "C:\\img\\logo.png");
    Picture(editor, "layer_Mon_logo", 2, wxRect(10, 10, 100, 100), "page2.png");
    Picture(editor, "layer_Pub", 1, wxRect(10, 10, 100, 100), "other.png");
    editor->SetPagePreview(1);

    prompt.answers = {wxOK};
    ASSERT_TRUE(made->SaveLayer());
    // Saving puts the reference into its normal form, so the frame now agrees with the id written
    // to the file.
    EXPECT_EQ(made->GetLayerReference(), "Mon_logo");
    EXPECT_EQ(prompt.entries.back().text,
              "Enregistrement du Calque 'Mon_logo' dans le fichier ./edition/layer.perso.xml Ok ...");
    EXPECT_EQ(prompt.entries.back().caption, "Information");
    const std::string text = folder.Read("edition/layer.perso.xml");
    // The rectangle 250, 1200, 400, 150 is split into row 12.00 and 1.50 and column 2.50 and 4.00.
    // Finding both layers in one piece of text also proves that "Pub" still stands directly before
    // the saved one.
    EXPECT_NE(text.find("<layer id=\"Pub\">\n    <matrix/>\n  </layer>\n  <layer id=\"Mon_logo\">\n    <matrix>\n"
                        "      <row value=\"12.00cm, 1.50cm\"/>\n      <col value=\"2.50cm, 4.00cm\"/>\n"
                        "      <image adjust=\"best\">'C:/img/logo.png'\n        <background mode=\"transparent\"/>\n"
                        "      </image>\n"
                        "    </matrix>\n  </layer>"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("page2.png"), std::string::npos);
    EXPECT_EQ(text.find("other.png"), std::string::npos);

    // A read-only file: an error naming it, the file as it was.
    ASSERT_EQ(::chmod(folder.File("edition/layer.perso.xml").fn_str(), 0444), 0);
    // The failed save also ends in a message to be answered. It differs by its caption, and the
    // file must still hold the text read before.
    prompt.answers = {wxOK};
    EXPECT_FALSE(made->SaveLayer());
    EXPECT_TRUE(prompt.entries.back().text.Contains("./edition/layer.perso.xml"));
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");
    EXPECT_EQ(folder.Read("edition/layer.perso.xml"), text);
    ::chmod(folder.File("edition/layer.perso.xml").fn_str(), 0644);

    // The saved layer laid over a report's pages at the place it was saved.
    vpeFrame* report = MakeFrame();
    vpeEditor* shown = RunReport(report);
    ASSERT_GE(shown->GetPageCount(), 1);
    (void)shown;
    // Turns the first settings entry into the saved layer. The old id is deleted before the new
    // one is added, as two attributes of one name would result otherwise. The id has a blank while
    // the file has an underscore, so laying the layer must match both forms.
    settings.FindNode("main/edition/layers")->GetChildren()->AddAttribute("file", "./edition/layer.perso.xml");
    settings.FindNode("main/edition/layers")->GetChildren()->DeleteAttribute("id");
    settings.FindNode("main/edition/layers")->GetChildren()->AddAttribute("id", "Mon logo");
    // The pages of the first run are removed so that the objects counted below come from the
    // reload alone.
    shown->RemoveAllPages();
    ASSERT_TRUE(shown->ReloadReport());
    std::vector<vpeObject*> laid;
    shown->SetPagePreview(1);
    shown->GetObjectsOfGroup(shown->GetTemplate(false)->GetGroupId("layer_Mon_logo"), laid);
    ASSERT_EQ(laid.size(), 1u);
    // The centimetres in the file come back as the original integers: 12.00 is 1200 again. Two
    // decimals are enough because the unit is a hundredth of a centimetre.
    EXPECT_EQ(laid[0]->GetRect(), wxRect(250, 1200, 400, 150));
    EXPECT_EQ(static_cast<vpeObjectImage*>(laid[0])->GetImageName(), "C:/img/logo.png");
}

// ---------------------------------------------------------------- configuration dialog

TEST_F(VpeDialogsTest, ConfigurationPagesAndImmediateRows)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = RunReport(made);
    made->RunCommand(vpeFrame::CMD_CONFIG);
    // The cast is checked before use because the editor hands the dialog out under another type.
    // The dialog is hidden on closing and reopened later, so the pointer serves the whole test.
    auto* dialog = dynamic_cast<vpeDialogConfig*>(editor->GetDialogConfig(false));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Configuration Edition");
    wxPropertyGridManager* grid = dialog->GetGrid();
    ASSERT_NE(grid, nullptr);
    std::vector<wxString> pages;
    for (size_t i = 0; i < grid->GetPageCount(); ++i)
        pages.push_back(grid->GetPageName(static_cast<int>(i)));
    // The order counts as well as the names, since the test later selects pages by index: 0 for
    // the margins, 1 for the section flags.
    EXPECT_EQ(pages, (std::vector<wxString>{"Marges et Orientation", wxString::FromUTF8("En-Tête, Pied de Page, ..."),
                                            "Calques", "Ordre de Tri", wxString::FromUTF8("Données"), "Options"}));
    // The header flags as read: absent on, "0" off.
    wxPropertyGridPage* header = dialog->GetPage(wxString::FromUTF8("En-Tête, Pied de Page, ..."));
    EXPECT_TRUE(header->GetPropertyByName("header")->GetValue().GetBool());
    EXPECT_FALSE(header->GetPropertyByName("first_header")->GetValue().GetBool());
    EXPECT_FALSE(header->GetPropertyByName("footer")->GetValue().GetBool());
    // The layer slots of the settings.
    wxPropertyGridPage* layers = dialog->GetPage("Calques");
    // "Logo" has no file and lands in the first official slot; "Pub" names the personal file and
    // takes the first personal one together with its page 1.
    EXPECT_EQ(layers->GetPropertyByName("layer_id_1")->GetValueAsString(), "Logo");
    EXPECT_EQ(layers->GetPropertyByName("layer_perso_id_1")->GetValueAsString(), "Pub");
    EXPECT_EQ(layers->GetPropertyByName("layer_perso_page_1")->GetValue().GetLong(), 1);
    // The sort slots.
    wxPropertyGridPage* order = dialog->GetPage("Ordre de Tri");
    // The report's key is "Nom desc, Rang". Direction 1 means descending, and the second column,
    // without a direction, fills the next slot.
    EXPECT_EQ(order->GetPropertyByName("order_key_1")->GetValueAsString(), "Nom");
    EXPECT_EQ(order->GetPropertyByName("order_direction_1")->GetValue().GetLong(), 1);
    EXPECT_EQ(order->GetPropertyByName("order_key_2")->GetValueAsString(), "Rang");

    // Paper and margins apply at once.
    grid->SelectPage(0);
    grid->ChangePropertyValue("paper_size", 12);
    EXPECT_EQ(editor->GetPaperSize(), 12);
    // Read before the change, because page 1 has a top margin of its own. The row edited here must
    // move the margin of page 2 and leave this one alone.
    const int firstTop = editor->GetContext()->GetMarginTop(1);
    grid->ChangePropertyValue("margin_top", 200);
    EXPECT_EQ(editor->GetContext()->GetMarginTop(2), 200);
    EXPECT_EQ(editor->GetContext()->GetMarginTop(1), firstTop);

    // Closing keeps A3 and compiles nothing again.
    const int runs = Console(editor)->GetGlobalInt("runs", 0);
    wxCommandEvent close(wxEVT_MENU, wxID_CANCEL);
    dialog->ProcessWindowEvent(close);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(editor->GetPaperSize(), 12);
    EXPECT_EQ(Console(editor)->GetGlobalInt("runs", 0), runs);

    // Unticking "header" and "Valider": header="0", one run more, nothing else written.
    made->RunCommand(vpeFrame::CMD_CONFIG);
    // This is the report's live node, so its text is taken before the edit for the comparison at
    // the end.
    wxXmlNode* report = Console(editor)->GetGlobalXmlNode("nodeReport");
    const wxString before = wxString::FromUTF8(DialogsXmlText(report));
    grid->SelectPage(1);
    grid->ChangePropertyValue("header", false);
    // The attribute is written as soon as the row changes, before "Valider". Validating is what
    // runs the report again.
    EXPECT_EQ(advXmlDocument::GetAttribute(report, "header"), "0");
    wxCommandEvent validate(wxEVT_MENU, wxID_OK);
    dialog->ProcessWindowEvent(validate);
    EXPECT_EQ(Console(editor)->GetGlobalInt("runs", 0), runs + 1);
    // The expected text is the earlier one with a single replacement, the new attribute being last
    // in its tag. Comparing the whole report this way would reveal any other attribute or element
    // that was touched.
    wxString expected = before;
    expected.Replace("<report id=\"r\" first_header=\"0\" footer=\"0\">",
                     "<report id=\"r\" first_header=\"0\" footer=\"0\" header=\"0\">");
    EXPECT_EQ(DialogsXmlText(report), expected.utf8_string());
}

TEST_F(VpeDialogsTest, ConfigurationDataListAndWriteBack)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = RunReport(made);
    made->RunCommand(vpeFrame::CMD_CONFIG);
    auto* dialog = dynamic_cast<vpeDialogConfig*>(editor->GetDialogConfig(false));
    ASSERT_NE(dialog, nullptr);
    wxPropertyGridManager* grid = dialog->GetGrid();
    wxPropertyGridPage* data = dialog->GetPage(wxString::FromUTF8("Données"));
    ASSERT_NE(data, nullptr);
    grid->SelectPage(grid->GetPageByName(wxString::FromUTF8("Données")));
    // Captures the page pointer by reference because reopening the dialog fetches the page again;
    // a copy would keep reading the old one. Each entry joins the row's name with its label, as
    // the two are numbered separately.
    const auto labels = [&data] {
        std::vector<wxString> out;
        for (unsigned i = 0; i < data->GetRoot()->GetChildCount(); ++i)
            out.push_back(data->GetRoot()->Item(i)->GetName() + "=" + data->GetRoot()->Item(i)->GetLabel());
        return out;
    };
    const wxString n = wxString::FromUTF8("Donnée n°");
    // The text with config="0" and the picture have no row, so the field in cell c1 is number 2.
    EXPECT_EQ(labels(), (std::vector<wxString>{"body_1=" + n + "1 : $(Nom)", "body_2=" + n + "2 : $(Rang)"}));
    // Each column reference once, also after a second opening.
    made->RunCommand(vpeFrame::CMD_CONFIG);
    // The page is fetched anew after the dialog is opened again, since its pages are filled
    // afresh. The count of 2 would be 4 if references were added to those of the first opening.
    data = dialog->GetPage(wxString::FromUTF8("Données"));
    grid->SelectPage(grid->GetPageByName(wxString::FromUTF8("Données")));
    ASSERT_EQ(dialog->GetColumnReferences().GetCount(), 2u);
    EXPECT_EQ(dialog->GetColumnReferences().GetLabel(0), "$(Nom)");

    // The page change names the page and enables the list's tools on "Données" only.
    wxPropertyGridEvent changed(wxEVT_PG_PAGE_CHANGED, grid->GetId());
    dialog->OnPageChanged(changed);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("Propriétés Edition : Données"));
    EXPECT_TRUE(dialog->GetToolBar()->GetToolEnabled(wxID_UP));
    // Up on the first row and Down on the last move nothing and keep the selection.
    grid->SelectProperty(data->GetPropertyByName("body_1"));
    wxCommandEvent up(wxEVT_MENU, wxID_UP);
    dialog->ProcessWindowEvent(up);
    EXPECT_EQ(grid->GetSelection()->GetName(), "body_1");
    grid->SelectProperty(data->GetPropertyByName("body_2"));
    wxCommandEvent last(wxEVT_MENU, wxID_DOWN);
    dialog->ProcessWindowEvent(last);
    EXPECT_EQ(grid->GetSelection()->GetName(), "body_2");
    EXPECT_EQ(labels(), (std::vector<wxString>{"body_1=" + n + "1 : $(Nom)", "body_2=" + n + "2 : $(Rang)"}));

    wxCommandEvent add(wxEVT_MENU, wxID_ADD);
    dialog->ProcessWindowEvent(add);
    // A row that has just been added shows its number alone. Once rows are renumbered, an empty
    // field also gets the separator, which is why its label reads "2 : " further down.
    EXPECT_EQ(labels().back(), "body_3=" + n + "3");
    // Down on row 1: row 1 shows the second field, row 2 the moved one and is selected.
    grid->SelectProperty(data->GetPropertyByName("body_1"));
    wxCommandEvent down(wxEVT_MENU, wxID_DOWN);
    dialog->ProcessWindowEvent(down);
    // The names stay with their positions while the contents change places. The selection follows
    // the moved field to body_2, so pressing Down again would move the same field further.
    EXPECT_EQ(labels(), (std::vector<wxString>{"body_1=" + n + "1 : $(Rang)", "body_2=" + n + "2 : $(Nom)",
                                               "body_3=" + n + "3"}));
    EXPECT_EQ(grid->GetSelection()->GetName(), "body_2");
    // Delete the first row: the others renumbered; one added after it gets body_4, label 3.
    grid->SelectProperty(data->GetPropertyByName("body_1"));
    wxCommandEvent remove(wxEVT_MENU, wxID_DELETE);
    dialog->ProcessWindowEvent(remove);
    // The name cannot be derived from the number of rows: two remain, and body_3 is still in use,
    // so a name from the count would collide with it.
    dialog->ProcessWindowEvent(add);
    EXPECT_EQ(labels(),
              (std::vector<wxString>{"body_2=" + n + "1 : $(Nom)", "body_3=" + n + "2 : ", "body_4=" + n + "3"}));

    // The changed sort slot and "Valider": the key written, hidden field and picture kept.
    grid->SelectPage(grid->GetPageByName("Ordre de Tri"));
    // Direction 1 makes the second slot descending. The whole key is rewritten on validation,
    // which is also why the first entry changes from "desc" to "Desc".
    grid->ChangePropertyValue("order_direction_2", 1);
    wxCommandEvent validate(wxEVT_MENU, wxID_OK);
    dialog->ProcessWindowEvent(validate);
    wxXmlNode* report = Console(editor)->GetGlobalXmlNode("nodeReport");
    wxXmlNode* body = Console(editor)->GetGlobalXmlNode("nodeBody");
    // Stops here if a node is missing, because the checks below read from both.
    ASSERT_TRUE(report && body);
    EXPECT_EQ(vpeReportConfig::ReadSortKey(report), "Nom Desc, Rang Desc");
    // Traced: the rows hold "Nom" and two empty fields. "Nom" takes the first listed place, an
    // empty field replaces "Rang" in the second, and the other follows it. The hidden field stays
    // between them and the picture behind.
    EXPECT_EQ(DialogsXmlText(body),
              "<body><row h=\"40c\"/><col p=\"1\"/><col p=\"1\"/><col p=\"1\"/>"
              "<text cell=\"a1\" label=\"Nom\">$(Nom)</text><text cell=\"b1\" config=\"0\">$(Rang)</text>"
              "<text/><text/><image cell=\"c1\">'logo.png'</image></body>");
}

TEST_F(VpeDialogsTest, ConfigurationLayersWrittenToSettings)
{
    // Loads into the same settings object, so the pointer held by the services stays valid. It has
    // to happen before the dialog is opened, because that is when the slots are read.
    settings.LoadFromString(std::string(kDialogsHead) +
                            "<main><edition><layers><layer id=\"Logo\"/><layer id=\"Sponsor\" page=\"1\"/>"
                            "<layer id=\"X\" page=\"2\"/><layer id=\"Y\"/>"
                            "<layer id=\"Perso1\" file=\"./edition/layer.perso.xml\" page=\"2\"/>"
                            "<layer id=\"O\" file=\"./other.xml\"/></layers></edition></main>");
    // The choices come from the layers in this file and not from the settings, hence 2 entries
    // although "Sponsor" and "X" are not among them.
    folder.Write("edition/layer.xml",
                 std::string(kDialogsHead) + "<layers><layer id=\"Logo\"/><layer id=\"New\"/></layers>");
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = RunReport(made);
    made->RunCommand(vpeFrame::CMD_CONFIG);
    auto* dialog = dynamic_cast<vpeDialogConfig*>(editor->GetDialogConfig(false));
    ASSERT_NE(dialog, nullptr);
    wxPropertyGridManager* grid = dialog->GetGrid();
    wxPropertyGridPage* layers = dialog->GetPage("Calques");
    // A reference from the settings is shown even if the layer file does not contain it, so
    // opening the dialog does not lose it.
    EXPECT_EQ(layers->GetPropertyByName("layer_id_2")->GetValueAsString(), "Sponsor");
    EXPECT_EQ(layers->GetPropertyByName("layer_page_3")->GetValue().GetLong(), 2);
    auto* choice = dynamic_cast<advSingleChoiceProperty*>(layers->GetPropertyByName("layer_id_1"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetChoicesList().GetCount(), 2u);

    grid->SelectPage(grid->GetPageByName("Calques"));
    // Only the reference of the slot changes: "New" takes over the position and the page 1 of
    // "Sponsor".
    grid->ChangePropertyValue("layer_id_2", "New");
    wxCommandEvent validate(wxEVT_MENU, wxID_OK);
    dialog->ProcessWindowEvent(validate);
    // "Logo" had no page and gets "*" because it fills a slot. "Y" had none either but is the
    // fourth official entry, without a slot, and therefore stays exactly as it was.
    EXPECT_EQ(DialogsXmlText(settings.FindNode("main/edition/layers")),
              "<layers><layer id=\"Logo\" page=\"*\"/><layer id=\"New\" page=\"1\"/><layer id=\"X\" page=\"2\"/>"
              "<layer id=\"Y\"/><layer id=\"Perso1\" file=\"./edition/layer.perso.xml\" page=\"2\"/>"
              "<layer id=\"O\" file=\"./other.xml\"/></layers>");
    // The settings file was written.
    EXPECT_NE(FileBytes(advXmlDocument::GetAppSettingsPath().utf8_string()).find("id=\"New\""), std::string::npos);
}

// Without a report the margins and layers are there, and "Valider" keeps the pages.
TEST_F(VpeDialogsTest, ConfigurationWithoutReportKeepsThePages)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    // One picture gives the editor one page and at least one object, so there is something that
    // validating could wrongly remove.
    Picture(editor, "layer_Logo", 1, wxRect(0, 0, 100, 100), "a.png");
    // The precondition of the first part: without a console the dialog has no "Options" page.
    ASSERT_EQ(editor->GetTemplate(false)->GetLuaConsole(false), nullptr);
    made->RunCommand(vpeFrame::CMD_CONFIG);
    auto* dialog = dynamic_cast<vpeDialogConfig*>(editor->GetDialogConfig(false));
    ASSERT_NE(dialog, nullptr);
    const auto pageNames = [dialog] {
        std::vector<wxString> names;
        for (size_t i = 0; i < dialog->GetGrid()->GetPageCount(); ++i)
            names.push_back(dialog->GetGrid()->GetPageName(static_cast<int>(i)));
        return names;
    };
    EXPECT_EQ(pageNames(), (std::vector<wxString>{"Marges et Orientation", "Calques"}));
    // Passing true creates the console. That alone is enough for the "Options" page, while the
    // pages that need a report remain absent.
    editor->GetTemplate(false)->GetLuaConsole(true);
    made->RunCommand(vpeFrame::CMD_CONFIG);
    EXPECT_EQ(pageNames(), (std::vector<wxString>{"Marges et Orientation", "Calques", "Options"}));
    // Counted before validating: with no report to run again, clearing the pages would leave
    // nothing to fill them.
    const int objects = editor->GetContainer()->GetCountObjects();
    wxCommandEvent validate(wxEVT_MENU, wxID_OK);
    dialog->ProcessWindowEvent(validate);
    EXPECT_EQ(editor->GetPageCount(), 1);
    EXPECT_EQ(editor->GetContainer()->GetCountObjects(), objects);
}

// ---------------------------------------------------------------- property dialog

TEST_F(VpeDialogsTest, PropertyNodeModeWritesOnlyChanges)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    auto* dialog = dynamic_cast<vpeDialogProperty*>(editor->GetDialogProperty(true));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("Propriété Objet"));
    wxPropertyGridManager* grid = dialog->GetGrid();
    ASSERT_NE(grid, nullptr);

    advXmlDocument document;
    // The values are deliberately not in the form the dialog writes: two words for the alignment,
    // an angle with a fraction, "true" for a flag. Showing them must not rewrite them, and any
    // such conversion would appear in the comparison below.
    ASSERT_TRUE(document.LoadFromString(std::string(kDialogsHead) +
                                        "<text align=\"left top\" font_orientation=\"22.5\" font_underlined=\"true\">"
                                        "50% $(Nom)</text>"));
    wxXmlNode* node = document.GetRoot();
    const wxString original = DialogsXmlText(node);
    wxPGChoices references;
    references.Add("$(Nom)");
    dialog->Clear();
    dialog->FillNode(node, references);
    // Shown and closed unchanged: the node as it was.
    EXPECT_EQ(DialogsXmlText(node), original);
    EXPECT_FALSE(dialog->IsModified());
    EXPECT_EQ(grid->GetPropertyByName("node_align_horz")->GetValueAsString(), "Gauche");
    EXPECT_EQ(grid->GetPropertyByName("node_align_vert")->GetValueAsString(), "Haut");
    // The node has no label attribute. The row shows a default, and the unchanged text above
    // proves that this default was not stored.
    EXPECT_EQ(grid->GetPropertyByName("node_label")->GetValueAsString(), "Label");
    EXPECT_EQ(grid->GetPropertyByName("node_font_orientation")->GetValue().GetDouble(), 22.0);
    EXPECT_EQ(grid->GetPropertyByName("node_content")->GetValueAsString(), "50% $(Nom)");
    wxFont font;
    font << grid->GetPropertyByName("node_font")->GetValue();
    EXPECT_FALSE(font.GetUnderlined());

    grid->ChangePropertyValue("node_align_vert", 1024);
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "align"), "bottom");
    EXPECT_TRUE(dialog->IsModified());
    // The text scale of adjust values differs from that of pictures: here 7 is "best", while a
    // picture uses 3.
    grid->ChangePropertyValue("node_font_adjust", 7);
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_adjust"), "best");
    wxVariant red;
    // The grid passes colours inside a variant. One that has a name is written by it, as 192, 0, 0
    // becomes "Red"; one without is written as its three components.
    red << wxColour(192, 0, 0);
    grid->ChangePropertyValue("node_font_color", red);
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_color"), "Red");
    wxVariant odd;
    odd << wxColour(1, 2, 3);
    grid->ChangePropertyValue("node_bk_color_start", odd);
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "bk_color_start"), "rgb 1 2 3");
    // A single font row stands for five attributes of the node: name, size, weight, style and
    // underline. All are set here so that each one can be checked after one change.
    wxFont arial(wxFontInfo(12).FaceName("Arial").Bold().Italic().Underlined());
    wxVariant chosen;
    chosen << arial;
    grid->ChangePropertyValue("node_font", chosen);
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_name"), "Arial");
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_size"), "12");
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_weight"), "bold");
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_style"), "italic");
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_underlined"), "1");
    grid->ChangePropertyValue("node_font_orientation", 45.5);
    EXPECT_EQ(advXmlDocument::GetAttribute(node, "font_orientation"), "45.5");
    // The content is stored as typed, with its quotes, because they are part of the text and not
    // added by the dialog.
    grid->ChangePropertyValue("node_content", "'fixe'");
    EXPECT_EQ(advXmlDocument::GetContent(node), "'fixe'");

    // Shown again: horizontal "Centre" after the one-word align.
    dialog->Clear();
    // Clearing also resets the modified flag, so the edits made above do not count for the next
    // node shown.
    EXPECT_FALSE(dialog->IsModified());
    dialog->FillNode(node, references);
    EXPECT_EQ(grid->GetPropertyByName("node_align_horz")->GetValueAsString(), "Centre");
}

TEST_F(VpeDialogsTest, PropertyObjectModeSetsTheObject)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    auto* dialog = dynamic_cast<vpeDialogProperty*>(editor->GetDialogProperty(true));
    ASSERT_NE(dialog, nullptr);
    wxPropertyGridManager* grid = dialog->GetGrid();

    vpeContext context;
    context.SetTextObject("texte").SetRect(100, 100, 800, 50);
    editor->GetContainer()->GetPage(1);
    auto* text = dynamic_cast<vpeObjectText*>(editor->CreateObject(context));
    ASSERT_NE(text, nullptr);
    // A clearly visible angle is set first; otherwise the later result of 0 could simply be the
    // starting value.
    text->SetFontOrientation(30.0);
    // Whether a text made this way has a pen is not what matters here. The check is that editing
    // the size neither gives it one nor takes one away.
    const bool hadPen = text->GetPen() != nullptr;
    dialog->Clear();
    dialog->FillText(text);
    // An angle this close to zero is stored as exactly zero, so the exact comparison below holds.
    grid->ChangePropertyValue("font_orientation", 0.0005);
    EXPECT_EQ(text->GetFontOrientation(), 0.0);
    grid->ChangePropertyValue("pen_size", 3);
    EXPECT_EQ(text->GetPen() != nullptr, hadPen);
    grid->ChangePropertyValue("align_horz", 512);
    EXPECT_EQ(text->GetAlignHorz(), 512);
    grid->ChangePropertyValue("text_string", "NEW");
    EXPECT_EQ(text->GetText(), "NEW");
    // In this mode changes go straight to the object and leave the flag alone, unlike node mode,
    // where an edit sets it.
    EXPECT_FALSE(dialog->IsModified());

    vpeContext code;
    code.SetTextObject("OLD").SetType(vpeOBJECT_QRCODE).SetRect(100, 300, 300, 300);
    auto* qr = dynamic_cast<vpeObjectQRCode*>(editor->CreateObject(code));
    ASSERT_NE(qr, nullptr);
    // Clears the rows of the text before those of the code are added; each row is tied to the
    // object it edits.
    dialog->Clear();
    dialog->FillQRCode(qr);
    grid->ChangePropertyValue("qrcode_string", "NEW");
    EXPECT_EQ(qr->GetText(), "NEW");

    // An unknown row: a consistency report, nothing changed.
    auto* stray = new wxStringProperty("x", "bogus", "");
    // Client data is an untyped pointer, so the cast to the base class fixes which address is
    // stored. The row thus refers to a real object, and its unknown name is the one thing wrong
    // with it.
    stray->SetClientData(static_cast<wxObject*>(text));
    // The grid takes ownership of the row, so the test does not delete it.
    grid->Append(stray);
    AssertCounter asserts;
    grid->ChangePropertyValue("bogus", "y");
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(text->GetText(), "NEW");
}
