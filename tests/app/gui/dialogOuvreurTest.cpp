// The forerunner dialog on Xvfb over a SQLite competition database: opening
// it writes nothing, the user's mode change writes the races' Distance, rows
// added, changed and deleted through the tools (the question asked, a
// refusal leaving the grid as it was), the base time computed from the
// fields with its refusal told, and the completion over the reference table
// filling the fields.
#include <memory>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advSearchCtrl.h"
#include "dialogOuvreur.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myLibraries.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testSupport.h"

namespace
{
// The same text as the Format_temps of the discipline inserted below. Expected times are written
// with it, so they can be compared with what the dialog shows; change both together.
constexpr const char* kOuvreurDialogFormat = "[P1]%-1h%-1m%2s.%3f";

// Opens one dialog at a time over a loaded race. The helpers stand in for the user's gestures, and
// the results are read from the fields, the grid and the tables.
class DialogOuvreurTest : public SQLiteCompetitionTest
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
        // Static because the returned copy shares its strings with this list. Event 1 has two
        // races and event 2 has one, so a change to an event can be told from a change to a single
        // race. The discipline is deleted before it is inserted, so a row already there cannot
        // clash.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'QRX', '2025'), "
            "(2, 'ALP', 'QRX', '2025')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
            "Code_discipline, Sexe, Distance) Values (1, 1, 'ALP', 'QRX', '2025', 'GS', 'T', '10km'), "
            "(1, 2, 'ALP', 'QRX', '2025', 'GS', 'T', '10km'), (2, 1, 'ALP', 'QRX', '2025', 'GS', 'T', 'EURO')",
            "Delete From Discipline Where Code_activite = 'ALP' And Code_entite = 'QRX' And Code_saison = '2025' "
            "And Code = 'GS'",
            "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Format_temps) Values "
            "('ALP', 'QRX', '2025', 'GS', '[P1]%-1h%-1m%2s.%3f')",
            "Insert Into Ouvreur (Code, Nom, Prenom, Handicap_alpin) Values ('1234', 'DUPONT', 'Jean', 8.5), "
            "('1299', 'DUPRE', 'Jeanne', 3), ('5000', 'DURAND', 'Jean', 1)",
        };
        return statements;
    }
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = new wxFrame(nullptr, wxID_ANY, "ouvreur", wxPoint(300, 200), wxSize(600, 400));
        frame->Show();
    }
    void TearDown() override
    {
        // The dialog is a child of the frame and has to be deleted first, or it would be deleted
        // twice. The frame's own end is deferred, hence the pumping before the database is closed.
        dialog.reset();
        if (frame)
            frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        SQLiteCompetitionTest::TearDown();
    }
    // The event is loaded into base first, as the dialog receives no event number, only base and
    // the run. The run becomes the Code_manche of the rows it stores.
    dialogOuvreur& Open(int event, int run)
    {
        base->LoadEpreuve(event, -1);
        dialog = std::make_unique<dialogOuvreur>(advContext().SetParent(frame), base.get(), run);
        dialog->Show();
        return *dialog;
    }
    // Joins the distances in race order, 1/1, 1/2 and 2/1, each followed by a semicolon. An empty
    // distance therefore still shows its place.
    wxString Distances()
    {
        wxString text;
        for (const wxString& row : StoredRows(*db->engine, "Select Distance From Epreuve Order By Code_evenement, "
                                                           "Code_epreuve"))
            text += row + ";";
        return text;
    }
    // SetValue on a radio button sends no event, so the one a click would cause is built and
    // processed here. Without it the dialog would not learn of the change.
    void ChooseMode(bool eurotest)
    {
        wxRadioButton* button = eurotest ? dialog->GetEurotestRadio() : dialog->GetHandicapRadio();
        button->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // The true adds each row to the selection that was just cleared. LoadSelection is then called
    // directly, so the fields and tools are up to date when the helper returns.
    void Select(std::initializer_list<int> rows)
    {
        dialog->GetGrid()->ClearSelection();
        for (const int row : rows)
            dialog->GetGrid()->SelectRow(row, true);
        dialog->LoadSelection();
    }
    int Stored(const wxString& where)
    {
        return db->engine->SelectInt("Select Count(*) From Epreuve_Alpine_Manche_Ouvreur Where " + where, -1);
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<dialogOuvreur> dialog;
};
} // namespace

// Separates opening, which must leave "10km" alone, from choosing a mode, which writes it to both
// races of the event.
TEST_F(DialogOuvreurTest, OpeningWritesNothingAndTheUsersChoiceWritesTheMode)
{
    EXPECT_EQ(Distances(), "10km;10km;EURO;");
    Open(1, 1);
    EXPECT_EQ(dialog->GetTitle(), "Information Ouverture");
    EXPECT_TRUE(dialog->GetHandicapRadio()->GetValue());
    EXPECT_TRUE(dialog->GetHandicapText()->IsEnabled());
    EXPECT_FALSE(dialog->GetCoefficientText()->IsEnabled());
    EXPECT_FALSE(dialog->GetBaseText()->IsEnabled());
    dialog.reset();
    EXPECT_EQ(Distances(), "10km;10km;EURO;");

    Open(1, 1);
    ChooseMode(true);
    EXPECT_EQ(Distances(), "EURO;EURO;EURO;");
    EXPECT_FALSE(dialog->GetHandicapText()->IsEnabled());
    EXPECT_EQ(dialog->GetList().GetTable()->GetColumnFormatByName("Handicap"), "%-.4f");
    ChooseMode(false);
    // Going back to the handicap empties the distance and does not restore "10km". Event 2 keeps
    // its EURO, which shows that only the loaded event is written.
    EXPECT_EQ(Distances(), ";;EURO;");
    dialog.reset();

    // "EURO" at opening: Eurotest, the handicap field disabled.
    Open(2, 1);
    EXPECT_TRUE(dialog->GetEurotestRadio()->GetValue());
    EXPECT_FALSE(dialog->GetHandicapText()->IsEnabled());
    EXPECT_TRUE(dialog->GetCoefficientText()->IsEnabled());
    EXPECT_EQ(dialog->GetList().GetTable()->GetColumnFormatByName("Handicap"), "%-.4f");
}

// Takes rows through add, change and delete on run 2, comparing the stored rows with the grid
// after each step. New rows are numbered 1, 2 and 3 in Code.
TEST_F(DialogOuvreurTest, TheToolsAddChangeAndDeleteStoredRows)
{
    Open(1, 2);
    EXPECT_FALSE(dialog->GetToolBar()->GetToolEnabled(dialogOuvreur::ID_MODIFY));
    EXPECT_FALSE(dialog->GetToolBar()->GetToolEnabled(dialogOuvreur::ID_DELETE));
    dialog->GetInfoText()->ChangeValue("7");
    dialog->GetNomText()->SetValue("DUPONT");
    // The decimal comma must be understood, as the row is expected to hold the number 12.5.
    dialog->GetHandicapText()->ChangeValue("12,5");
    testSendCommand(dialog.get(), dialogOuvreur::ID_ADD);
    EXPECT_EQ(Stored("Code_evenement = 1 And Code_epreuve = 1 And Code_manche = 2 And Code = 1 And Info = '7' "
                     "And Nom = 'DUPONT' And Handicap = 12.5"),
              1);
    EXPECT_EQ(dialog->GetGrid()->GetNumberRows(), 1);
    EXPECT_EQ(dialog->GetInfoText()->GetValue(), "");

    // A time and its base on the selected row.
    Select({0});
    EXPECT_TRUE(dialog->GetToolBar()->GetToolEnabled(dialogOuvreur::ID_MODIFY));
    EXPECT_EQ(dialog->GetInfoText()->GetValue(), "7");
    // The expected figures agree with dividing the time by 1 + handicap / 100: 61235 / 1.125 is
    // about 54431.1, and the base comes out as 54430, without its last digit.
    dialog->GetTimeText()->ChangeValue(sqlChrono::FormatChrono(61235, kOuvreurDialogFormat));
    dialog->ComputeBaseTime();
    EXPECT_EQ(dialog->GetHandicapText()->GetValue(), "12.50");
    EXPECT_EQ(dialog->GetBaseText()->GetValue(), sqlChrono::FormatChrono(54430, kOuvreurDialogFormat));
    testSendCommand(dialog.get(), dialogOuvreur::ID_MODIFY);
    EXPECT_EQ(Stored("Code = 1 And Tps = 61235 And Base = 54430"), 1);

    // Added after selecting the timed row: no time, no base, no start.
    Select({0});
    testSendCommand(dialog.get(), dialogOuvreur::ID_ADD);
    // Selecting row 1 loaded its time and base into the fields, and they must not be carried into
    // the new row. Coalesce accepts either NULL or -1 as the absence of a value.
    EXPECT_EQ(Stored("Code = 2 And Coalesce(Tps, -1) = -1 And Coalesce(Base, -1) = -1 And Reserve Is Null"), 1);
    testSendCommand(dialog.get(), dialogOuvreur::ID_ADD);
    ASSERT_EQ(dialog->GetGrid()->GetNumberRows(), 3);

    // Three rows: the question counts them; No keeps them.
    Select({0, 1, 2});
    prompt.answers = {wxNO};
    testSendCommand(dialog.get(), dialogOuvreur::ID_DELETE);
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Confirmation Suppression des 3 lignes sélectionnées ?"));
    EXPECT_EQ(prompt.entries.back().caption, "Information");
    EXPECT_EQ(Stored("Code_manche = 2"), 3);

    // One row gone from the database already: its deletion is refused and it
    // stays in the grid; the others go.
    ASSERT_TRUE(db->Run({"Delete From Epreuve_Alpine_Manche_Ouvreur Where Code = 3"}));
    Select({0, 2});
    prompt.answers = {wxYES};
    const size_t lines = sink.lines.size();
    testSendCommand(dialog.get(), dialogOuvreur::ID_DELETE);
    // Code 1 is deleted and code 3 cannot be, so the table keeps only code 2. The grid keeps codes
    // 2 and 3, which puts the refused row at index 1, and the refusal leaves at least one new line
    // in the sink.
    EXPECT_EQ(Stored("Code_manche = 2"), 1);
    ASSERT_EQ(dialog->GetGrid()->GetNumberRows(), 2);
    EXPECT_EQ(dialog->GetList().GetTable()->GetCellIntByName("Code", 1), 3);
    EXPECT_GT(sink.lines.size(), lines);
    Select({1});
    prompt.answers = {wxYES};
    testSendCommand(dialog.get(), dialogOuvreur::ID_DELETE);
    // A single row has its own wording, without the count.
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Confirmation Suppression de la ligne sélectionnée ?"));
}

TEST_F(DialogOuvreurTest, ARefusedHandicapIsToldAndGivesNoBase)
{
    Open(1, 1);
    dialog->GetTimeText()->ChangeValue(sqlChrono::FormatChrono(61235, kOuvreurDialogFormat));
    // With -100 the divisor 1 + handicap / 100 is zero, so no base exists. The message has to
    // quote the value entered.
    dialog->GetHandicapText()->ChangeValue("-100");
    dialog->ComputeBaseTime();
    EXPECT_EQ(dialog->GetBaseText()->GetValue(), "");
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_TRUE(prompt.entries.back().text.Contains("-100")) << prompt.entries.back().text;
    // A time that does not read: no base, nothing told.
    const size_t told = prompt.entries.size();
    dialog->GetTimeText()->ChangeValue("Abd");
    dialog->GetHandicapText()->ChangeValue("5");
    dialog->ComputeBaseTime();
    EXPECT_EQ(dialog->GetBaseText()->GetValue(), "");
    EXPECT_EQ(prompt.entries.size(), told);
}

TEST_F(DialogOuvreurTest, TheCompletionFillsTheFieldsFromTheReference)
{
    Open(1, 1);
    advAutoCompleteFrameOuvreur* completion = dialog->GetCompletion();
    ASSERT_NE(completion, nullptr);
    ASSERT_TRUE(completion->IsActive());
    // The text before the comma is matched with the name and the text after it with the first
    // name, whatever the case. DUPONT Jean and DUPRE Jeanne fit; DURAND Jean fails on the name.
    ASSERT_TRUE(completion->Open(dialog->GetNomText(), "Dup, Je"));
    ASSERT_NE(completion->GetRows(), nullptr);
    EXPECT_EQ(completion->GetRows()->GetNbRows(), 2);
    EXPECT_EQ(completion->GetRows()->GetColumnLabelByName("Handicap_sx"), "H .Sx");
    // Digits are matched with the start of the code: 123 finds 1234 but neither 1299 nor 5000.
    ASSERT_TRUE(completion->Open(dialog->GetNomText(), "123"));
    ASSERT_EQ(completion->GetRows()->GetNbRows(), 1);
    EXPECT_TRUE(completion->SelectRow(0));
    EXPECT_EQ(dialog->GetMatricText()->GetValue(), "1234");
    EXPECT_EQ(dialog->GetNomText()->GetValue(), "DUPONT");
    EXPECT_EQ(dialog->GetPrenomText()->GetValue(), "Jean");
    // Compared as a number, so the test does not depend on how the field writes its decimals.
    EXPECT_DOUBLE_EQ(myForerunnerRules::ReadNumber(dialog->GetHandicapText()->GetValue()), 8.5);
    EXPECT_FALSE(completion->IsShown());
    // The list has one row, so index 5 is out of range and is refused.
    EXPECT_FALSE(completion->SelectRow(5));
    // A quote is a value; an empty text hides the list.
    EXPECT_TRUE(completion->Open(dialog->GetNomText(), "a'b"));
    EXPECT_EQ(completion->GetRows()->GetNbRows(), 0);
    EXPECT_FALSE(completion->Open(dialog->GetNomText(), ""));
    EXPECT_FALSE(completion->IsShown());
}
