// The judged races' window and board under Xvfb: boards in one pane or a
// notebook, titles, the visible columns the database chooses, the cell
// looks, read-only notes, the refresh from the database, the backup's
// proposed file and leaving without touching others' timing windows.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advContext.h"
#include "advDialogCalculator.h"
#include "advGrid.h"
#include "advMenu.h"
#include "myAuiFrameSlopestyle.h"
#include "myBase.h"
#include "panelGridCompetition.h"
#include "panelSlopestyle.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "testTextLines.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

namespace slopestyleWindowTest
{
// Opens the judged races' window on event 12, whose rows are added to the competition database
// before each test. Race 1 is U16 with competitors A and B; race 2 is U18, men, distance Final,
// with competitor C. Only A has notes, from judges 1 and 2 in the first run. A test opens the
// window on chosen races through Open, then checks its boards, menus, prompts or printed reports.
// Rows that must affect the columns go in before Open, and later changes show after a refresh.
class SlopestyleWindowTest : public CompetitionWindowTest
{
protected:
    void SetUp() override
    {
        CompetitionWindowTest::SetUp();
        // The statements run one at a time, so a failing one stops the set-up at that point
        // instead of leaving a test to work on half the rows.
        for (const char* sql : {
                 "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (12, 'FS', 'FFS', "
                 "'2025')",
                 "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
                 "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values "
                 "(12, 1, 'FS', 'FFS', '2025', 'SLS', 'G', 'U16', 'T', '', 2), "
                 "(12, 2, 'FS', 'FFS', '2025', 'SLS', 'G', 'U18', 'M', 'Final', 2)",
                 "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max) "
                 "Values ('FS', 'FFS', '2025', 'G', 'U16', 2009, 2012), ('FS', 'FFS', '2025', 'G', 'U18', 2007, 2008)",
                 "Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, Nom, Prenom, Sexe, An, "
                 "Nation, Distance) Values (12, 'A', 1, 1, 'A', 'a', 'M', 2010, 'FRA', ''), "
                 "(12, 'B', 1, 2, 'B', 'b', 'M', 2010, 'SUI', ''), (12, 'C', 2, 3, 'C', 'c', 'M', 2008, 'ITA', "
                 "'Final')",
                 "Insert Into Resultat_Notation (Code_evenement, Code_coureur, Code_course, Code_manche, Code_juge, "
                 "Note) Values (12, 'A', 1, 1, 1, 70), (12, 'A', 1, 1, 2, 72)",
             })
            ASSERT_TRUE(db->Run({sql}));
    }
    myAuiFrameSlopestyle* Open(const myAuiFrameDiscipline::Races& races)
    {
        advContext context;
        context.SetLabel("Gestion Duel").SetStyle(panelGridCompetition::FrameStyle());
        // The pointer is overwritten at each call and wxWidgets owns the window, so a test that
        // opens a second one destroys the first itself.
        frame = new myAuiFrameSlopestyle(context, *base);
        frame->SetSize(1200, 800);
        frame->Init(races);
        frame->Show();
        return frame;
    }
    std::vector<wxString> Shown(const sqlTable& table, const char* prefix)
    {
        std::vector<wxString> names;
        // Names are gathered in the order of the visible columns, so comparing the result checks
        // their order as well as their presence.
        for (int i = 0; i < table.GetVisibleColumnsCount(); ++i)
            if (table.GetVisibleColumnName(i).StartsWith(prefix))
                names.push_back(table.GetVisibleColumnName(i));
        return names;
    }

    myAuiFrameSlopestyle* frame = nullptr;
};

TEST_F(SlopestyleWindowTest, OneRaceShowsItsBoardWithTheDefaultColumns)
{
    Open({{12, 1}});
    EXPECT_TRUE(frame->GetManager()->GetPane(myAuiFrameSlopestyle::kPaneBoard).IsOk());
    EXPECT_FALSE(frame->GetNotebook());
    panelSlopestyle* board = frame->GetCurrentBoard();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->GetTitle(), wxString::FromUTF8("Evénement 12 [U16]"));
    EXPECT_EQ(frame->GetTitle(), board->GetTitle());
    sqlTable* ranking = board->GetRanking();
    ASSERT_TRUE(ranking);
    EXPECT_EQ(ranking->GetNbRows(), 2);
    // With no parameters stored there is one course of two runs with five judges. Each run gives
    // five notes, its total and its rank, so 2 x 7 = 14 columns, then the overall total and rank
    // make 16. A single course has no Notation_C1 total of its own.
    EXPECT_EQ(Shown(*ranking, "Notation"),
              (std::vector<wxString>{"Notation_C1_M1_J1", "Notation_C1_M1_J2", "Notation_C1_M1_J3", "Notation_C1_M1_J4",
                                     "Notation_C1_M1_J5", "Notation_C1_M1", "Notation_C1_M1_Clt", "Notation_C1_M2_J1",
                                     "Notation_C1_M2_J2", "Notation_C1_M2_J3", "Notation_C1_M2_J4", "Notation_C1_M2_J5",
                                     "Notation_C1_M2", "Notation_C1_M2_Clt", "Notation", "Notation_Clt"}));
    // Three label rows: two drawn by the board above the names.
    advGrid* grid = board->GetGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetColLabelRowsCount(), 3);
    EXPECT_EQ(grid->GetColLabelRowType(0), advGrid::LABEL_CUSTOM);
    EXPECT_EQ(grid->GetColLabelRowType(2), advGrid::LABEL_NAME);
    // The notes cannot be typed: nothing typed would be kept.
    EXPECT_FALSE(grid->IsEditable());
    // "Configuration globale" has no dialog.
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(frame->GetCommandId("configuration")));

    // The calculator opens modally over the window.
    wxWindow* calculatorParent = nullptr;
    {
        // The script must be ready before the command, which does not return until the dialog
        // closes. The parent is noted while the dialog still exists and compared afterwards; it
        // stays null if no dialog opens.
        testModalScript script({[&](wxDialog* d) {
            EXPECT_NE(dynamic_cast<advDialogCalculator*>(d), nullptr);
            calculatorParent = d->GetParent();
            d->EndModal(wxID_CANCEL);
        }});
        testSendCommand(frame, frame->GetCommandId("calculator"));
        EXPECT_EQ(script.entered, 1);
    }
    EXPECT_EQ(calculatorParent, frame);
}

TEST_F(SlopestyleWindowTest, TheEditionMenuAndTheToolsDropDownListTheTwoPrints)
{
    Open({{12, 1}});
    // The order matters: the menu is compared with this vector item by item, so an extra entry, a
    // separator or a swap fails.
    const std::vector<int> prints{frame->GetCommandId("print_list"), frame->GetCommandId("print_total")};
    wxMenuBar* menus = frame->GetMenuBar();
    ASSERT_TRUE(menus);
    const int index = menus->FindMenu("Edition");
    ASSERT_NE(index, wxNOT_FOUND);
    std::vector<int> inMenu;
    for (const wxMenuItem* item : menus->GetMenu(static_cast<size_t>(index))->GetMenuItems())
        inMenu.push_back(item->GetId());
    EXPECT_EQ(inMenu, prints);

    auto* bar = dynamic_cast<wxAuiToolBar*>(frame->GetManager()->GetPane(myAuiFrameSlopestyle::kPaneToolBar).window);
    ASSERT_TRUE(bar);
    std::vector<wxString> dropped;
    // A real popup would wait for a click. The hook takes its place and copies the labels while
    // the menu exists, so the test goes on at once.
    advMenu::PopupShowerHook::Scope shower([&](wxWindow&, wxMenu& menu, const wxPoint&) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            dropped.push_back(item->GetItemLabelText());
    });
    // The drop-down is simulated by an event carrying the tool's id and sent through the bar, the
    // way a click on the arrow would arrive.
    wxAuiToolBarEvent event(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, frame->GetCommandId("edition"));
    event.SetEventObject(bar);
    bar->ProcessWindowEvent(event);
    EXPECT_EQ(dropped, (std::vector<wxString>{"Edition Liste", "Edition Finale avec Temps de Qualif."}));
}

TEST_F(SlopestyleWindowTest, TwoCoursesShowTheirTotalsAfterTheirRuns)
{
    // Two courses of one run and one judge each. A course then gives the note, the run's total and
    // rank, and the course's total and rank: 2 x 5 = 10 columns, plus the overall pair, 12 in all.
    // The rows are stored before Open because the columns are chosen from them.
    ASSERT_TRUE(db->engine->Query("Insert Into Evenement_Parametre (Code_evenement, Code_epreuve, Ordre, Code_param, "
                                  "Valeur) Values (12, 1, 1, 'NB_COURSE', '2'), (12, 1, 2, 'C1_NB_MANCHE', '1'), "
                                  "(12, 1, 3, 'C1_NB_JUGE', '1'), (12, 1, 4, 'C2_NB_MANCHE', '1'), "
                                  "(12, 1, 5, 'C2_NB_JUGE', '1')"));
    Open({{12, 1}});
    sqlTable* ranking = frame->GetCurrentBoard()->GetRanking();
    ASSERT_TRUE(ranking);
    EXPECT_EQ(Shown(*ranking, "Notation"),
              (std::vector<wxString>{"Notation_C1_M1_J1", "Notation_C1_M1", "Notation_C1_M1_Clt", "Notation_C1",
                                     "Notation_C1_Clt", "Notation_C2_M1_J1", "Notation_C2_M1", "Notation_C2_M1_Clt",
                                     "Notation_C2", "Notation_C2_Clt", "Notation", "Notation_Clt"}));
}

TEST_F(SlopestyleWindowTest, TwoRacesGoInANotebookTheLastSelected)
{
    Open({{12, 1}, {12, 2}});
    EXPECT_TRUE(frame->GetManager()->GetPane(myAuiFrameSlopestyle::kPaneNotebook).IsOk());
    ASSERT_TRUE(frame->GetNotebook());
    EXPECT_EQ(frame->GetNotebook()->GetPageCount(), 2u);
    EXPECT_EQ(frame->GetNotebook()->GetSelection(), 1);
    // The title of race 2 joins category, sex and distance. Race 1 has sex T and an empty
    // distance, and its title keeps the category alone.
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Evénement 12 [U18/M/Final]"));
    frame->GetNotebook()->SetSelection(0);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Evénement 12 [U16]"));

    frame->Destroy();
    // With no race there is no board: the title falls back to a fixed text and Refresh returns
    // false.
    Open({});
    EXPECT_EQ(frame->GetCurrentBoard(), nullptr);
    EXPECT_EQ(frame->GetTitle(), "Mode Slopestyle");
    EXPECT_FALSE(frame->Refresh());
}

TEST_F(SlopestyleWindowTest, NoteColumnsArePinkAndRefreshReadsTheDatabase)
{
    Open({{12, 1}});
    panelSlopestyle* board = frame->GetCurrentBoard();
    advGrid* grid = board->GetGrid();
    // Asks the board directly for the look of a cell in row 0, without painting. The cell context
    // is a local handed over through the event and detached before it goes out of scope. An
    // invalid colour in return means that the board set no background.
    const auto look = [&](const char* column, bool selected) {
        int col = -1;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            if (grid->GetColName(c) == column)
                col = c;
        advGridCellContext cell;
        cell.isSelected = selected ? 1 : 0;
        wxGridEvent event(grid->GetId(), GRID_CELL_CONTEXT, grid, 0, col);
        event.SetClientObject(&cell);
        board->OnCellContext(event);
        event.SetClientObject(nullptr);
        return cell.bkColorStart;
    };
    EXPECT_EQ(look("Notation_C1_M1_J1", false), wxColour(255, 224, 255));
    EXPECT_EQ(look("Notation_Clt", false), wxColour(255, 224, 255));
    EXPECT_FALSE(look("Code_coureur", false).IsOk());
    // Selection wins over the pink: the same note column gets no colour of its own when the cell
    // is selected.
    EXPECT_FALSE(look("Notation_C1_M1_J1", true).IsOk());

    // A note stored after opening shows once the board is refreshed.
    const auto note = [board](const char* column) {
        // The ranking is fetched again at each call, so a table replaced by the refresh is not
        // read through an old pointer. The "?" returned when B is missing keeps that case apart
        // from an empty note.
        sqlTable* ranking = board->GetRanking();
        for (int r = 0; r < ranking->GetNbRows(); ++r)
            if (ranking->GetCellByName("Code_coureur", r) == "B")
                return ranking->GetCellByName(column, r);
        return wxString("?");
    };
    EXPECT_EQ(note("Notation_C1_M1_J1"), "");
    ASSERT_TRUE(db->engine->Query("Insert Into Resultat_Notation (Code_evenement, Code_coureur, Code_course, "
                                  "Code_manche, Code_juge, Note) Values (12, 'B', 1, 1, 1, 65)"));
    // The refresh goes through the menu command rather than a method call, so the command's
    // binding is tested too.
    wxCommandEvent refresh(wxEVT_MENU, frame->GetCommandId("refresh"));
    frame->GetEventHandler()->ProcessEvent(refresh);
    double value = 0;
    // The note is compared as a number because only its value matters here, not how many decimals
    // the text shows.
    EXPECT_TRUE(note("Notation_C1_M1_J1").ToCDouble(&value));
    EXPECT_DOUBLE_EQ(value, 65);
}

TEST_F(SlopestyleWindowTest, BackupProposesTheEventsFileAndExitClosesOnlyItsOwnTimingWindows)
{
    Open({{12, 1}});
    // No file has been queued as an answer, so the save ends without one and returns false; the
    // request itself is still recorded with the name proposed for event 12.
    EXPECT_FALSE(frame->SaveBackup());
    ASSERT_EQ(prompt.filesAsked.size(), 1u);
    EXPECT_EQ(prompt.entries.back().text + "|" + prompt.entries.back().choices[0] + "|" + prompt.filesAsked[0],
              "Fichier SAV|Fichier SAV (*.sav)|*.sav|sos12.sav");
    prompt.entries.clear();

    // Both frames have the same title, so only the registration through AddOwnTimingWindow can
    // tell them apart when the window closes.
    auto* others = new wxFrame(nullptr, wxID_ANY, "Chronométrage");
    auto* own = new wxFrame(nullptr, wxID_ANY, "Chronométrage");
    // Weak references turn null when their window is deleted, which lets the test ask what is left
    // without touching a dead pointer.
    wxWeakRef<wxFrame> othersRef(others), ownRef(own);
    frame->AddOwnTimingWindow(own);
    prompt.answers = {wxNO};
    EXPECT_FALSE(frame->QueryExit());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Etes vous sûr de vouloir sortir ?"));
    EXPECT_EQ(prompt.entries[0].caption, "Information");
    prompt.answers = {wxYES};
    wxWeakRef<wxFrame> window(frame);
    EXPECT_TRUE(frame->QueryExit());
    // Windows are deleted at idle time, not inside QueryExit, so events are pumped until both the
    // window and its own timing window are gone.
    PumpUntil([&] { return !window && !ownRef; }, 5);
    EXPECT_FALSE(window);
    EXPECT_FALSE(ownRef);
    EXPECT_TRUE(othersRef);
    // The window no longer exists, so the fixture drops its pointer.
    frame = nullptr;
}
TEST_F(SlopestyleWindowTest, TheListAndTheFinalPrintTheJudgedRanking)
{
    Open({{12, 1}});
    panelSlopestyle* board = frame->GetCurrentBoard();
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->PrintList());
    ASSERT_TRUE(board->PrintTotal());
    std::vector<vpeFrame*> reports;
    // Each print opens a report as a child of the board. Children are kept in order of creation,
    // so index 0 is the list and index 1 the total, as in the expected table below.
    for (wxWindow* child : board->GetChildren())
        if (auto* report = dynamic_cast<vpeFrame*>(child))
            reports.push_back(report);
    ASSERT_EQ(reports.size(), 2u);
    TempFolder out;
    const struct
    {
        const char* title;
        const char* heading;
    } expected[] = {{"./edition/editionDuel.xml : Report duel_liste", "Classement"},
                    {"./edition/editionDuel.xml : Report duel_total", "Classement Final"}};
    for (size_t i = 0; i < reports.size(); ++i)
    {
        EXPECT_EQ(reports[i]->GetTitle(), expected[i].title);
        const wxString pdf = out.path + wxString::Format("/report%zu.pdf", i);
        ASSERT_TRUE(reports[i]->GetEditor(false)->ExportPDF(pdf, false));
        // The report is checked as text taken from its PDF, so the pdftotext tool must be
        // installed; its error output is dropped.
        const std::vector<std::string> lines =
            SqueezedLines(RunCommand("pdftotext -layout '" + pdf.utf8_string() + "' - 2>/dev/null"));
        // Three lines are the least needed, since the list's column titles are read from lines[2]
        // below.
        ASSERT_GE(lines.size(), 3u) << expected[i].title;
        // Both reports lay their columns out within side margins of 1 cm.
        ExpectPdfInsideSideMargins(pdf.utf8_string());
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        EXPECT_EQ(lines[0], expected[i].heading);
        // The list has one more line than the total between heading and column titles, hence index
        // 2 or 1. Calling rfind with position 0 tests for a prefix.
        EXPECT_EQ(lines[i == 0 ? 2 : 1].rfind("Clt Dos. Nom Club Niveau", 0), 0u) << all;
        // The race's two competitors, neither with a complete run: no
        // rank, in bib order (pdftotext joins "A a").
        size_t a = lines.size(), b = lines.size();
        // The line count serves as "not found", so the checks after the loop fail if a competitor
        // is missing. A row must begin with the bib: a printed rank would come first, and "1 A" or
        // "2 B" would no longer match.
        for (size_t k = 0; k < lines.size(); ++k)
        {
            if (lines[k].rfind("1 A", 0) == 0)
                a = k;
            if (lines[k].rfind("2 B", 0) == 0)
                b = k;
        }
        ASSERT_LT(a, lines.size()) << all;
        ASSERT_LT(b, lines.size()) << all;
        EXPECT_LT(a, b);
    }
}
} // namespace slopestyleWindowTest
