// The competitor window on Xvfb over a SQLite competition (event 1, six
// competitors): panes, tools by entity, a second Create, the title, the grid's
// columns and editing, bib mode and its keys, the shared layout counter, the
// closing question, typed bibs asked to be saved, duplicates, the bib tools
// through the window, the list filter (dialogs answered from the modal hook)
// and the bib scenarios.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advCharset.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advGridTableBase.h"
#include "advTemplate.h"
#include "advTools.h"
#include "luaRowCondition.h"
#include "dialogParamKVB.h"
#include "myAuiFrameConcurrent.h"
#include "myLibraries.h"
#include "myListeRules.h"
#include "myPanelEdition.h"
#include "panelConcurrent.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testFilterBase.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testRowConditions.h"
#include "testSupport.h"
#include "testCompetitorWindow.h"
#include "testTempFolder.h"

namespace concurrentWindowTest
{
using ConcurrentModalScript = testModalScript;

void SendCommand(wxWindow* window, int id)
{
    testSendCommand(window, id);
}

// Types texts into a template dialog's controls, then sends the command.
ConcurrentModalScript::Act Type(std::vector<std::pair<const char*, const char*>> texts, int command)
{
    // The act runs later, when the dialog opens, so it holds its own copy of texts and command
    // instead of referring to the caller's temporary list.
    return [texts, command](wxDialog* dialog) {
        auto* layout = dynamic_cast<advDialog*>(dialog);
        // An ASSERT in here leaves only the act, not the test: the failure is recorded and the
        // code after the modal call still runs.
        ASSERT_NE(layout, nullptr);
        for (const auto& [name, text] : texts)
        {
            wxObject* control = layout->GetTemplate(false)->GetObjectByName(name);
            ASSERT_NE(control, nullptr) << name;
            advTemplate::SetValueOfObject(control, wxString::FromUTF8(text));
        }
        SendCommand(dialog, command);
        // A dialog that refuses OK, such as a bib range from 20 to 10, stays modal and its caller
        // would never return. It is then cancelled, so the caller sees a refusal; a dialog that
        // accepted OK is no longer modal and gets no second command.
        if (dialog->IsModal() && command == wxID_OK)
            SendCommand(dialog, wxID_CANCEL);
    };
}

// Builds the event by hand and the tests pass it straight to ProcessKey, so no keyboard focus is
// needed. The flags come in the order control, alt, shift: Key(WXK_F3, false, true) is Alt+F3.
wxKeyEvent Key(int code, bool control = false, bool alt = false, bool shift = false)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_controlDown = control;
    event.m_altDown = alt;
    event.m_shiftDown = shift;
    return event;
}

// The accessors go through frame at each call, because Create replaces the grid page and Open
// moves frame to a new window. A reference taken before either call must not be used after it.
class ConcurrentWindowTest : public CompetitorWindowBase
{
protected:
    sqlTable& Resultat() { return *frame->GetBase()->GetTable("Resultat"); }
    advGridConcurrent& Grid() { return *frame->GetPanelGrid()->GetGrid(); }
    // Reads the bib from the database, not from the list in memory, which is how the tests tell a
    // typed bib from a saved one. A competitor without a bib gives "-".
    wxString Stored(const wxString& code)
    {
        return fixture.engine->SelectString(
            "Select Dossard From Resultat Where Code_evenement = 1 And Code_coureur = " + sqlChar::Quote(code), "-");
    }
    // Row in the grid's own table, which follows the sort and the filter and so can differ from
    // the row in Resultat(). It is -1 when the competitor is not shown, and has to be asked again
    // after a reload, a sort or a deletion.
    int ShownRow(const wxString& code) { return Grid().GetTable()->GetIndexRowByName("Code_coureur", code); }

    testRowConditions conditions;
};

// Creates the same window three times, changing the entity in the database in between. Each Create
// has to read the event again and replace what the previous one built, instead of adding to it.
TEST_F(ConcurrentWindowTest, PanesToolsAndASecondCreateWithoutDuplicates)
{
    Open();
    advAuiManager* manager = frame->GetManager();
    const std::pair<const char*, const char*> panes[] = {
        {"panel_concurrent_grid", "Liste des Concurrents"},
        {"panel_concurrent_identite", "Identité Concurrent"},
        {"panel_concurrent_information", "Information Concurrent"},
        {"panel_concurrent_adresse", "Adresse Concurrent"},
        {"panel_concurrent_coureur", "Coureurs"},
        {"panel_concurrent_outils", "Concurrents - Outils "},
    };
    for (const auto& [name, caption] : panes)
    {
        ASSERT_TRUE(manager->GetPane(name).IsOk()) << name;
        EXPECT_EQ(manager->GetPane(name).caption, wxString::FromUTF8(caption));
    }
    EXPECT_TRUE(manager->GetPane("panel_concurrent_identite").IsShown());
    EXPECT_FALSE(manager->GetPane("panel_concurrent_adresse").IsShown());
    EXPECT_FALSE(manager->GetPane("toolbar_concurrent_dossard").IsShown());
    EXPECT_EQ(manager->GetPane("panel_concurrent_outils").floating_size, wxSize(700, 600));
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    // Entity FFS: neither "P.Open" nor "Liste".
    EXPECT_EQ(frame->GetMainToolBar()->FindTool(ids.popen), nullptr);
    EXPECT_EQ(frame->GetMainToolBar()->FindTool(ids.liste), nullptr);
    // The count goes by the start of the pane name, which the six panes listed above share; the
    // toolbars' names start differently.
    EXPECT_EQ(manager->CountPanes("panel_concurrent"), 6);

    // The entity decides which tools are built, so it is changed before Create, which reads it
    // from the database.
    ASSERT_TRUE(Run("Update Epreuve Set Code_entite = 'KVB' Where Code_evenement = 1"));
    ASSERT_TRUE(frame->Create(1));
    EXPECT_EQ(manager->CountPanes("panel_concurrent"), 6);
    // The pages of the first creation went with their panes.
    PumpUntil(
        [this] {
        // The pages of the first creation can outlive the call to Create, so events are pumped
        // until a single grid page is left among the children, within a bounded wait.
        int grids = 0;
        for (wxWindow* child : frame->GetChildren())
            grids += dynamic_cast<panelConcurrentGrid*>(child) ? 1 : 0;
        return grids == 1;
        },
        5);
    // Counted once more outside the wait, so that a wait that ran out fails with the number of
    // pages actually found.
    int grids = 0;
    for (wxWindow* child : frame->GetChildren())
        grids += dynamic_cast<panelConcurrentGrid*>(child) ? 1 : 0;
    EXPECT_EQ(grids, 1);
    EXPECT_NE(frame->GetMainToolBar()->FindTool(ids.liste), nullptr);
    EXPECT_EQ(frame->GetMainToolBar()->FindTool(ids.popen), nullptr);

    ASSERT_TRUE(Run("Update Epreuve Set Code_entite = 'QRX' Where Code_evenement = 1"));
    // Set to true first, so that the false read after Create can only come from the ping made
    // during the creation.
    myAuiFrameConcurrent::RechercheEnLigne = true;
    ASSERT_TRUE(frame->Create(1));
    EXPECT_NE(frame->GetMainToolBar()->FindTool(ids.popen), nullptr);
    EXPECT_EQ(frame->GetMainToolBar()->FindTool(ids.liste), nullptr);
    // The ping did not answer "pong".
    EXPECT_FALSE(myAuiFrameConcurrent::RechercheEnLigne);
    // The flag is static and outlives this window; it is set back to true so that later tests do
    // not start with the online search off.
    myAuiFrameConcurrent::RechercheEnLigne = true;
    // Three creations have loaded the list three times, and it still holds the six competitors
    // once each.
    EXPECT_EQ(Resultat().GetNbRows(), 6);
}

// The columns and the key of the grid depend on the activity, not on the entity: the same event is
// shown as ALP, then created again as QRX.
TEST_F(ConcurrentWindowTest, TitleAndGridColumnsFollowTheEvent)
{
    Open();
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Concurrent / Compétition  n°1 : ALP-FFS-SL"));
    advGridTableBase* model = Grid().GetTableBase();
    EXPECT_TRUE(model->GetVisibleColumnsText().StartsWith("Modif_manuel, Code_coureur"));
    EXPECT_EQ(model->GetKey(), "/concurrent_ALP");
    EXPECT_EQ(Resultat().GetColumnTypeNameByName("Etat_inscription"), "advNumber");
    // The highest bib of the list, held by C. The draw proposes the one after it, 22.
    EXPECT_EQ(frame->GetMaxDossard(), 21);

    ASSERT_TRUE(Run("Update Epreuve Set Code_activite = 'QRX' Where Code_evenement = 1"));
    ASSERT_TRUE(frame->Create(1));
    // The grid is fetched again through the window, because model belongs to the page that the
    // second Create replaced.
    EXPECT_TRUE(
        frame->GetPanelGrid()->GetGrid()->GetTableBase()->GetVisibleColumnsText().StartsWith("Code_coureur, Dossard"));
    EXPECT_EQ(frame->GetPanelGrid()->GetGrid()->GetTableBase()->GetKey(), "/concurrent_QRX");
}

// "Liste": the choice writes the event's list; the window's title follows,
// a cancelled choice leaves it, and without the dialog the command says so.
TEST_F(ConcurrentWindowTest, TheListToolStoresTheChosenListAndRebuildsTheTitle)
{
    ASSERT_TRUE(Run("Update Epreuve Set Code_entite = 'KVB' Where Code_evenement = 1"));
    Open();
    const int liste = myAuiFrameConcurrent::GetIds().liste;
    ASSERT_NE(frame->GetMainToolBar()->FindTool(liste), nullptr);
    const wxString before = frame->GetTitle();
    {
        // An empty hook stands for a program without the list dialog. The scope ends with the
        // block, so the hook installed below does not overlap it.
        dialogParamKVB::ListHook::Scope none(nullptr);
        SendCommand(frame, liste);
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, "Choix de la liste indisponible");
    }
    std::vector<myBase*> bases;
    // The hook captures answer by reference, so one hook plays both the cancelled and the accepted
    // choice, depending on the value set before each command.
    int answer = wxID_CANCEL;
    dialogParamKVB::ListHook::Scope choice([&](wxWindow*, myBase* base) {
        bases.push_back(base);
        // The list is written only on OK, as the real choice would do. The window has to rebuild
        // its title from what the hook left in the base, since the hook returns nothing but the
        // button.
        if (answer == wxID_OK)
            myListeRules::SetCodeListe(*base, "1207");
        return answer;
    });
    SendCommand(frame, liste);
    EXPECT_EQ(frame->GetTitle(), before);
    answer = wxID_OK;
    SendCommand(frame, liste);
    // Both commands reached the hook, the cancelled one included, and both times with the window's
    // own base rather than a copy.
    EXPECT_EQ(bases, (std::vector<myBase*>{frame->GetBase(), frame->GetBase()}));
    EXPECT_TRUE(frame->GetTitle().EndsWith(" (Liste Support = 1207)")) << frame->GetTitle();
    EXPECT_EQ(fixture.engine->SelectString("Select Code_liste From Evenement Where Code = 1", "-"), "1207");
}

// The installed maker: the report panel of the window's event and activity
// as a floating pane of the window, captioned as the window asks.
TEST_F(ConcurrentWindowTest, EditionOpensTheReportPanelAsAFloatingPane)
{
    Open();
    // The order matters: the scope empties the maker for this test, and Install then puts the real
    // one in place. Taken after Install, it would remove the maker under test.
    myAuiFrameConcurrent::EditionHook::Scope restore(nullptr);
    myPanelEdition::BodyPreparerHook::Scope body(nullptr);
    myPanelEdition::Install();
    EXPECT_TRUE(frame->ShowEdition());
    myPanelEdition* panel = nullptr;
    wxString caption;
    wxAuiPaneInfoArray& panes = frame->GetAuiManager()->GetAllPanes();
    // The pane is looked for by the type of its window, so the test does not depend on the name
    // the maker gives it.
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (const wxAuiPaneInfo& pane = panes.Item(i); auto* found = dynamic_cast<myPanelEdition*>(pane.window))
        {
            panel = found;
            caption = pane.caption;
            EXPECT_TRUE(pane.IsFloating());
        }
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(caption, "Edition ALP");
    // The file name is built from the activity code: "edition" followed by ALP and ".xml".
    EXPECT_EQ(panel->GetReportFile(), "./edition/editionALP.xml");
    EXPECT_EQ(panel->GetEvent(), 1);
    EXPECT_EQ(panel->GetNotebook()->GetPageText(0), "Officielle");
}

// The activity code becomes part of a file path, so ShowEdition has to check it before it calls
// the maker.
TEST_F(ConcurrentWindowTest, TheReportOfTheActivityOpensThroughItsMakerOnlyForAValidCode)
{
    Open();
    std::vector<std::string> calls;
    myAuiFrameConcurrent::EditionHook::Scope edition(
        [&calls](myAuiFrameConcurrent&, const wxString& file, int event, const wxString& caption) {
        // One string for each call, file|caption|event, lets a single comparison check the three
        // arguments.
        calls.push_back((file + "|" + caption + wxString::Format("|%d", event)).utf8_string());
        return true;
    });
    EXPECT_TRUE(frame->ShowEdition());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "./edition/editionALP.xml|Edition ALP|1");
    // With this code the path would lead out of the edition folder. The call must be refused with
    // a message, and the count of calls stays at 1.
    ASSERT_TRUE(Run("Update Epreuve Set Code_activite = '../x' Where Code_evenement = 1"));
    ASSERT_TRUE(frame->Create(1));
    // Drops the earlier messages, so that entry 0 below can only come from the refusal.
    prompt.entries.clear();
    EXPECT_FALSE(frame->ShowEdition());
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Edition");
}

// Follows a bib from the grid to the database: editing is closed outside bib mode, a typed value
// stays in memory, and it is written only after the question asked on leaving the mode.
TEST_F(ConcurrentWindowTest, OnlyTheBibIsEditedAndOnlyInBibMode)
{
    Open();
    const int bib = Grid().GetColIndex("Dossard");
    const int nom = Grid().GetColIndex("Nom");
    EXPECT_FALSE(Grid().CanEdit(0, bib));
    frame->SetModeDossard(true);
    EXPECT_TRUE(frame->IsModeDossard());
    EXPECT_TRUE(Grid().CanEdit(0, bib));
    EXPECT_FALSE(Grid().CanEdit(0, nom));
    EXPECT_FALSE(frame->GetManager()->GetPane("toolbar_concurrent").IsShown());
    // Bib mode adds a second row label column; leaving the mode takes it away again.
    EXPECT_EQ(Grid().GetRowLabelColumnsCount(), 2);

    // A typed bib: state 3, database unchanged until saved.
    const int row = ShownRow("A");
    Grid().SetCellValue(row, bib, "77");
    // Setting the cell from code is not an edit by the user, so the row is marked by hand.
    // Together the two calls stand for a finished edit.
    Grid().MarkChanged(row);
    EXPECT_EQ(Grid().GetTable()->GetRowState(row), 3);
    EXPECT_EQ(Stored("A"), "10");
    // Leaving bib mode asks to save; Yes writes it.
    prompt.answers = {wxYES};
    frame->SetModeDossard(false);
    EXPECT_FALSE(frame->IsModeDossard());
    ASSERT_FALSE(prompt.entries.empty());
    // Entry 0 is the question about saving, and the bib 77 reaches the database only because the
    // answer was Yes.
    EXPECT_EQ(prompt.entries[0].caption, "Information Dossard");
    EXPECT_EQ(Stored("A"), "77");
    EXPECT_EQ(Grid().GetRowLabelColumnsCount(), 1);
}

TEST_F(ConcurrentWindowTest, RegistrationStateBitFourToggles)
{
    // Written before Open, so that the list is loaded with this state.
    ASSERT_TRUE(Run("Update Resultat Set Etat_inscription = '3' Where Code_coureur = 'B'"));
    Open();
    const int row = ShownRow("B");
    // Only the bit of value 4 changes: 3 + 4 = 7, and the second call gives 3 again, with the two
    // low bits kept. The first result is read in the database and the second in the grid's table,
    // so both copies are checked.
    ASSERT_TRUE(Grid().ToggleEtatInscription(row));
    EXPECT_EQ(fixture.engine->SelectString("Select Etat_inscription From Resultat Where Code_coureur = 'B'"), "7");
    ASSERT_TRUE(Grid().ToggleEtatInscription(row));
    EXPECT_EQ(Grid().GetTable()->GetCellByName("Etat_inscription", row), "3");
}

TEST_F(ConcurrentWindowTest, FunctionKeysFollowTheModeAndTheCurrentCompetitor)
{
    Open();
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    std::vector<int> sent;
    // Handlers bound last are called first, and these do not call Skip, so the window's own
    // handlers never run: the test sees which command a key sends, and F8 deletes nobody.
    for (int id : {ids.coureur, ids.ajouter, ids.modifier, ids.supprimer})
        frame->Bind(
            wxEVT_MENU, [&sent](wxCommandEvent& event) { sent.push_back(event.GetId()); }, id);
    // Without a current competitor only adding makes sense. F5 and F8 are still taken by the
    // window, as ProcessKey returns true, but they send nothing.
    frame->GetPanelGrid()->SelectRow(-1);
    for (int key : {WXK_F4, WXK_F5, WXK_F8})
    {
        wxKeyEvent event = Key(key);
        EXPECT_TRUE(frame->ProcessKey(event));
    }
    EXPECT_EQ(sent, (std::vector<int>{ids.ajouter}));
    sent.clear();
    // With a current competitor the roles turn round: F4 no longer adds, while F5 modifies and F8
    // deletes.
    frame->GetPanelGrid()->SelectRow(0);
    for (int key : {WXK_F4, WXK_F5, WXK_F8})
    {
        wxKeyEvent event = Key(key);
        frame->ProcessKey(event);
    }
    EXPECT_EQ(sent, (std::vector<int>{ids.modifier, ids.supprimer}));
    sent.clear();
    // F3 with Control or Alt is left to others, so ProcessKey returns false. Shift makes no
    // difference and the command is sent.
    wxKeyEvent control = Key(WXK_F3, true);
    wxKeyEvent alt = Key(WXK_F3, false, true);
    EXPECT_FALSE(frame->ProcessKey(control));
    EXPECT_FALSE(frame->ProcessKey(alt));
    wxKeyEvent shift = Key(WXK_F3, false, false, true);
    EXPECT_TRUE(frame->ProcessKey(shift));
    EXPECT_EQ(sent, (std::vector<int>{ids.coureur}));
    // F9 does nothing in competitor mode.
    wxKeyEvent f9 = Key(WXK_F9);
    EXPECT_FALSE(frame->ProcessKey(f9));

    // Bib mode: F3 and F4 do nothing; F9 shifts from the selected bib.
    frame->SetModeDossard(true);
    sent.clear();
    wxKeyEvent f3 = Key(WXK_F3);
    wxKeyEvent f4 = Key(WXK_F4);
    EXPECT_FALSE(frame->ProcessKey(f3));
    EXPECT_FALSE(frame->ProcessKey(f4));
    EXPECT_TRUE(sent.empty());
    frame->GetPanelGrid()->SelectRow(ShownRow("F")); // bib 15
    // Shifts by one the selected bib and those above it: 15 becomes 16, 20 becomes 21 and 21
    // becomes 22, while the 10 of A stays. Unlike typed bibs, the shift is in the database at
    // once.
    wxKeyEvent shiftUp = Key(WXK_F9);
    EXPECT_TRUE(frame->ProcessKey(shiftUp));
    EXPECT_EQ(Stored("F"), "16");
    EXPECT_EQ(Stored("B"), "21");
    EXPECT_EQ(Stored("C"), "22");
    EXPECT_EQ(Stored("A"), "10");
}

// While the tools pane is shown, its page gets the keys before the window. The second half checks
// that bib mode remembers which panes were open.
TEST_F(ConcurrentWindowTest, TheToolsPaneTakesTheKeysAndTheAddressPaneComesBackAfterBibMode)
{
    Open();
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    std::vector<int> sent;
    frame->Bind(
        wxEVT_MENU, [&sent](wxCommandEvent& event) { sent.push_back(event.GetId()); }, ids.coureur);
    frame->ShowOutils();
    EXPECT_TRUE(frame->GetManager()->GetPane("panel_concurrent_outils").IsShown());
    // F3 is the tools page's distance update, not the window's command.
    prompt.answers = {wxNO, wxNO, wxNO};
    wxKeyEvent f3 = Key(WXK_F3);
    EXPECT_TRUE(frame->ProcessKey(f3));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(prompt.entries.empty());
    // Hidden again, so that the tools pane plays no part in the checks of the other panes.
    frame->GetManager()->GetPane("panel_concurrent_outils").Hide();

    advAuiManager* manager = frame->GetManager();
    // The address pane is hidden after Open. It is shown first, because its return after bib mode
    // would prove nothing if it had never been open.
    frame->ToggleAdresse();
    EXPECT_TRUE(manager->GetPane("panel_concurrent_adresse").IsShown());
    frame->SetModeDossard(true);
    EXPECT_FALSE(manager->GetPane("panel_concurrent_adresse").IsShown());
    EXPECT_FALSE(manager->GetPane("panel_concurrent_identite").IsShown());
    frame->SetModeDossard(false);
    EXPECT_TRUE(manager->GetPane("panel_concurrent_adresse").IsShown());
    EXPECT_TRUE(manager->GetPane("panel_concurrent_identite").IsShown());
    EXPECT_TRUE(manager->GetPane("toolbar_concurrent").IsShown());
}

TEST_F(ConcurrentWindowTest, TheLayoutCounterIsSharedAndCloseAsks)
{
    Open();
    // The counter is static and other tests may have moved it, so everything below is relative to
    // this value.
    const int before = myAuiFrameConcurrent::GetAffichageCount();
    frame->ToggleAffichage();
    // An odd count docks at the right and an even one at the bottom. Starting from 0, the first
    // toggle gives 1, right, and the toggle in the second window gives 2, bottom.
    const bool right = (before + 1) % 2 == 1;
    EXPECT_EQ(frame->GetManager()->GetPane("panel_concurrent_identite").dock_direction,
              right ? wxAUI_DOCK_RIGHT : wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(frame->GetManager()->GetPane("panel_concurrent_adresse").dock_pos, 3);
    // Open points frame at a new window; the first one is kept, as its closing is tested below.
    myAuiFrameConcurrent* first = frame;
    Open();
    frame->ToggleAffichage();
    EXPECT_EQ(myAuiFrameConcurrent::GetAffichageCount(), before + 2);
    // The second window takes the opposite side at its first toggle. With a counter of its own it
    // would have docked on the same side as the first window.
    EXPECT_EQ(frame->GetManager()->GetPane("panel_concurrent_identite").dock_direction,
              right ? wxAUI_DOCK_BOTTOM : wxAUI_DOCK_RIGHT);

    // No leaves the window open and shown.
    prompt.answers = {wxNO};
    EXPECT_FALSE(first->AskClose());
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("Etes vous sûr de vouloir sortir de la gestion des Concurrents ?"));
    auto* opener = new wxFrame(nullptr, wxID_ANY, "liste");
    first->SetParentFrame(opener);
    // The opener is hidden, as it would be while the competitor window is in use; accepting the
    // closing has to show it again.
    opener->Hide();
    prompt.answers = {wxYES};
    EXPECT_TRUE(first->AskClose());
    EXPECT_TRUE(opener->IsShown());
}

TEST_F(ConcurrentWindowTest, ToolsFollowTheCompetitorAndClosedRegistrations)
{
    // Registrations are closed from the start, but that alone disables nothing: on the local
    // database the tools still follow the current competitor, as the first checks show. The
    // closing counts only after SetLocal(false).
    ASSERT_TRUE(Run("Update Evenement Set Etat_inscription = 1 Where Code = 1"));
    Open();
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    // The argument says whether a competitor is current: false leaves adding and disables
    // modifying, true does the reverse.
    frame->UpdateTools(false);
    EXPECT_TRUE(frame->IsToolEnabled(ids.ajouter));
    EXPECT_FALSE(frame->IsToolEnabled(ids.modifier));
    frame->UpdateTools(true);
    EXPECT_FALSE(frame->IsToolEnabled(ids.ajouter));
    EXPECT_TRUE(frame->IsToolEnabled(ids.supprimer));
    EXPECT_TRUE(frame->IsToolEnabled(ids.dossard));
    // On a web database with registrations closed the editing tools go,
    // and the tools page stays for an administrator only.
    frame->SetLocal(false);
    frame->SetAdministrator(false);
    frame->UpdateTools(false);
    for (int id : {ids.ajouter, ids.modifier, ids.supprimer, ids.raz, ids.dossard, ids.coureur, ids.edition,
                   ids.outils})
        EXPECT_FALSE(frame->IsToolEnabled(id)) << id;
    // An administrator gets back the tools page but not the editing tools, even with a current
    // competitor.
    frame->SetAdministrator(true);
    frame->UpdateTools(true);
    EXPECT_TRUE(frame->IsToolEnabled(ids.outils));
    EXPECT_FALSE(frame->IsToolEnabled(ids.modifier));
    // F6 follows its tool.
    frame->GetBase()->GetRecord("Resultat")->SetByName("Code_coureur", "KVB12");
    wxKeyEvent f6 = Key(WXK_F6);
    frame->ProcessKey(f6);
    EXPECT_EQ(frame->GetBase()->GetRecord("Resultat")->GetStringByName("Code_coureur"), "KVB12");
    // The grid's menu writes nothing either.
    Grid().SelectRowOnce(0, false, true);
    wxMenu menu;
    Grid().AppendContextMenu(&menu);
    EXPECT_FALSE(menu.FindItem(ids.supprimer)->IsEnabled());
    EXPECT_FALSE(menu.FindItem(ids.collageSpecial)->IsEnabled());
    EXPECT_TRUE(menu.FindItem(ids.rechargement)->IsEnabled());
}

TEST_F(ConcurrentWindowTest, ResetKeepsTheOriginAndSelectingFillsTheRecord)
{
    // Only C gets an address, inserted before Open, so the town in the record can come from no
    // other competitor.
    ASSERT_TRUE(Run("Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Ville) Values (1, 'C', 'Gap')"));
    Open();
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    panelConcurrentGrid* page = frame->GetPanelGrid();
    sqlRecord* record = frame->GetBase()->GetRecord("Resultat");
    // SelectRow does more than move the selection: it fills the registration and address records
    // and updates the tools.
    page->SelectRow(ShownRow("C"));
    EXPECT_EQ(page->GetCurrentRow(), ShownRow("C"));
    EXPECT_EQ(record->GetStringByName("Nom"), "C");
    EXPECT_EQ(frame->GetBase()->GetRecord("Resultat_Adresse")->GetStringByName("Ville"), "Gap");
    EXPECT_TRUE(frame->IsToolEnabled(ids.modifier));
    // The reset keeps the three letters at the head of the code, KVB out of KVB123, and empties
    // the other fields, the address, the selection and the current row.
    record->SetByName("Code_coureur", "KVB123");
    page->ResetConcurrent();
    EXPECT_EQ(record->GetStringByName("Code_coureur"), "KVB");
    EXPECT_TRUE(record->IsNullByName("Nom"));
    EXPECT_TRUE(frame->GetBase()->GetRecord("Resultat_Adresse")->IsNullByName("Ville"));
    EXPECT_EQ(page->GetCurrentRow(), -1);
    EXPECT_EQ(Grid().GetSelectedRowCount(), 0);
    EXPECT_TRUE(frame->IsToolEnabled(ids.ajouter));
    EXPECT_FALSE(frame->IsToolEnabled(ids.modifier));
    EXPECT_FALSE(frame->IsToolEnabled(ids.supprimer));
    // Two letters are too few for an origin, so the code ends up empty instead of being kept as
    // KV.
    record->SetByName("Code_coureur", "KV");
    page->ResetConcurrent();
    EXPECT_EQ(record->GetStringByName("Code_coureur"), "");
}

// Follows a typed value from the page's control into the record, then the database and the grid,
// with the competitor still current at the end.
TEST_F(ConcurrentWindowTest, TheModifyToolStoresTheCurrentRegistration)
{
    Open();
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    panelConcurrentGrid* page = frame->GetPanelGrid();
    EXPECT_FALSE(page->SaveConcurrent()) << "no current registration";
    page->SelectRow(ShownRow("D"));
    // The pages' controls go into the record, then the record is stored.
    auto* identite = dynamic_cast<advTemplate*>(frame->GetPanelIdentite()->GetTemplate(false));
    ASSERT_NE(identite, nullptr);
    wxObject* nom = identite->GetObjectByName("Nom");
    ASSERT_NE(nom, nullptr);
    // Only the control changes here, not the record. Finding DD in the database therefore proves
    // that the command gathers the controls before it stores.
    advTemplate::SetValueOfObject(nom, "DD");
    SendCommand(frame, ids.modifier);
    EXPECT_EQ(fixture.engine->SelectString("Select Nom From Resultat Where Code_evenement = 1 And Code_coureur = 'D'",
                                           "-"),
              "DD");
    EXPECT_EQ(Grid().GetTable()->GetCellByName("Nom", ShownRow("D")), "DD");
    // The row is asked for again after the storing, and both the current row and the grid's cursor
    // have to be on D, wherever the list now shows it.
    EXPECT_EQ(page->GetCurrentRow(), ShownRow("D"));
    EXPECT_EQ(Grid().GetGridCursorRow(), ShownRow("D"));
}

TEST_F(ConcurrentWindowTest, TheGridMenuDeletesAndSetsAColumn)
{
    Open();
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    // Without a selection: delete disabled, no column change.
    Grid().ClearSelection();
    {
        wxMenu menu;
        Grid().AppendContextMenu(&menu);
        ASSERT_NE(menu.FindItem(ids.supprimer), nullptr);
        EXPECT_FALSE(menu.FindItem(ids.supprimer)->IsEnabled());
        EXPECT_TRUE(menu.FindItem(ids.rechargement)->IsEnabled());
        // Looking up by text gives wxNOT_FOUND, while looking up by identifier gives a null
        // pointer, hence the two forms.
        EXPECT_EQ(menu.FindItem("Modification Colonne"), wxNOT_FOUND);
        EXPECT_EQ(menu.FindItem(ids.colonne), nullptr);
    }
    Grid().SelectRowOnce(ShownRow("A"), false, true);
    // The second argument adds to the selection instead of replacing it, so A and E are now both
    // selected.
    Grid().SelectRowOnce(ShownRow("E"), true, true);
    {
        wxMenu menu;
        Grid().AppendContextMenu(&menu);
        EXPECT_TRUE(menu.FindItem(ids.supprimer)->IsEnabled());
        // Column items are numbered from ids.colonne by position; number 3 is "Equipe", as the
        // caption of the question confirms below.
        EXPECT_NE(menu.FindItem(ids.colonne + 3), nullptr);
    }
    // "Equipe" with blanks only: null in both rows.
    ASSERT_TRUE(Run("Update Resultat Set Equipe = 'T'"));
    // All six rows have just been given 'T', so exactly two nulls show that blanks are stored as
    // null and that the four unselected rows were left alone.
    prompt.texts = {"  "};
    SendCommand(&Grid(), ids.colonne + 3);
    EXPECT_EQ(prompt.entries.back().text, "Changement Colonne Equipe");
    EXPECT_EQ(fixture.engine->SelectInt("Select Count(*) From Resultat Where Equipe Is Null", -1), 2);
    // Delete both, after the question.
    prompt.answers = {wxYES};
    SendCommand(&Grid(), ids.supprimer);
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("Confirmation de la suppression des 2 concurrents sélectionnées ? "));
    EXPECT_EQ(fixture.engine->SelectInt("Select Count(*) From Resultat Where Code_coureur In ('A', 'E')", -1), 0);
    // Six less the two deleted. The list, the current row and the banner have to follow the
    // database without a reload asked for by the test.
    EXPECT_EQ(Grid().GetNumberRows(), 4);
    EXPECT_EQ(ShownRow("A"), -1);
    EXPECT_EQ(frame->GetPanelGrid()->GetCurrentRow(), -1);
    EXPECT_EQ(frame->GetPanelGrid()->BannerText(), wxString::FromUTF8("Total : 4 / Sélection : 0"));
}

TEST_F(ConcurrentWindowTest, BannerAndRowLabelsFollowTheBibMode)
{
    Open();
    panelConcurrentGrid* page = frame->GetPanelGrid();
    Grid().SelectRowOnce(ShownRow("A"), false, true);
    Grid().SelectRowOnce(ShownRow("B"), true, true);
    EXPECT_EQ(page->BannerText(), wxString::FromUTF8("Total : 6 / Sélection : 2"));
    EXPECT_EQ(Grid().GetRowLabelColumnsCount(), 1);
    EXPECT_EQ(Grid().GetRowLabelColumnType(0), advGrid::LABEL_NAME);
    EXPECT_EQ(Grid().GetRowLabelColumnSize(0), 48);
    frame->SetModeDossard(true);
    EXPECT_TRUE(page->IsDossardBarShown());
    // Five of the six have a bib: A, B, C, E and F. D has none.
    EXPECT_EQ(page->BannerText(), wxString::FromUTF8("Total : 6 / Sélection : 2 / Nb Dossards affectés = 5"));
    ASSERT_EQ(Grid().GetRowLabelColumnsCount(), 2);
    EXPECT_EQ(Grid().GetRowLabelColumnType(1), advGrid::LABEL_KEY);
    EXPECT_EQ(Grid().GetRowLabelColumnSize(1), 32);
    frame->SetModeDossard(false);
    // Leaving the mode removes the bib column and keeps the first one at its width, 48.
    EXPECT_EQ(Grid().GetRowLabelColumnsCount(), 1);
    EXPECT_EQ(Grid().GetRowLabelColumnSize(0), 48);
    // The ski-school network says where the members are searched.
    ASSERT_TRUE(Run("Update Epreuve Set Code_entite = 'QRX' Where Code_evenement = 1"));
    ASSERT_TRUE(frame->Create(1));
    EXPECT_EQ(frame->GetPanelGrid()->BannerText(),
              wxString::FromUTF8("Total : 6 / Sélection : 0 [Recherche BRISALP en local]"));
}

TEST_F(ConcurrentWindowTest, TheJournalOfTheSelectedCompetitorNewestFirst)
{
    // The older entry is inserted first, so the order found in the text comes from sorting by date
    // and not from the order of insertion.
    ASSERT_TRUE(Run("Insert Into Resultat_Journal (Code_evenement, Code_coureur, Date_action, Identite, Type_action, "
                    "Utilisateur) Values (1, 'B', '2024-01-02 10:00:00', 'B b', 'Ajout', 'u1'), "
                    "(1, 'B', '2024-01-03 10:00:00', 'B b', 'Modification', 'u2')"));
    Open();
    Grid().ClearSelection();
    // Without a selection there is nobody to report on: the call returns false and a message says
    // why.
    EXPECT_FALSE(frame->ShowJournalConcurrent());
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Aucun Concurrent sélectionné !"));
    Grid().SelectRowOnce(ShownRow("B"), false, true);
    EXPECT_TRUE(frame->ShowJournalConcurrent());
    const wxString text = prompt.entries.back().text;
    EXPECT_EQ(prompt.entries.back().caption, "Journal");
    // The comparison stops before the date, so it does not depend on how the date is written.
    EXPECT_TRUE(text.StartsWith("JOURNAL INSCRIPTION : B b\nModification par u2 Le ")) << text;
    EXPECT_TRUE(text.Contains("\nAjout par u1 Le ")) << text;
    // The local database always allows the whole journal.
    EXPECT_TRUE(frame->HasJournalAccess());
}

TEST_F(ConcurrentWindowTest, TheGridMenuReloadsAndLeavesTheJournalsToTheWindow)
{
    Open();
    const myAuiFrameConcurrent::Ids& ids = myAuiFrameConcurrent::GetIds();
    wxMenu local;
    Grid().AppendContextMenu(&local);
    EXPECT_EQ(local.FindItem(ids.journalGlobal), nullptr) << "the journals are the web databases'";
    // The same grid now counts as being on a web database, and a fresh menu is filled to see the
    // journal items appear.
    frame->SetLocal(false);
    wxMenu menu;
    Grid().AppendContextMenu(&menu);
    ASSERT_NE(menu.FindItem(ids.journalGlobal), nullptr);
    EXPECT_EQ(menu.FindItem(ids.journalIndividuel)->GetItemLabelText(), "Journal Inscription Individuel");
    // The individual journal travels up to the window.
    Grid().ClearSelection();
    prompt.entries.clear();
    // The command is sent to the grid, which leaves it alone; command events climb to the parents,
    // so the window answers. Nobody is selected, hence a message instead of a journal.
    SendCommand(&Grid(), ids.journalIndividuel);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Information Inscription");
    // Reloading reads the database again and keeps the selected competitor.
    ASSERT_TRUE(Run("Update Resultat Set Nom = 'BB' Where Code_coureur = 'B'"));
    frame->GetPanelGrid()->SelectRow(ShownRow("B"));
    SendCommand(&Grid(), ids.rechargement);
    EXPECT_EQ(Resultat().GetCellByName("Nom", Resultat().GetIndexRowByName("Code_coureur", "B")), "BB");
    EXPECT_EQ(frame->GetPanelGrid()->GetCurrentRow(), ShownRow("B"));

    // Sorted by name, descending: a new competitor moves B down one row;
    // the reload keeps the order and B current.
    const int nom = Grid().GetColIndex("Nom");
    ASSERT_GE(nom, 0);
    // The first call sorts upwards and the second turns the order round.
    Grid().SortColumn(nom);
    Grid().SortColumn(nom);
    frame->GetPanelGrid()->SelectRow(ShownRow("B"));
    const int before = ShownRow("B");
    // In descending order the name BC comes just before BB, so the new row pushes B down by one. A
    // reload that kept the row number instead of the competitor would make somebody else current.
    ASSERT_TRUE(Run("Insert Into Resultat (Code_evenement, Code_coureur, Nom, Sexe) Values (1, 'BA', 'BC', 'F')"));
    SendCommand(&Grid(), ids.rechargement);
    EXPECT_EQ(Grid().GetTable()->GetCellByName("Code_coureur", 0), "F");
    EXPECT_EQ(ShownRow("B"), before + 1);
    EXPECT_EQ(frame->GetPanelGrid()->GetCurrentRow(), ShownRow("B"));
    EXPECT_EQ(frame->GetBase()->GetRecord("Resultat")->GetStringByName("Code_coureur"), "B");
}

// Answering No does not throw the typed bib away: the duplicates are counted on the list in
// memory, where A and B both hold 20, while the database still has 10 for A.
TEST_F(ConcurrentWindowTest, TypedBibsKeptUnsavedAreCheckedForDuplicates)
{
    Open();
    frame->SetModeDossard(true);
    const int row = ShownRow("A");
    Grid().SetCellValue(row, Grid().GetColIndex("Dossard"), "20"); // B holds 20
    Grid().MarkChanged(row);
    prompt.answers = {wxNO};
    frame->SetModeDossard(false);
    EXPECT_EQ(Stored("A"), "10");
    // The question about saving comes first and the duplicates second, so the check sees the list
    // as the answer left it.
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text, "Il y a 1 Dossard(s) en doublon !");
}

TEST_F(ConcurrentWindowTest, ClosingWithTypedBibsAsksToSaveThem)
{
    Open();
    frame->SetModeDossard(true);
    const int row = ShownRow("D");
    Grid().SetCellValue(row, Grid().GetColIndex("Dossard"), "44");
    Grid().MarkChanged(row);
    // The first Yes confirms the closing and the second one saves the bibs, in the order in which
    // the window asks.
    prompt.answers = {wxYES, wxYES};
    EXPECT_TRUE(frame->AskClose());
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].caption, "Information Dossard");
    EXPECT_EQ(Stored("D"), "44");
}

TEST_F(ConcurrentWindowTest, DuplicatesAreCountedOnLeavingBibMode)
{
    // Three competitors share 7 and two share 9. The message counts the bibs concerned, 2, and not
    // the five competitors.
    ASSERT_TRUE(Run("Update Resultat Set Dossard = 7 Where Code_coureur In ('A', 'B', 'C')"));
    ASSERT_TRUE(Run("Update Resultat Set Dossard = 9 Where Code_coureur In ('D', 'E')"));
    Open();
    frame->SetModeDossard(true);
    frame->SetModeDossard(false);
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_EQ(prompt.entries.back().text, "Il y a 2 Dossard(s) en doublon !");
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");
}

// The steps build on each other: the cleared bibs make A an empty row for the shift, then are
// handed out by the draw, and the gaps left are closed at the end. Changing one step moves the
// numbers expected after it.
TEST_F(ConcurrentWindowTest, BibToolsThroughTheWindow)
{
    Open();
    // Clearing: the dialog refuses start > end and letters, then clears 10..20.
    {
        // Each script answers the one dialog opened in its block.
        ConcurrentModalScript script({[](wxDialog* dialog) {
            Type({{"dossard_debut", "20"}, {"dossard_fin", "10"}}, wxID_OK)(dialog);
        }});
        prompt.entries.clear();
        EXPECT_FALSE(frame->OnClearDossardRange());
        ASSERT_FALSE(prompt.entries.empty());
        EXPECT_EQ(prompt.entries[0].caption, "Information Dossard");
    }
    {
        ConcurrentModalScript script({Type({{"dossard_debut", "abc"}, {"dossard_fin", "10"}}, wxID_OK)});
        EXPECT_FALSE(frame->OnClearDossardRange());
    }
    {
        ConcurrentModalScript script({Type({{"dossard_debut", "10"}, {"dossard_fin", "20"}}, wxID_OK)});
        // Both ends belong to the range: A with 10, F with 15 and B with 20 are cleared, while E
        // with 9 and C with 21 keep theirs.
        EXPECT_TRUE(frame->OnClearDossardRange());
    }
    EXPECT_EQ(Stored("A"), "-");
    EXPECT_EQ(Stored("B"), "-");
    EXPECT_EQ(Stored("F"), "-");
    EXPECT_EQ(Stored("C"), "21");
    EXPECT_EQ(Stored("E"), "9");
    // Shifting without a selection says so.
    frame->GetPanelGrid()->SelectRow(-1);
    prompt.entries.clear();
    EXPECT_FALSE(frame->ShiftDossards(1));
    EXPECT_EQ(prompt.entries.at(0).text, wxString::FromUTF8("Aucune ligne sélectionnée !"));
    // A has just lost its bib, so there is a selected row but no number to shift from; this gets a
    // message of its own.
    frame->GetPanelGrid()->SelectRow(ShownRow("A"));
    EXPECT_FALSE(frame->ShiftDossards(1));
    EXPECT_EQ(prompt.entries.at(1).text, wxString::FromUTF8("La Ligne sélectionnée a un dossard Vide !"));
    // The draw in list order from the proposed first bib (22).
    {
        ConcurrentModalScript script({[](wxDialog* dialog) {
            auto* mode = dynamic_cast<advDialog*>(dialog)->GetTemplateObject<wxComboBox>("mode_tirage");
            ASSERT_NE(mode, nullptr);
            // The highest bib left is the 21 of C, so the dialog proposes 22.
            EXPECT_EQ(advTemplate::GetValueOfObject(
                          dynamic_cast<advDialog*>(dialog)->GetTemplate(false)->GetObjectByName("dossard_debut")),
                      "22");
            mode->SetSelection(2);
            SendCommand(dialog, wxID_OK);
        }});
        EXPECT_TRUE(frame->OnTirage());
    }
    // Only the four without a bib are served, in list order: A, B, D and F get 22 to 25. C and E
    // keep 21 and 9.
    EXPECT_EQ(Stored("A"), "22");
    EXPECT_EQ(Stored("B"), "23");
    EXPECT_EQ(Stored("D"), "24");
    EXPECT_EQ(Stored("F"), "25");
    // Closing the gaps: 9, 21, 22 ... become 1 .. 6.
    prompt.answers = {wxYES};
    // The bibs keep their order and are numbered from 1: 9, 21, 22, 23, 24, 25 become 1 to 6, so E
    // is first, C second and F last.
    EXPECT_TRUE(frame->RemoveDossardShifts());
    EXPECT_EQ(Stored("E"), "1");
    EXPECT_EQ(Stored("C"), "2");
    EXPECT_EQ(Stored("F"), "6");
    // Saving asks first; No keeps the database.
    prompt.answers = {wxNO};
    EXPECT_FALSE(frame->SaveDossards());
}

TEST_F(ConcurrentWindowTest, TheFilterShowsTheVeryRowsOfTheCompetitors)
{
    Open();
    // Starts at a value the event does not send in this test: it carries the number of rows shown,
    // or -1 when no filter is left.
    int changes = -2;
    frame->GetPanelGrid()->Bind(GRID_FILTER_CHANGED, [&changes](wxCommandEvent& event) {
        changes = event.GetInt();
        // Skip lets the event go on to the handlers bound before this one; without it the test
        // would keep the event from the window.
        event.Skip();
    });
    {
        ConcurrentModalScript script({Type({{"sexe", "M"}}, wxID_OK)});
        ASSERT_TRUE(frame->FilterConcurrents());
    }
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(Grid().GetTable()->GetNbRows(), 2);
    // Compares the rows themselves and not their contents: the filtered table has to share its
    // rows with the full list, so that a bib drawn on the filtered list also reaches the
    // competitor there.
    EXPECT_EQ(Grid().GetTable()->GetRow(0), Resultat().GetRow(Resultat().GetIndexRowByName(
                                                "Code_coureur", Grid().GetTable()->GetCellByName("Code_coureur", 0))));
    // The random draw works on the shown rows only: D has no bib and gets 22.
    EXPECT_TRUE(frame->TirageAleatoire(22));
    EXPECT_EQ(Stored("D"), "22");
    {
        // No competitor matches, so the filter is active with 0 rows, which is not the same as no
        // filter, -1.
        ConcurrentModalScript script({Type({{"sexe", "X"}}, wxID_OK)});
        ASSERT_TRUE(frame->FilterConcurrents());
    }
    EXPECT_EQ(changes, 0);
    {
        // OK without any criterion removes the filter and brings the six rows back.
        ConcurrentModalScript script({Type({}, wxID_OK)});
        ASSERT_TRUE(frame->FilterConcurrents());
    }
    EXPECT_EQ(changes, -1);
    EXPECT_EQ(Grid().GetTable()->GetNbRows(), 6);
    {
        ConcurrentModalScript script({Type({}, wxID_CANCEL)});
        EXPECT_FALSE(frame->FilterConcurrents());
    }
}

// The files cover the cases of the menu one by one: a scenario that works, one without a name, one
// that fails and one with an accent in its name, next to a folder named like a scenario.
TEST_F(ConcurrentWindowTest, ScenarioMenuAndRun)
{
    TempFolder scenarios;
    auto write = [&](const char* name, const std::string& bytes) {
        // Binary mode keeps the bytes as given, which the Windows-1252 name below needs. The file
        // is closed when the function returns.
        wxFFile file(scenarios.path + "/" + name, "wb");
        file.Write(bytes.data(), bytes.size());
    };
    // Sets the bib of D to 100 plus the length of its code, so 101. The event number comes from
    // the parameter table that the window hands to main.
    write("dossard_a.lua", "function GetMenuName(t) return 'Alpha' end\n"
                           "function main(p) base:Query('Update Resultat Set Dossard = 100 + length(Code_coureur) "
                           "Where Code_evenement = ' .. p.code_evenement .. ' And Code_coureur = \\'D\\'') end\n");
    // A nil name keeps the scenario out of the menu, but it still takes its number: Gamma stays at
    // base + 3.
    write("dossard_b.lua", "function GetMenuName(t) return nil end\n");
    write("dossard_c.lua", "function GetMenuName(t) return 'Gamma' end\nfunction main(p) error('boom') end\n");
    write("dossard_d.lua", "function GetMenuName(t) return 'Num\xE9ro' end\n"); // Windows-1252
    // A folder, although its name fits the pattern: it must not become a fourth item.
    wxFileName::Mkdir(scenarios.path + "/dossard_x.lua");
    Open();
    frame->SetScenarioFolder(scenarios.path);
    // The menu belongs to the caller, which has to delete it.
    std::unique_ptr<wxMenu> menu(frame->BuildScenarioMenu());
    ASSERT_NE(menu, nullptr);
    const int base = myAuiFrameConcurrent::GetIds().scenario;
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItem(base + 1)->GetItemLabelText(), "Alpha");
    EXPECT_EQ(menu->FindItem(base + 1)->GetHelp(), "Alpha (dossard_a.lua)");
    EXPECT_EQ(menu->FindItem(base + 2), nullptr);
    EXPECT_EQ(menu->FindItem(base + 3)->GetItemLabelText(), "Gamma");
    EXPECT_EQ(menu->FindItem(base + 4)->GetItemLabelText(), wxString::FromUTF8("Numéro"));

    // The run asks first, then the list is read again.
    prompt.answers = {wxYES};
    // Sent to the window as a menu choice would be. The next two checks read the database, then
    // the list in memory, because the scenario writes only to the database.
    SendCommand(frame, base + 1);
    EXPECT_EQ(Stored("D"), "101");
    EXPECT_EQ(Resultat().GetCellByName("Dossard", Resultat().GetIndexRowByName("Code_coureur", "D")), "101");
    // An erroring scenario leaves the list.
    prompt.answers = {wxYES};
    EXPECT_FALSE(frame->RunScenario(2));
    EXPECT_EQ(Resultat().GetNbRows(), 6);
    // Past the block, the identifier is not a scenario.
    EXPECT_FALSE(frame->RunScenario(myAuiFrameConcurrent::kScenarioBlock));
    // No scenario folder: no menu.
    frame->SetScenarioFolder(scenarios.path + "/none");
    EXPECT_EQ(frame->BuildScenarioMenu(), nullptr);
}
} // namespace concurrentWindowTest
