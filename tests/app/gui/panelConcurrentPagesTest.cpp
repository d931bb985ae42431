// The identity and information pages of the competitor window on Xvfb, over
// the filter dialogs' SQLite competition (entity "FFS", grid "G": U12 and
// U14 of both sexes) with reference rows added: the controls the layouts
// give, the completions and their limits, the competitor pop-up only while
// a competitor may be added, registration by choice, the category and
// distance, and the information page's lists of the event's values.
#include <memory>

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>

#include "advAutoCompleteFrame.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advMessage.h"
#include "advGrid.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTextCtrl.h"
#include "advTools.h"
#include "myAuiFrameConcurrent.h"
#include "myConcurrentRules.h"
#include "myCoureur.h"
#include "myLibraries.h"
#include "panelConcurrent.h"
#include "panelCoureur.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testFilterBase.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "testCompetitorWindow.h"

namespace concurrentPagesTest
{
// Both pages are fetched once in SetUp for the tests to share. The helpers take the page as a
// parameter, so they serve the identity and the information page alike.
class ConcurrentPagesTest : public CompetitorWindowFixture
{
protected:
    wxString Season() const override { return "2025"; }
    bool Prepare(sqlEngine& engine) override
    {
        // Thirty rows in each table, more than the 25 that the nation and club completions show,
        // so a limited list can be told from a complete one. The clubs all belong to committee
        // C01.
        for (int i = 1; i <= 30; ++i)
            if (!engine.Query(wxString::Format("Insert Into Nation (Code, Libelle) Values ('N%02d', 'n')", i)) ||
                !engine.Query(
                    wxString::Format("Insert Into Comite (Code, Numero, Libelle) Values ('C%02d', %d, 'c')", i, i)) ||
                !engine.Query(wxString::Format(
                    "Insert Into Club (Matric, Nom_reduit, Code_comite) Values (%d, 'Club %02d', 'C01')", i, i)))
                return false;
        // Each statement prepares a check below: 'X%1' beside 'X11' tells a literal percent sign
        // from a wildcard, club 99 has no committee, group G9 belongs to event 2 and must stay out
        // of event 1's lists, and the two KVB runners are licences not yet registered.
        for (const char* sql :
             {"Insert Into Nation (Code, Libelle) Values ('X%1', 'pour cent'), ('X11', 'x')",
              "Insert Into Club (Matric, Nom_reduit, Code_comite) Values (99, 'Sans comite', Null)",
              "Update Epreuve Set Distance = '5 km' Where Code_epreuve = 1",
              "Update Epreuve Set Distance = '3 km' Where Code_epreuve = 2",
              "Insert Into Categorie_Coureur (Code, Libelle) Values ('FFS', 'Entite')",
              "Update Resultat Set Groupe = 'G1', Equipe = 'Rouge' Where Code_coureur In ('A', 'B')",
              "Update Resultat Set Groupe = 'G2' Where Code_coureur = 'C'",
              "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Groupe) Values (2, 'Z', 'Z', 'G9')",
              "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance, Code_nation, Date_validite) Values "
              "('KVB101', 'DURAND', 'Ann', 'F', '2013/05/05', 'FRA', '2030/01/01'), "
              "('KVB102', 'DURAND', 'Bob', 'M', '2014/05/05', 'FRA', '2030/01/01')"})
            if (!engine.Query(sql))
                return false;
        return true;
    }
    void SetUp() override
    {
        CompetitorWindowFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked before the frame is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        identite = frame->GetPanelIdentite();
        information = dynamic_cast<panelConcurrentInformation*>(frame->GetPanelInformation());
        // A fatal failure here keeps the test body from running, which is why the tests use both
        // pointers without checking them.
        ASSERT_TRUE(identite && information);
    }
    advTemplate* Layout(advPanel* page) { return dynamic_cast<advTemplate*>(page->GetTemplate(false)); }
    // A search field is either a control of its own or the inner control of a field with a list
    // button. Both are tried under the same name, and null means the layout has neither.
    advSearchCtrl* Field(advPanel* page, const wxString& name)
    {
        if (auto* field = page->GetTemplateObject<advSearchCtrl>(name))
            return field;
        auto* button = page->GetTemplateObject<advSearchCtrlButton>(name);
        return button ? button->GetSearchCtrl() : nullptr;
    }
    // The rows the page's completion shows once the field asked for the text.
    int Complete(advPanel* page, advAutoCompleteFrame* popup, const wxString& name, const wxString& text)
    {
        advSearchCtrl* field = Field(page, name);
        // -1 stands for a missing field or pop-up, or one that would not open. This keeps a broken
        // set-up apart from a search without result, which gives 0.
        if (!field || !popup || !popup->Open(field, text))
            return -1;
        advGrid* grid = popup->GetGrid();
        // A hidden pop-up counts as 0 rows, whatever its table still holds from an earlier search.
        return popup->IsShown() && grid && grid->GetTable() ? grid->GetTable()->GetNbRows() : 0;
    }
    panelConcurrentIdentite* identite = nullptr;
    panelConcurrentInformation* information = nullptr;
};

// The origin is derived from the three texts alone, so no window or database is needed. Under FIS
// the activity decides, and for ALP the grid does too: FIS-MAST gives IMA, FIS gives FIS. ZDPL
// gives LIC for both activities tried, and KVB gives itself. The lower-case "fs" is not recognised
// as an activity and falls back to FIS, while an empty entity gives an empty origin.
TEST(ConcurrentPagesRulesTest, DefaultOriginByActivityEntityAndGrid)
{
    const struct
    {
        const char *activity, *entity, *grid, *origin;
    } cases[] = {{"FOND", "FIS", "X", "IFO"},      {"ALP", "FIS", "FIS-MAST", "IMA"}, {"ALP", "FIS", "FIS", "FIS"},
                 {"TM", "FIS", "", "ITM"},         {"FS", "FIS", "", "IFS"},          {"SB", "FIS", "", "ISB"},
                 {"ALP", "ZDPL", "", "LIC"},       {"FOND", "ZDPL", "", "LIC"},       {"FS", "KVB", "", "KVB"},
                 {"fs", "FIS", "", "FIS"},         {"ALP", "", "", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(myConcurrentRules::DefaultOrigine(c.activity, c.entity, c.grid), c.origin)
            << c.activity << " " << c.entity << " " << c.grid;
}

TEST_F(ConcurrentPagesTest, IdentityControlsAndTheirCompletions)
{
    auto* origin = identite->GetTemplateObject<advComboTable>("origine_coureur");
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->GetValue(), "FFS") << "the entity";
    // Digits are enough here because the letters of a competitor code are held by the origin
    // field: KVB101 is split into KVB and 101.
    EXPECT_EQ(Field(identite, "code")->GetCharFilter(), advCHAR_FILTER_DIGITS);
    EXPECT_EQ(Field(identite, "Nom")->GetDescriptiveText(), wxString::FromUTF8("recherche nom, prénom ..."));
    EXPECT_EQ(identite->GetTemplateObject<advTextCtrl>("An")->GetCharFilter(), advCHAR_FILTER_DIGITS);
    auto* sexe = identite->GetTemplateObject<wxComboBox>("Sexe");
    ASSERT_NE(sexe, nullptr);
    EXPECT_EQ(sexe->GetCount(), 2u);
    EXPECT_EQ(identite->GetTemplateObject<advSearchCtrlButton>("Categ")->GetTitle(),
              wxString::FromUTF8("Liste des Catégories"));

    advAutoCompleteFrame* popup = identite->GetCompletion();
    // At least the thirty codes N01 to N30 begin with N, so 25 is the limit at work and not the
    // number of matches.
    EXPECT_EQ(Complete(identite, popup, "Nation", "N"), 25);
    EXPECT_EQ(Complete(identite, popup, "Comite", "C"), 30) << "committees without limit";
    // The committee typed on the page narrows the club search. C01 holds all thirty numbered
    // clubs, so the limit of 25 shows again.
    Layout(identite)->SetValue("Comite", "C01");
    EXPECT_EQ(Complete(identite, popup, "Club", "Club"), 25);
    EXPECT_EQ(Complete(identite, popup, "Club", "1"), 12) << "a part of the short name: 01, 10 to 19, 21";
    Layout(identite)->SetValue("Comite", "");
    EXPECT_EQ(Complete(identite, popup, "Club", "comite"), 1) << "the clubs without committee";
    // U12 and U14 each appear once.
    EXPECT_EQ(Complete(identite, popup, "Categ", "U1"), 2);
    EXPECT_EQ(Complete(identite, popup, "Categ", "u1"), 0) << "case-sensitive";
    // Prepare sets 5 km and 3 km on the races, while this completion looks at the distances of the
    // registrations.
    EXPECT_EQ(Complete(identite, popup, "Distance", "km"), 0) << "no registration has a distance";
    // Typed text is literal.
    EXPECT_EQ(Complete(identite, popup, "Nation", "X%"), 1);
    // Each text would change the query if it were not escaped: the quote would end the SQL string,
    // "_1" would match X11 through its wildcard, and "%" would match every nation.
    for (const char* text : {"'", "\\", "_1", "%"})
        EXPECT_EQ(Complete(identite, popup, "Nation", text), 0) << text;
    // An empty text hides the pop-up; choosing a row only fills its field.
    EXPECT_EQ(Complete(identite, popup, "Nation", "X1"), 1);
    // The count is taken before the choice to show that filling the field registers nobody, unlike
    // the competitor pop-up.
    const int before = Stored("");
    ASSERT_TRUE(popup->SelectRow(0));
    EXPECT_EQ(Layout(identite)->GetValue("Nation"), "X11");
    EXPECT_EQ(Stored(""), before);
    // The pop-up is opened with a text first. The choice above may already have closed it, and the
    // check would then say nothing about the empty text.
    popup->Open(Field(identite, "Nation"), "N");
    popup->Open(Field(identite, "Nation"), "");
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(ConcurrentPagesTest, CompetitorPopupOnlyWhileAddingAndChoiceRegisters)
{
    Layout(identite)->SetValue("origine_coureur", "KVB");
    advAutoCompleteFrameCoureur* popup = identite->GetCompletionCoureur();
    // A registration is current: "Ajouter" is disabled, nothing opens.
    advGrid* grid = frame->GetPanelGrid()->GetGrid();
    // The cursor and the selection are both put on row 0, which makes that registration the
    // current one and fills the page with its name.
    grid->SetGridCursor(0, 0);
    frame->GetPanelGrid()->SelectRow(0);
    ASSERT_FALSE(frame->IsToolEnabled(myAuiFrameConcurrent::GetIds().ajouter));
    EXPECT_EQ(Layout(identite)->GetValue("Nom"), grid->GetTable()->GetCellByName("Nom", 0));
    popup->Open(Field(identite, "code"), "10");
    EXPECT_FALSE(popup->IsShown());
    // The reset leaves no current competitor: "Ajouter" is enabled again and the page's fields are
    // emptied.
    frame->GetPanelGrid()->ResetConcurrent();
    ASSERT_TRUE(frame->IsToolEnabled(myAuiFrameConcurrent::GetIds().ajouter));
    EXPECT_EQ(Layout(identite)->GetValue("Nom"), "") << "the pages follow the current competitor";
    // The origin is set again after the reset because the search depends on it: "10" under KVB has
    // to find KVB101 and KVB102.
    Layout(identite)->SetValue("origine_coureur", "KVB");
    popup->Open(Field(identite, "code"), "10");
    ASSERT_TRUE(popup->IsShown());
    ASSERT_EQ(popup->GetGrid()->GetNumberRows(), 2);
    // The row is looked up by code, so the test does not depend on the order of the two matches.
    const int row = popup->GetGrid()->GetTable()->GetIndexRowByName("Code_coureur", "KVB101");
    ASSERT_GE(row, 0);
    const int before = Stored("");
    EXPECT_TRUE(popup->SelectRow(row));
    EXPECT_EQ(Stored("And Code_coureur = 'KVB101'"), 1) << "chosen, checked and registered";
    // Together with the check above, this shows that the choice registered KVB101 and nobody else.
    EXPECT_EQ(Stored(""), before + 1);
    // The new competitor is the current one.
    EXPECT_EQ(frame->GetBase()->GetRecord("Resultat")->GetStringByName("Code_coureur"), "KVB101");
    EXPECT_EQ(Layout(identite)->GetValue("Nom"), "DURAND");
    // The stored code is split again for display: KVB101 leaves 101 in the code field, next to its
    // origin.
    EXPECT_EQ(Layout(identite)->GetValue("code"), "101");
}

TEST_F(ConcurrentPagesTest, CategoryAndDistanceFollowSexAndYear)
{
    advTemplate* layout = Layout(identite);
    layout->SetValue("Sexe", "F");
    layout->SetValue("An", "2013");
    // The category comes first, since the distance is that of the race for this sex and category.
    // F and 2013 give U14, whose race for girls is race 2, set to 3 km by Prepare.
    identite->UpdateCategorie();
    identite->UpdateDistance();
    EXPECT_EQ(layout->GetValue("Categ"), "U14");
    EXPECT_EQ(layout->GetValue("Distance"), "3 km") << "the one race of U14 girls";
    // 1990 fits no category. The category is emptied, but the distance keeps its old value because
    // there is no category to look a race up for.
    layout->SetValue("An", "1990");
    identite->UpdateCategorie();
    identite->UpdateDistance();
    EXPECT_EQ(layout->GetValue("Categ"), "") << "no category holds the year";
    EXPECT_EQ(layout->GetValue("Distance"), "3 km") << "left as it was";
    layout->SetValue("Sexe", "M");
    layout->SetValue("An", "2013");
    // Cleared beforehand: with the old 3 km still in the field, a distance left alone could not be
    // told from one found.
    layout->SetValue("Distance", "");
    identite->UpdateCategorie();
    identite->UpdateDistance();
    EXPECT_EQ(layout->GetValue("Categ"), "U14");
    EXPECT_EQ(layout->GetValue("Distance"), "") << "no race of U14 boys";
    // The text is not read up to its first letter: "20x3" counts as year 0 and not 20, and no
    // category holds that year.
    layout->SetValue("An", "20x3");
    identite->UpdateCategorie();
    EXPECT_EQ(layout->GetValue("Categ"), "") << "a year that is no number is 0";
}

TEST_F(ConcurrentPagesTest, InformationListsHoldThisEventsValues)
{
    EXPECT_EQ(information->GetTemplateObject<advTextCtrl>("Ordre_niveau")->GetCharFilter(), advCHAR_FILTER_DIGITS);
    EXPECT_EQ(information->GetTemplateObject<advTextCtrl>("Code_mon")->GetCharFilter(), advCHAR_FILTER_DIGITS);
    auto* groupe = information->GetTemplateObject<advSearchCtrlButton>("Groupe");
    ASSERT_NE(groupe, nullptr);
    EXPECT_EQ(groupe->GetTitle(), "Liste Groupe");
    // Fills the list with one row for each distinct value of the field in this event, and the
    // number of registrations having it in Nb.
    information->RefreshSearchTable("Groupe");
    const sqlTable* list = groupe->GetTable();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNbRows(), 3) << "G1, G2 and the empty value; never G9 of event 2";
    for (int row = 0; row < list->GetNbRows(); ++row)
    {
        const wxString value = list->GetCellByName("Groupe", row);
        // A and B are in G1, C is in G2, and D, E and F have no group: 2 + 1 + 3 makes the six
        // registrations.
        EXPECT_EQ(list->GetCellIntByName("Nb", row), value == "G1" ? 2 : value == "G2" ? 1 : 3) << value;
    }
    // The drop-down refreshes the list of the field that sent it.
    ASSERT_TRUE(fixture.engine->Query("Update Resultat Set Groupe = 'G3' Where Code_coureur = 'D'"));
    wxCommandEvent drop(wxEVT_COMBOBOX_DROPDOWN, groupe->GetId());
    // The sender tells the page which field's list to refresh, so it has to be set by hand on an
    // event built in a test.
    drop.SetEventObject(groupe);
    groupe->GetEventHandler()->ProcessEvent(drop);
    EXPECT_EQ(groupe->GetTable()->GetNbRows(), 4);

    advAutoCompleteFrame* popup = information->GetCompletion();
    // G1, G2 and G3; the empty value is in the list but does not match a typed text.
    EXPECT_EQ(Complete(information, popup, "Groupe", "G"), 3);
    EXPECT_EQ(Complete(information, popup, "Groupe", "9"), 0) << "another event's group";
    // The text is found inside "Rouge", and the team is shown once although A and B both have it.
    EXPECT_EQ(Complete(information, popup, "Equipe", "oug"), 1);
    EXPECT_EQ(Complete(information, popup, "Groupe", "%"), 0);
    popup->Open(Field(information, "Groupe"), "");
    EXPECT_FALSE(popup->IsShown());
}
} // namespace concurrentPagesTest

namespace concurrentPagesTest
{
// Outside a competitor window the pages stay without layout and every
// operation does nothing.
TEST(ConcurrentPagesAloneTest, PagesOutsideTheWindowDoNothing)
{
    // A plain frame as parent, so the pages find no competitor window above them.
    auto* holder = new wxFrame(nullptr, wxID_ANY, "holder");
    auto* identite = new panelConcurrentIdentite(advContext().SetParent(holder));
    auto* information = new panelConcurrentInformation(advContext().SetParent(holder));
    EXPECT_EQ(identite->GetCompletion(), nullptr);
    EXPECT_EQ(identite->ReadOrigine(), "");
    // Without a layout there is nothing to transfer, and this counts as success. A failure would
    // make wxWidgets treat the page as invalid.
    EXPECT_TRUE(identite->TransferDataToWindow());
    EXPECT_TRUE(identite->TransferDataFromWindow());
    identite->UpdateCategorie();
    identite->UpdateDistance();
    identite->ResetCoureurSearch();
    // The counter runs for the whole process, so only its increase is compared. Asking for the
    // competitor table here raises exactly one assertion besides returning null.
    const long asserts = advTools::GetAssertCount();
    EXPECT_EQ(identite->GetTableAutoCompleteCoureur(), nullptr);
    EXPECT_EQ(advTools::GetAssertCount(), asserts + 1);
    EXPECT_EQ(information->GetCompletion(), nullptr);
    information->RefreshSearchTable("Groupe");
    information->InitSearchField("Groupe");
    // Destroy only schedules the deletion of a top-level window. Events are pumped until it is
    // gone, so that no window is left for the next test.
    holder->Destroy();
    PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
}

// The tools page: its buttons with their bitmaps, "Fermer", the function
// keys (Ctrl leaves them, Shift does not), a menu's update reported in the
// message grid, and the deletion of every registration asked, done and
// shown.
TEST_F(ConcurrentPagesTest, TheToolsPageRunsItsToolsFromButtonsMenusAndKeys)
{
    frame->ShowOutils();
    // The page is taken from its pane, and the same pane is used at the end to see that closing
    // hides it.
    wxAuiPaneInfo& pane = frame->GetManager()->GetPane("panel_concurrent_outils");
    auto* tools = dynamic_cast<panelConcurrentOutils*>(pane.window);
    ASSERT_NE(tools, nullptr);
    auto* layout = dynamic_cast<advTemplate*>(tools->GetTemplate(false));
    ASSERT_NE(layout, nullptr);
    for (const char* name :
         {"btn_kvb", "btn_kvb_option", "btn_distance", "btn_fixation_ticket", "btn_defixation_ticket", "btn_qrx",
          "btn_qrx_option", "btn_ext_to_qrx", "btn_remove", "btn_convert_code", "btn_import", "btn_export"})
        EXPECT_NE(layout->GetButton(name), nullptr) << name;
    EXPECT_TRUE(layout->GetButton("btn_remove")->GetBitmap().IsOk());
    auto* bar = tools->GetTemplateObject<advToolBar>("tb");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->FindById(wxID_CANCEL), nullptr);
    EXPECT_EQ(bar->FindById(wxID_CANCEL)->GetLabel(), "Fermer");
    ASSERT_NE(tools->GetMessage(), nullptr);

    // Builds the key event by hand, since the code and the modifiers are all that the checks below
    // vary.
    const auto key = [](int code, bool control, bool shift) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.m_controlDown = control;
        event.m_shiftDown = shift;
        return event;
    };
    wxKeyEvent controlF3 = key(WXK_F3, true, false);
    // False means the key was not used and goes on to other handlers. The empty list of prompts
    // shows that the F3 tool did not start either.
    EXPECT_FALSE(tools->ProcessKey(controlF3));
    EXPECT_TRUE(prompt.entries.empty());
    // Shift+F3: the distance of each of the two races asked.
    prompt.answers = {wxNO, wxNO};
    wxKeyEvent shiftF3 = key(WXK_F3, false, true);
    EXPECT_TRUE(tools->ProcessKey(shiftF3));
    // Ctrl+F3 left no prompt behind, so these two are the questions of the two races. Both are
    // refused, but the key still counts as handled.
    EXPECT_EQ(prompt.entries.size(), 2u);
    wxKeyEvent f5 = key(WXK_F5, false, false);
    // F5 has no tool on this page, so it is passed on even without a modifier.
    EXPECT_FALSE(tools->ProcessKey(f5));

    wxCommandEvent nations(wxEVT_MENU, panelConcurrentOutils::MenuId(panelConcurrentOutils::kNation));
    tools->GetEventHandler()->ProcessEvent(nations);
    EXPECT_EQ(tools->GetMessage()->GetProgression(), "MAJ Nation : Traitement Ligne 6 Ok ...");

    // The refusal is tried first, since the six registrations have to be still there for the
    // accepted deletion that follows.
    prompt.answers = {wxNO};
    wxKeyEvent f10 = key(WXK_F10, false, false);
    EXPECT_TRUE(tools->ProcessKey(f10));
    EXPECT_EQ(Stored(""), 6);
    prompt.answers = {wxYES};
    EXPECT_TRUE(tools->ProcessKey(f10));
    EXPECT_EQ(Stored(""), 0);
    EXPECT_EQ(frame->GetPanelGrid()->GetGrid()->GetNumberRows(), 0);
    EXPECT_EQ(prompt.entries.back().text, "Confirmation de la suppression totale des concurrents ? ");

    // The command carries the id of the bar's "Fermer" tool, so this takes the same way as a click
    // on it.
    wxCommandEvent close(wxEVT_MENU, wxID_CANCEL);
    tools->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(pane.IsShown());
}
} // namespace concurrentPagesTest
