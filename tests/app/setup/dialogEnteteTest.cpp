// The competition header editor under Xvfb over a SQLite competition
// database: its pages by activity and run count, the run pages added and
// removed, its title, Escape, the save of every page, the licensed
// completion; the jury page's fixed and added rows, removal with renaming,
// a licence chosen in a row, its save and the details dialog's title; the
// slope page's drop, completion and homologation; the run page's run count,
// forerunner choice and five forerunner rows.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "advAuiWidgets.h"
#include "advAutoCompleteFrame.h"
#include "advContext.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "dialogEntete.h"
#include "dialogParamKVB.h"
#include "myBase.h"
#include "panelEpreuveSaut.h"
#include "panelMancheAlpine.h"
#include "panelOfficiel.h"
#include "panelPisteAlpine.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"

namespace headerEditorTest
{
// A page that records its saves and answers as told.
class StubPage : public advPanel
{
public:
    StubPage(const advContext& context, bool answer) : advPanel(context), answer(answer) {}
    bool Save() override
    {
        // Counted whatever the answer, so a page that fails still shows that it was asked.
        ++saves;
        return answer;
    }
    bool answer = true;
    int saves = 0;
};

// Each case fills the database with Event or its own rows, then calls Open. The pages are made at
// that moment, so the page kinds and the failing stub must be settled before it.
class HeaderEditorTest : public CompetitionWindowTest
{
protected:
    void SetUp() override
    {
        CompetitionWindowTest::SetUp();
        dialogEntete::Install();
        // These kinds are replaced by stubs, so the cases can tell which pages were made and saved
        // without needing their tables.
        for (const char* kind : {dialogEntete::kNordique, dialogEntete::kTicket, dialogEntete::kHomologation})
            scopes.emplace_back(kind, [this, kind = wxString(kind)](const advContext& context, myBase&, int) {
                // The answer is fixed when the page is made: setting failing after Open has no
                // effect on existing stubs, and an empty failing makes them all succeed.
                auto* page = new StubPage(context, kind != failing);
                stubs.push_back(page);
                return page;
            });
        // Ski jumping gets the real settings page, to check that it is hosted by the editor.
        scopes.emplace_back(dialogEntete::kSaut, [](const advContext& context, myBase& base, int race) {
            return new panelEpreuveSaut(context, base, race);
        });
        base->SetActiveSaison("2022");
        // Only two licences remain, both starting with DUP, so a completion list has known
        // contents and a pick has to tell them apart by code.
        ASSERT_TRUE(db->Run({
            "Delete From Coureur",
            "Insert Into Coureur (Code_coureur, Nom, Prenom, Code_comite, Code_nation, Date_validite) Values "
            "('KVB123', 'DUPONT', 'Marc', 'MB', 'FRA', '2022-05-01'), "
            "('KVB1234', 'DUPRE', 'Marie', 'AP', 'BEL', '2021-05-01')",
        }));
    }
    void TearDown() override
    {
        // The editor goes first: it is owned by the unique_ptr, and the base class would otherwise
        // destroy it as a top-level window and leave it to be deleted again.
        editor.reset();
        // Each scope puts back what the one before it replaced.
        while (!scopes.empty())
            scopes.pop_back();
        // The hook is process-wide, so it is emptied in order not to reach into the tests that
        // follow.
        dialogParamKVB::HeaderHook::Set({});
        CompetitionWindowTest::TearDown();
    }

    void Event(const char* activity, int runs, const char* entity = "KVB")
    {
        ASSERT_TRUE(db->Run({
            wxString::Format("Insert Into Evenement (Code, Code_activite, Code_entite, Station) Values "
                             "(1, '%s', '%s', 'Val')",
                             activity, entity),
            wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                             "Nombre_de_manche) Values (1, 1, '%s', '%s', %d)",
                             activity, entity, runs),
        }));
        // The records are loaded after the inserts, since the editor works on the base's current
        // event and race and not on the tables alone.
        base->LoadEvenement(1);
        base->LoadEpreuve(1, 0);
    }
    dialogEntete* Open()
    {
        // The editor receives a plain pointer to the fixture's base, so it must be destroyed
        // before that base is.
        editor = std::make_unique<dialogEntete>(advContext(), base.get());
        return editor.get();
    }
    std::vector<wxString> Captions() const
    {
        std::vector<wxString> captions;
        for (size_t i = 0; i < editor->GetNotebook()->GetPageCount(); ++i)
            captions.push_back(editor->GetNotebook()->GetPageText(i));
        return captions;
    }
    template <class Page>
    Page* PageOf(int index) const
    {
        // The index is the position among the captions, counted from 0. A page of another type
        // gives null, so the tests can use this to check the kind of page as well.
        return dynamic_cast<Page*>(editor->GetNotebook()->GetPage(static_cast<size_t>(index)));
    }
    static wxString Text(advPanel* page, const wxString& name)
    {
        advTemplateConsole* layout = page->GetTemplate(false);
        wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
        return control ? advTemplate::GetValueOfObject(control) : wxString("<none>");
    }
    static void Type(advPanel* page, const wxString& name, const wxString& text)
    {
        // The control must exist: unlike Text, this has no answer for an unknown name.
        advTemplate::SetValueOfObject(page->GetTemplate(false)->GetObjectByName(name), text);
    }
    // The licence of that code picked in the completion list of the field.
    void Pick(advPanel* page, const wxString& field, const wxString& search, const wxString& code)
    {
        auto* owner = dynamic_cast<wxWindow*>(page->GetTemplate(false)->GetObjectByName(field));
        ASSERT_NE(owner, nullptr);
        advAutoCompleteFrame* frame = editor->GetAutoCompleteFrame();
        ASSERT_TRUE(frame->Open(owner, search));
        const sqlTable* found = base->GetTable("Coureur");
        int row = -1;
        // The row is searched by licence code, so the test does not depend on the order of the
        // list. If the code is not offered, row stays -1 and the assertion below names it.
        for (int i = 0; i < found->GetNbRows(); ++i)
            if (found->GetCellByName("Code_coureur", i) == code)
                row = i;
        ASSERT_GE(row, 0) << code;
        ASSERT_TRUE(frame->SelectRow(row));
    }

    // The kind whose stub answers false to Save; read at the moment the page is made.
    wxString failing;
    // Not owned: the pages belong to the editor's notebook, so these pointers are good only while
    // the editor is open.
    std::vector<StubPage*> stubs;
    std::vector<dialogEntete::Pages::Scope> scopes;
    std::unique_ptr<dialogEntete> editor;
};

// Shared by the cases that start with two runs and by the one that goes up to four and comes back.
const std::vector<wxString> kAlpineTwoRuns = {"Jury", "Piste", "Manche 1", "Manche 2", "Ticket Course",
                                              "Homologation"};

TEST_F(HeaderEditorTest, AlpinePagesFollowTheRunCount)
{
    Event("ALP", 2);
    Open();
    EXPECT_EQ(Captions(), kAlpineTwoRuns);
    EXPECT_EQ(editor->GetNbManche(), 2);
    // Escape must not close this editor, where typed values would be lost.
    EXPECT_FALSE(editor->GetEscapeCloses());
    EXPECT_EQ(editor->GetTitle(), wxString::FromUTF8("Paramètres Course n°1 : ALP-KVB / Val"));

    // With the editor open, a count of 0 still leaves one run page, unlike a race opened with 0
    // runs, which gets none.
    editor->SetNbManche(0);
    EXPECT_EQ(Captions(), (std::vector<wxString>{"Jury", "Piste", "Manche 1", "Ticket Course", "Homologation"}));
    // Going from one to three inserts the new pages after the existing run page, so the ticket and
    // homologation pages stay last.
    editor->SetNbManche(3);
    EXPECT_EQ(Captions(), (std::vector<wxString>{"Jury", "Piste", "Manche 1", "Manche 2", "Manche 3", "Ticket Course",
                                                 "Homologation"}));
    // Index 4 is the third run page, after jury, slope and runs 1 and 2. The run number counts
    // from 1.
    EXPECT_EQ(PageOf<panelMancheAlpine>(4)->GetRun(), 3);
    editor->SetNbManche(1);
    EXPECT_EQ(editor->GetNbManche(), 1);
}

TEST_F(HeaderEditorTest, PagesByActivity)
{
    Event("FOND", 2);
    Open();
    // The race has two runs, yet no run page appears: this activity has a single settings page in
    // place of the slope and run pages.
    EXPECT_EQ(Captions(), (std::vector<wxString>{"Jury", wxString::FromUTF8("Paramètres"), "Ticket Course",
                                                 "Homologation"}));
    EXPECT_NE(PageOf<StubPage>(1), nullptr);
}

TEST_F(HeaderEditorTest, SkiJumpingHostsItsSettingsPage)
{
    Event("SAUT", 2);
    Open();
    EXPECT_EQ(Captions(), (std::vector<wxString>{"Jury", wxString::FromUTF8("Paramètres"), "Ticket Course",
                                                 "Homologation"}));
    // The caption is the same as for cross-country, so the type of the page is what tells the two
    // apart.
    EXPECT_NE(PageOf<panelEpreuveSaut>(1), nullptr);
}

TEST_F(HeaderEditorTest, NoRunPageWithoutRunsAndMissingKindsAreLeftOut)
{
    Event("ALP", 0);
    // An empty maker is stacked over the stub's, which takes the ticket page out. TearDown pops it
    // first and so uncovers the stub again.
    scopes.emplace_back(dialogEntete::kTicket, dialogEntete::PageMaker());
    Open();
    EXPECT_EQ(Captions(), (std::vector<wxString>{"Jury", "Piste", "Homologation"}));
}

TEST_F(HeaderEditorTest, BareEventTitle)
{
    ASSERT_TRUE(db->Run({"Insert Into Evenement (Code, Code_activite) Values (1, 'ALP')",
                         "Insert Into Epreuve (Code_evenement, Code_epreuve, Nombre_de_manche) Values (1, 1, 1)"}));
    base->LoadEvenement(1);
    base->LoadEpreuve(1, 0);
    // The code is needed to load the event, so it is set to null in the loaded record only. With
    // no code, entity or station, the title drops the number, the "-KVB" and the "/ Val" parts
    // seen above.
    base->GetRecord("Evenement")->SetNullByName("Code", true);
    Open();
    EXPECT_EQ(editor->GetTitle(), wxString::FromUTF8("Paramètres Course : ALP"));
}

TEST_F(HeaderEditorTest, SaveGoesOnPastAFailingPage)
{
    Event("ALP", 1);
    // Ticket comes before homologation in the notebook, so a save that stopped at the first
    // failure would leave the homologation stub at 0.
    failing = dialogEntete::kTicket;
    Open();
    prompt.entries.clear();
    EXPECT_FALSE(editor->Save());
    for (StubPage* page : stubs)
        EXPECT_EQ(page->saves, 1);
    // A failed save must not announce success, and the editor adds no message of its own here.
    EXPECT_TRUE(prompt.entries.empty());
    failing.clear();
    // The existing stubs are changed directly, because failing was read when they were made.
    for (StubPage* page : stubs)
        page->answer = true;
    EXPECT_TRUE(editor->Save());
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Enregistrement Effectué avec success ..."));
}

TEST_F(HeaderEditorTest, JuryRowsFromTheListAndTheStoredOfficials)
{
    Event("ALP", 1);
    // The official order differs from the fixed one: DE is stored second, between an official of
    // the list and one with an unknown function, so the match must go by function and not by
    // position.
    ASSERT_TRUE(db->Run({"Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Fonction, "
                         "Code_coureur, Nom, Prenom, Nation, Email) Values "
                         "(1, 1, 1, 'JD', 'KVB9', 'SECR', 'Ana', 'MB', 'se@x'), "
                         "(1, 1, 2, 'DE', 'KVB7', 'MARTIN', 'Paul', 'FRA', 'de@x'), "
                         "(1, 1, 3, 'XX', 'KVB8', 'OTHER', 'Eve', 'AP', 'xx@x')"}));
    Open();
    auto* jury = PageOf<panelOfficiel>(0);
    ASSERT_NE(jury, nullptr);
    // The alpine list: DT, DE, AR and CH required once, JD and JA never
    // required nor offered; the stored DE fills its fixed row, the others
    // follow in Ordre showing their codes.
    ASSERT_EQ(jury->GetRowCount(), 6);
    EXPECT_EQ(Text(jury, "nom_row2"), "MARTIN");
    // The field shows the licence without its federation prefix: KVB7 becomes 7.
    EXPECT_EQ(Text(jury, "code_row2"), "7");
    EXPECT_EQ(Text(jury, "nom_row1"), "");
    EXPECT_EQ(Text(jury, "fonction_row5"), "JD");
    EXPECT_EQ(Text(jury, "nom_row5"), "SECR");
    EXPECT_EQ(Text(jury, "fonction_row6"), "XX");
    EXPECT_EQ(Text(jury, "fonction_row1"), "<none>");
    EXPECT_EQ(jury->GetFonctions()->GetNbRows(), 0);
    EXPECT_EQ(jury->GetCodeFonction(2), "DE");
    EXPECT_EQ(jury->GetCodeFonction(6), "XX");

    // A licence chosen in row 3 fills it; the national federation shows the committee.
    Pick(jury, "nom_row3", "DUP", "KVB1234");
    EXPECT_EQ(Text(jury, "code_row3"), "1234");
    EXPECT_EQ(Text(jury, "nom_row3"), "DUPRE");
    EXPECT_EQ(Text(jury, "prenom_row3"), "Marie");
    EXPECT_EQ(Text(jury, "nation_row3"), "AP");

    // One row added, then row 5 removed: the later rows move up.
    jury->AddRow();
    Type(jury, "nom_row7", "LAST");
    // Row 5 is JD. XX moves from row 6 to 5 and LAST from 7 to 6, and the controls must be renamed
    // with them, or the names used below would find the wrong row.
    ASSERT_TRUE(jury->RemoveRow(5));
    ASSERT_EQ(jury->GetRowCount(), 6);
    EXPECT_EQ(Text(jury, "nom_row5"), "OTHER");
    EXPECT_EQ(Text(jury, "nom_row6"), "LAST");
    EXPECT_EQ(Text(jury, "nom_row7"), "<none>");
    ASSERT_TRUE(jury->Save());
    std::unique_ptr<sqlTable> rows(db->engine->SelectTable(
        "Select Ordre, Fonction, Code_coureur, Nom, Email From Evenement_Officiel Order By Ordre"));
    // The rows are read in Ordre, so index i is row i + 1 of the page.
    ASSERT_EQ(rows->GetNbRows(), 6);
    EXPECT_EQ(rows->GetCellByName("Fonction", 1), "DE");
    EXPECT_EQ(rows->GetCellByName("Email", 1), "de@x");
    // The empty code stores no code; the details follow their official.
    EXPECT_TRUE(rows->IsCellNullByName("Code_coureur", 0));
    EXPECT_TRUE(rows->IsCellNullByName("Email", 0));
    // The prefix dropped for display is put back on saving: 1234 is stored as KVB1234.
    EXPECT_EQ(rows->GetCellByName("Code_coureur", 2), "KVB1234");
    EXPECT_EQ(rows->GetCellByName("Nom", 4), "OTHER");
    EXPECT_EQ(rows->GetCellByName("Fonction", 4), "XX");
    // XX was loaded in row 6 and saved from row 5. Its e-mail has to move with it; details kept by
    // position would give it the se@x of the removed official.
    EXPECT_EQ(rows->GetCellByName("Email", 4), "xx@x");
    EXPECT_TRUE(rows->IsCellNullByName("Email", 5));

    // The details dialog takes its title from row 2 of the jury page, where the stored DE was
    // placed.
    dialogOfficielInfo info(advContext().SetParent(jury), base.get(), 2, jury->GetDetails(), 1);
    EXPECT_EQ(info.GetTitle(), "Information Jury - Officiel : MARTIN Paul (FRA)");
}

TEST_F(HeaderEditorTest, SlopeDropCompletionAndHomologation)
{
    // The entity is FIS, so the slope's F- number is expected in the homologation field and not
    // its K- number.
    Event("ALP", 1, "FIS");
    ASSERT_TRUE(db->Run({"Insert Into Pistes (Matricule, Code_activite, Nom_piste, Nom_station, Homologation_fis, "
                         "Homologation_kvb) Values (12, 'ALP', 'Piste Verte', 'Val', 'F-12', 'K-12'), "
                         "(13, 'ALP', 'Noire', 'Val', 'F-13', 'K-13')",
                         "Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, Code_piste) "
                         "Values (1, 1, 1, 12)"}));
    Open();
    auto* slope = PageOf<panelPisteAlpine>(1);
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(Text(slope, "search_piste"), "Piste Verte");
    EXPECT_EQ(Text(slope, "homologation_piste"), "F-12");
    const struct
    {
        const char* start;
        const char* finish;
        const char* drop;
    } drops[] = {{"850", "400", "450"}, {"400", "400", ""}, {"400", "850", ""}, {"", "400", ""}};
    for (const auto& c : drops)
    {
        Type(slope, "altitude_depart", c.start);
        Type(slope, "altitude_arrivee", c.finish);
        EXPECT_EQ(Text(slope, "denivelee"), c.drop);
    }
    auto* field = dynamic_cast<advSearchCtrlButton*>(slope->GetTemplate(false)->GetObjectByName("search_piste"));
    ASSERT_NE(field, nullptr);
    // The completion is attached to the search control inside the composite field, not to the
    // field itself.
    ASSERT_TRUE(slope->GetAutoCompleteFrame()->Open(field->GetSearchCtrl(), "erte"));
    // "erte" is found inside "Piste Verte", while "verte" finds nothing: the search matches
    // anywhere in the name but respects case.
    EXPECT_EQ(slope->GetBase()->GetTable("autocomplete_Pistes")->GetNbRows(), 1);
    ASSERT_TRUE(slope->GetAutoCompleteFrame()->Open(field->GetSearchCtrl(), "verte"));
    EXPECT_EQ(slope->GetBase()->GetTable("autocomplete_Pistes")->GetNbRows(), 0);
    ASSERT_TRUE(slope->GetAutoCompleteFrame()->Open(field->GetSearchCtrl(), "Noi"));
    ASSERT_TRUE(slope->GetAutoCompleteFrame()->SelectRow(0));
    EXPECT_EQ(Text(slope, "matricule_piste"), "13");
    EXPECT_EQ(Text(slope, "homologation_piste"), "F-13");

    // Two added slopes are two rows; the run points at the newest.
    prompt.answers = {wxYES, wxOK, wxYES, wxOK};
    Type(slope, "search_piste", "Bleue");
    wxCommandEvent click(wxEVT_BUTTON);
    slope->OnSlopeAdd(click);
    Type(slope, "search_piste", "Rouge");
    slope->OnSlopeAdd(click);
    // Added slopes are given negative numbers, which keeps them apart from the stored 12 and 13.
    // Two rows show that the second did not overwrite the first.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Pistes Where Matricule < 0"), 2);
    Type(slope, "altitude_depart", "1800");
    ASSERT_TRUE(slope->Save());
    // The join goes through the run's Code_piste, so it checks the stored link and not only the
    // name on the page.
    EXPECT_EQ(db->engine->SelectString("Select p.Nom_piste From Pistes p, Epreuve_Alpine_Manche m Where "
                                       "m.Code_piste = p.Matricule And m.Code_manche = 1"),
              "Rouge");
    EXPECT_EQ(db->engine->SelectInt("Select Altitude_Depart From Epreuve_Alpine_Manche Where Code_manche = 1"),
              1800);
}

TEST_F(HeaderEditorTest, RunPagesCountForerunnersAndChoices)
{
    Event("ALP", 2);
    // Two of the five forerunners are stored. Code 1 belongs to the fields ending in a, code 2 to
    // those ending in b, and so on.
    ASSERT_TRUE(db->Run({"Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, "
                         "Code, Nom) Values (1, 1, 1, 1, 'FIRST'), (1, 1, 1, 2, 'SECOND')"}));
    Open();
    auto* run1 = PageOf<panelMancheAlpine>(2);
    ASSERT_NE(run1, nullptr);
    EXPECT_EQ(Text(run1, "nom_ouvreurb"), "SECOND");
    auto* spin = dynamic_cast<wxSpinCtrl*>(run1->GetTemplate(false)->GetObjectByName("spin_nb_manche"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetMin(), 1);
    EXPECT_EQ(spin->GetMax(), 9);
    spin->SetValue(4);
    wxCommandEvent changed(wxEVT_TEXT);
    // The handler is called directly, so the pages are already changed when the captions are read.
    // Run page 1 is never among those removed, which keeps run1 and spin valid.
    run1->OnNbMancheChanged(changed);
    EXPECT_EQ(Captions(), (std::vector<wxString>{"Jury", "Piste", "Manche 1", "Manche 2", "Manche 3", "Manche 4",
                                                 "Ticket Course", "Homologation"}));
    spin->SetValue(2);
    run1->OnNbMancheChanged(changed);
    EXPECT_EQ(Captions(), kAlpineTwoRuns);

    // The text after the comma searches the first name; with nothing before it, Marc alone finds
    // DUPONT.
    Pick(run1, "nom_ouvreurc", ",Marc", "KVB123");
    EXPECT_EQ(Text(run1, "code_ouvreurc"), "123");
    EXPECT_EQ(Text(run1, "nom_ouvreurc"), "DUPONT");
    EXPECT_EQ(Text(run1, "prenom_ouvreurc"), "Marc");
    EXPECT_EQ(Text(run1, "nation_ouvreurc"), "MB");
    ASSERT_TRUE(run1->Save());
    // All five rows are written, the empty ones included: the two stored, the one just picked and
    // two without a name.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve_Alpine_Manche_Ouvreur Where Code_manche = 1"), 5);
    EXPECT_EQ(db->engine->SelectString("Select Matric From Epreuve_Alpine_Manche_Ouvreur Where Code = 3"), "KVB123");

    auto* run2 = PageOf<panelMancheAlpine>(3);
    ASSERT_NE(run2, nullptr);
    // The count is changed in the database behind the editor's back. Saving the page of run 2 must
    // leave the 7 alone, so this page does not write its own idea of the run count.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Nombre_de_manche = 7"}));
    ASSERT_TRUE(run2->Save());
    EXPECT_EQ(db->engine->SelectInt("Select Nombre_de_manche From Epreuve"), 7);
}
} // namespace headerEditorTest
