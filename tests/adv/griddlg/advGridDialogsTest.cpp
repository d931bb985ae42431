// The grid's column filter and arrangement dialogs built from the shipped
// panels of res_chrono.xml: reached from a real grid, answered from inside
// their own modal loops, through their controls, menus and tools.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/toolbar.h>

#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialogGridArrangeColumns.h"
#include "advDialogGridFilter.h"
#include "advGrid.h"
#include "advGridDialogs.h"
#include "advGridMessage.h"
#include "advGridTableBase.h"
#include "advSearchCtrl.h"
#include "advTemplate.h"
#include "luaAppTestSupport.h"
#include "luaGraphics.h"
#include "luaTemplate.h"
#include "luaWnd.h"
#include "myLibraries.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Ends the next modal dialog from inside its own loop.
class ModalAnswer : public wxModalDialogHook
{
public:
    explicit ModalAnswer(std::function<void(wxDialog*)> act) : m_act(std::move(act)) { Register(); }
    ~ModalAnswer() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        dialog->CallAfter([this, dialog] {
            m_act(dialog);
            if (dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_act;
};

std::vector<wxString> Column(advGrid* grid, int col)
{
    std::vector<wxString> texts;
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        texts.push_back(grid->GetCellValue(r, col));
    return texts;
}

// The command a menu item or tool sends, as the window library sends it (a
// check or radio item with its new state).
void Command(wxWindow* window, int id, bool checked = false)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetInt(checked ? 1 : 0);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

class GridDialogsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window", "adv_grid",
                              "adv_complete", "adv_pick", "adv_message", "lua_wnd", "adv_template_wnd",
                              "adv_grid_dialogs"});
        // Times sort without the ranking statuses (a time of 0 among the
        // others), whichever case of the process loaded them before; the
        // program's statuses are read again after the suite.
        sqlRankingStatus::Reset();
    }
    static void TearDownTestSuite() { sqlRankingStatus::Load(); }

    GridDialogsTest()
    {
        frame = new HostFrame;
        advApp::GetApp()->AddFrame(frame);
        // Nom, Dossard, Points, Temps, Cache: Points may not be offered,
        // Cache is never listed.
        table.AddColumnChar("Nom", 30);
        table.AddColumnLong("Dossard");
        table.AddColumnDouble("Points");
        table.AddColumnChrono("Temps");
        table.AddColumnChar("Cache", 4);
        for (int c = 0; c < 5; ++c)
            table.SetColumnLabel(c, table.GetColumnName(c) + " ?");
        table.SetColumnStyle(0, 1);
        table.SetColumnStyle(1, 1);
        table.SetColumnStyle(2, 0);
        table.SetColumnStyle(3, 1);
        table.SetColumnStyle(4, 1 | 512);
        const char* names[] = {"Abc", "cab", "XAB", "Dupont", "Abc", "Martin"};
        for (int r = 0; r < 6; ++r)
        {
            const int i = table.AddRow();
            table.SetCell(0, i, names[r]);
            table.SetCellInt(1, i, 105 - r);
        }
    }
    ~GridDialogsTest() override
    {
        advApp::GetApp()->RemoveFrame(frame);
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 5);
    }

    advGrid* NewGrid(const wxString& columns)
    {
        advContext context;
        context.SetParent(frame).SetSize(wxSize(580, 360)).SetSqlTable(&table).SetVisibleColumns(columns);
        auto* grid = new advGrid(context);
        grid->Synchronize();
        return grid;
    }

    static std::vector<wxString> Names(const sqlTable* list)
    {
        std::vector<wxString> names;
        for (int r = 0; r < list->GetNbRows(); ++r)
            names.push_back(list->GetCell(0, r));
        return names;
    }
    std::vector<wxString> Visible() const
    {
        std::vector<wxString> names;
        for (int k = 0; k < table.GetVisibleColumnsCount(); ++k)
            names.push_back(table.GetVisibleColumnName(k));
        return names;
    }

    sqlTable table{"t"};
    HostFrame* frame = nullptr;
};
} // namespace

TEST_F(GridDialogsTest, TheFilterDialogPreselectsSearchesAndValidates)
{
    advGrid* grid = NewGrid("Nom,Dossard");
    grid->SetColumnFilter("Nom", "Abc|Martin|Absent");
    advDialogGridFilter::startsWith = false;
    advDialogGridFilter::matchCase = false;
    wxString title, afterSelectAll, afterClear;
    std::vector<wxString> startsWith, withCase, searched, emptied, menuLabels, tools;
    int emptiedSelected = -1;
    {
        ModalAnswer answer([&](wxDialog* shown) {
            auto* dialog = dynamic_cast<advDialogGridFilter*>(shown);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->GetGrid() && dialog->GetSearch() && dialog->GetToolBar());
            title = dialog->GetTitle();
            // Count first, value second.
            EXPECT_EQ(Column(dialog->GetGrid(), 0), (std::vector<wxString>{"2", "1", "1", "1", "1"}));
            wxToolBar* bar = dialog->GetToolBar();
            for (size_t i = 0; i < bar->GetToolsCount(); ++i)
            {
                const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
                tools.push_back(tool->IsStretchableSpace()
                                    ? wxString("~")
                                    : wxString::Format("%d %s", tool->GetId(), tool->GetLabel()));
            }
            wxMenu* menu = dialog->GetSearch()->GetMenu();
            ASSERT_NE(menu, nullptr);
            for (wxMenuItem* item : menu->GetMenuItems())
                menuLabels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
            EXPECT_FALSE(menu->IsChecked(advDialogGridFilter::MenuId(0)));
            EXPECT_TRUE(menu->IsChecked(advDialogGridFilter::MenuId(2)));

            Command(dialog, wxID_ADD);
            afterSelectAll = dialog->GetTitle();
            Command(dialog, wxID_REMOVE);
            afterClear = dialog->GetTitle();

            // Starts-with chosen in the search control's menu.
            Command(dialog->GetSearch(), advDialogGridFilter::MenuId(1), true);
            dialog->GetSearch()->SetValue("ab");
            startsWith = Column(dialog->GetGrid(), 1);
            Command(dialog->GetSearch(), advDialogGridFilter::MenuId(0), true);
            dialog->GetSearch()->SetValue("aB");
            withCase = Column(dialog->GetGrid(), 1);
            dialog->GetSearch()->SetValue("");
            emptied = Column(dialog->GetGrid(), 1);
            emptiedSelected = dialog->GetGrid()->GetSelectedRowCount();
            // Back to contains, without case: every match shown and selected.
            Command(dialog->GetSearch(), advDialogGridFilter::MenuId(0), false);
            Command(dialog->GetSearch(), advDialogGridFilter::MenuId(2), true);
            EXPECT_FALSE(advDialogGridFilter::startsWith);
            EXPECT_FALSE(advDialogGridFilter::matchCase);
            dialog->GetSearch()->SetValue("ab");
            searched = Column(dialog->GetGrid(), 1);
            EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("Sélection 3/3"));
            Command(dialog, wxID_OK);
        });
        EXPECT_TRUE(grid->OpenColumnFilter(0));
    }
    // Distinct values Abc, Dupont, Martin, XAB, cab: two of them preselected.
    EXPECT_EQ(title, wxString::FromUTF8("Sélection 2/5"));
    EXPECT_EQ(afterSelectAll, wxString::FromUTF8("Sélection 5/5"));
    EXPECT_EQ(afterClear, wxString::FromUTF8("Sélection 0/5"));
    EXPECT_EQ(tools, (std::vector<wxString>{"5100 Valider", "5118 Selection Totale",
                                            wxString::FromUTF8("5119 Déselection Totale"), "~", "5101 Annuler"}));
    EXPECT_EQ(menuLabels,
              (std::vector<wxString>{"Respecter la casse ", "-", wxString::FromUTF8("Texte commençant par ..."),
                                     "Texte incluant ..."}));
    EXPECT_EQ(startsWith, std::vector<wxString>{"Abc"});
    EXPECT_TRUE(withCase.empty());
    EXPECT_EQ(emptied.size(), 5u);
    EXPECT_EQ(emptiedSelected, 0);
    EXPECT_EQ(searched, (std::vector<wxString>{"Abc", "XAB", "cab"}));
    EXPECT_EQ(grid->GetColumnFilter("Nom"), "Abc|XAB|cab");
    EXPECT_EQ(grid->GetNumberRows(), 4);

    // The options chosen last are the next dialog's; Annuler keeps the filter.
    advDialogGridFilter::startsWith = true;
    bool startsChosen = false;
    {
        ModalAnswer answer([&](wxDialog* shown) {
            auto* dialog = dynamic_cast<advDialogGridFilter*>(shown);
            ASSERT_NE(dialog, nullptr);
            startsChosen = dialog->GetSearch()->GetMenu()->IsChecked(advDialogGridFilter::MenuId(1));
            Command(dialog, wxID_CANCEL);
        });
        EXPECT_TRUE(grid->OpenColumnFilter(0));
    }
    EXPECT_TRUE(startsChosen);
    EXPECT_EQ(grid->GetColumnFilter("Nom"), "Abc|XAB|cab");
    advDialogGridFilter::startsWith = false;

    // A double click validates; with nothing selected the filter goes.
    {
        ModalAnswer answer([&](wxDialog* shown) {
            auto* dialog = dynamic_cast<advDialogGridFilter*>(shown);
            ASSERT_NE(dialog, nullptr);
            Command(dialog, wxID_REMOVE);
            wxGridEvent click(dialog->GetGrid()->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, dialog->GetGrid(), 0, 1);
            dialog->GetGrid()->GetEventHandler()->ProcessEvent(click);
        });
        EXPECT_TRUE(grid->OpenColumnFilter(0));
    }
    EXPECT_EQ(grid->GetColumnFilter("Nom"), "");
    EXPECT_EQ(grid->GetNumberRows(), 6);
}

TEST_F(GridDialogsTest, AnEmptyValueChosenFiltersForEmptyCells)
{
    // A time of 0 is listed, and shown empty like the time nobody set.
    const int times[] = {0, 0, 61000, 62000, 61000, -1};
    for (int r = 0; r < 6; ++r)
        if (times[r] >= 0)
            table.SetCellInt(3, r, times[r]);
    advGrid* grid = NewGrid("Nom,Temps");
    struct Case
    {
        std::vector<int> chosen;     // rows of the values list
        const char* filter;          // {1}, {2}: the values of rows 1 and 2
        std::vector<wxString> names; // the grid's rows after validation
        const char* reopened;        // the title when the dialog is opened again
    };
    const Case cases[] = {
        // The empty value keeps its place among the others; alone, it gives
        // two empty alternatives (an empty text would clear the filter).
        {{0, 1}, "|{1}", {"Abc", "cab", "XAB", "Abc", "Martin"}, "2/3"},
        {{0}, "|", {"Abc", "cab", "Martin"}, "1/3"},
        {{1, 2}, "{1}|{2}", {"XAB", "Dupont", "Abc"}, "2/3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        grid->ClearFilters();
        std::vector<wxString> values;
        {
            ModalAnswer answer([&](wxDialog* shown) {
                auto* dialog = dynamic_cast<advDialogGridFilter*>(shown);
                ASSERT_NE(dialog, nullptr);
                advGrid* list = dialog->GetGrid();
                values = Column(list, 1);
                list->ClearSelection();
                for (int r : c.chosen)
                    list->SelectRowOnce(r, true, false);
                Command(dialog, wxID_OK);
            });
            EXPECT_TRUE(grid->OpenColumnFilter(1));
        }
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[0], "");
        wxString filter = c.filter;
        filter.Replace("{1}", values[1]);
        filter.Replace("{2}", values[2]);
        EXPECT_EQ(grid->GetColumnFilter("Temps"), filter);
        EXPECT_EQ(Column(grid, 0), c.names);
        // The filter's values, the empty one included, are preselected next time.
        wxString title;
        {
            ModalAnswer answer([&](wxDialog* shown) {
                title = shown->GetTitle();
                Command(shown, wxID_CANCEL);
            });
            grid->ClearFilters(); // every row listed again
            grid->SetColumnFilter("Temps", filter);
            EXPECT_TRUE(grid->OpenColumnFilter(1));
        }
        EXPECT_EQ(title, wxString::FromUTF8("Sélection ") + c.reopened);
    }
}

TEST_F(GridDialogsTest, TheArrangementDialogMovesColumnsAndWritesTheList)
{
    table.SetVisibleColumns("Nom,Cache,Points");
    advDialogGridArrangeColumns dialog(frame, &table);
    ASSERT_TRUE(dialog.GetAvailableGrid() && dialog.GetVisibleGrid());
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(dialog.GetButton(i), nullptr);
        EXPECT_FALSE(dialog.GetButton(i)->IsEnabled());
    }
    // Points lacks the bit of value 1 but stays shown; Cache is not listed.
    EXPECT_EQ(Names(dialog.GetAvailableList()), (std::vector<wxString>{"Dossard", "Temps"}));
    EXPECT_EQ(Names(dialog.GetVisibleList()), (std::vector<wxString>{"Nom", "Points"}));
    EXPECT_EQ(Column(dialog.GetAvailableGrid(), 0), (std::vector<wxString>{"Dossard ?", "Temps ?"}));
    EXPECT_EQ(dialog.GetAvailableList()->GetCell(2, 1), "3");

    // From a filtered available grid only the rows shown and selected move.
    advGrid* available = dialog.GetAvailableGrid();
    available->SetColumnFilter("Name", "Temps");
    available->ApplyFilter();
    ASSERT_EQ(available->GetNumberRows(), 1);
    available->SelectRow(0);
    EXPECT_TRUE(dialog.GetButton(advDialogGridArrangeColumns::BUTTON_ADD)->IsEnabled());
    dialog.AddColumns();
    EXPECT_EQ(Names(dialog.GetAvailableList()), std::vector<wxString>{"Dossard"});
    EXPECT_EQ(Names(dialog.GetVisibleList()), (std::vector<wxString>{"Nom", "Points", "Temps"}));
    EXPECT_EQ(available->GetNumberRows(), 1);
    EXPECT_EQ(available->GetColumnFilter("Name"), "");

    // Up and down with the first or last row selected.
    advGrid* visible = dialog.GetVisibleGrid();
    visible->SelectRow(0);
    EXPECT_FALSE(dialog.GetButton(advDialogGridArrangeColumns::BUTTON_UP)->IsEnabled());
    EXPECT_TRUE(dialog.GetButton(advDialogGridArrangeColumns::BUTTON_DOWN)->IsEnabled());
    dialog.MoveDown();
    EXPECT_EQ(Names(dialog.GetVisibleList()), (std::vector<wxString>{"Points", "Nom", "Temps"}));
    EXPECT_EQ(visible->GetSelectedRowArray(), wxArrayInt(1, 1));
    visible->ClearSelection();
    visible->SelectRow(2);
    EXPECT_FALSE(dialog.GetButton(advDialogGridArrangeColumns::BUTTON_DOWN)->IsEnabled());
    dialog.MoveUp();
    EXPECT_EQ(Names(dialog.GetVisibleList()), (std::vector<wxString>{"Points", "Temps", "Nom"}));
    // F8 acts as a click only while its button is enabled: row 2 is the last.
    visible->ClearSelection();
    visible->SelectRow(2);
    Command(&dialog, dialog.GetButton(advDialogGridArrangeColumns::BUTTON_DOWN)->GetId());
    EXPECT_EQ(Names(dialog.GetVisibleList()), (std::vector<wxString>{"Points", "Temps", "Nom"}));
    Command(&dialog, dialog.GetButton(advDialogGridArrangeColumns::BUTTON_REMOVE)->GetId());
    EXPECT_EQ(Names(dialog.GetVisibleList()), (std::vector<wxString>{"Points", "Temps"}));
    EXPECT_EQ(Names(dialog.GetAvailableList()), (std::vector<wxString>{"Dossard", "Nom"}));

    // Until Valider the table keeps its list; then Cache is dropped.
    EXPECT_EQ(Visible(), (std::vector<wxString>{"Nom", "Cache", "Points"}));
    ModalAnswer answer([](wxDialog* shown) { Command(shown, wxID_OK); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(Visible(), (std::vector<wxString>{"Points", "Temps"}));
}

TEST_F(GridDialogsTest, ArrangingFromTheGridAndLeavingUnchanged)
{
    // No visible columns yet: every column with the bit 1 is offered, and
    // Valider with nothing shown leaves the table without visible columns.
    table.ClearVisibleColumns();
    {
        advDialogGridArrangeColumns dialog(frame, &table);
        EXPECT_EQ(Names(dialog.GetAvailableList()), (std::vector<wxString>{"Nom", "Dossard", "Temps", "Cache"}));
        EXPECT_EQ(dialog.GetVisibleList()->GetNbRows(), 0);
        ModalAnswer answer([](wxDialog* shown) { Command(shown, wxID_OK); });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_TRUE(Visible().empty());
    }

    advGrid* grid = NewGrid("Nom,Dossard");
    {
        ModalAnswer answer([&](wxDialog* shown) {
            auto* dialog = dynamic_cast<advDialogGridArrangeColumns*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->GetAvailableGrid()->SelectRow(0);
            dialog->AddColumns();
            Command(dialog, wxID_CANCEL);
        });
        EXPECT_FALSE(grid->ArrangeColumns());
    }
    EXPECT_EQ(Visible(), (std::vector<wxString>{"Nom", "Dossard"}));
    {
        // Available: Temps, Cache; Temps goes to the end.
        ModalAnswer answer([&](wxDialog* shown) {
            auto* dialog = dynamic_cast<advDialogGridArrangeColumns*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->GetAvailableGrid()->SelectRow(0);
            dialog->AddColumns();
            Command(dialog, wxID_OK);
        });
        EXPECT_TRUE(grid->ArrangeColumns());
    }
    EXPECT_EQ(Visible(), (std::vector<wxString>{"Nom", "Dossard", "Temps"}));
    ASSERT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColName(2), "Temps");
}
