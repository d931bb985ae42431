// The registration grid's own reactions on Xvfb over a SQLite competition
// (event 1, six competitors): the code and name decoration by entity and
// marker, a selected cell left alone, the house icon of the registration
// state and its toggle by a click, the palmares address handed to the
// launcher from a filtered view.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "advContext.h"
#include "advDialog.h"
#include "advTemplate.h"
#include "advGrid.h"
#include "advGridRenderer.h"
#include "advGridTableBase.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myAuiFrameConcurrent.h"
#include "myConcurrentIdentity.h"
#include "myLibraries.h"
#include "panelConcurrent.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "testFilterBase.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testCompetitorWindow.h"
#include "testTempFolder.h"

namespace
{
// Here each test changes the data with Run and calls Open afterwards, so the window loads rows
// that already carry the markers under test.
class ConcurrentGridTest : public CompetitorWindowBase
{
protected:
    advGridConcurrent& Grid() { return *frame->GetPanelGrid()->GetGrid(); }
    int Row(const wxString& code) { return Grid().GetTable()->GetIndexRowByName("Code_coureur", code); }
    // Looks the column up among those the grid has at the moment, so the index is valid only until
    // the visible columns change. -1 means the column is not shown.
    int Col(const wxString& name)
    {
        for (int col = 0; col < Grid().GetNumberCols(); ++col)
            if (Grid().GetColName(col) == name)
                return col;
        return -1;
    }
    // The context the grid draws the cell from (a copy).
    advGridCellContext Context(const wxString& code, const wxString& column, bool selected = false)
    {
        const int row = Row(code), col = Col(column);
        EXPECT_GE(row, 0) << code;
        EXPECT_GE(col, 0) << column;
        // The attribute is reference-counted and comes with a reference for the caller. It is
        // released only after the context has been prepared with it.
        wxGridCellAttr* attr = Grid().GetOrCreateCellAttr(row, col);
        advGridCellContext* context = SendCellContext(&Grid(), row, col, attr, selected);
        attr->DecRef();
        return context ? *context : advGridCellContext();
    }
    static bool Bold(const advGridCellContext& c) { return c.font.GetWeight() >= wxFONTWEIGHT_BOLD; }
};

// Kept outside the tests because the launcher hook takes a plain function, which cannot capture a
// local list. A test clears it before use.
std::vector<wxString> launched;
// Notes the address and reports success, so that no browser is started.
bool RecordLaunch(const wxString& address)
{
    launched.push_back(address);
    return true;
}
} // namespace

TEST_F(ConcurrentGridTest, CodeAndNameDecorationByEntityAndMarker)
{
    // The red and orange backgrounds depend on this entity. The next test leaves it unchanged and
    // gets bold text without colour.
    ASSERT_TRUE(Run("Update Epreuve Set Code_entite = 'KVB'"));
    ASSERT_TRUE(Run("Update Resultat Set Code_coureur = 'EXT9', Modif_manuel = 'X' Where Code_coureur = 'F'"));
    ASSERT_TRUE(Run("Update Resultat Set Modif_manuel = 'X' Where Code_coureur = 'A'"));
    ASSERT_TRUE(Run("Update Resultat Set Modif_manuel = 'd' Where Code_coureur = 'B'"));
    ASSERT_TRUE(Run("Update Resultat Set Modif_manuel = 'L' Where Code_coureur = 'C'"));
    ASSERT_TRUE(Run("Update Resultat Set Modif_manuel = 'I' Where Code_coureur = 'D'"));
    Open();
    const wxColour red(192, 0, 0), orange(255, 128, 0);
    struct Case
    {
        const char* code;
        wxColour start;
    };
    // A null colour stands for a row that is bold but has neither background.
    const Case cases[] = {{"EXT9", red}, {"A", wxNullColour}, {"B", orange}, {"C", orange}, {"D", red},
                          {"E", wxNullColour}};
    for (const Case& c : cases)
        for (const char* column : {"Code_coureur", "Nom"})
        {
            SCOPED_TRACE(std::string(c.code) + " " + column);
            const advGridCellContext context = Context(c.code, column);
            EXPECT_TRUE(Bold(context));
            if (c.start.IsOk())
            {
                EXPECT_EQ(context.bkColorStart, c.start);
                // The background is a gradient from top to bottom, and each start colour has its
                // own darker end.
                EXPECT_EQ(context.bkColorEnd, c.start == red ? wxColour(128, 0, 0) : wxColour(255, 64, 0));
                EXPECT_EQ(context.bkDirection, wxDOWN);
                EXPECT_EQ(context.textColor, wxColour(255, 255, 255));
            }
            else
            {
                // Only the two marker colours are excluded, since the grid may give the cell an
                // ordinary background of its own.
                EXPECT_NE(context.bkColorStart, red);
                EXPECT_NE(context.bkColorStart, orange);
            }
        }
    // A selected cell is left as the grid draws it.
    const advGridCellContext selected = Context("D", "Code_coureur", true);
    EXPECT_FALSE(Bold(selected));
    EXPECT_NE(selected.bkColorStart, red);
    // The bib is bold in bib mode only.
    EXPECT_FALSE(Bold(Context("A", "Dossard")));
}

TEST_F(ConcurrentGridTest, OtherEntitiesAreBoldButNotColoured)
{
    // The same code with marker I, which gives red for D under KVB; here the entity has not been
    // changed to KVB.
    ASSERT_TRUE(Run("Update Resultat Set Code_coureur = 'EXT9', Modif_manuel = 'I' Where Code_coureur = 'F'"));
    Open();
    const advGridCellContext context = Context("EXT9", "Nom");
    EXPECT_TRUE(Bold(context));
    EXPECT_NE(context.bkColorStart, wxColour(192, 0, 0));
}

TEST_F(ConcurrentGridTest, TheHouseIconAndItsToggleByClicks)
{
    ASSERT_TRUE(Run("Update Resultat Set Etat_inscription = '4' Where Code_coureur = 'B'"));
    Open();
    // The local layout leaves the state out: shown as the ski-school web
    // database shows it.
    advGridTableBase* model = Grid().GetTableBase();
    ASSERT_NE(model, nullptr);
    // The state is put in front of the columns already visible. The model is changed first and the
    // grid then brought in line, and only after that can the column index be looked up.
    ASSERT_TRUE(model->SetVisibleColumns("Etat_inscription, " + model->GetVisibleColumnsText()));
    Grid().SynchronizeColumns(false);
    const int col = Col("Etat_inscription");
    ASSERT_GE(col, 0);
    advGridCellContext house = Context("B", "Etat_inscription");
    // The icon replaces the text: the stored 4 is not written in the cell. A, which is not in that
    // state, shows neither icon nor text.
    EXPECT_EQ(house.text, "");
    EXPECT_EQ(house.bitmaps.GetCount(), 1u);
    EXPECT_EQ(Context("A", "Etat_inscription").bitmaps.GetCount(), 0u);
    EXPECT_EQ(Context("A", "Etat_inscription").text, "");

    // The row is looked up at each click, so the code stays right even if the rows move in
    // between.
    const auto click = [&](const wxString& code) {
        wxGridEvent event(Grid().GetId(), wxEVT_GRID_CELL_LEFT_CLICK, &Grid(), Row(code), col);
        return Grid().GetEventHandler()->ProcessEvent(event);
    };
    const auto stored = [&]() {
        return fixture.engine->SelectString("Select Etat_inscription From Resultat Where Code_coureur = 'B'");
    };
    click("B");
    // The first click turns 4 into 0 and the second turns it back. Both the stored value and the
    // cell are checked, so a database change that the grid missed would show.
    EXPECT_EQ(stored(), "0");
    EXPECT_EQ(Context("B", "Etat_inscription").bitmaps.GetCount(), 0u);
    click("B");
    EXPECT_EQ(stored(), "4");
    EXPECT_EQ(Context("B", "Etat_inscription").bitmaps.GetCount(), 1u);
}

TEST_F(ConcurrentGridTest, ThePalmaresOfTheFirstSelectedRowOfAFilteredView)
{
    advXmlDocument settings;
    // The nodes are not deleted here: the club node belongs to the root given as its parent, and
    // SetRoot hands the root to the document.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "main");
    auto* club = new wxXmlNode(root, wxXML_ELEMENT_NODE, "club_qrx");
    club->AddAttribute("server", "https://club.example");
    settings.SetRoot(root);
    TestAppServices services;
    services.settings = &settings;
    // The doubled quote is SQL's way of writing one, so the stored name is D'Or #1, with
    // characters the address has to drop or encode.
    ASSERT_TRUE(Run("Update Resultat Set Nom = 'D''Or #1' Where Code_coureur = 'C'"));
    Open();
    // A view of the girls: the grid's rows are not the table's.
    {
        // Runs inside the filter dialog: sets the sex to F and validates. Should the dialog still
        // be modal after OK, Cancel ends it so that the test cannot hang.
        testModalScript script({[](wxDialog* dialog) {
            auto* layout = dynamic_cast<advDialog*>(dialog);
            ASSERT_NE(layout, nullptr);
            advTemplate::SetValueOfObject(layout->GetTemplate(false)->GetObjectByName("sexe"), "F");
            testSendCommand(dialog, wxID_OK);
            if (dialog->IsModal())
                testSendCommand(dialog, wxID_CANCEL);
        }});
        ASSERT_TRUE(frame->FilterConcurrents());
    }
    ASSERT_EQ(Grid().GetTable()->GetNbRows(), 4);
    // C must have different row numbers in the view and in the full table. With equal numbers, a
    // mix-up of the two would go unnoticed.
    ASSERT_NE(Row("C"), frame->GetBase()->GetTable("Resultat")->GetIndexRowByName("Code_coureur", "C"));
    // E is selected before C, yet the address below is that of C.
    Grid().SelectRowOnce(Row("E"), false, true);
    Grid().SelectRowOnce(Row("C"), true, true);
    launched.clear();
    // The recording function stands in for the launcher only as long as this object lives.
    myConcurrentIdentity::LauncherHook::Scope launcher(&RecordLaunch);
    frame->GetPanelGrid()->ShowPalmares();
    ASSERT_EQ(launched.size(), 1u);
    // The name D'Or #1 becomes DOR#1, in capitals without apostrophe and space. It is joined with
    // C, F and 2012 by vertical bars, then encoded: %23 is the number sign and %7C the bar.
    EXPECT_EQ(launched[0], "https://club.example/resultat/palmares.php?key_open=DOR%231%7CC%7CF%7C2012")
        << launched[0];
}
