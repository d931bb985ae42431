// The two competition setup dialogs on Xvfb over a SQLite competition
// database: the federation dialog's new event and its first race, the event
// checks in their order, the codex control following the entity, the race
// grid (rows deleted, cells locked, "Oui"/"Non"), the save from the tool bar
// and the dialog's answer however it is left; the ski-school dialog's
// streams, labels, save with a fixed clock, and leaving without writing.
#include <memory>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "advAutoCompleteFrame.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advXmlDocument.h"
#include "dialogParamKVB.h"
#include "dialogParamQRX.h"
#include "myBase.h"
#include "myBaseSetupSave.h"
#include "myBaseTestSupport.h"
#include "myLibraries.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testRowConditions.h"
#include "testSupport.h"

namespace dialogParamTest
{
using Texts = std::vector<wxString>;

// Stands in for the current time through the clock hook. The saved Code_local is built from it as
// month, day, hour, minute and second: 12, 15, 09, 35, 12 give "1215093512", the text both save
// tests expect, so changing this date means changing them too.
wxDateTime ParamClock()
{
    return wxDateTime(15, wxDateTime::Dec, 2026, 9, 35, 12);
}
// Fed through the serial hook; the first save test finds it again as Code_gestion 77.
long ParamSerial()
{
    return 77;
}

// Fixture shared by both dialogs. The base class supplies the database, `base` and the recorded
// message boxes in `prompt`; this class adds reference rows, a parent frame, a fixed clock and
// serial, and helpers that fill the federation dialog by control name.
class DialogParamTest : public SQLiteCompetitionTest
{
protected:
    // Runs once before the first test of the suite, not before each test, so what it installs is
    // shared by them all.
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "appgui"});
    }
    // The returned list does not own its strings: an initializer_list refers to a backing array.
    // Making it static gives that array the lifetime of the program, so the caller can still read
    // it after the return.
    std::initializer_list<wxString> FirstStatements() const override
    {
        // Read once, on the first call. The category grids, categories and disciplines below are
        // all filed under this season.
        static const wxString season = myBase::GetSaisonSettings();
        // C3 is inserted between C1 and C2 but has the highest Ordre, 3; the ski-school save
        // expects C3 as the race's category. The seven disciplines are what the free stream must
        // list, while the Brisalp stream narrows them to three.
        static const std::vector<wxString> rows = {
            "Insert Into Comite (Code, Libelle) Values ('SA', 'Savoie')",
            "Insert Into Club (Matric, Nom_reduit, Code_comite) Values (1, 'SC Arc', 'SA')",
            "Insert Into Station (Nom) Values ('Val d''Isere')",
            "Insert Into Grille_Categorie (Code_activite, Code_entite, Code_saison, Code) Values ('ALP', 'KVB', '" +
                season + "', 'FFS-ALP'), ('ALP', 'FIS', '" + season + "', 'FIS-ALP'), ('QRX', 'QRX', '" + season +
                "', 'BRISALP'), ('QRX', 'QRX', '" + season + "', 'CHA/ALP'), ('QRX', 'QRX', '" + season +
                "', 'CHA/SURF')",
            "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Ordre) Values ('QRX', "
            "'QRX', '" +
                season + "', 'BRISALP', 'C1', 1), ('QRX', 'QRX', '" + season +
                "', 'BRISALP', 'C3', 3), "
                "('QRX', 'QRX', '" +
                season + "', 'BRISALP', 'C2', 2)",
            "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) Values ('QRX', 'QRX', '" +
                season + "', 'F', 'F'), ('QRX', 'QRX', '" + season + "', 'C', 'C'), ('QRX', 'QRX', '" + season +
                "', 'FUS', 'FUS'), ('QRX', 'QRX', '" + season + "', 'SL', 'SL'), ('QRX', 'QRX', '" + season +
                "', 'GS', 'GS'), ('QRX', 'QRX', '" + season + "', 'XB', 'XB'), ('QRX', 'QRX', '" + season +
                "', 'R', 'R')",
        };
        static std::vector<wxString> copy = rows;
        // The list names its elements one by one, because an initializer_list cannot be built from
        // a vector's range. A statement added to `rows` also has to be added here, or it is not
        // returned.
        static const std::initializer_list<wxString> list = {copy[0], copy[1], copy[2], copy[3], copy[4], copy[5]};
        return list;
    }
    void SetUp() override
    {
        SQLiteCompetitionTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be tested here before `base` is used. `frame` then stays null, which TearDown
        // allows for.
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = new wxFrame(nullptr, wxID_ANY, "param", wxPoint(300, 200), wxSize(600, 400));
        frame->Show();
        myBaseSetupSave::ClearEvent(*base);
    }
    // Undoes SetUp in reverse. The dialogs go first: they are children of the frame, which would
    // delete them itself and leave the unique_ptrs to free them a second time.
    void TearDown() override
    {
        kvb.reset();
        qrx.reset();
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window is deferred to the event loop, so events are pumped until
        // no window is left, within a limit, before the base class takes the database down.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
        SQLiteCompetitionTest::TearDown();
    }
    // Shows the dialog without a modal loop, so the test body keeps control and can send commands
    // itself. The fixture owns the dialog; `shown` is pointed at it for Control and Type. Rows put
    // into `base` before this call are what the dialog opens on.
    dialogParamKVB& OpenKVB(const char* activity = "ALP")
    {
        kvb = std::make_unique<dialogParamKVB>(advContext().SetParent(frame), base.get(), activity);
        shown = kvb.get();
        kvb->Show();
        kvb->TransferDataToWindow();
        return *kvb;
    }
    // Looks the control up at each call instead of keeping a pointer, since changing the entity
    // replaces the codex control.
    template <class T>
    T* Control(const char* name)
    {
        return shown->GetTemplateObject<T>(name);
    }
    // Sets the value through the template, whatever the kind of control, rather than by simulated
    // keys. The text is taken as UTF-8. A missing control fails the test, but the assertion leaves
    // this helper alone and the caller goes on.
    void Type(const char* name, const char* text)
    {
        advTemplateConsole* layout = shown->GetTemplate(false);
        wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
        ASSERT_NE(control, nullptr) << name;
        advTemplate::SetValueOfObject(control, wxString::FromUTF8(text));
    }
    // The event controls of a valid national event.
    void FillEvent()
    {
        Type("combo_entite", "KVB");
        Type("combo_categorie", "FFS-ALP");
        Type("search_comite", "SA");
        Type("search_club", "SC Arc");
        Type("search_station", "Val d'Isere");
        // Apostrophe, semicolon, percent sign and a single backslash mean something to SQL or to
        // format strings; the save test expects them back from the database unchanged.
        Type("organisateur", "Club d'Arc; 50% \\");
        Type("nom", "Coupe");
    }
    // Writes straight into the race table in memory, past the grid and its cell locks; a save is
    // what brings it to the database. The row must already exist and counts from 0, whereas
    // Code_epreuve starts at 1. The category grid is left out, as it comes from the event.
    void FillRace(int row, const char* discipline, const char* sexe)
    {
        sqlTable* races = base->GetTable("Epreuve");
        races->SetCellByName("Code_discipline", row, discipline);
        races->SetCellByName("Code_regroupement", row, "U16");
        races->SetCellByName("Code_niveau", row, "REG");
        races->SetCellByName("Code_categorie", row, "U16");
        races->SetCellByName("Sexe", row, sexe);
    }
    // The texts of the message boxes so far, in order. They pile up during a test, so a test that
    // checks one step at a time clears `prompt.entries` first.
    Texts Boxes() const
    {
        Texts out;
        for (const auto& entry : prompt.entries)
            out.push_back(entry.text);
        return out;
    }
    // The fallback -1 is a value no Count(*) gives, so it cannot be mistaken for an empty table.
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }

    testRowConditions conditions;
    // Both hooks are held as members: they are in place before SetUp and released with the
    // fixture, which googletest builds anew for each test.
    myBase::ClockHook::Scope clock{&ParamClock};
    myBaseSetupSave::SerialHook::Scope serial{&ParamSerial};
    // Not deleted through this pointer: wxWidgets frees a top-level window after Destroy.
    wxFrame* frame = nullptr;
    std::unique_ptr<dialogParamKVB> kvb;
    // The federation dialog the helpers type into.
    dialogParamKVB* shown = nullptr;
    std::unique_ptr<dialogParamQRX> qrx;
};

TEST_F(DialogParamTest, NewEventOpensWithOneRaceAndIsSavedFromTheToolBar)
{
    dialogParamKVB& dialog = OpenKVB();
    // A new event has no row yet. Its values sit in the table's current record, which is why the
    // origin is read from GetRecord, while the race already has row 0.
    EXPECT_EQ(base->GetTable("Evenement")->GetNbRows(), 0);
    ASSERT_EQ(base->GetTable("Epreuve")->GetNbRows(), 1);
    EXPECT_EQ(base->GetTable("Epreuve")->GetCellByName("Code_epreuve", 0), "1");
    EXPECT_EQ(base->GetTable("Evenement")->GetRecord()->GetStringByName("Code_origine"), "KVB");
    ASSERT_NE(dialog.GetGrid(), nullptr);
    EXPECT_EQ(dialog.GetGrid()->GetNumberRows(), 1);
    EXPECT_NE(Control<wxTextCtrl>("codex_evenement"), nullptr);

    FillEvent();
    FillRace(0, "GS", "M");
    // The command leaves the dialog open after a successful save, so its title and HasSaved can
    // still be read below.
    testSendCommand(&dialog, wxID_OK);
    EXPECT_EQ(Boxes(), Texts{wxString::FromUTF8("Enregistrement Effectué avec success ...")});
    EXPECT_TRUE(dialog.HasSaved());
    // StoredRows gives one text per database row with the columns joined by "/". 1215093512 comes
    // from the fixed clock and 77 from the fixed serial.
    EXPECT_EQ(StoredRows(*db->engine, "Select Organisateur, Station, Code_local, Code_gestion, Code_comite, Club "
                                      "From Evenement"),
              Texts{"Club d'Arc; 50% \\/Val d'Isere/1215093512/77/SA/SC Arc"});
    // FillRace set no category grid: FFS-ALP was copied to the race from the event's combo.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_epreuve, Code_discipline, Code_grille_categorie From Epreuve"),
              Texts{"1/GS/FFS-ALP"});
    EXPECT_TRUE(dialog.GetTitle().StartsWith(wxString::FromUTF8("Paramètres Course n°")));
}

TEST_F(DialogParamTest, EventChecksStopAtTheFirstFaultyFieldAndWriteNothing)
{
    dialogParamKVB& dialog = OpenKVB();
    FillRace(0, "GS", "M");
    struct Step
    {
        const char* message;
        const char* control;
        const char* text;
    };
    // The order of this table is the order of the checks. Each entry holds the message expected
    // while its field is still empty, then the value that repairs it.
    const Step steps[] = {
        {"La zone Entité est invalide !", "combo_entite", "KVB"},
        {"La zone Grille de Catégorie est invalide !", "combo_categorie", "FFS-ALP"},
        {"La zone Comité est invalide !", "search_comite", "SA"},
        {"La zone Club est invalide !", "search_club", "SC Arc"},
        {"La zone Station est invalide !", "search_station", "Val d'Isere"},
        {"L'organisateur n'est pas renseigné !", "organisateur", "Club"},
        {"Le nom de l'Evénement n'est pas renseigné !", "nom", "Coupe"},
    };
    // Every pass saves, expects exactly one message, then fills that one field, so the next pass
    // must stop one field further. With the entity filled, for example, the second pass complains
    // of the category grid. A check that did not stop would show several boxes.
    for (const Step& step : steps)
    {
        prompt.entries.clear();
        EXPECT_FALSE(dialog.Save());
        EXPECT_EQ(Boxes(), Texts{wxString::FromUTF8(step.message)});
        Type(step.control, step.text);
    }
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
    prompt.entries.clear();
    // Calling Save directly shows no box on success; the confirmation seen in the tool bar test
    // belongs to the command.
    EXPECT_TRUE(dialog.Save());
    EXPECT_TRUE(prompt.entries.empty());

    // Under the international federation neither committee nor club is checked.
    Type("combo_entite", "FIS");
    // The category grid changes with the entity, because FFS-ALP is filed under KVB and FIS-ALP
    // under FIS.
    Type("combo_categorie", "FIS-ALP");
    Type("search_comite", "??");
    Type("search_club", "??");
    EXPECT_TRUE(dialog.CheckEvent()) << (Boxes().empty() ? "" : Boxes().back().ToStdString());
}

TEST_F(DialogParamTest, CodexControlFollowsTheEntity)
{
    dialogParamKVB& dialog = OpenKVB();
    // Puts the codex in the event record, not in a control, so that its text can be followed as
    // one control replaces the other.
    base->GetTable("Evenement")->GetRecord()->SetByName("Codex", "FRA1234");
    advTemplateConsole* layout = dialog.GetTemplate(false);
    Type("combo_entite", "FIS");
    ASSERT_NE(Control<wxTextCtrl>("codex_fis"), nullptr);
    // The other control is gone from the layout, not merely hidden, so a pointer to it must not be
    // kept across a change of entity.
    EXPECT_EQ(layout->GetObjectByName("codex_evenement"), nullptr);
    EXPECT_EQ(Control<wxTextCtrl>("codex_fis")->GetValue(), "FRA1234");
    EXPECT_EQ(Control<wxStaticText>("static_codex")->GetLabel(), "Codex F.I.S.");
    Type("combo_entite", "KVB");
    ASSERT_NE(Control<wxTextCtrl>("codex_evenement"), nullptr);
    EXPECT_EQ(layout->GetObjectByName("codex_fis"), nullptr);
    EXPECT_EQ(Control<wxTextCtrl>("codex_evenement")->GetValue(), "FRA1234");
}

TEST_F(DialogParamTest, GridDeletesTheSelectedRowsAndLocksCells)
{
    dialogParamKVB& dialog = OpenKVB();
    advGrid* grid = dialog.GetGrid();
    sqlTable* races = base->GetTable("Epreuve");
    // Set after the dialog opened, so the lower-case letter stays as it is in the cell. Drawing
    // must still read it as "Non", since just the capital "O" means yes.
    races->SetCellByName("Codex_obligatoire", 0, "o");
    // Eight additions to the race created on opening make nine.
    for (int n = 1; n < 9; ++n)
        testSendCommand(&dialog, dialogParamKVB::IdRaceAdd());
    ASSERT_EQ(grid->GetNumberRows(), 9);
    // Marks each row with its first position, D1 to D9, so the survivors can be told apart after
    // the deletion.
    for (int row = 0; row < 9; ++row)
        races->SetCellByName("Code_discipline", row, wxString::Format("D%d", row + 1));
    grid->ClearSelection();
    // Selected out of order on purpose of the check: rows 4, 1 and 7 hold D5, D2 and D8. Removing
    // row 1 first would shift D5 to row 3, so deletion by stale positions would take the wrong
    // races.
    for (const int row : {4, 1, 7})
        grid->SelectRow(row, true);
    prompt.answers = {wxYES};
    testSendCommand(&dialog, dialogParamKVB::IdRaceDelete());
    EXPECT_EQ(Boxes(), Texts{wxString::FromUTF8("Confirmation Suppression 3 Epreuve(s) Selectionnée(s) ?")});
    Texts left;
    for (int row = 0; row < races->GetNbRows(); ++row)
        left.push_back(races->GetCellByName("Code_discipline", row));
    EXPECT_EQ(left, (Texts{"D1", "D3", "D4", "D6", "D7", "D9"}));
    EXPECT_EQ(grid->GetNumberRows(), 6);

    // "Oui" and "Non" drawn for the homologation flag.
    const int flag = grid->GetColIndex("Codex_obligatoire");
    ASSERT_GE(flag, 0);
    // The drawing text is obtained by sending the grid the event it handles for a cell, with this
    // local object attached for the handler to fill in.
    advGridCellContext cell;
    wxGridEvent context(grid->GetId(), GRID_CELL_CONTEXT, grid, 0, flag);
    context.SetClientObject(&cell);
    grid->GetEventHandler()->ProcessEvent(context);
    context.SetClientObject(nullptr);
    EXPECT_EQ(cell.text, "Non");

    // The single international race takes its codex from the event control.
    const auto editable = [grid](const char* column) {
        wxGridEvent shown(grid->GetId(), wxEVT_GRID_EDITOR_SHOWN, grid, 0, grid->GetColIndex(column));
        grid->GetEventHandler()->ProcessEvent(shown);
        return shown.IsAllowed();
    };
    Type("combo_entite", "FIS");
    EXPECT_TRUE(editable("Fichier_transfert"));
    // Rows are taken from the table behind the grid's back, so the grid must be synchronized
    // before its cells are asked again.
    while (races->GetNbRows() > 1)
        races->RemoveRowAt(1);
    grid->SynchronizeRowsSrc(false);
    EXPECT_FALSE(editable("Fichier_transfert"));
    // A second race lifts the lock again: it depends on the number of races as well as on the
    // entity.
    testSendCommand(&dialog, dialogParamKVB::IdRaceAdd());
    EXPECT_TRUE(editable("Fichier_transfert"));
    // Brings the two penalty columns into view so that they have an index. They are locked even
    // with two races.
    grid->GetTableBase()->SetVisibleColumns(
        "Code_discipline, Fichier_transfert, Codex_obligatoire, Penalite_calculee, Penalite_appliquee");
    grid->Synchronize();
    EXPECT_FALSE(editable("Penalite_calculee"));
    EXPECT_FALSE(editable("Penalite_appliquee"));
}

// The list opens a ski-school competition here for a user without national
// rights: the entity "QRX" needs neither committee nor club.
TEST_F(DialogParamTest, SkiSchoolCompetitionEditedAsFederationEvent)
{
    // The event is already in the database with its own origin, 042, and a complete race, so the
    // dialog edits it rather than creating one.
    ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_origine, Nom, "
                         "Organisateur, Station) Values (7, 'QRX', 'QRX', '" +
                             base->GetActiveSaison() + "', '042', 'Course', 'Ecole', 'Val d''Isere')",
                         "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
                         "Code_grille_categorie, Code_discipline, Code_regroupement, Code_niveau, Code_categorie, "
                         "Sexe) Values (7, 1, 'QRX', 'QRX', '" +
                             base->GetActiveSaison() + "', 'BRISALP', 'F', 'QRX', 'QRX', 'C3', 'T')"}));
    // Loaded before the dialog is built, which then finds an event and a race instead of starting
    // a new one.
    base->LoadEvenement(7);
    base->LoadEpreuve(7, 0);
    dialogParamKVB& dialog = OpenKVB("QRX");
    Type("combo_categorie", "BRISALP");
    Type("nom", "Course du jeudi");
    ASSERT_TRUE(dialog.Save()) << (Boxes().empty() ? "" : Boxes().back().ToStdString());
    // One row, still code 7 and origin 042, shows that the save updated the event and did not
    // insert a second or replace its origin.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code, Nom, Code_origine From Evenement"), Texts{"7/Course du jeudi/042"});
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_evenement, Code_epreuve, Code_entite From Epreuve"),
              Texts{"7/1/QRX"});
}

TEST_F(DialogParamTest, CompletionPopsUpAndEmptyTextHidesIt)
{
    dialogParamKVB& dialog = OpenKVB();
    auto* committee = Control<advSearchCtrlButton>("search_comite");
    ASSERT_NE(committee, nullptr);
    // The dialog's completion window, not the fixture's parent frame, which this local name hides.
    advAutoCompleteFrame* frame = dialog.GetCompletion();
    ASSERT_EQ(committee->GetSearchCtrl()->GetAutoComplete(), frame);
    EXPECT_EQ(committee->GetSearchCtrl()->GetAutoCompleteColumn(), "Comite");
    // "S" matches the one seeded committee, SA, hence a single row in the list.
    ASSERT_TRUE(frame->Open(committee->GetSearchCtrl(), "S"));
    EXPECT_TRUE(frame->IsShown());
    ASSERT_NE(frame->GetGrid(), nullptr);
    EXPECT_EQ(frame->GetGrid()->GetNumberRows(), 1);
    frame->Open(committee->GetSearchCtrl(), wxString());
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(DialogParamTest, HomologationFlagIsYesOrNoFromTheStart)
{
    sqlTable* races = base->GetTable("Epreuve");
    // The rows exist before the dialog opens, so it adds no race of its own and four flags come
    // back. "null" means the cell is left unset. Opening rewrites everything but "O" to "N".
    for (const char* flag : {"o", "", "O", "null"})
    {
        const int row = races->AddRow();
        if (wxString(flag) != "null")
            races->SetCellByName("Codex_obligatoire", row, flag);
    }
    OpenKVB();
    Texts flags;
    for (int row = 0; row < races->GetNbRows(); ++row)
        flags.push_back(races->GetCellByName("Codex_obligatoire", row));
    EXPECT_EQ(flags, (Texts{"N", "N", "O", "N"}));
}

// A layout without the named controls: every check refuses the missing
// field, the commands that need the grid do nothing, nothing breaks.
TEST_F(DialogParamTest, LayoutLackingControlsRefusesWithoutBreaking)
{
    TempFolder layout;
    wxMkdir(layout.File("res"));
    layout.Write("res/res.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><panel name=\"param_kvb\">"
                                "<lua>template.AddColumn(nil, tpl, group, '1', 1)\n"
                                "template.AddRow(nil, tpl, group, '30px', 1)</lua>"
                                "<statictext name=\"seul\" cell=\"A1\" label=\"seul\"/></panel></root>\n");
    // The layout is read relative to the working directory, which is switched just while the
    // dialog is built and put back at once for the tests that follow.
    const wxString here = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(layout.path));
    dialogParamKVB& dialog = OpenKVB();
    ASSERT_TRUE(wxSetWorkingDirectory(here));
    EXPECT_EQ(dialog.GetGrid(), nullptr);
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(Boxes(), Texts{wxString::FromUTF8("La zone Entité est invalide !")});
    testSendCommand(&dialog, dialogParamKVB::IdRaceDelete());
    testSendCommand(&dialog, dialogParamKVB::IdRaceAdd());
    // Adding works on the table and needs no grid: the race created on opening plus this one make
    // two. The deletion sent just before removed nothing.
    EXPECT_EQ(base->GetTable("Epreuve")->GetNbRows(), 2);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
}

TEST_F(DialogParamTest, AnyWayOutAnswersSavedOnceASaveSucceeded)
{
    struct Exit
    {
        const char* name;
        std::function<void(wxDialog*)> leave;
    };
    // Three ways out, each tried without and with a save, give six dialogs. The answer must depend
    // on the save and not on the way out.
    const Exit exits[] =
        {
            {"Quitter", [](wxDialog* d) { testSendCommand(d, wxID_CANCEL); }},
            {"Escape",
             [](wxDialog* d) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(d);
        d->GetEventHandler()->ProcessEvent(key);
             }},
            {"close box", [](wxDialog* d) { d->Close(); }},
    };
    for (const Exit& exit : exits)
    {
        for (const bool save : {false, true})
        {
            // Drops the event left by the previous round, so a round without a save starts from
            // nothing.
            myBaseSetupSave::ClearEvent(*base);
            dialogParamKVB dialog(advContext().SetParent(frame), base.get(), "ALP");
            shown = &dialog;
            // The script has to be set up before ShowModal, which blocks until the dialog ends;
            // the steps run inside that modal loop.
            testModalScript script({[&](wxDialog* d) {
                if (save)
                {
                    FillEvent();
                    FillRace(0, "GS", "M");
                    ASSERT_TRUE(dynamic_cast<dialogParamKVB*>(d)->Save());
                }
                exit.leave(d);
            }});
            EXPECT_EQ(dialog.ShowModal(), save ? wxID_OK : wxID_CANCEL) << exit.name;
        }
    }
}

// ---------------------------------------------------------------- the ski-school dialog

TEST_F(DialogParamTest, SkiSchoolStreamsFixDisciplineGridAndCircuit)
{
    qrx = std::make_unique<dialogParamQRX>(advContext().SetParent(frame), base.get());
    dialogParamQRX& dialog = *qrx;
    dialog.Show();
    dialog.InitDialog();
    EXPECT_TRUE(dialog.GetFiliereButton(myBaseSetupSave::kBrisalp)->GetValue());
    const sqlTable* disciplines = base->GetTable("Discipline");
    Texts codes;
    for (int r = 0; r < disciplines->GetNbRows(); ++r)
        codes.push_back(disciplines->GetCellByName("Code", r));
    // Sorted because the check is about which disciplines the stream keeps, not their order.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (Texts{"C", "F", "FUS"}));
    EXPECT_EQ(dialog.GetDisciplineCombo()->GetValue(), "F");
    EXPECT_EQ(dialog.GetGridCombo()->GetValue(), "BRISALP");
    EXPECT_EQ(dialog.GetCircuitCombo()->GetValue(), "BRISALP");
    EXPECT_FALSE(dialog.GetGridCombo()->IsEnabled());
    EXPECT_FALSE(dialog.GetCircuitCombo()->IsEnabled());
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Paramètres Course : "));

    // FUS does not belong to the next stream's choice, so switching must replace it, here by GS.
    dialog.GetDisciplineCombo()->SetValue("FUS");
    wxRadioButton* memorial = dialog.GetFiliereButton(myBaseSetupSave::kMemorial);
    // SetValue on a radio button sends no event in wxWidgets, so the one a click would produce is
    // sent by hand.
    memorial->SetValue(true);
    wxCommandEvent choose(wxEVT_RADIOBUTTON, memorial->GetId());
    choose.SetEventObject(memorial);
    memorial->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(dialog.GetDisciplineCombo()->GetValue(), "GS");
    EXPECT_EQ(dialog.GetGridCombo()->GetValue(), "CHA/ALP");

    dialog.SetFiliereAutre();
    EXPECT_TRUE(dialog.GetGridCombo()->IsEnabled());
    EXPECT_EQ(base->GetTable("Discipline")->GetNbRows(), 7);
    // The label depends on the exact letter: "R" asks for a distance, "r" for a drop.
    dialog.GetDisciplineCombo()->SetValue("R");
    EXPECT_EQ(dialog.GetDropLabel()->GetLabel(), "Distance (m)");
    dialog.GetDisciplineCombo()->SetValue("r");
    EXPECT_EQ(dialog.GetDropLabel()->GetLabel(), wxString::FromUTF8("Dénivelée (m)"));
}

TEST_F(DialogParamTest, SkiSchoolSaveWritesOnceAndQuitWritesNothing)
{
    // Declared before the services, which keep a pointer to it, so it is destroyed after them.
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main/>"));
    TestAppServices services(&sink);
    services.settings = &settings;
    {
        dialogParamQRX quit(advContext().SetParent(frame), base.get());
        testModalScript script({[](wxDialog* d) { testSendCommand(d, wxID_CANCEL); }});
        EXPECT_EQ(quit.ShowModal(), wxID_CANCEL);
    }
    {
        dialogParamQRX escape(advContext().SetParent(frame), base.get());
        testModalScript script({[](wxDialog* d) {
            // Without a date the save is refused and the dialog stays open.
            testSendCommand(d, wxID_OK);
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(key);
        }});
        EXPECT_EQ(escape.ShowModal(), wxID_CANCEL);
    }
    // One box for the two dialogs together: the refused save spoke once, and neither way of
    // quitting asked anything.
    EXPECT_EQ(Boxes(), Texts{"La Date de la course est vide ! "});
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
    prompt.entries.clear();
    // Put in the race record before the third dialog is built; this date is what the refused save
    // lacked.
    base->GetTable("Epreuve")->GetRecord()->SetDateTimeByName("Date_epreuve", wxDateTime(15, wxDateTime::Dec, 2026));
    {
        dialogParamQRX dialog(advContext().SetParent(frame), base.get());
        testModalScript script({[](wxDialog* d) {
            auto* q = dynamic_cast<dialogParamQRX*>(d);
            q->GetWebDisplay()->SetValue(true);
            // Here a successful save closes the dialog with wxID_OK, whereas the federation dialog
            // stays open.
            testSendCommand(d, wxID_OK);
        }});
        EXPECT_EQ(dialog.ShowModal(), wxID_OK) << (Boxes().empty() ? "" : Boxes().back().ToStdString());
    }
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_local From Evenement"), Texts{"1215093512"});
    // F and BRISALP are the first stream's defaults, and C3 is the category with the highest Ordre
    // in that grid.
    EXPECT_EQ(StoredRows(*db->engine, "Select Code_epreuve, Code_discipline, Code_categorie, Info, Code_calendrier, "
                                      "Nombre_de_manche From Epreuve"),
              Texts{"1/F/C3/BRISALP/LOCAL/1"});
    EXPECT_TRUE(myBaseSetupSave::GetWebDisplayQRX());
}
} // namespace dialogParamTest
