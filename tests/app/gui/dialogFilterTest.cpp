// The competitor and race filter dialogs on Xvfb over the ranking table of a
// SQLite competition base: the controls' texts give the row filter and the
// description, the pickers' lists (answered in the selection dialog) are
// built once, flags 1 and 2, cancel, a failing filter kept on screen, the
// scripts' function, the competitors window's copy; the race dialog's
// Scratch, Sélection (its tool following the selection) and Filtrage, and
// the report's filter step. Each modal dialog is answered by commands
// posted from the modal hook.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "advApp.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advDialogGridSelection.h"
#include "advGrid.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "dialogFilterConcurrent.h"
#include "dialogFilterEpreuve.h"
#include "luaAppTestSupport.h"
#include "luaRowCondition.h"
#include "luaTable.h"
#include "myAppLuaWnd.h"
#include "myLibraries.h"
#include "sqlRankingStatus.h"
#include "testFilterBase.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testRowConditions.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace dialogFilterTest
{
using ModalScript = testModalScript;

void Command(wxWindow* window, int id)
{
    testSendCommand(window, id);
}

// Looks a control up by its template name. Null when the dialog is no advDialog or when no control
// of that name and type exists, which callers use to probe: Fill tries one type after another, and
// a test checks that a field is absent.
template <class T>
T* Control(wxDialog* dialog, const wxString& name)
{
    auto* layout = dynamic_cast<advDialog*>(dialog);
    return layout ? layout->GetTemplateObject<T>(name) : nullptr;
}

// Types the texts into the dialog's controls, then sends the command.
ModalScript::Act Fill(std::vector<std::pair<const char*, const char*>> texts, int command)
{
    // Captured by value because the act runs later, inside ShowModal, when Fill has long returned.
    // Only the pointers are copied, so the texts themselves must outlive the script, as string
    // literals do.
    return [texts, command](wxDialog* dialog) {
        for (const auto& [name, text] : texts)
        {
            // The picker type is tried before the plain field. An unknown name is recorded as a
            // failure without leaving the loop, so the command below is still sent and the modal
            // loop can end.
            if (auto* picker = Control<advTextCtrlButton>(dialog, name))
                picker->SetValue(wxString::FromUTF8(text));
            else if (auto* entry = Control<wxTextCtrl>(dialog, name))
                entry->SetValue(wxString::FromUTF8(text));
            else
                ADD_FAILURE() << "no control " << name;
        }
        Command(dialog, command);
    };
}

// Presses the picker's button: its selection dialog opens.
void Press(advTextCtrlButton* control)
{
    // The click is built by hand and processed synchronously: Press returns once the button's
    // handler is done, with the selection dialog already answered by the script's next act. A
    // caller can therefore read the picker's new value on its next line.
    wxCommandEvent event(wxEVT_BUTTON, control->GetButton()->GetId());
    event.SetEventObject(control->GetButton());
    control->GetButton()->GetEventHandler()->ProcessEvent(event);
}

// Answers a selection dialog: the rows of those keys, then Valider.
ModalScript::Act Choose(const char* keys, std::string* title = nullptr, int* rows = nullptr)
{
    // A failed ASSERT leaves only this lambda, not the test, and the dialog then gets no command
    // from it. The two out pointers are optional and are written before the dialog is closed.
    return [keys, title, rows](wxDialog* d) {
        auto* dialog = dynamic_cast<advDialogGridSelection*>(d);
        ASSERT_NE(dialog, nullptr);
        if (title)
            *title = dialog->wxTopLevelWindow::GetTitle().utf8_string();
        if (rows)
            *rows = dialog->GetGrid()->GetNumberRows();
        // Starts from an empty selection so that the answer holds just the given keys, as when a
        // second choice reduces U12,U14 to U14.
        dialog->GetGrid()->ClearSelection();
        dialog->SetSelectedText(wxString::FromUTF8(keys));
        Command(dialog, wxID_OK);
    };
}

// Each test gets its own temporary folder, competition base and shown host frame, so rows dropped
// by one test don't reach the next. Within a test the table is shared: a filter accepted by one
// dialog is still in force for the following one.
class DialogFilterTest : public ::testing::Test
{
protected:
    // Runs once per suite, and the derived race suite inherits it, so Install is called again in
    // the same process when both suites run.
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui", "appgui_filters"});
    }

    void SetUp() override
    {
        ASSERT_TRUE(fixture.Open(folder.path));
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
        frame->Move(400, 300);
        frame->Show();
        // Showing a window under X is asynchronous; the dialogs take this frame as parent, so
        // events are pumped until it is on screen or the wait runs out.
        PumpUntil([this] { return frame->IsShownOnScreen(); }, 5);
    }
    void TearDown() override
    {
        advApp::GetApp()->RemoveFrame(frame);
        // Destroy on a top-level window only queues the deletion until the event loop is idle.
        // Hence the pump below, which waits for the window list to be empty before the next test
        // starts.
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
    }

    advContext Context(sqlTable* table) const
    {
        advContext context;
        context.SetParent(frame).SetSqlTable(table);
        return context;
    }
    sqlTable* Body() const { return fixture.Body(); }

    RecordingPrompt prompt;
    // Declared before the fixture, so it is destroyed after it: the base opened in this folder
    // goes first.
    TempFolder folder;
    testFilterBase fixture;
    HostFrame* frame = nullptr;
    testRowConditions conditions;
};

TEST_F(DialogFilterTest, TheControlsGiveTheFilterAndTheTableKeepsItsRows)
{
    dialogFilterConcurrent dialog(Context(Body()), 0);
    // The script must exist before ShowModal, which is where its acts are run.
    ModalScript script(
        {Fill({{"sexe", "F"}, {"categ", "U14, U16"}, {"an_min", "2008"}, {"point_max", "45,5"}}, wxID_OK)});
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // The category list is split at commas and trimmed, and the decimal comma of 45,5 becomes
    // 45.50 in the condition while the description keeps the typed form. The fallback values fail
    // their own bounds: -1 is not >= 2008, and 9999.99 is not <= 45.50, so a row that falls back
    // on them is dropped.
    EXPECT_EQ(dialog.GetFilter(), "$(Sexe):In('F') and $(Categ):In('U14','U16') and self:GetCellInt('An', row, -1) "
                                  ">= 2008 and self:GetCellDouble('Point', row, 9999.99) <=45.50");
    EXPECT_EQ(dialog.GetDescription(), "Sexe : F, Categ : U14, U16, An >= 2008, Point <= 45,5");
    EXPECT_EQ(testFilterBase::Codes(*Body()), "F");
    // Without flag 1 the panel has no title field.
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, "title"), nullptr);
    EXPECT_EQ(dialog.GetTitle(), "");
    // The qualified call reads the window's caption; the dialog's own GetTitle returns the text of
    // the title field, empty here.
    EXPECT_EQ(dialog.wxTopLevelWindow::GetTitle(), "Filtrage des Concurrents");
}

// Acts are taken in the order in which dialogs open: the first answers the filter dialog, and each
// Press inside it opens a nested dialog that takes the next one. The four Choose acts must
// therefore follow the order of the four presses. The club names hold a quote and a backslash to
// check that keys are escaped in the condition's text.
TEST_F(DialogFilterTest, APickerListIsBuiltOnceAndItsChoiceBecomesTheText)
{
    dialogFilterConcurrent dialog(Context(Body()), 0);
    std::string title;
    int rows = 0;
    std::string concurrentTitle;
    ModalScript script({
        [&](wxDialog* d) {
        auto* categ = Control<advTextCtrlButton>(d, "categ");
        ASSERT_NE(categ, nullptr);
        Press(categ);
        EXPECT_EQ(categ->GetValue(), "U12,U14");
        Press(categ);
        EXPECT_EQ(categ->GetValue(), "U14");
        Press(Control<advTextCtrlButton>(d, "club"));
        Press(Control<advTextCtrlButton>(d, "concurrent"));
        Command(d, wxID_OK);
        },
        Choose("U12,U14", &title, &rows),
        Choose("U14"),
        Choose("L'Envol\\2,L'Envol"),
        Choose("C,F", &concurrentTitle),
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(title, "Filtrage Categ");
    // Three entries for a table of six competitors: the list holds categories, not rows.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(concurrentTitle, "Sélection des Concurrents");
    // Four presses but two builds: Categ once although it was opened twice, and Club once. The
    // competitors' picker does not count here.
    EXPECT_EQ(dialog.GetValueLists().GetBuildCount(), 2);
    // The picked keys come in the list's order (the competitors in ranking order).
    EXPECT_EQ(dialog.GetFilter().utf8_string(),
              "$(Categ):In('U14') and $(Club):In('L\\'Envol','L\\'Envol\\\\2') and $(Code_coureur):In('F','C')");
    EXPECT_EQ(testFilterBase::Codes(*Body()), "C");
}

TEST_F(DialogFilterTest, FlagsTwoKeepsTheRowsAndFlagsOneShowsTheTitle)
{
    {
        // With this flag OK still produces the filter text, but applying it is left to the caller.
        // This block has to come first, since the dialog after it does cut the table.
        dialogFilterConcurrent dialog(Context(Body()), dialogFilterConcurrent::FLAG_NO_FILTER);
        ModalScript script({Fill({{"sexe", "M"}}, wxID_OK)});
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(dialog.GetFilter(), "$(Sexe):In('M')");
        EXPECT_EQ(Body()->GetNbRows(), 6);
    }
    dialogFilterConcurrent dialog(Context(Body()), dialogFilterConcurrent::FLAG_TITLE);
    ASSERT_NE(Control<wxTextCtrl>(&dialog, "title"), nullptr);
    ModalScript script({Fill({{"title", "Garçons"}, {"dossard_min", "10"}, {"dossard_max", "20"}}, wxID_OK)});
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Garçons"));
    EXPECT_EQ(testFilterBase::Codes(*Body()), "A B F");
}

TEST_F(DialogFilterTest, CancelAndAFailingFilterLeaveTheTableAsItWas)
{
    {
        // Text was typed, yet after a cancel the filter stays empty: it is only available once OK
        // has been accepted.
        dialogFilterConcurrent dialog(Context(Body()), 0);
        ModalScript script({Fill({{"sexe", "M"}}, wxID_CANCEL)});
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_EQ(dialog.GetFilter(), "");
        EXPECT_EQ(Body()->GetNbRows(), 6);
    }
    // A bib kept as text that is no number: the bound cannot be compared.
    sqlTable odd("odd");
    odd.AddColumnChar("Code_coureur", 15);
    odd.AddColumnChar("Dossard", 10);
    // The bib 12 alone would satisfy the minimum of 1; abc makes the evaluation fail. Both rows
    // must still be there afterwards, so a failure may not leave the table half filtered.
    for (const char* bib : {"12", "abc"})
    {
        const int row = odd.AddRow();
        odd.SetCellByName("Code_coureur", row, bib, "");
        odd.SetCellByName("Dossard", row, bib, "");
    }
    dialogFilterConcurrent dialog(Context(&odd), 0);
    bool stillOpen = false;
    ModalScript script({[&](wxDialog* d) {
        // The act that Fill returns is called directly, so this lambda regains control after OK
        // has been refused. It can then see that the dialog is still modal, and must cancel it or
        // ShowModal would never return.
        Fill({{"dossard_min", "1"}}, wxID_OK)(d);
        stillOpen = d->IsModal();
        Command(d, wxID_CANCEL);
    }});
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(stillOpen);
    // Fatal on purpose: the next line reads the first entry, which must exist.
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_TRUE(prompt.entries[0].text.StartsWith("Filtre invalide : ")) << prompt.entries[0].text;
    EXPECT_EQ(odd.GetNbRows(), 2);
    EXPECT_EQ(dialog.GetFilter(), "");
}

TEST_F(DialogFilterTest, WithoutATableNothingIsOfferedNorFiltered)
{
    AssertCounter asserts;
    // Held by pointer so that the dialog can be constructed inside the hook's scope and used after
    // it. The single expected assert comes from that construction without a table.
    std::unique_ptr<dialogFilterConcurrent> dialog;
    {
        advTools::AssertHook::Scope quiet([](const char*) {});
        dialog = std::make_unique<dialogFilterConcurrent>(Context(nullptr), 0);
    }
    EXPECT_EQ(asserts.Count(), 1);
    // With no table there are no values to list, so the picker offers no selection. Typed text
    // still yields a filter, as the end of the test shows.
    EXPECT_EQ(Control<advTextCtrlButton>(dialog.get(), "categ")->GetSelectionMode(), advTextCtrlButton::SELECTION_NONE);
    ModalScript script({Fill({{"sexe", "F"}}, wxID_OK)});
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(dialog->GetFilter(), "$(Sexe):In('F')");
}

TEST_F(DialogFilterTest, TheCompetitorsWindowShowsTheRowsLeftInItsCopy)
{
    std::vector<int> shown;
    bool filtered = false;
    {
        ModalScript script({Fill({{"sexe", "M"}}, wxID_OK)});
        EXPECT_EQ(dialogFilterConcurrent::FilterConcurrents(frame, *Body(), shown, filtered), wxID_OK);
    }
    EXPECT_TRUE(filtered);
    // The table itself keeps its six rows, so the returned numbers are row indexes into the full
    // table and can be used directly with GetCellByName.
    EXPECT_EQ(Body()->GetNbRows(), 6);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(Body()->GetCellByName("Code_coureur", shown[0]) + Body()->GetCellByName("Code_coureur", shown[1]), "BD");
    // OK with nothing typed means no filter. The earlier indexes are cleared, so an empty list has
    // to be read together with the flag: false here means that every row is to be shown, not that
    // none passed.
    ModalScript script({Fill({}, wxID_OK)});
    EXPECT_EQ(dialogFilterConcurrent::FilterConcurrents(frame, *Body(), shown, filtered), wxID_OK);
    EXPECT_FALSE(filtered);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DialogFilterTest, ScriptsGetTheFilterTrueOrFalse)
{
    auto host = std::make_unique<luaApp>(frame, -1, 10);
    host->SetGlobalSqlTable("t", Body());
    const auto result = [&host](const char* code) {
        const wxString chunk = wxString("local v = ") + code + "\n__r = type(v) .. ':' .. tostring(v)";
        if (!host->DoString(chunk.utf8_str()))
            return wxString("<error>");
        return host->GetGlobalString("__r", "<none>");
    };
    {
        ModalScript script({Fill({{"sexe", "M"}}, wxID_OK)});
        // With a key the script receives the condition's text and the table is left alone; without
        // one, as in the last block, the table is filtered and the result is true. That block
        // comes last because it drops rows.
        EXPECT_EQ(result("wnd.FilterConcurrentDialog({key = 'cmd', sqlTable = t})"), "string:$(Sexe):In('M')");
        EXPECT_EQ(Body()->GetNbRows(), 6);
    }
    {
        ModalScript script({Fill({{"sexe", "M"}}, wxID_CANCEL)});
        EXPECT_EQ(result("wnd.FilterConcurrentDialog({key = 'cmd', sqlTable = t})"), "boolean:false");
    }
    {
        ModalScript script({Fill({{"sexe", "M"}}, wxID_OK)});
        EXPECT_EQ(result("wnd.FilterConcurrentDialog({sqlTable = t})"), "boolean:true");
        EXPECT_EQ(testFilterBase::Codes(*Body()), "B D");
    }
    host.reset();
}

// ---------------------------------------------------------------- the race filter

class DialogFilterEpreuveTest : public DialogFilterTest
{
protected:
    // The dialog works on the fixture's base through a plain pointer and the fixture keeps
    // ownership. The context carries no table, unlike the one used for the competitor dialog.
    std::unique_ptr<dialogFilterEpreuve> NewDialog(bool recompute)
    {
        advContext context;
        context.SetParent(frame);
        return std::make_unique<dialogFilterEpreuve>(context, fixture.base.get(), recompute);
    }
    static const char* kAllRanks;
};
// Code and rank of all six competitors before any filter, in code order. Tests compare against it
// to prove that neither rows nor ranks moved.
const char* DialogFilterEpreuveTest::kAllRanks = "A:2 B:3 C:4 D:5 E:6 F:1";

TEST_F(DialogFilterEpreuveTest, SelectionFollowsTheGridAndKeepsTheChosenRace)
{
    auto dialog = NewDialog(false);
    ASSERT_NE(dialog->GetGrid(), nullptr);
    ASSERT_NE(dialog->GetToolBar(), nullptr);
    EXPECT_EQ(dialog->GetGrid()->GetNumberRows(), 2);
    bool before = true, selected = false, cleared = true;
    ModalScript script({[&](wxDialog*) {
        advGrid* grid = dialog->GetGrid();
        before = dialog->GetToolBar()->GetToolEnabled(dialogFilterEpreuve::ID_SELECTION);
        grid->SelectRow(1);
        selected = dialog->GetToolBar()->GetToolEnabled(dialogFilterEpreuve::ID_SELECTION);
        grid->ClearSelection();
        cleared = dialog->GetToolBar()->GetToolEnabled(dialogFilterEpreuve::ID_SELECTION);
        // Without a selection the tool does nothing.
        Command(dialog.get(), dialogFilterEpreuve::ID_SELECTION);
        grid->SelectRow(1);
        // No wxID_OK is sent: with a race selected the tool closes the dialog itself, and
        // ShowModal returns OK.
        Command(dialog.get(), dialogFilterEpreuve::ID_SELECTION);
    }});
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_FALSE(before);
    EXPECT_TRUE(selected);
    EXPECT_FALSE(cleared);
    // Grid rows count from 0, so row 1 is the second race, code 2. The race table is cut down to
    // it, and the ranks are computed again (C goes from 4 to 2) even though the dialog was created
    // with recompute false.
    EXPECT_EQ(testFilterBase::Codes(*fixture.Races(), "Code_epreuve"), "2");
    // The race's girls of 2012-2013, ranked again; no row keeps a mark.
    EXPECT_EQ(testFilterBase::Ranks(*Body()), "C:2 F:1");
    EXPECT_EQ(fixture.Races()->GetRowState(0), 0);
    EXPECT_EQ(dialog->GetTitle(), "");
}

TEST_F(DialogFilterEpreuveTest, ScratchAndCancelledFiltrageChangeNothing)
{
    auto dialog = NewDialog(true);
    ModalScript script({
        [&](wxDialog*) {
        // A race is selected to show that wxID_OK ignores the selection. The Filtrage command
        // returns once the nested competitor dialog has been cancelled, so the OK that follows
        // reaches a race dialog that is still open.
        dialog->GetGrid()->SelectRow(0);
        Command(dialog.get(), dialogFilterEpreuve::ID_FILTRAGE);
        Command(dialog.get(), wxID_OK);
        },
        Fill({{"sexe", "M"}}, wxID_CANCEL),
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(fixture.Races()->GetNbRows(), 2);
    EXPECT_EQ(testFilterBase::Ranks(*Body()), kAllRanks);
}

TEST_F(DialogFilterEpreuveTest, FiltrageRanksAgainOnlyAfterAFilterWhenAsked)
{
    {
        // A stale rank shows whether the ranks were computed again.
        Body()->SetCellByName("Clt", Body()->GetIndexRowByName("Code_coureur", "A"), "9", "");
        // Recompute is asked for, but only a title is given and no filter. The ranks are then left
        // alone and the planted 9 survives.
        auto dialog = NewDialog(true);
        ModalScript script({[&](wxDialog*) { Command(dialog.get(), dialogFilterEpreuve::ID_FILTRAGE); },
                            Fill({{"title", "Tous"}}, wxID_OK)});
        EXPECT_EQ(dialog->ShowModal(), wxID_OK);
        EXPECT_EQ(dialog->GetTitle(), "Tous");
        EXPECT_EQ(testFilterBase::Ranks(*Body()), "A:9 B:3 C:4 D:5 E:6 F:1");
    }
    {
        // Without recompute the two boys keep their ranks from the full table, 3 and 5. The last
        // dialog works on those two rows with recompute on, and they become 1 and 2.
        auto dialog = NewDialog(false);
        ModalScript script({[&](wxDialog*) { Command(dialog.get(), dialogFilterEpreuve::ID_FILTRAGE); },
                            Fill({{"sexe", "M"}}, wxID_OK)});
        EXPECT_EQ(dialog->ShowModal(), wxID_OK);
        EXPECT_EQ(testFilterBase::Ranks(*Body()), "B:3 D:5");
    }
    auto dialog = NewDialog(true);
    ModalScript script({[&](wxDialog*) { Command(dialog.get(), dialogFilterEpreuve::ID_FILTRAGE); },
                        Fill({{"sexe", "M"}, {"title", "Garçons"}}, wxID_OK)});
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("Garçons"));
    EXPECT_EQ(testFilterBase::Ranks(*Body()), "B:1 D:2");
}

TEST_F(DialogFilterEpreuveTest, WithoutRankingTableOrCategoriesTheToolsDoNothing)
{
    auto dialog = NewDialog(true);
    bool stillOpen = false;
    // The tables are removed while the dialog is open, so each tool meets the missing table when
    // it is used. The script has this one act only, so Filtrage is not expected to open a
    // competitor dialog.
    ModalScript script({[&](wxDialog*) {
        ASSERT_TRUE(fixture.base->RemoveTable("Categorie"));
        dialog->GetGrid()->SelectRow(1);
        Command(dialog.get(), dialogFilterEpreuve::ID_SELECTION);
        ASSERT_TRUE(fixture.base->RemoveTable("body"));
        Command(dialog.get(), dialogFilterEpreuve::ID_FILTRAGE);
        stillOpen = dialog->IsModal();
        Command(dialog.get(), wxID_CANCEL);
    }});
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(fixture.Races()->GetNbRows(), 2);
}

TEST_F(DialogFilterEpreuveTest, TheReportsFilterStepKeepsTheRaceOrDropsTheBase)
{
    // A second pointer to the base that the fixture owns. ApplyReportFilter can set it to null,
    // which leaves the fixture's own pointer unchanged.
    myBase* base = fixture.base.get();
    {
        luaTable params;
        // The dialog is created inside ApplyReportFilter, so the act has to recover its type from
        // the pointer it is handed.
        ModalScript script({[&](wxDialog* d) {
            auto* races = dynamic_cast<dialogFilterEpreuve*>(d);
            ASSERT_NE(races, nullptr);
            races->GetGrid()->SelectRow(1);
            Command(d, dialogFilterEpreuve::ID_SELECTION);
        }});
        EXPECT_TRUE(dialogFilterEpreuve::ApplyReportFilter(params, base, true));
        // The chosen race is passed on by its code. The title key is written too, as an empty
        // text: the fallback "none" would show if it were absent.
        EXPECT_EQ(params.GetInt("code_epreuve", -1), 2);
        EXPECT_EQ(params.GetString("title_filter", "none"), "");
    }
    {
        // One race left: the competitor filter, its title kept.
        luaTable params;
        // The first block left a single race in the base, so no race is asked for and this act
        // answers the competitor dialog directly. The parameters are new in each block, so the -1
        // below proves that this path writes no race code.
        ModalScript script({Fill({{"sexe", "F"}, {"title", "Filles"}}, wxID_OK)});
        EXPECT_TRUE(dialogFilterEpreuve::ApplyReportFilter(params, base, true));
        EXPECT_EQ(params.GetString("title_filter"), "Filles");
        EXPECT_EQ(params.GetInt("code_epreuve", -1), -1);
        EXPECT_EQ(testFilterBase::Ranks(*Body()), "C:2 F:1");
    }
    // Cancelled: the report's base is deleted.
    luaTable params;
    ModalScript script({Fill({}, wxID_CANCEL)});
    // Cancelling deletes the base and nulls the pointer passed in. The fixture must then release
    // its own pointer, or its destructor would delete the base a second time. These checks are
    // non-fatal so that the release is reached even when one of them fails.
    EXPECT_FALSE(dialogFilterEpreuve::ApplyReportFilter(params, base, true));
    EXPECT_EQ(base, nullptr);
    (void)fixture.base.release();
}
} // namespace dialogFilterTest
