// The runner search and the completion pop-up of the competitor window on
// Xvfb, over the filter dialogs' SQLite competition with fifteen licences
// whose names begin with "DUP": the identity search's filter rows and pane
// caption, the registration of selected rows, the pop-up's limited search
// and its choice, and the window's "Ajouter".
#include <memory>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "advAuiManager.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advSearchCtrl.h"
#include "advTemplate.h"
#include "advTools.h"
#include "myAuiFrameConcurrent.h"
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

namespace runnerSearchTest
{
// Fifteen licences whose names begin with "DUP".
class RunnerSearchTest : public CompetitorWindowFixture
{
protected:
    // The codes run from KVB100 to KVB114 and the names from DUP00 to DUP14. The first twelve are
    // women and the last three men, and only KVB100 has a licence that ended in 2021. The counts
    // expected below rest on these numbers.
    bool Prepare(sqlEngine& engine) override
    {
        for (int i = 0; i < 15; ++i)
            if (!engine.Query(wxString::Format(
                    "Insert Into Coureur (Code_coureur, Nom, Prenom, Sexe, Naissance, Code_nation, Date_validite) "
                    "Values ('KVB%d', 'DUP%02d', 'P', '%s', '2001/01/01', 'FRA', '%s')",
                    100 + i, i, i < 12 ? "F" : "M", i == 0 ? "2021/01/01" : "2030/01/01")))
                return false;
        return true;
    }
    panelCoureur* Runner() { return dynamic_cast<panelCoureur*>(frame->GetPanelCoureur()); }
};

TEST_F(RunnerSearchTest, IdentitySearchFiltersRunsAndCaptionsThePane)
{
    ASSERT_NE(Runner(), nullptr);
    // The origin alone is not a criterion, and neither is the committee EQ added next: both
    // searches are refused and the pane stays hidden.
    Identite()->SetValue("origine_coureur", "KVB");
    EXPECT_FALSE(frame->SearchCoureur());
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Aucun critère de recherche !"));
    Identite()->SetValue("Comite", "EQ");
    EXPECT_FALSE(frame->SearchCoureur());
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Aucun critère de recherche !"));
    EXPECT_FALSE(frame->GetManager()->GetPane("panel_concurrent_coureur").IsShown());

    Identite()->SetValue("Nom", "DUP");
    Identite()->SetValue("Sexe", "F");
    frame->SearchCoureur();
    wxAuiPaneInfo& pane = frame->GetManager()->GetPane("panel_concurrent_coureur");
    EXPECT_TRUE(pane.IsShown());
    // The caption lists the filters in force and the number of rows. The committee EQ is still on
    // the page but adds no filter, and the twelve women remain.
    EXPECT_EQ(pane.caption, "Filtre [Code_coureur Like KVB%][Nom Like DUP%][Sexe = F] / 12");
    advGrid* grid = Runner()->GetGrid();
    EXPECT_EQ(grid->GetNumberRows(), 12);
    EXPECT_EQ(grid->GetColLabelRowsCount(), 3);
    EXPECT_FALSE(Runner()->GetToolBar()->GetToolEnabled(panelCoureur::idInscrire)) << "nothing selected";
    grid->SelectRow(1);
    // The tool bar is brought up to date by hand after a selection made in code, before the tool's
    // state is read.
    Runner()->UpdateToolBar();
    EXPECT_TRUE(Runner()->GetToolBar()->GetToolEnabled(panelCoureur::idInscrire));
    // The expired licence is the one the model says.
    const sqlTable* shown = grid->GetTable();
    EXPECT_TRUE(myCoureur::IsExpired(*shown, shown->GetIndexRowByName("Code_coureur", "KVB100")));
    EXPECT_FALSE(myCoureur::IsExpired(*shown, shown->GetIndexRowByName("Code_coureur", "KVB101")));
    // The grid draws the model's rules: bold name, expired licence on red
    // unless selected, the source's icon in the corner.
    auto cell = [grid](wxEventType type, int row, int col, bool selected) {
        auto c = std::make_unique<advGridCellContext>();
        c->isSelected = selected ? 1 : 0;
        // Starts from the normal font, so that a bold weight in the result can only come from a
        // handler.
        c->font = *wxNORMAL_FONT;
        wxGridEvent event(grid->GetId(), type, grid, row, col);
        event.SetClientObject(c.get());
        grid->ProcessWindowEvent(event);
        event.SetClientObject(nullptr);
        return c;
    };
    const int expired = shown->GetIndexRowByName("Code_coureur", "KVB100");
    const int nom = shown->FindVisibleColumnsIndexByName("Nom");
    ASSERT_GE(nom, 0);
    auto red = cell(GRID_CELL_CONTEXT, expired, nom, false);
    EXPECT_EQ(red->bkColorStart, wxColour(192, 0, 0));
    EXPECT_EQ(red->bkColorEnd, wxColour(128, 0, 0));
    EXPECT_EQ(red->textColor, *wxWHITE);
    EXPECT_EQ(red->font.GetWeight(), wxFONTWEIGHT_BOLD);
    // The same expired row as above, now selected: no background is set, and the selection stays
    // visible.
    EXPECT_FALSE(cell(GRID_CELL_CONTEXT, expired, nom, true)->bkColorStart.IsOk()) << "selection wins";
    EXPECT_FALSE(
        cell(GRID_CELL_CONTEXT, shown->GetIndexRowByName("Code_coureur", "KVB101"), nom, false)->bkColorStart.IsOk());
    // The column labels take three rows, and the corner beside them is asked for row by row. The
    // icon goes into the first one only, so it is not repeated.
    EXPECT_EQ(cell(GRID_CORNER_LABEL_CONTEXT, 0, -1, false)->bitmaps.GetCount(), 1);
    EXPECT_EQ(cell(GRID_CORNER_LABEL_CONTEXT, 1, -1, false)->bitmaps.GetCount(), 0);
    // A year that is no number still filters (year 0: nothing).
    Identite()->SetValue("An", "19x5");
    frame->SearchCoureur();
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

TEST_F(RunnerSearchTest, InscrireStoresTheSelectedRowsWithAJournalLine)
{
    Identite()->SetValue("origine_coureur", "KVB");
    Identite()->SetValue("Nom", "DUP1");
    frame->SearchCoureur();
    advGrid* grid = Runner()->GetGrid();
    // DUP1 is matched as a beginning: DUP10 to DUP14, the codes KVB110 to KVB114.
    ASSERT_EQ(grid->GetNumberRows(), 5);
    grid->SelectRow(0);
    // The second argument adds row 2 to the selection instead of replacing row 0, so KVB110 and
    // KVB112 are chosen and KVB111 between them is not.
    grid->SelectRow(2, true);
    // Refused first: the question gives the number of selected rows, and nothing is stored.
    prompt.answers = {wxNO};
    EXPECT_EQ(Runner()->Inscrire(), 0);
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("Confirmation Inscription des 2 coureurs sélectionnés ? "));
    EXPECT_EQ(Stored("And Code_coureur Like 'KVB1%'"), 0);
    prompt.answers = {wxYES};
    EXPECT_EQ(Runner()->Inscrire(), 2);
    EXPECT_EQ(Stored("And Code_coureur In ('KVB110', 'KVB112')"), 2);
    EXPECT_FALSE(frame->GetManager()->GetPane("panel_concurrent_coureur").IsShown());
    EXPECT_GE(frame->GetBase()->GetTable("Resultat")->GetIndexRowByName("Code_coureur", "KVB112"), 0) << "reloaded";
}

TEST_F(RunnerSearchTest, PopupSearchesAtMost25RowsAndRegistersTheChoice)
{
    auto* owner = new advSearchCtrl(advContext().SetParent(frame->GetPanelIdentite()).SetName("Nom"));
    auto* popup = new advAutoCompleteFrameCoureur(advContext().SetParent(frame), new myCoureur(frame->GetBase()));
    owner->SetAutoComplete(popup, "Nom");
    int chosen = -1;
    // The event's integer is the chosen row, compared below with the row passed to SelectRow.
    owner->Bind(advEVT_AUTOCOMPLETE_SELECTED, [&chosen](wxCommandEvent& event) { chosen = event.GetInt(); });
    ASSERT_TRUE(popup->Open(owner, "DUP"));
    popup->Search("KVB", false, "DUP", 25, true);
    ASSERT_NE(popup->GetCoureur()->GetTable(), nullptr);
    // All fifteen names begin with DUP, fewer than the limit of 25, so none is cut off.
    EXPECT_EQ(popup->GetGrid()->GetNumberRows(), 15);
    const sqlTable* table = popup->GetCoureur()->GetTable();
    // A longer text under the same origin filters the table already in use: DUP00 to DUP09 leave
    // ten rows, and the pointer is unchanged.
    popup->Search("KVB", false, "DUP0", 25, false);
    EXPECT_EQ(popup->GetCoureur()->GetTable(), table) << "typing on keeps the source";
    EXPECT_EQ(popup->GetGrid()->GetNumberRows(), 10);
    popup->Search("MON", false, "DUP", 25, false);
    EXPECT_NE(popup->GetCoureur()->GetTable()->GetName(), "Coureur") << "a new origin, a new source";
    // Back to KVB with the full list, so that row 2 exists for the choice below.
    popup->Search("KVB", false, "DUP", 25, true);
    popup->Popup();
    // The code is read before the choice, while the pop-up still shows the list it comes from.
    const wxString third = popup->GetGrid()->GetTable()->GetCellByName("Code_coureur", 2);
    EXPECT_TRUE(popup->SelectRow(2));
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(frame->GetBase()->GetRecord("Resultat")->GetStringByName("Code_coureur"), third);
    // Row 99 lies beyond the fifteen rows found and is refused.
    EXPECT_FALSE(popup->SelectRow(99));
    // Tab in the pop-up's grid hides it.
    popup->Popup();
    ASSERT_TRUE(popup->IsShown());
    wxKeyEvent tab(wxEVT_KEY_DOWN);
    tab.m_keyCode = WXK_TAB;
    tab.SetEventObject(popup->GetGrid());
    popup->GetGrid()->ProcessWindowEvent(tab);
    EXPECT_FALSE(popup->IsShown());
    // Both controls live on until their parent windows are destroyed; the link between them is cut
    // here first.
    owner->SetAutoComplete(nullptr, wxString());
}

TEST_F(RunnerSearchTest, AjouterAddsTheTypedCompetitor)
{
    // The code is the origin and the rest.
    const auto type = [this] {
        Identite()->SetValue("origine_coureur", "KVB");
        Identite()->SetValue("code", "777");
        Identite()->SetValue("Nom", "NOUVEAU");
        Identite()->SetValue("Sexe", "M");
        Identite()->SetValue("An", "2001");
    };
    type();
    const int before = Stored("");
    EXPECT_TRUE(frame->AddConcurrent());
    EXPECT_EQ(Stored(""), before + 1);
    EXPECT_EQ(Stored("And Code_coureur = 'KVB777'"), 1);
    // Again: a duplicate, refused.
    frame->GetPanelGrid()->ResetConcurrent();
    type();
    EXPECT_FALSE(frame->AddConcurrent());
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le Code coureur KVB777 a déjà été inscrit ! "));
}
} // namespace runnerSearchTest
