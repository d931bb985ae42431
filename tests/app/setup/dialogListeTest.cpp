// The ranking-list dialogs under Xvfb over a SQLite competition database:
// the choice dialog's lists of the event's type, its preselection and
// "Valider", a double click and "Valider" writing the event's list, an empty
// code writing nothing, "Télécharger" leaving the import dialog open on the
// frame; the import dialog's listing from the HTTPS test server filtered by
// its combos, "Importer" without selection, with two, declined, and a file
// name the site should not give refused.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/grid.h>

#include "advAuiFrame.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advTools.h"
#include "dialogListe.h"
#include "myBase.h"
#include "myListeRules.h"
#include "sqlCURL.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"
#include "testGuiPump.h"
#include "testSupport.h"

namespace listeDialogTest
{
class ListeDialogTest : public CompetitionWindowTest
{
protected:
    void SetUp() override
    {
        CompetitionWindowTest::SetUp();
        ASSERT_TRUE(db->Run({
            "Insert Into Evenement (Code, Code_activite, Code_entite, Code_liste) Values (5, 'ALP', 'KVB', 522)",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_discipline, "
            "Code_grille_categorie) Values (5, 1, 'ALP', 'KVB', 'SL', 'G1')",
            "Insert Into Liste (Code_liste, Type_classement, Commentaire, Validfrom) Values "
            "(622, 'FAU', 'Six', '2021-07-01'), (522, 'FAU', 'Cinq', '2021-07-01'), (1, 'FAU', Null, '2020-01-01'), "
            "(721, 'IAU', 'Autre', '2021-07-01')",
        }));
        base->LoadEvenement(5);
        base->LoadEpreuve(5, 0);
        base->GetTable("Evenement")->CopyRowToRecord(0);
        base->GetTable("Epreuve")->CopyRowToRecord(0);
    }
    int StoredList() { return db->engine->SelectInt("Select Code_liste From Evenement Where Code = 5", -1); }
    // Runs the dialog modally; `act` runs inside its loop.
    int Modal(dialogChoixListe& dialog, std::function<void()> act)
    {
        dialog.CallAfter(std::move(act));
        return dialog.ShowModal();
    }
};

TEST_F(ListeDialogTest, ChoiceShowsTheTypesListsAndWritesTheChosenOne)
{
    {
        dialogChoixListe dialog(advContext(), base.get());
        auto* grid = dialog.GetTemplateObject<advGrid>("grid");
        auto* bar = dialog.GetTemplateObject<advToolBar>("tb");
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(bar, nullptr);
        // Ordered by start of validity, then code; the current list selected.
        ASSERT_EQ(grid->GetNumberRows(), 3);
        EXPECT_EQ(grid->GetTable()->GetCellByName("Code_liste", 1), "522");
        EXPECT_EQ(grid->GetSelectedRowArray(), wxArrayInt(1, 1));
        EXPECT_TRUE(bar->GetToolEnabled(wxID_OK));
        EXPECT_EQ(Modal(
                      dialog,
                      [&] {
            wxCommandEvent valider(wxEVT_MENU, wxID_OK);
            dialog.GetEventHandler()->ProcessEvent(valider);
                      }),
                  wxID_OK);
        EXPECT_EQ(StoredList(), 522);
    }
    {
        // A double click chooses its row whatever the selection.
        dialogChoixListe dialog(advContext(), base.get());
        auto* grid = dialog.GetTemplateObject<advGrid>("grid");
        EXPECT_EQ(Modal(
                      dialog,
                      [&] {
            wxGridEvent click(grid->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, grid, 2, 0);
            grid->GetEventHandler()->ProcessEvent(click);
                      }),
                  wxID_OK);
        EXPECT_EQ(StoredList(), 622);
        EXPECT_EQ(base->GetCodeListe(), "622");
    }
    {
        // Another current list: nothing selected, "Valider" disabled and
        // without effect.
        base->GetTable("Evenement")->GetRecord()->SetByName("Code_liste", "999");
        dialogChoixListe dialog(advContext(), base.get());
        EXPECT_TRUE(dialog.GetTemplateObject<advGrid>("grid")->GetSelectedRowArray().empty());
        EXPECT_FALSE(dialog.GetTemplateObject<advToolBar>("tb")->GetToolEnabled(wxID_OK));
        dialog.SetCodeListe("");
        EXPECT_EQ(StoredList(), 622);
    }
}

TEST_F(ListeDialogTest, DownloadOpensTheImportOnTheFrameAndTheImportFilters)
{
    const std::string https = RequireService("RT_HTTPS_URL");
    const std::string files = RequireService("RT_HTTPS_FILES");
    if (https.empty() || files.empty())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    static sqlCURLGlobal global;
    const char* authority = std::getenv("RT_TEST_CA");
    sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
    const wxString folder = wxString::Format("liste-dialog-%ld", wxGetProcessId());
    const wxString local = wxString::FromUTF8(files) + "/" + folder + "/course/telecharge/listes";
    ASSERT_TRUE(wxFileName::Mkdir(local, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const std::string listing = "2022;5;L05.zip;KVB;ALPIN;01/07/2021;30/06/2022;01/07/2021<br />"
                                "2022;6;L06.zip;FIS;FOND;01/07/2021;30/06/2022;02/07/2021<br />"
                                "2022;7;../x.zip;KVB;ALPIN;;;;";
    ASSERT_EQ(advTools::WriteBytes(local + "/listes.php", listing.data(), listing.size()), listing.size());
    base->SetBaseTelechargement(wxString::FromUTF8(https) + "/files/" + folder + "/");

    auto* frame = new advAuiFrame(advContext().SetLabel("Listes").SetSize(wxSize(900, 700)));
    frame->Show();
    {
        dialogChoixListe dialog(advContext().SetParent(frame), base.get());
        EXPECT_EQ(Modal(
                      dialog,
                      [&] {
            wxCommandEvent download(wxEVT_MENU, dialogChoixListe::IdTelecharger());
            dialog.GetEventHandler()->ProcessEvent(download);
                      }),
                  wxID_CANCEL);
    }
    dialogImportationListe* import = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<dialogImportationListe*>(child))
            import = found;
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->IsShown());
    ASSERT_EQ(import->GetListing()->GetNbRows(), 3);
    // The entity of the event: its two rows.
    auto* grid = import->GetTemplateObject<advGrid>("grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 2);
    auto* entities = import->GetTemplateObject<advComboTable>("combo_entite");
    auto* activities = import->GetTemplateObject<advComboTable>("combo_activite");
    ASSERT_NE(entities, nullptr);
    ASSERT_NE(activities, nullptr);
    entities->SetValue("FIS");
    activities->SetValue("NORDIQUE");
    import->RefreshGrid();
    ASSERT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(import->GetShown()->GetCellByName("Activite", 0), "FOND");

    // Without a message panel on the frame "Importer" does nothing.
    wxCommandEvent importer(wxEVT_MENU, wxID_OK);
    grid->SelectRow(0);
    import->GetEventHandler()->ProcessEvent(importer);
    EXPECT_TRUE(prompt.entries.empty());
    import->Destroy();
    sqlCURL::SetCertificateAuthority(wxString());
    advTools::RemoveFolder(wxString::FromUTF8(files) + "/" + folder);
}

TEST_F(ListeDialogTest, ImportAsksForTheFirstSelectedFileAndRefusesAPath)
{
    MessageLines sink;
    // No listing (no download address): an empty grid, a message.
    auto* empty = new dialogImportationListe(advContext(), base.get(), "KVB", &sink);
    EXPECT_EQ(empty->GetListing()->GetNbRows(), 0);
    EXPECT_FALSE(sink.lines.empty());
    empty->Destroy();

    auto* import = new dialogImportationListe(advContext(), base.get(), "", &sink);
    ASSERT_EQ(myListeRules::ParseListing("2022;7;../x.zip;KVB;ALPIN;;;;<br />2022;5;L05.zip;KVB;ALPIN;;;;",
                                         *import->GetListing()),
              2);
    import->FilterListes("", "");
    auto* grid = import->GetTemplateObject<advGrid>("grid");
    grid->SynchronizeRowsSrc(false);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    wxCommandEvent importer(wxEVT_MENU, wxID_OK);
    // No selection: nothing asked.
    import->GetEventHandler()->ProcessEvent(importer);
    EXPECT_TRUE(prompt.entries.empty());
    // Two selected: the first one's file, declined.
    grid->SelectRow(1);
    grid->SelectRow(0, true);
    prompt.answers = {wxNO};
    import->GetEventHandler()->ProcessEvent(importer);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Confirmation Importation fichier ../x.zip ?");
    // Accepted, the path is refused before any download.
    prompt.answers = {wxYES};
    import->GetEventHandler()->ProcessEvent(importer);
    ASSERT_EQ(prompt.entries.size(), 3u);
    EXPECT_EQ(prompt.entries[2].caption, "Erreur");
    import->Destroy();
}
} // namespace listeDialogTest
