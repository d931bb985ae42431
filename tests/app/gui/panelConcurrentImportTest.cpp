// The registration imports of the competitor window on Xvfb: "Collage
// Spécial" with the clipboard filled in this process and the paste dialog
// validated inside its modal loop (the lines stored, the list read again),
// Cancel writing nothing, a criterion conversion from the grid's menu after
// its confirmation, and the text file exported and read back from the tools
// page.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "advTemplate.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "panelConcurrent.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "testClipboard.h"
#include "testCompetitorWindow.h"
#include "testFilterBase.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace concurrentImportTest
{
// Ends the next modal dialog with the menu command `id` posted into its loop.
class EndModalWith : public wxModalDialogHook
{
public:
    // The hook acts only between construction and destruction, so a block around it limits it to
    // the dialogs opened there. Copying is deleted because a copy would never be registered, yet
    // its destructor would still unregister.
    explicit EndModalWith(int id) : m_id(id) { Register(); }
    ~EndModalWith() override { Unregister(); }
    EndModalWith(const EndModalWith&) = delete;
    EndModalWith& operator=(const EndModalWith&) = delete;
    int shown = 0;

protected:
    // Called before the dialog's modal loop runs, so the command is queued with CallAfter and
    // handled once the loop dispatches events.
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        dialog->CallAfter([dialog, id = m_id] {
            auto* event = new wxCommandEvent(wxEVT_MENU, id);
            event->SetEventObject(dialog);
            wxQueueEvent(dialog->GetEventHandler(), event);
            // A dialog that refuses the command is left anyway.
            dialog->CallAfter([dialog] {
                // Queued behind the menu command, so this runs after the command had its turn. The
                // test is needed because EndModal must not be called on a dialog that has already
                // left its loop.
                if (dialog->IsModal())
                    dialog->EndModal(wxID_ABORT);
            });
        });
        // wxID_NONE lets ShowModal go on as usual. Any other value would be returned to the caller
        // without the dialog being shown.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    int m_id;
};

// Depth-first search that tests the window itself before its children and returns the first match,
// or null when the tree holds no T.
template <typename T>
T* FindChild(wxWindow* window)
{
    if (auto* found = dynamic_cast<T*>(window))
        return found;
    for (wxWindow* child : window->GetChildren())
        if (T* found = FindChild<T>(child))
            return found;
    return nullptr;
}

class ConcurrentImportWindowTest : public CompetitorWindowFixture
{
protected:
    bool Prepare(sqlEngine& engine) override
    {
        // The first update gives each competitor of event 1 its own code followed by 1, such as
        // 'B1'. The second then replaces A's with '2', the value the conversion test reads back as
        // 2000.
        return engine.Query("Update Resultat Set Critere = Code_coureur || '1' Where Code_evenement = 1") &&
               engine.Query("Update Resultat Set Critere = '2' Where Code_coureur = 'A'");
    }
};

TEST_F(ConcurrentImportWindowTest, PasteSpecialStoresThePastedLinesAndReloads)
{
    panelConcurrentGrid* page = frame->GetPanelGrid();
    ASSERT_NE(page, nullptr);
    ClipboardLease clipboard;
    // One new competitor, with blanks around the code that must not reach the database, and one
    // existing competitor with a new name and an empty time.
    ClipboardLease::Fill("Code_coureur\tNom\tTps Manche 1\r\n KVB55 \tCOLLE\t1:02.50\r\nA\tRENOMME\t\r\n");
    {
        // Each hook lives in its own block. With both registered at once, the dialog would receive
        // Cancel and OK together.
        EndModalWith cancel(wxID_CANCEL);
        page->CollageSpecial();
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_EQ(Stored("And Code_coureur = 'KVB55'"), 0);
    {
        EndModalWith validate(wxID_OK);
        page->CollageSpecial();
        EXPECT_EQ(validate.shown, 1);
    }
    EXPECT_EQ(Stored("And Code_coureur = 'KVB55' And Nom = 'COLLE'"), 1);
    // A was already registered: the paste changes the name and leaves bib 10, a column the pasted
    // text does not have.
    EXPECT_EQ(Stored("And Code_coureur = 'A' And Nom = 'RENOMME' And Dossard = 10"), 1);
    // The time is stored in thousandths of a second: 1:02.50 is 62.5 seconds, hence 62500.
    EXPECT_EQ(fixture.engine->SelectInt(
                  "Select Tps_chrono From Resultat_Manche Where Code_evenement = 1 And Code_coureur = 'KVB55'"),
              62500);
    const sqlTable* shown = page->GetGrid()->GetTable();
    ASSERT_NE(shown, nullptr);
    EXPECT_GE(shown->GetIndexRowByName("Code_coureur", "KVB55"), 0);
}

TEST_F(ConcurrentImportWindowTest, CriterionConversionAfterItsConfirmation)
{
    panelConcurrentGrid* page = frame->GetPanelGrid();
    ASSERT_NE(page, nullptr);
    // The refusal comes first, so the unchanged 50000 is read before the accepted conversion
    // alters the row.
    prompt.answers = {wxNO};
    EXPECT_EQ(page->ConvertCritereClassement(), 0);
    EXPECT_EQ(fixture.engine->SelectInt("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'A'"), 50000);
    prompt.answers = {wxYES};
    // The second run goes through the menu event instead of a direct call, so the page's binding
    // of this command is tested too.
    wxCommandEvent menu(wxEVT_MENU, myAuiFrameConcurrent::GetIds().critereClassement);
    page->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(prompt.entries.back().caption, "Confirmation");
    EXPECT_EQ(fixture.engine->SelectInt("Select Tps From Resultat_Manche Where Code_coureur = 'A'"), 2000);
}

TEST_F(ConcurrentImportWindowTest, TheToolsPageExportsAndReadsBack)
{
    frame->ShowOutils();
    auto* tools = FindChild<panelConcurrentOutils>(frame);
    ASSERT_NE(tools, nullptr);
    auto* layout = dynamic_cast<advTemplate*>(tools->GetTemplate(false));
    ASSERT_NE(layout, nullptr);
    // Sends the click straight to the button's handler, so the tool has finished when press
    // returns. A failed ASSERT leaves only this lambda, not the test.
    const auto press = [&](const char* name) {
        wxButton* button = layout->GetButton(name);
        ASSERT_NE(button, nullptr) << name;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    };
    const wxString path = folder.path + "/concurrents.txt";
    // The file asked first; cancelled, nothing is written.
    press("btn_export");
    EXPECT_EQ(prompt.entries.back().text, "Exportation des Concurrents");
    EXPECT_FALSE(wxFileExists(path));
    prompt.files = {path};
    press("btn_export");
    ASSERT_TRUE(wxFileExists(path));
    // The name is changed after the export, so finding 'B' again can only come from the file read
    // back.
    ASSERT_TRUE(fixture.engine->Query("Update Resultat Set Nom = 'CHANGE' Where Code_coureur = 'B'"));
    prompt.files = {path};
    press("btn_import");
    EXPECT_EQ(Stored("And Code_coureur = 'B' And Nom = 'B'"), 1);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Importation Terminée ..."));
}
} // namespace concurrentImportTest
