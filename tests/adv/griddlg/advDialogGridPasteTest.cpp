// The paste dialog built from the shipped panel "grid_paste": the clipboard
// filled in this process, the dialog driven inside its own modal loop by
// posted menu events (Valider, Quitter, the targets' menu choices) and by
// the events its controls and grid send, the targets' menu recorded instead
// of popped up. With RT_SCREENSHOT_DIR set, a case also saves a picture of
// the dialog there.
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/toolbar.h>

#include "advContext.h"
#include "advDialogGridFilter.h"
#include "advDialogGridPaste.h"
#include "advGrid.h"
#include "advGridDialogs.h"
#include "advTemplate.h"
#include "advTools.h"
#include "myLibraries.h"
#include "sqlTable.h"
#include "testClipboard.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// Call it before building the dialog: the constructor already parses the clipboard, so text put
// there later would be missed until an option changes.
void FillClipboard(const wxString& text)
{
    ClipboardLease::Fill(text);
}

// A menu event posted to the window, handled by its loop in turn.
void PostMenu(wxWindow* window, int id)
{
    // Allocated and never deleted here, because wxQueueEvent takes ownership of the event.
    auto* event = new wxCommandEvent(wxEVT_MENU, id);
    event->SetEventObject(window);
    // Queued, not processed: the handler runs only after the calling step has returned, so its
    // effect can be read in the next step and not in this one.
    wxQueueEvent(window->GetEventHandler(), event);
}

// The event a control sends when the user picks it.
void Pick(wxWindow* control, wxEventType type)
{
    // Unlike PostMenu, this runs the handlers before returning, so the calling step can read the
    // new table on its next line.
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    // The value is 1 even for a box just unticked. The control's own state is what counts, so a
    // case calls SetValue first; SetValue by itself sends no event.
    event.SetInt(1);
    control->GetEventHandler()->ProcessEvent(event);
}

// The event the grid sends for a click on a label (col -1: a row label or,
// with row -1 too, the corner).
void ClickLabel(advGrid* grid, int row, int col)
{
    // A column label is row -1 with the column's index, so (-1, 0) is the first column's label and
    // (1, -1) the second row's.
    wxGridEvent click(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, row, col);
    grid->GetEventHandler()->ProcessEvent(click);
}

// The dialog with its targets' menu recorded instead of popped up.
class RecordingPasteDialog : public advDialogGridPaste
{
public:
    using advDialogGridPaste::advDialogGridPaste;

    // Values copied out of the menu, so that a case can check them without the menu having to
    // outlive PopupTargetMenu.
    struct Item
    {
        int id;
        wxString label;
        bool checked;
    };
    // The last menu; a separator has the identifier wxID_SEPARATOR.
    std::vector<Item> menu;
    // Tells a click that opened nothing from one that opened the same menu again, which the
    // recorded items alone could not show.
    int popups = 0;

protected:
    // Returns at once with nothing chosen; the case then posts the choice itself. A menu
    // identifier names only the target, so the column is the one whose label was clicked last.
    void PopupTargetMenu(wxMenu& shown) override
    {
        ++popups;
        menu.clear();
        // IsChecked is asked only of checkable items, since the library asserts on the others.
        // Separators get one fixed identifier, so cases can compare it.
        for (wxMenuItem* item : shown.GetMenuItems())
            menu.push_back({item->IsSeparator() ? wxID_SEPARATOR : item->GetId(), item->GetItemLabelText(),
                            item->IsCheckable() && item->IsChecked()});
    }
};

// Runs steps inside the next modal loop, each after the events the one
// before posted; the loop is left with wxID_ABORT if the steps end it not.
class PasteScript : public wxModalDialogHook
{
public:
    // Registered for the object's whole life: declare the script before ShowModal, in a scope that
    // outlasts it, as the queued steps hold its address.
    PasteScript() { Register(); }
    ~PasteScript() override { Unregister(); }
    // A copy would never have been registered, yet its destructor would unregister it.
    PasteScript(const PasteScript&) = delete;
    PasteScript& operator=(const PasteScript&) = delete;

    // Add the steps before ShowModal: a step adding another could make the vector move the very
    // function being run.
    PasteScript& Then(std::function<void(wxDialog*)> step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }

protected:
    // Called by ShowModal before its loop starts. wxID_NONE lets the dialog open normally; another
    // value would become ShowModal's result without the dialog being shown.
    int Enter(wxDialog* dialog) override
    {
        Next(dialog, 0);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    // Queues one step at a time. The following one is queued only after a step returns, hence
    // behind what the step posted to the dialog: if step 0 posts Valider, the queue holds Valider,
    // then step 1, which therefore sees Valider's outcome.
    void Next(wxDialog* dialog, size_t index)
    {
        dialog->CallAfter([this, dialog, index] {
            // A call may still be pending when an earlier event has ended the loop; the remaining
            // steps are then dropped.
            if (!dialog->IsModal())
                return;
            // One index past the last step is reached only if the dialog is still open after all
            // of them. Ending it here turns a hang into a wrong ShowModal result.
            if (index == m_steps.size())
            {
                dialog->EndModal(wxID_ABORT);
                return;
            }
            m_steps[index](dialog);
            Next(dialog, index + 1);
        });
    }

    std::vector<std::function<void(wxDialog*)>> m_steps;
};

std::vector<wxString> ColumnNames(const sqlTable* table)
{
    std::vector<wxString> out;
    for (int c = 0; c < table->GetNbColumns(); ++c)
        out.push_back(table->GetColumnName(c));
    return out;
}

// Labels and names differ: a column mapped to a target is named "nom" but labelled "Nom", and one
// without a header is named "_col_0" but labelled "col1".
std::vector<wxString> LabelsShown(advGrid* grid)
{
    std::vector<wxString> out;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        out.push_back(grid->GetColLabelValue(c));
    return out;
}

// Shows a null cell as "~", so that a field missing from a short line is not mistaken for an empty
// text.
wxString CellText(const sqlTable* table, int col, int row)
{
    return table->IsCellNull(col, row) ? wxString("~") : table->GetCell(col, row);
}

// A picture of the screen showing the dialog, when asked for (the window
// library cannot read a window back on every toolkit: the X server's own
// picture is taken).
void SavePicture(wxDialog* dialog, const char* name)
{
    const char* folder = std::getenv("RT_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    // The picture is of the whole screen, so the dialog has to be in front and painted before it
    // is taken.
    dialog->Raise();
    dialog->Refresh();
    dialog->Update();
    PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, 5);
    wxYield();
    RunCommand(std::string("xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '") + folder + "/" + name + "'");
}

class PasteDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window", "adv_grid",
                              "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "adv_grid_dialogs"});
    }

    PasteDialogTest() { frame = new wxFrame(nullptr, wxID_ANY, "paste", wxDefaultPosition, wxSize(600, 400)); }
    // Destroy only schedules the deletion of a top-level window, so events are pumped until the
    // list is empty and no window leaks into the next case. The dialogs, locals of the test
    // bodies, are already gone by now.
    ~PasteDialogTest() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
    }

    advContext Record() const
    {
        advContext record;
        record.SetParent(frame).SetLabel(wxString::FromUTF8("Collage Spécial")).SetSize(wxSize(700, 420));
        return record;
    }

    // Held for the whole case: other processes' cases share the display's
    // clipboard.
    ClipboardLease clipboard;
    // Collects the dialog's error messages, which the cases count and read through its entries.
    RecordingPrompt prompt;
    wxFrame* frame = nullptr;
};
} // namespace

TEST_F(PasteDialogTest, HeaderLineMapsTheTargetsAndValiderEnds)
{
    // Four lines after the header's CRLF count as three rows: the blank line gives a row of nulls,
    // the short last line a null third cell, and the final line end adds nothing.
    FillClipboard(wxString::FromUTF8("Nom\tPrénom\tClub\r\nMARTIN\tLéa\tSC Annecy\r\n\r\nDURAND\tTom\r\n"));
    RecordingPasteDialog dialog(Record());
    ASSERT_NE(dialog.GetGrid(), nullptr);
    ASSERT_NE(dialog.GetToolBar(), nullptr);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Collage Spécial"));
    // Parsed at construction, before any target: the header texts quoted.
    EXPECT_EQ(ColumnNames(dialog.GetPasteTable()),
              (std::vector<wxString>{"\"Nom\"", wxString::FromUTF8("\"Prénom\""), "\"Club\""}));
    // A target is matched to a header by its label, not its name: "Prénom" in the text finds the
    // target named "prenom". "Club" has no target, keeps its quoted name and does not stop
    // Valider.
    dialog.AddTargetColumn("nom", "Nom");
    dialog.AddTargetColumn("prenom", wxString::FromUTF8("Prénom"));
    std::vector<wxString> tools;
    wxToolBar* bar = dialog.GetToolBar();
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
    {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        tools.push_back(tool->IsStretchableSpace() ? wxString("~")
                                                   : wxString::Format("%d %s", tool->GetId(), tool->GetLabel()));
    }
    // 5100 and 5101 are wxID_OK and wxID_CANCEL, the identifiers PostMenu sends to stand for these
    // tools.
    EXPECT_EQ(tools, (std::vector<wxString>{"5100 Valider", "~", "5101 Quitter"}));

    std::vector<wxString> labels;
    PasteScript script;
    script.Then([&](wxDialog*) {
        labels = LabelsShown(dialog.GetGrid());
        SavePicture(&dialog, "paste-header.png");
    });
    script.Then([&](wxDialog* shown) { PostMenu(shown, wxID_OK); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(labels, (std::vector<wxString>{"Nom", wxString::FromUTF8("Prénom"), "\"Club\""}));
    const sqlTable* table = dialog.GetPasteTable();
    EXPECT_EQ(ColumnNames(table), (std::vector<wxString>{"nom", "prenom", "\"Club\""}));
    // Stops the case here if rows are missing, before the cells of rows 0 to 2 are read.
    ASSERT_EQ(table->GetNbRows(), 3);
    const std::vector<wxString> cells = {CellText(table, 0, 0), CellText(table, 1, 0), CellText(table, 2, 0),
                                         CellText(table, 0, 1), CellText(table, 1, 1), CellText(table, 2, 1),
                                         CellText(table, 0, 2), CellText(table, 1, 2), CellText(table, 2, 2)};
    EXPECT_EQ(cells, (std::vector<wxString>{"MARTIN", wxString::FromUTF8("Léa"), "SC Annecy", "~", "~", "~", "DURAND",
                                            "Tom", "~"}));
    // One row for each AddTargetColumn call, whether or not a header matched it.
    EXPECT_EQ(dialog.GetTargetTable()->GetNbRows(), 2);
}

TEST_F(PasteDialogTest, WithoutHeaderValiderWaitsForEveryColumnsTarget)
{
    FillClipboard("MARTIN\tLea\r\nDURAND\tTom\r\n");
    RecordingPasteDialog dialog(Record());
    dialog.AddTargetColumn("nom", "Nom");
    // An empty name and label make a separator, which still takes an index: "prenom" is therefore
    // MenuId(2), not MenuId(1).
    dialog.AddTargetColumn("", "");
    dialog.AddTargetColumn("prenom", "Prenom");
    auto* tpl = dynamic_cast<advTemplate*>(dialog.GetTemplate(false));
    ASSERT_NE(tpl, nullptr);
    wxCheckBox* header = tpl->GetCheckBox("check_label");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->GetValue());

    std::vector<wxString> labels, names;
    // Stays false if Valider ends the dialog, since the script then runs no further step.
    bool stillOpen = false;
    int popupsOnCorner = -1;
    PasteScript script;
    script.Then([&](wxDialog*) {
        header->SetValue(false);
        Pick(header, wxEVT_CHECKBOX);
        labels = LabelsShown(dialog.GetGrid());
        names = ColumnNames(dialog.GetPasteTable());
    });
    script.Then([&](wxDialog* shown) { PostMenu(shown, wxID_OK); });
    script.Then([&](wxDialog* shown) {
        stillOpen = shown->IsModal();
        // The corner and a row label open no menu.
        ClickLabel(dialog.GetGrid(), -1, -1);
        ClickLabel(dialog.GetGrid(), 1, -1);
        popupsOnCorner = dialog.popups;
        // Chooses the column for the identifier posted next: column 0 gets target 2, "prenom", and
        // the step after gives column 1 target 0, "nom".
        ClickLabel(dialog.GetGrid(), -1, 0);
        PostMenu(shown, advDialogGridPaste::MenuId(2));
    });
    script.Then([&](wxDialog* shown) {
        ClickLabel(dialog.GetGrid(), -1, 1);
        PostMenu(shown, advDialogGridPaste::MenuId(0));
    });
    script.Then([&](wxDialog* shown) {
        // Column 0 was mapped to "prenom": its menu shows the mark there.
        ClickLabel(dialog.GetGrid(), -1, 0);
        PostMenu(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(labels, (std::vector<wxString>{"col1", "col2"}));
    EXPECT_EQ(names, (std::vector<wxString>{"_col_0", "_col_1"}));
    EXPECT_TRUE(stillOpen);
    // Both columns lacked a target, yet there is one message: the check stops at the first column
    // and counts from 1.
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Aucune Concordance pour la colonne 1 !");
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(popupsOnCorner, 0);
    // Columns 0, 1 and 0 again; the menu checked below is the third one.
    EXPECT_EQ(dialog.popups, 3);
    ASSERT_EQ(dialog.menu.size(), 3u);
    EXPECT_EQ(dialog.menu[0].id, advDialogGridPaste::MenuId(0));
    EXPECT_EQ(dialog.menu[0].label, "Nom");
    EXPECT_FALSE(dialog.menu[0].checked);
    EXPECT_EQ(dialog.menu[1].id, wxID_SEPARATOR);
    EXPECT_EQ(dialog.menu[2].id, advDialogGridPaste::MenuId(2));
    EXPECT_TRUE(dialog.menu[2].checked);
    EXPECT_EQ(ColumnNames(dialog.GetPasteTable()), (std::vector<wxString>{"prenom", "nom"}));
    EXPECT_EQ(dialog.GetPasteTable()->GetCell(0, 1), "DURAND");
}

TEST_F(PasteDialogTest, DelimitersParseAgainAndDropTheMappings)
{
    // Each line holds all four delimiters, so every choice splits it at a different place and the
    // column names tell which one was used.
    FillClipboard("a;b\tc|d#e\r\n1;2\t3|4#5\r\n");
    RecordingPasteDialog dialog(Record());
    dialog.AddTargetColumn("x", "X");
    auto* tpl = dynamic_cast<advTemplate*>(dialog.GetTemplate(false));
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->GetValue("delimiter_special"), "|");
    wxRadioButton* semicolon = tpl->GetRadioButton("radio_delimiter_semicolon");
    wxRadioButton* special = tpl->GetRadioButton("radio_delimiter_special");
    ASSERT_TRUE(semicolon && special);
    EXPECT_TRUE(tpl->GetRadioButton("radio_delimiter_tab")->GetValue());

    std::vector<wxString> afterMapping, afterSemicolon, afterSpecial, afterTyped;
    PasteScript script;
    script.Then([&](wxDialog* shown) {
        ClickLabel(dialog.GetGrid(), -1, 0);
        PostMenu(shown, advDialogGridPaste::MenuId(0));
    });
    script.Then([&](wxDialog*) {
        afterMapping = ColumnNames(dialog.GetPasteTable());
        semicolon->SetValue(true);
        Pick(semicolon, wxEVT_RADIOBUTTON);
        // The parse starts from the header again: the name "x" given to column 0 is gone, as no
        // header reads "X".
        afterSemicolon = ColumnNames(dialog.GetPasteTable());
        special->SetValue(true);
        Pick(special, wxEVT_RADIOBUTTON);
        afterSpecial = ColumnNames(dialog.GetPasteTable());
        // Typing alone parses nothing; the next option change does, with
        // the first character typed.
        tpl->SetValue("delimiter_special", "#!");
        // Special is already chosen, so the case goes to semicolon and back to make a real change
        // of option.
        semicolon->SetValue(true);
        Pick(semicolon, wxEVT_RADIOBUTTON);
        special->SetValue(true);
        Pick(special, wxEVT_RADIOBUTTON);
        afterTyped = ColumnNames(dialog.GetPasteTable());
    });
    script.Then([&](wxDialog* shown) { PostMenu(shown, wxID_CANCEL); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The header "a;b", "c|d#e" under tab.
    EXPECT_EQ(afterMapping, (std::vector<wxString>{"x", "\"c|d#e\""}));
    EXPECT_EQ(afterSemicolon, (std::vector<wxString>{"\"a\"", "\"b\tc|d#e\""}));
    EXPECT_EQ(afterSpecial, (std::vector<wxString>{"\"a;b\tc\"", "\"d#e\""}));
    // Split at "#", the first character of "#!": "a;b\tc|d" and "e".
    EXPECT_EQ(afterTyped, (std::vector<wxString>{"\"a;b\tc|d\"", "\"e\""}));
}

TEST_F(PasteDialogTest, TargetsPastTheMenuBlockAreListedButChangeNothing)
{
    FillClipboard("v\r\n");
    RecordingPasteDialog dialog(Record());
    // Indexes 0 to 257, one more than the menu block holds: its last identifier is MenuId(256).
    for (int i = 0; i < 258; ++i)
        dialog.AddTargetColumn(wxString::Format("t%d", i), wxString::Format("T%d", i));
    std::vector<wxString> afterLast, afterBlock;
    PasteScript script;
    script.Then([&](wxDialog* shown) {
        ClickLabel(dialog.GetGrid(), -1, 0);
        ASSERT_EQ(dialog.menu.size(), 258u);
        EXPECT_EQ(dialog.menu[256].id, advDialogGridPaste::MenuId(256));
        EXPECT_NE(dialog.menu[257].id, advDialogGridPaste::MenuId(257));
        EXPECT_EQ(dialog.menu[257].label, "T257");
        // Both the identifier the item really has and the one computed for index 257 are tried;
        // column 0 must keep its header name after either.
        PostMenu(shown, dialog.menu[257].id);
        PostMenu(shown, advDialogGridPaste::MenuId(257));
    });
    script.Then([&](wxDialog* shown) {
        afterLast = ColumnNames(dialog.GetPasteTable());
        PostMenu(shown, advDialogGridPaste::MenuId(256));
    });
    script.Then([&](wxDialog* shown) {
        afterBlock = ColumnNames(dialog.GetPasteTable());
        PostMenu(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(afterLast, std::vector<wxString>{"\"v\""});
    EXPECT_EQ(afterBlock, std::vector<wxString>{"t256"});
}

TEST_F(PasteDialogTest, AnEmptyClipboardGivesNoColumnAndValiderEndsAtOnce)
{
    ClipboardLease::Empty();
    RecordingPasteDialog dialog(Record());
    dialog.AddTargetColumn("nom", "Nom");
    EXPECT_TRUE(dialog.GetClipText().empty());
    PasteScript script;
    // With no columns there is none to lack a target, so Valider ends without a message.
    script.Then([&](wxDialog* shown) { PostMenu(shown, wxID_OK); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetPasteTable()->GetNbColumns(), 0);
    EXPECT_EQ(dialog.GetGrid()->GetNumberCols(), 0);
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(PasteDialogTest, APanelWithoutSomeControlsSkipsWhatTheyDo)
{
    // A layout of the grid alone: no header option (no header line), no
    // delimiter options (tab), no tools; and one without the grid.
    TempFolder folder("rt-paste");
    ASSERT_TRUE(wxMkdir(folder.path + "/res"));
    // Copied while the working folder is still the one holding the shipped pictures; WorkingFolder
    // changes it below.
    for (const char* picture : {"16x16_paste.png", "32x32_ok.png", "vpe32x32_close.png"})
        ASSERT_TRUE(wxCopyFile(wxGetCwd() + "/res/" + picture, folder.path + "/res/" + picture));
    folder.Write("res/res_chrono.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                                       "<panel name=\"grid_paste\"><lua>template.AddColumn(nil, tpl, group, '1', 1)\n"
                                       "template.AddRow(nil, tpl, group, '1', 1)</lua>"
                                       "<grid name=\"grid_paste\" cell=\"A1\"/></panel>\n</root>\n");
    FillClipboard("a\tb\r\n");
    // Has to precede the dialog, which reads its panel from res under the working folder.
    WorkingFolder inside(folder.path);
    ASSERT_TRUE(inside.IsOk());
    RecordingPasteDialog dialog(Record());
    dialog.AddTargetColumn("nom", "Nom");
    EXPECT_EQ(dialog.GetToolBar(), nullptr);
    ASSERT_NE(dialog.GetGrid(), nullptr);
    PasteScript script;
    script.Then([&](wxDialog* shown) {
        // Only column 1 gets a target, so the Valider posted behind it is refused for column 0 and
        // the second step still runs.
        ClickLabel(dialog.GetGrid(), -1, 1);
        PostMenu(shown, advDialogGridPaste::MenuId(0));
        PostMenu(shown, wxID_OK);
    });
    script.Then([&](wxDialog* shown) {
        ClickLabel(dialog.GetGrid(), -1, 0);
        PostMenu(shown, advDialogGridPaste::MenuId(0));
        PostMenu(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // Two columns may share one target: nothing makes the names unique.
    EXPECT_EQ(ColumnNames(dialog.GetPasteTable()), (std::vector<wxString>{"nom", "nom"}));
    // Without a header option the single line "a\tb" is data, hence one row.
    EXPECT_EQ(dialog.GetPasteTable()->GetNbRows(), 1);
    ASSERT_EQ(prompt.entries.size(), 1u);

    folder.Write("res/res_chrono.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><panel name=\"grid_paste\"/></root>\n");
    RecordingPasteDialog bare(Record());
    EXPECT_EQ(bare.GetGrid(), nullptr);
    PasteScript ends;
    ends.Then([&](wxDialog* shown) { PostMenu(shown, wxID_OK); });
    EXPECT_EQ(bare.ShowModal(), wxID_OK);
    // The clipboard still holds "a\tb", but without a grid no column is made from it.
    EXPECT_EQ(bare.GetPasteTable()->GetNbColumns(), 0);
}

TEST_F(PasteDialogTest, MenuIdentifiersStayInsideTheirReservedBlocks)
{
    // Reserved at installation: whatever is reserved afterwards comes after them.
    const int next = advTools::ReserveIds(1);
    // 256 is the last index of the paste block, so the whole block lies below the newly reserved
    // identifier.
    EXPECT_LT(advDialogGridPaste::MenuId(256), next);
    EXPECT_LT(advDialogGridFilter::MenuId(2), next);
    EXPECT_LT(advDialogGridFilter::MenuId(2), advDialogGridPaste::MenuId(0));
}
