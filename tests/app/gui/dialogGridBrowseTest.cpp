// The reference-table browser on Xvfb over a competition database on SQLite
// and on the test MariaDB: its tools, add with the view's keys, the save
// asked and written in one transaction (a failing one keeps the edits),
// official rows and read-only views refused outside administrator mode, the
// nested details browser, the forerunner completion, the question before
// dropping edits, and the base's own tables left alone; the reference pages
// built on a bare property-grid manager, their entries opening the browser
// on their own record copy, and the school's parameters stored in the
// database. Questions are answered by the recording prompt; nested modal
// dialogs by acts run from the modal hook.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/propgrid/manager.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "advApp.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGridAdministration.h"
#include "advStringDialogProperty.h"
#include "advTools.h"
#include "dialogConfig.h"
#include "dialogGridBrowse.h"
#include "luaTable.h"
#include "myBaseTestSupport.h"
#include "myLibraries.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testModalScript.h"

namespace gridBrowseTest
{
// Accented literals go through FromUTF8 because the implicit conversion from const char* to
// wxString follows the current locale, under which the accents could be misread. Plain ASCII
// literals need no such care and are compared directly.
wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

using BrowseModalScript = testModalScript;

void Command(wxWindow* window, int id)
{
    testSendCommand(window, id);
}

// Holds one browser at a time over the database inherited from CompetitionTest. The record belongs
// to the fixture because the dialog is handed only a raw pointer to it, so the record has to
// outlive the dialog. The parent frame is a plain pointer, since wxWidgets deletes top-level
// windows itself after Destroy.
class GridBrowseTest : public CompetitionTest
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui"});
    }

    std::initializer_list<wxString> FirstStatements() const override
    {
        // The list has to be static: copying an initializer_list does not copy its strings, so a
        // local one would leave the caller with dangling elements. The deletes run first so that
        // the row counts in the tests are exact. The three Discipline rows cover the three values
        // of Officiel met here, 'O', NULL and 'N'.
        static const std::initializer_list<wxString> statements = {
            "Delete From Discipline Where Code_entite = 'QRX'",
            "Delete From Grille_Categorie Where Code_entite = 'TST'",
            "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Ordre, Officiel, Libelle) Values "
            "('QRX', 'QRX', '2031', 'SL', 1, 'O', 'Slalom'), ('QRX', 'QRX', '2031', 'GS', 2, NULL, 'Geant'), "
            "('QRX', 'QRX', '2031', 'DH', 3, 'N', 'Descente')",
            "Insert Into Grille_Categorie (Code_activite, Code_entite, Code_saison, Code, Ordre, Officiel) Values "
            "('ALP', 'TST', '2031', 'OFF', 1, 'O'), ('ALP', 'TST', '2031', 'LIB', 2, NULL)",
            "Insert Into Moniteur (Matric, Nom, Prenom) Values ('1234', 'Martin', 'Jeanne')",
            "Insert Into Ouvreur (Code, Nom, Prenom) Values ('7', 'Blanc', 'Paul')",
        };
        return statements;
    }

    void SetUp() override
    {
        CompetitionTest::SetUp();
        // A failed assertion or a skip inside the base SetUp only leaves that function, so it has
        // to be tested again here before base is used. The frame then stays null, which is why
        // TearDown checks it.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Must precede Open: the tests expect this season in the title, in the rows shown and in
        // the keys of added rows.
        base->SetActiveSaison("2031");
        frame = new wxFrame(nullptr, wxID_ANY, "browse", wxPoint(300, 200), wxSize(600, 400));
        frame->Show();
    }
    void TearDown() override
    {
        // The dialog goes before its parent. Destroying the frame first would delete its child
        // windows, and the unique_ptr would then delete the dialog a second time.
        dialog.reset();
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window is deferred to the event loop, so events are pumped until
        // the window list is empty. Only then is the database taken down, and no window leaks into
        // the next test.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        CompetitionTest::TearDown();
    }

    // Opens the browser modelessly with a record naming the table. An entity or activity left null
    // is not put in the record at all, which differs from an empty key. Call dialog.reset() before
    // opening again: the old record is freed on the first line, while a dialog still open would be
    // holding it.
    dialogGridBrowse& Open(const char* table, const char* entity = nullptr, const char* activity = nullptr)
    {
        record = std::make_unique<luaTable>();
        record->SetString("table", table);
        if (entity)
            record->SetString("code_entite", entity);
        if (activity)
            record->SetString("code_activite", activity);
        advContext context;
        context.SetParent(frame);
        dialog = std::make_unique<dialogGridBrowse>(context, record.get(), base.get());
        dialog->Show();
        return *dialog;
    }

    advGridAdministration& Grid() { return *dialog->GetGrid(); }
    sqlTable& View() { return *Grid().GetTable(); }
    int Col(const char* name) { return Grid().GetColIndex(name); }
    bool Enabled(int id) { return dialog->GetToolBar()->GetToolEnabled(id); }
    // Returns the label, or "(none)" when the toolbar has no such tool, so that a test can tell an
    // absent tool from a disabled one.
    wxString Tool(int id)
    {
        wxToolBarToolBase* tool = dialog->GetToolBar()->FindById(id);
        return tool ? tool->GetLabel() : wxString("(none)");
    }
    // The argument starts with the table name and may go on with a Where clause. The -1 is a value
    // no count can equal, so an expected 0 cannot be met by it.
    int Stored(const wxString& where) { return db->engine->SelectInt("Select Count(*) From " + where, -1); }
    // Types the text into the cell through its editor; false when the
    // editor is refused.
    bool Type(int row, int col, const wxString& text)
    {
        // The cursor comes first because EnableCellEditControl takes no cell and works on the
        // current one.
        Grid().SetGridCursor(row, col);
        Grid().EnableCellEditControl();
        if (!Grid().IsCellEditControlShown())
            return false;
        wxGridCellEditor* editor = Grid().GetCellEditor(row, col);
        auto* control = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        // GetCellEditor hands over a counted reference that the caller has to give back. The
        // control stays usable afterwards, as the grid is still editing with the same editor.
        editor->DecRef();
        if (!control)
            return false;
        control->SetValue(text);
        // SetValue only fills the text control; this call carries the text into the cell and
        // raises the grid's change events, on which the completion and the pending state can
        // depend.
        Grid().SaveEditControlValue();
        Grid().DisableCellEditControl();
        return true;
    }
    // Gives the texts of the questions and messages in the order they were recorded, so back() is
    // the latest one. Calling back() requires that at least one prompt has been made.
    std::vector<wxString> Messages()
    {
        std::vector<wxString> out;
        for (const auto& entry : prompt.entries)
            out.push_back(entry.text);
        return out;
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<luaTable> record;
    std::unique_ptr<dialogGridBrowse> dialog;
};

// Besides title and tools, this checks that the browser works on a table of its own: an edit made
// in it and then dropped must not change the row count of the table that base shares out.
TEST_P(GridBrowseTest, TheViewGivesTitleToolsAndRowsOfTheActiveSeason)
{
    sqlTable* shared = base->GetTable("Discipline");
    const int sharedRows = shared->GetNbRows();
    Open("Discipline", "QRX", "QRX");
    EXPECT_EQ(dialog->GetTitle(), U("Table Discipline  - Activité QRX - Entité QRX - Saison  2031"));
    ASSERT_EQ(Grid().GetNumberRows(), 3);
    EXPECT_EQ(Grid().GetCellValue(0, Col("Code")), "SL");
    EXPECT_EQ(Grid().GetSourceTable()->GetColumnLabelByName("Facteur_f"), "Valeur F");
    EXPECT_EQ(Tool(wxID_OK), "Valider");
    EXPECT_EQ(dialog->GetToolBar()->FindById(wxID_OK)->GetShortHelp(), "Enregister");
    EXPECT_EQ(Tool(wxID_REPLACE), U("Médailles"));
    EXPECT_EQ(Tool(wxID_ADD), "Ajouter");
    EXPECT_EQ(Tool(wxID_CANCEL), "Quitter");
    // Removing and opening the medals both act on selected rows, so the two tools follow the
    // selection: off at opening, on with a row selected, off again once it is cleared.
    EXPECT_FALSE(Enabled(wxID_REMOVE));
    EXPECT_FALSE(Enabled(wxID_REPLACE));
    Grid().SelectRow(1);
    EXPECT_TRUE(Enabled(wxID_REMOVE));
    EXPECT_TRUE(Enabled(wxID_REPLACE));
    Grid().ClearSelection();
    EXPECT_FALSE(Enabled(wxID_REMOVE));
    EXPECT_FALSE(Enabled(wxID_REPLACE));
    // The base's own table is not the browser's.
    EXPECT_NE(Grid().GetSourceTable(), shared);
    Type(1, Col("Libelle"), "Autre");
    dialog.reset();
    EXPECT_EQ(shared->GetNbRows(), sharedRows);

    // Another entity: no medals.
    Open("Discipline", "KVB", "ALP");
    EXPECT_EQ(Tool(wxID_REPLACE), "(none)");
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

// Follows the grid through one save. Rows 0 to 2 are SL, GS and DH, and row 3 is added and named
// SG. DH is marked for deletion, so the confirmed save leaves 4 - 1 = 3 rows.
TEST_P(GridBrowseTest, AddDeleteAndSaveAskAndWriteInOneGo)
{
    Open("Discipline", "QRX", "QRX");
    Command(dialog.get(), wxID_ADD);
    ASSERT_EQ(Grid().GetNumberRows(), 4);
    // The season and entity come from the view being browsed, not from typing. Without them the
    // new row would fall outside the rows this view selects.
    EXPECT_EQ(View().GetCellByName("Code_saison", 3), "2031");
    EXPECT_EQ(View().GetCellByName("Code_entite", 3), "QRX");
    EXPECT_EQ(View().GetCellByName("Code_origine", 3), "-");
    ASSERT_TRUE(Type(3, Col("Code"), "SG"));
    // The official row refuses deletion, and so does the whole selection.
    Grid().SelectRow(1);
    // The true adds row 0 to the selection instead of replacing it. SL ('O') and GS (NULL) are
    // therefore submitted together, and the state of GS stays 0, so a refusal leaves no part of
    // the selection deleted.
    Grid().SelectRow(0, true);
    Command(dialog.get(), wxID_REMOVE);
    EXPECT_EQ(Messages().back(), U("Ligne Officielle ! Suppression non autorisée ..."));
    EXPECT_EQ(View().GetRowState(1), 0);
    Grid().ClearSelection();
    Grid().SelectRow(2);
    Command(dialog.get(), wxID_REMOVE);
    // State 1 marks a deletion still to be written. DH is in the view until the save, which is why
    // the stored count below is still 3 after the answer No.
    EXPECT_EQ(View().GetRowState(2), 1);

    // No: everything stays pending.
    prompt.answers = {wxNO};
    Command(dialog.get(), wxID_OK);
    EXPECT_EQ(Messages().back(), "Confirmation de l'enregistrement des modifications ?");
    EXPECT_EQ(Stored("Discipline Where Code_entite = 'QRX'"), 3);
    // Refusing the question must not drop the edits, because the second wxID_OK saves the same
    // ones without any retyping.
    EXPECT_TRUE(dialog->HasPendingChanges());
    prompt.answers = {wxYES};
    Command(dialog.get(), wxID_OK);
    EXPECT_EQ(Stored("Discipline Where Code_entite = 'QRX' And Code = 'SG' And Code_saison = '2031'"), 1);
    EXPECT_EQ(Stored("Discipline Where Code_entite = 'QRX' And Code = 'DH'"), 0);
    EXPECT_FALSE(dialog->HasPendingChanges());
    // The saved deletion now leaves the grid too: four rows less DH.
    EXPECT_EQ(Grid().GetNumberRows(), 3);
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

// Pairs a valid change on row 1 with an added row that lacks its Code. If the rows were written
// independently, "Nouveau" would reach the database; finding "Geant" there shows that the failure
// of one row holds back the other.
TEST_P(GridBrowseTest, AFailingSaveWritesNothingAndKeepsTheEdits)
{
    Open("Discipline", "QRX", "QRX");
    ASSERT_TRUE(Type(1, Col("Libelle"), "Nouveau"));
    Command(dialog.get(), wxID_ADD);
    // The new row's Code is left empty.
    prompt.answers = {wxYES};
    Command(dialog.get(), wxID_OK);
    EXPECT_EQ(db->engine->SelectString("Select Libelle From Discipline Where Code = 'GS' And Code_entite = 'QRX'"),
              "Geant");
    EXPECT_EQ(Grid().GetNumberRows(), 4);
    EXPECT_EQ(View().GetCellByName("Libelle", 1), "Nouveau");
    EXPECT_TRUE(dialog->HasPendingChanges());
    // The added row has index 3, so the 4 looked for in the message is its number counted from
    // one.
    EXPECT_TRUE(Messages().back().Contains("4")) << Messages().back();
}

// Tries the quit command, Escape and the quit command again with the same unsaved edit. The two
// refusals must keep the dialog shown, and the final Yes must close it without writing the edit.
TEST_P(GridBrowseTest, QuittingWithEditsAsksFirst)
{
    Open("Discipline", "QRX", "QRX");
    ASSERT_TRUE(Type(1, Col("Libelle"), "Nouveau"));
    prompt.answers = {wxNO};
    Command(dialog.get(), wxID_CANCEL);
    EXPECT_EQ(Messages().back(), U("Modifications non enregistrées : quitter sans enregistrer ?"));
    EXPECT_TRUE(dialog->IsShown());
    // Escape is the quit command.
    prompt.answers = {wxNO};
    // The key event is built by hand and given straight to the dialog's handler, so the test does
    // not depend on which window has the keyboard focus.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(dialog.get());
    dialog->GetEventHandler()->ProcessEvent(escape);
    // One question for the first quit and one for Escape. A count of 1 would mean that Escape was
    // ignored, which IsShown alone could not tell from a refused quit.
    EXPECT_EQ(prompt.entries.size(), 2u);
    EXPECT_TRUE(dialog->IsShown());
    prompt.answers = {wxYES};
    Command(dialog.get(), wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(db->engine->SelectString("Select Libelle From Discipline Where Code = 'GS' And Code_entite = 'QRX'"),
              "Geant");
}

// The same commands are tried on both sides of SetAdmin. Outside administrator mode add, delete
// and the cell editor are refused; afterwards the dialog already open accepts them, without being
// opened again.
TEST_P(GridBrowseTest, TheForerunnersAreReadOnlyOutsideAdministratorMode)
{
    Open("Ouvreur");
    EXPECT_TRUE(dialog->IsReadOnly());
    EXPECT_EQ(dialog->GetTitle(), "Table Ouvreur");
    Command(dialog.get(), wxID_ADD);
    EXPECT_EQ(Messages().back(), U("Table en lecture seule ... Ajout non autorisé !"));
    EXPECT_EQ(Grid().GetNumberRows(), 1);
    Grid().SelectRow(0);
    Command(dialog.get(), wxID_REMOVE);
    EXPECT_EQ(Messages().back(), U("Table en lecture seule ... Suppression non autorisée !"));
    // Type gives false because the grid never shows the editor, so the refusal comes before any
    // text is entered.
    EXPECT_FALSE(Type(0, Col("Nom"), "Noir"));

    dialog->SetAdmin(true);
    Command(dialog.get(), wxID_ADD);
    ASSERT_EQ(Grid().GetNumberRows(), 2);
    // 1234 is the Matric of the Moniteur row inserted by FirstStatements, so its name and first
    // name are filled in beside the code.
    ASSERT_TRUE(Type(1, Col("Code"), "1234"));
    EXPECT_EQ(View().GetCellByName("Nom", 1), "Martin");
    EXPECT_EQ(View().GetCellByName("Prenom", 1), "Jeanne");
    // No reference row has the code 99. The names have to be emptied, otherwise Martin Jeanne
    // would remain attached to a code that is not hers.
    ASSERT_TRUE(Type(1, Col("Code"), "99"));
    EXPECT_EQ(View().GetCellByName("Nom", 1), "");
    EXPECT_EQ(View().GetCellByName("Prenom", 1), "");
}

TEST_P(GridBrowseTest, DetailsOfAnOfficialGridOpenItsCategoriesReadOnly)
{
    Open("Grille_Categorie", "TST", "ALP");
    EXPECT_EQ(Tool(wxID_REPLACE), U("Détails"));
    ASSERT_EQ(Grid().GetNumberRows(), 2);
    // Officiel decides row by row here: OFF ('O') refuses the editor while LIB (NULL) accepts it
    // in the same grid.
    EXPECT_FALSE(Type(0, Col("Libelle"), "x"));
    EXPECT_TRUE(Type(1, Col("Libelle"), "y"));
    // Builds the act for one nested browser. The inner lambda copies readOnly and grid because it
    // runs later, when the modal dialog opens and this call has already returned.
    const auto check = [this](bool readOnly, const char* grid) {
        return [this, readOnly, grid](wxDialog* d) {
            auto* nested = dynamic_cast<dialogGridBrowse*>(d);
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(nested->IsReadOnly(), readOnly);
            EXPECT_EQ(nested->GetTitle(),
                      U("Table Categorie  - Activité ALP - Entité TST - Saison  2031 - Grille  ") + grid);
            // Add is sent in both cases. The read-only browser must stay at 0 rows, while the
            // other one gets a row that already carries the code of the grid it was opened from.
            Command(nested, wxID_ADD);
            EXPECT_EQ(nested->GetGrid()->GetNumberRows(), readOnly ? 0 : 1);
            if (!readOnly)
            {
                EXPECT_EQ(nested->GetViewTable()->GetCellByName("Code_grille", 0), grid);
                // The added row is unsaved, so the quit command below asks its question and needs
                // a Yes to close. The read-only browser has nothing pending and is given no
                // answer.
                prompt.answers = {wxYES};
            }
            Command(nested, wxID_CANCEL);
        };
    };
    {
        // The acts are used in the order the dialogs open: OFF from row 0, then LIB from row 1.
        // They must be in place before the command, which does not return until the nested dialog
        // is closed.
        BrowseModalScript script({check(true, "OFF"), check(false, "LIB")});
        Grid().SelectRow(0);
        Command(dialog.get(), wxID_REPLACE);
        Grid().ClearSelection();
        Grid().SelectRow(1);
        Command(dialog.get(), wxID_REPLACE);
    }
}

// The details of a discipline are its own medals: the row of SL must not show among those of GS,
// and a medal added there takes the code GS from the parent row.
TEST_P(GridBrowseTest, MedalsOfAQRXDisciplineAreItsDetails)
{
    ASSERT_TRUE(db->Run({"Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('GS', 20, 'Or'), "
                         "('GS', 10, 'Argent'), ('SL', 5, 'Autre')"}));
    Open("Discipline", "QRX", "QRX");
    ASSERT_EQ(Grid().GetCellValue(1, Col("Code")), "GS");
    std::vector<wxString> medals;
    {
        BrowseModalScript script({[&medals](wxDialog* d) {
            auto* nested = dynamic_cast<dialogGridBrowse*>(d);
            ASSERT_NE(nested, nullptr);
            EXPECT_FALSE(nested->IsReadOnly());
            EXPECT_EQ(nested->GetTitle(), U("Table Médaille  - Discipline GS"));
            for (int row = 0; row < nested->GetGrid()->GetNumberRows(); ++row)
                medals.push_back(nested->GetViewTable()->GetCellByName("Libelle", row));
            Command(nested, wxID_ADD);
            EXPECT_EQ(nested->GetViewTable()->GetCellByName("Code_discipline", 2), "GS");
            // The value is set on the table itself, past the grid's editor, so the row's state is
            // set by hand as well before the save.
            nested->GetViewTable()->SetCellByName("Borne_sup", 2, "30");
            // Saved at once, whatever the parent does later.
            nested->GetViewTable()->SetRowState(2, 2);
            Command(nested, wxID_OK);
            Command(nested, wxID_CANCEL);
        }});
        // Answers the save question of the nested browser. It has to be ready before the command,
        // because the whole nested session runs inside that call.
        prompt.answers = {wxYES};
        Grid().SelectRow(1);
        Command(dialog.get(), wxID_REPLACE);
    }
    // The names were collected before the add, hence two of them. Argent (10) comes before Or (20)
    // although it was inserted after it.
    EXPECT_EQ(medals, (std::vector<wxString>{"Argent", "Or"}));
    // Two medals inserted by the test and one added in the nested browser. The parent has not been
    // saved, so the nested save wrote on its own.
    EXPECT_EQ(Stored("Medaille Where Code_discipline = 'GS'"), 3);
    EXPECT_TRUE(sink.lines.empty()) << SinkLines(sink);
}

// The name differs from Discipline only by its first letter, so this also shows that view names
// are matched with their case. The browser still opens, but without table or tools and with its
// general title.
TEST_P(GridBrowseTest, ANameOutsideTheViewsShowsNothing)
{
    // Must exist before Open, so that the assertion raised while the dialog is being built is
    // counted.
    AssertCounter asserts;
    Open("discipline");
    EXPECT_GE(asserts.Count(), 1);
    EXPECT_EQ(Grid().GetSourceTable(), nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Table Configuration");
    EXPECT_EQ(dialog->GetToolBar()->GetToolsCount(), 0u);
}

// A TEST_P body does not run until its suite is instantiated; this line does it for the fixture's
// engines.
RT_ON_EVERY_ENGINE(GridBrowseTest);

// ---------------------------------------------------------------- pages

class ReferencePagesTest : public SQLiteCompetitionTest
{
protected:
    // Repeats the list of the other fixture because either suite can be run alone with a test
    // filter, and then the other one's set-up never happens.
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui"});
    }
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(300, 200), wxSize(600, 500));
        // The manager is a child of the frame and is deleted with it, so TearDown destroys the
        // frame only.
        manager = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 500),
                                            wxPG_TOOLBAR | wxPG_DESCRIPTION);
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        SQLiteCompetitionTest::TearDown();
    }

    // A flat copy of one browsing entry: what it shows, and the table, entity and activity its
    // record would open. The expanded flag is that of the category above it, not of the entry.
    struct Entry
    {
        wxString category;
        wxString label;
        wxString name;
        wxString title;
        wxString table, entite, activite;
        bool expanded = true;
    };
    // Lists a page's browsing entries in order. A category comes before its items in the
    // iteration, so the last one met is remembered and copied into each entry that follows.
    // Properties of another class are skipped, so the sizes compared in the tests count browsing
    // entries only.
    std::vector<Entry> Entries(wxPropertyGridPage* page)
    {
        std::vector<Entry> out;
        wxString category;
        bool expanded = true;
        // ITERATE_ALL also goes through the items of collapsed categories. A walk over visible
        // items would miss the contents of the pages that open collapsed.
        for (wxPropertyGridIterator it = page->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        {
            wxPGProperty* property = *it;
            if (property->IsCategory())
            {
                category = property->GetLabel();
                expanded = property->IsExpanded();
                continue;
            }
            auto* entry = dynamic_cast<advStringDialogProperty*>(property);
            if (!entry)
                continue;
            out.push_back({category, entry->GetLabel(), entry->GetName(), entry->GetValueAsString(),
                           entry->GetRecord().GetString("table"), entry->GetRecord().GetString("code_entite"),
                           entry->GetRecord().GetString("code_activite"), expanded});
        }
        return out;
    }

    wxFrame* frame = nullptr;
    wxPropertyGridManager* manager = nullptr;
};

// Pages are numbered in the order they are built, so the five calls below fix the indexes 0 to 4
// used afterwards. Each page is checked by its number of entries and a few of them, mostly at its
// ends and where the activity or category changes.
TEST_F(ReferencePagesTest, EveryPageHoldsItsEntries)
{
    dialogConfig::BuildPageGlobal(manager);
    dialogConfig::BuildPageZDPL(manager);
    dialogConfig::BuildPageQRX(manager, base.get());
    dialogConfig::BuildPageKVB(manager);
    dialogConfig::BuildPageFIS(manager);
    ASSERT_EQ(manager->GetPageCount(), 5u);

    const std::vector<Entry> global = Entries(manager->GetPage(0));
    ASSERT_EQ(global.size(), 5u);
    EXPECT_EQ(manager->GetPageName(0), "Global");
    EXPECT_EQ(global[1].label, U("Entité"));
    EXPECT_EQ(global[4].label, "Grille Point-Place");
    EXPECT_EQ(global[4].table, "Grille_Point_Place");
    EXPECT_EQ(global[4].activite, "CHA-CMB");
    EXPECT_EQ(global[4].entite, "KVB");
    EXPECT_EQ(global[0].activite, "");

    const std::vector<Entry> zdpl = Entries(manager->GetPage(1));
    ASSERT_EQ(zdpl.size(), 4u);
    EXPECT_EQ(zdpl[3].name, "zdpl_categorie_raq");
    EXPECT_EQ(zdpl[3].title, U("Grille Catégories Raquette"));
    EXPECT_EQ(zdpl[3].category, U("Grille Catégorie"));

    const std::vector<Entry> qrx = Entries(manager->GetPage(2));
    ASSERT_EQ(qrx.size(), 4u);
    EXPECT_EQ(qrx[0].name, "qrx_ouvreur");
    // Joining the two texts checks at once that both are empty: this entry passes neither entity
    // nor activity to the browser.
    EXPECT_EQ(qrx[0].entite + qrx[0].activite, "");
    EXPECT_EQ(qrx[2].title, U("Disciplines et Médailles QRX"));
    EXPECT_EQ(qrx[2].entite, "QRX");
    EXPECT_EQ(qrx[2].activite, "QRX");
    // Entries leaves categories out as items, so the first thing on the page is read from the
    // iterator directly.
    wxPropertyGridIterator first = manager->GetPage(2)->GetIterator(wxPG_ITERATE_ALL);
    EXPECT_EQ((*first)->GetLabel(), U("Paramètres Ecole"));

    const std::vector<Entry> kvb = Entries(manager->GetPage(3));
    ASSERT_EQ(kvb.size(), 35u);
    EXPECT_EQ(kvb[0].label, "Alpin");
    EXPECT_EQ(kvb[0].name, "kvb_discipline_alp");
    EXPECT_EQ(kvb[0].title, "Disciplines Alpines KVB");
    EXPECT_EQ(kvb[14].name, "kvb_categorie_cn");
    EXPECT_EQ(kvb[14].title, U("Grille Catégories Combiné Nordique KVB"));
    EXPECT_EQ(kvb[31].name, "kvb_piste_nor");
    EXPECT_EQ(kvb[31].activite, "NOR");
    EXPECT_EQ(kvb[32].name, "kvb_tremplin");
    EXPECT_EQ(kvb[32].category, U("Saut à Ski"));
    EXPECT_EQ(kvb[32].entite + "/" + kvb[32].activite, "KVB/NOR");
    EXPECT_EQ(kvb[34].table, "PointMinute");

    const std::vector<Entry> fis = Entries(manager->GetPage(4));
    ASSERT_EQ(fis.size(), 30u);
    EXPECT_EQ(fis[0].category, "Disciplines");
    EXPECT_EQ(fis[29].label, "Ski de Vitesse");
    EXPECT_EQ(fis[29].name, "fis_regroupement_ss");
    EXPECT_EQ(fis[29].title, "Regroupement Ski de Vitesse FIS");

    // The federation pages open collapsed, the others expanded.
    const auto categories = [this](size_t page, bool expanded) {
        int count = 0;
        for (wxPropertyGridIterator it = manager->GetPage(page)->GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd();
             ++it, ++count)
            EXPECT_EQ((*it)->IsExpanded(), expanded) << page << " " << (*it)->GetLabel();
        return count;
    };
    EXPECT_EQ(categories(3, false), 5);
    EXPECT_EQ(categories(4, false), 3);
    EXPECT_EQ(categories(1, true), 2);
    EXPECT_EQ(categories(2, true), 2);
}

TEST_F(ReferencePagesTest, AnEntryOpensTheBrowserOnItsOwnRecordAndStoresNothing)
{
    // ShowDialog receives only the grid and the property, so the database reaches the entry
    // through this hook. The scope has to last until the dialog has been shown.
    advStringDialogProperty::BrowseBaseHook::Scope browsing(base.get());
    dialogConfig::BuildPageKVB(manager);
    wxPGProperty* property = manager->GetPage(0)->GetPropertyByName("kvb_tremplin");
    auto* entry = dynamic_cast<advStringDialogProperty*>(property);
    ASSERT_NE(entry, nullptr);
    // The entry's record is its own: changing it elsewhere does not reach
    // the other entries.
    auto* point = dynamic_cast<advStringDialogProperty*>(manager->GetPage(0)->GetPropertyByName("kvb_point_metre"));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetRecord().GetString("table"), "PointMetre");
    EXPECT_EQ(entry->GetRecord().GetString("table"), "Tremplin");

    wxString title;
    // The act has to end by closing the browser, as ShowDialog below waits for the modal dialog to
    // finish.
    BrowseModalScript script({[&title](wxDialog* d) {
        auto* browser = dynamic_cast<dialogGridBrowse*>(d);
        ASSERT_NE(browser, nullptr);
        title = browser->GetTitle();
        EXPECT_EQ(browser->GetGrid()->GetTable()->GetName(), "Tremplin");
        Command(browser, wxID_CANCEL);
    }});
    // GetEditorDialog creates a new adapter that the caller owns. ShowDialog must give false: true
    // would tell the property grid that the user chose a new value, whereas browsing leaves the
    // entry as it was.
    std::unique_ptr<wxPGEditorDialogAdapter> adapter(entry->GetEditorDialog());
    EXPECT_FALSE(adapter->ShowDialog(manager->GetGrid(), entry));
    EXPECT_EQ(title, "Table Tremplin");
    EXPECT_EQ(entry->GetValueAsString(), "Tremplin");
    // Typed text only changes what the entry shows.
    entry->SetValueFromString("autre");
    // A browsing entry is not one of the school's parameters, so storing it is refused even though
    // its text has changed.
    EXPECT_FALSE(dialogConfig::StoreParametreEcole(entry, base.get()));
}

// Stores three properties one after the other and checks that they share one Expediteur row: the
// name in Club, the code in Comite and the signature, sealed, in Responsable.
TEST_F(ReferencePagesTest, TheSchoolParametersAreOneRowOfTheDatabase)
{
    myBase::SecretProtection protection{[](const wxString& secret) { return "sealed:" + secret + ":x"; },
                                        [](const wxString& sealed, wxString& secret) {
        // Text without both marks is refused, so a signature stored in clear would not read back
        // as if it had been sealed.
        if (!sealed.StartsWith("sealed:") || !sealed.EndsWith(":x"))
            return false;
        // The 9 is the 7 characters of the prefix plus the 2 of the suffix. "sealed:s3cret:x" has
        // 15 characters, so Mid(7, 6) gives back "s3cret".
        secret = sealed.Mid(7, sealed.length() - 9);
        return true;
                                        }};
    // The hook is given the address of the local object, so the scope is declared after it and
    // ends before it.
    myBase::SecretProtectionHook::Scope sealing(&protection);
    dialogConfig::BuildPageQRX(manager, base.get());
    wxPropertyGridPage* page = manager->GetPage(0);
    wxPGProperty* nom = page->GetPropertyByName("qrx_nom");
    wxPGProperty* code = page->GetPropertyByName("qrx_code");
    wxPGProperty* signature = page->GetPropertyByName("qrx_signature");
    ASSERT_TRUE(nom && code && signature);
    EXPECT_EQ(nom->GetValueAsString() + code->GetValueAsString() + signature->GetValueAsString(), "");
    EXPECT_EQ(page->GetPropertyHelpString(code), "Code Ecole de 3 Chiffres");

    // A quote and a backslash are characters that SQL text can treat specially. Both must come
    // back unchanged in the stored row and on the page built again.
    nom->SetValueFromString("l'Ecole\\");
    ASSERT_TRUE(dialogConfig::StoreParametreEcole(nom, base.get()));
    EXPECT_EQ(StoredRows(*db->engine, "Select Nation, Club, Comite From Expediteur"),
              std::vector<wxString>{"QRX/l'Ecole\\/"});
    // The code must be three digits, so the letter is refused. "042" then keeps its leading zero,
    // which shows that the code is handled as text and not as a number.
    code->SetValueFromString("12a");
    EXPECT_FALSE(dialogConfig::StoreParametreEcole(code, base.get()));
    code->SetValueFromString("042");
    ASSERT_TRUE(dialogConfig::StoreParametreEcole(code, base.get()));
    signature->SetValueFromString("s3cret");
    // Shown masked, stored sealed, read back in clear.
    EXPECT_EQ(signature->GetValueAsString(), "******");
    ASSERT_TRUE(dialogConfig::StoreParametreEcole(signature, base.get()));
    const wxString stored = db->engine->SelectString("Select Responsable From Expediteur Where Nation = 'QRX'");
    EXPECT_NE(stored, "s3cret");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(base->GetSignatureEcoleQRX(), "s3cret");
    // Still a single row: the later stores updated the one made for the name instead of adding
    // others.
    EXPECT_EQ(StoredRows(*db->engine, "Select Nation, Club, Comite From Expediteur"),
              std::vector<wxString>{"QRX/l'Ecole\\/042"});

    // A page built again reads the row.
    dialogConfig::BuildPageQRX(manager, base.get());
    EXPECT_EQ(manager->GetPage(1)->GetPropertyByName("qrx_nom")->GetValueAsString(), "l'Ecole\\");
    // GetValue gives the value held by the property, whereas GetValueAsString would give the mask.
    EXPECT_EQ(manager->GetPage(1)->GetPropertyByName("qrx_signature")->GetValue().GetString(), "s3cret");
}
} // namespace gridBrowseTest
