// Filtering, sorting and selecting the rows of a grid, its column dialogs, the
// layout it saves under its key in the INI file, and the tab-separated text
// it copies (read back by an outside spreadsheet reader).
#include <fstream>
#include <memory>

#include <wx/clipbrd.h>
#include <wx/menu.h>

#include "advConfig.h"
#include "advContext.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "sqlTable.h"
#include "testClipboard.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "widgetTestSupport.h"

namespace
{
// Nom, Dossard, Points, Temps (a chrono in hundredths).
std::unique_ptr<sqlTable> MakeTable()
{
    auto table = std::make_unique<sqlTable>("t");
    table->AddColumnChar("Nom", 30);
    table->AddColumnLong("Dossard");
    table->AddColumnDouble("Points");
    table->AddColumnChrono("Temps");
    const char* names[] = {"Abc", "cab", "XAB", "Dupont", "Abc", "Martin"};
    for (int r = 0; r < 6; ++r)
    {
        const int i = table->AddRow();
        table->SetCell(0, i, names[r]);
        table->SetCellInt(1, i, 105 - r);
        table->SetCellDouble(2, i, r % 3 + 0.5);
        table->SetCellInt(3, i, 60000 + 1000 * r);
    }
    return table;
}

class GridFilterTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        table = MakeTable();
        frame->Bind(GRID_FILTER_CHANGED, [this](wxCommandEvent& event) { counts.push_back(event.GetInt()); });
    }

    advGrid* NewGrid(const wxString& key = wxString(), const wxString& columns = wxString())
    {
        advContext context;
        context.SetParent(frame).SetSize(wxSize(580, 360)).SetSqlTable(table.get()).SetKey(key).SetVisibleColumns(
            columns);
        auto* grid = new advGrid(context);
        grid->Synchronize();
        return grid;
    }

    static std::vector<wxString> Column(advGrid* grid, int col)
    {
        std::vector<wxString> texts;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            texts.push_back(grid->GetCellValue(r, col));
        return texts;
    }

    std::unique_ptr<sqlTable> table;
    std::vector<int> counts;
};

std::vector<int> Ints(const wxArrayInt& rows) { return std::vector<int>(rows.begin(), rows.end()); }

wxArrayInt Rows(std::initializer_list<int> rows)
{
    wxArrayInt array;
    for (int r : rows)
        array.push_back(r);
    return array;
}
} // namespace

TEST_F(GridFilterTest, FilteringKeepsMatchingRowsAndTellsTheParent)
{
    advGrid* grid = NewGrid();
    grid->SetColumnFilter("Nom", "Abc | XAB");
    EXPECT_TRUE(grid->HasFilter());
    grid->ApplyFilter();
    EXPECT_EQ(Column(grid, 0), (std::vector<wxString>{"Abc", "XAB", "Abc"}));
    ASSERT_EQ(counts, std::vector<int>{3});

    // Two filtered columns keep the rows matching both; the chrono column is
    // matched by the text it shows.
    const wxString shown = grid->GetCellValue(2, 3);
    grid->SetColumnFilter("Temps", shown);
    grid->ApplyFilter();
    EXPECT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(counts.back(), 1);
    grid->SetColumnFilter("Dossard", "999");
    grid->ApplyFilter();
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(counts.back(), 0);
    EXPECT_EQ(table->GetNbRows(), 6);

    // The corner of the filter row clears every filter.
    grid->SetColLabelRows(advGrid::LABEL_FILTER, 20);
    wxGridEvent corner(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, -1, 2, 2);
    grid->ProcessWindowEvent(corner);
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_EQ(counts.back(), -1);
    EXPECT_FALSE(grid->HasFilter());

    // Empty texts on every column restore all rows and send -1.
    grid->SetColumnFilter("Nom", "Dupont");
    grid->ApplyFilter();
    grid->SetColumnFilter("Nom", "");
    grid->ApplyFilter();
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_EQ(counts, (std::vector<int>{3, 1, 0, -1, 1, -1}));
}

TEST_F(GridFilterTest, SortingTogglesAndSortsTheViewOnly)
{
    advGrid* grid = NewGrid();
    grid->SetColumnFilter("Nom", "Abc|cab|Dupont");
    grid->ApplyFilter();
    ASSERT_TRUE(grid->SortColumn(1));
    EXPECT_EQ(Column(grid, 1), (std::vector<wxString>{"101", "102", "104", "105"}));
    EXPECT_TRUE(grid->IsSortOrderAscending());
    grid->SortColumn(1);
    EXPECT_EQ(Column(grid, 1), (std::vector<wxString>{"105", "104", "102", "101"}));
    EXPECT_EQ(table->GetCellInt(1, 0), 105);
    EXPECT_EQ(table->GetCellInt(1, 5), 100);

    // Another column sorts ascending; a sort request through the window
    // library's event takes the same road.
    wxGridEvent request(grid->GetId(), wxEVT_GRID_COL_SORT, grid, -1, 0);
    grid->ProcessWindowEvent(request);
    EXPECT_EQ(Column(grid, 0), (std::vector<wxString>{"Abc", "Abc", "Dupont", "cab"}));
    EXPECT_TRUE(grid->IsSortingBy(0));

    grid->sortable = false;
    EXPECT_FALSE(grid->SortColumn(1));
    wxGridEvent vetoed(grid->GetId(), wxEVT_GRID_COL_SORT, grid, -1, 1);
    grid->ProcessWindowEvent(vetoed);
    EXPECT_EQ(Column(grid, 0), (std::vector<wxString>{"Abc", "Abc", "Dupont", "cab"}));
}

TEST_F(GridFilterTest, SelectionHelpers)
{
    advGrid* grid = NewGrid();
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    EXPECT_EQ(grid->GetFirstSelectedRow(), -1);
    EXPECT_EQ(grid->SelectNextRow(), 0);
    grid->SelectRow(5);
    grid->SelectRow(2, true);
    grid->SelectBlock(2, 0, 3, 3, true);
    EXPECT_EQ(Ints(grid->GetSelectedRowArray()), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(grid->IsRowSelected(3));
    EXPECT_FALSE(grid->IsRowSelected(4));

    grid->DeselectRow(3);
    EXPECT_EQ(Ints(grid->GetSelectedRowArray()), (std::vector<int>{2, 5}));
    std::unique_ptr<sqlTable> copy(grid->GetSelectedTable());
    ASSERT_EQ(copy->GetNbRows(), 2);
    EXPECT_EQ(copy->GetCell(0, 1), "Martin");
    grid->SetSelectedRowsState(3);
    EXPECT_EQ(table->GetRowState(5), 3);
    EXPECT_EQ(table->GetRowState(4), 0);

    // The last row stays selected when stepping past it.
    grid->SelectRows(Rows({5}), false);
    EXPECT_EQ(grid->SelectNextRow(), 5);
    EXPECT_EQ(Ints(grid->GetSelectedRowArray()), (std::vector<int>{5}));
    EXPECT_EQ(grid->SelectPreviousRow(), 4);
    EXPECT_EQ(Ints(grid->GetSelectedRowArray()), (std::vector<int>{4}));

    grid->SelectAllRows();
    EXPECT_EQ(grid->GetSelectedRowCount(), 6);
    grid->DeselectRows(Rows({0, 1}));
    EXPECT_EQ(Ints(grid->GetSelectedRowArray()), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(GridFilterTest, CopiesAreTabSeparatedCellForCell)
{
    table->SetCellNull(2, 1);
    table->SetCell(0, 3, "Du\tpont");
    advGrid* grid = NewGrid(wxString(), "Temps,Nom");
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid->SetColumnFilter("Nom", "Abc|cab|Du\tpont");
    grid->ApplyFilter();
    grid->SelectRows(Rows({0, 1, 3}), false);

    TempFolder folder;
    const auto readBack = [&](const wxString& text) {
        std::ofstream(folder.Native("copy.txt"), std::ios::binary) << text.utf8_str().data();
        return RunCommand("python3 -c \"import csv,sys\nfor row in csv.reader(open(sys.argv[1], newline=''), "
                          "delimiter='\\t', quoting=csv.QUOTE_NONE): print('|'.join(row))\" " +
                          folder.Native("copy.txt"));
    };
    // Copy selection: the visible columns in grid order, the selected rows;
    // every field followed by a tab. Other processes' cases share the
    // display's clipboard: none writes it until the copy is read back.
    ClipboardLease clipboard;
    ASSERT_TRUE(grid->CopyToClipboard(true));
    wxString pasted;
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock);
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        pasted = data.GetText();
    }
    EXPECT_EQ(pasted, grid->GetClipboardText(true));
    EXPECT_EQ(readBack(pasted), "Temps|Nom|\n60000|Abc|\n61000|cab|\n64000|Abc|\n");

    // Copy all: every column in table order, every remaining row; a null
    // cell is an empty field, a tab inside a cell a blank.
    const std::string all = readBack(grid->GetClipboardText(false));
    EXPECT_EQ(all.substr(0, all.find('\n')), "Nom|Dossard|Points|Temps|");
    std::vector<std::string> lines;
    for (size_t at = 0, next; (next = all.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(all.substr(at, next - at));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "cab|104||61000|");
    EXPECT_EQ(lines[3].substr(0, 12), "Du pont|102|");
}

TEST_F(GridFilterTest, LayoutAndFontSurviveARestart)
{
    TempFolder folder;
    const wxString ini = folder.File("rt.ini");
    auto* config = new advConfig(ini);
    wxConfigBase* previous = wxConfigBase::Set(config);
    // The file is written when the configuration goes, then read again.
    const auto restart = [&] {
        delete wxConfigBase::Set(nullptr);
        wxConfigBase::Set(new advConfig(ini));
    };

    advGrid* grid = NewGrid("liste", "Nom,Dossard");
    grid->ChangeColSize(0, 90);
    ASSERT_TRUE(grid->GetTableBase()->SaveColumnsLayout());
    wxFont font = grid->GetDefaultCellFont();
    font.SetPixelSize(wxSize(0, 19));
    grid->SetDefaultCellFont(font);
    grid->SetDefaultRowSize(25);
    ASSERT_TRUE(grid->GetTableBase()->SaveFont());
    delete grid;
    restart();

    // The saved layout wins over the columns the program asks for.
    grid = NewGrid("liste", "Temps");
    ASSERT_EQ(grid->GetNumberCols(), 2);
    EXPECT_EQ(grid->GetColName(0), "Nom");
    EXPECT_EQ(grid->GetColSize(0), 90);
    EXPECT_EQ(grid->GetDefaultCellFont().GetPixelSize().GetHeight(), 19);
    EXPECT_EQ(grid->GetDefaultRowSize(), 25);

    // Malformed items and unknown names are skipped one by one.
    advConfig::Get()->WriteString("/liste", "grid_columns", "Points : 70,bad,Nom:x:1, Inconnu:20 ,Dossard:55");
    advConfig::Get()->WriteString("/liste", "grid_font", "Sans,0,13");
    delete grid;
    grid = NewGrid("liste", "Temps");
    ASSERT_EQ(grid->GetNumberCols(), 2);
    EXPECT_EQ(grid->GetColName(1), "Dossard");
    EXPECT_EQ(grid->GetColSize(0), 70);

    // "Contexte d'origine": the entries are gone and the next start shows
    // the program's columns.
    grid->RestoreDefaultLayout();
    EXPECT_EQ(grid->GetColName(0), "Temps");
    delete grid;
    restart();
    EXPECT_FALSE(advConfig::Get()->HasGroup("/liste"));
    grid = NewGrid("liste", "Temps");
    EXPECT_EQ(grid->GetNumberCols(), 1);

    // A grid without key never touches the file.
    delete grid;
    grid = NewGrid(wxString(), "Nom");
    EXPECT_FALSE(grid->GetTableBase()->SaveColumnsLayout());
    EXPECT_FALSE(grid->GetTableBase()->SaveFont());
    EXPECT_FALSE(grid->GetTableBase()->DeleteLayout());
    delete wxConfigBase::Set(previous);
}

// Stand-ins for the column dialogs, which live above the grid's library.
namespace standIn
{
wxString shownValue;
std::vector<wxString> shownValues;
wxRect shownPlace;
int answer = wxID_OK;

int Filter(const advContext& record, const wxRect& place, wxString& chosen)
{
    shownValue = record.GetValue();
    shownPlace = place;
    shownValues.clear();
    const sqlTable* values = record.GetSqlTable();
    for (int r = 0; values && r < values->GetNbRows(); ++r)
        shownValues.push_back(values->GetCell(0, r) + "=" + values->GetCellByName("Nb", r));
    chosen = "Abc|XAB|cab";
    return answer;
}

int Arrange(advGrid& grid)
{
    if (answer == wxID_OK)
        grid.GetSourceTable()->SetVisibleColumns("Dossard,Nom,Temps");
    return answer;
}
} // namespace standIn

TEST_F(GridFilterTest, TheFilterDialogGetsTheValuesAndItsTextIsApplied)
{
    advGrid* grid = NewGrid();
    {
        // Without an installed dialog the filter row does nothing.
        advGrid::ColumnDialogsHook::Scope none({});
        EXPECT_FALSE(grid->OpenColumnFilter(0));
        EXPECT_FALSE(grid->ArrangeColumns());
    }

    advGrid::ColumnDialogsHook::Scope standIns({&standIn::Filter, &standIn::Arrange});
    // A filter text not yet applied: the dialog gets every distinct value.
    grid->SetColumnFilter("Nom", "Abc|Martin|Absent");
    standIn::answer = wxID_CANCEL;
    EXPECT_TRUE(grid->OpenColumnFilter(0));
    EXPECT_EQ(standIn::shownValue, "Abc|Martin|Absent");
    EXPECT_EQ(standIn::shownValues,
              (std::vector<wxString>{"Abc=2", "Dupont=1", "Martin=1", "XAB=1", "cab=1"}));
    EXPECT_GE(standIn::shownPlace.width, 256);
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_TRUE(counts.empty());

    standIn::answer = wxID_OK;
    EXPECT_TRUE(grid->OpenColumnFilter(0));
    EXPECT_EQ(grid->GetColumnFilter("Nom"), "Abc|XAB|cab");
    EXPECT_EQ(grid->GetNumberRows(), 4);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 4);
}

TEST_F(GridFilterTest, TheContextMenuHoldsTheLayoutAndCopyItems)
{
    advGrid* grid = NewGrid();
    wxMenu menu;
    grid->AppendContextMenu(&menu);
    std::vector<wxString> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    EXPECT_EQ(labels, (std::vector<wxString>{wxString::FromUTF8("Réorganisation Colonnes"),
                                             wxString::FromUTF8("Configuration Police de Caractères"),
                                             "Enregistrement du Contexte", "Contexte d'origine", "-",
                                             "Copie totale vers le Presse Papier",
                                             wxString::FromUTF8("Copie sélection vers le Presse Papier")}));
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), advGrid::MenuId(0));
    EXPECT_EQ(menu.FindItemByPosition(6)->GetId(), advGrid::MenuId(2));

    // A handler of GRID_CONTEXT_MENU replaces the menu: nothing pops up.
    int asked = 0;
    grid->Bind(GRID_CONTEXT_MENU, [&](wxGridEvent&) { ++asked; });
    grid->PopupContextMenu();
    EXPECT_EQ(asked, 1);
}

TEST_F(GridFilterTest, ArrangedColumnsAreShownAnnouncedAndSaved)
{
    TempFolder folder;
    wxConfigBase* previous = wxConfigBase::Set(new advConfig(folder.File("rt.ini")));
    advGrid* grid = NewGrid("arrange", "Nom,Dossard");
    // A filtered view follows the source's new columns.
    grid->SetColumnFilter("Nom", "Abc");
    grid->ApplyFilter();
    int arranged = 0;
    grid->Bind(GRID_COLUMNS_ARRANGED, [&](wxCommandEvent&) { ++arranged; });
    {
        advGrid::ColumnDialogsHook::Scope standIns({&standIn::Filter, &standIn::Arrange});
        standIn::answer = wxID_CANCEL;
        EXPECT_FALSE(grid->ArrangeColumns());
        EXPECT_EQ(arranged, 0);
        standIn::answer = wxID_OK;
        EXPECT_TRUE(grid->ArrangeColumns());
    }
    EXPECT_EQ(grid->GetNumberRows(), 2);
EXPECT_EQ(arranged, 1);
    ASSERT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColName(0), "Dossard");
    EXPECT_EQ(grid->GetColName(2), "Temps");
    EXPECT_TRUE(advConfig::Get()->ReadString("/arrange", "grid_columns", "").StartsWith("Dossard:"));
    delete grid;
    delete wxConfigBase::Set(previous);
}
